// JPEG decoding and encoding through libjpeg. libjpeg reports errors through a callback that must
// not return; it jumps back to the calling function, whose frame holds only plain data, and the
// error becomes a DecodeError there.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>

#include "framework/graphics/image_codecs.h"

namespace fw::codec {
namespace {

struct ErrorManager {
    // Must stay the first member: libjpeg knows only this part, and OnJpegError casts its address
    // back to the whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    int code;
};

// Replaces libjpeg's own error_exit, which would end the process. It keeps the text and code, then
// jumps to the latest setjmp on this ErrorManager; the function that called setjmp must still be
// running.
extern "C" void OnJpegError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    err->code = cinfo->err->msg_code;
    std::longjmp(err->jump, 1);
}
extern "C" void OnJpegMessage(j_common_ptr, int) {}  // warnings are not reported

void InitErrors(ErrorManager& err) {
    // Fills in every callback, so the two replacements have to come after it.
    jpeg_std_error(&err.pub);
    err.pub.error_exit = OnJpegError;
    err.pub.emit_message = OnJpegMessage;
    err.message[0] = 0;
    err.code = 0;
}

// The framework's JPEG error text: "JPEG error #<libjpeg message code>".
std::string ErrorText(const ErrorManager& err) {
    return "JPEG error #" + std::to_string(err.code);
}

// Output of one decode step: everything plain, filled inside the protected region.
struct DecodeState {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    // Set once libjpeg has initialised cinfo; Destroy does nothing before that. It lives outside
    // the function that calls setjmp, so its value survives the jump.
    bool created = false;
};

// Starts decompression: header, options, output size. Returns false on a libjpeg error.
bool StartDecode(DecodeState& s, const std::uint8_t* data, std::size_t size, const JpegOptions* opt,
                 JpegInfo* info) {
    // An error in a libjpeg call below lands here with a nonzero value. ReadLines sets its own
    // jump point, as this one is dead once the function returns.
    if (setjmp(s.err.jump)) return false;
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
    // The bytes are not copied, so data must stay valid until the last line is read.
    jpeg_mem_src(&s.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&s.cinfo, TRUE);
    info->width = static_cast<int>(s.cinfo.image_width);
    info->height = static_cast<int>(s.cinfo.image_height);
    info->components = s.cinfo.num_components;
    info->progressive = s.cinfo.progressive_mode != 0;
    if (!opt) return true;
    const J_COLOR_SPACE in = s.cinfo.jpeg_color_space;
    if (in == JCS_CMYK || in == JCS_YCCK) {
        // libjpeg turns YCCK into CMYK but has no conversion from CMYK to RGB; DecodeJpegInto does
        // that step.
        s.cinfo.out_color_space = JCS_CMYK;
    } else if (opt->grayscale || in == JCS_GRAYSCALE) {
        s.cinfo.out_color_space = JCS_GRAYSCALE;
    } else {
        // A libjpeg-turbo colour space with the byte order of a DIB, so lines can go straight into
        // a bitmap.
        s.cinfo.out_color_space = JCS_EXT_BGR;
    }
    s.cinfo.scale_num = 1;
    s.cinfo.scale_denom = static_cast<unsigned>(opt->scaleDenominator);
    if (opt->fast) {
        s.cinfo.dct_method = JDCT_IFAST;
        s.cinfo.do_fancy_upsampling = FALSE;
        s.cinfo.do_block_smoothing = FALSE;
    } else {
        s.cinfo.dct_method = JDCT_ISLOW;
    }
    // Gives output_width and output_height before decoding starts, so the target can be allocated:
    // 101 pixels at 1/2 become 51.
    jpeg_calc_output_dimensions(&s.cinfo);
    return true;
}

// Reads all scan lines, each to the address `row` gives for it.
bool ReadLines(DecodeState& s, const JpegRows& row) {
    if (setjmp(s.err.jump)) return false;
    jpeg_start_decompress(&s.cinfo);
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        JSAMPROW out = row(static_cast<int>(s.cinfo.output_scanline));
        // Advances output_scanline by one, which makes the loop ask for rows 0, 1, 2 and so on.
        // Each address must have room for a full output line.
        jpeg_read_scanlines(&s.cinfo, &out, 1);
    }
    jpeg_finish_decompress(&s.cinfo);
    return true;
}

void Destroy(DecodeState& s) {
    if (s.created) jpeg_destroy_decompress(&s.cinfo);
    s.created = false;
}

// Judges the full size from the header, not the scaled one: 10000 x 7000 is 70,000,000 pixels,
// above kMaxPixels (67,108,864), and is refused even at 1/8. The product is taken in 64 bits
// because 65535 * 65535 overflows an int.
void CheckSize(const JpegInfo& info) {
    if (info.width <= 0 || info.height <= 0) throw DecodeError("JPEG image has no pixels");
    if (info.width > 65535 || info.height > 65535 ||
        static_cast<std::int64_t>(info.width) * info.height > kMaxPixels)
        throw DecodeError("JPEG image too large");
}

}  // namespace

