// Sizing and moving: snapping to the work area, the maximized placement, the half-maximized states,
// the border window kept in step, and the client area made anew after a size change.
#include "skin/core/core_state.h"
#include "skin/forms/form_messages_impl.h"

#include <cstdlib>

#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/messages.h"
#include "platform/controls/tabctrl.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"
#include "skin/core/colour_maths.h"
#include "skin/core/common_data.h"
#include "skin/core/skin_data.h"
#include "skin/core/skin_options.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/ctrl_adapter.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/form_anim.h"
#include "skin/forms/glow.h"
#include "skin/forms/menus.h"
#include "skin/forms/sb_utils.h"
#include "skin/forms/skin_provider.h"
#include "skin/forms/system_menu.h"

namespace skin {

// Handles the form's move and size messages. Before a new position takes effect, edges are snapped
// to the monitor's work area, half-maximized states are dropped and the border window is prepared
// for a smaller form; afterwards cached geometry is renewed and the frame repainted. Where PassOn
// or Send returns false, the handler stops without touching the form or its provider again.
// LastClientRect ties the two phases together: Size stores it last, and ShrinkBorderFirst compares
// the next proposed size with it.
void SnapEdge(int& Value, int Edge, int Size, int Buffer) {
    // With Edge 1920, Size 800 and Buffer 10, a Value of 1113 ends 7 short of the edge and becomes
    // 1120. A distance of exactly Buffer does not snap.
    if (std::abs(Value + Size - Edge) < Buffer) Value = Edge - Size;
}

void FormMessagesImpl::Move() {
    P.KillAnimations();
    if (!PassOn()) return;
    // Glows of the form's controls and title buttons stay where they lie on the form.
    if (F != nullptr && F->HandleAllocated()) GlowsFollow(F->Handle());
}

void FormMessagesImpl::WindowPosChanging() {
    auto* wp = reinterpret_cast<win::WINDOWPOS*>(M.LParam);
    // The image of a form about to be hidden is kept for its hide animation.
    if (wp != nullptr && (wp->flags & win::SWP_HIDEWINDOW) != 0 && !P.HideAnimating &&
        HideAnimationWanted() && !P.Iconic() && OptionsOf(Mgr())->AppShowState != 2 &&
        !P.StateBits.Has(TsFormState::HideCaptured)) {
        CaptureForHide();
        // With extended borders, or with a cover already made, no new cover window is needed.
        if (P.ExBorder == nullptr && P.CoverWindow == nullptr)
            P.CoverWindow.reset(MakeCoverForm(F->Handle()));
    }
    // Changes that keep the position are skipped, and so is a proposed position of exactly (0, 0).
    if (wp != nullptr && !P.ShowingRegion && !P.HasState(fw::csLoading) && !P.Zoomed() &&
        (wp->flags & win::SWP_NOMOVE) == 0 && (wp->x != 0 || wp->y != 0)) {
        if (P.ScreenSnap && Showing()) {
            win::MONITORINFO mi;
            win::GetMonitorInfo(win::MonitorFromWindow(F->Handle(), win::MONITOR_DEFAULTTONEAREST), &mi);
            const win::RECT w = mi.rcWork;
            const TsSkinData* g = Mgr() != nullptr ? SkinOf(Mgr())->SkinGlobals() : nullptr;
            const int align = g != nullptr ? g->AlignOffset : 0;
            const bool ex = P.ExBorder != nullptr;
            // d is how far the skinned border reaches beyond the system's, so that the visible
            // edge meets the work area and not the window's own. With d = 4 and the work area
            // starting at 0, x snaps to 4.
            const int d = ex ? DiffBorder(P.ExBorder.get()) + align : 0;
            SnapEdge(wp->x, w.right, F->Width() + d, P.SnapBuffer);
            SnapEdge(wp->y, w.bottom, F->Height() + d, P.SnapBuffer);
            // The left and top edges pass a negative size, which turns the formula into Value =
            // Edge + offset. They run after right and bottom and see their result, so they win
            // when both sides are in reach.
            SnapEdge(wp->x, w.left, -d, P.SnapBuffer);
            SnapEdge(wp->y, w.top, ex ? -(DiffTitle(P.ExBorder.get()) + align) : 0, P.SnapBuffer);
        }
        if (P.StateBits.HasAny({TsFormState::VertMax, TsFormState::HorzMax})) {
            if (P.StateBits.Has(TsFormState::VertMax)) {
                const int savedHeight = P.SavedBounds.bottom - P.SavedBounds.top;
                if (wp->y == F->Top()) {
                    // The bottom edge stays put while the top returns to its saved place: with the
                    // form at 0, a saved top of 100 and a proposed height of 1040, y becomes 100
                    // and cy 940.
                    wp->cy -= P.SavedBounds.top - F->Top();
                    wp->y = P.SavedBounds.top;
                } else {
                    wp->cy = savedHeight;
                }
            }
            // Both flags go together, even if only one was set, and the message is answered here
            // without being passed on.
            P.StateBits.Exclude({TsFormState::VertMax, TsFormState::HorzMax});
            M.Result = 0;
            return;
        }
    }
    if (wp != nullptr && (wp->flags & win::SWP_HIDEWINDOW) == 0) ShrinkBorderFirst(*wp);
    static_cast<void>(PassOn());  // nothing follows
}

// A form with extended borders about to get smaller: the border window's client hole shrinks to the
// new size before the form does, so nothing behind shows through where the form was.
void FormMessagesImpl::ShrinkBorderFirst(const win::WINDOWPOS& wp) {
    // Only a change of both position and size that does not activate the form goes on; a zero
    // width or height is ignored.
    if (P.ExBorder == nullptr || P.ExBorder->BorderWindow == nullptr || Mgr() == nullptr || !mvLayered() ||
        !P.DrawNonClientArea() || P.HideAnimating || wp.cx == 0 || wp.cy == 0 ||
        (wp.flags & win::SWP_NOACTIVATE) == 0 || (wp.flags & (win::SWP_NOMOVE | win::SWP_NOSIZE)) != 0)
        return;
    // A form not sized since it was skinned compares with the client area it has.
    win::RECT last = P.LastClientRect;
    if (last.right == 0) win::GetClientRect(F->Handle(), &last);
    // One smaller dimension is enough to continue.
    if (wp.cx >= last.right && wp.cy >= last.bottom) return;
    if (P.ScrollBarWidth() != 0 || P.ScrollBarHeight() != 0) return;
    TmvBorderForm* border = P.ExBorder.get();
    const win::HWND bw = border->BorderWindow->Handle();
    // The border window keeps this region until the form stands at its new size: the z-order
    // change below does not place it anew.
    const bool wasLocked = border->UpdateLocked;
    P.StateBits.Include(TsFormState::Resizing);
    // The earlier lock value is put back instead of false, so a lock held by a caller outlives
    // this call.
    const auto done = fw::OnScopeExit([this, border, wasLocked] {
        P.StateBits.Exclude(TsFormState::Resizing);
        border->UpdateLocked = wasLocked;
    });
    // The window owns the region after this call, so the handle must not be deleted here.
    win::SetWindowRgn(bw, border->MakeRgn(wp.cx, wp.cy), win::TRUE);
    border->UpdateLocked = true;
    // Puts the form directly behind the border window. The call sends WM_WINDOWPOSCHANGING back
    // into this class, where the no-move and no-size flags keep it from snapping or shrinking the
    // border a second time.
    win::SetWindowPos(F->Handle(), bw, 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOREDRAW | win::SWP_NOACTIVATE);
}

void FormMessagesImpl::GetMinMaxInfo() {
    auto* mmi = reinterpret_cast<win::MINMAXINFO*>(M.LParam);
    if (mmi != nullptr && P.DrawNonClientArea() && F->BorderStyle() != fw::bsNone && !P.IsMDIChild() &&
        F->Parent() == nullptr) {
        win::MONITORINFO mi;
        win::GetMonitorInfo(win::MonitorFromWindow(F->Handle(), win::MONITOR_DEFAULTTONEAREST), &mi);
        const win::RECT w = mi.rcWork;
        const int b = SysBorderWidth(F->Handle(), nullptr, false);
        int d = 0;
        if (P.ExBorder != nullptr && (P.Style() & win::WS_CAPTION) == win::WS_CAPTION) {
            const TsSkinData* g = Mgr() != nullptr ? SkinOf(Mgr())->SkinGlobals() : nullptr;
            const int limit = g != nullptr ? (g->MaxHeight != 0 ? g->MaxHeight : g->TitleHeight) : 0;
            // Must be set before MaxTitleOffset is called, because the caption height used there
            // depends on it.
            P.SysCaptionTaller = P.Zoomed() && SysCaptHeight(F) + 4 > limit;
            d = P.MaxTitleOffset();
        }
        // The frame is pushed outside the work area on all sides. With a 1920 by 1040 area, b = 8
        // and d = 0, the position is (-8, -8) and the size 1936 by 1056; a positive d moves the
        // top up by d and adds as much height, so the bottom stays.
        mmi->ptMaxPosition = {-b, -b - d};
        mmi->ptMaxSize = {w.right - w.left + 2 * b, w.bottom - w.top + 2 * b + d};
        M.Result = 0;
    }
    static_cast<void>(PassOn());  // nothing follows
}

void FormMessagesImpl::Size() {
    // During an update nothing is measured or painted; the background is only marked for renewal.
    if (SD()->UpdatingFlag) {
        SD()->BackgroundStale = true;
        if (!PassOn()) return;
        return;
    }
    P.ActiveTextGlow.reset();
    P.InactiveTextGlow.reset();
    // Makes GetLinesCount measure the menu again, since a new width can wrap it differently.
    P.MenuLineCount = -1;
    if (F->Parent() == nullptr) {
        SD()->SetUpdating(true);
        if (!PassOn()) return;
        SD()->SetUpdating(false);
    } else {
        if (!PassOn()) return;
    }
    win::RECT client{};
    win::GetClientRect(F->Handle(), &client);
    if (!CoreState().InAnimationProcess) {
        if (!Showing()) {
            SD()->BackgroundStale = true;
        } else if (P.FormChanged() && (!P.Iconic() || !P.CompositionOn)) {
            P.RegionDirty = true;
            SD()->BackgroundStale = true;
            if (P.DrawNonClientArea()) {
                // The frame is painted before the client area, and handlers run by it may have
                // begun an update, hence the second look at the flag.
                if (!Send(F, win::WM_NCPAINT)) return;
                if (SD()->UpdatingFlag) return;
            }
            win::RedrawWindow(F->Handle(), nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_NOERASE | win::RDW_UPDATENOW | win::RDW_NOFRAME);
        }
    }
    P.LastClientRect = {0, 0, client.right, client.bottom};
}

void FormMessagesImpl::WindowPosChanged() {
    if (HideAnimated()) return;
    if (!PassOn()) return;
    if (Mgr() != nullptr && P.DrawNonClientArea()) {
        const TsSkinData* g = SkinOf(Mgr())->SkinGlobals();
        const int limit = g != nullptr ? (g->MaxHeight != 0 ? g->MaxHeight : g->TitleHeight) : 0;
        // Evaluated after PassOn, so Zoomed is asked once the default handling has run. With a
        // limit of 28, a system caption of 25 counts as taller (29 > 28), one of 23 does not.
        P.SysCaptionTaller = P.ExBorder != nullptr && P.Zoomed() && SysCaptHeight(F) + 4 > limit;
    }
}

}  // namespace skin
