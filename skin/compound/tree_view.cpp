/*
 * Puts the skin on a native tree view: the system control lays out and paints the nodes, and the
 * selected one is then painted over from an off-screen bitmap. Messages enter through WndProc,
 * where SkinCommand answers skin commands first; the rest go through the shared skin handling,
 * when the tree is skinned, and the framework's, and the bound label follows last. Loaded hooks
 * the item drawing and keeps the user's handler, which the hook calls before its own work. The
 * scroll handler is brought up to date after loading, showing and a skin refresh.
 */
#include "skin/compound/tree_view.h"

#include <cstring>

#include "framework/graphics/colors.h"
#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/messages.h"
#include "platform/controls/commctrl.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/skinned_control.h"
#include "skin/controls/skinned_edit.h"
#include "skin/core/messages.h"
#include "skin/core/skin_look.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/sb_utils.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/text_paint.h"
#include "skin/windows/scroll_refresh.h"

namespace skin {

void RegisterTreeView() {
    fw::RegisterClasses<TsTreeView>();
}

fw::TTreeNode* GetNodeByText(fw::TCustomTreeView* Tree, const std::string& Text) {
    if (Tree == nullptr) return nullptr;
    fw::TTreeNodes* items = Tree->Items();
    for (int i = 0; i < items->Count(); ++i) {
        fw::TTreeNode* node = items->Item(i);
        if (mvSameText(node->Text(), Text)) return node;
    }
    return nullptr;
}

// The skin data is made before the label, because the label is given a pointer to it.
TsTreeView::TsTreeView(fw::TComponent* AOwner)
    : fw::TTreeView(AOwner), skinData_(std::make_unique<TsCtrlSkinData>(this, true)) {
    skinData_->CtrlCode = 96;
    // Only the frame: the tree paints its own background, not its parent's picture.
    skinData_->ParentUpdated = {.Wait = TParentUpdatedAnswer::pwParent, .FrameOnly = true};
    // The default applies only while no section is set, so a section already chosen is kept.
    if (skinData_->SkinSection().empty()) skinData_->SetSkinSection("EDIT");
    boundLabel_ = std::make_unique<TsBoundLabel>(this, skinData_.get());
    skinData_->Loaded();
}

TsTreeView::~TsTreeView() {
    // The scroll handler goes first, while the skin data and the label still exist. The label is
    // freed next, before the skin data it points to.
    FreeHandler();
    // The item handler points at this object: the event must not outlive it.
    OnAdvancedCustomDrawItem = SavedCustomDrawItem;
    boundLabel_.reset();
}

// Clearing the pointer makes a second call do nothing.
void TsTreeView::FreeHandler() {
    if (scrollHandler_ == nullptr) return;
    TmvMainWnd::DestroyHandler(scrollHandler_);
    scrollHandler_ = nullptr;
}

void TsTreeView::Loaded() {
    fw::TTreeView::Loaded();
    skinData_->Loaded();
    RefreshTreeScrolls(skinData_.get(), scrollHandler_);
    if ((ComponentState() & fw::csDesigning) != 0) return;
    const fw::TTVAdvancedCustomDrawItemEvent own(this, &TsTreeView::SkinCustomDrawItem);
    // If Loaded runs again the hook is already in place. Saving it then would make
    // SavedCustomDrawItem point to SkinCustomDrawItem, which would call itself without end.
    if (OnAdvancedCustomDrawItem == own) return;
    SavedCustomDrawItem = OnAdvancedCustomDrawItem;
    OnAdvancedCustomDrawItem = own;
}

// Runs for each item and stage the tree reports. The user's handler sees them all and can end the
// work by clearing DefaultDraw; the skin acts only on the selected node, after the native drawing
// is done.
void TsTreeView::SkinCustomDrawItem(fw::TCustomTreeView* Sender, fw::TTreeNode* Node,
                                    fw::TCustomDrawState State, fw::TCustomDrawStage Stage, bool& PaintImages,
                                    bool& DefaultDraw) {
    if ((ComponentState() & fw::csDesigning) != 0) return;
    DefaultDraw = true;
    if (SavedCustomDrawItem) {
        SavedCustomDrawItem(Sender, Node, State, Stage, PaintImages, DefaultDraw);
        if (!DefaultDraw) return;
    }
    if (!skinData_->Skinned() || Node == nullptr || Node != Selected() || Stage != fw::cdPostPaint) return;
    PaintSelection(Node, State);
}

// Builds background, text and any disabled look in a bitmap of the item's size and copies it to
// the tree in one step, so the half-painted item is never on screen. An item at 100,40 to 160,56
// gives a 60 by 16 bitmap, with its text between x 2 and 59, copied back to 100,40.
void TsTreeView::PaintSelection(fw::TTreeNode* Node, fw::TCustomDrawState State) {
    TsSkinManager* m = skinData_->GetSkinManager();
    TsSkinLook* look = LookOf(m);
    if (m == nullptr || !HandleAllocated()) return;
    win::RECT R{};
    const win::HTREEITEM id = Node->ItemId();
    static_assert(sizeof id <= sizeof R);
    std::memcpy(static_cast<void*>(&R), &id, sizeof id);  // the item goes in, its rectangle comes out
    // The 1 asks for the rectangle of the text alone, so the node's image and expand button stay
    // as the native tree drew them. The message returns 0 when the item is not visible, and then
    // there is nothing to paint.
    if (win::SendMessage(Handle(), win::TVM_GETITEMRECT, 1, reinterpret_cast<win::LPARAM>(&R)) == 0) return;
    const int w = R.right - R.left, h = R.bottom - R.top;
    if (w <= 0 || h <= 0) return;
    std::unique_ptr<fw::TBitmap> bmp = CreateBmp32(w, h);
    TCacheInfo CI;
    CI.FallbackColor = fw::ColorToRGB(Color());
    // Two kinds of focus are used: the item's draw state picks the plain highlight colours, while
    // the focus of the tree itself picks the skin state and the focus frame.
    const bool focused = (State & fw::cdsFocused) != 0;
    const bool treeFocused = Focused();
    const int selIndex = look->GetSkinIndex("SELECTION");
    const win::RECT whole{0, 0, w, h};
    // A skin without a SELECTION section still gets a marked node, filled with the skin's
    // highlight colour. The text step below makes the same choice, so text and background match.
    if (!look->IsValidSkinIndex(selIndex)) {
        FillDC(bmp->Canvas()->Handle(), whole, look->GetHighLightColor(focused));
    } else {
        PaintItem(selIndex, "SELECTION", CI, true, treeFocused ? 1 : 0, whole, win::POINT{0, 0}, bmp.get(),
                  m);
    }
    fw::TCanvas* canvas = bmp->Canvas();
    canvas->Font()->Assign(Canvas()->Font());
    win::RECT TR{2, 0, w - 1, h};
    const win::UINT flags =
        win::DT_NOPREFIX | win::DT_NOCLIP | win::DT_EXPANDTABS | win::DT_SINGLELINE | win::DT_VCENTER;
    const std::string text = Node->Text();
    if (!look->IsValidSkinIndex(selIndex)) {
        canvas->Font()->SetColor(look->GetHighLightFontColor(focused));
        canvas->Brush()->SetStyle(fw::bsClear);
        mvDrawText(canvas->Handle(), text, TR, flags);
        if (treeFocused) {
            const win::RECT fr{0, 0, w, h};
            win::DrawFocusRect(canvas->Handle(), &fr);
        }
    } else {
        mvWriteTextEx(canvas, &text, true, TR, flags, selIndex, treeFocused, m);
    }
    if (!Enabled()) BmpDisabledKind(bmp.get(), dkBlended, Parent(), CI, win::POINT{R.left + 3, R.top + 3});
    win::HDC dc = Canvas()->Handle();
    if (dc != nullptr) win::BitBlt(dc, R.left, R.top, w, h, canvas->Handle(), 0, 0, win::SRCCOPY);
}

// True means the message is finished and WndProc stops at once; false lets it travel on. A new,
// removed or refreshed skin that does not concern this tree's skin data returns false.
bool TsTreeView::SkinCommand(fw::TMessage& m) {
    if (m.Msg != SM_MORVANTCMD) return false;
    const bool own = IsOwnSkinChange(m, skinData_.get());
    switch (SkinCommandOf(m.WParam)) {
        case SKC_NEWSKIN:
            if (!own) return false;
            CommonWndProc(m, skinData_.get());
            return true;
        case SKC_REMOVESKIN:
            if (!own) return false;
            // The scroll handler is taken off before the shared code handles the removal. Without
            // a window handle null is passed, so that no window is created just to be unhooked.
            UninitializeMVScroll(HandleAllocated() ? Handle() : nullptr, true, false, scrollHandler_);
            CommonWndProc(m, skinData_.get());
            // Back to the system colours, except where the user has set a custom colour or font.
            if (!skinData_->CustomColor()) SetColor(fw::clWindow);
            if (!skinData_->CustomFont()) Font()->SetColor(fw::clWindowText);
            return true;
        case SKC_REFRESH:
            if (!own) return false;
            if (skinData_->Skinned()) {
                TsSkinArrays* mgr = SkinOf(skinData_->GetSkinManager());
                const TsGeneralData& s = *mgr->SectionAt(skinData_->SectionIndex);
                if (!skinData_->CustomColor()) SetColor(static_cast<fw::TColor>(s.Color));
                if (!skinData_->CustomFont()) Font()->SetColor(static_cast<fw::TColor>(s.FontColor.Color));
            }
            // Done even when the tree is not skinned.
            RefreshTreeScrolls(skinData_.get(), scrollHandler_);
            return true;
        case SKC_PARENTUPDATED:
            // The described answer, asked before the readiness checks: skinned or not, the wait ends.
            return skinData_->AnswerParentUpdated();
        default:
            return AnswerSkinQuery(m);
    }
}

// A command that SkinCommand answers goes no further. For the rest the framework's handling runs
// inside Survives, and nothing of this object may be touched once that reports the tree freed.
void TsTreeView::WndProc(fw::TMessage& m) {
    if (SkinCommand(m)) return;
    if (ControlIsReady(this) && skinData_->Skinned()) {
        switch (m.Msg) {
            case win::WM_MOVE:
            case fw::CM_VISIBLECHANGED:
            case fw::CM_ENABLEDCHANGED:
                // Marked before the message is passed on, so painting caused by its handling
                // already finds the background out of date.
                skinData_->BackgroundStale = true;
                break;
            case win::WM_SETREDRAW:
                // WM_SETREDRAW with 0 stops drawing and puts the skin data in its updating state;
                // 1 ends it.
                skinData_->SetUpdating(m.WParam != 1);
                break;
            default:
                break;
        }
        CommonWndProc(m, skinData_.get());
        // The change or exit that the inherited handling reports may free the tree.
        if (!fw::Survives(this, [&] { fw::TTreeView::WndProc(m); })) return;
        // Comes after the framework has dealt with the change, so the scroll bars are refreshed
        // for the new showing state.
        if (m.Msg == fw::CM_SHOWINGCHANGED) RefreshTreeScrolls(skinData_.get(), scrollHandler_);
    } else if (!fw::Survives(this, [&] { fw::TTreeView::WndProc(m); })) {
        return;
    }
    // The label does not follow the tree's Enabled.
    if (m.Msg != fw::CM_ENABLEDCHANGED) BoundLabelFollows(m, this, boundLabel_.get(), dkBlended);
}

// Both objects are published with a getter alone, as the tree owns them and they are not to be
// replaced.
void TsTreeView::Publish(fw::TPublisher<TsTreeView>& p) {
    p.Object<TsCtrlSkinData>("SkinData", &TsTreeView::SkinData);
    p.Object<TsBoundLabel>("BoundLabel", &TsTreeView::BoundLabel);
}

}  // namespace skin
