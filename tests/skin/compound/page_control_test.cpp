// The skinned page control and tab control on the diagnostic skin: where the skinned tabs lie on
// every side and in several rows, the tab states by pixel (selected, hot, normal, the text of a
// disabled control), close buttons painted from the skin and closing their pages, hot tracking by
// injected mouse moves, and the strip's scroll arrows skinned and scrolling the tabs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/rtl/formstream.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/panels.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/updown.h"
#include "platform/gdi/gdi.h"
#include "skin/compound/page_control.h"
#include "skin/compound/tab_control.h"
#include "skin/core/core_state.h"
#include "skin/core/effects.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/animations.h"
#include "skin/windows/spin_wnd.h"
#include "tests/skin/compound/solid_images.h"
#include "tests/skin/library_state_test.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

// Diagnostic sections.
constexpr int kGlobal = 1, kUpDown = 26, kPageControl = 40, kPageLeft = 41, kPageRight = 42, kPageBottom = 43,
              kTabTop = 45, kTabBottom = 46, kTabLeft = 47, kTabRight = 48;
constexpr int kSIconCloseKey = 38;
// The skin's small close image: 16 x 14 per state.
constexpr int kCloseW = 16, kCloseH = 14;

// The skinned rectangle of a tab: the native one moved by these amounts (left, top, right, bottom).
struct Deltas {
    int l, t, r, b;
};
struct SideCase {
    fw::TTabPosition position;
    Deltas active, inactive;
    int tabSection, pageSection;
    const char* pageName;
};
constexpr SideCase kSides[] = {
    {fw::tpTop, {-2, -2, 2, 2}, {0, 0, -1, 4}, kTabTop, kPageControl, "PAGECONTROL"},
    {fw::tpBottom, {-2, -3, 2, 1}, {0, -2, -1, 0}, kTabBottom, kPageBottom, "PAGECONTROLBOTTOM"},
    {fw::tpLeft, {-1, -2, 3, 1}, {0, -1, 3, 0}, kTabLeft, kPageLeft, "PAGECONTROLLEFT"},
    {fw::tpRight, {-3, -2, 1, 2}, {-2, -1, -1, 0}, kTabRight, kPageRight, "PAGECONTROLRIGHT"},
};

win::RECT Moved(const win::RECT& n, const Deltas& d) {
    return win::RECT{n.left + d.l, n.top + d.t, n.right + d.r, n.bottom + d.b};
}

// The strip and the page area of a control of W x H with display rectangle D.
std::pair<win::RECT, win::RECT> StripAndPage(fw::TTabPosition p, int W, int H, const win::RECT& D) {
    switch (p) {
        case fw::tpBottom:
            return {{0, D.bottom + 1, W, H}, {0, 0, W, D.bottom + 1}};
        case fw::tpLeft:
            return {{0, 0, D.left - 1, H}, {D.left - 1, 0, W, H}};
        case fw::tpRight:
            return {{D.right + 1, 0, W, H}, {0, 0, D.right + 1, H}};
        default:
            return {{0, 0, W, D.top - 4}, {0, D.top - 4, W, H}};
    }
}

