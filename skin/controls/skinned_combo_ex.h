// TsCustomComboBoxEx / TsComboBoxEx: the extended combo box (items with images and indents)
// painted from the skin section "COMBOBOX". The visible combo box is the control's child window,
// so painting happens in the child's procedure; the items (closed box and list) are drawn by
// DrawSkinItem, which descendants replace. Every drop-down list gets the combo-list handler.
#pragma once

#include <memory>

#include "framework/vcl/comboex.h"
#include "skin/controls/bound_label.h"
#include "skin/core/common_data.h"
#include "skin/graphics/cache_paint.h"

namespace skin {

class TmvComboListWnd;

/// The extended combo box (items with images and indents) painted from the skin (section COMBOBOX),
/// its drop-down list skinned too, with a bound caption label. TsComboBoxEx publishes it; use it as the
/// framework's TComboBoxEx (ItemsEx, Images, ItemIndex).
class TsCustomComboBoxEx : public fw::TCustomComboBoxEx {
    FW_CLASS(TsCustomComboBoxEx, fw::TCustomComboBoxEx)
public:
    /// Makes the combo box, owned by `AOwner`, with its skin state and bound label.
    explicit TsCustomComboBoxEx(fw::TComponent* AOwner);
    /// Gives the drop-down list back and frees the skin state and the bound label.
    ~TsCustomComboBoxEx() override;

    /// The skinned message path: skin commands, hover and painting while skinned, then the framework's.
    void WndProc(fw::TMessage& Message) override;

    /// The box's skin state: its section (SkinSection), manager and colour options.
    TsCtrlSkinData* SkinData() const { return skinData_.get(); }
    /// A caption label kept beside the box: it moves and hides with it.
    TsBoundLabel* BoundLabel() const { return boundLabel_.get(); }
    /// How the box looks while disabled: blended into its background, greyed, or both.
    ///@{
    TsDisabledKind DisabledKind() const { return disabledKind_; }
    void SetDisabledKind(TsDisabledKind Value);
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

    /// The width of the box's frame, in pixels.
    int BrdWidth() const { return 2; }
    /// The height of one row of the skin's combo glyph.
    int ButtonHeight() const;
    /// The drop-down button in control coordinates (width 0 for a simple box or without ShowButton).
    win::RECT ButtonRect() const;
    /// The selected item, or null.
    fw::TComboExItem* GetSelectedItem() const;
    /// The handler of the drop-down list once it was taken over; null before.
    TmvComboListWnd* ListHandler() const { return listHandler_; }
    /// True while the drop-down button is held down.
    bool Pressed() const { return pressed_; }

    /// Paints the drop-down button into the cache in its present state.
    void PaintButton();
    /// Rebuilds the cache image of the field and button when it is stale.
    void PrepareCache();
    /// Paints the skinned box onto DC.
    void WMPaint(win::HDC DC);
    /// Draws one item (DC null: into the cache); true when drawn.
    virtual bool DrawSkinItem(int Index, const win::RECT& R, win::HDC DC, unsigned State);

    static void Publish(fw::TPublisher<TsCustomComboBoxEx>& p);

protected:
    void CreateParams(fw::TCreateParams& Params) override;
    void CreateWnd() override;
    // A new window gets a new list: the old one is given back first.
    void DestroyWnd() override;
    void ComboWndProc(fw::TMessage& Message, win::HWND ComboWnd, win::WNDPROC ComboProc) override;
    // The answer to WM_DRAWITEM: 1 when the item was drawn.
    virtual win::LRESULT WMDrawItem(const fw::TMessage& Message);

private:
    bool Focused_();
    bool SkinCommand(fw::TMessage& Message);
    bool ReadOnlyFilter(fw::TMessage& Message) const;
    bool SkinnedMessage(fw::TMessage& Message);
    void ReleaseList();
    void RedrawInner();

    TsDisabledKind disabledKind_ = dkBlended;
    std::unique_ptr<TsCtrlSkinData> skinData_;
    std::unique_ptr<TsBoundLabel> boundLabel_;
    bool readOnly_ = false;
    bool showButton_ = true;
    win::HWND inner_ = nullptr;
    bool pressed_ = false;
    win::HWND listWnd_ = nullptr;
    TmvComboListWnd* listHandler_ = nullptr;
};

/// The skinned extended combo box: TsCustomComboBoxEx with its properties published for form
/// descriptions.
class TsComboBoxEx : public TsCustomComboBoxEx {
    FW_CLASS(TsComboBoxEx, TsCustomComboBoxEx)
public:
    using TsCustomComboBoxEx::TsCustomComboBoxEx;
};

}  // namespace skin
