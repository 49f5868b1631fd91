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
#include <optional>

#include "framework/vcl/extctrls.h"
#include "skin/controls/skinned_edit.h"
#include "skin/controls/speed_button.h"

namespace skin {

class TsSpinButton;
class TsBaseSpinEdit;

namespace spin {

/// Options of a spin arrow: draw a focus rectangle, repeat while held.
enum TTimeBtnStateBit : unsigned { tbFocusRect = 1, tbAllowTimer = 2 };
/// A set of TTimeBtnStateBit options.
using TTimeBtnState = unsigned;

/// A skinned speed button that repeats its click while it is held down.
/// An arrow of the spin button.
class TsTimerSpeedButton : public TsSpeedButton {
    FW_CLASS(TsTimerSpeedButton, TsSpeedButton)
public:
    /// How long the button is held before its click repeats, in milliseconds.
    static constexpr unsigned kFirstRepeat = 400;
    /// The time between repeated clicks while it is held, in milliseconds.
    static constexpr unsigned kRepeat = 100;

    /// Makes an arrow of `SpinButton`, owned by `AOwner`.
    TsTimerSpeedButton(fw::TComponent* AOwner, TsSpinButton* SpinButton);
    /// Stops the repeat timer.
    ~TsTimerSpeedButton() override;

    /// The spin button this arrow belongs to.
    TsSpinButton* SpinButton() const { return spinButton_; }
    /// The arrow's options (focus rectangle, repeat while held).
    ///@{
    TTimeBtnState TimeBtnState() const { return timeBtnState_; }
    void SetTimeBtnState(TTimeBtnState Value);
    ///@}
    /// Whether this is the up arrow.
    ///@{
    bool Up() const { return up_; }
    void SetUp(bool Value) { up_ = Value; }
    ///@}
    /// The repeat timer (null until the first press).
    fw::TTimer* RepeatTimer() const { return timer_.get(); }
    /// Is the button held by the mouse?
    bool Held() const { return held_; }

    /// Rebuilds the arrow's cache image in its present state.
    void PrepareCache() override;
    /// Paints the button on DC at Point from its cache.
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

/// A pair of skinned arrow buttons, one above the other, that step a value: give FocusControl the
/// control they serve and handle OnUpClick and OnDownClick.
class TsSpinButton : public fw::TWinControl {
    FW_CLASS(TsSpinButton, fw::TWinControl)
public:
    /// Makes the spin button, owned by `AOwner`, with its two arrows.
    explicit TsSpinButton(fw::TComponent* AOwner);
    /// Frees its arrows.
    ~TsSpinButton() override;

    /// The upper arrow.
    spin::TsTimerSpeedButton* UpButton() const { return upButton_; }
    /// The lower arrow.
    spin::TsTimerSpeedButton* DownButton() const { return downButton_; }
    /// The arrow that has the keyboard's attention, or null.
    spin::TsTimerSpeedButton* FocusedButton() const { return focusedButton_; }
    /// The control that takes the focus when an arrow is clicked (null: none).
    ///@{
    fw::TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(fw::TWinControl* Value);
    ///@}
    /// The spin edit that made the button (null for a free-standing one).
    TsBaseSpinEdit* SpinEdit() const { return spinEdit_; }
    /// Tells the button which spin edit made it.
    void SetSpinEdit(TsBaseSpinEdit* Value) { spinEdit_ = Value; }
    /// A picture of your own for the upper arrow (empty: the skin's); the setter copies it.
    ///@{
    fw::TBitmap* UpGlyph() const;
    void SetUpGlyph(fw::TBitmap* Value);
    ///@}
    /// A picture of your own for the lower arrow (empty: the skin's); the setter copies it.
    ///@{
    fw::TBitmap* DownGlyph() const;
    void SetDownGlyph(fw::TBitmap* Value);
    ///@}

    /// Moves and sizes the button, splitting its height between the two arrows.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    /// The control's message path, with the skin commands passed to the arrows.
    void WndProc(fw::TMessage& Message) override;
    /// Called after a form description set the properties: lays out the arrows.
    void Loaded() override;
    /// Forgets FocusControl when it is freed.
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;
    /// Paints both arrows on DC at Point from their caches.
    void PaintTo(win::HDC DC, win::POINT Point);

    /// Fired when the upper arrow is clicked (and repeatedly while it is held).
    fw::TNotifyEvent OnUpClick;
    /// Fired when the lower arrow is clicked (and repeatedly while it is held).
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

/// What the skinned spin edits share: a TsEdit with a TsSpinButton at its right whose arrows step
/// the value.
class TsBaseSpinEdit : public TsEdit {
    FW_CLASS(TsBaseSpinEdit, TsEdit)
public:
    /// Makes the edit, owned by `AOwner`, with its spin button.
    explicit TsBaseSpinEdit(fw::TComponent* AOwner);
    /// Frees the spin button.
    ~TsBaseSpinEdit() override;

