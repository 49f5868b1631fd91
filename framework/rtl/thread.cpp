/*
 * Runs worker threads and carries calls from them to the main thread through one process-wide
 * queue. A worker in Synchronize or Queue appends an entry, signals the queue and calls the wake
 * handler; CheckSynchronize on the main thread takes the entries, runs them and releases blocked
 * callers. Two kinds of lock matter: the queue's mutex guards the entries, the wake handler and
 * the deferred exception, while each thread object's own mutex guards its suspend and finish
 * waits. The end of a thread is published under both, because WaitFor sleeps on one or the other
 * depending on the caller.
 */
#include "framework/rtl/thread.h"

#include <chrono>
#include <deque>
#include <memory>

namespace fw {
namespace {

// Held by shared pointer, since the queue and a caller blocked in Synchronize both need it. The
// error is stored before done is set under the queue mutex, so the woken caller can read it
// without a lock.
struct SyncEntry {
    // Only compared, by RemoveQueuedEvents, and not dereferenced here.
    TThread* thread = nullptr;
    TThreadMethod method;
    bool synchronous = false;
    bool done = false;
    std::exception_ptr error;
};

struct SyncQueue {
    std::mutex mutex;
    std::condition_variable arrived;  // something queued, or a thread finished
    std::condition_variable done;     // a synchronous call finished
    std::deque<std::shared_ptr<SyncEntry>> queue;
    TNotifyEvent wake;
};

SyncQueue& Sync() {
    static SyncQueue q;
    return q;
}

std::mutex gMainMutex;
// An exception of a queued call that ran while a destructor waited for its thread: raised by the
// next CheckSynchronize, since destructors do not throw.
std::exception_ptr gDeferred;
std::thread::id gMainThread = std::this_thread::get_id();
thread_local TThread* tCurrent = nullptr;

bool OnMainThread() {
    return std::this_thread::get_id() == MainThreadID();
}

// Call this without holding the queue mutex: GetWakeMainThread locks it. The handler runs on a
// copy with no lock held, so it may itself use the queue.
void Wake() {
    TNotifyEvent wake = GetWakeMainThread();
    if (wake) wake(nullptr);
}

}  // namespace

std::thread::id MainThreadID() {
    std::lock_guard lock(gMainMutex);
    return gMainThread;
}

void SetMainThreadID(std::thread::id id) {
    std::lock_guard lock(gMainMutex);
    gMainThread = id;
}

void SetWakeMainThread(const TNotifyEvent& handler) {
    auto& s = Sync();
    std::lock_guard lock(s.mutex);
    s.wake = handler;
}

TNotifyEvent GetWakeMainThread() {
    auto& s = Sync();
    std::lock_guard lock(s.mutex);
    return s.wake;
}

bool CheckSynchronize(int timeout) {
    if (!OnMainThread()) throw EThread("CheckSynchronize called from a thread that is not the main thread");
    auto& s = Sync();
    std::deque<std::shared_ptr<SyncEntry>> work;
    {
        std::unique_lock lock(s.mutex);
        if (gDeferred) {
            std::exception_ptr e = gDeferred;
            gDeferred = nullptr;
            // Release the queue before throwing; the waiting calls stay in it for the next
            // CheckSynchronize.
            lock.unlock();
            std::rethrow_exception(e);
        }
        if (s.queue.empty() && timeout > 0)
            s.arrived.wait_for(lock, std::chrono::milliseconds(timeout), [&] { return !s.queue.empty(); });
        // Taking the whole batch lets the calls run without the lock, so they can queue or
        // synchronise themselves. Calls that arrive meanwhile wait for the next round.
        work.swap(s.queue);
    }
    bool ran = !work.empty();
    while (!work.empty()) {
        auto e = work.front();
        work.pop_front();
        if (e->synchronous) {
            try {
                e->method();
            } catch (...) {
                // The error belongs to the blocked caller, so it is handed over there and the
                // batch goes on.
                e->error = std::current_exception();
            }
            {
                std::lock_guard lock(s.mutex);
                e->done = true;
            }
            // All blocked callers share this condition, and each checks the flag of its own entry.
            s.done.notify_all();
        } else {
            try {
                e->method();
            } catch (...) {
                // Keep what was not run yet in front of anything queued meanwhile.
                std::lock_guard lock(s.mutex);
                // With A, B and C taken and D queued meanwhile, a throw from B leaves C, D. B was
                // already popped and is not run again; losing C could leave its caller blocked
                // forever.
                s.queue.insert(s.queue.begin(), work.begin(), work.end());
                throw;
            }
        }
    }
    return ran;
}

TThread::TThread(bool) {}

TThread::~TThread() {
    if (started_ && !finished_ && std::this_thread::get_id() != id_) {
        // The flag is set before the resume, so a suspended worker finds Terminated true as soon
        // as it wakes.
        Terminate();
        Resume();
        while (!finished_) {
            try {
                WaitFor();
            } catch (...) {
                auto& s = Sync();
                std::lock_guard lock(s.mutex);
                if (!gDeferred) gDeferred = std::current_exception();
            }
        }
    }
    // A thread deleting its own object cannot join itself, so it detaches; a std::thread destroyed
    // while joinable would end the program.
    if (thread_.joinable()) {
        if (std::this_thread::get_id() == thread_.get_id())
            thread_.detach();
        else
            thread_.join();
    }
}

void TThread::Start() {
    if (started_.exchange(true)) {
        Resume();
        return;
    }
    suspended_ = false;
    // The new thread waits for this lock, so thread_ and id_ are set before it runs.
    std::lock_guard lock(mutex_);
    thread_ = std::thread([this] { Run(); });
    id_ = thread_.get_id();
}

void TThread::Resume() {
    if (!started_) {
        Start();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Changed under the mutex, so a worker about to sleep in WaitWhileSuspended cannot miss
        // the notification.
        suspended_ = false;
    }
    cv_.notify_all();
}

// From another thread this only sets the flag; a worker suspending itself blocks here until
// someone resumes it.
void TThread::Suspend() {
    if (!started_ || finished_) return;
    suspended_ = true;
    if (tCurrent == this) WaitWhileSuspended();
}

void TThread::WaitWhileSuspended() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return !suspended_.load(); });
}

