/*
 * Holds one state slot and hands out its current record or the slot itself.
 */
#include "skin/controls/controls_state.h"

namespace skin {

namespace {

TsStateSlot<TsControlsState> g_slot;

}  // namespace

TsControlsState& ControlsState() {
    return g_slot.Get();
}

TsStateSlot<TsControlsState>& ControlsStateSlot() {
    return g_slot;
}

}  // namespace skin
