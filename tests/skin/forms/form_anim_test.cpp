// Form animations on the diagnostic skin, ticked by the test clock: the minimize and restore alphas
// and the picture's flight to the taskbar, blend on moving, the show and hide frames, the taskbar
// side, thumbnails with desktop composition on, forms destroyed while animating, and an MDI parent
// with skinned children.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "platform/controls/menu.h"
#include "platform/sys/clock.h"
#include "platform/win/dwm.h"
#include "platform/win/messages.h"
#include "platform/win/presenter.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/composition.h"
#include "skin/core/core_state.h"
#include "skin/core/fast32.h"
#include "skin/core/skin_manager.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/animations.h"
#include "skin/forms/form_anim.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/mdi.h"
#include "skin/forms/skin_provider.h"
#include "skin/library.h"
#include "skin/windows/mdi_wnd.h"
#include "tests/skin/forms/forms_test_support.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/win_support.h"

namespace qorvel::test {
namespace {

using namespace skin;

// The constant alpha the screen shows the window with (-1 when it is not shown).
int LayeredAlpha(win::HWND wnd) {
    for (const win::presenter::TopLevelView& v : win::presenter::VisibleTopLevels())
        if (v.hwnd == wnd) return v.constantAlpha;
    return -1;
}

bool Layered(win::HWND wnd) {
    return (win::GetWindowLong(wnd, win::GWL_EXSTYLE) & win::WS_EX_LAYERED) != 0;
}

class FormAnimTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sm_ = diag::LoadDiagnostic().release(); }
    static void TearDownTestSuite() {
        DoneHideAnimations();
        delete sm_;
        sm_ = nullptr;
    }
    void SetUp() override {
        ResetLibraryState();
        fx().Minimizing->Active = true;
        fx().Minimizing->Time = 200;
        fx().BlendOnMoving->Active = true;
        fx().BlendOnMoving->Time = 120;
        fx().BlendOnMoving->BlendValue = 155;
    }
    void TearDown() override {
        delete form_;
        win::composition::SetEnabled(false);
        ResetLibraryState();
    }
    static TmvAnimEffects& fx() { return *sm_->AnimEffects(); }
    TsSkinProvider* MakeForm(int w = 300, int h = 200) {
        form_ = new fw::TForm(fw::Application);
        form_->SetBounds(100, 120, w, h);
        form_->SetCaption("Animated");
        form_->HandleNeeded();
        auto* p = new TsSkinProvider(form_);
        form_->Show();
        Pump();
        EXPECT_TRUE(p->PaintAll());
        return p;
    }
    // One tick of a threaded timer on the test clock: `step` ms pass, then the tick runs.
    bool Tick(std::uint64_t step, const std::function<bool()>& ran) {
        clock_.clock().Advance(step);
        return PumpUntilTrue(ran);
    }
    win::clock::ScopedManualClock clock_;
    static TsSkinManager* sm_;
    fw::TForm* form_ = nullptr;
};
TsSkinManager* FormAnimTest::sm_ = nullptr;

TEST_F(FormAnimTest, MinimizeThenRestoreAlphasOnTheTestClock) {
    TsSkinProvider* p = MakeForm();
    StartMinimizing(p);
    auto* t = dynamic_cast<TmvMinTimer*>(p->AnimTimer.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->FrameCount, 13);
    EXPECT_DOUBLE_EQ(t->AlphaStep, 21.25);
    EXPECT_EQ(t->Interval(), 15u);
    EXPECT_TRUE(Layered(form_->Handle()));
    EXPECT_EQ(LayeredAlpha(form_->Handle()), 0);
    // A second start while the first runs changes nothing.
    StartMinimizing(p);
    EXPECT_EQ(p->AnimTimer.get(), t);
    win::HWND stage = t->StageWindow->Handle();

    std::vector<int> seen;
    for (int i = 0; i < 13 && t->Enabled(); ++i) {
        const int before = t->AlphaNow;
        ASSERT_TRUE(Tick(15, [&] { return t->AlphaNow != before || !t->Enabled(); })) << "tick " << i;
        seen.push_back(t->AlphaNow);
        if (t->AlphaNow != 0) {
            EXPECT_EQ(LayeredAlpha(stage), t->AlphaNow);
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{234, 213, 192, 171, 150, 129, 108, 87, 66, 45, 24, 3, 0}));
    EXPECT_FALSE(t->Enabled());
    EXPECT_TRUE(t->AnimMinimized);
    EXPECT_FALSE(p->StateBits.Has(TsFormState::Minimizing));
    EXPECT_FALSE(win::IsWindowVisible(stage));
    // The picture has reached the taskbar's point (no taskbar here: the origin).
    EXPECT_NEAR(t->NowLeft, 0.0, 1e-6);
    EXPECT_NEAR(t->NowBottom, 0.0, 1e-6);

    ASSERT_TRUE(StartRestoring(p));
    EXPECT_TRUE(p->StateBits.Has(TsFormState::Restoring));
    seen.clear();
    for (int i = 0; i < 13 && t->Enabled(); ++i) {
        const int before = t->AlphaNow;
        ASSERT_TRUE(Tick(15, [&] { return t->AlphaNow != before || !t->Enabled(); })) << "tick " << i;
        seen.push_back(t->AlphaNow);
    }
    EXPECT_EQ(seen, (std::vector<int>{21, 42, 63, 84, 105, 126, 147, 168, 189, 210, 231, 252, 255}));
    EXPECT_FALSE(t->Enabled());
    EXPECT_FALSE(t->AnimMinimized);
    EXPECT_FALSE(p->StateBits.HasAny({TsFormState::Restoring, TsFormState::Minimizing}));
    EXPECT_FALSE(p->ShowPending);
    EXPECT_FALSE(Layered(form_->Handle()));
    EXPECT_TRUE(win::IsWindowVisible(form_->Handle()));
    EXPECT_EQ(t->StageWindow, nullptr);  // the timer's own cover is freed
}

