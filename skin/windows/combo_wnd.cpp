/*
 * Paints combo boxes and the lists that belong to them, laying the skinned frame and button over
 * what the control draws itself. TmvComboBoxWnd::mvWndProc sends paint, print and colour requests
 * to its own methods and the rest to TmvEditWnd. The list's window becomes known with the first
 * WM_CTLCOLORLISTBOX, and OnCtlColorListBox then creates a TmvComboListWnd for it, which lives
 * until FreeList. PaintButton works from a copy of the skin data's cache, so the cache must exist
 * before the button can be drawn. TmvWWComboBoxWnd takes another path and looks for list boxes
 * among the host's child controls.
 */
#include "skin/windows/combo_wnd.h"

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/colors.h"
#include "framework/graphics/graphics.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/messages.h"
#include "framework/vcl/stdctrls.h"
#include "platform/controls/combobox.h"
#include "platform/controls/listbox.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/messages.h"
#include "skin/core/skin_look.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/forms_state.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"
#include "skin/windows/scroll_refresh.h"
#include "skin/windows/windows_state.h"

namespace skin {

namespace {

win::DWORD StyleOf(win::HWND h) {
    return static_cast<win::DWORD>(win::GetWindowLongPtr(h, win::GWL_STYLE));
}
win::DWORD ExStyleOf(win::HWND h) {
    return static_cast<win::DWORD>(win::GetWindowLongPtr(h, win::GWL_EXSTYLE));
}
// The combo box types are numbers (1 simple, 2 drop-down, 3 drop-down list), so the type is masked
// and compared; testing bit 1 alone would also accept the drop-down list.
bool IsSimple(win::HWND h) {
    return (StyleOf(h) & win::CBS_TYPEMASK) == win::CBS_SIMPLE;
}
// A 120 by 24 window with B = 17 gives {101, 2, 118, 22}, and {2, 2, 19, 22} with right-to-left
// reading. B = 0 gives an empty rectangle at the edge, which PaintButton skips and which leaves
// the text the whole width.
win::RECT ButtonBox(win::HWND h, int B) {
    win::RECT wr{};
    win::GetWindowRect(h, &wr);
    const int W = wr.right - wr.left, H = wr.bottom - wr.top;
    const int left = (ExStyleOf(h) & win::WS_EX_RTLREADING) ? 2 : W - B - 2;
    return win::RECT{left, 2, left + B, H - 2};
}

}  // namespace

// ---- TmvComboBoxWnd ---------------------------------------------------------------------------------------

TmvComboBoxWnd::TmvComboBoxWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                               const std::string& SkinSection, bool Repaint)
    : TmvEditWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint) {}

// The handler owns both the list's handler and the brush it answers colour requests with, so both
// end here, the list first while its brush still exists.
TmvComboBoxWnd::~TmvComboBoxWnd() {
    FreeList();
    if (listBrush_ != nullptr) win::DeleteObject(listBrush_);
}

// Clearing both fields returns the combo box to its first state: PaintButton no longer sees an
// open list, and the next WM_CTLCOLORLISTBOX attaches a new handler. Calling it again without a
// list does nothing.
void TmvComboBoxWnd::FreeList() {
    if (ListHandler != nullptr) {
        TmvScrollWnd* h = ListHandler;
        UninitializeMVScroll(ListHandler->WndHandle, true, false, h);
        ListHandler = nullptr;
    }
    ListHandle = nullptr;
}

// Asks the window itself, so the answer holds even when WndExtent has not been refreshed.
int TmvComboBoxWnd::WindowHeight() const {
    win::RECT wr{};
    win::GetWindowRect(WndHandle, &wr);
    return wr.bottom - wr.top;
}

win::RECT TmvComboBoxWnd::ButtonRect() {
    // CBS_DROPDOWN is 2, a bit that the drop-down list (3) also has and the simple type (1) lacks,
    // so a simple combo box gets a button of width 0.
    const int B = (StyleOf(WndHandle) & win::CBS_DROPDOWN) ? win::GetSystemMetrics(win::SM_CXVSCROLL) : 0;
    return ButtonBox(WndHandle, B);
}

int TmvComboBoxWnd::ButtonHeight() const {
    TsSkinArrays* m = SkinOf(SkinData->GetSkinManager());
    if (m == nullptr || !m->IsValidImgIndex(m->ConstIndexes.ComboGlyph)) return 16;
    const TsMaskData& g = *m->MaskAt(m->ConstIndexes.ComboGlyph);
    // An image with a mask has its rows stacked, MaskType + 1 of them: a rectangle 32 pixels high
    // with MaskType 1 gives a glyph of 16. Without a valid glyph 16 is assumed.
    return (g.R.bottom - g.R.top) / (g.MaskType + 1);
}

