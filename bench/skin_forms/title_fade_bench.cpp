// One frame of a title button's fade (the hover fade of the close button) on a real X server (a
// private Xvfb): a skinned 1341x733 form with extended borders, the frame made as the fade's timer
// makes it (the picture given to its layered window at the frame's alpha) and served as the
// program's loop serves it: the loop until it has nothing left to do, its requests flushed to the
// server, without waiting for the server. Compared in turn (bench/support/compare.h) with the
// frame's own pixel work: its picture alpha-blended at the same alpha onto a bitmap of its size,
// each blend timed by itself, 20 in a row per block.
//
// BM_TitleButtonFadeFrameAgainstItsPixels prints two lines:
// - "title-button fade frame on X ... (server's work counted)": the cost of a frame, the X
//   server's work for it included. A block is 20 frames made and flushed one after the other, as
//   the program's loop makes them at its timer, then one round trip that waits until the server
//   has handled every request of the block, then the loop once more for what the server sent
//   meanwhile; the block's time divided by its 20 frames. The round trip's latency is spread over
//   the block; the server's work for each frame is in it. Goal: at most 10 times the blend.
// - "... latency with a round trip per frame": one frame followed at once by a round trip (and the
//   loop for what came back), 20 per block: how long a frame takes until the server has shown it,
//   the whole latency of a round trip in every frame. For reading beside the first, no goal.
// - "... a bare X client's put of the same pixels": what any program pays for such a frame on this
//   machine, measured like the first line: a second connection, with no windowing layer and no
//   blend, puts a picture of the same size into a window of its own, flushes as the program's
//   loop flushes and looks at its socket as the loop's wait does (the three system calls a frame
//   costs), 20 in a row and one round trip. The floor under the first line, no goal.
#include <benchmark/benchmark.h>

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/vcl/forms.h"
#include "platform/win/presenter.h"
#include "platform/win/winuser.h"
#include "platform/x11/flush.h"
#include "skin/core/fast32.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/glow.h"
#include "skin/forms/skin_provider.h"
#include "skin/forms/title_buttons.h"
#include "support/compare.h"
#include "support/skinned_screen.h"
#include "tests/support/x11_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The program's loop until it has nothing left to do.
void Serve() {
    do {
        win::loop::PumpPending();
        win::x11::Sync();
    } while (win::x11::WaitForEvents(0));
}

// A skinned 1341x733 form with extended borders shown on a private X server, its close button
// fading toward its hot picture; the fade's timer is stopped, so that each frame is made by the
// benchmark.
class FadingForm {
public:
    bool Start() {
        error_ = bench::StartSkinnedScreen(xvfb_, 1920, 1080, true, manager_);
        if (!error_.empty()) return false;
        form_ = new fw::TForm(fw::Application);
        form_->SetBorderStyle(fw::bsSizeable);
        form_->SetCaption("Fading");
        form_->SetBounds(80, 120, 1341, 733);
        auto* provider = new skin::TsSkinProvider(form_);
        form_->Show();
        if (!qorvel::x11test::PumpUntil([&] { return form_->Showing(); }))
            return Fail("the form did not show");
        // Hovered: the close button's fade toward its hot picture starts.
        skin::StartSBAnimation(&provider->CloseButton, 1, 10, true, provider);
        Serve();
        anim_ = dynamic_cast<skin::TmvSBAnimation*>(provider->CloseButton.FadeTimer.get());
        if (anim_ == nullptr || anim_->FadeImage == nullptr)
            return Fail("the close button did not start fading");
        anim_->SetEnabled(false);
        return true;
    }
    ~FadingForm() {
        delete form_;
        skin::ClearGlows();
        manager_.reset();
        skin::MessagesShutdown();
        win::x11::Sync();
        win::x11::StopPresenter();
        xvfb_.Stop();
    }
    const std::string& Error() const { return error_; }
    skin::TmvSBAnimation* Animation() const { return anim_; }
    // One frame at the next alpha, made and presented.
    void Frame() {
        alpha_ = (alpha_ + 25) % 256;
        anim_->UpdateForm(alpha_);
        Serve();
    }
    int Alpha() const { return alpha_; }

private:
    bool Fail(const char* why) {
        error_ = why;
        return false;
    }
    qorvel::x11test::Xvfb xvfb_;
    std::unique_ptr<skin::TsSkinManager> manager_;
    fw::TForm* form_ = nullptr;
    skin::TmvSBAnimation* anim_ = nullptr;
    int alpha_ = 0;
    std::string error_;
};

