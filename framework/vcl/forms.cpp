/*
 * Runs the GUI thread: TApplication takes messages and dispatches them, and on an empty queue
 * frees retired components, runs calls queued by workers and waits. Workers wake that thread with
 * a registered message posted to a hidden window, or to the thread if that fails; both end in
 * RunSynchronizedCalls. InitApplicationObjects has to run first, since it records the thread id
 * and creates Application and Screen. The application's own hidden window serves hooks, menus,
 * activation and hint timers. TControlScrollBar stands apart: it keeps a control's scrolled
 * content and its native bar in step.
 */
#include "framework/vcl/forms.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "framework/rtl/formstream.h"
#include "framework/rtl/free_watch.h"
#include "framework/rtl/thread.h"
#include "framework/vcl/menus.h"
#include "platform/controls/dialog.h"
#include "platform/controls/mdi.h"
#include "platform/controls/menu.h"

namespace fw {

using namespace win;

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

// The check function may be replaced on one thread while another reads it, so lock guards both.
struct SyncHooks {
    std::mutex lock;
    std::function<bool()> check;
};
SyncHooks& Sync() {
    static SyncHooks s;
    return s;
}

UINT WakeMessage() {
    static UINT m = RegisterWindowMessage("FwWakeMainThread");
    return m;
}

constexpr UINT_PTR kHintShowTimer = 1;
constexpr UINT_PTR kHintHideTimer = 2;

}  // namespace

// Stays 0 until InitApplicationObjects runs; WakeMainThread then has no thread to post to and
// skips that step.
static DWORD& MainThreadId() {
    static DWORD id = 0;
    return id;
}

namespace {

// Hands calls that worker threads queue (TThread::Synchronize and Queue) to the GUI thread's loop.
class TThreadCallWaker : public TObject {
public:
    void Wake(TObject*) { WakeMainThread(); }
};

// The wake-up goes to a hidden window of the GUI thread, so that every loop that dispatches
// messages (a menu, the move/size loop, a dialog, the platform's pumps) runs the queued calls, not
// only the application's own loop. Workers read the handle; the GUI thread makes it.
std::atomic<HWND>& WakeWindow() {
    static std::atomic<HWND> h{nullptr};
    return h;
}

LRESULT WakeWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != WakeMessage()) return DefWindowProc(h, msg, wp, lp);
    try {
        RunSynchronizedCalls();
    } catch (...) {
        // HandleException reads the exception in flight, so it has to be called from inside a
        // catch block. Before Application exists, the exception travels on to the caller.
        if (Application)
            Application->HandleException(Application);
        else
            throw;
    }
    return 0;
}

