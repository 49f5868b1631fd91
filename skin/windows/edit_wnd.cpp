/*
 * Skins edit-like windows by handling their messages ahead of the inherited handler. Attach turns
 * the visual style off, saves the host control's colours and sets up the scroll bars;
 * RestoreStdParams gives colours and style back. mvWndProc sends paint, erase, frame and print
 * messages to their own methods, and most others to the base class and then to AfterBase. The
 * frame comes from a cache bitmap: BackgroundStale marks it as outdated, OnNCPaint rebuilds it and
 * CopyFrame copies its border. Calls into the base class or the host can detach the handler, so
 * Detached() is tested before members are used again.
 */
#include "skin/windows/edit_wnd.h"

#include <algorithm>

#include "framework/graphics/graphics.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/listview.h"
#include "framework/vcl/messages.h"
#include "framework/vcl/stdctrls.h"
#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "skin/core/common_data.h"
#include "skin/core/composition.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/fast32.h"
#include "skin/core/messages.h"
#include "skin/core/skin_look.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/forms_state.h"
#include "skin/graphics/fills.h"

namespace skin {

namespace {

// Null when there is no skin data to read or the section index is not valid in it; callers then
// fall back to plain colours or leave the font alone.
const TsGeneralData* SectionOf(const TsCommonData* sd) {
    TsSkinArrays* m = SkinOf(sd != nullptr ? sd->GetSkinManager() : nullptr);
    if (m == nullptr || !m->IsValidSkinIndex(sd->SectionIndex)) return nullptr;
    return m->SectionAt(sd->SectionIndex);
}

}  // namespace

TmvEditWnd::TmvEditWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                       const std::string& SkinSection, bool Repaint)
    : TmvBaseWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint) {
    SkinData->SetSkinSection(SkinSection.empty() ? std::string("EDIT") : SkinSection);
}

// Attach sets visualStylesOff_ only when this returns true, so RestoreStdParams gives the visual
// style back only to windows that lost it here.
bool TmvEditWnd::DropsVisualStyle(const std::string& SkinSection, bool /*Repaint*/) const {
    if (SkinSection == "DIALOG" || InheritsFrom("TmvGridWnd")) return false;
    return !(SkinData->CtrlCode == 10 && AeroIsEnabled());
}

void TmvEditWnd::Attach(bool Repaint) {
    if (WndHandle == nullptr) return;
    if (uxthemeLib != nullptr && Mv_SetWindowTheme != nullptr &&
        DropsVisualStyle(SkinData->SkinSection(), Repaint)) {
        // Names made of a single space match no theme, which is the usual way to switch visual
        // styles off for one window.
        Mv_SetWindowTheme(WndHandle, L" ", L" ");
        visualStylesOff_ = true;
    }
    // The host's colours must be saved before SetSkinParams overwrites them. Clearing
    // SkinParamsSet leaves that call to the first paint, erase or print.
    SaveStdParams();
    SkinParamsSet = false;
    InDialog = FormsState().mvDlgMode;
    InitializeMVScrolls(this, WndHandle, Repaint);
    // The control paints its whole client area itself, over no erased background; given back with
    // the skin. Not a list view, nor a container that erases its body in its own (skin's) colour.
    fw::TControl* host = SkinData->HostControl;
    if (host != nullptr && !host->Is<fw::TCustomListView>() &&
        (host->ControlStyle() & fw::csAcceptsControls) == 0)
        MakeHostOpaque();
}

// ---- Colours ----------------------------------------------------------------------------------------------

void TmvEditWnd::SaveStdParams() {
    // A window without a host control has no colours to save, and RestoreStdParams leaves by the
    // same test. FocusColor is looked up by name because not every host has it.
    fw::TControl* host = SkinData != nullptr ? SkinData->HostControl : nullptr;
    if (host == nullptr) return;
    SavedColor = host->Color();
    SavedFontColor = host->Font()->Color();
    if (HasProperty(host, "FocusColor"))
        SavedFocusColor = static_cast<fw::TColor>(GetIntProp(host, "FocusColor"));
}

