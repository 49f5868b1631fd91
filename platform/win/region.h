// A small exact region of disjoint rectangles used inside the windowing layer for update regions,
// visible regions and window regions. Coordinates are integers; rectangles are half-open.
#pragma once

#include <vector>

#include "platform/sys/wintypes.h"

namespace win::detail {

inline bool RectEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
inline RECT RectIntersect(const RECT& a, const RECT& b) {
    RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
           a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    if (RectEmpty(r)) return RECT{};
    return r;
}
inline RECT RectOffset(RECT r, int dx, int dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}
inline bool RectContains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

class Region {
public:
    Region() = default;
    explicit Region(const RECT& r) {
        if (!RectEmpty(r)) rects_.push_back(r);
    }

    bool Empty() const { return rects_.empty(); }
    const std::vector<RECT>& Rects() const { return rects_; }
    void Clear() {
        rects_.clear();
        compactAt_ = kCompactMin;
    }
    RECT Bounds() const;
    bool Contains(POINT p) const;
    bool Intersects(const RECT& r) const;

    void Union(const RECT& r);
    void Union(const Region& o);
    void Subtract(const RECT& r);
    void Subtract(const Region& o);
    // Takes away everything the rectangles cover (they may overlap one another). In one sweep from
    // top to bottom, so that taking away many rectangles costs about as much as sorting them, not
    // one pass over the region per rectangle.
    void SubtractAll(const std::vector<RECT>& rects);
    void Intersect(const RECT& r);
    void Intersect(const Region& o);
    void Offset(int dx, int dy);
    // Joins neighbouring rectangles of equal height or width, keeping the list short; n log n in
    // the number of rectangles. Union and Subtract call it when the list has doubled since the
    // last call (and holds more than 16), so that building a region stays near linear.
    void Compact();

    friend bool operator==(const Region& a, const Region& b);

private:
    static constexpr std::size_t kCompactMin = 16;
    std::vector<RECT> rects_;
    std::size_t compactAt_ = kCompactMin;
};

}  // namespace win::detail
