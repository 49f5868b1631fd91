// Numeric edits: TsCustomNumEdit is a combo edit that holds a number. It accepts only keys that keep
// its text a valid number within its limits and its decimal places (refused keys sound
// MessageBeep(0) when BeepOnError), shows the value in DisplayFormat while it does not have the
// focus, and opens the popup calculator from its button. TsCalcEdit is the published form with the
// calculator glyph; TsCurrencyEdit is the same edit without a button and without the popup.
//
// The calculator lives with the compound controls: the edit opens it through the popup calculator
// service (skin/core/services.h).
#pragma once

#include <string>

#include "skin/controls/combo_edit.h"

namespace skin {

/// A skinned combo edit that holds a number: it takes only keys that keep its text a number within its
/// limits and decimal places, shows the value in DisplayFormat while it does not have the focus, and
/// its button opens a skinned calculator. TsCalcEdit and TsCurrencyEdit publish it.
class TsCustomNumEdit : public TsCustomComboEdit {
    FW_CLASS(TsCustomNumEdit, TsCustomComboEdit)
public:
    /// Makes the edit, owned by `AOwner`, holding 0.
    explicit TsCustomNumEdit(fw::TComponent* AOwner);
    /// Frees the calculator popup.
    ~TsCustomNumEdit() override;

    /// The combo edit's message path: hover, focus (the display format goes while focused) and the
    /// checks on leaving (CheckOnExit).
    void WndProc(fw::TMessage& Message) override;

    /// The value; reading it first takes the typed text (a text that does not convert gives
    /// MinValue).
    double Value();
    /// Sets the value (kept within the limits) and writes it into the text.
    void SetValue(double Value);
    /// The value as last taken, without reading the text.
    double StoredValue() const { return value_; }
    /// Value truncated toward zero.
    long long AsInteger();
    /// The smallest value (see CheckValue for how the limits combine).
    ///@{
    double MinValue() const { return minValue_; }
    void SetMinValue(double Value);
    ///@}
    /// The largest value (see CheckValue for how the limits combine).
    ///@{
    double MaxValue() const { return maxValue_; }
    void SetMaxValue(double Value);
    ///@}
    /// How many decimals can be typed and are kept; setting it reformats the text.
    ///@{
    unsigned DecimalPlaces() const { return decimalPlaces_; }
    void SetDecimalPlaces(unsigned Value);
    ///@}
    /// The format of the value while the edit does not have the focus, as FormatFloat takes it (by
    /// default groups of thousands and two decimals; empty: plain); setting it repaints.
    ///@{
    const std::string& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const std::string& Value);
    ///@}
    /// Alignment of the text painted while the edit is not active (the native edit stays left).
    fw::TAlignment Alignment() const { return numAlignment_; }
    /// Aligns the painted text as `Value` says and repaints.
    void SetAlignment(fw::TAlignment Value);
    /// Whether a refused key beeps.
    ///@{
    bool BeepOnError() const { return beepOnError_; }
    void SetBeepOnError(bool Value) { beepOnError_ = Value; }
    ///@}
    /// Whether leaving the edit puts the value within the limits.
    ///@{
    bool CheckOnExit() const { return checkOnExit_; }
    void SetCheckOnExit(bool Value) { checkOnExit_ = Value; }
    ///@}
    /// True while the edit has the focus.
    bool IsFocused() const { return focused_; }

    /// The edit text without "?", carriage returns and line feeds.
    std::string GetText() const override;
    /// Takes a number (display or typed form); EConvertError for a text that is no number.
    void SetText(const std::string& Value) override;
    /// Value 0 (within the limits).
    void Clear();
    /// The text back to the value, all selected.
    virtual void Reset();
    /// The limit rule: equal limits none; MinValue < MaxValue both; otherwise only the one that is
    /// not 0 (none when both are set).
    double CheckValue(double X) const;
    /// A display or typed text as a text StrToFloat takes (separators, blanks, "" and "-").
    static std::string TextToValText(const std::string& S);

    /// Writes the value into the text with DecimalPlaces decimals.
    virtual void DataChanged();
    /// The display format used when DisplayFormat is empty.
    virtual std::string DefFormat() const;
    /// Whether typing `Key` keeps the text a number within the limits and decimal places.
    virtual bool IsValidChar(char Key);
    /// The text shown: the typed text while focused, else the value in DisplayFormat.
    virtual std::string GetDisplayText();

    /// Writes the display text over the cache, aligned by Alignment while the edit is not active.
    void PaintText() override;
    /// Opens the calculator (through CalcPopupHook) under the edit.
    void PopupWindowShow() override;

    static void Publish(fw::TPublisher<TsCustomNumEdit>& p);

protected:
    void Change() override;
    void KeyPress(char& Key) override;
    virtual void ReformatEditText();

private:
    // Text to value.
    void UpdateData();
    void SetFocused(bool Value);
    void Enter(fw::TMessage& Message);
    void Exit(fw::TMessage& Message);
    void Paste(fw::TMessage& Message);
    void Refuse();
    // The edit text as the combo edit holds it.
    std::string RawText() const { return TsCustomComboEdit::GetText(); }
    void SetRawText(const std::string& S) { TsCustomComboEdit::SetText(S); }
    void PopupClosed(fw::TObject*, fw::TCloseAction&) {}

    fw::TAlignment numAlignment_ = fw::taRightJustify;
    bool focused_ = false;
    double value_ = 0;
    double minValue_ = 0;
    double maxValue_ = 0;
    unsigned decimalPlaces_ = 2;
    bool beepOnError_ = true;
    bool checkOnExit_ = false;
    bool formatOnEditing_ = false;
    bool formatting_ = false;
    bool pasting_ = false;
    std::string displayFormat_;
};

/// The skinned numeric edit with the calculator button.
class TsCalcEdit : public TsCustomNumEdit {
    FW_CLASS(TsCalcEdit, TsCustomNumEdit)
public:
    /// Makes the edit, owned by `AOwner`, with the calculator glyph on its button.
    explicit TsCalcEdit(fw::TComponent* AOwner);
};

/// The skinned numeric edit without a button or popup, for amounts typed directly.
class TsCurrencyEdit : public TsCustomNumEdit {
    FW_CLASS(TsCurrencyEdit, TsCustomNumEdit)
public:
    /// Makes the edit, owned by `AOwner`, without a button.
    explicit TsCurrencyEdit(fw::TComponent* AOwner);
    /// Does nothing: a currency edit has no popup.
    void PopupWindowShow() override {}

protected:
    void CreateParams(fw::TCreateParams& Params) override;
};

// Registers the numeric edits for form descriptions.
/// Makes the numeric edits known to form descriptions (the library's start-up calls it).
void RegisterNumEdits();

}  // namespace skin