// Draws the button on a copy of the cache and sends only the button's rectangle to DC, whose
// coordinates must be those of the whole window. Nothing happens without a cache, so one has to be
// prepared first.
void TmvComboBoxWnd::PaintButton(win::HDC DC) {
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    TsSkinManager* m = SkinData->GetSkinManager();
    TsSkinArrays* skin = SkinOf(m);
    if (DC == nullptr || cache == nullptr || m == nullptr) return;
    int S = 0;
    // An open list outranks hovering and focus, so the button stays pressed (2) for as long as the
    // list is visible.
    if (ListHandle != nullptr && win::IsWindowVisible(ListHandle))
        S = 2;
    else if (ControlIsActive(SkinData) ||
             (DefaultManager != nullptr && LookOf(DefaultManager)->ActiveControl == WndHandle))
        S = 1;
    const win::RECT R = ButtonRect();
    if (R.right <= R.left || R.bottom <= R.top) return;
    // Working on a copy keeps the cache free of the button, so a later call in another state
    // starts from the same background.
    std::unique_ptr<fw::TBitmap> B = CreateBmpLike(cache);
    win::BitBlt(B->Canvas()->Handle(), 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0,
                win::SRCCOPY);
    const TConstantSkinData& c = skin->ConstIndexes;
    if (c.ComboBtnIndex >= 0)
        PaintItem(c.ComboBtnIndex, "COMBOBTN", MakeCacheInfo(B.get()), true, S, R, win::POINT{0, 0}, B.get(),
                  m, c.ComboBtnTexture, c.ComboBtnHotTexture);
    if (skin->IsValidImgIndex(c.ComboGlyph)) {
        const TsMaskData& g = *skin->MaskAt(c.ComboGlyph);
        // The image holds its states side by side, so its width is divided by their number; a
        // count of 0 is taken as 1 to avoid dividing by zero.
        const int gw = (g.R.right - g.R.left) / std::max<int>(1, g.ImageCount);
        // A 9-pixel glyph in a button from 101 to 118 starts at 101 + (17 - 9) / 2 = 105; a
        // 16-pixel one in a 24-pixel window starts at y = 4.
        const int x = R.left + (R.right - R.left - gw) / 2;
        const int y = (WindowHeight() - ButtonHeight()) / 2;
        DrawSkinGlyph(B.get(), win::POINT{x, y}, S, 1, g, MakeCacheInfo(B.get()));
    }
    win::BitBlt(DC, R.left, R.top, R.right - R.left, R.bottom - R.top, B->Canvas()->Handle(), R.left, R.top,
                win::SRCCOPY);
}

// Redraws from the cache as it stands, without preparing it. The window's device context is needed
// because ButtonRect counts from the window's corner, not the client area's.
void TmvComboBoxWnd::RepaintButton() {
    if (win::HDC dc = win::GetWindowDC(WndHandle)) {
        PaintButton(dc);
        win::ReleaseDC(WndHandle, dc);
    }
}

// Writes the text into the cache for OnPrint, which does not ask the control to draw itself.
void TmvComboBoxWnd::PaintText() {
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    if (cache == nullptr) return;
    fw::TCanvas* cv = cache->Canvas();
    if (SkinData->HostControl != nullptr) cv->Font()->Assign(SkinData->HostControl->Font());
    const int H = WindowHeight();
    const win::RECT btn = ButtonRect();
    // Leaves a 3-pixel frame and stops at the button: for a 120 by 24 window with a 17-pixel
    // button that is {3, 3, 101, 21}, mirrored to {19, 3, 117, 21}.
    const win::RECT TR = (ExStyleOf(WndHandle) & win::WS_EX_RTLREADING)
                             ? win::RECT{btn.right, 3, WndExtent.cx - 3, H - 3}
                             : win::RECT{3, 3, btn.left, H - 3};
    std::string text;
    // A negative answer means no item is selected; the text then comes from the window, which
    // covers text typed by the user.
    const auto sel = static_cast<int>(win::SendMessage(WndHandle, win::CB_GETCURSEL, 0, 0));
    if (sel >= 0) {
        // The item's length first: an item of any length is read whole.
        const auto len = static_cast<int>(win::SendMessage(WndHandle, win::CB_GETLBTEXTLEN, sel, 0));
        // Zero and the error value -1 both leave the text empty. The buffer has one character more
        // than the length, for the closing zero.
        if (len > 0) {
            std::vector<char> buf(static_cast<std::size_t>(len) + 1, '\0');
            const auto got = static_cast<int>(win::SendMessage(WndHandle, win::CB_GETLBTEXT, sel,
                                                               reinterpret_cast<win::LPARAM>(buf.data())));
            // The copied count is held to the announced length, so the string cannot reach past
            // the item's text in the buffer.
            if (got > 0) text.assign(buf.data(), static_cast<std::size_t>(std::min(got, len)));
        }
    } else {
        text = win::GetWindowTextString(WndHandle);
    }
    const bool dropList = (StyleOf(WndHandle) & win::CBS_TYPEMASK) == win::CBS_DROPDOWNLIST;
    const bool focused = win::GetFocus() == WndHandle;
    // Only a drop-down list shows its selection highlighted here; the other types have an edit
    // field that takes the focus itself.
    if (focused && dropList) {
        FillDC(cv->Handle(), TR, fw::clHighlight);
        cv->Font()->SetColor(fw::clHighlightText);
    }
    cv->Brush()->SetStyle(fw::bsClear);
    // The text of a drop-down list is moved one pixel right and down, clear of the focus rectangle
    // drawn along TR.
    const int d = dropList ? 1 : 0;
    if (!text.empty()) cv->TextRect(TR, TR.left + d, TR.top + d, text);
    if (focused && dropList) win::DrawFocusRect(cv->Handle(), &TR);
}

