// Comparing two sides fairly in one process: the same warm-up for both, then short blocks of A and
// B in turn (A B, B A, A B, ...), so that a change in the machine's load falls on both sides of a
// round alike. The result is the median of the rounds' ratios (A / B) with their spread, and each
// side's median time per call beside it, so that a ratio is never read without its absolute times.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace bench {

struct CompareOptions {
    int Rounds = 15;        // rounds of one block per side
    int CallsPerBlock = 3;  // calls timed together in one block
    int WarmUpCalls = 2;    // untimed calls per side before the first round
    // Time each block by the processor time of the calling thread (its own and the system's work
    // for it) instead of the clock: for work done wholly in that thread without waiting, so that
    // the time the machine's other work takes the processor away is counted on neither side.
    bool ThreadTime = false;
};

struct Comparison {
    double AMs = 0, BMs = 0;                       // median time of one call per side
    double Ratio = 0, RatioMin = 0, RatioMax = 0;  // median, least and largest of the rounds' A / B
    int Rounds = 0;
};

namespace detail {

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 != 0 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The processor time the calling thread has used, in milliseconds.
inline double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

template <class F>
double BlockMs(F& f, int calls, bool threadTime = false) {
    if (threadTime) {
        const double t0 = ThreadMs();
        for (int i = 0; i < calls; ++i) f();
        return (ThreadMs() - t0) / calls;
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) f();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count() / calls;
}

}  // namespace detail

// The mean of `calls` calls of f, each of which returns its own time in milliseconds.
template <class F>
double ReportedMs(F&& f, int calls) {
    double sum = 0;
    for (int i = 0; i < calls; ++i) sum += f();
    return sum / calls;
}

// The comparison of rounds already taken: as[i] and bs[i] are the two sides' times per call in round
// i, taken in turn (for work whose one call yields several measures, such as a program's start
// until its window maps and until its contents show).
inline Comparison FromRounds(const std::vector<double>& as, const std::vector<double>& bs) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < as.size() && i < bs.size(); ++i)
        if (bs[i] > 0) ratios.push_back(as[i] / bs[i]);
    Comparison c;
    c.Rounds = static_cast<int>(std::min(as.size(), bs.size()));
    c.AMs = detail::Median(as);
    c.BMs = detail::Median(bs);
    c.Ratio = detail::Median(ratios);
    if (!ratios.empty()) {
        const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
        c.RatioMin = *lo;
        c.RatioMax = *hi;
    }
    return c;
}

namespace detail {

// The rounds themselves: blockA() and blockB() each run one block and return its time per call.
template <class BlockA, class BlockB>
Comparison InTurn(BlockA&& blockA, BlockB&& blockB, int rounds) {
    std::vector<double> as, bs;
    for (int r = 0; r < std::max(rounds, 1); ++r) {
        if (r % 2 == 0) {
            as.push_back(blockA());
            bs.push_back(blockB());
        } else {
            bs.push_back(blockB());
            as.push_back(blockA());
        }
    }
    return FromRounds(as, bs);
}

}  // namespace detail

// Runs A and B in turn as described above and returns the comparison of A against B, timing each
// block of calls as a whole.
template <class A, class B>
Comparison Compare(A&& a, B&& b, const CompareOptions& o = {}) {
    for (int i = 0; i < o.WarmUpCalls; ++i) {
        a();
        b();
    }
    const int calls = std::max(o.CallsPerBlock, 1);
    return detail::InTurn([&] { return detail::BlockMs(a, calls, o.ThreadTime); },
                          [&] { return detail::BlockMs(b, calls, o.ThreadTime); }, o.Rounds);
}

// The same for sides that time themselves: each call returns its own time in milliseconds (for work
// whose measured part is only a piece of the call, such as a program's start until its window).
template <class A, class B>
Comparison CompareReported(A&& a, B&& b, const CompareOptions& o = {}) {
    for (int i = 0; i < o.WarmUpCalls; ++i) {
        a();
        b();
    }
    const int calls = std::max(o.CallsPerBlock, 1);
    return detail::InTurn([&] { return ReportedMs(a, calls); }, [&] { return ReportedMs(b, calls); },
                          o.Rounds);
}

// The same for sides that run their blocks themselves: blockA() and blockB() each run one block
// and return its time per call in milliseconds (for work whose cost shows only over a whole block,
// such as requests to a server that one round trip at the block's end waits for). No warm-up: the
// caller warms both sides up first.
template <class BlockA, class BlockB>
Comparison CompareBlocks(BlockA&& blockA, BlockB&& blockB, int rounds) {
    return detail::InTurn(blockA, blockB, rounds);
}

// Sets the comparison as the benchmark's counters: <a>_ms, <b>_ms, <ratio>, <ratio>_min, <ratio>_max.
inline void Publish(benchmark::State& state, const Comparison& c, const std::string& aName,
                    const std::string& bName, const std::string& ratioName) {
    state.counters[aName + "_ms"] = c.AMs;
    state.counters[bName + "_ms"] = c.BMs;
    state.counters[ratioName] = c.Ratio;
    state.counters[ratioName + "_min"] = c.RatioMin;
    state.counters[ratioName + "_max"] = c.RatioMax;
}

// A time for a reader: milliseconds, or microseconds below one millisecond.
inline std::string FormatMs(double ms) {
    char text[32];
    if (ms < 1)
        std::snprintf(text, sizeof text, "%.2f us", ms * 1000);
    else
        std::snprintf(text, sizeof text, "%.2f ms", ms);
    return text;
}

// One line for a reader: "<what>: A 12.30 ms, B 8.10 ms, ratio 1.52 (1.40-1.71, 15 rounds) <goal>".
inline void Print(const char* what, const char* aName, const char* bName, const Comparison& c,
                  const char* goal = "") {
    std::printf("%s: %s %s, %s %s, ratio %.2f (%.2f-%.2f, %d rounds)%s%s\n", what, aName,
                FormatMs(c.AMs).c_str(), bName, FormatMs(c.BMs).c_str(), c.Ratio, c.RatioMin, c.RatioMax,
                c.Rounds, *goal != 0 ? " " : "", goal);
    std::fflush(stdout);
}

}  // namespace bench
