// The skinned list view on the diagnostic skin: items, the selection and the column header are
// painted from the skin (a pixel names the section, state and piece that painted it), the header
// follows the mouse and shows sort arrows, the bars become skinned once the rows overflow, and
// removing the skin gives everything back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "framework/vcl/panels.h"
#include "platform/controls/header.h"
#include "platform/controls/listview.h"
#include "skin/compound/list_view.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/sb_utils.h"
#include "tests/skin/compound/solid_images.h"
#include "tests/skin/controls/diagnostic_form_fixture.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

class ListViewTest : public DiagnosticFormTest {
protected:
    win::SIZE FormSize() const override { return win::SIZE{500, 300}; }
    void Populate() override {
        list = new TsListView(form);
        list->SetBounds(10, 10, 300, 200);
        list->SetViewStyle(fw::vsReport);
        list->SetHideSelection(false);
        list->SetParent(form);
        for (const char* caption : {"Name", "Size"}) {
            fw::TListColumn* c = list->Columns()->Add();
            c->SetCaption(caption);
            c->SetWidth(100);
        }
        for (int i = 0; i < 3; ++i) {
            fw::TListItem* item = list->Items()->Add();
            item->SetCaption("item " + std::to_string(i));
            item->SubItems()->Add(std::to_string(i * 10));
        }
        Process();
    }
    DiagPixel Client(int x, int y) {
        Process();
        return Decode(ClientPixel(list->Handle(), x, y));
    }
    DiagPixel HeaderAt(int x, int y) {
        Process();
        return Decode(ClientPixel(list->SkinnedHeader(), x, y));
    }
    win::RECT HeaderItem(int i) {
        win::RECT r{};
        win::SendMessage(list->SkinnedHeader(), win::HDM_GETITEMRECT, static_cast<win::WPARAM>(i),
                         reinterpret_cast<win::LPARAM>(&r));
        return r;
    }
    // A point on the left edge piece of a nine-piece image painted over R (clear of the corners).
    static win::POINT LeftEdge(const win::RECT& R) {
        return {R.left + 1, R.top + diag::WT + (R.bottom - R.top - diag::WT - diag::WB) / 2};
    }
    static win::POINT RightEdge(const win::RECT& R) {
        return {R.right - 2, R.top + diag::WT + (R.bottom - R.top - diag::WT - diag::WB) / 2};
    }

    TsListView* list = nullptr;
};

TEST_F(ListViewTest, ItemsAndSelectionComeFromTheSkin) {
    ASSERT_NE(nullptr, list->ScrollHandler());
    list->Items()->Item(1)->SetSelected(true);
    const win::RECT plain = list->Items()->Item(0)->DisplayRect(win::LVIR_LABEL);
    const win::RECT chosen = list->Items()->Item(1)->DisplayRect(win::LVIR_LABEL);
    // An unselected item lies on the list's colour, the edit section's colour.
    const win::POINT p = LeftEdge(plain);
    EXPECT_EQ(Diag(kEdit, 0, diag::Back, diag::Colours), Client(p.x, p.y));
    // The selected one on the selection section, in its normal state while the list is not focused.
    const win::POINT s = LeftEdge(chosen);
    EXPECT_EQ(Diag(kSelection, 0, diag::L, diag::BordersMask), Client(s.x, s.y));
    // With the focus the selection is painted hot.
    list->SetFocus();
    Process();
    EXPECT_EQ(Diag(kSelection, 1, diag::L, diag::BordersMask), Client(s.x, s.y));
}

TEST_F(ListViewTest, RowSelectionCoversTheSubItems) {
    list->SetRowSelect(true);
    list->Items()->Item(2)->SetSelected(true);
    Process();
    const win::RECT row = list->Items()->Item(2)->DisplayRect(win::LVIR_BOUNDS);
    const win::POINT l = LeftEdge(row), r = RightEdge(row);
    EXPECT_EQ(Diag(kSelection, 0, diag::L, diag::BordersMask), Client(l.x, l.y));
    EXPECT_EQ(Diag(kSelection, 0, diag::R, diag::BordersMask), Client(r.x, r.y));
    // The next row stays on the list's colour.
    const win::RECT next = list->Items()->Item(1)->DisplayRect(win::LVIR_BOUNDS);
    EXPECT_EQ(Diag(kEdit, 0, diag::Back, diag::Colours),
              Client(next.right - 2, (next.top + next.bottom) / 2));
}

