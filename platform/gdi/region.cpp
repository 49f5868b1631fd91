// Regions: banded rectangle lists with exact set operations.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/gdi/gdi_internal.h"

namespace win::gdi {

// Stores a pixel area as horizontal bands sorted from top to bottom, each owning a run of x
// boundaries (left, right, left, right) in one shared list, and builds, combines and queries such
// areas. Spans in a band neither overlap nor touch, and a band touching the one above with equal
// spans is joined to it, so equal areas have equal lists. Curved and polygonal shapes are
// scan-converted row by row through RegionBuilder, which needs its rows in ascending order. The
// handle functions at the end work under the lock and read, create or replace the RegionData
// behind a handle.
RegionData RegionData::FromRect(int l, int t, int r, int b) {
    RegionData d;
    d.AssignRect(l, t, r, b);
    return d;
}

RegionData RegionData::FromRects(const RECT* rects, std::size_t count) {
    RegionData d;
    d.AssignRects(rects, count);
    return d;
}

// An empty or inverted rectangle leaves no bands at all, the form every empty region takes.
// Otherwise one band refers to two boundaries: (2, 3, 8, 9) becomes the band 3 to 9 with xs {2,
// 8}.
void RegionData::AssignRect(int l, int t, int r, int b) {
    bands.clear();
    xs.clear();
    if (l >= r || t >= b) return;
    bands.push_back({t, b, 0, 2});
    xs.push_back(l);
    xs.push_back(r);
}

// Cuts the height at every distinct top and bottom and works out one span list for each strip
// between two cuts. The rectangles (0, 0, 10, 10) and (5, 5, 15, 15) give the cuts 0, 5, 10, 15
// and the bands 0-5 {0, 10}, 5-10 {0, 15} and 10-15 {5, 15}.
void RegionData::AssignRects(const RECT* rects, std::size_t count) {
    bands.clear();
    xs.clear();
    // Row breakpoints, then per-band spans from every rectangle covering the band. The rectangles
    // are swept from top to bottom, so that a band looks only at those covering it. The work lists
    // are kept per thread: a window DC's clip is made this way each time one is taken.
    thread_local std::vector<int> ys, spans;
    thread_local std::vector<const RECT*> byTop, active;
    // The lists outlive the call, and byTop and active then still point into the previous caller's
    // rectangles, so they must be emptied before anything reads them.
    ys.clear();
    byTop.clear();
    active.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const RECT& r = rects[i];
        if (r.left >= r.right || r.top >= r.bottom) continue;
        ys.push_back(r.top);
        ys.push_back(r.bottom);
        byTop.push_back(&r);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::stable_sort(byTop.begin(), byTop.end(),
                     [](const RECT* a, const RECT* b) { return a->top < b->top; });
    std::size_t next = 0;
    // Written as k + 1 < size because size - 1 would wrap to a huge value when no rectangle
    // counted and ys is empty.
    for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
        int y0 = ys[k], y1 = ys[k + 1];
        // Those ending by y0 leave, those starting by y0 join: the rest cover the whole band.
        active.erase(
            std::remove_if(active.begin(), active.end(), [y0](const RECT* r) { return r->bottom <= y0; }),
            active.end());
        while (next < byTop.size() && byTop[next]->top <= y0) active.push_back(byTop[next++]);
        spans.clear();
        for (const RECT* r : active) {
            spans.push_back(r->left);
            spans.push_back(r->right);
        }
        NormaliseSpans(spans);
        if (spans.empty()) continue;
        // A strip that starts where the last band ends and has the same spans only lengthens that
        // band. Without this one area could be stored in several ways, and operator== and Type
        // would depend on how it was built.
        if (!bands.empty()) {
            Band& last = bands.back();
            if (last.bottom == y0 && last.count == spans.size() &&
                std::equal(spans.begin(), spans.end(), xs.begin() + last.first)) {
                last.bottom = y1;
                continue;
            }
        }
        bands.push_back(
            {y0, y1, static_cast<std::uint32_t>(xs.size()), static_cast<std::uint32_t>(spans.size())});
        xs.insert(xs.end(), spans.begin(), spans.end());
    }
}

