// Internal font and glyph model of the drawing layer.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gdi/gdi_internal.h"

namespace win::gdi {

struct Glyph {
    int left = 0, top = 0;  // bitmap offset from the pen position (top: up from the baseline)
    int width = 0, height = 0;
    int advance = 0;
    std::vector<std::uint8_t> coverage;  // width x height grey levels
};

// One face at one pixel size with its glyph cache. Shared by fonts with the same resolved face.
struct FontFace {
    FontFace() = default;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace();

    FT_Face face = nullptr;
    bool symbol = false;  // the built-in symbol face (caption-button glyphs)
    int ppem = 0;
    bool synthBold = false, synthItalic = false;
    bool mono = false;  // NONANTIALIASED_QUALITY: glyphs fully on or off
    int ascent = 0, descent = 0, height = 0, internalLeading = 0, externalLeading = 0;
    int aveWidth = 0, maxWidth = 0;
    int underlinePos = 0, underlineThick = 1;  // from the cell top
    int strikePos = 0, strikeThick = 1;
    int faceUpem = 2048;
    bool fixedPitch = false;
    std::string family;
    std::unordered_map<char32_t, Glyph> glyphs;
    std::shared_ptr<FontFace> fallback;
    bool fallbackTried = false;

    const Glyph& Get(char32_t c);
    const Glyph* FromFallback(char32_t c);
};

std::string MapFamily(const char* face);
// Starts reading the font set on a worker thread (once); see PrepareFonts.
void StartFontPreparation();
Glyph MarlettGlyph(char32_t c, int ppem);
int TextWidth(DCObj& dc, FontFace& f, const std::u32string& s);
void FillTextMetrics(DCObj& dc, FontFace& f, TEXTMETRIC& tm);
// Draws a run at a surface reference point. underlines: code-point ranges [from, to) to underline
// (mnemonics); textItself false draws only those underlines.
void DrawRun(DCObj& dc, FontFace& f, int x, int y, const std::u32string& s, const int* advances,
             const RegionData& clip, const std::vector<std::pair<int, int>>* underlines, bool textItself,
             UINT align);

}  // namespace win::gdi
