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

class TsCustomNumEdit : public TsCustomComboEdit {
    FW_CLASS(TsCustomNumEdit, TsCustomComboEdit)
public:
    explicit TsCustomNumEdit(fw::TComponent* AOwner);
    ~TsCustomNumEdit() override;

    void WndProc(fw::TMessage& Message) override;

    // The value; reading it first takes the typed text (a text that does not convert gives
    // MinValue).
    double Value();
    void SetValue(double Value);
    // The value as last taken, without reading the text.
    double StoredValue() const { return value_; }
    // Value truncated toward zero.
    long long AsInteger();
    double MinValue() const { return minValue_; }
    void SetMinValue(double Value);
    double MaxValue() const { return maxValue_; }
    void SetMaxValue(double Value);
    unsigned DecimalPlaces() const { return decimalPlaces_; }
    void SetDecimalPlaces(unsigned Value);
    const std::string& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const std::string& Value);
    // Alignment of the text painted while the edit is not active (the native edit stays left).
    fw::TAlignment Alignment() const { return numAlignment_; }
    void SetAlignment(fw::TAlignment Value);
    bool BeepOnError() const { return beepOnError_; }
    void SetBeepOnError(bool Value) { beepOnError_ = Value; }
    bool CheckOnExit() const { return checkOnExit_; }
    void SetCheckOnExit(bool Value) { checkOnExit_ = Value; }
    bool IsFocused() const { return focused_; }

    // The edit text without "?", carriage returns and line feeds.
    std::string GetText() const override;
    // Takes a number (display or typed form); EConvertError for a text that is no number.
    void SetText(const std::string& Value) override;
    // Value 0 (within the limits).
    void Clear();
    // The text back to the value, all selected.
    virtual void Reset();
    // The limit rule: equal limits none; MinValue < MaxValue both; otherwise only the one that is
    // not 0 (none when both are set).
    double CheckValue(double X) const;
    // A display or typed text as a text StrToFloat takes (separators, blanks, "" and "-").
    static std::string TextToValText(const std::string& S);

    virtual void DataChanged();
    virtual std::string DefFormat() const;
    virtual bool IsValidChar(char Key);
    virtual std::string GetDisplayText();

    void PaintText() override;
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

class TsCalcEdit : public TsCustomNumEdit {
    FW_CLASS(TsCalcEdit, TsCustomNumEdit)
public:
    explicit TsCalcEdit(fw::TComponent* AOwner);
};

class TsCurrencyEdit : public TsCustomNumEdit {
    FW_CLASS(TsCurrencyEdit, TsCustomNumEdit)
public:
    explicit TsCurrencyEdit(fw::TComponent* AOwner);
    void PopupWindowShow() override {}

protected:
    void CreateParams(fw::TCreateParams& Params) override;
};

// Registers the numeric edits for form descriptions.
void RegisterNumEdits();

}  // namespace skin
