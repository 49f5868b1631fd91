// The PNG reader against libpng (conformance images), against images written here in every
// layout, and against damaged files.
#include "skin/core/png_decoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "tests/skin/graphics/png_oracle.h"
#include "tests/support/png_writer.h"

namespace pngtest = qorvel::test::png;

using namespace skin;
using pngtest::Argb;

namespace {

// The conformance tests read their images from these fixed directories. The directory iterator
// throws when the first does not exist, so a machine without the files sees a failing test, not a
// skipped one.
const char* const kSuiteDir = "/usr/share/go-1.19/src/image/png/testdata/pngsuite";
const char* const kGoTestData = "/usr/share/go-1.19/src/image/png/testdata";

// Holds what a test needs after the reader is gone: the reader lives only inside Decode, so its
// transparency table is kept here beside the image.
struct Decoded {
    TPNGMemoryImage Image;
    std::vector<std::uint8_t> Transparency;
};

// Each call makes its own manager and reader, so nothing carries over from an earlier load.
// Exceptions pass through to the caller, and the partly filled image is then lost; tests that need
// it drive the reader themselves.
Decoded Decode(const std::vector<std::uint8_t>& file) {
    TColorManager manager;
    TPNGReader reader(manager);
    TPNGMemorySource source(file.data(), file.size());
    Decoded d;
    reader.LoadFromStream(source, d.Image);
    d.Transparency = reader.TransparencyTable();
    return d;
}

// Turns the outcome of a load into one string, so a table of cases can compare exception class and
// message at once. Success gives "loaded"; an exception not derived from fw::Exception escapes and
// fails the test.
std::string LoadError(const std::vector<std::uint8_t>& file) {
    try {
        Decode(file);
    } catch (const fw::Exception& e) {
        return e.ClassName() + ": " + e.Message();
    }
    return "loaded";
}

// 16-bit samples are expected reduced to 8 bits, so both depths of a colour type share a format.
// Two-bit images are widened to 4 bits per pixel, and grey with alpha (type 4) is held as 8-bit
// grey without its alpha.
TPNGPixelFormat ExpectedFormat(int colorType, int depth) {
    if (colorType == 2) return TPNGPixelFormat::pf24bit;
    if (colorType == 6) return TPNGPixelFormat::pf32bit;
    if (colorType == 4 || depth >= 8) return TPNGPixelFormat::pf8bit;
    return depth == 1 ? TPNGPixelFormat::pf1bit : TPNGPixelFormat::pf4bit;
}

// Swaps red and blue and drops alpha, because TransparentColor keeps red in the lowest byte:
// 0xFF102030 becomes 0x00302010.
std::uint32_t ToRGB(std::uint32_t argb) {
    return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

// The colour a pixel with the given raw samples must show.
std::uint32_t ExpectedColor(const pngtest::RawPng& raw, const pngtest::Expectation& e,
                            const std::uint16_t* s) {
    switch (raw.ColorType) {
        case 0: {
            // Low-depth grey has to be spread over the full 0 to 255 range before gamma is
            // applied; level 2 of a 2-bit image, for instance, shows as 0xAA.
            const std::uint32_t g = e.Corrected(e.GreyLevel(s[0]));
            return Argb(255, g, g, g);
        }
        case 2:
            return Argb(255, e.Corrected(e.Reduce(s[0])), e.Corrected(e.Reduce(s[1])),
                        e.Corrected(e.Reduce(s[2])));
        case 3: {
            // The lookup throws for an index beyond the palette, so ExpectMatches skips such
            // pixels before it asks for a colour.
            const auto& p = raw.Palette.at(s[0]);
            return Argb(255, e.Corrected(p[0]), e.Corrected(p[1]), e.Corrected(p[2]));
        }
        // The alpha sample s[1] is left out on purpose: this layout is expected to show as opaque
        // grey.
        case 4: {
            const std::uint32_t g = e.Corrected(e.Reduce(s[0]));
            return Argb(255, g, g, g);
        }
        // Colour type 6. Alpha is reduced to 8 bits but not gamma corrected, since gamma applies
        // to colour samples only.
        default:
            return Argb(e.Reduce(s[3]), e.Corrected(e.Reduce(s[0])), e.Corrected(e.Reduce(s[1])),
                        e.Corrected(e.Reduce(s[2])));
    }
}

// Compares size, format, each pixel and the colour key with the expected values. A failing ASSERT
// leaves only this helper, not the test that called it, so callers in a loop must check for
// failure if they want to stop.
void ExpectMatches(const TPNGMemoryImage& image, const pngtest::RawPng& raw) {
    const pngtest::Expectation e(raw.BitDepth, raw.HasGamma, raw.Gamma);
    ASSERT_EQ(image.Width, raw.Width);
    ASSERT_EQ(image.Height, raw.Height);
    ASSERT_EQ(image.Format, ExpectedFormat(raw.ColorType, raw.BitDepth));
    int mismatches = 0;
    // Both loops test the counter, so a wholly wrong image gives five reports instead of one for
    // each pixel.
    for (int y = 0; y < raw.Height && mismatches < 5; ++y)
        for (int x = 0; x < raw.Width && mismatches < 5; ++x) {
            // Samples lie row by row with the channels of a pixel side by side, also for
            // interlaced images. With width 9 and 4 channels, pixel (2,1) starts at (1 * 9 + 2) *
            // 4 = 44.
            const std::uint16_t* s =
                &raw.Samples[(static_cast<std::size_t>(y) * raw.Width + x) * raw.Channels];
            // Only plain grey and palette images have their stored index checked. It comes before
            // the colour, because a wrong index would make the colour report a mere consequence.
            if (raw.ColorType == 0 || raw.ColorType == 3) {
                const std::uint32_t index = e.Index(s[0]);
                if (image.PixelIndex(x, y) != index) {
                    ADD_FAILURE() << "index at " << x << "," << y << ": " << image.PixelIndex(x, y)
                                  << " != " << index;
                    ++mismatches;
                    continue;
                }
                // A file may hold indices its palette does not cover. They have no defined colour,
                // so for them the index check above is the whole test.
                if (raw.ColorType == 3 && s[0] >= raw.Palette.size()) continue;
            }
            const std::uint32_t want = ExpectedColor(raw, e, s);
            const std::uint32_t got = image.PixelColor(x, y);
            if (got != want) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " != " << want;
                ++mismatches;
            }
        }
    if (raw.HasKey) {
        // The fourth entry only pads the array to four samples; the key is used with grey and RGB
        // images, which read at most three.
        const std::uint16_t key[4] = {raw.Key[0], raw.Key[1], raw.Key[2], 0};
        // A key sample above the largest value of the depth can match no pixel, so no transparent
        // colour is expected. At depth 2 the limit is 3, and a key of 4 gives clNonePNG. For grey
        // only the first sample counts.
        const std::uint32_t max = raw.BitDepth == 16 ? 0xFFFF : (1u << raw.BitDepth) - 1;
        if (key[0] <= max && (raw.ColorType == 0 || (key[1] <= max && key[2] <= max)))
            EXPECT_EQ(image.TransparentColor, ToRGB(ExpectedColor(raw, e, key)));
        else
            EXPECT_EQ(image.TransparentColor, clNonePNG);
    } else {
        // Palette images come here too: their transparency is given per entry in the reader's
        // table, not as one colour.
        EXPECT_EQ(image.TransparentColor, clNonePNG);
    }
}

// Describes an image written by the tests in the form libpng's results have, so ExpectMatches can
// judge both. A gamma of 0 stands for a file without gamma.
pngtest::RawPng RawOf(const pngtest::Image& im) {
    pngtest::RawPng raw;
    raw.Width = im.Width;
    raw.Height = im.Height;
    raw.ColorType = im.ColorType;
    raw.BitDepth = im.BitDepth;
    raw.Channels = pngtest::Channels(im.ColorType);
    raw.Samples = im.Samples;
    raw.Palette = im.Palette;
    raw.HasGamma = im.Gamma != 0;
    raw.Gamma = im.Gamma;
    if (!im.Trns.empty() && (im.ColorType == 0 || im.ColorType == 2)) {
        raw.HasKey = true;
        // Key samples are 16-bit big-endian whatever the image depth: the bytes 0,1,0,2,0,3 give
        // 1, 2 and 3. The first condition leaves out an odd last byte, the second keeps the index
        // within the three colour samples.
        for (std::size_t i = 0; i + 1 < im.Trns.size() && i < 6; i += 2)
            raw.Key[i / 2] = static_cast<std::uint16_t>((im.Trns[i] << 8) | im.Trns[i + 1]);
    }
    return raw;
}

// The result depends only on the generator's state and the arguments, so a fixed seed repeats the
// same image. Samples cover the full range of the depth.
pngtest::Image RandomImage(std::mt19937& rng, int w, int h, int colorType, int depth) {
    pngtest::Image im;
    im.Width = w;
    im.Height = h;
    im.ColorType = colorType;
    im.BitDepth = depth;
    const std::uint32_t max = depth == 16 ? 0xFFFF : (1u << depth) - 1;
    std::uniform_int_distribution<std::uint32_t> sample(0, max);
    im.Samples.resize(static_cast<std::size_t>(w) * h * pngtest::Channels(colorType));
    for (auto& s : im.Samples) s = static_cast<std::uint16_t>(sample(rng));
    if (colorType == 3) {
        std::uniform_int_distribution<int> byte(0, 255);
        // One entry for each possible index (16 at depth 4), so no random sample can point past
        // the palette.
        im.Palette.resize(max + 1);
        for (auto& e : im.Palette)
            e = {static_cast<std::uint8_t>(byte(rng)), static_cast<std::uint8_t>(byte(rng)),
                 static_cast<std::uint8_t>(byte(rng))};
    }
    return im;
}

// The pairs of colour type and bit depth that the PNG standard allows, type first. Pairs outside
// this list belong in the test for invalid colour formats.
const int kLayouts[][2] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                           {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};

}  // namespace

