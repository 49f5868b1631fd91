// Regions: set algebra against a per-pixel oracle, shapes, data round trips, bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/gdi/gdi.h"
#include "tests/platform/gdi/canvas.h"

using namespace win;

namespace {

// Region calls are checked against a mask holding one flag per pixel. RandomRegion builds a region
// and its mask side by side, Op combines mask flags the way CombineRgn combines regions, and
// ExpectMatches compares a region with a mask by points and by bounding box. Masks share one
// layout, so two of them can be combined element by element. Tests with fixed shapes check exact
// return types, boxes and refusals instead. The random generators have fixed seeds, so a failure
// comes back on the next run of the same build.
constexpr int kAreaW = 40, kAreaH = 40;
constexpr int kM = 3;  // the oracle covers [-kM, kAreaW + kM) x [-kM, kAreaH + kM)
// Pixel (x, y) is flag (y + kM) * kMW + x + kM. With a row of 46 flags, (-3, -3) is flag 0 and (0,
// 0) is flag 141.
constexpr int kMW = kAreaW + 2 * kM, kMH = kAreaH + 2 * kM;

using Mask = std::vector<bool>;

// The handle and the mask must describe the same pixels. Nothing here frees the handle, so whoever
// receives a Rgn has to call DeleteObject, and a copy shares the same region.
struct Rgn {
    HRGN h = nullptr;
    Mask mask = Mask(kMW * kMH, false);
};

Rgn RandomRegion(std::mt19937& rng) {
    // Edges run from -2 to 41, so covered pixels stay within -2 to 40, inside the oracle's margin.
    // A count of 0 gives an empty region.
    std::uniform_int_distribution<int> coord(-2, kAreaW + 1), count(0, 5);
    Rgn r;
    // CombineRgn writes into an existing region, so an empty one must be there before the first
    // union.
    r.h = CreateRectRgn(0, 0, 0, 0);
    int n = count(rng);
    for (int i = 0; i < n; ++i) {
        int l = coord(rng), t = coord(rng), rr = coord(rng), b = coord(rng);
        // The corners are passed unsorted, so CreateRectRgn has to order them itself. The mask
        // sorts its own copies afterwards; equal edges cover nothing in either.
        HRGN piece = CreateRectRgn(l, t, rr, b);
        CombineRgn(r.h, r.h, piece, RGN_OR);
        DeleteObject(piece);
        if (l > rr) std::swap(l, rr);
        if (t > b) std::swap(t, b);
        for (int y = t; y < b; ++y)
            for (int x = l; x < rr; ++x) r.mask[static_cast<std::size_t>((y + kM) * kMW + x + kM)] = true;
    }
    return r;
}

bool Op(int mode, bool a, bool b) {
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
            // RGN_COPY lands here: CombineRgn copies its first source. ExtSelectClipRgn takes the
            // given region instead, so the clip test handles that mode itself.
            return a;
    }
}

void ExpectMatches(HRGN h, const Mask& m, const char* what) {
    int mismatches = 0;
    // The box starts turned inside out, so the first covered pixel sets all four edges.
    RECT box{kAreaW + kM, kAreaH + kM, -kM, -kM};
    bool any = false;
    for (int y = -kM; y < kAreaH + kM; ++y)
        for (int x = -kM; x < kAreaW + kM; ++x) {
            bool want = m[static_cast<std::size_t>((y + kM) * kMW + x + kM)];
            // Mismatches are counted and reported once; a separate expectation for each pixel
            // could print 2116 failures for one bad region.
            if ((PtInRegion(h, x, y) != FALSE) != want) ++mismatches;
            if (want) {
                any = true;
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                // Right and bottom edges are exclusive: a single pixel at x = 7 gives left 7 and
                // right 8.
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        }
    EXPECT_EQ(mismatches, 0) << what;
    RECT got{};
    int type = GetRgnBox(h, &got);
    // For an empty mask only the type is checked, since the box still holds its inverted starting
    // values.
    if (!any) {
        EXPECT_EQ(type, NULLREGION) << what;
    } else {
        EXPECT_NE(type, NULLREGION) << what;
        EXPECT_EQ(got, box) << what;
    }
}

}  // namespace

