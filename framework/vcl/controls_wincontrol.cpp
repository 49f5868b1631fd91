/*
 * Gives a control its platform window and handles what passes through it: creation and
 * destruction, messages, child layout, focus, keys, mouse and painting. A message enters by
 * InitWndProc while the window is being made, later by objectProc_; MainWndProc offers keys to the
 * reflected handlers, then hands the message on, with the per-message behaviour in Dispatch and
 * the window class's own procedure behind DefaultHandler. The bounds fields mirror the window in
 * both directions, while text_ holds the caption just as long as there is no window. Program
 * handlers may delete a control in the middle of a call, hence the free watches around them.
 */
#include "framework/vcl/controls.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "framework/rtl/free_watch.h"
#include "framework/rtl/owner_lists.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/controls_internal.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"

namespace fw {

using namespace win;
using detail::CaptureCtl;
using detail::MouseCtl;

namespace {

// Entries are added by InitWndProc and erased on WM_NCDESTROY or in DestroyWindowHandle.
// FindControl returns these pointers as they are, so an entry must not outlive its control. The
// local static is built at first use, whatever the order of static initialization.
std::unordered_map<HWND, TWinControl*>& HandleMap() {
    static std::unordered_map<HWND, TWinControl*> m;
    return m;
}
// The control whose window is being created. The window's first messages arrive before
// CreateWindowEx returns its handle, so InitWndProc has no other way to know which control they
// belong to.
TWinControl*& CreationControl() {
    static TWinControl* c = nullptr;
    return c;
}

// The inner window whose key is being offered to its control (InnerWindowMessage): the keys it
// wants for itself (WM_GETDLGCODE) are not dialog keys.
HWND& InnerKeyWindow() {
    // Null except while InnerWindowMessage is offering a key.
    static HWND h = nullptr;
    return h;
}

// What the window with the key wants for itself: the inner window's answer while one offers its
// key, else the control's.
LRESULT DialogCode(TWinControl* c) {
    const HWND inner = InnerKeyWindow();
    return inner != nullptr ? SendMessage(inner, WM_GETDLGCODE, 0, 0) : c->Perform(WM_GETDLGCODE, 0, 0);
}

// Key-up messages are not in the list, so they skip PreprocessKey and go straight to the normal
// handling.
bool IsKeyMessage(UINT m) {
    return m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_CHAR || m == WM_SYSCHAR;
}

}  // namespace

// ---- TWinControl -----------------------------------------------------------------------------------------

namespace {

// One counter serves all the controls, so a stamp is not repeated, not even between two parents.
// The first value handed out is 1.
std::uint64_t NextLayoutStamp() {
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace

// No window is made here: the handle comes later, from HandleNeeded or UpdateShowing.
TWinControl::TWinControl(TComponent* owner)
    : TControl(owner), childLayoutStamp_(NextLayoutStamp()), brush_(std::make_unique<TBrush>()) {
    brush_->SetColor(color_);
}

// Must be called whenever a child is added, removed or given other bounds; a stamp that is still
// the same then means an unchanged layout.
void TWinControl::ChildLayoutChanged() {
    childLayoutStamp_ = NextLayoutStamp();
}

// The control has no owner, so the caller has to delete it. SetParentWindow may create the window
// before this returns.
TWinControl* TWinControl::CreateParented(HWND parentWindow) {
    auto* c = new TWinControl(nullptr);
    c->SetParentWindow(parentWindow);
    return c;
}

// The order matters: owned components go while the window and the child list are still whole, the
// form and Screen drop their references next, then the window is destroyed, and the children that
// are left are deleted last.
TWinControl::~TWinControl() {
    Destroying();
    // Docked controls are not deleted here, they just lose their pointer back to this site.
    for (TControl* c : dockClients_) c->hostDockSite_ = nullptr;
    dockClients_.clear();
    DestroyComponents();
    if (auto* form = fw::GetParentForm(this)) form->DefocusControl(this, true);
    if (Screen != nullptr) Screen->ForgetControl(this);
    if (HandleAllocated()) DestroyHandle();
    // These children have this control as parent but were not freed with the owned components.
    // RemoveControl unlinks a child before the delete, which shortens the list so that the loop
    // ends; the last entry is read anew each time because a deleted child may take others with it.
    while (!controls_.empty()) {
        TControl* c = controls_.back();
        RemoveControl(c);
        delete c;
    }
    // The procedure's lambda holds a raw pointer to this control, so it must not run for it any
    // longer.
    if (objectProc_) {
        RetireWndProc(objectProc_, defWndProc_);
        objectProc_ = WNDPROC();
    }
}

// Null also for a window the framework did not make, such as the edit inside a combo box;
// OwnsWindowUnder relies on that.
TWinControl* TWinControl::FindControl(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto it = HandleMap().find(hwnd);
    return it == HandleMap().end() ? nullptr : it->second;
}

// Asking for the handle creates the window, and those of the parents, if need be. To test for a
// window without that effect, use HandleAllocated.
HWND TWinControl::Handle() {
    HandleNeeded();
    return handle_;
}

// The parent comes first because CreateParams reads the parent's handle_ directly and would find
// null.
void TWinControl::HandleNeeded() {
    if (handle_) return;
    if (parent_) parent_->HandleNeeded();
    CreateHandle();
}

// With a parent control the window stays as it is, since CreateParams prefers the parent's handle
// to parentWindow_. Without one the old window is destroyed, and UpdateControlState makes a new
// one under the new parent if the control is to show.
void TWinControl::SetParentWindow(HWND value) {
    if (parentWindow_ == value) return;
    if (HandleAllocated() && !parent_) DestroyHandle();
    parentWindow_ = value;
    UpdateControlState();
}

// ClientRect also calls this when there is no window, so an override must work without a handle
// and must not create one. WS_VISIBLE is not set: the window starts hidden and CM_SHOWINGCHANGED
// shows it.
void TWinControl::CreateParams(TCreateParams& p) {
    p.Caption = text_;
    p.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (controlStyle_ & csAcceptsControls) {
        p.Style |= WS_CLIPCHILDREN;
        p.ExStyle |= WS_EX_CONTROLPARENT;
    }
    if (!enabled_) p.Style |= WS_DISABLED;
    if (tabStop_) p.Style |= WS_TABSTOP;
    p.X = left_;
    p.Y = top_;
    p.Width = width_;
    p.Height = height_;
    // This reads handle_ and not Handle(), so filling in the parameters does not create the
    // parent's window. The result may be null, which CreateWnd refuses for a child window.
    p.WndParent = parent_ ? parent_->handle_ : parentWindow_;
    p.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    p.WindowClass.lpfnWndProc = WNDPROC(&DefWindowProc);
    p.WindowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    p.WinClassName = ClassName();
}

// Bases the control on a class the platform already has. The copied procedure becomes defWndProc_
// in CreateWnd, so DefaultHandler reaches the native behaviour. If the class is not known, params
// stays as it was.
void TWinControl::CreateSubClass(TCreateParams& params, const char* controlClassName) {
    WNDCLASSEX wc;
    if (!GetClassInfoEx(nullptr, controlClassName, &wc)) return;
    params.WindowClass.lpfnWndProc = wc.lpfnWndProc;
    params.WindowClass.style = wc.style;
    params.WindowClass.hCursor = wc.hCursor;
    params.WindowClass.hbrBackground = wc.hbrBackground;
    // The native procedure keeps its own data in these extra bytes, so the new class must reserve
    // as many.
    params.WindowClass.cbWndExtra = wc.cbWndExtra;
}

// The procedure that CreateWnd registers for the window classes. The first message of a new window
// binds handle and control to each other; from then on the map finds the control.
LRESULT TWinControl::InitWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    TWinControl* c = FindControl(h);
    if (!c) {
        c = CreationControl();
        if (!c) return DefWindowProc(h, msg, wp, lp);
        // Cleared as soon as it is used, so that another window whose first message comes during
        // this creation is not bound to the same control.
        CreationControl() = nullptr;
        // Set before CreateWindowEx returns, so the handlers of the creation messages can already
        // use the handle.
        c->handle_ = h;
        HandleMap()[h] = c;
        // Made once for the control and used again when its window is recreated; the destructor
        // retires it.
        if (!c->objectProc_)
            c->objectProc_ =
                MakeWndProc([c](HWND, UINT m, WPARAM w, LPARAM l) { return c->MainWndProc(m, w, l); });
        // Take the window over unless someone subclassed it already (then this procedure stays in
        // their chain and forwards to the control).
        if (GetWindowProc(h) == WNDPROC(&TWinControl::InitWndProc)) SetWindowProc(h, c->objectProc_);
    }
    return c->MainWndProc(msg, wp, lp);
}

namespace {

// The message loop frees the components Free left to it as each dispatch returns.
void FreeRetiredAfterDispatch() {
    // The hook is called from the message loop, so an exception is reported here and does not pass
    // through the loop.
    try {
        FreeRetiredComponents();
    } catch (...) {
        if (Application) Application->HandleException(Application);
    }
}

// The variable exists for its initializer, which installs both hooks during static initialization.
[[maybe_unused]] const bool kFreeLaterHooked = [] {
    SetDispatchDepthSource(&loop::DispatchDepth);
    loop::SetDispatchEndHook(&FreeRetiredAfterDispatch);
    return true;
}();

}  // namespace

// Every message of the control's window comes through here. Result starts at 0, which is also what
// the platform gets when a handler throws before setting it.
LRESULT TWinControl::MainWndProc(UINT msg, WPARAM wp, LPARAM lp) {
    TMessage m{msg, wp, lp, 0};
    // Whatever a handler frees through Free waits until this message is handled.
    const TDispatchHold hold(this);
    // Exceptions are stopped here because they must not travel through the platform's code that
    // called the window procedure.
    try {
        // Keys are offered to the control's reflected handlers first (dialog keys, shortcuts).
        if (IsKeyMessage(msg) && !inKeyPreprocess_) {
            // A true result means that a reflected handler took the key, so the normal key
            // handlers do not see it.
            if (PreprocessKey(msg, wp, lp)) return 0;
            // The offer ran program code. If that freed the control or destroyed its window, there
            // is nothing left to deliver the key to.
            if (hold.Freed() || !handle_) return 0;
        }
        // A WindowProc that is set replaces WndProc for this control, so it has to call WndProc
        // itself to keep the normal behaviour. Broadcast follows the same rule.
        if (WindowProc)
            WindowProc(m);
        else
            WndProc(m);
    } catch (...) {
        if (Application) Application->HandleException(this);
    }
    return m.Result;
}

// Offers the key as a message of its own, its number raised by CN_BASE: WM_KEYDOWN arrives in
// Dispatch as CN_KEYDOWN. True means taken. While the offer runs, inKeyPreprocess_ keeps further
// key messages of this control from being offered again.
bool TWinControl::PreprocessKey(UINT msg, WPARAM wp, LPARAM lp) {
    if (inKeyPreprocess_) return false;
    inKeyPreprocess_ = true;
    // The key's handlers (OnExit by Tab, a shortcut) may delete the control.
    const TFreeWatch watch(this);
    const auto done = OnScopeExit([this, &watch] {
        // The flag lies inside the control, so it is not touched once the control has been freed.
        // The guard also runs when a handler throws.
        if (!watch.Freed()) inKeyPreprocess_ = false;
    });
    return Perform(CN_BASE + msg, wp, lp) != 0;
}

// Climbs from the given window to the nearest one that has a control and compares that with this
// one. For the edit inside a combo box it is true for the combo box, but false for the panel the
// combo box sits on.
bool TWinControl::OwnsWindowUnder(HWND under) const {
    while (under && !FindControl(under)) under = GetParent(under);
    return under != nullptr && under == handle_;
}

// Lets the control see the messages of a window inside its own that the framework did not make.
// True means the message is finished with its answer in m.Result; false leaves it to the inner
// window.
bool TWinControl::InnerWindowMessage(HWND inner, TMessage& m) {
    const TDispatchHold hold(this);
    if (IsKeyMessage(m.Msg)) {
        // The former value is put back and not simply cleared, since a handler may cause another
        // key to be offered while this one is still in progress.
        const HWND saved = std::exchange(InnerKeyWindow(), inner);
        const auto restore = OnScopeExit([saved] { InnerKeyWindow() = saved; });
        if (!PreprocessKey(m.Msg, m.WParam, m.LParam)) return false;
        m.Result = 0;
        return true;
    }
    switch (m.Msg) {
        case WM_SETFOCUS:
            // The control has the focus while one of its windows has it.
            if (TCustomForm* form = fw::GetParentForm(this); form && !form->SetFocusedControl(this)) {
                m.Result = 0;
                return true;
            }
            return false;
        case WM_MOUSEMOVE: {
            // The platform sends one WM_MOUSELEAVE per request, so the request is renewed with
            // each move.
            TRACKMOUSEEVENT tme;
            tme.dwFlags = TME_LEAVE;
            tme.hwndTrack = inner;
            TrackMouseEvent(&tme);
            SetMouseControl(this);
            return false;
        }
        case WM_MOUSELEAVE:
            // Moving from the inner window to another part of the same control is not a leave, so
            // the window now under the cursor decides.
            if (MouseCtl() == this) {
                POINT p;
                GetCursorPos(&p);
                if (!OwnsWindowUnder(WindowFromPoint(p))) SetMouseControl(nullptr);
            }
            return false;
        default:
            return false;
    }
}

void TWinControl::CreateWindowHandle(const TCreateParams& p) {
    // InitWndProc has normally filled in handle_ by now. The assignment writes the same value, or
    // null when the creation failed, which CreateWnd tests.
    handle_ = CreateWindowEx(p.ExStyle, p.WinClassName.c_str(), p.Caption.c_str(), p.Style, p.X, p.Y, p.Width,
                             p.Height, p.WndParent, nullptr, nullptr, p.Param);
}

// Asks CreateParams for the settings, makes sure a class with InitWndProc is registered, and
// creates the window with this control announced in CreationControl. Throws if a child style has
// no parent window, or if the class or the window cannot be made.
void TWinControl::CreateWnd() {
    TCreateParams p;
    CreateParams(p);
    if (!p.WndParent && (p.Style & WS_CHILD))
        throw EInvalidOperation(Format("Control '%s' has no parent window", {Name()}));
    // Kept before the class gets InitWndProc in its place: this is the procedure DefaultHandler
    // calls later.
    defWndProc_ = p.WindowClass.lpfnWndProc;
    WNDCLASSEX existing;
    bool registered = GetClassInfoEx(nullptr, p.WinClassName.c_str(), &existing) != 0;
    // A class of the same name but with another procedure is of no use here, as its windows would
    // not reach InitWndProc and would stay without a control.
    if (!registered || existing.lpfnWndProc != WNDPROC(&TWinControl::InitWndProc)) {
        if (registered) UnregisterClass(p.WinClassName.c_str(), nullptr);
        WNDCLASSEX wc = p.WindowClass;
        wc.lpfnWndProc = WNDPROC(&TWinControl::InitWndProc);
        wc.lpszClassName = p.WinClassName.c_str();
        if (!RegisterClassEx(&wc)) throw EOutOfResources("Error creating window class");
    }
    // Creations can nest when a handler of the creation messages makes another window, so the
    // outer value is saved and put back on success and on failure alike.
    TWinControl* savedCreation = CreationControl();
    CreationControl() = this;
    try {
        CreateWindowHandle(p);
    } catch (...) {
        CreationControl() = savedCreation;
        throw;
    }
    CreationControl() = savedCreation;
    if (!handle_) throw EOutOfResources("Error creating window");
    // Normally InitWndProc has made this exchange already, and the test fails. It also fails when
    // someone else has subclassed the window, whose procedure then stays in front.
    if (objectProc_ && GetWindowProc(handle_) == WNDPROC(&TWinControl::InitWndProc))
        SetWindowProc(handle_, objectProc_);
    // The window's own text is the caption from now on.
    text_.clear();
}

// Does nothing if there is a window already. The child windows that exist are raised to the top
// one after another in list order, so the last in controls_ ends up uppermost, which is also where
// ControlAtPos starts its search.
void TWinControl::CreateHandle() {
    if (handle_) return;
    controlState_ |= csCreating;
    try {
        CreateWnd();
    } catch (...) {
        // csCreating must be cleared on this path too, or the control would count as being created
        // for ever.
        controlState_ &= ~csCreating;
        throw;
    }
    controlState_ &= ~csCreating;
    SetProp(handle_, "FwControlZ", nullptr);
    // The platform may have given the window another size or place than was asked for; the fields
    // take over the real one.
    UpdateBounds();
    // Keep the windows of the children in z-order.
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w->HandleAllocated())
            SetWindowPos(w->handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Perform(CM_FONTCHANGED, 0, 0);
}

// DestroyWindow normally delivers WM_NCDESTROY, where Dispatch clears handle_ and the map entry.
void TWinControl::DestroyWindowHandle() {
    HWND h = handle_;
    controlState_ |= csDestroyingHandle;
    if (h && IsWindow(h)) DestroyWindow(h);
    controlState_ &= ~csDestroyingHandle;
    // Still the same handle means that WM_NCDESTROY did not do the clearing, for instance because
    // the window was gone before the call. A handle that has changed since is left alone.
    if (handle_ == h) {
        HandleMap().erase(h);
        handle_ = nullptr;
    }
}

void TWinControl::DestroyWnd() {
    // The caption lives in the window while there is one. It is saved here so that CreateParams
    // can pass it to the next window.
    text_ = handle_ ? GetWindowTextString(handle_) : text_;
    DestroyWindowHandle();
}

// The children go first, so that each saves its text in DestroyWnd. If the platform took their
// windows down together with the parent's, those texts would be lost.
void TWinControl::DestroyHandle() {
    if (!handle_) return;
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
    DestroyWnd();
    // Makes the next UpdateShowing see a change and send CM_SHOWINGCHANGED, without which the new
    // window would stay hidden.
    showing_ = false;
}

// Without a window there is nothing to do: the next creation reads the current settings anyway.
void TWinControl::RecreateWnd() {
    if (HandleAllocated()) Perform(CM_RECREATEWND, 0, 0);
}

// A control shows if it is visible (or being designed) and its parent shows; without a parent it
// needs a parent window or has to be a form. A control that is to show gets its window here, and
// the children follow, because their answer depends on this one's.
void TWinControl::UpdateShowing() {
    bool show = (visible_ || HasState(csDesigning)) &&
                (parent_ ? parent_->Showing()
                         : parentWindow_ != nullptr || dynamic_cast<TCustomForm*>(this) != nullptr);
    if (show && !HandleAllocated()) CreateHandle();
    if (showing_ != show) {
        // Set before the message because the handler reads it to choose between showing and
        // hiding. If the handler throws, the old value returns, so that a later call tries again.
        showing_ = show;
        try {
            Perform(CM_SHOWINGCHANGED, 0, 0);
        } catch (...) {
            showing_ = !show;
            throw;
        }
    }
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowing();
}

// The call for changes in visibility or parentage. Nothing happens while the control is loading or
// while a parent further up is not showing; that parent's own UpdateShowing will get to this
// control later.
void TWinControl::UpdateControlState() {
    if (HasState(csLoading)) return;
    // Only when every parent is showing (or this is a top-level window).
    for (TWinControl* p = parent_; p; p = p->parent_)
        if (!p->Showing()) return;
    UpdateShowing();
}

// Copies the window's real position and size into the fields. GetWindowRect answers in screen
// coordinates, so a child is converted to its parent's client area: at screen (130, 250), with the
// parent's client area starting at (100, 200), it gets left 30 and top 50.
void TWinControl::UpdateBounds() {
    if (!handle_) return;
    RECT r;
    GetWindowRect(handle_, &r);
    HWND ph = GetParent(handle_);
    if (GetWindowLong(handle_, GWL_STYLE) & static_cast<LONG>(WS_CHILD) && ph) {
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        win::ScreenToClient(ph, &a);
        win::ScreenToClient(ph, &b);
        r = RECT{a.x, a.y, b.x, b.y};
    }
    // Compared before the fields are overwritten, since afterwards the difference could no longer
    // be seen.
    bool sized = r.right - r.left != width_ || r.bottom - r.top != height_;
    if (parent_ && (sized || r.left != left_ || r.top != top_)) parent_->ChildLayoutChanged();
    left_ = r.left;
    top_ = r.top;
    width_ = r.right - r.left;
    height_ = r.bottom - r.top;
    if (sized) UpdateAnchorRules();
}

// Stores the new bounds, moves the window if there is one, reads back what it accepted, and then
// runs the layout. Unchanged bounds return early, which also ends many chains of mutual alignment.
void TWinControl::SetBounds(int left, int top, int width, int height) {
    CheckNewSize(width, height);
    bool moved = left != left_ || top != top_;
    bool sized = width != width_ || height != height_;
    if (!moved && !sized) return;
    // The fields are written before the window moves. The WM_WINDOWPOSCHANGED sent by the move
    // then normally finds no difference and does not realign and call Resize a second time.
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (parent_) parent_->ChildLayoutChanged();
    // A minimized window is not moved, as its rectangle is not the one the control has when
    // restored; just the fields take the new bounds.
    if (handle_ && !IsIconic(handle_)) {
        // The move's handlers (the program's WindowProc on WM_SIZE) may delete the control.
        if (!Survives(this, [&] {
                SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
            }))
            return;
        // The window may have refused part of it (minimum sizes, constraints of the platform).
        UpdateBounds();
    }
    BoundsChanged(moved, sized);
}

// A plain move leaves the children where they are relative to this control, so the own layout and
// Resize run for a new size alone.
void TWinControl::BoundsChanged(bool moved, bool sized) {
    UpdateAnchorRules();
    RequestAlign();
    if (sized) {
        Realign();
        if (!HasState(csLoading)) Resize();
    }
}

// Without a window the area is worked out from the styles that CreateParams would use. With a
// frame of left -4, top -23, right 4 and bottom 4, a control of 200 x 100 has a client area of 192
// x 73.
RECT TWinControl::ClientRect() {
    if (handle_) {
        RECT r;
        GetClientRect(handle_, &r);
        return r;
    }
    TCreateParams p;
    CreateParams(p);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, p.Style,
                       (p.Style & WS_CHILD) == 0 && dynamic_cast<TCustomForm*>(this) &&
                           static_cast<TCustomForm*>(this)->Menu() != nullptr,
                       p.ExStyle);
    int w = width_ - (frame.right - frame.left), h = height_ - (frame.bottom - frame.top);
    // A control smaller than its own frame gets an empty area, not a negative one.
    return RECT{0, 0, std::max(0, w), std::max(0, h)};
}

// Needs a real window to convert the point, so it creates one through Handle().
POINT TWinControl::ClientOrigin() {
    POINT p{0, 0};
    win::ClientToScreen(Handle(), &p);
    return p;
}

void TWinControl::AdjustClientRect(RECT& rect) {
    // BorderWidth is outside the client area already (WM_NCCALCSIZE).
    rect = ClientRect();
}

std::string TWinControl::GetText() const {
    if (handle_) return GetWindowTextString(handle_);
    return text_;
}

// Setting the text it already has raises no notice. With a window the text goes there and text_
// stays empty; without one it waits in text_ for the creation.
void TWinControl::SetText(const std::string& value) {
    if (GetText() == value) return;
    if (handle_) {
        // The window's change notice raises OnChange, whose handler may free the control.
        const HWND h = handle_;
        if (!Survives(this, [&] { SetWindowText(h, value.c_str()); })) return;
    } else {
        text_ = value;
    }
    Perform(CM_TEXTCHANGED, 0, 0);
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    return controls_[static_cast<std::size_t>(index)];
}

int TWinControl::WinControlCount() const {
    int n = 0;
    for (TControl* c : controls_)
        if (dynamic_cast<TWinControl*>(c)) ++n;
    return n;
}

// Links the child first, because the messages and the layout after that look at its parent_. The
// child must not be in another parent's list, as this method does not take it out of there.
void TWinControl::InsertControl(TControl* control) {
    control->parent_ = this;
    controls_.push_back(control);
    ChildLayoutChanged();
    if (auto* w = dynamic_cast<TWinControl*>(control)) tabList_.push_back(w);
    // While either side is being read from a stream, the child keeps its own values and does not
    // take them from the parent.
    if (!HasState(csReading) && !control->HasState(csReading)) {
        control->Perform(CM_PARENTCOLORCHANGED, 0, 0);
        control->Perform(CM_PARENTFONTCHANGED, 0, 0);
        control->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
        control->Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
    }
    control->UpdateAnchorRules();
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        // Creates and shows the child's window if the parents are showing; a graphic child just
        // has its area repainted.
        w->UpdateControlState();
    } else if (HandleAllocated()) {
        control->Invalidate();
    }
    AlignControl(control);
    // In both notices the last argument tells insertion (1) from removal (0).
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(control), 1);
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), 1);
}