TEST_F(FormAnimTest, ShortMinimizeEndsOnItsFirstTickAndRestoreReversesMidway) {
    fx().Minimizing->Time = 10;
    TsSkinProvider* p = MakeForm();
    StartMinimizing(p);
    auto* t = dynamic_cast<TmvMinTimer*>(p->AnimTimer.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->FrameCount, 1);
    EXPECT_DOUBLE_EQ(t->AlphaStep, 255.0);
    ASSERT_TRUE(Tick(15, [&] { return !t->Enabled(); }));
    EXPECT_EQ(t->AlphaNow, 0);
    EXPECT_TRUE(t->AnimMinimized);

    // A restore asked while a minimize runs turns the picture round where it stands.
    fx().Minimizing->Time = 200;
    StartRestoring(p);
    ASSERT_TRUE(Tick(15, [&] { return !t->Enabled(); }));  // the short restore's frame count
    fx().Minimizing->Time = 200;
    StartMinimizing(p);
    ASSERT_EQ(t->FrameCount, 13);
    for (int i = 0; i < 3; ++i) {
        const int before = t->AlphaNow;
        ASSERT_TRUE(Tick(15, [&] { return t->AlphaNow != before; }));
    }
    EXPECT_EQ(t->AlphaNow, 192);
    const double left = t->NowLeft;
    StartRestoring(p);
    ASSERT_TRUE(Tick(15, [&] { return t->AlphaNow != 192; }));
    EXPECT_EQ(t->AlphaNow, 213);
    EXPECT_LT(t->NowLeft, left + 1e-9 + std::abs(t->ShiftX) + std::abs(t->ShrinkX));
    EXPECT_TRUE(t->AnimMinimized);  // running toward the visible state
}

TEST_F(FormAnimTest, StaleMarksNeverHoldAMinimizeOrRestoreBack) {
    TsSkinProvider* p = MakeForm();
    // A minimize mark left by another path, with no timer running: the minimize still starts.
    p->StateBits.Include(TsFormState::Minimizing);
    StartMinimizing(p);
    auto* t = dynamic_cast<TmvMinTimer*>(p->AnimTimer.get());
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->Enabled());
    while (t->Enabled()) {
        const int before = t->AlphaNow;
        ASSERT_TRUE(Tick(15, [&] { return t->AlphaNow != before || !t->Enabled(); }));
    }
    EXPECT_FALSE(p->StateBits.Has(TsFormState::Minimizing));
    // The same for a restore mark.
    p->StateBits.Include(TsFormState::Restoring);
    StartRestoring(p);
    EXPECT_TRUE(t->Enabled());
    while (t->Enabled()) {
        const int before = t->AlphaNow;
        ASSERT_TRUE(Tick(15, [&] { return t->AlphaNow != before || !t->Enabled(); }));
    }
    EXPECT_EQ(t->AlphaNow, 255);
    EXPECT_FALSE(p->StateBits.Has(TsFormState::Restoring));
    EXPECT_FALSE(Layered(form_->Handle()));
}

