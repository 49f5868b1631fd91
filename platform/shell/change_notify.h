// Directory change notification on inotify: a change handle is a waitable object (kernel_objects.h)
// that a wait reports when the watched directory (and, with watchSubtree, the folders below it on the same
// file system, up to 8192 of them) changed in a way the filter asks for. The wait that reports a change takes
// the changes seen so far; later changes report again, including those that come before
// FindNextChangeNotification.
#pragma once

#include "platform/shell/kernel_objects.h"

namespace win {

constexpr DWORD FILE_NOTIFY_CHANGE_FILE_NAME = 0x001;   // files created, deleted, renamed
constexpr DWORD FILE_NOTIFY_CHANGE_DIR_NAME = 0x002;    // folders created, deleted, renamed
constexpr DWORD FILE_NOTIFY_CHANGE_ATTRIBUTES = 0x004;  // permissions, owner, times set
constexpr DWORD FILE_NOTIFY_CHANGE_SIZE = 0x008;        // contents written
constexpr DWORD FILE_NOTIFY_CHANGE_LAST_WRITE = 0x010;  // contents written
constexpr DWORD FILE_NOTIFY_CHANGE_SECURITY = 0x100;    // permissions, owner

// INVALID_HANDLE_VALUE (with the last error) when the path is no readable directory or the filter
// is empty. The path may be written with "\" and a drive letter. Removing or moving the watched
// directory itself always counts as a change.
HANDLE FindFirstChangeNotification(LPCSTR path, BOOL watchSubtree, DWORD filter);
inline HANDLE FindFirstChangeNotificationA(LPCSTR path, BOOL watchSubtree, DWORD filter) {
    return FindFirstChangeNotification(path, watchSubtree, filter);
}
// Asks for the next change (the changes are kept meanwhile); FALSE for a bad handle.
BOOL FindNextChangeNotification(HANDLE handle);
BOOL FindCloseChangeNotification(HANDLE handle);

}  // namespace win
