// What the library's start-up (skin/library.h) sets for the core: the platform's version facts and
// the built-in form shadows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace fw {
class TBitmap;
}

namespace skin {

/// The platform's version facts as the skin manager keeps them.
struct TOSVersionInfo {
    std::uint32_t dwOSVersionInfoSize = 148;  ///< The size of the record as the platform's structure has it.
    std::uint32_t dwMajorVersion = 0;         ///< The platform's major version.
    std::uint32_t dwMinorVersion = 0;         ///< The platform's minor version.
    std::uint32_t dwBuildNumber = 0;          ///< The platform's build number.
    std::uint32_t dwPlatformId = 0;           ///< The platform family (VER_PLATFORM_WIN32_NT).
    std::string szCSDVersion;                 ///< The service-pack text (empty).
};
/// The platform family of the NT line.
constexpr std::uint32_t VER_PLATFORM_WIN32_NT = 2;
/// The version facts of the platform: the NT family of the desktop platform, version 6.1, which the
/// platform stands in for.
TOSVersionInfo PlatformVersionInfo();

/// The built-in active and inactive form-shadow images, decoded at start-up from the resources
/// MVSHDA and MVSHDI (null when not started or when a resource cannot be decoded).
extern std::unique_ptr<fw::TBitmap> BuiltInShadowA;
/// The built-in inactive form-shadow image (null when not started or not decoded).
extern std::unique_ptr<fw::TBitmap> BuiltInShadowI;

/// The text of the version message shown for the "/mvver" switch.
inline constexpr const char* sLibraryVersion = "Morvant v7.29";

}  // namespace skin
