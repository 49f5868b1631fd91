// Solid fills and border strips on device contexts, clip exclusion of graphic children, nine-piece
// templates, button glyphs and whole-bitmap tints.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "framework/vcl/controls.h"
#include "framework/vcl/imglist.h"
#include "platform/gdi/gdi.h"
#include "skin/core/colour_maths.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/fills.h"
#include "tests/skin/graphics/bitmap_test_support.h"

using namespace skin;
using gfxtest::Bitmap32;
using gfxtest::Channel;
using gfxtest::Get;
using gfxtest::kKey;
using gfxtest::Rgb;
using gfxtest::Set;

namespace {

// Every pixel different: x in the blue byte, y in the green byte, the seed in red.
std::unique_ptr<fw::TBitmap> Coordinates(int w, int h, std::uint32_t seed) {
    auto b = Bitmap32(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Set(b.get(), x, y,
                0xFF000000u | seed << 16 | static_cast<std::uint32_t>(y) << 8 |
                    static_cast<std::uint32_t>(x));
    return b;
}

int DcLevel(win::HDC dc) {
    const int level = win::SaveDC(dc);
    win::RestoreDC(dc, -1);
    return level;
}

bool In(int x, int y, const win::RECT& r) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

// ---- Device contexts ----

TEST(FillsDC, FillsPaintExactlyTheirStripsAndKeepTheState) {
    struct Case {
        win::RECT R;
        int wl, wt, wr, wb;
    };
    const Case cases[] = {{{2, 1, 14, 9}, 1, 2, 3, 1},
                          {{0, 0, 16, 10}, 0, 0, 0, 0},
                          {{-2, -2, 20, 20}, 4, 4, 4, 4},
                          {{3, 3, 9, 7}, 3, 2, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.R.left << "," << c.R.top << " widths " << c.wl << c.wt << c.wr << c.wb);
        auto b = Bitmap32(16, 10, 0);
        win::HDC dc = b->Canvas()->Handle();
        const int level = DcLevel(dc);
        FillDCBorder(dc, c.R, c.wl, c.wt, c.wr, c.wb, fw::clRed);
        EXPECT_EQ(DcLevel(dc), level);
        const win::RECT inner{c.R.left + c.wl, c.R.top + c.wt, c.R.right - c.wr, c.R.bottom - c.wb};
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool painted = In(x, y, c.R) && !In(x, y, inner);
                ASSERT_EQ(Rgb(Get(b.get(), x, y)), painted ? 0xFF0000u : 0u) << x << "," << y;
            }
    }
    auto b = Bitmap32(8, 8, 0);
    win::HDC dc = b->Canvas()->Handle();
    const int level = DcLevel(dc);
    FillDC(dc, win::RECT{1, 2, 5, 7}, fw::clBlue);
    EXPECT_EQ(DcLevel(dc), level);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(Rgb(Get(b.get(), x, y)), In(x, y, win::RECT{1, 2, 5, 7}) ? 0x0000FFu : 0u)
                << x << "," << y;
}

TEST(FillsDC, BorderCopyLeavesTheInsideAndReachesTheRightEdge) {
    auto src = Coordinates(64, 32, 7);
    auto dst = Bitmap32(64, 32, 0);
    BitBltBorder(dst->Canvas()->Handle(), 10, 5, 40, 20, src->Canvas()->Handle(), 3, 4, 2);
    const win::RECT outer{10, 5, 50, 25}, inner{12, 7, 48, 23};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const std::uint32_t want =
                In(x, y, outer) && !In(x, y, inner) ? Rgb(Get(src.get(), x - 10 + 3, y - 5 + 4)) : 0;
            ASSERT_EQ(Rgb(Get(dst.get(), x, y)), want) << x << "," << y;
        }
    EXPECT_NE(Rgb(Get(dst.get(), 48, 10)), 0u);  // the right strip starts at x = 48
}

namespace {

class TDot : public fw::TGraphicControl {
    FW_CLASS(TDot, fw::TGraphicControl)
public:
    explicit TDot(fw::TComponent* owner) : TGraphicControl(owner) {}
};

class TsSplitter : public fw::TGraphicControl {
    FW_CLASS(TsSplitter, fw::TGraphicControl)
public:
    explicit TsSplitter(fw::TComponent* owner) : TGraphicControl(owner) {}
};

class TBox : public fw::TWinControl {
    FW_CLASS(TBox, fw::TWinControl)
public:
    explicit TBox(fw::TComponent* owner) : TWinControl(owner) {}
};

}  // namespace