// Every colour type and depth, plain and interlaced, every filter and the five in turn, image data in
// one chunk or split into 7-byte chunks, over sizes that leave Adam7 passes empty or partial.
TEST(PngDecoder, DecodesEveryLayoutItWrites) {
    std::mt19937 rng(1234);
    // At 1 x 1 only the first Adam7 pass has a pixel; 9 x 10 goes just past one 8 x 8 block.
    // Widths such as 3 leave unused bits in the last byte of a row at low depths.
    const int sizes[][2] = {{1, 1}, {3, 2}, {9, 10}, {17, 5}};
    for (const auto& layout : kLayouts)
        for (const auto& size : sizes)
            for (bool interlaced : {false, true})
                for (int filter = 0; filter <= 5; ++filter)
                    for (std::size_t chunkSize : {std::size_t{0}, std::size_t{7}}) {
                        pngtest::Image im = RandomImage(rng, size[0], size[1], layout[0], layout[1]);
                        im.Interlaced = interlaced;
                        im.Filter = filter;
                        im.IdatChunkSize = chunkSize;
                        SCOPED_TRACE(testing::Message()
                                     << "type " << layout[0] << " depth " << layout[1] << " size " << size[0]
                                     << "x" << size[1] << " interlaced " << interlaced << " filter " << filter
                                     << " chunk size " << chunkSize);
                        const Decoded d = Decode(pngtest::Write(im));
                        ExpectMatches(d.Image, RawOf(im));
                        // Stops at the first combination that fails. The loops run through 1440 of
                        // them, and a single fault could otherwise report in nearly each one.
                        if (HasFatalFailure() || HasFailure()) return;
                    }
}

