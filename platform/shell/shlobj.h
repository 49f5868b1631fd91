// The shell namespace over the Linux file system.
//
// Items are named by item id lists: a run of items, each a 16-bit little-endian byte count (its
// own two bytes included) and opaque data, ended by a count of 0. An absolute list starts at the
// desktop (the empty list is the desktop itself), a relative list at a parent folder. Lists come
// from the shell allocator (SHGetMalloc) and the caller frees them there.
//
// The namespace:
//   Desktop
//     Computer     the file-system root "/" and the user-visible mount points (under /media,
//                  /run/media and /mnt) as its drives
//     Home         the user's home folder ($HOME)
//     Network      the mounted network shares (nfs, cifs, sshfs ...)
//     Trash        the freedesktop trash of the user ($XDG_DATA_HOME/Trash/files)
// File-system items below a drive, Home or the trash are the folder's entries, named by their raw
// bytes: a name that is not valid UTF-8 is shown through win::utf8 file-name text and keeps its
// bytes in the item and in its parse name. Parse names: a file-system item's full path, a virtual
// folder's "::{class id}". ParseDisplayName of an absolute path gives Computer, "/" and the path's
// components.
//
// Interfaces are shared pointers; QueryInterface is a checked cast. HRESULT results as usual.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/listview.h"  // LVCFMT_ alignments of the detail columns
#include "platform/shell/kernel_objects.h"
#include "platform/sys/wintypes.h"
#include "platform/win/dwm.h"  // HRESULT, S_OK, SUCCEEDED, FAILED, E_INVALIDARG
#include "platform/win/winuser.h"

