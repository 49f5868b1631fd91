/*
 * Holds the steps that several window handlers share when they paint: reading styles and the font
 * from the window, composing in a cache bitmap, dimming it and copying it to a device context.
 * Handlers can draw into the bitmap from SizedCache and hand it to CopyToDC, with the context
 * supplied by TPaintTarget.
 */
#include "skin/windows/handler_paint.h"

#include "framework/graphics/graphics.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/fast32.h"
#include "skin/graphics/blending.h"

namespace skin {

win::DWORD WndStyle(win::HWND Wnd) {
    return static_cast<win::DWORD>(win::GetWindowLongPtr(Wnd, win::GWL_STYLE));
}

win::DWORD WndExStyle(win::HWND Wnd) {
    return static_cast<win::DWORD>(win::GetWindowLongPtr(Wnd, win::GWL_EXSTYLE));
}

void TakeWindowFont(fw::TCanvas* Canvas, win::HWND Wnd) {
    if (Canvas == nullptr) return;
    auto font = reinterpret_cast<win::HFONT>(win::SendMessage(Wnd, win::WM_GETFONT, 0, 0));
    win::LOGFONT lf{};
    if (font == nullptr || win::GetObject(font, sizeof lf, &lf) <= 0) return;
    // The canvas font receives a handle made for it, so whatever it later does with that handle
    // leaves the window's font intact.
    if (win::HFONT copy = win::CreateFontIndirect(&lf)) Canvas->Font()->SetHandle(copy);
}

// The bitmap stays owned by the skin data; callers must not free it. An unchanged size keeps the
// pixels already there.
fw::TBitmap* SizedCache(TsCommonData* SkinData, int Width, int Height) {
    if (SkinData->CacheBitmap == nullptr) {
        SkinData->CacheBitmap = std::make_unique<fw::TBitmap>();
        SkinData->CacheBitmap->SetPixelFormat(fw::pf32bit);
    }
    if (SkinData->CacheBitmap->Width() != Width || SkinData->CacheBitmap->Height() != Height)
        SkinData->CacheBitmap->SetSize(Width, Height);
    return SkinData->CacheBitmap.get();
}

void CopyToDC(win::HDC DC, fw::TBitmap* Bitmap, int Width, int Height) {
    if (DC == nullptr || Bitmap == nullptr) return;
    win::BitBlt(DC, 0, 0, Width, Height, Bitmap->Canvas()->Handle(), 0, 0, win::SRCCOPY);
}

void DimDisabled(fw::TBitmap* Bitmap, const TCacheInfo& ParentCache, win::POINT Origin) {
    if (Bitmap == nullptr || Bitmap->Width() == 0 || Bitmap->Height() == 0) return;
    if (ParentCache.Ready && ParentCache.Bmp != nullptr) {
        const int x = Origin.x + ParentCache.X, y = Origin.y + ParentCache.Y;
        // The rectangle's right and bottom are inclusive, hence the - 1: a bitmap 20 wide at x = 5
        // covers 5 to 24.
        BlendTransRectangle(Bitmap, 0, 0, ParentCache.Bmp,
                            win::RECT{x, y, x + Bitmap->Width() - 1, y + Bitmap->Height() - 1}, 0.4,
                            sFuchsia);
    } else {
        BlendTransBitmap(Bitmap, 0.4,
                         TsColor::FromC(static_cast<std::uint32_t>(
                             fw::ColorToRGB(static_cast<fw::TColor>(ParentCache.FallbackColor)))));
    }
}

TPaintTarget::TPaintTarget(win::HWND Wnd, win::HDC Given, bool WindowDC)
    : wnd_(Wnd), dc_(Given), own_(false) {
    if (dc_ == nullptr) {
        dc_ = WindowDC ? win::GetWindowDC(Wnd) : win::GetDC(Wnd);
        // Only a context fetched here is released by the destructor.
        own_ = true;
    }
}

TPaintTarget::~TPaintTarget() {
    if (own_ && dc_ != nullptr) win::ReleaseDC(wnd_, dc_);
}

}  // namespace skin
