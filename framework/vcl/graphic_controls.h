/// @file
/// Graphic controls: TShape (a filled figure with a pen and a brush), TImage (a picture, stretched,
/// centred or proportional; a stretched picture is kept scaled until its size or picture changes)
/// and TPaintBox (a canvas for OnPaint).
#pragma once

#include <memory>

#include "framework/vcl/controls.h"

namespace fw {

/// The figure a TShape draws.
enum TShapeType {
    stRectangle,    ///< A rectangle filling the control.
    stSquare,       ///< The largest square, centred.
    stRoundRect,    ///< A rectangle with rounded corners.
    stRoundSquare,  ///< A square with rounded corners.
    stEllipse,      ///< An ellipse filling the control.
    stCircle        ///< The largest circle, centred.
};

/// A figure (rectangle, square, rounded, ellipse, circle) outlined with a pen and filled with a brush.
class TShape : public TGraphicControl {
    FW_CLASS(TShape, TGraphicControl)
public:
    /// A shape owned by owner.
    explicit TShape(TComponent* owner);
    ~TShape() override;
    /// The figure drawn.
    TShapeType Shape() const { return shape_; }
    /// Sets the figure drawn.
    void SetShape(TShapeType v);
    /// The brush that fills the figure.
    TBrush* Brush() const { return brush_.get(); }
    /// Copies the brush's attributes.
    void SetBrush(TBrush* v) { brush_->Assign(v); }
    /// The pen that outlines the figure.
    TPen* Pen() const { return pen_.get(); }
    /// Copies the pen's attributes.
    void SetPen(TPen* v) { pen_->Assign(v); }
    /// Publishes the shape's properties for form descriptions.
    static void Publish(TPublisher<TShape>& p);

protected:
    void Paint() override;

private:
    void StyleChanged(TObject*) { Invalidate(); }
    TShapeType shape_ = stRectangle;
    std::unique_ptr<TBrush> brush_;
    std::unique_ptr<TPen> pen_;
};

/// A control that shows a picture: at its own size, centred, stretched or proportionally scaled, optionally
/// transparent.
class TImage : public TGraphicControl {
    FW_CLASS(TImage, TGraphicControl)
public:
    /// An image control owned by owner.
    explicit TImage(TComponent* owner);
    ~TImage() override;
    /// The picture shown.
    TPicture* Picture() const { return picture_.get(); }
    /// Copies a picture into the control.
    void SetPicture(TPicture* v) { picture_->Assign(v); }
    /// True when the picture is scaled to the control's size.
    bool Stretch() const { return stretch_; }
    /// Sets whether the picture is scaled to the control's size.
    void SetStretch(bool v);
    /// True when the picture is centred in the control.
    bool Center() const { return center_; }
    /// Sets whether the picture is centred.
    void SetCenter(bool v);
    /// True when scaling keeps the picture's proportions (a larger picture shrinks to fit even without
    /// Stretch).
    bool Proportional() const { return proportional_; }
    /// Sets whether a stretched picture keeps its proportions.
    void SetProportional(bool v);
    /// True when the picture's background colour is not drawn.
    bool Transparent() const { return transparent_; }
    /// Sets whether the picture's background colour is not drawn.
    void SetTransparent(bool v);
    /// Where the picture goes in the control.
    win::RECT DestRect() const;
    /// How many times the scaled copy was made (the cache at work).
    int ScaleCount() const { return scaleCount_; }
    /// Publishes the image's properties for form descriptions.
    static void Publish(TPublisher<TImage>& p);

protected:
    void Paint() override;
    bool CanAutoSize(int& newWidth, int& newHeight) override;

private:
    void PictureChanged(TObject*);
    std::unique_ptr<TPicture> picture_;
    std::unique_ptr<TBitmap> scaled_;
    win::SIZE scaledSize_{0, 0};
    bool stretch_ = false, center_ = false, proportional_ = false, transparent_ = false;
    int scaleCount_ = 0;
};

/// A control that is painted by its OnPaint handler on its Canvas.
class TPaintBox : public TGraphicControl {
    FW_CLASS(TPaintBox, TGraphicControl)
public:
    /// A paint box owned by owner.
    explicit TPaintBox(TComponent* owner);
    /// Raised to paint the control on Canvas.
    TNotifyEvent OnPaint;
    /// Publishes the paint box's properties for form descriptions.
    static void Publish(TPublisher<TPaintBox>& p);

protected:
    void Paint() override;
};

}  // namespace fw
