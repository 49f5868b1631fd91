// Where a program's skins are found when its skin manager keeps the default folder: beside the
// program first, then below the XDG data folders (the program's own, then the library's installed
// skins), and the folder beside the program when there is none.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/rtl/sysutils.h"
#include "skin/core/skin_manager.h"
#include "skin/core/utils.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

using qorvel::test::TempFolder;
using skin::FindDefaultSkinDirectory;
using skin::TsSkinManager;

// Sets an environment variable (or removes it, for nullopt) for one scope and puts back what was.
using qorvel::test::ScopedEnv;

class SkinFolderTest : public ::testing::Test {
protected:
    // Makes a folder (and its parents) below the test's root; returns its full name.
    std::string Make(const std::string& relative) const {
        root_.Write(relative + "/.keep", "");
        return root_ / relative;
    }

    TempFolder root_{"skinfolder"};
};

TEST_F(SkinFolderTest, FoundBesideTheProgramOrInTheDataFolders) {
    struct Case {
        const char* what;
        std::vector<std::string> folders;                     // made below the root
        std::optional<std::string> dataHome, dataDirs, home;  // "@" stands for the root
        std::string expected;                                 // relative to the root
    };
    const Case cases[] = {
        {"beside the program wins",
         {"bin/skins", "data/app/skins", "share/qorvel/skins"},
         "@/data",
         "@/share",
         "@/home",
         "bin/skins"},
        {"the program's own data folder before the library's",
         {"data/app/skins", "data/qorvel/skins"},
         "@/data",
         "@/share",
         "@/home",
         "data/app/skins"},
        {"the user's data folder before the shared ones",
         {"data/qorvel/skins", "share/app/skins"},
         "@/data",
         "@/share",
         "@/home",
         "data/qorvel/skins"},
        {"shared folders in their order; relative entries and a trailing separator",
         {"one/other/skins", "two/qorvel/skins", "three/app/skins", "rel/app/skins"},
         "@/data",
         "rel:@/one/:@/two:@/three",
         "@/home",
         "two/qorvel/skins"},
        {"no XDG_DATA_HOME: the home folder's .local/share",
         {"home/.local/share/app/skins", "share/app/skins"},
         std::nullopt,
         "@/share",
         "@/home",
         "home/.local/share/app/skins"},
        {"a relative XDG_DATA_HOME counts as unset",
         {"home/.local/share/qorvel/skins"},
         "data",
         "@/share",
         "@/home",
         "home/.local/share/qorvel/skins"},
        {"none anywhere: the folder beside the program",
         {"data/app", "share/qorvel"},
         "@/data",
         "@/share",
         "@/home",
         "bin/skins"},
        {"a plain file is no skin folder", {"data/app"}, "@/data", "@/share", "@/home", "bin/skins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder root("skinfolder-case");
        auto at = [&](const std::optional<std::string>& v) -> std::optional<std::string> {
            if (!v) return v;
            std::string s = *v;
            for (std::size_t p; (p = s.find('@')) != std::string::npos;) s.replace(p, 1, root.Root());
            return s;
        };
        for (const std::string& f : c.folders) root.Write(f + "/.keep", "");
        if (std::string(c.what) == "a plain file is no skin folder") root.Write("data/app/skins", "x");
        ScopedEnv home("HOME", at(c.home)), dataHome("XDG_DATA_HOME", at(c.dataHome)),
            dataDirs("XDG_DATA_DIRS", at(c.dataDirs));
        EXPECT_EQ(FindDefaultSkinDirectory(root / "bin/", "app"), root / c.expected);
    }
}

// A manager left at its default finds its skins through the data folders and loads them; one told
// where its skins are (any other value) looks only there.
TEST_F(SkinFolderTest, ManagerUsesTheFoundFolderUnlessToldOtherwise) {
    // The test program's folder holds no "skins" (the build tree has none beside test programs).
    ASSERT_FALSE(skin::mvDirExists(skin::GetAppPath() + "skins"));
    const std::string installed = Make("share/qorvel/skins");
    root_.Write("share/qorvel/skins/Blue/Options.dat", "[GLOBALINFO]\nVERSION=7\nAUTHOR=installed\n");
    ScopedEnv dataHome("XDG_DATA_HOME", root_ / "nothing"), dataDirs("XDG_DATA_DIRS", root_ / "share");

    TsSkinManager manager(nullptr);
    EXPECT_EQ(manager.SkinDirectory(), "skins");
    EXPECT_EQ(manager.GetFullSkinDirectory(), installed);
    manager.SetSkinName("Blue");
    EXPECT_TRUE(manager.SkinGlobals()->SkinActive);
    EXPECT_EQ(manager.SkinGlobals()->Author, "installed");

    // An empty folder goes back to the default when the form description has been read.
    manager.SetSkinDirectory("");
    manager.Loaded();
    EXPECT_EQ(manager.SkinDirectory(), "skins");

    // Any other name holds as given, relative to the program.
    manager.SetSkinDirectory("Skins");
    EXPECT_EQ(manager.GetFullSkinDirectory(), skin::GetAppPath() + "Skins");
    manager.SetSkinDirectory(root_ / "elsewhere");
    EXPECT_EQ(manager.GetFullSkinDirectory(), root_ / "elsewhere");
}

}  // namespace
