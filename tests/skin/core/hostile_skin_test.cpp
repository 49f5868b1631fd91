// Skins from someone else: descriptions, packed files and image files built to stall or exhaust
// the loader. Each loads with the results a plain reading of the description gives, or is refused
// with an error that names where it broke; packed skins stay within their inflate budget.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/classes.h"
#include "skin/core/skin_manager.h"
#include "skin/core/skin_pack.h"
#include "skin/core/zlib_stream.h"
#include "tests/skin/core/skin_files.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace skin;
using qorvel::test::Entry;
using qorvel::test::Le32;
using qorvel::test::Packed;
using qorvel::test::TempFolder;

// An entry whose compressed bytes and declared size are given as they stand.
std::string RawEntry(const std::string& name, std::int32_t size, const std::string& compressed) {
    return Le32(static_cast<std::int32_t>(name.size())) + name + Le32(size) + compressed;
}

// The peak resident memory of this process since the last reset, in MB; -1 when the system does
// not tell it.
bool ResetPeakMemory() {
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
    f.flush();
    return static_cast<bool>(f);
}
long PeakMemoryMB() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    return -1;
}

class HostileSkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = SetSkinNoticeHandler([this](int, const std::string& text) { notices_.push_back(text); });
        sm_ = std::make_unique<TsSkinManager>(nullptr);
        sm_->SetSkinDirectory(dir_.Path());
    }
    void TearDown() override {
        sm_.reset();
        SetSkinNoticeHandler(previous_);
    }
    void LoadFolder(const std::string& options, const std::map<std::string, std::string>& files = {}) {
        dir_.Write("S/Options.dat", options);
        for (const auto& [file, bytes] : files) dir_.Write("S/" + file, bytes);
        sm_->SetSkinName("S");
    }
    void LoadPacked(const std::string& bytes) {
        dir_.Write("P.tsz", bytes);
        sm_->SetSkinName("P");
    }
    const TsGeneralData& Section(const std::string& name) {
        const int i = sm_->GetSkinIndex(name);
        EXPECT_GE(i, 0) << name;
        return sm_->Sections.at(static_cast<std::size_t>(i < 0 ? 0 : i));
    }
    std::string OnlyNotice() {
        EXPECT_EQ(notices_.size(), 1u);
        return notices_.empty() ? std::string() : notices_.back();
    }

    TempFolder dir_{"hostile"};
    std::unique_ptr<TsSkinManager> sm_;
    std::vector<std::string> notices_;
    TSkinNoticeHandler previous_;
};

