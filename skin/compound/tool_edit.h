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
using TExecOpenDialogEvent = fw::TMethod<void(fw::TObject* Sender, std::string& Name, bool& Action)>;

class TsFileDirEdit : public TsCustomComboEdit {
    FW_CLASS(TsFileDirEdit, TsCustomComboEdit)
public:
    explicit TsFileDirEdit(fw::TComponent* AOwner);

    bool AcceptFiles() const { return acceptFiles_; }
    void SetAcceptFiles(bool Value);
    bool MultipleDirs() const { return multipleDirs_; }
    void SetMultipleDirs(bool Value) { multipleDirs_ = Value; }

    virtual std::string GetLongName();
    virtual std::string GetShortName();
    // Takes one dropped (or chosen) file or folder name.
    virtual void ReceptFileDir(const std::string& AFileName);
    virtual void ClearFileList() {}

    fw::TNotifyEvent OnDropFiles;
    TExecOpenDialogEvent OnBeforeDialog;
    TExecOpenDialogEvent OnAfterDialog;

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

enum TFileDialogKind { dkOpen, dkSave, dkOpenPicture, dkSavePicture };

class TsFilenameEdit : public TsFileDirEdit {
    FW_CLASS(TsFilenameEdit, TsFileDirEdit)
public:
    explicit TsFilenameEdit(fw::TComponent* AOwner);

    // The dialog the button opens (owned by the edit).
    fw::TOpenDialog* Dialog() const { return dialog_; }
    TFileDialogKind DialogKind() const { return dialogKind_; }
    void SetDialogKind(TFileDialogKind Value);
    std::string FileName() const { return Text(); }
    // A non-empty name that is not a valid file name raises "Invalid file name".
    void SetFileName(const std::string& Value);
    std::string DefaultExt() const { return dialog_->DefaultExt(); }
    void SetDefaultExt(const std::string& v) { dialog_->SetDefaultExt(v); }
    fw::TFileEditStyle FileEditStyle() const { return dialog_->FileEditStyle(); }
    void SetFileEditStyle(fw::TFileEditStyle v) { dialog_->SetFileEditStyle(v); }
    std::string Filter() const { return dialog_->Filter(); }
    void SetFilter(const std::string& v) { dialog_->SetFilter(v); }
    int FilterIndex() const { return dialog_->FilterIndex(); }
    void SetFilterIndex(int v) { dialog_->SetFilterIndex(v); }
    std::string InitialDir() const { return dialog_->InitialDir(); }
    void SetInitialDir(const std::string& v) { dialog_->SetInitialDir(v); }
    fw::TStrings* HistoryList() const { return dialog_->HistoryList(); }
    void SetHistoryList(fw::TStrings* v) { dialog_->SetHistoryList(v); }
    fw::TOpenOptions DialogOptions() const { return dialog_->Options(); }
    void SetDialogOptions(fw::TOpenOptions Value);
    std::string DialogTitle() const { return dialog_->Title(); }
    void SetDialogTitle(const std::string& v) { dialog_->SetTitle(v); }
    fw::TStrings* DialogFiles() const { return dialog_->Files(); }

    std::string GetLongName() override { return FileName(); }
    std::string GetShortName() override { return FileName(); }
    void ReceptFileDir(const std::string& AFileName) override;
    void ClearFileList() override;

    static void Publish(fw::TPublisher<TsFilenameEdit>& p);

protected:
    void ButtonClick() override;

private:
    void CreateEditDialog();
    fw::TOpenDialog* dialog_ = nullptr;
    TFileDialogKind dialogKind_ = dkOpen;
};

class TsDirectoryEdit : public TsFileDirEdit {
    FW_CLASS(TsDirectoryEdit, TsFileDirEdit)
public:
    explicit TsDirectoryEdit(fw::TComponent* AOwner);

    TSelectDirOpts DialogOptions() const { return dialogOptions_; }
    void SetDialogOptions(TSelectDirOpts v) { dialogOptions_ = v; }
    const std::string& InitialDir() const { return initialDir_; }
    void SetInitialDir(const std::string& v) { initialDir_ = v; }
    const std::string& DialogText() const { return dialogText_; }
    void SetDialogText(const std::string& v) { dialogText_ = v; }
    const TmvRoot& Root() const { return root_; }
    void SetRoot(const TmvRoot& v) { root_ = v; }
    bool NoChangeDir() const { return noChangeDir_; }
    void SetNoChangeDir(bool v) { noChangeDir_ = v; }
    bool ShowRootBtns() const { return showRootBtns_; }
    void SetShowRootBtns(bool v) { showRootBtns_ = v; }

    std::string GetLongName() override;
    std::string GetShortName() override;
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

void RegisterToolEdits();

}  // namespace skin
