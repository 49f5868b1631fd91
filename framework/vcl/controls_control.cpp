/*
 * Implements the common behaviour of a visual control: message handling, geometry, properties
 * inherited from a parent, and publishing for streaming. A message enters through Perform and
 * WindowProc, passes the drag filter in WndProc, and is sorted by Dispatch into mouse handling,
 * property reactions or DefaultHandler. Many setters store a field and then Perform a CM_ message,
 * whose handling repaints. Size changes run through SetBounds, which negotiates the size, stores
 * it and asks the parent to realign. While a form loads, anchor and alignment work is held back
 * until Loaded catches up. Event handlers may free the control in mid-message, so the mouse and
 * context menu paths check for that before going on.
 */
#include "framework/vcl/controls.h"

#include <algorithm>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/actnlist.h"
#include "framework/vcl/controls_internal.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"

namespace fw {

using namespace win;
using detail::CaptureCtl;
using detail::MouseCtl;

// ---- TControl ------------------------------------------------------------------------------------------

TControl::TControl(TComponent* owner)
    : TComponent(owner),
      constraints_(std::make_unique<TSizeConstraints>(this)),
      font_(std::make_unique<TFont>()) {
    // Messages go through this replaceable delegate, so code outside the class can put itself in
    // front of WndProc and still forward to it.
    WindowProc = TWndMethod(this, &TControl::WndProc);
    font_->OwnerObject = this;
    // The hooks are attached once the sub-objects exist. From then on, editing the font or a
    // constraint in place reaches the control without going through one of its setters.
    font_->OnChange = TNotifyEvent(this, &TControl::FontChanged);
    constraints_->OnChange = TNotifyEvent(this, &TControl::ConstraintsChanged);
}

// Withdraws the control from the places that hold a raw pointer to it: drag state, dock site,
// capture, mouse tracking, application, parent and popup menu. A new place that remembers a
// control needs its own step here, or it is left with a dangling pointer.
TControl::~TControl() {
    DragForget();
    if (hostDockSite_) {
        auto& clients = hostDockSite_->dockClients_;
        clients.erase(std::remove(clients.begin(), clients.end(), this), clients.end());
    }
    // These are references to shared slots, so they are cleared only when they name this control;
    // another control's capture or hover state must stay as it is.
    if (CaptureCtl() == this) CaptureCtl() = nullptr;
    if (MouseCtl() == this) MouseCtl() = nullptr;
    if (Application) Application->ControlDestroyed(this);
    if (parent_) parent_->RemoveControl(this);
    if (popupMenu_) {
        if (popupMenu_->PopupComponent() == this) popupMenu_->SetPopupComponent(nullptr);
        popupMenu_->RemoveFreeNotification(this);
    }
}

void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Counterpart of the FreeNotification calls in SetPopupMenu and SetAction: when the menu or
    // action goes away first, the pointer is dropped here, so later code sees null.
    if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
    // A freed action has let go of its links already.
    if (operation == opRemove && actionLink_ && component == actionLink_->Action()) actionLink_.reset();
}

TBasicAction* TControl::Action() const {
    return actionLink_ ? actionLink_->Action() : nullptr;
}

// Null unsubscribes from the old action and drops the link, while the caption, hint and other
// values copied from it stay on the control. Otherwise the link is created on first use and
// reused, and the old action is unsubscribed before the new one is subscribed. Assigning the same
// action twice therefore leaves one subscription.
void TControl::SetAction(TBasicAction* value) {
    if (!value) {
        if (actionLink_ && actionLink_->Action()) actionLink_->Action()->RemoveFreeNotification(this);
        actionLink_.reset();
        return;
    }
    if (!actionLink_) actionLink_ = CreateActionLink();
    if (actionLink_->Action()) actionLink_->Action()->RemoveFreeNotification(this);
    actionLink_->SetAction(value);
    value->FreeNotification(this);
    // While loading, the second argument is true, so the action only fills in properties that
    // still look untouched and streamed values win. At run time it overwrites them.
    ActionChange(value, HasState(csLoading));
}

std::unique_ptr<TControlActionLink> TControl::CreateActionLink() {
    return std::make_unique<TControlActionLink>(this);
}

// With checkDefaults set, a property is copied only if it still has its neutral value: empty text
// or hint, enabled, visible, no click handler. For example, a control streamed with the caption
// "Go" keeps it, while one without a caption takes the action's. A sender that is not a
// TCustomAction changes nothing.
void TControl::ActionChange(TObject* sender, bool checkDefaults) {
    auto* a = dynamic_cast<TCustomAction*>(sender);
    if (!a) return;
    if (!checkDefaults || GetText().empty()) SetText(a->Caption());
    if (!checkDefaults || Enabled()) SetEnabled(a->Enabled());
    if (!checkDefaults || Visible()) SetVisible(a->Visible());
    if (!checkDefaults || Hint().empty()) SetHint(a->Hint());
    if (!checkDefaults || !OnClick) OnClick = a->OnExecute;
}

