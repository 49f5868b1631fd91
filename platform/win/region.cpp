#include "platform/win/region.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace win::detail {
namespace {

// Appends the parts of `a` outside `b` to `out`.
void SubtractInto(const RECT& a, const RECT& b, std::vector<RECT>& out) {
    RECT i = RectIntersect(a, b);
    if (RectEmpty(i)) {
        out.push_back(a);
        return;
    }
    if (a.top < i.top) out.push_back(RECT{a.left, a.top, a.right, i.top});
    if (i.bottom < a.bottom) out.push_back(RECT{a.left, i.bottom, a.right, a.bottom});
    if (a.left < i.left) out.push_back(RECT{a.left, i.top, i.left, i.bottom});
    if (i.right < a.right) out.push_back(RECT{i.right, i.top, a.right, i.bottom});
}

// Whether a rectangle of `list` (none empty) covers `r` (not empty); `meets` tells whether any
// overlaps it. The screen's changed area is a list of dozens that every window DC given back and
// every window moved adds to: four edges are compared at once, without a branch per rectangle.
bool CoveredOrMet(const std::vector<RECT>& list, const RECT& r, bool& meets) {
    static_assert(sizeof(RECT) == 4 * sizeof(std::int32_t), "four 32-bit edges");
    int covered = 0, met = 0;
#if defined(__SSE2__)
    // Covered by `have`: (r.left, r.top, have.right, have.bottom) is nowhere below
    // (have.left, have.top, r.right, r.bottom). Overlapping: (have.left, have.top, r.left, r.top)
    // is everywhere below (r.right, r.bottom, have.right, have.bottom).
    auto lowOfFirst = [](__m128i first, __m128i second) {  // first's low half, second's high half
        return _mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(second), _mm_castsi128_pd(first)));
    };
    const __m128i rv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&r));
    for (const RECT& have : list) {
        const __m128i hv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&have));
        const int below = _mm_movemask_epi8(_mm_cmplt_epi32(lowOfFirst(rv, hv), lowOfFirst(hv, rv)));
        const int before =
            _mm_movemask_epi8(_mm_cmplt_epi32(_mm_unpacklo_epi64(hv, rv), _mm_unpackhi_epi64(rv, hv)));
        covered |= below == 0;
        met |= before == 0xFFFF;
    }
#else
    for (const RECT& have : list) {
        covered |=
            have.left <= r.left && have.top <= r.top && have.right >= r.right && have.bottom >= r.bottom;
        met |= have.left < r.right && r.left < have.right && have.top < r.bottom && r.top < have.bottom;
    }
#endif
    meets = met != 0;
    return covered != 0;
}

// Three edges as one number that orders as they do, first to last: one comparison, no branch.
// Disjoint rectangles never share such three edges, so any sort by it gives one order.
inline unsigned __int128 OrderKey(int first, int second, int third) {
    auto bits = [](int v) {
        return static_cast<unsigned __int128>(static_cast<std::uint32_t>(v) ^ 0x80000000u);
    };
    return bits(first) << 64 | bits(second) << 32 | bits(third);
}

}  // namespace

