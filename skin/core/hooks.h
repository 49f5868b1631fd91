#pragma once
// The calls the library makes forward, from a folder into one above it (core asks for a glow, an
// animation, a form painted, a handler found; forms asks for a window handler). The folders depend
// one way (core -> graphics -> forms -> windows -> controls -> compound); where a lower folder has
// to reach a higher one, it calls through this table, which the library's start-up
// (skin/library.cpp, above every folder) fills. A call keeps its order and moment: only the binding
// moves. An entry that is still empty (a test that links a lower folder alone) is skipped or answers
// the neutral value, as each entry says.
namespace skin {

struct SkinHooks {
    // Calls of skin/core into graphics, forms, windows and controls.

    // The glow windows of every control are hidden (skin/forms/glow.h). Empty: skipped.
    void (*ClearGlows)() = nullptr;
    // Every visible window skinned by handle is redrawn (skin/windows/redraw_windows.h). Empty:
    // skipped.
    void (*RedrawHookedWindows)() = nullptr;

    // Calls of skin/graphics, skin/forms and skin/windows into the folders above them.
};

// The one table; its entries are plain function pointers.
SkinHooks& Hooks();

}  // namespace skin
