// The skin tool on skins built to make its check or the loader slow: long PARENTCLASS chains and
// rings, an unknown section with a very long name, one section with millions of keys, and
// descriptions beyond the size a description may have. Each is checked, loaded or refused by
// check, info and render; the sizes are such that a cost growing with the square of the skin would
// run into the tool's guard (60 s) and the test's time limit. A skin folder's description that is
// a link out of the folder is refused by every command, naming it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "skin/core/skin_pack.h"
#include "tests/skin/core/skin_files.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using qorvel::test::Entry;
using qorvel::test::kSkinTool;
using qorvel::test::Packed;
using qorvel::test::Q;
using qorvel::test::ReadAll;
using qorvel::test::Sh;
using qorvel::test::TempFolder;
using qorvel::test::ToolRun;

struct Runs {
    ToolRun check, info, render;
};

// check, info and render of one skin (a folder or a packed file).
Runs RunAll(const std::string& skin, const TempFolder& tmp) {
    const std::string png = tmp / "out.png";
    std::error_code ec;
    fs::remove(png, ec);
    Runs r;
    r.check = Sh(Q(kSkinTool) + " check " + Q(skin), tmp);
    r.info = Sh(Q(kSkinTool) + " info " + Q(skin), tmp);
    r.render = Sh(Q(kSkinTool) + " render " + Q(skin) + " " + Q(png), tmp);
    return r;
}

// The check's notices without the lines it prints for every skin that lacks our sections.
bool Says(const ToolRun& r, const std::string& what) {
    return r.out.find(what) != std::string::npos;
}

