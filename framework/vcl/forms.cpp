#include "framework/vcl/forms.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "framework/rtl/formstream.h"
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

std::vector<HWND> DisableTaskWindows(HWND except) {
    std::vector<HWND> all;
    EnumWindows(
        [](HWND h, LPARAM lp) {
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    std::vector<HWND> disabled;
    for (HWND h : all) {
        if (h == except || !IsWindowVisible(h) || !IsWindowEnabled(h)) continue;
        EnableWindow(h, FALSE);
        disabled.push_back(h);
    }
    return disabled;
}

}  // namespace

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
    WakeWindow().store(
        CreateWindowEx(0, kClass, "", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
}

}  // namespace

void ConnectThreadCalls() {
    static TThreadCallWaker waker;
    SetMainThreadID(std::this_thread::get_id());
    WakeMessage();
    EnsureWakeWindow();
    SetSynchronizeHooks([] { return CheckSynchronize(0); },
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
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

void SetSynchronizeHooks(std::function<bool()> check, std::function<void(std::function<void()>)> setWake) {
    {
        std::lock_guard<std::mutex> g(Sync().lock);
        Sync().check = std::move(check);
    }
    if (setWake) setWake([] { WakeMainThread(); });
}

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
           (GetWindowLong(control_->handle_, GWL_STYLE) & static_cast<LONG>(kind_ == sbHorizontal ? WS_HSCROLL : WS_VSCROLL));
}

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
        size = ControlSize();
        if (position_ > range_ - size) SetPosition(std::max(0, range_ - size));
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        si.nMin = 0;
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
        case SB_LINEUP: pos -= increment_; break;
        case SB_LINEDOWN: pos += increment_; break;
        case SB_PAGEUP: pos -= std::max(1, size - increment_); break;
        case SB_PAGEDOWN: pos += std::max(1, size - increment_); break;
        case SB_THUMBPOSITION: pos = static_cast<SHORT>(HIWORD(static_cast<DWORD>(m.WParam))); break;
        case SB_THUMBTRACK:
            if (tracking_) pos = static_cast<SHORT>(HIWORD(static_cast<DWORD>(m.WParam)));
            break;
        case SB_TOP: pos = 0; break;
        case SB_BOTTOM: pos = range_; break;
        default: break;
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

// ---- TScrollingWinControl -----------------------------------------------------------------------------

TScrollingWinControl::TScrollingWinControl(TComponent* owner)
    : TWinControl(owner),
      horz_(std::make_unique<TControlScrollBar>(this, sbHorizontal)),
      vert_(std::make_unique<TControlScrollBar>(this, sbVertical)) {}

TScrollingWinControl::~TScrollingWinControl() = default;

void TScrollingWinControl::SetAutoScroll(bool value) {
    if (autoScroll_ == value) return;
    autoScroll_ = value;
    if (!value) {
        horz_->range_ = 0;
        vert_->range_ = 0;
    }
    UpdateScrollBars();
}

void TScrollingWinControl::CalcAutoRange() {
    if (!autoScroll_) return;
    int right = 0, bottom = 0;
    for (TControl* c : controls_) {
        if (!c->Visible()) continue;
        if (c->Align() == alNone || c->Align() == alLeft || c->Align() == alRight)
            right = std::max(right, c->Left() + c->Width() + horz_->ScrollPos());
        if (c->Align() == alNone || c->Align() == alTop || c->Align() == alBottom)
            bottom = std::max(bottom, c->Top() + c->Height() + vert_->ScrollPos());
    }
    horz_->range_ = right > 0 ? right + horz_->margin_ : 0;
    vert_->range_ = bottom > 0 ? bottom + vert_->margin_ : 0;
}

void TScrollingWinControl::UpdateScrollBars() {
    // A minimized window has no client area to scroll: it gets no bars, which it would otherwise
    // still have for a moment when restored, with its controls laid out beside them.
    if (updatingBars_ || !HandleAllocated() || HasState(csLoading) || IsIconic(GetAncestor(handle_, GA_ROOT)))
        return;
    updatingBars_ = true;
    try {
        CalcAutoRange();
        // Twice: showing one bar narrows the client area for the other.
        vert_->Update();
        horz_->Update();
        vert_->Update();
    } catch (...) {
        updatingBars_ = false;
        throw;
    }
    updatingBars_ = false;
}

void TScrollingWinControl::AdjustClientRect(RECT& rect) {
    TWinControl::AdjustClientRect(rect);
    OffsetRect(&rect, -horz_->ScrollPos(), -vert_->ScrollPos());
}

void TScrollingWinControl::AlignControls(TControl* control, RECT& rect) {
    TWinControl::AlignControls(control, rect);
    UpdateScrollBars();
}

void TScrollingWinControl::CreateWnd() {
    TWinControl::CreateWnd();
    UpdateScrollBars();
}

void TScrollingWinControl::ScrollInView(TControl* control) {
    if (!control || !ContainsControl(control) || control == this) return;
    RECT r = control->BoundsRect();
    // Into this control's client coordinates.
    for (TWinControl* p = control->Parent(); p && p != this; p = p->Parent()) OffsetRect(&r, p->Left(), p->Top());
    RECT cr = ClientRect();
    if (r.left < 0)
        horz_->SetPosition(horz_->position_ + r.left);
    else if (r.right > cr.right)
        horz_->SetPosition(horz_->position_ + std::min(r.right - cr.right, r.left));
    if (r.top < 0)
        vert_->SetPosition(vert_->position_ + r.top);
    else if (r.bottom > cr.bottom)
        vert_->SetPosition(vert_->position_ + std::min(r.bottom - cr.bottom, r.top));
}

void TScrollingWinControl::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case WM_HSCROLL:
            if (!m.LParam) {
                horz_->ScrollMessage(m);
                m.Result = 0;
                return;
            }
            break;
        case WM_VSCROLL:
            if (!m.LParam) {
                vert_->ScrollMessage(m);
                m.Result = 0;
                return;
            }
            break;
        case WM_SIZE:
            TWinControl::Dispatch(m);
            UpdateScrollBars();
            return;
        case WM_MOUSEWHEEL: {
            // The control's own wheel handlers first; then the wheel scrolls the shown bar (the
            // vertical one first) by three increments a notch; a control that cannot scroll passes
            // the wheel on to its parent.
            const TShiftState shift = KeysToShiftState(LOWORD(static_cast<DWORD>(m.WParam)));
            const int delta = GET_WHEEL_DELTA_WPARAM(m.WParam);
            POINT p{m.XPos(), m.YPos()};
            if (Perform(CM_MOUSEWHEEL, m.WParam, m.LParam) != 0 || DoMouseWheel(shift, delta, p)) {
                m.Result = 1;
                return;
            }
            TControlScrollBar* bar = vert_->IsScrollBarVisible()   ? vert_.get()
                                     : horz_->IsScrollBarVisible() ? horz_.get()
                                                                   : nullptr;
            if (bar != nullptr) {
                bar->SetPosition(bar->Position() - delta * 3 * bar->Increment() / WHEEL_DELTA);
                m.Result = 1;
                return;
            }
            m.Result = parent_ != nullptr ? parent_->Perform(WM_MOUSEWHEEL, m.WParam, m.LParam) : 0;
            return;
        }
        default: break;
    }
    TWinControl::Dispatch(m);
}