// Unlinks the child without deleting it; a control that is not in the list is ignored. Focus and
// window are dealt with while the child is still linked, since the way to the form leads through
// the parents.
void TWinControl::RemoveControl(TControl* control) {
    if (std::find(controls_.rbegin(), controls_.rend(), control) == controls_.rend()) return;
    // A parent being destroyed sends no notices and does no layout, for its children are about to
    // go as well.
    if (!HasState(csDestroying)) Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(control), 0);
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        if (auto* form = fw::GetParentForm(this)) form->DefocusControl(w, true);
        if (w->HandleAllocated()) w->DestroyHandle();
    } else if (HandleAllocated() && !HasState(csDestroying)) {
        control->Invalidate();
    }
    // A windowed control being destroyed comes here from the base destructor, where it no longer
    // casts to a windowed control: its tab-order entry goes by its address.
    // Controls leave mostly from the end (an owner frees the last first): the searches start there.
    fw::EraseFromBack(tabList_, control);
    fw::EraseFromBack(controls_, control);
    control->parent_ = nullptr;
    ChildLayoutChanged();
    if (!HasState(csDestroying)) {
        // Lets the remaining aligned children take over the space that became free.
        Realign();
        Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), 0);
    }
}

// Counts the control itself as contained; null is not contained.
bool TWinControl::ContainsControl(TControl* control) const {
    for (TControl* c = control; c; c = c->parent_)
        if (c == this) return true;
    return false;
}