void TControl::WndProc(TMessage& m) {
    // Mouse-over tracking for graphic controls happens in the parent; capture routing here.
    if (DragMessage(m)) return;
    // In automatic drag mode a left press starts a drag instead of being dispatched, so it does
    // not reach HandleMouseMessage from here. Design mode and a drag already under way fall
    // through to normal handling.
    if ((m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) && dragMode_ == dmAutomatic &&
        !HasState(csDesigning) && DragControl() == nullptr) {
        BeginAutoDrag(m);
        return;
    }
    Dispatch(m);
}

// Cases that return have finished the message; those that break go on to DefaultHandler. Mouse
// messages return because HandleMouseMessage makes that call itself, and only if the control still
// exists.
void TControl::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
        case WM_MOUSEMOVE:
            HandleMouseMessage(m);
            return;
        case CM_DRAG:
            CMDrag(m);
            return;
        case WM_CONTEXTMENU: {
            POINT pt{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
            // Windows sends -1, -1 when the menu was asked for from the keyboard. There is no
            // mouse point then, so the centre is used: a control of 80 by 24 gives the client
            // point 40, 12.
            bool keyboard = pt.x == -1 && pt.y == -1;
            POINT client = keyboard ? POINT{width_ / 2, height_ / 2} : ScreenToClient(pt);
            bool handled = false;
            // The handler may free the control: a menu is shown for a live control only.
            if (!Survives(this, [&] { DoContextPopup(client, handled); })) {
                m.Result = 1;
                return;
            }
            if (handled) {
                m.Result = 1;
                return;
            }
            if (popupMenu_ && popupMenu_->AutoPopup()) {
                POINT at = keyboard ? ClientToScreen(client) : pt;
                // The menu must know its component before it opens, so that its handlers can tell
                // which control it was opened for. The destructor clears this reference again if
                // it still names the control.
                popupMenu_->SetPopupComponent(this);
                popupMenu_->Popup(at.x, at.y);
                m.Result = 1;
                return;
            }
            break;
        }
        case CM_ENABLEDCHANGED:
        case CM_VISIBLECHANGED:
            // Visibility is passed as true even when the control has just been hidden, because the
            // area it leaves must be repainted too. The background is kept from erasing only if
            // the control is now visible and opaque.
            if (m.Msg == CM_VISIBLECHANGED)
                InvalidateControl(true, visible_ && (controlStyle_ & csOpaque));
            else
                Invalidate();
            m.Result = 0;
            return;
        case CM_COLORCHANGED:
        case CM_FONTCHANGED:
        case CM_TEXTCHANGED:
            Invalidate();
            return;
        case CM_PARENTCOLORCHANGED:
            if (parentColor_ && parent_) {
                SetColor(parent_->Color());
                // SetColor clears parentColor_ as if the colour had been set by hand, so the flag
                // is put back to keep following the parent.
                parentColor_ = true;
            }
            return;
        case CM_PARENTFONTCHANGED:
            if (parentFont_ && parent_) {
                // The flag makes FontChanged ignore this assignment; otherwise it would clear
                // parentFont_ and end the inheritance. As that also suppresses its notification,
                // CM_FONTCHANGED is sent explicitly afterwards.
                inFontChange_ = true;
                font_->Assign(parent_->Font());
                inFontChange_ = false;
                Perform(CM_FONTCHANGED, 0, 0);
            }
            return;
        case CM_PARENTSHOWHINTCHANGED:
            if (parentShowHint_ && parent_) {
                showHint_ = parent_->ShowHint();
                parentShowHint_ = true;
            }
            return;
        case CM_PARENTBIDIMODECHANGED:
            if (parentBiDiMode_ && parent_) {
                // The field is written directly because SetBiDiMode would clear parentBiDiMode_.
                bidiMode_ = parent_->BiDiMode();
                Perform(CM_BIDIMODECHANGED, 0, 0);
            }
            return;
        case CM_HITTEST:
            m.Result = 1;  // HTCLIENT
            return;
        case CM_MOUSEENTER:
            if (m.LParam == 0) OnMouseEnter(this);
            return;
        case CM_MOUSELEAVE:
            if (m.LParam == 0) OnMouseLeave(this);
            return;
        case CM_MOUSEWHEEL:
            m.Result = 0;
            return;
        case WM_CANCELMODE:
        case CM_CANCELMODE:
            // Dropping csClicked together with the capture means that a button release arriving
            // later does not count as a click.
            if (MouseCapture()) {
                SetMouseCapture(false);
                controlState_ &= ~(csLButtonDown | csClicked);
            }
            return;
        case WM_WINDOWPOSCHANGED:
            return;
        default:
            break;
    }
    DefaultHandler(m);
}