void TScrollingWinControl::Publish(TPublisher<TScrollingWinControl>& p) {
    p.Bool("AutoScroll", &TScrollingWinControl::AutoScroll, &TScrollingWinControl::SetAutoScroll);
    p.Object<TControlScrollBar>("HorzScrollBar", [](const TScrollingWinControl* c) { return c->HorzScrollBar(); });
    p.Object<TControlScrollBar>("VertScrollBar", [](const TScrollingWinControl* c) { return c->VertScrollBar(); });
}

TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner) {
    controlStyle_ = csCaptureMouse | csClickEvents | csAcceptsControls | csSetCaption | csDoubleClicks;
    width_ = 185;
    height_ = 41;
    tabStop_ = false;
}

void TScrollBox::SetBorderStyle(TBorderStyle value) {
    if (borderStyle_ == value) return;
    borderStyle_ = value;
    RecreateWnd();
}

void TScrollBox::CreateParams(TCreateParams& p) {
    TScrollingWinControl::CreateParams(p);
    if (borderStyle_ == bsSingle) {
        if (ctl3D_)
            p.ExStyle |= WS_EX_CLIENTEDGE;
        else
            p.Style |= WS_BORDER;
    }
}

void TScrollBox::Publish(TPublisher<TScrollBox>& p) {
    p.Enum("BorderStyle", {"bsNone", "bsSingle"}, &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle)
        .SetDefault(bsSingle);
}

// ---- Frames ------------------------------------------------------------------------------------------

TCustomFrame::TCustomFrame(TComponent* owner) : TScrollingWinControl(owner) {
    controlStyle_ = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    width_ = 320;
    height_ = 240;
}

void TCustomFrame::InitFrame() {
    if (!InitInheritedComponent(this, TFrame::StaticClass()))
        throw EResNotFound(Format("Resource %s not found", {ClassName()}));
}

void TCustomFrame::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    TWinControl::GetChildren(proc, root);
    if (root == this)
        for (int i = 0; i < ComponentCount(); ++i) {
            TComponent* c = Components(i);
            if (!c->HasParent()) proc(c);
        }
}

void TFrame::Publish(TPublisher<TFrame>&) {}

// ---- TCustomForm --------------------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* owner) : TScrollingWinControl(owner), canvas_(std::make_unique<TControlCanvas>()) {
    InitApplicationObjects();
    controlStyle_ = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    visible_ = false;
    left_ = 0;
    top_ = 0;
    width_ = 320;
    height_ = 240;
    color_ = clBtnFace;
    brush_->SetColor(color_);
    parentColor_ = false;
    parentFont_ = false;
    parentShowHint_ = false;
    canvas_->SetControl(this);
    Screen->AddForm(this);
}

void TCustomForm::BeforeDestruction() {
    if (destroyEventDone_) return;
    destroyEventDone_ = true;
    if (created_) DoDestroy();
}

void TCustomForm::Free() {
    BeforeDestruction();
    delete this;
}

TCustomForm::~TCustomForm() {
    Destroying();
    // The form's own derived part is gone by now: a handler that is a method of the form itself
    // can only run from BeforeDestruction (Free, Release, caFree).
    if (!destroyEventDone_ && created_ && OnDestroy.Data() != static_cast<void*>(this)) {
        destroyEventDone_ = true;
        DoDestroy();
    }
    if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
    if (Screen) Screen->RemoveForm(this);
    DestroyComponents();
    if (HandleAllocated()) DestroyHandle();
    canvas_->FreeHandle();
}

void TCustomForm::AfterConstruction() {
    creating_ = false;
    if (created_) return;
    created_ = true;
    DoCreate();
}

TFormState TCustomForm::FormState() const {
    TFormState s = 0;
    if (creating_) s |= FormStateBit(fsCreating);
    if (visible_) s |= FormStateBit(fsVisible);
    if (showingNow_) s |= FormStateBit(fsShowing);
    if (modal_) s |= FormStateBit(fsModal);
    if (active_) s |= FormStateBit(fsActivated);
    return s;
}

TIcon* TCustomForm::Icon() {
    if (!icon_) icon_ = std::make_unique<TIcon>();
    return icon_.get();
}

void TCustomForm::SetIcon(TIcon* value) {
    Icon()->Assign(value);
    ApplyIcon();
}

void TCustomForm::ApplyIcon() {
    if (!HandleAllocated() || !icon_ || icon_->Empty()) return;
    HICON h = icon_->Handle();
    SendMessage(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(h));
    SendMessage(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(h));
}

TMonitor* TCustomForm::Monitor() const {
    if (!Screen) return nullptr;
    if (HandleAllocated()) return Screen->MonitorFromWindow(handle_);
    return Screen->MonitorFromPoint(win::POINT{left_ + width_ / 2, top_ + height_ / 2});
}

void TCustomForm::InitInheritedForm() {
    if (!InitInheritedComponent(this, TForm::StaticClass()))
        throw EResNotFound(Format("Resource %s not found", {ClassName()}));
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
    TScrollingWinControl::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == menu_) {
        menu_ = nullptr;
        if (HandleAllocated()) win::SetMenu(handle_, nullptr);
    }
    if (component == activeControl_) activeControl_ = nullptr;
    if (component == focusedControl_) focusedControl_ = nullptr;
    if (component == windowMenu_) windowMenu_ = nullptr;
}

