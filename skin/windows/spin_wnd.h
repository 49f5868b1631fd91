// Handlers of small common controls known by handle: up-down controls (two skinned buttons with the
// skin's arrows), track bars (channel, ticks and thumb from the "TRACKBAR" images) and size grips
// (the skin's grip image; the whole window sizes from the bottom-right corner).
#pragma once

#include <vector>

#include "skin/forms/sb_utils.h"

namespace skin {

/// The handler of an up-down control known by its handle: two buttons from the skin's button section with the
/// skin's arrows. Its creator owns it.
class TmvSpinWnd : public TmvMainWnd {
    FW_CLASS(TmvSpinWnd, TmvMainWnd)
public:
    /// Makes the handler of the up-down window Wnd.
    TmvSpinWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
               const std::string& SkinSection, bool Repaint);
    /// The up-down's messages: painting from the cache, presses and mouse moves repainting the buttons; the
    /// rest passed on.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;
    /// True for a vertical up-down (arrows up and down); false for one with arrows left and right.
    virtual bool IsVertical();
    /// Answers a paint message: the cache prepared anew and copied to the message's device context or the
    /// window's own.
    void MV_WMPaint(fw::TMessage& Message);
    /// Draws both buttons, each in its state, with the skin's arrows into the skin data's cache image.
    void PrepareCache();

    int DrawOffset = 0;       ///< Where the buttons start from the left edge, in pixels.
    bool ButtonDown = false;  ///< True while a button is held down.
    /// The state the first (up or left) button is drawn in: 0 normal, 1 hot, 2 pressed.
    int FirstBtnState = 0;
    /// The state the second (down or right) button is drawn in: 0 normal, 1 hot, 2 pressed.
    int SecondBtnState = 0;
};

/// The handler of a track bar known by its handle: channel, ticks and thumb from the skin's "TRACKBAR"
/// images. Its creator owns it.
class TmvTrackWnd : public TmvMainWnd {
    FW_CLASS(TmvTrackWnd, TmvMainWnd)
public:
    /// Makes the handler of the track-bar window Wnd.
    TmvTrackWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                const std::string& SkinSection, bool Repaint);
    /// The track bar's messages: painting from the cache, thumb presses and moves repainting it; the rest
    /// passed on.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;
    /// True for a vertical track bar (TBS_VERT).
    virtual bool IsVertical();
    /// Answers a paint message: the cache prepared anew and copied to the message's device context or the
    /// window's own.
    void MV_WMPaint(fw::TMessage& Message);
    /// Draws the background, channel, ticks and thumb into the skin data's cache image.
    void PrepareCache();
    /// Draws the track bar's background into the cache image.
    void PaintBody();
    /// Draws the channel into the cache image.
    void PaintBar();
    /// Draws the thumb, in its state (Mode), into the cache image.
    void PaintThumb();
    /// Draws the ticks of a horizontal track bar into the cache image.
    void PaintTicksHor();
    /// Draws the ticks of a vertical track bar into the cache image.
    void PaintTicksVer();
    /// Draws one tick at P, horizontal or vertical, from the skin's tick image.
    void PaintTick(win::POINT P, bool Horizontal);
    /// The tick positions along the bar; empty with fewer than two ticks.
    std::vector<int> TicksArray();
    /// The channel's rectangle (TBM_GETCHANNELRECT), in client coordinates.
    win::RECT ChannelRect();
    /// The thumb's rectangle (TBM_GETTHUMBRECT), in client coordinates.
    win::RECT ThumbRect();
    /// 2 both sides, 1 top or left only, 0 bottom or right only.
    int TickMarks();
    /// True when the track bar shows ticks (no TBS_NOTICKS).
    bool TickStyle();
    /// The number of ticks the track bar holds (TBM_GETNUMTICS).
    int TickCount();
    /// The place of the tick Index (TBM_GETTICPOS), in client coordinates.
    int TickPos(int Index);
    /// The thumb's image state: 1 while pressed, 0 otherwise.
    int Mode() const { return ThumbPressed ? 1 : 0; }

    bool ThumbPressed = false;  ///< True while the thumb is held down.
    int TrackIndex = -1;        ///< The skin section "TRACKBAR", -1 when the skin lacks it.
    int TickLength = 4;         ///< The length of a tick, in pixels.
    double TickSpacing = 0;     ///< The distance between two ticks as TicksArray last measured it, in pixels.
};

/// The handler of a size grip known by its handle: the skin's grip image over the parent's background. Its
/// creator owns it.
class TmvSizerWnd : public TmvMainWnd {
    FW_CLASS(TmvSizerWnd, TmvMainWnd)
public:
    /// Made as a plain handler, given the same arguments.
    using TmvMainWnd::TmvMainWnd;
    /// The grip's messages: painting the skin's grip image, hit tests sizing the window from the bottom-right
    /// corner; the rest passed on.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;
    /// Answers a paint message: the grip image drawn over the parent's background onto the message's device
    /// context or the window's own.
    void MV_WMPaint(fw::TMessage& Message);
};

}  // namespace skin
