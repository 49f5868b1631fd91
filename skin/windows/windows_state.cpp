/*
 * Holds the slot behind WindowsState() and lends it out for binding a record.
 */
#include "skin/windows/windows_state.h"

namespace skin {

namespace {

TsStateSlot<TsWindowsState> g_slot;

}  // namespace

TsWindowsState& WindowsState() {
    return g_slot.Get();
}

TsStateSlot<TsWindowsState>& WindowsStateSlot() {
    return g_slot;
}

}  // namespace skin
