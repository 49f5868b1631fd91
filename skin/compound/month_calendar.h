// TsMonthCalendar: a skinned month calendar (a TsPanel, control-type code 59, section "PANEL")
// made of a title bar with the month's name and arrows for the month and the year, a day grid
// (TsCalendGrid) and an optional today button. The first column's weekday follows the user's
// locale unless StartOfWeek names one; today, weekends and days outside MinDate..MaxDate are
// marked; a popup menu on the title picks a year and a month.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "framework/vcl/grids.h"
#include "framework/vcl/menus.h"
#include "skin/controls/panel.h"
#include "skin/controls/panel_extras.h"
#include "skin/controls/timer_speed_button.h"

namespace skin {

enum TCalDayOfWeek {
    dowMonday,
    dowTuesday,
    dowWednesday,
    dowThursday,
    dowFriday,
    dowSaturday,
    dowSunday,
    dowLocaleDefault
};
// Bit i: TCalDayOfWeek i.
using TDaysOfWeek = unsigned;
constexpr TDaysOfWeek DayBit(TCalDayOfWeek d) {
    return 1u << d;
}

// Per day cell: the owner may change the font and the text background (0xFF00FF: none).
using TGetCellParams =
    fw::TMethod<void(fw::TObject* Sender, fw::TDateTime Date, fw::TFont* AFont, fw::TColor& Background)>;

// The caption prefix of the today button and the header of the week column.
extern std::string s_Today;
extern std::string s_WeeksTitle;

// The 0-based index of the date's week among weeks starting on Sunday, counted from the week
// holding 1 January.
int WeekNum(fw::TDateTime Date);

class TsMonthCalendar;

// A form that shows a month calendar for a date edit (the popup calendar): the calendar's grid
// hands it the clicked day.
class TsCalendarHost {
public:
    virtual ~TsCalendarHost() = default;
    virtual void CalendarClick() = 0;
    // Does the host serve an edit (then the calendar's double click is no event of its own)?
    virtual bool ServesEdit() const = 0;
};

class TsCalendGrid : public fw::TDrawGrid {
    FW_CLASS(TsCalendGrid, fw::TDrawGrid)
public:
    explicit TsCalendGrid(TsMonthCalendar* AOwner);
    TsMonthCalendar* Calendar() const { return calendar_; }
    void WndProc(fw::TMessage& Message) override;
    // The grid's own key handling, for a date edit or popup that hands keys on.
    void HandleKeyDown(win::WORD& Key, fw::TShiftState Shift) { KeyDown(Key, Shift); }
    void HandleKeyPress(char& Key) { KeyPress(Key); }
    // Clears the pressed state left by a click that closed a popup.
    void ClearPressed() { controlState_ &= ~(fw::csLButtonDown | fw::csClicked); }

protected:
    void DrawCell(int ACol, int ARow, const win::RECT& Rect, fw::TGridDrawState State) override;
    bool SelectCell(int ACol, int ARow) override;
    void KeyDown(win::WORD& Key, fw::TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void Click() override;
    void Paint() override;

private:
    friend class TsMonthCalendar;
    void FillBackground(win::HDC DC, const win::RECT& R);
    void ShowAll();
    void GridKeyDown(win::WORD& Key, fw::TShiftState Shift) { fw::TDrawGrid::KeyDown(Key, Shift); }

    TsMonthCalendar* calendar_;
    bool inPopupClick_ = false;
};

class TsMonthCalendar : public TsPanel {
    FW_CLASS(TsMonthCalendar, TsPanel)
public:
    explicit TsMonthCalendar(fw::TComponent* AOwner);
    ~TsMonthCalendar() override;
    void WndProc(fw::TMessage& Message) override;
    void Loaded() override;

