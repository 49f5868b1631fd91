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

// A skin image's piece tiled over the whole bitmap through the mask in the image's lower half, as a
// frame's edges and centre are: a 64 x 64 image whose mask is mostly black, with white and partial
// runs. The argument is the piece's width (narrow edge pieces against a wide texture).
void BM_CopyByMaskTiled(benchmark::State& state) {
    const int pieceW = static_cast<int>(state.range(0));
    auto dst = Filled(1), src = Filled(2);
    std::unique_ptr<fw::TBitmap> image(skin::CreateBmp32(64, 64));
    for (int y = 0; y < 64; ++y) {
        auto* line = static_cast<std::uint8_t*>(image->ScanLine(y));
        const auto* from = static_cast<const std::uint8_t*>(src->ScanLine(y));
        for (int x = 0; x < 64; ++x) {
            std::uint32_t v = 0;
            std::memcpy(&v, from + 4 * x, 4);
            if (y >= 32) v = (x + y) % 16 < 10 ? 0u : (x + y) % 16 < 13 ? 0x00FFFFFFu : v & 0x00FFFFFFu;
            std::memcpy(line + 4 * x, &v, 4);
        }
    }
    const win::RECT piece{3, 1, 3 + pieceW, 30};
    for (auto _ : state)
        skin::CopyByMaskTiled(kAll, piece, dst.get(), image.get(), skin::EmptyCI, false,
                              win::RECT{0, 0, 64, 64});
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_CopyByMaskTiled)->Arg(5)->Arg(57);

// The same texture of narrow pieces behind a kept middle, as a frame's centre is behind its client
// area: only an 8-pixel border around the kept part is copied.
void BM_CopyByMaskTiledAroundKept(benchmark::State& state) {
    auto dst = Filled(1), image = Filled(2);
    const win::RECT piece{3, 1, 8, 30}, keep{8, 8, kSide - 8, kSide - 8};
    for (auto _ : state)
        skin::CopyByMaskTiled(kAll, piece, dst.get(), image.get(), skin::EmptyCI, false,
                              win::RECT{0, 0, 64, 64}, keep);
    state.SetItemsProcessed(state.iterations() * (kSide * kSide - (kSide - 16) * (kSide - 16)));
}
BENCHMARK(BM_CopyByMaskTiledAroundKept);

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
