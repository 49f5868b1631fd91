/*
 * Builds and runs a modal folder chooser around a shell tree. Execute makes the form, whose
 * constructor loads it from its description and looks up the controls by name. It then fits the
 * layout, sets the tree's root and start folder, and shows it. Selection changes in the tree
 * enable or disable the OK and Create buttons. A flag shared by the tree's edit events and the
 * button clicks keeps the form open when a click merely ended a rename. The chosen folder is read
 * from the tree before the form is destroyed.
 */
#include "skin/compound/path_dialog.h"

#include <climits>
#include <memory>

#include "framework/rtl/formstream.h"
#include "framework/rtl/scope_guard.h"
#include "platform/controls/imagelist.h"
#include "platform/gdi/gdi.h"
#include "platform/shell/shellapi.h"
#include "skin/compound/compound_state.h"
#include "skin/compound/scroll_box.h"
#include "skin/compound/shell_ctrls.h"
#include "skin/compound/shell_tree.h"
#include "skin/controls/bit_button.h"
#include "skin/controls/labels.h"
#include "skin/controls/speed_button.h"
#include "skin/core/consts.h"
#include "skin/core/utils.h"
#include "skin/forms/sb_utils.h"
#include "skin/forms/skin_provider.h"
#include "skin/graphics/alpha_image_list.h"

