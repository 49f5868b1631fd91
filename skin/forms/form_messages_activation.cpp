// Activation and showing: the active look, the show and hide animations, closing and the end of
// the session.
#include "skin/core/core_state.h"
#include "skin/forms/form_messages_impl.h"
#include "skin/forms/forms_state.h"

#include <cstdint>
#include <utility>

#include "framework/rtl/free_watch.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/messages.h"
#include "platform/controls/tabctrl.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/clock.h"
#include "platform/win/winuser.h"
#include "skin/core/colour_maths.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/effects.h"
#include "skin/core/skin_data.h"
#include "skin/core/skin_options.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/ctrl_adapter.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/form_anim.h"
#include "skin/forms/frame_paint.h"
#include "skin/forms/mdi.h"
#include "skin/forms/menus.h"
#include "skin/forms/sb_utils.h"
#include "skin/forms/skin_provider.h"
#include "skin/forms/system_menu.h"

namespace skin {

bool DoLayered(win::HWND Wnd, bool Layered) {
    const auto ex = static_cast<win::DWORD>(win::GetWindowLong(Wnd, win::GWL_EXSTYLE));
    if (Layered) {
        if ((ex & win::WS_EX_LAYERED) != 0) return false;
        win::SetWindowLong(Wnd, win::GWL_EXSTYLE, static_cast<win::LONG>(ex | win::WS_EX_LAYERED));
        win::SetLayeredWindowAttributes(Wnd, 0x1FFFFFFF, 1, win::LWA_ALPHA);
        return true;
    }
    const auto style = static_cast<win::DWORD>(win::GetWindowLong(Wnd, win::GWL_STYLE));
    win::SetWindowLong(Wnd, win::GWL_STYLE, static_cast<win::LONG>(style & ~win::WS_VISIBLE));
    win::SetWindowLong(Wnd, win::GWL_EXSTYLE, static_cast<win::LONG>(ex & ~win::WS_EX_LAYERED));
    return false;
}

void FormMessagesImpl::Activate() {
    if (!PassOn()) return;
    if (!Showing()) return;
    if (P.ScrollHandler == nullptr && P.DrawNonClientArea()) P.UpdateScrollHandler();
    if ((F->ControlState() & fw::csCreating) != 0) return;
    P.MenuLineCount = -1;
    if ((M.WParam & 0xFFFF) == win::WA_ACTIVE) {
        if (Mgr() != nullptr && !LookOf(Mgr())->ManagerHasState(fw::csDesigning))
            P.InitMenuItems(SD()->Skinned());
        if (P.SysMenu != nullptr) P.SysMenu->UpdateItems(false);
        if (F->BorderStyle() == fw::bsNone) SetParentUpdated(F);
    }
}

void FormMessagesImpl::NCActivate() {
    if (P.HasState(fw::csDestroying)) {
        if (!PassOn()) return;
        return;
    }
    const bool wasActive = P.ActiveState;
    // Nothing else waits for the frame to be rebuilt: the frame paint below is for the activation alone.
    const bool activationAlone = !SD()->BackgroundStale;
    P.StateBits.Include(TsFormState::Activating);
    P.ActiveState = M.WParam != 0;
    SD()->BackgroundStale = true;
    SD()->SetUpdating(false);
    if (Showing()) {
        // The frame is painted below in the new state (unless an animation draws the form): the
        // default procedure only records the state then, without painting its own frame first.
        const bool framePaintFollows =
            (F->ControlState() & fw::csCreating) == 0 && (P.AnimTimer == nullptr || !P.AnimTimer->Enabled());
        const bool locked = Composition() ? P.ExBorder == nullptr : (P.ShowPending || P.DeferredInit);
        const bool cover = !framePaintFollows && !locked && !Composition() &&
                           (P.ExBorder == nullptr || P.MenuBarSkinnable()) && !F->OnPaint;
        if (locked && !Send(F, win::WM_SETREDRAW, 0)) return;
        if (cover) P.ShowCaptionCover(false);
        if (P.ExBorder != nullptr && !P.ShowPending && !Composition()) UpdateRgn(&P, false);
        const win::LPARAM given = M.LParam;
        if (framePaintFollows) M.LParam = -1;
        if (!PassOn()) return;
        M.LParam = given;
        if (locked && !Send(F, win::WM_SETREDRAW, 1)) return;
        if (cover) P.HideCaptionCover();
        if (Composition() && P.ExBorder == nullptr)
            win::RedrawWindow(F->Handle(), nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
        if (!Composition() && P.DeferredInit)
            win::RedrawWindow(F->Handle(), nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN);
    } else {
        if (!PassOn()) return;
    }
    // A new MDI child being shown: the parent's menu line takes the child's icon and buttons.
    const fw::TFormState childShowing =
        fw::FormStateBit(fw::fsCreatedMDIChild) | fw::FormStateBit(fw::fsShowing);
    if (P.IsMDIChild() && F->Visible() && (F->FormState() & childShowing) == childShowing &&
        FormsState().MDISkinProvider != nullptr && FormsState().MDISkinProvider->MDISupport != nullptr &&
        FormsState().MDISkinProvider->Form() != nullptr) {
        if (P.SysMenu == nullptr) P.PrepareForm();
        FormsState().MDISkinProvider->SkinData()->BackgroundStale = true;
        FormsState().MDISkinProvider->MenuLineCount = -1;
        FormsState().MDISkinProvider->MDISupport->UpdateMDIIconItem();
        fw::TCustomForm* parent = FormsState().MDISkinProvider->Form();
        if (parent->HandleAllocated()) win::SendMessage(parent->Handle(), win::WM_NCPAINT, 0, 0);
        if (parent->ClientHandle() != nullptr)
            win::SendMessage(parent->ClientHandle(), win::WM_NCPAINT, 0, 0);
    }
    if ((win::GetWindowLong(F->Handle(), win::GWL_EXSTYLE) & win::WS_EX_LAYERED) != 0 &&
        P.AnimTimer == nullptr)
        if (!Send(F, win::WM_NCPAINT)) return;
    if ((F->ControlState() & fw::csCreating) != 0) {
        P.StateBits.Exclude(TsFormState::Activating);
        return;
    }
    if (HaveBorder(&P)) {
        if (P.MDIButtonsNeeded()) {
            // A parent keeps its active look while its maximized child is active.
            fw::TCustomForm* child = F->ActiveMDIChild();
            if (M.WParam != 0 || (child != nullptr && child->Active())) {
                P.ActiveState = true;
                P.MenuLineCount = -1;
            }
        } else if (P.ActiveState != (M.WParam != 0)) {
            P.ActiveState = M.WParam != 0;
            P.MenuLineCount = -1;
        }
    }
    // A running animation draws the form itself: the frame is repainted only when none runs.
    if (P.AnimTimer == nullptr || !P.AnimTimer->Enabled()) {
        {
            P.ActivationRepaint = activationAlone;
            const fw::TFreeWatch watch(&P);
            const auto done = fw::OnScopeExit([&] {
                if (!watch.Freed()) P.ActivationRepaint = false;
            });
            if (!Send(F, win::WM_NCPAINT)) return;
        }
        // The border window shows the frame of the new look.
        if (P.ExBorder != nullptr) P.ExBorder->UpdateExBordersPos(true, 255);
    }
    if (Mgr() != nullptr && !LookOf(Mgr())->ManagerHasState(fw::csDesigning))
        P.InitMenuItems(SD()->Skinned());
    if (!P.MenusReady && P.UpdateMenu()) P.MenusReady = true;
    if (SD()->Skinned() && P.CtrlAdapter == nullptr) P.AdapterCreate();
    // The client area shows the body of the frame image, rebuilt above in the new look, and the
    // skinned controls show it through their transparent pixels (rounded corners, captions):
    // where that body differs between the looks, all of them are painted again; otherwise they
    // are left alone.
    if (P.ActiveState != wasActive && SD()->Skinned() && Showing() && P.BodyDiffersByActivation())
        win::RedrawWindow(F->Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ALLCHILDREN);
    P.StateBits.Exclude(TsFormState::Activating);
    M.Result = 1;
}

void FormMessagesImpl::ShowWindow() {
    if (!P.IsMDIChild()) {
        if (M.WParam == 1) {
            if (P.ExBorder != nullptr) P.ExBorder->UpdateLocked = false;
            P.StateBits.Clear();
            if (Composition() && !CoreState().InAnimationProcess &&
                (win::GetWindowLong(F->Handle(), win::GWL_EXSTYLE) & win::WS_EX_LAYERED) == 0)
                win::RedrawWindow(F->Handle(), nullptr, nullptr,
                                  win::RDW_INVALIDATE | win::RDW_ALLCHILDREN | win::RDW_FRAME);
        }
        if (M.LParam == win::SW_PARENTOPENING && EffectActive(Mgr(), &TmvAnimEffects::Minimizing) &&
            IsMainForm(F)) {
            if (!PassOn()) return;
            return;
        }
    }
    if (!PassOn()) return;
    if (M.WParam == 1) ShownWindow();
}

void FormMessagesImpl::ShowingChanged() {
    if (!P.DrawNonClientArea()) {
        if (!PassOn()) return;
        if (Composition())
            win::RedrawWindow(F->Handle(), nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
        return;
    }
    if (!F->Showing()) {
        // Hidden: without a hide animation to show it, the border window goes with the form.
        if (!PassOn()) return;
        if (P.ExBorder != nullptr && !EffectActive(Mgr(), &TmvAnimEffects::FormHide)) P.ExBorder.reset();
        return;
    }
    // An MDI child goes through the show steps once its parent is skinned and not animating itself.
    if (P.IsMDIChild() &&
        (FormsState().MDISkinProvider == nullptr || FormsState().MDISkinProvider->ShowAnimating)) {
        if (!PassOn()) return;
        return;
    }
    if (P.IsMDIParent()) P.HookMDI(true);
    P.StateBits.Exclude(TsFormState::HideCaptured);
    if (P.ExBorder != nullptr) P.ExBorder->UpdateLocked = false;
    DropMinimizeTimer();
    if (CoreState().mvPreviewNeeded &&
        (fw::Application == nullptr || fw::Application->MainForm() == nullptr || IsMainForm(F)))
        P.AnnouncePreviewForm(F->Handle());
    P.InitMenuItems(SD()->Skinned());
    if (P.CtrlAdapter != nullptr) P.CtrlAdapter->AddAllItems(F);
    // A provider made before the form's window met the form while it was being created, when its
    // colour is left alone: the colour follows the skin before the form is first painted.
    if (SD()->Skinned()) P.ApplyGlobalColor();
    TmvAnimEffects* fx = Mgr() != nullptr ? OptionsOf(Mgr())->AnimEffects() : nullptr;
    // An animation shorter than one step would show the final image once: the form itself does.
    P.ShowPending = (P.IsMDIChild() || F->Parent() == nullptr) && fx != nullptr && fx->FormShow->Active &&
                    fx->FormShow->Time >= kAnimStep && F->Handle() != CoreState().mvPreviewHandle &&
                    mvLayered();
    if (P.ShowPending) {
        // The form comes up all but transparent and its controls frozen: its image fades in.
        SD()->SetUpdating(true);
        P.ShowAnimating = true;
        P.LayeredForShow = DoLayered(F->Handle(), true);
        if (P.LayeredForShow) P.ShowingRegion = false;
        SetChildrenRedraw(false);
    } else {
        SD()->SetUpdating(false);
    }
    if (Mgr() != nullptr) P.InitExBorders(OptionsOf(Mgr())->GetExtendedBorders());
    if (!PassOn()) return;
    if (!SD()->Skinned()) {
        if (P.ShowPending) {
            SetChildrenRedraw(true);
            if (P.LayeredForShow) {
                const auto ex = static_cast<win::DWORD>(win::GetWindowLong(F->Handle(), win::GWL_EXSTYLE));
                win::SetWindowLong(F->Handle(), win::GWL_EXSTYLE,
                                   static_cast<win::LONG>(ex & ~win::WS_EX_LAYERED));
                P.LayeredForShow = false;
            }
            win::RedrawWindow(F->Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ALLCHILDREN);
            P.ShowPending = false;
            P.ShowAnimating = false;
            P.ShowingRegion = false;
        }
        return;
    }
    P.UpdateScrollHandler();
    if (P.ShowPending) {
        SetChildrenRedraw(true);
        P.ShowPending = false;
        SD()->SetUpdating(false);
        // The animation takes the layered style off once the image stands at its final alpha.
        AnimShowForm(&P, fx->FormShow->Time, 255, fx->FormShow->Mode);
        P.ShowingRegion = false;
    } else {
        win::RedrawWindow(F->Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ALLCHILDREN);
    }
    if (P.IsMDIChild() && P.Zoomed()) UpdateMainForm(true);
}

void FormMessagesImpl::VisibleChanged() {
    if (M.WParam != 0 && !P.HoldingNewWindows) {
        // Coming up, the form makes its controls' windows one after the other; they are met
        // together after the last one.
        P.HoldingNewWindows = true;
        P.NewWindowsOwed = false;
        {
            const fw::TFreeWatch watch(&P);
            auto release = fw::OnScopeExit([this, &watch] {
                if (!watch.Freed()) P.HoldingNewWindows = false;
            });
            if (!PassOn()) return;
        }
        if (std::exchange(P.NewWindowsOwed, false) && !P.FormDestroying()) MeetNewWindows(true);
    } else {
        if (!PassOn()) return;
    }
    if (M.WParam == 0) {
        // The emptied image is made anew before it is shown again.
        if (SD()->CacheBitmap != nullptr && !P.FormDestroying()) {
            SD()->CacheBitmap->SetSize(0, 0);
            SD()->BackgroundStale = true;
        }
        P.DropStateImage();
        P.KillAnimations();
    } else if (F->Parent() != nullptr) {
        SetParentUpdated(F);
    }
}

// A form shown anew has no use for its minimize timer. One still flying leaves the form all but
// transparent: the form is taken back to the screen at once.
void FormMessagesImpl::DropMinimizeTimer() {
    auto* t = dynamic_cast<TmvMinTimer*>(P.AnimTimer.get());
    if (t == nullptr || t->HandlerBusy) return;
    const bool flying = t->Enabled();
    P.AnimTimer.reset();
    if (!flying) return;
    P.StateBits.Exclude({TsFormState::Minimizing, TsFormState::Restoring});
    const auto ex = static_cast<win::DWORD>(win::GetWindowLong(F->Handle(), win::GWL_EXSTYLE));
    if ((ex & win::WS_EX_LAYERED) != 0)
        win::SetWindowLong(F->Handle(), win::GWL_EXSTYLE, static_cast<win::LONG>(ex & ~win::WS_EX_LAYERED));
}

bool FormMessagesImpl::HideAnimationWanted() {
    TmvAnimEffects* fx = Mgr() != nullptr ? OptionsOf(Mgr())->AnimEffects() : nullptr;
    return fx != nullptr && fx->FormHide->Active && fx->FormHide->Time >= kAnimStep &&
           P.DrawNonClientArea() && SD()->CacheBitmap != nullptr && mvLayered();
}

// The form's whole image goes into its cache for the hide animation; with extended borders the
// border window shows it at once, without a client hole, above everything.
void FormMessagesImpl::CaptureForHide() {
    P.StateBits.Include(TsFormState::HideCaptured);
    PaintFormTo(SD()->CacheBitmap.get(), &P);
    if (P.ExBorder != nullptr && P.ExBorder->BorderWindow != nullptr) {
        const win::HWND bw = P.ExBorder->BorderWindow->Handle();
        P.ExBorder->UpdateLocked = true;
        win::SetWindowRgn(bw, P.ExBorder->MakeRgn(), win::FALSE);
        SetFormBlendValue(bw, SD()->CacheBitmap.get(), 255, nullptr);
        win::SetWindowPos(bw, win::HWND_TOP, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOREDRAW | win::SWP_NOACTIVATE |
                              win::SWP_NOOWNERZORDER | win::SWP_NOSENDCHANGING | win::SWP_SHOWWINDOW);
    }
}

// A form being hidden: its image fades in a window of its own (or its border window) while the
// form itself is gone. True when the message was handled here.
bool FormMessagesImpl::HideAnimated() {
    const auto* wp = reinterpret_cast<const win::WINDOWPOS*>(M.LParam);
    if (wp == nullptr || (wp->flags & win::SWP_HIDEWINDOW) == 0 || P.HideAnimating || Mgr() == nullptr ||
        !mvLayered() || !P.DrawNonClientArea() || SD()->CacheBitmap == nullptr || P.Iconic())
        return false;
    TmvAnimEffects* fx = OptionsOf(Mgr())->AnimEffects();
    if (OptionsOf(Mgr())->AppShowState == 2 && IsMainForm(F)) {
        if (!fx->Minimizing->Active) return false;
        if (!PassOn()) return true;
        P.ShowPending = false;
        return true;
    }
    if (!fx->FormHide->Active || fx->FormHide->Time < kAnimStep) return false;
    const bool composition = Composition();
    if (composition) DoLayered(F->Handle(), true);
    if (!PassOn()) return true;
    P.HideAnimating = true;
    AnimHideForm(&P);
    if (fw::Application == nullptr || !fw::Application->Terminated()) {
        if (composition) {
            const auto ex = static_cast<win::DWORD>(win::GetWindowLong(F->Handle(), win::GWL_EXSTYLE));
            win::SetWindowLong(F->Handle(), win::GWL_EXSTYLE,
                               static_cast<win::LONG>(ex & ~win::WS_EX_LAYERED));
        }
        P.HideAnimating = false;
    }
    if (P.OnAfterAnimation) P.OnAfterAnimation(aeHiding);
    return true;
}

void FormMessagesImpl::Close() {
    if (HideAnimationWanted() && !P.StateBits.Has(TsFormState::HideCaptured)) CaptureForHide();
    if (!PassOn()) return;
    P.StateBits.Exclude(TsFormState::HideCaptured);
}

void FormMessagesImpl::QueryEndSession() {
    CoreState().FadingForbidden = true;
    // Running animations end on their own timers; the wait for them is bounded.
    const std::uint64_t start = win::clock::NowMs();
    while (CoreState().mvAnimCount > 0 &&
           win::clock::NowMs() - start < static_cast<std::uint64_t>(FormsState().EndSessionWaitLimit)) {
        if (fw::Application != nullptr) fw::Application->ProcessMessages();
    }
    static_cast<void>(PassOn());  // nothing follows
}

void FormMessagesImpl::SettingChange() {
    SD()->BackgroundStale = true;
    // The work area moved: a minimize picture flies to the taskbar's new place.
    if (M.WParam == 47) {
        if (auto* t = dynamic_cast<TmvMinTimer*>(P.AnimTimer.get())) {
            t->UpdateDstRect();
            t->NowLeft = t->TargetRect.left;
            t->NowTop = t->TargetRect.top;
            t->NowRight = t->TargetRect.right;
            t->NowBottom = t->TargetRect.bottom;
        }
    }
    static_cast<void>(PassOn());  // nothing follows
}

}  // namespace skin
