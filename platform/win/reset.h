// Brings the platform back to the state a program starts in, so that a test program can run all of
// its cases in one process: each test fixture calls ResetPlatformState in its set-up and tear-down.
#pragma once

namespace win {

// Destroys every window, drops timers, hooks, queued messages and input state (capture, keys, the
// pointer's place), and restores the screen, the monitors, the system colours and metrics, the
// optional entry points, the keyboard layout and the cursor listener. The window classes stay
// registered; the installed clock stays (its owner restores it). GUI thread.
void ResetPlatformState();

}  // namespace win
