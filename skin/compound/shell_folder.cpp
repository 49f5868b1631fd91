/*
 * Wraps shell folders and their item id lists: building, splitting and comparing lists, asking the
 * shell for names, icons and attributes, running context menus, and binding a list to a shell
 * interface. A TmvShellFolder holds copies of its relative and absolute list, a shell interface
 * and an unowned pointer to its parent. Its queries mostly go to the parent's interface with the
 * relative list, while paths and icons use the absolute one. Many functions here rely on the
 * shared DesktopFolder and ask the shell directly until it exists. Detail columns must be loaded
 * with LoadColumnDetails before GetDetails reads them.
 */
#include "skin/compound/shell_folder.h"

#include <cstring>

#include "framework/rtl/scope_guard.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/forms.h"
#include "platform/controls/menu.h"
#include "platform/shell/fileapi.h"
#include "platform/shell/shellapi.h"
#include "platform/sys/utf8.h"
#include "skin/compound/compound_state.h"
#include "skin/core/utils.h"
#include "skin/graphics/alpha_image_list.h"

namespace skin {

using namespace win;

EOleSysError::EOleSysError(HRESULT errorCode) : EOleError(SysErrorText(errorCode)), errorCode_(errorCode) {}

// Success codes other than S_OK, such as S_FALSE, pass without an exception.
void OleCheck(HRESULT result) {
    if (FAILED(result)) throw EOleSysError(result);
}

const IID ImvShellCommandVerb::IID = {
    0x7D2A7245, 0x2376, 0x4D33, {0x80, 0x08, 0xA1, 0x30, 0x93, 0x5A, 0x2E, 0x8B}};

// Entry i belongs to the same root as entry i of kRootNames and value i of TmvRootFolder, so a
// change in one needs the same change in the others.
const int nFolder[kRootFolderCount] = {
    CSIDL_DESKTOP,         CSIDL_DRIVES,           CSIDL_NETWORK,
    CSIDL_BITBUCKET,       CSIDL_APPDATA,          CSIDL_COMMON_DESKTOPDIRECTORY,
    CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_STARTMENU, CSIDL_COMMON_STARTUP,
    CSIDL_CONTROLS,        CSIDL_DESKTOPDIRECTORY, CSIDL_FAVORITES,
    CSIDL_FONTS,           CSIDL_INTERNET,         CSIDL_PERSONAL,
    CSIDL_PRINTERS,        CSIDL_PRINTHOOD,        CSIDL_PROGRAMS,
    CSIDL_RECENT,          CSIDL_SENDTO,           CSIDL_STARTMENU,
    CSIDL_STARTUP,         CSIDL_TEMPLATES};

namespace {
const char* const kRootNames[kRootFolderCount] = {
    "rfDesktop",        "rfMyComputer",       "rfNetwork",
    "rfRecycleBin",     "rfAppData",          "rfCommonDesktopDirectory",
    "rfCommonPrograms", "rfCommonStartMenu",  "rfCommonStartup",
    "rfControlPanel",   "rfDesktopDirectory", "rfFavorites",
    "rfFonts",          "rfInternet",         "rfPersonal",
    "rfPrinters",       "rfPrintHood",        "rfPrograms",
    "rfRecent",         "rfSendTo",           "rfStartMenu",
    "rfStartup",        "rfTemplates"};

// An item starts with a two-byte size that includes those two bytes, and a size of 0 ends the
// list. Items may start at odd addresses, so the size is copied out rather than read through a
// USHORT pointer.
USHORT CountOf(const BYTE* p) {
    USHORT cb;
    std::memcpy(&cb, p, sizeof cb);
    return cb;
}

void SetCount(BYTE* p, USHORT cb) {
    std::memcpy(p, &cb, sizeof cb);
}

// The mask names the bits wanted, and the shell's answer overwrites it. A missing folder or a
// failed call counts as no attributes.
ULONG Attributes(const IShellFolderPtr& folder, LPCITEMIDLIST item, ULONG mask) {
    if (!folder) return 0;
    ULONG a = mask;
    LPCITEMIDLIST items[] = {item};
    if (FAILED(folder->GetAttributesOf(1, items, &a))) return 0;
    return a;
}

// Start-up code runs before DesktopFolder exists, so the shell's own desktop object stands in for
// it.
IShellFolderPtr TheDesktop() {
    return DesktopFolder && DesktopFolder->ShellFolder ? DesktopFolder->ShellFolder : DesktopShellFolder();
}

}  // namespace

std::unique_ptr<TmvShellFolder> DesktopFolder;
// ShellCtrlsStartup sets this handle. The list belongs to the system, and the wrapper below shares
// it without owning it.
HIMAGELIST SysSmallImages = nullptr;
std::unique_ptr<TsAlphaImageList> SysSmallImageList;

const char* RootFolderName(TmvRootFolder folder) {
    const int i = static_cast<int>(folder);
    return i >= 0 && i < kRootFolderCount ? kRootNames[i] : "";
}

// ---- Item id lists ----

PItemIDList AllocItemIDList(int Size) {
    // Memory comes from the shell's allocator, so that DisposePIDL can return it there. It is
    // filled with zeros, which gives a new list its end mark. The result is null for a size of 0
    // or less and when memory runs out.
    std::shared_ptr<IMalloc> m;
    OleCheck(SHGetMalloc(&m));
    if (Size <= 0) return nullptr;
    void* block = m->Alloc(static_cast<std::size_t>(Size));
    if (block) std::memset(block, 0, static_cast<std::size_t>(Size));
    return static_cast<PItemIDList>(block);
}

// At the end mark the size is 0 and the same pointer comes back, so a loop has to test the size
// and not wait for the pointer to change.
PItemIDList NextItemID(PItemIDList IDList) {
    auto* p = reinterpret_cast<BYTE*>(IDList);
    return reinterpret_cast<PItemIDList>(p + CountOf(p));
}

// Cuts the list in place by turning the last item's size into the end mark; the block keeps its
// length. Items of 20 and 25 bytes leave the 20-byte one, a single item leaves an empty list, and
// an empty list stays as it is.
void StripLastItemID(PItemIDList IDList) {
    if (!IDList) return;
    auto* p = reinterpret_cast<BYTE*>(IDList);
    BYTE* last = nullptr;
    while (CountOf(p) != 0) {
        last = p;
        p += CountOf(p);
    }
    if (last) SetCount(last, 0);
}

int ItemIDCount(LPCITEMIDLIST IDList) {
    if (!IDList) return 0;
    int n = 0;
    for (auto* p = reinterpret_cast<const BYTE*>(IDList); CountOf(p) != 0; p += CountOf(p)) ++n;
    return n;
}

// The size includes the two bytes of the end mark, which ConcatItemIDLists takes off again for its
// first part.
int ItemIDListSize(LPCITEMIDLIST IDList) {
    return static_cast<int>(ILGetSize(IDList));
}

PItemIDList CopyItemIDList(LPCITEMIDLIST IDList) {
    const int size = ItemIDListSize(IDList);
    PItemIDList copy = AllocItemIDList(size);
    if (copy) std::memcpy(copy, IDList, static_cast<std::size_t>(size));
    return copy;
}

// The end mark of First is dropped so that the items of Second follow directly. Lists of 22 and 27
// bytes give 20 + 27 = 47 bytes. Either list may be null: without Second, two zero bytes close the
// result. The caller frees it.
PItemIDList ConcatItemIDLists(LPCITEMIDLIST First, LPCITEMIDLIST Second) {
    const int a = First ? ItemIDListSize(First) - 2 : 0;
    const int b = Second ? ItemIDListSize(Second) : 2;
    auto* p = reinterpret_cast<BYTE*>(AllocItemIDList(a + b));
    if (!p) return nullptr;
    if (a) std::memcpy(p, First, static_cast<std::size_t>(a));
    if (Second) std::memcpy(p + a, Second, static_cast<std::size_t>(b));  // else the zero-filled end
    return reinterpret_cast<PItemIDList>(p);
}

void DisposePIDL(PItemIDList IDList) {
    std::shared_ptr<IMalloc> m;
    OleCheck(SHGetMalloc(&m));
    m->Free(IDList);
}

PItemIDList LastItemIDCopy(LPCITEMIDLIST IDList) {
    // With one item or none, the last item is the whole list.
    if (ItemIDCount(IDList) <= 1) return IDList ? CopyItemIDList(IDList) : nullptr;
    auto* p = reinterpret_cast<const BYTE*>(IDList);
    const BYTE* last = p;
    while (CountOf(p) != 0) {
        last = p;
        p += CountOf(p);
    }
    const USHORT cb = CountOf(last);
    // Two bytes more than the item: the zero-filled rest is the end mark.
    auto* copy = reinterpret_cast<BYTE*>(AllocItemIDList(cb + 2));
    if (copy) std::memcpy(copy, last, cb);
    return reinterpret_cast<PItemIDList>(copy);
}

// Makes one list for each proper ancestor, beginning with the empty list. Three items A, B, C give
// the empty list, A and A/B; the full list is not among them, and an empty or null input gives no
// entries. The caller frees the result with FreeItemIDListList.
fw::TList* SplitItemIDList(LPCITEMIDLIST IDList) {
    auto list = std::make_unique<fw::TList>();
    const int n = ItemIDCount(IDList);
    auto* p = reinterpret_cast<const BYTE*>(IDList);
    int bytes = 0;
    for (int k = 0; k < n; ++k) {
        auto* prefix = reinterpret_cast<BYTE*>(AllocItemIDList(bytes + 2));
        if (!prefix) {
            // Frees the prefixes made so far as well; the TList alone holds them as plain
            // pointers.
            FreeItemIDListList(list.release());
            throw EOleSysError(E_OUTOFMEMORY);
        }
        std::memcpy(prefix, p, static_cast<std::size_t>(bytes));
        list->Add(prefix);
        bytes += CountOf(p + bytes);
    }
    return list.release();
}

void FreeItemIDListList(fw::TList* List) {
    const std::unique_ptr<fw::TList> owned(List);
    if (!owned) return;
    for (int i = 0; i < owned->Count(); ++i) DisposePIDL(static_cast<PItemIDList>(owned->Items(i)));
}

// The desktop's folder does the comparison, so both lists must be absolute. Two lists with
// different bytes can still count as the same folder if the shell says so.
bool SameItemIDList(LPCITEMIDLIST First, LPCITEMIDLIST Second) {
    return TheDesktop()->CompareIDs(0, First, Second) == 0;
}

PItemIDList DesktopItemIDList() {
    PItemIDList list = nullptr;
    OleCheck(SHGetSpecialFolderLocation(nullptr, nFolder[rfDesktop], &list));
    return list;
}

IShellFolderPtr DesktopShellFolder() {
    IShellFolderPtr folder;
    OleCheck(SHGetDesktopFolder(&folder));
    return folder;
}

// The -1 for an unknown name is how CreateFolderForRoot tells a path from a special folder.
int RootFolderIndex(const std::string& Text) {
    for (int i = 0; i < kRootFolderCount; ++i)
        if (fw::SameText(Text, kRootNames[i])) return i;
    return -1;
}

// ---- Item queries ----

bool ItemIsFolder(const IShellFolderPtr& Folder, LPCITEMIDLIST Item) {
    return Attributes(Folder, Item, SFGAO_FOLDER) & SFGAO_FOLDER;
}

bool ItemIsLink(const IShellFolderPtr& Folder, LPCITEMIDLIST Item) {
    return Attributes(Folder, Item, SFGAO_LINK) & SFGAO_LINK;
}

bool ItemIsReadOnly(const IShellFolderPtr& Folder, LPCITEMIDLIST Item) {
    return Attributes(Folder, Item, SFGAO_READONLY) & SFGAO_READONLY;
}

bool ItemHasSubFolders(const IShellFolderPtr& Folder, LPCITEMIDLIST Item) {
    return Attributes(Folder, Item, SFGAO_HASSUBFOLDER) & SFGAO_HASSUBFOLDER;
}

// A shortcut is excluded even when the shell also reports it as a folder; ItemIsFile leaves
// shortcuts out too.
bool ItemIsFileFolder(const IShellFolderPtr& Folder, LPCITEMIDLIST Item) {
    return (Attributes(Folder, Item, SFGAO_FILESYSTEM) & SFGAO_FILESYSTEM) && ItemIsFolder(Folder, Item) &&
           !ItemIsLink(Folder, Item);
}

bool ItemIsFile(const IShellFolderPtr& Folder, LPCITEMIDLIST Item) {
    return (Attributes(Folder, Item, SFGAO_FILESYSTEM) & SFGAO_FILESYSTEM) && !ItemIsFolder(Folder, Item) &&
           !ItemIsLink(Folder, Item);
}

TmvShellFolderCapabilities ItemCapabilities(const IShellFolderPtr& Folder, LPCITEMIDLIST Item) {
    // The mask asks for the seven bits of the table below in one call. A new row needs its bit
    // here as well.
    const ULONG a = Attributes(Folder, Item, 0x177);
    TmvShellFolderCapabilities c = 0;
    const struct {
        ULONG bit;
        TmvShellFolderCapability member;
    } map[] = {{SFGAO_CANCOPY, fcCanCopy},          {SFGAO_CANDELETE, fcCanDelete},
               {SFGAO_CANLINK, fcCanLink},          {SFGAO_CANMOVE, fcCanMove},
               {SFGAO_CANRENAME, fcCanRename},      {SFGAO_DROPTARGET, fcDropTarget},
               {SFGAO_HASPROPSHEET, fcHasPropSheet}};
    for (const auto& m : map)
        if (a & m.bit) c |= 1u << m.member;
    return c;
}

TmvShellFolderProperties ItemProperties(const IShellFolderPtr& Folder, LPCITEMIDLIST Item) {
    if (!Folder) return 0;
    TmvShellFolderProperties p = 0;
    // The two masks differ in 0x40000, which is SFGAO_READONLY: the read-only state is asked for
    // only when UseAllFolderAttributes is set.
    const ULONG first = Attributes(Folder, Item, CompoundState().UseAllFolderAttributes ? 0xF0000 : 0xB0000);
    if (first & 0x80000) p |= 1u << fpCut;
    if (first & SFGAO_LINK) p |= 1u << fpIsLink;
    if (first & SFGAO_READONLY) p |= 1u << fpReadOnly;
    if (first & SFGAO_SHARE) p |= 1u << fpShared;
    const ULONG second = Attributes(Folder, Item, 0);
    if (second & SFGAO_FILESYSTEM) p |= 1u << fpFileSystem;
    if (second & SFGAO_FILESYSANCESTOR) p |= 1u << fpFileSystemAncestor;
    if (second & SFGAO_REMOVABLE) p |= 1u << fpRemovable;
    if (second & SFGAO_VALIDATE) p |= 1u << fpValidate;
    return p;
}

bool FolderHasObjects(const IShellFolderPtr& Folder, DWORD Flags) {
    if (!Folder) return false;
    // Keeps the system from showing an error box for a drive without a disk; the guard puts the
    // caller's mode back.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    const auto restore = fw::OnScopeExit([&] { SetErrorMode(oldMode); });
    std::shared_ptr<IEnumIDList> list;
    if (FAILED(Folder->EnumObjects(nullptr, Flags, &list)) || !list) return false;
    LPITEMIDLIST id = nullptr;
    ULONG fetched = 0;
    // One item is enough for the answer, so the enumeration stops after the first.
    const bool found = list->Next(1, &id, &fetched) == S_OK;
    if (found) DisposePIDL(id);
    return found;
}

DWORD ObjectTypesToFlags(TmvShellObjectTypes ObjectTypes) {
    DWORD flags = 0;
    // Bit i of the set becomes 0x20 shifted by i: a set with bits 0 and 2 gives 0x20 + 0x80 =
    // 0xA0.
    for (int i = 0; i < 3; ++i)
        if (ObjectTypes & (1u << i)) flags |= 0x20u << i;
    return flags;
}

// ---- Names, icons, menus ----

std::string StrRetToText(const STRRET& StrRet, LPCITEMIDLIST IDList) {
    std::string text;
    switch (StrRet.uType) {
        case STRRET_WSTR:
            if (StrRet.pOleStr) text = *StrRet.pOleStr;
            break;
        case STRRET_OFFSET:
            if (IDList) {
                // Only bytes inside the first item.
                const auto* p = reinterpret_cast<const char*>(IDList);
                const USHORT cb = CountOf(reinterpret_cast<const BYTE*>(p));
                // An offset at or past the item's size gives an empty text.
                if (StrRet.uOffset < cb) text.assign(p + StrRet.uOffset, cb - StrRet.uOffset);
            }
            break;
        case STRRET_CSTR:
            // The fixed buffer may be full without a closing zero, so the length is bounded by its
            // size.
            text.assign(StrRet.cStr, strnlen(StrRet.cStr, sizeof StrRet.cStr));
            break;
        default:
            break;
    }
    // When the text starts with a question mark and a digit, every question mark is removed:
    // "?12?/05" becomes "12/05". Other texts keep theirs.
    if (text.size() > 1 && text[0] == '?' && text[1] >= '0' && text[1] <= '9') {
        std::string stripped;
        for (char c : text)
            if (c != '?') stripped.push_back(c);
        text = stripped;
    }
    return text;
}

int GetShellImage(LPCITEMIDLIST List, bool Large, bool Open) {
    SHFILEINFO fi;
    UINT flags = SHGFI_PIDL | SHGFI_SYSICONINDEX;
    if (Open) flags |= SHGFI_OPENICON;
    if (!Large) flags |= SHGFI_SMALLICON;
    // With SHGFI_PIDL the first argument is an item id list and not a path, hence the cast. The
    // list must be absolute.
    SHGetFileInfoA(reinterpret_cast<LPCSTR>(List), 0, &fi, sizeof fi, flags);
    return fi.iIcon;
}

std::string GetDisplayName(const IShellFolderPtr& Folder, LPCITEMIDLIST List, DWORD Flags,
                           TmvShowExtension ShowExt) {
    // Callers get this text as the name; nothing is thrown.
    if (!Folder) return "parentfolder = nil";
    STRRET answer;
    Folder->GetDisplayNameOf(List, Flags, &answer);
    std::string name = StrRetToText(answer, List);
    // The shell decides by itself whether a name shows its extension, so the real one is taken
    // from the parse name. For a file notes.txt shown as "notes", seShow gives "notes.txt"; if it
    // is shown as "notes.txt", a value other than seShow cuts it to "notes". Names that do not
    // lead to an existing file stay as they are.
    if (ShowExt != seSystem) {
        const std::string ext = fw::ExtractFileExt(name);
        STRRET parse;
        Folder->GetDisplayNameOf(List, SHGDN_FORPARSING, &parse);
        const std::string fullName = StrRetToText(parse, List);
        if (fw::FileExists(fullName)) {
            const std::string realExt = utf8::FileNameToText(fw::ExtractFileExt(fullName));
            if (ShowExt == seShow) {
                if (ext != realExt) name += realExt;
            } else if (!ext.empty() && name.size() >= ext.size()) {
                name.erase(name.size() - ext.size());
            }
        }
    }
    // A class-id parse name: the plain name instead (asked once; a plain name that is a class id
    // too stays as it is).
    if (name.rfind("::{", 0) == 0 && Flags != SHGDN_NORMAL)
        return GetDisplayName(Folder, List, SHGDN_NORMAL, ShowExt);
    return name;
}

// Shows the shell's menu for Folder at X, Y in the client area of Owner and runs the choice. An
// owner that implements ImvShellCommandVerb may handle the command itself and is told the outcome.
// If the shell offers no menu, nothing happens.
void InvokeContextMenu(fw::TWinControl* Owner, TmvShellFolder* Folder, int X, int Y) {
    if (!Folder || !Owner) return;
    IShellFolderPtr parent = Folder->ParenTmvShellFolder();
    if (!parent) return;
    HWND owner = Owner->Handle();
    LPCITEMIDLIST items[] = {Folder->RelativeIDList};
    IUnknownPtr object;
    if (FAILED(parent->GetUIObjectOf(owner, 1, items, IID_IContextMenu, &object))) return;
    auto menu = QueryInterface<IContextMenu>(object);
    if (!menu) return;
    const POINT screen = Owner->ClientToScreen(POINT{X, Y});
    HMENU popup = CreatePopupMenu();
    const auto destroy = fw::OnScopeExit([&] { DestroyMenu(popup); });
    // Command ids start at 1 so that a 0 from TrackPopupMenu can mean that nothing was chosen. The
    // menu object counts from 0, so the third command has id 3 and offset 2, which is why 1 is
    // subtracted below.
    menu->QueryContextMenu(popup, 0, 1, 0x7FFF, CMF_EXPLORE | CMF_CANRENAME);
    int command = 0;
    {
        // While the pop-up is open, its draw and measure messages reach the owner's window, and
        // HandToContextMenu passes them on to this object. The guard clears it as soon as tracking
        // ends.
        CompoundState().ActiveContextMenu2 = QueryInterface<IContextMenu2>(object);
        const auto clear = fw::OnScopeExit([] { CompoundState().ActiveContextMenu2.reset(); });
        command =
            TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, owner, nullptr);
    }
    if (command == 0) return;
    // Filled with zeros, so the verb is an empty text when the menu writes none.
    char verbBuffer[256] = {};
    menu->GetCommandString(static_cast<UINT_PTR>(command - 1), GCS_VERBA, nullptr, verbBuffer,
                           sizeof verbBuffer);
    const std::string verb = verbBuffer;
    auto* commands = dynamic_cast<ImvShellCommandVerb*>(Owner);
    bool handled = false;
    if (commands) commands->ExecuteCommand(verb, handled);
    // Stays S_OK when the owner handled the command, so CommandCompleted then reports success.
    HRESULT result = S_OK;
    if (!handled) {
        CMINVOKECOMMANDINFO info;
        info.hwnd = owner;
        info.lpVerb = MAKEINTRESOURCEA(static_cast<UINT_PTR>(command - 1));
        info.nShow = SW_SHOWNORMAL;
        result = menu->InvokeCommand(&info);
    }
    if (commands) commands->CommandCompleted(verb, result == S_OK);
}

