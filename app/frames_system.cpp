/*
 * Moves the port, slave address, protocol variant, keyboard flag and section outputs between
 * shared module state and the controls of one frame. The constructor binds the controls by name
 * and picks the settings file; Fill copies state into the controls. The button handler goes the
 * other way, first updating the state from the controls and then writing it, with the owner form's
 * position, to the settings file. Fill must run before the button handler, or untouched controls
 * would overwrite the state.
 */
#include "app/frames_system.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "app/frames_common.h"
#include "app/mainform.h"
#include "app/settings.h"
#include "app/state.h"
#include "framework/rtl/inifiles.h"
#include "framework/rtl/registry.h"
#include "platform/sys/serial.h"

namespace app {

void RegisterSystemFrame() {
    static std::once_flag once;
    std::call_once(once, [] {
        fw::RegisterStandardControlClasses();
        fw::RegisterClass<TFrameSyst>();
    });
}

// Equal text matches without looking up a device. Otherwise both names are resolved to device
// paths, and an empty path never matches, so two different names that resolve to nothing stay
// distinct.
bool SamePort(const std::string& a, const std::string& b) {
    if (a == b) return true;
    const std::string device = win::CommDevicePath(a);
    return !device.empty() && device == win::CommDevicePath(b);
}

TFrameSyst::TFrameSyst(fw::TComponent* owner) : fw::TFrame(owner) {
    // Registration comes before InitFrame, because the form description creates its controls from
    // registered classes; call_once makes repeating it for each new frame harmless.
    RegisterSystemFrame();
    InitFrame();
    ComboBox1 = FindAs<fw::TComboBox>(this, "ComboBox1");
    Edit1 = FindAs<fw::TEdit>(this, "Edit1");
    UpDown1 = FindAs<fw::TUpDown>(this, "UpDown1");
    ComboBox2 = FindAs<fw::TComboBox>(this, "ComboBox2");
    CheckBox1 = FindAs<fw::TCheckBox>(this, "CheckBox1");
    BitBtn1 = FindAs<fw::TBitBtn>(this, "BitBtn1");
    for (int k = 0; k < 8; ++k) {
        for (int j = 0; j < 8; ++j) {
            // Output boxes run row by row from CheckBox2 to CheckBox65: section index 1, position
            // 3 gives 2 + 8 + 3, so CheckBox13.
            const std::string name = "CheckBox" + std::to_string(2 + k * 8 + j);
            Outputs[k][j] = FindAs<fw::TCheckBox>(this, name.c_str());
        }
        const std::string name = "CheckBox" + std::to_string(66 + k);
        Presence[k] = FindAs<fw::TCheckBox>(this, name.c_str());
    }
    if (auto* form = dynamic_cast<TForm1*>(owner))
        SettingsFile = form->SettingsFile();
    else
        SettingsFile = SettingsFileName();
}

void TFrameSyst::Fill() {
    // 1. The serial devices the system lists (on-board ones named "COM<n>", adapters and their
    // stable names by device path), then the port the settings file named at start and the current
    // one, whatever they are (a pseudo-terminal, a link): chosen once, they stay selectable.
    ComboBox1->Items()->Clear();
    std::vector<std::string> ports;
    {
        fw::TRegistry reg(win::KEY_READ);
        reg.SetRootKey(win::HKEY_LOCAL_MACHINE);
        if (reg.OpenKeyReadOnly(kSerialCommKey)) {
            fw::TStringList names;
            reg.GetValueNames(&names);
            for (int i = 0; i < names.Count(); ++i) {
                const std::string port = reg.ReadString(names[i]);
                // rfind with position 0 is a prefix test: only names starting with "COM" or "/"
                // are listed.
                if (port.rfind("COM", 0) == 0 || port.rfind('/', 0) == 0) ports.push_back(port);
            }
            reg.CloseKey();
        }
    }
    for (const std::string& named : {SettingsPortName, PortName}) {
        if (named.empty()) continue;
        // Comparing by device keeps a port from being listed twice under two names, and a name
        // added in the first pass is seen in the second.
        if (std::none_of(ports.begin(), ports.end(),
                         [&](const std::string& p) { return SamePort(p, named); }))
            ports.push_back(named);
    }
    int found = -1;
    for (const std::string& port : ports) {
        const int at = ComboBox1->Items()->Add(port);
        // The first entry for the current device is selected; -1, no selection, can remain only
        // when PortName is empty.
        if (found < 0 && SamePort(port, PortName)) found = at;
    }
    ComboBox1->SetItemIndex(found);
    // 2..3.
    Edit1->SetText(std::to_string(AddrSlave));
    UpDown1->SetPosition(AddrSlave);
    CheckBox1->SetChecked(KeyboardActive != 0);
    // A variant outside the list shows as no choice, which Apply then leaves unchanged in
    // Specific.
    ComboBox2->SetItemIndex(Specific >= 0 && Specific < ComboBox2->Items()->Count() ? Specific : -1);
    // 4. The sections.
    for (int k = 0; k < kSectionCount; ++k) {
        // The leftmost box is the highest bit: Sec = 0x81 checks positions 0 and 7. Outputs and
        // Presence hold eight entries, so kSectionCount must not exceed 8.
        for (int j = 0; j < 8; ++j) Outputs[k][j]->SetChecked((Sections[k].Sec >> (7 - j)) & 1);
        Presence[k]->SetChecked(Sections[k].NalSec != 0);
        // Called directly so the caption is right even if setting the box raised no click.
        PresenceClick(Presence[k]);
    }
}

void TFrameSyst::BitBtn1Click(fw::TObject*) {
    // 1. The chosen port replaces the current one (no choice keeps it).
    const int port = ComboBox1->ItemIndex();
    if (port >= 0) {
        const std::string name = ComboBox1->Items()->Get(port);
        if (!name.empty()) PortName = name;  // device paths of any length
    }
    AddrSlave = TextToIntRange(Edit1->Text(), 1, 255);
    KeyboardActive = CheckBox1->Checked() ? 1 : 0;
    fw::TCustomForm* form = dynamic_cast<fw::TCustomForm*>(Owner());
    if (form != nullptr) {
        // This CheckBox1 belongs to the owner form and is its log switch, not the frame's keyboard
        // box of the same name.
        if (auto* log = dynamic_cast<fw::TCheckBox*>(form->FindComponent("CheckBox1")))
            EnableProt = log->Checked() ? 1 : 0;
    }
    if (ComboBox2->ItemIndex() >= 0) Specific = ComboBox2->ItemIndex();
    // 2.
    for (int k = 0; k < kSectionCount; ++k) {
        std::uint8_t bits = 0;
        // Reverses the mapping in Fill: positions 0 and 2 checked give 0x80 | 0x20 = 0xA0.
        for (int j = 0; j < 8; ++j)
            if (Outputs[k][j]->Checked()) bits = static_cast<std::uint8_t>(bits | (1u << (7 - j)));
        Sections[k].Sec = bits;
        Sections[k].NalSec = Presence[k]->Checked() ? 1 : 0;
    }
    // 3. The settings file, read once and replaced once.
    fw::TMemIniFile ini(SettingsFile);
    ini.WriteString(kSystemSection, "LastConf", ConfFileName);
    ini.WriteString(kSystemSection, "COM", PortName);
    ini.WriteInteger(kSystemSection, "AddrSlave", AddrSlave);
    ini.WriteInteger(kSystemSection, "IntervTimer", IntervTimer);
    ini.WriteInteger(kSystemSection, "EnableProt", EnableProt);
    ini.WriteInteger(kSystemSection, "Specific", Specific);
    for (int k = 0; k < kSectionCount; ++k) {
        // Keys count from 1 while the array counts from 0, so Sections[0] is stored as Sec1 and
        // NalSec1.
        ini.WriteInteger(kSystemSection, "Sec" + std::to_string(k + 1), Sections[k].Sec);
        ini.WriteInteger(kSystemSection, "NalSec" + std::to_string(k + 1), Sections[k].NalSec);
    }
    if (form != nullptr) {
        ini.WriteInteger(kFormSection, "Top", form->Top());
        ini.WriteInteger(kFormSection, "Left", form->Left());
        ini.WriteInteger(kFormSection, "Height", form->Height());
        ini.WriteInteger(kFormSection, "Width", form->Width());
    }
    // The writes above change only the copy in memory; without this call none of them reaches the
    // disk.
    ini.UpdateFile();
}

// Works from Sender, so one handler serves all the presence boxes; a sender that is not a check
// box is ignored.
void TFrameSyst::PresenceClick(fw::TObject* Sender) {
    if (auto* box = dynamic_cast<fw::TCheckBox*>(Sender))
        box->SetCaption(box->Checked() ? kSectionOn : kSectionOff);
}

// A zero key cancels the typed character before the control receives it.
void TFrameSyst::SwallowKeyPress(fw::TObject*, char& Key) {
    Key = 0;
}

void TFrameSyst::Publish(fw::TPublisher<TFrameSyst>& p) {
    p.Method("BitBtn1Click", &TFrameSyst::BitBtn1Click);
    for (const char* n : {"CheckBox66Click", "CheckBox67Click", "CheckBox68Click", "CheckBox69Click",
                          "CheckBox70Click", "CheckBox71Click", "CheckBox72Click", "CheckBox73Click"})
        p.Method(n, &TFrameSyst::PresenceClick);
    for (const char* n : {"ComboBox1KeyPress", "Edit1KeyPress", "ComboBox2KeyPress"})
        p.Method(n, &TFrameSyst::SwallowKeyPress);
}

}  // namespace app
