// Moving a form on a real X server (a private Xvfb): a skinned form with extended borders, whose
// shadow border window has to follow it. One move is a SetWindowPos of the form, as a drag by the
// caption makes it, followed by the program's loop until it has nothing left to do, and again once
// the server has made the move (the repaints the server asks for on its account). Only the
// program's own work is timed: whether the server shows every window of the form at its new place
// is asked over a second connection between the two timed parts, untimed, so that the probe's round
// trips hide nothing of the move's own cost.
// BM_MoveShadowedAgainstItsBlend moves a 1341x733 form in turn (bench/support/compare.h) with
// blending the shadow's own visible pixels over the desktop once (goal: a move under 0.5 ms, at
// most 3 times the blend). BM_MoveSkinnedAgainstPlain moves a small skinned form in turn with the
// same move of a plain one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "platform/win/presenter.h"
#include "platform/win/winuser.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/glow.h"
#include "skin/forms/skin_provider.h"
#include "support/compare.h"
#include "support/skinned_screen.h"
#include "tests/support/x11_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// The place the server gives an X window (its top-level parent is the root: no window manager).
bool XPlace(Display* dpy, unsigned long xwin, int* x, int* y) {
    if (xwin == 0) return false;
    Window root = 0, child = 0;
    int gx = 0, gy = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(dpy, xwin, &root, &gx, &gy, &w, &h, &border, &depth)) return false;
    return XTranslateCoordinates(dpy, xwin, root, 0, 0, x, y, &child) != 0;
}

// True when the server shows the platform window where the platform has it.
bool ShownInPlace(Display* dpy, win::HWND hwnd) {
    win::RECT r{};
    win::GetWindowRect(hwnd, &r);
    int x = 0, y = 0;
    return XPlace(dpy, win::x11::XWindowOf(hwnd), &x, &y) && x == r.left && y == r.top;
}

// A form's size and the screen it moves on; `plain` adds a plain form of the same size beside it.
struct Layout {
    int screenW, screenH;
    int formW, formH;
    bool plain;
};

class Screen {
public:
    bool Start(const Layout& layout) {
        error_ = bench::StartSkinnedScreen(xvfb_, layout.screenW, layout.screenH, true, manager_);
        if (!error_.empty()) return false;
        probe_ = XOpenDisplay(nullptr);
        if (probe_ == nullptr) return Fail("no second connection");

        if (layout.plain) {
            plain_ = NewForm("Plain", 80 + layout.formW + 120, 300, layout.formW, layout.formH);
            // A tag of -98 keeps the skin's automatic hook off the plain form.
            plain_->SetTag(-98);
        }
        skinned_ = NewForm("Skinned", 80, layout.plain ? 300 : 120, layout.formW, layout.formH);
        provider_ = new skin::TsSkinProvider(skinned_);
        skinned_->Show();
        if (plain_) plain_->Show();
        if (!qorvel::x11test::PumpUntil(
                [&] { return skinned_->Showing() && (!plain_ || plain_->Showing()); }))
            return Fail("the forms did not show");
        provider_->InitExBorders(true);
        if (provider_->ExBorder == nullptr || provider_->ExBorder->BorderWindow == nullptr)
            return Fail("the skinned form has no border window");
        border_ = provider_->ExBorder->BorderWindow->Handle();
        if (!Settle(skinned_->Handle(), border_) || (plain_ && !Settle(plain_->Handle(), nullptr)))
            return Fail("the forms are not shown in place");
        return true;
    }
    ~Screen() {
        delete skinned_;
        delete plain_;
        skin::ClearGlows();
        manager_.reset();
        skin::MessagesShutdown();
        if (probe_) XCloseDisplay(probe_);
        win::x11::Sync();
        win::x11::StopPresenter();
        xvfb_.Stop();
    }
    const std::string& Error() const { return error_; }
    win::HWND Border() const { return border_; }
    win::HWND SkinnedForm() const { return skinned_->Handle(); }

