// A skinned form on a real X server (a private Xvfb) with the show and hide animations on: it
// zooms in and then fades out while shrinking on the hide timer; a frame in the middle of the hide is shot
// (<build>/screenshots/form_hide_mid.png, and the shown form form_shown.png, for a reviewer). A skin
// change with its animation on ends on the screen with the form's new look.
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/rtl/thread.h"
#include "framework/vcl/forms.h"
#include "platform/sys/clock.h"
#include "platform/win/presenter.h"
#include "platform/win/winuser.h"
#include "skin/controls/fade.h"
#include "skin/controls/skinned_button.h"
#include "skin/core/core_state.h"
#include "skin/core/skin_manager.h"
#include "skin/core/startup.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/animations.h"
#include "skin/forms/skin_provider.h"
#include "skin/library.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/png_writer.h"
#include "tests/support/x11_fixture.h"

namespace {

using namespace skin;

class FormAnimOnScreen : public qorvel::x11test::OnScreenTest {
protected:
    FormAnimOnScreen() : OnScreenTest(qorvel::x11test::ScreenOptions().Tools({"xwd"})) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
        fw::InitApplicationObjects();
        ResetLibraryState();
    }
    void TearDown() override {
        ResetLibraryState();
        OnScreenTest::TearDown();
    }
    // A manager with `skinName` loaded, the show animation off and a skin change fading for
    // `changeMs` (0: the change without an animation).
    static std::unique_ptr<TsSkinManager> LoadForChanges(const char* skinName, std::uint16_t changeMs) {
        std::unique_ptr<TsSkinManager> sm = diag::LoadDiagnostic(skinName);
        TmvAnimEffects* fx = sm->AnimEffects();
        fx->FormShow->Active = false;
        fx->SkinChanging->Active = changeMs != 0;
        fx->SkinChanging->Time = changeMs;
        fx->SkinChanging->Mode = atFading;
        return sm;
    }
    // Runs the program's loop and the framework's queue until the server shows what the program
    // painted inside `r`.
    static bool UntilShown(const win::RECT& r) {
        return qorvel::x11test::PumpUntil([&] {
            fw::Application->ProcessMessages();
            return qorvel::x11test::ScreenShows(r);
        });
    }
    // A form with a skin provider, shown once `addControls` has put its controls on it, and on the
    // screen.
    static std::unique_ptr<fw::TForm> ShowForm(const char* caption,
                                               const std::function<void(fw::TForm*)>& addControls) {
        auto form = std::make_unique<fw::TForm>(nullptr);
        form->SetBounds(120, 100, 360, 240);
        form->SetCaption(caption);
        addControls(form.get());
        form->HandleNeeded();
        new TsSkinProvider(form.get());
        form->Show();
        win::RECT r{};
        win::GetWindowRect(form->Handle(), &r);
        EXPECT_TRUE(qorvel::x11test::PumpUntil([&] { return win::x11::XWindowOf(form->Handle()) != 0; }));
        EXPECT_TRUE(UntilShown(r));
        return form;
    }
};

