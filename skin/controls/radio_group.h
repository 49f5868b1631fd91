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

/// Asked before the selection moves to `NewIndex`; set AllowChange false to keep the present one.
using TmvIndexChangingEvent = fw::TMethod<void(fw::TObject* Sender, int NewIndex, bool& AllowChange)>;

class TsRadioGroup;

/// The group makes, places and frees these itself.
/// One skinned radio button of a radio group; a click or the space key asks the group first.
class TsGroupButton : public TsRadioButton {
    FW_CLASS(TsGroupButton, TsRadioButton)
public:
    /// Makes a button owned by `Group` and placed on it.
    explicit TsGroupButton(TsRadioGroup* Group);
    /// Takes the button out of its group.
    ~TsGroupButton() override;
    /// Asks the group whether this button may take the selection.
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

/// A skinned group box showing one radio button per line of Items, in up to 16 columns, with one item
/// selected (ItemIndex). The group makes, places and frees its buttons itself; OnChanging may refuse
/// a change of selection.
class TsRadioGroup : public TsGroupBox {
    FW_CLASS(TsRadioGroup, TsGroupBox)
public:
    /// Makes the radio group, owned by `AOwner`, without items.
    explicit TsRadioGroup(fw::TComponent* AOwner);
    /// Frees the group's buttons.
    ~TsRadioGroup() override;
    /// Called after a form description set the properties: makes the buttons and selects ItemIndex.
    void Loaded() override;
    /// Reads the group from a form description, making its buttons once the items are read.
    void ReadState(fw::TReader* Reader) override;
    /// The group box's message path, with the buttons laid out again when the group is resized.
    void WndProc(fw::TMessage& Message) override;
    /// Whether the selection may move to `Index`: asks OnChanging.
    virtual bool CanModify(int Index);

    /// The items, one radio button each; changing them makes the buttons again.
    ///@{
    fw::TStrings* Items() const { return items_.get(); }
    void SetItems(fw::TStrings* Value) { items_->Assign(Value); }
    ///@}
    /// The selected item (-1: none); setting it checks that item's button.
    ///@{
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int Value);
    ///@}
    /// How many columns the buttons are laid out in (1 to 16).
    ///@{
    int Columns() const { return columns_; }
    void SetColumns(int Value);
    ///@}
    /// Which events (hover, press, focus) fade the buttons' looks (the manager's setting by default).
    ///@{
    TmvAnimatEvents AnimatEvents() const { return animatEvents_; }
    void SetAnimatEvents(TmvAnimatEvents Value) { animatEvents_ = Value; }
    ///@}
    /// How many buttons the group has (one per item).
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    /// The button of item `Index` (0 .. ButtonCount - 1).
    TsGroupButton* Buttons(int Index) const { return buttons_[static_cast<std::size_t>(Index)]; }

    /// Asked before the selection changes; may refuse it.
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
