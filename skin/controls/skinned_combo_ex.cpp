/*
 * Paints an extended combo box, whose items carry images and indents, from the current skin. The
 * closed box is composed into a cached bitmap, frame first, then button, then current item, and
 * copied to the screen; list rows are drawn one at a time through the same item routine. Messages
 * of the outer window arrive in WndProc, those of the windows inside it in ComboWndProc, and both
 * share the stale flag that decides whether the bitmap is rebuilt before the next copy. State
 * changes therefore set that flag before asking for a redraw. Handlers run by the framework may
 * free the control, so members are touched afterwards only once Survives has confirmed it.
 */
#include "skin/controls/skinned_combo_ex.h"

#include <algorithm>
#include <string>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "platform/controls/combobox.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/combo_common.h"
#include "skin/controls/skinned_control.h"
#include "skin/controls/skinned_edit.h"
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

// Tells the closed box's field from a list row. WMDrawItem tests the same bit in the system's
// itemState and passes it on, and PrepareCache sets it itself when it draws the field.
constexpr unsigned kComboExEdit = 0x1000;
constexpr unsigned kFocus = 0x10;
constexpr unsigned kSelected = 0x1;
constexpr std::uint16_t kInFocusChange = 0x1000;  // StateFlags bit: a focus change is running

}  // namespace

TsCustomComboBoxEx::TsCustomComboBoxEx(fw::TComponent* AOwner) : TsComboControl(AOwner, 1) {}

void TsCustomComboBoxEx::CreateParams(fw::TCreateParams& Params) {
    fw::TCustomComboBoxEx::CreateParams(Params);
    // Added after the framework has filled in Params, so its own style bits are kept. Owner
    // drawing is what makes the system send the WM_DRAWITEM messages that WMDrawItem answers.
    Params.Style |= win::CBS_OWNERDRAWVARIABLE;
}

void TsCustomComboBoxEx::CreateWnd() {
    TsComboControl::CreateWnd();
    // The extended combo box is a host window around a real combo box, its first child. The child
    // exists only once the base call has made the window, and the handle is fetched again here
    // whenever the window is recreated.
    inner_ = win::GetWindow(Handle(), win::GW_CHILD);
    if (skinData_->Skinned()) {
        TsSkinArrays* m = SkinOf(skinData_->GetSkinManager());
        // The section's colour, as a skin refresh sets it: the edit part is filled with it.
        if (!skinData_->CustomColor())
            SetColor(m != nullptr && skinData_->SectionIndex >= 0
                         ? m->SectionAt(skinData_->SectionIndex)->Color
                         : GetControlColor(this));
        // A font colour is set only when the section is known; unlike the background above, there
        // is no fallback, so without a section the font keeps its colour.
        if (!skinData_->CustomFont() && m != nullptr && skinData_->SectionIndex >= 0)
            Font()->SetColor(m->SectionAt(skinData_->SectionIndex)->FontColor.Color);
    }
}

// The button sits inside the border, at the right or, for right-to-left reading, at the left. With
// a 120 by 24 control, a border of 2 and a scroll bar width of 17, it spans x 101 to 118 and y 2
// to 22, or x 2 to 19 when mirrored. Without a button the width is 0, but left stays meaningful
// (118 here), so the field in PrepareCache widens by itself.
win::RECT TsCustomComboBoxEx::ButtonRect() const {
    const int w = (Style() == fw::csExSimple || !showButton_) ? 0 : win::GetSystemMetrics(win::SM_CXVSCROLL);
    const int left = BiDiMode() != fw::bdLeftToRight ? BrdWidth() : Width() - w - BrdWidth();
    return win::RECT{left, BrdWidth(), left + w, Height() - BrdWidth()};
}

// Gives null when nothing is selected (index -1) or the index lies past the end of the items;
// callers must test for it.
fw::TComboExItem* TsCustomComboBoxEx::GetSelectedItem() const {
    const int i = ItemIndex();
    if (i < 0 || i >= ItemsEx()->Count()) return nullptr;
    return ItemsEx()->Items(i);
}

// The keyboard focus normally rests in the inner combo box or its edit, so all three handles are
// compared. When none matches, the HasFocus flag kept by SkinnedMessage decides.
bool TsCustomComboBoxEx::Focused_() {
    const win::HWND f = win::GetFocus();
    // The null test matters: with no focused window, an inner_ that is still null would otherwise
    // count as a match.
    if (f != nullptr && HandleAllocated() &&
        (f == Handle() || f == inner_ || (EditHandle() != nullptr && f == EditHandle())))
        return true;
    return skinData_->HasFocus;
}

