// The frame descriptions and sensor pictures in resources/app/ are what tools/app/make_frames.py
// writes: a hand edit of a generated file, or a change of the generator that was not run, fails here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GeneratedFrames, ResourcesEqualWhatTheGeneratorWrites) {
    const qorvel::test::TempFolder dir("frames");
    const fs::path source = QORVEL_SOURCE_DIR;
    const std::string cmd =
        "python3 '" + (source / "tools/app/make_frames.py").string() + "' '" + dir.Root() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    int compared = 0;
    for (const char* sub : {"forms", "pictures"}) {
        for (const auto& entry : fs::directory_iterator(dir.path() / sub)) {
            const fs::path kept = source / "resources/app" / sub / entry.path().filename();
            SCOPED_TRACE(kept.string());
            ASSERT_TRUE(fs::exists(kept)) << "generated but not kept in resources";
            EXPECT_TRUE(ReadAll(entry.path()) == ReadAll(kept)) << "differs from the generator's output";
            ++compared;
        }
    }
    EXPECT_GE(compared, 8 + 4) << "the eight generated frames and four pictures";
}

}  // namespace
