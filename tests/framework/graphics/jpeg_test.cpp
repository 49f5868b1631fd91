// TJPEGImage against libjpeg called directly: files compressed here (baseline, progressive, grey,
// CMYK, YCCK) decode to exactly what libjpeg decodes with the same options.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "framework/graphics/graphics_internal.h"
#include "framework/graphics/jpeg.h"

// After the framework headers: libjpeg defines TRUE and FALSE as macros.
#include <jpeglib.h>

namespace {

using namespace fw;

// A smooth test picture with some detail, rows of R, G, B (or C, M, Y, K) samples.
std::vector<std::uint8_t> Picture(int w, int h, int comps) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * comps));
    // The fixed seed makes the noise, 0 to 15 per sample, the same on each run, so a failure can
    // be repeated.
    std::mt19937 rnd(3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < comps; ++c)
                px[static_cast<std::size_t>((y * w + x) * comps + c)] =
                    static_cast<std::uint8_t>((x * 7 + y * 3 + c * 60 + static_cast<int>(rnd() % 16)) & 0xFF);
    return px;
}

// Returns a complete JPEG file in memory. The in argument describes the samples in px and stored
// the colour space inside the file; JCS_UNKNOWN leaves that choice to jpeg_set_defaults.
std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& px, int w, int h, J_COLOR_SPACE in,
                                   int comps, bool progressive, J_COLOR_SPACE stored = JCS_UNKNOWN) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on a fatal error, so these helpers are for
    // valid input only.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // Starting from null and zero makes jpeg_mem_dest allocate the buffer and grow it as needed.
    // It belongs to the caller, hence the free below.
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = comps;
    c.in_color_space = in;
    // The defaults depend on in_color_space, so that is set first. They also overwrite earlier
    // choices, so colour space, quality and progression have to follow.
    jpeg_set_defaults(&c);
    if (stored != JCS_UNKNOWN) jpeg_set_colorspace(&c, stored);
    jpeg_set_quality(&c, 85, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    // jpeg_write_scanlines advances next_scanline, so the loop needs no counter of its own.
    while (c.next_scanline < c.image_height) {
        // libjpeg's row type is not const although compression only reads the samples.
        JSAMPROW row =
            const_cast<std::uint8_t*>(px.data() + static_cast<std::size_t>(c.next_scanline) * w * comps);
        jpeg_write_scanlines(&c, &row, 1);
    }
    // Finishing writes out the last data and sets buf and size, so the copy has to come after it.
    // Destroying the compressor does not free the buffer.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<std::uint8_t> out(buf, buf + size);
    std::free(buf);
    return out;
}

struct Decoded {
    int w = 0, h = 0, comps = 0;
    std::vector<std::uint8_t> px;
};

// Decodes with libjpeg alone to give the expected samples. The arguments mirror the image's
// options: colour space, scale and speed.
Decoded Reference(const std::vector<std::uint8_t>& data, J_COLOR_SPACE out, unsigned denom, bool fast) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&d, TRUE);
    // Output options belong between jpeg_read_header, which sets the defaults, and
    // jpeg_start_decompress, which fixes the output size.
    d.out_color_space = out;
    d.scale_num = 1;
    // Sizes are rounded up: 37 x 21 becomes 19 x 11 at one half and 5 x 3 at one eighth.
    d.scale_denom = denom;
    // The three settings that trade quality for speed. Samples are compared exactly, so they have
    // to match what the image uses for jpBestSpeed.
    if (fast) {
        d.dct_method = JDCT_IFAST;
        d.do_fancy_upsampling = FALSE;
        d.do_block_smoothing = FALSE;
    }
    jpeg_start_decompress(&d);
    Decoded r;
    r.w = static_cast<int>(d.output_width);
    r.h = static_cast<int>(d.output_height);
    r.comps = d.output_components;
    r.px.resize(static_cast<std::size_t>(r.w * r.h * r.comps));
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = r.px.data() + static_cast<std::size_t>(d.output_scanline) * r.w * r.comps;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return r;
}

// The stream is gone when this returns, so a later decode has to work from what the image itself
// has kept.
std::unique_ptr<TJPEGImage> Load(const std::vector<std::uint8_t>& data) {
    auto j = std::make_unique<TJPEGImage>();
    TMemoryStream s;
    s.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
    s.SetPosition(0);
    j->LoadFromStream(&s);
    return j;
}

