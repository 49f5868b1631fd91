// Finding files the way the shell's callers do (FindFirstFile / FindNextFile over a path or a
// wildcard pattern in its last component) and the file-time conversions that go with it. Times
// are FILETIME values: 100-nanosecond steps since 1 January 1601 (UTC unless converted).
#pragma once

#include "platform/shell/kernel_objects.h"

namespace win {

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;  // a symbolic link

struct FILETIME {
    DWORD dwLowDateTime = 0;
    DWORD dwHighDateTime = 0;
};

// cFileName holds the raw name bytes (zero-ended, cut at 259 bytes).
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes = 0;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    DWORD dwReserved0 = 0;
    DWORD dwReserved1 = 0;
    char cFileName[260] = {};
    char cAlternateFileName[14] = {};
};

// `path` names one entry, or a folder followed by a pattern of '*' and '?' (matched without regard to
// case) as its last component. INVALID_HANDLE_VALUE with the last error (ERROR_FILE_NOT_FOUND when
// nothing matches) on failure. The path may be written with "\" and a drive letter.
HANDLE FindFirstFileA(LPCSTR path, WIN32_FIND_DATAA* data);
// FALSE with ERROR_NO_MORE_FILES at the end.
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE find);

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
// FALSE for times before 1980 or after 2107.
BOOL FileTimeToDosDateTime(const FILETIME* time, WORD* dosDate, WORD* dosTime);

}  // namespace win
