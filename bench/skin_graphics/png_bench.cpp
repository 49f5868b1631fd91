// PNG decoding speed: this reader against libpng on the same files, decoded to the same layout
// (32-bit B, G, R, A; 24-bit B, G, R; 8-bit indexes), on synthetic images, on the program's own
// pictures and on the PNG suite. Prints the time ratio per input at the end (also when only
// aggregates are reported); run with --benchmark_repetitions=5 on a quiet machine for steady ratios.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "skin/core/png_decoder.h"
#include "tests/support/png_writer.h"

namespace pngtest = qorvel::test::png;

namespace {

// Builds PNG files in memory, loads others from two folders, and times a full decode of each input
// by both readers. Files() prepares the inputs once, and Run fetches them before its loop, so both
// sides decode the same bytes and no encoding or file reading is timed. DecodeOurs also serves as
// the filter that decides which folder files take part. An input is known by its index, which ties
// kNames to the switch in Run. main registers one pair per name, and RatioReporter later matches
// the two sides by that name.
std::vector<std::uint8_t> PhotoLike(int w, int h, int colorType, bool interlaced, int filter,
                                    std::uint32_t seed) {
    pngtest::Image im;
    im.Width = w, im.Height = h, im.ColorType = colorType, im.BitDepth = 8, im.Interlaced = interlaced;
    im.Filter = filter;
    const int ch = pngtest::Channels(colorType);
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0, 6);
    // Samples are interleaved by row, pixel and channel; the cast comes first so that the product
    // is computed in std::size_t.
    im.Samples.resize(static_cast<std::size_t>(w) * h * ch);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < ch; ++c) {
                double v;
                // Channel 3 is alpha and is reached only with four channels. It is opaque in rings
                // and varies from 120 to 240 between them: x = 50, y = 0 gives 2500, so 180 + 60 *
                // sin(2.5), stored as 215.
                if (c == 3)
                    v = (x * x + y * y) % 4096 < 2048 ? 255 : 180 + 60 * std::sin(x * 0.05);
                else
                    v = 128 +
                        100 * std::sin(x * (0.01 + 0.004 * c) + y * 0.013) * std::cos(y * 0.007 * (c + 1)) +
                        noise(rng);
                // The noise has no bounds, so the value is clamped before the cast; a negative
                // double has no defined conversion to an unsigned type.
                im.Samples[(static_cast<std::size_t>(y) * w + x) * ch + c] =
                    static_cast<std::uint16_t>(std::clamp(v, 0.0, 255.0));
            }
    return pngtest::Write(im);
}

std::vector<std::uint8_t> Paletted(int w, int h) {
    pngtest::Image im;
    im.Width = w, im.Height = h, im.ColorType = 3, im.BitDepth = 8, im.Filter = 0;
    // The third component wraps at 256: entry 40 gets 280 - 256 = 24.
    for (int i = 0; i < 256; ++i)
        im.Palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                              static_cast<std::uint8_t>(i * 7)});
    im.Samples.resize(static_cast<std::size_t>(w) * h);
    // Blocks of 16 x 12 pixels with a small ripple: x = 32, y = 12 gives 26 + 7 + 384 % 5 = 37.
    // The mask keeps larger sums within the 256 palette entries.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            im.Samples[static_cast<std::size_t>(y) * w + x] =
                static_cast<std::uint16_t>(((x / 16) * 13 + (y / 12) * 7 + (x * y) % 5) & 0xFF);
    return pngtest::Write(im);
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators copy the bytes without skipping white space. A file that cannot be
    // opened gives an empty vector.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool OursDecodes(const std::vector<std::uint8_t>& file);

// The PNG files of a folder that this reader decodes (the suite's deliberately broken files and
// formats it refuses are left out of both sides), in name order.
std::vector<std::vector<std::uint8_t>> PngFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> names;
    // With an error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".png") names.push_back(e.path());
    // The directory iterator promises no order, so sorting keeps the decoding order the same
    // between runs.
    std::sort(names.begin(), names.end());
    std::vector<std::vector<std::uint8_t>> files;
    for (const auto& n : names)
        if (auto bytes = ReadFile(n); OursDecodes(bytes)) files.push_back(std::move(bytes));
    return files;
}

// The PNG suite as Debian ships it with the Go sources (package golang-1.19-src).
constexpr const char* kPngSuite = "/usr/share/go-1.19/src/image/png/testdata/pngsuite";

// The member initialisers run in declaration order before the constructor body, which then adds 32
// small images with seeds 10 to 41. Small files give the setup cost of each decode more weight
// than the large pictures do.
struct Inputs {
    std::vector<std::uint8_t> Photo = PhotoLike(1024, 768, 6, false, 4, 1);
    std::vector<std::uint8_t> Palette = Paletted(800, 600);
    std::vector<std::uint8_t> Interlaced = PhotoLike(640, 480, 2, true, 4, 2);
    std::vector<std::vector<std::uint8_t>> Glyphs;
    // The program's own pictures (the sensor frames') and the PNG suite.
    std::vector<std::vector<std::uint8_t>> Own =
        PngFiles(std::filesystem::path(QORVEL_SOURCE_DIR) / "resources/app/pictures");
    std::vector<std::vector<std::uint8_t>> Suite = PngFiles(kPngSuite);
    Inputs() {
        for (int i = 0; i < 32; ++i)
            Glyphs.push_back(PhotoLike(48, 48, 6, false, 5, 10 + static_cast<std::uint32_t>(i)));
    }
};

const Inputs& Files() {
    static const Inputs inputs;
    return inputs;
}

