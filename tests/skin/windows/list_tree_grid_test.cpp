// List views, tree views and grids skinned by handle, checked by the diagnostic skin's pixels and by
// input through the presenter: the adapter's choice of handler, the skinned header with its sort
// arrows, hot and pressed columns, the tree's background and expand boxes, grid colours and fixed
// cells, and clean detaching.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/bars.h"
#include "framework/vcl/comctrls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/grids.h"
#include "framework/vcl/listview.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/header.h"
#include "platform/controls/listview.h"
#include "platform/controls/treeview.h"
#include "skin/core/common_data.h"
#include "skin/core/skin_arrays.h"
#include "skin/forms/ctrl_adapter.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/skin_provider.h"
#include "skin/windows/grid_wnd.h"
#include "skin/windows/list_view_wnd.h"
#include "skin/windows/scroll_refresh.h"
#include "skin/windows/tree_view_wnd.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

class ListTreeGridTest : public WindowSkinTest {
protected:
    void SetUp() override {
        WindowSkinTest::SetUp();
        win::RegisterStandardControls();
    }
    void TearDown() override {
        for (auto it = own.rbegin(); it != own.rend(); ++it) TmvMainWnd::DestroyHandler(*it);
        own.clear();
        WindowSkinTest::TearDown();
    }
    win::HWND Parent() {
        if (parent_ == nullptr) {
            parent_ = win::CreateWindowEx(0, kClass, "parent", win::WS_POPUP | win::WS_VISIBLE, 50, 50, 400,
                                          300, nullptr, nullptr, nullptr, nullptr);
            windows.push_back(parent_);
        }
        return parent_;
    }
    // A report view with three 80-pixel columns; the first sorted down, the second up.
    win::HWND ReportView() {
        win::HWND lv = win::CreateWindowEx(win::WS_EX_CLIENTEDGE, win::WC_LISTVIEW, "",
                                           win::WS_CHILD | win::WS_VISIBLE | win::LVS_REPORT, 10, 10, 320,
                                           200, Parent(), nullptr, nullptr, nullptr);
        windows.insert(windows.begin(), lv);
        const char* names[] = {"Name", "Size", "Kind"};
        for (int i = 0; i < 3; ++i) {
            win::LVCOLUMN c{};
            c.mask = win::LVCF_TEXT | win::LVCF_WIDTH;
            c.cx = 80;
            c.pszText = const_cast<char*>(names[i]);
            win::SendMessage(lv, win::LVM_INSERTCOLUMN, static_cast<win::WPARAM>(i),
                             reinterpret_cast<win::LPARAM>(&c));
        }
        win::HWND header = Header(lv);
        const int sorts[] = {win::HDF_SORTDOWN, win::HDF_SORTUP, 0};
        for (int i = 0; i < 3; ++i) {
            win::HDITEM it{};
            it.mask = win::HDI_FORMAT;
            it.fmt = win::HDF_STRING | sorts[i];
            win::SendMessage(header, win::HDM_SETITEM, static_cast<win::WPARAM>(i),
                             reinterpret_cast<win::LPARAM>(&it));
        }
        return lv;
    }
    static win::HWND Header(win::HWND lv) {
        return reinterpret_cast<win::HWND>(win::SendMessage(lv, win::LVM_GETHEADER, 0, 0));
    }
    template <class T>
    T* Attach(win::HWND h, const std::string& section = "") {
        T* handler = TmvMainWnd::Create<T>(h, nullptr, manager.get(), section, true);
        own.push_back(handler);
        Pump();
        return handler;
    }
    void Release(TmvMainWnd* h) {
        own.erase(std::find(own.begin(), own.end(), h));
        TmvMainWnd::DestroyHandler(h);
        Pump();
    }
    static win::RECT ItemRect(win::HWND header, int i) {
        win::RECT r{};
        win::SendMessage(header, win::HDM_GETITEMRECT, static_cast<win::WPARAM>(i),
                         reinterpret_cast<win::LPARAM>(&r));
        return r;
    }
    // The left border of column i of the header (or of the empty rest at x).
    DiagPixel ColumnEdge(win::HWND header, int x) {
        win::RECT cr;
        win::GetClientRect(header, &cr);
        return At(header, x + 1, cr.bottom / 2);
    }
    // The glyph sections found along the middle row of column i.
    std::vector<int> GlyphsIn(win::HWND header, int i) {
        const win::RECT r = ItemRect(header, i);
        std::vector<int> found;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const DiagPixel p = At(header, x, y);
                if (p.key == diag::GlyphMask && (found.empty() || found.back() != p.section * 100 + p.state))
                    found.push_back(p.section * 100 + p.state);
            }
        return found;
    }

    std::vector<TmvMainWnd*> own;
    win::HWND parent_ = nullptr;
};

