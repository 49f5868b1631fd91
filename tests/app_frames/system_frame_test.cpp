// The system frame over a fake serial-device tree: the port list, the sections, and its Apply
// with the settings file it writes.
#include <filesystem>
#include <fstream>

#include "app/frames_system.h"
#include "app/registers.h"
#include "app/settings.h"
#include "framework/rtl/inifiles.h"
#include "platform/controls/combobox.h"
#include "platform/sys/registry_store.h"
#include "tests/app_frames/frames_test_support.h"

namespace {

class SystemFrameTest : public framestest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        win::registry::SetStoreFolder(Path("config"));
        win::registry::SetSysfsRoot(Path("sys"));
    }
    void TearDown() override {
        win::registry::SetSysfsRoot("");
        win::registry::SetStoreFolder("");
        FrameTest::TearDown();
    }
    // A serial device in the fake sysfs tree.
    void Tty(const std::string& name) {
        std::filesystem::create_directories(Path("sys/class/tty/" + name + "/device"));
        std::ofstream(Path("sys/class/tty/" + name + "/type")) << "4\n";
    }
    app::TFrameSyst* ShowSyst() {
        auto* f = Show<app::TFrameSyst>();
        f->SettingsFile = Path("qorvel.ini");
        f->Fill();
        return f;
    }
};

TEST_F(SystemFrameTest, PortListComesFromTheSerialDevices) {
    Tty("ttyS0");
    Tty("ttyS2");
    Tty("ttyUSB0");  // an adapter: listed under its device path
    app::PortName = "COM3";
    auto* f = ShowSyst();
    fw::TStrings* items = f->ComboBox1->Items();
    ASSERT_EQ(items->Count(), 3);
    EXPECT_EQ(items->Get(0), "COM1");
    EXPECT_EQ(items->Get(1), "COM3");
    EXPECT_EQ(items->Get(2), "/dev/ttyUSB0");
    EXPECT_EQ(f->ComboBox1->ItemIndex(), 1);
    f->ComboBox1->SetItemIndex(2);
    f->BitBtn1Click(f->BitBtn1);
    EXPECT_EQ(app::PortName, "/dev/ttyUSB0");
}

TEST_F(SystemFrameTest, UnlistedPortIsShownAndKept) {
    app::PortName = "COM7";
    auto* f = ShowSyst();  // no serial devices at all
    EXPECT_EQ(f->ComboBox1->Items()->Count(), 0);
    EXPECT_EQ(f->ComboBox1->Text(), "COM7");
    // What the operator sees: the text in the list's edit field.
    win::COMBOBOXINFO info;
    ASSERT_TRUE(win::GetComboBoxInfo(f->ComboBox1->Handle(), &info));
    char shown[32] = {};
    win::GetWindowText(info.hwndItem, shown, sizeof shown);
    EXPECT_STREQ(shown, "COM7");
    f->BitBtn1Click(f->BitBtn1);
    EXPECT_EQ(app::PortName, "COM7");
    EXPECT_EQ(fw::TMemIniFile(Path("qorvel.ini")).ReadString("Система", "COM", ""), "COM7");

    Tty("ttyS0");
    delete f;
    f = ShowSyst();
    EXPECT_EQ(f->ComboBox1->ItemIndex(), -1);
    EXPECT_EQ(f->ComboBox1->Text(), "COM7");
    f->BitBtn1Click(f->BitBtn1);
    EXPECT_EQ(app::PortName, "COM7");
}

TEST_F(SystemFrameTest, SectionsShowTheirBitsAndPresence) {
    app::Sections[0] = {1, 0x81};
    app::Sections[1] = {0, 0x00};
    auto* f = ShowSyst();
    EXPECT_EQ(f->Outputs[0][0]->Caption(), "08");
    EXPECT_EQ(f->Outputs[0][7]->Caption(), "01");
    EXPECT_EQ(f->Outputs[7][0]->Caption(), "64");
    EXPECT_EQ(f->Outputs[7][7]->Caption(), "57");
    for (int j = 0; j < 8; ++j) EXPECT_EQ(f->Outputs[0][j]->Checked(), j == 0 || j == 7) << j;
    EXPECT_EQ(f->Presence[0]->Caption(), "вкл. ");
    EXPECT_EQ(f->Presence[1]->Caption(), "выкл.");
    EXPECT_EQ(f->Presence[0]->Name(), "CheckBox66");
    EXPECT_EQ(f->Presence[7]->Name(), "CheckBox73");
    f->Presence[1]->SetChecked(true);
    EXPECT_EQ(f->Presence[1]->Caption(), "вкл. ");
}