// Sorts the left/right pairs and joins them into ascending, separate spans: {5, 15, 0, 10} becomes
// {0, 15}. The input must hold whole pairs with left below right; a single pair is returned
// untouched, so a bad one would not be caught here.
void NormaliseSpans(std::vector<int>& spans) {
    std::size_t n = spans.size() / 2;
    if (n <= 1) return;
    std::vector<std::pair<int, int>> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = {spans[2 * i], spans[2 * i + 1]};
    std::sort(v.begin(), v.end());
    spans.clear();
    for (auto& s : v) {
        // Using <= also joins spans that merely touch, so {0, 5, 5, 9} becomes {0, 9}. The max
        // keeps a long span from being shortened by one lying inside it.
        if (!spans.empty() && s.first <= spans.back()) {
            spans.back() = std::max(spans.back(), s.second);
        } else {
            spans.push_back(s.first);
            spans.push_back(s.second);
        }
    }
}

// The band order gives top and bottom directly, but left and right can come from different bands,
// so each band's first and last boundary is examined. An empty region gives an all-zero rectangle.
RECT RegionData::Box() const {
    if (bands.empty()) return {};
    RECT r{INT_MAX, bands.front().top, INT_MIN, bands.back().bottom};
    for (const Band& b : bands) {
        r.left = std::min(r.left, xs[b.first]);
        r.right = std::max(r.right, xs[b.first + b.count - 1]);
    }
    return r;
}

std::vector<RECT> RegionData::Rects() const {
    std::vector<RECT> out;
    out.reserve(xs.size() / 2);
    for (const Band& b : bands) {
        for (std::uint32_t i = 0; i < b.count; i += 2)
            out.push_back({xs[b.first + i], b.top, xs[b.first + i + 1], b.bottom});
    }
    return out;
}

int RegionData::Type() const {
    if (bands.empty()) return NULLREGION;
    // Every band holds at least two boundaries, so two in total mean one band with one span, a
    // single rectangle.
    return xs.size() == 2 ? SIMPLEREGION : COMPLEXREGION;
}

// Moves everything by the same amount, which keeps order and gaps intact. There is no range check
// here; OffsetRgn makes one beforehand.
void RegionData::Offset(int dx, int dy) {
    for (Band& b : bands) {
        b.top += dy;
        b.bottom += dy;
    }
    for (int& x : xs) x += dx;
}

const RegionData::Band* RegionData::BandAt(int y) const {
    // Finds the first band whose bottom lies below y, then checks that it has begun. With bands
    // 0-5 and 10-15, y = 5 finds the second, whose top 10 is still further down, so the answer is
    // null.
    auto it =
        std::upper_bound(bands.begin(), bands.end(), y, [](int v, const Band& b) { return v < b.bottom; });
    if (it == bands.end() || it->top > y) return nullptr;
    return &*it;
}

bool RegionData::Contains(int x, int y) const {
    const Band* b = BandAt(y);
    if (!b) return false;
    const int* begin = xs.data() + b->first;
    const int* end = begin + b->count;
    // Number of boundaries <= x: odd means inside.
    auto n = std::upper_bound(begin, end, x) - begin;
    // With boundaries {0, 10}, x = 0 counts one and is inside, while x = 10 counts two and is
    // outside, so the right edge is exclusive.
    return (n & 1) != 0;
}

bool RegionData::Intersects(const RECT& rc) const {
    if (rc.left >= rc.right || rc.top >= rc.bottom) return false;
    for (const Band& b : bands) {
        if (b.bottom <= rc.top) continue;
        // Bands are sorted, so once one starts at or below the rectangle's bottom no later one can
        // meet it.
        if (b.top >= rc.bottom) break;
        for (std::uint32_t i = 0; i < b.count; i += 2) {
            if (xs[b.first + i] < rc.right && xs[b.first + i + 1] > rc.left) return true;
        }
    }
    return false;
}