// Runs a named menu command without showing a menu. When the folder, its parent's interface or the
// menu is missing, the call returns without an error.
void InvokeVerb(TmvShellFolder* Folder, const std::string& Verb) {
    if (!Folder) return;
    IShellFolderPtr parent = Folder->ParenTmvShellFolder();
    if (!parent) return;
    LPCITEMIDLIST items[] = {Folder->RelativeIDList};
    IUnknownPtr object;
    if (FAILED(parent->GetUIObjectOf(nullptr, 1, items, IID_IContextMenu, &object))) return;
    auto menu = QueryInterface<IContextMenu>(object);
    if (!menu) return;
    CMINVOKECOMMANDINFO info;
    // Allows the command to go on after the call has returned.
    info.fMask = CMIC_MASK_ASYNCOK;
    info.lpVerb = Verb.c_str();
    info.nShow = SW_SHOWNORMAL;
    menu->InvokeCommand(&info);
}

// ---- Binding ----

namespace {

// The object of a list: the folder's BindToObject, else its UI object, else its view object (a
// later answer replaces an earlier one only when it succeeded), else the desktop's BindToObject.
IUnknownPtr BindObject(const IShellFolderPtr& Folder, LPCITEMIDLIST List, HWND Handle, const IID& iid) {
    // The last attempt reads List from the desktop, so an absolute list can be bound even where
    // Folder does not know it. The result is null when no attempt succeeds.
    IUnknownPtr result;
    if (Folder) {
        if (FAILED(Folder->BindToObject(List, nullptr, iid, &result))) {
            result.reset();
            IUnknownPtr answer;
            LPCITEMIDLIST items[] = {List};
            if (SUCCEEDED(Folder->GetUIObjectOf(Handle, 1, items, iid, &answer))) result = answer;
            if (SUCCEEDED(Folder->CreateViewObject(Handle, iid, &answer))) result = answer;
        }
    }
    if (!result) {
        if (FAILED(TheDesktop()->BindToObject(List, nullptr, iid, &result))) result.reset();
    }
    return result;
}

}  // namespace

