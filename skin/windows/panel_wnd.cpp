/*
 * Skins three kinds of container window by drawing a section into a cache image and copying it to
 * the window, mostly while the background is erased. For panels that accept controls, WM_PAINT
 * only provokes an erase, and the erase rebuilds a stale image, copies it and passes the painting
 * on to the children; other panels take the base handler's path. Dialog pages rebuild their image
 * at each paint, then let the window's former procedure draw inside a margin. Transparent panels
 * request a new image at each erase. The window procedures return whether the handler is still
 * attached, so a false result from a nested call ends the work at once.
 */
#include "skin/windows/panel_wnd.h"

#include <algorithm>

#include "framework/graphics/graphics.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/messages.h"
#include "framework/vcl/panels.h"
#include "skin/core/common_data.h"
#include "skin/core/skin_look.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/text_paint.h"
#include "skin/windows/handler_paint.h"

namespace skin {

namespace {

constexpr win::UINT kRedrawErase = win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME;

// Gives null both for a missing host and for a host that is not a windowed control; the callers
// then paint nothing or fall back to the base.
fw::TWinControl* HostWin(TsCommonData* SkinData) {
    fw::TControl* c = SkinData->HostControl;
    return c != nullptr && c->Is<fw::TWinControl>() ? static_cast<fw::TWinControl*>(c) : nullptr;
}

// Half the difference between window and client width: 204 against 200 gives 2. Only the width is
// measured, so the result stands for a frame that is equally wide on all sides.
int BorderOf(win::HWND Wnd) {
    win::RECT w, c;
    win::GetWindowRect(Wnd, &w);
    win::GetClientRect(Wnd, &c);
    return ((w.right - w.left) - (c.right - c.left)) / 2;
}

}  // namespace

// The outer bevel decides first, and opposite bevels make a group box: lowered outside and raised
// inside gives "GROUPBOX", raised outside with no inner bevel gives "PANEL". Without an outer
// bevel the inner one is ignored and only the border counts.
std::string PanelSection(int BevelOuter, int BevelInner, bool HasBorder) {
    if (BevelOuter == fw::bvLowered) return BevelInner == fw::bvRaised ? "GROUPBOX" : "PANEL_LOW";
    if (BevelOuter == fw::bvRaised) return BevelInner == fw::bvLowered ? "GROUPBOX" : "PANEL";
    return HasBorder ? "PANEL_LOW" : "CHECKBOX";
}

// ---- TmvPanelWnd ------------------------------------------------------------------------------------------

TmvPanelWnd::TmvPanelWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                         const std::string& SkinSection, bool Repaint_)
    : TmvMainWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint_) {
    fw::TControl* host = SkinData->HostControl;
    // A section named by the creator wins over the one derived from the bevels.
    if (host == nullptr || !SkinSection.empty()) return;
    if (host->Is<fw::TPanel>()) {
        auto* p = static_cast<fw::TPanel*>(host);
        SkinData->SetSkinSection(
            PanelSection(p->BevelOuter(), p->BevelInner(), p->BorderStyle() != fw::bsNone));
    } else {
        // A host that is no panel has no bevels to read, so it ends up with "CHECKBOX".
        SkinData->SetSkinSection(PanelSection(fw::bvNone, fw::bvNone, false));
    }
}

void TmvPanelWnd::WriteText(win::RECT R, fw::TCanvas* Canvas) {
    fw::TControl* host = SkinData->HostControl;
    // The font must be set before the text is measured, or the line height below would belong to
    // another font.
    if (host != nullptr) Canvas->SetFont(host->Font());
    // A clear brush keeps the text from filling its rectangle over the section already drawn.
    Canvas->Brush()->SetStyle(fw::bsClear);
    const int h = Canvas->TextHeight("W");
    // Narrows R to one centred line: with R from 0 to 40 and a text height of 16, the line runs
    // from 12 to 28.
    R.top += ((R.bottom - R.top) - h) / 2;
    R.bottom = R.top + h;
    const std::string text = host != nullptr ? host->Caption() : Caption;
    mvWriteTextEx(Canvas, &text, host == nullptr || host->Enabled(), R, win::DT_CENTER | win::DT_VCENTER,
                  SkinData, false);
}