TEST_F(ListViewTest, HeaderColumnsAndTheRestComeFromTheColumnHeaderSection) {
    ASSERT_NE(nullptr, list->SkinnedHeader());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const win::POINT p = LeftEdge(HeaderItem(i));
        EXPECT_EQ(Diag(kColHeader, 0, diag::L, diag::BordersMask), HeaderAt(p.x, p.y));
    }
    // The empty area right of the last column, in state 0.
    const win::RECT last = HeaderItem(1);
    const win::POINT rest = LeftEdge(win::RECT{last.right, last.top, last.right + 50, last.bottom});
    EXPECT_EQ(Diag(kColHeader, 0, diag::L, diag::BordersMask), HeaderAt(rest.x, rest.y));
}

TEST_F(ListViewTest, HeaderFollowsTheMouseAndThePressedColumn) {
    const win::HWND header = list->SkinnedHeader();
    ASSERT_NE(nullptr, header);
    const win::RECT second = HeaderItem(1);
    const win::POINT inSecond = ClientPoint(header, second.left + 20, (second.top + second.bottom) / 2);
    win::SendMessage(header, win::WM_NCHITTEST, 0, win::MAKELPARAM(inSecond.x, inSecond.y));
    EXPECT_EQ(1, list->HotColumn());
    const win::POINT first = LeftEdge(HeaderItem(0)), hot = LeftEdge(second);
    EXPECT_EQ(Diag(kColHeader, 0, diag::L, diag::BordersMask), HeaderAt(first.x, first.y));
    EXPECT_EQ(Diag(kColHeader, 1, diag::L, diag::BordersMask), HeaderAt(hot.x, hot.y));
    // Over the list itself the hot column goes.
    const win::POINT inList = ClientPoint(list->Handle(), 50, 100);
    win::SendMessage(list->Handle(), win::WM_NCHITTEST, 0, win::MAKELPARAM(inList.x, inList.y));
    EXPECT_EQ(-2, list->HotColumn());
    EXPECT_EQ(Diag(kColHeader, 0, diag::L, diag::BordersMask), HeaderAt(hot.x, hot.y));
    // A press on a column (not on a divider) paints it pressed until the button comes up.
    win::SendMessage(header, win::WM_LBUTTONDOWN, win::MK_LBUTTON,
                     win::MAKELPARAM(second.left + 20, (second.top + second.bottom) / 2));
    EXPECT_EQ(1, list->PressedColumn());
    EXPECT_EQ(Diag(kColHeader, 2, diag::L, diag::BordersMask), HeaderAt(hot.x, hot.y));
    win::SendMessage(header, win::WM_LBUTTONUP, 0,
                     win::MAKELPARAM(second.left + 20, (second.top + second.bottom) / 2));
    EXPECT_EQ(-1, list->PressedColumn());
    // A press on a divider presses nothing.
    win::SendMessage(header, win::WM_LBUTTONDOWN, win::MK_LBUTTON,
                     win::MAKELPARAM(second.right - 1, (second.top + second.bottom) / 2));
    EXPECT_EQ(-1, list->PressedColumn());
    win::SendMessage(header, win::WM_LBUTTONUP, 0, win::MAKELPARAM(second.right - 1, 2));
}

