/// @file
/// Grids: TCustomGrid lays out columns and rows (fixed ones at the top and left), draws the cell
/// lines, moves the current cell with the mouse and the arrow keys and scrolls; TDrawGrid leaves
/// each cell to OnDrawCell; TStringGrid keeps a text per cell.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/controls.h"
#include "framework/vcl/stdctrls.h"

namespace fw {

/// An option of a grid (a bit of TGridOptions): lines, selection, sizing, moving, editing and scrolling
/// behaviour.
enum TGridOption {
    /// Vertical lines between fixed cells.
    goFixedVertLine,
    /// Horizontal lines between fixed cells.
    goFixedHorzLine,
    /// Vertical lines between cells.
    goVertLine,
    /// Horizontal lines between cells.
    goHorzLine,
    /// Several cells can be selected.
    goRangeSelect,
    /// The current cell is drawn selected.
    goDrawFocusSelected,
    /// Rows can be resized with the mouse.
    goRowSizing,
    /// Columns can be resized with the mouse.
    goColSizing,
    /// Rows can be moved with the mouse.
    goRowMoving,
    /// Columns can be moved with the mouse.
    goColMoving,
    /// Cells can be edited.
    goEditing,
    /// Tab moves to the next cell.
    goTabs,
    /// Whole rows are selected.
    goRowSelect,
    /// The cell editor is always shown.
    goAlwaysShowEditor,
    /// The grid scrolls while the thumb is dragged.
    goThumbTracking
};
using TGridOptions = unsigned;  ///< bit i: TGridOption i
/// A state bit of a cell being drawn: selected, focused (the current cell) or fixed.
enum TGridDrawStateBit {
    gdSelected = 1,  ///< The cell is selected.
    gdFocused = 2,   ///< The cell is the current one.
    gdFixed = 4      ///< The cell is a fixed one.
};
/// A combination of TGridDrawStateBit values.
using TGridDrawState = unsigned;

/// A cell's column and row.
struct TGridCoord {
    /// The column (-1: none).
    int X = -1;
    /// The row (-1: none).
    int Y = -1;
};

/// Raised for a bad grid operation (an index out of range).
class EInvalidGridOperation : public Exception {
public:
    using Exception::Exception;
};

class TCustomGrid;
/// Draws cell (ACol, ARow) in Rect on the grid's canvas, in State.
using TDrawCellEvent =
    TMethod<void(TObject* Sender, int ACol, int ARow, const win::RECT& Rect, TGridDrawState State)>;
/// Asks whether cell (ACol, ARow) may become the current cell; clear CanSelect to refuse.
using TSelectCellEvent = TMethod<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;

/// A table of cells with fixed rows and columns, lines, a current cell moved by mouse and keys, and
/// scrolling.
class TCustomGrid : public TCustomControl {
    FW_CLASS(TCustomGrid, TCustomControl)
public:
    /// A grid owned by owner.
    explicit TCustomGrid(TComponent* owner);
    /// The number of columns.
    int ColCount() const { return colCount_; }
    /// Sets the number of columns.
    void SetColCount(int v);
    /// The number of rows.
    int RowCount() const { return rowCount_; }
    /// Sets the number of rows.
    void SetRowCount(int v);
    /// The number of fixed columns at the left.
    int FixedCols() const { return fixedCols_; }
    /// Sets the number of fixed columns.
    void SetFixedCols(int v);
    /// The number of fixed rows at the top.
    int FixedRows() const { return fixedRows_; }
    /// Sets the number of fixed rows.
    void SetFixedRows(int v);
    /// The width of columns without their own.
    int DefaultColWidth() const { return defaultColWidth_; }
    /// Sets the width of columns without their own.
    void SetDefaultColWidth(int v);
    /// The height of rows without their own.
    int DefaultRowHeight() const { return defaultRowHeight_; }
    /// Sets the height of rows without their own.
    void SetDefaultRowHeight(int v);
    /// The width of a column.
    int ColWidths(int col) const;
    /// Sets the width of one column.
    void SetColWidths(int col, int width);
    /// The height of a row.
    int RowHeights(int row) const;
    /// Sets the height of one row.
    void SetRowHeights(int row, int height);
    /// The width of the cell lines.
    int GridLineWidth() const { return gridLineWidth_; }
    /// Sets the width of the cell lines.
    void SetGridLineWidth(int v);
    /// The options (TGridOption bits).
    TGridOptions Options() const { return options_; }
    /// Sets the options.
    void SetOptions(TGridOptions v);
    /// The background colour of fixed cells.
    TColor FixedColor() const { return fixedColor_; }
    /// Sets the background colour of fixed cells.
    void SetFixedColor(TColor v);
    /// The scroll bars shown.
    TScrollStyle ScrollBars() const { return scrollBars_; }
    /// Sets the scroll bars shown.
    void SetScrollBars(TScrollStyle v);
    /// True when the grid draws cells itself (a string grid its texts) before OnDrawCell.
    bool DefaultDrawing() const { return defaultDrawing_; }
    /// Sets whether the grid paints cells before OnDrawCell.
    void SetDefaultDrawing(bool v) { defaultDrawing_ = v; }
    /// The border: bsSingle or bsNone.
    TBorderStyle BorderStyle() const { return borderStyle_; }
    /// Sets the border.
    void SetBorderStyle(TBorderStyle v);
    /// The current cell; setting it asks OnSelectCell.
    int Col() const { return col_; }
    /// Moves the current cell to another column (OnSelectCell may refuse).
    void SetCol(int v);
    /// The row of the current cell.
    int Row() const { return row_; }
    /// Moves the current cell to another row (OnSelectCell may refuse).
    void SetRow(int v);
    /// The first scrollable row shown.
    int TopRow() const { return topRow_; }
    /// Scrolls so that value is the first scrollable row shown.
    void SetTopRow(int v);
    /// The first scrollable column shown.
    int LeftCol() const { return leftCol_; }
    /// Scrolls so that value is the first scrollable column shown.
    void SetLeftCol(int v);
    /// The number of scrollable rows that fit.
    int VisibleRowCount();
    /// The number of scrollable columns that fit.
    int VisibleColCount();
    /// The client rectangle of a cell (empty when it is scrolled out of view).
    win::RECT CellRect(int col, int row);
    /// The cell at a client point ({-1, -1} outside the cells).
    TGridCoord MouseCoord(int x, int y);
    /// The column and row at a client point (-1 outside).
    void MouseToCell(int x, int y, int& col, int& row);
    /// Repaints one cell.
    void InvalidateCell(int col, int row);

