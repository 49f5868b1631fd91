// Helpers shared by the skinned form tests.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "framework/vcl/forms.h"
#include "platform/win/winuser.h"
#include "tests/support/pump.h"

namespace qorvel::test {

inline int Metric(int index) {
    return win::GetSystemMetrics(index);
}

// Runs the message loop until done() holds or ms milliseconds passed; threaded timers' ticks
// arrive through the message loop.
inline bool PumpUntilTrue(const std::function<bool()>& done, int ms = 3000) {
    return PumpUntil(
        done,
        [] {
            fw::Application->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        std::chrono::milliseconds(ms));
}

}  // namespace qorvel::test
