/*
 * Edit boxes for a file name or a folder, filled by typing, by a dialog behind the button, or by
 * dropping files from the shell. The shared base registers the window for drops and feeds the
 * dropped names to ReceptFileDir, which each derived editor handles in its own way. The file
 * editor keeps one dialog object for its lifetime and stores its options and file list there,
 * while the folder editor builds a dialog per click from its own fields. In both, a click runs the
 * before event, then the dialog, then the after event, and the before event can call it off.
 */
#include "skin/compound/tool_edit.h"

#include <memory>

#include "framework/rtl/scope_guard.h"
#include "framework/rtl/sysutils.h"
#include "platform/win/dragdrop.h"
#include "skin/compound/dialogs.h"
#include "skin/core/common_data.h"
#include "skin/core/utils.h"

namespace skin {
namespace {

constexpr fw::TOpenOptions kDefaultOpenOptions =
    fw::OpenOption(fw::ofHideReadOnly) | fw::OpenOption(fw::ofEnableSizing);
constexpr const char* kDefaultFilter = "All files (*.*)|*.*";

// A file name with its folders: every part between the separators is a valid name ('/' itself
// separates the parts here, where ValidFileName refuses it inside one name).
bool ValidPathName(const std::string& name) {
    // An empty name is refused here, so a caller that accepts one, such as SetFileName, must test
    // for it first.
    if (name.empty()) return false;
    std::size_t start = 0;
    bool any = false;
    // For "a/b" the parts are 0..1 and 2..3, then start becomes 4, past the size of 3, and the
    // loop ends. With "a/" start reaches the size itself, which find accepts, and the last part is
    // empty.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        // Empty parts from leading, doubled or trailing slashes are skipped rather than refused.
        if (end > start) {
            if (!ValidFileName(name.substr(start, end - start))) return false;
            any = true;
        }
        start = end + 1;
    }
    // A name made only of slashes has no real part and is refused.
    return any;
}

}  // namespace

// ---- TsFileDirEdit ---------------------------------------------------------------------------------------

TsFileDirEdit::TsFileDirEdit(fw::TComponent* AOwner) : TsCustomComboEdit(AOwner) {
    SkinData()->CtrlCode = 132;
    SetMaxLength(255);
}

// Does nothing at design time or before the window exists; CreateHandle applies the stored setting
// later.
void TsFileDirEdit::SetDragAccept(bool Value) {
    if (!HasState(fw::csDesigning) && HandleAllocated())
        win::DragAcceptFiles(Handle(), Value ? win::TRUE : win::FALSE);
}

void TsFileDirEdit::SetAcceptFiles(bool Value) {
    if (acceptFiles_ == Value) return;
    SetDragAccept(Value);
    acceptFiles_ = Value;
}

// Drop registration belongs to the window handle, so a newly created window has to be registered
// again.
void TsFileDirEdit::CreateHandle() {
    TsCustomComboEdit::CreateHandle();
    if (acceptFiles_) SetDragAccept(true);
}

// Withdraws the registration while the handle still exists. The acceptFiles_ field is left alone,
// so a re-created window accepts drops again.
void TsFileDirEdit::DestroyWindowHandle() {
    SetDragAccept(false);
    TsCustomComboEdit::DestroyWindowHandle();
}

// The base has no conversion of its own: a derived class must override this, or the call ends in
// EAbstractError. The same holds for the next two methods.
std::string TsFileDirEdit::GetLongName() {
    throw fw::EAbstractError("Abstract Error");
}

std::string TsFileDirEdit::GetShortName() {
    throw fw::EAbstractError("Abstract Error");
}

void TsFileDirEdit::ReceptFileDir(const std::string&) {
    throw fw::EAbstractError("Abstract Error");
}

// Both arguments are references: the handler may replace the name the dialog starts with, or clear
// Action to stop it from opening. Without a handler they stay as they are.
void TsFileDirEdit::DoBeforeDialog(std::string& FileName, bool& Action) {
    if (OnBeforeDialog.Assigned()) OnBeforeDialog(this, FileName, Action);
}

void TsFileDirEdit::DoAfterDialog(std::string& FileName, bool& Action) {
    if (OnAfterDialog.Assigned()) OnAfterDialog(this, FileName, Action);
}

