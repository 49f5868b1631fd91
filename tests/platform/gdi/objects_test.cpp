// Object descriptions, masks, pattern blits and DIB blits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"
#include "tests/platform/gdi/canvas.h"

using namespace win;
using gditest::Canvas;
using gditest::Px;

TEST(Objects, GetObjectDescribesWhatWasCreated) {
    HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
    LOGPEN lp{};
    ASSERT_EQ(GetObject(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    LOGBRUSH lb{BS_SOLID, RGB(9, 8, 7), 0};
    HPEN ext = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 5, &lb, 0, nullptr);
    EXTLOGPEN elp{};
    ASSERT_GT(GetObject(ext, sizeof elp, &elp), 0);
    EXPECT_EQ(elp.elpWidth, 5u);
    EXPECT_EQ(elp.elpColor, RGB(9, 8, 7));
    EXPECT_EQ(GetObjectType(ext), static_cast<DWORD>(OBJ_EXTPEN));
    DWORD dashes[2] = {1, 2};
    EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 1, &lb, 0, dashes), nullptr);  // no entries
    HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, RGB(5, 5, 5));
    LOGBRUSH got{};
    ASSERT_EQ(GetObject(hatch, sizeof got, &got), static_cast<int>(sizeof got));
    EXPECT_EQ(got.lbStyle, BS_HATCHED);
    EXPECT_EQ(got.lbHatch, static_cast<ULONG_PTR>(HS_BDIAGONAL));
    EXPECT_EQ(CreateHatchBrush(17, 0), nullptr);
    LOGFONT lf{};
    lf.lfHeight = -17;
    lf.lfItalic = 1;
    std::strcpy(lf.lfFaceName, "Verdana");
    HFONT font = CreateFontIndirect(&lf);
    LOGFONT back{};
    ASSERT_EQ(GetObject(font, sizeof back, &back), static_cast<int>(sizeof back));
    EXPECT_EQ(back.lfHeight, -17);
    EXPECT_EQ(back.lfItalic, 1);
    EXPECT_STREQ(back.lfFaceName, "Verdana");
    EXPECT_EQ(GetObject(font, 0, nullptr), static_cast<int>(sizeof(LOGFONT)));
    // A short buffer gets a short copy, never more.
    char small[4] = {1, 1, 1, 1};
    EXPECT_EQ(GetObject(font, 2, small), 2);
    EXPECT_EQ(small[2], 1);
    Canvas c(2, 2);
    HGDIOBJ old = SelectObject(c.dc(), font);
    EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_FONT), font);
    EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_BITMAP), c.bitmap());
    SelectObject(c.dc(), old);
    for (HGDIOBJ h : {static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(ext), static_cast<HGDIOBJ>(hatch),
                      static_cast<HGDIOBJ>(font)})
        EXPECT_TRUE(DeleteObject(h));
}

// Bitmaps from a few bytes to several megabytes (a window's surface, a photo: these get their own
// mapping) start zero, hold what is written anywhere in them, and go again when deleted.
TEST(Objects, BitmapsOfEverySizeStartZeroAndKeepTheirPixels) {
    struct Size {
        int width, height, bits;
    };
    const Size sizes[] = {{16, 16, 32},   {700, 500, 32},  {800, 600, 32},   {1009, 459, 24},
                          {900, 700, 32}, {1341, 733, 32}, {1000, 1000, 32}, {1366, 767, 24}};
    for (int round = 0; round < 2; ++round)
        for (const Size& s : sizes) {
            void* bits = nullptr;
            HBITMAP bmp = gditest::DibSection(s.width, s.height, s.bits, &bits);
            ASSERT_NE(bmp, nullptr) << s.width << "x" << s.height;
            ASSERT_NE(bits, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bits) % 16, 0u);
            const std::size_t stride = (static_cast<std::size_t>(s.width) * s.bits / 8 + 3) / 4 * 4;
            const std::size_t bytes = stride * static_cast<std::size_t>(s.height);
            auto* p = static_cast<std::uint8_t*>(bits);
            std::size_t nonZero = 0;
            for (std::size_t i = 0; i < bytes; ++i) nonZero += p[i] != 0;
            EXPECT_EQ(nonZero, 0u) << s.width << "x" << s.height;
            // The last pixel, written in memory, reads back through a DC.
            const int bpp = s.bits / 8;
            std::uint8_t* last = p + stride * static_cast<std::size_t>(s.height - 1) +
                                 static_cast<std::size_t>(s.width - 1) * static_cast<std::size_t>(bpp);
            last[0] = 0x30;
            last[1] = 0x20;
            last[2] = 0x10;
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, bmp);
            EXPECT_EQ(GetPixel(dc, s.width - 1, s.height - 1), RGB(0x10, 0x20, 0x30))
                << s.width << "x" << s.height;
            SetPixel(dc, 0, 0, RGB(1, 2, 3));
            EXPECT_EQ(p[0], 3);
            SelectObject(dc, old);
            DeleteDC(dc);
            EXPECT_TRUE(DeleteObject(bmp));
        }
}

