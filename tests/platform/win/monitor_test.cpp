// Several monitors: finding the monitor of a point, rectangle or window, monitor facts, the
// enumeration with its clipping, and the system metrics of the virtual screen.
#include <gtest/gtest.h>

#include <limits>

#include "platform/gdi/system_table.h"
#include "tests/support/win_support.h"

using namespace win;
using qorvel::test::PlainProc;

namespace {

// The primary monitor, and a second one to its left that starts at the same height.
const RECT kPrimary{0, 0, 1920, 1080};
const RECT kPrimaryWork{0, 0, 1920, 1040};
// 56 rows shorter than the primary, so points at y 1024 to 1079 left of x 0 belong to no monitor.
// The nearest-monitor cases use that gap.
const RECT kLeft{-1280, 0, 0, 1024};
// The reserved strip is at the top here and at the bottom on the primary, so a mix-up of the two
// work areas shows.
const RECT kLeftWork{-1280, 24, 0, 1024};
// The extreme coordinates test the distance and area arithmetic, where differences no longer fit
// in a LONG.
constexpr LONG kMax = std::numeric_limits<LONG>::max();
constexpr LONG kMin = std::numeric_limits<LONG>::min();

// Two monitors that share the edge x = 0, with a handle for each. The handles belong to the list
// set here: a test that sets a new list must look them up again.
class Monitors : public qorvel::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        SetMonitors({{kPrimary, kPrimaryWork}, {kLeft, kLeftWork}});
        // Handles are obtained through a point well inside each monitor. With
        // MONITOR_DEFAULTTONULL a miss gives null, which the assertions below catch before a test
        // compares against it.
        primary = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL);
        left = MonitorFromPoint(POINT{-10, 10}, MONITOR_DEFAULTTONULL);
        ASSERT_NE(primary, nullptr);
        ASSERT_NE(left, nullptr);
        ASSERT_NE(primary, left);
    }
    HMONITOR primary = nullptr, left = nullptr;
};