class PageControlTest : public SkinLibraryTest {
protected:
    void SetUp() override {
        SkinLibraryTest::SetUp();
        MessagesStartup();
        RegisterPageControl();
        RegisterTabControl();
        manager = diag::LoadDiagnostic();
        ASSERT_EQ(DefaultManager, manager.get());
        form = new fw::TForm(fw::Application);
        form->SetBounds(40, 40, 460, 340);
        form->Show();
        pc = new TsPageControl(form);
        pc->SetParent(form);
        pc->SetBounds(10, 10, 420, 260);
        AddPages({"A", "B", "C"});
        pc->SetActivePageIndex(0);
        pc->OnChanging = fw::TTabChangingEvent(this, &PageControlTest::Changing);
        Redraw();
    }
    void TearDown() override {
        delete form;
        Process();
        manager.reset();
        MessagesShutdown();
        SkinLibraryTest::TearDown();
    }
    void AddPages(const std::vector<std::string>& captions) {
        for (const std::string& c : captions) {
            auto* sheet = new TsTabSheet(form);
            sheet->SetPageControl(pc);
            sheet->SetText(c);
        }
    }
    void Redraw(fw::TWinControl* c = nullptr) {
        Process();
        win::RedrawWindow((c != nullptr ? c : pc)->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
        Process();
    }
    // A tab control with the tabs A, B and C under the page control, tab Selected selected.
    TsTabControl* AddTabControl(int Selected) {
        auto* tc = new TsTabControl(form);
        tc->SetParent(form);
        tc->SetBounds(10, 280, 420, 40);
        for (const char* t : {"A", "B", "C"}) tc->Tabs()->Add(t);
        tc->SetTabIndex(Selected);
        return tc;
    }
    DiagPixel At(fw::TWinControl* c, int x, int y) const { return Decode(WindowPixel(c->Handle(), x, y)); }
    DiagPixel At(int x, int y) const { return At(pc, x, y); }
    // A point inside tab i of c, clear of its borders and of a one-letter caption.
    DiagPixel TabPixel(fw::TCustomTabControl* c, int i) const {
        const win::RECT r = c->TabRect(i);
        return At(c, r.left + 6, r.top + 6);
    }
    std::vector<int> States(fw::TCustomTabControl* c) const {
        std::vector<int> s;
        for (int i = 0; i < c->Tabs()->Count(); ++i) s.push_back(TabPixel(c, i).state);
        return s;
    }
    win::POINT ScreenCentre(fw::TWinControl* c, const win::RECT& r) const {
        return ClientPoint(c->Handle(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The painted close button of a skinned tab rectangle.
    static win::RECT CloseRect(const win::RECT& tab) {
        return win::RECT{tab.right - kCloseW - 1, tab.top + 1, tab.right - 1, tab.top + kCloseH + 1};
    }
    void OnClose(fw::TComponent*, int tab, bool& canClose, TmvCloseAction& action) {
        asked.push_back(tab);
        canClose = allowClose;
        action = closeAction;
    }

    std::unique_ptr<TsSkinManager> manager;
    fw::TForm* form = nullptr;
    TsPageControl* pc = nullptr;
    std::vector<int> asked;
    bool allowClose = true;
    bool refuse = false;
    void Changing(fw::TObject*, bool& allow) { allow = !refuse; }
    TmvCloseAction closeAction = mvaFree;
};

// ---- Geometry ----------------------------------------------------------------------------------------

// On each side, the selected tab grows over the page frame and the others reach down to it by the
// amounts of the table; the strip and the page area are cut at the display rectangle. The page control,
// the tab control and buttons (which keep their native rectangles) agree.
TEST_F(PageControlTest, SkinnedTabRectanglesOnEverySide) {
    TsTabControl* tc = AddTabControl(1);
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(static_cast<int>(c.position));
        pc->SetTabPosition(c.position);
        tc->SetTabPosition(c.position);
        tc->SetBounds(10, 280, 420, c.position >= fw::tpLeft ? 160 : 40);
        Process();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(pc->SkinTabRect(i, true), Moved(pc->TabRect(i), c.active)) << i;
            EXPECT_EQ(pc->SkinTabRect(i, false), Moved(pc->TabRect(i), c.inactive)) << i;
            EXPECT_EQ(tc->SkinTabRect(i, true), Moved(tc->TabRect(i), c.active)) << i;
            EXPECT_EQ(tc->SkinTabRect(i, false), Moved(tc->TabRect(i), c.inactive)) << i;
        }
        EXPECT_EQ(pc->SkinTabRect(3, false), (win::RECT{0, 0, 0, 0}));
        EXPECT_EQ(pc->SkinTabRect(-1, true), (win::RECT{0, 0, 0, 0}));
        const auto [strip, page] = StripAndPage(c.position, pc->Width(), pc->Height(), pc->DisplayRect());
        EXPECT_EQ(pc->TabsRect(), strip);
        EXPECT_EQ(pc->PageRect(), page);
        // The tab control cuts at its display rectangle lowered by 2.
        win::RECT d = tc->DisplayRect();
        d.top += 2;
        const auto [tstrip, tpage] = StripAndPage(c.position, tc->Width(), tc->Height(), d);
        EXPECT_EQ(tc->TabsRect(), tstrip);
        EXPECT_EQ(tc->PageRect(), tpage);
    }
    pc->SetTabPosition(fw::tpTop);
    pc->SetStyle(fw::tsButtons);
    Process();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pc->SkinTabRect(i, i == 0), pc->TabRect(i)) << i;
}

// Tabs in several rows: every tab's row counts from the control's edge inwards (computed here from the
// native rectangles' distances to that edge), and every tab of every row is painted.
TEST_F(PageControlTest, MultiLineRowsAndTheirTabs) {
    AddPages({"Fourth page", "Fifth page", "Sixth page", "Seventh page", "Eighth page", "Ninth page"});
    pc->SetMultiLine(true);
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(static_cast<int>(c.position));
        pc->SetTabPosition(c.position);
        Redraw();
        ASSERT_GE(pc->RowCount(), 2);
        auto distance = [&](const win::RECT& r) {
            switch (c.position) {
                case fw::tpBottom:
                    return pc->Height() - r.bottom;
                case fw::tpLeft:
                    return r.left;
                case fw::tpRight:
                    return pc->Width() - r.right;
                default:
                    return r.top;
            }
        };
        std::set<int> distances;
        for (int i = 0; i < pc->PageCount(); ++i) distances.insert(distance(pc->TabRect(i)));
        ASSERT_EQ(static_cast<int>(distances.size()), pc->RowCount());
        for (int i = 0; i < pc->PageCount(); ++i) {
            const int row = 1 + static_cast<int>(std::distance(distances.begin(),
                                                               distances.find(distance(pc->TabRect(i)))));
            EXPECT_EQ(pc->TabRow(i), row) << i;
            EXPECT_EQ(TabPixel(pc, i).section, c.tabSection) << i;
            EXPECT_EQ(TabPixel(pc, i).state, i == pc->ActivePageIndex() ? 2 : 0) << i;
        }
    }
}

// ---- Owner-drawn tabs ---------------------------------------------------------------------------------

// Controls with OwnerDraw and OnDrawTab draw their tabs over the skinned tab background: each call
// fills the rectangle it is given (3 pixels in at every side) through the control's own canvas.
class OwnerDrawTest : public PageControlTest {
protected:
    struct Call {
        int index;
        win::RECT rect;
        bool active;
    };
    static constexpr win::COLORREF kInk = win::RGB(0x12, 0x9C, 0x56);
    void DrawTab(fw::TCustomTabControl* c, int index, const win::RECT& r, bool active) {
        calls.push_back({index, r, active});
        win::RECT inner = r;
        if (c == pc) win::InflateRect(&inner, -3, -3);  // the page control passes the whole tab
        c->Canvas()->Brush()->SetColor(static_cast<fw::TColor>(kInk));
        c->Canvas()->FillRect(inner);
    }
    void OwnerDrawn(fw::TCustomTabControl* c) {
        c->SetOwnerDraw(true);
        c->OnDrawTab = fw::TDrawTabEvent(this, &OwnerDrawTest::DrawTab);
    }
    // The calls for tab i.
    std::vector<Call> CallsOf(int i) const {
        std::vector<Call> found;
        for (const Call& c : calls)
            if (c.index == i) found.push_back(c);
        return found;
    }
    // Tab i shows the ink 3 pixels inside its skinned rectangle and the tab section in the border.
    void ExpectDrawnTab(fw::TCustomTabControl* c, int i, const win::RECT& skinned, int section) {
        SCOPED_TRACE(i);
        EXPECT_EQ(WindowPixel(c->Handle(), skinned.left + 3, skinned.top + 3), kInk);
        EXPECT_EQ(WindowPixel(c->Handle(), skinned.right - 4, skinned.top + 3), kInk);
        EXPECT_EQ(At(c, skinned.left + 2, skinned.top + 3).section, section);
        EXPECT_EQ(At(c, skinned.left + 3, skinned.top + 2).section, section);
    }
    std::vector<Call> calls;
};

