// Bitmap files: files written by an independent script are read pixel by pixel; files written here
// are read back by the script; damaged files are refused cleanly.
#include <gtest/gtest.h>

#include <random>

#include "framework/graphics/graphics_internal.h"
#include "framework/graphics/image_codecs.h"
#include "tests/framework/graphics/test_support.h"

namespace {

using fw::codec::DecodeBmp;
using fw::codec::DecodeError;
using fw::codec::DibImage;

std::uint32_t Rgba(const DibImage& img, int x, int y) {
    // ReadPixel gives 0xAARRGGBB; the script writes RRGGBBAA.
    const std::uint32_t c = fw::detail::ReadPixel(img, img.Row(y), x);
    // The shift moves the colour up one byte and drops alpha into the lowest byte: 0xFF3C3228
    // becomes 0x3C3228FF. This is why the tests ignore alpha by masking with 0xFFFFFF00.
    return ((c & 0xFFFFFF) << 8) | (c >> 24);
}

// The directory member is initialised before the constructor body runs, so its path can go into
// the command. A failed script only leaves ok false, so a test must check ok before it reads the
// files.
struct ScriptFiles {
    gfxtest::TempDir dir{"bmp"};
    bool ok = false;
    ScriptFiles() {
        gfxtest::Run("python3 '" + gfxtest::Script() + "' write '" + dir.path().string() + "'", ok);
    }
};

TEST(BmpCodec, ReadsEveryVariantTheScriptWrites) {
    ScriptFiles files;
    ASSERT_TRUE(files.ok) << "python3 helper failed";
    std::ifstream manifest(files.dir.path() / "manifest.txt");
    std::string name;
    int w = 0, h = 0, bits = 0, alpha = 0, count = 0;
    // The loop stops at the first record that does not parse as a name and four numbers, and a
    // manifest that cannot be opened gives no records at all.
    while (manifest >> name >> w >> h >> bits >> alpha) {
        SCOPED_TRACE(name);
        ++count;
        const auto data = gfxtest::ReadFile(files.dir.path() / (name + ".bmp"));
        DibImage img = DecodeBmp(data);
        EXPECT_EQ(img.width, w);
        EXPECT_EQ(img.height, h);
        EXPECT_EQ(img.bitCount, bits);
        std::ifstream px(files.dir.path() / (name + ".px"));
        const auto rows = gfxtest::ParseRows(px, h);
        ASSERT_EQ(static_cast<int>(rows.size()), h);
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            ASSERT_EQ(static_cast<int>(rows[y].size()), w);
            for (int x = 0; x < w; ++x) {
                std::uint32_t got = Rgba(img, x, y), want = rows[y][x];
                // For variants without alpha the low byte is cleared on both sides, so whatever
                // the decoder or the script puts there is not compared.
                if (!alpha) {
                    got &= 0xFFFFFF00;
                    want &= 0xFFFFFF00;
                }
                // The counter rises only on a mismatch, and just the first three per image are
                // reported, so one badly decoded file does not flood the log.
                if (got != want && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << std::hex << " got " << got << " want "
                                  << want;
            }
        }
    }
    // Without this check an empty or cut-off manifest would let the test pass with few or no
    // images compared.
    EXPECT_GE(count, 20);
}

TEST(BmpCodec, FilesWrittenHereAreReadBackByTheScript) {
    gfxtest::TempDir dir("bmpw");
    // The fixed seed gives the same palettes and pixels on every run, so a failure can be
    // repeated.
    std::mt19937 rnd(7);
    for (int bits : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(bits);
        DibImage img;
        img.width = 11;
        img.height = 5;
        img.bitCount = bits;
        if (bits <= 8) {
            // The table gets 2, 16 or 256 entries, so any random index in the pixel data has a
            // defined colour.
            img.palette.resize(std::size_t{1} << bits);
            for (auto& p : img.palette)
                p = {static_cast<std::uint8_t>(rnd()), static_cast<std::uint8_t>(rnd()),
                     static_cast<std::uint8_t>(rnd()), 0};
        }
        // The random bytes also fill the padding: at 1 bit, 11 pixels leave bits over in the
        // second byte. Only the 11 real pixels are compared below.
        img.bits.resize(img.Stride() * img.height);
        for (auto& b : img.bits) b = static_cast<std::uint8_t>(rnd());
        const auto file = dir.path() / ("w" + std::to_string(bits) + ".bmp");
        gfxtest::WriteFile(file, fw::codec::EncodeBmp(img));
        bool ok = false;
        const std::string out =
            gfxtest::Run("python3 '" + gfxtest::Script() + "' read '" + file.string() + "'", ok);
        ASSERT_TRUE(ok);
        std::istringstream in(out);
        int w = 0, h = 0, bpp = 0;
        in >> w >> h >> bpp;
        // Reading bpp stops right before the character that follows it; that character is skipped
        // so the row parser starts on the first row.
        in.ignore(1);
        EXPECT_EQ(w, 11);
        EXPECT_EQ(h, 5);
        EXPECT_EQ(bpp, bits);
        const auto rows = gfxtest::ParseRows(in, h);
        ASSERT_EQ(rows.size(), 5u);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 11; ++x) {
                std::uint32_t want = Rgba(img, x, y);
                // Only the expected value is masked here, so the script has to report alpha 00 for
                // every depth below 32 bits.
                if (bits != 32) want &= 0xFFFFFF00;
                ASSERT_EQ(rows[y][x], want) << x << "," << y;
            }
    }
}

// Gives a small intact 8-bit file for the tests to alter. The full 256-entry table matters: the
// pixels then start at 14 + 40 + 1024 = 1078, which the RLE test relies on.
std::vector<std::uint8_t> ValidFile() {
    DibImage img;
    img.width = 4;
    img.height = 3;
    img.bitCount = 8;
    img.palette.resize(256);
    img.bits.assign(img.Stride() * 3, 1);
    return fw::codec::EncodeBmp(img);
}

