// Sending the requests made so far (flush.cpp).
#pragma once

struct _XDisplay;  // Xlib's Display, without Xlib's macros for those who include this

namespace win::x11::detail {

// XFlush without its read after the write when the connection brought nothing meanwhile: what the
// server sent is in Xlib's queue afterwards, as after XFlush.
void FlushRequests(_XDisplay* dpy);

}  // namespace win::x11::detail