    /// The spin button at the edit's right.
    TsSpinButton* Button() const { return button_; }
    /// How the text stands in the field: left, centred or right.
    ///@{
    fw::TAlignment Alignment() const { return alignment_; }
    void SetAlignment(fw::TAlignment Value);
    ///@}
    /// Whether the value can be typed (true) or only stepped with the arrows.
    ///@{
    bool EditorEnabled() const { return editorEnabled_; }
    void SetEditorEnabled(bool Value) { editorEnabled_ = Value; }
    ///@}

    /// Steps the value up (the upper arrow, the up key).
    virtual void UpClick(fw::TObject* Sender) = 0;
    /// Steps the value down (the lower arrow, the down key).
    virtual void DownClick(fw::TObject* Sender) = 0;
    /// Tests a typed character; may clear it. False: refused.
    virtual bool IsValidChar(char& Key);

    /// The edit's message path; cut and paste are refused while the value cannot be typed.
    void WndProc(fw::TMessage& Message) override;
    /// Called after a form description set the properties: places the spin button.
    void Loaded() override;
    /// Rebuilds the cache image of the field and the spin button.
    void PrepareCache() override;
    /// Writes the value over the cache while the native edit does not paint it.
    void PaintText() override;
    /// Places the text's formatting rectangle left of the spin button.
    void SetEditRect();

    /// Fired when the value is stepped up.
    fw::TNotifyEvent OnUpClick;
    /// Fired when the value is stepped down.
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
    // The program's OnMouseWheel first, as the framework's grid, trees and lists have it: a wheel
    // its handler did not take steps the value by the wheel's notches (WheelStep), unless the
    // editor is read-only.
    bool DoMouseWheel(fw::TShiftState Shift, int WheelDelta, win::POINT MousePos) override;
    // Steps the value by `Notches` increments (positive: up, the wheel turned away from the user);
    // false for an editor that the wheel does not step (the wheel is then not taken).
    virtual bool WheelStep(int Notches);

private:
    void PlaceButton();

    TsSpinButton* button_ = nullptr;
    fw::TAlignment alignment_ = fw::taLeftJustify;
    bool editorEnabled_ = true;
};

/// A skinned edit for a whole number between MinValue and MaxValue, stepped by Increment.
class TsSpinEdit : public TsBaseSpinEdit {
    FW_CLASS(TsSpinEdit, TsBaseSpinEdit)
public:
    /// Makes the edit, owned by `AOwner`, showing 0.
    explicit TsSpinEdit(fw::TComponent* AOwner);

    /// The number shown, kept within the limits; setting it rewrites the text.
    ///@{
    int Value() const;
    void SetValue(int V);
    ///@}
    /// The smallest value.
    ///@{
    int MinValue() const { return minValue_; }
    void SetMinValue(int V) { minValue_ = V; }
    ///@}
    /// The largest value (0: no upper limit).
    ///@{
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int V) { maxValue_ = V; }
    ///@}
    /// How much an arrow click steps the value.
    ///@{
    int Increment() const { return increment_; }
    void SetIncrement(int V) { increment_ = V; }
    ///@}
    /// The value kept within the limits (0 for MaxValue means no upper limit).
    int CheckValue(int V) const;

    /// Adds Increment to the value.
    void UpClick(fw::TObject* Sender) override;
    /// Takes Increment from the value.
    void DownClick(fw::TObject* Sender) override;
    /// Refuses Enter, and every key that would change the text while EditorEnabled is off.
    bool IsValidChar(char& Key) override;
    /// The spin edit's message path: leaving the field puts the value within the limits.
    void WndProc(fw::TMessage& Message) override;
    /// Called after a form description set the properties: a Value read with them is shown, within
    /// the limits read with it.
    void Loaded() override;

    static void Publish(fw::TPublisher<TsSpinEdit>& p);

protected:
    bool WheelStep(int Notches) override;

private:
    int minValue_ = 0;
    int maxValue_ = 0;
    int increment_ = 1;
    std::optional<int> loadedValue_;  // a Value read from a description, shown once loading ends
};

/// A skinned edit for a decimal number between MinValue and MaxValue, stepped by Increment and shown
/// with DecimalPlaces decimals.
class TsDecimalSpinEdit : public TsBaseSpinEdit {
    FW_CLASS(TsDecimalSpinEdit, TsBaseSpinEdit)
public:
    /// Makes the edit, owned by `AOwner`, showing 0.
    explicit TsDecimalSpinEdit(fw::TComponent* AOwner);

