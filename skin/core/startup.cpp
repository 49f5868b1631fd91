/*
 * Defines the two form-shadow bitmap pointers, which start out null, and reports a fixed set of
 * version numbers without querying the system.
 */
#include "skin/core/startup.h"

#include "framework/graphics/graphics.h"

namespace skin {

std::unique_ptr<fw::TBitmap> BuiltInShadowA;
std::unique_ptr<fw::TBitmap> BuiltInShadowI;

TOSVersionInfo PlatformVersionInfo() {
    TOSVersionInfo info;
    info.dwMajorVersion = 6;
    info.dwMinorVersion = 1;
    info.dwBuildNumber = 7601;
    info.dwPlatformId = VER_PLATFORM_WIN32_NT;
    return info;
}

}  // namespace skin