TEST(Region, CombineMatchesPixelOracleOnRandomRectangleSets) {
    std::mt19937 rng(12345);
    for (int iter = 0; iter < 150; ++iter) {
        Rgn a = RandomRegion(rng), b = RandomRegion(rng);
        // The unions built in RandomRegion already went through CombineRgn: check them first.
        ExpectMatches(a.h, a.mask, "built union");
        for (int mode : {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY}) {
            HRGN d = CreateRectRgn(0, 0, 0, 0);
            int type = CombineRgn(d, a.h, b.h, mode);
            Mask want(kMW * kMH);
            for (std::size_t i = 0; i < want.size(); ++i) want[i] = Op(mode, a.mask[i], b.mask[i]);
            ExpectMatches(d, want, "combine");
            RECT box;
            // The type returned by the combination must be the one the stored result reports when
            // asked later.
            EXPECT_EQ(type, GetRgnBox(d, &box));
            // Canonical form: a region rebuilt from its own rectangles is equal to it.
            DWORD size = GetRegionData(d, 0, nullptr);
            // The first call, with no buffer, only returns the size needed. The second must fill
            // exactly that many bytes.
            std::vector<char> buf(size);
            ASSERT_EQ(GetRegionData(d, size, reinterpret_cast<RGNDATA*>(buf.data())), size);
            HRGN back = ExtCreateRegion(nullptr, size, reinterpret_cast<RGNDATA*>(buf.data()));
            EXPECT_TRUE(EqualRgn(back, d));
            DeleteObject(back);
            DeleteObject(d);
        }
        // In-place combination (destination is also a source).
        HRGN c = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(c, a.h, nullptr, RGN_COPY);
        // The result is written to the region being read, so overwriting it before both sources
        // are used up would spoil the answer.
        CombineRgn(c, c, b.h, RGN_XOR);
        Mask want(kMW * kMH);
        for (std::size_t i = 0; i < want.size(); ++i) want[i] = a.mask[i] != b.mask[i];
        ExpectMatches(c, want, "in place");
        DeleteObject(c);
        DeleteObject(a.h);
        DeleteObject(b.h);
    }
}

