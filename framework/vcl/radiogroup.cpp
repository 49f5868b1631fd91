/*
 * Keeps a row of radio buttons in step with a list of item texts and with one selected index.
 * Changes to the list arrive through ItemsChanged, which has UpdateButtons create, delete and
 * relabel buttons before ArrangeButtons places them. A button click and a program change both go
 * through SetItemIndex, which ends in Click. The updating_ flag marks the times when the group
 * itself sets the checks, so that ButtonClicked ignores them. While loading, list and index are
 * just stored, and Loaded applies them.
 */
#include "framework/vcl/radiogroup.h"

#include <algorithm>

namespace fw {

using namespace win;

TRadioGroup::TRadioGroup(TComponent* owner) : TGroupBox(owner), items_(std::make_unique<TStringList>()) {
    controlStyle_ &= ~csAcceptsControls;
    items_->OnChange = TNotifyEvent(this, &TRadioGroup::ItemsChanged);
}

// The buttons are created without an owner, so the group deletes them itself. The list is detached
// first so that it can't call back into a group being destroyed.
TRadioGroup::~TRadioGroup() {
    items_->OnChange = nullptr;
    for (TRadioButton* b : buttons_) delete b;
    buttons_.clear();
}

TRadioButton* TRadioGroup::Button(int index) const {
    return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[static_cast<std::size_t>(index)]
                                                                   : nullptr;
}

void TRadioGroup::ItemsChanged(TObject*) {
    // The index may not fit the items yet while loading, so the work is left to Loaded.
    if (HasState(csLoading)) return;
    // A shortened list moves the selection to its last item: index 2 becomes 1 when two items
    // remain, and -1 when none do.
    if (itemIndex_ >= items_->Count()) itemIndex_ = items_->Count() - 1;
    UpdateButtons();
}

void TRadioGroup::UpdateButtons() {
    updating_ = true;
    // Buttons are added and removed at the end, so the remaining ones are reused and button i
    // keeps matching item i.
    while (static_cast<int>(buttons_.size()) > items_->Count()) {
        delete buttons_.back();
        buttons_.pop_back();
    }
    while (static_cast<int>(buttons_.size()) < items_->Count()) {
        auto* b = new TRadioButton(nullptr);
        b->OnClick = TNotifyEvent(this, &TRadioGroup::ButtonClicked);
        b->SetParent(this);
        buttons_.push_back(b);
    }
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->SetCaption(items_->Get(static_cast<int>(i)));
        buttons_[i]->SetEnabled(enabled_);
        buttons_[i]->SetChecked(static_cast<int>(i) == itemIndex_);
    }
    updating_ = false;
    ArrangeButtons();
}

void TRadioGroup::ArrangeButtons() {
    if (buttons_.empty()) return;
    RECT r = ClientRect();
    AdjustClientRect(r);
    int cols = std::max(1, columns_);
    int n = static_cast<int>(buttons_.size());
    // Rounds up, and items then run down each column first. Seven items in three columns give (7 +
    // 2) / 3 = 3 rows, which puts item 4 in column 1, row 1.
    int rows = (n + cols - 1) / cols;
    int colWidth = (r.right - r.left) / cols;
    int rowHeight = std::max(1, static_cast<int>((r.bottom - r.top) / std::max(1, rows)));
    for (int i = 0; i < n; ++i) {
        int col = i / rows, row = i % rows;
        buttons_[static_cast<std::size_t>(i)]->SetBounds(r.left + col * colWidth + 4, r.top + row * rowHeight,
                                                         colWidth - 6, std::min(rowHeight, 20));
    }
}

void TRadioGroup::ButtonClicked(TObject* sender) {
    if (updating_) return;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i] == sender && buttons_[i]->Checked()) SetItemIndex(static_cast<int>(i));
}

void TRadioGroup::SetItemIndex(int value) {
    // The items may not be there yet, so the value is stored unchecked and Loaded tests its range.
    if (HasState(csLoading)) {
        itemIndex_ = value;
        return;
    }
    // An index outside the list clears the selection instead of failing.
    if (value < -1 || value >= items_->Count()) value = -1;
    if (value == itemIndex_) return;
    itemIndex_ = value;
    updating_ = true;
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->SetChecked(static_cast<int>(i) == value);
    // Cleared before Click, so the handler runs with the checks already set and may change the
    // selection itself.
    updating_ = false;
    Click();
}

void TRadioGroup::SetColumns(int value) {
    value = std::clamp(value, 1, 16);
    if (columns_ == value) return;
    columns_ = value;
    ArrangeButtons();
    Invalidate();
}

void TRadioGroup::Loaded() {
    TGroupBox::Loaded();
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    UpdateButtons();
}

void TRadioGroup::Dispatch(TMessage& m) {
    // The base class handles the message first, so the buttons are arranged from the state it
    // leaves.
    TGroupBox::Dispatch(m);
    switch (m.Msg) {
        case WM_SIZE:
        case WM_WINDOWPOSCHANGED:
        case CM_FONTCHANGED:
        case CM_TEXTCHANGED:
            ArrangeButtons();
            break;
        case CM_ENABLEDCHANGED:
            for (TRadioButton* b : buttons_) b->SetEnabled(enabled_);
            break;
        default:
            break;
    }
}

void TRadioGroup::Publish(TPublisher<TRadioGroup>& p) {
    p.Object<TStrings>("Items", &TRadioGroup::Items, &TRadioGroup::SetItems);
    p.Int("ItemIndex", &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex).SetDefault(-1);
    p.Int("Columns", &TRadioGroup::Columns, &TRadioGroup::SetColumns).SetDefault(1);
}

}  // namespace fw
