/*
 * Packs, loads, extracts and unpacks skins and compares the results with expected bytes, names,
 * errors and message boxes. The input is a skin folder made by the fixture, a file written by a
 * Python script that knows the same format, or a byte string put together with Entry and Packed,
 * whose fields can then declare wrong values. Extract hands such bytes to the extraction in
 * memory, while LoadSkinFromFile and UnpackSkinFile are reached through files in the fixture's
 * folder. The fixture also records message boxes instead of showing them, and TearDown undoes
 * both. Tests that call the script need python3 on the path.
 */
#include "skin/core/skin_pack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "framework/rtl/sysutils.h"
#include "skin/core/message_dlg.h"
#include "skin/core/zlib_stream.h"
#include "tests/skin/core/skin_files.h"

namespace {

namespace fs = std::filesystem;
using namespace skin;
using qorvel::test::Entry;
using qorvel::test::Le32;
using qorvel::test::Packed;

// The second implementation of the format: a mistake made alike in the library's packer and
// unpacker would pass a plain round trip, but not a comparison with this script.
const std::string kTszTool = std::string(QORVEL_SOURCE_DIR) + "/tests/skin/core/tsz_tool.py";

// Gives an empty string for a file that can't be opened, so a comparison with "" does not prove
// that the file exists.
std::string ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The parent folder must exist already, as a failed open is not
// reported here.
void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Two lower-case digits a byte, high half first: 'K' is 0x4B and gives "4b". The loop variable is
// unsigned because a byte from 0x80 up could otherwise be negative and index before the digits.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// A short, comparable summary of a file's bytes: its size and a hash.
std::string Digest(const std::string& bytes) {
    // std::hash promises equal results just within one run of the program, so digests may be
    // compared with each other but not written into the test as constants.
    return std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
}

// Name -> digest of every file in a folder.
std::map<std::string, std::string> FolderContents(const fs::path& dir) {
    // Looks at the folder's own regular files and does not descend; a subfolder such as "sub.png"
    // leaves no trace in the map.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().filename().string()] = Digest(ReadFile(e.path()));
    return files;
}

// Copies the whole buffer from its start, wherever the stream's position is, and doesn't move that
// position.
std::string StreamText(fw::TMemoryStream* m) {
    return std::string(static_cast<const char*>(m->Memory()), static_cast<std::size_t>(m->Size()));
}

// Gives each test a temporary folder of its own and a recording message handler, so no test sees
// another's files or waits for a click.
class SkinPackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/skinpack-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        // The handler captures this fixture, so it must not stay installed after the test; the one
        // it replaces is kept for TearDown.
        previous_ = SetMessageDlgHandler(
            [this](const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int) {
                boxes_.push_back(msg);
                types_.push_back(type);
                EXPECT_EQ(buttons, MsgDlgButtons({mbOK}));
                return mrOk;
            });
    }
    void TearDown() override {
        // Put back before the fixture is destroyed, since the installed handler points into it.
        SetMessageDlgHandler(previous_);
        // With an error code remove_all reports a failed clean-up there instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Returns the raw status of std::system, which is 0 when the script ran and succeeded. The
    // arguments go to a shell, so callers put paths in single quotes themselves.
    int Tool(const std::string& args) {
        const std::string cmd = "python3 '" + kTszTool + "' " + args + " 2>/dev/null";
        return std::system(cmd.c_str());
    }
    std::string ToolOutput(const std::string& args) {
        // The script's output takes a detour through a file because std::system returns just a
        // status. The file is removed after reading, so it can't turn up in a later look at the
        // folder.
        const fs::path out = root_ / "tool-output.txt";
        EXPECT_EQ(Tool(args + " > '" + out.string() + "'"), 0);
        std::string s = ReadFile(out);
        fs::remove(out);
        return s;
    }

    // A skin folder: a description, images in several cases of extension, and files the packer skips.
    fs::path MakeSkinFolder(const std::string& name) {
        fs::path dir = root_ / name;
        // A folder whose name ends like an image, to show that the packer goes by file type as
        // well as by name. The call creates the skin folder itself on the way.
        fs::create_directories(dir / "sub.png");
        // A fixed seed gives the same bytes in every run. Such noise hardly compresses, so
        // glyph.png stays large when packed, while the 20000 equal bytes of Button.BMP shrink to
        // very little.
        std::mt19937 rng(5);
        std::string noise(70000, '\0');
        for (char& c : noise) c = static_cast<char>(rng());
        WriteFile(dir / "Options.dat", "[GLOBALINFO]\nVersion=7\n[BUTTON]\nCOLOR=  255\n");
        WriteFile(dir / "Button.BMP", std::string(20000, '\x11') + "BM");
        WriteFile(dir / "glyph.png", noise);
        WriteFile(dir / "Фон.jpg", std::string(300, 'j'));
        // A file of no bytes must survive as an entry of size 0 and come back as an empty file.
        WriteFile(dir / "empty.png", "");
        WriteFile(dir / "readme.txt", "not packed");
        WriteFile(dir / ".hidden.png", "skipped");
        return dir;
    }

    fs::path root_;
    // boxes_ and types_ grow together in the handler: the same index in both belongs to the same
    // message box.
    std::vector<std::string> boxes_;
    std::vector<TMsgDlgType> types_;
    TMessageDlgHandler previous_;
};

