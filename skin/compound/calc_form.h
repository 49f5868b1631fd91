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

class TsCalcForm : public TsPopupForm {
    FW_CLASS(TsCalcForm, TsPopupForm)
public:
    // Status values.
    static constexpr int csFirst = 0;  // the next digit starts a new number
    static constexpr int csValid = 1;  // a number is being typed
    static constexpr int csError = 2;

    explicit TsCalcForm(fw::TComponent* AOwner);

    void CalcKey(char Key);
    void CheckFirst();
    void Clear();
    void Error();
    double GetDisplay() const;
    void SetDisplay(double X);
    // Shows S (the form's own caption stays SetCaption).
    void SetDisplayText(const std::string& S);
    void UpdateMemoryLabel();
    void Copy();
    void Paste();

    const std::string& DisplayText() const { return displayText_; }
    double Memory() const { return memory_; }
    int Precision() const { return precision_; }
    void SetPrecision(int Value) { precision_ = Value; }
    bool BeepOnError() const { return beepOnError_; }
    void SetBeepOnError(bool Value) { beepOnError_ = Value; }
    int Status() const { return status_; }
    char Operator() const { return operator_; }
    double Operand() const { return operand_; }
    TsCustomNumEdit* Edit() const { return edit_; }
    void SetEdit(TsCustomNumEdit* Value);

    // Memory buttons: clear, recall, store, add.
    void MemoryClear();
    void MemoryRecall();
    void MemoryStore();
    void MemoryAdd();

    // Optional hooks; nothing in the library assigns them.
    fw::TNotifyEvent OnError, OnOk, OnCancel, OnResult, OnTextChange, OnDisplayChange;
    fw::TMethod<void(fw::TObject*, char&)> OnCalcKey;

    TsPanel* MainPanel = nullptr;
    TsDragBar* DragBar = nullptr;
    TsPanel* DisplayPanel = nullptr;
    TsPanel* MemoryPanel = nullptr;
    TsSpeedButton* MinimizeButton = nullptr;
    TsSpeedButton* CloseButton = nullptr;

    static void Publish(fw::TPublisher<TsCalcForm>& p);

protected:
    virtual void TextChanged();
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;

private:
    void OperatorStep(char Key);
    void WriteToEdit();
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

// Unit start-up: the button hints and the form's classes; shutdown.
void CalcUnitStartup();
void CalcUnitShutdown();
// Registers the numeric edits' popup calculator (TsCalculatorPopup, skin/core/services.h).
void RegisterCalculatorPopup();

}  // namespace skin
