/*
 * Paints a geometric figure, a picture and an area drawn by an event handler, each on its
 * control's canvas. Setters record a change and invalidate, and the later Paint works out the
 * coordinates from the fields. Edits to an owned pen, brush or picture arrive through the OnChange
 * handler hooked up in the constructor, so they lead to a repaint too. The picture control also
 * keeps a scaled bitmap between paints, which changes to the picture or its scaling discard and
 * Paint rebuilds on demand.
 */
#include "framework/vcl/graphic_controls.h"

#include <algorithm>

namespace fw {

using namespace win;

// ---- TShape ------------------------------------------------------------------------------------------

TShape::TShape(TComponent* owner)
    : TGraphicControl(owner), brush_(std::make_unique<TBrush>()), pen_(std::make_unique<TPen>()) {
    controlStyle_ |= csReplicatable;
    SetBounds(left_, top_, 65, 65);
    // SetBrush and SetPen only assign and do not invalidate, so the repaint depends on these two
    // handlers.
    brush_->OnChange = TNotifyEvent(this, &TShape::StyleChanged);
    pen_->OnChange = TNotifyEvent(this, &TShape::StyleChanged);
}

TShape::~TShape() = default;

void TShape::SetShape(TShapeType v) {
    if (shape_ != v) shape_ = v, Invalidate();
}

void TShape::Paint() {
    TCanvas* c = Canvas();
    c->Pen()->Assign(pen_.get());
    c->Brush()->Assign(brush_.get());
    int pw = pen_->Width();
    // The pen straddles the outline, so the figure is inset by half its width: a 65 pixel side
    // with a pen of 4 gives x = 2 and w = 62, and the stroke stays inside the control.
    int x = pw / 2, y = pw / 2;
    int w = width_ - pw + 1, h = height_ - pw + 1;
    // Width 0 would otherwise give w = width_ + 1, one pixel beyond the control.
    if (pw == 0) {
        w -= 1;
        h -= 1;
    }
    int s = std::min(w, h);
    // A 100 by 60 control with a pen of 1 gives s = 60 and x = 20, a square centred between 20 and
    // 80.
    if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
        x += (w - s) / 2;
        y += (h - s) / 2;
        w = h = s;
    }
    switch (shape_) {
        case stRectangle:
        case stSquare:
            c->Rectangle(x, y, x + w, y + h);
            break;
        case stRoundRect:
        case stRoundSquare:
            c->RoundRect(x, y, x + w, y + h, s / 4, s / 4);
            break;
        case stEllipse:
        case stCircle:
            c->Ellipse(x, y, x + w, y + h);
            break;
    }
}