void TControl::DefaultHandler(TMessage& m) {
    switch (m.Msg) {
        case WM_GETTEXT: {
            // A graphic control's text travels through the message like a window's.
            auto* buf = reinterpret_cast<char*>(m.LParam);
            int size = static_cast<int>(m.WParam);
            if (!buf || size <= 0) {
                m.Result = 0;
                return;
            }
            // One byte is reserved for the terminator. With a buffer of 5 and the text "Caption",
            // n is min(7, 4) = 4, so "Capt" and a zero are written and the result is 4, which
            // leaves the terminator out.
            std::size_t n = std::min<std::size_t>(text_.size(), static_cast<std::size_t>(size - 1));
            std::copy_n(text_.data(), n, buf);
            buf[n] = '\0';
            m.Result = static_cast<LRESULT>(n);
            return;
        }
        case WM_GETTEXTLENGTH:
            m.Result = static_cast<LRESULT>(text_.size());
            return;
        case WM_SETTEXT:
            // A null pointer clears the text. Unlike SetText, this path sends no CM_TEXTCHANGED,
            // so it does not repaint by itself.
            text_ = m.LParam ? reinterpret_cast<const char*>(m.LParam) : "";
            m.Result = 1;
            return;
        default:
            m.Result = 0;
            return;
    }
}

// Sends a message straight to this control without the Windows queue and returns what the handlers
// left in Result, which starts at 0. If WindowProc has been cleared, WndProc is called directly.
LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    TMessage m{msg, wParam, lParam, 0};
    const TDispatchHold hold(this);
    if (WindowProc)
        WindowProc(m);
    else
        WndProc(m);
    return m.Result;
}

// Turns a raw mouse message into the virtual mouse methods, which fire the events. Capture and
// button flags are updated before those methods run, so a handler sees the current state.
void TControl::HandleMouseMessage(TMessage& m) {
    int x = m.XPos(), y = m.YPos();
    TShiftState shift = KeysToShiftState(m.WParam);
    // Any handler run here may free the control (a click handler closes the form that holds it, a
    // menu it opened frees it): once it did, nothing of it is touched.
    const TFreeWatch watch(this);
    auto freed = [&] { return watch.Freed(); };
    auto down = [&](TMouseButton b, bool dbl) {
        // A press takes a shown hint away before anything the press starts (a message box).
        if (Application != nullptr) Application->CancelHint();
        // Capture keeps the matching release coming to this control even if the pointer has left
        // it. Without it csClicked could stay set after a press that ended elsewhere.
        if (b == mbLeft && (controlStyle_ & csCaptureMouse)) SetMouseCapture(true);
        if (b == mbLeft && (controlStyle_ & csClickEvents)) controlState_ |= csClicked;
        if (b == mbLeft) controlState_ |= csLButtonDown;
        if (dbl) shift |= ssDouble;
        MouseDown(b, shift, x, y);
    };
    switch (m.Msg) {
        case WM_MOUSEMOVE:
            MouseMove(shift, x, y);
            break;
        case WM_LBUTTONDOWN:
            down(mbLeft, false);
            break;
        case WM_LBUTTONDBLCLK:
            // Without csDoubleClicks the second press is treated as a plain press. With it,
            // MouseDown comes first, carrying ssDouble, and DblClick follows if the control
            // survived.
            down(mbLeft, (controlStyle_ & csDoubleClicks) != 0);
            if (!freed() && (controlStyle_ & csDoubleClicks)) DblClick();
            break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            down(mbRight, m.Msg == WM_RBUTTONDBLCLK);
            break;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
            down(mbMiddle, m.Msg == WM_MBUTTONDBLCLK);
            break;
        case WM_LBUTTONUP: {
            // The flag is read before it is cleared, and the capture is released before Click, so
            // a handler that opens a dialog does not run with the mouse still captured.
            bool clicked = (controlState_ & csClicked) != 0;
            controlState_ &= ~(csClicked | csLButtonDown);
            if (MouseCapture()) SetMouseCapture(false);
            // Captured coordinates can lie outside the control, so a release counts as a click
            // only inside it. With a width of 80, x = 79 clicks, while x = 80 or x = -1 does not.
            // Click comes before MouseUp.
            if (clicked && x >= 0 && y >= 0 && x < width_ && y < height_) Click();
            if (!freed()) MouseUp(mbLeft, shift, x, y);
            break;
        }
        case WM_RBUTTONUP:
            MouseUp(mbRight, shift, x, y);
            if (!freed() && !dynamic_cast<TWinControl*>(this)) {
                // A graphic control gets its context menu directly.
                POINT s = ClientToScreen(POINT{x, y});
                // The point travels as two 16-bit halves and is read back with sign extension, so
                // a screen x of -100, on a monitor left of the primary one, arrives as -100 again.
                // The return that follows avoids touching the control, which a menu handler may
                // have freed.
                Perform(WM_CONTEXTMENU, 0, MAKELPARAM(static_cast<WORD>(s.x), static_cast<WORD>(s.y)));
                m.Result = 0;
                return;
            }
            break;
        case WM_MBUTTONUP:
            MouseUp(mbMiddle, shift, x, y);
            break;
        default:
            break;
    }
    if (freed()) return;
    DefaultHandler(m);
}

