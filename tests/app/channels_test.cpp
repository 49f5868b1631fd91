// Channel records, status tables, defaults, number texts, the factory number and the
// configuration file.
#include "app/channels.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "app/state.h"
#include "framework/rtl/sysutils.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using TempDir = qorvel::test::TempFolder;

// Gives an empty vector when the file can't be opened, so a missing file shows up in the callers
// as a wrong size or content, not as an error of its own.
std::vector<std::uint8_t> ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The stream is flushed and closed on return, so a test may load the
// file at once.
void WriteAll(const std::string& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(StatusTables, CodesAndListPositionsPairUp) {
    struct Case {
        app::StatusCodes table;
        int code;
        int index;
    };
    // Index -1 means that the table lacks the code: 0x01 stands at position 1 for water but is
    // absent from the main table. 0x140 must be compared whole, since cut to one byte it would
    // become 0x40.
    for (const Case& c : std::vector<Case>{{app::StatusCodesMain, 0x40, 2},
                                           {app::StatusCodesMain, 0x01, -1},
                                           {app::StatusCodesWater, 0x01, 1},
                                           {app::StatusCodesVapourPressure, 0x10, 4},
                                           {app::StatusCodesDUT, 0x08, 2},
                                           {app::StatusCodesDT, 0x80, 5},
                                           {app::StatusCodesDP, 0x04, 3},
                                           {app::StatusCodesDD, 0x10, 4},
                                           {app::StatusCodesDZO, 0x10, -1},
                                           {app::StatusCodesDZO, 0x140, -1}}) {
        EXPECT_EQ(app::CodeToIndex(c.table, c.code), c.index) << c.code;
        // The way back is checked only for codes that were found. The fallback 0x99 is none of the
        // codes above, so an answer that merely returned the fallback would fail.
        if (c.index >= 0) {
            EXPECT_EQ(app::IndexToCode(c.table, c.index, 0x99), c.code);
        }
    }
    // The empty last item of a list, and no selection, keep the field's code; nothing past the table is read.
    EXPECT_EQ(app::IndexToCode(app::StatusCodesMain, 4, 0x80), 0x80);
    EXPECT_EQ(app::IndexToCode(app::StatusCodesMain, -1, 0x02), 0x02);
    // The vapour pressure list has seven codes, at positions 0 to 6, so 7 is the first position
    // past the end.
    EXPECT_EQ(app::IndexToCode(app::StatusCodesVapourPressure, 7, 0x10), 0x10);
    EXPECT_EQ(app::ValueStatusCodes(app::pvWaterLevel).size(), 5u);
    EXPECT_EQ(app::ValueStatusCodes(app::pvVapourPressure).size(), 7u);
    EXPECT_EQ(app::ValueStatusCodes(app::pvDensity).size(), 4u);
}

TEST(FloatToText2, FixedTwoDecimalsTenDigitsTiesAwayFromZero) {
    struct Case {
        double value;
        const char* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Two decimals are kept only as far as ten significant digits allow. 123456789.125 has nine
    // digits before the point, so it rounds to one decimal, 123456789.1, and is padded to
    // 123456789.10. 9999999999.5 rounds up to eleven digits and changes to the exponent form,
    // where trailing zeros are dropped. Ties such as 0.125 are exact in binary and round away from
    // zero, while 2.675 is stored just below the tie. A negative value that rounds to zero loses
    // its sign.
    for (const Case& c : std::vector<Case>{
             {679.8f, "679.80"},
             {-19.23f, "-19.23"},
             {0.7655f * 1000.0, "765.50"},
             {0.125, "0.13"},
             {-0.125, "-0.13"},
             {0.375, "0.38"},
             {9.875, "9.88"},
             {2.675, "2.67"},  // 2.67499999... in binary
             {1.005, "1.00"},
             {0.005, "0.01"},  // 0.005000000000000000104
             {0.0625, "0.06"},
             {0.0, "0.00"},
             {-0.0, "0.00"},
             {-0.001, "0.00"},
             {0.004, "0.00"},
             {99.995, "100.00"},  // 99.99500000000000455
             {0.285, "0.28"},     // 0.28499999999999998
             {999.9999, "1000.00"},
             {29780.0f, "29780.00"},
             {12345678.125, "12345678.13"},
             {123456789.125, "123456789.10"},
             {1234567890.125, "1234567890.00"},
             {9999999999.5, "1E10"},
             {12345678901.0, "1.23456789E10"},
             {-1e15, "-1E15"},
             {nan, "NAN"},
             {inf, "INF"},
             {-inf, "-INF"},
         }) {
        EXPECT_EQ(app::FloatToText2(c.value), c.text) << c.value;
    }
}

TEST(Defaults, NewChannelAndSensorValues) {
    const app::TPPPParams p = app::DefaultPPP();
    const std::uint8_t reserved[4] = {1, 1, 0, 0};
    EXPECT_EQ(std::memcmp(p.Reserved, reserved, 4), 0);
    const float values[12] = {679.8f,  1206.44f, 1504.45f, 0.7684f, -19.23f, 25.0f,
                              0.7578f, 18.3f,    0.0248f,  -28.9f,  258.2f,  29780.0f};
    for (int k = 0; k < 12; ++k) {
        // Exact comparison is right here: the expected numbers are float literals too, so both
        // sides should have been rounded in the same way.
        EXPECT_EQ(p.Values[k].Value, values[k]) << k;
        EXPECT_EQ(p.Values[k].State, 0);
    }
    EXPECT_EQ(app::GetFactoryNumber(p), "");
    EXPECT_EQ(p.Version, 99);
    EXPECT_EQ(p.DUTLevel, 239);
    EXPECT_EQ(p.DUTTemperature, -100);
    EXPECT_EQ(p.Offset, 8);
    EXPECT_EQ(app::DefaultDT(4).No, 4);
    EXPECT_EQ(app::DefaultDT(4).Height, 25);
    EXPECT_EQ(app::DefaultDT(4).Enabled, 1);
    EXPECT_EQ(app::FloatToText2(app::DefaultDP(0).Density * 1000.0), "765.50");
    EXPECT_EQ(app::FloatToText2(app::DefaultDP(0).Height), "35.60");
    // The f suffix matters: 24.4 as a double differs from the nearest float, and the stored field
    // would then compare unequal.
    EXPECT_EQ(app::DefaultDD(8).Pressure, 24.4f);
    EXPECT_EQ(app::DefaultDZO(2).Concentration, 24.3f);
    EXPECT_EQ(app::DefaultDZO(2).Kind, 0);
}

TEST(FactoryNumber, StoredAsWindows1251AndReadAsAtMostEightBytes) {
    app::TPPPParams p{};
    // Filled with x first, so that bytes the setter fails to clear after a short number show up in
    // the comparison of all eight.
    std::memset(p.FactoryNumber, 'x', sizeof(p.FactoryNumber));
    app::SetFactoryNumber(p, "12345");
    // The explicit length 8 keeps the NULs; built from the literal alone, the string would end
    // after the 5.
    EXPECT_EQ(std::string(p.FactoryNumber, 8), std::string("12345\0\0\0", 8));
    app::SetFactoryNumber(p, "АБ№1234567");  // at most five characters, one byte each
    // Ten characters are cut to five: C0, C1 and B9 for the first three, then 31 and 32 for the
    // digits. The source text is UTF-8, where those first three take seven bytes, so the cut has
    // to count characters, not bytes.
    EXPECT_EQ(std::string(p.FactoryNumber, 8), std::string("\xC0\xC1\xB9\x31\x32\0\0\0", 8));
    EXPECT_EQ(app::GetFactoryNumber(p), "АБ№12");
    app::SetFactoryNumber(p, "日本");
    EXPECT_EQ(app::GetFactoryNumber(p), "??");
    std::memcpy(p.FactoryNumber, "ABCDEFGH", 8);  // no NUL in a loaded record
    EXPECT_EQ(app::GetFactoryNumber(p), "ABCDEFGH");
}

TEST(Cp1251, AgreesWithPythonsCodec) {
    // Python's own code-page table is the oracle: every byte 0x80..0xFF and back.
    char path[] = "/tmp/qorvel-cp1251-XXXXXX";
    // Creates the file and writes its unique name over the X's in path. Only the name is used
    // afterwards; Python opens the file again by itself.
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const std::string cmd = std::string(
                                "python3 -c \"import sys; "
                                "open(sys.argv[1],'w',encoding='utf-8').write("
                                "''.join(bytes([b]).decode('cp1251',errors='replace').replace('\\ufffd','?') "
                                "for b in range(128,256)))\" ") +
                            path;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(path, std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ::unlink(path);
    std::string upper;
    for (int b = 128; b < 256; ++b) upper.push_back(static_cast<char>(b));
    EXPECT_EQ(fw::Cp1251ToUtf8(upper), expected);
    std::string back = upper;
    // This byte can't survive the round trip: it became a question mark on the way to UTF-8 and
    // comes back as 0x3F. Its place in the string is 0x98 - 0x80 = 24.
    back[0x98 - 0x80] = '?';  // the one unassigned byte
    EXPECT_EQ(fw::Utf8ToCp1251(expected), back);
    EXPECT_EQ(fw::Utf8ToCp1251("ok\xC3"), "ok?");            // cut sequence
    EXPECT_EQ(fw::Utf8ToCp1251("\x80Я"), "?\xDF");           // stray continuation byte
    EXPECT_EQ(fw::Utf8ToCp1251("\xC0\xAF"), "??");           // overlong form: each invalid byte
    // Four bytes that form one valid character give one question mark, while the two invalid bytes
    // above give one each.
    EXPECT_EQ(fw::Utf8ToCp1251("\xF0\x9F\x98\x80!"), "?!");  // outside the code page
}

class ConfigurationFileTest : public ::testing::Test {
protected:
    // The tests work on the global app::Channels and app::ConfFileName, so the state is reset on
    // both sides of each test and nothing passes from one to the next.
    void SetUp() override { app::ResetModuleState(); }
    void TearDown() override { app::ResetModuleState(); }
    TempDir dir;
};

// The values conf_fixture.py writes, computed here the same way.
void ExpectFixtureRecord(int i) {
    // Adds the record's index to every failure below, which would otherwise not tell which record
    // was wrong.
    SCOPED_TRACE(i);
    const app::TChannelRec& r = app::Channels[i];
    // The states are taken from these lists in turn, shifted by the record. Record 3 at k = 2 has
    // main[(3 + 2) % 4] = main[1] = 0x02.
    const std::uint8_t main[] = {0x00, 0x02, 0x40, 0x80};
    const std::uint8_t dut[] = {0x00, 0x02, 0x08, 0x40, 0x80};
    const std::uint8_t dt[] = {0x00, 0x02, 0x04, 0x08, 0x40, 0x80};
    const std::uint8_t dp[] = {0x00, 0x01, 0x02, 0x04, 0x40, 0x80};
    const std::uint8_t dd[] = {0x00, 0x02, 0x04, 0x08, 0x10, 0x40, 0x80};
    const std::uint8_t dzo[] = {0x00, 0x02, 0x04, 0x08, 0x40, 0x80};
    // Records from 40 on have number 0, an empty slot, but their other fields are filled and must
    // load all the same.
    EXPECT_EQ(r.Number, i < 40 ? i + 1 : 0);
    EXPECT_EQ(r.Index, i);
    EXPECT_EQ(r.ChannelType, (std::vector<int>{-1, 0, 1, 2})[static_cast<std::size_t>(i % 4)]);
    EXPECT_EQ(r.Connected, i % 2);
    EXPECT_EQ(r.PhysConnected, (i / 2) % 2);
    // Record 39 stores 30, more than the 21 that DTCountOf allows, and record 38 a negative
    // DPCount. Both must load unchanged here; the test that calls this checks the clamping.
    EXPECT_EQ(r.DTCount, i == 39 ? 30 : i % 22);
    EXPECT_EQ(r.DPCount, i == 38 ? -2 : i % 6);
    EXPECT_EQ(r.DZOCount, (i + 1) % 6);
    EXPECT_EQ(r.DDCount, i % 10);
    const app::TPPPParams& p = r.PPP;
    EXPECT_EQ(p.Reserved[0], 1);
    EXPECT_EQ(p.Reserved[1], 1);
    EXPECT_EQ(p.Reserved[2], i);
    EXPECT_EQ(p.Reserved[3], 0xFF - i);
    EXPECT_EQ(p.ProbeLength, 1000.5f + static_cast<float>(i));
    char factory[16];
    std::snprintf(factory, sizeof(factory), "N%04d", i);
    // Record 5 fills all eight bytes without a closing NUL; the others have five characters, such
    // as N0007.
    EXPECT_EQ(app::GetFactoryNumber(p), i == 5 ? std::string("ABCDEFGH") : std::string(factory));
    EXPECT_EQ(p.Product, i % 11);
    EXPECT_EQ(p.Version, 100 + i);
    for (int k = 0; k < 12; ++k) {
        // A quarter is exact in binary, so these values fit a float without rounding and can be
        // compared for equality: record 2 at k = 3 holds 203.25.
        EXPECT_EQ(p.Values[k].Value, static_cast<float>(i * 100 + k + 0.25)) << k;
        EXPECT_EQ(p.Values[k].State, main[(i + k) % 4]) << k;
    }
    EXPECT_EQ(p.DUTLevel, 200 + i);
    EXPECT_EQ(p.DUTTemperature, -10 * i);
    EXPECT_EQ(p.DUTState, dut[i % 5]);
    EXPECT_EQ(p.Reserved2[0], i == 3 ? 1 : 0);
    EXPECT_EQ(p.Reserved2[2], i == 3 ? 3 : 0);
    EXPECT_EQ(p.Offset, i - 20);
    for (int j = 0; j < app::kMaxDT; ++j) {
        const app::TDTRec& s = r.DT[j];
        EXPECT_EQ(s.No, j + 1);
        EXPECT_EQ(s.Enabled, (i + j) % 2);
        EXPECT_EQ(s.Temperature, static_cast<float>(-40 + i + j * 0.5));
        EXPECT_EQ(s.State, dt[(i + j) % 6]);
        EXPECT_EQ(s.Height, i * 10 + j);
        // Set at position 20 only, which shows that Height and HeightHigh load as separate fields.
        EXPECT_EQ(s.HeightHigh, j == 20 ? 0x1234 : 0);
    }
    for (int j = 0; j < app::kMaxDP; ++j) {
        const app::TDPRec& s = r.DP[j];
        EXPECT_EQ(s.No, j + 1);
        EXPECT_EQ(s.Enabled, 1);
        EXPECT_EQ(s.Density, static_cast<float>(0.5 + j * 0.125));
        EXPECT_EQ(s.Temperature, static_cast<float>(i - j * 0.25));
        EXPECT_EQ(s.Height, static_cast<float>(10.5 + i + j));
        EXPECT_EQ(s.State, dp[(i + j) % 6]);
    }
    for (int j = 0; j < app::kMaxDD; ++j) {
        const app::TDDRec& s = r.DD[j];
        // DD and DZO sensors are numbered from 0 in the fixture, DT and DP sensors from 1.
        EXPECT_EQ(s.No, j);
        EXPECT_EQ(s.Enabled, 1);
        EXPECT_EQ(s.Pressure, static_cast<float>(100 + i + j * 0.5));
        EXPECT_EQ(s.State, dd[(i + j) % 7]);
    }
    for (int j = 0; j < app::kMaxDZO; ++j) {
        const app::TDZORec& s = r.DZO[j];
        EXPECT_EQ(s.No, j);
        EXPECT_EQ(s.Enabled, 1);
        EXPECT_EQ(s.Kind, (i + j) % 2);
        EXPECT_EQ(s.Concentration, static_cast<float>(10 * j + 0.5));
        EXPECT_EQ(s.State, dzo[(i + j) % 6]);
    }
}

TEST_F(ConfigurationFileTest, FileWrittenIndependentlyLoadsFieldByFieldAndSavesBackIdentical) {
    const std::string fixture = dir.File("fixture.dat");
    const std::string cmd =
        std::string("python3 ") + QORVEL_SOURCE_DIR + "/tests/app/conf_fixture.py " + fixture;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::vector<std::uint8_t> original = ReadAll(fixture);
    // 64 records of 932 bytes each.
    ASSERT_EQ(original.size(), 59648u);

    EXPECT_EQ(app::LoadConfiguration(fixture), 59648);
    for (int i = 0; i < app::kChannelCount; ++i) ExpectFixtureRecord(i);
    // Counts beyond the arrays are kept as stored but used clamped.
    EXPECT_EQ(app::DTCountOf(app::Channels[39]), 21);
    // The stored -2 counts as 0, so a loop over the sensors doesn't run.
    EXPECT_EQ(app::DPCountOf(app::Channels[38]), 0);

    const std::string saved = dir.File("saved.dat");
    ASSERT_TRUE(app::SaveConfiguration(saved));
    EXPECT_EQ(app::ConfFileName, saved);
    // Identical bytes also prove that saving writes the odd counts 30 and -2 and the reserved
    // bytes as they were loaded, without clamping or clearing them.
    EXPECT_EQ(ReadAll(saved), original);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST_F(ConfigurationFileTest, ShortLongAndMissingFiles) {
    std::vector<std::uint8_t> bytes(100);
    // The values run from 1 to 100, none of them zero, so the loaded part can be told from the
    // zeros expected after it. The first eight bytes are then set to a number and index that fit
    // position 0; otherwise loading would repair them and the comparison with the image would
    // fail.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
    bytes[0] = 1;  // Number 1 at position 0
    bytes[1] = bytes[2] = bytes[3] = 0;
    bytes[4] = bytes[5] = bytes[6] = bytes[7] = 0;  // Index 0
    WriteAll(dir.File("short.dat"), bytes);
    EXPECT_EQ(app::LoadConfiguration(dir.File("short.dat")), 100);
    const auto* image = reinterpret_cast<const std::uint8_t*>(app::Channels);
    EXPECT_EQ(std::vector<std::uint8_t>(image, image + 100), bytes);
    // ASSERT stops at the first wrong byte instead of reporting tens of thousands.
    for (std::size_t i = 100; i < app::kConfigurationSize; ++i) ASSERT_EQ(image[i], 0) << i;

    std::vector<std::uint8_t> longer(app::kConfigurationSize + 1000, 0);
    // Marks the first byte past the configuration. The load must return 59648, the part it uses,
    // not the length of the file.
    longer[app::kConfigurationSize] = 0x77;
    WriteAll(dir.File("long.dat"), longer);
    EXPECT_EQ(app::LoadConfiguration(dir.File("long.dat")), 59648);

    // Set to nonzero so that a failed load that cleared the array would be noticed.
    app::Channels[0].Number = 1;
    app::Channels[0].Connected = 1;
    EXPECT_EQ(app::LoadConfiguration(dir.File("missing.dat")), -1);
    EXPECT_EQ(app::Channels[0].Connected, 1);                    // untouched
    EXPECT_EQ(app::LoadConfiguration(dir.path().string()), -1);  // a folder
    EXPECT_EQ(app::Channels[0].Connected, 1);
}

TEST_F(ConfigurationFileTest, ChannelNumbersAreRepairedToTheirPositions) {
    std::vector<std::uint8_t> bytes(app::kConfigurationSize, 0);
    // Writes a four-byte integer into a record of 932 bytes, Number at offset 0 and Index at 4.
    // put(2, 4, 40) fills bytes 1868 to 1871.
    auto put = [&](int record, int field, std::int32_t v) {
        std::memcpy(&bytes[record * 932 + field], &v, 4);
    };
    put(0, 0, 1);  // fine
    put(0, 4, 0);
    put(1, 0, 7);  // wrong number
    put(1, 4, 1);
    put(2, 0, 3);  // wrong index
    put(2, 4, 40);
    put(5, 0, 0);  // empty slot keeps its bytes
    put(5, 4, 99);
    WriteAll(dir.File("numbers.dat"), bytes);
    ASSERT_EQ(app::LoadConfiguration(dir.File("numbers.dat")), 59648);
    // The position decides: record 1 gets Number 2 and Index 1 whatever the file said. A Number of
    // 0 marks an empty slot, which is left alone, so record 5 keeps its Index 99.
    EXPECT_EQ(app::Channels[1].Number, 2);
    EXPECT_EQ(app::Channels[1].Index, 1);
    EXPECT_EQ(app::Channels[2].Number, 3);
    EXPECT_EQ(app::Channels[2].Index, 2);
    EXPECT_EQ(app::Channels[5].Number, 0);
    EXPECT_EQ(app::Channels[5].Index, 99);
}

TEST_F(ConfigurationFileTest, SavingAnEmptyArrayAndFailedSaves) {
    const std::string file = dir.File("empty.dat");
    ASSERT_TRUE(app::SaveConfiguration(file));
    EXPECT_EQ(ReadAll(file), std::vector<std::uint8_t>(59648, 0));

    // Overwriting keeps the file whole; a failure leaves it and the name as they were.
    app::Channels[0].Number = 1;
    ASSERT_TRUE(app::SaveConfiguration(file));
    EXPECT_EQ(ReadAll(file)[0], 1);
    EXPECT_FALSE(app::SaveConfiguration(dir.File("no-such-folder/conf.dat")));
    // The name changes only after a successful save, so it still points to the last file written.
    EXPECT_EQ(app::ConfFileName, file);
    fs::create_directory(dir.File("folder"));
    EXPECT_FALSE(app::SaveConfiguration(dir.File("folder")));
    EXPECT_EQ(app::ConfFileName, file);
    EXPECT_TRUE(fs::is_directory(dir.File("folder")));
    EXPECT_FALSE(app::SaveConfiguration(""));
    // Just empty.dat and the folder: the failed saves must not leave a temporary file behind
    // either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

}  // namespace