void TmvPanelWnd::PrepareCache() {
    fw::TWinControl* host = HostWin(SkinData);
    if (host == nullptr) return;
    const int w = host->Width(), h = host->Height();
    // The image is at least one pixel each way, so a panel of zero width or height still gets a
    // bitmap.
    fw::TBitmap* cache = SizedCache(SkinData, std::max(1, w), std::max(1, h));
    PaintItem(SkinData, GetParentCache(SkinData), true, 0, win::RECT{0, 0, w, h},
              win::POINT{host->Left(), host->Top()}, cache, true);
    win::RECT r = host->ClientRect();
    // The caption keeps clear of the border and of each bevel present: a border width of 2 and a
    // bevel width of 1 with both bevels move every side in by 4.
    int inset = host->BorderWidth();
    if (host->Is<fw::TPanel>()) {
        auto* p = static_cast<fw::TPanel*>(host);
        inset += p->BevelWidth() *
                 ((p->BevelOuter() != fw::bvNone ? 1 : 0) + (p->BevelInner() != fw::bvNone ? 1 : 0));
    }
    win::InflateRect(&r, -inset, -inset);
    WriteText(r, cache->Canvas());
    SkinData->BackgroundStale = false;
}

void TmvPanelWnd::MV_WMPaint(win::HDC DC) {
    fw::TWinControl* host = HostWin(SkinData);
    // Nothing is painted while the host is being destroyed, its parent is still being created or
    // an update is pending; the stale flag stays as it was for a later paint.
    if (host == nullptr || host->HasState(fw::csDestroying) ||
        (host->Parent() != nullptr && (host->Parent()->ControlState() & fw::csCreating) != 0) ||
        SkinData->GetUpdating())
        return;
    TPaintTarget target(WndHandle, DC, true);
    const int saved = win::SaveDC(target.DC());
    // Read before Clipped is set anew below: a partial paint last time forces a rebuild now.
    const bool stale = SkinData->Clipped || SkinData->BackgroundStale;
    win::RECT clip;
    win::GetClipBox(target.DC(), &clip);
    // Remembers a partial paint of a section that must be repainted when moved. For such a section
    // on a 200 by 100 panel, a clip box of 50 by 100 sets the flag, and the next paint draws the
    // image again.
    SkinData->Clipped = SkinData->RepaintIfMoved() &&
                        (clip.right - clip.left != host->Width() || clip.bottom - clip.top != host->Height());
    if (stale) PrepareCache();
    const int b = BorderOf(WndHandle);
    // The image holds the whole window, border included, while the target starts at the client
    // corner. With a border of 2, a 200 by 100 panel copies (2, 2)-(198, 98) to (0, 0)-(196, 96).
    CopyWinControlCache(host, SkinData, win::RECT{b, b, host->Width() - b, host->Height() - b},
                        win::RECT{0, 0, host->Width() - 2 * b, host->Height() - 2 * b}, target.DC(), false, 0,
                        0);
    PaintControls(target.DC(), host, stale && SkinData->RepaintIfMoved(), win::POINT{0, 0}, WndHandle, true);
    SetParentUpdated(host);
    win::RestoreDC(target.DC(), saved);
}

// Measures the window first, since the strips are cut by WndExtent. A window without a border, or
// skin data without an image yet, gets nothing drawn.
void TmvPanelWnd::MV_WMNCPaint(win::HDC DC) {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    TPaintTarget target(WndHandle, DC, true);
    win::SendMessage(WndHandle, SM_MORVANTCMD, win::MAKEWPARAM(0, SKC_PREPARECACHE), 0);
    const int b = BorderOf(WndHandle);
    if (b > 0 && SkinData->CacheBitmap != nullptr)
        BitBltBorder(target.DC(), 0, 0, WndExtent.cx, WndExtent.cy, SkinData->CacheBitmap->Canvas()->Handle(),
                     0, 0, b);
}

