// The handler of a status bar known by its handle: the bar painted from its section (by default
// "STATUSBAR") with the panel frames, the dividers between parts and the panel texts; owner-drawn
// panels of a framework status bar are drawn by the bar's own event over the skinned background.
#pragma once

#include "framework/vcl/bars.h"
#include "skin/windows/sb_utils.h"

namespace skin {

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