JpegInfo ReadJpegInfo(std::span<const std::uint8_t> data) {
    if (data.size() < 4) throw DecodeError("JPEG data truncated");
    DecodeState s;
    InitErrors(s.err);
    s.cinfo.err = &s.err.pub;
    JpegInfo info;
    const bool ok = StartDecode(s, data.data(), data.size(), nullptr, &info);
    Destroy(s);
    if (!ok) throw DecodeError(ErrorText(s.err));
    return info;
}

// Starts the decoder, lets target allocate for the scaled size, then reads the lines. An exception
// from target passes through to the caller; a libjpeg error becomes a DecodeError, by which time
// some rows may already be written.
void DecodeJpegInto(std::span<const std::uint8_t> data, const JpegOptions& options,
                    const JpegTarget& target) {
    if (data.size() < 4) throw DecodeError("JPEG data truncated");
    JpegOptions opt = options;
    // Other values, such as 3 or 0, fall back to full size.
    if (opt.scaleDenominator != 1 && opt.scaleDenominator != 2 && opt.scaleDenominator != 4 &&
        opt.scaleDenominator != 8)
        opt.scaleDenominator = 1;
    auto s = std::make_unique<DecodeState>();
    InitErrors(s->err);
    s->cinfo.err = &s->err.pub;
    JpegInfo info;
    if (!StartDecode(*s, data.data(), data.size(), &opt, &info)) {
        Destroy(*s);
        throw DecodeError(ErrorText(s->err));
    }
    const int w = static_cast<int>(s->cinfo.output_width);
    const int h = static_cast<int>(s->cinfo.output_height);
    const J_COLOR_SPACE outSpace = s->cinfo.out_color_space;
    // Files with an Adobe marker are taken to store CMYK inverted, so 255 means no ink.
    const bool adobeInverted = s->cinfo.saw_Adobe_marker != 0;

    // Grey and colour lines come out as the target stores them; CMYK lines are converted.
    JpegRows rows;
    std::vector<std::uint8_t> cmyk;
    try {
        CheckSize(info);
        std::vector<PaletteEntry> palette;
        if (outSpace == JCS_GRAYSCALE) {
            palette.resize(256);
            for (int i = 0; i < 256; ++i) {
                const auto v = static_cast<std::uint8_t>(i);
                palette[static_cast<std::size_t>(i)] = PaletteEntry{v, v, v, 0};
            }
        }
        rows = target(w, h, outSpace == JCS_GRAYSCALE ? 8 : 24, palette);
        // CMYK needs 4 bytes a pixel and the target rows have 3, so the lines wait in a buffer of
        // their own.
        if (outSpace == JCS_CMYK) cmyk.resize(static_cast<std::size_t>(w) * 4 * static_cast<std::size_t>(h));
    } catch (...) {
        // DecodeState has no destructor that frees cinfo, so an exception from CheckSize or target
        // would leak it.
        Destroy(*s);
        throw;
    }
    const std::size_t cmykStride = static_cast<std::size_t>(w) * 4;
    const bool ok =
        outSpace == JCS_CMYK
            ? ReadLines(*s, [&](int y) { return cmyk.data() + static_cast<std::size_t>(y) * cmykStride; })
            : ReadLines(*s, rows);
    const std::string message = ErrorText(s->err);
    Destroy(*s);
    if (!ok) throw DecodeError(message);
    if (outSpace != JCS_CMYK) return;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = cmyk.data() + static_cast<std::size_t>(y) * cmykStride;
        std::uint8_t* dst = rows(y);
        for (int x = 0; x < w; ++x) {
            int c = src[x * 4], m = src[x * 4 + 1], ye = src[x * 4 + 2], k = src[x * 4 + 3];
            if (!adobeInverted) {  // plain CMYK: 0 = no ink
                c = 255 - c;
                m = 255 - m;
                ye = 255 - ye;
                k = 255 - k;
            }
            // Now 255 = no ink: colour channel = inverted ink * inverted black / 255.
            const auto r = static_cast<std::uint8_t>((c * k + 127) / 255);
            // Adding 127 rounds to the nearest value: m = 200 and k = 200 give 40127 / 255 = 157,
            // where plain division would give 156.
            const auto g = static_cast<std::uint8_t>((m * k + 127) / 255);
            const auto b = static_cast<std::uint8_t>((ye * k + 127) / 255);
            if (opt.grayscale) {
                // The weights add up to 256, so the shift divides by their sum and white stays
                // 255. The target was promised 24 bits for CMYK, hence three equal channels.
                const auto grey = static_cast<std::uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
                dst[x * 3] = dst[x * 3 + 1] = dst[x * 3 + 2] = grey;
            } else {
                dst[x * 3] = b;
                dst[x * 3 + 1] = g;
                dst[x * 3 + 2] = r;
            }
        }
    }
}