void TsCustomComboBoxEx::RedrawInner() {
    // Must come before the redraw: RDW_UPDATENOW paints before RedrawWindow returns, and the inner
    // box's WM_PAINT rebuilds the bitmap only if it finds this flag set.
    skinData_->BackgroundStale = true;
    if (inner_ != nullptr)
        win::RedrawWindow(inner_, nullptr, nullptr, win::RDW_UPDATENOW | win::RDW_INVALIDATE);
}

// ---- Painting ----------------------------------------------------------------------------------------

void TsCustomComboBoxEx::PrepareCache() {
    InitCacheBmp(skinData_.get());
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    const TCacheInfo back = GetParentCache(skinData_.get());
    const int state = ControlIsActive(skinData_.get()) ? 1 : 0;
    if (Style() == fw::csExSimple) {
        // With csExSimple only the field is painted, not the list below it. Item -1 asks the combo
        // box for the height of its selection field; a height of 16, also the fallback without an
        // inner window, gives a bitmap 24 pixels high.
        const int h = (inner_ != nullptr ? static_cast<int>(win::SendMessage(inner_, win::CB_GETITEMHEIGHT,
                                                                             static_cast<win::WPARAM>(-1), 0))
                                         : 16) +
                      8;
        cache->SetHeight(h);
        PaintItem(skinData_.get(), back, true, state, win::RECT{0, 0, Width(), h}, win::POINT{Left(), Top()},
                  cache, false);
    } else {
        PaintItem(skinData_.get(), back, true, state, win::RECT{0, 0, Width(), Height()},
                  win::POINT{Left(), Top()}, cache, false);
        if (showButton_) PaintButton();
        const win::RECT b = ButtonRect();
        // The field is what the button leaves free. For a 120 by 24 control with its button at x
        // 101 to 118 it is {3, 3, 100, 21}; mirrored, with the button at x 2 to 19, it is {20, 3,
        // 119, 21}.
        const win::RECT r = BiDiMode() != fw::bdLeftToRight
                                ? win::RECT{b.right - b.left + 3, 3, Width() - 1, Height() - 3}
                                : win::RECT{3, 3, b.left - 1, Height() - 3};
        unsigned st = kComboExEdit;
        // GetFocus gives null while another program's window is active, so the highlight goes out
        // then even if HasFocus is still set.
        if (win::GetFocus() != nullptr && Focused_() && Style() == fw::csExDropDownList && Enabled())
            st |= kSelected | kFocus;
        // The null DC makes the item land in the cache. The frame has to be there already, because
        // a field item starts from a copy of the pixels beneath it.
        DrawSkinItem(ItemIndex(), r, nullptr, st);
    }
    // Runs after the item is drawn, so that its image and text take the disabled look together
    // with the frame.
    if (!Enabled()) BmpDisabledKind(cache, disabledKind_, Parent(), back, win::POINT{Left(), Top()});
    skinData_->BackgroundStale = false;
}

// Copies the cache to DC, or to the control's own window when DC is null. A DC handed in stays the
// caller's and is not released.
void TsCustomComboBoxEx::WMPaint(win::HDC DC) {
    if (!HandleAllocated()) return;
    if (skinData_->BackgroundStale) PrepareCache();
    UpdateCorners(skinData_.get(), 0);
    const bool own = DC == nullptr;
    win::HDC dc = own ? win::GetDC(Handle()) : DC;
    const win::HDC src = skinData_->CacheBitmap->Canvas()->Handle();
    // From the opening of the list until it closes only the button's pixels are copied, and the
    // field keeps what is on the screen.
    if (pressed_) {
        const win::RECT b = ButtonRect();
        win::BitBlt(dc, b.left, b.top, b.right - b.left, b.bottom - b.top, src, b.left, b.top, win::SRCCOPY);
    } else {
        win::BitBlt(dc, 0, 0, Width(), Height(), src, 0, 0, win::SRCCOPY);
    }
    if (own) win::ReleaseDC(Handle(), dc);
}