namespace skin {

using namespace win;

namespace {

// Looks up a control that the form description created. The result is null when no component has
// that name or when it is of another class, so the names must match the description exactly.
template <class T>
T* PathField(fw::TComponent* form, const char* name) {
    return dynamic_cast<T*>(form->FindComponent(name));
}

// The root buttons, in their order on the form.
constexpr TmvRootFolder kRootButtons[] = {rfDesktop, rfMyComputer, rfPersonal, rfNetwork};

}  // namespace

void RegisterPathDialog() {
    fw::RegisterClasses<TPathDialogForm, TsPathDialog>();
}

// The classes are registered before InitInheritedForm because the form description is read by
// class name. The fields are filled only after that reading, so an event fired during it still
// finds them null. The two edit events are tied here in code, as Publish does not list their
// handlers.
TPathDialogForm::TPathDialogForm(fw::TComponent* AOwner) : fw::TForm(AOwner) {
    RegisterPathDialog();
    InitInheritedForm();
    sShellTreeView1 = PathField<TsShellTreeView>(this, "sShellTreeView1");
    sBitBtn1 = PathField<TsBitBtn>(this, "sBitBtn1");
    sBitBtn2 = PathField<TsBitBtn>(this, "sBitBtn2");
    sSkinProvider1 = PathField<TsSkinProvider>(this, "sSkinProvider1");
    sBitBtn3 = PathField<TsBitBtn>(this, "sBitBtn3");
    sScrollBox1 = PathField<TsScrollBox>(this, "sScrollBox1");
    sLabel1 = PathField<TsLabel>(this, "sLabel1");
    ImageList1 = PathField<TsAlphaImageList>(this, "ImageList1");
    sShellTreeView1->OnEditing = fw::TTVEditingEvent(this, &TPathDialogForm::TreeEditing);
    sShellTreeView1->OnEdited = fw::TTVEditedEvent(this, &TPathDialogForm::TreeEdited);
}

// A new edit clears the flag, so an earlier edit that ended by a button cannot affect a later
// click.
void TPathDialogForm::TreeEditing(fw::TObject*, fw::TTreeNode*, bool&) {
    editEndedByButton_ = false;
}

void TPathDialogForm::TreeEdited(fw::TObject*, fw::TTreeNode*, std::string&) {
    // A click on OK or Cancel takes the focus from the name being edited, which ends the edit
    // before the button reports the click: the click still counts as made while editing.
    const HWND focus = GetFocus();
    // Focus anywhere but on OK or Cancel leaves the flag false, so the next click on either button
    // acts normally.
    editEndedByButton_ = focus && (focus == sBitBtn1->Handle() || focus == sBitBtn2->Handle());
}

// Reading the flag also clears it, so it holds back one click only. For example, clicking OK
// during a rename returns true and the form stays open; a second click returns false and accepts
// the folder.
bool TPathDialogForm::ClickWhileEditing() {
    const bool editing = sShellTreeView1->IsEditing() || editEndedByButton_;
    editEndedByButton_ = false;
    return editing;
}

void TPathDialogForm::InitLngCaptions() {
    SetCaption(mvs_SelectDir);
    sLabel1->SetCaption(mvs_Root);
    sBitBtn1->SetCaption(mvs_MsgDlgOK);
    sBitBtn2->SetCaption(mvs_MsgDlgCancel);
    sBitBtn3->SetCaption(mvs_Create);
}

void TPathDialogForm::GenerateButtons() {
    sScrollBox1->SetColor(static_cast<fw::TColor>(0x8000000C));  // clAppWorkSpace
    // The large system image list, asked once (a null answer is asked again).
    HIMAGELIST& largeImages = CompoundState().LargeShellImages;
    if (!largeImages) {
        SHFILEINFO fi;
        largeImages =
            reinterpret_cast<HIMAGELIST>(SHGetFileInfoA("C:\\", 0, &fi, sizeof fi, SHGFI_SYSICONINDEX));
    }
    if (largeImages) ImageList1->SetHandle(largeImages);
    // 32 by 32 stands when there is no system image list; otherwise the list's own icon size
    // replaces it.
    int iconW = 32, iconH = 32;
    if (largeImages) ImageList_GetIconSize(largeImages, &iconW, &iconH);
    for (TmvRootFolder k : kRootButtons) {
        auto* button = new TsSpeedButton(sScrollBox1);
        button->SetHeight(70);
        button->SetLayout(fw::blGlyphTop);
        button->SetFlat(true);
        button->SkinData()->SetSkinSection("TOOLBUTTON");
        PItemIDList list = nullptr;
        if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, nFolder[k], &list)) && list) {
            // The guard is declared before the folder object, so the item list is released last,
            // after the caption, folder and glyph have used it.
            const auto dispose = fw::OnScopeExit([&] { DisposePIDL(list); });
            button->SetCaption(GetDisplayName(DesktopShellFolder(), list, SHGDN_NORMAL, seHide));
            std::unique_ptr<TmvShellFolder> folder(CreateRootFromPIDL(list));
            const int image = GetShellImage(folder->AbsoluteIDList, false, false);
            // The button shows the folder's large icon as its glyph.
            if (largeImages && image >= 0) {
                fw::TBitmap glyph;
                glyph.SetSize(iconW, iconH);
                // The icon is drawn over solid fuchsia, so the pixels it leaves uncovered hold one
                // known colour.
                glyph.Canvas()->Brush()->SetColor(fw::clFuchsia);
                glyph.Canvas()->FillRect(RECT{0, 0, iconW, iconH});
                ImageList_Draw(largeImages, image, glyph.Canvas()->Handle(), 0, 0, ILD_NORMAL);
                button->SetGlyph(&glyph);
            }
        } else {
            // When the shell gives no location for this root, the button still appears, with the
            // built-in name and no glyph.
            button->SetCaption(RootFolderName(k));
        }
        // The tag carries the root's enum value, which BtnOnClick casts back to choose the tree's
        // new root.
        button->SetTag(static_cast<int>(k));
        button->SetAlign(fw::alTop);
        button->OnClick = fw::TNotifyEvent(this, &TPathDialogForm::BtnOnClick);
        button->SetParent(sScrollBox1);
    }
}

// Alignment is held off until every anchor is set, and resumes when the guard runs at the end,
// after the scroll bars are refreshed. The tree stretches with the form, OK and Cancel follow its
// bottom right corner, and Create stays at the bottom left.
void TPathDialogForm::UpdateAnchors() {
    DisableAlign();
    const auto enable = fw::OnScopeExit([&] { EnableAlign(); });
    sShellTreeView1->SetAnchors(sShellTreeView1->Anchors() | fw::AnchorBit(fw::akRight) |
                                fw::AnchorBit(fw::akBottom));
    sScrollBox1->SetAnchors(sScrollBox1->Anchors() | fw::AnchorBit(fw::akBottom));
    sBitBtn1->SetAnchors(fw::AnchorBit(fw::akRight) | fw::AnchorBit(fw::akBottom));
    sBitBtn2->SetAnchors(fw::AnchorBit(fw::akRight) | fw::AnchorBit(fw::akBottom));
    sBitBtn3->SetAnchors(fw::AnchorBit(fw::akLeft) | fw::AnchorBit(fw::akBottom));
    RefreshTreeBars();
}

