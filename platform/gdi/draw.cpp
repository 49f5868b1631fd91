// Lines and shapes, rectangle fills and region painting.
#include <algorithm>
#include <cmath>

#include "platform/gdi/gdi_internal.h"

namespace win::gdi {

namespace {

// Drawing calls become sets of pixels held as regions, which are then painted with a pen colour, a
// brush or an inverting operation. The drawing entry points find the DC under the shared lock and
// shift the caller's coordinates into surface coordinates before building any shape. Thin lines
// are walked pixel by pixel in Stroke and gathered by PixelRegion, while wide pens and closed
// shapes are built by combining whole regions. Closed shapes go through DrawClosedShape, which
// fills the interior before it paints the outline. The current position in the DC stays in the
// caller's coordinates and links MoveToEx, LineTo and PolylineTo.
constexpr double kPi = 3.14159265358979323846;

// Region of a set of pixels.
RegionData PixelRegion(std::vector<POINT>& px) {
    // Sorts the caller's vector in place, by row and then by column, because the loop below finds
    // rows and runs by looking at neighbours alone. The builder receives its rows from top to
    // bottom for the same reason.
    std::sort(px.begin(), px.end(),
              [](const POINT& a, const POINT& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    RegionBuilder builder;
    // Flat list of start and end columns, the end excluded. Pixels at x = 3, 4, 4, 7 give 3, 5, 7,
    // 8: the 4 extends the first run, its duplicate changes nothing, and 7 opens a new run.
    std::vector<int> spans;
    std::size_t i = 0;
    while (i < px.size()) {
        int y = px[i].y;
        spans.clear();
        while (i < px.size() && px[i].y == y) {
            int x = px[i].x;
            if (!spans.empty() && spans.back() >= x) {
                spans.back() = std::max(spans.back(), x + 1);
            } else {
                spans.push_back(x);
                spans.push_back(x + 1);
            }
            ++i;
        }
        builder.AddRow(y, spans);
    }
    return builder.Finish();
}

// Dash pattern of a cosmetic pen (on, off, on, off ...), empty for solid.
std::vector<int> DashPattern(const PenObj& pen) {
    switch (pen.style & PS_STYLE_MASK) {
        case PS_DASH:
            return {18, 6};
        case PS_DOT:
            return {3, 3};
        case PS_DASHDOT:
            return {9, 6, 3, 6};
        case PS_DASHDOTDOT:
            return {9, 3, 3, 3, 3, 3};
        case PS_ALTERNATE:
            return {1, 1};
        case PS_USERSTYLE: {
            std::vector<int> v;
            // The cap of 1000 is applied while the value is still unsigned, so a huge DWORD cannot
            // turn negative in the cast to int.
            for (DWORD d : pen.userStyle) v.push_back(static_cast<int>(std::min<DWORD>(d, 1000)));
            bool any = false;
            for (int d : v) any = any || d > 0;
            // A user style made of zeros alone has no visible dash, so it is returned as empty and
            // the pen draws solid.
            return any ? v : std::vector<int>{};
        }
        default:
            return {};
    }
}

// Collects the pixels of a one-pixel line, split into dash pixels (`on`) and gap pixels (`off`).
// One object serves a whole polyline, so the dash position carries over from one segment to the
// next. Whoever sets `dash` must also set `dashLeft` to its first entry before the first pixel, or
// the first dash is cut to a single pixel.
struct Stroke {
    std::vector<POINT> on, off;
    std::vector<int> dash;
    std::size_t dashIndex = 0;
    int dashLeft = 0;
    bool dashOn = true;

    // Pixels outside `keep` (the clip box) are walked, so dashes keep their phase, but not kept.
    RECT keep{-kCoordLimit, -kCoordLimit, kCoordLimit, kCoordLimit};
    bool Kept(int x, int y) const {
        return x >= keep.left && x < keep.right && y >= keep.top && y < keep.bottom;
    }

    void Pixel(int x, int y) {
        if (dash.empty()) {
            if (Kept(x, y)) on.push_back({x, y});
            return;
        }
        // The pixel is filed under the current dash state first and the counter moves afterwards,
        // kept or not. With the pattern 3, 3 the first three pixels go to `on`, the next three to
        // `off`, and index 0 then starts again.
        if (Kept(x, y)) (dashOn ? on : off).push_back({x, y});
        if (--dashLeft <= 0) {
            dashIndex = (dashIndex + 1) % dash.size();
            dashLeft = dash[dashIndex];
            dashOn = (dashIndex % 2) == 0;
        }
    }
    RECT limit{-kCoordLimit, -kCoordLimit, kCoordLimit,
               kCoordLimit};  // pixels that matter (clip box + margin)

    // Bresenham from a to b, the end point excluded. Far outside the limit box the segment is first
    // cut to it, so that absurd coordinates cost nothing.
    void Line(POINT a, POINT b) {
        if (dash.empty() && (a.x == b.x || a.y == b.y)) {  // solid and straight: only the kept pixels
            AxisLine(a, b);
            return;
        }
        auto inside = [&](POINT p) {
            return p.x >= limit.left && p.x < limit.right && p.y >= limit.top && p.y < limit.bottom;
        };
        if (!inside(a) || !inside(b)) {
            double t0 = 0, t1 = 1, x0 = a.x, y0 = a.y, ddx = static_cast<double>(b.x) - a.x,
                   ddy = static_cast<double>(b.y) - a.y;
            // One step of parametric clipping: t0 and t1 bound the part of the segment still
            // inside, as fractions of its length. A negative p means the segment enters across
            // this edge and can raise t0; a positive p means it leaves and can lower t1. From x =
            // -10000 to 10000 with the left limit at -4096, p is -20000 and q is -5904, so t0
            // becomes 0.2952, which is x = -4096.
            auto clipEdge = [&](double p, double q) {
                // The segment runs parallel to this edge, so there is nothing to divide by; it
                // lies wholly on one side and q tells which.
                if (p == 0) return q >= 0;
                double r = q / p;
                if (p < 0) {
                    if (r > t1) return false;
                    if (r > t0) t0 = r;
                } else {
                    if (r < t0) return false;
                    if (r < t1) t1 = r;
                }
                return true;
            };
            // The limit box excludes its right and bottom, hence the extra 1 to get the last
            // column and row that still count. A segment that misses the box ends here without a
            // pixel.
            if (!clipEdge(-ddx, x0 - limit.left) || !clipEdge(ddx, limit.right - 1 - x0) ||
                !clipEdge(-ddy, y0 - limit.top) || !clipEdge(ddy, limit.bottom - 1 - y0))
                return;
            POINT na{static_cast<LONG>(std::lround(x0 + t0 * ddx)),
                     static_cast<LONG>(std::lround(y0 + t0 * ddy))};
            POINT nb{static_cast<LONG>(std::lround(x0 + t1 * ddx)),
                     static_cast<LONG>(std::lround(y0 + t1 * ddy))};
            // When the far end was cut, b is an inner point of the original line and not its
            // excluded end. RawLine leaves b out, so it is added by hand below. An uncut end stays
            // excluded.
            bool endCut = t1 < 1;
            a = na;
            b = nb;
            if (endCut) {
                RawLine(a, b);
                Pixel(b.x, b.y);
                return;
            }
        }
        RawLine(a, b);
    }
    // A horizontal or vertical solid line, the end point excluded, walked only where it is kept.
    void AxisLine(POINT a, POINT b) {
        if (a.x == b.x && a.y == b.y) return;
        const bool horizontal = a.y == b.y;
        const long long fixed = horizontal ? a.y : a.x;
        if (fixed < (horizontal ? keep.top : keep.left) || fixed >= (horizontal ? keep.bottom : keep.right))
            return;
        const long long from = horizontal ? a.x : a.y, to = horizontal ? b.x : b.y;  // `to` excluded
        // Puts the range in ascending order whichever way the line runs, still without `to`. From
        // 2 to 5 gives 2..4, and from 5 to 2 gives 3..5. The 64-bit type keeps the plus and minus
        // one from overflowing at the extremes.
        long long lo = from < to ? from : to + 1, hi = from < to ? to - 1 : from;    // inclusive
        // Cutting the range to the kept box before the loop bounds the work by the size of that
        // box, however long the line is.
        lo = std::max<long long>(lo, horizontal ? keep.left : keep.top);
        hi = std::min<long long>(hi, (horizontal ? keep.right : keep.bottom) - 1);
        for (long long v = lo; v <= hi; ++v) {
            if (horizontal)
                on.push_back({static_cast<LONG>(v), static_cast<LONG>(fixed)});
            else
                on.push_back({static_cast<LONG>(fixed), static_cast<LONG>(v)});
        }
    }
    // Integer line walk in which dy is held negative and err balances the two axes. From (0,0) to
    // (3,1) err starts at 2 and the pixels are (0,0), (1,0), (2,1); the loop stops on reaching
    // (3,1) without placing it. Equal end points give no pixel.
    void RawLine(POINT a, POINT b) {
        int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
        int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
        int err = dx + dy;
        int x = a.x, y = a.y;
        while (x != b.x || y != b.y) {
            Pixel(x, y);
            // Both tests below must use the error as it was before either step, so that one pass
            // can move in x and y together and make a diagonal step.
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }
};

// Region covered by a wide pen along a polyline (surface coordinates): round joins and caps.
RegionData WideLineRegion(const std::vector<POINT>& pts, int width, int rowMin, int rowMax) {
    RegionData out;
    double half = width / 2.0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        // The half moves each point from the corner of its pixel to the centre, so the pen's width
        // is spread around the middle of the pixel.
        double ax = pts[i].x + 0.5, ay = pts[i].y + 0.5, bx = pts[i + 1].x + 0.5, by = pts[i + 1].y + 0.5;
        double len = std::hypot(bx - ax, by - ay);
        // Repeated points have no direction and would divide by zero. They need no quad, as the
        // discs added below cover them.
        if (len > 0) {
            // (nx, ny) is perpendicular to the segment and half a pen width long; adding and
            // subtracting it at both ends gives the four corners. For a horizontal segment at y =
            // 10 with width 3, the long sides fall at 12 and 9.
            double nx = -(by - ay) / len * half, ny = (bx - ax) / len * half;
            auto pt = [](double x, double y) {
                return POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
            };
            POINT q[4] = {pt(ax + nx, ay + ny), pt(bx + nx, by + ny), pt(bx - nx, by - ny),
                          pt(ax - nx, ay - ny)};
            INT four = 4;
            out = RegionData::Combine(out, PolygonRegion(q, &four, 1, WINDING, rowMin, rowMax), RGN_OR);
        }
    }
    // A disc of the pen's diameter on every point rounds both the joins and the ends. With width 3
    // the disc at (10,10) has the box 9 to 12 in both directions, which matches the quad's sides.
    int a = width / 2;
    for (const POINT& p : pts) {
        out = RegionData::Combine(
            out, EllipseRegion(p.x - a, p.y - a, p.x - a + width, p.y - a + width, rowMin, rowMax), RGN_OR);
    }
    return out;
}

bool PenUsable(const PenObj& pen) {
    return (pen.style & PS_STYLE_MASK) != PS_NULL;
}

// Holds the width between 1 and 4096. A null pen also gets at least 1 here, so callers have to ask
// PenUsable before they draw an outline.
int PenWidth(const PenObj& pen) {
    return pen.width < 1 ? 1 : std::min(pen.width, 4096);
}

// Takes the DC's current raster operation, so pen output mixes with the surface the way the caller
// selected. The mask leaves just the three colour bytes.
Paint SolidPaint(DCObj& dc, COLORREF c) {
    Paint p;
    p.mode = Paint::Mode::Solid;
    p.color = PixelFromColor(c & 0xFFFFFF);
    p.rop2 = dc.st.rop2;
    return p;
}

// Strokes a polyline of surface points with the DC's pen.
void StrokePolyline(DCObj& dc, const std::vector<POINT>& pts, bool closed) {
    const PenObj& pen = *dc.st.pen;
    if (!PenUsable(pen) || pts.empty()) return;
    std::vector<POINT> path = pts;
    if (closed && path.size() > 1) path.push_back(path.front());
    int w = PenWidth(pen);
    if (w > 1) {
        // The row range is widened by the pen width so that parts of the line just outside the
        // clip box, whose thickness reaches into it, are still built.
        RECT box = dc.Clip().Box();
        PaintRegion(dc, WideLineRegion(path, w, box.top - w, box.bottom + w),
                    SolidPaint(dc, PenColor(dc, pen)));
        return;
    }
    Stroke s;
    RECT box = dc.Clip().Box();
    constexpr int kMargin = 4096;
    // Pixels up to 4096 beyond the clip box are still walked, so a dashed line that starts a
    // little off screen enters with its dashes in the right phase.
    s.limit = {box.left - kMargin, box.top - kMargin, box.right + kMargin, box.bottom + kMargin};
    s.keep = box;
    s.dash = DashPattern(pen);
    if (!s.dash.empty()) s.dashLeft = s.dash[0];
    for (std::size_t i = 0; i + 1 < path.size(); ++i) s.Line(path[i], path[i + 1]);
    // Gaps are painted before dashes. Where a path crosses itself, a pixel can be in both sets,
    // and this order lets the pen colour go on last. In transparent mode the gaps are left
    // untouched.
    if (!s.off.empty() && dc.st.bkMode == OPAQUE)
        PaintRegion(dc, PixelRegion(s.off), SolidPaint(dc, dc.st.bkColor));
    PaintRegion(dc, PixelRegion(s.on), SolidPaint(dc, PenColor(dc, pen)));
}

// Paints nothing when no brush is selected or when BrushPaint reports that there is nothing to
// paint with.
void FillWithBrush(DCObj& dc, const RegionData& rgn) {
    Paint p;
    if (!dc.st.brush || !BrushPaint(dc, *dc.st.brush, dc.st.rop2, p)) return;
    PaintRegion(dc, rgn, p);
}

std::vector<POINT> ToSurface(DCObj& dc, const POINT* pts, std::size_t n) {
    POINT s = dc.Shift();
    std::vector<POINT> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = {pts[i].x + s.x, pts[i].y + s.y};
    return v;
}

// Lets callers give the corners in either order; the shape code below relies on left <= right and
// top <= bottom.
RECT Normal(int l, int t, int r, int b) {
    return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// Outline ring and interior of a closed shape drawn by `make` for a box, honouring the pen width
// and PS_INSIDEFRAME; the interior excludes the ring.
template <typename Make>
void DrawClosedShape(DCObj& dc, RECT box, Make make) {
    const PenObj& pen = *dc.st.pen;
    bool usePen = PenUsable(pen);
    int w = PenWidth(pen);
    if (!usePen) {
        // Without a pen the shape loses its last column and row, and the brush covers what is
        // left.
        FillWithBrush(dc, make(RECT{box.left, box.top, box.right - 1, box.bottom - 1}));
        return;
    }
    RECT outer = box, inner;
    if ((pen.style & PS_STYLE_MASK) == PS_INSIDEFRAME || w == 1) {
        inner = {box.left + w, box.top + w, box.right - w, box.bottom - w};
    } else {
        // Centres a wide pen on the edge pixels. With w = 5 and a box from 0 to 100, a is 2, outer
        // runs from -2 to 102 and inner from 3 to 97, so the left band covers columns -2 to 2,
        // around column 0, and the right band 97 to 101, around column 99.
        int a = (w - 1) / 2;
        outer = {box.left - a, box.top - a, box.right + a, box.bottom + a};
        inner = {outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
    }
    RegionData outerR = make(outer);
    // If the pen is so wide that nothing is left inside, the inner region stays empty and the ring
    // becomes the whole outer shape.
    RegionData innerR = inner.left < inner.right && inner.top < inner.bottom ? make(inner) : RegionData{};
    RegionData ring = RegionData::Combine(outerR, innerR, RGN_DIFF);
    RegionData fill = RegionData::Combine(
        make(RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}), ring, RGN_DIFF);
    FillWithBrush(dc, fill);
    int style = pen.style & PS_STYLE_MASK;
    if (w == 1 && style != PS_SOLID && style != PS_INSIDEFRAME) {
        // Styled outline: walk the ring's boundary as a polygon of its pixels is costly; approximate
        // with the dash applied along rows of the ring.
        std::vector<POINT> on, off;
        std::vector<int> dash = DashPattern(pen);
        int total = 0;
        for (int d : dash) total += d;
        for (const RECT& r : ring.Rects()) {
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    // The dash position depends on x + y, so it needs no walk along the outline.
                    // For the pattern 18, 6 the total is 24; x + y = 20 gives k = 20, past the 18
                    // dash pixels, so the pixel is a gap. A total of 0 means no pattern and every
                    // pixel stays on.
                    int k = total ? (x + y) % total : 0, acc = 0;
                    bool isOn = true;
                    for (std::size_t i = 0; i < dash.size(); ++i) {
                        acc += dash[i];
                        if (k < acc) {
                            isOn = i % 2 == 0;
                            break;
                        }
                    }
                    (isOn ? on : off).push_back({x, y});
                }
        }
        if (dc.st.bkMode == OPAQUE && !off.empty())
            PaintRegion(dc, PixelRegion(off), SolidPaint(dc, dc.st.bkColor));
        PaintRegion(dc, PixelRegion(on), SolidPaint(dc, PenColor(dc, pen)));
        return;
    }
    PaintRegion(dc, ring, SolidPaint(dc, PenColor(dc, pen)));
}

// A sector polygon from the box centre along the ellipse from one radial to another (counter-
// clockwise on screen), slightly larger than the box so that an intersection keeps the whole edge.
std::vector<POINT> SectorPolygon(const RECT& box, POINT start, POINT end, bool throughCentre) {
    double cx = (static_cast<double>(box.left) + box.right) / 2.0,
           cy = (static_cast<double>(box.top) + box.bottom) / 2.0;
    double rx = (static_cast<double>(box.right) - box.left) / 2.0 + 2,
           ry = (static_cast<double>(box.bottom) - box.top) / 2.0 + 2;
    // Screen y grows downwards, so it is negated to make angles increase counter-clockwise as seen
    // on screen.
    double a0 = std::atan2(-(start.y - cy), start.x - cx);
    double a1 = std::atan2(-(end.y - cy), end.x - cx);
    // Makes the sweep positive. From the top (90 degrees) to the right (0) the end becomes 360 and
    // the sweep 270 degrees. Equal start and end directions give a full turn.
    if (a1 <= a0) a1 += 2 * kPi;
    std::vector<POINT> poly;
    if (throughCentre) poly.push_back({ClampCoord(std::llround(cx)), ClampCoord(std::llround(cy))});
    // The number of steps grows with the length of the arc, within 8 to 720. A quarter turn with a
    // larger radius of 102 gives 80 steps. The loop includes both ends, so there is one more point
    // than steps.
    int steps = static_cast<int>(std::clamp((a1 - a0) * std::max(rx, ry) / 2, 8.0, 720.0));
    for (int i = 0; i <= steps; ++i) {
        double a = a0 + (a1 - a0) * i / steps;
        poly.push_back({ClampCoord(std::llround(cx + rx * std::cos(a))),
                        ClampCoord(std::llround(cy - ry * std::sin(a)))});
    }
    return poly;
}

enum class ArcKind { Arc, Pie, Chord };

// Common body of Arc, Pie and Chord. The sector polygon selects the part of the ellipse between
// the two radials: Arc cuts a ring with it and returns early with no fill, while Pie and Chord
// pass the cut ellipse to DrawClosedShape and then add their straight edges.
BOOL ArcShape(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, ArcKind kind) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc) return FALSE;
    RECT box = dc->ToSurface(Normal(l, t, r, b));
    POINT s = dc->Shift();
    POINT start{xs + s.x, ys + s.y}, end{xe + s.x, ye + s.y};
    // For a chord the centre is left out, so the polygon closes straight from one arc end to the
    // other.
    std::vector<POINT> poly = SectorPolygon(box, start, end, kind != ArcKind::Chord);
    INT n = static_cast<INT>(poly.size());
    RECT clipBox = dc->Clip().Box();
    RegionData sector = PolygonRegion(poly.data(), &n, 1, WINDING, clipBox.top, clipBox.bottom);
    if (kind == ArcKind::Arc) {
        const PenObj& pen = *dc->st.pen;
        if (!PenUsable(pen)) return TRUE;
        int w = PenWidth(pen);
        // The pen's thickness lies wholly inside the box here: the full ellipse minus the same one
        // inset by w on each side.
        RegionData ring = RegionData::Combine(
            EllipseRegion(box.left, box.top, box.right, box.bottom, clipBox.top, clipBox.bottom),
            EllipseRegion(box.left + w, box.top + w, box.right - w, box.bottom - w, clipBox.top,
                          clipBox.bottom),
            RGN_DIFF);
        PaintRegion(*dc, ring.Intersect(sector), SolidPaint(*dc, PenColor(*dc, pen)));
        return TRUE;
    }
    RECT cb = dc->Clip().Box();
    DrawClosedShape(*dc, box, [&](const RECT& rc) {
        return EllipseRegion(rc.left, rc.top, rc.right, rc.bottom, cb.top, cb.bottom).Intersect(sector);
    });
    // The straight edges: radii to the arc's ends (pie) or the chord between them.
    const PenObj& pen = *dc->st.pen;
    if (PenUsable(pen)) {
        // The box excludes its right and bottom, so the 1 is taken off to land on real edge
        // pixels. A box from 0 to 100 has centre 49.5 and radius 49.5, which puts the extremes on
        // columns 0 and 99.
        double cx = (static_cast<double>(box.left) + box.right - 1) / 2.0,
               cy = (static_cast<double>(box.top) + box.bottom - 1) / 2.0;
        double rx = (static_cast<double>(box.right) - box.left - 1) / 2.0,
               ry = (static_cast<double>(box.bottom) - box.top - 1) / 2.0;
        auto onArc = [&](POINT p) {
            double a = std::atan2(-(p.y - cy), p.x - cx);
            return POINT{ClampCoord(std::llround(cx + rx * std::cos(a))),
                         ClampCoord(std::llround(cy - ry * std::sin(a)))};
        };
        POINT p0 = onArc(start), p1 = onArc(end);
        POINT c{ClampCoord(std::llround(cx)), ClampCoord(std::llround(cy))};
        std::vector<POINT> edge =
            kind == ArcKind::Pie ? std::vector<POINT>{p0, c, p1} : std::vector<POINT>{p0, p1};
        Stroke line;
        if (PenWidth(pen) > 1) {
            PaintRegion(
                *dc, WideLineRegion(edge, PenWidth(pen), cb.top - PenWidth(pen), cb.bottom + PenWidth(pen)),
                SolidPaint(*dc, PenColor(*dc, pen)));
        } else {
            for (std::size_t i = 0; i + 1 < edge.size(); ++i) line.Line(edge[i], edge[i + 1]);
            // Line leaves out the end point of each segment, so the last pixel has to be added to
            // make the edge meet the arc.
            line.Pixel(edge.back().x, edge.back().y);
            PaintRegion(*dc, PixelRegion(line.on), SolidPaint(*dc, PenColor(*dc, pen)));
        }
    }
    return TRUE;
}

}  // namespace
}  // namespace win::gdi

