// Text in section colours: contour order, disabled colours, cutting with a fixed face, the glow's
// blur and compositing (the expected glow is computed here from the mask the routine returns).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "skin/core/common_data.h"
#include "skin/core/skin_manager.h"
#include "skin/graphics/text_paint.h"
#include "tests/skin/graphics/bitmap_test_support.h"
#include "tests/skin/graphics/diagnostic_skin.h"

namespace {

using namespace skin;
using gfxtest::Bitmap32;
using gfxtest::Get;

// The pixel format is set before the size, so the rows are laid out at one byte per pixel and
// ScanLine can be indexed directly by x.
std::unique_ptr<fw::TBitmap> Gray8(int w, int h, std::uint8_t fill) {
    auto b = std::make_unique<fw::TBitmap>();
    b->SetPixelFormat(fw::pf8bit);
    b->SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) static_cast<std::uint8_t*>(b->ScanLine(y))[x] = fill;
    return b;
}
// No bounds are checked, so callers must keep x and y inside an 8-bit bitmap; on any other format
// the index would not be a pixel.
std::uint8_t At8(fw::TBitmap* b, int x, int y) {
    return static_cast<std::uint8_t*>(b->ScanLine(y))[x];
}

// Antialiasing is switched off because the tests look for exact colours, and blended edge pixels
// would match none of them. A negative height asks for the character height rather than the cell
// height.
void CrispFont(fw::TCanvas* c, const char* face, int height) {
    c->Font()->SetName(face);
    c->Font()->SetHeight(height);
    c->Font()->SetQuality(fw::fqNonAntialiased);
}

TEST(TextPaint, ContoursSurroundTheTextAndTheMainColourComesLast) {
    auto sm = diag::LoadDiagnostic();
    const int caption = sm->GetSkinIndex("CAPTION");
    const int n = caption + 1;
    auto bmp = Bitmap32(60, 60, 0xFF000000);
    fw::TCanvas* c = bmp->Canvas();
    CrispFont(c, "DejaVu Sans", -40);
    const std::string text = "I";
    WriteTextEx(c, &text, true, win::RECT{10, 5, 50, 55}, 0, caption, false, sm.get());
    // The stem: every pixel in the main font colour.
    const std::uint32_t main = diag::Code(n, 0, diag::Font, diag::Colours);
    // The bounds start inverted, so the first matching pixel sets all four. If none matches they
    // stay at 99 and -1, and the assertions below stop the test before the probes use them.
    int x0 = 99, x1 = -1, y0 = 99, y1 = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if ((Get(bmp.get(), x, y) & 0xFFFFFF) == main)
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    ASSERT_LT(x0, x1);
    ASSERT_LT(y0, y1);
    // The "I" of this sans face is a plain upright bar, so the middle of its bounds is ink and the
    // pixel just beyond each side belongs to that side's contour.
    const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    EXPECT_EQ(Get(bmp.get(), mx, my) & 0xFFFFFF, main);
    EXPECT_EQ(Get(bmp.get(), x0 - 1, my) & 0xFFFFFF, diag::Code(n, 0, 12, diag::Colours));  // left
    EXPECT_EQ(Get(bmp.get(), mx, y0 - 1) & 0xFFFFFF, diag::Code(n, 0, 13, diag::Colours));  // top
    EXPECT_EQ(Get(bmp.get(), x1 + 1, my) & 0xFFFFFF, diag::Code(n, 0, 14, diag::Colours));  // right
    EXPECT_EQ(Get(bmp.get(), mx, y1 + 1) & 0xFFFFFF, diag::Code(n, 0, 15, diag::Colours));  // bottom
    // Disabled: no contour, 40 % font colour over the section colour.
    auto off = Bitmap32(60, 60, 0xFF000000);
    CrispFont(off->Canvas(), "DejaVu Sans", -40);
    WriteTextEx(off->Canvas(), &text, false, win::RECT{10, 5, 50, 55}, 0, caption, false, sm.get());
    // Here the colours carry red in the low byte, while Get returns red in the high one; the mix
    // below therefore moves the low byte up by 16 bits and the third byte down.
    const std::uint32_t font = diag::CodeColor(n, 0, diag::Font, 0),
                        back = diag::CodeColor(n, 0, diag::Back, 0);
    // Channels are rounded, not truncated: a font value of 200 over a section value of 101 gives
    // 80 + 60.6 = 140.6, so 141.
    auto mix = [](std::uint32_t a, std::uint32_t b) {
        return static_cast<std::uint32_t>(std::nearbyint(a * 0.4 + b * 0.6));
    };
    const std::uint32_t grey = mix(font & 0xFF, back & 0xFF) << 16 |
                               mix((font >> 8) & 0xFF, (back >> 8) & 0xFF) << 8 |
                               mix((font >> 16) & 0xFF, (back >> 16) & 0xFF);
    // The probe points come from the enabled pass and still fit, because text, font and rectangle
    // are the same. Left of the stem the black paper must remain, which shows that no contour was
    // drawn.
    EXPECT_EQ(Get(off.get(), mx, my) & 0xFFFFFF, grey);
    EXPECT_EQ(Get(off.get(), x0 - 1, my) & 0xFFFFFF, 0u);
}

