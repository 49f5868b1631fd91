/*
 * Runs the calculator on a single text: the display is also the current number, parsed by
 * GetDisplay and written back by SetDisplay. Typed characters and button clicks meet in CalcKey,
 * which edits that text or hands operators to OperatorStep. Both steer by status_, while operator_
 * and operand_ hold the left half of a pending calculation. Results leave through WriteToEdit,
 * whose handlers may destroy the form or the edit, so callers stop when it returns false.
 * PrepareCalcPopup links a form to its edit before it is shown.
 */
#include "skin/compound/calc_form.h"

#include <cctype>
#include <cmath>

#include "framework/rtl/free_watch.h"
#include "framework/rtl/sysutils.h"
#include "framework/vcl/clipbrd.h"
#include "platform/win/winuser.h"
#include "skin/controls/num_edit.h"
#include "skin/controls/panel.h"
#include "skin/controls/panel_extras.h"
#include "skin/controls/speed_button.h"
#include "skin/core/consts.h"
#include "skin/core/services.h"
#include "skin/core/skin_look.h"
#include "skin/core/utils.h"

namespace skin {

namespace {

int g_unitStartCount = 0;

template <class T>
T* Find(fw::TComponent* root, const char* name) {
    // A child of another type fails the cast just like an absent one, so both throw and the
    // constructor keeps no null pointer.
    auto* c = dynamic_cast<T*>(root->FindComponent(name));
    if (c == nullptr) throw fw::EComponentError(std::string("Component not found: ") + name);
    return c;
}

struct TEmptyClose {
    void Close(fw::TObject*, fw::TCloseAction&) {}
} g_emptyClose;

// Makes the calculator of a numeric edit (owned by the edit) and prepares it for showing.
fw::TWinControl* PrepareCalcPopup(TsCustomNumEdit* Edit, fw::TWinControl* Popup) {
    auto* form = dynamic_cast<TsCalcForm*>(Popup);
    if (form == nullptr) form = fw::CreateForm<TsCalcForm>(Edit);
    form->SetPosition(fw::poDefault);
    form->DragBar->SetVisible(false);
    // Has to be set before the form is shown: FormShow formats the edit's value with it, and the
    // initial 0 would round the number to 2 digits.
    form->SetPrecision(16);
    form->SetEdit(Edit);
    form->SetDisplayText(Edit->GetText());
    form->OnClose = fw::TCloseEvent(&g_emptyClose, &TEmptyClose::Close);
    return form;
}

class TCalculatorPopup final : public TsCalculatorPopup {
public:
    fw::TWinControl* PreparePopup(TsCustomNumEdit* Edit, fw::TWinControl* Popup) override {
        return PrepareCalcPopup(Edit, Popup);
    }
};

}  // namespace

void CalcUnitStartup() {
    if (g_unitStartCount++ != 0) return;
    fw::RegisterClasses<TsCalcForm>();
}

void CalcUnitShutdown() {
    // Stopping at 0 matters: at -1 the next CalcUnitStartup would see a count other than 0 and
    // skip the registration.
    if (g_unitStartCount > 0) --g_unitStartCount;
}

void RegisterCalculatorPopup() {
    static TCalculatorPopup calculator;
    RegisterService<TsCalculatorPopup>(&calculator);
}

TsCalcForm::TsCalcForm(fw::TComponent* AOwner) : TsPopupForm(AOwner) {
    InitInheritedForm();
    MainPanel = Find<TsPanel>(this, "MainPanel");
    DragBar = Find<TsDragBar>(this, "DragBar");
    DisplayPanel = Find<TsPanel>(this, "DisplayPanel");
    MemoryPanel = Find<TsPanel>(this, "MemoryPanel");
    MinimizeButton = Find<TsSpeedButton>(this, "MinimizeButton");
    CloseButton = Find<TsSpeedButton>(this, "CloseButton");
    SetRegionSkinData(MainPanel->SkinData());
}

void TsCalcForm::Notification(fw::TComponent* AComponent, fw::TOperation Operation) {
    TsPopupForm::Notification(AComponent, Operation);
    // Keeps later keys from reaching a destroyed edit; the FreeNotification in SetEdit asks for
    // this call.
    if (Operation == fw::opRemove && AComponent != nullptr && AComponent == edit_) edit_ = nullptr;
}

void TsCalcForm::SetEdit(TsCustomNumEdit* Value) {
    if (edit_ == Value) return;
    if (edit_ != nullptr) edit_->RemoveFreeNotification(this);
    edit_ = Value;
    if (edit_ != nullptr) edit_->FreeNotification(this);
}

// ---- Display -----------------------------------------------------------------------------------------

void TsCalcForm::SetDisplayText(const std::string& S) {
    if (S == displayText_) return;
    displayText_ = S;
    TextChanged();
}

void TsCalcForm::TextChanged() {
    DisplayPanel->SetCaption(displayText_ + " ");
    DisplayPanel->SkinData()->BackgroundStale = true;
    OnTextChange(this);
}

double TsCalcForm::GetDisplay() const {
    if (status_ == csError) return 0;
    return fw::StrToFloat(fw::Trim(displayText_));
}

void TsCalcForm::SetDisplay(double X) {
    // The number is kept only as this rounded text: 1 / 3 at 16 digits becomes 0.3333333333333333,
    // and the next step calculates with that. Equal text raises neither event; otherwise
    // OnTextChange comes before OnDisplayChange.
    const std::string s = fw::FloatToStrF(X, fw::ffGeneral, Maxi(2, precision_), 0);
    if (s == displayText_) return;
    SetDisplayText(s);
    OnDisplayChange(this);
}

void TsCalcForm::CheckFirst() {
    if (status_ != csFirst) return;
    // After 12 and '+' the display still shows 12; typing 3 turns it into "0" here and then into
    // "3", not "123".
    status_ = csValid;
    SetDisplayText("0");
}

void TsCalcForm::Clear() {
    // Also ends the error state. operand_ keeps its old value, which OperatorStep ignores while
    // operator_ is '='.
    status_ = csFirst;
    SetDisplay(0);
    operator_ = '=';
}

void TsCalcForm::Error() {
    // Set before the text changes, so that an OnTextChange handler calling GetDisplay gets 0
    // instead of a failure to parse "Error".
    status_ = csError;
    SetDisplayText("Error");
    if (beepOnError_) win::MessageBeep(0);
    OnError(this);
}

void TsCalcForm::UpdateMemoryLabel() {
    MemoryPanel->SetCaption(memory_ != 0 ? "M" : "");
}

void TsCalcForm::Copy() {
    fw::Clipboard()->SetAsText(displayText_);
}

void TsCalcForm::Paste() {
    if (!fw::Clipboard()->HasFormat(win::CF_TEXT)) return;
    std::string s = fw::Clipboard()->AsText();
    const std::string& currency = fw::FormatSettings.CurrencyString;
    // An empty currency string would be found at position 0 every time and erase nothing, so the
    // loop would never end.
    if (!currency.empty())
        for (std::size_t p; (p = s.find(currency)) != std::string::npos;) s.erase(p, currency.size());
    try {
        SetDisplay(fw::StrToFloat(fw::Trim(s)));
    } catch (const fw::Exception&) {
        SetDisplayText("0");
    }
}

// ---- The key interpreter -----------------------------------------------------------------------------

void TsCalcForm::CalcKey(char Key) {
    Key = static_cast<char>(std::toupper(static_cast<unsigned char>(Key)));
    // An error blocks every key but 'C', Esc included. The handler still hears of it as 0, which,
    // left alone, matches no case below and is no digit.
    if (status_ == csError && Key != 'C') Key = 0;
    OnCalcKey(this, Key);
    const char sep = fw::FormatSettings.DecimalSeparator;
    switch (Key) {
        case 3:
            Copy();
            return;
        case 22:
            Paste();
            return;
        case 8: {
            CheckFirst();
            const std::string& s = displayText_;
            // "-5" falls back to "0" like a single digit, since a lone "-" is not a number.
            if (s.size() == 1 || (s.size() == 2 && s[0] == '-'))
                SetDisplayText("0");
            else
                SetDisplayText(s.substr(0, s.size() - 1));
            return;
        }
        case ',':
        case '.':
            // Either key inserts the locale's separator. Right after an operator CheckFirst
            // supplies the leading "0"; a second separator is ignored.
            CheckFirst();
            if (displayText_.find(sep) == std::string::npos) {
                std::string t = displayText_;
                t.push_back(sep);
                SetDisplayText(t);
            }
            return;
        case 'C':
            Clear();
            return;
        case 27:
            if (displayText_ != "0") {
                Clear();
            } else {
                if (edit_ != nullptr && edit_->CanFocus()) edit_->SetFocus();
                Close();
            }
            return;
        case 'Q':
            // Set first because Error must have the last word: set afterwards, it would turn
            // csError back into csFirst.
            status_ = csFirst;
            if (GetDisplay() < 0)
                Error();
            else
                SetDisplay(std::sqrt(GetDisplay()));
            return;
        case 'R':
            status_ = csFirst;
            if (GetDisplay() == 0)
                Error();
            else
                SetDisplay(1 / GetDisplay());
            return;
        case '_':
            // status_ is left alone, so typing can go on: 5 becomes -5, and a 3 then makes it -53.
            SetDisplay(-GetDisplay());
            return;
        case '\r':
            // Enter works in two stages: after 2 + 3 the first press shows 5 through OperatorStep,
            // which leaves csFirst; the second finds csFirst, writes 5 to the edit and closes.
            if (status_ == csFirst) {
                if (edit_ != nullptr) {
                    if (!WriteToEdit()) return;
                    Close();
                }
                return;
            }
            OperatorStep(Key);
            return;
        case '%':
        case '*':
        case '+':
        case '-':
        case '/':
        case '=':
            OperatorStep(Key);
            return;
        default:
            break;
    }
    if (Key >= '0' && Key <= '9') {
        CheckFirst();
        std::string s = displayText_ == "0" ? std::string() : displayText_;
        // A further digit would land in the exponent and change the number's size, so it is
        // ignored.
        if (s.find('E') != std::string::npos) return;
        // Counts characters, the decimal separator too, but grants a minus sign its own place:
        // precision 16 allows 16 characters, or 17 for a negative number.
        const std::size_t limit =
            static_cast<std::size_t>(Maxi(2, precision_)) + (!s.empty() && s[0] == '-' ? 1 : 0);
        if (s.size() < limit) {
            s.push_back(Key);
            SetDisplayText(s);
        } else if (beepOnError_)
            win::MessageBeep(0);
    }
}

// Applies the pending operator to operand_ and the display, then makes Key the pending one, so
// chains run left to right: 2 + 3 * 4 shows 5 at '*' and 20 at '='. If no second number was typed
// (csFirst), only the operator is replaced: 5 + * 3 = gives 15.
void TsCalcForm::OperatorStep(char Key) {
    if (status_ == csValid) {
        status_ = csFirst;
        double x = GetDisplay();
        // Percent depends on the pending operator: 200 + 10 % takes 10 percent of 200 and shows
        // 220, while 200 * 10 % multiplies by 0.1 and shows 20.
        if (Key == '%') {
            if (operator_ == '+' || operator_ == '-')
                x = operand_ * x / 100;
            else if (operator_ == '*' || operator_ == '/')
                x = x / 100;
        }
        switch (operator_) {
            case '*':
                SetDisplay(operand_ * x);
                break;
            case '+':
                SetDisplay(operand_ + x);
                break;
            case '-':
                SetDisplay(operand_ - x);
                break;
            case '/':
                if (x == 0)
                    Error();
                else
                    SetDisplay(operand_ / x);
                break;
            default:
                break;
        }
    }
    operator_ = Key;
    operand_ = GetDisplay();
    // An OnResult handler may free the form; no member may be touched after that, hence the
    // return.
    if ((Key == '\r' || Key == '%' || Key == '=') && !fw::Survives(this, [&] { OnResult(this); })) return;
    // An error is not a result: the edit keeps its value.
    if (Key == '=' && edit_ != nullptr && status_ != csError) {
        if (!WriteToEdit()) return;
        if (edit_ != nullptr && edit_->DroppedDown()) Close();
    }
}

// Needs a non-null edit_ unless the status is csError; then nothing is written, and true lets the
// caller go on.
bool TsCalcForm::WriteToEdit() {
    TsCustomNumEdit* edit = edit_;
    if (status_ == csError) return true;
    // The edit's handlers (OnChange, OnExit and OnEnter of the focus change) may free the edit,
    // its form, or this popup.
    const fw::TFreeWatch self(this);
    const fw::TFreeWatch watched(edit);
    auto there = [&] { return !self.Freed() && !watched.Freed(); };
    edit->SetValue(fw::StrToFloat(displayText_));
    if (!there()) return false;
    if (edit->CanFocus()) edit->SetFocus();
    if (!there()) return false;
    if (edit->AutoSelect()) edit->SelectAll();
    edit->OnChange(edit);
    return there();
}

// ---- Memory ------------------------------------------------------------------------------------------

void TsCalcForm::MemoryClear() {
    memory_ = 0;
    UpdateMemoryLabel();
}

void TsCalcForm::MemoryRecall() {
    if (status_ == csError) return;
    status_ = csFirst;
    // Turns csFirst into csValid, so the recalled number counts as typed: 5 + and a recalled 3
    // give 8 at '='.
    CheckFirst();
    SetDisplay(memory_);
}

void TsCalcForm::MemoryStore() {
    // Going on to csFirst would unlock the keys while "Error" is still shown, and GetDisplay would
    // store 0.
    if (status_ == csError) return;
    status_ = csFirst;
    memory_ = GetDisplay();
    UpdateMemoryLabel();
}

void TsCalcForm::MemoryAdd() {
    if (status_ == csError) return;
    status_ = csFirst;
    memory_ += GetDisplay();
    UpdateMemoryLabel();
}

// ---- Events of the form description ------------------------------------------------------------------

void TsCalcForm::FormCreate(fw::TObject*) {
    MinimizeButton->SetHint(mvs_MinimizeStr);
    CloseButton->SetHint(mvs_CloseStr);
    // The display starts at "0" (the member's initial value).
}

void TsCalcForm::FormShow(fw::TObject*) {
    // Replaces the raw text that PrepareCalcPopup copied from the edit with the edit's value in
    // the calculator's own format.
    if (edit_ != nullptr) SetDisplay(edit_->Value());
    if (DefaultManager != nullptr && LookOf(DefaultManager)->Active())
        SetColor(static_cast<fw::TColor>(LookOf(DefaultManager)->GetGlobalColor()));
    else
        SetColor(fw::clBtnFace);
}

void TsCalcForm::FormDeactivate(fw::TObject*) {
    Close();
}

void TsCalcForm::FormKeyPress(fw::TObject*, char& Key) {
    CalcKey(Key);
    Key = 0;
}

void TsCalcForm::DigitClick(fw::TObject* Sender) {
    CalcKey(static_cast<char>('0' + static_cast<fw::TComponent*>(Sender)->Tag()));
}

void TsCalcForm::KeyButtonClick(fw::TObject* Sender) {
    // The button's Tag is the key it sends.
    CalcKey(static_cast<char>(static_cast<fw::TComponent*>(Sender)->Tag()));
}

void TsCalcForm::MemoryClick(fw::TObject* Sender) {
    switch (static_cast<fw::TComponent*>(Sender)->Tag()) {
        case 0:
            MemoryClear();
            break;
        case 1:
            MemoryRecall();
            break;
        case 2:
            MemoryStore();
            break;
        default:
            MemoryAdd();
            break;
    }
}

void TsCalcForm::CloseClick(fw::TObject*) {
    Close();
}

void TsCalcForm::MinimizeClick(fw::TObject*) {
    if (fw::Application != nullptr) fw::Application->Minimize();
}

void TsCalcForm::CopyClick(fw::TObject*) {
    Copy();
}

void TsCalcForm::PasteClick(fw::TObject*) {
    Paste();
}

void TsCalcForm::OkClick(fw::TObject*) {
    if (status_ != csError) {
        // Formats the typed text once more before the handler reads it, so "5." becomes "5".
        SetDisplay(GetDisplay());
        OnOk(this);
    } else if (beepOnError_) {
        win::MessageBeep(0);
    }
}

void TsCalcForm::CancelClick(fw::TObject*) {
    OnCancel(this);
}

void TsCalcForm::Publish(fw::TPublisher<TsCalcForm>& p) {
    // These strings have to match the handler names in the form description.
    p.Method("FormCreate", &TsCalcForm::FormCreate);
    p.Method("FormShow", &TsCalcForm::FormShow);
    p.Method("FormDeactivate", &TsCalcForm::FormDeactivate);
    p.Method("FormKeyPress", &TsCalcForm::FormKeyPress);
    p.Method("DigitClick", &TsCalcForm::DigitClick);
    p.Method("KeyButtonClick", &TsCalcForm::KeyButtonClick);
    p.Method("MemoryClick", &TsCalcForm::MemoryClick);
    p.Method("CloseClick", &TsCalcForm::CloseClick);
    p.Method("MinimizeClick", &TsCalcForm::MinimizeClick);
    p.Method("CopyClick", &TsCalcForm::CopyClick);
    p.Method("PasteClick", &TsCalcForm::PasteClick);
    p.Method("OkClick", &TsCalcForm::OkClick);
    p.Method("CancelClick", &TsCalcForm::CancelClick);
}

}  // namespace skin
