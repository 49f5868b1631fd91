/*
 * Keeps a single state slot private to this source and hands out either the state behind it or the
 * slot itself.
 */
#include "skin/graphics/graphics_state.h"

#include "platform/gdi/gdi.h"

namespace skin {

namespace {

TsStateSlot<TsGraphicsState> g_slot;

}  // namespace

void TsRegionDeleter::operator()(void* Region) const {
    win::DeleteObject(static_cast<win::HRGN>(Region));
}

TsGraphicsState& GraphicsState() {
    return g_slot.Get();
}

TsStateSlot<TsGraphicsState>& GraphicsStateSlot() {
    return g_slot;
}

}  // namespace skin