namespace win {

using namespace gdi;

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc) return FALSE;
    // The old position must be copied out before the next line overwrites it.
    if (old) *old = dc->st.curPos;
    dc->st.curPos = {x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* pos) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !pos) return FALSE;
    *pos = dc->st.curPos;
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc) return FALSE;
    POINT pts[2] = {dc->st.curPos, {x, y}};
    StrokePolyline(*dc, ToSurface(*dc, pts, 2), false);
    // The position is stored as the caller gave it, not shifted, since ToSurface is applied again
    // on the next call. The end pixel is not drawn by a thin pen; a following LineTo draws it as
    // its start.
    dc->st.curPos = {x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !pts || count < 2) return FALSE;
    StrokePolyline(*dc, ToSurface(*dc, pts, static_cast<std::size_t>(count)), false);
    return TRUE;
}

// Puts the current position in front of the caller's points, so a single point is enough here,
// whereas Polyline needs two.
BOOL PolylineTo(HDC hdc, const POINT* pts, DWORD count) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !pts || count == 0) return FALSE;
    std::vector<POINT> v{dc->st.curPos};
    v.insert(v.end(), pts, pts + count);
    StrokePolyline(*dc, ToSurface(*dc, v.data(), v.size()), false);
    dc->st.curPos = pts[count - 1];
    return TRUE;
}

