/*
 * Builds a month calendar out of a title bar with four step buttons, an optional today button and
 * a grid that draws one month. The setters change date_, CalendarUpdate derives monthOffset_ from
 * it and moves the grid's selection, and the cell functions work out text, date and weekend from
 * that offset while the grid paints. Input runs the other way, from grid clicks and keys into the
 * date setters, which then raise OnChange. calendarUpdating_ separates the two directions, so a
 * selection moved by code is not taken for a user's click. A hosting popup hears of clicks through
 * TsCalendarHost.
 */
#include "skin/compound/month_calendar.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/rtl/free_watch.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/locale_info.h"
#include "platform/sys/ui_texts.h"
#include "skin/controls/date_utils.h"
#include "skin/controls/skinned_control.h"
#include "skin/core/colour_maths.h"
#include "skin/core/consts.h"
#include "skin/core/messages.h"
#include "skin/core/skin_options.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/menus.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/graph_utils.h"

namespace skin {

std::string s_Today;
std::string s_WeeksTitle = "№/w";

namespace {

int g_startups = 0;

// Marks "no colour given". A cell handler that answers with this very colour is treated as having
// set no background, and a skin font of this colour falls back to the system's text colour.
constexpr fw::TColor kNoColor = sFuchsia;

// 1 Sunday .. 7 Saturday (30 December 1899 was a Saturday).
int DayOfWeek(fw::TDateTime Date) {
    // Rounding down drops the time of day, also for dates before day 0. Adding 13 keeps the sum
    // positive when the remainder is negative: day 0 gives 13 % 7 + 1 = 7, Saturday; day 1 gives
    // 1, Sunday; day -1 gives 12 % 7 + 1 = 6, Friday.
    const long long d = static_cast<long long>(std::floor(Date));
    return static_cast<int>(((d % 7) + 13) % 7) + 1;
}

fw::TDateTime CalendarToday() {
    return fw::Date();
}

void Decode(fw::TDateTime Date, int& Y, int& M, int& D) {
    fw::DecodeDate(Date, Y, M, D);
}

std::string TodayCaption() {
    const fw::TDateTime today = CalendarToday();
    if (!s_Today.empty()) return s_Today + fw::FormatDateTime(" mmmm d, yyyy", today);
    return fw::FormatDateTime("\"Today: \" mmmm d, yyyy", today);
}

}  // namespace

// Counts weeks from 0, each starting on Sunday, with the week of 1 January as week 0 however short
// it is. In 2024 1 January is a Monday (DayOfWeek 2), so Saturday the 6th gives (5 + 1) / 7 = 0
// and Sunday the 7th gives (6 + 1) / 7 = 1. GetCellText adds 1 for display.
int WeekNum(fw::TDateTime Date) {
    int y = 0, m = 0, d = 0;
    Decode(Date, y, m, d);
    const fw::TDateTime jan1 = fw::EncodeDate(y, 1, 1);
    return (static_cast<int>(std::trunc(Date - jan1)) + DayOfWeek(jan1) - 1) / 7;
}

void MonthCalendarStartup() {
    if (g_startups++ > 0) return;
    // The common controls' caption, in the user's language.
    s_Today = win::texts::Get(win::texts::Text::Today);
    // A library started again after a shut-down has its header back.
    s_WeeksTitle = "№/w";
}

void MonthCalendarShutdown() {
    // A shut-down without a start-up is ignored, so the count cannot drop below 0, and the texts
    // stay until the last user has shut down.
    if (g_startups == 0 || --g_startups > 0) return;
    s_Today.clear();
    s_WeeksTitle.clear();
}

// ---- TsCalendGrid ----------------------------------------------------------------------------------------

TsCalendGrid::TsCalendGrid(TsMonthCalendar* AOwner) : fw::TDrawGrid(AOwner), calendar_(AOwner) {
    SetCtl3D(false);
    SetBorderStyle(fw::bsNone);
    SetFixedCols(0);
    SetColCount(7);
    SetRowCount(8);
    SetFixedRows(1);
    SetLeftCol(0);
    SetScrollBars(fw::ssNone);
    SetOptions(0);
    SetGridLineWidth(0);
    SetTag(-98);
    SetDefaultDrawing(false);
}

void TsCalendGrid::ShowAll() {
    // The grid never scrolls: every row and column stays in place.
    SetLeftCol(FixedCols());
    SetTopRow(FixedRows());
}

// R is in grid coordinates. When the calendar answers with a cached bitmap, the matching spot is
// found by adding the grid's position and the cache offset, so the cells continue the panel's
// picture. Otherwise a flat colour fills R: the calendar's fill colour if it gave one, else the
// grid's own Color.
void TsCalendGrid::FillBackground(win::HDC DC, const win::RECT& R) {
    TmvBGInfo info;
    GetBGInfo(&info, calendar_, false);
    if (info.AnswerKind == btCache && info.Bmp != nullptr) {
        win::BitBlt(DC, R.left, R.top, R.right - R.left, R.bottom - R.top, info.Bmp->Canvas()->Handle(),
                    info.Offset.x + Left() + R.left, info.Offset.y + Top() + R.top, win::SRCCOPY);
    } else {
        FillDC(DC, R,
               static_cast<fw::TColor>(info.AnswerKind == btFill ? info.Color : fw::ColorToRGB(Color())));
    }
}

// Paints in layers, and their order matters: background, then the marking for today, weekend or
// week number, then the selection, then a handler's font and background, and the text last. Later
// layers override the font colour of earlier ones, so a handler has the last word, except that
// dates outside the allowed range are faded after it.
void TsCalendGrid::DrawCell(int ACol, int ARow, const win::RECT& ARect, fw::TGridDrawState State) {
    TsMonthCalendar* cal = calendar_;
    const std::string text = cal->GetCellText(ACol, ARow);
    win::RECT r = ARect;
    // Column width and row height are whole-number quotients that leave a remainder: 150 pixels in
    // 7 columns give 21 each and 3 spare. The last column and the sixth week row take up that
    // remainder.
    if (ACol == cal->WeekColumn() + 6) r.right = Width();
    if (ARow == 6) r.bottom = Height();
    fw::TCanvas* c = Canvas();
    FillBackground(c->Handle(), r);

    TsSkinLook* m = LookOf(cal->SkinData()->GetSkinManager());
    const bool skinned = cal->SkinData()->Skinned() && m != nullptr;
    c->Font()->Assign(Font());
    c->Brush()->SetColor(Color());
    if (!cal->ShowSelectAlways() && !Focused()) State &= ~fw::gdSelected;
    if (cal->ShowCurrentDate() && (State & fw::gdSelected)) c->Font()->SetColor(fw::clBlack);
    c->Font()->SetStyle(fw::TFontStyles());
    c->Brush()->SetStyle(fw::bsClear);

    const bool weekColumn = cal->ShowWeeks() && ACol == 0;
    fw::TColor weekendCell = kNoColor;  // the colour under a weekend date, where it could be read
    // Zero stands for "no day here": the header row, the week column and the blank cells.
    const fw::TDateTime date = (ARow > 0 && !weekColumn) ? cal->CellDate(ACol, ARow) : 0;
    const bool today =
        !weekColumn && cal->ShowCurrentDate() && ARow > 0 && date != 0 && date == CalendarToday();
    if (today) {
        r.left += 1;
        r.bottom += 1;
        const fw::TColor global = skinned ? m->GetGlobalColor() : fw::ColorToRGB(fw::clBtnFace);
        const fw::TColor fill = MixColors(fw::ColorToRGB(cal->WeekendColor()), global, 0.3);
        c->Brush()->SetColor(fill);
        c->Brush()->SetStyle(fw::bsSolid);
        c->Pen()->SetStyle(fw::psClear);
        c->RoundRect(r.left, r.top, r.right, r.bottom, 8, 8);
        c->Pen()->SetStyle(fw::psSolid);
        c->Brush()->SetStyle(fw::bsClear);
        c->Font()->SetColor(fw::clWhite);
        c->Font()->SetStyle({fw::fsBold});
    } else if (cal->IsWeekend(ACol, ARow)) {
        // The weekend colour keeps its meaning and stays legible over what the cell shows (pure red
        // reaches 4:1 at best, over white): it is chosen for a contrast against the cell's middle,
        // which KeepWeekendLegible raises where the painted date falls short.
        const win::COLORREF under =
            win::GetPixel(c->Handle(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        if (under == win::CLR_INVALID) {
            c->Font()->SetColor(cal->WeekendColor());
        } else {
            weekendCell = static_cast<fw::TColor>(under);
            // The contrast target raised by KeepWeekendLegible holds for one pair of cell and
            // weekend colours; when either differs, it starts again at 5.0.
            if (weekendCell != weekendUnder_ || cal->WeekendColor() != weekendColour_) {
                weekendUnder_ = weekendCell;
                weekendColour_ = cal->WeekendColor();
                weekendTarget_ = 5.0;
            }
            c->Font()->SetColor(LegibleOver(cal->WeekendColor(), weekendCell, weekendTarget_));
        }
    } else if (weekColumn) {
        if (ARow == 0) {
            c->Font()->SetName("Small Fonts");
            c->Font()->SetSize(6);
        } else {
            c->Font()->SetStyle({fw::fsBold});
        }
        const fw::TColor colour =
            skinned ? MixColors(m->GetGlobalFontColor(), m->GetGlobalColor(), 0.3) : fw::clGrayText;
        c->Font()->SetColor(colour);
        c->Pen()->SetColor(colour);
        c->MoveTo(r.right - 1, r.top);
        c->LineTo(r.right - 1, r.bottom);
        r.right -= 3;
    } else {
        const fw::TColor font = skinned ? m->GetGlobalFontColor() : kNoColor;
        c->Font()->SetColor(font != kNoColor ? font : fw::clWindowText);
    }

    if ((State & fw::gdSelected) && !text.empty()) {
        c->Font()->SetStyle({fw::fsBold});
        win::InflateRect(&r, -2, -2);
        r.top -= 1;
        r.left += 1;
        // Today keeps its own fill and white text when selected; only the other days get the
        // highlight colours.
        if (!today) {
            c->Brush()->SetColor(skinned ? m->GetHighLightColor(true) : fw::clHighlight);
            c->Brush()->SetStyle(fw::bsSolid);
            c->FillRect(r);
            c->Font()->SetColor(skinned ? m->GetHighLightFontColor(true) : fw::clHighlightText);
        }
        c->Brush()->SetStyle(fw::bsClear);
        c->Pen()->SetStyle(fw::psClear);
    }

    if (ARow > 0 && !weekColumn && !text.empty()) {
        fw::TColor background = kNoColor;
        // EditCellParams takes precedence: while it is assigned, OnGetCellParams is not called.
        // Either may change the font in place and give a background, which makes the brush solid
        // so that the text call below fills the cell with it.
        if (cal->EditCellParams.Assigned())
            cal->EditCellParams(cal->EditCellSender, date, c->Font(), background);
        else if (cal->OnGetCellParams.Assigned())
            cal->OnGetCellParams(this, date, c->Font(), background);
        if (background != kNoColor) {
            c->Brush()->SetStyle(fw::bsSolid);
            c->Brush()->SetColor(background);
        }
        if (!cal->IsValidDate(date))
            c->Font()->SetColor(
                MixColors(fw::ColorToRGB(c->Font()->Color()), fw::ColorToRGB(c->Brush()->Color()), 0.3));
    }

    const int th = c->TextHeight(text), tw = c->TextWidth(text);
    const int x = r.left + (r.right - r.left - tw) / 2, y = r.top + (r.bottom - r.top - th) / 2;
    // A weekend date in its own colour, on the cell alone (not selected, not recoloured by a
    // handler), is measured as painted.
    const bool measure = weekendCell != kNoColor && !text.empty() && !(State & fw::gdSelected) &&
                         c->Brush()->Style() == fw::bsClear &&
                         c->Font()->Color() == LegibleOver(cal->WeekendColor(), weekendCell, weekendTarget_);
    // The pixels are saved before the text is drawn, row by row. StrongestInk and the repainting
    // in KeepWeekendLegible walk the rectangle in the same order and rely on matching indexes.
    std::vector<win::COLORREF> cell;
    if (measure) {
        cell.reserve(static_cast<std::size_t>(std::max(0, (r.right - r.left) * (r.bottom - r.top))));
        for (int py = r.top; py < r.bottom; ++py)
            for (int px = r.left; px < r.right; ++px) cell.push_back(win::GetPixel(c->Handle(), px, py));
    }
    c->TextRect(r, x, y, text);
    if (measure) KeepWeekendLegible(r, x, y, text, cell);
    c->Pen()->SetStyle(fw::psSolid);
    if ((State & fw::gdSelected) && Focused() && c->Brush()->Style() == fw::bsSolid) {
        win::RECT f = r;
        win::InflateRect(&f, 1, 1);
        win::DrawFocusRect(c->Handle(), &f);
    }
}

namespace {

// The contrast of the strongest pixel the text changed in R against what the cell showed there
// before (`cell`, row by row).
double StrongestInk(win::HDC DC, const win::RECT& R, const std::vector<win::COLORREF>& cell) {
    double best = 1;
    std::size_t i = 0;
    for (int y = R.top; y < R.bottom; ++y)
        for (int x = R.left; x < R.right; ++x, ++i) {
            const win::COLORREF now = win::GetPixel(DC, x, y);
            if (now == cell[i] || now == win::CLR_INVALID || cell[i] == win::CLR_INVALID) continue;
            best =
                std::max(best, ContrastRatio(static_cast<fw::TColor>(now), static_cast<fw::TColor>(cell[i])));
        }
    return best;
}

}  // namespace

// Thin smoothed glyphs lose part of their colour's contrast on the screen: the weekend date just
// painted is read back, and while its strongest pixel stays below 4.5:1 against the cell the colour
// is chosen for a higher contrast (up to black or white) and the cell painted again. The raised
// contrast is kept for the dates painted after it.
void TsCalendGrid::KeepWeekendLegible(const win::RECT& R, int X, int Y, const std::string& Text,
                                      const std::vector<win::COLORREF>& Cell) {
    fw::TCanvas* c = Canvas();
    constexpr double kWanted = 4.6;  // 4.5:1 and a little room
    // Each round measures first, then raises. Starting from 5.0, ink that measures 3.9 is
    // repainted for 7, measured again, repainted for 10 if still short, and last for 21, the
    // contrast of black on white, after which nothing is measured. Targets not above the one
    // already in use are skipped, as they bring no gain.
    for (double target : {7.0, 10.0, 21.0}) {
        if (StrongestInk(c->Handle(), R, Cell) >= kWanted) return;
        if (target <= weekendTarget_) continue;
        weekendTarget_ = target;
        const fw::TColor colour = LegibleOver(calendar_->WeekendColor(), weekendUnder_, target);
        // The saved pixels are put back first; the brush is clear here, so the new glyphs would
        // otherwise be drawn over the old ones.
        std::size_t i = 0;
        for (int y = R.top; y < R.bottom; ++y)
            for (int x = R.left; x < R.right; ++x, ++i) win::SetPixelV(c->Handle(), x, y, Cell[i]);
        c->Font()->SetColor(colour);
        c->TextRect(R, X, Y, Text);
    }
}

void TsCalendGrid::Paint() {
    if (HasState(fw::csDestroying) || HasState(fw::csLoading)) return;
    fw::TDrawGrid::Paint();
}

void TsCalendGrid::WndProc(fw::TMessage& m) {
    switch (m.Msg) {
        // Erasing is reported as done, since the cells and the strip on the right paint their own
        // background. Mouse moves and the enter and leave notices stop here and do not reach the
        // base grid.
        case win::WM_ERASEBKGND:
        case win::WM_MOUSEMOVE:
        case fw::CM_MOUSEENTER:
        case fw::CM_MOUSELEAVE:
            m.Result = 1;
            return;
        case win::WM_SIZE:
            fw::TDrawGrid::WndProc(m);
            SetDefaultColWidth(Width() / (calendar_->WeekColumn() + 7));
            SetDefaultRowHeight(Height() / 7);
            ShowAll();
            return;
        default:
            break;
    }
    // A click on a day raises the calendar's OnClick, which may free the calendar and the grid.
    if (!fw::Survives(this, [&] { fw::TDrawGrid::WndProc(m); })) return;
    switch (m.Msg) {
        case win::WM_PAINT: {
            // The strip right of the last column.
            const int left = ColCount() * DefaultColWidth();
            if (left < Width()) {
                // A non-zero WParam carries a device context to paint into, which is left to its
                // owner; only one fetched here is released.
                const bool own = m.WParam == 0;
                win::HDC dc = own ? win::GetDC(Handle()) : reinterpret_cast<win::HDC>(m.WParam);
                const int saved = win::SaveDC(dc);
                FillBackground(dc, win::RECT{left, 0, Width(), Height()});
                win::RestoreDC(dc, saved);
                if (own) win::ReleaseDC(Handle(), dc);
            }
            break;
        }
        case win::WM_LBUTTONUP: {
            TsCalendarHost* host = calendar_->Host();
            auto* form = dynamic_cast<fw::TCustomForm*>(host);
            // inPopupClick_ keeps a second button-up from calling the host again while its handler
            // still runs, for instance in a message loop of its own. The watch is declared before
            // the scope guard, so it is still alive when the guard runs and stops it from writing
            // into a freed grid.
            if (host != nullptr && form != nullptr && form->Visible() && !inPopupClick_) {
                // The popup's handlers may free it, and this grid with it.
                const fw::TFreeWatch self(this);
                inPopupClick_ = true;
                const auto done = fw::OnScopeExit([this, &self] {
                    if (!self.Freed()) inPopupClick_ = false;
                });
                host->CalendarClick();
            }
            break;
        }
        case win::WM_LBUTTONDBLCLK: {
            TsCalendarHost* host = calendar_->Host();
            if (calendar_->OnDblClick.Assigned() && (calendar_->ControlStyle() & fw::csDoubleClicks) != 0 &&
                (host == nullptr || !host->ServesEdit()))
                calendar_->OnDblClick(calendar_);
            break;
        }
        default:
            break;
    }
}

// Blank cells cannot be selected, which keeps the selection on real days. A read-only calendar
// refuses the user's moves but still lets CalendarUpdate move the selection, because
// calendarUpdating_ is set during that call.
bool TsCalendGrid::SelectCell(int ACol, int ARow) {
    return !calendar_->GetCellText(ACol, ARow).empty() &&
           (calendar_->calendarUpdating_ || !calendar_->ReadOnly());
}

void TsCalendGrid::Click() {
    // OnClick of the grid and the calendar's OnChange may free the calendar, and the grid with it.
    if (!fw::Survives(this, [&] { fw::TDrawGrid::Click(); })) return;
    // Only a user's selection is turned into a date; a click raised during CalendarUpdate finds
    // the flag set and the date already right. Choosing the current day again changes nothing, yet
    // the calendar's OnClick still follows.
    if (!calendar_->calendarUpdating_) {
        const std::string text = calendar_->GetCellText(Col(), Row());
        int day = 0;
        if (!text.empty() && fw::TryStrToInt(text, day) &&
            !fw::Survives(this, [&] { calendar_->SetDateElement(3, day); }))
            return;
    }
    calendar_->OnClick(calendar_);
}

void TsCalendGrid::KeyDown(win::WORD& Key, fw::TShiftState Shift) {
    const bool ctrl = (Shift & fw::ssCtrl) != 0;
    const bool plain = (Shift & (fw::ssShift | fw::ssCtrl | fw::ssAlt)) == 0;
    TsMonthCalendar* cal = calendar_;
    switch (Key) {
        case win::VK_PRIOR:
            ctrl ? cal->PrevYear() : cal->PrevMonth();
            Key = 0;
            return;
        case win::VK_NEXT:
            ctrl ? cal->NextYear() : cal->NextMonth();
            Key = 0;
            return;
        case win::VK_LEFT:
        case win::VK_SUBTRACT:
            if (!plain) break;
            // Inside the month only the day changes and the other cells need no repainting. At the
            // edge the whole date steps, so Left on 1 March 2025 gives 28 February 2025.
            if (cal->Day() > 1)
                cal->SetDateElement(3, cal->Day() - 1);
            else
                cal->SetCalendarDate(cal->CalendarDate() - 1);
            Key = 0;
            return;
        case win::VK_RIGHT:
        case win::VK_ADD:
            if (!plain) break;
            if (cal->Day() < cal->DaysThisMonth())
                cal->SetDateElement(3, cal->Day() + 1);
            else
                cal->SetCalendarDate(cal->CalendarDate() + 1);
            Key = 0;
            return;
        case win::VK_UP:
        case win::VK_DOWN:
            // Without Ctrl the base grid treats the key as a plain arrow; SelectCell then decides
            // whether the row above or below may be entered.
            Shift &= ~fw::ssCtrl;
            break;
        default:
            break;
    }
    fw::TDrawGrid::KeyDown(Key, Shift);
}

void TsCalendGrid::KeyPress(char& Key) {
    if (Key == 'T' || Key == 't') {
        calendar_->SetCalendarDate(std::trunc(fw::Now()));
        Key = 0;
        return;
    }
    fw::TDrawGrid::KeyPress(Key);
}

// ---- TsMonthCalendar -------------------------------------------------------------------------------------

TsMonthCalendar::TsMonthCalendar(fw::TComponent* AOwner) : TsPanel(AOwner) {
    SkinData()->CtrlCode = 59;
    date_ = CalendarToday();
    SetCaption(" ");
    SetBorderWidth(3);
    SetBevelWidth(1);
    SetBounds(Left(), Top(), 178, 139);

    titleBar_ = new TsDragBar(this);
    titleBar_->SkinData()->SetSkinSection("DRAGBAR");
    titleBar_->SetColor(fw::clActiveCaption);
    titleBar_->SetAlign(fw::alTop);
    titleBar_->SetParent(this);
    titleBar_->OnMouseDown = fw::TMouseEvent(this, &TsMonthCalendar::TitleClick);
    titleBar_->OnDblClick = fw::TNotifyEvent(this, &TsMonthCalendar::TopPanelDblClick);

    spacer_ = new TsPanel(this);
    spacer_->SkinData()->SetSkinSection("CHECKBOX");
    spacer_->SetCaption("");
    spacer_->SetBevelOuter(fw::bvNone);
    spacer_->SetHeight(3);
    spacer_->SetAlign(fw::alTop);
    // The top position decides the order among controls aligned to the same edge, so this puts the
    // spacer under the title bar.
    spacer_->SetTop(titleBar_->Height() + 1);
    spacer_->SetParent(this);

    // The button gets no parent here; UpdateProps gives it one only while ShowTodayBtn is on.
    todayButton_ = new TsSpeedButton(this);
    todayButton_->SkinData()->SetSkinSection("TOOLBUTTON");
    todayButton_->SetFlat(true);
    todayButton_->Font()->SetStyle({fw::fsBold});
    todayButton_->SetAlign(fw::alBottom);
    todayButton_->SetHeight(18);
    todayButton_->SetAnimatEvents(0);
    todayButton_->SetCaption(TodayCaption());
    todayButton_->OnClick = fw::TNotifyEvent(this, &TsMonthCalendar::TodayClick);

    grid_ = new TsCalendGrid(this);
    grid_->SetAlign(fw::alClient);
    grid_->SetParent(this);

    static const char* const kCaptions[] = {"<<", "<", ">", ">>"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new TsTimerSpeedButton(this);
        b->SkinData()->SetSkinSection("WEBBUTTON");
        b->SetFlat(true);
        b->SetCaption(kCaptions[i]);
        // NavClick tells the four buttons apart by this tag: 0 and 3 step a year, 1 and 2 a month.
        b->SetTag(i);
        b->SetAlign(i < 2 ? fw::alLeft : fw::alRight);
        b->OnClick = fw::TNotifyEvent(this, &TsMonthCalendar::NavClick);
        b->SetParent(titleBar_);
        navButtons_[static_cast<std::size_t>(i)] = b;
    }
    // Left buttons in the order "<<", "<"; right ones ">", ">>".
    navButtons_[1]->SetLeft(navButtons_[0]->Left() + navButtons_[0]->Width());
    navButtons_[2]->SetLeft(navButtons_[3]->Left() - 1);
    UpdateProps();
}

TsMonthCalendar::~TsMonthCalendar() = default;

TsCalendarHost* TsMonthCalendar::Host() const {
    return dynamic_cast<TsCalendarHost*>(Parent());
}

void TsMonthCalendar::CreateWnd() {
    TsPanel::CreateWnd();
    if (showTodayBtn_) todayButton_->SetVisible(true);
    UpdateProps();
    UpdateNavBtns();
    FontChanged();
}

void TsMonthCalendar::Loaded() {
    TsPanel::Loaded();
    if (titleBar_->Visible()) {
        titleBar_->SkinData()->SetSkinManager(SkinData()->SkinManager());
        for (auto* b : navButtons_) b->SkinData()->SetSkinManager(SkinData()->SkinManager());
    }
}

void TsMonthCalendar::UpdateProps() {
    todayButton_->SetParent(showTodayBtn_ ? this : nullptr);
    // With week numbers on, there is one more column at the left, and it is fixed, so the
    // selection keeps to the seven day columns.
    grid_->SetColCount(WeekColumn() + 7);
    grid_->SetFixedCols(WeekColumn());
    UpdateCalendar();
}

void TsMonthCalendar::UpdateNavBtns() {
    navButtons_[0]->SetVisible(showYearBtns_);
    navButtons_[3]->SetVisible(showYearBtns_);
    navButtons_[1]->SetVisible(showMonthBtns_);
    navButtons_[2]->SetVisible(showMonthBtns_);
}

void TsMonthCalendar::FontChanged() {
    for (fw::TControl* c :
         {static_cast<fw::TControl*>(todayButton_), static_cast<fw::TControl*>(titleBar_)}) {
        c->Font()->Assign(Font());
        c->Font()->SetStyle({fw::fsBold});
    }
    // Fonts can be set before there is a window, but sizes are measured only once it exists, which
    // is why CreateWnd calls this again. If "W" measures 11 by 13 pixels, the title bar and today
    // button become 17 high and each step button 21 wide.
    if (!HandleAllocated()) return;
    const win::SIZE s = GetStringSize(titleBar_->Font()->Handle(), "W");
    todayButton_->SetHeight(s.cy + 4);
    titleBar_->SetHeight(s.cy + 4);
    for (auto* b : navButtons_) b->SetWidth(s.cx + 10);
}

// ---- Dates -------------------------------------------------------------------------------------------

int TsMonthCalendar::GetDateElement(int Index) const {
    int y = 0, m = 0, d = 0;
    Decode(date_, y, m, d);
    switch (Index) {
        case 1:
            return y;
        case 2:
            return m;
        case 3:
            return d;
        default:
            return -1;
    }
}

// Index 1 is the year, 2 the month and 3 the day. A month or day out of range, or a value equal to
// the present one, is dropped without an event. A new month shortens the day, so 31 January with
// month 2 becomes 28 or 29 February. A new year does not, which is why NextYear and PrevYear first
// step from the 29th to the 28th.
void TsMonthCalendar::SetDateElement(int Index, int Value) {
    if (Value < 1) return;
    int y = 0, m = 0, d = 0;
    Decode(date_, y, m, d);
    switch (Index) {
        case 1:
            if (Value == y) return;
            y = Value;
            break;
        case 2:
            if (Value > 12 || Value == m) return;
            m = Value;
            d = std::min(d, DaysPerMonth(y, m));
            break;
        case 3:
            if (Value > DaysThisMonth() || Value == d) return;
            d = Value;
            break;
        default:
            return;
    }
    date_ = fw::EncodeDate(y, m, d);  // raises for an impossible date; the date stays
    useCurrentDate_ = false;
    CalendarUpdate(Index == 3);
    Change();
}

void TsMonthCalendar::SetCalendarDate(fw::TDateTime Value) {
    if (Value == date_) return;
    date_ = Value;
    UpdateCalendar();
    Change();
}

void TsMonthCalendar::Change() {
    OnChange(this);
}

int TsMonthCalendar::DaysThisMonth() const {
    return DaysPerMonth(Year(), Month());
}

int TsMonthCalendar::FirstDay() const {
    // Days count from 0 for Monday to 6 for Sunday, in the property as in the locale's answer. The
    // buffer holds one digit and its terminator; if the call leaves it zeroed, the subtraction
    // gives -48, which is out of range, and Sunday is used.
    if (startOfWeek_ != dowLocaleDefault) return startOfWeek_;
    char buffer[2] = {};
    win::GetLocaleInfoA(win::LOCALE_USER_DEFAULT, win::LOCALE_IFIRSTDAYOFWEEK, buffer, 2);
    const int d = buffer[0] - '0';
    return d >= 0 && d <= 6 ? d : 6;
}

bool TsMonthCalendar::IsWeekend(int ACol, int ARow) const {
    if (showWeeks_ && ACol == 0) return false;
    // Turns the column into a weekday with Monday as 0: when weeks start on Sunday (6), the first
    // day column gives 6 and the next (1 + 6) % 7 = 0. The row plays no part, so the day name in
    // the header takes the weekend colour as well.
    const int day = (ACol + FirstDay() - WeekColumn()) % 7;
    return (weekends_ & (1u << day)) != 0;
}

bool TsMonthCalendar::IsValidDate(fw::TDateTime Date) const {
    return (minDate_ == 0 || minDate_ <= Date) && (maxDate_ == 0 || Date <= maxDate_);
}

fw::TDateTime TsMonthCalendar::CellDate(int ACol, int ARow) const {
    // monthOffset_ is the day number that falls in the first day column of row 1, and it may be 0
    // or negative. With -5 the seventh day column of that row gives 6 - 5 + 7 - 7 = 1.
    const int n = ACol - WeekColumn() + monthOffset_ + 7 * ARow - 7;
    if (ARow < 1 || n < 1 || n > DaysThisMonth()) return 0;
    return fw::EncodeDate(Year(), Month(), n);
}

std::string TsMonthCalendar::GetCellText(int ACol, int ARow) const {
    const bool weekColumn = showWeeks_ && ACol == 0;
    if (ARow == 0) {
        if (weekColumn) return s_WeeksTitle;
        // The day names start with Sunday at 0 while FirstDay counts from Monday, hence the extra
        // 1: with Monday first, the first day column gives (0 + 0 + 1) % 7 = 1, Monday.
        const int day = (ACol + FirstDay() - WeekColumn() + 1) % 7;
        return fw::FormatSettings.ShortDayNames[static_cast<std::size_t>(day)];
    }
    if (!weekColumn) {
        const int n = ACol - WeekColumn() + monthOffset_ + 7 * ARow - 7;
        return n >= 1 && n <= DaysThisMonth() ? std::to_string(n) : std::string();
    }
    if (ARow > 6) return {};
    // Picks the day that stands for the row in WeekNum, whose weeks start on Sunday: with Sunday
    // or Monday first, that is Saturday in row 1 and Monday in later rows. June 2025 with Monday
    // first has offset -5, so row 1 gives 1 - 1 = 0, read as 31 May and shown as 22; row 2 gives 2
    // June, shown as 23.
    int d = ARow == 1 ? monthOffset_ + 6 : monthOffset_ + 7 * (ARow - 1) + 1;
    if (FirstDay() == 0) --d;
    const int y = Year(), m = Month();
    fw::TDateTime ref;
    if (d <= 0) {
        // The last day of the previous month: the row shows the end of that month (for January,
        // 31 December of the year before).
        ref = fw::EncodeDate(y, m, 1) - 1;
    } else if (d > DaysThisMonth()) {
        const int nm = m == 12 ? 1 : m + 1, ny = m == 12 ? y + 1 : y;
        ref = fw::EncodeDate(ny, nm, std::min(d - DaysThisMonth(), DaysPerMonth(ny, nm)));
    } else {
        ref = fw::EncodeDate(y, m, d);
    }
    return std::to_string(WeekNum(ref) + 1);
}

void TsMonthCalendar::CalendarUpdate(bool DayOnly) {
    TFlagGuard guard(calendarUpdating_);
    int y = 0, m = 0, d = 0;
    Decode(date_, y, m, d);
    const fw::TDateTime first = fw::EncodeDate(y, m, 1);
    // With Monday first, a month starting on Monday gives (2 - 0 + 6) % 7 = 1 and offset 1. One
    // starting on Sunday gives 7 % 7 = 0 and offset 2, which would leave day 1 out of the grid, so
    // it becomes -5, a week earlier. The result lies between -5 and 1.
    monthOffset_ = 2 - ((DayOfWeek(first) - FirstDay() + 6) % 7);
    if (monthOffset_ == 2) monthOffset_ = -5;
    // With offset -5, day 31 gives 36: day column 36 % 7 = 1 and row 36 / 7 + 1 = 6, the lowest
    // row a month can reach.
    const int col = (d - monthOffset_) % 7 + WeekColumn();
    const int row = (d - monthOffset_) / 7 + 1;
    grid_->MoveTo(col, row);
    grid_->ShowAll();
    if (!DayOnly) {
        titleBar_->SetCaption(fw::FormatSettings.LongMonthNames[static_cast<std::size_t>(m - 1)] + " " +
                              std::to_string(y));
        grid_->Invalidate();
    }
}

void TsMonthCalendar::ChangeMonth(int Delta) {
    int y = 0, m = 0, d0 = 0;
    Decode(date_, y, m, d0);
    // Delta counts days beyond the edge of the month, so -1 and 1 move by one month. From 31 March
    // 2025 with -1, 1 March less a day is 28 February, and the day is then cut from 31 to 28.
    fw::TDateTime moved = Delta <= 0 ? fw::EncodeDate(y, m, 1) : fw::EncodeDate(y, m, DaysPerMonth(y, m));
    moved += Delta;
    int ny = 0, nm = 0, nd = 0;
    Decode(moved, ny, nm, nd);
    SetCalendarDate(fw::EncodeDate(ny, nm, std::min(d0, DaysPerMonth(ny, nm))));
}

void TsMonthCalendar::NextYear() {
    // The neighbouring year has no 29 February, and SetDateElement would raise for it. The step to
    // the 28th is a change of its own, so OnChange fires twice.
    if (fw::IsLeapYear(Year()) && Month() == 2 && Day() == 29) SetDateElement(3, 28);
    SetDateElement(1, Year() + 1);
}

void TsMonthCalendar::PrevYear() {
    if (fw::IsLeapYear(Year()) && Month() == 2 && Day() == 29) SetDateElement(3, 28);
    SetDateElement(1, Year() - 1);
}

void TsMonthCalendar::SetMinDate(fw::TDateTime V) {
    if (minDate_ == V) return;
    minDate_ = V;
    // A new lower bound pulls an earlier date up to it, with OnChange, but not while a form is
    // being loaded; 0 lifts the bound.
    if (V != 0 && !HasState(fw::csLoading) && date_ < V) SetCalendarDate(V);
    UpdateCalendar();
}

void TsMonthCalendar::SetMaxDate(fw::TDateTime V) {
    if (maxDate_ == V) return;
    maxDate_ = V;
    if (V != 0 && !HasState(fw::csLoading) && date_ > V) SetCalendarDate(V);
    UpdateCalendar();
}

// ---- Properties --------------------------------------------------------------------------------------

void TsMonthCalendar::SetStartOfWeek(TCalDayOfWeek V) {
    if (startOfWeek_ == V) return;
    startOfWeek_ = V;
    UpdateCalendar();
}

void TsMonthCalendar::SetWeekends(TDaysOfWeek V) {
    if (weekends_ == V) return;
    weekends_ = V;
    UpdateCalendar();
}

void TsMonthCalendar::SetWeekendColor(fw::TColor V) {
    if (weekendColor_ == V) return;
    weekendColor_ = V;
    SkinData()->Invalidate();
    grid_->Invalidate();
}

void TsMonthCalendar::SetShowCurrentDate(bool V) {
    if (showCurrentDate_ == V) return;
    showCurrentDate_ = V;
    grid_->Invalidate();
}

void TsMonthCalendar::SetShowSelectAlways(bool V) {
    if (showSelectAlways_ == V) return;
    showSelectAlways_ = V;
    CalendarUpdate(false);
}

void TsMonthCalendar::SetShowTitle(bool V) {
    if (showTitle_ == V) return;
    showTitle_ = V;
    titleBar_->SetParent(V ? this : nullptr);
    titleBar_->SetVisible(V);
}

void TsMonthCalendar::SetShowTodayBtn(bool V) {
    if (showTodayBtn_ == V) return;
    showTodayBtn_ = V;
    todayButton_->SetParent(V ? this : nullptr);
    todayButton_->SetVisible(V);
    CalendarUpdate(false);
}

void TsMonthCalendar::SetShowWeeks(bool V) {
    if (showWeeks_ == V) return;
    showWeeks_ = V;
    // The width is shared out by the new column count: a grid 168 pixels wide goes from 7 columns
    // of 24 to 8 of 21.
    grid_->SetDefaultColWidth(grid_->Width() / (WeekColumn() + 7));
    UpdateProps();
    Invalidate();
}

void TsMonthCalendar::SetShowYearBtns(bool V) {
    if (showYearBtns_ == V) return;
    showYearBtns_ = V;
    UpdateNavBtns();
}

void TsMonthCalendar::SetShowMonthBtns(bool V) {
    if (showMonthBtns_ == V) return;
    showMonthBtns_ = V;
    UpdateNavBtns();
}

void TsMonthCalendar::SetUseCurrentDate(bool V) {
    if (useCurrentDate_ == V) return;
    useCurrentDate_ = V;
    if (V) {
        // The date is set directly, so unlike SetCalendarDate this raises no OnChange.
        date_ = CalendarToday();
        UpdateCalendar();
    }
}

// ---- Title, menu and buttons -------------------------------------------------------------------------

void TsMonthCalendar::NavClick(fw::TObject* Sender) {
    switch (static_cast<fw::TComponent*>(Sender)->Tag()) {
        case 0:
            PrevYear();
            break;
        case 1:
            PrevMonth();
            break;
        case 2:
            NextMonth();
            break;
        case 3:
            NextYear();
            break;
        default:
            break;
    }
}

void TsMonthCalendar::MakePopup() {
    if (yearMenu_ != nullptr) return;
    yearMenu_ = new fw::TPopupMenu(this);
    const int shown = Year(), month = Month();
    auto addYear = [&](fw::TMenuItem* parent, int year, const std::string& caption) {
        auto* yi = new fw::TMenuItem(yearMenu_);
        yi->SetCaption(caption);
        yi->SetTag(year);
        parent->Add(yi);
        if (year == shown) {
            yi->SetChecked(true);
            yi->SetDefault(true);
        }
        for (int i = 0; i < 12; ++i) {
            auto* mi = new fw::TMenuItem(yearMenu_);
            mi->SetCaption(fw::FormatSettings.LongMonthNames[static_cast<std::size_t>(i)]);
            mi->OnClick = fw::TNotifyEvent(this, &TsMonthCalendar::MenuClick);
            yi->Add(mi);
            if (year == shown && i + 1 == month) {
                mi->SetChecked(true);
                mi->SetDefault(true);
            }
        }
    };
    auto addDecade = [&](int start) {
        auto* di = new fw::TMenuItem(yearMenu_);
        di->SetCaption(std::to_string(start) + ".." + std::to_string(start + 9));
        yearMenu_->Items()->Add(di);
        for (int y = start; y <= start + 9; ++y) addYear(di, y, std::to_string(y));
    };
    // The three loops join without a gap. Built while 2024 is shown, they give decades from 1970
    // to 2019, single years from 2020 to 2029, then decades from 2030 to 2069.
    for (int start = shown - 54; start <= shown - 14; start += 10) addDecade(start);
    for (int y = shown - 4; y <= shown + 5; ++y) addYear(yearMenu_->Items(), y, "  " + std::to_string(y));
    for (int start = shown + 6; start <= shown + 36; start += 10) addDecade(start);
    TsSkinOptions* m = OptionsOf(SkinData()->GetSkinManager());
    if (SkinData()->Skinned() && m != nullptr && m->SkinnedPopups() && m->SkinableMenus() != nullptr)
        m->SkinableMenus()->HookPopupMenu(yearMenu_, true);
}

void TsMonthCalendar::MenuClick(fw::TObject* Sender) {
    auto* item = static_cast<fw::TMenuItem*>(Sender);
    fw::TMenuItem* parent = item->Parent();
    if (parent == nullptr) return;
    // The year item carries its year as the tag, and the month is the item's place in it, counted
    // from 0. The two steps are separate changes, so OnChange can fire twice: going from March
    // 2024 to June 2025 passes through March 2025.
    SetDateElement(1, static_cast<int>(parent->Tag()));
    SetDateElement(2, item->MenuIndex() + 1);
}

void TsMonthCalendar::TitleClick(fw::TObject*, fw::TMouseButton, fw::TShiftState, int, int) {
    MakePopup();
    win::POINT p{};
    win::GetCursorPos(&p);
    yearMenu_->Popup(p.x, std::max(0, static_cast<int>(p.y) - 120));
}

void TsMonthCalendar::TopPanelDblClick(fw::TObject*) {
    SetCalendarDate(CalendarToday());
}

void TsMonthCalendar::TodayClick(fw::TObject*) {
    SetCalendarDate(CalendarToday());
    // The host is told even when the date was already today's, so the button works like a click on
    // a day.
    if (TsCalendarHost* host = Host()) host->CalendarClick();
}

// ---- Messages ----------------------------------------------------------------------------------------

void TsMonthCalendar::WndProc(fw::TMessage& m) {
    TsPanel::WndProc(m);
    if (m.Msg == SM_MORVANTCMD) {
        const int cmd = SkinCommandOf(m.WParam);
        // The panel has already handled the command by now. The year menu, if built, is hooked on
        // a refresh and unhooked on removal, and a shown title bar gets a copy of the command, so
        // that its answer does not alter m.
        if ((cmd == SKC_REMOVESKIN || cmd == SKC_REFRESH) && IsOwnSkinChange(m, SkinData())) {
            TsSkinOptions* mgr = OptionsOf(SkinData()->GetSkinManager());
            if (yearMenu_ != nullptr && mgr != nullptr && mgr->SkinnedPopups() &&
                mgr->SkinableMenus() != nullptr)
                mgr->SkinableMenus()->HookPopupMenu(yearMenu_, cmd == SKC_REFRESH);
            UpdateCalendar();
            grid_->Repaint();
            if (showTitle_) {
                fw::TMessage copy = m;
                titleBar_->WndProc(copy);
            }
        }
    } else if (m.Msg == fw::CM_FONTCHANGED) {
        FontChanged();
    }
}

void TsMonthCalendar::Publish(fw::TPublisher<TsMonthCalendar>& p) {
    p.Float("CalendarDate", &TsMonthCalendar::CalendarDate, &TsMonthCalendar::SetCalendarDate);
    p.Bool("ReadOnly", &TsMonthCalendar::ReadOnly, &TsMonthCalendar::SetReadOnly).SetDefault(0);
    p.Enum("StartOfWeek",
           {"dowMonday", "dowTuesday", "dowWednesday", "dowThursday", "dowFriday", "dowSaturday", "dowSunday",
            "dowLocaleDefault"},
           &TsMonthCalendar::StartOfWeek, &TsMonthCalendar::SetStartOfWeek)
        .SetDefault(dowLocaleDefault);
    p.Set("Weekends",
          {"dowMonday", "dowTuesday", "dowWednesday", "dowThursday", "dowFriday", "dowSaturday", "dowSunday",
           "dowLocaleDefault"},
          &TsMonthCalendar::Weekends, &TsMonthCalendar::SetWeekends)
        .SetDefault(DayBit(dowSunday));
    p.Int("WeekendColor", &TsMonthCalendar::WeekendColor, &TsMonthCalendar::SetWeekendColor)
        .SetDefault(fw::clRed);
    p.Bool("ShowCurrentDate", &TsMonthCalendar::ShowCurrentDate, &TsMonthCalendar::SetShowCurrentDate)
        .SetDefault(1);
    p.Bool("ShowSelectAlways", &TsMonthCalendar::ShowSelectAlways, &TsMonthCalendar::SetShowSelectAlways)
        .SetDefault(1);
    p.Bool("ShowTitle", &TsMonthCalendar::ShowTitle, &TsMonthCalendar::SetShowTitle).SetDefault(1);
    p.Bool("ShowTodayBtn", &TsMonthCalendar::ShowTodayBtn, &TsMonthCalendar::SetShowTodayBtn).SetDefault(0);
    p.Bool("ShowWeeks", &TsMonthCalendar::ShowWeeks, &TsMonthCalendar::SetShowWeeks).SetDefault(0);
    p.Bool("ShowYearBtns", &TsMonthCalendar::ShowYearBtns, &TsMonthCalendar::SetShowYearBtns).SetDefault(1);
    p.Bool("ShowMonthBtns", &TsMonthCalendar::ShowMonthBtns, &TsMonthCalendar::SetShowMonthBtns)
        .SetDefault(1);
    p.Bool("UseCurrentDate", &TsMonthCalendar::UseCurrentDate, &TsMonthCalendar::SetUseCurrentDate)
        .SetDefault(1);
    p.Event<void(fw::TObject*)>("OnChange", &TsMonthCalendar::OnChange, &TsMonthCalendar::OnChange);
    p.Event<void(fw::TObject*, fw::TDateTime, fw::TFont*, fw::TColor&)>(
        "OnGetCellParams", &TsMonthCalendar::OnGetCellParams, &TsMonthCalendar::OnGetCellParams);
}

void RegisterMonthCalendar() {
    fw::RegisterClasses<TsMonthCalendar>();
}

}  // namespace skin