void TThread::CheckSuspension() {
    if (TThread* t = tCurrent) t->WaitWhileSuspended();
}

void TThread::Sleep(win::DWORD ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    CheckSuspension();
}

void TThread::Terminate() {
    terminated_ = true;
}

// The main thread must serve the queue while waiting, or a worker blocked in Synchronize would
// never finish. An exception from a queued call leaves this method early, possibly with the worker
// still running.
int TThread::WaitFor() {
    if (tCurrent == this) throw EThread("Thread cannot wait for itself");
    if (!started_) throw EThread("Cannot wait for a thread that was not started");
    if (OnMainThread()) {
        auto& s = Sync();
        while (!finished_) {
            {
                std::unique_lock lock(s.mutex);
                s.arrived.wait(lock, [&] { return finished_.load() || !s.queue.empty(); });
            }
            CheckSynchronize(0);
        }
    } else {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return finished_.load(); });
    }
    return returnValue_;
}

void TThread::WaitForEnd() {
    if (tCurrent == this) throw EThread("Thread cannot wait for itself");
    if (!started_) return;
    std::unique_lock lock(mutex_);
    // The finished flag comes after DoTerminate, so on the main thread this would block forever
    // with OnTerminate assigned: nobody would serve its Synchronize.
    cv_.wait(lock, [&] { return finished_.load(); });
}

void TThread::Run() {
    { std::lock_guard gate(mutex_); }
    tCurrent = this;
    try {
        // A thread terminated before it got here skips Execute but still goes through DoTerminate.
        if (!terminated_) Execute();
    } catch (...) {
        fatal_ = std::current_exception();
    }
    try {
        DoTerminate();
    } catch (...) {
    }
    // Read after DoTerminate, so an OnTerminate handler can still change it.
    bool freeIt = freeOnTerminate_;
    auto& s = Sync();
    {
        std::lock_guard own(mutex_);
        std::lock_guard lock(s.mutex);
        finished_ = true;
    }
    cv_.notify_all();
    s.arrived.notify_all();
    tCurrent = nullptr;
    // The destructor sees the thread finished and on its own stack, so it neither waits nor joins.
    if (freeIt) delete this;
}

void TThread::DoTerminate() {
    if (OnTerminate) Synchronize([this] { OnTerminate(this); });
}

void TThread::Synchronize(const TThreadMethod& method) {
    Synchronize(this, method);
}

void TThread::Synchronize(TThread* thread, const TThreadMethod& method) {
    if (OnMainThread()) {
        method();
        return;
    }
    // A suspended worker stops here, before its call enters the queue.
    CheckSuspension();
    auto& s = Sync();
    auto e = std::make_shared<SyncEntry>();
    e->thread = thread;
    e->method = method;
    e->synchronous = true;
    {
        std::lock_guard lock(s.mutex);
        s.queue.push_back(e);
    }
    s.arrived.notify_all();
    Wake();
    {
        std::unique_lock lock(s.mutex);
        s.done.wait(lock, [&] { return e->done; });
    }
    if (e->error) std::rethrow_exception(e->error);
}

void TThread::Queue(const TThreadMethod& method) {
    Queue(this, method);
}

// Unlike Synchronize, this does not stop for a suspension, and off the main thread an exception
// from the method surfaces in CheckSynchronize, not here.
void TThread::Queue(TThread* thread, const TThreadMethod& method) {
    if (OnMainThread()) {
        method();
        return;
    }
    auto& s = Sync();
    auto e = std::make_shared<SyncEntry>();
    e->thread = thread;
    e->method = method;
    {
        std::lock_guard lock(s.mutex);
        s.queue.push_back(e);
    }
    s.arrived.notify_all();
    Wake();
}

void TThread::RemoveQueuedEvents(TThread* thread) {
    auto& s = Sync();
    std::lock_guard lock(s.mutex);
    // Synchronous entries stay, because their callers are blocked until the entry is marked done.
    std::erase_if(
        s.queue, [&](const std::shared_ptr<SyncEntry>& e) { return !e->synchronous && e->thread == thread; });
}

TThread* TThread::CurrentThread() {
    return tCurrent;
}

// ---------------------------------------------------------------------------------------------
// TEvent

void TEvent::SetEvent() {
    {
        std::lock_guard lock(mutex_);
        signaled_ = true;
    }
    // An auto-reset signal satisfies a single waiter, so waking more would be pointless.
    if (manualReset_)
        cv_.notify_all();
    else
        cv_.notify_one();
}

void TEvent::ResetEvent() {
    std::lock_guard lock(mutex_);
    signaled_ = false;
}

TWaitResult TEvent::WaitFor(win::DWORD timeout) {
    bool got;
    {
        std::unique_lock lock(mutex_);
        if (timeout == Infinite) {
            cv_.wait(lock, [&] { return signaled_; });
            got = true;
        } else {
            got = cv_.wait_for(lock, std::chrono::milliseconds(timeout), [&] { return signaled_; });
        }
        // Consumed under the same lock as the test, so two waiters cannot both take one auto-reset
        // signal.
        if (got && !manualReset_) signaled_ = false;
    }
    // A worker suspended during the wait stops here with its result already decided and an
    // auto-reset signal already taken.
    TThread::CheckSuspension();
    return got ? wrSignaled : wrTimeout;
}

}  // namespace fw
