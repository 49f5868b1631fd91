// Runs a loop step until a condition holds or a deadline passes. Each test program passes the step
// that moves its world: the application's message loop, the queued calls of worker threads, or the
// X server round. Header-only.
#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>

namespace qorvel::test {

// Generous: a loaded machine may be slow; nothing waits this long when the code is right.
inline constexpr std::chrono::milliseconds kPumpDeadline{20000};

// How many times slower than usual the tests run: QORVEL_PUMP_DEADLINE_SCALE, a whole number from 1
// to 1000 (a run under valgrind sets it: every step there costs tens of times as much). 1 when it is
// not set or not such a number.
inline long PumpDeadlineScale() {
    const char* text = std::getenv("QORVEL_PUMP_DEADLINE_SCALE");
    if (text == nullptr || *text == '\0') return 1;
    char* end = nullptr;
    const long scale = std::strtol(text, &end, 10);
    return *end == '\0' && scale >= 1 && scale <= 1000 ? scale : 1;
}

// A deadline as this run's speed makes it: `deadline` times PumpDeadlineScale().
inline std::chrono::milliseconds ScaledDeadline(std::chrono::milliseconds deadline) {
    return deadline * PumpDeadlineScale();
}

// The deadline of a wait on a condition (kPumpDeadline, scaled), for waits that do not go through
// PumpUntil.
inline std::chrono::milliseconds PumpDeadline() {
    return ScaledDeadline(kPumpDeadline);
}

// Calls `step` until `done` holds; false when the deadline (scaled as this run's speed asks) passed
// first. `done` is asked once more after the deadline, so a condition met by the last step still
// counts.
inline bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& step,
                      std::chrono::milliseconds deadline = kPumpDeadline) {
    const auto end = std::chrono::steady_clock::now() + ScaledDeadline(deadline);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        step();
    }
    return true;
}

}  // namespace qorvel::test
