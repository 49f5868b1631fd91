// Dragging and docking inside the program: the drag engine follows the pointer while a control is
// picked up, asks the control (or, for docking, the dock site) under the pointer with CM_DRAG and
// ends with a drop, a float or a cancel. While docking, a frame shows where the control would land.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "framework/rtl/free_watch.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/messages.h"

namespace fw {

using namespace win;

namespace {

// The window that shows the dock rectangle: a frame of kFrame pixels, the inside cut out of its
// region so that the pointer and the windows under it stay visible.
class TDockFrame {
public:
    static constexpr int kFrame = 3;
    ~TDockFrame() {
        if (wnd_) DestroyWindow(wnd_);
    }
    void ShowAt(const RECT& r) {
        if (r.right - r.left <= 2 * kFrame || r.bottom - r.top <= 2 * kFrame) {
            Hide();
            return;
        }
        if (!wnd_) Create();
        if (!wnd_) return;
        const int w = r.right - r.left, h = r.bottom - r.top;
        if (w != size_.cx || h != size_.cy) {
            HRGN outer = CreateRectRgn(0, 0, w, h);
            HRGN inner = CreateRectRgn(kFrame, kFrame, w - kFrame, h - kFrame);
            CombineRgn(outer, outer, inner, RGN_DIFF);
            DeleteObject(inner);
            SetWindowRgn(wnd_, outer, FALSE);
            size_ = SIZE{w, h};
        }
        SetWindowPos(wnd_, HWND_TOPMOST, r.left, r.top, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        InvalidateRect(wnd_, nullptr, TRUE);
    }
    void Hide() {
        if (wnd_) ShowWindow(wnd_, SW_HIDE);
    }
    HWND Handle() const { return wnd_; }

private:
    static LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_ERASEBKGND) {
            RECT r;
            GetClientRect(h, &r);
            FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_HIGHLIGHT));
            return 1;
        }
        if (msg == WM_NCHITTEST) return HTTRANSPARENT;
        return DefWindowProc(h, msg, wp, lp);
    }
    void Create() {
        static bool registered = false;
        if (!registered) {
            WNDCLASSEX wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = WNDPROC(&TDockFrame::Proc);
            wc.lpszClassName = "FwDockFrame";
            RegisterClassEx(&wc);
            registered = true;
        }
        wnd_ = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_TRANSPARENT, "FwDockFrame", "",
                              WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }
    HWND wnd_ = nullptr;
    SIZE size_{0, 0};
};

// A small form that holds a control floated out of its dock site; it goes when the control leaves.
class TFloatingDockHost : public TForm {
    FW_CLASS(TFloatingDockHost, TForm)
public:
    explicit TFloatingDockHost(TComponent* owner) : TForm(owner) { SetBorderStyle(bsSizeToolWin); }
    void Dispatch(TMessage& m) override {
        TForm::Dispatch(m);
        if (m.Msg == CM_CONTROLLISTCHANGE && m.LParam == 0 && ControlCount() == 0 && !HasState(csDestroying))
            Release();
    }
};

}  // namespace

// The one drag of the program.
class TDragEngine {
public:
    struct State {
        TControl* control = nullptr;  // picked up
        TDragObject* object = nullptr;
        std::unique_ptr<TDragObject> owned;  // made here (not by OnStartDrag)
        bool docking = false;
        bool active = false;  // the pointer has moved far enough
        bool accepted = false;
        bool ending = false;
        POINT start{0, 0};
        POINT grab{0, 0};  // the pointer's place in the control when picked up
        int threshold = 5;
        TCursor savedCursor = crDefault;
        TDockFrame frame;
    };
    static State& S() {
        static State s;
        return s;
    }

    static void Begin(TControl* c, bool immediate, int threshold) {
        State& s = S();
        if (s.control || s.ending) return;
        s.control = c;
        s.docking = c->DragKind() == dkDock;
        s.active = s.accepted = false;
        TDragObject* object = nullptr;
        if (s.docking)
            c->DoStartDock(object);
        else
            c->DoStartDrag(object);
        if (s.control != c) return;  // ended meanwhile
        if (s.docking && object && !object->Is<TDragDockObject>()) object = nullptr;
        if (!object) {
            if (s.docking)
                s.owned = std::make_unique<TDragDockObject>(c);
            else
                s.owned = std::make_unique<TDragControlObject>(c);
            object = s.owned.get();
        }
        s.object = object;
        s.start = Mouse->CursorPos();
        s.grab = c->ScreenToClient(s.start);
        s.threshold = threshold >= 0 ? threshold : std::max(1, GetSystemMetrics(SM_CXDRAG));
        s.savedCursor = Screen ? Screen->Cursor() : crDefault;
        object->dragPos_ = s.start;
        SetCaptureControl(c);
        if (immediate) {
            s.active = true;
            MoveTo(s.start);
        }
    }

