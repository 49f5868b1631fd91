// The caption's mouse: presses and releases on the title buttons, the icon and the edges, double
// clicks, hover, and the outline drag of the border resize mode.
#include "skin/forms/form_messages_impl.h"
#include "skin/forms/forms_state.h"

#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/messages.h"
#include "platform/controls/ctltypes.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/effects.h"
#include "skin/core/messages.h"
#include "skin/core/services.h"
#include "skin/core/skin_data.h"
#include "skin/core/skin_options.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/menus.h"
#include "skin/forms/sb_utils.h"
#include "skin/forms/skin_provider.h"
#include "skin/forms/system_menu.h"

namespace skin {

// Starts the outline drag that MouseMove continues and StopMove ends; it works only in rmBorder
// mode on an enabled form. NCLButtonDown must set MoveMode first, because it decides which fields
// are filled here. The form itself stays where it is until StopMove, and only the outline follows
// the mouse.
void TsSkinProvider::StartMove(int X, int Y) {
    if (ResizeMode != rmBorder || HostForm == nullptr || !HostForm->Enabled()) return;
    TOutlineDrag& d = FormsState().OutlineDrag;
    d.InProcess = true;
    d.DeskWnd = win::GetDesktopWindow();
    d.DC = win::GetWindowDC(d.DeskWnd);
    d.SavedDC = d.DC != nullptr ? win::SaveDC(d.DC) : 0;
    d.Top = HostForm->Top();
    d.Left = HostForm->Left();
    // R2_NOT inverts the pixels under whatever is drawn into this DC, so drawing the same shape a
    // second time restores the screen. That is why MouseMove and StopMove call DrawFormBorder with
    // the old position before anything else changes.
    if (d.DC != nullptr) win::SetROP2(d.DC, win::R2_NOT);
    if (d.MoveMode) {
        // The start point is in screen coordinates, like the points MouseMove compares it with. A
        // sizing drag takes no point here: MouseMove sets it while Capture is on.
        d.X = X;
        d.Y = Y;
    } else {
        d.MinHeight = HostForm->Constraints()->MinHeight();
        d.MinWidth = HostForm->Constraints()->MinWidth();
        // Sizing keeps the right and bottom edges rather than a width and height, so that each
        // edge can move alone. StopMove gets the size back by subtraction.
        d.Bottom = HostForm->Top() + HostForm->Height();
        d.Right = HostForm->Left() + HostForm->Width();
    }
    DrawFormBorder(FormsState().OutlineDrag.Left, FormsState().OutlineDrag.Top);
}

// Ends the drag and applies the rectangle that MouseMove has built up in OutlineDrag. The
// coordinates passed in are not used.
void TsSkinProvider::StopMove(int, int) {
    if (ResizeMode != rmBorder) return;
    TOutlineDrag& d = FormsState().OutlineDrag;
    win::ReleaseCapture();
    d.InProcess = false;
    // Drawn once more at the last position, the inverted outline disappears. This must come before
    // the DC is given back.
    DrawFormBorder(FormsState().OutlineDrag.Left, FormsState().OutlineDrag.Top);
    // The saved state is restored before the release, which also undoes the R2_NOT mode. The DC is
    // released before the handle check below, so a form without a window does not keep it.
    if (d.DC != nullptr) {
        win::RestoreDC(d.DC, d.SavedDC);
        win::ReleaseDC(d.DeskWnd, d.DC);
        d.DC = nullptr;
    }
    if (HostForm == nullptr || !HostForm->HandleAllocated()) return;
    if (d.MoveMode) {
        win::MoveWindow(HostForm->Handle(), d.Left, d.Top, HostForm->Width(), HostForm->Height(), true);
    } else {
        // If Capture is still set, MouseMove has taken no start point since the press, so there is
        // no new size to apply.
        if (!d.Capture)
            win::MoveWindow(HostForm->Handle(), d.Left, d.Top, d.Right - d.Left, d.Bottom - d.Top, true);
        d.Capture = false;
    }
}

// Drops the system menu under the title icon. With the window at (100, 50), a border width of 4, a
// BorderHeight of 4, an icon 16 high and a SysBorderHeight of 4, the menu opens at (104, 74).
// checkSkin affects only the horizontal offset.
void FormMessagesImpl::DropAtIcon(bool checkSkin) {
    const win::POINT flt = P.FormLeftTop();
    const win::RECT icon = P.IconRect();
    const TmvBorderForm* ex = P.ExBorder.get();
    P.DropSysMenu(
        flt.x + SysBorderWidth(F->Handle(), ex, checkSkin),
        flt.y + P.BorderHeight(true) + (icon.bottom - icon.top) + SysBorderHeight(F->Handle(), ex, false));
}

// A press or release that the border window hands on carries no hit code (-1): the code is found
// from the border window's geometry and stored in the message, so that the default handling the
// message may be passed on to (a caption press starts the move loop) acts on the real element.
int FormMessagesImpl::BorderHitCode() {
    // The cast goes through the signed LONG_PTR so that a code of -1 compares equal to -1.
    int code = static_cast<int>(static_cast<win::LONG_PTR>(M.WParam));
    if (P.ExBorder != nullptr && code == -1) {
        // The hit test works on the same message, so the result is saved and put back: the caller
        // must not see the hit test's answer as the answer to the press or release.
        const win::LRESULT result = M.Result;
        code = P.ExBorder->Ex_WMNCHitTest(M);
        M.Result = result;
        M.WParam = static_cast<win::WPARAM>(static_cast<win::LONG_PTR>(code));
    }
    return code;
}

// Tests the cases from the most specific to the general: title elements, user buttons, a minimized
// form, a maximized form, then the outline drag. What none of them takes goes to the default
// handling. For the title buttons the press is only noted, and the command follows in NCLButtonUp.
void FormMessagesImpl::NCLButtonDown() {
    if (!P.DrawNonClientArea()) {
        if (static_cast<int>(static_cast<win::LONG_PTR>(M.WParam)) != win::HTSYSMENU) {
            if (!PassOn()) return;
            return;
        }
        Hot(P, 0, true);
        DropAtIcon(true);
        return;
    }
    // HTOBJECT goes on before BorderHitCode is asked, with the message unchanged.
    if (P.ExBorder != nullptr && M.WParam == win::HTOBJECT) {
        if (!PassOn()) return;
        return;
    }
    const int code = BorderHitCode();
    switch (code) {
        case win::HTSYSMENU: {
            // The default handling would open the window's own menu too while the provider holds
            // its system menu: it is asked only when the form still has WS_SYSMENU.
            M.Result = 0;
            if ((P.Style() & win::WS_SYSMENU) != 0 && !PassOn()) return;
            // A nonzero result means the default handling has answered the press, so no second
            // menu is opened.
            if (M.Result != 0) return;
            Hot(P, 0, true);
            // The wait leaves time for the second click of a double click. NCLButtonDblClk calls
            // SetUpdating under the same option before it closes the form, and the flag is tested
            // after the wait so that no menu drops on a form being updated.
            if (Mgr() != nullptr && !OptionsOf(Mgr())->SkinnedPopups()) {
                Delay(200);
                if (SD()->UpdatingFlag) return;
            }
            DropAtIcon(false);
            return;
        }
        case win::HTMENU:
            if (!PassOn()) return;
            return;
        // These codes are not passed on, because the default handling would run its own button
        // tracking and send the command itself.
        case win::HTMINBUTTON:
        case win::HTMAXBUTTON:
        case win::HTCLOSE:
        case win::HTHELP:
        case HTCHILDCLOSE:
        case HTCHILDMAX:
        case HTCHILDMIN: {
            TsSkinProvider* child = FormsState().MaximizedChildProvider;
            // A disabled minimize or restore of the maximized child is swallowed here, so the
            // button does not even look pressed.
            if (child != nullptr && child->SysMenu != nullptr) {
                if (code == HTCHILDMIN && !child->SysMenu->EnabledMin()) return;
                if (code == HTCHILDMAX && !child->SysMenu->EnabledRestore()) return;
            }
            P.SetPressedHT(code);
            return;
        }
        default:
            break;
    }
    // The index of a user button is added to HTUDBTN: with three buttons, HTUDBTN to HTUDBTN + 2
    // stand for items 0 to 2, and HTUDBTN + 3 is already outside.
    if (P.TitleButtons() != nullptr && code >= HTUDBTN && code < HTUDBTN + P.TitleButtons()->Count()) {
        P.SetPressedHT(code);
        const win::POINT at = P.CursorToPoint(XOf(M.LParam), YOf(M.LParam));
        P.TitleButtons()
            ->Items(code - HTUDBTN)
            ->MouseDown(code - HTUDBTN, fw::mbLeft, fw::KeyboardStateToShiftState(), at.x, at.y);
        return;
    }
    if (P.Iconic()) {
        F->Perform(win::WM_SYSCOMMAND, SC_DRAGMOVE, 0);
        return;
    }
    Hot(P, 0, true);
    // A maximized form must not be dragged by its caption, so a press down to the caption's lower
    // edge only gives it the focus. Only the height matters, hence the 0 for x. A press further
    // down goes on to the code below.
    if (P.Zoomed()) {
        const win::POINT p = P.CursorToPoint(0, YOf(M.LParam));
        if (p.y <= SysBorderHeight(F->Handle(), P.ExBorder.get(), true) + P.CaptionHeight(true)) {
            if (!F->Active()) F->SetFocus();
            return;
        }
    }
    // The value is preset to 1, so a failed query counts as full window dragging. With 0 the
    // system draws an outline of its own, and its move loop is used instead of the provider's.
    win::BOOL full = 1;
    win::SystemParametersInfo(win::SPI_GETDRAGFULLWINDOWS, 0, &full, 0);
    if (full == 0) {
        if (!PassOn()) return;
        return;
    }
    if (P.ResizeMode == rmBorder && F->Enabled() && code != win::HTMENU) {
        // The default handling of a caption press would start the system's own move loop beside
        // the outline drag: it is not asked.
        FormsState().OutlineDrag.MoveMode = !IsSizing(code);
        {
            P.StartingOutline = true;
            // The command can free the provider. The watch notices it, and the scope guard then
            // leaves the flag of the freed object alone. The watch is declared first so that it
            // outlives the guard.
            const fw::TFreeWatch watch(&P);
            const auto started = fw::OnScopeExit([this, &watch] {
                if (!watch.Freed()) P.StartingOutline = false;
            });
            if (!Send(F, win::WM_SYSCOMMAND, FormsState().OutlineDrag.MoveMode ? win::SC_MOVE : win::SC_SIZE,
                      0))
                return;
        }
        // The edge pressed is the edge dragged (the capture step above has zeroed the one the
        // hit test recorded, which may also be stale from an earlier hover).
        if (!FormsState().OutlineDrag.MoveMode) FormsState().OutlineDrag.Direction = code;
        // This comes last because StartMove reads the MoveMode set above, and MouseMove needs the
        // Direction.
        P.StartMove(XOf(M.LParam), YOf(M.LParam));
        return;
    }
    static_cast<void>(PassOn());  // nothing follows
}

// Carries out what NCLButtonDown noted: a title button acts only if ButtonPressed was set when the
// release came. A false return from Send or PassOn ends the method at once, before the form or
// provider is used again.
void FormMessagesImpl::NCLButtonUp() {
    if (!P.DrawNonClientArea()) {
        if (!PassOn()) return;
        return;
    }
    const int code = BorderHitCode();
    const bool pressed = P.ButtonPressed;
    switch (code) {
        case win::HTCLOSE:
            if (pressed) {
                // The button is reset before the command, since the form may not survive it.
                P.ButtonPressed = false;
                P.CloseButton.BtnState = 0;
                if (!Send(F, win::WM_SYSCOMMAND, win::SC_CLOSE)) return;
                P.KillAnimations();
                // The close may have been refused or may have only hidden the form, so the title
                // is refreshed only if its window is still visible.
                if (F->HandleAllocated() && win::IsWindowVisible(F->Handle())) Hot(P, 0, true);
            }
            return;
        case win::HTMAXBUTTON: {
            // A maximized form may have Maximize disabled and Restore enabled, and its button must
            // still work. If neither applies, the release is swallowed.
            const bool allowed = P.SysMenu != nullptr &&
                                 (P.SysMenu->EnabledMax() || (P.Zoomed() && P.SysMenu->EnabledRestore()));
            if (!allowed) return;
            if (pressed) {
                Hot(P, 0, true);
                if (P.Zoomed()) {
                    if (!P.IsMDIChild()) {
                        F->SetWindowState(fw::wsNormal);
                    } else {
                        // The record of the maximized child is cleared before the command goes
                        // out. When maximizing, ChildCommand sets it again.
                        FormsState().MaximizedChildProvider = nullptr;
                    }
                    if (!Send(F, win::WM_SYSCOMMAND, win::SC_RESTORE)) return;
                    F->Repaint();
                } else {
                    if (P.IsMDIChild()) FormsState().MaximizedChildProvider = nullptr;
                    if (!Send(F, win::WM_SYSCOMMAND, win::SC_MAXIMIZE)) return;
                }
                if (P.SysMenu != nullptr) P.SysMenu->UpdateItems(false);
            } else {
                Hot(P, 0, true);
                if (!PassOn()) return;
            }
            return;
        }
        case win::HTMINBUTTON:
            if (pressed) {
                const win::POINT q = P.CursorToPoint(XOf(M.LParam), YOf(M.LParam));
                const win::RECT& r = P.MinButton.BtnRect;
                // An empty button rectangle accepts the release wherever it falls. Otherwise the
                // right and bottom edges are excluded: for a button from 100 to 120, x = 119 is
                // inside and 120 is not.
                const bool inside =
                    r.right <= r.left || (q.x >= r.left && q.x < r.right && q.y >= r.top && q.y < r.bottom);
                if (inside) {
                    Hot(P, 0, true);
                    // The main form is always sent SC_MINIMIZE, with HideAnimating set for the
                    // length of the command. For other forms the same button restores them when
                    // they are already minimized.
                    if (IsMainForm(F)) {
                        P.HideAnimating = true;
                        if (!Send(F, win::WM_SYSCOMMAND, win::SC_MINIMIZE)) return;
                        P.HideAnimating = false;
                    } else {
                        if (!Send(F, win::WM_SYSCOMMAND, P.Iconic() ? win::SC_RESTORE : win::SC_MINIMIZE))
                            return;
                    }
                    SD()->BackgroundStale = true;
                    return;
                }
                Hot(P, 0, true);
                if (!PassOn()) return;
                return;
            }
            Hot(P, 0, true);
            if (!PassOn()) return;
            return;
        case win::HTHELP:
            if (pressed) {
                if (!Send(F, win::WM_SYSCOMMAND, win::SC_CONTEXTHELP)) return;
                Hot(P, 0, true);
                if (P.SysMenu != nullptr) P.SysMenu->UpdateItems(false);
                F->Perform(win::WM_NCPAINT, 0, 0);
            } else {
                Hot(P, 0, true);
            }
            return;
        // The buttons of the maximized MDI child in the menu line act on the active child.
        case HTCHILDCLOSE:
            if (pressed) {
                if (!Send(F->ActiveMDIChild(), win::WM_SYSCOMMAND, win::SC_CLOSE)) return;
                Hot(P, 0, false);
            }
            return;
        case HTCHILDMAX:
            // The command is sent only after a press, and only its failure returns early. A
            // release without a press just clears the highlight.
            if (pressed && !Send(F->ActiveMDIChild(), win::WM_SYSCOMMAND, win::SC_RESTORE)) return;
            Hot(P, 0, false);
            return;
        case HTCHILDMIN:
            if (pressed) {
                // The pointer is kept so that it can be compared with MDISkinProvider after the
                // command. EndUpdate is called only if the same parent is still registered and its
                // update is still open.
                TsSkinProvider* parent = FormsState().MDISkinProvider;
                if (parent != nullptr) parent->SkinData()->BeginUpdate();
                if (!Send(F->ActiveMDIChild(), win::WM_SYSCOMMAND, win::SC_MINIMIZE)) return;
                // A skinned child's minimizing ends the update with the parent's repaint; any other
                // child's does not.
                if (parent != nullptr && parent == FormsState().MDISkinProvider &&
                    (parent->SkinData()->StateFlags & ssInUpdate) != 0)
                    parent->SkinData()->EndUpdate(false);
            }
            Hot(P, 0, true);
            return;
        default:
            break;
    }
    if (P.TitleButtons() != nullptr && code >= HTUDBTN && code < HTUDBTN + P.TitleButtons()->Count()) {
        // Released over the button it was pressed on: the application hears of it.
        const bool released = pressed && P.TitleButtons()->Items(code - HTUDBTN)->CaptionBtn.BtnState == 2;
        Hot(P, 0, true);
        if (released) {
            const win::POINT at = P.CursorToPoint(XOf(M.LParam), YOf(M.LParam));
            // The application's handler is called last, and nothing touches the form after it.
            P.TitleButtons()
                ->Items(code - HTUDBTN)
                ->MouseUp(code - HTUDBTN, fw::mbLeft, fw::KeyboardStateToShiftState(), at.x, at.y);
        }
        return;
    }
    // With an MDI parent registered, a release on a minimized form opens the system menu at the
    // mouse, not at the icon.
    if (P.Iconic() && FormsState().MDISkinProvider != nullptr) {
        win::POINT pos{};
        mvMousePos(pos);
        P.DropSysMenu(pos.x, pos.y);
        return;
    }
    // The release is consumed only when it ends a running outline drag.
    if (P.ResizeMode == rmBorder && F->Enabled() && !P.Zoomed() && FormsState().OutlineDrag.InProcess) {
        P.StopMove(XOf(M.LParam), YOf(M.LParam));
        win::ReleaseCapture();
        return;
    }
    static_cast<void>(PassOn());  // nothing follows
}

// The message is not passed on in any branch, so the default handling cannot change the window
// state a second time.
void FormMessagesImpl::NCLButtonDblClk() {
    // The first click may have started an outline drag. It is finished first, so that the outline
    // is erased and its DC released before the form closes or changes size.
    if (P.ResizeMode == rmBorder && FormsState().OutlineDrag.InProcess) {
        P.StopMove(0, 0);
        win::ReleaseCapture();
        FormsState().OutlineDrag.InProcess = false;
    }
    const auto code = static_cast<win::LONG_PTR>(M.WParam);
    if (code == win::HTSYSMENU) {
        if (Mgr() != nullptr && !OptionsOf(Mgr())->SkinnedPopups()) SD()->SetUpdating(true);
        F->Close();
    } else if (code == win::HTCAPTION && P.SysMenu != nullptr) {
        TsSystemMenu& m = *P.SysMenu;
        if (m.VisibleClose() && (m.EnabledMax() || m.EnabledRestore())) {
            // One command serves both directions: a maximized or minimized form is restored, and a
            // normal one is maximized.
            if (!Send(F, win::WM_SYSCOMMAND, P.Zoomed() || P.Iconic() ? win::SC_RESTORE : win::SC_MAXIMIZE))
                return;
            m.UpdateItems(false);
        } else if (P.Iconic()) {
            // A minimized form can be restored even when the test above fails, for example with a
            // hidden close button.
            if (!Send(F, win::WM_SYSCOMMAND, win::SC_RESTORE)) return;
            m.UpdateItems(false);
        }
    }
}

void FormMessagesImpl::NCRButtonDown() {
    // Presses on the caption and the icon are held back, because NCRButtonUp opens the menu for
    // them. PassOn is reached only for the other codes.
    if (M.WParam != win::HTCAPTION && M.WParam != win::HTSYSMENU && !PassOn()) return;
}

void FormMessagesImpl::NCRButtonUp() {
    if (!HaveBorder(&P)) {
        if (!PassOn()) return;
        return;
    }
    // The element is worked out anew from the message instead of trusting its hit code. Releases
    // elsewhere do nothing and are not passed on.
    const int code = P.HTProcess(M);
    if (code == win::HTCAPTION || code == win::HTSYSMENU) {
        Hot(P, 0, true);
        P.DropSysMenu(XOf(M.LParam), YOf(M.LParam));
    }
}

// Moves the outline while a drag runs: the old one is erased, the rectangle changed and the new
// one drawn. The form's own bounds do not change here.
void FormMessagesImpl::MouseMove() {
    if (!PassOn()) return;
    if (P.ResizeMode != rmBorder || !F->Enabled()) return;
    win::POINT p{XOf(M.LParam), YOf(M.LParam)};
    // The message brings client coordinates, but the drag is kept in screen coordinates.
    win::ClientToScreen(F->Handle(), &p);
    TOutlineDrag& d = FormsState().OutlineDrag;
    if (d.MoveMode) {
        d.Capture = false;
        if (d.InProcess) {
            P.DrawFormBorder(d.Left, d.Top);
            // Moving adds up small steps: with X at 300 and the mouse at 310, a Left of 100
            // becomes 110 and X becomes 310. Without moving X along, the next message would count
            // the same 10 pixels again.
            d.Left += p.x - d.X;
            d.Top += p.y - d.Y;
            d.X = p.x;
            d.Y = p.y;
            P.DrawFormBorder(d.Left, d.Top);
        }
        return;
    }
    // The first mouse move after the press gives a sizing drag its start point, so the first
    // distance is zero.
    if (d.Capture) {
        d.X = p.x;
        d.Y = p.y;
        d.Capture = false;
    }
    if (!d.InProcess) return;
    P.DrawFormBorder(d.Left, d.Top);
    // Sizing measures the whole distance from the start point against the form's unchanged bounds,
    // so X and Y stay fixed here, unlike in a move.
    const int L = F->Left(), T = F->Top(), W = F->Width(), H = F->Height();
    const int dx = p.x - d.X, dy = p.y - d.Y;
    // The opposite edge stays put when the minimum is reached. With Left 100, Right 400, a minimum
    // width of 200 and dx = 150, Left becomes 250, the width 150 is too small, and Left is set
    // back to 200.
    auto left = [&] {
        d.Left = L + dx;
        if (d.Right - d.Left < d.MinWidth) d.Left = d.Right - d.MinWidth;
    };
    // Here the left edge is the fixed one: from the same bounds, dx = -150 gives Right 250, which
    // is raised to 300.
    auto right = [&] {
        d.Right = L + W + dx;
        if (d.Right - d.Left < d.MinWidth) d.Right = L + d.MinWidth;
    };
    auto top = [&] {
        d.Top = T + dy;
        if (d.Bottom - d.Top < d.MinHeight) d.Top = d.Bottom - d.MinHeight;
    };
    auto bottom = [&] {
        d.Bottom = T + H + dy;
        if (d.Bottom - d.Top < d.MinHeight) d.Bottom = T + d.MinHeight;
    };
    // Direction holds the hit code of the pressed edge, in the numbering of the system's HTLEFT
    // (10) to HTBOTTOMRIGHT (17). Corners move two edges. The default branch takes the bottom
    // right corner and any other value.
    switch (d.Direction) {
        case 10:
            left();
            break;
        case 11:
            right();
            break;
        case 12:
            top();
            break;
        case 13:
            top();
            left();
            break;
        case 14:
            top();
            right();
            break;
        case 15:
            bottom();
            break;
        case 16:
            bottom();
            left();
            break;
        default:
            bottom();
            right();
            break;
    }
    P.DrawFormBorder(d.Left, d.Top);
}

void FormMessagesImpl::MouseLeave() {
    Hot(P, 0, true);
    static_cast<void>(PassOn());  // nothing follows
}

// Clears the hover of speed buttons that missed their own leave message: each one directly on the
// form that still counts as hovered is told that the mouse has left.
void FormMessagesImpl::MouseEnter() {
    if (!PassOn()) return;
    for (int i = 0; i < F->ControlCount(); ++i) {
        fw::TControl* c = F->Controls(i);
        // LParam is only compared as a pointer, to spare the control the mouse has just entered.
        if (c == reinterpret_cast<fw::TControl*>(M.LParam)) continue;
        if (RequireService<TsControlServices>().SpeedButtonHovered(c)) c->Perform(fw::CM_MOUSELEAVE, 0, 0);
    }
}

}  // namespace skin