void TmvEditWnd::RestoreStdParams() {
    // Position, size and order stay as they are; SWP_FRAMECHANGED makes the system work out the
    // frame again without the skin.
    if (win::IsWindowVisible(WndHandle))
        win::SetWindowPos(WndHandle, nullptr, 0, 0, 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_FRAMECHANGED |
                              win::SWP_NOOWNERZORDER);
    if (visualStylesOff_ && Mv_SetWindowTheme != nullptr && win::IsWindow(WndHandle)) {
        // Null names bring back the default theme. The flag is cleared so that a second call does
        // not repeat this.
        Mv_SetWindowTheme(WndHandle, nullptr, nullptr);
        visualStylesOff_ = false;
    }
    fw::TControl* host = SkinData != nullptr ? SkinData->HostControl : nullptr;
    // A host that is being destroyed must not be given new colours, since setting them would send
    // it further messages.
    if (host == nullptr || host->HasState(fw::csDestroying)) return;
    host->SetColor(SavedColor);
    host->Font()->SetColor(SavedFontColor);
    if (HasProperty(host, "FocusColor")) SetIntProp(host, "FocusColor", SavedFocusColor);
}

// PreventStyleChange stops re-entry: setting colours and fonts makes the control send messages
// that could lead back here. While it is set, FramePainting is false and paint messages go to the
// base class. Each way out after this point must run done(), or the control stays marked as
// updating.
void TmvEditWnd::SetSkinParams() {
    if (PreventStyleChange || SkinData == nullptr) return;
    SkinData->SetUpdating(true);
    PreventStyleChange = true;
    TmvBaseWnd::SetSkinParams();
    auto done = [this] {
        PreventStyleChange = false;
        SkinData->SetUpdating(false);
    };
    const TsGeneralData* sec = SectionOf(SkinData);
    if (fw::TControl* host = SkinData->HostControl) {
        // The hot colours need both an active control and a section with more than one state.
        const bool active = ControlIsActive(SkinData) && sec != nullptr && sec->States > 1;
        if (!SkinData->CustomColor()) {
            const fw::TColor v = GetBGColor(SkinData, active ? 1 : 0, WndHandle);
            if (HasProperty(host, "FocusColor")) {
                // Color and FocusColor get the same value, so the host's own switch on focus does
                // not bring another colour back. The comparison avoids a needless change and the
                // repaint it would cause.
                if (host->Color() != v) SetIntProp(host, "Color", v);
                SetIntProp(host, "FocusColor", v);
            } else if (host->Color() != v) {
                host->SetColor(v);
            }
        }
        if (!SkinData->CustomFont() && sec != nullptr) {
            const auto f = static_cast<fw::TColor>(active ? sec->HotFontColor.Color : sec->FontColor.Color);
            if (f != host->Font()->Color()) {
                host->Font()->SetColor(f);
                if (Detached()) {  // the font change recreated the window
                    done();
                    return;
                }
            }
        }
    } else {
        // Without a host, the section's colour is used only outside dialogs; in a dialog, or
        // without a valid section, the system window colour is kept.
        BackColor = !InDialog && sec != nullptr ? static_cast<fw::TColor>(sec->Color) : fw::clWindow;
        ListFrameColor = 0;
    }
    // The cached frame was made with the old colours, so the next frame paint has to rebuild it.
    SkinData->BackgroundStale = true;
    done();
}

// ---- Painting ---------------------------------------------------------------------------------------------

void TmvEditWnd::RefreshGeometry() {
    // Run before the cache is prepared, because UpdateWndCorners works from WndExtent and
    // WndOrigin and the window may have moved or changed size.
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
}

bool TmvEditWnd::FramePainting() const {
    return win::IsWindowVisible(WndHandle) && !PreventStyleChange;
}

// A null DC does not count as empty: an ordinary WM_PAINT carries none. The print target is exempt
// too. Otherwise an empty clip box means that nothing drawn would show, and the callers stop
// early.
bool TmvEditWnd::DCIsEmpty(win::HDC DC) const {
    if (DC == nullptr || DC == SkinData->PrintTarget) return false;
    win::RECT box;
    return win::GetClipBox(DC, &box) == win::NULLREGION;
}

// Just a band LeftEdge wide is copied, so the client area is not overwritten; without an edge or a
// cache there is nothing to copy.
void TmvEditWnd::CopyFrame(win::HDC DC) {
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    if (cache == nullptr || LeftEdge <= 0) return;
    BitBltBorder(DC, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, LeftEdge);
}

