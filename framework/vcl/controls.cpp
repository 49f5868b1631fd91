/*
 * Translates framework cursors and key states to and from the platform's, tracks which control has
 * the mouse capture and which the mouse is over, and implements size limits and the canvases
 * controls paint on. The two mouse pointers are shared statics that the free functions read and
 * replace. A TControlCanvas either gets a device context of its own in CreateHandle and returns it
 * in FreeHandle, or is lent one through SetHandle for one paint. TGraphicControl is lent it by a
 * WM_PAINT message, TCustomControl by PaintWindow; both then call Paint, and a scope guard ends
 * the loan even after an exception.
 */
#include "framework/vcl/controls.h"

#include <algorithm>

#include "framework/rtl/free_watch.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/controls_internal.h"
#include "framework/vcl/forms.h"

namespace fw {

using namespace win;

namespace detail {

// Returns a reference so that callers can assign through it; the pointer does not own the control.
TControl*& CaptureCtl() {
    static TControl* c = nullptr;
    return c;
}
TControl*& MouseCtl() {
    static TControl* c = nullptr;
    return c;
}

}  // namespace detail

using detail::CaptureCtl;
using detail::MouseCtl;

// ---- Helpers ----------------------------------------------------------------------------------------

HCURSOR CursorHandle(TCursor cursor) {
    // With a null instance LoadCursor returns shared system cursors, so callers must not destroy
    // the result.
    switch (cursor) {
        case crCross:
            return LoadCursor(nullptr, IDC_CROSS);
        case crIBeam:
            return LoadCursor(nullptr, IDC_IBEAM);
        case crSizeNESW:
            return LoadCursor(nullptr, IDC_SIZENESW);
        case crSizeNS:
        case crVSplit:
            return LoadCursor(nullptr, IDC_SIZENS);
        case crSizeNWSE:
            return LoadCursor(nullptr, IDC_SIZENWSE);
        case crSizeWE:
        case crHSplit:
            return LoadCursor(nullptr, IDC_SIZEWE);
        case crUpArrow:
            return LoadCursor(nullptr, IDC_UPARROW);
        case crHourGlass:
        case crSQLWait:
            return LoadCursor(nullptr, IDC_WAIT);
        case crNo:
        case crNoDrop:
            return LoadCursor(nullptr, IDC_NO);
        case crAppStart:
            return LoadCursor(nullptr, IDC_APPSTARTING);
        case crHelp:
            return LoadCursor(nullptr, IDC_HELP);
        case crHandPoint:
            return LoadCursor(nullptr, IDC_HAND);
        case crSizeAll:
            return LoadCursor(nullptr, IDC_SIZEALL);
        case crNone:
            return nullptr;
        // Values without a case, such as crDefault, crDrag or a positive number, get the arrow.
        default:
            return LoadCursor(nullptr, IDC_ARROW);
    }
}

TShiftState KeyboardStateToShiftState() {
    TShiftState s = 0;
    // The high bit of GetKeyState means the key is down; the low bit is only the toggle state.
    if (GetKeyState(VK_SHIFT) & 0x8000) s |= ssShift;
    if (GetKeyState(VK_CONTROL) & 0x8000) s |= ssCtrl;
    if (GetKeyState(VK_MENU) & 0x8000) s |= ssAlt;
    if (GetKeyState(VK_LBUTTON) & 0x8000) s |= ssLeft;
    if (GetKeyState(VK_RBUTTON) & 0x8000) s |= ssRight;
    if (GetKeyState(VK_MBUTTON) & 0x8000) s |= ssMiddle;
    return s;
}

TShiftState KeysToShiftState(WPARAM keys) {
    TShiftState s = 0;
    if (keys & MK_SHIFT) s |= ssShift;
    if (keys & MK_CONTROL) s |= ssCtrl;
    if (keys & MK_LBUTTON) s |= ssLeft;
    if (keys & MK_RBUTTON) s |= ssRight;
    if (keys & MK_MBUTTON) s |= ssMiddle;
    // The MK_* bits have no flag for Alt, so it is read from the keyboard. For example, MK_SHIFT |
    // MK_LBUTTON with Alt up gives ssShift | ssLeft, 0x09.
    if (GetKeyState(VK_MENU) & 0x8000) s |= ssAlt;
    return s;
}

TShiftState KeyDataToShiftState(LPARAM keyData) {
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) & 0x8000) s |= ssShift;
    if (GetKeyState(VK_CONTROL) & 0x8000) s |= ssCtrl;
    // Bit 29 of a key message's lParam is the context code, set when Alt was down as the key was
    // pressed.
    if (keyData & (LPARAM{1} << 29)) s |= ssAlt;
    return s;
}

