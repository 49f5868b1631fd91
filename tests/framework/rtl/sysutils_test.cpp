/*
 * Checks the run-time library's text, number, date, file and command-line routines against literal
 * results, mostly as tables of cases walked by a loop. Failing conversions are compared down to
 * the message text, which depends on the interface language in force. That language and the stored
 * command line are shared by the whole process, so the tests that change them put them back. Tests
 * that touch the disk work in a temporary folder of their own.
 */
#include "framework/rtl/sysutils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/sys/ui_texts.h"
#include "tests/framework/rtl/rtl_test_util.h"

using namespace fw;

namespace {

// For ffFixed and ffNumber, precision limits the significant digits and digits sets the decimals.
// For ffExponent, precision counts the mantissa digits and digits the least exponent digits:
// 1234.5 with 4 and 2 gives 1.235E+03.
struct FloatCase {
    double value;
    TFloatFormat format;
    int precision, digits;
    const char* expected;
};

TEST(FloatToStrF, FrameworkRoundingAndLayout) {
    // Rounding to precision comes before the layout: 12345.678 with 6 digits becomes 12345.7, then
    // gets a zero to fill two decimals. In ffGeneral, precision also decides when to switch to an
    // exponent: 1e15 needs 16 digits with 15 allowed, so it prints as 1E15, while small values
    // switch below 0.0001.
    const FloatCase cases[] = {
        {679.8, ffFixed, 10, 2, "679.80"},
        {-19.23, ffFixed, 10, 2, "-19.23"},
        {0.125, ffFixed, 15, 2, "0.13"},  // half away from zero on the decimal digits
        {0.135, ffFixed, 15, 2, "0.14"},
        {2.5, ffFixed, 15, 0, "3"},
        {-2.5, ffFixed, 15, 0, "-3"},
        {1.005, ffFixed, 15, 2, "1.00"},         // 1.00499999999999989... stays below the half
        {-0.001, ffFixed, 15, 2, "0.00"},        // no sign on a zero result
        {12345.678, ffFixed, 6, 2, "12345.70"},  // at most `precision` significant digits
        {0.0, ffFixed, 10, 2, "0.00"},
        {9.999, ffFixed, 15, 2, "10.00"},
        {1234567.891, ffNumber, 15, 2, "1,234,567.89"},
        {1234.5, ffExponent, 4, 2, "1.235E+03"},
        {0.0, ffExponent, 15, 3, "0.00000000000000E+000"},
        {-0.00012, ffExponent, 3, 0, "-1.20E-4"},
        {0.1, ffGeneral, 15, 0, "0.1"},
        {100.0, ffGeneral, 15, 0, "100"},
        {1e15, ffGeneral, 15, 0, "1E15"},
        {123456789012345.0, ffGeneral, 15, 0, "123456789012345"},
        {0.0001, ffGeneral, 15, 0, "0.0001"},
        {0.00001, ffGeneral, 15, 0, "1E-5"},
        {1.5e-6, ffGeneral, 15, 0, "1.5E-6"},
        {2.0 / 3.0, ffGeneral, 15, 0, "0.666666666666667"},
        {-1.25, ffGeneral, 2, 0, "-1.3"},
        {NAN, ffFixed, 15, 2, "NAN"},
        {-INFINITY, ffGeneral, 15, 0, "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.expected)
            << c.value << " format " << c.format << " " << c.precision << "/" << c.digits;
    EXPECT_EQ(FloatToStr(3.14), "3.14");
    EXPECT_EQ(FloatToStr(-0.0), "0");
}

TEST(FormatFloat, Pictures) {
    // Semicolons part the pictures for positive, negative and zero values. The zero picture is
    // chosen after rounding: 0.001 shown with two decimals is 0.00, so it prints as zero. In
    // "##-##" the digits of 12345 fill from the right, 45 and then 3, and the leftover 12 goes in
    // front, giving 123-45. An unused # leaves nothing, but literals around it stay, hence the
    // leading blank in " 1 250.50".
    const struct {
        const char* format;
        double value;
        const char* expected;
    } cases[] = {
        {"0.00", 0.125, "0.13"},
        {"0.00", 1.5, "1.50"},
        {"#.##", 1.5, "1.5"},
        {"#.##", 0.0, ""},
        {"0", 2.5, "3"},
        {"000", 7, "007"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"0.0", -3.14159, "-3.1"},
        {"0.00;(0.00)", -2.0, "(2.00)"},
        {"0.00;(0.00);'zero'", 0.001, "zero"},
        {"'T='0.0' C'", 21.55, "T=21.6 C"},
        {"0.00E+00", 12345.0, "1.23E+04"},
        {"0.###", 2.0, "2"},
        {"", 2.5, "2.5"},
        {"0", 123456789012345680.0, "123456789012345680"},  // 18 digits still fit the picture
        {"0.00", 1e300, "1E300"},                           // longer numbers: general format
        {"#,##0;(#,##0)", -1e20, "-1E20"},
        {"0.00E+00", 1e300, "1.00E+300"},
        // Literals between integer placeholders stand between the digits filled from the right.
        {"### ### ##0.00", 1250.5, " 1 250.50"},
        {"### ### ##0.00", 1234567.891, "1 234 567.89"},
        {"### ### ##0.00", 0.5, "  0.50"},
        {"##-##", 12345, "123-45"},
        {"0-0", 12345, "1234-5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.format, c.value), c.expected) << c.format << " " << c.value;
}

TEST(Round, TiesToEvenAndGuardedRange) {
    // Ties go to the even neighbour, 2.5 to 2 and 3.5 to 4, unlike the formatting routines above,
    // which turn 2.5 into 3. Values a hair off the tie go to the nearer side.
    const struct {
        double v;
        std::int64_t r;
    } cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},    {3.5, 4},   {-0.5, 0},
                 {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}};
    for (auto c : cases) EXPECT_EQ(Round(c.v), c.r) << c.v;
    EXPECT_EQ(Trunc(-2.9), -2);
    EXPECT_EQ(Trunc(2.9), 2);
    // In C++ converting a NaN or an out-of-range double to an integer is undefined, so the range
    // has to be checked before the cast.
    EXPECT_THROW(Round(NAN), EInvalidOp);
    EXPECT_THROW(Trunc(1e300), EInvalidOp);
    EXPECT_THROW(Round(-1e19), EInvalidOp);
    // The ends of the 64-bit range: -2^63 is a value, 2^63 is not.
    EXPECT_EQ(Trunc(-9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(Round(-9223372036854775808.0), INT64_MIN);
    // INT64_MAX has no exact double and rounds up to 2^63, so an upper bound written as "not
    // greater than INT64_MAX" would let this value through.
    EXPECT_THROW(Trunc(9223372036854775808.0), EInvalidOp);
    EXPECT_THROW(Round(9223372036854775808.0), EInvalidOp);
}

TEST(StrToInt, AcceptedAndRejectedTexts) {
    // Leading blanks are accepted, a trailing one is not. Hexadecimal comes as $ or 0x after an
    // optional sign and may fill 32 bits, so $FFFFFFFF wraps to -1, whereas the decimal 2147483648
    // is one too many.
    const struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"0", true, 0},
        {"123", true, 123},
        {"-45", true, -45},
        {"+7", true, 7},
        {"  12", true, 12},
        {"$1F", true, 31},
        {"0x10", true, 16},
        {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"12 ", false, 0},
        {"1.5", false, 0},
        {"abc", false, 0},
        {"$", false, 0},
        {"99999999999999999999", false, 0},
        {"$1FFFFFFFF", false, 0},
    };
    for (const auto& c : cases) {
        int v = -999;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
            EXPECT_EQ(StrToInt(c.text), c.value);
        } else {
            EXPECT_EQ(StrToIntDef(c.text, 77), 77);
            try {
                StrToInt(c.text);
                ADD_FAILURE() << "no error for " << c.text;
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.Message(), std::string("'") + c.text + "' is not a valid integer value");
            }
        }
    }
    std::int64_t big = 0;
    EXPECT_TRUE(TryStrToInt64("-9223372036854775808", big));
    EXPECT_EQ(big, INT64_MIN);
    EXPECT_FALSE(TryStrToInt64("9223372036854775808", big));
    // At the edge of 64 bits: hexadecimal wraps into the signed range, a 65th bit is refused.
    const struct {
        const char* text;
        bool ok;
        std::int64_t value;
    } wide[] = {
        {"9223372036854775807", true, INT64_MAX}, {"$FFFFFFFFFFFFFFFF", true, -1},
        {"$7FFFFFFFFFFFFFFF", true, INT64_MAX},   {"18446744073709551615", false, 0},
        {"18446744073709551616", false, 0},       {"$10000000000000000", false, 0},
        {"184467440737095516150", false, 0},
    };
    // Overflow must be caught while digits are added: a 64-bit accumulator would wrap
    // 18446744073709551616 to 0 and the number would look valid.
    for (const auto& c : wide) {
        big = 77;
        EXPECT_EQ(TryStrToInt64(c.text, big), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(big, c.value) << c.text;
        }
    }
}

TEST(StrToFloat, AcceptedAndRejectedTexts) {
    // Blanks are allowed on both sides here, unlike for integers. The refused nan, inf and 0x10
    // are forms the C library's strtod accepts, and 1e999 is beyond the range of a double.
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},  {" -2.25 ", true, -2.25},  {".5", true, 0.5}, {"5.", true, 5.0},
        {"1e3", true, 1000}, {"-1.5E-2", true, -0.015}, {"+3", true, 3},   {"", false, 0},
        {"-", false, 0},     {"1,5", false, 0},         {"1e", false, 0},  {"e5", false, 0},
        {"1.2.3", false, 0}, {"nan", false, 0},         {"inf", false, 0}, {"1e999", false, 0},
        {"0x10", false, 0},
    };
    for (const auto& c : cases) {
        double v = -999;
        EXPECT_EQ(TryStrToFloat(c.text, v), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    try {
        StrToFloat("abc");
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid floating point value");
        EXPECT_EQ(e.ClassName(), "EConvertError");
        EXPECT_TRUE(e.InheritsFrom("Exception"));
    }
}

// The conversion errors speak the language the program runs in; the text that failed stands as given.
TEST(ConversionErrors, SpeakTheProgramsLanguage) {
    // The language is process-wide. The destructor reads it from the environment again however the
    // test ends, so later tests do not inherit the language of the last case.
    struct Restore {
        ~Restore() { win::texts::ReadEnvironment(); }
    } restore;
    const struct {
        win::texts::Language language;
        const char* integer;
        const char* number;
        const char* boolean;
    } cases[] = {
        {win::texts::Language::English, "'1x' is not a valid integer value",
         "'2,5' is not a valid floating point value", "'ja' is not a valid boolean value"},
        {win::texts::Language::Russian, "'1x' не является целым числом", "'2,5' не является числом",
         "'ja' не является логическим значением"},
    };
    for (const auto& c : cases) {
        win::texts::SetLanguage(c.language);
        // Runs one conversion and returns its error text; a conversion that succeeds yields "no
        // error", which matches no expected message.
        auto message = [](auto&& convert) {
            try {
                convert();
            } catch (const EConvertError& e) {
                return e.Message();
            }
            return std::string("no error");
        };
        EXPECT_EQ(message([] { StrToInt("1x"); }), c.integer);
        EXPECT_EQ(message([] { StrToInt64("1x"); }), c.integer);
        EXPECT_EQ(message([] { StrToFloat("2,5"); }), c.number);
        EXPECT_EQ(message([] { StrToBool("ja"); }), c.boolean);
    }
}

TEST(Format, Conversions) {
    // Precision counts digits without the sign, so -7 with .3 gives -007, while width counts the
    // whole field and pads with blanks.
    EXPECT_EQ(Format("%d|%5d|%-5d|%.3d|%03d", 42, 42, 42, -7, 5), "42|   42|42   |-007|  5");
    EXPECT_EQ(Format("%x %.4x %X", 255, 10, -1), "FF 000A FFFFFFFF");
    EXPECT_EQ(Format("%u", -1), "4294967295");
    EXPECT_EQ(Format("%s-%s", "a", std::string("бв")), "a-бв");
    // Width and precision count characters, not bytes: the two-byte "ж" gets three blanks to reach
    // 4, and .2 keeps two whole letters.
    EXPECT_EQ(Format("[%5s][%-4s][%.2s]", "ab", "ж", "абвг"), "[   ab][ж   ][аб]");
    EXPECT_EQ(Format("%f %.1f %.0f", 1.0, 0.25, 0.5), "1.00 0.3 1");
    EXPECT_EQ(Format("%e", 1.5), "1.50000000000000E+000");
    EXPECT_EQ(Format("%.3e", -12345.0), "-1.23E+004");
    EXPECT_EQ(Format("%g", 0.5), "0.5");
    EXPECT_EQ(Format("%n", 1234567.5), "1,234,567.50");
    // An explicit index also moves the running one: after 0: the plain %s takes argument 1.
    EXPECT_EQ(Format("%1:s %0:s %s", "a", "b"), "b a b");
    // Each * takes an argument ahead of the value: 4 then 1, 3 then 2, and precision 1 then 2.25,
    // whose tie rounds to 2.3.
    EXPECT_EQ(Format("%*d|%-*d|%.*f", 4, 1, 3, 2, 1, 2.25), "   1|2  |2.3");
    EXPECT_EQ(Format("100%%"), "100%");
    // A leading zero is part of the width, not a flag: zero padding comes from the precision.
    EXPECT_EQ(Format("Длина=%02d %s", 8, "x"), "Длина= 8 x");
    EXPECT_EQ(Format("%.2x ", static_cast<unsigned char>(0x0a)), "0A ");
    EXPECT_EQ(Format("%p", static_cast<const void*>(nullptr)), "0000000000000000");
    EXPECT_EQ(Format("%d", {static_cast<std::int64_t>(-5000000000)}), "-5000000000");
}

TEST(Format, Errors) {
    // Arguments are not converted between kinds: %d refuses 1.5 and %f refuses the integer 1. The
    // message quotes the full format string, as "abc%" shows.
    const struct {
        const char* fmt;
        std::vector<TVarRec> args;
        const char* message;
    } cases[] = {
        {"%d", {1.5}, "Format '%d' invalid or incompatible with argument"},
        {"%f", {1}, "Format '%f' invalid or incompatible with argument"},
        {"%s", {3}, "Format '%s' invalid or incompatible with argument"},
        {"%d %d", {1}, "No argument for format '%d %d'"},
        {"%q", {1}, "Format '%q' invalid or incompatible with argument"},
        {"abc%", {}, "Format 'abc%' invalid or incompatible with argument"},
    };
    for (const auto& c : cases) {
        try {
            Format(c.fmt, c.args);
            ADD_FAILURE() << c.fmt;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(IntToHex, DigitsAndNegative) {
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(0, 0), "0");
    // The second argument is a minimum, so digits are not cut off. Types narrower than int are
    // widened first: the short -1 below also gives eight F digits.
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(static_cast<std::uint64_t>(0x1234567890ull), 2), "1234567890");
    EXPECT_EQ(IntToHex(static_cast<std::int64_t>(-1), 2), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToHex(static_cast<short>(-1), 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(200u, 4), "00C8");
    EXPECT_EQ(IntToStr(-12), "-12");
    EXPECT_EQ(IntToStr(18446744073709551615ull), "18446744073709551615");
    EXPECT_EQ(IntToStr(static_cast<unsigned char>(200)), "200");
}

TEST(Strings, OneBasedCodePointRoutines) {
    // Twelve bytes of UTF-8, but six code points; positions and counts in this group use the
    // latter.
    EXPECT_EQ(Length("Привет"), 6);
    EXPECT_EQ(Copy("Привет", 2, 3), "рив");
    // A start below 1 is moved to 1 without shortening the count, so two characters come back.
    EXPECT_EQ(Copy("abc", 0, 2), "ab");
    EXPECT_EQ(Copy("abc", 3, 100), "c");
    EXPECT_EQ(Copy("abc", 4, 1), "");
    EXPECT_EQ(Copy("abc", 1, -1), "");
    EXPECT_EQ(Pos("в", "Привет"), 4);
    EXPECT_EQ(Pos("x", "abc"), 0);
    EXPECT_EQ(Pos("", "abc"), 0);
    EXPECT_EQ(Pos("a", "abca", 2), 4);
    std::string s = "Привет";
    Delete(s, 2, 2);
    EXPECT_EQ(s, "Пвет");
    Delete(s, 10, 1);
    EXPECT_EQ(s, "Пвет");
    Insert("ри", s, 2);
    EXPECT_EQ(s, "Привет");
    Insert("!", s, 100);
    EXPECT_EQ(s, "Привет!");
    EXPECT_EQ(Trim(" \t x y \r\n"), "x y");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
}

TEST(Strings, CaseAndComparison) {
    EXPECT_EQ(UpperCase("abcЖ"), "ABCЖ");
    EXPECT_EQ(AnsiUpperCase("ёжик straße"), "ЁЖИК STRAßE");
    EXPECT_EQ(AnsiLowerCase("СИСТЕМА Ё ÀÉ"), "система ё àé");
    EXPECT_TRUE(SameText("Form", "FORM"));
    EXPECT_FALSE(SameText("Form", "Forms"));
    EXPECT_TRUE(AnsiSameText("Система", "СИСТЕМА"));
    EXPECT_LT(CompareText("a", "B"), 0);
    EXPECT_GT(CompareText("b", "A"), 0);
    EXPECT_EQ(CompareText("abc", "ABC"), 0);
    // By code, B (66) comes before a (97); CompareText above ignores case and orders the same
    // letters the other way.
    EXPECT_LT(CompareStr("B", "a"), 0);
    EXPECT_LT(AnsiCompareText("абв", "АБГ"), 0);
    EXPECT_EQ(StringReplace("a.b.c", ".", "::", rfReplaceAll), "a::b::c");
    EXPECT_EQ(StringReplace("a.b.c", ".", "", 0), "ab.c");
    EXPECT_EQ(StringReplace("Hello HELLO", "hello", "x", rfReplaceAll | rfIgnoreCase), "x x");
    // An empty pattern would match at each position without moving on; the text is returned
    // unchanged.
    EXPECT_EQ(StringReplace("abc", "", "x", rfReplaceAll), "abc");
}

TEST(Strings, Quoting) {
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(AnsiQuotedStr("a\"b", '"'), "\"a\"\"b\"");
    std::string src = "'it''s' rest";
    // The source is consumed up to and including the closing quote, so a caller can go on parsing
    // from what is left. Without a closing quote the whole text is taken; without an opening one
    // nothing is.
    EXPECT_EQ(AnsiExtractQuotedStr(src, '\''), "it's");
    EXPECT_EQ(src, " rest");
    std::string unterminated = "'abc";
    EXPECT_EQ(AnsiExtractQuotedStr(unterminated, '\''), "abc");
    EXPECT_EQ(unterminated, "");
    std::string plain = "abc";
    EXPECT_EQ(AnsiExtractQuotedStr(plain, '\''), "");
    EXPECT_EQ(plain, "abc");
    EXPECT_EQ(AnsiDequotedStr("'a''b'", '\''), "a'b");
    EXPECT_EQ(AnsiDequotedStr("abc", '\''), "abc");
}

TEST(Cp1251, RoundTripAgainstIconv) {
    // Every byte of the code page, converted by iconv as an independent oracle.
    std::string all;
    // Byte 0x98 is left out because Windows-1251 assigns it no character; control codes below 0x20
    // are skipped.
    for (int b = 0x20; b < 0x100; ++b)
        if (b != 0x98) all += static_cast<char>(b);
    rtltest::TempDir dir;
    std::string in = dir.Path("in.txt"), out = dir.Path("out.txt");
    {
        std::ofstream f(in, std::ios::binary);
        f << all;
    }
    std::string cmd = "iconv -f CP1251 -t UTF-8 '" + in + "' > '" + out + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "iconv not available";
    std::string oracle = rtltest::ReadAll(out);
    EXPECT_EQ(Cp1251ToUtf8(all), oracle);
    EXPECT_EQ(Utf8ToCp1251(oracle), all);
}

TEST(Cp1251, UnmappableAndInvalid) {
    EXPECT_EQ(Utf8ToCp1251("Ж中€"), "\xC6?\x88");
    // Each stray byte becomes one question mark. The lead byte 0xC3 does not swallow the z after
    // it, since z is no continuation byte.
    EXPECT_EQ(Utf8ToCp1251("a\xFF\xC3z"), "a??z");
    EXPECT_EQ(Cp1251ToUtf8("\x98"), "?");
    EXPECT_EQ(DecodeText("\xEF\xBB\xBFok"), "ok");
    // 0xD1 opens a two-byte UTF-8 sequence, but 0xE8 cannot continue it, so the text is read as
    // Windows-1251.
    EXPECT_EQ(DecodeText("\xD1\xE8\xF1"), "Сис");
    EXPECT_EQ(DecodeText("Сис"), "Сис");
    EXPECT_FALSE(IsValidUtf8("\xC0\x80"));      // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // surrogate
}

// A text is read as UTF-8 only when all of it is: a Windows-1251 letter after a long run of ASCII,
// at any place of the eight bytes checked together, makes the whole text Windows-1251.
TEST(Cp1251, OneLetterAnywhereInALongLineDecidesTheEncoding) {
    // Positions 0 to 23 cover each offset in three blocks of eight, and the 32-byte text still has
    // plain letters after the last one.
    for (std::size_t at = 0; at < 24; ++at) {
        std::string bytes(32, 'a');
        bytes[at] = '\xC6';  // Ж in Windows-1251, never a whole UTF-8 sequence here
        std::string want(32, 'a');
        want.replace(at, 1, "Ж");
        EXPECT_FALSE(IsValidUtf8(bytes)) << at;
        EXPECT_EQ(DecodeText(bytes), want) << at;
    }
}

TEST(FileNames, Extraction) {
    // path keeps the trailing separator and dir drops it, except for the root. The extension
    // starts at the last dot of the file name alone: the dot in "/a.b/c" belongs to the folder, so
    // .ini is appended.
    const struct {
        const char* name;
        const char* path;
        const char* dir;
        const char* file;
        const char* ext;
        const char* changed;
    } cases[] = {
        {"/a/b/c.txt", "/a/b/", "/a/b", "c.txt", ".txt", "/a/b/c.ini"},
        {"c.tar.gz", "", "", "c.tar.gz", ".gz", "c.tar.ini"},
        {"/a.b/c", "/a.b/", "/a.b", "c", "", "/a.b/c.ini"},
        {"/x", "/", "/", "x", "", "/x.ini"},
        {"noext", "", "", "noext", "", "noext.ini"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
        EXPECT_EQ(ExtractFileDir(c.name), c.dir) << c.name;
        EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
        EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
        EXPECT_EQ(ChangeFileExt(c.name, ".ini"), c.changed) << c.name;
    }
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
    EXPECT_EQ(ExpandFileName("/a/./b/../c//d"), "/a/c/d");
    EXPECT_EQ(ExpandFileName("/.."), "/");
    EXPECT_EQ(ExpandFileName("rel"), IncludeTrailingPathDelimiter(GetCurrentDir()) + "rel");
}

TEST(Files, FolderOperationsAndSearch) {
    rtltest::TempDir dir;
    std::string base = dir.Path("");
    ASSERT_TRUE(ForceDirectories(dir.Path("x/y/z")));
    EXPECT_TRUE(DirectoryExists(dir.Path("x/y/z")));
    EXPECT_FALSE(FileExists(dir.Path("x/y/z")));
    rtltest::WriteAll(dir.Path("B.TXT"), "1");
    rtltest::WriteAll(dir.Path("a.txt"), "22");
    rtltest::WriteAll(dir.Path("c.dat"), "333");
    rtltest::WriteAll(dir.Path(".hidden.txt"), "");
    EXPECT_TRUE(FileExists(dir.Path("a.txt")));
    EXPECT_EQ(FileSizeOf(dir.Path("c.dat")), 3);

    // Zero means found. The search is closed only after a successful FindFirst, and names are
    // taken before FindNext overwrites the record.
    auto search = [&](const std::string& mask, int attr) {
        std::vector<std::string> names;
        TSearchRec sr;
        if (FindFirst(base + mask, attr, sr) == 0) {
            do names.push_back(sr.Name);
            while (FindNext(sr) == 0);
            FindClose(sr);
        }
        return names;
    };
    // The mask ignores case, and so does the order, which puts a.txt before B.TXT. Hidden files
    // and folders appear when their attribute is asked for.
    EXPECT_EQ(search("*.txt", 0), (std::vector<std::string>{"a.txt", "B.TXT"}));
    EXPECT_EQ(search("*.TXT", faHidden), (std::vector<std::string>{".hidden.txt", "a.txt", "B.TXT"}));
    EXPECT_EQ(search("?.dat", 0), (std::vector<std::string>{"c.dat"}));
    EXPECT_EQ(search("*", faDirectory),
              (std::vector<std::string>{".", "..", "a.txt", "B.TXT", "c.dat", "x"}));
    EXPECT_TRUE(search("*.none", faAnyFile).empty());
    TSearchRec sr;
    ASSERT_EQ(FindFirst(base + "a.txt", 0, sr), 0);
    EXPECT_EQ(sr.Size, 2);
    EXPECT_EQ(sr.Attr & faDirectory, 0);
    EXPECT_NE(FindFirst(dir.Path("missing/*"), faAnyFile, sr), 0);

    EXPECT_FALSE(RenameFile(dir.Path("a.txt"), dir.Path("c.dat")));  // no silent overwrite
    EXPECT_TRUE(RenameFile(dir.Path("a.txt"), dir.Path("d.txt")));
    EXPECT_TRUE(DeleteFile(dir.Path("d.txt")));
    EXPECT_FALSE(DeleteFile(dir.Path("d.txt")));
    EXPECT_FALSE(RemoveDir(dir.Path("x")));  // not empty
    EXPECT_TRUE(RemoveDir(dir.Path("x/y/z")));
    EXPECT_EQ(FileGetAttr(dir.Path("x")) & faDirectory, faDirectory);
    // -1 has all bits set, so a caller must compare with -1 before testing attribute bits.
    EXPECT_EQ(FileGetAttr(dir.Path("nothing")), -1);
    EXPECT_GT(FileAge(dir.Path("c.dat")), 0);
}

TEST(Files, AtomicWriteReplacesWholeFile) {
    rtltest::TempDir dir;
    std::string f = dir.Path("data.bin");
    WriteFileAtomic(f, "first version");
    WriteFileAtomic(f, "second");
    EXPECT_EQ(ReadFileBytes(f), "second");
    // No temporary file is left behind.
    int count = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.Path(""))) {
        (void)e;
        ++count;
    }
    EXPECT_EQ(count, 1);
    EXPECT_THROW(WriteFileAtomic(dir.Path("no/such/dir/f"), "x"), EFCreateError);
    EXPECT_THROW(ReadFileBytes(dir.Path("missing")), EFOpenError);
}

TEST(CommandLine, ParamsAndSwitches) {
    const char* argv[] = {"prog", "/mvver", "-Foo", "plain"};
    // The count includes the program name, so ParamCount is 3. ParamStr(0) comes back as an
    // absolute path although the name given is relative.
    SetCommandLine(4, argv);
    EXPECT_EQ(ParamCount(), 3);
    EXPECT_EQ(ParamStr(1), "/mvver");
    EXPECT_EQ(ParamStr(4), "");
    EXPECT_EQ(ParamStr(0).front(), '/');
    EXPECT_TRUE(FindCmdLineSwitch("MVVER"));
    EXPECT_TRUE(FindCmdLineSwitch("foo"));
    EXPECT_FALSE(FindCmdLineSwitch("foo", false));
    EXPECT_FALSE(FindCmdLineSwitch("plain"));
    // Clears the process-wide command line for the tests that follow.
    SetCommandLine(0, nullptr);
}

TEST(Dates, EncodeDecodeAndFormat) {
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDate(2000, 1, 1), 36526.0);
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_NO_THROW(EncodeDate(2024, 2, 29));
    // A date is whole days since 30 December 1899 and a time is a fraction of a day, so the two
    // add up.
    TDateTime dt = EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 10);
    int y, m, d, h, n, s, ms;
    DecodeDate(dt, y, m, d);
    DecodeTime(dt, h, n, s, ms);
    EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}), (std::vector<int>{2024, 3, 5, 7, 8, 9, 10}));
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn:ss.zzz", dt), "05.03.2024 07:08:09.010");
    // m means month unless it follows the hour, where it means minutes; the slash prints as the
    // date separator, here a point.
    EXPECT_EQ(FormatDateTime("d/m/yy h:mm", dt), "5.3.24 7:08");
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}