// Searches from the end of the list, where the uppermost control is. A disabled control that is
// not allowed is passed over, so one beneath it can be found. The child is asked in its own
// coordinates: for position (50, 20) and a child at (40, 10) the hit test gets (10, 10), and the
// answer 0 lets the point through.
TControl* TWinControl::ControlAtPos(POINT pos, bool allowDisabled, bool allowWinControls) {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        // The cheap tests first: the class test is asked only of the control under the point.
        if (!c->visible_ || (!c->enabled_ && !allowDisabled)) continue;
        RECT r = c->BoundsRect();
        if (!PtInRect(&r, pos)) continue;
        if (!allowWinControls && dynamic_cast<TWinControl*>(c) != nullptr) continue;
        if (c->Perform(CM_HITTEST, 0,
                       MAKELPARAM(static_cast<WORD>(pos.x - c->left_), static_cast<WORD>(pos.y - c->top_))) ==
            0)
            continue;
        return c;
    }
    return nullptr;
}

// Offers the message to the children in order until one answers with something other than 0. They
// receive copies, so a change one makes to the parameters does not reach the next. The size is
// read again on each turn, as a handler may change the list.
void TWinControl::Broadcast(TMessage& m) {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        TControl* c = controls_[i];
        TMessage copy = m;
        if (c->WindowProc)
            c->WindowProc(copy);
        else
            c->WndProc(copy);
        m.Result = copy.Result;
        if (m.Result != 0) return;
    }
}

