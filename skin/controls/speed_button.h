// TsSpeedButton: the framework's speed button painted from the loaded skin (control-type code 92,
// section "SPEEDBUTTON"). It has no window: it paints its cache in Paint. With the drop-down style
// it is 16 pixels wider and shows an arrow part; a press on that part (or anywhere on a button
// without OnClick) opens its DropdownMenu under the button. While the menu is open TempControl
// points at the button and the button looks pressed; the application's hints, switched off by the
// press, come back when the menu closes.
#pragma once

#include <memory>
#include <string>

#include "framework/vcl/bars.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/speedbtn.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/graphics/cache_paint.h"

namespace skin {

class TsSpeedButton : public fw::TSpeedButton {
    FW_CLASS(TsSpeedButton, fw::TSpeedButton)
public:
    // The width of the drop-down arrow part.
    static constexpr int kArrowWidth = 16;

    explicit TsSpeedButton(fw::TComponent* AOwner);
    ~TsSpeedButton() override;
    TsCtrlSkinData* SkinData() const { return skinData_.get(); }
    void WndProc(fw::TMessage& Message) override;
    void Loaded() override;
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;

    TmvAnimatEvents AnimatEvents() const { return animatEvents_; }
    void SetAnimatEvents(TmvAnimatEvents Value) { animatEvents_ = Value; }
    fw::TToolButtonStyle ButtonStyle() const { return buttonStyle_; }
    void SetButtonStyle(fw::TToolButtonStyle Value);
    fw::TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
    void SetDropdownMenu(fw::TPopupMenu* Value);
    TsDisabledKind DisabledKind() const { return disabledKind_; }
    void SetDisabledKind(TsDisabledKind Value);
    int TextOffset() const { return textOffset_; }
    void SetTextOffset(int Value);
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool Value);
    // Is the drop-down menu open?
    bool DroppedDown() const { return droppedDown_; }

    // 0 normal, 1 hot, 2 pressed.
    virtual int CurrentState();
    int ArrowWidth() const { return buttonStyle_ == fw::tbsDropDown ? kArrowWidth : 0; }
    virtual void PrepareCache();

    static void Publish(fw::TPublisher<TsSpeedButton>& p);

protected:
    void Paint() override;
    void MouseDown(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) override;
    void MouseUp(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) override;

private:
    void DropDown();
    void Changed();
    int ArrowState();
    void PaintArrowPart(fw::TCanvas* Canvas, const win::RECT& R, int State);

    std::unique_ptr<TsCtrlSkinData> skinData_;
    TmvAnimatEvents animatEvents_ = AnimatEventBit(aeGlobalDef);
    fw::TToolButtonStyle buttonStyle_ = fw::tbsButton;
    fw::TPopupMenu* dropdownMenu_ = nullptr;
    TsDisabledKind disabledKind_ = dkBlended;
    int textOffset_ = 0;
    bool showCaption_ = true;
    bool droppedDown_ = false;
    bool heldByMenu_ = false;  // a button without OnClick stays pressed while its menu is open
};

}  // namespace skin
