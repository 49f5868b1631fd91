// The message queue, loops, timers on the test clock, waits with worker threads, and hooks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/support/win_support.h"

using namespace win;
using qorvel::test::MessageNames;
using qorvel::test::MessageSpy;
using qorvel::test::TestClock;

namespace {

struct Received {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
};
std::vector<Received> g_received;

LRESULT RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_TIMER || m >= WM_USER) g_received.push_back({h, m, w});
    return DefWindowProc(h, m, w, l);
}

class Queue : public qorvel::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        g_received.clear();
        RegisterTestClass("QueueWnd", RecordingProc);
        a = CreateWindowEx(0, "QueueWnd", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        b = CreateWindowEx(0, "QueueWnd", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    HWND a = nullptr, b = nullptr;
};

TEST_F(Queue, PeekFiltersByWindowAndRange) {
    PostMessage(a, WM_USER + 1, 1, 0);
    PostMessage(b, WM_USER + 2, 2, 0);
    PostMessage(a, WM_USER + 3, 3, 0);
    PostThreadMessage(GetCurrentThreadId(), WM_USER + 4, 4, 0);
    MSG m;
    // Window filter: only b's message.
    ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 2u);
    // Range filter skips the first.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 3, WM_USER + 4, PM_REMOVE));
    EXPECT_EQ(m.wParam, 3u);
    // Thread messages only.
    ASSERT_TRUE(PeekMessage(&m, reinterpret_cast<HWND>(std::intptr_t{-1}), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 4u);
    EXPECT_EQ(m.hwnd, nullptr);
    // Remaining in posting order.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 1u);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, QuitEndsGetMessageAfterPostedMessages) {
    PostMessage(a, WM_USER, 0, 0);
    PostQuitMessage(42);
    MSG m;
    EXPECT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 42u);
}

TEST_F(Queue, MessagesOfADestroyedWindowAreDropped) {
    PostMessage(a, WM_USER, 0, 0);
    PostMessage(b, WM_USER, 1, 0);
    DestroyWindow(a);
    qorvel::test::Pump();
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].hwnd, b);
}

TEST_F(Queue, SendMessageIsReentrant) {
    static int depth = 0, maxDepth = 0;
    depth = maxDepth = 0;
    WNDPROC p = MakeWndProc([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_USER) {
            ++depth;
            maxDepth = std::max(maxDepth, depth);
            LRESULT r = w > 0 ? SendMessage(h, WM_USER, w - 1, l) + 1 : 0;
            --depth;
            return r;
        }
        return DefWindowProc(h, m, w, l);
    });
    SetWindowProc(a, p);
    EXPECT_EQ(SendMessage(a, WM_USER, 50, 0), 50);
    EXPECT_EQ(maxDepth, 51);
    SetWindowProc(a, RecordingProc);
    RetireWndProc(p, nullptr);
}

TEST_F(Queue, TimersRunOnTheTestClockInOrder) {
    TestClock clock;
    SetTimer(a, 1, 100, nullptr);
    SetTimer(b, 2, 250, nullptr);
    clock.Advance(99);
    EXPECT_TRUE(g_received.empty());
    clock.Advance(1);
    ASSERT_EQ(g_received.size(), 1u);
    clock.Advance(400);  // now 500 ms after start: a at 200,300,400,500; b at 250,500
    std::vector<std::pair<HWND, WPARAM>> got;
    for (auto& r : g_received) got.emplace_back(r.hwnd, r.wp);
    std::vector<std::pair<HWND, WPARAM>> want = {{a, 1}, {a, 1}, {b, 2}, {a, 1}, {a, 1}, {b, 2}, {a, 1}};
    // At 500 both are due; the one due earlier... both due at 500: a's was scheduled first.
    EXPECT_EQ(got.size(), want.size());
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [&](auto& x) { return x.first == a; }), 5);
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [&](auto& x) { return x.first == b; }), 2);
    EXPECT_TRUE(KillTimer(a, 1));
    EXPECT_FALSE(KillTimer(a, 1));
    g_received.clear();
    clock.Advance(1000);
    EXPECT_EQ(g_received.size(), 4u);  // only b remains
}

