// Menus: the window menu (copies, entry points, item states), the popup geometry and the messages
// of the menu loop, item information, owner-drawn items.
#include <gtest/gtest.h>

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

void Key(win::UINT vk) {
    win::presenter::Key(vk, true);
    win::presenter::Key(vk, false);
}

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
    win::HWND popup = nullptr;     // WM_INITMENUPOPUP: none yet; WM_ENTERIDLE: lParam
    std::vector<win::UINT> states;  // WM_INITMENUPOPUP: GetMenuState of each item at that time
};

class MenuTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        win::RegisterStandardControls();
        Current() = this;
        RegisterTestClass("MenuHost", &HostProc, 0, win::GetSysColorBrush(win::COLOR_3DFACE));
    }
    void TearDown() override {
        WindowTest::TearDown();
        Current() = nullptr;
    }

    win::HWND MakeHost(win::DWORD style = win::WS_OVERLAPPEDWINDOW) {
        win::HWND h = win::CreateWindowEx(0, "MenuHost", "host", style | win::WS_VISIBLE, 100, 100, 400, 300, nullptr,
                                          nullptr, nullptr, nullptr);
        EXPECT_TRUE(h);
        win::SetActiveWindow(h);
        Pump();
        return h;
    }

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
        while ((h = win::FindWindowEx(nullptr, h, win::kPopupMenuClass, nullptr)) != nullptr)
            if (win::IsWindowVisible(h)) r.push_back(h);
        return r;
    }

    static MenuTest*& Current() {
        static MenuTest* c = nullptr;
        return c;
    }

    static win::LRESULT HostProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
        MenuTest* t = Current();
        if (t) {
            switch (m) {
                case win::WM_INITMENU:
                case win::WM_MENUSELECT:
                case win::WM_ENTERIDLE:
                case win::WM_SYSCOMMAND:
                case win::WM_COMMAND:
                case win::WM_ENTERMENULOOP:
                case win::WM_EXITMENULOOP: t->seen.push_back(Seen{m, w, l, nullptr, {}}); break;
                case win::WM_INITMENUPOPUP: {
                    Seen s{m, w, l, nullptr, {}};
                    auto menu = reinterpret_cast<win::HMENU>(w);
                    for (int i = 0; i < win::GetMenuItemCount(menu); ++i)
                        s.states.push_back(win::GetMenuState(menu, static_cast<win::UINT>(i), win::MF_BYPOSITION));
                    t->seen.push_back(s);
                    if (t->onInitPopup) t->onInitPopup(menu, win::HIWORD(static_cast<win::DWORD>(l)) != 0);
                    break;
                }
                case win::WM_MEASUREITEM:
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
                default: break;
            }
        }
        return win::DefWindowProc(h, m, w, l);
    }

    std::vector<Seen> seen;
    std::function<void(win::HMENU, bool)> onInitPopup;
    std::function<void(win::MEASUREITEMSTRUCT*)> onMeasure;
    std::function<void(win::DRAWITEMSTRUCT*)> onDraw;
};

// ---- The window menu ---------------------------------------------------------------------------------------

