// Repaint time against the number of controls on a skinned form: a form of 640 buttons and edits
// against one of 160, repainted whole (frame and every control, through the message loop) in turn
// (bench/support/compare.h), with only the two forms alive and with 16 forms alive (14 more of 160 controls
// each), as in a program with many windows open. A repaint touches only its own form's windows, so the ratio
// should stay near 4 however many forms are alive. Printed per case: each side's median time per
// repaint and the median ratio (640 / 160) with its spread.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"
#include "platform/win/winuser.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/skin_provider.h"
#include "support/compare.h"
#include "tools/skintool/sample_form.h"

namespace {

// A skinned 1341x733 form holding `count` buttons and edits in a grid of 40 columns, the cells
// shrinking to fit the client area.
std::unique_ptr<fw::TForm> MakeGridForm(int count) {
    auto form = std::make_unique<fw::TForm>(fw::Application);
    form->SetBorderStyle(fw::bsSizeable);
    form->SetBounds(40, 30, 1341, 733);
    form->SetCaption("Grid of " + std::to_string(count));
    const int cols = 40, rows = (count + cols - 1) / cols;
    const int cw = 1300 / cols, ch = std::max(6, 660 / rows);
    for (int i = 0; i < count; ++i) {
        const int x = 4 + (i % cols) * cw, y = 4 + (i / cols) * ch;
        fw::TWinControl* c = nullptr;
        if ((i & 1) == 0) {
            auto* b = new fw::TButton(form.get());
            b->SetCaption(std::to_string(i + 1));
            c = b;
        } else {
            auto* e = new fw::TEdit(form.get());
            e->SetText(std::to_string(i + 1));
            c = e;
        }
        c->SetParent(form.get());
        c->SetBounds(x, y, cw - 2, ch - 2);
    }
    form->HandleNeeded();
    new skin::TsSkinProvider(form.get());
    form->Show();
    return form;
}

// The whole form invalidated, then painted through the message loop as a program's repaint is:
// one paint message per window, each found among the program's windows.
void Repaint(fw::TForm* form) {
    win::RedrawWindow(form->Handle(), nullptr, nullptr,
                      win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN);
    win::loop::PumpPending();
}

void BM_RepaintOf640Vs160SkinnedControls(benchmark::State& state) {
    const int formsAlive = static_cast<int>(state.range(0));
    skin::TsSkinManager manager(nullptr);
    skintool::RegisterSampleClasses(manager);
    manager.SetSkinDirectory(std::string(QORVEL_SOURCE_DIR) + "/resources/skins");
    manager.SetSkinName("Daylight");
    std::unique_ptr<fw::TForm> small = MakeGridForm(160), large = MakeGridForm(640);
    std::vector<std::unique_ptr<fw::TForm>> others;
    for (int i = 2; i < formsAlive; ++i) others.push_back(MakeGridForm(160));
    win::loop::PumpPending();
    bench::Comparison c;
    for (auto _ : state)
        c = bench::Compare([&] { Repaint(large.get()); }, [&] { Repaint(small.get()); }, {15, 3, 1});
    bench::Publish(state, c, "640", "160", "ratio_640_vs_160");
    const std::string what =
        "skinned repaint of 640 controls against 160, " + std::to_string(formsAlive) + " forms alive";
    bench::Print(what.c_str(), "640", "160", c, "(goal: ratio at most 4.5)");
}
BENCHMARK(BM_RepaintOf640Vs160SkinnedControls)->Arg(2)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
