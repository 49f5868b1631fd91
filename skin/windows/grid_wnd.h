// The handlers of grids known by their handle: the edit handler's frame and scroll bars, and the
// skin's colours for the grid's fixed cells, lines, selection, titles, footers and indicator. Grids of
// any make are served: each colour goes through the property of that name when the grid's class
// publishes it, and the grid's own values are given back when the skin lets go.
#pragma once

#include "skin/windows/edit_wnd.h"

namespace skin {

class TmvGridWnd : public TmvEditWnd {
    FW_CLASS(TmvGridWnd, TmvEditWnd)
public:
    using TmvEditWnd::TmvEditWnd;
    void SaveStdParams() override;
    void RestoreStdParams() override;
    void SetSkinParams() override;
    void mvWndProc(fw::TMessage& Message) override;

    fw::TColor SavedFixedColor = 0;
    fw::TColor SavedFooterColor = 0;
    fw::TColor SavedFooterCellColor = 0;
    fw::TColor SavedTitleFontColor = 0;
    fw::TColor SavedTitleColor = 0;
    fw::TColor SavedIndicatorColor = 0;
    fw::TColor SavedSelectionColor = 0;
    fw::TColor SavedSelectionTextColor = 0;
    fw::TColor SavedGridLineColor = 0;
    fw::TColor SavedGridFixedLineColor = 0;
    fw::TColor SavedGradientFrom = 0;
    fw::TColor SavedGradientTo = 0;
    fw::TColor SavedGradientMirrorFrom = 0;
    fw::TColor SavedGradientMirrorTo = 0;

private:
    void AfterEdit(win::UINT Msg, fw::TMessage& Message);
};

// The same handler for a second family of grid classes.
class TmvGridEhWnd : public TmvGridWnd {
    FW_CLASS(TmvGridEhWnd, TmvGridWnd)
public:
    using TmvGridWnd::TmvGridWnd;
    void mvWndProc(fw::TMessage& Message) override { TmvGridWnd::mvWndProc(Message); }
};

}  // namespace skin
