#include "skin/core/threaded_timer.h"

#include <algorithm>

#include "framework/vcl/forms.h"
#include "platform/sys/clock.h"

namespace skin {
namespace {

// Longest single wait on the system clock; the worker then looks at the clock again.
constexpr std::uint64_t kLongSliceMs = 60000;
// A test clock moves without notice: the worker looks at it this often (real milliseconds).
constexpr win::DWORD kManualSliceMs = 2;
// A wait without end (interval 0; the worker is then normally suspended) looks for a new interval
// this often.
constexpr win::DWORD kEndlessSliceMs = 50;

// GUI thread only (the application object's flag is not shared with workers).
bool ApplicationTerminating() {
    return fw::Application && fw::Application->Terminated();
}

}  // namespace

// ---- TmvTimerThread ---------------------------------------------------------------------------

TmvTimerThread::TmvTimerThread() : fw::TThread(true), gate_(std::make_shared<detail::TmvTickGate>()) {}

TmvTimerThread::~TmvTimerThread() {
    Stop();
    WakeEvent.reset();
}

void TmvTimerThread::Launch() {
    {
        std::lock_guard lock(gate_->mutex);
        gate_->waitStart = win::clock::NowMs();
        gate_->waitLength = WaitInterval.load();
    }
    gate_->timer = OwnerTimer;
    Start();
    launched_ = true;
}

void TmvTimerThread::Stop() {
    // From here on no tick of this worker reaches the timer, not even one queued already.
    gate_->timer = nullptr;
    {
        std::lock_guard lock(gate_->mutex);
        gate_->stop = true;
    }
    gate_->changed.notify_all();
    if (WakeEvent) WakeEvent->SetEvent();
    Terminate();
    if (!launched_) return;
    Resume();
    // The worker never waits for the GUI thread once stop is set, so nothing needs to be served.
    {
        std::unique_lock lock(gate_->mutex);
        gate_->changed.wait(lock, [&] { return gate_->exited; });
    }
    // Only the framework's last bookkeeping is left after the body's end.
    WaitForEnd();
    RemoveQueuedEvents(this);
    launched_ = false;
}

void TmvTimerThread::Execute() {
    while (!Terminated()) {
        if (!WaitOnce()) break;
        if (!HandOver()) break;
    }
}

void TmvTimerThread::DoTerminate() {
    // OnTerminate is not offered: Stop waits here without serving the GUI thread's queue.
    {
        std::lock_guard lock(gate_->mutex);
        gate_->exited = true;
    }
    gate_->changed.notify_all();
}

bool TmvTimerThread::WaitOnce() {
    for (;;) {
        if (Terminated()) return false;
        win::clock::Source& clock = win::clock::Current();
        const std::uint64_t now = clock.NowMs();
        std::uint64_t start;
        std::uint64_t length;
        {
            std::lock_guard lock(gate_->mutex);
            if (gate_->stop) return false;
            // Another clock was installed meanwhile: the wait begins again on it.
            if (now < gate_->waitStart) gate_->waitStart = now;
            start = gate_->waitStart;
            length = gate_->waitLength;
        }
        if (length != 0 && now - start >= length) return true;
        win::DWORD slice;
        if (clock.IsManual())
            slice = kManualSliceMs;
        else if (length == 0)
            slice = kEndlessSliceMs;
        else
            slice = static_cast<win::DWORD>(std::min(length - (now - start), kLongSliceMs));
        // A suspended worker stays inside the wait until it is resumed.
        if (WakeEvent->WaitFor(slice) != fw::wrTimeout) return false;
    }
}

void TmvTimerThread::IntervalChanged() {
    const std::uint32_t value = WaitInterval.load();
    std::lock_guard lock(gate_->mutex);
    // A wait without end (interval 0) gives way to a wait of the new length from now.
    if (gate_->waitLength == 0) {
        gate_->waitStart = win::clock::NowMs();
        gate_->waitLength = value;
    }
}

bool TmvTimerThread::HandOver() {
    CheckSuspension();
    {
        std::lock_guard lock(gate_->mutex);
        if (gate_->stop || Terminated()) return false;
        gate_->tickPending = true;
    }
    Queue([gate = gate_] { RunTick(gate); });
    std::unique_lock lock(gate_->mutex);
    gate_->changed.wait(lock, [&] { return !gate_->tickPending || gate_->stop; });
    return !gate_->stop;
}

void TmvTimerThread::RunTick(const std::shared_ptr<detail::TmvTickGate>& gate) {
    // Lets the worker go on when the tick returns, also when the handler raised (the exception
    // then reaches the application object) or freed the timer.
    struct Release {
        const std::shared_ptr<detail::TmvTickGate>& gate;
        bool quit = false;
        ~Release() {
            TmvThreadedTimer* timer = gate->timer;
            TmvTimerThread* worker = timer ? timer->workerThread_.get() : nullptr;
            {
                std::lock_guard lock(gate->mutex);
                gate->tickPending = false;
                if (quit) gate->stop = true;
                // The next wait begins now, with the interval that holds now.
                gate->waitStart = win::clock::NowMs();
                if (worker) gate->waitLength = worker->WaitInterval.load();
            }
            gate->changed.notify_all();
        }
    } release{gate};
    TmvThreadedTimer* timer = gate->timer;
    if (!timer) return;
    if (ApplicationTerminating()) {
        release.quit = true;
        return;
    }
    timer->DoTimer();
}

// ---- TmvThreadedTimer -------------------------------------------------------------------------

TmvThreadedTimer::TmvThreadedTimer(fw::TComponent* owner) : fw::TComponent(owner) {
    threadPriority_ = fw::tpNormal;
    HandlerBusy = false;
    if (ApplicationTerminating()) return;
    enabled_ = true;
    interval_ = 1000;
    StartTimer();
}

TmvThreadedTimer::TmvThreadedTimer(fw::TComponent* owner, bool useOwnHandler) : TmvThreadedTimer(owner) {
    SetEnabled(false);
    TimerOwner = owner;
    if (useOwnHandler) SetOnTimer(fw::TNotifyEvent(this, &TmvThreadedTimer::OwnTimerHandler));
}

TmvThreadedTimer::~TmvThreadedTimer() {
    KillTimer();
}

void TmvThreadedTimer::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    UpdateTimer();
}

