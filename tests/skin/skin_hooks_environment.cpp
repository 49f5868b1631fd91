// The test programs of the skin folders link the folders without running the library's start-up
// (most of their fixtures build just the objects they test). The calls between the folders are
// bound before the first test all the same, by the routine the start-up binds them with.
#include <gtest/gtest.h>

#include "skin/library.h"

namespace {

class SkinHooksEnvironment : public ::testing::Environment {
public:
    void SetUp() override { skin::InstallSkinHooks(); }
};

[[maybe_unused]] ::testing::Environment* const kSkinHooks =
    ::testing::AddGlobalTestEnvironment(new SkinHooksEnvironment);

}  // namespace
