/*
 * Shared workings of the skinned combo boxes: painting the button into the cache bitmap, sorting
 * key and edit messages, deciding hover changes, answering skin commands and hooking the drop-down
 * list. The free functions take the control's state as arguments, and TsComboControl supplies it
 * from its own fields. The list's window handle and its handler form a pair: TakeList fills both,
 * ReleaseComboList clears both, and the list is let go before the combo's window or the control
 * itself goes.
 */
#include "skin/controls/combo_common.h"

#include <algorithm>
#include <memory>

#include "framework/rtl/free_watch.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/skinned_control.h"
#include "skin/core/skin_look.h"
#include "skin/core/utils.h"
#include "skin/forms/sb_utils.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"
#include "skin/windows/combo_wnd.h"

namespace skin {

// A null handler means no list is hooked, so a second call does nothing. Both arguments are
// references, so the caller's pair is cleared too.
void ReleaseComboList(win::HWND& ListWnd, TmvComboListWnd*& Handler) {
    if (Handler == nullptr) return;
    // The list window may already be destroyed, so its style is changed only while the handle is
    // still valid.
    if (win::IsWindow(ListWnd)) {
        const auto style = static_cast<win::DWORD>(win::GetWindowLongPtr(ListWnd, win::GWL_STYLE));
        win::SetWindowLongPtr(ListWnd, win::GWL_STYLE,
                              static_cast<win::LONG_PTR>((style & ~win::WS_THICKFRAME) | win::WS_BORDER));
    }
    // The call works on a base-typed copy, so Handler keeps the old address until it is cleared
    // below.
    TmvScrollWnd* handler = Handler;
    UninitializeMVScroll(ListWnd, true, false, handler);
    Handler = nullptr;
    ListWnd = nullptr;
}

// Falls back to 16 pixels when there is no skin or no usable glyph image, so callers can centre
// with the result without checking it.
int ComboGlyphHeight(const TsCommonData* SkinData) {
    TsSkinArrays* m = SkinOf(SkinData->GetSkinManager());
    if (!SkinData->Skinned() || m == nullptr || m->ConstIndexes.ComboGlyph < 0 ||
        !m->IsValidImgIndex(m->ConstIndexes.ComboGlyph))
        return 16;
    return HeightOfImage(*m->MaskAt(m->ConstIndexes.ComboGlyph));
}

// State is 0 normal, 1 hot or 2 pressed. B places the button, while Height is the whole control's
// height and centres the glyph vertically.
void PaintComboButton(TsCommonData* SkinData, const win::RECT& B, int State, int Height) {
    TsSkinManager* m = SkinData->GetSkinManager();
    TsSkinArrays* skin = SkinOf(m);
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    if (m == nullptr || cache == nullptr) return;
    if (B.right <= B.left) return;
    const TConstantSkinData& c = skin->ConstIndexes;
    if (c.ComboBtnIndex >= 0) {
        // The button is drawn into the cache with the cache's own earlier content as background,
        // so that content is copied first; otherwise source and target would be the same bitmap.
        std::unique_ptr<fw::TBitmap> under = CreateBmpLike(cache);
        win::BitBlt(under->Canvas()->Handle(), 0, 0, cache->Width(), cache->Height(),
                    cache->Canvas()->Handle(), 0, 0, win::SRCCOPY);
        PaintItem(c.ComboBtnIndex, "COMBOBTN", MakeCacheInfo(under.get()), true, State, B, win::POINT{0, 0},
                  cache, m, c.ComboBtnTexture, c.ComboBtnHotTexture);
    }
    if (c.ComboGlyph >= 0 && skin->IsValidImgIndex(c.ComboGlyph)) {
        const TsMaskData& g = *skin->MaskAt(c.ComboGlyph);
        // One cell of the strip, with max avoiding a division by zero. A 48 pixel strip of 3
        // images gives 16; in a button from 100 to 120, x is 100 + (20 - 16) / 2 = 102.
        const int gw = (g.R.right - g.R.left) / std::max<int>(1, g.ImageCount);
        const int x = B.left + (B.right - B.left - gw) / 2;
        const int y = (Height - ComboGlyphHeight(SkinData)) / 2;
        DrawSkinGlyph(cache, win::POINT{x, y}, State, 1, g, MakeCacheInfo(cache));
    }
}

// As key codes, 32 to 40 run from space through the arrow keys and 65 to 90 are the letters. Tab
// (9), Enter (13) and Escape (27) fall outside and give false, as does WM_CHAR with any key.
bool IsReadOnlyStoppedKey(const fw::TMessage& m) {
    switch (m.Msg) {
        case win::WM_KEYDOWN:
        case win::WM_SYSKEYDOWN:
        case win::WM_SYSCHAR:
        case fw::CN_KEYDOWN:
        case fw::CN_SYSKEYDOWN:
        case fw::CN_SYSCHAR: {
            const win::WPARAM key = m.WParam;
            return (key >= 32 && key <= 40) || key == 57 || (key >= 65 && key <= 90);
        }
        default:
            return false;
    }
}

// Judges by the message number alone, whatever the key. WM_COPY is not listed, so copying does not
// count as editing.
bool IsEditingMessage(win::UINT Msg) {
    switch (Msg) {
        case win::WM_KEYDOWN:
        case win::WM_KEYUP:
        case win::WM_CHAR:
        case win::WM_SYSKEYUP:
        case win::WM_CUT:
        case win::WM_PASTE:
        case win::WM_CLEAR:
        case win::WM_UNDO:
        case fw::CN_KEYDOWN:
        case fw::CN_CHAR:
        case fw::CN_SYSKEYDOWN:
        case fw::CN_SYSCHAR:
            return true;
        default:
            return false;
    }
}

// Returns whether the hover look really changes, leaving Hovered for the caller to set. PtInRect
// excludes the right and bottom edges: with a window from 10 to 110, a cursor at x = 110 has left.
bool ComboHoverChanges(fw::TWinControl* Control, TsCommonData* SkinData, bool Enter) {
    if (!Enter && Control->HandleAllocated()) {
        win::POINT p{};
        win::GetCursorPos(&p);
        win::RECT wr{};
        win::GetWindowRect(Control->Handle(), &wr);
        if (win::PtInRect(&wr, p)) return false;  // the mouse went over the inner edit
    }
    if (Enter && SkinData->Hovered) return false;
    if (Enter) {
        if (TsSkinManager* sm = SkinData->GetSkinManager()) LookOf(sm)->SetActiveControl(Control->Handle());
    }
    return true;
}

// True means the command is answered and the caller should stop; false lets it travel on. Skin
// changes that are not this control's own give false before anything is touched.
bool ComboSkinCommand(fw::TMessage& m, fw::TWinControl* Control, TsCommonData* SkinData, win::HWND& ListWnd,
                      TmvComboListWnd*& Handler) {
    if (m.Msg != SM_MORVANTCMD) return false;
    const bool own = IsOwnSkinChange(m, SkinData);
    switch (SkinCommandOf(m.WParam)) {
        case SKC_NEWSKIN:
            if (!own) return false;
            CommonWndProc(m, SkinData);
            if (Handler != nullptr) Handler->Dispatch(m);
            return true;
        case SKC_REMOVESKIN:
            if (!own) return false;
            CommonWndProc(m, SkinData);
            // Colours marked as custom survive the skin's removal; the others return to the system
            // window colours.
            if (!SkinData->CustomColor()) Control->SetColor(fw::clWindow);
            if (!SkinData->CustomFont()) Control->Font()->SetColor(fw::clWindowText);
            ReleaseComboList(ListWnd, Handler);
            return true;
        case SKC_PARENTUPDATED:
            // The described answer, asked before the readiness checks: skinned or not, the wait ends.
            return SkinData->AnswerParentUpdated();
        case SKC_ISSKINNED:
            m.Result = 1;
            return true;
        case SKC_MOUSELEAVE:
            // Another control is hot now: a box the mouse has already left has nothing to undo. Its
            // OnMouseLeave may delete the box: the command is answered then, nothing goes on.
            if (SkinData->Hovered &&
                !fw::Survives(Control, [Control] { Control->Perform(fw::CM_MOUSELEAVE, 0, 0); }))
                return true;
            return false;
        default:
            return false;
    }
}

template <class Base>
TsComboControl<Base>::TsComboControl(fw::TComponent* AOwner, int CtrlCode)
    : Base(AOwner), skinData_(std::make_unique<TsCtrlSkinData>(this, true)) {
    skinData_->CtrlCode = CtrlCode;
    skinData_->ParentUpdated = {TParentUpdatedAnswer::pwParent};
    if (skinData_->SkinSection().empty()) skinData_->SetSkinSection("COMBOBOX");
    boundLabel_ = std::make_unique<TsBoundLabel>(this, skinData_.get());
}

// The label was given raw pointers to this control and its skin data, so it is freed while both
// still exist.
template <class Base>
TsComboControl<Base>::~TsComboControl() {
    ReleaseList();
    boundLabel_.reset();
}

// The base call comes first so that the window exists when the skin data loads. This runs again
// whenever the window is recreated.
template <class Base>
void TsComboControl<Base>::CreateWnd() {
    Base::CreateWnd();
    skinData_->Loaded();
}

// The list is released before its owner's window is destroyed. A handle left in listWnd_ would
// make TakeList refuse the list of the next window.
template <class Base>
void TsComboControl<Base>::DestroyWnd() {
    ReleaseList();
    Base::DestroyWnd();
}

template <class Base>
void TsComboControl<Base>::SetDisabledKind(TsDisabledKind Value) {
    if (Value == disabledKind_) return;
    disabledKind_ = Value;
    skinData_->Invalidate();
}

template <class Base>
void TsComboControl<Base>::SetShowButton(bool Value) {
    if (Value == showButton_) return;
    showButton_ = Value;
    skinData_->Invalidate();
}

// Pressed wins over hot, so a held button keeps its pressed look under the mouse.
template <class Base>
void TsComboControl<Base>::PaintButton() {
    PaintComboButton(skinData_.get(), ButtonRect(), pressed_ ? 2 : (ControlIsActive(skinData_.get()) ? 1 : 0),
                     this->Height());
}

// LParam carries the list's window handle. Only the first list is taken; later messages are
// ignored until it is released.
template <class Base>
void TsComboControl<Base>::TakeList(const fw::TMessage& Message, bool Simple) {
    if (this->HasState(fw::csLoading) || listWnd_ != nullptr || Message.LParam == 0) return;
    listWnd_ = reinterpret_cast<win::HWND>(Message.LParam);
    listHandler_ = TmvMainWnd::Create<TmvComboListWnd>(listWnd_, nullptr, skinData_->GetSkinManager(), "EDIT",
                                                       true, Simple);
}

// The member bodies live in this source file, so another base class needs its own line here to
// link.
template class TsComboControl<fw::TCustomComboBox>;
template class TsComboControl<fw::TCustomComboBoxEx>;

}  // namespace skin
