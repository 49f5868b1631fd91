// The graphics folder's share of the library's mutable state: the switches of its painting and
// picture classes. Its constructor is the reset; the library's state record (skin/library.cpp)
// holds one and binds it at start-up and at every ResetLibraryState. Code reaches it through
// GraphicsState(). The layered-window and gradient entry points, the measured check-box cell and
// the start counts are loaded by the units' start-up and freed by their shutdown; they stay there.
#pragma once

namespace skin {

/// The graphics folder's share of the library's mutable state (see the file's head).
struct TsGraphicsState {
    /// When false, TPNGGraphic::CanLoad answers false for every stream and file.
    bool UseMVPng = true;
};

/// The graphics state of the library's record; before the record is first made, a default one of
/// the folder's own.
TsGraphicsState& GraphicsState();
/// Binds the graphics part of a newly made record (null: the folder's default again). The library's
/// start-up and ResetLibraryState call it; nothing else does.
void BindGraphicsState(TsGraphicsState* State);

}  // namespace skin