// A handler writes its caption into the same cache canvas paint after paint, in the same colour: the
// second paint must not fall back to the context's default black.
TEST(TextPaint, TextWrittenAgainOnTheSameCanvasKeepsTheSectionColour) {
    auto sm = diag::LoadDiagnostic();
    TsCommonData sd(nullptr, false);
    sd.SetSkinManager(sm.get());
    sd.SetSkinSection("CHECKBOX");
    ASSERT_TRUE(sd.Skinned());
    const std::uint32_t font = diag::Code(sd.SectionIndex + 1, 0, diag::Font, diag::Colours);
    auto bmp = Bitmap32(60, 60, 0xFF000000);
    fw::TCanvas* c = bmp->Canvas();
    // The font is set up once, outside the loop, so each later paint starts from whatever state
    // the previous one left in the canvas.
    CrispFont(c, "DejaVu Sans", -40);
    const std::string text = "I";
    for (int paint = 1; paint <= 3; ++paint) {
        SCOPED_TRACE(paint);
        // Wiping to black removes the previous paint's ink, which would otherwise be counted
        // again; text drawn in the default black would also disappear into it and leave the count
        // at zero.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) gfxtest::Set(bmp.get(), x, y, 0xFF000000);
        mvWriteTextEx(c, &text, true, win::RECT{10, 5, 50, 55}, 0, &sd, false);
        int inFont = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) inFont += (Get(bmp.get(), x, y) & 0xFFFFFF) == font ? 1 : 0;
        EXPECT_GT(inFont, 20) << "the stem is not in the section's font colour";
    }
}

TEST(TextPaint, CutTextWithAFixedFace) {
    auto bmp = Bitmap32(10, 10);
    fw::TCanvas* c = bmp->Canvas();
    CrispFont(c, "DejaVu Sans Mono", -14);
    const int cw = c->TextExtent("M").cx;
    ASSERT_GT(cw, 0);
    const std::string text = "abcdefghijk";  // 11 characters
    // Seven letters and three dots fill ten cells. One pixel short of an eleventh cell changes
    // nothing, while eleven cells hold the whole text and no dots are added.
    EXPECT_EQ(CutText(c, text, 10 * cw), "abcdefg...");
    EXPECT_EQ(CutText(c, text, 10 * cw + cw - 1), "abcdefg...");
    EXPECT_EQ(CutText(c, text, 11 * cw), text);
    EXPECT_EQ(CutText(c, text, 0), "");
    // Two cells cannot even hold the three dots, so the result is empty rather than a partial
    // ellipsis.
    EXPECT_EQ(CutText(c, text, 2 * cw), "");
    // Characters are cut whole.
    EXPECT_EQ(CutText(c, "ЖЖЖЖЖЖ", 5 * cw), "ЖЖ...");
}

TEST(TextPaint, BlurKeepsUniformImagesAndIsSymmetric) {
    // The check includes the border pixels, so a blur that mixed in values from outside the image,
    // or lost a unit in rounding, would fail here.
    for (std::uint8_t v : {0, 255, 77}) {
        auto b = Gray8(40, 30, v);
        Blur8(b.get(), 3);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) ASSERT_EQ(At8(b.get(), x, y), v) << int(v);
    }
    // An odd size gives an exact centre at 20. The black run covers x = 19 to 21 on row 20, so it
    // is mirrored about that centre both ways, and the blurred values must be too.
    auto dot = Gray8(41, 41, 255);
    static_cast<std::uint8_t*>(dot->ScanLine(20))[20] = 0;
    static_cast<std::uint8_t*>(dot->ScanLine(20))[21] = 0;
    static_cast<std::uint8_t*>(dot->ScanLine(20))[19] = 0;
    Blur8(dot.get(), 2.5);
    EXPECT_LT(At8(dot.get(), 20, 20), 255);
    for (int d = 1; d < 8; ++d) {
        EXPECT_EQ(At8(dot.get(), 20 - d, 20), At8(dot.get(), 20 + d, 20)) << d;
        EXPECT_EQ(At8(dot.get(), 20, 20 - d), At8(dot.get(), 20, 20 + d)) << d;
    }
    // A radius of 0 or less changes nothing.
    auto same = Gray8(10, 10, 255);
    static_cast<std::uint8_t*>(same->ScanLine(5))[5] = 0;
    Blur8(same.get(), 0);
    Blur8(same.get(), -2);
    EXPECT_EQ(At8(same.get(), 5, 5), 0);
    EXPECT_EQ(At8(same.get(), 4, 5), 255);
}