TEST(SkinToolLarge, LongChainsRingsNamesAndSectionsAreCheckedAndLoaded) {
    constexpr int kSections = 30000;
    constexpr int kKeys = 400000;
    TempFolder tmp("skintool-large");
    std::string chain = "[GLOBALINFO]\nVERSION=7\n", ring = chain, keys = chain;
    for (int i = 0; i < kSections; ++i) {
        chain += "[S" + std::to_string(i) + "]\n";
        if (i + 1 < kSections) chain += "PARENTCLASS=S" + std::to_string(i + 1) + "\n";
        ring += "[R" + std::to_string(i) + "]\nPARENTCLASS=R" + std::to_string((i + 1) % kSections) + "\n";
    }
    chain += "COLOR=0\n";
    // An unknown section whose name is most of what a description may hold; it names no known
    // section.
    const std::string longName(static_cast<std::size_t>(skin::kMaxSkinDescriptionBytes - 1024), 'Q');
    const std::string named = "[GLOBALINFO]\nVERSION=7\n[" + longName + "]\nCOLOR=0\n";
    keys += "[FORM]\n";
    for (int i = 0; i < kKeys; ++i) keys += "k" + std::to_string(i) + "=\n";
    ASSERT_LT(keys.size(), static_cast<std::size_t>(skin::kMaxSkinDescriptionBytes));
    struct Case {
        const char* name;
        std::string description;
        std::string notice;  // one notice the check gives
    };
    const Case cases[] = {
        {"chain", chain, ":1: section [FORM]: missing; forms keep the standard frame"},
        {"ring", ring,
         ":4: section [R0] key PARENTCLASS: the chain loops (R0 -> R1 -> R2 -> R3 -> R4 -> R5 -> R6"},
        {"long name", named, ":3: section [QQQQQQQQQQ"},
        // The first notices are shown, the others counted.
        {"many keys", keys, "section [FORM] key k9999: unknown key; ignored\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tmp.Write("S/Options.dat", c.description);
        const Runs r = RunAll(tmp / "S", tmp);
        EXPECT_EQ(r.check.code, 2) << r.check.err;
        EXPECT_TRUE(Says(r.check, c.notice)) << r.check.out.substr(0, 2000);
        EXPECT_EQ(r.info.code, 0) << r.info.err.substr(0, 2000);
        EXPECT_EQ(r.render.code, 0) << r.render.err.substr(0, 2000);
        EXPECT_FALSE(ReadAll(tmp / "out.png").empty());
    }
    tmp.Write("S/Options.dat", keys);
    const ToolRun counted = Sh(Q(kSkinTool) + " check " + Q(tmp / "S"), tmp);
    EXPECT_EQ(counted.out.find("key k10000:"), std::string::npos);
    // The keys beyond the first 10000 notices, and the sections the skin lacks, are counted.
    EXPECT_NE(counted.out.find("/S/Options.dat: " + std::to_string(kKeys - 10000 + 10) +
                               " more notices are not shown (the check shows the first 10000 it finds)\n"),
              std::string::npos)
        << counted.out.substr(counted.out.size() - 500);
    // The ring is told once, at its first section, and goes all the way round.
    tmp.Write("S/Options.dat", ring);
    const ToolRun check = Sh(Q(kSkinTool) + " check " + Q(tmp / "S"), tmp);
    EXPECT_NE(check.out.find(" -> R29999 -> R0); keys missing on it are absent\n"), std::string::npos);
    EXPECT_EQ(check.out.find("the chain loops"), check.out.rfind("the chain loops"));
}

// A description within its size that holds more sections than a skin may (400,000 empty ones) is
// refused by every command at the first section beyond, as the loader refuses it, before anything
// else is looked at; one with as many sections as a skin may hold is checked as usual.
TEST(SkinToolLarge, MoreSectionsThanASkinMayHoldAreRefusedAtOnce) {
    TempFolder tmp("skintool-sections");
    auto sections = [](int n) {
        std::string d = "[GLOBALINFO]\nVERSION=7\n";
        for (int i = 0; i < n; ++i) d += "[S" + std::to_string(i) + "]\n";
        return d;
    };
    const std::string many = sections(400000);
    ASSERT_LT(many.size(), static_cast<std::size_t>(skin::kMaxSkinDescriptionBytes));
    tmp.Write("Many/Options.dat", many);
    // GLOBALINFO is the first section: S32766 is section 32,768, on line 32,769.
    const std::string notice = tmp / "Many" +
                               "/Options.dat:32769: section [S32766]: one section more than a skin may hold "
                               "(32767 sections); the skin does not load\n";
    const Runs r = RunAll(tmp / "Many", tmp);
    EXPECT_EQ(r.check.code, 1);
    EXPECT_EQ(r.check.out, notice);
    EXPECT_EQ(r.check.err, "");
    for (const ToolRun* run : {&r.info, &r.render}) {
        EXPECT_EQ(run->code, 1);
        EXPECT_EQ(run->err.find(notice), 0u) << run->err.substr(0, 2000);
    }
    EXPECT_TRUE(ReadAll(tmp / "out.png").empty());
    tmp.Write("Full/Options.dat", sections(32766));
    const ToolRun full = Sh(Q(kSkinTool) + " check " + Q(tmp / "Full"), tmp);
    EXPECT_EQ(full.code, 2) << full.err;
    EXPECT_EQ(full.out.find("more than a skin may hold"), std::string::npos);
    EXPECT_NE(full.out.find("section [S0]: unknown section"), std::string::npos);
}

// A description larger than a description may be is refused before it is read or inflated, by
// every command and the same in a folder and a packed file; packing refuses it too.
TEST(SkinToolLarge, DescriptionsBeyondTheirLimitAreRefused) {
    TempFolder tmp("skintool-large");
    const std::string big = "[GLOBALINFO]\nVERSION=7\n[FORM]\nCOLOR=" +
                            std::string(static_cast<std::size_t>(skin::kMaxSkinDescriptionBytes), '7') + "\n";
    const std::string limit = "larger than 4 MB, more than a skin description may hold";
    tmp.Write("Big/Options.dat", big);
    tmp.Write("Packed.tsz", Packed({Entry("Options.dat", big)}));
    for (const std::string& skin : {tmp / "Big", tmp / "Packed.tsz"}) {
        SCOPED_TRACE(skin);
        const Runs r = RunAll(skin, tmp);
        for (const ToolRun* run : {&r.check, &r.info, &r.render}) {
            EXPECT_EQ(run->code, 1);
            EXPECT_NE(run->err.find(limit), std::string::npos) << run->err;
        }
        EXPECT_TRUE(ReadAll(tmp / "out.png").empty());
    }
    const ToolRun pack = Sh(Q(kSkinTool) + " pack " + Q(tmp / "Big") + " " + Q(tmp / "Big.tsz"), tmp);
    EXPECT_EQ(pack.code, 1);
    EXPECT_NE(pack.err.find("Big/Options.dat\": " + limit), std::string::npos) << pack.err;
    EXPECT_FALSE(fs::exists(tmp / "Big.tsz"));
}

// A skin folder's description that is a link to a file outside the folder (a system file, a
// sibling skin's description) is never read: every command refuses the skin, naming the link; a
// link to a file inside the folder is the skin's own description.
TEST(SkinToolLarge, ADescriptionLinkedOutOfTheFolderIsRefused) {
    TempFolder tmp("skintool-link");
    const std::string good = "[GLOBALINFO]\nVERSION=7\n[FORM]\nCOLOR=0\n";
    tmp.Write("Sibling/Options.dat", good);
    tmp.Write("Inside/real.dat", good);
    fs::create_directories(tmp / "System");
    fs::create_directories(tmp / "Next");
    fs::create_symlink("/etc/passwd", tmp / "System/Options.dat");
    fs::create_symlink(tmp / "Sibling/Options.dat", tmp / "Next/Options.dat");
    fs::create_symlink("real.dat", tmp / "Inside/Options.dat");
    for (const char* name : {"System", "Next"}) {
        SCOPED_TRACE(name);
        const std::string folder = tmp / name;
        const std::string notice =
            folder + "/Options.dat\" is a link to a file outside the skin's folder; the skin is not read";
        const Runs r = RunAll(folder, tmp);
        for (const ToolRun* run : {&r.check, &r.info, &r.render}) {
            EXPECT_EQ(run->code, 1);
            EXPECT_NE(run->err.find(notice), std::string::npos) << run->err;
        }
        EXPECT_TRUE(ReadAll(tmp / "out.png").empty());
        const ToolRun pack = Sh(Q(kSkinTool) + " pack " + Q(folder) + " " + Q(tmp / "out.tsz"), tmp);
        EXPECT_EQ(pack.code, 1);
        EXPECT_NE(pack.err.find("it is a link to a file outside the skin's folder"), std::string::npos)
            << pack.err;
        EXPECT_FALSE(fs::exists(tmp / "out.tsz"));
    }
    const Runs inside = RunAll(tmp / "Inside", tmp);
    EXPECT_EQ(inside.info.code, 0) << inside.info.err;
    EXPECT_EQ(inside.render.code, 0) << inside.render.err;
}

// Packing refuses what the check refuses: a skin that does not load is not packed, with the
// check's reasons on the error output; a skin with notices only is packed.
TEST(SkinToolLarge, PackRefusesWhatTheCheckRefuses) {
    TempFolder tmp("skintool-pack-check");
    struct Case {
        const char* name;
        std::string description;
        bool packed;
        const char* reason;  // in the error output of a refused pack
    };
    const Case cases[] = {
        {"not an integer", "[GLOBALINFO]\nVERSION=7\nSHADOW1OFFSET=two\n", false,
         "key SHADOW1OFFSET: \"two\" is not an integer; the skin does not load"},
        {"bad column", "[GLOBALINFO]\nVERSION=7\n[FORM]\nBORDERSMASK=^ 1x\n", false,
         "are not a number; the skin does not load"},
        {"notices only", "[GLOBALINFO]\nVERSION=7\n[FORM]\nCOLOR=red\n", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tmp.Write("S/Options.dat", c.description);
        const ToolRun check = Sh(Q(kSkinTool) + " check " + Q(tmp / "S"), tmp);
        const ToolRun pack = Sh(Q(kSkinTool) + " pack " + Q(tmp / "S") + " " + Q(tmp / "S.tsz"), tmp);
        EXPECT_EQ(check.code == 1, !c.packed);
        EXPECT_EQ(pack.code, c.packed ? 0 : 1) << pack.err;
        EXPECT_EQ(fs::exists(tmp / "S.tsz"), c.packed);
        if (!c.packed) {
            EXPECT_NE(pack.err.find(c.reason), std::string::npos) << pack.err;
            EXPECT_NE(pack.err.find("it is not packed"), std::string::npos) << pack.err;
        }
        std::error_code ec;
        fs::remove(tmp / "S.tsz", ec);
    }
}

}  // namespace