// Runs the extraction on bytes in memory. ExtractPackedData takes the pointer by reference and may
// reset it; when it throws, the exception passes through to the caller and what is left of the
// converter is freed.
std::unique_ptr<TmvSkinConvertor> Extract(const std::string& bytes, bool inflateImages = true) {
    auto sc = std::make_unique<TmvSkinConvertor>();
    sc->PackedData = std::make_unique<fw::TMemoryStream>();
    sc->PackedData->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    ExtractPackedData(sc, inflateImages);
    return sc;
}

std::string Bytes(fw::TMemoryStream* s) {
    return std::string(static_cast<const char*>(s->Memory()), static_cast<std::size_t>(s->Size()));
}

// ---------------------------------------------------------------------------------------------

TEST_F(SkinPackTest, ReadsAFileWrittenByTheIndependentScript) {
    const fs::path file = root_ / "script.tsz";
    // Entry names: the description in another case, a bitmap in upper case, Cyrillic (cp1251) and
    // an empty entry.
    ASSERT_EQ(
        Tool("build '" + file.string() + "' 'a.png=89504e47' 'options.DAT=" + Hex("[X]\nK=1\n") +
             "' 'B.BMP=" + Hex(std::string(5000, 'b')) + "' '\xD0\xA4\xD0\xBE\xD0\xBD.jpg=ffd8' 'zero.png='"),
        0);
    std::unique_ptr<TmvSkinConvertor> sc;
    LoadSkinFromFile(file.string(), sc, true);
    ASSERT_TRUE(sc);
    // Five entries were written, and the description is not counted as an image: 5 - 1 = 4.
    EXPECT_EQ(sc->ImageCount, 4);
    // With the images inflated at load, the packed bytes are no longer needed and are gone.
    EXPECT_FALSE(sc->PackedData);
    ASSERT_TRUE(sc->Options);
    EXPECT_EQ(StreamText(sc->Options.get()), "[X]\nK=1\n");
    ASSERT_EQ(sc->Files.size(), 4u);
    struct Expect {
        const char* name;
        bool bitmap;
        std::string data;
    };
    // The images keep the order of the file, with the description taken out. "B.BMP" shows that
    // the extension is matched whatever its case, and the Cyrillic name that cp1251 names arrive
    // as UTF-8.
    const Expect expected[] = {{"a.png", false, "\x89PNG"},
                               {"B.BMP", true, std::string(5000, 'b')},
                               {"\xD0\xA4\xD0\xBE\xD0\xBD.jpg", false, "\xFF\xD8"},
                               {"zero.png", false, ""}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sc->Files[i].Name, expected[i].name);
        EXPECT_EQ(sc->Files[i].IsBitmap, expected[i].bitmap);
        EXPECT_EQ(StreamText(sc->Files[i].Data.get()), expected[i].data);
        // A reader of the image starts at its first byte without having to rewind.
        EXPECT_EQ(sc->Files[i].Data->Position(), 0);
    }
}