// The page control: every visible tab is drawn in control coordinates with the whole skinned rectangle;
// the selected tab, drawn last through its own bitmap, comes as active.
TEST_F(OwnerDrawTest, PageControlTabsOverTheSkinnedBackground) {
    OwnerDrawn(pc);
    pc->SetActivePageIndex(1);
    calls.clear();
    Redraw();
    for (int i = 0; i < 3; ++i) {
        const bool selected = i == 1;
        const win::RECT skinned = pc->SkinTabRect(i, selected);
        const std::vector<Call> made = CallsOf(i);
        ASSERT_FALSE(made.empty()) << i;
        EXPECT_EQ(made.back().rect, skinned) << i;
        EXPECT_EQ(made.back().active, selected) << i;
        ExpectDrawnTab(pc, i, skinned, kTabTop);
    }
    EXPECT_EQ(pc->Canvas()->HandleAllocated(), nullptr);
    // Hot tabs come as active too.
    pc->SetHotTrack(true);
    Redraw();
    calls.clear();
    MoveMouse(ScreenCentre(pc, pc->TabRect(2)));
    ASSERT_FALSE(CallsOf(2).empty());
    EXPECT_TRUE(CallsOf(2).back().active);
}

// The tab control: the rectangle lies 3 pixels inside the skinned one, in the coordinates of the
// bitmap drawn into (the cache for the other tabs, the selected tab's own bitmap for the selected one),
// and the control's canvas is usable again after the event.
TEST_F(OwnerDrawTest, TabControlRectangleIsInsetInTheBitmap) {
    TsTabControl* tc = AddTabControl(1);
    OwnerDrawn(tc);
    calls.clear();
    Redraw(tc);
    for (int i = 0; i < 3; ++i) {
        const bool selected = i == 1;
        win::RECT skinned = tc->SkinTabRect(i, selected);
        const std::vector<Call> made = CallsOf(i);
        ASSERT_FALSE(made.empty()) << i;
        win::RECT expected = skinned;
        if (selected) win::OffsetRect(&expected, -expected.left, -expected.top);
        win::InflateRect(&expected, -3, -3);
        EXPECT_EQ(made.back().rect, expected) << i;
        EXPECT_EQ(made.back().active, selected) << i;
        ExpectDrawnTab(tc, i, skinned, kTabTop);
    }
    EXPECT_EQ(tc->Canvas()->HandleAllocated(), nullptr);
    tc->Canvas()->Brush()->SetColor(fw::clRed);
    EXPECT_NO_THROW(tc->Canvas()->FillRect(win::RECT{0, 0, 2, 2}));
    tc->Canvas()->SetHandle(nullptr);
}

// Unskinned, the native control asks for the drawing and the event draws through the same canvas.
TEST_F(OwnerDrawTest, UnskinnedTabsAreDrawnByTheEvent) {
    OwnerDrawn(pc);
    manager->SetActive(false);
    calls.clear();
    Redraw();
    ASSERT_FALSE(CallsOf(2).empty());
    const win::RECT r = CallsOf(2).back().rect;
    EXPECT_EQ(WindowPixel(pc->Handle(), (r.left + r.right) / 2, (r.top + r.bottom) / 2), kInk);
    EXPECT_EQ(pc->Canvas()->HandleAllocated(), nullptr);
}

// ---- States by pixel ---------------------------------------------------------------------------------

// The selected tab shows state 2 of the tab section of its side, the others state 0; the page area
// takes the page section of that side.
TEST_F(PageControlTest, SelectedTabAndPageAreaFollowTheSide) {
    auto* tc = new TsTabControl(form);
    tc->SetParent(form);
    for (const char* t : {"A", "B", "C"}) tc->Tabs()->Add(t);
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(static_cast<int>(c.position));
        pc->SetTabPosition(c.position);
        pc->SetActivePageIndex(1);
        tc->SetTabPosition(c.position);
        tc->SetBounds(pc->Left(), pc->Top(), pc->Width(), pc->Height());
        tc->SetTabIndex(1);
        for (fw::TCustomTabControl* control : std::vector<fw::TCustomTabControl*>{pc, tc}) {
            SCOPED_TRACE(control->ClassName());
            // One at a time in the same place.
            pc->SetVisible(control == pc);
            tc->SetVisible(control == tc);
            Redraw(control);
            EXPECT_EQ(States(control), (std::vector<int>{0, 2, 0}));
            EXPECT_EQ(TabPixel(control, 1).section, c.tabSection);
            win::RECT d = control->DisplayRect();
            // The page area shows the page section's centre.
            const DiagPixel page = At(control, (d.left + d.right) / 2, (d.top + d.bottom) / 2);
            EXPECT_EQ(page.section, c.pageSection);
            EXPECT_EQ(page.piece, diag::C);
        }
        EXPECT_EQ(pc->PageSection, c.pageName);
        pc->SetVisible(true);
    }
}

