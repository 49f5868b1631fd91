/*
 * Pins down the exact results of a set of general helpers: numbers, rectangles, strings, words,
 * INI text, paths, folders and message boxes. The pure functions are checked against literal
 * values, edge cases included. The file routines run in a temporary folder that the fixture
 * creates and removes. INI text is read in two steps, first an index of sections built from the
 * lines, then lookups that take both lists. The message helpers are observed through a handler
 * that records each call and supplies the answer.
 */
#include "skin/core/utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "framework/rtl/classes.h"
#include "framework/rtl/sysutils.h"
#include "skin/core/message_dlg.h"

namespace {

namespace fs = std::filesystem;
using namespace skin;

TEST(SkinNumberUtils, ClampsSwapsAndCombines) {
    struct Clamp {
        int v, min, max, expected;
    };
    // Both functions must agree on values below, above, inside and exactly on a limit.
    for (const Clamp& c :
         {Clamp{-5, 0, 10, 0}, Clamp{15, 0, 10, 10}, Clamp{7, 0, 10, 7}, Clamp{0, 0, 10, 0}}) {
        EXPECT_EQ(LimitIt(c.v, c.min, c.max), c.expected);
        EXPECT_EQ(CheckLimits(c.v, c.min, c.max), c.expected);
    }
    // Out-of-range values stick to the nearest end; a plain cast to a byte would give 255 for -1
    // and 0 for 256.
    EXPECT_EQ(IntToByte(-1), 0);
    EXPECT_EQ(IntToByte(256), 255);
    EXPECT_EQ(IntToByte(17), 17);
    // The limits may come in either order, here 10 before 1, and a value equal to the lower one
    // counts as inside.
    EXPECT_TRUE(Between(5, 10, 1));
    EXPECT_TRUE(Between(1, 10, 1));
    EXPECT_FALSE(Between(11, 10, 1));
    int a = 1, b = 2;
    Changei(a, b);
    EXPECT_EQ(a * 10 + b, 21);
    EXPECT_EQ(Maxi(3, -4), 3);
    EXPECT_EQ(Mini(3, -4), -4);
    // (100 - t2) * t1 / 100 + t2, rounded half to even.
    EXPECT_EQ(SumTrans(50, 50), 75);
    // 98 * 25 / 100 + 2 = 26.5, which rounding half up would turn into 27.
    EXPECT_EQ(SumTrans(25, 2), 26);  // 26.5, ties to even
    // The double nearest to 1.005 lies slightly below it, so rounding its exact value to two
    // places would give 1.00.
    EXPECT_DOUBLE_EQ(CurRound(1.005), 1.01);
    EXPECT_EQ(GetCents(12.34), 34);
    // The sign stays with the cents: -3.5 gives -50, not 50.
    EXPECT_EQ(GetCents(-3.5), -50);
    EXPECT_EQ(BoolToStr(true), "TRUE");
    EXPECT_EQ(iff(false, "a", "b"), "b");
    // Ready is true although the first argument is null, so it does not tell whether there is an
    // image.
    const TCacheInfo ci = MakeCacheInfo(nullptr, 3, 4);
    EXPECT_TRUE(ci.Ready);
    EXPECT_EQ(ci.FallbackColor, 0xFF00FFu);
    EXPECT_EQ(ci.X + ci.Y, 7);
}

TEST(SkinRectUtils, Table) {
    const win::RECT r{10, 20, 30, 50};
    EXPECT_EQ(WidthOf(r), 20);
    EXPECT_EQ(HeightOf(r), 30);
    // The width is right minus left, 1 - 5 = -4; passing true turns a negative size into 0.
    EXPECT_EQ(WidthOf(win::RECT{5, 0, 1, 0}), -4);
    EXPECT_EQ(WidthOf(win::RECT{5, 0, 1, 0}, true), 0);
    EXPECT_EQ(HeightOf(win::RECT{0, 9, 0, 1}, true), 0);
    // The outer rectangle comes first. Shared edges count as inside, and so does an empty
    // rectangle on the corner.
    EXPECT_TRUE(RectInRect(r, r));
    EXPECT_TRUE(RectInRect(r, win::RECT{10, 20, 10, 20}));
    EXPECT_FALSE(RectInRect(r, win::RECT{9, 20, 30, 50}));
    // The right and bottom edges are exclusive, so these two share just the pixel at 29, 49.
    EXPECT_TRUE(RectIsVisible(r, win::RECT{29, 49, 40, 60}));
    EXPECT_FALSE(RectIsVisible(r, win::RECT{30, 20, 40, 50}));  // touching edges do not overlap
    EXPECT_FALSE(RectIsVisible(r, win::RECT{15, 25, 15, 30}));  // empty second rectangle
    // Takes the larger left and top and the smaller right and bottom: max(10, 0), max(20, 30),
    // min(30, 15), min(50, 100).
    EXPECT_EQ(RectsAnd(r, win::RECT{0, 30, 15, 100}), (win::RECT{10, 30, 15, 50}));
    // Without an overlap the left edge 40 lies beyond the right edge 30, so a caller must check
    // for that before using the result as an area.
    EXPECT_EQ(RectsAnd(r, win::RECT{40, 0, 50, 10}), (win::RECT{40, 20, 30, 10}));  // inverted, not clipped
    EXPECT_EQ(RotateRect(r), (win::RECT{20, 10, 50, 30}));
    EXPECT_EQ(OffsetPoint(win::POINT{1, 2}, -3, 4), (win::POINT{-2, 6}));
}

TEST(SkinStringUtils, Table) {
    EXPECT_EQ(AddChar('0', "7", 3), "007");
    EXPECT_EQ(AddCharR('.', "ab", 4), "ab..");
    // Text already longer than the requested length is returned whole, not cut.
    EXPECT_EQ(AddChar('0', "1234", 3), "1234");
    // The two letters take four bytes in UTF-8, so counting bytes would add no padding at all.
    EXPECT_EQ(AddChar(' ', "Яб", 3), " Яб");  // length counts characters
    EXPECT_EQ(MakeStr('x', 3), "xxx");
    EXPECT_EQ(MakeStr('x', -1), "");
    std::string filled = "abc";
    // The count sets the new length too: three characters become two.
    mvFillString(filled, 2, 'z');
    EXPECT_EQ(filled, "zz");
    EXPECT_EQ(DelBSpace("  a b  "), "a b  ");
    EXPECT_EQ(DelESpace("  a b  "), "  a b");
    // Trims both ends, while DelBSpace trims the beginning and DelESpace the end; inner blanks
    // stay.
    EXPECT_EQ(DelRSpace("  a b  "), "a b");
    EXPECT_EQ(DelRSpace("\ta\t"), "\ta\t");  // only the blank
    EXPECT_EQ(DelChars("a-b-c", '-'), "abc");
    EXPECT_EQ(ReplaceStr("aaa", "a", "aa"), "aaaaaa");  // replaced text is not rescanned
    EXPECT_EQ(ReplaceStr("abcabc", "bc", ""), "aa");
    EXPECT_EQ(ReplaceStr("abc", "", "x"), "abc");
    // The apostrophe becomes a backquote, CR and LF become one blank each, Ў becomes I, and the
    // outer blanks go.
    EXPECT_EQ(CorrectString(" it's\r\nЎ "), "it`s  I");
    EXPECT_TRUE(SubStrInclude("CD", "abcde", true));
    EXPECT_FALSE(SubStrInclude("CD", "abcde", false));
    EXPECT_TRUE(SubStrInclude("ДЕ", "где", true));
    EXPECT_FALSE(SubStrInclude("", "abc", false));  // an empty search text is never found
    EXPECT_TRUE(mvSameText("Фон", "фОН"));
    // True when no character lies outside the given set, which holds for an empty text as well.
    EXPECT_TRUE(IsEmptyStr("", CharSet(" ")));
    EXPECT_TRUE(IsEmptyStr(" ,, ", CharSet(" ,")));
    EXPECT_FALSE(IsEmptyStr(" a", CharSet(" ")));
    // The bytes match code page 866, where the small Cyrillic letters are split, with а at A0 but
    // р at E0, so a single offset cannot convert them.
    EXPECT_EQ(OemToAnsiStr("A\x80\xA0\xE0\xF0\xF1"), "AАарЁё");
}

TEST(SkinStringUtils, NumbersFromText) {
    EXPECT_EQ(HexToInt("1FH"), 31);
    // One bad digit makes the whole result 0 instead of keeping the leading 1, so 0 alone does not
    // tell bad text from a real zero.
    EXPECT_EQ(HexToInt("1G"), 0);
    // Ten F digits are 2^40 - 1, which needs a 64-bit result.
    EXPECT_EQ(HexToInt("FFFFFFFFFF"), 1099511627775);
    EXPECT_EQ(HexToInt("ff"), 255);
    EXPECT_EQ(HexToInt(""), 0);
    EXPECT_EQ(HexToInt("H"), 0);
    // Accepts a decimal comma and surrounding blanks and falls back to 0, while IsValidFloat below
    // refuses the comma and reports failure.
    EXPECT_DOUBLE_EQ(StringToFloat(" 1,5 "), 1.5);
    EXPECT_DOUBLE_EQ(StringToFloat("abc"), 0.0);
    double v = 0;
    EXPECT_TRUE(IsValidFloat("-1.5e3", v));
    EXPECT_DOUBLE_EQ(v, -1500.0);
    EXPECT_FALSE(IsValidFloat("1,5", v));
    EXPECT_FALSE(IsValidFloat("0x10", v));
    EXPECT_EQ(FormatFloatStr("-1234567.5", true), "-1,234,567.5");
    EXPECT_EQ(FormatFloatStr("123456", true), "123,456");
    // Grouping covers only the digits between the sign and the decimal point or exponent, so the 5
    // after the e is not counted.
    EXPECT_EQ(FormatFloatStr("+1234e5", true), "+1,234e5");
    EXPECT_EQ(FormatFloatStr("1234567.5", false), "1234567.5");
}

TEST(SkinWordUtils, Table) {
    const TSysCharSet comma = CharSet(",");
    // Delimiters in a row act as one, so "a,,b" has two words and no empty word between them.
    EXPECT_EQ(ExtractWord(2, "a,,b", comma), "b");
    EXPECT_EQ(WordCount(",,", comma), 0);
    EXPECT_EQ(WordCount("a,,b,", comma), 2);
    // Positions count from 1, so b is at 4, and 0 below means that there is no such word.
    EXPECT_EQ(WordPosition(2, "a,,b", comma), 4);
    EXPECT_EQ(WordPosition(3, "a,,b", comma), 0);
    EXPECT_EQ(ExtractWord(3, "a,,b", comma), "");
    const TSysCharSet blanks = CharSet(" =");
    EXPECT_EQ(GetWordNumber("KEY", "x KEY=1", blanks), 2);
    // The comparison is case-sensitive. Absence is -1 here, unlike the 0 of WordPosition.
    EXPECT_EQ(GetWordNumber("key", "x KEY=1", blanks), -1);
    EXPECT_TRUE(IsWordPresent("1", "x KEY=1", blanks));
    // The position counts from 1 and moves past each delimiter: 1, 4, then 7, which is beyond the
    // six characters, so the next call returns nothing.
    int pos = 1;
    EXPECT_EQ(ExtractSubStr("ab;cd;", pos, CharSet(";")), "ab");
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(ExtractSubStr("ab;cd;", pos, CharSet(";")), "cd");
    EXPECT_EQ(pos, 7);
    EXPECT_EQ(ExtractSubStr("ab;cd;", pos, CharSet(";")), "");
    // Letters at the start or after a delimiter become upper case and the others lower case,
    // Cyrillic included.
    EXPECT_EQ(AnsiProperCase("hELLO wORLD-фон", CharSet(" -")), "Hello World-Фон");
}

TEST(SkinIniText, SectionsKeysAndValues) {
    fw::TStringList lines;
    lines.SetText(
        "Version=1\n[GLOBALINFO]\n; comment\n\nCOLOR=  "
        "255\nHEX=0x1F\nBAD=12a\nEMPTY=\nName=a=b\n[button]\nCOLOR=7\n");
    fw::TStringList sections;
    // The index must be built before any lookup. Version=1 stands above the first header and
    // belongs to no section, so there are two.
    GetIniSections(&lines, &sections);
    ASSERT_EQ(sections.Count(), 2);
    EXPECT_EQ(sections.Strings(0), "GLOBALINFO");
    // Section and key are matched without regard to case. Blanks after the equals sign are kept in
    // the text, and the integer reader below copes with them.
    EXPECT_EQ(ReadIniString(&lines, &sections, "globalinfo", "color", "?"), "  255");
    EXPECT_EQ(ReadIniInteger(&lines, &sections, "GLOBALINFO", "COLOR", -1), 255);
    EXPECT_EQ(ReadIniInteger(&lines, &sections, "GLOBALINFO", "HEX", -1), 31);
    // Text that is not a number gives the caller's default here, whereas the store's
    // ReadIniInteger returns -1 for the same "12a".
    EXPECT_EQ(ReadIniInteger(&lines, &sections, "GLOBALINFO", "BAD", -7), -7);
    EXPECT_EQ(ReadIniInteger(&lines, &sections, "GLOBALINFO", "EMPTY", -8), -8);
    EXPECT_EQ(ReadIniInteger(&lines, &sections, "GLOBALINFO", "MISSING", -9), -9);
    // The line is split at the first equals sign only, so the value keeps the second one.
    EXPECT_EQ(ReadIniString(&lines, &sections, "GLOBALINFO", "Name", ""), "a=b");
    EXPECT_EQ(ReadIniString(&lines, &sections, "NOSECTION", "COLOR", "def"), "def");
    EXPECT_EQ(ReadIniString(&lines, &sections, "GLOBALINFO", "Version", "none"),
              "none");  // before any section
    EXPECT_EQ(ReadIniInteger(&lines, &sections, "BUTTON", "COLOR", 0), 7);

    fw::TStringList names;
    names.Add("stale");
    // Replaces the old contents with the key names in file order, leaving out the comment and the
    // blank line; an unknown section empties the list.
    GetIniSection("GlobalInfo", &sections, &names);
    EXPECT_EQ(names.CommaText(), "COLOR,HEX,BAD,EMPTY,Name");
    GetIniSection("missing", &sections, &names);
    EXPECT_EQ(names.Count(), 0);

    // Filling the list again frees the previous section lists (checked by the sanitizer build).
    GetIniSections(&lines, &sections);
    // The index holds a list for each section, so it has to be released through this call before
    // it goes out of scope.
    FreeIniSections(&sections);
    EXPECT_EQ(sections.Count(), 0);
}

// ---------------------------------------------------------------------------------------------

class SkinFileUtils : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/skinutils-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // Adds the owner's rights back first, because deleting entries requires write access to
        // their folder. The error code keeps both calls from throwing during cleanup.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    // The default text is one byte long, which the size checks below rely on. The stream is closed
    // when the call returns.
    static void Touch(const fs::path& p, const std::string& text = "x") { std::ofstream(p) << text; }
    fs::path root_;
};

