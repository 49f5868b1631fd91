// The CLIPBOARD selection of the presenter.
#include "platform/x11/presenter_internal.h"

namespace win::x11::detail {

// ---- Clipboard --------------------------------------------------------------------------------------------

void ClearProgramClipboard() {
    // The clipboard can be emptied only while it is open, so a failed open changes nothing but the
    // flag.
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
        // Success also cancels a request left by an earlier failed attempt.
        G().clipEmptyPending = false;
    } else {
        G().clipEmptyPending = true;  // the program has it open: later
    }
}

void PublishClipboard(const std::string& text) {
    State& g = G();
    if (!g.running) return;
    // X keeps no copy of a selection: AnswerSelectionRequest converts this text each time another
    // program asks for it.
    g.clipText = text;
    // The server's current time: a copy made without recent input (or after another program's
    // later copy) must still take the clipboard.
    XSetSelectionOwner(g.dpy, g.aClipboard, g.helper, CurrentTime);
    // XSetSelectionOwner reports no failure, so only asking the server back tells whether the
    // claim took effect.
    g.clipOwned = XGetSelectionOwner(g.dpy, g.aClipboard) == g.helper;
    XFlush(g.dpy);
}

// Waits for an event of `type` on the helper window for which `match` holds.
template <typename Match>
static bool WaitHelperEvent(int type, XEvent* ev, int timeoutMs, Match match) {
    State& g = G();
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        // This takes events of this type out of the queue, so those that `match` refuses are
        // dropped. Other types and other windows stay queued for ProcessEvents. The queue is
        // searched before the deadline is checked, so an event that arrives during the last wait
        // still counts.
        while (XCheckTypedWindowEvent(g.dpy, g.helper, type, ev))
            if (match(*ev)) return true;
        auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        if (spent >= timeoutMs) return false;
        // Sleeps on the socket for the remaining time only: with a timeout of 1000 and 300 ms
        // spent, at most 700 ms.
        pollfd p{g.fd, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(timeoutMs - spent));
        XEventsQueued(g.dpy, QueuedAfterReading);
    }
}

// 64 MiB. XGetWindowProperty counts its length in 4-byte units, hence the division by 4 where this
// is passed.
constexpr std::size_t kMaxPasteBytes = std::size_t{64} << 20;

// Has the owner write the clipboard as `target` into a property of the helper window, then reads
// it there. `out` is set only on success, so FetchClipboard can try another target after a
// failure.
static bool ReadSelection(Atom target, std::string* out) {
    State& g = G();
    // A late answer to an earlier request may have left data here, which must not pass for the new
    // answer.
    XDeleteProperty(g.dpy, g.helper, g.aSelProp);
    XConvertSelection(g.dpy, g.aClipboard, target, g.aSelProp, g.helper, CurrentTime);
    XFlush(g.dpy);
    XEvent ev;
    if (!WaitHelperEvent(SelectionNotify, &ev, 1000,
                         [&](const XEvent& e) { return e.xselection.selection == g.aClipboard; }))
        return false;
    // The owner refused this target.
    if (ev.xselection.property == None) return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(g.dpy, g.helper, g.aSelProp, 0, static_cast<long>(kMaxPasteBytes / 4), True,
                           AnyPropertyType, &type, &format, &count, &after, &data) != Success)
        return false;
    std::string bytes;
    // With type INCR the property announces a transfer in pieces and holds no text, so its content
    // is not kept.
    bool incr = type == g.aIncr;
    if (data) {
        if (!incr && format == 8) bytes.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    if (incr) {
        // The owner sends the text in pieces, each when we deleted the previous one.
        for (;;) {
            if (!WaitHelperEvent(PropertyNotify, &ev, 1000, [&](const XEvent& e) {
                    return e.xproperty.atom == g.aSelProp && e.xproperty.state == PropertyNewValue;
                }))
                return false;
            data = nullptr;
            if (XGetWindowProperty(g.dpy, g.helper, g.aSelProp, 0, static_cast<long>(kMaxPasteBytes / 4),
                                   True, AnyPropertyType, &type, &format, &count, &after, &data) != Success)
                return false;
            std::size_t n = data && format == 8 ? count : 0;
            if (data) {
                bytes.append(reinterpret_cast<char*>(data), n);
                XFree(data);
            }
            XFlush(g.dpy);
            if (n == 0) break;
            // Checked after appending, so the text can pass the limit by one piece before the
            // transfer is given up.
            if (bytes.size() > kMaxPasteBytes) return false;  // an owner that never ends its text
        }
    }
    *out = target == XA_STRING ? Utf8FromLatin1(bytes) : bytes;
    return true;
}

bool FetchClipboard(std::string* out) {
    State& g = G();
    if (!g.running || !out) return false;
    if (g.clipOwned) return false;  // ours, and the program emptied its own clipboard since
    if (XGetSelectionOwner(g.dpy, g.aClipboard) == None) return false;
    // UTF-8 comes first because Latin-1 cannot hold most characters. The fallback is converted, so
    // the caller gets UTF-8 either way.
    if (ReadSelection(g.aUtf8, out)) return true;
    return ReadSelection(XA_STRING, out);
}

void AnswerSelectionRequest(const XSelectionRequestEvent& req) {
    State& g = G();
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = req.requestor;
    reply.xselection.selection = req.selection;
    reply.xselection.target = req.target;
    reply.xselection.time = req.time;
    // None means refusal. Only a branch that has written the property replaces it, so unknown
    // targets, a lost clipboard and oversized text are all refused.
    reply.xselection.property = None;
    // Old clients may name no property; the convention is then to use the target atom as its name.
    Atom prop = req.property != None ? req.property : req.target;
    long maxUnits = XExtendedMaxRequestSize(g.dpy);
    if (maxUnits <= 0) maxUnits = XMaxRequestSize(g.dpy);
    // The maximum is in 4-byte units, and 256 bytes are left for the request's own header: 65535
    // units give 262140 - 256 = 261884 bytes of text.
    std::size_t limit = static_cast<std::size_t>(maxUnits) * 4 - 256;
    if (req.selection == g.aClipboard && g.clipOwned) {
        if (req.target == g.aTargets) {
            Atom targets[5] = {g.aTargets, g.aUtf8, XA_STRING, g.aText, g.aTimestamp};
            XChangeProperty(g.dpy, req.requestor, prop, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(targets), 5);
            reply.xselection.property = prop;
        } else if (req.target == g.aUtf8 || req.target == g.aText || req.target == XA_STRING) {
            bool latin = req.target == XA_STRING;
            std::string bytes = latin ? Latin1FromUtf8(g.clipText) : g.clipText;
            if (bytes.size() <= limit) {
                XChangeProperty(g.dpy, req.requestor, prop, latin ? XA_STRING : g.aUtf8, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
                reply.xselection.property = prop;
            }
        } else if (req.target == g.aTimestamp) {
            // Xlib takes format 32 data as an array of long, even where long has 64 bits.
            long t = static_cast<long>(g.lastTime);
            XChangeProperty(g.dpy, req.requestor, prop, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&t), 1);
            reply.xselection.property = prop;
        }
    }
    // Sent on refusal too, or the requestor would wait for an answer until its own timeout.
    XSendEvent(g.dpy, req.requestor, False, NoEventMask, &reply);
}

}  // namespace win::x11::detail
