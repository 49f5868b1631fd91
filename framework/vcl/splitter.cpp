/*
 * Turns a mouse drag on a thin bar into a new size for the aligned control beside it. A left press
 * finds that control and records the start point, start size and upper limit. Moves clamp a wanted
 * size, let OnCanResize change or refuse it and keep it in newSize_. The release applies that
 * size, unless rsUpdate has already done so during the moves. The line feedback is drawn by
 * inverting pixels on the parent's window, so a shown line has to be inverted once more, over the
 * same rectangle, before the drag ends.
 */
#include "framework/vcl/splitter.h"

#include <algorithm>

#include "framework/rtl/free_watch.h"

namespace fw {

using namespace win;

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
    align_ = alLeft;
    SetBounds(left_, top_, 3, 100);
    cursor_ = crHSplit;
    controlStyle_ &= ~csClickEvents;
}

void TSplitter::Paint() {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(color_);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(RECT{0, 0, width_, height_});
}

int TSplitter::SizeOf(TControl* c) const {
    return (align_ == alLeft || align_ == alRight) ? c->Width() : c->Height();
}

TControl* TSplitter::FindControl() const {
    if (!parent_) return nullptr;
    // The visible control with the same alignment that touches the splitter on its near side.
    TControl* best = nullptr;
    // Larger than any real distance in pixels, so the first candidate found replaces it.
    int bestGap = 1 << 30;
    for (int i = 0; i < parent_->ControlCount(); ++i) {
        TControl* c = parent_->Controls(i);
        if (c == this || !c->Visible() || c->Align() != align_) continue;
        int gap = 0;
        switch (align_) {
            case alLeft:
                // With the splitter at 100, a control spanning 0 to 100 has gap 0 and one spanning
                // 0 to 60 has gap 40, so the first is chosen.
                gap = left_ - c->Left() - c->Width();
                break;
            case alRight:
                gap = c->Left() - (left_ + width_);
                break;
            case alTop:
                gap = top_ - c->Top() - c->Height();
                break;
            case alBottom:
                gap = c->Top() - (top_ + height_);
                break;
            default:
                return nullptr;
        }
        // A negative gap means the control overlaps the splitter or lies on its far side. On equal
        // gaps the earlier control in the parent's order stays.
        if (gap >= 0 && gap < bestGap) {
            bestGap = gap;
            best = c;
        }
    }
    return best;
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    control_ = FindControl();
    if (!control_) return;
    dragging_ = true;
    // Kept in the parent's coordinates, because x and y are relative to the splitter, which itself
    // moves during an rsUpdate drag.
    downPos_ = POINT{left_ + x, top_ + y};
    startSize_ = SizeOf(control_);
    // Room to grow: what the other controls of the parent leave, keeping MinSize for the client one.
    RECT cr = parent_->ClientRect();
    bool horz = align_ == alLeft || align_ == alRight;
    int total = horz ? cr.right - cr.left : cr.bottom - cr.top;
    int used = 0;
    // The splitter counts as used space too, while control_ is left out because its size is what
    // is being limited. With 400 in total, a splitter of 3, another panel of 97 and MinSize 30,
    // the limit is 400 - 100 - 30 = 270.
    for (int i = 0; i < parent_->ControlCount(); ++i) {
        TControl* c = parent_->Controls(i);
        if (!c->Visible() || c == control_) continue;
        TAlign a = c->Align();
        if (horz && (a == alLeft || a == alRight)) used += c->Width();
        if (!horz && (a == alTop || a == alBottom)) used += c->Height();
    }
    maxSize_ = std::max(0, total - used - minSize_);
    // A release without a move then finds no change and resizes nothing.
    newSize_ = startSize_;
    ShowLine(true);
}

// Shifts the splitter's present bounds by the change in size. Right and bottom controls grow
// toward the left and top, so going from 100 to 120 moves the line by -20 there.
win::RECT TSplitter::LineRect(int size) const {
    const int delta = size - startSize_;
    RECT r = BoundsRect();
    switch (align_) {
        case alLeft:
            OffsetRect(&r, delta, 0);
            break;
        case alRight:
            OffsetRect(&r, -delta, 0);
            break;
        case alTop:
            OffsetRect(&r, 0, delta);
            break;
        case alBottom:
            OffsetRect(&r, 0, -delta);
            break;
        default:
            break;
    }
    return r;
}

void TSplitter::ShowLine(bool show) {
    if (resizeStyle_ != rsLine && resizeStyle_ != rsPattern) return;
    const RECT wanted = LineRect(newSize_);
    // Nothing to do when the line already stands as wanted. Inverting again at the same place
    // would remove it.
    if (show == lineShown_ && (!show || EqualRect(&lineRect_, &wanted))) return;
    if (!parent_ || !parent_->HandleAllocated()) return;
    if (!lineBrush_) {
        if (resizeStyle_ == rsPattern) {
            // Every other pixel, as the platform's halftone brush.
            const WORD bits[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
            HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
            lineBrush_ = CreatePatternBrush(pattern);
            // The brush keeps its own copy of the pattern, so the bitmap can go at once.
            DeleteObject(pattern);
        } else {
            // A stock brush is not owned here, which is why EndLine deletes the brush just for
            // rsPattern.
            lineBrush_ = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        }
    }
    // A DC for each step, so the screen shows every step at once.
    const HWND h = parent_->Handle();
    HDC dc = GetDCEx(h, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_PARENTCLIP | DCX_LOCKWINDOWUPDATE);
    if (!dc) return;
    HGDIOBJ old = SelectObject(dc, lineBrush_);
    auto invert = [&](const RECT& r) {
        // PATINVERT combines brush and screen by exclusive or, so a second pass over the same
        // rectangle restores the pixels.
        PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATINVERT);
    };
    if (lineShown_) invert(lineRect_);  // takes the line away where it was
    lineShown_ = show;
    if (show) {
        lineRect_ = wanted;
        invert(lineRect_);
    }
    SelectObject(dc, old);
    ReleaseDC(h, dc);
}

