// The graphics folder's share of the library's mutable state: the switches of its painting and
// picture classes. Its constructor is the reset; the library's state record (skin/library.cpp)
// holds one and binds it at start-up and at every ResetLibraryState. Code reaches it through
// GraphicsState(). The layered-window and gradient entry points, the measured check-box cell and
// the start counts are loaded by the units' start-up and freed by their shutdown; they stay there.
#pragma once

#include "skin/core/state_slot.h"

namespace skin {

/// The graphics folder's share of the library's mutable state (see the file's head).
struct TsGraphicsState {
    /// When false, TPNGGraphic::CanLoad answers false for every stream and file.
    bool UseMVPng = true;
};

/// The graphics state of the library's record; before the record is first made, a default one of
/// the folder's own.
TsGraphicsState& GraphicsState();
/// Where the library's state record puts its graphics part (TsStateSlot::Bind) and, at the first
/// start-up, takes over the folder's default part with what a program set in it before
/// (TsStateSlot::TakeDefault). The library's start-up and ResetLibraryState use it; nothing else does.
TsStateSlot<TsGraphicsState>& GraphicsStateSlot();

}  // namespace skin
