/*
 * Checks the UTF-8 helpers with tables of exact bytes and then with random input. Decoding sets
 * the rule for bad bytes, and counting, indexing and cutting must step through a string in the
 * same way, so the tests compare them with one another as well as with fixed answers. The last
 * test writes random samples to a file, has Python decode them and compares the results line by
 * line, so it needs python3 on the machine.
 */
#include "platform/sys/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

using namespace win;

// The bytes are a std::string built with an explicit length where they contain a zero, so nothing
// is cut off at it.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u32string cps;
};

// Bad bytes: the longest start of a well-formed sequence gives one U+FFFD, then decoding goes on.
TEST(Utf8, DecodesByOneRuleForBadBytes) {
    const char32_t R = utf8::kReplacement;
    // Some literals are split because a hex escape takes in every hex digit after it: "\x98a"
    // would be read as one escape. As an example of the rule, ED may be followed only by 80 to 9F,
    // so in ED A0 80 the ED stands alone and the other two are strays, giving three replacements.
    // F0 9F 98 is a proper start that was cut, and gives one.
    const DecodeCase cases[] = {
        {"empty", "", U""},
        {"ascii", "Az 0", U"Az 0"},
        {"two bytes", "\xC3\xA9\xD0\x96", U"\u00E9\u0416"},
        {"three bytes", "\xE2\x82\xAC", U"\u20AC"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"highest", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"replacement itself", "\xEF\xBF\xBD", std::u32string(1, R)},
        {"cut three-byte sequence", "\xE2\x82", std::u32string(1, R)},
        {"cut four-byte sequence then ascii",
         "\xF0\x9F\x98"
         "a",
         {R, U'a'}},
        {"stray continuation",
         "a\x80"
         "b",
         {U'a', R, U'b'}},
        {"overlong two bytes", "\xC0\x80", {R, R}},
        {"overlong three bytes", "\xE0\x9F\x80", {R, R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"never a lead", "\xFF\xFE", {R, R}},
        {"lead followed by a lead", "\xC3\xD0\x96", {R, U'\u0416'}},
        {"valid after bad", "\xC3\xA9\xFF\xD0", {U'\u00E9', R, R}},
        {"nul inside", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
        // Long runs of ASCII, read eight bytes at a time, around other bytes at every place.
        {"long ascii then two bytes", "abcdefghijklmnop\xC3\xA9", U"abcdefghijklmnop\u00E9"},
        {"bad byte after eight ascii",
         "abcdefgh\xFF"
         "ijklmnop",
         U"abcdefgh\uFFFDijklmnop"},
        {"bad byte ending a long run", "abcdefghijklmno\x80", U"abcdefghijklmno\uFFFD"},
        {"cut sequence in a long run",
         "abcdefg\xE2\x82"
         "hijklmnopq",
         U"abcdefg\uFFFDhijklmnopq"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8::Decode(c.bytes), c.cps);
        EXPECT_EQ(utf8::Count(c.bytes), c.cps.size());
        // Encoding the decoded text gives the same bytes back only when nothing was replaced. A
        // real U+FFFD in the input survives the round trip, so it rightly counts as valid.
        const bool wellFormed = utf8::Encode(c.cps) == c.bytes;
        EXPECT_EQ(utf8::IsValid(c.bytes), wellFormed);
    }
}

TEST(Utf8, EncodesScalarValuesAndReplacesTheRest) {
    const struct {
        char32_t cp;
        std::string bytes;
    } cases[] = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD7FF, "\xED\x9F\xBF"},
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0xE000, "\xEE\x80\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, "\xEF\xBF\xBD"},
        {0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.cp));
        EXPECT_EQ(utf8::Encode(c.cp), c.bytes);
        // The replacement bytes serve as the sign of a value that is not a scalar. This works
        // because U+FFFD itself is not in the table; adding it would break the check.
        EXPECT_EQ(utf8::IsScalar(c.cp), c.bytes != "\xEF\xBF\xBD");
    }
    EXPECT_EQ(utf8::Encode(U"К\u20AC\U0001F600"), "\xD0\x9A\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(Utf8, IndexesAndCutsAtCodePointBoundaries) {
    // "aЖ€😀" with a stray continuation byte: boundaries at 0, 1, 3, 6, 10, 11, 12.
    const std::string s =
        "a\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80\x80"
        "b";
    // Six code points have seven boundaries, the last being the end of the string. ByteOffset and
    // IndexOfByte must undo each other at each of them.
    const std::size_t starts[] = {0, 1, 3, 6, 10, 11, 12};
    ASSERT_EQ(utf8::Count(s), 6u);
    for (std::size_t k = 0; k < std::size(starts); ++k) {
        EXPECT_EQ(utf8::ByteOffset(s, k), starts[k]) << k;
        EXPECT_EQ(utf8::IndexOfByte(s, starts[k]), k) << k;
    }
    // An index past the last code point gives the end of the string.
    EXPECT_EQ(utf8::ByteOffset(s, 99), s.size());
    // Byte 2 is the second byte of the letter that starts at 1, so two code points have started
    // before it.
    EXPECT_EQ(utf8::IndexOfByte(s, 2), 2u) << "a byte inside a code point counts the code point that started";
    EXPECT_EQ(utf8::Left(s, 2), "a\xD0\x96");

    const struct {
        std::size_t max, fit;
    } cuts[] = {{0, 0}, {1, 1}, {2, 1},   {3, 3},   {4, 3},   {5, 3},
                {6, 6}, {9, 6}, {10, 10}, {11, 11}, {12, 12}, {50, 12}};
    // A cut moves back to the nearest boundary: the euro sign takes bytes 3 to 5, so limits of 4
    // and 5 both give 3, and 6 takes it in. A limit beyond the end gives the full 12 bytes.
    for (const auto& c : cuts) EXPECT_EQ(utf8::FitBytes(s, c.max), c.fit) << c.max;
    EXPECT_EQ(utf8::FitBytes("\x80\x80\x80", 2), 2u)
        << "stray continuation bytes are code points of their own";
}