TEST(Region, ClipCombinationsAndRectTestsMatchThePixelOracle) {
    // The clip of a DC combined with ExtSelectClipRgn in every mode, then filled: exactly the pixels
    // of the oracle's combination inside the bitmap change. RectInRegion and OffsetRgn are checked
    // on the same random sets.
    std::mt19937 rng(777);
    std::uniform_int_distribution<int> coord(-2, kAreaW + 1);
    for (int iter = 0; iter < 80; ++iter) {
        Rgn a = RandomRegion(rng), b = RandomRegion(rng);
        for (int mode : {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY}) {
            gditest::Canvas c(kAreaW, kAreaH, 0x01020304);
            // Every fourth iteration, beginning with 0, starts without a clip. The oracle then
            // treats each bitmap pixel as inside, which is why true stands in for the mask below.
            bool haveClip = iter % 4 != 0;  // sometimes start without a clip region: the whole bitmap
            if (haveClip) SelectClipRgn(c.dc(), a.h);
            int type = ExtSelectClipRgn(c.dc(), b.h, mode);
            // The rectangle reaches past the bitmap on all sides, so the clip alone decides which
            // pixels turn white.
            RECT all{-5, -5, kAreaW + 5, kAreaH + 5};
            FillRect(c.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            bool anyIn = false, anyOut = false;
            for (int y = 0; y < kAreaH; ++y)
                for (int x = 0; x < kAreaW; ++x) {
                    std::size_t i = static_cast<std::size_t>((y + kM) * kMW + x + kM);
                    // RGN_COPY makes the given region the clip.
                    bool want =
                        mode == RGN_COPY ? b.mask[i] : Op(mode, haveClip ? a.mask[i] : true, b.mask[i]);
                    anyIn = anyIn || want;
                    anyOut = anyOut || !want;
                    ASSERT_EQ(c.at(x, y) == 0x00FFFFFFu, want) << "mode " << mode << " at " << x << "," << y;
                }
            RECT box;
            EXPECT_EQ(type, GetClipBox(c.dc(), &box)) << mode;
            // Only the two extremes have a known type. A partly covered bitmap may be one
            // rectangle or several, so there the type is compared with GetClipBox alone.
            if (!anyIn) {
                EXPECT_EQ(type, NULLREGION) << mode;
            } else if (!anyOut) {
                EXPECT_EQ(type, SIMPLEREGION) << mode;
            }
        }
        for (int k = 0; k < 20; ++k) {
            // The rectangle goes to RectInRegion unsorted, while the oracle scans the sorted copy.
            // If two opposite edges coincide, the scan finds nothing and the answer must be false.
            RECT r{coord(rng), coord(rng), coord(rng), coord(rng)};
            RECT n{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                   std::max(r.top, r.bottom)};
            bool want = false;
            for (int y = n.top; y < n.bottom && !want; ++y)
                for (int x = n.left; x < n.right && !want; ++x)
                    want = a.mask[static_cast<std::size_t>((y + kM) * kMW + x + kM)];
            EXPECT_EQ(RectInRegion(a.h, &r) != FALSE, want)
                << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        }
        // The remainder keeps its sign in C++, so the offsets run from -2 to 2.
        const int dx = coord(rng) % 3, dy = coord(rng) % 3;
        OffsetRgn(a.h, dx, dy);
        for (int y = -kM; y < kAreaH + kM; ++y)
            for (int x = -kM; x < kAreaW + kM; ++x) {
                // Each pixel is traced back to where it was before the move, because the mask
                // still holds the old position. A point that came from outside the oracle counts
                // as uncovered, and the range test must precede the mask lookup to keep the index
                // valid.
                int ox = x - dx, oy = y - dy;
                bool want = ox >= -kM && oy >= -kM && ox < kAreaW + kM && oy < kAreaH + kM &&
                            a.mask[static_cast<std::size_t>((oy + kM) * kMW + ox + kM)];
                ASSERT_EQ(PtInRegion(a.h, x, y) != FALSE, want) << "offset " << dx << "," << dy;
            }
        DeleteObject(a.h);
        DeleteObject(b.h);
    }
}

TEST(Region, TypesBoxesAndRectangleTests) {
    HRGN a = CreateRectRgn(10, 10, 20, 20);
    HRGN b = CreateRectRgn(20, 10, 30, 20);  // touches a on the right: the union is one rectangle
    HRGN d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, b, RGN_OR), SIMPLEREGION);
    RECT box;
    GetRgnBox(d, &box);
    EXPECT_EQ(box, (RECT{10, 10, 30, 20}));
    // Column 20 belongs to b only, because right edges are exclusive. Touching rectangles
    // therefore share no pixels.
    EXPECT_EQ(CombineRgn(d, a, b, RGN_AND), NULLREGION);
    HRGN c = CreateRectRgn(15, 15, 40, 40);
    EXPECT_EQ(CombineRgn(d, a, c, RGN_OR), COMPLEXREGION);
    // The outside rectangle lies within the bounding box but in neither part, so a test against
    // the box alone would fail. The empty one starts at a covered column but has no width.
    RECT inside{18, 18, 19, 19}, outside{30, 10, 35, 14}, empty{16, 16, 16, 30};
    EXPECT_TRUE(RectInRegion(d, &inside));
    EXPECT_FALSE(RectInRegion(d, &outside));
    EXPECT_FALSE(RectInRegion(d, &empty));
    EXPECT_EQ(OffsetRgn(d, -10, -10), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(d, 0, 0));
    EXPECT_FALSE(PtInRegion(d, 10, 0));      // right edge exclusive
    EXPECT_TRUE(SetRectRgn(d, 5, 5, 1, 1));  // corners swapped
    GetRgnBox(d, &box);
    EXPECT_EQ(box, (RECT{1, 1, 5, 5}));
    for (HRGN h : {a, b, c, d}) DeleteObject(h);
}

