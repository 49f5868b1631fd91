// The windows folder's share of the library's mutable state: what the handlers of windows skinned
// by handle keep between messages of different windows. Its constructor is the reset; the
// library's state record (skin/library.cpp) holds one and binds it at start-up and at every
// ResetLibraryState. Code reaches it through WindowsState(). The lists of live handlers and
// providers come and go with their windows; they stay with their units.
#pragma once

#include "skin/core/state_slot.h"

namespace skin {

/// The windows folder's share of the library's mutable state, reset by construction (see WindowsState).
struct TsWindowsState {
    /// True after a CBN_DROPDOWN of any handled combo box, false after a CBN_CLOSEUP.
    bool ComboDroppedDown = false;
    /// The screen position given to the next skinned system dialog; -1 and -1 leave it where it is.
    ///@{
    int DlgLeft = -1;
    int DlgTop = -1;
    ///@}
};

/// The windows state of the library's record; before the record is first made, a default one of
/// the folder's own.
TsWindowsState& WindowsState();
/// Where the library's state record puts its windows part (TsStateSlot::Bind) and, at the first
/// start-up, takes over the folder's default part with what a program set in it before
/// (TsStateSlot::TakeDefault). The library's start-up and ResetLibraryState use it; nothing else does.
TsStateSlot<TsWindowsState>& WindowsStateSlot();

}  // namespace skin
