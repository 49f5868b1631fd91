// TsTabControl: the skinned tab control (control-type code 143), a tab strip over one client area
// without pages. It paints like the skinned page control (the same tab sections and tab geometry, the
// selected tab enlarged and drawn last over the frame from "PAGECONTROL" or its variant for the tab
// side) but reads each tab's caption and image from its window, rebuilds its cache at every paint
// and has no close buttons. The strip's scroll arrows are skinned through a spin handler.
#pragma once

#include <memory>

#include "framework/vcl/tabs.h"
#include "skin/core/common_data.h"
#include "skin/windows/tab_wnd.h"

namespace skin {

class TmvSpinWnd;

class TsTabControl : public fw::TTabControl {
    FW_CLASS(TsTabControl, fw::TTabControl)
public:
    explicit TsTabControl(fw::TComponent* AOwner);
    ~TsTabControl() override;
    void AfterConstruction();
    void Loaded() override;
    void WndProc(fw::TMessage& Message) override;

    TsCommonData* SkinData() const { return skinData_.get(); }
    TmvSpinWnd* SpinHandler() const { return spinHandler_; }

    // The display rectangle, its top 2 pixels lower.
    win::RECT GetClRect();
    TsTabStrip Strip();
    win::RECT SkinTabRect(int TabIndex, bool Active);
    win::RECT TabsRect();
    win::RECT PageRect();
    int TabRow(int TabIndex);
    int GetTabUnderMouse(win::POINT P);
    void DrawSkinTab(int TabIndex, int State, fw::TBitmap* Bmp, win::POINT Offset);
    void DrawSkinTab(int TabIndex, int State, win::HDC DC);
    void DrawSkinTabs(const TCacheInfo& CI);
    void MV_WMPaint(win::HDC DC);
    void RepaintTab(int TabIndex, int State, win::HDC DC = nullptr);
    void CheckUpDown();

    int HotTab = -1;

    static void Publish(fw::TPublisher<TsTabControl>& p);

private:
    // The paint itself, on a DC that is ready.
    void PaintOn(win::HDC DC);
    bool SkinCommand(fw::TMessage& Message);
    bool WMMouseMove(fw::TMessage& Message);
    void Inherited(fw::TMessage& Message) { fw::TTabControl::WndProc(Message); }

    std::unique_ptr<TsCommonData> skinData_;
    TmvSpinWnd* spinHandler_ = nullptr;
};

void RegisterTabControl();

}  // namespace skin
