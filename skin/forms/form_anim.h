// Form animations of a skinned form and what they need of the desktop: minimize toward the taskbar
// and restore from it (TmvMinTimer), translucency while the form is dragged (TmvMoveTimer), the
// taskbar's thumbnail and live-preview answers, layered output and screenshot covers.
#pragma once

#include <memory>

#include "framework/vcl/forms.h"
#include "platform/win/dwm.h"
#include "skin/core/threaded_timer.h"

namespace fw {
class TBitmap;
}

namespace skin {

class TsSkinProvider;
class TmvBorderForm;

// ---- Desktop composition ----
/// Forwards to the system; E_NOTIMPL when the library or the entry is missing.
win::HRESULT DwmSetWindowAttribute(win::HWND Wnd, win::DWORD Attribute, const void* Data, win::DWORD Size);
/// Forwards when the library was loaded by another routine; never loads it itself.
void DwmInvalidateIconicBitmaps(win::HWND Wnd);
/// With composition on: the window's transitions forced off (Value true) or allowed.
void InitDwm(win::HWND Wnd, bool Value, bool Flag = false);
/// The taskbar's thumbnail request (maximum MaxWidth x MaxHeight) and live-preview request.
/// True when answered.
bool SetThumbIcon(win::HWND Wnd, TsSkinProvider* Provider, int MaxWidth, int MaxHeight);
/// Answers the taskbar's live-preview request with the form's image; true when answered.
bool SetPreviewBmp(win::HWND Wnd, TsSkinProvider* Provider);
/// The thumbnail size of an image fitted into W x H keeping its aspect ratio (0 x 0 when it cannot).
win::SIZE ThumbFit(int W, int H, int ImageWidth, int ImageHeight);

// ---- Layered output and covers ----
/// Shows Bmp as Wnd's layered image at constant alpha Value (Bmp null: nothing visible).
void SetFormBlendValue(win::HWND Wnd, fw::TBitmap* Bmp, int Value, win::POINT* NewPos = nullptr);
/// A new constant alpha for the image SetFormBlendValue gave Wnd last; its pixels stay.
void SetFormBlendAlpha(win::HWND Wnd, int Value);
/// A borderless window laid over Wnd showing a screenshot of it; the caller frees it.
fw::TForm* MakeCoverForm(win::HWND Wnd);
/// The taskbar's window, or null.
win::HWND ShellTrayWnd();

// ---- Starting and finishing the animations ----
/// Starts the provider's minimize animation toward the taskbar when the manager's minimizing effect is on.
void StartMinimizing(TsSkinProvider* Provider);
/// Starts the provider's restore animation from the taskbar when the manager's minimizing effect is on.
/// Always true.
bool StartRestoring(TsSkinProvider* Provider);
/// Runs the system's move loop with the form translucent, then FinishBlendOnMoving.
void StartBlendOnMoving(TsSkinProvider* Provider);
/// Sets up the translucent move without running the move loop (the first half of StartBlendOnMoving).
bool PrepareBlendOnMoving(TsSkinProvider* Provider);
/// Ends the translucent move: the form (and its border window) opaque again at the new place.
void FinishBlendOnMoving(TsSkinProvider* Provider);
/// Frees the provider's animation timer, cover window and MDI support (provider destruction).
void FreeFormAnimations(TsSkinProvider* Provider);

/// The form's frame with its client controls into Bmp.
void PaintFormTo(fw::TBitmap* Bmp, TsSkinProvider* Provider);
/// The provider of the component's form, or null.
TsSkinProvider* GetSkinProvider(fw::TComponent* Component);
/// True when Control has a window a handler can be attached to.
bool CtrlIsReadyForHook(fw::TWinControl* Control);

/// The application's button on the taskbar, or an empty rectangle.
void TaskbarButtonRect(win::RECT& R);
/// The side of the screen a taskbar with rectangle T is on: 1 left, 2 top, 4 right, 8 bottom.
int TaskbarSideOf(const win::RECT& T);

/// Fades the form (or its border window) to a translucent alpha while it is dragged.
/// The provider (or the dialog handler) owns it.
class TmvMoveTimer : public TmvThreadedTimer {
    FW_CLASS(TmvMoveTimer, TmvThreadedTimer)
public:
    /// Makes the timer, owned by AOwner (Flag as for TmvThreadedTimer).
    TmvMoveTimer(fw::TComponent* AOwner, bool Flag) : TmvThreadedTimer(AOwner, Flag) {}
    /// Stops the timer.
    ~TmvMoveTimer() override { KillTimer(); }
    std::uint8_t TargetAlpha = 255;  ///< The alpha faded to (0-255).
    std::uint8_t AlphaNow = 255;     ///< The alpha shown now (0-255).
    std::uint8_t AlphaStep = 0;      ///< How much the alpha changes per tick.
    /// The provider whose form fades (null for a dialog); not owned.
    TsSkinProvider* HostProvider = nullptr;
    /// The border window that fades with the form (null without one); not owned.
    TmvBorderForm* HostBorder = nullptr;
    win::HWND HostWnd = nullptr;  ///< The window faded.
    /// One tick: the alpha moved one step toward TargetAlpha and applied.
    void TimeHandler() override;
};

/// Flies a picture of the form between its place and the taskbar, fading out or in.
/// The provider owns it.
class TmvMinTimer : public TmvThreadedTimer {
    FW_CLASS(TmvMinTimer, TmvThreadedTimer)
public:
    /// Makes the timer, owned by AOwner (the provider).
    explicit TmvMinTimer(fw::TComponent* AOwner);
    /// Makes the timer, owned by AOwner (Flag as for TmvThreadedTimer).
    TmvMinTimer(fw::TComponent* AOwner, bool Flag);
    /// Frees the stage window it made and the images.
    ~TmvMinTimer() override;

