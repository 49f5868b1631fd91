// The dialog handler's frame metrics, title state and extended borders, and its translucent move.
#include "skin/windows/dialog_wnd.h"

#include "framework/graphics/graphics.h"
#include "framework/vcl/forms.h"
#include "platform/win/messages.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/effects.h"
#include "skin/core/skin_data.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/form_anim.h"
#include "skin/forms/skin_provider.h"

namespace skin {

namespace {

win::DWORD StyleOf(win::HWND w) {
    return static_cast<win::DWORD>(win::GetWindowLong(w, win::GWL_STYLE));
}
win::DWORD ExStyleOf(win::HWND w) {
    return static_cast<win::DWORD>(win::GetWindowLong(w, win::GWL_EXSTYLE));
}
TsSkinManager* ManagerOfDialog(const TmvDialogWnd* d) {
    if (d->Manager != nullptr) return d->Manager;
    return d->SkinData != nullptr ? d->SkinData->GetSkinManager() : nullptr;
}

}  // namespace

TmvDialogWnd::~TmvDialogWnd() {
    // The border object reads the title buttons while it goes: before they go.
    ExBorder.reset();
}

win::RECT TmvDialogWnd::ShadowSize() const {
    const TsSkinManager* m = ManagerOfDialog(this);
    if (ExBorder == nullptr || m == nullptr) return {0, 0, 0, 0};
    return m->ShadowMargins;
}

int TmvDialogWnd::CaptionHeight(bool CheckSkin) const {
    if (WndHandle == nullptr || (StyleOf(WndHandle) & win::WS_CAPTION) != win::WS_CAPTION) return 0;
    const int r = CheckSkin ? SkinTitleHeight(ExBorder.get()) : 0;
    if (r != 0) return r;
    return win::GetSystemMetrics((ExStyleOf(WndHandle) & win::WS_EX_TOOLWINDOW) != 0 ? win::SM_CYSMCAPTION
                                                                                     : win::SM_CYCAPTION);
}

int TmvDialogWnd::OffsetX() const {
    if (ExBorder != nullptr) return SysBorderWidth(WndHandle, ExBorder.get(), true) + ShadowSize().left;
    return (GetWindowWidth(WndHandle) - GetClientWidth(WndHandle)) / 2;
}

int TmvDialogWnd::OffsetY() const {
    if (ExBorder != nullptr) return CaptionHeight(true) + ShadowSize().top;
    return GetWindowHeight(WndHandle) - GetClientHeight(WndHandle) -
           SysBorderWidth(WndHandle, nullptr, false);
}

win::RECT TmvDialogWnd::IconRect() const {
    const TsSkinManager* m = ManagerOfDialog(this);
    const TsSkinData* g = m != nullptr ? m->SkinGlobals() : nullptr;
    const win::RECT sh = ShadowSize();
    const int size = win::GetSystemMetrics(win::SM_CXSMICON);
    win::RECT r{};
    r.left = SysBorderWidth(WndHandle, ExBorder.get(), true) + (g != nullptr ? g->BILeft : 0) + sh.left;
    r.right = r.left + size;
    const int bottom = SysBorderHeight(WndHandle, ExBorder.get(), false) + CaptionHeight(true) + sh.top;
    r.top = sh.top + (bottom - sh.top - size) / 2;
    r.bottom = r.top + size;
    return r;
}

bool TmvDialogWnd::VisibleClose() const {
    return WndHandle != nullptr && (StyleOf(WndHandle) & win::WS_SYSMENU) != 0;
}

bool TmvDialogWnd::VisibleHelp() const {
    return WndHandle != nullptr && (ExStyleOf(WndHandle) & win::WS_EX_CONTEXTHELP) != 0;
}

void TmvDialogWnd::KillAnimations() {
    for (TsCaptionButton* b : {&CloseButton, &HelpButton, &MaxButton, &MinButton}) b->FadeTimer.reset();
}

void TmvDialogWnd::SetHotHT(int Code, bool Repaint) {
    if (Code == HotHitCode || (HotHitCode == -1 && Code == 0)) return;
    auto button = [this](int c) -> TsCaptionButton* {
        switch (c) {
            case win::HTCLOSE:
                return &CloseButton;
            case win::HTHELP:
                return &HelpButton;
            case win::HTMAXBUTTON:
                return &MaxButton;
            case win::HTMINBUTTON:
                return &MinButton;
            default:
                return nullptr;
        }
    };
    if (TsCaptionButton* old = button(HotHitCode)) old->BtnState = 0;
    HotHitCode = Code;
    if (TsCaptionButton* b = button(Code)) b->BtnState = 1;
    if (Repaint && WndHandle != nullptr && ExBorder != nullptr && SkinData != nullptr) {
        SkinData->BackgroundStale = true;
        ExBorder->UpdateExBordersPos(true, 255);
    }
}

void TmvDialogWnd::InitExBorders(bool Value) {
    if (Value && WndHandle != nullptr && SkinData != nullptr &&
        (StyleOf(WndHandle) & (win::WS_CHILD | win::WS_CAPTION)) == win::WS_CAPTION) {
        if (ExBorder != nullptr) return;
        ExBorder = std::make_unique<TmvBorderForm>(this);
        SkinData->BackgroundStale = true;
        ExBorder->UpdateExBordersPos(true, 255);
        return;
    }
    ExBorder.reset();
}

void StartBlendOnMovingDlg(TmvDialogWnd* Dialog) {
    if (Dialog == nullptr || Dialog->WndHandle == nullptr || (Dialog->StateBits & kStBlendMoving) != 0)
        return;
    TsSkinManager* m = ManagerOfDialog(Dialog);
    if (m == nullptr || !m->AnimEffects()->BlendOnMoving->Active) return;
    const auto alpha = m->AnimEffects()->BlendOnMoving->BlendValue;
    const win::HWND dlg = Dialog->WndHandle;
    TmvBorderForm* b = Dialog->ExBorder.get();
    Dialog->StateBits |= kStBlendMoving;
    const bool layered = (ExStyleOf(dlg) & win::WS_EX_LAYERED) != 0;
    if (b != nullptr && b->BorderWindow != nullptr) {
        // The whole dialog's image moves translucent in the border window; the dialog waits unseen.
        b->UpdateExBordersPos(true, alpha);
        const win::HWND bw = b->BorderWindow->Handle();
        SetFormBlendValue(dlg, nullptr, 0, nullptr);
        win::SendMessage(bw, win::WM_SYSCOMMAND, 0xF012, 0);
        if (!win::IsWindow(dlg)) return;
        win::RECT br{};
        win::GetWindowRect(bw, &br);
        win::SetWindowPos(dlg, nullptr, br.left + b->OffsetX(), br.top + b->OffsetY(), 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE | win::SWP_NOOWNERZORDER);
    } else {
        SetFormBlendValue(dlg, Dialog->SkinData != nullptr ? Dialog->SkinData->CacheBitmap : nullptr, alpha,
                          nullptr);
        win::SendMessage(dlg, win::WM_SYSCOMMAND, 0xF012, 0);
        if (!win::IsWindow(dlg)) return;
    }
    if (!layered)
        win::SetWindowLong(dlg, win::GWL_EXSTYLE, static_cast<long>(ExStyleOf(dlg) & ~win::WS_EX_LAYERED));
    Dialog->StateBits &= ~kStBlendMoving;
    win::RedrawWindow(
        dlg, nullptr, nullptr,
        win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
    if (b != nullptr) {
        if (Dialog->SkinData != nullptr) Dialog->SkinData->BackgroundStale = true;
        b->UpdateExBordersPos(true, 255);
    }
}

}  // namespace skin
