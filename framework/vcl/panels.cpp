/*
 * Draws a container panel with up to two nested bevels and a caption, and a separate bevel control
 * that paints a box, a frame or lines. Both use Frame3D, which shrinks the rectangle it is given,
 * so a panel's outer bevel, inner bevel and caption each take the space left by the one before.
 * Setters store a changed value and ask for a repaint, and Paint reads the fields later.
 * AdjustClientRect computes the same inset for the children as Paint uses up, so the two must stay
 * in step.
 */
#include "framework/vcl/panels.h"

namespace fw {

using namespace win;

// Draws nested one-pixel rectangles from the outside in, left and top in topColor, right and
// bottom in bottomColor. The caller's rect is changed to what remains inside: {0,0,10,10} with
// width 1 comes back as {1,1,9,9}. A width of 0 draws nothing and leaves rect as it was.
void Frame3D(TCanvas* canvas, RECT& rect, TColor topColor, TColor bottomColor, int width) {
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetStyle(psSolid);
    // A RECT's right and bottom lie one past the last pixel, while the lines below need the pixels
    // themselves. The same 1 is added back after the loop.
    rect.bottom -= 1;
    rect.right -= 1;
    for (int i = 0; i < width; ++i) {
        canvas->Pen()->SetColor(topColor);
        canvas->MoveTo(rect.left, rect.bottom);
        canvas->LineTo(rect.left, rect.top);
        canvas->LineTo(rect.right, rect.top);
        canvas->Pen()->SetColor(bottomColor);
        canvas->LineTo(rect.right, rect.bottom);
        // LineTo leaves out its end point, so the line runs to left - 1 to cover the bottom left
        // corner, which then ends up in bottomColor.
        canvas->LineTo(rect.left - 1, rect.bottom);
        InflateRect(&rect, -1, -1);
    }
    rect.bottom += 1;
    rect.right += 1;
}

// ---- TPanel ------------------------------------------------------------------------------------------

TPanel::TPanel(TComponent* owner) : TCustomControl(owner) {
    // Assigned rather than added, so this list replaces whatever flags the base constructor set.
    controlStyle_ = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque |
                    csDoubleClicks | csReplicatable;
    SetBounds(left_, top_, 185, 41);
    color_ = clBtnFace;
}

void TPanel::CreateParams(TCreateParams& p) {
    TCustomControl::CreateParams(p);
    if (borderStyle_ == bsSingle) {
        if (ctl3D_)
            p.ExStyle |= WS_EX_CLIENTEDGE;
        else
            p.Style |= WS_BORDER;
    }
    // Without these class styles Windows does not invalidate the whole client area on a resize.
    // That leaves the choice to fullRepaint_, which Dispatch checks on WM_SIZE.
    p.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Used by the bevel setters: a bevel change moves the edges that AdjustClientRect reports, so the
// children must be laid out again as well as the panel repainted.
void TPanel::Changed() {
    Realign();
    Invalidate();
}

void TPanel::SetBevelInner(TBevelCut v) {
    if (bevelInner_ != v) bevelInner_ = v, Changed();
}
void TPanel::SetBevelOuter(TBevelCut v) {
    if (bevelOuter_ != v) bevelOuter_ = v, Changed();
}
void TPanel::SetBevelWidth(int v) {
    if (bevelWidth_ != v) bevelWidth_ = v, Changed();
}
// Only the caption moves, so a repaint is enough and the children are not realigned.
void TPanel::SetAlignment(TAlignment v) {
    if (alignment_ != v) alignment_ = v, Invalidate();
}
// The border is a window style that CreateParams puts in, not something Paint draws, so the change
// goes through SetCreationSetting instead of Changed.
void TPanel::SetBorderStyle(TBorderStyle v) {
    SetCreationSetting(borderStyle_, v);
}

void TPanel::AdjustClientRect(RECT& rect) {
    TCustomControl::AdjustClientRect(rect);
    // Each bevel other than bvNone takes bevelWidth_ on every side, bvSpace included. With both
    // bevels present and a width of 2 the inset is 4, so {0,0,100,40} becomes {4,4,96,36}.
    int bevel = (bevelOuter_ != bvNone ? bevelWidth_ : 0) + (bevelInner_ != bvNone ? bevelWidth_ : 0);
    InflateRect(&rect, -bevel, -bevel);
}

void TPanel::Paint() {
    TCanvas* c = Canvas();
    RECT r{0, 0, ClientWidth(), ClientHeight()};
    c->Brush()->SetColor(color_);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
    // Picks the two edge colors as if light came from the top left: a lowered cut is dark at the
    // top and left, any other cut is light there. For bvSpace the callers replace both colors
    // afterwards.
    auto colors = [](TBevelCut cut, TColor& top, TColor& bottom) {
        top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
        bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
    };
    TColor top, bottom;
    if (bevelOuter_ != bvNone) {
        colors(bevelOuter_, top, bottom);
        // A space is drawn in the panel's own color, so it can't be seen, but Frame3D still
        // shrinks r by its width.
        if (bevelOuter_ == bvSpace) top = bottom = color_;
        Frame3D(c, r, top, bottom, bevelWidth_);
    }
    if (bevelInner_ != bvNone) {
        colors(bevelInner_, top, bottom);
        if (bevelInner_ == bvSpace) top = bottom = color_;
        Frame3D(c, r, top, bottom, bevelWidth_);
    }
    // By now r is the area inside the bevels, so the caption is aligned within that and not within
    // the whole client area.
    std::string text = Caption();
    if (!text.empty()) {
        c->Font()->Assign(font_.get());
        c->Brush()->SetStyle(bsClear);
        c->RequireHandle();  // select the panel's font before drawing through the raw context
        HDC dc = c->Handle();
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(enabled_ ? font_->Color() : clGrayText));
        // DT_VCENTER takes effect only together with DT_SINGLELINE. DT_NOPREFIX is not given, so
        // an & in the caption underlines the next character instead of being shown.
        UINT f = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
        f |= alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT;
        DrawText(dc, text.c_str(), -1, &r, f);
    }
}

void TPanel::Dispatch(TMessage& m) {
    // Paint draws the caption itself, so a new text needs a repaint.
    if (m.Msg == CM_TEXTCHANGED) Invalidate();
    // The bevel runs along the edges: a new size repaints the whole panel, so the edge where the
    // bevel was is not left behind (the window class repaints only what a size uncovers).
    if (m.Msg == WM_SIZE && fullRepaint_) Invalidate();
    TCustomControl::Dispatch(m);
}

void TPanel::Publish(TPublisher<TPanel>& p) {
    // The names stand in the order of the TBevelCut enumerators; keep the two lists in step. The
    // defaults below equal the initial values of the fields in the header.
    static const std::vector<std::string> cuts{"bvNone", "bvLowered", "bvRaised", "bvSpace"};
    p.Enum("BevelInner", cuts, &TPanel::BevelInner, &TPanel::SetBevelInner).SetDefault(bvNone);
    p.Enum("BevelOuter", cuts, &TPanel::BevelOuter, &TPanel::SetBevelOuter).SetDefault(bvRaised);
    p.Int("BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth).SetDefault(1);
    p.Enum("BorderStyle", {"bsNone", "bsSingle"}, &TPanel::BorderStyle, &TPanel::SetBorderStyle)
        .SetDefault(bsNone);
    p.Enum("Alignment", {"taLeftJustify", "taRightJustify", "taCenter"}, &TPanel::Alignment,
           &TPanel::SetAlignment)
        .SetDefault(taCenter);
    p.Bool("FullRepaint", &TPanel::FullRepaint, &TPanel::SetFullRepaint).SetDefault(1);
}

// ---- TBevel -------------------------------------------------------------------------------------------

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
    // Adds to the base class's flags, where TPanel replaces them.
    controlStyle_ |= csReplicatable;
    SetBounds(left_, top_, 50, 50);
}

void TBevel::SetShape(TBevelShape v) {
    if (shape_ != v) shape_ = v, Invalidate();
}
void TBevel::SetStyle(TBevelStyle v) {
    if (style_ != v) style_ = v, Invalidate();
}

// Paints the shape from two colors: c1 for the upper or left part and c2 for the lower or right
// part, swapped between lowered and raised. Nothing fills the background, so what lies between the
// lines is left untouched.
void TBevel::Paint() {
    TCanvas* c = Canvas();
    TColor c1 = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor c2 = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
    auto line = [c](TColor col, int x1, int y1, int x2, int y2) {
        c->Pen()->SetColor(col);
        c->MoveTo(x1, y1);
        c->LineTo(x2, y2);
    };
    c->Pen()->SetWidth(1);
    switch (shape_) {
        case bsBox: {
            RECT r{0, 0, width_, height_};
            Frame3D(c, r, c1, c2, 1);
            break;
        }
        case bsFrame: {
            // Two one-color rectangles, the second moved one pixel right and down, give the etched
            // look. For a 50 by 50 bevel the first covers pixels 0 to 48 and the second 1 to 49,
            // overwriting the first where they cross.
            RECT r{0, 0, width_ - 1, height_ - 1};
            Frame3D(c, r, c1, c1, 1);
            RECT r2{1, 1, width_, height_};
            Frame3D(c, r2, c2, c2, 1);
            break;
        }
        case bsTopLine:
            // The end coordinate is width_ because LineTo stops one pixel short, so the line fills
            // 0 to width_ - 1. The other line shapes rely on the same rule.
            line(c1, 0, 0, width_, 0);
            line(c2, 0, 1, width_, 1);
            break;
        case bsBottomLine:
            // The pair takes the last two rows: with a height of 50 these are 48 and 49.
            line(c1, 0, height_ - 2, width_, height_ - 2);
            line(c2, 0, height_ - 1, width_, height_ - 1);
            break;
        case bsLeftLine:
            line(c1, 0, 0, 0, height_);
            line(c2, 1, 0, 1, height_);
            break;
        case bsRightLine:
            line(c1, width_ - 2, 0, width_ - 2, height_);
            line(c2, width_ - 1, 0, width_ - 1, height_);
            break;
        case bsSpacer:
            break;
    }
}

void TBevel::Publish(TPublisher<TBevel>& p) {
    p.Enum("Shape",
           {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"},
           &TBevel::Shape, &TBevel::SetShape)
        .SetDefault(bsBox);
    p.Enum("Style", {"bsLowered", "bsRaised"}, &TBevel::Style, &TBevel::SetStyle).SetDefault(bsLowered);
}

}  // namespace fw
