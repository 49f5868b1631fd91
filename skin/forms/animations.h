// Show and hide animations of skinned forms, dialogs and controls. An animation never draws on the
// real window: the window's skinned image is shown in a separate layered window that fades (and,
// in atAero mode, zooms) while the real window stays hidden or frozen behind it. Show animations
// run synchronously; hide animations run on the global threaded timer mvHideTimer. The dialogs
// skinned by handle animate with the same steps (skin/windows/dialog_anim.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/vcl/controls.h"
#include "framework/vcl/forms.h"
#include "platform/win/winuser.h"
#include "skin/core/effects.h"
#include "skin/core/threaded_timer.h"

namespace fw {
class TBitmap;
}

namespace skin {

class TsSkinProvider;
class TsSkinManager;

enum TmvAnimEvent { aeShowing, aeHiding, aeSkinChanging };

// One animation step lasts this long (ms).
constexpr int kAnimStep = 12;

// How an animation window is placed: without activation, redraw, copied bits, owner z-order or the
// changing notice; and how it is only moved in the z-order.
constexpr win::UINT kAnimPlaceFlags = win::SWP_NOACTIVATE | win::SWP_NOREDRAW | win::SWP_NOCOPYBITS |
                                      win::SWP_NOOWNERZORDER | win::SWP_NOSENDCHANGING;
constexpr win::UINT kAnimZOrderFlags = win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE;

// The frames of a show animation: N steps (0 .. N) of the image growing in alpha, and in atAero
// mode in size from an eighth inset on each side to the full image.
struct TmvShowSteps {
    TmvShowSteps(int Duration, int FinalAlpha, TmvAnimType Type, int Width, int Height);
    int N;
    int FinalAlpha;
    TmvAnimType Type;
    int Width, Height;
    // Alpha of step i (0 .. N); with N 0 the final alpha.
    int Alpha(int i) const;
    // The rectangle the image is drawn into at step i (the whole image once the inset is gone).
    win::RECT DrawRect(int i) const;
};

// The frames of a hide animation: after the first image at the start alpha, StepTotal + 1 frames.
struct TmvHideSteps {
    TmvHideSteps(int Duration, int StartAlpha, TmvAnimType Type, int Width, int Height);
    int StepTotal;
    double Alpha, AlphaDecrement;
    double ZoomDX = 0, ZoomDY = 0, ZoomLeft = 0, ZoomTop = 0, ZoomRight = 0, ZoomBottom = 0;
    TmvAnimType Type;
    // Advances one frame: the alpha shown and (atAero) the rectangle drawn.
    int NextAlpha();
    win::RECT NextRect();
};

// The hidden window that control animations paint into.
class TOutputWindow : public fw::TCustomControl {
    FW_CLASS(TOutputWindow, fw::TCustomControl)
public:
    explicit TOutputWindow(fw::TComponent* AOwner);
    // Freed by its owner (the animated control) while the animation still holds it: the animation
    // lets it go, so it is never freed twice.
    ~TOutputWindow() override;

protected:
    void CreateParams(fw::TCreateParams& Params) override;
    void WndProc(fw::TMessage& Message) override;
};

// The global hide timer.
class TmvHideTimer : public TmvThreadedTimer {
    FW_CLASS(TmvHideTimer, TmvThreadedTimer)
public:
    explicit TmvHideTimer(fw::TComponent* AOwner);
    ~TmvHideTimer() override;
    std::unique_ptr<fw::TBitmap> SourceImage;
    std::unique_ptr<fw::TBitmap> FrameImage;
    std::unique_ptr<fw::TForm> HideWindow;
    int StepNo = 0;
    int StepTotal = 0;
    int StartAlpha = 255;
    TmvAnimType Kind = atFading;
    int StepDelay = kAnimStep;
    std::unique_ptr<TmvHideSteps> Steps;
    // One step; the last one frees the window and the images.
    void OnTimerProc(fw::TObject* Sender);
    // Frees the window and images of the running animation now.
    void FreeAnimation();
};

// The animation window over the control being animated (owned by that control too, see
// TOutputWindow).
extern std::unique_ptr<fw::TWinControl> ow;
extern std::unique_ptr<fw::TBitmap> ScreenImage;
extern TmvHideTimer* mvHideTimer;

// One step's pause; a test clock does not sleep.
void AnimStepPause();
// Waits until the clock reads DueMs (not at all with a manual clock, or when it is past).
void AnimWaitUntil(std::uint64_t DueMs);
// A window that only shows a layered image: no border, no activation, never in the taskbar.
fw::TForm* MakeAnimWindow(const win::RECT& r);
// The show step routine: frames 0 .. N of Image into Window. Each step, after its frame, calls
// EachStep with the frame's alpha when given. Step i falls due i steps after StartMs (0: now).
void RunShowSteps(win::HWND window, fw::TBitmap* image, const TmvShowSteps& steps,
                  const std::function<void(int)>& EachStep = {}, std::uint64_t StartMs = 0);

void AnimShowForm(TsSkinProvider* Provider, std::uint16_t Duration, int FinalAlpha, TmvAnimType AnimType);
// Fades Control's new look in over Duration ms counted from StartMs (0: now).
void AnimShowControl(fw::TWinControl* Control, std::uint16_t Duration, int FinalAlpha, TmvAnimType AnimType,
                     std::uint64_t StartMs = 0);
void PrepareForAnimation(fw::TWinControl* Control);

// Window and Image are freed by the animation, or at once when it cannot run.
void StartHideAnimation(std::unique_ptr<fw::TForm> Window, std::unique_ptr<fw::TBitmap> Image, int Duration,
                        TmvAnimType AnimType, int StartBlend);
void AnimHideForm(fw::TObject* Provider);
// Ends any hide animation at once and frees the hide timer (unit shutdown, tests).
void DoneHideAnimations();

// The animation branches of the skin manager's main-window hook (reached through the form services):
// hiding the main form while the application terminates, minimize and restore through the
// taskbar, and the taskbar's thumbnail requests. True when the message was consumed.
bool AnimateMainWindow(TsSkinManager* Manager, fw::TMessage& Message);

}  // namespace skin
