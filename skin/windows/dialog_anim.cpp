/*
 * Shows and hides a dialog by means of a picture of it: both ways copy the handler's cached frame
 * image into a fresh bitmap and let another window display that copy. For showing, the client area
 * is printed into the copy, the steps run on the border window or on a temporary one, and the
 * dialog itself is redrawn afterwards. For hiding, the window and the picture are handed over to
 * the hide animation. Both raise the shared InAnimationProcess flag, so a return after that point
 * has to lower it again.
 */
#include "skin/windows/dialog_anim.h"

#include <memory>

#include "framework/graphics/graphics.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/core_state.h"
#include "skin/core/skin_options.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/animations.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/form_anim.h"
#include "skin/forms/glow.h"
#include "skin/forms/skin_provider.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/cache_paint.h"
#include "skin/windows/dialog_wnd.h"

namespace skin {

void PrindDlgClient(TmvDialogWnd* Wnd, fw::TBitmap* Bmp, bool CopyScreen) {
    if (Wnd == nullptr || Bmp == nullptr || Wnd->WndHandle == nullptr) return;
    const win::HWND dlg = Wnd->WndHandle;
    win::RECT cr{};
    win::GetClientRect(dlg, &cr);
    const int x = Wnd->OffsetX(), y = Wnd->OffsetY();
    // For an offset of (8, 31) and a client area of 300 by 200 this is {8, 31, 308, 231}, in the
    // bitmap's pixels.
    const win::RECT client{x, y, x + cr.right - cr.left, y + cr.bottom - cr.top};
    if (CopyScreen) {
        win::HDC dc = win::GetDC(dlg);
        if (dc != nullptr) {
            win::BitBlt(Bmp->Canvas()->Handle(), x, y, cr.right - cr.left, cr.bottom - cr.top, dc, 0, 0,
                        win::SRCCOPY);
            win::ReleaseDC(dlg, dc);
        }
        FillAlphaRect(Bmp, client, 255, false);
        return;
    }
    const win::HDC dc = Bmp->Canvas()->Handle();
    const int saved = win::SaveDC(dc);
    win::IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    // A window origin of (-x, -y) moves logical (0, 0) to pixel (x, y), so controls printed in
    // client coordinates land at the offset. The clip above is set first because it is given in
    // bitmap pixels; after this line it would be shifted by (x, y) as well.
    win::SetWindowOrgEx(dc, -x, -y, nullptr);
    PrintDialogControls(dlg, dc);
    win::RestoreDC(dc, saved);
    // The image of an extended border has shadow margins whose alpha must stay as it is, so just
    // the client area is made opaque; without that border the whole image is.
    if (Wnd->ExBorder != nullptr)
        FillAlphaRect(Bmp, client, 255, false);
    else
        FillAlphaRect(Bmp, win::RECT{0, 0, Bmp->Width(), Bmp->Height()}, 255, false);
}

void AnimShowDlg(TmvDialogWnd* Wnd, std::uint16_t Duration, int FinalAlpha, TmvAnimType AnimType) {
    if (Wnd == nullptr || Wnd->SkinData == nullptr || Wnd->WndHandle == nullptr) return;
    const win::HWND dlg = Wnd->WndHandle;
    CoreState().InAnimationProcess = true;
    // PaintAll returns early while its image is current, so the flag forces a fresh one.
    Wnd->SkinData->BackgroundStale = true;
    Wnd->PaintAll();
    fw::TBitmap* cache = Wnd->SkinData->CacheBitmap.get();
    if (cache == nullptr || cache->Empty()) {
        CoreState().InAnimationProcess = false;
        return;
    }
    std::unique_ptr<fw::TBitmap> image(CreateBmp32(cache->Width(), cache->Height()));
    win::BitBlt(image->Canvas()->Handle(), 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(),
                0, 0, win::SRCCOPY);
    PrindDlgClient(Wnd, image.get(), false);
    TmvBorderForm* border = Wnd->ExBorder.get();
    win::RECT r{};
    win::GetWindowRect(dlg, &r);
    int dx = 0, dy = 0;
    if (border != nullptr) {
        const win::RECT s = Wnd->ShadowSize();
        const int sys = SysBorderWidth(dlg, border, false);
        // How far the picture reaches out to the left of the dialog's window: a skin border of 4,
        // a shadow of 10 and a system border of 8 give 6, and the picture is placed at r.left - 6.
        dx = SkinBorderWidth(border) + s.left - sys;
        dy = s.top + SkinTitleHeight(border) - Wnd->CaptionHeight(false) - sys;
    }
    std::unique_ptr<fw::TForm> own;
    win::HWND aw = nullptr;
    if (border != nullptr && border->BorderWindow != nullptr) {
        aw = border->BorderWindow->Handle();
        // A region would clip the picture while it is animated; MakeRgn supplies a new one once
        // the steps are over.
        win::SetWindowRgn(aw, nullptr, win::FALSE);
    } else {
        own.reset(MakeAnimWindow(win::RECT{r.left, r.top, r.left + image->Width(), r.top + image->Height()}));
        aw = own->Handle();
    }
    win::HWND after = (win::GetWindowLong(dlg, win::GWL_EXSTYLE) & win::WS_EX_TOPMOST) != 0
                          ? win::HWND_TOPMOST
                          : win::GetWindow(dlg, win::GW_HWNDPREV);
    if (after == nullptr || after == aw) after = win::HWND_TOP;
    // Alpha 0 comes before ShowWindow, so the window does not flash up at full strength.
    SetFormBlendValue(aw, image.get(), 0, nullptr);
    win::ShowWindow(aw, win::SW_SHOWNOACTIVATE);
    win::SetWindowPos(aw, after, r.left - dx, r.top - dy, image->Width(), image->Height(), kAnimPlaceFlags);
    RunShowSteps(aw, image.get(),
                 TmvShowSteps(Duration, FinalAlpha, AnimType, image->Width(), image->Height()));
    win::SetWindowPos(aw, win::HWND_TOP, 0, 0, 0, 0, kAnimZOrderFlags);
    SetFormBlendValue(aw, image.get(), FinalAlpha, nullptr);
    win::SendMessage(dlg, win::WM_SETREDRAW, 1, 0);
    CoreState().InAnimationProcess = false;
    if (border != nullptr && own == nullptr) {
        win::RedrawWindow(dlg, nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
        win::SetWindowRgn(aw, border->MakeRgn(), win::TRUE);
    } else {
        win::RedrawWindow(dlg, nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW |
                              win::RDW_FRAME);
    }
    win::SetWindowPos(aw, dlg, 0, 0, 0, 0, kAnimZOrderFlags);
}

void AnimHideDlg(TmvDialogWnd* Wnd) {
    if (Wnd == nullptr || Wnd->SkinData == nullptr || Wnd->WndHandle == nullptr) return;
    fw::TBitmap* cache = Wnd->SkinData->CacheBitmap.get();
    TsSkinOptions* m = OptionsOf(Wnd->Manager != nullptr ? Wnd->Manager : Wnd->SkinData->GetSkinManager());
    if (cache == nullptr || cache->Empty() || m == nullptr) return;
    CoreState().InAnimationProcess = true;
    ClearGlows();
    fw::TForm* window = nullptr;
    if (Wnd->ExBorder != nullptr && Wnd->ExBorder->BorderWindow != nullptr) {
        TmvBorderForm* border = Wnd->ExBorder.get();
        // The form outlives the border object: its saved procedure goes back in first, then
        // release takes the form out, and after that the border is destroyed.
        border->BorderWindow->WindowProc = border->SavedBorderProc;
        window = border->BorderWindow.release();
        Wnd->ExBorder.reset();
    } else if (Wnd->CoverWindow != nullptr) {
        window = Wnd->CoverWindow.release();
    } else {
        window = MakeCoverForm(Wnd->WndHandle);
    }
    std::unique_ptr<fw::TBitmap> image = CreateBmp32(cache->Width(), cache->Height());
    win::BitBlt(image->Canvas()->Handle(), 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(),
                0, 0, win::SRCCOPY);
    StartHideAnimation(std::unique_ptr<fw::TForm>(window), std::move(image),
                       m->AnimEffects()->DialogHide->Time, m->AnimEffects()->DialogHide->Mode, 255);
    CoreState().InAnimationProcess = false;
}

}  // namespace skin