TControl* GetCaptureControl() {
    return CaptureCtl();
}

static TMouse theMouse;
TMouse* Mouse = &theMouse;

POINT TMouse::CursorPos() const {
    POINT p{0, 0};
    GetCursorPos(&p);
    return p;
}

void TMouse::SetCursorPos(POINT p) {
    // The qualifier is needed because this member's name hides the system function.
    win::SetCursorPos(p.x, p.y);
}

TControl* TMouse::Capture() const {
    return GetCaptureControl();
}

int TMouse::WheelScrollLines() const {
    // The value 3 stands if the query fails. The system's "one page per notch" setting, the
    // largest UINT, comes out as -1.
    UINT lines = 3;
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    return static_cast<int>(lines);
}
void SetCaptureControl(TControl* control) {
    // The record changes before SetCapture, which notifies the window losing the capture, so
    // handlers running then already see the new control. Null only clears the record and makes no
    // system call. A control without a window captures through its parent's window.
    CaptureCtl() = control;
    if (!control) return;
    if (auto* w = dynamic_cast<TWinControl*>(control))
        SetCapture(w->Handle());
    else if (control->Parent())
        SetCapture(control->Parent()->Handle());
}

TControl* MouseControl() {
    return MouseCtl();
}

void SetMouseControl(TControl* control) {
    if (MouseCtl() == control) return;
    TControl* old = MouseCtl();
    // The new control is stored before any message goes out, so a CM_MOUSELEAVE handler may call
    // this function again. If that moves the mouse elsewhere, the check below skips the outdated
    // CM_MOUSEENTER, and Application is told the current control.
    MouseCtl() = control;
    if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
    if (control && MouseCtl() == control) control->Perform(CM_MOUSEENTER, 0, 0);
    if (Application) Application->MouseControlChanged(MouseCtl());
}

TControl* FindVCLWindow(POINT p) {
    HWND h = WindowFromPoint(p);
    while (h && !TWinControl::FindControl(h)) h = GetParent(h);
    TWinControl* w = h ? TWinControl::FindControl(h) : nullptr;
    if (!w) return nullptr;
    POINT cp = p;
    ScreenToClient(h, &cp);
    // ControlAtPos leaves out windowed children by default, so this looks for a graphic child;
    // without one the windowed control itself is the result.
    TControl* c = w->ControlAtPos(cp, false);
    return c ? c : w;
}

TControl* FindDragTarget(POINT p, bool allowDisabled) {
    HWND h = WindowFromPoint(p);
    while (h && !TWinControl::FindControl(h)) h = GetParent(h);
    TWinControl* w = h ? TWinControl::FindControl(h) : nullptr;
    if (!w) return nullptr;
    POINT cp = p;
    ScreenToClient(h, &cp);
    TControl* c = w->ControlAtPos(cp, allowDisabled);
    return c ? c : w;
}

// ---- TSizeConstraints ---------------------------------------------------------------------------------