// Unlike Broadcast, this ignores the answers. It walks over a copy of the list, so that a handler
// which adds or reorders children does not disturb the walk.
void TWinControl::NotifyControls(UINT msg) {
    TMessage m{msg, 0, 0, 0};
    std::vector<TControl*> list = controls_;
    for (TControl* c : list) c->Perform(m.Msg, 0, 0);
}

void TWinControl::DisableAlign() {
    ++alignLevel_;
}

// Calls nest with DisableAlign. The layout runs when the last one is released, and then just if a
// request came in meanwhile; a call too many is ignored.
void TWinControl::EnableAlign() {
    if (alignLevel_ > 0 && --alignLevel_ == 0 && (controlState_ & csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() {
    AlignControl(nullptr);
}

// Lays out the children, or merely notes the request when alignment is disabled, the control is
// loading, or a layout is already in progress. The control passed in, if there is one, enters the
// ordering ahead of its siblings in DoAlign.
void TWinControl::AlignControl(TControl* control) {
    if (HasState(csDestroying)) return;
    if (alignLevel_ > 0 || HasState(csLoading) || realigning_) {
        controlState_ |= csAlignmentNeeded;
        return;
    }
    // SetBounds on a child asks its parent to align again. The flag and the raised level turn
    // these requests into a mark, so the layout does not call itself.
    realigning_ = true;
    DisableAlign();
    try {
        controlState_ &= ~csAlignmentNeeded;
        RECT r;
        AdjustClientRect(r);
        AlignControls(control, r);
    } catch (...) {
        --alignLevel_;
        realigning_ = false;
        throw;
    }
    // The level is lowered by hand because EnableAlign would answer the requests raised by this
    // very pass with another one; the mark they left is cleared below.
    --alignLevel_;
    realigning_ = false;
    controlState_ &= ~csAlignmentNeeded;
}

namespace {

// The framework's order of aligned controls: by position along the side they stick to; the
// control being placed goes first among equals.
bool InsertBefore(TControl* c1, TControl* c2, TAlign align) {
    switch (align) {
        case alTop:
            // A smaller top means nearer to the edge: of two controls at 0 and 25, the one at 0 is
            // placed first.
            return c1->Top() < c2->Top();
        case alBottom:
            // The lower edges are compared, since they lie against the side: of 300 and 280, the
            // control ending at 300 is placed first.
            return c1->Top() + c1->Height() >= c2->Top() + c2->Height();
        case alLeft:
            return c1->Left() < c2->Left();
        case alRight:
            return c1->Left() + c1->Width() >= c2->Left() + c2->Width();
        default:
            // No order by position for the other alignments: the controls keep the order in which
            // they were collected.
            return false;
    }
}

}  // namespace

// Collects the children with this alignment, sorts them by insertion, and lets them take strips
// off rect one after another. The caller passes the same rect to the next alignment, so what
// remains here is what the others get.
void TWinControl::DoAlign(TAlign align, RECT& rect, TControl* control) {
    std::vector<TControl*> list;
    if (control && control->align_ == align && (control->visible_ || HasState(csDesigning)))
        list.push_back(control);
    for (TControl* c : controls_) {
        // Hidden children take no space, except in design, where they can be seen and so need
        // their place.
        if (c == control || c->align_ != align || !(c->visible_ || HasState(csDesigning))) continue;
        std::size_t j = 0;
        while (j < list.size() && !InsertBefore(c, list[j], align)) ++j;
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(j), c);
    }
    for (TControl* c : list) {
        int w = c->width_, h = c->height_;
        int l = rect.left, t = rect.top;
        switch (align) {
            case alTop:
                // The control keeps its own height and takes the full width that is left; for left
                // and right the two are swapped.
                w = rect.right - rect.left;
                break;
            case alBottom:
                w = rect.right - rect.left;
                t = rect.bottom - h;
                break;
            case alLeft:
                h = rect.bottom - rect.top;
                break;
            case alRight:
                h = rect.bottom - rect.top;
                l = rect.right - w;
                break;
            case alClient:
                // rect is not reduced for alClient, so several such controls get the same bounds
                // and lie on top of one another.
                w = rect.right - rect.left;
                h = rect.bottom - rect.top;
                break;
            default:
                break;
        }
        c->SetBounds(l, t, std::max(0, w), std::max(0, h));
        // Constraints may have refused the size: take what the control has now.
        switch (align) {
            case alTop:
                rect.top += c->height_;
                break;
            case alBottom:
                rect.bottom -= c->height_;
                break;
            case alLeft:
                rect.left += c->width_;
                break;
            case alRight:
                rect.right -= c->width_;
                break;
            default:
                break;
        }
    }
}

// Places the anchored children for the parent's present size, starting from what was recorded.
// With 400 wide then and 460 now, dx is 60: a control anchored left and right becomes 60 wider,
// one anchored right moves by 60, one with neither moves by 30, and one anchored left stays.
void TWinControl::ArrangeAnchors() {
    RECT pr = ClientRect();
    for (TControl* c : controls_) {
        if (c->align_ != alNone || c->HasState(csLoading)) continue;
        // A recorded parent size of 0 x 0 gives no base to reckon from, so the control stays where
        // it is.
        if (c->originalParentSize_.x == 0 && c->originalParentSize_.y == 0) continue;
        int l = c->left_, t = c->top_, w = c->width_, h = c->height_;
        bool left = c->anchors_ & AnchorBit(akLeft), right = c->anchors_ & AnchorBit(akRight);
        bool top = c->anchors_ & AnchorBit(akTop), bottom = c->anchors_ & AnchorBit(akBottom);
        int dx = pr.right - c->originalParentSize_.x, dy = pr.bottom - c->originalParentSize_.y;
        if (right && left)
            w = c->anchorRules_.x + dx;
        else if (right)
            l = c->anchorRules_.x + dx;
        else if (!left)
            l = c->anchorRules_.x + dx / 2;
        if (bottom && top)
            h = c->anchorRules_.y + dy;
        else if (bottom)
            t = c->anchorRules_.y + dy;
        else if (!top)
            t = c->anchorRules_.y + dy / 2;
        // SetBounds records the rules anew for the size it has just set. Putting the old ones back
        // means that each pass starts from the same base, so the halves lost in dx / 2 do not add
        // up over many resizes.
        POINT keepSize = c->originalParentSize_;
        POINT keepRules = c->anchorRules_;
        c->SetBounds(l, t, std::max(0, w), std::max(0, h));
        c->originalParentSize_ = keepSize;
        c->anchorRules_ = keepRules;
    }
}

// The order decides who gets the corners: top and bottom take the full width, left and right what
// is between them, client the rest. In 300 x 200 a top control 25 high and a bottom one 20 high
// leave the client control 155 high, starting at 25.
void TWinControl::AlignControls(TControl* control, RECT& rect) {
    ArrangeAnchors();
    DoAlign(alTop, rect, control);
    DoAlign(alBottom, rect, control);
    DoAlign(alLeft, rect, control);
    DoAlign(alRight, rect, control);
    DoAlign(alClient, rect, control);
}

// A live window has its style changed in place; a window made later gets it from CreateParams.
void TWinControl::SetTabStop(bool value) {
    if (tabStop_ == value) return;
    tabStop_ = value;
    if (handle_) {
        LONG s = GetWindowLong(handle_, GWL_STYLE);
        SetWindowLong(handle_, GWL_STYLE,
                      value ? (s | static_cast<LONG>(WS_TABSTOP)) : (s & ~static_cast<LONG>(WS_TABSTOP)));
    }
    Perform(CM_TABSTOPCHANGED, 0, 0);
}

// The position in the parent's tab list, or -1 without a parent.
int TWinControl::TabOrder() const {
    if (!parent_) return -1;
    auto& l = parent_->tabList_;
    auto it = std::find(l.begin(), l.end(), this);
    return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}

// The control is taken out before it is put back, so value counts positions in the shortened list.
// In A, B, C, moving A to 1 gives B, A, C. A negative or too large value means the end.
void TWinControl::SetTabOrder(int value) {
    if (!parent_) return;
    auto& l = parent_->tabList_;
    auto it = std::find(l.begin(), l.end(), this);
    if (it == l.end()) return;
    l.erase(it);
    int n = static_cast<int>(l.size());
    if (value < 0 || value > n) value = n;
    l.insert(l.begin() + value, this);
}

// The control and its parents must be visible and enabled, but the walk stops before the form,
// whose own state does not count. Without a form the answer is false.
bool TWinControl::CanFocus() const {
    TCustomForm* form = fw::GetParentForm(this);
    if (!form) return false;
    const TWinControl* c = this;
    while (c && c != form) {
        if (!c->visible_ || !c->enabled_) return false;
        c = c->parent_;
    }
    return true;
}

// Goes through the form so that it can keep its focused control up to date; the form itself, or a
// control without one, sets the window's focus directly.
void TWinControl::SetFocus() {
    if (TCustomForm* form = fw::GetParentForm(this); form && form != this)
        form->FocusControl(this);
    else if (HandleAllocated())
        win::SetFocus(handle_);
}

// True for the control's own window alone: when a window inside it has the focus, this is false.
bool TWinControl::Focused() const {
    return handle_ && GetFocus() == handle_;
}

// Puts a control directly before its own children, so tabbing enters a container before it goes on
// to the next sibling.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) {
    for (TWinControl* c : tabList_) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

// Walks the flattened tab list from cur, wrapping round at the ends, and returns the first control
// that passes the tests, or null when none but cur is left. checkParent limits the choice to
// direct children.
TWinControl* TWinControl::FindNextControl(TWinControl* cur, bool goForward, bool checkTabStop,
                                          bool checkParent) {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    int n = static_cast<int>(list.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (list[static_cast<std::size_t>(i)] == cur) start = i;
    // When cur is not in the list, the start is chosen so that the first step lands on the near
    // end: forward from n - 1 gives index 0, backward from 0 gives n - 1.
    if (start < 0) start = goForward ? n - 1 : 0;
    int i = start;
    for (int k = 0; k < n; ++k) {
        i = goForward ? (i + 1) % n : (i - 1 + n) % n;
        TWinControl* c = list[static_cast<std::size_t>(i)];
        if (c == cur) break;
        if (checkTabStop && !c->tabStop_) continue;
        if (checkParent && c->parent_ != this) continue;
        if (!c->CanFocus()) continue;
        return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* cur, bool goForward, bool checkTabStop) {
    // When tab stops are not asked for, the search is kept to direct children; when they are, it
    // covers the whole tree.
    TWinControl* c = FindNextControl(cur, goForward, checkTabStop, !checkTabStop);
    if (c) c->SetFocus();
}

void TWinControl::FocusChanged(TWinControl* focused) {
    TMessage m{CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(focused), 0};
    Broadcast(m);
}

void TWinControl::InvalidateImpl() {
    Perform(CM_INVALIDATE, 0, 0);
}

void TWinControl::Update() {
    if (handle_) UpdateWindow(handle_);
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}

namespace {

// Paints the band of a control's border width around its client area in the control's colour: the
// platform's frame ends where the border width begins, and the band is the control's own.
void PaintBorderWidth(HWND handle, int borderWidth, TColor color) {
    // The client area is cut out of the clip, so the fill reaches the band alone. With the client
    // at (5, 5), 100 x 50 in size and a border width of 3, the band is (2, 2) to (108, 58). The
    // window's DC is needed because the band lies outside the client area.
    if (borderWidth <= 0) return;
    const POINT origin = GetClientOffset(handle);
    RECT client{};
    GetClientRect(handle, &client);
    OffsetRect(&client, origin.x, origin.y);
    RECT band = client;
    InflateRect(&band, borderWidth, borderWidth);
    HDC dc = GetWindowDC(handle);
    if (!dc) return;
    ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    HBRUSH brush = CreateSolidBrush(ColorToRGB(color));
    FillRect(dc, &band, brush);
    DeleteObject(brush);
    ReleaseDC(handle, dc);
}

}  // namespace

// SWP_FRAMECHANGED makes the platform send WM_NCCALCSIZE again, where the width is taken off the
// client area. The outer size does not change, so the layout has to be started by hand.
void TWinControl::SetBorderWidth(int value) {
    if (borderWidth_ == value) return;
    borderWidth_ = std::max(0, value);
    if (handle_)
        SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    Realign();
    Perform(CM_BORDERCHANGED, 0, 0);
}

void TWinControl::SetCtl3D(bool value) {
    // Setting a value directly ends the following of the parent. The handler of
    // CM_PARENTCTL3DCHANGED comes through here too and sets the flag again afterwards.
    parentCtl3D_ = false;
    if (ctl3D_ == value) return;
    ctl3D_ = value;
    Perform(CM_CTL3DCHANGED, 0, 0);
    NotifyControls(CM_PARENTCTL3DCHANGED);
}

// Moves the children and records their anchor rules at the new place; with the old rules the next
// layout would put them back.
void TWinControl::ScrollBy(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    DisableAlign();
    for (TControl* c : controls_) {
        POINT keepSize = c->originalParentSize_;
        c->SetBounds(c->left_ + dx, c->top_ + dy, c->width_, c->height_);
        c->originalParentSize_ = keepSize;
        c->UpdateAnchorRules();
    }
    // Lowers the level without EnableAlign and drops the noted requests, since a layout now would
    // undo the scrolling of the aligned children.
    --alignLevel_;
    controlState_ &= ~csAlignmentNeeded;
    if (handle_) InvalidateRect(handle_, nullptr, TRUE);
}

// Mirrors the children left to right: in a client width of 300, a child at 10 that is 80 wide
// moves to 210. Left and right alignments change places.
void TWinControl::FlipChildren(bool allLevels) {
    if (controls_.empty()) return;
    const int width = ClientWidth();
    DisableAlign();
    for (TControl* c : controls_) {
        if (c->align_ == alLeft)
            c->align_ = alRight;
        else if (c->align_ == alRight)
            c->align_ = alLeft;
        const TAnchors a = c->anchors_;
        const bool left = (a & AnchorBit(akLeft)) != 0, right = (a & AnchorBit(akRight)) != 0;
        // With both anchors or neither there is nothing to swap, as the mirrored control behaves
        // the same.
        if (left != right)
            c->anchors_ =
                (a & ~(AnchorBit(akLeft) | AnchorBit(akRight))) | AnchorBit(left ? akRight : akLeft);
        c->SetBounds(width - c->left_ - c->width_, c->top_, c->width_, c->height_);
        c->UpdateAnchorRules();
    }
    if (allLevels)
        for (TControl* c : controls_)
            if (auto* w = dynamic_cast<TWinControl*>(c)) w->FlipChildren(true);
    // Set by hand so that EnableAlign runs a layout even if no child asked for one; the swapped
    // alignments need it.
    controlState_ |= csAlignmentNeeded;
    EnableAlign();
}

void TWinControl::PaintWindow(HDC dc) {
    TMessage m{WM_PAINT, reinterpret_cast<WPARAM>(dc), 0, 0};
    // Goes to the window's own procedure and not through Dispatch, where WM_PAINT would lead back
    // to PaintHandler.
    DefaultHandler(m);
}

// Draws the graphic children, which have no window, on this window's surface in list order, so
// later ones lie on top. Origin and clip are moved to the child, which therefore draws from (0, 0)
// and not beyond its bounds; RestoreDC undoes both. If first is not found, the drawing starts at
// the beginning.
void TWinControl::PaintControls(HDC dc, TControl* first) {
    std::size_t start = 0;
    if (first) {
        auto it = std::find(controls_.begin(), controls_.end(), first);
        if (it != controls_.end()) start = static_cast<std::size_t>(it - controls_.begin());
    }
    // A control's OnPaint may delete it, or this control (its form): the walk goes on past the
    // deleted control, and ends when this one went.
    const TFreeWatch watch(this);
    for (std::size_t i = start; i < controls_.size(); ++i) {
        TControl* c = controls_[i];
        if (dynamic_cast<TWinControl*>(c)) continue;
        if (!c->visible_ && !HasState(csDesigning)) continue;
        RECT clip;
        GetClipBox(dc, &clip);
        RECT b = c->BoundsRect(), inter;
        if (!IntersectRect(&inter, &b, &clip)) continue;
        int level = SaveDC(dc);
        POINT old;
        OffsetViewportOrgEx(dc, c->left_, c->top_, &old);
        IntersectClipRect(dc, 0, 0, c->width_, c->height_);
        const TFreeWatch painted(c);
        c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        RestoreDC(dc, level);
        if (watch.Freed()) return;
        // At index 0 the decrement wraps round and the loop's increment brings it back to 0, so
        // the first place works as well.
        if (painted.Freed()) --i;  // the next control took its place
    }
}

// With a DC from the message the caller owns the painting, so BeginPaint and EndPaint are left
// out. The window handle is copied because EndPaint still needs it if the control has been
// deleted.
void TWinControl::PaintHandler(HDC dcFromMessage) {
    const HWND wnd = handle_;
    HDC dc = dcFromMessage;
    PAINTSTRUCT ps;
    if (!dc) dc = BeginPaint(wnd, &ps);
    // The control's OnPaint may delete it: its painting ends there, and only the paint's own
    // objects are put back.
    const TFreeWatch watch(this);
    try {
        if (doubleBuffered_ && !dcFromMessage && !(controlState_ & csPaintCopy)) {
            RECT cr = ClientRect();
            HDC mem = CreateCompatibleDC(dc);
            // A bitmap with a side of 0 cannot be drawn on, hence at least 1 x 1 for an empty
            // client area.
            HBITMAP bmp = CreateCompatibleBitmap(dc, std::max(1L, static_cast<long>(cr.right)),
                                                 std::max(1L, static_cast<long>(cr.bottom)));
            HGDIOBJ old = SelectObject(mem, bmp);
            // The new bitmap does not hold the window's background, so it is erased first in the
            // control's colour.
            Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem), reinterpret_cast<LPARAM>(mem));
            if (!watch.Freed()) PaintWindow(mem);
            if (!watch.Freed()) PaintControls(mem, nullptr);
            if (!watch.Freed()) BitBlt(dc, 0, 0, cr.right, cr.bottom, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteObject(bmp);
            DeleteDC(mem);
        } else {
            int level = SaveDC(dc);
            PaintWindow(dc);
            RestoreDC(dc, level);
            if (!watch.Freed()) PaintControls(dc, nullptr);
        }
    } catch (...) {
        if (!dcFromMessage) EndPaint(wnd, &ps);
        throw;
    }
    if (!dcFromMessage) EndPaint(wnd, &ps);
}

// Draws a copy of the control and its child windows at (x, y) on a foreign DC. Graphic children
// come with WM_PAINT; child windows are drawn afterwards through their own PaintTo. Without a
// window nothing is drawn.
void TWinControl::PaintTo(HDC dc, int x, int y) {
    if (!HandleAllocated()) return;
    controlState_ |= csPaintCopy;
    // The paint raises the control's OnPaint, whose handler may free it: the copy ends there, and
    // only the device context is put back.
    const TFreeWatch watch(this);
    // The window's frame (borders, edges, scroll bars) at (x, y); the client area and the children
    // inside it, at the client's offset in the window.
    const POINT frame = win::GetClientOffset(handle_);
    if (frame.x != 0 || frame.y != 0) {
        const int saved = SaveDC(dc);
        OffsetViewportOrgEx(dc, x, y, nullptr);
        Perform(WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT);
        RestoreDC(dc, saved);
        if (watch.Freed()) return;
        x += frame.x;
        y += frame.y;
    }
    int level = SaveDC(dc);
    OffsetViewportOrgEx(dc, x, y, nullptr);
    RECT cr = ClientRect();
    IntersectClipRect(dc, 0, 0, cr.right, cr.bottom);
    try {
        Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        if (!watch.Freed()) Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    } catch (...) {
        RestoreDC(dc, level);
        if (!watch.Freed()) controlState_ &= ~csPaintCopy;
        throw;
    }
    RestoreDC(dc, level);
    if (watch.Freed()) return;
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(controls_[i]); w && w->visible_) {
            // x and y include the frame's offset by now: for x = 100, an offset of 2 and a child
            // at left 10, the child is drawn at 112.
            w->PaintTo(dc, x + w->left_, y + w->top_);
            if (watch.Freed()) return;
        }
    controlState_ &= ~csPaintCopy;
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
    OnKeyDown(this, key, shift);
}
void TWinControl::KeyPress(char& key) {
    OnKeyPress(this, key);
}
void TWinControl::KeyUp(WORD& key, TShiftState shift) {
    OnKeyUp(this, key, shift);
}
void TWinControl::DoEnter() {
    OnEnter(this);
}
void TWinControl::DoExit() {
    OnExit(this);
}

bool TWinControl::DoMouseWheel(TShiftState shift, int delta, POINT pos) {
    // The wheel counts as not handled unless an event handler says otherwise.
    bool handled = false;
    OnMouseWheel(this, shift, delta, pos, handled);
    return handled;
}

// A key message goes to the form first when it previews keys, then to the control; a handler that
// sets the key to 0 swallows it.
// A handler that frees the control (or its form) swallows the key too: nothing of the control is
// touched after it.
bool TWinControl::DoKeyMsg(TMessage& m, void (TWinControl::*handler)(WORD&, TShiftState)) {
    TShiftState shift = KeyDataToShiftState(m.LParam);
    TCustomForm* form = fw::GetParentForm(this);
    const TFreeWatch watch(this);
    // The form does not preview its own keys, or its handler would run twice.
    if (form && form != this && form->KeyPreview()) {
        WORD key = static_cast<WORD>(m.WParam);
        (form->*handler)(key, shift);
        if (key == 0 || watch.Freed()) return true;
        m.WParam = key;
    }
    WORD key = static_cast<WORD>(m.WParam);
    (this->*handler)(key, shift);
    if (key == 0 || watch.Freed()) return true;
    // A handler may replace the key by another one; the window's own procedure then gets the
    // replacement.
    m.WParam = key;
    return false;
}

bool TWinControl::DoKeyDownMsg(TMessage& m) {
    return DoKeyMsg(m, &TWinControl::KeyDown);
}

bool TWinControl::DoKeyPressMsg(TMessage& m) {
    TCustomForm* form = fw::GetParentForm(this);
    if (m.WParam >= 0x80) return false;  // only single-byte characters go through KeyPress
    char ch = static_cast<char>(m.WParam);
    const TFreeWatch watch(this);
    if (form && form != this && form->KeyPreview()) {
        form->KeyPress(ch);
        if (ch == 0 || watch.Freed()) return true;
    }
    KeyPress(ch);
    if (ch == 0 || watch.Freed()) return true;
    // The detour by unsigned char keeps a replaced character above 0x7F from being sign-extended:
    // 0xE9 becomes 233.
    m.WParam = static_cast<unsigned char>(ch);
    return false;
}

bool TWinControl::DoKeyUpMsg(TMessage& m) {
    return DoKeyMsg(m, &TWinControl::KeyUp);
}

bool TWinControl::DoInnerKeyMsg(TMessage& m) {
    if (m.Msg == WM_KEYDOWN || m.Msg == WM_SYSKEYDOWN) return DoKeyDownMsg(m);
    if (m.Msg == WM_CHAR) return DoKeyPressMsg(m);
    if (m.Msg == WM_KEYUP || m.Msg == WM_SYSKEYUP) return DoKeyUpMsg(m);
    return false;
}

// Passes a mouse message on to the graphic child it is meant for. A child with the capture gets it
// even when the cursor is elsewhere, and if this control has the capture itself, no child does.
// True means done, and the caller must not touch the control after that.
bool TWinControl::IsControlMouseMsg(TMessage& m) {
    TControl* target = nullptr;
    TControl* cap = CaptureCtl();
    if (cap && cap->parent_ == this && GetCapture() == handle_) {
        target = cap;
    } else if (cap && GetCapture() == handle_ && cap == this) {
        return false;
    } else {
        target = ControlAtPos(POINT{m.XPos(), m.YPos()}, false);
    }
    if (m.Msg == WM_MOUSEMOVE) {
        // The enter and leave this raises run the program's handlers, which may free this control
        // or the target: the message is then done with, and neither is touched again.
        const TFreeWatch self(this);
        const TFreeWatch aimed(target);
        SetMouseControl(target ? target : this);
        if (self.Freed() || (target != nullptr && aimed.Freed())) return true;
    }
    if (!target) return false;
    // The child expects its own coordinates: (120, 45) for a child at (100, 40) becomes (20, 5).
    LPARAM lp =
        MAKELPARAM(static_cast<WORD>(m.XPos() - target->left_), static_cast<WORD>(m.YPos() - target->top_));
    m.Result = target->Perform(m.Msg, m.WParam, lp);
    return true;
}

// Hands a message the platform sends to the parent back to the child it is about, with CN_BASE
// added to its number. False when the window has no control or is this one, so the caller goes on
// with its default.
bool TWinControl::DoControlMsg(HWND child, TMessage& m) {
    TWinControl* c = FindControl(child);
    if (!c || c == this) return false;
    m.Result = c->Perform(CN_BASE + m.Msg, m.WParam, m.LParam);
    return true;
}

// In the cases below, return means the message is finished, while break passes it on to
// TControl::Dispatch at the end.
void TWinControl::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case CM_DOCKCLIENT:
            CMDockClient(m);
            return;
        case CM_UNDOCKCLIENT:
            CMUnDockClient(m);
            return;
        case WM_PAINT:
            PaintHandler(reinterpret_cast<HDC>(m.WParam));
            m.Result = 0;
            return;
        case WM_ERASEBKGND: {
            // An opaque control covers its whole area when it paints; the answer 1 says the
            // background is done and avoids flicker.
            if (controlStyle_ & csOpaque) {
                m.Result = 1;
                return;
            }
            HDC dc = reinterpret_cast<HDC>(m.WParam);
            RECT r = ClientRect();
            brush_->SetColor(color_);
            FillRect(dc, &r, brush_->Handle());
            m.Result = 1;
            return;
        }
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
            if (m.Msg == WM_MOUSEMOVE && handle_) {
                TRACKMOUSEEVENT tme;
                tme.dwFlags = TME_LEAVE;
                tme.hwndTrack = handle_;
                TrackMouseEvent(&tme);
            }
            // When this returns true the control may already be deleted, so nothing may follow but
            // the return.
            if (IsControlMouseMsg(m)) return;
            if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) {
                // A click focuses a control that takes the focus.
                if (tabStop_ && !Focused() && CanFocus() && !(controlState_ & csFocusing)) SetFocus();
            }
            HandleMouseMessage(m);
            return;
        case WM_MOUSELEAVE:
            // Only this window's own graphic children live on its surface: a graphic control inside a
            // child window keeps the mouse when the cursor leaves this window for that child.
            if (MouseCtl() == this ||
                (MouseCtl() && MouseCtl()->Parent() == this && !dynamic_cast<TWinControl*>(MouseCtl()))) {
                POINT p;
                GetCursorPos(&p);
                // Onto a window of its own that the framework did not make (a combo box's edit):
                // the mouse is still over the control.
                const HWND under = WindowFromPoint(p);
                // The leave raises OnMouseLeave, whose handler may delete this control.
                const TFreeWatch watch(this);
                if (under != handle_ && OwnsWindowUnder(under))
                    SetMouseControl(this);
                else if (under != handle_)
                    SetMouseControl(nullptr);
                if (watch.Freed()) return;
            }
            break;
        case WM_MOUSEWHEEL: {
            TShiftState shift = KeysToShiftState(LOWORD(static_cast<DWORD>(m.WParam)));
            int delta = GET_WHEEL_DELTA_WPARAM(m.WParam);
            POINT p{m.XPos(), m.YPos()};
            // OnMouseWheel may free the control: the wheel was taken then, and nothing of it is touched.
            bool taken = false;
            if (!Survives(this,
                          [&] {
                              taken = Perform(CM_MOUSEWHEEL, m.WParam, m.LParam) != 0 ||
                                      DoMouseWheel(shift, delta, p);
                          }) ||
                taken) {
                m.Result = 1;
                return;
            }
            // Not taken by the control's handlers: the window's own procedure has it, so a tree, a
            // list or a memo scrolls, and a plain child window hands it on to its parent.
            if (handle_) {
                DefaultHandler(m);
                return;
            }
            if (parent_) {
                m.Result = parent_->Perform(WM_MOUSEWHEEL, m.WParam, m.LParam);
                return;
            }
            break;
        }
        case WM_SETCURSOR: {
            // The message also comes up from child windows and for parts of the frame; those keep
            // their own cursors.
            if (reinterpret_cast<HWND>(m.WParam) == handle_ &&
                LOWORD(static_cast<DWORD>(m.LParam)) == HTCLIENT) {
                // A cursor set on Screen goes before that of the control or the graphic child
                // under the mouse. If crDefault is left in the end, the base class decides.
                TCursor cur = Screen ? Screen->Cursor() : crDefault;
                if (cur == crDefault) {
                    POINT p;
                    GetCursorPos(&p);
                    POINT cp = p;
                    win::ScreenToClient(handle_, &cp);
                    TControl* c = ControlAtPos(cp, false);
                    cur = c ? c->cursor_ : cursor_;
                }
                if (cur != crDefault) {
                    win::SetCursor(CursorHandle(cur));
                    m.Result = 1;
                    return;
                }
            }
            break;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (DoKeyDownMsg(m)) {
                m.Result = 0;
                return;
            }
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (DoKeyUpMsg(m)) {
                m.Result = 0;
                return;
            }
            break;
        case WM_CHAR:
            if (DoKeyPressMsg(m)) {
                m.Result = 0;
                return;
            }
            break;
        case CN_KEYDOWN:
        case CN_SYSKEYDOWN: {
            // Set first, so that the early returns below report the key as taken.
            m.Result = 1;
            WORD key = static_cast<WORD>(m.WParam);
            TCustomForm* form = fw::GetParentForm(this);
            TMessage km{m.Msg - CN_BASE, m.WParam, m.LParam, 0};
            if (form && form->IsShortCut(km)) return;
            if (Application) {
                MSG pressed;
                pressed.hwnd = InnerKeyWindow() ? InnerKeyWindow() : handle_;
                pressed.message = km.Msg;
                pressed.wParam = km.WParam;
                pressed.lParam = km.LParam;
                if (Application->IsKeyMsg(pressed)) return;
            }
            // The control and its parents are asked in turn, before the key is tried as a dialog
            // key.
            if (Perform(CM_CHILDKEY, key, reinterpret_cast<LPARAM>(this)) != 0) return;
            // The dialog code by which a control claims the key. With a mask of 0, as for a
            // letter, the key is not offered as a dialog key.
            LRESULT mask = 0;
            switch (key) {
                case VK_TAB:
                    mask = DLGC_WANTTAB;
                    break;
                case VK_LEFT:
                case VK_RIGHT:
                case VK_UP:
                case VK_DOWN:
                    mask = DLGC_WANTARROWS;
                    break;
                case VK_RETURN:
                case VK_ESCAPE:
                case VK_CANCEL:
                    mask = DLGC_WANTALLKEYS;
                    break;
                default:
                    break;
            }
            // The form gets the key when the control does not claim it. A memo that answers
            // DLGC_WANTTAB keeps Tab: the test fails, the result becomes 0, and the key goes on as
            // an ordinary WM_KEYDOWN.
            if (mask && Perform(CM_WANTSPECIALKEY, key, m.LParam) == 0 && (DialogCode(this) & mask) == 0 &&
                form && form->Perform(CM_DIALOGKEY, key, m.LParam) != 0)
                return;
            m.Result = 0;
            return;
        }
        case CN_CHAR:
        case CN_SYSCHAR: {
            m.Result = 1;
            TCustomForm* form = fw::GetParentForm(this);
            // Alt + a letter is never typed text, so it reaches the dialog's accelerators from an
            // edit too; a character typed with the Alt bit (AltGr) stays with a control that wants it.
            const bool sys = m.Msg == CN_SYSCHAR;
            // Bit 29 of a key message's LPARAM is set while Alt is held down.
            const bool alt = sys || (m.LParam & (LPARAM{1} << 29));
            if (alt && (sys || (DialogCode(this) & DLGC_WANTCHARS) == 0) && form &&
                form->Perform(CM_DIALOGCHAR, m.WParam, m.LParam) != 0)
                return;
            m.Result = 0;
            return;
        }
        case CM_CHILDKEY:
            if (parent_) {
                m.Result = parent_->Perform(CM_CHILDKEY, m.WParam, m.LParam);
                return;
            }
            m.Result = 0;
            return;
        case CM_DIALOGKEY:
        case CM_DIALOGCHAR:
            // The message goes from the form down through the windowed children, which pass it on
            // in the same way, until one of them answers with other than 0.
            Broadcast(m);
            return;
        case CM_FOCUSCHANGED:
            Broadcast(m);
            return;
        case WM_SETFOCUS:
            if (TCustomForm* form = fw::GetParentForm(this)) {
                // When the form refuses the focus, the window's own procedure must not act on the
                // message.
                if (!form->SetFocusedControl(this)) return;
            }
            break;
        case WM_KILLFOCUS:
            break;
        case WM_COMMAND:
            // LPARAM holds the child's window for a notice from a control and is 0 for a menu or
            // an accelerator.
            if (m.LParam && DoControlMsg(reinterpret_cast<HWND>(m.LParam), m)) return;
            if (!m.LParam && HandleMenuMessage(m)) return;
            break;
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
            if (hdr && DoControlMsg(hdr->hwndFrom, m)) return;
            break;
        }
        case WM_DRAWITEM: {
            auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
            if (di && di->CtlType == ODT_MENU) {
                if (HandleMenuMessage(m)) return;
            } else if (di && DoControlMsg(di->hwndItem, m)) {
                return;
            }
            break;
        }
        case WM_MEASUREITEM: {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
            if (mi && mi->CtlType == ODT_MENU) {
                if (HandleMenuMessage(m)) return;
            } else if (mi && handle_) {
                // This message carries no window handle, just the child's id, so the child is
                // looked up by that.
                if (DoControlMsg(GetDlgItem(handle_, static_cast<int>(mi->CtlID)), m)) return;
            }
            break;
        }
        case WM_INITMENUPOPUP:
        case WM_MENUCHAR:
            if (HandleMenuMessage(m)) return;
            break;
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            // LPARAM names the child; it is 0 for the window's own scroll bars, which go on to the
            // default.
            if (m.LParam && DoControlMsg(reinterpret_cast<HWND>(m.LParam), m)) return;
            break;
        case 0x002D:  // WM_DELETEITEM
        case 0x0039:  // WM_COMPAREITEM
            break;
        // Catches changes that did not come from SetBounds, such as the user dragging a border.
        // After SetBounds the fields already agree with the window, and sized stays false.
        case WM_WINDOWPOSCHANGED: {
            if (!handle_) break;
            int ow = width_, oh = height_;
            UpdateBounds();
            // The children's OnResize, the control's own and its siblings' may delete it.
            const bool sized = ow != width_ || oh != height_;
            if (sized && !Survives(this, [&] { Realign(); })) return;
            if (sized && !HasState(csLoading) && !Survives(this, [&] { Resize(); })) return;
            if (sized && parent_ && !Survives(this, [&] { parent_->Realign(); })) return;
            // The platform's default for this message is what sends WM_SIZE and WM_MOVE, so it
            // must still be called.
            DefaultHandler(m);
            return;
        }
        case WM_SIZE:
            break;
        case WM_NCCALCSIZE:
            DefaultHandler(m);
            if (borderWidth_ > 0 && m.LParam) {
                // Both forms of the message have the window rectangle at the start of what LPARAM
                // points to. A border width of 3 makes the client area 6 narrower and 6 lower.
                auto* r = reinterpret_cast<RECT*>(m.LParam);
                InflateRect(r, -borderWidth_, -borderWidth_);
            }
            return;
        case WM_NCPAINT:
            DefaultHandler(m);
            if (handle_) PaintBorderWidth(handle_, borderWidth_, color_);
            return;
        // The last message of a window, whoever destroyed it. The default handling comes first
        // because it needs handle_; after that the control is cut loose from the window.
        case WM_NCDESTROY: {
            DefaultHandler(m);
            HWND h = handle_;
            if (h) HandleMap().erase(h);
            handle_ = nullptr;
            showing_ = false;
            return;
        }
        case WM_CONTEXTMENU:
            TControl::Dispatch(m);
            return;
        case CM_INVALIDATE:
            if (handle_) InvalidateRect(handle_, nullptr, (controlStyle_ & csOpaque) ? FALSE : TRUE);
            if (m.WParam == 0) {
                // The graphic children are painted by this window's paint.
            }
            return;
        case CM_SHOWINGCHANGED:
            // Shows or hides without activating, so the focus does not jump to a control that
            // appears.
            if (handle_)
                SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                             SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                                 (showing_ ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
            return;
        case CM_VISIBLECHANGED:
            if (!visible_ && parent_) {
                // The focus is taken away while the window is still visible, before
                // UpdateControlState hides it.
                if (auto* form = fw::GetParentForm(this)) form->DefocusControl(this, false);
            }
            UpdateControlState();
            return;
        case CM_ENABLEDCHANGED:
            if (!enabled_ && parent_) {
                // The focus leaves before the window is disabled, since a disabled window would
                // keep it without getting keys.
                if (auto* form = fw::GetParentForm(this)) form->DefocusControl(this, false);
            }
            if (handle_) EnableWindow(handle_, enabled_ ? TRUE : FALSE);
            Invalidate();
            return;
        case CM_COLORCHANGED:
            brush_->SetColor(color_);
            Invalidate();
            NotifyControls(CM_PARENTCOLORCHANGED);
            return;
        case CM_FONTCHANGED:
            Invalidate();
            NotifyControls(CM_PARENTFONTCHANGED);
            return;
        case CM_SHOWHINTCHANGED:
            NotifyControls(CM_PARENTSHOWHINTCHANGED);
            return;
        case CM_BIDIMODECHANGED:
            NotifyControls(CM_PARENTBIDIMODECHANGED);
            return;
        case CM_PARENTCTL3DCHANGED:
            if (parentCtl3D_ && parent_) {
                SetCtl3D(parent_->Ctl3D());
                // SetCtl3D has just cleared the flag, as for a value set by hand, but this value
                // came from the parent.
                parentCtl3D_ = true;
            }
            return;
        // The focus is lost with the old window, so it is asked for first and put back at the end.
        // If the control is not to show now, no new window is made until it is needed.
        case CM_RECREATEWND: {
            bool wasFocused = Focused();
            DestroyHandle();
            UpdateControlState();
            if (wasFocused && handle_) win::SetFocus(handle_);
            return;
        }
        case CM_ENTER:
            DoEnter();
            return;
        case CM_EXIT:
            DoExit();
            return;
        case CM_SYSCOLORCHANGE:
        case CM_WININICHANGE:
        case CM_SYSFONTCHANGED:
            // Sent on under the same number, so that windowed children pass it further down in
            // turn.
            NotifyControls(m.Msg);
            return;
        default:
            break;
    }
    TControl::Dispatch(m);
}