// Composes one item in a temporary bitmap whose origin is the corner of R, then copies it in a
// single step, which avoids flicker. A null DC means the cache. The result is true even when
// nothing could be drawn, so WMDrawItem reports the message as handled.
bool TsCustomComboBoxEx::DrawSkinItem(int Index, const win::RECT& R, win::HDC DC, unsigned State) {
    const int w = R.right - R.left, h = R.bottom - R.top;
    TsSkinManager* m = skinData_->GetSkinManager();
    TsSkinLook* look = LookOf(m);
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    if (w <= 0 || h <= 0 || m == nullptr || cache == nullptr) return true;
    const bool editPart = (State & kComboExEdit) != 0;
    const bool selected = (State & kSelected) != 0;
    const bool focused = (State & kFocus) != 0;
    // An index of -1 is normal for an empty selection: item stays null and just the background, or
    // the typed text, is drawn.
    const bool validItem = Index >= 0 && Index < ItemsEx()->Count();
    fw::TComboExItem* item = validItem ? ItemsEx()->Items(Index) : nullptr;

    const int selection = look->GetSkinIndex("SELECTION");
    // The section picks the text colours. A selected row, or a selected field of a
    // csExDropDownList box, uses SELECTION; other fields use the control's own section and other
    // rows EDIT. An index below 0 means the skin lacks the section, and system or font colours
    // step in further down.
    int section = -1;
    if (selected && (!editPart || Style() == fw::csExDropDownList))
        section = selection;
    else if (editPart)
        section = skinData_->SectionIndex;
    else
        section = look->GetSkinIndex("EDIT");
    const bool paintSelection = selected && (!editPart || Style() == fw::csExDropDownList);

    std::unique_ptr<fw::TBitmap> bmp = CreateBmp32(w, h);
    fw::TCanvas* bc = bmp->Canvas();
    bc->Font()->Assign(Font());
    const win::HDC bdc = bc->Handle();
    win::RECT l{0, 0, w, h};
    // A field keeps the skinned frame already in the cache as its background; a list row has none
    // and is filled with the control's colour.
    if (editPart)
        win::BitBlt(bdc, 0, 0, w, h, cache->Canvas()->Handle(), R.left, R.top, win::SRCCOPY);
    else
        FillDC(bdc, l, Color());

    if (!editPart && item != nullptr && item->Indent() >= 0) {
        // Each indent level is 10 pixels: level 2 starts the content at x 20. In a row 100 wide,
        // level 12 is cut to 100, which leaves no room, so the blank row is copied and the method
        // ends. The field ignores indents, and a negative indent moves nothing.
        const int indent = std::min(w, item->Indent() * 10);
        FillDC(bdc, win::RECT{0, 0, indent, h}, Color());
        l.left += indent;
        if (l.left >= l.right) {
            win::BitBlt(DC != nullptr ? DC : cache->Canvas()->Handle(), R.left, R.top, w, h, bdc, 0, 0,
                        win::SRCCOPY);
            return true;
        }
    }
    const int imageWidth = Images() != nullptr ? Images()->Width() : 0;
    const std::string text = item != nullptr ? item->Caption() : std::string();
    if (paintSelection) {
        if (Style() != fw::csExDropDown) {
            if (selection < 0)
                FillDC(bdc, l, look->GetHighLightColor(true));
            else
                PaintItem(selection, "SELECTION", MakeCacheInfo(bmp.get()), true, focused ? 1 : 0, l,
                          win::POINT{0, 0}, bmp.get(), m);
        } else {
            FillDC(bdc, l, Color());
            if (selection >= 0) {
                // Only the text is highlighted, not the image.
                const int from = imageWidth > 0 ? l.left + 2 + imageWidth + 2 : l.left;
                win::SIZE ts{};
                win::GetTextExtentPoint32(bdc, text.c_str(), static_cast<int>(text.size()), &ts);
                // Traced with 16-pixel images, no indent and a text 40 wide: the highlight runs
                // from 2 + 16 + 2 = 20 to 20 + 40 + 8 = 68, cut at the row's right edge. The text
                // itself starts at 22, two pixels inside it.
                const win::RECT hr{from, l.top, std::min(l.right, from + ts.cx + 8), l.bottom};
                PaintItem(selection, "SELECTION", MakeCacheInfo(bmp.get()), true, focused ? 1 : 0, hr,
                          win::POINT{0, 0}, bmp.get(), m);
            } else {
                FillDC(bdc, win::RECT{0, 0, w, h}, look->GetHighLightColor(true));
            }
        }
    } else if (!editPart) {
        FillDC(bdc, l, Color());
    }
    // DT_NOPREFIX shows an ampersand in a caption as it is, and DT_VCENTER works only together
    // with DT_SINGLELINE.
    win::UINT flags =
        win::DT_NOPREFIX | win::DT_NOCLIP | win::DT_EXPANDTABS | win::DT_SINGLELINE | win::DT_VCENTER;
    win::InflateRect(&l, -2, -2);
    if (Images() != nullptr) {
        const int column = l.bottom - l.top;
        int index = -1;
        // The selected image is used in the field only, and a negative one falls back to the
        // ordinary image.
        if (item != nullptr)
            index =
                editPart && item->SelectedImageIndex() >= 0 ? item->SelectedImageIndex() : item->ImageIndex();
        // An index outside the image list draws nothing, yet the image's width is still skipped
        // below, so captions with and without images line up. A 16-pixel image in a column 20 high
        // is set 2 pixels down.
        if (index >= 0 && index < Images()->Count())
            Images()->Draw(bc, l.left, l.top + (column - Images()->Height()) / 2, index, Enabled());
        l.left += imageWidth + 4;
    }
    if (editPart && Style() == fw::csExDropDown) {
        // An editable field shows the control's Text, not an item's caption: what was typed may
        // match no item, and then item is null.
        std::string t = Text();
        win::RECT tr{l.left - 2, l.top + 1, l.right + 2, l.bottom + 1};
        WriteTextEx(bc, &t, true, tr, (flags & ~win::DT_VCENTER) | win::DT_BOTTOM, section, focused, m);
    } else if (item != nullptr) {
        std::string t = text;
        if (section >= 0) {
            WriteTextEx(bc, &t, true, l, flags, section, focused, m);
        } else {
            // Transparent mode keeps the fill or highlight drawn before from being covered by a
            // background box behind the letters.
            win::SetBkMode(bdc, win::TRANSPARENT);
            win::SetTextColor(
                bdc, fw::ColorToRGB(selected ? look->GetHighLightFontColor(focused) : Font()->Color()));
            mvDrawText(bdc, t, l, flags);
        }
    }
    const win::HDC target = DC != nullptr ? DC : cache->Canvas()->Handle();
    win::BitBlt(target, R.left, R.top, w, h, bdc, 0, 0, win::SRCCOPY);
    // Drawn on the target after the copy, since R is in the target's coordinates. With a skin
    // section the focus is already shown by the section's state 1.
    if (focused && section < 0) win::DrawFocusRect(target, &R);
    return true;
}

