// The alpha image list: items with their file bytes in form descriptions (round trip, hostile
// data), drawing each item over a known background, resampling of other sizes, glyph cells, the
// file-type test, loading files and assignment.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/rtl/formstream.h"
#include "framework/vcl/forms.h"
#include "platform/sys/resources.h"
#include "skin/core/message_dlg.h"
#include "skin/graphics/alpha_image_list.h"
#include "skin/graphics/png_graphic.h"
#include "skin/graphics/stretch.h"
#include "tests/framework/rtl/rtl_test_util.h"
#include "tests/skin/graphics/bitmap_test_support.h"
#include "tests/skin/graphics/png_writer.h"
#include "tests/support/ico_writer.h"

using namespace skin;
using gfxtest::Get;

namespace {

// The tests that read or write form descriptions use it as the root, so its class name appears in
// the hand-written texts as "object F: TGlyphFrame". It also owns the lists made with new, which
// is why no test deletes them.
class TGlyphFrame : public fw::TFrame {
    FW_CLASS(TGlyphFrame, fw::TFrame)
public:
    explicit TGlyphFrame(fw::TComponent* owner) : fw::TFrame(owner) {}
};

// An 8-bit RGBA PNG whose pixel (x, y) is px(x, y) = 0xAARRGGBB.
template <class F>
std::string Png(int w, int h, F px) {
    // Colour type 6 is RGBA in the PNG format, four samples a pixel, rows from the top down.
    pngtest::Image im;
    im.Width = w;
    im.Height = h;
    im.ColorType = 6;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The shifts turn 0xAARRGGBB into PNG's sample order of red, green, blue, alpha:
            // 0xC0F0E010 is pushed as F0, E0, 10, C0.
            const std::uint32_t v = px(x, y);
            for (int shift : {16, 8, 0, 24})
                im.Samples.push_back(static_cast<std::uint16_t>((v >> shift) & 0xFF));
        }
    const std::vector<std::uint8_t> bytes = pngtest::Write(im);
    return std::string(bytes.begin(), bytes.end());
}

// Pixels with varied alpha: opaque, half, a quarter, none.
std::uint32_t Mixed(int x, int y) {
    // Alpha changes along the diagonals while red grows with x and green falls with y, so swapped
    // axes or channels show. Pixel (1, 2) has alpha 0, red 90, green 120 and blue 0x30, that is
    // 0x005A7830. Keep x at 4 or less and y at 5 or less: beyond that a channel leaves 0 to 255
    // and spoils its neighbours.
    static const std::uint32_t alphas[4] = {0xFF, 0x80, 0x40, 0x00};
    return (alphas[(x + y) % 4] << 24) | (static_cast<std::uint32_t>(40 + 50 * x) << 16) |
           (static_cast<std::uint32_t>(200 - 40 * y) << 8) | 0x30;
}
std::uint32_t Stripes(int x, int) {
    // Odd columns are opaque and even ones three quarters opaque, whatever the row. The pixel
    // checks below read column 1 when they want a value with full alpha.
    return x % 2 ? 0xFF2060A0u : 0xC0F0E010u;
}

// A checkerboard of half-transparent red, starting at (0, 0), and opaque blue. The blending test
// repeats this formula for its expected colours, so change both together.
std::string Icon4() {
    qorvel::test::IcoImage im;
    im.width = im.height = 4;
    im.bits = 32;
    im.pixel = [](int x, int y) { return (x + y) % 2 ? 0xFF0000FFu : 0x80FF0000u; };
    return qorvel::test::IcoFile({im});
}

