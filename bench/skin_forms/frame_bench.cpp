// The whole frame and client of a form with a menu and 20 controls painted through the window
// painting, skinned (the complete skin, frame image rebuilt every time) against the same form
// unskinned, in the case a user meets: the form is not the active window and other forms are
// alive (the skinned form, the unskinned one and a small active form). Both sides are alive in the
// same process and painted in turn (bench/support/compare.h), each block timed by the thread's
// processor time; printed per size: each side's median time per paint and the median ratio
// (skinned / unskinned) with its spread.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "framework/vcl/forms.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/skin_provider.h"
#include "support/compare.h"
#include "tools/skintool/sample_form.h"

namespace {

constexpr int kControls = 20;

void PaintWhole(fw::TForm* form) {
    win::RedrawWindow(
        form->Handle(), nullptr, nullptr,
        win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
}

void BM_InactiveFormSkinnedAgainstUnskinned(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    skin::TsSkinManager manager(nullptr);
    // The unskinned form is made and shown before the skin is loaded, as the old unskinned side
    // was: its controls are the framework's own.
    skintool::SampleForm plainSample = skintool::MakeSampleForm(width, height, "Unskinned form", kControls);
    std::unique_ptr<fw::TForm> plain(plainSample.Form);
    delete plainSample.Provider;  // the form gets its own procedure back
    plain->Show();
    manager.SetSkinDirectory(std::string(QORVEL_SOURCE_DIR) + "/resources/skins");
    manager.SetSkinName("Daylight");
    skintool::SampleForm sample = skintool::MakeSampleForm(width, height, "Benchmark form", kControls);
    std::unique_ptr<fw::TForm> skinned(sample.Form);
    skinned->Show();
    // A third form, shown last, takes the activation from both measured forms.
    std::unique_ptr<fw::TForm> active(new fw::TForm(fw::Application));
    active->SetBounds(100, 100, 300, 200);
    active->Show();
    win::loop::PumpPending();
    if (win::GetActiveWindow() == skinned->Handle() || win::GetActiveWindow() == plain->Handle()) {
        state.SkipWithError("a measured form is the active window");
        return;
    }
    bench::Comparison c;
    for (auto _ : state) {
        c = bench::Compare(
            [&] {
                sample.Provider->SkinData()->BackgroundStale = true;
                PaintWhole(skinned.get());
            },
            [&] { PaintWhole(plain.get()); },
            // Timed by the thread's processor time: the paint runs wholly in this thread without
            // waiting, and a block of three sub-millisecond paints that the scheduler interrupts
            // for the machine's other work would otherwise carry a whole time slice of it.
            bench::CompareOptions{15, 3, 2, true});
    }
    bench::Publish(state, c, "skinned", "unskinned", "skinned_over_unskinned");
    const std::string what = "inactive form " + std::to_string(width) + "x" + std::to_string(height) +
                             ", frame rebuilt, skinned against unskinned";
    bench::Print(what.c_str(), "skinned", "unskinned", c,
                 width <= 1341 ? "(goal: under 8 ms, ratio at most 1.5)" : "(goal: under 16 ms)");
}
BENCHMARK(BM_InactiveFormSkinnedAgainstUnskinned)
    ->Args({1341, 733})
    ->Args({2560, 1440})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