void TShape::Publish(TPublisher<TShape>& p) {
    p.Enum("Shape", {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"},
           &TShape::Shape, &TShape::SetShape)
        .SetDefault(stRectangle);
    p.Object<TBrush>("Brush", &TShape::Brush, &TShape::SetBrush);
    p.Object<TPen>("Pen", &TShape::Pen, &TShape::SetPen);
}

// ---- TImage ------------------------------------------------------------------------------------------

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {
    controlStyle_ |= csReplicatable;
    SetBounds(left_, top_, 105, 105);
    picture_->OnChange = TNotifyEvent(this, &TImage::PictureChanged);
}

TImage::~TImage() = default;

void TImage::PictureChanged(TObject*) {
    // Paint checks the cached copy by size alone, so a new picture of the same size would show the
    // old one if this were not dropped.
    scaled_.reset();
    if (autoSize_ && picture_->Width() > 0 && picture_->Height() > 0)
        SetBounds(left_, top_, picture_->Width(), picture_->Height());
    if (TGraphic* g = picture_->Graphic()) {
        // Only true is passed on: a graphic that is transparent by itself stays so while the
        // control's flag is off.
        if (transparent_ != g->Transparent() && transparent_) g->SetTransparent(true);
    }
    Invalidate();
}

void TImage::SetStretch(bool v) {
    if (stretch_ != v) stretch_ = v, scaled_.reset(), Invalidate();
}
void TImage::SetCenter(bool v) {
    if (center_ != v) center_ = v, Invalidate();
}
void TImage::SetProportional(bool v) {
    if (proportional_ != v) proportional_ = v, scaled_.reset(), Invalidate();
}
void TImage::SetTransparent(bool v) {
    if (transparent_ == v) return;
    transparent_ = v;
    if (TGraphic* g = picture_->Graphic()) g->SetTransparent(v);
    scaled_.reset();
    Invalidate();
}

RECT TImage::DestRect() const {
    int pw = picture_->Width(), ph = picture_->Height();
    int cw = width_, ch = height_;
    int w = pw, h = ph;
    if (stretch_ || (proportional_ && (pw > cw || ph > ch))) {
        if (proportional_ && pw > 0 && ph > 0) {
            // Keep the aspect ratio: fit the larger relative side.
            if (static_cast<long long>(cw) * ph > static_cast<long long>(ch) * pw) {
                h = ch;
                w = static_cast<int>(static_cast<long long>(ch) * pw / ph);
            } else {
                // A 200 by 100 picture in a 105 by 105 control lands here, since 10500 is not
                // above 21000: w = 105 and h = 105 * 100 / 200 = 52.
                w = cw;
                h = static_cast<int>(static_cast<long long>(cw) * ph / pw);
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    int x = 0, y = 0;
    if (center_) {
        // A picture larger than the control gets a negative offset, which crops both sides about
        // evenly: (105 - 200) / 2 = -47.
        x = (cw - w) / 2;
        y = (ch - h) / 2;
    }
    return RECT{x, y, x + w, y + h};
}

void TImage::Paint() {
    TGraphic* g = picture_->Graphic();
    TCanvas* c = Canvas();
    if (!g || g->Empty()) return;
    RECT d = DestRect();
    int w = d.right - d.left, h = d.bottom - d.top;
    if (w <= 0 || h <= 0) return;
    bool scaledSize = w != g->Width() || h != g->Height();
    if (!scaledSize || transparent_ || g->Transparent()) {
        // Unscaled pictures and pictures with transparency are drawn as they are.
        if (scaledSize)
            c->StretchDraw(d, g);
        else
            c->Draw(d.left, d.top, g);
        return;
    }
    // A resized control needs no hook of its own, as the size comparison notices it at the next
    // paint.
    if (!scaled_ || scaledSize_.cx != w || scaledSize_.cy != h) {
        scaled_ = std::make_unique<TBitmap>();
        scaled_->SetPixelFormat(pf32bit);
        scaled_->SetSize(w, h);
        scaled_->Canvas()->StretchDraw(RECT{0, 0, w, h}, g);
        scaledSize_ = SIZE{w, h};
        ++scaleCount_;
    }
    c->Draw(d.left, d.top, scaled_.get());
}

bool TImage::CanAutoSize(int& newWidth, int& newHeight) {
    if (picture_->Width() <= 0 || picture_->Height() <= 0) return false;
    newWidth = picture_->Width();
    newHeight = picture_->Height();
    return true;
}

void TImage::Publish(TPublisher<TImage>& p) {
    p.Object<TPicture>("Picture", &TImage::Picture, &TImage::SetPicture);
    p.Bool("Stretch", &TImage::Stretch, &TImage::SetStretch).SetDefault(0);
    p.Bool("Center", &TImage::Center, &TImage::SetCenter).SetDefault(0);
    p.Bool("Proportional", &TImage::Proportional, &TImage::SetProportional).SetDefault(0);
    p.Bool("Transparent", &TImage::Transparent, &TImage::SetTransparent).SetDefault(0);
}

// ---- TPaintBox ---------------------------------------------------------------------------------------

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) {
    controlStyle_ |= csReplicatable;
    SetBounds(left_, top_, 105, 105);
}

void TPaintBox::Paint() {
    // The handler starts with the control's font and colour on the canvas, whatever an earlier
    // paint left there.
    Canvas()->Font()->Assign(font_.get());
    Canvas()->Brush()->SetColor(color_);
    OnPaint(this);
}

void TPaintBox::Publish(TPublisher<TPaintBox>& p) {
    p.Event<void(TObject*)>("OnPaint", &TPaintBox::OnPaint, &TPaintBox::OnPaint);
}

}  // namespace fw
