// TsCheckBox (control-type code 32, section "CHECKBOX") and TsRadioButton (code 33, section
// "RADIOBUTTON"): the check box and the radio button painted from the loaded skin. The box is a
// skin glyph of the skin's GLOBALINFO section, a user glyph strip (normal, hot, pressed cells) or,
// for the check box, an image of an image list. Skinned, the controls toggle themselves on release
// of the left button or the space key; hover and press fade (skin/controls/fade.h). Both share
// TsCheckCore, which holds the window procedure and the painting.
#pragma once

#include <memory>

#include "framework/vcl/imglist.h"
#include "framework/vcl/stdctrls.h"
#include "skin/controls/fade.h"
#include "skin/controls/hover_pictures.h"
#include "skin/core/common_data.h"
#include "skin/graphics/cache_paint.h"

namespace skin {

// What the shared code asks of a check box or a radio button.
/// What the shared check-box machinery (TsCheckCore) asks of the control it serves.
class TsCheckHost {
public:
    /// The check state to draw: 0 unchecked, 1 checked, 2 grayed.
    virtual int DrawnState() const = 0;
    /// The skin glyph's mask index for a check state (-1 none).
    virtual int GlyphMaskIndex(int State) const = 0;
    /// The release of a press: toggles (check box) or checks (radio button).
    virtual void Release() = 0;
    /// Draws an image-list glyph when the control has one; false otherwise.
    virtual bool DrawListGlyph(fw::TBitmap*, const win::RECT&, int) { return false; }
    /// The size of an image-list glyph when one is used.
    virtual bool ListGlyphSize(int&, int&) const { return false; }
    /// Passes a message to the control's framework class (the procedure under the skinned one).
    virtual void InheritedWndProc(fw::TMessage& Message) = 0;
    /// Which side of the text the box stands on.
    virtual fw::TLeftRight AlignmentOfBox() const = 0;
    /// BM_SETCHECK reaching the skinned control: a radio button hands it to its window and takes
    /// the state (true); a check box keeps it from its window (false).
    virtual bool TakeSetCheck(fw::TMessage&) { return false; }
    /// Runs the control's mouse or key event of a swallowed mouse or key message.
    virtual void FireEvent(fw::TMessage& Message) = 0;
    /// The control's AdjustSize.
    virtual void AdjustHostSize() = 0;

protected:
    ~TsCheckHost() = default;
};

/// The window procedure, state and painting that the skinned check box and radio button share.
class TsCheckCore {
public:
    /// Serves `Host` through its `Check` side, with a skin state for the control-type code `CtrlCode`.
    TsCheckCore(fw::TButtonControl* Host, TsCheckHost* Check, int CtrlCode);
    /// Stops a running fade and frees the skin state and glyphs.
    ~TsCheckCore();
    TsCheckCore(const TsCheckCore&) = delete;
    TsCheckCore& operator=(const TsCheckCore&) = delete;

    /// The skinned message path of the control: skin commands, hover, press and release, painting while
    /// skinned, then the framework's.
    void WndProc(fw::TMessage& Message);
    /// Rebuilds the cache image (box and text) in the present state.
    void PrepareCache();
    /// The glyph rectangle (the box) in client coordinates.
    win::RECT CheckRect() const;
    /// The size the control takes when AutoSize is on: the box and the text.
    bool CanAutoSize(int& NewWidth, int& NewHeight);
    /// The user glyph of the current check state, null when empty.
    fw::TBitmap* Glyph() const;
    /// The width of one cell of the box's glyph (skin or user glyph).
    int GlyphWidth() const;
    /// The height of the box's glyph.
    int GlyphHeight() const;
    /// Stops a running fade between two looks.
    void StopFade() { StopFading(FadeTimer, SkinData.get()); }
    /// Whether the control is drawn hot: the mouse is over it or it has the focus, and it is not read-only.
    bool Active() const;  // drawn hot: active and not read-only