bool TmvPanelWnd::AnswerParentUpdated() {
    fw::TWinControl* host = HostWin(SkinData);
    // Only a container that accepts controls is treated specially here, the same test by which
    // mvWndProc chooses its own handling.
    if (host == nullptr || (host->ControlStyle() & fw::csAcceptsControls) == 0) {
        return TmvMainWnd::AnswerParentUpdated();
    }
    // Unlike the base (ParentUpdated), a container is redrawn whether it waited or not: its
    // background is its parent's picture, which has just changed. Erased, as its procedure paints
    // its background on WM_ERASEBKGND; its children hear the command from its paint
    // (SetParentUpdated), so they are not redrawn here.
    SkinData->SetUpdating(false);
    // Without RDW_UPDATENOW this only queues the repaint; by the time it comes the updating state
    // has been cleared, which MV_WMPaint needs in order to paint at all.
    win::RedrawWindow(WndHandle, nullptr, nullptr, kRedrawErase);
    return true;
}

bool TmvPanelWnd::mvWndProc(fw::TMessage& Message) {
    fw::TWinControl* host = HostWin(SkinData);
    if (PassThrough() || host == nullptr || (host->ControlStyle() & fw::csAcceptsControls) == 0) {
        return TmvMainWnd::mvWndProc(Message);
    }
    if (Message.Msg == SM_MORVANTCMD) {
        switch (SkinCommandOf(Message.WParam)) {
            case SKC_NEWSKIN:
            case SKC_REFRESH:
                // The panel takes the command before its children do. A false result means the
                // handler was detached meanwhile, so nothing is broadcast.
                if (!TmvMainWnd::mvWndProc(Message)) return false;
                MorvantBroadCastCheck(host, WndHandle, Message);
                return !Detached();
            case SKC_REMOVESKIN:
                // The section is dropped and the control no longer claims to fill its whole
                // rectangle before the base removes the rest of the skin.
                SkinData->SectionIndex = -1;
                host->SetControlStyle(host->ControlStyle() & ~fw::csOpaque);
                return TmvMainWnd::mvWndProc(Message);
            case SKC_PREPARECACHE:
                // Answered without drawing: a container's image is rebuilt by MV_WMPaint when it
                // is stale.
                return !Detached();
            default:
                if (AnswerSkinQuery(Message)) return !Detached();
                return TmvMainWnd::mvWndProc(Message);
        }
    }
    if (SkinData->Skinned()) {
        switch (Message.Msg) {
            case win::WM_SETTEXT:
                if (!win::IsWindowVisible(WndHandle)) break;
                {
                    // Redrawing is off while the former procedure stores the text, so its own
                    // drawing of the caption does not flash up. The block ends before the repaint
                    // below, which needs redrawing on again.
                    TRedrawOff off(WndHandle);
                    if (!TmvMainWnd::mvWndProc(Message)) return false;
                }
                // The caption is part of the cached image, so a new text makes the image out of
                // date.
                SkinData->BackgroundStale = true;
                win::SendMessage(WndHandle, win::WM_PAINT, 0, 0);
                return !Detached();
            case win::WM_PAINT: {
                // Painting happens while the background is erased.
                win::InvalidateRect(WndHandle, nullptr, win::TRUE);
                win::PAINTSTRUCT ps{};
                win::BeginPaint(WndHandle, &ps);
                win::EndPaint(WndHandle, &ps);
                Message.Result = 0;
                return !Detached();
            }
            case win::WM_ERASEBKGND:
                MV_WMPaint(reinterpret_cast<win::HDC>(Message.WParam));
                Message.Result = 1;
                return !Detached();
            // Swallowed, so the former procedure cannot repaint the panel in its own look when the
            // keyboard cues change.
            case win::WM_UPDATEUISTATE:
                Message.Result = 1;
                return !Detached();
            case win::WM_NCPAINT:
                MV_WMNCPaint(nullptr);
                Message.Result = 0;
                return !Detached();
            case win::WM_PARENTNOTIFY: {
                const auto what = win::LOWORD(static_cast<win::DWORD>(Message.WParam));
                // Other notifications, such as mouse clicks in a child, take the common path
                // below.
                if (what != win::WM_CREATE && what != win::WM_DESTROY) break;
                // The base handles the notice first; only a created child then leads to
                // AddToAdapter, a destroyed one does not.
                if (!TmvMainWnd::mvWndProc(Message)) return false;
                if (what == win::WM_CREATE) AddToAdapter(host);
                return !Detached();
            }
            case win::WM_PRINT: {
                auto dc = reinterpret_cast<win::HDC>(Message.WParam);
                // Client area and border go to the same given device context, the client first,
                // because that step refreshes a stale image from which the border is then cut.
                MV_WMPaint(dc);
                MV_WMNCPaint(dc);
                return !Detached();
            }
            case fw::CM_SHOWINGCHANGED:
                if (host->Visible()) {
                    AddToAdapter(host);
                    TsSkinManager* m = SkinData->GetSkinManager();
                    // A panel being shown hands its children both commands in this order, the new
                    // skin before the refresh, with the manager in LParam. A panel being hidden
                    // sends nothing.
                    for (int cmd : {SKC_NEWSKIN, SKC_REFRESH}) {
                        fw::TMessage msg{SM_MORVANTCMD, win::MAKEWPARAM(0, static_cast<win::WORD>(cmd)),
                                         reinterpret_cast<win::LPARAM>(m), 0};
                        MorvantBroadCastCheck(host, WndHandle, msg);
                    }
                }
                break;
            default:
                break;
        }
    }
    if (!TmvMainWnd::mvWndProc(Message)) return false;
    // Sent after the former procedure has seen the coming change, for skinned and unskinned
    // containers alike; the frame painting goes through the message so that it takes the same path
    // as any other.
    if (Message.Msg == win::WM_WINDOWPOSCHANGING) win::SendMessage(WndHandle, win::WM_NCPAINT, 0, 0);
    return !Detached();
}