TEST(Region, EllipseAndRoundRectCoverPixelCentresInsideTheShape) {
    HRGN e = CreateEllipticRgn(0, 0, 21, 13);
    double cx = 10.5, cy = 6.5, rx = 10.5, ry = 6.5;
    int wrong = 0;
    for (int y = -1; y < 14; ++y)
        for (int x = -1; x < 22; ++x) {
            // The pixel centre is scaled so that the ellipse becomes a unit circle. Pixel (0, 0)
            // gives about -0.952 and -0.923, a squared distance near 1.76, so it is outside.
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            double d = dx * dx + dy * dy;
            if (std::abs(d - 1.0) < 0.02) continue;  // on the boundary: either answer
            wrong += (PtInRegion(e, x, y) != FALSE) != (d < 1.0);
        }
    EXPECT_EQ(wrong, 0);
    // Symmetric left/right and top/bottom.
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 21; ++x) EXPECT_EQ(PtInRegion(e, x, y), PtInRegion(e, 20 - x, 12 - y));
    DeleteObject(e);

    // The last two arguments are the full width and height of the corner ellipse, so the radius is
    // 5. The centre of pixel (0, 0) is about 6.4 from (5, 5) and falls outside, while (0, 10) is
    // on the straight part of the edge.
    HRGN rr = CreateRoundRectRgn(0, 0, 30, 20, 10, 10);
    EXPECT_FALSE(PtInRegion(rr, 0, 0));
    EXPECT_FALSE(PtInRegion(rr, 29, 19));
    EXPECT_TRUE(PtInRegion(rr, 15, 0));
    EXPECT_TRUE(PtInRegion(rr, 0, 10));
    EXPECT_TRUE(PtInRegion(rr, 5, 5));
    RECT box;
    GetRgnBox(rr, &box);
    // The points cut off at the corners do not shrink the box, since the straight sides still
    // reach every edge.
    EXPECT_EQ(box, (RECT{0, 0, 30, 20}));
    DeleteObject(rr);
}

TEST(Region, PolygonFillModes) {
    // A pentagram: the centre is outside with ALTERNATE and inside with WINDING.
    POINT star[5];
    for (int i = 0; i < 5; ++i) {
        // Each step turns 144 degrees, so the outline skips a corner each time and crosses itself.
        // It starts at the top, (50, 10), and winds twice around the centre: an even crossing
        // count for ALTERNATE, a nonzero winding number for WINDING.
        double a = -M_PI / 2 + i * 4 * M_PI / 5;
        star[i] = {static_cast<LONG>(std::lround(50 + 40 * std::cos(a))),
                   static_cast<LONG>(std::lround(50 + 40 * std::sin(a)))};
    }
    HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE), wind = CreatePolygonRgn(star, 5, WINDING);
    EXPECT_FALSE(PtInRegion(alt, 50, 52));
    EXPECT_TRUE(PtInRegion(wind, 50, 52));
    EXPECT_TRUE(PtInRegion(alt, 50, 15));  // a point of the star
    DeleteObject(alt);
    DeleteObject(wind);
    // An axis-aligned rectangle polygon equals the rectangle region.
    POINT box[4] = {{2, 3}, {12, 3}, {12, 9}, {2, 9}};
    HRGN p = CreatePolygonRgn(box, 4, ALTERNATE), r = CreateRectRgn(2, 3, 12, 9);
    EXPECT_TRUE(EqualRgn(p, r));
    DeleteObject(p);
    DeleteObject(r);
    // One point encloses nothing, and 7 is neither fill mode; both must give null instead of an
    // empty region.
    EXPECT_EQ(CreatePolygonRgn(box, 1, ALTERNATE), nullptr);
    EXPECT_EQ(CreatePolygonRgn(box, 4, 7), nullptr);
}

