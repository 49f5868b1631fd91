/*
 * Animates a skinned form when it is minimized, restored or dragged, and answers the taskbar's
 * requests for its thumbnail and live preview. The start routines set marks in the provider's
 * StateBits, put a timer in its AnimTimer and hide or fade the real window; the timer's ticks then
 * show a picture on a layered stage window, or change the alpha, until the flight ends or the move
 * is finished. A minimize leaves its timer in place on purpose, because the restore needs the
 * picture and rectangles it holds. Layered images pass through SetFormBlendValue, which turns the
 * skin's straight alpha into the premultiplied form the system takes. Painting or showing a form
 * can run its handlers, so the order of marks, timers and paint calls matters throughout.
 */
#include "skin/forms/form_anim.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "framework/graphics/graphics.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/optional_entries.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/composition.h"
#include "skin/core/consts.h"
#include "skin/core/effects.h"
#include "skin/core/messages.h"
#include "skin/core/skin_options.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/mdi.h"
#include "skin/forms/skin_provider.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/stretch.h"

namespace skin {

namespace {

constexpr win::HRESULT E_NOTIMPL = static_cast<win::HRESULT>(0x80004001u);
// For changes of z-order alone: size and position are ignored, so callers pass zeros. Activation
// is not suppressed here; calls that must not activate the window add SWP_NOACTIVATE.
constexpr win::UINT kZFlags =
    win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOREDRAW | win::SWP_NOOWNERZORDER | win::SWP_NOSENDCHANGING;
constexpr win::UINT kRedrawAll =
    win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW;

// Looks the name up on each call and gives null when the library is not loaded or lacks the entry.
// It does not load the library, so callers that need it loaded run InitDwmApi first.
template <class Fn>
Fn Entry(const char* name) {
    if (hDWMAPI == nullptr) return nullptr;
    return reinterpret_cast<Fn>(win::GetProcAddress(hDWMAPI, name));
}

int RW(const win::RECT& r) {
    return r.right - r.left;
}
int RH(const win::RECT& r) {
    return r.bottom - r.top;
}

TsSkinManager* ManagerOf(const TsSkinProvider* p) {
    return p != nullptr && p->SkinData() != nullptr ? p->SkinData()->GetSkinManager() : nullptr;
}

// Null when the provider, its skin data or its manager is missing. The routines that start an
// animation treat that like an effect that is switched off.
TmvAnimEffects* EffectsOf(const TsSkinProvider* p) {
    TsSkinManager* m = ManagerOf(p);
    return m != nullptr ? OptionsOf(m)->AnimEffects() : nullptr;
}

void MakeLayered(win::HWND wnd) {
    const auto ex = static_cast<win::DWORD>(win::GetWindowLong(wnd, win::GWL_EXSTYLE));
    if ((ex & win::WS_EX_LAYERED) == 0)
        win::SetWindowLong(wnd, win::GWL_EXSTYLE, static_cast<long>(ex | win::WS_EX_LAYERED));
}

// Without the style the window loses its constant alpha or layered image and shows its own
// painting again. Null and destroyed windows are let through quietly, since the animations call
// this at their end, when the form may be gone.
void TakeLayeredOff(win::HWND wnd) {
    if (wnd == nullptr || !win::IsWindow(wnd)) return;
    const auto ex = static_cast<win::DWORD>(win::GetWindowLong(wnd, win::GWL_EXSTYLE));
    if ((ex & win::WS_EX_LAYERED) != 0)
        win::SetWindowLong(wnd, win::GWL_EXSTYLE, static_cast<long>(ex & ~win::WS_EX_LAYERED));
}

// Here the window goes on painting itself and is merely faded as a whole, unlike
// SetFormBlendValue, which supplies the pixels too. Alpha 0 makes a form invisible while it still
// counts as shown.
void SetAlpha(win::HWND wnd, std::uint8_t alpha) {
    MakeLayered(wnd);
    win::SetLayeredWindowAttributes(wnd, static_cast<win::COLORREF>(fw::clNone), alpha, win::LWA_ALPHA);
}

// A null result is the callers' sign that there is no border window to work on, and that they must
// use the form's own window instead.
win::HWND BorderWnd(const TmvBorderForm* b) {
    return b != nullptr && b->BorderWindow != nullptr && b->BorderWindow->HandleAllocated()
               ? b->BorderWindow->Handle()
               : nullptr;
}

// Which image answers the taskbar: the minimize timer's picture while the animation keeps the form
// minimized, else the frame cache.
fw::TBitmap* TaskbarImage(TsSkinProvider* p, bool& isCache) {
    // isCache tells the caller that the image is the live frame cache, for which it paints the
    // client controls into a copy before handing it over.
    isCache = false;
    if (auto* t = dynamic_cast<TmvMinTimer*>(p->AnimTimer.get()); t != nullptr && p->HostForm != nullptr &&
                                                                  p->HostForm->HandleAllocated() &&
                                                                  win::IsIconic(p->HostForm->Handle()))
        return t->FormImage.get();
    isCache = true;
    return p->SkinData() != nullptr ? p->SkinData()->CacheBitmap.get() : nullptr;
}

// A full-size copy of the cache with the client controls painted in.
std::unique_ptr<fw::TBitmap> CacheWithControls(TsSkinProvider* p, fw::TBitmap* cache) {
    // The copy has the cache's size because PaintFormTo blits a picture of that size, and it is
    // separate so that the controls never end up in the frame cache itself.
    std::unique_ptr<fw::TBitmap> copy(CreateBmp32(cache->Width(), cache->Height()));
    win::BitBlt(copy->Canvas()->Handle(), 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0,
                0, win::SRCCOPY);
    PaintFormTo(copy.get(), p);
    return copy;
}

// Enables the timer with a fresh wait, so that the first frame comes one interval from now and not
// at the end of a wait begun with an earlier interval.
void StartTicking(TmvThreadedTimer* timer) {
    timer->SetEnabled(true);
    timer->Reset();
}

}  // namespace

// ---- Desktop composition ----

win::HRESULT DwmSetWindowAttribute(win::HWND Wnd, win::DWORD Attribute, const void* Data, win::DWORD Size) {
    InitDwmApi();
    using Fn = win::HRESULT (*)(win::HWND, win::DWORD, const void*, win::DWORD);
    auto fn = Entry<Fn>("DwmSetWindowAttribute");
    return fn != nullptr ? fn(Wnd, Attribute, Data, Size) : E_NOTIMPL;
}

void DwmInvalidateIconicBitmaps(win::HWND Wnd) {
    using Fn = win::HRESULT (*)(win::HWND);
    if (auto fn = Entry<Fn>("DwmInvalidateIconicBitmaps")) fn(Wnd);
}

void InitDwm(win::HWND Wnd, bool Value, bool /*Flag*/) {
    if (!AeroIsEnabled()) return;
    // The attribute is read as a four-byte BOOL, so a C++ bool must not be passed by address here.
    const win::BOOL v = Value ? 1 : 0;
    skin::DwmSetWindowAttribute(Wnd, win::DWMWA_TRANSITIONS_FORCEDISABLED, &v, sizeof v);
}

// The side that limits the fit is taken whole and the other is scaled. In a 200 x 120 box, an 800
// x 600 image is limited by height (1.67 > 1.33) and gives 160 x 120; a 1000 x 400 image is
// limited by width and gives 200 x 80.
win::SIZE ThumbFit(int W, int H, int ImageWidth, int ImageHeight) {
    if (W <= 0 || H <= 0 || ImageWidth <= 0 || ImageHeight <= 0) return {0, 0};
    win::SIZE s{};
    // std::nearbyint rounds halves to even in the default rounding mode.
    if (static_cast<double>(W) / H > static_cast<double>(ImageWidth) / ImageHeight) {
        s.cy = H;
        s.cx = static_cast<int>(std::nearbyint(static_cast<double>(ImageWidth) * H / ImageHeight));
    } else {
        s.cx = W;
        s.cy = static_cast<int>(std::nearbyint(static_cast<double>(ImageHeight) * W / ImageWidth));
    }
    // A very thin image can round to nothing: 1000 x 2 in a 200 x 120 box gives a height of 0.4,
    // hence 0. Both sides are then zero, so callers need to test just one of them.
    if (s.cx == 0 || s.cy == 0) return {0, 0};
    return s;
}

// A form shown from its cache is answered twice: first with the scaled frame alone, then with the
// controls painted in, which replaces the first. The first call decides the result; if it fails,
// the controls are not painted at all. The picture of a minimized form is sent once, as it is.
bool SetThumbIcon(win::HWND Wnd, TsSkinProvider* Provider, int MaxWidth, int MaxHeight) {
    if (Provider == nullptr || MaxWidth == 0 || MaxHeight == 0) return false;
    InitDwmApi();
    using Fn = win::HRESULT (*)(win::HWND, win::HBITMAP, win::DWORD);
    auto fn = Entry<Fn>("DwmSetIconicThumbnail");
    if (fn == nullptr) return false;
    bool isCache = false;
    fw::TBitmap* image = TaskbarImage(Provider, isCache);
    if (image == nullptr || image->Empty() || image->Width() < 2 || image->Height() < 2) return false;
    const win::SIZE fit = ThumbFit(MaxWidth, MaxHeight, image->Width(), image->Height());
    if (fit.cx == 0) return false;
    // The mark stands while the images are made and sent. Both ways out after this point clear it,
    // and a new early return must do the same.
    Provider->StateBits.Include(TsFormState::Thumbnail);
    std::unique_ptr<fw::TBitmap> thumb(CreateBmp32(fit.cx, fit.cy));
    Stretch(image, thumb.get(), fit.cx, fit.cy, ftTriangle, 0);
    if (win::FAILED(fn(Wnd, thumb->Handle(), 0))) {
        Provider->StateBits.Exclude(TsFormState::Thumbnail);
        return false;
    }
    if (isCache) {
        auto full = CacheWithControls(Provider, image);
        Stretch(full.get(), thumb.get(), fit.cx, fit.cy, ftTriangle, 0);
        fn(Wnd, thumb->Handle(), 0);
        if (Provider->ExBorder != nullptr) Provider->ExBorder->UpdateExBordersPos(false, 255);
    }
    Provider->StateBits.Exclude(TsFormState::Thumbnail);
    return true;
}

// Works like the thumbnail but sends the image unscaled and in a single call, placed at the
// window's origin with the system's frame drawn round it.
bool SetPreviewBmp(win::HWND Wnd, TsSkinProvider* Provider) {
    if (Provider == nullptr) return false;
    InitDwmApi();
    using Fn = win::HRESULT (*)(win::HWND, win::HBITMAP, win::POINT*, win::DWORD);
    auto fn = Entry<Fn>("DwmSetIconicLivePreviewBitmap");
    if (fn == nullptr) return false;
    bool isCache = false;
    fw::TBitmap* image = TaskbarImage(Provider, isCache);
    if (image == nullptr || image->Empty() || image->Width() == 0 || image->Height() == 0) return false;
    Provider->StateBits.Include(TsFormState::Thumbnail);
    win::POINT origin{0, 0};
    bool ok;
    if (isCache) {
        // The system takes its own copy of the bitmap, so this one can be freed at the end of the
        // block.
        auto full = CacheWithControls(Provider, image);
        ok = win::SUCCEEDED(fn(Wnd, full->Handle(), &origin, win::DWM_SIT_DISPLAYFRAME));
        if (Provider->ExBorder != nullptr) Provider->ExBorder->UpdateExBordersPos(false, 255);
    } else {
        ok = win::SUCCEEDED(fn(Wnd, image->Handle(), &origin, win::DWM_SIT_DISPLAYFRAME));
    }
    Provider->StateBits.Exclude(TsFormState::Thumbnail);
    return ok;
}

// ---- Layered output and covers ----

namespace {

// Whether premultiplying changes a pixel of the 32-bit image: one that is translucent or fully
// transparent and not black.
bool NeedsPremultiplying(fw::TBitmap* Bmp) {
    // Without an alpha channel there is nothing to multiply.
    if (Bmp->PixelFormat() != fw::pf32bit) return false;
    for (int y = 0; y < Bmp->Height(); ++y) {
        const auto* row = static_cast<const std::uint32_t*>(Bmp->ScanLine(y));
        for (int x = 0; x < Bmp->Width(); ++x) {
            const std::uint32_t p = row[x];
            // For example 0x80FF0000 (half transparent red) would change, while 0x80000000 is
            // black and stays the same at any alpha. The first such pixel settles the answer.
            if ((p >> 24) != 0xFF && (p & 0x00FFFFFFu) != 0) return true;
        }
    }
    return false;
}

}  // namespace

// Bmp must hold straight alpha: translucent pixels that were already premultiplied would be
// multiplied a second time and come out too dark. With NewPos null the window stays where it is.
void SetFormBlendValue(win::HWND Wnd, fw::TBitmap* Bmp, int Value, win::POINT* NewPos) {
    if (Wnd == nullptr || !win::IsWindow(Wnd)) return;
    std::unique_ptr<fw::TBitmap> empty;
    if (Bmp == nullptr) {
        win::RECT r{};
        win::GetWindowRect(Wnd, &r);
        // A null Bmp becomes a fully transparent image of the window's present size, so the window
        // keeps its rectangle but shows nothing. At least one pixel each way is needed for a
        // window of zero size.
        empty = CreateBmp32(std::max(1, RW(r)), std::max(1, RH(r)));
        FillAlphaRect(empty.get(), win::RECT{0, 0, empty->Width(), empty->Height()}, 0, false);
        Bmp = empty.get();
    }
    // The images shown here (a form's frame with its shadow, a form's picture, a frame of an
    // animation) hold the skin's straight alpha; a layered window takes premultiplied pixels. A
    // translucent image goes over as a premultiplied copy; an opaque one as it is.
    std::unique_ptr<fw::TBitmap> premultiplied;
    if (NeedsPremultiplying(Bmp)) {
        // Multiplying in a copy leaves the caller's bitmap, often the live frame cache, in
        // straight alpha for its next use.
        premultiplied = CreateBmp32(Bmp->Width(), Bmp->Height());
        win::BitBlt(premultiplied->Canvas()->Handle(), 0, 0, Bmp->Width(), Bmp->Height(),
                    Bmp->Canvas()->Handle(), 0, 0, win::SRCCOPY);
        PremultiplyAlpha(premultiplied.get());
        Bmp = premultiplied.get();
    }
    // UpdateLayeredWindow fails on a window without the layered style, so this comes first.
    MakeLayered(Wnd);
    win::HDC screen = win::GetDC(nullptr);
    // The call below also resizes the window, so the size of Bmp becomes the size of the window.
    win::SIZE size{Bmp->Width(), Bmp->Height()};
    win::POINT src{0, 0};
    win::BLENDFUNCTION blend;
    blend.BlendOp = win::AC_SRC_OVER;
    // Clamped before the narrowing, so that 300 gives 255 and does not wrap to 44.
    blend.SourceConstantAlpha = static_cast<win::BYTE>(std::clamp(Value, 0, 255));
    blend.AlphaFormat = win::AC_SRC_ALPHA;
    win::UpdateLayeredWindow(Wnd, screen, NewPos, &size, Bmp->Canvas()->Handle(), &src,
                             static_cast<win::COLORREF>(fw::clNone), &blend, win::ULW_ALPHA);
    win::ReleaseDC(nullptr, screen);
}

void SetFormBlendAlpha(win::HWND Wnd, int Value) {
    if (Wnd == nullptr || !win::IsWindow(Wnd)) return;
    win::BLENDFUNCTION blend;
    blend.BlendOp = win::AC_SRC_OVER;
    blend.SourceConstantAlpha = static_cast<win::BYTE>(std::clamp(Value, 0, 255));
    blend.AlphaFormat = win::AC_SRC_ALPHA;
    // The null arguments leave position, size and pixels alone; only the constant alpha changes.
    // That spares copying the image for each step of a fade.
    win::UpdateLayeredWindow(Wnd, nullptr, nullptr, nullptr, nullptr, nullptr,
                             static_cast<win::COLORREF>(fw::clNone), &blend, win::ULW_ALPHA);
}

fw::TForm* MakeCoverForm(win::HWND Wnd) {
    win::RECT r{};
    win::GetWindowRect(Wnd, &r);
    // Created without an owner, so nothing else frees it; callers hold it in a unique_ptr or reset
    // it themselves.
    fw::TForm* cover = fw::TForm::CreateNew(nullptr);
    cover->SetTag(-98);
    cover->SetBorderStyle(fw::bsNone);
    cover->SetBounds(r.left, r.top, RW(r), RH(r));
    cover->HandleNeeded();
    // As a tool window the cover gets no taskbar button of its own, and it does not take
    // activation from the form it lies over.
    const auto ex = static_cast<win::DWORD>(win::GetWindowLong(cover->Handle(), win::GWL_EXSTYLE));
    win::SetWindowLong(cover->Handle(), win::GWL_EXSTYLE,
                       static_cast<long>(ex | win::WS_EX_TOOLWINDOW | win::WS_EX_NOACTIVATE));
    std::unique_ptr<fw::TBitmap> shot(CreateBmp32(std::max(1, RW(r)), std::max(1, RH(r))));
    // The window DC starts at the corner of the whole window, frame included, which matches the
    // rectangle GetWindowRect gave.
    win::HDC dc = win::GetWindowDC(Wnd);
    win::BitBlt(shot->Canvas()->Handle(), 0, 0, RW(r), RH(r), dc, 0, 0, win::SRCCOPY);
    win::ReleaseDC(Wnd, dc);
    // A GDI copy from a window leaves no usable alpha, and the layered output would show such
    // pixels as transparent. The whole shot is therefore made opaque.
    FillAlphaRect(shot.get(), win::RECT{0, 0, shot->Width(), shot->Height()}, 255, false);
    win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
    // A window with a region passes its shape on to the cover. SetWindowRgn hands the region over
    // to the system, so it is deleted here only when it was not used.
    if (win::GetWindowRgn(Wnd, rgn) != win::ERROR)
        win::SetWindowRgn(cover->Handle(), rgn, win::FALSE);
    else
        win::DeleteObject(rgn);
    // The picture is set before the window is shown, so the cover never appears empty.
    SetFormBlendValue(cover->Handle(), shot.get(), 255, nullptr);
    win::SetWindowPos(cover->Handle(), win::HWND_TOP, r.left, r.top, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOREDRAW | win::SWP_NOACTIVATE | win::SWP_SHOWWINDOW |
                          win::SWP_NOOWNERZORDER | win::SWP_NOSENDCHANGING);
    return cover;
}

win::HWND ShellTrayWnd() {
    return win::FindWindow("Shell_TrayWnd", nullptr);
}

// ---- Minimize and restore ----

void StartMinimizing(TsSkinProvider* Provider) {
    if (Provider == nullptr || Provider->HostForm == nullptr || !Provider->HostForm->HandleAllocated())
        return;
    win::HWND form = Provider->HostForm->Handle();
    TmvAnimEffects* fx = EffectsOf(Provider);
    // With the effect off no timer is started, and just the preview calls at the end are made.
    if (fx != nullptr && fx->Minimizing->Active) {
        Provider->KillAnimations();
        // A minimize under way is not started again; a mark that no running timer carries (left by
        // a path that never finished) does not hold the minimize back.
        if (Provider->StateBits.Has(TsFormState::Minimizing)) {
            auto* running = dynamic_cast<TmvMinTimer*>(Provider->AnimTimer.get());
            if (running != nullptr && running->Enabled()) return;
            Provider->StateBits.Exclude(TsFormState::Minimizing);
        }
        Provider->StateBits.Exclude(TsFormState::Restoring);
        Provider->StateBits.Include(TsFormState::Minimizing);
        Provider->ShowPending = true;
        // A minimize timer that is still there is used again: InitData then carries on from the
        // alpha and rectangle it has reached, which lets a half-finished restore turn round
        // without a jump.
        auto* timer = dynamic_cast<TmvMinTimer*>(Provider->AnimTimer.get());
        if (timer == nullptr) {
            Provider->AnimTimer.reset();
            // The form's paint handler may free the form, and its provider with it.
            if (!Provider->PaintAll()) return;
            // The new timer has no HostWnd yet, which makes InitData start it at full alpha, so
            // the picture is taken below.
            timer = new TmvMinTimer(Provider, true);
            Provider->AnimTimer.reset(timer);
        } else {
            timer->InitData();
        }
        // A flight that starts from full alpha takes a new picture of the form. One that turns
        // round midway keeps the picture it is already flying.
        if (timer->AlphaNow >= timer->AlphaHigh) {
            fw::TBitmap* cache = Provider->SkinData()->CacheBitmap.get();
            if (cache != nullptr) {
                timer->FormImage->Assign(cache);
                if (Provider->ExBorder != nullptr) {
                    Provider->ExBorder->UpdateExBordersPos(false, 255);
                    if (win::HWND b = BorderWnd(Provider->ExBorder.get())) {
                        win::SetWindowPos(b, win::HWND_TOPMOST, 0, 0, 0, 0, kZFlags);
                        // The picture moves and shrinks inside this window, and a region left on
                        // it would clip the picture.
                        win::SetWindowRgn(b, nullptr, win::FALSE);
                    }
                } else {
                    // The Assign above gave FormImage the cache's size. PaintFormTo relies on
                    // that, since it blits into its target without resizing it.
                    PaintFormTo(timer->FormImage.get(), Provider);
                }
            }
        }
        // The form itself turns invisible while the stage window shows its picture in its place.
        SetAlpha(form, 0);
        StartTicking(timer);
    }
    UpdatePreview(form, true);
    // Makes the system drop the images it holds and ask for new ones, which SetThumbIcon and
    // SetPreviewBmp then answer.
    skin::DwmInvalidateIconicBitmaps(form);
}

bool StartRestoring(TsSkinProvider* Provider) {
    if (Provider == nullptr || Provider->HostForm == nullptr) return true;
    auto* timer = dynamic_cast<TmvMinTimer*>(Provider->AnimTimer.get());
    TmvAnimEffects* fx = EffectsOf(Provider);
    // The timer of the earlier minimize must still be there, as it holds the picture and both
    // rectangles. Without it nothing is animated and the result is still true.
    if (timer == nullptr || fx == nullptr || !fx->Minimizing->Active) return true;
    // A restore under way is not started again; a stale mark does not hold the restore back.
    if (Provider->StateBits.Has(TsFormState::Restoring)) {
        if (timer->Enabled()) return true;
        Provider->StateBits.Exclude(TsFormState::Restoring);
    }
    Provider->StateBits.Exclude(TsFormState::Minimizing);
    Provider->StateBits.Include(TsFormState::Restoring);
    Provider->ShowPending = true;
    win::HWND form = Provider->HostForm->Handle();
    if (Provider->ExBorder != nullptr) {
        TmvBorderForm* b = Provider->ExBorder.get();
        // A completed minimize frees the border window, so it is made again here. It gets the
        // stage image at alpha 0 and stays invisible until the first frame.
        if (b->BorderWindow == nullptr) {
            b->CreateNewForm();
            if (b->BorderWindow != nullptr)
                SetFormBlendValue(b->BorderWindow->Handle(), timer->StageImage.get(), 0, nullptr);
        }
        // Taken anew, because the end of the minimize cleared this pointer along with the window.
        timer->StageWindow = b->BorderWindow.get();
        if (win::HWND bw = BorderWnd(b)) win::SetWindowPos(bw, win::HWND_TOPMOST, 0, 0, 0, 0, kZFlags);
        SetAlpha(form, 0);
        StartTicking(timer);
        Provider->ActiveState = true;
        Provider->SkinData()->BackgroundStale = true;
        // The form's paint handler may free the form, and its provider (the timer's owner) with it.
        if (!Provider->PaintAll()) return true;
        if (win::HWND bw = BorderWnd(b)) win::SetWindowRgn(bw, nullptr, win::FALSE);
    } else {
        // Without borders the timer's own stage window was merely hidden after the minimize; the
        // first frame shows it again.
        SetAlpha(form, 0);
        StartTicking(timer);
    }
    UpdatePreview(form, false);
    return true;
}

// ---- Blend on moving ----

bool PrepareBlendOnMoving(TsSkinProvider* Provider) {
    if (Provider == nullptr || Provider->HostForm == nullptr || !Provider->HostForm->HandleAllocated())
        return false;
    TmvAnimEffects* fx = EffectsOf(Provider);
    // The mark refuses a second move while one is under way. FinishBlendOnMoving clears it, so
    // each call that returns true must be followed by that routine, or later moves are refused.
    if (Provider->StateBits.Has(TsFormState::BlendMoving) || fx == nullptr || !fx->BlendOnMoving->Active)
        return false;
    Provider->StateBits.Include(TsFormState::BlendMoving);
    // Whatever animation the provider had ends here, including a minimize timer with its picture.
    Provider->AnimTimer.reset();
    auto* timer = new TmvMoveTimer(Provider, true);
    Provider->AnimTimer.reset(timer);
    timer->AlphaNow = 255;
    timer->HostProvider = Provider;
    timer->HostBorder = Provider->ExBorder.get();
    timer->HostWnd = Provider->HostForm->Handle();
    // When the provider does not allow blending the target is full alpha, so the move takes the
    // same path without fading.
    timer->TargetAlpha = Provider->AllowBlendOnMoving ? fx->BlendOnMoving->BlendValue : 255;
    const int span = 255 - timer->TargetAlpha;
    const int time = fx->BlendOnMoving->Time;
    // The span is spread over one tick per 12 ms: with BlendValue 155 and Time 120 it is 100 over
    // 10 ticks, a step of 10. A time of 12 or less takes the whole span in one step, which also
    // keeps zero out of the division.
    timer->AlphaStep = static_cast<std::uint8_t>(time <= 12 ? span : std::nearbyint(span / (time / 12.0)));
    timer->SetInterval(12);
    win::HWND form = timer->HostWnd;
    if (win::HWND b = BorderWnd(timer->HostBorder)) {
        timer->HostBorder->UpdateExBordersPos(false, 255);
        // The form goes directly behind its border window and is made fully transparent, because
        // the border window alone shows the whole picture during the move.
        win::SetWindowPos(form, b, 0, 0, 0, 0, kZFlags);
        SetFormBlendValue(form, nullptr, 0, nullptr);
        StartTicking(timer);
    } else {
        // The cover hides the form while it becomes layered and repaints, and goes once the new
        // content is there.
        std::unique_ptr<fw::TForm> cover(MakeCoverForm(form));
        SetAlpha(form, 255);
        win::RedrawWindow(form, nullptr, nullptr, kRedrawAll);
        cover.reset();
        StartTicking(timer);
    }
    return true;
}

void StartBlendOnMoving(TsSkinProvider* Provider) {
    if (!PrepareBlendOnMoving(Provider)) return;
    // The cast holds because a true result means that a TmvMoveTimer was just put there.
    auto* timer = static_cast<TmvMoveTimer*>(Provider->AnimTimer.get());
    win::HWND moved = timer->HostBorder != nullptr && BorderWnd(timer->HostBorder) != nullptr
                          ? BorderWnd(timer->HostBorder)
                          : timer->HostWnd;
    // The call returns when the system's move loop ends, so the finish below runs after the form
    // has been dropped.
    win::SendMessage(moved, win::WM_SYSCOMMAND, SC_DRAGMOVE, 0);
    FinishBlendOnMoving(Provider);
}

void FinishBlendOnMoving(TsSkinProvider* Provider) {
    if (Provider == nullptr || Provider->HostForm == nullptr) return;
    win::HWND form = Provider->HostForm->HandleAllocated() ? Provider->HostForm->Handle() : nullptr;
    TmvBorderForm* b = Provider->ExBorder.get();
    if (form != nullptr && b != nullptr && BorderWnd(b) != nullptr) {
        win::HWND bw = BorderWnd(b);
        // The border window is what the user dragged. It is shown opaque first, and the form is
        // then brought to it.
        SetFormBlendValue(bw, Provider->SkinData()->CacheBitmap.get(), 255, nullptr);
        const win::RECT shadow = Provider->ShadowSize();
        const int y = Provider->SysCaptionTaller ? SysBorderWidth(form, b, false) + shadow.top + DiffTitle(b)
                                                 : b->OffsetY();
        // The form sits inside the border window by the skin's border and the shadow, less the
        // system's own border. With 4, 10 and 8 that is 6 pixels, so a border window at 100 puts
        // the form at 106.
        const int x = SkinBorderWidth(b) + shadow.left - SysBorderWidth(form, b, false);
        win::RECT br{};
        win::GetWindowRect(bw, &br);
        win::SetWindowPos(form, nullptr, br.left + x, br.top + y, 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOREDRAW | win::SWP_NOACTIVATE |
                              win::SWP_NOOWNERZORDER | win::SWP_NOSENDCHANGING);
        Provider->StateBits.Exclude(TsFormState::BlendMoving);
        TakeLayeredOff(form);
        win::RedrawWindow(form, nullptr, nullptr, kRedrawAll | win::RDW_FRAME);
        b->UpdateExBordersPos(true, 255);
    } else if (form != nullptr) {
        // As at the start, a screenshot covers the form while it leaves the layered state and
        // repaints its client area and frame.
        std::unique_ptr<fw::TForm> cover(MakeCoverForm(form));
        TakeLayeredOff(form);
        win::UpdateWindow(form);
        if (Provider->AnimTimer != nullptr) Provider->AnimTimer->SetEnabled(false);
        win::RedrawWindow(form, nullptr, nullptr, kRedrawAll | win::RDW_FRAME);
        cover.reset();
        Provider->StateBits.Exclude(TsFormState::BlendMoving);
    } else {
        Provider->StateBits.Exclude(TsFormState::BlendMoving);
    }
    // The timer is freed only if it is the move timer; another animation started meanwhile is left
    // alone.
    if (auto* t = dynamic_cast<TmvMoveTimer*>(Provider->AnimTimer.get())) {
        t->AlphaNow = 255;
        Provider->AnimTimer.reset();
    }
}

void FreeFormAnimations(TsSkinProvider* Provider) {
    if (Provider == nullptr) return;
    // The timer goes first, since it keeps plain pointers to the provider and its border window.
    Provider->AnimTimer.reset();
    Provider->CoverWindow.reset();
    Provider->MDISupport.reset();
}

// ---- Small routines ----

void PaintFormTo(fw::TBitmap* Bmp, TsSkinProvider* Provider) {
    if (Bmp == nullptr || Provider == nullptr || Provider->SkinData() == nullptr) return;
    fw::TBitmap* cache = Provider->SkinData()->CacheBitmap.get();
    if (cache == nullptr || Provider->HostForm == nullptr) return;
    // The form prints over its frame image: what the print leaves out (with extended borders the
    // shadow and the frame's parts around the form's own window) keeps the frame's pixels.
    std::unique_ptr<fw::TBitmap> work(CreateBmp32(cache->Width(), cache->Height()));
    win::BitBlt(work->Canvas()->Handle(), 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0,
                0, win::SRCCOPY);
    SkinPaintTo(work.get(), Provider->HostForm, 0, 0, Provider);
    win::BitBlt(Bmp->Canvas()->Handle(), 0, 0, work->Width(), work->Height(), work->Canvas()->Handle(), 0, 0,
                win::SRCCOPY);
    // Printing through GDI leaves the alpha channel unreliable, so a form without extended borders
    // is made opaque. With them the alpha carries the shadow and must be kept.
    if (Provider->ExBorder == nullptr)
        FillAlphaRect(Bmp, win::RECT{0, 0, Bmp->Width(), Bmp->Height()}, 255, false);
}

// Climbs the owners to the nearest form and asks its window by message; the pointer comes back as
// the result. A form without a window gives null, and none is created just to ask.
TsSkinProvider* GetSkinProvider(fw::TComponent* Component) {
    fw::TComponent* c = Component;
    while (c != nullptr && !c->Is<fw::TCustomForm>()) c = c->Owner();
    if (c == nullptr) return nullptr;
    auto* form = static_cast<fw::TCustomForm*>(c);
    if (!form->HandleAllocated()) return nullptr;
    return reinterpret_cast<TsSkinProvider*>(SendAMessage(form->Handle(), SKC_GETPROVIDER, 0));
}

bool CtrlIsReadyForHook(fw::TWinControl* Control) {
    return Control != nullptr && Control->HandleAllocated();
}

// ---- The taskbar ----

void TaskbarButtonRect(win::RECT& R) {
    // Equal left and right edges mean that no button was found, and GetRectTo tests for that.
    R = {0, 0, 0, 0};
    win::HWND app = fw::Application != nullptr ? fw::Application->Handle() : nullptr;
    if (app == nullptr || !win::GetTaskbarButtonRect(app, &R)) R = {0, 0, 0, 0};
}

// On a 1920 x 1080 screen, {0,1040,1920,1080} gives 8, {1860,0,1920,1080} gives 4, {0,0,1920,40}
// gives 2 and {0,0,60,1080} gives 1. When both top and left are zero, the longer side tells top
// from left.
int TaskbarSideOf(const win::RECT& T) {
    if (T.top != 0) return (T.left >= -4 && T.left <= 0) ? 8 : 4;
    if (T.left != 0) return 4;
    return RW(T) > RH(T) ? 2 : 1;
}

// ---- TmvMoveTimer ----

void TmvMoveTimer::TimeHandler() {
    // Skips a tick that arrives after the timer was switched off.
    if (!Enabled()) return;
    if (win::HWND b = BorderWnd(HostBorder)) {
        SetFormBlendValue(b, HostProvider != nullptr ? HostProvider->SkinData()->CacheBitmap.get() : nullptr,
                          AlphaNow, nullptr);
    } else if (HostWnd != nullptr && win::IsWindow(HostWnd)) {
        SetAlpha(HostWnd, AlphaNow);
    }
    // The alpha is lowered after it was shown, so the first tick still shows 255. With target 155
    // and step 10 it gets there in ten steps, then the timer goes on ticking and shows the current
    // frame cache at that alpha.
    if (TargetAlpha < AlphaNow) AlphaNow = static_cast<std::uint8_t>(std::max(0, AlphaNow - AlphaStep));
}

// ---- TmvMinTimer ----

TmvMinTimer::TmvMinTimer(fw::TComponent* AOwner) : TmvThreadedTimer(AOwner) {}

TmvMinTimer::TmvMinTimer(fw::TComponent* AOwner, bool Flag) : TmvThreadedTimer(AOwner, Flag) {
    InitData();
    FormImage = std::make_unique<fw::TBitmap>();
}

TmvMinTimer::~TmvMinTimer() {
    // A tick uses the stage window and both images, so the timer is stopped before any of them
    // goes.
    KillTimer();
    FreeOwnStage();
    FormImage.reset();
    StageImage.reset();
}

// StageWindow is cleared even when it pointed to the border window, so InitData sets it again
// straight afterwards.
void TmvMinTimer::FreeOwnStage() {
    ownStage_.reset();
    StageWindow = nullptr;
}

void TmvMinTimer::InitData() {
    SetInterval(15);
    HostProvider = dynamic_cast<TsSkinProvider*>(TimerOwner);
    HostBorder = HostProvider != nullptr ? HostProvider->ExBorder.get() : nullptr;
    AlphaHigh = 255;
    TmvAnimEffects* fx = EffectsOf(HostProvider);
    const int time = fx != nullptr ? fx->Minimizing->Time : 0;
    // For example 300 ms at 15 ms a tick gives 20 frames. At least one is kept, since
    // UpdateDstRect divides by this number.
    FrameCount = std::max(time / static_cast<int>(Interval()), 1);
    RestoreAlpha = AlphaHigh;
    // True just once per timer; later calls keep the alpha reached so far, and that alpha selects
    // the case below.
    if (HostWnd == nullptr) {
        if (HostProvider != nullptr && HostProvider->HostForm != nullptr)
            HostWnd = HostProvider->HostForm->Handle();
        AlphaNow = AlphaHigh;
    }
    if (AlphaNow == 0 && AnimMinimized) {
        NowLeft = TargetRect.left;
        NowTop = TargetRect.top;
        NowRight = TargetRect.right;
        NowBottom = TargetRect.bottom;
    } else if (AlphaNow < AlphaHigh) {
        // An animation is under way: it goes on from where it stands.
    } else {
        // With a border window its rectangle is used, because the picture then includes the frame
        // and shadow around the form.
        if (win::HWND b = BorderWnd(HostBorder))
            win::GetWindowRect(b, &SourceRect);
        else
            win::GetWindowRect(HostWnd, &SourceRect);
        SourceCX = SourceRect.left + RW(SourceRect) / 2;
        SourceCY = SourceRect.top + RH(SourceRect) / 2;
        UpdateDstRect();
        NowLeft = SourceRect.left;
        NowTop = SourceRect.top;
        NowRight = SourceRect.right;
        NowBottom = SourceRect.bottom;
    }
    // With 20 frames the step is 255 / 19, about 13.4. As AlphaNow is rounded to a whole number on
    // each tick, it really changes by 13 and reaches 0 on the twentieth tick, just when the
    // rectangle arrives at the target.
    AlphaStep = static_cast<double>(AlphaHigh - AlphaLow) / std::max(1, FrameCount - 1);
    const int w = std::max(1, RW(SourceRect)), h = std::max(1, RH(SourceRect));
    if (StageImage != nullptr)
        StageImage->SetSize(w, h);
    else
        StageImage = CreateBmp32(w, h);
    if (HostBorder != nullptr && HostBorder->BorderWindow != nullptr) {
        FreeOwnStage();
        StageWindow = HostBorder->BorderWindow.get();
    } else if (HostWnd != nullptr && win::IsWindow(HostWnd)) {
        FreeOwnStage();
        ownStage_.reset(MakeCoverForm(HostWnd));
        StageWindow = ownStage_.get();
        // The cover took over the form's region; the stage needs its full rectangle to draw in.
        win::SetWindowRgn(StageWindow->Handle(), nullptr, win::FALSE);
    }
}

// Needs SourceRect, its centre and FrameCount to be set. Take a source from 100 to 900 and a
// button from 300 to 400 over 20 frames: ShiftX is -7.5 and ShrinkX 17.5, so the left edge moves
// by 10 to 300 and the right edge by -25 to 400.
void TmvMinTimer::UpdateDstRect() {
    TargetRect = GetRectTo();
    TargetCX = TargetRect.left + RW(TargetRect) / 2;
    TargetCY = TargetRect.top + RH(TargetRect) / 2;
    ShiftX = static_cast<double>(TargetCX - SourceCX) / FrameCount;
    ShiftY = static_cast<double>(TargetCY - SourceCY) / FrameCount;
    ShrinkX = static_cast<double>(RW(SourceRect) - RW(TargetRect)) / (2.0 * FrameCount);
    ShrinkY = static_cast<double>(RH(SourceRect) - RH(TargetRect)) / (2.0 * FrameCount);
    AlphaLow = 0;
}

win::RECT TmvMinTimer::GetRectTo() {
    win::HWND tray = ShellTrayWnd();
    if (tray == nullptr) return {0, 0, 0, 0};
    // The button itself is the target only with composition off. Otherwise, or when no button is
    // found, the target is a single point on the taskbar's inner edge, level with the form's
    // centre, so the picture shrinks to nothing there.
    if (!AeroIsEnabled()) {
        win::RECT r{};
        TaskbarButtonRect(r);
        if (r.left != r.right) return r;
    }
    win::RECT t{};
    win::GetWindowRect(tray, &t);
    TaskbarSide = TaskbarSideOf(t);
    switch (TaskbarSide) {
        case 1:
            return {t.right, SourceCY, t.right, SourceCY};
        case 4:
            return {t.left, SourceCY, t.left, SourceCY};
        case 2:
            return {SourceCX, t.bottom, SourceCX, t.bottom};
        default:
            return {SourceCX, t.top, SourceCX, t.top};
    }
}

void TmvMinTimer::DrawFrame() {
    // Rounding steps can carry the edges past each other, so a negative size counts as zero.
    const double w = std::max(NowRight - NowLeft, 0.0), h = std::max(NowBottom - NowTop, 0.0);
    const int cx = static_cast<int>(std::nearbyint(w / 2 + NowLeft));
    const int cy = static_cast<int>(std::nearbyint(h / 2 + NowTop));
    const int sw = StageImage->Width(), sh = StageImage->Height();
    const int rw = static_cast<int>(std::nearbyint(w)), rh = static_cast<int>(std::nearbyint(h));
    if (FormImage != nullptr && !FormImage->Empty())
        win::StretchBlt(StageImage->Canvas()->Handle(), (sw - rw) / 2, (sh - rh) / 2, rw, rh,
                        FormImage->Canvas()->Handle(), 0, 0, FormImage->Width(), FormImage->Height(),
                        win::SRCCOPY);
    // The stage window keeps its size and moves so that its centre lies on the picture's centre;
    // the picture is drawn centred within it.
    win::POINT pos{cx - sw / 2, cy - sh / 2};
    SetFormBlendValue(StageWindow->Handle(), StageImage.get(), AlphaNow, &pos);
    // Placed right behind the taskbar, so the picture slides under it. Without a taskbar the null
    // handle means the top of the z-order.
    win::SetWindowPos(StageWindow->Handle(), ShellTrayWnd(), 0, 0, 0, 0,
                      kZFlags | win::SWP_NOACTIVATE | win::SWP_SHOWWINDOW);
}

void TmvMinTimer::TimeHandler() {
    // Showing and redrawing windows below can dispatch messages and bring another tick in here.
    // The guard object clears the flag on every return.
    if (HandlerBusy) return;
    HandlerBusy = true;
    struct Clear {
        bool& b;
        ~Clear() { b = false; }
    } clear{HandlerBusy};
    const TsFormStates bits = HostProvider != nullptr ? HostProvider->StateBits : TsFormStates{};
    // AnimMinimized chooses the direction: false flies out, true flies back. The marks set by the
    // start routines switch it, which is how a running flight is reversed.
    if (!AnimMinimized && bits.Has(TsFormState::Restoring))
        AnimMinimized = true;
    else if (AnimMinimized && bits.Has(TsFormState::Minimizing))
        AnimMinimized = false;
    if (StageWindow == nullptr || !StageWindow->HandleAllocated()) {
        SetEnabled(false);
        return;
    }
    if (!AnimMinimized) {
        // The shrinking picture would leave a rim of the previous frame, so the stage is wiped
        // first. On the way back the picture grows over the old frame and no wipe is needed.
        FillDC(StageImage->Canvas()->Handle(), win::RECT{0, 0, StageImage->Width(), StageImage->Height()}, 0);
        NowLeft += ShiftX + ShrinkX;
        NowRight += ShiftX - ShrinkX;
        NowTop += ShiftY + ShrinkY;
        NowBottom += ShiftY - ShrinkY;
        AlphaNow = static_cast<std::uint8_t>(std::max(std::nearbyint(AlphaNow - AlphaStep), 0.0));
        if (AlphaNow == 0) {
            SetEnabled(false);
            if (HostProvider != nullptr) {
                HostProvider->SetHotHT(win::HTNOWHERE, true);
                HostProvider->StateBits.Exclude(TsFormState::Minimizing);
                TakeLayeredOff(HostWnd);
            }
            // The border window is released for good and StartRestoring makes another. A stage of
            // the timer's own is merely hidden, ready for the restore.
            if (HostBorder != nullptr && StageWindow == HostBorder->BorderWindow.get()) {
                HostBorder->BorderWindow.reset();
                HostBorder->UpdateLocked = false;
                StageWindow = nullptr;
            } else {
                win::ShowWindow(StageWindow->Handle(), win::SW_HIDE);
            }
            AnimMinimized = true;
            return;
        }
        DrawFrame();
        return;
    }
    // The minimize steps with their signs turned, so the picture returns along the same path to
    // SourceRect.
    NowLeft -= ShiftX + ShrinkX;
    NowRight -= ShiftX - ShrinkX;
    NowTop -= ShiftY + ShrinkY;
    NowBottom -= ShiftY - ShrinkY;
    AlphaNow = static_cast<std::uint8_t>(std::min(std::nearbyint(AlphaNow + AlphaStep), 255.0));
    if (AlphaNow < AlphaHigh) {
        DrawFrame();
        return;
    }
    // Stopped before the form is shown, since the calls below can run the form's own handlers.
    SetEnabled(false);
    win::POINT pos{SourceRect.left, SourceRect.top};
    SetFormBlendValue(StageWindow->Handle(), FormImage.get(), RestoreAlpha, &pos);
    // The system's own minimize animation is off while the form is shown, so that it does not play
    // after this one; the user's setting is put back directly afterwards.
    const bool sysAnim = mvGetAnimation();
    mvSetAnimation(false);
    if (HostWnd != nullptr && win::IsWindow(HostWnd))
        win::ShowWindow(HostWnd, win::IsZoomed(HostWnd) ? win::SW_SHOWMAXIMIZED : win::SW_SHOWNOACTIVATE);
    mvSetAnimation(sysAnim);
    // The stage stays on top with the full picture while the form beneath loses its alpha of 0 and
    // repaints, which hides the change.
    win::SetWindowPos(StageWindow->Handle(), win::HWND_TOP, 0, 0, 0, 0, kZFlags | win::SWP_NOACTIVATE);
    TakeLayeredOff(HostWnd);
    if (HostProvider != nullptr) {
        HostProvider->ShowPending = false;
        HostProvider->StateBits.Exclude(TsFormState::Restoring);
        if (HostBorder != nullptr) HostBorder->UpdateLocked = false;
    }
    if (HostWnd != nullptr && win::IsWindow(HostWnd)) {
        win::SetWindowRgn(HostWnd, nullptr, win::FALSE);
        win::RedrawWindow(HostWnd, nullptr, nullptr, 0x581);
    }
    AnimMinimized = false;
    if (HostBorder != nullptr && StageWindow == HostBorder->BorderWindow.get()) {
        HostBorder->UpdateExBordersPos(true, 255);
        StageWindow = nullptr;
    } else {
        // The cover goes behind the form before it is freed, so the finished form is already in
        // front.
        if (HostWnd != nullptr)
            win::SetWindowPos(StageWindow->Handle(), HostWnd, 0, 0, 0, 0, kZFlags | win::SWP_NOACTIVATE);
        FreeOwnStage();
    }
    // The form was shown without activation, so it gets the focus here, once nothing covers it.
    // OnRestore is likewise raised at the end of the flight and not at its start.
    if (HostWnd != nullptr && win::IsWindow(HostWnd)) win::SetFocus(HostWnd);
    if (fw::Application != nullptr && fw::Application->OnRestore.Assigned())
        fw::Application->OnRestore(fw::Application);
}

}  // namespace skin
