// The shell change notifier: watches one directory and calls its OnChange handler on the GUI
// thread whenever the system reports a change there. A worker thread waits on the directory's
// change handle, a mutex, a terminate event and a wake event of its own, and hands each change to
// the GUI thread with Synchronize. The only lock is ShellChangeLock, held only for the short option
// and handle updates, never across a wait or a synchronised call.
#pragma once

#include <memory>
#include <string>

#include "framework/rtl/classes.h"
#include "framework/rtl/syncobjs.h"
#include "framework/rtl/thread.h"
#include "skin/compound/shell_folder.h"

namespace skin {

enum TmvNotifyFilter {
    nfFileNameChange,
    nfDirNameChange,
    nfAttributeChange,
    nfSizeChange,
    nfWriteChange,
    nfSecurityChange
};
using TmvNotifyFilters = unsigned;  // bit i = TmvNotifyFilter i
// Bits 0-4 stay, nfSecurityChange becomes FILE_NOTIFY_CHANGE_SECURITY (0x100).
win::DWORD NotifyFiltersToFlags(TmvNotifyFilters Filters);

// The handler type of OnChange.
using TmvChangeEvent = fw::TMethod<void()>;

// Guards the options and the change handle of every change thread (made by the unit's start-up).
extern std::unique_ptr<fw::TCriticalSection> ShellChangeLock;

// True when Path names a place of the file system that is no longer on the disk (a path that is
// empty, as for a virtual folder, is never gone).
bool GoneFromDisk(const std::string& Path);

class TmvShellChangeThread : public fw::TThread {
    FW_CLASS(TmvShellChangeThread, fw::TThread)
public:
    // Created suspended; the creating thread (the GUI thread) owns the mutex twice.
    explicit TmvShellChangeThread(TmvChangeEvent AChangeEvent);
    // Stops the worker (it ends at once, also while it waits) and closes the handles.
    ~TmvShellChangeThread() override;

    // Stores the options and wakes the worker, which closes its handle and opens one with them.
    void SetDirectoryOptions(const std::string& ADirectory, bool AWatchSubTree,
                             win::DWORD ANotifyOptionFlags);
    // GUI thread: true while the handler runs for this worker (the worker waits for it then).
    bool InSynchronizedCall() const { return inCall_; }
    // GUI thread, during the worker's own call: the worker stops after the call and frees itself
    // (it cannot be waited for from inside the call it waits on). The caller drops its pointer.
    void StopAndFreeItself();

    // GUI thread only: read by the synchronised call, written by the notifier.
    TmvChangeEvent ChangeEvent;

    win::HANDLE Mutex = nullptr;
    win::HANDLE WaitHandle = nullptr;  // the change handle, or none (worker thread)
    std::string Directory;
    bool WatchSubTree = false;
    bool WaitChanged = false;
    win::DWORD NotifyOptionFlags = 0;
    win::HANDLE TerminateEvent = nullptr;
    win::HANDLE RunningEvent = nullptr;
    win::HANDLE WakeEvent = nullptr;  // set when new options wait to be applied
    // Manual reset: set while the worker watches with the latest options (reset by
    // SetDirectoryOptions until the worker has opened the handle for them).
    win::HANDLE ReadyEvent = nullptr;

protected:
    void Execute() override;

private:
    void OpenWatch();
    win::HANDLE idleEvent_ = nullptr;  // never set: the wait's first slot while there is no watch
    bool inCall_ = false;              // GUI thread only
};

class TmvCustomShellChangeNotifier : public fw::TComponent {
    FW_CLASS(TmvCustomShellChangeNotifier, fw::TComponent)
public:
    explicit TmvCustomShellChangeNotifier(fw::TComponent* AOwner);
    ~TmvCustomShellChangeNotifier() override;

    TmvNotifyFilters NotifyFilters() const { return FFilters; }
    void SetFilters(TmvNotifyFilters Value);
    bool WatchSubTree() const { return FWatchSubTree; }
    void SetWatchSubTree(bool Value);
    const TmvRoot& Root() const { return FRoot; }
    void SetRoot(const TmvRoot& Value);
    const TmvChangeEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TmvChangeEvent& Value);
    TmvShellChangeThread* Thread() const { return FThread.get(); }

protected:
    void Change();
    void Start();

private:
    TmvNotifyFilters FFilters = (1u << nfFileNameChange) | (1u << nfDirNameChange);
    bool FWatchSubTree = true;
    TmvRoot FRoot = "C:\\";
    std::unique_ptr<TmvShellChangeThread> FThread;
    TmvChangeEvent FOnChange;
};

class TmvShellChangeNotifier : public TmvCustomShellChangeNotifier {
    FW_CLASS(TmvShellChangeNotifier, TmvCustomShellChangeNotifier)
public:
    using TmvCustomShellChangeNotifier::TmvCustomShellChangeNotifier;
    static void Publish(fw::TPublisher<TmvShellChangeNotifier>& p);
};

}  // namespace skin