void TmvThreadedTimer::SetInterval(std::uint32_t value) {
    if (interval_ == value) return;
    interval_ = value;
    if (workerThread_) {
        workerThread_->WaitInterval = value;
        workerThread_->IntervalChanged();
        UpdateTimer();
    }
}

void TmvThreadedTimer::SetOnTimer(const fw::TNotifyEvent& value) {
    onTimer_ = value;
    UpdateTimer();
}

void TmvThreadedTimer::SetThreadPriority(fw::TThreadPriority value) {
    if (threadPriority_ == value) return;
    threadPriority_ = value;
    if (workerThread_) workerThread_->SetPriority(value);
    UpdateTimer();
}

void TmvThreadedTimer::Reset() {
    KillTimer();
    StartTimer();
    UpdateTimer();
}

void TmvThreadedTimer::TimeHandler() {}

void TmvThreadedTimer::Timer() {
    // A copy: the handler may replace OnTimer or free the timer.
    fw::TNotifyEvent handler = onTimer_;
    if (handler) handler(this);
}

void TmvThreadedTimer::StartTimer() {
    KillTimer();
    auto worker = std::make_unique<TmvTimerThread>();
    worker->OwnerTimer = this;
    worker->WaitInterval = interval_;
    worker->SetPriority(threadPriority_);
    worker->SetFreeOnTerminate(false);
    worker->WakeEvent = std::make_unique<fw::TSimpleEvent>();
    worker->WakeEvent->ResetEvent();
    worker->Launch();
    workerThread_ = std::move(worker);
}

void TmvThreadedTimer::KillTimer() {
    if (!workerThread_) return;
    // The timer has no worker from here on, also while this one ends.
    const std::unique_ptr<TmvTimerThread> worker = std::move(workerThread_);
    worker->Stop();
}

void TmvThreadedTimer::UpdateTimer() {
    if (!workerThread_) return;
    if (!workerThread_->Suspended()) workerThread_->Suspend();
    if (Ticking()) workerThread_->Resume();
}

void TmvThreadedTimer::DoTimer() {
    // A tick handed over before the timer was disabled (or lost its handler or interval) is dropped.
    if (Ticking()) Timer();
}

void TmvThreadedTimer::OwnTimerHandler(fw::TObject*) {
    TimeHandler();
}

void TmvThreadedTimer::Publish(fw::TPublisher<TmvThreadedTimer>& p) {
    p.Bool("Enabled", &TmvThreadedTimer::Enabled, &TmvThreadedTimer::SetEnabled).SetDefault(1);
    p.Int("Interval", &TmvThreadedTimer::Interval, &TmvThreadedTimer::SetInterval).SetDefault(1000);
    p.Event<void(fw::TObject*)>("OnTimer", &TmvThreadedTimer::OnTimer, &TmvThreadedTimer::SetOnTimer);
    p.Enum("ThreadPriority",
           {"tpIdle", "tpLowest", "tpLower", "tpNormal", "tpHigher", "tpHighest", "tpTimeCritical"},
           &TmvThreadedTimer::ThreadPriority, &TmvThreadedTimer::SetThreadPriority);
}

}  // namespace skin
