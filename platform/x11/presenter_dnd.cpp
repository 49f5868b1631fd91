// Files dragged from another program (a file manager) and dropped on one of our windows: the
// target side of the X drag-and-drop protocol (XDND, version 5) for the type "text/uri-list". The
// window under the pointer that accepts files (DragAcceptFiles) takes the drop as WM_DROPFILES,
// through the same path tests use (presenter::DropFiles).
#include <cctype>
#include <string>
#include <vector>

#include "platform/win/dragdrop.h"
#include "platform/x11/presenter_internal.h"

namespace win::x11::detail {
namespace {

constexpr long kVersion = 5;

// One drag is tracked at a time, from XdndEnter until XdndLeave or Finish. The atoms share the
// struct with it, so replacing the struct drops both.
struct Dnd {
    Display* dpy = nullptr;  // the connection the atoms belong to
    Atom aware = 0, enter = 0, position = 0, status = 0, leave = 0, drop = 0, finished = 0, selection = 0,
         typeList = 0, actionCopy = 0, uriList = 0, property = 0;
    // The drag under way.
    Window source = 0;
    long version = 0;
    bool offersUris = false;
    // Screen point of the last XdndPosition, kept because XdndDrop carries no coordinates.
    POINT point{};
    bool accepted = false;
    Window target = 0;  // our X window the drop was made on
};

// Gives the state without looking at the connection, so ResetDnd can clear it without interning
// atoms.
Dnd& Store() {
    static Dnd d;
    return d;
}

Dnd& D() {
    Dnd& d = Store();
    State& g = G();
    // Atom numbers belong to one server, so a changed connection discards them together with any
    // drag under way.
    if (d.dpy != g.dpy) {
        d = Dnd{};
        d.dpy = g.dpy;
        const char* names[] = {"XdndAware",    "XdndEnter",      "XdndPosition",  "XdndStatus",
                               "XdndLeave",    "XdndDrop",       "XdndFinished",  "XdndSelection",
                               "XdndTypeList", "XdndActionCopy", "text/uri-list", "QORVEL_XDND"};
        Atom atoms[12];
        XInternAtoms(g.dpy, const_cast<char**>(names), 12, False, atoms);
        // Must stay in the same order as `names`, since the two are matched by index.
        Atom* dst[12] = {&d.aware,    &d.enter,     &d.position, &d.status,     &d.leave,   &d.drop,
                         &d.finished, &d.selection, &d.typeList, &d.actionCopy, &d.uriList, &d.property};
        for (int i = 0; i < 12; ++i) *dst[i] = atoms[i];
    }
    return d;
}

void SendToSource(Window source, Atom type, long l1, long l2, long l3, long l4, Window self) {
    State& g = G();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = g.dpy;
    e.xclient.window = source;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    // The first item names our window in both replies, XdndStatus and XdndFinished.
    e.xclient.data.l[0] = static_cast<long>(self);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(g.dpy, source, False, NoEventMask, &e);
    XFlush(g.dpy);
}

// Reports the result to the source, which may keep its data until it hears this, and then forgets
// the drag. With no source, nothing is sent.
void Finish(Dnd& d, Window self, bool accepted) {
    if (d.source)
        SendToSource(d.source, d.finished, accepted ? 1 : 0,
                     accepted ? static_cast<long>(d.actionCopy) : static_cast<long>(None), 0, 0, self);
    d.source = 0;
    d.offersUris = false;
    d.accepted = false;
    d.target = 0;
}

// The source's types beyond the three of XdndEnter (XdndTypeList).
bool ListOffersUris(Dnd& d, Window source) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    // The property belongs to the source, so it is read without deleting it. At most 1024 types
    // are looked at.
    if (XGetWindowProperty(G().dpy, source, d.typeList, 0, 1024, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
        // Xlib returns format 32 items as longs, so a 32-bit element type would misread them where
        // long has 64 bits.
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            if (atoms[i] == d.uriList) found = true;
    }
    if (data) XFree(data);
    return found;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::vector<std::string> ParseUriList(const std::string& text) {
    std::vector<std::string> paths;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) line.pop_back();
        // Lines starting with '#' are comments in the text/uri-list format.
        if (line.empty() || line[0] == '#') continue;
        if (line.compare(0, 7, "file://") != 0) continue;  // only local files can be dropped
        std::string rest = line.substr(7);
        std::size_t slash = rest.find('/');
        if (slash == std::string::npos) continue;
        std::string host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost") {
            // The last byte stays zero, because gethostname need not terminate a name it cuts
            // short.
            char self[256] = {};
            if (gethostname(self, sizeof self - 1) != 0 || host != self) continue;
        }
        std::string path;
        bool bad = false;
        for (std::size_t i = slash; i < rest.size(); ++i) {
            if (rest[i] == '%') {
                // Both digits must exist: a line ending in "%4" is rejected, one ending in "%41"
                // gives 'A'.
                int hi = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
                int lo = i + 2 < rest.size() ? HexValue(rest[i + 2]) : -1;
                if (hi < 0 || lo < 0) {
                    bad = true;
                    break;
                }
                // Escapes stand for bytes, not characters: "%C3%A9" adds two bytes, which together
                // are one UTF-8 letter.
                char c = static_cast<char>(hi * 16 + lo);
                // A zero byte would end the path early wherever it is used as a C string.
                if (c == '\0') {
                    bad = true;
                    break;
                }
                path += c;
                // Skips the two digits; the loop's own step passes the '%'.
                i += 2;
            } else {
                path += rest[i];
            }
        }
        if (!bad) paths.push_back(path);
    }
    return paths;
}

