// TsMonthCalendar: a skinned month calendar (a TsPanel, control-type code 59, section "PANEL")
// made of a title bar with the month's name and arrows for the month and the year, a day grid
// (TsCalendGrid) and an optional today button. The first column's weekday follows the user's
// locale unless StartOfWeek names one; today, weekends and days outside MinDate..MaxDate are
// marked; a popup menu on the title picks a year and a month.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/grids.h"
#include "framework/vcl/menus.h"
#include "skin/controls/panel.h"
#include "skin/controls/panel_extras.h"
#include "skin/controls/timer_speed_button.h"

namespace skin {

/// A day of the week, Monday first; dowLocaleDefault takes the first day of the week from the locale.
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
/// A set of days of the week.
/// Bit i: TCalDayOfWeek i.
using TDaysOfWeek = unsigned;
/// The bit of one day in a TDaysOfWeek set.
constexpr TDaysOfWeek DayBit(TCalDayOfWeek d) {
    return 1u << d;
}

/// Per day cell: the owner may change the font and the text background (sFuchsia: none).
using TGetCellParams =
    fw::TMethod<void(fw::TObject* Sender, fw::TDateTime Date, fw::TFont* AFont, fw::TColor& Background)>;

/// The caption prefix of the today button and the header of the week column.
extern std::string s_Today;
/// The header of the week-number column.
extern std::string s_WeeksTitle;

/// The 0-based index of the date's week among weeks starting on Sunday, counted from the week
/// holding 1 January.
int WeekNum(fw::TDateTime Date);

class TsMonthCalendar;

/// A form that shows a month calendar for a date edit (the popup calendar): the calendar's grid
/// hands it the clicked day.
class TsCalendarHost {
public:
    /// Frees the host through its interface.
    virtual ~TsCalendarHost() = default;
    /// Takes the day the user clicked in the calendar's grid.
    virtual void CalendarClick() = 0;
    /// Does the host serve an edit (then the calendar's double click is no event of its own)?
    virtual bool ServesEdit() const = 0;
};

/// The grid of days inside a TsMonthCalendar, painted from the skin.
class TsCalendGrid : public fw::TDrawGrid {
    FW_CLASS(TsCalendGrid, fw::TDrawGrid)
public:
    /// Makes the day grid of `AOwner`.
    explicit TsCalendGrid(TsMonthCalendar* AOwner);
    /// The calendar this grid belongs to.
    TsMonthCalendar* Calendar() const { return calendar_; }
    /// The grid's message path while it is skinned.
    void WndProc(fw::TMessage& Message) override;
    /// The grid's own key handling, for a date edit or popup that hands keys on.
    void HandleKeyDown(win::WORD& Key, fw::TShiftState Shift) { KeyDown(Key, Shift); }
    /// Runs the grid's own handling of a typed character.
    void HandleKeyPress(char& Key) { KeyPress(Key); }
    /// Clears the pressed state left by a click that closed a popup.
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

    void KeepWeekendLegible(const win::RECT& R, int X, int Y, const std::string& Text,
                            const std::vector<win::COLORREF>& Cell);

    TsMonthCalendar* calendar_;
    bool inPopupClick_ = false;
    // The contrast the weekend colour is chosen for over the cell colour `weekendUnder_`: raised
    // while a painted weekend date's strongest pixel falls short, so that every date shows alike.
    double weekendTarget_ = 5.0;
    fw::TColor weekendUnder_ = 0;
    fw::TColor weekendColour_ = 0;
};

/// A month calendar painted from the skin: a title with the month and year and buttons that change
/// them, a grid of days with weekends in their own colour, optionally week numbers and a today button.
/// The selected day is CalendarDate; OnChange fires when it changes.
class TsMonthCalendar : public TsPanel {
    FW_CLASS(TsMonthCalendar, TsPanel)
public:
    /// Makes the calendar, owned by `AOwner`, showing today's month with today selected.
    explicit TsMonthCalendar(fw::TComponent* AOwner);
    /// Frees the calendar with its title, grid and buttons (owned components).
    ~TsMonthCalendar() override;
    /// The panel's message path; a skin change also moves the year menu to the skin's menu painter
    /// (or back).
    void WndProc(fw::TMessage& Message) override;
    /// Called after a form description set the properties: lays the calendar out.
    void Loaded() override;