TEST(SkinPathUtils, NormalDirAndValidNames) {
    // A single letter is taken as a drive. Otherwise a final slash becomes a backslash or one is
    // added, while inner slashes stay; an empty path stays empty rather than becoming a root.
    EXPECT_EQ(NormalDir("C"), "C:\\");
    EXPECT_EQ(NormalDir("C:/Skins/"), "C:/Skins\\");
    EXPECT_EQ(NormalDir("C:/Skins"), "C:/Skins\\");
    EXPECT_EQ(NormalDir("C:\\Skins\\"), "C:\\Skins\\");
    EXPECT_EQ(NormalDir(""), "");
    // Judges a bare name, not a path, so a separator is refused as well.
    EXPECT_FALSE(ValidFileName("what?.png"));
    EXPECT_FALSE(ValidFileName("a/b"));
    EXPECT_FALSE(ValidFileName(""));
    for (const char* bad : {"<", ">", "\"", "|", "*"}) EXPECT_FALSE(ValidFileName(std::string("a") + bad));
    EXPECT_TRUE(ValidFileName("plain name.png"));
    EXPECT_EQ(ShortToLongPath("no-backslash/here"), "no-backslash/here");
}

TEST_F(SkinFileUtils, LocalPathMapsSeparatorsDrivesAndCase) {
    // Names in mixed case, so that on a case-sensitive file system the file is found only if
    // LocalPath corrects each part of the path.
    fs::create_directories(root_ / "Skins" / "Blue Ice");
    Touch(root_ / "Skins" / "Blue Ice" / "Options.dat");
    const std::string r = root_.string();
    EXPECT_EQ(LocalPath(r + "\\skins\\BLUE ICE\\options.DAT"), r + "/Skins/Blue Ice/Options.dat");
    EXPECT_EQ(LocalPath(r + "/SKINS/blue ice/"), r + "/Skins/Blue Ice/");
    // A path there as written comes back as written; doubled separators are still made single.
    EXPECT_EQ(LocalPath(r + "/Skins/Blue Ice/Options.dat"), r + "/Skins/Blue Ice/Options.dat");
    EXPECT_EQ(LocalPath(r + "//Skins/Blue Ice//Options.dat"), r + "/Skins/Blue Ice/Options.dat");
    // A missing name keeps the case it was given; nothing below it is searched.
    EXPECT_EQ(LocalPath(r + "/skins/New/Sub"), r + "/Skins/New/Sub");
    // The drive letter is dropped, so the root of a drive becomes the root of the file system.
    EXPECT_EQ(LocalPath("C:\\"), "/");
    EXPECT_EQ(LocalPath("c:" + r + "\\Skins"), r + "/Skins");
    EXPECT_EQ(LocalPath(""), "");
    EXPECT_TRUE(mvDirExists(r + "\\SKINS"));
    EXPECT_FALSE(mvDirExists(r + "\\SKINS\\blue ice\\options.dat"));
    EXPECT_EQ(GetFileSize(r + "\\skins\\blue ice\\OPTIONS.DAT"), 1);
    EXPECT_EQ(GetFileSize(r + "/none"), -1);
    // Returns only the last part, spelled as on disk, or an empty text when there is no such file.
    EXPECT_EQ(ShortToLongFileName(r + "/skins/blue ice/options.dat"), "Options.dat");
    EXPECT_EQ(ShortToLongFileName(r + "/skins/none"), "");
}

