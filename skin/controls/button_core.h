// The behaviour that the skinned push buttons (TsButton, TsBitBtn) share: their window procedure
// around the skinned-control pattern, the paint handler with the cached image and the window
// region cut from the skin's border mask, the press, hover and focus handling with state fading,
// and the current-state rule. Each button holds one TsButtonCore and answers what differs through
// TsButtonPainter.
#pragma once

#include "framework/rtl/free_watch.h"
#include "framework/vcl/stdctrls.h"
#include "skin/controls/fade.h"
#include "skin/controls/hover_pictures.h"
#include "skin/controls/skinned_control.h"
#include "skin/graphics/cache_paint.h"

namespace skin {

class TsCommonData;

/// What the shared button code asks of a button.
class TsButtonPainter {
public:
    /// 0 normal, 1 hot, 2 pressed.
    virtual int CurrentState() = 0;
    /// Rebuilds the cached image for the current state.
    virtual void PrepareCache() = 0;

protected:
    ~TsButtonPainter() = default;
};

/// How one button's window procedure differs from TsButton's.
struct TsButtonVariant {
    bool NewSkinStopsFadeOnFrames = false;  ///< SKC_NEWSKIN stops a fade also at design time on frames.
    bool RepaintOnHoverUnskinned = true;    ///< Unskinned, hover changes repaint the button.
    bool ClearGlowsOnSize = true;           ///< WM_SIZE clears all glows.
    bool OwnSetText = false;          ///< WM_SETTEXT while showing stops fading and redraws without flicker.
    bool EraseResultZero = false;     ///< WM_ERASEBKGND answers 0 (1 otherwise).
    bool PrintKeepsUpdating = false;  ///< WM_PRINT leaves the updating flag alone.
    bool TextChangedOnlyVisible = false;  ///< CM_TEXTCHANGED invalidates only when visible or designing.
    bool FocusGuardOfBitBtn = false;      ///< The focus guard of bit buttons (one per class).
};

/// The behaviour the skinned push buttons share: their window procedure, the paint handler with the cached
/// image and the region cut from the skin's border mask, press, hover and focus with state fading, and the
/// current-state rule. The button holds it and outlives it.
class TsButtonCore {
public:
    /// The host class's own message handling, called for what the core does not answer.
    using TInherited = void (*)(fw::TButton* Host, fw::TMessage& Message);

    /// Serves Host, painting with SkinData (both the host's); Painter is the host's answer to what differs,
    /// Variant how its window procedure differs, Inherited the host class's own handling.
    TsButtonCore(fw::TButton* Host, TsCommonData* SkinData, TsButtonPainter* Painter, TsButtonVariant Variant,
                 TInherited Inherited);
    /// Stops the fade and frees the glow.
    ~TsButtonCore();
    TsButtonCore(const TsButtonCore&) = delete;
    TsButtonCore& operator=(const TsButtonCore&) = delete;

    /// The whole window procedure (the host's WndProc calls only this).
    void WndProc(fw::TMessage& Message);
    /// The paint handler: DC null paints on the window.
    void PaintHandler(win::HDC DC);
    /// The rule of the current state with this button's Down and active-default flag.
    int StdCurrentState();
    /// Cache preparation, first steps: the parent's background, the cache bitmap sized, the section
    /// background painted; returns the state painted (limited to the section's states) and the
    /// parent's background in ParentCI.
    int PaintBackground(TCacheInfo& ParentCI);
    /// True when the parent's background, as ParentCI gives it, is all the parent shows under the
    /// button: the parent is skinned and no other control of it overlaps the button.
    bool ShowsParentAlone(const TCacheInfo& ParentCI) const;
    /// The new pending window region (unless an animation or a fade runs).
    void RenewRegion();
    /// The border frame of State, cutting the mask's transparent corners out of the region.
    void PaintBorder(int State);
    /// Hue and saturation changes of the skin data.
    void ApplyColorChanges();
    /// The disabled look of a disabled button (or of its disabled action).
    void DimIfDisabled();
    /// True when the button's action is a disabled one.
    bool ActionDisabled() const;

    /// Stops a running state fade.
    void StopFade();
    /// Press and release (the hosts' MouseDown and MouseUp). MouseUp: whether the inherited
    /// MouseUp may run.
    void MouseDown(fw::TMouseButton Button);
    /// A release of Button; true when the host class's MouseUp may run (AlwaysRestoreHint: the application's
    /// ShowHint is restored even when the press did not store it).
    bool MouseUp(fw::TMouseButton Button, bool AlwaysRestoreHint);
    /// A key release: releasing space repaints the button in its new state.
    void KeyUp(win::WPARAM Key);
    /// Hides the button's glow, if one shows.
    void HideGlow();

    fw::TButton* Host;         ///< The button served; not owned.
    TsCommonData* SkinData;    ///< The button's skin state; not owned.
    TsButtonPainter* Painter;  ///< What the button answers for the core; not owned.
    TsButtonVariant Variant;   ///< How the window procedure differs for this button.
    TInherited Inherited;      ///< The host class's own message handling.