    /// The control served.
    fw::TButtonControl* Host;
    /// The control's answers to the core's questions.
    TsCheckHost* Check;
    /// The control's skin state.
    std::unique_ptr<TsCommonData> SkinData;
    /// A user glyph strip (normal, hot, pressed cells) drawn as the checked box; empty: the skin's.
    std::unique_ptr<fw::TBitmap> GlyphChecked = std::make_unique<fw::TBitmap>();
    /// A user glyph strip drawn as the unchecked box; empty: the skin's.
    std::unique_ptr<fw::TBitmap> GlyphUnChecked = std::make_unique<fw::TBitmap>();
    /// The running fade between two looks, or null.
    TsFadeTimer* FadeTimer = nullptr;
    /// Which events fade the control's looks.
    TmvAnimatEvents AnimatEvents = AnimatEventBit(aeGlobalDef);
    /// How the control looks while disabled.
    TsDisabledKind DisabledKind = dkBlended;
    /// The space around the box, in pixels.
    int Margin = 2;
    /// The space between the box and the text, in pixels.
    int TextIndent = 0;
    /// Whether the focused control shows a focus rectangle around its text.
    bool ShowFocus = true;
    /// Whether a long caption wraps onto several lines.
    bool WordWrap = false;
    /// Whether clicks and keys leave the state alone.
    bool ReadOnly = false;
    /// True while the left button or the space key holds the control down.
    bool Pressed = false;
    /// The kept pictures of the normal and hot looks.
    TsHoverPictures Pictures;

private:
    int HoverState() const;
    bool SkinnedMessage(fw::TMessage& Message);
    bool SkinnedFirst(fw::TMessage& Message);
    void PaintHandler(win::HDC DC);
    void DrawCheckText();
    void DrawCheckArea();
    win::RECT BoxAt(int W, int H) const;
    void TakeFocus();
    void Pressing();
    // The end of a press (space key or left button up): a press under way toggles or checks, then
    // the repaint and the control's event.
    void ReleasePress(fw::TMessage& Message);
    bool Designing() const { return Host->HasState(fw::csDesigning); }
};

// What a check box and a radio button share over their framework class: the core, the window
// procedure, the layout properties and the events of swallowed mouse and key messages.
template <class Base>
/// Use TsCheckBox or TsRadioButton.
class TsCheckControl : public Base, public TsCheckHost {
public:
    /// Makes the control, owned by `AOwner`, with its skin state for the control-type code `CtrlCode`.
    TsCheckControl(fw::TComponent* AOwner, int CtrlCode) : Base(AOwner), core_(this, this, CtrlCode) {}
    /// The skinned message path (TsCheckCore::WndProc).
    void WndProc(fw::TMessage& Message) override { core_.WndProc(Message); }
    /// Called after a form description set the properties: takes the skin's look and sizes itself.
    void Loaded() override;
    /// The size the control takes when AutoSize is on: the box and the text.
    bool CanAutoSize(int& NewWidth, int& NewHeight) override {
        return core_.CanAutoSize(NewWidth, NewHeight);
    }