// A second client of the same X server that puts a w x h picture into a window of its own, as
// bare as a frame can be.
class BarePut {
public:
    bool Start(int w, int h) {
        dpy_ = XOpenDisplay(nullptr);
        if (dpy_ == nullptr) return false;
        w_ = w;
        h_ = h;
        XSetWindowAttributes a{};
        a.override_redirect = True;
        win_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, static_cast<unsigned>(w),
                             static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWOverrideRedirect, &a);
        gc_ = XCreateGC(dpy_, win_, 0, nullptr);
        XMapWindow(dpy_, win_);
        pixels_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0x00C08040u);
        image_ = XCreateImage(dpy_, DefaultVisual(dpy_, DefaultScreen(dpy_)),
                              static_cast<unsigned>(DefaultDepth(dpy_, DefaultScreen(dpy_))), ZPixmap, 0,
                              reinterpret_cast<char*>(pixels_.data()), static_cast<unsigned>(w),
                              static_cast<unsigned>(h), 32, w * 4);
        XSync(dpy_, False);
        return image_ != nullptr;
    }
    ~BarePut() {
        if (dpy_ == nullptr) return;
        if (image_ != nullptr) {
            image_->data = nullptr;  // the vector's
            XDestroyImage(image_);
        }
        XFreeGC(dpy_, gc_);
        XCloseDisplay(dpy_);
    }
    void Frame() {
        pixels_[static_cast<std::size_t>(++frames_ % pixels_.size())] ^= 0x010101u;
        XPutImage(dpy_, win_, gc_, image_, 0, 0, 0, 0, static_cast<unsigned>(w_), static_cast<unsigned>(h_));
        win::x11::detail::FlushRequests(dpy_);
        pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
        ::poll(&p, 1, 0);
    }
    void Settle() { XSync(dpy_, False); }

private:
    Display* dpy_ = nullptr;
    Window win_ = 0;
    GC gc_ = nullptr;
    XImage* image_ = nullptr;
    std::vector<std::uint32_t> pixels_;
    int w_ = 0, h_ = 0;
    unsigned frames_ = 0;
};

void BM_TitleButtonFadeFrameAgainstItsPixels(benchmark::State& state) {
    FadingForm screen;
    if (!screen.Start()) {
        state.SkipWithError(screen.Error().c_str());
        return;
    }
    fw::TBitmap* picture = screen.Animation()->FadeImage.get();
    const int w = picture->Width(), h = picture->Height();
    std::unique_ptr<fw::TBitmap> target = skin::CreateBmp32(w, h);
    constexpr int kPerBlock = 20, kRounds = 21, kWarmUp = 5;
    // The server has handled every request sent so far, and the loop what it sent back.
    auto settle = [] {
        win::x11::RoundTrip();
        Serve();
    };
    auto frames = [&] {
        const auto t0 = Clock::now();
        for (int i = 0; i < kPerBlock; ++i) screen.Frame();
        settle();
        return Since(t0) / kPerBlock;
    };
    auto latencies = [&] {
        const auto t0 = Clock::now();
        for (int i = 0; i < kPerBlock; ++i) {
            screen.Frame();
            settle();
        }
        return Since(t0) / kPerBlock;
    };
    auto blend = [&] {
        const auto t0 = Clock::now();
        win::BLENDFUNCTION f{win::AC_SRC_OVER, 0, static_cast<win::BYTE>(screen.Alpha()), win::AC_SRC_ALPHA};
        win::AlphaBlend(target->Canvas()->Handle(), 0, 0, w, h, picture->Canvas()->Handle(), 0, 0, w, h, f);
        return Since(t0);
    };
    auto blends = [&] { return bench::ReportedMs(blend, kPerBlock); };
    BarePut bare;
    if (!bare.Start(w, h)) {
        state.SkipWithError("a second X client could not put its picture");
        return;
    }
    auto bareFrames = [&] {
        const auto t0 = Clock::now();
        for (int i = 0; i < kPerBlock; ++i) bare.Frame();
        bare.Settle();
        return Since(t0) / kPerBlock;
    };
    bench::Comparison c, latency, putFloor;
    for (auto _ : state) {
        for (int i = 0; i < kWarmUp; ++i) {
            screen.Frame();
            bare.Frame();
            blend();
        }
        settle();
        bare.Settle();
        c = bench::CompareBlocks(frames, blends, kRounds);
        latency = bench::CompareBlocks(latencies, blends, kRounds);
        putFloor = bench::CompareBlocks(bareFrames, blends, kRounds);
    }
    bench::Publish(state, c, "frame", "blend", "frame_over_blend");
    bench::Publish(state, latency, "latency", "latency_blend", "latency_over_blend");
    bench::Publish(state, putFloor, "bare_put", "bare_blend", "bare_put_over_blend");
    state.counters["picture_pixels"] = static_cast<double>(w) * h;
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const std::string what =
        "title-button fade frame on X (" + size + ") against blending its pixels (server's work counted)";
    bench::Print(what.c_str(), "frame", "blend", c, "(goal: at most 10)");
    const std::string late =
        "title-button fade frame on X (" + size + "), latency with a round trip per frame";
    bench::Print(late.c_str(), "frame", "blend", latency);
    const std::string bareWhat =
        "a bare X client's put of the same pixels (" + size + "), flushed and looked after as a frame";
    bench::Print(bareWhat.c_str(), "put", "blend", putFloor);
}
BENCHMARK(BM_TitleButtonFadeFrameAgainstItsPixels)->Unit(benchmark::kMillisecond)->Iterations(1);

// Fade frames alone (for profiling).
void BM_TitleButtonFadeFrame(benchmark::State& state) {
    FadingForm screen;
    if (!screen.Start()) {
        state.SkipWithError(screen.Error().c_str());
        return;
    }
    for (auto _ : state) screen.Frame();
}
BENCHMARK(BM_TitleButtonFadeFrame)->Unit(benchmark::kMicrosecond)->Iterations(5000);

}  // namespace

BENCHMARK_MAIN();
