// The skin manager: where a skin comes from (folder, packed file, stored skin, the editor's push,
// none), version notices, form shadows, the skin catalogue, live colour and image changes, the
// default manager and the pairing of form locks around a skin change.
#include "skin/core/skin_manager.h"
#include "skin/core/effects.h"
#include "skin/core/menu_skin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/graphics/jpeg.h"
#include "framework/rtl/classes.h"
#include "framework/rtl/formstream.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/sysutils.h"
#include "framework/rtl/typinfo.h"
#include "framework/vcl/forms.h"
#include "platform/win/winuser.h"
#include "skin/core/colour_maths.h"
#include "skin/core/composition.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/services.h"
#include "skin/core/skin_pack.h"
#include "skin/core/skinned_forms.h"
#include "skin/core/startup.h"
#include "skin/core/stored_skins.h"
#include "skin/core/third_party.h"
#include "skin/core/utils.h"
#include "skin/graphics/png_graphic.h"
#include "skin/library.h"
#include "skin/windows/dials.h"
#include "skin/windows/skin_hook.h"
#include "tests/skin/core/skin_files.h"
#include "tests/skin/service_doubles.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace skin;
using qorvel::test::Bmp24;
using qorvel::test::Solid;
using qorvel::test::TempFolder;

// Encodes a bitmap of the given size as a JPEG in memory. No pixel is set here, so a test can rely
// on the width and height of the result but not on its colours.
std::string Jpeg(int w, int h) {
    fw::TBitmap bmp;
    bmp.SetPixelFormat(fw::pf24bit);
    bmp.SetSize(w, h);
    fw::TJPEGImage jpeg;
    jpeg.Assign(&bmp);
    fw::TMemoryStream s;
    jpeg.SaveToStream(&s);
    return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
}

// Reads the whole file through a memory stream and copies it with an explicit length, so zero
// bytes inside a packed skin do not cut the string short.
std::string FileBytes(const std::string& path) {
    fw::TMemoryStream s;
    s.LoadFromFile(path);
    return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
}

// Gives each test a fresh manager with no skin name yet, looking in dir_, and collects its notices
// in notices_ instead of letting them reach the standard error output. The tests name a skin, then
// tell by its AUTHOR value which source it was loaded from.
class SkinManagerTest : public ::testing::Test {
protected:
    // The handler goes in before the manager is made, so a notice given during construction is
    // caught too. It keeps the text and drops the kind; a test that needs the kind sets a handler
    // of its own. The lambda holds this, so it must not outlive the fixture.
    void SetUp() override {
        previous_ =
            SetSkinNoticeHandler([this](int kind, const std::string& text) { notices_.push_back(text); });
        sm_ = std::make_unique<TsSkinManager>(nullptr);
        sm_->SetSkinDirectory(dir_.Path());
    }
    // The manager goes first, while the recording handler still stands. UnPackedFirst is shared by
    // the whole process and some tests turn it on, directly or through the editor's push; left
    // set, it would change which source wins in later tests.
    void TearDown() override {
        sm_.reset();
        CoreState().UnPackedFirst = false;
        SetSkinNoticeHandler(previous_);
    }
    std::string Author() const { return sm_->SkinGlobals()->Author; }
    // A packed skin file made by the library's own packer from a folder written here.
    std::string Packed(const std::string& name, const std::string& options) {
        // The source folder and the packed file both go into store_, not dir_, so packing alone
        // puts no skin where the manager looks. What comes back is the path of the file, not its
        // bytes; a test passes it to FileBytes to copy the skin into dir_ or into a stored skin.
        store_.Write("src-" + name + "/Options.dat", options);
        const std::string file = store_ / (name + ".tsz");
        PackDir(store_ / ("src-" + name), file);
        return file;
    }

    TempFolder dir_{"skinmgr"};
    // Workspace for packing, kept apart from dir_ so that the "src-" folders and .tsz files made
    // here are neither found by name nor listed in the catalogue.
    TempFolder store_{"skinmgr-store"};
    std::unique_ptr<TsSkinManager> sm_;
    // Texts of the notices in the order they were given. A test that checks several loads clears
    // it between them, so that a count of 1 speaks of the latest load alone.
    std::vector<std::string> notices_;
    TSkinNoticeHandler previous_;
};

TEST_F(SkinManagerTest, PackedFileWinsUnlessFoldersComeFirst) {
    dir_.Write("Blue/Options.dat", "[GLOBALINFO]\nVERSION=7\nAUTHOR=folder\n");
    dir_.Write("Blue.tsz", FileBytes(Packed("Blue", "[GLOBALINFO]\nVERSION=7\nAUTHOR=packed\n")));
    sm_->SetSkinName("Blue");
    EXPECT_EQ(Author(), "packed");
    EXPECT_TRUE(sm_->IsPacked);
    // For a packed skin SkinPath is the skin directory itself with a separator added; for a skin
    // in a folder, checked further down, it is that skin's own folder.
    EXPECT_EQ(sm_->SkinGlobals()->SkinPath, sm_->GetFullSkinDirectory() + "/");
    CoreState().UnPackedFirst = true;
    // Naming the same skin again loads it anew. That is what makes the changed UnPackedFirst take
    // effect; setting the flag alone touches nothing already loaded.
    sm_->SetSkinName("Blue");
    EXPECT_EQ(Author(), "folder");
    EXPECT_FALSE(sm_->IsPacked);
    EXPECT_EQ(sm_->SkinGlobals()->SkinPath, dir_.Path() + "/Blue/");
    EXPECT_TRUE(notices_.empty());
}

TEST_F(SkinManagerTest, SkinDirectoryIsResolvedTheSameForFoldersAndPackedFiles) {
    // A relative skin directory names a folder beside the program, whatever the current folder.
    const std::string app = GetAppPath();
    // The files live in a temporary folder, and a symbolic link beside the program makes them
    // reachable by a relative name. This way the test writes nothing but the link into the
    // program's own folder.
    TempFolder beside{"skinmgr-rel"};
    // Takes the last part of the path as the relative name: a folder "/tmp/abc" gives "abc".
    const std::string rel = beside.Path().substr(beside.Path().rfind('/') + 1);
    const std::string link = app + rel;
    ASSERT_EQ(std::system(("ln -s '" + beside.Path() + "' '" + link + "'").c_str()), 0);
    // Removes the link on every way out of the test, including the early return of a failed
    // ASSERT. Being declared after beside, it runs before that folder is cleaned up, and
    // std::remove on a symbolic link deletes the link, not its target.
    struct Unlink {
        std::string p;
        ~Unlink() { std::remove(p.c_str()); }
    } unlink{link};
    beside.Write("Green/Options.dat", "[GLOBALINFO]\nVERSION=7\nAUTHOR=folder\n");
    sm_->SetSkinDirectory(rel);
    EXPECT_EQ(sm_->GetFullSkinDirectory(), link);
    sm_->SetSkinName("Green");
    EXPECT_EQ(Author(), "folder");
    // The packed file is put next to the Green folder, in the same linked directory. The second
    // load then finds "packed", which shows that both kinds of skin are looked up below the same
    // resolved directory.
    beside.Write("src/Options.dat", "[GLOBALINFO]\nVERSION=7\nAUTHOR=packed\n");
    PackDir(beside / "src", beside / "Green.tsz");
    sm_->SetSkinName("Green");
    EXPECT_EQ(Author(), "packed");
}