// Comparing the lists is enough because equal areas are stored alike. Band offsets need no check:
// they follow from the counts, as the bands take their boundaries from xs one after another.
bool RegionData::operator==(const RegionData& o) const {
    if (bands.size() != o.bands.size() || xs != o.xs) return false;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        if (bands[i].top != o.bands[i].top || bands[i].bottom != o.bands[i].bottom ||
            bands[i].count != o.bands[i].count)
            return false;
    }
    return true;
}

namespace {

inline bool Apply(int mode, bool a, bool b) {
    switch (mode) {
        case RGN_AND:
            return a && b;
        case RGN_OR:
            return a || b;
        case RGN_XOR:
            return a != b;
        case RGN_DIFF:
            return a && !b;
        default:
            return a;
    }
}

// Combines two span lists (boundary lists) into out.
void CombineSpans(const int* a, std::size_t na, const int* b, std::size_t nb, int mode,
                  std::vector<int>& out) {
    // Sweeps both lists from left to right, flipping inA or inB at each boundary and writing x
    // only when the combined answer changes. For {0, 10} and {5, 15}, RGN_DIFF gives {0, 5} and
    // RGN_XOR gives {0, 5, 10, 15}.
    std::size_t i = 0, j = 0;
    bool inA = false, inB = false, inR = false;
    while (i < na || j < nb) {
        // INT_MAX stands for a finished list, so real boundaries must stay below it; otherwise the
        // finished list would be flipped as well.
        int xa = i < na ? a[i] : INT_MAX;
        int xb = j < nb ? b[j] : INT_MAX;
        int x = std::min(xa, xb);
        if (xa == x) {
            inA = !inA;
            ++i;
        }
        // Not an else: when both lists have a boundary at x, both must flip before Apply is asked.
        // For {0, 10} or {10, 20} the answer then stays true at 10, and the result is {0, 20}
        // without a seam.
        if (xb == x) {
            inB = !inB;
            ++j;
        }
        bool r = Apply(mode, inA, inB);
        if (r != inR) {
            out.push_back(x);
            inR = r;
        }
    }
}

}  // namespace