TEST(FillsDC, ExcludeControlsCutsVisibleGraphicChildrenOnly) {
    TBox parent(nullptr);
    parent.SetBounds(0, 0, 100, 60);
    auto* dot = new TDot(&parent);
    dot->SetParent(&parent);
    dot->SetBounds(10, 10, 10, 10);
    auto* hidden = new TDot(&parent);
    hidden->SetParent(&parent);
    hidden->SetBounds(30, 10, 10, 10);
    hidden->SetVisible(false);
    auto* splitter = new TsSplitter(&parent);
    splitter->SetParent(&parent);
    splitter->SetBounds(50, 10, 10, 10);
    auto* windowed = new TBox(&parent);
    windowed->SetParent(&parent);
    windowed->SetBounds(70, 10, 10, 10);

    for (bool standard : {false, true}) {
        SCOPED_TRACE(standard);
        CoreState().StdTransparency = standard;
        auto b = Bitmap32(120, 80);
        win::HDC dc = b->Canvas()->Handle();
        ExcludeControls(dc, &parent, actGraphic, 5, 2);
        EXPECT_EQ(win::PtVisible(dc, 15, 12) != 0, standard);  // the dot, moved by (5, 2)
        EXPECT_EQ(win::PtVisible(dc, 24, 21) != 0, standard);
        EXPECT_NE(win::PtVisible(dc, 14, 12), 0);
        EXPECT_NE(win::PtVisible(dc, 36, 14), 0);  // hidden
        EXPECT_NE(win::PtVisible(dc, 56, 14), 0);  // skinned splitter
        EXPECT_NE(win::PtVisible(dc, 76, 14), 0);  // windowed
    }
    CoreState().StdTransparency = false;
}

TEST(FillsDC, ExcludingManyRectanglesAtOnceLeavesTheClipOfOneByOne) {
    // Overlapping, touching, empty and turned-over rectangles, partly outside the bitmap, with the
    // logical origin moved or not and with or without a clip region before; few (one by one) and
    // many (in one step).
    std::mt19937 rng(66);
    auto pick = [&rng](int lo, int hi) {
        return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
    };
    for (int count : {0, 2, 5, 80}) {
        for (int round = 0; round < 8; ++round) {
            SCOPED_TRACE("rectangles " + std::to_string(count) + ", round " + std::to_string(round));
            std::vector<win::RECT> rects;
            for (int i = 0; i < count; ++i) {
                int l = pick(-10, 70), t = pick(-10, 50);
                win::RECT r{l, t, l + pick(0, 16), t + pick(0, 16)};
                if (i % 7 == 3) std::swap(r.left, r.right);
                if (i % 11 == 5) std::swap(r.top, r.bottom);
                rects.push_back(r);
            }
            auto one = Bitmap32(64, 48), all = Bitmap32(64, 48);
            win::HDC a = one->Canvas()->Handle(), b = all->Canvas()->Handle();
            for (win::HDC dc : {a, b}) {
                if (round % 2 == 1) win::SetWindowOrgEx(dc, 3, -4, nullptr);
                if (round % 4 >= 2) win::IntersectClipRect(dc, 5, 2, 50, 40);
            }
            for (const win::RECT& r : rects) win::ExcludeClipRect(a, r.left, r.top, r.right, r.bottom);
            ExcludeClipRects(b, rects);
            win::HRGN ra = win::CreateRectRgn(0, 0, 0, 0), rb = win::CreateRectRgn(0, 0, 0, 0);
            const int ha = win::GetClipRgn(a, ra), hb = win::GetClipRgn(b, rb);
            EXPECT_EQ(hb, ha);
            if (ha == 1 && hb == 1) {
                EXPECT_TRUE(win::EqualRgn(ra, rb));
            }
            for (int y = -2; y < 50; ++y)
                for (int x = -2; x < 66; ++x)
                    ASSERT_EQ(win::PtVisible(b, x, y), win::PtVisible(a, x, y)) << x << "," << y;
            win::DeleteObject(ra);
            win::DeleteObject(rb);
        }
    }
}

