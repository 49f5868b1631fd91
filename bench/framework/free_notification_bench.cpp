// Many components linked to one for free notification (FreeNotification), as controls that share
// one image list or one skin manager are: making the links, then freeing the linked components in
// the order they were made (each takes its link out of the shared one's list), and freeing the
// shared one while every link stands (it tells each of them). The time per link (Complexity) stays
// flat as the links grow. Goal: 40,000 links made in well under a second, and freed so either way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/rtl/classes.h"

namespace {

std::vector<std::unique_ptr<fw::TComponent>> Spokes(int n) {
    std::vector<std::unique_ptr<fw::TComponent>> spokes;
    spokes.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) spokes.push_back(std::make_unique<fw::TComponent>(nullptr));
    return spokes;
}

void BM_MakeLinks(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto hub = std::make_unique<fw::TComponent>(nullptr);
        auto spokes = Spokes(n);
        state.ResumeTiming();
        for (auto& s : spokes) s->FreeNotification(hub.get());
        state.PauseTiming();
        spokes.clear();
        hub.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

void BM_FreeLinkedInOrder(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto hub = std::make_unique<fw::TComponent>(nullptr);
        auto spokes = Spokes(n);
        for (auto& s : spokes) s->FreeNotification(hub.get());
        state.ResumeTiming();
        for (auto& s : spokes) s.reset();
        state.PauseTiming();
        hub.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

void BM_FreeSharedOne(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto hub = std::make_unique<fw::TComponent>(nullptr);
        auto spokes = Spokes(n);
        for (auto& s : spokes) s->FreeNotification(hub.get());
        state.ResumeTiming();
        hub.reset();
        state.PauseTiming();
        spokes.clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

// Each count five times: the median with the least and the largest time.
void Rows(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
    b->Repetitions(5)->ReportAggregatesOnly(true);
    b->ComputeStatistics("min",
                         [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics("max",
                         [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

}  // namespace

BENCHMARK(BM_MakeLinks)->Apply(Rows);
BENCHMARK(BM_FreeLinkedInOrder)->Apply(Rows);
BENCHMARK(BM_FreeSharedOne)->Apply(Rows);

BENCHMARK_MAIN();