RegionData RegionData::Combine(const RegionData& a, const RegionData& b, int mode) {
    if (mode == RGN_COPY) return a;
    // Quick answers.
    if (mode == RGN_AND && (a.Empty() || b.Empty())) return {};
    if ((mode == RGN_OR || mode == RGN_XOR) && b.Empty()) return a;
    if ((mode == RGN_OR || mode == RGN_XOR) && a.Empty()) return b;
    if (mode == RGN_DIFF && (a.Empty() || b.Empty())) return a;
    if (mode == RGN_AND) {
        // A clip of one rectangle, the commonest case: two rectangles meet in one, and a region
        // inside the rectangle is the answer as it is.
        const bool aRect = a.xs.size() == 2, bRect = b.xs.size() == 2;
        // FromRect returns an empty region when the two do not meet, so no separate test is
        // needed.
        if (aRect && bRect)
            return FromRect(std::max(a.xs[0], b.xs[0]), std::max(a.bands[0].top, b.bands[0].top),
                            std::min(a.xs[1], b.xs[1]), std::min(a.bands[0].bottom, b.bands[0].bottom));
        auto within = [](const RegionData& rect, const RegionData& r) {
            const RECT box = r.Box();
            return rect.xs[0] <= box.left && rect.bands[0].top <= box.top && rect.xs[1] >= box.right &&
                   rect.bands[0].bottom >= box.bottom;
        };
        // Testing the bounding box is enough, since every span of the region lies within it.
        if (aRect && within(a, b)) return b;
        if (bRect && within(b, a)) return a;
    }

    // Breakpoints: every band top and bottom of both.
    std::vector<int> ys;
    ys.reserve((a.bands.size() + b.bands.size()) * 2);
    for (const Band& x : a.bands) {
        ys.push_back(x.top);
        ys.push_back(x.bottom);
    }
    std::size_t mid = ys.size();
    for (const Band& x : b.bands) {
        ys.push_back(x.top);
        ys.push_back(x.bottom);
    }
    // Each half is already in order because bands are sorted and do not overlap, so a merge
    // replaces a full sort. Anything that breaks the band order also breaks this step.
    std::inplace_merge(ys.begin(), ys.begin() + static_cast<std::ptrdiff_t>(mid), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    RegionData out;
    std::vector<int> spans;
    std::size_t ia = 0, ib = 0;
    for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
        int y0 = ys[k], y1 = ys[k + 1];
        while (ia < a.bands.size() && a.bands[ia].bottom <= y0) ++ia;
        while (ib < b.bands.size() && b.bands[ib].bottom <= y0) ++ib;
        // Every band edge is a breakpoint, so a band that covers y0 covers the whole strip down to
        // y1. A null pointer means that the region has a gap here.
        const Band* ba = (ia < a.bands.size() && a.bands[ia].top <= y0) ? &a.bands[ia] : nullptr;
        const Band* bb = (ib < b.bands.size() && b.bands[ib].top <= y0) ? &b.bands[ib] : nullptr;
        if (!ba && !bb) continue;
        spans.clear();
        // With b absent, OR, XOR and DIFF all reduce to a. Here ba cannot be null, as strips
        // without either band were skipped above.
        if (!bb && mode != RGN_AND) {
            // Only a here: a's own spans (most bands, when a small b is taken out of a large a).
            spans.assign(a.xs.begin() + ba->first, a.xs.begin() + ba->first + ba->count);
        } else {
            CombineSpans(ba ? a.xs.data() + ba->first : nullptr, ba ? ba->count : 0,
                         bb ? b.xs.data() + bb->first : nullptr, bb ? bb->count : 0, mode, spans);
        }
        if (spans.empty()) continue;
        if (!out.bands.empty()) {
            Band& last = out.bands.back();
            if (last.bottom == y0 && last.count == spans.size() &&
                std::equal(spans.begin(), spans.end(), out.xs.begin() + last.first)) {
                last.bottom = y1;
                continue;
            }
        }
        out.bands.push_back(
            {y0, y1, static_cast<std::uint32_t>(out.xs.size()), static_cast<std::uint32_t>(spans.size())});
        out.xs.insert(out.xs.end(), spans.begin(), spans.end());
    }
    return out;
}

// Writes the pending run of equal rows as one band. Nothing is written before the first row or for
// a row without spans, so no empty band is stored.
void RegionBuilder::Flush() {
    if (!have_ || cur_.empty()) return;
    out_.bands.push_back({curTop_, curBottom_, static_cast<std::uint32_t>(out_.xs.size()),
                          static_cast<std::uint32_t>(cur_.size())});
    out_.xs.insert(out_.xs.end(), cur_.begin(), cur_.end());
}

// Rows must arrive from top to bottom with spans already normalised, as they are copied unchecked.
// Rows 3, 4 and 5 with equal spans become one band 3-6; a skipped row or different spans start a
// new band.
void RegionBuilder::AddRow(int y, const std::vector<int>& spans) {
    if (have_ && y == curBottom_ && spans == cur_) {
        ++curBottom_;
        return;
    }
    Flush();
    cur_ = spans;
    curTop_ = y;
    curBottom_ = y + 1;
    have_ = true;
}

RegionData RegionBuilder::Finish() {
    Flush();
    have_ = false;
    cur_.clear();
    return std::move(out_);
}

