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

class TPathDialogForm : public fw::TForm {
    FW_CLASS(TPathDialogForm, fw::TForm)
public:
    // Reads the form description.
    explicit TPathDialogForm(fw::TComponent* AOwner);

    TsShellTreeView* sShellTreeView1 = nullptr;
    TsBitBtn* sBitBtn1 = nullptr;  // OK
    TsBitBtn* sBitBtn2 = nullptr;  // Cancel
    TsSkinProvider* sSkinProvider1 = nullptr;
    TsBitBtn* sBitBtn3 = nullptr;  // Create
    TsScrollBox* sScrollBox1 = nullptr;
    TsLabel* sLabel1 = nullptr;
    TsAlphaImageList* ImageList1 = nullptr;

    void InitLngCaptions();
    // Fills the root-button box: desktop, computer, documents, network.
    void GenerateButtons();
    // Anchors the controls so that the tree stretches and the buttons keep to the bottom edge.
    void UpdateAnchors();

    void BtnOnClick(fw::TObject* Sender);
    void sShellTreeView1Change(fw::TObject* Sender, fw::TTreeNode* Node);
    void sBitBtn1Click(fw::TObject* Sender);
    void sBitBtn2Click(fw::TObject* Sender);
    // Creates "New folderN" below the selected folder and starts editing its name.
    void sBitBtn3Click(fw::TObject* Sender);

    static void Publish(fw::TPublisher<TPathDialogForm>& p);

private:
    void TreeEditing(fw::TObject* Sender, fw::TTreeNode* Node, bool& AllowEdit);
    void TreeEdited(fw::TObject* Sender, fw::TTreeNode* Node, std::string& S);
    // True when the click came while a name was edited (the edit may have just ended through it).
    bool ClickWhileEditing();
    bool editEndedByButton_ = false;
};

// The form while a caller shows it, null otherwise.
extern TPathDialogForm* PathDialogForm;

enum TSelectDirOpt { sdAllowCreate, sdPerformCreate, sdPrompt };
using TSelectDirOpts = unsigned;  // bit i = TSelectDirOpt i

class TsPathDialog : public fw::TComponent {
    FW_CLASS(TsPathDialog, fw::TComponent)
public:
    explicit TsPathDialog(fw::TComponent* AOwner) : fw::TComponent(AOwner) {}

    const std::string& Path() const { return path_; }
    void SetPath(const std::string& Value) { path_ = Value; }
    const TmvRoot& Root() const { return root_; }
    void SetRoot(const TmvRoot& Value) { root_ = Value; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& Value) { caption_ = Value; }
    bool NoChangeDir() const { return noChangeDir_; }
    void SetNoChangeDir(bool Value) { noChangeDir_ = Value; }
    bool ShowRootBtns() const { return showRootBtns_; }
    void SetShowRootBtns(bool Value) { showRootBtns_ = Value; }
    TSelectDirOpts DialogOptions() const { return dialogOptions_; }
    void SetDialogOptions(TSelectDirOpts Value) { dialogOptions_ = Value; }

    // Shows the folder chooser; true on OK (Path then holds the chosen folder when it exists).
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

void RegisterPathDialog();

}  // namespace skin