TEST(Objects, PatBltAndMaskBlt) {
    Canvas c(4, 1, 0xFF102030);
    HBRUSH b = CreateSolidBrush(RGB(0xF0, 0x0F, 0xFF));
    HGDIOBJ old = SelectObject(c.dc(), b);
    ASSERT_TRUE(PatBlt(c.dc(), 0, 0, 2, 1, PATINVERT));
    EXPECT_EQ(c.at(0, 0), (0xFF102030u ^ Px(RGB(0xF0, 0x0F, 0xFF))) & 0xFFFFFFu);
    EXPECT_FALSE(PatBlt(c.dc(), 0, 0, 2, 1, SRCCOPY));  // needs a source
    SelectObject(c.dc(), old);
    DeleteObject(b);

    // Mask bit 1: foreground SRCCOPY; bit 0: background leaves the destination (0xAA = D).
    Canvas src(4, 1, 0x00ABCDEF), dst(4, 1, 0x00111111);
    HBITMAP mask = CreateBitmap(4, 1, 1, 1, nullptr);
    const std::uint8_t bits[2] = {0xA0, 0};  // 1010
    SetBitmapBits(mask, 2, bits);
    ASSERT_TRUE(MaskBlt(dst.dc(), 0, 0, 4, 1, src.dc(), 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029)));
    EXPECT_EQ(dst.at(0, 0), 0x00ABCDEFu);
    EXPECT_EQ(dst.at(1, 0), 0x00111111u);
    EXPECT_EQ(dst.at(2, 0), 0x00ABCDEFu);
    EXPECT_EQ(dst.at(3, 0), 0x00111111u);
    DeleteObject(mask);
}