// Makes the hidden window unless it is alive. GUI thread.
void EnsureWakeWindow() {
    HWND current = WakeWindow().load();
    if (current && IsWindow(current)) return;
    static constexpr char kClass[] = "TFwThreadCallWindow";
    WNDCLASSEX existing;
    if (!GetClassInfoEx(nullptr, kClass, &existing)) {
        WNDCLASSEX wc;
        wc.lpfnWndProc = &WakeWindowProc;
        wc.lpszClassName = kClass;
        RegisterClassEx(&wc);
    }
    // If creation fails, null is stored and WakeMainThread falls back to a thread message.
    WakeWindow().store(
        CreateWindowEx(0, kClass, "", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
}

}  // namespace

// The message and the window are made before the hooks are installed, so a wake-up raised through
// the hooks finds both. The waker is static because the event keeps a pointer to it.
void ConnectThreadCalls() {
    static TThreadCallWaker waker;
    SetMainThreadID(std::this_thread::get_id());
    WakeMessage();
    EnsureWakeWindow();
    SetSynchronizeHooks(
        [] { return CheckSynchronize(0); },
        [](std::function<void()>) { SetWakeMainThread(TNotifyEvent(&waker, &TThreadCallWaker::Wake)); });
}

void InitApplicationObjects() {
    static bool done = false;
    if (done) return;
    done = true;
    MainThreadId() = GetCurrentThreadId();
    // The GUI thread's message queue exists from now on, so a worker's wake-up posted before the
    // first loop runs is kept, not dropped.
    MSG first;
    // Peeking is what makes the system create the queue; PM_NOREMOVE leaves a message already
    // there in place.
    PeekMessage(&first, nullptr, 0, 0, PM_NOREMOVE);
    WakeMessage();
    RegisterVisualClasses();
    ConnectThreadCalls();
    Application = new TApplication(nullptr);
    Screen = new TScreen(nullptr);
}

TCustomForm* GetParentForm(const TControl* control) {
    const TControl* c = control;
    while (c && c->Parent()) c = c->Parent();
    // The walk stops at the topmost parent, so a form placed inside another form yields the outer
    // one. The result is null for a null control or when the topmost parent is not a form.
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

void SetSynchronizeHooks(std::function<bool()> check, std::function<void(std::function<void()>)> setWake) {
    {
        std::lock_guard<std::mutex> g(Sync().lock);
        Sync().check = std::move(check);
    }
    // Called after the lock is released, so setWake may itself use the hooks without deadlock.
    if (setWake) setWake([] { WakeMainThread(); });
}

// Copies the check under the lock and calls it outside, so a queued call can install new hooks or
// run this function again without blocking on the mutex. Returns false when no check is installed.
bool RunSynchronizedCalls() {
    std::function<bool()> check;
    {
        std::lock_guard<std::mutex> g(Sync().lock);
        check = Sync().check;
    }
    return check ? check() : false;
}

void WakeMainThread() {
    // Posting touches no window from the calling thread. Without the hidden window (gone with a
    // reset of the window system) a thread message still reaches the application's loop.
    HWND target = WakeWindow().load();
    // A failed post, for example to a destroyed window, falls through to the thread message, which
    // ProcessMessage recognizes by its null window.
    if (target && PostMessage(target, WakeMessage(), 0, 0)) return;
    if (MainThreadId()) PostThreadMessage(MainThreadId(), WakeMessage(), 0, 0);
}

// ---- TControlScrollBar ------------------------------------------------------------------------------

int TControlScrollBar::ControlSize() const {
    RECT r = control_->HandleAllocated() ? control_->ClientRect() : control_->ClientRect();
    return kind_ == sbHorizontal ? r.right : r.bottom;
}

bool TControlScrollBar::IsScrollBarVisible() const {
    return visible_ && range_ > 0 && control_->HandleAllocated() &&
           (GetWindowLong(control_->handle_, GWL_STYLE) &
            static_cast<LONG>(kind_ == sbHorizontal ? WS_HSCROLL : WS_VSCROLL));
}

// Clamps to 0..range - size, then moves the content by the difference. With range 500 and size 200
// the limit is 300; going from 50 to 120 scrolls by -70, so the content moves up or left. An
// unchanged position returns early and scrolls nothing.
void TControlScrollBar::SetPosition(int value) {
    int size = ControlSize();
    int maxPos = std::max(0, range_ - size);
    value = std::clamp(value, 0, maxPos);
    if (value == position_) return;
    int old = position_;
    position_ = value;
    if (kind_ == sbHorizontal)
        control_->ScrollBy(old - value, 0);
    else
        control_->ScrollBy(0, old - value);
    if (control_->HandleAllocated()) {
        SCROLLINFO si;
        // Only the thumb moves; the range and page set by Update stay as they are.
        si.fMask = SIF_POS;
        si.nPos = position_;
        SetScrollInfo(control_->handle_, kind_ == sbHorizontal ? SB_HORZ : SB_VERT, &si, TRUE);
    }
}

void TControlScrollBar::SetRange(int value) {
    range_ = std::max(0, value);
    control_->UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool value) {
    visible_ = value;
    control_->UpdateScrollBars();
}

void TControlScrollBar::Update() {
    if (!control_->HandleAllocated()) return;
    HWND h = control_->handle_;
    int bar = kind_ == sbHorizontal ? SB_HORZ : SB_VERT;
    int size = ControlSize();
    bool show = visible_ && range_ > size;
    // A bar about to disappear would leave the content shifted with no means to scroll back, so
    // the content returns to position 0 first.
    if (!show && position_ != 0) {
        int old = position_;
        position_ = 0;
        if (kind_ == sbHorizontal)
            control_->ScrollBy(old, 0);
        else
            control_->ScrollBy(0, old);
    }
    ShowScrollBar(h, bar, show ? TRUE : FALSE);
    if (show) {
        // Showing the bar can take space from the client area, so the size is measured again
        // before the position limit and the page are worked out.
        size = ControlSize();
        if (position_ > range_ - size) SetPosition(std::max(0, range_ - size));
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        si.nMin = 0;
        // The system limits the thumb to nMax - nPage + 1. With range 500 and size 200 that is 499
        // - 200 + 1 = 300, the same limit SetPosition uses.
        si.nMax = range_ - 1;
        si.nPage = static_cast<UINT>(std::max(0, size));
        si.nPos = position_;
        SetScrollInfo(h, bar, &si, TRUE);
    }
}

void TControlScrollBar::ScrollMessage(TMessage& m) {
    int size = ControlSize();
    int pos = position_;
    switch (LOWORD(static_cast<DWORD>(m.WParam))) {
        case SB_LINEUP:
            pos -= increment_;
            break;
        case SB_LINEDOWN:
            pos += increment_;
            break;
        case SB_PAGEUP:
            // A page keeps one increment of the old view visible: size 200 with increment 8 moves
            // 192. The floor of 1 keeps a very small control moving in the right direction.
            pos -= std::max(1, size - increment_);
            break;
        case SB_PAGEDOWN:
            pos += std::max(1, size - increment_);
            break;
        case SB_THUMBPOSITION:
            pos = static_cast<SHORT>(HIWORD(static_cast<DWORD>(m.WParam)));
            break;
        case SB_THUMBTRACK:
            // Without tracking, the content stays put during the drag and moves when
            // SB_THUMBPOSITION arrives.
            if (tracking_) pos = static_cast<SHORT>(HIWORD(static_cast<DWORD>(m.WParam)));
            break;
        case SB_TOP:
            pos = 0;
            break;
        case SB_BOTTOM:
            // Past the last valid position on purpose; SetPosition clamps it to range - size.
            pos = range_;
            break;
        default:
            break;
    }
    SetPosition(pos);
}

void TControlScrollBar::Assign(TPersistent* source) {
    if (auto* s = dynamic_cast<TControlScrollBar*>(source)) {
        range_ = s->range_;
        increment_ = s->increment_;
        visible_ = s->visible_;
        margin_ = s->margin_;
        tracking_ = s->tracking_;
        // Goes last because it clamps against the range just copied and against this control's own
        // size. A source position of 300 with range 500 becomes 150 if this control is 350 long.
        SetPosition(s->position_);
        return;
    }
    TPersistent::Assign(source);
}

void TControlScrollBar::Publish(TPublisher<TControlScrollBar>& p) {
    p.Int("Increment", &TControlScrollBar::Increment, &TControlScrollBar::SetIncrement).SetDefault(8);
    p.Int("Margin", &TControlScrollBar::Margin, &TControlScrollBar::SetMargin).SetDefault(0);
    p.Int("Position", &TControlScrollBar::Position, &TControlScrollBar::SetPosition).SetDefault(0);
    p.Int("Range", &TControlScrollBar::Range, &TControlScrollBar::SetRange).SetDefault(0);
    p.Bool("Tracking", &TControlScrollBar::Tracking, &TControlScrollBar::SetTracking).SetDefault(0);
    p.Bool("Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible).SetDefault(1);
}

// ---- TApplication ---------------------------------------------------------------------------------------

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
    std::string exe = ParamStr(0);
    // The title starts as the program's file name without its extension: Demo.exe gives "Demo".
    title_ = ChangeFileExt(ExtractFileName(exe), "");
}

TApplication::~TApplication() {
    if (handle_) {
        DestroyWindow(handle_);
        handle_ = nullptr;
    }
}

LRESULT TApplication::AppWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    TApplication* app = Application;
    // Messages sent while CreateWindowEx is still running arrive before handle_ is set, so they
    // get default handling.
    if (!app || app->handle_ != h) return DefWindowProc(h, msg, wp, lp);
    TMessage m{msg, wp, lp, 0};
    try {
        // The newest hook runs first, and one that returns true ends the handling with its own
        // result. A hook may remove hooks while it runs, so the index is checked against the
        // current size each time.
        for (std::size_t i = app->hooks_.size(); i-- > 0;) {
            if (i >= app->hooks_.size()) continue;
            // The copy keeps the hook alive even if it unhooks itself during the call.
            TWindowHook hook = app->hooks_[i];
            if (hook(m)) return m.Result;
        }
        if (msg == WakeMessage()) {
            RunSynchronizedCalls();
            return 0;
        }
        switch (msg) {
            case WM_COMMAND:
            case WM_INITMENUPOPUP:
            case WM_MENUCHAR:
            case WM_MEASUREITEM:
            case WM_DRAWITEM:
                if (HandleMenuMessage(m)) return m.Result;
                break;
            case WM_TIMER:
                if (wp == kHintShowTimer || wp == kHintHideTimer) {
                    // System timers repeat, so killing it here makes each hint timer fire once.
                    KillTimer(h, wp);
                    app->HintTimerExpired(static_cast<int>(wp));
                    return 0;
                }
                break;
            case WM_ACTIVATEAPP:
                // Updated before the notification is sent, so OnActivate and OnDeactivate handlers
                // already find the new state.
                app->active_ = wp != 0;
                SendMessage(h, app->active_ ? CM_ACTIVATE : CM_DEACTIVATE, 0, 0);
                break;
            case CM_ACTIVATE:
                app->OnActivate(app);
                return 0;
            case CM_DEACTIVATE:
                app->OnDeactivate(app);
                return 0;
            case WM_SYSCOMMAND:
                // The system uses the low four bits of the command itself, so they are masked off:
                // 0xF022 still counts as SC_MINIMIZE, 0xF020.
                if ((wp & 0xFFF0) == SC_MINIMIZE) {
                    app->DoMinimize();
                    return 0;
                }
                if ((wp & 0xFFF0) == SC_RESTORE) {
                    app->DoRestore();
                    return 0;
                }
                break;
            case WM_CLOSE:
                // Closing is left to the main form. Default handling would destroy this window, so
                // it is not reached.
                if (app->mainForm_) app->mainForm_->Close();
                return 0;
            default:
                break;
        }
        return DefWindowProc(h, msg, wp, lp);
    } catch (...) {
        app->HandleException(app);
    }
    return m.Result;
}

// Creates the window on first use and again if it has been destroyed, so callers should ask for it
// each time and not store the result.
HWND TApplication::Handle() {
    if (handle_ && IsWindow(handle_)) return handle_;
    WNDCLASSEX existing;
    if (!GetClassInfoEx(nullptr, "TApplication", &existing)) {
        WNDCLASSEX wc;
        wc.lpfnWndProc = &TApplication::AppWndProc;
        wc.lpszClassName = "TApplication";
        RegisterClassEx(&wc);
    }
    handle_ = CreateWindowEx(WS_EX_TOOLWINDOW, "TApplication", title_.c_str(),
                             WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0,
                             0, nullptr, nullptr, nullptr, nullptr);
    return handle_;
}

void TApplication::Initialize() {
    InstallMenuBarHandler();
    Handle();
}

void TApplication::AddCreatedForm(TCustomForm* form) {
    // The first form created becomes the main form; later ones don't replace it.
    if (!mainForm_) mainForm_ = form;
}

void TApplication::SetTitle(const std::string& value) {
    title_ = value;
    if (handle_) SetWindowText(handle_, value.c_str());
}

void TApplication::SetShowHint(bool value) {
    showHint_ = value;
    if (!value) CancelHint();
}

void TApplication::Run() {
    running_ = true;
    terminated_ = false;
    try {
        if (mainForm_) mainForm_->Show();
        while (!terminated_) HandleMessage();
    } catch (...) {
        // running_ must not stay true when an exception, such as one from showing the main form,
        // leaves the loop.
        running_ = false;
        throw;
    }
    running_ = false;
    // What a last handler freed through Free goes with the loop.
    FreeRetiredComponents();
}

void TApplication::Terminate() {
    // The flag ends Run after the current message; the quit message also reaches other loops
    // running on this thread.
    terminated_ = true;
    PostQuitMessage(0);
}

// Takes at most one message and returns true if there was one, even when it was WM_QUIT or was
// handled here. False means the queue was empty, which HandleMessage takes as the cue for Idle.
bool TApplication::ProcessMessage(MSG& msg) {
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (msg.message == WM_QUIT) {
        terminated_ = true;
        return true;
    }
    // A thread message has no window, so DispatchMessage would deliver it nowhere.
    if (!msg.hwnd && msg.message == WakeMessage()) {
        try {
            RunSynchronizedCalls();
        } catch (...) {
            HandleException(this);
        }
        return true;
    }
    // A key or a mouse button takes a shown hint away before anything it starts (a message box
    // opened by a click would otherwise show under the hint).
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
        case WM_NCMBUTTONDOWN:
            // hintControl_ is tested too, so a hint still waiting for its pause is dropped as
            // well.
            if (hintActive_ || hintControl_ != nullptr) CancelHint();
            break;
        default:
            break;
    }
    bool handled = false;
    try {
        OnMessage(msg, handled);
    } catch (...) {
        HandleException(this);
        // A message whose handler threw is not dispatched afterwards.
        handled = true;
    }
    if (!handled) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return true;
}

