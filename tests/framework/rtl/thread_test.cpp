/*
 * Exercises framework threads, queued calls, events and the critical section with real worker
 * threads. The test thread plays the GUI side: workers hand it closures through Synchronize or
 * Queue, and these run while it is in CheckSynchronize, WaitFor or the PumpUntil helper. TWorker
 * turns a lambda into a thread that waits for Start, so handlers can be attached first. Workers
 * are declared after the locals their lambdas capture, so their destructors end the thread while
 * those locals still exist. Data shared during a run is atomic; plain variables stay on one thread
 * or are read after a join or wait.
 */
#include "framework/rtl/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "tests/support/pump.h"

using namespace fw;

namespace {

// Runs the GUI side's queued calls until cond holds (or a generous limit passes).
bool PumpUntil(const std::function<bool()>& cond) {
    // CheckSynchronize throws EThread off the GUI thread, so this helper must be called from the
    // test thread.
    return qorvel::test::PumpUntil(cond, [] { CheckSynchronize(5); });
}

class TWorker : public TThread {
    FW_CLASS(TWorker, TThread)
public:
    std::function<void(TWorker*)> body;
    explicit TWorker(std::function<void(TWorker*)> b) : TThread(true), body(std::move(b)) {}
    // Members are destroyed right after this body and before the base destructor, so waiting in
    // the base would come too late. A default thread id means there is no thread to wait for.
    ~TWorker() override {
        // Execute uses `body`: end the thread before the member goes.
        if (ThreadID() != std::thread::id() && !Finished()) {
            // Terminate is a request: a looping body has to poll Terminated() or end some other
            // way, or the wait does not return.
            Terminate();
            WaitFor();
        }
    }

protected:
    void Execute() override { body(this); }
};

class Waker : public TObject {
    FW_CLASS(Waker, TObject)
public:
    std::atomic<int> wakes{0};
    void Wake(TObject*) { ++wakes; }
    std::thread::id terminatedOn;
    void Terminated(TObject*) { terminatedOn = std::this_thread::get_id(); }
};

TEST(Thread, SynchronizeRunsOnTheGuiThreadAndWakesIt) {
    Waker waker;
    SetWakeMainThread(TNotifyEvent(&waker, &Waker::Wake));
    std::thread::id ranOn;
    std::atomic<int> result{0};
    TWorker w([&](TWorker* self) {
        // Synchronize blocks the worker until the closure has run, so result becomes 42 after
        // ranOn is set.
        self->Synchronize([&] { ranOn = std::this_thread::get_id(); });
        result = 42;
    });
    w.OnTerminate = TNotifyEvent(&waker, &Waker::Terminated);
    w.Start();
    ASSERT_TRUE(PumpUntil([&] { return w.Finished(); }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(result, 42);
    // A lower bound, because the number of wake-ups during one run is not fixed.
    EXPECT_GE(waker.wakes, 1);
    EXPECT_EQ(waker.terminatedOn, std::this_thread::get_id());  // OnTerminate on the GUI thread
    // The hook is bound to waker, a local of this test, so it is cleared before waker goes out of
    // scope.
    SetWakeMainThread(nullptr);
}

TEST(Thread, WaitForKeepsServingSynchronize) {
    std::atomic<int> calls{0};
    TWorker w([&](TWorker* self) {
        for (int i = 0; i < 5; ++i) self->Synchronize([&] { ++calls; });
    });
    w.Start();
    EXPECT_EQ(w.WaitFor(), 0);  // would deadlock if the wait did not run the calls
    EXPECT_EQ(calls, 5);
}

TEST(Thread, WaitForEndLeavesQueuedCallsForTheLoop) {
    // A plain int is enough: the queued call runs on this thread, inside CheckSynchronize.
    int calls = 0;
    TWorker w([&](TWorker* self) { self->Queue([&] { ++calls; }); });
    w.WaitForEnd();  // not started: returns at once
    w.Start();
    w.WaitForEnd();
    EXPECT_TRUE(w.Finished());
    EXPECT_EQ(calls, 0) << "the wait ran a queued call";
    CheckSynchronize(0);
    EXPECT_EQ(calls, 1);
    // The wait on itself throws inside the body; the exception is kept in FatalException, where
    // this thread reads it after the end.
    TWorker self([](TWorker* me) { me->WaitForEnd(); });
    self.Start();
    self.WaitForEnd();
    EXPECT_TRUE(self.FatalException()) << "a thread cannot wait for its own end";
}

TEST(Thread, OnlyTheGuiThreadRunsTheQueue) {
    bool refused = false;
    std::thread t([&] {
        // Caught inside the thread, since an exception leaving a std::thread function ends the
        // process. The join then makes refused readable here.
        try {
            CheckSynchronize(0);
        } catch (const EThread&) {
            refused = true;
        }
    });
    t.join();
    EXPECT_TRUE(refused);
    TWorker self([](TWorker* me) { me->WaitFor(); });
    self.Start();
    self.WaitFor();
    ASSERT_TRUE(self.FatalException());  // a thread cannot wait for itself
}

TEST(Thread, ExceptionsComeBackToTheWorker) {
    std::string seen;
    TWorker w([&](TWorker* self) {
        try {
            // The closure throws on the GUI side, and Synchronize raises the same exception again
            // in the worker, where the handler stores its message.
            self->Synchronize([] { throw EInvalidOperation("from the GUI side"); });
        } catch (const EInvalidOperation& e) {
            seen = e.Message();
        }
        throw EConvertError("worker failed");
    });
    w.Start();
    w.WaitFor();
    EXPECT_EQ(seen, "from the GUI side");
    // Must stop the test when null, because std::rethrow_exception needs a non-null pointer.
    ASSERT_TRUE(w.FatalException());
    try {
        std::rethrow_exception(w.FatalException());
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "worker failed");
    }
}

TEST(Thread, QueueRunsLaterAndCanBeRemoved) {
    std::atomic<bool> queued{false};
    std::vector<int> order;
    TWorker w([&](TWorker* self) {
        // Calls 1 and 3 are tied to this worker, call 2 to no thread. Removing the worker's
        // entries therefore leaves {2}.
        self->Queue([&] { order.push_back(1); });
        TThread::Queue(nullptr, [&] { order.push_back(2); });
        self->Queue([&] { order.push_back(3); });
        queued = true;
    });
    // The spin that follows yields without pumping, so all three calls are still queued when the
    // removal runs.
    w.Start();
    while (!queued) std::this_thread::yield();
    TThread::RemoveQueuedEvents(&w);
    CheckSynchronize(0);
    EXPECT_EQ(order, (std::vector<int>{2}));
    w.WaitFor();
    // From the GUI thread itself the call runs at once.
    TThread::Queue(nullptr, [&] { order.push_back(4); });
    EXPECT_EQ(order, (std::vector<int>{2, 4}));
}

TEST(Thread, QueuedExceptionReachesTheLoopAndKeepsTheRest) {
    std::vector<int> order;
    std::atomic<bool> queued{false};
    TWorker w([&](TWorker*) {
        TThread::Queue(nullptr, [&] { order.push_back(1); });
        TThread::Queue(nullptr, [] { throw EAbstractError("boom"); });
        TThread::Queue(nullptr, [&] { order.push_back(3); });
        queued = true;
    });
    w.Start();
    while (!queued) std::this_thread::yield();
    // The first pass runs call 1 and stops at the throwing call; call 3 stays queued and the
    // second pass runs it, giving {1, 3}.
    EXPECT_THROW(CheckSynchronize(0), EAbstractError);
    EXPECT_TRUE(CheckSynchronize(0));
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    w.WaitFor();
}

// Kept outside the object, because it is read after the object has deleted itself.
std::atomic<bool> freed;

class TSelfFreeing : public TThread {
    FW_CLASS(TSelfFreeing, TThread)
public:
    ~TSelfFreeing() override { freed = true; }

protected:
    void Execute() override {}
};

TEST(Thread, FreeOnTerminateDeletesItself) {
    freed = false;
    auto* t = new TSelfFreeing;
    t->SetFreeOnTerminate(true);
    // From here on t may be deleted at any moment, so the test watches freed and does not touch
    // the pointer.
    t->Start();
    ASSERT_TRUE(PumpUntil([] { return freed.load(); }));
}

TEST(Thread, SuspendStopsAtTheNextWaitAndResumeContinues) {
    TSimpleEvent stop;
    std::atomic<int> ticks{0};
    TWorker w([&](TWorker* self) {
        while (!self->Terminated() && stop.WaitFor(1) == wrTimeout) ++ticks;
    });
    w.Start();
    // Waits for several ticks, so that the suspend hits a loop known to be running.
    ASSERT_TRUE(PumpUntil([&] { return ticks > 3; }));
    w.Suspend();
    EXPECT_TRUE(w.Suspended());
    int a = ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    int b = ticks;
    // With a = 4, b may be 4 or 5: the count can be read just before a pending increment.
    EXPECT_LE(b, a + 1);  // at most the iteration under way completes
    w.Resume();
    ASSERT_TRUE(PumpUntil([&] { return ticks > b + 3; }));
    // A set event makes the wait return something other than wrTimeout, which ends the loop
    // without Terminate.
    stop.SetEvent();
    w.WaitFor();
}

TEST(Thread, DestroyingARunningThreadEndsIt) {
    // The body sets running once it has begun; never stays unset and merely paces the loop with
    // timed waits.
    TSimpleEvent running, never;
    std::atomic<bool> ended{false};
    auto w = std::make_unique<TWorker>([&](TWorker* self) {
        running.SetEvent();
        while (!self->Terminated()) never.WaitFor(2);
        ended = true;
    });
    w->Start();
    // Without this wait the destructor could run before the body has begun, and ended would prove
    // nothing.
    ASSERT_EQ(running.WaitFor(static_cast<win::DWORD>(qorvel::test::kPumpDeadline.count())), wrSignaled);
    EXPECT_FALSE(ended);
    w.reset();  // terminates and waits for the thread's end
    EXPECT_TRUE(ended);
}

TEST(Event, AutoAndManualReset) {
    // The first argument selects manual reset, the second the initial state: this one starts
    // unset, autoEv below starts set.
    TEvent manual(true, false);
    EXPECT_EQ(manual.WaitFor(1), wrTimeout);
    manual.SetEvent();
    EXPECT_EQ(manual.WaitFor(0), wrSignaled);
    EXPECT_EQ(manual.WaitFor(0), wrSignaled);  // stays set
    manual.ResetEvent();
    EXPECT_EQ(manual.WaitFor(0), wrTimeout);

    TEvent autoEv(false, true);
    EXPECT_EQ(autoEv.WaitFor(0), wrSignaled);
    EXPECT_EQ(autoEv.WaitFor(0), wrTimeout);  // taken by the first waiter

    // One signal of an automatic event releases exactly one of two waiters.
    std::atomic<int> woke{0};
    TEvent gate(false, false);
    std::thread a([&] {
        if (gate.WaitFor(300) == wrSignaled) ++woke;
    });
    std::thread b([&] {
        if (gate.WaitFor(300) == wrSignaled) ++woke;
    });
    // The order of threads does not matter: a signal sent before either waits stays set until one
    // takes it, and the other times out.
    gate.SetEvent();
    a.join();
    b.join();
    EXPECT_EQ(woke, 1);
    TCriticalSection cs;
    cs.Enter();
    EXPECT_TRUE(cs.TryEnter());  // re-entrant
    // Two entries, by Enter and TryEnter, need two Leave calls.
    cs.Leave();
    cs.Leave();
}

}  // namespace
