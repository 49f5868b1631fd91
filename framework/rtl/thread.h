// Worker threads and their hand-over to the GUI thread.
//
// Synchronize and Queue put a call into a queue that the GUI thread runs from CheckSynchronize;
// the application connects WakeMainThread to its message loop so that the loop calls
// CheckSynchronize soon after something was queued. Called on the GUI thread itself, both run
// the call at once.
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

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

using TThreadMethod = std::function<void()>;

// A C++ base constructor cannot start a thread before the derived object is complete, so the
// thread starts with Start() (or Resume()); `createSuspended` false is accepted and means the
// same. CreateStarted<T>(args...) constructs and starts in one step. A derived class whose
// Execute uses its own members must end the thread in its own destructor (Terminate, WaitFor)
// before those members go.
class TThread : public TObject {
    FW_CLASS(TThread, TObject)
public:
    explicit TThread(bool createSuspended = true);
    template <class T, class... A>
    static T* CreateStarted(A&&... args) {
        T* t = new T(std::forward<A>(args)...);
        t->Start();
        return t;
    }
    // Terminates the thread and waits for it (serving synchronisation on the GUI thread).
    ~TThread() override;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts a thread created suspended, or resumes a suspended one.
    void Start();
    void Resume();
    // Suspension takes effect at the thread's next wait (TEvent::WaitFor, Sleep) or hand-over.
    void Suspend();
    bool Suspended() const { return suspended_.load(); }
    void SetSuspended(bool value) { value ? Suspend() : Resume(); }

    void Terminate();
    bool Terminated() const { return terminated_.load(); }
    bool Finished() const { return finished_.load(); }
    // Waits until Execute has returned and returns ReturnValue. On the GUI thread it keeps running
    // synchronised calls while it waits. EThread "Thread cannot wait for itself" from inside.
    int WaitFor();
    // Waits until Execute has returned without running synchronised calls meanwhile, for a thread
    // that never waits for the GUI thread once told to stop. Returns at once when never started.
    void WaitForEnd();

    bool FreeOnTerminate() const { return freeOnTerminate_; }
    void SetFreeOnTerminate(bool value) { freeOnTerminate_ = value; }
    TThreadPriority Priority() const { return priority_; }
    void SetPriority(TThreadPriority p) { priority_ = p; }
    int ReturnValue() const { return returnValue_; }
    std::thread::id ThreadID() const { return id_; }
    // The exception that ended Execute, if any.
    std::exception_ptr FatalException() const { return fatal_; }

    // Called on the GUI thread after Execute ends (through Synchronize).
    TNotifyEvent OnTerminate;

    // Runs method on the GUI thread and waits for it; an exception it raises comes back here.
    void Synchronize(const TThreadMethod& method);
    static void Synchronize(TThread* thread, const TThreadMethod& method);
    // Runs method on the GUI thread later, without waiting.
    void Queue(const TThreadMethod& method);
    static void Queue(TThread* thread, const TThreadMethod& method);
    // Drops calls queued by thread (null: those queued without a thread) that have not run yet.
    static void RemoveQueuedEvents(TThread* thread);
    // The TThread object of the calling thread, or null.
    static TThread* CurrentThread();
    // Sleeps, then waits here while the calling worker thread is suspended.
    static void Sleep(win::DWORD ms);
    // Blocks the calling worker while it is suspended (no effect on other threads).
    static void CheckSuspension();

protected:
    virtual void Execute() = 0;
    virtual void DoTerminate();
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

// Runs the calls queued for the GUI thread; waits up to timeout ms for one to arrive. True when
// something ran. An exception from a queued (not synchronised) call propagates to the caller.
// EThread when called on another thread than the GUI thread.
bool CheckSynchronize(int timeout = 0);
// The GUI thread: the thread that loaded the library, or the one set here.
std::thread::id MainThreadID();
void SetMainThreadID(std::thread::id id);
// Called (on the queuing thread) whenever a call has been queued for the GUI thread.
void SetWakeMainThread(const TNotifyEvent& handler);
TNotifyEvent GetWakeMainThread();

}  // namespace fw
