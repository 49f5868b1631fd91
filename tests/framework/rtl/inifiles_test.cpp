/*
 * Checks the INI classes from three sides: TIniFile, whose edits show up on disk right after the
 * call; TMemIniFile, which holds edits in memory until UpdateFile; and TIniScanner, which sorts
 * single lines into kinds. The file-based tests put a text into a temporary folder, read or change
 * it through a class, then compare the returned values or the whole file. Order matters inside a
 * test, since later expectations build on the edits made before them.
 */
#include "framework/rtl/inifiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/framework/rtl/rtl_test_util.h"

using namespace fw;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    std::string Write(const std::string& text) {
        rtltest::WriteAll(file_, text);
        return file_;
    }
    // Must stay declared before file_: members are initialised in declaration order, and file_
    // calls dir_.Path in its initialiser.
    rtltest::TempDir dir_;
    std::string file_ = dir_.Path("settings.ini");
};

// Several tests compare whole results with this text, so a change here must be carried into their
// expected strings, down to blanks and empty lines.
const char* kSample =
    "; settings of the emulator\n"
    "[Система]\n"
    "PORT = COM3 \n"
    "AddrSlave=80\n"
    "Quoted=\"  spaced  \"\n"
    "junk line without equals\n"
    "\n"
    "[Form]\n"
    "Left=10\n"
    "Hex=0x1F\n"
    "Bad=12abc\n"
    "Float=2.5\n";

TEST_F(IniFileTest, ProfileReadsAreCaseInsensitiveAndTrimmed) {
    TIniFile ini(Write(kSample));
    EXPECT_EQ(ini.ReadString("СИСТЕМА", "port", "x"), "COM3");
    // TIniFile strips the quotes and keeps the blanks inside them; TMemIniFile returns the same
    // value with its quotes.
    EXPECT_EQ(ini.ReadString("Система", "Quoted", ""), "  spaced  ");
    EXPECT_EQ(ini.ReadString("Система", "Missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("NoSection", "Port", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("Система", "AddrSlave", 0), 80);
    // 0x1F is 1*16 + 15 = 31. "12abc" is not cut down to 12: a text that is not a number as a
    // whole gives the default, here 7.
    EXPECT_EQ(ini.ReadInteger("Form", "Hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("Form", "Bad", 7), 7);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Form", "Float", 0), 2.5);
    EXPECT_TRUE(ini.ReadBool("Form", "Left", false));
    EXPECT_FALSE(ini.ReadBool("Form", "Missing", false));
    TStringList l;
    ini.ReadSections(&l);
    EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"Система", "Form"}));
    ini.ReadSection("form", &l);
    EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"Left", "Hex", "Bad", "Float"}));
    ini.ReadSectionValues("Система", &l);
    // The lines are rebuilt as name=value: blanks around '=' and the quotes are dropped, and the
    // line without '=' is left out.
    EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"PORT=COM3", "AddrSlave=80", "Quoted=  spaced  "}));
    EXPECT_TRUE(ini.SectionExists("form"));
    EXPECT_FALSE(ini.SectionExists("Panel5"));
    EXPECT_TRUE(ini.ValueExists("Form", "hex"));
    EXPECT_FALSE(ini.ValueExists("Form", "nope"));
}

TEST_F(IniFileTest, WritesGoToDiskAtOnceAndKeepOtherLines) {
    TIniFile ini(Write(kSample));
    // The whole line is rebuilt, so "PORT = COM3 " becomes "Port=COM4" with the key as spelled in
    // this call, while the header keeps the file's spelling.
    ini.WriteString("система", "Port", "COM4");       // replaces the line in place
    ini.WriteInteger("Система", "IntervTimer", 100);  // appended after the section's last line
    ini.WriteBool("Panel5", "Visible", true);         // new section at the end
    ini.DeleteKey("Form", "Bad");
    EXPECT_EQ(rtltest::ReadAll(file_),
              "; settings of the emulator\n"
              "[Система]\n"
              "Port=COM4\n"
              "AddrSlave=80\n"
              "Quoted=\"  spaced  \"\n"
              "junk line without equals\n"
              "IntervTimer=100\n"
              "\n"
              "[Form]\n"
              "Left=10\n"
              "Hex=0x1F\n"
              "Float=2.5\n"
              "[Panel5]\n"
              "Visible=1\n");
    ini.EraseSection("Form");
    // Fresh objects read the file again, which shows that the erase reached the disk and spared
    // the section after it.
    EXPECT_EQ(TIniFile(file_).ReadString("Form", "Left", "gone"), "gone");
    EXPECT_EQ(TIniFile(file_).ReadString("Panel5", "Visible", ""), "1");
}

