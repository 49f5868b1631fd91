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

class TsCustomComboBoxEx : public fw::TCustomComboBoxEx {
    FW_CLASS(TsCustomComboBoxEx, fw::TCustomComboBoxEx)
public:
    explicit TsCustomComboBoxEx(fw::TComponent* AOwner);
    ~TsCustomComboBoxEx() override;

    void WndProc(fw::TMessage& Message) override;

    TsCtrlSkinData* SkinData() const { return skinData_.get(); }
    TsBoundLabel* BoundLabel() const { return boundLabel_.get(); }
    TsDisabledKind DisabledKind() const { return disabledKind_; }
    void SetDisabledKind(TsDisabledKind Value);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value) { readOnly_ = Value; }
    bool ShowButton() const { return showButton_; }
    void SetShowButton(bool Value);

    int BrdWidth() const { return 2; }
    int ButtonHeight() const;
    win::RECT ButtonRect() const;
    fw::TComboExItem* GetSelectedItem() const;
    TmvComboListWnd* ListHandler() const { return listHandler_; }
    bool Pressed() const { return pressed_; }

    void PaintButton();
    void PrepareCache();
    void WMPaint(win::HDC DC);
    // Draws one item (DC null: into the cache); true when drawn.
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

class TsComboBoxEx : public TsCustomComboBoxEx {
    FW_CLASS(TsComboBoxEx, TsCustomComboBoxEx)
public:
    using TsCustomComboBoxEx::TsCustomComboBoxEx;
};

}  // namespace skin
