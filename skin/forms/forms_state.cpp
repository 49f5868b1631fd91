#include "skin/forms/forms_state.h"

#include "skin/core/state_slot.h"

namespace skin {

namespace {

TsStateSlot<TsFormsState> g_slot;

}  // namespace

TsFormsState& FormsState() {
    return g_slot.Get();
}

void BindFormsState(TsFormsState* State) {
    g_slot.Bind(State);
}

}  // namespace skin
