// The base of the skin tests' fixtures: a clean window system and framework (VclTest), and the skin
// library's process-wide state as its start-up leaves it, before each case and after it. The cases
// of a test program run one after another in one process; none leaves a global behind for the next.
// A fixture that changes a global for its cases (the menu font, the version facts) sets it in its
// SetUp and leaves putting it back to this reset.
#pragma once

#include "skin/library.h"
#include "tests/framework/vcl/vcl_test_support.h"

namespace qorvel::test {

class SkinLibraryTest : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        skin::ResetLibraryState();
    }
    void TearDown() override {
        skin::ResetLibraryState();
        VclTest::TearDown();
    }
};

}  // namespace qorvel::test
