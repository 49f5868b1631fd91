/// @file
/// Synchronisation objects: events and critical sections.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "framework/rtl/object.h"
#include "platform/sys/wintypes.h"

namespace fw {

/// The outcome of a wait on a synchronisation object.
enum TWaitResult {
    wrSignaled,   ///< The object was signalled.
    wrTimeout,    ///< The time ran out first.
    wrAbandoned,  ///< The object was abandoned by its owner.
    wrError       ///< The wait failed.
};

/// An event: manual reset (stays set until reset) or automatic (one waiter takes it).
class TEvent : public TObject {
    FW_CLASS(TEvent, TObject)
public:
    /// A manual-reset event (stays set until reset) or an automatic one, signalled or not at the start.
    explicit TEvent(bool manualReset = true, bool initialState = false)
        : manualReset_(manualReset), signaled_(initialState) {}
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;
    /// Signals the event, releasing waiters (one waiter for an automatic event).
    void SetEvent();
    /// Clears the signalled state.
    void ResetEvent();
    /// A WaitFor timeout of no limit (0xFFFFFFFF, the platform's INFINITE). A worker thread that
    /// was suspended meanwhile stays in WaitFor until it is resumed.
    static constexpr win::DWORD Infinite = 0xFFFFFFFF;
    /// Waits until the event is signalled or timeout milliseconds pass: wrSignaled or wrTimeout.
    TWaitResult WaitFor(win::DWORD timeout = Infinite);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool manualReset_;
    bool signaled_;
};

/// A manual-reset event that starts unsignalled.
class TSimpleEvent : public TEvent {
    FW_CLASS(TSimpleEvent, TEvent)
public:
    TSimpleEvent() : TEvent(true, false) {}
};

/// A re-entrant lock.
class TCriticalSection : public TObject {
    FW_CLASS(TCriticalSection, TObject)
public:
    TCriticalSection() = default;
    TCriticalSection(const TCriticalSection&) = delete;
    TCriticalSection& operator=(const TCriticalSection&) = delete;
    /// Takes the lock, waiting while another thread holds it; the holding thread may take it again.
    void Acquire() { mutex_.lock(); }
    /// Releases one hold of the lock.
    void Release() { mutex_.unlock(); }
    /// Same as Acquire.
    void Enter() { Acquire(); }
    /// Same as Release.
    void Leave() { Release(); }
    /// Takes the lock when it is free (or already held by this thread) and returns true; false otherwise.
    bool TryEnter() { return mutex_.try_lock(); }

private:
    std::recursive_mutex mutex_;
};

}  // namespace fw
