// The PNG picture class: registration, loading through pictures and files, streaming as a bitmap,
// and drawing with the alpha blend.
#include "skin/graphics/png_graphic.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>

#include "framework/rtl/streams.h"
#include "framework/rtl/sysutils.h"
#include "platform/gdi/gdi.h"
#include "skin/graphics/graphics_state.h"
#include "tests/skin/graphics/bitmap_test_support.h"
#include "tests/support/png_writer.h"

namespace pngtest = qorvel::test::png;

using namespace skin;
using gfxtest::Bitmap32;
using gfxtest::Get;

namespace {

// Runs TPNGGraphic on PNG files built in memory and compares the pixels it yields with the raw
// samples that went in. A typical test fills a pngtest::Image, encodes it with pngtest::Write,
// passes the bytes to the graphic through a memory stream or a temporary file, and reads the
// result back with Get. The drawing tests work out the expected canvas from the same samples
// through gfxtest::Mix. The fixture calls PNGUnitStartup before a test body and PNGUnitShutdown
// after it, and deletes temporary files when it is destroyed. The PngGraphicUnit tests at the end
// use no fixture.
class PngGraphic : public testing::Test {
protected:
    void SetUp() override { PNGUnitStartup(); }
    void TearDown() override { PNGUnitShutdown(); }

    // Fills an 8-bit RGBA image with seeded noise. Expected values come from the returned image
    // itself, so the tests don't depend on which numbers the generator yields.
    static pngtest::Image Rgba(int w, int h, std::uint32_t seed) {
        pngtest::Image im;
        im.Width = w, im.Height = h, im.ColorType = 6, im.BitDepth = 8, im.Filter = 5;
        std::mt19937 rng(seed);
        // The distribution draws int because the standard does not allow 8-bit types here; the
        // values still stay within 0..255.
        std::uniform_int_distribution<int> byte(0, 255);
        im.Samples.resize(static_cast<std::size_t>(w) * h * 4);
        for (auto& s : im.Samples) s = static_cast<std::uint16_t>(byte(rng));
        return im;
    }
    // The 32-bit pixel an RGBA sample quadruple becomes.
    static std::uint32_t PixelOf(const pngtest::Image& im, int x, int y) {
        // Packs alpha, red, green, blue from the top byte down: {200, 100, 50, 128} becomes
        // 0x80C86432. The samples are widened to 32 unsigned bits first, since an alpha of 128 or
        // more shifted by 24 would overflow a signed int.
        return (std::uint32_t{im.Sample(x, y, 3)} << 24) | (std::uint32_t{im.Sample(x, y, 0)} << 16) |
               (std::uint32_t{im.Sample(x, y, 1)} << 8) | im.Sample(x, y, 2);
    }
    static void Load(TPNGGraphic& g, const std::vector<std::uint8_t>& file) {
        fw::TMemoryStream s;
        s.WriteBuffer(file.data(), static_cast<std::int64_t>(file.size()));
        // Writing leaves the position at the end, so without this rewind the load would find
        // nothing to read.
        s.SetPosition(0);
        g.LoadFromStream(&s);
    }
    std::string TempFile(const std::string& name, const std::vector<std::uint8_t>& data) {
        // The process id keeps test processes running side by side from overwriting each other's
        // files. Within one process, the same name gives the same path.
        const auto path = std::filesystem::temp_directory_path() /
                          ("qorvel_png_" + std::to_string(::getpid()) + "_" + name);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!data.empty()) std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
        // Recorded for removal in the destructor, so tests need no cleanup of their own.
        files_.push_back(path);
        return path.string();
    }
    ~PngGraphic() override {
        // remove reports a missing file by returning false instead of throwing, so a test may
        // delete or replace its file beforehand.
        for (const auto& f : files_) std::filesystem::remove(f);
    }
    std::vector<std::filesystem::path> files_;
};

}  // namespace