// Replaces the item's bytes: without the Clear, a second call could leave old bytes beside the new
// ones. Callers run GenerateStdList afterwards to have the images follow the new data.
void SetData(TsImgListItem* item, const std::string& bytes, TsImageFormat format) {
    item->SetImageFormat(format);
    item->ImgData()->Clear();
    item->ImgData()->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

// Reads the buffer from its start by address and size, so the stream's current position neither
// matters nor moves.
std::string DataOf(TsImgListItem* item) {
    return std::string(static_cast<const char*>(item->ImgData()->Memory()),
                       static_cast<std::size_t>(item->ImgData()->Size()));
}

// An opaque pixel copied over d with weight 255 of 256, channel by channel.
std::uint32_t Opaque(std::uint32_t s, std::uint32_t d) {
    // The top byte of the result stays 0, so callers mask the pixel they read with 0xFFFFFF before
    // comparing.
    std::uint32_t out = 0;
    for (int shift : {0, 8, 16}) out |= gfxtest::Mix((d >> shift) & 0xFF, (s >> shift) & 0xFF, 255) << shift;
    return out;
}

// Each test starts the unit up and shuts it down again. The visual classes are registered first,
// as reading a description has to create components from their class names.
class AlphaImageList : public ::testing::Test {
protected:
    void SetUp() override {
        fw::RegisterVisualClasses();
        AlphaImageListUnitStartup();
    }
    void TearDown() override { AlphaImageListUnitShutdown(); }

    // A list of 4 x 4 with two PNG items and one icon, owned by a frame.
    TsAlphaImageList* ThreeItems(TGlyphFrame& frame) {
        // The name is what FindComponent looks for after the round trip. The list's size equals
        // that of the three pictures, so nothing is resampled and pixels can be compared exactly.
        auto* list = new TsAlphaImageList(&frame);
        list->SetName("Glyphs");
        list->SetWidth(4);
        list->SetHeight(4);
        SetData(list->Items()->AddItem(), Png(4, 4, Mixed), ifPNG);
        SetData(list->Items()->AddItem(), Png(4, 4, Stripes), ifPNG);
        SetData(list->Items()->AddItem(), Icon4(), ifICO);
        // Builds the system images from the items' bytes. Count() tells the number of these
        // images, Items()->Count() the number of items, and the two can differ.
        list->GenerateStdList();
        return list;
    }
};

TEST_F(AlphaImageList, FormDescriptionRoundTripsByteForByte) {
    TGlyphFrame source(nullptr);
    TsAlphaImageList* list = ThreeItems(source);
    ASSERT_EQ(list->Count(), 3);
    // Two equal texts alone would not reveal something lost on writing, as both would lack it. The
    // items read back are therefore also compared with freshly made bytes.
    const std::string text = fw::WriteComponentToText(&source);
    EXPECT_NE(text.find("ImageFormat = ifICO"), std::string::npos) << text;
    EXPECT_NE(text.find("ImgData = {"), std::string::npos) << text;

    TGlyphFrame copy(nullptr);
    fw::ReadComponentFromText(&copy, text, "glyphs.form");
    EXPECT_EQ(fw::WriteComponentToText(&copy), text);
    auto* read = dynamic_cast<TsAlphaImageList*>(copy.FindComponent("Glyphs"));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Items()->Count(), 3);
    EXPECT_EQ(DataOf(read->Items()->GetItem(0)), Png(4, 4, Mixed));
    EXPECT_EQ(DataOf(read->Items()->GetItem(1)), Png(4, 4, Stripes));
    EXPECT_EQ(DataOf(read->Items()->GetItem(2)), Icon4());
    EXPECT_EQ(read->Items()->GetItem(2)->ImageFormat(), ifICO);
    // The test never calls GenerateStdList on the copy, so the images seen from here on were made
    // by the reading itself.
    EXPECT_TRUE(read->Generated());
    EXPECT_EQ(read->Count(), 3) << "a system list built from the items in Loaded";
    EXPECT_EQ(win::ImageList_GetFlags(read->Handle()) & win::ILC_COLOR32, win::ILC_COLOR32);
    std::uint32_t px = 0;
    // Image 1 holds the stripes, and its pixel (1, 0) lies in an opaque column.
    ASSERT_TRUE(win::ImageList_PeekPixel(read->Handle(), 1, 1, 0, &px, nullptr));
    EXPECT_EQ(px, 0xFF2060A0u) << "32-bit image with its alpha";
    EXPECT_TRUE(read->IsDuplicated());
}

