#include "skin/graphics/graphics_state.h"

namespace skin {

namespace {

TsStateSlot<TsGraphicsState> g_slot;

}  // namespace

TsGraphicsState& GraphicsState() {
    return g_slot.Get();
}

TsStateSlot<TsGraphicsState>& GraphicsStateSlot() {
    return g_slot;
}

}  // namespace skin