// A column with an empty caption and a sort flag: the glyph of the scroll button that points the
// sort's way, placed after the (empty) text or before the right margin.
TEST_F(ListViewTest, SortArrowsComeFromTheScrollButtonGlyphs) {
    constexpr int kGlyph = 12, kArrowW = kGlyph + 6, kTextW = 6;
    struct Case {
        int fmt;
        int section;
        bool right;
    } cases[] = {
        {win::HDF_LEFT | win::HDF_SORTUP, kBtnTop, false},
        {win::HDF_LEFT | win::HDF_SORTDOWN, kBtnBottom, false},
        {win::HDF_RIGHT | win::HDF_SORTUP, kBtnTop, true},
    };
    const win::HWND header = list->SkinnedHeader();
    ASSERT_NE(nullptr, header);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fmt);
        list->Column(0)->SetCaption("");
        win::HDITEM item{};
        item.mask = win::HDI_FORMAT;
        item.fmt = c.fmt;
        win::SendMessage(header, win::HDM_SETITEMA, 0, reinterpret_cast<win::LPARAM>(&item));
        win::InvalidateRect(header, nullptr, win::TRUE);
        const win::RECT r = HeaderItem(0);
        const int w = r.right - r.left, h = r.bottom - r.top;
        // Text rectangle (4, 1, w - 4, h - 1); the glyph 6 pixels after its right end.
        const int textRight = c.right ? w - 4 - kArrowW : 4 + kTextW;
        const int gx = r.left + textRight + 6, gy = r.top + (h - 2 - kGlyph) / 2;
        EXPECT_EQ(Diag(c.section, 0, diag::Whole, diag::GlyphMask),
                  HeaderAt(gx + kGlyph / 2, gy + kGlyph / 2));
        // Nothing of the glyph left of it.
        EXPECT_NE(c.section, HeaderAt(gx - 1, gy + kGlyph / 2).section);
    }
}

TEST_F(ListViewTest, VerticalBarIsSkinnedOnceTheRowsOverflow) {
    ASSERT_NE(nullptr, list->ScrollHandler());
    EXPECT_FALSE(list->ScrollHandler()->VertBar->Visible);
    list->Items()->BeginUpdate();
    for (int i = 0; i < 40; ++i) list->Items()->Add()->SetCaption("more " + std::to_string(i));
    list->Items()->EndUpdate();
    Process();
    EXPECT_TRUE(list->ScrollHandler()->VertBar->Visible);
    const int edge = list->ScrollHandler()->RightEdge;
    win::RECT wr;
    win::GetWindowRect(list->Handle(), &wr);
    Process();
    EXPECT_EQ(Diag(kBtnTop, 0, diag::TL, diag::BordersMask),
              Decode(WindowPixel(list->Handle(), wr.right - wr.left - edge - 16 + 1, edge + 1)));
}

class ListViewEvents : public ListViewTest {
public:
    void UserItem(fw::TCustomListView*, fw::TListItem*, fw::TCustomDrawState, fw::TCustomDrawStage, bool& d) {
        ++userCalls;
        d = true;
    }
    void OwnerDraw(fw::TCustomListView*, fw::TListItem*, const win::RECT&, fw::TOwnerDrawState) {}

protected:
    int userCalls = 0;
};

// A user item handler is kept aside while the skin paints and decides instead of it; removing the
// skin gives it back, with the scroll handler gone and the list back in the window colours.
TEST_F(ListViewEvents, RemovingTheSkinGivesEverythingBack) {
    const fw::TLVAdvancedCustomDrawItemEvent user(this, &ListViewEvents::UserItem);
    list->OnAdvancedCustomDrawItem = user;
    list->InitControl(true);
    EXPECT_FALSE(list->OnAdvancedCustomDrawItem == user);
    win::InvalidateRect(list->Handle(), nullptr, win::TRUE);
    Process();
    EXPECT_GT(userCalls, 0);
    manager->SetActive(false);
    Process();
    EXPECT_EQ(nullptr, list->ScrollHandler());
    EXPECT_TRUE(list->OnAdvancedCustomDrawItem == user);
    // Taking the handlers back twice keeps the user's.
    list->InitControl(false);
    EXPECT_TRUE(list->OnAdvancedCustomDrawItem == user);
    EXPECT_EQ(fw::clWindow, list->Color());
    const win::RECT r = list->Items()->Item(0)->DisplayRect(win::LVIR_LABEL);
    EXPECT_NE(kEdit, Client(r.left + 1, (r.top + r.bottom) / 2).section);
    const win::RECT h = HeaderItem(0);
    EXPECT_NE(kColHeader, HeaderAt(h.left + 1, (h.top + h.bottom) / 2).section);
    // The list is freed with its header still taken over: nothing is left behind.
    delete list;
    list = nullptr;
    Process();
}

