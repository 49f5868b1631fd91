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
#include "skin/core/common_data.h"
#include "skin/graphics/cache_paint.h"

namespace skin {

// What the shared code asks of a check box or a radio button.
class TsCheckHost {
public:
    // The check state to draw: 0 unchecked, 1 checked, 2 grayed.
    virtual int DrawnState() const = 0;
    // The skin glyph's mask index for a check state (-1 none).
    virtual int GlyphMaskIndex(int State) const = 0;
    // The release of a press: toggles (check box) or checks (radio button).
    virtual void Release() = 0;
    // Draws an image-list glyph when the control has one; false otherwise.
    virtual bool DrawListGlyph(fw::TBitmap*, const win::RECT&, int) { return false; }
    // The size of an image-list glyph when one is used.
    virtual bool ListGlyphSize(int&, int&) const { return false; }
    virtual void InheritedWndProc(fw::TMessage& Message) = 0;
    virtual fw::TLeftRight AlignmentOfBox() const = 0;
    // BM_SETCHECK reaching the skinned control: a radio button hands it to its window and takes
    // the state (true); a check box keeps it from its window (false).
    virtual bool TakeSetCheck(fw::TMessage&) { return false; }
    // Runs the control's mouse or key event of a swallowed mouse or key message.
    virtual void FireEvent(fw::TMessage& Message) = 0;
    // The control's AdjustSize.
    virtual void AdjustHostSize() = 0;

protected:
    ~TsCheckHost() = default;
};

class TsCheckCore {
public:
    TsCheckCore(fw::TButtonControl* Host, TsCheckHost* Check, int CtrlCode);
    ~TsCheckCore();
    TsCheckCore(const TsCheckCore&) = delete;
    TsCheckCore& operator=(const TsCheckCore&) = delete;

    void WndProc(fw::TMessage& Message);
    void PrepareCache();
    // The glyph rectangle (the box) in client coordinates.
    win::RECT CheckRect() const;
    bool CanAutoSize(int& NewWidth, int& NewHeight);
    // The user glyph of the current check state, null when empty.
    fw::TBitmap* Glyph() const;
    int GlyphWidth() const;
    int GlyphHeight() const;
    void StopFade() { StopFading(FadeTimer, SkinData.get()); }
    bool Active() const;  // drawn hot: active and not read-only

    fw::TButtonControl* Host;
    TsCheckHost* Check;
    std::unique_ptr<TsCommonData> SkinData;
    std::unique_ptr<fw::TBitmap> GlyphChecked = std::make_unique<fw::TBitmap>();
    std::unique_ptr<fw::TBitmap> GlyphUnChecked = std::make_unique<fw::TBitmap>();
    TsFadeTimer* FadeTimer = nullptr;
    TmvAnimatEvents AnimatEvents = AnimatEventBit(aeGlobalDef);
    TsDisabledKind DisabledKind = dkBlended;
    int Margin = 2;
    int TextIndent = 0;
    bool ShowFocus = true;
    bool WordWrap = false;
    bool ReadOnly = false;
    bool Pressed = false;

private:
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

// The drawn-state override of every skinned check box (0 unchecked, 1 checked, 2 grayed; -1 off).
extern int PaintState;

// What a check box and a radio button share over their framework class: the core, the window
// procedure, the layout properties and the events of swallowed mouse and key messages.
template <class Base>
class TsCheckControl : public Base, public TsCheckHost {
public:
    TsCheckControl(fw::TComponent* AOwner, int CtrlCode) : Base(AOwner), core_(this, this, CtrlCode) {}
    void WndProc(fw::TMessage& Message) override { core_.WndProc(Message); }
    void Loaded() override;
    bool CanAutoSize(int& NewWidth, int& NewHeight) override {
        return core_.CanAutoSize(NewWidth, NewHeight);
    }

    TsCommonData* SkinData() const { return core_.SkinData.get(); }
    TsCheckCore& Core() { return core_; }
    int Margin() const { return core_.Margin; }
    void SetMargin(int Value);
    int TextIndent() const { return core_.TextIndent; }
    void SetTextIndent(int Value);
    bool ShowFocus() const { return core_.ShowFocus; }
    void SetShowFocus(bool Value);
    bool WordWrap() const { return core_.WordWrap; }
    void SetWordWrap(bool Value);
    bool ReadOnly() const { return core_.ReadOnly; }
    void SetReadOnly(bool Value) { core_.ReadOnly = Value; }
    TsDisabledKind DisabledKind() const { return core_.DisabledKind; }
    void SetDisabledKind(TsDisabledKind Value);
    TmvAnimatEvents AnimatEvents() const { return core_.AnimatEvents; }
    void SetAnimatEvents(TmvAnimatEvents Value) { core_.AnimatEvents = Value; }
    fw::TBitmap* GlyphChecked() const { return core_.GlyphChecked.get(); }
    void SetGlyphChecked(fw::TBitmap* Value);
    fw::TBitmap* GlyphUnChecked() const { return core_.GlyphUnChecked.get(); }
    void SetGlyphUnChecked(fw::TBitmap* Value);
    win::RECT CheckRect() const { return core_.CheckRect(); }

    void InheritedWndProc(fw::TMessage& Message) override { Base::WndProc(Message); }
    fw::TLeftRight AlignmentOfBox() const override { return this->Alignment(); }
    void FireEvent(fw::TMessage& Message) override;
    void AdjustHostSize() override { this->AdjustSize(); }

protected:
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

class TsCheckBox : public TsCheckControl<fw::TCustomCheckBox> {
    FW_CLASS(TsCheckBox, fw::TCustomCheckBox)
public:
    explicit TsCheckBox(fw::TComponent* AOwner);
    ~TsCheckBox() override;
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;

    fw::TCustomImageList* Images() const { return images_; }
    void SetImages(fw::TCustomImageList* Value);
    int ImgChecked() const { return imgChecked_; }
    void SetImgChecked(int Value);
    int ImgUnchecked() const { return imgUnchecked_; }
    void SetImgUnchecked(int Value);

    int DrawnState() const override;
    int GlyphMaskIndex(int State) const override;
    void Release() override;
    bool DrawListGlyph(fw::TBitmap* Cache, const win::RECT& R, int Cell) override;
    bool ListGlyphSize(int& W, int& H) const override;

    static void Publish(fw::TPublisher<TsCheckBox>& p);

private:
    bool ListUsable() const;
    fw::TCustomImageList* images_ = nullptr;
    int imgChecked_ = 0;
    int imgUnchecked_ = 0;
};

class TsRadioButton : public TsCheckControl<fw::TRadioButton> {
    FW_CLASS(TsRadioButton, fw::TRadioButton)
public:
    explicit TsRadioButton(fw::TComponent* AOwner);
    ~TsRadioButton() override;
    // May a click or the space key check the button? (A radio group's buttons veto here.)
    virtual bool CanModify() { return true; }

    int DrawnState() const override { return Checked() ? 1 : 0; }
    bool TakeSetCheck(fw::TMessage& Message) override;
    int GlyphMaskIndex(int State) const override;
    void Release() override;

    static void Publish(fw::TPublisher<TsRadioButton>& p);
};

// Makes the check box and the radio button known to form descriptions.
void RegisterSkinnedCheckControls();

}  // namespace skin
