// Skinned number and time editors with up/down arrows.
//
// TsSpinButton is a windowed pair of arrow buttons (TsTimerSpeedButton, section
// "SPEEDBUTTON_SMALL") that repeat their click while held: one click at the press, the next after
// 400 ms, then one every 100 ms until the release or the loss of the mouse capture.
// TsBaseSpinEdit is a skinned edit (TsEdit, code 3, section "EDIT") with such a spin button at its
// right edge; it filters typed characters (IsValidChar) and sounds MessageBeep(0) for a refused
// one. On it: TsSpinEdit (an integer), TsDecimalSpinEdit (a value with fixed decimals) and
// TsTimePicker (hh:mm[:ss], each part stepped on its own).
#pragma once

#include <memory>

#include "framework/vcl/extctrls.h"
#include "skin/controls/skinned_edit.h"
#include "skin/controls/speed_button.h"

namespace skin {

class TsSpinButton;
class TsBaseSpinEdit;

namespace spin {

enum TTimeBtnStateBit : unsigned { tbFocusRect = 1, tbAllowTimer = 2 };
using TTimeBtnState = unsigned;

// An arrow of the spin button.
class TsTimerSpeedButton : public TsSpeedButton {
    FW_CLASS(TsTimerSpeedButton, TsSpeedButton)
public:
    static constexpr unsigned kFirstRepeat = 400;
    static constexpr unsigned kRepeat = 100;

    TsTimerSpeedButton(fw::TComponent* AOwner, TsSpinButton* SpinButton);
    ~TsTimerSpeedButton() override;

    TsSpinButton* SpinButton() const { return spinButton_; }
    TTimeBtnState TimeBtnState() const { return timeBtnState_; }
    void SetTimeBtnState(TTimeBtnState Value);
    bool Up() const { return up_; }
    void SetUp(bool Value) { up_ = Value; }
    // The repeat timer (null until the first press).
    fw::TTimer* RepeatTimer() const { return timer_.get(); }
    // Is the button held by the mouse?
    bool Held() const { return held_; }

    void PrepareCache() override;
    // Paints the button on DC at Point from its cache.
    void PaintTo(win::HDC DC, win::POINT Point);

protected:
    void Paint() override;
    void MouseDown(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) override;
    void MouseUp(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) override;

private:
    void TimerExpired(fw::TObject* Sender);
    void DrawArrow(fw::TCanvas* Canvas);
    fw::TColor ArrowColor();

    TsSpinButton* spinButton_;
    std::unique_ptr<fw::TTimer> timer_;
    TTimeBtnState timeBtnState_ = 0;
    bool up_ = false;
    bool held_ = false;
};

}  // namespace spin

class TsSpinButton : public fw::TWinControl {
    FW_CLASS(TsSpinButton, fw::TWinControl)
public:
    explicit TsSpinButton(fw::TComponent* AOwner);
    ~TsSpinButton() override;

    spin::TsTimerSpeedButton* UpButton() const { return upButton_; }
    spin::TsTimerSpeedButton* DownButton() const { return downButton_; }
    spin::TsTimerSpeedButton* FocusedButton() const { return focusedButton_; }
    fw::TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(fw::TWinControl* Value);
    // The spin edit that made the button (null for a free-standing one).
    TsBaseSpinEdit* SpinEdit() const { return spinEdit_; }
    void SetSpinEdit(TsBaseSpinEdit* Value) { spinEdit_ = Value; }
    fw::TBitmap* UpGlyph() const;
    void SetUpGlyph(fw::TBitmap* Value);
    fw::TBitmap* DownGlyph() const;
    void SetDownGlyph(fw::TBitmap* Value);

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void WndProc(fw::TMessage& Message) override;
    void Loaded() override;
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;
    void PaintTo(win::HDC DC, win::POINT Point);

    fw::TNotifyEvent OnUpClick;
    fw::TNotifyEvent OnDownClick;

    static void Publish(fw::TPublisher<TsSpinButton>& p);

private:
    spin::TsTimerSpeedButton* CreateButton();
    void AdjustButtons(int& W, int& H);
    void BtnClick(fw::TObject* Sender);
    void BtnMouseDown(fw::TObject* Sender, fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y);
    void SetFocusBtn(spin::TsTimerSpeedButton* Btn);

    spin::TsTimerSpeedButton* upButton_ = nullptr;
    spin::TsTimerSpeedButton* downButton_ = nullptr;
    spin::TsTimerSpeedButton* focusedButton_ = nullptr;
    fw::TWinControl* focusControl_ = nullptr;
    TsBaseSpinEdit* spinEdit_ = nullptr;
};

class TsBaseSpinEdit : public TsEdit {
    FW_CLASS(TsBaseSpinEdit, TsEdit)
public:
    explicit TsBaseSpinEdit(fw::TComponent* AOwner);
    ~TsBaseSpinEdit() override;

    TsSpinButton* Button() const { return button_; }
    fw::TAlignment Alignment() const { return alignment_; }
    void SetAlignment(fw::TAlignment Value);
    bool EditorEnabled() const { return editorEnabled_; }
    void SetEditorEnabled(bool Value) { editorEnabled_ = Value; }

    virtual void UpClick(fw::TObject* Sender) = 0;
    virtual void DownClick(fw::TObject* Sender) = 0;
    // Tests a typed character; may clear it. False: refused.
    virtual bool IsValidChar(char& Key);

    void WndProc(fw::TMessage& Message) override;
    void Loaded() override;
    void PrepareCache() override;
    void PaintText() override;
    // Places the text's formatting rectangle left of the spin button.
    void SetEditRect();

    fw::TNotifyEvent OnUpClick;
    fw::TNotifyEvent OnDownClick;