TEST_F(MenuTest, EachWindowGetsItsOwnCopyUntilItReverts) {
    win::HWND a = MakeHost();
    win::HWND b = MakeHost();
    win::HMENU ma = win::GetSystemMenu(a, win::FALSE);
    win::HMENU mb = win::GetSystemMenu(b, win::FALSE);
    ASSERT_TRUE(ma);
    ASSERT_TRUE(mb);
    EXPECT_NE(ma, mb);
    EXPECT_EQ(win::GetSystemMenu(a, win::FALSE), ma) << "the same copy on every call";

    const std::vector<win::UINT> ids{win::SC_RESTORE, win::SC_MOVE,     win::SC_SIZE, win::SC_MINIMIZE,
                                     win::SC_MAXIMIZE, 0,               win::SC_CLOSE};
    ASSERT_EQ(win::GetMenuItemCount(ma), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(win::GetMenuItemID(ma, i), ids[static_cast<std::size_t>(i)]) << i;
    EXPECT_TRUE(win::GetMenuState(ma, 5, win::MF_BYPOSITION) & win::MF_SEPARATOR);
    EXPECT_EQ(win::GetMenuText(ma, 6), "&Close\tAlt+F4");

    // A change to one copy stays in that copy.
    win::AppendMenu(ma, win::MF_STRING, 0x100, "About\tF1");
    EXPECT_EQ(win::GetMenuItemCount(ma), 8);
    EXPECT_EQ(win::GetMenuItemCount(mb), 7);

    EXPECT_EQ(win::GetSystemMenu(a, win::TRUE), nullptr);
    EXPECT_FALSE(win::IsMenu(ma)) << "reverting destroys the copy";
    win::HMENU fresh = win::GetSystemMenu(a, win::FALSE);
    EXPECT_TRUE(win::IsMenu(fresh));
    EXPECT_EQ(win::GetMenuItemCount(fresh), 7);

    win::DestroyWindow(b);
    win::GetSystemMenu(a, win::FALSE);
    EXPECT_FALSE(win::IsMenu(mb)) << "the copy of a destroyed window is freed";
}

TEST_F(MenuTest, WindowMenuDependsOnTheStyle) {
    win::HWND dialog = MakeHost(win::WS_CAPTION | win::WS_SYSMENU);
    win::HMENU m = win::GetSystemMenu(dialog, win::FALSE);
    ASSERT_TRUE(m);
    ASSERT_EQ(win::GetMenuItemCount(m), 3) << "a window that cannot be sized shows Move and Close";
    EXPECT_EQ(win::GetMenuItemID(m, 0), win::SC_MOVE);
    EXPECT_EQ(win::GetMenuItemID(m, 2), win::SC_CLOSE);

    win::HWND bare = MakeHost(win::WS_CAPTION);
    EXPECT_EQ(win::GetSystemMenu(bare, win::FALSE), nullptr) << "no WS_SYSMENU, no window menu";
    EXPECT_EQ(win::GetSystemMenu(nullptr, win::FALSE), nullptr);

    // A copy made while the window had WS_SYSMENU stays when the style is taken away.
    win::HWND host = MakeHost();
    win::HMENU copy = win::GetSystemMenu(host, win::FALSE);
    win::SetWindowLong(host, win::GWL_STYLE, static_cast<win::LONG>(win::GetWindowLong(host, win::GWL_STYLE) & ~static_cast<win::LONG>(win::WS_SYSMENU)));
    EXPECT_EQ(win::GetSystemMenu(host, win::FALSE), copy);
}

// Every way into the window menu opens it with the system-menu flag and posts the chosen command.
TEST_F(MenuTest, WindowMenuOpensFromEveryEntryPoint) {
    struct Case {
        const char* name;
        std::function<void(win::HWND)> open;
        bool atAnchor;  // drops from the icon (else at the cursor)
    };
    const win::POINT captionPoint{300, 110};
    const std::vector<Case> cases{
        {"icon click", [](win::HWND h) {
             win::RECT wr;
             win::GetWindowRect(h, &wr);
             win::POINT icon{wr.left + 12, wr.top + 12};
             ASSERT_EQ(win::SendMessage(h, win::WM_NCHITTEST, 0, win::MAKELPARAM(static_cast<win::WORD>(icon.x), static_cast<win::WORD>(icon.y))), win::HTSYSMENU);
             ClickAt(icon);
         }, true},
        {"Alt+Space", [](win::HWND) {
             win::presenter::Key(win::VK_MENU, true);
             Key(win::VK_SPACE);
             win::presenter::Key(win::VK_MENU, false);
         }, true},
        {"right click on the caption", [captionPoint](win::HWND h) {
             ASSERT_EQ(win::SendMessage(h, win::WM_NCHITTEST, 0, win::MAKELPARAM(static_cast<win::WORD>(captionPoint.x), static_cast<win::WORD>(captionPoint.y))), win::HTCAPTION);
             ClickAt(captionPoint, MouseButton::Right);
         }, false},
        {"WM_POPUPSYSTEMMENU", [captionPoint](win::HWND h) {
             win::presenter::MouseMove(captionPoint);
             win::PostMessage(h, win::WM_POPUPSYSTEMMENU, 0, win::MAKELPARAM(static_cast<win::WORD>(captionPoint.x), static_cast<win::WORD>(captionPoint.y)));
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        win::HWND h = MakeHost();
        win::HMENU sys = win::GetSystemMenu(h, win::FALSE);
        win::RECT popup{};
        const win::POINT expected = c.atAnchor ? win::SystemMenuAnchor(h) : captionPoint;
        Script script;
        script.Then([&] {
            auto p = Popups();
            if (p.size() == 1) win::GetWindowRect(p[0], &popup);
            Key('X');  // Ma&ximize
        });
        c.open(h);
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
        EXPECT_EQ(cmds.back().wp, win::SC_MAXIMIZE);
        EXPECT_TRUE(win::IsZoomed(h));
        win::DestroyWindow(h);
    }
}

TEST_F(MenuTest, WindowMenuItemsFollowTheWindowState) {
    win::HWND h = MakeHost();
    win::HMENU sys = win::GetSystemMenu(h, win::FALSE);
    // The program greys Size itself while the menu opens: that survives the state update.
    onInitPopup = [](win::HMENU m, bool system) {
        if (system) win::EnableMenuItem(m, win::SC_SIZE, win::MF_BYCOMMAND | win::MF_GRAYED);
    };
    auto openAndCancel = [&] {
        seen.clear();
        Script script;
        script.Then([] { Key(win::VK_ESCAPE); });
        win::PostMessage(h, win::WM_SYSCOMMAND, win::SC_KEYMENU, ' ');
        Pump();
        EXPECT_FALSE(script.overran);
        auto inits = Of(win::WM_INITMENUPOPUP);
        EXPECT_EQ(inits.size(), 1u);
        return inits.empty() ? std::vector<win::UINT>{} : inits[0].states;
    };
    auto grey = [](win::UINT st) { return (st & win::MF_GRAYED) != 0; };
    // Positions: Restore, Move, Size, Minimize, Maximize, -, Close.
    auto normal = openAndCancel();
    ASSERT_EQ(normal.size(), 7u);
    EXPECT_TRUE(grey(normal[0]));
    EXPECT_FALSE(grey(normal[1]));
    EXPECT_FALSE(grey(normal[2])) << "states are set before WM_INITMENUPOPUP";
    EXPECT_FALSE(grey(normal[3]));
    EXPECT_FALSE(grey(normal[4]));
    EXPECT_FALSE(grey(normal[6]));
    EXPECT_TRUE(grey(win::GetMenuState(sys, win::SC_SIZE, win::MF_BYCOMMAND)))
        << "the program's greying stays";

    win::ShowWindow(h, win::SW_MAXIMIZE);
    auto maximized = openAndCancel();
    ASSERT_EQ(maximized.size(), 7u);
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
    EXPECT_FALSE(grey(minimized[4]));
    EXPECT_EQ(Of(win::WM_SYSCOMMAND).size(), 1u) << "a cancelled menu sends no command after SC_KEYMENU";
}

TEST_F(MenuTest, ApplicationItemOfTheWindowMenuPostsItsCommand) {
    win::HWND h = MakeHost();
    win::HMENU sys = win::GetSystemMenu(h, win::FALSE);
    win::AppendMenu(sys, win::MF_STRING, 0x120, "&About");
    Script script;
    script.Then([] { Key('A'); });
    win::PostMessage(h, win::WM_SYSCOMMAND, win::SC_KEYMENU, ' ');
    Pump();
    auto cmds = Of(win::WM_SYSCOMMAND);
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[1].wp, 0x120u);
}

}  // namespace
}  // namespace qorvel::test
