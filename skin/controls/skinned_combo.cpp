/*
 * Paints a combo box from the loaded skin while the window itself stays an ordinary Windows combo
 * box. WndProc is the gate: read-only filtering first, then skin commands, then SkinnedMessage
 * when a skin is ready, else the inherited handling. State changes set BackgroundStale in the
 * shared skin data; the next OurPaintHandler then has PrepareCache rebuild the cached picture and
 * copies it to the window. PrepareCache and the CN_DRAWITEM messages of list rows both end in
 * DrawItem, with drawCanvas_ deciding where it paints. Event handlers may free the box, so code
 * that runs after one checks fw::Survives first.
 */
#include "skin/controls/skinned_combo.h"

#include <algorithm>
#include <functional>
#include <string>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "platform/controls/combobox.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/combo_common.h"
#include "skin/controls/skinned_control.h"
#include "skin/controls/skinned_edit.h"
#include "skin/core/core_state.h"
#include "skin/core/skin_look.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/glow.h"
#include "skin/forms/sb_utils.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/text_paint.h"
#include "skin/windows/combo_wnd.h"

namespace skin {

namespace {

// Marks a DrawItem call as painting the closed field instead of a list row. It is the bit Windows
// sets as ODS_COMBOBOXEDIT, so an owner-draw message for the field carries it too.
constexpr fw::TOwnerDrawState kComboBoxEdit = 0x1000;
constexpr int kFrame = 3;  // the frame strips the closed box keeps while its edit paints natively

}  // namespace

// The count of 16 also decides when the list gets skinned scroll bars: with 16 items it keeps its
// own, with 17 SkinnedMessage calls TakeList.
TsCustomComboBox::TsCustomComboBox(fw::TComponent* AOwner) : TsComboControl(AOwner, 3) {
    fw::TCustomComboBox::SetDropDownCount(16);
}

// The inherited call fills Params first, so the style bit is added to its result. The simple and
// the two owner-draw styles keep what the base class chose.
void TsCustomComboBox::CreateParams(fw::TCreateParams& Params) {
    fw::TCustomComboBox::CreateParams(Params);
    // The library draws every item.
    if (Style() == fw::csDropDown || Style() == fw::csDropDownList)
        Params.Style |= win::CBS_OWNERDRAWVARIABLE;
}

void TsCustomComboBox::SetDropDownCount(int Value) {
    if (Value != DropDownCount()) fw::TCustomComboBox::SetDropDownCount(Value);
}

void TsCustomComboBox::SetAlignment(fw::TAlignment Value) {
    if (Value == alignment_) return;
    alignment_ = Value;
    skinData_->Invalidate();
}

// Needs both an owner-draw style and an assigned OnDrawItem; an owner-draw box without a handler
// gets its text from DrawItem like any other. The pictures of a user-drawn box are never kept for
// reuse, because its handler may paint something different each time.
bool TsCustomComboBox::UserDrawn() const {
    return (Style() == fw::csOwnerDrawFixed || Style() == fw::csOwnerDrawVariable) && OnDrawItem;
}

// With Width 120 and a scroll bar width of 17, the button spans x 101 to 118, or 2 to 19 when
// reading right to left. A simple box or a hidden button gives a rectangle of width 0 at the same
// edge, which lets PrepareCache extend the text area over the free space.
win::RECT TsCustomComboBox::ButtonRect() const {
    const int w = (Style() == fw::csSimple || !showButton_) ? 0 : win::GetSystemMetrics(win::SM_CXVSCROLL);
    const int left = BiDiMode() != fw::bdLeftToRight ? 2 : Width() - w - 2;
    return win::RECT{left, 2, left + w, Height() - 2};
}

// The focus may sit on the box, its inner edit or its list, so all three windows are compared.
// When none has it, or no window exists yet, the HasFocus flag decides. Testing HandleAllocated
// first keeps a mere query from creating the window.
bool TsCustomComboBox::IsFocused() {
    if (HandleAllocated()) {
        const win::HWND f = win::GetFocus();
        if (f != nullptr && (f == Handle() || f == EditHandle() || f == DropDownList())) return true;
    }
    return skinData_->HasFocus;
}

win::HWND TsCustomComboBox::DropDownList() {
    // A box's window makes its list once, as it is made, and a window handle is never used again
    // for another window: the list a window gave stays its answer.
    const win::HWND h = Handle();
    // Asks again after the box's window was recreated, and also as long as the stored list handle
    // is still null.
    if (h != listOf_ || list_ == nullptr) {
        list_ = ListHandle();
        listOf_ = h;
    }
    return list_;
}

// Compares the exact text, case included, from the top: the first of several equal items wins, and
// -1 means no match.
int TsCustomComboBox::IndexOf(const std::string& Text) const {
    for (int i = 0; i < Items()->Count(); ++i)
        if (Items()->Get(i) == Text) return i;
    return -1;
}

// Only ever raises HasFocus. Clearing it is left to the focus-loss messages in SkinnedMessage, so
// an invalidation cannot drop the focused look.
void TsCustomComboBox::InvalidateImpl() {
    if (IsFocused()) skinData_->HasFocus = true;
    fw::TCustomComboBox::InvalidateImpl();
}

// ---- Messages ----------------------------------------------------------------------------------------

bool TsCustomComboBox::ReadOnlyFilter(fw::TMessage& m) const {
    // True means WndProc drops the message altogether, before the skin code or the inherited
    // handler sees it.
    if (!readOnly_) return false;
    if (IsReadOnlyStoppedKey(m)) return true;
    switch (m.Msg) {
        case win::WM_CHAR:
            return true;
        case win::WM_COMMAND:
        case fw::CN_COMMAND:
            // The notification code is in the high word of WParam, the control's id in the low
            // word. Stopping CBN_DROPDOWN alone lets a read-only box still receive its other
            // notifications, such as those about focus.
            return win::HIWORD(static_cast<win::DWORD>(m.WParam)) == win::CBN_DROPDOWN;
        default:
            return false;
    }
}

bool TsCustomComboBox::EditPaintsNatively() {
    // The test behind two decisions: whether EditWndProc lets the inner edit paint, and whether
    // HoverChange may put one picture over the whole box, the edit's area included.
    return Style() == fw::csSimple || ((skinData_->HasFocus || IsFocused()) && Enabled() && !readOnly_);
}

void TsCustomComboBox::EditWndProc(fw::TMessage& m) {
    if (readOnly_ && IsEditingMessage(m.Msg)) return;
    // The inner edit paints natively only while the box can be edited; otherwise the cached image
    // of the current item shows through.
    const bool paint = m.Msg == win::WM_PAINT || m.Msg == win::WM_ERASEBKGND || m.Msg == win::WM_NCPAINT;
    if (paint && skinData_->Skinned() && !HasState(fw::csDestroying) && !EditPaintsNatively()) {
        if (m.Msg == win::WM_PAINT) {
            // The empty BeginPaint and EndPaint pair validates the edit's update region. Without
            // it Windows would keep sending WM_PAINT for a window that never draws.
            win::PAINTSTRUCT ps{};
            win::BeginPaint(EditHandle(), &ps);
            win::EndPaint(EditHandle(), &ps);
        } else {
            // For WM_ERASEBKGND a nonzero result says the background is dealt with, so the box's
            // picture is not wiped out.
            m.Result = 1;
        }
        return;
    }
    fw::TCustomComboBox::EditWndProc(m);
}

// Returns true when the command is finished here. A refresh that IsOwnSkinChange turns down
// returns false and continues through the normal message path.
bool TsCustomComboBox::SkinCommand(fw::TMessage& m) {
    if (m.Msg != SM_MORVANTCMD) return false;
    switch (SkinCommandOf(m.WParam)) {
        case SKC_REFRESH:
            if (!IsOwnSkinChange(m, skinData_.get())) return false;
            CommonWndProc(m, skinData_.get());
            Repaint();
            return true;
        case SKC_GETAPPLICATION:
            m.Result = reinterpret_cast<win::LRESULT>(fw::Application);
            return true;
        case SKC_PREPARECACHE:
            if (skinData_->Skinned()) PrepareCache();
            return true;
        default:
            return CommonSkinCommand(m);
    }
}

// The order matters: a read-only box must lose its blocked messages before any other code acts on
// them. The bound label is updated last, and only if the box still exists and SkinnedMessage did
// not report the message as finished.
void TsCustomComboBox::WndProc(fw::TMessage& m) {
    if (ReadOnlyFilter(m)) return;
    if (SkinCommand(m)) return;
    if (!ControlIsReady(this) || !skinData_->Skinned()) {
        // The box's handlers (OnChange, OnExit) may free it.
        if (!fw::Survives(this, [&] { fw::TCustomComboBox::WndProc(m); })) return;
    } else if (SkinnedMessage(m)) {
        return;
    }
    BoundLabelFollows(m, this, boundLabel_.get(), disabledKind_);
}

// Repaints for the mouse entering or leaving, and does nothing, events included, when
// ComboHoverChanges reports no change. The flags are set before HoverState is taken, because that
// value must describe the new look. The transition uses pictures_ and the skin data, so its block
// closes before the inherited handler runs, which may free the box.
void TsCustomComboBox::HoverChange(fw::TMessage& m) {
    const bool enter = m.Msg == fw::CM_MOUSEENTER;
    if (!ComboHoverChanges(this, skinData_.get(), enter)) return;
    skinData_->Hovered = enter;
    skinData_->BackgroundStale = true;
    // As an invalidation of the box would note it, before the look is summed up.
    if (IsFocused()) skinData_->HasFocus = true;
    {
        // A box its owner draws has no look of its own to keep.
        TsHoverTransition transition(UserDrawn() ? nullptr : &pictures_, skinData_.get(), HoverState());
        // While the inner edit paints nothing of its own, the box's picture covers it whole: the
        // kept picture is put on the box's window at once, the edit's part with it.
        if (!transition.Active())
            Repaint();
        else if (EditPaintsNatively() || !transition.PaintKept([this](win::HDC dc) { OurPaintHandler(dc); }))
            transition.Repaint();
    }
    // The box's OnMouseEnter or OnMouseLeave may free it.
    if (!fw::Survives(this, [&] { fw::TCustomComboBox::WndProc(m); })) return;
    if (enter) {
        // A glow still on screen is hidden and its handle reset to -1, the value for no glow,
        // before another may be shown; otherwise its handle would be lost.
        if (skinData_->GlowHandle != -1) {
            HideGlow(skinData_->GlowHandle);
            skinData_->GlowHandle = -1;
        }
        ShowGlowingIfNeeded(skinData_.get(), false, nullptr);
    } else {
        ClearGlows();
    }
}

// True tells WndProc to stop, either because the message is fully handled or because a handler
// freed the box and no member may be touched again. False means the inherited handler has already
// run here and only the bound label is left to update.
bool TsCustomComboBox::SkinnedMessage(fw::TMessage& m) {
    switch (m.Msg) {
        case win::WM_SETFOCUS:
        case fw::CM_ENTER:
            if (!CanFocus()) break;
            skinData_->HasFocus = true;
            skinData_->Hovered = false;
            skinData_->BackgroundStale = true;
            // OnEnter may free the box.
            if (fw::Survives(this, [&] { fw::TCustomComboBox::WndProc(m); })) Repaint();
            return true;
        case win::WM_KILLFOCUS:
        case fw::CM_EXIT:
            // The list is closed while the box still counts as focused, and its CBN_CLOSEUP resets
            // the pressed button before the flags change. The handle test avoids creating a window
            // just to close a list.
            if (HandleAllocated()) SetDroppedDown(false);
            skinData_->HasFocus = false;
            skinData_->Hovered = false;
            skinData_->BackgroundStale = true;
            // OnExit may free the box.
            if (fw::Survives(this, [&] { fw::TCustomComboBox::WndProc(m); })) Repaint();
            return true;
        case win::WM_PAINT: {
            win::PAINTSTRUCT ps{};
            // BeginPaint is used to validate the window; the drawing goes to the DC in WParam or
            // to one from GetDC, which is not clipped to the update region. During an animation
            // the window is validated but nothing is drawn.
            win::BeginPaint(Handle(), &ps);
            if (!CoreState().InAnimationProcess) {
                const auto given = reinterpret_cast<win::HDC>(m.WParam);
                win::HDC dc = given != nullptr ? given : win::GetDC(Handle());
                OurPaintHandler(dc);
                if (given == nullptr) win::ReleaseDC(Handle(), dc);
            }
            win::EndPaint(Handle(), &ps);
            return true;
        }
        case win::WM_NCPAINT:
            if (CoreState().InAnimationProcess) OurPaintHandler(nullptr);
            return true;
        case win::WM_PRINT:
            // OurPaintHandler gives up while an update is in progress, which would leave the
            // printed image empty, so the flag is lowered first.
            skinData_->SetUpdating(false);
            OurPaintHandler(reinterpret_cast<win::HDC>(m.WParam));
            return true;
        case win::WM_SETFONT:
        case fw::CM_VISIBLECHANGED:
        case fw::CM_ENABLEDCHANGED:
        case fw::CM_COLORCHANGED:
        case fw::CM_MOUSEWHEEL:
            skinData_->BackgroundStale = true;
            break;
        case win::WM_COMMAND:
            if (readOnly_) return true;
            pressed_ = false;
            OurPaintHandler(nullptr);
            break;
        case win::WM_CTLCOLORLISTBOX:
            // Only a list longer than the drop-down count needs the skinned scroll bars.
            if (Items()->Count() > DropDownCount()) TakeList(m, Style() == fw::csSimple);
            break;
        case fw::CM_MOUSEENTER:
        case fw::CM_MOUSELEAVE:
            if (HasState(fw::csDesigning)) break;
            // While the list is open, hovering changes neither the flags nor the picture; the
            // inherited handler alone gets the message. Returning at once afterwards also covers a
            // handler that frees the box.
            if (HandleAllocated() && DroppedDown()) {
                fw::TCustomComboBox::WndProc(m);
                return true;
            }
            HoverChange(m);
            return true;
        case fw::CN_COMMAND:
            // Dropping down only marks the picture stale and leaves the drawing to the next paint,
            // while closing up paints the released button immediately.
            switch (win::HIWORD(static_cast<win::DWORD>(m.WParam))) {
                case win::CBN_DROPDOWN:
                    // The next paint shows the button pressed.
                    pressed_ = true;
                    skinData_->BackgroundStale = true;
                    break;
                case win::CBN_CLOSEUP:
                    pressed_ = false;
                    skinData_->BackgroundStale = true;
                    OurPaintHandler(nullptr);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    CommonWndProc(m, skinData_.get());
    // The box's handlers (OnChange, OnSelect, OnClick) may free it: then it is done with.
    if (!fw::Survives(this, [&] { fw::TCustomComboBox::WndProc(m); })) return true;
    // These repaints have to follow the inherited handler: PrepareCache reads ItemIndex, Text and
    // Enabled, which hold their new values only after it has run.
    switch (m.Msg) {
        case win::WM_SETFONT:
        case fw::CM_ENABLEDCHANGED:
            Repaint();
            break;
        case win::CB_SETCURSEL:
        case fw::CM_TEXTCHANGED:
        case fw::CM_CHANGED:
            skinData_->BackgroundStale = true;
            Repaint();
            break;
        default:
            // The answer is written after the inherited handler so that the handler cannot
            // overwrite the result.
            if (SkinCommandOfMessage(m) == SKC_POPUPSTATE)
                m.Result = HandleAllocated() && DroppedDown() ? 1 : 0;
            break;
    }
    return false;
}

// A read-only box takes the focus on a click but never passes the click on, so the list does not
// open.
void TsCustomComboBox::Dispatch(fw::TMessage& m) {
    switch (m.Msg) {
        case win::WM_LBUTTONDOWN:
            if (readOnly_) {
                SetFocus();
                return;
            }
            break;
        case win::WM_LBUTTONDBLCLK:
            if (readOnly_) {
                SetFocus();
                OnDblClick(this);
                return;
            }
            break;
        case fw::CN_DRAWITEM: {
            auto* di = reinterpret_cast<win::DRAWITEMSTRUCT*>(m.LParam);
            if (di == nullptr) break;
            // The canvas only borrows the DC that came with the message. It is detached again
            // after drawing, since the DC belongs to the sender.
            fw::TCanvas* c = Canvas();
            c->SetHandle(di->hDC);
            // For an empty box Windows sends an item id with all bits set. The cast turns it into
            // -1, which DrawItem's index checks treat as no text.
            DrawItem(static_cast<int>(di->itemID), di->rcItem,
                     static_cast<fw::TOwnerDrawState>(di->itemState));
            c->SetHandle(nullptr);
            m.Result = 1;
            return;
        }
        default:
            break;
    }
    fw::TCustomComboBox::Dispatch(m);
}

// ---- Painting ----------------------------------------------------------------------------------------

int TsCustomComboBox::CacheHeight() const {
    // A simple box shows its list below the field, so only the field is cached: an item height of
    // 16 gives 24 rows of pixels. The other styles cache the full height.
    return Style() == fw::csSimple ? ItemHeight() + 8 : Height();
}

// Shows the current picture on DC, or on the box's own window when DC is null. During an animation
// that has a print target, only calls for that target paint, so that stray paints do not disturb
// it.
void TsCustomComboBox::OurPaintHandler(win::HDC DC) {
    if (!Showing() || !HandleAllocated()) return;
    if (CoreState().InAnimationProcess && DC != skinData_->PrintTarget && skinData_->PrintTarget != nullptr)
        return;
    skinData_->SetUpdating(skinData_->GetUpdating());
    if (skinData_->UpdatingFlag) return;
    const bool own = DC == nullptr;
    win::HDC dc = own ? win::GetDC(Handle()) : DC;
    // The output of an OnDrawItem handler cannot be known to be unchanged, so a user-drawn box is
    // repainted from scratch each time.
    skinData_->BackgroundStale = skinData_->BackgroundStale || UserDrawn();
    RefreshClipped(skinData_.get(), this);
    // A hover puts the picture kept as it was shown on the window, while no cache holds another
    // image: nothing is painted, made or freed for it.
    fw::TBitmap* kept =
        skinData_->BackgroundStale && skinData_->CacheBitmap == nullptr ? pictures_.Kept() : nullptr;
    if (kept == nullptr) {
        // The flag is saved because PrepareCache clears it. It is needed again after
        // UpdateCorners, when the picture is kept once more with its corners, which the one kept
        // inside PrepareCache does not have yet.
        const bool prepare = skinData_->BackgroundStale;
        if (prepare) PrepareCache();
        UpdateCorners(skinData_.get(), 0);
        if (prepare && !UserDrawn()) pictures_.Keep(skinData_.get(), nullptr, false, true);
    }
    fw::TBitmap* image = kept != nullptr ? kept : skinData_->CacheBitmap.get();
    // A kept picture is read straight from its bitmap; the cache through its canvas.
    auto put = [&](auto src) {
        // When the inner edit is live, copying the whole picture would paint over its text. Only
        // the frame strips and the button are copied then; a simple box gets just the strips.
        const bool editFocused = Style() == fw::csDropDown && IsFocused();
        if (Style() == fw::csSimple) {
            BitBltBorder(dc, 0, 0, Width(), image->Height(), src, 0, 0, kFrame);
        } else if (editFocused) {
            BitBltBorder(dc, 0, 0, Width(), Height(), src, 0, 0, kFrame);
            const win::RECT b = ButtonRect();
            BitBltCopy(dc, b.left, b.top, b.right - b.left, b.bottom - b.top, src, b.left, b.top);
        } else {
            BitBltCopy(dc, 0, 0, Width(), image->Height(), src, 0, 0);
        }
    };
    if (kept != nullptr)
        put(kept->HandleToRead());
    else
        put(image->Canvas()->Handle());
    if (own) win::ReleaseDC(Handle(), dc);
    if (kept == nullptr) ReleasePaintedCache(skinData_.get());
}

// Packs everything that changes the look into one number: flags in bits 0 to 5, Style in 6 to 8,
// the item index in 9 to 16 and 14 bits of the text's hash in 17 to 30, so the result is never
// negative. Hovered, enabled and with a button gives 1 + 8 + 32 = 41, and item 2 adds 1024. An
// index of -1 fills its field with 255. Style has room for values up to 7; a new flag needs bits
// of its own.
int TsCustomComboBox::HoverState() {
    // What the field shows: a drop-down box's edit text whatever item is selected, else the
    // selected item.
    const bool edit = Style() == fw::csDropDown;
    const int index = edit ? -1 : ItemIndex();
    const std::size_t text =
        std::hash<std::string>{}(index >= 0 && index < Items()->Count() ? Items()->Get(index) : Text());
    return (skinData_->Hovered ? 1 : 0) | (skinData_->HasFocus ? 2 : 0) | (IsFocused() ? 4 : 0) |
           (Enabled() ? 8 : 0) | (pressed_ ? 16 : 0) | (showButton_ ? 32 : 0) |
           (static_cast<int>(Style()) << 6) | ((index & 0xFF) << 9) | (static_cast<int>(text & 0x3FFF) << 17);
}

// Takes a kept picture of the same look if there is one. Otherwise it builds the picture in
// layers, each over the last: skin background, field content, button, then the disabled effect.
void TsCustomComboBox::PrepareCache() {
    if (!UserDrawn() && pictures_.Restore(skinData_.get())) return;
    InitCacheBmp(skinData_.get());
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    const int h = CacheHeight();
    if (cache->Height() != h) cache->SetHeight(h);
    const TCacheInfo back = GetParentCache(skinData_.get());
    PaintItem(skinData_.get(), back, true, ControlIsActive(skinData_.get()) ? 1 : 0,
              win::RECT{0, 0, Width(), h}, win::POINT{Left(), Top()}, cache, false);
    if (Style() != fw::csSimple) {
        // The field content stays 3 pixels inside the frame and ends 1 pixel before the button.
        // With Width 120, a button from 101 to 118 and height 21, it is {3, 3, 100, 18}.
        const win::RECT b = ButtonRect();
        const win::RECT r = BiDiMode() != fw::bdLeftToRight ? win::RECT{b.right + 1, 3, Width() - 3, h - 3}
                                                            : win::RECT{3, 3, b.left - 1, h - 3};
        fw::TOwnerDrawState state = kComboBoxEdit;
        const bool list = Style() != fw::csDropDown;
        // Only styles without an editable field show the focused item as selected. In a drop-down
        // box the inner edit shows its own selection.
        if (IsFocused() && list) state |= fw::odSelected | fw::odFocused;
        // Directs DrawItem into the cache for this one call. It must be null again afterwards, or
        // later list rows would be painted into the cache instead of on the list.
        drawCanvas_ = cache->Canvas();
        DrawItem(ItemIndex(), r, state);
        drawCanvas_ = nullptr;
        if (showButton_) PaintButton();
    }
    // Runs last so that text and button are dimmed together with the background. A user-drawn box
    // is left out, which leaves the disabled look to its handler.
    if (!Enabled() && !UserDrawn())
        BmpDisabledKind(cache, disabledKind_, Parent(), back, win::POINT{Left(), Top()});
    skinData_->BackgroundStale = false;
    if (!UserDrawn()) pictures_.Keep(skinData_.get());
}

// Fills the row before looking at the index, so an empty box or an index out of range still leaves
// a clean background, plus the focus rectangle if asked for.
void TsCustomComboBox::DrawUnskinnedItem(int Index, const win::RECT& Rect, fw::TOwnerDrawState State) {
    fw::TCanvas* c = Canvas();
    const bool selected = (State & fw::odSelected) != 0;
    c->Brush()->SetColor(selected ? fw::clHighlight : Color());
    c->Brush()->SetStyle(fw::bsSolid);
    c->FillRect(Rect);
    c->Font()->Assign(Font());
    if (selected) c->Font()->SetColor(fw::clHighlightText);
    if (Index >= 0 && Index < Items()->Count()) {
        if ((Style() == fw::csOwnerDrawFixed || Style() == fw::csOwnerDrawVariable) && OnDrawItem) {
            OnDrawItem(this, Index, Rect, State);
        } else {
            win::RECT r = Rect;
            r.left += 2;
            win::SetBkMode(c->Handle(), win::TRANSPARENT);
            win::SetTextColor(c->Handle(), fw::ColorToRGB(c->Font()->Color()));
            mvDrawText(c->Handle(), Items()->Get(Index), r,
                       win::DT_NOPREFIX | win::DT_SINGLELINE | win::DT_VCENTER);
        }
    }
    if ((State & fw::odFocused) != 0) win::DrawFocusRect(c->Handle(), &Rect);
}

void TsCustomComboBox::DrawItem(int Index, const win::RECT& Rect, fw::TOwnerDrawState State) {
    if (!skinData_->Skinned()) {
        // Without a skin there is no cache to fill, so only calls that paint straight to the
        // control's canvas draw anything.
        if (drawCanvas_ == nullptr) DrawUnskinnedItem(Index, Rect, State);
        return;
    }
    const int w = Rect.right - Rect.left, h = Rect.bottom - Rect.top;
    if (w <= 0 || h <= 0) return;
    TsSkinManager* m = skinData_->GetSkinManager();
    TsSkinLook* look = LookOf(m);
    fw::TCanvas* target = drawCanvas_ != nullptr ? drawCanvas_ : Canvas();
    const bool editPart = (State & kComboBoxEdit) != 0;
    const bool selected = (State & fw::odSelected) != 0;
    const bool focused = (State & fw::odFocused) != 0;
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    // The field copies the skinned background already in the cache, so its text stands on the
    // skin's texture. List rows have no such background and start from a flat colour.
    const bool cacheReady = editPart && cache != nullptr && drawCanvas_ != nullptr;

    // The item is composed off screen in coordinates starting at 0, 0 and copied over in one step
    // at the end, which avoids flicker.
    std::unique_ptr<fw::TBitmap> bmp = CreateBmp32(w, h);
    fw::TCanvas* bc = bmp->Canvas();
    bc->Font()->Assign(Font());
    if (cacheReady)
        win::BitBlt(bc->Handle(), 0, 0, w, h, cache->Canvas()->Handle(), Rect.left, Rect.top, win::SRCCOPY);
    else
        FillDC(bc->Handle(), win::RECT{0, 0, w, h}, editPart ? Color() : look->GetActiveEditColor());
    // A negative index means the skin has no SELECTION section. Selected items then get a flat
    // highlight colour, the highlight font colour and a focus rectangle instead of the skinned
    // selection.
    const int selection = look->GetSkinIndex("SELECTION");
    if (selected) {
        if (selection >= 0)
            PaintItem(selection, "SELECTION", MakeCacheInfo(bmp.get()), true,
                      (focused || Style() == fw::csDropDown) ? 1 : 0, win::RECT{0, 0, w, h}, win::POINT{0, 0},
                      bmp.get(), m);
        else
            FillDC(bc->Handle(), win::RECT{0, 0, w, h}, look->GetHighLightColor(focused));
    }
    if (!UserDrawn()) {
        win::UINT flags =
            win::DT_NOPREFIX | win::DT_NOCLIP | win::DT_EXPANDTABS | win::DT_SINGLELINE | win::DT_VCENTER;
        if (alignment_ == fw::taRightJustify && BiDiMode() != fw::bdLeftToRight) flags |= win::DT_RIGHT;
        if (BiDiMode() != fw::bdLeftToRight) flags |= win::DT_RTLREADING;
        win::RECT r{2, 0, w - 2, h};
        // The field of a drop-down box shows the typed text, which need not match any item, so
        // Index is ignored here.
        if (editPart && Style() == fw::csDropDown) {
            std::string text = Text();
            r.left = 0;
            mvWriteTextEx(bc, &text, true, r, flags, skinData_.get(), ControlIsActive(skinData_.get()));
        } else if (Index >= 0 && Index < Items()->Count()) {
            std::string text = Items()->Get(Index);
            if (selected && selection >= 0) {
                mvWriteTextEx(bc, &text, true, r, flags, selection, focused, m);
            } else if (editPart && !selected) {
                mvWriteTextEx(bc, &text, true, r, flags, skinData_.get(), ControlIsActive(skinData_.get()));
            } else {
                const fw::TColor colour = selected
                                              ? look->GetHighLightFontColor(focused)
                                              : (editPart ? Font()->Color() : look->GetActiveEditFontColor());
                win::SetBkMode(bc->Handle(), win::TRANSPARENT);
                win::SetTextColor(bc->Handle(), fw::ColorToRGB(colour));
                mvDrawText(bc->Handle(), text, r, flags);
            }
            if (focused && selection < 0) {
                const win::RECT fr{0, 0, w, h};
                win::DrawFocusRect(bc->Handle(), &fr);
            }
        }
    } else if (Index >= 0 && Index < Items()->Count()) {
        // The event paints through the control's canvas, R keeping its coordinates.
        fw::TCanvas* own = Canvas();
        // During CN_DRAWITEM the canvas is attached to the message's DC, so that handle is saved
        // and put back; the final copy still needs it as its target.
        const win::HDC previous = own->HandleAllocated();
        own->SetHandle(bc->Handle());
        win::POINT old{};
        // Shifts the origin so that the handler can draw with the coordinates in Rect: for a Rect
        // starting at 3, 3, that point lands on pixel 0, 0 of the bitmap.
        win::SetWindowOrgEx(bc->Handle(), Rect.left, Rect.top, &old);
        OnDrawItem(this, Index, Rect, State);
        // The origin must be restored before the closing BitBlt, which reads the bitmap from 0, 0
        // in logical coordinates and would otherwise copy from a shifted place.
        win::SetWindowOrgEx(bc->Handle(), old.x, old.y, nullptr);
        own->SetHandle(previous);
    }
    win::BitBlt(target->Handle(), Rect.left, Rect.top, w, h, bc->Handle(), 0, 0, win::SRCCOPY);
}

// BoundLabel and SkinData are published with a getter alone: their own properties can be set
// through them, but the objects themselves are not replaced.
void TsCustomComboBox::Publish(fw::TPublisher<TsCustomComboBox>& p) {
    p.Enum("Alignment", {"taLeftJustify", "taRightJustify", "taCenter"}, &TsCustomComboBox::Alignment,
           &TsCustomComboBox::SetAlignment)
        .SetDefault(fw::taLeftJustify);
    p.Object<TsBoundLabel>("BoundLabel", &TsCustomComboBox::BoundLabel);
    p.Set("DisabledKind", {"dkBlended", "dkGrayed"}, &TsCustomComboBox::DisabledKind,
          &TsCustomComboBox::SetDisabledKind)
        .SetDefault(dkBlended);
    p.Object<TsCtrlSkinData>("SkinData", &TsCustomComboBox::SkinData);
    p.Bool("ReadOnly", &TsCustomComboBox::ReadOnly, &TsCustomComboBox::SetReadOnly).SetDefault(0);
}

}  // namespace skin
