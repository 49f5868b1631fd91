/*
 * Lays out, paints, scrolls and navigates a table whose first rows and columns stay in place, with
 * a variant that stores text for its cells. CellRect turns the counts, sizes and scroll position
 * into coordinates, and painting, hit testing and cell invalidation rest on it. Mouse, keys and
 * the Col and Row setters meet in MoveTo, which asks for permission, moves the current cell and
 * scrolls through SetTopRow and SetLeftCol. Layout setters end in Changed, which brings the
 * current cell and scroll position back into range. Both counts stay at least one and above their
 * fixed counts, which the clamps rely on.
 */
#include "framework/vcl/grids.h"

#include <algorithm>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/messages.h"

namespace fw {

using namespace win;

TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner) {
    controlStyle_ = csCaptureMouse | csOpaque | csDoubleClicks | csClickEvents;
    tabStop_ = true;
    color_ = clWindow;
    parentColor_ = false;
    SetBounds(left_, top_, 320, 120);
}

void TCustomGrid::CreateParams(TCreateParams& p) {
    TCustomControl::CreateParams(p);
    // These bits count only when the window is created, which is why SetScrollBars and
    // SetBorderStyle recreate an existing one.
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) p.Style |= WS_VSCROLL;
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) p.Style |= WS_HSCROLL;
    if (borderStyle_ == bsSingle) p.ExStyle |= WS_EX_CLIENTEDGE;
}

// Restores the ranges after a change of layout: going from 5 columns to 3 with col_ at 4 moves it
// to 2. The correction is silent, raising neither OnSelectCell nor OnTopLeftChanged.
void TCustomGrid::Changed() {
    col_ = std::clamp(col_, std::min(fixedCols_, colCount_ - 1), std::max(0, colCount_ - 1));
    row_ = std::clamp(row_, std::min(fixedRows_, rowCount_ - 1), std::max(0, rowCount_ - 1));
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, rowCount_ - 1));
    leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, colCount_ - 1));
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetColCount(int v) {
    colCount_ = std::max(1, v);
    // Lowered before Changed runs, so that a scrollable column remains: one column in total leaves
    // fixedCols_ at 0. If it reached colCount_, the clamp in MoveTo would get a lower bound above
    // its upper one, which std::clamp does not allow.
    fixedCols_ = std::min(fixedCols_, colCount_ - 1);
    Changed();
}
void TCustomGrid::SetRowCount(int v) {
    rowCount_ = std::max(1, v);
    fixedRows_ = std::min(fixedRows_, rowCount_ - 1);
    Changed();
}
void TCustomGrid::SetFixedCols(int v) {
    if (v < 0 || v >= colCount_)
        throw EInvalidGridOperation("Fixed column count must be less than column count");
    fixedCols_ = v;
    Changed();
}
void TCustomGrid::SetFixedRows(int v) {
    if (v < 0 || v >= rowCount_) throw EInvalidGridOperation("Fixed row count must be less than row count");
    fixedRows_ = v;
    Changed();
}
void TCustomGrid::SetDefaultColWidth(int v) {
    defaultColWidth_ = std::max(0, v);
    colWidths_.clear();
    Changed();
}
void TCustomGrid::SetDefaultRowHeight(int v) {
    defaultRowHeight_ = std::max(0, v);
    rowHeights_.clear();
    Changed();
}
int TCustomGrid::ColWidths(int col) const {
    auto it = colWidths_.find(col);
    return it == colWidths_.end() ? defaultColWidth_ : it->second;
}
void TCustomGrid::SetColWidths(int col, int width) {
    // A width of 0 hides the column: Paint skips it and MouseCoord cannot hit it. The index is not
    // checked, so an entry outlasts a drop in ColCount.
    colWidths_[col] = std::max(0, width);
    Changed();
}
int TCustomGrid::RowHeights(int row) const {
    auto it = rowHeights_.find(row);
    return it == rowHeights_.end() ? defaultRowHeight_ : it->second;
}
void TCustomGrid::SetRowHeights(int row, int height) {
    rowHeights_[row] = std::max(0, height);
    Changed();
}
void TCustomGrid::SetGridLineWidth(int v) {
    gridLineWidth_ = std::max(0, v);
    Changed();
}
void TCustomGrid::SetOptions(TGridOptions v) {
    options_ = v;
    Invalidate();
}
void TCustomGrid::SetFixedColor(TColor v) {
    fixedColor_ = v;
    Invalidate();
}
void TCustomGrid::SetScrollBars(TScrollStyle v) {
    if (scrollBars_ == v) return;
    scrollBars_ = v;
    if (HandleAllocated()) RecreateWnd();
}
void TCustomGrid::SetBorderStyle(TBorderStyle v) {
    if (borderStyle_ == v) return;
    borderStyle_ = v;
    if (HandleAllocated()) RecreateWnd();
}