TEST_F(AlphaImageList, EachItemBlendsOverAKnownBackground) {
    TGlyphFrame frame(nullptr);
    TsAlphaImageList* list = ThreeItems(frame);
    constexpr std::uint32_t kBack = 0x00336699;
    const std::string pngs[2] = {Png(4, 4, Mixed), Png(4, 4, Stripes)};
    std::uint32_t (*const source[2])(int, int) = {Mixed, Stripes};
    for (int item = 0; item < 3; ++item) {
        // A 4 x 4 image drawn at (1, 2) covers columns 1 to 4 and rows 2 to 5. The corners (0, 0)
        // and (5, 5) stay outside it and show whether anything was drawn beyond the image.
        auto canvas = gfxtest::Bitmap32(6, 6, kBack);
        list->Draw(canvas->Canvas(), 1, 2, item);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                std::uint32_t expected = 0;
                if (item < 2) {
                    // PNG items: d := ((s - d) * a + d * 256) shr 8 per colour channel.
                    const std::uint32_t s = source[item](x, y), a = s >> 24;
                    // Blue of the first stripe pixel: source 16, background 153, alpha 192 gives
                    // (16 - 153) * 192 + 153 * 256 = 12864, shifted down to 50. Alpha 0 returns
                    // the background unchanged, while alpha 255 still leaves it a weight of 1 in
                    // 256.
                    for (int shift : {0, 8, 16}) {
                        const int sc = static_cast<int>((s >> shift) & 0xFF),
                                  dc = static_cast<int>((kBack >> shift) & 0xFF);
                        expected |=
                            static_cast<std::uint32_t>(((sc - dc) * static_cast<int>(a) + dc * 256) >> 8)
                            << shift;
                    }
                } else {
                    // The icon: straight alpha premultiplied, the destination keeps (255 - a) / 255.
                    const std::uint32_t s = (x + y) % 2 ? 0xFF0000FFu : 0x80FF0000u, a = s >> 24;
                    // Both products are rounded separately, so the order of the divisions matters.
                    // Red at (0, 0): 255 at alpha 128 gives 32767 / 255 = 128, background 51 gives
                    // 6604 / 255 = 25, together 153.
                    for (int shift : {0, 8, 16}) {
                        const std::uint32_t sc = (s >> shift) & 0xFF, dc = (kBack >> shift) & 0xFF;
                        expected |=
                            std::min<std::uint32_t>((sc * a + 127) / 255 + (dc * (255 - a) + 127) / 255, 255)
                            << shift;
                    }
                }
                // Only the colour is compared; the canvas's own alpha byte is left out of the
                // check.
                ASSERT_EQ(Get(canvas.get(), 1 + x, 2 + y) & 0xFFFFFF, expected)
                    << "item " << item << " at " << x << "," << y;
            }
        list->Draw(canvas->Canvas(), 0, 0, -1);  // no such image: nothing
        list->Draw(canvas->Canvas(), 0, 0, 9);
        EXPECT_EQ(Get(canvas.get(), 0, 0) & 0xFFFFFF, kBack) << "nothing outside the image";
        EXPECT_EQ(Get(canvas.get(), 5, 5) & 0xFFFFFF, kBack);
    }
}