// Prepares the cache for a simple combo box, covering the edit field at the top but not the list
// below it.
void TmvComboBoxWnd::PrepareSimple() {
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    if (cache == nullptr) {
        InitCacheBmp(SkinData);
        cache = SkinData->CacheBitmap.get();
        if (cache == nullptr) return;
    }
    const int w = WndExtent.cx;
    // The field's height is taken from the height of a list item plus 8, so items of 13 pixels
    // give a cache 21 pixels high. A failed or zero measure is caught by the next line for the
    // width and for a total of zero or less.
    const int h = static_cast<int>(win::SendMessage(WndHandle, win::CB_GETITEMHEIGHT, 0, 0)) + 8;
    if (w <= 0 || h <= 0) return;
    cache->SetSize(w, h);
    // In a dialog a skin that names a border colour gets a plain window-coloured field with a
    // one-pixel frame. A border colour of sFuchsia counts as none, and the section is painted
    // instead.
    TsSkinArrays* dm = SkinOf(DefaultManager);
    if (InDialog && dm != nullptr && dm->SkinGlobals() != nullptr &&
        dm->SkinGlobals()->BorderColor != static_cast<std::int32_t>(sFuchsia)) {
        fw::TCanvas* c = cache->Canvas();
        c->Brush()->SetColor(fw::clWindow);
        c->FillRect(win::RECT{0, 0, w, h});
        c->Brush()->SetColor(static_cast<fw::TColor>(dm->SkinGlobals()->BorderColor));
        c->FrameRect(win::RECT{0, 0, w, h});
        return;
    }
    PaintItem(SkinData, GetParentCache(SkinData), true, ControlIsActive(SkinData) ? 1 : 0,
              win::RECT{0, 0, w, h}, win::POINT{0, 0}, cache, true);
    SkinData->BackgroundStale = false;
}

// Lets the control paint itself first, then lays the frame and the button over it. Reversing the
// order would let the control's own border and button cover the skinned ones.
void TmvComboBoxWnd::OnPaint(fw::TMessage& Message) {
    // The parameters are needed before the geometry and the cache, and they may still be unset if
    // the paint comes early.
    if (!SkinParamsSet) SetSkinParams();
    RefreshGeometry();
    const bool simple = IsSimple(WndHandle);
    if (!PassOn(Message)) return;
    auto dc = reinterpret_cast<win::HDC>(Message.WParam);
    // Only a context fetched here is released here; one that came in WParam belongs to the sender.
    // The window's context is used because the frame lies outside the client area.
    const bool own = dc == nullptr;
    if (own) dc = win::GetWindowDC(WndHandle);
    if (dc == nullptr) return;
    if (simple) {
        PrepareSimple();
    } else {
        SkinData->BackgroundStale = true;
        // The command goes through the window and comes back to mvWndProc, which leaves the
        // preparing to the base. The stale mark set just before makes the cache due for it.
        win::SendMessage(WndHandle, SM_MORVANTCMD, win::MAKEWPARAM(0, SKC_PREPARECACHE), 0);
    }
    // Only the outer 3 pixels are copied, so the text the control has just drawn stays in place.
    if (fw::TBitmap* cache = SkinData->CacheBitmap.get())
        BitBltBorder(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, 3);
    if (!simple) PaintButton(dc);
    if (own) win::ReleaseDC(WndHandle, dc);
}