    static void Publish(fw::TPublisher<TsBaseSpinEdit>& p);

protected:
    void CreateParams(fw::TCreateParams& Params) override;
    void CreateWnd() override;
    void KeyDown(win::WORD& Key, fw::TShiftState Shift) override;
    void KeyPress(char& Key) override;
    // A click on the up (Up) or down arrow: a read-only editor beeps and an assigned click event
    // runs instead; true when the editor steps its value itself.
    bool ClickSteps(bool Up);
    // A mouse wheel message the editor has to answer (not read-only, unanswered so far): true,
    // with the wheel's notches (positive away from the user).
    bool WheelNotches(const fw::TMessage& Message, int& Notches) const;

private:
    void PlaceButton();

    TsSpinButton* button_ = nullptr;
    fw::TAlignment alignment_ = fw::taLeftJustify;
    bool editorEnabled_ = true;
};

class TsSpinEdit : public TsBaseSpinEdit {
    FW_CLASS(TsSpinEdit, TsBaseSpinEdit)
public:
    explicit TsSpinEdit(fw::TComponent* AOwner);

    int Value() const;
    void SetValue(int V);
    int MinValue() const { return minValue_; }
    void SetMinValue(int V) { minValue_ = V; }
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int V) { maxValue_ = V; }
    int Increment() const { return increment_; }
    void SetIncrement(int V) { increment_ = V; }
    // The value kept within the limits (0 for MaxValue means no upper limit).
    int CheckValue(int V) const;

    void UpClick(fw::TObject* Sender) override;
    void DownClick(fw::TObject* Sender) override;
    bool IsValidChar(char& Key) override;
    void WndProc(fw::TMessage& Message) override;

    static void Publish(fw::TPublisher<TsSpinEdit>& p);

private:
    int minValue_ = 0;
    int maxValue_ = 0;
    int increment_ = 1;
};

class TsDecimalSpinEdit : public TsBaseSpinEdit {
    FW_CLASS(TsDecimalSpinEdit, TsBaseSpinEdit)
public:
    explicit TsDecimalSpinEdit(fw::TComponent* AOwner);

    double Value() const;
    void SetValue(double V);
    double MinValue() const { return minValue_; }
    void SetMinValue(double V) { minValue_ = V; }
    double MaxValue() const { return maxValue_; }
    void SetMaxValue(double V) { maxValue_ = V; }
    double Increment() const { return increment_; }
    void SetIncrement(double V) { increment_ = V; }
    int DecimalPlaces() const { return decimalPlaces_; }
    void SetDecimalPlaces(int V);
    bool UseSystemDecSeparator() const { return useSystemDecSeparator_; }
    void SetUseSystemDecSeparator(bool V) { useSystemDecSeparator_ = V; }
    double CheckValue(double V) const;

    void UpClick(fw::TObject* Sender) override;
    void DownClick(fw::TObject* Sender) override;
    bool IsValidChar(char& Key) override;
    void WndProc(fw::TMessage& Message) override;

    static void Publish(fw::TPublisher<TsDecimalSpinEdit>& p);

protected:
    void CreateWnd() override;
    // The typed text becomes the value.
    void Change() override;

private:
    void FormatText();
    void SetTextQuietly(const std::string& Text);

    double value_ = 0;
    double minValue_ = 0;
    double maxValue_ = 0;
    double increment_ = 1.0;
    int decimalPlaces_ = 2;
    bool useSystemDecSeparator_ = true;
    bool valueChanging_ = false;
    bool textChanging_ = false;
};

enum TmvTimePortion { tvHours, tvMinutes, tvSeconds };

class TsTimePicker : public TsBaseSpinEdit {
    FW_CLASS(TsTimePicker, TsBaseSpinEdit)
public:
    explicit TsTimePicker(fw::TComponent* AOwner);

    fw::TDateTime Value() const;
    void SetValue(fw::TDateTime V);
    bool ShowSeconds() const { return showSeconds_; }
    void SetShowSeconds(bool V);
    bool Use12Hour() const { return use12Hour_; }
    void SetUse12Hour(bool V);
    bool DoBeep() const { return doBeep_; }
    void SetDoBeep(bool V) { doBeep_ = V; }
    // The caret position, 1 .. TextLength.
    int Pos() const { return pos_; }
    int TextLength() const { return showSeconds_ ? 8 : 5; }
    std::string EmptyText() const { return showSeconds_ ? "00:00:00" : "00:00"; }
    fw::TDateTime CheckValue(fw::TDateTime V) const { return V >= 0 ? V : 0; }

    void UpClick(fw::TObject* Sender) override;
    void DownClick(fw::TObject* Sender) override;
    bool IsValidChar(char& Key) override;
    void WndProc(fw::TMessage& Message) override;
    void Loaded() override;

    static void Publish(fw::TPublisher<TsTimePicker>& p);

protected:
    void KeyDown(win::WORD& Key, fw::TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void MouseUp(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) override;

private:
    std::string ValueText() const;
    void DecodeValue();
    int Sec() const { return showSeconds_ ? second_ : 0; }
    void SetHour(int H);
    void SetMin(int M);
    void SetSec(int S);
    void Step(int Delta);
    TmvTimePortion Portion();
    void SetPos(int P, bool Highlight);
    void HighlightPos(int P);
    void IncPos();
    void ReplaceAtPos(int P, char Ch);
    bool WholeTextSelected();

    bool showSeconds_ = true;
    bool use12Hour_ = false;
    bool doBeep_ = false;
    int hour_ = 0;
    int min_ = 0;
    int second_ = 0;
    int pos_ = 1;
    int hourModulus_ = 24;
};

// Makes the spin editors known to form descriptions.
void RegisterSpinEdits();

}  // namespace skin
