// The behaviour that the skinned push buttons (TsButton, TsBitBtn) share: their window procedure
// around the skinned-control pattern, the paint handler with the cached image and the window
// region cut from the skin's border mask, the press, hover and focus handling with state fading,
// and the current-state rule. Each button holds one TsButtonCore and answers what differs through
// TsButtonPainter.
#pragma once

#include "framework/vcl/stdctrls.h"
#include "skin/controls/fade.h"
#include "skin/controls/skinned_control.h"
#include "skin/graphics/cache_paint.h"

namespace skin {

class TsCommonData;

// What the shared button code asks of a button.
class TsButtonPainter {
public:
    // 0 normal, 1 hot, 2 pressed.
    virtual int CurrentState() = 0;
    // Rebuilds the cached image for the current state.
    virtual void PrepareCache() = 0;

protected:
    ~TsButtonPainter() = default;
};

// How one button's window procedure differs from TsButton's.
struct TsButtonVariant {
    bool NewSkinStopsFadeOnFrames = false;  // SKC_NEWSKIN stops a fade also at design time on frames
    bool RepaintOnHoverUnskinned = true;    // unskinned: hover changes repaint
    bool ClearGlowsOnSize = true;           // WM_SIZE clears all glows
    bool OwnSetText = false;                // WM_SETTEXT while showing: stop fading, no redraw flicker
    bool EraseResultZero = false;           // WM_ERASEBKGND answers 0 (1 otherwise)
    bool PrintKeepsUpdating = false;        // WM_PRINT leaves the updating flag alone
    bool TextChangedOnlyVisible = false;    // CM_TEXTCHANGED only invalidates when visible or designing
    bool FocusGuardOfBitBtn = false;        // the focus guard of bit buttons (one per class)
};

class TsButtonCore {
public:
    using TInherited = void (*)(fw::TButton* Host, fw::TMessage& Message);

    TsButtonCore(fw::TButton* Host, TsCommonData* SkinData, TsButtonPainter* Painter, TsButtonVariant Variant,
                 TInherited Inherited);
    ~TsButtonCore();
    TsButtonCore(const TsButtonCore&) = delete;
    TsButtonCore& operator=(const TsButtonCore&) = delete;

    // The whole window procedure (the host's WndProc calls only this).
    void WndProc(fw::TMessage& Message);
    // The paint handler: DC null paints on the window.
    void PaintHandler(win::HDC DC);
    // The rule of the current state with this button's Down and active-default flag.
    int StdCurrentState();
    // Cache preparation, first steps: the parent's background, the cache bitmap sized, the section
    // background painted; returns the state painted (limited to the section's states) and the
    // parent's background in ParentCI.
    int PaintBackground(TCacheInfo& ParentCI);
    // The new pending window region (unless an animation or a fade runs).
    void RenewRegion();
    // The border frame of State, cutting the mask's transparent corners out of the region.
    void PaintBorder(int State);
    // Hue and saturation changes of the skin data.
    void ApplyColorChanges();
    // The disabled look of a disabled button (or of its disabled action).
    void DimIfDisabled();
    bool ActionDisabled() const;

    void StopFade();
    // Press and release (the hosts' MouseDown and MouseUp). MouseUp: whether the inherited
    // MouseUp may run.
    void MouseDown(fw::TMouseButton Button);
    bool MouseUp(fw::TMouseButton Button, bool AlwaysRestoreHint);
    void KeyUp(win::WPARAM Key);
    void HideGlow();

    fw::TButton* Host;
    TsCommonData* SkinData;
    TsButtonPainter* Painter;
    TsButtonVariant Variant;
    TInherited Inherited;

    bool Pressed = false;       // a left press started on this button
    bool Down = false;          // keeps the button drawn pressed
    bool RegionChanged = true;  // set by the events that change the region; never cleared
    TsFadeTimer* FadeTimer = nullptr;
    TmvAnimatEvents AnimatEvents = AnimatEventBit(aeGlobalDef);
    win::RECT LastBounds{0, 0, 0, 0};  // the bounds at the last region change
    bool ActiveDefault = false;        // the value last given to SetButtonStyle
    TPendingRegion Region;
    int FocusMargin = 1;
    TsDisabledKind DisabledKind = dkBlended;
    bool ShowFocus = true;
    bool WordWrap = true;
    bool Reflected = false;

private:
    void SkinnedMessage(fw::TMessage& Message, bool& Done);
    void AfterInherited(fw::TMessage& Message);
    void FocusIn(fw::TMessage& Message);
    void FocusOut(fw::TMessage& Message);
    void Repaint();
    bool& FocusGuard();
    bool Designing() const;
    bool Destroying() const;
};

// A window message handed to the native button first, as the platform does before the
// framework's mouse events (so that the pushed state is known when MouseDown and MouseUp run).
bool NativeFirst(win::UINT Msg);

// The message adapter both skinned push buttons put over their framework class (Base): the
// window procedure hands a press or a release to the native button first and then to the core,
// the default handler does not hand it a second time, and the owner draw paints the classic
// button only while unskinned (skinned, the window shows the cache and the owner draw paints
// nothing, whatever the framework class would draw). Self (the button) gives Core(), SkinData()
// and StdDrawItem.
template <class Base, class Self>
class TsButtonMessages : public Base {
public:
    using Base::Base;

    void WndProc(fw::TMessage& Message) override {
        if (NativeFirst(Message.Msg) && this->HandleAllocated()) {
            Base::DefaultHandler(Message);
            nativeDone_ = Message.Msg;
            self().Core().WndProc(Message);
            nativeDone_ = 0;
            return;
        }
        self().Core().WndProc(Message);
    }
    void DefaultHandler(fw::TMessage& Message) override {
        if (nativeDone_ != 0 && Message.Msg == nativeDone_) return;
        Base::DefaultHandler(Message);
    }
    void Dispatch(fw::TMessage& Message) override {
        switch (Message.Msg) {
            case fw::CN_DRAWITEM:
                if (!self().SkinData()->Skinned() && Message.LParam != 0)
                    self().StdDrawItem(*reinterpret_cast<const win::DRAWITEMSTRUCT*>(Message.LParam));
                Message.Result = 1;
                return;
            case win::WM_KEYUP:
                Base::Dispatch(Message);
                self().Core().KeyUp(Message.WParam);
                return;
            default:
                Base::Dispatch(Message);
        }
    }

private:
    Self& self() { return static_cast<Self&>(*this); }

    win::UINT nativeDone_ = 0;  // the mouse message the native button has already seen
};

}  // namespace skin