RECT TCustomGrid::CellRect(int col, int row) {
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return RECT{0, 0, 0, 0};
    // Only cells scrolled off at the left or top come back empty here; one beyond the right or
    // bottom edge still gets its real rectangle, which lets callers see where to stop.
    if ((col >= fixedCols_ && col < leftCol_) || (row >= fixedRows_ && row < topRow_))
        return RECT{0, 0, 0, 0};
    int x = 0;
    for (int c = 0; c < col; ++c) {
        // Scrolled-off columns take no space. With one fixed column, leftCol_ = 3, widths of 64
        // and lines of 1, column 3 starts at x = 65, right after the fixed one.
        if (c >= fixedCols_ && c < leftCol_) continue;
        x += ColWidths(c) + gridLineWidth_;
    }
    int y = 0;
    for (int r = 0; r < row; ++r) {
        if (r >= fixedRows_ && r < topRow_) continue;
        y += RowHeights(r) + gridLineWidth_;
    }
    return RECT{x, y, x + ColWidths(col), y + RowHeights(row)};
}

TGridCoord TCustomGrid::MouseCoord(int x, int y) {
    TGridCoord g;
    RECT cr = ClientRect();
    for (int c = 0; c < colCount_; ++c) {
        RECT r = CellRect(c, 0);
        // The line to the right belongs to the cell, so a first column of 64 with a line of 1
        // covers x from 0 to 64. Each axis is searched alone: below the last row X can be set
        // while Y stays -1.
        if (r.right > r.left && x >= r.left && x < r.right + gridLineWidth_) g.X = c;
        if (r.left > cr.right) break;
    }
    for (int row = 0; row < rowCount_; ++row) {
        RECT r = CellRect(0, row);
        if (r.bottom > r.top && y >= r.top && y < r.bottom + gridLineWidth_) g.Y = row;
        if (r.top > cr.bottom) break;
    }
    return g;
}

void TCustomGrid::MouseToCell(int x, int y, int& col, int& row) {
    TGridCoord g = MouseCoord(x, y);
    col = g.X;
    row = g.Y;
}

int TCustomGrid::VisibleRowCount() {
    int h = ClientRect().bottom, used = 0;
    for (int r = 0; r < fixedRows_; ++r) used += RowHeights(r) + gridLineWidth_;
    int n = 0;
    for (int r = topRow_; r < rowCount_; ++r) {
        used += RowHeights(r) + gridLineWidth_;
        // A row that fits only partly is not counted. At a client height of 120 with 25 pixels per
        // row and line, the fixed row and three more reach 100 and the next would need 125, so the
        // result is 3. It can be 0, hence the max(1, ...) in several callers.
        if (used > h) break;
        ++n;
    }
    return n;
}

int TCustomGrid::VisibleColCount() {
    int w = ClientRect().right, used = 0;
    for (int c = 0; c < fixedCols_; ++c) used += ColWidths(c) + gridLineWidth_;
    int n = 0;
    for (int c = leftCol_; c < colCount_; ++c) {
        used += ColWidths(c) + gridLineWidth_;
        if (used > w) break;
        ++n;
    }
    return n;
}