TEST_F(SkinPackTest, FolderRoundTripsAgainstTheScriptBothWays) {
    const fs::path src = MakeSkinFolder("Skin");
    const auto original = FolderContents(src);

    // Packed here, read by the script.
    const fs::path ours = root_ / "ours.tsz";
    PackDir(src.string(), ours.string());
    const std::string listing = ToolOutput("list '" + ours.string() + "'");
    // Each line of the listing starts with the entry's name, ended by a tab; the rest of the line
    // is cut off.
    std::istringstream lines(listing);
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);) names.push_back(line.substr(0, line.find('\t')));
    // Patterns in order, names sorted within a pattern; other files, folders and hidden files skipped.
    const std::vector<std::string> order = {"Options.dat", "Button.BMP", "empty.png", "glyph.png", "Фон.jpg"};
    EXPECT_EQ(names, order);
    const fs::path byScript = root_ / "by-script";
    ASSERT_EQ(Tool("unpack '" + ours.string() + "' '" + byScript.string() + "'"), 0);
    // What must come out is the source folder less the two files the packer skips. The subfolder
    // needs no erasing, because FolderContents never listed it.
    auto expectedFiles = original;
    expectedFiles.erase("readme.txt");
    expectedFiles.erase(".hidden.png");
    EXPECT_EQ(FolderContents(byScript), expectedFiles);

    // Packed by the script, unpacked here.
    const fs::path theirs = root_ / "theirs.tsz";
    ASSERT_EQ(Tool("pack '" + src.string() + "' '" + theirs.string() + "'"), 0);
    const fs::path byLibrary = root_ / "by-library";
    UnpackSkinFile(theirs.string(), byLibrary.string());
    EXPECT_EQ(FolderContents(byLibrary), expectedFiles);
    EXPECT_TRUE(boxes_.empty());

    // And our own pair of routines.
    const fs::path again = root_ / "again";
    UnpackSkinFile(ours.string(), again.string());
    EXPECT_EQ(FolderContents(again), expectedFiles);
}

TEST_F(SkinPackTest, PathsWithBackslashesAndOtherCaseAreMapped) {
    const fs::path src = MakeSkinFolder("MixedCase");
    // Two differences at once: a backslash as separator and "mixedcase" for the folder
    // "MixedCase". The name is found on a file system that tells case apart only if both are
    // mapped.
    const std::string winStyle = root_.string() + "\\mixedcase";  // folder written in another case
    const fs::path out = root_ / "mapped.tsz";
    PackDir(winStyle, out.string());
    ASSERT_TRUE(fs::exists(out));
    std::unique_ptr<TmvSkinConvertor> sc;
    LoadSkinFromFile(root_.string() + "\\MAPPED.TSZ", sc, false);
    ASSERT_TRUE(sc);
    // Loaded without inflating the images, the converter keeps the packed bytes, from which they
    // can be inflated later.
    EXPECT_TRUE(sc->PackedData);
    EXPECT_EQ(sc->ImageCount, 4);
}

TEST_F(SkinPackTest, EmptyFolderCreatesNoFileAndMissingFileLoadsNothing) {
    fs::create_directories(root_ / "empty");
    // The folder holds a file, but none that the packer takes, so there is nothing to pack and no
    // output may appear.
    WriteFile(root_ / "empty" / "notes.txt", "x");
    PackDir((root_ / "empty").string(), (root_ / "empty.tsz").string());
    EXPECT_FALSE(fs::exists(root_ / "empty.tsz"));

    std::unique_ptr<TmvSkinConvertor> sc;
    LoadSkinFromFile((root_ / "missing.tsz").string(), sc, true);
    // A missing file is no error here: nothing is thrown and the pointer stays null, so callers
    // must test it.
    EXPECT_FALSE(sc);
}

