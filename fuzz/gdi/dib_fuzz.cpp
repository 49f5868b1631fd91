// Device-independent bitmaps from untrusted bytes: a header, masks and colour table as a file would
// bring them, then pixels, drawn and read back through every DIB call with argument values taken
// from the input. Whatever the header says, no call may read or write outside the buffers.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/gdi/fuzz_canvas.h"
#include "platform/gdi/gdi.h"

using namespace win;

namespace {

struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    template <typename T>
    T Take() {
        T v{};
        std::size_t k = std::min(sizeof v, n);
        std::memcpy(&v, p, k);
        p += k;
        n -= k;
        return v;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in{data, size};
    BITMAPINFOHEADER h = in.Take<BITMAPINFOHEADER>();
    // Keep the image small, so that the pixel buffer the header asks for can be provided.
    h.biWidth %= 64;
    h.biHeight %= 64;
    if (h.biSize > 124) h.biSize = 40;
    const int srcX = in.Take<std::int8_t>(), srcY = in.Take<std::int8_t>();
    const int w = in.Take<std::int8_t>(), hgt = in.Take<std::int8_t>();
    const UINT start = in.Take<std::uint8_t>(), lines = in.Take<std::uint8_t>();
    const UINT usage = in.Take<std::uint8_t>() & 1;
    const DWORD rop = in.Take<std::uint8_t>() % 2 ? SRCCOPY : SRCINVERT;
    // Header area of the largest kind, masks, a full colour table and room for the largest image (a
    // packed DIB carries its pixels after the table).
    std::vector<std::uint8_t> dib(124 + 12 + 256 * 4 + 64 * 64 * 4 + 64, 0);
    std::memcpy(dib.data(), &h, sizeof h);
    std::size_t tail = std::min(in.n, dib.size() - sizeof h);
    std::memcpy(dib.data() + sizeof h, in.p, tail);
    // Pixels: the largest image the header can describe after the limits above.
    std::vector<std::uint8_t> pixels(64 * 64 * 4 + 64, 0xA5);
    for (std::size_t i = 0; i < pixels.size() && i < in.n; ++i) pixels[i] = in.p[i];
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());

    FuzzCanvas canvas(16);
    HDC dc = canvas.dc;
    SetDIBitsToDevice(dc, w / 4, hgt / 4, static_cast<DWORD>(w), static_cast<DWORD>(hgt), srcX, srcY, start,
                      lines, pixels.data(), info, usage);
    SetStretchBltMode(dc, (w & 1) ? HALFTONE : COLORONCOLOR);
    StretchDIBits(dc, 0, 0, w, hgt, srcX, srcY, hgt, w, pixels.data(), info, usage, rop);
    if (HBRUSH b = CreateDIBPatternBrushPt(dib.data(), usage)) {
        RECT r{0, 0, 16, 16};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    void* own = nullptr;
    if (HBITMAP section = CreateDIBSection(nullptr, info, usage, &own, nullptr, 0)) {
        SetDIBits(nullptr, section, start, lines, pixels.data(), info, usage);
        std::vector<std::uint8_t> back(64 * 64 * 4 + 64);
        std::vector<std::uint8_t> outInfo(sizeof(BITMAPINFOHEADER) + 256 * 4 + 12, 0);
        std::memcpy(outInfo.data(), &h, sizeof(BITMAPINFOHEADER));
        reinterpret_cast<BITMAPINFOHEADER*>(outInfo.data())->biSize = sizeof(BITMAPINFOHEADER);
        GetDIBits(dc, section, start, lines, back.data(), reinterpret_cast<BITMAPINFO*>(outInfo.data()),
                  DIB_RGB_COLORS);
        HDC sdc = CreateCompatibleDC(nullptr);
        HGDIOBJ sold = SelectObject(sdc, section);
        BLENDFUNCTION bf{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA};
        AlphaBlend(dc, srcX / 8, srcY / 8, w & 31, hgt & 31, sdc, srcY / 8, srcX / 8, hgt & 31, w & 31, bf);
        BitBlt(dc, srcX / 4, srcY / 4, w, hgt, sdc, srcY / 4, srcX / 4, rop);
        SelectObject(sdc, sold);
        DeleteDC(sdc);
        DeleteObject(section);
    }
    return 0;
}