// A length of 0 means no well-formed sequence starts at that place. This tells a real U+FFFD, with
// length 3, from a bad byte, which Decode would turn into the same code point.
TEST(Utf8, MeasuresOnlyWellFormedSequences) {
    const struct {
        std::string bytes;
        std::size_t length;
        char32_t cp;
    } cases[] = {{"a", 1, U'a'},
                 {"\xD0\x96", 2, U'\u0416'},
                 {"\xE2\x82\xAC!", 3, U'\u20AC'},
                 {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
                 {"\xEF\xBF\xBD", 3, 0xFFFD},
                 {"\xE2\x82", 0, 0},
                 {"\x80", 0, 0},
                 {"\xC0\x80", 0, 0},
                 {"\xED\xA0\x80", 0, 0}};
    for (const auto& c : cases) {
        char32_t cp = 0;
        EXPECT_EQ(utf8::SequenceLength(c.bytes, 0, &cp), c.length) << c.bytes;
        // The code point is compared only after a success; what the call leaves in it otherwise is
        // not checked.
        if (c.length) {
            EXPECT_EQ(cp, c.cp) << c.bytes;
        }
    }
    EXPECT_EQ(utf8::SequenceLength("ab", 2), 0u) << "past the end";
}

TEST(Utf8, ConvertsToUtf16WithSurrogatePairs) {
    // U+1F600 lies above U+FFFF and becomes two units, D83D and DE00, while the bad last byte
    // becomes U+FFFD.
    EXPECT_EQ(utf8::ToUtf16("a\xD0\x96\xF0\x9F\x98\x80\xFF"), std::u16string(u"a\u0416\U0001F600\uFFFD"));
}

// Python's decoder follows the same rule for bad bytes: random byte strings decode alike.
TEST(Utf8, DecodesRandomBytesLikePython) {
    // The fixed seed gives the same samples on every run, so a failure can be repeated.
    std::mt19937 rng(15);
    // Bytes weighted towards the interesting ones: leads, continuations, bounds.
    const unsigned char pool[] = {'a',  0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                  0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
    std::string all;
    std::vector<std::string> samples;
    for (int n = 0; n < 400; ++n) {
        std::string s;
        // Lengths run from 0 to 8, so empty samples occur too.
        const int len = static_cast<int>(rng() % 9);
        for (int k = 0; k < len; ++k) s += static_cast<char>(pool[rng() % std::size(pool)]);
        samples.push_back(s);
    }
    const qorvel::test::TempFolder dir("utf8");
    const std::string in = dir.File("samples"), out = dir.File("decoded");
    {
        // The inner block closes the file, which writes out everything before Python opens it.
        std::ofstream f(in, std::ios::binary);
        for (const auto& s : samples) {
            // Each sample is its length in decimal, a line feed and then the raw bytes. The script
            // reads by that count, so no byte value in a sample can be taken for a separator.
            f << s.size() << '\n';
            f.write(s.data(), static_cast<std::streamsize>(s.size()));
        }
    }
    const std::string cmd =
        std::string(
            "python3 -c \"import sys\n"
            "d=open(sys.argv[1],'rb').read(); o=open(sys.argv[2],'w'); i=0\n"
            "while i < len(d):\n"
            "  j=d.index(b'\\n',i); n=int(d[i:j]); s=d[j+1:j+1+n]; i=j+1+n\n"
            "  o.write(' '.join('%x' % ord(c) for c in s.decode('utf-8','replace'))+'\\n')\n"
            "\" ") +
        in + " " + out;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream f(out);
    for (const auto& s : samples) {
        std::string line;
        // Python writes one line per sample in the same order, and an empty sample gives an empty
        // line, so the lines stay in step.
        ASSERT_TRUE(std::getline(f, line));
        std::string mine;
        for (char32_t cp : utf8::Decode(s)) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(cp));
            if (!mine.empty()) mine += ' ';
            mine += hex;
        }
        EXPECT_EQ(mine, line);
        // Counting, indexing and cutting take the same steps as decoding.
        const std::size_t count = utf8::Count(s);
        EXPECT_EQ(count, utf8::Decode(s).size());
        // Includes k equal to the count, which stands for the end of the string.
        for (std::size_t k = 0; k <= count; ++k) EXPECT_EQ(utf8::IndexOfByte(s, utf8::ByteOffset(s, k)), k);
        for (std::size_t m = 0; m <= s.size(); ++m) {
            const std::size_t fit = utf8::FitBytes(s, m);
            EXPECT_LE(fit, m);
            // IndexOfByte followed by ByteOffset returns the same place only for a boundary, so
            // this fails if a cut falls inside a sequence.
            EXPECT_EQ(utf8::ByteOffset(s, utf8::IndexOfByte(s, fit)), fit) << "a cut falls on a boundary";
        }
    }
}

}  // namespace