// Hot tracking by injected moves: the tab under the mouse turns hot, the selected tab never does, and
// leaving the strip cools it; without HotTrack nothing turns hot. The tab control tracks the same way.
TEST_F(PageControlTest, HotTrackingFollowsTheMouse) {
    TsTabControl* tc = AddTabControl(0);
    for (fw::TCustomTabControl* c : std::vector<fw::TCustomTabControl*>{pc, tc}) {
        SCOPED_TRACE(c->ClassName());
        c->SetHotTrack(false);
        Redraw(c);
        MoveMouse(ScreenCentre(c, c->TabRect(1)));
        EXPECT_EQ(States(c), (std::vector<int>{2, 0, 0}));
        MoveMouse(ClientPoint(c->Handle(), c->Width() / 2, c->Height() - 8));
        c->SetHotTrack(true);
        Redraw(c);
        MoveMouse(ScreenCentre(c, c->TabRect(1)));
        EXPECT_EQ(States(c), (std::vector<int>{2, 1, 0}));
        MoveMouse(ScreenCentre(c, c->TabRect(2)));
        EXPECT_EQ(States(c), (std::vector<int>{2, 0, 1}));
        MoveMouse(ScreenCentre(c, c->TabRect(0)));
        EXPECT_EQ(States(c), (std::vector<int>{2, 0, 0}));
        MoveMouse(ScreenCentre(c, c->TabRect(2)));
        EXPECT_EQ(States(c), (std::vector<int>{2, 0, 1}));
        // Out of the strip.
        MoveMouse(ClientPoint(c->Handle(), c->Width() / 2, c->Height() - 4));
        EXPECT_EQ(States(c), (std::vector<int>{2, 0, 0}));
    }
    EXPECT_EQ(pc->HotTab, -1);
    EXPECT_EQ(tc->HotTab, -1);
}

// Tabs at the side show their text in the section's font colour (the hot one for the selected tab);
// a disabled page control writes it grey.
TEST_F(PageControlTest, SideTabTextColoursAndDisabledControl) {
    // A large font: its strokes have pixels of the full text colour.
    pc->Font()->SetSize(24);
    for (int i = 0; i < 3; ++i) pc->Pages(i)->SetText("H");
    pc->SetTabPosition(fw::tpLeft);
    Redraw();
    auto count = [&](int tab, auto match) {
        // Inside the tab's own place, clear of its neighbours' edges.
        win::RECT r = pc->TabRect(tab);
        win::InflateRect(&r, 0, -3);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (match(WindowPixel(pc->Handle(), x, y))) ++n;
        return n;
    };
    auto font = [](int state) {
        return [state](win::COLORREF p) { return Decode(p) == Diag(kTabLeft, state, diag::Font, 0); };
    };
    auto grey = [](win::COLORREF p) { return p == win::RGB(128, 128, 128); };
    EXPECT_GT(count(1, font(0)), 10);
    EXPECT_EQ(count(1, font(1)), 0);

    EXPECT_GT(count(0, font(1)), 10);
    EXPECT_EQ(count(1, grey), 0);
    pc->SetEnabled(false);
    Redraw();
    EXPECT_EQ(count(1, font(0)), 0);
    EXPECT_GT(count(1, grey), 10);
    EXPECT_GT(count(0, grey), 10);
    EXPECT_EQ(TabPixel(pc, 1).section, kTabLeft);
}

// ---- Close buttons -----------------------------------------------------------------------------------

class CloseButtonTest : public PageControlTest {
protected:
    void SetUp() override {
        PageControlTest::SetUp();
        pc->OnCloseBtnClick = TmvCloseBtnClick(this, &CloseButtonTest::OnClose);
        pc->SetShowCloseBtns(true);
        Redraw();
    }
    // The close button of page i (its tab counted among the visible ones).
    win::RECT Button(int page) {
        const int tab = pc->Pages(page)->TabIndex();
        return CloseRect(pc->SkinTabRect(tab, pc->Pages(page) == pc->ActivePage()));
    }
    DiagPixel ButtonPixel(int page) {
        const win::RECT b = Button(page);
        return At((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    }
    void ClickButton(int page) {
        const win::POINT p = ScreenCentre(pc, Button(page));
        MoveMouse(p);
        Click(p);
        Process();
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> c;
        for (int i = 0; i < pc->PageCount(); ++i) c.push_back(pc->Pages(i)->GetText());
        return c;
    }
};

// Every tab shows the skin's small close image at its top-right corner in state 0; the button under
// the mouse turns hot.
TEST_F(CloseButtonTest, ButtonsArePaintedFromTheSkin) {
    EXPECT_EQ(pc->CloseBtnWidth, kCloseW);
    EXPECT_EQ(pc->CloseBtnHeight, kCloseH);
    EXPECT_EQ(ButtonPixel(0), Diag(kGlobal, 0, diag::Whole, kSIconCloseKey));
    EXPECT_EQ(ButtonPixel(1), Diag(kGlobal, 0, diag::Whole, kSIconCloseKey));
    EXPECT_EQ(ButtonPixel(2), Diag(kGlobal, 0, diag::Whole, kSIconCloseKey));
    // Just left of a button the tab shows.
    const win::RECT b = Button(1);
    EXPECT_EQ(At(b.left - 2, b.top + 4).section, kTabTop);
    MoveMouse(ScreenCentre(pc, Button(1)));
    EXPECT_EQ(ButtonPixel(1), Diag(kGlobal, 1, diag::Whole, kSIconCloseKey));
    EXPECT_EQ(ButtonPixel(2), Diag(kGlobal, 0, diag::Whole, kSIconCloseKey));
    MoveMouse(ScreenCentre(pc, Button(2)));
    EXPECT_EQ(ButtonPixel(1), Diag(kGlobal, 0, diag::Whole, kSIconCloseKey));
    EXPECT_EQ(ButtonPixel(2), Diag(kGlobal, 1, diag::Whole, kSIconCloseKey));
    // A sheet that does not use the button shows none.
    static_cast<TsTabSheet*>(pc->Pages(2))->SetUseCloseBtn(false);
    MoveMouse(ClientPoint(pc->Handle(), 200, 200));
    Redraw();
    EXPECT_EQ(ButtonPixel(2).section, kTabTop);
    // A close section the skin lacks paints no button.
    pc->SetCloseBtnSkin("NOSUCHSECTION");
    pc->UpdateBtnData();
    EXPECT_EQ(pc->CloseBtnIndex, -1);
    Redraw();
    EXPECT_EQ(ButtonPixel(1).section, kTabTop);
}

// A click on a close button asks the event with the page's index and frees the page; a refusal keeps
// it; the hide action only hides its tab; a release away from the button closes nothing.
TEST_F(CloseButtonTest, AClickClosesItsPage) {
    ClickButton(1);
    EXPECT_EQ(asked, std::vector<int>{1});
    EXPECT_EQ(Captions(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(pc->ActivePage()->GetText(), "A");
    Redraw();
    EXPECT_EQ(States(pc), (std::vector<int>{2, 0}));

    allowClose = false;
    ClickButton(1);
    EXPECT_EQ(asked, (std::vector<int>{1, 1}));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"A", "C"}));

    allowClose = true;
    closeAction = mvaHide;
    ClickButton(1);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"A", "C"}));
    EXPECT_FALSE(pc->Pages(1)->TabVisible());
    EXPECT_EQ(pc->Tabs()->Count(), 1);

    // Pressed on the button, released on the tab beside it.
    closeAction = mvaFree;
    const win::RECT b = Button(0);
    MouseDown(ScreenCentre(pc, b));
    MouseUp(ClientPoint(pc->Handle(), b.left - 8, b.top + 6));
    Process();
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(pc->PageCount(), 2);
    // The press is remembered until the mouse leaves.
    EXPECT_TRUE(pc->CloseBtnPressed);
    win::SendMessage(pc->Handle(), win::WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(pc->CloseBtnPressed);
}