    /// The control's skin state: its section (SkinSection) and manager.
    TsCommonData* SkinData() const { return core_.SkinData.get(); }
    /// The shared machinery behind the control.
    TsCheckCore& Core() { return core_; }
    /// The space around the box, in pixels (2 by default).
    int Margin() const { return core_.Margin; }
    /// Changes the margin: the control resizes when auto-sized and repaints.
    void SetMargin(int Value);
    /// The space between the box and the text, in pixels.
    int TextIndent() const { return core_.TextIndent; }
    /// Changes the indent: the control resizes when auto-sized and repaints.
    void SetTextIndent(int Value);
    /// Whether the focused control shows a focus rectangle around its text (true by default).
    bool ShowFocus() const { return core_.ShowFocus; }
    /// Shows or hides the focus rectangle and repaints.
    void SetShowFocus(bool Value);
    /// Whether a long caption wraps onto several lines.
    bool WordWrap() const { return core_.WordWrap; }
    /// Lets the caption wrap or not; turns AutoSize off and repaints.
    void SetWordWrap(bool Value);
    /// Whether clicks and keys leave the state alone (false by default).
    bool ReadOnly() const { return core_.ReadOnly; }
    /// Makes the control read-only (clicks and keys leave the state alone) or not.
    void SetReadOnly(bool Value) { core_.ReadOnly = Value; }
    /// How the control looks while disabled: blended into its background, greyed, or both.
    TsDisabledKind DisabledKind() const { return core_.DisabledKind; }
    /// Changes the disabled look and repaints.
    void SetDisabledKind(TsDisabledKind Value);
    /// Which events (hover, press) fade the control's looks (the manager's setting by default).
    TmvAnimatEvents AnimatEvents() const { return core_.AnimatEvents; }
    /// Changes which events fade the looks.
    void SetAnimatEvents(TmvAnimatEvents Value) { core_.AnimatEvents = Value; }
    /// A user glyph strip (normal, hot, pressed cells) drawn as the checked box (empty: the skin's); the
    /// setter copies it.
    fw::TBitmap* GlyphChecked() const { return core_.GlyphChecked.get(); }
    /// Copies `Value` as the checked glyph strip and repaints.
    void SetGlyphChecked(fw::TBitmap* Value);
    /// A user glyph strip drawn as the unchecked box (empty: the skin's); the setter copies it.
    fw::TBitmap* GlyphUnChecked() const { return core_.GlyphUnChecked.get(); }
    /// Copies `Value` as the unchecked glyph strip and repaints.
    void SetGlyphUnChecked(fw::TBitmap* Value);
    /// Where the box stands, in client coordinates.
    win::RECT CheckRect() const { return core_.CheckRect(); }

    /// Passes a message to the framework class's procedure.
    void InheritedWndProc(fw::TMessage& Message) override { Base::WndProc(Message); }
    /// Which side of the text the box stands on (the control's Alignment).
    fw::TLeftRight AlignmentOfBox() const override { return this->Alignment(); }
    /// Runs the control's mouse or key event of a message the skinned procedure swallowed.
    void FireEvent(fw::TMessage& Message) override;
    /// Sizes the control to its content when AutoSize is on.
    void AdjustHostSize() override { this->AdjustSize(); }

protected:
    // Alt + the caption's accelerator focuses a read-only control without changing its state.
    void AccelPressed() override {
        if (ReadOnly())
            this->SetFocus();
        else
            Base::AccelPressed();
    }
    // The properties published ahead of a control's own ones, and those published after them.
    template <class Self>
    static void PublishLook(fw::TPublisher<Self>& p);
    template <class Self>
    static void PublishLayout(fw::TPublisher<Self>& p);
    // A change of the box or the text: a new size when auto-sized, and a repaint.
    void Changed();