TEST(PngDecoder, GammaGoesThroughPalettesAndColoursButNotAlpha) {
    std::mt19937 rng(99);
    for (const auto& layout : kLayouts) {
        pngtest::Image im = RandomImage(rng, 6, 4, layout[0], layout[1]);
        // The gamma chunk stores the value times 100000, so this is 0.45455.
        im.Gamma = 45455;
        SCOPED_TRACE(testing::Message() << "type " << layout[0] << " depth " << layout[1]);
        ExpectMatches(Decode(pngtest::Write(im)).Image, RawOf(im));
    }
}

TEST(PngDecoder, ConformanceImagesMatchLibpng) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kSuiteDir)) {
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const auto file = pngtest::ReadFile(entry.path().string());
        // Libpng supplies the expected samples, palette, gamma and key from the same bytes, so no
        // stored reference images are needed.
        const pngtest::RawPng raw = pngtest::DecodeWithLibpng(file);
        ExpectMatches(Decode(file).Image, raw);
        ++count;
    }
    // Two of these are named invalid but must still load, with the same result as libpng gives.
    for (const char* name :
         {"benchGray.png", "benchNRGBA-gradient.png", "benchPaletted.png", "benchRGB-interlace.png",
          "gray-gradient.interlaced.png", "invalid-trunc.png", "invalid-palette.png"}) {
        SCOPED_TRACE(name);
        const auto file = pngtest::ReadFile(std::string(kGoTestData) + "/" + name);
        ExpectMatches(Decode(file).Image, pngtest::DecodeWithLibpng(file));
        ++count;
    }
    // Guards against passing on a nearly empty directory: the seven named files count too, so the
    // suite must bring at least 33.
    EXPECT_GE(count, 40);
}

// The class name is part of the comparison, so a file that simply ends must raise the stream's
// EReadError and not the EInvalidGraphic used for bad content.
TEST(PngDecoder, DamagedConformanceFilesFailWithTheirTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {"invalid-crc32.png", "EInvalidGraphic: Cannot load image. CRC error found in PNG file."},
        {"invalid-noend.png", "EReadError: Stream read error"},
        {"invalid-zlib.png", "EInvalidGraphic: Cannot load image. Compression error found in PNG file."},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadError(pngtest::ReadFile(std::string(kGoTestData) + "/" + name)), text);
    }
}

