/*
 * Fades and zooms windows in and out by painting a form into a 32-bit bitmap and handing that
 * bitmap to a layered window with a changing alpha. Show animations hold the calling thread until
 * their last step, while a hide is handed to one shared timer object that owns its window and
 * images and makes one step per tick. When the application is already terminating, the hide runs
 * in a loop inside the call instead. The step classes hold just the arithmetic, so the drawing
 * code asks them for an alpha and a rectangle. CoreState().InAnimationProcess is raised while an
 * animation is being set up or played in a call, so the early returns after that point have to
 * lower it again. Painting may free the form, so the result of PaintAll has to be checked before
 * the provider or its border is used again.
 */
#include "skin/forms/animations.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "framework/graphics/graphics.h"
#include "framework/rtl/scope_guard.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/clock.h"
#include "platform/win/winuser.h"
#include "skin/core/colour_maths.h"
#include "skin/core/common_data.h"
#include "skin/core/composition.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/skin_options.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/form_anim.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/glow.h"
#include "skin/forms/skin_provider.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/cache_paint.h"

namespace skin {

// The overlay window and the screen copy of a control's cross-fade. PrepareForAnimation fills both
// and AnimShowControl frees both at its end, so they hold one animation at a time.
std::unique_ptr<fw::TWinControl> ow;
std::unique_ptr<fw::TBitmap> ScreenImage;
// Created by the first hide with the application as its owner and then reused. The timer's
// destructor sets it back to null, so it does not dangle when the owner frees the timer first.
TmvHideTimer* mvHideTimer = nullptr;

namespace {

// The form's skinned image with its controls; opaque without extended borders.
std::unique_ptr<fw::TBitmap> FormImage(TsSkinProvider* p) {
    // The cache supplies just the size here; the picture is painted into a new bitmap that belongs
    // to the caller. A missing or empty cache gives null, which callers take as nothing to
    // animate.
    fw::TBitmap* cache = p->SkinData()->CacheBitmap.get();
    if (cache == nullptr || cache->Empty()) return nullptr;
    std::unique_ptr<fw::TBitmap> img(CreateBmp32(cache->Width(), cache->Height()));
    SkinPaintTo(img.get(), p->HostForm, 0, 0, p);
    if (p->ExBorder == nullptr)
        FillAlphaRect(img.get(), win::RECT{0, 0, img->Width(), img->Height()}, 255, false);
    return img;
}

// A skin change of a form with extended borders: a new border window fades the new look in while
// the old one, showing the old look, fades out; then the new one takes the old one's place.
void CrossFadeBorders(TsSkinProvider* Provider, std::uint16_t Duration, int FinalAlpha, TmvAnimType AnimType,
                      std::uint64_t StartMs) {
    // The new border window ends up in the border object and the old one lives in a local until
    // the fade is over. If no new window can be made, the old one is put back with its message
    // routing, so the form keeps its border.
    TmvBorderForm* border = Provider->ExBorder.get();
    fw::TCustomForm* form = Provider->HostForm;
    const win::HWND wnd = form->Handle();
    // The old look: the image taken before the change, else what the cache holds now.
    std::unique_ptr<fw::TBitmap> oldImage = std::move(Provider->CoverImage);
    fw::TBitmap* cache = Provider->SkinData()->CacheBitmap.get();
    // This copy has to be made before PaintAll below, because painting the new look may overwrite
    // the cache.
    if (oldImage == nullptr && cache != nullptr && !cache->Empty()) {
        oldImage = CreateBmp32(cache->Width(), cache->Height());
        win::BitBlt(oldImage->Canvas()->Handle(), 0, 0, cache->Width(), cache->Height(),
                    cache->Canvas()->Handle(), 0, 0, win::SRCCOPY);
    }
    // Moving the window out leaves the border object's pointer null, ready for CreateNewForm,
    // while the old window stays on the screen.
    std::unique_ptr<fw::TForm> oldWindow = std::move(border->BorderWindow);
    // The old window's messages went to the border object; from now on they go to the window's own
    // procedure, or its last ones would reach the new window's.
    if (oldWindow != nullptr) oldWindow->WindowProc = border->SavedBorderProc;
    border->CreateNewForm();
    if (border->BorderWindow == nullptr || !border->BorderWindow->HandleAllocated()) {
        // The old window goes back into service: its own procedure is saved again and its messages
        // return to the border object, the reverse of the step before CreateNewForm.
        if (oldWindow != nullptr) {
            border->SavedBorderProc = oldWindow->WindowProc;
            oldWindow->WindowProc = fw::TWndMethod(border, &TmvBorderForm::BorderProc);
        }
        border->BorderWindow = std::move(oldWindow);
        return;
    }
    // The form's paint handler may free the form, and its provider with the border.
    if (!border->PaintAll()) return;
    std::unique_ptr<fw::TBitmap> image = FormImage(Provider);
    if (image == nullptr) {
        border->UpdateExBordersPos(true, 255);
        return;
    }
    win::RECT r{};
    win::GetWindowRect(wnd, &r);
    // The border window reaches beyond the form at the left and top by the two offsets. A form at
    // (100, 80) with offsets 10 and 12 gives a window at (90, 68).
    const win::POINT at{r.left - border->OffsetX(), r.top - border->OffsetY()};
    const win::HWND aw = border->BorderWindow->Handle();
    const win::HWND old =
        oldWindow != nullptr && oldWindow->HandleAllocated() ? oldWindow->Handle() : nullptr;
    // Placing the window behind the one above the form puts it directly over the form without
    // covering other windows. The two border windows cannot serve as that mark, since one is being
    // placed and the other is about to go, so the top is used then.
    win::HWND after = win::GetWindow(wnd, win::GW_HWNDPREV);
    if (after == nullptr || after == aw || after == old) after = win::HWND_TOP;
    win::SetWindowRgn(aw, nullptr, win::FALSE);
    // The image goes in at alpha 0 before the window is shown, so it does not flash up at full
    // strength.
    SetFormBlendValue(aw, image.get(), 0, nullptr);
    win::ShowWindow(aw, win::SW_SHOWNOACTIVATE);
    win::SetWindowPos(aw, after, at.x, at.y, image->Width(), image->Height(), kAnimPlaceFlags);
    if (old != nullptr && oldImage != nullptr) win::SetWindowRgn(old, nullptr, win::FALSE);
    RunShowSteps(
        aw, image.get(), TmvShowSteps(Duration, FinalAlpha, AnimType, image->Width(), image->Height()),
        [&](int alpha) {
            // The old look stays opaque for the first two thirds and then goes quickly, so the
            // background does not shine through both windows. With a final alpha of 255, a new
            // alpha of 170 gives (255 - 170) * 3 = 255 for the old window, 204 gives 153 and 255
            // gives 0.
            if (old != nullptr && oldImage != nullptr)
                SetFormBlendValue(old, oldImage.get(), std::min(255, std::max(0, (FinalAlpha - alpha) * 3)),
                                  nullptr);
        },
        StartMs);
    // The region was taken off so that the whole bitmap could show during the fade. It is put back
    // before the border is positioned again, and the old window is destroyed last.
    win::SetWindowRgn(aw, border->MakeRgn(), win::TRUE);
    border->UpdateExBordersPos(false, 255);
    oldWindow.reset();
}

// Takes the layered style off a form that was kept all but transparent for its show animation.
void ShowFormAgain(TsSkinProvider* p, win::HWND wnd) {
    // The flag is cleared at the first call, so a second call for the same show does nothing.
    if (!p->LayeredForShow) return;
    p->LayeredForShow = false;
    const auto ex = static_cast<win::DWORD>(win::GetWindowLong(wnd, win::GWL_EXSTYLE));
    if ((ex & win::WS_EX_LAYERED) != 0)
        win::SetWindowLong(wnd, win::GWL_EXSTYLE, static_cast<win::LONG>(ex & ~win::WS_EX_LAYERED));
}

// Null comes back when there is no provider, no skin data or no options for its manager, so
// callers must test the result.
TmvAnimEffects* AnimEffectsOf(TsSkinProvider* p) {
    TsSkinOptions* m =
        OptionsOf(p != nullptr && p->SkinData() != nullptr ? p->SkinData()->GetSkinManager() : nullptr);
    return m != nullptr ? m->AnimEffects() : nullptr;
}

}  // namespace

// ---- Helpers shared with the dialog animations ----

void AnimStepPause() {
    // A fixed wait that takes no account of the time spent drawing. With a manual clock it returns
    // at once, because sleeping would not move that clock.
    if (!win::clock::IsManual()) std::this_thread::sleep_for(std::chrono::milliseconds(kAnimStep));
}

void AnimWaitUntil(std::uint64_t DueMs) {
    if (win::clock::IsManual()) return;
    const std::uint64_t now = win::clock::NowMs();
    // The comparison also guards the unsigned subtraction: a time already past, such as 1000 when
    // it is 1010, would otherwise wrap to an enormous wait.
    if (DueMs > now) std::this_thread::sleep_for(std::chrono::milliseconds(DueMs - now));
}

// Makes a borderless window over r in screen coordinates. The application is its owner, and the
// callers also hold it in a unique_ptr that frees it when the animation ends.
fw::TForm* MakeAnimWindow(const win::RECT& r) {
    fw::TForm* f = fw::TForm::CreateNew(fw::Application);
    f->SetTag(-98);
    f->SetBorderStyle(fw::bsNone);
    f->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    f->HandleNeeded();
    const auto ex = static_cast<win::DWORD>(win::GetWindowLong(f->Handle(), win::GWL_EXSTYLE));
    // The layered style is what lets the window take an alpha. The others keep it from taking the
    // focus, keep it off the taskbar and let mouse clicks pass through to what lies below.
    win::SetWindowLong(f->Handle(), win::GWL_EXSTYLE,
                       static_cast<long>(ex | win::WS_EX_LAYERED | win::WS_EX_NOACTIVATE |
                                         win::WS_EX_TOOLWINDOW | win::WS_EX_TRANSPARENT));
    return f;
}

// Plays a show animation to its end before returning. StartMs lets a caller count time already
// spent as part of the duration, and 0 means starting now. EachStep may be empty; it receives the
// alpha of each step that is drawn, not of those left out.
void RunShowSteps(win::HWND window, fw::TBitmap* image, const TmvShowSteps& steps,
                  const std::function<void(int)>& EachStep, std::uint64_t StartMs) {
    // Step i falls due i steps after the start, whatever the steps before cost: a step whose
    // successor is due already is left out (never the first or the last), so the animation ends
    // when its duration says. A fade shows one image throughout: its pixels go to the window once,
    // the later steps change its alpha only.
    const std::uint64_t start = StartMs != 0 ? StartMs : win::clock::NowMs();
    // Times are counted from the start rather than from the previous step, so delays do not add
    // up. With a start of 1000 and a step of 10 ms, step 3 is due at 1030.
    auto due = [&](int i) { return start + static_cast<std::uint64_t>(i) * kAnimStep; };
    std::unique_ptr<fw::TBitmap> work;
    // A zoom needs a new picture for each step, so it gets a scratch bitmap that is reused. A
    // plain fade leaves work null, which selects the cheaper path below.
    if (steps.Type == atAero) {
        work = CreateBmp32(image->Width(), image->Height());
        win::SetStretchBltMode(work->Canvas()->Handle(), win::COLORONCOLOR);
    }
    for (int i = 0; i <= steps.N; ++i) {
        // With the start at 1000 and steps of 10 ms, a loop that reaches step 1 at 1035 leaves out
        // steps 1 and 2, whose successors were due at 1020 and 1030, and draws step 3, as step 4
        // is due at 1040.
        if (i > 0 && i < steps.N && win::clock::NowMs() >= due(i + 1)) continue;
        if (work != nullptr) {
            const win::RECT r = steps.DrawRect(i);
            win::HDC wdc = work->Canvas()->Handle();
            // Alpha and colour are both zeroed, so the margin around the still smaller image is
            // fully transparent instead of showing as a black frame.
            FillAlphaRect(work.get(), win::RECT{0, 0, work->Width(), work->Height()}, 0, false);
            win::BitBlt(wdc, 0, 0, work->Width(), work->Height(), nullptr, 0, 0, win::BLACKNESS);
            win::StretchBlt(wdc, r.left, r.top, r.right - r.left, r.bottom - r.top, image->Canvas()->Handle(),
                            0, 0, image->Width(), image->Height(), win::SRCCOPY);
            SetFormBlendValue(window, work.get(), steps.Alpha(i), nullptr);
        } else if (i == 0) {
            // Step 0 is not subject to the skipping above, so the window has its pixels before any
            // of the later steps changes the alpha alone.
            SetFormBlendValue(window, image, steps.Alpha(i), nullptr);
        } else {
            SetFormBlendAlpha(window, steps.Alpha(i));
        }
        if (EachStep) EachStep(steps.Alpha(i));
        // The thread is held until the animation ends: each step goes to the screen as it is made.
        win::loop::FlushDisplay();
        // No wait follows the last step, so the caller goes on as soon as the final alpha is on
        // the screen.
        if (i < steps.N) AnimWaitUntil(due(i + 1));
    }
}

// ---- Steps ----

TmvShowSteps::TmvShowSteps(int Duration, int FinalAlpha_, TmvAnimType Type_, int Width_, int Height_)
    : N(std::max(0, Duration) / kAnimStep),
      FinalAlpha(FinalAlpha_),
      Type(Type_),
      Width(Width_),
      Height(Height_) {}

// Rises in a straight line from 0 at step 0 to FinalAlpha at step N. With FinalAlpha 255 and N 10,
// step 3 gives 76.5, which rounds to the even 76. A duration shorter than one step leaves N at 0,
// and the single step then shows the final alpha without a division.
int TmvShowSteps::Alpha(int i) const {
    if (N == 0) return FinalAlpha;
    const double a = static_cast<double>(FinalAlpha) * i / N;
    return std::min(FinalAlpha, static_cast<int>(std::nearbyint(a)));
}

// The zoom starts an eighth of the size in from each edge and grows to the full window. For 800 by
// 400 and N 10, step 0 gives (100, 50, 700, 350), step 5 gives (50, 25, 750, 375) and step 10 the
// whole area.
win::RECT TmvShowSteps::DrawRect(int i) const {
    if (Type != atAero || N == 0) return {0, 0, Width, Height};
    const double l = Width / 8.0 - i * Width / (8.0 * N);
    const double t = Height / 8.0 - i * Height / (8.0 * N);
    // Rounding in the floating-point sums may carry the last inset just below zero; the full
    // rectangle is used then.
    if (l < 0 || t < 0) return {0, 0, Width, Height};
    return {static_cast<int>(std::nearbyint(l)), static_cast<int>(std::nearbyint(t)),
            static_cast<int>(std::nearbyint(Width - l)), static_cast<int>(std::nearbyint(Height - t))};
}

// Prepares the amounts that each step adds or takes away. For an image 800 wide and 10 steps
// ZoomDX is -10, and since NextRect subtracts it at the left and adds it at the right, both edges
// move inwards by 10 per step.
TmvHideSteps::TmvHideSteps(int Duration, int StartAlpha, TmvAnimType Type_, int Width, int Height)
    : StepTotal(std::max(0, Duration) / kAnimStep), Alpha(StartAlpha), Type(Type_) {
    // No step count of 0 divides anything: such an animation does not run.
    AlphaDecrement = StepTotal > 0 ? static_cast<double>(StartAlpha) / StepTotal : StartAlpha;
    if (Type == atAero && StepTotal > 0) {
        ZoomDX = -Width / (8.0 * StepTotal);
        ZoomDY = -Height / (8.0 * StepTotal);
    }
    ZoomRight = Width;
    ZoomBottom = Height;
}

// Lowers the alpha first and then returns it, so the first call is already one step down. From 255
// in 10 steps the first result is 229.5, rounded to 230, and the tenth is 0; the lower bound keeps
// a further call at 0.
int TmvHideSteps::NextAlpha() {
    Alpha = std::max(0.0, Alpha - AlphaDecrement);
    return static_cast<int>(std::nearbyint(Alpha));
}

// Returns the present rectangle and then moves on, the other way round from NextAlpha, so the
// first frame of a hide is drawn at the starting size. Each call changes the state, so it must be
// called once per frame.
win::RECT TmvHideSteps::NextRect() {
    const win::RECT r{static_cast<int>(std::nearbyint(ZoomLeft)), static_cast<int>(std::nearbyint(ZoomTop)),
                      static_cast<int>(std::nearbyint(ZoomRight)),
                      static_cast<int>(std::nearbyint(ZoomBottom))};
    ZoomLeft -= ZoomDX;
    ZoomTop -= ZoomDY;
    ZoomRight += ZoomDX;
    ZoomBottom += ZoomDY;
    return r;
}

// ---- TOutputWindow ----

TOutputWindow::TOutputWindow(fw::TComponent* AOwner) : fw::TCustomControl(AOwner) {
    SetCaption("mvOutputWindow");
    SetVisible(false);
    SetColor(static_cast<fw::TColor>(sFuchsia));
    SetTag(-98);
}

TOutputWindow::~TOutputWindow() {
    // The window belongs both to its owner component and to ow. When the owner frees it first, ow
    // must let go without deleting, or the window would be destroyed twice. A reset of ow has
    // already cleared the pointer by the time this runs, so nothing happens then.
    if (ow.get() == this) (void)ow.release();
}

void TOutputWindow::CreateParams(fw::TCreateParams& Params) {
    fw::TCustomControl::CreateParams(Params);
    if (Parent() == nullptr && ParentWindow() == nullptr) {
        // A window without a parent becomes a bare popup, in screen coordinates. It takes over the
        // topmost style of its owner, since an ordinary window would stay below a topmost one.
        Params.Style = win::WS_POPUP;
        if (auto* o = dynamic_cast<fw::TWinControl*>(Owner());
            o != nullptr && o->HandleAllocated() &&
            (win::GetWindowLong(o->Handle(), win::GWL_EXSTYLE) & win::WS_EX_TOPMOST) != 0)
            Params.ExStyle |= win::WS_EX_TOPMOST;
        Params.WndParent = fw::Application != nullptr ? fw::Application->Handle() : nullptr;
    }
}

void TOutputWindow::WndProc(fw::TMessage& Message) {
    // Reporting the background as erased keeps the system from filling it with the window's colour
    // between two frames.
    if (Message.Msg == win::WM_ERASEBKGND) {
        Message.Result = 1;
        return;
    }
    if (Message.Msg == win::WM_NCPAINT || Message.Msg == win::WM_PAINT) {
        if (Message.Msg == win::WM_PAINT) {
            // The empty BeginPaint and EndPaint pair marks the area as valid; without it Windows
            // would go on sending WM_PAINT. Nothing is drawn, because AnimShowControl writes its
            // frames straight to the window's device context.
            win::PAINTSTRUCT ps;
            win::BeginPaint(Handle(), &ps);
            win::EndPaint(Handle(), &ps);
        }
        Message.Result = 0;
        return;
    }
    fw::TCustomControl::WndProc(Message);
}

// ---- Show ----

void AnimShowForm(TsSkinProvider* Provider, std::uint16_t Duration, int FinalAlpha, TmvAnimType AnimType) {
    // The image is shown fading in over the form, the form is then repainted beneath it, and the
    // animation's window gives way last. That order hides the moment at which the real form
    // appears.
    if (Provider == nullptr || Provider->SkinData() == nullptr || Provider->HostForm == nullptr ||
        !Provider->HostForm->HandleAllocated())
        return;
    fw::TCustomForm* form = Provider->HostForm;
    const win::HWND fw_ = form->Handle();
    CoreState().InAnimationProcess = true;
    // With extended borders the border window shows the animation (its region off meanwhile);
    // otherwise a window of its own.
    TmvBorderForm* border = Provider->ExBorder.get();
    if (border != nullptr && border->BorderWindow == nullptr) border->CreateNewForm();
    // If no border window could be made, the animation goes on in a window of its own, with
    // offsets of 0.
    if (border != nullptr && border->BorderWindow == nullptr) border = nullptr;
    // The form's paint handler may free the form, and its provider with it.
    if (!(border != nullptr ? border->PaintAll() : Provider->PaintAll())) {
        CoreState().InAnimationProcess = false;
        return;
    }
    std::unique_ptr<fw::TBitmap> image = FormImage(Provider);
    if (image == nullptr) {
        // Nothing to fade in: the form shows itself, and its show is over.
        CoreState().InAnimationProcess = false;
        // These flags are settled here as well as at the normal end, or the form would stay marked
        // as being shown and keep its nearly transparent style.
        Provider->ShowAnimating = false;
        ShowFormAgain(Provider, fw_);
        return;
    }
    win::RECT r{};
    win::GetWindowRect(fw_, &r);
    int dx = 0, dy = 0;
    if (border != nullptr) {
        dx = border->OffsetX();
        dy = border->OffsetY();
    }
    const win::POINT at{r.left - dx, r.top - dy};
    std::unique_ptr<fw::TForm> own;
    win::HWND aw = nullptr;
    bool wasTopmost = false;
    if (border != nullptr) {
        aw = border->BorderWindow->Handle();
        // Remembered because placing the window with HWND_TOPMOST below gives it the topmost
        // style, which has to be taken off again afterwards if it was not there before.
        wasTopmost = (win::GetWindowLong(aw, win::GWL_EXSTYLE) & win::WS_EX_TOPMOST) != 0;
        win::SetWindowRgn(aw, nullptr, win::FALSE);
    } else {
        own.reset(MakeAnimWindow(win::RECT{at.x, at.y, at.x + image->Width(), at.y + image->Height()}));
        aw = own->Handle();
    }
    const bool topmost = (win::GetWindowLong(fw_, win::GWL_EXSTYLE) & win::WS_EX_TOPMOST) != 0;
    // A topmost form needs a topmost animation window, which would otherwise lie hidden beneath
    // it. For other forms the place directly above the form is enough.
    win::HWND after = topmost ? win::HWND_TOPMOST : win::GetWindow(fw_, win::GW_HWNDPREV);
    if (after == nullptr || after == aw) after = win::HWND_TOP;
    SetFormBlendValue(aw, image.get(), 0, nullptr);
    win::ShowWindow(aw, win::SW_SHOWNOACTIVATE);
    win::SetWindowPos(aw, after, at.x, at.y, image->Width(), image->Height(), kAnimPlaceFlags);
    RunShowSteps(aw, image.get(),
                 TmvShowSteps(Duration, FinalAlpha, AnimType, image->Width(), image->Height()));
    win::POINT pos = at;
    // The complete image is set once more at full size, final alpha and exact position, whatever
    // the last step left there.
    SetFormBlendValue(aw, image.get(), FinalAlpha, &pos);
    Provider->ShowAnimating = false;
    // The form is put directly behind the animation's window, so nothing comes between them when
    // the form starts to draw itself.
    win::SetWindowPos(fw_, aw, 0, 0, 0, 0, kAnimZOrderFlags);
    // Allows the form to draw again if its drawing was switched off; the RedrawWindow below would
    // have no effect on it otherwise.
    win::SendMessage(fw_, win::WM_SETREDRAW, 1, 0);
    // The form waited all but transparent behind its image: now it shows itself.
    ShowFormAgain(Provider, fw_);
    CoreState().InAnimationProcess = false;
    // RDW_UPDATENOW paints the form and its children before the call returns, so the picture is
    // finished while the animation's window still covers it.
    win::RedrawWindow(fw_, nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW |
                          win::RDW_ERASENOW | win::RDW_FRAME);
    // The form's picture is on the screen before the animation's window goes.
    win::loop::FlushDisplay();
    // With desktop composition the new picture reaches the screen a little after it is drawn, so
    // the covering window stays one step longer.
    if (AeroIsEnabled()) AnimStepPause();
    win::SetWindowPos(aw, fw_, 0, 0, 0, 0, kAnimZOrderFlags);
    if (border != nullptr) {
        // The border window stays on top only when it did before.
        if (!wasTopmost && (win::GetWindowLong(aw, win::GWL_EXSTYLE) & win::WS_EX_TOPMOST) != 0)
            win::SetWindowPos(aw, win::HWND_NOTOPMOST, 0, 0, 0, 0, kAnimZOrderFlags);
        win::SetWindowRgn(aw, border->MakeRgn(), win::TRUE);
        border->UpdateExBordersPos(false, 255);
    }
    own.reset();
    if (Provider->OnAfterAnimation) Provider->OnAfterAnimation(aeShowing);
}

// Copies what the screen shows at the control's place and lays the output window there. The copy
// has to come first, or it could contain the output window itself.
void PrepareForAnimation(fw::TWinControl* Control) {
    if (Control == nullptr || !Control->HandleAllocated()) return;
    win::RECT r{};
    win::GetWindowRect(Control->Handle(), &r);
    // At least one pixel each way, so that a control of zero size still gives a valid bitmap.
    const int w = std::max(1, r.right - r.left), h = std::max(1, r.bottom - r.top);
    if (ScreenImage == nullptr) ScreenImage = CreateBmp32(w, h);
    // A null window means the device context of the whole screen, so r is used in screen
    // coordinates as it stands.
    win::HDC screen = win::GetDC(nullptr);
    win::BitBlt(ScreenImage->Canvas()->Handle(), 0, 0, w, h, screen, r.left, r.top, win::SRCCOPY);
    win::ReleaseDC(nullptr, screen);
    if (ow == nullptr) ow = std::make_unique<TOutputWindow>(Control);
    if (Control->Parent() != nullptr) {
        // Inside a parent the bounds are relative to that parent, so the control's own Left and
        // Top are used. Without one, the screen rectangle is used instead.
        ow->SetParent(Control->Parent());
        ow->SetBounds(Control->Left(), Control->Top(), Control->Width(), Control->Height());
        win::SetWindowPos(ow->Handle(), Control->Handle(), 0, 0, 0, 0,
                          kAnimZOrderFlags | win::SWP_SHOWWINDOW);
    } else {
        ow->SetBounds(r.left, r.top, w, h);
        win::SetWindowPos(ow->Handle(), win::HWND_TOP, 0, 0, 0, 0, kAnimZOrderFlags | win::SWP_SHOWWINDOW);
    }
}

// Chooses among three ways: a cross-fade of two border windows, a layered window over a skinned
// form, or frames blended by hand for other controls. Returns whether the control was visible and
// so was repainted here; false also when it has no window.
bool AnimShowControl(fw::TWinControl* Control, std::uint16_t Duration, int FinalAlpha, TmvAnimType AnimType,
                     std::uint64_t StartMs) {
    if (Control == nullptr || !Control->HandleAllocated()) return false;
    CoreState().InAnimationProcess = true;
    // A form's animation window stays over it until the form's new picture is on the screen.
    std::unique_ptr<fw::TForm> anim;
    // The provider is asked for by message, and just for forms. No answer leaves it null, and the
    // form is then treated like an ordinary control.
    TsSkinProvider* provider =
        Control->Is<fw::TCustomForm>()
            ? reinterpret_cast<TsSkinProvider*>(SendAMessage(Control->Handle(), SKC_GETPROVIDER, 0))
            : nullptr;
    // A form with extended borders on a system without layered windows meets neither this
    // condition nor the next, and so takes the last branch.
    if (provider != nullptr && provider->ExBorder != nullptr && mvLayered()) {
        CrossFadeBorders(provider, Duration, FinalAlpha, AnimType, StartMs);
    } else if (provider != nullptr && provider->ExBorder == nullptr) {
        // A skinned form: its new image fades in over it in a layered window.
        // The form's paint handler may free the form, and its provider with it.
        std::unique_ptr<fw::TBitmap> image = provider->PaintAll() ? FormImage(provider) : nullptr;
        if (image != nullptr) {
            win::RECT r{};
            win::GetWindowRect(Control->Handle(), &r);
            // The window is kept in the outer variable because it must outlive this branch: it
            // covers the form until the repaint further down is done.
            anim.reset(MakeAnimWindow(r));
            win::HWND aw = anim->Handle();
            SetFormBlendValue(aw, image.get(), 0, nullptr);
            win::SetWindowPos(aw, win::HWND_TOP, 0, 0, 0, 0, kAnimZOrderFlags | win::SWP_SHOWWINDOW);
            RunShowSteps(aw, image.get(),
                         TmvShowSteps(Duration, FinalAlpha, AnimType, image->Width(), image->Height()), {},
                         StartMs);
        }
    } else {
        // A control (or a form without a provider): a cross-fade from the screen under it.
        PrepareForAnimation(Control);
        if (ow != nullptr && ow->HandleAllocated() && ScreenImage != nullptr) {
            std::unique_ptr<fw::TBitmap> image(CreateBmp32(ScreenImage->Width(), ScreenImage->Height()));
            SkinPaintTo(image.get(), Control, 0, 0, nullptr);
            std::unique_ptr<fw::TBitmap> frame(CreateBmp32(image->Width(), image->Height()));
            // The weight belongs to the old picture and falls by a whole number per frame. With n
            // = 10 it drops by 25, from 255 to 5 in the last frame, so the new image is copied in
            // full after the loop to remove the remainder. With n = 0 a single frame comes before
            // that copy.
            const int n = std::max(0, static_cast<int>(Duration)) / kAnimStep;
            const int dec = n > 0 ? 255 / n : 255;
            int weight = 255;
            for (int i = 0; i <= n; ++i) {
                SumBitmapsByMask(frame.get(), ScreenImage.get(), image.get(), nullptr,
                                 static_cast<std::uint16_t>(std::max(0, weight)));
                win::HDC dc = win::GetDC(ow->Handle());
                win::BitBlt(dc, 0, 0, frame->Width(), frame->Height(), frame->Canvas()->Handle(), 0, 0,
                            win::SRCCOPY);
                win::ReleaseDC(ow->Handle(), dc);
                win::loop::FlushDisplay();
                weight -= dec;
                // Unlike RunShowSteps, this loop draws every frame and waits a fixed time after
                // each, so drawing time adds to the duration.
                AnimStepPause();
            }
            win::HDC dc = win::GetDC(ow->Handle());
            win::BitBlt(dc, 0, 0, image->Width(), image->Height(), image->Canvas()->Handle(), 0, 0,
                        win::SRCCOPY);
            win::ReleaseDC(ow->Handle(), dc);
        }
    }
    CoreState().InAnimationProcess = false;
    const bool repainted = Control->Visible();
    // Hidden controls are left out because the default handling of WM_SETREDRAW with 1 also gives
    // a window the visible style.
    if (repainted) {
        win::SendMessage(Control->Handle(), win::WM_SETREDRAW, 1, 0);
        win::RedrawWindow(Control->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW |
                              win::RDW_FRAME);
    }
    if (anim != nullptr) {
        // The form's own picture is sent to the screen before its cover is removed, so the old
        // contents do not show for a moment.
        win::loop::FlushDisplay();
        anim.reset();
    }
    if (ow != nullptr && ow->HandleAllocated())
        win::SetWindowPos(ow->Handle(), nullptr, 0, 0, 0, 0,
                          win::SWP_HIDEWINDOW | win::SWP_NOACTIVATE | win::SWP_NOREDRAW | win::SWP_NOZORDER |
                              win::SWP_NOMOVE | win::SWP_NOSIZE);
    ow.reset();
    ScreenImage.reset();
    return repainted;
}

// ---- Hide ----

TmvHideTimer::TmvHideTimer(fw::TComponent* AOwner) : TmvThreadedTimer(AOwner) {
    // Stays idle until StartHideAnimation has filled in the fields and attached the handler.
    SetEnabled(false);
}

// The timer is stopped before the window and images go, so no tick can work on freed objects. The
// global pointer is cleared just when it refers to this object.
TmvHideTimer::~TmvHideTimer() {
    KillTimer();
    FreeAnimation();
    if (mvHideTimer == this) mvHideTimer = nullptr;
}

// Ends the current hide but keeps the timer object for the next one. It may be called repeatedly,
// and the null pointers it leaves make a late tick of OnTimerProc stop at its first test.
void TmvHideTimer::FreeAnimation() {
    SetEnabled(false);
    HideWindow.reset();
    SourceImage.reset();
    FrameImage.reset();
    Steps.reset();
}

// Draws one step of the hide, called by the timer or directly by StartHideAnimation. All progress
// is kept in StepNo and Steps, so both callers can advance the same animation.
void TmvHideTimer::OnTimerProc(fw::TObject*) {
    if (Steps == nullptr || HideWindow == nullptr || SourceImage == nullptr) {
        FreeAnimation();
        return;
    }
    // Steps 0 to StepTotal are drawn, both included: a total of 10 gives 11 frames, and the call
    // after them frees the window, which takes it off the screen.
    if (StepNo > StepTotal) {
        SetInterval(0xFFFF);
        SetOnTimer(fw::TNotifyEvent());
        FreeAnimation();
        return;
    }
    const int alpha = Steps->NextAlpha();
    win::HDC fdc = FrameImage->Canvas()->Handle();
    if (Kind == atAero) {
        const win::RECT r = Steps->NextRect();
        // The image shrinks, so the previous, larger frame must be wiped to full transparency or
        // its edges would remain around the smaller one.
        FillAlphaRect(FrameImage.get(), win::RECT{0, 0, FrameImage->Width(), FrameImage->Height()}, 0, false);
        win::BitBlt(fdc, 0, 0, FrameImage->Width(), FrameImage->Height(), nullptr, 0, 0, win::BLACKNESS);
        win::SetStretchBltMode(fdc, win::COLORONCOLOR);
        if (r.left >= 0 && r.top >= 0)
            win::StretchBlt(fdc, r.left, r.top, r.right - r.left, r.bottom - r.top,
                            SourceImage->Canvas()->Handle(), 0, 0, SourceImage->Width(),
                            SourceImage->Height(), win::SRCCOPY);
        else
            win::BitBlt(fdc, 0, 0, SourceImage->Width(), SourceImage->Height(),
                        SourceImage->Canvas()->Handle(), 0, 0, win::SRCCOPY);
    } else if (StepNo == 0) {
        // In a plain fade the pixels do not change, so they are copied once at step 0 and later
        // steps send the same frame with a lower alpha.
        win::BitBlt(fdc, 0, 0, SourceImage->Width(), SourceImage->Height(), SourceImage->Canvas()->Handle(),
                    0, 0, win::SRCCOPY);
    }
    SetFormBlendValue(HideWindow->Handle(), FrameImage.get(), alpha, nullptr);
    ++StepNo;
}

// Takes over the window and the image, and both are freed when the hide ends. There is one timer,
// so a hide still running is cut off and its window disappears at once.
void StartHideAnimation(std::unique_ptr<fw::TForm> Window, std::unique_ptr<fw::TBitmap> Image, int Duration,
                        TmvAnimType AnimType, int StartBlend) {
    if (mvHideTimer != nullptr) mvHideTimer->FreeAnimation();
    // When there is nothing to animate, or the duration is shorter than one step, freeing the
    // window hides it immediately.
    if (Window == nullptr || Image == nullptr || Duration / kAnimStep == 0 || Image->Empty()) {
        Window.reset();
        Image.reset();
        return;
    }
    if (mvHideTimer == nullptr) mvHideTimer = new TmvHideTimer(fw::Application);
    TmvHideTimer* t = mvHideTimer;
    t->StepNo = 0;
    // The plain pointer is taken before ownership moves to the timer, since Image is null
    // afterwards and the size is still needed.
    fw::TBitmap* image = Image.get();
    t->SourceImage = std::move(Image);
    t->StartAlpha = StartBlend;
    t->HideWindow = std::move(Window);
    t->Kind = AnimType;
    t->SetInterval(kAnimStep);
    t->StepDelay = kAnimStep;
    t->StepTotal = Duration / kAnimStep;
    win::HWND hw = t->HideWindow->Handle();
    // The layered window gets its picture before it is shown, so it does not appear empty.
    SetFormBlendValue(hw, image, StartBlend, nullptr);
    win::ShowWindow(hw, win::SW_SHOWNOACTIVATE);
    win::RECT r{};
    win::GetWindowRect(hw, &r);
    win::SetWindowPos(hw, win::HWND_TOPMOST, r.left, r.top, image->Width(), image->Height(), kAnimPlaceFlags);
    t->FrameImage = CreateBmp32(image->Width(), image->Height());
    t->Steps =
        std::make_unique<TmvHideSteps>(Duration, StartBlend, AnimType, image->Width(), image->Height());
    // A terminating application can no longer be relied on to deliver timer ticks, so the steps
    // are made here with a pause between them. The test of HideWindow ends the loop if a step has
    // freed the animation early.
    if (fw::Application != nullptr && fw::Application->Terminated()) {
        while (t->HideWindow != nullptr && t->StepNo <= t->StepTotal) {
            t->OnTimerProc(t);
            AnimStepPause();
        }
        t->FreeAnimation();
        return;
    }
    // The first step is made at once rather than one interval later, and the timer is enabled
    // after it, so a tick cannot come in between.
    t->SetOnTimer(fw::TNotifyEvent(t, &TmvHideTimer::OnTimerProc));
    t->OnTimerProc(t);
    t->SetEnabled(true);
    // A fresh wait: the next step comes one step from now.
    t->Reset();
}

// Turns the form's present picture into an independent window that fades away while the form
// itself goes. The flag in CoreState covers the preparation; the timer's later ticks run after it
// has been lowered.
void AnimHideForm(fw::TObject* ProviderObj) {
    ClearGlows();
    auto* p = dynamic_cast<TsSkinProvider*>(ProviderObj);
    if (p == nullptr || p->HostForm == nullptr || p->HostForm->FormStyle() == fw::fsMDIChild ||
        p->SkinData() == nullptr || p->SkinData()->CacheBitmap == nullptr)
        return;
    TmvAnimEffects* fx = AnimEffectsOf(p);
    if (fx == nullptr) return;
    CoreState().InAnimationProcess = true;
    // The form's paint handler may free the form, and its provider with it.
    if (!p->StateBits.Has(TsFormState::HideCaptured) && !p->PaintAll()) {
        CoreState().InAnimationProcess = false;
        return;
    }
    fw::TBitmap* cache = p->SkinData()->CacheBitmap.get();
    fw::TForm* window = nullptr;
    TmvBorderForm* border = p->ExBorder.get();
    if (border != nullptr) {
        // The border window shows the fading image and then goes with the animation: the border
        // object lets it go, no longer its owner's.
        if (border->BorderWindow == nullptr) border->CreateNewForm();
        if (border->BorderWindow != nullptr) {
            // The window's messages go back to its own procedure, because it may outlive the
            // border object that handled them until now.
            border->BorderWindow->WindowProc = border->SavedBorderProc;
            // Setting GWL_HWNDPARENT changes the window's owner. Windows destroys an owned window
            // together with its owner, so a fading window still owned by the form could vanish
            // with it.
            if (border->PrevOwnerWnd != nullptr && border->BorderWindow->HandleAllocated())
                win::SetWindowLongPtr(border->BorderWindow->Handle(), win::GWL_HWNDPARENT,
                                      reinterpret_cast<win::LONG_PTR>(border->PrevOwnerWnd));
            window = border->BorderWindow.release();
        }
    } else {
        // A cover already lying over the form is reused, which saves making a second window in the
        // same place. If neither is available the pointer stays null, and StartHideAnimation
        // accepts that.
        window = p->CoverWindow.release();
        if (window == nullptr && p->HostForm->HandleAllocated())
            window = MakeCoverForm(p->HostForm->Handle());
    }
    std::unique_ptr<fw::TBitmap> image;
    if (cache != nullptr && !cache->Empty()) {
        // A copy is needed because the timer goes on drawing after this call, when the form and
        // its cache may be gone.
        image = CreateBmp32(cache->Width(), cache->Height());
        win::BitBlt(image->Canvas()->Handle(), 0, 0, cache->Width(), cache->Height(),
                    cache->Canvas()->Handle(), 0, 0, win::SRCCOPY);
        // HideCaptured means the cache is used just as it is: PaintAll was skipped above, and the
        // form is not painted over the copy here either.
        if (!p->StateBits.Has(TsFormState::HideCaptured)) PaintFormTo(image.get(), p);
        if (border == nullptr)
            FillAlphaRect(image.get(), win::RECT{0, 0, image->Width(), image->Height()}, 255, false);
    }
    StartHideAnimation(std::unique_ptr<fw::TForm>(window), std::move(image), fx->FormHide->Time,
                       fx->FormHide->Mode, 255);
    if (border != nullptr && fw::Application != nullptr && fw::Application->Terminated()) p->ExBorder.reset();
    CoreState().InAnimationProcess = false;
}

void DoneHideAnimations() {
    delete mvHideTimer;  // a component that may have an owner: freeing it leaves the owner's list
    mvHideTimer = nullptr;
}

}  // namespace skin

