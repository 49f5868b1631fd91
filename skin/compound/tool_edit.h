// Combo edits whose button opens a selection dialog: TsFilenameEdit takes a file from an open,
// save or picture dialog, TsDirectoryEdit a folder from the library's folder dialog. Both take
// files dropped from the shell (AcceptFiles).
#pragma once

#include <memory>
#include <string>

#include "framework/vcl/dialogs.h"
#include "skin/compound/path_dialog.h"
#include "skin/controls/combo_edit.h"

namespace skin {

// Before or after the dialog: the name it starts from (or chose) and whether to go on (or take it).
/// Asked before (or after) the edit's dialog runs with the name it starts from (or returned); may change
/// Name, and Action false skips the dialog (or refuses its result).
using TExecOpenDialogEvent = fw::TMethod<void(fw::TObject* Sender, std::string& Name, bool& Action)>;

/// What the file and folder edits share: a skinned combo edit whose button opens a selection dialog,
/// and that takes files dropped from the desktop (AcceptFiles).
class TsFileDirEdit : public TsCustomComboEdit {
    FW_CLASS(TsFileDirEdit, TsCustomComboEdit)
public:
    /// Makes the edit, owned by `AOwner`, with its button.
    explicit TsFileDirEdit(fw::TComponent* AOwner);

    /// Whether files dropped on the edit are taken (the drop fires OnDropFiles).
    ///@{
    bool AcceptFiles() const { return acceptFiles_; }
    void SetAcceptFiles(bool Value);
    ///@}
    /// Whether several names are kept (folders joined by ";", files in the dialog's list) rather than one.
    ///@{
    bool MultipleDirs() const { return multipleDirs_; }
    void SetMultipleDirs(bool Value) { multipleDirs_ = Value; }
    ///@}

    /// The edit's name (or names) with every part in its long form.
    virtual std::string GetLongName();
    /// The edit's name (or names) with every part in its short form.
    virtual std::string GetShortName();
    /// Takes one dropped (or chosen) file or folder name.
    virtual void ReceptFileDir(const std::string& AFileName);
    /// Forgets the names taken so far (before a drop of several files).
    virtual void ClearFileList() {}

    /// Fired after files were dropped on the edit and taken.
    fw::TNotifyEvent OnDropFiles;
    /// Asked before the dialog opens; may change the starting name or skip the dialog.
    TExecOpenDialogEvent OnBeforeDialog;
    /// Asked after the dialog closed; may change the chosen name or refuse it.
    TExecOpenDialogEvent OnAfterDialog;

    /// The combo edit's message path, with dropped files taken.
    void WndProc(fw::TMessage& Message) override;
    static void Publish(fw::TPublisher<TsFileDirEdit>& p);

protected:
    void CreateHandle() override;
    void DestroyWindowHandle() override;
    virtual void DoBeforeDialog(std::string& FileName, bool& Action);
    virtual void DoAfterDialog(std::string& FileName, bool& Action);

private:
    void SetDragAccept(bool Value);
    void WMDropFiles(fw::TMessage& Message);
    bool acceptFiles_ = false;
    bool multipleDirs_ = false;
};

/// The dialog a file edit opens: open, save, open picture or save picture.
enum TFileDialogKind { dkOpen, dkSave, dkOpenPicture, dkSavePicture };

/// A skinned edit for a file name whose button opens an open, save or picture dialog (DialogKind)
/// with the edit's Filter, DefaultExt and InitialDir.
class TsFilenameEdit : public TsFileDirEdit {
    FW_CLASS(TsFilenameEdit, TsFileDirEdit)
public:
    /// Makes the edit, owned by `AOwner`, with an open dialog.
    explicit TsFilenameEdit(fw::TComponent* AOwner);

