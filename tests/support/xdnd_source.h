// "Another program" that drags files onto one of our windows with the X drag-and-drop protocol
// (XDND, version 5, type "text/uri-list"), as a file manager does: its own X connection and source
// window, the protocol's messages sent straight to the target, the selection answered when the
// target asks for it. Single-threaded: the test calls Step() between rounds of the program's loop.
// Include after gtest and the platform's headers (Xlib's macros rename their declarations).
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace qorvel::test {

class XdndSource {
public:
    XdndSource() {
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) return;
        Window root = DefaultRootWindow(dpy_);
        self_ = XCreateSimpleWindow(dpy_, root, -10, -10, 1, 1, 0, 0, 0);
        XSelectInput(dpy_, self_, PropertyChangeMask);
        const char* names[] = {"XdndAware",    "XdndEnter",      "XdndPosition", "XdndStatus",
                               "XdndLeave",    "XdndDrop",       "XdndFinished", "XdndSelection",
                               "XdndTypeList", "XdndActionCopy", "text/uri-list"};
        Atom a[11];
        XInternAtoms(dpy_, const_cast<char**>(names), 11, False, a);
        aware_ = a[0], enter_ = a[1], position_ = a[2], status_ = a[3], leave_ = a[4], drop_ = a[5];
        finished_ = a[6], selection_ = a[7], typeList_ = a[8], copy_ = a[9], uriList_ = a[10];
        XSync(dpy_, False);
    }
    ~XdndSource() {
        if (!dpy_) return;
        XDestroyWindow(dpy_, self_);
        XCloseDisplay(dpy_);
    }
    XdndSource(const XdndSource&) = delete;
    XdndSource& operator=(const XdndSource&) = delete;

    bool Ok() const { return dpy_ != nullptr; }

    // The version the target announces in XdndAware, 0 when it does not take drops.
    long TargetVersion(Window target) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long version = 0;
        if (XGetWindowProperty(dpy_, target, aware_, 0, 1, False, XA_ATOM, &type, &format, &count, &after,
                               &data) == Success &&
            data && count == 1)
            version = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return version;
    }

    // Enters the target and moves over it to the root point (x, y). `typeList` offers the types
    // through XdndTypeList (more than three types) instead of the message itself.
    void EnterAndMove(Window target, int x, int y, const std::string& uriList, bool typeList = false) {
        target_ = target;
        data_ = uriList;
        statusSeen = false;
        accepted = false;
        finishedSeen = false;
        dropAccepted = false;
        XSetSelectionOwner(dpy_, selection_, self_, CurrentTime);
        long l1 = 5L << 24;
        if (typeList) {
            Atom types[4] = {XA_STRING, XA_STRING, XA_STRING, uriList_};
            XChangeProperty(dpy_, self_, typeList_, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(types), 4);
            l1 |= 1;
            Send(enter_, l1, 0, 0, 0);
        } else {
            Send(enter_, l1, static_cast<long>(uriList_), 0, 0);
        }
        Send(position_, 0, (static_cast<long>(x) << 16) | (y & 0xFFFF), CurrentTime,
             static_cast<long>(copy_));
    }
    void Drop() { Send(drop_, 0, CurrentTime, 0, 0); }
    void Leave() { Send(leave_, 0, 0, 0, 0); }

    // Handles what arrived: the target's status and finish messages, its request for the data.
    void Step() {
        while (XPending(dpy_)) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            if (ev.type == ClientMessage && ev.xclient.message_type == status_) {
                statusSeen = true;
                accepted = (ev.xclient.data.l[1] & 1) != 0;
            } else if (ev.type == ClientMessage && ev.xclient.message_type == finished_) {
                finishedSeen = true;
                dropAccepted = (ev.xclient.data.l[1] & 1) != 0;
            } else if (ev.type == SelectionRequest) {
                const XSelectionRequestEvent& req = ev.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = req.requestor;
                reply.xselection.selection = req.selection;
                reply.xselection.target = req.target;
                reply.xselection.time = req.time;
                reply.xselection.property = None;
                if (req.target == uriList_ && req.property != None) {
                    XChangeProperty(dpy_, req.requestor, req.property, uriList_, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(data_.data()),
                                    static_cast<int>(data_.size()));
                    reply.xselection.property = req.property;
                    ++requests;
                }
                XSendEvent(dpy_, req.requestor, False, NoEventMask, &reply);
                XFlush(dpy_);
            }
        }
    }

    bool statusSeen = false;  // an XdndStatus arrived
    bool accepted = false;    // ... and it accepts the drop
    bool finishedSeen = false;
    bool dropAccepted = false;
    int requests = 0;  // the target asked for the data

private:
    void Send(Atom type, long l1, long l2, long l3, long l4) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = target_;
        e.xclient.message_type = type;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(self_);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        XSendEvent(dpy_, target_, False, NoEventMask, &e);
        XFlush(dpy_);
    }

    Display* dpy_ = nullptr;
    Window self_ = 0;
    Window target_ = 0;
    std::string data_;
    Atom aware_ = 0, enter_ = 0, position_ = 0, status_ = 0, leave_ = 0, drop_ = 0, finished_ = 0,
         selection_ = 0, typeList_ = 0, copy_ = 0, uriList_ = 0;
};

}  // namespace qorvel::test