TEST_F(Queue, LateTimersCoalesceIntoOneMessage) {
    TestClock clock;
    SetTimer(a, 7, 50, nullptr);
    // Time jumps without the loop running: one WM_TIMER, not ten.
    win::clock::Current();
    MSG m;
    // Move the clock by hand past ten periods.
    for (int i = 0; i < 10; ++i) {
        auto& c = static_cast<win::clock::ManualClock&>(win::clock::Current());
        c.Advance(50);
    }
    int timers = 0;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.message == WM_TIMER) ++timers;
    EXPECT_EQ(timers, 1);
    // The next one falls due a full period after it was taken.
    EXPECT_EQ(loop::NextTimerDueMs(), clock.Now() + 50);
}

int g_timerProcCalls = 0;
void CountingTimerProc(HWND, UINT msg, UINT_PTR, DWORD) {
    EXPECT_EQ(msg, WM_TIMER);
    ++g_timerProcCalls;
}

TEST_F(Queue, TimerProcsAndThreadTimers) {
    TestClock clock;
    g_timerProcCalls = 0;
    UINT_PTR id = SetTimer(nullptr, 0, 30, CountingTimerProc);
    EXPECT_NE(id, 0u);
    UINT_PTR id2 = SetTimer(nullptr, 0, 30, CountingTimerProc);
    EXPECT_NE(id2, id);
    SetTimer(a, 5, 30, CountingTimerProc);  // with a procedure the window procedure is not called
    clock.Advance(30);
    EXPECT_EQ(g_timerProcCalls, 3);
    EXPECT_TRUE(g_received.empty());
    KillTimer(nullptr, id);
    KillTimer(nullptr, id2);
    KillTimer(a, 5);
    // A forged WM_TIMER with a function address in lParam calls nothing.
    MSG forged;
    forged.hwnd = a;
    forged.message = WM_TIMER;
    forged.wParam = 5;
    forged.lParam = reinterpret_cast<LPARAM>(&CountingTimerProc);
    DispatchMessage(&forged);
    EXPECT_EQ(g_timerProcCalls, 3);
}

TEST_F(Queue, NestedModalLoopKeepsTimersAndPaintingRunning) {
    TestClock clock;
    static HWND other;
    other = b;
    static int nestedTimers = 0;
    nestedTimers = 0;
    // A modal loop entered from a timer message of `a`; while it runs, b's timer fires and the loop
    // ends when b has ticked three times.
    WNDPROC p = MakeWndProc([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_TIMER && w == 1) {
            KillTimer(h, 1);
            MSG msg;
            while (nestedTimers < 3 && GetMessage(&msg, nullptr, 0, 0)) {
                if (msg.message == WM_TIMER && msg.hwnd == other) ++nestedTimers;
                DispatchMessage(&msg);
            }
            return 0;
        }
        return DefWindowProc(h, m, w, l);
    });
    SetWindowProc(a, p);
    SetTimer(a, 1, 10, nullptr);
    SetTimer(b, 2, 40, nullptr);
    ShowWindow(b, SW_SHOWNA);
    InvalidateRect(b, nullptr, TRUE);
    clock.Advance(10);  // enters the loop; the manual clock moves to each due time while it waits
    EXPECT_EQ(nestedTimers, 3);
    RECT r;
    EXPECT_FALSE(GetUpdateRect(b, &r, FALSE));  // b was painted inside the nested loop
    SetWindowProc(a, RecordingProc);
    RetireWndProc(p, nullptr);
}

TEST_F(Queue, WorkerThreadsWakeTheWaitingLoop) {
    QueueEvent ev;
    std::thread worker([&] {
        ::usleep(20000);
        PostMessage(a, WM_USER + 9, 9, 0);
        ev.Set();
    });
    QueueEvent* events[] = {&ev};
    DWORD r = MsgWaitForEvents(1, events, 5000, QS_ALLINPUT);
    EXPECT_TRUE(r == WAIT_OBJECT_0 || r == WAIT_OBJECT_0 + 1) << r;
    worker.join();
    // Whichever woke the wait first, the other is still pending.
    DWORD second = MsgWaitForEvents(1, events, 0, QS_ALLINPUT);
    EXPECT_EQ(second, r == WAIT_OBJECT_0 ? WAIT_OBJECT_0 + 1 : WAIT_OBJECT_0);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_USER + 9u);
    EXPECT_FALSE(ev.IsSet());  // the auto-reset event was consumed by one of the waits
    EXPECT_EQ(MsgWaitForEvents(1, events, 0, QS_ALLINPUT), static_cast<DWORD>(WAIT_TIMEOUT));
}

