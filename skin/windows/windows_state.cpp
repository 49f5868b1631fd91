#include "skin/windows/windows_state.h"

#include "skin/core/state_slot.h"

namespace skin {

namespace {

TsStateSlot<TsWindowsState> g_slot;

}  // namespace

TsWindowsState& WindowsState() {
    return g_slot.Get();
}

void BindWindowsState(TsWindowsState* State) {
    g_slot.Bind(State);
}

}  // namespace skin