// The line is taken away first, since that needs the brush it was drawn with. Clearing lineBrush_
// lets the next drag make one for the style then set.
void TSplitter::EndLine() {
    ShowLine(false);
    if (lineBrush_ && resizeStyle_ == rsPattern) DeleteObject(lineBrush_);
    lineBrush_ = nullptr;
}

void TSplitter::Apply(int size) {
    if (!control_) return;
    switch (align_) {
        case alLeft:
            control_->SetWidth(size);
            break;
        case alRight:
            // The outer edge stays in place: a control at 300 with width 100 that gets size 120
            // moves to 280 and still ends at 400.
            control_->SetBounds(control_->Left() + control_->Width() - size, control_->Top(), size,
                                control_->Height());
            break;
        case alTop:
            control_->SetHeight(size);
            break;
        case alBottom:
            control_->SetBounds(control_->Left(), control_->Top() + control_->Height() - size,
                                control_->Width(), size);
            break;
        default:
            break;
    }
    if (!control_->Visible() && size > 0) control_->SetVisible(true);
    if (parent_) parent_->Realign();
}

void TSplitter::MouseMove(TShiftState shift, int x, int y) {
    TGraphicControl::MouseMove(shift, x, y);
    if (!dragging_ || !control_) return;
    POINT p{left_ + x, top_ + y};
    int delta = 0;
    switch (align_) {
        case alLeft:
            delta = p.x - downPos_.x;
            break;
        case alRight:
            delta = downPos_.x - p.x;
            break;
        case alTop:
            delta = p.y - downPos_.y;
            break;
        case alBottom:
            delta = downPos_.y - p.y;
            break;
        default:
            break;
    }
    // A control that already exceeds maxSize_ may keep its start size but not grow: with start 300
    // and limit 270 the cap is 300.
    int size = std::min(startSize_ + delta, std::max(startSize_, maxSize_));
    // With MinSize 30 and AutoSnap on, 14 becomes 0 while 15 to 29 become 30. Without AutoSnap all
    // of them become 30.
    if (size < minSize_) size = autoSnap_ && size < minSize_ / 2 ? 0 : minSize_;
    bool accept = true;
    // The handler gets size by reference, and what it leaves there is used without another clamp.
    // A refusal keeps the last accepted newSize_.
    OnCanResize(this, size, accept);
    if (!accept) return;
    newSize_ = size;
    ShowLine(true);
    if (resizeStyle_ == rsUpdate && newSize_ != SizeOf(control_)) {
        int before = SizeOf(control_);
        Apply(newSize_);
        // The splitter moved with its control: the drag continues from the new place.
        int moved = SizeOf(control_) - before;
        // Start point and start size shift together, so one pointer position still gives one size.
        // With start point 100, start size 80 and the pointer at 110 the size is 90, and after the
        // shift to 110 and 90 it is still 90.
        if (align_ == alLeft) downPos_.x += moved, startSize_ += moved;
        if (align_ == alTop) downPos_.y += moved, startSize_ += moved;
        if (align_ == alRight) downPos_.x -= moved, startSize_ += moved;
        if (align_ == alBottom) downPos_.y -= moved, startSize_ += moved;
        OnMoved(this);
    }
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // OnMouseUp and OnMoved may free the splitter: nothing of it is touched after them.
    if (!Survives(this, [&] { TGraphicControl::MouseUp(button, shift, x, y); })) return;
    if (!dragging_) return;
    dragging_ = false;
    EndLine();
    // Worked out before Apply, which makes both sizes equal. With rsUpdate the moves have already
    // resized the control and raised OnMoved.
    const bool moved = control_ && resizeStyle_ != rsUpdate && newSize_ != SizeOf(control_);
    // Resizing the control aligns its siblings, whose OnResize may free the splitter too.
    if (moved && !Survives(this, [&] { Apply(newSize_); })) return;
    control_ = nullptr;
    if (moved) OnMoved(this);
}

void TSplitter::Publish(TPublisher<TSplitter>& p) {
    p.Int("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize).SetDefault(30);
    p.Enum("ResizeStyle", {"rsNone", "rsLine", "rsUpdate", "rsPattern"}, &TSplitter::ResizeStyle,
           &TSplitter::SetResizeStyle)
        .SetDefault(rsPattern);
    p.Bool("AutoSnap", &TSplitter::AutoSnap, &TSplitter::SetAutoSnap).SetDefault(1);
    p.Event<void(TObject*)>("OnMoved", &TSplitter::OnMoved, &TSplitter::OnMoved);
    p.Event<void(TObject*, int&, bool&)>("OnCanResize", &TSplitter::OnCanResize, &TSplitter::OnCanResize);
}

}  // namespace fw