TEST_F(SkinPackTest, NamesOutsideTheEntryCodePageAreRefused) {
    const fs::path dir = root_ / "Names";
    fs::create_directories(dir);
    WriteFile(dir / "Options.dat", "[A]");
    WriteFile(dir / "\u6F22\u5B57.png", "x");  // not representable in Windows-1251
    const fs::path out = root_ / "names.tsz";
    EXPECT_THROW(PackDir(dir.string(), out.string()), fw::EWriteError);
    // The refusal must not leave a partly written skin behind.
    EXPECT_FALSE(fs::exists(out));
}

// Packing refuses a description that names an image outside the skin, on every line the loader
// reads, whatever ends the lines; values before the first section are never read and pass.
TEST_F(SkinPackTest, ForeignImagesAreFoundOnEveryLineTheLoaderReads) {
    // The whole message is compared, so it must name the section, the key and the bare value: in
    // the case with control bytes, neither they nor the byte order mark may show up in it.
    const std::string refused =
        "Options.dat, [GLOBALINFO] MASTERBITMAP: image \"/abs/secret.bmp\" names a file by an absolute "
        "path; the skin is not packed";
    struct Case {
        const char* what;
        std::string description;
        bool packed;
    };
    const Case cases[] = {
        {"LF", "[GLOBALINFO]\nVERSION=7\nMASTERBITMAP=/abs/secret.bmp\n", false},
        {"CR LF", "[GLOBALINFO]\r\nVERSION=7\r\nMASTERBITMAP=/abs/secret.bmp\r\n", false},
        {"CR alone", "[GLOBALINFO]\rVERSION=7\rMASTERBITMAP=/abs/secret.bmp\r", false},
        {"control bytes around", "\xEF\xBB\xBF[GLOBALINFO]\n\x01MASTERBITMAP\x01=\x01/abs/secret.bmp\x01\n",
         false},
        {"before any section", "MASTERBITMAP=/abs/secret.bmp\n[GLOBALINFO]\nVERSION=7\n", true},
    };
    // Numbers the cases so that each has its own folder and output. It is raised after its second
    // use, so both names share a number: Foreign0 goes with foreign0.tsz.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = root_ / ("Foreign" + std::to_string(n));
        const fs::path out = root_ / ("foreign" + std::to_string(n++) + ".tsz");
        fs::create_directories(dir);
        WriteFile(dir / "Options.dat", c.description);
        if (c.packed) {
            EXPECT_NO_THROW(PackDir(dir.string(), out.string()));
            EXPECT_TRUE(fs::exists(out));
            continue;
        }
        try {
            PackDir(dir.string(), out.string());
            // Reached when nothing was thrown. EXPECT_THROW would check the type alone, while the
            // message matters here too.
            ADD_FAILURE() << "packed";
        } catch (const fw::EWriteError& e) {
            EXPECT_EQ(e.Message(), refused);
        }
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(SkinPackTest, ZeroEntriesAndReusedConverter) {
    auto sc = Extract(Packed({}));
    // The count fits the number of entries less one for the description: five entries gave 4
    // above, and none gives -1. Code that loops over images should therefore go by Files.
    EXPECT_EQ(sc->ImageCount, -1);
    EXPECT_TRUE(sc->Files.empty());
    EXPECT_FALSE(sc->Options);

    // A converter given to LoadSkinFromFile is cleared first.
    const fs::path file = root_ / "one.tsz";
    WriteFile(file, Packed({Entry("x.png", "1")}));
    // If the converter were not cleared, the list would hold two images after the load, with this
    // one first.
    sc->Files.push_back(TmvImageItem{"stale.png", false, std::make_unique<fw::TMemoryStream>()});
    LoadSkinFromFile(file.string(), sc, false);
    ASSERT_EQ(sc->Files.size(), 1u);
    EXPECT_EQ(sc->Files[0].Name, "x.png");
}

TEST_F(SkinPackTest, WrongMagicFreesTheConverterAndRaises) {
    // One magic that differs in the case of its last letter, one cut short and one missing
    // altogether; a short read must end in the same message as a wrong magic.
    for (const std::string& bytes : {std::string("TSZF") + Le32(0), std::string("TS"), std::string()}) {
        auto sc = std::make_unique<TmvSkinConvertor>();
        sc->PackedData = std::make_unique<fw::TMemoryStream>();
        sc->PackedData->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        try {
            ExtractPackedData(sc);
            ADD_FAILURE();
        } catch (const fw::Exception& e) {
            EXPECT_EQ(e.Message(), "Loaded data is not a packed Tessaly file");
            // The exact class is checked, because catching by reference would accept a derived
            // exception as well.
            EXPECT_EQ(e.ClassType(), fw::Exception::StaticClass());
        }
        // The caller's pointer is reset before the exception leaves, so there is no half-filled
        // converter to use by mistake.
        EXPECT_FALSE(sc);
    }
}

TEST_F(SkinPackTest, HostileHeadersAreRefusedBeforeAllocating) {
    const std::string good = Entry("a.png", "abc");
    struct Case {
        const char* what;
        std::string bytes;
        bool readError;  // else the decompression error with code -3
    };
    // Which error comes depends on how the value is wrong. "abc" declared as 4 bytes runs out
    // after 3 and is a read error, while "abcdef" declared as 3 has data left over and is a
    // decompression error. Negative counts and lengths give the decompression error too.
    const Case cases[] = {
        {"count beyond the data", Packed({good}, 0x7FFFFFFF), true},
        {"negative count", Packed({good}, -5), false},
        {"name length beyond the data", "TSzf" + Le32(1) + Le32(0x7FFFFFF0) + "a.png", true},
        {"negative name length", "TSzf" + Le32(1) + Le32(-1) + std::string(20, 'x'), false},
        {"huge size", Packed({Entry("a.png", "abc", 0x7FFFFFFF)}), false},
        {"negative size", Packed({Entry("a.png", "abc", -2)}), false},
        {"size larger than the stream", Packed({Entry("a.png", "abc", 4)}), true},
        {"size smaller than the stream", Packed({Entry("a.png", "abcdef", 3)}), false},
        {"garbage instead of a zlib stream",
         "TSzf" + Le32(1) + Le32(1) + "a" + Le32(3) + std::string(30, 'Q'), false},
    };
    // An exception of any other type is not caught here and fails the test.
    for (const Case& c : cases) {
        try {
            Extract(c.bytes);
            ADD_FAILURE() << c.what;
        } catch (const EZDecompressionError& e) {
            EXPECT_FALSE(c.readError) << c.what;
            EXPECT_EQ(e.ErrorCode(), -3) << c.what;
        } catch (const fw::EReadError& e) {
            EXPECT_TRUE(c.readError) << c.what << ": " << e.Message();
            // Once the entry's name is known, the message names it.
            EXPECT_TRUE(e.Message() == "Stream read error" ||
                        e.Message() == "entry \"a.png\": Stream read error")
                << e.Message();
        }
    }
}

TEST_F(SkinPackTest, EveryTruncationIsRefused) {
    const std::string full = Packed(
        {Entry("Options.dat", "[A]\nB=1\n"), Entry("p.png", std::string(3000, 'p')), Entry("e.png", "")});
    // Both ways of extracting must notice the damage: images that are not kept still have to be
    // checked.
    for (const bool inflateImages : {true, false}) {
        ASSERT_NO_THROW(Extract(full, inflateImages));
        // Starts at 8 = 4 bytes of magic + 4 of count, so each cut falls among the entries. At 8
        // the count promises three entries and none follows; the last length lacks a single byte.
        for (std::size_t len = 8; len < full.size(); ++len) {
            EXPECT_THROW(Extract(full.substr(0, len), inflateImages), fw::Exception)
                << "length " << len << (inflateImages ? ", images kept" : ", images checked");
        }
    }
}

// Without inflating every image, the images that the description (read before them) names are
// kept as they are checked; the others are inflated when asked for, with the same bytes.
TEST_F(SkinPackTest, ImagesTheDescriptionNamesAreKeptTheOthersInflatedOnDemand) {
    // Different letters and lengths, so that an image delivered under the wrong name can't compare
    // equal.
    const std::string early(5000, 'e'), named(4000, 'n'), other(3000, 'o');
    auto sc = Extract(Packed({Entry("early.png", early), Entry("Options.dat", "[A]\nIMG=NAMED.PNG\n"),
                              Entry("named.png", named), Entry("other.png", other)}),
                      false);
    ASSERT_EQ(sc->Files.size(), 3u);
    EXPECT_EQ(sc->Files[0].Data, nullptr);  // before the description: checked, not kept
    // The description says NAMED.PNG and the entry is called named.png, so the names are matched
    // without regard to case.
    ASSERT_NE(sc->Files[1].Data, nullptr);
    EXPECT_EQ(Bytes(sc->Files[1].Data.get()), named);
    EXPECT_EQ(sc->Files[2].Data, nullptr);
    EXPECT_EQ(Bytes(EntryData(*sc, sc->Files[0])), early);
    EXPECT_EQ(Bytes(EntryData(*sc, sc->Files[2])), other);
    // Dropping frees the inflated copy even of a named image; the next EntryData inflates it
    // again, so a pointer obtained before the drop must not be used after it.
    DropEntryData(*sc);
    EXPECT_EQ(sc->Files[1].Data, nullptr);
    EXPECT_EQ(Bytes(EntryData(*sc, sc->Files[1])), named);
}

TEST_F(SkinPackTest, UnpackRefusesUnsafeNamesAndLeavesTheTargetAlone) {
    const fs::path dest = root_ / "dest";
    fs::create_directories(dest);
    WriteFile(dest / "Options.dat", "old description");
    // Besides steps upwards and absolute paths, the list has backslashes, a drive letter, a
    // control byte and the empty name; a backslash or a colon would be an ordinary character in a
    // Linux file name.
    const std::string unsafe[] = {
        "../evil.png",           "..", ".", "sub/evil.png", "..\\evil.png", "C:evil.png", "/tmp/evil.png", "",
        std::string("a\x01.png")};
    for (const std::string& name : unsafe) {
        EXPECT_FALSE(IsSafeEntryName(name)) << name;
        const fs::path file = root_ / "hostile.tsz";
        // The harmless description comes first, so an unpacker that wrote entries straight to the
        // target would have replaced the old one before it met the bad name.
        WriteFile(file, Packed({Entry("Options.dat", "new description"), Entry(name, "payload")}));
        EXPECT_THROW(UnpackSkinFile(file.string(), dest.string()), fw::Exception) << name;
        EXPECT_EQ(ReadFile(dest / "Options.dat"), "old description") << name;
        // This is where "../evil.png" would land when joined to the target folder.
        EXPECT_FALSE(fs::exists(root_ / "evil.png"));
        EXPECT_EQ(std::distance(fs::directory_iterator(dest), fs::directory_iterator()), 1) << name;
    }
    // Dots at the start, spaces and non-ASCII letters are accepted; "..x.png" is an ordinary name,
    // not a step upwards.
    for (const char* name : {"Options.dat", "a b.png", "..x.png", "Фон.bmp"})
        EXPECT_TRUE(IsSafeEntryName(name));
}

TEST_F(SkinPackTest, UnpackOfADamagedFileKeepsTheExistingSkin) {
    const fs::path dest = root_ / "keep";
    fs::create_directories(dest);
    WriteFile(dest / "Options.dat", "old description");
    WriteFile(dest / "a.png", "old image");
    const std::string full =
        Packed({Entry("Options.dat", "new description"), Entry("a.png", std::string(9000, 'n'))});
    const fs::path file = root_ / "damaged.tsz";
    // The cut falls in the image's compressed stream, while the description before it is intact;
    // even so, the description must not be replaced.
    WriteFile(file, full.substr(0, full.size() - 7));
    EXPECT_THROW(UnpackSkinFile(file.string(), dest.string()), fw::Exception);
    EXPECT_EQ(FolderContents(dest),
              (std::map<std::string, std::string>{{"Options.dat", Digest("old description")},
                                                  {"a.png", Digest("old image")}}));
    // No staging folder is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dest), fs::directory_iterator()), 2);

    // A complete file replaces the files, including one stored in another case.
    WriteFile(dest / "A.PNG.keep", "unrelated");
    // The old image now differs from the entry in case alone. After unpacking, a.png must be there
    // and A.PNG gone, while A.PNG.keep stays because it merely begins with that name.
    fs::rename(dest / "a.png", dest / "A.PNG");
    WriteFile(file, full);
    UnpackSkinFile(file.string(), dest.string());
    EXPECT_EQ(FolderContents(dest),
              (std::map<std::string, std::string>{{"Options.dat", Digest("new description")},
                                                  {"a.png", Digest(std::string(9000, 'n'))},
                                                  {"A.PNG.keep", Digest("unrelated")}}));
}

TEST_F(SkinPackTest, UnpackOfANonPackedFileShowsTheWarning) {
    const fs::path file = root_ / "plain.tsz";
    WriteFile(file, "PK\x03\x04 not a skin");
    const fs::path dest = root_ / "never";
    // Data without the magic is reported in a message box and the call returns normally, unlike a
    // damaged skin, which throws.
    UnpackSkinFile(file.string(), dest.string());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], file.string() + " is not packed Tessaly file");
    EXPECT_EQ(types_[0], mtWarning);
    EXPECT_FALSE(fs::exists(dest));  // a failed unpack leaves no target folder behind
}