    // One move of the skinned form by dx; the program's time for it in milliseconds.
    double MoveSkinned(int dx) { return Move(skinned_->Handle(), border_, dx); }
    double MovePlain(int dx) { return Move(plain_->Handle(), nullptr, dx); }

private:
    bool Fail(const char* why) {
        error_ = why;
        return false;
    }
    static fw::TForm* NewForm(const char* caption, int left, int top, int width, int height) {
        auto* f = new fw::TForm(fw::Application);
        f->SetBorderStyle(fw::bsSizeable);
        f->SetCaption(caption);
        f->SetBounds(left, top, width, height);
        f->HandleNeeded();
        return f;
    }
    // The server shows the form (and its border window) where the platform has them.
    bool InPlace(win::HWND form, win::HWND border) {
        return ShownInPlace(probe_, form) && (border == nullptr || ShownInPlace(probe_, border));
    }
    // The loop runs until the server shows the form (and its border window) where they stand.
    bool Settle(win::HWND form, win::HWND border) {
        return qorvel::test::PumpUntil([&] { return InPlace(form, border); },
                                       [] {
                                           win::loop::PumpPending();
                                           win::x11::Sync();
                                       });
    }
    // The program's loop until it has nothing left to do; its time in milliseconds.
    static double Serve() {
        const auto t0 = Clock::now();
        do {
            win::loop::PumpPending();
            win::x11::Sync();
        } while (win::x11::WaitForEvents(0));
        win::x11::RoundTrip();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    double Move(win::HWND form, win::HWND border, int dx) {
        win::RECT r{};
        win::GetWindowRect(form, &r);
        win::RECT before{};
        if (border) win::GetWindowRect(border, &before);
        const auto t0 = Clock::now();
        win::SetWindowPos(form, nullptr, r.left + dx, r.top, 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() + Serve();
        // Untimed: the border window has followed (in the platform) and the server shows both in
        // place; the program's loop only runs when the server has not got there by itself.
        bool ok = qorvel::test::PumpUntil(
            [&] {
                if (border != nullptr) {
                    win::RECT now{};
                    win::GetWindowRect(border, &now);
                    if (now.left != before.left + dx) return false;
                }
                return InPlace(form, border);
            },
            [&] { ms += Serve(); });
        // The server has made the move, and the repaints it asks for on its account are on their
        // way: they are served too, so that no move leaves work to the next one.
        ms += Serve();
        if (!ok) std::fprintf(stderr, "a move did not reach the server\n");
        return ms;
    }

    qorvel::x11test::Xvfb xvfb_;
    Display* probe_ = nullptr;
    std::unique_ptr<skin::TsSkinManager> manager_;
    fw::TForm* skinned_ = nullptr;
    fw::TForm* plain_ = nullptr;
    skin::TsSkinProvider* provider_ = nullptr;
    win::HWND border_ = nullptr;
    std::string error_;
};

constexpr Layout kLarge{1920, 1080, 1341, 733, false};
constexpr Layout kSmallWithPlain{1024, 768, 360, 240, true};

// The shadow's own visible pixels blended over the desktop colour: the border window's pixels that
// are not fully transparent, inside its region and not under the form. The least work a display
// that cannot blend windows itself has to do for a shadow that changed.
class ShadowBlend {
public:
    ShadowBlend(win::HWND border, win::HWND form) {
        for (const win::presenter::TopLevelView& v : win::presenter::VisibleTopLevels())
            if (v.hwnd == border) view_ = v;
        if (view_.pixels == nullptr) return;
        win::RECT formRect{};
        win::GetWindowRect(form, &formRect);
        const win::RECT under{formRect.left - view_.screenRect.left, formRect.top - view_.screenRect.top,
                              formRect.right - view_.screenRect.left, formRect.bottom - view_.screenRect.top};
        auto inRegion = [&](int x, int y) {
            return !view_.hasRegion ||
                   std::any_of(view_.region.begin(), view_.region.end(), [&](const win::RECT& q) {
                       return x >= q.left && x < q.right && y >= q.top && y < q.bottom;
                   });
        };
        pixels_.assign(view_.pixels, view_.pixels + static_cast<std::size_t>(view_.stride) * view_.height);
        for (int y = 0; y < view_.height; ++y)
            for (int x = 0; x < view_.width;) {
                auto shows = [&](int px) {
                    const bool covered =
                        px >= under.left && px < under.right && y >= under.top && y < under.bottom;
                    return !covered && (Pixel(px, y) >> 24) != 0 && inRegion(px, y);
                };
                while (x < view_.width && !shows(x)) ++x;
                const int from = x;
                while (x < view_.width && shows(x)) ++x;
                if (x > from) {
                    runs_.push_back(Run{y, from, x});
                    count_ += static_cast<std::size_t>(x - from);
                }
            }
        out_.assign(pixels_.size(), 0);
    }
    std::size_t Pixels() const { return count_; }
    // One blend of every visible pixel over the desktop colour.
    void operator()() {
        constexpr std::uint32_t desk = 0x003A6EA5;
        for (const Run& r : runs_) {
            const std::uint32_t* src = &pixels_[static_cast<std::size_t>(r.y) * view_.stride];
            std::uint32_t* dst = &out_[static_cast<std::size_t>(r.y) * view_.stride];
            for (int x = r.from; x < r.to; ++x) {
                const std::uint32_t p = src[x];
                const unsigned a = p >> 24;
                std::uint32_t v = 0;
                for (int shift = 0; shift <= 16; shift += 8) {
                    const unsigned s = (p >> shift) & 0xFF, d = (desk >> shift) & 0xFF;
                    v |= std::min(s + (d * (255 - a) + 127) / 255, 255u) << shift;
                }
                dst[x] = v | (a << 24);
            }
        }
        benchmark::DoNotOptimize(out_.data());
        benchmark::ClobberMemory();
    }

private:
    struct Run {
        int y, from, to;
    };
    std::uint32_t Pixel(int x, int y) const {
        return pixels_[static_cast<std::size_t>(y) * view_.stride + x];
    }
    win::presenter::TopLevelView view_;
    std::vector<std::uint32_t> pixels_, out_;
    std::vector<Run> runs_;
    std::size_t count_ = 0;
};

void BM_MoveShadowedAgainstItsBlend(benchmark::State& state) {
    Screen screen;
    if (!screen.Start(kLarge)) {
        state.SkipWithError(screen.Error().c_str());
        return;
    }
    ShadowBlend blend(screen.Border(), screen.SkinnedForm());
    if (blend.Pixels() == 0) {
        state.SkipWithError("the shadow shows no pixels");
        return;
    }
    // The form goes back and forth, so that it stays where it started.
    int dx = 8;
    auto move = [&] {
        const double ms = screen.MoveSkinned(dx);
        dx = -dx;
        return ms;
    };
    auto blendOnce = [&] {
        const auto t0 = Clock::now();
        blend();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    bench::Comparison c;
    for (auto _ : state) c = bench::CompareReported(move, blendOnce, {21, 10, 10});
    bench::Publish(state, c, "move", "blend", "move_over_blend");
    state.counters["shadow_pixels"] = static_cast<double>(blend.Pixels());
    bench::Print("moving a shadowed 1341x733 form on X against blending its shadow's visible pixels", "move",
                 "blend", c, "(goal: a move under 0.5 ms, ratio at most 3)");
}
BENCHMARK(BM_MoveShadowedAgainstItsBlend)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MoveSkinnedAgainstPlain(benchmark::State& state) {
    Screen screen;
    if (!screen.Start(kSmallWithPlain)) {
        state.SkipWithError(screen.Error().c_str());
        return;
    }
    // Each form goes back and forth, so that it stays where it started.
    int dxSkinned = 8, dxPlain = 8;
    auto skinned = [&] {
        const double ms = screen.MoveSkinned(dxSkinned);
        dxSkinned = -dxSkinned;
        return ms;
    };
    auto plain = [&] {
        const double ms = screen.MovePlain(dxPlain);
        dxPlain = -dxPlain;
        return ms;
    };
    bench::Comparison c;
    for (auto _ : state) c = bench::CompareReported(skinned, plain, {21, 10, 10});
    bench::Publish(state, c, "skinned", "plain", "skinned_over_plain");
    bench::Print("moving a shadowed 360x240 form on X against a plain one", "skinned", "plain", c);
}
BENCHMARK(BM_MoveSkinnedAgainstPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

// The large form's moves alone (for profiling); the time counted is the program's own.
void BM_MoveShadowed(benchmark::State& state) {
    Screen screen;
    if (!screen.Start(kLarge)) {
        state.SkipWithError(screen.Error().c_str());
        return;
    }
    int dx = 8;
    double ms = 0;
    for (auto _ : state) {
        ms += screen.MoveSkinned(dx);
        dx = -dx;
    }
    state.counters["move_ms"] = ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MoveShadowed)->Unit(benchmark::kMillisecond)->Iterations(1000);

}  // namespace

BENCHMARK_MAIN();
