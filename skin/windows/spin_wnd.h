// Handlers of small common controls known by handle: up-down controls (two skinned buttons with the
// skin's arrows), track bars (channel, ticks and thumb from the "TRACKBAR" images) and size grips
// (the skin's grip image; the whole window sizes from the bottom-right corner).
#pragma once

#include <vector>

#include "skin/forms/sb_utils.h"

namespace skin {

class TmvSpinWnd : public TmvMainWnd {
    FW_CLASS(TmvSpinWnd, TmvMainWnd)
public:
    TmvSpinWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
               const std::string& SkinSection, bool Repaint);
    void mvWndProc(fw::TMessage& Message) override;
    virtual bool IsVertical();
    void MV_WMPaint(fw::TMessage& Message);
    void PrepareCache();

    int DrawOffset = 0;
    bool ButtonDown = false;
    int FirstBtnState = 0;
    int SecondBtnState = 0;
};

class TmvTrackWnd : public TmvMainWnd {
    FW_CLASS(TmvTrackWnd, TmvMainWnd)
public:
    TmvTrackWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                const std::string& SkinSection, bool Repaint);
    void mvWndProc(fw::TMessage& Message) override;
    virtual bool IsVertical();
    void MV_WMPaint(fw::TMessage& Message);
    void PrepareCache();
    void PaintBody();
    void PaintBar();
    void PaintThumb();
    void PaintTicksHor();
    void PaintTicksVer();
    void PaintTick(win::POINT P, bool Horizontal);
    // The tick positions along the bar; empty with fewer than two ticks.
    std::vector<int> TicksArray();
    win::RECT ChannelRect();
    win::RECT ThumbRect();
    // 2 both sides, 1 top or left only, 0 bottom or right only.
    int TickMarks();
    bool TickStyle();
    int TickCount();
    int TickPos(int Index);
    int Mode() const { return ThumbPressed ? 1 : 0; }

    bool ThumbPressed = false;
    int TrackIndex = -1;
    int TickLength = 4;
    double TickSpacing = 0;
};

class TmvSizerWnd : public TmvMainWnd {
    FW_CLASS(TmvSizerWnd, TmvMainWnd)
public:
    using TmvMainWnd::TmvMainWnd;
    void mvWndProc(fw::TMessage& Message) override;
    void MV_WMPaint(fw::TMessage& Message);
};

}  // namespace skin