// Each column is painted from COLHEADER with its sort arrow; the part right of the last column is
// an empty column.
TEST_F(ListTreeGridTest, HeaderColumnsAndSortArrowsComeFromTheSkin) {
    win::HWND lv = ReportView();
    Attach<TmvListViewWnd>(lv);
    win::HWND header = Header(lv);
    ASSERT_NE(header, nullptr);
    win::RedrawWindow(header, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_UPDATENOW);
    Pump();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ColumnEdge(header, ItemRect(header, i).left),
                  Diag(kColHeader, 0, diag::L, diag::BordersMask));
    }
    EXPECT_EQ(ColumnEdge(header, ItemRect(header, 2).right), Diag(kColHeader, 0, diag::L, diag::BordersMask));
    // Sorted down: the bottom scroll button's glyph; up: the top one's; unsorted: none.
    EXPECT_EQ(GlyphsIn(header, 0), std::vector<int>{kBtnBottom * 100});
    EXPECT_EQ(GlyphsIn(header, 1), std::vector<int>{kBtnTop * 100});
    EXPECT_TRUE(GlyphsIn(header, 2).empty());
}

// The column under the mouse turns hot and follows it; pressing a column shows it pressed and the
// others normal; leaving the header for the list cools every column.
TEST_F(ListTreeGridTest, HotAndPressedColumnsFollowTheMouse) {
    win::HWND lv = ReportView();
    auto* h = Attach<TmvListViewWnd>(lv);
    win::HWND header = Header(lv);
    auto screen = [&](int x, int y) {
        win::POINT p{x, y};
        win::ClientToScreen(header, &p);
        return p;
    };
    auto states = [&] {
        std::vector<int> s;
        for (int i = 0; i < 3; ++i) s.push_back(ColumnEdge(header, ItemRect(header, i).left).state);
        return s;
    };
    MoveMouse(screen(ItemRect(header, 1).left + 30, 5));
    EXPECT_EQ(h->HotColumn, 1);
    EXPECT_EQ(states(), (std::vector<int>{0, 1, 0}));
    MoveMouse(screen(ItemRect(header, 0).left + 30, 5));
    EXPECT_EQ(h->HotColumn, 0);
    EXPECT_EQ(states(), (std::vector<int>{1, 0, 0}));
    MouseDown(screen(ItemRect(header, 2).left + 30, 5));
    EXPECT_EQ(h->PressedColumn, 2);
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 2}));
    MouseUp(screen(ItemRect(header, 2).left + 30, 5));
    EXPECT_EQ(h->PressedColumn, -1);
    win::POINT inList{100, 150};
    win::ClientToScreen(lv, &inList);
    MoveMouse(inList);
    EXPECT_EQ(h->HotColumn, -1);
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 0}));
}

// Pressing on a divider leaves no column pressed.
TEST_F(ListTreeGridTest, PressingADividerPressesNoColumn) {
    win::HWND lv = ReportView();
    auto* h = Attach<TmvListViewWnd>(lv);
    win::HWND header = Header(lv);
    win::POINT p{ItemRect(header, 0).right, 5};
    win::ClientToScreen(header, &p);
    MouseDown(p);
    EXPECT_EQ(h->PressedColumn, -1);
    MouseUp(p);
}