void TCustomForm::DoCreate() { OnCreate(this); }
void TCustomForm::DoDestroy() { OnDestroy(this); }
void TCustomForm::DoShow() { OnShow(this); }
void TCustomForm::DoHide() { OnHide(this); }
void TCustomForm::DoClose(TCloseAction& action) { OnClose(this, action); }
void TCustomForm::Activate() { OnActivate(this); }
void TCustomForm::Deactivate() { OnDeactivate(this); }
void TCustomForm::Paint() { OnPaint(this); }
void TCustomForm::KeyDown(WORD& key, TShiftState shift) { TScrollingWinControl::KeyDown(key, shift); }

void TCustomForm::Loaded() {
    TScrollingWinControl::Loaded();
    creating_ = false;
    if (activeControl_ && !activeControl_->CanFocus() && !activeControl_->Visible()) activeControl_ = nullptr;
}

void TCustomForm::Resize() {
    TScrollingWinControl::Resize();
    if (clientHandle_ && HandleAllocated()) {
        RECT r;
        GetClientRect(handle_, &r);
        MoveWindow(clientHandle_, 0, 0, r.right, r.bottom, TRUE);
    }
}

void TCustomForm::DefaultHandler(TMessage& m) {
    if (HandleAllocated() && !(m.Msg >= CM_BASE && m.Msg < CN_BASE + 0x400)) {
        if (formStyle_ == fsMDIForm && clientHandle_) {
            m.Result = DefFrameProc(handle_, clientHandle_, m.Msg, m.WParam, m.LParam);
            return;
        }
        if (formStyle_ == fsMDIChild) {
            m.Result = DefMDIChildProc(handle_, m.Msg, m.WParam, m.LParam);
            return;
        }
    }
    TScrollingWinControl::DefaultHandler(m);
}

std::vector<TCustomForm*> TCustomForm::MDIChildList() const {
    std::vector<TCustomForm*> r;
    if (formStyle_ != fsMDIForm || !clientHandle_ || !Screen) return r;
    for (int i = 0; i < Screen->CustomFormCount(); ++i) {
        TCustomForm* f = Screen->CustomForms(i);
        if (f->formStyle_ == fsMDIChild && f->HandleAllocated() && GetParent(f->handle_) == clientHandle_)
            r.push_back(f);
    }
    return r;
}

int TCustomForm::MDIChildCount() const {
    return static_cast<int>(MDIChildList().size());
}

TCustomForm* TCustomForm::MDIChildren(int index) const {
    std::vector<TCustomForm*> list = MDIChildList();
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(index)];
}

TCustomForm* TCustomForm::ActiveMDIChild() const {
    if (formStyle_ != fsMDIForm || !clientHandle_) return nullptr;
    auto active = reinterpret_cast<HWND>(SendMessage(clientHandle_, WM_MDIGETACTIVE, 0, 0));
    for (TCustomForm* f : MDIChildList())
        if (f->handle_ == active) return f;
    return nullptr;
}

void TCustomForm::SetWindowMenu(TMenuItem* value) {
    if (windowMenu_ == value) return;
    if (windowMenu_) windowMenu_->RemoveFreeNotification(this);
    windowMenu_ = value;
    if (value) value->FreeNotification(this);
    if (clientHandle_)
        SendMessage(clientHandle_, WM_MDISETMENU, 0,
                    reinterpret_cast<LPARAM>(value ? value->Handle() : nullptr));
}

void TCustomForm::Cascade() {
    if (clientHandle_) SendMessage(clientHandle_, WM_MDICASCADE, 0, 0);
}

void TCustomForm::Tile() {
    if (clientHandle_) SendMessage(clientHandle_, WM_MDITILE, MDITILE_VERTICAL, 0);
}

void TCustomForm::PaintWindow(HDC dc) {
    canvas_->Lock();
    canvas_->SetHandle(dc);
    canvas_->Font()->Assign(font_.get());
    canvas_->Brush()->SetColor(color_);
    try {
        Paint();
    } catch (...) {
        canvas_->SetHandle(nullptr);
        canvas_->Unlock();
        throw;
    }
    canvas_->SetHandle(nullptr);
    canvas_->Unlock();
}

void TCustomForm::CreateParams(TCreateParams& p) {
    TScrollingWinControl::CreateParams(p);
    p.Style &= ~(WS_CHILD | WS_GROUP | WS_TABSTOP | WS_CLIPSIBLINGS);
    p.ExStyle &= ~WS_EX_CONTROLPARENT;
    if (parent_) {
        p.Style |= WS_CHILD | WS_CLIPSIBLINGS;
        return;
    }
    p.WndParent = parentWindow_;
    switch (borderStyle_) {
        case bsNone: p.Style |= WS_POPUP; break;
        case bsSingle:
        case bsToolWindow: p.Style |= WS_CAPTION | WS_BORDER; break;
        case bsSizeable:
        case bsSizeToolWin: p.Style |= WS_CAPTION | WS_THICKFRAME; break;
        case bsDialog:
            p.Style |= WS_POPUP | WS_CAPTION;
            p.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
            break;
    }
    if (borderStyle_ != bsNone) {
        if (borderIcons_ & BorderIconBit(biSystemMenu)) p.Style |= WS_SYSMENU;
        if (borderStyle_ == bsSingle || borderStyle_ == bsSizeable) {
            if (borderIcons_ & BorderIconBit(biMinimize)) p.Style |= WS_MINIMIZEBOX;
            if (borderIcons_ & BorderIconBit(biMaximize)) p.Style |= WS_MAXIMIZEBOX;
        }
        if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) p.ExStyle |= WS_EX_TOOLWINDOW;
    }
    if (formStyle_ == fsStayOnTop) p.ExStyle |= WS_EX_TOPMOST;
    if (formStyle_ == fsMDIChild) {
        // An MDI child lives in the MDI client of the application's MDI form.
        TCustomForm* parentForm = Application ? Application->MainForm() : nullptr;
        if (!parentForm || parentForm == this || parentForm->formStyle_ != fsMDIForm)
            throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
        parentForm->HandleNeeded();
        p.WndParent = parentForm->clientHandle_;
        p.Style = (p.Style & ~WS_POPUP) | WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU;
        p.ExStyle |= WS_EX_MDICHILD;
    }
    p.WindowClass.style |= CS_DBLCLKS;
}