void ResetDnd() {
    // D() compares only the connection's address, which a new connection may share with a closed
    // one. Clearing it forces the atoms to be interned again.
    Store() = Dnd{};
}

void MarkDndAware(Window id) {
    long version = kVersion;
    XChangeProperty(G().dpy, id, D().aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&version), 1);
}

// Returns true for the four XDND messages handled here, even when they are ignored, so
// HandleClientMessage stops there. A drop only requests the data; HandleDndSelection completes it.
bool HandleDndMessage(XWin* xw, const XClientMessageEvent& ev) {
    Dnd& d = D();
    State& g = G();
    const Window source = static_cast<Window>(ev.data.l[0]);
    if (ev.message_type == d.enter) {
        d.source = source;
        // The top byte is the source's protocol version and bit 0 says it has more than three
        // types: 0x05000001 means version 5 with a list to read. Without that bit, items 2 to 4
        // hold the types.
        d.version = (ev.data.l[1] >> 24) & 0xFF;
        d.offersUris = false;
        d.accepted = false;
        if (ev.data.l[1] & 1) {
            d.offersUris = ListOffersUris(d, source);
        } else {
            for (int i = 2; i < 5; ++i)
                if (static_cast<Atom>(ev.data.l[i]) == d.uriList) d.offersUris = true;
        }
        return true;
    }
    if (ev.message_type == d.position) {
        if (source != d.source) return true;
        // The root coordinates are packed as x in the high and y in the low 16 bits: 0x01900064 is
        // (400, 100).
        int rx = static_cast<int>((ev.data.l[2] >> 16) & 0xFFFF),
            ry = static_cast<int>(ev.data.l[2] & 0xFFFF);
        int wx = 0, wy = 0;
        Window child = 0;
        XTranslateCoordinates(g.dpy, g.root, xw->id, rx, ry, &wx, &wy, &child);
        RECT r{};
        // The offset inside the X window is added to the platform's own rectangle, so the point
        // hits the right place even if the two positions differ for a moment.
        if (!GetWindowRect(xw->hwnd, &r)) r = xw->rect;
        d.point = POINT{r.left + wx, r.top + wy};
        d.accepted = d.offersUris && presenter::DropTargetAt(d.point) != nullptr;
        d.target = xw->id;
        // Bit 0 accepts the drop, and bit 1 asks for a message on every move, needed because the
        // answer depends on the point. So 3 accepts here, and 2 refuses but keeps listening.
        SendToSource(source, d.status, d.accepted ? 3 : 2, 0, 0,
                     d.accepted ? static_cast<long>(d.actionCopy) : static_cast<long>(None), xw->id);
        return true;
    }
    if (ev.message_type == d.leave) {
        if (source == d.source) {
            d.source = 0;
            d.accepted = false;
        }
        return true;
    }
    if (ev.message_type == d.drop) {
        if (source != d.source) return true;
        if (!d.accepted) {
            Finish(d, xw->id, false);
            return true;
        }
        // Version 0 sources send no timestamp.
        Time t = d.version >= 1 ? static_cast<Time>(ev.data.l[2]) : CurrentTime;
        d.target = xw->id;
        // The answer comes later as a SelectionNotify, so the source and target must stay set
        // until then.
        XConvertSelection(g.dpy, d.selection, d.uriList, d.property, xw->id, t);
        XFlush(g.dpy);
        return true;
    }
    return false;
}

bool HandleDndSelection(XWin* xw, const XSelectionEvent& ev) {
    Dnd& d = D();
    // Also turns away an answer that arrives after the drag has ended, when the source is 0.
    if (ev.selection != d.selection || !d.source || xw->id != d.target) return false;
    std::string text;
    // If the source could not deliver, the text stays empty, no path results, and Finish still
    // reports a refusal.
    if (ev.property != None) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // A list of names is small; 1 MiB of text is far beyond any real drop.
        if (XGetWindowProperty(G().dpy, xw->id, ev.property, 0, 1 << 18, True, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            data && format == 8)
            text.assign(reinterpret_cast<const char*>(data), count);
        if (data) XFree(data);
    }
    std::vector<std::string> paths = ParseUriList(text);
    // An empty list never reaches DropFiles, and a null result means no window took the files.
    bool taken = !paths.empty() && presenter::DropFiles(d.point, paths) != nullptr;
    Finish(d, xw->id, taken);
    return true;
}

}  // namespace win::x11::detail