// Compares the image's bitmap with a reference decode (RGB or grey samples).
void ExpectSame(TJPEGImage& j, const Decoded& ref) {
    TBitmap* b = j.Bitmap();
    // The size checks are ASSERTs because the loop below indexes ref.px and the bitmap's rows with
    // the same coordinates.
    ASSERT_EQ(b->Width(), ref.w);
    ASSERT_EQ(b->Height(), ref.h);
    EXPECT_EQ(j.Width(), ref.w);
    const codec::DibImage d = b->ToDib();
    for (int y = 0; y < ref.h; ++y)
        for (int x = 0; x < ref.w; ++x) {
            const std::uint32_t c = detail::ReadPixel(d, d.Row(y), x);
            const std::uint8_t* r = ref.px.data() + static_cast<std::size_t>((y * ref.w + x) * ref.comps);
            // A grey sample is repeated in the three channels: 0x80 becomes 0x808080. Three
            // samples are packed as 0xRRGGBB, the order ReadPixel is compared in.
            const std::uint32_t want =
                ref.comps == 1 ? (r[0] * 0x010101u) : ((r[0] << 16) | (r[1] << 8) | r[2]);
            // Stops at the first wrong pixel instead of reporting up to 777 of them for a 37 x 21
            // picture.
            ASSERT_EQ(c & 0xFFFFFF, want) << x << "," << y;
        }
}

TEST(TJPEGImageTest, DecodesLikeLibjpeg) {
    struct Case {
        const char* what;
        bool progressive;
        bool grey;     // a one-component file
        bool askGrey;  // the image's Grayscale flag
        TJPEGScale scale;
        TJPEGPerformance perf;
    };
    const Case cases[] = {
        {"baseline", false, false, false, jsFullSize, jpBestQuality},
        {"progressive", true, false, false, jsFullSize, jpBestQuality},
        {"grey file", false, true, false, jsFullSize, jpBestQuality},
        {"progressive grey", true, true, false, jsFullSize, jpBestQuality},
        {"grayscale flag", false, false, true, jsFullSize, jpBestQuality},
        {"half", false, false, false, jsHalf, jpBestQuality},
        {"eighth progressive", true, false, false, jsEighth, jpBestQuality},
        {"best speed", false, false, false, jsFullSize, jpBestSpeed},
    };
    const int w = 37, h = 21;  // odd sizes exercise partial blocks
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const int comps = k.grey ? 1 : 3;
        const auto data =
            Compress(Picture(w, h, comps), w, h, k.grey ? JCS_GRAYSCALE : JCS_RGB, comps, k.progressive);
        auto jp = Load(data);
        TJPEGImage& j = *jp;
        // The options are set after loading and before the bitmap is first asked for, so they have
        // to take effect on data that is already in the image.
        j.SetScale(k.scale);
        j.SetGrayscale(k.askGrey);
        j.SetPerformance(k.perf);
        const bool greyOut = k.grey || k.askGrey;
        // The scale serves as a shift count: the denominator is 1 for jsFullSize, 2 for jsHalf and
        // 8 for jsEighth. This depends on the enumerators' numeric values.
        const Decoded ref = Reference(data, greyOut ? JCS_GRAYSCALE : JCS_RGB,
                                      1u << static_cast<int>(k.scale), k.perf == jpBestSpeed);
        EXPECT_EQ(j.Width(), ref.w);  // known before decoding
        EXPECT_EQ(j.Height(), ref.h);
        ExpectSame(j, ref);
        // Grey output is kept with 8 bits per pixel, whether the file is grey or the flag asked
        // for it.
        EXPECT_EQ(j.Bitmap()->PixelFormat(), greyOut ? pf8bit : pf24bit);
    }
}