// Closing a page keeps the page the user was on; closing the selected last page selects the new last
// page.
TEST_F(CloseButtonTest, TheActivePageAfterAClose) {
    AddPages({"D"});
    pc->SetActivePageIndex(1);
    Redraw();
    ClickButton(0);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"B", "C", "D"}));
    EXPECT_EQ(pc->ActivePage()->GetText(), "B");
    pc->SetActivePageIndex(2);
    Redraw();
    ClickButton(2);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(pc->ActivePage()->GetText(), "C");
    Redraw();
    EXPECT_EQ(States(pc), (std::vector<int>{0, 2}));
}

// Unskinned, real buttons sit on the tabs and close their pages through the same event.
TEST_F(CloseButtonTest, UnskinnedButtonsCloseTheirPages) {
    pc->SkinData()->SetSkinSection("");
    manager->SetActive(false);
    Process();
    pc->ArrangeButtons();
    auto* sheet = static_cast<TsTabSheet*>(pc->Pages(2));
    ASSERT_NE(sheet->CloseButton, nullptr);
    EXPECT_EQ(sheet->CloseButton->Caption(), "X");
    const win::RECT r = pc->TabRect(2);
    EXPECT_EQ(sheet->CloseButton->Left(), r.right - sheet->CloseButton->Width() - 1);
    EXPECT_EQ(sheet->CloseButton->Top(), r.top + 1);
    sheet->CloseButton->Click();
    Process();
    EXPECT_EQ(asked, std::vector<int>{2});
    EXPECT_EQ(Captions(), (std::vector<std::string>{"A", "B"}));
}

// ---- Scroll arrows -----------------------------------------------------------------------------------

// Tabs that overflow a single row get scroll arrows skinned by a spin handler; the arrows scroll the
// tabs, and when the tabs fit again the arrows and their handler go.
TEST_F(PageControlTest, ScrollArrowsAppearAndScrollTheTabs) {
    EXPECT_EQ(pc->SpinHandler(), nullptr);
    AddPages(
        {"Fourth page", "Fifth page", "Sixth page", "Seventh page", "Eighth page", "Ninth page", "Tenth"});
    Redraw();
    const win::HWND arrows = win::FindWindowEx(pc->Handle(), nullptr, win::UPDOWN_CLASS, nullptr);
    ASSERT_NE(arrows, nullptr);
    ASSERT_NE(pc->SpinHandler(), nullptr);
    EXPECT_EQ(pc->SpinHandler()->WndHandle, arrows);
    win::RECT ar{};
    win::GetClientRect(arrows, &ar);
    // The buttons from the up-down section, the arrows from the scroll buttons' glyphs.
    EXPECT_EQ(Decode(WindowPixel(arrows, 2, 0)).section, kUpDown);
    EXPECT_EQ(Decode(WindowPixel(arrows, ar.right / 4, ar.bottom / 2)).section, kBtnLeft);
    EXPECT_EQ(Decode(WindowPixel(arrows, 3 * ar.right / 4, ar.bottom / 2)).section, kBtnRight);
    // The second arrow moves the first shown tab on by one.
    const int firstLeft = pc->TabRect(0).left;
    const win::POINT right = ClientPoint(arrows, ar.right - 4, ar.bottom / 2);
    MoveMouse(right);
    Click(right);
    Process();
    Redraw();
    EXPECT_LT(pc->TabRect(0).left, firstLeft);
    EXPECT_EQ(pc->TabRect(1).left, firstLeft);
    EXPECT_EQ(TabPixel(pc, 1).section, kTabTop);
    // Fewer pages: the tabs fit, the arrows and their handler go.
    while (pc->PageCount() > 3) delete pc->Pages(pc->PageCount() - 1);
    Redraw();
    pc->CheckUpDown();
    EXPECT_EQ(win::FindWindowEx(pc->Handle(), nullptr, win::UPDOWN_CLASS, nullptr), nullptr);
    EXPECT_EQ(pc->SpinHandler(), nullptr);
}

// ShowUpDown off destroys the arrows of an overflowing strip.
TEST_F(PageControlTest, HiddenScrollArrows) {
    AddPages(
        {"Fourth page", "Fifth page", "Sixth page", "Seventh page", "Eighth page", "Ninth page", "Tenth"});
    Redraw();
    ASSERT_NE(pc->SpinHandler(), nullptr);
    pc->SetShowUpDown(false);
    Process();
    EXPECT_EQ(pc->SpinHandler(), nullptr);
    EXPECT_EQ(win::FindWindowEx(pc->Handle(), nullptr, win::UPDOWN_CLASS, nullptr), nullptr);
}

// ---- Form descriptions -------------------------------------------------------------------------------