namespace {

// A 4 x 3 RGB image built chunk by chunk so that single chunks can be spoilt.
struct ChunkedPng {
    // The header must agree with the image compressed in the constructor: 4 x 3, depth 8, colour
    // type 2, not interlaced. Change one and the other has to follow, or cases fail for the wrong
    // reason.
    std::vector<std::uint8_t> Ihdr = pngtest::IHDRData(4, 3, 8, 2, 0);
    std::vector<std::uint8_t> ZData;
    ChunkedPng() {
        pngtest::Image im;
        im.Width = 4, im.Height = 3, im.ColorType = 2, im.BitDepth = 8;
        im.Samples.assign(4 * 3 * 3, 77);
        ZData = pngtest::Compress(pngtest::RawImageData(im), 6);
    }
    // Returns a new buffer each time, so a case can spoil its copy without touching the others.
    // Cases that damage the signature's successor, the IHDR chunk, build their start themselves.
    std::vector<std::uint8_t> Start() const {
        auto png = pngtest::Signature();
        pngtest::AppendChunk(png, "IHDR", Ihdr);
        return png;
    }
};

// Takes ints so that byte lists can be written without casts; only the low 8 bits of each value
// are kept.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
    std::vector<std::uint8_t> out;
    for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

}  // namespace

TEST(PngDecoder, BrokenChunksFailWithTheExactTexts) {
    const ChunkedPng base;
    // Puts a good signature and IHDR in front and lets the callback add the rest, so each case
    // shows only what is wrong with it.
    auto make = [&](auto&& build) {
        auto png = base.Start();
        build(png);
        return png;
    };
    // Ends a file with good image data. Placed after a damaged chunk, it makes sure that the
    // damage, and not an early end of the file, causes the error.
    auto idatIend = [&](std::vector<std::uint8_t>& png) {
        pngtest::AppendChunk(png, "IDAT", base.ZData);
        pngtest::AppendChunk(png, "IEND", {});
    };
    const std::string invalid = "EInvalidGraphic: Cannot load image. Invalid or unexpected PNG image format.";
    const std::string critical =
        "EInvalidGraphic: Cannot load PNG image. Unexpected but critical chunk detected.";
    const std::string crc = "EInvalidGraphic: Cannot load image. CRC error found in PNG file.";
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> File;
        std::string Error;
    };
    std::vector<Case> cases;
    {
        auto png = make(idatIend);
        png[1] = 'Q';
        cases.push_back({"bad signature", png, invalid});
    }
    {
        auto png = pngtest::Signature();
        // The text chunk itself is well formed and a good IHDR follows, so only the order is
        // wrong.
        pngtest::AppendChunk(png, "tEXt", Bytes({65, 0, 66}));
        pngtest::AppendChunk(png, "IHDR", base.Ihdr);
        idatIend(png);
        cases.push_back({"first chunk not IHDR", png, invalid});
    }
    // Zero in either direction, the largest dimensions the format can express, and a pair whose
    // sides are harmless alone: 40000 x 40000 at 3 bytes a pixel is 4.8 billion bytes, more than
    // 32 bits can count.
    for (auto [w, h] : {std::pair{0u, 3u}, std::pair{4u, 0u}, std::pair{0x7FFFFFFFu, 0x7FFFFFFFu},
                        std::pair{40000u, 40000u}}) {
        auto png = pngtest::Signature();
        pngtest::AppendChunk(png, "IHDR", pngtest::IHDRData(w, h, 8, 2, 0));
        idatIend(png);
        cases.push_back({"zero or oversized dimensions", png, invalid});
    }
    {
        auto png = pngtest::Signature();
        auto ihdr = base.Ihdr;
        // Leaves 12 of the 13 bytes an IHDR chunk must have.
        ihdr.pop_back();
        pngtest::AppendChunk(png, "IHDR", ihdr);
        idatIend(png);
        cases.push_back({"short IHDR", png, invalid});
    }
    {
        auto png = pngtest::Signature();
        // The last argument asks for a wrong CRC; the chunk's data stays good.
        pngtest::AppendChunk(png, "IHDR", base.Ihdr, true);
        idatIend(png);
        cases.push_back({"IHDR CRC", png, crc});
    }
    cases.push_back({"IDAT CRC", make([&](auto& png) {
                         pngtest::AppendChunk(png, "IDAT", base.ZData, true);
                         pngtest::AppendChunk(png, "IEND", {});
                     }),
                     crc});
    cases.push_back({"gAMA CRC", make([&](auto& png) {
                         pngtest::AppendChunk(png, "gAMA", Bytes({0, 0, 0xB1, 0x8F}), true);
                         idatIend(png);
                     }),
                     crc});
    {
        auto png = pngtest::Signature();
        // The last argument is the compression method. PNG defines only method 0, so 1 must be
        // refused with its own text.
        pngtest::AppendChunk(png, "IHDR", pngtest::IHDRData(4, 3, 8, 2, 0, 1));
        idatIend(png);
        cases.push_back(
            {"compression method", png,
             "EInvalidGraphic: Cannot load image. The compression scheme is not supported for PNG files."});
    }
    cases.push_back({"palette length", make([&](auto& png) {
                         // Seven bytes are not a whole number of 3-byte entries. The length is
                         // checked even though an RGB image does not need its palette.
                         pngtest::AppendChunk(png, "PLTE", Bytes({1, 2, 3, 4, 5, 6, 7}));
                         idatIend(png);
                     }),
                     "EInvalidGraphic: Cannot load image. Palette in PNG file is invalid."});
    cases.push_back({"unknown critical chunk", make([&](auto& png) {
                         // A capital first letter marks a chunk as critical, so a reader that does
                         // not know it must give up; the lower-case t of tEXt allows skipping.
                         pngtest::AppendChunk(png, "ABCD", {});
                         idatIend(png);
                     }),
                     critical});
    cases.push_back({"second IHDR", make([&](auto& png) {
                         pngtest::AppendChunk(png, "IHDR", base.Ihdr);
                         idatIend(png);
                     }),
                     critical});
    cases.push_back({"critical chunk after the image data", make([&](auto& png) {
                         pngtest::AppendChunk(png, "IDAT", base.ZData);
                         // Three bytes make a valid one-entry palette, so it is the position after
                         // the image data that must be refused.
                         pngtest::AppendChunk(png, "PLTE", Bytes({1, 2, 3}));
                         pngtest::AppendChunk(png, "IEND", {});
                     }),
                     critical});
    cases.push_back({"garbage image data", make([&](auto& png) {
                         // The first two bytes are a valid zlib header. The 0xFF after them
                         // selects a reserved deflate block type, so the failure comes from the
                         // inflater.
                         pngtest::AppendChunk(png, "IDAT", Bytes({0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
                         pngtest::AppendChunk(png, "IEND", {});
                     }),
                     "EInvalidGraphic: Cannot load image. Compression error found in PNG file."});
    // The stream holds two complete rows where the header promises three. It fails because another
    // IDAT chunk follows the end of the stream; without one, a short stream loads and leaves the
    // background in place.
    cases.push_back({"stream ending before the last row with more image data", make([&](auto& png) {
                         pngtest::Image im;
                         im.Width = 4, im.Height = 2, im.ColorType = 2, im.BitDepth = 8;
                         im.Samples.assign(4 * 2 * 3, 5);
                         auto shortData = pngtest::Compress(pngtest::RawImageData(im), 6);
                         pngtest::AppendChunk(png, "IDAT", shortData);
                         pngtest::AppendChunk(png, "IDAT", Bytes({1, 2}));
                         pngtest::AppendChunk(png, "IEND", {});
                     }),
                     "EInvalidGraphic: Cannot load image. Extra compressed data found in PNG file."});
    cases.push_back({"bytes after the compressed stream in its chunk", make([&](auto& png) {
                         auto z = base.ZData;
                         z.insert(z.end(), {1, 2, 3});
                         pngtest::AppendChunk(png, "IDAT", z);
                         pngtest::AppendChunk(png, "IEND", {});
                     }),
                     "EInvalidGraphic: Cannot load image. Extra compressed data found in PNG file."});
    // The pairs give type first, while IHDRData takes the depth first. The image data does not fit
    // these headers, but the expected text shows that the header is refused before that matters.
    for (auto [type, depth] : {std::pair{5, 8}, std::pair{0, 3}, std::pair{2, 4}, std::pair{3, 16},
                               std::pair{4, 2}, std::pair{6, 1}}) {
        auto png = pngtest::Signature();
        pngtest::AppendChunk(png, "IHDR", pngtest::IHDRData(4, 3, depth, type, 0));
        idatIend(png);
        cases.push_back({"colour type and depth", png, "EInvalidGraphic: Invalid color format in PNG file."});
    }
    cases.push_back(
        {"no image data", make([&](auto& png) { pngtest::AppendChunk(png, "IEND", {}); }), invalid});
    {
        auto png = make(idatIend);
        // The IEND chunk takes 12 bytes, so cutting 20 also removes the CRC and the last four data
        // bytes of the IDAT chunk.
        png.resize(png.size() - 20);
        cases.push_back({"truncated", png, "EReadError: Stream read error"});
    }
    cases.push_back({"huge chunk length", make([&](auto& png) {
                         // The length is within the format's limit of 0x7FFFFFFF, but only four
                         // bytes follow the chunk type. The load has to end in a read error.
                         pngtest::PutBE32(png, 0x7FFFFFF0);
                         png.insert(png.end(), {'t', 'R', 'N', 'S', 0, 0, 0, 0});
                     }),
                     "EReadError: Stream read error"});
    cases.push_back({"chunk length above the format's limit", make([&](auto& png) {
                         // Above the format's limit, and negative when read as a signed 32-bit
                         // number (-16). The outcome must still be a plain read error.
                         pngtest::PutBE32(png, 0xFFFFFFF0);
                         png.insert(png.end(), {'g', 'A', 'M', 'A', 0, 0, 0, 0});
                     }),
                     "EReadError: Stream read error"});
    cases.push_back({"ancillary chunk claiming more than the file holds", make([&](auto& png) {
                         // Skipping an unknown chunk must not run past the end unnoticed: the good
                         // chunks appended afterwards lie inside the claimed length and cannot
                         // rescue the file.
                         pngtest::PutBE32(png, 0x7FFFFFF0);
                         png.insert(png.end(), {'t', 'E', 'X', 't', 0, 0, 0, 0});
                         idatIend(png);
                     }),
                     "EReadError: Stream read error"});
    // Ancillary chunks the reader does not know are skipped without a CRC check; chunk letters
    // compare without regard to case; empty IDAT chunks are passed over.
    cases.push_back({"unknown ancillary chunk with a bad CRC", make([&](auto& png) {
                         pngtest::AppendChunk(png, "tEXt", Bytes({65, 0, 66}), true);
                         idatIend(png);
                     }),
                     "loaded"});
    cases.push_back({"lower-case idat and empty IDAT chunks", make([&](auto& png) {
                         pngtest::AppendChunk(png, "IDAT", {});
                         // The cut comes three bytes after the 2-byte zlib header, so the inflater
                         // must carry its state from one chunk to the next, across an empty one.
                         std::vector<std::uint8_t> a(base.ZData.begin(), base.ZData.begin() + 5);
                         std::vector<std::uint8_t> b(base.ZData.begin() + 5, base.ZData.end());
                         pngtest::AppendChunk(png, "idat", a);
                         pngtest::AppendChunk(png, "IDAT", {});
                         pngtest::AppendChunk(png, "IDAT", b);
                         pngtest::AppendChunk(png, "IEND", {});
                     }),
                     "loaded"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(LoadError(c.File), c.Error);
    }
}

TEST(PngDecoder, ImageDataEndingEarlyKeepsTheBackground) {
    pngtest::Image im;
    im.Width = 3, im.Height = 4, im.ColorType = 2, im.BitDepth = 8;
    im.Samples.assign(3 * 4 * 3, 9);
    auto raw = pngtest::RawImageData(im);
    // Cutting before compression gives a complete zlib stream that merely holds too few rows.
    // Cutting the compressed bytes instead would test a broken stream.
    raw.resize(raw.size() / 2);  // two of the four rows
    auto png = pngtest::Signature();
    pngtest::AppendChunk(png, "IHDR", pngtest::IHDRData(3, 4, 8, 2, 0));
    // Background samples are 16 bits each even in an 8-bit image, so this is the colour 0x10,
    // 0x20, 0x30.
    pngtest::AppendChunk(png, "bKGD", Bytes({0, 0x10, 0, 0x20, 0, 0x30}));
    pngtest::AppendChunk(png, "IDAT", pngtest::Compress(raw, 6));
    pngtest::AppendChunk(png, "IEND", {});
    const Decoded d = Decode(png);
    EXPECT_EQ(d.Image.PixelColor(2, 1), Argb(255, 9, 9, 9));
    // The row that found the data at its end keeps the bytes its buffer held (the first row's); the
    // rows after it are not worked on at all: they keep the background.
    EXPECT_EQ(d.Image.PixelColor(0, 2), Argb(255, 9, 9, 9));
    EXPECT_EQ(d.Image.PixelColor(2, 3), Argb(255, 0x10, 0x20, 0x30));
}

// A zlib stream that ends inside a row, or that leaves bytes behind it in its chunk, fails in the row
// that takes its last byte: every row before it is already in the image, that row and the rest keep
// the background.
TEST(PngDecoder, StreamEndFailsInTheRowOfItsLastByte) {
    pngtest::Image im;
    im.Width = 3, im.Height = 4, im.ColorType = 2, im.BitDepth = 8;
    im.Samples.assign(3 * 4 * 3, 9);
    const auto raw = pngtest::RawImageData(im);
    // Ten bytes: one filter byte and three pixels of three bytes.
    const std::size_t rowBytes = raw.size() / 4;
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> ZData;
        // Rows that must already hold image data when the load fails; from this row on the
        // background must show.
        int RowsKept;
    };
    // Compresses only the first bytes of the raw data into a complete stream. 2 * 10 + 4 = 24
    // bytes end four bytes into the third row, so two rows are kept.
    auto cut = [&](std::size_t bytes) {
        return pngtest::Compress(
            std::vector<std::uint8_t>(raw.begin(), raw.begin() + static_cast<long>(bytes)), 6);
    };
    auto trailing = pngtest::Compress(raw, 6);
    // The added byte follows a whole, valid stream. The fourth row takes the stream's last byte
    // and so fails, although all its data is there; three rows are kept.
    trailing.push_back(0);
    const Case cases[] = {
        {"ends inside the third row", cut(2 * rowBytes + 4), 2},
        {"ends inside the first row", cut(3), 0},
        {"a byte left behind the stream", trailing, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto png = pngtest::Signature();
        pngtest::AppendChunk(png, "IHDR", pngtest::IHDRData(3, 4, 8, 2, 0));
        pngtest::AppendChunk(png, "bKGD", Bytes({0, 0x10, 0, 0x20, 0, 0x30}));
        pngtest::AppendChunk(png, "IDAT", c.ZData);
        pngtest::AppendChunk(png, "IEND", {});
        TColorManager manager;
        TPNGReader reader(manager);
        TPNGMemorySource source(png.data(), png.size());
        // Declared outside the try block because its contents are examined after the exception;
        // Decode would lose them.
        TPNGMemoryImage image;
        try {
            reader.LoadFromStream(source, image);
            ADD_FAILURE() << "loaded";
        } catch (const fw::EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), "Cannot load image. Extra compressed data found in PNG file.");
        }
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(image.PixelColor(1, y),
                      y < c.RowsKept ? Argb(255, 9, 9, 9) : Argb(255, 0x10, 0x20, 0x30))
                << "row " << y;
    }
}

TEST(PngDecoder, ColourKeysMatchAtTheImagesOwnDepth) {
    struct Case {
        int Type, Depth;
        std::vector<std::uint8_t> Trns;
        std::uint32_t Gamma;
        // Red is in the lowest byte, as in TransparentColor, so an RGB key of 1, 2, 3 is written
        // 0x030201.
        std::uint32_t Expected;
    };
    // Supplies the 8-bit gamma table for the corrected case below. There blue is passed to Argb in
    // red's place, which yields the byte order of TransparentColor.
    pngtest::Expectation g(8, true, 45455);
    const Case cases[] = {
        {0, 1, Bytes({0, 1}), 0, 0xFFFFFF},  // white in a 1-bit image
        {0, 2, Bytes({0, 2}), 0, 0xAAAAAA},  // level 2 of 3
        {0, 4, Bytes({0, 3}), 0, 0x333333},
        {0, 2, Bytes({0, 4}), 0, clNonePNG},  // above the depth: no pixel can match
        {0, 2, Bytes({0xFF, 0xFF}), 0, clNonePNG},
        {0, 16, Bytes({0x80, 0x80}), 0, 0x808080},
        {2, 8, Bytes({0, 1, 0, 2, 0, 3}), 0, 0x030201},
        {2, 8, Bytes({0, 1, 0, 2, 0, 3}), 45455,
         pngtest::Argb(0, g.GammaTable[3], g.GammaTable[2], g.GammaTable[1])},
        {2, 8, Bytes({1, 0, 0, 0, 0, 0}), 0, clNonePNG},
        {0, 8, Bytes({0}), 0, clNonePNG},  // too short: ignored
    };
    // The random pixels play no part in the result; each case checks only how the key is read,
    // scaled and corrected.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Type << "/" << c.Depth << " key size " << c.Trns.size());
        std::mt19937 rng(5);
        pngtest::Image im = RandomImage(rng, 5, 5, c.Type, c.Depth);
        im.Trns = c.Trns;
        im.Gamma = c.Gamma;
        EXPECT_EQ(Decode(pngtest::Write(im)).Image.TransparentColor, c.Expected);
    }
}

