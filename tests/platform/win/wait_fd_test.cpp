// File descriptors watched by every message wait: their callbacks run inside GetMessage,
// WaitMessage and MsgWaitForFileDescriptors, a before-wait callback can end a wait, and a closed
// descriptor is dropped instead of spinning the loop.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "tests/support/win_support.h"

using namespace win;
using qorvel::test::PlainProc;

namespace {

constexpr UINT kFromFd = WM_USER + 70;
constexpr UINT_PTR kSafetyTimer = 99;

class WaitFd : public qorvel::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterTestClass("WaitFdWnd", PlainProc);
        wnd = CreateWindowEx(0, "WaitFdWnd", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    }
    void TearDown() override {
        loop::RemoveWaitFd(fds[0]);
        if (fds[0] >= 0) ::close(fds[0]);
        if (fds[1] >= 0) ::close(fds[1]);
        WindowTest::TearDown();
    }
    // Watches the pipe: each readable byte posts kFromFd to the window, on the waiting thread.
    void Watch() {
        loop::AddWaitFd(fds[0], [this] {
            char c = 0;
            while (::read(fds[0], &c, 1) == 1) {
                ++callbacks;
                callbackThread = GetCurrentThreadId();
                PostMessage(wnd, kFromFd, static_cast<WPARAM>(c), 0);
            }
        });
    }
    // Writes one byte from another thread once the GUI thread had time to block.
    std::thread WriteLater(char c) {
        return std::thread([this, c] {
            ::usleep(30000);
            ssize_t n = ::write(fds[1], &c, 1);
            (void)n;
        });
    }

    HWND wnd = nullptr;
    int fds[2] = {-1, -1};
    int callbacks = 0;
    DWORD callbackThread = 0;
};

// Each kind of wait blocks on the watched descriptor too, and what its callback posts ends the wait.
TEST_F(WaitFd, EveryWaitRunsTheCallbackOfAReadableFd) {
    struct Case {
        const char* name;
        std::function<bool(HWND)> wait;  // true when the wait ended with the posted message available
    };
    const Case cases[] = {
        {"GetMessage",
         [](HWND) {
             MSG m;
             return GetMessage(&m, nullptr, 0, 0) > 0 && m.message == kFromFd;
         }},
        {"WaitMessage",
         [](HWND w) {
             WaitMessage();
             MSG m;
             return PeekMessage(&m, w, kFromFd, kFromFd, PM_REMOVE) != FALSE;
         }},
        {"MsgWaitForFileDescriptors",
         [](HWND w) {
             DWORD r = MsgWaitForFileDescriptors(0, nullptr, INFINITE, QS_ALLINPUT, 0);
             MSG m;
             return r == WAIT_OBJECT_0 && PeekMessage(&m, w, kFromFd, kFromFd, PM_REMOVE) != FALSE;
         }},
        {"GetMessage for one window",
         [](HWND w) {
             MSG m;
             return GetMessage(&m, w, 0, 0) > 0 && m.message == kFromFd;
         }},
    };
    Watch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callbacks = 0;
        SetTimer(wnd, kSafetyTimer, 5000, nullptr);  // a hang shows up as the timer instead
        std::thread writer = WriteLater('x');
        bool got = c.wait(wnd);
        writer.join();
        KillTimer(wnd, kSafetyTimer);
        EXPECT_TRUE(got);
        EXPECT_EQ(callbacks, 1);
        EXPECT_EQ(callbackThread, GetCurrentThreadId());
    }
}

