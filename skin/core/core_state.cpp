/*
 * Holds the folder's single state slot, which both accessors hand out by reference.
 */
#include "skin/core/core_state.h"

namespace skin {

namespace {

TsStateSlot<TsCoreState> g_slot;

}  // namespace

TsCoreState& CoreState() {
    return g_slot.Get();
}

TsStateSlot<TsCoreState>& CoreStateSlot() {
    return g_slot;
}

}  // namespace skin
