// TsCustomComboBox / TsComboBox: the combo box painted from the skin section "COMBOBOX". The
// closed control (frame, current item, drop-down button with the skin's combo glyph) is drawn
// into the 32-bit cache and copied to the screen; the items of the drop-down list are drawn by the
// control itself, and a list longer than DropDownCount gets skinned scroll bars through the
// combo-list handler. ReadOnly lets the user focus the control but not change the selection.
#pragma once

#include <memory>

#include "framework/vcl/stdctrls.h"
#include "skin/controls/combo_common.h"

namespace skin {

class TsCustomComboBox : public TsComboControl<fw::TCustomComboBox> {
    FW_CLASS(TsCustomComboBox, fw::TCustomComboBox)
public:
    explicit TsCustomComboBox(fw::TComponent* AOwner);

    void WndProc(fw::TMessage& Message) override;
    void Dispatch(fw::TMessage& Message) override;
    void SetDropDownCount(int Value);

    fw::TAlignment Alignment() const { return alignment_; }
    void SetAlignment(fw::TAlignment Value);

    // The drop-down button in control coordinates (width 0 for csSimple or without ShowButton).
    win::RECT ButtonRect() const override;
    // The inner edit or the list has the focus, or the skin data says so.
    bool IsFocused();
    // The first item equal to Text (case-sensitive), else -1.
    int IndexOf(const std::string& Text) const;

    void OurPaintHandler(win::HDC DC);
    void PrepareCache();

    static void Publish(fw::TPublisher<TsCustomComboBox>& p);

protected:
    void CreateParams(fw::TCreateParams& Params) override;
    void DrawItem(int Index, const win::RECT& Rect, fw::TOwnerDrawState State) override;
    void EditWndProc(fw::TMessage& Message) override;
    void InvalidateImpl() override;
    bool UserDrawn() const;

private:
    bool ReadOnlyFilter(fw::TMessage& Message) const;
    bool SkinCommand(fw::TMessage& Message);
    bool SkinnedMessage(fw::TMessage& Message);
    void HoverChange(fw::TMessage& Message);
    int CacheHeight() const;
    void DrawUnskinnedItem(int Index, const win::RECT& Rect, fw::TOwnerDrawState State);

    fw::TAlignment alignment_ = fw::taLeftJustify;
    fw::TCanvas* drawCanvas_ = nullptr;  // the canvas DrawItem paints on while the cache is drawn
};

class TsComboBox : public TsCustomComboBox {
    FW_CLASS(TsComboBox, TsCustomComboBox)
public:
    using TsCustomComboBox::TsCustomComboBox;
};

}  // namespace skin