void TsFileDirEdit::WMDropFiles(fw::TMessage& Message) {
    Message.Result = 0;
    auto drop = reinterpret_cast<win::HDROP>(Message.WParam);
    // The drop is freed however the names are taken (ReceptFileDir may throw).
    const auto finish = fw::OnScopeExit([drop] { win::DragFinish(drop); });
    // The index 0xFFFFFFFF asks for the number of dropped files instead of a name.
    const win::UINT count = win::DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
    if (count == 0) return;
    // The old list goes only once there is something to replace it; ReceptFileDir then builds the
    // new one name by name.
    ClearFileList();
    for (win::UINT i = 0; i < count; ++i) {
        // The whole name, however long: a name cut short would name another file.
        std::string name(win::DragQueryFile(drop, i, nullptr, 0), '\0');
        // The length asked for above excludes the terminating zero, so the buffer size is one
        // more: a 10-character name needs 11, and the zero lands on the string's own terminator.
        win::DragQueryFile(drop, i, name.data(), static_cast<win::UINT>(name.size() + 1));
        ReceptFileDir(name);
        // Without multiple selection only the first dropped name is taken.
        if (!multipleDirs_) break;
    }
    // Raised once per drop, after the names are in place; if ReceptFileDir throws, it is not
    // raised.
    if (OnDropFiles.Assigned()) OnDropFiles(this);
}

// A drop is not passed on to the inherited procedure, because WMDropFiles has already freed its
// handle.
void TsFileDirEdit::WndProc(fw::TMessage& Message) {
    if (Message.Msg == win::WM_DROPFILES) {
        WMDropFiles(Message);
        return;
    }
    TsCustomComboEdit::WndProc(Message);
}

void TsFileDirEdit::Publish(fw::TPublisher<TsFileDirEdit>& p) {
    using Exec = void(fw::TObject*, std::string&, bool&);
    p.Event<Exec>("OnBeforeDialog", &TsFileDirEdit::OnBeforeDialog, &TsFileDirEdit::OnBeforeDialog);
    p.Event<Exec>("OnAfterDialog", &TsFileDirEdit::OnAfterDialog, &TsFileDirEdit::OnAfterDialog);
    p.Event<void(fw::TObject*)>("OnDropFiles", &TsFileDirEdit::OnDropFiles, &TsFileDirEdit::OnDropFiles);
}

// ---- TsFilenameEdit --------------------------------------------------------------------------------------

TsFilenameEdit::TsFilenameEdit(fw::TComponent* AOwner) : TsFileDirEdit(AOwner) {
    SkinData()->CtrlCode = 133;
    SetDefBmpID(0);
    // Must run here, because the other methods use dialog_ without a null check.
    CreateEditDialog();
}

// Builds the dialog for dialogKind_ and moves the settings over from the previous one, so changing
// the kind keeps the filter, folder, options and file list.
void TsFilenameEdit::CreateEditDialog() {
    fw::TOpenDialog* made = nullptr;
    switch (dialogKind_) {
        case dkOpen: {
            auto* d = new TsOpenDialog(this);
            d->SetZipShowing(zsAsFile);
            made = d;
            break;
        }
        case dkSave:
            made = new TsSaveDialog(this);
            break;
        case dkOpenPicture:
            made = new fw::TOpenPictureDialog(this);
            break;
        case dkSavePicture:
            made = new fw::TSavePictureDialog(this);
            break;
    }
    // The old dialog is held until the end of this if statement, long enough to copy from, and is
    // then deleted. On the constructor's call there is none, and the defaults below apply.
    if (const std::unique_ptr<fw::TOpenDialog> old{dialog_}) {
        made->SetDefaultExt(old->DefaultExt());
        made->SetFileEditStyle(old->FileEditStyle());
        made->SetFileName(old->FileName());
        made->SetFilter(old->Filter());
        made->SetFilterIndex(old->FilterIndex());
        made->SetInitialDir(old->InitialDir());
        made->SetHistoryList(old->HistoryList());
        made->Files()->Assign(old->Files());
        made->SetOptions(old->Options());
        made->SetTitle(old->Title());
    } else {
        made->SetFilter(kDefaultFilter);
        made->SetOptions(kDefaultOpenOptions);
    }
    dialog_ = made;
}

void TsFilenameEdit::SetDialogKind(TFileDialogKind Value) {
    if (dialogKind_ == Value) return;
    // Stored first, since CreateEditDialog reads it to choose the class.
    dialogKind_ = Value;
    CreateEditDialog();
}

