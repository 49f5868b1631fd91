// The set of a form's passing states: including or excluding one state leaves the others alone.
#include "skin/core/form_states.h"

#include <gtest/gtest.h>

namespace {

using skin::TsFormState;
using skin::TsFormStates;

// Both loops below draw on this list, so a state left out of it is not checked against the others.
constexpr TsFormState kAll[] = {TsFormState::Resizing,     TsFormState::BlendMoving, TsFormState::Minimizing,
                                TsFormState::HideCaptured, TsFormState::Restoring,   TsFormState::Thumbnail,
                                TsFormState::SkinChange,   TsFormState::VertMax,     TsFormState::HorzMax,
                                TsFormState::Activating};

TEST(FormStates, EachStateIsItsOwnMember) {
    for (TsFormState one : kAll) {
        SCOPED_TRACE(static_cast<int>(one));
        TsFormStates s;
        s.Include(one);
        for (TsFormState other : kAll) EXPECT_EQ(s.Has(other), other == one);
        EXPECT_EQ(s, TsFormStates{one});

        // The reverse of the check above: with all states in, taking one out must clear that one
        // and no other.
        TsFormStates rest;
        for (TsFormState f : kAll) rest.Include(f);
        rest.Exclude(one);
        for (TsFormState other : kAll) EXPECT_EQ(rest.Has(other), other != one);
        EXPECT_FALSE(rest.HasAny({one}));
        const TsFormState another =
            one == TsFormState::Resizing ? TsFormState::Activating : TsFormState::Resizing;
        // The second state must differ from the one excluded, hence the choice above. One absent
        // and one present state are then enough for a match.
        EXPECT_TRUE(rest.HasAny({one, another}));
    }
}

TEST(FormStates, GroupsAndEmptiness) {
    TsFormStates s{TsFormState::VertMax, TsFormState::Activating};
    EXPECT_TRUE(s.HasAny({TsFormState::VertMax, TsFormState::HorzMax}));
    EXPECT_FALSE(s.HasAny({TsFormState::HorzMax, TsFormState::Minimizing}));
    // An empty group matches nothing, even though the set has members.
    EXPECT_FALSE(s.HasAny({}));
    // HorzMax is not in the set; excluding an absent state does no harm, and VertMax still goes.
    s.Exclude({TsFormState::VertMax, TsFormState::HorzMax});
    EXPECT_EQ(s, TsFormStates{TsFormState::Activating});
    EXPECT_FALSE(s.Empty());
    s.Exclude(TsFormState::Activating);
    EXPECT_TRUE(s.Empty());
    EXPECT_EQ(s, TsFormStates{});
}

}  // namespace