    bool Pressed = false;       ///< A left press started on this button.
    bool Down = false;          ///< Keeps the button drawn pressed.
    bool RegionChanged = true;  ///< Set by the events that change the region; never cleared.
    /// The fade running between states (null when none runs); owned by the fade machinery.
    TsFadeTimer* FadeTimer = nullptr;
    /// Which animations the button plays (fades, glows), by default the manager's.
    TmvAnimatEvents AnimatEvents = AnimatEventBit(aeGlobalDef);
    win::RECT LastBounds{0, 0, 0, 0};  ///< The bounds at the last region change.
    bool ActiveDefault = false;        ///< The value last given to SetButtonStyle.
    TPendingRegion Region;             ///< The window region waiting to be set.
    int FocusMargin = 1;               ///< The distance of the focus frame from the caption, in pixels.
    /// The cache was last painted over what the parent alone shows there (ShowsParentAlone): its
    /// corners, which the region cuts away, show what the parent shows.
    bool CacheOverParent = false;
    TsDisabledKind DisabledKind = dkBlended;  ///< How the button looks disabled.
    bool ShowFocus = true;                    ///< Whether the focus frame is drawn.
    bool WordWrap = true;                     ///< Whether the caption wraps onto more lines.
    bool Reflected = false;                   ///< Whether the glyph is drawn with its reflection below it.
    /// The kept pictures of the normal and hot looks (a host's cache preparation may use them:
    /// RestoreKept and KeepPainted).
    TsHoverPictures Pictures;

    /// At the start of the host's cache preparation: true when a kept picture of the look was put
    /// into the cache, with its window region where one is made now; nothing is left to paint.
    bool RestoreKept();
    /// At the end of the host's cache preparation: keeps the painted look in a hover change.
    void KeepPainted();

private:
    /// In a hover, puts the kept picture of the new look on DC as it was shown, when the window has
    /// the shape kept with it; false when the button has to paint.
    bool PutKeptShown(win::HDC DC);
    /// True when Shape takes in pixels of the window that its present shape leaves out.
    bool GrowsShape(win::HRGN Shape) const;
    int HoverState();
    bool RenewsRegion() const;
    void SkinnedMessage(fw::TMessage& Message, bool& Done);
    void AfterInherited(fw::TMessage& Message);
    void FocusIn(fw::TMessage& Message);
    void FocusOut(fw::TMessage& Message);
    void Repaint();
    bool& FocusGuard();
    bool Designing() const;
    bool Destroying() const;
};

/// A window message handed to the native button first, as the platform does before the
/// framework's mouse events (so that the pushed state is known when MouseDown and MouseUp run).
bool NativeFirst(win::UINT Msg);

/// The message adapter both skinned push buttons put over their framework class (Base): the
/// window procedure hands a press or a release to the native button first and then to the core,
/// the default handler does not hand it a second time, and the owner draw paints the classic
/// button only while unskinned (skinned, the window shows the cache and the owner draw paints
/// nothing, whatever the framework class would draw). Self (the button) gives Core(), SkinData()
/// and StdDrawItem.
template <class Base, class Self>
class TsButtonMessages : public Base {
public:
    /// The framework class's constructors.
    using Base::Base;

    /// Hands a press or a release to the native button first, then every message to the core's window
    /// procedure.
    void WndProc(fw::TMessage& Message) override {
        if (NativeFirst(Message.Msg) && this->HandleAllocated()) {
            // The native button's release clicks, and the click may free the button.
            const fw::TFreeWatch watch(this);
            Base::DefaultHandler(Message);
            if (watch.Freed()) return;
            nativeDone_ = Message.Msg;
            self().Core().WndProc(Message);
            if (!watch.Freed()) nativeDone_ = 0;
            return;
        }
        self().Core().WndProc(Message);
    }
    /// Leaves out the message the native button has already handled.
    void DefaultHandler(fw::TMessage& Message) override {
        if (nativeDone_ != 0 && Message.Msg == nativeDone_) return;
        Base::DefaultHandler(Message);
    }
    /// The owner draw paints the classic button only while unskinned; a key release goes to the core too.
    void Dispatch(fw::TMessage& Message) override {
        switch (Message.Msg) {
            case fw::CN_DRAWITEM:
                if (!self().SkinData()->Skinned() && Message.LParam != 0)
                    self().StdDrawItem(*reinterpret_cast<const win::DRAWITEMSTRUCT*>(Message.LParam));
                Message.Result = 1;
                return;
            case win::WM_KEYUP: {
                // Releasing Space clicks, and the click may free the button.
                const fw::TFreeWatch watch(this);
                Base::Dispatch(Message);
                if (!watch.Freed()) self().Core().KeyUp(Message.WParam);
                return;
            }
            default:
                Base::Dispatch(Message);
        }
    }

private:
    Self& self() { return static_cast<Self&>(*this); }

    win::UINT nativeDone_ = 0;  // the mouse message the native button has already seen
};

}  // namespace skin
