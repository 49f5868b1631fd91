// What a small skin file can make the loader do. Each case is a skin of a few kilobytes whose
// images declare large sizes; the loader must load or refuse it in time and memory proportional to
// what it keeps, within 2 s and 400 MB on the optimised build:
//   FivePngsOf4096     - a packed skin (under 2 KB) holding five 4096 x 4096 PNGs: more pixels
//                        than a skin may hold, refused from the headers before any is decoded;
//   OnePngOf4096x3072  - the largest skin that loads: one image of the whole pixel budget (48 MB),
//                        every row in its image data;
//   ShortImageData     - a PNG of a few hundred bytes whose header declares 4096 x 3072 pixels of
//                        16 bits a sample while its image data ends after a few rows.
// The counters: peak_MB, the process's peak resident memory above the start; kept_MB, the pixel
// memory of the images the load kept.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "skin/core/skin_manager.h"
#include "tests/support/temp_folder.h"

namespace {

std::string Be32(std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
}

std::string Le32(std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

std::string Compress(const std::string& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 9);
    out.resize(size);
    return out;
}

std::string Chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return Be32(static_cast<std::uint32_t>(data.size())) + body + Be32(crc);
}

// A PNG of w x h pixels (colour type 6) whose image data inflates to `rows` rows of zeros.
std::string Png(std::uint32_t w, std::uint32_t h, int depth, std::uint32_t rows) {
    const std::string ihdr = Be32(w) + Be32(h) + std::string{static_cast<char>(depth), 6, 0, 0, 0};
    const std::size_t rowBytes = 1 + static_cast<std::size_t>(w) * 4 * static_cast<std::size_t>(depth / 8);
    return "\x89PNG\r\n\x1a\n" + Chunk("IHDR", ihdr) +
           Chunk("IDAT", Compress(std::string(rowBytes * rows, '\0'))) + Chunk("IEND", "");
}

std::string Entry(const std::string& name, const std::string& content) {
    return Le32(static_cast<std::uint32_t>(name.size())) + name +
           Le32(static_cast<std::uint32_t>(content.size())) + Compress(content);
}

std::string PackedSkin(int images, const std::string& png) {
    std::string description = "[GLOBALINFO]\nVERSION=7\n[A]\n";
    std::vector<std::string> entries;
    for (int i = 0; i < images; ++i) {
        const std::string name = "I" + std::to_string(i) + ".PNG";
        description += "G" + std::to_string(i) + "=!" + name + "!1!0!2\n";
        entries.push_back(Entry(name, png));
    }
    std::string packed =
        "TSzf" + Le32(static_cast<std::uint32_t>(images + 1)) + Entry("Options.dat", description);
    for (const std::string& e : entries) packed += e;
    return packed;
}

long ResidentPeakKB() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void Load(benchmark::State& state, const std::string& packed, const char* label) {
    qorvel::test::TempFolder dir("cost-per-byte");
    dir.Write("S.tsz", packed);
    skin::SetSkinNoticeHandler([](int, const std::string&) {});
    double peak = 0, kept = 0;
    for (auto _ : state) {
        skin::TsSkinManager sm(nullptr);
        sm.SetSkinDirectory(dir.Path());
        ResetPeak();
        const long before = ResidentPeakKB();
        sm.SetSkinName("S");
        peak = static_cast<double>(ResidentPeakKB() - before) / 1024.0;
        kept = 0;
        for (const auto& m : sm.Masks)
            if (m.Bmp) kept += static_cast<double>(m.Bmp->Width()) * m.Bmp->Height() * 4 / (1024.0 * 1024.0);
    }
    state.counters["peak_MB"] = peak;
    state.counters["kept_MB"] = kept;
    state.counters["file_bytes"] = static_cast<double>(packed.size());
    state.SetLabel(label);
}

void BM_FivePngsOf4096(benchmark::State& state) {
    static const std::string packed = PackedSkin(5, Png(4096, 4096, 8, 4096));
    Load(state, packed, "refused");
}
BENCHMARK(BM_FivePngsOf4096)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OnePngOf4096x3072(benchmark::State& state) {
    static const std::string packed = PackedSkin(1, Png(4096, 3072, 8, 3072));
    Load(state, packed, "loaded");
}
BENCHMARK(BM_OnePngOf4096x3072)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ShortImageData(benchmark::State& state) {
    static const std::string packed = PackedSkin(1, Png(4096, 3072, 16, 4));
    Load(state, packed, "loaded");
}
BENCHMARK(BM_ShortImageData)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
