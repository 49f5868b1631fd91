#include "skin/core/core_state.h"

#include "skin/core/state_slot.h"

namespace skin {

namespace {

TsStateSlot<TsCoreState> g_slot;

}  // namespace

TsCoreState& CoreState() {
    return g_slot.Get();
}

void BindCoreState(TsCoreState* State) {
    g_slot.Bind(State);
}

}  // namespace skin
