// The emulator's settings file: an INI file beside the program file, named after it with the
// extension ".ini". It holds the configuration file name, the port, the slave address, the poll
// interval, the log switch, the protocol variant, the control-output sections and the layout of
// the main window.
#pragma once

#include <string>
#include <vector>

#include "app/state.h"
#include "platform/sys/wintypes.h"

namespace fw {
class TCustomIniFile;
}

namespace app {

// Bounds as the settings file stores them.
struct TStoredBounds {
    int Top = 0;
    int Left = 0;
    int Height = 0;
    int Width = 0;
    friend bool operator==(const TStoredBounds&, const TStoredBounds&) = default;
};

struct TAppSettings {
    std::string LastConf = "conf.dat";
    std::string COM = "COM1";
    int AddrSlave = 80;
    int IntervTimer = 100;
    int EnableProt = 1;
    int Specific = 0;
    TSectionOutput Sections[kSectionCount] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {0, 6}, {0, 7}, {0, 8}};
    TStoredBounds Form{123, 128, 733, 1341};
    TStoredBounds Panel5{465, 1, 161, 1009};
    TStoredBounds Panel4{1, 1, 459, 1009};
    int Splitter2Top = 160;
};

// Section and key names.
inline constexpr const char* kSystemSection = "Система";
inline constexpr const char* kFormSection = "Form";
inline constexpr const char* kPanel5Section = "Panel5";
inline constexpr const char* kPanel4Section = "Panel4";
inline constexpr const char* kSplitter2Section = "Splitter2";

// Smallest window that keeps the tree, the frame panel and the log usable.
constexpr int kMinWindowWidth = 400;
constexpr int kMinWindowHeight = 300;
// A window shows at least this much of itself (in both directions) on the work area.
constexpr int kMinVisiblePart = 100;

// The settings file of the running program: the program file's name with ".ini".
std::string SettingsFileName();

// The largest extent a screen can hold (the X server's coordinate limit).
constexpr int kMaxScreenExtent = 32767;

// Reads every key (missing keys give their defaults). An interval below 1 ms becomes 100, a
// slave address outside 1..255 becomes 80; Sec and NalSec keep their low byte. Layout values are
// bounded to the screen: bounds whose width or height is negative or larger than the screen, or
// whose top or left lies further than the screen's size from its origin, take their defaults, and
// so does a splitter position outside 0..the screen's height.
TAppSettings ReadSettings(fw::TCustomIniFile& ini, win::SIZE screen = {kMaxScreenExtent, kMaxScreenExtent});
// Reads the file once.
TAppSettings ReadSettingsFile(const std::string& fileName,
                              win::SIZE screen = {kMaxScreenExtent, kMaxScreenExtent});

// Writes what the main window writes when it closes, in this order: "Система" LastConf, COM,
// AddrSlave, IntervTimer, EnableProt, Specific; "Form", "Panel5", "Panel4" Top, Left, Height,
// Width; "Splitter2" Top. The sections Sec and NalSec are not written here.
void WriteClosingSettings(fw::TCustomIniFile& ini, const TAppSettings& settings);
// The same on the file: read once, replaced once (a temporary file renamed over it), so a kill or
// a full disk leaves either the old file or the new one. Other sections and keys are kept.
void WriteClosingSettingsFile(const std::string& fileName, const TAppSettings& settings);

// Copies the settings into the module variables (ConfFileName, PortName and SettingsPortName,
// AddrSlave, IntervTimer, EnableProt, Specific, Sections) and back (without SettingsPortName).
void ApplySettingsToState(const TAppSettings& settings);
void CaptureStateIntoSettings(TAppSettings& settings);

// A window placed off the work area (less than kMinVisiblePart of it on the area, or its top
// above the area), smaller than usable or larger than the area is resized to at least the
// minimum and at most the area and moved wholly inside the area. Other bounds are kept.
TStoredBounds FitWindowOnScreen(const TStoredBounds& bounds, const win::RECT& workArea);
// The same over every monitor: bounds that one work area accepts as they are stay; otherwise the
// window is fitted onto the first work area (the primary monitor's). No work area: kept.
TStoredBounds FitWindowOnScreens(const TStoredBounds& bounds, const std::vector<win::RECT>& workAreas);

}  // namespace app