    TsCheckCore core_;
};

extern template class TsCheckControl<fw::TCustomCheckBox>;
extern template class TsCheckControl<fw::TRadioButton>;

template <class Base>
template <class Self>
void TsCheckControl<Base>::PublishLook(fw::TPublisher<Self>& p) {
    p.Set("AnimatEvents", {"aeMouseEnter", "aeMouseLeave", "aeMouseDown", "aeMouseUp", "aeGlobalDef"},
          &Self::AnimatEvents, &Self::SetAnimatEvents)
        .SetDefault(AnimatEventBit(aeGlobalDef));
    p.template Object<TsCommonData>("SkinData", &Self::SkinData);
    p.Set("DisabledKind", {"dkBlended", "dkGrayed"}, &Self::DisabledKind, &Self::SetDisabledKind)
        .SetDefault(dkBlended);
}

template <class Base>
template <class Self>
void TsCheckControl<Base>::PublishLayout(fw::TPublisher<Self>& p) {
    p.Int("Margin", &Self::Margin, &Self::SetMargin).SetDefault(2);
    p.Bool("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).SetDefault(0);
    p.Bool("ShowFocus", &Self::ShowFocus, &Self::SetShowFocus).SetDefault(1);
    p.Int("TextIndent", &Self::TextIndent, &Self::SetTextIndent).SetDefault(0);
    p.Bool("WordWrap", &Self::WordWrap, &Self::SetWordWrap).SetDefault(0);
}

/// The check box painted from the skin (section CHECKBOX): its box from the skin's check images, from a
/// user glyph strip or from an image list (Images, ImgChecked, ImgUnchecked); hover and press fade. Use
/// it as the framework's TCheckBox: Caption, Checked, State, AllowGrayed, OnClick.
class TsCheckBox : public TsCheckControl<fw::TCustomCheckBox> {
    FW_CLASS(TsCheckBox, fw::TCustomCheckBox)
public:
    /// Makes the check box, owned by `AOwner`, with its skin state.
    explicit TsCheckBox(fw::TComponent* AOwner);
    /// Stops its fading and frees the image list's link.
    ~TsCheckBox() override;
    /// Forgets the image list when it is freed.
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;

    /// An image list whose images draw the box in place of the skin's (null: none).
    ///@{
    fw::TCustomImageList* Images() const { return images_; }
    void SetImages(fw::TCustomImageList* Value);
    ///@}
    /// The image of Images drawn as the checked box.
    ///@{
    int ImgChecked() const { return imgChecked_; }
    void SetImgChecked(int Value);
    ///@}
    /// The image of Images drawn as the unchecked box.
    ///@{
    int ImgUnchecked() const { return imgUnchecked_; }
    void SetImgUnchecked(int Value);
    ///@}

    /// The state to draw: 0 unchecked, 1 checked, 2 grayed.
    int DrawnState() const override;
    /// The skin's check image for a state (-1: none).
    int GlyphMaskIndex(int State) const override;
    /// Toggles the state at the end of a press.
    void Release() override;
    /// Draws the box from Images when they are set.
    bool DrawListGlyph(fw::TBitmap* Cache, const win::RECT& R, int Cell) override;
    /// The size of the Images box, when Images are set.
    bool ListGlyphSize(int& W, int& H) const override;

    static void Publish(fw::TPublisher<TsCheckBox>& p);

private:
    bool ListUsable() const;
    fw::TCustomImageList* images_ = nullptr;
    int imgChecked_ = 0;
    int imgUnchecked_ = 0;
};

/// The radio button painted from the skin (section RADIOBUTTON), with the check box's machinery. Use it
/// as the framework's TRadioButton: Caption, Checked, OnClick.
class TsRadioButton : public TsCheckControl<fw::TRadioButton> {
    FW_CLASS(TsRadioButton, fw::TRadioButton)
public:
    /// Makes the radio button, owned by `AOwner`, with its skin state.
    explicit TsRadioButton(fw::TComponent* AOwner);
    /// Stops its fading.
    ~TsRadioButton() override;
    /// May a click or the space key check the button? (A radio group's buttons veto here.)
    virtual bool CanModify() { return true; }

    /// The state to draw: 1 checked, 0 not.
    int DrawnState() const override { return Checked() ? 1 : 0; }
    /// Hands a check from the program to the window and takes the state.
    bool TakeSetCheck(fw::TMessage& Message) override;
    /// The skin's radio image for a state (-1: none).
    int GlyphMaskIndex(int State) const override;
    /// Checks the button at the end of a press (when CanModify allows).
    void Release() override;

    static void Publish(fw::TPublisher<TsRadioButton>& p);
};

// Makes the check box and the radio button known to form descriptions.
/// Makes TsCheckBox and TsRadioButton known to form descriptions (the library's start-up calls it).
void RegisterSkinnedCheckControls();

}  // namespace skin
