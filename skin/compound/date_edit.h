// TsCustomDateEdit: a combo edit that holds a date. Its text stays under a date mask built from
// the short date format, is parsed with the date utilities, and its button (glyph "SD") drops
// down the popup calendar. Numeric plus and minus step the date by a day, "T" sets today. The text
// is the source of the date: every read parses it, every write formats it. TsDateEdit is the
// published class.
#pragma once

#include <memory>
#include <string>

#include "framework/rtl/classes.h"
#include "skin/compound/month_calendar.h"
#include "skin/controls/combo_edit.h"
#include "skin/controls/date_utils.h"

namespace skin {

class TsPopupCalendar;

/// How many digits a date edit shows for the year: as the date settings say, four or two.
enum TYearDigits { dyDefault, dyFour, dyTwo };

/// Asked when a day is picked in the popup calendar; may change Date, or set Action false to keep the
/// edit's date.
using TAcceptDateEvent = fw::TMethod<void(fw::TObject* Sender, fw::TDateTime& Date, bool& Action)>;

/// A skinned edit that holds a date: its text stays under a date mask built from the short date format,
/// its button drops down a skinned calendar, numeric plus and minus step the date by a day and "T" sets
/// today. TsDateEdit publishes it.
class TsCustomDateEdit : public TsCustomComboEdit {
    FW_CLASS(TsCustomDateEdit, TsCustomComboEdit)
public:
    /// Makes the date edit, owned by `AOwner`, empty, with its date mask.
    explicit TsCustomDateEdit(fw::TComponent* AOwner);
    /// Frees the popup calendar and stops following the system's date settings.
    ~TsCustomDateEdit() override;
    /// Called after a form description set the properties: builds the date mask.
    void Loaded() override;
    /// The combo edit's message path: a skin change reaches the popup calendar and rebuilds the mask,
    /// and leaving the edit checks the text (CheckOnExit).
    void WndProc(fw::TMessage& Message) override;

    /// The date the text holds (0: none); setting it formats the date into the text, or empties it (today
    /// with DefaultToday) for a date that is not valid.
    ///@{
    fw::TDateTime Date() const { return GetDate(); }
    void SetDate(fw::TDateTime Value);
    ///@}
    /// The date the text holds, parsed by the present format (0 when the text is no date).
    fw::TDateTime GetDate() const;
    /// Sets the date and selects the whole text (as a pick in the calendar does).
    virtual void ApplyDate(fw::TDateTime Value);
    /// Builds the date mask and format again from the date settings, keeping the date.
    virtual void UpdateMask();
    /// Parses the text into the date; a text that is no date raises EConvertError and takes the focus back.
    bool CheckValidDate();
    /// Whether the text holds anything besides blanks and separators.
    bool TextStored() const;
    /// Whether the year shows with four digits (YearDigits, or the date settings).
    bool FourDigitYear() const;
    /// The format the text is written and parsed with.
    const std::string& DateFormat() const { return dateFormat_; }
    /// The date mask ('/' standing for the date separator); the masked edit gets it with the
    /// separator itself.
    const std::string& DateMask() const { return dateMask_; }