void TControl::Click() {
    // The action runs unless the control has a click handler of its own.
    TBasicAction* a = Action();
    // ActionChange copies the action's OnExecute into OnClick, so an equal handler means that the
    // control has none of its own. Such a click goes through the link; calling OnClick directly
    // would bypass it.
    if (OnClick && (!a || !(OnClick.Raw() == a->OnExecute.Raw())))
        OnClick(this);
    else if (actionLink_ && a)
        actionLink_->Execute(this);
    else
        OnClick(this);
}
void TControl::DblClick() {
    OnDblClick(this);
}
void TControl::MouseDown(TMouseButton b, TShiftState s, int x, int y) {
    OnMouseDown(this, b, s, x, y);
}
void TControl::MouseMove(TShiftState s, int x, int y) {
    OnMouseMove(this, s, x, y);
}
void TControl::MouseUp(TMouseButton b, TShiftState s, int x, int y) {
    OnMouseUp(this, b, s, x, y);
}
void TControl::Resize() {
    OnResize(this);
}
void TControl::DoContextPopup(POINT mousePos, bool& handled) {
    OnContextPopup(this, mousePos, handled);
}

// The handler can adjust the proposed size through the references or refuse it by clearing the
// result. Without a handler the size is accepted as it is.
bool TControl::CanResize(int& w, int& h) {
    bool r = true;
    OnCanResize(this, w, h, r);
    return r;
}

// A limit of 0 means no limit. The maximum is applied after the minimum and so wins a conflict:
// with a minimum of 50 and a maximum of 40, a width of 45 becomes 50 and then 40.
void TControl::DoConstraints(int& w, int& h) const {
    if (constraints_->MinWidth() > 0 && w < constraints_->MinWidth()) w = constraints_->MinWidth();
    if (constraints_->MaxWidth() > 0 && w > constraints_->MaxWidth()) w = constraints_->MaxWidth();
    if (constraints_->MinHeight() > 0 && h < constraints_->MinHeight()) h = constraints_->MinHeight();
    if (constraints_->MaxHeight() > 0 && h > constraints_->MaxHeight()) h = constraints_->MaxHeight();
}

// Settles the size in a fixed order: OnCanResize proposes, constraints clamp, and negative values
// become 0. Constraints therefore override the handler. On refusal the current size is used, and
// it is still clamped.
void TControl::CheckNewSize(int& w, int& h) {
    int nw = w, nh = h;
    // The resize goes on with the control after OnCanResize, and so do the callers of SetBounds
    // (a parent's alignment among them): a handler there frees it with Free(), never by delete.
    const TDispatchHold hold(this, true);
    // The handler works on copies, so values it changed before refusing are discarded.
    if (CanResize(nw, nh)) {
        w = nw;
        h = nh;
    } else {
        w = width_;
        h = height_;
    }
    DoConstraints(w, h);
    if (w < 0) w = 0;
    if (h < 0) h = 0;
}

// Both checks run before the control leaves its old parent, so a refused call changes nothing. The
// second one rejects a parent that lies inside this control, which would close the parent chain
// into a loop and make walks such as ClientOrigin endless. Null just removes the control from its
// parent.
void TControl::SetParent(TWinControl* parent) {
    if (parent_ == parent) return;
    if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (auto* self = dynamic_cast<TWinControl*>(this); self && parent && self->ContainsControl(parent))
        throw EInvalidOperation("A control cannot have itself as its parent");
    if (parent_) parent_->RemoveControl(this);
    if (parent) parent->InsertControl(this);
}

// Changes position and size in one step. OnCanResize can refuse the size only: a refused call that
// also gives a new left or top still moves the control. If nothing differs after the negotiation,
// no message or event follows.
void TControl::SetBounds(int left, int top, int width, int height) {
    CheckNewSize(width, height);
    bool moved = left != left_ || top != top_;
    bool sized = width != width_ || height != height_;
    if (!moved && !sized) return;
    // The old rectangle must be invalidated while the fields still describe it; BoundsChanged
    // invalidates the new one. The background is erased even for an opaque control, since it may
    // no longer cover this area.
    InvalidateControl(visible_, false);
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (parent_) parent_->ChildLayoutChanged();
    BoundsChanged(moved, sized);
}