TEST_F(PngGraphic, IsRegisteredAsPictureFormatAndLoadsFiles) {
    EXPECT_EQ(fw::TPicture::FindGraphicClassByExtension("PNG").Class, TPNGGraphic::StaticClass());
    EXPECT_EQ(fw::TPicture::FindGraphicClassByName("TPNGGraphic").Class, TPNGGraphic::StaticClass());
    const pngtest::Image im = Rgba(5, 4, 1);
    const std::string path = TempFile("a.png", pngtest::Write(im));
    fw::TPicture picture;
    picture.LoadFromFile(path);
    // The picture picked the graphic class itself from the file, so the cast checks that choice
    // and not only the pixels.
    auto* g = dynamic_cast<TPNGGraphic*>(picture.Graphic());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->PixelFormat(), fw::pf32bit);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(Get(g, x, y), PixelOf(im, x, y)) << x << "," << y;
    EXPECT_TRUE(TPNGGraphic::CanLoad(path));
    // This switch is global state. The check after it is an EXPECT, which carries on after a
    // failure, so the line that turns the switch back on is still reached and later tests see it
    // set.
    GraphicsState().UseMVPng = false;
    EXPECT_FALSE(TPNGGraphic::CanLoad(path));
    GraphicsState().UseMVPng = true;
}

// The file check reads the way the program reads its own files: a FIFO is refused at once
// instead of waiting for a writer; a file is answered by its first nine bytes.
TEST_F(PngGraphic, CanLoadReadsRegularFilesOnly) {
    const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> nine = signature;
    nine.push_back(0);
    // Eight bytes hold the complete signature and are still refused; one more byte of any kind,
    // here a zero, is enough to be accepted.
    EXPECT_FALSE(TPNGGraphic::CanLoad(TempFile("eight.png", signature)));
    EXPECT_TRUE(TPNGGraphic::CanLoad(TempFile("nine.png", nine)));
    const std::string fifo = TempFile("fifo.png", {});
    // mkfifo fails on a path that exists, so the regular file makes way first. The path stays in
    // the fixture's list, which also removes the FIFO later.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    try {
        // The result is dropped because only the exception counts. Returning normally is the
        // failure, and an open that waited for a writer would hang the test here.
        TPNGGraphic::CanLoad(fifo);
        ADD_FAILURE() << "a FIFO was read";
    } catch (const fw::EFOpenError& e) {
        EXPECT_NE(e.Message().find("not a regular file"), std::string::npos) << e.Message();
    }
}

TEST_F(PngGraphic, StreamsUnderItsClassNameAsBitmapData) {
    const pngtest::Image im = Rgba(3, 2, 2);
    fw::TPicture picture;
    {
        TPNGGraphic g;
        Load(g, pngtest::Write(im));
        // The local graphic is destroyed at the end of this block, so the data written below must
        // come from what the picture itself holds.
        picture.SetGraphic(&g);
    }
    fw::TMemoryStream data;
    picture.WriteData(&data);
    const auto* bytes = static_cast<const std::uint8_t*>(data.Memory());
    // Minimum layout: a length byte plus 11 name characters (12), a 4-byte count, then the 14-byte
    // file header and 40-byte info header of a bitmap (54).
    ASSERT_GT(data.Size(), 12 + 4 + 54);
    EXPECT_EQ(bytes[0], 11);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 1), 11), "TPNGGraphic");
    // The count is little-endian. Its top byte is widened to unsigned before the shift so that it
    // cannot run into the sign bit.
    const std::uint32_t count =
        bytes[12] | (bytes[13] << 8) | (bytes[14] << 16) | (static_cast<std::uint32_t>(bytes[15]) << 24);
    // The count covers the bitmap alone, without the 16 bytes of name and count before it.
    EXPECT_EQ(count, static_cast<std::uint32_t>(data.Size() - 16));
    EXPECT_EQ(bytes[16], 'B');
    EXPECT_EQ(bytes[17], 'M');
    EXPECT_EQ(bytes[16 + 28], 32);  // bits per pixel

    data.SetPosition(0);
    fw::TPicture back;
    back.ReadData(&data);
    // Nothing tells the new picture which class to create except the name in the stream.
    auto* g = dynamic_cast<TPNGGraphic*>(back.Graphic());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->PixelFormat(), fw::pf32bit);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(Get(g, x, y), PixelOf(im, x, y));
}

