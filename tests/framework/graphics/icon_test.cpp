// TIcon: icon files written byte by byte here, the image chosen by size, drawing with the mask
// and the alpha channel, saving, and damaged files.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/graphics/graphics.h"
#include "tests/framework/graphics/test_support.h"

namespace {

using namespace fw;
using gfxtest::Put16;
using gfxtest::Put32;

// One icon image: information header (height doubled), colour table, XOR rows, AND rows.
std::vector<std::uint8_t> IconImage(int size, int bits, std::uint32_t opaque, bool leftOpaque) {
    std::vector<std::uint8_t> d;
    Put32(d, 40);
    Put32(d, static_cast<std::uint32_t>(size));
    // The header's height counts the colour rows and the mask rows together, so a 16-pixel image
    // states 32.
    Put32(d, static_cast<std::uint32_t>(size * 2));
    Put16(d, 1);
    Put16(d, static_cast<unsigned>(bits));
    // The six remaining header fields: compression, image size, two resolutions and two colour
    // counts. Zero means uncompressed and a colour table of full length.
    for (int i = 0; i < 6; ++i) Put32(d, 0);
    if (bits == 4) {
        Put32(d, 0);       // entry 0: black
        Put32(d, opaque);  // entry 1: the colour
        // With a colour count of zero, a 4-bit image needs all 16 table entries; a shorter table
        // would shift the pixel rows that follow.
        for (int i = 2; i < 16; ++i) Put32(d, 0);
    }
    // Rows are padded to 4 bytes: 16 pixels of 4 bits take 8 bytes, 32 pixels of 32 bits take 128.
    const int stride = ((size * bits + 31) / 32) * 4;
    for (int y = 0; y < size; ++y) {  // bottom-up
        std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
        for (int x = 0; x < size; ++x) {
            const bool on = leftOpaque ? x < size / 2 : true;
            if (bits == 32) {
                // An opaque pixel gets alpha 255, a clear one alpha 0 over white.
                const std::uint32_t v = on ? (opaque | 0xFF000000u) : 0x00FFFFFFu;
                std::memcpy(&row[static_cast<std::size_t>(x * 4)], &v, 4);
            } else if (on) {
                // Two pixels share a byte with the left one in the high half, so x = 0 sets 0x10
                // and x = 1 sets 0x01. Both select table entry 1; untouched pixels stay at entry
                // 0.
                row[static_cast<std::size_t>(x / 2)] |= static_cast<std::uint8_t>(x % 2 == 0 ? 0x10 : 0x01);
            }
        }
        d.insert(d.end(), row.begin(), row.end());
    }
    // The mask has one bit per pixel, again padded to 4 bytes, so a row takes 4 bytes for both 16
    // and 32 pixels.
    const int mstride = ((size + 31) / 32) * 4;
    for (int y = 0; y < size; ++y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(mstride), 0);
        for (int x = 0; x < size; ++x) {
            const bool on = leftOpaque ? x < size / 2 : true;
            // A set mask bit means transparent, and the highest bit is the leftmost pixel: x = 9
            // sets 0x40 in byte 1.
            if (!on) row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        d.insert(d.end(), row.begin(), row.end());
    }
    return d;
}

// Writes the header, one directory entry per image, then the images in the same order. The two
// lists run in parallel, so bits needs an entry for each image.
std::vector<std::uint8_t> IconFile(const std::vector<std::pair<int, std::vector<std::uint8_t>>>& images,
                                   const std::vector<int>& bits) {
    std::vector<std::uint8_t> d;
    Put16(d, 0);
    Put16(d, 1);
    Put16(d, static_cast<unsigned>(images.size()));
    // Image data starts after the 6-byte header and the 16-byte entries: with two images the first
    // is at 38. A 16 x 16 image of 4 bits is 40 + 64 + 128 + 64 = 296 bytes long, so the second is
    // at 334.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        d.push_back(static_cast<std::uint8_t>(images[i].first));
        d.push_back(static_cast<std::uint8_t>(images[i].first));
        // The directory gives the number of colours for a 4-bit image and 0 where there is no
        // colour table.
        d.push_back(bits[i] == 4 ? 16 : 0);
        d.push_back(0);
        Put16(d, 1);
        Put16(d, static_cast<unsigned>(bits[i]));
        Put32(d, static_cast<std::uint32_t>(images[i].second.size()));
        Put32(d, offset);
        offset += static_cast<std::uint32_t>(images[i].second.size());
    }
    for (const auto& im : images) d.insert(d.end(), im.second.begin(), im.second.end());
    return d;
}

void LoadIcon(TIcon& icon, const std::vector<std::uint8_t>& bytes) {
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // Writing leaves the position at the end, so without this the load would find nothing to read.
    s.SetPosition(0);
    icon.LoadFromStream(&s);
}

