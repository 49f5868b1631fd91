// TsCustomComboBox / TsComboBox: the combo box painted from the skin section "COMBOBOX". The
// closed control (frame, current item, drop-down button with the skin's combo glyph) is drawn
// into the 32-bit cache and copied to the screen; the items of the drop-down list are drawn by the
// control itself, and a list longer than DropDownCount gets skinned scroll bars through the
// combo-list handler. ReadOnly lets the user focus the control but not change the selection.
#pragma once

#include <memory>

#include "framework/vcl/stdctrls.h"
#include "skin/controls/bound_label.h"
#include "skin/core/common_data.h"
#include "skin/graphics/cache_paint.h"

namespace skin {

class TmvComboListWnd;

/// The combo box painted from the skin (section COMBOBOX): its field, button and drop-down list take
/// the skin's looks, with a caption label bound to it. TsComboBox publishes it; use it as the
/// framework's TComboBox.
class TsCustomComboBox : public fw::TCustomComboBox {
    FW_CLASS(TsCustomComboBox, fw::TCustomComboBox)
public:
    /// Makes the combo box, owned by `AOwner`, with its skin state and bound label.
    explicit TsCustomComboBox(fw::TComponent* AOwner);
    /// Gives the drop-down list back and frees the skin state and the bound label.
    ~TsCustomComboBox() override;

    /// The skinned message path: skin commands, the button and field painting while skinned, then the
    /// framework's.
    void WndProc(fw::TMessage& Message) override;
    /// Dispatches a message to the box's handlers; a read-only box only takes the focus on a click.
    void Dispatch(fw::TMessage& Message) override;
    /// How many items the drop-down list shows at once (the list is made again only on a change).
    void SetDropDownCount(int Value);

    /// The box's skin state: its section (SkinSection), manager and colour options.
    TsCtrlSkinData* SkinData() const { return skinData_.get(); }
    /// A caption label kept beside the box: it moves and hides with it.
    TsBoundLabel* BoundLabel() const { return boundLabel_.get(); }
    /// How the box looks while disabled: blended into its background, greyed, or both.
    ///@{
    TsDisabledKind DisabledKind() const { return disabledKind_; }
    void SetDisabledKind(TsDisabledKind Value);
    ///@}
    /// How the selected text stands in the field: left, centred or right.
    ///@{
    fw::TAlignment Alignment() const { return alignment_; }
    void SetAlignment(fw::TAlignment Value);
    ///@}
    /// Whether the user can change the selection (false by default).
    ///@{
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value) { readOnly_ = Value; }
    ///@}
    /// Whether the drop-down button shows (true by default).
    ///@{
    bool ShowButton() const { return showButton_; }
    void SetShowButton(bool Value);
    ///@}

    /// The drop-down button in control coordinates (width 0 for csSimple or without ShowButton).
    win::RECT ButtonRect() const;
    /// The height of one row of the skin's combo glyph; 16 without one.
    int ButtonHeight() const;
    /// The inner edit or the list has the focus, or the skin data says so.
    bool IsFocused();
    /// The first item equal to Text (case-sensitive), else -1.
    int IndexOf(const std::string& Text) const;
    /// The handler of the drop-down list once it was taken over; null before.
    TmvComboListWnd* ListHandler() const { return listHandler_; }
    /// True while the drop-down button is held down.
    bool Pressed() const { return pressed_; }

    /// Paints the skinned box onto DC (null: the window's).
    void OurPaintHandler(win::HDC DC);
    /// Rebuilds the cache image of the field and button when it is stale.
    void PrepareCache();
    /// Paints the drop-down button into the cache in its present state.
    void PaintButton();

    static void Publish(fw::TPublisher<TsCustomComboBox>& p);

protected:
    void CreateParams(fw::TCreateParams& Params) override;
    void CreateWnd() override;
    // A new window gets a new list: the old one is given back first.
    void DestroyWnd() override;
    void DrawItem(int Index, const win::RECT& Rect, fw::TOwnerDrawState State) override;
    void EditWndProc(fw::TMessage& Message) override;
    void InvalidateImpl() override;
    bool UserDrawn() const;

private:
    bool ReadOnlyFilter(fw::TMessage& Message) const;
    bool SkinCommand(fw::TMessage& Message);
    bool SkinnedMessage(fw::TMessage& Message);
    void ReleaseList();
    void HoverChange(fw::TMessage& Message);
    int CacheHeight() const;
    void DrawUnskinnedItem(int Index, const win::RECT& Rect, fw::TOwnerDrawState State);

    std::unique_ptr<TsCtrlSkinData> skinData_;
    std::unique_ptr<TsBoundLabel> boundLabel_;
    fw::TAlignment alignment_ = fw::taLeftJustify;
    bool readOnly_ = false;
    TsDisabledKind disabledKind_ = dkBlended;
    bool showButton_ = true;
    win::HWND listWnd_ = nullptr;
    TmvComboListWnd* listHandler_ = nullptr;
    bool pressed_ = false;
    fw::TCanvas* drawCanvas_ = nullptr;  // the canvas DrawItem paints on while the cache is drawn
};

/// The skinned combo box: TsCustomComboBox with its properties published for form descriptions.
class TsComboBox : public TsCustomComboBox {
    FW_CLASS(TsComboBox, TsCustomComboBox)
public:
    using TsCustomComboBox::TsCustomComboBox;
};

}  // namespace skin