TEST_F(IniFileTest, Cp1251FileIsReadAndRewrittenAsUtf8WithItsLineBreaks) {
    // These bytes are Cyrillic letters in code page 1251 and are not valid UTF-8: \xD1 would need
    // a continuation byte after it, and \xE8 is none.
    Write("[\xD1\xE8\xF1\xF2\xE5\xEC\xE0]\r\nLastConf=\xEA\xEE\xED\xF4.dat\r\n");
    TIniFile ini(file_);
    EXPECT_EQ(ini.ReadString("Система", "LastConf", ""), "конф.dat");
    ini.WriteString("Система", "PortName", "COM1");
    // One write converts the whole file, including the LastConf line it did not touch, and the
    // added line takes the file's CR LF ending.
    EXPECT_EQ(rtltest::ReadAll(file_), "[Система]\r\nLastConf=конф.dat\r\nPortName=COM1\r\n");
}

TEST_F(IniFileTest, NewFileAndRefusedWrites) {
    TIniFile ini(file_);
    EXPECT_EQ(ini.ReadString("A", "B", "none"), "none");  // no file yet
    ini.WriteString("A", "B", "value with = sign");
    EXPECT_EQ(rtltest::ReadAll(file_), "[A]\nB=value with = sign\n");
    EXPECT_EQ(ini.ReadString("A", "B", ""), "value with = sign");
    std::string longValue(5000, 'x');  // no fixed buffer cuts long values
    ini.WriteString("Long", "V", longValue);
    EXPECT_EQ(ini.ReadString("Long", "V", ""), longValue);
    ini.EraseSection("Long");
    // Texts that would break the file's structure are refused and change nothing.
    EXPECT_THROW(ini.WriteString("A", "B", "two\nlines"), EIniFileException);
    // A '=' in the key would move the split: "B=C=x" would read back as key B with value "C=x".
    // TMemIniFile does accept such a key, as a later test shows.
    EXPECT_THROW(ini.WriteString("A", "B=C", "x"), EIniFileException);
    EXPECT_THROW(ini.WriteString("A]", "B", "x"), EIniFileException);
    EXPECT_EQ(rtltest::ReadAll(file_), "[A]\nB=value with = sign\n");
    // The parent folders do not exist. Building the object is no error; the failure comes from
    // WriteString, and its message carries the full path.
    TIniFile nowhere(dir_.Path("missing/dir/x.ini"));
    try {
        nowhere.WriteString("A", "B", "C");
        ADD_FAILURE();
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + dir_.Path("missing/dir/x.ini"));
    }
}

TEST_F(IniFileTest, MemIniFileLoadsEditsAndUpdates) {
    Write(kSample);
    TMemIniFile mem(file_);
    EXPECT_EQ(mem.ReadString("система", "PORT", ""), "COM3");
    EXPECT_EQ(mem.ReadString("Система", "Quoted", ""), "\"  spaced  \"");  // kept as written
    EXPECT_EQ(mem.ReadInteger("Form", "Left", 0), 10);
    mem.WriteString("Form", "Left", "");  // an empty value is still a value
    EXPECT_TRUE(mem.ValueExists("Form", "Left"));
    mem.WriteString("New", "K", "V");
    mem.DeleteKey("Form", "Bad");
    mem.EraseSection("Система");
    EXPECT_EQ(rtltest::ReadAll(file_), kSample);  // nothing written before UpdateFile
    mem.UpdateFile();
    // The file is rebuilt from memory: the comment line is gone, a blank line follows each
    // section, and the new section comes last. The junk line went with its erased section.
    EXPECT_EQ(rtltest::ReadAll(file_), "[Form]\nLeft=\nHex=0x1F\nFloat=2.5\n\n[New]\nK=V\n\n");

    TMemIniFile cs(file_);
    cs.SetCaseSensitive(true);
    EXPECT_EQ(cs.ReadString("form", "Hex", "none"), "none");
    EXPECT_EQ(cs.ReadString("Form", "hex", "none"), "none");
    EXPECT_EQ(cs.ReadString("Form", "Hex", "none"), "0x1F");
}