TEST_F(FormAnimTest, MainWindowHookMinimizesAndRestoresWithTheAnimation) {
    TsSkinProvider* p = MakeForm();
    fw::TCustomForm* savedMain = fw::Application->MainForm();
    fw::Application->SetMainForm(form_);
    struct RestoreMain {
        fw::TCustomForm* f;
        ~RestoreMain() { fw::Application->SetMainForm(f); }
    } restoreMain{savedMain};
    fw::TMessage m{};
    m.Msg = win::WM_SYSCOMMAND;
    m.WParam = 0xF020;
    // Without composition the hook minimizes the application itself.
    EXPECT_TRUE(sm_->MainWindowHook(m));
    EXPECT_EQ(sm_->AppShowState, 2);
    auto* t = dynamic_cast<TmvMinTimer*>(p->AnimTimer.get());
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(p->StateBits.Has(TsFormState::Minimizing));
    while (t->Enabled()) {
        const int before = t->AlphaNow;
        ASSERT_TRUE(Tick(15, [&] { return t->AlphaNow != before || !t->Enabled(); }));
    }
    m.WParam = 0xF120;
    EXPECT_TRUE(sm_->MainWindowHook(m));
    EXPECT_EQ(sm_->AppShowState, 1);
    EXPECT_TRUE(p->StateBits.Has(TsFormState::Restoring));
    while (t->Enabled()) {
        const int before = t->AlphaNow;
        ASSERT_TRUE(Tick(15, [&] { return t->AlphaNow != before || !t->Enabled(); }));
    }
    EXPECT_FALSE(p->StateBits.HasAny({TsFormState::Restoring, TsFormState::Minimizing}));
    EXPECT_TRUE(win::IsWindowVisible(form_->Handle()));
    // Other commands pass.
    m.WParam = win::SC_MOVE;
    EXPECT_FALSE(sm_->MainWindowHook(m));
    EXPECT_EQ(sm_->AppShowState, 0);
    fw::Application->Restore();
    delete form_;
    form_ = nullptr;
}

TEST_F(FormAnimTest, TaskbarSideAndFlightTarget) {
    struct Case {
        win::RECT tray;
        int side;
    };
    for (const Case& c :
         {Case{{0, 1040, 1920, 1080}, 8}, Case{{-2, 1040, 1920, 1080}, 8}, Case{{-5, 1040, 1920, 1080}, 4},
          Case{{1880, 1, 1920, 1080}, 4}, Case{{1880, 0, 1920, 1080}, 4}, Case{{0, 0, 1920, 40}, 2},
          Case{{0, 0, 40, 1080}, 1}}) {
        SCOPED_TRACE(c.side);
        EXPECT_EQ(TaskbarSideOf(c.tray), c.side);
    }

    // A taskbar window at the bottom: with composition on the picture flies to its top edge, level
    // with the form's centre.
    win::WNDCLASSEX wc{};
    wc.lpfnWndProc = win::DefWindowProc;
    wc.lpszClassName = "Shell_TrayWnd";
    win::RegisterClassEx(&wc);
    win::HWND tray = win::CreateWindowEx(0, "Shell_TrayWnd", "", win::WS_POPUP, -2, 700, 1000, 40, nullptr,
                                         nullptr, nullptr, nullptr);
    ASSERT_NE(tray, nullptr);
    ASSERT_EQ(ShellTrayWnd(), tray);
    // Without composition the application's button is the target, as the platform tells it.
    const win::RECT button{300, 705, 340, 735};
    win::presenter::SetTaskbarButtonSource([&](win::HWND h, win::RECT* out) {
        if (h != fw::Application->Handle()) return false;
        *out = button;
        return true;
    });
    {
        TsSkinProvider* q = MakeForm(300, 200);
        StartMinimizing(q);
        auto* t = dynamic_cast<TmvMinTimer*>(q->AnimTimer.get());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->TargetRect.left, 300);
        EXPECT_EQ(t->TargetRect.bottom, 735);
        EXPECT_EQ(t->TargetCX, 320);
        EXPECT_EQ(t->TargetCY, 720);
        delete form_;
        form_ = nullptr;
    }
    // With composition on no button is looked for.
    win::composition::SetEnabled(true);
    TsSkinProvider* p = MakeForm(300, 200);
    StartMinimizing(p);
    auto* t = dynamic_cast<TmvMinTimer*>(p->AnimTimer.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->TaskbarSide, 8);
    win::RECT r{};
    win::GetWindowRect(form_->Handle(), &r);
    const int cx = r.left + (r.right - r.left) / 2;
    EXPECT_EQ(t->TargetRect.left, cx);
    EXPECT_EQ(t->TargetRect.top, 700);
    EXPECT_EQ(t->TargetRect.right, cx);
    delete form_;
    form_ = nullptr;
    win::presenter::SetTaskbarButtonSource(nullptr);
    win::DestroyWindow(tray);
}

