// The loop of an on-screen benchmark until a form stands painted on the X server.
#pragma once

#include "platform/win/winuser.h"
#include "platform/x11/presenter_x11.h"
#include "tests/support/pump.h"

namespace bench {

// One pass of the program's loop, then a wait until the server has handled every request sent: what
// a side left behind (a freed form's windows, say) is done before the next timed block starts.
inline void DrainToServer() {
    win::loop::PumpPending();
    win::x11::Sync();
    win::x11::RoundTrip();
}

// Runs the program's loop until no X event waits and no window of `form` waits for its paint,
// then once more, and waits until the server has handled every request. The last pass matters
// when the loop was quiet from the start: work that left nothing queued and the client area
// valid (an activation change repainting the frame only) still has its pixels to send, and
// without that pass they reached the server inside a later timed block, often the other side's.
inline void SettleOnServer(win::HWND form) {
    qorvel::test::PumpUntil(
        [&] { return !win::x11::WaitForEvents(0) && win::GetUpdateRect(form, nullptr, 0) == 0; },
        [] {
            win::loop::PumpPending();
            win::x11::Sync();
        });
    DrainToServer();
}

}  // namespace bench
