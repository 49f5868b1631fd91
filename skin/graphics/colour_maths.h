// Colour maths, check marks and small glyphs (the routines the library's core and painting need so far).
#pragma once

#include "skin/graphics/fast32.h"

namespace skin {

// True when layered windows can be used: the system entry "UpdateLayeredWindow" of "user32.dll"
// is available.
bool mvLayered();

// Pushes the colour channels of a pixel away from their mean (Delta > 0) or toward it (Delta < 0):
// c := clamp (Round (c - (mean - c) * Delta / 100)). Alpha kept; Delta 0 returns the pixel.
TsColor_ ChangeSaturation(int Delta, TsColor_ Color);
// Rotates the hue of a pixel by Delta degrees, keeping its saturation and value. Greys (and Delta 0)
// come back unchanged; alpha kept.
TsColor_ ChangeHue(int Delta, TsColor_ Color);

}  // namespace skin
