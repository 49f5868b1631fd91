/// @file
/// Worker threads and their hand-over to the GUI thread.
///
/// Synchronize and Queue put a call into a queue that the GUI thread runs from CheckSynchronize;
/// the application connects WakeMainThread to its message loop so that the loop calls
/// CheckSynchronize soon after something was queued. Called on the GUI thread itself, both run
/// the call at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "framework/rtl/object.h"
#include "framework/rtl/syncobjs.h"
#include "framework/rtl/sysutils.h"

namespace fw {

/// Scheduling priority of a worker thread (kept for callers; all threads run at normal priority).
enum TThreadPriority {
    tpIdle,         ///< Only when nothing else runs.
    tpLowest,       ///< Two steps below normal.
    tpLower,        ///< One step below normal.
    tpNormal,       ///< Normal.
    tpHigher,       ///< One step above normal.
    tpHighest,      ///< Two steps above normal.
    tpTimeCritical  ///< The highest.
};

/// A call handed to the GUI thread by Synchronize or Queue.
using TThreadMethod = std::function<void()>;

/// A C++ base constructor cannot start a thread before the derived object is complete, so the
/// thread starts with Start() (or Resume()); `createSuspended` false is accepted and means the
/// same. CreateStarted<T>(args...) constructs and starts in one step. A derived class whose
/// Execute uses its own members must end the thread in its own destructor (Terminate, WaitFor)
/// before those members go.
class TThread : public TObject {
    FW_CLASS(TThread, TObject)
public:
    /// A thread that does not run yet; Start begins it (see the class comment).
    explicit TThread(bool createSuspended = true);
    /// Constructs a T (a TThread subclass) with args and starts it.
    template <class T, class... A>
    static T* CreateStarted(A&&... args) {
        T* t = new T(std::forward<A>(args)...);
        t->Start();
        return t;
    }
    /// Terminates the thread and waits for it (serving synchronisation on the GUI thread).
    ~TThread() override;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    /// Starts a thread created suspended, or resumes a suspended one.
    void Start();
    /// Resumes a suspended thread, or starts one created suspended.
    void Resume();
    /// Suspension takes effect at the thread's next wait (TEvent::WaitFor, Sleep) or hand-over.
    void Suspend();
    /// True while the thread is suspended or not yet started.
    bool Suspended() const { return suspended_.load(); }
    /// Suspends (true) or resumes (false) the thread.
    void SetSuspended(bool value) { value ? Suspend() : Resume(); }

    /// Asks the thread to stop: sets Terminated, which Execute should check regularly.
    void Terminate();
    /// True once Terminate has been called.
    bool Terminated() const { return terminated_.load(); }
    /// True once Execute has returned.
    bool Finished() const { return finished_.load(); }
    /// Waits until Execute has returned and returns ReturnValue. On the GUI thread it keeps running
    /// synchronised calls while it waits. EThread "Thread cannot wait for itself" from inside.
    int WaitFor();
    /// Waits until Execute has returned without running synchronised calls meanwhile, for a thread
    /// that never waits for the GUI thread once told to stop. Returns at once when never started.
    void WaitForEnd();

    /// True when the object deletes itself after Execute ends (then nobody may wait for it).
    bool FreeOnTerminate() const { return freeOnTerminate_; }
    /// Makes the object delete itself after Execute ends.
    void SetFreeOnTerminate(bool value) { freeOnTerminate_ = value; }
    /// The requested priority.
    TThreadPriority Priority() const { return priority_; }
    /// Sets the requested priority.
    void SetPriority(TThreadPriority p) { priority_ = p; }
    /// The value WaitFor returns, set by Execute through SetReturnValue.
    int ReturnValue() const { return returnValue_; }
    /// The system id of the running thread.
    std::thread::id ThreadID() const { return id_; }
    /// The exception that ended Execute, if any.
    std::exception_ptr FatalException() const { return fatal_; }

    /// Called on the GUI thread after Execute ends (through Synchronize).
    TNotifyEvent OnTerminate;

    /// Runs method on the GUI thread and waits for it; an exception it raises comes back here.
    void Synchronize(const TThreadMethod& method);
    /// Runs method on the GUI thread and waits; thread may be null for a call from any thread.
    static void Synchronize(TThread* thread, const TThreadMethod& method);
    /// Runs method on the GUI thread later, without waiting.
    void Queue(const TThreadMethod& method);
    /// Queues method for the GUI thread; thread may be null for a call not tied to a thread object.
    static void Queue(TThread* thread, const TThreadMethod& method);
    /// Drops calls queued by thread (null: those queued without a thread) that have not run yet.
    static void RemoveQueuedEvents(TThread* thread);
    /// The TThread object of the calling thread, or null.
    static TThread* CurrentThread();
    /// Sleeps, then waits here while the calling worker thread is suspended.
    static void Sleep(win::DWORD ms);
    /// Blocks the calling worker while it is suspended (no effect on other threads).
    static void CheckSuspension();

protected:
    /// The thread's work; override it and check Terminated() regularly.
    virtual void Execute() = 0;
    /// Raises OnTerminate on the GUI thread after Execute ends.
    virtual void DoTerminate();
    /// Sets the value WaitFor returns.
    void SetReturnValue(int value) { returnValue_ = value; }

private:
    void Run();
    void WaitWhileSuspended();
    std::thread thread_;
    std::thread::id id_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::atomic<bool> started_{false};
    std::atomic<bool> suspended_{false};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    bool freeOnTerminate_ = false;
    TThreadPriority priority_ = tpNormal;
    int returnValue_ = 0;
    std::exception_ptr fatal_;
    friend class TEvent;
};

/// Runs the calls queued for the GUI thread; waits up to timeout ms for one to arrive. True when
/// something ran. An exception from a queued (not synchronised) call propagates to the caller.
/// EThread when called on another thread than the GUI thread.
bool CheckSynchronize(int timeout = 0);
/// The GUI thread: the thread that loaded the library, or the one set here.
std::thread::id MainThreadID();
/// Makes id the GUI thread (a test or a program that runs its loop elsewhere).
void SetMainThreadID(std::thread::id id);
/// Called (on the queuing thread) whenever a call has been queued for the GUI thread.
void SetWakeMainThread(const TNotifyEvent& handler);
/// The handler set by SetWakeMainThread.
TNotifyEvent GetWakeMainThread();

}  // namespace fw