// ---- Templates ----

namespace {

// Template of 12 x 10 inside a 14 x 12 bitmap at (1, 1); borders 3, 2, 4, 3 (left, top, right, bottom).
struct TemplateFixture {
    std::unique_ptr<fw::TBitmap> src = Coordinates(14, 12, 9);
    win::RECT S{1, 1, 13, 11};
    win::RECT A{3, 2, 4, 3};
    int cx() const { return 12 - 3 - 4; }  // 5
    int cy() const { return 10 - 2 - 3; }  // 5
};

}  // namespace

TEST(FillsTemplate, TilesEdgesAndCentreAroundWholeCorners) {
    TemplateFixture t;
    // Inside the bitmap, and a huge rectangle starting far outside it (tiles still count from its start).
    for (const win::RECT& D : {win::RECT{2, 3, 36, 27}, win::RECT{-1000001, -999, 36, 1000027}}) {
        SCOPED_TRACE(D.left);
        auto dst = Bitmap32(40, 30, 0);
        PaintControlByTemplate(dst.get(), t.src.get(), D, t.S, t.A, t.A, win::RECT{0, 0, 0, 0}, 0, true);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                std::uint32_t want = 0;
                if (In(x, y, D)) {
                    // Column and row of the template: corners and borders map directly, the middle repeats.
                    const int lx = x - D.left, ly = y - D.top, w = D.right - D.left, h = D.bottom - D.top;
                    const int sx = lx < t.A.left         ? lx
                                   : lx >= w - t.A.right ? 12 - (w - lx)
                                                         : t.A.left + (lx - t.A.left) % t.cx();
                    const int sy = ly < t.A.top           ? ly
                                   : ly >= h - t.A.bottom ? 10 - (h - ly)
                                                          : t.A.top + (ly - t.A.top) % t.cy();
                    want = Rgb(Get(t.src.get(), t.S.left + sx, t.S.top + sy));
                }
                ASSERT_EQ(Rgb(Get(dst.get(), x, y)), want) << x << "," << y;
            }
    }
}

TEST(FillsTemplate, NarrowedCornersAndModesThatPaintNothing) {
    TemplateFixture t;
    auto dst = Bitmap32(30, 20, 0);
    const win::RECT D{0, 0, 30, 20};
    // Corners limited to 1 column on the left and 1 row at the top; edges mode 2 and no centre.
    PaintControlByTemplate(dst.get(), t.src.get(), D, t.S, t.A, win::RECT{1, 1, 4, 3}, win::RECT{2, 2, 2, 2},
                           0, false);
    auto src = [&](int sx, int sy) { return Rgb(Get(t.src.get(), t.S.left + sx, t.S.top + sy)); };
    // Top-left: full width (3) for the first row, then one column for the second.
    EXPECT_EQ(Rgb(Get(dst.get(), 2, 0)), src(2, 0));
    EXPECT_EQ(Rgb(Get(dst.get(), 0, 1)), src(0, 1));
    EXPECT_EQ(Rgb(Get(dst.get(), 1, 1)), 0u);
    // Top-right keeps its full width in the first row and its 4 columns below as cr = 4.
    EXPECT_EQ(Rgb(Get(dst.get(), 26, 0)), src(8, 0));
    EXPECT_EQ(Rgb(Get(dst.get(), 26, 1)), src(8, 1));
    // Bottom corners are whole (cb = A.bottom).
    EXPECT_EQ(Rgb(Get(dst.get(), 2, 17)), src(2, 7));
    EXPECT_EQ(Rgb(Get(dst.get(), 29, 19)), src(11, 9));
    // Edges and centre untouched.
    EXPECT_EQ(Rgb(Get(dst.get(), 10, 0)), 0u);
    EXPECT_EQ(Rgb(Get(dst.get(), 0, 10)), 0u);
    EXPECT_EQ(Rgb(Get(dst.get(), 15, 10)), 0u);
}