// An owner-drawn list keeps its item drawing: only the whole-list handler is the skin's.
TEST_F(ListViewEvents, OwnerDrawnListsKeepTheirItemDrawing) {
    list->OnAdvancedCustomDrawItem = nullptr;
    list->InitControl(false);
    list->OnDrawItem = fw::TLVDrawItemEvent(this, &ListViewEvents::OwnerDraw);
    list->InitControl(true);
    EXPECT_TRUE(list->OnAdvancedCustomDraw ==
                fw::TLVAdvancedCustomDrawEvent(list, &TsCustomListView::NewAdvancedCustomDraw));
    EXPECT_FALSE(list->OnAdvancedCustomDrawItem);
    list->InitControl(false);
    EXPECT_FALSE(list->OnAdvancedCustomDraw);
}

// ---- Sub-item images ----------------------------------------------------------------------------------

// A sub-item's image is drawn at its cell's left from SmallImages; its text moves right past the
// image. The images move with their sub-items.
TEST_F(ListViewTest, SubItemImagesAreDrawnBeforeTheirText) {
    fw::TImageList* images = SolidImageList(form, 12, 10, static_cast<fw::TColor>(0x30A050));
    list->SetSmallImages(images);
    list->Items()->Item(1)->SetSubItemImages(0, 0);
    Process();
    const win::COLORREF green = win::RGB(0x50, 0xA0, 0x30);
    auto cellImagePixel = [&](int row, int dx, int dy) {
        const win::RECT r = list->Items()->Item(row)->DisplayRect(win::LVIR_BOUNDS);
        const int y = r.top + (r.bottom - r.top - 10) / 2;
        Process();
        return ClientPixel(list->Handle(), list->ColumnLeft(1) + 1 + dx, y + dy);
    };
    EXPECT_EQ(cellImagePixel(1, 0, 0), green);
    EXPECT_EQ(cellImagePixel(1, 11, 9), green);
    EXPECT_NE(cellImagePixel(1, 12, 0), green);
    EXPECT_NE(cellImagePixel(0, 0, 0), green);
    EXPECT_NE(cellImagePixel(2, 0, 0), green);

    fw::TListItem* item = list->Items()->Item(1);
    item->SubItems()->Insert(0, "first");
    EXPECT_EQ(item->SubItemImages(0), -1);
    EXPECT_EQ(item->SubItemImages(1), 0);
    item->SubItems()->Delete(0);
    EXPECT_EQ(item->SubItemImages(0), 0);
    EXPECT_THROW(item->SubItemImages(1), fw::EListError);
    EXPECT_THROW(item->SetSubItemImages(-1, 0), fw::EListError);
    // Without an image the cell is the list's again.
    item->SetSubItemImages(0, -1);
    EXPECT_NE(cellImagePixel(1, 0, 0), green);
}

// ---- Dragging rows ----------------------------------------------------------------------------------

// Rows dragged with the mouse onto another control: the target is asked while the pointer moves
// over it (the drag cursor shows whether it takes the drop), gets the drop with the list as its
// source, and the list hears the end.
class ListDragTest : public ListViewTest {
protected:
    void Populate() override {
        ListViewTest::Populate();
        list->SetDragMode(fw::dmAutomatic);
        list->OnEndDrag = fw::TEndDragEvent(this, &ListDragTest::EndDrag);
        panel = new fw::TPanel(form);
        panel->SetBounds(330, 40, 140, 120);
        panel->SetParent(form);
        panel->OnDragOver = fw::TDragOverEvent(this, &ListDragTest::DragOver);
        panel->OnDragDrop = fw::TDragDropEvent(this, &ListDragTest::DragDrop);
        Process();
    }
    void DragOver(fw::TObject*, fw::TObject* source, int, int, fw::TDragState state, bool& accept) {
        states.push_back(state);
        accept = source == list;
    }
    void DragDrop(fw::TObject*, fw::TObject* source, int x, int y) {
        dropped.push_back(source == list && list->Selected() ? list->Selected()->Caption() : "?");
        dropAt = win::POINT{x, y};
    }
    void EndDrag(fw::TObject* sender, fw::TObject* target, int, int) {
        ended.push_back(sender == list ? target : nullptr);
    }
    win::POINT RowCentre(int row) {
        const win::RECT r = list->Items()->Item(row)->DisplayRect(win::LVIR_LABEL);
        return ClientPoint(list->Handle(), r.left + 10, (r.top + r.bottom) / 2);
    }
    win::POINT PanelPoint(int x, int y) { return ClientPoint(panel->Handle(), x, y); }