    /// Raised to draw each cell.
    TDrawCellEvent OnDrawCell;
    /// Raised before the current cell moves.
    TSelectCellEvent OnSelectCell;
    /// Raised after the grid scrolled.
    TNotifyEvent OnTopLeftChanged;

    void Dispatch(TMessage& m) override;
    /// Publishes the grid's properties for form descriptions.
    static void Publish(TPublisher<TCustomGrid>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(win::WORD& key, TShiftState shift) override;
    /// Draws a cell: raises OnDrawCell.
    virtual void DrawCell(int col, int row, const win::RECT& rect, TGridDrawState state);
    /// Raises OnSelectCell; false refuses the cell.
    virtual bool SelectCell(int col, int row);
    /// True when the option is set.
    bool Has(TGridOption o) const { return (options_ & (1u << o)) != 0; }
    /// Makes (col, row) the current cell and scrolls it into view.
    void MoveTo(int col, int row);
    /// Sets the scroll bars for the current size and position.
    void UpdateScrollBars();
    /// Repaints after a change of layout.
    void Changed();

private:
    int colCount_ = 5, rowCount_ = 5, fixedCols_ = 1, fixedRows_ = 1;
    int defaultColWidth_ = 64, defaultRowHeight_ = 24, gridLineWidth_ = 1;
    std::map<int, int> colWidths_, rowHeights_;
    TGridOptions options_ = (1u << goFixedVertLine) | (1u << goFixedHorzLine) | (1u << goVertLine) |
                            (1u << goHorzLine) | (1u << goRangeSelect);
    TColor fixedColor_ = clBtnFace;
    TScrollStyle scrollBars_ = ssBoth;
    bool defaultDrawing_ = true;
    TBorderStyle borderStyle_ = bsSingle;
    int col_ = 1, row_ = 1, topRow_ = 1, leftCol_ = 1;
};

/// A grid whose cells are drawn by OnDrawCell.
class TDrawGrid : public TCustomGrid {
    FW_CLASS(TDrawGrid, TCustomGrid)
public:
    /// A draw grid owned by owner.
    explicit TDrawGrid(TComponent* owner) : TCustomGrid(owner) {}
};

/// A grid that keeps a text per cell and draws it.
class TStringGrid : public TDrawGrid {
    FW_CLASS(TStringGrid, TDrawGrid)
public:
    /// A string grid owned by owner.
    explicit TStringGrid(TComponent* owner) : TDrawGrid(owner) {}
    /// The text of a cell ("" when none).
    std::string Cells(int col, int row) const;
    /// Sets the text of a cell and repaints it.
    void SetCells(int col, int row, const std::string& value);

protected:
    /// Draws the cell's text (when DefaultDrawing), then OnDrawCell.
    void DrawCell(int col, int row, const win::RECT& rect, TGridDrawState state) override;

private:
    std::map<std::pair<int, int>, std::string> cells_;
};

}  // namespace fw