// Dragging a thumb scrolls the list directly: by whole item heights per position in a report view,
// by whole item widths in a list view, by pixels otherwise.
TEST_F(ListTreeGridTest, ThumbTrackingScrollsByWholeItems) {
    win::HWND lv = ReportView();
    for (int i = 0; i < 40; ++i) {
        static char text[] = "Item";
        win::LVITEM it{};
        it.mask = win::LVIF_TEXT;
        it.iItem = i;
        it.pszText = text;
        win::SendMessage(lv, win::LVM_INSERTITEM, 0, reinterpret_cast<win::LPARAM>(&it));
    }
    spy->Watch(lv);
    Attach<TmvListViewWnd>(lv);
    auto scrolls = [&] {
        std::vector<std::pair<int, int>> r;
        for (const auto& m : spy->Log())
            if (m.hwnd == lv && m.message == win::LVM_SCROLL)
                r.emplace_back(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
        return r;
    };
    // The bounds of item 0 in the current view.
    auto bounds = [&] {
        win::RECT r{};
        r.left = win::LVIR_BOUNDS;
        win::SendMessage(lv, win::LVM_GETITEMRECT, 0, reinterpret_cast<win::LPARAM>(&r));
        return r;
    };
    struct Case {
        win::DWORD view;
        win::UINT msg;
        bool byItems;
    };
    for (const Case& c :
         {Case{win::LV_VIEW_DETAILS, win::WM_VSCROLL, true}, Case{win::LV_VIEW_LIST, win::WM_HSCROLL, true},
          Case{win::LV_VIEW_ICON, win::WM_VSCROLL, false}}) {
        SCOPED_TRACE(c.view);
        win::SendMessage(lv, win::LVM_SETVIEW, c.view, 0);
        const win::RECT b = bounds();
        const bool vert = c.msg == win::WM_VSCROLL;
        const int unit = !c.byItems ? 1 : vert ? b.bottom - b.top : b.right - b.left;
        ASSERT_GT(unit, 0);
        const std::pair<int, int> expected =
            vert ? std::pair<int, int>{0, 3 * unit} : std::pair<int, int>{3 * unit, 0};
        spy->Clear();
        FormsState().nLastSBPos = 2;
        win::SendMessage(lv, c.msg, win::MAKEWPARAM(win::SB_THUMBTRACK, 5), 0);
        ASSERT_EQ(scrolls().size(), 1u);
        EXPECT_EQ(scrolls()[0], expected);
    }
    FormsState().nLastSBPos = 0;
}

// Outside the report view the header is neither painted nor tracked.
TEST_F(ListTreeGridTest, OutsideReportViewTheHeaderIsLeftAlone) {
    win::HWND lv = ReportView();
    auto* h = Attach<TmvListViewWnd>(lv);
    win::HWND header = Header(lv);
    win::SendMessage(lv, win::LVM_SETVIEW, win::LV_VIEW_LIST, 0);
    Pump();
    EXPECT_EQ(h->ViewStyle(), fw::vsList);
    win::POINT p{ItemRect(header, 1).left + 30, 5};
    win::ClientToScreen(header, &p);
    win::SendMessage(header, win::WM_NCHITTEST, 0, win::MAKELPARAM(p.x, p.y));
    EXPECT_EQ(h->HotColumn, -1);
}

// The list takes the section's colours; letting go gives back the header's procedure, the window's
// property and the standard text colour.
TEST_F(ListTreeGridTest, ListViewDetachesCleanly) {
    win::HWND lv = ReportView();
    win::HWND header = Header(lv);
    const win::WNDPROC headerProc = win::GetWindowProc(header);
    const win::WNDPROC listProc = win::GetWindowProc(lv);
    auto* h = Attach<TmvListViewWnd>(lv);
    EXPECT_NE(win::GetWindowProc(header), headerProc);
    EXPECT_EQ(h->HeaderWnd, header);
    const auto sectionColor = fw::ColorToRGB(static_cast<fw::TColor>(
        manager->Sections[static_cast<std::size_t>(h->SkinData->SectionIndex)].Color));
    win::InvalidateRect(lv, nullptr, win::TRUE);
    Pump();
    EXPECT_EQ(static_cast<win::COLORREF>(win::SendMessage(lv, win::LVM_GETBKCOLOR, 0, 0)), sectionColor);
    Release(h);
    EXPECT_EQ(win::GetWindowProc(header), headerProc);
    EXPECT_EQ(win::GetWindowProc(lv), listProc);
    EXPECT_EQ(win::GetProp(lv, kHandlerProp), nullptr);
    EXPECT_EQ(static_cast<win::COLORREF>(win::SendMessage(lv, win::LVM_GETTEXTCOLOR, 0, 0)),
              fw::ColorToRGB(fw::clWindowText));
    // The header still works on its own.
    win::RedrawWindow(header, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_UPDATENOW);
    Pump();
    EXPECT_NE(At(header, 2, 5).section, kColHeader);
}

// A header destroyed while the handler holds it is let go of; detaching later leaves no trace.
TEST_F(ListTreeGridTest, HeaderDestroyedUnderTheHandler) {
    win::HWND lv = ReportView();
    auto* h = Attach<TmvListViewWnd>(lv);
    win::DestroyWindow(Header(lv));
    Pump();
    EXPECT_EQ(h->HeaderWnd, nullptr);
    Release(h);
    EXPECT_EQ(win::GetProp(lv, kHandlerProp), nullptr);
}

// The tree's background is the section's colour; letting go gives the tree the window colour.
TEST_F(ListTreeGridTest, TreeBackgroundComesFromItsSection) {
    win::HWND tv =
        win::CreateWindowEx(win::WS_EX_CLIENTEDGE, win::WC_TREEVIEW, "", win::WS_CHILD | win::WS_VISIBLE, 10,
                            10, 200, 150, Parent(), nullptr, nullptr, nullptr);
    windows.insert(windows.begin(), tv);
    const win::WNDPROC proc = win::GetWindowProc(tv);
    auto* h = Attach<TmvTreeViewWnd>(tv);
    win::RedrawWindow(tv, nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_UPDATENOW);
    Pump();
    EXPECT_EQ(At(tv, 100, 100), Diag(kEdit, 0, diag::Back, diag::Colours));
    EXPECT_EQ(static_cast<win::COLORREF>(win::SendMessage(tv, win::TVM_GETBKCOLOR, 0, 0)),
              fw::ColorToRGB(static_cast<fw::TColor>(
                  manager->Sections[static_cast<std::size_t>(h->SkinData->SectionIndex)].Color)));
    Release(h);
    EXPECT_EQ(win::GetWindowProc(tv), proc);
    EXPECT_EQ(static_cast<win::COLORREF>(win::SendMessage(tv, win::TVM_GETBKCOLOR, 0, 0)),
              fw::ColorToRGB(fw::clWindow));
}

// The expand boxes of a skinned tree take its skin colours: the box is filled with the section's
// colour like the rest of the tree, not left as a white square.
TEST_F(ListTreeGridTest, TreeExpandBoxesTakeTheSkinColours) {
    win::HWND tv = win::CreateWindowEx(
        0, win::WC_TREEVIEW, "", win::WS_CHILD | win::WS_VISIBLE | win::TVS_HASBUTTONS | win::TVS_LINESATROOT,
        10, 10, 200, 150, Parent(), nullptr, nullptr, nullptr);
    windows.insert(windows.begin(), tv);
    auto insert = [&](win::HTREEITEM parent, const char* text) {
        win::TVINSERTSTRUCT is;
        is.hParent = parent;
        is.hInsertAfter = win::TVI_LAST;
        is.item.mask = win::TVIF_TEXT;
        is.item.pszText = const_cast<char*>(text);
        return reinterpret_cast<win::HTREEITEM>(
            win::SendMessage(tv, win::TVM_INSERTITEM, 0, reinterpret_cast<win::LPARAM>(&is)));
    };
    win::HTREEITEM root = insert(win::TVI_ROOT, "Channels");
    insert(root, "Channel 1");
    auto* h = Attach<TmvTreeViewWnd>(tv);
    win::RedrawWindow(tv, nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_UPDATENOW);
    Pump();
    const int indent = static_cast<int>(win::SendMessage(tv, win::TVM_GETINDENT, 0, 0));
    const int mid = static_cast<int>(win::SendMessage(tv, win::TVM_GETITEMHEIGHT, 0, 0)) / 2;
    const int cx = indent / 2;
    const DiagPixel back = Diag(kEdit, 0, diag::Back, diag::Colours);
    EXPECT_EQ(At(tv, cx - 3, mid - 3), back) << "inside the box";
    EXPECT_EQ(At(tv, cx + 3, mid + 3), back);
    EXPECT_NE(At(tv, cx - 4, mid), back) << "the box has a frame";
    EXPECT_NE(At(tv, cx, mid), back) << "and its sign";
    Release(h);
    win::RedrawWindow(tv, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
    Pump();
    EXPECT_EQ(WindowPixel(tv, cx - 3, mid - 3), win::GetSysColor(win::COLOR_WINDOW)) << "given back plain";
}

// A skinned grid's fixed cells are filled with the skin's global colour and raised in shades of it,
// not with the platform's white bevel; without the skin they are the platform's again.
TEST_F(ListTreeGridTest, GridFixedCellsAreRaisedInTheSkinColour) {
    auto form = std::make_unique<fw::TForm>(fw::Application);
    form->SetBounds(40, 40, 400, 300);
    auto* grid = new fw::TStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(10, 10, 300, 150);
    form->Show();
    Pump();
    for (auto& l : manager->ThirdPartyLists) l->Clear();
    manager->ThirdPartyLists[tpGrid]->SetText("TStringGrid");
    auto* provider = new TsSkinProvider(form.get());
    provider->AdapterCreate();
    Pump();
    // A pixel of the grid's client area.
    auto pixel = [&](int x, int y) {
        win::RECT wr{};
        win::GetWindowRect(grid->Handle(), &wr);
        win::POINT o{0, 0};
        win::ClientToScreen(grid->Handle(), &o);
        return WindowPixel(grid->Handle(), x + o.x - wr.left, y + o.y - wr.top);
    };
    auto paint = [&] {
        grid->Invalidate();
        win::UpdateWindow(grid->Handle());
        Pump();
    };
    paint();
    const win::RECT cell = grid->CellRect(1, 0);
    const win::COLORREF g = fw::ColorToRGB(manager->GetGlobalColor());
    EXPECT_EQ(Decode(pixel(cell.left + 5, cell.top + 5)), Diag(kGlobalInfo, 0, diag::Back, diag::Colours));
    auto half = [](win::COLORREF c, int to) {
        return win::RGB(static_cast<win::BYTE>((win::GetRValue(c) + to) / 2),
                        static_cast<win::BYTE>((win::GetGValue(c) + to) / 2),
                        static_cast<win::BYTE>((win::GetBValue(c) + to) / 2));
    };
    EXPECT_EQ(pixel(cell.left, cell.top + 5), half(g, 255)) << "the light edge";
    EXPECT_EQ(pixel(cell.right - 1, cell.top + 5), half(g, 0)) << "the dark edge";
    EXPECT_NE(pixel(cell.left, cell.top + 5), win::GetSysColor(win::COLOR_3DHILIGHT));
    provider->AdapterRemove();
    paint();
    EXPECT_EQ(pixel(cell.left, cell.top + 5), win::GetSysColor(win::COLOR_3DHILIGHT));
    EXPECT_EQ(pixel(cell.left + 5, cell.top + 5), win::GetSysColor(win::COLOR_BTNFACE));
    delete provider;
}

// A skinned tree control refreshing its bars gets the tree-view handler once, and keeps it on the
// next refresh.
TEST_F(ListTreeGridTest, RefreshTreeScrollsMakesTheTreeHandler) {
    auto form = std::make_unique<fw::TForm>(fw::Application);
    auto* tree = new fw::TTreeView(form.get());
    tree->SetParent(form.get());
    form->Show();
    Pump();
    auto data = std::make_unique<TsCommonData>(tree, true);
    data->SetSkinSection("EDIT");
    ASSERT_TRUE(data->Skinned());
    TmvScrollWnd* h = nullptr;
    RefreshTreeScrolls(data.get(), h);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->ClassName(), "TmvTreeViewWnd");
    EXPECT_EQ(h->WndHandle, tree->Handle());
    TmvScrollWnd* same = h;
    RefreshTreeScrolls(data.get(), h);
    EXPECT_EQ(h, same);
    TmvMainWnd::DestroyHandler(h);
    EXPECT_EQ(win::GetProp(tree->Handle(), kHandlerProp), nullptr);
}

// A form's list view, tree view, grids and status bar get their handlers from the adapter by the class lists;
// each is given back when the adapter goes.
TEST_F(ListTreeGridTest, AdapterAttachesTheHandlerOfEachCategory) {
    auto form = std::make_unique<fw::TForm>(fw::Application);
    form->SetBounds(40, 40, 600, 400);
    auto* list = new fw::TListView(form.get());
    list->SetParent(form.get());
    list->SetBounds(10, 10, 200, 150);
    list->SetViewStyle(fw::vsReport);
    list->Columns()->Add()->SetCaption("Name");
    auto* tree = new fw::TTreeView(form.get());
    tree->SetParent(form.get());
    tree->SetBounds(220, 10, 150, 150);
    auto* grid = new fw::TStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(10, 170, 300, 150);
    auto* status = new fw::TStatusBar(form.get());
    status->SetParent(form.get());
    auto* draw = new fw::TDrawGrid(form.get());
    draw->SetParent(form.get());
    draw->SetBounds(320, 170, 200, 150);
    form->Show();
    Pump();
    struct Row {
        fw::TWinControl* control;
        int kind;
        const char* names;
        const char* handler;
    };
    const Row rows[] = {{list, tpListView, "TListView", "TmvListViewWnd"},
                        {tree, tpTreeView, "TTreeView", "TmvTreeViewWnd"},
                        {grid, tpGrid, "TStringGrid", "TmvGridWnd"},
                        {draw, tpGridEh, "TDrawGrid", "TmvGridEhWnd"},
                        {status, tpStatusBar, "TStatusBar", "TmvStatusBarWnd"}};
    for (auto& l : manager->ThirdPartyLists) l->Clear();
    for (const Row& r : rows) manager->ThirdPartyLists[static_cast<std::size_t>(r.kind)]->SetText(r.names);
    std::vector<win::WNDPROC> procs;
    for (const Row& r : rows) procs.push_back(win::GetWindowProc(r.control->Handle()));
    auto* provider = new TsSkinProvider(form.get());
    provider->AdapterCreate();
    Pump();
    TmvCtrlAdapter* a = provider->CtrlAdapter.get();
    ASSERT_NE(a, nullptr);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.names);
        const int i = a->IndexOf(r.control);
        ASSERT_GE(i, 0);
        ASSERT_NE(a->GetItem(i)->WndHandler, nullptr);
        EXPECT_EQ(a->GetItem(i)->WndHandler->ClassName(), r.handler);
        EXPECT_EQ(a->GetItem(i)->WndHandler->WndHandle, r.control->Handle());
    }
    // The grid takes the skin's global colour for its fixed cells and gives its own back.
    const fw::TColor fixed = grid->FixedColor();
    EXPECT_EQ(fixed, manager->GetGlobalColor());
    provider->AdapterRemove();
    Pump();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].names);
        EXPECT_EQ(win::GetProp(rows[i].control->Handle(), kHandlerProp), nullptr);
        EXPECT_EQ(win::GetWindowProc(rows[i].control->Handle()), procs[i]);
    }
    EXPECT_EQ(grid->FixedColor(), fw::clBtnFace);
    delete provider;
}

