/*
 * Keeps one file-local slot that both accessors share, so binding it redirects FormsState().
 */
#include "skin/forms/forms_state.h"

namespace skin {

namespace {

TsStateSlot<TsFormsState> g_slot;

}  // namespace

TsFormsState& FormsState() {
    return g_slot.Get();
}

TsStateSlot<TsFormsState>& FormsStateSlot() {
    return g_slot;
}

}  // namespace skin
