/*
 * Loads the settings from an INI store, exchanges them with the module variables and writes them
 * back at closing. ReadSettings fills missing keys from the defaults and then replaces the values
 * that fail its range checks; ApplySettingsToState copies the result into the shared state.
 * Closing runs the other way, through CaptureStateIntoSettings and then WriteClosingSettings, with
 * the layout supplied by the caller. The two window functions touch neither file nor state and
 * only correct bounds against monitor work areas.
 */
#include "app/settings.h"

#include <algorithm>

#include "framework/rtl/inifiles.h"
#include "framework/rtl/sysutils.h"

namespace app {

namespace {

// Each key falls back on its own: a section holding only Height=600 gives that height with the
// default Top, Left and Width. Ranges are not checked here; ReadSettings does that on the finished
// rectangle.
TStoredBounds ReadBounds(fw::TCustomIniFile& ini, const char* section, const TStoredBounds& def) {
    TStoredBounds b;
    b.Top = ini.ReadInteger(section, "Top", def.Top);
    b.Left = ini.ReadInteger(section, "Left", def.Left);
    b.Height = ini.ReadInteger(section, "Height", def.Height);
    b.Width = ini.ReadInteger(section, "Width", def.Width);
    return b;
}

// The key names must stay those of ReadBounds, since a key renamed on one side would read back as
// its default.
void WriteBounds(fw::TCustomIniFile& ini, const char* section, const TStoredBounds& b) {
    ini.WriteInteger(section, "Top", b.Top);
    ini.WriteInteger(section, "Left", b.Left);
    ini.WriteInteger(section, "Height", b.Height);
    ini.WriteInteger(section, "Width", b.Width);
}

// A value quoted at both ends loses the quotes, as the profile functions of the platform read it.
std::string Unquoted(std::string v) {
    // The length test comes first because front() and back() need a non-empty string; it also
    // keeps a lone quote character as it is. One pair is removed, and only if both ends carry the
    // same kind of quote.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

std::string SettingsFileName() {
    return fw::ChangeFileExt(fw::ParamStr(0), ".ini");
}

TAppSettings ReadSettings(fw::TCustomIniFile& ini, win::SIZE screen) {
    const TAppSettings def;
    TAppSettings s;
    s.LastConf = Unquoted(ini.ReadString(kSystemSection, "LastConf", def.LastConf));
    s.COM = Unquoted(ini.ReadString(kSystemSection, "COM", def.COM));
    s.AddrSlave = ini.ReadInteger(kSystemSection, "AddrSlave", def.AddrSlave);
    s.IntervTimer = ini.ReadInteger(kSystemSection, "IntervTimer", def.IntervTimer);
    s.EnableProt = ini.ReadInteger(kSystemSection, "EnableProt", def.EnableProt);
    s.Specific = ini.ReadInteger(kSystemSection, "Specific", def.Specific);
    for (int k = 0; k < kSectionCount; ++k) {
        // Keys count from 1, so Sections[0] comes from Sec1 and NalSec1. The casts wrap modulo
        // 256: a stored 257 becomes 1 and -1 becomes 255.
        const std::string n = std::to_string(k + 1);
        s.Sections[k].Sec =
            static_cast<std::uint8_t>(ini.ReadInteger(kSystemSection, "Sec" + n, def.Sections[k].Sec));
        s.Sections[k].NalSec =
            static_cast<std::uint8_t>(ini.ReadInteger(kSystemSection, "NalSec" + n, def.Sections[k].NalSec));
    }
    s.Form = ReadBounds(ini, kFormSection, def.Form);
    s.Panel5 = ReadBounds(ini, kPanel5Section, def.Panel5);
    s.Panel4 = ReadBounds(ini, kPanel4Section, def.Panel4);
    s.Splitter2Top = ini.ReadInteger(kSplitter2Section, "Top", def.Splitter2Top);

    // Values the program cannot work with are replaced by their defaults.
    if (s.IntervTimer < 1) s.IntervTimer = def.IntervTimer;
    if (s.AddrSlave < 1 || s.AddrSlave > 255) s.AddrSlave = def.AddrSlave;
    // Quotes are already gone here, so a value that is just a pair of quotes counts as empty too.
    // COM has no such test and may stay empty.
    if (s.LastConf.empty()) s.LastConf = def.LastConf;
    // A screen of unknown size holds what the X server can.
    const long long cx = screen.cx > 0 ? std::min<long long>(screen.cx, kMaxScreenExtent) : kMaxScreenExtent;
    const long long cy = screen.cy > 0 ? std::min<long long>(screen.cy, kMaxScreenExtent) : kMaxScreenExtent;
    const auto fits = [&](const TStoredBounds& b) {
        return b.Width >= 0 && b.Width <= cx && b.Height >= 0 && b.Height <= cy && b.Left >= -cx &&
               b.Left <= cx && b.Top >= -cy && b.Top <= cy;
    };
    // One bad value discards the whole rectangle. The default is not tested in turn: on a screen
    // 1024 wide, Form still gets its width of 1341.
    if (!fits(s.Form)) s.Form = def.Form;
    if (!fits(s.Panel5)) s.Panel5 = def.Panel5;
    if (!fits(s.Panel4)) s.Panel4 = def.Panel4;
    if (s.Splitter2Top < 0 || s.Splitter2Top > cy) s.Splitter2Top = def.Splitter2Top;
    return s;
}

TAppSettings ReadSettingsFile(const std::string& fileName, win::SIZE screen) {
    fw::TMemIniFile ini(fileName);
    return ReadSettings(ini, screen);
}

void WriteClosingSettings(fw::TCustomIniFile& ini, const TAppSettings& s) {
    ini.WriteString(kSystemSection, "LastConf", s.LastConf);
    ini.WriteString(kSystemSection, "COM", s.COM);
    ini.WriteInteger(kSystemSection, "AddrSlave", s.AddrSlave);
    ini.WriteInteger(kSystemSection, "IntervTimer", s.IntervTimer);
    ini.WriteInteger(kSystemSection, "EnableProt", s.EnableProt);
    ini.WriteInteger(kSystemSection, "Specific", s.Specific);
    WriteBounds(ini, kFormSection, s.Form);
    WriteBounds(ini, kPanel5Section, s.Panel5);
    WriteBounds(ini, kPanel4Section, s.Panel4);
    ini.WriteInteger(kSplitter2Section, "Top", s.Splitter2Top);
}

void WriteClosingSettingsFile(const std::string& fileName, const TAppSettings& settings) {
    fw::TMemIniFile ini(fileName);
    WriteClosingSettings(ini, settings);
    // The writes above change the copy in memory; this call puts them on disk.
    ini.UpdateFile();
}

void ApplySettingsToState(const TAppSettings& s) {
    ConfFileName = s.LastConf;
    PortName = s.COM;
    // Both names start equal, but only PortName is captured at closing, so a port chosen later is
    // the one saved.
    SettingsPortName = s.COM;
    AddrSlave = s.AddrSlave;
    IntervTimer = s.IntervTimer;
    EnableProt = s.EnableProt;
    Specific = s.Specific;
    for (int k = 0; k < kSectionCount; ++k) Sections[k] = s.Sections[k];
}

// Leaves Form, Panel5, Panel4 and Splitter2Top untouched; the caller must set them before writing,
// or the values already in s are saved.
void CaptureStateIntoSettings(TAppSettings& s) {
    s.LastConf = ConfFileName;
    s.COM = PortName;
    s.AddrSlave = AddrSlave;
    s.IntervTimer = IntervTimer;
    s.EnableProt = EnableProt;
    s.Specific = Specific;
    for (int k = 0; k < kSectionCount; ++k) s.Sections[k] = Sections[k];
}

TStoredBounds FitWindowOnScreen(const TStoredBounds& bounds, const win::RECT& workArea) {
    // 64-bit arithmetic keeps extreme coordinates from overflowing, and an inverted rectangle
    // counts as size 0.
    const long long areaW = std::max<long long>(0, static_cast<long long>(workArea.right) - workArea.left);
    const long long areaH = std::max<long long>(0, static_cast<long long>(workArea.bottom) - workArea.top);
    TStoredBounds b = bounds;
    // Size: at least usable, at most the work area (a work area smaller than the minimum wins).
    const long long w = std::min<long long>(std::max(b.Width, kMinWindowWidth), areaW);
    const long long h = std::min<long long>(std::max(b.Height, kMinWindowHeight), areaH);
    const bool resized = w != b.Width || h != b.Height;
    // The part of the window that lies on the work area; a window whose caption cannot be
    // reached is brought back.
    const long long visibleW = std::min<long long>(static_cast<long long>(b.Left) + w, workArea.right) -
                               std::max<long long>(b.Left, workArea.left);
    // Negative when the window lies wholly outside on this axis. Example for the width: Left 1850,
    // width 800 and an area of 0..1920 give min(2650, 1920) - max(1850, 0) = 70, below
    // kMinVisiblePart, so the window is moved.
    const long long visibleH = std::min<long long>(static_cast<long long>(b.Top) + h, workArea.bottom) -
                               std::max<long long>(b.Top, workArea.top);
    const bool reachable =
        visibleW >= kMinVisiblePart && visibleH >= kMinVisiblePart && b.Top >= workArea.top;
    // A window that hangs over an edge but stays reachable is returned unmoved.
    if (!resized && reachable) return b;
    b.Width = static_cast<int>(w);
    b.Height = static_cast<int>(h);
    // In the example above Left becomes 1920 - 800 = 1120. std::clamp needs its lower limit not
    // above the upper one; w is at most areaW, so this holds for an area whose right is not below
    // its left.
    b.Left = static_cast<int>(std::clamp<long long>(b.Left, workArea.left, workArea.right - w));
    b.Top = static_cast<int>(std::clamp<long long>(b.Top, workArea.top, workArea.bottom - h));
    return b;
}

TStoredBounds FitWindowOnScreens(const TStoredBounds& bounds, const std::vector<win::RECT>& workAreas) {
    // An unchanged result means the area accepts the window. With areas 0..1920 and 1920..3840, a
    // window at Left 2000 fails the first and is kept by the second.
    for (const win::RECT& area : workAreas)
        if (FitWindowOnScreen(bounds, area) == bounds) return bounds;
    return workAreas.empty() ? bounds : FitWindowOnScreen(bounds, workAreas.front());
}

}  // namespace app
