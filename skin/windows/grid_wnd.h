// The handlers of grids known by their handle: the edit handler's frame and scroll bars, and the
// skin's colours for the grid's fixed cells, lines, selection, titles, footers and indicator. Grids of
// any make are served: each colour goes through the property of that name when the grid's class
// publishes it, and the grid's own values are given back when the skin lets go.
#pragma once

#include "skin/windows/edit_wnd.h"

namespace skin {

/// The handler of a grid known by its handle: an edit handler's frame and scroll bars, and the skin's colours
/// for the fixed cells, lines, selection, titles, footers and indicator, set through the grid's published
/// properties of those names. Its creator owns it.
class TmvGridWnd : public TmvEditWnd {
    FW_CLASS(TmvGridWnd, TmvEditWnd)
public:
    /// Made as an edit handler, given the same arguments.
    using TmvEditWnd::TmvEditWnd;
    /// Keeps the grid's own colours (each one whose property the grid's class publishes).
    void SaveStdParams() override;
    /// Gives the grid its own colours back.
    void RestoreStdParams() override;
    /// Gives the grid the skin's colours for its cells, lines, selection, titles, footers and indicator.
    void SetSkinParams() override;
    /// The grid's messages as an edit handler's, the colours set anew after a skin change.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;

    /// The grid's own colours, kept to give back when the skin lets go: the fixed cells, the footer, the
    /// footer's cells, the titles' font and background, the indicator, the selection and its text, the lines,
    /// the fixed cells' lines and the fixed cells' gradient (from, to, and mirrored).
    ///@{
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
    ///@}

private:
    void AfterEdit(win::UINT Msg, fw::TMessage& Message);
};

/// The same handler for a second family of grid classes.
/// Its creator owns it.
class TmvGridEhWnd : public TmvGridWnd {
    FW_CLASS(TmvGridEhWnd, TmvGridWnd)
public:
    /// Made as a grid handler, given the same arguments.
    using TmvGridWnd::TmvGridWnd;
    /// The messages as the grid handler's.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override { return TmvGridWnd::mvWndProc(Message); }
};

}  // namespace skin