void TApplication::ProcessMessages() {
    MSG m;
    while (ProcessMessage(m)) {
    }
}

void TApplication::Idle(const MSG&) {
    bool done = true;
    try {
        FreeRetiredComponents();
        RunSynchronizedCalls();
        // A handler that sets done to false keeps the loop spinning and is called again at once;
        // otherwise the thread sleeps until a message arrives.
        OnIdle(this, done);
    } catch (...) {
        HandleException(this);
    }
    if (done && !terminated_) WaitMessage();
}

void TApplication::HandleMessage() {
    MSG m;
    if (!ProcessMessage(m)) Idle(m);
}

// Offers a key to the main form's shortcuts only when that form is an MDI parent and the key is
// aimed at its client window or a window inside it. True means the shortcut was taken.
bool TApplication::IsKeyMsg(MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    // A control that holds the mouse (a drag, a pressed button) keeps its keys.
    if (GetCapture()) return false;
    TCustomForm* main = mainForm_;
    if (!main || main->FormStyle() != fsMDIForm || !main->HandleAllocated()) return false;
    const HWND client = main->ClientHandle();
    if (!client || !msg.hwnd || (msg.hwnd != client && !IsChild(client, msg.hwnd))) return false;
    TMessage key{msg.message, msg.wParam, msg.lParam, 0};
    return main->IsShortCut(key);
}

