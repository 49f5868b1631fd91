// The library's folder chooser: TPathDialogForm (a skinned form read from the resource
// "TPATHDIALOGFORM": a shell tree of folders, OK, Cancel and Create buttons, and an optional column
// of large root buttons that re-root the tree) and TsPathDialog, the component that shows it.
#pragma once

#include <string>

#include "framework/vcl/forms.h"
#include "skin/compound/shell_folder.h"

namespace fw {
class TTreeNode;
}

namespace skin {

class TsShellTreeView;
class TsBitBtn;
class TsSkinProvider;
class TsScrollBox;
class TsLabel;
class TsAlphaImageList;

/// The folder chooser's form, read from its form description: a shell tree of folders, OK, Cancel and
/// Create buttons and a column of root buttons. TsPathDialog shows it.
class TPathDialogForm : public fw::TForm {
    FW_CLASS(TPathDialogForm, fw::TForm)
public:
    /// Reads the form description.
    explicit TPathDialogForm(fw::TComponent* AOwner);

    /// The tree of folders.
    TsShellTreeView* sShellTreeView1 = nullptr;
    TsBitBtn* sBitBtn1 = nullptr;  ///< The OK button.
    TsBitBtn* sBitBtn2 = nullptr;  ///< The Cancel button.
    /// The form's skin provider.
    TsSkinProvider* sSkinProvider1 = nullptr;
    TsBitBtn* sBitBtn3 = nullptr;  ///< The Create button (a new folder).
    /// The column of root buttons.
    TsScrollBox* sScrollBox1 = nullptr;
    /// The label above the tree.
    TsLabel* sLabel1 = nullptr;
    /// The pictures of the root buttons.
    TsAlphaImageList* ImageList1 = nullptr;

    /// Takes the caption and the buttons' and label's texts from the library's texts.
    void InitLngCaptions();
    /// Fills the root-button box: desktop, computer, documents, network.
    void GenerateButtons();
    /// Anchors the controls so that the tree stretches and the buttons keep to the bottom edge.
    void UpdateAnchors();

    /// The root buttons' click: the tree shows the chosen root.
    void BtnOnClick(fw::TObject* Sender);
    /// The tree's change: OK and Create are enabled only on a folder that exists on disk.
    void sShellTreeView1Change(fw::TObject* Sender, fw::TTreeNode* Node);
    /// OK: closes the form with mrOk (while a folder's name is being edited, ends the edit instead).
    void sBitBtn1Click(fw::TObject* Sender);
    /// Cancel: closes the form with mrCancel (while a folder's name is being edited, ends the edit).
    void sBitBtn2Click(fw::TObject* Sender);
    /// Creates "New folderN" below the selected folder and starts editing its name.
    void sBitBtn3Click(fw::TObject* Sender);

    static void Publish(fw::TPublisher<TPathDialogForm>& p);

private:
    void TreeEditing(fw::TObject* Sender, fw::TTreeNode* Node, bool& AllowEdit);
    void TreeEdited(fw::TObject* Sender, fw::TTreeNode* Node, std::string& S);
    // True when the click came while a name was edited (the edit may have just ended through it).
    bool ClickWhileEditing();
    // The tree's skinned scroll bars follow its new size or contents.
    void RefreshTreeBars();
    bool editEndedByButton_ = false;
};

/// Options of the folder chooser: allow making a folder, make a typed folder that does not exist, ask
/// before making it.
enum TSelectDirOpt { sdAllowCreate, sdPerformCreate, sdPrompt };
using TSelectDirOpts = unsigned;  ///< A set of TSelectDirOpt: bit i stands for value i.

/// The library's skinned folder chooser: set Root and Path, call Execute, read Path.
class TsPathDialog : public fw::TComponent {
    FW_CLASS(TsPathDialog, fw::TComponent)
public:
    /// Makes the dialog component, owned by `AOwner`.
    explicit TsPathDialog(fw::TComponent* AOwner) : fw::TComponent(AOwner) {}

    /// The folder the chooser starts on and, after OK, the folder chosen.
    ///@{
    const std::string& Path() const { return path_; }
    void SetPath(const std::string& Value) { path_ = Value; }
    ///@}
    /// The top folder the chooser's tree shows (a path or a special folder's name).
    ///@{
    const TmvRoot& Root() const { return root_; }
    void SetRoot(const TmvRoot& Value) { root_ = Value; }
    ///@}
    /// The chooser's caption (empty: the library's own).
    ///@{
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& Value) { caption_ = Value; }
    ///@}
    /// Whether the program's current folder stays as it was after the chooser.
    ///@{
    bool NoChangeDir() const { return noChangeDir_; }
    void SetNoChangeDir(bool Value) { noChangeDir_ = Value; }
    ///@}
    /// Whether the chooser shows the column of root buttons.
    ///@{
    bool ShowRootBtns() const { return showRootBtns_; }
    void SetShowRootBtns(bool Value) { showRootBtns_ = Value; }
    ///@}
    /// The chooser's options (TSelectDirOpt bits).
    ///@{
    TSelectDirOpts DialogOptions() const { return dialogOptions_; }
    void SetDialogOptions(TSelectDirOpts Value) { dialogOptions_ = Value; }
    ///@}

    /// Shows the folder chooser; true on OK (Path then holds the chosen folder when it exists).
    bool Execute();

    static void Publish(fw::TPublisher<TsPathDialog>& p);

private:
    std::string path_;
    TmvRoot root_ = "rfDesktop";
    std::string caption_;
    bool noChangeDir_ = false;
    bool showRootBtns_ = false;
    TSelectDirOpts dialogOptions_ = (1u << sdAllowCreate) | (1u << sdPerformCreate) | (1u << sdPrompt);
};

/// Makes TsPathDialog known to form descriptions (the library's start-up calls it).
void RegisterPathDialog();

}  // namespace skin