namespace {

std::shared_ptr<RegionObj> FindRgn(HRGN h) {
    return Find<RegionObj>(h, Kind::Region);
}

HRGN NewRegion(RegionData d) {
    auto r = std::make_shared<RegionObj>();
    r->data = std::move(d);
    return static_cast<HRGN>(AddObject(r));
}

// Spans of an ellipse inscribed in [l, r) x [t, b) for row y (pixel centres).
bool EllipseRow(double cx, double cy, double rx, double ry, int y, int& x0, int& x1) {
    // Solves the ellipse equation at the row's centre, y + 0.5, and keeps the pixels whose centres
    // fall inside. For a circle in 0..4 (centre 2, radius 2), row 0 has dy = -0.75 and half about
    // 1.32, which gives x0 = 1 and x1 = 3; row 1 gives 0 and 4.
    double dy = (y + 0.5 - cy) / ry;
    if (dy * dy >= 1.0) return false;
    double half = rx * std::sqrt(1.0 - dy * dy);
    x0 = ClampCoord(static_cast<long long>(std::ceil(cx - half - 0.5)));
    x1 = ClampCoord(static_cast<long long>(std::floor(cx + half - 0.5)) + 1);
    return x1 > x0;
}

}  // namespace

// Scan-converts polygons (pixel centres inside, by the fill rule) into a region.
RegionData PolygonRegion(const POINT* pts, const INT* counts, int polygons, int fillMode, int rowMin,
                         int rowMax) {
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    int minY = INT_MAX, maxY = INT_MIN;
    std::size_t base = 0;
    for (int p = 0; p < polygons; ++p) {
        int n = counts[p];
        for (int i = 0; i < n; ++i) {
            POINT a = pts[base + static_cast<std::size_t>(i)];
            // The modulo joins the last point back to the first, so each polygon is closed even if
            // the caller did not repeat the starting point.
            POINT b = pts[base + static_cast<std::size_t>((i + 1) % n)];
            minY = std::min(minY, static_cast<int>(a.y));
            maxY = std::max(maxY, static_cast<int>(a.y));
            // Rows are sampled at y + 0.5 while vertices have whole coordinates, so a horizontal
            // edge can never be crossed.
            if (a.y == b.y) continue;
            // Edges are stored with the upper end first so that the row test needs one form; dir
            // remembers the original direction for the winding count.
            if (a.y < b.y)
                edges.push_back({double(a.x), double(a.y), double(b.x), double(b.y), 1});
            else
                edges.push_back({double(b.x), double(b.y), double(a.x), double(a.y), -1});
        }
        // The polygons' points lie one after another in pts, so the next one starts after this
        // one's n points.
        base += static_cast<std::size_t>(n);
    }
    RegionBuilder builder;
    if (edges.empty()) return {};
    std::vector<std::pair<double, int>> hits;
    std::vector<int> spans;
    minY = std::max(minY, rowMin);
    maxY = std::min(maxY, rowMax);
    for (int y = minY; y < maxY; ++y) {
        double cy = y + 0.5;
        hits.clear();
        for (const Edge& e : edges) {
            // An edge covers its upper end but not its lower one, so two edges stacked at a vertex
            // are not both counted for one row.
            if (cy < e.y0 || cy >= e.y1) continue;
            double x = e.x0 + (cy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
            hits.push_back({x, e.dir});
        }
        std::sort(hits.begin(), hits.end(), [](auto& l, auto& r) { return l.first < r.first; });
        spans.clear();
        int wind = 0;
        for (std::size_t i = 0; i + 1 < hits.size(); ++i) {
            // Crossings with directions 1, 1, -1, -1 give winding sums 1, 2, 1, so the whole
            // stretch is filled. In ALTERNATE mode the count runs 1, 2, 3 and the middle part,
            // being even, is left as a hole.
            wind += fillMode == WINDING ? hits[i].second : 1;
            bool inside = fillMode == WINDING ? wind != 0 : (wind & 1) != 0;
            if (!inside) continue;
            // Both ends use the same rounding, so a pixel whose centre lies exactly on an edge
            // shared by two shapes belongs to only one. Crossings at 2.5 and 5.5 give x0 = 2 and
            // x1 = 5: pixel 2 is in, pixel 5 is out.
            int x0 = ClampCoord(static_cast<long long>(std::ceil(hits[i].first - 0.5)));
            int x1 = ClampCoord(static_cast<long long>(std::ceil(hits[i + 1].first - 0.5)));
            if (x1 > x0) {
                spans.push_back(x0);
                spans.push_back(x1);
            }
        }
        // Neighbouring stretches can meet at an inner crossing, such as {0, 4, 4, 9}; they must be
        // joined before AddRow compares and stores them.
        NormaliseSpans(spans);
        if (!spans.empty()) builder.AddRow(y, spans);
    }
    return builder.Finish();
}

RegionData EllipseRegion(int l, int t, int r, int b, int rowMin, int rowMax) {
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    RegionBuilder builder;
    if (r - l < 1 || b - t < 1) return {};
    // The sums and differences are made in double, so large opposite coordinates cannot overflow
    // an int.
    double cx = (static_cast<double>(l) + r) / 2.0, cy = (static_cast<double>(t) + b) / 2.0;
    double rx = (static_cast<double>(r) - l) / 2.0, ry = (static_cast<double>(b) - t) / 2.0;
    std::vector<int> spans(2);
    // Only rows between rowMin and rowMax are computed, but the centre and radii come from the
    // full shape, so the limits cut the ellipse without reshaping it.
    for (int y = std::max(t, rowMin); y < std::min(b, rowMax); ++y) {
        int x0, x1;
        if (!EllipseRow(cx, cy, rx, ry, y, x0, x1)) continue;
        spans[0] = x0;
        spans[1] = x1;
        builder.AddRow(y, spans);
    }
    return builder.Finish();
}

RegionData RoundRectRegion(int l, int t, int r, int b, int w, int h, int rowMin, int rowMax) {
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    // INT_MIN is handled apart because its absolute value does not fit in an int. The corner
    // ellipse is also held to the rectangle's size, which keeps the top and bottom corner rows
    // from overlapping.
    w = std::min(w == INT_MIN ? INT_MAX : std::abs(w), r - l);
    h = std::min(h == INT_MIN ? INT_MAX : std::abs(h), b - t);
    // Corners less than two pixels wide or high cannot round anything, so a plain rectangle cut to
    // the row limits is returned.
    if (w < 2 || h < 2) return RegionData::FromRect(l, std::max(t, rowMin), r, std::min(b, rowMax));
    RegionBuilder builder;
    double rx = w / 2.0, ry = h / 2.0;
    std::vector<int> spans(2);
    for (int y = std::max(t, rowMin); y < std::min(b, rowMax); ++y) {
        int x0 = l, x1 = r;
        bool top = y < t + h / 2, bottom = y >= b - h / 2;
        if (top || bottom) {
            double cy = top ? t + ry : b - ry;
            int e0, e1;
            if (!EllipseRow(l + rx, cy, rx, ry, y, e0, e1)) continue;
            x0 = e0;
            // The right edge mirrors the left inset instead of using e1, which belongs to the left
            // corner's ellipse. With l = 0, r = 10 and e0 = 2, the row runs from 2 to 8.
            x1 = r - (e0 - l);
        }
        if (x1 <= x0) continue;
        spans[0] = x0;
        spans[1] = x1;
        builder.AddRow(y, spans);
    }
    return builder.Finish();
}

}  // namespace win::gdi

