// The controls folder's share of the library's mutable state: what the skinned standard controls
// keep between the calls of different controls. Its constructor is the reset; the library's state
// record (skin/library.cpp) holds one and binds it at start-up and at every ResetLibraryState. Code
// reaches it through ControlsState(). The built-in button glyphs, the date format's year length and
// the start counts are loaded by the units' start-up and freed by their shutdown; they stay there.
#pragma once

#include <cstdint>
#include <vector>

#include "skin/core/state_slot.h"

namespace fw {
class TControl;
class TWinControl;
}  // namespace fw

namespace skin {

/// The children of one parent that overlap another visible child of it, as they were at one of the
/// parent's ChildLayoutStamp values (TsButtonCore::ShowsParentAlone). The pointers are only
/// compared, never followed.
struct TsOverlapCache {
    const fw::TWinControl* Parent = nullptr;    ///< Whose children; null: nothing kept.
    std::uint64_t Stamp = 0;                    ///< The parent's ChildLayoutStamp then.
    std::vector<const fw::TControl*> Controls;  ///< The overlapping children, sorted by address.
};

/// The controls folder's share of the library's mutable state (see the file's head).
struct TsControlsState {
    /// The drawn state every skinned check box paints in place of its own (0 unchecked, 1 checked,
    /// 2 grayed; -1: each its own).
    int PaintState = -1;
    /// One focus guard per button class (TsButtonCore::FocusGuard): set while a button passes a
    /// focus message on with its redrawing off, so that a nested CM_FOCUSCHANGED does not switch
    /// redrawing on again in the middle. It is one per class on purpose: while one button takes the
    /// focus, the CM_FOCUSCHANGED that reaches the other buttons passes with their redrawing on, so
    /// that a Default button losing its role repaints.
    bool ButtonFocusGuard = false;
    bool BitBtnFocusGuard = false;  ///< The same for the bitmap buttons.
    /// Which children of the parent last asked about overlap one another.
    TsOverlapCache Overlaps;
};

/// The controls state of the library's record; before the record is first made, a default one of
/// the folder's own.
TsControlsState& ControlsState();
/// Where the library's state record puts its controls part (TsStateSlot::Bind) and, at the first
/// start-up, takes over the folder's default part with what a program set in it before
/// (TsStateSlot::TakeDefault). The library's start-up and ResetLibraryState use it; nothing else does.
TsStateSlot<TsControlsState>& ControlsStateSlot();

}  // namespace skin