// Creates the manager, reader, source and image anew for each file, so their setup is timed, as
// libpng's structures are on the other side.
void DecodeOurs(const std::vector<std::uint8_t>& file) {
    skin::TColorManager manager;
    skin::TPNGReader reader(manager);
    skin::TPNGMemorySource source(file.data(), file.size());
    skin::TPNGMemoryImage image;
    reader.LoadFromStream(source, image);
    benchmark::DoNotOptimize(image.Pixels.data());
}

bool OursDecodes(const std::vector<std::uint8_t>& file) {
    try {
        DecodeOurs(file);
        return true;
    } catch (...) {
        return false;
    }
}

struct MemoryReader {
    // Borrowed, not owned: the file's bytes must outlive the decode.
    const std::vector<std::uint8_t>* Data;
    std::size_t Position;
};

void DecodeLibpng(const std::vector<std::uint8_t>& file) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{&file, 0};
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
    // setjmp returns 0 at first; an error inside libpng jumps back here with another value. The
    // run then aborts, so a failed decode is never timed as a fast one. The vectors are declared
    // above so that the jump does not skip their destructors.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::abort();
    }
    // The lambda captures nothing, so it converts to the plain function pointer libpng expects;
    // the read position travels through the io pointer.
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, png_size_t n) {
        auto* r = static_cast<MemoryReader*>(png_get_io_ptr(p));
        std::memcpy(out, r->Data->data() + r->Position, n);
        r->Position += n;
    });
    png_read_info(png, info);
    const int colorType = png_get_color_type(png, info);
    // Only the true-colour types have red and blue to swap; palette indexes and grey values stay
    // as they are.
    if (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGBA) png_set_bgr(png);
    png_set_interlace_handling(png);
    // Must follow the transformation calls: the row size asked for below is then that of the
    // converted output.
    png_read_update_info(png, info);
    const int height = static_cast<int>(png_get_image_height(png, info));
    // Rows are rounded up to a multiple of four bytes: 150 bytes become (150 + 3) with the low two
    // bits cleared, 152.
    const std::size_t stride = (png_get_rowbytes(png, info) + 3) & ~std::size_t{3};
    pixels.resize(stride * static_cast<std::size_t>(height));
    rows.resize(static_cast<std::size_t>(height));
    // The row pointers are taken after pixels has its final size, since a later resize could move
    // the buffer.
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] = pixels.data() + stride * static_cast<std::size_t>(y);
    png_read_image(png, rows.data());
    // Reads on through the chunks after the image data, up to the end of the file.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(pixels.data());
}

template <void (*Decode)(const std::vector<std::uint8_t>&)>
void Run(benchmark::State& state, int which) {
    const Inputs& in = Files();
    for (auto _ : state) {
        // The cases follow the order of kNames, and the last name falls to default. For the groups
        // one iteration decodes every file, so the time is for the whole group.
        switch (which) {
            case 0:
                Decode(in.Photo);
                break;
            case 1:
                Decode(in.Palette);
                break;
            case 2:
                Decode(in.Interlaced);
                break;
            case 3:
                for (const auto& g : in.Glyphs) Decode(g);
                break;
            case 4:
                for (const auto& f : in.Own) Decode(f);
                break;
            default:
                for (const auto& f : in.Suite) Decode(f);
                break;
        }
    }
}

const char* const kNames[] = {"rgba_photo_1024x768", "paletted_800x600", "interlaced_rgb_640x480",
                              "glyphs_32x_48x48",    "own_pictures",     "pngsuite"};
// A name added to kNames is registered by itself, but needs its own case in Run or it would decode
// the suite.
constexpr int kInputCount = static_cast<int>(std::size(kNames));

// Collects the time per iteration of every run to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Inside this class Run means the reporter's record of a finished run, not the template above.
    void ReportRuns(const std::vector<Run>& runs) override {
        // The fastest repetition of each benchmark (run with --benchmark_repetitions for steadier
        // ratios); with only aggregates reported (--benchmark_report_aggregates_only), the median.
        for (const auto& r : runs) {
            // The function name leaves out suffixes such as the repetition count, so it equals the
            // name given at registration.
            const std::string name = r.run_name.function_name;
            const double t = r.GetAdjustedRealTime();
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                const auto it = fastest_.find(name);
                if (it == fastest_.end() || t < it->second) fastest_[name] = t;
            } else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                median_[name] = t;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        std::printf("\nratio (this reader / libpng), goal <= 1.0:\n");
        for (const char* name : kNames) {
            const double ours = Time(std::string("ours/") + name);
            const double theirs = Time(std::string("libpng/") + name);
            // An input is printed only if both sides have a time, so filtering one side out prints
            // no ratio for it.
            if (ours > 0 && theirs > 0) std::printf("  %-24s %.3f\n", name, ours / theirs);
        }
    }

private:
    // Prefers the fastest repetition, falls back to the median, and returns 0 when the name has no
    // time at all.
    double Time(const std::string& name) const {
        if (const auto it = fastest_.find(name); it != fastest_.end()) return it->second;
        if (const auto it = median_.find(name); it != median_.end()) return it->second;
        return 0;
    }
    std::map<std::string, double> fastest_;
    std::map<std::string, double> median_;
};

}  // namespace

int main(int argc, char** argv) {
    for (int i = 0; i < kInputCount; ++i) {
        benchmark::RegisterBenchmark((std::string("ours/") + kNames[i]).c_str(), Run<DecodeOurs>, i)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("libpng/") + kNames[i]).c_str(), Run<DecodeLibpng>, i)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // Passing the reporter here puts it in place of the default console output, while its base
    // class still prints the usual table.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