    /// The dialog the button opens (owned by the edit).
    fw::TOpenDialog* Dialog() const { return dialog_; }
    /// The dialog the button opens; setting it makes a dialog of that kind with the same settings.
    ///@{
    TFileDialogKind DialogKind() const { return dialogKind_; }
    void SetDialogKind(TFileDialogKind Value);
    ///@}
    /// The file name shown (the edit's text).
    std::string FileName() const { return Text(); }
    /// A non-empty name that is not a valid file name raises "Invalid file name".
    void SetFileName(const std::string& Value);
    /// The extension the dialog adds to a name typed without one.
    ///@{
    std::string DefaultExt() const { return dialog_->DefaultExt(); }
    void SetDefaultExt(const std::string& v) { dialog_->SetDefaultExt(v); }
    ///@}
    /// How the dialog's name field looks (an edit or a combo box).
    ///@{
    fw::TFileEditStyle FileEditStyle() const { return dialog_->FileEditStyle(); }
    void SetFileEditStyle(fw::TFileEditStyle v) { dialog_->SetFileEditStyle(v); }
    ///@}
    /// The dialog's file types, as "Text files|*.txt|All files|*".
    ///@{
    std::string Filter() const { return dialog_->Filter(); }
    void SetFilter(const std::string& v) { dialog_->SetFilter(v); }
    ///@}
    /// The file type the dialog starts with (1 is the first).
    ///@{
    int FilterIndex() const { return dialog_->FilterIndex(); }
    void SetFilterIndex(int v) { dialog_->SetFilterIndex(v); }
    ///@}
    /// The folder the dialog starts in when the edit is empty.
    ///@{
    std::string InitialDir() const { return dialog_->InitialDir(); }
    void SetInitialDir(const std::string& v) { dialog_->SetInitialDir(v); }
    ///@}
    /// The names the dialog's name field offers.
    ///@{
    fw::TStrings* HistoryList() const { return dialog_->HistoryList(); }
    void SetHistoryList(fw::TStrings* v) { dialog_->SetHistoryList(v); }
    ///@}
    /// The dialog's options (multiple selection, must exist…).
    ///@{
    fw::TOpenOptions DialogOptions() const { return dialog_->Options(); }
    void SetDialogOptions(fw::TOpenOptions Value);
    ///@}
    /// The dialog's caption.
    ///@{
    std::string DialogTitle() const { return dialog_->Title(); }
    void SetDialogTitle(const std::string& v) { dialog_->SetTitle(v); }
    ///@}
    /// The names chosen or dropped when MultipleDirs is on.
    fw::TStrings* DialogFiles() const { return dialog_->Files(); }

    /// The file name shown.
    std::string GetLongName() override { return FileName(); }
    /// The file name shown.
    std::string GetShortName() override { return FileName(); }
    /// Takes a dropped or chosen file: it becomes FileName, and with MultipleDirs it joins DialogFiles.
    void ReceptFileDir(const std::string& AFileName) override;
    /// Empties DialogFiles.
    void ClearFileList() override;

    static void Publish(fw::TPublisher<TsFilenameEdit>& p);

protected:
    void ButtonClick() override;

private:
    void CreateEditDialog();
    fw::TOpenDialog* dialog_ = nullptr;
    TFileDialogKind dialogKind_ = dkOpen;
};

/// A skinned edit for a folder whose button opens the library's skinned folder dialog.
class TsDirectoryEdit : public TsFileDirEdit {
    FW_CLASS(TsDirectoryEdit, TsFileDirEdit)
public:
    /// Makes the edit, owned by `AOwner`.
    explicit TsDirectoryEdit(fw::TComponent* AOwner);

    /// The folder dialog's options.
    ///@{
    TSelectDirOpts DialogOptions() const { return dialogOptions_; }
    void SetDialogOptions(TSelectDirOpts v) { dialogOptions_ = v; }
    ///@}
    /// The folder the dialog starts in when the edit is empty.
    ///@{
    const std::string& InitialDir() const { return initialDir_; }
    void SetInitialDir(const std::string& v) { initialDir_ = v; }
    ///@}
    /// The dialog's caption.
    ///@{
    const std::string& DialogText() const { return dialogText_; }
    void SetDialogText(const std::string& v) { dialogText_ = v; }
    ///@}
    /// The top folder the dialog shows.
    ///@{
    const TmvRoot& Root() const { return root_; }
    void SetRoot(const TmvRoot& v) { root_ = v; }
    ///@}
    /// Whether the program's current folder stays as it was after the dialog.
    ///@{
    bool NoChangeDir() const { return noChangeDir_; }
    void SetNoChangeDir(bool v) { noChangeDir_ = v; }
    ///@}
    /// Whether the dialog shows buttons to change its top folder.
    ///@{
    bool ShowRootBtns() const { return showRootBtns_; }
    void SetShowRootBtns(bool v) { showRootBtns_ = v; }
    ///@}

    /// The folder (or folders) with every part in its long form.
    std::string GetLongName() override;
    /// The folder (or folders) with every part in its short form.
    std::string GetShortName() override;
    /// Takes a dropped folder, or a dropped file's folder; with MultipleDirs it is added after ";".
    void ReceptFileDir(const std::string& AFileName) override;

    static void Publish(fw::TPublisher<TsDirectoryEdit>& p);

protected:
    void ButtonClick() override;

private:
    TSelectDirOpts dialogOptions_ = (1u << sdAllowCreate) | (1u << sdPerformCreate) | (1u << sdPrompt);
    std::string initialDir_;
    std::string dialogText_;
    TmvRoot root_ = "rfDesktop";
    bool noChangeDir_ = false;
    bool showRootBtns_ = false;
};

/// Makes the file and folder edits known to form descriptions (the library's start-up calls it).
void RegisterToolEdits();

}  // namespace skin
