/// @file
/// Graphic controls: TShape (a filled figure with a pen and a brush), TImage (a picture, stretched,
/// centred or proportional; a stretched picture is kept scaled until its size or picture changes)
/// and TPaintBox (a canvas for OnPaint).
#pragma once

#include <memory>

#include "framework/vcl/controls.h"

namespace fw {

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
    FW_CLASS(TShape, TGraphicControl)
public:
    explicit TShape(TComponent* owner);
    ~TShape() override;
    TShapeType Shape() const { return shape_; }
    void SetShape(TShapeType v);
    TBrush* Brush() const { return brush_.get(); }
    void SetBrush(TBrush* v) { brush_->Assign(v); }
    TPen* Pen() const { return pen_.get(); }
    void SetPen(TPen* v) { pen_->Assign(v); }
    static void Publish(TPublisher<TShape>& p);

protected:
    void Paint() override;

private:
    void StyleChanged(TObject*) { Invalidate(); }
    TShapeType shape_ = stRectangle;
    std::unique_ptr<TBrush> brush_;
    std::unique_ptr<TPen> pen_;
};

class TImage : public TGraphicControl {
    FW_CLASS(TImage, TGraphicControl)
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    TPicture* Picture() const { return picture_.get(); }
    void SetPicture(TPicture* v) { picture_->Assign(v); }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);
    bool Center() const { return center_; }
    void SetCenter(bool v);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    /// Where the picture goes in the control.
    win::RECT DestRect() const;
    /// How many times the scaled copy was made (the cache at work).
    int ScaleCount() const { return scaleCount_; }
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

class TPaintBox : public TGraphicControl {
    FW_CLASS(TPaintBox, TGraphicControl)
public:
    explicit TPaintBox(TComponent* owner);
    TNotifyEvent OnPaint;
    static void Publish(TPublisher<TPaintBox>& p);

protected:
    void Paint() override;
};

}  // namespace fw
