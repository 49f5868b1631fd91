// A skin change freezes the skinned forms and always releases them: after a good load, after a
// load that fails half way and after one that finds no skin at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "skin/core/core_state.h"
#include "skin/core/skin_manager.h"
#include "skin/core/skinned_forms.h"
#include "skin/forms/skin_provider.h"
#include "tests/skin/core/skin_state_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/win_support.h"

namespace {

using namespace skin;
using namespace qorvel::test;

class SkinChangeLockingTest : public SkinStateTest {
protected:
    void SetUp() override {
        SkinStateTest::SetUp();
        previous_ = SetSkinNoticeHandler([this](int, const std::string& text) { notices_.push_back(text); });
        new TsSkinProvider(form);
        form->HandleNeeded();
        win::ShowWindow(form->Handle(), win::SW_SHOWNA);
        manager->SetSkinDirectory(dir_.Path());
    }
    void TearDown() override {
        SetSkinNoticeHandler(previous_);
        SkinStateTest::TearDown();
    }
    TempFolder dir_{"skinlock"};
    std::vector<std::string> notices_;
    TSkinNoticeHandler previous_;
};

TEST_F(SkinChangeLockingTest, FormsAreReleasedOnEveryWayOut) {
    ASSERT_FALSE(HookedComponents.empty());
    dir_.Write("Good/Options.dat", "[GLOBALINFO]\nVERSION=7\n");
    dir_.Write("Bad/Options.dat", "[GLOBALINFO]\nVERSION=7\n[A]\nBORDERSMASK=^12\n");
    MessageSpy spy;
    spy.Watch(form->Handle());
    struct Case {
        const char* name;
        std::size_t notices;
    };
    // A skin found nowhere says so too.
    for (const Case& c : {Case{"Good", 0}, Case{"Bad", 1}, Case{"Missing", 2}}) {
        SCOPED_TRACE(c.name);
        spy.Clear();
        manager->SetActive(true);
        manager->SetSkinName(c.name);
        EXPECT_EQ(notices_.size(), c.notices);  // counted over the whole run
        std::vector<win::WPARAM> redraws;
        for (const auto& m : spy.Log())
            if (m.message == win::WM_SETREDRAW) redraws.push_back(m.wParam);
        if (std::string(c.name) != "Missing") {
            EXPECT_FALSE(redraws.empty());  // the change froze the form
        }
        int depth = 0;
        for (win::WPARAM w : redraws) depth = w == 0 ? depth + 1 : 0;
        EXPECT_EQ(depth, 0) << "the form is left frozen";
        EXPECT_FALSE(CoreState().InAnimationProcess);
        EXPECT_FALSE(CoreState().aSkinChanging);
    }
}

}  // namespace