// Writes the value low byte first, as bitmap headers store it: 1000000 (0xF4240) becomes 40 42 0F
// 00. The four bytes at the offset must already exist, because the vector is not grown.
void Poke32(std::vector<std::uint8_t>& d, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(BmpCodec, DamagedFilesAreRefused) {
    struct Case {
        const char* what;
        void (*damage)(std::vector<std::uint8_t>&);
    };
    // The offsets are the standard header fields: 10 pixel offset, 14 header size, 18 width, 22
    // height, 28 bit count, 30 compression. The lambdas capture nothing, which lets them convert
    // to the plain function pointer in Case.
    const Case cases[] = {
        {"no signature", [](std::vector<std::uint8_t>& d) { d[0] = 'X'; }},
        {"truncated header", [](std::vector<std::uint8_t>& d) { d.erase(d.begin() + 20, d.end()); }},
        {"truncated pixels", [](std::vector<std::uint8_t>& d) { d.erase(d.end() - 5, d.end()); }},
        {"zero width", [](std::vector<std::uint8_t>& d) { Poke32(d, 18, 0); }},
        {"negative width", [](std::vector<std::uint8_t>& d) { Poke32(d, 18, 0xFFFFFFF0u); }},
        {"huge size",
         [](std::vector<std::uint8_t>& d) {
             // Each side alone is a plausible number, but together they ask for 10^12 pixels, far
             // beyond 32-bit arithmetic and the few bytes present.
             Poke32(d, 18, 1000000);
             Poke32(d, 22, 1000000);
         }},
        {"bit count 7", [](std::vector<std::uint8_t>& d) { d[28] = 7; }},
        {"unknown compression", [](std::vector<std::uint8_t>& d) { Poke32(d, 30, 9); }},
        {"jpeg compression", [](std::vector<std::uint8_t>& d) { Poke32(d, 30, 4); }},
        {"RLE8 on 24 bits",
         [](std::vector<std::uint8_t>& d) {
             // Compression 1 is RLE8, which is defined for 8-bit pixels, so both fields are
             // changed to make them contradict each other.
             d[28] = 24;
             Poke32(d, 30, 1);
         }},
        {"pixel offset past the end", [](std::vector<std::uint8_t>& d) { Poke32(d, 10, 0x7FFFFFFF); }},
        {"unknown header size", [](std::vector<std::uint8_t>& d) { Poke32(d, 14, 20); }},
        {"header size past the end", [](std::vector<std::uint8_t>& d) { Poke32(d, 14, 0x10000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> d = ValidFile();
        // The untouched file must decode first; otherwise the exception expected below could have
        // a cause other than the damage.
        ASSERT_NO_THROW(DecodeBmp(d));
        c.damage(d);
        EXPECT_THROW(DecodeBmp(d), DecodeError);
    }
}

TEST(BmpCodec, RleRunsPastTheImageAreCutNotWritten) {
    // An 8-bit RLE image of 4 x 2 whose runs claim far more pixels than the image holds.
    std::vector<std::uint8_t> rle = {255, 7, 0, 0, 255, 9, 0, 2, 200, 200, 3, 5, 0, 1};
    std::vector<std::uint8_t> d = ValidFile();
    // Cuts the raw pixels off right after the headers and colour table, so the RLE data lands
    // where the pixel offset already points.
    d.resize(14 + 40 + 1024);
    Poke32(d, 18, 4);
    Poke32(d, 22, 2);
    Poke32(d, 30, 1);
    // The stream is a run of 255 sevens, end of line, a run of 255 nines, a jump by 200 columns
    // and 200 rows, three fives, and end of bitmap. The fives fall wholly outside the image, so no
    // pixel may show them.
    d.insert(d.end(), rle.begin(), rle.end());
    Poke32(d, 2, static_cast<std::uint32_t>(d.size()));
    DibImage img = DecodeBmp(d);
    ASSERT_EQ(img.width, 4);
    ASSERT_EQ(img.height, 2);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(img.Row(1)[x], 7);  // first file row is the bottom row
        EXPECT_EQ(img.Row(0)[x], 9);
    }
}

TEST(BmpCodec, ShortColourTableDoesNotReadPixelDataAsColours) {
    // 2 colours declared, 256 possible: indexes past the table are black.
    DibImage img;
    img.width = 2;
    img.height = 1;
    img.bitCount = 8;
    img.palette = {{10, 20, 30, 0}, {40, 50, 60, 0}};
    img.palette.resize(256);
    img.bits = {1, 200, 0, 0};
    auto d = fw::codec::EncodeBmp(img);
    // Rewrite as a file with a two-entry table.
    std::vector<std::uint8_t> f(d.begin(), d.begin() + 54);
    // Offset 46 holds the number of colours used; a zero there would mean the full 256.
    Poke32(f, 46, 2);
    // Copies two table entries of four bytes each, so the pixels now begin at 54 + 8 = 62.
    f.insert(f.end(), d.begin() + 54, d.begin() + 62);
    Poke32(f, 10, 62);
    // The last four bytes are the only row: indexes 1 and 200, then two bytes of padding.
    f.insert(f.end(), d.end() - 4, d.end());
    Poke32(f, 2, static_cast<std::uint32_t>(f.size()));
    DibImage got = DecodeBmp(f);
    EXPECT_EQ(Rgba(got, 0, 0), 0x3C322800u);  // entry 1: red 60, green 50, blue 40
    EXPECT_EQ(Rgba(got, 1, 0), 0x00000000u);
}

}  // namespace
