// Painting: printing the whole form, the redraw counter, the thumbnails of the task bar, and the
// frame painted anew when the caption, the icon, the colours or the enabled state change.
#include "skin/core/core_state.h"
#include "skin/forms/form_messages_impl.h"

#include <algorithm>

#include "framework/rtl/free_watch.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/messages.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/form_anim.h"
#include "skin/forms/frame_paint.h"
#include "skin/forms/menus.h"
#include "skin/forms/sb_utils.h"
#include "skin/forms/skin_provider.h"
#include "skin/forms/system_menu.h"

namespace skin {

void FormMessagesImpl::Print() {
    const auto dc = reinterpret_cast<win::HDC>(M.WParam);
    if (P.HasState(fw::csLoading) || (F->FormState() & fw::FormStateBit(fw::fsCreating)) != 0 ||
        P.FormDestroying())
        return;
    if (!P.MenusReady && P.UpdateMenu()) P.MenusReady = true;
    SD()->SetUpdating(false);
    if (dc == nullptr || !P.DrawNonClientArea()) {
        if (!PassOn()) return;
        return;
    }
    // The frame, then the client area and the child controls at the client offset. The form's
    // paint handler may free the form, or the provider: nothing of them is touched after.
    if (!P.PaintCaption(dc)) return;
    const int saved = win::SaveDC(dc);
    win::OffsetViewportOrgEx(dc, P.OffsetX(), P.OffsetY(), nullptr);
    win::RECT client{};
    win::GetClientRect(F->Handle(), &client);
    win::IntersectClipRect(dc, 0, 0, client.right, client.bottom);
    // The controls are painted once, below, with the captured state in mind.
    if (!P.PaintForm(dc, false, false)) {
        win::RestoreDC(dc, saved);
        return;
    }
    if (!P.IsMDIParent())
        PaintControls(dc, F, !P.StateBits.Has(TsFormState::HideCaptured), win::POINT{0, 0}, nullptr, true);
    win::RestoreDC(dc, saved);
    if (F->OnPaint) {
        fw::TCustomForm* form = F;
        const fw::TFreeWatch watch(form);
        form->Canvas()->SetHandle(dc);
        const auto release = fw::OnScopeExit([&] {
            if (!watch.Freed()) form->Canvas()->SetHandle(nullptr);
        });
        form->OnPaint(form);
    }
}

void FormMessagesImpl::SetRedraw() {
    if (M.WParam == 1) {
        P.RedrawLocks = std::max(0, P.RedrawLocks - 1);
    } else {
        ++P.RedrawLocks;
    }
    static_cast<void>(PassOn());  // nothing follows
}

// WM_SETREDRAW to every visible child control (cool bars keep drawing).
void FormMessagesImpl::SetChildrenRedraw(bool on) {
    for (int i = 0; i < F->ControlCount(); ++i) {
        auto* c = dynamic_cast<fw::TWinControl*>(F->Controls(i));
        if (c == nullptr || !c->Visible() || !c->HandleAllocated() ||
            c->InheritsFrom(std::string("TCoolBar")))
            continue;
        win::SendMessage(c->Handle(), win::WM_SETREDRAW, on ? 1 : 0, 0);
    }
}

void FormMessagesImpl::IconicThumbnail() {
    const int w = static_cast<int>((M.LParam >> 16) & 0xFFFF), h = static_cast<int>(M.LParam & 0xFFFF);
    if (CoreState().mv_ChangeThumbPreviews && w != 0 && h != 0) SetThumbIcon(F->Handle(), &P, w, h);
}

void FormMessagesImpl::IconicLivePreview() {
    if (CoreState().mv_ChangeThumbPreviews) SetPreviewBmp(F->Handle(), &P);
}

void FormMessagesImpl::SysColorChange() {
    if (!PassOn()) return;
    P.UpdateMenu();
}

void FormMessagesImpl::EnabledChanged() {
    if (!PassOn()) return;
    if (P.DrawNonClientArea()) {
        SD()->BackgroundStale = true;
        if (!Send(F, win::WM_NCPAINT)) return;
    }
}

void FormMessagesImpl::SetIcon() {
    if (!P.HasState(fw::csLoading) && M.LParam != 0 && !CoreState().InAnimationProcess && Showing()) {
        if (!Composition() && !Send(F, win::WM_SETREDRAW, 0)) return;
        if (!PassOn()) return;
        if (!Composition() && !Send(F, win::WM_SETREDRAW, 1)) return;
        UpdateSkinCaption(&P);
    } else {
        if (!PassOn()) return;
    }
}

void FormMessagesImpl::SetText() {
    if (!Showing() || (F->ControlState() & fw::csCreating) != 0 || !P.DrawNonClientArea()) {
        if (!PassOn()) return;
        return;
    }
    P.ActiveTextGlow.reset();
    P.InactiveTextGlow.reset();
    if (Composition()) {
        if (!PassOn()) return;
        UpdateSkinCaption(&P);
        return;
    }
    // The default handling would paint the system's caption: it runs with the window's visible
    // flag taken off, which keeps it from painting (the window stays on the screen as it is), and
    // the skinned caption shows the new text after it, painted where the text changes it.
    const win::HWND wnd = F->Handle();
    const auto style = static_cast<win::DWORD>(win::GetWindowLong(wnd, win::GWL_STYLE));
    const bool visible = (style & win::WS_VISIBLE) != 0;
    bool passed = false;
    {
        const auto shown = fw::OnScopeExit([&] {
            if (!visible || !win::IsWindow(wnd)) return;
            const auto now = static_cast<win::DWORD>(win::GetWindowLong(wnd, win::GWL_STYLE));
            if ((now & win::WS_VISIBLE) == 0)
                win::SetWindowLong(wnd, win::GWL_STYLE, static_cast<win::LONG>(now | win::WS_VISIBLE));
        });
        if (visible)
            win::SetWindowLong(wnd, win::GWL_STYLE, static_cast<win::LONG>(style & ~win::WS_VISIBLE));
        passed = PassOn();
    }
    if (!passed) return;
    // The caption's paint may raise the form's OnPaint, which may free the form.
    const fw::TFreeWatch formWatch(F);
    UpdateSkinCaption(&P, true);
    if (formWatch.Freed()) return;
    if (F->AlphaBlend() && !Send(F, win::WM_NCPAINT)) return;
}

}  // namespace skin
