// The emulator's frames take quick clicks on a real X server: a press comes with its release in one
// batch (xdotool runs while the program serves nothing), the program runs its own message loop,
// and every click on a check box and then on the frame's Apply takes effect. With no window manager
// and under openbox.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/frames_channel.h"
#include "app/frames_install.h"
#include "app/frames_system.h"
#include "app/mainform.h"
#include "app/state.h"
#include "framework/vcl/forms.h"
#include "skin/graphics/png_graphic.h"
#include "tests/app/app_test_support.h"
#include "tests/support/x11_fixture.h"

namespace {

namespace fs = std::filesystem;
using qorvel::x11test::PumpUntilAsProgram;
using qorvel::x11test::RunToolAlone;

// xdotool's quick click (press and release, no time between them) in the middle of a control.
bool QuickClick(fw::TControl* c) {
    const win::POINT p = c->ClientToScreen(win::POINT{c->Width() / 2, c->Height() / 2});
    return RunToolAlone(
        {"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y), "mousedown", "1", "mouseup", "1"});
}

class FrameQuickClicks : public qorvel::x11test::OnScreenTest, public ::testing::WithParamInterface<bool> {
protected:
    FrameQuickClicks()
        : OnScreenTest(
              GetParam()
                  ? qorvel::x11test::ScreenOptions().Size(1400, 900).Tools({"xdotool"}).WithWindowManager()
                  : qorvel::x11test::ScreenOptions().Size(1400, 900).Tools({"xdotool"})) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
        char pattern[] = "/tmp/qorvel-clicks-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        const std::string script = std::string(QORVEL_SOURCE_DIR) + "/tests/app/conf_fixture.py";
        ASSERT_EQ(std::system(("python3 '" + script + "' '" + (dir_ / "conf.dat").string() + "'").c_str()),
                  0);
        fw::InitApplicationObjects();
        skin::PNGUnitStartup();
        app::ResetModuleState();
        app::InstallFrameFactories();
        std::ofstream ini(dir_ / "qorvel.ini");
        ini << "[Система]\nLastConf=" << (dir_ / "conf.dat").string() << "\n";
        ini.close();
        form_ = new app::TForm1(nullptr, (dir_ / "qorvel.ini").string());
        form_->SetBounds(10, 10, 1341, 733);
        form_->Show();
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(form_->Handle()));
        ASSERT_TRUE(PumpUntilAsProgram([&] { return win::GetActiveWindow() == form_->Handle(); }));
    }
    void TearDown() override {
        delete form_;
        OnScreenTest::TearDown();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    // Shows the frame of the node at `path` below the root, as a click on the tree does.
    fw::TFrame* Open(const std::vector<std::string>& path) {
        fw::TTreeNode* node = form_->TreeView1->Items()->GetFirstNode();
        for (const std::string& text : path) {
            node->Expand(false);
            node = apptest::Child(node, text);
            if (node == nullptr) return nullptr;
        }
        form_->TreeView1->SetSelected(node);
        form_->ChannelTree().NodeClicked();
        return form_->CurrentFrame();
    }

    fs::path dir_;
    app::TForm1* form_ = nullptr;
};

TEST_P(FrameQuickClicks, ChannelApplyAfterTickingConnectedIsNeverLost) {
    auto* ppp = dynamic_cast<app::TFramePPP*>(Open({"Канал 2"}));
    ASSERT_NE(ppp, nullptr);
    ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(form_->Handle()));
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const bool was = ppp->CheckBox1->Checked();
        ASSERT_TRUE(QuickClick(ppp->CheckBox1));
        ASSERT_TRUE(PumpUntilAsProgram([&] { return ppp->CheckBox1->Checked() != was; }))
            << "the tick was lost";
        ASSERT_TRUE(QuickClick(form_->BitBtn1));
        ASSERT_TRUE(PumpUntilAsProgram([&] {
            return (app::ChannelAt(app::CurrentIndex)->Connected != 0) != was;
        })) << "the Apply was lost";
        // The Apply rebuilds the channel's subtree; the frame shown is asked for again.
        ppp = dynamic_cast<app::TFramePPP*>(form_->CurrentFrame());
        ASSERT_NE(ppp, nullptr);
    }
}

TEST_P(FrameQuickClicks, SystemApplyAfterACheckBoxIsNeverLost) {
    auto* syst = dynamic_cast<app::TFrameSyst*>(Open({}));
    ASSERT_NE(syst, nullptr);
    ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(form_->Handle()));
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const bool was = syst->CheckBox1->Checked();
        ASSERT_TRUE(QuickClick(syst->CheckBox1));
        ASSERT_TRUE(PumpUntilAsProgram([&] { return syst->CheckBox1->Checked() != was; }))
            << "the tick was lost";
        ASSERT_TRUE(QuickClick(syst->BitBtn1));
        ASSERT_TRUE(PumpUntilAsProgram([&] { return (app::KeyboardActive != 0) != was; }))
            << "the Apply was lost";
    }
}

INSTANTIATE_TEST_SUITE_P(Desktop, FrameQuickClicks, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "Openbox" : "BareDisplay";
                         });

}  // namespace
