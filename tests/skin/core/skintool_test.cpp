// The skin tool as a skin author runs it: information about our two skins (checked against an
// independent Python reading of their descriptions), live colour changes, errors and notices on
// the error output, packing and unpacking.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/skin/core/skin_files.h"
#include "tests/support/temp_folder.h"
#include "tools/skintool/skin_format.h"

namespace {

using qorvel::test::TempFolder;

using qorvel::test::kSkinTool;
using qorvel::test::Q;
using qorvel::test::ReadAll;
using qorvel::test::Sh;
using qorvel::test::ToolRun;

const std::string kSkins = std::string(QORVEL_SOURCE_DIR) + "/resources/skins";
const std::string kCheck = std::string(QORVEL_SOURCE_DIR) + "/tests/skin/core/skin_info_check.py";

// The diagnostic skin's colours name painters, not looks: the check tells its texts illegible, and
// nothing else.
bool OnlyContrastNotices(const std::string& notices) {
    std::istringstream lines(notices);
    for (std::string line; std::getline(lines, line);)
        if (line.find("gives a contrast of") == std::string::npos) return false;
    return true;
}

TEST(SkinTool, InfoOnOurSkinsMatchesAnIndependentReading) {
    TempFolder tmp("skintool");
    for (const std::string skin :
         {"Diagnostic", "Daylight", "Nightfall", "Diagnostic.tsz", "Daylight.tsz", "Nightfall.tsz"}) {
        SCOPED_TRACE(skin);
        const std::string path = kSkins + "/" + skin;
        const ToolRun info = Sh(Q(kSkinTool) + " info " + Q(path), tmp);
        ASSERT_EQ(info.code, 0) << info.err;
        if (skin.rfind("Diagnostic", 0) == 0)
            EXPECT_TRUE(OnlyContrastNotices(info.err)) << info.err;
        else
            EXPECT_EQ(info.err, "");
        tmp.Write("info.json", info.out);
        const ToolRun check = Sh("python3 " + Q(kCheck) + " " + Q(path) + " " + Q(tmp / "info.json"), tmp);
        EXPECT_EQ(check.code, 0) << check.out << check.err;
        EXPECT_NE(check.out.find(" 0 differences"), std::string::npos) << check.out;
    }
}

TEST(SkinTool, LiveChangesFollowTheColourFormulas) {
    TempFolder tmp("skintool");
    tmp.Write("S/Options.dat", "[GLOBALINFO]\nVERSION=7\n[A]\nCOLOR=$0000FF\nTCLEFT=-1\nFONTCOLOR=$808080\n");
    const ToolRun plain = Sh(Q(kSkinTool) + " info " + Q(tmp / "S"), tmp);
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_NE(plain.out.find("\"SectionName\":\"A\",\"States\":4"), std::string::npos);
    // Red (0x0000FF) turned by 120 degrees is pure green; a contour of -1 stays -1; grey stays grey.
    const ToolRun hue = Sh(Q(kSkinTool) + " info " + Q(tmp / "S") + " --hue 120", tmp);
    ASSERT_EQ(hue.code, 0) << hue.err;
    EXPECT_NE(hue.out.find("\"Color\":65280,\"Transparency\""), std::string::npos) << hue.out;
    EXPECT_NE(hue.out.find("\"FontColor\":{\"Color\":8421504,\"Left\":-1"), std::string::npos);
    // Brightness +50: each channel moves half way to 255 (0 -> 128 with round to nearest).
    const ToolRun bright = Sh(Q(kSkinTool) + " info " + Q(tmp / "S") + " --brightness 50", tmp);
    ASSERT_EQ(bright.code, 0) << bright.err;
    EXPECT_NE(bright.out.find("\"Color\":8421631,\"Transparency\""), std::string::npos) << bright.out;
}

TEST(SkinTool, ErrorsAndNoticesGoToTheErrorOutput) {
    TempFolder tmp("skintool");
    tmp.Write("Broken.tsz", "not a packed skin");
    const ToolRun broken = Sh(Q(kSkinTool) + " info " + Q(tmp / "Broken.tsz"), tmp);
    EXPECT_EQ(broken.code, 1);
    EXPECT_EQ(broken.out, "");
    EXPECT_NE(broken.err.find("Loaded data is not a packed Tessaly file"), std::string::npos) << broken.err;

    tmp.Write("Bad/Options.dat", "[GLOBALINFO]\nVERSION=7\nSHADOW1BLUR=soft\n");
    const ToolRun bad = Sh(Q(kSkinTool) + " info " + Q(tmp / "Bad"), tmp);
    EXPECT_EQ(bad.code, 1);
    // Told once, where it stands; the library's own wording of the same mistake is not repeated.
    const std::string told = tmp / "Bad/Options.dat" +
                             ":3: section [GLOBALINFO] key SHADOW1BLUR: \"soft\" is not an integer; the skin "
                             "does not load\n";
    EXPECT_EQ(bad.err.substr(bad.err.size() - std::min(bad.err.size(), told.size())), told) << bad.err;
    EXPECT_EQ(bad.err.find("'soft'"), std::string::npos) << bad.err;

    tmp.Write("New/Options.dat", "[GLOBALINFO]\nVERSION=8.1\n");
    const ToolRun newer = Sh(Q(kSkinTool) + " info " + Q(tmp / "New"), tmp);
    EXPECT_EQ(newer.code, 0);
    EXPECT_NE(newer.err.find("This version of the skin have not complete support"), std::string::npos);
    EXPECT_NE(newer.out.find("\"Version\":8.0999999999999996"), std::string::npos) << newer.out;

    tmp.Write("Empty/readme.txt", "x");
    EXPECT_EQ(Sh(Q(kSkinTool) + " info " + Q(tmp / "Empty"), tmp).code, 1);
    EXPECT_EQ(Sh(Q(kSkinTool) + " info", tmp).code, 2);
    EXPECT_EQ(Sh(Q(kSkinTool) + " info " + Q(tmp / "New") + " --hue x", tmp).code, 2);
}

TEST(SkinTool, PackAndUnpackRoundTrip) {
    TempFolder tmp("skintool");
    const ToolRun pack =
        Sh(Q(kSkinTool) + " pack " + Q(kSkins + "/Diagnostic") + " " + Q(tmp / "D.tsz"), tmp);
    ASSERT_EQ(pack.code, 0) << pack.err;
    const ToolRun unpack = Sh(Q(kSkinTool) + " unpack " + Q(tmp / "D.tsz") + " " + Q(tmp / "D"), tmp);
    ASSERT_EQ(unpack.code, 0) << unpack.err;
    EXPECT_EQ(ReadAll(tmp / "D/Options.dat"), ReadAll(kSkins + "/Diagnostic/Options.dat"));
    EXPECT_EQ(ReadAll(tmp / "D/MASTER.BMP"), ReadAll(kSkins + "/Diagnostic/MASTER.BMP"));
    const ToolRun a = Sh(Q(kSkinTool) + " info " + Q(tmp / "D.tsz"), tmp);
    const ToolRun b = Sh(Q(kSkinTool) + " info " + Q(kSkins + "/Diagnostic.tsz"), tmp);
    ASSERT_EQ(a.code, 0);
    // Same skin, other folder: only the skin path differs.
    auto strip = [](std::string s) { return s.substr(s.find("\"SkinActive\"")); };
    EXPECT_EQ(strip(a.out), strip(b.out));

    tmp.Write("junk.tsz", "nope");
    const ToolRun bad = Sh(Q(kSkinTool) + " unpack " + Q(tmp / "junk.tsz") + " " + Q(tmp / "J"), tmp);
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("is not packed Tessaly file"), std::string::npos);
}

}  // namespace