// A chain of 800 sections, each inheriting from the next: every key travels the whole chain once.
TEST_F(HostileSkinTest, LongParentChainResolvesEveryKeyFromTheEnd) {
    constexpr int kChain = 800;
    std::ostringstream d;
    d << "[GLOBALINFO]\nVERSION=7\n";
    for (int i = 0; i < kChain; ++i) {
        d << "[S" << i << "]\n";
        if (i + 1 < kChain) d << "PARENTCLASS=S" << i + 1 << "\n";
        if (i == 400) d << "GLOW=7\nGRADIENTDATA=255;16711680;100;0;0\n";
        if (i == 10) d << "GLOW=-1\n";  // written as -1: inherited as if absent
    }
    d << "COLOR=$00FF00\nFONTCOLOR=$0000FF\nSTATES=1\n";  // the last section's own values
    // Two sections naming each other and one naming itself: the keys are absent.
    d << "[LOOPA]\nPARENTCLASS=LOOPB\n[LOOPB]\nPARENTCLASS=LOOPA\n[SELF]\nPARENTCLASS=SELF\n";
    LoadFolder(d.str());
    ASSERT_TRUE(notices_.empty()) << notices_[0];
    struct Case {
        const char* section;
        std::int32_t color, fontColor, glow, states;
        std::size_t gradientStops;
    };
    const Case cases[] = {
        {"S0", 0x00FF00, 0x0000FF, 7, 1, 1},   {"S10", 0x00FF00, 0x0000FF, 7, 1, 1},
        {"S400", 0x00FF00, 0x0000FF, 7, 1, 1}, {"S401", 0x00FF00, 0x0000FF, 0, 1, 0},
        {"S799", 0x00FF00, 0x0000FF, 0, 1, 0}, {"LOOPA", 0xFFFFFF, 0, 0, 4, 0},
        {"LOOPB", 0xFFFFFF, 0, 0, 4, 0},       {"SELF", 0xFFFFFF, 0, 0, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        const TsGeneralData& g = Section(c.section);
        EXPECT_EQ(g.Color, c.color);
        EXPECT_EQ(g.FontColor.Color, c.fontColor);
        EXPECT_EQ(g.Glow, c.glow);
        EXPECT_EQ(g.States, c.states);
        EXPECT_EQ(g.GradientArray.size(), c.gradientStops);
    }
}

// Many sections, one image each, and a long gradient: all read in one pass.
TEST_F(HostileSkinTest, ManySectionsAndALongGradientLoadCompletely) {
    constexpr int kSections = 16000;
    constexpr int kBands = 20000;
    std::ostringstream d;
    d << "[GLOBALINFO]\nVERSION=7\nMASTERBITMAP=M.BMP\n[GRAD]\nGRADIENTPERCENT=50\nGRADIENTDATA=";
    for (int i = 0; i < kBands; ++i) d << i << ";" << i + 1 << ";" << (i % 150) << ";0;0;";
    d << "\n";
    for (int i = 0; i < kSections; ++i)
        d << "[N" << i << "]\nPARENTCLASS=N" << (i + 1) % kSections
          << "\nBORDERSMASK=^0000 0000 0001 0001 0000 0000 0000 0000 1 0 0 0\n";
    LoadFolder(d.str(), {{"M.BMP", qorvel::test::Bmp24(1, 1, [](int, int) { return 0u; })}});
    ASSERT_TRUE(notices_.empty()) << notices_[0];
    EXPECT_EQ(sm_->Sections.size(), static_cast<std::size_t>(kSections + 2));
    EXPECT_EQ(sm_->GetSkinIndex("N15999"), kSections + 1);
    EXPECT_EQ(sm_->Masks.size(), static_cast<std::size_t>(kSections));
    // Each section's border is its own image, found through the index.
    EXPECT_EQ(Section("N12345").BorderIndex, 12345);
    EXPECT_EQ(sm_->GetMaskIndex(sm_->GetSkinIndex("N7"), "N7", "BORDERSMASK"), 7);
    const TsGradArray& g = Section("GRAD").GradientArray;
    ASSERT_EQ(g.size(), static_cast<std::size_t>(kBands));
    EXPECT_EQ(g[19999].Color1, 19999);
    EXPECT_EQ(g[19999].Color2, 20000);
    EXPECT_EQ(g[149].Percent, 100);  // 149 % 150 = 149, limited to 100
}

// Indexes every form needs are 16 bits: a skin beyond them is refused, naming where.
TEST_F(HostileSkinTest, MoreImagesOrSectionsThanIndexesCanHoldAreRefused) {
    std::ostringstream images;
    images << "[GLOBALINFO]\nVERSION=7\nMASTERBITMAP=M.BMP\n[MANY]\n";
    for (int i = 0; i <= 32767; ++i)
        images << "K" << i << "=^0000 0000 0001 0001 0000 0000 0000 0000 1 0 0 0\n";
    LoadFolder(images.str(), {{"M.BMP", qorvel::test::Bmp24(1, 1, [](int, int) { return 0u; })}});
    EXPECT_EQ(OnlyNotice(), "Options.dat, [MANY] K32767: a skin holds at most 32767 images");

    notices_.clear();
    std::ostringstream sections;
    for (int i = 0; i <= 32767; ++i) sections << "[X" << i << "]\n";
    LoadFolder(sections.str());
    EXPECT_EQ(OnlyNotice(), "Options.dat, [X32767]: a skin holds at most 32767 sections");

    // Far more sections, the skin's GLOBALINFO after them: refused the same way, for what lies
    // beyond the bound is not read.
    notices_.clear();
    for (int i = 32768; i < 100000; ++i) sections << "[X" << i << "]\n";
    sections << "[GLOBALINFO]\nVERSION=7\n";
    LoadFolder(sections.str());
    EXPECT_EQ(OnlyNotice(), "Options.dat, [X32767]: a skin holds at most 32767 sections");
}

// A PNG whose header claims 0xFFFFFFFF x 0xFFFFFFFF is skipped before any size is multiplied.
TEST_F(HostileSkinTest, HugeDeclaredImageSizesAreSkipped) {
    std::string png =
        "\x89PNG\r\n\x1a\n" + std::string("\0\0\0\x0dIHDR", 8) + "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF";
    png += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
    std::string bmp = "BM" + std::string(16, '\0') + Le32(-1) + Le32(INT32_MIN) + std::string(40, '\0');
    LoadFolder("[GLOBALINFO]\nVERSION=7\nMASTERBITMAP=HUGE.BMP\n[A]\nG=!HUGE.PNG!1!0!2\nB=!HUGE.BMP!1!0!2\n",
               {{"HUGE.PNG", png}, {"HUGE.BMP", bmp}});
    ASSERT_TRUE(notices_.empty()) << notices_[0];
    EXPECT_EQ(sm_->GetMaskIndex("A", "G"), -1);
    EXPECT_EQ(sm_->MasterBmp->Width(), 0);
}

// A FIFO in place of an image or the master bitmap would block an ordinary open for ever.
TEST_F(HostileSkinTest, AFifoNamedAsAnImageIsRefusedAtOnce) {
    for (const std::string options : {"[GLOBALINFO]\nVERSION=7\nMASTERBITMAP=PIPE.BMP\n",
                                      "[GLOBALINFO]\nVERSION=7\n[A]\nGLYPH=!PIPE.BMP!1!0!2\n"}) {
        SCOPED_TRACE(options);
        notices_.clear();
        TempFolder skins("fifo");
        sm_->SetSkinDirectory(skins.Path());
        skins.Write("S/Options.dat", options);
        ASSERT_EQ(::mkfifo(skins.File("S/PIPE.BMP").c_str(), 0600), 0);
        sm_->SetSkinName("S");
        const std::string notice = OnlyNotice();
        EXPECT_NE(notice.find("PIPE.BMP\". not a regular file"), std::string::npos) << notice;
        EXPECT_EQ(notice.rfind("Options.dat, [", 0), 0u) << notice;
    }
}

// A notice shows a file's name with its control characters escaped, the 8-bit ones (C1, two bytes
// in UTF-8) too: a name written to a terminal cannot send it a command.
TEST_F(HostileSkinTest, ControlCharactersOfAFileNameAreEscapedInTheNotice) {
    TempFolder skins("c1");
    sm_->SetSkinDirectory(skins.Path());
    skins.Write("S/Options.dat", "[GLOBALINFO]\nVERSION=7\n[A]\nGLYPH=!P\xC2\x9BIPE.BMP!1!0!2\n");
    ASSERT_EQ(::mkfifo(skins.File("S/P\xC2\x9BIPE.BMP").c_str(), 0600), 0);
    sm_->SetSkinName("S");
    const std::string notice = OnlyNotice();
    EXPECT_NE(notice.find("P\\xC2\\x9BIPE.BMP\". not a regular file"), std::string::npos) << notice;
    EXPECT_EQ(notice.find("\xC2\x9B"), std::string::npos) << "the raw bytes are not in the notice";
}

// A folder where an image should be is no image, as a missing file is: nothing is reported.
TEST_F(HostileSkinTest, AFolderNamedAsAnImageIsNoImage) {
    TempFolder skins("folder");
    sm_->SetSkinDirectory(skins.Path());
    skins.Write("S/Options.dat", "[GLOBALINFO]\nVERSION=7\n[A]\nGLYPH=!DIR.BMP!1!0!2\n");
    std::filesystem::create_directories(skins.File("S/DIR.BMP"));
    sm_->SetSkinName("S");
    EXPECT_TRUE(notices_.empty()) << notices_[0];
    EXPECT_EQ(sm_->GetMaskIndex("A", "GLYPH"), -1);
}

TEST_F(HostileSkinTest, PackedSkinsWithTwoEntriesOfOneNameAreRefused) {
    const std::string description = "[GLOBALINFO]\nVERSION=7\n[A]\nCOLOR=1\n";
    struct Case {
        const char* what;
        std::vector<std::string> entries;
        const char* notice;
    };
    const Case cases[] = {
        {"a second, empty description",
         {Entry("Options.dat", description), Entry("OPTIONS.DAT", "")},
         "entry \"OPTIONS.DAT\": a second entry of this name (a second skin description)"},
        {"one image twice in two cases",
         {Entry("a.png", "x"), Entry("Options.dat", description), Entry("A.PNG", "y")},
         "entry \"A.PNG\": a second entry of this name"},
        {"a name with terminal escape bytes",
         {Entry("\x1b[2Jx.png", "x"), Entry("\x1b[2JX.PNG", "y"), Entry("Options.dat", description)},
         "entry \"\\x1B[2JX.PNG\": a second entry of this name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notices_.clear();
        LoadPacked(Packed(c.entries));
        EXPECT_EQ(OnlyNotice(), c.notice);
    }
}

// Errors name the place they arise: the description's section and key, and the file or entry.
TEST_F(HostileSkinTest, ErrorsNameTheFileEntrySectionAndKey) {
    const std::string badPng = "\x89PNG\r\n\x1a\n" + std::string("\0\0\0\x0dIHDR", 8) +
                               std::string("\0\0\0\1\0\0\0\1\x08\x06\0\0\0", 13) + "CRC!";
    const std::string description = "[GLOBALINFO]\nVERSION=7\n[A]\nCOLOR=1\n[B]\nG=!BAD.PNG!1!0!2\n";
    const std::string crc = "Cannot load image. CRC error found in PNG file.";

    LoadFolder(description, {{"BAD.PNG", badPng}});
    EXPECT_EQ(OnlyNotice(), "Options.dat, [B] G: file \"" + dir_.File("S/BAD.PNG") + "\": " + crc);

    notices_.clear();
    LoadPacked(Packed({Entry("Options.dat", description), Entry("bad.png", badPng)}));
    EXPECT_EQ(OnlyNotice(), "Options.dat, [B] G: entry \"bad.png\": " + crc);

    notices_.clear();
    LoadFolder("[GLOBALINFO]\nVERSION=7\n[A]\nPARENTCLASS=B\n[B]\nHOTGRADIENTDATA=1;2;3;zz;0\n");
    EXPECT_EQ(OnlyNotice(), "Options.dat, [A] HOTGRADIENTDATA: 'zz' is not a valid integer value");

    notices_.clear();
    std::string damaged = ZCompressStr("some image bytes");
    damaged[damaged.size() / 2] ^= 0x55;
    LoadPacked(Packed({Entry("Options.dat", description), RawEntry("x.png", 16, damaged)}));
    EXPECT_EQ(OnlyNotice().rfind("entry \"x.png\": ", 0), 0u) << notices_[0];
}

// Three entries of 60 MB each (a few hundred kB packed): the third passes the inflate budget and
// is refused by name; the load never holds more than the budget, and unused entries are checked
// without being kept.
TEST_F(HostileSkinTest, PackedSkinBombsAreRefusedWithBoundedMemory) {
    constexpr std::int32_t kSize = 60 * 1024 * 1024;
    const std::string zeros = ZCompressStr(std::string(static_cast<std::size_t>(kSize), '\0'));
    const std::string description = "[GLOBALINFO]\nVERSION=7\n[A]\nCOLOR=1\n";
    const bool measured = ResetPeakMemory();
    const long before = PeakMemoryMB();

    LoadPacked(Packed({Entry("Options.dat", description), RawEntry("a.bmp", kSize, zeros),
                       RawEntry("b.bmp", kSize, zeros), RawEntry("c.bmp", kSize, zeros)}));
    EXPECT_EQ(OnlyNotice(), "entry \"c.bmp\": the packed skin inflates to more than 128 MB");

    // Two of them fit the budget; the description names neither, so neither is kept.
    notices_.clear();
    LoadPacked(Packed({Entry("Options.dat", description), RawEntry("a.bmp", kSize, zeros),
                       RawEntry("b.bmp", kSize, zeros)}));
    EXPECT_TRUE(notices_.empty()) << notices_[0];
    EXPECT_EQ(Section("A").Color, 1);
    if (measured && before > 0) {
        EXPECT_LT(PeakMemoryMB() - before, 50);
    }
}

// A skin reads only its own files: a name that leaves the skin's folder (a root, a drive letter,
// "..", a link to outside) is not read, with a notice that names the key; names inside, through a
// subfolder or a link that stays inside, load.
TEST_F(HostileSkinTest, ImagesOutsideTheSkinFolderAreNotRead) {
    namespace fs = std::filesystem;
    const std::string bmp = qorvel::test::Solid(9, 6, 0x112233);
    dir_.Write("SECRET.BMP", bmp);  // beside the skin's folder
    dir_.Write("SECRET.JPG", "not read either");
    dir_.Write("S/SUB/INNER.BMP", bmp);
    fs::create_symlink(dir_.File("SECRET.BMP"), dir_.File("S/LINK.BMP"));
    fs::create_symlink(dir_.File("S"), dir_.File("S/SUB/UP"));
    fs::create_symlink(dir_.File("S/SUB/INNER.BMP"), dir_.File("S/INSIDE.BMP"));
    const std::string absolute = "names a file by an absolute path";
    const std::string parent = "leaves the skin's folder through \"..\"";
    const std::string link = "is a link to a file outside the skin's folder";
    struct Case {
        const char* what;
        std::string section, key, value, name, why;
    };
    const Case cases[] = {
        {"absolute", "A", "G", "!" + dir_.File("SECRET.BMP") + "!1!0!2", dir_.File("SECRET.BMP"), absolute},
        {"drive letter", "A", "G", "!C:\\SECRET.BMP!1!0!2", "C:\\SECRET.BMP", absolute},
        {"parent", "A", "G", "!../SECRET.BMP!1!0!2", "../SECRET.BMP", parent},
        {"parent behind a subfolder", "A", "G", "!SUB\\..\\..\\SECRET.BMP!1!0!2", "SUB\\..\\..\\SECRET.BMP",
         parent},
        {"link", "A", "G", "!LINK.BMP!1!0!2", "LINK.BMP", link},
        {"link through a linked folder", "A", "G", "!SUB/UP/LINK.BMP!1!0!2", "SUB/UP/LINK.BMP", link},
        {"plain bitmap value", "A", "G", "../secret.bmp", "../SECRET.BMP", parent},
        {"master bitmap", "GLOBALINFO", "MASTERBITMAP", "../SECRET.BMP", "../SECRET.BMP", parent},
        {"texture", "A", "PATTERN", "../SECRET.JPG", "../SECRET.JPG", parent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notices_.clear();
        const std::string head = "[GLOBALINFO]\nVERSION=7\n";
        LoadFolder(c.section == "GLOBALINFO" ? head + c.key + "=" + c.value + "\n"
                                             : head + "[" + c.section + "]\n" + c.key + "=" + c.value + "\n");
        EXPECT_EQ(OnlyNotice(), "Options.dat, [" + c.section + "] " + c.key + ": image \"" +
                                    EscapeName(c.name) + "\" " + c.why + "; it is not read");
        EXPECT_EQ(sm_->GetMaskIndex(c.section, c.key), -1);
        EXPECT_EQ(sm_->MasterBmp->Width(), 0);
        EXPECT_TRUE(sm_->Patterns.empty());
    }

    notices_.clear();
    LoadFolder(
        "[GLOBALINFO]\nVERSION=7\n[A]\nG=!SUB/INNER.BMP!1!0!2\nH=!INSIDE.BMP!1!0!2\nI=!SUB/UP/"
        "INSIDE.BMP!1!0!2\n");
    EXPECT_TRUE(notices_.empty()) << notices_[0];
    for (const char* key : {"G", "H", "I"}) EXPECT_GE(sm_->GetMaskIndex("A", key), 0) << key;

    // A packed skin holds no files, but its names are judged alike.
    notices_.clear();
    LoadPacked(Packed(
        {Entry("Options.dat", "[GLOBALINFO]\nVERSION=7\n[A]\nG=!../A.BMP!1!0!2\n"), Entry("../A.BMP", bmp)}));
    EXPECT_EQ(OnlyNotice(), "Options.dat, [A] G: image \"../A.BMP\" " + parent + "; it is not read");
    EXPECT_EQ(sm_->GetMaskIndex("A", "G"), -1);
}

// A PNG whose header declares w x h pixels of 16 bits a sample while its image data holds `rows`
// rows (all zero): a few hundred bytes.
std::string ShortPng(std::uint32_t w, std::uint32_t h, std::uint32_t rows) {
    namespace png = qorvel::test::png;
    std::vector<std::uint8_t> bytes = png::Signature();
    png::AppendChunk(bytes, "IHDR", png::IHDRData(w, h, 16, 6, 0));
    const std::string data = ZCompressStr(std::string(rows * (1 + w * 8), '\0'));
    png::AppendChunk(bytes, "IDAT", std::vector<std::uint8_t>(data.begin(), data.end()));
    png::AppendChunk(bytes, "IEND", {});
    return std::string(bytes.begin(), bytes.end());
}

// The pixel budget of a skin is judged from the headers of all its images before any of them is
// decoded: five images of 2048 x 2048 (80 MB of pixels) are refused at once, none kept.
TEST_F(HostileSkinTest, ImagesBeyondThePixelBudgetAreRefusedBeforeAnyIsDecoded) {
    const std::string png = ShortPng(2048, 2048, 4);
    std::string description = "[GLOBALINFO]\nVERSION=7\n[A]\n";
    std::vector<std::string> entries;
    for (int i = 0; i < 5; ++i) {
        const std::string name = "I" + std::to_string(i) + ".PNG";
        description += "G" + std::to_string(i) + "=!" + name + "!1!0!2\n";
        entries.push_back(Entry(name, png));
    }
    entries.push_back(Entry("Options.dat", description));
    LoadPacked(Packed(entries));
    EXPECT_EQ(OnlyNotice(), "the skin's images take more than 48 MB");
    EXPECT_TRUE(sm_->Masks.empty());

    // The largest image that fits (4096 x 3072, 48 MB): the rows its image data holds are decoded,
    // the others keep the background.
    notices_.clear();
    LoadFolder("[GLOBALINFO]\nVERSION=7\n[A]\nG=!I0.PNG!1!0!2\n", {{"I0.PNG", ShortPng(4096, 3072, 4)}});
    EXPECT_TRUE(notices_.empty()) << notices_[0];
    const int g = sm_->GetMaskIndex("A", "G");
    ASSERT_GE(g, 0);
    EXPECT_EQ(sm_->MaskAt(g)->Bmp->Width(), 4096);
}

// A skin refused while another is shown leaves the one shown whole: its images and its sections
// come back together, never the refused skin's first images beside the shown skin's sections. If
// the shown skin cannot be read again either, the windows get the platform's look.
TEST_F(HostileSkinTest, RefusedSkinLeavesTheShownSkinWhole) {
    std::string beyond = "[GLOBALINFO]\nVERSION=7\n[A]\n";
    std::map<std::string, std::string> pictures;
    for (int i = 0; i < 5; ++i) {
        const std::string name = "I" + std::to_string(i) + ".PNG";
        beyond += "G" + std::to_string(i) + "=!" + name + "!1!0!2\n";
        pictures[name] = ShortPng(2048, 2048, 4);
    }
    LoadFolder("[GLOBALINFO]\nVERSION=7\n[A]\nCOLOR=$00FF00\nG0=!SHOWN.PNG!1!0!2\n",
               {{"SHOWN.PNG", ShortPng(6, 3, 3)}});
    ASSERT_TRUE(notices_.empty()) << notices_[0];
    ASSERT_TRUE(sm_->SkinGlobals()->SkinActive);

    std::vector<std::string> packed{Entry("Options.dat", beyond)};
    for (const auto& [name, bytes] : pictures) packed.push_back(Entry(name, bytes));
    dir_.Write("P.tsz", Packed(packed));
    sm_->SetSkinName("P");
    EXPECT_EQ(OnlyNotice(), "the skin's images take more than 48 MB");
    EXPECT_EQ(sm_->SkinName(), "S");
    EXPECT_TRUE(sm_->SkinGlobals()->SkinActive);
    EXPECT_EQ(Section("A").Color, 0x00FF00);
    const int g = sm_->GetMaskIndex("A", "G0");
    ASSERT_GE(g, 0);
    ASSERT_TRUE(sm_->MaskAt(g)->Bmp);
    EXPECT_EQ(sm_->MaskAt(g)->Bmp->Width(), 6);

    // The shown skin's files were replaced meanwhile by ones that are refused too.
    notices_.clear();
    dir_.Write("S/Options.dat", beyond);
    for (const auto& [name, bytes] : pictures) dir_.Write("S/" + name, bytes);
    sm_->SetSkinName("P");
    EXPECT_EQ(notices_, (std::vector<std::string>{"the skin's images take more than 48 MB",
                                                  "the skin's images take more than 48 MB"}));
    EXPECT_FALSE(sm_->SkinGlobals()->SkinActive);
    EXPECT_FALSE(sm_->Active());
}

}  // namespace