TEST(PngDecoder, IndexedTransparencyTableKeepsAtMost256Entries) {
    for (std::size_t length : {std::size_t{10}, std::size_t{300}}) {
        std::mt19937 rng(7);
        pngtest::Image im = RandomImage(rng, 4, 4, 3, 8);
        // Every given entry is 3. With 10 of them, entry 9 is the last from the file and entry 10
        // the first filled up with 255, which is opaque; with 300, the surplus is dropped and
        // entry 255 is still 3.
        im.Trns.assign(length, 3);
        const Decoded d = Decode(pngtest::Write(im));
        ASSERT_EQ(d.Transparency.size(), 256u);
        EXPECT_EQ(d.Transparency[9], 3);
        EXPECT_EQ(d.Transparency[255], length >= 256 ? 3 : 255);
        if (length < 256) {
            EXPECT_EQ(d.Transparency[10], 255);
        }
    }
}

// The first two loads leave behind a palette's transparency table, a gamma and a colour key. The
// third image has none of these, so whatever survives from the earlier loads shows up in the
// checks.
TEST(PngDecoder, ReusedReaderStartsClean) {
    TColorManager manager;
    TPNGReader reader(manager);
    std::mt19937 rng(3);
    pngtest::Image first = RandomImage(rng, 4, 4, 3, 8);
    first.Gamma = 45455;
    first.Trns.assign(4, 0);
    pngtest::Image keyed = RandomImage(rng, 4, 4, 2, 8);
    keyed.Gamma = 100000;
    keyed.Trns = Bytes({0, 1, 0, 1, 0, 1});
    pngtest::Image second = RandomImage(rng, 4, 4, 2, 8);
    for (const auto* im : {&first, &keyed}) {
        const auto file = pngtest::Write(*im);
        TPNGMemorySource source(file.data(), file.size());
        TPNGMemoryImage image;
        reader.LoadFromStream(source, image);
    }
    const auto file = pngtest::Write(second);
    TPNGMemorySource source(file.data(), file.size());
    TPNGMemoryImage image;
    reader.LoadFromStream(source, image);
    EXPECT_TRUE(reader.TransparencyTable().empty());
    EXPECT_EQ(reader.TransparentColor(), clNonePNG);
    // The manager is shared by all three loads and outlives them, so the gamma option set for an
    // earlier file must be cleared there as well, not only in the reader.
    EXPECT_EQ(manager.TargetOptions & coApplyGamma, 0);
    ExpectMatches(image, RawOf(second));
}