void TsFilenameEdit::SetDialogOptions(fw::TOpenOptions Value) {
    if (Value == dialog_->Options()) return;
    // Multiple selection has no separate switch here: it follows ofAllowMultiSelect, so drops and
    // the dialog agree on it.
    SetMultipleDirs((Value & fw::OpenOption(fw::ofAllowMultiSelect)) != 0);
    dialog_->SetOptions(Value);
    // A list of several files has no meaning once only one may be chosen.
    if (!MultipleDirs()) ClearFileList();
}

// An empty value is allowed and clears the editor. A bad name throws before the text or the file
// list is touched.
void TsFilenameEdit::SetFileName(const std::string& Value) {
    if (!Value.empty() && !ValidPathName(Value)) throw fw::Exception("Invalid file name");
    SetText(Value);
    ClearFileList();
}

void TsFilenameEdit::ClearFileList() {
    dialog_->Files()->Clear();
}

void TsFilenameEdit::ReceptFileDir(const std::string& AFileName) {
    if (!MultipleDirs()) {
        SetFileName(AFileName);
        return;
    }
    // The first name becomes the text and the later ones only join the list. SetFileName empties
    // the list, so it has to come before Add: dropping A, B and C gives the text A and the list A,
    // B, C.
    if (dialog_->Files()->Count() == 0) SetFileName(AFileName);
    dialog_->Files()->Add(AFileName);
}

void TsFilenameEdit::ButtonClick() {
    TsCustomComboEdit::ButtonClick();
    std::string name = Text();
    bool action = true;
    DoBeforeDialog(name, action);
    if (!action) return;
    // The text is split to prepare the dialog. "docs/a.txt" makes an existing "docs" the initial
    // folder and keeps the name; "docs/" has no file part, so the folder is used but the name is
    // cleared.
    if (ValidPathName(name)) {
        const std::string folder = fw::ExtractFilePath(name);
        if (!folder.empty() && fw::DirectoryExists(folder)) SetInitialDir(folder);
        const std::string file = fw::ExtractFileName(name);
        if (file.empty() || !ValidFileName(file)) name.clear();
    } else {
        name.clear();
    }
    dialog_->SetFileName(name);
    // Passed on at each click, since CreateEditDialog does not carry it over to a new dialog.
    dialog_->SetHelpContext(HelpContext());
    action = dialog_->Execute();
    if (action) name = dialog_->FileName();
    if (CanFocus()) SetFocus();
    // The handler gets references, so it can change the name or Action before the lines below act
    // on them.
    DoAfterDialog(name, action);
    if (action) {
        // SetText is used rather than SetFileName, which would empty the list of files just
        // picked.
        SetText(name);
        SetInitialDir(fw::ExtractFilePath(dialog_->FileName()));
    }
}

void TsFilenameEdit::Publish(fw::TPublisher<TsFilenameEdit>& p) {
    p.Bool("AcceptFiles", &TsFilenameEdit::AcceptFiles, &TsFilenameEdit::SetAcceptFiles).SetDefault(0);
    p.Str("DefaultExt", &TsFilenameEdit::DefaultExt, &TsFilenameEdit::SetDefaultExt);
    p.Int("FilterIndex", &TsFilenameEdit::FilterIndex, &TsFilenameEdit::SetFilterIndex).SetDefault(1);
    p.Str("InitialDir", &TsFilenameEdit::InitialDir, &TsFilenameEdit::SetInitialDir);
    p.Enum("DialogKind", {"dkOpen", "dkSave", "dkOpenPicture", "dkSavePicture"}, &TsFilenameEdit::DialogKind,
           &TsFilenameEdit::SetDialogKind)
        .SetDefault(dkOpen);
    p.Str("Filter", &TsFilenameEdit::Filter, &TsFilenameEdit::SetFilter);
    p.Str("DialogTitle", &TsFilenameEdit::DialogTitle, &TsFilenameEdit::SetDialogTitle);
}

// ---- TsDirectoryEdit -------------------------------------------------------------------------------------

TsDirectoryEdit::TsDirectoryEdit(fw::TComponent* AOwner) : TsFileDirEdit(AOwner) {
    SkinData()->CtrlCode = 134;
    SetDefBmpID(1);
}

