// A push button's hover glow on a real X server (a private Xvfb), in a skin whose buttons glow
// (Daylight): the pointer put over the button by X input, then the form moved by the program. The
// glow goes along with the form, with a skin provider on the form and without one, and the screen
// shows it there.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "platform/win/winuser.h"
#include "skin/controls/skinned_button.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/skin_provider.h"
#include "skin/library.h"
#include "tests/skin/controls/glow_windows.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/x11_fixture.h"

namespace qorvel::test::glow_xvfb {

namespace x11test = qorvel::x11test;

using qorvel::test::glow_windows::ShownGlowWindows;

win::RECT ScreenRect(fw::TWinControl* c) {
    win::RECT r{};
    win::GetWindowRect(c->Handle(), &r);
    return r;
}

// The one glow shown surrounds the control.
bool GlowAround(fw::TWinControl* c) {
    const std::vector<win::RECT> glows = ShownGlowWindows();
    const win::RECT inner = ScreenRect(c);
    return glows.size() == 1 && glows[0].left < inner.left && glows[0].top < inner.top &&
           glows[0].right > inner.right && glows[0].bottom > inner.bottom;
}

class GlowOnScreen : public x11test::OnScreenTest {
protected:
    GlowOnScreen() : OnScreenTest(x11test::ScreenOptions().Tools({"xdotool"})) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
        fw::InitApplicationObjects();
        skin::ResetLibraryState();
        skin::MessagesStartup();
        manager_ = diag::LoadDiagnostic("Daylight");
        ASSERT_EQ(skin::DefaultManager, manager_.get());
    }
    void TearDown() override {
        if (!ServerUp()) return;
        form_.reset();
        x11test::PumpOnce();
        manager_.reset();
        skin::MessagesShutdown();
        skin::ResetLibraryState();
        OnScreenTest::TearDown();
    }

    std::unique_ptr<skin::TsSkinManager> manager_;
    std::unique_ptr<fw::TForm> form_;
};

TEST_F(GlowOnScreen, GlowGoesAlongWithAFormTheProgramMoves) {
    for (const bool provided : {false, true}) {
        SCOPED_TRACE(provided ? "with a provider" : "without a provider");
        form_ = std::make_unique<fw::TForm>(fw::Application);
        if (provided) new skin::TsSkinProvider(form_.get());
        form_->SetBounds(60, 60, 360, 220);
        auto* button = new skin::TsButton(form_.get());
        button->SetCaption("Apply");
        button->SetBounds(40, 40, 120, 34);
        button->SetParent(form_.get());
        form_->Show();
        ASSERT_TRUE(x11test::PumpUntil([&] { return win::x11::XWindowOf(form_->Handle()) != 0; }));
        ASSERT_TRUE(x11test::PumpUntilScreenShows(form_->Handle()));
        // The pointer goes over the button the way a person moves it: through the X server.
        const win::RECT b = ScreenRect(button);
        ASSERT_EQ(x11test::RunTool(
                      {"xdotool", "mousemove", std::to_string(b.left + 30), std::to_string(b.top + 17)})
                      .exitCode,
                  0);
        ASSERT_TRUE(x11test::PumpUntil([&] { return GlowAround(button); }));
        for (const win::POINT by : {win::POINT{23, 11}, win::POINT{-37, 6}}) {
            form_->SetBounds(form_->Left() + by.x, form_->Top() + by.y, form_->Width(), form_->Height());
            ASSERT_TRUE(x11test::PumpUntilScreenShows());
            EXPECT_TRUE(GlowAround(button)) << "moved by " << by.x << "," << by.y;
        }
        form_.reset();
        ASSERT_TRUE(x11test::PumpUntil([] { return ShownGlowWindows().empty(); }));
    }
}

}  // namespace qorvel::test::glow_xvfb
