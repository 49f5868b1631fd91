// One frame of a title button's fade (the hover fade of the close button) on a real X server (a
// private Xvfb): a skinned 1341x733 form with extended borders, the frame made as the fade's timer
// makes it (the picture given to its layered window at the frame's alpha) and presented: the
// program's loop until it has nothing left to do. Compared in turn (bench/support/compare.h) with
// the frame's own pixel work: its picture alpha-blended at the same alpha onto a bitmap of its
// size (goal: a frame at most 10 times that).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "framework/vcl/forms.h"
#include "framework/graphics/graphics.h"
#include "platform/win/presenter.h"
#include "platform/win/winuser.h"
#include "skin/core/fast32.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/glow.h"
#include "skin/forms/skin_provider.h"
#include "skin/forms/title_buttons.h"
#include "support/compare.h"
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

void BM_TitleButtonFadeFrameAgainstItsPixels(benchmark::State& state) {
    qorvel::x11test::Xvfb xvfb;
    if (!qorvel::x11test::ProgramExists("Xvfb") || !xvfb.Start(1920, 1080)) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    if (!qorvel::x11test::StartTestPresenter()) {
        state.SkipWithError("the presenter did not start");
        return;
    }
    fw::InitApplicationObjects();
    skin::MessagesStartup();
    skin::SetSkinNoticeHandler([](int, const std::string&) {});
    {
        skin::TsSkinManager manager(nullptr);
        manager.SetExtendedBorders(true);
        manager.SetSkinDirectory(std::string(QORVEL_SOURCE_DIR) + "/resources/skins");
        manager.SetSkinName("Daylight");
        auto* form = new fw::TForm(fw::Application);
        form->SetBorderStyle(fw::bsSizeable);
        form->SetCaption("Fading");
        form->SetBounds(80, 120, 1341, 733);
        auto* provider = new skin::TsSkinProvider(form);
        form->Show();
        const bool shown = qorvel::x11test::PumpUntil([&] { return form->Showing(); });
        skin::TsCaptionButton& close = provider->CloseButton;
        if (shown) {
            // Hovered: the close button's fade toward its hot picture starts.
            skin::StartSBAnimation(&close, 1, 10, true, provider);
            Serve();
        }
        auto* anim = dynamic_cast<skin::TmvSBAnimation*>(close.FadeTimer.get());
        if (!manager.Active() || !shown || anim == nullptr || anim->FadeImage == nullptr) {
            state.SkipWithError("the close button did not start fading");
        } else {
            // The timer is the benchmark's: each frame is made here.
            anim->SetEnabled(false);
            fw::TBitmap* picture = anim->FadeImage.get();
            const int w = picture->Width(), h = picture->Height();
            std::unique_ptr<fw::TBitmap> target = skin::CreateBmp32(w, h);
            int alpha = 0;
            auto frame = [&] {
                alpha = (alpha + 25) % 256;
                const auto t0 = Clock::now();
                anim->UpdateForm(alpha);
                Serve();
                return Since(t0);
            };
            auto pixels = [&] {
                const auto t0 = Clock::now();
                win::BLENDFUNCTION blend{win::AC_SRC_OVER, 0, static_cast<win::BYTE>(alpha), win::AC_SRC_ALPHA};
                win::AlphaBlend(target->Canvas()->Handle(), 0, 0, w, h, anim->FadeImage->Canvas()->Handle(), 0, 0,
                                w, h, blend);
                return Since(t0);
            };
            bench::Comparison c;
            for (auto _ : state) c = bench::CompareReported(frame, pixels, {21, 20, 5});
            bench::Publish(state, c, "frame", "blend", "frame_over_blend");
            state.counters["picture_pixels"] = static_cast<double>(w) * h;
            const std::string what = "title-button fade frame on X (" + std::to_string(w) + "x" +
                                     std::to_string(h) + ") against blending its pixels";
            bench::Print(what.c_str(), "frame", "blend", c, "(goal: at most 10)");
        }
        delete form;
        skin::ClearGlows();
    }
    skin::MessagesShutdown();
    win::x11::Sync();
    win::x11::StopPresenter();
    xvfb.Stop();
}
BENCHMARK(BM_TitleButtonFadeFrameAgainstItsPixels)->Unit(benchmark::kMillisecond)->Iterations(1);

// Fade frames alone (for profiling): the same frame made and presented over and over.
void BM_TitleButtonFadeFrame(benchmark::State& state) {
    qorvel::x11test::Xvfb xvfb;
    if (!qorvel::x11test::ProgramExists("Xvfb") || !xvfb.Start(1920, 1080) ||
        !qorvel::x11test::StartTestPresenter()) {
        state.SkipWithError("no X server");
        return;
    }
    fw::InitApplicationObjects();
    skin::MessagesStartup();
    skin::SetSkinNoticeHandler([](int, const std::string&) {});
    {
        skin::TsSkinManager manager(nullptr);
        manager.SetExtendedBorders(true);
        manager.SetSkinDirectory(std::string(QORVEL_SOURCE_DIR) + "/resources/skins");
        manager.SetSkinName("Daylight");
        auto* form = new fw::TForm(fw::Application);
        form->SetBorderStyle(fw::bsSizeable);
        form->SetBounds(80, 120, 1341, 733);
        auto* provider = new skin::TsSkinProvider(form);
        form->Show();
        qorvel::x11test::PumpUntil([&] { return form->Showing(); });
        skin::StartSBAnimation(&provider->CloseButton, 1, 10, true, provider);
        Serve();
        auto* anim = dynamic_cast<skin::TmvSBAnimation*>(provider->CloseButton.FadeTimer.get());
        if (anim == nullptr) {
            state.SkipWithError("the close button did not start fading");
        } else {
            anim->SetEnabled(false);
            int alpha = 0;
            for (auto _ : state) {
                alpha = (alpha + 25) % 256;
                anim->UpdateForm(alpha);
                Serve();
            }
        }
        delete form;
        skin::ClearGlows();
    }
    skin::MessagesShutdown();
    win::x11::Sync();
    win::x11::StopPresenter();
    xvfb.Stop();
}
BENCHMARK(BM_TitleButtonFadeFrame)->Unit(benchmark::kMicrosecond)->Iterations(5000);

}  // namespace

BENCHMARK_MAIN();