    /// The selected day; setting it shows its month and fires OnChange.
    ///@{
    fw::TDateTime CalendarDate() const { return date_; }
    void SetCalendarDate(fw::TDateTime Value);
    ///@}
    /// One part of CalendarDate: 1 the year, 2 the month, 3 the day.
    int GetDateElement(int Index) const;
    /// Changes one part of CalendarDate (1 year, 2 month, 3 day), keeping the day within the month.
    void SetDateElement(int Index, int Value);
    /// The selected day of the month.
    ///@{
    int Day() const { return GetDateElement(3); }
    void SetDay(int V) { SetDateElement(3, V); }
    ///@}
    /// The month shown (1 to 12).
    ///@{
    int Month() const { return GetDateElement(2); }
    void SetMonth(int V) { SetDateElement(2, V); }
    ///@}
    /// The year shown.
    ///@{
    int Year() const { return GetDateElement(1); }
    void SetYear(int V) { SetDateElement(1, V); }
    ///@}
    /// Whether clicks and keys leave the selected day alone.
    ///@{
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool V) { readOnly_ = V; }
    ///@}
    /// The day in the first column (dowLocaleDefault: the locale's).
    ///@{
    TCalDayOfWeek StartOfWeek() const { return startOfWeek_; }
    void SetStartOfWeek(TCalDayOfWeek V);
    ///@}
    /// The days shown in WeekendColor.
    ///@{
    TDaysOfWeek Weekends() const { return weekends_; }
    void SetWeekends(TDaysOfWeek V);
    ///@}
    /// The colour of the weekend days' numbers.
    ///@{
    fw::TColor WeekendColor() const { return weekendColor_; }
    void SetWeekendColor(fw::TColor V);
    ///@}
    /// Whether today's day is marked.
    ///@{
    bool ShowCurrentDate() const { return showCurrentDate_; }
    void SetShowCurrentDate(bool V);
    ///@}
    /// Whether the selected day stays marked while the calendar does not have the focus.
    ///@{
    bool ShowSelectAlways() const { return showSelectAlways_; }
    void SetShowSelectAlways(bool V);
    ///@}
    /// Whether the title bar with the month, year and buttons shows.
    ///@{
    bool ShowTitle() const { return showTitle_; }
    void SetShowTitle(bool V);
    ///@}
    /// Whether a button at the bottom selects today.
    ///@{
    bool ShowTodayBtn() const { return showTodayBtn_; }
    void SetShowTodayBtn(bool V);
    ///@}
    /// Whether a column shows the week numbers.
    ///@{
    bool ShowWeeks() const { return showWeeks_; }
    void SetShowWeeks(bool V);
    ///@}
    /// Whether the title has the buttons that step a year.
    ///@{
    bool ShowYearBtns() const { return showYearBtns_; }
    void SetShowYearBtns(bool V);
    ///@}
    /// Whether the title has the buttons that step a month.
    ///@{
    bool ShowMonthBtns() const { return showMonthBtns_; }
    void SetShowMonthBtns(bool V);
    ///@}
    /// Whether the calendar starts on today (true by default); setting it true selects today.
    ///@{
    bool UseCurrentDate() const { return useCurrentDate_; }
    void SetUseCurrentDate(bool V);
    ///@}
    /// The earliest day that can be selected (0: no limit).
    ///@{
    fw::TDateTime MinDate() const { return minDate_; }
    void SetMinDate(fw::TDateTime V);
    ///@}
    /// The latest day that can be selected (0: no limit).
    ///@{
    fw::TDateTime MaxDate() const { return maxDate_; }
    void SetMaxDate(fw::TDateTime V);
    ///@}

    /// Shows the next month.
    void NextMonth() { ChangeMonth(1); }
    /// Shows the previous month.
    void PrevMonth() { ChangeMonth(-1); }
    /// Shows the same month a year later.
    void NextYear();
    /// Shows the same month a year earlier.
    void PrevYear();
    /// How many days the shown month has.
    int DaysThisMonth() const;
    /// The first column's weekday: 0 Monday .. 6 Sunday.
    int FirstDay() const;
    /// Whether the grid cell (ACol, ARow) is a weekend day.
    bool IsWeekend(int ACol, int ARow) const;
    /// Whether `Date` lies between MinDate and MaxDate.
    bool IsValidDate(fw::TDateTime Date) const;
    /// The text of the grid cell (ACol, ARow): a weekday name, a day number or a week number.
    std::string GetCellText(int ACol, int ARow) const;
    /// The date of a day cell (0 for a cell without a day).
    fw::TDateTime CellDate(int ACol, int ARow) const;
    /// Fills the grid and title again for the present month.
    void UpdateCalendar() { CalendarUpdate(false); }
    /// Where the first day of the month falls in the grid's first row.
    int MonthOffset() const { return monthOffset_; }
    /// True while the grid is being filled.
    bool CalendarUpdating() const { return calendarUpdating_; }

    /// The title bar with the month and year.
    TsDragBar* TitleBar() const { return titleBar_; }
    /// The grid of days.
    TsCalendGrid* Grid() const { return grid_; }
    /// The today button (hidden without ShowTodayBtn).
    TsSpeedButton* TodayButton() const { return todayButton_; }
    /// The title's buttons: 0 previous year, 1 previous month, 2 next month, 3 next year.
    TsTimerSpeedButton* NavButton(int Index) const { return navButtons_[static_cast<std::size_t>(Index)]; }
    /// The title's year menu (null until first used); MakePopup builds it.
    fw::TPopupMenu* YearMenu() const { return yearMenu_; }
    /// Builds the year menu of the title.
    void MakePopup();

    /// Fired when the selected day changes.
    fw::TNotifyEvent OnChange;
    /// Asked for each day cell's font and background, to mark days of your own.
    TGetCellParams OnGetCellParams;
    /// Set by a date edit for the cells of its popup (Sender: the edit).
    TGetCellParams EditCellParams;
    /// The date edit whose EditCellParams are asked (null: none).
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

/// Unit start-up (reads the today caption) and shut-down; counted.
void MonthCalendarStartup();
/// Ends what MonthCalendarStartup started (the library's shutdown calls it).
void MonthCalendarShutdown();
/// Makes the month calendar known to form descriptions.
void RegisterMonthCalendar();

}  // namespace skin