void TCustomGrid::InvalidateCell(int col, int row) {
    if (!HandleAllocated()) return;
    RECT r = CellRect(col, row);
    InflateRect(&r, gridLineWidth_, gridLineWidth_);
    InvalidateRect(Handle(), &r, FALSE);
}

void TCustomGrid::SetTopRow(int v) {
    int old = topRow_;
    // The upper limit keeps the last page full: 100 equal rows with 10 visible stop at 90.
    topRow_ = std::clamp(v, fixedRows_, std::max(fixedRows_, rowCount_ - std::max(1, VisibleRowCount())));
    if (old == topRow_) return;
    UpdateScrollBars();
    Invalidate();
    OnTopLeftChanged(this);
}

void TCustomGrid::SetLeftCol(int v) {
    int old = leftCol_;
    leftCol_ = std::clamp(v, fixedCols_, std::max(fixedCols_, colCount_ - std::max(1, VisibleColCount())));
    if (old == leftCol_) return;
    UpdateScrollBars();
    Invalidate();
    OnTopLeftChanged(this);
}

bool TCustomGrid::SelectCell(int col, int row) {
    bool can = true;
    OnSelectCell(this, col, row, can);
    return can;
}

void TCustomGrid::MoveTo(int col, int row) {
    // Callers may pass targets outside the table, such as row_ - 1 at the top; the clamp turns
    // those into the current cell, and the next test ends the call without an event.
    col = std::clamp(col, fixedCols_, colCount_ - 1);
    row = std::clamp(row, fixedRows_, rowCount_ - 1);
    if (col == col_ && row == row_) return;
    if (!SelectCell(col, row)) return;
    // Both the old and the new cell need a repaint, so one call comes before the fields change and
    // one after. With goRowSelect the highlight spans the row, so the whole grid is repainted.
    InvalidateCell(col_, row_);
    if (Has(goRowSelect)) Invalidate();
    col_ = col;
    row_ = row;
    InvalidateCell(col_, row_);
    // Keep the current cell in view.
    if (row_ < topRow_)
        SetTopRow(row_);
    else if (row_ >= topRow_ + VisibleRowCount())
        SetTopRow(row_ - VisibleRowCount() + 1);
    // With leftCol_ = 1 and 4 equal columns visible, moving to column 6 meets 6 >= 5 and scrolls
    // to 6 - 4 + 1 = 3, so columns 3 to 6 show.
    if (col_ < leftCol_)
        SetLeftCol(col_);
    else if (col_ >= leftCol_ + VisibleColCount())
        SetLeftCol(col_ - VisibleColCount() + 1);
    Click();
}

void TCustomGrid::SetCol(int v) {
    MoveTo(v, row_);
}
void TCustomGrid::SetRow(int v) {
    MoveTo(col_, v);
}

void TCustomGrid::UpdateScrollBars() {
    if (!HandleAllocated()) return;
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The range is in row indexes, so the thumb position can go straight to SetTopRow. Windows
    // stops the thumb at nMax - nPage + 1, and 99 - 10 + 1 = 90 is the limit SetTopRow applies to
    // 100 rows with 10 visible.
    si.nMin = fixedRows_;
    si.nMax = rowCount_ - 1;
    si.nPage = static_cast<UINT>(std::max(1, VisibleRowCount()));
    si.nPos = topRow_;
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
    si.nMin = fixedCols_;
    si.nMax = colCount_ - 1;
    si.nPage = static_cast<UINT>(std::max(1, VisibleColCount()));
    si.nPos = leftCol_;
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) SetScrollInfo(Handle(), SB_HORZ, &si, TRUE);
}

void TCustomGrid::DrawCell(int col, int row, const RECT& rect, TGridDrawState state) {
    OnDrawCell(this, col, row, rect, state);
}