TEST_F(PageControlTest, ComesFromAFormDescription) {
    const std::string text =
        "object Form1: TForm\n  object P: TsPageControl\n    Left = 8\n    Top = 8\n    Width = 300\n"
        "    Height = 200\n    ActivePage = S2\n    ShowCloseBtns = True\n"
        "    object S1: TsTabSheet\n      Caption = 'One'\n      UseCloseBtn = False\n    end\n"
        "    object S2: TsTabSheet\n      Caption = 'Two'\n      TabSkin = 'TABBOTTOM'\n    end\n  end\n"
        "  object T: TsTabControl\n    Left = 8\n    Top = 220\n    Width = 300\n    Height = 40\n"
        "    Tabs.Strings = (\n      'x'\n      'y')\n    TabIndex = 1\n  end\nend\n";
    fw::TForm loaded(nullptr);
    fw::ReadComponentFromText(&loaded, text, "tabs.form");
    auto* p = dynamic_cast<TsPageControl*>(loaded.FindComponent("P"));
    auto* t = dynamic_cast<TsTabControl*>(loaded.FindComponent("T"));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(p->PageCount(), 2);
    EXPECT_TRUE(p->ShowCloseBtns());
    EXPECT_EQ(p->ActivePage()->GetText(), "Two");
    EXPECT_FALSE(static_cast<TsTabSheet*>(p->Pages(0))->UseCloseBtn());
    EXPECT_EQ(static_cast<TsTabSheet*>(p->Pages(1))->TabSkin(), "TABBOTTOM");
    EXPECT_EQ(t->Tabs()->Count(), 2);
    EXPECT_EQ(t->SkinData()->CtrlCode, 143);
    EXPECT_EQ(p->SkinData()->CtrlCode, 141);
}

// A page's own tab section paints its tab.
TEST_F(PageControlTest, APagesOwnTabSection) {
    static_cast<TsTabSheet*>(pc->Pages(2))->SetTabSkin("TABRIGHT");
    Redraw();
    EXPECT_EQ(TabPixel(pc, 2).section, kTabRight);
    EXPECT_EQ(TabPixel(pc, 1).section, kTabTop);
}

// The hint over a tab is its page's hint, shown beside the cursor; elsewhere on the strip the
// control's own hint handling stays untouched.
TEST_F(PageControlTest, HintsOfTheTabUnderTheCursor) {
    pc->Pages(1)->SetHint("Second page");
    pc->SetHint("Control");
    fw::THintInfo info;
    info.HintStr = "Control";
    info.CursorPos = ScreenCentre(pc, pc->TabRect(1));
    EXPECT_EQ(pc->Perform(fw::CM_HINTSHOW, 0, reinterpret_cast<win::LPARAM>(&info)), 0);
    EXPECT_EQ(info.HintStr, "Second page");
    EXPECT_EQ(info.HintPos.x, info.CursorPos.x + win::GetSystemMetrics(win::SM_CXCURSOR) / 2);
    EXPECT_EQ(info.HintPos.y, info.CursorPos.y + win::GetSystemMetrics(win::SM_CYCURSOR) / 2);
    fw::THintInfo beside;
    beside.HintStr = "Control";
    beside.HintPos = win::POINT{5, 6};
    const win::RECT last = pc->TabRect(2);
    beside.CursorPos = ClientPoint(pc->Handle(), last.right + 30, (last.top + last.bottom) / 2);
    pc->Perform(fw::CM_HINTSHOW, 0, reinterpret_cast<win::LPARAM>(&beside));
    EXPECT_EQ(beside.HintStr, "Control");
    EXPECT_EQ(beside.HintPos.x, 5);
}

// A click on a tab changes the page; with the manager's page-change animation the new page fades in
// and nothing of the animation stays behind; a refused change keeps the page.
TEST_F(PageControlTest, PageChangeByClickWithAndWithoutTheAnimation) {
    for (bool animate : {false, true}) {
        SCOPED_TRACE(animate);
        manager->AnimEffects()->PageChange->Active = animate;
        pc->SetActivePageIndex(0);
        Redraw();
        Click(ScreenCentre(pc, pc->TabRect(2)));
        Process();
        EXPECT_EQ(pc->ActivePageIndex(), 2);
        EXPECT_EQ(ow, nullptr);
        EXPECT_EQ(ScreenImage, nullptr);
        EXPECT_FALSE(CoreState().InAnimationProcess);
        Redraw();
        EXPECT_EQ(States(pc), (std::vector<int>{0, 0, 2}));
        refuse = true;
        Click(ScreenCentre(pc, pc->TabRect(1)));
        Process();
        refuse = false;
        EXPECT_EQ(pc->ActivePageIndex(), 2);
        EXPECT_EQ(ow, nullptr);
        EXPECT_EQ(ScreenImage, nullptr);
    }
}

// A page's image sits in its tab where the tab's geometry puts it (for an empty caption: centred
// across, one pixel up), drawn over the tab's skin.
TEST_F(PageControlTest, TabImages) {
    fw::TImageList* images = SolidImageList(form, 12, 10, static_cast<fw::TColor>(0x30A050));
    pc->SetImages(images);
    pc->Pages(1)->SetText("");
    pc->Pages(1)->SetImageIndex(0);
    Redraw();
    const win::RECT t = pc->SkinTabRect(1, false);
    const int w = t.right - t.left, h = t.bottom - t.top;
    const int x = (w - (12 + 7)) / 2 + t.left + 1, y = (h - 10) / 2 + t.top - 1;
    const win::COLORREF green = win::RGB(0x50, 0xA0, 0x30);
    EXPECT_EQ(WindowPixel(pc->Handle(), x, y), green);
    EXPECT_EQ(WindowPixel(pc->Handle(), x + 11, y + 9), green);
    EXPECT_NE(WindowPixel(pc->Handle(), x - 1, y), green);
    EXPECT_NE(WindowPixel(pc->Handle(), x + 12, y + 9), green);
    EXPECT_EQ(At(x - 1, y).section, kTabTop);
}