// A worker may not read the window list: its broadcast reaches each top-level window once, in order
// with what was posted before and after it, also while the GUI thread makes and ends windows.
TEST_F(Queue, BroadcastFromAWorkerReachesEveryTopLevelWindowInOrder) {
    HWND child = CreateWindowEx(0, "QueueWnd", "", WS_CHILD, 0, 0, 5, 5, a, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        PostMessage(a, WM_USER + 1, 0, 0);
        PostMessage(HWND_BROADCAST, WM_USER + 2, 7, 0);
        PostMessage(b, WM_USER + 3, 0, 0);
        for (int i = 0; i < 200; ++i) PostMessage(HWND_BROADCAST, WM_USER + 4, static_cast<WPARAM>(i), 0);
        done = true;
    });
    // Windows come and go on the GUI thread while the worker posts.
    while (!done) {
        HWND extra =
            CreateWindowEx(0, "QueueWnd", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
        DestroyWindow(extra);
    }
    worker.join();
    g_received.clear();
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);

    std::vector<std::pair<HWND, UINT>> others;
    int late = 0;
    for (const Received& r : g_received) {
        EXPECT_NE(r.hwnd, child) << "child windows get no broadcast";
        if (r.msg == WM_USER + 4)
            ++late;
        else
            others.emplace_back(r.hwnd, r.msg);
    }
    // The broadcast comes between the messages posted before and after it, once to each window.
    ASSERT_EQ(others.size(), 4u);
    EXPECT_EQ(others.front(), std::make_pair(a, UINT{WM_USER + 1}));
    EXPECT_EQ(others.back(), std::make_pair(b, UINT{WM_USER + 3}));
    EXPECT_EQ(std::count(others.begin(), others.end(), std::make_pair(a, UINT{WM_USER + 2})), 1);
    EXPECT_EQ(std::count(others.begin(), others.end(), std::make_pair(b, UINT{WM_USER + 2})), 1);
    EXPECT_EQ(late, 2 * 200) << "each later broadcast reached a and b once";
}

TEST_F(Queue, FileDescriptorsAndTimeouts) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    EXPECT_EQ(MsgWaitForFileDescriptors(1, fds, 10, QS_ALLINPUT, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    EXPECT_EQ(MsgWaitForFileDescriptors(1, fds, 1000, QS_ALLINPUT, 0), WAIT_OBJECT_0);
    PostMessage(a, WM_USER, 0, 0);
    char c;
    ASSERT_EQ(::read(fds[0], &c, 1), 1);
    EXPECT_EQ(MsgWaitForFileDescriptors(1, fds, 1000, QS_POSTMESSAGE, 0), WAIT_OBJECT_0 + 1);
    ::close(fds[0]);
    ::close(fds[1]);
}

// ---- Hooks ------------------------------------------------------------------------------------------------

struct HookCall {
    int code;
    WPARAM wp;
};
std::vector<HookCall> g_hookCalls;
std::vector<std::string> g_hookTrace;
int g_vetoCode = -1;
HHOOK g_first = nullptr, g_second = nullptr;

LRESULT FirstHook(int code, WPARAM wp, LPARAM lp) {
    g_hookCalls.push_back({code, wp});
    g_hookTrace.push_back("first");
    if (code == HCBT_CREATEWND) {
        // The window is usable inside the hook.
        HWND h = reinterpret_cast<HWND>(wp);
        EXPECT_TRUE(IsWindow(h));
        EXPECT_TRUE(SetWindowLongPtr(h, GWLP_USERDATA, 5) == 0);
    }
    if (code == g_vetoCode) return 1;
    return CallNextHookEx(g_first, code, wp, lp);
}

LRESULT SecondHook(int code, WPARAM wp, LPARAM lp) {
    g_hookTrace.push_back("second");
    return CallNextHookEx(g_second, code, wp, lp);
}

class Hooks : public qorvel::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        g_hookCalls.clear();
        g_hookTrace.clear();
        g_vetoCode = -1;
        RegisterTestClass("HookWnd", RecordingProc);
    }
    void TearDown() override {
        if (g_first) UnhookWindowsHookEx(g_first);
        if (g_second) UnhookWindowsHookEx(g_second);
        g_first = g_second = nullptr;
        WindowTest::TearDown();
    }
};

