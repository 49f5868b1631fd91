// The mouse side of the scroll-bar engine (hit test, hover, presses with auto-repeat, thumb
// dragging, the scroll requests sent to the window) and the scroll handler's window procedure.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "framework/graphics/graphics.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/messages.h"
#include "framework/vcl/stdctrls.h"
#include "skin/core/common_data.h"
#include "skin/core/messages.h"
#include "skin/core/skin_options.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/menus.h"
#include "skin/forms/sb_utils.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"

namespace skin {

namespace {

int ScrollMulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const long double q = static_cast<long double>(a) * b / c;
    return static_cast<int>(q < 0 ? q - 0.5L : q + 0.5L);
}

// Any kind other than 1 yields the horizontal bar, even -1, so callers have to sort out "no bar"
// first. The handler keeps ownership of the returned bar.
TmvScrollBar* BarOf(TmvScrollWnd* h, int kind) {
    return kind == 1 ? h->VertBar.get() : h->HorzBar.get();
}

// R comes back in screen coordinates: the hover test compares it with the cursor position, and the
// painters subtract the window's origin from it.
void BarRect(TmvScrollWnd* h, win::HWND Wnd, int kind, win::RECT& R) {
    if (kind == 1)
        MV_GetVScrollRect(h, Wnd, R);
    else
        MV_GetHScrollRect(h, Wnd, R);
}

int Portion(TmvScrollBar* Bar, win::HWND Wnd, const win::RECT& R, int X, int Y) {
    return Bar->BarKind == 1 ? Mv_GetVertPortion(Bar, Wnd, R, X, Y) : Mv_GetHorzPortion(Bar, Wnd, R, X, Y);
}

// Repaints one bar into the window DC with Part shown pressed.
void RepaintBar(TmvScrollBar* Bar, win::HWND Wnd, int Part) {
    TmvScrollWnd* h = Bar->Owner;
    win::RECT R, wr;
    BarRect(h, Wnd, Bar->BarKind, R);
    Mv_GetRealScrollRect(Bar, R);
    win::GetWindowRect(Wnd, &wr);
    // A window DC has its origin at the top left corner of the whole window, frame included, so
    // the screen rectangle is shifted by the window's position before drawing.
    win::OffsetRect(&R, -wr.left, -wr.top);
    if (win::HDC dc = win::GetWindowDC(Wnd)) {
        Mv_NCDrawScrollbar(Bar, Wnd, dc, R, Part, -1);
        win::ReleaseDC(Wnd, dc);
    }
}

// Paints the bar of a thumb drag with the thumb pressed at T (screen coordinate along the bar).
void PaintDragged(TmvScrollBar* Bar, win::HWND Wnd, int T) {
    TmvScrollWnd* h = Bar->Owner;
    TsSkinManager* m = h->Manager != nullptr ? h->Manager : h->SkinData->GetSkinManager();
    TsSkinArrays* skin = SkinOf(m);
    if (m == nullptr) return;
    const bool vert = Bar->BarKind == 1;
    win::RECT R, wr;
    BarRect(h, Wnd, Bar->BarKind, R);
    win::GetWindowRect(Wnd, &wr);
    // Taken before the rectangle is moved to window coordinates, since T is a screen coordinate
    // too. Read after the shift, it would put the thumb off by the window's position on the
    // screen.
    const int start = vert ? R.top : R.left;
    win::OffsetRect(&R, -wr.left, -wr.top);
    const int W = R.right - R.left, H = R.bottom - R.top, L = vert ? H : W;
    if (W <= 0 || H <= 0) return;
    const int A1 = GetScrollMetric(Bar, 0, true);
    // The size was measured when the thumb was pressed, so this painter is valid only after the
    // press has filled the scroll state.
    const int size = FormsState().ScrollState.ThumbSize;
    const int t = T - start;  // the thumb inside the bar
    std::unique_ptr<fw::TBitmap> bmp(CreateBmp32(W, H));
    TmvBGInfo B;
    GetBGInfo(&B, Wnd, false);
    TCacheInfo ci = BGInfoToCI(B);
    auto box = [&](int u0, int u1) { return vert ? win::RECT{0, u0, W, u1} : win::RECT{u0, 0, u1, H}; };
    auto at = [&](int u) { return vert ? win::POINT{R.left, R.top + u} : win::POINT{R.left + u, R.top}; };
    // Paints one skin section into bmp. A track half goes straight into it. A button or the thumb
    // (glyph true) is first built in a bitmap of its own, with the part of bmp under it as
    // background, and then copied back. The track therefore has to be painted before the buttons
    // and the thumb. A missing section or an empty rectangle is skipped.
    auto section = [&](const char* name, const win::RECT& P, int state, TCacheInfo c, win::POINT bg,
                       bool glyph) {
        const int idx = skin->GetSkinIndex(name);
        if (idx < 0 || P.right <= P.left || P.bottom <= P.top) return;
        const int pw = P.right - P.left, ph = P.bottom - P.top;
        std::unique_ptr<fw::TBitmap> img(CreateBmp32(pw, ph));
        if (!glyph) {
            PaintItemFast(idx, skin->GetMaskIndex(idx, name, "BORDERSMASK"),
                          skin->GetTextureIndex(idx, name, "PATTERN"),
                          skin->GetTextureIndex(idx, name, "HOTPATTERN"), name, c, true, state, P, bg,
                          bmp.get(), m);
            return;
        }
        TCacheInfo own = MakeCacheInfo(bmp.get(), P.left, P.top);
        PaintItemFast(idx, skin->GetMaskIndex(idx, name, "BORDERSMASK"),
                      skin->GetTextureIndex(idx, name, "PATTERN"),
                      skin->GetTextureIndex(idx, name, "HOTPATTERN"), name, own, true, state,
                      win::RECT{0, 0, pw, ph}, win::POINT{0, 0}, img.get(), m);
        const int gi = skin->GetMaskIndex(idx, name, "GLYPHMASK");
        if (skin->IsValidImgIndex(gi)) {
            const TsMaskData& g = *skin->MaskAt(gi);
            DrawSkinGlyph(img.get(), win::POINT{(pw - WidthOfImage(g)) / 2, (ph - HeightOfImage(g)) / 2},
                          state, 1, g, MakeCacheInfo(img.get()));
        }
        win::BitBlt(bmp->Canvas()->Handle(), P.left, P.top, pw, ph, img->Canvas()->Handle(), 0, 0,
                    win::SRCCOPY);
    };
    // The two track halves meet under the middle of the thumb, which hides the seam. With a bar
    // 200 long, a thumb of 40 and t at 60, the split is at 80: the halves cover 0 to 80 and 80 to
    // 200, and the thumb covers 60 to 100.
    const int split = size / 2 + t;
    section(vert ? "SCROLLBAR1V" : "SCROLLBAR1H", box(0, split), 0, ci, at(0), false);
    section(vert ? "SCROLLBAR2V" : "SCROLLBAR2H", box(split, L), 0, ci, at(split), false);
    section(vert ? "SCROLLBTNTOP" : "SCROLLBTNLEFT", box(0, A1), 0, ci, at(0), true);
    section(vert ? "SCROLLBTNBOTTOM" : "SCROLLBTNRIGHT", box(L - A1, L), 0, ci, at(0), true);
    section(vert ? "SCROLLSLIDERV" : "SCROLLSLIDERH", box(t, t + size), 2, ci, at(0), true);
    // The finished bar reaches the screen in one copy, so the track is not seen without its thumb
    // while dragging.
    if (win::HDC dc = win::GetWindowDC(Wnd)) {
        win::BitBlt(dc, R.left, R.top, W, H, bmp->Canvas()->Handle(), 0, 0, win::SRCCOPY);
        win::ReleaseDC(Wnd, dc);
    }
}

// Turns a mouse position in screen coordinates into a thumb position, paints the bar there and
// tells the window when the scroll position has changed. It relies on ThumbBounds, ThumbSize and
// ThumbMouseOffset as the press in Mv_NCLButtonDown left them.
void ThumbTrack(TmvScrollBar* Bar, win::HWND Wnd, int X, int Y) {
    TmvScrollState& st = FormsState().ScrollState;
    const bool vert = Bar->BarKind == 1;
    const int A0 = GetScrollMetric(Bar, 0, false);
    win::RECT B = st.ThumbBounds;
    int lo = vert ? B.top + A0 : B.left + A0;
    int hi = vert ? B.bottom - A0 : B.right - A0;
    // Subtracting the offset keeps the grabbed point of the thumb under the mouse. A thumb at 300
    // pressed at 312 has offset 12, so moving the mouse to 350 puts the thumb at 338.
    int T = (vert ? Y : X) - st.ThumbMouseOffset;
    // The lower limit is applied last, so it wins when the thumb does not fit between the arrows.
    T = std::max(lo, std::min(T, hi - st.ThumbSize));
    PaintDragged(Bar, Wnd, T);
    const win::SCROLLINFO& si = Bar->ScrollInfo;
    const int Range = si.nMax - si.nMin;
    // The distance the thumb can travel. For a horizontal bar with lo 17, hi 217 and a thumb of 40
    // it is 160. With range 0 to 100 and page 10, a thumb at 97 has gone 80 of it, and 80 * 91 /
    // 160 is 45.5, so the position becomes 46.
    const int way = (hi - lo) - st.ThumbSize;
    const int page = static_cast<int>(si.nPage);
    int pos;
    if (Range <= 0)
        pos = si.nMin + (T - lo);
    else if (!vert)
        pos = si.nMin + ScrollMulDiv(T - lo, Range - page + 1, way);
    else if (way == T - lo)
        pos = si.nMin + Range - page + 2;
    else
        pos = si.nMin + ScrollMulDiv(T - lo, Range - page + 2, way);
    // Mouse moves that stay within one scroll position send nothing. The position is remembered in
    // nLastSBPos, which Mv_LButtonUp reports as the final one.
    if (pos != FormsState().nLastSBPos) {
        Bar->ScrollInfo.nTrackPos = pos;
        // While SelfScrolling is set, the window procedure does not repaint the bars on
        // WM_NCPAINT. The bar was just painted with its thumb at the mouse, and a repaint during
        // the request would draw over that.
        Bar->Owner->SelfScrolling = true;
        SendScrollMessage(Wnd, st.ScrollMessage, win::SB_THUMBTRACK, pos);
        Bar->Owner->SelfScrolling = false;
    }
    FormsState().nLastSBPos = pos;
}

}  // namespace

