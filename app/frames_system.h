// The system frame: the serial port, the MODBUS slave address, the protocol variant, the keyboard
// flag and the eight control-output sections of the control unit БЗ-7. Its Apply stores them in
// the module settings and writes them to the settings file.
#pragma once

#include <array>
#include <string>

#include "framework/vcl/buttons.h"
#include "framework/vcl/comctrls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"

namespace app {

inline constexpr const char* kSectionOn = "вкл. ";
inline constexpr const char* kSectionOff = "выкл.";
inline constexpr const char* kSerialCommKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

class TFrameSyst : public fw::TFrame {
    FW_CLASS(TFrameSyst, fw::TFrame)
public:
    // The settings file is the owning main window's (else the program's).
    explicit TFrameSyst(fw::TComponent* owner);

    // Lists the ports (the serial devices present, the port the settings file named at start and
    // the current one) and shows the module settings.
    void Fill();
    void BitBtn1Click(fw::TObject* Sender);
    void PresenceClick(fw::TObject* Sender);
    void SwallowKeyPress(fw::TObject* Sender, char& Key);
    static void Publish(fw::TPublisher<TFrameSyst>& p);

    fw::TComboBox* ComboBox1 = nullptr;  // port
    fw::TEdit* Edit1 = nullptr;          // slave address
    fw::TUpDown* UpDown1 = nullptr;
    fw::TComboBox* ComboBox2 = nullptr;  // protocol variant
    fw::TCheckBox* CheckBox1 = nullptr;  // keyboard active
    fw::TBitBtn* BitBtn1 = nullptr;
    // Output boxes: Outputs[k][j] is position j (0 = leftmost) of section k + 1, bit 7 - j.
    std::array<std::array<fw::TCheckBox*, 8>, 8> Outputs{};
    // Presence boxes CheckBox66 .. CheckBox73.
    std::array<fw::TCheckBox*, 8> Presence{};
    // The settings file Apply writes.
    std::string SettingsFile;
};

// Whether two port names stand for the same device ("COM1" and "/dev/ttyS0").
bool SamePort(const std::string& a, const std::string& b);

// Registers the frame class (and the controls it uses) for form descriptions.
void RegisterSystemFrame();

}  // namespace app