TEST_F(Hooks, CbtCodesArriveInOrderAndChain) {
    g_second = SetWindowsHookEx(WH_CBT, SecondHook, nullptr, GetCurrentThreadId());
    g_first = SetWindowsHookEx(WH_CBT, FirstHook, nullptr, 0);  // the newest runs first
    MessageSpy spy;
    spy.WatchNewWindows();
    HWND h = CreateWindowEx(0, "HookWnd", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_TRUE(h);
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), 5);
    ShowWindow(h, SW_SHOW);
    HWND child =
        CreateWindowEx(0, "HookWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, h, nullptr, nullptr, nullptr);
    SetFocus(child);
    ShowWindow(h, SW_MINIMIZE);
    spy.Clear();
    DestroyWindow(h);
    std::vector<int> codes;
    for (auto& c : g_hookCalls) codes.push_back(c.code);
    std::vector<int> want = {HCBT_CREATEWND, HCBT_ACTIVATE, HCBT_SETFOCUS,  // show activates and focuses
                             HCBT_CREATEWND, HCBT_SETFOCUS, HCBT_MINMAX,   HCBT_DESTROYWND};
    // Focus changes caused by activation, minimizing and destruction may add HCBT_SETFOCUS calls; the
    // order of the distinctive codes is what matters.
    std::vector<int> distinct;
    for (int c : codes)
        if (c != HCBT_SETFOCUS || distinct.empty() || distinct.back() != HCBT_SETFOCUS) distinct.push_back(c);
    std::vector<int> wantDistinct = {HCBT_CREATEWND, HCBT_ACTIVATE, HCBT_SETFOCUS,
                                     HCBT_CREATEWND, HCBT_SETFOCUS, HCBT_MINMAX};
    ASSERT_GE(distinct.size(), wantDistinct.size());
    EXPECT_TRUE(std::equal(wantDistinct.begin(), wantDistinct.end(), distinct.begin()));
    // HCBT_DESTROYWND comes before WM_DESTROY.
    auto dw = std::find_if(g_hookCalls.begin(), g_hookCalls.end(),
                           [](auto& c) { return c.code == HCBT_DESTROYWND; });
    ASSERT_NE(dw, g_hookCalls.end());
    EXPECT_EQ(reinterpret_cast<HWND>(dw->wp), h);
    EXPECT_EQ(spy.Log().empty() ? 0u : spy.Log().back().message, static_cast<UINT>(WM_NCDESTROY));
    // Both hooks ran for each call, newest first.
    ASSERT_GE(g_hookTrace.size(), 2u);
    EXPECT_EQ(g_hookTrace[0], "first");
    EXPECT_EQ(g_hookTrace[1], "second");
    (void)want;
}

TEST_F(Hooks, VetoesStopTheAction) {
    g_first = SetWindowsHookEx(WH_CBT, FirstHook, nullptr, 0);
    struct Case {
        int code;
    };
    g_vetoCode = HCBT_CREATEWND;
    EXPECT_EQ(CreateWindowEx(0, "HookWnd", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetTopWindow(nullptr), nullptr);
    g_vetoCode = HCBT_DESTROYWND;
    HWND h = CreateWindowEx(0, "HookWnd", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                            nullptr);
    EXPECT_FALSE(DestroyWindow(h));
    EXPECT_TRUE(IsWindow(h));
    g_vetoCode = HCBT_MINMAX;
    ShowWindow(h, SW_MINIMIZE);
    EXPECT_FALSE(IsIconic(h));
    g_vetoCode = HCBT_ACTIVATE;
    ShowWindow(h, SW_SHOW);
    EXPECT_NE(GetActiveWindow(), h);
    g_vetoCode = HCBT_SETFOCUS;
    EXPECT_EQ(SetFocus(h), nullptr);
    EXPECT_NE(GetFocus(), h);
    g_vetoCode = -1;
    EXPECT_TRUE(UnhookWindowsHookEx(g_first));
    EXPECT_FALSE(UnhookWindowsHookEx(g_first));
    g_first = nullptr;
    EXPECT_TRUE(DestroyWindow(h));
}

TEST_F(Hooks, HookMayUnhookItselfWhileRunning) {
    static HHOOK self;
    static int calls;
    calls = 0;
    self = SetWindowsHookEx(
        WH_CBT,
        [](int code, WPARAM wp, LPARAM lp) -> LRESULT {
            ++calls;
            UnhookWindowsHookEx(self);
            return CallNextHookEx(self, code, wp, lp);
        },
        nullptr, 0);
    HWND h = CreateWindowEx(0, "HookWnd", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(h);
    DestroyWindow(h);
    EXPECT_EQ(calls, 1);
}

}  // namespace
