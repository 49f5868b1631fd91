// Grids: cell layout with fixed rows and columns, the current cell moved by the mouse and keys
// (the selection event may refuse), scrolling that follows it, cells drawn by OnDrawCell, string
// cells, and the painted fixed and selected cells.
#include "framework/vcl/grids.h"
#include "tests/framework/stdctrls/stdctrls_fixture.h"

using namespace fw;
using stdtest::StdCtrlsTest;
namespace t = qorvel::test;

namespace {

// Event target for the grid tests. As a member of the fixture it outlives the grids, because the
// form that owns them is destroyed in TearDown.
struct GridSink : TObject {
    std::vector<std::string> log;
    bool refuse = false;
    void Select(TObject*, int c, int r, bool& can) {
        log.push_back("select " + std::to_string(c) + "," + std::to_string(r));
        // The ask is logged before the answer is given, so a refused move leaves an entry too.
        can = !refuse;
    }
    void Draw(TObject* s, int c, int r, const win::RECT& rect, TGridDrawState st) {
        // One cell is painted here and the rest keep the grid's own painting, so a red centre at
        // 2,2 can come from nowhere but this event.
        if (c == 2 && r == 2) {
            auto* g = static_cast<TDrawGrid*>(s);
            g->Canvas()->Brush()->SetColor(clRed);
            g->Canvas()->FillRect(rect);
        }
        // Counts calls, not distinct cells: a second paint raises it again, which is why the test
        // asks for more than 0 and not an exact number.
        if (st & gdFixed) ++fixed;
    }
    int fixed = 0;
};

class Grids : public StdCtrlsTest {
protected:
    // Twenty rows of 20 pixels need over 400 pixels in a control 150 high, so the view has to
    // scroll down. The four columns of 60 fit the width. The handler is attached after the sizes
    // are set.
    TStringGrid* MakeGrid() {
        auto* g = Add<TStringGrid>(10, 10, 300, 150);
        g->SetColCount(4);
        g->SetRowCount(20);
        g->SetDefaultColWidth(60);
        g->SetDefaultRowHeight(20);
        g->OnSelectCell = TSelectCellEvent(&sink, &GridSink::Select);
        Process();
        return g;
    }
    GridSink sink;
};

TEST_F(Grids, CellsLieInColumnsAndRowsBesideTheLines) {
    TStringGrid* g = MakeGrid();
    win::RECT a = g->CellRect(1, 1), b = g->CellRect(2, 1), c = g->CellRect(1, 2);
    // Column 0 takes 60 pixels and its line one more, so column 1 starts at 61.
    EXPECT_EQ(a.left, 61);
    // A rectangle's right edge is exclusive: cell 1 covers 61 to 120, right is 121, the line sits
    // on pixel 121 and the next cell starts at 122.
    EXPECT_EQ(b.left, a.right + 1);
    EXPECT_EQ(c.top, a.bottom + 1);
    int col = -1, row = -1;
    g->MouseToCell(b.left + 3, b.top + 3, col, row);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 1);
    g->SetCells(2, 3, "Уставка");
    EXPECT_EQ(g->Cells(2, 3), "Уставка");
    EXPECT_EQ(g->Cells(3, 3), "");
    // With 20 rows, 20 fixed ones would leave no row for the current cell.
    EXPECT_THROW(g->SetFixedRows(20), EInvalidGridOperation);
}

TEST_F(Grids, MouseAndKeysMoveTheCurrentCellAndTheViewFollows) {
    TStringGrid* g = MakeGrid();
    win::RECT b = g->CellRect(2, 3);
    t::Click(At(g, b.left + 5, b.top + 5));
    Process();
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(g->Row(), 3);
    t::PressKey(win::VK_DOWN);
    t::PressKey(win::VK_RIGHT);
    EXPECT_EQ(g->Col(), 3);
    EXPECT_EQ(g->Row(), 4);
    // The refused key must leave the row at 4; the flag is cleared again before paging.
    sink.refuse = true;
    t::PressKey(win::VK_UP);
    EXPECT_EQ(g->Row(), 4);
    sink.refuse = false;
    t::PressKey(win::VK_NEXT);
    t::PressKey(win::VK_NEXT);
    t::PressKey(win::VK_NEXT);
    // Paging from row 4 ends on index 19, the last of the 20 rows.
    EXPECT_EQ(g->Row(), 19);
    EXPECT_GT(g->TopRow(), 1);
    win::RECT last = g->CellRect(3, 19);
    // The last row must be visible in full, not cut off by the lower edge.
    EXPECT_LE(last.bottom, g->ClientHeight());
    // The first entry is the clicked cell, so building and showing the grid asked for no
    // selection.
    EXPECT_EQ(sink.log.front(), "select 2,3");
}

TEST_F(Grids, CellsAreDrawnByTheEventAndFixedOnesInTheirColour) {
    auto* g = Add<TDrawGrid>(10, 10, 300, 150);
    g->SetDefaultColWidth(50);
    g->SetDefaultRowHeight(20);
    g->OnDrawCell = TDrawCellEvent(&sink, &GridSink::Draw);
    Process();
    g->Invalidate();
    // Invalidate just marks the area; UpdateWindow sends the paint message at once, so the cells
    // are drawn before the pixels are read.
    win::UpdateWindow(g->Handle());
    t::Pump();
    win::RECT red = g->CellRect(2, 2), fixed = g->CellRect(0, 2);
    // The centre of a cell is clear of the grid lines and of anything drawn along its edges.
    EXPECT_EQ(t::ClientPixel(g->Handle(), (red.left + red.right) / 2, (red.top + red.bottom) / 2),
              win::RGB(255, 0, 0));
    EXPECT_EQ(t::ClientPixel(g->Handle(), (fixed.left + fixed.right) / 2, (fixed.top + fixed.bottom) / 2),
              win::GetSysColor(win::COLOR_BTNFACE));
    EXPECT_GT(sink.fixed, 0);
    // The line right of a cell.
    EXPECT_EQ(t::ClientPixel(g->Handle(), red.right, (red.top + red.bottom) / 2),
              win::GetSysColor(win::COLOR_3DSHADOW));
}

}  // namespace