TEST(Region, ExtCreateRegionFromOverlappingRectanglesIsTheirUnion) {
    // Rectangles in any order, overlapping, touching, nested, empty or turned over (those cover
    // nothing): the region is exactly the pixels the others cover, however many there are.
    std::mt19937 rng(4242);
    std::uniform_int_distribution<int> coord(-2, kAreaW + 1), side(0, 14);
    for (int count : {1, 2, 7, 40, 300}) {
        for (int iter = 0; iter < 12; ++iter) {
            std::vector<RECT> rects;
            Mask want(kMW * kMH, false);
            for (int i = 0; i < count; ++i) {
                int l = coord(rng), t = coord(rng);
                // Inside the oracle's area.
                RECT r{l, t, std::min(l + side(rng), kAreaW + kM), std::min(t + side(rng), kAreaH + kM)};
                // Swapping the edges turns the rectangle over unless its width is zero, and the
                // loop below then marks nothing. The first candidate is i = 4, so counts 1 and 2
                // contain none.
                if (i % 9 == 4) std::swap(r.left, r.right);
                rects.push_back(r);
                for (int y = r.top; y < r.bottom; ++y)
                    for (int x = r.left; x < r.right; ++x)
                        want[static_cast<std::size_t>((y + kM) * kMW + x + kM)] = true;
            }
            // The rectangles follow the header directly, as RGNDATA lays them out. The header's
            // bounding rectangle stays zero, so the box that ExpectMatches checks has to come from
            // the rectangles.
            std::vector<char> buf(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
            RGNDATAHEADER h{};
            h.dwSize = sizeof h;
            h.iType = RDH_RECTANGLES;
            h.nCount = static_cast<DWORD>(rects.size());
            std::memcpy(buf.data(), &h, sizeof h);
            std::memcpy(buf.data() + sizeof h, rects.data(), rects.size() * sizeof(RECT));
            HRGN made = ExtCreateRegion(nullptr, static_cast<DWORD>(buf.size()),
                                        reinterpret_cast<RGNDATA*>(buf.data()));
            ASSERT_NE(made, nullptr);
            ExpectMatches(made, want, "made from rectangles");
            DeleteObject(made);
        }
    }
}

TEST(Region, ExtCreateRegionRejectsCountsBeyondTheBuffer) {
    struct {
        RGNDATAHEADER h;
        RECT r[2];
    } data{};
    data.h.nCount = 2;
    data.r[0] = {0, 0, 5, 5};
    data.r[1] = {3, 3, 9, 9};
    HRGN ok = ExtCreateRegion(nullptr, sizeof data, reinterpret_cast<RGNDATA*>(&data));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(PtInRegion(ok, 8, 8));
    // (8, 1) is inside the bounding box of the two rectangles but in neither of them.
    EXPECT_FALSE(PtInRegion(ok, 8, 1));
    DeleteObject(ok);
    data.h.nCount = 1000000;  // claims far more rectangles than the buffer holds
    EXPECT_EQ(ExtCreateRegion(nullptr, sizeof data, reinterpret_cast<RGNDATA*>(&data)), nullptr);
    // The count goes back to a valid value so that the type is the only reason left to refuse.
    data.h.nCount = 2;
    data.h.iType = 7;
    EXPECT_EQ(ExtCreateRegion(nullptr, sizeof data, reinterpret_cast<RGNDATA*>(&data)), nullptr);
    // Too small a buffer for GetRegionData.
    HRGN r = CreateRectRgn(0, 0, 4, 4);
    DWORD need = GetRegionData(r, 0, nullptr);
    // One byte too few must give 0, not a shortened copy.
    std::vector<char> small(need - 1);
    EXPECT_EQ(GetRegionData(r, need - 1, reinterpret_cast<RGNDATA*>(small.data())), 0u);
    DeleteObject(r);
}

TEST(Region, DeadAndWrongKindHandlesFailSafely) {
    HRGN r = CreateRectRgn(0, 0, 4, 4);
    ASSERT_TRUE(DeleteObject(r));
    EXPECT_FALSE(DeleteObject(r));
    EXPECT_FALSE(PtInRegion(r, 1, 1));
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), ERROR);
    HRGN d = CreateRectRgn(0, 0, 1, 1);
    // The dead handle is a source here while d is both the other source and the destination, so a
    // valid destination must not hide the error.
    EXPECT_EQ(CombineRgn(d, r, d, RGN_OR), ERROR);
    // A brush handle is not a region.
    HBRUSH b = CreateSolidBrush(0);
    // The cast satisfies the compiler only; the kind of object behind the handle has to be checked
    // at run time.
    EXPECT_EQ(CombineRgn(d, reinterpret_cast<HRGN>(b), d, RGN_OR), ERROR);
    EXPECT_EQ(OffsetRgn(reinterpret_cast<HRGN>(b), 1, 1), ERROR);
    // A new object never takes the handle value of a deleted one.
    HRGN again = CreateRectRgn(0, 0, 4, 4);
    EXPECT_NE(again, r);
    DeleteObject(again);
    DeleteObject(b);
    DeleteObject(d);
}