void TmvComboBoxWnd::OnCtlColorListBox(fw::TMessage& Message) {
    // Creating the handler sends messages to the list, which can ask for its colours again; the
    // flag turns such nested requests away, so no second handler is made.
    if (ListOpening) return;
    ListOpening = true;
    // Resets the flag on every way out, including the early return after the base. Left set, it
    // would block all later colour requests.
    const auto done = fw::OnScopeExit([this] { ListOpening = false; });
    if (!TmvEditWnd::mvWndProc(Message)) return;
    // The list's window is recorded once. Later requests skip the creation and only set the
    // colours.
    const bool first = ListHandle == nullptr;
    if (first && Message.LParam != 0) {
        ListHandle = reinterpret_cast<win::HWND>(Message.LParam);
        if (ListHandler == nullptr) {
            // An empty combo box creates its list handler without a repaint, which
            // TmvComboListWnd::DropsVisualStyle also takes into account.
            const bool repaint = win::SendMessage(WndHandle, win::CB_GETCOUNT, 0, 0) > 0;
            const bool noHost = SkinData->HostControl == nullptr;
            // Without a host control the dialog mode is passed on through shared state, so it is
            // set only around the creation and put back to false afterwards.
            if (noHost) FormsState().mvDlgMode = InDialog;
            ListHandler = TmvMainWnd::Create<TmvComboListWnd>(ListHandle, nullptr, SkinData->GetSkinManager(),
                                                              "EDIT", repaint, IsSimple(WndHandle));
            if (noHost) FormsState().mvDlgMode = false;
        }
    }
    // The list keeps the section's colours for as long as it is skinned, not only on its first paint.
    if (ListHandle != nullptr && ListHandler != nullptr &&
        reinterpret_cast<win::HWND>(Message.LParam) == ListHandle) {
        TmvSectionInfo info;
        // Preset to -1 so that a list that does not answer the command is told apart from section
        // 0.
        info.SectionIndex = -1;
        win::SendMessage(ListHandle, SM_MORVANTCMD, win::MAKEWPARAM(0, SKC_GETSECTIONINDEX),
                         reinterpret_cast<win::LPARAM>(&info));
        TsSkinArrays* m = SkinOf(SkinData->GetSkinManager());
        if (info.SectionIndex >= 0 && !InDialog && m != nullptr && m->IsValidSkinIndex(info.SectionIndex)) {
            const TsGeneralData& sec = *m->SectionAt(info.SectionIndex);
            auto dc = reinterpret_cast<win::HDC>(Message.WParam);
            // A negative font colour is not applied, and the text colour already in the device
            // context stays.
            if (sec.FontColor.Color >= 0)
                win::SetTextColor(dc, fw::ColorToRGB(static_cast<fw::TColor>(sec.FontColor.Color)));
            const win::COLORREF back = fw::ColorToRGB(static_cast<fw::TColor>(sec.Color));
            win::SetBkColor(dc, back);
            // The brush is kept between requests and replaced only when the colour changes, so
            // repeated painting does not create a new brush each time.
            if (listBrush_ == nullptr || listBrushColor_ != back) {
                if (listBrush_ != nullptr) win::DeleteObject(listBrush_);
                listBrush_ = win::CreateSolidBrush(back);
                listBrushColor_ = back;
            }
            // The system uses the returned brush after this call ends, so it must stay alive; the
            // destructor deletes the last one.
            Message.Result = reinterpret_cast<win::LRESULT>(listBrush_);
        }
    }
}

// Builds the complete picture in the cache, text included, and copies all of it, whereas OnPaint
// copies only the border. The button comes last, over the finished copy.
void TmvComboBoxWnd::OnPrint(fw::TMessage& Message) {
    RefreshGeometry();
    SkinData->SetUpdating(true);
    if (!SkinParamsSet) SetSkinParams();
    // Setting the parameters may end with the handler detached, in which case its skin data is not
    // used further.
    if (Detached()) return;
    SkinData->SetUpdating(false);
    SkinData->BackgroundStale = true;
    if (IsSimple(WndHandle))
        PrepareSimple();
    else
        win::SendMessage(WndHandle, SM_MORVANTCMD, win::MAKEWPARAM(0, SKC_PREPARECACHE), 0);
    auto dc = reinterpret_cast<win::HDC>(Message.WParam);
    // Tested only now, so a print request without a device context still leaves a freshly prepared
    // cache behind.
    if (dc == nullptr) return;
    PrepareCache(SkinData, WndHandle, InDialog);
    PaintText();
    UpdateWndCorners(SkinData, 0, this);
    if (fw::TBitmap* cache = SkinData->CacheBitmap.get())
        win::BitBlt(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, win::SRCCOPY);
    PaintButton(dc);
}

