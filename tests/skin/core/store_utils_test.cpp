/*
 * Checks the helpers that keep settings in INI files, in the registry and in lists of text lines.
 * Most cases write a value with one helper and read it back with its counterpart, or look at the
 * raw file to see what else survived. Steps within a test build on each other, so the order of
 * writes matters. The case on sections of text lines works on string lists alone and needs no
 * folder.
 */
#include "skin/core/store_utils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "framework/graphics/graphics.h"
#include "framework/rtl/classes.h"
#include "framework/rtl/inifiles.h"
#include "framework/vcl/forms.h"
#include "platform/sys/registry_store.h"

namespace {

namespace fs = std::filesystem;
using namespace skin::store;

// Each test gets a folder of its own, so nothing written by one is seen by the next. ini_ is only
// a path at first; the file appears when a test writes it.
class SkinStore : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/skinstore-XXXXXX";
        // mkdtemp fills in the X characters in place, so the buffer must be a writable array and
        // root_ can be set only after the call.
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        ini_ = (root_ / "settings.ini").string();
    }
    void TearDown() override {
        // The store folder is not a member of the fixture and would outlive it, so it is reset
        // before the folder is deleted.
        win::registry::SetStoreFolder("");
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // Reads the file without the INI helpers, so that lines they do not return, such as comments,
    // can be checked.
    std::string FileText() {
        std::ifstream f(ini_);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    fs::path root_;
    std::string ini_;
};

TEST_F(SkinStore, ValuesAndIntegers) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // first read.
    std::ofstream(ini_) << "; kept\n[Main]\nName=Blue\nCount=12\nBad=12a\nEmpty=\n";
    EXPECT_EQ(ReadIniString("Main", "Name", ini_), "Blue");
    EXPECT_EQ(ReadIniString("Main", "Missing", ini_), "");
    struct Case {
        const char* key;
        int expected;
    };
    // A value that is present but not a number gives -1, not the default; an empty or missing one
    // gives the default 77.
    for (const Case& c : {Case{"Count", 12}, Case{"Bad", -1}, Case{"Empty", 77}, Case{"Missing", 77}})
        EXPECT_EQ(ReadIniInteger("Main", c.key, 77, ini_), c.expected) << c.key;
    WriteIniStr("Main", "Name", "Red", ini_);
    WriteIniStr("Other", "Key", "Value", ini_);
    EXPECT_EQ(ReadIniString("Main", "Name", ini_), "Red");
    EXPECT_NE(FileText().find("; kept"), std::string::npos);  // other lines stay

    // Created after the writes above, so it sees the new section. The default 5 is again ignored
    // for "12a".
    fw::TMemIniFile mem(ini_);
    EXPECT_EQ(ReadIniString("Other", "Key", &mem), "Value");
    EXPECT_EQ(ReadIniInteger("Main", "Bad", 5, &mem), -1);
}

TEST_F(SkinStore, StringListsRoundTrip) {
    std::ofstream(ini_) << "; my comment\n[Keep]\nA=1\n";
    fw::TStringList list;
    list.SetText("one\ntwo words\n  three  \n");
    WriteIniStrings("Lists", "Recent", &list, ini_);
    EXPECT_NE(FileText().find("; my comment"), std::string::npos);
    EXPECT_EQ(ReadIniString("Keep", "A", ini_), "1");
    fw::TStringList back;
    back.Add("old");
    ReadIniStrings(&back, "Lists", "Recent", ini_);
    EXPECT_EQ(back.Count(), 3);
    EXPECT_EQ(back.Strings(0), "one");
    EXPECT_EQ(back.Strings(1), "two words");
    EXPECT_EQ(ReadIniString("Lists", "RecentCount", ini_), "3");

    // Without a stored count the list is left alone, whereas the successful read above replaced
    // "old".
    fw::TStringList untouched;
    untouched.Add("keep me");
    ReadIniStrings(&untouched, "Lists", "NeverSaved", ini_);
    EXPECT_EQ(untouched.Text(), "keep me\n");

    // A missing item reads as an empty line.
    std::ofstream(ini_, std::ios::app) << "[Gaps]\nGCount=2\nGItem1=b\n";
    // Items are numbered from 0: GCount=2 asks for GItem0, which is absent, and GItem1, which is
    // b.
    fw::TStringList gaps;
    ReadIniStrings(&gaps, "Gaps", "G", ini_);
    EXPECT_EQ(gaps.Text(), "\nb\n");
}