IShellFolderPtr BindShellFolder(const IShellFolderPtr& Folder, LPCITEMIDLIST List, HWND Handle) {
    return QueryInterface<IShellFolder>(BindObject(Folder, List, Handle, IID_IShellFolder));
}

std::shared_ptr<IShellDetails> BindShellDetails(const IShellFolderPtr& Folder, LPCITEMIDLIST List,
                                                HWND Handle) {
    return QueryInterface<IShellDetails>(BindObject(Folder, List, Handle, IID_IShellDetails));
}

std::shared_ptr<IShellFolder2> BindShellFolder2(const IShellFolderPtr& Folder, LPCITEMIDLIST List,
                                                HWND Handle) {
    IUnknownPtr result;
    // The desktop is asked first here, unlike in BindObject. When it fails, both calls on Folder
    // are tried, and a successful BindToObject replaces the UI object.
    if (FAILED(TheDesktop()->BindToObject(List, nullptr, IID_IShellFolder2, &result))) {
        result.reset();
        IUnknownPtr answer;
        LPCITEMIDLIST items[] = {List};
        if (Folder && SUCCEEDED(Folder->GetUIObjectOf(Handle, 1, items, IID_IShellFolder2, &answer)))
            result = answer;
        if (Folder && SUCCEEDED(Folder->BindToObject(List, nullptr, IID_IShellFolder2, &answer)))
            result = answer;
    }
    return QueryInterface<IShellFolder2>(result);
}

