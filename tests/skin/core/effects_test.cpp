/*
 * Checks the animation and effect options of a skin: their start values, their access by property
 * name, and the conditions under which glowing is allowed. The property tests change a value
 * through the name-based helpers and then read the member directly, so both views must agree. The
 * glowing test depends on state outside its objects, namely the platform's table of optional
 * entries and a global flag. A scoped helper puts the table back, while the flag is reset by hand.
 */
#include "skin/core/effects.h"

#include <gtest/gtest.h>

#include "platform/sys/optional_entries.h"
#include "skin/core/consts.h"
#include "skin/core/utils.h"

namespace {

using namespace skin;

// Its job is to give the entry an address, so that a lookup by name succeeds on a platform that
// has none.
win::BOOL FakeUpdateLayeredWindow() {
    return win::TRUE;
}

// Makes layered windows available (or not) for one test; the platform's own entry, when it has
// one, is left in place and only hidden while the test wants it missing.
class LayeredWindows {
public:
    explicit LayeredWindows(bool available) {
        // Recorded before anything is changed, because the destructor needs to know whether the
        // entry belonged to the platform or was provided here.
        had_ = win::GetProcAddress(win::LoadLibraryA("user32.dll"), "UpdateLayeredWindow") != nullptr;
        if (!had_)
            win::optional::Provide("user32.dll", "UpdateLayeredWindow",
                                   win::optional::AsFarProc(&FakeUpdateLayeredWindow));
        if (!available) win::optional::Remove("user32.dll", "UpdateLayeredWindow");
    }
    ~LayeredWindows() {
        // Restore comes first, to bring back an entry the constructor hid. The fake is then taken
        // out only if the platform had none of its own, so the next test starts from the same
        // table.
        win::optional::Restore("user32.dll", "UpdateLayeredWindow");
        if (!had_) win::optional::Remove("user32.dll", "UpdateLayeredWindow");
    }
    // A copy would run the destructor a second time and undo the set-up while the original is
    // still in use.
    LayeredWindows(const LayeredWindows&) = delete;
    LayeredWindows& operator=(const LayeredWindows&) = delete;

private:
    bool had_ = false;
};

TEST(AnimEffects, NewOptionsHoldTheirStartValues) {
    TmvAnimEffects fx;
    struct Case {
        TmvFormAnimation* anim;
        const char* cls;
        bool active;
        int time;
        TmvAnimType mode;
    };
    // The pointers are borrowed from fx and stay valid as long as it lives. DialogHide reports the
    // class name TmvFormHide because it shares that class with FormHide.
    const Case cases[] = {
        {fx.DialogShow.get(), "TmvDialogShow", true, 0, atAero},
        {fx.FormShow.get(), "TmvFormShow", true, 0, atAero},
        {fx.FormHide.get(), "TmvFormHide", true, 0, atAero},
        {fx.DialogHide.get(), "TmvFormHide", true, 0, atAero},
        {fx.PageChange.get(), "TmvPageChange", true, 0, atAero},
        {fx.SkinChanging.get(), "TmvSkinChanging", true, 100, atFading},
        {fx.Minimizing.get(), "TmvMinimizing", true, 200, atAero},
        {fx.BlendOnMoving.get(), "TmvBlendOnMoving", false, 1000, atAero},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.anim->ClassName(), c.cls);
        EXPECT_EQ(c.anim->Active, c.active) << c.cls;
        EXPECT_EQ(c.anim->Time, c.time) << c.cls;
        EXPECT_EQ(c.anim->Mode, c.mode) << c.cls;
        EXPECT_TRUE(c.anim->InheritsFrom(TmvFormAnimation::StaticClass()));
    }
    EXPECT_EQ(fx.BlendOnMoving->BlendValue, 170);
    EXPECT_EQ(fx.Buttons->Events, kAllBtnEvents);
    EXPECT_NE(fx.DialogHide, fx.FormHide);  // two objects of one class
}