// ---- TmvDlgPanelWnd ---------------------------------------------------------------------------------------

TmvDlgPanelWnd::TmvDlgPanelWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                               const std::string& SkinSection, bool Repaint_)
    : TmvMainWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint_) {
    // A window with no framework control behind it leaves WndControl null, and the colour handling
    // is then skipped.
    fw::TComponent* c = FindControlByHandle(Wnd, fw::Application);
    WndControl = c != nullptr && c->Is<fw::TWinControl>() ? static_cast<fw::TWinControl*>(c) : nullptr;
    // The class name is compared exactly, so a class derived from TPanel gets "GROUPBOX". Either
    // way the section set here replaces the one passed in.
    if (WndControl != nullptr && std::string(WndControl->ClassName()) == "TPanel") {
        TakeGlobalColor();
        SkinData->SetSkinSection("CHECKBOX");
    } else {
        SkinData->SetSkinSection("GROUPBOX");
    }
}

void TmvDlgPanelWnd::TakeGlobalColor() {
    if (WndControl != nullptr && Manager != nullptr) WndControl->SetColor(LookOf(Manager)->GetGlobalColor());
}

void TmvDlgPanelWnd::SetSkinParams() {
    // The base goes first, so the colour given to the control is the last one set.
    TmvMainWnd::SetSkinParams();
    TakeGlobalColor();
}