TEST_F(AlphaImageList, OtherSizesAreResampledWithTheMitchellFilter) {
    TGlyphFrame frame(nullptr);
    TsAlphaImageList* list = ThreeItems(frame);
    // Red rises with x to 180 and blue with y to 200, both within a byte. As 7 x 6 differs from 4
    // x 4 by another ratio in each direction, a mix-up of the axes would show.
    const std::string big = Png(7, 6, [](int x, int y) {
        return 0xFF000000u | static_cast<std::uint32_t>(x * 30) << 16 | static_cast<std::uint32_t>(y * 40);
    });
    SetData(list->Items()->AddItem(), big, ifPNG);
    list->GenerateStdList();
    ASSERT_EQ(list->Count(), 4);

    // The resampler's own output for the same picture and size.
    TPNGGraphic decoded;
    fw::TMemoryStream ms;
    ms.WriteBuffer(big.data(), static_cast<std::int64_t>(big.size()));
    // Writing leaves the position at the end, and loading starts from the current position, so it
    // has to go back to 0.
    ms.SetPosition(0);
    decoded.LoadFromStream(&ms);
    fw::TBitmap expected;
    expected.SetPixelFormat(fw::pf32bit);
    // The test checks that the list uses this filter and size, not the filter's arithmetic: both
    // sides go through the same resampler.
    Stretch(&decoded, &expected, 4, 4, ftMitchell);

    // The size of the bitmap handed in decides the size of the result, so it must be set before
    // the call.
    auto got = gfxtest::Bitmap32(4, 4);
    ASSERT_TRUE(list->GetBitmap32(3, got.get()));
    ASSERT_EQ(got->Width(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Get(got.get(), x, y), Get(&expected, x, y)) << x << "," << y;

    // No size to resample into gives an empty image.
    fw::TBitmap empty;
    EXPECT_TRUE(list->GetBitmap32(3, &empty));
    EXPECT_EQ(empty.Width(), 0);
    // With four items the valid indexes are 0 to 3. An index outside them, or no target bitmap,
    // returns false, unlike the empty target above, which counts as success.
    EXPECT_FALSE(list->GetBitmap32(4, &empty));
    EXPECT_FALSE(list->GetBitmap32(-1, &empty));
    EXPECT_FALSE(list->GetBitmap32(0, nullptr));
}

TEST_F(AlphaImageList, GlyphCellsAndStatesPastTheLast) {
    TGlyphFrame frame(nullptr);
    auto* list = new TsAlphaImageList(&frame);
    // The list is as large as the picture, so two glyphs make cells of exactly 8 / 2 = 4 pixels.
    list->SetWidth(8);
    list->SetHeight(2);
    // Two cells: red, then green, opaque.
    SetData(list->Items()->AddItem(), Png(8, 2, [](int x, int) { return x < 4 ? 0xFFFF0000u : 0xFF00FF00u; }),
            ifPNG);
    list->GenerateStdList();
    // A state past the last cell takes the last one (5 of 2 is green) and a negative state the
    // first. A glyph count of 1, 0 or below means one cell as wide as the whole image.
    struct Case {
        int state, numGlyphs;
        std::uint32_t colour;
        int cellWidth;
    } cases[] = {{0, 2, 0xFF0000, 4}, {1, 2, 0x00FF00, 4}, {5, 2, 0x00FF00, 4}, {-3, 2, 0xFF0000, 4},
                 {0, 1, 0xFF0000, 8}, {0, 0, 0xFF0000, 8}, {0, -4, 0xFF0000, 8}};
    for (const Case& c : cases) {
        auto dest = gfxtest::Bitmap32(c.cellWidth, 2, 0x00010203);
        // After the target come the position and the image index. The returned size is that of one
        // cell, not of the image.
        const win::SIZE size =
            DrawAlphaImgList(list, dest.get(), 0, 0, 0, 0, fw::clNone, c.state, c.numGlyphs, false);
        EXPECT_EQ(size.cx, c.cellWidth) << c.state << "/" << c.numGlyphs;
        EXPECT_EQ(size.cy, 2);
        EXPECT_EQ(Get(dest.get(), 0, 1) & 0xFFFFFF, Opaque(c.colour, 0x010203))
            << c.state << "/" << c.numGlyphs;
        // With a single cell the right edge is column 7 of the picture, which is green: this shows
        // that the whole image was drawn and not just its red half.
        EXPECT_EQ(Get(dest.get(), c.cellWidth - 1, 0) & 0xFFFFFF,
                  Opaque(c.numGlyphs >= 2 ? c.colour : 0x00FF00u, 0x010203));
    }
    // More cells than pixels: nothing to draw, nothing read.
    auto dest = gfxtest::Bitmap32(2, 2, 0x00010203);
    // 8 pixels divided among 100 cells gives a cell width of 0.
    EXPECT_EQ(DrawAlphaImgList(list, dest.get(), 0, 0, 0, 0, fw::clNone, 20, 100, false).cx, 0);
    EXPECT_EQ(Get(dest.get(), 0, 0) & 0xFFFFFF, 0x010203u);

    // Through a device context, and from a plain image list.
    auto onDc = gfxtest::Bitmap32(6, 4, 0x00010203);
    // Cell 1 drawn at column 1 fills columns 1 to 4, so column 5 must keep the background.
    DrawAlphaImgListDC(list, onDc->Canvas()->Handle(), 1, 1, 0, 0, fw::clNone, 1, 2, false);
    EXPECT_EQ(Get(onDc.get(), 1, 1) & 0xFFFFFF, Opaque(0x00FF00u, 0x010203));
    EXPECT_EQ(Get(onDc.get(), 5, 1) & 0xFFFFFF, 0x010203u);
    // The 8-pixel strip becomes two images of 4 pixels, each then cut into two cells of 2. Image 1
    // is the strip's right half, one colour throughout.
    fw::TImageList plain(nullptr, 4, 2);
    auto strip = gfxtest::Bitmap32(8, 2);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 2; ++y) gfxtest::Set(strip.get(), x, y, x < 4 ? 0x000000FFu : 0x00FFFF00u);
    plain.Add(strip.get(), nullptr);
    auto fromPlain = gfxtest::Bitmap32(2, 2, 0);
    DrawAlphaImgList(&plain, fromPlain.get(), 0, 0, 1, 0, fw::clNone, 1, 2, false);
    EXPECT_EQ(Get(fromPlain.get(), 1, 1) & 0xFFFFFF, 0xFFFF00u) << "second cell of the second image";
}