void TPathDialogForm::RefreshTreeBars() {
    if (sShellTreeView1->SkinData()->Skinned() && sShellTreeView1->ScrollHandler())
        UpdateScrolls(sShellTreeView1->ScrollHandler(), true);
}

void TPathDialogForm::BtnOnClick(fw::TObject* Sender) {
    auto* button = dynamic_cast<fw::TComponent*>(Sender);
    if (!button) return;
    sShellTreeView1->SetRoot(RootFolderName(static_cast<TmvRootFolder>(button->Tag())));
}

void TPathDialogForm::sShellTreeView1Change(fw::TObject*, fw::TTreeNode*) {
    // The tree may select its root while the form is still being read (its window made early, as
    // without a skin): the buttons are not there yet.
    if (sShellTreeView1 == nullptr || sBitBtn1 == nullptr || sBitBtn3 == nullptr) return;
    const std::string path = sShellTreeView1->Path();
    // An empty path, or one that is not an existing directory, disables both OK and Create.
    const bool exists = !path.empty() && fw::DirectoryExists(path);
    sBitBtn1->SetEnabled(exists);
    sBitBtn3->SetEnabled(exists);
}

void TPathDialogForm::sBitBtn1Click(fw::TObject*) {
    if (ClickWhileEditing()) {
        // mrNone keeps the modal form open; the edit is ended and focus goes back to the tree.
        SetModalResult(fw::mrNone);
        if (fw::TTreeNode* node = sShellTreeView1->Selected()) node->EndEdit(false);
        if (sShellTreeView1->CanFocus()) sShellTreeView1->SetFocus();
    } else {
        SetModalResult(fw::mrOk);
    }
}

void TPathDialogForm::sBitBtn2Click(fw::TObject*) {
    // Cancel during a rename leaves only the edit; the dialog closes on the next click.
    SetModalResult(ClickWhileEditing() ? fw::mrNone : fw::mrCancel);
}

void TPathDialogForm::sBitBtn3Click(fw::TObject*) {
    TmvShellFolder* selected = sShellTreeView1->SelectedFolder();
    if (!selected) return;
    const std::string base = WithSlash(selected->PathName());
    std::string name;
    // Takes the first free number: if "New folder1" and "New folder2" exist, the name ends in "New
    // folder3".
    for (int i = 1; i < INT_MAX; ++i) {
        const std::string candidate = base + "New folder" + std::to_string(i);
        if (!fw::DirectoryExists(candidate)) {
            name = candidate;
            break;
        }
    }
    fw::CreateDir(name);
    if (name.empty() || !fw::DirectoryExists(name)) {
        ShowError("Directory " + name + " can`t be created!");
        return;
    }
    // The refresh comes before the search below so that the new folder can be found among the
    // children. The selection is then read again instead of reusing a node from before the
    // refresh.
    sShellTreeView1->Refresh(sShellTreeView1->Selected());
    RefreshTreeBars();
    fw::TTreeNode* parent = sShellTreeView1->Selected();
    if (!parent) return;
    for (int i = 0; i < parent->Count(); ++i) {
        fw::TTreeNode* child = parent->Item(i);
        TmvShellFolder* folder = static_cast<TmvShellFolder*>(child->Data());
        // Matches on the full path, then selects the new node and opens its name for editing, so
        // the user can rename it at once.
        if (folder && folder->PathName() == name) {
            child->SetSelected(true);
            if (sShellTreeView1->CanFocus()) sShellTreeView1->SetFocus();
            sShellTreeView1->ExpandNode(child);
            child->EditText();
            sShellTreeView1->SetPath(name);
            break;
        }
    }
}

void TPathDialogForm::Publish(fw::TPublisher<TPathDialogForm>& p) {
    p.Method("sShellTreeView1Change", &TPathDialogForm::sShellTreeView1Change);
    p.Method("sBitBtn1Click", &TPathDialogForm::sBitBtn1Click);
    p.Method("sBitBtn2Click", &TPathDialogForm::sBitBtn2Click);
    p.Method("sBitBtn3Click", &TPathDialogForm::sBitBtn3Click);
    p.Method("BtnOnClick", &TPathDialogForm::BtnOnClick);
}

