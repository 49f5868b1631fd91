#include "skin/windows/bar_wnd.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/graphics/graphics.h"
#include "platform/controls/statusbar.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/skin_manager.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/text_paint.h"

namespace skin {

TmvStatusBarWnd::TmvStatusBarWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                                 const std::string& SkinSection, bool Repaint)
    : TmvMainWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint) {
    if (SkinSection.empty()) SkinData->SetSkinSection("STATUSBAR");
    fw::TControl* host = SkinData->HostControl;
    if (host != nullptr && host->Is<fw::TStatusBar>()) HostStatusBar = static_cast<fw::TStatusBar*>(host);
}

bool TmvStatusBarWnd::SimplePanel() const {
    return win::SendMessage(WndHandle, win::SB_ISSIMPLE, 0, 0) == 1;
}

int TmvStatusBarWnd::PartsCount() const {
    return static_cast<int>(win::SendMessage(WndHandle, win::SB_GETPARTS, 0, 0));
}

win::RECT TmvStatusBarWnd::PartRect(int Index) const {
    win::RECT r{};
    win::SendMessage(WndHandle, win::SB_GETRECT, static_cast<win::WPARAM>(Index),
                     reinterpret_cast<win::LPARAM>(&r));
    return r;
}

std::string TmvStatusBarWnd::PartText(int Index) const {
    if (SimplePanel()) {
        const auto n = static_cast<int>(win::SendMessage(WndHandle, win::WM_GETTEXTLENGTH, 0, 0));
        std::string s(static_cast<std::size_t>(std::max(0, n)) + 1, '\0');
        win::SendMessage(WndHandle, win::WM_GETTEXT, s.size(), reinterpret_cast<win::LPARAM>(s.data()));
        s.resize(std::char_traits<char>::length(s.c_str()));
        return s;
    }
    if (PartsCount() == 0 || HostStatusBar == nullptr) return {};
    if (HostStatusBar->Panels()->Count() == 0) return HostStatusBar->SimpleText();
    if (Index < 0 || Index >= HostStatusBar->Panels()->Count()) return {};
    return HostStatusBar->Panels()->Items(Index)->Text();
}

void TmvStatusBarWnd::PrepareCache() {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    SkinData->BackgroundStale = true;
    ::skin::PrepareCache(SkinData, WndHandle, false);
    if (SkinData->CacheBitmap == nullptr) return;
    PaintPanels();
    SkinData->BackgroundStale = false;
}

void TmvStatusBarWnd::PaintPanels() {
    if (SimplePanel()) {
        InternalDrawPanel(-1, win::RECT{0, 1, WndExtent.cx - 1, WndExtent.cy - 1});
        return;
    }
    const int n = PartsCount();
    for (int i = 0; i < n; ++i) {
        win::RECT r = PartRect(i);
        win::InflateRect(&r, -1, -1);
        InternalDrawPanel(i, r);
    }
}

