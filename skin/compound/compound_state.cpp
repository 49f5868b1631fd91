/*
 * Holds the folder's single state slot; the constructor and destructor sit here because freeing
 * the owned colour dialog needs its complete class.
 */
#include "skin/compound/compound_state.h"

#include "skin/compound/color_dialog.h"

namespace skin {

namespace {

TsStateSlot<TsCompoundState> g_slot;

}  // namespace

TsCompoundState::TsCompoundState() = default;
TsCompoundState::~TsCompoundState() = default;

TsCompoundState& CompoundState() {
    return g_slot.Get();
}

TsStateSlot<TsCompoundState>& CompoundStateSlot() {
    return g_slot;
}

}  // namespace skin
