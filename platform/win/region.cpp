#include "platform/win/region.h"

#include <algorithm>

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
    // Add only the parts of r that are not yet covered.
    std::vector<RECT> pieces{r};
    for (const RECT& have : rects_) {
        if (pieces.empty()) break;
        std::vector<RECT> next;
        next.reserve(pieces.size() + 4);
        for (const RECT& p : pieces) SubtractInto(p, have, next);
        pieces.swap(next);
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
    if (rects_.size() > 16) Compact();
}

void Region::Union(const Region& o) {
    for (const RECT& r : o.rects_) Union(r);
}

void Region::Subtract(const RECT& r) {
    if (RectEmpty(r) || rects_.empty()) return;
    std::vector<RECT> out;
    out.reserve(rects_.size() + 4);
    for (const RECT& have : rects_) SubtractInto(have, r, out);
    rects_.swap(out);
    if (rects_.size() > 16) Compact();
}

void Region::Subtract(const Region& o) {
    for (const RECT& r : o.rects_) Subtract(r);
}

void Region::Intersect(const RECT& q) {
    std::vector<RECT> out;
    for (const RECT& r : rects_) {
        RECT i = RectIntersect(r, q);
        if (!RectEmpty(i)) out.push_back(i);
    }
    rects_.swap(out);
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
    // Join horizontal neighbours of equal height, then vertical neighbours of equal width.
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < rects_.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects_.size(); ++j) {
                RECT& a = rects_[i];
                const RECT& b = rects_[j];
                bool h = a.top == b.top && a.bottom == b.bottom && (a.right == b.left || b.right == a.left);
                bool v = a.left == b.left && a.right == b.right && (a.bottom == b.top || b.bottom == a.top);
                if (h || v) {
                    a = RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                             std::max(a.bottom, b.bottom)};
                    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
    }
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
