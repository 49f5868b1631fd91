// The settings file: defaults, reading, the range mends, the closing write and its order, the
// Windows-1251 files of older installations, and the window placement check.
#include <fstream>
#include <iterator>

#include "app/settings.h"
#include "framework/rtl/sysutils.h"
#include "tests/app_window/window_test_support.h"
#include "tests/support/file_events.h"

namespace {

using wintest::ReadFile;
using wintest::WriteFile;

using SettingsTest = wintest::ScratchDirTest;

// With no file to read, the result has to equal a freshly built settings object, so these literals
// pin the defaults that later tests compare against through a plain `TAppSettings`.
TEST_F(SettingsTest, MissingFileGivesDefaults) {
    const app::TAppSettings s = app::ReadSettingsFile(Path("absent.ini"));
    EXPECT_EQ(s.LastConf, "conf.dat");
    EXPECT_EQ(s.COM, "COM1");
    EXPECT_EQ(s.AddrSlave, 80);
    EXPECT_EQ(s.IntervTimer, 100);
    EXPECT_EQ(s.EnableProt, 1);
    EXPECT_EQ(s.Specific, 0);
    for (int k = 0; k < app::kSectionCount; ++k) {
        // Section numbers count from 1 while the array counts from 0, so index 0 defaults to
        // section 1. The first five entries, indexes 0 to 4, start with NalSec 1 and the rest with
        // 0.
        EXPECT_EQ(s.Sections[k].Sec, k + 1);
        EXPECT_EQ(s.Sections[k].NalSec, k < 5 ? 1 : 0);
    }
    // The four numbers are Top, Left, Height and Width, in that order, here and in the other
    // bounds literals below.
    EXPECT_EQ(s.Form, (app::TStoredBounds{123, 128, 733, 1341}));
    EXPECT_EQ(s.Panel5, (app::TStoredBounds{465, 1, 161, 1009}));
    EXPECT_EQ(s.Panel4, (app::TStoredBounds{1, 1, 459, 1009}));
    EXPECT_EQ(s.Splitter2Top, 160);
    EXPECT_FALSE(std::filesystem::exists(Path("absent.ini")));  // reading creates nothing
}

TEST_F(SettingsTest, ReadsEveryKeyIntoTheModuleVariables) {
    // The numbered keys are 1-based: Sec1 lands in Sections[0] and Sec8 in Sections[7]. Sec2 to
    // Sec7 are left out on purpose, so that a gap in the middle is covered too.
    WriteFile(
        Path("q.ini"),
        "[Система]\nLastConf=plant.dat\nCOM=/dev/ttyUSB1\nAddrSlave=17\nIntervTimer=250\nEnableProt=0\n"
        "Specific=1\nSec1=255\nNalSec1=0\nSec8=128\nNalSec8=1\n"
        "[Form]\nTop=5\nLeft=6\nHeight=700\nWidth=900\n[Panel5]\nTop=300\nLeft=2\nHeight=100\nWidth=700\n"
        "[Panel4]\nTop=3\nLeft=4\nHeight=290\nWidth=701\n[Splitter2]\nTop=295\n");
    const app::TAppSettings s = app::ReadSettingsFile(Path("q.ini"));
    // Reading only fills the structure; this call copies it into the module variables checked
    // next. The layout records are checked on the structure itself. The variables are globals, so
    // they keep these values after the test ends.
    app::ApplySettingsToState(s);
    EXPECT_EQ(app::ConfFileName, "plant.dat");
    EXPECT_EQ(app::PortName, "/dev/ttyUSB1");
    EXPECT_EQ(app::AddrSlave, 17);
    EXPECT_EQ(app::IntervTimer, 250);
    EXPECT_EQ(app::EnableProt, 0);
    EXPECT_EQ(app::Specific, 1);
    EXPECT_EQ(app::Sections[0].Sec, 255);
    EXPECT_EQ(app::Sections[0].NalSec, 0);
    EXPECT_EQ(app::Sections[1].Sec, 2);  // missing keys keep their defaults
    EXPECT_EQ(app::Sections[7].Sec, 128);
    EXPECT_EQ(app::Sections[7].NalSec, 1);
    EXPECT_EQ(s.Form, (app::TStoredBounds{5, 6, 700, 900}));
    EXPECT_EQ(s.Panel5, (app::TStoredBounds{300, 2, 100, 700}));
    EXPECT_EQ(s.Panel4, (app::TStoredBounds{3, 4, 290, 701}));
    EXPECT_EQ(s.Splitter2Top, 295);
}

TEST_F(SettingsTest, UnusableValuesFallBackToDefaults) {
    struct Case {
        const char* key;
        const char* value;
        int interval;
        int address;
    };
    // Each row stores a single key, so the other column holds that key's default, 100 or 80. An
    // interval must be at least 1. An address must lie in 1 to 255: both ends are kept, while 0,
    // 256 and -1 give 80. A dollar sign marks a hexadecimal number, so $10 reads as 16.
    const Case cases[] = {
        {"IntervTimer", "0", 100, 80},   {"IntervTimer", "-5", 100, 80}, {"IntervTimer", "1", 1, 80},
        {"IntervTimer", "abc", 100, 80}, {"AddrSlave", "0", 100, 80},    {"AddrSlave", "256", 100, 80},
        {"AddrSlave", "-1", 100, 80},    {"AddrSlave", "1", 100, 1},     {"AddrSlave", "255", 100, 255},
        {"AddrSlave", "$10", 100, 16},
    };
    for (const Case& c : cases) {
        WriteFile(Path("r.ini"), std::string("[Система]\n") + c.key + "=" + c.value + "\n");
        const app::TAppSettings s = app::ReadSettingsFile(Path("r.ini"));
        EXPECT_EQ(s.IntervTimer, c.interval) << c.key << "=" << c.value;
        EXPECT_EQ(s.AddrSlave, c.address) << c.key << "=" << c.value;
    }
    // Panels of a negative size and a negative splitter position take their defaults; the rest
    // of the layout stays as stored.
    WriteFile(Path("p.ini"),
              "[Panel4]\nHeight=-3\nWidth=700\n[Panel5]\nTop=300\nWidth=-1\n[Splitter2]\nTop=-9\n");
    const app::TAppSettings s = app::ReadSettingsFile(Path("p.ini"));
    const app::TAppSettings def;
    // One bad field resets the whole record: the valid Width=700 is dropped together with
    // Height=-3, and Panel4 returns to {1, 1, 459, 1009}. In the same way Panel5 loses its valid
    // Top=300 because of Width=-1.
    EXPECT_EQ(s.Panel4, def.Panel4);
    EXPECT_EQ(s.Panel5, def.Panel5);
    EXPECT_EQ(s.Splitter2Top, def.Splitter2Top);
    WriteFile(Path("q.ini"), "[Panel4]\nHeight=300\n[Splitter2]\nTop=301\n");
    const app::TAppSettings kept = app::ReadSettingsFile(Path("q.ini"));
    // A usable height is kept even though the other three Panel4 keys are missing, so an
    // incomplete record is not treated as a bad one.
    EXPECT_EQ(kept.Panel4.Height, 300);
    EXPECT_EQ(kept.Splitter2Top, 301);
    // Quoted names lose their quotes.
    WriteFile(Path("n.ini"), "[Система]\nLastConf=\"my plant.dat\"\nCOM='/dev/ttyUSB0'\n");
    const app::TAppSettings quoted = app::ReadSettingsFile(Path("n.ini"));
    // Both double and single quotes are removed, and the space inside the name survives.
    EXPECT_EQ(quoted.LastConf, "my plant.dat");
    EXPECT_EQ(quoted.COM, "/dev/ttyUSB0");
}

// Hostile layout values: sizes and places a screen cannot hold take their defaults instead of
// overflowing the layout; values the screen holds are kept.
TEST_F(SettingsTest, LayoutValuesAreBoundedToTheScreen) {
    const app::TAppSettings def;
    // Selects which part of the settings a row compares with the defaults.
    enum Record { kForm, kPanel4, kPanel5, kSplitter };
    struct Case {
        const char* text;
        win::SIZE screen;
        Record record;
        bool takesDefault;
    };
    // The largest extent the reader is given here as a screen. The 40000 row still falls back with
    // it, so a stored size is limited even when the screen allows the most.
    const win::SIZE any{app::kMaxScreenExtent, app::kMaxScreenExtent};
    const win::SIZE hd{1920, 1080};
    // The limits are inclusive: on a 1080-high screen 1080 is kept and 1081 is not. Place and size
    // are judged separately, so Panel5 with Top=1000 stays although its default height of 161
    // takes it down to 1161. A form may have a negative Left such as -1000, but not the lowest
    // 32-bit integer as Top. A screen of {0, 0} still leaves the largest 32-bit width rejected.
    const Case cases[] = {
        {"[Form]\nHeight=2147483647\n", any, kForm, true},
        {"[Form]\nWidth=40000\nTop=10\n", any, kForm, true},
        {"[Form]\nTop=-2147483648\n", any, kForm, true},
        {"[Form]\nLeft=5000\n", hd, kForm, true},
        {"[Form]\nLeft=-1000\nHeight=1080\n", hd, kForm, false},
        {"[Panel4]\nHeight=1081\n", hd, kPanel4, true},
        {"[Panel4]\nHeight=1080\n", hd, kPanel4, false},
        {"[Panel5]\nWidth=2147483647\n", {0, 0}, kPanel5, true},
        {"[Panel5]\nTop=1000\n", hd, kPanel5, false},
        {"[Splitter2]\nTop=1081\n", hd, kSplitter, true},
        {"[Splitter2]\nTop=1080\n", hd, kSplitter, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteFile(Path("h.ini"), c.text);
        const app::TAppSettings s = app::ReadSettingsFile(Path("h.ini"), c.screen);
        // A row meant to be kept must store something other than the default, otherwise it would
        // count as reset. Splitter2 at 1080, for example, differs from its default of 160.
        const bool isDefault = c.record == kForm     ? s.Form == def.Form
                               : c.record == kPanel4 ? s.Panel4 == def.Panel4
                               : c.record == kPanel5 ? s.Panel5 == def.Panel5
                                                     : s.Splitter2Top == def.Splitter2Top;
        EXPECT_EQ(isDefault, c.takesDefault);
    }
}

// The file is read once and replaced once: a kill part-way or a full disk leaves the old file or
// the new one, never a mixture.
TEST_F(SettingsTest, ReadOnceAndReplacedOnce) {
    WriteFile(Path("s.ini"), "; the operator's note\n[Other]\nKey=1\n[Система]\nSec2=7\n");
    // Watching starts after the file has been set up, so the counts begin with the read under
    // test.
    qorvel::test::FolderEvents events(Path(""));
    app::TAppSettings s = app::ReadSettingsFile(Path("s.ini"));
    const auto read = events.Take("s.ini");
    EXPECT_EQ(read.opens, 1);
    EXPECT_EQ(read.renames, 0);
    s.AddrSlave = 33;
    app::WriteClosingSettingsFile(Path("s.ini"), s);
    // Take returns what happened since the previous Take: the open made by the first read is not
    // counted again, which is why one open is expected here and not two.
    const auto written = events.Take("s.ini");
    EXPECT_EQ(written.opens, 1);  // read once to keep the other keys
    // The new content arrives under this name by a rename, which is what makes the replacement a
    // single step.
    EXPECT_EQ(written.renames, 1);
    const std::string text = ReadFile(Path("s.ini"));
    // Neither [Other] nor Sec2 is among the keys the closing write sets, so finding them shows
    // that the new text was merged from the old file.
    EXPECT_NE(text.find("[Other]\nKey=1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Sec2=7\n"), std::string::npos) << text;
    EXPECT_NE(text.find("AddrSlave=33\n"), std::string::npos) << text;
}

TEST_F(SettingsTest, ClosingWritesExactlyItsKeysInOrder) {
    app::TAppSettings s;
    s.LastConf = "/data/конфигурация.dat";
    s.COM = "/dev/pts/7";
    s.AddrSlave = 81;
    s.IntervTimer = 50;
    s.EnableProt = 0;
    s.Specific = 2;
    s.Form = {10, 20, 600, 800};
    s.Panel5 = {400, 1, 150, 600};
    s.Panel4 = {1, 1, 390, 600};
    s.Splitter2Top = 395;
    // The file does not exist yet, so what it holds afterwards comes from this call alone. The Sec
    // and NalSec keys are absent from the expected text, and Panel5 comes before Panel4.
    app::WriteClosingSettingsFile(Path("w.ini"), s);
    const std::string text = ReadFile(Path("w.ini"));
    EXPECT_EQ(wintest::IniLines(text),
              "[Система]\nLastConf=/data/конфигурация.dat\nCOM=/dev/pts/7\nAddrSlave=81\nIntervTimer=50\n"
              "EnableProt=0\nSpecific=2\n"
              "[Form]\nTop=10\nLeft=20\nHeight=600\nWidth=800\n"
              "[Panel5]\nTop=400\nLeft=1\nHeight=150\nWidth=600\n"
              "[Panel4]\nTop=1\nLeft=1\nHeight=390\nWidth=600\n"
              "[Splitter2]\nTop=395\n")
        << text;
    // What was written reads back.
    const app::TAppSettings back = app::ReadSettingsFile(Path("w.ini"));
    EXPECT_EQ(back.LastConf, s.LastConf);
    EXPECT_EQ(back.Form, s.Form);
    EXPECT_EQ(back.Splitter2Top, 395);
}

TEST_F(SettingsTest, ClosingKeepsTheSectionKeysOfTheSystemFrame) {
    WriteFile(Path("k.ini"), "[Система]\nSec3=9\nNalSec3=1\nLastConf=old.dat\n");
    app::TAppSettings s = app::ReadSettingsFile(Path("k.ini"));
    s.LastConf = "new.dat";
    app::WriteClosingSettingsFile(Path("k.ini"), s);
    const app::TAppSettings back = app::ReadSettingsFile(Path("k.ini"));
    EXPECT_EQ(back.LastConf, "new.dat");
    // The closing write does not put out section keys from the structure, so this 9 can only be
    // the Sec3 line carried over from the old file, while LastConf is replaced.
    EXPECT_EQ(back.Sections[2].Sec, 9);
    EXPECT_EQ(back.Sections[2].NalSec, 1);
}

TEST_F(SettingsTest, Windows1251FileIsReadAndWrittenBackAsUtf8) {
    // "[Система]" and a Cyrillic configuration name in Windows-1251.
    const std::string cp1251 = fw::Utf8ToCp1251("[Система]\r\nLastConf=данные.dat\r\nAddrSlave=12\r\n");
    // If the bytes happened to be valid UTF-8, the conversion would not be exercised, so the test
    // stops here rather than pass for nothing.
    ASSERT_FALSE(fw::IsValidUtf8(cp1251));
    WriteFile(Path("old.ini"), cp1251);
    app::TAppSettings s = app::ReadSettingsFile(Path("old.ini"));
    EXPECT_EQ(s.LastConf, "данные.dat");
    EXPECT_EQ(s.AddrSlave, 12);
    app::WriteClosingSettingsFile(Path("old.ini"), s);
    const std::string text = ReadFile(Path("old.ini"));
    EXPECT_TRUE(fw::IsValidUtf8(text));
    EXPECT_NE(text.find("LastConf=данные.dat"), std::string::npos);
    // The first and the last occurrence are at the same place. Had the old header not been matched
    // after conversion, a second section would have been added beside it.
    EXPECT_EQ(text.find("[Система]"), text.rfind("[Система]"));  // one section, not two
}

TEST_F(SettingsTest, StateRoundTrip) {
    app::TAppSettings s;
    s.COM = "COM3";
    // The order is NalSec, then Sec. Both values differ from the defaults for index 4, which are 1
    // and 5, so a capture that left them alone would be noticed.
    s.Sections[4] = {0, 77};
    app::ApplySettingsToState(s);
    // Changed between the two calls, so that COM4 in the result shows the capture reads the live
    // variable and not the settings applied earlier.
    app::PortName = "COM4";
    app::TAppSettings out;
    app::CaptureStateIntoSettings(out);
    EXPECT_EQ(out.COM, "COM4");
    EXPECT_EQ(out.Sections[4].Sec, 77);
    EXPECT_EQ(out.Sections[4].NalSec, 0);
}

TEST(WindowPlacement, FitsWindowsOntoTheWorkArea) {
    // A RECT is left, top, right, bottom, while the stored bounds start with Top and Left; the two
    // orders are easy to mix up.
    const win::RECT area{0, 0, 1920, 1040};
    struct Case {
        const char* name;
        app::TStoredBounds in;
        app::TStoredBounds out;
    };
    // A window out of reach is moved just far enough to fit: Left becomes 1920 - 1341 = 579 and
    // Top becomes 1040 - 733 = 307. One still partly in view stays, such as Left 1700 with 220
    // columns showing. Sizes are raised to the minimum or cut to the area. In the last row,
    // 2147483000 + 733 would exceed a 32-bit integer, so the edges cannot be added up in plain
    // int.
    const Case cases[] = {
        {"default place is kept", {123, 128, 733, 1341}, {123, 128, 733, 1341}},
        {"partly off but reachable is kept", {900, 1700, 733, 1341}, {900, 1700, 733, 1341}},
        {"off to the right", {100, 5000, 733, 1341}, {100, 579, 733, 1341}},
        {"off to the left", {100, -2000, 733, 1341}, {100, 0, 733, 1341}},
        {"below the screen", {3000, 10, 733, 1341}, {307, 10, 733, 1341}},
        {"caption above the screen", {-50, 10, 733, 1341}, {0, 10, 733, 1341}},
        {"too small", {100, 100, 10, 20}, {100, 100, app::kMinWindowHeight, app::kMinWindowWidth}},
        {"negative size", {100, 100, -5, -5}, {100, 100, app::kMinWindowHeight, app::kMinWindowWidth}},
        {"larger than the screen", {0, 0, 5000, 9000}, {0, 0, 1040, 1920}},
        {"huge coordinates", {2147483000, -2147483000, 733, 1341}, {307, 0, 733, 1341}},
    };
    for (const Case& c : cases) EXPECT_EQ(app::FitWindowOnScreen(c.in, area), c.out) << c.name;

    // A second monitor's work area to the left of the origin.
    const win::RECT left{-1280, 0, 0, 1024};
    // The area is 1280 wide, so the width shrinks from 1341 to 1280 and the only Left that fits is
    // -1280. Top 100 and height 733 already fit and are unchanged.
    EXPECT_EQ(app::FitWindowOnScreen({100, 128, 733, 1341}, left),
              (app::TStoredBounds{100, -1280, 733, 1280}));

    // Over several monitors: a window on any of them stays; one off all of them comes onto the
    // first (the primary monitor's) work area.
    const std::vector<win::RECT> both{area, left};
    // This window spans -1200 to -400, entirely on the left monitor. Fitted to the first area
    // alone it would have been moved.
    EXPECT_EQ(app::FitWindowOnScreens({100, -1200, 600, 800}, both),
              (app::TStoredBounds{100, -1200, 600, 800}));
    EXPECT_EQ(app::FitWindowOnScreens({100, 128, 733, 1341}, both),
              (app::TStoredBounds{100, 128, 733, 1341}));
    // Left becomes 0, the edge of the first area, and not -1280, although the left monitor is
    // nearer to -5000.
    EXPECT_EQ(app::FitWindowOnScreens({100, -5000, 600, 800}, both), (app::TStoredBounds{100, 0, 600, 800}));
    // With no work areas there is nothing to fit to, and the bounds come back unchanged.
    EXPECT_EQ(app::FitWindowOnScreens({100, -5000, 600, 800}, {}),
              (app::TStoredBounds{100, -5000, 600, 800}));
}

}  // namespace
