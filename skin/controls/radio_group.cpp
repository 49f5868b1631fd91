/*
 * Shows one radio button for each line of a string list and keeps a single selected index in step
 * with them. A change of the list runs ItemsChange, UpdateButtons, SetButtonCount and
 * ArrangeButtons in turn, so existing buttons are reused and given new captions. A user's click
 * goes the other way: the button asks CanModify, and after consent its OnClick reaches
 * ButtonClick, which stores the index and calls Click. Two flags steer this: reading_ puts off
 * building buttons until the list has been read, and updatingButtons_ keeps selection set from
 * code from looking like a click.
 */
#include "skin/controls/radio_group.h"

#include <algorithm>

#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/skinned_control.h"
#include "skin/core/messages.h"

namespace skin {

// ---- TsGroupButton -----------------------------------------------------------------------------------

TsGroupButton::TsGroupButton(TsRadioGroup* Group) : TsRadioButton(Group), group_(Group) {
    SkinData()->SetSkinManager(Group->SkinData()->GetSkinManager());
    SkinData()->SetSkinSection("RADIOBUTTON");
    SetShowFocus(true);
    // The group places and sizes its buttons; a button never sizes itself to its text.
    SetAutoSize(false);
    group_->buttons_.push_back(this);
    // Hidden until ArrangeButtons has given the button its bounds and shows it.
    SetVisible(false);
    SetEnabled(Group->Enabled());
    SetParentShowHint(false);
    OnClick = fw::TNotifyEvent(group_, &TsRadioGroup::ButtonClick);
    SetTabStop(false);
    SkinData()->SetCustomFont(Group->SkinData()->CustomFont());
    SetAnimatEvents(Group->AnimatEvents());
    SetParent(Group);
}

// Removing itself from buttons_ is what lets the shrinking loop in SetButtonCount come to an end.
TsGroupButton::~TsGroupButton() {
    auto& list = group_->buttons_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The button's number is its present position in buttons_. While the group is asked, inCanModify_
// is set, so an OnChanging handler that clicks this button again gets no second round.
bool TsGroupButton::CanModify() {
    TFlagGuard guard(inCanModify_);
    const auto& list = group_->buttons_;
    return group_->CanModify(static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin()));
}

// Consent is asked before the inherited click changes anything. An exception from a handler goes
// to the application's handler here, and the guard clears inClick_ on that path too, so the button
// stays usable.
void TsGroupButton::ButtonClicked() {
    if (inClick_ || inCanModify_ || (ComponentState() & fw::csLoading) != 0) return;
    TFlagGuard guard(inClick_);
    try {
        if (CanModify()) TsRadioButton::ButtonClicked();
    } catch (...) {
        fw::Application->HandleException(this);
    }
}

void TsGroupButton::KeyPress(char& Key) {
    TsRadioButton::KeyPress(Key);
    group_->KeyPress(Key);
    // On a refusal the backspace (8) or space is turned into 0, so the caller sees no key. The
    // group has already received it by then.
    if ((Key == 8 || Key == ' ') && !CanModify()) Key = 0;
}

void TsGroupButton::KeyDown(win::WORD& Key, fw::TShiftState Shift) {
    TsRadioButton::KeyDown(Key, Shift);
    group_->KeyDown(Key, Shift);
}

// ---- TsRadioGroup ------------------------------------------------------------------------------------

TsRadioGroup::TsRadioGroup(fw::TComponent* AOwner)
    : TsGroupBox(AOwner), items_(std::make_unique<fw::TStringList>()) {
    controlStyle_ = fw::csSetCaption | fw::csDoubleClicks;
    items_->OnChange = fw::TNotifyEvent(this, &TsRadioGroup::ItemsChange);
}

TsRadioGroup::~TsRadioGroup() {
    // The buttons must go while buttons_ still exists, because their destructors erase themselves
    // from it. Left to the inherited destructor, they would reach a vector that is already
    // destroyed.
    SetButtonCount(0);
    items_->OnChange = nullptr;
}

bool TsRadioGroup::Busy() const {
    return reading_ || (ComponentState() & fw::csLoading) != 0;
}

void TsRadioGroup::SetButtonCount(int Count) {
    while (ButtonCount() < Count) new TsGroupButton(this);
    // The buttons are components the group owns; one freed early leaves the owner's list and
    // buttons_ by itself.
    while (ButtonCount() > Count) delete buttons_.back();
}

void TsRadioGroup::SetColumns(int Value) {
    // The lower bound of 1 also keeps ArrangeButtons from dividing by zero: 0 becomes 1, and 40
    // becomes 16.
    Value = std::clamp(Value, 1, 16);
    if (Value == columns_) return;
    columns_ = Value;
    ArrangeButtons();
    Invalidate();
}

void TsRadioGroup::SetItemIndex(int Value) {
    // While the form is read there may be no buttons to clamp against, so the value is kept as it
    // is and Loaded checks the matching button.
    if (reading_) {
        itemIndex_ = Value;
        return;
    }
    // With three buttons 7 becomes 2 and -5 becomes -1; without buttons the result is -1.
    Value = std::clamp(Value, -1, ButtonCount() - 1);
    if (Value == itemIndex_) return;
    if (itemIndex_ >= 0 && itemIndex_ < ButtonCount()) Buttons(itemIndex_)->SetChecked(false);
    itemIndex_ = Value;
    if (itemIndex_ >= 0) {
        // Checking the button can fire its OnClick; the flag makes ButtonClick return, so Click
        // does not run for a selection made in code.
        TFlagGuard quiet(updatingButtons_);
        Buttons(itemIndex_)->SetChecked(true);
    }
}

bool TsRadioGroup::CanModify(int Index) {
    bool allow = true;
    if (OnChanging) OnChanging(this, Index, allow);
    return allow;
}

void TsRadioGroup::ButtonClick(fw::TObject* Sender) {
    if (updatingButtons_) return;
    const auto it = std::find(buttons_.begin(), buttons_.end(), Sender);
    itemIndex_ = it == buttons_.end() ? -1 : static_cast<int>(it - buttons_.begin());
    Click();
}

void TsRadioGroup::ItemsChange(fw::TObject*) {
    if (!Busy()) {
        // The index is lowered before the surplus buttons are freed: index 4 with three lines left
        // becomes 2, and an emptied list gives -1.
        if (itemIndex_ >= items_->Count()) itemIndex_ = items_->Count() - 1;
        UpdateButtons();
    }
    for (TsGroupButton* b : buttons_) b->Loaded();
}

void TsRadioGroup::UpdateButtons() {
    if (Busy()) return;
    SetButtonCount(items_->Count());
    for (int i = 0; i < ButtonCount(); ++i) Buttons(i)->SetCaption(items_->Strings(i));
    ArrangeButtons();
    Invalidate();
}

// Fills column by column. Five buttons in two columns give perCol 3, so the second column starts
// with button 3. With width 210, height 107 and a text height of 13, buttons are 100 by 29 and
// topMargin is 15, which puts button 4 at 108, 44. An empty group leaves early, as perCol would be
// 0.
void TsRadioGroup::ArrangeButtons() {
    if (buttons_.empty() || Busy()) return;
    win::HDC dc = win::GetDC(nullptr);
    win::HGDIOBJ old = win::SelectObject(dc, Font()->Handle());
    win::TEXTMETRIC tm{};
    win::GetTextMetrics(dc, &tm);
    win::SelectObject(dc, old);
    win::ReleaseDC(nullptr, dc);
    const int count = ButtonCount();
    const int perCol = (count + columns_ - 1) / columns_;
    const int buttonWidth = (Width() - 10) / columns_;
    const int free = Height() - tm.tmHeight - 5;
    const int buttonHeight = free / perCol;
    const int topMargin = tm.tmHeight + 1 + (free % perCol) / 2;
    for (int i = 0; i < count; ++i) {
        TsGroupButton* b = Buttons(i);
        b->SkinData()->SetSkinManager(SkinData()->GetSkinManager());
        b->SetBiDiMode(BiDiMode());
        int x = (i / perCol) * buttonWidth + 8;
        if (b->UseRightToLeftAlignment()) x = (i / perCol) * buttonWidth + buttonWidth - b->Width() + 8;
        b->SetBounds(x, (i % perCol) * buttonHeight + topMargin, buttonWidth, buttonHeight);
        b->SetVisible(true);
    }
}

void TsRadioGroup::ReadState(fw::TReader* Reader) {
    {
        // The guard ends with this block, since UpdateButtons does nothing while reading_ is set.
        TFlagGuard guard(reading_);
        TsGroupBox::ReadState(Reader);
    }
    UpdateButtons();
}

void TsRadioGroup::Loaded() {
    TsGroupBox::Loaded();
    UpdateButtons();
    if (itemIndex_ >= 0 && itemIndex_ < ButtonCount()) {
        TFlagGuard guard(updatingButtons_);
        Buttons(itemIndex_)->SetChecked(true);
    }
}

void TsRadioGroup::WndProc(fw::TMessage& Message) {
    // A skin refresh lays the buttons out before the inherited handling, and ArrangeButtons also
    // hands them the group's skin manager. The cases below run after it and so see the new size,
    // font or enabled state.
    if (IsOwnSkinChange(Message, SkinData()) && SkinCommandOfMessage(Message) == SKC_REFRESH)
        ArrangeButtons();
    TsGroupBox::WndProc(Message);
    switch (Message.Msg) {
        case fw::CM_ENABLEDCHANGED:
            for (TsGroupButton* b : buttons_) {
                b->SetEnabled(Enabled());
                b->SkinData()->BackgroundStale = true;
            }
            break;
        case fw::CM_FONTCHANGED:
        case win::WM_SIZE:
            ArrangeButtons();
            break;
        default:
            break;
    }
}

void TsRadioGroup::Publish(fw::TPublisher<TsRadioGroup>& p) {
    p.Set("AnimatEvents", {"aeMouseEnter", "aeMouseLeave", "aeMouseDown", "aeMouseUp", "aeGlobalDef"},
          &TsRadioGroup::AnimatEvents, &TsRadioGroup::SetAnimatEvents)
        .SetDefault(AnimatEventBit(aeGlobalDef));
    p.Int("Columns", &TsRadioGroup::Columns, &TsRadioGroup::SetColumns).SetDefault(1);
    // Published ahead of Items, which does no harm because SetItemIndex does not check the range
    // while reading.
    p.Int("ItemIndex", &TsRadioGroup::ItemIndex, &TsRadioGroup::SetItemIndex).SetDefault(-1);
    p.Object<fw::TStrings>("Items", &TsRadioGroup::Items, &TsRadioGroup::SetItems);
}

}  // namespace skin