// Loads one after another on a thread share staging memory: a large image, a damaged one that
// fails half-way, a small one and the large one again each decode as on their own.
TEST(PngDecoder, LoadsInTurnDecodeAsAlone) {
    std::mt19937 rng(11);
    const pngtest::Image large = RandomImage(rng, 700, 300, 6, 8);
    const pngtest::Image small = RandomImage(rng, 5, 3, 2, 8);
    auto damaged = pngtest::Write(RandomImage(rng, 400, 200, 6, 8));
    // Half the file cuts the image data short, so the load fails after some rows have been worked
    // on.
    damaged.resize(damaged.size() / 2);
    // The second round makes the large image follow the small one, so memory last used for a small
    // load has to serve a large one again.
    for (int round = 0; round < 2; ++round) {
        ExpectMatches(Decode(pngtest::Write(large)).Image, RawOf(large));
        EXPECT_NE(LoadError(damaged), "loaded");
        ExpectMatches(Decode(pngtest::Write(small)).Image, RawOf(small));
    }
}

TEST(PngDecoder, CanLoadNeedsMoreThanTheSignature) {
    auto data = pngtest::Signature();
    TPNGMemorySource eight(data.data(), data.size());
    EXPECT_FALSE(TPNGReader::CanLoad(eight));
    // Growing the vector may move its bytes, so a new source is made from the current pointer and
    // the earlier one is not used again.
    data.push_back(0);
    TPNGMemorySource nine(data.data(), data.size());
    nine.SetPosition(0);
    EXPECT_TRUE(TPNGReader::CanLoad(nine));
    // The check must leave the position where it was, so that a load can follow on the same
    // source.
    EXPECT_EQ(nine.Position(), 0);
    data[0] = 0;
    TPNGMemorySource wrong(data.data(), data.size());
    EXPECT_FALSE(TPNGReader::CanLoad(wrong));
}

