// Speed of the windowing layer: sending through subclass chains, a full repaint of a window with
// 100 children, repaint time against the number of controls, and posting and dispatching messages.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/win/winuser.h"

using namespace win;

namespace {

LRESULT BaseProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER) return static_cast<LRESULT>(w + 1);
    return DefWindowProc(h, m, w, l);
}

LRESULT PaintProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        FillRect(dc, &rc, reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_BTNFACE + 1)));
        MoveToEx(dc, 0, 0, nullptr);
        LineTo(dc, rc.right, rc.bottom);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

void Register(const char* name, WNDPROC proc) {
    WNDCLASSEX wc;
    wc.lpszClassName = name;
    wc.lpfnWndProc = proc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
    RegisterClassEx(&wc);
}

void BM_SendThroughThreeSubclasses(benchmark::State& state) {
    Register("BenchBase", BaseProc);
    HWND h = CreateWindowEx(0, "BenchBase", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    WNDPROC prev[3];
    WNDPROC mine[3];
    for (int i = 0; i < 3; ++i) {
        WNDPROC* p = &prev[i];
        mine[i] =
            MakeWndProc([p](HWND hw, UINT m, WPARAM w, LPARAM l) { return CallWindowProc(*p, hw, m, w, l); });
        prev[i] = SetWindowProc(h, mine[i]);
    }
    WPARAM i = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(SendMessage(h, WM_USER, i++, 0));
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    state.counters["ns_per_message"] =
        ns / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    DestroyWindow(h);
    for (auto& m : mine) RetireWndProc(m, nullptr);
}
BENCHMARK(BM_SendThroughThreeSubclasses);

void BM_FullRepaintWith100Children(benchmark::State& state) {
    Register("BenchPaint", PaintProc);
    HWND top = CreateWindowEx(0, "BenchPaint", "Repaint", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1341,
                              733, nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < 100; ++i) {
        int x = (i % 10) * 130 + 5, y = (i / 10) * 68 + 5;
        CreateWindowEx(0, "BenchPaint", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPSIBLINGS, x, y, 120,
                       60, top, nullptr, nullptr, nullptr);
    }
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        RedrawWindow(top, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    double perRepaint = ms / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["ms_per_repaint"] = perRepaint;
    // A full repaint has one 60 Hz frame.
    if (perRepaint >= 16.0) state.SkipWithError("a full repaint takes longer than one 60 Hz frame (16 ms)");
    DestroyWindow(top);
}
BENCHMARK(BM_FullRepaintWith100Children)->Unit(benchmark::kMillisecond);

// A full repaint of a 1341x733 form holding `count` small bordered controls in a grid.
struct ControlGrid {
    HWND top = nullptr;
    explicit ControlGrid(int count) {
        Register("BenchGrid", PaintProc);
        top = CreateWindowEx(0, "BenchGrid", "Grid", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1341, 733,
                             nullptr, nullptr, nullptr, nullptr);
        // 40 columns; rows as many as needed, cells shrinking to fit the client area.
        int cols = 40, rows = (count + cols - 1) / cols;
        int cw = 1320 / cols, ch = std::max(4, 690 / rows);
        for (int i = 0; i < count; ++i)
            CreateWindowEx(0, "BenchGrid", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPSIBLINGS,
                           (i % cols) * cw, (i / cols) * ch, cw - 2, ch - 2, top, nullptr, nullptr, nullptr);
        ShowWindow(top, SW_SHOW);
        UpdateWindow(top);
    }
    ~ControlGrid() { DestroyWindow(top); }
    void Repaint() const {
        RedrawWindow(top, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
};

// Repaint time against the number of controls: 640 controls against 160, both forms built and
// painted once before timing, repaints interleaved. Linear growth gives 4.
void BM_RepaintOf640Vs160Controls(benchmark::State& state) {
    ControlGrid small(160), large(640);
    small.Repaint();
    large.Repaint();
    double tSmall = 0, tLarge = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        small.Repaint();
        auto t1 = std::chrono::steady_clock::now();
        large.Repaint();
        auto t2 = std::chrono::steady_clock::now();
        tSmall += std::chrono::duration<double, std::milli>(t1 - t0).count();
        tLarge += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    double n = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["ms_160"] = tSmall / n;
    state.counters["ms_640"] = tLarge / n;
    state.counters["ratio_640_vs_160"] = tSmall > 0 ? tLarge / tSmall : 0;
}
BENCHMARK(BM_RepaintOf640Vs160Controls)->Unit(benchmark::kMillisecond);

// A small repaint of a captioned window's frame (caption text, buttons, borders), as an
// activation change or a title update causes.
void BM_FramePaintOfASmallWindow(benchmark::State& state) {
    Register("BenchFrame", PaintProc);
    HWND top = CreateWindowEx(0, "BenchFrame", "Эмулятор протокола", WS_OVERLAPPEDWINDOW, 0, 0, 300, 120,
                              nullptr, nullptr, nullptr, nullptr);
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    for (auto _ : state)
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_NOERASE);
    DestroyWindow(top);
}
BENCHMARK(BM_FramePaintOfASmallWindow)->Unit(benchmark::kMicrosecond);

// A screen DC taken and given back while no window changes, as text measuring does: nothing is
// composed again.
void BM_ScreenDCWhileNothingChanges(benchmark::State& state) {
    Register("BenchScreen", PaintProc);
    HWND top = CreateWindowEx(0, "BenchScreen", "Screen", WS_OVERLAPPEDWINDOW, 0, 0, 1341, 733, nullptr,
                              nullptr, nullptr, nullptr);
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    for (auto _ : state) {
        HDC dc = GetDC(nullptr);
        benchmark::DoNotOptimize(dc);
        ReleaseDC(nullptr, dc);
    }
    DestroyWindow(top);
}
BENCHMARK(BM_ScreenDCWhileNothingChanges)->Unit(benchmark::kMicrosecond);

void BM_PostAndDispatch100000(benchmark::State& state) {
    Register("BenchBase", BaseProc);
    HWND h = CreateWindowEx(0, "BenchBase", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) PostMessage(h, WM_USER, static_cast<WPARAM>(i), 0);
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    }
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    state.counters["ns_per_message"] =
        ns / (100000.0 * static_cast<double>(std::max<std::int64_t>(state.iterations(), 1)));
    DestroyWindow(h);
}
BENCHMARK(BM_PostAndDispatch100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