TEST_F(PngGraphic, DrawBlendsThroughAlphaWithTheDivisorOf256) {
    pngtest::Image im = Rgba(4, 2, 3);
    const std::uint16_t fixed[][4] = {
        {255, 255, 255, 255}, {10, 20, 30, 0}, {200, 100, 50, 128}, {0, 0, 0, 255}};
    // Overwrites the first row with chosen cases: opaque white, colour with zero alpha, half alpha
    // and opaque black. The second row keeps its random samples.
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c) im.Samples[static_cast<std::size_t>(i) * 4 + c] = fixed[i][c];
    TPNGGraphic g;
    Load(g, pngtest::Write(im));
    // The backgrounds differ in alpha (255, 128 and 0) to show that the canvas keeps its own alpha
    // byte whatever is drawn over it.
    for (std::uint32_t background : {0xFF000000u, 0x80FFFFFFu, 0x00123456u}) {
        auto canvas = Bitmap32(7, 5, background);
        // The target is 4 by 2, the size of the image, so nothing is stretched. The larger canvas
        // leaves a margin on every side that must stay untouched.
        g.Draw(canvas->Canvas(), win::RECT{2, 1, 6, 3});
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                std::uint32_t want = background;
                if (x >= 2 && x < 6 && y >= 1 && y < 3) {
                    const std::uint32_t s = PixelOf(im, x - 2, y - 1);
                    const int a = static_cast<int>(s >> 24);
                    want = background & 0xFF000000u;
                    // Blue, green and red are mixed separately, each weighted by the alpha of the
                    // source pixel.
                    for (int shift : {0, 8, 16})
                        want |=
                            gfxtest::Mix(gfxtest::Channel(background, shift), gfxtest::Channel(s, shift), a)
                            << shift;
                }
                ASSERT_EQ(Get(canvas.get(), x, y), want)
                    << std::hex << background << std::dec << " at " << x << "," << y;
            }
    }
    // Opaque white over black gives 254.
    auto black = Bitmap32(4, 2, 0xFF000000u);
    g.Draw(black->Canvas(), win::RECT{0, 0, 4, 2});
    // 255 * 255 div 256 is 254 (0xFE), so even an opaque source does not quite reach its own
    // colour.
    EXPECT_EQ(Get(black.get(), 0, 0), 0xFFFEFEFEu);
}

TEST_F(PngGraphic, StretchedDrawBlendsStretchedColourAndAlphaWithoutMirror) {
    pngtest::Image im;
    im.Width = 2, im.Height = 2, im.ColorType = 6, im.BitDepth = 8;
    im.Samples = {255, 0, 0, 255, 0, 0, 255, 0,
                  255, 0, 0, 255, 0, 0, 255, 0};  // left opaque red, right clear
    TPNGGraphic g;
    Load(g, pngtest::Write(im));
    g.Reflected = true;
    auto canvas = Bitmap32(8, 8, 0xFF202020u);
    // Scales 2x2 to 8x4. Column 0 should show only the left pixel and column 7 only the right one,
    // so the filtered columns between them are not checked.
    g.Draw(canvas->Canvas(), win::RECT{0, 0, 8, 4});
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(Get(canvas.get(), 0, y), 0xFF000000u | (gfxtest::Mix(0x20, 255, 255) << 16) |
                                               (gfxtest::Mix(0x20, 0, 255) << 8) |
                                               gfxtest::Mix(0x20, 0, 255));
        // The right pixels are blue with zero alpha; the untouched background shows that their
        // hidden colour does not leak in.
        EXPECT_EQ(Get(canvas.get(), 7, y), 0xFF202020u);
    }
    for (int y = 4; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(Get(canvas.get(), x, y), 0xFF202020u) << "no mirror image when stretched";
}

