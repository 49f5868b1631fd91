// A right click on a tree view, a status bar, a tab control or a tool bar tells the parent
// (NM_RCLICK) and, unless the parent takes it with a nonzero answer, asks for the window's context
// menu: WM_CONTEXTMENU, which the window hands to its parent, names the window and the point on
// the screen. A framework control raises OnContextPopup and shows its PopupMenu from it.
#include <cstring>

#include "tests/platform/controls/controls_fixture.h"

using namespace win;
using ctltest::ControlsTest;
namespace t = qorvel::test;

namespace {

class RightClickMenu : public ControlsTest {
public:
    // The window with something to click on, and the points (in its client area) clicked.
    struct Made {
        HWND window;
        std::vector<POINT> at;
    };
    Made Tree();
    Made Status();
    Made Tabs();
    Made Bar();

protected:
    void SetUp() override {
        ControlsTest::SetUp();
        old_ = GetWindowProc(host);
        const WNDPROC old = old_;
        mine_ = MakeWndProc([this, old](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_CONTEXTMENU) {
                menus.push_back(Menu{reinterpret_cast<HWND>(wp), POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)},
                                     CountCode(reinterpret_cast<HWND>(wp), NM_RCLICK)});
                return 0;
            }
            return CallWindowProc(old, h, m, wp, lp);
        });
        SetWindowProc(host, mine_);
    }
    void TearDown() override {
        if (IsWindow(host) && GetWindowProc(host) == mine_) SetWindowProc(host, old_);
        RetireWndProc(mine_, old_);
        ControlsTest::TearDown();
    }

    struct Menu {
        HWND from;
        POINT at;     // on the screen
        int rclicks;  // the NM_RCLICKs the parent had been told of by then
    };
    std::vector<Menu> menus;

private:
    WNDPROC old_{}, mine_{};
};

RightClickMenu::Made RightClickMenu::Tree() {
    HWND tree = Make(WC_TREEVIEW, "", WS_BORDER, 10, 10, 200, 150, 101);
    TVINSERTSTRUCT is;
    is.hParent = TVI_ROOT;
    is.hInsertAfter = TVI_ROOT;
    is.item.mask = TVIF_TEXT;
    char text[] = "Item";
    is.item.pszText = text;
    SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is));
    return {tree, {POINT{20, 6}, POINT{100, 120}}};  // on the item, and below every item
}
RightClickMenu::Made RightClickMenu::Status() {
    HWND bar = Make(STATUSCLASSNAME, "Ready", 0, 0, 0, 0, 0, 102);
    RECT r;
    GetClientRect(bar, &r);
    return {bar, {POINT{20, r.bottom / 2}}};
}
RightClickMenu::Made RightClickMenu::Tabs() {
    HWND tabs = Make(WC_TABCONTROL, "", 0, 220, 10, 200, 150, 103);
    TCITEM it;
    it.mask = TCIF_TEXT;
    char text[] = "Page";
    it.pszText = text;
    SendMessage(tabs, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it));
    return {tabs, {POINT{15, 10}, POINT{100, 100}}};  // on the tab, and on the page area
}
RightClickMenu::Made RightClickMenu::Bar() {
    HWND bar = Make(TOOLBARCLASSNAME, "", CCS_NODIVIDER, 0, 0, 0, 0, 104);
    TBBUTTON b;
    b.idCommand = 1;
    b.fsStyle = BTNS_BUTTON;
    b.fsState = TBSTATE_ENABLED;
    b.iBitmap = -1;
    b.iString = -1;
    SendMessage(bar, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&b));
    SendMessage(bar, TB_AUTOSIZE, 0, 0);
    RECT r{};
    SendMessage(bar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    // On the button, and on the bar beside it.
    return {bar, {POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, POINT{300, (r.top + r.bottom) / 2}}};
}

using Maker = RightClickMenu::Made (RightClickMenu::*)();
struct Case {
    const char* name;
    Maker make;
};
const Case kCases[] = {{"tree view", &RightClickMenu::Tree},
                       {"status bar", &RightClickMenu::Status},
                       {"tab control", &RightClickMenu::Tabs},
                       {"tool bar", &RightClickMenu::Bar}};

TEST_F(RightClickMenu, ARightClickTheParentLeavesOpensTheContextMenuAfterTheNotice) {
    for (const Case& c : kCases) {
        const Made m = (this->*c.make)();
        for (const POINT& p : m.at) {
            menus.clear();
            notes.clear();
            const POINT screen = t::ClientPoint(m.window, p.x, p.y);
            t::Click(screen, presenter::MouseButton::Right);
            ASSERT_EQ(menus.size(), 1u) << c.name << " at " << p.x << "," << p.y;
            EXPECT_EQ(menus[0].from, m.window) << c.name;
            EXPECT_EQ(menus[0].at.x, screen.x) << c.name;
            EXPECT_EQ(menus[0].at.y, screen.y) << c.name;
            EXPECT_EQ(menus[0].rclicks, 1) << c.name << ": the notice comes first";
        }
        // A left click asks for no menu.
        menus.clear();
        t::Click(t::ClientPoint(m.window, m.at[0].x, m.at[0].y));
        EXPECT_TRUE(menus.empty()) << c.name;
        DestroyWindow(m.window);
    }
}

TEST_F(RightClickMenu, ARightClickTheParentTakesOpensNoMenuAndTheNextOneDoes) {
    for (const Case& c : kCases) {
        const Made m = (this->*c.make)();
        const POINT screen = t::ClientPoint(m.window, m.at[0].x, m.at[0].y);
        menus.clear();
        notifyAnswer = [](NMHDR* hdr) -> LRESULT { return hdr->code == NM_RCLICK ? 1 : 0; };
        t::Click(screen, presenter::MouseButton::Right);
        EXPECT_TRUE(menus.empty()) << c.name << ": taken by the parent";
        notifyAnswer = nullptr;
        t::Click(screen, presenter::MouseButton::Right);
        EXPECT_EQ(menus.size(), 1u) << c.name << ": left to the window";
        DestroyWindow(m.window);
    }
}

// The parent may destroy the window in answer to the notice: the window gone asks for no menu,
// and nothing of its state is read again.
TEST_F(RightClickMenu, AWindowDestroyedByTheNoticeAsksForNoMenu) {
    for (const Case& c : kCases) {
        const Made m = (this->*c.make)();
        const POINT screen = t::ClientPoint(m.window, m.at[0].x, m.at[0].y);
        menus.clear();
        const HWND victim = m.window;
        notifyAnswer = [victim](NMHDR* hdr) -> LRESULT {
            if (hdr->code == NM_RCLICK && hdr->hwndFrom == victim) DestroyWindow(victim);
            return 0;
        };
        t::Click(screen, presenter::MouseButton::Right);
        notifyAnswer = nullptr;
        EXPECT_FALSE(IsWindow(victim)) << c.name;
        // The release may land on the parent now, which asks for its own menu.
        for (const Menu& asked : menus) EXPECT_NE(asked.from, victim) << c.name;
    }
}

}  // namespace
