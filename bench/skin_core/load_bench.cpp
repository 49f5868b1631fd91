// Loading the complete skin from its folder and from its packed file, against decoding its images
// alone: the same image files the loader reads, each decoded and converted as the loader does. The
// counter load_over_decode is the time of a folder load divided by the time of that image work
// (goal: at most 1.5, the loader adds little beyond the image work).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/graphics/jpeg.h"
#include "framework/rtl/streams.h"
#include "skin/core/png_image.h"
#include "skin/core/skin_manager.h"

namespace {

const std::string kSkins = std::string(QORVEL_SOURCE_DIR) + "/resources/skins";
const std::string kSkin = "Daylight";
// A JPEG of this many pixels or more stays a pattern: the loader keeps it undecoded.
constexpr std::int64_t kPatternPixels = 900000;

struct Manager {
    Manager() : sm(nullptr) {
        skin::SetSkinNoticeHandler([](int, const std::string&) {});
        sm.SetSkinDirectory(kSkins);
    }
    skin::TsSkinManager sm;
};

void LoadFolder(Manager& m) {
    skin::UnPackedFirst = true;
    m.sm.SetSkinName(kSkin);
}

void LoadPacked(Manager& m) {
    skin::UnPackedFirst = false;
    m.sm.SetSkinName(kSkin);
}

// The image files the skin's description names, in its order, each with the work the loader does
// for it: a PNG read, turned into a 32-bit bitmap and its see-through pixels marked; a bitmap read
// into 32 bits (the master bitmap also prepared for transparent drawing); a JPEG read, and drawn
// into a 32-bit bitmap when it is small enough to become a texture (larger ones stay undecoded
// patterns until they are first painted).
struct ImageFile {
    std::string path;
    enum Kind { Png, Bmp, Master, Jpeg } kind;
};

std::vector<ImageFile> DescribedImages() {
    std::vector<ImageFile> files;
    const std::string folder = kSkins + "/" + kSkin + "/";
    std::ifstream description(folder + "Options.dat");
    const std::regex name(R"(([A-Za-z0-9_]+)\.(PNG|BMP|JPG|JPEG))", std::regex::icase);
    std::string line;
    while (std::getline(description, line)) {
        for (std::sregex_iterator m(line.begin(), line.end(), name), end; m != end; ++m) {
            std::string ext = (*m)[2].str();
            std::transform(ext.begin(), ext.end(), ext.begin(),
                           [](unsigned char c) { return std::toupper(c); });
            ImageFile f{folder + (*m)[0].str(), ImageFile::Png};
            if (ext == "BMP")
                f.kind = line.rfind("MASTERBITMAP", 0) == 0 ? ImageFile::Master : ImageFile::Bmp;
            else if (ext != "PNG")
                f.kind = ImageFile::Jpeg;
            files.push_back(std::move(f));
        }
    }
    return files;
}

void AlphaOpaque(fw::TBitmap& bmp) {
    for (int y = 0; y < bmp.Height(); ++y) {
        auto* row = static_cast<std::uint8_t*>(bmp.ScanLine(y));
        for (int x = 0; x < bmp.Width(); ++x) row[x * 4 + 3] = 255;
    }
}

void To32(fw::TBitmap& bmp) {
    if (bmp.Empty() || bmp.PixelFormat() == fw::pf32bit) return;
    bmp.SetPixelFormat(fw::pf32bit);
    AlphaOpaque(bmp);
}

void DecodeImages(const std::vector<ImageFile>& files) {
    for (const ImageFile& f : files) {
        fw::TMemoryStream s;
        s.LoadFromFile(f.path);
        s.SetPosition(0);
        switch (f.kind) {
            case ImageFile::Png: {
                fw::TBitmap png;
                skin::LoadPngImage(&s, png);
                fw::TBitmap bmp;
                bmp.Assign(&png);
                To32(bmp);
                skin::UpdateTransPixels(&bmp);
                benchmark::DoNotOptimize(bmp.Width());
                break;
            }
            case ImageFile::Bmp:
            case ImageFile::Master: {
                fw::TBitmap bmp;
                bmp.LoadFromStream(&s);
                To32(bmp);
                if (f.kind == ImageFile::Master) {
                    bmp.SetTransparentColor(0xFF00FF);
                    bmp.SetTransparentMode(fw::tmFixed);
                    bmp.DIBNeeded();
                }
                benchmark::DoNotOptimize(bmp.Width());
                break;
            }
            case ImageFile::Jpeg: {
                fw::TJPEGImage jpeg;
                jpeg.LoadFromStream(&s);
                if (std::int64_t{jpeg.Width()} * jpeg.Height() < kPatternPixels) {
                    fw::TBitmap bmp;
                    bmp.SetPixelFormat(fw::pf32bit);
                    bmp.SetSize(jpeg.Width(), jpeg.Height());
                    bmp.Canvas()->Draw(0, 0, &jpeg);
                    AlphaOpaque(bmp);
                    benchmark::DoNotOptimize(bmp.Width());
                }
                break;
            }
        }
    }
}

void BM_LoadFromFolder(benchmark::State& state) {
    Manager m;
    for (auto _ : state) LoadFolder(m);
}
BENCHMARK(BM_LoadFromFolder)->Unit(benchmark::kMillisecond);

void BM_LoadFromPackedFile(benchmark::State& state) {
    Manager m;
    for (auto _ : state) LoadPacked(m);
}
BENCHMARK(BM_LoadFromPackedFile)->Unit(benchmark::kMillisecond);

void BM_DecodeImagesAlone(benchmark::State& state) {
    const auto files = DescribedImages();
    for (auto _ : state) DecodeImages(files);
}
BENCHMARK(BM_DecodeImagesAlone)->Unit(benchmark::kMillisecond);

// Both in the same run, alternating, so that the ratio is not skewed by the machine's load. Each
// side runs once untimed before the timed rounds, so that both start with the files in the page
// cache and the allocator's memory already mapped; the absolute times stand beside the ratios.
void BM_LoadOverDecode(benchmark::State& state) {
    Manager m;
    const auto files = DescribedImages();
    using Clock = std::chrono::steady_clock;
    LoadFolder(m);
    LoadPacked(m);
    DecodeImages(files);
    Clock::duration load{}, packed{}, decode{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        LoadFolder(m);
        auto t1 = Clock::now();
        LoadPacked(m);
        auto t2 = Clock::now();
        DecodeImages(files);
        auto t3 = Clock::now();
        load += t1 - t0;
        packed += t2 - t1;
        decode += t3 - t2;
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    int withBitmap = 0;
    for (const auto& mask : m.sm.Masks) withBitmap += mask.Bmp ? 1 : 0;
    state.counters["masks"] = static_cast<double>(m.sm.Masks.size());
    state.counters["own_bitmaps"] = withBitmap;
    state.counters["patterns"] = static_cast<double>(m.sm.Patterns.size());
    const double d = std::chrono::duration<double>(decode).count();
    state.counters["load_over_decode"] = d > 0 ? std::chrono::duration<double>(load).count() / d : 0;
    state.counters["packed_over_decode"] = d > 0 ? std::chrono::duration<double>(packed).count() / d : 0;
    state.counters["ms_load"] = std::chrono::duration<double, std::milli>(load).count() / n;
    state.counters["ms_packed"] = std::chrono::duration<double, std::milli>(packed).count() / n;
    state.counters["ms_decode"] = std::chrono::duration<double, std::milli>(decode).count() / n;
}
BENCHMARK(BM_LoadOverDecode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
