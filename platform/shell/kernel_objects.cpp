/*
 * Implements waitable objects on top of eventfd descriptors, and the per-thread error code that
 * failing calls set. A create call builds an Event or Mutex and puts it in the shared handle
 * table; later calls look it up there by handle and then work under the object's own lock. Each
 * object keeps its state twice: in plain fields, which decide whether a take succeeds, and in a
 * Flag, which only wakes sleepers in poll(). Both change together under the object's lock. Waits
 * therefore go back to TryTake after each wake-up, because being readable is a hint and not
 * ownership.
 */
#include "platform/shell/kernel_objects.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace win {
namespace {

thread_local DWORD t_lastError = 0;

// Handle values count up and are never reused; the table maps live ones to their objects.
struct HandleTable {
    std::mutex mutex;
    // Guarded by the mutex above. Values run 0x10000, 0x10004, 0x10008 and so on, so null stays
    // free to mean failure.
    std::uintptr_t next = 0x10000;
    std::unordered_map<std::uintptr_t, std::shared_ptr<WaitableObject>> objects;
};
// Never destroyed: threads that end after main (a worker that frees itself) may still close
// their handles.
HandleTable& Table() {
    static HandleTable* table = new HandleTable;
    return *table;
}

// An eventfd that is readable while its counter is not zero: Raise makes it readable, Lower
// makes it unreadable again. The owner's lock orders the two.
class Flag {
public:
    // Non-blocking, so that Lower on a zero counter returns at once instead of hanging while the
    // owner's lock is held.
    Flag() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~Flag() {
        if (fd_ >= 0) ::close(fd_);
    }
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;
    bool Valid() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    void Raise() {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(fd_, &one, sizeof one);
    }
    void Lower() {
        std::uint64_t value = 0;
        // One read sets the whole counter back to zero, however many times Raise has added to it.
        [[maybe_unused]] ssize_t n = ::read(fd_, &value, sizeof value);
    }

private:
    int fd_;
};

class Event final : public WaitableObject {
public:
    Event(bool manual, bool initial) : manual_(manual) {
        if (initial) Set();
    }
    bool Valid() const { return flag_.Valid(); }
    int Descriptor() const override { return flag_.Fd(); }
    // A manual event stays set, so each waiter that gets here passes. An automatic one is reset
    // under the same lock that tested it: of three threads woken by one Set, one gets true and the
    // other two go back to sleep.
    bool TryTake() override {
        std::lock_guard lock(mutex_);
        if (!signalled_) return false;
        if (!manual_) {
            signalled_ = false;
            flag_.Lower();
        }
        return true;
    }
    void Set() {
        std::lock_guard lock(mutex_);
        // Sets do not add up: two calls before a wait let one waiter through an automatic event,
        // not two.
        if (signalled_) return;
        signalled_ = true;
        flag_.Raise();
    }
    void Reset() {
        std::lock_guard lock(mutex_);
        if (!signalled_) return;
        signalled_ = false;
        flag_.Lower();
    }

private:
    std::mutex mutex_;
    Flag flag_;
    bool manual_;
    bool signalled_ = false;
};

// The descriptor is readable while nobody owns the mutex; the owner itself takes it again at once.
class Mutex final : public WaitableObject {
public:
    explicit Mutex(bool owned) {
        if (owned) {
            owner_ = std::this_thread::get_id();
            count_ = 1;
        } else {
            flag_.Raise();
        }
    }
    bool Valid() const { return flag_.Valid(); }
    int Descriptor() const override { return flag_.Fd(); }
    // Takes are counted per owner: a thread that takes the mutex twice has count_ 2 and must call
    // Release twice before another thread can have it.
    bool TryTake() override {
        std::lock_guard lock(mutex_);
        const auto self = std::this_thread::get_id();
        if (count_ == 0) {
            owner_ = self;
            count_ = 1;
            flag_.Lower();
            return true;
        }
        // While the mutex is owned its descriptor is not readable, even for the owner. This check,
        // made before any poll(), is what keeps the owner from sleeping on its own mutex.
        if (owner_ == self) {
            ++count_;
            return true;
        }
        return false;
    }
    bool Release() {
        std::lock_guard lock(mutex_);
        if (count_ == 0 || owner_ != std::this_thread::get_id()) return false;
        // Only the last release clears the owner and wakes sleepers; going from 2 to 1 changes
        // nothing for other threads.
        if (--count_ == 0) {
            owner_ = {};
            flag_.Raise();
        }
        return true;
    }

private:
    std::mutex mutex_;
    Flag flag_;
    std::thread::id owner_;
    int count_ = 0;
};

// Gives null both for an unknown handle and for an object of another kind, so SetEvent on a mutex
// handle fails with ERROR_INVALID_HANDLE.
template <class T>
std::shared_ptr<T> FindAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(FindWaitableObject(handle));
}

}  // namespace