// ---- Messages ----------------------------------------------------------------------------------------

win::LRESULT TsCustomComboBoxEx::WMDrawItem(const fw::TMessage& m) {
    if (!skinData_->Skinned() || m.LParam == 0) return 0;
    const auto* di = reinterpret_cast<const win::DRAWITEMSTRUCT*>(m.LParam);
    unsigned state = 0;
    if (di->itemState & kComboExEdit) state |= kComboExEdit;
    if (di->itemState & win::ODS_FOCUS) state |= kFocus;
    // A hot-tracked row is painted just like a selected one.
    if (di->itemState & (win::ODS_SELECTED | win::ODS_HOTLIGHT)) state |= kSelected;
    if (di->itemState & win::ODS_DISABLED) state |= 4;
    // The closed box is painted from the cache; its item is drawn there.
    if ((state & kComboExEdit) != 0) {
        // The flag goes first, or WMPaint would copy the old picture. The field is then drawn from
        // ItemIndex() through PrepareCache; the message's own DC and item number are not used.
        skinData_->BackgroundStale = true;
        WMPaint(nullptr);
        return 1;
    }
    // For an empty box the system sends the item number as an unsigned -1; the cast brings it back
    // to -1, which DrawSkinItem accepts.
    return DrawSkinItem(static_cast<int>(di->itemID), di->rcItem, di->hDC, state) ? 1 : 0;
}

