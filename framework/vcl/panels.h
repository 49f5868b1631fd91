/// @file
/// TPanel (a container with bevels, border and caption) and TBevel (a framed line or box).
#pragma once

#include "framework/vcl/stdctrls.h"

namespace fw {

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TPanel : public TCustomControl {
    FW_CLASS(TPanel, TCustomControl)
public:
    explicit TPanel(TComponent* owner);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut v);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut v);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int v);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    bool FullRepaint() const { return fullRepaint_; }
    void SetFullRepaint(bool v) { fullRepaint_ = v; }
    void AdjustClientRect(win::RECT& rect) override;
    void Dispatch(TMessage& m) override;
    static void Publish(TPublisher<TPanel>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;

private:
    void Changed();
    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    TBorderStyle borderStyle_ = bsNone;
    TAlignment alignment_ = taCenter;
    bool fullRepaint_ = true;
};

class TBevel : public TGraphicControl {
    FW_CLASS(TBevel, TGraphicControl)
public:
    explicit TBevel(TComponent* owner);
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape v);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle v);
    static void Publish(TPublisher<TBevel>& p);

protected:
    void Paint() override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

/// Draws a 3-D frame of `width` pixels inside `rect` and shrinks `rect` by it.
void Frame3D(TCanvas* canvas, win::RECT& rect, TColor topColor, TColor bottomColor, int width);

}  // namespace fw