// A skin found nowhere (no folder, no packed file, no stored skin) leaves the manager inactive and
// the windows with the platform's look, and says so: to the program's notice handler, or by
// default on the standard error output.
TEST_F(SkinManagerTest, ASkinFoundNowhereSaysWhyAndKeepsThePlatformLook) {
    // Replaces the fixture's handler with one that records the kind as well. It refers to a local
    // vector, so it is taken out again below, before the test ends.
    std::vector<int> kinds;
    SetSkinNoticeHandler([&](int kind, const std::string& text) {
        kinds.push_back(kind);
        notices_.push_back(text);
    });
    sm_->SetSkinName("NoSuch");
    EXPECT_FALSE(sm_->Active());
    // The whole text is compared, including the quoted directory and the file name built from the
    // skin's name, so a change of wording in the library has to be made here too.
    const std::string said = "Skin \"NoSuch\" not found in \"" + dir_.Path() +
                             "\": no folder of that name holding Options.dat and no file \"NoSuch.tsz\"; "
                             "the windows keep the platform's look";
    EXPECT_EQ(kinds, std::vector<int>{kSkinNotFoundNotice});
    EXPECT_EQ(notices_, std::vector<std::string>{said});

    // Without a handler of the program's the notice goes to the standard error output, with no
    // message box to wait on.
    SetSkinNoticeHandler(nullptr);
    // A new manager is needed because the failed load has left the first one inactive, and an
    // inactive manager just stores a name without looking for the skin, so it would give no
    // notice.
    auto second = std::make_unique<TsSkinManager>(nullptr);
    second->SetSkinDirectory(dir_.Path());
    ::testing::internal::CaptureStderr();
    second->SetSkinName("NoSuch");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), said + "\n");
    EXPECT_FALSE(second->Active());

    // A skin that is there says nothing.
    dir_.Write("Blue/Options.dat", "[GLOBALINFO]\nVERSION=7\n");
    // Again a new manager, since the second one is inactive after its failed load and would stay
    // silent for the wrong reason.
    auto third = std::make_unique<TsSkinManager>(nullptr);
    third->SetSkinDirectory(dir_.Path());
    ::testing::internal::CaptureStderr();
    third->SetSkinName("Blue");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(third->Active());
}

TEST_F(SkinManagerTest, StoredSkinsAreTheFallback) {
    const std::string red = FileBytes(Packed("Red", "[GLOBALINFO]\nVERSION=7\nAUTHOR=red\n"));
    const std::string teal = FileBytes(Packed("Teal", "[GLOBALINFO]\nVERSION=7\nAUTHOR=teal\n"));
    TsStoredSkin* a = sm_->InternalSkins()->AddSkin();
    a->Name = "Red";
    a->PackedData()->Write(red.data(), static_cast<std::int64_t>(red.size()));
    TsStoredSkin* b = sm_->InternalSkins()->AddSkin();
    b->Name = "Teal";
    b->PackedData()->Write(teal.data(), static_cast<std::int64_t>(teal.size()));
    // A newly added stored skin starts with these values. Nothing above set them, and writing the
    // packed data does not change them.
    EXPECT_EQ(b->Shadow1Blur, -1);
    EXPECT_EQ(b->BorderColor, 0xFF00FF);

    sm_->SetSkinName("Teal");
    EXPECT_EQ(Author(), "teal");
    EXPECT_TRUE(sm_->IsPacked);
    // A stored skin has no place on disk, so its path is empty although it counts as packed.
    EXPECT_EQ(sm_->SkinGlobals()->SkinPath, "");
    // With no skin of that name in any source, the manager takes the first stored skin and changes
    // its own name to match: "Nothing" becomes "Red". It stays active, unlike a manager with no
    // stored skins.
    sm_->SetSkinName("Nothing");
    EXPECT_EQ(sm_->SkinName(), "Red");
    EXPECT_EQ(Author(), "red");
    // The lookup by name respects case: "red" does not find the stored skin "Red".
    EXPECT_EQ(sm_->InternalSkins()->IndexOf("red"), -1);

    // Written out as a packed file, a stored skin is the same bytes.
    sm_->ExtractInternalSkin("Teal", dir_.Path());
    EXPECT_EQ(FileBytes(dir_ / "Teal extracted.tsz"), teal);
    // Two ways to fail, an unknown skin name and a target folder that is not there. Each gives one
    // notice and no exception, and the check below expects them in this order.
    sm_->ExtractInternalSkin("Grey", dir_.Path());
    sm_->ExtractInternalSkin("Teal", dir_ / "missing");
    EXPECT_EQ(notices_, (std::vector<std::string>{"Skin does not exists.", "Directory does not exists."}));

    fw::TStringList names;
    dir_.Write("Folder/Options.dat", "[GLOBALINFO]\n");
    // Asking for unpacked skins leaves out packed files, here the "Teal extracted.tsz" written
    // above, but still lists the stored skins. The result holds the folder and both stored names
    // in sorted order.
    EXPECT_EQ(sm_->GetSkinNames(&names, stUnpacked), "Red");
    EXPECT_EQ(names.Text(), "Folder\nRed\nTeal\n");
}

TEST_F(SkinManagerTest, DamagedStoredSkinKeepsItsDataAndThePreviousSkin) {
    const std::string good = FileBytes(Packed("Good", "[GLOBALINFO]\nVERSION=7\nAUTHOR=good\n"));
    TsStoredSkin* bad = sm_->InternalSkins()->AddSkin();
    bad->Name = "Bad";
    // Eight bytes that do not begin with the signature "TSzf" of a packed skin, so the load is
    // refused at the start of the data.
    bad->PackedData()->Write("TSzX....", 8);
    TsStoredSkin* cut = sm_->InternalSkins()->AddSkin();
    cut->Name = "Cut";
    // Keeps the right signature but drops the last 6 bytes, so the damage shows up only after
    // reading has begun. This covers a failure later in the load than the one of "Bad".
    cut->PackedData()->Write(good.data(), static_cast<std::int64_t>(good.size() - 6));
    TsStoredSkin* ok = sm_->InternalSkins()->AddSkin();
    ok->Name = "Good";
    ok->PackedData()->Write(good.data(), static_cast<std::int64_t>(good.size()));

    sm_->SetSkinName("Good");
    ASSERT_EQ(Author(), "good");
    // "Bad" comes round twice to show that a failed load leaves nothing behind that changes the
    // next one. After each failure the name is back to "Good", exactly one notice was given, and
    // both flags that mark a running change are cleared.
    for (const char* name : {"Bad", "Cut", "Bad"}) {
        SCOPED_TRACE(name);
        notices_.clear();
        sm_->SetSkinName(name);
        ASSERT_EQ(notices_.size(), 1u);
        EXPECT_EQ(sm_->SkinName(), "Good");
        EXPECT_FALSE(CoreState().aSkinChanging);
        EXPECT_FALSE(CoreState().InAnimationProcess);
    }
    // The list is cleared in each round, so this is the notice of the last one, the second "Bad".
    EXPECT_EQ(notices_[0], "Loaded data is not a packed Tessaly file");
    // A failed load must leave the stored bytes alone, because they are the program's data and
    // would be written out with its form. Size and content are checked for "Bad", the size for
    // "Cut".
    EXPECT_EQ(bad->PackedData()->Size(), 8);
    EXPECT_EQ(std::memcmp(bad->PackedData()->Memory(), "TSzX....", 8), 0);
    EXPECT_EQ(cut->PackedData()->Size(), static_cast<std::int64_t>(good.size() - 6));
    notices_.clear();
    // Loading the good skin after three failures shows that the manager did not merely keep its
    // name but can still load it, without a notice.
    sm_->SetSkinName("Good");
    EXPECT_TRUE(notices_.empty());
    EXPECT_EQ(Author(), "good");
}