// Answers false only when the base or PassOn did so; other branches end with !Detached(), so a
// caller can tell that the handler has let go of its window during the message.
bool TmvComboBoxWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough() || Detached() || SkinData == nullptr) {
        return TmvEditWnd::mvWndProc(Message);
    }
    const win::UINT msg = Message.Msg;
    if (msg == SM_MORVANTCMD) {
        const int cmd = SkinCommandOf(Message.WParam);
        // The command concerns this combo box only when it names its own skin manager; one meant
        // for another manager goes to the base like any other command.
        if (cmd == SKC_REMOVESKIN &&
            reinterpret_cast<TsSkinManager*>(Message.LParam) == SkinData->GetSkinManager()) {
            if (!TmvEditWnd::mvWndProc(Message)) return false;
            if (ListHandle != nullptr) {
                const auto st = StyleOf(ListHandle);
                // Gives the list its plain border back in place of the sizing frame. It has to
                // happen before FreeList, which clears ListHandle.
                win::SetWindowLongPtr(
                    ListHandle, win::GWL_STYLE,
                    static_cast<win::LONG_PTR>((st & ~win::WS_THICKFRAME) | win::WS_BORDER));
                FreeList();
            }
            return !Detached();
        }
        if (cmd == SKC_MOUSEENTER || cmd == SKC_MOUSELEAVE) {
            if (!TmvEditWnd::mvWndProc(Message)) return false;
            // Hovering changes the button's state, so the button alone is redrawn and the text
            // does not flicker.
            if (!Detached()) RepaintButton();
            return !Detached();
        }
        return TmvEditWnd::mvWndProc(Message);
    }
    switch (msg) {
        // After these messages the focus may have moved or the list may have closed, both of which
        // PaintButton reads, so the base goes first.
        case win::WM_SETFOCUS:
        case win::WM_KILLFOCUS:
        case win::WM_LBUTTONUP:
            if (!TmvEditWnd::mvWndProc(Message)) return false;
            if (!Detached()) RepaintButton();
            return !Detached();
        case win::WM_PAINT:
            OnPaint(Message);
            return !Detached();
        case win::WM_ERASEBKGND:
            Message.Result = 0;
            return !Detached();
        // The item is drawn by its owner; invalidating afterwards brings the skinned frame back
        // over it through OnPaint.
        case win::WM_DRAWITEM:
            if (!PassOn(Message)) return false;
            Invalidate();
            return !Detached();
        case win::WM_NCCALCSIZE:
            if (!TmvEditWnd::mvWndProc(Message)) return false;
            // Set after the base has done its calculation, and equal to the 3-pixel border OnPaint
            // copies.
            LeftEdge = 3;
            return !Detached();
        case win::WM_COMMAND:
            // Bit 1 is set in the simple (1) and drop-down list (3) types, so this branch serves
            // the plain drop-down type (2) alone. CN_COMMAND below follows the list for every
            // type.
            if ((StyleOf(WndHandle) & 1) == 0) {
                const int code = win::HIWORD(static_cast<win::DWORD>(Message.WParam));
                if (code == win::CBN_CLOSEUP) {
                    // The cache is marked stale and the button redrawn before the base handles the
                    // closing. ComboDroppedDown is shared by all combo boxes.
                    SkinData->BackgroundStale = true;
                    WindowsState().ComboDroppedDown = false;
                    RepaintButton();
                } else if (code == win::CBN_DROPDOWN) {
                    WindowsState().ComboDroppedDown = true;
                }
            }
            return TmvEditWnd::mvWndProc(Message);
        case fw::CN_COMMAND: {
            const int code = win::HIWORD(static_cast<win::DWORD>(Message.WParam));
            if (code == win::CBN_DROPDOWN) {
                WindowsState().ComboDroppedDown = true;
            } else if (code == win::CBN_CLOSEUP) {
                WindowsState().ComboDroppedDown = false;
                SkinData->BackgroundStale = true;
                RepaintButton();
            }
            return TmvEditWnd::mvWndProc(Message);
        }
        case win::WM_CTLCOLORLISTBOX:
            OnCtlColorListBox(Message);
            return !Detached();
        case win::WM_PRINT:
            OnPrint(Message);
            return !Detached();
        case fw::CM_MOUSEENTER:
        case fw::CM_MOUSELEAVE:
            // Hovered is set before the base runs so that whatever it paints already shows the new
            // state.
            SkinData->Hovered = msg == fw::CM_MOUSEENTER;
            SkinData->BackgroundStale = true;
            if (!TmvEditWnd::mvWndProc(Message)) return false;
            Invalidate();
            return !Detached();
        default:
            return TmvEditWnd::mvWndProc(Message);
    }
    return !Detached();
}

// ---- TmvComboListWnd --------------------------------------------------------------------------------------

TmvComboListWnd::TmvComboListWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                                 const std::string& SkinSection, bool Repaint, bool SimpleStyle_)
    : TmvEditWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint), SimpleStyle(SimpleStyle_) {
    win::GetWindowRect(Wnd, &WndBounds);
}

// Without a repaint the base is not even asked and the visual style stays. OnCtlColorListBox
// passes false for a combo box that has no items.
bool TmvComboListWnd::DropsVisualStyle(const std::string& SkinSection, bool Repaint) const {
    return Repaint && TmvEditWnd::DropsVisualStyle(SkinSection, Repaint);
}