    /// The number shown, kept within the limits; setting it rewrites the text.
    ///@{
    double Value() const;
    void SetValue(double V);
    ///@}
    /// The smallest value (0: no lower limit).
    ///@{
    double MinValue() const { return minValue_; }
    void SetMinValue(double V) { minValue_ = V; }
    ///@}
    /// The largest value (0: no upper limit).
    ///@{
    double MaxValue() const { return maxValue_; }
    void SetMaxValue(double V) { maxValue_ = V; }
    ///@}
    /// How much an arrow click steps the value.
    ///@{
    double Increment() const { return increment_; }
    void SetIncrement(double V) { increment_ = V; }
    ///@}
    /// How many decimals the value shows; setting it rewrites the text.
    ///@{
    int DecimalPlaces() const { return decimalPlaces_; }
    void SetDecimalPlaces(int V);
    ///@}
    /// Whether the decimal separator is the system's (true) or either ',' or '.'.
    ///@{
    bool UseSystemDecSeparator() const { return useSystemDecSeparator_; }
    void SetUseSystemDecSeparator(bool V) { useSystemDecSeparator_ = V; }
    ///@}
    /// The value kept within the limits.
    double CheckValue(double V) const;

    /// Adds Increment to the value.
    void UpClick(fw::TObject* Sender) override;
    /// Takes Increment from the value.
    void DownClick(fw::TObject* Sender) override;
    /// Accepts digits, a sign, the decimal separator (the system's with UseSystemDecSeparator, else ','
    /// or '.') and control keys.
    bool IsValidChar(char& Key) override;
    /// The spin edit's message path: leaving the field puts the value within the limits.
    void WndProc(fw::TMessage& Message) override;
    /// Called after a form description set the properties: a Value read with them is kept within the
    /// limits read with it.
    void Loaded() override;

    static void Publish(fw::TPublisher<TsDecimalSpinEdit>& p);

protected:
    bool WheelStep(int Notches) override;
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
    bool valueLoaded_ = false;  // a Value was read from a description
};

/// The part of a time a time picker's arrows step: hours, minutes or seconds.
enum TmvTimePortion { tvHours, tvMinutes, tvSeconds };

/// A skinned edit for a time of day (hours, minutes and optionally seconds); the arrows step the part
/// under the caret.
class TsTimePicker : public TsBaseSpinEdit {
    FW_CLASS(TsTimePicker, TsBaseSpinEdit)
public:
    /// Makes the time picker, owned by `AOwner`, showing 00:00:00.
    explicit TsTimePicker(fw::TComponent* AOwner);

    /// The time shown (the fraction of a day); setting it rewrites the text.
    ///@{
    fw::TDateTime Value() const;
    void SetValue(fw::TDateTime V);
    ///@}
    /// Whether the seconds show ("hh:mm:ss" rather than "hh:mm").
    ///@{
    bool ShowSeconds() const { return showSeconds_; }
    void SetShowSeconds(bool V);
    ///@}
    /// Whether the hours step round 12 rather than 24.
    ///@{
    bool Use12Hour() const { return use12Hour_; }
    void SetUse12Hour(bool V);
    ///@}
    /// Whether a refused key beeps.
    ///@{
    bool DoBeep() const { return doBeep_; }
    void SetDoBeep(bool V) { doBeep_ = V; }
    ///@}
    /// The caret position, 1 .. TextLength.
    int Pos() const { return pos_; }
    /// How many characters the time takes (8 with seconds, else 5).
    int TextLength() const { return showSeconds_ ? 8 : 5; }
    /// The text of midnight in the present format.
    std::string EmptyText() const { return showSeconds_ ? "00:00:00" : "00:00"; }
    /// The time kept from going negative.
    fw::TDateTime CheckValue(fw::TDateTime V) const { return V >= 0 ? V : 0; }

    /// Steps the part under the caret up (an assigned OnUpClick runs instead).
    void UpClick(fw::TObject* Sender) override;
    /// Steps the part under the caret down (an assigned OnDownClick runs instead).
    void DownClick(fw::TObject* Sender) override;
    /// Accepts a digit that fits the part under the caret (none while EditorEnabled is off).
    bool IsValidChar(char& Key) override;
    /// The picker's message path; leaving the field puts a negative time right.
    void WndProc(fw::TMessage& Message) override;
    /// Called after a form description set the properties: shows the time read with them (a Value,
    /// Date or Time) in its format.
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
    void Arrow(bool Up);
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
    bool valueLoaded_ = false;  // a time was read from a description
};

// Makes the spin editors known to form descriptions.
/// Makes the skinned spin edits known to form descriptions (the library's start-up calls it).
void RegisterSpinEdits();

}  // namespace skin