namespace win {

// ---- Results and the error model -------------------------------------------------------------

constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT HRESULT_FROM_WIN32(DWORD code) {
    return code == 0 ? S_OK : static_cast<HRESULT>((code & 0xFFFFu) | 0x80070000u);
}
constexpr HRESULT HRESULT_CODE(HRESULT hr) {
    return hr & 0xFFFF;
}
// The system's text of a result or error code ("The system cannot find the file specified." ...).
std::string SysErrorText(HRESULT hr);
// Clears the error mode (SEM_FAILCRITICALERRORS ...) and returns the previous one; kept per process.
constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
UINT SetErrorMode(UINT mode);

// ---- Interfaces -------------------------------------------------------------------------------

struct GUID {
    DWORD Data1 = 0;
    WORD Data2 = 0;
    WORD Data3 = 0;
    BYTE Data4[8] = {};
    friend bool operator==(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
std::string GuidToString(const GUID& guid);

class IUnknown {
public:
    virtual ~IUnknown() = default;
};
using IUnknownPtr = std::shared_ptr<IUnknown>;
// The interface T of an object, or null.
template <class T>
std::shared_ptr<T> QueryInterface(const std::shared_ptr<IUnknown>& object) {
    return std::dynamic_pointer_cast<T>(object);
}

extern const IID IID_IUnknown;
extern const IID IID_IShellFolder;
extern const IID IID_IShellFolder2;
extern const IID IID_IShellDetails;
extern const IID IID_IContextMenu;
extern const IID IID_IContextMenu2;
extern const IID IID_IEnumIDList;
extern const IID IID_IMalloc;
// The class ids of the virtual folders, the tail of their parse names.
extern const CLSID CLSID_Computer;
extern const CLSID CLSID_Network;
extern const CLSID CLSID_Trash;

// ---- Item id lists and the allocator ----------------------------------------------------------

struct SHITEMID {
    USHORT cb;
    BYTE abID[1];
};
struct ITEMIDLIST {
    SHITEMID mkid;
};
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = LPITEMIDLIST;

class IMalloc : public IUnknown {
public:
    virtual void* Alloc(std::size_t size) = 0;  // null when out of memory
    virtual void* Realloc(void* block, std::size_t size) = 0;
    virtual void Free(void* block) = 0;
    virtual std::size_t GetSize(void* block) = 0;  // (size_t)-1 for null
};
// The process's shell allocator.
HRESULT SHGetMalloc(std::shared_ptr<IMalloc>* malloc);
// Blocks the shell allocator holds now (for leak tests).
std::size_t ShellAllocatedBlocks();

// Item id list helpers on lists from the shell allocator.
UINT ILGetSize(LPCITEMIDLIST pidl);  // bytes including the terminator; 0 for null
LPITEMIDLIST ILClone(LPCITEMIDLIST pidl);
LPITEMIDLIST ILCombine(LPCITEMIDLIST first, LPCITEMIDLIST second);
void ILFree(LPITEMIDLIST pidl);
inline void CoTaskMemFree(void* block) {
    ILFree(static_cast<LPITEMIDLIST>(block));
}

// ---- Constants of the shell -------------------------------------------------------------------

// Attributes (GetAttributesOf)
constexpr ULONG SFGAO_CANCOPY = 0x00000001;
constexpr ULONG SFGAO_CANMOVE = 0x00000002;
constexpr ULONG SFGAO_CANLINK = 0x00000004;
constexpr ULONG SFGAO_CANRENAME = 0x00000010;
constexpr ULONG SFGAO_CANDELETE = 0x00000020;
constexpr ULONG SFGAO_HASPROPSHEET = 0x00000040;
constexpr ULONG SFGAO_DROPTARGET = 0x00000100;
constexpr ULONG SFGAO_LINK = 0x00010000;
constexpr ULONG SFGAO_SHARE = 0x00020000;
constexpr ULONG SFGAO_READONLY = 0x00040000;
constexpr ULONG SFGAO_HIDDEN = 0x00080000;  // names that start with "."
constexpr ULONG SFGAO_VALIDATE = 0x01000000;
constexpr ULONG SFGAO_REMOVABLE = 0x02000000;
constexpr ULONG SFGAO_FILESYSANCESTOR = 0x10000000;
constexpr ULONG SFGAO_FOLDER = 0x20000000;
constexpr ULONG SFGAO_FILESYSTEM = 0x40000000;
constexpr ULONG SFGAO_HASSUBFOLDER = 0x80000000;

// Display names
constexpr DWORD SHGDN_NORMAL = 0x0000;
constexpr DWORD SHGDN_INFOLDER = 0x0001;
constexpr DWORD SHGDN_FOREDITING = 0x1000;
constexpr DWORD SHGDN_FORADDRESSBAR = 0x4000;
constexpr DWORD SHGDN_FORPARSING = 0x8000;

// Enumeration
constexpr DWORD SHCONTF_FOLDERS = 0x0020;
constexpr DWORD SHCONTF_NONFOLDERS = 0x0040;
constexpr DWORD SHCONTF_INCLUDEHIDDEN = 0x0080;
// Items for a view that shows few of many at a time: an entry whose type its directory tells is
// listed without a look at the file (a link is still read), and its size, time and permissions are
// read from the disk each time a detail or an icon needs them. Without it every entry is read as
// it is listed, and its items answer from what was read then.
constexpr DWORD SHCONTF_FASTITEMS = 0x2000;

// Special folders
constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_INTERNET = 0x0001;
constexpr int CSIDL_PROGRAMS = 0x0002;
constexpr int CSIDL_CONTROLS = 0x0003;
constexpr int CSIDL_PRINTERS = 0x0004;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_FAVORITES = 0x0006;
constexpr int CSIDL_STARTUP = 0x0007;
constexpr int CSIDL_RECENT = 0x0008;
constexpr int CSIDL_SENDTO = 0x0009;
constexpr int CSIDL_BITBUCKET = 0x000A;
constexpr int CSIDL_STARTMENU = 0x000B;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_DRIVES = 0x0011;
constexpr int CSIDL_NETWORK = 0x0012;
constexpr int CSIDL_FONTS = 0x0014;
constexpr int CSIDL_TEMPLATES = 0x0015;
constexpr int CSIDL_COMMON_STARTMENU = 0x0016;
constexpr int CSIDL_COMMON_PROGRAMS = 0x0017;
constexpr int CSIDL_COMMON_STARTUP = 0x0018;
constexpr int CSIDL_COMMON_DESKTOPDIRECTORY = 0x0019;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_PRINTHOOD = 0x001B;
constexpr int CSIDL_PROFILE = 0x0028;

// Column states
constexpr DWORD SHCOLSTATE_TYPE_STR = 0x1;
constexpr DWORD SHCOLSTATE_TYPE_INT = 0x2;
constexpr DWORD SHCOLSTATE_TYPE_DATE = 0x3;
constexpr DWORD SHCOLSTATE_ONBYDEFAULT = 0x10;

// ---- Texts the shell hands out ----------------------------------------------------------------

constexpr UINT STRRET_WSTR = 0;
constexpr UINT STRRET_OFFSET = 1;
constexpr UINT STRRET_CSTR = 2;
// A text answer: uType STRRET_CSTR with cStr (UTF-8, cut at 259 bytes on a character boundary),
// STRRET_OFFSET (uOffset into the item's data) or STRRET_WSTR with pOleStr (UTF-8 text, as long as
// it needs; the holder owns it).
struct STRRET {
    UINT uType = STRRET_CSTR;
    std::shared_ptr<std::string> pOleStr;
    UINT uOffset = 0;
    char cStr[260] = {};
};

struct SHELLDETAILS {
    int fmt = LVCFMT_LEFT;
    int cxChar = 0;
    STRRET str;
};

// ---- Folders and their objects -----------------------------------------------------------------

class IEnumIDList : public IUnknown {
public:
    // Up to `celt` new relative lists (the caller frees them); S_OK when all were given, S_FALSE
    // when fewer.
    virtual HRESULT Next(ULONG celt, LPITEMIDLIST* rgelt, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
};

class IShellFolder : public IUnknown {
public:
    // Parses a name relative to this folder (the desktop: an absolute path or a "::{...}" name)
    // into a new relative list. `eaten` gets the bytes used; `attributes` in: the wanted SFGAO
    // bits, out: those that hold.
    virtual HRESULT ParseDisplayName(HWND owner, void* bindContext, const std::string& name, ULONG* eaten,
                                     LPITEMIDLIST* pidl, ULONG* attributes) = 0;
    virtual HRESULT EnumObjects(HWND owner, DWORD flags, std::shared_ptr<IEnumIDList>* list) = 0;
    // The folder object of a relative list (IID_IShellFolder or IID_IShellFolder2); fails for items
    // that are no folders.
    virtual HRESULT BindToObject(LPCITEMIDLIST pidl, void* bindContext, const IID& iid, IUnknownPtr* out) = 0;
    // The low 16 bits of the result: negative, 0 or positive as the first item sorts before, with
    // or after the second. Folders before files, then names compared without regard to case.
    virtual HRESULT CompareIDs(LPARAM lParam, LPCITEMIDLIST first, LPCITEMIDLIST second) = 0;
    virtual HRESULT CreateViewObject(HWND owner, const IID& iid, IUnknownPtr* out) = 0;
    // `inOut` in: the bits wanted (0: all that need no second look at the disk, which leaves out
    // SFGAO_HASSUBFOLDER, SFGAO_READONLY and SFGAO_VALIDATE); out: those that hold for every item.
    virtual HRESULT GetAttributesOf(UINT count, const LPCITEMIDLIST* pidls, ULONG* inOut) = 0;
    // IID_IContextMenu / IID_IContextMenu2 for the items.
    virtual HRESULT GetUIObjectOf(HWND owner, UINT count, const LPCITEMIDLIST* pidls, const IID& iid,
                                  IUnknownPtr* out) = 0;
    virtual HRESULT GetDisplayNameOf(LPCITEMIDLIST pidl, DWORD flags, STRRET* name) = 0;
    // Renames the item (name in the display form of its folder) and gives the new relative list.
    virtual HRESULT SetNameOf(HWND owner, LPCITEMIDLIST pidl, const std::string& name, DWORD flags,
                              LPITEMIDLIST* newPidl) = 0;
};
using IShellFolderPtr = std::shared_ptr<IShellFolder>;

// Detail columns: 0 Name, 1 Size, 2 Type, 3 Modified. A null item asks for the column's heading.
class IShellFolder2 : public IShellFolder {
public:
    virtual HRESULT GetDetailsOf(LPCITEMIDLIST pidl, UINT column, SHELLDETAILS* details) = 0;
    virtual HRESULT GetDefaultColumnState(UINT column, DWORD* flags) = 0;
};

// Offered beside IShellFolder by folders whose order of items a key can tell: the keys of two
// items compare, byte by byte as unsigned bytes and a key before every longer key it begins, as
// CompareIDs (lParam 0) compares the items. A view that sorts many items builds each key once
// instead of decoding two items at every comparison of its sort. Ask with std::dynamic_pointer_cast.
class IShellSortKeys {
public:
    // Appends the key of a one-item relative list to `key`; false (nothing appended) for a list
    // that has none (more than one item, or data the folder does not take).
    virtual bool AppendSortKey(LPCITEMIDLIST pidl, std::string& key) = 0;

protected:
    ~IShellSortKeys() = default;
};

class IShellDetails : public IUnknown {
public:
    virtual HRESULT GetDetailsOf(LPCITEMIDLIST pidl, UINT column, SHELLDETAILS* details) = 0;
    virtual HRESULT ColumnClick(UINT column) = 0;
};

// ---- Context menus and verbs -------------------------------------------------------------------

constexpr UINT CMF_NORMAL = 0x0;
constexpr UINT CMF_DEFAULTONLY = 0x1;
constexpr UINT CMF_EXPLORE = 0x4;
constexpr UINT CMF_CANRENAME = 0x10;
constexpr UINT GCS_VERBA = 0x0;
constexpr UINT GCS_HELPTEXTA = 0x1;
constexpr DWORD CMIC_MASK_ASYNCOK = 0x00100000;

// lpVerb: a verb text, or a command offset (the command id less idCmdFirst) given as the pointer
// value (a value below 0x10000, as MAKEINTRESOURCE makes it).
struct CMINVOKECOMMANDINFO {
    DWORD cbSize = sizeof(CMINVOKECOMMANDINFO);
    DWORD fMask = 0;
    HWND hwnd = nullptr;
    LPCSTR lpVerb = nullptr;
    LPCSTR lpParameters = nullptr;
    LPCSTR lpDirectory = nullptr;
    int nShow = 0;
    DWORD dwHotKey = 0;
    HANDLE hIcon = nullptr;
};
inline bool IS_INTRESOURCE(LPCSTR p) {
    return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0;
}
inline LPCSTR MAKEINTRESOURCEA(UINT_PTR id) {
    return reinterpret_cast<LPCSTR>(id & 0xFFFF);
}

// The verbs of file-system items: "open", "rename", "delete" (to the trash; permanently for items
// in the trash), "properties".
class IContextMenu : public IUnknown {
public:
    // Inserts the menu's commands at `index`, ids from idCmdFirst on; returns the number of ids used
    // (as a success code).
    virtual HRESULT QueryContextMenu(HMENU menu, UINT index, UINT idCmdFirst, UINT idCmdLast, UINT flags) = 0;
    virtual HRESULT InvokeCommand(const CMINVOKECOMMANDINFO* info) = 0;
    // GCS_VERBA: the verb of a command offset into `buffer` (at most `size` bytes, zero-ended).
    virtual HRESULT GetCommandString(UINT_PTR idCmd, UINT type, UINT* reserved, char* buffer, UINT size) = 0;
};
class IContextMenu2 : public IContextMenu {
public:
    virtual HRESULT HandleMenuMsg(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

// ---- The entry points --------------------------------------------------------------------------

HRESULT SHGetDesktopFolder(IShellFolderPtr* folder);
// The absolute list of a special folder (CSIDL_...). Folders that have no place on this system
// (printers, control panel, favourites ...) or that do not exist fail with E_FAIL.
HRESULT SHGetSpecialFolderLocation(HWND owner, int csidl, LPITEMIDLIST* pidl);
// The file-system path of an absolute list (a raw byte path); FALSE for virtual folders.
BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, std::string* path);
// The absolute list of a parse name (a path or a "::{...}" name).
HRESULT SHParseDisplayName(const std::string& name, LPITEMIDLIST* pidl);

// Where the namespace finds things; the environment by default ($HOME, $XDG_* variables,
// ~/.config/user-dirs.dirs, /proc/self/mountinfo). Tests point them at a temporary tree.
struct ShellEnvironment {
    std::string home;         // empty: $HOME
    std::string mountTable;   // empty: /proc/self/mountinfo
    std::string trashFolder;  // empty: $XDG_DATA_HOME/Trash (default ~/.local/share/Trash)
};
void SetShellEnvironment(const ShellEnvironment& env);
ShellEnvironment GetShellEnvironment();

// ---- Starting things --------------------------------------------------------------------------

// What the shell asks the launcher to do: open `target` (a path or URL) with its default program,
// or run it with `parameters` when it is a program; verb "open" or empty. The default launcher runs
// "xdg-open" (or the program itself) detached. True when it started.
struct LaunchRequest {
    std::string verb;
    std::string target;
    std::string parameters;
    std::string directory;
    int show = 0;
};
using ShellLauncher = std::function<bool(const LaunchRequest&)>;
// Replaces the launcher (null: the default one); returns the previous one.
ShellLauncher SetShellLauncher(ShellLauncher launcher);

constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_NOASSOC = 31;
// Returns a value above 32 on success, else an SE_ERR_ code.
HINSTANCE ShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show);
inline HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                               int show) {
    return ShellExecute(owner, verb, file, parameters, directory, show);
}

constexpr DWORD SEE_MASK_IDLIST = 0x00000004;
constexpr DWORD SEE_MASK_INVOKEIDLIST = 0x0000000C;
struct SHELLEXECUTEINFO {
    DWORD cbSize = sizeof(SHELLEXECUTEINFO);
    DWORD fMask = 0;
    HWND hwnd = nullptr;
    LPCSTR lpVerb = nullptr;
    LPCSTR lpFile = nullptr;
    LPCSTR lpParameters = nullptr;
    LPCSTR lpDirectory = nullptr;
    int nShow = 0;
    HINSTANCE hInstApp = nullptr;
    const void* lpIDList = nullptr;  // with SEE_MASK_IDLIST: an absolute item id list
};
using SHELLEXECUTEINFOA = SHELLEXECUTEINFO;
// TRUE on success; hInstApp gets the ShellExecute result.
BOOL ShellExecuteEx(SHELLEXECUTEINFO* info);
inline BOOL ShellExecuteExA(SHELLEXECUTEINFO* info) {
    return ShellExecuteEx(info);
}

// Moves a file or folder (a raw path) to the user's trash the freedesktop way: the entry goes to
// Trash/files under a free name, its "Trash/info/<name>.trashinfo" records the original path and
// the deletion time. False (with the last error) when it cannot.
bool MoveToTrash(const std::string& path);

}  // namespace win