TEST(TIconTest, ChoosesTheWantedSizeAndDrawsThroughItsMask) {
    // 0x000000FF as a colour-table entry is blue; as a 32-bit pixel it is blue too (B, G, R order).
    const auto file = IconFile(
        {{16, IconImage(16, 4, 0x000000FF, false)}, {32, IconImage(32, 32, 0x00FF0000, true)}}, {4, 32});
    TIcon icon;
    LoadIcon(icon, file);
    EXPECT_EQ(icon.Width(), 32);  // the 32 x 32 image of the two
    EXPECT_EQ(icon.Height(), 32);
    EXPECT_TRUE(icon.Transparent());
    ASSERT_NE(icon.Handle(), nullptr);

    // Drawn at (4, 4), the 32 x 32 icon covers 4 to 35 and its opaque left half columns 4 to 19.
    // So (5, 5) is painted, (30, 30) lies in the clear half and (37, 37) lies beyond the icon.
    TBitmap bmp;
    bmp.SetPixelFormat(pf32bit);
    bmp.SetSize(40, 40);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(Rect(0, 0, 40, 40));
    bmp.Canvas()->Draw(4, 4, &icon);
    EXPECT_EQ(bmp.Canvas()->Pixel(5, 5), static_cast<TColor>(clRed));      // opaque half
    EXPECT_EQ(bmp.Canvas()->Pixel(30, 30), static_cast<TColor>(clWhite));  // transparent half
    EXPECT_EQ(bmp.Canvas()->Pixel(37, 37), static_cast<TColor>(clWhite));  // outside

    TIcon small;
    // The wanted size is set before loading, so that the load picks the 16 x 16 image from the
    // same file.
    small.SetWantedSize(16, 16);
    LoadIcon(small, file);
    EXPECT_EQ(small.Width(), 16);
    TBitmap b2;
    b2.SetPixelFormat(pf32bit);
    b2.SetSize(16, 16);
    b2.Canvas()->Draw(0, 0, &small);
    EXPECT_EQ(b2.Canvas()->Pixel(3, 3), static_cast<TColor>(clBlue));
}

TEST(TIconTest, SavesTheFileItCameFromAndCopiesShareIt) {
    const auto file = IconFile({{16, IconImage(16, 4, 0x0000FF00, true)}}, {4});
    TIcon icon;
    LoadIcon(icon, file);
    TMemoryStream out;
    icon.SaveToStream(&out);
    // ASSERT, because the memcmp below reads file.size() bytes from the saved stream.
    ASSERT_EQ(out.Size(), static_cast<std::int64_t>(file.size()));
    EXPECT_EQ(std::memcmp(out.Memory(), file.data(), file.size()), 0);

    TIcon copy;
    copy.Assign(&icon);
    EXPECT_EQ(copy.Handle(), icon.Handle());
    // An icon's size comes from its image, so setting the width is an error and not a resize.
    EXPECT_THROW(copy.SetWidth(5), EInvalidGraphicOperation);

    // An icon made from a handle saves as a file that loads again.
    TIcon fromHandle;
    // CopyIcon makes a separate handle, so fromHandle is not given the one that icon and copy
    // share.
    fromHandle.SetHandle(win::CopyIcon(icon.Handle()));
    EXPECT_EQ(fromHandle.Width(), 16);
    TMemoryStream s2;
    fromHandle.SaveToStream(&s2);
    s2.SetPosition(0);
    TIcon again;
    again.LoadFromStream(&s2);
    EXPECT_EQ(again.Width(), 16);
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(16, 16);
    b.Canvas()->Brush()->SetColor(clWhite);
    b.Canvas()->FillRect(Rect(0, 0, 16, 16));
    b.Canvas()->Draw(0, 0, &again);
    // The left half, columns 0 to 7, is opaque: column 2 shows the icon's green and column 12 the
    // white behind it. Mask and colours have both survived saving from a handle.
    EXPECT_EQ(b.Canvas()->Pixel(2, 2), static_cast<TColor>(clLime));
    EXPECT_EQ(b.Canvas()->Pixel(12, 2), static_cast<TColor>(clWhite));
}

TEST(TIconTest, DamagedFilesAreRefused) {
    // The offsets below rely on this layout: header at 0, the single directory entry at 6, image
    // at 22, 318 bytes altogether.
    const auto good = IconFile({{16, IconImage(16, 4, 0x00FF0000, false)}}, {4});
    struct Case {
        const char* what;
        void (*damage)(std::vector<std::uint8_t>&);
    };
    // The early cases change header fields: the type at 2 and the image count at 4. A count of 200
    // would need a directory of 6 + 3200 bytes, far more than the file has.
    const Case cases[] = {
        {"empty", [](std::vector<std::uint8_t>& d) { d.clear(); }},
        {"not an icon", [](std::vector<std::uint8_t>& d) { d[2] = 7; }},
        {"no images", [](std::vector<std::uint8_t>& d) { d[4] = 0; }},
        {"directory past the end", [](std::vector<std::uint8_t>& d) { d[4] = 200; }},
        {"image past the end",
         [](std::vector<std::uint8_t>& d) {
             // The entry's offset field starts at its byte 12. These two bytes turn 22 into
             // 0xFFF0, or 65520, well past the end.
             d[6 + 12] = 0xF0;
             d[6 + 13] = 0xFF;
         }},
        {"image larger than the file", [](std::vector<std::uint8_t>& d) { d[6 + 10] = 0x7F; }},
        {"odd height", [](std::vector<std::uint8_t>& d) { d[22 + 8] = 33; }},
        {"truncated pixels",
         [](std::vector<std::uint8_t>& d) {
             d.erase(d.end() - 100, d.end());
             d[6 + 8] = static_cast<std::uint8_t>(d[6 + 8] - 100);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Damage is done to a fresh copy, so one case does not carry over into the next.
        auto d = good;
        c.damage(d);
        TIcon icon;
        EXPECT_THROW(LoadIcon(icon, d), EInvalidGraphic);
        // A refused file must not leave a half-loaded image behind.
        EXPECT_TRUE(icon.Empty());
    }
}

}  // namespace