void TmvComboListWnd::Attach(bool Repaint) {
    TmvEditWnd::Attach(Repaint);
    // The list may have started tracking before its first colour request attached this handler.
    ListShown = !SimpleStyle && WndHandle != nullptr && win::IsWindowVisible(WndHandle);
    // A list inside a simple combo box keeps its size; only a drop-down list is widened below.
    if (SimpleStyle || WndHandle == nullptr) return;
    // One pixel wider, and the frame recalculated. The size is the window's own when the first
    // non-client painting has not recorded it yet.
    win::RECT wr{};
    win::GetWindowRect(WndHandle, &wr);
    const int w = WndExtent.cx > 0 ? WndExtent.cx : wr.right - wr.left;
    const int h = WndExtent.cy > 0 ? WndExtent.cy : wr.bottom - wr.top;
    // A list 120 pixels wide becomes 121. SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE, so
    // the handler's own border takes effect, and SWP_NOMOVE makes the two zeros meaningless as a
    // position.
    win::SetWindowPos(WndHandle, nullptr, 0, 0, w + 1, h,
                      win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_FRAMECHANGED | win::SWP_NOCOPYBITS |
                          win::SWP_NOOWNERZORDER | win::SWP_NOSENDCHANGING);
}

void TmvComboListWnd::GeneralPath(fw::TMessage& Message) {
    // Copied first because the base may change the message. The scroll bars are updated only after
    // the base has dealt with the new size or position.
    const win::UINT msg = Message.Msg;
    if (!TmvEditWnd::mvWndProc(Message)) return;
    if (msg == win::WM_WINDOWPOSCHANGED) UpdateScrolls(this, true);
}

void TmvComboListWnd::PrepareListFrame() {
    RefreshGeometry();
    // The list of a simple combo box is painted like an edit, from its section; a drop-down list
    // gets the flat frame below.
    if (SimpleStyle) {
        SendAMessage(WndHandle, SKC_PREPARECACHE);
        return;
    }
    win::RECT R{};
    win::GetWindowRect(WndHandle, &R);
    // Section indexes and parameters are refreshed before BackColor and ListFrameColor are read,
    // so a skin change shows in the next frame.
    SkinData->UpdateIndexes();
    SetSkinParams();
    InitCacheBmp(SkinData);
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    if (cache == nullptr) return;
    cache->SetSize(R.right - R.left, R.bottom - R.top);
    fw::TCanvas* c = cache->Canvas();
    c->Brush()->SetStyle(fw::bsSolid);
    c->Brush()->SetColor(BackColor);
    c->Pen()->SetStyle(fw::psSolid);
    c->Pen()->SetColor(ListFrameColor);
    c->Rectangle(0, 0, cache->Width(), cache->Height());
    SkinData->BackgroundStale = false;
}

// Draws the frame first and the scroll bars over it. The device context is saved and restored
// around the work because Mv_NCPaint receives it and may change its settings.
void TmvComboListWnd::OnNCPaint(fw::TMessage& Message) {
    RefreshGeometry();
    PrepareListFrame();
    if (!InDialog) UpdateWndCorners(SkinData, 0, this);
    win::HDC dc = win::GetWindowDC(WndHandle);
    if (dc == nullptr) return;
    const int saved = win::SaveDC(dc);
    // Copies only a 2-pixel border; the items inside are painted by the list itself.
    if (fw::TBitmap* cache = SkinData->CacheBitmap.get())
        BitBltBorder(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, 2);
    Message.Result = Mv_NCPaint(this, WndHandle, Message.WParam, Message.LParam, -1, dc);
    // A simple list may end above the bottom of its combo box, because a list box rounds its
    // height to whole items.
    if (SimpleStyle && ParentWindow != nullptr) {
        // The part of the combo box under the list shows the background of the combo box's parent.
        const win::HWND comboParent = win::GetParent(ParentWindow);
        TmvBGInfo bg;
        if (comboParent != nullptr) GetBGInfo(&bg, comboParent, false);
        if (comboParent != nullptr && bg.AnswerKind == btCache && bg.Bmp != nullptr) {
            win::RECT combo{}, C{};
            win::GetWindowRect(ParentWindow, &combo);
            win::GetWindowRect(comboParent, &C);
            // A combo box ending at 300 with a list ending at 290 leaves a gap of 10; in a combo
            // box 150 pixels high the strip then starts at y = 140. The copy is given the full
            // height and the window's edge cuts it off.
            const int gap = combo.bottom - WndBounds.bottom;
            const win::RECT P = ParentBounds;
            const int pw = P.right - P.left, ph = P.bottom - P.top;
            if (win::HDC pdc = win::GetWindowDC(ParentWindow)) {
                win::BitBlt(pdc, 0, ph - gap, pw, ph, bg.Bmp->Canvas()->Handle(),
                            P.left - C.left + bg.Offset.x, P.top - C.top + WndExtent.cy + bg.Offset.y,
                            win::SRCCOPY);
                win::ReleaseDC(ParentWindow, pdc);
            }
        }
    }
    win::RestoreDC(dc, saved);
    win::ReleaseDC(WndHandle, dc);
}