// Draws anew at each call without asking whether the image is stale, and measures the window
// itself; callers rely on the WndExtent it leaves behind.
void TmvDlgPanelWnd::PrepareCache() {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    fw::TBitmap* cache = SizedCache(SkinData, std::max(1, static_cast<int>(WndExtent.cx)),
                                    std::max(1, static_cast<int>(WndExtent.cy)));
    PaintItem(SkinData, GetParentCacheHwnd(WndHandle), true, 0, win::RECT{0, 0, WndExtent.cx, WndExtent.cy},
              WndOrigin, cache, true);
    SkinData->BackgroundStale = false;
}

void TmvDlgPanelWnd::MV_WMPaint(win::HDC DC) {
    if (!SkinData->Skinned()) return;
    TPaintTarget target(WndHandle, DC, true);
    const int saved = win::SaveDC(target.DC());
    SkinData->SetUpdating(SkinData->GetUpdating());
    // While this flag is set nothing is copied, yet the erase branch still lets the window draw
    // its own content.
    if (!SkinData->UpdatingFlag) {
        PrepareCache();
        const int b = BorderOf(WndHandle);
        // Skips the border inside the image: with a border of 2, a 200 by 100 window copies 196 by
        // 96 pixels from (2, 2).
        win::BitBlt(target.DC(), 0, 0, WndExtent.cx - 2 * b, WndExtent.cy - 2 * b,
                    SkinData->CacheBitmap->Canvas()->Handle(), b, b, win::SRCCOPY);
    }
    win::RestoreDC(target.DC(), saved);
}

void TmvDlgPanelWnd::MV_WMNCPaint(win::HDC DC) {
    // The strips cover the window's border plus the six-pixel margin within it, so a border of 2
    // gives strips of 8.
    const int a = BorderOf(WndHandle) + 6;
    if (a <= 0) return;
    SkinData->BackgroundStale = true;
    PrepareCache();
    TPaintTarget target(WndHandle, DC, true);
    BitBltBorder(target.DC(), 0, 0, WndExtent.cx, WndExtent.cy, SkinData->CacheBitmap->Canvas()->Handle(), 0,
                 0, a);
}

bool TmvDlgPanelWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough()) {
        return PassOn(Message);
    }
    // The children hear of the new skin before this window's base handler does, the reverse of the
    // order in TmvPanelWnd.
    if (Message.Msg == SM_MORVANTCMD && SkinCommandOf(Message.WParam) == SKC_NEWSKIN)
        MorvantBroadCastCheck(nullptr, WndHandle, Message);
    switch (Message.Msg) {
        case win::WM_SETTEXT:
            if (win::IsWindowVisible(WndHandle)) SkinData->BackgroundStale = true;
            break;
        case win::WM_PAINT: {
            // Puts the skin's colour back if something changed it since the last paint; comparing
            // first avoids setting it at every paint.
            if (WndControl != nullptr && Manager != nullptr &&
                WndControl->Color() != LookOf(Manager)->GetGlobalColor())
                TakeGlobalColor();
            win::PAINTSTRUCT ps{};
            // BeginPaint sends WM_ERASEBKGND if an erase is due, and the skin and the content are
            // both drawn there; the pair also validates the window.
            win::BeginPaint(WndHandle, &ps);
            win::EndPaint(WndHandle, &ps);
            Message.Result = 0;
            return !Detached();
        }
        case win::WM_ERASEBKGND: {
            auto dc = reinterpret_cast<win::HDC>(Message.WParam);
            // Saved so that the clipping set below does not stay on the caller's device context.
            const int saved = win::SaveDC(dc);
            MV_WMPaint(dc);
            // The window's own content shows inside the six-pixel skinned margin.
            win::IntersectClipRect(dc, 6, 6, WndExtent.cx - 6, WndExtent.cy - 6);
            win::LPARAM lp = 0;
            // The former procedure gets WM_PAINT with this device context in WParam, so its
            // content lands on top of the fresh background during the erase.
            const bool attached = CallPrevWndProc(WndHandle, win::WM_PAINT, Message.WParam, lp).Attached;
            // Restored whether or not the call detached the handler; from here on only local
            // values are used.
            win::RestoreDC(dc, saved);
            Message.Result = 1;
            return attached;
        }
        case win::WM_NCPAINT:
            MV_WMNCPaint(nullptr);
            Message.Result = 1;
            return !Detached();
        case win::WM_UPDATEUISTATE:
            Message.Result = 1;
            return !Detached();
        case win::WM_PARENTNOTIFY: {
            const auto what = win::LOWORD(static_cast<win::DWORD>(Message.WParam));
            if (what != win::WM_CREATE && what != win::WM_DESTROY) break;
            if (!TmvMainWnd::mvWndProc(Message)) return false;
            // Children coming or going may be a sign that the control's colour was set anew, so
            // the skin's colour is taken again for both notices.
            TakeGlobalColor();
            if (what == win::WM_CREATE && SkinData->HostControl != nullptr &&
                SkinData->HostControl->Is<fw::TWinControl>())
                AddToAdapter(static_cast<fw::TWinControl*>(SkinData->HostControl));
            return !Detached();
        }
        case win::WM_PRINT: {
            auto dc = reinterpret_cast<win::HDC>(Message.WParam);
            MV_WMPaint(dc);
            MV_WMNCPaint(dc);
            return !Detached();
        }
        // Falls back to the system face colour when the theme changes; with a manager present, the
        // next WM_PAINT sees the difference and takes the skin's colour again.
        case win::WM_THEMECHANGED:
            if (WndControl != nullptr && WndControl->Color() != fw::clBtnFace)
                WndControl->SetColor(fw::clBtnFace);
            break;
        default:
            break;
    }
    return TmvMainWnd::mvWndProc(Message);
}

