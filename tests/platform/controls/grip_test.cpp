// A size grip is the bottom-right sizing corner of its top-level window.
#include <gtest/gtest.h>

#include "platform/controls/commctrl.h"
#include "platform/controls/scrollbar.h"
#include "tests/support/idle_script.h"
#include "tests/support/win_support.h"

namespace qorvel::test {
namespace {

using namespace win;

// Adds no handling of its own, so the sizing seen in the test is the default behaviour of a
// top-level window.
LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProc(h, m, w, l);
}

class Grip : public WindowTest {
protected:
    // The standard controls supply the SCROLLBAR class that the grip is made from, and the host
    // class has to exist before a test creates its window.
    void SetUp() override {
        WindowTest::SetUp();
        RegisterStandardControls();
        RegisterTestClass("GripHost", PlainProc, 0, GetSysColorBrush(COLOR_3DFACE));
    }
};

TEST_F(Grip, DraggingTheGripSizesTheTopLevelWindow) {
    HWND top = CreateWindowEx(0, "GripHost", "g", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300,
                              nullptr, nullptr, nullptr, nullptr);
    RECT cr;
    GetClientRect(top, &cr);
    // The grip fills the last 16 by 16 pixels of the client area, up to its bottom-right corner.
    HWND grip = CreateWindowEx(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP, cr.right - 16,
                               cr.bottom - 16, 16, 16, top, nullptr, nullptr, nullptr);
    ASSERT_TRUE(grip);
    Pump();
    // The middle of the grip, turned into screen coordinates because both WM_NCHITTEST and the
    // simulated mouse use them.
    POINT at{8, 8};
    ClientToScreen(grip, &at);
    EXPECT_EQ(
        SendMessage(grip, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y))),
        HTBOTTOMRIGHT);
    MessageSpy spy;
    spy.Watch(top);
    spy.Watch(grip);
    Script script;
    // The move and the release are queued before the press, since sizing runs its own message loop
    // until the button goes up and the test could not send them from outside.
    script.Then([at] { presenter::MouseMove(POINT{at.x + 30, at.y + 20}); });
    script.Then([at] {
        presenter::MouseButtonEvent(presenter::MouseButton::Left, false, POINT{at.x + 30, at.y + 20});
    });
    presenter::MouseMove(at);
    presenter::MouseButtonEvent(presenter::MouseButton::Left, true, at);
    Pump();
    EXPECT_FALSE(script.overran);
    RECT wr;
    GetWindowRect(top, &wr);
    // The drag of 30 by 20 is added to the original 400 by 300, while the left edge stays at 100.
    EXPECT_EQ(wr.right - wr.left, 430);
    EXPECT_EQ(wr.bottom - wr.top, 320);
    EXPECT_EQ(wr.left, 100) << "sized from the bottom-right corner";
    // The press on the grip must turn into a size command for the top-level window. The last
    // WM_SYSCOMMAND logged for that window decides the result.
    bool sized = false;
    for (const auto& m : spy.Log())
        if (m.hwnd == top && m.message == WM_SYSCOMMAND) sized = m.wParam == (SC_SIZE | WMSZ_BOTTOMRIGHT);
    EXPECT_TRUE(sized);
    GetWindowRect(grip, &wr);
    EXPECT_EQ(wr.right - wr.left, 16) << "the grip itself keeps its size";
}

}  // namespace
}  // namespace qorvel::test