// A text read in as it stands gives what its lines give, whatever ends them.
// A number a value cannot hold gives the caller's default, not what is left of it after the
// overflow: 33 bits of hexadecimal for ReadInteger, past 64 bits for a decimal text.
TEST_F(IniFileTest, NumbersTooWideForTheirTypeGiveTheDefault) {
    TMemIniFile ini("");
    ini.SetText(
        "[N]\nHex32=$FFFFFFFF\nHex33=$100000000\nHex36=0xF00000001\nDec32=2147483648\nDec64="
        "18446744073709551616\n");
    EXPECT_EQ(ini.ReadInteger("N", "Hex32", 7), -1);  // hexadecimal wraps into the signed range
    // Cut to 32 bits, these values would give 0, 1, -2147483648 and 0, so the default 7 cannot be
    // mistaken for a remainder. Hex33 is 2^32, Dec32 is 2^31, one above the largest 32-bit int,
    // and Dec64 is 2^64.
    for (const char* key : {"Hex33", "Hex36", "Dec32", "Dec64"})
        EXPECT_EQ(ini.ReadInteger("N", key, 7), 7) << key;
}

TEST_F(IniFileTest, MemIniFileReadsTextAsItsLines) {
    const std::string lines = std::string(kSample) + "[Last]\nNoBreak=1";
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        std::string text;
        for (char c : lines) text += c == '\n' ? std::string(eol) : std::string(1, c);
        TStringList list;
        list.SetText(text);
        TMemIniFile fromLines(""), fromText("");
        // The same text goes in by two roads, split beforehand by TStringList or handed over
        // whole, and both must end in the same lines.
        fromLines.SetStrings(&list);
        fromText.SetText(text);
        TStringList a, b;
        fromLines.GetStrings(&a);
        fromText.GetStrings(&b);
        EXPECT_EQ(a.ToVector(), b.ToVector()) << "line ends " << (eol[0] == '\r' ? "CR" : "LF") << eol[1];
        EXPECT_EQ(fromText.ReadString("Last", "NoBreak", ""), "1");
        EXPECT_EQ(fromText.ReadString("Система", "PORT", ""), "COM3");
    }
}

TEST_F(IniFileTest, MemIniFileMergesRepeatedSections) {
    // [a] differs from [A] only in case, so its z=3 joins the first section and no third name is
    // listed.
    Write("[A]\nx=1\n[B]\ny=2\n[a]\nz=3\n");
    TMemIniFile mem(file_);
    TStringList l;
    mem.ReadSections(&l);
    EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(mem.ReadString("A", "z", ""), "3");
}

// Look-ups after every kind of edit, checked against what a search from the top of each list
// finds: first of repeated keys, keys after a deleted one, names differing only in case (Latin
// and Cyrillic), a '=' inside a written name, and the order of lines kept for writing.
TEST_F(IniFileTest, MemIniFileFindsKeysAfterEveryEdit) {
    // Alpha and alpha are one key as long as case is ignored, and the first line answers. The
    // plain line is kept, but it has no '=' and cannot be found by name.
    Write("[Main]\nAlpha=1\nBeta=2\nalpha=3\nГамма=4\nplain line\nDelta=5\n[Другой]\nKey=x\n");
    TMemIniFile mem(file_);
    struct Read {
        const char* section;
        const char* key;
        const char* want;
    };
    auto check = [&](const char* step, std::initializer_list<Read> reads) {
        SCOPED_TRACE(step);
        for (const Read& r : reads)
            EXPECT_EQ(mem.ReadString(r.section, r.key, "<none>"), r.want) << r.section << "/" << r.key;
    };
    check("loaded", {{"main", "ALPHA", "1"},
                     {"MAIN", "beta", "2"},
                     {"Main", "гамма", "4"},
                     {"Main", "ГАММА", "4"},
                     {"Main", "plain line", "<none>"},
                     {"Main", "Delta", "5"},
                     {"другой", "KEY", "x"},
                     {"ДРУГОЙ", "key", "x"},
                     {"Missing", "Alpha", "<none>"}});
    mem.DeleteKey("Main", "beta");
    check("a key deleted: later keys moved up",
          {{"Main", "Beta", "<none>"}, {"Main", "Delta", "5"}, {"Main", "Гамма", "4"}});
    mem.DeleteKey("Main", "ALPHA");
    check("the first of two alike deleted: the second answers", {{"Main", "alpha", "3"}});
    mem.WriteString("Main", "Epsilon", "6");
    mem.WriteString("Main", "delta", "7");
    // Stored as the line "a=b=8", which splits at its first '=': the key is then a with value
    // "b=8", and asking for "a=b" finds nothing.
    mem.WriteString("Main", "a=b", "8");
    check(
        "written",
        {{"Main", "EPSILON", "6"}, {"Main", "Delta", "7"}, {"Main", "a", "b=8"}, {"Main", "a=b", "<none>"}});
    mem.WriteString("Новый", "Ключ", "9");
    check("a new section", {{"НОВЫЙ", "ключ", "9"}});
    mem.EraseSection("другой");
    check("a section erased",
          {{"Другой", "Key", "<none>"}, {"Новый", "Ключ", "9"}, {"Main", "Epsilon", "6"}});
    TStringList lines;
    mem.GetStrings(&lines);
    EXPECT_EQ(lines.ToVector(),
              (std::vector<std::string>{"[Main]", "alpha=3", "Гамма=4", "plain line", "delta=7", "Epsilon=6",
                                        "a=b=8", "", "[Новый]", "Ключ=9", ""}));
    mem.SetCaseSensitive(true);
    check("case-sensitive", {{"Main", "alpha", "3"},
                             {"Main", "Alpha", "<none>"},
                             {"main", "alpha", "<none>"},
                             {"Main", "Гамма", "4"},
                             {"Main", "гамма", "<none>"}});
    // With case counted, Alpha does not match the existing alpha=3 and becomes a line of its own;
    // likewise main becomes a second section beside Main.
    mem.WriteString("Main", "Alpha", "10");
    mem.WriteString("main", "alpha", "11");
    check("case-sensitive writes",
          {{"Main", "Alpha", "10"}, {"Main", "alpha", "3"}, {"main", "alpha", "11"}});
    // Look-ups must follow the new rule without a reload. alpha=3 stands above Alpha=10, and Main
    // above main, so 3 answers.
    mem.SetCaseSensitive(false);
    check("back to case-insensitive: the first line answers", {{"MAIN", "ALPHA", "3"}});
    // Removes [Main] alone although main matches as well, which leaves alpha=11 to be found.
    mem.EraseSection("MAIN");
    check("the first of two alike sections erased: the second answers", {{"Main", "alpha", "11"}});
}