void TmvStatusBarWnd::InternalDrawPanel(int Index, const win::RECT& R) {
    TsSkinManager* m = SkinData->GetSkinManager();
    fw::TBitmap* cache = SkinData->CacheBitmap;
    if (m == nullptr || cache == nullptr) return;
    win::RECT inner = R;
    win::InflateRect(&inner, -1, -1);
    const int panelMask = m->GetMaskIndex(SkinData->SectionIndex, SkinData->SkinSection(), "STATUSPANELMASK");
    if (m->IsValidImgIndex(panelMask)) {
        const win::RECT box = Index < 0 ? win::RECT{0, 0, cache->Width(), cache->Height()} : R;
        DrawSkinRect(cache, box, true, EmptyCI, m->Masks[static_cast<std::size_t>(panelMask)], 0, false, m);
    } else if (Index >= 0 && Index < PartsCount() - 1) {
        const int di = m->GetSkinIndex("DIVIDER");
        const int dm = m->GetMaskIndex(di, "DIVIDER", "BORDERSMASK");
        if (m->IsValidSkinIndex(di) && m->IsValidImgIndex(dm)) {
            const int w = WidthOfImage(m->Masks[static_cast<std::size_t>(dm)]) - 1;
            const int h = cache->Height() - 2;
            if (w > 0 && h > 0) {
                std::unique_ptr<fw::TBitmap> strip = CreateBmp32(w, h);
                PaintItem(di, "DIVIDER", MakeCacheInfo(cache, R.right, 1), true, 0, win::RECT{0, 0, w, h},
                          win::POINT{0, 0}, strip.get(), m);
                win::BitBlt(cache->Canvas()->Handle(), R.right, 1, w, h, strip->Canvas()->Handle(), 0, 0,
                            win::SRCCOPY);
            }
        }
    }
    if (HostStatusBar != nullptr && Index >= 0 && Index < HostStatusBar->Panels()->Count()) {
        fw::TStatusPanel* panel = HostStatusBar->Panels()->Items(Index);
        if (panel->Style() == fw::psOwnerDraw) {
            if (HostStatusBar->OnDrawPanel) {
                fw::TCanvas* canvas = HostStatusBar->Canvas();
                const win::HDC old = canvas->Handle();
                canvas->SetHandle(cache->Canvas()->Handle());
                HostStatusBar->OnDrawPanel(HostStatusBar, panel, R);
                canvas->SetHandle(old);
            }
            return;
        }
    }
    if (HostStatusBar == nullptr) return;
    win::RECT T = inner;
    T.bottom -= 1;
    T.left += 2;
    T.right -= 4;
    fw::TCanvas* c = cache->Canvas();
    c->Font()->Assign(HostStatusBar->Font());
    const std::string text = CutText(c, PartText(Index), T.right - T.left);
    int alignment = fw::taLeftJustify;
    if (!HostStatusBar->SimplePanel() && Index >= 0 && Index < HostStatusBar->Panels()->Count())
        alignment = HostStatusBar->Panels()->Items(Index)->Alignment();
    const unsigned flags = GetStringFlags(HostStatusBar, alignment) | win::DT_VCENTER | win::DT_SINGLELINE;
    c->Brush()->SetStyle(fw::bsClear);
    mvWriteTextEx(c, &text, true, T, flags, SkinData->SectionIndex, false, m);
}

void TmvStatusBarWnd::WMPaint(win::HDC DC) {
    const bool own = DC == nullptr;
    win::HDC dc = own ? win::GetDC(WndHandle) : DC;
    if (dc == nullptr) return;
    PrepareCache();
    if (fw::TBitmap* cache = SkinData->CacheBitmap)
        win::BitBlt(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, win::SRCCOPY);
    if (own) win::ReleaseDC(WndHandle, dc);
}

void TmvStatusBarWnd::WMNCPaint(win::HDC DC) {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    if (HostStatusBar == nullptr) return;
    if (SkinData->BackgroundStale) PrepareCache();
    fw::TBitmap* cache = SkinData->CacheBitmap;
    const int bw = HostStatusBar->BorderWidth();
    if (cache == nullptr || bw <= 0) return;
    BitBltBorder(DC, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, bw);
}

void TmvStatusBarWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough || Detached || SkinData == nullptr || !SkinData->Skinned()) {
        TmvMainWnd::mvWndProc(Message);
        return;
    }
    switch (Message.Msg) {
        case win::WM_PAINT: {
            win::PAINTSTRUCT ps;
            win::BeginPaint(WndHandle, &ps);
            win::EndPaint(WndHandle, &ps);
            // The bar is painted whole from the cache (an erase does not come with every paint).
            WMPaint(nullptr);
            return;
        }
        case win::WM_ERASEBKGND:
        case win::WM_PRINT:
            WMPaint(reinterpret_cast<win::HDC>(Message.WParam));
            Message.Result = 1;
            return;
        case win::WM_NCPAINT: {
            if (InAnimationProcess) return;
            win::HDC dc = win::GetWindowDC(WndHandle);
            if (dc != nullptr) {
                WMNCPaint(dc);
                win::ReleaseDC(WndHandle, dc);
            }
            return;
        }
        default:
            break;
    }
    const win::UINT msg = Message.Msg;
    const win::HWND wnd = WndHandle;
    TmvMainWnd::mvWndProc(Message);
    if (msg == win::WM_SIZE && !Detached && win::IsWindow(wnd))
        win::RedrawWindow(wnd, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE);
}

}  // namespace skin
