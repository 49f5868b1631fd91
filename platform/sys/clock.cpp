/*
 * Sends time reads through one atomic source pointer, where null stands for the steady system
 * clock. ScopedManualClock saves the pointer, installs its own clock and puts the saved one back,
 * so nested scopes must end in reverse order.
 */
#include "platform/sys/clock.h"

#include <atomic>
#include <chrono>

namespace win {
namespace clock {
namespace {

class SystemClock final : public Source {
public:
    std::uint64_t NowMs() override {
        auto d = std::chrono::steady_clock::now().time_since_epoch();
        // Offset so that the first values are far from zero, as a running system's are.
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()) +
               1000000;
    }
};

SystemClock& System() {
    static SystemClock clock;
    return clock;
}

std::atomic<Source*> g_source{nullptr};

}  // namespace

Source& Current() {
    Source* s = g_source.load(std::memory_order_acquire);
    return s ? *s : System();
}

std::uint64_t NowMs() {
    return Current().NowMs();
}

bool IsManual() {
    return Current().IsManual();
}

void SetSource(Source* source) {
    g_source.store(source, std::memory_order_release);
}

ScopedManualClock::ScopedManualClock(std::uint64_t startMs)
    : clock_(startMs), previous_(g_source.load(std::memory_order_acquire)) {
    SetSource(&clock_);
}

ScopedManualClock::~ScopedManualClock() {
    SetSource(previous_);
}

}  // namespace clock

DWORD GetTickCount() {
    // The cast keeps only the low bits that fit a DWORD, so this count wraps to 0 while
    // GetTickCount64 goes on.
    return static_cast<DWORD>(clock::NowMs());
}
ULONGLONG GetTickCount64() {
    return clock::NowMs();
}

}  // namespace win
