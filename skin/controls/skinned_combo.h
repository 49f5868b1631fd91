// TsCustomComboBox / TsComboBox: the combo box painted from the skin section "COMBOBOX". The
// closed control (frame, current item, drop-down button with the skin's combo glyph) is drawn
// into the 32-bit cache and copied to the screen; the items of the drop-down list are drawn by the
// control itself, and a list longer than DropDownCount gets skinned scroll bars through the
// combo-list handler. ReadOnly lets the user focus the control but not change the selection.
#pragma once

#include <memory>

#include "framework/vcl/stdctrls.h"
#include "skin/controls/combo_common.h"
#include "skin/controls/hover_pictures.h"

namespace skin {

/// The combo box painted from the skin (section COMBOBOX): its field, button and drop-down list take
/// the skin's looks, with a caption label bound to it. TsComboBox publishes it; use it as the
/// framework's TComboBox.
class TsCustomComboBox : public TsComboControl<fw::TCustomComboBox> {
    FW_CLASS(TsCustomComboBox, fw::TCustomComboBox)
public:
    /// Makes the combo box, owned by `AOwner`, with its skin state and bound label.
    explicit TsCustomComboBox(fw::TComponent* AOwner);

    /// The skinned message path: skin commands, the button and field painting while skinned, then the
    /// framework's.
    void WndProc(fw::TMessage& Message) override;
    /// Dispatches a message to the box's handlers; a read-only box only takes the focus on a click.
    void Dispatch(fw::TMessage& Message) override;
    /// How many items the drop-down list shows at once (the list is made again only on a change).
    void SetDropDownCount(int Value);

    /// How the selected text stands in the field: left, centred or right.
    ///@{
    fw::TAlignment Alignment() const { return alignment_; }
    void SetAlignment(fw::TAlignment Value);
    ///@}

    /// The drop-down button in control coordinates (width 0 for csSimple or without ShowButton).
    win::RECT ButtonRect() const override;
    /// The inner edit or the list has the focus, or the skin data says so.
    bool IsFocused();
    /// The first item equal to Text (case-sensitive), else -1.
    int IndexOf(const std::string& Text) const;

    /// Paints the skinned box onto DC (null: the window's).
    void OurPaintHandler(win::HDC DC);
    /// Rebuilds the cache image of the field and button when it is stale.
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
    bool EditPaintsNatively();
    bool SkinCommand(fw::TMessage& Message);
    bool SkinnedMessage(fw::TMessage& Message);
    void HoverChange(fw::TMessage& Message);
    int HoverState();
    win::HWND DropDownList();
    int CacheHeight() const;
    void DrawUnskinnedItem(int Index, const win::RECT& Rect, fw::TOwnerDrawState State);

    fw::TAlignment alignment_ = fw::taLeftJustify;
    fw::TCanvas* drawCanvas_ = nullptr;  // the canvas DrawItem paints on while the cache is drawn
    TsHoverPictures pictures_;           // the closed box's normal and hot looks
    win::HWND listOf_ = nullptr;         // the window whose drop-down list list_ is
    win::HWND list_ = nullptr;
};

/// The skinned combo box: TsCustomComboBox with its properties published for form descriptions.
class TsComboBox : public TsCustomComboBox {
    FW_CLASS(TsComboBox, TsCustomComboBox)
public:
    using TsCustomComboBox::TsCustomComboBox;
};

}  // namespace skin
