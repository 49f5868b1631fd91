// How the cost of a skin built against the skin tool grows with its size: each shape is checked (as
// `skintool check` does) and loaded at two sizes, the larger twice the smaller, in turn in one
// process (bench/support/compare.h), timed by the thread's processor time. Every size stays within
// what a description may hold (4 MB). A growth near 2 is linear; near 4 the cost grows with the
// square of the size. The shapes:
//   chain    - sections each of which inherits from the next (PARENTCLASS);
//   ring     - the same, the last inheriting from the first;
//   name     - one unknown section with a very long name;
//   keys     - one section with very many keys.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/compare.h"
#include "skin/core/message_dlg.h"
#include "skin/core/skin_manager.h"
#include "tests/support/temp_folder.h"
#include "tools/skintool/check.h"

namespace {

std::string Chain(int n, bool ring) {
    std::string d = "[GLOBALINFO]\nVERSION=7\n";
    for (int i = 0; i < n; ++i) {
        d += "[S" + std::to_string(i) + "]\n";
        if (ring || i + 1 < n) d += "PARENTCLASS=S" + std::to_string((i + 1) % n) + "\n";
    }
    return d;
}

std::string LongName(int megabytes) {
    return "[GLOBALINFO]\nVERSION=7\n[" + std::string(static_cast<std::size_t>(megabytes) << 20, 'Q') +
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

void Growth(benchmark::State& state, const char* what, const std::string& small, const std::string& large) {
    qorvel::test::TempFolder dir("hostile-growth");
    dir.Write("Small/Options.dat", small);
    dir.Write("Large/Options.dat", large);
    skin::SetSkinNoticeHandler([](int, const std::string&) {});
    skin::SetMessageDlgHandler([](const std::string&, skin::TMsgDlgType, skin::TMsgDlgButtons, int) {
        return static_cast<int>(skin::mrOk);
    });
    bench::CompareOptions o;
    o.Rounds = 5;
    o.CallsPerBlock = 1;
    o.WarmUpCalls = 1;
    o.ThreadTime = true;  // the work is the calling thread's alone
    for (auto _ : state) {
        const bench::Comparison c =
            bench::Compare([&] { CheckAndLoad(dir, "Large"); }, [&] { CheckAndLoad(dir, "Small"); }, o);
        bench::Publish(state, c, "twice_as_large", "small", "growth");
        bench::Print(what, "twice as large", "small", c, "(linear: 2, quadratic: 4)");
    }
}

void BM_ParentChain(benchmark::State& state) {
    Growth(state, "a PARENTCLASS chain of 10,000 / 20,000 sections", Chain(10000, false),
           Chain(20000, false));
}
BENCHMARK(BM_ParentChain)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ParentRing(benchmark::State& state) {
    Growth(state, "a PARENTCLASS ring of 10,000 / 20,000 sections", Chain(10000, true), Chain(20000, true));
}
BENCHMARK(BM_ParentRing)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LongSectionName(benchmark::State& state) {
    Growth(state, "an unknown section named by 1 / 2 MB", LongName(1), LongName(2));
}
BENCHMARK(BM_LongSectionName)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ManyKeys(benchmark::State& state) {
    Growth(state, "one section of 150,000 / 300,000 keys", Keys(150000), Keys(300000));
}
BENCHMARK(BM_ManyKeys)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