// A dropped file stands for its folder. With multiple folders the new one is appended, so "A"
// followed by "B" becomes "A;B"; a repeated folder is added again.
void TsDirectoryEdit::ReceptFileDir(const std::string& AFileName) {
    const std::string folder = fw::FileExists(AFileName) ? fw::ExtractFilePath(AFileName) : AFileName;
    if (MultipleDirs() && !Text().empty())
        SetText(Text() + ";" + folder);
    else
        SetText(folder);
}

namespace {
// Applies convert to the whole text, or to each part between semicolons when multiple is set, and
// joins the results with semicolons again.
template <class F>
std::string EachPart(const std::string& text, bool multiple, F convert) {
    if (!multiple) return convert(text);
    std::string result;
    // Positions count from 1, hence the comparison with <= below. The loop relies on ExtractSubStr
    // moving pos past the part it returns.
    int pos = 1;
    const TSysCharSet delims = CharSet(";");
    while (pos <= static_cast<int>(text.size())) {
        std::string part = convert(ExtractSubStr(text, pos, delims));
        // Tests the result so far, not the part: leading parts that convert to nothing leave no
        // semicolon behind.
        if (!result.empty()) result += ";";
        result += part;
    }
    return result;
}
}  // namespace

std::string TsDirectoryEdit::GetLongName() {
    return EachPart(Text(), MultipleDirs(), [](const std::string& s) { return ShortToLongPath(s); });
}

std::string TsDirectoryEdit::GetShortName() {
    return EachPart(Text(), MultipleDirs(), [](const std::string& s) { return LongToShortPath(s); });
}

void TsDirectoryEdit::ButtonClick() {
    TsCustomComboEdit::ButtonClick();
    std::string name = Text();
    bool action = true;
    DoBeforeDialog(name, action);
    if (!action) return;
    if (name.empty()) name = initialDir_;
    // A name that is not an existing folder is dropped, so the dialog starts without a path.
    if (!fw::DirectoryExists(name)) name.clear();
    // Lives on the stack without an owner, so it is freed on return and its settings must be
    // handed over at each click.
    TsPathDialog dialog(nullptr);
    dialog.SetPath(name);
    dialog.SetRoot(root_);
    dialog.SetCaption(dialogText_);
    dialog.SetNoChangeDir(noChangeDir_);
    dialog.SetShowRootBtns(showRootBtns_);
    dialog.SetDialogOptions(dialogOptions_);
    if (dialog.Execute()) {
        name = dialog.Path();
        // The text and the next starting folder change only if the chosen folder really exists.
        if (!name.empty() && fw::DirectoryExists(name)) {
            initialDir_ = name;
            SetText(name);
        }
    }
    DoAfterDialog(name, action);
}

void TsDirectoryEdit::Publish(fw::TPublisher<TsDirectoryEdit>& p) {
    p.Bool("AcceptFiles", &TsDirectoryEdit::AcceptFiles, &TsDirectoryEdit::SetAcceptFiles).SetDefault(0);
    p.Str("InitialDir", &TsDirectoryEdit::InitialDir, &TsDirectoryEdit::SetInitialDir);
    // The default 7 is 1 + 2 + 4, all three options set.
    p.Set("DialogOptions", {"sdAllowCreate", "sdPerformCreate", "sdPrompt"}, &TsDirectoryEdit::DialogOptions,
          &TsDirectoryEdit::SetDialogOptions)
        .SetDefault(7);
    p.Str("DialogText", &TsDirectoryEdit::DialogText, &TsDirectoryEdit::SetDialogText);
    p.Bool("MultipleDirs", &TsDirectoryEdit::MultipleDirs, &TsDirectoryEdit::SetMultipleDirs).SetDefault(0);
    p.Bool("NoChangeDir", &TsDirectoryEdit::NoChangeDir, &TsDirectoryEdit::SetNoChangeDir).SetDefault(0);
    p.Str("Root", &TsDirectoryEdit::Root, &TsDirectoryEdit::SetRoot);
    p.Bool("ShowRootBtns", &TsDirectoryEdit::ShowRootBtns, &TsDirectoryEdit::SetShowRootBtns).SetDefault(0);
}

// The common base is left out, because its own name and drop methods only throw.
void RegisterToolEdits() {
    fw::RegisterClasses<TsFilenameEdit, TsDirectoryEdit>();
}

}  // namespace skin