// Handles the messages of the windows inside the control; ComboWnd tells which one is meant, and
// inner_ is the real combo box.
void TsCustomComboBoxEx::ComboWndProc(fw::TMessage& m, win::HWND ComboWnd, win::WNDPROC ComboProc) {
    if (readOnly_) {
        // Drawing is answered before the editing filter, so a read-only box still paints its
        // items.
        if (m.Msg == win::WM_DRAWITEM && WMDrawItem(m) == 1) {
            m.Result = 1;
            return;
        }
        if (IsEditingMessage(m.Msg)) return;
    }
    if (skinData_->Skinned() && !HasState(fw::csDestroying)) {
        switch (m.Msg) {
            case win::WM_SETFOCUS:
            case win::WM_KILLFOCUS: {
                TRedrawSuspended quiet(nullptr);
                // Redrawing is switched off while the framework handles the focus, so the system's
                // own look does not flash over the skinned one. It is switched on again only if
                // the control survived, because inner_ is a member.
                if (inner_ != nullptr) win::SendMessage(inner_, win::WM_SETREDRAW, win::FALSE, 0);
                // The focus change raises the control's OnEnter and OnExit, whose handlers may free it.
                if (!fw::Survives(this, [&] { fw::TCustomComboBoxEx::ComboWndProc(m, ComboWnd, ComboProc); }))
                    return;
                if (inner_ != nullptr) win::SendMessage(inner_, win::WM_SETREDRAW, win::TRUE, 0);
                return;
            }
            case win::WM_PAINT:
                if (ComboWnd == inner_) {
                    // A DC in WParam means the sender wants the picture there, so no BeginPaint is
                    // needed.
                    if (m.WParam != 0) {
                        WMPaint(reinterpret_cast<win::HDC>(m.WParam));
                    } else {
                        win::PAINTSTRUCT ps{};
                        // BeginPaint and EndPaint run even when updating is held back and nothing
                        // is copied: they validate the window, without which the system would send
                        // WM_PAINT again and again.
                        const win::HDC dc = win::BeginPaint(ComboWnd, &ps);
                        skinData_->SetUpdating(skinData_->GetUpdating());
                        if (!skinData_->UpdatingFlag) {
                            if (skinData_->BackgroundStale) PrepareCache();
                            const win::HDC src = skinData_->CacheBitmap->Canvas()->Handle();
                            // The inner box covers the whole control: its DC shows the cache.
                            win::BitBlt(dc, 0, 0, Width(), Height(), src, 0, 0, win::SRCCOPY);
                        }
                        win::EndPaint(ComboWnd, &ps);
                    }
                } else if (Enabled()) {
                    fw::TCustomComboBoxEx::ComboWndProc(m, ComboWnd, ComboProc);
                } else {
                    // A disabled edit would paint itself in system colours over the dimmed cache.
                    // Marking it valid ends its paint request with nothing drawn.
                    win::ValidateRect(ComboWnd, nullptr);
                }
                m.Result = 0;
                return;
            // Nothing is erased, so no plain background shows up between the paint request and the
            // copy of the cache.
            case win::WM_ERASEBKGND:
                m.Result = 0;
                return;
            case win::WM_NCPAINT:
                m.Result = 1;
                return;
            default:
                break;
        }
    }
    fw::TCustomComboBoxEx::ComboWndProc(m, ComboWnd, ComboProc);
}

// True means the command is finished; false lets it travel on through WndProc.
bool TsCustomComboBoxEx::SkinCommand(fw::TMessage& m) {
    if (m.Msg != SM_MORVANTCMD) return false;
    switch (SkinCommandOf(m.WParam)) {
        case SKC_REFRESH: {
            if (!IsOwnSkinChange(m, skinData_.get())) return false;
            // Comes before the colours are set, so that Skinned and SectionIndex are read as the
            // refresh leaves them.
            CommonWndProc(m, skinData_.get());
            TsSkinArrays* sm = SkinOf(skinData_->GetSkinManager());
            if (skinData_->Skinned() && sm != nullptr && skinData_->SectionIndex >= 0) {
                const TsGeneralData& s = *sm->SectionAt(skinData_->SectionIndex);
                if (!skinData_->CustomColor()) SetColor(s.Color);
                if (!skinData_->CustomFont()) Font()->SetColor(s.FontColor.Color);
            }
            // RDW_ALLCHILDREN is needed because the picture is shown by the inner child window,
            // not by the control's own.
            if (HandleAllocated())
                win::RedrawWindow(Handle(), nullptr, nullptr,
                                  win::RDW_UPDATENOW | win::RDW_ALLCHILDREN | win::RDW_INVALIDATE);
            return true;
        }
        case SKC_REPAINTNOW:
            skinData_->BackgroundStale = true;
            if (HandleAllocated())
                win::RedrawWindow(Handle(), nullptr, nullptr,
                                  win::RDW_UPDATENOW | win::RDW_ALLCHILDREN | win::RDW_INVALIDATE);
            return false;
        default:
            return CommonSkinCommand(m);
    }
}

