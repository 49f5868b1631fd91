// Sending the requests made so far (flush.cpp).
#pragma once

#include <cstdint>

struct _XDisplay;  // Xlib's Display, without Xlib's macros for those who include this

namespace win::x11::detail {

// How many bytes the connection has read from the server so far, whoever read them: Xlib, or the
// library under it while it wrote requests or waited for a reply (no system call).
std::uint64_t BytesRead(_XDisplay* dpy);

// XFlush without its read after the write when the connection brought nothing meanwhile: what the
// server sent is in Xlib's queue afterwards, as after XFlush. `handedOver` is BytesRead when Xlib's
// queue last had everything read: what came in since (with a reply, or while a large request was
// written before this flush) is handed over too.
void FlushRequests(_XDisplay* dpy, std::uint64_t handedOver);
// The same when everything read before this flush is in Xlib's queue already.
void FlushRequests(_XDisplay* dpy);

}  // namespace win::x11::detail
