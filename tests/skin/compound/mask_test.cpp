// File-mask matching against a table of masks and names.
#include <gtest/gtest.h>

#include "skin/compound/shell_ctrls.h"

using namespace skin;

namespace {

// Case folds through a table of letter pairs, so Cyrillic "ОТЧЁТ" meets "отчёт" while "ü" and "Ü"
// stay different. An empty mask matches nothing, not even an empty text. A failed segment is tried
// again further on: for "abcabd" against "*abd" the "ab" at the start breaks off at "c", and the
// match comes from the fourth character.
TEST(MaskMatching, WildcardsAgainstNames) {
    struct Case {
        const char* text;
        const char* mask;
        bool match;
    } cases[] = {
        {"Report.TXT", "*.txt", true},
        {"notes.text", "*.txt", false},
        {"a.b", "a?b", true},
        {"ab", "a?b", false},
        {"abc", "*", true},
        {"", "*", true},
        {"", "", false},
        {"abc", "", false},
        {"xAyBz", "*a*b*", true},
        {"ba", "*a*b", false},
        {"ОТЧЁТ.doc", "отчёт.*", true},
        {"Ґанок.txt", "ґ*", true},
        {"über.txt", "ÜBER.txt", false},  // not a letter pair of the table
        {"über.txt", "über.txt", true},
        {"report.txt", "rep*.t?t", true},
        {"report.txt", "rep**t", true},
        {"report.txt", "*rt", false},  // the last segment must end the text
        {"readme", "*.txt", false},
        {"a", "a*", true},
        {"aaab", "*ab", true},
        {"abab", "*ab*ab", true},
        {"abcabd", "*abd", true},
        {"abcab", "*abd", false},
        {"中文", "中?", true},
        {"中文", "文*", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(G_ValidateWildText(c.text, c.mask, '?', '*'), c.match) << c.text << " / " << c.mask;
}

TEST(MaskMatching, ExactMasksAndCharacterPositions) {
    struct Case {
        const char* text;
        const char* mask;
        bool match;
    } cases[] = {
        {"12-34",
         "?"
         "?-?"
         "?",
         true},
        {"12/34",
         "?"
         "?-?"
         "?",
         false},
        {"ab", "AB", false},
        {"", "", false},
        {"a", "", false},
        {"ёж", "??", true},
        {"ёж", "?ж", true},
        {"ёж", "Ёж", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(G_ValidateMask(c.text, c.mask, '?'), c.match) << c.text << " / " << c.mask;

    // The last argument is the position, counted from 1, where the search begins, itself included;
    // 0 means not found.
    EXPECT_EQ(G_CharPos('*', "a*b", 3), 0);
    EXPECT_EQ(G_CharPos('*', "a*b", 2), 2);
    EXPECT_EQ(G_CharPos('*', "a*b", 4), 0);
    EXPECT_EQ(G_CharPos('*', "", 1), 0);
    EXPECT_EQ(G_CharPos('*', "ёж*", 1), 3) << "positions count characters";
}

TEST(ShellHelpers, ComparisonSignAndTrailingSlash) {
    // A folder's comparison answers in its low word; the high word (a status) never decides.
    const struct {
        std::int32_t answer;
        // The low word read as a signed 16-bit number, not reduced to -1, 0 or 1: 0x8000FFFE gives
        // -2.
        int sign;
    } comparisons[] = {{0, 0},
                       {1, 1},
                       {0xFFFF, -1},
                       {static_cast<std::int32_t>(0x80000001u), 1},
                       {static_cast<std::int32_t>(0x8000FFFEu), -2},
                       {0x00010000, 0}};
    for (const auto& c : comparisons) EXPECT_EQ(ShellCompareResult(c.answer), c.sign) << c.answer;

    // An empty path stays empty, since a slash added to it would name the root.
    const struct {
        const char* path;
        const char* slashed;
    } paths[] = {{"", ""}, {"/", "/"}, {"/home", "/home/"}, {"/home/", "/home/"}, {"a", "a/"}};
    for (const auto& p : paths) EXPECT_EQ(WithSlash(p.path), p.slashed) << p.path;
}

}  // namespace
