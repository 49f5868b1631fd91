/*
 * Searches a folder in one go and converts file times. FindFirstFileA splits the path at its last
 * slash, collects the matching entries into a FindState and returns the first; FindNextFileA then
 * hands out the stored ones, so later changes on disk do not show in a running search. The handle
 * comes from the table of waitable objects, and FindClose ends the search. The time functions work
 * on the 64-bit count that a FILETIME splits into two halves.
 */
#include "platform/shell/fileapi.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/shell/shell_internal.h"

namespace win {
namespace {

constexpr std::uint64_t kEpochDifference = 116444736000000000ULL;  // 1601 to 1970 in 100 ns

// Counts 100 ns steps, 10,000,000 to the second. One second after the start of 1970 gives
// 116444736010000000, which is then cut into its low and high 32 bits.
FILETIME ToFileTime(const timespec& t) {
    const std::uint64_t v = static_cast<std::uint64_t>(t.tv_sec) * 10000000ULL +
                            static_cast<std::uint64_t>(t.tv_nsec) / 100 + kEpochDifference;
    return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

std::uint64_t Value(const FILETIME& t) {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// A '*' tries the rest of the pattern at the current position and at each later one. For "*.c" and
// "a.c", the rest ".c" fails at "a.c" and then matches at ".c".
bool Match(const char* p, const char* s) {
    if (*p == 0) return *s == 0;
    if (*p == '*') {
        for (;; ++s) {
            if (Match(p + 1, s)) return true;
            if (*s == 0) return false;
        }
    }
    if (*s == 0) return false;
    if (*p != '?' &&
        std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*s)))
        return false;
    return Match(p + 1, s + 1);
}

// A search: the entries found, handed out one by one. Not waitable.
class FindState final : public WaitableObject {
public:
    int Descriptor() const override { return -1; }
    bool TryTake() override { return false; }
    std::vector<WIN32_FIND_DATAA> entries;
    std::size_t next = 0;
};

bool Fill(const std::string& path, const std::string& name, WIN32_FIND_DATAA& d) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    bool link = S_ISLNK(st.st_mode);
    if (link) {
        struct stat target {};
        // A dangling link keeps the facts of the link itself, so it is still listed.
        if (::stat(path.c_str(), &target) == 0) st = target;
    }
    d = WIN32_FIND_DATAA{};
    if (S_ISDIR(st.st_mode))
        d.dwFileAttributes |= FILE_ATTRIBUTE_DIRECTORY;
    else
        d.dwFileAttributes |= FILE_ATTRIBUTE_ARCHIVE;
    if (link) d.dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    if (!name.empty() && name[0] == '.') d.dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN;
    if (!(st.st_mode & S_IWUSR)) d.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    const auto size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    d.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    d.nFileSizeLow = static_cast<DWORD>(size);
    d.ftLastWriteTime = ToFileTime(st.st_mtim);
    d.ftLastAccessTime = ToFileTime(st.st_atim);
    // struct stat holds no creation time; the time of the last inode change is given here.
    d.ftCreationTime = ToFileTime(st.st_ctim);
    std::snprintf(d.cFileName, sizeof d.cFileName, "%s", name.c_str());
    return true;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR path, WIN32_FIND_DATAA* data) {
    if (!path || !*path || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string local = shell::LocalForm(path);
    while (local.size() > 1 && local.back() == '/') local.pop_back();
    auto state = std::make_shared<FindState>();
    const auto slash = local.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : local.substr(0, slash);
    const std::string last = slash == std::string::npos ? local : local.substr(slash + 1);
    if (last.find_first_of("*?") == std::string::npos) {
        WIN32_FIND_DATAA d;
        // For "/" the last part is empty, and the path itself serves as the name.
        if (!Fill(local, last.empty() ? local : last, d)) {
            SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(errno));
            return INVALID_HANDLE_VALUE;
        }
        state->entries.push_back(d);
    } else {
        const std::string pattern = last == "*.*" ? "*" : last;
        DIR* d = ::opendir(dir.c_str());
        if (!d) {
            SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
            return INVALID_HANDLE_VALUE;
        }
        while (dirent* e = ::readdir(d)) {
            if (!Match(pattern.c_str(), e->d_name)) continue;
            WIN32_FIND_DATAA found;
            // An entry that vanished since readdir is left out rather than failing the whole
            // search.
            if (Fill(shell::JoinPath(dir, e->d_name), e->d_name, found)) state->entries.push_back(found);
        }
        ::closedir(d);
        if (state->entries.empty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
    }
    *data = state->entries[0];
    state->next = 1;
    HANDLE h = AddWaitableObject(std::move(state));
    return h ? h : INVALID_HANDLE_VALUE;
}

BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data) {
    auto state = std::dynamic_pointer_cast<FindState>(FindWaitableObject(find));
    if (!state || !data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (state->next >= state->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = state->entries[state->next++];
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    if (!std::dynamic_pointer_cast<FindState>(FindWaitableObject(find))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(find);
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
    if (!utc || !local) return FALSE;
    const std::uint64_t v = Value(*utc);
    const std::time_t t = static_cast<std::time_t>((v - kEpochDifference) / 10000000ULL);
    std::tm tm{};
    // For a value before 1970 the unsigned subtraction above has wrapped; testing v first keeps
    // that result from being used.
    if (v < kEpochDifference || !::localtime_r(&t, &tm)) return FALSE;
    // The offset is the one in force at that time, daylight saving included. One hour east of UTC
    // adds 3600 * 10,000,000 = 36,000,000,000 steps.
    const std::int64_t shifted =
        static_cast<std::int64_t>(v) + static_cast<std::int64_t>(tm.tm_gmtoff) * 10000000LL;
    *local =
        FILETIME{static_cast<DWORD>(shifted), static_cast<DWORD>(static_cast<std::uint64_t>(shifted) >> 32)};
    return TRUE;
}

BOOL FileTimeToDosDateTime(const FILETIME* time, WORD* dosDate, WORD* dosTime) {
    if (!time || !dosDate || !dosTime) return FALSE;
    const std::uint64_t v = Value(*time);
    if (v < kEpochDifference) return FALSE;
    const std::time_t t = static_cast<std::time_t>((v - kEpochDifference) / 10000000ULL);
    std::tm tm{};
    if (!::gmtime_r(&t, &tm)) return FALSE;
    const int year = tm.tm_year + 1900;
    // The year has seven bits counted from 1980, so 2107 is the last. 15 March 2024 packs to 44 *
    // 512 + 3 * 32 + 15 = 22639. Seconds are halved to fit five bits, so 30 and 31 both become 15.
    if (year < 1980 || year > 2107) return FALSE;
    *dosDate = static_cast<WORD>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    *dosTime = static_cast<WORD>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return TRUE;
}

}  // namespace win
