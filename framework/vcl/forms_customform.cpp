/*
 * Runs the life of a form: construction, window creation, showing, activation, focus, modal loops,
 * closing and destruction. Window messages enter through Dispatch, which hands some to a method
 * here and passes the rest to TScrollingWinControl. Most properties are plain fields that
 * CreateParams and CreateWnd turn into window styles and attributes, so a change made before the
 * window exists is stored and takes effect later. Focus is kept in two fields: activeControl_ is
 * the control the form remembers, focusedControl_ the one last told it was entered. Event handlers
 * may free the form, so code after them checks a TFreeWatch where it goes on.
 */
#include "framework/vcl/forms.h"

#include <algorithm>

#include "framework/rtl/formstream.h"
#include "framework/rtl/free_watch.h"
#include "framework/vcl/menus.h"
#include "platform/controls/dialog.h"
#include "platform/controls/mdi.h"
#include "platform/controls/menu.h"

namespace fw {

using namespace win;

namespace {

// Returns just the windows this call disabled, so the caller can undo exactly that. If modal form
// A has already disabled the main form and then opens modal form B, B's call finds the main form
// disabled and skips it. Ending B therefore enables A again but leaves the main form blocked until
// A ends.
std::vector<HWND> DisableTaskWindows(HWND except) {
    std::vector<HWND> all;
    // The handles are gathered first and changed afterwards, so no window changes state while the
    // enumeration is running.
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

// ---- TCustomForm --------------------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* owner)
    : TScrollingWinControl(owner), canvas_(std::make_unique<TControlCanvas>()) {
    // Comes first because Screen, used at the end of this constructor, must exist by then.
    InitApplicationObjects();
    controlStyle_ = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    // A form starts hidden, and showing it is a separate step. ShowModal relies on this, as it
    // refuses a form that is already visible.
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

// Fires OnDestroy while the derived object is still whole. The flag is set before the handler
// runs, so neither a repeated call nor the destructor fires the event again. A form whose
// AfterConstruction never ran had no OnCreate and gets no OnDestroy.
void TCustomForm::BeforeDestruction() {
    if (destroyEventDone_) return;
    destroyEventDone_ = true;
    if (created_) DoDestroy();
}

// The order matters. The form leaves Application and Screen first so neither keeps a pointer to
// it, then its components go, then the window. The components and the window are dealt with here,
// not left to the base destructor, because virtual calls such as Notification and DestroyWnd still
// reach this class's versions at this point.
TCustomForm::~TCustomForm() {
    Destroying();
    // The form's own derived part is gone by now: a handler that is a method of the form itself
    // can only run from BeforeDestruction (Free, Release, caFree).
    if (!destroyEventDone_ && created_ && OnDestroy.Data() != static_cast<void*>(this)) {
        destroyEventDone_ = true;
        DoDestroy();
    }
    // Application and Screen are tested for null because a form may be destroyed after they are
    // gone.
    if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
    if (Screen) Screen->RemoveForm(this);
    DestroyComponents();
    if (HandleAllocated()) DestroyHandle();
    canvas_->FreeHandle();
}

// Fires OnCreate once, after the most derived constructor has finished. created_ is set before the
// handler so a nested call returns at once, and both destruction paths read it to decide whether
// OnDestroy is due.
void TCustomForm::AfterConstruction() {
    creating_ = false;
    if (created_) return;
    created_ = true;
    DoCreate();
}

// The state is built from separate flags at each call and stored nowhere, so a new state needs its
// own flag and a line here.
TFormState TCustomForm::FormState() const {
    TFormState s = 0;
    if (creating_) s |= FormStateBit(fsCreating);
    if (visible_) s |= FormStateBit(fsVisible);
    if (showingNow_) s |= FormStateBit(fsShowing);
    if (modal_) s |= FormStateBit(fsModal);
    if (createdMDIChild_) s |= FormStateBit(fsCreatedMDIChild);
    if (active_) s |= FormStateBit(fsActivated);
    return s;
}

// The icon object is made on first use, so the result is never null. A form that was never asked
// for its icon has none, which ApplyIcon reads the same way as an empty one.
TIcon* TCustomForm::Icon() {
    if (!icon_) icon_ = std::make_unique<TIcon>();
    return icon_.get();
}

void TCustomForm::SetIcon(TIcon* value) {
    Icon()->Assign(value);
    ApplyIcon();
}

// Without a window there is nothing to send to. CreateWnd calls this again, so an icon set early,
// or one that must survive a recreated window, still arrives.
void TCustomForm::ApplyIcon() {
    if (!HandleAllocated()) return;
    // A form without an icon of its own shows the application's, else the system's program icon.
    HICON h = nullptr;
    if (icon_ && !icon_->Empty())
        h = icon_->Handle();
    else if (Application && !Application->Icon()->Empty())
        h = Application->Icon()->Handle();
    else
        h = LoadIcon(nullptr, IDI_APPLICATION);
    SendMessage(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(h));
    SendMessage(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(h));
}

// Before the window exists the centre of the stored bounds decides: with left_ 100 and width_ 320
// the point tested is at x = 260.
TMonitor* TCustomForm::Monitor() const {
    if (!Screen) return nullptr;
    if (HandleAllocated()) return Screen->MonitorFromWindow(handle_);
    return Screen->MonitorFromPoint(win::POINT{left_ + width_ / 2, top_ + height_ / 2});
}

// A missing resource becomes an exception, so a form that expects one does not come up silently
// empty.
void TCustomForm::InitInheritedForm() {
    if (!InitInheritedComponent(this, TForm::StaticClass()))
        throw EResNotFound(Format("Resource %s not found", {ClassName()}));
}

// The menu, the controls and the window menu are held here as plain pointers. This is where each
// is dropped when its component goes away, and skipping one would leave a dangling pointer. The
// menu is also detached from the window, which would otherwise keep showing its bar.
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

void TCustomForm::DoCreate() {
    OnCreate(this);
}
void TCustomForm::DoDestroy() {
    OnDestroy(this);
}
void TCustomForm::DoShow() {
    OnShow(this);
}
void TCustomForm::DoHide() {
    OnHide(this);
}
void TCustomForm::DoClose(TCloseAction& action) {
    OnClose(this, action);
}
void TCustomForm::Activate() {
    OnActivate(this);
}
void TCustomForm::Deactivate() {
    OnDeactivate(this);
}
void TCustomForm::Paint() {
    OnPaint(this);
}
void TCustomForm::KeyDown(WORD& key, TShiftState shift) {
    TScrollingWinControl::KeyDown(key, shift);
}

// SetActiveControl skips its focus check while loading, because the control may not be ready yet.
// The check is made up here, but more mildly: a control that is disabled yet visible stays
// remembered, and WMActivate tests CanFocus again before using it.
void TCustomForm::Loaded() {
    TScrollingWinControl::Loaded();
    creating_ = false;
    if (activeControl_ && !activeControl_->CanFocus() && !activeControl_->Visible()) activeControl_ = nullptr;
}

// The base call shrinks rect to the room left over by the aligned controls, so the MDI client has
// to be placed after it.
void TCustomForm::AlignControls(TControl* control, RECT& rect) {
    TScrollingWinControl::AlignControls(control, rect);
    PlaceMDIClient(rect);
}

// Takes the room in the form's client coordinates. The client window's present rectangle comes in
// screen coordinates and is mapped to the same system before comparing. When nothing differs the
// window is left alone, which spares it a needless move and repaint.
void TCustomForm::PlaceMDIClient(const RECT& room) {
    if (!clientHandle_ || !HandleAllocated() || !IsWindow(clientHandle_)) return;
    RECT now;
    GetWindowRect(clientHandle_, &now);
    MapWindowPoints(nullptr, handle_, reinterpret_cast<POINT*>(&now), 2);
    // A room turned inside out by large aligned controls gives 0 instead of a negative size. A
    // room from (0, 30) to (400, 300) gives 400 by 270.
    const int w = std::max(0, static_cast<int>(room.right - room.left));
    const int h = std::max(0, static_cast<int>(room.bottom - room.top));
    if (now.left == room.left && now.top == room.top && now.right - now.left == w &&
        now.bottom - now.top == h)
        return;
    SetWindowPos(clientHandle_, nullptr, room.left, room.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TCustomForm::DefaultHandler(TMessage& m) {
    // The framework's own CM_ and CN_ messages mean nothing to the system's MDI procedures, so
    // they go straight to the base handler.
    if (HandleAllocated() && !(m.Msg >= CM_BASE && m.Msg < CN_BASE + 0x400)) {
        // The MDI client takes the room the aligned controls leave (AlignControls), not the whole
        // client area that the frame's default handling would give it.
        if (formStyle_ == fsMDIForm && clientHandle_ && m.Msg != WM_SIZE) {
            m.Result = DefFrameProc(handle_, clientHandle_, m.Msg, m.WParam, m.LParam);
            return;
        }
        // A child needs DefMDIChildProc in place of the normal default procedure, or activation,
        // maximizing and the Window menu stop working together with the frame.
        if (formStyle_ == fsMDIChild) {
            m.Result = DefMDIChildProc(handle_, m.Msg, m.WParam, m.LParam);
            return;
        }
    }
    TScrollingWinControl::DefaultHandler(m);
}

// The list is built anew from Screen on each call and is in Screen's order, not in stacking order.
// A child counts when its window's parent is this form's client, so children that have no window
// yet are left out.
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

// An index out of range gives null. As the list is rebuilt each time, indices shift when a child
// closes; code that closes children in a loop should count down or take the list once.
TCustomForm* TCustomForm::MDIChildren(int index) const {
    std::vector<TCustomForm*> list = MDIChildList();
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(index)];
}

// The MDI client knows the active child as a window handle, which is matched against the forms.
// The result is null when no child is active or the window is not one of the listed forms.
TCustomForm* TCustomForm::ActiveMDIChild() const {
    if (formStyle_ != fsMDIForm || !clientHandle_) return nullptr;
    auto active = reinterpret_cast<HWND>(SendMessage(clientHandle_, WM_MDIGETACTIVE, 0, 0));
    for (TCustomForm* f : MDIChildList())
        if (f->handle_ == active) return f;
    return nullptr;
}

// The free notification lets Notification clear windowMenu_ when the item is destroyed, and the
// old item's is withdrawn first. If the client does not exist yet, CreateWnd hands over the menu
// when it makes one.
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

// Lends the canvas the caller's device context for the length of one paint. The handle is taken
// back on both the normal and the exception path, since the context is not the canvas's to keep,
// and Lock is paired with Unlock in the same way.
void TCustomForm::PaintWindow(HDC dc) {
    canvas_->Lock();
    canvas_->SetHandle(dc);
    canvas_->Font()->Assign(font_.get());
    canvas_->Brush()->SetColor(color_);
    // OnPaint may delete the form, and its canvas with it.
    const TFreeWatch watch(this);
    try {
        Paint();
    } catch (...) {
        if (!watch.Freed()) {
            canvas_->SetHandle(nullptr);
            canvas_->Unlock();
        }
        throw;
    }
    if (watch.Freed()) return;
    canvas_->SetHandle(nullptr);
    canvas_->Unlock();
}

// Translates the form's properties into window styles. The base class prepares a child control, so
// those bits are cleared first and then set again for the two cases that need them: a form placed
// inside a parent, and an MDI child.
void TCustomForm::CreateParams(TCreateParams& p) {
    TScrollingWinControl::CreateParams(p);
    p.Style &= ~(WS_CHILD | WS_GROUP | WS_TABSTOP | WS_CLIPSIBLINGS);
    p.ExStyle &= ~WS_EX_CONTROLPARENT;
    // A form inside another control is an ordinary child window: it gets no caption, border icons
    // or owner window, whatever its border style says.
    if (parent_) {
        p.Style |= WS_CHILD | WS_CLIPSIBLINGS;
        return;
    }
    p.WndParent = parentWindow_;
    switch (borderStyle_) {
        case bsNone:
            p.Style |= WS_POPUP;
            break;
        case bsSingle:
        case bsToolWindow:
            p.Style |= WS_CAPTION | WS_BORDER;
            break;
        case bsSizeable:
        case bsSizeToolWin:
            p.Style |= WS_CAPTION | WS_THICKFRAME;
            break;
        case bsDialog:
            p.Style |= WS_POPUP | WS_CAPTION;
            p.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
            break;
    }
    // Icons sit in the caption, so a borderless form gets none. Minimize and maximize boxes are
    // for bsSingle and bsSizeable alone: a bsDialog form with every border icon set still shows
    // just the system menu.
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
        // Forces the frame's window into being, because its clientHandle_, needed as the parent on
        // the next line, is made in its CreateWnd.
        parentForm->HandleNeeded();
        p.WndParent = parentForm->clientHandle_;
        // WS_POPUP and WS_CHILD exclude each other, and the border styles bsNone and bsDialog have
        // set the first above. A caption and system menu are added whatever the border style.
        p.Style = (p.Style & ~WS_POPUP) | WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU;
        p.ExStyle |= WS_EX_MDICHILD;
    }
    p.WindowClass.style |= CS_DBLCLKS;
}

// The base call creates handle_, on which the rest depends. Everything that belongs to the window
// and not to its styles (transparency, icon, MDI client, menu) is applied here again, since
// RecreateWnd starts with a bare window.
void TCustomForm::CreateWnd() {
    TScrollingWinControl::CreateWnd();
    UpdateLayeredAttributes();
    ApplyIcon();
    if (formStyle_ == fsMDIForm) {
        RegisterMdiClientClass();
        CLIENTCREATESTRUCT ccs;
        ccs.hWindowMenu = windowMenu_ ? windowMenu_->Handle() : nullptr;
        // The Window menu entries of the children take command ids upward from this value, so the
        // ids of ordinary menu items must not reach into that range.
        ccs.idFirstChild = 0xFF00;
        RECT r;
        GetClientRect(handle_, &r);
        // The client first fills the whole client area. The Realign at the end of this method
        // gives it its real room, once the menu bar has taken its share.
        clientHandle_ = CreateWindowEx(WS_EX_CLIENTEDGE, kMdiClientClass, "",
                                       WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
                                       r.right, r.bottom, handle_, nullptr, nullptr, &ccs);
        // Keys pressed while the empty client has the focus go to the form's menu, as those of
        // the children do. The procedure holds nothing of the form: it may outlive it.
        if (clientHandle_) {
            const WNDPROC old = GetWindowProc(clientHandle_);
            clientOldProc_ = old;
            clientProc_ = MakeWndProc([old](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
                if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
                    MSG key;
                    key.hwnd = h;
                    key.message = msg;
                    key.wParam = wp;
                    key.lParam = lp;
                    // A key the application used as a shortcut stops here; others go on to the
                    // client's own procedure.
                    if (Application && Application->IsKeyMsg(key)) return 0;
                }
                return CallWindowProc(old, h, msg, wp, lp);
            });
            SetWindowProc(clientHandle_, clientProc_);
        }
    }
    if (menu_) {
        // The handler goes in before the menu is attached, so the bar is handled from its first
        // appearance.
        InstallMenuBarHandler();
        win::SetMenu(handle_, menu_->Handle());
        // The frame grew by the menu bar: keep the size, the client shrinks.
        UpdateBounds();
    }
    if (clientHandle_) Realign();
}

// Undoes the subclassing from CreateWnd. The old procedure is put back only if ours is still the
// current one, because otherwise a later subclass by someone else would be cut off.
void TCustomForm::DestroyWnd() {
    if (clientProc_ != nullptr) {
        if (IsWindow(clientHandle_) && GetWindowProc(clientHandle_) == clientProc_)
            SetWindowProc(clientHandle_, clientOldProc_);
        RetireWndProc(clientProc_, clientOldProc_);
        clientProc_ = clientOldProc_ = WNDPROC();
    }
    // Cleared before the window is destroyed, so messages arriving during destruction no longer
    // take the MDI frame branch in DefaultHandler.
    clientHandle_ = nullptr;
    TScrollingWinControl::DestroyWnd();
}

void TCustomForm::CreateWindowHandle(const TCreateParams& p) {
    TScrollingWinControl::CreateWindowHandle(p);
    // Taken from the parameters really used, not from formStyle_, which may change while the
    // window is still of the old kind.
    createdMDIChild_ = handle_ != nullptr && (p.ExStyle & WS_EX_MDICHILD) != 0;
}

void TCustomForm::DestroyWindowHandle() {
    TScrollingWinControl::DestroyWindowHandle();
    if (!handle_) createdMDIChild_ = false;
}

// The frame is decided in CreateParams, so a new border needs a new window. The field is set first
// because the new window reads it.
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

// Moving between fsNormal and fsStayOnTop just changes the z-order of the living window. Any
// change to or from an MDI style needs another parent, client window or default procedure, and so
// a new window.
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

// The user can minimize or maximize without the program's help, so a living window is asked
// directly. The stored value counts only while there is none.
TWindowState TCustomForm::WindowState() const {
    if (handle_) {
        if (IsIconic(handle_)) return wsMinimized;
        if (IsZoomed(handle_)) return wsMaximized;
        return wsNormal;
    }
    return windowState_;
}

// For a form not on screen the value is just kept, and CMShowingChanged uses it to choose the show
// command.
void TCustomForm::SetWindowState(TWindowState value) {
    windowState_ = value;
    if (handle_ && showing_)
        ShowWindow(handle_, value == wsMinimized   ? SW_MINIMIZE
                            : value == wsMaximized ? SW_MAXIMIZE
                                                   : SW_RESTORE);
}

// A menu bar takes its height from the client area, so after attaching or removing one the bounds
// are read again and the controls aligned anew.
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

// Besides the child controls, the form reports owned components that have no parent, such as
// non-visual ones. This is done only when the form is the root, so they are not reported a second
// time for another root.
void TCustomForm::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    TScrollingWinControl::GetChildren(proc, root);
    if (root == this)
        for (int i = 0; i < ComponentCount(); ++i) {
            TComponent* c = Components(i);
            if (!c->HasParent()) proc(c);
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
    // The bar lies outside the client area, so painting it needs a context for the whole window.
    // Each context obtained must be released.
    HDC dc = GetWindowDC(handle_);
    if (dc) {
        PaintMenuBar(handle_, dc);
        ReleaseDC(handle_, dc);
    }
}

// Remembers which control should have the focus. It must lie inside this form, not be the form
// itself, and be focusable unless the form is loading; null is allowed and clears the choice. The
// focus moves at once only if the form has the keyboard, otherwise WMActivate moves it later.
void TCustomForm::SetActiveControl(TWinControl* control) {
    if (activeControl_ == control) return;
    if (control && (control == this || fw::GetParentForm(control) != this ||
                    (!HasState(csLoading) && !control->CanFocus())))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    activeControl_ = control;
    if (!HasState(csLoading) && control && HasKeyboard()) control->SetFocus();
}

// Tells whether keystrokes currently go to this form. active_ follows WM_ACTIVATE, and the window
// is asked as well for the moments when the two differ.
bool TCustomForm::HasKeyboard() const {
    if (active_ || (HandleAllocated() && GetActiveWindow() == handle_)) return true;
    // An MDI child never is the active window: its frame is, while the child is the active one.
    if (formStyle_ != fsMDIChild || !HandleAllocated()) return false;
    const HWND client = GetParent(handle_);
    const HWND frame = client ? GetParent(client) : nullptr;
    return frame && GetActiveWindow() == frame &&
           reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)) == handle_;
}

// The form itself is stored as null, because activeControl_ names a control on the form.
void TCustomForm::FocusControl(TWinControl* control) {
    if (!control->CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    activeControl_ = control == this ? nullptr : control;
    if (HasKeyboard()) {
        // The focus change raises the old control's OnExit, which may free the control or the form.
        const TFreeWatch formWatch(this);
        const TFreeWatch controlWatch(control);
        win::SetFocus(control->Handle());
        if (formWatch.Freed() || controlWatch.Freed()) return;
        // SetFocus may have been refused or diverted by a handler, so the bookkeeping follows only
        // if the focus really landed on this control.
        if (GetFocus() == control->handle_) SetFocusedControl(control);
    }
}

void TCustomForm::SetFocus() {
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    // Activation comes first: it runs WMActivate, which may choose an activeControl_ that the next
    // line then uses.
    win::SetActiveWindow(Handle());
    win::SetFocus(activeControl_ && activeControl_->CanFocus() ? activeControl_->Handle() : handle_);
}

// Looks at the form's own flags only and does not ask whether its window exists or a parent is
// visible.
bool TCustomForm::CanFocus() const {
    return visible_ && enabled_;
}

// Tells the controls about a focus change and returns false when it was overtaken. Going from
// Edit1 in Panel1 to Edit2 in Panel2 sends CM_EXIT to Edit1 and Panel1, then CM_ENTER to Panel2
// and Edit2. With both edits in one panel, the panel hears nothing.
bool TCustomForm::SetFocusedControl(TWinControl* control) {
    if (!control || control->HasState(csDestroying)) return false;
    TWinControl* old = dynamic_cast<TWinControl*>(focusedControl_);
    // Nothing was left or entered, so no messages go out. Screen is still updated, as another form
    // may have been the active one since.
    if (old == control) {
        if (Screen) Screen->SetActiveControl(control == this ? nullptr : control);
        return true;
    }
    // Recorded before any message is sent. A handler that moves the focus calls this method again
    // and overwrites the field, which is how stillFocusing notices that this outer call is out of
    // date.
    focusedControl_ = control;
    if (control != this) activeControl_ = control;
    // An OnExit or OnEnter handler may free the control it leaves, the one it enters or this form:
    // after each message only what the watches say is still there is touched.
    const TFreeWatch formWatch(this);
    const TFreeWatch controlWatch(control);
    const TFreeWatch oldWatch(old);
    const auto stillFocusing = [&] {
        return !formWatch.Freed() && !controlWatch.Freed() && focusedControl_ == control;
    };
    // CM_EXIT from the old control up to (not including) the first parent that holds the new one.
    for (TWinControl* c = old; c && c != this && !c->ContainsControl(control);) {
        // Read before CM_EXIT, because the handler may free c and its parent_ with it.
        TWinControl* const parent = c->parent_;
        const TFreeWatch parentWatch(parent);
        if (!c->HasState(csDestroying)) {
            c->Perform(CM_EXIT, 0, 0);
            if (!stillFocusing()) return false;  // the handler moved the focus or freed the form
        }
        if (parentWatch.Freed()) break;
        c = parent;
    }
    if (oldWatch.Freed()) old = nullptr;  // its OnExit freed the control that had the focus
    // CM_ENTER from the outermost newly entered parent down to the control.
    std::vector<TWinControl*> chain;
    // Collected from the inside out and then played in reverse, so a container is entered before
    // what it contains.
    for (TWinControl* c = control; c && c != this && !(old && c->ContainsControl(old)); c = c->parent_)
        chain.push_back(c);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->Perform(CM_ENTER, 0, 0);
        if (!stillFocusing()) return false;
    }
    // Reached only when every handler has let the change stand, so Screen and CM_FOCUSCHANGED
    // never announce a focus that has already moved on.
    if (Screen) Screen->SetActiveControl(control == this ? nullptr : control);
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
    return true;
}

// Called for a control that can no longer hold the focus; it covers whatever lies inside it too.
// The focus record passes to its parent, or to the form when it has none.
void TCustomForm::DefocusControl(TWinControl* control, bool removing) {
    if (!control) return;
    if (activeControl_ && control->ContainsControl(activeControl_)) activeControl_ = nullptr;
    if (focusedControl_ && control->ContainsControl(focusedControl_)) {
        focusedControl_ = control->parent_ ? static_cast<TControl*>(control->parent_) : this;
        // When the form itself is the control and has no parent, the fallback would point back at
        // it, so the record is emptied.
        if (focusedControl_ == control) focusedControl_ = nullptr;
        if (Screen && Screen->ActiveControl() && control->ContainsControl(Screen->ActiveControl()))
            Screen->SetActiveControl(nullptr);
        // The system focus is moved only if it is really inside the control. With removing set it
        // is left alone and just the records change.
        if (!removing && HandleAllocated() && control->HandleAllocated() &&
            (GetFocus() == control->handle_ || IsChild(control->handle_, GetFocus())))
            win::SetFocus(handle_);
    }
}

bool TCustomForm::IsShortCut(TMessage& keyMessage) {
    if (menu_ && menu_->IsShortCut(keyMessage)) return true;
    return false;
}

// The second call also raises and activates a form that was already visible but lay behind others.
void TCustomForm::Show() {
    SetVisible(true);
    BringToFrontForm();
}

void TCustomForm::Hide() {
    SetVisible(false);
}

// A stay-on-top form must be placed with HWND_TOPMOST, which keeps it in the topmost group. A form
// that is not showing is left alone.
void TCustomForm::BringToFrontForm() {
    if (HandleAllocated() && showing_) {
        SetWindowPos(handle_, formStyle_ == fsStayOnTop ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE);
        SetActiveWindow(handle_);
    }
}

// Without a handler the answer stays true and the form may close.
bool TCustomForm::CloseQuery() {
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

// A modal form only records mrCancel here: the loop in ShowModal then asks CloseQuery and OnClose
// itself, so the handlers run once. Other forms ask here and carry out the action OnClose leaves
// in place.
void TCustomForm::Close() {
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    // An MDI child is minimized by default if it has a minimize button. Without one it stays open
    // unless OnClose picks another action.
    if (formStyle_ == fsMDIChild) action = (borderIcons_ & BorderIconBit(biMinimize)) ? caMinimize : caNone;
    DoClose(action);
    if (action == caNone) return;
    // Closing the main form ends the application for any action but caNone. It is neither hidden
    // nor minimized, and only caFree also releases it.
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
        if (action == caFree) Release();
        return;
    }
    switch (action) {
        case caHide:
            Hide();
            break;
        case caMinimize:
            SetWindowState(wsMinimized);
            break;
        case caFree:
            Release();
            break;
        default:
            break;
    }
}

// Deletes the form later, through a posted CM_RELEASE, so a handler of the form can ask for it
// while its own code is still on the stack. The flag keeps a second call from posting a second
// message, which would arrive after the form is gone.
void TCustomForm::Release() {
    if (releasing_) return;
    releasing_ = true;
    PostMessage(Handle(), CM_RELEASE, 0, 0);
}

// Shows the form and pumps messages until something sets modalResult_ and the close handlers
// agree. The form must be hidden, enabled, not already modal and not an MDI child. It is hidden at
// the end but not freed, so the caller still has it.
TModalResult TCustomForm::ShowModal() {
    if (visible_ || !enabled_ || modal_ || formStyle_ == fsMDIChild)
        throw EInvalidOperation("Cannot make a visible window modal");
    // A window in the middle of a mouse drag is about to be disabled and would not see the button
    // come up, so the drag is cancelled first.
    if (GetCapture()) SendMessage(GetCapture(), WM_CANCELMODE, 0, 0);
    ReleaseCapture();
    if (Application) Application->ModalStarted();
    HWND previous = GetActiveWindow();
    std::vector<HWND> disabled = DisableTaskWindows(Handle());
    modal_ = true;
    modalResult_ = mrNone;
    // Runs on both the normal and the exception path, or the other windows would stay disabled for
    // good. They are enabled before the previous window is activated, since a disabled one should
    // not become active. Some may have been destroyed meanwhile, hence the IsWindow tests.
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
                // Ending the application counts as cancelling, but a result set by the last
                // message is kept.
                if (Application->Terminated()) {
                    if (modalResult_ == mrNone) modalResult_ = mrCancel;
                }
            }
            if (modalResult_ != mrNone) {
                // Closing the modal form: OnCloseQuery and OnClose may refuse.
                TModalResult wanted = modalResult_;
                bool canClose = CloseQuery();
                TCloseAction action = caHide;
                // Only caNone makes a difference here. With caFree or caMinimize the modal form is
                // just hidden, like with caHide.
                if (canClose) DoClose(action);
                if (!canClose || action == caNone) {
                    modalResult_ = mrNone;
                    // A refusal normally resumes the loop. Once the application is terminating
                    // that would ask again and again, so the loop ends and mrNone is returned.
                    if (Application && Application->Terminated()) break;
                    continue;
                }
                modalResult_ = wanted;
                break;
            }
            // If the window is gone, no message can set a result any more, so the wait ends as a
            // cancel.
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

// Works out the place for the first showing. On a 1920 by 1080 screen a 320 by 240 form is centred
// at ((1920 - 320) / 2, (1080 - 240) / 2) = (800, 420). Positions without a centring rule return
// early and leave the bounds as they are.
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
            // An owner that is not a form falls back to the main form, and where there is none, or
            // it is this form, the screen is used.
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
        default:
            return;
    }
    // A form larger than its reference would get a negative corner, for example (800 - 1000) / 2 =
    // -100. It starts at 0 instead, which keeps its caption within reach.
    l = std::max(0, l);
    t = std::max(0, t);
    SetBounds(l, t, width_, height_);
}

