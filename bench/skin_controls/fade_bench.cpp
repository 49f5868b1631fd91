// Twenty skinned buttons fading at once with the complete skin: every iteration is one 10 ms tick
// of the manual clock, in which each button's fade timer paints its blended frame onto its window
// (a button whose fade has ended starts the next one outside the timed part).
// Prints the wall time per tick and its share of the tick's 10 ms of real time (one core). Hover
// glows are switched off: they are windows of their own, shown once per hover, not fade frames.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "framework/vcl/forms.h"
#include "platform/sys/clock.h"
#include "platform/win/winuser.h"
#include "skin/controls/fade.h"
#include "skin/controls/skinned_button.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"

namespace {

constexpr int kButtons = 20, kTickMs = 10;

void BM_FadeTwentyButtons(benchmark::State& state) {
    fw::InitApplicationObjects();
    skin::MessagesStartup();
    win::clock::ScopedManualClock clock;
    skin::TsSkinManager manager(nullptr);
    manager.SetSkinDirectory(std::string(QORVEL_SOURCE_DIR) + "/resources/skins");
    manager.SetSkinName("Daylight");
    // The hover glow is an effect of its own (a layered window per button), not part of fading.
    manager.SetAllowGlowing(false);
    auto form = std::make_unique<fw::TForm>(nullptr);
    form->SetBounds(0, 0, 560, 260);
    std::vector<skin::TsButton*> buttons;
    for (int i = 0; i < kButtons; ++i) {
        auto* b = new skin::TsButton(form.get());
        b->SetBounds(10 + (i % 5) * 108, 10 + (i / 5) * 60, 100, 40);
        b->SetCaption("Канал " + std::to_string(i + 1));
        b->SetParent(form.get());
        buttons.push_back(b);
    }
    form->Show();
    win::loop::PumpPending();
    std::int64_t ticks = 0;
    double ms = 0;
    for (auto _ : state) {
        // A button whose fade ended starts the next one (a state change, not timed: the new image
        // is built once per change, the frames are what fading costs).
        state.PauseTiming();
        for (skin::TsButton* b : buttons) {
            if (b->FadeTimer() != nullptr) continue;
            skin::TsCommonData* data = b->SkinData();
            data->Hovered = !data->Hovered;
            data->BackgroundStale = false;
            skin::DoChangePaint(b->Core().FadeTimer, data, false, true, skin::fdUp);
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        clock.clock().Advance(kTickMs);
        win::loop::PumpPending();
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++ticks;
    }
    const double perTick = ticks > 0 ? ms / static_cast<double>(ticks) : 0;
    state.counters["ms_per_tick"] = perTick;
    state.counters["core_percent"] = perTick / kTickMs * 100.0;
    form.reset();
    skin::MessagesShutdown();
}

BENCHMARK(BM_FadeTwentyButtons)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
