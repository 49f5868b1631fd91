// Sending the requests made so far without Xlib's read after the write.
//
// XFlush writes the requests and then always tries to read from the socket, a read that finds
// nothing nearly every time and costs a system call: once a frame of an animation. The library
// under Xlib looks at the socket before it writes and reads what has come only then; a flush here
// reads further (to hand those events to Xlib's queue) only when that happened, or when the library
// took something in earlier, after Xlib's queue last had everything (writing a large image, or
// waiting for a reply): nothing in the socket would tell of those events any more.
//
// This file stands alone (Xlib's internal header defines macros the others must not see), also in
// unity builds.
#include <X11/Xlib-xcb.h>
#include <X11/Xlibint.h>

#include <cstdint>

#include "platform/x11/flush.h"

namespace win::x11::detail {

std::uint64_t BytesRead(_XDisplay* dpy) {
    return xcb_total_read(XGetXCBConnection(dpy));
}

void FlushRequests(_XDisplay* dpy, std::uint64_t handedOver) {
    LockDisplay(dpy);
    _XSend(dpy, nullptr, 0);
    UnlockDisplay(dpy);
    if (BytesRead(dpy) != handedOver) XEventsQueued(dpy, QueuedAfterReading);
}

void FlushRequests(_XDisplay* dpy) {
    FlushRequests(dpy, BytesRead(dpy));
}

}  // namespace win::x11::detail
