// The one clock of the program: a monotonic millisecond count. Timers, animations, message times
// and GetTickCount read it. Tests replace it with a manual clock that only moves when told to.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/sys/wintypes.h"

namespace win {

using ULONGLONG = std::uint64_t;

namespace clock {

// A source of monotonic milliseconds.
class Source {
public:
    virtual ~Source() = default;
    virtual std::uint64_t NowMs() = 0;
    // True when time only moves on request (a test clock): waits must not sleep for it.
    virtual bool IsManual() const { return false; }
};

// A clock that moves only by Advance/Set. Starts at a fixed, non-zero time. Any thread may read it
// (worker threads stamp posted messages with it).
class ManualClock final : public Source {
public:
    explicit ManualClock(std::uint64_t startMs = 100000) : now_(startMs) {}
    std::uint64_t NowMs() override { return now_.load(std::memory_order_acquire); }
    bool IsManual() const override { return true; }
    void Advance(std::uint64_t ms) { now_.fetch_add(ms, std::memory_order_acq_rel); }
    // Moves to `ms`; a clock never goes back, so earlier values are ignored.
    void Set(std::uint64_t ms) {
        std::uint64_t cur = now_.load(std::memory_order_acquire);
        while (ms > cur && !now_.compare_exchange_weak(cur, ms, std::memory_order_acq_rel)) {
        }
    }

private:
    std::atomic<std::uint64_t> now_;
};

// Milliseconds from the current source.
std::uint64_t NowMs();
// The current source (never null).
Source& Current();
bool IsManual();
// Installs `source` (nullptr restores the system clock). The caller keeps it alive while installed.
void SetSource(Source* source);

// Installs a manual clock for the lifetime of the object and restores the previous source after.
class ScopedManualClock {
public:
    explicit ScopedManualClock(std::uint64_t startMs = 100000);
    ~ScopedManualClock();
    ScopedManualClock(const ScopedManualClock&) = delete;
    ScopedManualClock& operator=(const ScopedManualClock&) = delete;
    ManualClock& clock() { return clock_; }

private:
    ManualClock clock_;
    Source* previous_;
};

}  // namespace clock

DWORD GetTickCount();
ULONGLONG GetTickCount64();

}  // namespace win