BOOL PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD polylines) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !pts || !counts) return FALSE;
    std::size_t base = 0;
    for (DWORD i = 0; i < polylines; ++i) {
        // Counts are checked as the loop goes, so polylines before a bad count are already drawn
        // when the call returns FALSE.
        if (counts[i] < 2) return FALSE;
        StrokePolyline(*dc, ToSurface(*dc, pts + base, counts[i]), false);
        base += counts[i];
    }
    return TRUE;
}

BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int polygons) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !pts || !counts || polygons <= 0) return FALSE;
    // All counts are checked and summed before anything is drawn, so a bad count leaves the
    // surface unchanged.
    std::size_t total = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 2) return FALSE;
        total += static_cast<std::size_t>(counts[i]);
    }
    std::vector<POINT> all = ToSurface(*dc, pts, total);
    RECT cb = dc->Clip().Box();
    // The polygons are filled in one call so that the DC's fill mode decides about overlaps
    // between them as well as within each. The outlines follow and lie over the edge of the fill.
    FillWithBrush(*dc, PolygonRegion(all.data(), counts, polygons, dc->st.polyFillMode, cb.top, cb.bottom));
    std::size_t base = 0;
    for (int i = 0; i < polygons; ++i) {
        std::vector<POINT> one(all.begin() + static_cast<std::ptrdiff_t>(base),
                               all.begin() + static_cast<std::ptrdiff_t>(base + counts[i]));
        StrokePolyline(*dc, one, true);
        base += static_cast<std::size_t>(counts[i]);
    }
    return TRUE;
}