// True means the message is dropped. WndProc asks only after skin commands and item drawing, so a
// read-only box keeps its looks.
bool TsCustomComboBoxEx::ReadOnlyFilter(fw::TMessage& m) const {
    if (!readOnly_) return false;
    if (IsReadOnlyStoppedKey(m)) return true;
    switch (m.Msg) {
        case win::WM_CHAR:
            return true;
        case win::WM_COMMAND:
        case fw::CN_COMMAND: {
            const auto code = win::HIWORD(static_cast<win::DWORD>(m.WParam));
            // The notification code is the high word of WParam. CBN_CLOSEUP is let through, as the
            // handlers for it reset pressed_.
            if (code == win::CBN_SELCHANGE || code == win::CBN_EDITCHANGE || code == win::CBN_DROPDOWN) {
                m.Result = 1;
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

// The order counts: skin commands, item drawing, the read-only filter, then skinned or plain
// handling. The bound label is updated last, and only when the control still exists.
void TsCustomComboBoxEx::WndProc(fw::TMessage& m) {
    if (SkinCommand(m)) return;
    if (m.Msg == win::WM_DRAWITEM) {
        const win::LRESULT r = WMDrawItem(m);
        if (r == 1) {
            m.Result = 1;
            return;
        }
    }
    if (ReadOnlyFilter(m)) return;
    if (!ControlIsReady(this) || !skinData_->Skinned()) {
        // The box's handlers (OnChange, OnExit) may free it.
        if (!fw::Survives(this, [&] { fw::TCustomComboBoxEx::WndProc(m); })) return;
    } else if (SkinnedMessage(m)) {
        return;
    }
    BoundLabelFollows(m, this, boundLabel_.get(), disabledKind_);
}

// Returns true when the message is done with or the control has been freed; in both cases the
// caller must touch no member. False means the control is alive and the label may follow.
bool TsCustomComboBoxEx::SkinnedMessage(fw::TMessage& m) {
    // The box focused by Tab or by the program hands the focus on to its inner combo box: the box
    // keeps its focused look (it loses it when the framework tells it that it was left).
    if (m.Msg == win::WM_KILLFOCUS && m.WParam != 0 && HandleAllocated() &&
        win::IsChild(Handle(), reinterpret_cast<win::HWND>(m.WParam))) {
        fw::TCustomComboBoxEx::WndProc(m);
        return true;
    }
    switch (m.Msg) {
        case win::WM_SETFOCUS:
        case fw::CM_ENTER:
        case win::WM_KILLFOCUS:
        case fw::CM_EXIT: {
            const bool in = m.Msg == win::WM_SETFOCUS || m.Msg == fw::CM_ENTER;
            if (in && !CanFocus()) break;
            // Closing the list or running the focus handlers can raise further focus messages.
            // Those skip this block and get the ordinary handling, so the state is set once per
            // change.
            if ((skinData_->StateFlags & kInFocusChange) != 0) break;
            skinData_->StateFlags |= kInFocusChange;
            if (!in && HandleAllocated() && DroppedDown()) SetDroppedDown(false);
            skinData_->HasFocus = in;
            skinData_->Hovered = false;
            skinData_->BackgroundStale = true;
            // OnEnter and OnExit may free the box.
            if (!fw::Survives(this, [&] { fw::TCustomComboBoxEx::WndProc(m); })) return true;
            // Cleared only after Survives, since skinData_ goes with the control, and before the
            // redraw.
            skinData_->StateFlags &= static_cast<std::uint16_t>(~kInFocusChange);
            RedrawInner();
            return true;
        }
        case win::WM_ERASEBKGND:
            m.Result = 1;
            return true;
        case win::WM_NCPAINT:
            m.Result = 0;
            return true;
        case win::WM_PAINT:
            fw::TCustomComboBoxEx::WndProc(m);
            return true;
        case win::WM_PRINT:
            skinData_->SetUpdating(false);
            // WParam of WM_PRINT is the DC to paint on.
            WMPaint(reinterpret_cast<win::HDC>(m.WParam));
            return true;
        case win::WM_SETFONT:
        case fw::CM_VISIBLECHANGED:
        case fw::CM_ENABLEDCHANGED:
        case fw::CM_COLORCHANGED:
        case fw::CM_MOUSEWHEEL:
            // Only marks the picture as old and goes on: the framework still has to take in the
            // new font, colour or state.
            skinData_->BackgroundStale = true;
            break;
        case win::WM_STYLECHANGED:
            ReleaseList();
            break;
        case win::WM_COMMAND: {
            const auto code = win::HIWORD(static_cast<win::DWORD>(m.WParam));
            if (code == win::CBN_DROPDOWN && readOnly_) return true;
            if (code == win::CBN_CLOSEUP) {
                // Reset before the redraw, because WMPaint copies no more than the button while it
                // is set.
                pressed_ = false;
                RedrawInner();
            }
            break;
        }
        case win::WM_CTLCOLORLISTBOX:
            // The list announces itself with this message before it draws, which is the moment to
            // take hold of its window.
            TakeList(m, Style() == fw::csExSimple);
            break;
        case fw::CM_MOUSEENTER:
        case fw::CM_MOUSELEAVE: {
            if (HasState(fw::csDesigning)) break;
            // While the list is open the hover state is left alone and just the framework hears of
            // the mouse.
            if (HandleAllocated() && DroppedDown()) {
                fw::TCustomComboBoxEx::WndProc(m);
                return true;
            }
            const bool enter = m.Msg == fw::CM_MOUSEENTER;
            if (!ComboHoverChanges(this, skinData_.get(), enter)) return true;
            skinData_->Hovered = enter;
            RedrawInner();
            if (!fw::Survives(this, [&] { fw::TCustomComboBoxEx::WndProc(m); })) return true;
            if (!enter) ClearGlows();
            return true;
        }
        case fw::CN_COMMAND:
            switch (win::HIWORD(static_cast<win::DWORD>(m.WParam))) {
                case win::CBN_DROPDOWN:
                    pressed_ = true;
                    skinData_->BackgroundStale = true;
                    break;
                case win::CBN_CLOSEUP:
                    skinData_->BackgroundStale = true;
                    pressed_ = false;
                    // Mouse messages during the open list did not change Hovered, so a leave is
                    // sent now to drop a hot look that may be out of date.
                    Perform(fw::CM_MOUSELEAVE, 0, 0);
                    RedrawInner();
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    if (CommonWndProc(m, skinData_.get())) return true;
    // The box's handlers (OnChange, OnSelect, OnClick) may free it: then it is done with.
    if (!fw::Survives(this, [&] { fw::TCustomComboBoxEx::WndProc(m); })) return true;
    // Comes after the framework's handling: RedrawInner paints at once and has to find the new
    // index and text in place.
    switch (m.Msg) {
        case win::CB_SETCURSEL:
        case fw::CM_TEXTCHANGED:
        case fw::CM_CHANGED:
            RedrawInner();
            break;
        default:
            // The answer is written last, so the framework's handling cannot overwrite it.
            if (SkinCommandOfMessage(m) == SKC_POPUPSTATE)
                m.Result = HandleAllocated() && DroppedDown() ? 1 : 0;
            break;
    }
    return false;
}

void TsCustomComboBoxEx::Publish(fw::TPublisher<TsCustomComboBoxEx>& p) {
    p.Object<TsBoundLabel>("BoundLabel", &TsCustomComboBoxEx::BoundLabel);
    p.Set("DisabledKind", {"dkBlended", "dkGrayed"}, &TsCustomComboBoxEx::DisabledKind,
          &TsCustomComboBoxEx::SetDisabledKind)
        .SetDefault(dkBlended);
    p.Bool("ShowButton", &TsCustomComboBoxEx::ShowButton, &TsCustomComboBoxEx::SetShowButton).SetDefault(1);
    p.Object<TsCtrlSkinData>("SkinData", &TsCustomComboBoxEx::SkinData);
    p.Bool("ReadOnly", &TsCustomComboBoxEx::ReadOnly, &TsCustomComboBoxEx::SetReadOnly).SetDefault(0);
}

}  // namespace skin
