// The X11 presenter: shows the platform's visible top-level windows as X windows on the display
// named by DISPLAY and turns X input into the platform's input. Runs on the GUI thread.
//
// StartPresenter connects and adds its connection to the descriptors every message wait watches
// (loop::AddWaitFd): X events and posts from other threads end the same wait at once, and before the
// loop blocks the presenter sends what changed. A program that runs the usual GetMessage loop needs
// nothing more, and the loop's idle hook stays free for the program. The presenter also sets the
// platform's monitors (SetMonitors), its keyboard layout and its cursor listener. Without DISPLAY, with
// QORVEL_HEADLESS=1, or when the display cannot be opened, it returns false and the platform stays headless.
// Losing the connection later ends the program, as Xlib does for every client.
#pragma once

#include <string>
#include <vector>

#include "platform/win/winuser.h"

namespace win::x11 {

struct PresenterOptions {
    // The program's name for the class hints (WM_CLASS); empty: the executable's name.
    std::string programName;
    // Shared memory for sending pixels when the server offers it (off: plain requests only).
    bool allowSharedMemory = true;
};

bool StartPresenter(const PresenterOptions& options = {});
// Closes every X window and the connection; the platform goes on headless.
void StopPresenter();
bool PresenterRunning();

// Handles every X event that has arrived and sends changed windows and areas to the server.
// The message loop's waits call it; callers that spin their own loop without waiting may call it too.
void Sync();

// Sends every request made so far and waits until the server has handled them all (one round
// trip). What the server sent meanwhile is handled by the next Sync.
void RoundTrip();

// Waits up to `timeoutMs` for X events (or less when a timer falls due first); false on timeout.
bool WaitForEvents(int timeoutMs);

// The X window that shows a platform window (0 when it has none).
unsigned long XWindowOf(HWND hwnd);

// Monitors of the display (Xinerama/RandR when present, otherwise the whole screen), primary first.
std::vector<RECT> MonitorRects();

// Facts about the connection for diagnostics and tests.
struct PresenterFacts {
    bool sharedMemory = false;    // XShmPutImage in use
    bool argbVisual = false;      // the server has a 32-bit ARGB visual
    bool compositing = false;     // a compositing manager runs
    bool moveResizeByWm = false;  // the window manager supports _NET_WM_MOVERESIZE
    bool inputMethod = false;     // an input method is open
};
PresenterFacts Facts();

}  // namespace win::x11
