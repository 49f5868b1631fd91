// TsCalcForm: the small calculator that a numeric edit opens below itself. A borderless popup form
// (form description "TsCalcForm") of skinned panels and speed buttons; every key typed into it and
// every button goes through one key interpreter, CalcKey, a state machine over the displayed text.
// "=" (or Enter right after an operator) writes the result into the edit that opened it.
#pragma once

#include <string>

#include "framework/vcl/menus.h"
#include "skin/compound/popup_form.h"

namespace fw {
class TPopupMenu;
}

namespace skin {

class TsPanel;
class TsDragBar;
class TsSpeedButton;
class TsCustomNumEdit;

/// The small calculator a numeric edit opens below itself: a borderless popup form of skinned panels and
/// speed buttons, every key and button going through CalcKey; "=" writes the result into the edit that opened
/// it. The edit (or the library's popup service) owns it.
class TsCalcForm : public TsPopupForm {
    FW_CLASS(TsCalcForm, TsPopupForm)
public:
    // Status values.
    static constexpr int csFirst = 0;  ///< The next digit starts a new number.
    static constexpr int csValid = 1;  ///< A number is being typed.
    static constexpr int csError = 2;  ///< The display shows "Error" until the next key clears it.

    /// Makes the form from its form description, owned by AOwner.
    explicit TsCalcForm(fw::TComponent* AOwner);

    /// Interprets one key: a digit, the decimal separator, an operator (+ - * / %), "=" or Enter, Esc,
    /// Backspace, the sign, 'C' and the memory keys; the display and the status follow.
    void CalcKey(char Key);
    /// Starts a new number (display "0") when the status is csFirst.
    void CheckFirst();
    /// Clears the display to 0, the pending operator too.
    void Clear();
    /// Shows "Error", beeps when BeepOnError and fires OnError.
    void Error();
    /// The displayed number (0 when the display holds no number).
    double GetDisplay() const;
    /// Shows the number X, with Precision significant digits (at least 2).
    void SetDisplay(double X);
    /// Shows S (the form's own caption stays SetCaption).
    void SetDisplayText(const std::string& S);
    /// Shows "M" beside the display while the memory holds a number other than 0.
    void UpdateMemoryLabel();
    /// Copies the displayed text to the clipboard.
    void Copy();
    /// Shows the number on the clipboard (currency signs dropped), "0" when it holds none.
    void Paste();

    /// The text the display shows.
    const std::string& DisplayText() const { return displayText_; }
    /// The number in the calculator's memory.
    double Memory() const { return memory_; }
    /// The number of significant digits shown (the numeric edit sets 16).
    ///@{
    int Precision() const { return precision_; }
    void SetPrecision(int Value) { precision_ = Value; }
    ///@}
    /// Whether an error beeps.
    ///@{
    bool BeepOnError() const { return beepOnError_; }
    void SetBeepOnError(bool Value) { beepOnError_ = Value; }
    ///@}
    /// Where typing stands: csFirst, csValid or csError.
    int Status() const { return status_; }
    /// The pending operator ('=' when none).
    char Operator() const { return operator_; }
    /// The number before the pending operator.
    double Operand() const { return operand_; }
    /// The numeric edit that opened the calculator and takes the result; not owned (the form hears of its
    /// end).
    ///@{
    TsCustomNumEdit* Edit() const { return edit_; }
    void SetEdit(TsCustomNumEdit* Value);
    ///@}

    /// Memory buttons: clear, recall, store, add.
    /// Clears the memory.
    void MemoryClear();
    /// Shows the memory's number.
    void MemoryRecall();
    /// Stores the displayed number in the memory.
    void MemoryStore();
    /// Adds the displayed number to the memory.
    void MemoryAdd();

    /// Optional hooks; nothing in the library assigns them.
    /// Fired on an error, on OK, on Cancel, when a result was written, when the displayed text changed and
    /// when the display showed a new number.
    ///@{
    fw::TNotifyEvent OnError, OnOk, OnCancel, OnResult, OnTextChange, OnDisplayChange;
    ///@}
    /// Fired with every key before it is interpreted; the handler may change or clear the key.
    fw::TMethod<void(fw::TObject*, char&)> OnCalcKey;

    TsPanel* MainPanel = nullptr;     ///< The panel filling the form; owned by the form.
    TsDragBar* DragBar = nullptr;     ///< The bar the form is dragged by; owned by the form.
    TsPanel* DisplayPanel = nullptr;  ///< The panel showing the display; owned by the form.
    TsPanel* MemoryPanel = nullptr;   ///< The panel showing the memory mark; owned by the form.
    /// The button that minimizes the calculator; owned by the form.
    TsSpeedButton* MinimizeButton = nullptr;
    TsSpeedButton* CloseButton = nullptr;  ///< The button that closes the calculator; owned by the form.

    static void Publish(fw::TPublisher<TsCalcForm>& p);

protected:
    virtual void TextChanged();
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;

private:
    void OperatorStep(char Key);
    /// Hands the display's value to the edit and raises its OnChange; false when that freed the
    /// edit or this form, so that the caller stops.
    [[nodiscard]] bool WriteToEdit();
    // Event handlers named by the form description.
    void FormCreate(fw::TObject* Sender);
    void FormShow(fw::TObject* Sender);
    void FormDeactivate(fw::TObject* Sender);
    void FormKeyPress(fw::TObject* Sender, char& Key);
    void DigitClick(fw::TObject* Sender);
    void KeyButtonClick(fw::TObject* Sender);
    void MemoryClick(fw::TObject* Sender);
    void CloseClick(fw::TObject* Sender);
    void MinimizeClick(fw::TObject* Sender);
    void CopyClick(fw::TObject* Sender);
    void PasteClick(fw::TObject* Sender);
    void OkClick(fw::TObject* Sender);
    void CancelClick(fw::TObject* Sender);

    double operand_ = 0;
    std::string displayText_ = "0";
    double memory_ = 0;
    int precision_ = 0;
    bool beepOnError_ = true;
    int status_ = csFirst;
    char operator_ = '=';
    TsCustomNumEdit* edit_ = nullptr;
};

/// Unit start-up: the button hints and the form's classes; shutdown.
void CalcUnitStartup();
/// Ends the calculator unit.
void CalcUnitShutdown();
/// Registers the numeric edits' popup calculator (TsCalculatorPopup, skin/core/services.h).
void RegisterCalculatorPopup();

}  // namespace skin