namespace {

// Size and pixels of a PNG, read by Python with zlib alone.
std::vector<std::string> PngPixels(const std::string& png, const std::vector<std::string>& points,
                                   const TempFolder& tmp) {
    std::string cmd =
        "python3 " + Q(std::string(QORVEL_SOURCE_DIR) + "/tests/skin/core/png_pixels.py") + " " + Q(png);
    for (const std::string& p : points) cmd += " " + p;
    const ToolRun r = Sh(cmd, tmp);
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(SkinTool, RenderWritesTheSampleFormWithItsCornersCut) {
    TempFolder tmp("skintool");
    for (const char* skin : {"Diagnostic", "Daylight"}) {
        SCOPED_TRACE(skin);
        const std::string png = tmp / (std::string(skin) + ".png");
        const ToolRun r = Sh(kSkinTool + " render " + Q(kSkins + "/" + skin + ".tsz") + " " + Q(png) +
                                 " --width 360 --height 240 --caption 'Render test' --active",
                             tmp);
        ASSERT_EQ(r.code, 0) << r.err;
        const std::vector<std::string> px =
            PngPixels(png, {"0,0", "359,239", "180,1", "1,120", "180,120"}, tmp);
        ASSERT_EQ(px.size(), 6u);
        EXPECT_EQ(px[0], "360 240");
        // The skin's transparent corner pixels are cut out of the window: alpha 0 there.
        EXPECT_EQ(px[1], "0 0 0 0");
        EXPECT_EQ(px[2], "0 0 0 0");
        EXPECT_EQ(px[5].substr(px[5].rfind(' ')), " 255");
        if (std::string(skin) == "Diagnostic") {
            // Active FORMTITLE top edge (section 3, state 1, piece 2, key 1) and the FORM's left
            // edge (section 2); the tile-origin mark (128 on blue) aside.
            EXPECT_EQ(px[3].substr(0, px[3].rfind(' ')).substr(0, 5), "3 18 ");
            EXPECT_EQ(px[4].substr(0, 5), "2 20 ");
        }
    }
    // The inactive look: state 0 of the title.
    const std::string png = tmp / "inactive.png";
    ASSERT_EQ(
        Sh(kSkinTool + " render " + Q(kSkins + "/Diagnostic.tsz") + " " + Q(png) + " --inactive", tmp).code,
        0);
    const std::vector<std::string> px = PngPixels(png, {"200,1"}, tmp);
    ASSERT_EQ(px.size(), 2u);
    EXPECT_EQ(px[1].substr(0, 4), "3 2 ");
}

// Where each colour of a picture lies: count and box of the opaque pixels of each colour (blue
// without the tile-origin bit), keyed by (red, green, blue).
struct Spot {
    int count = 0, left = 0, top = 0, right = 0, bottom = 0;
};
std::map<std::tuple<int, int, int>, Spot> PngColours(const std::string& png, const TempFolder& tmp) {
    std::map<std::tuple<int, int, int>, Spot> out;
    const std::vector<std::string> lines = PngPixels(png, {"--colours"}, tmp);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        int r = 0, g = 0, b = 0;
        Spot s;
        std::istringstream(lines[i]) >> r >> g >> b >> s.count >> s.left >> s.top >> s.right >> s.bottom;
        out[{r, g, b}] = s;
    }
    return out;
}

// The sample form shows a control of every family, each painted by its own section: in the
// diagnostic skin the red of a pixel is the number of the section that painted it. The title takes
// the active state (green's high half 1) or the inactive one (0) as asked, and so does the menu
// line for all but its resting pieces; the controls are painted either way.
TEST(SkinTool, RenderShowsEveryFamilyPaintedByItsSection) {
    TempFolder tmp("skintool");
    struct Family {
        const char* name;
        int section;  // the diagnostic skin's section number (resources/skins/README.md)
    };
    const Family families[] = {
        {"menu items", 9},     {"menu line", 10},      {"button", 16},
        {"tool button", 19},   {"check box", 21},      {"edit and list", 23},
        {"combo box", 24},     {"combo button", 25},   {"tool bar", 29},
        {"status bar", 33},    {"group box", 34},      {"gauge", 36},
        {"progress", 37},      {"page control", 40},   {"tab", 45},
        {"column header", 49}, {"scroll track h", 52}, {"scroll track v", 53},
        {"scroll up", 54},     {"scroll down", 55},    {"scroll left", 56},
        {"scroll right", 57},  {"scroll thumb h", 58}, {"scroll thumb v", 59},
    };
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        const std::string png = tmp / (active ? "active.png" : "inactive.png");
        const ToolRun r = Sh(Q(kSkinTool) + " render " + Q(kSkins + "/Diagnostic.tsz") + " " + Q(png) +
                                 " --width 480 --height 320" + (active ? " --active" : " --inactive"),
                             tmp);
        ASSERT_EQ(r.code, 0) << r.err;
        const auto colours = PngColours(png, tmp);
        std::map<int, int> bySection;                // pixels per section number
        std::map<int, Spot> largest;                 // the box of each section's largest colour
        std::map<std::pair<int, int>, int> byState;  // pixels per section and state
        for (const auto& [rgb, spot] : colours) {
            const int section = std::get<0>(rgb), state = std::get<1>(rgb) >> 4;
            bySection[section] += spot.count;
            if (spot.count > largest[section].count) largest[section] = spot;
            byState[{section, state}] += spot.count;
        }
        // A family's section paints a whole control, not a stray blended pixel of a text's edge.
        for (const Family& f : families) EXPECT_GE(bySection[f.section], 100) << f.name;
        // The tool bar lies at the top of the client area, the status bar at its bottom.
        EXPECT_LT(largest[29].bottom, 100);
        EXPECT_GT(largest[33].top, 320 - 40);
        // The title shows the help button (GLOBALINFO's key 36) beside the close button (key 32).
        const auto help = colours.find({1, 10, 36});
        ASSERT_NE(help, colours.end());
        EXPECT_LT(help->second.bottom, 24);
        EXPECT_GT(help->second.count, 100);
        EXPECT_GT(colours.count({1, 10, 32}), 0u);
        // The title in the state asked for and never in the other one; the menu line mostly so.
        const int shown = active ? 1 : 0;
        EXPECT_GT((byState[{3, shown}]), 500);
        EXPECT_EQ((byState[{3, 1 - shown}]), 0);
        const int menuShown = byState[{10, shown}], menuOther = byState[{10, 1 - shown}];
        EXPECT_GT(menuShown, 10 * menuOther);
    }
}

