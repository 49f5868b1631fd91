/// @file
/// TRadioGroup: a group box with one radio button per item. OnClick runs whenever ItemIndex
/// changes, by a click or by the program.
#pragma once

#include <memory>
#include <vector>

#include "framework/vcl/stdctrls.h"

namespace fw {

class TRadioGroup : public TGroupBox {
    FW_CLASS(TRadioGroup, TGroupBox)
public:
    explicit TRadioGroup(TComponent* owner);
    ~TRadioGroup() override;
    TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* value) { items_->Assign(value); }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int value);
    int Columns() const { return columns_; }
    void SetColumns(int value);
    /// The button of item `index` (for tests and skins); null when out of range.
    TRadioButton* Button(int index) const;
    void Loaded() override;
    void Dispatch(TMessage& m) override;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override {}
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