TEST_F(SkinStore, FontsKeepTheirStyles) {
    fw::TMemIniFile ini(ini_);
    fw::TFont font;
    font.SetName("DejaVu Sans");
    font.SetSize(11);
    font.SetColor(0x123456);
    font.SetStyle(fw::TFontStyles{fw::fsBold, fw::fsItalic});
    WriteIniFont("Fonts", "Title", &font, &ini);
    EXPECT_EQ(ini.ReadString("Fonts", "Title_Bold", ""), "1");
    EXPECT_EQ(ini.ReadString("Fonts", "Title_Underline", ""), "0");

    fw::TFont read;
    // Underline was stored as 0, so starting with it set shows whether reading adds styles or
    // replaces them.
    read.SetStyle(fw::TFontStyles{fw::fsUnderline});
    ReadIniFont("Fonts", "Title", &read, &ini);
    EXPECT_EQ(read.Name(), "DejaVu Sans");
    EXPECT_EQ(read.Size(), 11);
    EXPECT_EQ(read.Color(), 0x123456u);
    // The stored styles are added to the font's current style.
    EXPECT_EQ(read.Style(), (fw::TFontStyles{fw::fsBold, fw::fsItalic, fw::fsUnderline}));

    fw::TFont defaults;
    ReadIniFont("Fonts", "Missing", &defaults, &ini);
    EXPECT_EQ(defaults.Size(), 8);
    EXPECT_EQ(defaults.Color(), 0u);
}

TEST_F(SkinStore, RegistryValues) {
    win::registry::SetStoreFolder(root_.string());
    EXPECT_EQ(ReadRegString(win::HKEY_CURRENT_USER, "Software\\Qorvel\\Test", "Skin"), "");
    WriteRegString(win::HKEY_CURRENT_USER, "Software\\Qorvel\\Test", "Skin", "Blue Ice");
    EXPECT_EQ(ReadRegString(win::HKEY_CURRENT_USER, "Software\\Qorvel\\Test", "Skin"), "Blue Ice");
    WriteRegInteger("Software\\Qorvel\\Test", "Number", 5);
    EXPECT_EQ(ReadRegString(win::HKEY_CURRENT_USER, "Software\\Qorvel\\Test", "Number"), "");  // not a text
    DeleteRegParam(win::HKEY_CURRENT_USER, "Software\\Qorvel\\Test", "Skin");
    EXPECT_EQ(ReadRegString(win::HKEY_CURRENT_USER, "Software\\Qorvel\\Test", "Skin"), "");
}

TEST(SkinStoreText, SectionsAndValuesOfLines) {
    fw::TStringList lines;
    // Headers differing only in case tell the readers apart: ReadSection finds [Main] as written,
    // while ReadValue turns "main" into MAIN and lands under [MAIN].
    lines.SetText("[Other]\nA=0\n[Main]\nA=1\nB = 2\n\nC=3\n[MAIN]\nKEY=x=y\nLater=4\n");
    fw::TStringList result;
    result.Add("stale");
    ReadSection(&lines, &result, "Main");
    EXPECT_EQ(result.Text(), "A=1\nB = 2\n");  // up to the first empty line
    ReadSection(&lines, &result, "Missing");
    EXPECT_EQ(result.Count(), 0);

    std::string value = "unchanged";
    ReadValue(&lines, "main", "KEY", value);  // the section header is looked up in upper case
    // The value ends at the second equals sign, so KEY=x=y gives x.
    EXPECT_EQ(value, "x");
    ReadValue(&lines, "main", "Later", value);
    EXPECT_EQ(value, "4");
    // A key that is not found leaves the variable untouched, so a caller must put its default
    // there first.
    value = "unchanged";
    ReadValue(&lines, "main", "key", value);  // keys are case-sensitive
    EXPECT_EQ(value, "unchanged");
}

TEST_F(SkinStore, FormPlacement) {
    fw::TForm form(nullptr);
    // The name becomes the INI section, so it must be set before saving or restoring.
    form.SetName("MainForm");
    form.SetBounds(10, 20, 300, 200);
    SaveFormPlacement(&form, ini_);
    EXPECT_EQ(ReadIniString("MainForm", "State", ini_), "0");
    // Moves the form away, so the bounds checked below can come only from the file.
    form.SetBounds(0, 0, 100, 100);
    RestoreFormPlacement(&form, ini_);
    EXPECT_EQ(form.Left(), 10);
    EXPECT_EQ(form.Top(), 20);
    EXPECT_EQ(form.Width(), 300);
    EXPECT_EQ(form.Height(), 200);

    // Saved while maximized: restores maximized and keeps its current bounds.
    fw::TForm other(nullptr);
    other.SetName("Other");
    other.SetBounds(1, 2, 3, 4);
    other.SetWindowState(fw::wsMaximized);
    SaveFormPlacement(&other, ini_);
    EXPECT_EQ(ReadIniString("Other", "Left", ini_), "");
    fw::TForm restored(nullptr);
    restored.SetName("Other");
    restored.SetBounds(50, 60, 70, 80);
    RestoreFormPlacement(&restored, ini_);
    EXPECT_EQ(restored.WindowState(), fw::wsMaximized);

    // Nothing stored: nothing changes.
    fw::TForm fresh(nullptr);
    fresh.SetName("Fresh");
    fresh.SetBounds(5, 6, 7, 8);
    RestoreFormPlacement(&fresh, ini_);
    EXPECT_EQ(fresh.Left(), 5);
    EXPECT_EQ(fresh.WindowState(), fw::wsNormal);
}

}  // namespace
