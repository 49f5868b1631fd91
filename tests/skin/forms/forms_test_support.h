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

// Runs the message loop until done() holds (false when the shared deadline passed first); threaded
// timers' ticks arrive through the message loop.
inline bool PumpUntilTrue(const std::function<bool()>& done) {
    return PumpUntil(done, [] {
        fw::Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
}

}  // namespace qorvel::test
