// Writes ".ico" files for tests: each image a bottom-up bitmap (1, 4, 8, 24 or 32 bits; the low bit
// counts use a grey palette) with its 1-bit AND mask, or raw PNG bytes. Header-only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qorvel::test {

struct IcoImage {
    int width = 0, height = 0, bits = 32;
    // Pixel (x, y), top row first: 0xAARRGGBB for 24 and 32 bits, the palette index below.
    std::function<std::uint32_t(int x, int y)> pixel;
    // Whether the pixel is transparent in the AND mask.
    std::function<bool(int x, int y)> masked = [](int, int) { return false; };
    std::string png;  // when set, the entry holds these bytes instead
};

inline void PutLe(std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline std::string IcoBitmap(const IcoImage& im) {
    if (!im.png.empty()) return im.png;
    std::string out;
    const int colours = im.bits <= 8 ? (1 << im.bits) : 0;
    PutLe(out, 40, 4);
    PutLe(out, static_cast<std::uint32_t>(im.width), 4);
    PutLe(out, static_cast<std::uint32_t>(im.height * 2), 4);
    PutLe(out, 1, 2);
    PutLe(out, static_cast<std::uint32_t>(im.bits), 2);
    for (int i = 0; i < 6; ++i) PutLe(out, 0, 4);
    for (int i = 0; i < colours; ++i) {
        const std::uint32_t g = static_cast<std::uint32_t>(i * 255 / (colours - 1));
        PutLe(out, g | (g << 8) | (g << 16), 4);
    }
    const std::size_t stride =
        ((static_cast<std::size_t>(im.width) * static_cast<std::size_t>(im.bits) + 31) / 32) * 4;
    for (int y = im.height - 1; y >= 0; --y) {
        std::string row(stride, '\0');
        for (int x = 0; x < im.width; ++x) {
            const std::uint32_t p = im.pixel(x, y);
            if (im.bits == 32 || im.bits == 24) {
                const int bpp = im.bits / 8;
                for (int k = 0; k < bpp; ++k)
                    row[static_cast<std::size_t>(x * bpp + k)] = static_cast<char>((p >> (8 * k)) & 0xFF);
            } else {
                const int bit = x * im.bits;
                row[static_cast<std::size_t>(bit / 8)] |= static_cast<char>(p << (8 - im.bits - bit % 8));
            }
        }
        out += row;
    }
    const std::size_t maskStride = ((static_cast<std::size_t>(im.width) + 31) / 32) * 4;
    for (int y = im.height - 1; y >= 0; --y) {
        std::string row(maskStride, '\0');
        for (int x = 0; x < im.width; ++x)
            if (im.masked(x, y)) row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
        out += row;
    }
    return out;
}

inline std::string IcoFile(const std::vector<IcoImage>& images) {
    std::string out;
    PutLe(out, 0, 2);
    PutLe(out, 1, 2);
    PutLe(out, static_cast<std::uint32_t>(images.size()), 2);
    std::vector<std::string> bodies;
    for (const IcoImage& im : images) bodies.push_back(IcoBitmap(im));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const IcoImage& im = images[i];
        out.push_back(static_cast<char>(im.width % 256));
        out.push_back(static_cast<char>(im.height % 256));
        out.push_back(0);
        out.push_back(0);
        PutLe(out, 1, 2);
        PutLe(out, static_cast<std::uint32_t>(im.bits), 2);
        PutLe(out, static_cast<std::uint32_t>(bodies[i].size()), 4);
        PutLe(out, offset, 4);
        offset += static_cast<std::uint32_t>(bodies[i].size());
    }
    for (const std::string& b : bodies) out += b;
    return out;
}

// An image of one colour (0xAARRGGBB) without transparent pixels.
inline IcoImage SolidIco(int size, int bits, std::uint32_t colour) {
    IcoImage im;
    im.width = im.height = size;
    im.bits = bits;
    im.pixel = [colour](int, int) { return colour; };
    return im;
}

}  // namespace qorvel::test