namespace win {

using namespace gdi;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    Guard g(Mutex());
    left = ClampCoord(left);
    top = ClampCoord(top);
    right = ClampCoord(right);
    bottom = ClampCoord(bottom);
    // Corners may be given in any order. A rectangle without area still yields a handle, to an
    // empty region.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return NewRegion(RegionData::FromRect(left, top, right, bottom));
}

HRGN CreateRectRgnIndirect(const RECT* rc) {
    if (!rc) return nullptr;
    return CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h) {
    Guard g(Mutex());
    left = ClampCoord(left);
    top = ClampCoord(top);
    right = ClampCoord(right);
    bottom = ClampCoord(bottom);
    return NewRegion(RoundRectRegion(left, top, right, bottom, w, h));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    Guard g(Mutex());
    left = ClampCoord(left);
    top = ClampCoord(top);
    right = ClampCoord(right);
    bottom = ClampCoord(bottom);
    return NewRegion(EllipseRegion(left, top, right, bottom));
}

HRGN CreateEllipticRgnIndirect(const RECT* rc) {
    if (!rc) return nullptr;
    return CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom);
}

HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polygons, int fillMode) {
    Guard g(Mutex());
    if (!pts || !counts || polygons <= 0 || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
    for (int i = 0; i < polygons; ++i) {
        // PolygonRegion relies on these counts to step through pts, so they are checked first. Two
        // points are accepted, but they enclose nothing and give an empty region.
        if (counts[i] < 2) return nullptr;
    }
    return NewRegion(PolygonRegion(pts, counts, polygons, fillMode));
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode) {
    INT c = count;
    return CreatePolyPolygonRgn(pts, &c, 1, fillMode);
}

HRGN ExtCreateRegion(const XFORM* xform, DWORD size, const RGNDATA* data) {
    Guard g(Mutex());
    if (!data || size < sizeof(RGNDATAHEADER)) return nullptr;
    const RGNDATAHEADER& h = data->rdh;
    if (h.dwSize < sizeof(RGNDATAHEADER) || h.iType != RDH_RECTANGLES) return nullptr;
    // The rectangle count is untrusted: it must fit in the size given.
    std::uint64_t need =
        static_cast<std::uint64_t>(h.dwSize) + static_cast<std::uint64_t>(h.nCount) * sizeof(RECT);
    // The sum is made in 64 bits because a count of 2^28 times 16 bytes is 2^32, which would wrap
    // to 0 in 32 bits and pass this test.
    if (need > size) return nullptr;
    std::vector<RECT> rects(h.nCount);
    // The rectangles start after dwSize bytes, which may exceed the header known here. They are
    // copied out because that offset need not be aligned for RECT.
    if (h.nCount)
        std::memcpy(rects.data(), reinterpret_cast<const char*>(data) + h.dwSize, h.nCount * sizeof(RECT));
    if (xform) {
        // Only a shift is supported, since a scaled or rotated rectangle list would need other
        // handling; any other matrix returns null.
        if (xform->eM11 != 1 || xform->eM22 != 1 || xform->eM12 != 0 || xform->eM21 != 0) return nullptr;
        // The negated comparison also refuses NaN, and the bound keeps the rounded shift within an
        // int.
        if (!(std::abs(xform->eDx) < 1e8f) || !(std::abs(xform->eDy) < 1e8f)) return nullptr;
        int dx = static_cast<int>(std::lround(xform->eDx)), dy = static_cast<int>(std::lround(xform->eDy));
        for (RECT& r : rects) {
            r = {ClampCoord(static_cast<long long>(r.left) + dx),
                 ClampCoord(static_cast<long long>(r.top) + dy),
                 ClampCoord(static_cast<long long>(r.right) + dx),
                 ClampCoord(static_cast<long long>(r.bottom) + dy)};
        }
    }
    // Covers the call without a transform too. Inverted rectangles are not turned round here as in
    // CreateRectRgn; AssignRects skips them.
    for (RECT& r : rects)
        r = {ClampCoord(r.left), ClampCoord(r.top), ClampCoord(r.right), ClampCoord(r.bottom)};
    return NewRegion(RegionData::FromRects(rects.data(), rects.size()));
}

DWORD GetRegionData(HRGN rgn, DWORD size, RGNDATA* data) {
    Guard g(Mutex());
    auto r = FindRgn(rgn);
    if (!r) return 0;
    std::vector<RECT> rects = r->data.Rects();
    DWORD need = static_cast<DWORD>(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    // A null buffer asks for the size: two rectangles need the header plus 32 bytes. A buffer that
    // is too small gets 0 back and is not written to.
    if (!data) return need;
    if (size < need) return 0;
    RGNDATAHEADER h{};
    h.nCount = static_cast<DWORD>(rects.size());
    h.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
    h.rcBound = r->data.Box();
    std::memcpy(static_cast<void*>(data), &h, sizeof h);
    if (!rects.empty())
        std::memcpy(reinterpret_cast<char*>(data) + sizeof h, rects.data(), rects.size() * sizeof(RECT));
    return need;
}

int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
    Guard g(Mutex());
    auto d = FindRgn(dst);
    auto a = FindRgn(src1);
    if (!d || !a || mode < RGN_AND || mode > RGN_COPY) return ERROR;
    // Handled before src2 is looked up, so a copy works with no valid second region.
    if (mode == RGN_COPY) {
        d->data = a->data;
        return d->data.Type();
    }
    auto b = FindRgn(src2);
    if (!b) return ERROR;
    // Combine returns a new region before the assignment takes place, so dst may be the same
    // handle as either source.
    d->data = RegionData::Combine(a->data, b->data, mode);
    return d->data.Type();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
    Guard g(Mutex());
    auto r = FindRgn(rgn);
    if (!r) return ERROR;
    if (!r->data.Empty()) {
        RECT b = r->data.Box();
        long long lim = kCoordLimit;
        // The sums are made in long long, since adding dx to an int edge could overflow. Checking
        // the bounding box covers every band and boundary within it.
        if (b.left + static_cast<long long>(dx) < -lim || b.right + static_cast<long long>(dx) > lim ||
            b.top + static_cast<long long>(dy) < -lim || b.bottom + static_cast<long long>(dy) > lim)
            return ERROR;  // would leave the coordinate space; the region is unchanged
    }
    r->data.Offset(dx, dy);
    return r->data.Type();
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
    Guard g(Mutex());
    auto r = FindRgn(rgn);
    return r && r->data.Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN rgn, const RECT* rc) {
    Guard g(Mutex());
    auto r = FindRgn(rgn);
    if (!r || !rc) return FALSE;
    // Intersects treats an inverted rectangle as empty, so the corners are put in order first:
    // (10, 0, 0, 5) is tested as (0, 0, 10, 5).
    RECT n{std::min(rc->left, rc->right), std::min(rc->top, rc->bottom), std::max(rc->left, rc->right),
           std::max(rc->top, rc->bottom)};
    return r->data.Intersects(n) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
    Guard g(Mutex());
    auto ra = FindRgn(a), rb = FindRgn(b);
    // A handle that finds no region equals nothing, not even itself, whereas two empty regions are
    // equal.
    if (!ra || !rb) return FALSE;
    return ra->data == rb->data ? TRUE : FALSE;
}

int GetRgnBox(HRGN rgn, RECT* rc) {
    Guard g(Mutex());
    auto r = FindRgn(rgn);
    // ERROR leaves *rc untouched. An empty region is no error: it gives a zero rectangle and
    // NULLREGION.
    if (!r || !rc) return ERROR;
    *rc = r->data.Box();
    return r->data.Type();
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
    Guard g(Mutex());
    auto r = FindRgn(rgn);
    if (!r) return FALSE;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // Replaces the contents behind the existing handle, so the handle stays valid. A rectangle
    // without area makes the region empty and still returns TRUE.
    r->data = RegionData::FromRect(ClampCoord(left), ClampCoord(top), ClampCoord(right), ClampCoord(bottom));
    return TRUE;
}

}  // namespace win
