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

/// Why an animation runs: a window showing, hiding, or a skin change.
enum TmvAnimEvent { aeShowing, aeHiding, aeSkinChanging };

/// One animation step lasts this long (ms).
constexpr int kAnimStep = 12;

/// How an animation window is placed: without activation, redraw, copied bits, owner z-order or the
/// changing notice; and how it is only moved in the z-order.
///@{
constexpr win::UINT kAnimPlaceFlags = win::SWP_NOACTIVATE | win::SWP_NOREDRAW | win::SWP_NOCOPYBITS |
                                      win::SWP_NOOWNERZORDER | win::SWP_NOSENDCHANGING;
///@}
/// How an animation window is only moved in the z-order.
constexpr win::UINT kAnimZOrderFlags = win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE;

/// The frames of a show animation: N steps (0 .. N) of the image growing in alpha, and in atAero
/// mode in size from an eighth inset on each side to the full image.
struct TmvShowSteps {
    /// The steps of a show animation lasting Duration milliseconds to FinalAlpha (0-255), of the kind Type,
    /// for an image of Width x Height pixels.
    TmvShowSteps(int Duration, int FinalAlpha, TmvAnimType Type, int Width, int Height);
    int N;             ///< The number of steps (Duration / kAnimStep).
    int FinalAlpha;    ///< The alpha of the last step (0-255).
    TmvAnimType Type;  ///< The kind of animation.
    /// The image's size, in pixels.
    ///@{
    int Width, Height;
    ///@}
    /// Alpha of step i (0 .. N); with N 0 the final alpha.
    int Alpha(int i) const;
    /// The rectangle the image is drawn into at step i (the whole image once the inset is gone).
    win::RECT DrawRect(int i) const;
};

/// The frames of a hide animation: after the first image at the start alpha, StepTotal + 1 frames.
struct TmvHideSteps {
    /// The steps of a hide animation lasting Duration milliseconds from StartAlpha (0-255), of the kind Type,
    /// for an image of Width x Height pixels.
    TmvHideSteps(int Duration, int StartAlpha, TmvAnimType Type, int Width, int Height);
    int StepTotal;  ///< The number of frames after the first.
    /// The alpha of the present frame and how much it falls per frame.
    ///@{
    double Alpha, AlphaDecrement;
    ///@}
    /// The zoom of an atAero animation: how far each side moves per frame (DX, DY) and the rectangle drawn
    /// now.
    ///@{
    double ZoomDX = 0, ZoomDY = 0, ZoomLeft = 0, ZoomTop = 0, ZoomRight = 0, ZoomBottom = 0;
    ///@}
    TmvAnimType Type;  ///< The kind of animation.
    /// Advances one frame: the alpha shown and (atAero) the rectangle drawn.
    int NextAlpha();
    /// Advances one frame: the rectangle the image is drawn into (atAero), else the whole image.
    win::RECT NextRect();
};

/// The hidden window that control animations paint into.
/// The animated control owns it.
class TOutputWindow : public fw::TCustomControl {
    FW_CLASS(TOutputWindow, fw::TCustomControl)
public:
    /// Makes the hidden window, owned by AOwner.
    explicit TOutputWindow(fw::TComponent* AOwner);
    /// Freed by its owner (the animated control) while the animation still holds it: the animation
    /// lets it go, so it is never freed twice.
    ~TOutputWindow() override;

protected:
    void CreateParams(fw::TCreateParams& Params) override;
    void WndProc(fw::TMessage& Message) override;
};