// The one notice it gives is below (ASkinFoundNowhereSaysWhyAndKeepsThePlatformLook).
TEST_F(SkinManagerTest, NoSkinAnywhereDeactivates) {
    sm_->SetSkinName("Nowhere");
    EXPECT_FALSE(sm_->Active());
    EXPECT_FALSE(sm_->SkinGlobals()->SkinActive);
    EXPECT_EQ(notices_.size(), 1u);
    // The flag that marks a running change must be cleared even when the change ends without a
    // skin.
    EXPECT_FALSE(CoreState().aSkinChanging);
    EXPECT_EQ(sm_->SkinInfo(), "N/A");
    // Inactive, a name is only stored; activating loads it.
    dir_.Write("Later/Options.dat", "[GLOBALINFO]\nVERSION=7\nAUTHOR=later\n");
    sm_->SetSkinName("Later");
    EXPECT_EQ(Author(), "");
    sm_->SetActive(true);
    EXPECT_EQ(Author(), "later");
    EXPECT_TRUE(sm_->SkinGlobals()->SkinActive);
}

// Active() tells whether the manager applies a skin; the Active property is its switch, which a
// form description keeps. A manager that was never given a skin name applies none.
TEST_F(SkinManagerTest, ActiveTellsWhetherASkinIsApplied) {
    dir_.Write("Blue/Options.dat", "[GLOBALINFO]\nVERSION=7\n");
    // One step on a single manager: what to do, then the expected answer of Active() and the
    // expected state of the switch.
    struct Step {
        const char* name;
        std::function<void()> run;
        bool active, setting;
    };
    // The steps build on each other, so their order matters. A new manager has its switch on but
    // applies nothing. Later the two agree, because a skin that is found nowhere turns the switch
    // off as well.
    const Step steps[] = {
        {"never named", [] {}, false, true},
        {"named", [&] { sm_->SetSkinName("Blue"); }, true, true},
        {"switched off", [&] { sm_->SetActive(false); }, false, false},
        {"switched on", [&] { sm_->SetActive(true); }, true, true},
        {"named a skin found nowhere", [&] { sm_->SetSkinName("NoSuch"); }, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        EXPECT_EQ(sm_->Active(), step.active);
        EXPECT_EQ(sm_->SkinGlobals()->SkinActive, step.active);
        EXPECT_EQ(sm_->ActiveSetting(), step.setting);
        // Read through the property system, as a form description would see it, the property gives
        // the switch and not the answer of Active(). The first step tells them apart: the property
        // is 1 while Active() is false.
        EXPECT_EQ(fw::GetOrdProp(sm_.get(), "Active"), step.setting ? 1 : 0);
        EXPECT_EQ(sm_->SkinInfo() != "N/A", step.active);
    }
}

TEST_F(SkinManagerTest, VersionNotices) {
    struct Case {
        const char* version;
        bool notice;
    };
    // The notice starts with version 8: 7.99 is still accepted silently, so the whole number
    // decides and not a comparison with 7.
    for (const Case& c : {Case{"6", false}, Case{"7", false}, Case{"7.99", false}, Case{"8", true}}) {
        SCOPED_TRACE(c.version);
        notices_.clear();
        // Each version gets a folder of its own, such as "V7.99", so every round names a skin not
        // loaded before.
        dir_.Write(std::string("V") + c.version + "/Options.dat",
                   std::string("[GLOBALINFO]\nVERSION=") + c.version + "\n");
        sm_->SetSkinName(std::string("V") + c.version);
        ASSERT_EQ(notices_.size(), c.notice ? 1u : 0u);
        if (c.notice) {
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix and leaves the rest of the message free.
            EXPECT_EQ(notices_[0].rfind("This version of the skin have not complete support", 0), 0u);
        }
        EXPECT_TRUE(sm_->SkinGlobals()->SkinActive);  // the check does not stop the load
    }
}

TEST_F(SkinManagerTest, ShadowMarginsFromTheSkinOrTheBuiltInShadows) {
    if (!mvLayered()) GTEST_SKIP() << "no layered windows";
    // The built-in shadows checked below exist once the library has been started, which this
    // fixture does not do by itself.
    SkinLibraryStartup();
    // Shuts the library down when the test body is left, also after a failed ASSERT. That happens
    // before TearDown, so the manager is still alive at that moment.
    struct Stop {
        ~Stop() { SkinLibraryShutdown(); }
    } stop;
    ASSERT_NE(BuiltInShadowA, nullptr);
    dir_.Write("Plain/Options.dat", "[GLOBALINFO]\nVERSION=7\n");
    sm_->SetSkinName("Plain");
    EXPECT_EQ(sm_->ShadowMargins.right, 0);  // extended borders off
    sm_->SetExtendedBorders(true);
    // With Aero enabled, every margin of the built-in shadows is one pixel wider.
    const int grow = AeroIsEnabled() ? 1 : 0;
    EXPECT_EQ(sm_->ShadowMargins.left, 11 + grow);
    EXPECT_EQ(sm_->ShadowMargins.top, 10 + grow);
    EXPECT_EQ(sm_->ShadowMargins.right, 11 + grow);
    EXPECT_EQ(sm_->ShadowMargins.bottom, 12 + grow);
    EXPECT_EQ(sm_->ShadowImageA->Width(), BuiltInShadowA->Width());

    // Two frames of 40 x 50 with the widths 20, 18, 20, 24 and a form offset of 4.
    dir_.Write("Ex/Options.dat",
               "[GLOBALINFO]\nVERSION=7\nFORMOFFSET=4\nEXBORDER=!EX.BMP!2!0!0!20!18!20!24\n");
    // The left 40 columns are the first frame and the right 40 the second, each in a colour of its
    // own, so a mixed-up frame shows in the pixel checks below.
    dir_.Write("Ex/EX.BMP", Bmp24(80, 50, [](int x, int) { return x < 40 ? 0x112233u : 0x445566u; }));
    sm_->SetSkinName("Ex");
    // Each margin is the border's width less the form offset: 20 - 4 = 16, 18 - 4 = 14, 20 - 4 =
    // 16 and 24 - 4 = 20. No pixel is added for Aero here, unlike with the built-in shadows.
    EXPECT_EQ(sm_->ShadowMargins.left, 16);
    EXPECT_EQ(sm_->ShadowMargins.top, 14);
    EXPECT_EQ(sm_->ShadowMargins.right, 16);
    EXPECT_EQ(sm_->ShadowMargins.bottom, 20);
    ASSERT_EQ(sm_->ShadowImageI->Width(), 40);
    ASSERT_EQ(sm_->ShadowImageA->Height(), 50);
    // The first frame becomes the inactive shadow and the second the active one. The mask drops
    // the top byte, so only the colour is compared.
    EXPECT_EQ(static_cast<const std::uint32_t*>(sm_->ShadowImageI->ScanLine(5))[5] & 0xFFFFFF, 0x112233u);
    EXPECT_EQ(static_cast<const std::uint32_t*>(sm_->ShadowImageA->ScanLine(5))[5] & 0xFFFFFF, 0x445566u);
}

TEST_F(SkinManagerTest, FullSkinDirectory) {
    const std::string app = GetAppPath();  // with its trailing separator
    // Finds the folder above the program: "/a/b/" loses its separator, then everything after the
    // last one left, which gives "/a/".
    std::string parent = app.substr(0, app.size() - 1);
    parent = parent.substr(0, parent.rfind('/') + 1);
    struct Case {
        std::string dir, full;
    };
    // Relative names are resolved against the program's folder, with either kind of separator and
    // with a leading dot part removed. Names that start with a drive, a host or a slash are
    // absolute and come back unchanged.
    const Case cases[] = {{"..\\Skins", parent + "Skins"},
                          {"Skins", app + "Skins"},
                          {".\\S", app + "S"},
                          {"./S", app + "S"},
                          {"D:\\Skins", "D:\\Skins"},
                          {"\\\\host\\s", "\\\\host\\s"},
                          {"/opt/skins", "/opt/skins"}};
    for (const Case& c : cases) {
        sm_->SetSkinDirectory(c.dir);
        EXPECT_EQ(sm_->GetFullSkinDirectory(), c.full) << c.dir;
    }
}

TEST_F(SkinManagerTest, SkinCatalogue) {
    dir_.Write("Blue/Options.dat", "[GLOBALINFO]\n");
    // A folder without Options.dat is not a skin and must not be listed.
    dir_.Write("NoDesc/readme.txt", "x");
    // Listed as "Amber": the name ends at the first dot, not at the extension.
    dir_.Write("Amber.Dark.tsz", "x");
    // The extension is matched by case, so this file is not listed.
    dir_.Write("UPPER.TSZ", "x");
    // Holds an Options.dat, yet is left out because its name starts with a dot.
    dir_.Write(".hidden/Options.dat", "x");
    fw::TStringList names;
    sm_->GetSkinNames(&names, stAllSkins);
    EXPECT_EQ(names.Text(), "Amber\nBlue\n");
    // The same list is passed again without clearing it. The exact comparison shows that each call
    // replaces the old names.
    sm_->GetSkinNames(&names, stPacked);
    EXPECT_EQ(names.Text(), "Amber\n");
    sm_->GetSkinNames(&names, stUnpacked);
    EXPECT_EQ(names.Text(), "Blue\n");
    const std::string random = sm_->GetRandomSkin();
    EXPECT_TRUE(random == "Amber" || random == "Blue") << random;
}

TEST_F(SkinManagerTest, EditorPushLoadsThePushedText) {
    dir_.Write("Pushed/Options.dat", "[GLOBALINFO]\nVERSION=7\nAUTHOR=disk\n");
    dir_.Write("Pushed/G.BMP", Solid(6, 4, 0x0000FF));
    // The record is filled with zeros, so a text copied into a field is ended by the zero that
    // follows it. The offsets below must match the layout ReceiveData reads: the marker at 0, the
    // name at 4, the skin directory at 132 and the options text at 645.
    std::vector<std::uint8_t> record(30646, 0);
    auto put = [&](std::size_t at, const std::string& s) {
        std::memcpy(record.data() + at, s.data(), s.size());
    };
    const std::uint32_t marker = 0xA400;
    std::memcpy(record.data(), &marker, 4);
    put(4, "Pushed");
    put(132, dir_.Path());
    // Differs from the file on disk in its author and in having a section [A]. So "editor" proves
    // that the pushed text was read, and the glyph, named only here but stored in the folder,
    // proves that images still come from disk.
    put(645, "[GLOBALINFO]\r\nVERSION=7\r\nAUTHOR=editor\r\n[A]\r\nGLYPH=!G.BMP!1!0!2\r\n");
    win::COPYDATASTRUCT cds;
    cds.dwData = 7;
    cds.cbData = static_cast<win::DWORD>(record.size());
    cds.lpData = record.data();
    fw::TMessage msg{};
    msg.Msg = win::WM_COPYDATA;
    msg.LParam = reinterpret_cast<win::LPARAM>(&cds);

    // Another marker, or a block shorter than the record, changes nothing.
    record[0] = 0x01;
    ReceiveData(msg, sm_.get());
    EXPECT_EQ(msg.Result, 0);
    record[0] = 0x00;
    cds.cbData = 30645;
    ReceiveData(msg, sm_.get());
    EXPECT_EQ(msg.Result, 0);
    EXPECT_EQ(sm_->SkinName(), "");

    cds.cbData = static_cast<win::DWORD>(record.size());
    // Remembered so that the check after the push can show that the switch for the animation of
    // skin changes is left as it was.
    const bool changingActive = sm_->AnimEffects()->SkinChanging->Active;
    ReceiveData(msg, sm_.get());
    EXPECT_EQ(msg.Result, 1);
    EXPECT_EQ(sm_->SkinName(), "Pushed");
    EXPECT_EQ(Author(), "editor");
    EXPECT_GE(sm_->GetMaskIndex("A", "GLYPH"), 0);  // images from the folder
    EXPECT_TRUE(CoreState().UnPackedFirst);
    // The pushed text serves this one load. If the loader still held it, the next skin named would
    // be read from it.
    EXPECT_EQ(CoreState().Loader.MemSkinFile, nullptr);
    EXPECT_FALSE(sm_->UpdateLocked);
    EXPECT_EQ(sm_->AnimEffects()->SkinChanging->Active, changingActive);

    // A name field of 128 non-zero bytes gives a 128-character name.
    std::memset(record.data() + 4, 'n', 128);
    ReceiveData(msg, sm_.get());
    EXPECT_EQ(sm_->SkinName(), std::string(128, 'n'));
}

TEST_F(SkinManagerTest, HueSaturationAndBrightnessOfALoadedSkin) {
    dir_.Write(
        "C/Options.dat",
        "[GLOBALINFO]\nVERSION=7\nMASTERBITMAP=m.bmp\nBIKEEPHUE=2\nSHADOW1COLOR=$0000FF\n"
        "BICONCLOSE=@0000 0000 0004 0004 1 0\nBICONMAX=!MAX.BMP!1!0!2\nBICONCLOSEGLOW0=!GLOW.BMP!1!0!3\n"
        "[A]\nCOLOR=$0000FF\nHOTCOLOR=$00FF00\nTCTOP=-1\nTCLEFT=$FF0000\n"
        "GRADIENTDATA=$0000FF;$00FF00;100;0;0\nGRADIENTPERCENT=50\n");
    dir_.Write("C/m.bmp", Solid(8, 4, 0xFF0000));  // red pixels (0xRRGGBB)
    dir_.Write("C/MAX.BMP", Solid(2, 2, 0xFF0000));
    dir_.Write("C/GLOW.BMP", Solid(2, 2, 0xFF0000));
    sm_->SetSkinName("C");
    ASSERT_TRUE(notices_.empty()) << notices_[0];
    // Reads one 32-bit pixel, whose low three bytes are 0xRRGGBB. Section colours are TColor
    // values in the opposite order, so the same red is 0xFF0000 in a pixel and 0x0000FF in a
    // section.
    auto pixel = [](fw::TBitmap* b, int x, int y) {
        return static_cast<const std::uint32_t*>(b->ScanLine(y))[x];
    };

    ChangeSkinHue(sm_.get(), 120);
    // Refers into the manager's Sections, so it may be read only until the next skin is loaded;
    // the checks after C2 index Sections again.
    const TsGeneralData& a = sm_->Sections[static_cast<std::size_t>(sm_->GetSkinIndex("A"))];
    EXPECT_EQ(a.Color, 0x00FF00);  // red turned by 120 degrees: green (TColor 0x00BBGGRR)
    // The same turn takes green to blue and, two lines down, blue to red.
    EXPECT_EQ(a.HotColor, 0xFF0000);
    // A colour of -1 is not a colour to turn and must come through unchanged.
    EXPECT_EQ(a.FontColor.Top, -1);
    EXPECT_EQ(a.FontColor.Left, 0x0000FF);
    EXPECT_EQ(a.Props[0].Color, 0x00FF00);
    ASSERT_EQ(a.GradientArray.size(), 1u);
    // Colours inside the gradient data are turned too, not just the plain colour keys.
    EXPECT_EQ(a.GradientArray[0].Color1, 0x00FF00u);
    EXPECT_EQ(sm_->SkinGlobals()->Shadow1Color, 0x00FF00);
    // The close image (a master rectangle) and its glow keep their hue; the rest turns.
    EXPECT_EQ(pixel(sm_->MasterBmp.get(), 1, 1) & 0xFFFFFF, 0xFF0000u);
    // The close image covers columns 0 to 3 of the 8 columns, so column 6 lies outside it and
    // turns from red to green.
    EXPECT_EQ(pixel(sm_->MasterBmp.get(), 6, 1) & 0xFFFFFF, 0x00FF00u);
    const TsMaskData& glow =
        sm_->Masks[static_cast<std::size_t>(sm_->GetMaskIndex("GLOBALINFO", "BICONCLOSEGLOW0"))];
    EXPECT_EQ(pixel(glow.Bmp.get(), 0, 0) & 0xFFFFFF, 0xFF0000u);
    const TsMaskData& max = sm_->Masks[static_cast<std::size_t>(sm_->GetMaskIndex("GLOBALINFO", "BICONMAX"))];
    EXPECT_EQ(pixel(max.Bmp.get(), 0, 0) & 0xFFFFFF, 0x00FF00u);

    // Saturation 100 and 201 (201 mod 101 = 100) give the same result; 0 changes nothing.
    const std::int32_t before = a.HotColor;
    ChangeSkinSaturation(sm_.get(), 0);
    EXPECT_EQ(a.HotColor, before);
    TsSkinManager other(nullptr);
    other.SetSkinDirectory(dir_.Path());
    other.SetSkinName("C");
    dir_.Write("C2/Options.dat", "[GLOBALINFO]\nVERSION=7\n[A]\nCOLOR=$4080C0\n");
    other.SetSkinName("C2");
    sm_->SetSkinName("C2");
    ChangeSkinSaturation(sm_.get(), 100);
    ChangeSkinSaturation(&other, 201);
    // The file holds [GLOBALINFO] and then [A], so index 1 is section A.
    EXPECT_EQ(sm_->Sections[1].Color, other.Sections[1].Color);
    // Ties the result to the plain colour function, so that two managers wrong in the same way
    // would not pass.
    EXPECT_EQ(sm_->Sections[1].Color, static_cast<std::int32_t>(ChangeSaturation(fw::TColor{0x4080C0}, 100)));

    // Brightness +50: every channel half way to 255, rounded to nearest.
    dir_.Write("C3/Options.dat", "[GLOBALINFO]\nVERSION=7\n[A]\nCOLOR=$000080\n");
    sm_->SetSkinName("C3");
    ChangeSkinBrightness(sm_.get(), 50);
    // Worked by channel: 0x80 is 128, and half the way to 255 gives 191.5, rounded to 192 or 0xC0.
    // The two zero channels give 127.5, rounded to 128 or 0x80.
    EXPECT_EQ(sm_->Sections[1].Color, 0x8080C0);
}

TEST_F(SkinManagerTest, OffsetsAreReappliedByEveryLoad) {
    dir_.Write("H/Options.dat", "[GLOBALINFO]\nVERSION=7\n[A]\nCOLOR=$0000FF\n");
    sm_->SetSkinName("H");
    // Red turned by 240 degrees is blue, 0xFF0000 as a TColor.
    sm_->SetHueOffset(240);
    EXPECT_EQ(sm_->Sections[1].Color, 0xFF0000);
    // The load starts from the red in the file and turns it once, so the result is blue again.
    // Turning the already blue value by another 240 degrees would give green.
    sm_->SetSkinName("H");
    EXPECT_EQ(sm_->Sections[1].Color, 0xFF0000);
    // Going back to 0 must bring back the skin's own colour, so the offset cannot be applied to
    // colours already turned.
    sm_->SetHueOffset(0);
    EXPECT_EQ(sm_->Sections[1].Color, 0x0000FF);
}

TEST_F(SkinManagerTest, ChangeImageInSkinSwapsTexturesBetweenArrays) {
    dir_.Write("T/Options.dat",
               "[GLOBALINFO]\nVERSION=7\nMASTERBITMAP=m.bmp\n"
               "[A]\nPATTERN=~0000 0000 0004 0004 00\nBORDERSMASK=^0000 0000 0006 0006 0000 0000 0000 0000 1 "
               "0 0 0\n");
    dir_.Write("T/m.bmp", Solid(8, 8, 0x123456));
    dir_.Write("new.jpg", Jpeg(20, 10));
    dir_.Write("new.BMP", Solid(3, 5, 0x0000FF));
    sm_->SetSkinName("T");
    const std::size_t masks = sm_->Masks.size();
    // A missing file and an empty section name are both refused. The mask count checked after the
    // first successful change shows that neither removed an image.
    EXPECT_FALSE(ChangeImageInSkin("A", "PATTERN", dir_ / "missing.jpg", sm_.get()));
    EXPECT_FALSE(ChangeImageInSkin("", "PATTERN", dir_ / "new.jpg", sm_.get()));
    // Section and key are matched without regard to case. A JPEG texture is kept in Patterns, so
    // the old entry leaves Masks, which becomes one shorter, and the key is no longer found there.
    EXPECT_TRUE(ChangeImageInSkin("a", "pattern", dir_ / "new.jpg", sm_.get()));
    EXPECT_EQ(sm_->Masks.size(), masks - 1);
    ASSERT_EQ(sm_->Patterns.size(), 1u);
    EXPECT_EQ(sm_->Patterns[0].Img->Width(), 20);
    EXPECT_EQ(sm_->GetMaskIndex("A", "PATTERN"), -1);
    // A border image from a bitmap file becomes an own bitmap.
    EXPECT_TRUE(ChangeImageInSkin("A", "BORDERSMASK", dir_ / "new.BMP", sm_.get()));
    // Valid only until the next image change, which may add to Masks and move its entries.
    const TsMaskData& m = sm_->Masks[static_cast<std::size_t>(sm_->GetMaskIndex("A", "BORDERSMASK"))];
    ASSERT_NE(m.Bmp, nullptr);
    // The image's rectangle follows the size of the new file, 3 x 5, instead of the 6 x 6 part of
    // the master bitmap given in the options.
    EXPECT_EQ(m.R.right, 3);
    EXPECT_EQ(m.R.bottom, 5);
    // A bitmap texture goes back into the masks.
    EXPECT_TRUE(ChangeImageInSkin("A", "PATTERN", dir_ / "new.BMP", sm_.get()));
    EXPECT_TRUE(sm_->Patterns.empty());
    EXPECT_GE(sm_->GetMaskIndex("A", "PATTERN"), 0);
}

TEST_F(SkinManagerTest, LargeJpegTexturesStayPatterns) {
    // The options write the file names in lower case while the files are in upper case, so the
    // load must find them without regard to case.
    dir_.Write("J/Options.dat", "[GLOBALINFO]\nVERSION=7\n[A]\nPATTERN=big.jpg\nHOTPATTERN=small.jpeg\n");
    // The two images differ by one column and mark the limit: 1000 x 900 stays a JPEG in Patterns,
    // while 999 x 900 is turned into a bitmap and kept in Masks.
    dir_.Write("J/BIG.JPG", Jpeg(1000, 900));
    dir_.Write("J/SMALL.JPEG", Jpeg(999, 900));
    sm_->SetSkinName("J");
    ASSERT_TRUE(notices_.empty()) << notices_[0];
    ASSERT_EQ(sm_->Patterns.size(), 1u);
    EXPECT_EQ(sm_->Patterns[0].KeyName, "PATTERN");
    EXPECT_EQ(sm_->GetPatternIndex(sm_->GetSkinIndex("A"), "A", "PATTERN"), 0);
    const int hot = sm_->GetMaskIndex("A", "HOTPATTERN");
    ASSERT_GE(hot, 0);
    EXPECT_EQ(sm_->Masks[static_cast<std::size_t>(hot)].ImgType, itisaTexture);
    EXPECT_EQ(sm_->Masks[static_cast<std::size_t>(hot)].Bmp->Width(), 999);
}

TEST_F(SkinManagerTest, UpdateBracketsAndTheDefaultManager) {
    dir_.Write("U/Options.dat", "[GLOBALINFO]\nVERSION=7\n");
    // The first manager made becomes the default; a second one does not take its place.
    EXPECT_TRUE(sm_->IsDefault());
    TsSkinManager second(nullptr);
    EXPECT_FALSE(second.IsDefault());
    EXPECT_EQ(DefaultManager, sm_.get());

    // Between BeginUpdate and EndUpdate a new skin is loaded but SkinActive stays false, so
    // windows are not told about it until the bracket closes.
    sm_->BeginUpdate();
    sm_->SetSkinName("U");
    EXPECT_FALSE(sm_->SkinGlobals()->SkinActive);  // loaded, not announced
    // Turned on inside the bracket so that the check after EndUpdate can tell whether the switch
    // survives it.
    sm_->AnimEffects()->SkinChanging->Active = true;
    sm_->EndUpdate(true, false);
    EXPECT_TRUE(sm_->SkinGlobals()->SkinActive);
    EXPECT_TRUE(sm_->AnimEffects()->SkinChanging->Active);
    EXPECT_TRUE(sm_->HookInstalled);
    EXPECT_NE(HookCallback, nullptr);
    // The thread has one creation hook and the first manager holds it, so this call changes
    // nothing for the second.
    second.InstallHook();
    EXPECT_FALSE(second.HookInstalled);

    second.SetIsDefault(true);
    EXPECT_EQ(DefaultManager, &second);
    EXPECT_FALSE(sm_->IsDefault());
    EXPECT_FALSE(second.HookInstalled);  // the first manager still holds the thread's hook
    sm_->SetActive(false);               // removes the skin and the hook it installed, default or not
    EXPECT_FALSE(sm_->HookInstalled);
    EXPECT_EQ(HookCallback, nullptr);
    EXPECT_EQ(mvSupportedList, nullptr);
    EXPECT_FALSE(sm_->SkinGlobals()->SkinActive);
    EXPECT_TRUE(sm_->Sections.empty());
    // The cached section indexes must be reset together with the emptied Sections, or they would
    // point at entries that are gone.
    EXPECT_EQ(sm_->ConstIndexes.IndexGlobalInfo, -1);
    // Giving up the default has no effect here: the second manager remains the default one.
    second.SetIsDefault(false);
    EXPECT_TRUE(second.IsDefault());
}

// A manager reaches its menu painter, the glows and the thread's window-creation hook through the
// services of the folders above. With doubles registered (a program that linked the core alone), it
// asks the factory for its painter (none here: it paints no menus), clears the glows around a new
// skin and sets and removes the hook through the service, yet loads, announces and removes a skin;
// with the library's own services, it owns a painter of its own and sets the real hook.
TEST_F(SkinManagerTest, ServicesGiveTheManagerItsMenuPainterAndCreationHook) {
    dir_.Write("U/Options.dat", "[GLOBALINFO]\nVERSION=7\n");
    // The fixture's manager was made with the library's own services. It has to go first, so that
    // the next one asks the doubles for its painter when it is constructed.
    sm_.reset();
    ASSERT_EQ(DefaultManager, nullptr);
    {
        // The doubles stand for the length of this block. The manager made with them is destroyed
        // as the block's last step, before they go.
        qorvel::test::FakeSkinServices doubles;
        sm_ = std::make_unique<TsSkinManager>(nullptr);
        sm_->SetSkinDirectory(dir_.Path());
        EXPECT_EQ(doubles.Menus.Made, std::vector<TsSkinManager*>{sm_.get()});
        EXPECT_EQ(sm_->MenuSkin(), nullptr);
        EXPECT_EQ(sm_->SkinableMenus(), nullptr);
        sm_->SetSkinName("U");
        EXPECT_TRUE(sm_->SkinGlobals()->SkinActive);
        EXPECT_EQ(doubles.Hook.Installed, 1);
        EXPECT_TRUE(sm_->HookInstalled) << "the service set the hook";
        EXPECT_GE(doubles.Forms.Cleared, 1) << "a new skin clears the glows";
        // The hook was set by the double, so the library's real callback and support list must be
        // untouched, although the manager reports its hook as installed.
        EXPECT_EQ(HookCallback, nullptr);
        EXPECT_EQ(mvSupportedList, nullptr);
        // Switching popups off and on has to work for a manager that has no menu painter.
        sm_->SetSkinnedPopups(false);
        sm_->SetSkinnedPopups(true);
        fw::TMessage border{};
        border.Msg = 0xBCB4;
        EXPECT_FALSE(sm_->MainWindowHook(border)) << "no painter answers a popup's border";
        sm_->SetActive(false);
        EXPECT_EQ(doubles.Hook.Removed, 1);
        EXPECT_FALSE(sm_->HookInstalled);
        EXPECT_FALSE(sm_->SkinGlobals()->SkinActive);
        sm_.reset();
    }

    // With the doubles gone, a new manager gets the library's own services.
    sm_ = std::make_unique<TsSkinManager>(nullptr);
    sm_->SetSkinDirectory(dir_.Path());
    ASSERT_NE(sm_->MenuSkin(), nullptr);
    EXPECT_EQ(sm_->SkinableMenus(), sm_->MenuSkin()->Menus());
    TsSkinManager second(nullptr);
    ASSERT_NE(second.MenuSkin(), nullptr);
    // Painters are not shared: each manager owns one.
    EXPECT_NE(second.MenuSkin(), sm_->MenuSkin());
    sm_->SetSkinName("U");
    EXPECT_TRUE(sm_->HookInstalled);
    EXPECT_NE(HookCallback, nullptr);
    EXPECT_NE(mvSupportedList, nullptr);
    sm_->SetActive(false);
    EXPECT_EQ(HookCallback, nullptr);
    EXPECT_EQ(mvSupportedList, nullptr);
}

TEST_F(SkinManagerTest, SkinChangesNeverLeaveTheAnimationFlagSet) {
    TsSkinManager second(nullptr);  // not the default manager
    second.SetSkinDirectory(dir_.Path());
    // Turns on the animation of skin changes, the case in which the animation flag could be left
    // set.
    second.AnimEffects()->SkinChanging->Active = true;
    dir_.Write("Ok/Options.dat", "[GLOBALINFO]\nVERSION=7\n");
    // Section A holds an image description that breaks off right after its start. Naming it
    // between two good loads checks that the flags are cleared after each of the three; whether
    // the skin itself loads is not asserted.
    dir_.Write("Bad/Options.dat", "[GLOBALINFO]\nVERSION=7\n[A]\nX=^00\n");
    for (const char* name : {"Ok", "Bad", "Ok"}) {
        second.SetSkinName(name);
        EXPECT_FALSE(CoreState().InAnimationProcess) << name;
        EXPECT_FALSE(CoreState().aSkinChanging) << name;
    }
    second.SetHueOffset(30);
    EXPECT_FALSE(CoreState().InAnimationProcess);
    second.SetActive(false);
    EXPECT_FALSE(CoreState().InAnimationProcess);
}

}  // namespace

