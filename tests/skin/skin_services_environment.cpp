// The test programs of the skin folders link the folders without running the library's start-up
// (most of their fixtures build just the objects they test). The services through which the folders
// reach the ones above them are registered before the first test all the same, by the routine the
// start-up registers them with.
#include <gtest/gtest.h>

#include "skin/library.h"

namespace {

class SkinServicesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { skin::RegisterSkinServices(); }
};

[[maybe_unused]] ::testing::Environment* const kSkinServices =
    ::testing::AddGlobalTestEnvironment(new SkinServicesEnvironment);

}  // namespace