RECT Region::Bounds() const {
    if (rects_.empty()) return RECT{};
    RECT b = rects_[0];
    for (const RECT& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

bool Region::Contains(POINT p) const {
    for (const RECT& r : rects_)
        if (RectContains(r, p)) return true;
    return false;
}

bool Region::Intersects(const RECT& q) const {
    for (const RECT& r : rects_)
        if (!RectEmpty(RectIntersect(r, q))) return true;
    return false;
}

void Region::Union(const RECT& r) {
    if (RectEmpty(r)) return;
    // Most unions add what is covered already (the same window marked again) or what touches
    // nothing yet: neither needs the pieces below.
    bool meets = false;
    if (CoveredOrMet(rects_, r, meets)) return;
    if (!meets) {
        rects_.push_back(r);
        if (rects_.size() > compactAt_) Compact();
        return;
    }
    // Add only the parts of r that are not yet covered. The pieces live in two buffers kept per
    // thread, so that a union allocates nothing once they have grown.
    thread_local std::vector<RECT> pieces, next;
    pieces.assign(1, r);
    for (const RECT& have : rects_) {
        if (pieces.empty()) break;
        next.clear();
        for (const RECT& p : pieces) SubtractInto(p, have, next);
        pieces.swap(next);
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
    if (rects_.size() > compactAt_) Compact();
}

void Region::Union(const Region& o) {
    for (const RECT& r : o.rects_) Union(r);
}

void Region::Subtract(const RECT& r) {
    if (RectEmpty(r) || rects_.empty()) return;
    // In place: rectangles that r misses stay, the pieces of those it cuts go to the end.
    std::vector<RECT> pieces;
    std::size_t keep = 0;
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        const RECT have = rects_[i];
        if (RectEmpty(RectIntersect(have, r)))
            rects_[keep++] = have;
        else
            SubtractInto(have, r, pieces);
    }
    rects_.resize(keep);
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
    if (rects_.size() > compactAt_) Compact();
}

void Region::Subtract(const Region& o) {
    for (const RECT& r : o.rects_) Subtract(r);
}

void Region::SubtractAll(const std::vector<RECT>& rects) {
    if (rects_.empty()) return;
    // A few rectangles: one pass each over the region costs less than the sweep.
    if (rects.size() <= 8) {
        for (const RECT& r : rects) Subtract(r);
        return;
    }
    // Only rectangles that meet the region matter.
    const RECT bounds = Bounds();
    std::vector<RECT> cut;
    cut.reserve(rects.size());
    for (const RECT& r : rects) {
        const RECT i = RectIntersect(r, bounds);
        if (!RectEmpty(i)) cut.push_back(i);
    }
    if (cut.empty()) return;
    // Bands between consecutive top and bottom edges: inside a band every rectangle of either list
    // covers the band's full height or none of it, so the band's result is a difference of spans.
    std::vector<int> edges;
    edges.reserve(2 * (rects_.size() + cut.size()));
    for (const RECT& r : rects_) {
        edges.push_back(r.top);
        edges.push_back(r.bottom);
    }
    for (const RECT& r : cut) {
        edges.push_back(r.top);
        edges.push_back(r.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    auto byTop = [](const RECT& a, const RECT& b) { return a.top < b.top; };
    std::vector<RECT> have = rects_;
    std::sort(have.begin(), have.end(), byTop);
    std::sort(cut.begin(), cut.end(), byTop);

    struct Span {
        int left, right;
    };
    // The rectangles of `list` from `next` on that start by y join `active`; those ending by y leave.
    auto advance = [](const std::vector<RECT>& list, std::size_t& next, std::vector<RECT>& active, int y) {
        active.erase(
            std::remove_if(active.begin(), active.end(), [y](const RECT& r) { return r.bottom <= y; }),
            active.end());
        while (next < list.size() && list[next].top <= y) active.push_back(list[next++]);
    };
    // The spans the active rectangles cover in a band, sorted and joined where they touch.
    auto spansOf = [](const std::vector<RECT>& active, std::vector<Span>& out) {
        out.clear();
        for (const RECT& r : active) out.push_back(Span{r.left, r.right});
        std::sort(out.begin(), out.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
        std::size_t n = 0;
        for (const Span& s : out) {
            if (n > 0 && s.left <= out[n - 1].right)
                out[n - 1].right = std::max(out[n - 1].right, s.right);
            else
                out[n++] = s;
        }
        out.resize(n);
    };

    std::vector<RECT> result;
    std::vector<RECT> activeHave, activeCut;
    std::vector<Span> haveSpans, cutSpans, left;
    // The previous band's result, still open at its bottom: a band with the same spans right below
    // lengthens those rectangles instead of starting new ones.
    std::vector<std::size_t> open;
    std::vector<Span> openSpans;
    int openBottom = 0;
    std::size_t nextHave = 0, nextCut = 0;
    for (std::size_t b = 0; b + 1 < edges.size(); ++b) {
        const int y0 = edges[b], y1 = edges[b + 1];
        advance(have, nextHave, activeHave, y0);
        advance(cut, nextCut, activeCut, y0);
        spansOf(activeHave, haveSpans);
        spansOf(activeCut, cutSpans);
        left.clear();
        std::size_t c = 0;
        for (const Span& h : haveSpans) {
            int x = h.left;
            while (c < cutSpans.size() && cutSpans[c].right <= x) ++c;
            for (std::size_t k = c; k < cutSpans.size() && cutSpans[k].left < h.right; ++k) {
                if (cutSpans[k].left > x) left.push_back(Span{x, cutSpans[k].left});
                x = std::max(x, cutSpans[k].right);
            }
            if (x < h.right) left.push_back(Span{x, h.right});
        }
        const bool same =
            openBottom == y0 && left.size() == openSpans.size() &&
            std::equal(left.begin(), left.end(), openSpans.begin(),
                       [](const Span& a, const Span& s) { return a.left == s.left && a.right == s.right; });
        if (same) {
            for (std::size_t i : open) result[i].bottom = y1;
        } else {
            open.clear();
            for (const Span& s : left) {
                open.push_back(result.size());
                result.push_back(RECT{s.left, y0, s.right, y1});
            }
            openSpans = left;
        }
        openBottom = y1;
    }
    rects_.swap(result);
    if (rects_.size() > compactAt_) Compact();
}

void Region::Intersect(const RECT& q) {
    // In place: each rectangle's part is written over it or an earlier one.
    std::size_t keep = 0;
    for (const RECT& r : rects_) {
        RECT i = RectIntersect(r, q);
        if (!RectEmpty(i)) rects_[keep++] = i;
    }
    rects_.resize(keep);
}

void Region::Intersect(const Region& o) {
    std::vector<RECT> out;
    for (const RECT& r : rects_)
        for (const RECT& q : o.rects_) {
            RECT i = RectIntersect(r, q);
            if (!RectEmpty(i)) out.push_back(i);
        }
    rects_.swap(out);
}

void Region::Offset(int dx, int dy) {
    for (RECT& r : rects_) r = RectOffset(r, dx, dy);
}

void Region::Compact() {
    // Join horizontal neighbours of equal height, then vertical neighbours of equal width, until
    // nothing joins. Sorting brings the neighbours together: the rectangles are disjoint, so two
    // rectangles of one row that touch are next to each other in (top, bottom, left) order, and
    // two of one column in (left, right, top) order.
    auto joinRuns = [this](auto sameLine, auto touches, auto join, auto less) {
        std::sort(rects_.begin(), rects_.end(), less);
        std::size_t out = 0;
        for (std::size_t i = 0; i < rects_.size(); ++i) {
            if (out > 0 && sameLine(rects_[out - 1], rects_[i]) && touches(rects_[out - 1], rects_[i]))
                join(rects_[out - 1], rects_[i]);
            else
                rects_[out++] = rects_[i];
        }
        rects_.resize(out);
    };
    std::size_t before;
    do {
        before = rects_.size();
        joinRuns([](const RECT& a, const RECT& b) { return a.top == b.top && a.bottom == b.bottom; },
                 [](const RECT& a, const RECT& b) { return a.right == b.left; },
                 [](RECT& a, const RECT& b) { a.right = b.right; },
                 [](const RECT& a, const RECT& b) {
                     return OrderKey(a.top, a.bottom, a.left) < OrderKey(b.top, b.bottom, b.left);
                 });
        joinRuns([](const RECT& a, const RECT& b) { return a.left == b.left && a.right == b.right; },
                 [](const RECT& a, const RECT& b) { return a.bottom == b.top; },
                 [](RECT& a, const RECT& b) { a.bottom = b.bottom; },
                 [](const RECT& a, const RECT& b) {
                     return OrderKey(a.left, a.right, a.top) < OrderKey(b.left, b.right, b.top);
                 });
    } while (rects_.size() < before);
    compactAt_ = std::max<std::size_t>(kCompactMin, 2 * rects_.size());
}

bool operator==(const Region& a, const Region& b) {
    Region x = a;
    x.Subtract(b);
    if (!x.Empty()) return false;
    Region y = b;
    y.Subtract(a);
    return y.Empty();
}

}  // namespace win::detail
