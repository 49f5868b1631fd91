// A skinned form on a real X server (a private Xvfb): the sample form shown in both of our skins
// and shot (<build>/screenshots/frame_form_<skin>.png for a reviewer). On the screen the frame is
// the skin's: in the diagnostic skin the caption and the borders carry their codes, the window's
// corners show what lies behind it, and in both skins the frame has many colours.
#include <sys/stat.h>

#include <memory>
#include <set>
#include <string>

#include "framework/vcl/forms.h"
#include "skin/core/skin_manager.h"
#include "skin/core/startup.h"
#include "skin/forms/skin_provider.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/png_writer.h"
#include "tests/support/x11_fixture.h"
#include "tools/skintool/sample_form.h"

namespace {

class FrameOnScreen : public qorvel::x11test::OnScreenTest {
protected:
    FrameOnScreen() : OnScreenTest(qorvel::x11test::ScreenOptions().Tools({"xwd"})) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
        fw::InitApplicationObjects();
    }
    void TearDown() override { OnScreenTest::TearDown(); }
};

TEST_F(FrameOnScreen, SampleFormInBothSkins) {
    ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
    for (const char* skinName : {"Diagnostic", "Daylight"}) {
        SCOPED_TRACE(skinName);
        std::unique_ptr<skin::TsSkinManager> sm = diag::LoadDiagnostic(skinName);
        ASSERT_TRUE(sm->SkinGlobals()->SkinActive);
        skintool::SampleForm sample = skintool::MakeSampleForm(420, 300, "Skinned form");
        std::unique_ptr<fw::TForm> form(sample.Form);
        form->Show();
        ASSERT_TRUE(qorvel::x11test::PumpUntil([&] { return win::x11::XWindowOf(form->Handle()) != 0; }));
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());
        qorvel::x11test::Screenshot shot;
        ASSERT_TRUE(qorvel::x11test::TakeScreenshot(&shot));
        qorvel::test::WritePng(std::string(QORVEL_BINARY_DIR "/screenshots/frame_form_") + skinName + ".png",
                               shot.pixels.data(), shot.width, shot.height);
        win::RECT wr{};
        win::GetWindowRect(form->Handle(), &wr);
        auto screen = [&](int x, int y) { return shot.At(wr.left + x, wr.top + y) & 0xFFFFFFu; };
        const int W = wr.right - wr.left, H = wr.bottom - wr.top;
        if (std::string(skinName) == "Diagnostic") {
            auto rgb = [](std::uint32_t code) { return code & 0xFFFFFFu; };
            const int s = sample.Provider->ActiveState ? 1 : 0;
            EXPECT_EQ(screen(W / 2, 1) & ~0x80u, rgb(diag::Code(3, s, diag::T, diag::BordersMask)));
            EXPECT_EQ(screen(1, H / 2) & ~0x80u, rgb(diag::Code(2, s, diag::L, diag::BordersMask)));
            EXPECT_EQ(screen(W - 2, H - 2) & ~0x80u, rgb(diag::Code(2, s, diag::BR, diag::BordersMask)));
            // The region cuts the corner: the desktop shows there, not the frame.
            EXPECT_NE(screen(0, 0) >> 16, 3u);
            EXPECT_NE(screen(0, 0) >> 16, 2u);
        }
        std::set<std::uint32_t> colours;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < W; ++x) colours.insert(screen(x, y));
        EXPECT_GE(colours.size(), 6u);
        form.reset();
        EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows());
    }
}

}  // namespace