namespace {

using skin::TsSkinManager;

// The log is static because a window procedure is a plain function and has no test object to write
// to. It lives on between tests, so it must be cleared before use.
std::vector<std::pair<win::HWND, int>>& Received() {
    static std::vector<std::pair<win::HWND, int>> log;
    return log;
}

// Notes which window got which skin command, then passes every message on, so the windows
// otherwise behave as plain ones.
win::LRESULT RecordingProc(win::HWND h, win::UINT m, win::WPARAM wp, win::LPARAM lp) {
    if (m == skin::SM_MORVANTCMD) Received().emplace_back(h, skin::SkinCommandOf(wp));
    return win::DefWindowProc(h, m, wp, lp);
}

TEST(SkinManagerActiveControl, MouseLeavesTheOldWindowBeforeEnteringTheNew) {
    win::WNDCLASSEX wc;
    wc.lpfnWndProc = &RecordingProc;
    wc.lpszClassName = "SkinMgrActiveTest";
    // Drops a class left over from an earlier run in the same process; otherwise registering the
    // same name again could fail.
    win::UnregisterClass(wc.lpszClassName, nullptr);
    ASSERT_NE(win::RegisterClassEx(&wc), 0);
    const win::HWND a =
        win::CreateWindow(wc.lpszClassName, "a", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const win::HWND b =
        win::CreateWindow(wc.lpszClassName, "b", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    TsSkinManager sm(nullptr);
    // Discards whatever arrived while the windows and the manager were being made, so the log
    // starts with the first change of the active control.
    Received().clear();
    sm.SetActiveControl(a);
    sm.SetActiveControl(a);  // the same window: nothing
    sm.SetActiveControl(b);
    // No new window is entered, but the old one must still be told that the mouse has left.
    sm.SetActiveControl(nullptr);
    using E = std::pair<win::HWND, int>;
    EXPECT_EQ(Received(), (std::vector<E>{{a, skin::SKC_MOUSEENTER},
                                          {a, skin::SKC_MOUSELEAVE},
                                          {b, skin::SKC_MOUSEENTER},
                                          {b, skin::SKC_MOUSELEAVE}}));
    win::DestroyWindow(a);
    win::DestroyWindow(b);
}

}  // namespace

namespace {

// A root that writes the components it owns, as a data module does.
class THolder : public fw::TComponent {
    FW_CLASS(THolder, fw::TComponent)
public:
    explicit THolder(fw::TComponent* owner) : fw::TComponent(owner) {}
    // Reports the owned components in order and ignores the root argument. The writer reaches the
    // manager through this.
    void GetChildren(const std::function<void(fw::TComponent*)>& proc, fw::TComponent* root) override {
        for (int i = 0; i < ComponentCount(); ++i) proc(Components(i));
    }
};

TEST(SkinManagerFormStorage, StoredSkinsTravelInFormDescriptions) {
    for (const std::string name : {"Daylight", "Diagnostic"}) {
        SCOPED_TRACE(name);
        const std::string packed =
            FileBytes(std::string(QORVEL_SOURCE_DIR) + "/resources/skins/" + name + ".tsz");
        // Any notice fails the test: neither the first load nor the one after reading the
        // description may complain.
        auto previous =
            skin::SetSkinNoticeHandler([](int, const std::string& text) { ADD_FAILURE() << text; });
        std::string text;
        {
            THolder root(nullptr);
            root.SetName("Holder");
            auto* sm = new skin::TsSkinManager(&root);
            sm->SetName("SkinManager1");
            // Switched off while it is being set up, so that naming the skin merely stores the
            // name. The load happens once, when the manager is switched on with its stored skin in
            // place.
            sm->SetActive(false);
            skin::TsStoredSkin* item = sm->InternalSkins()->AddSkin();
            item->Name = name;
            // 7.5 has an exact binary value, so it can be compared for equality after going
            // through text.
            item->Version = 7.5;
            item->PackedData()->WriteBuffer(packed.data(), static_cast<std::int64_t>(packed.size()));
            // A folder that does not exist leaves the stored skin as the one possible source.
            sm->SetSkinDirectory("/nonexistent-qorvel-skins");
            sm->SetSkinName(name);
            sm->SetActive(true);
            ASSERT_TRUE(sm->SkinGlobals()->SkinActive);
            text = fw::WriteComponentToText(&root);
        }
        EXPECT_NE(text.find("Data = {"), std::string::npos) << text.substr(0, 400);
        // The first root and its manager are gone by now, so everything checked below came out of
        // the text alone.
        THolder root(nullptr);
        fw::ReadComponentFromText(&root, text);
        auto* sm = dynamic_cast<skin::TsSkinManager*>(root.FindComponent("SkinManager1"));
        ASSERT_NE(sm, nullptr);
        ASSERT_EQ(sm->InternalSkins()->Count(), 1);
        const skin::TsStoredSkin* item = sm->InternalSkins()->GetItem(0);
        EXPECT_EQ(item->Name, name);
        EXPECT_EQ(item->Version, 7.5);
        ASSERT_EQ(item->PackedData()->Size(), static_cast<std::int64_t>(packed.size()));
        EXPECT_EQ(std::memcmp(item->PackedData()->Memory(), packed.data(), packed.size()), 0);
        // Nobody names or activates the skin after reading; the description alone brings the
        // manager up with its skin applied.
        EXPECT_TRUE(sm->SkinGlobals()->SkinActive);
        EXPECT_EQ(sm->SkinGlobals()->Author, "Qorvel");
        EXPECT_GT(sm->Masks.size(), 50u);
        skin::SetSkinNoticeHandler(previous);
    }
}

}  // namespace

namespace {

TEST(SkinManagerHooks, MainWindowHookAndEffectOptions) {
    skin::TsSkinManager sm(nullptr);
    EXPECT_EQ(sm.AnimEffects()->Manager, &sm);
    EXPECT_EQ(sm.AnimEffects()->Buttons->Manager, &sm);
    EXPECT_EQ(sm.Effects()->Manager, &sm);
    // Hiding a dialog and hiding a form use options of the same class.
    EXPECT_EQ(sm.AnimEffects()->DialogHide->ClassName(), sm.AnimEffects()->FormHide->ClassName());
    sm.SetAllowGlowing(false);
    EXPECT_FALSE(sm.GetAllowGlowing());

    fw::TMessage theme{};
    theme.Msg = win::WM_THEMECHANGED;
    // True means the hook takes the message, so main-window hooks installed earlier do not see it.
    EXPECT_TRUE(sm.MainWindowHook(theme));

    fw::TMessage cmd{};
    cmd.Msg = win::WM_SYSCOMMAND;
    cmd.WParam = 0xF020;
    sm.AppShowState = 1;
    EXPECT_FALSE(sm.MainWindowHook(cmd));  // no active skin: system commands are not looked at
    EXPECT_EQ(sm.AppShowState, 1);
    // Set by hand, without loading a skin, since the hook looks at this flag. It is cleared at the
    // end, before the manager is destroyed.
    sm.SkinGlobals()->SkinActive = true;
    // The hook notes the command and returns false, so the application still carries it out. Here
    // AppShowState goes from 1 to 2, then back to 1 with 0xF120 and to 0 with the close command.
    EXPECT_FALSE(sm.MainWindowHook(cmd));
    EXPECT_EQ(sm.AppShowState, 2);
    cmd.WParam = 0xF120;
    sm.MainWindowHook(cmd);
    EXPECT_EQ(sm.AppShowState, 1);
    cmd.WParam = 0xF060;  // close
    EXPECT_FALSE(sm.MainWindowHook(cmd));
    EXPECT_EQ(sm.AppShowState, 0);
    sm.SkinGlobals()->SkinActive = false;
}

}  // namespace

namespace {

// A main-window hook installed before any manager: it sees a theme change only when no manager's
// hook (which runs first and takes the message) is left on the application.
struct ThemeWatch {
    int seen = 0;
    // Counts theme changes and never takes a message, so it does not affect what happens to it
    // afterwards.
    bool Hook(fw::TMessage& m) {
        if (m.Msg == win::WM_THEMECHANGED) ++seen;
        return false;
    }
};

TEST(SkinManagerHooks, AManagerThatLostTheDefaultLeavesNoHookBehind) {
    // A private application and an empty default manager keep this test apart from managers made
    // elsewhere in the process. Both globals are put back at the end.
    fw::TApplication* saved = fw::Application;
    fw::TApplication app(nullptr);
    fw::Application = &app;
    skin::TsSkinManager* previousDefault = skin::DefaultManager;
    skin::DefaultManager = nullptr;
    ThemeWatch watch;
    app.HookMainWindow(fw::TWindowHook(&watch, &ThemeWatch::Hook));
    {
        auto first = std::make_unique<skin::TsSkinManager>(nullptr);
        skin::TsSkinManager second(nullptr);
        // The first manager loses the default but stays alive, and its hook stays on the
        // application, as the count of 0 below shows.
        second.SetIsDefault(true);
        win::SendMessage(app.Handle(), win::WM_THEMECHANGED, 0, 0);
        EXPECT_EQ(watch.seen, 0) << "the first manager's hook takes the message";
        first.reset();
        // The application's window procedure still runs its main-window hooks: none of them is the
        // freed manager's.
        win::SendMessage(app.Handle(), win::WM_THEMECHANGED, 0, 0);
        // The message now reaches the watch although the second manager is the default, so that
        // manager has put no hook of its own on this application.
        EXPECT_EQ(watch.seen, 1);
    }
    win::SendMessage(app.Handle(), win::WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(watch.seen, 2);
    app.UnhookMainWindow(fw::TWindowHook(&watch, &ThemeWatch::Hook));
    skin::DefaultManager = previousDefault;
    fw::Application = saved;
}

}  // namespace

namespace {

// A static list, because the callbacks below are lambdas without captures and need a place to
// write that they can reach.
std::vector<std::string>& AddOnCalls() {
    static std::vector<std::string> calls;
    return calls;
}

TEST(SkinManagerAddOns, AddOnSwitchesFollowTheSkin) {
    skin::InitDevEx = [](bool active) { AddOnCalls().push_back(active ? "init(true)" : "init(false)"); };
    skin::RefreshDevEx = [] { AddOnCalls().push_back("refresh"); };
    AddOnCalls().clear();
    TempFolder dir("skinaddon");
    dir.Write("A/Options.dat", "[GLOBALINFO]\nVERSION=7\n");
    {
        skin::TsSkinManager sm(nullptr);  // no skin name yet
        sm.SetSkinDirectory(dir.Path());
        sm.SetSkinName("A");
        sm.SetActive(false);
    }
    // The callbacks are global, so they are removed before later tests can add to the list.
    skin::InitDevEx = nullptr;
    skin::RefreshDevEx = nullptr;
    // The add-ons are first told that no skin is active; the load then switches them on and
    // refreshes them. Switching the manager off and destroying it together give a single
    // "init(false)", not two.
    EXPECT_EQ(AddOnCalls(),
              (std::vector<std::string>{"init(false)", "init(true)", "refresh", "init(false)"}));
}

}  // namespace

namespace {

// Uses the fixture unchanged; the class exists to give these tests a suite name of their own.
class SkinColoursTest : public SkinManagerTest {};

TEST_F(SkinColoursTest, ColourQuestionsAndTheirFallbacks) {
    // Without a skin: the system colours.
    EXPECT_EQ(sm_->GetGlobalColor(), fw::ColorToRGB(fw::clBtnFace));
    // The one answer here that is not a system colour: without a skin, the global font colour is
    // the key colour.
    EXPECT_EQ(sm_->GetGlobalFontColor(), 0xFF00FFu);
    EXPECT_EQ(sm_->GetActiveEditColor(), fw::ColorToRGB(fw::clWindow));
    EXPECT_EQ(sm_->GetActiveEditFontColor(), fw::clWindowText);
    EXPECT_EQ(sm_->GetHighLightColor(false), fw::clHighlight);
    EXPECT_EQ(sm_->GetHighLightFontColor(true), fw::clHighlightText);

    dir_.Write("S/Options.dat",
               "[GLOBALINFO]\nVERSION=7\nCOLOR=$010203\nFONTCOLOR=$040506\nHOTCOLOR=$070809\n"
               "[EDIT]\nFONTCOLOR=$0A0B0C\n"
               "[SELECTION]\nCOLOR=$FF00FF\nHOTCOLOR=$112233\nFONTCOLOR=$FF00FF\nHOTFONTCOLOR=$445566\n"
               "[MENUITEM]\nHOTCOLOR=$778899\nHOTFONTCOLOR=$AABBCC\n");
    sm_->SetSkinName("S");
    EXPECT_EQ(sm_->GetGlobalColor(), 0x010203u);
    EXPECT_EQ(sm_->GetGlobalFontColor(), 0x040506u);
    // [EDIT] gives no HOTCOLOR, so the value comes from [GLOBALINFO]. Its FONTCOLOR is given, so
    // the next answer is the section's own.
    EXPECT_EQ(sm_->GetActiveEditColor(), 0x070809u);
    EXPECT_EQ(sm_->GetActiveEditFontColor(), 0x0A0B0Cu);
    EXPECT_EQ(sm_->GetHighLightColor(true), 0x112233u);
    EXPECT_EQ(sm_->GetHighLightColor(false), 0x778899u);  // the selection's own colour is the key colour
    EXPECT_EQ(sm_->GetHighLightFontColor(true), 0x445566u);
    EXPECT_EQ(sm_->GetHighLightFontColor(false), 0xAABBCCu);  // the key colour falls back to the menu item

    // The section name is stored in upper case, the form in which the skin files here write their
    // sections.
    sm_->UpdateSkinSection("button");
    EXPECT_EQ(CoreState().GlobalSectionName, "BUTTON");
}

}  // namespace