TEST_F(SkinFileUtils, FolderRoutines) {
    const std::string r = root_.string();
    EXPECT_TRUE(mvCreateDir(r + "\\A"));
    // Creates one level only, so a missing parent makes it fail.
    EXPECT_FALSE(mvCreateDir(r + "/missing/B"));
    fs::create_directories(root_ / "A" / "Z");
    fs::create_directories(root_ / "A" / "b");
    fs::create_directories(root_ / "A" / ".git");
    Touch(root_ / "A" / "file.png");
    fw::TStringList dirs;
    dirs.Add("stale");
    GetDirs(r + "/a", &dirs);
    // The stale entry, the plain file and the name starting with a dot are left out. Z comes
    // before b because capitals sort first in byte order.
    EXPECT_EQ(dirs.CommaText(), "Z,b");

    Touch(root_ / "A" / "one.png", "1");
    Touch(root_ / "A" / "two.PNG", "22");
    Touch(root_ / "A" / ".three.png", "3");
    Touch(root_ / "A" / "four.bmp", "4");
    // The mask ignores case, names starting with a dot are skipped, and both levels of the target
    // folder are created.
    CopyFiles("*.png", r + "/A", r + "/Copy/Deep");
    std::vector<std::string> copied;
    for (const auto& e : fs::directory_iterator(root_ / "Copy" / "Deep"))
        copied.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before comparing.
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, (std::vector<std::string>{"file.png", "one.png", "two.PNG"}));

    EXPECT_TRUE(mvCopyFile(r + "/A/one.png", r + "/A/copy.png", false));
    // With true as the last argument an existing target makes the copy fail; with false it is
    // replaced, as the size of 2 bytes shows.
    EXPECT_FALSE(mvCopyFile(r + "/A/two.PNG", r + "/A/copy.png", true));
    EXPECT_TRUE(mvCopyFile(r + "/A/two.PNG", r + "/A/copy.png", false));
    EXPECT_EQ(GetFileSize(r + "/A/copy.png"), 2);
    EXPECT_FALSE(mvCopyFile(r + "/A/none.png", r + "/A/x.png", false));
    EXPECT_TRUE(mvDeleteFile(r + "\\a\\COPY.png"));
    EXPECT_FALSE(mvDeleteFile(r + "/A/copy.png"));

    // The platform-style search: every match in turn, folders with their attribute, sizes.
    TmvFindData found;
    std::vector<std::string> seen;
    // The first call already delivers a match, so the body must run before asking for the next
    // one.
    for (bool more = mvFindFirstFile(r + "\\a\\*.PNG", found); more; more = mvFindNextFile(found))
        seen.push_back(found.cFileName + ":" + std::to_string(found.nFileSize));
    std::sort(seen.begin(), seen.end());
    // Unlike CopyFiles, the search also returns names starting with a dot. copy.png is missing
    // because it was deleted above.
    EXPECT_EQ(seen, (std::vector<std::string>{".three.png:1", "file.png:1", "one.png:1", "two.PNG:2"}));
    // A path without a mask matches the folder itself, once; after that the search keeps returning
    // false, even when asked again.
    ASSERT_TRUE(mvFindFirstFile(r + "/A/Z", found));
    EXPECT_NE(found.dwFileAttributes & fw::faDirectory, 0);
    EXPECT_FALSE(mvFindNextFile(found));
    EXPECT_FALSE(mvFindNextFile(found));
    EXPECT_FALSE(mvFindFirstFile(r + "/A/*.jpg", found));
}