TEST_F(PngGraphic, ReflectedSameSizeDrawAddsAFadingMirror) {
    pngtest::Image im;
    im.Width = 2, im.Height = 6, im.ColorType = 6, im.BitDepth = 8;
    for (int i = 0; i < 12; ++i) im.Samples.insert(im.Samples.end(), {255, 255, 255, 255});
    TPNGGraphic g;
    Load(g, pngtest::Write(im));
    g.Reflected = true;
    // Twice the height of the image, which leaves room below it for the mirror and for rows the
    // mirror must not reach.
    auto canvas = Bitmap32(2, 12, 0xFF000000u);
    g.Draw(canvas->Canvas(), win::RECT{0, 0, 2, 6});
    EXPECT_EQ(Get(canvas.get(), 0, 5), 0xFFFEFEFEu);
    EXPECT_EQ(Get(canvas.get(), 0, 6), 0xFF000000u);  // the row right below stays
    // rows = min(9 - 6 - 1, 6 div 2 - 1) = 2: row 7 with weight 85, row 8 with 85 * (255 - 85) div 255.
    EXPECT_EQ(Get(canvas.get(), 1, 7), 0xFF000000u | gfxtest::Mix(0, 255, 85) * 0x010101u);
    // The weight is cut to an integer: 85 * 170 / 255 gives 56.
    EXPECT_EQ(Get(canvas.get(), 1, 8), 0xFF000000u | gfxtest::Mix(0, 255, 85 * 170 / 255) * 0x010101u);
    // Two mirror rows are allowed, so the third stays background.
    EXPECT_EQ(Get(canvas.get(), 1, 9), 0xFF000000u);
}

TEST_F(PngGraphic, ColourKeyedImagesDrawAsTransparentBitmaps) {
    pngtest::Image im;
    im.Width = 2, im.Height = 2, im.ColorType = 2, im.BitDepth = 8;
    im.Samples = {1, 2, 3, 200, 100, 50, 1, 2, 3, 9, 9, 9};
    // For an RGB image, tRNS holds three big-endian 16-bit values, so these bytes name the colour
    // (1, 2, 3), which the first and third pixels have.
    im.Trns = {0, 1, 0, 2, 0, 3};
    TPNGGraphic g;
    Load(g, pngtest::Write(im));
    EXPECT_EQ(g.PixelFormat(), fw::pf24bit);
    EXPECT_TRUE(g.Transparent());
    // The key comes back with red in the low byte, the reverse of the order Get uses for pixels.
    EXPECT_EQ(g.TransparentColor(), 0x030201u);
    auto canvas = Bitmap32(2, 2, 0xFFABCDEFu);
    g.Draw(canvas->Canvas(), win::RECT{0, 0, 2, 2});
    // The top byte is masked off because only the colour matters here, not the canvas alpha.
    EXPECT_EQ(Get(canvas.get(), 0, 0) & 0xFFFFFF, 0xABCDEFu);
    EXPECT_EQ(Get(canvas.get(), 1, 0) & 0xFFFFFF, 0xC86432u);
    EXPECT_EQ(Get(canvas.get(), 0, 1) & 0xFFFFFF, 0xABCDEFu);
}

TEST_F(PngGraphic, ReusedGraphicForgetsThePreviousImage) {
    pngtest::Image keyed;
    // gAMA stores the exponent times 100000, so 45455 means 0.45455. Gamma and key are set here
    // and not on the plain image, which makes any leftover visible.
    keyed.Width = 2, keyed.Height = 1, keyed.ColorType = 2, keyed.BitDepth = 8, keyed.Gamma = 45455;
    keyed.Samples = {1, 2, 3, 4, 5, 6};
    keyed.Trns = {0, 1, 0, 2, 0, 3};
    const pngtest::Image plain = Rgba(2, 2, 4);
    TPNGGraphic g;
    Load(g, pngtest::Write(keyed));
    EXPECT_TRUE(g.Transparent());
    Load(g, pngtest::Write(plain));
    EXPECT_FALSE(g.Transparent());
    EXPECT_EQ(g.ColorManager().TargetOptions & coApplyGamma, 0);
    // Pixel (1, 1) lies below the one-row first image, so it also proves that the bitmap was
    // resized.
    EXPECT_EQ(Get(&g, 1, 1), PixelOf(plain, 1, 1));

    TPNGGraphic copy;
    copy.Assign(&g);
    // Assign must carry the image description along, not just the pixels.
    EXPECT_EQ(copy.ImageProperties().Width, 2u);
    EXPECT_EQ(copy.ImageProperties().ColorScheme, csRGBA);
}