// A stream that claims to hold far more than memory: reading must refuse before allocating.
class HugeStream : public fw::TStream {
public:
    // No call moves any data or the position, so the claimed size is all that a reader can act on.
    std::int64_t Read(void*, std::int64_t) override { return 0; }
    std::int64_t Write(const void*, std::int64_t) override { return 0; }
    std::int64_t Seek(std::int64_t, fw::TSeekOrigin) override { return 0; }
    // 2 to the power 40 bytes, one tebibyte. The 64-bit type is needed before the shift, which
    // would not fit a 32-bit int.
    std::int64_t Size() override { return std::int64_t{1} << 40; }
};

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned: a signed char of 0x89 would shift to a negative index into
    // the digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST_F(AlphaImageList, HostileItemDataIsRefusedWithAClearError) {
    const std::string png = Png(4, 4, Mixed);
    std::string hugeCount = Icon4();
    // Bytes 4 and 5 of an icon file hold the number of images. They now claim 65535 where the
    // directory has a single entry.
    hugeCount[4] = '\xFF';
    hugeCount[5] = '\xFF';
    std::string farOffset = Icon4();
    // The directory entry follows a 6-byte header, and the image's offset stands 12 bytes into the
    // entry. With its low byte at 0x7F the image's length runs past the end of the file.
    farOffset[6 + 12] = '\x7F';
    std::string hugePng = png;
    // The width follows the 8-byte signature and the length and type of the first chunk, 4 bytes
    // each. The chunk's checksum is not renewed, yet the message expected is the one about the
    // size.
    hugePng[16] = '\x7F';  // width 0x7F000004
    // The closing IEND chunk has no data and takes 12 bytes: length, type and checksum.
    std::string noEnd = png.substr(0, png.size() - 12);
    // Each message names the particular check that must fail, so a case refused for some other
    // reason fails the test. The two zero bytes need their length given, as a plain literal would
    // end at the first of them.
    struct Case {
        const char* what;
        std::string data;
        const char* format;
        const char* message;
    } cases[] = {
        {"truncated PNG", png.substr(0, png.size() / 2), "ifPNG", "the PNG data is truncated"},
        {"PNG without its end", noEnd, "ifPNG", "the PNG data is truncated"},
        {"huge PNG", hugePng, "ifPNG", "the PNG image size is out of range"},
        {"huge icon count", hugeCount, "ifICO", "the icon directory is truncated"},
        {"icon image outside", farOffset, "ifICO", "icon image 0 lies outside the data"},
        {"wrong signature", "GIF89a-not-a-png", "ifPNG", "wrong signature"},
        {"two bytes", std::string("\0\0", 2), "ifICO", "wrong signature"},
    };
    for (const Case& c : cases) {
        // The layout of this text matters: ImgData opens on its sixth line, and the error is
        // expected to name that line as hostile.form(6). Adding or removing a line here changes
        // the number.
        const std::string text =
            std::string(
                "object F: TGlyphFrame\n  object Glyphs: TsAlphaImageList\n    Items = <\n      item\n") +
            "        ImageFormat = " + c.format + "\n        ImgData = {\n          " + Hex(c.data) +
            "}\n      end>\n  end\nend\n";
        TGlyphFrame frame(nullptr);
        try {
            fw::ReadComponentFromText(&frame, text, "hostile.form");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const fw::EReadError& e) {
            EXPECT_NE(e.Message().find(std::string("Invalid image data: ") + c.message), std::string::npos)
                << c.what << ": " << e.Message();
            EXPECT_NE(e.Message().find("hostile.form(6)"), std::string::npos) << e.Message();
        }
    }

    // The size is checked before anything is allocated.
    HugeStream huge;
    fw::TMemoryStream target;
    // These four bytes show that the refusal comes before the target is cleared or resized.
    target.WriteBuffer("keep", 4);
    EXPECT_THROW(ReadImgData(huge, target), fw::EInvalidGraphic);
    EXPECT_EQ(target.Size(), 4) << "the target keeps what it held";

    // Data of the other format is refused when the list is built.
    const std::string text =
        std::string("object F: TGlyphFrame\n  object Glyphs: TsAlphaImageList\n    Items = <\n      item\n") +
        "        ImageFormat = ifPNG\n        ImgData = {\n          " + Hex(Icon4()) +
        "}\n      end>\n  end\nend\n";
    TGlyphFrame frame(nullptr);
    // The icon is sound in itself and only contradicts the declared ifPNG. The message is
    // therefore expected to give the item's index, and the handler takes the general exception
    // class.
    try {
        fw::ReadComponentFromText(&frame, text, "mixed.form");
        ADD_FAILURE() << "icon data in a PNG item accepted";
    } catch (const fw::Exception& e) {
        EXPECT_NE(e.Message().find("Invalid image data: item 0 does not hold a PNG image"), std::string::npos)
            << e.Message();
    }
}