// What a skin author looks for on the sample form: the edit shows its text in the edit's own text
// colour, not selected (the selection's section paints the list's selected line alone, right of
// the edit), and the status panel's corners show what lies under their transparent pixels, never
// black.
TEST(SkinTool, RenderShowsTheEditsOwnTextAndWholeStatusPanelCorners) {
    TempFolder tmp("skintool");
    const std::string png = tmp / "sample.png";
    const ToolRun r = Sh(Q(kSkinTool) + " render " + Q(kSkins + "/Diagnostic.tsz") + " " + Q(png) +
                             " --width 480 --height 320",
                         tmp);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto colours = PngColours(png, tmp);
    Spot selection{0, 480, 320, -1, -1}, panel{0, 480, 320, -1, -1};
    auto join = [](Spot& box, const Spot& s) {
        box.count += s.count;
        box.left = std::min(box.left, s.left);
        box.top = std::min(box.top, s.top);
        box.right = std::max(box.right, s.right);
        box.bottom = std::max(box.bottom, s.bottom);
    };
    for (const auto& [rgb, spot] : colours) {
        if (std::get<0>(rgb) == 13) join(selection, spot);
        if (std::get<0>(rgb) == 33 && std::get<2>(rgb) == 11) join(panel, spot);  // STATUSPANELMASK
    }
    // The edit (at 58 in the client area) and the list (at 306): EDIT's font colour (state 0, piece
    // 11) starts at the edit, the selection at the list.
    const auto editText = colours.find({23, 11, 0});
    ASSERT_NE(editText, colours.end());
    EXPECT_LT(editText->second.left, 200);
    ASSERT_GT(selection.count, 0);
    EXPECT_GT(selection.left, 290);
    ASSERT_GT(panel.count, 100);
    const std::vector<std::string> corners =
        PngPixels(png,
                  {std::to_string(panel.left) + "," + std::to_string(panel.top),
                   std::to_string(panel.right) + "," + std::to_string(panel.top),
                   std::to_string(panel.left) + "," + std::to_string(panel.bottom),
                   std::to_string(panel.right) + "," + std::to_string(panel.bottom)},
                  tmp);
    ASSERT_EQ(corners.size(), 5u);
    // What lies under them shows: the bar's own pixels, or the form's (section 2) where the bar's
    // corners are transparent too.
    for (std::size_t i = 1; i < corners.size(); ++i) {
        EXPECT_NE(corners[i], "0 0 0 255") << "corner " << i;
        EXPECT_TRUE(corners[i].rfind("33 ", 0) == 0 || corners[i].rfind("2 ", 0) == 0) << corners[i];
    }
}

