/// @file
/// TRadioGroup: a group box with one radio button per item. OnClick runs whenever ItemIndex
/// changes, by a click or by the program.
#pragma once

#include <memory>
#include <vector>

#include "framework/vcl/stdctrls.h"

namespace fw {

/// A group box with one radio button per item, arranged in columns; ItemIndex is the checked one.
class TRadioGroup : public TGroupBox {
    FW_CLASS(TRadioGroup, TGroupBox)
public:
    /// A radio group owned by owner.
    explicit TRadioGroup(TComponent* owner);
    ~TRadioGroup() override;
    /// The item texts, one radio button each.
    TStrings* Items() const { return items_.get(); }
    /// Replaces the item texts.
    void SetItems(TStrings* value) { items_->Assign(value); }
    /// The index of the checked item; -1 when none.
    int ItemIndex() const { return itemIndex_; }
    /// Checks the item at value (-1: none) and runs OnClick.
    void SetItemIndex(int value);
    /// The number of columns the buttons are arranged in.
    int Columns() const { return columns_; }
    /// Sets the number of columns.
    void SetColumns(int value);
    /// The button of item `index` (for tests and skins); null when out of range.
    TRadioButton* Button(int index) const;
    void Loaded() override;
    void Dispatch(TMessage& m) override;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override {}
    /// Publishes the radio group's properties for form descriptions.
    static void Publish(TPublisher<TRadioGroup>& p);

private:
    void ItemsChanged(TObject*);
    void ButtonClicked(TObject* sender);
    void UpdateButtons();
    void ArrangeButtons();
    std::unique_ptr<TStringList> items_;
    std::vector<TRadioButton*> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool updating_ = false;
};

}  // namespace fw