TEST_F(SkinFileUtils, ClearDirRemovesContentsButNeverFollowsLinks) {
    const fs::path dir = root_ / "Skin";
    fs::create_directories(dir / "sub" / "deeper");
    Touch(dir / "a.png");
    Touch(dir / "sub" / "deeper" / "b.png");
    Touch(dir / "readonly.png");
    // A file without write permission must be deleted like the others.
    fs::permissions(dir / "readonly.png", fs::perms::owner_read);
    // A folder outside, reachable through a link inside: it must survive.
    fs::create_directories(root_ / "outside");
    Touch(root_ / "outside" / "precious.txt");
    fs::create_directory_symlink(root_ / "outside", dir / "link");
    Touch(dir / ".keep");  // names starting with "." are skipped

    // With false the folder and its subfolders stay while the files in them go, at every depth.
    EXPECT_TRUE(ClearDir(dir.string(), false));
    EXPECT_TRUE(fs::exists(root_ / "outside" / "precious.txt"));
    // The link itself is removed, but not what it points to.
    EXPECT_FALSE(fs::exists(dir / "link"));
    EXPECT_FALSE(fs::exists(dir / "a.png"));
    EXPECT_FALSE(fs::exists(dir / "readonly.png"));
    EXPECT_TRUE(fs::exists(dir / "sub"));  // emptied, not removed
    EXPECT_TRUE(fs::is_empty(dir / "sub" / "deeper"));
    EXPECT_TRUE(fs::exists(dir / ".keep"));

    // ClearDir skips this file, and a folder that still holds it could not be removed.
    fs::remove(dir / ".keep");
    EXPECT_TRUE(ClearDir(dir.string() + "\\", true));
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_FALSE(ClearDir(dir.string(), true));  // no longer exists

    // A link given as the folder itself is not followed.
    fs::create_directory_symlink(root_ / "outside", root_ / "alias");
    EXPECT_FALSE(ClearDir((root_ / "alias").string(), true));
    EXPECT_TRUE(fs::exists(root_ / "outside" / "precious.txt"));
}

