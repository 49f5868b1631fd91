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

using PItemIDList = win::LPITEMIDLIST;

// A failing shell result: the message is the system's text of the result.
class EOleError : public fw::Exception {
    FW_CLASS(EOleError, fw::Exception)
public:
    using fw::Exception::Exception;
};
class EOleSysError : public EOleError {
    FW_CLASS(EOleSysError, EOleError)
public:
    explicit EOleSysError(win::HRESULT errorCode);
    win::HRESULT ErrorCode() const { return errorCode_; }

private:
    win::HRESULT errorCode_;
};
// Raises EOleSysError for a failing result.
void OleCheck(win::HRESULT result);

// Root names: a TmvRootFolder member name or a file-system path.
using TmvRoot = std::string;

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
constexpr int kRootFolderCount = 23;
// The special-folder id of each member.
extern const int nFolder[kRootFolderCount];
// The member's name ("rfDesktop" ...).
const char* RootFolderName(TmvRootFolder folder);

enum TmvShellObjectType { otFolders, otNonFolders, otHidden };
using TmvShellObjectTypes = unsigned;  // bit i = TmvShellObjectType i
enum TmvShowExtension { seSystem, seShow, seHide };

enum TmvShellFolderCapability {
    fcCanCopy,
    fcCanDelete,
    fcCanLink,
    fcCanMove,
    fcCanRename,
    fcDropTarget,
    fcHasPropSheet
};
using TmvShellFolderCapabilities = unsigned;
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
using TmvShellFolderProperties = unsigned;

// Implemented by the shell tree and list views: asked before and told after a context-menu
// command runs.
class ImvShellCommandVerb {
public:
    static const win::IID IID;  // {7D2A7245-2376-4D33-8008-A130935A2E8B}
    virtual void ExecuteCommand(const std::string& Verb, bool& Handled) = 0;
    virtual void CommandCompleted(const std::string& Verb, bool Succeeded) = 0;

protected:
    ~ImvShellCommandVerb() = default;
};

class TmvShellFolder;

// ---- Globals (set up by the unit's start-up, ShellCtrlsStartup) ----
extern std::unique_ptr<TmvShellFolder> DesktopFolder;
extern win::HIMAGELIST SysSmallImages;
extern std::unique_ptr<TsAlphaImageList> SysSmallImageList;

// ---- Item id lists ----
PItemIDList AllocItemIDList(int Size);
PItemIDList NextItemID(PItemIDList IDList);
void StripLastItemID(PItemIDList IDList);
int ItemIDCount(win::LPCITEMIDLIST IDList);
int ItemIDListSize(win::LPCITEMIDLIST IDList);
PItemIDList CopyItemIDList(win::LPCITEMIDLIST IDList);
PItemIDList ConcatItemIDLists(win::LPCITEMIDLIST First, win::LPCITEMIDLIST Second);
void DisposePIDL(PItemIDList IDList);
PItemIDList LastItemIDCopy(win::LPCITEMIDLIST IDList);
// The prefixes of 0 .. n - 1 items of an n-item list, each a new list (the caller frees them with
// FreeItemIDListList).
fw::TList* SplitItemIDList(win::LPCITEMIDLIST IDList);
void FreeItemIDListList(fw::TList* List);
bool SameItemIDList(win::LPCITEMIDLIST First, win::LPCITEMIDLIST Second);
PItemIDList DesktopItemIDList();
win::IShellFolderPtr DesktopShellFolder();
int RootFolderIndex(const std::string& Text);

// ---- Item queries ----
bool ItemIsFolder(const win::IShellFolderPtr& Folder, win::LPCITEMIDLIST Item);
bool ItemIsLink(const win::IShellFolderPtr& Folder, win::LPCITEMIDLIST Item);
bool ItemIsReadOnly(const win::IShellFolderPtr& Folder, win::LPCITEMIDLIST Item);
bool ItemHasSubFolders(const win::IShellFolderPtr& Folder, win::LPCITEMIDLIST Item);
bool ItemIsFileFolder(const win::IShellFolderPtr& Folder, win::LPCITEMIDLIST Item);
bool ItemIsFile(const win::IShellFolderPtr& Folder, win::LPCITEMIDLIST Item);
TmvShellFolderCapabilities ItemCapabilities(const win::IShellFolderPtr& Folder, win::LPCITEMIDLIST Item);
TmvShellFolderProperties ItemProperties(const win::IShellFolderPtr& Folder, win::LPCITEMIDLIST Item);
bool FolderHasObjects(const win::IShellFolderPtr& Folder, win::DWORD Flags);
win::DWORD ObjectTypesToFlags(TmvShellObjectTypes ObjectTypes);

