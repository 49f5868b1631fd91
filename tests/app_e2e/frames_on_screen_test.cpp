// Every frame kind of the main window on a real X server: the tree's nodes are clicked one by one,
// each frame is drawn on the screen, and a screenshot of each is written to
// <build>/screenshots/frame_<kind>.png for a reviewer.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "app/frames_channel.h"
#include "app/frames_install.h"
#include "app/mainform.h"
#include "app/state.h"
#include "framework/vcl/forms.h"
#include "skin/graphics/png_graphic.h"
#include "tests/app/app_test_support.h"
#include "tests/support/png_writer.h"
#include "tests/support/x11_fixture.h"

namespace {

namespace fs = std::filesystem;
using apptest::Child;
using qorvel::x11test::Screenshot;

class FramesOnScreen : public qorvel::x11test::OnScreenTest {
protected:
    FramesOnScreen() : OnScreenTest(qorvel::x11test::ScreenOptions().Size(1400, 900)) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
        char pattern[] = "/tmp/qorvel-frames-XXXXXX";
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
    }
    void TearDown() override {
        delete form_;
        OnScreenTest::TearDown();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    fs::path dir_;
    app::TForm1* form_ = nullptr;
};

TEST_F(FramesOnScreen, EachFrameKindIsDrawn) {
    form_ = new app::TForm1(nullptr, (dir_ / "qorvel.ini").string());
    form_->SetBounds(10, 10, 1341, 733);
    form_->Show();
    ASSERT_TRUE(qorvel::x11test::PumpUntil([&] { return win::x11::XWindowOf(form_->Handle()) != 0; }));

    fw::TTreeNode* root = form_->TreeView1->Items()->GetFirstNode();
    ASSERT_NE(root, nullptr);
    // The scripted configuration: channel 2 is a probe, 3 a pressure group, 4 a gas group.
    struct Case {
        const char* kind;
        std::vector<std::string> path;  // node texts below the root
    };
    const Case cases[] = {
        {"system", {}},
        {"probe", {"Канал 2"}},
        {"temperature", {"Канал 2", "Датчики температуры", "ДТ1"}},
        {"density", {"Канал 2", "Датчики плотности", "ДП1"}},
        {"pressure_group", {"Канал 3"}},
        {"pressure", {"Канал 3", "Датчики давления", "ДД1"}},
        {"gas_group", {"Канал 4"}},
        {"gas", {"Канал 4", "Датчики ДЗО", "ДЗО1"}},
        {"picture", {"Канал 4", "Датчики ДЗО"}},
    };
    ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        fw::TTreeNode* node = root;
        for (const std::string& text : c.path) {
            node->Expand(false);
            node = Child(node, text);
            if (node == nullptr) {
                std::string have;
                for (fw::TTreeNode* n = root->getFirstChild(); n != nullptr; n = n->getNextSibling())
                    have += n->Text() + "|";
                FAIL() << "no node " << text << "; the root holds " << have;
            }
        }
        form_->TreeView1->SetSelected(node);
        form_->ChannelTree().NodeClicked();
        fw::TFrame* frame = form_->CurrentFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());

        // The counts shown are the stored ones, also once the bound spin buttons' windows exist.
        if (auto* ppp = dynamic_cast<app::TFramePPP*>(frame)) {
            EXPECT_EQ(ppp->Edit2->Text(), "1");
            EXPECT_EQ(ppp->Edit3->Text(), "1");
        }
        if (auto* dd = dynamic_cast<app::TFrameDD*>(frame)) {
            EXPECT_EQ(dd->Edit1->Text(), "2");
        }
        if (auto* dzo = dynamic_cast<app::TFrameDZO*>(frame)) {
            EXPECT_EQ(dzo->Edit1->Text(), "4");
        }

        Screenshot shot;
        ASSERT_TRUE(qorvel::x11test::TakeScreenshot(&shot));
        qorvel::test::WritePng(std::string(QORVEL_BINARY_DIR "/screenshots/frame_") + c.kind + ".png",
                               shot.pixels.data(), shot.width, shot.height);
        // The frame shows its captions, fields and lists: many colours where it sits.
        const win::POINT o = frame->ClientToScreen(win::POINT{0, 0});
        std::set<std::uint32_t> colours;
        for (int y = std::max(0, static_cast<int>(o.y));
             y < std::min(shot.height, static_cast<int>(o.y) + frame->Height()); ++y)
            for (int x = std::max(0, static_cast<int>(o.x));
                 x < std::min(shot.width, static_cast<int>(o.x) + frame->Width()); ++x)
                colours.insert(shot.At(x, y));
        EXPECT_GE(colours.size(), 3u) << "the " << c.kind << " frame looks blank";
        // The sensor frames sit inside the frame panel's bevel, beside the channel panels' place.
        if (c.path.size() == 3) {
            EXPECT_GE(frame->Left(), 1) << c.kind;
            EXPECT_GE(frame->Top(), 1) << c.kind;
        }
    }

    // The probe frame in a window smaller than its rows scrolls rather than cutting them off.
    form_->TreeView1->SetSelected(Child(root, "Канал 2"));
    form_->ChannelTree().NodeClicked();
    auto* ppp = dynamic_cast<app::TFramePPP*>(form_->CurrentFrame());
    ASSERT_NE(ppp, nullptr);
    // The log stays shown with its least height; the frame panel gives up the rest.
    form_->SetBounds(10, 10, 900, 460);
    ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());
    EXPECT_TRUE(form_->Panel5->Visible());
    EXPECT_GE(form_->Panel5->Height(), app::kMinLogPanelHeight);
    EXPECT_LE(form_->Panel4->Top() + form_->Panel4->Height(), form_->Panel3->ClientHeight());
    EXPECT_TRUE(ppp->AutoScroll());
    EXPECT_TRUE(ppp->VertScrollBar()->IsScrollBarVisible()) << "frame height " << ppp->ClientHeight();
    EXPECT_TRUE(ppp->HorzScrollBar()->IsScrollBarVisible()) << "frame width " << ppp->ClientWidth();
    // Scrolled to the end, the last rows come into view.
    ppp->VertScrollBar()->SetPosition(ppp->VertScrollBar()->Range());
    ppp->HorzScrollBar()->SetPosition(ppp->HorzScrollBar()->Range());
    ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());
    fw::TControl* lastRow = ppp->FindComponent("ComboBox11")
                                ? dynamic_cast<fw::TControl*>(ppp->FindComponent("ComboBox11"))
                                : nullptr;
    ASSERT_NE(lastRow, nullptr);
    const win::POINT rowAt = lastRow->ClientToScreen(win::POINT{lastRow->Width(), lastRow->Height()});
    const win::POINT frameEnd = ppp->ClientToScreen(win::POINT{ppp->ClientWidth(), ppp->ClientHeight()});
    EXPECT_LE(rowAt.x, frameEnd.x);
    EXPECT_LE(rowAt.y, frameEnd.y);
    fw::TControl* mass = dynamic_cast<fw::TControl*>(ppp->FindComponent("Edit16"));
    ASSERT_NE(mass, nullptr);
    const win::POINT massAt = mass->ClientToScreen(win::POINT{0, mass->Height()});
    EXPECT_LE(massAt.y, frameEnd.y) << "the last row of the main parameters is reachable";
    Screenshot shot;
    ASSERT_TRUE(qorvel::x11test::TakeScreenshot(&shot));
    qorvel::test::WritePng(std::string(QORVEL_BINARY_DIR "/screenshots/frame_probe_small_window.png"),
                           shot.pixels.data(), shot.width, shot.height);
}

}  // namespace