void TControl::BoundsChanged(bool moved, bool sized) {
    UpdateAnchorRules();
    Invalidate();
    Perform(WM_WINDOWPOSCHANGED, 0, 0);
    RequestAlign();
    // Resize events are held back while loading, when bounds arrive one property at a time.
    if (sized && !HasState(csLoading)) Resize();
}

void TControl::RequestAlign() {
    if (parent_ && !HasState(csLoading)) parent_->AlignControl(this);
}

// Records the parent's client size and the control's own measure as the baseline for anchoring. It
// has to be refreshed whenever bounds or anchors change. While loading it does nothing, and Loaded
// takes the baseline once the final values are in place.
void TControl::UpdateAnchorRules() {
    if (!parent_ || HasState(csLoading)) return;
    RECT pr = parent_->ClientRect();
    originalParentSize_ = POINT{pr.right, pr.bottom};
    // On each axis the stored value is the width or height if both edges are anchored, and
    // otherwise the position. For a control at left 200 with width 80, right alone stores 200,
    // left and right store 80, and left alone stores 200.
    anchorRules_.x = (anchors_ & AnchorBit(akRight)) && !(anchors_ & AnchorBit(akLeft)) ? left_
                     : (anchors_ & AnchorBit(akRight))                                  ? width_
                                                                                        : left_;
    anchorRules_.y = (anchors_ & AnchorBit(akBottom)) && !(anchors_ & AnchorBit(akTop)) ? top_
                     : (anchors_ & AnchorBit(akBottom))                                 ? height_
                                                                                        : top_;
}

RECT TControl::ClientRect() {
    return RECT{0, 0, width_, height_};
}

void TControl::SetClientWidth(int v) {
    SetClientSize(v, ClientHeight());
}
void TControl::SetClientHeight(int v) {
    SetClientSize(ClientWidth(), v);
}
void TControl::SetClientSize(int w, int h) {
    RECT c = ClientRect();
    // The difference between outer and client size is the frame, which is kept. With a width of
    // 200 and a client width of 184, asking for 100 gives 200 - 184 + 100 = 116.
    SetBounds(left_, top_, width_ - c.right + w, height_ - c.bottom + h);
}

// Adds up offsets along the parent chain. With a parent origin of 100, 50 and this control at 10,
// 5, the result is 110, 55. A control without a parent has no screen position, so ClientToScreen
// and ScreenToClient throw for it as well.
POINT TControl::ClientOrigin() {
    if (!parent_) throw EInvalidOperation(Format("Control '%s' has no parent window", {Name()}));
    POINT p = parent_->ClientOrigin();
    return POINT{p.x + left_, p.y + top_};
}

POINT TControl::ClientToScreen(POINT p) {
    POINT o = ClientOrigin();
    return POINT{p.x + o.x, p.y + o.y};
}

POINT TControl::ScreenToClient(POINT p) {
    POINT o = ClientOrigin();
    return POINT{p.x - o.x, p.y - o.y};
}

void TControl::SetAlign(TAlign value) {
    if (align_ == value) return;
    TAlign old = align_;
    align_ = value;
    // A new alignment replaces the anchors with the edges it touches; alTop, for instance, gives
    // left, top and right. Anchors set earlier are lost, so a caller who wants different ones must
    // set them after Align.
    anchors_ = akLeftTop;
    switch (value) {
        case alLeft:
            anchors_ |= AnchorBit(akBottom);
            break;
        case alTop:
            anchors_ |= AnchorBit(akRight);
            break;
        case alRight:
            anchors_ = AnchorBit(akRight) | AnchorBit(akTop) | AnchorBit(akBottom);
            break;
        case alBottom:
            anchors_ = AnchorBit(akLeft) | AnchorBit(akRight) | AnchorBit(akBottom);
            break;
        case alClient:
            anchors_ |= AnchorBit(akRight) | AnchorBit(akBottom);
            break;
        default:
            break;
    }
    if (!HasState(csLoading) && old != alNone && value == alNone && parent_) {
        // Leaving alignment keeps the current bounds.
    }
    RequestAlign();
}

void TControl::SetAnchors(TAnchors value) {
    if (anchors_ == value) return;
    anchors_ = value;
    UpdateAnchorRules();
}

void TControl::SetAutoSize(bool value) {
    if (autoSize_ == value) return;
    autoSize_ = value;
    if (value) AdjustSize();
}

void TControl::AdjustSize() {
    int w = width_, h = height_;
    if (CanAutoSize(w, h)) SetBounds(left_, top_, w, h);
}

// Applies changed limits to the current size at once. SetBounds is called only if the size breaks
// them, so loosening a limit does not cause a resize.
void TControl::ConstraintsChanged(TObject*) {
    int w = width_, h = height_;
    DoConstraints(w, h);
    if (w != width_ || h != height_) SetBounds(left_, top_, w, h);
}

