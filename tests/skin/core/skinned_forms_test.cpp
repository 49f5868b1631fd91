// The registry of skinned forms and the locking of forms around a skin change.
#include <gtest/gtest.h>

#include "skin/core/core_state.h"
#include "skin/core/skinned_forms.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/form_locking.h"
#include "skin/forms/skin_provider.h"
#include "tests/skin/core/skin_state_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

// Checks the list of skinned forms and the freezing of forms around a skin change. The registry
// tests call IntSkinForm and IntUnSkinForm directly and compare HookedComponents element by
// element; the locking tests create real forms whose providers register them, then read the window
// messages that LockForms and UnLockForms cause. HookedComponents is global state, so it has to be
// emptied between tests, by hand here and by deleting the forms in the other fixture.
class RegistryTest : public ::testing::Test {
protected:
    void TearDown() override { HookedComponents.clear(); }
    // Stand-ins for forms: the registry compares addresses only.
    fw::TCustomForm* F(int i) { return reinterpret_cast<fw::TCustomForm*>(&slots_[i]); }

private:
    // F does not check its index, so only 0 to 7 give valid, distinct addresses.
    int slots_[8] = {};
};

TEST_F(RegistryTest, AddAndRemove) {
    using List = std::vector<fw::TCustomForm*>;
    struct Row {
        const char* what;
        List start;
        fw::TCustomForm* removed;
        List expected;
    };
    fw::TCustomForm *a = F(0), *b = F(1), *c = F(2), *d = F(3);
    // Order counts in the expected lists: {a, b, c} without a must be {c, b}, not {b, c}. In {a,
    // b, c, a} the last entry is itself a, so a forward removal that moves it into slot 0 has to
    // look at that slot again to end with {c, b}.
    const std::vector<Row> rows = {
        {"first of three: the last takes its place", {a, b, c}, a, {c, b}},
        {"the last", {a, b, c}, c, {a, b}},
        {"the middle", {a, b, c}, b, {a, c}},
        {"never registered: unchanged", {a, b, c}, d, {a, b, c}},
        {"every entry of a form registered twice", {a, b, a, c}, a, {c, b}},
        {"a form registered at both ends", {a, b, c, a}, a, {c, b}},
        {"all entries are the form", {a, a, a}, a, {}},
        {"the only one", {a}, a, {}},
        {"an empty list", {}, a, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        HookedComponents.clear();
        for (fw::TCustomForm* f : r.start) IntSkinForm(f);
        EXPECT_EQ(HookedComponents, r.start);
        IntUnSkinForm(r.removed);
        EXPECT_EQ(HookedComponents, r.expected);
    }
    HookedComponents.clear();
    IntSkinForm(nullptr);
    EXPECT_TRUE(HookedComponents.empty());
}

// Forms with skin providers of the test's default manager.
class LockingTest : public SkinStateTest {
protected:
    void TearDown() override {
        // Deleting the forms before the base teardown lets their providers go while the fixture's
        // state still stands.
        for (fw::TForm* f : forms_) delete f;
        SkinStateTest::TearDown();
    }
    fw::TForm* MakeForm(bool visible) {
        auto* f = new fw::TForm(fw::Application);
        forms_.push_back(f);
        f->SetBounds(20, 20, 200, 150);
        // The form owns the provider, so nothing deletes it here; as the first component it is
        // what the tests fetch with Components(0).
        new TsSkinProvider(f);
        f->HandleNeeded();
        if (visible) win::ShowWindow(f->Handle(), win::SW_SHOWNA);
        return f;
    }
    // TearDown deletes what is listed here, so a test that deletes a form itself must take it out
    // first.
    std::vector<fw::TForm*> forms_;
};

TEST_F(LockingTest, TakingPartFormsAreFrozenAndReleased) {
    fw::TForm* shown = MakeForm(true);
    fw::TForm* hidden = MakeForm(false);
    fw::TForm* other = MakeForm(true);
    auto* second = new TsSkinManager(nullptr);
    static_cast<TsSkinProvider*>(other->Components(0))->SkinData()->SetSkinManager(second);
    fw::TForm* minimized = MakeForm(true);
    win::ShowWindow(minimized->Handle(), win::SW_SHOWMINNOACTIVE);
    ASSERT_EQ(HookedComponents.size(), 4u);

    // Watching starts after the forms are set up, so messages from creating, showing and
    // minimizing them stay out of the log.
    MessageSpy spy;
    for (fw::TForm* f : {shown, hidden, other, minimized}) spy.Watch(f->Handle());
    // Returns the form's WM_SETREDRAW arguments in order of arrival: 0 stops drawing, 1 allows it
    // again.
    auto redraws = [&](fw::TForm* f) {
        std::vector<win::WPARAM> r;
        for (const auto& m : spy.Log())
            if (m.hwnd == f->Handle() && m.message == win::WM_SETREDRAW) r.push_back(m.wParam);
        return r;
    };
    auto* provider = static_cast<TsSkinProvider*>(shown->Components(0));

    CopyExForms(manager);
    EXPECT_TRUE(provider->ShowAnimating);
    EXPECT_TRUE(CoreState().InAnimationProcess);  // the manager's skin-change animation is on by default
    LockForms(manager);
    EXPECT_EQ(redraws(shown), (std::vector<win::WPARAM>{0}));
    UnLockForms(manager, true);
    EXPECT_FALSE(CoreState().InAnimationProcess);
    EXPECT_FALSE(provider->ShowAnimating);
    // Released once in each pass.
    EXPECT_EQ(redraws(shown), (std::vector<win::WPARAM>{0, 1}));
    // A hidden form, a form of another manager and a minimized form are never frozen.
    EXPECT_TRUE(redraws(hidden).empty());
    EXPECT_TRUE(redraws(other).empty());
    // Releases are tolerated for the minimized form, and so is no message at all; only a 0 would
    // fail.
    for (win::WPARAM w : redraws(minimized)) EXPECT_EQ(w, 1u);

    spy.Clear();
    LockForms(manager);
    // This round has no CopyExForms and passes false: one freeze is followed by two releases,
    // against one in the round above.
    UnLockForms(manager, false);
    EXPECT_EQ(redraws(shown), (std::vector<win::WPARAM>{0, 1, 1}));

    delete second;
}

TEST_F(LockingTest, NothingIsFrozenWhileTheApplicationIsMinimized) {
    fw::TForm* shown = MakeForm(true);
    MessageSpy spy;
    spy.Watch(shown->Handle());
    win::ShowWindow(fw::Application->Handle(), win::SW_MINIMIZE);
    // The form is visible and would otherwise be frozen, so the zero count below means something
    // only if the minimizing took effect.
    ASSERT_TRUE(win::IsIconic(fw::Application->Handle()));
    LockForms(manager);
    UnLockForms(manager, true);
    EXPECT_EQ(spy.Count(shown->Handle(), win::WM_SETREDRAW), 0);
    win::ShowWindow(fw::Application->Handle(), win::SW_RESTORE);
    win::ShowWindow(fw::Application->Handle(), win::SW_HIDE);
}

TEST_F(LockingTest, ProviderRegistersItsFormAndAnswersForIt) {
    fw::TForm* f = MakeForm(false);
    auto* provider = static_cast<TsSkinProvider*>(f->Components(0));
    EXPECT_EQ(provider->SkinData()->SkinSection(), "FORM");
    EXPECT_EQ(provider->SkinData()->CtrlCode, 224);
    EXPECT_EQ(HookedComponents, (std::vector<fw::TCustomForm*>{f}));
    EXPECT_EQ(SendAMessage(f->Handle(), SKC_GETPROVIDER, 0), reinterpret_cast<win::LRESULT>(provider));
    EXPECT_TRUE(GetBoolMsg(f->Handle(), SKC_ISSKINNED));
    // Without this, TearDown would delete the form a second time.
    forms_.pop_back();
    delete f;
    EXPECT_TRUE(HookedComponents.empty());
}

}  // namespace
}  // namespace qorvel::test