TEST(FillsTemplate, StretchedEdgesAndCentreKeepTheirPieceColours) {
    // A 9 x 9 template of nine 3 x 3 solid pieces.
    auto src = Bitmap32(9, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            Set(src.get(), x, y,
                0xFF000000u | static_cast<std::uint32_t>((y / 3) * 3 + (x / 3) + 1) * 0x101010u);
    auto dst = Bitmap32(25, 17, 0);
    const win::RECT A{3, 3, 3, 3};
    PaintControlByTemplate(dst.get(), src.get(), win::RECT{0, 0, 25, 17}, win::RECT{0, 0, 9, 9}, A, A,
                           win::RECT{1, 1, 1, 1}, 1, true);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 25; ++x) {
            const int col = x < 3 ? 0 : x >= 22 ? 2 : 1, row = y < 3 ? 0 : y >= 14 ? 2 : 1;
            ASSERT_EQ(Rgb(Get(dst.get(), x, y)), static_cast<std::uint32_t>(row * 3 + col + 1) * 0x101010u)
                << x << "," << y;
        }
}

// ---- Button glyphs ----

namespace {

const std::uint32_t kCellColour[4] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};

// A glyph of n cells, 3 x 2 pixels each, solid colour per cell with the key in each cell's
// bottom-left corner.
std::unique_ptr<fw::TBitmap> Glyph(int n) {
    auto g = Bitmap32(3 * n, 2);
    for (int c = 0; c < n; ++c)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) Set(g.get(), 3 * c + x, y, x == 0 && y == 1 ? kKey : kCellColour[c]);
    return g;
}

}  // namespace

TEST(FillsGlyph, CellChoiceByStateOrderAndDown) {
    struct Case {
        int cells, state;
        bool enabled, down, oldOrder;
        int cell;
    };
    const Case cases[] = {
        {3, 0, true, false, false, 0}, {3, 1, true, false, false, 1}, {3, 1, true, false, true, 0},
        {3, 2, true, false, false, 2}, {3, 2, true, true, false, 1},  {3, 2, true, true, true, 0},
        {4, 2, true, true, false, 3},  {2, 2, true, false, false, 1}, {3, 1, false, false, false, 0},
        {3, 2, false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cells << " cells, state " << c.state << " enabled " << c.enabled
                                        << " down " << c.down << " old " << c.oldOrder);
        CoreState().mvOldGlyphsOrder = c.oldOrder;
        auto glyph = Glyph(c.cells);
        auto dst = Bitmap32(6, 4, 0x01020304);
        DrawGlyphEx(glyph.get(), dst.get(), win::RECT{2, 1, 5, 3}, c.cells, c.enabled, 0, c.state, 0, c.down);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                const bool covered = x >= 2 && x < 5 && y >= 1 && y < 3 && !(x == 2 && y == 2);
                ASSERT_EQ(Get(dst.get(), x, y), covered ? kCellColour[c.cell] : 0x01020304u) << x << "," << y;
            }
    }
    CoreState().mvOldGlyphsOrder = false;
}

