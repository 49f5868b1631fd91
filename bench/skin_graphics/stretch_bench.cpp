// Resampling speed of Stretch per filter: a 256 x 256 32-bit image enlarged to 384 x 384 and reduced
// to 96 x 96 (pixels written per second).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "framework/graphics/graphics.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/stretch.h"

namespace {

// Fills a source bitmap with a multiplicative hash of each pixel's position, so neighbouring
// pixels differ widely, and times its resampling. The same source and target bitmaps serve all
// iterations of a run.
std::unique_ptr<fw::TBitmap> Source() {
    std::unique_ptr<fw::TBitmap> b(skin::CreateBmp32(256, 256));
    for (int y = 0; y < 256; ++y) {
        auto* line = static_cast<std::uint8_t*>(b->ScanLine(y));
        for (int x = 0; x < 256; ++x) {
            const std::uint32_t v = static_cast<std::uint32_t>(x * 7919 + y * 104729) * 2654435761u;
            std::memcpy(line + 4 * x, &v, 4);
        }
    }
    return b;
}

void BM_Stretch(benchmark::State& state) {
    auto src = Source();
    fw::TBitmap dst;
    const auto filter = static_cast<skin::TFilterType>(state.range(0));
    const int side = static_cast<int>(state.range(1));
    for (auto _ : state) skin::Stretch(src.get(), &dst, side, side, filter);
    // Counts the pixels written, not read: a side of 384 gives 147456 per call.
    state.SetItemsProcessed(state.iterations() * side * side);
}
// Four filters times two sides make eight runs; range(0) is the filter and range(1) the side.
BENCHMARK(BM_Stretch)
    ->ArgsProduct({{skin::ftBox, skin::ftTriangle, skin::ftLanczos3, skin::ftMitchell}, {384, 96}});

}  // namespace

BENCHMARK_MAIN();
