/*
 * Implements a button that is painted without a window of its own and can stay down as one of a
 * group. The mouse handlers and SetDown change pressed_ and down_, State turns these into one
 * drawing state, and Paint picks the edge, glyph image and offset from it. Groups have no object
 * of their own: UpdateExclusive finds the members by walking the parent's controls for the same
 * group index. Setters that change the look just invalidate, leaving all layout to Paint.
 */
#include "framework/vcl/speedbtn.h"

#include <algorithm>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/messages.h"

namespace fw {

using namespace win;

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), glyph_(std::make_unique<TBitmap>()) {
    SetBounds(0, 0, 23, 22);
    controlStyle_ = csCaptureMouse | csClickEvents | csDoubleClicks | csSetCaption;
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetGlyph(TBitmap* value) {
    glyph_->Assign(value);
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int value) {
    // Paint divides the strip's width by this number, so it must never be 0.
    value = std::clamp(value, 1, 4);
    if (numGlyphs_ == value) return;
    numGlyphs_ = value;
    Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout value) {
    if (layout_ == value) return;
    layout_ = value;
    Invalidate();
}

void TSpeedButton::SetMargin(int value) {
    // -1 is the value for centring; anything lower is ignored and the old margin stays.
    if (margin_ == value || value < -1) return;
    margin_ = value;
    Invalidate();
}

void TSpeedButton::SetSpacing(int value) {
    if (spacing_ == value) return;
    spacing_ = value;
    Invalidate();
}

void TSpeedButton::SetFlat(bool value) {
    if (flat_ == value) return;
    flat_ = value;
    Invalidate();
}

void TSpeedButton::SetGroupIndex(int value) {
    if (groupIndex_ == value) return;
    groupIndex_ = value;
    // If this button is down, those already down in the new group come up, and the group takes
    // over this button's AllowAllUp.
    UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool value) {
    if (allowAllUp_ == value) return;
    allowAllUp_ = value;
    UpdateExclusive();
}

void TSpeedButton::SetDown(bool value) {
    if (groupIndex_ == 0) value = false;  // only grouped buttons stay down
    if (down_ == value) return;
    // The value differs from down_ at this point, so a button that is down is being asked to come
    // up.
    if (down_ && !allowAllUp_) return;  // the last button down of its group stays down
    down_ = value;
    Invalidate();
    if (down_) UpdateExclusive();
}

// Tells the other buttons of the group (same parent, same GroupIndex) that this one went down,
// and shares AllowAllUp with them.
void TSpeedButton::UpdateExclusive() {
    if (groupIndex_ == 0 || !Parent()) return;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
        if (!other || other == this || other->groupIndex_ != groupIndex_) continue;
        if (down_ && other->down_) {
            // Written directly because SetDown would refuse to let the button up while its
            // allowAllUp_ is false. It also avoids a further walk through the group.
            other->down_ = false;
            other->Invalidate();
        }
        other->allowAllUp_ = allowAllUp_;
    }
}

// The order decides which state wins: disabled hides the rest, and a button held down in its group
// shows as bsDown while the mouse presses it again.
TButtonState TSpeedButton::State() const {
    if (!Enabled()) return bsDisabled;
    if (pressed_) return bsDown;
    if (down_) return bsExclusive;
    return bsUp;
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // OnMouseDown may free the button.
    if (!Survives(this, [&] { TGraphicControl::MouseDown(button, shift, x, y); })) return;
    // Tested after the base call, so a handler that disables the button also prevents the press.
    if (button != mbLeft || !Enabled()) return;
    pressed_ = true;
    Invalidate();
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    const bool wasPressed = pressed_;
    pressed_ = false;
    // Releasing outside the button cancels the press. For a width of 23 the valid x values are 0
    // to 22.
    const bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
    if (wasPressed && inside && button == mbLeft) {
        // A button that is down comes up again only with AllowAllUp; otherwise the click leaves it
        // down.
        if (groupIndex_ != 0) {
            if (!down_)
                SetDown(true);
            else if (allowAllUp_)
                SetDown(false);
        }
    }
    Invalidate();
    // Called last, so its handlers see the new Down value and nothing here touches the button
    // afterwards.
    TGraphicControl::MouseUp(button, shift, x, y);
}

void TSpeedButton::Click() {
    TGraphicControl::Click();
}