// List has to be absolute, as it is bound from the desktop and joined to the desktop's own list.
// If nothing can be bound, the folder works with the desktop's interface. The caller owns the
// result.
TmvShellFolder* CreateRootFromPIDL(LPCITEMIDLIST List) {
    IShellFolderPtr desktop = TheDesktop();
    IShellFolderPtr folder = BindShellFolder(desktop, List, nullptr);
    if (!folder) folder = desktop;
    return new TmvShellFolder(DesktopFolder.get(), List, folder);
}

// Resolves NewRoot, either a special folder's name or a path, and makes its folder object, which
// the caller owns. When it cannot be resolved, NewRoot is set back to OldRoot, the user sees a
// message and the old root is used. If OldRoot fails too, or is empty, the message is thrown
// instead.
TmvShellFolder* CreateFolderForRoot(std::unique_ptr<TmvShellFolder>* OldRootFolder,
                                    const std::string& OldRoot, std::string& NewRoot) {
    auto resolve = [](const std::string& text) -> PItemIDList {
        PItemIDList list = nullptr;
        const int index = RootFolderIndex(text);
        if (index >= 0) {
            if (FAILED(SHGetSpecialFolderLocation(nullptr, nFolder[index], &list))) return nullptr;
            return list;
        }
        if (text.empty()) return nullptr;
        std::string path = NormalDir(text);
        // A drive letter alone would expand to the current directory of that drive; "C:\" names
        // its top.
        if (!path.empty() && path.back() == ':') path += "\\";
        path = fw::ExpandFileName(LocalPath(path));
        ULONG eaten = static_cast<ULONG>(path.size()), attributes = 0;
        if (FAILED(TheDesktop()->ParseDisplayName(nullptr, nullptr, path, &eaten, &list, &attributes)))
            return nullptr;
        return list;
    };
    PItemIDList list = resolve(NewRoot);
    if (!list) {
        // Built before NewRoot is overwritten, so the message names the root that failed.
        const std::string message = fw::Format("Error Setting Path : %s", NewRoot);
        NewRoot = OldRoot;
        list = resolve(NewRoot);
        if (!list) throw fw::Exception(message);
        ShowError(message);
    }
    const auto dispose = fw::OnScopeExit([&] { DisposePIDL(list); });
    TmvShellFolder* result = CreateRootFromPIDL(list);
    // The former folder is freed after the new one exists, so an exception above leaves it in
    // place.
    if (OldRootFolder != nullptr) OldRootFolder->reset();
    return result;
}

