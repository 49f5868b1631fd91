// Version and system facts: one injectable record behind GetVersionEx, GetSystemDirectory and the
// optional kernel32 entry IsWow64Process. Tests replace the record to take the callers' other paths.
#pragma once

#include <string>

#include "platform/sys/wintypes.h"

namespace win {

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFO {
    DWORD dwOSVersionInfoSize = sizeof(OSVERSIONINFO);
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    CHAR szCSDVersion[128] = {};
};
using OSVERSIONINFOA = OSVERSIONINFO;

struct SystemFacts {
    DWORD majorVersion = 6;
    DWORD minorVersion = 1;
    DWORD buildNumber = 7601;
    DWORD platformId = VER_PLATFORM_WIN32_NT;
    std::string servicePack;
    bool wow64 = false;  // a 32-bit process on a 64-bit system
    std::string systemDirectory = "/usr/lib";
};

SystemFacts GetSystemFacts();
void SetSystemFacts(const SystemFacts& facts);

// Replaces the facts for a scope (tests).
class ScopedSystemFacts {
public:
    explicit ScopedSystemFacts(const SystemFacts& facts) : saved_(GetSystemFacts()) { SetSystemFacts(facts); }
    ~ScopedSystemFacts() { SetSystemFacts(saved_); }
    ScopedSystemFacts(const ScopedSystemFacts&) = delete;
    ScopedSystemFacts& operator=(const ScopedSystemFacts&) = delete;

private:
    SystemFacts saved_;
};

// FALSE when the record's size field is smaller than the structure.
BOOL GetVersionEx(OSVERSIONINFO* info);
inline BOOL GetVersionExA(OSVERSIONINFO* info) {
    return GetVersionEx(info);
}
// Copies the system directory (UTF-8) and returns its length; with too small a buffer, returns the
// size needed (terminator included) and copies nothing.
UINT GetSystemDirectory(LPSTR buffer, UINT size);
inline UINT GetSystemDirectoryA(LPSTR b, UINT s) {
    return GetSystemDirectory(b, s);
}
HANDLE GetCurrentProcess();
// Also the optional entry "IsWow64Process" of "kernel32.dll".
BOOL IsWow64Process(HANDLE process, BOOL* wow64);

}  // namespace win