DibImage DecodeJpeg(std::span<const std::uint8_t> data, const JpegOptions& options) {
    DibImage img;
    DecodeJpegInto(data, options,
                   [&img](int w, int h, int bitCount, const std::vector<PaletteEntry>& palette) {
                       img.width = w;
                       img.height = h;
                       img.bitCount = bitCount;
                       img.palette = palette;
                       // Stride() depends on the width and bit count set above. Zeroing also gives
                       // the row padding, which decoding leaves alone, a fixed value.
                       img.bits.assign(img.Stride() * static_cast<std::size_t>(h), 0);
                       return [&img](int y) { return img.Row(y); };
                   });
    return img;
}

namespace {

struct EncodeState {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    // Null makes jpeg_mem_dest allocate the output with malloc; EncodeJpeg must free it.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool created = false;
};

bool RunEncode(EncodeState& s, const std::uint8_t* rows, std::size_t stride, int w, int h, int comps,
               int quality, bool progressive) {
    if (setjmp(s.err.jump)) return false;
    jpeg_create_compress(&s.cinfo);
    s.created = true;
    jpeg_mem_dest(&s.cinfo, &s.buffer, &s.size);
    s.cinfo.image_width = static_cast<JDIMENSION>(w);
    s.cinfo.image_height = static_cast<JDIMENSION>(h);
    s.cinfo.input_components = comps;
    s.cinfo.in_color_space = comps == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
    // Chooses defaults from in_color_space, so that is set before, while quality and progression
    // come after or they would be overwritten.
    jpeg_set_defaults(&s.cinfo);
    jpeg_set_quality(&s.cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&s.cinfo);
    jpeg_start_compress(&s.cinfo, TRUE);
    while (s.cinfo.next_scanline < s.cinfo.image_height) {
        JSAMPROW row =
            const_cast<std::uint8_t*>(rows + static_cast<std::size_t>(s.cinfo.next_scanline) * stride);
        jpeg_write_scanlines(&s.cinfo, &row, 1);
    }
    jpeg_finish_compress(&s.cinfo);
    return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const DibImage& image, int quality, bool grayscale, bool progressive) {
    if (image.width <= 0 || image.height <= 0) throw DecodeError("JPEG: image has no pixels");
    quality = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
    const int comps = grayscale ? 1 : 3;
    // libjpeg gets the rows without padding: 5 colour pixels take 15 bytes, where a DIB row has
    // 16.
    const std::size_t stride = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(comps);
    std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* src = image.Row(y);
        std::uint8_t* dst = rows.data() + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < image.width; ++x) {
            std::uint8_t b = 0, g = 0, r = 0;
            switch (image.bitCount) {
                case 32:
                    b = src[x * 4];
                    g = src[x * 4 + 1];
                    r = src[x * 4 + 2];
                    break;
                case 24:
                    b = src[x * 3];
                    g = src[x * 3 + 1];
                    r = src[x * 3 + 2];
                    break;
                default: {
                    // The leftmost pixel sits in the highest bits: at 4 bits x = 3 reads the low
                    // half of byte 1, at 1 bit x = 10 reads bit 5 of byte 1.
                    unsigned idx = 0;
                    if (image.bitCount == 8)
                        idx = src[x];
                    else if (image.bitCount == 4)
                        idx = (src[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F;
                    else if (image.bitCount == 1)
                        idx = (src[x / 8] >> (7 - x % 8)) & 1;
                    // An index beyond the palette becomes black instead of reading past its end.
                    const PaletteEntry p = idx < image.palette.size() ? image.palette[idx] : PaletteEntry{};
                    b = p.blue;
                    g = p.green;
                    r = p.red;
                }
            }
            if (grayscale) {
                dst[x] = static_cast<std::uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
            } else {
                dst[x * 3] = b;
                dst[x * 3 + 1] = g;
                dst[x * 3 + 2] = r;
            }
        }
    }
    auto s = std::make_unique<EncodeState>();
    InitErrors(s->err);
    s->cinfo.err = &s->err.pub;
    const bool ok =
        RunEncode(*s, rows.data(), stride, image.width, image.height, comps, quality, progressive);
    std::vector<std::uint8_t> out;
    // Copied while the buffer is still alive; jpeg_destroy_compress does not free it, so free
    // follows, and the throw waits until both are done.
    if (ok && s->buffer) out.assign(s->buffer, s->buffer + s->size);
    if (s->created) jpeg_destroy_compress(&s->cinfo);
    std::free(s->buffer);
    if (!ok) throw DecodeError(ErrorText(s->err));
    return out;
}

}  // namespace fw::codec
