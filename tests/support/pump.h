// Runs a loop step until a condition holds or a deadline passes. Each test program passes the step
// that moves its world: the application's message loop, the queued calls of worker threads, or the
// X server round. Header-only.
#pragma once

#include <chrono>
#include <functional>

namespace qorvel::test {

// Generous: a loaded machine may be slow; nothing waits this long when the code is right.
inline constexpr std::chrono::milliseconds kPumpDeadline{20000};

// Calls `step` until `done` holds; false when the deadline passed first. `done` is asked once more
// after the deadline, so a condition met by the last step still counts.
inline bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& step,
                      std::chrono::milliseconds deadline = kPumpDeadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        step();
    }
    return true;
}

}  // namespace qorvel::test