DWORD GetLastError() {
    return t_lastError;
}

void SetLastError(DWORD code) {
    t_lastError = code;
}

DWORD ErrorFromErrno(int err) {
    switch (err) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        default:
            return ERROR_INVALID_PARAMETER;
    }
}

HANDLE AddWaitableObject(std::shared_ptr<WaitableObject> object) {
    if (!object) return nullptr;
    HandleTable& t = Table();
    std::lock_guard lock(t.mutex);
    const std::uintptr_t value = t.next;
    t.next += 4;
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<WaitableObject> FindWaitableObject(HANDLE handle) {
    HandleTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

BOOL CloseHandle(HANDLE handle) {
    // Declared before the inner block so that the destructor runs after unlocking; one that closed
    // a handle itself would otherwise deadlock on the table's mutex.
    std::shared_ptr<WaitableObject> object;  // released outside the table's lock
    {
        HandleTable& t = Table();
        std::lock_guard lock(t.mutex);
        auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == t.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        object = std::move(it->second);
        t.objects.erase(it);
    }
    return TRUE;
}

HANDLE CreateEvent(void*, BOOL manualReset, BOOL initialState, LPCSTR name) {
    if (name && *name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto event = std::make_shared<Event>(manualReset != FALSE, initialState != FALSE);
    if (!event->Valid()) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    return AddWaitableObject(std::move(event));
}

BOOL SetEvent(HANDLE handle) {
    auto event = FindAs<Event>(handle);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    event->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
    auto event = FindAs<Event>(handle);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    event->Reset();
    return TRUE;
}

HANDLE CreateMutex(void*, BOOL initialOwner, LPCSTR name) {
    if (name && *name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto mutex = std::make_shared<Mutex>(initialOwner != FALSE);
    if (!mutex->Valid()) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    return AddWaitableObject(std::move(mutex));
}

BOOL ReleaseMutex(HANDLE handle) {
    auto mutex = FindAs<Mutex>(handle);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!mutex->Release()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles || waitAll) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // These references keep the descriptors open for the whole wait. Without them a CloseHandle
    // elsewhere could free a descriptor number that poll() still uses.
    std::vector<std::shared_ptr<WaitableObject>> objects(count);
    std::vector<pollfd> fds(count);
    for (DWORD i = 0; i < count; ++i) {
        objects[i] = FindWaitableObject(handles[i]);
        // All handles are checked before the first take, so a bad one fails the call without
        // having changed another object.
        if (!objects[i] || objects[i]->Descriptor() < 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        fds[i] = pollfd{objects[i]->Descriptor(), POLLIN, 0};
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        // Runs before the time check, so a wait of 0 milliseconds still tries each object once and
        // then returns WAIT_TIMEOUT without sleeping.
        for (DWORD i = 0; i < count; ++i)
            if (objects[i]->TryTake()) return WAIT_OBJECT_0 + i;
        int timeout = -1;
        if (milliseconds != INFINITE) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return WAIT_TIMEOUT;
            // The cast above drops fractions, so 5.4 ms left reads as 5; adding one polls for 6
            // and does not wake just short of the deadline. The cap keeps long waits within int,
            // and the loop sleeps again for the rest.
            timeout = static_cast<int>(std::min<long long>(left.count() + 1, 0x7FFFFFFF));
        }
        const int r = ::poll(fds.data(), fds.size(), timeout);
        // A signal handler's interruption is no failure: the loop tries the objects again and
        // recomputes the time left.
        if (r < 0 && errno != EINTR) {
            SetLastError(ErrorFromErrno(errno));
            return WAIT_FAILED;
        }
    }
}

}  // namespace win
