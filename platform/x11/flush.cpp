// Sending the requests made so far without Xlib's read after the write.
//
// XFlush writes the requests and then always tries to read from the socket, a read that finds
// nothing nearly every time and costs a system call: once a frame of an animation. The library
// under Xlib looks at the socket before it writes and reads what has come only then; a flush here
// reads further (to hand those events to Xlib's queue) only when that happened.
//
// This file stands alone (Xlib's internal header defines macros the others must not see), also in
// unity builds.
#include <X11/Xlib-xcb.h>
#include <X11/Xlibint.h>

#include <cstdint>

#include "platform/x11/flush.h"

namespace win::x11::detail {

void FlushRequests(_XDisplay* dpy) {
    xcb_connection_t* c = XGetXCBConnection(dpy);
    const std::uint64_t readBefore = xcb_total_read(c);
    LockDisplay(dpy);
    _XSend(dpy, nullptr, 0);
    UnlockDisplay(dpy);
    if (xcb_total_read(c) != readBefore) XEventsQueued(dpy, QueuedAfterReading);
}

}  // namespace win::x11::detail