TEST(TJPEGImageTest, CmykAndYcckBecomeRgb) {
    // Adobe-style CMYK samples (255 = no ink): red, green, blue, white, black blocks of 8 x 8.
    const std::uint8_t inks[5][4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 0}};
    const std::uint32_t rgb[5] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000};
    const int w = 40, h = 8;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 4));
    // The ink changes every 8 columns, so x = 17 takes entry 2, blue. Blocks of 8 match the JPEG
    // block size and keep the colours from mixing.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::memcpy(&px[static_cast<std::size_t>((y * w + x) * 4)], inks[x / 8], 4);
    // The same samples are stored directly and as YCCK, where the three inks are converted as YCC
    // and black is kept apart. Both have to give the same colours.
    for (J_COLOR_SPACE stored : {JCS_CMYK, JCS_YCCK}) {
        SCOPED_TRACE(stored == JCS_CMYK ? "CMYK" : "YCCK");
        auto j = Load(Compress(px, w, h, JCS_CMYK, 4, false, stored));
        const codec::DibImage d = j->Bitmap()->ToDib();
        for (int b = 0; b < 5; ++b) {
            // Samples the middle of each block: row 4, columns 4, 12, 20, 28 and 36.
            const std::uint32_t c = detail::ReadPixel(d, d.Row(4), b * 8 + 4);
            // Compares one channel at a time with a tolerance of 12, since compression loses some
            // accuracy.
            for (int sh : {0, 8, 16})
                EXPECT_NEAR(static_cast<int>((c >> sh) & 0xFF), static_cast<int>((rgb[b] >> sh) & 0xFF), 12)
                    << b;
        }
    }
}

TEST(TJPEGImageTest, DamagedDataIsAnErrorAndKeepsThePicture) {
    const auto good = Compress(Picture(8, 8, 3), 8, 8, JCS_RGB, 3, false);
    auto jp = Load(good);
    TJPEGImage& j = *jp;
    const std::vector<std::uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'};
    TMemoryStream s;
    s.WriteBuffer(junk.data(), static_cast<std::int64_t>(junk.size()));
    s.SetPosition(0);
    try {
        j.LoadFromStream(&s);
        FAIL() << "no error";
    } catch (const EJPEG& e) {
        EXPECT_EQ(e.Message().rfind("JPEG error #", 0), 0u);
    }
    // The failed load has left the first picture in place.
    EXPECT_EQ(j.Width(), 8);
    // A header followed by garbage scan data fails on decoding, not with a crash.
    std::vector<std::uint8_t> broken(good.begin(),
                                     good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    broken.insert(broken.end(), 64, 0xFF);
    // Two results are accepted, a decoded picture or an EJPEG with the usual prefix. An exception
    // of another type would escape and fail the test.
    try {
        auto k = Load(broken);
        k->DIBNeeded();  // libjpeg may take the damage as a warning and decode what it can
    } catch (const EJPEG& e) {
        EXPECT_EQ(e.Message().rfind("JPEG error #", 0), 0u);
    }
    // An empty stream is refused at loading, not at the first use of the image.
    TMemoryStream empty;
    TJPEGImage e;
    EXPECT_THROW(e.LoadFromStream(&empty), EJPEG);
}

TEST(TJPEGImageTest, BitmapBecomesJpegAndBack) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(16, 16);
    b.Canvas()->Brush()->SetColor(clBlue);
    b.Canvas()->FillRect(Rect(0, 0, 16, 16));
    TJPEGImage j;
    j.Assign(&b);
    j.SetCompressionQuality(95);
    TMemoryStream s;
    j.SaveToStream(&s);
    // Guards the reads through p below.
    ASSERT_GT(s.Size(), 100);
    const auto* p = static_cast<const std::uint8_t*>(s.Memory());
    // FF D8 is the start-of-image marker that opens a JPEG file.
    EXPECT_EQ(p[0], 0xFF);
    EXPECT_EQ(p[1], 0xD8);
    // The saved bytes are decoded by libjpeg directly, so an error shared by the class's own
    // writer and reader would still show.
    const Decoded ref = Reference(std::vector<std::uint8_t>(p, p + s.Size()), JCS_RGB, 1, false);
    EXPECT_EQ(ref.w, 16);
    // The first pixel is stored as R, G, B: index 2 is blue, close to 255, and index 0 is red,
    // close to 0.
    EXPECT_NEAR(ref.px[2], 255, 4);
    EXPECT_NEAR(ref.px[0], 0, 4);

    TBitmap back;
    back.Assign(&j);
    EXPECT_EQ(back.Width(), 16);
    EXPECT_EQ(back.PixelFormat(), pf24bit);

    // Drawn through its bitmap, stretched.
    TBitmap canvas;
    canvas.SetPixelFormat(pf32bit);
    canvas.SetSize(32, 32);
    canvas.Canvas()->StretchDraw(Rect(0, 0, 32, 32), &j);
    // TColor keeps blue in bits 16 to 23, so the shift leaves the blue of the last stretched
    // pixel.
    EXPECT_NEAR(static_cast<int>(canvas.Canvas()->Pixel(31, 31) >> 16), 255, 6);
}

}  // namespace
