// State fading: a skinned control cross-fades from its old state image (normal, hot, pressed,
// focused) to the new one in a few 10 ms frames instead of switching at once.
//
// A control keeps its image in the cache bitmap of its skin data. When its state changes it calls
// DoChangePaint: the current cache becomes the "from" image, the control rebuilds its cache for the
// new state (SKC_PREPARECACHE), and a timer then shows blended frames between the two. Windowed
// controls use TsFadeTimer, which draws the frames straight onto the window; graphic controls use
// TsAnimTimer, which blends into the control's cache and asks it to repaint. A control owns at most
// one timer, keeps it in a field (null while no fade runs) and stops it in its destructor.
//
// Whether a change fades is decided per control (AnimatEvents), per skin manager (the Events of
// the Buttons object of its AnimEffects) and per skin section (FADINGENABLED, FADINGITERATIONS).
#pragma once

#include <functional>
#include <memory>

#include "framework/vcl/extctrls.h"
#include "skin/core/consts.h"

namespace fw {
class TBitmap;
}

namespace skin {

class TsCommonData;
class TsHoverPictures;
class TsSkinManager;

/// The fade timer of a windowed control (owned by the control through the owner tree).
/// It cross-fades in frames of 10 ms.
class TsFadeTimer : public fw::TTimer {
    FW_CLASS(TsFadeTimer, fw::TTimer)
public:
    /// Makes an idle timer owned by AOwner, the control that fades.
    explicit TsFadeTimer(fw::TComponent* AOwner);
    /// Frees the "from" image.
    ~TsFadeTimer() override;

    /// Sets the way the fade runs (toward a hotter or a cooler state, or none).
    void SetDirection(TFadeDirection Value);
    /// Takes the data's current cache as the "from" image and the section's frame count.
    void SetOwnerData(TsCommonData* Data);
    /// Draws the frame of the current fade level onto the host window and moves to the next level.
    void Change();
    /// True once the fade is over (the host was told SKC_STOPFADING).
    bool ToEnd();
    /// Nothing: the timer's work is done by Timer.
    void TimerAction(fw::TObject* Sender) {}
    /// True while the timer is kept, stopped, for its control's next fade.
    bool Idle() const { return idle_; }

    TFadeDirection Direction = fdNone;     ///< The way the fade runs.
    TsCommonData* OwnerData = nullptr;     ///< The control's skin data; not owned.
    int Iterations = 0;                    ///< The number of frames of this fade.
    int FadeLevel = 0;                     ///< The number of the next frame, from 1.
    std::unique_ptr<fw::TBitmap> BmpFrom;  ///< The image of the state faded from; owned.

protected:
    void Timer() override;

private:
    friend void AnimChange(TsFadeTimer*& Timer, TsCommonData* Data, bool Half, TFadeDirection Direction);
    friend void StopFading(TsFadeTimer*& Timer, TsCommonData* Data);
    /// The frame to blend into, holding the "from" image.
    fw::TBitmap* FrameFromImage();
    std::unique_ptr<fw::TBitmap> work_;  // the frame, kept from change to change
    bool idle_ = false;  // stopped, kept for its control's next fade (and not counted as running)
};

/// The fade timer of a graphic control: blends into its own work bitmap, the host paints it.
/// It is owned by the control (which frees it with StopFading).
class TsAnimTimer : public fw::TTimer {
    FW_CLASS(TsAnimTimer, fw::TTimer)
public:
    /// Makes an idle timer owned by AOwner, the control that fades.
    explicit TsAnimTimer(fw::TComponent* AOwner);
    /// Frees the images.
    ~TsAnimTimer() override;

    /// Takes the data's current cache as the "from" image and the section's frame count.
    void SetOwnerData(TsCommonData* Data);
    /// Blends the frame of the current level into BmpWork and has the host paint it.
    void DoFade();
    /// Has the host control repaint the present frame.
    void Repaint();
    /// True once the fade is over (the host then repaints from its cache).
    bool ToEnd();
    /// Nothing: the timer's work is done by Timer.
    void TimerAction(fw::TObject* Sender) {}

    bool InProgress = false;               ///< True while a fade runs.
    std::unique_ptr<fw::TBitmap> BmpFrom;  ///< The image of the state faded from; owned.
    /// The frame being shown, blended from BmpFrom and the cache; owned.
    std::unique_ptr<fw::TBitmap> BmpWork;
    TsCommonData* OwnerData = nullptr;  ///< The control's skin data; not owned.
    int Iterations = 0;                 ///< The number of frames of this fade.
    int FadeLevel = 0;                  ///< The number of the next frame, from 1.

protected:
    void Timer() override;
};

/// Does a control with AnimatEvents = Events fade on Event? Manager null: the default manager.
bool EventEnabled(TmvAnimatEvent Event, TmvAnimatEvents Events, TsSkinManager* Manager);
/// The entry every windowed control calls after its state changed: starts or restarts a fade when
/// Animate and the skin allow it, otherwise repaints at once. Half halves the number of frames
/// (press and release).
/// With Pictures (a hover change), the control's kept pictures of its looks may serve
/// (TsHoverTransition); State sums up the control's own state besides the hover, and PaintOnDC,
/// when given, paints the control on a device context of its window (TsHoverTransition::PaintKept).
void DoChangePaint(TsFadeTimer*& Timer, TsCommonData* Data, bool Half, bool Animate, TFadeDirection Direction,
                   TsHoverPictures* Pictures = nullptr, int State = 0,
                   const std::function<void(win::HDC)>& PaintOnDC = {});
/// Creates or restarts the fade timer (called by DoChangePaint); a timer the control kept from
/// its last fade is taken up again.
void AnimChange(TsFadeTimer*& Timer, TsCommonData* Data, bool Half, TFadeDirection Direction);
/// Stops a fade timer; Timer becomes null. Does not repaint. The timer is kept, stopped, for its
/// control's next fade (freed with the control), or freed when the control or the program ends.
void StopFading(TsFadeTimer*& Timer, TsCommonData* Data);
/// The same for the timer of a graphic control.
void StopFading(std::unique_ptr<TsAnimTimer>& Timer, TsCommonData* Data);

/// Does the control's section fade (FADINGENABLED), and in how many frames (FADINGITERATIONS)?
bool FadingEnabled(const TsCommonData* data);
/// The number of frames a change of the control's section fades in (FADINGITERATIONS).
int FadingIterations(const TsCommonData* data);

/// The weight of the "from" image in frame Level of Iterations (0..255).
int FadeWeight(int Level, int Iterations);

}  // namespace skin