TEST_F(FormAnimTest, ThumbnailFitAndTheCompositionStandIn) {
    struct Case {
        int w, h, iw, ih, cx, cy;
    };
    for (const Case& c : {Case{200, 100, 400, 400, 100, 100}, Case{100, 200, 400, 100, 100, 25},
                          Case{201, 100, 400, 400, 100, 100}, Case{3, 100, 400, 100, 3, 1},
                          Case{1, 100, 400, 1, 1, 0}, Case{0, 100, 400, 400, 0, 0}}) {
        const win::SIZE s = ThumbFit(c.w, c.h, c.iw, c.ih);
        EXPECT_EQ(s.cx, c.cy == 0 ? 0 : c.cx) << c.w << "x" << c.h;
        EXPECT_EQ(s.cy, c.cy);
    }

    TsSkinProvider* p = MakeForm(300, 200);
    fw::TBitmap* cache = p->SkinData()->CacheBitmap.get();
    ASSERT_NE(cache, nullptr);
    // Composition off: the system refuses, and the thumbnail bit is not left set.
    EXPECT_FALSE(SetThumbIcon(form_->Handle(), p, 150, 150));
    EXPECT_FALSE(p->StateBits.Has(TsFormState::Thumbnail));

    win::composition::SetEnabled(true);
    win::composition::ClearRecords();
    ASSERT_TRUE(AeroIsEnabled());
    ASSERT_TRUE(SetThumbIcon(form_->Handle(), p, 150, 150));
    EXPECT_FALSE(p->StateBits.Has(TsFormState::Thumbnail));
    const win::composition::WindowRecord rec = win::composition::Record(form_->Handle());
    EXPECT_EQ(rec.thumbnails, 2);  // the frame alone first, then with the controls
    // 150 x 150 for a 300-wide image: 150 wide, the height in proportion.
    EXPECT_EQ(rec.thumbnail.width, 150);
    EXPECT_EQ(rec.thumbnail.height, (cache->Height() * 150 + cache->Width() / 2) / cache->Width());
    ASSERT_TRUE(SetPreviewBmp(form_->Handle(), p));
    EXPECT_EQ(win::composition::Record(form_->Handle()).livePreview.width, cache->Width());
    EXPECT_FALSE(SetThumbIcon(form_->Handle(), p, 0, 150));
}

TEST_F(FormAnimTest, BlendOnMovingSteps) {
    struct Case {
        int time, value;
        bool allow;
        std::vector<int> alphas;
    };
    for (const Case& c :
         {Case{120, 155, true, {255, 245, 235, 225, 215, 205, 195, 185, 175, 165, 155, 155, 155}},
          Case{12, 155, true, {255, 155, 155}}, Case{36, 100, true, {255, 203, 151, 99, 99}},
          Case{120, 155, false, {255, 255, 255}}}) {
        SCOPED_TRACE(c.time * 1000 + c.value);
        fx().BlendOnMoving->Time = static_cast<std::uint16_t>(c.time);
        fx().BlendOnMoving->BlendValue = static_cast<std::uint8_t>(c.value);
        TsSkinProvider* p = MakeForm();
        p->AllowBlendOnMoving = c.allow;
        ASSERT_TRUE(PrepareBlendOnMoving(p));
        EXPECT_FALSE(PrepareBlendOnMoving(p));  // already moving
        auto* t = dynamic_cast<TmvMoveTimer*>(p->AnimTimer.get());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Interval(), 12u);
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.alphas.size(); ++i) {
            const int before = t->AlphaNow;
            const bool moves = t->TargetAlpha < t->AlphaNow;
            clock_.clock().Advance(12);
            if (moves) {
                ASSERT_TRUE(PumpUntilTrue([&] { return t->AlphaNow != before; }));
            } else {
                // At its target the tick changes nothing: it runs here, whenever the worker's comes.
                t->TimeHandler();
            }
            seen.push_back(LayeredAlpha(form_->Handle()));
        }
        EXPECT_EQ(seen, c.alphas);
        FinishBlendOnMoving(p);
        EXPECT_EQ(p->AnimTimer, nullptr);
        EXPECT_FALSE(p->StateBits.Has(TsFormState::BlendMoving));
        EXPECT_FALSE(Layered(form_->Handle()));
        delete form_;
        form_ = nullptr;
    }
}