void TCustomForm::CreateWnd() {
    TScrollingWinControl::CreateWnd();
    UpdateLayeredAttributes();
    ApplyIcon();
    if (formStyle_ == fsMDIForm) {
        RegisterMdiClientClass();
        CLIENTCREATESTRUCT ccs;
        ccs.hWindowMenu = windowMenu_ ? windowMenu_->Handle() : nullptr;
        ccs.idFirstChild = 0xFF00;
        RECT r;
        GetClientRect(handle_, &r);
        clientHandle_ = CreateWindowEx(WS_EX_CLIENTEDGE, kMdiClientClass, "",
                                       WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
                                       r.right, r.bottom, handle_, nullptr, nullptr, &ccs);
    }
    if (menu_) {
        InstallMenuBarHandler();
        win::SetMenu(handle_, menu_->Handle());
        // The frame grew by the menu bar: keep the size, the client shrinks.
        UpdateBounds();
    }
}

void TCustomForm::DestroyWnd() {
    clientHandle_ = nullptr;
    TScrollingWinControl::DestroyWnd();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
    if (borderStyle_ == value) return;
    borderStyle_ = value;
    RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons value) {
    if (borderIcons_ == value) return;
    borderIcons_ = value;
    RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle value) {
    if (formStyle_ == value) return;
    const bool mdiChange =
        value == fsMDIForm || value == fsMDIChild || formStyle_ == fsMDIForm || formStyle_ == fsMDIChild;
    formStyle_ = value;
    if (mdiChange) {
        if (HandleAllocated()) RecreateWnd();
        return;
    }
    if (HandleAllocated())
        SetWindowPos(handle_, value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TWindowState TCustomForm::WindowState() const {
    if (handle_) {
        if (IsIconic(handle_)) return wsMinimized;
        if (IsZoomed(handle_)) return wsMaximized;
        return wsNormal;
    }
    return windowState_;
}

void TCustomForm::SetWindowState(TWindowState value) {
    windowState_ = value;
    if (handle_ && showing_) ShowWindow(handle_, value == wsMinimized ? SW_MINIMIZE : value == wsMaximized ? SW_MAXIMIZE : SW_RESTORE);
}

void TCustomForm::SetMenu(TMainMenu* value) {
    if (menu_ == value) return;
    if (menu_) menu_->RemoveFreeNotification(this);
    menu_ = value;
    if (value) value->FreeNotification(this);
    if (HandleAllocated()) {
        if (value) InstallMenuBarHandler();
        int cw = ClientWidth(), ch = ClientHeight();
        (void)cw;
        (void)ch;
        win::SetMenu(handle_, value ? value->Handle() : nullptr);
        DrawMenuBar(handle_);
        UpdateBounds();
        Realign();
    }
}

void TCustomForm::MenuChanged() {
    if (!HandleAllocated() || !menu_) return;
    win::SetMenu(handle_, menu_->Handle());
    // A rebuilt bar has a new Window menu: the MDI client lists the children there again and puts
    // a maximized child's buttons back into the bar.
    if (clientHandle_)
        SendMessage(clientHandle_, WM_MDISETMENU, 0,
                    reinterpret_cast<LPARAM>(windowMenu_ ? windowMenu_->Handle() : nullptr));
    DrawMenuBar(handle_);
    HDC dc = GetWindowDC(handle_);
    if (dc) {
        PaintMenuBar(handle_, dc);
        ReleaseDC(handle_, dc);
    }
}

void TCustomForm::SetActiveControl(TWinControl* control) {
    if (activeControl_ == control) return;
    if (control && (control == this || fw::GetParentForm(control) != this || (!HasState(csLoading) && !control->CanFocus())))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    activeControl_ = control;
    if (!HasState(csLoading) && active_ && control) control->SetFocus();
}

void TCustomForm::FocusControl(TWinControl* control) {
    if (!control->CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    activeControl_ = control == this ? nullptr : control;
    if (active_ || (HandleAllocated() && GetActiveWindow() == handle_)) {
        win::SetFocus(control->Handle());
        if (GetFocus() == control->handle_) SetFocusedControl(control);
    }
}

void TCustomForm::SetFocus() {
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    win::SetActiveWindow(Handle());
    win::SetFocus(activeControl_ && activeControl_->CanFocus() ? activeControl_->Handle() : handle_);
}

bool TCustomForm::CanFocus() const { return visible_ && enabled_; }

bool TCustomForm::SetFocusedControl(TWinControl* control) {
    if (!control || control->HasState(csDestroying)) return false;
    TWinControl* old = dynamic_cast<TWinControl*>(focusedControl_);
    if (old == control) {
        if (Screen) Screen->SetActiveControl(control == this ? nullptr : control);
        return true;
    }
    focusedControl_ = control;
    if (control != this) activeControl_ = control;
    // CM_EXIT from the old control up to (not including) the first parent that holds the new one.
    for (TWinControl* c = old; c && c != this && !c->ContainsControl(control); c = c->parent_) {
        if (c->HasState(csDestroying)) continue;
        c->Perform(CM_EXIT, 0, 0);
        if (focusedControl_ != control) return false;  // the handler moved the focus
    }
    // CM_ENTER from the outermost newly entered parent down to the control.
    std::vector<TWinControl*> chain;
    for (TWinControl* c = control; c && c != this && !(old && c->ContainsControl(old)); c = c->parent_) chain.push_back(c);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->Perform(CM_ENTER, 0, 0);
        if (focusedControl_ != control) return false;
    }
    if (Screen) Screen->SetActiveControl(control == this ? nullptr : control);
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
    return true;
}

void TCustomForm::DefocusControl(TWinControl* control, bool removing) {
    if (!control) return;
    if (activeControl_ && control->ContainsControl(activeControl_)) activeControl_ = nullptr;
    if (focusedControl_ && control->ContainsControl(focusedControl_)) {
        focusedControl_ = control->parent_ ? static_cast<TControl*>(control->parent_) : this;
        if (focusedControl_ == control) focusedControl_ = nullptr;
        if (Screen && Screen->ActiveControl() && control->ContainsControl(Screen->ActiveControl()))
            Screen->SetActiveControl(nullptr);
        if (!removing && HandleAllocated() && control->HandleAllocated() &&
            (GetFocus() == control->handle_ || IsChild(control->handle_, GetFocus())))
            win::SetFocus(handle_);
    }
}

bool TCustomForm::IsShortCut(TMessage& keyMessage) {
    if (menu_ && menu_->IsShortCut(keyMessage)) return true;
    return false;
}

void TCustomForm::Show() {
    SetVisible(true);
    BringToFrontForm();
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::BringToFrontForm() {
    if (HandleAllocated() && showing_) {
        SetWindowPos(handle_, formStyle_ == fsStayOnTop ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetActiveWindow(handle_);
    }
}

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close() {
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    if (formStyle_ == fsMDIChild) action = (borderIcons_ & BorderIconBit(biMinimize)) ? caMinimize : caNone;
    DoClose(action);
    if (action == caNone) return;
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
        if (action == caFree) Release();
        return;
    }
    switch (action) {
        case caHide: Hide(); break;
        case caMinimize: SetWindowState(wsMinimized); break;
        case caFree: Release(); break;
        default: break;
    }
}

void TCustomForm::Release() {
    if (releasing_) return;
    releasing_ = true;
    PostMessage(Handle(), CM_RELEASE, 0, 0);
}

TModalResult TCustomForm::ShowModal() {
    if (visible_ || !enabled_ || modal_ || formStyle_ == fsMDIChild)
        throw EInvalidOperation("Cannot make a visible window modal");
    if (GetCapture()) SendMessage(GetCapture(), WM_CANCELMODE, 0, 0);
    ReleaseCapture();
    if (Application) Application->ModalStarted();
    HWND previous = GetActiveWindow();
    std::vector<HWND> disabled = DisableTaskWindows(Handle());
    modal_ = true;
    modalResult_ = mrNone;
    auto finish = [&]() {
        modal_ = false;
        for (HWND h : disabled)
            if (IsWindow(h)) EnableWindow(h, TRUE);
        if (Application) Application->ModalFinished();
        if (previous && IsWindow(previous) && previous != handle_) SetActiveWindow(previous);
    };
    try {
        Show();
        NotifyDialogHook(handle_);
        while (true) {
            if (modalResult_ == mrNone) {
                if (!Application) break;
                Application->HandleMessage();
                if (Application->Terminated()) {
                    if (modalResult_ == mrNone) modalResult_ = mrCancel;
                }
            }
            if (modalResult_ != mrNone) {
                // Closing the modal form: OnCloseQuery and OnClose may refuse.
                TModalResult wanted = modalResult_;
                bool canClose = CloseQuery();
                TCloseAction action = caHide;
                if (canClose) DoClose(action);
                if (!canClose || action == caNone) {
                    modalResult_ = mrNone;
                    if (Application && Application->Terminated()) break;
                    continue;
                }
                modalResult_ = wanted;
                break;
            }
            if (!HandleAllocated()) {
                modalResult_ = mrCancel;
                break;
            }
        }
        Hide();
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return modalResult_;
}

void TCustomForm::ApplyPosition() {
    int sw = Screen ? Screen->Width() : GetSystemMetrics(SM_CXSCREEN);
    int sh = Screen ? Screen->Height() : GetSystemMetrics(SM_CYSCREEN);
    int l = left_, t = top_;
    switch (position_) {
        case poScreenCenter:
        case poDesktopCenter:
            l = (sw - width_) / 2;
            t = (sh - height_) / 2;
            break;
        case poMainFormCenter:
        case poOwnerFormCenter: {
            TCustomForm* ref = nullptr;
            if (position_ == poOwnerFormCenter) ref = dynamic_cast<TCustomForm*>(Owner());
            if (!ref && Application) ref = Application->MainForm();
            if (ref && ref != this) {
                l = ref->Left() + (ref->Width() - width_) / 2;
                t = ref->Top() + (ref->Height() - height_) / 2;
            } else {
                l = (sw - width_) / 2;
                t = (sh - height_) / 2;
            }
            break;
        }
        default: return;
    }
    l = std::max(0, l);
    t = std::max(0, t);
    SetBounds(l, t, width_, height_);
}

void TCustomForm::CMShowingChanged(TMessage&) {
    creating_ = false;
    showingNow_ = true;
    struct ShowingDone {
        bool& flag;
        ~ShowingDone() { flag = false; }
    } showingDone{showingNow_};
    if (showing_) {
        if (!positioned_) {
            positioned_ = true;
            ApplyPosition();
        }
        DoShow();
        if (!showing_ || !handle_) return;
        int cmd = SW_SHOWNORMAL;
        if (windowState_ == wsMaximized) cmd = SW_SHOWMAXIMIZED;
        else if (windowState_ == wsMinimized) cmd = SW_SHOWMINIMIZED;
        if (formStyle_ == fsStayOnTop)
            SetWindowPos(handle_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ShowWindow(handle_, cmd);
        if (formStyle_ == fsMDIChild) {
            if (HWND client = GetParent(handle_))
                SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(handle_), 0);
        } else if (parent_ == nullptr) {
            SetActiveWindow(handle_);
        }
        shownOnce_ = true;
    } else {
        DoHide();
        if (handle_) {
            if (GetActiveWindow() == handle_ && Application && Application->MainForm() &&
                Application->MainForm() != this && Application->MainForm()->HandleAllocated() &&
                IsWindowVisible(Application->MainForm()->handle_)) {
                ShowWindow(handle_, SW_HIDE);
                SetActiveWindow(Application->MainForm()->handle_);
            } else {
                ShowWindow(handle_, SW_HIDE);
            }
        }
    }
}

void TCustomForm::WMActivate(TMessage& m) {
    bool activating = LOWORD(static_cast<DWORD>(m.WParam)) != WA_INACTIVE;
    if (HasState(csDestroying)) {
        // A form being destroyed runs no more events.
        active_ = false;
        if (Screen && Screen->ActiveCustomForm() == this) Screen->SetActiveForm(nullptr);
        m.Result = 0;
        return;
    }
    if (activating) {
        active_ = true;
        if (Screen) Screen->SetActiveForm(this);
        Activate();
        if (!activeControl_) {
            TWinControl* first = FindNextControl(nullptr, true, true, false);
            if (first) activeControl_ = first;
        }
        if (activeControl_ && activeControl_->CanFocus() && !IsIconic(handle_)) {
            win::SetFocus(activeControl_->Handle());
            if (GetFocus() == activeControl_->handle_) SetFocusedControl(activeControl_);
        } else if (!IsIconic(handle_)) {
            win::SetFocus(handle_);
        }
        m.Result = 0;
    } else {
        active_ = false;
        Deactivate();
        m.Result = 0;
    }
}

void TCustomForm::CMDialogKey(TMessage& m) {
    if (!(GetKeyState(VK_MENU) & 0x8000)) {
        TShiftState shift = KeyboardStateToShiftState();
        switch (m.WParam) {
            case VK_TAB:
                if (!(shift & ssCtrl)) {
                    SelectNext(activeControl_, !(shift & ssShift), true);
                    m.Result = 1;
                    return;
                }
                break;
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN:
                if (activeControl_ && activeControl_->Parent()) {
                    activeControl_->Parent()->SelectNext(activeControl_, m.WParam == VK_RIGHT || m.WParam == VK_DOWN, false);
                    m.Result = 1;
                    return;
                }
                break;
            default: break;
        }
    }
    TScrollingWinControl::Dispatch(m);
}

void TCustomForm::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case WM_ACTIVATE:
            WMActivate(m);
            return;
        case WM_CLOSE:
            Close();
            m.Result = 0;
            return;
        case WM_NCPAINT:
        case WM_NCACTIVATE:  // repaints the frame, the bar's strip included
            TScrollingWinControl::Dispatch(m);
            if (menu_ && handle_) {
                HDC dc = GetWindowDC(handle_);
                if (dc) {
                    PaintMenuBar(handle_, dc);
                    ReleaseDC(handle_, dc);
                }
            }
            return;
        case WM_SETFOCUS:
            // The form itself gets the focus only when it has no control to give it to.
            DefaultHandler(m);
            if (activeControl_ && activeControl_ != this && activeControl_->CanFocus()) {
                win::SetFocus(activeControl_->Handle());
                return;
            }
            SetFocusedControl(this);
            return;
        case WM_SYSCOMMAND:
            // The main form's minimize, and its restore from minimized, are the application's:
            // they go through the application window, whose hooks see them first.
            if (Application && Application->MainForm() == this &&
                ((m.WParam & 0xFFF0) == SC_MINIMIZE ||
                 ((m.WParam & 0xFFF0) == SC_RESTORE && HandleAllocated() && IsIconic(handle_)))) {
                m.Result = SendMessage(Application->Handle(), WM_SYSCOMMAND, m.WParam & 0xFFF0, m.LParam);
                return;
            }
            break;
        case WM_ACTIVATEAPP:
            if (Application) SendMessage(Application->Handle(), WM_ACTIVATEAPP, m.WParam, m.LParam);
            break;
        case WM_MDIACTIVATE:
            // The active child's menu joins the MDI form's bar by group.
            if (formStyle_ == fsMDIChild && Application && Application->MainForm() &&
                Application->MainForm()->formStyle_ == fsMDIForm) {
                TMainMenu* bar = Application->MainForm()->Menu();
                if (bar && menu_) {
                    if (reinterpret_cast<HWND>(m.LParam) == handle_)
                        bar->Merge(menu_);
                    else if (reinterpret_cast<HWND>(m.WParam) == handle_ && bar->MergedMenu() == menu_)
                        bar->Unmerge(menu_);
                }
            }
            break;
        case CM_DIALOGKEY:
            CMDialogKey(m);
            return;
        case CM_SHOWINGCHANGED:
            CMShowingChanged(m);
            return;
        case CM_RELEASE:
            Free();
            return;
        case CM_ACTIVATE:
            Activate();
            return;
        case CM_DEACTIVATE:
            Deactivate();
            return;
        case CM_MENUCHANGED:
            MenuChanged();
            return;
        case CM_FOCUSCHANGED:
            TScrollingWinControl::Dispatch(m);
            return;
        default: break;
    }
    TScrollingWinControl::Dispatch(m);
}

void TCustomForm::Publish(TPublisher<TCustomForm>& p) {
    p.Enum("BorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"},
           &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
        .SetDefault(bsSizeable);
    p.Set("BorderIcons", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}, &TCustomForm::BorderIcons,
          &TCustomForm::SetBorderIcons)
        .SetDefault(7);
    p.Enum("FormStyle", {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"}, &TCustomForm::FormStyle,
           &TCustomForm::SetFormStyle)
        .SetDefault(fsNormal);
    p.Enum("WindowState", {"wsNormal", "wsMinimized", "wsMaximized"}, &TCustomForm::WindowState,
           &TCustomForm::SetWindowState)
        .SetDefault(wsNormal);
    p.Enum("Position",
           {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter", "poDesktopCenter",
            "poMainFormCenter", "poOwnerFormCenter"},
           &TCustomForm::Position, &TCustomForm::SetPosition)
        .SetDefault(poDesigned);
    p.Bool("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).SetDefault(0);
    p.Bool("AlphaBlend", &TCustomForm::AlphaBlend, &TCustomForm::SetAlphaBlend).SetDefault(0);
    p.Int("AlphaBlendValue", &TCustomForm::AlphaBlendValue, &TCustomForm::SetAlphaBlendValue).SetDefault(255);
    p.Object<TMainMenu>("Menu", [](const TCustomForm* f) { return f->Menu(); },
                        [](TCustomForm* f, TMainMenu* m) { f->SetMenu(m); });
    p.Object<TWinControl>("ActiveControl", [](const TCustomForm* f) { return f->ActiveControl(); },
                          [](TCustomForm* f, TWinControl* c) { f->SetActiveControl(c); });
    p.Int("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch);
    p.Int("TextHeight", [](const TCustomForm*) { return 13; }, [](TCustomForm*, std::int64_t) {});
    p.Bool("OldCreateOrder", [](const TCustomForm*) { return false; }, [](TCustomForm*, std::int64_t) {});
    p.Str("Caption", [](const TCustomForm* f) { return f->GetText(); },
          [](TCustomForm* f, const std::string& s) { f->SetText(s); });
    p.Event<void(TObject*)>("OnCreate", &TCustomForm::OnCreate, &TCustomForm::OnCreate);
    p.Event<void(TObject*)>("OnDestroy", &TCustomForm::OnDestroy, &TCustomForm::OnDestroy);
    p.Event<void(TObject*)>("OnShow", &TCustomForm::OnShow, &TCustomForm::OnShow);
    p.Event<void(TObject*)>("OnHide", &TCustomForm::OnHide, &TCustomForm::OnHide);
    p.Event<void(TObject*)>("OnActivate", &TCustomForm::OnActivate, &TCustomForm::OnActivate);
    p.Event<void(TObject*)>("OnDeactivate", &TCustomForm::OnDeactivate, &TCustomForm::OnDeactivate);
    p.Event<void(TObject*)>("OnPaint", &TCustomForm::OnPaint, &TCustomForm::OnPaint);
    p.Event<void(TObject*, TCloseAction&)>("OnClose", &TCustomForm::OnClose, &TCustomForm::OnClose);
    p.Event<void(TObject*, bool&)>("OnCloseQuery", &TCustomForm::OnCloseQuery, &TCustomForm::OnCloseQuery);
}

void TForm::Publish(TPublisher<TForm>&) {}

TForm* TForm::CreateNew(TComponent* owner) {
    auto* f = new TForm(owner);
    f->AfterConstruction();
    return f;
}

void TCustomForm::SetAlphaBlend(bool value) {
    if (alphaBlend_ == value) return;
    alphaBlend_ = value;
    UpdateLayeredAttributes();
}

void TCustomForm::SetAlphaBlendValue(int value) {
    value = std::clamp(value, 0, 255);
    if (alphaBlendValue_ == value) return;
    alphaBlendValue_ = value;
    UpdateLayeredAttributes();
}

void TCustomForm::UpdateLayeredAttributes() {
    if (!HandleAllocated()) return;
    LONG_PTR ex = GetWindowLongPtr(handle_, GWL_EXSTYLE);
    if (alphaBlend_) {
        if (!(ex & WS_EX_LAYERED)) SetWindowLongPtr(handle_, GWL_EXSTYLE, ex | WS_EX_LAYERED);
        SetLayeredWindowAttributes(handle_, 0, static_cast<BYTE>(alphaBlendValue_), LWA_ALPHA);
    } else if (ex & WS_EX_LAYERED) {
        SetWindowLongPtr(handle_, GWL_EXSTYLE, ex & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
        RedrawWindow(handle_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    }
}

// ---- Hint window ----------------------------------------------------------------------------------------

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
    color_ = clInfoBk;
    parentColor_ = false;
    visible_ = false;
}

void THintWindow::CreateParams(TCreateParams& p) {
    TCustomControl::CreateParams(p);
    p.Style = WS_POPUP | WS_BORDER;
    p.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    p.WndParent = nullptr;
    p.WindowClass.style |= CS_SAVEBITS;
}

RECT THintWindow::CalcHintRect(int maxWidth, const std::string& hint) {
    RECT r{0, 0, maxWidth, 0};
    HDC dc = GetDC(nullptr);
    if (dc) {
        TFont f;
        f.Assign(font_.get());
        HGDIOBJ old = SelectObject(dc, f.Handle());
        DrawText(dc, hint.c_str(), static_cast<int>(hint.size()), &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    r.right += 6;
    r.bottom += 2;
    return r;
}

void THintWindow::ActivateHint(const RECT& rect, const std::string& hint) {
    text_ = hint;
    HWND h = Handle();
    SetWindowText(h, hint.c_str());
    left_ = rect.left;
    top_ = rect.top;
    width_ = rect.right - rect.left;
    height_ = rect.bottom - rect.top;
    SetWindowPos(h, HWND_TOPMOST, rect.left, rect.top, width_, height_, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    visible_ = true;
    Invalidate();
}

void THintWindow::ReleaseHandle() {
    visible_ = false;
    if (HandleAllocated()) ShowWindow(handle_, SW_HIDE);
}

void THintWindow::Paint() {
    RECT r = ClientRect();
    Canvas()->Brush()->SetColor(color_);
    Canvas()->FillRect(r);
    InflateRect(&r, -2, -1);
    Canvas()->Font()->SetColor(clInfoText);
    std::string t = GetText();
    Canvas()->RequireHandle();
    SetBkMode(Canvas()->Handle(), TRANSPARENT);
    DrawText(Canvas()->Handle(), t.c_str(), static_cast<int>(t.size()), &r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

// ---- TApplication ---------------------------------------------------------------------------------------

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
    std::string exe = ParamStr(0);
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
    if (!app || app->handle_ != h) return DefWindowProc(h, msg, wp, lp);
    TMessage m{msg, wp, lp, 0};
    try {
        for (std::size_t i = app->hooks_.size(); i-- > 0;) {
            if (i >= app->hooks_.size()) continue;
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
            case WM_MEASUREITEM:
            case WM_DRAWITEM:
                if (HandleMenuMessage(m)) return m.Result;
                break;
            case WM_TIMER:
                if (wp == kHintShowTimer || wp == kHintHideTimer) {
                    KillTimer(h, wp);
                    app->HintTimerExpired(static_cast<int>(wp));
                    return 0;
                }
                break;
            case WM_ACTIVATEAPP:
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
                if (app->mainForm_) app->mainForm_->Close();
                return 0;
            default: break;
        }
        return DefWindowProc(h, msg, wp, lp);
    } catch (...) {
        app->HandleException(app);
    }
    return m.Result;
}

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
                             WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0, nullptr,
                             nullptr, nullptr, nullptr);
    return handle_;
}

void TApplication::Initialize() {
    InstallMenuBarHandler();
    Handle();
}

void TApplication::AddCreatedForm(TCustomForm* form) {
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
        running_ = false;
        throw;
    }
    running_ = false;
}

void TApplication::Terminate() {
    terminated_ = true;
    PostQuitMessage(0);
}

bool TApplication::ProcessMessage(MSG& msg) {
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (msg.message == WM_QUIT) {
        terminated_ = true;
        return true;
    }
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
        RunSynchronizedCalls();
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

bool TApplication::IsKeyMsg(MSG&) { return false; }

void TApplication::HookMainWindow(const TWindowHook& hook) { hooks_.push_back(hook); }

void TApplication::UnhookMainWindow(const TWindowHook& hook) {
    for (std::size_t i = hooks_.size(); i-- > 0;)
        if (hooks_[i] == hook) {
            hooks_.erase(hooks_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void TApplication::HandleException(TObject* sender) {
    std::exception_ptr ep = std::current_exception();
    if (!ep) return;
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

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    HWND owner = GetActiveWindow();
    if (!owner && mainForm_ && mainForm_->HandleAllocated()) owner = mainForm_->handle_;
    return win::MessageBox(owner, text.c_str(), caption.c_str(), flags);
}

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
    if (!icon_) icon_ = std::make_unique<TIcon>();
    return icon_.get();
}

void TApplication::SetIcon(TIcon* value) {
    Icon()->Assign(value);
    if (!icon_->Empty()) {
        HICON h = icon_->Handle();
        SendMessage(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(h));
        SendMessage(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(h));
    }
}

void TScreen::EnableAlign() {
    if (alignLevel_ > 0) --alignLevel_;
    if (alignLevel_ != 0) return;
    for (TCustomForm* f : customForms_) f->Realign();
}

void TApplication::MouseControlChanged(TControl* control) {
    if (control == hintControl_) return;
    bool wasActive = hintActive_;
    HideHint();
    hintControl_ = control;
    if (!handle_ && !control) return;
    KillTimer(Handle(), kHintShowTimer);
    if (!control || !showHint_) return;
    if (!control->ShowHint() || control->Hint().empty()) return;
    SetTimer(Handle(), kHintShowTimer, static_cast<UINT>(wasActive ? 50 : std::max(1, hintPause_)), nullptr);
}

void TApplication::ControlDestroyed(TControl* control) {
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
    if (!c || c != MouseControl() || !showHint_) return;
    THintInfo info;
    info.HintControl = c;
    info.HintStr = c->Hint();
    info.HintMaxWidth = 300;
    info.HintColor = hintColor_;
    info.HideTimeout = hintHidePause_;
    GetCursorPos(&info.CursorPos);
    info.HintPos = POINT{info.CursorPos.x, info.CursorPos.y + 20};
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
    if (info.HideTimeout > 0) SetTimer(Handle(), kHintHideTimer, static_cast<UINT>(info.HideTimeout), nullptr);
}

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

// ---- TScreen -------------------------------------------------------------------------------------------

TScreen::TScreen(TComponent* owner)
    : TComponent(owner), hintFont_(std::make_unique<TFont>()), menuFont_(std::make_unique<TFont>()) {}

TScreen::~TScreen() = default;

int TScreen::FormCount() const {
    int n = 0;
    for (TCustomForm* f : customForms_)
        if (dynamic_cast<TForm*>(f)) ++n;
    return n;
}

TForm* TScreen::Forms(int index) const {
    int n = 0;
    for (TCustomForm* f : customForms_)
        if (auto* form = dynamic_cast<TForm*>(f)) {
            if (n == index) return form;
            ++n;
        }
    throw EListError(Format("List index out of bounds (%d)", {index}));
}

TCustomForm* TScreen::CustomForms(int index) const {
    if (index < 0 || index >= CustomFormCount()) throw EListError(Format("List index out of bounds (%d)", {index}));
    return customForms_[static_cast<std::size_t>(index)];
}

TForm* TScreen::ActiveForm() const { return dynamic_cast<TForm*>(activeCustomForm_); }

void TScreen::AddForm(TCustomForm* form) {
    customForms_.push_back(form);
}

void TScreen::RemoveForm(TCustomForm* form) {
    customForms_.erase(std::remove(customForms_.begin(), customForms_.end(), form), customForms_.end());
    if (activeCustomForm_ == form) activeCustomForm_ = nullptr;
    if (activeControl_ && fw::GetParentForm(activeControl_) == form) activeControl_ = nullptr;
}

void TScreen::SetActiveForm(TCustomForm* form) {
    if (activeCustomForm_ == form) return;
    activeCustomForm_ = form;
    FormToFront(form);
    OnActiveFormChange(this);
}

void TScreen::FormToFront(TCustomForm* form) {
    auto it = std::find(customForms_.begin(), customForms_.end(), form);
    if (it == customForms_.end()) return;
    customForms_.erase(it);
    customForms_.insert(customForms_.begin(), form);
}

void TScreen::SetActiveControl(TWinControl* control) {
    if (activeControl_ == control) return;
    activeControl_ = control;
    OnActiveControlChange(this);
}

void TScreen::SetCursor(TCursor value) {
    cursor_ = value;
    if (value != crDefault)
        win::SetCursor(CursorHandle(value));
    else
        win::SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

RECT TScreen::WorkAreaRect() const {
    MONITORINFO mi;
    if (GetMonitorInfo(win::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi)) return mi.rcWork;
    return RECT{0, 0, Width(), Height()};
}

int TScreen::WorkAreaWidth() const {
    RECT r = WorkAreaRect();
    return r.right - r.left;
}
int TScreen::WorkAreaHeight() const {
    RECT r = WorkAreaRect();
    return r.bottom - r.top;
}

// Every monitor of the display, the primary first; the objects stay while the monitors do.
void TScreen::RefreshMonitors() const {
    std::vector<HMONITOR> now;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR m, HDC, RECT*, LPARAM data) {
            reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(m);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&now));
    if (now.empty()) {
        if (HMONITOR primary = win::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY))
            now.push_back(primary);
    }
    bool same = now.size() == monitors_.size();
    for (std::size_t i = 0; same && i < now.size(); ++i) same = monitors_[i]->handle_ == now[i];
    if (same) return;
    monitors_.clear();
    for (std::size_t i = 0; i < now.size(); ++i) {
        monitors_.push_back(std::make_unique<TMonitor>(now[i]));
        monitors_.back()->num_ = static_cast<int>(i);
    }
}

int TScreen::MonitorCount() const {
    RefreshMonitors();
    return static_cast<int>(monitors_.size());
}

TMonitor* TScreen::Monitors(int index) const {
    RefreshMonitors();
    if (index < 0 || index >= static_cast<int>(monitors_.size()))
        throw EListError(Format("List index out of bounds (%d)", {index}));
    return monitors_[static_cast<std::size_t>(index)].get();
}

TMonitor* TScreen::MonitorFromWindow(HWND h) const {
    RefreshMonitors();
    HMONITOR m = win::MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST);
    for (auto& mon : monitors_)
        if (mon->handle_ == m) return mon.get();
    return monitors_.empty() ? nullptr : monitors_[0].get();
}

TMonitor* TScreen::MonitorFromPoint(POINT p) const {
    RefreshMonitors();
    HMONITOR m = win::MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST);
    for (auto& mon : monitors_)
        if (mon->handle_ == m) return mon.get();
    return monitors_.empty() ? nullptr : monitors_[0].get();
}

RECT TMonitor::BoundsRect() const {
    MONITORINFO mi;
    if (GetMonitorInfo(handle_, &mi)) return mi.rcMonitor;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

RECT TMonitor::WorkareaRect() const {
    MONITORINFO mi;
    if (GetMonitorInfo(handle_, &mi)) return mi.rcWork;
    return BoundsRect();
}

int TMonitor::Width() const {
    RECT r = BoundsRect();
    return r.right - r.left;
}
int TMonitor::Height() const {
    RECT r = BoundsRect();
    return r.bottom - r.top;
}
bool TMonitor::Primary() const {
    MONITORINFO mi;
    return GetMonitorInfo(handle_, &mi) && (mi.dwFlags & MONITORINFOF_PRIMARY);
}

}  // namespace fw