// A piece reaching out of the master bitmap is skipped, as the check says: the form is painted
// without it, and the master bitmap's key colour never shows.
TEST(SkinTool, RenderSkipsAPieceOutsideTheMasterBitmap) {
    TempFolder tmp("skintool");
    const std::string dir = tmp / "Out";
    // The bottom column of the form's border and title pieces lies far below the bitmap.
    ASSERT_EQ(
        Sh("cp -r " + Q(kSkins + "/Daylight") + " " + Q(dir) +
               " && sed -i -E '/^\\[FORM\\]/,/^\\[/ s/^((BORDERSMASK|TITLEBAR)=\\^.{15}).{4}/\\1 999/' " +
               Q(dir + "/Options.dat"),
           tmp)
            .code,
        0);
    const ToolRun check = Sh(Q(kSkinTool) + " check " + Q(dir), tmp);
    EXPECT_EQ(check.code, 2);
    EXPECT_NE(check.out.find("section [FORM] key BORDERSMASK: the rectangle "), std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("999 lies outside the master bitmap"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("; the image is skipped"), std::string::npos) << check.out;
    const std::string png = tmp / "out.png";
    const ToolRun render = Sh(Q(kSkinTool) + " render " + Q(dir) + " " + Q(png), tmp);
    ASSERT_EQ(render.code, 0) << render.err;
    // The frame: every pixel of the left and right bands, every other one of the title.
    std::vector<std::string> points;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 480; ++x)
            if (x < 10 || x >= 470 || (y < 32 && x % 2 == 0 && y % 2 == 0))
                points.push_back(std::to_string(x) + "," + std::to_string(y));
    const std::vector<std::string> px = PngPixels(png, points, tmp);
    ASSERT_EQ(px.size(), points.size() + 1);
    // The key colour, also where it is blended into the frame's edge.
    for (std::size_t i = 1; i < px.size(); ++i) {
        int r = 0, g = 0, b = 0;
        std::istringstream(px[i]) >> r >> g >> b;
        ASSERT_FALSE(r > 200 && g < 60 && b > 200) << points[i - 1] << ": " << px[i];
    }
}

TEST(SkinTool, RenderRefusesBadInputWithoutWriting) {
    TempFolder tmp("skintool");
    const std::string png = tmp / "out.png";
    for (const std::string& args : {std::string("render"), "render " + Q(kSkins + "/Diagnostic.tsz"),
                                    "render " + Q(kSkins + "/Diagnostic.tsz") + " " + Q(png) + " --width 0",
                                    "render " + Q(kSkins + "/Diagnostic.tsz") + " " + Q(png) + " --height",
                                    "render " + Q(kSkins + "/Diagnostic.tsz") + " " + Q(png) + " --sideways",
                                    "render " + Q(tmp / "missing.tsz") + " " + Q(png)}) {
        SCOPED_TRACE(args);
        const ToolRun r = Sh(kSkinTool + " " + args, tmp);
        EXPECT_NE(r.code, 0);
        EXPECT_FALSE(r.err.empty());
        EXPECT_TRUE(ReadAll(png).empty());
    }
}

}  // namespace