void TmvEditWnd::OnPaint(fw::TMessage& Message) {
    auto dc = reinterpret_cast<win::HDC>(Message.WParam);
    if (DCIsEmpty(dc)) return;
    SkinData->SetUpdating(SkinData->GetUpdating());
    if (SkinData->UpdatingFlag || (CoreState().InAnimationProcess && SkinData->PrintTarget == nullptr)) {
        // The empty BeginPaint and EndPaint pair validates the update region. Without it the
        // system would go on sending WM_PAINT while painting is held back.
        win::PAINTSTRUCT ps;
        win::BeginPaint(WndHandle, &ps);
        win::EndPaint(WndHandle, &ps);
        return;
    }
    Mv_NCPaint(this, WndHandle, Message.WParam, Message.LParam, -1, dc);
    // The colours have to be in place before the inherited painting draws the client area with
    // them.
    if (!SkinParamsSet) SetSkinParams();
    // Nothing follows the inherited painting.
    static_cast<void>(TmvBaseWnd::mvWndProc(Message));
}

// True when the message ended here.
bool TmvEditWnd::OnEraseBkgnd(fw::TMessage& Message) {
    auto dc = reinterpret_cast<win::HDC>(Message.WParam);
    if (DCIsEmpty(dc)) return true;
    if (SkinData->GetUpdating()) return true;
    if (!SkinParamsSet) SetSkinParams();
    if (CoreState().InAnimationProcess && dc != SkinData->PrintTarget) {
        // A result of 1 reports the background as erased, so nothing is painted over the running
        // animation. Erasing into the print target goes ahead.
        Message.Result = 1;
        return true;
    }
    return false;
}

// Paints into a window DC, which covers the frame as well as the client area; each exit after
// GetWindowDC has to release it.
void TmvEditWnd::OnNCPaint(fw::TMessage& Message) {
    if (CoreState().InAnimationProcess) return;
    SkinData->SetUpdating(SkinData->GetUpdating());
    if (SkinData->UpdatingFlag) return;
    win::HDC dc = win::GetWindowDC(WndHandle);
    if (dc == nullptr) return;
    if (DCIsEmpty(dc)) {
        win::ReleaseDC(WndHandle, dc);
        return;
    }
    if (SkinData->BackgroundStale) {
        // The order matters: colours first, then geometry, then the cache, and the corners last,
        // because they are written into the finished cache bitmap.
        if (!SkinParamsSet) SetSkinParams();
        RefreshGeometry();
        PrepareCache(SkinData, WndHandle, InDialog);
        UpdateWndCorners(SkinData, 0, this);
    }
    const int saved = win::SaveDC(dc);
    Message.Result = Mv_NCPaint(this, WndHandle, Message.WParam, Message.LParam, -1, dc);
    CopyFrame(dc);
    win::RestoreDC(dc, saved);
    win::ReleaseDC(WndHandle, dc);
}

