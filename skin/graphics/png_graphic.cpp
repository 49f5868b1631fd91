/*
 * Ties the PNG reader to the framework's bitmap class and turns bitmaps into icons. Loading
 * decodes through reader_ into the bitmap itself and then takes over the image's properties.
 * Drawing a 32-bit image fetches the canvas area into an off-screen bitmap, blends there and
 * copies the result back; when the size differs, alpha is stretched apart from colour. The icon
 * builders pair a colour bitmap with a 1-bit mask. Registration of the picture format is counted,
 * so start-up and shut-down calls must balance.
 */
#include "skin/graphics/png_graphic.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "framework/rtl/scope_guard.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/files.h"
#include "skin/core/consts.h"
#include "skin/core/fast32.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/graphics_state.h"

namespace skin {

namespace {

// Start-ups not yet matched by a shut-down; the format is registered on the step from 0 to 1 and
// unregistered on the step back to 0.
int g_pngUnitStartCount = 0;

std::uint8_t* PngRow(fw::TBitmap* bitmap, int y) {
    return static_cast<std::uint8_t*>(bitmap->ScanLine(y));
}

// A smoothing (area-averaging) stretch of an 8-bit plane of sw x sh into dw x dh.
void StretchPlane(fw::TBitmap* source, fw::TBitmap* target) {
    const int sw = source->Width(), sh = source->Height(), dw = target->Width(), dh = target->Height();
    // An empty plane leaves the target as it was and keeps the divisions below away from zero.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    // Horizontal pass into doubles, then vertical pass into the target.
    std::vector<double> horizontal(static_cast<std::size_t>(dw) * sh);
    // Source pixels covered by one target pixel: 3 columns into 2 give fx = 1.5, so target column
    // 0 covers 0 to 1.5 and column 1 covers 1.5 to 3.
    const double fx = static_cast<double>(sw) / dw, fy = static_cast<double>(sh) / dh;
    for (int y = 0; y < sh; ++y) {
        const std::uint8_t* s = PngRow(source, y);
        for (int x = 0; x < dw; ++x) {
            const double a = x * fx, b = (x + 1) * fx;
            double sum = 0;
            // Each source pixel counts by the length of its overlap with a..b. For 3 into 2,
            // column 0 is (s[0] * 1 + s[1] * 0.5) / 1.5. The test against sw stops a b that
            // rounding pushed past the last pixel.
            for (int i = static_cast<int>(a); i < sw && i < b; ++i)
                sum += s[i] * (std::min<double>(b, i + 1) - std::max<double>(a, i));
            horizontal[static_cast<std::size_t>(y) * dw + x] = sum / (b - a);
        }
    }
    for (int y = 0; y < dh; ++y) {
        std::uint8_t* d = PngRow(target, y);
        const double a = y * fy, b = (y + 1) * fy;
        for (int x = 0; x < dw; ++x) {
            double sum = 0;
            for (int i = static_cast<int>(a); i < sh && i < b; ++i)
                sum += horizontal[static_cast<std::size_t>(i) * dw + x] *
                       (std::min<double>(b, i + 1) - std::max<double>(a, i));
            // Rounding happens once, here at the end; the first pass stays in doubles so that its
            // error does not add to this one.
            d[x] = static_cast<std::uint8_t>(std::clamp(std::nearbyint(sum / (b - a)), 0.0, 255.0));
        }
    }
}

// The caller owns the returned bitmap.
fw::TBitmap* CreateBmp8(int width, int height) {
    auto* bitmap = new fw::TBitmap();
    bitmap->SetPixelFormat(fw::pf8bit);
    bitmap->SetSize(width, height);
    return bitmap;
}

// A 1-bit mask (black = opaque, white = transparent) from a per-pixel predicate.
template <class Transparent>
std::unique_ptr<fw::TBitmap> MakeMask(int width, int height, Transparent transparent) {
    fw::codec::DibImage dib;
    dib.width = width;
    dib.height = height;
    dib.bitCount = 1;
    dib.palette = {fw::codec::PaletteEntry{0, 0, 0, 0}, fw::codec::PaletteEntry{255, 255, 255, 0}};
    // All bits start at 0, palette entry 0, so a pixel is opaque until the predicate marks it.
    dib.bits.assign(dib.Stride() * static_cast<std::size_t>(height), 0);
    // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (transparent(x, y))
                dib.Row(y)[x / 8] = static_cast<std::uint8_t>(dib.Row(y)[x / 8] | (0x80 >> (x % 8)));
    auto mask = std::make_unique<fw::TBitmap>();
    mask->FromDib(dib);
    return mask;
}

inline std::uint32_t PixelValue(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

TPNGGraphic::TPNGGraphic() = default;
TPNGGraphic::~TPNGGraphic() = default;

void TPNGGraphic::Assign(fw::TPersistent* source) {
    // A source of another class leaves the present properties standing, while the bitmap is still
    // replaced below.
    if (auto* png = dynamic_cast<TPNGGraphic*>(source)) properties_ = png->properties_;
    fw::TBitmap::Assign(source);
}

bool TPNGGraphic::CanLoad(fw::TStream* stream) {
    if (!GraphicsState().UseMVPng || stream == nullptr) return false;
    TPNGStreamSource source(stream);
    return TPNGReader::CanLoad(source);
}

bool TPNGGraphic::CanLoad(const std::string& fileName) {
    if (!GraphicsState().UseMVPng) return false;
    // Opened as the program opens its own files: a regular file only, never blocking on a FIFO.
    std::string head;
    // A file that cannot be read raises an exception instead of answering false. EINVAL gets its
    // own wording, as the system's text for it would not tell the user that the path is no regular
    // file.
    if (const int err = win::files::ReadWhole(fileName, head, 9); err != 0)
        throw fw::EFOpenError(fw::Format(
            "Cannot open file \"%s\". %s",
            {fileName, err == EINVAL ? std::string("not a regular file") : std::string(std::strerror(err))}));
    fw::TMemoryStream stream;
    if (!head.empty()) stream.WriteBuffer(head.data(), static_cast<std::int64_t>(head.size()));
    // Writing moved the position to the end, and the check reads from the current position.
    stream.SetPosition(0);
    return CanLoad(&stream);
}

bool TPNGGraphic::ReadImageProperties(fw::TStream* stream, unsigned imageIndex) {
    TPNGStreamSource source(stream);
    const bool result = reader_.ReadImageProperties(source, imageIndex);
    // Taken over whether or not the header could be read, so after a false result these are no
    // longer the earlier image's properties.
    properties_ = reader_.ImageProperties();
    return result;
}

void TPNGGraphic::LoadFromStream(fw::TStream* stream) {
    // The properties describe the image also when it is damaged (the bitmap keeps what was read).
    const auto properties = fw::OnScopeExit([&] { properties_ = reader_.ImageProperties(); });
    LoadPngImage(reader_, stream, *this);
}

void TPNGGraphic::Draw(fw::TCanvas* canvas, const win::RECT& rect) {
    if (PixelFormat() != fw::pf32bit || Empty()) {
        fw::TBitmap::Draw(canvas, rect);
        return;
    }
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0 || canvas == nullptr) return;
    // A reflection needs half the height again below the picture: h = 40 works on 60 rows.
    const int fullHeight = Reflected ? h + h / 2 : h;
    std::unique_ptr<fw::TBitmap> b(CreateBmp32(w, fullHeight));
    // The canvas content comes first, because the blend needs the pixels that lie under the
    // picture.
    win::BitBlt(b->Canvas()->Handle(), 0, 0, w, fullHeight, canvas->Handle(), rect.left, rect.top,
                win::SRCCOPY);
    const win::RECT area{0, 0, w, h};
    if (Width() == w && Height() == h) {
        CopyBmp32(area, area, b.get(), this, EmptyCI, false, fw::clNone, 0, Reflected);
    } else {
        // Colour and alpha are stretched separately: the colour as it is, the alpha smoothed.
        std::unique_ptr<fw::TBitmap> colour(CreateBmp32(w, h));
        win::HDC dc = colour->Canvas()->Handle();
        // COLORONCOLOR drops or repeats pixels without mixing them, so no new colours arise from
        // neighbours; the previous mode is put back after the stretch.
        const int oldMode = win::SetStretchBltMode(dc, win::COLORONCOLOR);
        win::StretchBlt(dc, 0, 0, w, h, Canvas()->Handle(), 0, 0, Width(), Height(), win::SRCCOPY);
        win::SetStretchBltMode(dc, oldMode);
        std::unique_ptr<fw::TBitmap> alpha(CreateBmp8(Width(), Height()));
        // Channel 3 is the alpha byte. It goes out into an 8-bit plane, is smoothed at the new
        // size, and goes back into the stretched colour bitmap before blending.
        CopyChannel(this, alpha.get(), 3, true);
        std::unique_ptr<fw::TBitmap> stretchedAlpha(CreateBmp8(w, h));
        StretchPlane(alpha.get(), stretchedAlpha.get());
        CopyChannel(colour.get(), stretchedAlpha.get(), 3, false);
        CopyBmp32(area, area, b.get(), colour.get(), EmptyCI, false, fw::clNone, 0, false);
    }
    win::BitBlt(canvas->Handle(), rect.left, rect.top, w, fullHeight, b->Canvas()->Handle(), 0, 0,
                win::SRCCOPY);
}

win::HICON MakeIcon32(fw::TBitmap* bitmap, bool forceMask) {
    if (bitmap == nullptr) return nullptr;
    const int w = bitmap->Width(), h = bitmap->Height();
    std::unique_ptr<fw::TBitmap> mask;
    if (bitmap->PixelFormat() != fw::pf32bit || forceMask) {
        // This converts the caller's own bitmap in place, and it stays 32-bit after the call.
        bitmap->SetPixelFormat(fw::pf32bit);
        // The key is the whole top-left pixel, fourth byte included, so a pixel of the same colour
        // but another fourth byte stays opaque. An empty bitmap has no row to read and gets key 0.
        const std::uint32_t key = w > 0 && h > 0 ? PixelValue(PngRow(bitmap, 0)) : 0;
        mask = MakeMask(w, h, [&](int x, int y) { return PixelValue(PngRow(bitmap, y) + 4 * x) == key; });
    } else {
        // The mask hides nothing here, which leaves transparency to the alpha in the colour
        // bitmap.
        mask = MakeMask(w, h, [](int, int) { return false; });
    }
    win::ICONINFO info;
    info.fIcon = win::TRUE;
    info.hbmColor = bitmap->Handle();
    info.hbmMask = mask->Handle();
    // The platform copies both bitmaps into the icon, so the mask can be freed on return.
    return win::CreateIconIndirect(&info);
}

win::HICON MakeCompIcon(TPNGGraphic* image, fw::TColor color) {
    if (image == nullptr) return nullptr;
    const int w = image->Width(), h = image->Height();
    std::unique_ptr<fw::TBitmap> c(CreateBmp32(w, h));
    c->Canvas()->Brush()->SetColor(color);
    c->Canvas()->FillRect(win::RECT{0, 0, w, h});
    image->Draw(c->Canvas(), win::RECT{0, 0, w, h});
    // An image without alpha is converted in place, after the Draw above has treated it as a plain
    // bitmap. Pixels equal to the key colour get alpha 0 and the others 255, which the mask below
    // relies on.
    if (image->PixelFormat() != fw::pf32bit) {
        image->SetPixelFormat(fw::pf32bit);
        for (int y = 0; y < h; ++y) {
            std::uint8_t* p = PngRow(image, y);
            for (int x = 0; x < w; ++x, p += 4) p[3] = PixelValue(p) == sFuchsia ? 0 : 255;
        }
    }
    std::unique_ptr<fw::TBitmap> mask;
    TmvFast32 fi, fc;
    if (fi.Attach(image) && fc.Attach(c.get())) {
        for (int y = 0; y < h; ++y)
            std::memcpy(fc.PixelAddress(0, y), fi.PixelAddress(0, y), static_cast<std::size_t>(w) * 4);
        // Alpha 0 alone makes a mask pixel transparent; an alpha of 1 already counts as opaque in
        // the mask.
        mask = MakeMask(w, h, [&](int x, int y) { return fi.PixelAddress(x, y)[3] == 0; });
    } else {
        mask = MakeMask(w, h, [](int, int) { return false; });
    }
    win::ICONINFO info;
    info.fIcon = win::TRUE;
    info.hbmColor = c->Handle();
    info.hbmMask = mask->Handle();
    return win::CreateIconIndirect(&info);
}

void PNGUnitStartup() {
    if (g_pngUnitStartCount++ != 0) return;
    fw::TPicture::RegisterFileFormat<TPNGGraphic>("png", "Portable network graphics (Morvant)");
}

void PNGUnitShutdown() {
    // A shut-down without a start-up is ignored, so the count cannot fall below 0.
    if (g_pngUnitStartCount == 0 || --g_pngUnitStartCount != 0) return;
    fw::TPicture::UnregisterGraphicClass<TPNGGraphic>();
}

}  // namespace skin
