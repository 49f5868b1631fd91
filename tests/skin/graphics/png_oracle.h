// Test helpers around the PNG reader: libpng as an independent decoder of raw samples, and the
// colours the documented conversion gives for raw samples (bit-depth scaling, 16-to-8 reduction,
// gamma), computed here from their formulas.
#pragma once

#include <png.h>

#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace qorvel::test::png {

inline std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Raw samples of a PNG as libpng reads them without colour transformations (sub-byte samples
// unpacked to one byte each, 16-bit samples as values).
struct RawPng {
    int Width = 0, Height = 0, ColorType = 0, BitDepth = 0, Channels = 0;
    std::vector<std::uint16_t> Samples;
    std::vector<std::array<std::uint8_t, 3>> Palette;
    bool HasGamma = false;
    std::uint32_t Gamma = 0;  // gAMA value as stored
    bool HasKey = false;
    std::uint16_t Key[3] = {0, 0, 0};

    std::uint16_t Sample(int x, int y, int c) const {
        return Samples[(static_cast<std::size_t>(y) * Width + x) * Channels + c];
    }
};

inline RawPng DecodeWithLibpng(const std::vector<std::uint8_t>& file) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    struct Reader {
        const std::vector<std::uint8_t>* data;
        std::size_t pos;
    } reader{&file, 0};
    RawPng out;
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error("libpng failed");
    }
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep data, png_size_t length) {
        auto* r = static_cast<Reader*>(png_get_io_ptr(p));
        if (r->pos + length > r->data->size()) png_error(p, "truncated");
        std::memcpy(data, r->data->data() + r->pos, length);
        r->pos += length;
    });
    png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_DEFAULT);
    png_read_info(png, info);
    out.Width = static_cast<int>(png_get_image_width(png, info));
    out.Height = static_cast<int>(png_get_image_height(png, info));
    out.ColorType = png_get_color_type(png, info);
    out.BitDepth = png_get_bit_depth(png, info);
    out.Channels = png_get_channels(png, info);
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &palette, &count) != 0)
        for (int i = 0; i < count; ++i)
            out.Palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
    png_fixed_point gamma = 0;
    if (png_get_gAMA_fixed(png, info, &gamma) != 0) {
        out.HasGamma = true;
        out.Gamma = static_cast<std::uint32_t>(gamma);
    }
    png_bytep trans = nullptr;
    int transCount = 0;
    png_color_16p transColor = nullptr;
    if (png_get_tRNS(png, info, &trans, &transCount, &transColor) != 0 && transColor != nullptr &&
        (out.ColorType == 0 || out.ColorType == 2)) {
        out.HasKey = true;
        out.Key[0] = out.ColorType == 0 ? transColor->gray : transColor->red;
        out.Key[1] = transColor->green;
        out.Key[2] = transColor->blue;
    }
    if (out.BitDepth < 8) png_set_packing(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    pixels.resize(rowBytes * static_cast<std::size_t>(out.Height));
    rows.resize(static_cast<std::size_t>(out.Height));
    for (int y = 0; y < out.Height; ++y)
        rows[static_cast<std::size_t>(y)] = pixels.data() + rowBytes * static_cast<std::size_t>(y);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    const std::size_t n = static_cast<std::size_t>(out.Width) * out.Height * out.Channels;
    out.Samples.resize(n);
    for (int y = 0; y < out.Height; ++y)
        for (int i = 0; i < out.Width * out.Channels; ++i) {
            const std::uint8_t* p = rows[static_cast<std::size_t>(y)];
            out.Samples[static_cast<std::size_t>(y) * out.Width * out.Channels + i] =
                out.BitDepth == 16 ? static_cast<std::uint16_t>((p[2 * i] << 8) | p[2 * i + 1]) : p[i];
        }
    return out;
}

// The colour conversion the reader documents, from raw samples to the 8-bit colour shown.
struct Expectation {
    int BitDepth = 8;
    bool Gamma = false;
    std::uint8_t GammaTable[256] = {};

    Expectation(int bitDepth, bool hasGamma, std::uint32_t gammaValue) : BitDepth(bitDepth), Gamma(hasGamma) {
        const float file = static_cast<float>(gammaValue / 100000.0);
        const double main = file > 0 ? file : 1.0;
        const double g = 1.0 / (main * static_cast<double>(2.2f));
        for (int i = 0; i < 256; ++i)
            GammaTable[i] = static_cast<std::uint8_t>(std::nearbyint(std::pow(i / 255.0, g) * 255));
    }
    // 16-bit samples are reduced with (v * 255) div 65535.
    std::uint32_t Reduce(std::uint32_t v) const { return BitDepth == 16 ? v * 255 / 65535 : v; }
    std::uint32_t Corrected(std::uint32_t v8) const { return Gamma ? GammaTable[v8] : v8; }
    // A grey sample at the image's depth as the 8-bit grey level of its palette entry.
    std::uint32_t GreyLevel(std::uint32_t v) const {
        switch (BitDepth) {
            case 1:
                return v * 255;
            case 2:
                return v * 85;
            case 4:
                return v * 17;
            default:
                return Reduce(v);
        }
    }
    // The bitmap index of a grey or palette sample (2-bit samples are stored as 4-bit indexes).
    std::uint32_t Index(std::uint32_t v) const { return BitDepth == 2 ? v * 5 : Reduce(v); }
};

inline std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace qorvel::test::png

namespace pngtest = qorvel::test::png;