// The window prints itself first and the skin then paints over the result. The frame is copied
// before the client part, which is drawn by sending this same window its erase, paint and
// print-client messages with the DC.
void TmvEditWnd::OnPrint(fw::TMessage& Message) {
    win::LPARAM lp = Message.LParam;
    const TPassedOn passed = CallPrevWndProc(WndHandle, Message.Msg, Message.WParam, lp);
    Message.Result = passed.Result;
    // If the handler was detached during the call, its members may no longer be used.
    if (!passed.Attached || Message.Result == 2) return;
    auto dc = reinterpret_cast<win::HDC>(Message.WParam);
    RefreshGeometry();
    // The updating state must be off, or OnEraseBkgnd would swallow the WM_ERASEBKGND sent below.
    // Marking the background stale makes the print use a fresh cache.
    SkinData->SetUpdating(false);
    SkinData->BackgroundStale = true;
    if (!SkinParamsSet) SetSkinParams();
    // SetSkinParams can change the font and so recreate the window, which detaches this handler.
    if (Detached() || dc == nullptr) return;
    PrepareCache(SkinData, WndHandle, InDialog);
    if (!InDialog) UpdateWndCorners(SkinData, 0, this);
    CopyFrame(dc);
    Message.Result = Mv_NCPaint(this, WndHandle, Message.WParam, Message.LParam, -1, dc);
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    const int cw = cache != nullptr ? cache->Width() : WndExtent.cx;
    const int ch = cache != nullptr ? cache->Height() : WndExtent.cy;
    const int vt = VertBar != nullptr && VertBar->Visible ? GetScrollMetric(VertBar.get(), 1, false) : 0;
    const int ht = HorzBar != nullptr && HorzBar->Visible ? GetScrollMetric(HorzBar.get(), 1, false) : 0;
    const int saved = win::SaveDC(dc);
    win::POINT old;
    // Moves the origin inside the frame and clips to the client part. With LeftEdge 2, a 100 by 60
    // cache and a vertical bar 17 wide, client (0, 0) lands on (2, 2) and the clip is 100 - 4 - 17
    // = 79 wide and 60 - 4 = 56 high.
    win::OffsetWindowOrgEx(dc, -LeftEdge, -LeftEdge, &old);
    win::IntersectClipRect(dc, 0, 0, cw - 2 * LeftEdge - vt, ch - 2 * LeftEdge - ht);
    win::SendMessage(WndHandle, win::WM_ERASEBKGND, reinterpret_cast<win::WPARAM>(dc), 0);
    fw::TControl* host = SkinData->HostControl;
    const bool emptyList = host != nullptr && host->Is<fw::TCustomListBox>() &&
                           static_cast<fw::TCustomListBox*>(host)->Items()->Count() == 0;
    // A list box without items is not asked to paint; the erase above and WM_PRINTCLIENT below
    // still reach it.
    if (!emptyList) win::SendMessage(WndHandle, win::WM_PAINT, reinterpret_cast<win::WPARAM>(dc), 0);
    win::SendMessage(WndHandle, win::WM_PRINTCLIENT, reinterpret_cast<win::WPARAM>(dc),
                     win::PRF_CLIENT | win::PRF_OWNED);
    win::RestoreDC(dc, saved);
    // Not passed on again: the window printed itself first, and a second print would paint its own
    // frame over the skin's.
}

// ---- Window procedure -------------------------------------------------------------------------------------

bool TmvEditWnd::AnswerParentUpdated() {
    ParentUpdated(kParentUpdatedRedraw | win::RDW_ERASE);
    return false;
}

// The result tells the caller whether the handler is still attached; after false it must not be
// used. A handler that is passing through, detached or unskinned leaves the message to the base
// class.
bool TmvEditWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough() || Detached() || SkinData == nullptr || !SkinData->Skinned()) {
        return TmvBaseWnd::mvWndProc(Message);
    }
    const win::UINT msg = Message.Msg;
    if (msg == SM_MORVANTCMD) {
        switch (SkinCommandOf(Message.WParam)) {
            case SKC_REFRESH:
                // Only a refresh from this window's own manager is taken here. The base class
                // handles it first and may detach the handler, so the colours are set afterwards
                // and only if it is still attached.
                if (reinterpret_cast<TsSkinManager*>(Message.LParam) == SkinData->GetSkinManager()) {
                    if (!TmvBaseWnd::mvWndProc(Message)) return false;
                    if (!Detached()) SetSkinParams();
                    return !Detached();
                }
                break;
            // Rebuilds the cache whether or not it is marked stale.
            case SKC_PREPARECACHE:
                RefreshGeometry();
                PrepareCache(SkinData, WndHandle, InDialog);
                UpdateWndCorners(SkinData, 0, this);
                return !Detached();
            case SKC_GETSECTIONINDEX:
                if (Message.LParam != 0)
                    reinterpret_cast<TmvSectionInfo*>(Message.LParam)->SectionIndex = SkinData->SectionIndex;
                return !Detached();
            default:
                if (AnswerSkinQuery(Message)) return !Detached();
                break;
        }
        return TmvBaseWnd::mvWndProc(Message);
    }
    switch (msg) {
        case win::WM_PAINT:
            if (FramePainting()) {
                OnPaint(Message);
                return !Detached();
            }
            break;
        case win::WM_ERASEBKGND:
            // When OnEraseBkgnd returns false, the message goes on to the base class, which does
            // the erasing.
            if (FramePainting() && OnEraseBkgnd(Message)) return !Detached();
            break;
        case win::WM_NCPAINT:
            if (FramePainting()) {
                OnNCPaint(Message);
                return !Detached();
            }
            break;
        case win::WM_PRINT:
            OnPrint(Message);
            return !Detached();
        case fw::CM_FONTCHANGED:
            if (!SkinData->GetUpdating())
                win::RedrawWindow(WndHandle, nullptr, nullptr,
                                  win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME);
            break;
        default:
            break;
    }
    // Kept in a local because the base call can detach the handler. IsWindow then catches a window
    // destroyed by the message itself.
    const win::HWND wnd = WndHandle;
    if (!TmvBaseWnd::mvWndProc(Message)) return false;
    if (!Detached() && win::IsWindow(wnd)) AfterBase(msg, Message);
    return !Detached();
}

