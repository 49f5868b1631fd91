// TsRadioGroup: a skinned group box showing one radio button per line of Items, in up to 16
// columns, with one selected item (ItemIndex). The group creates, places and frees its buttons
// itself (they are never streamed); OnChanging may veto a change of selection.
#pragma once

#include <memory>
#include <vector>

#include "framework/rtl/classes.h"
#include "framework/vcl/stdctrls.h"
#include "skin/controls/check_box.h"
#include "skin/controls/fade.h"
#include "skin/controls/group_box.h"

namespace skin {

using TmvIndexChangingEvent = fw::TMethod<void(fw::TObject* Sender, int NewIndex, bool& AllowChange)>;

class TsRadioGroup;

// One skinned radio button of a radio group; a click or the space key asks the group first.
class TsGroupButton : public TsRadioButton {
    FW_CLASS(TsGroupButton, TsRadioButton)
public:
    explicit TsGroupButton(TsRadioGroup* Group);
    ~TsGroupButton() override;
    // Asks the group whether this button may take the selection.
    bool CanModify() override;

protected:
    void ButtonClicked() override;
    void KeyPress(char& Key) override;
    void KeyDown(win::WORD& Key, fw::TShiftState Shift) override;

private:
    TsRadioGroup* group_;
    bool inClick_ = false;
    bool inCanModify_ = false;
};

class TsRadioGroup : public TsGroupBox {
    FW_CLASS(TsRadioGroup, TsGroupBox)
public:
    explicit TsRadioGroup(fw::TComponent* AOwner);
    ~TsRadioGroup() override;
    void Loaded() override;
    void ReadState(fw::TReader* Reader) override;
    void WndProc(fw::TMessage& Message) override;
    virtual bool CanModify(int Index);

    fw::TStrings* Items() const { return items_.get(); }
    void SetItems(fw::TStrings* Value) { items_->Assign(Value); }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int Value);
    int Columns() const { return columns_; }
    void SetColumns(int Value);
    TmvAnimatEvents AnimatEvents() const { return animatEvents_; }
    void SetAnimatEvents(TmvAnimatEvents Value) { animatEvents_ = Value; }
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    TsGroupButton* Buttons(int Index) const { return buttons_[static_cast<std::size_t>(Index)]; }

    TmvIndexChangingEvent OnChanging;

    static void Publish(fw::TPublisher<TsRadioGroup>& p);

private:
    friend class TsGroupButton;
    void ItemsChange(fw::TObject* Sender);
    void ButtonClick(fw::TObject* Sender);
    void UpdateButtons();
    void ArrangeButtons();
    void SetButtonCount(int Count);
    bool Busy() const;

    std::unique_ptr<fw::TStringList> items_;
    std::vector<TsGroupButton*> buttons_;  // owned by the group as components
    int itemIndex_ = -1;
    int columns_ = 1;
    TmvAnimatEvents animatEvents_ = AnimatEventBit(aeGlobalDef);
    bool reading_ = false;
    bool updatingButtons_ = false;
};

}  // namespace skin