namespace skin {

namespace {

// Null when there is no main form, its window has not been created or it gives no provider. The
// handle is tested first, so that a mere question does not deal with a form that has no window.
TsSkinProvider* MainFormProvider() {
    fw::TCustomForm* main = fw::Application != nullptr ? fw::Application->MainForm() : nullptr;
    if (main == nullptr || !main->HandleAllocated()) return nullptr;
    return reinterpret_cast<TsSkinProvider*>(SendAMessage(main->Handle(), SKC_GETPROVIDER, 0));
}

bool AppMinimized() {
    return fw::Application != nullptr && win::IsIconic(fw::Application->Handle()) != 0;
}

// Runs Fn with the system's window animation switched off.
template <class Fn>
void WithoutSysAnimation(Fn fn) {
    // The previous setting is read first and put back afterwards, so a system where the animation
    // was already off stays that way.
    const bool old = mvGetAnimation();
    mvSetAnimation(false);
    fn();
    mvSetAnimation(old);
}

}  // namespace

// Returns true when the message has been dealt with here, and false when the ordinary handling
// should still follow, which may be the case even after an animation was started.
bool AnimateMainWindow(TsSkinManager* Manager, fw::TMessage& Message) {
    if (Manager == nullptr || fw::Application == nullptr) return false;
    TmvAnimEffects* fx = OptionsOf(Manager)->AnimEffects();
    switch (Message.Msg) {
        case win::WM_WINDOWPOSCHANGED: {
            // This case is for the application's end: the window is being hidden, the application
            // is terminating, and hiding is enabled with a time above 0. The message still takes
            // its ordinary way afterwards.
            const auto* wp = reinterpret_cast<const win::WINDOWPOS*>(Message.LParam);
            if (wp == nullptr || (wp->flags & win::SWP_HIDEWINDOW) == 0 || !mvLayered() ||
                !fx->FormHide->Active || fx->FormHide->Time == 0 || AppMinimized() ||
                !fw::Application->Terminated())
                return false;
            fw::TCustomForm* main = fw::Application->MainForm();
            if (main == nullptr || !main->HandleAllocated() || !win::IsWindowVisible(main->Handle()))
                return false;
            TsSkinProvider* p = MainFormProvider();
            if (p == nullptr || !p->DrawNonClientArea() || p->HideAnimating) return false;
            // Set before painting, so that a further position message arriving meanwhile is turned
            // away by the test above and does not start a second hide.
            p->HideAnimating = true;
            // The form's paint handler may free the form, and its provider with it.
            if (!p->PaintAll()) return false;
            AnimHideForm(p);
            // While the application terminates the hide runs to its end inside the call; the wait
            // for the flag is bounded all the same.
            const std::uint64_t until = win::clock::NowMs() + fx->FormHide->Time + 1000;
            while (CoreState().InAnimationProcess && win::clock::NowMs() < until) AnimStepPause();
            CoreState().InAnimationProcess = false;
            return false;
        }
        case win::WM_SYSCOMMAND: {
            // Windows uses the low four bits of the command for itself, so they are masked off
            // before comparing: 0xF022 becomes 0xF020, which is SC_MINIMIZE.
            const unsigned cmd = static_cast<unsigned>(Message.WParam) & 0xFFF0u;
            fw::TCustomForm* main = fw::Application->MainForm();
            const bool mainVisible =
                main != nullptr && main->HandleAllocated() && win::IsWindowVisible(main->Handle());
            // Minimizing or restoring the application sends the command to its window again: that
            // one takes the ordinary way.
            bool& busy = FormsState().MainWindowCommandBusy;
            if (busy || (cmd != win::SC_MINIMIZE && cmd != win::SC_RESTORE)) return false;
            busy = true;
            // The busy mark is lowered on each way out of this case, including the early returns;
            // left set, it would turn away later minimize and restore commands.
            const auto done = fw::OnScopeExit([] { FormsState().MainWindowCommandBusy = false; });
            TsSkinProvider* p = MainFormProvider();
            if (cmd == win::SC_MINIMIZE) {
                if (AppMinimized() || !mainVisible || p == nullptr || !p->DrawNonClientArea() ||
                    !fx->Minimizing->Active)
                    return false;
                StartMinimizing(p);
                // With composition the ordinary handling minimizes the application after this
                // returns. Without it the application is minimized here, with the system's own
                // animation off so that the two do not play together.
                if (AeroIsEnabled()) return false;
                WithoutSysAnimation([] { fw::Application->Minimize(); });
                return true;
            }
            if (cmd == win::SC_RESTORE) {
                if (p == nullptr || !fx->Minimizing->Active || !p->DrawNonClientArea()) return false;
                auto* timer = dynamic_cast<TmvMinTimer*>(p->AnimTimer.get());
                // A flag another path left set never blocks the restore: a timer that is not under way
                // and not minimized is simply given a fresh start.
                if (timer == nullptr) {
                    // With no minimize timer but a cover still present, the form is placed
                    // directly behind the cover before the cover is freed, so that the form is
                    // what comes into view.
                    if (p->CoverWindow != nullptr) {
                        win::SetWindowPos(main->Handle(), p->CoverWindow->Handle(), 0, 0, 0, 0,
                                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
                        p->CoverWindow.reset();
                    }
                    return false;
                }
                // The order differs between the two ways: with composition the animation starts
                // before the ordinary restore, and without it the application is restored first
                // and the animation follows.
                if (AeroIsEnabled()) {
                    StartRestoring(p);
                    return false;
                }
                WithoutSysAnimation([] { fw::Application->Restore(); });
                StartRestoring(p);
                return true;
            }
            return false;
        }
        case win::WM_DWMSENDICONICTHUMBNAIL:
        case win::WM_DWMSENDICONICLIVEPREVIEWBITMAP: {
            if (!CoreState().mv_ChangeThumbPreviews) return false;
            TsSkinProvider* p = MainFormProvider();
            if (p == nullptr) return false;
            win::HWND wnd = fw::Application->Handle();
            // The high word of LParam holds the greatest width and the low word the greatest
            // height: 0x00C80078 asks for at most 200 by 120 pixels. The live preview message
            // carries no such size.
            if (Message.Msg == win::WM_DWMSENDICONICTHUMBNAIL)
                SetThumbIcon(wnd, p, static_cast<int>((Message.LParam >> 16) & 0xFFFF),
                             static_cast<int>(Message.LParam & 0xFFFF));
            else
                SetPreviewBmp(wnd, p);
            Message.Result = 0;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace skin