// The skin goes: the control paints natively and lets its arrows' handler go; the skin comes back:
// tabs and arrows are skinned again.
TEST_F(PageControlTest, SkinRemovedAndBack) {
    AddPages(
        {"Fourth page", "Fifth page", "Sixth page", "Seventh page", "Eighth page", "Ninth page", "Tenth"});
    Redraw();
    ASSERT_NE(pc->SpinHandler(), nullptr);
    manager->SetActive(false);
    Redraw();
    EXPECT_EQ(pc->SpinHandler(), nullptr);
    EXPECT_NE(TabPixel(pc, 0).section, kTabTop);
    manager->SetActive(true);
    Redraw();
    EXPECT_NE(pc->SpinHandler(), nullptr);
    EXPECT_EQ(TabPixel(pc, 0), Diag(kTabTop, 2, diag::C, diag::BordersMask));
    EXPECT_EQ(TabPixel(pc, 1).state, 0);
}

// A page with a border shows the page control's image in its border strip and in its inside.
TEST_F(PageControlTest, PageBorderAndInsideShowTheControl) {
    pc->Pages(0)->SetBorderWidth(6);
    Redraw();
    fw::TTabSheet* page = pc->Pages(0);
    // Something else in the border first; the border's paint puts the control's image back.
    win::HDC dc = win::GetWindowDC(page->Handle());
    const win::RECT all{0, 0, page->Width(), page->Height()};
    win::HBRUSH magenta = win::CreateSolidBrush(win::RGB(255, 0, 255));
    win::FillRect(dc, &all, magenta);
    win::DeleteObject(magenta);
    win::ReleaseDC(page->Handle(), dc);
    EXPECT_EQ(WindowPixel(page->Handle(), 2, 2), win::RGB(255, 0, 255));
    win::SendMessage(page->Handle(), win::WM_NCPAINT, 1, 0);
    win::RedrawWindow(page->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
    Process();
    const DiagPixel border = At(page, 2, 2);
    const DiagPixel inside = At(page, page->Width() / 2, page->Height() / 2);
    EXPECT_EQ(border.section, kPageControl);
    EXPECT_EQ(inside.section, kPageControl);
    EXPECT_EQ(inside.piece, diag::C);
}

// ---- Docking ----------------------------------------------------------------------------------------

// A control or a form docked into the page control gets a page of its own: a form's caption on its
// tab, the page active when the control is visible, the control filling it. Docking a control that is
// already on a page moves its page last; floating it again takes its page away.
TEST_F(PageControlTest, DockedControlsGetPagesOfTheirOwn) {
    pc->SetDockSite(true);
    auto* docked = new fw::TForm(fw::Application);
    docked->SetCaption("Docked form");
    docked->SetBounds(500, 100, 200, 150);
    docked->Show();
    ASSERT_TRUE(docked->ManualDock(pc));
    ASSERT_EQ(pc->PageCount(), 4);
    fw::TTabSheet* page = pc->Pages(3);
    EXPECT_TRUE(page->Is<TsTabSheet>());
    EXPECT_EQ(page->GetText(), "Docked form");
    EXPECT_EQ(docked->Parent(), page);
    EXPECT_EQ(docked->HostDockSite(), pc);
    EXPECT_EQ(pc->ActivePage(), page);
    EXPECT_EQ(docked->Align(), fw::alClient);
    EXPECT_EQ(pc->DockClientCount(), 1);
    Redraw();
    EXPECT_TRUE(win::IsWindowVisible(docked->Handle()));
    EXPECT_EQ(win::GetParent(docked->Handle()), page->Handle());

    // A hidden control: its tab is hidden and the active page stays.
    auto* hidden = new fw::TPanel(form);
    hidden->SetVisible(false);
    ASSERT_TRUE(hidden->ManualDock(pc));
    ASSERT_EQ(pc->PageCount(), 5);
    EXPECT_FALSE(pc->Pages(4)->TabVisible());
    EXPECT_EQ(pc->ActivePage(), page);
    EXPECT_EQ(pc->Pages(4)->GetText(), "");

    // Docked again: its page goes last.
    ASSERT_TRUE(docked->ManualDock(pc));
    EXPECT_EQ(pc->PageCount(), 5);
    EXPECT_EQ(pc->Pages(4), page);

    // Floated: the page goes, the form is a window of its own again.
    ASSERT_TRUE(docked->ManualDock(nullptr));
    EXPECT_EQ(pc->PageCount(), 4);
    EXPECT_EQ(docked->Parent(), nullptr);
    EXPECT_EQ(docked->HostDockSite(), nullptr);
    EXPECT_EQ(pc->DockClientCount(), 1);
    Process();
    EXPECT_EQ(win::GetParent(docked->Handle()), nullptr);
    delete docked;
    EXPECT_EQ(pc->DockClientCount(), 1);
}

// Docking with the mouse: a panel whose DragKind is dkDock is dragged; a dock rectangle follows the
// pointer (the panel's size where it floats, the page control's inside over it), the page control is
// asked (OnDockOver) and takes the drop (OnDockDrop); dragged out again it leaves (OnUnDock) and floats.
class MouseDockTest : public PageControlTest {
protected:
    void SetUp() override {
        PageControlTest::SetUp();
        form->SetBounds(40, 40, 700, 340);
        pc->SetDockSite(true);
        panel = new fw::TPanel(form);
        panel->SetBounds(450, 20, 120, 80);
        panel->SetParent(form);
        panel->SetDragKind(fw::dkDock);
        panel->SetDragMode(fw::dmAutomatic);
        pc->OnDockOver = fw::TDockOverEvent(this, &MouseDockTest::DockOver);
        pc->OnDockDrop = fw::TDockDropEvent(this, &MouseDockTest::DockDrop);
        pc->OnUnDock = fw::TUnDockEvent(this, &MouseDockTest::UnDock);
        Redraw();
    }
    void DockOver(fw::TObject*, fw::TDragDockObject*, int, int, fw::TDragState state, bool& accept) {
        states.push_back(state);
        accept = acceptDock;
    }
    void DockDrop(fw::TObject*, fw::TDragDockObject* source, int, int) { drops.push_back(source->Control()); }
    void UnDock(fw::TObject*, fw::TControl* client, fw::TWinControl* target, bool& allow) {
        undocks.push_back(client);
        undockTarget = target;
        allow = allowUndock;
    }
    static fw::TDragDockObject* Docking() {
        return dynamic_cast<fw::TDragDockObject*>(fw::CurrentDragObject());
    }
    win::RECT ScreenClient(fw::TWinControl* c) {
        win::RECT r = c->ClientRect();
        const win::POINT o = c->ClientOrigin();
        win::OffsetRect(&r, o.x, o.y);
        return r;
    }

    fw::TPanel* panel = nullptr;
    std::vector<fw::TDragState> states;
    std::vector<fw::TControl*> drops, undocks;
    fw::TWinControl* undockTarget = reinterpret_cast<fw::TWinControl*>(1);
    bool acceptDock = true, allowUndock = true;
};

TEST_F(MouseDockTest, DraggedInAndOut) {
    MouseDown(ClientPoint(panel->Handle(), 10, 10));
    ASSERT_TRUE(panel->Dragging());
    // Where no site is: floating, the rectangle of the panel's size under the pointer.
    const win::POINT free = ClientPoint(panel->Handle(), 40, 30);
    MoveMouse(free);
    fw::TDragDockObject* o = Docking();
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->Floating);
    EXPECT_EQ(o->DockSite(), nullptr);
    EXPECT_EQ(o->DockRect, (win::RECT{free.x - 10, free.y - 10, free.x + 110, free.y + 70}));
    // Over the page control: its inside.
    MoveMouse(ClientPoint(pc->Handle(), 200, 150));
    EXPECT_FALSE(o->Floating);
    EXPECT_EQ(o->DockSite(), pc);
    EXPECT_EQ(o->DockRect, ScreenClient(pc));
    MoveMouse(ClientPoint(pc->Handle(), 210, 150));
    EXPECT_EQ(states, (std::vector<fw::TDragState>{fw::dsDragEnter, fw::dsDragMove}));
    MouseUp(ClientPoint(pc->Handle(), 210, 150));
    EXPECT_FALSE(panel->Dragging());
    EXPECT_EQ(drops, (std::vector<fw::TControl*>{panel}));
    ASSERT_EQ(pc->PageCount(), 4);
    EXPECT_EQ(panel->Parent(), pc->Pages(3));
    EXPECT_EQ(pc->ActivePage(), pc->Pages(3));
    EXPECT_EQ(panel->HostDockSite(), pc);
    Redraw();

    // Dragged out, but the page control keeps it.
    allowUndock = false;
    const win::POINT out = ClientPoint(form->Handle(), 600, 250);
    MouseDown(ClientPoint(panel->Handle(), 20, 20));
    MoveMouse(out);
    EXPECT_TRUE(Docking()->Floating);
    MouseUp(out);
    EXPECT_EQ(undocks, (std::vector<fw::TControl*>{panel}));
    EXPECT_EQ(panel->HostDockSite(), pc);
    EXPECT_EQ(pc->PageCount(), 4);

    // Let go: it floats on a small form of its own and its page goes.
    allowUndock = true;
    MouseDown(ClientPoint(panel->Handle(), 20, 20));
    MoveMouse(out);
    MouseUp(out);
    EXPECT_EQ(undocks.size(), 2u);
    EXPECT_EQ(undockTarget, nullptr);
    EXPECT_EQ(pc->PageCount(), 3);
    EXPECT_EQ(panel->HostDockSite(), nullptr);
    ASSERT_NE(panel->Parent(), nullptr);
    EXPECT_EQ(panel->Parent()->Parent(), nullptr);
    EXPECT_NE(panel->Parent(), form);
    // And back in by the mouse from its floating form.
    Process();
    MouseDown(ClientPoint(panel->Handle(), 10, 10));
    MoveMouse(ClientPoint(pc->Handle(), 200, 150));
    MouseUp(ClientPoint(pc->Handle(), 200, 150));
    EXPECT_EQ(pc->PageCount(), 4);
    EXPECT_EQ(panel->Parent(), pc->Pages(3));
    Process();
}