TEST_F(FormAnimOnScreen, ShownZoomingAndHiddenFading) {
    ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
    std::unique_ptr<TsSkinManager> sm = diag::LoadDiagnostic("Daylight");
    TmvAnimEffects* fx = sm->AnimEffects();
    fx->FormHide->Active = true;
    fx->FormHide->Time = 120;
    fx->FormHide->Mode = atAero;

    auto form = std::make_unique<fw::TForm>(nullptr);
    form->SetBounds(120, 100, 360, 240);
    form->SetCaption("Animated");
    form->HandleNeeded();
    auto* p = new TsSkinProvider(form.get());
    form->Show();
    ASSERT_TRUE(qorvel::x11test::PumpUntil([&] { return win::x11::XWindowOf(form->Handle()) != 0; }));
    win::RECT r{};
    win::GetWindowRect(form->Handle(), &r);
    // The program's loop and the framework's queue run until the screen shows the form as painted.
    auto onScreen = [&] {
        return qorvel::x11test::PumpUntil([&] {
            fw::Application->ProcessMessages();
            return qorvel::x11test::ScreenShows(r);
        });
    };
    ASSERT_TRUE(onScreen());
    EXPECT_TRUE(p->PaintAll());
    AnimShowForm(p, 120, 255, atAero);
    EXPECT_FALSE(CoreState().InAnimationProcess);
    ASSERT_TRUE(onScreen());

    qorvel::x11test::Screenshot shown;
    ASSERT_TRUE(qorvel::x11test::TakeScreenshot(&shown));
    qorvel::test::WritePng(QORVEL_BINARY_DIR "/screenshots/form_shown.png", shown.pixels.data(), shown.width,
                           shown.height);
    // The skinned caption is on the screen where the form is, as the frame image has it.
    fw::TBitmap* cache = p->SkinData()->CacheBitmap.get();
    ASSERT_NE(cache, nullptr);
    const int cx = (r.right - r.left) / 2, cy = 8;
    const std::uint32_t captionPixel = static_cast<const std::uint32_t*>(cache->ScanLine(cy))[cx] & 0xFFFFFF;
    EXPECT_EQ(shown.At(r.left + cx, r.top + cy), captionPixel);

    // The hide runs on its timer: the form goes at once, its image shrinks and fades meanwhile.
    fx->FormHide->Time = 1200;
    AnimHideForm(p);
    form->Hide();
    ASSERT_NE(mvHideTimer, nullptr);
    ASSERT_NE(mvHideTimer->HideWindow, nullptr);
    win::HWND hw = mvHideTimer->HideWindow->Handle();
    // Queued ticks run from either loop; the framework's is run here as the program's loop would.
    ASSERT_TRUE(qorvel::x11test::PumpUntil([&] {
        fw::Application->ProcessMessages();
        fw::CheckSynchronize(0);
        return mvHideTimer->StepNo >= 5;
    }));
    // Held still while the screen is read: the screenshot tool's wait runs queued ticks too. The
    // loops run until the server shows the image of the step it stopped at.
    mvHideTimer->SetEnabled(false);
    win::RECT hr{};
    win::GetWindowRect(hw, &hr);
    ASSERT_TRUE(qorvel::x11test::PumpUntil([&] {
        fw::CheckSynchronize(0);
        fw::Application->ProcessMessages();
        return qorvel::x11test::ScreenShows(hr);
    }));
    EXPECT_LT(mvHideTimer->StepNo, mvHideTimer->StepTotal);
    EXPECT_TRUE(win::IsWindowVisible(hw));
    EXPECT_FALSE(win::IsWindowVisible(form->Handle()));
    EXPECT_NE(win::x11::XWindowOf(hw), 0u);
    qorvel::x11test::Screenshot mid;
    ASSERT_TRUE(qorvel::x11test::TakeScreenshot(&mid));
    qorvel::test::WritePng(QORVEL_BINARY_DIR "/screenshots/form_hide_mid.png", mid.pixels.data(), mid.width,
                           mid.height);
    // The centre of the shrinking image is still the form's centre, fading: with no compositing
    // manager the image goes out blended over what the program has below it, as the program
    // composes its screen.
    const int mx = (r.right - r.left) / 2, my = (r.bottom - r.top) / 2;
    std::vector<std::uint32_t> composed;
    int sw = 0, sh = 0;
    win::presenter::ComposeScreen(composed, &sw, &sh);
    ASSERT_EQ(sw, mid.width);
    const std::uint32_t centre =
        composed[static_cast<std::size_t>(r.top + my) * static_cast<std::size_t>(sw) +
                 static_cast<std::size_t>(r.left + mx)];
    const std::uint32_t image =
        static_cast<const std::uint32_t*>(mvHideTimer->FrameImage->ScanLine(my))[mx] & 0xFFFFFF;
    EXPECT_NE(centre, image) << "the image is half faded";
    EXPECT_EQ(mid.At(r.left + mx, r.top + my), centre);
    mvHideTimer->SetEnabled(true);

    // The rest of the steps, then the hide window is gone. (The screenshot tool's wait pumps the
    // platform loop alone, which may take the wake-up of a queued tick: the queue is run here too.)
    ASSERT_TRUE(qorvel::x11test::PumpUntil([&] {
        fw::CheckSynchronize(0);
        fw::Application->ProcessMessages();
        return mvHideTimer->HideWindow == nullptr;
    })) << mvHideTimer->StepNo
        << " of " << mvHideTimer->StepTotal;
    EXPECT_FALSE(win::IsWindow(hw));
    form.reset();
}

// ---- A skin change with its animation on ------------------------------------------------------------

// The end of a skin change's animation, caught as its window is destroyed (a window hook): what the
// X server showed over the form then, and what the program composed there (the animation's last
// picture).
struct AnimationEnd {
    win::HWND form = nullptr;
    win::RECT area{};
    int windowsGone = 0;
    std::vector<std::uint32_t> shown;
    std::vector<std::uint32_t> picture;
};
AnimationEnd* gAnimationEnd = nullptr;

