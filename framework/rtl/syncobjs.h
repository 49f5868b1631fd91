// Synchronisation objects: events and critical sections.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "framework/rtl/object.h"
#include "platform/sys/wintypes.h"

namespace fw {

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

// An event: manual reset (stays set until reset) or automatic (one waiter takes it).
class TEvent : public TObject {
    FW_CLASS(TEvent, TObject)
public:
    explicit TEvent(bool manualReset = true, bool initialState = false)
        : manualReset_(manualReset), signaled_(initialState) {}
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;
    void SetEvent();
    void ResetEvent();
    // Waits up to timeout milliseconds (0xFFFFFFFF, the platform's INFINITE: no limit). A worker
    // thread that was suspended meanwhile stays here until it is resumed.
    static constexpr win::DWORD Infinite = 0xFFFFFFFF;
    TWaitResult WaitFor(win::DWORD timeout = Infinite);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool manualReset_;
    bool signaled_;
};

// A manual-reset event that starts unsignalled.
class TSimpleEvent : public TEvent {
    FW_CLASS(TSimpleEvent, TEvent)
public:
    TSimpleEvent() : TEvent(true, false) {}
};

// A re-entrant lock.
class TCriticalSection : public TObject {
    FW_CLASS(TCriticalSection, TObject)
public:
    TCriticalSection() = default;
    TCriticalSection(const TCriticalSection&) = delete;
    TCriticalSection& operator=(const TCriticalSection&) = delete;
    void Acquire() { mutex_.lock(); }
    void Release() { mutex_.unlock(); }
    void Enter() { Acquire(); }
    void Leave() { Release(); }
    bool TryEnter() { return mutex_.try_lock(); }

private:
    std::recursive_mutex mutex_;
};

}  // namespace fw
