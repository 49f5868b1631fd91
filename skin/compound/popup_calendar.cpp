/*
 * Moves a date between a date edit and the month calendar that fills the popup. A text comes in
 * through SetValue, which parses it into the calendar; a clicked day or Enter sends the calendar's
 * date back through IsValidDate and Accept. The edit's handlers run inside Accept and may destroy
 * the edit or the popup, so its callers touch no member once it reports Gone. Closing only hides
 * the form, so the same calendar is shown again later.
 */
#include "skin/compound/popup_calendar.h"

#include <cmath>

#include "framework/rtl/free_watch.h"
#include "framework/rtl/sysutils.h"
#include "platform/win/winuser.h"
#include "skin/compound/date_edit.h"
#include "skin/core/skin_look.h"

namespace skin {

TsPopupCalendar::TsPopupCalendar(fw::TComponent* AOwner) : TsPopupForm(AOwner) {
    InitInheritedForm();
    // InitInheritedForm has to run first, because the calendar comes from the form description.
    // The cast also turns a component of another class into null, so a wrong description fails
    // here and not at the first use.
    calendar_ = dynamic_cast<TsMonthCalendar*>(FindComponent("sMonthCalendar1"));
    if (calendar_ == nullptr) throw fw::EComponentError("Component not found: sMonthCalendar1");
    SetRegionSkinData(calendar_->SkinData());
}

void TsPopupCalendar::Notification(fw::TComponent* AComponent, fw::TOperation Operation) {
    TsPopupForm::Notification(AComponent, Operation);
    if (Operation == fw::opRemove && AComponent != nullptr && AComponent == editor_) editor_ = nullptr;
}

// The old editor is released before the pointer changes and the new one registered after, so
// Notification hears of the end of the current editor and can clear editor_.
void TsPopupCalendar::SetEditor(TsCustomDateEdit* Value) {
    if (editor_ == Value) return;
    if (editor_ != nullptr) editor_->RemoveFreeNotification(this);
    editor_ = Value;
    if (editor_ != nullptr) editor_->FreeNotification(this);
}

void TsPopupCalendar::CloseUp(bool Accept) {
    if (OnCloseUp.Assigned()) OnCloseUp(this, Accept);
}

fw::TDateTime TsPopupCalendar::GetValue() const {
    if (HasState(fw::csDesigning)) return fw::Date();
    return calendar_->CalendarDate();
}

void TsPopupCalendar::SetValue(const std::string& Value) {
    if (HasState(fw::csDesigning)) return;
    // The separators are dropped only for the blank test. With '.' as separator, "  .  .    "
    // leaves blanks and shows today, while a filled text is parsed whole.
    std::string bare;
    for (char c : Value)
        if (c != fw::FormatSettings.DateSeparator) bare += c;
    fw::TDateTime date = fw::Date();
    if (!fw::Trim(bare).empty()) {
        fw::TDateTime parsed = NullDate;
        if (InternalStrToDate(DefDateFormat(fourDigitYear_), Value, parsed) && parsed != NullDate)
            date = parsed;
    }
    calendar_->SetCalendarDate(date);
}

// Both limits are inclusive, and each is tested on its own. With a minimum of 0 and a maximum of
// 45000, day 45000 passes and day 45001 is refused.
bool TsPopupCalendar::IsValidDate(fw::TDateTime D) const {
    if (editor_ == nullptr) return true;
    if (editor_->MinDate() != 0 && D < editor_->MinDate()) return false;
    if (editor_->MaxDate() != 0 && D > editor_->MaxDate()) return false;
    return true;
}

namespace {
// Calls `call`, which raises a handler; true when both components are still there afterwards.
template <class Call>
bool BothSurvive(fw::TComponent* a, fw::TComponent* b, Call&& call) {
    bool inner = true;
    const bool outer = fw::Survives(a, [&] { inner = fw::Survives(b, call); });
    return outer && inner;
}
}  // namespace

// Needs a non-null editor_, which both callers test. A refusal returns false with Gone still
// false.
bool TsPopupCalendar::Accept(fw::TDateTime D, bool& Gone) {
    // The editor's handlers may free the editor, its form, or this popup.
    auto* editor = editor_;
    bool accept = true;
    Gone = !BothSurvive(this, editor, [&] { editor->OnAcceptDate(editor, D, accept); });
    if (Gone || !accept) return false;
    // The || stops at the first loss, so OnChange is not fired on an editor that SetDate has
    // ended.
    Gone = !BothSurvive(this, editor, [&] { editor->SetDate(D); }) ||
           !BothSurvive(this, editor, [&] { editor->OnChange(editor); });
    return !Gone;
}

void TsPopupCalendar::FocusEditor() {
    if (editor_ == nullptr) return;
    if (editor_->Visible() && editor_->CanFocus()) editor_->SetFocus();
    if (editor_->AutoSelect()) editor_->SelectAll();
}

void TsPopupCalendar::CalendarClick() {
    if (editor_ != nullptr) {
        const fw::TDateTime d = calendar_->CalendarDate();
        // A date outside the limits, or one refused below, leaves the popup open for another
        // choice.
        if (!IsValidDate(d)) return;
        bool gone = false;
        if (!Accept(d, gone)) return;
        SetVisible(false);
        FocusEditor();
    }
    Close();
}

void TsPopupCalendar::KeyPress(char& Key) {
    TsPopupForm::KeyPress(Key);
    if (Key != 0) calendar_->Grid()->HandleKeyPress(Key);
}

void TsPopupCalendar::FormKeyDown(fw::TObject*, win::WORD& Key, fw::TShiftState) {
    switch (Key) {
        case win::VK_RETURN:
            if (editor_ != nullptr) {
                const fw::TDateTime d = calendar_->CalendarDate();
                if (!IsValidDate(d)) return;
                bool gone = false;
                // The result is dropped on purpose: after a refusal by OnAcceptDate, Enter still
                // closes the popup, whereas a click keeps it open.
                static_cast<void>(Accept(d, gone));
                if (gone) return;
                FocusEditor();
            }
            Key = 0;
            Close();
            break;
        case win::VK_ESCAPE:
            FocusEditor();
            Key = 0;
            Close();
            break;
        default:
            break;
    }
}

void TsPopupCalendar::FormShow(fw::TObject*) {
    calendar_->TitleBar()->SetCursor(fw::crDefault);
    TsSkinLook* m = LookOf(editor_ != nullptr ? editor_->SkinData()->GetSkinManager() : DefaultManager);
    if (m != nullptr && m->Active() && HandleAllocated()) UpdateRegion();
    if (DefaultManager != nullptr && LookOf(DefaultManager)->Active())
        SetColor(static_cast<fw::TColor>(LookOf(DefaultManager)->GetGlobalColor()));
    else
        SetColor(fw::clBtnFace);
    if (editor_ != nullptr) calendar_->SetShowCurrentDate(editor_->ShowCurrentDate());
}

void TsPopupCalendar::FormDeactivate(fw::TObject*) {
    Close();
}

void TsPopupCalendar::FormClose(fw::TObject*, fw::TCloseAction& Action) {
    // The popup is hidden, not freed: its edit owns it and shows it again.
    Action = fw::caHide;
    // The form is reused, so a day left pressed would still be pressed at the next showing.
    calendar_->Grid()->ClearPressed();
}

void TsPopupCalendar::Publish(fw::TPublisher<TsPopupCalendar>& p) {
    p.Method("FormShow", &TsPopupCalendar::FormShow);
    p.Method("FormDeactivate", &TsPopupCalendar::FormDeactivate);
    p.Method("FormClose", &TsPopupCalendar::FormClose);
    p.Method("FormKeyDown", &TsPopupCalendar::FormKeyDown);
}

}  // namespace skin
