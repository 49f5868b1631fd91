// The common ground of the shell views and the folder dialog: item id list helpers, the desktop
// folder, display names, icons and attributes of items, the shell's context menu and
// TmvShellFolder, the object that stands for one namespace item (the data of every tree node,
// combo item and list item). GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "framework/rtl/classes.h"
#include "framework/rtl/sysutils.h"
#include "platform/shell/shlobj.h"

namespace fw {
class TWinControl;
}

namespace skin {

class TsAlphaImageList;

/// A pointer to an item id list of the shell's namespace.
using PItemIDList = win::LPITEMIDLIST;

/// A failing shell result: the message is the system's text of the result.
class EOleError : public fw::Exception {
    FW_CLASS(EOleError, fw::Exception)
public:
    /// The exception's constructors.
    using fw::Exception::Exception;
};
/// A failing shell result: the message is the system's text of the result, the result kept in ErrorCode.
class EOleSysError : public EOleError {
    FW_CLASS(EOleSysError, EOleError)
public:
    /// Makes the exception for the failing result errorCode.
    explicit EOleSysError(win::HRESULT errorCode);
    /// The failing result.
    win::HRESULT ErrorCode() const { return errorCode_; }

private:
    win::HRESULT errorCode_;
};
/// Raises EOleSysError for a failing result.
void OleCheck(win::HRESULT result);

/// Root names: a TmvRootFolder member name or a file-system path.
using TmvRoot = std::string;

/// The special folders a shell view may take for its root.
enum TmvRootFolder {
    rfDesktop,
    rfMyComputer,
    rfNetwork,
    rfRecycleBin,
    rfAppData,
    rfCommonDesktopDirectory,
    rfCommonPrograms,
    rfCommonStartMenu,
    rfCommonStartup,
    rfControlPanel,
    rfDesktopDirectory,
    rfFavorites,
    rfFonts,
    rfInternet,
    rfPersonal,
    rfPrinters,
    rfPrintHood,
    rfPrograms,
    rfRecent,
    rfSendTo,
    rfStartMenu,
    rfStartup,
    rfTemplates
};
/// The number of TmvRootFolder members.
constexpr int kRootFolderCount = 23;
/// The special-folder id of each member.
extern const int nFolder[kRootFolderCount];
/// The member's name ("rfDesktop" ...).
const char* RootFolderName(TmvRootFolder folder);

/// The kinds of item a shell view lists: folders, other items, hidden items.
enum TmvShellObjectType { otFolders, otNonFolders, otHidden };
/// A set of TmvShellObjectType values: bit i stands for TmvShellObjectType i.
using TmvShellObjectTypes = unsigned;
/// Whether a view shows file-name extensions: as the system does, always, or never.
enum TmvShowExtension { seSystem, seShow, seHide };

/// What can be done with an item (a set of them in TmvShellFolderCapabilities, bit i for member i).
enum TmvShellFolderCapability {
    fcCanCopy,
    fcCanDelete,
    fcCanLink,
    fcCanMove,
    fcCanRename,
    fcDropTarget,
    fcHasPropSheet
};
/// A set of TmvShellFolderCapability values.
using TmvShellFolderCapabilities = unsigned;
/// What an item is (a set of them in TmvShellFolderProperties, bit i for member i).
enum TmvShellFolderProperty {
    fpCut,
    fpIsLink,
    fpReadOnly,
    fpShared,
    fpFileSystem,
    fpFileSystemAncestor,
    fpRemovable,
    fpValidate
};
/// A set of TmvShellFolderProperty values.
using TmvShellFolderProperties = unsigned;

/// Implemented by the shell tree and list views: asked before and told after a context-menu
/// command runs.
class ImvShellCommandVerb {
public:
    static const win::IID IID;  ///< The interface's id.
    /// Asked before a context-menu command Verb runs; setting Handled keeps the shell from running it.
    virtual void ExecuteCommand(const std::string& Verb, bool& Handled) = 0;
    /// Told after the command Verb ran; Succeeded says whether it did.
    virtual void CommandCompleted(const std::string& Verb, bool Succeeded) = 0;

protected:
    ~ImvShellCommandVerb() = default;
};

class TmvShellFolder;

// ---- Globals (set up by the unit's start-up, ShellCtrlsStartup) ----
/// The desktop folder, the root of every item's parent chain; owned here.
extern std::unique_ptr<TmvShellFolder> DesktopFolder;
extern win::HIMAGELIST SysSmallImages;  ///< The system's small image list; owned by the system.
/// The library's wrapper around SysSmallImages, which the shell views draw from; owned here.
extern std::unique_ptr<TsAlphaImageList> SysSmallImageList;

// ---- Item id lists ----
/// A new zero-filled item id list of Size bytes from the shell's allocator (null for a size of 0 or less);
/// the caller frees it with DisposePIDL.
PItemIDList AllocItemIDList(int Size);
/// The item id after the first one of IDList (no copy).
PItemIDList NextItemID(PItemIDList IDList);
/// Cuts the last item id off IDList, in place.
void StripLastItemID(PItemIDList IDList);
/// The number of item ids in IDList (0 for null).
int ItemIDCount(win::LPCITEMIDLIST IDList);
/// The size of IDList in bytes, its terminator included (0 for null).
int ItemIDListSize(win::LPCITEMIDLIST IDList);
/// A copy of IDList; the caller frees it with DisposePIDL.
PItemIDList CopyItemIDList(win::LPCITEMIDLIST IDList);
/// A new list of First's ids followed by Second's; the caller frees it with DisposePIDL.
PItemIDList ConcatItemIDLists(win::LPCITEMIDLIST First, win::LPCITEMIDLIST Second);
/// Frees a list of the shell's allocator (null is ignored).
void DisposePIDL(PItemIDList IDList);
/// A copy of the last item id of IDList, as a list of one; the caller frees it with DisposePIDL.
PItemIDList LastItemIDCopy(win::LPCITEMIDLIST IDList);
/// The prefixes of 0 .. n - 1 items of an n-item list, each a new list (the caller frees them with
/// FreeItemIDListList).
fw::TList* SplitItemIDList(win::LPCITEMIDLIST IDList);
/// Frees the lists of a SplitItemIDList and the list holding them.
void FreeItemIDListList(fw::TList* List);
/// True when both lists name the same item (the desktop compares them).
bool SameItemIDList(win::LPCITEMIDLIST First, win::LPCITEMIDLIST Second);
/// The desktop's item id list; the caller frees it with DisposePIDL.
PItemIDList DesktopItemIDList();
/// The desktop's shell folder.
win::IShellFolderPtr DesktopShellFolder();
/// The TmvRootFolder member named Text (any case), -1 for none.
int RootFolderIndex(const std::string& Text);

// ---- Item queries ----
/// True when Item of Folder is a folder.
bool ItemIsFolder(const win::IShellFolderPtr& Folder, win::LPCITEMIDLIST Item);
/// True when Item of Folder is a shortcut.
bool ItemIsLink(const win::IShellFolderPtr& Folder, win::LPCITEMIDLIST Item);
/// True when Item of Folder is read-only.
bool ItemIsReadOnly(const win::IShellFolderPtr& Folder, win::LPCITEMIDLIST Item);
/// True when Item of Folder may hold subfolders.
bool ItemHasSubFolders(const win::IShellFolderPtr& Folder, win::LPCITEMIDLIST Item);
/// True when Item of Folder is a folder of the file system (not a shortcut).
bool ItemIsFileFolder(const win::IShellFolderPtr& Folder, win::LPCITEMIDLIST Item);
/// True when Item of Folder is a file of the file system (no folder).
bool ItemIsFile(const win::IShellFolderPtr& Folder, win::LPCITEMIDLIST Item);
/// What can be done with Item of Folder.
TmvShellFolderCapabilities ItemCapabilities(const win::IShellFolderPtr& Folder, win::LPCITEMIDLIST Item);
/// What Item of Folder is (UseAllFolderAttributes decides which attributes are asked for).
TmvShellFolderProperties ItemProperties(const win::IShellFolderPtr& Folder, win::LPCITEMIDLIST Item);
/// True when Folder lists at least one item of the enumeration flags Flags.
bool FolderHasObjects(const win::IShellFolderPtr& Folder, win::DWORD Flags);
/// The enumeration flags (SHCONTF_*) of a set of object types.
win::DWORD ObjectTypesToFlags(TmvShellObjectTypes ObjectTypes);

// ---- Other operations ----
/// The text of a shell string answer for the item IDList (UTF-8).
std::string StrRetToText(const win::STRRET& StrRet, win::LPCITEMIDLIST IDList);
/// The index of the item's icon in the system image list: large or small, open or closed.
int GetShellImage(win::LPCITEMIDLIST List, bool Large, bool Open);
/// The display name of the item List of Folder by the SHGDN_* Flags, its extension shown as ShowExt says
/// (UTF-8).
std::string GetDisplayName(const win::IShellFolderPtr& Folder, win::LPCITEMIDLIST List, win::DWORD Flags,
                           TmvShowExtension ShowExt);
/// Shows the shell's context menu of Folder's item at the screen point (X, Y) for the control Owner, and runs
/// the command chosen (asking Owner first when it is a ImvShellCommandVerb).
void InvokeContextMenu(fw::TWinControl* Owner, TmvShellFolder* Folder, int X, int Y);
/// Runs the context-menu command Verb ("open", "properties" ...) on Folder's item.
void InvokeVerb(TmvShellFolder* Folder, const std::string& Verb);
/// The shell folder of the item List of Folder (null when it is none); Handle is the window that owns any
/// message the shell shows.
win::IShellFolderPtr BindShellFolder(const win::IShellFolderPtr& Folder, win::LPCITEMIDLIST List,
                                     win::HWND Handle);
/// The details interface of the item List of Folder, or null.
std::shared_ptr<win::IShellDetails> BindShellDetails(const win::IShellFolderPtr& Folder,
                                                     win::LPCITEMIDLIST List, win::HWND Handle);
/// The extended folder interface of the item List of Folder, or null.
std::shared_ptr<win::IShellFolder2> BindShellFolder2(const win::IShellFolderPtr& Folder,
                                                     win::LPCITEMIDLIST List, win::HWND Handle);
/// A new folder object for the absolute list List, its parent the desktop folder; the caller owns it.
TmvShellFolder* CreateRootFromPIDL(win::LPCITEMIDLIST List);
/// NewRoot may be set back to OldRoot (see the root handling of the views). The old root folder
/// (when OldRootFolder is given) is freed once the new one is made; when no root can be made, it
/// stays with the caller.
TmvShellFolder* CreateFolderForRoot(std::unique_ptr<TmvShellFolder>* OldRootFolder,
                                    const std::string& OldRoot, std::string& NewRoot);

/// One item of the shell's namespace: its id lists, parent, shell folder and details. The data of every shell
/// tree node, combo item and list item; the view that made it owns it.
class TmvShellFolder {
public:
    /// ID is copied; a null AParent means the desktop (DesktopFolder becomes the parent).
    TmvShellFolder(TmvShellFolder* AParent, win::LPCITEMIDLIST ID, win::IShellFolderPtr SF);
    /// Frees the id lists.
    ~TmvShellFolder();
    TmvShellFolder(const TmvShellFolder&) = delete;
    TmvShellFolder& operator=(const TmvShellFolder&) = delete;

