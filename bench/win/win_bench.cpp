// Speed of the windowing layer: sending through subclass chains, a full repaint of a window with
// 100 children, repaint time against the number of controls, a fade frame against its pixel work,
// the window DCs of a hover sweep, and posting and dispatching messages.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win/presenter.h"
#include "platform/win/winuser.h"
#include "support/compare.h"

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
    // Against one 60 Hz frame: printed for the reader, never a failure (a loaded machine is slower).
    state.counters["frames_per_repaint"] = perRepaint / (1000.0 / 60.0);
    DestroyWindow(top);
}
BENCHMARK(BM_FullRepaintWith100Children)->Unit(benchmark::kMillisecond);

// A full repaint of a 1341x733 form holding `count` small bordered controls in a grid. The controls
// are the same size whatever their number (40 to a row, 16 rows fill the client area), so that two
// grids differ in the number of controls alone.
struct ControlGrid {
    HWND top = nullptr;
    explicit ControlGrid(int count) {
        Register("BenchGrid", PaintProc);
        top = CreateWindowEx(0, "BenchGrid", "Grid", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1341, 733,
                             nullptr, nullptr, nullptr, nullptr);
        const int cols = 40, cw = 1320 / cols, ch = 690 / 16;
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
// painted before timing, repaints in turn (bench/support/compare.h). Linear growth gives 4.
void BM_RepaintOf640Vs160Controls(benchmark::State& state) {
    ControlGrid small(160), large(640);
    bench::Comparison c;
    for (auto _ : state) c = bench::Compare([&] { large.Repaint(); }, [&] { small.Repaint(); }, {15, 3, 1});
    bench::Publish(state, c, "640", "160", "ratio_640_vs_160");
    bench::Print("repaint of 640 controls against 160", "640", "160", c, "(linear growth gives 4)");
}
BENCHMARK(BM_RepaintOf640Vs160Controls)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same with 16 forms alive, as in a program with many windows open: the two measured forms
// and 14 others of 160 controls each. A repaint touches only its own form's windows, so the ratio
// should stay near the one form's 4.
void BM_RepaintOf640Vs160ControlsAmong16Forms(benchmark::State& state) {
    ControlGrid small(160), large(640);
    std::vector<std::unique_ptr<ControlGrid>> others;
    for (int i = 0; i < 14; ++i) others.push_back(std::make_unique<ControlGrid>(160));
    bench::Comparison c;
    for (auto _ : state) c = bench::Compare([&] { large.Repaint(); }, [&] { small.Repaint(); }, {15, 3, 1});
    bench::Publish(state, c, "640", "160", "ratio_640_vs_160");
    bench::Print("repaint of 640 controls against 160, 16 forms alive", "640", "160", c,
                 "(goal: ratio at most 4.5)");
}
BENCHMARK(BM_RepaintOf640Vs160ControlsAmong16Forms)->Unit(benchmark::kMillisecond)->Iterations(1);

// A 32-bit top-down bitmap selected into a memory DC.
struct Dib {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    std::uint32_t* px = nullptr;
    Dib(int w, int h, std::uint32_t fill, bool topDown = true) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = topDown ? -h : h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        px = static_cast<std::uint32_t*>(bits);
        std::fill(px, px + static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill);
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bmp);
    }
    ~Dib() {
        DeleteDC(dc);
        DeleteObject(bmp);
    }
};