    fw::TDateTime CalendarDate() const { return date_; }
    void SetCalendarDate(fw::TDateTime Value);
    int GetDateElement(int Index) const;
    void SetDateElement(int Index, int Value);
    int Day() const { return GetDateElement(3); }
    void SetDay(int V) { SetDateElement(3, V); }
    int Month() const { return GetDateElement(2); }
    void SetMonth(int V) { SetDateElement(2, V); }
    int Year() const { return GetDateElement(1); }
    void SetYear(int V) { SetDateElement(1, V); }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool V) { readOnly_ = V; }
    TCalDayOfWeek StartOfWeek() const { return startOfWeek_; }
    void SetStartOfWeek(TCalDayOfWeek V);
    TDaysOfWeek Weekends() const { return weekends_; }
    void SetWeekends(TDaysOfWeek V);
    fw::TColor WeekendColor() const { return weekendColor_; }
    void SetWeekendColor(fw::TColor V);
    bool ShowCurrentDate() const { return showCurrentDate_; }
    void SetShowCurrentDate(bool V);
    bool ShowSelectAlways() const { return showSelectAlways_; }
    void SetShowSelectAlways(bool V);
    bool ShowTitle() const { return showTitle_; }
    void SetShowTitle(bool V);
    bool ShowTodayBtn() const { return showTodayBtn_; }
    void SetShowTodayBtn(bool V);
    bool ShowWeeks() const { return showWeeks_; }
    void SetShowWeeks(bool V);
    bool ShowYearBtns() const { return showYearBtns_; }
    void SetShowYearBtns(bool V);
    bool ShowMonthBtns() const { return showMonthBtns_; }
    void SetShowMonthBtns(bool V);
    bool UseCurrentDate() const { return useCurrentDate_; }
    void SetUseCurrentDate(bool V);
    fw::TDateTime MinDate() const { return minDate_; }
    void SetMinDate(fw::TDateTime V);
    fw::TDateTime MaxDate() const { return maxDate_; }
    void SetMaxDate(fw::TDateTime V);

    void NextMonth() { ChangeMonth(1); }
    void PrevMonth() { ChangeMonth(-1); }
    void NextYear();
    void PrevYear();
    int DaysThisMonth() const;
    // The first column's weekday: 0 Monday .. 6 Sunday.
    int FirstDay() const;
    bool IsWeekend(int ACol, int ARow) const;
    bool IsValidDate(fw::TDateTime Date) const;
    std::string GetCellText(int ACol, int ARow) const;
    // The date of a day cell (0 for a cell without a day).
    fw::TDateTime CellDate(int ACol, int ARow) const;
    void UpdateCalendar() { CalendarUpdate(false); }
    int MonthOffset() const { return monthOffset_; }
    bool CalendarUpdating() const { return calendarUpdating_; }

    TsDragBar* TitleBar() const { return titleBar_; }
    TsCalendGrid* Grid() const { return grid_; }
    TsSpeedButton* TodayButton() const { return todayButton_; }
    TsTimerSpeedButton* NavButton(int Index) const { return navButtons_[static_cast<std::size_t>(Index)]; }
    // The title's year menu (null until first used); MakePopup builds it.
    fw::TPopupMenu* YearMenu() const { return yearMenu_; }
    void MakePopup();

    fw::TNotifyEvent OnChange;
    TGetCellParams OnGetCellParams;
    // Set by a date edit for the cells of its popup (Sender: the edit).
    TGetCellParams EditCellParams;
    fw::TObject* EditCellSender = nullptr;

    static void Publish(fw::TPublisher<TsMonthCalendar>& p);

protected:
    void CreateWnd() override;
    virtual void Change();

private:
    friend class TsCalendGrid;
    void CalendarUpdate(bool DayOnly);
    void ChangeMonth(int Delta);
    void UpdateProps();
    void UpdateNavBtns();
    int WeekColumn() const { return showWeeks_ ? 1 : 0; }
    void NavClick(fw::TObject* Sender);
    void TitleClick(fw::TObject* Sender, fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y);
    void TopPanelDblClick(fw::TObject* Sender);
    void TodayClick(fw::TObject* Sender);
    void MenuClick(fw::TObject* Sender);
    void FontChanged();
    TsCalendarHost* Host() const;

    TsDragBar* titleBar_ = nullptr;
    TsPanel* spacer_ = nullptr;
    TsCalendGrid* grid_ = nullptr;
    TsSpeedButton* todayButton_ = nullptr;
    std::array<TsTimerSpeedButton*, 4> navButtons_{};
    fw::TPopupMenu* yearMenu_ = nullptr;

    fw::TDateTime date_ = 0;
    fw::TDateTime minDate_ = 0;
    fw::TDateTime maxDate_ = 0;
    bool readOnly_ = false;
    TCalDayOfWeek startOfWeek_ = dowLocaleDefault;
    TDaysOfWeek weekends_ = DayBit(dowSunday);
    fw::TColor weekendColor_ = fw::clRed;
    bool showCurrentDate_ = true;
    bool showSelectAlways_ = true;
    bool showTitle_ = true;
    bool showTodayBtn_ = false;
    bool showWeeks_ = false;
    bool showYearBtns_ = true;
    bool showMonthBtns_ = true;
    bool useCurrentDate_ = true;
    int monthOffset_ = 0;
    bool calendarUpdating_ = false;
};

// Unit start-up (reads the today caption) and shut-down; counted.
void MonthCalendarStartup();
void MonthCalendarShutdown();
// Makes the month calendar known to form descriptions.
void RegisterMonthCalendar();

}  // namespace skin