void TmvComboListWnd::OnLButtonUp(fw::TMessage& Message) {
    RefreshGeometry();
    const win::LPARAM original = Message.LParam;
    // The button message brings client coordinates, while the hit test wants screen ones: x 5 in a
    // list whose left edge is at 200 becomes 205. Negative positions, possible while the mouse is
    // captured, survive the cast to WORD and are read back with their sign.
    const int x = win::GET_X_LPARAM(original) + WndBounds.left,
              y = win::GET_Y_LPARAM(original) + WndBounds.top;
    const win::LPARAM screen = win::MAKELPARAM(static_cast<win::WORD>(x), static_cast<win::WORD>(y));
    const auto hit = Mv_NCHitTest(this, WndHandle, Message.WParam, screen);
    // A release over a scroll bar or the frame ends here and does not reach the list, which could
    // otherwise take it as a choice or a click outside and close.
    if (hit != win::HTNOWHERE && hit != win::HTCLIENT) {
        Message.Result = Mv_LButtonUp(this, WndHandle, static_cast<win::WPARAM>(hit), screen);
        if (SimpleStyle && win::GetCapture() == WndHandle) win::ReleaseCapture();
        return;
    }
    // A part other than -1 is still pressed although the mouse has left it, for example after
    // dragging the thumb into the items. That press must be ended before the list sees the
    // release.
    if (FormsState().ScrollState.ClickedPart != -1)
        Mv_LButtonUp(this, WndHandle, static_cast<win::WPARAM>(hit), original);
    // The list may close and be destroyed while it handles the release, so its window is kept in a
    // local and tested with IsWindow afterwards.
    const win::HWND wnd = WndHandle;
    if (!PassOn(Message)) return;
    // The list gives the capture back unless it is an open drop-down that still watches the mouse
    // (the release of the press that opened it).
    if (win::IsWindow(wnd) && win::GetCapture() == wnd &&
        (SimpleStyle || !ListShown || !win::IsWindowVisible(wnd)))
        win::ReleaseCapture();
}

// The list prints its items through PassOn, then the frame and scroll bars are added.
// WM_PRINTCLIENT covers the client area alone and ends before the frame, as does a list without
// items.
void TmvComboListWnd::OnPrint(fw::TMessage& Message) {
    if (Message.WParam == 0 || !win::IsWindowVisible(WndHandle)) return;
    PrepareListFrame();
    if (!PassOn(Message)) return;
    if (Message.Msg == win::WM_PRINTCLIENT || win::SendMessage(WndHandle, win::LB_GETCOUNT, 0, 0) < 1) return;
    auto dc = reinterpret_cast<win::HDC>(Message.WParam);
    win::RECT wr{};
    win::GetWindowRect(WndHandle, &wr);
    // The border is left out while a scroll bar part is pressed or the drop-down list is tracking
    // the mouse.
    if (FormsState().ScrollState.ClickedPart == -1 && !ListShown && SkinData->CacheBitmap != nullptr)
        BitBltBorder(dc, 0, 0, wr.right - wr.left, wr.bottom - wr.top,
                     SkinData->CacheBitmap->Canvas()->Handle(), 0, 0, 3);
    Message.Result = Mv_NCPaint(this, WndHandle, Message.WParam, Message.LParam, -1, dc);
}

bool TmvComboListWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough() || Detached() || SkinData == nullptr) {
        return TmvEditWnd::mvWndProc(Message);
    }
    switch (Message.Msg) {
        // These go past TmvEditWnd straight on, so neither the edit's erasing nor its scroll
        // handling touches the list.
        case win::WM_ERASEBKGND:
        case win::WM_HSCROLL:
        case win::WM_VSCROLL:
            return PassOn(Message);
        case win::WM_NCCALCSIZE:
            Message.Result = Mv_NCCalcSize(this, WndHandle, Message.WParam, Message.LParam);
            return !Detached();
        case win::WM_NCPAINT:
            // While the handler scrolls the list itself, non-client painting takes the general
            // path and the frame is not rebuilt.
            if (SelfScrolling)
                GeneralPath(Message);
            else
                OnNCPaint(Message);
            return !Detached();
        case win::WM_NCLBUTTONDOWN:
        case win::WM_NCLBUTTONDBLCLK: {
            const auto hit = Mv_NCHitTest(this, WndHandle, Message.WParam, Message.LParam);
            // The hit found by the skin's own layout replaces the system's. Only the two scroll
            // bars act on a press; a press elsewhere in the frame is swallowed.
            Message.WParam = static_cast<win::WPARAM>(hit);
            if (hit == win::HTHSCROLL || hit == win::HTVSCROLL)
                Message.Result =
                    Mv_NCLButtonDown(this, WndHandle, Message.Msg, Message.WParam, Message.LParam);
            return !Detached();
        }
        case win::LBCB_BEGINTRACK:
            // ListShown tells OnLButtonUp to leave the capture with an open list and OnPrint to
            // leave out the border, so it is set before the message is handled.
            ListShown = true;
            GeneralPath(Message);
            return !Detached();
        case win::LBCB_ENDTRACK:
            ListShown = false;
            // The stale mark makes the frame be drawn afresh when the list opens again.
            SkinData->BackgroundStale = true;
            GeneralPath(Message);
            return !Detached();
        case win::WM_LBUTTONUP:
            OnLButtonUp(Message);
            return !Detached();
        case win::WM_PRINT:
        case win::WM_PRINTCLIENT:
            OnPrint(Message);
            return !Detached();
        default:
            GeneralPath(Message);
            return !Detached();
    }
    return !Detached();
}

