// Handlers of container windows: framework panels (section chosen from their bevels), panel-like
// windows of a framework control found by handle (a six-pixel skinned margin around the window's
// own content) and embedded dialog pages (the section's background behind their children).
#pragma once

#include "skin/forms/sb_utils.h"

namespace skin {

class TmvPanelWnd : public TmvMainWnd {
    FW_CLASS(TmvPanelWnd, TmvMainWnd)
public:
    // With a host panel and an empty SkinSection the section follows the panel's bevels.
    TmvPanelWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                const std::string& SkinSection, bool Repaint);
    void mvWndProc(fw::TMessage& Message) override;
    virtual void PrepareCache();
    virtual void MV_WMPaint(win::HDC DC);
    void MV_WMNCPaint(win::HDC DC);
    void WriteText(win::RECT R, fw::TCanvas* Canvas);
};

// The section a panel with these bevels and border gets.
std::string PanelSection(int BevelOuter, int BevelInner, bool HasBorder);

class TmvDlgPanelWnd : public TmvMainWnd {
    FW_CLASS(TmvDlgPanelWnd, TmvMainWnd)
public:
    TmvDlgPanelWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                   const std::string& SkinSection, bool Repaint);
    void SetSkinParams() override;
    void mvWndProc(fw::TMessage& Message) override;
    void PrepareCache();
    void MV_WMPaint(win::HDC DC);
    void MV_WMNCPaint(win::HDC DC);

    fw::TWinControl* WndControl = nullptr;

private:
    void TakeGlobalColor();
};

class TmvTransPanelWnd : public TmvMainWnd {
    FW_CLASS(TmvTransPanelWnd, TmvMainWnd)
public:
    using TmvMainWnd::TmvMainWnd;
    void mvWndProc(fw::TMessage& Message) override;
    virtual void MV_WMPaint(fw::TMessage& Message);
};

}  // namespace skin