namespace {

// The raised edge of a fixed cell in shades of its own colour (a colour the program chose for the
// fixed cells): half-way to white on the top and left, half-way to black on the bottom and right.
void ShadedEdge(HDC dc, const RECT& r, COLORREF base) {
    auto toward = [&](int to) {
        return RGB(static_cast<BYTE>((GetRValue(base) + to) / 2),
                   static_cast<BYTE>((GetGValue(base) + to) / 2),
                   static_cast<BYTE>((GetBValue(base) + to) / 2));
    };
    HBRUSH light = CreateSolidBrush(toward(255));
    HBRUSH dark = CreateSolidBrush(toward(0));
    // The light strips stop one pixel short, leaving the top right and bottom left corners to the
    // dark ones.
    const RECT top{r.left, r.top, r.right - 1, r.top + 1};
    const RECT left{r.left, r.top, r.left + 1, r.bottom - 1};
    const RECT bottom{r.left, r.bottom - 1, r.right, r.bottom};
    const RECT right{r.right - 1, r.top, r.right, r.bottom};
    FillRect(dc, &top, light);
    FillRect(dc, &left, light);
    FillRect(dc, &bottom, dark);
    FillRect(dc, &right, dark);
    DeleteObject(light);
    DeleteObject(dark);
}

}  // namespace