TEST_F(FormAnimTest, ShowAndHideFrames) {
    // Show: 120 ms fading gives 11 frames rising by a tenth.
    TmvShowSteps fade(120, 255, atFading, 400, 300);
    std::vector<int> alphas;
    for (int i = 0; i <= fade.N; ++i) alphas.push_back(fade.Alpha(i));
    EXPECT_EQ(alphas, (std::vector<int>{0, 26, 51, 76, 102, 128, 153, 178, 204, 230, 255}));
    EXPECT_EQ(TmvShowSteps(120, 200, atFading, 10, 10).Alpha(10), 200);
    // Below one step: the final image once.
    TmvShowSteps none(11, 200, atAero, 400, 300);
    EXPECT_EQ(none.N, 0);
    EXPECT_EQ(none.Alpha(0), 200);
    // Zoom: an eighth inset on each side at first, the whole image at the end.
    TmvShowSteps zoom(96, 255, atAero, 400, 320);
    EXPECT_EQ(zoom.DrawRect(0).left, 50);
    EXPECT_EQ(zoom.DrawRect(0).top, 40);
    EXPECT_EQ(zoom.DrawRect(0).right, 350);
    EXPECT_EQ(zoom.DrawRect(0).bottom, 280);
    EXPECT_EQ(zoom.DrawRect(4).left, 25);
    EXPECT_EQ(zoom.DrawRect(8).right, 400);
    EXPECT_EQ(zoom.DrawRect(8).bottom, 320);

    // Hide: 120 ms from 255.
    TmvHideSteps hide(120, 255, atAero, 400, 320);
    alphas.clear();
    std::vector<win::RECT> rects;
    for (int i = 0; i <= hide.StepTotal; ++i) {
        alphas.push_back(hide.NextAlpha());
        rects.push_back(hide.NextRect());
    }
    EXPECT_EQ(alphas, (std::vector<int>{230, 204, 178, 153, 128, 102, 76, 51, 26, 0, 0}));
    EXPECT_EQ(rects.front().left, 0);
    EXPECT_EQ(rects.back().left, 50);  // shrunk by an eighth on each side
    EXPECT_EQ(rects.back().top, 40);
    EXPECT_EQ(rects.back().right, 350);
    EXPECT_EQ(rects.back().bottom, 280);
    TmvHideSteps quick(5, 255, atAero, 10, 10);
    EXPECT_EQ(quick.StepTotal, 0);
}

TEST_F(FormAnimTest, HideAnimationRunsOnTheTimerAndOwnsItsWindow) {
    fx().FormHide->Active = true;
    fx().FormHide->Time = 120;
    fx().FormHide->Mode = atFading;
    TsSkinProvider* p = MakeForm();
    AnimHideForm(p);
    EXPECT_FALSE(CoreState().InAnimationProcess);
    ASSERT_NE(mvHideTimer, nullptr);
    ASSERT_NE(mvHideTimer->HideWindow, nullptr);
    win::HWND hw = mvHideTimer->HideWindow->Handle();
    EXPECT_EQ(LayeredAlpha(hw), 230);  // the first step runs at once
    std::vector<int> seen{230};
    for (int i = 0; i < 10; ++i) {
        const int step = mvHideTimer->StepNo;
        ASSERT_TRUE(Tick(12, [&] { return mvHideTimer->StepNo != step; }));
        seen.push_back(LayeredAlpha(hw));
    }
    EXPECT_EQ(seen, (std::vector<int>{230, 204, 178, 153, 128, 102, 76, 51, 26, 0, 0}));
    ASSERT_TRUE(Tick(12, [&] { return mvHideTimer->HideWindow == nullptr; }));
    EXPECT_FALSE(win::IsWindow(hw));

    // A new hide drops the window of the one still running; a hide below one step shows nothing.
    AnimHideForm(p);
    win::HWND first = mvHideTimer->HideWindow->Handle();
    AnimHideForm(p);
    EXPECT_FALSE(win::IsWindow(first));
    fx().FormHide->Time = 11;
    AnimHideForm(p);
    EXPECT_EQ(mvHideTimer->HideWindow, nullptr);
    // Destroying the form while its image fades leaves the hide window to the timer alone.
    fx().FormHide->Time = 120;
    AnimHideForm(p);
    win::HWND last = mvHideTimer->HideWindow->Handle();
    delete form_;
    form_ = nullptr;
    for (int i = 0; i < 12 && mvHideTimer->HideWindow != nullptr; ++i) {
        const int step = mvHideTimer->StepNo;
        Tick(12, [&] { return mvHideTimer->StepNo != step || mvHideTimer->HideWindow == nullptr; });
    }
    EXPECT_EQ(mvHideTimer->HideWindow, nullptr);
    EXPECT_FALSE(win::IsWindow(last));

    // While the application terminates the hide runs to its end before the call returns.
    TsSkinProvider* q = MakeForm();
    fw::Application->Terminate();
    AnimHideForm(q);
    const bool ended = mvHideTimer->HideWindow == nullptr && mvHideTimer->StepNo > mvHideTimer->StepTotal;
    // The quit request goes with the terminating state.
    fw::Application->ProcessMessages();
    fw::Application->ClearTerminated();
    EXPECT_TRUE(ended);
}

// ---- Layered pictures go to the screen as the skin's straight alpha blends ----------------------------

// The screen as the program composes it, inside `area` (0x00RRGGBB, row by row).
std::vector<std::uint32_t> ComposedArea(const win::RECT& area) {
    std::vector<std::uint32_t> screen, out;
    int width = 0, height = 0;
    win::presenter::ComposeScreen(screen, &width, &height);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            out.push_back(screen[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                 static_cast<std::size_t>(x)] &
                          0xFFFFFFu);
    return out;
}

