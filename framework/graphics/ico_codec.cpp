// Icon and cursor files: the directory, the bitmap images with their masks.
#include <algorithm>
#include <cstring>

#include "framework/graphics/codec_bytes.h"
#include "framework/graphics/image_codecs.h"

namespace fw::codec {
namespace {

// The eight bytes that open every PNG stream; DecodeIco compares them with the start of each image
// to tell PNG data from a bitmap.
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Bytes in one row of the 1-bit mask, rounded up to a multiple of 4. A width of 48 gives (48 + 31)
// / 32 = 2 words, so 8 bytes, although 6 would hold the bits.
std::size_t MaskStride(int width) {
    return ((static_cast<std::size_t>(width) + 31) / 32) * 4;
}

}  // namespace

// Walks the directory and adds one IconImage per entry, in directory order, so indexes into the
// result match the file. One bad entry throws DecodeError and discards the whole file. PNG entries
// are recorded with their size but not decoded, so their colour and mask stay unset.
IconFile DecodeIco(std::span<const std::uint8_t> data) {
    if (data.size() < 6) throw DecodeError("icon file truncated");
    IconFile file;
    if (U16(data, 0) != 0) throw DecodeError("not an icon file");
    file.type = U16(data, 2);
    if (file.type != 1 && file.type != 2) throw DecodeError("not an icon file");
    const std::size_t count = U16(data, 4);
    if (count == 0) throw DecodeError("icon file holds no image");
    if (data.size() < 6 + count * 16) throw DecodeError("icon directory truncated");
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t e = 6 + i * 16;
        const std::uint32_t bytes = U32(data, e + 8);
        const std::uint32_t offset = U32(data, e + 12);
        // The subtraction comes after the offset test, so it can't wrap, as offset + bytes could
        // in 32 bits. The minimum of 8 bytes lets the signature comparison below read its full
        // length.
        if (offset > data.size() || bytes > data.size() - offset || bytes < 8)
            throw DecodeError("icon image outside the file");
        std::span<const std::uint8_t> res = data.subspan(offset, bytes);
        IconImage img;
        // The directory has one byte per dimension, so 0 stands for 256. Only PNG entries use
        // these values; bitmaps take their size from their own header.
        int dirW = data[e] == 0 ? 256 : data[e];
        int dirH = data[e + 1] == 0 ? 256 : data[e + 1];
        if (std::memcmp(res.data(), kPngSignature, 8) == 0) {
            img.pngCompressed = true;
            img.width = dirW;
            img.height = dirH;
            img.bitCount = 32;
            file.images.push_back(std::move(img));
            continue;
        }
        // A bitmap without file header whose height counts both the colour image and the mask.
        if (res.size() < 40) throw DecodeError("icon image truncated");
        const std::uint32_t hsize = U32(res, 0);
        if (hsize < 40 || hsize > res.size()) throw DecodeError("icon image header invalid");
        const std::int32_t fullHeight = static_cast<std::int32_t>(U32(res, 8));
        if (fullHeight <= 0 || fullHeight % 2 != 0) throw DecodeError("icon image height invalid");
        // The input is read-only, so the height is halved in a copy: a stored 64 becomes 32, and
        // DecodeBmp then reads the colour rows without running on into the mask.
        std::vector<std::uint8_t> patched(res.begin(), res.end());
        const std::uint32_t half = static_cast<std::uint32_t>(fullHeight / 2);
        for (int k = 0; k < 4; ++k) patched[8 + k] = static_cast<std::uint8_t>(half >> (8 * k));
        // The colour image's size in the header (if any) no longer matters.
        std::size_t used = 0;
        img.colour = DecodeBmp(patched, false, &used);
        img.width = img.colour.width;
        img.height = img.colour.height;
        img.bitCount = static_cast<int>(U16(res, 14));
        // The AND mask follows the colour data: 1 bit per pixel, bottom-up.
        const std::size_t ms = MaskStride(img.width);
        img.mask.assign(ms * static_cast<std::size_t>(img.height), 0);
        const std::size_t maskAt = used;
        if (maskAt + ms * static_cast<std::size_t>(img.height) <= patched.size()) {
            // Rows are flipped while copying, so img.mask is top-down: for height 32, file row 0
            // lands in row 31.
            for (int y = 0; y < img.height; ++y) {
                std::memcpy(img.mask.data() + static_cast<std::size_t>(img.height - 1 - y) * ms,
                            patched.data() + maskAt + static_cast<std::size_t>(y) * ms, ms);
            }
        } else if (img.colour.bitCount != 32) {
            throw DecodeError("icon mask truncated");
        }
        // A 32-bit image without a mask takes its transparency from its alpha only.
        file.images.push_back(std::move(img));
    }
    return file;
}

