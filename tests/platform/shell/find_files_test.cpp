// Finding files by name and by pattern in a real folder, and the file-time conversions.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/shell/fileapi.h"
#include "platform/sys/utf8.h"
#include "tests/support/temp_folder.h"

using namespace win;

namespace {

// Puts a few real files in a temporary folder and checks which names a search returns, what
// becomes of its handle and which error a failed search leaves. A search goes from FindFirstFileA,
// which already delivers the first entry, through FindNextFileA until that fails, to FindClose.
// The other tests need no files: one packs a file time into DOS date and time words, the other
// turns file-name bytes into valid text and back without loss.
TEST(FindFiles, PatternsSingleEntriesAndTheirErrors) {
    qorvel::test::TempFolder dir("find");
    dir.Write("a.txt", "12345");
    dir.Write("B.TXT", "");
    dir.Write("c.dat", "");
    dir.Write("sub/inner.txt", "");

    // Matching ignores case, as "*.txt" finds B.TXT, and "*.*" also takes names without a dot,
    // such as sub. Sets are compared because the order of entries is not part of the check.
    struct Case {
        std::string pattern;
        std::set<std::string> names;
    } cases[] = {
        {"*.txt", {"a.txt", "B.TXT"}},
        {"?.*", {"..", "a.txt", "B.TXT", "c.dat"}},  // ".." too, as a folder lists it
        {"*.*", {".", "..", "a.txt", "B.TXT", "c.dat", "sub"}},
        {"su?", {"sub"}},
    };
    for (const Case& c : cases) {
        WIN32_FIND_DATAA d;
        HANDLE h = FindFirstFileA((dir.Root() + "/" + c.pattern).c_str(), &d);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << c.pattern;
        std::set<std::string> names;
        // The body runs before the first FindNextFileA because d already holds an entry; a plain
        // while loop would lose it.
        do names.insert(d.cFileName);
        while (FindNextFileA(h, &d));
        // Tells a normal end of the list from a search that broke off.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_EQ(names, c.names) << c.pattern;
        EXPECT_TRUE(FindClose(h));
        EXPECT_FALSE(FindClose(h));
    }

    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA((dir.Root() + "\\a.txt").c_str(), &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(d.cFileName, "a.txt");
    EXPECT_EQ(d.nFileSizeLow, 5u);
    EXPECT_EQ(d.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED) << "a search is nothing to wait for";
    FindClose(h);
    h = FindFirstFileA((dir.Root() + "/sub").c_str(), &d);
    EXPECT_EQ(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);

    EXPECT_EQ(FindFirstFileA((dir.Root() + "/none.txt").c_str(), &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA((dir.Root() + "/*.none").c_str(), &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A missing folder on the way gives a different error from a missing name in an existing
    // folder.
    EXPECT_EQ(FindFirstFileA((dir.Root() + "/gone/*").c_str(), &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(FindFiles, FileTimesToDosDateAndTime) {
    // 2024-05-01 12:34:56 UTC: 1714566896 s after 1970, in 100 ns steps after 1601.
    const std::uint64_t t = 1714566896ULL * 10000000ULL + 116444736000000000ULL;
    // FILETIME takes the low 32 bits first, then the high ones.
    const FILETIME ft{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    WORD date = 0, time = 0;
    ASSERT_TRUE(FileTimeToDosDateTime(&ft, &date, &time));
    // Years count from 1980: 44 << 9 | 5 << 5 | 1 = 22689. The time word keeps seconds in steps of
    // two, so 56 is stored as 28.
    EXPECT_EQ(date, ((2024 - 1980) << 9) | (5 << 5) | 1);
    EXPECT_EQ(time, (12 << 11) | (34 << 5) | (56 / 2));
    const FILETIME early{0, 0};
    EXPECT_FALSE(FileTimeToDosDateTime(&early, &date, &time)) << "before 1980";
    FILETIME local;
    // Only success is checked, since the local value depends on the machine's time zone.
    EXPECT_TRUE(FileTimeToLocalFileTime(&ft, &local));
}

// A byte that is not part of valid UTF-8 becomes the character U+F700 plus the byte: 0xE9 turns
// into U+F7E9, written EF 9F A9. A sequence cut short is converted byte by byte, and valid text
// passes unchanged.
TEST(FileNameText, BadBytesShowAsPrivateCharactersAndComeBack) {
    struct Case {
        std::string name, text;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"Отчёт", "Отчёт"},
        {"a\xE9z", "a\xEF\x9F\xA9z"},
        {"\xFF\xFE", "\xEF\x9F\xBF\xEF\x9F\xBE"},
        {"cut\xE2\x82", "cut\xEF\x9F\xA2\xEF\x9E\x82"},
    };
    for (const Case& c : cases) {
        const std::string text = utf8::FileNameToText(c.name);
        EXPECT_EQ(text, c.text);
        EXPECT_TRUE(utf8::IsValid(text));
        EXPECT_EQ(utf8::TextToFileName(text), c.name);
    }
}

}  // namespace
