// The shell's file information and icons: SHGetFileInfo (a file's icon, its index in the system
// image lists, its display and type names) and ExtractIcon. Files get a generic icon per kind
// (folder, open folder, drive, document, text, picture, program); ".ico" files give their own
// image nearest the wanted size; the program file gives the program's icon resource "MAINICON".
#pragma once

#include "platform/controls/imagelist.h"
#include "platform/gdi/gdi.h"

namespace win {

struct SHFILEINFO {
    HICON hIcon = nullptr;
    int iIcon = 0;
    DWORD dwAttributes = 0;
    char szDisplayName[260] = {};
    char szTypeName[80] = {};
};
using SHFILEINFOA = SHFILEINFO;

constexpr UINT SHGFI_LARGEICON = 0x000000;
constexpr UINT SHGFI_SMALLICON = 0x000001;
constexpr UINT SHGFI_OPENICON = 0x000002;
constexpr UINT SHGFI_SHELLICONSIZE = 0x000004;
constexpr UINT SHGFI_PIDL = 0x000008;
constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x000010;
constexpr UINT SHGFI_ICON = 0x000100;
constexpr UINT SHGFI_DISPLAYNAME = 0x000200;
constexpr UINT SHGFI_TYPENAME = 0x000400;
constexpr UINT SHGFI_ATTRIBUTES = 0x000800;
constexpr UINT SHGFI_ICONLOCATION = 0x001000;
constexpr UINT SHGFI_EXETYPE = 0x002000;
constexpr UINT SHGFI_SYSICONINDEX = 0x004000;

constexpr DWORD FILE_ATTRIBUTE_DIRECTORY_SHELL = 0x10;  // dwFileAttributes with SHGFI_USEFILEATTRIBUTES

// Kinds of the generic icons, which are also their indexes in the system image lists.
enum class ShellIconKind { Document, Folder, OpenFolder, Drive, Text, Picture, Program };

// path: a file or folder (UTF-8, "/" or "\\" separators; "X:\\" names a drive). With
// SHGFI_SYSICONINDEX the result is the system image list (small with SHGFI_SMALLICON, else large;
// the lists are shared and never destroyed by callers) and iIcon the kind's index in it; an empty
// path gives the list alone. Otherwise non-zero on success. SHGFI_ICON: a new icon for the caller
// (SM_CXICON or SM_CXSMICON size). 0 when the path does not exist (unless SHGFI_USEFILEATTRIBUTES,
// where fileAttributes tells a folder) or for a shell item id (SHGFI_PIDL), which only the shell
// namespace knows. `info` is filled only when infoSize is at least sizeof(SHFILEINFO).
DWORD_PTR SHGetFileInfo(LPCSTR path, DWORD fileAttributes, SHFILEINFO* info, UINT infoSize, UINT flags);
inline DWORD_PTR SHGetFileInfoA(LPCSTR path, DWORD fileAttributes, SHFILEINFO* info, UINT infoSize,
                                UINT flags) {
    return SHGetFileInfo(path, fileAttributes, info, infoSize, flags);
}

// The icon `index` of a file at the large icon size: an ".ico" file has one (its image nearest
// SM_CXICON), the program file its icon resource. index 0xFFFFFFFF: the number of icons. Null when
// there is none.
HICON ExtractIcon(HINSTANCE instance, LPCSTR file, UINT index);
inline HICON ExtractIconA(HINSTANCE instance, LPCSTR file, UINT index) {
    return ExtractIcon(instance, file, index);
}
// Large and small icons from `index` on; returns the number of icons given (or the count for
// index -1 with no arrays).
UINT ExtractIconEx(LPCSTR file, int index, HICON* large, HICON* small, UINT icons);
inline UINT ExtractIconExA(LPCSTR file, int index, HICON* large, HICON* small, UINT icons) {
    return ExtractIconEx(file, index, large, small, icons);
}

// The kind of a path (for tests and the shell views).
ShellIconKind ShellKindOf(const char* path, bool open);

}  // namespace win