std::vector<std::uint32_t> ComposedPixels(const win::RECT& area) {
    std::vector<std::uint32_t> composed, out;
    int width = 0, height = 0;
    win::presenter::ComposeScreen(composed, &width, &height);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            out.push_back(composed[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(x)] &
                          0xFFFFFFu);
    return out;
}

win::LRESULT CatchAnimationEnd(int code, win::WPARAM wParam, win::LPARAM lParam) {
    auto* h = reinterpret_cast<win::HWND>(wParam);
    if (code == win::HCBT_DESTROYWND && gAnimationEnd != nullptr && h != gAnimationEnd->form &&
        win::GetParent(h) == nullptr && win::IsWindowVisible(h) &&
        (win::GetWindowLong(h, win::GWL_EXSTYLE) & win::WS_EX_LAYERED) != 0) {
        ++gAnimationEnd->windowsGone;
        gAnimationEnd->shown = qorvel::x11test::ServerPixels(gAnimationEnd->area);
        gAnimationEnd->picture = ComposedPixels(gAnimationEnd->area);
    }
    return win::CallNextHookEx(nullptr, code, wParam, lParam);
}

// How two pictures of `width` pixels a row differ: empty when they are the same.
std::string Difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int width) {
    if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    std::size_t count = 0, first = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && count++ == 0) first = i;
    if (count == 0) return {};
    char text[160];
    std::snprintf(text, sizeof text, "%zu pixels differ, the first at %zu,%zu: %06X against %06X", count,
                  first % static_cast<std::size_t>(width), first / static_cast<std::size_t>(width), a[first],
                  b[first]);
    return text;
}

// A shown form with a few controls changes from Daylight to Nightfall with the change animation on.
// When the animation's window goes, the screen shows the animation's last picture, which is the form
// in its new look; from then until the form is idle the screen shows nothing else (neither the old
// look nor an unpainted form).
TEST_F(FormAnimOnScreen, SkinChangeAnimationEndsOnTheNewLook) {
    std::unique_ptr<TsSkinManager> sm = LoadForChanges("Daylight", 120);
    fw::TButton* button = nullptr;
    std::unique_ptr<fw::TForm> form = ShowForm("Changing", [&](fw::TForm* f) {
        auto* label = new fw::TLabel(f);
        label->SetParent(f);
        label->SetBounds(16, 16, 120, 20);
        label->SetCaption("Level");
        auto* check = new fw::TCheckBox(f);
        check->SetParent(f);
        check->SetBounds(16, 44, 160, 24);
        check->SetCaption("Alarm");
        button = new fw::TButton(f);
        button->SetParent(f);
        button->SetBounds(16, 76, 100, 28);
        button->SetCaption("Apply");
        auto* edit = new fw::TEdit(f);
        edit->SetParent(f);
        edit->SetBounds(16, 112, 160, 24);
        edit->SetText("12.5");
    });
    // The focus on the button: no caret blinks in the pictures.
    form->SetActiveControl(button);
    // The form without its rounded corners, where the server shows its own background.
    win::RECT r{};
    win::GetWindowRect(form->Handle(), &r);
    win::InflateRect(&r, -8, -8);
    const int width = r.right - r.left;
    ASSERT_TRUE(UntilShown(r));
    const std::vector<std::uint32_t> oldLook = qorvel::x11test::ServerPixels(r);

    AnimationEnd end;
    end.form = form->Handle();
    end.area = r;
    gAnimationEnd = &end;
    win::HHOOK hook = win::SetWindowsHookEx(win::WH_CBT, &CatchAnimationEnd, nullptr, 0);
    sm->SetSkinName("Nightfall");
    win::UnhookWindowsHookEx(hook);
    gAnimationEnd = nullptr;
    ASSERT_EQ(sm->SkinName(), "Nightfall");
    // Every round of the loop until the screen shows what the program painted.
    std::vector<std::vector<std::uint32_t>> rounds;
    ASSERT_TRUE(qorvel::x11test::PumpUntil([&] {
        fw::Application->ProcessMessages();
        rounds.push_back(qorvel::x11test::ServerPixels(r));
        return qorvel::x11test::ScreenShows(r);
    }));
    const std::vector<std::uint32_t> newLook = qorvel::x11test::ServerPixels(r);
    ASSERT_FALSE(Difference(oldLook, newLook, width).empty()) << "the skin changed the form's look";

    ASSERT_EQ(end.windowsGone, 1);
    EXPECT_EQ(Difference(end.shown, end.picture, width), "")
        << "the animation's last picture is on the screen as its window goes";
    EXPECT_FALSE(Difference(end.shown, oldLook, width).empty()) << "the old look is gone by then";
    EXPECT_EQ(Difference(end.picture, newLook, width), "") << "the animation ends on the new look";
    for (std::size_t i = 0; i < rounds.size(); ++i)
        EXPECT_TRUE(Difference(rounds[i], newLook, width).empty() ||
                    Difference(rounds[i], end.picture, width).empty())
            << "round " << i << ": " << Difference(rounds[i], newLook, width);
}

