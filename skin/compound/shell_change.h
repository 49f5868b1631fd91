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

/// The kinds of change a shell change notifier watches for.
enum TmvNotifyFilter {
    nfFileNameChange,   ///< A file was created, deleted or renamed.
    nfDirNameChange,    ///< A folder was created, deleted or renamed.
    nfAttributeChange,  ///< An attribute changed.
    nfSizeChange,       ///< A size changed.
    nfWriteChange,      ///< A last-write time changed.
    nfSecurityChange    ///< A security descriptor changed.
};
using TmvNotifyFilters = unsigned;  ///< A set of TmvNotifyFilter values: bit i stands for TmvNotifyFilter i.
/// Bits 0-4 stay, nfSecurityChange becomes FILE_NOTIFY_CHANGE_SECURITY (0x100).
/// The flags of the system's change notification for a set of filters.
win::DWORD NotifyFiltersToFlags(TmvNotifyFilters Filters);

/// The handler type of OnChange.
using TmvChangeEvent = fw::TMethod<void()>;

/// Guards the options and the change handle of every change thread (made by the unit's start-up).
extern std::unique_ptr<fw::TCriticalSection> ShellChangeLock;

/// True when Path names a place of the file system that is no longer on the disk (a path that is
/// empty, as for a virtual folder, is never gone).
bool GoneFromDisk(const std::string& Path);

/// The worker thread of a shell change notifier: it waits on the directory's change handle and hands each
/// change to the GUI thread. The notifier owns it.
class TmvShellChangeThread : public fw::TThread {
    FW_CLASS(TmvShellChangeThread, fw::TThread)
public:
    /// Created suspended; the creating thread (the GUI thread) owns the mutex twice.
    explicit TmvShellChangeThread(TmvChangeEvent AChangeEvent);
    /// Stops the worker (it ends at once, also while it waits) and closes the handles.
    ~TmvShellChangeThread() override;

    /// Stores the options and wakes the worker, which closes its handle and opens one with them.
    void SetDirectoryOptions(const std::string& ADirectory, bool AWatchSubTree,
                             win::DWORD ANotifyOptionFlags);
    /// GUI thread: true while the handler runs for this worker (the worker waits for it then).
    bool InSynchronizedCall() const { return inCall_; }
    /// GUI thread, during the worker's own call: the worker stops after the call and frees itself
    /// (it cannot be waited for from inside the call it waits on). The caller drops its pointer.
    void StopAndFreeItself();

    /// GUI thread only: read by the synchronised call, written by the notifier.
    TmvChangeEvent ChangeEvent;

    win::HANDLE Mutex = nullptr;  ///< The mutex the worker and the GUI thread hand each other.
    /// The directory's change handle (null when none is open); the worker thread's.
    win::HANDLE WaitHandle = nullptr;
    std::string Directory;                 ///< The directory watched.
    bool WatchSubTree = false;             ///< Whether the directory's subfolders are watched too.
    bool WaitChanged = false;              ///< Set when the options changed while the worker waited.
    win::DWORD NotifyOptionFlags = 0;      ///< The system's change-notification flags watched for.
    win::HANDLE TerminateEvent = nullptr;  ///< Set to end the worker.
    win::HANDLE RunningEvent = nullptr;    ///< Set while the worker runs.
    win::HANDLE WakeEvent = nullptr;       ///< Set when new options wait to be applied.
    /// Manual reset: set while the worker watches with the latest options (reset by
    /// SetDirectoryOptions until the worker has opened the handle for them).
    win::HANDLE ReadyEvent = nullptr;

protected:
    void Execute() override;

private:
    void OpenWatch();
    win::HANDLE idleEvent_ = nullptr;  // never set: the wait's first slot while there is no watch
    bool inCall_ = false;              // GUI thread only
};

/// Watches one directory (Root) and fires OnChange on the GUI thread whenever the system reports a change
/// there of a kind in NotifyFilters. Its worker thread starts once OnChange is set.
class TmvCustomShellChangeNotifier : public fw::TComponent {
    FW_CLASS(TmvCustomShellChangeNotifier, fw::TComponent)
public:
    /// Makes a notifier owned by AOwner, watching "C:\" for file and folder name changes.
    explicit TmvCustomShellChangeNotifier(fw::TComponent* AOwner);
    /// Stops and frees the worker thread.
    ~TmvCustomShellChangeNotifier() override;

    /// The kinds of change watched for (file and folder names by default).
    ///@{
    TmvNotifyFilters NotifyFilters() const { return FFilters; }
    void SetFilters(TmvNotifyFilters Value);
    ///@}
    /// Whether the subfolders of Root are watched too (true by default).
    ///@{
    bool WatchSubTree() const { return FWatchSubTree; }
    void SetWatchSubTree(bool Value);
    ///@}
    /// The directory watched: a TmvRootFolder member name or a file-system path.
    ///@{
    const TmvRoot& Root() const { return FRoot; }
    void SetRoot(const TmvRoot& Value);
    ///@}
    /// The handler fired on the GUI thread for each change; setting it starts the worker when none runs.
    ///@{
    const TmvChangeEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TmvChangeEvent& Value);
    ///@}
    /// The worker thread (null before OnChange was first set); owned by the notifier.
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

/// The shell change notifier as a form description publishes it (NotifyFilters, Root, WatchSubTree,
/// OnChange).
class TmvShellChangeNotifier : public TmvCustomShellChangeNotifier {
    FW_CLASS(TmvShellChangeNotifier, TmvCustomShellChangeNotifier)
public:
    /// Made as the custom notifier, given the same owner.
    using TmvCustomShellChangeNotifier::TmvCustomShellChangeNotifier;
    static void Publish(fw::TPublisher<TmvShellChangeNotifier>& p);
};

}  // namespace skin
