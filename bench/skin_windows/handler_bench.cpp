// A window of 100 standard controls (push buttons, check boxes, radio buttons, statics, group
// boxes, up-down controls and track bars) repainted whole, each control skinned by its window
// handler (the complete skin) and, in the same run, unskinned; prints both times per repaint and
// their ratio (skinned / unskinned).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "platform/controls/button.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/static.h"
#include "platform/controls/trackbar.h"
#include "platform/win/winuser.h"
#include "skin/core/skin_manager.h"
#include "skin/windows/btn_wnd.h"
#include "skin/windows/check_wnd.h"
#include "skin/windows/spin_wnd.h"
#include "skin/windows/static_wnd.h"

namespace {

// Builds a host window with a grid of child controls, attaches skin handlers to them in one of two
// runs, and forces full synchronous repaints in the benchmark loop. Run does this for both cases
// and stores the mean time per repaint in a global. main reads the two globals after the
// benchmarks have finished and prints the ratio. Each call of Run makes its own manager and host,
// so nothing of the window is carried from one run to the next.
constexpr int kControls = 100, kColumns = 10;
// Zero means that the benchmark has not run. The library may call a benchmark several times while
// it looks for an iteration count; each call overwrites the value, so the last one stays.
double gSkinnedMs = 0, gPlainMs = 0;

win::LRESULT HostProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
    return win::DefWindowProc(h, m, w, l);
}

struct Host {
    win::HWND window = nullptr;
    std::vector<skin::TmvMainWnd*> handlers;
    // The handlers go first, while their controls still exist; destroying the window then takes
    // the child controls with it.
    ~Host() {
        for (skin::TmvMainWnd* h : handlers) skin::TmvMainWnd::DestroyHandler(h);
        if (window != nullptr) win::DestroyWindow(window);
    }
};

// Makes the control of index i in its cell and, with a manager, its handler.
void AddControl(Host& host, int i, skin::TsSkinManager* manager) {
    // Cells are 120 x 56 pixels with a margin of 8: control 57 is in column 7, row 5, at x = 848,
    // y = 288. The largest control, 110 x 50, fits its cell.
    const int x = 8 + (i % kColumns) * 120, y = 8 + (i / kColumns) * 56;
    // Creates a child of host.window, so the host window must exist before the first control is
    // added.
    auto make = [&](const char* cls, const char* text, win::DWORD style, int w, int h) {
        return win::CreateWindowEx(0, cls, text, win::WS_CHILD | win::WS_VISIBLE | style, x, y, w, h,
                                   host.window, nullptr, nullptr, nullptr);
    };
    const std::string text = "Item " + std::to_string(i + 1);
    skin::TmvMainWnd* h = nullptr;
    // Seven kinds in turn: of 100 controls, the first two kinds get 15 each and the others 14.
    switch (i % 7) {
        case 0: {
            win::HWND c = make("Button", text.c_str(), win::BS_PUSHBUTTON, 110, 26);
            if (manager) h = skin::TmvMainWnd::Create<skin::TmvBtnWnd>(c, nullptr, manager, "", false);
            break;
        }
        case 1: {
            win::HWND c = make("Button", text.c_str(), win::BS_AUTOCHECKBOX, 110, 20);
            if (manager) h = skin::TmvMainWnd::Create<skin::TmvCheckBoxWnd>(c, nullptr, manager, "", false);
            break;
        }
        case 2: {
            // Radio buttons use the same handler class as check boxes; only the button style
            // differs.
            win::HWND c = make("Button", text.c_str(), win::BS_AUTORADIOBUTTON, 110, 20);
            if (manager) h = skin::TmvMainWnd::Create<skin::TmvCheckBoxWnd>(c, nullptr, manager, "", false);
            break;
        }
        case 3: {
            win::HWND c = make("Static", text.c_str(), win::SS_LEFT, 110, 20);
            if (manager)
                h = skin::TmvMainWnd::Create<skin::TmvStaticWnd>(c, nullptr, manager, "CHECKBOX", false);
            break;
        }
        case 4: {
            win::HWND c = make("Button", text.c_str(), win::BS_GROUPBOX, 110, 50);
            if (manager) h = skin::TmvMainWnd::Create<skin::TmvGroupBoxWnd>(c, nullptr, manager, "", false);
            break;
        }
        case 5: {
            win::HWND c = make(win::UPDOWN_CLASS, "", 0, 20, 40);
            if (manager)
                h = skin::TmvMainWnd::Create<skin::TmvSpinWnd>(c, nullptr, manager, "SPEEDBUTTON_SMALL",
                                                               false);
            break;
        }
        default: {
            win::HWND c = make(win::TRACKBAR_CLASS, "", win::TBS_AUTOTICKS, 110, 36);
            if (manager)
                h = skin::TmvMainWnd::Create<skin::TmvTrackWnd>(c, nullptr, manager, "TRACKBAR", false);
            break;
        }
    }
    // From here on the host is responsible for the handler. Without a manager h stays null, and
    // the list stays empty.
    if (h != nullptr) host.handlers.push_back(h);
}

void Run(benchmark::State& state, bool skinned, double& perPaintMs) {
    fw::InitApplicationObjects();
    win::InitCommonControls();
    win::WNDCLASSEX wc{};
    wc.lpfnWndProc = &HostProc;
    wc.lpszClassName = "QorvelHandlerBench";
    win::RegisterClassEx(&wc);
    skin::TsSkinManager manager(nullptr);
    if (skinned) {
        manager.SetSkinDirectory(std::string(QORVEL_SOURCE_DIR) + "/resources/skins");
        manager.SetSkinName("Daylight");
    }
    // Declared after the manager and therefore destroyed before it, so the handlers are gone
    // before the manager they were created with.
    Host host;
    host.window =
        win::CreateWindowEx(0, "QorvelHandlerBench", "Benchmark", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 1220,
                            8 + (kControls / kColumns) * 56, nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < kControls; ++i) AddControl(host, i, skinned ? &manager : nullptr);
    // Handles the messages left over from creating the window and its controls, so that this work
    // does not fall into the first timed repaint.
    win::loop::PumpPending();
    std::int64_t paints = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // RDW_UPDATENOW paints before the call returns; without it the loop would only mark areas
        // as invalid. RDW_ALLCHILDREN brings in the controls, and RDW_ERASE adds their
        // backgrounds.
        win::RedrawWindow(host.window, nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
        ++paints;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The mean over all repaints of this call, or 0 if the loop never ran.
    perPaintMs = paints > 0 ? ms / static_cast<double>(paints) : 0;
    state.counters["ms_per_paint"] = perPaintMs;
}

void BM_SkinnedControls(benchmark::State& state) {
    Run(state, true, gSkinnedMs);
}
void BM_UnskinnedControls(benchmark::State& state) {
    Run(state, false, gPlainMs);
}
BENCHMARK(BM_SkinnedControls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnskinnedControls)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Arguments the library did not take are reported and end the program with code 1 before any
    // window is made.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Needs both times, so a filter that selects only one of the two benchmarks prints no ratio.
    if (gSkinnedMs > 0 && gPlainMs > 0)
        std::printf("skinned %.2f ms, unskinned %.2f ms, ratio %.2f (goal: under 8 ms, ratio at most 2)\n",
                    gSkinnedMs, gPlainMs, gSkinnedMs / gPlainMs);
    return 0;
}
