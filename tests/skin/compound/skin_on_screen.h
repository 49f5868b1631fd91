// An on-screen test with the skin library up: the application objects and the library's services
// are started for each test on its private X server and taken down after it.
#pragma once

#include <utility>

#include "framework/vcl/forms.h"
#include "skin/library.h"
#include "tests/support/x11_fixture.h"

namespace qorvel::x11test {

class SkinOnScreen : public OnScreenTest {
protected:
    explicit SkinOnScreen(ScreenOptions options = {}) : OnScreenTest(std::move(options)) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
        fw::InitApplicationObjects();
        skin::SkinLibraryStartup();
    }
    void TearDown() override {
        if (!ServerUp()) return;
        skin::SkinLibraryShutdown();
        OnScreenTest::TearDown();
    }
};

}  // namespace qorvel::x11test
