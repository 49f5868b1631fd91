/*
 * Destroys the top-level windows in up to four rounds, then empties the message queue and puts
 * input, screen and system settings back to their defaults. Windows go first, because their
 * procedures run while they are destroyed and may post messages or change the state that the later
 * steps reset.
 */
#include "platform/win/reset.h"

#include <vector>

#include "platform/gdi/surface_dc.h"
#include "platform/gdi/system_table.h"
#include "platform/sys/optional_entries.h"
#include "platform/win/dragdrop.h"
#include "platform/win/internal.h"
#include "platform/win/presenter.h"

namespace win {

void ResetPlatformState() {
    // Destroying a window may make others (a procedure's clean-up): a few rounds end them too.
    for (int round = 0; round < 4; ++round) {
        std::vector<HWND> tops;
        EnumWindows(
            [](HWND h, LPARAM lp) {
                reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&tops));
        if (tops.empty()) break;
        for (HWND h : tops) DestroyWindow(h);
    }
    ReleaseCapture();
    presenter::MouseMove(POINT{1900, 1070});
    loop::PumpPending();
    MSG m;
    // Messages still queued are taken out without being dispatched to a window procedure.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    detail::ResetQueueState();
    detail::ResetDrops();
    SetMonitors({});
    SetScreenSize(1920, 1080);
    TakeRecordedBeeps();
    BYTE keys[256] = {};
    SetKeyboardState(keys);
    presenter::SetKeyboardLayout(nullptr);
    presenter::SetCursorListener(nullptr);
    ResetSystemTable();
    optional::RestoreAll();
}

}  // namespace win