    fw::TPanel* panel = nullptr;
    std::vector<fw::TDragState> states;
    std::vector<std::string> dropped;
    std::vector<fw::TObject*> ended;
    win::POINT dropAt{-1, -1};
};

TEST_F(ListDragTest, ARowDroppedOnAnotherControl) {
    const win::POINT start = RowCentre(2);
    MouseDown(start);
    EXPECT_EQ(list->Selected(), list->Items()->Item(2)) << "the press selects the row";
    EXPECT_TRUE(list->Dragging());
    // Not yet moved far enough: nothing is asked.
    MoveMouse(win::POINT{start.x + 1, start.y});
    EXPECT_TRUE(states.empty());
    // Over the list itself, which takes no drops.
    MoveMouse(win::POINT{start.x + 20, start.y});
    EXPECT_EQ(fw::Screen->Cursor(), fw::crNoDrop);
    MoveMouse(PanelPoint(20, 20));
    EXPECT_EQ(fw::Screen->Cursor(), fw::crDrag);
    MoveMouse(PanelPoint(40, 30));
    EXPECT_EQ(states, (std::vector<fw::TDragState>{fw::dsDragEnter, fw::dsDragMove}));
    MouseUp(PanelPoint(40, 30));
    EXPECT_FALSE(list->Dragging());
    EXPECT_EQ(dropped, (std::vector<std::string>{"item 2"}));
    EXPECT_EQ(dropAt.x, 40);
    EXPECT_EQ(dropAt.y, 30);
    EXPECT_EQ(ended, (std::vector<fw::TObject*>{panel}));
    EXPECT_EQ(fw::Screen->Cursor(), fw::crDefault);
    EXPECT_EQ(fw::DragControl(), nullptr);
}

// Leaving the target tells it so; Escape, a drop where nothing takes it and a plain click end the
// drag without a drop.
TEST_F(ListDragTest, DragsThatEndWithoutADrop) {
    MouseDown(RowCentre(0));
    MoveMouse(PanelPoint(20, 20));
    MoveMouse(ClientPoint(form->Handle(), 320, 250));
    EXPECT_EQ(states, (std::vector<fw::TDragState>{fw::dsDragEnter, fw::dsDragLeave}));
    MouseUp(ClientPoint(form->Handle(), 320, 250));
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(ended, (std::vector<fw::TObject*>{nullptr}));

    MouseDown(RowCentre(1));
    MoveMouse(PanelPoint(20, 20));
    PressKey(win::VK_ESCAPE);
    EXPECT_FALSE(list->Dragging());
    MouseUp(PanelPoint(20, 20));
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended.back(), nullptr);

    // A click on a row is a click: selected, no drop.
    Click(RowCentre(0));
    EXPECT_EQ(list->Selected(), list->Items()->Item(0));
    EXPECT_TRUE(dropped.empty());
    EXPECT_FALSE(list->Dragging());
    // A press below the rows starts nothing.
    const win::POINT empty = ClientPoint(list->Handle(), 50, 150);
    MouseDown(empty);
    EXPECT_FALSE(list->Dragging());
    MouseUp(empty);
}

// A control destroyed during the drag takes no further part: the target gone, the drop finds none;
// the list gone, the drag ends without a word to anyone.
TEST_F(ListDragTest, ControlsDestroyedDuringTheDrag) {
    MouseDown(RowCentre(0));
    MoveMouse(PanelPoint(20, 20));
    delete panel;
    panel = nullptr;
    MoveMouse(ClientPoint(form->Handle(), 400, 100));
    MouseUp(ClientPoint(form->Handle(), 400, 100));
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(ended, (std::vector<fw::TObject*>{nullptr}));

    MouseDown(RowCentre(1));
    MoveMouse(ClientPoint(form->Handle(), 400, 100));
    ASSERT_TRUE(list->Dragging());
    delete list;
    list = nullptr;
    EXPECT_EQ(fw::DragControl(), nullptr);
    EXPECT_EQ(fw::Screen->Cursor(), fw::crDefault);
    EXPECT_EQ(ended.size(), 1u);
    MouseUp(ClientPoint(form->Handle(), 400, 100));
}