// A plain scroll box named in the edit list shows the edit section's body colour, as one named in
// the panel list shows its panel section's; with the skin off it shows its own colour again, and
// with the skin back the skin's.
TEST_F(ListTreeGridTest, ScrollBoxNamedInAListTakesItsSectionsBody) {
    constexpr win::COLORREF kOwn = 0x00563412;
    for (const int kind : {tpEdit, tpPanel}) {
        SCOPED_TRACE(kind == tpEdit ? "edit list" : "panel list");
        manager.reset();
        manager = diag::LoadDiagnostic();
        auto form = std::make_unique<fw::TForm>(fw::Application);
        form->SetBounds(40, 40, 400, 300);
        auto* box = new fw::TScrollBox(form.get());
        box->SetParent(form.get());
        box->SetBounds(10, 10, 200, 150);
        box->SetColor(static_cast<fw::TColor>(kOwn));
        form->Show();
        Pump();
        for (auto& l : manager->ThirdPartyLists) l->Clear();
        manager->ThirdPartyLists[static_cast<std::size_t>(kind)]->SetText("TScrollBox");
        auto* provider = new TsSkinProvider(form.get());
        provider->AdapterCreate();
        Pump();
        TmvCtrlAdapter* a = provider->CtrlAdapter.get();
        ASSERT_NE(a, nullptr);
        const int i = a->IndexOf(box);
        ASSERT_GE(i, 0);
        TmvMainWnd* h = a->GetItem(i)->WndHandler;
        ASSERT_NE(h, nullptr);
        const TsGeneralData* section =
            SkinOf(manager.get())->SectionAt(manager->GetSkinIndex(h->SkinData->SkinSection()));
        ASSERT_NE(section, nullptr);
        if (kind == tpEdit) {
            EXPECT_EQ(Decode(static_cast<win::COLORREF>(section->Color)), Diag(kEdit, 0, 0, 0));
        }
        auto body = [&] {
            win::RedrawWindow(form->Handle(), nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN);
            Pump();
            return ClientPixel(box->Handle(), 100, 75);
        };
        EXPECT_EQ(body(), static_cast<win::COLORREF>(section->Color));
        manager->SetActive(false);
        Pump();
        EXPECT_EQ(body(), kOwn);
        manager->SetActive(true);
        Pump();
        EXPECT_EQ(body(), static_cast<win::COLORREF>(section->Color));
        form.reset();
        Pump();
    }
}

}  // namespace
}  // namespace qorvel::test