TEST(AnimEffects, PublishedPropertiesByName) {
    TmvAnimEffects fx;
    // Sub-objects are reachable by name, values by property name.
    auto* skinChanging = GetObjProp(&fx, "SkinChanging");
    ASSERT_EQ(skinChanging, fx.SkinChanging.get());
    EXPECT_EQ(GetIntProp(skinChanging, "Time"), 100);
    EXPECT_EQ(GetIntProp(skinChanging, "Mode"), atFading);
    // An unknown name gives -1, which a stored -1 would look just like; HasProperty tells the two
    // apart.
    EXPECT_EQ(GetIntProp(skinChanging, "NoSuchProperty"), -1);
    // PageChange does have a Mode member, read directly in the test above, but the lookup sees
    // published properties only.
    EXPECT_FALSE(HasProperty(fx.PageChange.get(), "Mode"));  // page change publishes Active and Time only
    EXPECT_TRUE(HasProperty(fx.PageChange.get(), "Time"));
    EXPECT_TRUE(HasProperty(fx.BlendOnMoving.get(), "BlendValue"));
    SetIntProp(fx.BlendOnMoving.get(), "BlendValue", 99);
    EXPECT_EQ(fx.BlendOnMoving->BlendValue, 99);
    SetIntProp(fx.BlendOnMoving.get(), "Missing", 5);  // nothing happens
    EXPECT_EQ(GetObjProp(&fx, "Missing"), nullptr);

    // Set properties through their text form.
    TmvBtnEffects* buttons = fx.Buttons.get();
    EXPECT_TRUE(CheckSetProp(buttons, "Events", "beMouseDown"));
    SetSetPropValue(buttons, "Events", "beMouseDown", false);
    EXPECT_FALSE(CheckSetProp(buttons, "Events", "beMouseDown"));
    // Each event is the bit at the position of its enum value, so removing one by name clears just
    // that bit.
    EXPECT_EQ(buttons->Events, kAllBtnEvents & ~(1u << beMouseDown));
    SetSetPropValue(buttons, "Events", "beMouseEnter", false);
    SetSetPropValue(buttons, "Events", "beMouseUp", false);
    SetSetPropValue(buttons, "Events", "beMouseLeave", false);
    // Nothing is left after the four removals, so kAllBtnEvents holds exactly these four events.
    EXPECT_EQ(buttons->Events, 0u);
    SetSetPropValue(buttons, "Events", "beMouseUp", true);
    SetSetPropValue(buttons, "Events", "beMouseUp", true);  // already there: unchanged
    EXPECT_EQ(buttons->Events, 1u << beMouseUp);
    // beMouseUp is in the set at this point, so the false answer comes from the spelling and not
    // from a missing member.
    EXPECT_FALSE(CheckSetProp(buttons, "Events", "bemouseup"));  // member names are case-sensitive
}

TEST(SkinEffects, AllowGlowingNeedsLayeredWindows) {
    TmvSkinEffects effects;
    {
        LayeredWindows layered(true);
        EXPECT_TRUE(effects.AllowGlowing());
        effects.SetAllowGlowing(false);
        EXPECT_FALSE(effects.AllowGlowing());
        effects.SetAllowGlowing(true);
        // A global flag that outlives the test; it must be cleared again below, or later checks of
        // AllowGlowing would fail.
        x64woAero = true;
        EXPECT_FALSE(effects.AllowGlowing());
        x64woAero = false;
    }
    {
        LayeredWindows layered(false);
        // The stored option is still true from the block above, so the missing entry alone makes
        // this false.
        EXPECT_FALSE(effects.AllowGlowing());
        // At design time the option keeps its stored value.
        fw::TComponent manager(nullptr);
        manager.SetDesigning(true);
        effects.Manager = &manager;
        EXPECT_TRUE(effects.AllowGlowing());
        // effects outlives manager, which is destroyed at the end of this block, so the pointer is
        // cleared before it would dangle.
        effects.Manager = nullptr;
    }
}

}  // namespace