TEST_F(AlphaImageList, FileTypesByTheirFirstBytes) {
    rtltest::TempDir dir;
    const std::string png = Png(2, 2, Stripes);
    // PNG data is known by its content under whatever name, even with an .ico extension. Icon data
    // also needs that extension, in upper or lower case, so the same bytes in glyph.txt are
    // refused.
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        TsImageFormat format;
    } cases[] = {
        {"picture.dat", png, true, ifPNG},
        {"picture.ico", png, true, ifPNG},
        {"glyph.ico", Icon4(), true, ifICO},
        {"GLYPH.ICO", Icon4(), true, ifICO},
        {"glyph.txt", Icon4(), false, ifPNG},
        {"other.ico", "\x01\x00\x01\x00", false, ifPNG},
        {"short.png", png.substr(0, 8), false, ifPNG},  // not more than the magic
        {"empty.ico", "", false, ifPNG},
    };
    for (const Case& c : cases) {
        rtltest::WriteAll(dir.Path(c.name), c.bytes);
        // Set back for each file, so that an icon passes only if the call itself stores ifICO.
        TsImageFormat f = ifPNG;
        EXPECT_EQ(GetImageFormat(dir.Path(c.name), f), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(f, c.format) << c.name;
        }
    }
    TsImageFormat f;
    // A file that cannot be found gives false and no exception.
    EXPECT_FALSE(GetImageFormat(dir.Path("missing.png"), f));
}