// Runs after the control has handled the message, so the scroll bars are updated from its new
// state.
void TmvEditWnd::AfterBase(win::UINT Msg, fw::TMessage& Message) {
    fw::TControl* host = SkinData->HostControl;
    switch (Msg) {
        case win::WM_SIZE:
            if (win::IsWindowVisible(WndHandle)) win::SendMessage(WndHandle, win::WM_NCPAINT, 0, 0);
            break;
        case win::WM_SETFOCUS:
        case win::WM_KILLFOCUS:
            if (MayBeHot(SkinData) && host != nullptr && host->Is<fw::TWinControl>()) {
                auto* wc = static_cast<fw::TWinControl*>(host);
                if (wc->CanFocus() && wc->TabStop()) {
                    // Both fields are set before the frame message is sent: OnNCPaint rebuilds the
                    // cache only when it is stale, and would otherwise copy the frame of the
                    // former focus state.
                    SkinData->BackgroundStale = true;
                    SkinData->HasFocus = Msg == win::WM_SETFOCUS;
                    if (wc->HandleAllocated()) win::SendMessage(wc->Handle(), win::WM_NCPAINT, 0, 0);
                }
            }
            break;
        case win::WM_SETFONT:
        case win::WM_KEYDOWN:
        case win::WM_KEYUP:
        case win::WM_LBUTTONDOWN:
        case fw::CN_KEYDOWN:
        case fw::CN_KEYUP:
            if (!SelfScrolling) UpdateScrolls(this, true);
            break;
        case win::EM_REPLACESEL:
        case win::LB_ADDSTRING:
        case win::LB_INSERTSTRING:
        case win::LB_SETCURSEL:
        case win::LB_SETTOPINDEX:
            UpdateScrolls(this, true);
            break;
        case win::LB_GETTOPINDEX:
            // An index of 0 would name a first item that an empty list does not have, so the
            // answer becomes -1.
            if (host != nullptr && host->Is<fw::TCustomListBox>() && Message.Result == 0 &&
                static_cast<fw::TCustomListBox*>(host)->Items()->Count() == 0)
                Message.Result = -1;
            break;
        case win::WM_MOUSEMOVE:
            if (DefaultManager != nullptr && !LookOf(DefaultManager)->ManagerHasState(fw::csDesigning) &&
                win::IsWindowEnabled(WndHandle) && LookOf(DefaultManager)->ActiveControl != WndHandle)
                LookOf(DefaultManager)->SetActiveControl(WndHandle);
            // A captured mouse during a move can mean dragging, such as a selection that scrolls
            // the text, so the bars are brought up to date.
            if (!Detached() && !SkinData->GetUpdating() && win::GetCapture() != nullptr)
                UpdateScrolls(this, true);
            break;
        default:
            break;
    }
}

// ---- Corners ----------------------------------------------------------------------------------------------