void TCustomGrid::Paint() {
    TCanvas* c = Canvas();
    RECT cr = ClientRect();
    c->Brush()->SetColor(color_);
    c->FillRect(cr);
    HBRUSH lines = GetSysColorBrush(COLOR_3DSHADOW);
    for (int row = 0; row < rowCount_; ++row) {
        RECT probe = CellRect(0, row);
        if (probe.bottom == probe.top && row >= fixedRows_ && row < topRow_) continue;
        if (probe.top > cr.bottom) break;
        for (int col = 0; col < colCount_; ++col) {
            RECT r = CellRect(col, row);
            if (r.right <= r.left || r.bottom <= r.top) continue;
            if (r.left > cr.right) break;
            bool fixed = col < fixedCols_ || row < fixedRows_;
            bool selected = !fixed && ((col == col_ && row == row_) || (Has(goRowSelect) && row == row_));
            TGridDrawState state = (fixed ? gdFixed : 0) | (selected ? gdSelected : 0) |
                                   (selected && Focused() && col == col_ ? gdFocused : 0);
            if (defaultDrawing_) {
                // Without focus and goDrawFocusSelected the current cell is filled like its
                // neighbours, though its state still carries gdSelected.
                c->Brush()->SetColor(fixed                                                 ? fixedColor_
                                     : selected && (Focused() || Has(goDrawFocusSelected)) ? clHighlight
                                                                                           : color_);
                c->FillRect(r);
                // Set afresh for each cell, since the one before may have left the highlight
                // colour or a handler's font behind.
                c->Font()->Assign(Font());
                if (selected && (Focused() || Has(goDrawFocusSelected))) c->Font()->SetColor(clHighlightText);
            }
            // Runs after the fill and before the edge, focus frame and lines, so what it draws
            // covers the background and those go over it.
            DrawCell(col, row, r, state);
            if (defaultDrawing_ && fixed && gridLineWidth_ > 0) {
                RECT e = r;
                if (fixedColor_ == clBtnFace)
                    DrawEdge(c->Handle(), &e, BDR_RAISEDINNER, BF_RECT);
                else
                    ShadedEdge(c->Handle(), e, ColorToRGB(fixedColor_));
            }
            if (defaultDrawing_ && (state & gdFocused)) DrawFocusRect(c->Handle(), &r);
            // Lines right of and below the cell.
            bool vert = fixed ? Has(goFixedVertLine) : Has(goVertLine);
            bool horz = fixed ? Has(goFixedHorzLine) : Has(goHorzLine);
            // Lines go into the gap that CellRect leaves between cells, and are drawn even with
            // defaultDrawing_ off. The extra gridLineWidth_ in height fills the crossing.
            if (gridLineWidth_ > 0 && vert) {
                RECT v{r.right, r.top, r.right + gridLineWidth_, r.bottom + gridLineWidth_};
                FillRect(c->Handle(), &v, lines);
            }
            if (gridLineWidth_ > 0 && horz) {
                RECT hz{r.left, r.bottom, r.right + gridLineWidth_, r.bottom + gridLineWidth_};
                FillRect(c->Handle(), &hz, lines);
            }
        }
    }
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (CanFocus() && !Focused()) SetFocus();
    if (button == mbLeft) {
        TGridCoord g = MouseCoord(x, y);
        // The move raises OnClick, which may free the grid.
        if (g.X >= fixedCols_ && g.Y >= fixedRows_ && !Survives(this, [&] { MoveTo(g.X, g.Y); })) return;
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomGrid::KeyDown(WORD& key, TShiftState shift) {
    // Runs first so that a key handler can take the key by setting it to 0, which then falls to
    // the default branch.
    TCustomControl::KeyDown(key, shift);
    int page = std::max(1, VisibleRowCount());
    switch (key) {
        case VK_UP:
            MoveTo(col_, row_ - 1);
            break;
        case VK_DOWN:
            MoveTo(col_, row_ + 1);
            break;
        case VK_LEFT:
            MoveTo(col_ - 1, row_);
            break;
        case VK_RIGHT:
            MoveTo(col_ + 1, row_);
            break;
        case VK_PRIOR:
            MoveTo(col_, row_ - page);
            break;
        case VK_NEXT:
            MoveTo(col_, row_ + page);
            break;
        case VK_HOME:
            // Ctrl swaps the axis: alone, Home goes to the first scrollable column of the row,
            // with Ctrl to the first scrollable row of the column.
            MoveTo((shift & ssCtrl) ? col_ : fixedCols_, (shift & ssCtrl) ? fixedRows_ : row_);
            break;
        case VK_END:
            MoveTo((shift & ssCtrl) ? col_ : colCount_ - 1, (shift & ssCtrl) ? rowCount_ - 1 : row_);
            break;
        default:
            return;
    }
    key = 0;
}

void TCustomGrid::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case WM_GETDLGCODE:
            // Asks the dialog code for the arrow keys, which would otherwise move the focus
            // between controls before KeyDown saw them.
            m.Result = DLGC_WANTARROWS;
            return;
        case WM_SIZE:
            TCustomControl::Dispatch(m);
            UpdateScrollBars();
            return;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            TCustomControl::Dispatch(m);
            InvalidateCell(col_, row_);
            return;
        case WM_VSCROLL:
        case WM_HSCROLL: {
            bool vert = m.Msg == WM_VSCROLL;
            int pos = vert ? topRow_ : leftCol_;
            int page = vert ? VisibleRowCount() : VisibleColCount();
            // The horizontal codes have the same values as the vertical ones, so one switch serves
            // both bars. Nothing is clamped here; the setters do that.
            switch (LOWORD(static_cast<DWORD>(m.WParam))) {
                case SB_LINEUP:
                    --pos;
                    break;
                case SB_LINEDOWN:
                    ++pos;
                    break;
                case SB_PAGEUP:
                    pos -= page;
                    break;
                case SB_PAGEDOWN:
                    pos += page;
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION:
                    pos = static_cast<SHORT>(HIWORD(static_cast<DWORD>(m.WParam)));
                    break;
                default:
                    break;
            }
            if (vert)
                SetTopRow(pos);
            else
                SetLeftCol(pos);
            m.Result = 0;
            return;
        }
        case WM_MOUSEWHEEL: {
            // The program's OnMouseWheel first: the rows scroll when it did not take the wheel.
            const TFreeWatch watch(this);
            const bool handled = DoMouseWheel(KeysToShiftState(LOWORD(static_cast<DWORD>(m.WParam))),
                                              GET_WHEEL_DELTA_WPARAM(m.WParam), POINT{m.XPos(), m.YPos()});
            m.Result = handled ? 1 : 0;
            // After a handler has freed the grid no member may be touched, and topRow_ is one.
            if (handled || watch.Freed()) return;
            // One notch is 120, so a delta of 240 moves up 240 / 120 * 3 = 6 rows; a negative one
            // moves down.
            SetTopRow(topRow_ - static_cast<SHORT>(HIWORD(static_cast<DWORD>(m.WParam))) / 120 * 3);
            return;
        }
        default:
            break;
    }
    TCustomControl::Dispatch(m);
}

