// The diagnostic skin of resources/skins/ loaded through the skin manager, and its colour code
// (resources/skins/README.md): red = section number, green = state * 16 + piece, blue = key
// number, 128 added on the first row or column of a tiled piece.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "skin/core/skin_manager.h"

namespace diag {

// Pieces.
enum Piece {
    Back = 0,
    TL = 1,
    T = 2,
    TR = 3,
    L = 4,
    C = 5,
    R = 6,
    BL = 7,
    B = 8,
    BR = 9,
    Whole = 10,
    Font = 11
};
// Keys.
enum Key { Colours = 0, BordersMask = 1, Pattern = 2, HotPattern = 3, GlyphMask = 4, ImgTopLeft = 5 };

// The skin's nine-piece geometry (every border mask frame).
constexpr int FW = 24, FH = 24, WL = 4, WT = 5, WR = 6, WB = 7;

// The pixel value (0xAARRGGBB, alpha left 0) of a code.
constexpr std::uint32_t Code(int section, int state, int piece, int key, bool origin = false) {
    return static_cast<std::uint32_t>(section) << 16 | static_cast<std::uint32_t>(state * 16 + piece) << 8 |
           static_cast<std::uint32_t>(key + (origin ? 128 : 0));
}
// The same as a TColor (red in the low byte).
constexpr std::uint32_t CodeColor(int section, int state, int piece, int key) {
    return static_cast<std::uint32_t>(section) | static_cast<std::uint32_t>(state * 16 + piece) << 8 |
           static_cast<std::uint32_t>(key) << 16;
}

// The colour code without the tile-origin mark (128 on blue).
constexpr std::uint32_t Plain(std::uint32_t code) {
    return code & ~0x80u;
}

// Sections of a form's frame.
constexpr int kForm = 2, kTitle = 3, kMenuLine = 10;

// A manager with the diagnostic skin loaded (from its packed file in resources/skins/).
std::unique_ptr<skin::TsSkinManager> LoadDiagnostic(const std::string& name = "Diagnostic");

}  // namespace diag
