// Waitable kernel objects: events, mutexes and the waits on them, the thread's last error code and
// CloseHandle. Other platform parts add waitable kinds of their own (the shell's directory change
// handles) through WaitableObject.
//
// Every object is readable as a file descriptor that poll() reports readable while the object may
// be signalled; a wait first tries to take each object in order, then sleeps in poll() until one
// may have changed. A handle value is never reused; a call on a closed handle fails safely. Closing
// a handle that another thread waits on is safe: the waiter keeps the object until its wait ends.
#pragma once

#include <memory>

#include "platform/sys/wintypes.h"
#include "platform/win/winuser.h"  // INFINITE and the WAIT_ results

namespace win {

constexpr DWORD WAIT_ABANDONED_0 = 0x00000080;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t{0});

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_NOT_OWNER = 288;
constexpr DWORD ERROR_CANCELLED = 1223;

// The calling thread's last error code (each thread has its own).
DWORD GetLastError();
void SetLastError(DWORD code);
// The error code for an errno value (ENOENT -> ERROR_FILE_NOT_FOUND ...; others ERROR_ACCESS_DENIED
// for permissions, else ERROR_INVALID_PARAMETER).
DWORD ErrorFromErrno(int err);

// A waitable object. TryTake runs under the object's own lock: when the object is signalled it
// takes it for the calling thread (an automatic event resets, a mutex becomes owned, a change
// handle consumes its pending changes) and answers true.
class WaitableObject {
public:
    virtual ~WaitableObject() = default;
    // A descriptor that poll() reports readable whenever TryTake may succeed.
    virtual int Descriptor() const = 0;
    virtual bool TryTake() = 0;
};

// Adds an object to the handle table; the handle stays valid until CloseHandle.
HANDLE AddWaitableObject(std::shared_ptr<WaitableObject> object);
// The object of a handle, or null for a closed or unknown handle.
std::shared_ptr<WaitableObject> FindWaitableObject(HANDLE handle);

BOOL CloseHandle(HANDLE handle);

// Events: manual reset (stays set until ResetEvent) or automatic (one wait takes it). Names are
// not supported (null only).
HANDLE CreateEvent(void* attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
inline HANDLE CreateEventA(void* attributes, BOOL manualReset, BOOL initialState, LPCSTR name) {
    return CreateEvent(attributes, manualReset, initialState, name);
}
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Mutexes: owned by one thread at a time, re-entrant for their owner; ReleaseMutex by another thread
// fails with ERROR_NOT_OWNER.
HANDLE CreateMutex(void* attributes, BOOL initialOwner, LPCSTR name);
inline HANDLE CreateMutexA(void* attributes, BOOL initialOwner, LPCSTR name) {
    return CreateMutex(attributes, initialOwner, name);
}
BOOL ReleaseMutex(HANDLE mutex);

// Waits until the object is signalled (and takes it) or the time runs out.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// Waits for any of the objects (the lowest index wins when several are signalled). Waiting for all
// at once is not supported: waitAll TRUE fails with ERROR_INVALID_PARAMETER. A bad handle fails
// with ERROR_INVALID_HANDLE.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

}  // namespace win