namespace {

// Hostile skins: each ends, within the tool's guard, in a clear error (status 1, a message) or in a
// rendered picture; never a hang (timeout's 124) or a crash.
TEST(SkinTool, HostileSkinsEndInAnErrorOrAPicture) {
    TempFolder tmp("skintool");
    const std::string packed = ReadAll(kSkins + "/Daylight.tsz");
    ASSERT_GT(packed.size(), 1000u);
    std::string corrupt = packed;
    for (std::size_t i = 200; i < corrupt.size(); i += 97) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    std::string hugeCount("TSzf", 4);
    hugeCount += std::string("\xFF\xFF\xFF\x7F", 4) + std::string("\x40\x00\x00\x00", 4) + "x";
    std::string longLine = "[GLOBALINFO]\nVERSION=7\n[FORM]\nCOLOR=" + std::string(3 << 20, '7') + "\n";
    struct Case {
        const char* name;
        std::string file;   // below the temporary folder
        std::string bytes;  // written there
        bool loads;         // the skin loads (a picture), else status 1
    };
    const Case cases[] = {
        {"truncated", "Trunc.tsz", packed.substr(0, packed.size() / 2), false},
        {"corrupt", "Corrupt.tsz", corrupt, false},
        {"foreign", "Foreign.tsz", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0'), false},
        {"empty", "Empty.tsz", "", false},
        {"huge count", "Huge.tsz", hugeCount, false},
        {"non-numeric", "Num/Options.dat", "[GLOBALINFO]\nVERSION=7\nSHADOW1OFFSET=two\n", false},
        {"bad column", "Col/Options.dat", "[GLOBALINFO]\nVERSION=7\n[FORM]\nBORDERSMASK=^ 1x\n", false},
        {"loop", "Loop/Options.dat", "[GLOBALINFO]\n[A]\nPARENTCLASS=B\n[B]\nPARENTCLASS=A\n", true},
        {"missing images", "Img/Options.dat",
         "[GLOBALINFO]\nMASTERBITMAP=NONE.BMP\n[FORM]\nBORDERSMASK=!GONE.PNG!3!0!0\nPATTERN=GONE.JPG\n",
         true},
        {"broken image", "Png/Options.dat", "[GLOBALINFO]\n[FORM]\nBORDERSMASK=!BAD.PNG!1!0!0\n", false},
        {"non-UTF-8", "Text/Options.dat", "[GLOBALINFO]\nAUTHOR=\xFF\xFE\x80\n[\xC3\x28]\nCOLOR=\xE2\x82\n",
         true},
        {"long line", "Long/Options.dat", longLine, true},
        {"huge images", "Big/Options.dat",
         "[GLOBALINFO]\nMASTERBITMAP=MASTER.BMP\n[FORM]\nBORDERSMASK=!HUGE.PNG!1!0!0\n", true},
    };
    tmp.Write("Png/BAD.PNG", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage");
    // Headers that declare 100000 x 100000 pixels: skipped before any pixel memory is taken.
    std::string hugeBmp = "BM" + std::string(52, '\0');
    hugeBmp[18] = hugeBmp[22] = '\xA0';
    hugeBmp[19] = hugeBmp[23] = '\x86';
    hugeBmp[20] = hugeBmp[24] = '\x01';
    tmp.Write("Big/MASTER.BMP", hugeBmp);
    tmp.Write("Big/HUGE.PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xA0\0\x01\x86\xA0", 24) +
                                  std::string(16, '\0'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tmp.Write(c.file, c.bytes);
        const std::string skin =
            c.file.find('/') == std::string::npos ? path : tmp / c.file.substr(0, c.file.find('/'));
        const std::string png = tmp / "out.png";
        std::remove(png.c_str());
        const ToolRun render = Sh("timeout 120 " + Q(kSkinTool) + " render " + Q(skin) + " " + Q(png), tmp);
        const ToolRun info = Sh("timeout 120 " + Q(kSkinTool) + " info " + Q(skin), tmp);
        const ToolRun check = Sh("timeout 120 " + Q(kSkinTool) + " check " + Q(skin), tmp);
        if (c.loads) {
            EXPECT_EQ(render.code, 0) << render.err;
            EXPECT_FALSE(ReadAll(png).empty());
            EXPECT_EQ(info.code, 0) << info.err;
            EXPECT_EQ(check.code, 2) << check.out << check.err;
        } else {
            EXPECT_EQ(render.code, 1) << render.err;
            EXPECT_TRUE(ReadAll(png).empty());
            EXPECT_EQ(info.code, 1) << info.err;
            EXPECT_EQ(check.code, 1) << check.out << check.err;
            EXPECT_FALSE(render.err.empty());
        }
    }
    // Both huge images are named, before the check or the load decodes them.
    const ToolRun big = Sh(Q(kSkinTool) + " check " + Q(tmp / "Big"), tmp);
    EXPECT_NE(
        big.out.find(":2: section [GLOBALINFO] key MASTERBITMAP: the image declares 100000 x 100000 pixels"),
        std::string::npos)
        << big.out;
    EXPECT_NE(big.out.find(":4: section [FORM] key BORDERSMASK: the image declares 100000 x 100000 pixels"),
              std::string::npos)
        << big.out;
}

// Folder arguments may end in slashes; a maximized render is a picture of the size asked for.
TEST(SkinTool, TrailingSlashesAndMaximizedSize) {
    TempFolder tmp("skintool");
    const std::string folder = kSkins + "/Diagnostic//";
    const std::string png = tmp / "max.png";
    const ToolRun render = Sh(
        Q(kSkinTool) + " render " + Q(folder) + " " + Q(png) + " --maximized --width 500 --height 300", tmp);
    ASSERT_EQ(render.code, 0) << render.err;
    const std::vector<std::string> px = PngPixels(png, {"0,0", "499,299"}, tmp);
    ASSERT_EQ(px.size(), 3u);
    EXPECT_EQ(px[0], "500 300");
    // Maximized: no corner is cut.
    EXPECT_EQ(px[1].substr(px[1].rfind(' ')), " 255");
    EXPECT_EQ(px[2].substr(px[2].rfind(' ')), " 255");

    EXPECT_EQ(Sh(Q(kSkinTool) + " info " + Q(folder), tmp).code, 0);
    EXPECT_EQ(Sh(Q(kSkinTool) + " check " + Q(folder), tmp).code, 2);  // its texts are told illegible
    EXPECT_EQ(Sh(Q(kSkinTool) + " check " + Q(kSkins + "/Daylight//"), tmp).code, 0);
    ASSERT_EQ(Sh(Q(kSkinTool) + " pack " + Q(folder) + " " + Q(tmp / "D.tsz"), tmp).code, 0);
    ASSERT_EQ(Sh(Q(kSkinTool) + " unpack " + Q(tmp / "D.tsz") + " " + Q(tmp / "D/"), tmp).code, 0);
    EXPECT_EQ(ReadAll(tmp / "D/Options.dat"), ReadAll(kSkins + "/Diagnostic/Options.dat"));
}

}  // namespace

namespace {

// A 24-bit BMP file of W x H grey pixels.
std::string Bmp(int w, int h) {
    const int row = (w * 3 + 3) / 4 * 4;
    std::string b(54 + static_cast<std::size_t>(row) * static_cast<std::size_t>(h), '\x80');
    auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(0, 0x4D42, 2);
    put(2, static_cast<std::uint32_t>(b.size()), 4);
    put(6, 0, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(w), 4);
    put(22, static_cast<std::uint32_t>(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (std::size_t i = 30; i < 54; ++i) b[i] = 0;
    return b;
}

// Every section whose absence the check reports, so that a case below shows only its own notices.
std::string CompleteBase() {
    std::string base = "[GLOBALINFO]\nVERSION=7.5\nMASTERBITMAP=MASTER.BMP\n";
    for (const auto& s : skintool::kSections)
        if (!s.Fallback.empty() && s.Name != "GLOBALINFO") base += "[" + std::string(s.Name) + "]\n";
    return base;
}

int LineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(SkinToolCheck, NamesEachMistakeWhereItStands) {
    TempFolder tmp("skintool");
    const std::string base = CompleteBase();
    struct Case {
        const char* name;
        std::string text;  // appended to the complete base (its lines are counted from 1 below)
        int code;
        // The notices: line within the text, then what follows "FILE:LINE: " (a trailing "..."
        // matches any end).
        std::vector<std::pair<int, std::string>> notices;
    };
    const std::vector<Case> cases = {
        {"clean", "[MYPANEL]\nPARENTCLASS=PANEL\nCOLOR=$C0E0F0\nSHOWFOCUS=TRUE\n", 0, {}},
        {"misspelt section",
         "[GLOBALINF0]\nVERSION=7\n",
         2,
         {{1,
           "section [GLOBALINF0]: unknown section (a misspelt [GLOBALINFO]?); the library never looks it "
           "up, so its 1 key is ignored"}}},
        {"unknown section's own lines",
         "[NOTHINGLIKEIT]\nCOLOR=#1\nCOLOR=2\nstray\n[MINE]\nPARENTCLASS=PANEL\nstray\n",
         2,
         {{1,
           "section [NOTHINGLIKEIT]: unknown section; the library never looks it up, so its 1 key is "
           "ignored"},
          {7, "section [MINE]: \"stray\" is not KEY=VALUE; the line is ignored"}}},
        {"values",
         "[MYPANEL]\nPARENTCLASS=PANEL\nCOLOUR=1\nCOLOR=#336699\nSTATES=four\nSHOWFOCUS=yes\nCOLOR=1\n"
         "stray line\n",
         2,
         {{3, "section [MYPANEL] key COLOUR: unknown key (a misspelt COLOR?); ignored"},
          {4,
           "section [MYPANEL] key COLOR: \"#336699\" is not a colour (expected an integer 0x00BBGGRR, "
           "written $BBGGRR or decimal, not #RRGGBB); the default $FFFFFF is taken"},
          {5, "section [MYPANEL] key STATES: \"four\" is not an integer; the default 4 is taken"},
          {6, "section [MYPANEL] key SHOWFOCUS: \"yes\" is not 1, TRUE, 0 or FALSE; it is taken as false"},
          {7, "section [MYPANEL] key COLOR: given again; the first value is used"},
          {8, "section [MYPANEL]: \"stray line\" is not KEY=VALUE; the line is ignored"}}},
        // A key near one the section reads is named with it; GLOBALINFO reads its own keys too.
        {"misspelt keys",
         "[MYPANEL]\nPARENTCLASS=PANEL\nFONTCOLOUR=0\nshowfocus=1\nNOTHINGNEAR=1\nAUTHR=me\n"
         "[GLOBALINFO]\nAUTHR=me\n",
         2,
         {{3, "section [MYPANEL] key FONTCOLOUR: unknown key (a misspelt FONTCOLOR?); ignored"},
          {4, "section [MYPANEL] key showfocus: unknown key (a misspelt SHOWFOCUS?); ignored"},
          {5, "section [MYPANEL] key NOTHINGNEAR: unknown key; ignored"},
          {6, "section [MYPANEL] key AUTHR: unknown key; ignored"},
          {8, "section [GLOBALINFO] key AUTHR: unknown key (a misspelt AUTHOR?); ignored"}}},
        {"images",
         "[MYIMG]\nPARENTCLASS=FORM\n"
         "BORDERSMASK=^  90,  10, 120,  40,   0,   0,   0,   0,3,1,0,0\n"
         "GLYPHMASK=@   0,   0,  30,  20,1,1\n"
         "PATTERN=!MISSING.PNG!1!0!0\n"
         "HOTPATTERN=!lower.png!1!0!0\n"
         "IMGTOPLEFT=#(0 0 200 10)(1 0)\n"
         "IMGTOPRIGHT=!BROKEN.BMP!one!0!0\n"
         "IMGBTMLEFT=SOMETHING\n",
         2,
         {{3,
           "section [MYIMG] key BORDERSMASK: the rectangle 90,10,120,40 lies outside the master bitmap "
           "(100 x 50); the image is skipped"},
          {5, "section [MYIMG] key PATTERN: image file \"MISSING.PNG\" not found; no image"},
          {6,
           "section [MYIMG] key HOTPATTERN: the file name must hold \".BMP\" or \".PNG\" in upper case; "
           "the image is skipped"},
          {7,
           "section [MYIMG] key IMGTOPLEFT: the rectangle 0,0,200,10 lies outside the master bitmap "
           "(100 x 50); the image is skipped"},
          {8, "section [MYIMG] key IMGTOPRIGHT: word 2 (frames) \"one\" is not a number; 0 is taken"},
          {8,
           "section [MYIMG] key IMGTOPRIGHT: the image declares 16843009 x 16843009 pixels, more than a skin "
           "image may have (4096 x 4096); it is skipped"},
          {9,
           "section [MYIMG] key IMGBTMLEFT: \"SOMETHING\" is not an image (expected a ^, @, ~ or ! value, a "
           "rectangle list or a .BMP or .JPG file)"}}},
        {"parents",
         "[A]\nPARENTCLASS=B\n[B]\nPARENTCLASS=A\n[C]\nPARENTCLASS=C\n[D]\nPARENTCLASS=NOPE\n",
         2,
         {{2, "section [A] key PARENTCLASS: the chain loops (A -> B -> A); keys missing on it are absent"},
          {6, "section [C] key PARENTCLASS: names the section itself; ignored"},
          {8, "section [D] key PARENTCLASS: names no section \"NOPE\"; nothing is inherited"}}},
        {"unreadable image",
         "[MYIMG]\nPARENTCLASS=FORM\nGLYPHMASK=!TRUNC.BMP!1!0!2\n",
         1,
         {{3, "section [MYIMG] key GLYPHMASK: the image cannot be read: ..."}}},
        {"strict value",
         "[GLOBALINFO]\nSHADOW1BLUR=soft\n",
         1,
         {{2, "section [GLOBALINFO] key SHADOW1BLUR: \"soft\" is not an integer; the skin does not load"}}},
        {"colours left to defaults",
         "[MDIAREA]\nCOLOR=$302010\nHOTCOLOR=$302010\nHOTFONTCOLOR=$E0E0E0\n"
         "[ICOLINE]\nSTATES=1\nFONTCOLOR=$F0F0F0\nHOTFONTCOLOR=$F0F0F0\n"
         "[MENULINE]\nCOLOR=$F0F0F0\nSTATES=2\nHOTFONTCOLOR=$202020\n",
         2,
         {{1,
           "section [MDIAREA] key FONTCOLOR: missing; the default text colour $000000 against the "
           "background COLOR $302010 gives a contrast of 1.3:1, less than 4.5:1"},
          {5,
           "section [ICOLINE] key COLOR: missing; the default background $FFFFFF against the text "
           "colour FONTCOLOR $F0F0F0 gives a contrast of 1.1:1, less than 4.5:1"}}},
        {"colours written out",
         "[MENULINE]\nCOLOR=$6D6D6D\nFONTCOLOR=$404040\n"
         "[MYBASE]\nPARENTCLASS=PANEL\nCOLOR=$202020\n"
         "[MYCHILD]\nPARENTCLASS=MYBASE\nFONTCOLOR=$303030\n",
         2,
         {{3,
           "section [MENULINE] key FONTCOLOR: the text colour FONTCOLOR $404040 against the background "
           "COLOR $6D6D6D gives a contrast of 2.0:1, less than 4.5:1"},
          {4,
           "section [MYBASE] key FONTCOLOR: missing; the default text colour $000000 against the "
           "background COLOR $202020 gives a contrast of 1.3:1, less than 4.5:1"},
          {9,
           "section [MYCHILD] key FONTCOLOR: the text colour FONTCOLOR $303030 against the background "
           "COLOR $202020 of [MYBASE] gives a contrast of 1.2:1, less than 4.5:1"}}},
        {"short column",
         "[FORM]\nBORDERSMASK=^   1,   2\n",
         1,
         {{2,
           "section [FORM] key BORDERSMASK: columns 12-15 (right) \"\" are not a number; the skin does "
           "not load"}}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string dir = tmp / ("S" + std::to_string(i));
        tmp.Write("S" + std::to_string(i) + "/Options.dat", base + c.text);
        tmp.Write("S" + std::to_string(i) + "/MASTER.BMP", Bmp(100, 50));
        tmp.Write("S" + std::to_string(i) + "/BROKEN.BMP", "BM" + std::string(40, '\x01'));
        tmp.Write("S" + std::to_string(i) + "/TRUNC.BMP", Bmp(8, 8).substr(0, 60));
        const ToolRun r = Sh(Q(kSkinTool) + " check " + Q(dir), tmp);
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        std::vector<std::string> got;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);) got.push_back(line);
        ASSERT_EQ(got.size(), c.notices.size()) << r.out;
        for (std::size_t n = 0; n < got.size(); ++n) {
            const std::string want = dir +
                                     "/Options.dat:" + std::to_string(LineCount(base) + c.notices[n].first) +
                                     ": " + c.notices[n].second;
            if (want.size() > 3 && want.substr(want.size() - 3) == "...")
                EXPECT_EQ(got[n].substr(0, want.size() - 3), want.substr(0, want.size() - 3));
            else
                EXPECT_EQ(got[n], want);
        }
        // A mistake that stops the load is told once, by its notice: the library's own error on
        // it is not shown again, by check (its notices on the output) nor by info.
        if (c.code == 1) {
            EXPECT_EQ(r.err, "");
            const ToolRun info = Sh(Q(kSkinTool) + " info " + Q(dir), tmp);
            EXPECT_EQ(info.code, 1);
            EXPECT_EQ(info.err, r.out);
        }
        // info and render show the same notices on the error output.
        if (c.code == 2) {
            const ToolRun info = Sh(Q(kSkinTool) + " info " + Q(dir), tmp);
            const ToolRun render = Sh(Q(kSkinTool) + " render " + Q(dir) + " " + Q(tmp / "r.png"), tmp);
            EXPECT_EQ(info.code, 0);
            EXPECT_EQ(render.code, 0) << render.err;
            for (const std::string& g : got) {
                EXPECT_NE(info.err.find(g), std::string::npos) << g;
                EXPECT_NE(render.err.find(g), std::string::npos) << g;
            }
        }
    }
}

// One mistake in a real skin gives one notice, at the mistake, that counts what follows from it.
TEST(SkinToolCheck, OneMistakeOneNoticeWithItsConsequencesCounted) {
    TempFolder tmp("skintool");
    struct Case {
        const char* name;
        const char* sed;                 // applied to a copy of Daylight's description
        std::string at;                  // the notice's start, after the file name
        std::vector<std::string> tells;  // parts of the notice
    };
    const std::vector<Case> cases = {
        {"misspelt GLOBALINFO",
         "s/^\\[GLOBALINFO\\]/[GLOBALINF0]/",
         ":1: section [GLOBALINF0]: unknown section (a misspelt [GLOBALINFO]?); the library never looks it "
         "up, so its ",
         {" keys are ignored; without [GLOBALINFO] the skin's global values take their defaults",
          " values name pieces of the master bitmap (the first at line "}},
        {"misspelt FORM",
         "s/^\\[FORM\\]/[FROM]/",
         "section [FROM]: unknown section (a misspelt [FORM]?); the library never looks it up, so its ",
         {"; without [FORM] forms keep the standard frame", " inherit"}},
        {"missing master bitmap",
         "s/^MASTERBITMAP=.*/MASTERBITMAP=NOPE.BMP/",
         "section [GLOBALINFO] key MASTERBITMAP: image file \"NOPE.BMP\" not found; ",
         {" values name pieces of the master bitmap (the first at line ", "); they are not drawn"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string dir = tmp / ("S" + std::to_string(i));
        ASSERT_EQ(Sh("cp -r " + Q(kSkins + "/Daylight") + " " + Q(dir) + " && sed -i '" + c.sed + "' " +
                         Q(dir + "/Options.dat"),
                     tmp)
                      .code,
                  0);
        const ToolRun r = Sh(Q(kSkinTool) + " check " + Q(dir), tmp);
        EXPECT_EQ(r.code, 2) << r.err;
        ASSERT_EQ(LineCount(r.out), 1) << r.out;
        EXPECT_NE(r.out.find(c.at), std::string::npos) << r.out;
        for (const std::string& part : c.tells) EXPECT_NE(r.out.find(part), std::string::npos) << r.out;
    }
}

TEST(SkinToolCheck, ReportsMissingSectionsWithTheirFallback) {
    TempFolder tmp("skintool");
    tmp.Write("S/Options.dat", "[GLOBALINFO]\nVERSION=7.5\n");
    const ToolRun r = Sh(Q(kSkinTool) + " check " + Q(tmp / "S"), tmp);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find(tmp / "S/Options.dat:1: section [FORM]: missing; forms keep the standard frame\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("section [BUTTON]: missing; "), std::string::npos);
    // A folder's file names are matched as the file system allows (without regard to case), a
    // packed skin's entries by their upper-cased names exactly: "master.bmp" finds the folder's
    // MASTER.BMP but no packed entry. The check follows the loader in both.
    tmp.Write("P/Options.dat", "[GLOBALINFO]\nMASTERBITMAP=master.bmp\n[FORM]\nCOLOR=0\n");
    tmp.Write("P/MASTER.BMP", Bmp(4, 4));
    ASSERT_EQ(Sh(Q(kSkinTool) + " pack " + Q(tmp / "P") + " " + Q(tmp / "P.tsz"), tmp).code, 0);
    const std::string notice =
        "/Options.dat:2: section [GLOBALINFO] key MASTERBITMAP: image file \"master.bmp\" not found\n";
    EXPECT_EQ(Sh(Q(kSkinTool) + " check " + Q(tmp / "P"), tmp).out.find("MASTERBITMAP"), std::string::npos);
    const ToolRun packed = Sh(Q(kSkinTool) + " check " + Q(tmp / "P.tsz"), tmp);
    EXPECT_EQ(packed.code, 2);
    EXPECT_NE(packed.out.find(tmp / "P.tsz" + notice), std::string::npos) << packed.out;
    // No description at all, and no skin at all: cannot load.
    tmp.Write("E/readme.txt", "x");
    EXPECT_EQ(Sh(Q(kSkinTool) + " check " + Q(tmp / "E"), tmp).code, 1);
    EXPECT_EQ(Sh(Q(kSkinTool) + " check " + Q(tmp / "nothing"), tmp).code, 1);
    EXPECT_EQ(Sh(Q(kSkinTool) + " check", tmp).code, 2);
}

TEST(SkinToolCheck, OurSkinsAreClean) {
    TempFolder tmp("skintool");
    for (const auto& entry : std::filesystem::directory_iterator(kSkins)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory() && entry.path().extension() != ".tsz") continue;
        SCOPED_TRACE(name);
        const ToolRun r = Sh(Q(kSkinTool) + " check " + Q(entry.path().string()), tmp);
        if (name.rfind("Diagnostic", 0) == 0) {
            EXPECT_EQ(r.code, 2) << r.out << r.err;
            EXPECT_TRUE(OnlyContrastNotices(r.out)) << r.out;
            continue;
        }
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