    /// The caption of the popup calendar.
    ///@{
    const std::string& DialogTitle() const { return dialogTitle_; }
    void SetDialogTitle(const std::string& V) { dialogTitle_ = V; }
    ///@}
    /// Whether an empty or invalid date becomes today.
    ///@{
    bool DefaultToday() const { return defaultToday_; }
    void SetDefaultToday(bool V) { defaultToday_ = V; }
    ///@}
    /// Whether leaving the edit checks the text (CheckValidDate).
    ///@{
    bool CheckOnExit() const { return checkOnExit_; }
    void SetCheckOnExit(bool V) { checkOnExit_ = V; }
    ///@}
    /// The character that stands for a digit not typed yet (a space by default); setting it rebuilds the
    /// mask.
    ///@{
    char BlanksChar() const { return blanksChar_; }
    void SetBlanksChar(char V);
    ///@}
    /// The hints of the calendar's four buttons (previous year, previous month, next month, next year).
    ///@{
    fw::TStrings* CalendarHints() const { return calendarHints_.get(); }
    void SetCalendarHints(fw::TStrings* V);
    ///@}
    /// The day in the calendar's first column.
    ///@{
    TCalDayOfWeek StartOfWeek() const { return startOfWeek_; }
    void SetStartOfWeek(TCalDayOfWeek V);
    ///@}
    /// The days the calendar shows in WeekendColor.
    ///@{
    TDaysOfWeek Weekends() const { return weekends_; }
    void SetWeekends(TDaysOfWeek V);
    ///@}
    /// The colour of the weekend days' numbers in the calendar.
    ///@{
    fw::TColor WeekendColor() const { return weekendColor_; }
    void SetWeekendColor(fw::TColor V);
    ///@}
    /// How many digits the year shows; setting it rebuilds the mask.
    ///@{
    TYearDigits YearDigits() const { return yearDigits_; }
    void SetYearDigits(TYearDigits V);
    ///@}
    /// The earliest date that can be picked (0: no limit).
    ///@{
    fw::TDateTime MinDate() const { return minDate_; }
    void SetMinDate(fw::TDateTime V);
    ///@}
    /// The latest date that can be picked (0: no limit).
    ///@{
    fw::TDateTime MaxDate() const { return maxDate_; }
    void SetMaxDate(fw::TDateTime V);
    ///@}
    /// Whether the calendar marks today.
    ///@{
    bool ShowCurrentDate() const { return showCurrentDate_; }
    void SetShowCurrentDate(bool V) { showCurrentDate_ = V; }
    ///@}
    /// Whether the calendar shows week numbers.
    ///@{
    bool ShowWeeks() const { return showWeeks_; }
    void SetShowWeeks(bool V) { showWeeks_ = V; }
    ///@}
    /// Whether the calendar has a button that picks today.
    ///@{
    bool ShowTodayBtn() const { return showTodayBtn_; }
    void SetShowTodayBtn(bool V) { showTodayBtn_ = V; }
    ///@}
    /// The popup calendar (null until the first drop-down).
    TsPopupCalendar* Popup() const { return popup_; }

    /// Makes the popup calendar when it is first needed and gives it the edit's settings and date.
    void PopupWindowShow() override;

    /// Asked when a day is picked; may change or refuse it.
    TAcceptDateEvent OnAcceptDate;
    /// Asked for each day cell's font and background in the calendar, when OnDrawDay is not set.
    TGetCellParams OnGetCellParams;
    /// Asked for each day cell's font and background in the calendar, with the edit as Sender (it
    /// takes precedence over OnGetCellParams).
    TGetCellParams OnDrawDay;

    static void Publish(fw::TPublisher<TsCustomDateEdit>& p);

protected:
    void CreateWindowHandle(const fw::TCreateParams& Params) override;
    void DestroyWindowHandle() override;
    void Change() override;
    void KeyDown(win::WORD& Key, fw::TShiftState Shift) override;
    void KeyPress(char& Key) override;

private:
    void UpdateFormat();
    void UpdatePopup();
    void CalendarHintsChanged(fw::TObject* Sender);
    bool FormatSettingsChange(fw::TMessage& Message);
    void ExitCheck();

    std::string dialogTitle_ = "Date select";
    bool defaultToday_ = false;
    bool hooked_ = false;
    bool checkOnExit_ = false;
    char blanksChar_ = ' ';
    std::unique_ptr<fw::TStringList> calendarHints_;
    TCalDayOfWeek startOfWeek_ = dowLocaleDefault;
    TDaysOfWeek weekends_ = DayBit(dowSunday);
    fw::TColor weekendColor_ = fw::clRed;
    TYearDigits yearDigits_ = dyFour;
    std::string dateFormat_;
    std::string dateMask_;
    bool formatting_ = false;
    fw::TDateTime minDate_ = NullDate;
    fw::TDateTime maxDate_ = NullDate;
    bool showCurrentDate_ = true;
    bool showWeeks_ = false;
    bool showTodayBtn_ = true;
    TsPopupCalendar* popup_ = nullptr;
};

/// The skinned date edit: TsCustomDateEdit with its properties published for form descriptions.
class TsDateEdit : public TsCustomDateEdit {
    FW_CLASS(TsDateEdit, TsCustomDateEdit)
public:
    /// Makes the date edit, owned by `AOwner`.
    explicit TsDateEdit(fw::TComponent* AOwner);
    static void Publish(fw::TPublisher<TsDateEdit>& p);
};

/// Date when it is set, else Default.
fw::TDateTime NvlDate(fw::TDateTime Date, fw::TDateTime Default);
/// Parses a text by a format; EConvertError "Invalid Date" when it is no date.
fw::TDateTime StrToDateFmt(const std::string& Format, const std::string& Text);
/// Parses a text by a format; Default without its time part when it is no date.
fw::TDateTime StrToDateFmtDef(const std::string& Format, const std::string& Text, fw::TDateTime Default);
/// Every date edit on the screen's forms rebuilds its mask (after the date settings changed).
void DateFormatChanged();

/// Makes the date edits and the popup calendar known to form descriptions.
void RegisterDateEdits();

}  // namespace skin