TEST_F(Monitors, PointsAndRectanglesFindTheirMonitor) {
    struct PointCase {
        POINT pt;
        DWORD flags;
        int expect;  // 0 none, 1 primary, 2 left
    };
    // A point has no area, so it is either inside one monitor or the flag decides. Left and top
    // edges are inside, right and bottom edges outside: x 1919 is on the primary, 1920 is not.
    const PointCase points[] = {
        {{100, 100}, MONITOR_DEFAULTTONULL, 1},
        {{-1, 1023}, MONITOR_DEFAULTTONULL, 2},
        {{1919, 1079}, MONITOR_DEFAULTTONULL, 1},
        {{1920, 10}, MONITOR_DEFAULTTONULL, 0},    // right edge is outside
        {{-600, 1100}, MONITOR_DEFAULTTONULL, 0},  // below the left monitor
        {{-600, 1100}, MONITOR_DEFAULTTOPRIMARY, 1},
        {{-600, 1100}, MONITOR_DEFAULTTONEAREST, 2},
        {{-5, 1050}, MONITOR_DEFAULTTONEAREST, 1},  // 5 px from the primary, 27 px from the left one
        {{kMax, kMax}, MONITOR_DEFAULTTONEAREST, 1},
        {{kMin, kMin}, MONITOR_DEFAULTTONEAREST, 2},
    };
    // The tables hold small numbers in place of handles, which are not known until SetUp has run.
    auto expected = [&](int which) { return which == 0 ? nullptr : which == 1 ? primary : left; };
    for (const PointCase& c : points) {
        SCOPED_TRACE(testing::Message() << c.pt.x << "," << c.pt.y << " flags " << c.flags);
        EXPECT_EQ(MonitorFromPoint(c.pt, c.flags), expected(c.expect));
    }
    struct RectCase {
        RECT r;
        DWORD flags;
        int expect;
    };
    // The monitor with the larger overlap wins. From x -100 to 300 the parts are 100 and 300 wide,
    // so the primary is chosen. The rectangle over the whole range covers both: 1920 x 1080 =
    // 2073600 pixels against 1280 x 1024 = 1310720. An empty rectangle overlaps nothing and is
    // placed by distance, like a point.
    const RectCase rects[] = {
        {{-100, 10, 300, 50}, MONITOR_DEFAULTTONULL, 1},  // mostly on the primary
        {{-300, 10, 100, 50}, MONITOR_DEFAULTTONULL, 2},  // mostly on the left one
        {{-1000, 10, -1, 50}, MONITOR_DEFAULTTONULL, 2},
        {{3000, 10, 3100, 50}, MONITOR_DEFAULTTONULL, 0},
        {{3000, 10, 3100, 50}, MONITOR_DEFAULTTONEAREST, 1},
        {{-2000, 1500, -1900, 1600}, MONITOR_DEFAULTTONEAREST, 2},
        {{-2000, 1500, -1900, 1600}, MONITOR_DEFAULTTOPRIMARY, 1},
        {{kMin, kMin, kMax, kMax}, MONITOR_DEFAULTTONULL, 1},     // covers both: the larger part
        {{kMax, kMax, kMax, kMax}, MONITOR_DEFAULTTONEAREST, 1},  // empty, at the far corner
        {{kMin, 0, kMin, 0}, MONITOR_DEFAULTTONEAREST, 2},
    };
    for (const RectCase& c : rects) {
        SCOPED_TRACE(testing::Message()
                     << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom);
        EXPECT_EQ(MonitorFromRect(&c.r, c.flags), expected(c.expect));
    }
    RegisterTestClass("MonWnd", PlainProc);
    HWND w =
        CreateWindowEx(0, "MonWnd", "", WS_POPUP, -900, 200, 400, 300, nullptr, nullptr, nullptr, nullptr);
    // The window covers x -900 to -500, fully on the left monitor. It was never shown, so the
    // lookup does not depend on visibility.
    EXPECT_EQ(MonitorFromWindow(w, MONITOR_DEFAULTTONULL), left);
    // The two zeros are ignored because of SWP_NOSIZE; the window keeps its size and moves off
    // both monitors.
    SetWindowPos(w, nullptr, 5000, 5000, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(MonitorFromWindow(w, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), primary);
}

TEST_F(Monitors, InfoMetricsAndWorkAreaDescribeTheScreens) {
    MONITORINFO mi;
    ASSERT_TRUE(GetMonitorInfo(primary, &mi));
    EXPECT_EQ(mi.rcMonitor, kPrimary);
    EXPECT_EQ(mi.rcWork, kPrimaryWork);
    EXPECT_EQ(mi.dwFlags, MONITORINFOF_PRIMARY);
    ASSERT_TRUE(GetMonitorInfo(left, &mi));
    EXPECT_EQ(mi.rcMonitor, kLeft);
    EXPECT_EQ(mi.rcWork, kLeftWork);
    EXPECT_EQ(mi.dwFlags, 0u);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1280);
    EXPECT_EQ(GetSystemMetrics(SM_YVIRTUALSCREEN), 0);
    // The virtual screen is the box around all monitors: from -1280 to 1920 is 3200 wide, and the
    // taller monitor sets the height of 1080. SM_CXSCREEN and SM_CYSCREEN describe the primary
    // alone.
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1080);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    RECT work{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    // This call knows a single work area, that of the primary. For another monitor GetMonitorInfo
    // is needed.
    EXPECT_EQ(work, kPrimaryWork);

    // A new list: old handles stop working, a work area outside its monitor is clipped to it and an
    // empty monitor is ignored.
    SetMonitors({{RECT{0, 0, 1024, 768}, RECT{0, 0, 2000, 700}}, {RECT{5, 5, 5, 100}, RECT{}}});
    EXPECT_FALSE(GetMonitorInfo(primary, &mi));
    EXPECT_FALSE(GetMonitorInfo(left, &mi));
    // The handle is looked up afresh, since those from SetUp belong to the replaced list.
    ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONULL), &mi));
    // The requested width of 2000 is cut to the monitor's 1024; the height of 700 fits within 768
    // and stays.
    EXPECT_EQ(mi.rcWork, (RECT{0, 0, 1024, 700}));
    EXPECT_EQ(GetMonitors().size(), 1u);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1024);

    // Back to no list: one monitor that follows the screen size again.
    SetMonitors({});
    // With no list in force the screen size alone defines the monitor, so both the metrics and the
    // monitor rectangle must follow it.
    SetScreenSize(1600, 900);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1600);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1600);
    // The point is outside on both axes. The nearest-monitor flag still finds the only monitor,
    // while the same point with MONITOR_DEFAULTTONULL finds none at the end.
    HMONITOR only = MonitorFromPoint(POINT{-50, -50}, MONITOR_DEFAULTTONEAREST);
    ASSERT_TRUE(GetMonitorInfo(only, &mi));
    EXPECT_EQ(mi.rcMonitor, (RECT{0, 0, 1600, 900}));
    EXPECT_EQ(mi.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_EQ(MonitorFromPoint(POINT{-50, -50}, MONITOR_DEFAULTTONULL), nullptr);
}