// ---- TsPathDialog ----

bool TsPathDialog::Execute() {
    std::string p = path_;
    // A path of "." or a missing directory counts as no start folder, and the tree's first node is
    // selected instead.
    if (p == "." || !fw::DirectoryExists(p)) p.clear();
    if (!noChangeDir_ && !p.empty()) fw::SetCurrentDir(p);
    auto owned = std::make_unique<TPathDialogForm>(fw::Application);
    CompoundState().PathDialogForm = owned.get();
    // Runs on each way out, including Cancel and exceptions. The form is destroyed first, so the
    // shared pointer is still set while its destructor runs.
    const auto free = fw::OnScopeExit([&] {
        owned.reset();
        CompoundState().PathDialogForm = nullptr;
    });
    TPathDialogForm* form = CompoundState().PathDialogForm;
    form->InitLngCaptions();
    form->sBitBtn3->SetVisible((dialogOptions_ & (1u << sdAllowCreate)) != 0);
    if (showRootBtns_) {
        form->sScrollBox1->SetVisible(true);
        form->sLabel1->SetVisible(true);
        // Makes room on the left for the root buttons. With a scroll box 100 wide, the shift is
        // 104 and a tree at 8 moves to 112. The form is widened before UpdateAnchors, so the right
        // anchors set there act only on later resizing.
        const int shift = form->sScrollBox1->Width() + 4;
        form->sShellTreeView1->SetLeft(form->sShellTreeView1->Left() + shift);
        form->sBitBtn1->SetLeft(form->sBitBtn1->Left() + shift);
        form->sBitBtn2->SetLeft(form->sBitBtn2->Left() + shift);
        form->SetWidth(form->Width() + form->sScrollBox1->Width() + GetSystemMetrics(SM_CXFRAME) + 4);
        form->GenerateButtons();
    } else {
        form->sScrollBox1->SetVisible(false);
        form->sLabel1->SetVisible(false);
    }
    form->UpdateAnchors();
    form->sShellTreeView1->BoundLabel()->SetCaption(caption_);
    form->sShellTreeView1->SetRoot(root_);
    if (!p.empty()) {
        try {
            form->sShellTreeView1->SetPath(p);
        } catch (const fw::Exception&) {
            // A folder the shell cannot show opens the tree at its root.
        }
    } else if (fw::TTreeNode* first = form->sShellTreeView1->Items()->GetFirstNode()) {
        first->SetSelected(true);
    }
    // Called directly so that OK and Create match the final selection before the form shows, even
    // if no change event came.
    form->sShellTreeView1Change(form->sShellTreeView1, form->sShellTreeView1->Selected());
    if (form->ShowModal() != fw::mrOk) return false;
    p = form->sShellTreeView1->Path();
    // Cancel leaves the stored path untouched. After OK, it is replaced only by a directory that
    // exists.
    if (!p.empty() && fw::DirectoryExists(p)) path_ = p;
    return true;
}

void TsPathDialog::Publish(fw::TPublisher<TsPathDialog>& p) {
    p.Str("Path", &TsPathDialog::Path, &TsPathDialog::SetPath);
    p.Str("Root", &TsPathDialog::Root, &TsPathDialog::SetRoot);
    p.Str("Caption", &TsPathDialog::Caption, &TsPathDialog::SetCaption);
    p.Bool("NoChangeDir", &TsPathDialog::NoChangeDir, &TsPathDialog::SetNoChangeDir).SetDefault(0);
    p.Bool("ShowRootBtns", &TsPathDialog::ShowRootBtns, &TsPathDialog::SetShowRootBtns).SetDefault(0);
    // The default 7 is 1 + 2 + 4, all three options on; Execute tests only sdAllowCreate, which
    // shows the Create button.
    p.Set("DialogOptions", {"sdAllowCreate", "sdPerformCreate", "sdPrompt"}, &TsPathDialog::DialogOptions,
          &TsPathDialog::SetDialogOptions)
        .SetDefault(7);
}

}  // namespace skin