TEST(Objects, DibBlitsCountBottomUpSourceRowsFromTheBottom) {
    // A bottom-up 3x3 DIB whose rows (in memory, from the bottom) are 1, 2, 3.
    std::uint32_t bits[9];
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 3; ++x) bits[r * 3 + x] = static_cast<std::uint32_t>(r + 1);
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = 3;
    bi.bmiHeader.biHeight = 3;
    bi.bmiHeader.biBitCount = 32;
    Canvas c(3, 3);
    ASSERT_EQ(SetDIBitsToDevice(c.dc(), 0, 0, 3, 3, 0, 0, 0, 3, bits, &bi, DIB_RGB_COLORS), 3);
    EXPECT_EQ(c.at(0, 0), 3u);  // the top row of the image is the last row in memory
    EXPECT_EQ(c.at(0, 2), 1u);
    c.Fill(0);
    // Source rectangle (0, 0) 3x1 of a bottom-up DIB is its bottom row.
    ASSERT_GT(StretchDIBits(c.dc(), 0, 0, 3, 2, 0, 0, 3, 1, bits, &bi, DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(c.at(1, 0), 1u);
    EXPECT_EQ(c.at(1, 1), 1u);
    EXPECT_EQ(c.at(1, 2), 0u);
    // A DIB pattern brush.
    struct {
        BITMAPINFOHEADER h;
        std::uint32_t px[4];
    } packed{};
    packed.h.biWidth = 2;
    packed.h.biHeight = -2;
    packed.h.biBitCount = 32;
    packed.px[0] = 7;
    packed.px[1] = 8;
    packed.px[2] = 9;
    packed.px[3] = 10;
    HBRUSH pb = CreateDIBPatternBrushPt(&packed, DIB_RGB_COLORS);
    ASSERT_NE(pb, nullptr);
    RECT r{0, 0, 3, 3};
    FillRect(c.dc(), &r, pb);
    EXPECT_EQ(c.at(0, 0), 7u);
    EXPECT_EQ(c.at(1, 1), 10u);
    EXPECT_EQ(c.at(2, 2), 7u);
    DeleteObject(pb);
}

TEST(Objects, PackedDibsFindTheirMasksInClassicAndLargerHeaders) {
    // A 2 x 1 top-down 16-bit DIB with 5-6-5 masks. The classic 40-byte header is followed by the
    // masks; headers of 52 bytes and more carry them inside, and the pixels follow the header.
    const std::uint16_t px[2] = {0xF800, 0x07E0};  // red, green
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    for (DWORD headerSize : {40u, 108u, 124u}) {
        std::vector<std::uint8_t> dib(headerSize + (headerSize == 40 ? sizeof masks : 0) + sizeof px, 0);
        BITMAPINFOHEADER h{};
        h.biSize = headerSize;
        h.biWidth = 2;
        h.biHeight = -1;
        h.biBitCount = 16;
        h.biCompression = BI_BITFIELDS;
        std::memcpy(dib.data(), &h, sizeof h);
        std::memcpy(dib.data() + sizeof h, masks,
                    sizeof masks);  // inside the larger headers, after the classic one
        std::memcpy(dib.data() + dib.size() - sizeof px, px, sizeof px);
        const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
        const void* bits = dib.data() + dib.size() - sizeof px;
        Canvas c(2, 2);
        ASSERT_EQ(SetDIBitsToDevice(c.dc(), 0, 0, 2, 1, 0, 0, 0, 1, bits, info, DIB_RGB_COLORS), 1)
            << headerSize;
        EXPECT_EQ(c.at(0, 0), 0x00FF0000u) << headerSize;
        EXPECT_EQ(c.at(1, 0), 0x0000FF00u) << headerSize;
        HBRUSH pb = CreateDIBPatternBrushPt(dib.data(), DIB_RGB_COLORS);
        ASSERT_NE(pb, nullptr) << headerSize;
        RECT r{0, 1, 2, 2};
        FillRect(c.dc(), &r, pb);
        EXPECT_EQ(c.at(0, 1), 0x00FF0000u) << headerSize;
        EXPECT_EQ(c.at(1, 1), 0x0000FF00u) << headerSize;
        DeleteObject(pb);
    }
}

TEST(Objects, ColourTableCountsBeyondTheDepthReadAsAFullTable) {
    // An 8-bit DIB whose header claims a colour count no table can have (as a damaged file would):
    // the full 256-entry table is used, nothing more is read.
    for (DWORD used : {0u, 300u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        std::vector<std::uint8_t> mem(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
        auto* bi = reinterpret_cast<BITMAPINFO*>(mem.data());
        bi->bmiHeader = BITMAPINFOHEADER{};
        bi->bmiHeader.biWidth = 2;
        bi->bmiHeader.biHeight = -1;
        bi->bmiHeader.biBitCount = 8;
        bi->bmiHeader.biClrUsed = used;
        bi->bmiColors[0] = RGBQUAD{0x11, 0x22, 0x33, 0};  // index 0 (the rest of the table follows)
        reinterpret_cast<RGBQUAD*>(bi->bmiColors)[255] = RGBQUAD{0x44, 0x55, 0x66, 0};
        const std::uint8_t px[4] = {255, 0, 0, 0};
        Canvas c(2, 1);
        ASSERT_EQ(SetDIBitsToDevice(c.dc(), 0, 0, 2, 1, 0, 0, 0, 1, px, bi, DIB_RGB_COLORS), 1) << used;
        EXPECT_EQ(c.at(0, 0), 0x00665544u) << used;
        EXPECT_EQ(c.at(1, 0), 0x00332211u) << used;
    }
}
