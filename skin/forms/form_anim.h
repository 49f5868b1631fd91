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
// Forwards to the system; E_NOTIMPL when the library or the entry is missing.
win::HRESULT DwmSetWindowAttribute(win::HWND Wnd, win::DWORD Attribute, const void* Data, win::DWORD Size);
// Forwards when the library was loaded by another routine; never loads it itself.
void DwmInvalidateIconicBitmaps(win::HWND Wnd);
// With composition on: the window's transitions forced off (Value true) or allowed.
void InitDwm(win::HWND Wnd, bool Value, bool Flag = false);
// The taskbar's thumbnail request (maximum MaxWidth x MaxHeight) and live-preview request.
bool SetThumbIcon(win::HWND Wnd, TsSkinProvider* Provider, int MaxWidth, int MaxHeight);
bool SetPreviewBmp(win::HWND Wnd, TsSkinProvider* Provider);
// The thumbnail size of an image fitted into W x H keeping its aspect ratio (0 x 0 when it cannot).
win::SIZE ThumbFit(int W, int H, int ImageWidth, int ImageHeight);

// ---- Layered output and covers ----
// Shows Bmp as Wnd's layered image at constant alpha Value (Bmp null: nothing visible).
void SetFormBlendValue(win::HWND Wnd, fw::TBitmap* Bmp, int Value, win::POINT* NewPos = nullptr);
// A new constant alpha for the image SetFormBlendValue gave Wnd last; its pixels stay.
void SetFormBlendAlpha(win::HWND Wnd, int Value);
// A borderless window laid over Wnd showing a screenshot of it; the caller frees it.
fw::TForm* MakeCoverForm(win::HWND Wnd);
win::HWND ShellTrayWnd();

// ---- Starting and finishing the animations ----
void StartMinimizing(TsSkinProvider* Provider);
bool StartRestoring(TsSkinProvider* Provider);
// Runs the system's move loop with the form translucent, then FinishBlendOnMoving.
void StartBlendOnMoving(TsSkinProvider* Provider);
// Sets up the translucent move without running the move loop (the first half of StartBlendOnMoving).
bool PrepareBlendOnMoving(TsSkinProvider* Provider);
void FinishBlendOnMoving(TsSkinProvider* Provider);
// Frees the provider's animation timer, cover window and MDI support (provider destruction).
void FreeFormAnimations(TsSkinProvider* Provider);

// The form's frame with its client controls into Bmp.
void PaintFormTo(fw::TBitmap* Bmp, TsSkinProvider* Provider);
// The provider of the component's form, or null.
TsSkinProvider* GetSkinProvider(fw::TComponent* Component);
bool CtrlIsReadyForHook(fw::TWinControl* Control);

// The application's button on the taskbar, or an empty rectangle.
void TaskbarButtonRect(win::RECT& R);
// The side of the screen a taskbar with rectangle T is on: 1 left, 2 top, 4 right, 8 bottom.
int TaskbarSideOf(const win::RECT& T);

// Fades the form (or its border window) to a translucent alpha while it is dragged.
class TmvMoveTimer : public TmvThreadedTimer {
    FW_CLASS(TmvMoveTimer, TmvThreadedTimer)
public:
    TmvMoveTimer(fw::TComponent* AOwner, bool Flag) : TmvThreadedTimer(AOwner, Flag) {}
    ~TmvMoveTimer() override { KillTimer(); }
    std::uint8_t TargetAlpha = 255;
    std::uint8_t AlphaNow = 255;
    std::uint8_t AlphaStep = 0;
    TsSkinProvider* HostProvider = nullptr;
    TmvBorderForm* HostBorder = nullptr;
    win::HWND HostWnd = nullptr;
    void TimeHandler() override;
};

// Flies a picture of the form between its place and the taskbar, fading out or in.
class TmvMinTimer : public TmvThreadedTimer {
    FW_CLASS(TmvMinTimer, TmvThreadedTimer)
public:
    explicit TmvMinTimer(fw::TComponent* AOwner);
    TmvMinTimer(fw::TComponent* AOwner, bool Flag);
    ~TmvMinTimer() override;

    win::RECT SourceRect{};
    win::RECT TargetRect{};
    double NowLeft = 0, NowTop = 0, NowRight = 0, NowBottom = 0;
    double ShiftX = 0, ShiftY = 0;
    int SourceCX = 0, TargetCX = 0, SourceCY = 0, TargetCY = 0;
    double ShrinkX = 0, ShrinkY = 0;
    std::uint8_t RestoreAlpha = 255, AlphaHigh = 255, AlphaLow = 0, AlphaNow = 0;
    double AlphaStep = 0;
    fw::TForm* StageWindow = nullptr;
    int TaskbarSide = 0;
    TsSkinProvider* HostProvider = nullptr;
    TmvBorderForm* HostBorder = nullptr;
    win::HWND HostWnd = nullptr;
    std::unique_ptr<fw::TBitmap> FormImage;
    std::unique_ptr<fw::TBitmap> StageImage;
    bool AnimMinimized = false;
    int FrameCount = 1;

    void InitData();
    void UpdateDstRect();
    win::RECT GetRectTo();
    void TimeHandler() override;

private:
    // The cover this timer made, when StageWindow is one (never the border object's window).
    std::unique_ptr<fw::TForm> ownStage_;
    void FreeOwnStage();
    void DrawFrame();
};

}  // namespace skin