// ---- Other operations ----
std::string StrRetToText(const win::STRRET& StrRet, win::LPCITEMIDLIST IDList);
int GetShellImage(win::LPCITEMIDLIST List, bool Large, bool Open);
std::string GetDisplayName(const win::IShellFolderPtr& Folder, win::LPCITEMIDLIST List, win::DWORD Flags,
                           TmvShowExtension ShowExt);
void InvokeContextMenu(fw::TWinControl* Owner, TmvShellFolder* Folder, int X, int Y);
void InvokeVerb(TmvShellFolder* Folder, const std::string& Verb);
win::IShellFolderPtr BindShellFolder(const win::IShellFolderPtr& Folder, win::LPCITEMIDLIST List,
                                     win::HWND Handle);
std::shared_ptr<win::IShellDetails> BindShellDetails(const win::IShellFolderPtr& Folder,
                                                     win::LPCITEMIDLIST List, win::HWND Handle);
std::shared_ptr<win::IShellFolder2> BindShellFolder2(const win::IShellFolderPtr& Folder,
                                                     win::LPCITEMIDLIST List, win::HWND Handle);
TmvShellFolder* CreateRootFromPIDL(win::LPCITEMIDLIST List);
// NewRoot may be set back to OldRoot (see the root handling of the views). The old root folder
// (when OldRootFolder is given) is freed once the new one is made; when no root can be made, it
// stays with the caller.
TmvShellFolder* CreateFolderForRoot(std::unique_ptr<TmvShellFolder>* OldRootFolder,
                                    const std::string& OldRoot, std::string& NewRoot);

class TmvShellFolder {
public:
    // ID is copied; a null AParent means the desktop (DesktopFolder becomes the parent).
    TmvShellFolder(TmvShellFolder* AParent, win::LPCITEMIDLIST ID, win::IShellFolderPtr SF);
    ~TmvShellFolder();
    TmvShellFolder(const TmvShellFolder&) = delete;
    TmvShellFolder& operator=(const TmvShellFolder&) = delete;

    win::IShellFolderPtr ParenTmvShellFolder();
    TmvShellFolderProperties Properties();
    TmvShellFolderCapabilities Capabilities();
    bool SubFolders();
    bool IsFileFolder();
    bool IsReadOnly();
    bool IsFolder(const std::string& FileName = "", bool ZipAsShell = true);
    bool IsFile(const std::string& FileName = "", bool ZipAsShell = true);
    std::string PathName();
    std::string DisplayName(TmvShowExtension ShowExt);
    int ImageIndex(bool LargeIcon);
    int ExecuteDefault();
    bool Rename(const std::string& NewName);
    std::shared_ptr<win::IUnknown> GetDetailInterface();
    std::shared_ptr<win::IShellDetails> GetShellDetails();
    std::shared_ptr<win::IShellFolder2> GeTmvShellFolder2();
    void LoadColumnDetails(TmvShellFolder* RootFolder, win::HWND Handle, int ColumnCount);
    std::string GetDetails(int Index);
    void SetDetails(int Index, const std::string& Value);

    PItemIDList RelativeIDList = nullptr;
    PItemIDList AbsoluteIDList = nullptr;
    TmvShellFolder* Parent = nullptr;
    win::IShellFolderPtr ShellFolder;
    std::shared_ptr<win::IShellFolder2> ShellFolder2;
    std::shared_ptr<win::IShellDetails> ShellDetails;
    std::shared_ptr<win::IUnknown> DetailInterface;
    int Level = 0;
    win::HWND ViewHandle = nullptr;
    std::unique_ptr<fw::TStringList> Details;
};

}  // namespace skin