TEST(PngDecoder, InterlacedOnePixelWideUsesItsPasses) {
    std::mt19937 rng(11);
    // With one column, passes 2, 4 and 6 are empty, as they start at columns 4, 2 and 1. Pass 1
    // brings rows 0 and 8, pass 3 row 4, pass 5 rows 2 and 6, and pass 7 the odd rows.
    pngtest::Image im = RandomImage(rng, 1, 9, 6, 8);
    im.Interlaced = true;
    ExpectMatches(Decode(pngtest::Write(im)).Image, RawOf(im));
}

TEST(PngDecoder, PreScanReadsGammaAndStopsThere) {
    std::mt19937 rng(1);
    pngtest::Image im = RandomImage(rng, 2, 2, 0, 8);
    im.Gamma = 50000;
    const auto file = pngtest::Write(im);
    TColorManager manager;
    TPNGReader reader(manager);
    TPNGMemorySource source(file.data(), file.size());
    // An ASSERT, because the properties checked below mean nothing when the scan fails.
    ASSERT_TRUE(reader.ReadImageProperties(source, 0));
    const TImageProperties& p = reader.ImageProperties();
    // The stored 50000 divided by 100000.
    EXPECT_FLOAT_EQ(p.FileGamma, 0.5f);
    EXPECT_EQ(p.Width, 2u);
    EXPECT_EQ(p.ColorScheme, csG);
    EXPECT_EQ(p.Compression, ctLZ77);
    // Compares the whole option set, so an extra flag on this non-interlaced image would fail as
    // well.
    EXPECT_EQ(p.Options, ioBigEndian);
}