// A page control that refuses the control (OnDockOver) leaves it where it is when dropped there.
TEST_F(MouseDockTest, RefusedOverTheSite) {
    acceptDock = false;
    MouseDown(ClientPoint(panel->Handle(), 10, 10));
    MoveMouse(ClientPoint(pc->Handle(), 200, 150));
    EXPECT_TRUE(Docking()->Floating);
    EXPECT_EQ(fw::Screen->Cursor(), fw::crNoDrop);
    PressKey(win::VK_ESCAPE);
    EXPECT_FALSE(panel->Dragging());
    MouseUp(ClientPoint(pc->Handle(), 200, 150));
    EXPECT_TRUE(drops.empty());
    EXPECT_EQ(panel->Parent(), form);
    EXPECT_EQ(pc->PageCount(), 3);
}

// DeletePage frees a page after moving it down one place; the first page stays.
TEST_F(PageControlTest, DeletePageLeavesTheFirstPage) {
    DeletePage(static_cast<TsTabSheet*>(pc->Pages(0)));
    EXPECT_EQ(pc->PageCount(), 3);
    DeletePage(static_cast<TsTabSheet*>(pc->Pages(2)));
    ASSERT_EQ(pc->PageCount(), 2);
    EXPECT_EQ(pc->Pages(0)->GetText(), "A");
    EXPECT_EQ(pc->Pages(1)->GetText(), "B");
    DeletePage(nullptr);
    EXPECT_EQ(pc->PageCount(), 2);
}

}  // namespace
}  // namespace qorvel::test