// What the enumeration callback has been given, index by index in both vectors. The default limit
// is far above the two monitors in use, so it stops nothing unless a test lowers it.
struct MonitorsSeen {
    std::vector<HMONITOR> monitors;
    std::vector<RECT> rects;
    std::size_t stopAfter = 100;
};

// `data` carries the address of a MonitorsSeen on the caller's stack. That works because the
// enumeration makes its calls before it returns. The rectangle is copied, as the pointer is lent
// for one call only.
BOOL Collect(HMONITOR m, HDC, RECT* r, LPARAM data) {
    auto* seen = reinterpret_cast<MonitorsSeen*>(data);
    seen->monitors.push_back(m);
    seen->rects.push_back(*r);
    // The monitor is stored before the limit is compared, so a limit of 1 records one monitor and
    // then ends the enumeration.
    return seen->monitors.size() < seen->stopAfter ? TRUE : FALSE;
}

TEST_F(Monitors, EnumerationClipsToTheRectangleOrTheWindowOfADC) {
    MonitorsSeen all;
    EXPECT_TRUE(EnumDisplayMonitors(nullptr, nullptr, &Collect, reinterpret_cast<LPARAM>(&all)));
    // The order matters here and is that of the list given to SetMonitors.
    EXPECT_EQ(all.monitors, (std::vector<HMONITOR>{primary, left}));
    EXPECT_EQ(all.rects, (std::vector<RECT>{kPrimary, kLeft}));

    MonitorsSeen clipped;
    RECT clip{-10, 0, 10, 10};
    EXPECT_TRUE(EnumDisplayMonitors(nullptr, &clip, &Collect, reinterpret_cast<LPARAM>(&clipped)));
    // The clip from x -10 to 10 is split at the shared edge x = 0 into two pieces of 10 x 10,
    // still in screen coordinates.
    EXPECT_EQ(clipped.rects, (std::vector<RECT>{RECT{0, 0, 10, 10}, RECT{-10, 0, 0, 10}}));

    MonitorsSeen stopped;
    stopped.stopAfter = 1;
    // An enumeration cut short by its callback reports FALSE, the same result as a failed call.
    EXPECT_FALSE(EnumDisplayMonitors(nullptr, nullptr, &Collect, reinterpret_cast<LPARAM>(&stopped)));
    EXPECT_EQ(stopped.monitors.size(), 1u);

    // A window DC: only the monitors under the window, in its client coordinates.
    RegisterTestClass("MonWnd", PlainProc);
    HWND w = CreateWindowEx(0, "MonWnd", "", WS_POPUP | WS_VISIBLE, -100, 100, 300, 100, nullptr, nullptr,
                            nullptr, nullptr);
    HDC dc = GetDC(w);
    MonitorsSeen byDc;
    EXPECT_TRUE(EnumDisplayMonitors(dc, nullptr, &Collect, reinterpret_cast<LPARAM>(&byDc)));
    ReleaseDC(w, dc);
    EXPECT_EQ(byDc.monitors, (std::vector<HMONITOR>{primary, left}));
    // The popup covers x -100 to 200 on the screen and its client origin is at (-100, 100). The
    // part on the primary, x 0 to 200, becomes 100 to 300, and the part on the left monitor, x
    // -100 to 0, becomes 0 to 100.
    EXPECT_EQ(byDc.rects, (std::vector<RECT>{RECT{100, 0, 300, 100}, RECT{0, 0, 100, 100}}));
    EXPECT_FALSE(EnumDisplayMonitors(nullptr, nullptr, nullptr, 0));
}

}  // namespace