    win::RECT SourceRect{};  ///< The form's rectangle, in screen coordinates.
    win::RECT TargetRect{};  ///< The taskbar button's rectangle, in screen coordinates.
    /// The picture's rectangle now, in screen coordinates.
    ///@{
    double NowLeft = 0, NowTop = 0, NowRight = 0, NowBottom = 0;
    ///@}
    /// How far the picture's centre moves per frame, in pixels.
    ///@{
    double ShiftX = 0, ShiftY = 0;
    ///@}
    /// The centres of the source and target rectangles, in screen coordinates.
    ///@{
    int SourceCX = 0, TargetCX = 0, SourceCY = 0, TargetCY = 0;
    ///@}
    /// How much each side of the picture moves in per frame, in pixels.
    ///@{
    double ShrinkX = 0, ShrinkY = 0;
    ///@}
    /// The form's alpha to restore, the highest and lowest alpha of the flight, and the alpha now (0-255).
    ///@{
    std::uint8_t RestoreAlpha = 255, AlphaHigh = 255, AlphaLow = 0, AlphaNow = 0;
    ///@}
    double AlphaStep = 0;  ///< How much the alpha changes per frame.
    /// The layered window the picture flies in (a cover of the timer's own or the border window); not owned.
    fw::TForm* StageWindow = nullptr;
    int TaskbarSide = 0;  ///< The taskbar's side of the screen (as TaskbarSideOf gives it).
    TsSkinProvider* HostProvider = nullptr;   ///< The provider whose form flies; not owned.
    TmvBorderForm* HostBorder = nullptr;      ///< The provider's border window (null without one); not owned.
    win::HWND HostWnd = nullptr;              ///< The form's window.
    std::unique_ptr<fw::TBitmap> FormImage;   ///< The form's image; owned.
    std::unique_ptr<fw::TBitmap> StageImage;  ///< The frame being shown; owned.
    bool AnimMinimized = false;               ///< True while the form is minimized by the animation.
    int FrameCount = 1;                       ///< The number of frames of the flight.

    /// Sets the flight up from the provider: its effects' time, the form's rectangle and image, the taskbar's
    /// side and the target.
    void InitData();
    /// Measures the target anew (GetRectTo) and the steps toward it.
    void UpdateDstRect();
    /// The rectangle the picture flies to: the taskbar button, or the taskbar's middle; empty without a
    /// taskbar.
    win::RECT GetRectTo();
    /// One tick: the next frame drawn; the last one ends the flight.
    void TimeHandler() override;

private:
    // The cover this timer made, when StageWindow is one (never the border object's window).
    std::unique_ptr<fw::TForm> ownStage_;
    void FreeOwnStage();
    void DrawFrame();
};

}  // namespace skin