// Brings the window into line with showing_, which the base class has already changed. OnShow runs
// before the window appears, so its handler can still arrange things unseen; OnHide likewise runs
// before the window disappears.
void TCustomForm::CMShowingChanged(TMessage&) {
    creating_ = false;
    showingNow_ = true;
    // Clears the flag on every way out, including the early return and an exception from a
    // handler.
    struct ShowingDone {
        bool& flag;
        ~ShowingDone() { flag = false; }
    } showingDone{showingNow_};
    if (showing_) {
        // Placed once only, so a form the user has moved comes back where it was left.
        if (!positioned_) {
            positioned_ = true;
            ApplyPosition();
        }
        DoShow();
        // The OnShow handler may have hidden the form again or destroyed its window.
        if (!showing_ || !handle_) return;
        int cmd = SW_SHOWNORMAL;
        if (windowState_ == wsMaximized)
            cmd = SW_SHOWMAXIMIZED;
        else if (windowState_ == wsMinimized)
            cmd = SW_SHOWMINIMIZED;
        if (formStyle_ == fsStayOnTop)
            SetWindowPos(handle_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ShowWindow(handle_, cmd);
        // An MDI child is activated through its client window, as SetActiveWindow works on
        // top-level windows. A form inside a parent is not activated at all.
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
            // Hiding the active window lets the system choose the next one, which could belong to
            // another program. If the main form is visible it is activated explicitly instead.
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

// On activation the form tells Screen, fires OnActivate and then hands over the keyboard: to the
// remembered control, else to the first one found in tab order, else to the form's own window.
// OnActivate runs before that choice, so its handler can still set the active control.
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
        // A minimized form has nothing to show the focus in, so it is left alone until the form is
        // restored.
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

// Handles the keys that move between controls. Tab steps through the whole form, backwards with
// Shift, while the arrows stay among the children of the active control's parent, with Right and
// Down going forward. Result 1 marks the key as used; Alt or Ctrl+Tab combinations and other keys
// go to the base class.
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
                    activeControl_->Parent()->SelectNext(activeControl_,
                                                         m.WParam == VK_RIGHT || m.WParam == VK_DOWN, false);
                    m.Result = 1;
                    return;
                }
                break;
            default:
                break;
        }
    }
    TScrollingWinControl::Dispatch(m);
}