// ---- TmvShellFolder ----

TmvShellFolder::TmvShellFolder(TmvShellFolder* AParent, LPCITEMIDLIST ID, IShellFolderPtr SF)
    : ShellFolder(std::move(SF)), Details(std::make_unique<fw::TStringList>()) {
    Parent = AParent;
    // The folder keeps a copy, so the caller stays responsible for ID.
    RelativeIDList = CopyItemIDList(ID);
    if (AParent) {
        AbsoluteIDList = ConcatItemIDLists(AParent->AbsoluteIDList, ID);
    } else {
        PItemIDList desktop = DesktopItemIDList();
        // Without a parent, ID counts from the desktop.
        AbsoluteIDList = ConcatItemIDLists(desktop, ID);
        DisposePIDL(desktop);
        // Null while the desktop folder itself is being made.
        Parent = DesktopFolder.get();
    }
    // Adds one for each ancestor above the parent. With the desktop object in place, a root from
    // CreateRootFromPIDL adds 0, its child 1 and the child's child 2, which the combo box uses as
    // indents.
    for (TmvShellFolder* p = AParent ? AParent->Parent : nullptr; p; p = p->Parent) ++Level;
}

TmvShellFolder::~TmvShellFolder() {
    Details.reset();
    // Both lists are the folder's own copies. Parent is not owned and stays untouched.
    ILFree(RelativeIDList);
    ILFree(AbsoluteIDList);
}