// A picture as the skin's images hold it: straight alpha, light colours (where the difference to
// premultiplied pixels is large), every alpha from transparent to opaque.
std::unique_ptr<fw::TBitmap> StraightPicture(int w, int h) {
    std::unique_ptr<fw::TBitmap> bmp = CreateBmp32(w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<std::uint32_t*>(bmp->ScanLine(y));
        for (int x = 0; x < w; ++x) {
            const std::uint32_t a = static_cast<std::uint32_t>(x * 255 / (w - 1));
            row[x] = a << 24 | static_cast<std::uint32_t>(150 + y) << 16 | 0xF0u << 8 |
                     static_cast<std::uint32_t>(255 - 2 * y);
        }
    }
    return bmp;
}

// The straight-alpha pixel `p` shown at constant alpha `ca` over `below`, each channel
// c * a * ca / 255^2 + d * (1 - a * ca / 255^2).
std::uint32_t StraightOver(std::uint32_t below, std::uint32_t p, int ca) {
    const double a = static_cast<double>(p >> 24) * ca / (255.0 * 255.0);
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double c = (p >> shift) & 0xFF, d = (below >> shift) & 0xFF;
        out |= static_cast<std::uint32_t>(std::lround(c * a + d * (1 - a))) << shift;
    }
    return out;
}

// A layered window of an animation shows a straight-alpha picture as that picture blended over
// what lies below, at the window's constant alpha: shown by itself, as a step of the show
// animation and as the first frame of the hide animation.
TEST_F(FormAnimTest, AnimationPicturesShowTheirStraightAlphaBlendedOverTheScreen) {
    constexpr int kW = 64, kH = 48;
    const win::RECT area{140, 90, 140 + kW, 90 + kH};
    struct Route {
        const char* name;
        int alpha;  // the constant alpha of the frame looked at
        // Shows `picture` in a layered window over `area`, the frame looked at last; the window
        // goes with the returned object.
        std::function<std::unique_ptr<fw::TForm>(fw::TBitmap* picture, int alpha)> show;
    };
    const auto byItself = [&](fw::TBitmap* picture, int alpha) {
        std::unique_ptr<fw::TForm> w(MakeAnimWindow(area));
        SetFormBlendValue(w->Handle(), picture, alpha, nullptr);
        win::ShowWindow(w->Handle(), win::SW_SHOWNOACTIVATE);
        return w;
    };
    const std::vector<Route> routes = {
        {"shown by itself", 255, byItself},
        {"shown by itself, half faded", 128, byItself},
        {"a step of the show animation", 128,
         [&](fw::TBitmap* picture, int alpha) {
             std::unique_ptr<fw::TForm> w(MakeAnimWindow(area));
             SetFormBlendValue(w->Handle(), picture, 0, nullptr);
             win::ShowWindow(w->Handle(), win::SW_SHOWNOACTIVATE);
             // Fades in to `alpha` over two steps: the last one is looked at.
             RunShowSteps(w->Handle(), picture, TmvShowSteps(2 * kAnimStep, alpha, atFading, kW, kH));
             return w;
         }},
        {"the hide animation's first frame", 230,
         [&](fw::TBitmap* picture, int) {
             std::unique_ptr<fw::TBitmap> image = CreateBmp32(kW, kH);
             win::BitBlt(image->Canvas()->Handle(), 0, 0, kW, kH, picture->Canvas()->Handle(), 0, 0,
                         win::SRCCOPY);
             std::unique_ptr<fw::TForm> w(MakeAnimWindow(area));
             // From 255 in ten steps: the first frame, shown at once, is at 230.
             StartHideAnimation(std::move(w), std::move(image), 10 * kAnimStep, atFading, 255);
             return std::unique_ptr<fw::TForm>();
         }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        const std::vector<std::uint32_t> below = ComposedArea(area);
        std::unique_ptr<fw::TBitmap> picture = StraightPicture(kW, kH);
        std::unique_ptr<fw::TForm> window = route.show(picture.get(), route.alpha);
        const std::vector<std::uint32_t> shown = ComposedArea(area);
        ASSERT_EQ(shown.size(), below.size());
        int translucent = 0, wrong = 0;
        std::string first;
        for (int y = 0; y < kH; ++y) {
            const auto* row = static_cast<const std::uint32_t*>(picture->ScanLine(y));
            for (int x = 0; x < kW; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x);
                const std::uint32_t want = StraightOver(below[at], row[x], route.alpha), got = shown[at];
                if ((row[x] >> 24) != 0 && (row[x] >> 24) != 255) ++translucent;
                bool near = true;
                for (int shift = 0; shift <= 16; shift += 8)
                    near = near && std::abs(static_cast<int>((want >> shift) & 0xFF) -
                                            static_cast<int>((got >> shift) & 0xFF)) <= 2;
                if (near || wrong++ != 0) continue;
                char text[128];
                std::snprintf(text, sizeof text, "at (%d, %d): %08x over %06x is %06x, shown %06x", x, y,
                              row[x], below[at], want, got);
                first = text;
            }
        }
        EXPECT_GT(translucent, kW * kH / 2);
        EXPECT_EQ(wrong, 0) << first;
        window.reset();
        if (mvHideTimer != nullptr) mvHideTimer->FreeAnimation();
    }
}

