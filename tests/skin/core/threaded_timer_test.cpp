#include "skin/core/threaded_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/rtl/sysutils.h"
#include "framework/vcl/forms.h"
#include "platform/controls/menu.h"
#include "platform/sys/clock.h"
#include "platform/win/winuser.h"
#include "tests/support/pump.h"

namespace {

using namespace skin;
using Clock = std::chrono::steady_clock;

// Generous: the machine may be loaded; nothing here waits this long when the code is right.
constexpr auto kDeadline = std::chrono::seconds(20);

// Runs the application's message loop (the only place where ticks reach the handler) until
// `done` holds or the deadline passes; `step` runs between rounds (moving a test clock).
bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& step = {}) {
    return qorvel::test::PumpUntil(
        done,
        [&] {
            fw::Application->ProcessMessages();
            if (step) step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        kDeadline);
}

// Runs the loop for a while; used only where nothing may happen, so a slow machine cannot fail it.
void PumpFor(std::chrono::milliseconds span) {
    const auto end = Clock::now() + span;
    while (Clock::now() < end) {
        fw::Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::size_t ThreadCount() {
    // A sanitizer's runtime starts a helper thread of its own with the program's first thread:
    // let that happen before anything is counted.
    static const bool settled = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)settled;
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// Counts the ticks and where they ran; `action` runs inside the handler.
class Recorder : public fw::TObject {
public:
    void OnTick(fw::TObject* sender) {
        ++ticks;
        senders.push_back(sender);
        threads.push_back(std::this_thread::get_id());
        if (action) action();
    }
    fw::TNotifyEvent Handler() { return fw::TNotifyEvent(this, &Recorder::OnTick); }

    int ticks = 0;
    std::vector<fw::TObject*> senders;
    std::vector<std::thread::id> threads;
    std::function<void()> action;
};

class ThreadedTimer : public ::testing::Test {
protected:
    void SetUp() override {
        fw::InitApplicationObjects();
        // The GUI thread's message queue exists from its first look at it; wake-ups that workers
        // post before then would be lost.
        fw::Application->ProcessMessages();
    }
    void TearDown() override {
        // Leave the loop as it was found: no quit request, nothing queued.
        fw::Application->ProcessMessages();
        fw::Application->ClearTerminated();
    }
    Recorder rec;
};

// A timer driven by a test clock, so that each tick falls at a known clock time.
class ThreadedTimerOnTestClock : public ThreadedTimer {
protected:
    win::clock::ScopedManualClock clock_;
    win::clock::ManualClock& clock() { return clock_.clock(); }
    // Moves the clock in steps of `step` until the handler has run `ticks` times.
    bool AdvanceUntilTicks(int ticks, std::uint64_t step) {
        return PumpUntil([&] { return rec.ticks >= ticks; }, [&] { clock().Advance(step); });
    }
};

TEST_F(ThreadedTimer, HandlerRunsOnTheGuiThreadOnlyFromTheMessageLoop) {
    std::unique_ptr<TmvThreadedTimer> timer(new TmvThreadedTimer(nullptr));
    EXPECT_TRUE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 1000u);
    EXPECT_EQ(timer->ThreadPriority(), fw::tpNormal);
    ASSERT_NE(timer->WorkerThread(), nullptr);
    timer->SetThreadPriority(fw::tpHigher);
    EXPECT_EQ(timer->WorkerThread()->Priority(), fw::tpHigher);
    timer->Reset();
    EXPECT_EQ(timer->WorkerThread()->Priority(), fw::tpHigher);
    timer->SetInterval(5);
    timer->SetOnTimer(rec.Handler());

    // Without the loop no handler runs, however many intervals pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(rec.ticks, 0);

    ASSERT_TRUE(PumpUntil([&] { return rec.ticks >= 3; }));
    for (std::size_t i = 0; i < rec.threads.size(); ++i) {
        EXPECT_EQ(rec.threads[i], std::this_thread::get_id());
        EXPECT_EQ(rec.senders[i], timer.get());
    }
}

TEST_F(ThreadedTimerOnTestClock, NewIntervalAppliesFromTheNextWait) {
    std::unique_ptr<TmvThreadedTimer> timer(new TmvThreadedTimer(nullptr));
    timer->SetOnTimer(rec.Handler());
    timer->SetInterval(12);

    // The wait that began with the timer keeps its 1000 ms.
    clock().Advance(999);
    PumpFor(std::chrono::milliseconds(60));
    EXPECT_EQ(rec.ticks, 0);
    clock().Advance(1);
    ASSERT_TRUE(PumpUntil([&] { return rec.ticks == 1; }));

    // Each later wait begins when the tick returns and lasts 12 ms.
    for (int tick = 2; tick <= 4; ++tick) {
        clock().Advance(11);
        PumpFor(std::chrono::milliseconds(30));
        EXPECT_EQ(rec.ticks, tick - 1);
        clock().Advance(1);
        ASSERT_TRUE(PumpUntil([&] { return rec.ticks == tick; }));
    }
}

TEST_F(ThreadedTimerOnTestClock, NoHandlerRunsUnlessEnabledWithIntervalAndHandler) {
    struct Case {
        const char* name;
        bool enabled;
        std::uint32_t interval;
        bool handler;
    };
    const Case cases[] = {
        {"interval 0", true, 0, true},
        {"no handler", true, 12, false},
        {"disabled", false, 12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.ticks = 0;
        std::unique_ptr<TmvThreadedTimer> timer(new TmvThreadedTimer(nullptr));
        // A handler set and taken away again leaves a timer without one.
        timer->SetOnTimer(rec.Handler());
        if (!c.handler) timer->SetOnTimer(nullptr);
        timer->SetInterval(c.interval);
        timer->SetEnabled(c.enabled);
        for (int i = 0; i < 20; ++i) {
            clock().Advance(500);
            PumpFor(std::chrono::milliseconds(3));
        }
        EXPECT_EQ(rec.ticks, 0);

        // Supplying what was missing starts the ticks.
        timer->SetInterval(12);
        timer->SetEnabled(true);
        timer->SetOnTimer(rec.Handler());
        EXPECT_TRUE(AdvanceUntilTicks(1, 12));
    }
}

TEST_F(ThreadedTimerOnTestClock, DisablingInsideTheHandlerStopsTicksUntilEnabledAgain) {
    std::unique_ptr<TmvThreadedTimer> timer(new TmvThreadedTimer(nullptr));
    timer->SetOnTimer(rec.Handler());
    rec.action = [&] { timer->SetEnabled(false); };
    ASSERT_TRUE(AdvanceUntilTicks(1, 100));

    for (int i = 0; i < 20; ++i) {
        clock().Advance(500);
        PumpFor(std::chrono::milliseconds(3));
    }
    EXPECT_EQ(rec.ticks, 1);

    rec.action = nullptr;
    timer->SetEnabled(true);
    EXPECT_TRUE(AdvanceUntilTicks(3, 100));
}

TEST_F(ThreadedTimerOnTestClock, TickHandedOverBeforeDisablingOrFreeingIsDropped) {
    // Two timers due at the same clock time: whichever runs first stops the other, whose tick may
    // already be on its way to the GUI thread (in the same round of the loop, even).
    const std::function<void(std::unique_ptr<TmvThreadedTimer>&)> stops[] = {
        [](std::unique_ptr<TmvThreadedTimer>& t) { t->SetEnabled(false); },
        [](std::unique_ptr<TmvThreadedTimer>& t) { t.reset(); },
    };
    for (const auto& stop : stops) {
        SCOPED_TRACE(&stop == &stops[0] ? "disabled" : "freed");
        rec = Recorder();
        std::unique_ptr<TmvThreadedTimer> a(new TmvThreadedTimer(nullptr));
        std::unique_ptr<TmvThreadedTimer> b(new TmvThreadedTimer(nullptr));
        TmvThreadedTimer* first = a.get();
        rec.action = [&] { stop(rec.senders.back() == first ? b : a); };
        a->SetOnTimer(rec.Handler());
        b->SetOnTimer(rec.Handler());
        clock().Advance(1000);
        // Give both workers time to hand their ticks over before the loop runs them.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(PumpUntil([&] { return rec.ticks >= 1; }));
        PumpFor(std::chrono::milliseconds(50));
        EXPECT_EQ(rec.ticks, 1);
    }
}

class StepTimer : public TmvThreadedTimer {
public:
    StepTimer(fw::TComponent* owner, Recorder* rec) : TmvThreadedTimer(owner, true), rec_(rec) {}
    ~StepTimer() override { KillTimer(); }
    void TimeHandler() override { rec_->OnTick(this); }

private:
    Recorder* rec_;
};

TEST_F(ThreadedTimerOnTestClock, OwnHandlerTimerStartsDisabledAndTicksIntoTimeHandler) {
    fw::TComponent owner(nullptr);
    auto* timer = new StepTimer(&owner, &rec);
    EXPECT_FALSE(timer->Enabled());
    EXPECT_TRUE(timer->OnTimer().Assigned());
    EXPECT_EQ(timer->TimerOwner, &owner);
    EXPECT_FALSE(timer->HandlerBusy);

    clock().Advance(5000);
    PumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(rec.ticks, 0);

    timer->SetInterval(12);
    timer->SetEnabled(true);
    ASSERT_TRUE(AdvanceUntilTicks(2, 12));
    EXPECT_EQ(rec.senders[0], timer);
    // The owner frees the timer with itself.
}

TEST_F(ThreadedTimer, DestroyingWhileTheWorkerWaitsReturnsAndLeavesNoThread) {
    const std::size_t before = ThreadCount();
    auto* timer = new TmvThreadedTimer(nullptr);
    timer->SetInterval(1000000);
    timer->SetOnTimer(rec.Handler());
    EXPECT_EQ(ThreadCount(), before + 1);

    const auto start = Clock::now();
    delete timer;
    EXPECT_LT(Clock::now() - start, kDeadline);
    EXPECT_TRUE(PumpUntil([&] { return ThreadCount() == before; }));
    EXPECT_EQ(rec.ticks, 0);
}

TEST_F(ThreadedTimer, DestroyingWhileATickIsQueuedNeverRunsTheHandler) {
    const win::UINT wake = win::RegisterWindowMessage("FwWakeMainThread");
    auto* timer = new TmvThreadedTimer(nullptr);
    // The handler reads the timer: running it after the timer is gone would touch freed memory.
    rec.action = [&] { EXPECT_EQ(timer->Interval(), 1u); };
    timer->SetInterval(1);
    timer->SetOnTimer(rec.Handler());

    // A tick has been handed over once the GUI thread's wake-up message is there.
    win::MSG msg;
    const auto end = Clock::now() + kDeadline;
    bool queued = false;
    while (!(queued = win::PeekMessage(&msg, nullptr, wake, wake, win::PM_NOREMOVE)) && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(queued);

    delete timer;
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(rec.ticks, 0);
}

TEST_F(ThreadedTimer, HandlerMayFreeOrRestartItsOwnTimer) {
    const std::size_t before = ThreadCount();
    auto* timer = new TmvThreadedTimer(nullptr);
    rec.action = [&] {
        if (rec.ticks == 1) {
            timer->Reset();  // a fresh worker from inside the handler
        } else {
            delete timer;
            timer = nullptr;
        }
    };
    timer->SetInterval(1);
    timer->SetOnTimer(rec.Handler());
    ASSERT_TRUE(PumpUntil([&] { return timer == nullptr; }));
    EXPECT_EQ(rec.ticks, 2);
    EXPECT_TRUE(PumpUntil([&] { return ThreadCount() == before; }));
}

class ExceptionCatcher : public fw::TObject {
public:
    void OnException(fw::TObject*, const fw::Exception& e) { messages.push_back(e.Message()); }
    std::vector<std::string> messages;
};

TEST_F(ThreadedTimer, RaisingHandlerReachesTheApplicationAndTheTimerGoesOn) {
    ExceptionCatcher catcher;
    fw::Application->OnException = fw::TExceptionEvent(&catcher, &ExceptionCatcher::OnException);
    std::unique_ptr<TmvThreadedTimer> timer(new TmvThreadedTimer(nullptr));
    rec.action = [&] {
        if (rec.ticks == 1) throw fw::Exception("Step failed");
    };
    timer->SetInterval(2);
    timer->SetOnTimer(rec.Handler());
    const bool ok = PumpUntil([&] { return rec.ticks >= 3; });
    fw::Application->OnException = nullptr;
    ASSERT_TRUE(ok);
    ASSERT_EQ(catcher.messages.size(), 1u);
    EXPECT_EQ(catcher.messages[0], "Step failed");
}

TEST_F(ThreadedTimer, TicksStopWhileTheApplicationTerminates) {
    std::unique_ptr<TmvThreadedTimer> running(new TmvThreadedTimer(nullptr));
    running->SetInterval(2);
    running->SetOnTimer(rec.Handler());
    ASSERT_TRUE(PumpUntil([&] { return rec.ticks >= 1; }));

    fw::Application->Terminate();
    const int ticksBefore = rec.ticks;
    // The next tick finds the application terminating: it is dropped and the worker ends.
    EXPECT_TRUE(PumpUntil([&] { return running->WorkerThread()->Finished(); }));
    EXPECT_EQ(rec.ticks, ticksBefore);

    // A timer made now gets no worker and stays stopped.
    TmvThreadedTimer late(nullptr);
    EXPECT_EQ(late.WorkerThread(), nullptr);
    EXPECT_FALSE(late.Enabled());
    EXPECT_EQ(late.Interval(), 0u);
    late.SetOnTimer(rec.Handler());
    late.SetInterval(1);
    late.SetEnabled(true);
    EXPECT_EQ(late.WorkerThread(), nullptr);
}

// A worker that hands one call to the GUI thread without waiting for it.
class QueueingThread : public fw::TThread {
public:
    explicit QueueingThread(std::function<void()> call) : call_(std::move(call)) {}
    ~QueueingThread() override { WaitFor(); }

protected:
    void Execute() override { Queue(call_); }

private:
    std::function<void()> call_;
};

const char* OwnerClass() {
    static const char* name = [] {
        win::WNDCLASSEX wc;
        wc.lpfnWndProc = &win::DefWindowProc;
        wc.lpszClassName = "ModalLoopOwner";
        win::RegisterClassEx(&wc);
        return "ModalLoopOwner";
    }();
    return name;
}

// The modal loops of the window system, entered on a shown window; Esc ends each.
struct ModalLoop {
    const char* name;
    void (*run)(win::HWND);
};

const ModalLoop kModalLoops[] = {
    {"popup menu",
     [](win::HWND owner) {
         win::HMENU menu = win::CreatePopupMenu();
         win::AppendMenu(menu, win::MF_STRING, 1, "One");
         win::AppendMenu(menu, win::MF_STRING, 2, "Two");
         win::TrackPopupMenu(menu, win::TPM_RETURNCMD, 20, 20, 0, owner, nullptr);
         win::DestroyMenu(menu);
     }},
    {"keyboard move", [](win::HWND owner) { win::SendMessage(owner, win::WM_SYSCOMMAND, win::SC_MOVE, 0); }},
    {"keyboard size", [](win::HWND owner) { win::SendMessage(owner, win::WM_SYSCOMMAND, win::SC_SIZE, 0); }},
};

// Ticks of a threaded timer and calls that workers queue run while the window system's own modal
// loops run (an open menu, a window being moved or sized), not only from the application's loop.
TEST_F(ThreadedTimer, TicksAndQueuedCallsRunInsideModalLoops) {
    for (const ModalLoop& loop : kModalLoops) {
        SCOPED_TRACE(loop.name);
        win::HWND owner =
            win::CreateWindowEx(0, OwnerClass(), "owner", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 10, 10,
                                300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        fw::Application->ProcessMessages();

        std::mutex lock;
        std::condition_variable changed;
        bool inLoop = false, tickInLoop = false, callInLoop = false, finished = false;
        auto note = [&](bool& flag) {
            {
                std::lock_guard<std::mutex> g(lock);
                if (inLoop) flag = true;
            }
            changed.notify_all();
        };
        // Esc ends the loop once both have run there, or when the deadline passes.
        std::thread closer([&] {
            std::unique_lock<std::mutex> g(lock);
            changed.wait_for(g, kDeadline, [&] { return finished || (tickInLoop && callInLoop); });
            g.unlock();
            win::PostMessage(owner, win::WM_KEYDOWN, win::VK_ESCAPE, 0);
        });

        std::unique_ptr<TmvThreadedTimer> timer(new TmvThreadedTimer(nullptr));
        rec.action = [&] { note(tickInLoop); };
        timer->SetInterval(5);
        timer->Reset();  // the first wait too is short
        {
            std::lock_guard<std::mutex> g(lock);
            inLoop = true;
        }
        timer->SetOnTimer(rec.Handler());
        QueueingThread worker([&] { note(callInLoop); });
        worker.Start();
        loop.run(owner);
        {
            std::lock_guard<std::mutex> g(lock);
            inLoop = false;
            finished = true;
        }
        changed.notify_all();
        closer.join();
        timer.reset();
        worker.WaitFor();
        fw::Application->ProcessMessages();
        win::DestroyWindow(owner);
        fw::Application->ProcessMessages();
        rec.action = nullptr;

        EXPECT_TRUE(tickInLoop);
        EXPECT_TRUE(callInLoop);
    }
}

}  // namespace
