// TsPopupCalendar: the borderless form (form description "TsPopupCalendar") that a date edit
// drops down below itself: one skinned month calendar filling the form. A click on a day, or
// Enter, writes the calendar's date into the edit, honouring the edit's limits and OnAcceptDate;
// Esc, a click elsewhere or the loss of activation closes it.
#pragma once

#include <string>

#include "skin/compound/month_calendar.h"
#include "skin/compound/popup_form.h"

namespace skin {

class TsCustomDateEdit;

/// The borderless form a date edit drops down below itself: one skinned month calendar filling the form. A
/// click on a day, or Enter, writes the date into the edit (within its limits, as OnAcceptDate allows); Esc,
/// a click elsewhere or the loss of activation closes it. The date edit owns it.
class TsPopupCalendar : public TsPopupForm, public TsCalendarHost {
    FW_CLASS(TsPopupCalendar, TsPopupForm)
public:
    /// Makes the form and its calendar from the form description, owned by AOwner.
    explicit TsPopupCalendar(fw::TComponent* AOwner);

    /// The calendar filling the form; owned by the form.
    TsMonthCalendar* Calendar() const { return calendar_; }
    /// The date edit that opened the form and takes the date; not owned (the form hears of its end).
    ///@{
    TsCustomDateEdit* Editor() const { return editor_; }
    void SetEditor(TsCustomDateEdit* Value);
    ///@}
    /// Whether the edit shows four-digit years.
    ///@{
    bool FourDigitYear() const { return fourDigitYear_; }
    void SetFourDigitYear(bool Value) { fourDigitYear_ = Value; }
    ///@}

    /// Fires OnCloseUp with Accept (true when a date was taken).
    void CloseUp(bool Accept);
    /// Today at design time, else the calendar's date.
    fw::TDateTime GetValue() const;
    /// A text that is empty once the date separators and blanks are gone, or no date, shows today.
    void SetValue(const std::string& Value);
    /// Within the editor's limits (a limit of 0 is none)?
    bool IsValidDate(fw::TDateTime D) const;

    /// A day was clicked in the calendar.
    void CalendarClick() override;
    /// True while the calendar serves a date edit.
    bool ServesEdit() const override { return editor_ != nullptr; }

    /// Fired when the calendar closes: Accept says whether a date was taken.
    fw::TMethod<void(fw::TObject* Sender, bool Accept)> OnCloseUp;

    static void Publish(fw::TPublisher<TsPopupCalendar>& p);

protected:
    void KeyPress(char& Key) override;
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;

private:
    // Asks the editor and writes the date; false when refused. Gone: the editor's handlers freed
    // the editor, its form or this popup (nothing is touched then).
    bool Accept(fw::TDateTime D, bool& Gone);
    void FocusEditor();
    // Handlers named by the form description.
    void FormShow(fw::TObject* Sender);
    void FormDeactivate(fw::TObject* Sender);
    void FormClose(fw::TObject* Sender, fw::TCloseAction& Action);
    void FormKeyDown(fw::TObject* Sender, win::WORD& Key, fw::TShiftState Shift);

    TsMonthCalendar* calendar_ = nullptr;
    TsCustomDateEdit* editor_ = nullptr;
    bool fourDigitYear_ = true;
};

}  // namespace skin