TEST(Dates, MonthAndDayNames) {
    // Day 0 is a Saturday. Day -1 must give Friday, although -1 % 7 is -1 in C++, so the remainder
    // needs correcting before it picks a name. The blank inside the quotes and the one after them
    // both print, hence two before December.
    struct Case {
        TDateTime date;
        std::string format;
        std::string text;
    } cases[] = {
        {EncodeDate(2024, 3, 5), "dddd, mmmm d, yyyy", "Tuesday, March 5, 2024"},
        {EncodeDate(2024, 12, 29), "ddd d mmm", "Sun 29 Dec"},
        {EncodeDate(1899, 12, 30), "dddd", "Saturday"},
        {EncodeDate(1899, 12, 29), "dddd", "Friday"},  // before day 0
        {EncodeDate(2026, 1, 1) + EncodeTime(10, 5, 0, 0), "h:mm mmmm", "10:05 January"},
        {EncodeDate(2026, 12, 13), "\"Today: \" mmmm d, yyyy", "Today:  December 13, 2026"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.format, c.date), c.text) << c.format;
}

TEST(Dates, LeapYearsAndMonthNames) {
    struct Case {
        int year;
        bool leap;
    };
    // Centuries are leap years only when divisible by 400: 2000 and 2400 are, 1900 and 2100 are
    // not. Year 0 passes by the same rule.
    const Case cases[] = {{2024, true}, {2023, false}, {2000, true}, {1900, false}, {2100, false},
                          {2400, true}, {1, false},    {4, true},    {9996, true},  {0, true}};
    for (const Case& c : cases) EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
    // A leap year is exactly one whose 29 February encodes.
    for (int y = 1896; y <= 2104; ++y) {
        bool encodes = true;
        try {
            EncodeDate(y, 2, 29);
        } catch (const EConvertError&) {
            encodes = false;
        }
        EXPECT_EQ(IsLeapYear(y), encodes) << y;
    }
    const TFormatSettings fresh;
    EXPECT_EQ(fresh.LongMonthNames[0], "January");
    EXPECT_EQ(fresh.LongMonthNames[8], "September");
    EXPECT_EQ(fresh.LongMonthNames[11], "December");
    EXPECT_EQ(fresh.ShortMonthNames[4], "May");
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(fresh.LongMonthNames[i].substr(0, 3), fresh.ShortMonthNames[i]) << i;
}

TEST(Ticks, Monotonic) {
    auto a = GetTickCount64();
    Sleep(2);
    // Asks for one millisecond out of the two slept, which leaves room for the clock's
    // whole-number steps.
    EXPECT_GE(GetTickCount64(), a + 1);
}

}  // namespace
