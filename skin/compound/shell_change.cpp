#include "skin/compound/shell_change.h"

#include "framework/rtl/scope_guard.h"
#include "framework/rtl/sysutils.h"
#include "framework/vcl/forms.h"
#include "platform/shell/change_notify.h"

namespace skin {

using namespace win;

std::unique_ptr<fw::TCriticalSection> ShellChangeLock;

namespace {

// Holds ShellChangeLock for a scope (a lock made by the start-up, or one of our own before it).
class ChangeLockScope {
public:
    ChangeLockScope() : lock_(ShellChangeLock ? ShellChangeLock.get() : &Fallback()) { lock_->Enter(); }
    ~ChangeLockScope() { lock_->Leave(); }
    ChangeLockScope(const ChangeLockScope&) = delete;
    ChangeLockScope& operator=(const ChangeLockScope&) = delete;

private:
    static fw::TCriticalSection& Fallback() {
        static fw::TCriticalSection lock;
        return lock;
    }
    fw::TCriticalSection* lock_;
};

}  // namespace

DWORD NotifyFiltersToFlags(TmvNotifyFilters Filters) {
    DWORD flags = Filters & 0x1F;
    if (Filters & (1u << nfSecurityChange)) flags |= FILE_NOTIFY_CHANGE_SECURITY;
    return flags;
}

bool GoneFromDisk(const std::string& Path) {
    return !Path.empty() && !fw::DirectoryExists(Path) && !fw::FileExists(Path);
}

// ---- The worker ----

TmvShellChangeThread::TmvShellChangeThread(TmvChangeEvent AChangeEvent) : fw::TThread(true) {
    ChangeEvent = AChangeEvent;
    Mutex = CreateMutexA(nullptr, TRUE, nullptr);
    WaitForSingleObject(Mutex, INFINITE);
    WaitChanged = false;
    TerminateEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    RunningEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    WakeEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ReadyEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    idleEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

TmvShellChangeThread::~TmvShellChangeThread() {
    SetEvent(TerminateEvent);
    // Always waited for when it was started, even before its body ran, so that it never sees its
    // handles closed; the wait serves synchronised calls meanwhile.
    Terminate();
    try {
        WaitFor();
    } catch (...) {
        // Never started, or a queued call of someone else failed: nothing to wait for here.
    }
    if (WaitHandle) {
        FindCloseChangeNotification(WaitHandle);
        WaitHandle = nullptr;
    }
    CloseHandle(Mutex);
    CloseHandle(TerminateEvent);
    CloseHandle(RunningEvent);
    CloseHandle(WakeEvent);
    CloseHandle(ReadyEvent);
    CloseHandle(idleEvent_);
}

void TmvShellChangeThread::StopAndFreeItself() {
    ChangeEvent = nullptr;
    SetFreeOnTerminate(true);
    Terminate();
    SetEvent(TerminateEvent);
}

void TmvShellChangeThread::SetDirectoryOptions(const std::string& ADirectory, bool AWatchSubTree,
                                               DWORD ANotifyOptionFlags) {
    {
        ChangeLockScope lock;
        Directory = ADirectory;
        WatchSubTree = AWatchSubTree;
        NotifyOptionFlags = ANotifyOptionFlags;
        WaitChanged = true;
        ResetEvent(ReadyEvent);
    }
    SetEvent(WakeEvent);
}

// The change handle for the stored options (none when they cannot be watched). The options are
// read under ShellChangeLock; the handle, which only this worker uses, is opened outside it.
void TmvShellChangeThread::OpenWatch() {
    std::string directory;
    bool subTree;
    DWORD flags;
    if (WaitHandle) FindCloseChangeNotification(WaitHandle);
    WaitHandle = nullptr;
    {
        ChangeLockScope lock;
        directory = Directory;
        subTree = WatchSubTree;
        flags = NotifyOptionFlags;
        WaitChanged = false;
    }
    WaitHandle = FindFirstChangeNotificationA(directory.c_str(), subTree, flags);
    if (WaitHandle == INVALID_HANDLE_VALUE) WaitHandle = nullptr;
    ChangeLockScope lock;
    if (WaitHandle && !WaitChanged) SetEvent(ReadyEvent);
}

void TmvShellChangeThread::Execute() {
    SetEvent(RunningEvent);
    const auto running = fw::OnScopeExit([this] { ResetEvent(RunningEvent); });
    ResetEvent(WakeEvent);
    OpenWatch();
    // A directory that cannot be watched leaves the worker waiting for new options or the end.
    while (!Terminated()) {
        const HANDLE handles[] = {WaitHandle ? WaitHandle : idleEvent_, Mutex, TerminateEvent, WakeEvent};
        const DWORD result = WaitForMultipleObjects(4, handles, FALSE, INFINITE);
        if (result == WAIT_FAILED) break;
        if (result == WAIT_OBJECT_0) {
            // The handler is read and run on the GUI thread, where it is also replaced.
            Synchronize([this] {
                const TmvChangeEvent handler = ChangeEvent;
                if (!handler) return;
                inCall_ = true;
                const auto done = fw::OnScopeExit([this] { inCall_ = false; });
                try {
                    handler();
                } catch (...) {
                    if (fw::Application) fw::Application->HandleException(fw::Application);
                }
            });
            if (WaitForSingleObject(TerminateEvent, 0) != WAIT_OBJECT_0)
                FindNextChangeNotification(WaitHandle);
        } else if (result == WAIT_OBJECT_0 + 1) {
            ReleaseMutex(Mutex);
        } else if (result == WAIT_OBJECT_0 + 2) {
            Terminate();
            break;
        }
        bool changed;
        {
            ChangeLockScope lock;
            changed = WaitChanged;
        }
        if (changed) OpenWatch();
    }
}

// ---- The notifier ----

TmvCustomShellChangeNotifier::TmvCustomShellChangeNotifier(fw::TComponent* AOwner) : fw::TComponent(AOwner) {
    Start();
}

TmvCustomShellChangeNotifier::~TmvCustomShellChangeNotifier() {
    if (FThread) {
        FOnChange = nullptr;
        FThread->ChangeEvent = nullptr;
        std::unique_ptr<TmvShellChangeThread> thread = std::move(FThread);
        ReleaseMutex(thread->Mutex);
        if (thread->InSynchronizedCall())
            thread.release()->StopAndFreeItself();  // destroyed from its own handler
        else
            thread.reset();
    }
}

void TmvCustomShellChangeNotifier::SetFilters(TmvNotifyFilters Value) {
    FFilters = Value;
    Change();
}

void TmvCustomShellChangeNotifier::SetWatchSubTree(bool Value) {
    FWatchSubTree = Value;
    Change();
}

void TmvCustomShellChangeNotifier::SetRoot(const TmvRoot& Value) {
    // File names are case-sensitive here: roots that differ only in case are two folders.
    if (Value == FRoot) return;
    FRoot = Value;
    Change();
}

void TmvCustomShellChangeNotifier::SetOnChange(const TmvChangeEvent& Value) {
    FOnChange = Value;
    if (FThread)
        FThread->ChangeEvent = Value;
    else
        Start();
}

void TmvCustomShellChangeNotifier::Change() {
    if (FThread) FThread->SetDirectoryOptions(FRoot, FWatchSubTree, NotifyFiltersToFlags(FFilters));
}

void TmvCustomShellChangeNotifier::Start() {
    if (!FOnChange) return;
    FThread = std::make_unique<TmvShellChangeThread>(FOnChange);
    FThread->SetDirectoryOptions(FRoot, FWatchSubTree, NotifyFiltersToFlags(FFilters));
    FThread->Start();
}

void TmvShellChangeNotifier::Publish(fw::TPublisher<TmvShellChangeNotifier>& p) {
    p.Set("NotifyFilters",
          {"nfFileNameChange", "nfDirNameChange", "nfAttributeChange", "nfSizeChange", "nfWriteChange",
           "nfSecurityChange"},
          &TmvShellChangeNotifier::NotifyFilters, &TmvShellChangeNotifier::SetFilters);
    p.Str("Root", &TmvShellChangeNotifier::Root, &TmvShellChangeNotifier::SetRoot);
    p.Bool("WatchSubTree", &TmvShellChangeNotifier::WatchSubTree, &TmvShellChangeNotifier::SetWatchSubTree);
    p.Event<void()>("OnChange", &TmvShellChangeNotifier::OnChange, &TmvShellChangeNotifier::SetOnChange);
}

}  // namespace skin
