// Dropped files: DragAcceptFiles, the drop target under a point, WM_DROPFILES and the queries on
// its HDROP, through the presenter's injection path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/dragdrop.h"
#include "tests/support/win_support.h"

namespace {

using namespace win;

// Injects file drops through the presenter and checks which window gets WM_DROPFILES and what the
// queries on its HDROP return. Proc only records a drop in g_seen, so finishing it is left to the
// test, or to TearDown for entries still listed. Tests pump between DropFiles and reading g_seen,
// because the record appears only once the message is dispatched.
struct Seen {
    HWND window = nullptr;
    HDROP drop = nullptr;
};
// At namespace scope because Proc is a plain function with no access to the fixture; SetUp empties
// it for each test.
std::vector<Seen> g_seen;

LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DROPFILES) {
        g_seen.push_back({h, reinterpret_cast<HDROP>(wp)});  // the test reads it, then finishes it
        return 0;
    }
    return DefWindowProc(h, msg, wp, lp);
}

class DragDropTest : public qorvel::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        g_seen.clear();
        RegisterTestClass("DropHost", &Proc);
        top = CreateWindowEx(0, "DropHost", "top", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
        child = CreateWindowEx(0, "DropHost", "child", WS_CHILD | WS_VISIBLE, 10, 10, 100, 50, top, nullptr,
                               nullptr, nullptr);
        ASSERT_TRUE(top && child);
    }
    void TearDown() override {
        for (const Seen& s : g_seen) DragFinish(s.drop);
        WindowTest::TearDown();
    }
    static void Pump() {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    }
    HWND top = nullptr, child = nullptr;
};

TEST_F(DragDropTest, TheAcceptingWindowUnderThePointTakesTheDrop) {
    // The popup covers (100, 100) to (400, 300) and the child (110, 110) to (210, 160) on the
    // screen. So (115, 115) is in the child, and (300, 250) is in the top window only.
    struct Case {
        const char* name;
        bool topAccepts, childAccepts, childDisabled;
        POINT at;
        int expected;  // 0 none, 1 top, 2 child
    } cases[] = {
        {"nobody accepts", false, false, false, {150, 150}, 0},
        {"the child itself", true, true, false, {115, 115}, 2},
        {"the child's accepting parent", true, false, false, {115, 115}, 1},
        {"the top outside the child", false, true, false, {300, 250}, 0},
        {"a disabled child takes nothing", false, true, true, {115, 115}, 0},
        {"outside every window", true, true, false, {10, 10}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DragAcceptFiles(top, c.topAccepts);
        DragAcceptFiles(child, c.childAccepts);
        // The windows are shared by all cases, so the enabled state is set both ways each time.
        EnableWindow(child, c.childDisabled ? FALSE : TRUE);
        EXPECT_EQ((GetWindowLongPtr(child, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0, c.childAccepts);
        HWND want = c.expected == 0 ? nullptr : c.expected == 1 ? top : child;
        EXPECT_EQ(presenter::DropTargetAt(c.at), want);
        g_seen.clear();
        EXPECT_EQ(presenter::DropFiles(c.at, {"/tmp/x"}), want);
        Pump();
        if (want) {
            ASSERT_EQ(g_seen.size(), 1u);
            EXPECT_EQ(g_seen[0].window, want);
            DragFinish(g_seen[0].drop);
        } else {
            EXPECT_TRUE(g_seen.empty());
        }
        g_seen.clear();
        // Holds in every case: the drop was either finished above or never made.
        EXPECT_EQ(PendingDrops(), 0u);
    }
}

TEST_F(DragDropTest, QueriesReadTheNamesAndThePoint) {
    DragAcceptFiles(top, TRUE);
    // The names cover multi-byte UTF-8, plain ASCII and an empty string.
    const std::vector<std::string> files{"/srv/data/первый.csv", "/tmp/b", ""};
    EXPECT_EQ(presenter::DropFiles(POINT{250, 170}, {}), nullptr) << "an empty list drops nothing";
    ASSERT_EQ(presenter::DropFiles(POINT{250, 170}, files), top);
    Pump();
    ASSERT_EQ(g_seen.size(), 1u);
    HDROP drop = g_seen[0].drop;
    // The test finishes this drop itself, so TearDown must no longer find it.
    g_seen.clear();
    // The index 0xFFFFFFFF asks for the number of files; a null buffer with a real index asks for
    // the length in bytes without the terminator.
    EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0), 3u);
    char buf[64];
    for (UINT i = 0; i < files.size(); ++i) {
        EXPECT_EQ(DragQueryFile(drop, i, nullptr, 0), files[i].size());
        EXPECT_EQ(DragQueryFile(drop, i, buf, sizeof buf), files[i].size());
        EXPECT_EQ(std::string(buf), files[i]);
    }
    EXPECT_EQ(DragQueryFile(drop, 3, buf, sizeof buf), 0u);
    // A short buffer takes whole characters only: "/srv/data/п" is 12 bytes, "/srv/data/" 10.
    std::memset(buf, 'x', sizeof buf);
    // One of the 12 bytes goes to the terminator, which leaves 11: the two-byte "п" would need a
    // twelfth, so the copy stops after 10.
    EXPECT_EQ(DragQueryFile(drop, 0, buf, 12), 10u);
    EXPECT_EQ(std::string(buf), "/srv/data/");
    EXPECT_EQ(DragQueryFile(drop, 0, buf, 0), 0u);
    POINT pt;
    EXPECT_TRUE(DragQueryPoint(drop, &pt));
    // The screen point (250, 170) less the popup's client origin (100, 100); a popup without a
    // frame has its client area at its corner.
    EXPECT_EQ(pt, (POINT{150, 70}));
    DragFinish(drop);
    EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0), 0u) << "a finished drop is dead";
    EXPECT_FALSE(DragQueryPoint(drop, &pt));
    DragFinish(drop);  // twice is harmless
}

}  // namespace