BOOL Polygon(HDC dc, const POINT* pts, int count) {
    INT c = count;
    return PolyPolygon(dc, pts, &c, 1);
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc) return FALSE;
    RECT box = dc->ToSurface(Normal(left, top, right, bottom));
    const PenObj& pen = *dc->st.pen;
    int style = pen.style & PS_STYLE_MASK;
    if (PenWidth(pen) == 1 && style != PS_SOLID && style != PS_INSIDEFRAME && style != PS_NULL) {
        // A styled outline follows the frame as one closed path, so the dashes run around it.
        if (box.right - box.left < 1 || box.bottom - box.top < 1) return TRUE;
        FillWithBrush(*dc, RegionData::FromRect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1));
        // The corners are pixels, so right and bottom come in by 1: a box from 0 to 10 has its
        // corners at 0 and 9.
        std::vector<POINT> path{{box.left, box.top},
                                {box.right - 1, box.top},
                                {box.right - 1, box.bottom - 1},
                                {box.left, box.bottom - 1}};
        StrokePolyline(*dc, path, true);
        return TRUE;
    }
    DrawClosedShape(*dc, box, [](const RECT& rc) { return RegionData::FromRect(rc); });
    return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc) return FALSE;
    RECT box = dc->ToSurface(Normal(left, top, right, bottom));
    RECT cb = dc->Clip().Box();
    long long w0 = std::clamp<long long>(width, 0, kCoordLimit),
              h0 = std::clamp<long long>(height, 0, kCoordLimit);
    DrawClosedShape(*dc, box, [&](const RECT& rc) {
        // The corner ellipse changes by twice the inset of the box, so the curves of the outer and
        // inner edges stay parallel. With a corner width of 20, an inset of 3 gives 14 and an
        // outset of 2 gives 24.
        return RoundRectRegion(rc.left, rc.top, rc.right, rc.bottom,
                               ClampCoord(w0 - (static_cast<long long>(box.right) - rc.right) * 2),
                               ClampCoord(h0 - (static_cast<long long>(box.bottom) - rc.bottom) * 2), cb.top,
                               cb.bottom);
    });
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc) return FALSE;
    RECT box = dc->ToSurface(Normal(left, top, right, bottom));
    RECT cb = dc->Clip().Box();
    DrawClosedShape(*dc, box, [&](const RECT& rc) {
        return EllipseRegion(rc.left, rc.top, rc.right, rc.bottom, cb.top, cb.bottom);
    });
    return TRUE;
}

