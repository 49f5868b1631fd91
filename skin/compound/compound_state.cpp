#include "skin/compound/compound_state.h"

#include "skin/compound/color_dialog.h"
#include "skin/core/state_slot.h"

namespace skin {

namespace {

TsStateSlot<TsCompoundState> g_slot;

}  // namespace

TsCompoundState::TsCompoundState() = default;
TsCompoundState::~TsCompoundState() = default;

TsCompoundState& CompoundState() {
    return g_slot.Get();
}

void BindCompoundState(TsCompoundState* State) {
    g_slot.Bind(State);
}

}  // namespace skin