// Returns an index into file.images, or -1 when there is no image or all are PNG. An exact size
// match wins, then the larger area, then the higher bit count; on a full tie the earlier image
// stays. With 16 x 16 and 48 x 48 on offset, a request for 32 x 32 gets 48 x 48.
int ChooseIconImage(const IconFile& file, int wantedWidth, int wantedHeight) {
    int best = -1;
    auto better = [&](const IconImage& a, const IconImage& b) {
        const bool ae = a.width == wantedWidth && a.height == wantedHeight;
        const bool be = b.width == wantedWidth && b.height == wantedHeight;
        if (ae != be) return ae;
        const long aa = static_cast<long>(a.width) * a.height, ba = static_cast<long>(b.width) * b.height;
        if (aa != ba) return aa > ba;
        return a.bitCount > b.bitCount;
    };
    for (std::size_t i = 0; i < file.images.size(); ++i) {
        const IconImage& img = file.images[i];
        if (img.pngCompressed) continue;  // needs a PNG decoder, which this layer has not
        if (best < 0 || better(img, file.images[static_cast<std::size_t>(best)])) best = static_cast<int>(i);
    }
    return best;
}

// Builds an icon file with a single image. The mask is expected top-down with MaskStride bytes per
// row, the layout DecodeIco produces.
std::vector<std::uint8_t> EncodeIco(const DibImage& colour, const std::vector<std::uint8_t>& mask) {
    // The bitmap file minus its file header is exactly the icon image, with the height doubled.
    std::vector<std::uint8_t> bmp = EncodeBmp(colour);
    std::vector<std::uint8_t> image(bmp.begin() + 14, bmp.end());
    const std::uint32_t h2 = static_cast<std::uint32_t>(colour.height) * 2;
    for (int k = 0; k < 4; ++k) image[8 + k] = static_cast<std::uint8_t>(h2 >> (8 * k));
    for (int k = 0; k < 4; ++k) image[20 + k] = 0;  // image size: let readers compute it
    const std::size_t ms = MaskStride(colour.width);
    // Rows go out last to first because the file stores the mask bottom-up. Bytes missing from a
    // short or empty mask are written as 0, which leaves those pixels unmasked.
    for (int y = colour.height - 1; y >= 0; --y) {
        const std::size_t at = static_cast<std::size_t>(y) * ms;
        for (std::size_t k = 0; k < ms; ++k) image.push_back(at + k < mask.size() ? mask[at + k] : 0);
    }
    std::vector<std::uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    out.push_back(static_cast<std::uint8_t>(colour.width >= 256 ? 0 : colour.width));
    out.push_back(static_cast<std::uint8_t>(colour.height >= 256 ? 0 : colour.height));
    // The colour count fits only small palettes: 4 bits give 16, while 8 bits and more are written
    // as 0.
    out.push_back(static_cast<std::uint8_t>(colour.bitCount <= 4 ? (1u << colour.bitCount) : 0));
    out.push_back(0);
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(colour.bitCount));
    Put32(out, static_cast<std::uint32_t>(image.size()));
    // The image data starts right after the 6-byte file header and the single 16-byte directory
    // entry, at offset 22.
    Put32(out, 6 + 16);
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

}  // namespace fw::codec