BOOL Arc(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return ArcShape(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Arc);
}
BOOL Pie(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return ArcShape(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Pie);
}
BOOL Chord(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return ArcShape(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Chord);
}

// ---------------------------------------------------------------------------------------------------
// Rectangle fills

namespace {
// Small handle values stand for a system colour index plus one, as in COLOR_WINDOW + 1, which is 6
// and gives index 5. Such a brush is a temporary object without a handle, freed when the caller's
// pointer goes. Other values are looked up as brush handles, and 0 falls in that group.
std::shared_ptr<BrushObj> BrushOrSysColor(HBRUSH h) {
    auto v = reinterpret_cast<std::uintptr_t>(h);
    if (v >= 1 && v <= static_cast<std::uintptr_t>(COLOR_COUNT)) {
        auto b = std::make_shared<BrushObj>();
        b->style = BS_SOLID;
        b->sysColor = static_cast<int>(v - 1);
        return b;
    }
    return Find<BrushObj>(h, Kind::Brush);
}
}  // namespace

int FillRect(HDC hdc, const RECT* rc, HBRUSH brush) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    auto b = BrushOrSysColor(brush);
    if (!dc || !rc || !b) return FALSE;
    Paint p;
    // A brush that yields no paint counts as success, with nothing drawn. R2_COPYPEN is passed in
    // place of the DC's own raster operation.
    if (!BrushPaint(*dc, *b, R2_COPYPEN, p)) return TRUE;
    PaintRect(*dc, dc->ToSurface(*rc), p);
    return TRUE;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    auto b = BrushOrSysColor(brush);
    if (!dc || !rc || !b) return FALSE;
    if (rc->right <= rc->left || rc->bottom <= rc->top) return TRUE;
    Paint p;
    if (!BrushPaint(*dc, *b, R2_COPYPEN, p)) return TRUE;
    RECT s = dc->ToSurface(*rc);
    PaintRect(*dc, {s.left, s.top, s.right, s.top + 1}, p);
    PaintRect(*dc, {s.left, s.bottom - 1, s.right, s.bottom}, p);
    // The side strips start below the top row and stop above the bottom one, since those rows
    // already include the corners.
    PaintRect(*dc, {s.left, s.top + 1, s.left + 1, s.bottom - 1}, p);
    PaintRect(*dc, {s.right - 1, s.top + 1, s.right, s.bottom - 1}, p);
    return TRUE;
}