TEST_F(SkinFileUtils, ClearDirRefusesRootAndHome) {
    // Each of these names the root in another way; "/tmp/.." shows that the path must be resolved
    // before it is compared.
    EXPECT_FALSE(ClearDir("/", true));
    EXPECT_FALSE(ClearDir("C:", true));
    EXPECT_FALSE(ClearDir("C:\\", false));
    EXPECT_FALSE(ClearDir("/tmp/..", false));
    // Home folder, however it is written.
    const fs::path home = root_ / "home";
    fs::create_directories(home);
    Touch(home / "important.txt");
    const char* old = std::getenv("HOME");
    // Copied before the variable is changed, because setenv may invalidate the text that getenv
    // returned. After that, old serves only to tell whether HOME was set.
    const std::string saved = old ? old : "";
    ::setenv("HOME", home.string().c_str(), 1);
    EXPECT_FALSE(ClearDir(home.string(), false));
    EXPECT_FALSE(ClearDir(home.string() + "/", false));
    EXPECT_FALSE(ClearDir((root_ / "." / "home").string(), false));
    EXPECT_FALSE(ClearDir(root_.string(), true));  // a folder that holds the home folder
    Touch(root_ / "homely.txt");                   // a sibling whose name starts like it is not protected
    // Its path begins with the full path of the home folder, so a plain prefix comparison would
    // wrongly refuse it.
    fs::create_directories(root_ / "home2");
    EXPECT_TRUE(ClearDir((root_ / "home2").string(), true));
    // A variable that did not exist must be removed again, since an empty HOME is not the same as
    // none.
    if (old)
        ::setenv("HOME", saved.c_str(), 1);
    else
        ::unsetenv("HOME");
    EXPECT_TRUE(fs::exists(home / "important.txt"));
}