// The scanner every in-memory reader takes its lines from: each kind of line, the trimming of
// spaces and control characters, the first '=' splitting, and brackets that do not make a header.
TEST(IniScanner, TellsEachLineWhatItIs) {
    using K = TIniLine::TKind;
    struct Case {
        const char* line;
        K kind;
        const char* name;
        const char* value;
    };
    // The last ']' closes a header, so "[x]]" is named "x]"; with no ']', as in "[open", the line
    // is plain text. Trimming takes blanks and control characters below the space but leaves \x7f
    // and the bytes above it, so UTF-8 letters survive.
    const Case cases[] = {
        {"[Main]", K::Section, "Main", ""},
        {"  [ Two words ]\t", K::Section, "Two words", ""},
        {"[]", K::Section, "", ""},
        {"[x]]", K::Section, "x]", ""},
        {"[[y]", K::Section, "[y", ""},
        {"[open", K::Text, "[open", ""},
        {" key = value ", K::Value, "key", "value"},
        {"\x01k\x01=\x1fv\x7f", K::Value, "k", "v\x7f"},
        {"k=1=2", K::Value, "k", "1=2"},
        {"=", K::Value, "", ""},
        {"key=", K::Value, "key", ""},
        {"k=\xc3\xa9t\xc3\xa9 ", K::Value, "k", "\xc3\xa9t\xc3\xa9"},
        {"  plain line  ", K::Text, "plain line", ""},
        {"; a=comment", K::None, "", ""},
        {"  ;[Not]", K::None, "", ""},
        {" \t\r", K::None, "", ""},
        {"", K::None, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TIniScanner scanner;
        // Puts the scanner inside a section first, since outside one a key or a plain line is
        // reported as None.
        ASSERT_EQ(scanner.Next("[S]").Kind, K::Section);
        const TIniLine line = scanner.Next(c.line);
        EXPECT_EQ(line.Kind, c.kind);
        EXPECT_EQ(line.Name, c.name);
        EXPECT_EQ(line.Value, c.value);
    }
    // Before the first section a key or a line is nothing; a header is still one.
    TIniScanner fresh;
    EXPECT_EQ(fresh.Next("k=v").Kind, K::None);
    EXPECT_EQ(fresh.Next("plain").Kind, K::None);
    EXPECT_EQ(fresh.Next("[S]").Kind, K::Section);
    EXPECT_EQ(fresh.Next("k=v").Kind, K::Value);
}

}  // namespace