// A before-wait callback that did work ends the wait without blocking; one that did nothing lets
// the wait block until its timeout. The readable callback of a silent fd never runs.
TEST_F(WaitFd, BeforeWaitRunsWhenTheLoopIsAboutToBlock) {
    int before = 0;
    bool postOnce = true;
    loop::AddWaitFd(
        fds[0], [this] { ++callbacks; },
        [&] {
            ++before;
            if (!postOnce) return false;
            postOnce = false;
            PostMessage(wnd, kFromFd, 1, 0);
            return true;
        });
    MSG m;
    ASSERT_GT(GetMessage(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, kFromFd);
    EXPECT_EQ(before, 1);
    // Nothing to do: the wait blocks (the before-wait callback ran) and times out.
    EXPECT_EQ(MsgWaitForFileDescriptors(0, nullptr, 20, QS_ALLINPUT, 0), WAIT_TIMEOUT);
    EXPECT_GE(before, 2);
    EXPECT_EQ(callbacks, 0);
}

// FlushDisplay runs the before-wait callbacks at once, as a wait about to block would, and nothing
// else: a message posted before it stays in the queue, undispatched, and a readable fd's callback
// does not run.
TEST_F(WaitFd, FlushDisplayRunsTheBeforeWaitCallbacksOnly) {
    int before = 0;
    loop::AddWaitFd(
        fds[0], [this] { ++callbacks; },
        [&] {
            ++before;
            return false;
        });
    PostMessage(wnd, kFromFd, 1, 0);
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    loop::FlushDisplay();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(callbacks, 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, kFromFd);
}

// Adding a watched fd again replaces its callbacks; removing reports whether it was watched; a
// callback may remove its own fd.
TEST_F(WaitFd, ReplacingAndRemovingFromInsideACallback) {
    int first = 0, second = 0;
    loop::AddWaitFd(fds[0], [&] { ++first; });
    loop::AddWaitFd(fds[0], [&] {
        ++second;
        EXPECT_TRUE(loop::RemoveWaitFd(fds[0]));
        PostMessage(wnd, kFromFd, 0, 0);
    });
    ASSERT_EQ(::write(fds[1], "a", 1), 1);
    MSG m;
    ASSERT_GT(GetMessage(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, kFromFd);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // Still readable, but no longer watched: the wait times out.
    EXPECT_EQ(MsgWaitForFileDescriptors(0, nullptr, 20, QS_ALLINPUT, 0), WAIT_TIMEOUT);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(loop::RemoveWaitFd(fds[0]));
}

// A watched fd closed behind the loop's back is dropped: its callback does not run over and over
// and the wait still times out normally.
TEST_F(WaitFd, ClosedFdIsDroppedInsteadOfSpinning) {
    int calls = 0;
    loop::AddWaitFd(fds[0], [&] { ++calls; });
    ::close(fds[0]);
    int closed = fds[0];
    fds[0] = -1;
    EXPECT_EQ(MsgWaitForFileDescriptors(0, nullptr, 20, QS_ALLINPUT, 0), WAIT_TIMEOUT);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(loop::RemoveWaitFd(closed));
}

// A program's idle hook that keeps the loop busy does not starve a watched fd.
TEST_F(WaitFd, IdleHookDoesNotStarveAWatchedFd) {
    Watch();
    int idle = 0;
    loop::SetIdleHook([&] {
        if (++idle == 1) {
            ASSERT_EQ(::write(fds[1], "c", 1), 1);
        } else if (idle > 1000) {
            PostQuitMessage(1);  // the fd was never served
        }
    });
    MSG m;
    BOOL got = GetMessage(&m, nullptr, 0, 0);
    loop::SetIdleHook(nullptr);
    ASSERT_GT(got, 0);
    EXPECT_EQ(m.message, kFromFd);
    EXPECT_EQ(callbacks, 1);
}

// On the test clock a watched fd that is ready is served before the clock jumps to the next timer.
TEST_F(WaitFd, ReadyFdComesBeforeTheTestClockJumps) {
    qorvel::test::TestClock clock;
    Watch();
    SetTimer(wnd, 5, 1000, nullptr);
    std::uint64_t start = clock.Now();
    ASSERT_EQ(::write(fds[1], "b", 1), 1);
    MSG m;
    ASSERT_GT(GetMessage(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, kFromFd);
    EXPECT_EQ(clock.Now(), start);
    ASSERT_GT(GetMessage(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(clock.Now(), start + 1000);
    KillTimer(wnd, 5);
}

}  // namespace