TEST_F(FormAnimTest, ShowAnimationEndsWithTheFormDrawingAgain) {
    TsSkinProvider* p = MakeForm();
    p->ShowAnimating = true;
    win::SendMessage(form_->Handle(), win::WM_SETREDRAW, 0, 0);
    AnimShowForm(p, 120, 255, atAero);
    EXPECT_FALSE(CoreState().InAnimationProcess);
    EXPECT_FALSE(p->ShowAnimating);
    // The animation window is gone: the form is the top window of the program again.
    win::HWND w = win::GetTopWindow(nullptr);
    int animWindows = 0;
    for (; w != nullptr; w = win::GetWindow(w, win::GW_HWNDNEXT)) {
        fw::TControl* c = fw::TWinControl::FindControl(w);
        if (c != nullptr && c->Tag() == -98) ++animWindows;
    }
    EXPECT_EQ(animWindows, 0);
    // A form without a provider takes the control path and leaves nothing behind.
    auto plain = std::make_unique<fw::TForm>(fw::Application);
    plain->SetBounds(10, 10, 100, 80);
    plain->Show();
    AnimShowControl(plain.get(), 48, 255, atFading);
    EXPECT_FALSE(CoreState().InAnimationProcess);
    EXPECT_EQ(ow, nullptr);
    EXPECT_EQ(ScreenImage, nullptr);
}

TEST_F(FormAnimTest, DestroyingAFormMidAnimationStopsEverything) {
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        TsSkinProvider* p = MakeForm();
        if (which == 0) {
            StartMinimizing(p);
            auto* t = dynamic_cast<TmvMinTimer*>(p->AnimTimer.get());
            ASSERT_NE(t, nullptr);
            const int before = t->AlphaNow;
            ASSERT_TRUE(Tick(15, [&] { return t->AlphaNow != before; }));
        } else {
            ASSERT_TRUE(PrepareBlendOnMoving(p));
            Tick(12, [] { return true; });
        }
        delete form_;
        form_ = nullptr;
        // Ticks that were due run into nothing.
        clock_.clock().Advance(100);
        fw::Application->ProcessMessages();
    }
}

// ---- MDI ----

class MDIChild : public fw::TForm {
    FW_CLASS(MDIChild, fw::TForm)
public:
    explicit MDIChild(fw::TComponent* owner) : fw::TForm(owner) {
        SetFormStyle(fw::fsMDIChild);
        OnClose = fw::TCloseEvent(this, &MDIChild::FreeOnClose);
    }
    void FreeOnClose(fw::TObject*, fw::TCloseAction& action) { action = fw::caFree; }
};

