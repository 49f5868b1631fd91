// The graphics folder's share of the library's mutable state: the switches of its painting and
// picture classes. Its constructor is the reset; the library's state record (skin/library.cpp)
// holds one and binds it at start-up and at every ResetLibraryState. Code reaches it through
// GraphicsState(). The layered-window and gradient entry points, the measured check-box cell and
// the start counts are loaded by the units' start-up and freed by their shutdown; they stay there.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "skin/core/state_slot.h"

namespace skin {

/// Deletes a kept region (a GDI object).
struct TsRegionDeleter {
    /// Deletes Region.
    void operator()(void* Region) const;
};

/// A window region cut from a border mask (PaintRgnBorder) out of a whole rectangle, kept for the
/// next cut of the same mask at the same size and state: the pixels and places it was cut for.
struct TsCutRegion {
    const void* Source = nullptr;  ///< The mask's picture (compared only).
    /// The mask's rectangle, its border widths, images, type and mode, the state cut, the bitmap's
    /// size and the rectangle cut from, then the places of the key-colour pixels of the corners'
    /// source, in that order.
    std::vector<int> Key;
    std::unique_ptr<void, TsRegionDeleter> Region;  ///< The region the cut left.
};

/// The graphics folder's share of the library's mutable state (see the file's head).
struct TsGraphicsState {
    /// When false, TPNGGraphic::CanLoad answers false for every stream and file.
    bool UseMVPng = true;
    /// The last few regions cut from border masks, the latest last.
    std::vector<TsCutRegion> CutRegions;
};

/// The graphics state of the library's record; before the record is first made, a default one of
/// the folder's own.
TsGraphicsState& GraphicsState();
/// Where the library's state record puts its graphics part (TsStateSlot::Bind) and, at the first
/// start-up, takes over the folder's default part with what a program set in it before
/// (TsStateSlot::TakeDefault). The library's start-up and ResetLibraryState use it; nothing else does.
TsStateSlot<TsGraphicsState>& GraphicsStateSlot();

}  // namespace skin