void TSizeConstraints::SetMaxHeight(int v) {
    if (v == maxHeight_) return;
    maxHeight_ = std::max(0, v);
    // Keeps minimum <= maximum by moving the other limit: with a minimum of 50, setting the
    // maximum to 30 lowers the minimum to 30. A maximum of 0 means no limit and leaves the minimum
    // alone.
    if (maxHeight_ > 0 && maxHeight_ < minHeight_) minHeight_ = maxHeight_;
    Changed();
}
void TSizeConstraints::SetMaxWidth(int v) {
    if (v == maxWidth_) return;
    maxWidth_ = std::max(0, v);
    if (maxWidth_ > 0 && maxWidth_ < minWidth_) minWidth_ = maxWidth_;
    Changed();
}
void TSizeConstraints::SetMinHeight(int v) {
    if (v == minHeight_) return;
    minHeight_ = std::max(0, v);
    if (maxHeight_ > 0 && minHeight_ > maxHeight_) maxHeight_ = minHeight_;
    Changed();
}
void TSizeConstraints::SetMinWidth(int v) {
    if (v == minWidth_) return;
    minWidth_ = std::max(0, v);
    if (maxWidth_ > 0 && minWidth_ > maxWidth_) maxWidth_ = minWidth_;
    Changed();
}
void TSizeConstraints::Assign(TPersistent* source) {
    if (auto* s = dynamic_cast<TSizeConstraints*>(source)) {
        // Copying the fields directly, not through the setters, raises OnChange once, after all
        // four are in place.
        minHeight_ = s->minHeight_;
        maxHeight_ = s->maxHeight_;
        minWidth_ = s->minWidth_;
        maxWidth_ = s->maxWidth_;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}
void TSizeConstraints::Changed() {
    OnChange(this);
}
void TSizeConstraints::Publish(TPublisher<TSizeConstraints>& p) {
    p.Int("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).SetDefault(0);
    p.Int("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).SetDefault(0);
    p.Int("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).SetDefault(0);
    p.Int("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).SetDefault(0);
}

// ---- TControlCanvas ---------------------------------------------------------------------------------------

TControlCanvas::~TControlCanvas() {
    FreeHandle();
}

void TControlCanvas::SetControl(TControl* control) {
    if (control_ == control) return;
    FreeHandle();
    control_ = control;
}

void TControlCanvas::FreeHandle() {
    // dc_ is set only by CreateHandle, so a context lent through SetHandle is never released here.
    if (!dc_) return;
    HDC dc = dc_;
    HWND w = dcWnd_;
    // The fields are cleared first, so a nested call returns at once; DeselectHandles must run
    // while the context is still held.
    dc_ = nullptr;
    dcWnd_ = nullptr;
    DeselectHandles();
    ReleaseDC(w, dc);
}

void TControlCanvas::CreateHandle() {
    if (!control_) return;
    FreeHandle();
    HWND w = nullptr;
    if (auto* wc = dynamic_cast<TWinControl*>(control_)) {
        w = wc->Handle();
        dc_ = GetDCEx(w, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    } else if (control_->Parent()) {
        w = control_->Parent()->Handle();
        dc_ = GetDCEx(w, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
        if (dc_) {
            // Moves the origin to the control's corner: at Left 10, Top 20, drawing at (0, 0)
            // lands on (10, 20) of the parent. The clip rectangle is in logical coordinates, so it
            // has to follow this call.
            SetViewportOrgEx(dc_, control_->Left(), control_->Top(), nullptr);
            IntersectClipRect(dc_, 0, 0, control_->Width(), control_->Height());
        }
    }
    // Also reached by a graphic control without a parent, as no context was requested for it.
    if (!dc_) throw EOutOfResources("Out of system resources");
    dcWnd_ = w;
    SetHandle(dc_);
}

// ---- TGraphicControl / TCustomControl --------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* owner)
    : TControl(owner), canvas_(std::make_unique<TControlCanvas>()) {
    canvas_->SetControl(this);
}

TGraphicControl::~TGraphicControl() {
    canvas_->FreeHandle();
}

void TGraphicControl::Dispatch(TMessage& m) {
    if (m.Msg == WM_PAINT && m.WParam) {
        // Paints on the parent's device context with this control's font; the context is handed
        // back as it came (objects, colours, modes), whoever asked for the painting.
        HDC dc = reinterpret_cast<HDC>(m.WParam);
        int level = SaveDC(dc);
        canvas_->Lock();
        canvas_->SetHandle(dc);
        canvas_->Font()->Assign(font_.get());
        // Paint raises the control's OnPaint, which may delete the control (and its canvas): only
        // the context is put back then.
        const TFreeWatch watch(this);
        // Declared after the watch, so it runs while the watch still exists. SaveDC returns 0 on
        // failure, and then there is nothing to restore.
        const auto release = OnScopeExit([&] {
            if (!watch.Freed()) {
                canvas_->SetHandle(nullptr);
                canvas_->Unlock();
            }
            if (level) RestoreDC(dc, level);
        });
        Paint();
        if (!watch.Freed()) m.Result = 0;
        return;
    }
    TControl::Dispatch(m);
}

TCustomControl::TCustomControl(TComponent* owner)
    : TWinControl(owner), canvas_(std::make_unique<TControlCanvas>()) {
    canvas_->SetControl(this);
}

TCustomControl::~TCustomControl() {
    // Releases the context before the window's control is torn down; the canvas destructor's own
    // FreeHandle then finds nothing to do.
    canvas_->FreeHandle();
}

void TCustomControl::PaintWindow(HDC dc) {
    canvas_->Lock();
    canvas_->SetHandle(dc);
    canvas_->Font()->Assign(font_.get());
    canvas_->Brush()->SetColor(color_);
    // Paint raises the control's OnPaint, which may delete the control (or its form), and the
    // canvas with it: nothing of it is touched then.
    const TFreeWatch watch(this);
    // The context belongs to the caller, so the canvas must let go of it before this method
    // returns.
    const auto release = OnScopeExit([&] {
        if (watch.Freed()) return;
        controlState_ &= ~csCustomPaint;
        canvas_->SetHandle(nullptr);
        canvas_->Unlock();
    });
    controlState_ |= csCustomPaint;
    Paint();
}

}  // namespace fw