// Cases that return have dealt with the message completely; those that break do their part and
// still let the base class see it.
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
            // An LParam of -1 with WM_NCACTIVATE asks for no repainting of the frame, so the bar
            // is left alone too. handle_ is tested again because the base call may have ended the
            // window.
            if (menu_ && handle_ && !(m.Msg == WM_NCACTIVATE && m.LParam == -1)) {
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
            // Reached when the form keeps the focus itself, so the control that had it before
            // still gets its CM_EXIT.
            SetFocusedControl(this);
            return;
        case WM_SYSCOMMAND:
            // The main form's minimize, and its restore from minimized, are the application's:
            // they go through the application window, whose hooks see them first.
            if (Application && Application->MainForm() == this &&
                ((m.WParam & 0xFFF0) == SC_MINIMIZE ||
                 ((m.WParam & 0xFFF0) == SC_RESTORE && HandleAllocated() && IsIconic(handle_)))) {
                // The low four bits of the command are used by the system itself, so they are
                // masked off before comparing and sending on.
                m.Result = SendMessage(Application->Handle(), WM_SYSCOMMAND, m.WParam & 0xFFF0, m.LParam);
                return;
            }
            break;
        case WM_ACTIVATEAPP:
            if (Application) SendMessage(Application->Handle(), WM_ACTIVATEAPP, m.WParam, m.LParam);
            break;
        case WM_MDIACTIVATE:
            // A child made active gives the focus to its active control (the platform focuses the
            // child's window next): one never focused yet has its first tab stop chosen for it.
            if (formStyle_ == fsMDIChild && reinterpret_cast<HWND>(m.LParam) == handle_ && !activeControl_ &&
                !HasState(csDestroying))
                activeControl_ = FindNextControl(nullptr, true, true, false);
            // The active child's menu joins the MDI form's bar by group.
            if (formStyle_ == fsMDIChild && Application && Application->MainForm() &&
                Application->MainForm()->formStyle_ == fsMDIForm) {
                // In WM_MDIACTIVATE, LParam is the child becoming active and WParam the one losing
                // it, and both receive the message. The child merges its menu when it is the first
                // and takes it out when it is the second, but only if its own menu is still the
                // merged one.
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
            // Deletes the form, so nothing after this line may touch it; the immediate return is
            // required.
            Free();
            return;
        // Fires just the event. The active_ flag and the focus belong to WM_ACTIVATE.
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
        case CM_TEXTCHANGED:
            // A form's text is its title, in its frame, which the window repaints as it takes the
            // text: the client area and the controls on it are left as they are.
            return;
        default:
            break;
    }
    TScrollingWinControl::Dispatch(m);
}

