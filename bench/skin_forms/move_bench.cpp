// Moving a form on a real X server (a private Xvfb): a skinned form with extended borders, whose
// shadow border window has to follow it, against the same move of a plain form. One move is a
// SetWindowPos of the form, as a drag by the caption makes it, followed by the program's loop until
// the server holds every window of the form at its new place (asked over a second connection).
// Both forms move in turn (bench/support/compare.h), so the machine's load falls on both alike; the
// counters give the times of one move and their ratio (goal: skinned_over_plain at most 3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "platform/win/winuser.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/glow.h"
#include "skin/forms/skin_provider.h"
#include "support/compare.h"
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

class Screen {
public:
    bool Start() {
        if (!qorvel::x11test::ProgramExists("Xvfb")) return Fail("Xvfb is not installed");
        if (!xvfb_.Start(1024, 768)) return Fail("Xvfb did not start");
        if (!qorvel::x11test::StartTestPresenter()) return Fail("the presenter did not start");
        probe_ = XOpenDisplay(nullptr);
        if (probe_ == nullptr) return Fail("no second connection");
        fw::InitApplicationObjects();
        skin::MessagesStartup();
        skin::SetSkinNoticeHandler([](int, const std::string&) {});
        manager_ = std::make_unique<skin::TsSkinManager>(nullptr);
        manager_->SetExtendedBorders(true);
        manager_->SetSkinDirectory(std::string(QORVEL_SOURCE_DIR) + "/resources/skins");
        manager_->SetSkinName("Daylight");
        if (!manager_->Active()) return Fail("the skin did not load");

        plain_ = NewForm("Plain", 560, 300);
        // A tag of -98 keeps the skin's automatic hook off the plain form.
        plain_->SetTag(-98);
        skinned_ = NewForm("Skinned", 80, 300);
        provider_ = new skin::TsSkinProvider(skinned_);
        skinned_->Show();
        plain_->Show();
        if (!qorvel::x11test::PumpUntil([&] { return skinned_->Showing() && plain_->Showing(); }))
            return Fail("the forms did not show");
        provider_->InitExBorders(true);
        if (provider_->ExBorder == nullptr || provider_->ExBorder->BorderWindow == nullptr)
            return Fail("the skinned form has no border window");
        border_ = provider_->ExBorder->BorderWindow->Handle();
        if (!Settle(skinned_->Handle(), border_) || !Settle(plain_->Handle(), nullptr))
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

    // One move of the skinned form by dx; its time.
    Clock::duration MoveSkinned(int dx) { return Move(skinned_->Handle(), border_, dx); }
    Clock::duration MovePlain(int dx) { return Move(plain_->Handle(), nullptr, dx); }

private:
    bool Fail(const char* why) {
        error_ = why;
        return false;
    }
    static fw::TForm* NewForm(const char* caption, int left, int top) {
        auto* f = new fw::TForm(fw::Application);
        f->SetBorderStyle(fw::bsSizeable);
        f->SetCaption(caption);
        f->SetBounds(left, top, 360, 240);
        f->HandleNeeded();
        return f;
    }
    // The loop runs until the server shows the form (and its border window) where they stand.
    bool Settle(win::HWND form, win::HWND border) {
        return qorvel::test::PumpUntil(
            [&] { return ShownInPlace(probe_, form) && (border == nullptr || ShownInPlace(probe_, border)); },
            [] {
                win::loop::PumpPending();
                win::x11::Sync();
            });
    }
    Clock::duration Move(win::HWND form, win::HWND border, int dx) {
        win::RECT r{};
        win::GetWindowRect(form, &r);
        win::RECT before{};
        if (border) win::GetWindowRect(border, &before);
        const auto t0 = Clock::now();
        win::SetWindowPos(form, nullptr, r.left + dx, r.top, 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
        // The border window has followed (in the platform) and both are in place on the server.
        const bool ok = qorvel::test::PumpUntil(
            [&] {
                if (!ShownInPlace(probe_, form)) return false;
                if (border == nullptr) return true;
                win::RECT now{};
                win::GetWindowRect(border, &now);
                return now.left == before.left + dx && ShownInPlace(probe_, border);
            },
            [] {
                win::loop::PumpPending();
                win::x11::Sync();
            });
        // The server has made the move, and the repaints it asks for on its account are on their
        // way: they are served too, so that no move leaves work to the next one.
        while (win::x11::WaitForEvents(0)) {
            win::loop::PumpPending();
            win::x11::Sync();
        }
        const auto t = Clock::now() - t0;
        if (!ok) std::fprintf(stderr, "a move did not reach the server\n");
        return t;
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

void BM_MoveSkinnedAgainstPlain(benchmark::State& state) {
    Screen screen;
    if (!screen.Start()) {
        state.SkipWithError(screen.Error().c_str());
        return;
    }
    // Each form goes back and forth, so that it stays where it started.
    int dxSkinned = 8, dxPlain = 8;
    auto skinned = [&] {
        screen.MoveSkinned(dxSkinned);
        dxSkinned = -dxSkinned;
    };
    auto plain = [&] {
        screen.MovePlain(dxPlain);
        dxPlain = -dxPlain;
    };
    bench::Comparison c;
    for (auto _ : state) c = bench::Compare(skinned, plain, {21, 10, 10});
    bench::Publish(state, c, "skinned", "plain", "skinned_over_plain");
    bench::Print("moving a shadowed form on X against a plain one", "skinned", "plain", c,
                 "(goal: at most 3)");
}
BENCHMARK(BM_MoveSkinnedAgainstPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

// Each side alone (for profiling one of them); the other form stays shown where it is.
void BM_MoveSkinned(benchmark::State& state) {
    Screen screen;
    if (!screen.Start()) {
        state.SkipWithError(screen.Error().c_str());
        return;
    }
    int dx = 8;
    for (auto _ : state) {
        screen.MoveSkinned(dx);
        dx = -dx;
    }
}
BENCHMARK(BM_MoveSkinned)->Unit(benchmark::kMillisecond)->Iterations(1000);

void BM_MovePlain(benchmark::State& state) {
    Screen screen;
    if (!screen.Start()) {
        state.SkipWithError(screen.Error().c_str());
        return;
    }
    int dx = 8;
    for (auto _ : state) {
        screen.MovePlain(dx);
        dx = -dx;
    }
}
BENCHMARK(BM_MovePlain)->Unit(benchmark::kMillisecond)->Iterations(1000);

}  // namespace

BENCHMARK_MAIN();
