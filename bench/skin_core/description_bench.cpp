// Indexing a skin's description, the first step of every load from a folder or a packed file: the
// text of the sample skin's Options.dat (about a thousand values in sixty sections) made into the
// loader's index, and the look-ups that reading the section records makes of it. The counter
// per_value is the time per value line of the text.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "framework/rtl/sysutils.h"
#include "skin/core/description_index.h"

namespace {

std::string SampleDescription() {
    std::ifstream in(std::string(QORVEL_SOURCE_DIR) + "/resources/skins/Daylight/Options.dat",
                     std::ios::binary);
    return fw::DecodeText(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

int ValueLines(const skin::TDescriptionIndex& index) {
    int n = 0;
    for (int i = 0; i < index.SectionCount(); ++i) n += static_cast<int>(index.Keys(i).size());
    return n;
}

void BM_IndexDescription(benchmark::State& state) {
    const std::string text = SampleDescription();
    int values = 0;
    for (auto _ : state) {
        const skin::TDescriptionIndex index{std::string_view(text)};
        values = ValueLines(index);
        benchmark::DoNotOptimize(values);
    }
    if (values == 0) state.SkipWithError("the sample description has no values");
    state.counters["per_value"] = benchmark::Counter(
        values, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IndexDescription)->Unit(benchmark::kMicrosecond);

// Every section asked for every key any section has, by the key's number, and its integer read:
// what the section records' reading asks of the index, many times over.
void BM_ReadDescriptionIntegers(benchmark::State& state) {
    const std::string text = SampleDescription();
    const skin::TDescriptionIndex index{std::string_view(text)};
    std::vector<int> ids;
    for (int i = 0; i < index.SectionCount(); ++i)
        for (const std::string& key : index.Keys(i)) ids.push_back(index.KeyId(key));
    long sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < index.SectionCount(); ++i)
            for (int id : ids) sum += index.ReadInteger(i, id, -1);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["per_read"] =
        benchmark::Counter(static_cast<double>(ids.size()) * index.SectionCount(),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadDescriptionIntegers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
