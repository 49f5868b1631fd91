// Colour maths, check marks and small glyphs (the routines the library's core needs so far).
#pragma once

namespace skin {

// True when layered windows can be used: the system entry "UpdateLayeredWindow" of "user32.dll"
// is available.
bool mvLayered();

}  // namespace skin