void TControl::SetVisible(bool value) {
    if (visible_ == value) return;
    // Runs while the old value is still in place, so an exception thrown by an override leaves the
    // visibility unchanged.
    VisibleChanging();
    visible_ = value;
    if (parent_) parent_->ChildLayoutChanged();
    Perform(CM_VISIBLECHANGED, value ? 1 : 0, 0);
    RequestAlign();
}

void TControl::Show() {
    if (parent_) parent_->Show();
    SetVisible(true);
}

void TControl::Hide() {
    SetVisible(false);
}

// Visible is only the control's own wish; it really shows if its parent shows too. A control
// without a parent is never showing.
bool TControl::Showing() const {
    return visible_ && parent_ && parent_->Showing();
}

void TControl::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

// Setting a colour by hand ends the inheritance from the parent, even if the value is the same as
// before; only the message is skipped then.
void TControl::SetColor(TColor value) {
    if (color_ != value) {
        color_ = value;
        parentColor_ = false;
        Perform(CM_COLORCHANGED, 0, 0);
    } else {
        parentColor_ = false;
    }
}

void TControl::SetParentColor(bool value) {
    if (parentColor_ == value) return;
    parentColor_ = value;
    // While properties are still being read, the parent's colour may not be final, so Loaded
    // fetches it later. Switching the flag off keeps the current colour.
    if (value && parent_ && !HasState(csReading)) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::FontChanged(TObject*) {
    // Tells a change made by the user from a font copied from the parent. Only the first ends the
    // inheritance.
    if (inFontChange_) return;
    parentFont_ = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool value) {
    if (parentFont_ == value) return;
    parentFont_ = value;
    if (value && parent_ && !HasState(csReading)) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

std::string TControl::GetText() const {
    return text_;
}

void TControl::SetText(const std::string& value) {
    if (GetText() == value) return;
    text_ = value;
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetShowHint(bool value) {
    // Cleared before the comparison, so setting the value the control already has still detaches
    // it from the parent. SetBiDiMode follows the same rule.
    parentShowHint_ = false;
    if (showHint_ == value) return;
    showHint_ = value;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool value) {
    if (parentShowHint_ == value) return;
    parentShowHint_ = value;
    if (value && parent_) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TPopupMenu* value) {
    if (popupMenu_ == value) return;
    // Subscriptions are paired: the old menu is released before the pointer changes, and the new
    // one is asked to report its destruction, which Notification turns into a null pointer.
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = value;
    if (value) value->FreeNotification(this);
}

void TControl::SetCursor(TCursor value) {
    if (cursor_ == value) return;
    cursor_ = value;
    Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetBiDiMode(TBiDiMode value) {
    parentBiDiMode_ = false;
    if (bidiMode_ == value) return;
    bidiMode_ = value;
    Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::SetParentBiDiMode(bool value) {
    if (parentBiDiMode_ == value) return;
    parentBiDiMode_ = value;
    if (value && parent_) Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
}

bool TControl::IsRightToLeft() const {
    return bidiMode_ != bdLeftToRight;
}

// Mirrors the horizontal alignment for right-to-left text: DT_RIGHT is removed, which leaves left
// alignment, plain left becomes DT_RIGHT, and DT_CENTER stays. The reading order flag is added
// separately, so a mode that does not mirror alignment can still get it.
long TControl::DrawTextBiDiModeFlags(long flags) const {
    long r = flags;
    if (UseRightToLeftAlignment()) {
        // DT_LEFT is 0: a text without DT_RIGHT or DT_CENTER is left-aligned and goes right.
        if (r & static_cast<long>(DT_RIGHT))
            r &= ~static_cast<long>(DT_RIGHT);
        else if (!(r & static_cast<long>(DT_CENTER)))
            r |= static_cast<long>(DT_RIGHT);
    }
    return r | DrawTextBiDiModeFlagsReadingOnly();
}

long TControl::DrawTextBiDiModeFlagsReadingOnly() const {
    return UseRightToLeftReading() ? static_cast<long>(DT_RTLREADING) : 0;
}
// The modes differ in what they turn around. bdRightToLeft affects alignment, reading order and
// scroll bar; bdRightToLeftNoAlign leaves the alignment alone; bdRightToLeftReadingOnly changes
// the reading order only.
bool TControl::UseRightToLeftAlignment() const {
    return bidiMode_ == bdRightToLeft;
}
bool TControl::UseRightToLeftReading() const {
    return bidiMode_ != bdLeftToRight;
}
bool TControl::UseRightToLeftScrollBar() const {
    return bidiMode_ == bdRightToLeft || bidiMode_ == bdRightToLeftNoAlign;
}

// A windowed control compares its handle with the system capture. A graphic control has no window,
// so its capture is the pointer kept in CaptureCtl.
bool TControl::MouseCapture() const {
    if (auto* w = dynamic_cast<const TWinControl*>(this))
        return w->HandleAllocated() && GetCapture() == w->handle_;
    return CaptureCtl() == this;
}

void TControl::SetMouseCapture(bool value) {
    if (MouseCapture() == value) return;
    if (value) {
        SetCaptureControl(this);
    } else {
        CaptureCtl() = nullptr;
        ReleaseCapture();
    }
}

void TControl::InvalidateImpl() {
    InvalidateControl(visible_, (controlStyle_ & csOpaque) != 0);
}

// The control is drawn on its parent's window, so its bounds, which are in the parent's client
// coordinates, are the area to invalidate. An opaque control skips the background erase because it
// paints its whole area, which avoids flicker. Before the parent has a handle there is nothing to
// repaint.
void TControl::InvalidateControl(bool isVisible, bool isOpaque) {
    if (!isVisible || !parent_ || !parent_->HandleAllocated()) return;
    RECT r = BoundsRect();
    InvalidateRect(parent_->handle_, &r, isOpaque ? FALSE : TRUE);
}

void TControl::Update() {
    if (parent_) parent_->Update();
}

void TControl::Repaint() {
    if (!visible_ || !parent_ || !parent_->HandleAllocated()) return;
    Invalidate();
    parent_->Update();
}

// The end of the parent's list is the front. From A, B, C, bringing A to the front gives B, C, A,
// and sending C to the back gives C, A, B.
void TControl::SetZOrder(bool topMost) {
    if (!parent_) return;
    auto& list = parent_->controls_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    if (topMost)
        list.push_back(this);
    else
        list.insert(list.begin(), this);
    // For a control with a window the list alone is not enough: the system keeps its own sibling
    // order, which has to match.
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
        SetWindowPos(w->handle_, topMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Invalidate();
    RequestAlign();
}

void TControl::BringToFront() {
    SetZOrder(true);
}
void TControl::SendToBack() {
    SetZOrder(false);
}

TCustomForm* TControl::GetParentForm() const {
    return fw::GetParentForm(this);
}

TComponent* TControl::GetParentComponent() const {
    return parent_;
}

void TControl::SetParentComponent(TComponent* value) {
    if (auto* w = dynamic_cast<TWinControl*>(value)) SetParent(w);
}

// Catches up on what was skipped while reading: inherited colour, font and hint setting, then the
// anchor baseline and alignment. The base call comes first, because UpdateAnchorRules and
// RequestAlign do nothing while csLoading is set.
void TControl::Loaded() {
    TComponent::Loaded();
    if (parent_) {
        if (parentColor_) {
            // Written directly, since SetColor would clear parentColor_.
            color_ = parent_->Color();
        }
        if (parentFont_) {
            inFontChange_ = true;
            font_->Assign(parent_->Font());
            inFontChange_ = false;
        }
        if (parentShowHint_) showHint_ = parent_->ShowHint();
        UpdateAnchorRules();
        RequestAlign();
    }
}

// Registers the properties and events under their streaming names. A Stored callback decides
// whether a value belongs in the stream, and SetDefault names the value that counts as unchanged.
void TControl::Publish(TPublisher<TControl>& p) {
    p.Object<TBasicAction>("Action", &TControl::Action, &TControl::SetAction);
    p.Int("Left", &TControl::Left, &TControl::SetLeft);
    p.Int("Top", &TControl::Top, &TControl::SetTop);
    p.Int("Width", &TControl::Width, &TControl::SetWidth);
    p.Int("Height", &TControl::Height, &TControl::SetHeight);
    // The client size follows from Width and Height, so it can be set by name but is not stored.
    // The cast is needed because ClientRect, on which it rests, is not const.
    p.Int(
         "ClientWidth", [](const TControl* c) { return const_cast<TControl*>(c)->ClientWidth(); },
         [](TControl* c, std::int64_t v) { c->SetClientWidth(static_cast<int>(v)); })
        .Stored = [](const TObject*) { return false; };
    p.Int(
         "ClientHeight", [](const TControl* c) { return const_cast<TControl*>(c)->ClientHeight(); },
         [](TControl* c, std::int64_t v) { c->SetClientHeight(static_cast<int>(v)); })
        .Stored = [](const TObject*) { return false; };
    p.Enum("Align", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"},
           &TControl::Align, &TControl::SetAlign)
        .SetDefault(alNone);
    p.Set("Anchors", {"akLeft", "akTop", "akRight", "akBottom"}, &TControl::Anchors, &TControl::SetAnchors)
        .SetDefault(akLeftTop);
    p.Object<TSizeConstraints>("Constraints", [](const TControl* c) { return c->Constraints(); });
    p.Bool("AutoSize", &TControl::AutoSize, &TControl::SetAutoSize).SetDefault(0);
    p.Bool("Visible", &TControl::Visible, &TControl::SetVisible).SetDefault(1);
    p.Bool("Enabled", &TControl::Enabled, &TControl::SetEnabled).SetDefault(1);
    auto& color = p.Int("Color", &TControl::Color, &TControl::SetColor);
    // Lets the colour be given by name. An unknown name returns false and leaves the output value
    // as it was.
    color.IdentToInt = [](const std::string& s, std::int64_t& v) {
        TColor c;
        if (!IdentToColor(s, c)) return false;
        v = c;
        return true;
    };
    color.IntToIdent = [](std::int64_t v, std::string& s) { return ColorToIdent(static_cast<TColor>(v), s); };
    // An inherited colour must not be stored: reading it back would go through SetColor and switch
    // ParentColor off. Font and ShowHint have the same condition for the same reason.
    color.Stored = [](const TObject* o) { return !static_cast<const TControl*>(o)->ParentColor(); };
    p.Bool("ParentColor", &TControl::ParentColor, &TControl::SetParentColor);
    p.Object<TFont>(
         "Font", [](const TControl* c) { return c->Font(); }, [](TControl* c, TFont* f) { c->SetFont(f); })
        .Stored = [](const TObject* o) { return !static_cast<const TControl*>(o)->ParentFont(); };
    p.Bool("ParentFont", &TControl::ParentFont, &TControl::SetParentFont);
    p.Str("Caption", &TControl::Caption, &TControl::SetCaption);
    p.Str("Text", &TControl::Text, &TControl::SetText).Stored = [](const TObject*) { return false; };
    p.Str("Hint", &TControl::Hint, &TControl::SetHint);
    p.Bool("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored = [](const TObject* o) {
        return !static_cast<const TControl*>(o)->ParentShowHint();
    };
    p.Bool("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).SetDefault(1);
    p.Object<TPopupMenu>(
        "PopupMenu", [](const TControl* c) { return c->PopupMenu(); },
        [](TControl* c, TPopupMenu* m) { c->SetPopupMenu(m); });
    p.Int("Cursor", &TControl::Cursor, &TControl::SetCursor).SetDefault(crDefault);
    p.Enum("BiDiMode", {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"},
           &TControl::BiDiMode, &TControl::SetBiDiMode)
        .SetDefault(bdLeftToRight);
    p.Bool("ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).SetDefault(1);
    p.Event<void(TObject*)>("OnClick", &TControl::OnClick, &TControl::OnClick);
    p.Event<void(TObject*)>("OnDblClick", &TControl::OnDblClick, &TControl::OnDblClick);
    p.Event<void(TObject*, TMouseButton, TShiftState, int, int)>("OnMouseDown", &TControl::OnMouseDown,
                                                                 &TControl::OnMouseDown);
    p.Event<void(TObject*, TShiftState, int, int)>("OnMouseMove", &TControl::OnMouseMove,
                                                   &TControl::OnMouseMove);
    p.Event<void(TObject*, TMouseButton, TShiftState, int, int)>("OnMouseUp", &TControl::OnMouseUp,
                                                                 &TControl::OnMouseUp);
    p.Event<void(TObject*)>("OnMouseEnter", &TControl::OnMouseEnter, &TControl::OnMouseEnter);
    p.Event<void(TObject*)>("OnMouseLeave", &TControl::OnMouseLeave, &TControl::OnMouseLeave);
    p.Event<void(TObject*)>("OnResize", &TControl::OnResize, &TControl::OnResize);
    p.Event<void(TObject*, POINT, bool&)>("OnContextPopup", &TControl::OnContextPopup,
                                          &TControl::OnContextPopup);
    p.Event<void(TObject*, int&, int&, bool&)>("OnCanResize", &TControl::OnCanResize, &TControl::OnCanResize);
    // Dragging and docking.
    p.Enum("DragMode", {"dmManual", "dmAutomatic"}, &TControl::DragMode, &TControl::SetDragMode)
        .SetDefault(dmManual);
    p.Enum("DragKind", {"dkDrag", "dkDock"}, &TControl::DragKind, &TControl::SetDragKind).SetDefault(dkDrag);
    p.Int("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).SetDefault(crDrag);
    p.Event<void(TObject*, TDragObject*&)>("OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
    p.Event<void(TObject*, TObject*, int, int, TDragState, bool&)>("OnDragOver", &TControl::OnDragOver,
                                                                   &TControl::OnDragOver);
    p.Event<void(TObject*, TObject*, int, int)>("OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
    p.Event<void(TObject*, TObject*, int, int)>("OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
    p.Event<void(TObject*, TDragDockObject*&)>("OnStartDock", &TControl::OnStartDock, &TControl::OnStartDock);
    p.Event<void(TObject*, TObject*, int, int)>("OnEndDock", &TControl::OnEndDock, &TControl::OnEndDock);
}

}  // namespace fw
