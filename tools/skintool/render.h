// skintool render: the sample form painted in a skin, written as a PNG picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skintool {

struct RenderOptions {
    std::string Skin;  // a skin folder or packed file
    std::string Out;   // the PNG file written
    int Width = 480;
    int Height = 320;
    std::string Caption = "Sample form";
    bool Active = true;
    bool Maximized = false;
};

// Parses "render SKIN OUT.png [options]" (argv[0] is "render"); false with a message on bad input.
bool ParseRenderArgs(int argc, char** argv, RenderOptions& Options, std::string& Error);
struct SkinSource;
// Renders the sample form in the skin; 0 on success, else a message on standard error and 1.
int Render(const SkinSource& Source, const RenderOptions& Options);
// PNG bytes of 0xAARRGGBB pixels (top row first), with an alpha channel.
std::string EncodePng(const std::vector<std::uint32_t>& Pixels, int Width, int Height);

}  // namespace skintool
