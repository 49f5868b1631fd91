/*
 * Implements a masked date edit that keeps no date of its own: GetDate parses the text with the
 * current format and SetDate formats a date back into it. Changes of system settings, year digits,
 * blank character or skin lead to UpdateMask, which carries the date over from the old format to
 * the new one. The calendar is made at the first drop-down, and UpdatePopup copies the edit's
 * settings into it before each showing and after changes. Keys go to the calendar while it is
 * dropped down, otherwise to the edit's own date stepping. Leaving the edit can check the text and
 * pull the date into its limits.
 */
#include "skin/compound/date_edit.h"

#include <cmath>

#include "framework/vcl/forms.h"
#include "platform/win/winuser.h"
#include "skin/compound/popup_calendar.h"
#include "skin/controls/glyph_mode.h"
#include "skin/controls/skinned_control.h"
#include "skin/core/messages.h"
#include "skin/core/skin_look.h"
#include "skin/core/vcl_utils.h"

namespace skin {

namespace {

constexpr const char* kDefaultTitle = "Date select";

fw::TDateTime Today() {
    return fw::Date();
}

// The date mask for the masked edit: each '/' becomes the date separator as a literal.
std::string EditMaskOf(const std::string& DateMask) {
    std::string r;
    // Only slashes before the first ';' belong to the mask proper; without a ';' this is npos and
    // every slash counts. With '.' as separator, "!90/90/0000;1; " becomes "!90\.90\.0000;1; ".
    const std::size_t end = DateMask.find(';');
    for (std::size_t i = 0; i < DateMask.size(); ++i) {
        if (DateMask[i] == '/' && i < end) {
            r += '\\';
            r += fw::FormatSettings.DateSeparator;
        } else {
            r += DateMask[i];
        }
    }
    return r;
}

}  // namespace

// ---- Unit functions ----------------------------------------------------------------------------------

fw::TDateTime NvlDate(fw::TDateTime Date, fw::TDateTime Default) {
    return Date == NullDate ? Default : Date;
}

// The strict variant: text that does not parse raises EConvertError, which CheckValidDate relies
// on to refuse an entry.
fw::TDateTime StrToDateFmt(const std::string& Format, const std::string& Text) {
    fw::TDateTime d = NullDate;
    if (!InternalStrToDate(Format, Text, d)) throw fw::EConvertError("Invalid Date");
    return d;
}

fw::TDateTime StrToDateFmtDef(const std::string& Format, const std::string& Text, fw::TDateTime Default) {
    fw::TDateTime d = NullDate;
    // The fallback loses its time of day, so a default taken from the clock still compares equal
    // to a plain date.
    if (!InternalStrToDate(Format, Text, d)) return std::trunc(Default);
    return d;
}

namespace {

// Walks the whole tree of windowed controls below Control, depth first, so edits nested in panels
// are reached too. Children without a window are skipped, as they can hold no others.
void UpdateDateEdits(fw::TWinControl* Control) {
    for (int i = 0; i < Control->ControlCount(); ++i) {
        auto* child = dynamic_cast<fw::TWinControl*>(Control->Controls(i));
        if (child == nullptr) continue;
        if (auto* edit = dynamic_cast<TsCustomDateEdit*>(child)) edit->UpdateMask();
        UpdateDateEdits(child);
    }
}

}  // namespace

void DateFormatChanged() {
    // The screen object may not exist, for example early in start-up or late in shutdown; there
    // are no forms to update then.
    if (fw::Screen == nullptr) return;
    for (int i = 0; i < fw::Screen->FormCount(); ++i) UpdateDateEdits(fw::Screen->Forms(i));
}

// ---- TsCustomDateEdit --------------------------------------------------------------------------------

TsCustomDateEdit::TsCustomDateEdit(fw::TComponent* AOwner)
    : TsCustomComboEdit(AOwner), calendarHints_(std::make_unique<fw::TStringList>()) {
    SkinData()->CtrlCode = 137;
    calendarHints_->OnChange = fw::TNotifyEvent(this, &TsCustomDateEdit::CalendarHintsChanged);
    SetDefBmpID(bgDate);
    SetWidth(86);
    // Gives dateFormat_ a value before anything calls GetDate, which parses with it; the mask
    // itself follows in UpdateMask.
    UpdateFormat();
}

TsCustomDateEdit::~TsCustomDateEdit() {
    // The application would otherwise go on calling a method of a freed object.
    // DestroyWindowHandle clears hooked_ as well, so the hook is removed once whichever comes
    // first.
    if (hooked_ && fw::Application != nullptr)
        fw::Application->UnhookMainWindow(fw::TWindowHook(this, &TsCustomDateEdit::FormatSettingsChange));
    hooked_ = false;
    // The calendar form is a component the edit owns: freed before its owner, it leaves the
    // owner's list.
    delete popup_;
    popup_ = nullptr;
    calendarHints_->OnChange = nullptr;
}

void TsCustomDateEdit::CreateWindowHandle(const fw::TCreateParams& Params) {
    TsCustomComboEdit::CreateWindowHandle(Params);
    // The base class may have made no window; mask and hook then wait for the next creation.
    if (!HandleAllocated()) return;
    UpdateMask();
    // hooked_ keeps a recreated window from adding a second hook. At design time no hook is set,
    // so the edit does not follow system settings there.
    if (!HasState(fw::csDesigning) && !hooked_ && fw::Application != nullptr) {
        fw::Application->HookMainWindow(fw::TWindowHook(this, &TsCustomDateEdit::FormatSettingsChange));
        hooked_ = true;
    }
}

void TsCustomDateEdit::DestroyWindowHandle() {
    if (hooked_ && fw::Application != nullptr)
        fw::Application->UnhookMainWindow(fw::TWindowHook(this, &TsCustomDateEdit::FormatSettingsChange));
    hooked_ = false;
    TsCustomComboEdit::DestroyWindowHandle();
}

// Called for messages of the application's main window. The result stays false even after an
// update, so the message is not claimed and others can react to it too.
bool TsCustomDateEdit::FormatSettingsChange(fw::TMessage& Message) {
    if (Message.Msg == win::WM_WININICHANGE) UpdateMask();
    return false;
}

void TsCustomDateEdit::Loaded() {
    TsCustomComboEdit::Loaded();
    UpdateMask();
}

bool TsCustomDateEdit::FourDigitYear() const {
    switch (yearDigits_) {
        case dyFour:
            return true;
        case dyTwo:
            return false;
        // dyDefault follows the library-wide NormalYears at the moment of asking, so a change of
        // it shows only after the next UpdateMask.
        default:
            return NormalYears;
    }
}

void TsCustomDateEdit::UpdateFormat() {
    dateFormat_ = DefDateFormat(FourDigitYear());
}

void TsCustomDateEdit::UpdateMask() {
    // Must come before UpdateFormat: the text is still written in the old format and would be
    // misread or rejected with the new one. SetDate at the end writes the same date in the new
    // format.
    const fw::TDateTime d = GetDate();
    const std::string oldFormat = dateFormat_;
    UpdateFormat();
    dateMask_ = DefDateMask(blanksChar_, FourDigitYear());
    const std::string mask = EditMaskOf(dateMask_);
    if (mask != EditMask() || oldFormat != dateFormat_) {
        // Two formats can share one mask, as day-month and month-day order do. Going through the
        // empty mask makes the second call a real change even then.
        SetEditMask("");
        SetEditMask(mask);
    }
    UpdatePopup();
    // Runs even when the mask stayed the same. Text that did not parse has become the default date
    // by now, so a half-typed entry is not kept.
    SetDate(d);
}

void TsCustomDateEdit::SetBlanksChar(char V) {
    if (V == blanksChar_) return;
    // Control characters become a space. The cast keeps characters above 127 from counting as
    // negative, and so as control characters, where char is signed.
    blanksChar_ = static_cast<unsigned char>(V) < 32 ? ' ' : V;
    UpdateMask();
}

void TsCustomDateEdit::SetYearDigits(TYearDigits V) {
    if (V == yearDigits_) return;
    yearDigits_ = V;
    UpdateMask();
}

void TsCustomDateEdit::SetCalendarHints(fw::TStrings* V) {
    calendarHints_->Assign(V);
}

void TsCustomDateEdit::CalendarHintsChanged(fw::TObject*) {
    // Detached while trimming, since each Delete would report a change and enter this handler
    // again. Four hints are kept, one for each navigation button that UpdatePopup fills; of six
    // lines, the last two go.
    calendarHints_->OnChange = nullptr;
    while (calendarHints_->Count() > 4) calendarHints_->Delete(calendarHints_->Count() - 1);
    calendarHints_->OnChange = fw::TNotifyEvent(this, &TsCustomDateEdit::CalendarHintsChanged);
    if (!HasState(fw::csDesigning)) UpdatePopup();
}

void TsCustomDateEdit::SetStartOfWeek(TCalDayOfWeek V) {
    if (V == startOfWeek_) return;
    startOfWeek_ = V;
    // Does nothing until the calendar exists; PopupWindowShow calls UpdatePopup again and so picks
    // up values set earlier.
    UpdatePopup();
}

void TsCustomDateEdit::SetWeekends(TDaysOfWeek V) {
    if (V == weekends_) return;
    weekends_ = V;
    UpdatePopup();
}

void TsCustomDateEdit::SetWeekendColor(fw::TColor V) {
    if (V == weekendColor_) return;
    weekendColor_ = V;
    UpdatePopup();
}

fw::TDateTime TsCustomDateEdit::GetDate() const {
    // Empty or unreadable text counts as today only at run time with DefaultToday set; at design
    // time it stays NullDate, so the designer shows no date that was never entered.
    const fw::TDateTime def = defaultToday_ && !HasState(fw::csDesigning) ? Today() : NullDate;
    return StrToDateFmtDef(dateFormat_, Text(), def);
}

void TsCustomDateEdit::SetDate(fw::TDateTime Value) {
    // Invalid and null dates take the same fallback as in GetDate, so clearing an edit with
    // DefaultToday set shows today, not an empty text.
    if (!ValidDate(Value) || Value == NullDate)
        Value = defaultToday_ && !HasState(fw::csDesigning) ? Today() : NullDate;
    // Read before the text is replaced, as the text is the only record of the previous date.
    const fw::TDateTime old = GetDate();
    if (Value != NullDate)
        SetText(fw::FormatDateTime(dateFormat_, Value));
    else
        SetText("");
    // Modified tells whether this call changed the date, not whether the user ever typed: setting
    // the same date again clears it. BackgroundStale is only raised here, so an earlier request to
    // repaint is kept.
    SetModified(GetDate() != old);
    SkinData()->BackgroundStale = SkinData()->BackgroundStale || Modified();
}

void TsCustomDateEdit::ApplyDate(fw::TDateTime Value) {
    SetDate(Value);
    SelectAll();
}

void TsCustomDateEdit::SetMinDate(fw::TDateTime V) {
    // A minimum above the maximum is ignored without an error. NullDate as maximum means no upper
    // limit, so it is left out of the comparison.
    if ((maxDate_ != NullDate && V > maxDate_) || V == minDate_) return;
    minDate_ = V;
    if (minDate_ != NullDate && GetDate() < minDate_) SetDate(minDate_);
}

void TsCustomDateEdit::SetMaxDate(fw::TDateTime V) {
    if (V == maxDate_ || V < minDate_) return;
    maxDate_ = V;
    if (maxDate_ != NullDate && GetDate() > maxDate_) SetDate(maxDate_);
}

// Tells a real entry from an empty mask, whose text still holds blanks and separators: with '.' as
// separator, "  .  .    " gives false and "1 .  .    " gives true.
bool TsCustomDateEdit::TextStored() const {
    for (char c : EditText())
        if (c != 0 && c != ' ' && c != blanksChar_ && c != fw::FormatSettings.DateSeparator) return true;
    return false;
}

bool TsCustomDateEdit::CheckValidDate() {
    // An empty edit is no error; the false result makes ExitCheck skip the limits, so leaving it
    // empty does not fill in a date.
    if (!TextStored()) return false;
    // Rewriting the text in its normal form is no edit by the user: Change stays silent while this
    // flag is set.
    TFlagGuard guard(formatting_);
    try {
        SetDate(StrToDateFmt(dateFormat_, Text()));
    } catch (const fw::EConvertError&) {
        // Brings the user back to the faulty entry before the error is passed on.
        if (CanFocus()) SetFocus();
        throw;
    }
    return true;
}

void TsCustomDateEdit::Change() {
    if (!formatting_) TsCustomComboEdit::Change();
}

void TsCustomDateEdit::ExitCheck() {
    // CheckValidDate stands last because it rewrites the text and may throw; it must not run at
    // design time or without CheckOnExit.
    if (HasState(fw::csDesigning) || !checkOnExit_ || !CheckValidDate()) return;
    const fw::TDateTime d = GetDate();
    if (maxDate_ != NullDate && d > maxDate_)
        SetDate(maxDate_);
    else if (minDate_ != NullDate && d < minDate_)
        SetDate(minDate_);
}

void TsCustomDateEdit::WndProc(fw::TMessage& m) {
    if (m.Msg == SM_MORVANTCMD) {
        const int cmd = SkinCommandOf(m.WParam);
        if ((cmd == SKC_NEWSKIN || cmd == SKC_REMOVESKIN || cmd == SKC_REFRESH) &&
            IsOwnSkinChange(m, SkinData())) {
            if (popup_ != nullptr) {
                // The calendar gets a copy, so whatever its controls write into the message does
                // not reach the base class call below.
                fw::TMessage copy = m;
                BroadCastMsg(popup_->HandleAllocated() ? popup_->Handle() : nullptr, copy);
            }
            UpdateFormat();
            UpdateMask();
        }
    } else if (m.Msg == fw::CM_EXIT) {
        // Runs before the base class sees the message: when the text is no valid date, the
        // exception leaves from here and the base class does not handle the exit.
        ExitCheck();
    }
    TsCustomComboEdit::WndProc(m);
}

// ---- Keys --------------------------------------------------------------------------------------------

void TsCustomDateEdit::KeyDown(win::WORD& Key, fw::TShiftState Shift) {
    const bool stepKey = Key == win::VK_PRIOR || Key == win::VK_NEXT || Key == win::VK_LEFT ||
                         Key == win::VK_UP || Key == win::VK_RIGHT || Key == win::VK_DOWN ||
                         Key == win::VK_ADD || Key == win::VK_SUBTRACT;
    if (stepKey && DroppedDown() && popup_ != nullptr) {
        popup_->Calendar()->Grid()->HandleKeyDown(Key, Shift);
        // Zero marks the key as used, so the base class does not also move the caret or act on it.
        Key = 0;
    } else if ((Shift & (fw::ssShift | fw::ssCtrl | fw::ssAlt)) == 0 && DirectInput() &&
               (Key == win::VK_ADD || Key == win::VK_SUBTRACT)) {
        // An empty edit counts from today: on 5 March the plus key gives 6 March, the minus key 4
        // March.
        const fw::TDateTime d = NvlDate(GetDate(), Today());
        ApplyDate(d + (Key == win::VK_ADD ? 1 : -1));
        Key = 0;
    }
    TsCustomComboEdit::KeyDown(Key, Shift);
}

void TsCustomDateEdit::KeyPress(char& Key) {
    const bool special = Key == '+' || Key == '-' || Key == 'T' || Key == 't';
    if (special && DroppedDown() && popup_ != nullptr) {
        popup_->Calendar()->Grid()->HandleKeyPress(Key);
        Key = 0;
    } else if (special && DirectInput() && !ReadOnly()) {
        if (Key == 'T' || Key == 't') ApplyDate(std::trunc(fw::Now()));
        // Plus and minus are only swallowed here. On the numeric pad KeyDown has already stepped
        // the date, and the character must not reach the mask as well.
        Key = 0;
    }
    TsCustomComboEdit::KeyPress(Key);
}

// ---- The popup ---------------------------------------------------------------------------------------

void TsCustomDateEdit::PopupWindowShow() {
    // Made once and kept for later drops; the edit is its owner and frees it in the destructor.
    if (popup_ == nullptr) {
        popup_ = fw::CreateForm<TsPopupCalendar>(this);
        SetPopupWindow(popup_);
    }
    popup_->Font()->Assign(Font());
    TsMonthCalendar* cal = popup_->Calendar();
    cal->SetMaxDate(maxDate_);
    cal->SetMinDate(minDate_);
    const fw::TDateTime d = GetDate();
    // Without a date in the edit the calendar opens on today; the edit's own text stays empty
    // until a day is accepted.
    cal->SetCalendarDate(d == NullDate ? Today() : d);
    // Without this style the second of two quick clicks counts as an ordinary click, so fast
    // clicking is not lost to double clicks.
    cal->SetControlStyle(cal->ControlStyle() & ~fw::csDoubleClicks);
    popup_->SetEditor(this);
    UpdatePopup();
    TsCustomComboEdit::PopupWindowShow();
}

void TsCustomDateEdit::UpdatePopup() {
    if (popup_ == nullptr) return;
    TsMonthCalendar* cal = popup_->Calendar();
    cal->SetStartOfWeek(startOfWeek_);
    cal->SetWeekends(weekends_);
    cal->SetWeekendColor(weekendColor_);
    popup_->SetFourDigitYear(FourDigitYear());
    cal->SetShowWeeks(showWeeks_);
    cal->SetShowTodayBtn(showTodayBtn_);
    // The today button needs 16 pixels more: 160 with it, 144 without.
    popup_->SetHeight(showTodayBtn_ ? 144 + 16 : 144);
    // Handlers are handed over at each call, so one assigned to the edit after the last drop is in
    // place at the next.
    cal->OnGetCellParams = OnGetCellParams;
    cal->EditCellParams = OnDrawDay;
    cal->EditCellSender = this;
    TsSkinLook* m = LookOf(DefaultManager);
    popup_->SetColor(SkinData()->Skinned() && m != nullptr ? static_cast<fw::TColor>(m->GetGlobalColor())
                                                           : fw::clBtnFace);
    for (int i = 0; i < 4; ++i) {
        TsTimerSpeedButton* b = cal->NavButton(i);
        // A button beyond the end of the list gets an empty hint, which also clears one left from
        // a longer list.
        b->SetHint(i < calendarHints_->Count() ? calendarHints_->Strings(i) : std::string());
        b->SetShowHint(ShowHint());
    }
}

void TsCustomDateEdit::Publish(fw::TPublisher<TsCustomDateEdit>& p) {
    p.Char("BlanksChar", &TsCustomDateEdit::BlanksChar, &TsCustomDateEdit::SetBlanksChar).SetDefault(' ');
    p.Object<fw::TStrings>("CalendarHints", &TsCustomDateEdit::CalendarHints,
                           &TsCustomDateEdit::SetCalendarHints);
    p.Bool("CheckOnExit", &TsCustomDateEdit::CheckOnExit, &TsCustomDateEdit::SetCheckOnExit).SetDefault(0);
    // With DefaultToday on, the date is left out of the form description, since the edit then
    // supplies today by itself.
    p.Float("Date", &TsCustomDateEdit::Date, &TsCustomDateEdit::SetDate).Stored = [](const fw::TObject* o) {
        return !static_cast<const TsCustomDateEdit*>(o)->DefaultToday();
    };
    p.Bool("DefaultToday", &TsCustomDateEdit::DefaultToday, &TsCustomDateEdit::SetDefaultToday).SetDefault(0);
    p.Str("DialogTitle", &TsCustomDateEdit::DialogTitle, &TsCustomDateEdit::SetDialogTitle).Stored =
        [](const fw::TObject* o) {
            const std::string& t = static_cast<const TsCustomDateEdit*>(o)->DialogTitle();
            return !t.empty() && t != kDefaultTitle;
        };
    // StartOfWeek and Weekends share these names, which carry no values, so their order has to
    // follow the day enumeration.
    static const std::vector<std::string> kDays = {"dowMonday",   "dowTuesday",      "dowWednesday",
                                                   "dowThursday", "dowFriday",       "dowSaturday",
                                                   "dowSunday",   "dowLocaleDefault"};
    p.Enum("StartOfWeek", kDays, &TsCustomDateEdit::StartOfWeek, &TsCustomDateEdit::SetStartOfWeek)
        .SetDefault(dowLocaleDefault);
    p.Set("Weekends", kDays, &TsCustomDateEdit::Weekends, &TsCustomDateEdit::SetWeekends)
        .SetDefault(DayBit(dowSunday));
    p.Int("WeekendColor", &TsCustomDateEdit::WeekendColor, &TsCustomDateEdit::SetWeekendColor)
        .SetDefault(fw::clRed);
    p.Enum("YearDigits", {"dyDefault", "dyFour", "dyTwo"}, &TsCustomDateEdit::YearDigits,
           &TsCustomDateEdit::SetYearDigits)
        .SetDefault(dyFour);
    p.Float("MinDate", &TsCustomDateEdit::MinDate, &TsCustomDateEdit::SetMinDate);
    p.Float("MaxDate", &TsCustomDateEdit::MaxDate, &TsCustomDateEdit::SetMaxDate);
    p.Bool("ShowCurrentDate", &TsCustomDateEdit::ShowCurrentDate, &TsCustomDateEdit::SetShowCurrentDate)
        .SetDefault(1);
    p.Bool("ShowWeeks", &TsCustomDateEdit::ShowWeeks, &TsCustomDateEdit::SetShowWeeks).SetDefault(0);
    p.Bool("ShowTodayBtn", &TsCustomDateEdit::ShowTodayBtn, &TsCustomDateEdit::SetShowTodayBtn).SetDefault(1);
    p.Event<void(fw::TObject*, fw::TDateTime&, bool&)>("OnAcceptDate", &TsCustomDateEdit::OnAcceptDate,
                                                       &TsCustomDateEdit::OnAcceptDate);
    p.Event<void(fw::TObject*, fw::TDateTime, fw::TFont*, fw::TColor&)>(
        "OnGetCellParams", &TsCustomDateEdit::OnGetCellParams, &TsCustomDateEdit::OnGetCellParams);
    p.Event<void(fw::TObject*, fw::TDateTime, fw::TFont*, fw::TColor&)>(
        "OnDrawDay", &TsCustomDateEdit::OnDrawDay, &TsCustomDateEdit::OnDrawDay);
}

// ---- TsDateEdit --------------------------------------------------------------------------------------

TsDateEdit::TsDateEdit(fw::TComponent* AOwner) : TsCustomDateEdit(AOwner) {
    SkinData()->CtrlCode = 140;
    // A first mask in day-month shape; UpdateMask then replaces it with the one for the current
    // date format where they differ.
    SetEditMask(EditMaskOf("!90/90/0000;1; "));
    UpdateMask();
}

void TsDateEdit::Publish(fw::TPublisher<TsDateEdit>&) {}

// Has to run before a form description that names these classes is read.
void RegisterDateEdits() {
    fw::RegisterClasses<TsDateEdit, TsPopupCalendar>();
}

}  // namespace skin