void Mv_ThumbTrackHorz(TmvScrollBar* Bar, win::HWND Wnd, int X, int Y) {
    ThumbTrack(Bar, Wnd, X, Y);
}
void Mv_ThumbTrackVert(TmvScrollBar* Bar, win::HWND Wnd, int X, int Y) {
    ThumbTrack(Bar, Wnd, X, Y);
}

// ---- Hit test and mouse -----------------------------------------------------------------------------------

win::LRESULT Mv_NCHitTest(TmvScrollWnd* h, win::HWND Wnd, win::WPARAM wParam, win::LPARAM lParam) {
    // Without a bar shown the window's own answer is the answer.
    if (h->HorzBar->Visible || h->VertBar->Visible) {
        // These macros read the halves as signed values. Screen coordinates are negative on a
        // monitor left of or above the primary one.
        const win::POINT P{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
        win::RECT HR, VR;
        MV_GetHScrollRect(h, Wnd, HR);
        MV_GetVScrollRect(h, Wnd, VR);
        // A bar that is shown but inactive answers HTNOWHERE, so the mouse messages that follow do
        // not carry a scroll-bar hit code and neither hover nor press starts on it.
        if (h->HorzBar->Visible && win::PtInRect(&HR, P))
            return Mv_IsScrollbarActive(h->HorzBar.get()) ? win::HTHSCROLL : win::HTNOWHERE;
        if (h->VertBar->Visible && win::PtInRect(&VR, P))
            return Mv_IsScrollbarActive(h->VertBar.get()) ? win::HTVSCROLL : win::HTNOWHERE;
        // The square where the two bars meet: it starts at the right end of the horizontal bar and
        // has that bar's height. It acts as a sizing corner only when both bars are shown and it
        // lies at the parent's corner.
        const win::RECT C{HR.right, HR.top, VR.right, HR.bottom};
        if (h->HorzBar->Visible && h->VertBar->Visible && IsAtParentCorner(h, Wnd, C) && win::PtInRect(&C, P))
            return win::HTBOTTOMRIGHT;
    }
    win::LPARAM lp = lParam;
    return h->CallPrevWndProc(Wnd, win::WM_NCHITTEST, wParam, lp).Result;
}

win::LRESULT Mv_NCMouseMove(TmvScrollWnd* h, win::HWND Wnd, win::WPARAM wParam, win::LPARAM lParam) {
    TmvScrollState& st = FormsState().ScrollState;
    st.HotWindow = Wnd;
    const int kind = wParam == win::HTHSCROLL ? 0 : wParam == win::HTVSCROLL ? 1 : -1;
    // Runs once on entering a bar, or on crossing from one to the other. Moves inside the same bar
    // do nothing here, because the hover timer follows the parts from then on and also notices
    // when the mouse leaves.
    if (kind >= 0 && st.HoverBar != kind) {
        st.LastHoverPart = -1;
        st.HoverPart = -1;
        BarRect(h, Wnd, kind, st.HoverRect);
        st.HoverBar = kind;
        // Setting a timer with an id already running on this window replaces it, so crossing from
        // one bar to the other does not leave two hover timers.
        st.HoverTimer = win::SetTimer(Wnd, kHoverTimerId, kHoverInterval, nullptr);
        Mv_NCPaint(h, Wnd, 1, 0, -1, nullptr);
    }
    win::LPARAM lp = lParam;
    return h->CallPrevWndProc(Wnd, win::WM_NCMOUSEMOVE, wParam, lp).Result;
}

// Starts a press: it records the bar, the part and the message to send, then acts by part. Arrows
// and track scroll at once and start the repeat timer, while the thumb starts a drag.
// Mv_MouseMove, Mv_Timer and Mv_LButtonUp carry on from this state.
win::LRESULT Mv_NCLButtonDown(TmvScrollWnd* h, win::HWND Wnd, win::UINT Msg, win::WPARAM wParam,
                              win::LPARAM lParam) {
    TmvScrollState& st = FormsState().ScrollState;
    st.HotWindow = Wnd;
    const int X = win::GET_X_LPARAM(lParam), Y = win::GET_Y_LPARAM(lParam);
    win::LPARAM lp = lParam;
    TmvScrollBar* bar;
    win::RECT R;
    if (wParam == win::HTHSCROLL) {
        st.ScrollMessage = win::WM_HSCROLL;
        st.PressedBar = 0;
        bar = h->HorzBar.get();
        MV_GetHScrollRect(h, Wnd, R);
        st.ClickedPart = Mv_GetHorzPortion(bar, Wnd, R, X, Y);
    } else if (wParam == win::HTVSCROLL) {
        st.ScrollMessage = win::WM_VSCROLL;
        st.PressedBar = 1;
        bar = h->VertBar.get();
        MV_GetVScrollRect(h, Wnd, R);
        st.ClickedPart = Mv_GetVertPortion(bar, Wnd, R, X, Y);
    } else {
        st.ClickedPart = -1;
        return h->CallPrevWndProc(Wnd, Msg, wParam, lp).Result;
    }
    // A press that can not start leaves no press state behind and goes on to the window.
    auto refuse = [&]() {
        st.ClickedPart = -1;
        st.ActivePart = -1;
        st.PressedBar = -1;
        st.ScrollMessage = 0;
        return h->CallPrevWndProc(Wnd, Msg, wParam, lp).Result;
    };
    switch (st.ClickedPart) {
        case spFirstArrow:
        case spSecondArrow:
        case spTrackBefore:
        case spTrackAfter: {
            // Bit 1 of ScrollFlags blocks the first arrow and bit 2 the second, each without
            // affecting the other. An inactive bar refuses all four parts.
            if ((st.ClickedPart == spFirstArrow && (bar->ScrollFlags & 1)) ||
                (st.ClickedPart == spSecondArrow && (bar->ScrollFlags & 2)) || !Mv_IsScrollbarActive(bar))
                return refuse();
            Mv_GetRealScrollRect(bar, R);
            st.ActivePart = Portion(bar, Wnd, R, X, Y);
            RepaintBar(bar, Wnd, st.ActivePart);
            // The part number itself is sent as the scroll code, so the arrow and track parts have
            // to keep the values of the system's line and page codes, 0 to 3.
            SendScrollMessage(Wnd, st.ScrollMessage, st.ClickedPart, 0);
            st.ActivePart = st.ClickedPart;
            // The first timer gives one longer-lived step before repeating begins: its tick in
            // Mv_Timer stops it and starts the repeat timer instead.
            st.RepeatTimer = win::SetTimer(Wnd, kFirstRepeatTimerId, kFirstRepeatInterval, nullptr);
            break;
        }
        case spThumb: {
            if (!Mv_IsScrollbarActive(bar)) return refuse();
            Mv_GetRealScrollRect(bar, R);
            Mv_CalcThumbSize(bar, R, st.ThumbSize, st.ThumbPos);
            st.ThumbBounds = R;
            h->ThumbTracking = true;
            bar->ScrollInfo.nTrackPos = bar->ScrollInfo.nPos;
            st.ThumbMouseOffset = (bar->BarKind == 1 ? Y : X) - st.ThumbPos;
            // Starting from the current position means that a click on the thumb without a move
            // reports the unchanged position on release, not one left over from an earlier drag.
            FormsState().nLastSBPos = bar->ScrollInfo.nPos;
            PaintDragged(bar, Wnd, st.ThumbPos);
            break;
        }
        default:
            return h->CallPrevWndProc(Wnd, Msg, wParam, lp).Result;
    }
    // With the capture, moves and the release reach this window even when the mouse is outside it.
    // They arrive as client-area messages, which is why Mv_MouseMove and Mv_LButtonUp finish a
    // press begun in the frame.
    win::SetCapture(Wnd);
    return 0;
}

win::LRESULT Mv_MouseMove(TmvScrollWnd* h, win::HWND Wnd, win::WPARAM wParam, win::LPARAM lParam) {
    TmvScrollState& st = FormsState().ScrollState;
    win::POINT p{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
    // WM_MOUSEMOVE carries client coordinates, while the bar rectangles and the drag work in
    // screen coordinates.
    win::ClientToScreen(Wnd, &p);
    if (h->ThumbTracking) {
        if (st.PressedBar == 0)
            Mv_ThumbTrackHorz(h->HorzBar.get(), Wnd, p.x, p.y);
        else if (st.PressedBar == 1)
            Mv_ThumbTrackVert(h->VertBar.get(), Wnd, p.x, p.y);
        return 0;
    }
    if (st.ClickedPart == -1) {
        win::LPARAM lp = lParam;
        return h->CallPrevWndProc(Wnd, win::WM_MOUSEMOVE, wParam, lp).Result;
    }
    TmvScrollBar* bar = BarOf(h, st.PressedBar);
    win::RECT R;
    BarRect(h, Wnd, bar->BarKind, R);
    Mv_GetRealScrollRect(bar, R);
    const int part = Portion(bar, Wnd, R, p.x, p.y);
    if ((st.ClickedPart >= 0 && st.ClickedPart <= 3) || st.ClickedPart == spThumb) {
        // Sliding off the pressed part releases it visually and pauses the repeat, because
        // Mv_Timer sends nothing while ActivePart is -1. Sliding back resumes it, as ClickedPart
        // is kept until the button goes up.
        st.ActivePart = part == st.ClickedPart ? st.ClickedPart : -1;
        RepaintBar(bar, Wnd, st.ActivePart);
    }
    return 0;
}

// Ends a press: it gives up the capture, sends the closing scroll requests, repaints the bar
// unpressed and clears the shared state. Without a press under way the message simply goes to the
// window.
win::LRESULT Mv_LButtonUp(TmvScrollWnd* h, win::HWND Wnd, win::WPARAM wParam, win::LPARAM lParam) {
    TmvScrollState& st = FormsState().ScrollState;
    win::LPARAM lp = lParam;
    if (st.ClickedPart == -1) return h->CallPrevWndProc(Wnd, win::WM_LBUTTONUP, wParam, lp).Result;
    // The open drop-down list of a combo box keeps the capture: it still watches the mouse.
    const bool dropDownList = h->KeepsCaptureAfterPress();
    if (!dropDownList) win::ReleaseCapture();
    TmvScrollBar* bar = BarOf(h, st.PressedBar < 0 ? 0 : st.PressedBar);
    if (st.ClickedPart >= 0 && st.ClickedPart <= 3) {
        win::KillTimer(Wnd, st.RepeatTimer);
        h->SelfScrolling = true;
        SendScrollMessage(Wnd, st.ScrollMessage, win::SB_ENDSCROLL, 0);
        h->SelfScrolling = false;
        st.ActivePart = -1;
        RepaintBar(bar, Wnd, -1);
    } else if (st.ClickedPart == spThumb) {
        if (h->ThumbTracking) {
            h->SelfScrolling = true;
            // The final position is sent before the end-of-scroll code, the order in which the
            // system's own bars report a finished drag.
            SendScrollMessage(Wnd, st.ScrollMessage, win::SB_THUMBPOSITION, FormsState().nLastSBPos);
            h->ThumbTracking = false;
        }
        h->SelfScrolling = true;
        SendScrollMessage(Wnd, st.ScrollMessage, win::SB_ENDSCROLL, FormsState().nLastSBPos);
        h->SelfScrolling = false;
        st.ActivePart = -1;
        RepaintBar(bar, Wnd, -1);
    }
    // Cleared only now, since the requests above still need ScrollMessage and the part. It has to
    // happen before the release is passed on, so that a handler moving the mouse or scrolling does
    // not meet a finished press.
    st.ClickedPart = -1;
    st.ActivePart = -1;
    st.RepeatTimer = 0;
    st.ScrollMessage = 0;
    st.PressedBar = -1;
    const std::string cls = h->SkinData != nullptr && h->SkinData->HostControl != nullptr
                                ? h->SkinData->HostControl->ClassName()
                                : std::string();
    // For these host classes, and while a drop-down list keeps the capture, the release ends here
    // and is not passed to the window.
    if (cls == "TImageEnView" || cls == "TImageEnVect" || dropDownList) return 0;
    return h->CallPrevWndProc(Wnd, win::WM_LBUTTONUP, wParam, lp).Result;
}

win::LRESULT Mv_Timer(TmvScrollWnd* h, win::HWND Wnd, win::WPARAM wParam, win::LPARAM lParam) {
    TmvScrollState& st = FormsState().ScrollState;
    win::LPARAM lp = lParam;
    const bool ours = wParam == kHoverTimerId || wParam == kFirstRepeatTimerId || wParam == kRepeatTimerId;
    if (!ours) return h->CallPrevWndProc(Wnd, win::WM_TIMER, wParam, lp).Result;
    switch (wParam) {
        case kHoverTimerId: {
            // During a drag the hover timer keeps running but does nothing, so hovering resumes
            // after the release. With no hovered bar left it stops itself.
            if (h->ThumbTracking || st.HoverBar < 0) {
                if (st.HoverBar < 0) win::KillTimer(Wnd, kHoverTimerId);
                return 0;
            }
            win::POINT c;
            win::GetCursorPos(&c);
            if (!win::PtInRect(&st.HoverRect, c)) {
                win::KillTimer(Wnd, kHoverTimerId);
                st.HoverTimer = 0;
                st.HoverBar = -1;
                st.LastHoverPart = -1;
                st.HoverPart = -1;
                Mv_NCPaint(h, Wnd, 1, 0, -1, nullptr);
                return 0;
            }
            TmvScrollBar* bar = BarOf(h, st.HoverBar);
            st.HoverPart = Portion(bar, Wnd, st.HoverRect, c.x, c.y);
            // The bar is redrawn only when the mouse has come to another part, not on each tick.
            if (st.HoverPart != st.LastHoverPart) RepaintBar(bar, Wnd, -1);
            st.LastHoverPart = st.HoverPart;
            return 0;
        }
        case kFirstRepeatTimerId:
            win::KillTimer(Wnd, kFirstRepeatTimerId);
            if (st.ClickedPart < 0 || st.ClickedPart > 3) return 0;  // the press ended meanwhile
            st.RepeatTimer = win::SetTimer(Wnd, kRepeatTimerId, kRepeatInterval, nullptr);
            return 0;
        default: {
            // A tick can still be queued when the button goes up, so a repeat without a pressed
            // arrow or track stops its own timer and sends nothing.
            if (st.ClickedPart < 0 || st.ClickedPart > 3) {
                win::KillTimer(Wnd, kRepeatTimerId);
                return 0;
            }
            win::POINT c;
            win::GetCursorPos(&c);
            win::ScreenToClient(Wnd, &c);
            // The part under the cursor is tested anew before each repeat, even if the mouse
            // stands still: paging moves the thumb, and once it lies under the cursor ActivePart
            // becomes -1 and the paging stops.
            Mv_MouseMove(h, Wnd, 0,
                         win::MAKELPARAM(static_cast<win::WORD>(std::max(0L, static_cast<long>(c.x))),
                                         static_cast<win::WORD>(std::max(0L, static_cast<long>(c.y)))));
            if (st.ActivePart != -1) {
                h->SelfScrolling = true;
                SendScrollMessage(Wnd, st.ScrollMessage, st.ActivePart, 0);
                h->SelfScrolling = false;
            }
            return 0;
        }
    }
}

win::LRESULT Mv_StyleChange(TmvScrollWnd* h, win::HWND Wnd, win::WPARAM wParam, win::LPARAM lParam) {
    // The style index is negative while wParam is unsigned, hence the cast before comparing. Only
    // extended style changes can move the vertical bar to the left side.
    if (static_cast<int>(wParam) == win::GWL_EXSTYLE && lParam != 0)
        h->LeftScrollBar =
            (reinterpret_cast<const win::STYLESTRUCT*>(lParam)->styleNew & win::WS_EX_LEFTSCROLLBAR) != 0;
    win::LPARAM lp = lParam;
    return h->CallPrevWndProc(Wnd, win::WM_STYLECHANGED, wParam, lp).Result;
}

// ---- Scroll requests --------------------------------------------------------------------------------------

void SendScrollMessage(win::HWND Wnd, win::UINT Msg, int Code, int Pos) {
    // Both announcements, before and after the scroll, carry the scroll code in the low word and
    // the scroll message in the high word.
    const auto info =
        static_cast<win::LPARAM>(win::MAKELONG(static_cast<win::WORD>(Code), static_cast<win::WORD>(Msg)));
    // wParam has only 16 bits for the position, so it is limited to 0 to 65535: a position of
    // 70000 arrives there as 65535.
    const auto hi = static_cast<win::WORD>(std::min(0xFFFF, std::max(0, Pos)));
    // An answer of 1 lets the full position travel in lParam as well. Otherwise lParam is 0, as
    // the system sends it for a window's own scroll bars.
    if (SendAMessage(Wnd, SKC_BEFORESCROLL, info) == 1) {
        win::SendMessage(Wnd, Msg, win::MAKEWPARAM(static_cast<win::WORD>(Code), hi), Pos);
    } else {
        const int bar = Msg == win::WM_HSCROLL ? win::SB_HORZ : win::SB_VERT;
        win::SCROLLINFO si{};
        si.fMask = win::SIF_ALL;
        win::GetScrollInfo(Wnd, bar, &si);
        // The position is stored in the window before the request goes out, so a handler that
        // reads it back gets the full value rather than the 16-bit one.
        if (Code == win::SB_THUMBTRACK) {
            win::SCROLLINFO set{};
            set.fMask = win::SIF_POS;
            set.nPos = Pos;
            win::SetScrollInfo(Wnd, bar, &set, win::FALSE);
        }
        win::SendMessage(Wnd, Msg, win::MAKEWPARAM(static_cast<win::WORD>(Code), hi), 0);
    }
    // Sent whichever way the request went. TsSkinProvider switches redrawing off on the first
    // announcement and on again at this one, so leaving it out would keep the form from
    // repainting.
    SendAMessage(Wnd, SKC_AFTERSCROLL, info);
}

int Mv_SetScrollInfo(win::HWND Wnd, int Bar, const win::SCROLLINFO& Info, bool Redraw) {
    // Windows without a scroll handler, other bar kinds and a handler whose bars are not made yet
    // go to the system call.
    auto* h = dynamic_cast<TmvScrollWnd*>(Mv_GetScrollWndFromHwnd(Wnd));
    if (h == nullptr || (Bar != 0 && Bar != 1) || h->HorzBar == nullptr)
        return win::SetScrollInfo(Wnd, Bar, &Info, Redraw ? win::TRUE : win::FALSE);
    TmvScrollBar* bar = BarOf(h, Bar);
    win::SCROLLINFO c = bar->ScrollInfo;
    // Range, page and position are taken in this order because each limit uses the ones before it.
    // With range 0 to 99, a page of 500 is cut to 100; with a page of 10, a position of 95 is cut
    // to 90.
    if (Info.fMask & win::SIF_RANGE) {
        c.nMin = Info.nMin;
        c.nMax = Info.nMax;
    }
    if (Info.fMask & win::SIF_PAGE)
        c.nPage =
            static_cast<win::UINT>(std::min(std::max(0, static_cast<int>(Info.nPage)), c.nMax - c.nMin + 1));
    if (Info.fMask & win::SIF_POS)
        c.nPos = std::min(std::max(Info.nPos, c.nMin), c.nMax - std::max(static_cast<int>(c.nPage) - 1, 0));
    bool changed = false;
    const win::DWORD bit = Bar == 0 ? win::WS_HSCROLL : win::WS_VSCROLL;
    // Shows or hides the bar by keeping flag 8 and the window's style bit in step. The system
    // applies a changed frame style only after SetWindowPos with SWP_FRAMECHANGED, hence the call
    // that neither moves nor sizes.
    auto show = [&](bool on) {
        if (on)
            bar->ScrollFlags |= 8;
        else
            bar->ScrollFlags &= static_cast<std::uint16_t>(~8u);
        auto style = static_cast<win::DWORD>(win::GetWindowLongPtr(Wnd, win::GWL_STYLE));
        style = on ? (style | bit) : (style & ~bit);
        win::SetWindowLongPtr(Wnd, win::GWL_STYLE, static_cast<win::LONG_PTR>(style));
        win::SetWindowPos(Wnd, nullptr, 0, 0, 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE |
                              win::SWP_FRAMECHANGED);
        changed = true;
    };
    // With SIF_DISABLENOSCROLL or flag 4 the bar stays visible even if there is nothing to scroll.
    // Otherwise it is hidden when everything fits: range 0 to 9 with page 10 hides it, with page 5
    // it is shown.
    if ((Info.fMask & win::SIF_DISABLENOSCROLL) || (bar->ScrollFlags & 4)) {
        if (!bar->Visible) show(true);
    } else if (static_cast<unsigned>(c.nPage) > static_cast<unsigned>(c.nMax) ||
               (c.nPage == 0 && c.nMax == 0) || c.nMax <= c.nMin) {
        if (bar->Visible) show(false);
    } else if (!bar->Visible) {
        show(true);
    }
    // A drag paints the bar itself, so a redraw requested by the window's answer to it is left
    // out.
    if (Redraw && !h->ThumbTracking && win::IsWindowVisible(Wnd)) Mv_RedrawNonClient(Wnd, changed);
    return c.nPos;
}

// ---- The scroll handler's window procedure ----------------------------------------------------------------

void TmvScrollWnd::LetGoOfWindow() {
    TmvScrollWnd* self = this;
    UninitializeMVScroll(WndHandle, false, false, self);
}

// Returning false means the command is not finished here, so mvWndProc also passes it on to the
// window.
bool TmvScrollWnd::AnswerParentUpdated() {
    ParentUpdated(win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN);
    return false;
}

// Returns whether the handler is still attached to its window. After a false answer from PassOn no
// member may be touched. The order of the tests matters: pass-through and destruction come first,
// then the messages handled in every state, then the unskinned case, and last the skin commands
// and mouse messages.
bool TmvScrollWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough()) {
        return PassOn(Message);
    }
    const win::UINT msg = Message.Msg;
    if (msg == win::WM_DESTROY || msg == win::WM_NCDESTROY) {
        WindowGoing(Message);
        return !Detached();
    }
    // Only the popup menu is prepared for skinned drawing here. The message is not consumed and
    // continues through the tests below.
    if (msg == win::WM_CONTEXTMENU) {
        if (SkinData != nullptr && SkinData->HostControl != nullptr &&
            SkinData->HostControl->PopupMenu() != nullptr && Manager != nullptr &&
            OptionsOf(Manager)->SkinableMenus() != nullptr)
            OptionsOf(Manager)->SkinableMenus()->HookPopupMenu(SkinData->HostControl->PopupMenu(),
                                                               LookOf(Manager)->Active());
    } else if (msg == win::WM_UPDATEUISTATE) {
        Message.Result = 0;
        return !Detached();
    } else if (msg == fw::CM_RECREATEWND) {
        // A hidden combo box is not recreated underneath its handler.
        if (!win::IsWindowVisible(WndHandle) && SkinData != nullptr && SkinData->HostControl != nullptr &&
            SkinData->HostControl->Is<fw::TCustomComboBox>())
            return !Detached();
    }
    // Given back but left in a chain that was subclassed after it: the messages only go on.
    if (Detached()) return PassOn(Message);
    if (SkinData == nullptr || !SkinData->Skinned()) {
        // An unskinned handler still listens for its own manager's new skin and refreshes its
        // indexes, since it handles nothing else by itself until it is skinned.
        if (SkinData != nullptr && msg == SM_MORVANTCMD && SkinCommandOf(Message.WParam) == SKC_NEWSKIN &&
            reinterpret_cast<TsSkinManager*>(Message.LParam) == SkinData->GetSkinManager())
            SkinData->UpdateIndexes();
        return PassOn(Message);
    }
    if (msg == SM_MORVANTCMD) {
        // For some commands LParam is not a manager but other data, such as the TmvBGInfo of
        // SKC_GETBGINFO. That does no harm, as the value is only compared here and never followed.
        const bool own = reinterpret_cast<TsSkinManager*>(Message.LParam) == SkinData->GetSkinManager();
        switch (SkinCommandOf(Message.WParam)) {
            case SKC_NEWSKIN:
                if (own) {
                    SkinData->UpdateIndexes();
                    MorvantBroadCastCheck(SkinData->HostControl, WndHandle, Message);
                }
                break;
            case SKC_REFRESH:
                if (own) {
                    SkinData->UpdateIndexes();
                    SkinData->BackgroundStale = true;
                }
                break;
            case SKC_PARENTUPDATED:
                // The engine's own procedure, not the base's mvWndProc: the handlers' answer is asked here.
                if (AnswerParentUpdated()) return !Detached();
                break;
            case SKC_SETUPDATING:
                SkinData->SetUpdating(SkinCommandValueOf(Message.WParam) == 1);
                break;
            case SKC_GETBGINFO:
                // The window answers first, and the handler fills in the background only if the
                // kind is still unknown.
                if (!PassOn(Message)) return false;
                if (Message.LParam != 0) {
                    auto* bg = reinterpret_cast<TmvBGInfo*>(Message.LParam);
                    if (bg->AnswerKind == btUnknown) InitBGInfo(SkinData, *bg, 0, WndHandle);
                }
                return !Detached();
            default:
                if (AnswerCommonSkinCommand(Message, own)) return !Detached();
                break;
        }
        return PassOn(Message);
    }
    switch (msg) {
        case win::WM_NOTIFY:
            return PassOn(Message);
        case win::WM_STYLECHANGED:
            Message.Result =
                PreventStyleChange ? 0 : Mv_StyleChange(this, WndHandle, Message.WParam, Message.LParam);
            return !Detached();
        case win::WM_NCCALCSIZE:
            Message.Result = Mv_NCCalcSize(this, WndHandle, Message.WParam, Message.LParam);
            return !Detached();
        case win::WM_NCHITTEST:
            Message.Result = Mv_NCHitTest(this, WndHandle, Message.WParam, Message.LParam);
            return !Detached();
        case win::WM_NCPAINT:
            // The window paints its frame first and the skinned bars go on top. The reverse order
            // would leave the system's bars showing.
            if (!PassOn(Message)) return false;
            if (win::IsWindowVisible(WndHandle)) {
                SkinData->SetUpdating(SkinData->GetUpdating());
                if (!SkinData->UpdatingFlag && !SelfScrolling)
                    Mv_NCPaint(this, WndHandle, Message.WParam, Message.LParam, -1, nullptr);
            }
            return !Detached();
        case win::WM_NCMOUSEMOVE:
            Message.Result = Mv_NCMouseMove(this, WndHandle, Message.WParam, Message.LParam);
            return !Detached();
        case win::WM_NCLBUTTONDOWN:
        // A double click counts as another press, so quick clicks on an arrow each scroll a step.
        case win::WM_NCLBUTTONDBLCLK:
            if (Message.WParam == win::HTHSCROLL || Message.WParam == win::HTVSCROLL)
                Message.Result = Mv_NCLButtonDown(this, WndHandle, msg, Message.WParam, Message.LParam);
            else
                return PassOn(Message);
            return !Detached();
        // Right and middle clicks on a bar are swallowed, which also keeps the system's scroll
        // menu from opening there.
        case win::WM_NCRBUTTONDOWN:
        case win::WM_NCRBUTTONUP:
        case win::WM_NCMBUTTONDOWN:
        case win::WM_NCMBUTTONUP:
            if (Message.WParam == win::HTHSCROLL || Message.WParam == win::HTVSCROLL)
                Message.Result = 0;
            else
                return PassOn(Message);
            return !Detached();
        case win::WM_SYSCOMMAND:
            if ((Message.WParam & 0xFFFF) == 0xF077)
                Message.Result = 0;
            else
                return PassOn(Message);
            return !Detached();
        case win::WM_TIMER:
            Message.Result = Mv_Timer(this, WndHandle, Message.WParam, Message.LParam);
            // A tick may have scrolled the window or led to its handler being detached, so
            // attachment is checked before the bars are brought up to date. During a drag they are
            // left alone.
            if (!Detached() && !SelfScrolling && !ThumbTracking) UpdateScrolls(this, true);
            return !Detached();
        case win::WM_MOUSEMOVE:
            Message.Result = Mv_MouseMove(this, WndHandle, Message.WParam, Message.LParam);
            return !Detached();
        case win::WM_LBUTTONUP:
            Message.Result = Mv_LButtonUp(this, WndHandle, Message.WParam, Message.LParam);
            return !Detached();
        case fw::CM_UIACTIVATE:
            if (!PassOn(Message)) return false;
            if (Message.Result == 0 && WndExtent.cx != 0)
                win::SetWindowPos(WndHandle, nullptr, 0, 0, WndExtent.cx, WndExtent.cy,
                                  win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_FRAMECHANGED |
                                      win::SWP_NOCOPYBITS | win::SWP_NOOWNERZORDER | win::SWP_NOSENDCHANGING);
            return !Detached();
        default:
            break;
    }
    // Passing it on may have destroyed the handler: it is then detached and freed once this returns.
    if (!PassOn(Message)) return false;
    // The window scrolls inside PassOn, so the bars can take over the new position only
    // afterwards.
    if ((msg == win::WM_MOUSEWHEEL || msg == fw::CM_MOUSEWHEEL) && !SelfScrolling) UpdateScrolls(this, true);
    if (msg == fw::CM_FOCUSCHANGED) UpdateScrolls(this, true);
    return !Detached();
}

}  // namespace skin
