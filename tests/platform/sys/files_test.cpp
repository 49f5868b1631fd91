#include "platform/sys/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

using namespace win;

// A reader that stops at a limit takes the start of a longer file and never more.
TEST(Files, ReadWholeStopsAtTheLimit) {
    const qorvel::test::TempFolder dir("files");
    const std::string file = dir.File("data"), big(200000, 'x');
    ASSERT_EQ(files::WriteAtomic(file, big + "end"), 0);
    const struct {
        std::size_t limit, expected;
    } cases[] = {{0, 0}, {1, 1}, {65536, 65536}, {65537, 65537}, {200003, 200003}, {SIZE_MAX, 200003}};
    for (const auto& c : cases) {
        std::string out = "stale";
        EXPECT_EQ(files::ReadWhole(file, out, c.limit), 0) << c.limit;
        EXPECT_EQ(out.size(), c.expected) << c.limit;
    }
    std::string out;
    ASSERT_EQ(files::ReadWhole(file, out), 0);
    EXPECT_EQ(out.substr(out.size() - 3), "end");
    EXPECT_EQ(files::ReadWhole(dir.File("missing"), out, 10), ENOENT);
    EXPECT_EQ(files::ReadWhole(dir.Root(), out, 10), EISDIR);
}

}  // namespace
