// The system frame over a fake serial-device tree: the port list, the sections, and its Apply
// with the settings file it writes.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
        win::registry::SetDevRoot(Path("dev"));
        std::filesystem::create_directories(Path("dev"));
    }
    void TearDown() override {
        win::registry::SetDevRoot("");
        win::registry::SetSysfsRoot("");
        win::registry::SetStoreFolder("");
        FrameTest::TearDown();
    }
    // A serial device in the fake sysfs tree (type 0: a UART slot without hardware).
    void Tty(const std::string& name, const char* type = "4\n") {
        std::filesystem::create_directories(Path("sys/class/tty/" + name + "/device"));
        std::ofstream(Path("sys/class/tty/" + name + "/type")) << type;
    }
    // An entry of the fake device folder: a node (a plain file stands in) or a link to `target`.
    void Dev(const std::string& name, const std::string& target = "") {
        const std::filesystem::path path = Path("dev/" + name);
        std::filesystem::create_directories(path.parent_path());
        if (target.empty())
            std::ofstream(path.string()) << "";
        else
            std::filesystem::create_symlink(target, path);
    }
    static std::vector<std::string> Items(app::TFrameSyst* f) {
        std::vector<std::string> out;
        for (int i = 0; i < f->ComboBox1->Items()->Count(); ++i) out.push_back(f->ComboBox1->Items()->Get(i));
        return out;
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
    EXPECT_EQ(Items(f), (std::vector<std::string>{"COM1", "COM3", Path("dev/ttyUSB0")}));
    EXPECT_EQ(f->ComboBox1->ItemIndex(), 1);
    f->ComboBox1->SetItemIndex(2);
    f->BitBtn1Click(f->BitBtn1);
    EXPECT_EQ(app::PortName, Path("dev/ttyUSB0"));
}

// The device folder: on-board ports that have hardware, USB adapters (also links made under their
// names) and the stable names of the adapters plugged in; nothing else.
TEST_F(SystemFrameTest, PortListReadsTheDeviceFolder) {
    Tty("ttyS0");
    Tty("ttyS1", "0\n");  // no UART behind it
    for (const char* node :
         {"ttyS0", "ttyS1", "ttyS2", "ttyUSB0", "ttyUSB10", "ttyACM1", "tty5", "ttyUSB", "console", "pts/3"})
        Dev(node);
    Dev("ttyUSB2", Path("dev/pts/3"));                         // a pseudo-terminal under an adapter's name
    Dev("ttyUSB7", Path("dev/pts/9"));                         // a link to nothing
    std::filesystem::create_directories(Path("dev/ttyACM4"));  // a folder is no device
    Dev("serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0", "../../ttyUSB0");
    Dev("serial/by-id/usb-Arduino_Uno_55-if00", "../../ttyACM1");
    Dev("serial/by-id/usb-Gone_0-if00-port0", "../../ttyUSB5");  // unplugged
    app::PortName = "COM1";
    auto* f = ShowSyst();
    EXPECT_EQ(Items(f), (std::vector<std::string>{
                            "COM1",
                            Path("dev/ttyACM1"),
                            Path("dev/ttyUSB0"),
                            Path("dev/ttyUSB2"),
                            Path("dev/ttyUSB10"),
                            Path("dev/serial/by-id/usb-Arduino_Uno_55-if00"),
                            Path("dev/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0"),
                        }));
    EXPECT_EQ(f->ComboBox1->ItemIndex(), 0);
    // A stable name chosen is the port from then on.
    f->ComboBox1->SetItemIndex(6);
    f->BitBtn1Click(f->BitBtn1);
    EXPECT_EQ(app::PortName, Path("dev/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0"));
    EXPECT_EQ(fw::TMemIniFile(Path("qorvel.ini")).ReadString("Система", "COM", ""), app::PortName);
}

// The port the settings file named at start and the current one are listed whatever they are, so a
// pseudo-terminal set once stays selectable after another port was chosen; a name for a listed
// device selects that device.
TEST_F(SystemFrameTest, SettingsPortStaysSelectableAfterAnotherWasChosen) {
    Tty("ttyS0");
    Dev("ttyUSB0");
    app::SettingsPortName = app::PortName = "/tmp/qorvel-line";
    auto* f = ShowSyst();
    EXPECT_EQ(Items(f), (std::vector<std::string>{"COM1", Path("dev/ttyUSB0"), "/tmp/qorvel-line"}));
    EXPECT_EQ(f->ComboBox1->ItemIndex(), 2);
    EXPECT_EQ(f->ComboBox1->Text(), "/tmp/qorvel-line");
    f->ComboBox1->SetItemIndex(1);
    f->BitBtn1Click(f->BitBtn1);
    EXPECT_EQ(app::PortName, Path("dev/ttyUSB0"));

    delete f;  // the root clicked again
    f = ShowSyst();
    EXPECT_EQ(Items(f), (std::vector<std::string>{"COM1", Path("dev/ttyUSB0"), "/tmp/qorvel-line"}));
    EXPECT_EQ(f->ComboBox1->ItemIndex(), 1);
    f->ComboBox1->SetItemIndex(2);
    f->BitBtn1Click(f->BitBtn1);
    EXPECT_EQ(app::PortName, "/tmp/qorvel-line");

    const struct {
        std::string settings;
        std::string current;
        std::vector<std::string> items;
        int selected;
    } cases[] = {
        // A port no device stands for yet (an adapter not plugged in) is listed and kept.
        {"COM7", "COM7", {"COM1", Path("dev/ttyUSB0"), "COM7"}, 2},
        // Another name of a listed device selects it.
        {"/dev/ttyS0", "/dev/ttyS0", {"COM1", Path("dev/ttyUSB0")}, 0},
        {"COM1", "/dev/pts/4", {"COM1", Path("dev/ttyUSB0"), "/dev/pts/4"}, 2},
        {"", "", {"COM1", Path("dev/ttyUSB0")}, -1},
    };
    for (const auto& c : cases) {
        delete f;
        app::SettingsPortName = c.settings;
        app::PortName = c.current;
        f = ShowSyst();
        EXPECT_EQ(Items(f), c.items) << c.settings << " / " << c.current;
        EXPECT_EQ(f->ComboBox1->ItemIndex(), c.selected) << c.settings << " / " << c.current;
        // What the operator sees: the text in the list's edit field.
        win::COMBOBOXINFO info;
        ASSERT_TRUE(win::GetComboBoxInfo(f->ComboBox1->Handle(), &info));
        EXPECT_EQ(win::GetWindowTextString(info.hwndItem), c.selected < 0 ? "" : c.items[c.selected]);
        f->BitBtn1Click(f->BitBtn1);
        EXPECT_EQ(app::PortName, c.selected < 0 ? c.current : c.items[c.selected]);
    }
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