TEST(TextPaint, GlowIsTheMaskMixedInTheGlowColour) {
    // The paper is partly transparent, so the test also sees how the glow raises alpha, not just
    // how it changes the colour.
    const std::uint32_t paper = 0x40102030;
    auto bmp = Bitmap32(80, 50, paper);
    CrispFont(bmp->Canvas(), "DejaVu Sans", -20);
    TGlowMask mask;
    const win::RECT r{20, 10, 60, 40};
    mvDrawGlowForText(bmp.get(), "Qx", r, 0, 15, 3, 0x0000C0FF, mask);  // glow colour: red FF, green C0
    ASSERT_TRUE(mask.Bitmap);
    // The mask reaches this many pixels beyond the rectangle on each side: 40 + 2 * 7 = 54 wide,
    // with its pixel (0, 0) at (13, 3) in the bitmap.
    const int d = 3 + 4;
    ASSERT_EQ(mask.Bitmap->Width(), 40 + 2 * d);
    int glowing = 0;
    for (int y = 0; y < mask.Bitmap->Height(); ++y)
        for (int x = 0; x < mask.Bitmap->Width(); ++x) {
            const int m = At8(mask.Bitmap.get(), x, y);
            const int bx = r.left + x - d, by = r.top + y - d;
            std::uint32_t want = paper;
            // A mask value of 255 means no glow, and the paper must then be unchanged; 0 means the
            // full glow colour, opaque.
            if (m != 255) {
                ++glowing;
                // Integer division truncates toward zero, and the comparison is exact, so the
                // order of operations matters. With m = 128, red is (16 - 255) * 128 / 255 + 255 =
                // -119 + 255 = 136, and alpha is 64 + 127 * 191 / 255 = 159.
                auto ch = [&](int c, int g) { return static_cast<std::uint32_t>((c - g) * m / 255 + g); };
                want = static_cast<std::uint32_t>(0x40 + (255 - m) * (255 - 0x40) / 255) << 24 |
                       ch(0x10, 0xFF) << 16 | ch(0x20, 0xC0) << 8 | ch(0x30, 0x00);
            }
            ASSERT_EQ(Get(bmp.get(), bx, by), want) << x << ", " << y;
        }
    // Without this, a mask of nothing but 255 would pass the loop above with no glow drawn.
    EXPECT_GT(glowing, 50);
    // Another text of the same size gets a new mask.
    const std::string firstKey = mask.Key;
    std::vector<std::uint8_t> first;
    for (int y = 0; y < mask.Bitmap->Height(); ++y)
        for (int x = 0; x < mask.Bitmap->Width(); ++x) first.push_back(At8(mask.Bitmap.get(), x, y));
    mvDrawGlowForText(bmp.get(), "ii", r, 0, 15, 3, 0x0000C0FF, mask);
    std::vector<std::uint8_t> second;
    for (int y = 0; y < mask.Bitmap->Height(); ++y)
        for (int x = 0; x < mask.Bitmap->Width(); ++x) second.push_back(At8(mask.Bitmap.get(), x, y));
    EXPECT_NE(mask.Key, firstKey);
    EXPECT_NE(first, second);
}

TEST(TextPaint, WriteTextReturnsTheTextsBoxGrownByOne) {
    auto bmp = Bitmap32(120, 40, 0xFFFFFFFF);
    fw::TCanvas* c = bmp->Canvas();
    CrispFont(c, "DejaVu Sans Mono", -14);
    const std::string text = "Port";
    const win::SIZE sz = c->TextExtent(text);
    // The expected boxes follow from the measured text, so they hold for any font metrics. For a
    // width of 32 the centred box runs from 44 to 76, the right-aligned one from 78 to 110 and the
    // left-aligned one from 10 to 42.
    const struct {
        win::UINT flags;
        int left, right;  // of the box, before growing
    } cases[] = {
        {win::DT_CENTER, 10 - (sz.cx - 100) / 2, 110 + (sz.cx - 100) / 2},
        {win::DT_RIGHT, 10 - (sz.cx - 100), 110},
        {win::DT_LEFT, 10, 110 + (sz.cx - 100)},
    };
    for (const auto& k : cases) {
        // WriteText overwrites the rectangle with the resulting box, so each case needs a fresh
        // one.
        win::RECT r{10, 5, 110, 35};
        WriteText(c, &text, true, r, k.flags);
        // This is negative when the text is lower than the 30-pixel rectangle: a height of 16
        // gives -7, and the grown box runs from 11 to 29.
        const int dy = (sz.cy - 30) / 2;
        EXPECT_EQ(r, (win::RECT{k.left - 1, 5 - dy - 1, k.right + 1, 35 + dy + 1})) << k.flags;
    }
    // A missing text still measures an empty box and writes nothing.
    win::RECT r{10, 5, 110, 35};
    WriteText(c, nullptr, true, r, win::DT_CENTER);
    EXPECT_EQ(Get(bmp.get(), 60, 20), 0xFFFFFFFFu);
}

}  // namespace
