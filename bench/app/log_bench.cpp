// The protocol log: the cost of appending one logged frame to the log memo (a multi-line edit
// with a vertical scroll bar and word wrap, as in the main window) when the memo holds 1, 100 or
// 1000 lines already. The emulator appends two lines per request, so this cost must not grow with
// the lines above.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"
#include "platform/win/winuser.h"

namespace {

const std::string kLine =
    "Длина=08 50 04 00 03 00 2a 1c 41 Длина=89 50 04 54 f3 33 44 29 00 00 44 ff 00 00 00 00 00 00 00 00";

void BM_AppendLogLine(benchmark::State& state) {
    fw::InitApplicationObjects();
    auto form = std::make_unique<fw::TForm>(nullptr);
    form->SetBounds(0, 0, 1100, 400);
    auto* memo = new fw::TMemo(form.get());
    memo->SetParent(form.get());
    memo->SetBounds(1, 1, 1000, 160);
    memo->SetScrollBars(fw::ssVertical);
    form->Show();
    const int lines = static_cast<int>(state.range(0));
    std::string start;
    for (int i = 0; i < lines; ++i) start += kLine + "\r\n";
    int added = 0;
    memo->Lines()->SetText(start);
    for (auto _ : state) {
        if (added == 64) {  // back to the given number of lines
            state.PauseTiming();
            memo->Lines()->SetText(start);
            added = 0;
            state.ResumeTiming();
        }
        memo->Lines()->Add(kLine);
        win::UpdateWindow(memo->Handle());
        ++added;
    }
    form.reset();
}
BENCHMARK(BM_AppendLogLine)->Arg(1)->Arg(100)->Arg(1000)->ArgName("lines")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
