#include "skin/controls/controls_state.h"

#include "skin/core/state_slot.h"

namespace skin {

namespace {

TsStateSlot<TsControlsState> g_slot;

}  // namespace

TsControlsState& ControlsState() {
    return g_slot.Get();
}

void BindControlsState(TsControlsState* State) {
    g_slot.Bind(State);
}

}  // namespace skin