// ---- TmvTransPanelWnd -------------------------------------------------------------------------------------

void TmvTransPanelWnd::MV_WMPaint(fw::TMessage& Message) {
    // Measured straight from the window at each paint, as the copy below spans WndExtent.
    win::GetWindowRect(WndHandle, &WndBounds);
    WndExtent = win::SIZE{WndBounds.right - WndBounds.left, WndBounds.bottom - WndBounds.top};
    win::PAINTSTRUCT ps{};
    // A device context in WParam, as WM_ERASEBKGND brings, is used as it is; only without one does
    // the method open and close its own paint cycle.
    const bool begun = Message.WParam == 0;
    if (begun) win::BeginPaint(WndHandle, &ps);
    {
        // The inner block releases the target before EndPaint closes the cycle.
        TPaintTarget target(WndHandle, reinterpret_cast<win::HDC>(Message.WParam), true);
        // Marked stale each time, so an image from an earlier paint is not taken as current when
        // the cache is requested by message. If no image exists afterwards, nothing is copied.
        SkinData->BackgroundStale = true;
        win::SendMessage(WndHandle, SM_MORVANTCMD, win::MAKEWPARAM(0, SKC_PREPARECACHE), 0);
        if (SkinData->CacheBitmap != nullptr)
            CopyHwndCache(WndHandle, SkinData, win::RECT{0, 0, WndExtent.cx, WndExtent.cy},
                          win::RECT{0, 0, WndExtent.cx, WndExtent.cy}, target.DC(), false, 0, 0);
    }
    if (begun) win::EndPaint(WndHandle, &ps);
}

bool TmvTransPanelWnd::mvWndProc(fw::TMessage& Message) {
    if (!PassThrough()) {
        switch (Message.Msg) {
            case win::WM_ERASEBKGND:
                MV_WMPaint(Message);
                Message.Result = 1;
                return !Detached();
            case win::WM_NCPAINT:
                // Reported as handled without drawing, so neither the base nor the former
                // procedure paints a frame on the transparent panel.
                Message.Result = 0;
                return !Detached();
            default:
                break;
        }
    }
    return TmvMainWnd::mvWndProc(Message);
}

}  // namespace skin
