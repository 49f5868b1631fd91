// Menus: the window menu (copies, entry points, item states), the popup geometry and the messages
// of the menu loop, item information, owner-drawn items.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/commctrl.h"
#include "platform/controls/menu.h"
#include "tests/support/idle_script.h"
#include "tests/support/win_support.h"

namespace qorvel::test {
namespace {

using win::presenter::MouseButton;

// Presses and releases a key at once. A key that has to stay down during another, such as Alt, is
// sent through the presenter directly.
void Key(win::UINT vk) {
    win::presenter::Key(vk, true);
    win::presenter::Key(vk, false);
}

// Moves the pointer first, so the cursor is already at the point when the button goes down; a menu
// that opens at the cursor then has a known place.
void ClickAt(win::POINT p, MouseButton b = MouseButton::Left) {
    win::presenter::MouseMove(p);
    win::presenter::MouseButtonEvent(b, true, p);
    win::presenter::MouseButtonEvent(b, false, p);
}

// What a window saw of the menu loop.
struct Seen {
    win::UINT msg = 0;
    win::WPARAM wp = 0;
    win::LPARAM lp = 0;
    win::HWND popup = nullptr;      // WM_INITMENUPOPUP: none yet; WM_ENTERIDLE: lParam
    std::vector<win::UINT> states;  // WM_INITMENUPOPUP: GetMenuState of each item at that time
    std::string lpClass;            // WM_ENTERIDLE: the class of the window in lParam
};

// Fixture whose host window logs the menu messages it gets in seen, in order of arrival. A test
// sets the callbacks, prepares a Script that acts while the menu is open, starts the menu, and
// then checks the log.
class MenuTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        win::RegisterStandardControls();
        // Set before any host window is made; HostProc records nothing while it is null.
        Current() = this;
        RegisterTestClass("MenuHost", &HostProc, 0, win::GetSysColorBrush(win::COLOR_3DFACE));
    }
    void TearDown() override {
        WindowTest::TearDown();
        Current() = nullptr;
    }

    // Makes an active, visible window at 100,100 of 400 by 300; several tests rely on these
    // numbers for their mouse points. It checks with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    win::HWND MakeHost(win::DWORD style = win::WS_OVERLAPPEDWINDOW) {
        win::HWND h = win::CreateWindowEx(0, "MenuHost", "host", style | win::WS_VISIBLE, 100, 100, 400, 300,
                                          nullptr, nullptr, nullptr, nullptr);
        EXPECT_TRUE(h);
        win::SetActiveWindow(h);
        Pump();
        return h;
    }

    // Filters the log by message and keeps the order, so an index into the result is the n-th
    // message of that kind.
    std::vector<Seen> Of(win::UINT msg) const {
        std::vector<Seen> r;
        for (const Seen& s : seen)
            if (s.msg == msg) r.push_back(s);
        return r;
    }

    // The popup-menu windows on screen now.
    static std::vector<win::HWND> Popups() {
        std::vector<win::HWND> r;
        win::HWND h = nullptr;
        // Each search goes on from the window found last; starting from null begins at the top.
        // Hidden popup windows are passed over, and an open sub-menu counts as a popup of its own.
        while ((h = win::FindWindowEx(nullptr, h, win::kPopupMenuClass, nullptr)) != nullptr)
            if (win::IsWindowVisible(h)) r.push_back(h);
        return r;
    }

    // Lets the static HostProc reach the running fixture, as a window procedure has no argument
    // for it.
    static MenuTest*& Current() {
        static MenuTest* c = nullptr;
        return c;
    }

    // Logged messages still go on to DefWindowProc, so recording leaves the window's behaviour
    // alone. The exceptions are measuring and drawing, which end here with TRUE when a test has
    // set a callback.
    static win::LRESULT HostProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
        MenuTest* t = Current();
        if (t) {
            switch (m) {
                case win::WM_ENTERIDLE:
                    // The class name is read at once, because the popup in lParam may be gone when
                    // the test looks at the log.
                    t->seen.push_back(
                        Seen{m, w, l, nullptr, {}, win::GetClassNameString(reinterpret_cast<win::HWND>(l))});
                    break;
                case win::WM_INITMENU:
                case win::WM_MENUSELECT:
                case win::WM_SYSCOMMAND:
                case win::WM_COMMAND:
                case win::WM_ENTERMENULOOP:
                case win::WM_EXITMENULOOP:
                    t->seen.push_back(Seen{m, w, l, nullptr, {}, {}});
                    break;
                case win::WM_INITMENUPOPUP: {
                    Seen s{m, w, l, nullptr, {}, {}};
                    // The item states are read before onInitPopup runs, so they show what the
                    // platform had set and not what the test's callback changes.
                    auto menu = reinterpret_cast<win::HMENU>(w);
                    for (int i = 0; i < win::GetMenuItemCount(menu); ++i)
                        s.states.push_back(
                            win::GetMenuState(menu, static_cast<win::UINT>(i), win::MF_BYPOSITION));
                    t->seen.push_back(s);
                    // The high word of lParam is nonzero for the window menu; the callback gets
                    // that as its second argument.
                    if (t->onInitPopup) t->onInitPopup(menu, win::HIWORD(static_cast<win::DWORD>(l)) != 0);
                    break;
                }
                case win::WM_MEASUREITEM:
                    // Without a callback the message falls through to the default handling.
                    if (t->onMeasure) {
                        t->onMeasure(reinterpret_cast<win::MEASUREITEMSTRUCT*>(l));
                        return win::TRUE;
                    }
                    break;
                case win::WM_DRAWITEM:
                    if (t->onDraw) {
                        t->onDraw(reinterpret_cast<win::DRAWITEMSTRUCT*>(l));
                        return win::TRUE;
                    }
                    break;
                default:
                    break;
            }
        }
        return win::DefWindowProc(h, m, w, l);
    }

    std::vector<Seen> seen;
    // Called while a popup is about to open, with the menu and whether it is the window menu; it
    // may change the items.
    std::function<void(win::HMENU, bool)> onInitPopup;
    std::function<void(win::MEASUREITEMSTRUCT*)> onMeasure;
    std::function<void(win::DRAWITEMSTRUCT*)> onDraw;
};