TEST_F(AlphaImageList, LoadingFilesAddsItemsOrTellsTheUser) {
    rtltest::TempDir dir;
    const std::string png = Png(4, 4, Mixed);
    rtltest::WriteAll(dir.Path("a.png"), png);
    rtltest::WriteAll(dir.Path("b.ico"), Icon4());
    // Cutting 20 bytes takes the 12-byte end chunk and the 8 bytes before it. The signature is
    // intact, so the file still passes for a PNG and fails only when it is decoded.
    rtltest::WriteAll(dir.Path("broken.png"), png.substr(0, png.size() - 20));
    rtltest::WriteAll(dir.Path("text.ico"), "hello");

    TsAlphaImageList list(nullptr);
    list.SetWidth(4);
    list.SetHeight(4);
    ASSERT_TRUE(list.TryLoadFromFile(dir.Path("a.png")));
    ASSERT_TRUE(list.TryLoadFromFile(dir.Path("b.ico")));
    EXPECT_EQ(list.Count(), 2);
    ASSERT_EQ(list.Items()->Count(), 2);
    // The item keeps the file's bytes as they were, not a picture encoded again.
    EXPECT_EQ(DataOf(list.Items()->GetItem(0)), png);
    EXPECT_EQ(list.Items()->GetItem(0)->PixelFormat(), fw::pf32bit);
    EXPECT_EQ(list.Items()->GetItem(1)->ImageFormat(), ifICO);
    EXPECT_EQ(list.Items()->GetItem(1)->PixelFormat(), fw::pf32bit) << "a 32-bit icon with alpha";

    std::vector<std::string> shown;
    // The handler stands in for the dialog, which would otherwise wait for a user. It refers to
    // the local vector, so the old handler must be put back before the test ends.
    TMessageDlgHandler old =
        SetMessageDlgHandler([&](const std::string& msg, TMsgDlgType type, TMsgDlgButtons, int) {
            shown.push_back(msg + (type == mtError ? " [error]" : ""));
            return mrOk;
        });
    list.LoadFromFile(dir.Path("broken.png"));
    list.LoadFromFile(dir.Path("text.ico"));
    SetMessageDlgHandler(old);
    // Stops the test here if a message is missing, as the next check reads shown[0].
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0],
              "Cannot load " + dir.Path("broken.png") + "\r\nInvalid or unexpected image format. [error]");
    EXPECT_EQ(list.Items()->Count(), 2) << "a failed file leaves no item";
    EXPECT_EQ(list.Count(), 2);

    // A new size rebuilds the images from the items' data.
    list.SetWidth(8);
    EXPECT_EQ(list.Count(), 2);
    int cx = 0, cy = 0;
    // Asks the system list itself: the Width property alone would not prove that the images were
    // made again.
    win::ImageList_GetIconSize(list.Handle(), &cx, &cy);
    EXPECT_EQ(cx, 8);
}

TEST_F(AlphaImageList, AssignCopiesItemsAndImages) {
    TGlyphFrame frame(nullptr);
    TsAlphaImageList* source = ThreeItems(frame);
    // A colour other than the default clNone, so that the copy can be seen to take it over.
    source->SetBkColor(fw::clRed);
    TsAlphaImageList copy(nullptr);
    copy.Assign(source);
    EXPECT_EQ(copy.Width(), 4);
    EXPECT_EQ(copy.Items()->Count(), 3);
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(DataOf(copy.Items()->GetItem(1)), DataOf(source->Items()->GetItem(1)));
    EXPECT_EQ(copy.BkColor(), fw::clRed);
    EXPECT_EQ(source->BkColor(), fw::clNone) << "copying sets the source's background to none";
    // Empties the items' data but keeps the items themselves, which is why item 0 can still be
    // asked for its size.
    copy.ItemsClear();
    EXPECT_EQ(copy.Items()->GetItem(0)->ImgData()->Size(), 0);
    // Assigning null releases the system list.
    copy.Assign(nullptr);
    EXPECT_FALSE(copy.HandleAllocated());
}