// ---- TmvWWComboBoxWnd -------------------------------------------------------------------------------------

TmvWWComboBoxWnd::TmvWWComboBoxWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                                   const std::string& SkinSection, bool Repaint, fw::TWinControl* Control)
    : TmvComboBoxWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint),
      ButtonShown(Control != nullptr && GetShowButton(Control)) {}

// The handler goes in the destructor's body, while DropListSkinData, a member it paints from,
// still exists; members are destroyed only after the body.
TmvWWComboBoxWnd::~TmvWWComboBoxWnd() {
    if (DropListHandler != nullptr)
        UninitializeMVScroll(DropListHandler->WndHandle, true, false, DropListHandler);
}

// A control that is null or no TComboBox counts as having a button, although the constructor turns
// a null control into "no button" before asking. Among the TComboBox styles only csDropDown and
// csDropDownList have one.
bool TmvWWComboBoxWnd::GetShowButton(fw::TWinControl* Control) {
    if (Control == nullptr || !Control->Is<fw::TComboBox>()) return true;
    const fw::TComboBoxStyle s = static_cast<fw::TComboBox*>(Control)->Style();
    return s == fw::csDropDown || s == fw::csDropDownList;
}

// Goes by ButtonShown, fixed when the handler was made, and not by the window's style bits as the
// base does.
win::RECT TmvWWComboBoxWnd::ButtonRect() {
    return ButtonBox(WndHandle, ButtonShown ? win::GetSystemMetrics(win::SM_CXVSCROLL) : 0);
}

// Walks the host's children and gives each list box found the shared handler and skin data; with
// several list boxes DropList ends up as the last one.
void TmvWWComboBoxWnd::TakeUpDropList() {
    fw::TControl* host = SkinData->HostControl;
    if (host == nullptr || !host->Is<fw::TWinControl>()) return;
    auto* owner = static_cast<fw::TWinControl*>(host);
    for (int i = 0; i < owner->ControlCount(); ++i) {
        fw::TControl* c = owner->Controls(i);
        if (c == nullptr || !c->Is<fw::TCustomListBox>()) continue;
        DropList = static_cast<fw::TCustomListBox*>(c);
        // A detached handler no longer serves its window, so it is freed here and the next step
        // starts with new skin data.
        if (DropListHandler != nullptr && DropListHandler->Detached()) {
            TmvMainWnd::DestroyHandler(DropListHandler);
            DropListHandler = nullptr;
        }
        // A handler that still paints keeps its skin data; a new one gets a fresh one.
        if (DropListHandler == nullptr) {
            DropListSkinData = std::make_unique<TsCommonData>(DropList, true);
            DropListSkinData->HostControl = DropList;
            DropListSkinData->SetSkinSection("EDIT");
        }
        RefreshEditScrolls(DropListSkinData.get(), DropListHandler);
        // The refresh itself may hand back a detached handler. It is then freed and the refresh
        // repeated once with a null pointer, so that a new one can be made.
        if (DropListHandler != nullptr && DropListHandler->Detached()) {
            TmvMainWnd::DestroyHandler(DropListHandler);
            DropListHandler = nullptr;
            RefreshEditScrolls(DropListSkinData.get(), DropListHandler);
        }
    }
}

bool TmvWWComboBoxWnd::mvWndProc(fw::TMessage& Message) {
    // Skips OnCtlColorListBox, so no TmvComboListWnd is created for this kind of combo box; its
    // list is found by TakeUpDropList instead.
    if (Message.Msg == win::WM_CTLCOLORLISTBOX && !PassThrough()) {
        return PassOn(Message);
    }
    // Kept from before the base call, which may change the message, so that the test below sees
    // the original.
    const win::UINT msg = Message.Msg;
    const win::WPARAM wp = Message.WParam;
    if (!TmvComboBoxWnd::mvWndProc(Message)) return false;
    // A child has just been created, which may be the list. The search waits until the base is
    // done and is skipped if the handler was detached meanwhile.
    if (msg == win::WM_PARENTNOTIFY && win::LOWORD(static_cast<win::DWORD>(wp)) == win::WM_CREATE &&
        !Detached() && SkinData != nullptr)
        TakeUpDropList();
    return !Detached();
}

// A drop-down list without a host control keeps the mouse after a press, so that a click outside
// can still close it. A simple list has nothing to close and gives the mouse back, as OnLButtonUp
// does on the release.
bool TmvComboListWnd::KeepsCaptureAfterPress() const {
    return !SimpleStyle && (SkinData == nullptr || SkinData->HostControl == nullptr);
}

}  // namespace skin