IShellFolderPtr TmvShellFolder::ParenTmvShellFolder() {
    // A folder without a parent is the desktop or was made before it, so the shell's desktop
    // object answers for it.
    return Parent ? Parent->ShellFolder : DesktopShellFolder();
}

TmvShellFolderProperties TmvShellFolder::Properties() {
    return ItemProperties(ParenTmvShellFolder(), RelativeIDList);
}

TmvShellFolderCapabilities TmvShellFolder::Capabilities() {
    return ItemCapabilities(ParenTmvShellFolder(), RelativeIDList);
}

bool TmvShellFolder::SubFolders() {
    return ItemHasSubFolders(ParenTmvShellFolder(), RelativeIDList);
}

bool TmvShellFolder::IsFileFolder() {
    return ItemIsFileFolder(ParenTmvShellFolder(), RelativeIDList);
}

bool TmvShellFolder::IsReadOnly() {
    return ItemIsReadOnly(ParenTmvShellFolder(), RelativeIDList);
}

bool TmvShellFolder::IsFolder(const std::string& FileName, bool ZipAsShell) {
    // The shell can present a zip archive as a folder. Without ZipAsShell the extension decides,
    // in any case of letters, and IsFile gives the opposite answer for the same name.
    if (!ZipAsShell && fw::LowerCase(fw::ExtractFileExt(FileName)) == ".zip") return false;
    return ItemIsFolder(ParenTmvShellFolder(), RelativeIDList);
}

