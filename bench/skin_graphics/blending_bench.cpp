// Per-pixel speed of the alpha copies, keyed copies and mixes on a 256 x 256 control-sized bitmap.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "framework/graphics/graphics.h"
#include "skin/core/colour_maths.h"
#include "skin/core/consts.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/fills.h"

namespace {

constexpr int kSide = 256;

std::unique_ptr<fw::TBitmap> Filled(std::uint32_t seed) {
    std::unique_ptr<fw::TBitmap> b(skin::CreateBmp32(kSide, kSide));
    for (int y = 0; y < kSide; ++y) {
        auto* line = static_cast<std::uint8_t*>(b->ScanLine(y));
        for (int x = 0; x < kSide; ++x) {
            std::uint32_t v = (static_cast<std::uint32_t>(x * 7919 + y * 104729) ^ seed) * 2654435761u;
            if ((x ^ y) % 11 == 0) v = 0x00FF00FF;
            std::memcpy(line + 4 * x, &v, 4);
        }
    }
    return b;
}

const win::RECT kAll{0, 0, kSide, kSide};

void BM_CopyBmp32(benchmark::State& state) {
    auto dst = Filled(1), src = Filled(2);
    for (auto _ : state)
        skin::CopyBmp32(kAll, kAll, dst.get(), src.get(), skin::EmptyCI, false, fw::clNone, 0, false);
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_CopyBmp32);

void BM_CopyByMask(benchmark::State& state) {
    auto dst = Filled(1), src = Filled(2);
    for (auto _ : state) skin::CopyByMask(kAll, kAll, dst.get(), src.get(), skin::EmptyCI, false);
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_CopyByMask);

void BM_BlendTransRectangle(benchmark::State& state) {
    auto dst = Filled(1), src = Filled(2);
    for (auto _ : state)
        skin::BlendTransRectangle(dst.get(), 0, 0, src.get(), win::RECT{0, 0, kSide - 1, kSide - 1}, 0.4,
                                  0x00FF00FF);
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_BlendTransRectangle);

void BM_CopyTransRect(benchmark::State& state) {
    auto dst = Filled(1), src = Filled(2);
    for (auto _ : state)
        skin::CopyTransRect(dst.get(), src.get(), 0, 0, win::RECT{0, 0, kSide - 1, kSide - 1}, 0xFF00FF,
                            skin::EmptyCI, false);
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_CopyTransRect);

void BM_SumBitmapsByMask(benchmark::State& state) {
    auto out = Filled(1), a = Filled(2), b = Filled(3), m = Filled(4);
    for (auto _ : state) skin::SumBitmapsByMask(out.get(), a.get(), b.get(), m.get(), 0);
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_SumBitmapsByMask);

void BM_ChangeBmpHUE(benchmark::State& state) {
    auto b = Filled(5);
    for (auto _ : state) skin::ChangeBmpHUE(b.get(), 7);
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_ChangeBmpHUE);

}  // namespace

BENCHMARK_MAIN();
