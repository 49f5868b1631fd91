// The whole frame and client of a 1341 x 733 form with a menu and 20 controls painted through the
// window painting, skinned (the complete skin, frame image rebuilt every time) and, in the same
// run, unskinned; prints both times per paint and their ratio (skinned / unskinned).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "framework/vcl/forms.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/skin_provider.h"
#include "tools/skintool/sample_form.h"

namespace {

constexpr int kWidth = 1341, kHeight = 733, kControls = 20;
double gSkinnedMs = 0, gPlainMs = 0;

void PaintWhole(fw::TForm* form) {
    win::RedrawWindow(
        form->Handle(), nullptr, nullptr,
        win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
}

void Run(benchmark::State& state, bool skinned, double& perPaintMs) {
    skin::TsSkinManager manager(nullptr);
    if (skinned) {
        manager.SetSkinDirectory(std::string(QORVEL_SOURCE_DIR) + "/resources/skins");
        manager.SetSkinName("Daylight");
    }
    skintool::SampleForm sample = skintool::MakeSampleForm(kWidth, kHeight, "Benchmark form", kControls);
    std::unique_ptr<fw::TForm> form(sample.Form);
    if (!skinned) delete sample.Provider;  // the form gets its own procedure back
    form->Show();
    win::loop::PumpPending();
    // One whole paint untimed on both sides, so that neither pays the first touch of its surfaces,
    // caches and fonts inside the timing.
    if (skinned) sample.Provider->SkinData()->BackgroundStale = true;
    PaintWhole(form.get());
    std::int64_t paints = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (skinned) sample.Provider->SkinData()->BackgroundStale = true;
        PaintWhole(form.get());
        ++paints;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    perPaintMs = paints > 0 ? ms / static_cast<double>(paints) : 0;
    state.counters["ms_per_paint"] = perPaintMs;
}

void BM_SkinnedForm(benchmark::State& state) {
    Run(state, true, gSkinnedMs);
}
void BM_UnskinnedForm(benchmark::State& state) {
    Run(state, false, gPlainMs);
}
BENCHMARK(BM_SkinnedForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnskinnedForm)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gSkinnedMs > 0 && gPlainMs > 0)
        std::printf("skinned %.2f ms, unskinned %.2f ms, ratio %.2f (goal: under 8 ms, ratio at most 1.5)\n",
                    gSkinnedMs, gPlainMs, gSkinnedMs / gPlainMs);
    return 0;
}