// Names from a packed file reach the terminal: every byte that could control it is written out.
TEST(EscapeName, ControlBytesAndBrokenUtf8AreWrittenOut) {
    // Valid UTF-8 stays as it is, such as the three bytes of the euro sign; without the third,
    // both remaining bytes are written as \xNN. Valid encodings of control characters are written
    // out too. The backslash is doubled so that a name that really contains the text \x07 can't be
    // mistaken for one with the byte 7.
    const struct {
        std::string name, shown;
    } cases[] = {
        {"plain.png", "plain.png"},
        {"\xD0\xBA\xD0\xBE\xD1\x82.png", "\xD0\xBA\xD0\xBE\xD1\x82.png"},  // Cyrillic stays
        {"\x1B[31mred\x07", "\\x1B[31mred\\x07"},
        {"del\x7F", "del\\x7F"},
        {"back\\slash", "back\\\\slash"},
        {"csi\xC2\x9B", "csi\\xC2\\x9B"},                     // U+009B, the 8-bit CSI
        {"lone\x9B", "lone\\x9B"},                            // not UTF-8
        {"overlong\xE0\x80\x9B", "overlong\\xE0\\x80\\x9B"},  // ESC in three bytes
        {"cut\xE2\x82", "cut\\xE2\\x82"},
        {"high\xF5\x80\x80\x80", "high\\xF5\\x80\\x80\\x80"},
        {"euro\xE2\x82\xAC", "euro\xE2\x82\xAC"},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeName(c.name), c.shown) << c.shown;
}

}  // namespace
