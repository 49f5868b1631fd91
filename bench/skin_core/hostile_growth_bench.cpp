// How the cost of a skin built against the skin tool grows with its size: each shape is checked (as
// `skintool check` does) and loaded at two sizes, the larger four times the smaller, in turn in one
// process (bench/support/compare.h), timed by the thread's processor time. Every size stays within
// what a description may hold (4 MB, 32,767 sections). A growth near 4 is linear (below it, the part
// of the cost that does not grow with the size shows); near 16 the cost grows with the square of the
// size: four times the size keeps the two far apart even where a loaded machine spreads the rounds.
// The line also gives the cost per unit of size (section, key, byte) of the larger side against the
// smaller: 1 linear, 4 quadratic. The shapes:
//   chain    - sections each of which inherits from the next (PARENTCLASS);
//   ring     - the same, the last inheriting from the first;
//   name     - one unknown section with a very long name;
//   keys     - one section with very many keys.
// Beside them, the time a description with more sections than a skin may hold takes to be refused.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/compare.h"
#include "skin/core/message_dlg.h"
#include "skin/core/skin_manager.h"
#include "tests/support/temp_folder.h"
#include "tools/skintool/check.h"

namespace {

// How much larger the larger side is.
constexpr int kFactor = 4;

std::string Chain(int n, bool ring) {
    std::string d = "[GLOBALINFO]\nVERSION=7\n";
    for (int i = 0; i < n; ++i) {
        d += "[S" + std::to_string(i) + "]\n";
        if (ring || i + 1 < n) d += "PARENTCLASS=S" + std::to_string((i + 1) % n) + "\n";
    }
    return d;
}

std::string LongName(int kilobytes) {
    return "[GLOBALINFO]\nVERSION=7\n[" + std::string(static_cast<std::size_t>(kilobytes) << 10, 'Q') +
           "]\nCOLOR=0\n";
}

std::string Keys(int n) {
    std::string d = "[GLOBALINFO]\nVERSION=7\n[FORM]\n";
    for (int i = 0; i < n; ++i) d += "k" + std::to_string(i) + "=\n";
    return d;
}

// Checks and loads the skin folder `name` of the folder.
void CheckAndLoad(const qorvel::test::TempFolder& dir, const std::string& name) {
    skintool::SkinSource source;
    std::string error;
    if (!skintool::ResolveSkin(dir / name, source, error)) return;
    std::vector<std::string> notices;
    skintool::CheckSkin(source, notices, error);
    skin::TsSkinManager manager(nullptr);
    skintool::LoadSkin(source, manager);
    benchmark::DoNotOptimize(notices.size());
}

// The library's notices and message boxes are dropped.
void Quiet() {
    skin::SetSkinNoticeHandler([](int, const std::string&) {});
    skin::SetMessageDlgHandler([](const std::string&, skin::TMsgDlgType, skin::TMsgDlgButtons, int) {
        return static_cast<int>(skin::mrOk);
    });
}

void Growth(benchmark::State& state, const char* what, const std::string& small, const std::string& large) {
    qorvel::test::TempFolder dir("hostile-growth");
    dir.Write("Small/Options.dat", small);
    dir.Write("Large/Options.dat", large);
    Quiet();
    bench::CompareOptions o;
    o.Rounds = 11;
    o.CallsPerBlock = 1;
    o.WarmUpCalls = 1;
    o.ThreadTime = true;  // the work is the calling thread's alone
    for (auto _ : state) {
        const bench::Comparison c =
            bench::Compare([&] { CheckAndLoad(dir, "Large"); }, [&] { CheckAndLoad(dir, "Small"); }, o);
        bench::Publish(state, c, "four_times_as_large", "small", "growth");
        state.counters["cost_per_unit"] = c.Ratio / kFactor;
        char goal[160];
        std::snprintf(goal, sizeof goal,
                      "(linear: %d, quadratic: %d); cost per unit %.2f (%.2f-%.2f) times the small side's "
                      "(linear: 1, quadratic: %d)",
                      kFactor, kFactor * kFactor, c.Ratio / kFactor, c.RatioMin / kFactor,
                      c.RatioMax / kFactor, kFactor);
        bench::Print(what, "four times as large", "small", c, goal);
    }
}

void BM_ParentChain(benchmark::State& state) {
    Growth(state, "a PARENTCLASS chain of 7,500 / 30,000 sections", Chain(7500, false), Chain(30000, false));
}
BENCHMARK(BM_ParentChain)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ParentRing(benchmark::State& state) {
    Growth(state, "a PARENTCLASS ring of 7,500 / 30,000 sections", Chain(7500, true), Chain(30000, true));
}
BENCHMARK(BM_ParentRing)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LongSectionName(benchmark::State& state) {
    Growth(state, "an unknown section named by 0.75 / 3 MB", LongName(768), LongName(3072));
}
BENCHMARK(BM_LongSectionName)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ManyKeys(benchmark::State& state) {
    Growth(state, "one section of 75,000 / 300,000 keys", Keys(75000), Keys(300000));
}
BENCHMARK(BM_ManyKeys)->Unit(benchmark::kMillisecond)->Iterations(1);

// A description of 400,000 empty sections (3.9 MB, within the size a description may have) holds
// more sections than a skin may: the check and the load refuse it, each at once. Five runs, the
// median with the least and the largest time. Goal: well under a second.
void BM_TooManySections(benchmark::State& state) {
    qorvel::test::TempFolder dir("hostile-sections");
    std::string d = "[GLOBALINFO]\nVERSION=7\n";
    for (int i = 0; i < 400000; ++i) d += "[S" + std::to_string(i) + "]\n";
    dir.Write("Many/Options.dat", d);
    Quiet();
    for (auto _ : state) CheckAndLoad(dir, "Many");
}
BENCHMARK(BM_TooManySections)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min",
                        [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max",
                        [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

}  // namespace

BENCHMARK_MAIN();
