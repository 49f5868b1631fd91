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

enum TYearDigits { dyDefault, dyFour, dyTwo };

using TAcceptDateEvent = fw::TMethod<void(fw::TObject* Sender, fw::TDateTime& Date, bool& Action)>;

class TsCustomDateEdit : public TsCustomComboEdit {
    FW_CLASS(TsCustomDateEdit, TsCustomComboEdit)
public:
    explicit TsCustomDateEdit(fw::TComponent* AOwner);
    ~TsCustomDateEdit() override;
    void Loaded() override;
    void WndProc(fw::TMessage& Message) override;

    fw::TDateTime Date() const { return GetDate(); }
    void SetDate(fw::TDateTime Value);
    fw::TDateTime GetDate() const;
    virtual void ApplyDate(fw::TDateTime Value);
    virtual void UpdateMask();
    bool CheckValidDate();
    bool TextStored() const;
    bool FourDigitYear() const;
    const std::string& DateFormat() const { return dateFormat_; }
    // The date mask ('/' standing for the date separator); the masked edit gets it with the
    // separator itself.
    const std::string& DateMask() const { return dateMask_; }

    const std::string& DialogTitle() const { return dialogTitle_; }
    void SetDialogTitle(const std::string& V) { dialogTitle_ = V; }
    bool DefaultToday() const { return defaultToday_; }
    void SetDefaultToday(bool V) { defaultToday_ = V; }
    bool CheckOnExit() const { return checkOnExit_; }
    void SetCheckOnExit(bool V) { checkOnExit_ = V; }
    char BlanksChar() const { return blanksChar_; }
    void SetBlanksChar(char V);
    fw::TStrings* CalendarHints() const { return calendarHints_.get(); }
    void SetCalendarHints(fw::TStrings* V);
    TCalDayOfWeek StartOfWeek() const { return startOfWeek_; }
    void SetStartOfWeek(TCalDayOfWeek V);
    TDaysOfWeek Weekends() const { return weekends_; }
    void SetWeekends(TDaysOfWeek V);
    fw::TColor WeekendColor() const { return weekendColor_; }
    void SetWeekendColor(fw::TColor V);
    TYearDigits YearDigits() const { return yearDigits_; }
    void SetYearDigits(TYearDigits V);
    fw::TDateTime MinDate() const { return minDate_; }
    void SetMinDate(fw::TDateTime V);
    fw::TDateTime MaxDate() const { return maxDate_; }
    void SetMaxDate(fw::TDateTime V);
    bool ShowCurrentDate() const { return showCurrentDate_; }
    void SetShowCurrentDate(bool V) { showCurrentDate_ = V; }
    bool ShowWeeks() const { return showWeeks_; }
    void SetShowWeeks(bool V) { showWeeks_ = V; }
    bool ShowTodayBtn() const { return showTodayBtn_; }
    void SetShowTodayBtn(bool V) { showTodayBtn_ = V; }
    // The popup calendar (null until the first drop-down).
    TsPopupCalendar* Popup() const { return popup_; }

    void PopupWindowShow() override;

    TAcceptDateEvent OnAcceptDate;
    TGetCellParams OnGetCellParams;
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

class TsDateEdit : public TsCustomDateEdit {
    FW_CLASS(TsDateEdit, TsCustomDateEdit)
public:
    explicit TsDateEdit(fw::TComponent* AOwner);
    static void Publish(fw::TPublisher<TsDateEdit>& p);
};

// Date when it is set, else Default.
fw::TDateTime NvlDate(fw::TDateTime Date, fw::TDateTime Default);
// Parses a text by a format; EConvertError "Invalid Date" when it is no date.
fw::TDateTime StrToDateFmt(const std::string& Format, const std::string& Text);
// Parses a text by a format; Default without its time part when it is no date.
fw::TDateTime StrToDateFmtDef(const std::string& Format, const std::string& Text, fw::TDateTime Default);
// Every date edit on the screen's forms rebuilds its mask (after the date settings changed).
void DateFormatChanged();

// Makes the date edits and the popup calendar known to form descriptions.
void RegisterDateEdits();

}  // namespace skin