void UpdateWndCorners(TsCommonData* SkinData, int State, TmvMainWnd* Handler) {
    // Makes shaped corners look transparent: where the border image has the key colour sFuchsia,
    // the cache gets what lies behind the window. It changes the cache bitmap in place, so it has
    // to run after PrepareCache. Windows in dialogs are left out.
    if (SkinData == nullptr || Handler == nullptr || Handler->InDialog) return;
    TsSkinArrays* m = SkinOf(SkinData->GetSkinManager());
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    if (m == nullptr || !m->IsValidImgIndex(SkinData->BorderMaskIndex) || cache == nullptr ||
        Handler->WndExtent.cx < 2 || Handler->WndExtent.cy < 2)
        return;
    // The background of the window's parent (what lies behind the window itself).
    if (win::GetParent(Handler->WndHandle) == nullptr) return;
    TCacheInfo ci = GetParentCacheHwnd(Handler->WndHandle);
    const bool fromBmp = ci.Ready && ci.Bmp != nullptr;
    if (fromBmp) {
        // Turns the parent's offset into this window's offset in the parent bitmap. With ci.X 0
        // and WndOrigin.x 30, window column 2 reads bitmap column 32.
        ci.X += Handler->WndOrigin.x;
        ci.Y += Handler->WndOrigin.y;
    } else if ((ci.FallbackColor & 0xFFFFFF) == sFuchsia) {
        return;
    }
    // A copy, because the branch for a mask without frames changes its type and rectangle, and the
    // skin's own entry must stay as it is.
    TsMaskData M = *m->MaskAt(SkinData->BorderMaskIndex);
    const int iw = WidthOfImage(M), ih = HeightOfImage(M);
    if (iw <= 0 || ih <= 0) return;
    int frames = M.ImageCount;
    if (frames == 0 && M.Bmp != nullptr) {
        frames = 3;
        M.MaskType = 1;
        M.R = win::RECT{0, 0, M.Bmp->Width(), M.Bmp->Height()};
    }
    // With 3 frames, state 5 becomes 2; with none, the result is 0.
    State = std::clamp(State, 0, std::max(0, frames - 1));
    fw::TBitmap* src = M.Bmp != nullptr ? M.Bmp.get() : m->MasterBmp.get();
    if (src == nullptr) return;
    TmvFast32 s, d, p;
    if (!s.Attach(src) || !d.Attach(cache)) return;
    // If the parent bitmap cannot be attached, the fallback colour is used instead.
    const bool parentPixels = fromBmp && p.Attach(ci.Bmp);
    // The states lie side by side: with R.left 10, images 20 wide and state 2, the image starts at
    // column 50.
    const int left = M.R.left + State * iw, top = M.R.top;
    const int W = Handler->WndExtent.cx, H = Handler->WndExtent.cy;
    const int WL = M.WL, WT = M.WT, WR = M.WR, WB = M.WB;
    struct Corner {
        int w, h, dx, dy, sx, sy;  // size, place in the window, place in the state's image
    };
    // Order: top left, bottom left, bottom right, top right. Far corners are measured from the far
    // edge: with H 60, ih 20 and WB 4, the bottom corners go to row 56 and are read from row 16.
    const Corner corners[] = {
        {WL, WT, 0, 0, 0, 0},
        {WL, WB, 0, H - WB, 0, ih - WB},
        {WR, WB, W - WR, H - WB, iw - WR, ih - WB},
        {WR, WT, W - WR, 0, iw - WR, 0},
    };
    const std::uint32_t fuchsia = sFuchsia;
    // The alpha byte is forced to 255 so that the filled pixels are opaque.
    const TsColor fill = TsColor::FromC(static_cast<std::uint32_t>(ci.FallbackColor) | 0xFF000000u);
    for (const Corner& c : corners) {
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const int mx = left + c.sx + x, my = top + c.sy + y;
                const int wx = c.dx + x, wy = c.dy + y;
                // Corners can be larger than a small window or its image, so pixels outside either
                // bitmap are skipped.
                if (mx < 0 || my < 0 || mx >= s.Width() || my >= s.Height()) continue;
                if (wx < 0 || wy < 0 || wx >= d.Width() || wy >= d.Height()) continue;
                // The alpha byte is masked off, so the key colour matches whatever alpha it
                // carries.
                if ((s.GetPixel(mx, my).C() & 0xFFFFFF) != fuchsia) continue;
                if (parentPixels) {
                    const int px = ci.X + wx, py = ci.Y + wy;
                    if (px < 0 || py < 0 || px >= p.Width() || py >= p.Height()) continue;
                    d.SetPixel(wx, wy, p.GetPixel(px, py));
                } else {
                    d.SetPixel(wx, wy, fill);
                }
            }
        }
    }
}

}  // namespace skin
