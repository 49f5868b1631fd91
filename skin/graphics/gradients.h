// Gradients of skin sections: the text form ("colour1;colour2;percent;mode;reserved;..."), its
// parsed stops, and painting into 32-bit bitmaps (bands top to bottom, bands left to right, and the
// four-triangle gradient through the platform's optional GradientFill), plain or mixed with a
// tiled texture.
#pragma once

#include <string>
#include <vector>

#include "framework/graphics/colors.h"
#include "platform/sys/wintypes.h"

namespace fw {
class TBitmap;
}

namespace skin {

// One stop: the mode of the first stop decides the kind of the whole gradient (0 bands from top to
// bottom, 1 bands from left to right, 2 four-corner triangles).
struct TsGradPie {
    fw::TColor Color1 = 0;
    fw::TColor Color2 = 0;
    int Percent = 0;  // share of the rectangle this stop covers, 0..100
    int Mode = 0;
    friend bool operator==(const TsGradPie&, const TsGradPie&) = default;
};
using TsGradArray = std::vector<TsGradPie>;

// Parses a gradient text: five ";"-separated words per stop (the fifth is unused); words that do
// not complete a stop are ignored. A word that is not a number raises EConvertError.
void PrepareGradArray(const std::string& text, TsGradArray& data);

// Paints the gradient into R of a 32-bit bitmap (clipped to it); every painted pixel gets alpha 255.
// OffsetX is not used; OffsetY shifts the bands of mode 0.
void PaintGrad(fw::TBitmap* bitmap, const win::RECT& r, const TsGradArray& data, int offsetX, int offsetY);
void PaintGrad(fw::TBitmap* bitmap, const win::RECT& r, const std::string& text);

// Paints the gradient (modes 0 and 1) mixed with a texture repeated over R; TextureWeight (0..255)
// is the texture's share. An empty texture rectangle means the whole texture bitmap.
void PaintGradTxt(fw::TBitmap* bitmap, const win::RECT& r, const TsGradArray& data, fw::TBitmap* texture,
                  const win::RECT& textureRect, int textureWeight);

// Unit start-up and shut-down: bind and release the optional entry GradientFill of "msimg32.dll".
void GradientUnitStartup();
void GradientUnitShutdown();

}  // namespace skin
