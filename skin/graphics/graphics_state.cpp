#include "skin/graphics/graphics_state.h"

#include "skin/core/state_slot.h"

namespace skin {

namespace {

TsStateSlot<TsGraphicsState> g_slot;

}  // namespace

TsGraphicsState& GraphicsState() {
    return g_slot.Get();
}

void BindGraphicsState(TsGraphicsState* State) {
    g_slot.Bind(State);
}

}  // namespace skin