// One frame of a title button's fade (44x36) over a 1341x733 form, as the fade does it: the
// frame's picture handed to its layered window with the screen DC. Against the frame's own pixel
// work: the same picture alpha-blended onto a bitmap of its size. Both sides run once before
// timing, then alternate.
void BM_FadeFrameVsBlendingItsPixels(benchmark::State& state) {
    constexpr int kW = 44, kH = 36;
    Register("BenchFadeForm", PaintProc);
    HWND form = CreateWindowEx(0, "BenchFadeForm", "Form", WS_OVERLAPPEDWINDOW, 0, 0, 1341, 733, nullptr,
                               nullptr, nullptr, nullptr);
    ShowWindow(form, SW_SHOW);
    UpdateWindow(form);
    HWND fade = CreateWindowEx(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE, "BenchFadeForm", "",
                               WS_POPUP, 1200, 4, kW, kH, nullptr, nullptr, nullptr, nullptr);
    Dib picture(kW, kH, 0x80402010u), target(kW, kH, 0xFF808080u);
    int alpha = 0;
    auto frame = [&] {
        alpha = (alpha + 16) & 255;
        POINT pos{1200, 4}, src{0, 0};
        SIZE size{kW, kH};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), AC_SRC_ALPHA};
        HDC screen = GetDC(nullptr);
        UpdateLayeredWindow(fade, screen, &pos, &size, picture.dc, &src, 0, &blend, ULW_ALPHA);
        ReleaseDC(nullptr, screen);
        ShowWindow(fade, SW_SHOWNOACTIVATE);
    };
    auto pixels = [&] {
        BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), AC_SRC_ALPHA};
        AlphaBlend(target.dc, 0, 0, kW, kH, picture.dc, 0, 0, kW, kH, blend);
        benchmark::DoNotOptimize(target.px[0]);
    };
    bench::Comparison c;
    for (auto _ : state) c = bench::Compare(frame, pixels, {15, 200, 1});
    bench::Publish(state, c, "frame", "blend", "frame_vs_blend");
    bench::Print("title-button fade frame against blending its pixels", "frame", "blend", c);
    DestroyWindow(fade);
    DestroyWindow(form);
}
BENCHMARK(BM_FadeFrameVsBlendingItsPixels)->Unit(benchmark::kMillisecond)->Iterations(1);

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

// The window DCs of a hover sweep across a form of 200 skinned controls, the controls left out:
// each child of a 1012x668 form gets its kept 92x24 picture (a bottom-up bitmap of its own, as a
// control keeps it) copied on through a window DC, as at the mouse's entry and again at its leave;
// every other child also its 2-pixel border in four strips through another DC. The presenter takes
// the screen's changed area once a sweep. Per sweep.
void BM_HoverRepaintsThroughWindowDCs(benchmark::State& state) {
    Register("BenchHover", BaseProc);
    HWND top = CreateWindowEx(0, "BenchHover", "Hover", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 1012, 668, nullptr,
                              nullptr, nullptr, nullptr);
    constexpr int kCount = 200, kCols = 10, kW = 92, kH = 24, kBorder = 2;
    std::vector<HWND> kids;
    std::vector<std::unique_ptr<Dib>> kept;
    for (int i = 0; i < kCount; ++i) {
        kids.push_back(CreateWindowEx(0, "BenchHover", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                                      4 + (i % kCols) * 100, 4 + (i / kCols) * 32, kW, kH, top, nullptr,
                                      nullptr, nullptr));
        kept.push_back(std::make_unique<Dib>(kW, kH, 0x00102030u + static_cast<std::uint32_t>(i), false));
    }
    ShowWindow(top, SW_SHOWNA);
    UpdateWindow(top);
    auto blit = [&](int i, bool border) {
        HDC dc = GetWindowDC(kids[static_cast<std::size_t>(i)]);
        HDC src = kept[static_cast<std::size_t>(i)]->dc;
        if (!border) {
            BitBlt(dc, 0, 0, kW, kH, src, 0, 0, SRCCOPY);
        } else {
            BitBlt(dc, 0, 0, kBorder, kH, src, 0, 0, SRCCOPY);
            BitBlt(dc, kBorder, 0, kW - kBorder, kBorder, src, kBorder, 0, SRCCOPY);
            BitBlt(dc, kW - kBorder, kBorder, kBorder, kH - kBorder, src, kW - kBorder, kBorder, SRCCOPY);
            BitBlt(dc, kBorder, kH - kBorder, kW - 2 * kBorder, kBorder, src, kBorder, kH - kBorder, SRCCOPY);
        }
        ReleaseDC(kids[static_cast<std::size_t>(i)], dc);
    };
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            blit(i, false);
            if (i % 2 == 1) blit(i, true);
            if (i > 0) blit(i - 1, false);
        }
        benchmark::DoNotOptimize(presenter::TakeDirtyRects());
    }
    kept.clear();
    DestroyWindow(top);
}
BENCHMARK(BM_HoverRepaintsThroughWindowDCs)->Unit(benchmark::kMicrosecond);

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