void TSpeedButton::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case CM_MOUSEENTER:
            mouseIn_ = true;
            // The mouse position affects the drawing of a flat button only. mouseIn_ is still
            // recorded for the others, so it is right if Flat is set later.
            if (flat_) Invalidate();
            break;
        case CM_MOUSELEAVE:
            mouseIn_ = false;
            if (flat_) Invalidate();
            break;
        default:
            break;
    }
    TGraphicControl::Dispatch(m);
}

void TSpeedButton::Paint() {
    TCanvas* c = Canvas();
    RECT r{0, 0, Width(), Height()};
    const TButtonState st = State();
    const bool sunk = st == bsDown || st == bsExclusive;
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(r);
    // A flat button gets an edge only while it is sunk or under the mouse, and then a thinner one.
    // BF_ADJUST is not given, so r keeps its size.
    if (!flat_ || sunk || mouseIn_) {
        UINT edge = sunk ? (flat_ ? BDR_SUNKENOUTER : EDGE_SUNKEN) : (flat_ ? BDR_RAISEDINNER : EDGE_RAISED);
        DrawEdge(c->Handle(), &r, edge, BF_RECT);
    }
    // Glyph and caption move one pixel right and down together when the button is sunk.
    const int shift = sunk ? 1 : 0;
    // The glyph for the state: up, disabled, down, exclusive; missing ones fall back to up.
    int gw = 0, gh = 0, index = 0;
    if (!glyph_->Empty()) {
        // A strip 64 pixels wide with 4 images gives 16 each, so index 3 is copied from x 48 to
        // 64.
        gw = glyph_->Width() / numGlyphs_;
        gh = glyph_->Height();
        index = st == bsDisabled ? 1 : st == bsDown ? 2 : st == bsExclusive ? 3 : 0;
        if (index >= numGlyphs_) index = 0;
    }
    const std::string caption = Caption();
    SIZE ts{0, 0};
    if (!caption.empty()) {
        // The font must be set before measuring, or the size would not match the text drawn below.
        c->Font()->Assign(Font());
        ts = SIZE{c->TextWidth(caption), c->TextHeight(caption)};
    }
    const bool horizontal = layout_ == blGlyphLeft || layout_ == blGlyphRight;
    // Spacing counts only when there are both a glyph and a caption to separate.
    const int gap = (gw > 0 && !caption.empty()) ? spacing_ : 0;
    const int total = horizontal ? gw + gap + ts.cx : gh + gap + ts.cy;
    const int extent = horizontal ? Width() : Height();
    // Centres glyph, gap and caption as one block. With a width of 80, a 16 pixel glyph, a gap of
    // 4 and a 30 pixel caption the total is 50 and start is 15: the glyph goes to 15 and the
    // caption to 35, or with the glyph on the right the caption to 15 and the glyph to 49.
    int start = margin_ < 0 ? (extent - total) / 2 : margin_;
    POINT g{}, t{};
    if (horizontal) {
        const bool glyphFirst = layout_ == blGlyphLeft;
        g.x = glyphFirst ? start : start + ts.cx + gap;
        t.x = glyphFirst ? start + gw + gap : start;
        g.y = (Height() - gh) / 2;
        t.y = (Height() - ts.cy) / 2;
    } else {
        const bool glyphFirst = layout_ == blGlyphTop;
        g.y = glyphFirst ? start : start + ts.cy + gap;
        t.y = glyphFirst ? start + gh + gap : start;
        g.x = (Width() - gw) / 2;
        t.x = (Width() - ts.cx) / 2;
    }
    if (gw > 0) {
        RECT src{index * gw, 0, index * gw + gw, gh};
        RECT dst{g.x + shift, g.y + shift, g.x + shift + gw, g.y + shift + gh};
        c->CopyRect(dst, glyph_->Canvas(), src);
    }
    if (!caption.empty()) {
        c->Brush()->SetStyle(bsClear);
        // Changes the color of the canvas font and not its size, so the measured extent still
        // holds.
        c->Font()->SetColor(st == bsDisabled ? clGrayText : Font()->Color());
        c->TextOut(t.x + shift, t.y + shift, caption);
    }
}

void TSpeedButton::Publish(TPublisher<TSpeedButton>& p) {
    // GroupIndex comes before Down because SetDown turns true into false while the group is 0. The
    // defaults equal the initial field values in the header.
    p.Int("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).SetDefault(0);
    p.Bool("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).SetDefault(0);
    p.Bool("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).SetDefault(0);
    p.Bool("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).SetDefault(0);
    p.Object<TBitmap>("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
    p.Int("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).SetDefault(1);
    p.Int("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin).SetDefault(-1);
    p.Int("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).SetDefault(4);
}

}  // namespace fw
