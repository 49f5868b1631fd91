// The handler of a common-controls tool bar known by its handle: the bar painted entirely by the
// handler from its section, with skinned buttons (section "TOOLBUTTON"), separators ("DIVIDER"),
// images, drop-down arrows and captions.
//
// The handler of a status bar known by its handle: the bar painted from its section (by default
// "STATUSBAR") with the panel frames, the dividers between parts and the panel texts; owner-drawn
// panels of a framework status bar are drawn by the bar's own event over the skinned background.
#pragma once

#include "framework/vcl/bars.h"
#include "skin/forms/sb_utils.h"

namespace skin {

class TmvToolBarWnd : public TmvMainWnd {
    FW_CLASS(TmvToolBarWnd, TmvMainWnd)
public:
    using TmvMainWnd::TmvMainWnd;
    void mvWndProc(fw::TMessage& Message) override;

    void MV_WMPaint(fw::TMessage& Message);
    void MV_WMNCPaint(fw::TMessage& Message);
    void MV_WMPrint(fw::TMessage& Message);
    void PrepareCache();
    void DrawButtons(fw::TBitmap* Bitmap);
    void DrawBtn(int Index, const win::RECT& R, win::HDC DC);
    int Count() const;
    win::RECT ButtonRect(int Index) const;

    win::RECT ClientArea{};
    int FrameWidth = 0;

private:
    bool Updating();
};

// The handler of a framework tool bar: it takes over the bar's advanced custom-draw events and paints
// the bar from its section (by default "TOOLBAR") and each button from "TOOLBUTTON" in its state (hot
// under the mouse, pressed when down or checked), drop-down buttons with a framed arrow part.
class TmvToolBarVCLWnd : public TmvMainWnd {
    FW_CLASS(TmvToolBarVCLWnd, TmvMainWnd)
public:
    TmvToolBarVCLWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                     const std::string& SkinSection, bool Repaint);
    void mvWndProc(fw::TMessage& Message) override;
    // Gives the bar back its own drawing (the events cleared).
    void RestoreStdParams() override;

    void OurAdvancedCustomDraw(fw::TToolBar* Sender, const win::RECT& ARect, fw::TCustomDrawStage Stage,
                               bool& DefaultDraw);
    void OurAdvancedCustomDrawButton(fw::TToolBar* Sender, fw::TToolButton* Button,
                                     fw::TCustomDrawState State, fw::TCustomDrawStage Stage,
                                     fw::TTBCustomDrawFlags& Flags, bool& DefaultDraw);
    void PrepareCache();
    void RepaintButton(int Index);
    // The client area's corner in window coordinates.
    win::POINT ClientOffset() const;
    int IndexByMouse(win::POINT P) const;

    fw::TToolBar* HostToolBar = nullptr;
    fw::TToolButton* DroppedButton = nullptr;
    int HotIndex = -1;

private:
    void InstallEvents();
};

class TmvStatusBarWnd : public TmvMainWnd {
    FW_CLASS(TmvStatusBarWnd, TmvMainWnd)
public:
    TmvStatusBarWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                    const std::string& SkinSection, bool Repaint);
    void mvWndProc(fw::TMessage& Message) override;

    void WMPaint(win::HDC DC);
    void WMNCPaint(win::HDC DC);
    void PrepareCache();
    void PaintPanels();
    void InternalDrawPanel(int Index, const win::RECT& R);
    win::RECT PartRect(int Index) const;
    int PartsCount() const;
    std::string PartText(int Index) const;
    bool SimplePanel() const;

    fw::TStatusBar* HostStatusBar = nullptr;
};

}  // namespace skin