// ---------------------------------------------------------------------------------------------

TEST(SkinMessageUtils, RouteThroughTheLibraryMessageBox) {
    struct Shown {
        std::string msg;
        TMsgDlgType type;
        TMsgDlgButtons buttons;
    };
    std::vector<Shown> shown;
    // The handler captures this by reference, so changing it later changes the reply to the next
    // request.
    int answer = mrYes;
    auto previous =
        SetMessageDlgHandler([&](const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int) {
            shown.push_back({msg, type, buttons});
            return answer;
        });
    ShowWarning("w");
    ShowError("e");
    Alert();
    Alert(42);
    EXPECT_TRUE(CustomRequest("sure?"));
    answer = mrNo;
    EXPECT_FALSE(DeleteRequest());
    // Restored before the assertions: ASSERT_EQ may leave the test early, and the handler refers
    // to local variables that end with it.
    SetMessageDlgHandler(previous);

    // Stops the test on a wrong count, so the indexing below stays within the list.
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0].type, mtWarning);
    EXPECT_EQ(shown[0].buttons, MsgDlgButtons({mbOK}));
    EXPECT_EQ(shown[1].type, mtError);
    EXPECT_EQ(shown[2].msg, "Alert");
    EXPECT_EQ(shown[3].msg, "42");
    EXPECT_EQ(shown[4].type, mtConfirmation);
    // Requests offer Yes and No and return true for mrYes and false for mrNo, while a warning
    // offers just OK.
    EXPECT_EQ(shown[4].buttons, MsgDlgButtons({mbYes, mbNo}));
    EXPECT_EQ(shown[5].msg, "Delete this item?");

    const fw::TMessage m = MakeMessage(0xA100, 3, 4, 5);
    // One sum covers the four fields: 3 + 4 + 5 = 12 on top of the message number.
    EXPECT_EQ(m.Msg + m.WParam + static_cast<unsigned>(m.LParam + m.Result), 0xA100u + 12);
}

}  // namespace