TEST_F(FormAnimTest, MDIParentWithSkinnedChildren) {
    form_ = new fw::TForm(fw::Application);
    form_->SetFormStyle(fw::fsMDIForm);
    form_->SetBounds(20, 20, 500, 400);
    // Children live in the client of the application's main form.
    fw::TCustomForm* savedMain = fw::Application->MainForm();
    fw::Application->SetMainForm(form_);
    struct RestoreMain {
        fw::TCustomForm* f;
        ~RestoreMain() { fw::Application->SetMainForm(f); }
    } restoreMain{savedMain};
    auto* mm = new fw::TMainMenu(form_);
    auto* window = new fw::TMenuItem(mm);
    window->SetCaption("Window");
    mm->Items()->Add(window);
    auto* cascade = new fw::TMenuItem(mm);
    cascade->SetCaption("Cascade");
    window->Add(cascade);
    form_->SetMenu(mm);
    form_->SetWindowMenu(window);
    form_->HandleNeeded();
    auto* p = new TsSkinProvider(form_);
    form_->Show();
    Pump();
    ASSERT_NE(form_->ClientHandle(), nullptr);
    ASSERT_NE(p->MDISupport, nullptr);
    TmvMDIWnd* handler = p->MDISupport->ClientHandler;
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->WndHandle, form_->ClientHandle());
    EXPECT_TRUE(GetBoolMsg(form_->ClientHandle(), SKC_ISSKINNED));
    p->MDISupport->ConnectToClient();
    EXPECT_EQ(p->MDISupport->ClientHandler, handler);  // one handler
    p->MDISupport->RefreshMDIScrolls();
    EXPECT_NE(p->MDISupport->ClientHandler, nullptr);
    EXPECT_TRUE(GetBoolMsg(form_->ClientHandle(), SKC_ISSKINNED));

    // Nothing to click without a child.
    p->MDISupport->CloseClick(nullptr);
    // The provider of a component is its form's; a component without a form has none.
    EXPECT_EQ(GetSkinProvider(mm), p);
    fw::TComponent loose(nullptr);
    EXPECT_EQ(GetSkinProvider(&loose), nullptr);
    EXPECT_TRUE(CtrlIsReadyForHook(form_));

    std::vector<MDIChild*> kids;
    for (const char* caption : {"One", "Two"}) {
        auto* c = new MDIChild(form_);
        c->SetCaption(caption);
        c->Show();
        new TsSkinProvider(c);
        kids.push_back(c);
    }
    Pump();
    EXPECT_EQ(form_->MDIChildCount(), 2);
    ASSERT_EQ(form_->ActiveMDIChild(), kids[1]);
    // The window list names the children.
    int listed = 0;
    for (int i = 0; i < window->Count(); ++i)
        listed += window->Items(i)->Caption().find("Two") != std::string::npos;
    win::HMENU wm = window->Handle();
    for (int i = 0; i < win::GetMenuItemCount(wm); ++i) {
        char buf[64] = {};
        win::GetMenuString(wm, static_cast<win::UINT>(i), buf, sizeof buf, win::MF_BYPOSITION);
        const std::string s = buf;
        if (s.find("One") != std::string::npos || s.find("Two") != std::string::npos) ++listed;
    }
    EXPECT_GE(listed, 2);

    // A maximized child puts its buttons in the parent's menu line. (The child's activation path
    // names the maximized child's provider.)
    win::SendMessage(kids[1]->Handle(), win::WM_SYSCOMMAND, win::SC_MAXIMIZE, 0);
    Pump();
    FormsState().MaximizedChildProvider = static_cast<TsSkinProvider*>(GetSkinProvider(kids[1]));
    EXPECT_TRUE(win::IsZoomed(kids[1]->Handle()));
    EXPECT_TRUE(p->MDIButtonsNeeded());
    p->SkinData()->BackgroundStale = true;
    EXPECT_TRUE(p->PaintAll());
    EXPECT_GT(p->MDICloseButton.BtnRect.right, p->MDICloseButton.BtnRect.left);

    p->MDISupport->RestoreClick(nullptr);
    Pump();
    EXPECT_FALSE(win::IsZoomed(kids[1]->Handle()));
    EXPECT_FALSE(p->MDIButtonsNeeded());

    p->MDISupport->CloseClick(nullptr);
    PumpUntilTrue([&] { return form_->MDIChildCount() == 1; });
    EXPECT_EQ(form_->MDIChildCount(), 1);
    EXPECT_EQ(form_->ActiveMDIChild(), kids[0]);

    // Unskinned: no handler.
    p->MDISupport->DestroyScrolls();
    EXPECT_EQ(p->MDISupport->ClientHandler, nullptr);
    EXPECT_FALSE(GetBoolMsg(form_->ClientHandle(), SKC_ISSKINNED));
    delete form_;
    form_ = nullptr;
}

// A provider freed while its animation runs, its cover window shows and its MDI support has the
// client window skinned takes all three with it, while the form's windows still exist: the cover
// window is gone, the client handler detached and freed, and the ticks that were due run into
// nothing.
TEST_F(FormAnimTest, AProviderGoesWithItsAnimationCoverWindowAndMDISupport) {
    form_ = new fw::TForm(fw::Application);
    form_->SetFormStyle(fw::fsMDIForm);
    form_->SetBounds(20, 20, 400, 300);
    form_->HandleNeeded();
    auto* p = new TsSkinProvider(form_);
    form_->Show();
    Pump();
    EXPECT_TRUE(p->PaintAll());
    ASSERT_NE(p->MDISupport, nullptr);
    TmvMDIWnd* client = p->MDISupport->ClientHandler;
    ASSERT_NE(client, nullptr);
    const win::HWND clientWnd = form_->ClientHandle();
    ASSERT_TRUE(GetBoolMsg(clientWnd, SKC_ISSKINNED));
    StartMinimizing(p);
    ASSERT_NE(dynamic_cast<TmvMinTimer*>(p->AnimTimer.get()), nullptr);
    p->CoverWindow.reset(MakeCoverForm(form_->Handle()));
    ASSERT_NE(p->CoverWindow, nullptr);
    const win::HWND cover = p->CoverWindow->Handle();
    ASSERT_TRUE(win::IsWindow(cover));

    delete p;
    EXPECT_FALSE(win::IsWindow(cover));
    EXPECT_TRUE(win::IsWindow(clientWnd));
    EXPECT_FALSE(GetBoolMsg(clientWnd, SKC_ISSKINNED));
    clock_.clock().Advance(100);
    fw::Application->ProcessMessages();
    win::RedrawWindow(form_->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_UPDATENOW);
    delete form_;
    form_ = nullptr;
}

}  // namespace
}  // namespace qorvel::test