BOOL InvertRect(HDC hdc, const RECT* rc) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !rc) return FALSE;
    Paint p;
    // R2_NOT inverts what is on the surface, so a second call with the same rectangle restores it.
    p.rop2 = R2_NOT;
    PaintRect(*dc, dc->ToSurface(*rc), p);
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rc) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !rc) return FALSE;
    if (rc->right <= rc->left || rc->bottom <= rc->top) return TRUE;
    RECT s = dc->ToSurface(*rc);
    RECT cb = dc->Clip().Box();
    // All pixels are gathered into one region before painting. PixelRegion merges duplicates, so
    // none is inverted twice, and drawing the same rectangle again removes it.
    std::vector<POINT> px;
    // Every other pixel along the frame, counted from the top-left corner (only near the clip box).
    for (int x = std::max(s.left, cb.left - 1); x < std::min(s.right, cb.right + 1); ++x) {
        // Parity is counted from the frame's own left edge and not from the loop start, which
        // depends on the clip box; a partly clipped redraw therefore hits the same pixels. A frame
        // from x = 10 to 15 uses 10, 12 and 14.
        if (((x - s.left) & 1) == 0) {
            px.push_back({x, s.top});
            if (s.bottom - 1 > s.top) px.push_back({x, s.bottom - 1});
        }
    }
    for (int y = std::max(s.top + 1, cb.top - 1); y < std::min(s.bottom - 1, cb.bottom + 1); ++y) {
        if (((y - s.top) & 1) == 0) {
            px.push_back({s.left, y});
            if (s.right - 1 > s.left) px.push_back({s.right - 1, y});
        }
    }
    Paint p;
    p.rop2 = R2_NOT;
    PaintRegion(*dc, PixelRegion(px), p);
    return TRUE;
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    auto r = Find<RegionObj>(rgn, Kind::Region);
    auto b = BrushOrSysColor(brush);
    if (!dc || !r || !b) return FALSE;
    Paint p;
    if (!BrushPaint(*dc, *b, R2_COPYPEN, p)) return TRUE;
    // A copy is shifted, so the region object behind the handle keeps its position for later
    // calls.
    RegionData d = r->data;
    POINT s = dc->Shift();
    d.Offset(s.x, s.y);
    PaintRegion(*dc, d, p);
    return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN rgn) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc) return FALSE;
    // FillRgn takes the lock again while this call still holds it, so the mutex must allow
    // repeated locking by one thread.
    return FillRgn(hdc, rgn, dc->st.brushHandle);
}

