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

/// The tab control (a row of tabs over one page area, without pages of its own) painted from the skin:
/// tabs, page area and the arrows that scroll a long row. Use it as the framework's TTabControl:
/// Tabs, TabIndex, OnChange.
class TsTabControl : public fw::TTabControl {
    FW_CLASS(TsTabControl, fw::TTabControl)
public:
    /// Makes the tab control, owned by `AOwner`, with its skin state.
    explicit TsTabControl(fw::TComponent* AOwner);
    /// Detaches the arrows' handler and frees the skin state.
    ~TsTabControl() override;
    /// Finishes the construction (run by the constructor).
    void AfterConstruction();
    /// Called after a form description set the properties: takes the skin's look.
    void Loaded() override;
    /// The skinned message path: skin commands, hover over the tabs and painting while skinned, then the
    /// framework's.
    void WndProc(fw::TMessage& Message) override;

    /// The control's skin state: its section (SkinSection) and manager.
    TsCommonData* SkinData() const { return skinData_.get(); }
    /// The handler that paints the arrows of a long tab row; null without one.
    TmvSpinWnd* SpinHandler() const { return spinHandler_; }

    /// The display rectangle, its top 2 pixels lower.
    win::RECT GetClRect();
    /// The geometry of the tab row as the painter needs it (position, rows, offsets).
    TsTabStrip Strip();
    /// Where the tab `TabIndex` is painted, the active tab larger.
    win::RECT SkinTabRect(int TabIndex, bool Active);
    /// The area the tab row takes.
    win::RECT TabsRect();
    /// The page area below (or beside) the tabs.
    win::RECT PageRect();
    /// The row the tab `TabIndex` stands in (multi-line tabs).
    int TabRow(int TabIndex);
    /// The index of the tab at client point P, or -1.
    int GetTabUnderMouse(win::POINT P);
    /// Paints one tab in a state (0 normal, 1 hot, 2 active) into a bitmap at an offset.
    void DrawSkinTab(int TabIndex, int State, fw::TBitmap* Bmp, win::POINT Offset);
    /// Paints one tab in a state (0 normal, 1 hot, 2 active) onto DC.
    void DrawSkinTab(int TabIndex, int State, win::HDC DC);
    /// Paints every tab into the cache over the background CI describes.
    void DrawSkinTabs(const TCacheInfo& CI);
    /// The answer to WM_PAINT while skinned.
    void MV_WMPaint(win::HDC DC);
    /// Repaints one tab in a state at once (onto DC, or the window's).
    void RepaintTab(int TabIndex, int State, win::HDC DC = nullptr);
    /// Attaches or detaches the skinned arrows as the tab row needs them.
    void CheckUpDown();

    /// The tab under the mouse, or -1.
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

/// Makes TsTabControl known to form descriptions (the library's start-up calls it).
void RegisterTabControl();

}  // namespace skin