/// The global hide timer.
/// It runs one hide animation at a time on the threaded timer; the library owns it (mvHideTimer).
class TmvHideTimer : public TmvThreadedTimer {
    FW_CLASS(TmvHideTimer, TmvThreadedTimer)
public:
    /// Makes the timer, owned by AOwner.
    explicit TmvHideTimer(fw::TComponent* AOwner);
    /// Frees the running animation's window and images.
    ~TmvHideTimer() override;
    std::unique_ptr<fw::TBitmap> SourceImage;  ///< The image of the hidden window; owned.
    std::unique_ptr<fw::TBitmap> FrameImage;   ///< The frame being shown; owned.
    std::unique_ptr<fw::TForm> HideWindow;     ///< The layered window showing the frames; owned.
    int StepNo = 0;                            ///< The number of the present step.
    int StepTotal = 0;                         ///< The number of steps of the animation.
    int StartAlpha = 255;                      ///< The alpha of the first frame (0-255).
    TmvAnimType Kind = atFading;               ///< The kind of animation.
    int StepDelay = kAnimStep;                 ///< The pause between steps, in milliseconds.
    std::unique_ptr<TmvHideSteps> Steps;       ///< The hide animation's frames; owned.
    /// One step; the last one frees the window and the images.
    void OnTimerProc(fw::TObject* Sender);
    /// Frees the window and images of the running animation now.
    void FreeAnimation();
};

/// The animation window over the control being animated (owned by that control too, see
/// TOutputWindow).
extern std::unique_ptr<fw::TWinControl> ow;
/// The screen under the control being animated, taken before the animation.
extern std::unique_ptr<fw::TBitmap> ScreenImage;
/// The hide timer, made by the first hide animation (null before and after DoneHideAnimations); owned by the
/// library.
extern TmvHideTimer* mvHideTimer;

/// One step's pause; a test clock does not sleep.
void AnimStepPause();
/// Waits until the clock reads DueMs (not at all with a manual clock, or when it is past).
void AnimWaitUntil(std::uint64_t DueMs);
/// A window that only shows a layered image: no border, no activation, never in the taskbar.
/// The caller owns it.
fw::TForm* MakeAnimWindow(const win::RECT& r);
/// The show step routine: frames 0 .. N of Image into Window. Each step, after its frame, calls
/// EachStep with the frame's alpha when given. Step i falls due i steps after StartMs (0: now).
void RunShowSteps(win::HWND window, fw::TBitmap* image, const TmvShowSteps& steps,
                  const std::function<void(int)>& EachStep = {}, std::uint64_t StartMs = 0);

/// Shows the provider's form animated: its frame image grows in alpha (and size, atAero) to FinalAlpha over
/// Duration milliseconds in a layered window, then the form shows.
void AnimShowForm(TsSkinProvider* Provider, std::uint16_t Duration, int FinalAlpha, TmvAnimType AnimType);
/// Shows Control animated: its image fades in over the screen under it, or the form's way for a form with a
/// provider, over Duration ms counted from StartMs (0: now). True when it ended with the control
/// repainted whole (frame, client and children).
bool AnimShowControl(fw::TWinControl* Control, std::uint16_t Duration, int FinalAlpha, TmvAnimType AnimType,
                     std::uint64_t StartMs = 0);
/// Takes the screen under Control (ScreenImage) and puts the hidden output window (ow) over it.
void PrepareForAnimation(fw::TWinControl* Control);

/// Window and Image are freed by the animation, or at once when it cannot run.
void StartHideAnimation(std::unique_ptr<fw::TForm> Window, std::unique_ptr<fw::TBitmap> Image, int Duration,
                        TmvAnimType AnimType, int StartBlend);
/// Hides the form of Provider (a TsSkinProvider) animated, from its last frame image, the way its skin
/// manager's hide animation says; nothing for an MDI child or a form without an image.
void AnimHideForm(fw::TObject* Provider);
/// Ends any hide animation at once and frees the hide timer (unit shutdown, tests).
void DoneHideAnimations();

/// The animation branches of the skin manager's main-window hook (reached through the form services):
/// hiding the main form while the application terminates, minimize and restore through the
/// taskbar, and the taskbar's thumbnail requests. True when the message was consumed.
bool AnimateMainWindow(TsSkinManager* Manager, fw::TMessage& Message);

}  // namespace skin
