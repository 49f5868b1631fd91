// Drawing-layer benchmarks: BitBlt copy against memcpy, AlphaBlend against pixman, StretchBlt,
// region combination and text drawing. The ratio counters compare with the reference in the same run.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "platform/gdi/gdi.h"

using namespace win;

namespace {

// Owns a 32-bit bitmap selected into a memory DC of its own, so a benchmark can write pixels
// through px and draw on the same memory through dc. px points into bmp and is valid only as long
// as the bitmap lives.
struct Surface {
    HBITMAP bmp = nullptr;
    HDC dc = nullptr;
    std::uint32_t* px = nullptr;
    int w, h;
    Surface(int width, int height) : w(width), h(height) {
        BITMAPINFO bi{};
        bi.bmiHeader.biWidth = w;
        // A negative height makes the bitmap top-down, so px[0] is the top left pixel. At 32 bits
        // a row needs no padding, so pixel (x, y) is px[y * w + x].
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        px = static_cast<std::uint32_t*>(bits);
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bmp);
    }
    ~Surface() {
        // The DC goes first, because GDI does not delete a bitmap that is still selected into one.
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    // The seed is fixed by the caller, so every run works on the same kind of data, with clear,
    // opaque and partly transparent pixels mixed.
    void Random(std::uint32_t seed, bool premultiplied) {
        std::mt19937 rng(seed);
        for (int i = 0; i < w * h; ++i) {
            std::uint32_t a = rng() & 255;
            if (i % 3 == 0) a = 255;
            // This test comes last and wins: pixel 15 is divisible by both 3 and 5 and ends with
            // alpha 0. Of 15 pixels, 3 are forced clear, 4 forced opaque and 8 keep their random
            // alpha.
            if (i % 5 == 0) a = 0;
            // A premultiplied channel may not exceed its alpha, so with alpha 128 it is drawn from
            // 0 to 128.
            auto ch = [&] { return premultiplied ? (a ? rng() % (a + 1) : 0) : (rng() & 255); };
            px[i] = (a << 24) | (ch() << 16) | (ch() << 8) | ch();
        }
    }
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The two copies alternate within each iteration, so both meet the same machine load. The
// library's own time spans both; the counters separate them.
void BM_BitBltCopyVsMemcpy(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(0));
    Surface src(w, h), dst(w, h);
    src.Random(1, false);
    std::vector<std::uint32_t> a(static_cast<std::size_t>(w) * h), b(static_cast<std::size_t>(w) * h);
    // Both sides once untimed: every page of both destinations touched before timing.
    BitBlt(dst.dc, 0, 0, w, h, src.dc, 0, 0, SRCCOPY);
    std::memcpy(b.data(), a.data(), a.size() * 4);
    double ours = 0, ref = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        BitBlt(dst.dc, 0, 0, w, h, src.dc, 0, 0, SRCCOPY);
        auto t1 = Clock::now();
        std::memcpy(b.data(), a.data(), a.size() * 4);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(dst.px[0]);
        benchmark::DoNotOptimize(b[0]);
        ours += Seconds(t1 - t0);
        ref += Seconds(t2 - t1);
    }
    // At least 1, so the divisions below stay defined when no iteration ran.
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["us_bitblt"] = ours * 1e6 / n;
    state.counters["us_memcpy"] = ref * 1e6 / n;
    // Time against time: 3 us for BitBlt and 2 us for memcpy give 1.5, and lower is better.
    state.counters["time_vs_memcpy"] = ref > 0 ? ours / ref : 0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * w * h * 4);
}
// The argument is the side of a square: 256 copies 256 KiB, 1024 copies 4 MiB.
BENCHMARK(BM_BitBltCopyVsMemcpy)->Arg(256)->Arg(1024);

void BM_AlphaBlendVsPixman(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(0));
    Surface src(w, h), dst(w, h);
    src.Random(2, true);
    dst.Random(3, false);
    // pixman works on copies of the same starting pixels. Neither destination is reset between
    // iterations, so each blend lands on the result of the one before, on both sides alike.
    std::vector<std::uint32_t> ps(src.px, src.px + w * h), pd(dst.px, dst.px + w * h);
    // The stride is in bytes. The images use the vectors' memory without owning it, so the vectors
    // must outlive them.
    pixman_image_t* is = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, ps.data(), w * 4);
    pixman_image_t* id = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, pd.data(), w * 4);
    // Second argument: the constant alpha (255: per-pixel alpha only; otherwise pixman gets it as a
    // solid mask, which is the same arithmetic).
    const auto ca = static_cast<BYTE>(state.range(1));
    // Multiplying by 257 widens 8 bits to 16 exactly: 255 becomes 65535 and 128 becomes 32896.
    pixman_color_t mc{0, 0, 0, static_cast<std::uint16_t>(ca * 257)};
    pixman_image_t* mask = ca == 255 ? nullptr : pixman_image_create_solid_fill(&mc);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, ca, AC_SRC_ALPHA};
    // Both sides once untimed, alike.
    AlphaBlend(dst.dc, 0, 0, w, h, src.dc, 0, 0, w, h, bf);
    pixman_image_composite32(PIXMAN_OP_OVER, is, mask, id, 0, 0, 0, 0, 0, 0, w, h);
    double ours = 0, ref = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        AlphaBlend(dst.dc, 0, 0, w, h, src.dc, 0, 0, w, h, bf);
        auto t1 = Clock::now();
        pixman_image_composite32(PIXMAN_OP_OVER, is, mask, id, 0, 0, 0, 0, 0, 0, w, h);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(dst.px[0]);
        benchmark::DoNotOptimize(pd[0]);
        ours += Seconds(t1 - t0);
        ref += Seconds(t2 - t1);
    }
    // There is no mask when the constant alpha is 255.
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(is);
    pixman_image_unref(id);
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["us_alphablend"] = ours * 1e6 / n;
    state.counters["us_pixman"] = ref * 1e6 / n;
    // Throughput relative to pixman (1.0 = as fast; the goal is at least 0.5).
    state.counters["throughput_vs_pixman"] = ours > 0 ? ref / ours : 0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * w * h * 4);
}
BENCHMARK(BM_AlphaBlendVsPixman)->Args({256, 255})->Args({1024, 255})->Args({256, 128})->Args({1024, 128});