TEST_F(PngGraphic, DamagedStreamsRaiseAndKeepWhatWasRead) {
    const pngtest::Image im = Rgba(3, 3, 5);
    auto file = pngtest::Write(im);
    // IEND takes the last 12 bytes and the CRC before it 4 more, so this offset falls in the final
    // four bytes of the image data and leaves the stored CRC unchanged.
    file[file.size() - 20] ^= 0xFF;  // inside the image data: CRC error
    TPNGGraphic g;
    try {
        Load(g, file);
        FAIL() << "loaded";
    } catch (const fw::EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Cannot load image. CRC error found in PNG file.");
    }
    // A chunk claiming more than the stream holds ends in the stream's read error.
    auto lying = pngtest::Signature();
    pngtest::AppendChunk(lying, "IHDR", pngtest::IHDRData(3, 3, 8, 6, 0));
    // The length field claims 2147483632 bytes while only ten follow the chunk type.
    pngtest::PutBE32(lying, 0x7FFFFFF0);
    lying.insert(lying.end(), {'t', 'E', 'X', 't', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_THROW(Load(g, lying), fw::EReadError);
    // Longer than the eight-byte signature, so it fails on its content and not for being short.
    auto text = std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '!'};
    EXPECT_THROW(Load(g, text), fw::EInvalidGraphic);
    // All three failed loads went into this one graphic, and it ends up empty.
    EXPECT_TRUE(g.Empty());
}

TEST(PngGraphicUnit, UpdateTransPixelsClearsOnlyTransparentWhite) {
    auto b = Bitmap32(3, 2, 0x00FFFFFFu);
    gfxtest::Set(b.get(), 1, 0, 0xFFFFFFFFu);
    // Differs from white only in the lowest blue bit, which shows that the match is exact.
    gfxtest::Set(b.get(), 2, 0, 0x00FFFFFEu);
    UpdateTransPixels(b.get());
    EXPECT_EQ(Get(b.get(), 0, 0), 0u);
    EXPECT_EQ(Get(b.get(), 1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Get(b.get(), 2, 0), 0x00FFFFFEu);
    EXPECT_EQ(Get(b.get(), 2, 1), 0u);
    // A bitmap one pixel wide is left as it is, even where it holds transparent white.
    auto thin = Bitmap32(1, 3, 0x00FFFFFFu);
    UpdateTransPixels(thin.get());
    EXPECT_EQ(Get(thin.get(), 0, 0), 0x00FFFFFFu);
}

TEST(PngGraphicUnit, IconsAreMadeFromAlphaOrKey) {
    auto b = Bitmap32(4, 4, 0x80102030u);
    // The caller owns the returned icon and must destroy it. Only the handles are checked, not
    // what the icons look like.
    win::HICON icon = MakeIcon32(b.get(), false);
    EXPECT_NE(icon, nullptr);
    win::DestroyIcon(icon);
    icon = MakeIcon32(b.get(), true);
    EXPECT_NE(icon, nullptr);
    win::DestroyIcon(icon);
    TPNGGraphic g;
    g.SetPixelFormat(fw::pf32bit);
    g.SetSize(4, 4);
    icon = MakeCompIcon(&g, 0xFF);
    EXPECT_NE(icon, nullptr);
    win::DestroyIcon(icon);
}
