// Loading the complete skin from its folder and from its packed file, against decoding its images
// alone. The counter load_over_decode is the time of a folder load divided by the time of the image
// decoding it needs (goal: at most 1.5, the loader adds little beyond the image work).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/graphics/jpeg.h"
#include "framework/rtl/streams.h"
#include "skin/core/skin_manager.h"
#include "skin/graphics/png_graphic.h"

namespace {

const std::string kSkins = std::string(QORVEL_SOURCE_DIR) + "/resources/skins";
const std::string kSkin = "Daylight";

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

// Every image file of the skin folder decoded into a bitmap, as the loader does.
void DecodeImages() {
    for (const auto& entry : std::filesystem::directory_iterator(kSkins + "/" + kSkin)) {
        const std::string ext = entry.path().extension().string();
        fw::TMemoryStream s;
        s.LoadFromFile(entry.path().string());
        s.SetPosition(0);
        if (ext == ".PNG" || ext == ".png") {
            skin::TPNGGraphic png;
            png.LoadFromStream(&s);
            fw::TBitmap bmp;
            bmp.Assign(&png);
            benchmark::DoNotOptimize(bmp.Width());
        } else if (ext == ".BMP" || ext == ".bmp") {
            fw::TBitmap bmp;
            bmp.LoadFromStream(&s);
            bmp.SetPixelFormat(fw::pf32bit);
            benchmark::DoNotOptimize(bmp.Width());
        } else if (ext == ".JPG" || ext == ".jpg" || ext == ".JPEG" || ext == ".jpeg") {
            fw::TJPEGImage jpeg;
            jpeg.LoadFromStream(&s);
            jpeg.DIBNeeded();
            benchmark::DoNotOptimize(jpeg.Width());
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
    for (auto _ : state) DecodeImages();
}
BENCHMARK(BM_DecodeImagesAlone)->Unit(benchmark::kMillisecond);

// Both in the same run, alternating, so that the ratio is not skewed by the machine's load. Each
// side runs once untimed before the timed rounds, so that both start with the files in the page
// cache and the allocator's memory already mapped; the absolute times stand beside the ratios.
void BM_LoadOverDecode(benchmark::State& state) {
    Manager m;
    using Clock = std::chrono::steady_clock;
    LoadFolder(m);
    LoadPacked(m);
    DecodeImages();
    Clock::duration load{}, packed{}, decode{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        LoadFolder(m);
        auto t1 = Clock::now();
        LoadPacked(m);
        auto t2 = Clock::now();
        DecodeImages();
        auto t3 = Clock::now();
        load += t1 - t0;
        packed += t2 - t1;
        decode += t3 - t2;
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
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