TEST_F(SystemFrameTest, ApplyStoresTheSettingsAndWritesTheFile) {
    Tty("ttyS1");
    app::PortName = "COM2";
    app::ConfFileName = "plant.dat";
    app::IntervTimer = 150;
    app::EnableProt = 1;
    host_->SetBounds(40, 30, 1100, 700);
    auto* f = ShowSyst();
    EXPECT_EQ(f->Edit1->Text(), "80");
    EXPECT_EQ(f->ComboBox2->Text(), "Спецификация 1.0");
    f->UpDown1->SetPosition(47);
    f->Edit1->SetText("47");
    f->ComboBox2->SetItemIndex(1);
    f->CheckBox1->SetChecked(true);
    log_->SetChecked(false);  // "Показывать протокол" unchecked turns logging off
    f->Presence[1]->SetChecked(false);
    f->Outputs[2][0]->SetChecked(true);  // output 24: bit 7 of section 3
    for (int j = 1; j < 8; ++j) f->Outputs[2][j]->SetChecked(false);
    f->BitBtn1->Click();

    EXPECT_EQ(app::AddrSlave, 47);
    EXPECT_EQ(app::Specific, 1);
    EXPECT_EQ(app::KeyboardActive, 1);
    EXPECT_EQ(app::EnableProt, 0);
    EXPECT_EQ(app::Sections[1].NalSec, 0);
    EXPECT_EQ(app::Sections[2].Sec, 0x80);

    // The next read of register 401 finds section 2 absent (the served channel answers).
    app::Channels[0].Number = 1;
    app::Channels[0].Connected = 1;
    const std::uint8_t request[6] = {47, 0x04, 0x01, 0x91, 0x00, 0x01};
    ASSERT_GT(app::ReadInputRegisters(request), 0);
    EXPECT_EQ(app::TxBuffer[0], 47);
    EXPECT_EQ(app::TxBuffer[1], 0x84);
    EXPECT_EQ(app::TxBuffer[2], 0x84);

    fw::TMemIniFile ini(Path("qorvel.ini"));
    EXPECT_EQ(ini.ReadString("Система", "LastConf", ""), "plant.dat");
    EXPECT_EQ(ini.ReadString("Система", "COM", ""), "COM2");
    EXPECT_EQ(ini.ReadInteger("Система", "AddrSlave", 0), 47);
    EXPECT_EQ(ini.ReadInteger("Система", "IntervTimer", 0), 150);
    EXPECT_EQ(ini.ReadInteger("Система", "EnableProt", -1), 0);
    EXPECT_EQ(ini.ReadInteger("Система", "Specific", -1), 1);
    EXPECT_EQ(ini.ReadInteger("Система", "NalSec2", -1), 0);
    EXPECT_EQ(ini.ReadInteger("Система", "Sec3", -1), 0x80);
    EXPECT_EQ(ini.ReadInteger("Система", "Sec8", -1), 8);
    EXPECT_EQ(ini.ReadInteger("Form", "Left", 0), 40);
    EXPECT_EQ(ini.ReadInteger("Form", "Width", 0), 1100);
    // The window's settings reader takes back what the frame wrote.
    const app::TAppSettings s = app::ReadSettingsFile(Path("qorvel.ini"));
    EXPECT_EQ(s.AddrSlave, 47);
    EXPECT_EQ(s.Sections[2].Sec, 0x80);
    EXPECT_EQ(s.Sections[1].NalSec, 0);
}

TEST_F(SystemFrameTest, KeysAreSwallowed) {
    auto* f = ShowSyst();
    Type(f->Edit1, "9");
    EXPECT_EQ(f->Edit1->Text(), "80");
}

}  // namespace
