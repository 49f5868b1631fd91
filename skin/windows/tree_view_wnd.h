// The handler of a tree view known by its handle: the edit handler's frame and scroll bars, with the
// tree's background painted from its skin section and the skin's colours given to the tree.
//
// TmvVirtualTreeViewWnd serves a virtual tree view of another maker, known only by the names of its
// published properties and events: it colours the tree and its header, paints the header columns
// from the skin through the tree's header-drawing events, and composes the tree for WM_PRINT.
#pragma once

#include "framework/rtl/typinfo.h"
#include "skin/windows/edit_wnd.h"

namespace skin {

/// The handler of a tree view known by its handle: an edit handler's frame and scroll bars, with the tree's
/// background painted from its skin section and the skin's colours given to the tree. Its creator owns it.
class TmvTreeViewWnd : public TmvEditWnd {
    FW_CLASS(TmvTreeViewWnd, TmvEditWnd)
public:
    /// Made as an edit handler, given the same arguments.
    using TmvEditWnd::TmvEditWnd;
    /// Gives the tree its own colours back.
    void RestoreStdParams() override;
    /// Gives the tree the skin's background and font colours.
    void SetSkinParams() override;
    /// The tree's messages: erasing paints the section's background; the rest as an edit handler's.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;

private:
    void OnEraseBkgnd(fw::TMessage& Message);
};

/// The virtual tree's header-drawing types, as its events declare them.
using THeaderPaintElements = unsigned;
/// The background of a header column.
constexpr THeaderPaintElements hpeBackground = 0x01;
/// The drop mark of a column being dragged.
constexpr THeaderPaintElements hpeDropMark = 0x02;
/// The column's image.
constexpr THeaderPaintElements hpeHeaderGlyph = 0x04;
/// The sort arrow.
constexpr THeaderPaintElements hpeSortGlyph = 0x08;
/// The column's text.
constexpr THeaderPaintElements hpeText = 0x10;
/// Where a drop mark shows on a column: none, left or right.
enum TDropMarkMode { dmmNone, dmmLeft, dmmRight };

/// What the virtual tree gives its header-drawing events: the canvas, the column and the rectangles, its
/// hover, press, drop mark and sort arrow.
struct THeaderPaintInfo {
    fw::TCanvas* TargetCanvas = nullptr;  ///< The canvas to paint on; not owned.
    fw::TPersistent* Column = nullptr;    ///< The column painted; null: the area right of the columns.
    win::RECT PaintRectangle{};           ///< The rectangle of the column, on TargetCanvas.
    win::RECT TextRectangle{};            ///< The rectangle of the column's text, on TargetCanvas.
    bool IsHoverIndex = false;            ///< The mouse is over the column.
    bool IsDownIndex = false;             ///< The column is held down.
    TDropMarkMode DropMark = dmmNone;     ///< Where the column shows a drop mark.
    bool ShowSortGlyph = false;           ///< The column shows a sort arrow.
    win::POINT SortGlyphPos{};            ///< Where the sort arrow goes, on TargetCanvas.
};

/// The virtual tree's event that paints the elements Elements of a header column.
using TAdvancedHeaderPaintEvent =
    fw::TMethod<void(fw::TPersistent* Sender, THeaderPaintInfo& PaintInfo, THeaderPaintElements Elements)>;
/// The virtual tree's event that asks which elements of a header column the program paints itself.
using THeaderPaintQueryElementsEvent =
    fw::TMethod<void(fw::TPersistent* Sender, THeaderPaintInfo& PaintInfo, THeaderPaintElements& Elements)>;

/// The handler of a virtual tree view of another maker, known by the names of its published properties and
/// events: it colours the tree and its header, paints the header columns from the skin and composes the tree
/// for WM_PRINT. Its creator owns it.
class TmvVirtualTreeViewWnd : public TmvEditWnd {
    FW_CLASS(TmvVirtualTreeViewWnd, TmvEditWnd)
public:
    /// Made as an edit handler, given the same arguments.
    using TmvEditWnd::TmvEditWnd;
    /// Keeps the tree's own colours and header options.
    void SaveStdParams() override;
    /// Gives the tree its own colours, header options and events back.
    void RestoreStdParams() override;
    /// Gives the tree the skin's colours and installs the header-drawing handlers into its unassigned events.
    void SetSkinParams() override;
    /// The tree's messages: non-client paint and WM_PRINT composing the whole tree; the rest as an edit
    /// handler's.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;

    /// The negative size of the window's own border.
    win::SIZE GetBorderDimensions() const;
    /// The header-drawing handlers installed into the tree's unassigned events.
    /// Paints the elements of the header column PaintInfo names from the skin ("COLHEADER").
    void AdvancedHeaderDraw(fw::TPersistent* Sender, THeaderPaintInfo& PaintInfo,
                            THeaderPaintElements Elements);
    /// Answers that the skin paints every element of a header column.
    void HeaderDrawQueryElements(fw::TPersistent* Sender, THeaderPaintInfo& PaintInfo,
                                 THeaderPaintElements& Elements);

    fw::TColor SavedCompressedTextColor = 0;  ///< The tree's own colour of compressed files' text.
    fw::TColor SavedFileTextColor = 0;        ///< The tree's own colour of files' text.
    fw::TColor SavedFolderTextColor = 0;      ///< The tree's own colour of folders' text.
    bool SavedHeaderOwnerDraw = false;        ///< Whether the tree's header was owner drawn before the skin.
    /// The published event the handler took over (OnAdvancedHeaderDraw), null when it took none.
    fw::PPropInfo EventPropInfo = nullptr;

private:
    void OnNCPaint(fw::TMessage& Message);
    void OnPrint(fw::TMessage& Message);
    void PrepareOnce(bool BorderMode);
};

}  // namespace skin
