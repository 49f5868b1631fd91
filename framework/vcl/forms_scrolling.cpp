/*
 * Gives a window control two scroll bars whose ranges can follow its child controls. Layout,
 * window creation and WM_SIZE lead to UpdateScrollBars, which recalculates the ranges if
 * autoScroll_ is on and then updates both bars. Scroll messages, the wheel and ScrollInView change
 * the bar positions, and AdjustClientRect shifts the layout rectangle by them. Scroll boxes add an
 * optional border, and frames add resource loading and the listing of their parentless components.
 */
#include "framework/vcl/forms.h"

#include <algorithm>

#include "framework/rtl/formstream.h"
#include "framework/rtl/free_watch.h"

namespace fw {

using namespace win;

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
        // CalcAutoRange does nothing once autoScroll_ is off, so the last automatic ranges have to
        // be cleared here.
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
        // Child positions are relative to the scrolled view, so the scroll position is added back:
        // Left 50, Width 100 and position 30 give 180. An alTop or alBottom child does not count
        // for the width, nor an alLeft or alRight child for the height, since alignment stretches
        // them to the client area in that direction.
        if (c->Align() == alNone || c->Align() == alLeft || c->Align() == alRight)
            right = std::max(right, c->Left() + c->Width() + horz_->ScrollPos());
        if (c->Align() == alNone || c->Align() == alTop || c->Align() == alBottom)
            bottom = std::max(bottom, c->Top() + c->Height() + vert_->ScrollPos());
    }
    // The margin is added only when some child counts; otherwise the range is 0.
    horz_->range_ = right > 0 ? right + horz_->margin_ : 0;
    vert_->range_ = bottom > 0 ? bottom + vert_->margin_ : 0;
}

void TScrollingWinControl::UpdateScrollBars() {
    // A minimized window has no client area to scroll: it gets no bars, which it would otherwise
    // still have for a moment when restored, with its controls laid out beside them.
    if (updatingBars_ || !HandleAllocated() || HasState(csLoading) || IsIconic(GetAncestor(handle_, GA_ROOT)))
        return;
    // Showing a bar resizes the client area: a handler of that resize (the program's WindowProc)
    // may free the control, which Free leaves to the message loop; a plain delete cannot be
    // survived in the bars' work, and stops a build with checks at once.
    const TDispatchHold hold(this, true);
    // Showing a bar can send WM_SIZE, which calls this method again; the flag makes that inner
    // call return at once. It must be reset on the exception path too, or the bars would never
    // update again.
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
    // Scrolling to position 30 moves the layout origin to -30, so aligned children move with the
    // content.
    OffsetRect(&rect, -horz_->ScrollPos(), -vert_->ScrollPos());
}

void TScrollingWinControl::AlignControls(TControl* control, RECT& rect) {
    TWinControl::AlignControls(control, rect);
    UpdateScrollBars();
}

// UpdateScrollBars does nothing without a handle, so ranges and settings changed earlier reach the
// bars here.
void TScrollingWinControl::CreateWnd() {
    TWinControl::CreateWnd();
    UpdateScrollBars();
}

void TScrollingWinControl::ScrollInView(TControl* control) {
    if (!control || !ContainsControl(control) || control == this) return;
    RECT r = control->BoundsRect();
    // Into this control's client coordinates.
    for (TWinControl* p = control->Parent(); p && p != this; p = p->Parent())
        OffsetRect(&r, p->Left(), p->Top());
    RECT cr = ClientRect();
    // The min keeps the near edge in view when the control is larger than the client area. With a
    // client width of 200, a control from 180 to 260 scrolls by 60, while one from 50 to 400
    // scrolls by 50, not 200, and ends with its left edge at 0.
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
            // A zero LParam means the window's own bar. A nonzero one is the handle of a separate
            // scroll bar control, and that message goes on to the base class.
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
            // Handling the resize may free this control, so no member is touched unless it
            // survived.
            if (!Survives(this, [&] { TWinControl::Dispatch(m); })) return;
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
                // A positive delta, the wheel turned away from the user, lowers the position. One
                // notch of 120 with an increment of 8 moves 120 * 3 * 8 / 120 = 24. Multiplying
                // before dividing lets a partial delta of 40 still move 8.
                bar->SetPosition(bar->Position() - delta * 3 * bar->Increment() / WHEEL_DELTA);
                m.Result = 1;
                return;
            }
            m.Result = parent_ != nullptr ? parent_->Perform(WM_MOUSEWHEEL, m.WParam, m.LParam) : 0;
            return;
        }
        default:
            break;
    }
    TWinControl::Dispatch(m);
}

void TScrollingWinControl::Publish(TPublisher<TScrollingWinControl>& p) {
    p.Bool("AutoScroll", &TScrollingWinControl::AutoScroll, &TScrollingWinControl::SetAutoScroll);
    p.Object<TControlScrollBar>("HorzScrollBar",
                                [](const TScrollingWinControl* c) { return c->HorzScrollBar(); });
    p.Object<TControlScrollBar>("VertScrollBar",
                                [](const TScrollingWinControl* c) { return c->VertScrollBar(); });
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
    // The border is part of the window styles set in CreateParams, so the window is created again
    // to apply it.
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

// A false result from the loading raises EResNotFound with the name of the actual class.
void TCustomFrame::InitFrame() {
    if (!InitInheritedComponent(this, TFrame::StaticClass()))
        throw EResNotFound(Format("Resource %s not found", {ClassName()}));
}

void TCustomFrame::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    TWinControl::GetChildren(proc, root);
    // Only when the frame itself is the root are its owned components without a parent added;
    // those with a parent are skipped, since they are listed through that parent.
    if (root == this)
        for (int i = 0; i < ComponentCount(); ++i) {
            TComponent* c = Components(i);
            if (!c->HasParent()) proc(c);
        }
}

void TFrame::Publish(TPublisher<TFrame>&) {}

}  // namespace fw
