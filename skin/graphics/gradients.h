// Gradients of skin sections: painting their parsed stops (skin/core/gradient_data.h) into 32-bit
// bitmaps (bands top to bottom, bands left to right, and the four-triangle gradient through the
// platform's optional GradientFill), plain or mixed with a tiled texture.
#pragma once

#include <string>
#include <vector>

#include "framework/graphics/colors.h"
#include "platform/sys/wintypes.h"
#include "skin/core/gradient_data.h"

namespace fw {
class TBitmap;
}

namespace skin {

/// Paints the gradient into R of a 32-bit bitmap (clipped to it); every painted pixel gets alpha 255.
/// OffsetX is not used; OffsetY shifts the bands of mode 0.
void PaintGrad(fw::TBitmap* bitmap, const win::RECT& r, const TsGradArray& data, int offsetX, int offsetY);
/// Paints the gradient a section's text describes (the skin's gradient syntax) into R of a 32-bit bitmap.
void PaintGrad(fw::TBitmap* bitmap, const win::RECT& r, const std::string& text);

/// Paints the gradient (modes 0 and 1) mixed with a texture repeated over R; TextureWeight (0..255)
/// is the texture's share. An empty texture rectangle means the whole texture bitmap.
void PaintGradTxt(fw::TBitmap* bitmap, const win::RECT& r, const TsGradArray& data, fw::TBitmap* texture,
                  const win::RECT& textureRect, int textureWeight);

/// Unit start-up and shut-down: bind and release the optional entry GradientFill of "msimg32.dll".
void GradientUnitStartup();
/// Releases GradientFill.
void GradientUnitShutdown();

}  // namespace skin
