// A skin change with the skin-change animation on: after a good load, a load that fails half way
// and one that finds no skin, no form is left frozen or animating and no animation window is left.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "framework/vcl/panels.h"
#include "platform/sys/clock.h"
#include "skin/core/core_state.h"
#include "skin/core/skin_manager.h"
#include "skin/core/skinned_forms.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/animations.h"
#include "skin/forms/skin_provider.h"
#include "tests/skin/core/skin_state_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/win_support.h"

namespace {

using namespace skin;
using namespace qorvel::test;

class SkinChangeAnimationTest : public SkinStateTest {
protected:
    void SetUp() override {
        SkinStateTest::SetUp();
        previous_ = SetSkinNoticeHandler([](int, const std::string&) {});
        provider_ = new TsSkinProvider(form);
        form->HandleNeeded();
        win::ShowWindow(form->Handle(), win::SW_SHOWNA);
        manager->SetSkinDirectory(dir_.Path());
        manager->AnimEffects()->SkinChanging->Active = true;
        manager->AnimEffects()->SkinChanging->Time = 48;
    }
    void TearDown() override {
        SetSkinNoticeHandler(previous_);
        SkinStateTest::TearDown();
    }
    static int AnimationWindows() {
        int n = 0;
        for (win::HWND w = win::GetTopWindow(nullptr); w != nullptr;
             w = win::GetWindow(w, win::GW_HWNDNEXT)) {
            fw::TWinControl* c = fw::TWinControl::FindControl(w);
            if (c != nullptr && c->Tag() == -98) ++n;
        }
        return n;
    }
    TempFolder dir_{"skinanim"};
    TSkinNoticeHandler previous_;
    TsSkinProvider* provider_ = nullptr;
};

TEST_F(SkinChangeAnimationTest, NothingFrozenOrAnimatingOnEveryWayOut) {
    dir_.Write("Good/Options.dat", "[GLOBALINFO]\nVERSION=7\n[FORM]\nCOLOR=12632256\n");
    dir_.Write("Bad/Options.dat", "[GLOBALINFO]\nVERSION=7\n[A]\nBORDERSMASK=^12\n");
    MessageSpy spy;
    spy.Watch(form->Handle());
    for (const char* name : {"Good", "Bad", "Missing", "Good"}) {
        SCOPED_TRACE(name);
        spy.Clear();
        manager->SetActive(true);
        manager->SetSkinName(name);
        int depth = 0;
        for (const auto& m : spy.Log())
            if (m.message == win::WM_SETREDRAW) depth = m.wParam == 0 ? depth + 1 : 0;
        EXPECT_EQ(depth, 0) << "the form is left frozen";
        EXPECT_FALSE(CoreState().InAnimationProcess);
        EXPECT_FALSE(provider_->ShowAnimating);
        EXPECT_FALSE(provider_->StateBits.Has(TsFormState::SkinChange));
        EXPECT_EQ(AnimationWindows(), 0);
        EXPECT_EQ(ow, nullptr);
        EXPECT_EQ(ScreenImage, nullptr);
    }
    // A repaint with locking fades the form in after the change, then lets it draw.
    win::clock::ScopedManualClock clock;
    spy.Clear();
    manager->RepaintForms(true);
    int depth = 0;
    for (const auto& m : spy.Log())
        if (m.message == win::WM_SETREDRAW) depth = m.wParam == 0 ? depth + 1 : 0;
    EXPECT_EQ(depth, 0);
    EXPECT_FALSE(CoreState().InAnimationProcess);
    EXPECT_FALSE(provider_->ShowAnimating);
    EXPECT_EQ(AnimationWindows(), 0);
}

// The animation window is owned by the control it covers as well: a control freed while its
// animation is prepared takes the window with it, and the next animation makes a window of its own
// instead of using the freed one.
TEST_F(SkinChangeAnimationTest, AFreedControlTakesItsAnimationWindowAlong) {
    auto first = std::make_unique<fw::TPanel>(form);
    first->SetParent(form);
    first->SetBounds(10, 10, 80, 40);
    first->HandleNeeded();
    PrepareForAnimation(first.get());
    ASSERT_NE(ow, nullptr);
    EXPECT_EQ(ow->Owner(), first.get());
    first.reset();
    EXPECT_EQ(ow, nullptr) << "the animation still names the freed window";

    auto second = std::make_unique<fw::TPanel>(form);
    second->SetParent(form);
    second->SetBounds(20, 60, 80, 40);
    second->HandleNeeded();
    PrepareForAnimation(second.get());
    ASSERT_NE(ow, nullptr);
    EXPECT_EQ(ow->Owner(), second.get());
    EXPECT_EQ(ow->Parent(), form);
    AnimShowControl(second.get(), 0, 255, atFading);
    EXPECT_EQ(ow, nullptr) << "the animation frees its window when it ends";
    EXPECT_EQ(ScreenImage, nullptr);
}

}  // namespace