    static LRESULT Ask(TControl* target, TDragMessage what, POINT pos) {
        State& s = S();
        TDragRec rec{pos, s.object, target, s.docking};
        return target->Perform(CM_DRAG, static_cast<WPARAM>(what), reinterpret_cast<LPARAM>(&rec));
    }

    // The dock site under a screen point: the nearest windowed control there (or above it) that is
    // a dock site and is neither the control being docked nor inside it.
    static TWinControl* DockSiteAt(POINT p, TControl* docked) {
        TControl* c = FindDragTarget(p, false);
        auto* self = dynamic_cast<TWinControl*>(docked);
        for (; c; c = c->Parent()) {
            auto* w = dynamic_cast<TWinControl*>(c);
            if (!w || !w->DockSite()) continue;
            if (w == docked || (self && self->ContainsControl(w))) continue;
            return w;
        }
        return nullptr;
    }

    static RECT ScreenClientRect(TWinControl* w) {
        RECT r = w->ClientRect();
        const POINT o = w->ClientOrigin();
        OffsetRect(&r, o.x, o.y);
        return r;
    }

    static void MoveTo(POINT p) {
        State& s = S();
        if (!s.control || s.ending || !s.object) return;  // no object: OnStartDrag still runs
        if (!s.active) {
            if (std::abs(p.x - s.start.x) < s.threshold && std::abs(p.y - s.start.y) < s.threshold) return;
            s.active = true;
        }
        TDragObject* o = s.object;
        o->dragPos_ = p;
        auto* dock = s.docking ? static_cast<TDragDockObject*>(o) : nullptr;
        TControl* target =
            s.docking ? static_cast<TControl*>(DockSiteAt(p, s.control)) : FindDragTarget(p, false);
        if (dock && target) dock->DockRect = ScreenClientRect(static_cast<TWinControl*>(target));
        // The target's handlers may free it (Forget takes it out of the drag object then).
        const TFreeWatch targetWatch(target);
        if (target != o->dragTarget_) {
            if (TControl* old = o->dragTarget_) {
                o->dragTarget_ = nullptr;
                Ask(old, dmDragLeave, p);
            }
            if (targetWatch.Freed()) target = nullptr;
            o->dragTarget_ = target;
            s.accepted = target && Ask(target, dmDragEnter, p) != 0;
        } else {
            s.accepted = target && Ask(target, dmDragMove, p) != 0;
        }
        if (!s.control) return;  // a handler ended the drag, or freed the control dragged
        if (targetWatch.Freed()) {
            target = nullptr;
            s.accepted = false;
        }
        if (dock) {
            dock->dockSite_ = s.accepted ? static_cast<TWinControl*>(target) : nullptr;
            dock->Floating = !s.accepted;
            if (!s.accepted) {
                const int w = s.control->Width(), h = s.control->Height();
                dock->DockRect = RECT{p.x - s.grab.x, p.y - s.grab.y, p.x - s.grab.x + w, p.y - s.grab.y + h};
            }
            s.frame.ShowAt(dock->DockRect);
        }
        if (Screen) Screen->SetCursor(o->GetDragCursor(s.accepted, p.x, p.y));
    }

