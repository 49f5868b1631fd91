/// @file
/// TPanel (a container with bevels, border and caption) and TBevel (a framed line or box).
#pragma once

#include "framework/vcl/stdctrls.h"

namespace fw {

/// The cut of a panel's bevel: none, lowered, raised, or a blank space.
enum TBevelCut {
    bvNone,     ///< No bevel.
    bvLowered,  ///< A sunken bevel.
    bvRaised,   ///< A raised bevel.
    bvSpace     ///< A blank space of the bevel's width.
};
/// The shape of a TBevel: a box, a frame, one line at a side, or an empty spacer.
enum TBevelShape {
    bsBox,         ///< A sunken or raised box.
    bsFrame,       ///< An etched frame.
    bsTopLine,     ///< A line at the top.
    bsBottomLine,  ///< A line at the bottom.
    bsLeftLine,    ///< A line at the left.
    bsRightLine,   ///< A line at the right.
    bsSpacer       ///< Nothing (keeps a space).
};
/// Whether a TBevel looks lowered or raised.
enum TBevelStyle {
    bsLowered,  ///< Sunken.
    bsRaised    ///< Raised.
};

/// A container with bevels, a border and a centred caption; its children sit inside the bevels.
class TPanel : public TCustomControl {
    FW_CLASS(TPanel, TCustomControl)
public:
    /// A panel owned by owner.
    explicit TPanel(TComponent* owner);
    /// The inner bevel.
    TBevelCut BevelInner() const { return bevelInner_; }
    /// Sets the inner bevel.
    void SetBevelInner(TBevelCut v);
    /// The outer bevel.
    TBevelCut BevelOuter() const { return bevelOuter_; }
    /// Sets the outer bevel.
    void SetBevelOuter(TBevelCut v);
    /// The width of each bevel in pixels.
    int BevelWidth() const { return bevelWidth_; }
    /// Sets the width of each bevel.
    void SetBevelWidth(int v);
    /// The border: bsSingle or bsNone.
    TBorderStyle BorderStyle() const { return borderStyle_; }
    /// Sets the border.
    void SetBorderStyle(TBorderStyle v);
    /// The alignment of the caption.
    TAlignment Alignment() const { return alignment_; }
    /// Sets the alignment of the caption.
    void SetAlignment(TAlignment v);
    /// True when a resize repaints the whole panel.
    bool FullRepaint() const { return fullRepaint_; }
    /// Sets whether a resize repaints the whole panel.
    void SetFullRepaint(bool v) { fullRepaint_ = v; }
    void AdjustClientRect(win::RECT& rect) override;
    void Dispatch(TMessage& m) override;
    /// Publishes the panel's properties for form descriptions.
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

/// A framed box or line drawn on the parent, to group or separate controls.
class TBevel : public TGraphicControl {
    FW_CLASS(TBevel, TGraphicControl)
public:
    /// A bevel owned by owner.
    explicit TBevel(TComponent* owner);
    /// The shape drawn.
    TBevelShape Shape() const { return shape_; }
    /// Sets the shape drawn.
    void SetShape(TBevelShape v);
    /// Lowered or raised.
    TBevelStyle Style() const { return style_; }
    /// Sets lowered or raised.
    void SetStyle(TBevelStyle v);
    /// Publishes the bevel's properties for form descriptions.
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