void TCustomGrid::Publish(TPublisher<TCustomGrid>& p) {
    // SetFixedCols(6) throws while the grid still has its 5 default columns, so ColCount has to be
    // applied before FixedCols. The defaults given here repeat the field initialisers and must
    // change with them.
    p.Int("ColCount", &TCustomGrid::ColCount, &TCustomGrid::SetColCount).SetDefault(5);
    p.Int("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount).SetDefault(5);
    p.Int("FixedCols", &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols).SetDefault(1);
    p.Int("FixedRows", &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows).SetDefault(1);
    p.Int("DefaultColWidth", &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth).SetDefault(64);
    p.Int("DefaultRowHeight", &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight)
        .SetDefault(24);
    p.Int("GridLineWidth", &TCustomGrid::GridLineWidth, &TCustomGrid::SetGridLineWidth).SetDefault(1);
    p.Set("Options",
          {"goFixedVertLine", "goFixedHorzLine", "goVertLine", "goHorzLine", "goRangeSelect",
           "goDrawFocusSelected", "goRowSizing", "goColSizing", "goRowMoving", "goColMoving", "goEditing",
           "goTabs", "goRowSelect", "goAlwaysShowEditor", "goThumbTracking"},
          &TCustomGrid::Options, &TCustomGrid::SetOptions);
    p.Int("FixedColor", &TCustomGrid::FixedColor, &TCustomGrid::SetFixedColor);
    p.Enum("ScrollBars", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}, &TCustomGrid::ScrollBars,
           &TCustomGrid::SetScrollBars)
        .SetDefault(ssBoth);
    p.Bool("DefaultDrawing", &TCustomGrid::DefaultDrawing, &TCustomGrid::SetDefaultDrawing).SetDefault(1);
    p.Enum("BorderStyle", {"bsNone", "bsSingle"}, &TCustomGrid::BorderStyle, &TCustomGrid::SetBorderStyle)
        .SetDefault(bsSingle);
    p.Event<void(TObject*, int, int, const RECT&, TGridDrawState)>("OnDrawCell", &TCustomGrid::OnDrawCell,
                                                                   &TCustomGrid::OnDrawCell);
    p.Event<void(TObject*, int, int, bool&)>("OnSelectCell", &TCustomGrid::OnSelectCell,
                                             &TCustomGrid::OnSelectCell);
    p.Event<void(TObject*)>("OnTopLeftChanged", &TCustomGrid::OnTopLeftChanged,
                            &TCustomGrid::OnTopLeftChanged);
}

// ---- TStringGrid ------------------------------------------------------------------------------------------

std::string TStringGrid::Cells(int col, int row) const {
    auto it = cells_.find({col, row});
    return it == cells_.end() ? std::string() : it->second;
}

void TStringGrid::SetCells(int col, int row, const std::string& value) {
    // Only texts that are not empty are stored, so a missing entry and an empty text read the
    // same. Texts outside the current counts are kept too.
    if (value.empty())
        cells_.erase({col, row});
    else
        cells_[{col, row}] = value;
    InvalidateCell(col, row);
}

void TStringGrid::DrawCell(int col, int row, const RECT& rect, TGridDrawState state) {
    if (DefaultDrawing()) {
        std::string t = Cells(col, row);
        RECT r = rect;
        r.left += 2;
        SetBkMode(Canvas()->Handle(), TRANSPARENT);
        // Paint has put the highlight colour in the canvas font for a highlighted cell; DrawText
        // takes its colour from the device context, so it is copied there.
        SetTextColor(Canvas()->Handle(), static_cast<COLORREF>(ColorToRGB(Canvas()->Font()->Color())));
        DrawText(Canvas()->Handle(), t.c_str(), static_cast<int>(t.size()), &r,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // Called last so that OnDrawCell can paint over the text.
    TDrawGrid::DrawCell(col, row, rect, state);
}

}  // namespace fw