    // Ends the drag; while the control picked up is being destroyed it asks and tells no one.
    static void Done(bool drop, bool Silent = false) {
        State& s = S();
        if (!s.control || s.ending) return;
        s.ending = true;
        TControl* c = s.control;
        // A drag that has no object yet (its OnStartDrag freed the form) has nobody to tell.
        if (c->HasState(csDestroying) || s.object == nullptr) Silent = true;
        // The drop's and the leave's handlers may free the control dragged, the target or both:
        // the end is told only to a control still there, and names a target only while it is.
        const TFreeWatch controlWatch(c);
        TDragObject* o = s.object;
        std::unique_ptr<TDragObject> owned = std::move(s.owned);
        const bool docking = s.docking, active = s.active, accepted = s.accepted && s.active;
        const auto reset = OnScopeExit([&s] {
            s.control = nullptr;
            s.object = nullptr;
            s.ending = false;
        });
        s.frame.Hide();
        // The button's release went to the drag: the control's press is over.
        c->controlState_ &= ~(csClicked | csLButtonDown);
        if (GetCaptureControl() == c) SetCaptureControl(nullptr);
        if (GetCapture() && TWinControl::FindControl(GetCapture()) != nullptr) ReleaseCapture();
        if (Screen) Screen->SetCursor(s.savedCursor);
        if (Silent) return;
        const POINT p = o->dragPos_;
        TControl* target = o->dragTarget_;
        o->cancelling_ = !drop;
        TObject* endTarget = nullptr;
        const TFreeWatch targetWatch(target);
        if (target) {
            if (drop && accepted) {
                o->dropped_ = true;
                endTarget = target;
                if (docking) {
                    auto* site = static_cast<TWinControl*>(target);
                    TWinControl* host = c->HostDockSite();
                    if (host && host != site && !host->DoUnDock(site, c)) {
                        o->dropped_ = false;
                        endTarget = nullptr;
                    } else if (!controlWatch.Freed() && !targetWatch.Freed()) {
                        Ask(target, dmDragDrop, p);
                    }
                } else {
                    Ask(target, dmDragDrop, p);
                }
            } else {
                Ask(target, dmDragLeave, p);
            }
        }
        if (controlWatch.Freed()) return;
        const bool targetGone = targetWatch.Freed();
        if (docking && drop && active && !endTarget) {
            // Dropped where no site takes it: it floats there.
            auto* dock = static_cast<TDragDockObject*>(o);
            if (c->HostDockSite() != nullptr || dynamic_cast<TCustomForm*>(c) != nullptr)
                if (c->ManualFloat(dock->DockRect)) o->dropped_ = true;
            if (controlWatch.Freed()) return;
        }
        if (targetGone) endTarget = nullptr;
        POINT at{0, 0};
        if (auto* t = dynamic_cast<TControl*>(endTarget)) at = t->ScreenToClient(p);
        if (docking)
            c->DoEndDock(endTarget, at.x, at.y);
        else
            c->DoEndDrag(endTarget, at.x, at.y);
    }

    // Mouse and key messages of the control being dragged drive the drag.
    static bool Message(TControl* c, TMessage& m) {
        State& s = S();
        if (!s.control || s.ending) return false;
        // Escape cancels whichever control has the keyboard.
        if (m.Msg == WM_KEYDOWN && m.WParam == VK_ESCAPE) {
            Done(false);
            m.Result = 0;
            return true;
        }
        if (s.control != c) return false;
        switch (m.Msg) {
            case WM_MOUSEMOVE:
                MoveTo(c->ClientToScreen(POINT{m.XPos(), m.YPos()}));
                m.Result = 0;
                return true;
            case WM_LBUTTONUP:
                MoveTo(c->ClientToScreen(POINT{m.XPos(), m.YPos()}));
                Done(true);
                m.Result = 0;
                return true;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONUP:
            case WM_MBUTTONDOWN:
            case WM_MBUTTONUP:
                if (m.Msg == WM_RBUTTONDOWN) Done(false);
                m.Result = 0;
                return true;
            case WM_CANCELMODE:
            case WM_CAPTURECHANGED:
                Done(false);
                return false;
            default:
                return false;
        }
    }

    // A control going away takes no part in the drag any more.
    // The control picked up may go while its OnStartDrag runs, before the drag has an object.
    static void Forget(TControl* c) {
        State& s = S();
        if (s.object) {
            if (s.object->dragTarget_ == c) s.object->dragTarget_ = nullptr;
            if (auto* d = dynamic_cast<TDragDockObject*>(s.object); d && d->dockSite_ == c)
                d->dockSite_ = nullptr;
        }
        if (s.control == c) Done(false, true);
    }
};

TControl* DragControl() {
    return TDragEngine::S().control;
}

TDragObject* CurrentDragObject() {
    return TDragEngine::S().object;
}

// ---- Drag objects ----

TCursor TDragObject::GetDragCursor(bool accepted, int, int) {
    return accepted ? crDrag : crNoDrop;
}

