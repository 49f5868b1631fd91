// The PNG picture class: a bitmap that reads PNG streams and draws itself alpha-blended when it holds
// 32-bit pixels. It stores, streams and saves as a plain bitmap. Start-up registers it as the
// picture file format "png", which also lets pictures in form descriptions name the class. The
// decoding itself, into any bitmap, is in skin/core/png_image.h, which this header brings along.
#pragma once

#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "skin/core/color_manager.h"
#include "skin/core/png_decoder.h"
#include "skin/core/png_image.h"

namespace skin {

/// The PNG picture class: a bitmap that reads PNG streams and draws itself alpha-blended when it holds 32-bit
/// pixels; it stores, streams and saves as a plain bitmap. Registered as the picture file format "png".
class TPNGGraphic : public fw::TBitmap {
    FW_CLASS(TPNGGraphic, fw::TBitmap)
public:
    /// Makes an empty picture.
    TPNGGraphic();
    /// Frees the picture.
    ~TPNGGraphic() override;

    /// Copies the image properties of another PNG graphic, then the bitmap as the base does.
    void Assign(fw::TPersistent* source) override;
    /// 32-bit images are blended over the canvas through their alpha; others draw as plain bitmaps.
    void Draw(fw::TCanvas* canvas, const win::RECT& rect) override;
    /// Reads one PNG from the stream's position and replaces the image.
    void LoadFromStream(fw::TStream* stream) override;

    /// True when the stream, at its position, starts a PNG (false always when UseMVPng is off).
    static bool CanLoad(fw::TStream* stream);
    /// True when the file is a regular file that starts with the PNG signature (false always when UseMVPng is
    /// off).
    static bool CanLoad(const std::string& fileName);
    /// The pre-scan of a PNG stream (header and gamma); the image index is ignored.
    /// True when the header could be read.
    bool ReadImageProperties(fw::TStream* stream, unsigned imageIndex);

    /// The properties the last read found (size, bit depth, colour type, gamma ...).
    const TImageProperties& ImageProperties() const { return properties_; }
    /// The colour conversion the reader uses.
    TColorManager& ColorManager() { return colorManager_; }
    /// The transparency table of an indexed image (empty when it had none); drawing does not use it.
    const std::vector<std::uint8_t>& TransparencyTable() const { return reader_.TransparencyTable(); }
    /// The background colour the image names (its bKGD chunk), 0xAARRGGBB.
    std::uint32_t BackgroundColor() const { return reader_.BackgroundColor(); }

    /// Drawing adds a fading mirror image below the picture.
    bool Reflected = false;

private:
    TColorManager colorManager_;
    TPNGReader reader_{colorManager_};
    TImageProperties properties_;
};

/// An icon from a bitmap: its alpha decides transparency, or (not 32-bit, or ForceMask) its top-left
/// pixel is the transparent key. The bitmap stays the caller's; the icon handle is the caller's.
win::HICON MakeIcon32(fw::TBitmap* bitmap, bool forceMask);
/// An icon whose mask comes from the image's alpha (0 when the platform refuses it).
win::HICON MakeCompIcon(TPNGGraphic* image, fw::TColor color);

/// Unit start-up and shut-down (run once each, in the library's start-up and shut-down work):
/// register and unregister the picture format "png".
void PNGUnitStartup();
/// Unregisters the picture format "png".
void PNGUnitShutdown();

}  // namespace skin
