// The skin format reference (docs/skin-format.md) against the library: every section and key the
// loader and the check know is described, and the "Make your own skin" guide works as written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/skin/core/skin_files.h"
#include "tests/support/temp_folder.h"
#include "tools/skintool/skin_format.h"

namespace {

using qorvel::test::TempFolder;

const std::string kSource = QORVEL_SOURCE_DIR;
using qorvel::test::kSkinTool;
using qorvel::test::ReadAll;

std::set<std::string> KnownNames() {
    std::set<std::string> names;
    for (const auto& s : skintool::kSections) names.emplace(s.Name);
    for (const auto& k : skintool::kGlobalKeys) names.emplace(k.Name);
    for (const auto& k : skintool::kSectionKeys) names.emplace(k.Name);
    return names;
}

TEST(SkinFormatReference, DescribesEverySectionAndKey) {
    const std::string doc = ReadAll(kSource + "/docs/skin-format.md");
    ASSERT_FALSE(doc.empty());
    for (const std::string& name : KnownNames())
        EXPECT_NE(doc.find("`" + name + "`"), std::string::npos) << name;
}

TEST(SkinFormatReference, KnowsEveryNameTheLoaderReads) {
    // Every section or key name the load reads is in the one list the check and the reference use.
    std::string loader;
    for (const char* file :
         {"skin_loader.cpp", "skin_sections.cpp", "skin_manager_indexes.cpp", "skin_manager_change.cpp"}) {
        const std::string text = ReadAll(kSource + "/skin/core/" + file);
        ASSERT_FALSE(text.empty()) << file;
        loader += text;
    }
    const std::set<std::string> known = KnownNames();
    // String literals of an upper-case letter, then upper-case letters, digits or '_'.
    auto nameChar = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; };
    int seen = 0;
    for (std::size_t open = loader.find('"'); open != std::string::npos; open = loader.find('"', open + 1)) {
        std::size_t end = open + 1;
        while (end < loader.size() && nameChar(loader[end])) ++end;
        if (end >= loader.size() || loader[end] != '"' || end - open < 3 ||
            !(loader[open + 1] >= 'A' && loader[open + 1] <= 'Z'))
            continue;
        const std::string name = loader.substr(open + 1, end - open - 1);
        open = end;                    // the closing quote opens no literal
        if (name == "TRUE") continue;  // a boolean value, not a name
        ++seen;
        EXPECT_EQ(known.count(name), 1u) << name;
    }
    EXPECT_GT(seen, 50);
}

TEST(SkinFormatReference, TheGuideWorksAsWritten) {
    const std::string doc = ReadAll(kSource + "/docs/skin-format.md");
    const std::size_t open = doc.find("<!-- guide -->\n```sh\n");
    const std::size_t close = doc.find("```\n<!-- /guide -->");
    ASSERT_NE(open, std::string::npos);
    ASSERT_NE(close, std::string::npos);
    const std::size_t from = open + std::string("<!-- guide -->\n```sh\n").size();
    const std::string script = doc.substr(from, close - from);
    ASSERT_NE(script.find("check Dusk"), std::string::npos);

    TempFolder tmp("skinguide");
    tmp.Write("guide.sh", script);
    const std::string command = "cd '" + tmp.Root() + "' && QORVEL='" + kSource + "' SKINTOOL='" + kSkinTool +
                                "' bash -e guide.sh >out.txt 2>err.txt </dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << ReadAll(tmp / "out.txt") << ReadAll(tmp / "err.txt");
    // Both checks were clean (no output), and each step did what it says.
    EXPECT_EQ(ReadAll(tmp / "out.txt"), "");
    EXPECT_EQ(ReadAll(tmp / "dusk.png").substr(0, 4), "\x89PNG");
    // The colour step shows in the renders: each differs from Daylight rendered alike (the caption
    // text on the active form, the form's colour on the inactive one).
    for (const std::string state : {"", "-inactive"}) {
        SCOPED_TRACE("dusk" + state);
        const std::string daylight = tmp / ("daylight" + state + ".png");
        const int rendered =
            std::system(("'" + kSkinTool + "' render '" + kSource + "/resources/skins/Daylight' '" +
                         daylight + "' --caption Dusk --width 480 --height 320" +
                         (state.empty() ? "" : " --inactive") + " 2>/dev/null")
                            .c_str());
        ASSERT_EQ(rendered, 0);
        const std::string dusk = ReadAll(tmp / ("dusk" + state + ".png"));
        EXPECT_EQ(dusk.substr(0, 4), "\x89PNG");
        EXPECT_NE(dusk, ReadAll(daylight));
    }
    EXPECT_EQ(ReadAll(tmp / "Dusk/BICONHELP.PNG"),
              ReadAll(kSource + "/resources/skins/Daylight/BICONMAX.PNG"));
    const int info = std::system(
        ("'" + kSkinTool + "' info '" + (tmp / "Dusk.tsz") + "' >'" + (tmp / "info.json") + "' 2>/dev/null")
            .c_str());
    ASSERT_EQ(info, 0);
    const std::string json = ReadAll(tmp / "info.json");
    EXPECT_NE(json.find("\"Description\":\"Dusk: Daylight in warm evening colours\""), std::string::npos);
    // $D8E4F0 is 14214384; the caption's hot text $202080 is 2105472.
    EXPECT_NE(json.find("\"SectionName\":\"FORM\""), std::string::npos);
    const std::size_t form = json.find("\"SectionName\":\"FORM\"");
    EXPECT_LT(json.find("\"Color\":14214384", form), json.find("\"SectionName\"", form + 1));
    const std::size_t caption = json.find("\"SectionName\":\"CAPTION\"");
    ASSERT_NE(caption, std::string::npos);
    EXPECT_LT(json.find("\"HotFontColor\":{\"Color\":2105472", caption),
              json.find("\"SectionName\"", caption + 1));
}

}  // namespace