TCursor TDragControlObject::GetDragCursor(bool accepted, int, int) {
    return accepted ? control_->DragCursor() : crNoDrop;
}

// ---- TControl ----

void TControl::BeginDrag(bool Immediate, int Threshold) {
    if (HasState(csDesigning) || Dragging()) return;
    TDragEngine::Begin(this, Immediate, Threshold);
}

void TControl::EndDrag(bool Drop) {
    if (Dragging()) TDragEngine::Done(Drop);
}

bool TControl::Dragging() const {
    return TDragEngine::S().control == this;
}

bool TControl::DragMessage(TMessage& m) {
    return TDragEngine::Message(this, m);
}

void TControl::DragForget() {
    TDragEngine::Forget(this);
}

void TControl::BeginAutoDrag(TMessage&) {
    BeginDrag(false);
}

void TControl::DoStartDrag(TDragObject*& DragObject) {
    OnStartDrag(this, DragObject);
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    Accept = false;
    if (OnDragOver) {
        Accept = true;
        OnDragOver(this, Source, X, Y, State, Accept);
    }
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
    OnDragDrop(this, Source, X, Y);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
    OnEndDrag(this, Target, X, Y);
}

void TControl::DoStartDock(TDragObject*& DragObject) {
    TDragDockObject* dock = nullptr;
    OnStartDock(this, dock);
    DragObject = dock;
}

void TControl::DoEndDock(TObject* Target, int X, int Y) {
    OnEndDock(this, Target, X, Y);
}

void TControl::CMDrag(TMessage& m) {
    auto* rec = reinterpret_cast<TDragRec*>(m.LParam);
    m.Result = 0;
    if (!rec || !rec->Source) return;
    const POINT at = ScreenToClient(rec->Pos);
    auto* site = dynamic_cast<TWinControl*>(this);
    auto* dock = dynamic_cast<TDragDockObject*>(rec->Source);
    const bool docking = rec->Docking && site && dock;
    // The events name a dragged control itself as the source.
    TObject* source = rec->Source;
    if (auto* o = dynamic_cast<TDragControlObject*>(rec->Source)) source = o->Control();
    switch (static_cast<TDragMessage>(m.WParam)) {
        case dmDragEnter:
        case dmDragLeave:
        case dmDragMove: {
            const TDragState state = m.WParam == dmDragEnter   ? dsDragEnter
                                     : m.WParam == dmDragLeave ? dsDragLeave
                                                               : dsDragMove;
            bool accept = true;
            if (docking)
                site->DockOver(dock, at.x, at.y, state, accept);
            else
                DragOver(source, at.x, at.y, state, accept);
            m.Result = accept ? 1 : 0;
            break;
        }
        case dmDragDrop:
            if (docking)
                site->DockDrop(dock, at.x, at.y);
            else
                DragDrop(source, at.x, at.y);
            break;
        default:
            break;
    }
}

// ---- Docking ----

bool TControl::Floating() const {
    return hostDockSite_ == nullptr;
}

void TControl::Dock(TWinControl* NewDockSite, const RECT& ARect) {
    TWinControl* prev = hostDockSite_;
    controlState_ |= csDocking;
    // The control's resize in its new site raises its OnResize, whose handler may free it.
    const TFreeWatch self(this);
    const auto done = OnScopeExit([this, &self] {
        if (!self.Freed()) controlState_ &= ~csDocking;
    });
    if (prev != NewDockSite) {
        if (prev)
            prev->dockClients_.erase(std::remove(prev->dockClients_.begin(), prev->dockClients_.end(), this),
                                     prev->dockClients_.end());
        if (NewDockSite) NewDockSite->dockClients_.push_back(this);
    }
    hostDockSite_ = NewDockSite;
    // A top-level window becomes a child window: it is made again inside its new parent.
    if (auto* w = dynamic_cast<TWinControl*>(this); NewDockSite && w && !parent_ && w->HandleAllocated())
        w->DestroyHandle();
    if (NewDockSite) NewDockSite->DoAddDockClient(this, ARect);
    if (self.Freed()) return;
    if (prev && prev != NewDockSite) prev->DoRemoveDockClient(this);
}

