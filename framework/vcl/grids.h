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

enum TGridOption {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goRangeSelect,
    goDrawFocusSelected,
    goRowSizing,
    goColSizing,
    goRowMoving,
    goColMoving,
    goEditing,
    goTabs,
    goRowSelect,
    goAlwaysShowEditor,
    goThumbTracking
};
using TGridOptions = unsigned;  ///< bit i: TGridOption i
enum TGridDrawStateBit { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = unsigned;

struct TGridCoord {
    int X = -1;
    int Y = -1;
};

class EInvalidGridOperation : public Exception {
public:
    using Exception::Exception;
};

class TCustomGrid;
using TDrawCellEvent =
    TMethod<void(TObject* Sender, int ACol, int ARow, const win::RECT& Rect, TGridDrawState State)>;
using TSelectCellEvent = TMethod<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;

class TCustomGrid : public TCustomControl {
    FW_CLASS(TCustomGrid, TCustomControl)
public:
    explicit TCustomGrid(TComponent* owner);
    int ColCount() const { return colCount_; }
    void SetColCount(int v);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int v);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int v);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int v);
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int v);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int v);
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    int GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int v);
    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions v);
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor v);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle v);
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool v) { defaultDrawing_ = v; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle v);
    /// The current cell; setting it asks OnSelectCell.
    int Col() const { return col_; }
    void SetCol(int v);
    int Row() const { return row_; }
    void SetRow(int v);
    int TopRow() const { return topRow_; }
    void SetTopRow(int v);
    int LeftCol() const { return leftCol_; }
    void SetLeftCol(int v);
    int VisibleRowCount();
    int VisibleColCount();
    /// The client rectangle of a cell (empty when it is scrolled out of view).
    win::RECT CellRect(int col, int row);
    TGridCoord MouseCoord(int x, int y);
    void MouseToCell(int x, int y, int& col, int& row);
    void InvalidateCell(int col, int row);

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TNotifyEvent OnTopLeftChanged;

    void Dispatch(TMessage& m) override;
    static void Publish(TPublisher<TCustomGrid>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(win::WORD& key, TShiftState shift) override;
    virtual void DrawCell(int col, int row, const win::RECT& rect, TGridDrawState state);
    virtual bool SelectCell(int col, int row);
    bool Has(TGridOption o) const { return (options_ & (1u << o)) != 0; }
    void MoveTo(int col, int row);
    void UpdateScrollBars();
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

class TDrawGrid : public TCustomGrid {
    FW_CLASS(TDrawGrid, TCustomGrid)
public:
    explicit TDrawGrid(TComponent* owner) : TCustomGrid(owner) {}
};

class TStringGrid : public TDrawGrid {
    FW_CLASS(TStringGrid, TDrawGrid)
public:
    explicit TStringGrid(TComponent* owner) : TDrawGrid(owner) {}
    std::string Cells(int col, int row) const;
    void SetCells(int col, int row, const std::string& value);

protected:
    void DrawCell(int col, int row, const win::RECT& rect, TGridDrawState state) override;

private:
    std::map<std::pair<int, int>, std::string> cells_;
};

}  // namespace fw