// Enlarges by 1.6 in both directions, with the stretch mode as the argument. Items are destination
// pixels.
void BM_StretchBlt(benchmark::State& state) {
    Surface src(640, 480), dst(1024, 768);
    src.Random(4, false);
    SetStretchBltMode(dst.dc, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        StretchBlt(dst.dc, 0, 0, 1024, 768, src.dc, 0, 0, 640, 480, SRCCOPY);
        benchmark::DoNotOptimize(dst.px[0]);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1024 * 768);
}
BENCHMARK(BM_StretchBlt)->Arg(COLORONCOLOR)->Arg(HALFTONE);

// Shrinks by 3.2 in both directions, so about ten source pixels stand behind each one written.
void BM_StretchBltHalftoneShrink(benchmark::State& state) {
    Surface src(1024, 768), dst(320, 240);
    src.Random(5, false);
    SetStretchBltMode(dst.dc, HALFTONE);
    for (auto _ : state) {
        StretchBlt(dst.dc, 0, 0, 320, 240, src.dc, 0, 0, 1024, 768, SRCCOPY);
        benchmark::DoNotOptimize(dst.px[0]);
    }
}
BENCHMARK(BM_StretchBltHalftoneShrink);

void BM_CombineRgn(benchmark::State& state) {
    std::mt19937 rng(6);
    std::uniform_int_distribution<int> c(0, 1000);
    // CombineRgn needs an existing region as its destination, hence the empty ones, d included.
    HRGN a = CreateRectRgn(0, 0, 0, 0), b = CreateRectRgn(0, 0, 0, 0), d = CreateRectRgn(0, 0, 0, 0);
    for (int i = 0; i < state.range(0); ++i) {
        int l = c(rng), t = c(rng);
        HRGN r = CreateRectRgn(l, t, l + 50, t + 40);
        // Odd rectangles gather in a and even ones in b, so an argument of 20 puts 10 in each. The
        // destination may also be a source.
        CombineRgn(i % 2 ? a : b, i % 2 ? a : b, r, RGN_OR);
        DeleteObject(r);
    }
    int mode = RGN_AND;
    for (auto _ : state) {
        CombineRgn(d, a, b, mode);
        // Steps through 1, 2, 3, 4 and back to 1: RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF. The reported
        // time is therefore a mean over the four, and a and b stay unchanged because results go to
        // d.
        mode = mode % 4 + 1;
    }
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(d);
}
BENCHMARK(BM_CombineRgn)->Arg(20)->Arg(200);

void BM_DrawText(benchmark::State& state) {
    Surface dst(800, 100);
    HFONT f = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    SelectObject(dst.dc, f);
    SetBkMode(dst.dc, TRANSPARENT);
    const char* text = "Channel 12: level 1234.5 mm, temperature 21.7 °C — Канал 12";
    RECT r{0, 0, 800, 100};
    for (auto _ : state) {
        // The length -1 means the text is null-terminated. DT_VCENTER takes effect only together
        // with DT_SINGLELINE.
        DrawText(dst.dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        benchmark::DoNotOptimize(dst.px[0]);
    }
    DeleteObject(f);
}
BENCHMARK(BM_DrawText);

// Measuring a menu caption with a font made for the purpose, as a skinned menu line does for
// each item: font made, selected, text measured, font deleted. Cell-height (positive) and
// character-height (negative) fonts; the face itself stays cached by the others in use.
void BM_MeasureWithANewFont(benchmark::State& state) {
    Surface dst(16, 16);
    const int height = static_cast<int>(state.range(0));
    HFONT keep = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    SelectObject(dst.dc, keep);
    SIZE sz{};
    // Measured once untimed, so that the first use of the face is not charged to the loop.
    GetTextExtentPoint32(dst.dc, "Warm", 4, &sz);
    for (auto _ : state) {
        HFONT f = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
        HGDIOBJ old = SelectObject(dst.dc, f);
        GetTextExtentPoint32(dst.dc, "Settings", 8, &sz);
        // Puts keep back before the delete, since a font must not be selected into a DC when it is
        // deleted.
        SelectObject(dst.dc, old);
        DeleteObject(f);
        benchmark::DoNotOptimize(sz);
    }
    DeleteObject(keep);
}
BENCHMARK(BM_MeasureWithANewFont)->Arg(-11)->Arg(16);

void BM_FillRect(benchmark::State& state) {
    Surface dst(1024, 768);
    // One brush serves all iterations, so its creation is not timed.
    HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
    RECT r{0, 0, 1024, 768};
    for (auto _ : state) {
        FillRect(dst.dc, &r, b);
        benchmark::DoNotOptimize(dst.px[0]);
    }
    DeleteObject(b);
}
BENCHMARK(BM_FillRect);

}  // namespace

BENCHMARK_MAIN();