bool TControl::ManualDock(TWinControl* NewDockSite, TControl* DropControl, TAlign ControlSide) {
    if (!NewDockSite) {
        const POINT o = parent_ ? parent_->ClientOrigin() : POINT{0, 0};
        RECT r = BoundsRect();
        OffsetRect(&r, o.x, o.y);
        return ManualFloat(r);
    }
    TDragDockObject object(this);
    object.DockRect = TDragEngine::ScreenClientRect(NewDockSite);
    object.DropOnControl = DropControl;
    object.DropAlign = ControlSide;
    object.Floating = false;
    object.dockSite_ = NewDockSite;
    // The old site's OnUnDock may free the site, and the control with it.
    const TFreeWatch self(this);
    if (hostDockSite_ && hostDockSite_ != NewDockSite &&
        (!hostDockSite_->DoUnDock(NewDockSite, this) || self.Freed()))
        return false;
    NewDockSite->Perform(CM_DOCKCLIENT, reinterpret_cast<WPARAM>(&object), 0);
    return !self.Freed() && hostDockSite_ == NewDockSite;
}

bool TControl::ManualFloat(const RECT& ScreenPos) {
    TWinControl* prev = hostDockSite_;
    const TFreeWatch self(this);
    if (prev && (!prev->DoUnDock(nullptr, this) || self.Freed())) return false;
    const int w = ScreenPos.right - ScreenPos.left, h = ScreenPos.bottom - ScreenPos.top;
    if (auto* form = dynamic_cast<TCustomForm*>(this)) {
        // A form floats as a window of its own (out of its old parent before the site lets go).
        // Its OnResize may free it on the way: it floats no more then.
        SetParent(nullptr);
        if (!self.Freed()) Dock(nullptr, ScreenPos);
        if (!self.Freed()) SetBounds(ScreenPos.left, ScreenPos.top, w, h);
        if (self.Freed()) return false;
        if (visible_) form->Show();
        return true;
    }
    auto* host = new TFloatingDockHost(Application);
    host->SetBounds(ScreenPos.left, ScreenPos.top, w, h);
    host->SetClientSize(w, h);
    // The control's OnResize may free it on the way; the empty host then goes by itself.
    SetParent(host);
    if (!self.Freed()) Dock(nullptr, ScreenPos);
    if (!self.Freed()) SetBounds(0, 0, w, h);
    if (self.Freed()) return false;
    host->Show();
    return true;
}

// ---- TWinControl ----

void TWinControl::DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept) {
    OnDockOver(this, Source, X, Y, State, Accept);
}

void TWinControl::DockDrop(TDragDockObject* Source, int X, int Y) {
    // Docking resizes the control, whose OnResize may free it, the site or their form.
    const TFreeWatch self(this);
    const TFreeWatch client(Source->Control());
    Perform(CM_DOCKCLIENT, reinterpret_cast<WPARAM>(Source), 0);
    if (self.Freed() || client.Freed()) return;
    if (Source->Control()->HostDockSite() == this) OnDockDrop(this, Source, X, Y);
}

void TWinControl::DoAddDockClient(TControl* Client, const RECT& ARect) {
    if (ARect.right > ARect.left && ARect.bottom > ARect.top &&
        !Survives(Client, [&] { Client->SetBoundsRect(ARect); }))
        return;
    Client->SetParent(this);
}

void TWinControl::DoRemoveDockClient(TControl*) {}

bool TWinControl::DoUnDock(TWinControl* NewTarget, TControl* Client) {
    bool allow = true;
    // A site freed by its OnUnDock lets go of its client with it.
    if (!Survives(this, [&] { OnUnDock(this, Client, NewTarget, allow); })) return allow;
    return allow && Perform(CM_UNDOCKCLIENT, reinterpret_cast<WPARAM>(NewTarget),
                            reinterpret_cast<LPARAM>(Client)) == 0;
}

void TWinControl::CMDockClient(TMessage& m) {
    auto* object = reinterpret_cast<TDragDockObject*>(m.WParam);
    m.Result = 0;
    if (!object || !object->Control()) return;
    RECT r = object->DockRect;
    const POINT o = ClientOrigin();
    OffsetRect(&r, -o.x, -o.y);
    DisableAlign();
    // The client's OnResize may free the site (with its form).
    const TFreeWatch self(this);
    const auto enable = OnScopeExit([this, &self] {
        if (!self.Freed()) EnableAlign();
    });
    object->Control()->Dock(this, r);
    m.Result = 1;
}

void TWinControl::CMUnDockClient(TMessage& m) {
    m.Result = 0;
}

}  // namespace fw