bool TmvShellFolder::IsFile(const std::string& FileName, bool ZipAsShell) {
    if (!ZipAsShell && fw::LowerCase(fw::ExtractFileExt(FileName)) == ".zip") return true;
    return ItemIsFile(ParenTmvShellFolder(), RelativeIDList);
}

std::string TmvShellFolder::PathName() {
    // The desktop reads the absolute list, so the result is the full parse name, which for a
    // virtual folder need not be a file path.
    return GetDisplayName(TheDesktop(), AbsoluteIDList, SHGDN_FORPARSING, seSystem);
}

std::string TmvShellFolder::DisplayName(TmvShowExtension ShowExt) {
    IShellFolderPtr folder = Parent ? ParenTmvShellFolder() : TheDesktop();
    if (!folder) return "?";
    return GetDisplayName(folder, RelativeIDList, SHGDN_INFOLDER, ShowExt);
}

int TmvShellFolder::ImageIndex(bool LargeIcon) {
    return GetShellImage(AbsoluteIDList, LargeIcon, false);
}

int TmvShellFolder::ExecuteDefault() {
    SHELLEXECUTEINFOA info;
    // The item is named by its absolute list instead of a path, so items outside the file system
    // can be opened too. No verb is set, which selects the default one.
    info.fMask = SEE_MASK_INVOKEIDLIST;
    info.hwnd = fw::Application ? fw::Application->Handle() : nullptr;
    info.lpIDList = AbsoluteIDList;
    info.nShow = SW_SHOW;
    return ShellExecuteExA(&info);
}

// Returns false when the shell does not permit renaming and throws when the attempt fails. The old
// lists are freed after the shell has delivered the new one, so a failure leaves the folder
// unchanged.
bool TmvShellFolder::Rename(const std::string& NewName) {
    if (!(Capabilities() & (1u << fcCanRename))) return false;
    IShellFolderPtr parent = ParenTmvShellFolder();
    PItemIDList newList = nullptr;
    if (!parent || FAILED(parent->SetNameOf(nullptr, RelativeIDList, NewName, SHGDN_NORMAL, &newList)) ||
        !newList)
        throw fw::Exception(fw::Format("Rename to %s failed", NewName));
    DisposePIDL(RelativeIDList);
    DisposePIDL(AbsoluteIDList);
    // The shell's new list is taken over without a copy; the absolute list is rebuilt from it so
    // that both name the same item.
    RelativeIDList = newList;
    AbsoluteIDList = Parent ? ConcatItemIDLists(Parent->AbsoluteIDList, newList) : CopyItemIDList(newList);
    return true;
}

// Looks for the interface that supplies detail columns and keeps it after the first success.
// IShellDetails is tried first, and IShellFolder2 only without it, so at most one of the two
// members is set. When neither is found, the next call searches again.
std::shared_ptr<IUnknown> TmvShellFolder::GetDetailInterface() {
    if (!DetailInterface && ShellFolder) {
        ShellDetails = BindShellDetails(ShellFolder, AbsoluteIDList, ViewHandle);
        if (!ShellDetails) {
            ShellFolder2 = BindShellFolder2(ShellFolder, AbsoluteIDList, ViewHandle);
            // The folder's own interface, when it offers the detail columns.
            if (!ShellFolder2) ShellFolder2 = std::dynamic_pointer_cast<IShellFolder2>(ShellFolder);
        }
        if (ShellFolder2)
            DetailInterface = ShellFolder2;
        else
            DetailInterface = ShellDetails;
    }
    return DetailInterface;
}