BOOL InvertRgn(HDC hdc, HRGN rgn) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    auto r = Find<RegionObj>(rgn, Kind::Region);
    if (!dc || !r) return FALSE;
    RegionData d = r->data;
    POINT s = dc->Shift();
    d.Offset(s.x, s.y);
    Paint p;
    p.rop2 = R2_NOT;
    PaintRegion(*dc, d, p);
    return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int width, int height) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    auto r = Find<RegionObj>(rgn, Kind::Region);
    auto b = BrushOrSysColor(brush);
    if (!dc || !r || !b || width < 0 || height < 0) return FALSE;
    width = std::min(width, 4096);
    height = std::min(height, 4096);
    // Erode the region by the frame size; the frame is what erosion removes.
    RegionData eroded = r->data;
    // A pixel survives if every neighbour up to `width` to its left and right is also in the
    // region. Each distance is tested, not just the largest, so that narrow gaps count too. For a
    // row from 0 to 10 and width 2, columns 2 to 7 survive and the frame gets 0, 1, 8 and 9.
    for (int d = 1; d <= width; ++d) {
        RegionData a = r->data, c = r->data;
        a.Offset(d, 0);
        c.Offset(-d, 0);
        eroded = eroded.Intersect(a).Intersect(c);
    }
    // The vertical pass shifts the result of the horizontal one, not the original region. Together
    // they test a full rectangle around each pixel, so inner corners are framed as well. A width
    // or height of 0 skips its pass.
    RegionData ex = eroded;
    for (int d = 1; d <= height; ++d) {
        RegionData a = ex, c = ex;
        a.Offset(0, d);
        c.Offset(0, -d);
        eroded = eroded.Intersect(a).Intersect(c);
    }
    RegionData frame = RegionData::Combine(r->data, eroded, RGN_DIFF);
    POINT s = dc->Shift();
    frame.Offset(s.x, s.y);
    Paint p;
    if (!BrushPaint(*dc, *b, R2_COPYPEN, p)) return TRUE;
    PaintRegion(*dc, frame, p);
    return TRUE;
}

}  // namespace win