    /// The shell folder of the item's parent (the desktop's for a top item).
    win::IShellFolderPtr ParenTmvShellFolder();
    /// What the item is.
    TmvShellFolderProperties Properties();
    /// What can be done with the item.
    TmvShellFolderCapabilities Capabilities();
    /// True when the item may hold subfolders.
    bool SubFolders();
    /// True when the item is a folder of the file system.
    bool IsFileFolder();
    /// True when the item is read-only.
    bool IsReadOnly();
    /// True when the item is a folder; a ".zip" FileName counts as one only with ZipAsShell.
    bool IsFolder(const std::string& FileName = "", bool ZipAsShell = true);
    /// True when the item is a file; a ".zip" FileName counts as a file without ZipAsShell.
    bool IsFile(const std::string& FileName = "", bool ZipAsShell = true);
    /// The item's parsing name: a file-system path where there is one (UTF-8).
    std::string PathName();
    /// The item's display name, its extension shown as ShowExt says (UTF-8).
    std::string DisplayName(TmvShowExtension ShowExt);
    /// The index of the item's icon in the system image list, large or small.
    int ImageIndex(bool LargeIcon);
    /// Runs the item's default command (open); the system's result code.
    int ExecuteDefault();
    /// Renames the item to NewName; false when the shell refused.
    bool Rename(const std::string& NewName);
    /// The interface the item's detail columns come from (the details or the extended folder), or null.
    std::shared_ptr<win::IUnknown> GetDetailInterface();
    /// The item's details interface, or null.
    std::shared_ptr<win::IShellDetails> GetShellDetails();
    /// The item's extended folder interface, or null.
    std::shared_ptr<win::IShellFolder2> GeTmvShellFolder2();
    /// Reads the item's first ColumnCount detail columns as RootFolder's view lists them, Handle the view's
    /// window.
    void LoadColumnDetails(TmvShellFolder* RootFolder, win::HWND Handle, int ColumnCount);
    /// The text of detail column Index (1-based) of the item; LoadColumnDetails must have run (fw::Exception
    /// otherwise).
    std::string GetDetails(int Index);
    /// Sets the text of detail column Index (1-based).
    void SetDetails(int Index, const std::string& Value);

    PItemIDList RelativeIDList = nullptr;  ///< The item's id relative to its parent; owned.
    PItemIDList AbsoluteIDList = nullptr;  ///< The item's id from the desktop; owned.
    TmvShellFolder* Parent = nullptr;      ///< The item's parent (null for the desktop); not owned.
    win::IShellFolderPtr ShellFolder;      ///< The item's own shell folder, null when it is no folder.
    std::shared_ptr<win::IShellFolder2> ShellFolder2;  ///< The extended folder interface, once asked for.
    std::shared_ptr<win::IShellDetails> ShellDetails;  ///< The details interface, once asked for.
    /// The interface the detail columns come from, once asked for.
    std::shared_ptr<win::IUnknown> DetailInterface;
    int Level = 0;                             ///< The depth below the desktop's children (0 for a top item).
    win::HWND ViewHandle = nullptr;            ///< The window of the view that read the details.
    std::unique_ptr<fw::TStringList> Details;  ///< The texts of the detail columns; owned.
};

}  // namespace skin
