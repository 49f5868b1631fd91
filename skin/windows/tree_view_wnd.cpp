#include "skin/windows/tree_view_wnd.h"

#include "framework/graphics/colors.h"
#include "framework/vcl/comctrls.h"
#include "platform/controls/commctrl.h"
#include "skin/core/common_data.h"
#include "skin/core/skin_manager.h"
#include "skin/graphics/fills.h"
#include "skin/windows/sb_utils.h"

namespace skin {

namespace {

const TsGeneralData* SectionOf(const TsCommonData* sd) {
    TsSkinManager* m = sd != nullptr ? sd->GetSkinManager() : nullptr;
    if (m == nullptr || !m->IsValidSkinIndex(sd->SectionIndex)) return nullptr;
    return &m->Sections[static_cast<std::size_t>(sd->SectionIndex)];
}

}  // namespace

void TmvTreeViewWnd::SetSkinParams() {
    SkinParamsSet = true;
    if (SkinData == nullptr) return;
    fw::TColor C = fw::clWindow;
    if (!InDialog) {
        const TsGeneralData* sec = SectionOf(SkinData);
        if (sec == nullptr) return;
        const bool hot = sec->States > 1 && ControlIsActive(SkinData);
        C = static_cast<fw::TColor>(hot ? sec->HotColor : sec->Color);
        const auto fontColor = static_cast<fw::TColor>(hot ? sec->HotFontColor.Color : sec->FontColor.Color);
        if (fw::TControl* host = SkinData->HostControl) {
            if (!SkinData->CustomFont() && host->Font()->Color() != fontColor)
                host->Font()->SetColor(fontColor);
            if (Detached || SkinData->CustomColor() || C == host->Color()) return;
        }
    }
    if (win::IsWindow(WndHandle))
        win::SendMessage(WndHandle, win::TVM_SETBKCOLOR, 0, static_cast<win::LPARAM>(fw::ColorToRGB(C)));
}

void TmvTreeViewWnd::RestoreStdParams() {
    TmvEditWnd::RestoreStdParams();
    if (win::IsWindowVisible(WndHandle))
        win::SendMessage(WndHandle, win::TVM_SETBKCOLOR, 0,
                         static_cast<win::LPARAM>(fw::ColorToRGB(fw::clWindow)));
}

void TmvTreeViewWnd::OnEraseBkgnd(fw::TMessage& Message) {
    fw::TControl* host = SkinData->HostControl;
    if (host != nullptr && host->Is<fw::TCustomTreeView>() &&
        static_cast<fw::TCustomTreeView*>(host)->OnAdvancedCustomDraw) {
        PassOn(Message);
        return;
    }
    SkinData->SetUpdating(SkinData->GetUpdating());
    if (SkinData->UpdatingFlag) return;
    if (SkinData->BackgroundStale) PrepareCache(SkinData, WndHandle, InDialog);
    auto dc = reinterpret_cast<win::HDC>(Message.WParam);
    const bool own = dc == nullptr;
    if (own) dc = win::GetDC(WndHandle);
    if (dc == nullptr) return;
    const TsGeneralData* sec = SectionOf(SkinData);
    const fw::TColor color = InDialog || sec == nullptr ? fw::clWindow : static_cast<fw::TColor>(sec->Color);
    FillDC(dc, win::RECT{0, 0, WndExtent.cx, WndExtent.cy}, color);
    if (own) win::ReleaseDC(WndHandle, dc);
    Message.Result = 0;
}

void TmvTreeViewWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough || Detached || SkinData == nullptr || !SkinData->Skinned()) {
        TmvEditWnd::mvWndProc(Message);
        return;
    }
    switch (Message.Msg) {
        case win::WM_ERASEBKGND:
            OnEraseBkgnd(Message);
            return;
        case win::WM_LBUTTONUP: {
            TmvEditWnd::mvWndProc(Message);
            win::ReleaseCapture();
            return;
        }
        case win::WM_PAINT: {
            // The tree settles its scroll range while it paints, and the window then draws its own
            // bars over the skinned ones: they are painted again.
            const win::HWND wnd = WndHandle;
            TmvEditWnd::mvWndProc(Message);
            if (!Detached && win::IsWindow(wnd) &&
                (win::GetWindowLong(wnd, win::GWL_STYLE) & (win::WS_VSCROLL | win::WS_HSCROLL)) != 0)
                UpdateScrolls(this, true);
            return;
        }
        default:
            TmvEditWnd::mvWndProc(Message);
            return;
    }
}

}  // namespace skin