// OnStartDrag may bring its own drag object; the drop sees it as the source.
TEST_F(ListDragTest, OwnDragObjectFromOnStartDrag) {
    struct Rows : fw::TDragObject {
        std::string what = "rows";
    };
    Rows rows;
    struct Starter {
        Rows* rows;
        void Start(fw::TObject*, fw::TDragObject*& object) { object = rows; }
    } starter{&rows};
    list->OnStartDrag = fw::TStartDragEvent(&starter, &Starter::Start);
    fw::TObject* seen = nullptr;
    struct Dropper {
        fw::TObject** seen;
        void Over(fw::TObject*, fw::TObject*, int, int, fw::TDragState, bool& a) { a = true; }
        void Drop(fw::TObject*, fw::TObject* source, int, int) { *seen = source; }
    } dropper{&seen};
    panel->OnDragOver = fw::TDragOverEvent(&dropper, &Dropper::Over);
    panel->OnDragDrop = fw::TDragDropEvent(&dropper, &Dropper::Drop);
    MouseDown(RowCentre(1));
    MoveMouse(PanelPoint(10, 10));
    EXPECT_EQ(fw::CurrentDragObject(), &rows);
    MouseUp(PanelPoint(12, 10));
    EXPECT_EQ(seen, &rows);
    EXPECT_TRUE(rows.Dropped());
}

// A list given a new parent shows at once what a full repaint of the form shows: its rows, the
// header and the scroll bar, skinned or, with the skin off, as the platform draws them.
TEST_F(ListViewTest, NewParentShowsWhatAFullRepaintShows) {
    list->Items()->BeginUpdate();
    for (int i = 0; i < 40; ++i) list->Items()->Add()->SetCaption("more " + std::to_string(i));
    list->Items()->EndUpdate();
    auto* panel = new fw::TPanel(form);
    panel->SetBounds(150, 40, 330, 220);
    panel->SetParent(form);
    Process();
    for (const bool skinned : {true, false}) {
        SCOPED_TRACE(skinned ? "skinned" : "skin off");
        if (!skinned) {
            manager->SetActive(false);
            Process();
        }
        for (fw::TWinControl* parent :
             {static_cast<fw::TWinControl*>(panel), static_cast<fw::TWinControl*>(form)}) {
            list->SetParent(parent);
            list->SetBounds(10, 10, 300, 200);
            Process();
            const Image shown = CaptureWindow(form->Handle());
            win::RedrawWindow(form->Handle(), nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN |
                                  win::RDW_UPDATENOW);
            Process();
            const Image repainted = CaptureWindow(form->Handle());
            ASSERT_EQ(shown.pixels.size(), repainted.pixels.size());
            int differ = 0;
            for (std::size_t i = 0; i < shown.pixels.size(); ++i)
                differ += shown.pixels[i] != repainted.pixels[i] ? 1 : 0;
            EXPECT_EQ(differ, 0) << (parent == panel ? "on the panel" : "back on the form");
            if (skinned && parent == panel) {
                EXPECT_EQ(kColHeader, HeaderAt(HeaderItem(0).left + 1, 10).section);
                EXPECT_TRUE(list->ScrollHandler() != nullptr && list->ScrollHandler()->VertBar->Visible);
            }
        }
    }
}

TEST_F(ListViewTest, SelectItemIgnoresIndexesOutOfRange) {
    for (int index : {-1, 3}) {
        list->SelectItem(index);
        EXPECT_EQ(nullptr, list->Selected()) << index;
    }
    list->SelectItem(2);
    EXPECT_EQ(list->Items()->Item(2), list->Selected());
    EXPECT_EQ(list->Items()->Item(2), list->ItemFocused());
}

}  // namespace
}  // namespace qorvel::test
