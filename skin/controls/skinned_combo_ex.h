// TsCustomComboBoxEx / TsComboBoxEx: the extended combo box (items with images and indents)
// painted from the skin section "COMBOBOX". The visible combo box is the control's child window,
// so painting happens in the child's procedure; the items (closed box and list) are drawn by
// DrawSkinItem, which descendants replace. Every drop-down list gets the combo-list handler.
#pragma once

#include <memory>

#include "framework/vcl/comboex.h"
#include "skin/controls/combo_common.h"

namespace skin {

class TsCustomComboBoxEx : public TsComboControl<fw::TCustomComboBoxEx> {
    FW_CLASS(TsCustomComboBoxEx, fw::TCustomComboBoxEx)
public:
    explicit TsCustomComboBoxEx(fw::TComponent* AOwner);

    void WndProc(fw::TMessage& Message) override;

    int BrdWidth() const { return 2; }
    win::RECT ButtonRect() const override;
    fw::TComboExItem* GetSelectedItem() const;

    void PrepareCache();
    void WMPaint(win::HDC DC);
    // Draws one item (DC null: into the cache); true when drawn.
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

class TsComboBoxEx : public TsCustomComboBoxEx {
    FW_CLASS(TsComboBoxEx, TsCustomComboBoxEx)
public:
    using TsCustomComboBoxEx::TsCustomComboBoxEx;
};

}  // namespace skin