void TApplication::HookMainWindow(const TWindowHook& hook) {
    hooks_.push_back(hook);
}

void TApplication::UnhookMainWindow(const TWindowHook& hook) {
    // Searching from the end removes the latest matching registration, and only one per call: A,
    // B, A becomes A, B.
    for (std::size_t i = hooks_.size(); i-- > 0;)
        if (hooks_[i] == hook) {
            hooks_.erase(hooks_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

// Works only while an exception is being handled; with none in flight it returns at once. It shows
// the error through OnException if assigned, or else in a message box.
void TApplication::HandleException(TObject* sender) {
    std::exception_ptr ep = std::current_exception();
    if (!ep) return;
    // A drag or pressed button would go on holding the mouse while the error is shown, so it is
    // cancelled first.
    if (GetCapture()) SendMessage(GetCapture(), WM_CANCELMODE, 0, 0);
    auto show = [&](const Exception& e) {
        if (OnException)
            OnException(sender, e);
        else
            ShowException(e);
    };
    try {
        std::rethrow_exception(ep);
    } catch (const EAbort&) {
        // The silent exception: the operation ends, nothing is shown.
    } catch (const Exception& e) {
        show(e);
    } catch (const std::exception& e) {
        // Foreign exceptions are wrapped, so OnException handlers deal with a single type.
        show(Exception(e.what()));
    } catch (...) {
        show(Exception(""));
    }
}

void TApplication::ShowException(const Exception& e) {
    std::string msg = e.Message();
    if (!msg.empty()) {
        // A dot goes after a last character beyond '.' (letters, digits, other scripts).
        unsigned char last = static_cast<unsigned char>(msg.back());
        if (last > '.') msg += ".";
    }
    MessageBox(msg, title_, MB_OK | MB_ICONSTOP);
}

bool TApplication::HelpContext(int context) {
    constexpr unsigned kHelpContext = 1;
    bool callHelp = true;
    if (!OnHelp) return false;
    return OnHelp(kHelpContext, static_cast<std::intptr_t>(context), callHelp);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    HWND owner = GetActiveWindow();
    // With no active window, the main form becomes the owner, so the box still blocks it and stays
    // above it.
    if (!owner && mainForm_ && mainForm_->HandleAllocated()) owner = mainForm_->handle_;
    return win::MessageBox(owner, text.c_str(), caption.c_str(), flags);
}

// Sent as a system command, not done directly, so window hooks see it first; AppWndProc then calls
// DoMinimize.
void TApplication::Minimize() {
    SendMessage(Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void TApplication::Restore() {
    SendMessage(Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
}

void TApplication::DoMinimize() {
    if (mainForm_ && mainForm_->HandleAllocated()) ShowWindow(mainForm_->handle_, SW_MINIMIZE);
    // The hidden application window is iconic while the application is minimized.
    SetWindowLong(handle_, GWL_STYLE, GetWindowLong(handle_, GWL_STYLE) | static_cast<LONG>(WS_MINIMIZE));
    OnMinimize(this);
}

void TApplication::DoRestore() {
    SetWindowLong(handle_, GWL_STYLE, GetWindowLong(handle_, GWL_STYLE) & ~static_cast<LONG>(WS_MINIMIZE));
    if (mainForm_ && mainForm_->HandleAllocated()) ShowWindow(mainForm_->handle_, SW_RESTORE);
    OnRestore(this);
}

TIcon* TApplication::Icon() {
    // Created on first request, so callers never get null; the application keeps ownership.
    if (!icon_) icon_ = std::make_unique<TIcon>();
    return icon_.get();
}

void TApplication::SetIcon(TIcon* value) {
    Icon()->Assign(value);
    // An empty icon is assigned but not sent, and the window keeps the one it had.
    if (!icon_->Empty()) {
        HICON h = icon_->Handle();
        SendMessage(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(h));
        SendMessage(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(h));
    }
}

// Calls nest: at level 2 this drops to 1 and does nothing, and the next call reaches 0 and
// realigns the forms. A call at level 0 doesn't go below zero but realigns too.
void TScreen::EnableAlign() {
    if (alignLevel_ > 0) --alignLevel_;
    if (alignLevel_ != 0) return;
    for (TCustomForm* f : customForms_) f->Realign();
}

// Movement within the same control returns early, so it doesn't restart the pause.
void TApplication::MouseControlChanged(TControl* control) {
    if (control == hintControl_) return;
    // Read before HideHint clears it. When a hint was already showing, the next control's hint
    // follows after 50 ms in place of the full pause.
    bool wasActive = hintActive_;
    HideHint();
    hintControl_ = control;
    // Leaving a control needs no window if none was ever made, so none is created for it.
    if (!handle_ && !control) return;
    KillTimer(Handle(), kHintShowTimer);
    if (!control || !showHint_) return;
    if (!control->ShowHint() || control->Hint().empty()) return;
    SetTimer(Handle(), kHintShowTimer, static_cast<UINT>(wasActive ? 50 : std::max(1, hintPause_)), nullptr);
}

void TApplication::ControlDestroyed(TControl* control) {
    // hintControl_ is a plain pointer, so it must be dropped before the control is gone.
    if (hintControl_ == control) CancelHint();
}

void TApplication::HintTimerExpired(int which) {
    if (which == static_cast<int>(kHintShowTimer))
        ShowHintNow();
    else
        HideHint();
}

void TApplication::ShowHintNow() {
    TControl* c = hintControl_;
    // The pointer may have moved on during the pause, so the hint is shown only if the same
    // control is still under it.
    if (!c || c != MouseControl() || !showHint_) return;
    THintInfo info;
    info.HintControl = c;
    info.HintStr = c->Hint();
    info.HintMaxWidth = 300;
    info.HintColor = hintColor_;
    info.HideTimeout = hintHidePause_;
    GetCursorPos(&info.CursorPos);
    // Placed 20 pixels below the cursor position.
    info.HintPos = POINT{info.CursorPos.x, info.CursorPos.y + 20};
    // The control can change the text, colour, place or times in info, or answer with a nonzero
    // result to suppress the hint. That is why these fields are read back only after the call.
    if (c->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) != 0) return;
    if (info.HintStr.empty()) return;
    if (!hintWindow_) hintWindow_ = new THintWindow(this);
    hintWindow_->SetColor(info.HintColor);
    RECT r = hintWindow_->CalcHintRect(info.HintMaxWidth, info.HintStr);
    OffsetRect(&r, info.HintPos.x, info.HintPos.y);
    hintWindow_->ActivateHint(r, info.HintStr);
    hint_ = info.HintStr;
    hintActive_ = true;
    OnHint(this);
    // With a timeout of 0 or less the hint stays until something else hides it.
    if (info.HideTimeout > 0)
        SetTimer(Handle(), kHintHideTimer, static_cast<UINT>(info.HideTimeout), nullptr);
}

// Leaves hintControl_ set, so a hint that has timed out doesn't come back while the pointer stays
// on the same control. CancelHint clears it, which lets that control start a new pause.
void TApplication::HideHint() {
    if (hintWindow_) hintWindow_->ReleaseHandle();
    hintActive_ = false;
    if (handle_) KillTimer(handle_, kHintHideTimer);
}

void TApplication::CancelHint() {
    HideHint();
    if (handle_) KillTimer(handle_, kHintShowTimer);
    hintControl_ = nullptr;
}

}  // namespace fw