// ---- The window menu --------------------------------------------------------------------------------------

TEST_F(MenuTest, EachWindowGetsItsOwnCopyUntilItReverts) {
    win::HWND a = MakeHost();
    win::HWND b = MakeHost();
    win::HMENU ma = win::GetSystemMenu(a, win::FALSE);
    win::HMENU mb = win::GetSystemMenu(b, win::FALSE);
    ASSERT_TRUE(ma);
    ASSERT_TRUE(mb);
    EXPECT_NE(ma, mb);
    EXPECT_EQ(win::GetSystemMenu(a, win::FALSE), ma) << "the same copy on every call";

    // The 0 stands for the separator at position 5.
    const std::vector<win::UINT> ids{
        win::SC_RESTORE, win::SC_MOVE, win::SC_SIZE, win::SC_MINIMIZE, win::SC_MAXIMIZE, 0, win::SC_CLOSE};
    ASSERT_EQ(win::GetMenuItemCount(ma), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(win::GetMenuItemID(ma, i), ids[static_cast<std::size_t>(i)]) << i;
    EXPECT_TRUE(win::GetMenuState(ma, 5, win::MF_BYPOSITION) & win::MF_SEPARATOR);
    EXPECT_EQ(win::GetMenuText(ma, 6), "&Close\tAlt+F4");

    // A change to one copy stays in that copy.
    win::AppendMenu(ma, win::MF_STRING, 0x100, "About\tF1");
    EXPECT_EQ(win::GetMenuItemCount(ma), 8);
    EXPECT_EQ(win::GetMenuItemCount(mb), 7);

    // TRUE asks for the standard menu again and returns null. A handle fetched earlier is then
    // dead, so a program has to ask for the new one.
    EXPECT_EQ(win::GetSystemMenu(a, win::TRUE), nullptr);
    EXPECT_FALSE(win::IsMenu(ma)) << "reverting destroys the copy";
    win::HMENU fresh = win::GetSystemMenu(a, win::FALSE);
    EXPECT_TRUE(win::IsMenu(fresh));
    EXPECT_EQ(win::GetMenuItemCount(fresh), 7);

    win::DestroyWindow(b);
    // Makes one more call before looking at mb, so the test also accepts a copy that is freed no
    // sooner than the next GetSystemMenu.
    win::GetSystemMenu(a, win::FALSE);
    EXPECT_FALSE(win::IsMenu(mb)) << "the copy of a destroyed window is freed";
}

TEST_F(MenuTest, WindowMenuDependsOnTheStyle) {
    win::HWND dialog = MakeHost(win::WS_CAPTION | win::WS_SYSMENU);
    win::HMENU m = win::GetSystemMenu(dialog, win::FALSE);
    ASSERT_TRUE(m);
    // Move, a separator and Close.
    ASSERT_EQ(win::GetMenuItemCount(m), 3) << "a window that cannot be sized shows Move and Close";
    EXPECT_EQ(win::GetMenuItemID(m, 0), win::SC_MOVE);
    EXPECT_EQ(win::GetMenuItemID(m, 2), win::SC_CLOSE);

    win::HWND bare = MakeHost(win::WS_CAPTION);
    EXPECT_EQ(win::GetSystemMenu(bare, win::FALSE), nullptr) << "no WS_SYSMENU, no window menu";
    EXPECT_EQ(win::GetSystemMenu(nullptr, win::FALSE), nullptr);

    // A copy made while the window had WS_SYSMENU stays when the style is taken away.
    win::HWND host = MakeHost();
    win::HMENU copy = win::GetSystemMenu(host, win::FALSE);
    // Clears the one bit and writes the rest of the style back unchanged.
    win::SetWindowLong(host, win::GWL_STYLE,
                       static_cast<win::LONG>(win::GetWindowLong(host, win::GWL_STYLE) &
                                              ~static_cast<win::LONG>(win::WS_SYSMENU)));
    // The existing copy decides, not the present style; compare the bare window above, which never
    // had WS_SYSMENU and gets null.
    EXPECT_EQ(win::GetSystemMenu(host, win::FALSE), copy);
}

// Every way into the window menu opens it with the system-menu flag and posts the chosen command.
TEST_F(MenuTest, WindowMenuOpensFromEveryEntryPoint) {
    // One way of opening the menu: a name for the failure trace, the action, and where the popup
    // should appear.
    struct Case {
        const char* name;
        std::function<void(win::HWND)> open;
        bool atAnchor;  // drops from the icon (else at the cursor)
    };
    // The host starts at 100,100, so this point lies 200 in and 10 down, on the caption and away
    // from the icon and the buttons.
    const win::POINT captionPoint{300, 110};
    const std::vector<Case> cases{
        {"icon click",
         [](win::HWND h) {
             win::RECT wr;
             win::GetWindowRect(h, &wr);
             // 12 pixels in from the window's corner; the hit test that follows makes sure the
             // icon is there before the click relies on it.
             win::POINT icon{wr.left + 12, wr.top + 12};
             ASSERT_EQ(win::SendMessage(
                           h, win::WM_NCHITTEST, 0,
                           win::MAKELPARAM(static_cast<win::WORD>(icon.x), static_cast<win::WORD>(icon.y))),
                       win::HTSYSMENU);
             ClickAt(icon);
         },
         true},
        {"Alt+Space",
         [](win::HWND) {
             // Alt has to stay down while Space is pressed and released.
             win::presenter::Key(win::VK_MENU, true);
             Key(win::VK_SPACE);
             win::presenter::Key(win::VK_MENU, false);
         },
         true},
        {"right click on the caption",
         [captionPoint](win::HWND h) {
             ASSERT_EQ(win::SendMessage(h, win::WM_NCHITTEST, 0,
                                        win::MAKELPARAM(static_cast<win::WORD>(captionPoint.x),
                                                        static_cast<win::WORD>(captionPoint.y))),
                       win::HTCAPTION);
             ClickAt(captionPoint, MouseButton::Right);
         },
         false},
        {"WM_POPUPSYSTEMMENU",
         [captionPoint](win::HWND h) {
             win::presenter::MouseMove(captionPoint);
             // Posted and not sent, so the menu opens from the Pump after the action.
             win::PostMessage(h, win::WM_POPUPSYSTEMMENU, 0,
                              win::MAKELPARAM(static_cast<win::WORD>(captionPoint.x),
                                              static_cast<win::WORD>(captionPoint.y)));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        win::HWND h = MakeHost();
        win::HMENU sys = win::GetSystemMenu(h, win::FALSE);
        win::RECT popup{};
        // Worked out before the menu opens, from the window where it stands.
        const win::POINT expected = c.atAnchor ? win::SystemMenuAnchor(h) : captionPoint;
        // Has to be ready before the menu opens, since control stays in the menu loop until the
        // menu ends; the steps run from within that loop.
        Script script;
        script.Then([&] {
            auto p = Popups();
            // If there is not exactly one popup, the rectangle stays at zero and the position
            // checks below fail.
            if (p.size() == 1) win::GetWindowRect(p[0], &popup);
            Key('X');  // Ma&ximize
        });
        c.open(h);
        // The chosen command is posted, so it takes a Pump to reach the window and maximize it.
        Pump();
        EXPECT_FALSE(script.overran);
        EXPECT_FALSE(win::InMenuLoop());
        auto inits = Of(win::WM_INITMENUPOPUP);
        ASSERT_EQ(inits.size(), 1u);
        EXPECT_EQ(reinterpret_cast<win::HMENU>(inits[0].wp), sys);
        EXPECT_EQ(win::HIWORD(static_cast<win::DWORD>(inits[0].lp)), 1) << "the system-menu flag";
        EXPECT_EQ(popup.left, expected.x);
        EXPECT_EQ(popup.top, expected.y);
        auto cmds = Of(win::WM_SYSCOMMAND);
        ASSERT_FALSE(cmds.empty());
        // Looks at the last command, because an entry point may itself arrive as a WM_SYSCOMMAND
        // before the chosen one.
        EXPECT_EQ(cmds.back().wp, win::SC_MAXIMIZE);
        EXPECT_TRUE(win::IsZoomed(h));
        // Each case gets a new host, as the one just used is now maximized.
        win::DestroyWindow(h);
    }
}

TEST_F(MenuTest, WindowMenuItemsFollowTheWindowState) {
    win::HWND h = MakeHost();
    win::HMENU sys = win::GetSystemMenu(h, win::FALSE);
    // The program greys Size itself while the menu opens: that survives the state update.
    onInitPopup = [](win::HMENU m, bool system) {
        // Runs after HostProc has taken its copy of the states, so this greying does not show in
        // the snapshot of the same opening.
        if (system) win::EnableMenuItem(m, win::SC_SIZE, win::MF_BYCOMMAND | win::MF_GRAYED);
    };
    // Opens the window menu by keyboard, cancels it with Escape and returns the item states seen
    // at WM_INITMENUPOPUP. Clearing the log first keeps the counts to one opening.
    auto openAndCancel = [&] {
        seen.clear();
        Script script;
        script.Then([] { Key(win::VK_ESCAPE); });
        // SC_KEYMENU with a space in lParam means Alt+Space, the window menu, and not a letter of
        // the menu bar.
        win::PostMessage(h, win::WM_SYSCOMMAND, win::SC_KEYMENU, ' ');
        Pump();
        EXPECT_FALSE(script.overran);
        auto inits = Of(win::WM_INITMENUPOPUP);
        EXPECT_EQ(inits.size(), 1u);
        // An empty result makes the caller's size check stop the test before any state is indexed.
        return inits.empty() ? std::vector<win::UINT>{} : inits[0].states;
    };
    auto grey = [](win::UINT st) { return (st & win::MF_GRAYED) != 0; };
    // Positions: Restore, Move, Size, Minimize, Maximize, -, Close.
    auto normal = openAndCancel();
    ASSERT_EQ(normal.size(), 7u);
    // A window in its normal state has nothing to restore, so Restore is the one grey command
    // here.
    EXPECT_TRUE(grey(normal[0]));
    EXPECT_FALSE(grey(normal[1]));
    EXPECT_FALSE(grey(normal[2])) << "states are set before WM_INITMENUPOPUP";
    EXPECT_FALSE(grey(normal[3]));
    EXPECT_FALSE(grey(normal[4]));
    EXPECT_FALSE(grey(normal[6]));
    // Read after the menu has closed: the update comes before the callback, so the callback has
    // the last word.
    EXPECT_TRUE(grey(win::GetMenuState(sys, win::SC_SIZE, win::MF_BYCOMMAND)))
        << "the program's greying stays";

    win::ShowWindow(h, win::SW_MAXIMIZE);
    auto maximized = openAndCancel();
    ASSERT_EQ(maximized.size(), 7u);
    // Maximizing swaps the roles: Restore becomes available, while Move, Size and Maximize go
    // grey.
    EXPECT_FALSE(grey(maximized[0]));
    EXPECT_TRUE(grey(maximized[1]));
    EXPECT_TRUE(grey(maximized[2]));
    EXPECT_FALSE(grey(maximized[3]));
    EXPECT_TRUE(grey(maximized[4]));

    win::ShowWindow(h, win::SW_MINIMIZE);
    auto minimized = openAndCancel();
    ASSERT_EQ(minimized.size(), 7u);
    EXPECT_FALSE(grey(minimized[0]));
    EXPECT_TRUE(grey(minimized[3]));
    // Maximize was grey at the last opening, so the update has to enable items as well as grey
    // them.
    EXPECT_FALSE(grey(minimized[4]));
    // The one command is the SC_KEYMENU posted to open the menu; the log covers the last opening
    // alone.
    EXPECT_EQ(Of(win::WM_SYSCOMMAND).size(), 1u) << "a cancelled menu sends no command after SC_KEYMENU";
}

TEST_F(MenuTest, ApplicationItemOfTheWindowMenuPostsItsCommand) {
    win::HWND h = MakeHost();
    win::HMENU sys = win::GetSystemMenu(h, win::FALSE);
    // Goes into this window's own copy, which is the menu that opens.
    win::AppendMenu(sys, win::MF_STRING, 0x120, "&About");
    Script script;
    script.Then([] { Key('A'); });
    win::PostMessage(h, win::WM_SYSCOMMAND, win::SC_KEYMENU, ' ');
    Pump();
    auto cmds = Of(win::WM_SYSCOMMAND);
    ASSERT_EQ(cmds.size(), 2u);
    // The first command is SC_KEYMENU, the second the item's own id. An item of the window menu
    // reports through WM_SYSCOMMAND even when the program added it.
    EXPECT_EQ(cmds[1].wp, 0x120u);
}

// ---- Popup geometry and the messages of the loop ----------------------------------------------------------

TEST_F(MenuTest, OwnerDrawnPopupIsMeasuredWithTheCheckRoomAndColumnGap) {
    win::HWND h = MakeHost();
    win::HMENU m = win::CreatePopupMenu();
    // Widths 50 and 70 in the first column, 30 after a break; every item 20 high.
    win::AppendMenu(m, win::MF_OWNERDRAW, 1, reinterpret_cast<win::LPCSTR>(std::uintptr_t{50}));
    win::AppendMenu(m, win::MF_OWNERDRAW, 2, reinterpret_cast<win::LPCSTR>(std::uintptr_t{70}));
    win::AppendMenu(m, win::MF_OWNERDRAW | win::MF_MENUBREAK, 3,
                    reinterpret_cast<win::LPCSTR>(std::uintptr_t{30}));
    onMeasure = [](win::MEASUREITEMSTRUCT* mi) {
        mi->itemWidth = static_cast<win::UINT>(mi->itemData);
        mi->itemHeight = 20;
    };
    struct Drawn {
        win::UINT id;
        win::RECT rc;
        win::HWND dcWindow;
    };
    std::vector<Drawn> drawn;
    // The DC's window is looked up during the drawing, since the DC belongs to the popup and may
    // not outlive it.
    onDraw = [&](win::DRAWITEMSTRUCT* di) {
        drawn.push_back(Drawn{di->itemID, di->rcItem, win::WindowFromDC(di->hDC)});
    };
    win::RECT wr{}, cr{};
    win::POINT clientOrigin{};
    win::HWND popup = nullptr;
    Script script;
    script.Then([&] {
        auto p = Popups();
        if (p.size() != 1) return;
        popup = p[0];
        win::GetWindowRect(popup, &wr);
        win::GetClientRect(popup, &cr);
        win::ClientToScreen(popup, &clientOrigin);
        Key(win::VK_ESCAPE);
    });
    // Returns when the menu has closed, so the script above has to measure the popup from inside
    // the loop.
    win::TrackPopupMenu(m, win::TPM_RETURNCMD, 200, 150, 0, h, nullptr);
    ASSERT_TRUE(popup);
    const int frame = win::kPopupMenuFrame;
    // The sums below use a plain 3 for the frame; a changed constant stops the test here, before
    // they mislead.
    ASSERT_EQ(frame, 3);
    // The first column is as wide as its widest item, 70, plus 12 for the check mark; then a gap
    // of 4, the second column of 30 + 12, and the frame on both sides: 82 + 4 + 42 + 6 = 134.
    EXPECT_EQ(wr.right - wr.left, (70 + 12) + 4 + (30 + 12) + 2 * 3);
    // The taller column decides: two items of 20 and the frame above and below make 46.
    EXPECT_EQ(wr.bottom - wr.top, 2 * 20 + 2 * 3);
    EXPECT_EQ(clientOrigin.x - wr.left, 3);
    EXPECT_EQ(clientOrigin.y - wr.top, 3);
    EXPECT_EQ(cr.right, 82 + 4 + 42);
    ASSERT_GE(drawn.size(), 3u);
    // Both items of the first column get its full width of 82, although the first measured just
    // 50. The third starts after the gap at 82 + 4 = 86, back at the top, and ends at 86 + 42 =
    // 128.
    const win::RECT expected[] = {{0, 0, 82, 20}, {0, 20, 82, 40}, {86, 0, 128, 20}};
    // Looks at the first three drawings; further ones from a repaint are allowed.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(drawn[i].id, i + 1);
        EXPECT_EQ(drawn[i].rc, expected[i]) << i;
        EXPECT_EQ(drawn[i].dcWindow, popup) << "items draw on the popup's own DC";
    }
    win::DestroyMenu(m);
}

TEST_F(MenuTest, LoopReportsSelectionIdleAndEndInOrder) {
    win::HWND h = MakeHost();
    win::HMENU sub = win::CreatePopupMenu();
    win::AppendMenu(sub, win::MF_STRING, 21, "Deep");
    win::HMENU m = win::CreatePopupMenu();
    win::AppendMenu(m, win::MF_STRING, 11, "&One");
    win::AppendMenu(m, win::MF_STRING | win::MF_GRAYED, 12, "&Two");
    win::AppendMenu(m, win::MF_POPUP, reinterpret_cast<win::UINT_PTR>(sub), "&More");
    Script script;
    // The keys walk down over One, the grey Two and More; then Right enters the sub-menu and
    // selects Deep, and Return chooses it. A grey item can be selected, so three presses of Down
    // are needed.
    script.Then([] { Key(win::VK_DOWN); });
    script.Then([] { Key(win::VK_DOWN); });
    script.Then([] { Key(win::VK_DOWN); });
    script.Then([] { Key(win::VK_RIGHT); });
    script.Then([] { Key(win::VK_RETURN); });
    // With TPM_RETURNCMD the chosen id is the return value, here 21 from the sub-menu.
    const win::BOOL cmd = win::TrackPopupMenu(m, win::TPM_RETURNCMD, 200, 150, 0, h, nullptr);
    EXPECT_FALSE(script.overran);
    EXPECT_EQ(cmd, 21);

    std::vector<win::UINT> order;
    for (const Seen& s : seen) order.push_back(s.msg);
    ASSERT_FALSE(order.empty());
    // HostProc also logs WM_INITMENU and WM_ENTERMENULOOP, so this checks that neither came ahead
    // of the first popup's message.
    EXPECT_EQ(order.front(), win::WM_INITMENUPOPUP);
    EXPECT_EQ(order[order.size() - 2], win::WM_MENUSELECT);
    EXPECT_EQ(order.back(), win::WM_EXITMENULOOP);

    struct Sel {
        win::UINT idOrPos;
        win::UINT flags;
        win::HMENU menu;
    };
    std::vector<Sel> sels;
    // Takes each message apart: the id or position in the low word of wParam, the flags in the
    // high word, the menu in lParam.
    for (const Seen& s : Of(win::WM_MENUSELECT))
        sels.push_back(Sel{win::LOWORD(static_cast<win::DWORD>(s.wp)),
                           win::HIWORD(static_cast<win::DWORD>(s.wp)), reinterpret_cast<win::HMENU>(s.lp)});
    // Four selections by key (One, Two, More, Deep) and one that marks the end.
    ASSERT_EQ(sels.size(), 5u);
    EXPECT_EQ(sels[0].idOrPos, 11u);
    EXPECT_EQ(sels[0].menu, m);
    EXPECT_EQ(sels[0].flags & win::MF_HILITE, win::MF_HILITE);
    EXPECT_EQ(sels[1].idOrPos, 12u);
    EXPECT_EQ(sels[1].flags & win::MF_GRAYED, win::MF_GRAYED);
    EXPECT_EQ(sels[2].idOrPos, 2u) << "an item with a sub-menu is named by its position";
    EXPECT_EQ(sels[2].flags & win::MF_POPUP, win::MF_POPUP);
    EXPECT_EQ(sels[3].idOrPos, 21u);
    EXPECT_EQ(sels[3].menu, sub);
    // Flags of 0xFFFF with a null menu tell the window that no item is selected any more, so a
    // program can clear its status text.
    EXPECT_EQ(sels[4].flags, 0xFFFFu) << "the loop's end";
    EXPECT_EQ(sels[4].menu, nullptr);

    auto idles = Of(win::WM_ENTERIDLE);
    // Each of the five script steps runs while the loop waits for input, so there are at least as
    // many idle messages.
    ASSERT_GE(idles.size(), 5u) << "once per wait";
    for (const Seen& s : idles) {
        EXPECT_EQ(s.wp, win::MSGF_MENU);
        EXPECT_EQ(s.lpClass, win::kPopupMenuClass);
    }
    // Destroys the sub-menu along with its parent.
    win::DestroyMenu(m);
}

TEST_F(MenuTest, ItemInformationReadsAndChangesEachMember) {
    win::HMENU sub = win::CreatePopupMenu();
    win::HMENU m = win::CreatePopupMenu();
    win::AppendMenu(m, win::MF_STRING | win::MF_CHECKED, 7, "&Open\tCtrl+O");
    win::AppendMenu(m, win::MF_SEPARATOR, 0, nullptr);
    win::AppendMenu(m, win::MF_POPUP | win::MF_GRAYED, reinterpret_cast<win::UINT_PTR>(sub), "Recent");

    char buf[8];
    win::MENUITEMINFO mi;
    mi.fMask = win::MIIM_STRING | win::MIIM_ID | win::MIIM_STATE | win::MIIM_FTYPE;
    mi.dwTypeData = buf;
    // On the way in, cch is the room in the buffer including the terminator; on the way out, the
    // number of characters without it. Eight bytes hold 7 characters, which cuts "&Open\tCtrl+O"
    // after the C.
    mi.cch = sizeof buf;
    ASSERT_TRUE(win::GetMenuItemInfo(m, 7, win::FALSE, &mi));
    EXPECT_STREQ(buf, "&Open\tC") << "cut to the buffer";
    EXPECT_EQ(mi.cch, 7u);
    EXPECT_EQ(mi.wID, 7u);
    EXPECT_EQ(mi.fState, win::MFS_CHECKED);
    EXPECT_EQ(mi.fType, win::MFT_STRING);

    win::MENUITEMINFO len;
    len.fMask = win::MIIM_STRING;
    ASSERT_TRUE(win::GetMenuItemInfo(m, 0, win::TRUE, &len));
    // "&Open" is 5, the tab 1 and "Ctrl+O" 6, together 12. A caller asks like this first to learn
    // how large a buffer it needs.
    EXPECT_EQ(len.cch, 12u) << "without a buffer: the length";

    win::MENUITEMINFO sep;
    sep.fMask = win::MIIM_FTYPE | win::MIIM_DATA | win::MIIM_STATE;
    ASSERT_TRUE(win::GetMenuItemInfo(m, 1, win::TRUE, &sep));
    EXPECT_EQ(sep.fType, win::MFT_SEPARATOR);
    EXPECT_EQ(sep.dwItemData, 0u);

    win::MENUITEMINFO popup;
    popup.fMask = win::MIIM_SUBMENU | win::MIIM_STATE | win::MIIM_ID;
    ASSERT_TRUE(win::GetMenuItemInfo(m, 2, win::TRUE, &popup));
    EXPECT_EQ(popup.hSubMenu, sub);
    EXPECT_EQ(popup.fState & win::MFS_GRAYED, win::MFS_GRAYED);

    win::MENUITEMINFO change;
    change.fMask = win::MIIM_STRING | win::MIIM_DATA | win::MIIM_STATE;
    // The member is not const because the same structure is used for reading text out; setting an
    // item just reads it.
    change.dwTypeData = const_cast<win::LPSTR>("&Close");
    change.dwItemData = 0x55;
    // The state is replaced as a whole and not merged, so MFS_CHECKED is lost unless it is given
    // again. The id is not in the mask, so the item stays number 7.
    change.fState = win::MFS_DEFAULT;
    ASSERT_TRUE(win::SetMenuItemInfo(m, 7, win::FALSE, &change));
    EXPECT_EQ(win::GetMenuText(m, 0), "&Close");
    EXPECT_EQ(win::GetMenuItemData(m, 0), 0x55u);
    EXPECT_EQ(win::GetMenuState(m, 0, win::MF_BYPOSITION), win::MF_DEFAULT)
        << "the check went with the new state";
    // No item has id 99, and position 5 lies past the three items; both calls report failure.
    EXPECT_FALSE(win::SetMenuItemInfo(m, 99, win::FALSE, &change));
    EXPECT_FALSE(win::GetMenuItemInfo(m, 5, win::TRUE, &mi));

    // ModifyMenu replaces the item: a sub-menu it no longer holds is destroyed.
    ASSERT_TRUE(win::ModifyMenu(m, 2, win::MF_BYPOSITION | win::MF_STRING, 9, "Plain"));
    EXPECT_FALSE(win::IsMenu(sub));
    EXPECT_EQ(win::GetMenuItemID(m, 2), 9u);
    EXPECT_EQ(win::GetMenuText(m, 2), "Plain");
    // No item has id 42, so there is nothing to modify.
    EXPECT_FALSE(win::ModifyMenu(m, 42, win::MF_BYCOMMAND, 1, "x"));

    win::MENUITEMINFO ins;
    ins.fMask = win::MIIM_FTYPE | win::MIIM_ID | win::MIIM_STRING;
    ins.fType = win::MFT_STRING;
    ins.wID = 3;
    ins.dwTypeData = const_cast<win::LPSTR>("First");
    // TRUE makes the 0 a position, so the item goes in front and the others move down by one,
    // giving four.
    ASSERT_TRUE(win::InsertMenuItem(m, 0, win::TRUE, &ins));
    EXPECT_EQ(win::GetMenuItemID(m, 0), 3u);
    EXPECT_EQ(win::GetMenuItemCount(m), 4);
    win::DestroyMenu(m);
}

// Static because the hook is a plain function without a context argument. The class is kept as a
// number, since it may be an atom that must not be read as a string.
std::vector<std::uintptr_t>& HookedClasses() {
    static std::vector<std::uintptr_t> v;
    return v;
}
// Notes the class of every window about to be created and passes each call on, so the hook does
// not block a creation.
win::LRESULT RecordClassHook(int code, win::WPARAM wp, win::LPARAM lp) {
    if (code == win::HCBT_CREATEWND) {
        auto* cbt = reinterpret_cast<win::CBT_CREATEWND*>(lp);
        HookedClasses().push_back(reinterpret_cast<std::uintptr_t>(cbt->lpcs->lpszClass));
    }
    return win::CallNextHookEx(nullptr, code, wp, lp);
}

TEST_F(MenuTest, CreationHookSeesTheAtomOfSystemClasses) {
    win::HWND h = MakeHost();
    win::HMENU m = win::CreatePopupMenu();
    win::AppendMenu(m, win::MF_STRING, 1, "One");
    // The list outlives a single test, so it is emptied first.
    HookedClasses().clear();
    // Installed after the host window is made, which keeps that creation out of the list.
    win::HHOOK hook = win::SetWindowsHookEx(win::WH_CBT, &RecordClassHook, nullptr, 0);
    Script script;
    script.Then([] { Key(win::VK_ESCAPE); });
    win::TrackPopupMenu(m, win::TPM_RETURNCMD, 200, 150, 0, h, nullptr);
    win::HWND plain = win::CreateWindowEx(0, "MenuHost", "x", win::WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                          nullptr, nullptr);
    // Removed before the checks, so a failing ASSERT does not leave the hook installed for later
    // tests.
    win::UnhookWindowsHookEx(hook);
    // The popup's window first, then the plain window.
    ASSERT_EQ(HookedClasses().size(), 2u);
    // 0x8000 is 32768, the well-known atom of the menu class "#32768".
    EXPECT_EQ(HookedClasses()[0], 0x8000u) << "the popup-menu class by its atom";
    // Values below 0x10000 are atoms by the Win32 rule; anything from there up is a pointer to a
    // name.
    EXPECT_GE(HookedClasses()[1], 0x10000u) << "a program's class by its name";
    win::DestroyWindow(plain);
    win::DestroyMenu(m);
}

TEST_F(MenuTest, OwnerDrawnMenuBarItemsAreMeasuredAndDrawn) {
    win::HMENU bar = win::CreateMenu();
    win::HMENU drop = win::CreatePopupMenu();
    win::AppendMenu(drop, win::MF_STRING, 5, "Five");
    // The third argument already holds the drop-down menu, so the width for the measuring callback
    // travels in the fourth.
    win::AppendMenu(bar, win::MF_OWNERDRAW | win::MF_POPUP, reinterpret_cast<win::UINT_PTR>(drop),
                    reinterpret_cast<win::LPCSTR>(std::uintptr_t{61}));
    win::AppendMenu(bar, win::MF_OWNERDRAW, 4, reinterpret_cast<win::LPCSTR>(std::uintptr_t{37}));
    onMeasure = [](win::MEASUREITEMSTRUCT* mi) { mi->itemWidth = static_cast<win::UINT>(mi->itemData); };
    std::vector<win::RECT> drawn;
    onDraw = [&](win::DRAWITEMSTRUCT* di) {
        EXPECT_EQ(di->CtlType, win::ODT_MENU);
        // For a menu item hwndItem carries the menu's handle and not a window's, hence the cast.
        EXPECT_EQ(di->hwndItem, reinterpret_cast<win::HWND>(bar));
        drawn.push_back(di->rcItem);
    };
    win::HWND h = win::CreateWindowEx(0, "MenuHost", "bar", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 100,
                                      100, 400, 300, nullptr, bar, nullptr, nullptr);
    // Lets the window paint its frame, which is when the bar's items are drawn.
    Pump();
    win::RECT r0{}, r1{};
    ASSERT_TRUE(win::GetMenuItemRect(h, bar, 0, &r0));
    ASSERT_TRUE(win::GetMenuItemRect(h, bar, 1, &r1));
    // Measured width plus the check-mark room that every owner-drawn item gets.
    EXPECT_EQ(r0.right - r0.left, 61 + 12);
    EXPECT_EQ(r1.right - r1.left, 37 + 12);
    // Bar items stand next to each other without a gap.
    EXPECT_EQ(r1.left, r0.right);
    ASSERT_GE(drawn.size(), 2u);
    win::RECT wr;
    win::GetWindowRect(h, &wr);
    // GetMenuItemRect answers in screen coordinates, while drawing counts from the window's
    // corner, so the window's left edge is taken off before comparing.
    EXPECT_EQ(drawn[0].left, r0.left - wr.left) << "drawn in window coordinates";
    EXPECT_EQ(drawn[1].right - drawn[1].left, 37 + 12);
    win::DestroyWindow(h);
}

// All the items' rectangles from one layout are those GetMenuItemRect gives item by item, and
// positions past the end have none; owner-drawn items are measured once for the lot.
TEST_F(MenuTest, AllItemRectanglesMatchThoseAskedOneByOne) {
    struct Item {
        win::UINT flags;
        const char* text;
        std::uintptr_t measured = 0;  // owner-drawn: the width the window gives
    };
    struct Bar {
        const char* name;
        int width;
        std::vector<Item> items;
        // Whether the bar is too narrow for its items, so that the last one ends up on a lower
        // row.
        bool wraps = false;
    };
    const std::vector<Bar> bars = {
        {"plain", 400, {{win::MF_STRING, "&File"}, {win::MF_STRING, "&Edit"}, {win::MF_STRING, "&Help"}}},
        {"owner-drawn, mixed",
         400,
         {{win::MF_OWNERDRAW, nullptr, 61},
          {win::MF_SEPARATOR, nullptr},
          {win::MF_STRING, "&View"},
          {win::MF_BITMAP, nullptr},
          {win::MF_OWNERDRAW, nullptr, 23},
          {win::MF_STRING | win::MF_RIGHTJUSTIFY, "&Help"}}},
        {"wrapped",
         160,
         {{win::MF_OWNERDRAW, nullptr, 70},
          {win::MF_STRING, "&Channels"},
          {win::MF_OWNERDRAW, nullptr, 90},
          {win::MF_STRING, "&Window"},
          {win::MF_STRING | win::MF_RIGHTJUSTIFY, "&Help"}},
         true},
    };
    // Counts the measuring requests, which tells one layout from a layout per item.
    int measures = 0;
    onMeasure = [&](win::MEASUREITEMSTRUCT* mi) {
        ++measures;
        mi->itemWidth = static_cast<win::UINT>(mi->itemData);
    };
    for (const Bar& b : bars) {
        SCOPED_TRACE(b.name);
        win::HMENU bar = win::CreateMenu();
        int ownerDrawn = 0;
        for (const Item& it : b.items) {
            if (it.flags & win::MF_OWNERDRAW) {
                ++ownerDrawn;
                // All the items share id 1; the test addresses them by position, so the id does
                // not matter.
                win::AppendMenu(bar, it.flags, 1, reinterpret_cast<win::LPCSTR>(it.measured));
            } else {
                win::AppendMenu(bar, it.flags, 1, it.text);
            }
        }
        win::HWND h = win::CreateWindowEx(0, "MenuHost", "bar", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE,
                                          100, 100, b.width, 300, nullptr, bar, nullptr, nullptr);
        Pump();
        // Creating and painting the window has measured the items already; those requests must not
        // count.
        measures = 0;
        const std::vector<win::RECT> all = win::GetMenuItemRects(h, bar);
        // The mixed bar has two owner-drawn items and so expects exactly 2 requests, the plain bar
        // none.
        EXPECT_EQ(measures, ownerDrawn) << "one layout";
        ASSERT_EQ(all.size(), b.items.size());
        // On a single row the first and last items have the same top; on a wrapped bar the last
        // one lies lower.
        EXPECT_EQ(all.back().top > all.front().top, b.wraps);
        // Goes two positions past the end. For the plain bar with three items, positions 3 and 4
        // have to fail.
        for (win::UINT p = 0; p < b.items.size() + 2; ++p) {
            SCOPED_TRACE(p);
            win::RECT one{};
            const win::BOOL found = win::GetMenuItemRect(h, bar, p, &one);
            EXPECT_EQ(found != 0, p < all.size());
            // A failed call has to leave the rectangle at the zeros it started with.
            EXPECT_EQ(one, p < all.size() ? all[p] : win::RECT{});
        }
        win::DestroyWindow(h);
        win::DestroyMenu(bar);
    }
}

// A menu that is not the window's bar has no item rectangles, one at a time or all together.
TEST_F(MenuTest, MenuOfAnotherWindowHasNoItemRectangles) {
    win::HMENU bar = win::CreateMenu();
    win::AppendMenu(bar, win::MF_STRING, 1, "&File");
    win::HMENU loose = win::CreatePopupMenu();
    win::AppendMenu(loose, win::MF_STRING, 2, "&Open");
    win::HWND owner = win::CreateWindowEx(0, "MenuHost", "bar", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE,
                                          100, 100, 400, 300, nullptr, bar, nullptr, nullptr);
    win::HWND other = MakeHost();
    Pump();
    // Shows that the bar does have a rectangle with its own window, so the empty results below
    // come from the wrong pairing and not from an empty menu.
    ASSERT_EQ(win::GetMenuItemRects(owner, bar).size(), 1u);
    const struct {
        const char* name;
        win::HWND wnd;
        win::HMENU menu;
    } cases[] = {
        {"another window's bar", other, bar},
        {"no window", nullptr, bar},
        {"a popup menu that is not open", owner, loose},
        {"no menu", owner, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both functions have to agree: an empty list here, and FALSE with an untouched rectangle
        // from the single call.
        EXPECT_TRUE(win::GetMenuItemRects(c.wnd, c.menu).empty());
        win::RECT r{};
        EXPECT_FALSE(win::GetMenuItemRect(c.wnd, c.menu, 0, &r));
        EXPECT_EQ(r, win::RECT{});
    }
    win::DestroyWindow(owner);
    win::DestroyWindow(other);
    // The loose popup belongs to no window and no other menu, so it is destroyed by hand.
    win::DestroyMenu(loose);
}

// While a popup menu is open its items' rectangles are the popup's, on screen.
TEST_F(MenuTest, OpenPopupGivesAllItemRectanglesOnScreen) {
    win::HWND h = MakeHost();
    win::HMENU m = win::CreatePopupMenu();
    win::AppendMenu(m, win::MF_STRING, 1, "&One");
    win::AppendMenu(m, win::MF_SEPARATOR, 0, nullptr);
    win::AppendMenu(m, win::MF_STRING, 2, "&Two");
    std::vector<win::RECT> all, one;
    Script script;
    script.Then([&] {
        // Asked from inside the loop, as the popup is there to be measured only while the menu is
        // open.
        all = win::GetMenuItemRects(h, m);
        // Tries four positions for three items; the fourth has to fail and add nothing, or the two
        // lists would differ in length.
        for (win::UINT p = 0; p < 4; ++p) {
            win::RECT r{};
            // An open popup is found by its menu alone, so no window is given here, while the call
            // for all items names the host.
            if (win::GetMenuItemRect(nullptr, m, p, &r)) one.push_back(r);
        }
        Key(win::VK_ESCAPE);
    });
    win::TrackPopupMenu(m, win::TPM_RETURNCMD, 200, 150, 0, h, nullptr);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all, one);
    // The popup was asked for at x = 200, and the items begin inside its frame of 3, at 203.
    EXPECT_EQ(all[0].left, 200 + win::kPopupMenuFrame);
    // The same call that gave three rectangles during the loop gives none once the popup has
    // closed.
    EXPECT_TRUE(win::GetMenuItemRects(h, m).empty()) << "closed again";
    win::DestroyMenu(m);
}

TEST_F(MenuTest, PrintingTheFrameDrawsTheMenuBar) {
    win::HMENU bar = win::CreateMenu();
    win::AppendMenu(bar, win::MF_OWNERDRAW, 4, reinterpret_cast<win::LPCSTR>(std::uintptr_t{40}));
    onMeasure = [](win::MEASUREITEMSTRUCT* mi) { mi->itemWidth = 40; };
    std::vector<win::HDC> drawnOn;
    onDraw = [&](win::DRAWITEMSTRUCT* di) { drawnOn.push_back(di->hDC); };
    win::HWND h = win::CreateWindowEx(0, "MenuHost", "bar", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 100,
                                      100, 400, 300, nullptr, bar, nullptr, nullptr);
    Pump();
    // Pump has already painted the bar on the screen; dropping those entries leaves just what
    // WM_PRINT causes.
    drawnOn.clear();
    win::HDC screen = win::GetDC(nullptr);
    win::HDC mem = win::CreateCompatibleDC(screen);
    win::HBITMAP bmp = win::CreateCompatibleBitmap(screen, 400, 300);
    // A new memory DC holds a bitmap of one pixel, so one of the window's size is selected before
    // anything is drawn.
    win::HGDIOBJ old = win::SelectObject(mem, bmp);
    // PRF_NONCLIENT asks for the frame alone, and the menu bar is part of the frame.
    win::SendMessage(h, win::WM_PRINT, reinterpret_cast<win::WPARAM>(mem), win::PRF_NONCLIENT);
    ASSERT_EQ(drawnOn.size(), 1u);
    EXPECT_EQ(drawnOn[0], mem) << "the bar's items are drawn into the print DC";
    // The bitmap has to be out of the DC before it is deleted, so the old one goes back first.
    win::SelectObject(mem, old);
    win::DeleteObject(bmp);
    win::DeleteDC(mem);
    win::ReleaseDC(nullptr, screen);
    win::DestroyWindow(h);
}

}  // namespace
}  // namespace qorvel::test