// Lists the properties and events by name, each with its getter and setter. The setters are the
// ordinary ones, so a value set through this table has the same side effects and checks as one set
// in code.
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
           {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
            "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"},
           &TCustomForm::Position, &TCustomForm::SetPosition)
        .SetDefault(poDesigned);
    p.Bool("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).SetDefault(0);
    p.Bool("AlphaBlend", &TCustomForm::AlphaBlend, &TCustomForm::SetAlphaBlend).SetDefault(0);
    p.Int("AlphaBlendValue", &TCustomForm::AlphaBlendValue, &TCustomForm::SetAlphaBlendValue).SetDefault(255);
    p.Object<TMainMenu>(
        "Menu", [](const TCustomForm* f) { return f->Menu(); },
        [](TCustomForm* f, TMainMenu* m) { f->SetMenu(m); });
    p.Object<TWinControl>(
        "ActiveControl", [](const TCustomForm* f) { return f->ActiveControl(); },
        [](TCustomForm* f, TWinControl* c) { f->SetActiveControl(c); });
    p.Int("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch);
    // Always reads as 13, and a value written to it is accepted and dropped. The name is known, so
    // it can be set without an error but has no effect; OldCreateOrder works the same way.
    p.Int(
        "TextHeight", [](const TCustomForm*) { return 13; }, [](TCustomForm*, std::int64_t) {});
    p.Bool(
        "OldCreateOrder", [](const TCustomForm*) { return false; }, [](TCustomForm*, std::int64_t) {});
    p.Str(
        "Caption", [](const TCustomForm* f) { return f->GetText(); },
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

// TForm adds no properties of its own to those of TCustomForm.
void TForm::Publish(TPublisher<TForm>&) {}

// Makes a form without reading a resource. AfterConstruction has to be called by hand, since a C++
// constructor cannot run it after itself; without it neither OnCreate nor, later, OnDestroy would
// fire.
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
    // Clamped before the comparison, so setting 300 when the value is already 255 changes nothing.
    value = std::clamp(value, 0, 255);
    if (alphaBlendValue_ == value) return;
    alphaBlendValue_ = value;
    UpdateLayeredAttributes();
}

// Brings the window's transparency into line with the two fields. A value set while blending is
// off is only stored and is used when it is switched on.
void TCustomForm::UpdateLayeredAttributes() {
    if (!HandleAllocated()) return;
    LONG_PTR ex = GetWindowLongPtr(handle_, GWL_EXSTYLE);
    if (alphaBlend_) {
        // The layered style has to be on the window before SetLayeredWindowAttributes will accept
        // it.
        if (!(ex & WS_EX_LAYERED)) SetWindowLongPtr(handle_, GWL_EXSTYLE, ex | WS_EX_LAYERED);
        SetLayeredWindowAttributes(handle_, 0, static_cast<BYTE>(alphaBlendValue_), LWA_ALPHA);
    } else if (ex & WS_EX_LAYERED) {
        SetWindowLongPtr(handle_, GWL_EXSTYLE, ex & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
        // Once the style is gone the window draws directly again, so the frame, background and all
        // children must be repainted.
        RedrawWindow(handle_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    }
}

}  // namespace fw
