// Skin painting speed on the complete skin (resources/skins/Daylight), each with a reference
// measured in the same run:
// - PaintItem of a 100 x 30 button (mask, gradient, caption) against a plain 32-bit fill of it;
// - Blur8 of a 256 x 64 glow mask against a plain separable box blur written here;
// - DrawSkinRect of a 400 x 300 nine-piece frame against a BitBlt of the same area;
// - a form's worth of controls (14 buttons, 13 edits, 13 panels) painted into their caches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "platform/gdi/gdi.h"
#include "skin/core/consts.h"
#include "skin/core/skin_manager.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/text_paint.h"

namespace {

using namespace skin;

// Paints skin items, blurs masks and copies frames into off-screen bitmaps, keeping bitmap and
// control setup outside the timed work. The skinned cases share one manager, built on the first
// call and kept for the rest of the process; each fetches it before its loop, so loading the skin
// is not counted. PaintControl is the common step of the single button and the whole form, and
// GlowMask gives both blurs equal input. The reference runs do plain work of the same size, and
// the comparison is left to whoever reads the output.
TsSkinManager& Daylight() {
    static std::unique_ptr<TsSkinManager> m = [] {
        auto sm = std::make_unique<TsSkinManager>(nullptr);
        sm->SetSkinDirectory(std::string(QORVEL_SOURCE_DIR) + "/resources/skins");
        sm->SetSkinName("Daylight");
        return sm;
    }();
    return *m;
}

struct Control {
    // Index from GetSkinIndex, looked up while the control is set up so that the paint loop does
    // not pay for the search.
    int section;
    std::string name;
    win::RECT r;
    bool caption;
};

// Paints the item first and the caption over it. The callers choose the font once per cache, so
// font setup stays out of the timing.
void PaintControl(TsSkinManager& m, const Control& c, fw::TBitmap* cache, const std::string& text) {
    // Only the size of the rectangle counts: the item is painted at the origin of its own cache,
    // wherever the control would stand.
    const int w = c.r.right - c.r.left, h = c.r.bottom - c.r.top;
    PaintItem(c.section, c.name, EmptyCI, true, 1, win::RECT{0, 0, w, h}, win::POINT{0, 0}, cache, &m);
    if (c.caption) {
        const std::string* t = &text;
        WriteTextEx(cache->Canvas(), t, true, win::RECT{0, 0, w, h},
                    win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE, c.section, false, &m);
    }
}

void BM_PaintItemButton(benchmark::State& state) {
    TsSkinManager& m = Daylight();
    const Control c{m.GetSkinIndex("BUTTON"), "BUTTON", {0, 0, 100, 30}, true};
    std::unique_ptr<fw::TBitmap> cache(CreateBmp32(100, 30));
    cache->Canvas()->Font()->SetName("DejaVu Sans");
    // By the GDI convention a negative height asks for the character height, not the height of the
    // whole text cell.
    cache->Canvas()->Font()->SetHeight(-12);
    const std::string text = "Apply";
    for (auto _ : state) PaintControl(m, c, cache.get(), text);
    // The inverted rate is the time per call in seconds: 40000 calls in one second give 0.000025,
    // which the console shows with a micro suffix.
    state.counters["us_per_call"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}
BENCHMARK(BM_PaintItemButton)->Unit(benchmark::kMicrosecond);

void BM_Reference_FillButton(benchmark::State& state) {
    std::unique_ptr<fw::TBitmap> cache(CreateBmp32(100, 30));
    for (auto _ : state) FillRect32(cache.get(), win::RECT{0, 0, 100, 30}, 0x00F0F0F0);
}
BENCHMARK(BM_Reference_FillButton)->Unit(benchmark::kMicrosecond);

std::unique_ptr<fw::TBitmap> GlowMask() {
    auto b = std::make_unique<fw::TBitmap>();
    // One byte per pixel, which lets the loop below write each scan line as plain bytes.
    b->SetPixelFormat(fw::pf8bit);
    b->SetSize(256, 64);
    // Black blocks of 9 x 7 pixels appear only in rows 21 to 43; the rest is 255. At y = 21, x = 0
    // gives (0 + 3) % 3 = 0 and a black pixel, while x = 9 gives (1 + 3) % 3 = 1 and a white one.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x)
            static_cast<std::uint8_t*>(b->ScanLine(y))[x] =
                (x / 9 + y / 7) % 3 == 0 && y > 20 && y < 44 ? 0 : 255;
    return b;
}

void BM_Blur8(benchmark::State& state) {
    auto mask = GlowMask();
    for (auto _ : state) {
        // A new mask is built for each call with the clock stopped, so no call starts from an
        // already blurred mask.
        state.PauseTiming();
        mask = GlowMask();
        state.ResumeTiming();
        Blur8(mask.get(), 4);
    }
}
BENCHMARK(BM_Blur8)->Unit(benchmark::kMicrosecond);

// A plain separable box blur of radius 4 (the reference).
void BoxBlur(fw::TBitmap* b, int r) {
    const int W = b->Width(), H = b->Height();
    std::vector<std::uint8_t> line;
    auto pass = [&](std::vector<std::uint8_t>& v) {
        const int n = static_cast<int>(v.size());
        // The sums need the unblurred neighbours, so the result goes to a second buffer and is
        // swapped in at the end.
        std::vector<std::uint8_t> out(v.size());
        for (int i = 0; i < n; ++i) {
            int sum = 0;
            // Indexes past an end repeat the end pixel, which keeps the divisor at 2r + 1. With r
            // = 4 and i = 0, v[0] is counted five times out of nine.
            for (int j = -r; j <= r; ++j) sum += v[static_cast<std::size_t>(std::clamp(i + j, 0, n - 1))];
            out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sum / (2 * r + 1));
        }
        v.swap(out);
    };
    for (int y = 0; y < H; ++y) {
        auto* row = static_cast<std::uint8_t*>(b->ScanLine(y));
        line.assign(row, row + W);
        pass(line);
        std::copy(line.begin(), line.end(), row);
    }
    // The columns are blurred after the rows and read their result, which makes the two passes a
    // square box.
    for (int x = 0; x < W; ++x) {
        // The row pass left W entries here; pass() takes its length from the vector, so it must be
        // H before a column is gathered.
        line.resize(static_cast<std::size_t>(H));
        for (int y = 0; y < H; ++y)
            line[static_cast<std::size_t>(y)] = static_cast<std::uint8_t*>(b->ScanLine(y))[x];
        pass(line);
        for (int y = 0; y < H; ++y)
            static_cast<std::uint8_t*>(b->ScanLine(y))[x] = line[static_cast<std::size_t>(y)];
    }
}

void BM_Reference_BoxBlur(benchmark::State& state) {
    auto mask = GlowMask();
    for (auto _ : state) {
        state.PauseTiming();
        mask = GlowMask();
        state.ResumeTiming();
        BoxBlur(mask.get(), 4);
    }
}
BENCHMARK(BM_Reference_BoxBlur)->Unit(benchmark::kMicrosecond);

void BM_DrawSkinRect400x300(benchmark::State& state) {
    TsSkinManager& m = Daylight();
    const int i = m.GetMaskIndex(m.GetSkinIndex("BUTTON"), "BUTTON", "BORDERSMASK");
    std::unique_ptr<fw::TBitmap> bmp(CreateBmp32(400, 300));
    for (auto _ : state)
        DrawSkinRect(bmp.get(), win::RECT{0, 0, 400, 300}, true, EmptyCI,
                     m.Masks[static_cast<std::size_t>(i)], 1, true);
}
BENCHMARK(BM_DrawSkinRect400x300)->Unit(benchmark::kMicrosecond);

void BM_Reference_BitBlt400x300(benchmark::State& state) {
    std::unique_ptr<fw::TBitmap> src(CreateBmp32(400, 300)), dst(CreateBmp32(400, 300));
    win::HDC s = src->Canvas()->Handle(), d = dst->Canvas()->Handle();
    for (auto _ : state) win::BitBlt(d, 0, 0, 400, 300, s, 0, 0, win::SRCCOPY);
}
BENCHMARK(BM_Reference_BitBlt400x300)->Unit(benchmark::kMicrosecond);

void BM_FormOfControls(benchmark::State& state) {
    TsSkinManager& m = Daylight();
    std::vector<Control> controls;
    for (int i = 0; i < 14; ++i)
        controls.push_back({m.GetSkinIndex("BUTTON"), "BUTTON", {0, 0, 100, 30}, true});
    for (int i = 0; i < 13; ++i) controls.push_back({m.GetSkinIndex("EDIT"), "EDIT", {0, 0, 150, 24}, false});
    for (int i = 0; i < 13; ++i)
        controls.push_back({m.GetSkinIndex("PANEL"), "PANEL", {0, 0, 200, 100}, true});
    std::vector<std::unique_ptr<fw::TBitmap>> caches;
    for (const Control& c : controls) {
        // Right and bottom serve as width and height, which holds because these rectangles all
        // start at 0, 0.
        caches.emplace_back(CreateBmp32(c.r.right, c.r.bottom));
        caches.back()->Canvas()->Font()->SetName("DejaVu Sans");
        caches.back()->Canvas()->Font()->SetHeight(-12);
    }
    const std::string text = "Channel 1";
    // One iteration paints all 40 controls, so the reported time is for the whole form.
    for (auto _ : state)
        for (std::size_t i = 0; i < controls.size(); ++i) PaintControl(m, controls[i], caches[i].get(), text);
}
BENCHMARK(BM_FormOfControls)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
