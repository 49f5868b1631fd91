// What the operator applies in a frame is what a real MODBUS master reads next: the main window runs
// headless with its port on one end of a pseudo-terminal cable, libmodbus polls from the other end on
// a thread of its own while the window's loop answers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "app/frames_channel.h"
#include "app/frames_install.h"
#include "app/frames_sensor.h"
#include "app/mainform.h"
#include "app/state.h"
#include "framework/vcl/forms.h"
#include "skin/graphics/png_graphic.h"
#include "tests/app/app_test_support.h"
#include "tests/support/scoped_env.h"

// libmodbus defines TRUE and FALSE as macros; the platform's names of those come first.
#include <modbus/modbus.h>
#undef TRUE
#undef FALSE

namespace {

namespace fs = std::filesystem;

using apptest::Child;
using apptest::FloatAt;

class AppliedValues : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qorvel-applied-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::ofstream ini(dir_ / "qorvel.ini");
        ini << "[Система]\nLastConf=" << (dir_ / "none.dat").string() << "\nCOM=" << programEnd_.path()
            << "\nIntervTimer=5\n";
        ini.close();
        fw::InitApplicationObjects();
        skin::PNGUnitStartup();
        app::ResetModuleState();
        app::InstallFrameFactories();
        form_ = new app::TForm1(nullptr, (dir_ / "qorvel.ini").string());
        form_->Show();
        fw::Application->ProcessMessages();
    }
    void TearDown() override {
        delete form_;
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Shows the frame of the node at `path` below the root.
    fw::TFrame* Open(const std::vector<std::string>& path) {
        fw::TTreeNode* node = form_->TreeView1->Items()->GetFirstNode();
        for (const std::string& text : path) {
            node->Expand(false);
            node = Child(node, text);
            if (node == nullptr) return nullptr;
        }
        form_->TreeView1->SetSelected(node);
        form_->ChannelTree().NodeClicked();
        fw::Application->ProcessMessages();
        return form_->CurrentFrame();
    }

    // Runs `master` on its own thread while the window's loop keeps answering.
    void WithMaster(const std::function<void(modbus_t*)>& master) {
        std::atomic<bool> done{false};
        std::thread t([&] {
            modbus_t* ctx = modbus_new_rtu(masterEnd_.path().c_str(), 19200, 'O', 8, 2);
            modbus_set_slave(ctx, 80);
            modbus_connect(ctx);
            modbus_set_response_timeout(ctx, 1, 0);
            master(ctx);
            modbus_close(ctx);
            modbus_free(ctx);
            done = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            fw::Application->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        t.join();
    }

    // Headless for this case only: the program that an on-screen case of this test program starts
    // afterwards inherits the environment.
    qorvel::test::ScopedEnv headless_{"QORVEL_HEADLESS", "1"};
    apptest::PtyPair programEnd_;
    apptest::PtyPair masterEnd_;
    fs::path dir_;
    app::TForm1* form_ = nullptr;
};

TEST_F(AppliedValues, MasterReadsWhatTheFramesApplied) {
    apptest::NullModem cable(programEnd_, masterEnd_);
    // A probe channel, connected, with one temperature sensor and a level of 123.45 mm.
    form_->ChannelTree().AddChannel();
    auto* ppp = dynamic_cast<app::TFramePPP*>(Open({"Канал 1"}));
    ASSERT_NE(ppp, nullptr);
    ppp->CheckBox1->SetChecked(true);
    ppp->Edit2->SetText("1");
    ppp->Values[app::pvLevel].Edit->SetText("123.45");
    form_->BitBtn1->Click();
    auto* dt = dynamic_cast<app::TFrameDT*>(Open({"Канал 1", "Датчики температуры", "ДТ1"}));
    ASSERT_NE(dt, nullptr);
    dt->Edit1->SetText("-12.50");
    dt->C.BitBtn1->Click();
    ASSERT_FLOAT_EQ(app::Channels[0].DT[0].Temperature, -12.5f);

    // The port button opens the line; the timer answers from then on.
    form_->Shape1MouseDown(form_->Shape1, fw::mbLeft, {}, 10, 10);
    ASSERT_NE(app::PortHandle, nullptr);

    // The second control-output section is marked absent (as the system frame stores it).
    app::Sections[1].NalSec = 0;
    std::uint16_t level[3] = {}, temperature[3] = {}, section[1] = {}, absent[1] = {};
    int levelRc = 0, temperatureRc = 0, sectionRc = 0, absentRc = 0, absentErrno = 0;
    WithMaster([&](modbus_t* ctx) {
        levelRc = modbus_read_input_registers(ctx, 3, 3, level);
        temperatureRc = modbus_read_input_registers(ctx, 131, 3, temperature);
        sectionRc = modbus_read_input_registers(ctx, 400, 1, section);
        absentRc = modbus_read_input_registers(ctx, 401, 1, absent);
        absentErrno = errno;
    });
    ASSERT_EQ(levelRc, 3);
    EXPECT_FLOAT_EQ(FloatAt(level), 123.45f);
    ASSERT_EQ(temperatureRc, 3);
    EXPECT_FLOAT_EQ(FloatAt(temperature), -12.5f);
    ASSERT_EQ(sectionRc, 1);
    EXPECT_EQ(section[0], app::Sections[0].Sec) << "section 0, its outputs in the low byte";
    // An absent section answers its own exception code 0x84, which lies past the codes the
    // master's library names, so it reports a bad exception code.
    EXPECT_EQ(absentRc, -1);
    EXPECT_EQ(absentErrno, EMBBADEXC);
}

}  // namespace
