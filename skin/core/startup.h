// The skinning library's unit start-up and shutdown work, run once at program start and end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace skin {

class TPNGGraphic;

// The platform's version facts as the skin manager keeps them.
struct TOSVersionInfo {
    std::uint32_t dwOSVersionInfoSize = 148;
    std::uint32_t dwMajorVersion = 0;
    std::uint32_t dwMinorVersion = 0;
    std::uint32_t dwBuildNumber = 0;
    std::uint32_t dwPlatformId = 0;
    std::string szCSDVersion;
};
constexpr std::uint32_t VER_PLATFORM_WIN32_NT = 2;

extern TOSVersionInfo OSVersionInfo;
extern bool IsNT;

// The built-in active and inactive form-shadow images, decoded at start-up from the resources
// MVSHDA and MVSHDI (null when not started or when a resource cannot be decoded).
extern std::unique_ptr<TPNGGraphic> BuiltInShadowA;
extern std::unique_ptr<TPNGGraphic> BuiltInShadowI;

// The text of the version message shown for the "/mvver" switch.
inline constexpr const char* sLibraryVersion = "Morvant v7.29";

// Runs the start-up work of the library's units in their order; a second call does nothing until
// the matching shutdown.
void SkinLibraryStartup();
// Runs the shutdown work in reverse order.
void SkinLibraryShutdown();

}  // namespace skin