TEST_F(AlphaImageList, ImagesWithoutItemsGetAlphaAndEmptyItemsKeepTheirPlace) {
    TGlyphFrame frame(nullptr);
    TsAlphaImageList* list = ThreeItems(frame);
    // An item without data keeps its place with an empty image.
    list->Items()->AddItem();
    list->GenerateStdList();
    EXPECT_EQ(list->Count(), 4);
    SetData(list->Items()->GetItem(3), Png(4, 4, Stripes), ifPNG);
    list->GenerateStdList();

    // A keyed bitmap added past the items: opaque where it shows, still transparent where keyed.
    auto keyed = gfxtest::Bitmap32(4, 4, 0x00102030);
    gfxtest::Set(keyed.get(), 2, 1, 0x00FF00FF);
    list->AddMasked(keyed.get(), fw::clFuchsia);
    // Five images now stand against four items; index 4 has no item behind it and is still drawn
    // below.
    ASSERT_EQ(list->Count(), 5);
    std::uint32_t px = 0;
    bool masked = false;
    ASSERT_TRUE(win::ImageList_PeekPixel(list->Handle(), 4, 0, 0, &px, &masked));
    EXPECT_EQ(px, 0xFF102030u);
    ASSERT_TRUE(win::ImageList_PeekPixel(list->Handle(), 4, 2, 1, &px, &masked));
    EXPECT_EQ(px >> 24, 0u) << "the keyed pixel stays transparent";
    auto canvas = gfxtest::Bitmap32(4, 4, 0x00445566);
    list->Draw(canvas->Canvas(), 0, 0, 4);
    EXPECT_EQ(Get(canvas.get(), 2, 1) & 0xFFFFFF, 0x445566u);
    EXPECT_EQ(Get(canvas.get(), 0, 0) & 0xFFFFFF, 0x102030u);
}

TEST_F(AlphaImageList, ImagesFromResources) {
    // Registration gets bare pointers and is not undone at the end of the test. Static strings
    // keep those bytes valid for the rest of the program.
    static const std::string png = Png(4, 4, Stripes);
    static const std::string ico = Icon4();
    win::resources::Register(win::RT_RCDATA, "TESTGLYPH", png.data(), png.size());
    win::resources::Register(win::RT_GROUP_ICON, "TESTGLYPHICON", ico.data(), ico.size());
    fw::TImageList list(nullptr, 4, 4);
    EXPECT_TRUE(AddImageFromRes(win::ProgramInstance(), &list, "TESTGLYPH", ifPNG));
    EXPECT_TRUE(AddImageFromRes(win::ProgramInstance(), &list, "TESTGLYPHICON", ifICO));
    // A name that does not exist returns false in either format and adds nothing, as the count of
    // 2 confirms.
    EXPECT_FALSE(AddImageFromRes(win::ProgramInstance(), &list, "NOSUCHGLYPH", ifPNG));
    EXPECT_FALSE(AddImageFromRes(win::ProgramInstance(), &list, "NOSUCHGLYPH", ifICO));
    ASSERT_EQ(list.Count(), 2);
    std::uint32_t px = 0;
    ASSERT_TRUE(win::ImageList_PeekPixel(list.Handle(), 0, 1, 2, &px, nullptr));
    EXPECT_EQ(px, Stripes(1, 2));
    ASSERT_TRUE(win::ImageList_PeekPixel(list.Handle(), 1, 0, 0, &px, nullptr));
    // The icon's first pixel keeps full red beside alpha 0x80, so the stored colours are not
    // premultiplied.
    EXPECT_EQ(px, 0x80FF0000u);
}

}  // namespace