TEST(FillsGlyph, SingleCellLooks) {
    auto glyph = Bitmap32(3, 2, 0xFF306090);
    Set(glyph.get(), 0, 1, 0x00FFFFFF);  // bottom-left: this glyph's transparent colour
    Set(glyph.get(), 2, 0, kKey);
    const std::uint32_t d = 0x80402010;
    auto blend = [&](std::uint32_t s, double w) {
        std::uint32_t out = d & 0xFF000000;
        for (int shift : {0, 8, 16}) {
            const double v =
                Channel(s, shift) - (static_cast<double>(Channel(s, shift)) - Channel(d, shift)) * w;
            out |= static_cast<std::uint32_t>(std::nearbyint(v)) << shift;
        }
        return out;
    };
    const std::uint32_t grey = 0xFF000000u | 0x606060u;  // (0x30 + 0x60 + 0x90) div 3
    struct Case {
        bool enabled;
        TsDisabledGlyphKind kind;
        int blend;
        std::uint32_t at10, at01, at20;  // destination pixels under glyph (1, 0), (0, 1), (2, 0)
    };
    const Case cases[] = {
        // Enabled, no blend: keyed copy without the bottom-left colour, opaque (the magenta pixel is copied).
        {true, 0, 0, 0xFF306090, d, 0xFFFF00FF},
        // Enabled and blended: weight 0.4 of the destination, the magenta key left out.
        {true, 0, 40, blend(0xFF306090, 0.4), blend(0x00FFFFFF, 0.4), d},
        {false, 0, 0, 0xFF306090, d, 0xFFFF00FF},
        {false, dgGrayed, 0, grey, d, 0xFFAAAAAA},
        {false, dgBlended, 0, blend(0xFF306090, 0.5), d, blend(kKey, 0.5)},
        {false, dgBlended | dgGrayed, 0, blend(grey, 0.5), d, blend(0x00AAAAAA, 0.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << " kind " << c.kind << " blend " << c.blend);
        auto dst = Bitmap32(5, 4, d);
        DrawGlyphEx(glyph.get(), dst.get(), win::RECT{1, 1, 4, 3}, 1, c.enabled, c.kind, 0, c.blend);
        EXPECT_EQ(Get(dst.get(), 2, 1), c.at10);
        EXPECT_EQ(Get(dst.get(), 1, 2), c.at01);
        EXPECT_EQ(Get(dst.get(), 3, 1), c.at20);
        EXPECT_EQ(Get(dst.get(), 0, 0), d);
        EXPECT_EQ(Get(dst.get(), 4, 3), d);
    }
    EXPECT_EQ(Get(glyph.get(), 1, 0), 0xFF306090u);  // the glyph itself is not changed
}

TEST(FillsGlyph, DisabledBlendedCellAndClipping) {
    auto glyph = Glyph(3);
    const std::uint32_t d = 0xFF000000;
    auto dst = Bitmap32(4, 3, d);
    DrawGlyphEx(glyph.get(), dst.get(), win::RECT{0, 0, 3, 2}, 3, false, dgBlended, 0, 25);
    // Cell 0 blended with weight 0.25 of the destination; its bottom-left key left out.
    std::uint32_t want = 0xFF000000;
    for (int shift : {0, 8, 16})
        want |= static_cast<std::uint32_t>(std::nearbyint(Channel(kCellColour[0], shift) * 0.75)) << shift;
    EXPECT_EQ(Get(dst.get(), 1, 0), want);
    EXPECT_EQ(Get(dst.get(), 0, 1), d);
    EXPECT_EQ(Get(dst.get(), 3, 0), d);
    // A glyph placed partly outside the destination paints only its inside part.
    for (const win::RECT& r : {win::RECT{-2, -1, 1, 1}, win::RECT{3, 2, 6, 4}, win::RECT{9, 9, 12, 11}}) {
        auto small = Bitmap32(4, 3, d);
        DrawGlyphEx(glyph.get(), small.get(), r, 3, true, 0, 1, 0);
        DrawGlyphEx(glyph.get(), small.get(), r, 1, true, 0, 0, 50);
    }
}

// ---- Tints ----

TEST(FillsTint, GreyScaleAveragesAndSkipsTheKey) {
    auto b = Bitmap32(3, 1);
    Set(b.get(), 0, 0, 0x7F102030);
    Set(b.get(), 1, 0, kKey);
    Set(b.get(), 2, 0, 0x01FF0001);
    auto c = Bitmap32(3, 1);
    for (int x = 0; x < 3; ++x) Set(c.get(), x, 0, Get(b.get(), x, 0));
    GrayScaleTrans(b.get(), kKey);
    GrayScale(c.get());
    EXPECT_EQ(Get(b.get(), 0, 0), 0x7F202020u);
    EXPECT_EQ(Get(b.get(), 1, 0), kKey);
    EXPECT_EQ(Get(b.get(), 2, 0), 0x01555555u);  // 256 div 3
    EXPECT_EQ(Get(c.get(), 1, 0), 0x00AAAAAAu);
}

TEST(FillsTint, HueAndSaturationOfPixels) {
    const TsColor_ red{0, 0, 255, 0x40};
    EXPECT_EQ(ChangeHue(120, red), (TsColor_{0, 255, 0, 0x40}));
    EXPECT_EQ(ChangeHue(-120, red), (TsColor_{255, 0, 0, 0x40}));
    EXPECT_EQ(ChangeHue(0, red), red);
    EXPECT_EQ(ChangeHue(360 + 60, red), (TsColor_{0, 255, 255, 0x40}));  // wraps: yellow
    EXPECT_EQ(ChangeSaturation(100, TsColor_{0, 100, 200, 7}), (TsColor_{0, 100, 255, 7}));
    EXPECT_EQ(ChangeSaturation(0, TsColor_{1, 2, 3, 4}), (TsColor_{1, 2, 3, 4}));
    // -50 toward the mean 100: 200 - (100 - 200) * -0.5 = 150, 0 -> 50.
    EXPECT_EQ(ChangeSaturation(-50, TsColor_{0, 100, 200, 0}), (TsColor_{50, 100, 150, 0}));
    // Halves round to even: mean 1, channel 0 with +50: 0 - (1 - 0) * 0.5 = -0.5 -> 0; 3 -> 3 + 1 = 4.
    EXPECT_EQ(ChangeSaturation(50, TsColor_{0, 0, 3, 0}), (TsColor_{0, 0, 4, 0}));
    // Pure hue rotation of a mid colour: (R 200, G 100, B 50) by 180 degrees.
    // h = 20, s = 0.75, v = 200; new hue 200: sector 3, f = 1/3: p = 50, q = 150 -> (p, q, v).
    EXPECT_EQ(ChangeHue(180, TsColor_{50, 100, 200, 0}), (TsColor_{200, 150, 50, 0}));
}

TEST(FillsTint, BitmapTintsLeaveGreysAndTheKey) {
    const std::uint32_t pixels[] = {0xFFFFFFFF, 0xFF000000, kKey, 0x80808080, 0xFF0000FF, 0x20C86432};
    auto hue = Bitmap32(6, 1), sat = Bitmap32(6, 1);
    for (int x = 0; x < 6; ++x) {
        Set(hue.get(), x, 0, pixels[x]);
        Set(sat.get(), x, 0, pixels[x]);
    }
    ChangeBmpHUE(hue.get(), 120);
    ChangeBmpSaturation(sat.get(), 100);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(Get(hue.get(), x, 0), pixels[x]);
        EXPECT_EQ(Get(sat.get(), x, 0), pixels[x]);
    }
    EXPECT_EQ(Get(hue.get(), 4, 0), 0xFFFF0000u);  // blue + 120 degrees: red, alpha kept
    // (200, 100, 50) pushed away from the mean 116.67: 283.3 -> 255, 83.3 -> 83, -16.7 -> 0.
    EXPECT_EQ(Get(sat.get(), 5, 0), 0x20FF5300u);
    ChangeBmpHUE(nullptr, 10);
    ChangeBmpSaturation(nullptr, 10);
}

