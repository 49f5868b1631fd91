// TsCustomComboBoxEx / TsComboBoxEx: the extended combo box (items with images and indents)
// painted from the skin section "COMBOBOX". The visible combo box is the control's child window,
// so painting happens in the child's procedure; the items (closed box and list) are drawn by
// DrawSkinItem, which descendants replace. Every drop-down list gets the combo-list handler.
#pragma once

#include <memory>

#include "framework/vcl/comboex.h"
#include "skin/controls/combo_common.h"

namespace skin {

/// The extended combo box (items with images and indents) painted from the skin (section COMBOBOX),
/// its drop-down list skinned too, with a bound caption label. TsComboBoxEx publishes it; use it as the
/// framework's TComboBoxEx (ItemsEx, Images, ItemIndex).
class TsCustomComboBoxEx : public TsComboControl<fw::TCustomComboBoxEx> {
    FW_CLASS(TsCustomComboBoxEx, fw::TCustomComboBoxEx)
public:
    /// Makes the combo box, owned by `AOwner`, with its skin state and bound label.
    explicit TsCustomComboBoxEx(fw::TComponent* AOwner);

    /// The skinned message path: skin commands, hover and painting while skinned, then the framework's.
    void WndProc(fw::TMessage& Message) override;

    /// The width of the box's frame, in pixels.
    int BrdWidth() const { return 2; }
    /// The drop-down button in control coordinates (width 0 for a simple box or without ShowButton).
    win::RECT ButtonRect() const override;
    /// The selected item, or null.
    fw::TComboExItem* GetSelectedItem() const;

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
    void ComboWndProc(fw::TMessage& Message, win::HWND ComboWnd, win::WNDPROC ComboProc) override;
    // The answer to WM_DRAWITEM: 1 when the item was drawn.
    virtual win::LRESULT WMDrawItem(const fw::TMessage& Message);

private:
    bool Focused_();
    bool SkinCommand(fw::TMessage& Message);
    bool ReadOnlyFilter(fw::TMessage& Message) const;
    bool SkinnedMessage(fw::TMessage& Message);
    void RedrawInner();

    win::HWND inner_ = nullptr;
};

/// The skinned extended combo box: TsCustomComboBoxEx with its properties published for form
/// descriptions.
class TsComboBoxEx : public TsCustomComboBoxEx {
    FW_CLASS(TsComboBoxEx, TsCustomComboBoxEx)
public:
    using TsCustomComboBoxEx::TsCustomComboBoxEx;
};

}  // namespace skin