// A Daylight button that fades on hover keeps its painted image for the fade; a change to the
// diagnostic skin (whose button does not fade) in the middle of that fade shows the new skin's
// pictures at once and after, never the kept image: hovered, the BUTTON section's hot picture,
// and once the mouse has left, its normal one. With and without the change animation.
TEST_F(FormAnimOnScreen, SkinChangeMidFadeShowsTheNewSkinsButtonPictures) {
    constexpr int kButton = 16;  // BUTTON in the diagnostic skin
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated change" : "change at once");
        win::clock::ScopedManualClock clock;
        std::unique_ptr<TsSkinManager> sm = LoadForChanges("Daylight", animated ? 48 : 0);
        TsButton* button = nullptr;
        std::unique_ptr<fw::TForm> form = ShowForm("Fading", [&](fw::TForm* f) {
            auto* edit = new fw::TEdit(f);
            edit->SetParent(f);
            edit->SetBounds(16, 16, 160, 24);
            button = new TsButton(f);
            button->SetCaption("");
            button->SetBounds(16, 60, 100, 40);
            button->SetParent(f);
        });
        win::RECT r{};
        win::GetWindowRect(form->Handle(), &r);
        auto shown = [&] { return UntilShown(r); };
        ASSERT_TRUE(sm->SectionAt(button->SkinData()->SectionIndex)->FadingEnabled);

        // The mouse on the button: the fade starts and draws a frame, then stands still (the test's
        // clock moves only when told).
        const win::POINT centre = button->ClientToScreen(win::POINT{50, 20});
        win::presenter::MouseMove(centre);
        ASSERT_TRUE(qorvel::x11test::PumpUntil([&] {
            fw::Application->ProcessMessages();
            return button->FadeTimer() != nullptr;
        }));
        clock.clock().Advance(10);
        ASSERT_TRUE(qorvel::x11test::PumpUntil([&] {
            fw::Application->ProcessMessages();
            return button->FadeTimer() == nullptr || button->FadeTimer()->FadeLevel > 1;
        }));
        ASSERT_NE(button->FadeTimer(), nullptr) << "the change starts while the button fades";

        sm->SetSkinName("Diagnostic");
        ASSERT_EQ(sm->SkinName(), "Diagnostic");
        // Inside the button, away from its border and corners, every pixel on the screen is the
        // new skin's BUTTON picture of `state`, now and once the old fade's time has passed.
        const win::POINT at = button->ClientToScreen(win::POINT{8, 8});
        const win::RECT inner{at.x, at.y, at.x + 100 - 16, at.y + 40 - 16};
        auto showsState = [&](int state) {
            const std::uint32_t want = diag::Plain(diag::Code(kButton, state, diag::C, diag::BordersMask));
            for (const std::uint32_t pixel : qorvel::x11test::ServerPixels(inner))
                if (diag::Plain(pixel) != want) {
                    char text[64];
                    std::snprintf(text, sizeof text, "%06X, not %06X", pixel, want);
                    return std::string(text);
                }
            return std::string();
        };
        ASSERT_TRUE(shown());
        EXPECT_EQ(button->FadeTimer(), nullptr);
        EXPECT_TRUE(button->SkinData()->Hovered);
        EXPECT_EQ(showsState(1), "") << "hovered";
        clock.clock().Advance(200);
        ASSERT_TRUE(shown());
        EXPECT_EQ(showsState(1), "") << "hovered, later";

        win::presenter::MouseMove(form->ClientToScreen(win::POINT{300, 150}));
        ASSERT_TRUE(qorvel::x11test::PumpUntil([&] {
            fw::Application->ProcessMessages();
            return !button->SkinData()->Hovered && qorvel::x11test::ScreenShows(r);
        }));
        clock.clock().Advance(200);
        ASSERT_TRUE(shown());
        EXPECT_EQ(showsState(0), "") << "after the mouse left";
        form.reset();
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());
    }
}

}  // namespace