namespace {

// The copy of an image list's picture: the list's size, its background (magenta without one) where
// the picture is transparent, the picture's own colours elsewhere.
TEST(CopyImageTest, SizedAndFilledAsTheListSays) {
    for (const fw::TColor back : {fw::clNone, static_cast<fw::TColor>(0x00336699)}) {
        SCOPED_TRACE(back);
        fw::TCustomImageList list(nullptr);
        list.SetWidth(6);
        list.SetHeight(5);
        list.SetBkColor(back);
        fw::TBitmap picture;
        picture.SetSize(6, 5);
        picture.Canvas()->Brush()->SetColor(0x0000FF00);
        picture.Canvas()->FillRect(win::RECT{0, 0, 6, 5});
        picture.Canvas()->Brush()->SetColor(0x00FF00FF);
        picture.Canvas()->FillRect(win::RECT{3, 0, 6, 5});
        list.AddMasked(&picture, 0x00FF00FF);
        fw::TBitmap copy;
        skin::CopyImage(&copy, &list, 0);
        EXPECT_EQ(copy.Width(), 6);
        EXPECT_EQ(copy.Height(), 5);
        EXPECT_EQ(win::GetPixel(copy.Canvas()->Handle(), 1, 2) & 0xFFFFFF, 0x0000FF00u);
        const fw::TColor expected = back == fw::clNone ? 0x00FF00FF : back;
        EXPECT_EQ(win::GetPixel(copy.Canvas()->Handle(), 4, 2) & 0xFFFFFF,
                  static_cast<win::COLORREF>(expected));
    }
}

}  // namespace
