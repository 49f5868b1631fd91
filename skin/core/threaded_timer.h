// The library's animation timer. A worker thread waits for the interval and hands each tick to the
// GUI thread, where the handler runs from the message loop; the timer keeps its pace even when the
// window-message timers would starve. Time comes from the program's clock (platform/sys/clock.h),
// so a test clock drives it too.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "framework/rtl/classes.h"
#include "framework/rtl/syncobjs.h"
#include "framework/rtl/thread.h"

namespace skin {

class TmvThreadedTimer;

namespace detail {
// What the worker and the GUI thread share about the ticks of one worker. It outlives both the
// worker and the timer: a tick still queued for the GUI thread holds it and finds `timer` null.
struct TmvTickGate {
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex.
    bool tickPending = false;      // a tick was handed over and has not returned yet
    bool stop = false;             // the worker must leave its loop
    bool exited = false;           // the worker's body has ended
    std::uint64_t waitStart = 0;   // clock time at which the next wait begins
    std::uint32_t waitLength = 0;  // length of the wait (ms; 0: no end until the interval changes)
    // GUI thread only.
    TmvThreadedTimer* timer = nullptr;
};
}  // namespace detail

/// The worker of a threaded timer: waits on WakeEvent for WaitInterval, then hands a tick to the
/// GUI thread and waits until it has run. Setting WakeEvent (or Stop) ends it.
/// The timer owns it.
class TmvTimerThread : public fw::TThread {
    FW_CLASS(TmvTimerThread, fw::TThread)
public:
    /// An idle worker with its wake event.
    TmvTimerThread();
    /// Ends the worker first (Stop), then WakeEvent goes.
    ~TmvTimerThread() override;

    TmvThreadedTimer* OwnerTimer = nullptr;  ///< The timer the worker ticks for; not owned.
    /// Length of the waits that begin from now on (ms); the wait under way keeps its length.
    std::atomic<std::uint32_t> WaitInterval{0};
    std::unique_ptr<fw::TSimpleEvent> WakeEvent;  ///< The event that wakes the worker; owned.

    /// Starts the worker; its first wait begins now, with WaitInterval.
    void Launch();
    /// Wakes the worker and returns once it has ended. A tick it handed over and that has not run yet
    /// is dropped. Calls that other threads queued for the GUI thread are not run meanwhile, so it is
    /// safe from inside the timer's own handler. GUI thread.
    void Stop();
    /// WaitInterval changed: a wait without end (interval 0) ends and one of the new length begins.
    void IntervalChanged();

protected:
    void Execute() override;
    void DoTerminate() override;

private:
    // Waits for the current wait to end: true when it timed out, false when woken or stopped.
    bool WaitOnce();
    // Hands one tick to the GUI thread and waits until it has run: false when the worker must stop.
    bool HandOver();
    // The tick on the GUI thread.
    static void RunTick(const std::shared_ptr<detail::TmvTickGate>& gate);

    std::shared_ptr<detail::TmvTickGate> gate_;
    bool launched_ = false;
};

/// A timer component whose handler runs on the GUI thread, paced by a worker thread. It ticks while
/// Enabled is set, Interval is not 0 and OnTimer is assigned.
/// Its owner frees it.
class TmvThreadedTimer : public fw::TComponent {
    FW_CLASS(TmvThreadedTimer, fw::TComponent)
public:
    /// Enabled, Interval 1000, worker started; while the application terminates: stopped, no worker.
    explicit TmvThreadedTimer(fw::TComponent* owner);
    /// As above, then disabled; TimerOwner := owner; with useOwnHandler ticks call TimeHandler.
    TmvThreadedTimer(fw::TComponent* owner, bool useOwnHandler);
    /// Stops and frees the worker; no tick runs afterwards.
    ~TmvThreadedTimer() override;

    /// Whether the timer ticks (with Interval not 0 and OnTimer assigned).
    bool Enabled() const { return enabled_; }
    /// Starts or stops the ticks.
    void SetEnabled(bool value);
    /// The time between ticks, in milliseconds.
    std::uint32_t Interval() const { return interval_; }
    /// Applies from the next wait; the wait under way keeps its length.
    void SetInterval(std::uint32_t value);
    /// The handler run on the GUI thread at each tick.
    const fw::TNotifyEvent& OnTimer() const { return onTimer_; }
    /// Sets the handler; the worker runs while one is set.
    void SetOnTimer(const fw::TNotifyEvent& value);
    /// The worker thread's priority.
    fw::TThreadPriority ThreadPriority() const { return threadPriority_; }
    /// Sets the worker thread's priority.
    void SetThreadPriority(fw::TThreadPriority value);
    /// The worker; null when the timer is stopped.
    TmvTimerThread* WorkerThread() const { return workerThread_.get(); }

    /// A fresh worker and a fresh wait.
    void Reset();
    /// The tick handler of descendants made with useOwnHandler; nothing here.
    virtual void TimeHandler();

    static void Publish(fw::TPublisher<TmvThreadedTimer>& p);

    /// The component given to the second constructor.
    fw::TComponent* TimerOwner = nullptr;
    /// For descendants: set while their handler runs, so that it does not run twice at once.
    bool HandlerBusy = false;

protected:
    // Fires OnTimer.
    virtual void Timer();
    // Starts a worker (the previous one must be gone).
    void StartTimer();
    // Ends and frees the worker. A descendant whose handler uses its own members calls it first
    // thing in its destructor.
    void KillTimer();
    // Suspends the worker, and resumes it when the timer should tick.
    void UpdateTimer();

private:
    friend class TmvTimerThread;
    bool Ticking() const { return enabled_ && interval_ != 0 && onTimer_.Assigned(); }
    // A tick on the GUI thread: the handler, unless the timer stopped ticking meanwhile.
    void DoTimer();
    void OwnTimerHandler(fw::TObject* sender);

    // Cleared until the constructor sets them: a timer made while the application terminates
    // stays stopped.
    bool enabled_ = false;
    std::uint32_t interval_ = 0;
    fw::TNotifyEvent onTimer_;
    std::unique_ptr<TmvTimerThread> workerThread_;
    fw::TThreadPriority threadPriority_ = fw::tpNormal;
};

}  // namespace skin