std::shared_ptr<IShellDetails> TmvShellFolder::GetShellDetails() {
    // ShellDetails is filled in by the search, so that has to run before the member is read.
    if (!DetailInterface) GetDetailInterface();
    return ShellDetails;
}

std::shared_ptr<IShellFolder2> TmvShellFolder::GeTmvShellFolder2() {
    if (!DetailInterface) GetDetailInterface();
    return ShellFolder2;
}

// Fills Details with ColumnCount texts from the first source that exists: the root's
// IShellFolder2, its IShellDetails, or the file system. A repeated call with the same or a smaller
// count returns at once and keeps the loaded values.
void TmvShellFolder::LoadColumnDetails(TmvShellFolder* RootFolder, HWND Handle, int ColumnCount) {
    if (!RootFolder || Details->Count() >= ColumnCount) return;
    Details->Clear();
    ViewHandle = Handle;
    SHELLDETAILS sd;
    if (auto folder2 = RootFolder->GeTmvShellFolder2()) {
        // Columns start at 1, since 0 is the name. A column the shell does not answer becomes an
        // empty text, so that the later ones keep their places.
        for (int j = 1; j <= ColumnCount; ++j)
            Details->Add(folder2->GetDetailsOf(RelativeIDList, static_cast<UINT>(j), &sd) == S_OK
                             ? StrRetToText(sd.str, RelativeIDList)
                             : std::string());
        return;
    }
    if (auto details = RootFolder->GetShellDetails()) {
        for (int j = 1; j <= ColumnCount; ++j)
            Details->Add(details->GetDetailsOf(RelativeIDList, static_cast<UINT>(j), &sd) == S_OK
                             ? StrRetToText(sd.str, RelativeIDList)
                             : std::string());
        return;
    }
    // For a root outside the file system Details stays empty, and GetDetails then throws.
    if (!(RootFolder->Properties() & (1u << fpFileSystem))) return;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(PathName().c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        throw fw::Exception(fw::Format("Unable to retrieve folder details for \"%s\". Error code $%x",
                                       DisplayName(seSystem), static_cast<unsigned>(GetLastError())));
    FindClose(find);
    const bool directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    for (int j = 1; j <= ColumnCount; ++j) {
        // The fallback columns are size, extension, time of last change and attributes; further
        // columns stay empty.
        switch (j) {
            case 1:
                // Directories get -1 as their size. For files the two halves are joined: high 1
                // and low 0 give 4294967296.
                Details->Add(directory ? std::string("-1")
                                       : fw::IntToStr((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                                      data.nFileSizeLow));
                break;
            case 2:
                Details->Add(utf8::FileNameToText(fw::ExtractFileExt(data.cFileName)));
                break;
            case 3: {
                // -1 remains for directories and for times that cannot be converted.
                fw::TDateTime when = -1.0;
                FILETIME local{};
                WORD dosDate = 0, dosTime = 0;
                if (!directory && FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) &&
                    FileTimeToDosDateTime(&local, &dosDate, &dosTime)) {
                    try {
                        // The packed words are taken apart by bits: date 0x28CF gives year 1980 +
                        // 20, month 6, day 15, and time 0x6B2A gives 13:25:20. Seconds are stored
                        // halved, hence the factor 2.
                        when = fw::EncodeDate(1980 + (dosDate >> 9), (dosDate >> 5) & 15, dosDate & 31) +
                               fw::EncodeTime(dosTime >> 11, (dosTime >> 5) & 63, (dosTime & 31) * 2, 0);
                    } catch (const fw::EConvertError&) {
                        when = -1.0;
                    }
                }
                Details->Add(fw::DateTimeToStr(when));
                break;
            }
            case 4:
                Details->Add(fw::IntToStr(data.dwFileAttributes));
                break;
            default:
                Details->Add("");
                break;
        }
    }
}

// Index counts from 1, like the columns in LoadColumnDetails, while the list counts from 0.
std::string TmvShellFolder::GetDetails(int Index) {
    if (Details->Count() == 0)
        throw fw::Exception(fw::Format("%s: Missing call to LoadColumnDetails", DisplayName(seSystem)));
    return Details->Get(Index - 1);
}

// Replaces a loaded column or adds the next one: with three columns, Index 2 overwrites the second
// and Index 4 appends a fourth.
void TmvShellFolder::SetDetails(int Index, const std::string& Value) {
    if (Index <= Details->Count())
        Details->Put(Index - 1, Value);
    else
        Details->Insert(Index - 1, Value);
}

}  // namespace skin
