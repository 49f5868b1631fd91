// A skinned panel holding 200 graphic children (bevels) repainted whole: every iteration
// invalidates the panel and paints it at once (its cache copied or rebuilt, the 200 children
// painted into its picture). The goal is under 5 ms per repaint. PANEL_BENCH_CHILDREN sets another child
// count.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "framework/vcl/forms.h"
#include "framework/vcl/panels.h"
#include "platform/win/winuser.h"
#include "skin/controls/panel.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"

namespace {

constexpr int kChildren = 200;
int Children() {
    const char* e = std::getenv("PANEL_BENCH_CHILDREN");
    return e != nullptr ? std::atoi(e) : kChildren;
}

void BM_PanelWithGraphicChildren(benchmark::State& state) {
    fw::InitApplicationObjects();
    skin::MessagesStartup();
    skin::TsSkinManager manager(nullptr);
    manager.SetSkinDirectory(std::string(QORVEL_SOURCE_DIR) + "/resources/skins");
    manager.SetSkinName("Daylight");
    manager.SetAllowGlowing(false);
    auto form = std::make_unique<fw::TForm>(nullptr);
    form->SetBounds(0, 0, 700, 520);
    auto* panel = new skin::TsPanel(form.get());
    panel->SetBounds(10, 10, 660, 460);
    panel->SetParent(form.get());
    for (int i = 0; i < Children(); ++i) {
        auto* bevel = new fw::TBevel(form.get());
        bevel->SetBounds(8 + (i % 10) * 64, 8 + (i / 10) * 22, 60, 18);
        bevel->SetParent(panel);
    }
    form->Show();
    win::loop::PumpPending();
    for (auto _ : state) {
        if (state.range(0) != 0) panel->SkinData()->BackgroundStale = true;
        win::RedrawWindow(panel->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
    }
    form.reset();
    skin::MessagesShutdown();
}

// Argument 0: the panel's cache is kept (a plain repaint); 1: it is rebuilt first (after a size or
// skin change).
BENCHMARK(BM_PanelWithGraphicChildren)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