// The way to the procedure the window class had before InitWndProc replaced it. Without a window
// the message goes to the base class.
void TWinControl::DefaultHandler(TMessage& m) {
    if (!handle_) {
        TControl::DefaultHandler(m);
        return;
    }
    // Component messages have no meaning to the window procedure.
    if (m.Msg >= CM_BASE && m.Msg < CN_BASE + 0x400) {
        // The range ends 0x400 above CN_BASE because the reflected messages are system messages,
        // whose numbers lie below WM_USER (0x400).
        m.Result = 0;
        return;
    }
    m.Result = CallWindowProc(defWndProc_ ? defWndProc_ : WNDPROC(&DefWindowProc), handle_, m.Msg, m.WParam,
                              m.LParam);
}

// Children owned by a component other than root are left out.
void TWinControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    for (TControl* c : controls_)
        if (c->Owner() == root) proc(c);
}

// Moves the control within the parent's list, which decides drawing order and hit testing: 0 is
// the lowest. The limits apply after the control was taken out, so in a list of 3 a position of 5
// becomes 2, the top.
void TWinControl::SetZOrderPosition(int position) {
    if (!parent_) return;
    auto& list = parent_->controls_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    position = std::clamp(position, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + position, this);
}

void TWinControl::Publish(TPublisher<TWinControl>& p) {
    p.Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop);
    p.Int("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder);
    p.Int("BorderWidth", &TWinControl::BorderWidth, &TWinControl::SetBorderWidth).SetDefault(0);
    p.Bool("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D).SetDefault(1);
    p.Bool("ParentCtl3D", &TWinControl::ParentCtl3D, [](TWinControl* c, std::int64_t v) {
         c->parentCtl3D_ = v != 0;
         // Turning the property on takes over the parent's value at once, not just at its next
         // change.
         if (v && c->parent_) c->Perform(CM_PARENTCTL3DCHANGED, 0, 0);
     }).SetDefault(1);
    p.Bool("DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered).SetDefault(0);
    p.Bool("DockSite", &TWinControl::DockSite, &TWinControl::SetDockSite).SetDefault(0);
    p.Event<void(TObject*, TDragDockObject*, int, int, TDragState, bool&)>(
        "OnDockOver", &TWinControl::OnDockOver, &TWinControl::OnDockOver);
    p.Event<void(TObject*, TDragDockObject*, int, int)>("OnDockDrop", &TWinControl::OnDockDrop,
                                                        &TWinControl::OnDockDrop);
    p.Event<void(TObject*, TControl*, TWinControl*, bool&)>("OnUnDock", &TWinControl::OnUnDock,
                                                            &TWinControl::OnUnDock);
    p.Event<void(TObject*, WORD&, TShiftState)>("OnKeyDown", &TWinControl::OnKeyDown,
                                                &TWinControl::OnKeyDown);
    p.Event<void(TObject*, char&)>("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::OnKeyPress);
    p.Event<void(TObject*, WORD&, TShiftState)>("OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::OnKeyUp);
    p.Event<void(TObject*)>("OnEnter", &TWinControl::OnEnter, &TWinControl::OnEnter);
    p.Event<void(TObject*)>("OnExit", &TWinControl::OnExit, &TWinControl::OnExit);
    p.Event<void(TObject*, TShiftState, int, POINT, bool&)>("OnMouseWheel", &TWinControl::OnMouseWheel,
                                                            &TWinControl::OnMouseWheel);
}

}  // namespace fw
