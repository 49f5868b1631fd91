/*
 * Serves version, directory and WOW64 queries from one mutex-guarded record. The queries take a
 * copy through GetSystemFacts and work on it without the lock, so a concurrent SetSystemFacts
 * cannot mix old and new values within one answer. SetSystemFacts replaces the whole record.
 */
#include "platform/sys/system_info.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/sys/optional_entries.h"

namespace win {
namespace {

std::mutex& FactsMutex() {
    static std::mutex m;
    return m;
}

SystemFacts& Facts() {
    static SystemFacts f;
    return f;
}

const optional::Provider kIsWow64Process{"kernel32.dll", "IsWow64Process",
                                         optional::AsFarProc(&IsWow64Process)};

}  // namespace

SystemFacts GetSystemFacts() {
    std::lock_guard<std::mutex> lock(FactsMutex());
    return Facts();
}

void SetSystemFacts(const SystemFacts& facts) {
    std::lock_guard<std::mutex> lock(FactsMutex());
    Facts() = facts;
}

BOOL GetVersionEx(OSVERSIONINFO* info) {
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFO)) return FALSE;
    const SystemFacts f = GetSystemFacts();
    info->dwMajorVersion = f.majorVersion;
    info->dwMinorVersion = f.minorVersion;
    info->dwBuildNumber = f.buildNumber;
    info->dwPlatformId = f.platformId;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    // At most 127 bytes are copied, so the last zero of the memset stays as the terminator even
    // for a longer text.
    const std::size_t n = std::min(f.servicePack.size(), sizeof info->szCSDVersion - 1);
    std::memcpy(info->szCSDVersion, f.servicePack.data(), n);
    return TRUE;
}

UINT GetSystemDirectory(LPSTR buffer, UINT size) {
    const std::string dir = GetSystemFacts().systemDirectory;
    const auto length = static_cast<UINT>(dir.size());
    // The terminator needs room too: for "/usr/lib" (8 bytes) a size of 8 returns 9, a size of 9
    // copies and returns 8.
    if (!buffer || size <= length) return length + 1;
    std::memcpy(buffer, dir.data(), dir.size());
    buffer[length] = '\0';
    return length;
}

HANDLE GetCurrentProcess() {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
}

BOOL IsWow64Process(HANDLE process, BOOL* wow64) {
    // Only the pseudo handle -1 is answered; another handle fails and leaves *wow64 unwritten.
    if (!wow64 || process != GetCurrentProcess()) return FALSE;
    *wow64 = GetSystemFacts().wow64 ? TRUE : FALSE;
    return TRUE;
}

}  // namespace win
