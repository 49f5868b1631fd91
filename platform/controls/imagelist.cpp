/*
 * Keeps lists of equally sized images in memory and draws them through GDI. A handle is a number
 * looked up in a global table, not a pointer; the entry points turn it into a shared object and
 * then work on its vectors of pixels and mask bytes. Bitmaps and icons are read into 32-bit pixel
 * blocks, cut or scaled to the list's size, settled into the stored form and appended or put in
 * place. Drawing goes the other way: Compose builds the visible pixels, which are premultiplied
 * and handed to AlphaBlend. Code that edits stored images must mark the cached strip bitmaps as
 * stale, or ImageList_GetImageInfo keeps returning old content.
 */
#include "platform/controls/imagelist.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace win {
namespace {

// 2^24 pixels is 4096 x 4096. The limits are long long so that callers compare a widened product,
// not an int that has already overflowed.
constexpr long long kMaxImagePixels = 1LL << 24;  // one image
// 2^27 pixels cost 512 MiB of colour plus 128 MiB of mask bytes. A 32 x 32 list therefore holds at
// most 131072 images. ReadBitmap applies the same limit to a source bitmap.
constexpr long long kMaxListPixels = 1LL << 27;   // all images of one list

// px and mask both hold exactly cx * cy entries of the owning list. Drawing indexes them by the
// list's size without checking the vectors, so a new way of making images must keep this.
struct Image {
    std::vector<std::uint32_t> px;   // 0xAARRGGBB, straight alpha, rows top-down
    std::vector<std::uint8_t> mask;  // 1 = transparent
    // Decides which transparency counts when drawing: the alpha bytes if true, the mask if false.
    // A 32-bit image whose alpha is zero throughout therefore falls back to its mask instead of
    // vanishing.
    bool alpha = false;              // a 32-bit list's image with any non-zero alpha byte
};

// The state behind one handle. It owns two GDI bitmaps, hence the deleted copy operations: a copy
// would delete the same bitmaps twice.
struct ImageListObj {
    int cx = 0, cy = 0;
    UINT flags = 0;
    int grow = 4;
    COLORREF bk = CLR_NONE;
    std::vector<Image> images;
    std::array<int, 16> overlays{};  // overlay 1..15 -> image index, -1 none
    // Bitmaps handed out by ImageList_GetImageInfo; rebuilt after changes.
    HBITMAP stripImage = nullptr, stripMask = nullptr;
    // Starts true so that the strips are built on first request, and lists that nobody queries
    // never pay for them.
    bool stripDirty = true;

    // Value-initialised overlays would be 0, which is a valid image index, so they are set to -1
    // here.
    ImageListObj() { overlays.fill(-1); }
    ImageListObj(const ImageListObj&) = delete;
    ImageListObj& operator=(const ImageListObj&) = delete;
    ~ImageListObj() { DropStrips(); }

    bool Masked() const { return (flags & ILC_MASK) != 0; }
    // 0xFE drops the ILC_MASK bit and keeps the colour depth: ILC_COLOR32 with ILC_MASK is 0x21,
    // which becomes 0x20 and matches.
    bool Alpha() const { return (flags & 0xFE) == ILC_COLOR32; }
    std::size_t Pixels() const { return static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy); }
    // In a masked list a blank image is fully transparent; without a mask it is opaque black. Code
    // that writes its own pixels has to set the mask as well.
    Image Blank() const {
        Image im;
        im.px.assign(Pixels(), 0);
        im.mask.assign(Pixels(), Masked() ? 1 : 0);
        return im;
    }
    // Call before growing images. It counts the existing images too and works in 64 bits, so a
    // huge requested count is refused instead of wrapping.
    bool RoomFor(std::size_t more) const {
        return static_cast<long long>((images.size() + more) * Pixels()) <= kMaxListPixels;
    }
    void Changed() { stripDirty = true; }
    // Invalidates bitmap handles given out earlier by ImageList_GetImageInfo. Changed() only marks
    // them stale, so after an ordinary edit they last until the next rebuild.
    void DropStrips() {
        if (stripImage) DeleteObject(stripImage);
        if (stripMask) DeleteObject(stripMask);
        stripImage = stripMask = nullptr;
        stripDirty = true;
    }
    // Settles the stored form of an image: alpha dropped below 32 bits, masks only in masked lists.
    void Settle(Image& im) const {
        if (!Alpha())
            for (auto& p : im.px) p &= 0x00FFFFFFu;
        // Computed after the alpha bytes were cleared for lower depths, and from the pixels
        // themselves, so the flag cannot disagree with them. Run Settle before an image enters the
        // list.
        im.alpha = Alpha() &&
                   std::any_of(im.px.begin(), im.px.end(), [](std::uint32_t p) { return (p >> 24) != 0; });
        if (!Masked()) std::fill(im.mask.begin(), im.mask.end(), 0);
    }
};

// Guards the table and the id counter, not the contents of a list: the lock is released before a
// caller touches the object it found.
std::mutex& TableMutex() {
    static std::mutex m;
    return m;
}
// Never destroyed: lists still alive at exit (the shell's shared lists) must not call into the
// drawing layer while the program's statics are being torn down.
std::map<std::uintptr_t, std::shared_ptr<ImageListObj>>& Table() {
    static auto* t = new std::map<std::uintptr_t, std::shared_ptr<ImageListObj>>;
    return *t;
}
std::uintptr_t& NextId() {
    static std::uintptr_t id = 0x1000;
    return id;
}

// Returns shared ownership, so a list destroyed while a call is using it stays alive until that
// call ends. Null and unknown handles give nullptr.
std::shared_ptr<ImageListObj> FindImageList(HIMAGELIST h) {
    std::lock_guard<std::mutex> g(TableMutex());
    auto it = Table().find(reinterpret_cast<std::uintptr_t>(h));
    return it == Table().end() ? nullptr : it->second;
}

HIMAGELIST Add(std::shared_ptr<ImageListObj> obj) {
    std::lock_guard<std::mutex> g(TableMutex());
    // Ids rise by 0x10 and are not reused, so a stale handle does not suddenly name a newer list.
    // The first one is 0x1010. The counter is changed under the lock.
    std::uintptr_t id = (NextId() += 0x10);
    Table()[id] = std::move(obj);
    return reinterpret_cast<HIMAGELIST>(id);
}

// BITMAPINFO has room for one palette entry, but a 1-bit bitmap needs two. This has the same
// layout with a longer palette and is cast when passed to GDI.
struct MonoInfo {
    BITMAPINFOHEADER h{};
    RGBQUAD colors[2]{};
};

BITMAPINFO Info32(int w, int h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A negative height asks for rows from the top down, the order used by the pixel vectors here.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

// The pixels of a bitmap as 0xAARRGGBB, top row first. Alpha is 0 below 32 bits.
bool ReadBitmap(HBITMAP bmp, int& w, int& h, std::vector<std::uint32_t>& px) {
    BITMAP bm{};
    if (!bmp || !GetObject(bmp, sizeof bm, &bm)) return false;
    w = bm.bmWidth;
    h = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxListPixels) return false;
    px.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    BITMAPINFO bi = Info32(w, h);
    HDC dc = CreateCompatibleDC(nullptr);
    int lines = GetDIBits(dc, bmp, 0, static_cast<UINT>(h), px.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    if (lines <= 0) return false;
    // Below 32 bits the fourth byte carries no alpha, so it is cleared; otherwise leftover bits
    // could later pass for transparency.
    if (bm.bmBitsPixel != 32)
        for (auto& p : px) p &= 0x00FFFFFFu;
    return true;
}

// A 32-bit top-down DIB section holding the pixels.
HBITMAP MakeColour(int w, int h, const std::uint32_t* px) {
    BITMAPINFO bi = Info32(w, h);
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp || !bits) return bmp;
    // A single copy is enough because 32-bit rows have no padding.
    if (px) std::memcpy(bits, px, static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    return bmp;
}

// A 1-bit top-down DIB section (colour 0 black, 1 white) with bit = mask[i] != 0.
HBITMAP MakeMono(int w, int h, const std::uint8_t* mask) {
    MonoInfo mi;
    mi.h.biSize = sizeof(BITMAPINFOHEADER);
    mi.h.biWidth = w;
    mi.h.biHeight = -h;
    mi.h.biPlanes = 1;
    mi.h.biBitCount = 1;
    mi.h.biCompression = BI_RGB;
    mi.colors[1] = RGBQUAD{255, 255, 255, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&mi), DIB_RGB_COLORS, &bits,
                                   nullptr, 0);
    if (!bmp || !bits) return bmp;
    // Rows of a DIB are padded to 4 bytes: a width of 16 takes 4 bytes, and 33 takes 8.
    const std::size_t stride = ((static_cast<std::size_t>(w) + 31) / 32) * 4;
    auto* out = static_cast<std::uint8_t*>(bits);
    std::memset(out, 0, stride * static_cast<std::size_t>(h));
    if (mask)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                         static_cast<std::size_t>(x)])
                    out[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x / 8)] |=
                        static_cast<std::uint8_t>(0x80 >> (x % 8));
    return bmp;
}

// Cuts image k (cx wide) out of a w x h pixel block; rows or columns beyond the block stay 0.
Image Cut(const ImageListObj& l, const std::vector<std::uint32_t>& px, const std::vector<std::uint32_t>* mask,
          int w, int h, int k) {
    Image im = l.Blank();
    // Blank() starts masked lists as transparent; here pixels count as opaque unless the given
    // mask says otherwise, including the padding beyond the block.
    std::fill(im.mask.begin(), im.mask.end(), 0);
    for (int y = 0; y < l.cy && y < h; ++y)
        for (int x = 0; x < l.cx; ++x) {
            int sx = k * l.cx + x;
            if (sx >= w) break;
            std::size_t s =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(sx);
            std::size_t d =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(l.cx) + static_cast<std::size_t>(x);
            im.px[d] = px[s];
            if (mask) im.mask[d] = ((*mask)[s] & 0x00FFFFFFu) != 0 ? 1 : 0;
        }
    return im;
}

// Nearest-neighbour scaling of a w x h block to the list size.
Image Scale(const ImageListObj& l, const std::vector<std::uint32_t>& px,
            const std::vector<std::uint8_t>& mask, int w, int h) {
    Image im = l.Blank();
    for (int y = 0; y < l.cy; ++y)
        for (int x = 0; x < l.cx; ++x) {
            // Rounds down, so the source index stays below w. Shrinking 32 to 16 maps x = 5 to 10;
            // enlarging 16 to 32 maps it to 2. The product is widened to avoid overflow.
            int sx = static_cast<int>(static_cast<long long>(x) * w / l.cx);
            int sy = static_cast<int>(static_cast<long long>(y) * h / l.cy);
            std::size_t s =
                static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(sx);
            std::size_t d =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(l.cx) + static_cast<std::size_t>(x);
            im.px[d] = px[s];
            im.mask[d] = mask[s];
        }
    return im;
}

// The pixels and mask of an icon at its own size.
bool ReadIcon(HICON icon, int& w, int& h, std::vector<std::uint32_t>& px, std::vector<std::uint8_t>& mask) {
    ICONINFO ii{};
    if (!icon || !GetIconInfo(icon, &ii)) return false;
    bool ok = false;
    int mw = 0, mh = 0;
    std::vector<std::uint32_t> m;
    if (ReadBitmap(ii.hbmMask, mw, mh, m)) {
        if (ii.hbmColor) {
            // The mask may be larger than the colour bitmap but not smaller, because the loop
            // below reads it at every colour pixel, using the mask's own row width.
            ok = ReadBitmap(ii.hbmColor, w, h, px) && mw >= w && mh >= h;
            if (ok) {
                mask.assign(px.size(), 0);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        mask[static_cast<std::size_t>(y * w + x)] =
                            (m[static_cast<std::size_t>(y) * static_cast<std::size_t>(mw) +
                               static_cast<std::size_t>(x)] &
                             0xFFFFFF)
                                ? 1
                                : 0;
            }
        } else if (mh >= 2) {
            // A monochrome icon: AND mask on top, XOR image below.
            w = mw;
            // A 32 x 64 mask bitmap yields a 32 x 32 icon. The XOR half starts px.size() entries
            // in, at row 32.
            h = mh / 2;
            px.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
            mask.assign(px.size(), 0);
            for (std::size_t i = 0; i < px.size(); ++i) {
                mask[i] = (m[i] & 0xFFFFFF) ? 1 : 0;
                px[i] = m[i + px.size()] & 0xFFFFFF;
            }
            ok = true;
        }
    }
    // GetIconInfo creates both bitmaps for the caller, so they are freed here whether or not
    // reading succeeded.
    if (ii.hbmColor) DeleteObject(ii.hbmColor);
    if (ii.hbmMask) DeleteObject(ii.hbmMask);
    return ok;
}

// COLORREF keeps red in the low byte, the stored pixels keep it in bits 16 to 23. RGB(255, 128, 0)
// is 0x0080FF and becomes 0xFF8000. The top byte of the result is 0.
std::uint32_t ToPixel(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Moves each colour channel towards fg by quarters / 4, rounded, and keeps the alpha of p. With
// one quarter, 200 towards 100 gives (600 + 100 + 2) / 4 = 175.
std::uint32_t Mix(std::uint32_t p, std::uint32_t fg, int quarters) {
    std::uint32_t out = p & 0xFF000000u;
    for (int k = 0; k < 24; k += 8) {
        std::uint32_t a = (p >> k) & 255, b = (fg >> k) & 255;
        out |=
            ((a * static_cast<std::uint32_t>(4 - quarters) + b * static_cast<std::uint32_t>(quarters) + 2) /
             4)
            << k;
    }
    return out;
}

// Lays p over bk, which is taken as opaque whatever its top byte says; the result is opaque too.
// Alpha 128 of 255 over 0 gives (32640 + 127) / 255 = 128.
std::uint32_t Over(std::uint32_t p, std::uint32_t bk) {
    std::uint32_t a = p >> 24, out = 0xFF000000u;
    for (int k = 0; k < 24; k += 8) {
        std::uint32_t s = (p >> k) & 255, d = (bk >> k) & 255;
        out |= ((s * a + d * (255 - a) + 127) / 255) << k;
    }
    return out;
}

// The pixels one drawing puts down, as straight alpha: the composition of the image, its mask,
// the background, the blend, the state effects and the overlay.
void Compose(const ImageListObj& l, const Image& im, const IMAGELISTDRAWPARAMS& p, int w, int h,
             std::vector<std::uint32_t>& out) {
    const UINT style = p.fStyle;
    // CLR_DEFAULT in the parameters selects the list's own background. ILD_TRANSPARENT overrides
    // either choice.
    COLORREF bk = p.rgbBk == CLR_DEFAULT ? l.bk : p.rgbBk;
    if (style & ILD_TRANSPARENT) bk = CLR_NONE;
    const bool haveBk = bk != CLR_NONE && bk != CLR_DEFAULT;
    const std::uint32_t bkPx = haveBk ? ToPixel(bk) : 0;
    int quarters = (style & ILD_BLEND50) ? 2 : ((style & ILD_BLEND25) ? 1 : 0);
    COLORREF fg = p.rgbFg == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : p.rgbFg;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int ix = p.xBitmap + x, iy = p.yBitmap + y;
            std::uint32_t v = 0;
            // Positions outside the image stay 0, fully transparent, so they can still receive the
            // background colour.
            if (ix >= 0 && iy >= 0 && ix < l.cx && iy < l.cy) {
                std::size_t i = static_cast<std::size_t>(iy) * static_cast<std::size_t>(l.cx) +
                                static_cast<std::size_t>(ix);
                const std::uint32_t px = im.px[i];
                const bool masked = im.mask[i] != 0;
                if (style & ILD_MASK) {
                    // Mask drawing shows the stored mask as white for transparent and black for
                    // opaque, and skips the effects, overlay and background below.
                    v = masked ? 0xFFFFFFFFu : 0xFF000000u;
                } else if (style & ILD_IMAGE) {
                    v = px | 0xFF000000u;
                } else if (im.alpha) {
                    v = px;
                } else {
                    v = masked ? 0u : (px | 0xFF000000u);
                }
                if (!(style & ILD_MASK)) {
                    if (quarters && (v >> 24)) {
                        if (fg == CLR_NONE) {
                            // With no blend colour the image is faded instead of tinted: alpha 255
                            // at two quarters becomes 127.
                            std::uint32_t a = (v >> 24) * static_cast<std::uint32_t>(4 - quarters) / 4;
                            v = (v & 0x00FFFFFFu) | (a << 24);
                        } else {
                            v = Mix(v, ToPixel(fg), quarters);
                        }
                    }
                    if (p.fState & ILS_SATURATE) {
                        std::uint32_t r = (v >> 16) & 255, g = (v >> 8) & 255, b = v & 255;
                        // The weights add up to 100 and 50 rounds, so white stays 255, while pure
                        // red gives (7650 + 50) / 100 = 77.
                        std::uint32_t grey = (r * 30 + g * 59 + b * 11 + 50) / 100;
                        v = (v & 0xFF000000u) | (grey << 16) | (grey << 8) | grey;
                    }
                }
            }
            out[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = v;
        }
    // Overlay image, drawn over the image where it is not transparent.
    const UINT ov = (style & ILD_OVERLAYMASK) >> 8;
    // The index is checked against the current image count because ImageList_SetImageCount can
    // shrink the list without touching the overlays.
    if (ov >= 1 && ov <= 15 && l.overlays[ov] >= 0 && l.overlays[ov] < static_cast<int>(l.images.size()) &&
        !(style & (ILD_MASK | ILD_IMAGE))) {
        const Image& o = l.images[static_cast<std::size_t>(l.overlays[ov])];
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int ix = p.xBitmap + x, iy = p.yBitmap + y;
                if (ix < 0 || iy < 0 || ix >= l.cx || iy >= l.cy) continue;
                std::size_t i = static_cast<std::size_t>(iy) * static_cast<std::size_t>(l.cx) +
                                static_cast<std::size_t>(ix);
                std::uint32_t s = o.alpha ? o.px[i] : (o.mask[i] ? 0u : (o.px[i] | 0xFF000000u));
                std::uint32_t& d = out[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                       static_cast<std::size_t>(x)];
                std::uint32_t sa = s >> 24;
                // An opaque overlay pixel, or any visible one over an empty pixel, is taken as it
                // is, keeping its alpha; blending is needed only when both contribute.
                if (sa == 255 || (d >> 24) == 0) {
                    if (sa) d = s;
                } else if (sa) {
                    d = Over(s, d) & 0x00FFFFFFu;
                    d |= 0xFF000000u;
                }
            }
    }
    // Background under what is not opaque.
    if (haveBk && !(style & ILD_MASK))
        for (auto& v : out) v = Over(v, bkPx);
    // Constant alpha.
    if ((p.fState & ILS_ALPHA) && p.Frame < 255)
        for (auto& v : out) v = (v & 0x00FFFFFFu) | ((((v >> 24) * p.Frame + 127) / 255) << 24);
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
    if (cx <= 0 || cy <= 0 || static_cast<long long>(cx) * cy > kMaxImagePixels) return nullptr;
    auto l = std::make_shared<ImageListObj>();
    l->cx = cx;
    l->cy = cy;
    l->flags = flags;
    l->grow = grow > 0 ? grow : 4;
    // The initial count only reserves memory; the list starts empty. A count beyond the limit is
    // ignored rather than failing the call.
    if (initial > 0 && l->RoomFor(static_cast<std::size_t>(initial)))
        l->images.reserve(static_cast<std::size_t>(initial));
    return Add(std::move(l));
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    // Declared outside the locked block so that the list, and the GDI bitmaps it deletes, are
    // released after the mutex is free.
    std::shared_ptr<ImageListObj> gone;
    {
        std::lock_guard<std::mutex> g(TableMutex());
        auto it = Table().find(reinterpret_cast<std::uintptr_t>(list));
        if (it == Table().end()) return FALSE;
        gone = std::move(it->second);
        Table().erase(it);
    }
    return TRUE;
}

// Copies pixels and settings but not the strip bitmaps: each list deletes its own, and the copy
// builds them when asked.
HIMAGELIST ImageList_Duplicate(HIMAGELIST list) {
    auto l = FindImageList(list);
    if (!l) return nullptr;
    auto d = std::make_shared<ImageListObj>();
    d->cx = l->cx;
    d->cy = l->cy;
    d->flags = l->flags;
    d->grow = l->grow;
    d->bk = l->bk;
    d->images = l->images;
    d->overlays = l->overlays;
    return Add(std::move(d));
}

int ImageList_GetImageCount(HIMAGELIST list) {
    auto l = FindImageList(list);
    return l ? static_cast<int>(l->images.size()) : 0;
}

// New entries are blank, and shrinking drops images from the end. Overlay slots are left alone, so
// one pointing past the end draws nothing.
BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count) {
    auto l = FindImageList(list);
    if (!l) return FALSE;
    if (count > l->images.size() && !l->RoomFor(count - l->images.size())) return FALSE;
    l->images.resize(count, l->Blank());
    l->Changed();
    return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
    auto l = FindImageList(list);
    if (!l) return FALSE;
    if (cx) *cx = l->cx;
    if (cy) *cy = l->cy;
    return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy) {
    auto l = FindImageList(list);
    if (!l || cx <= 0 || cy <= 0 || static_cast<long long>(cx) * cy > kMaxImagePixels) return FALSE;
    l->cx = cx;
    l->cy = cy;
    // Stored pixels fit the old size only, so the images go, even if the new size equals the old,
    // and with them the overlay indexes.
    l->images.clear();
    l->overlays.fill(-1);
    l->DropStrips();
    return TRUE;
}

UINT ImageList_GetFlags(HIMAGELIST list) {
    auto l = FindImageList(list);
    return l ? l->flags : 0;
}

// Returns the previous colour. CLR_NONE comes back both for an unknown list and for one without a
// background. The strips do not depend on this colour, so they stay valid.
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color) {
    auto l = FindImageList(list);
    if (!l) return CLR_NONE;
    COLORREF old = l->bk;
    l->bk = color;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) {
    auto l = FindImageList(list);
    return l ? l->bk : CLR_NONE;
}

// Returns the index of the first new image, or -1 with the list unchanged. A mask that cannot be
// read is treated as no mask.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
    auto l = FindImageList(list);
    int w = 0, h = 0, mw = 0, mh = 0;
    std::vector<std::uint32_t> px, m;
    if (!l || !ReadBitmap(image, w, h, px)) return -1;
    const bool haveMask = mask && ReadBitmap(mask, mw, mh, m);
    if (haveMask) {
        // Bring the mask to the image's size (missing pixels opaque).
        std::vector<std::uint32_t> fit(px.size(), 0);
        for (int y = 0; y < std::min(h, mh); ++y)
            for (int x = 0; x < std::min(w, mw); ++x)
                fit[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                    m[static_cast<std::size_t>(y) * static_cast<std::size_t>(mw) +
                      static_cast<std::size_t>(x)];
        m.swap(fit);
    }
    // A 40-pixel-wide bitmap in a 16-wide list gives 2 images and the last 8 columns are dropped.
    // One narrower than 16 still gives one image, padded on the right.
    const int n = std::max(1, w / l->cx);
    if (!l->RoomFor(static_cast<std::size_t>(n))) return -1;
    const int first = static_cast<int>(l->images.size());
    for (int k = 0; k < n; ++k) {
        Image im = Cut(*l, px, haveMask ? &m : nullptr, w, h, k);
        l->Settle(im);
        l->images.push_back(std::move(im));
    }
    l->Changed();
    return first;
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor) {
    auto l = FindImageList(list);
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    if (!l || !ReadBitmap(image, w, h, px)) return -1;
    // The key is compared without alpha, so a 32-bit pixel matches by colour whatever its top byte
    // holds.
    const std::uint32_t key = ToPixel(maskColor) & 0x00FFFFFFu;
    std::vector<std::uint32_t> m(px.size(), 0);
    for (std::size_t i = 0; i < px.size(); ++i)
        if ((px[i] & 0x00FFFFFFu) == key) {
            m[i] = 0xFFFFFF;
            // Clearing the colour also clears the alpha, so keyed pixels are transparent by either
            // route. Without a mask the pixel keeps its colour, since Settle discards the mask.
            if (l->Masked()) px[i] = 0;
        }
    const int n = std::max(1, w / l->cx);
    if (!l->RoomFor(static_cast<std::size_t>(n))) return -1;
    const int first = static_cast<int>(l->images.size());
    for (int k = 0; k < n; ++k) {
        Image im = Cut(*l, px, &m, w, h, k);
        l->Settle(im);
        l->images.push_back(std::move(im));
    }
    l->Changed();
    return first;
}

// Index -1 appends; an existing index is overwritten, which needs no room check because the count
// stays the same. The icon is scaled to the list's size.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
    auto l = FindImageList(list);
    if (!l || index < -1 || index >= static_cast<int>(l->images.size())) return -1;
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    std::vector<std::uint8_t> mask;
    if (!ReadIcon(icon, w, h, px, mask)) return -1;
    Image im = Scale(*l, px, mask, w, h);
    // An icon with alpha keeps only the alpha; without it, masked pixels are transparent and
    // keep no colour.
    l->Settle(im);
    // Has to follow Settle, which sets im.alpha.
    if (!im.alpha && l->Masked())
        for (std::size_t i = 0; i < im.px.size(); ++i)
            if (im.mask[i]) im.px[i] = 0;
    if (index == -1) {
        if (!l->RoomFor(1)) return -1;
        l->images.push_back(std::move(im));
        index = static_cast<int>(l->images.size()) - 1;
    } else {
        l->images[static_cast<std::size_t>(index)] = std::move(im);
    }
    l->Changed();
    return index;
}

// Takes only the first cut of the bitmap; anything wider than one image is ignored. Overlays that
// refer to this index show the new picture.
BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask) {
    auto l = FindImageList(list);
    if (!l || index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
    int w = 0, h = 0, mw = 0, mh = 0;
    std::vector<std::uint32_t> px, m;
    if (!ReadBitmap(image, w, h, px)) return FALSE;
    const bool haveMask = mask && ReadBitmap(mask, mw, mh, m);
    if (haveMask) {
        std::vector<std::uint32_t> fit(px.size(), 0);
        for (int y = 0; y < std::min(h, mh); ++y)
            for (int x = 0; x < std::min(w, mw); ++x)
                fit[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                    m[static_cast<std::size_t>(y) * static_cast<std::size_t>(mw) +
                      static_cast<std::size_t>(x)];
        m.swap(fit);
    }
    Image im = Cut(*l, px, haveMask ? &m : nullptr, w, h, 0);
    l->Settle(im);
    l->images[static_cast<std::size_t>(index)] = std::move(im);
    l->Changed();
    return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
    auto l = FindImageList(list);
    if (!l) return FALSE;
    if (index == -1) {
        l->images.clear();
        l->overlays.fill(-1);
    } else {
        if (index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
        l->images.erase(l->images.begin() + index);
        // Later images move down by one, so overlays follow them: removing image 2 clears an
        // overlay on 2 and turns one on 5 into 4.
        for (auto& o : l->overlays) {
            if (o == index)
                o = -1;
            else if (o > index)
                --o;
        }
    }
    l->Changed();
    return TRUE;
}

BOOL ImageList_Copy(HIMAGELIST dst, int iDst, HIMAGELIST src, int iSrc, UINT flags) {
    // Works within a single list only; differing handles are refused before any lookup.
    if (dst != src) return FALSE;
    auto l = FindImageList(dst);
    const int n = l ? static_cast<int>(l->images.size()) : 0;
    if (!l || iDst < 0 || iSrc < 0 || iDst >= n || iSrc >= n) return FALSE;
    if (flags & ILCF_SWAP) {
        std::swap(l->images[static_cast<std::size_t>(iDst)], l->images[static_cast<std::size_t>(iSrc)]);
    } else {
        l->images[static_cast<std::size_t>(iDst)] = l->images[static_cast<std::size_t>(iSrc)];
    }
    l->Changed();
    return TRUE;
}

// Overlay numbers run from 1 to 15, and image -1 empties the slot. Strips contain no overlays, so
// nothing is marked stale.
BOOL ImageList_SetOverlayImage(HIMAGELIST list, int image, int overlay) {
    auto l = FindImageList(list);
    if (!l || overlay < 1 || overlay > 15 || image < -1 || image >= static_cast<int>(l->images.size()))
        return FALSE;
    l->overlays[static_cast<std::size_t>(overlay)] = image;
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
    // Zero width and height mean the full image size, and CLR_DEFAULT leaves the background to the
    // list and the blend colour to the system highlight.
    return ImageList_DrawEx(list, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF bk,
                      COLORREF fg, UINT style) {
    IMAGELISTDRAWPARAMS p;
    p.himl = list;
    p.i = index;
    p.hdcDst = dc;
    p.x = x;
    p.y = y;
    p.cx = dx;
    p.cy = dy;
    p.rgbBk = bk;
    p.rgbFg = fg;
    p.fStyle = style;
    return ImageList_DrawIndirect(&p);
}

BOOL ImageList_DrawIndirect(const IMAGELISTDRAWPARAMS* params) {
    if (!params || !params->hdcDst) return FALSE;
    auto l = FindImageList(params->himl);
    if (!l || params->i < 0 || params->i >= static_cast<int>(l->images.size())) return FALSE;
    // The requested size can crop but not enlarge: asking for 40 from a 16-wide list draws 16.
    const int w = params->cx > 0 ? std::min(params->cx, l->cx) : l->cx;
    const int h = params->cy > 0 ? std::min(params->cy, l->cy) : l->cy;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    Compose(*l, l->images[static_cast<std::size_t>(params->i)], *params, w, h, out);
    // Premultiplied for the blend; fully opaque pixels are copied as they are.
    for (auto& v : out) {
        std::uint32_t a = v >> 24;
        if (a == 255) continue;
        std::uint32_t r = 0;
        for (int k = 0; k < 24; k += 8) r |= ((((v >> k) & 255) * a + 127) / 255) << k;
        v = r | (a << 24);
    }
    HBITMAP bmp = MakeColour(w, h, out.data());
    if (!bmp) return FALSE;
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bmp);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    BOOL ok = AlphaBlend(params->hdcDst, params->x, params->y, w, h, mem, 0, 0, w, h, bf);
    // The bitmap has to leave the DC before it is deleted, since GDI does not delete a selected
    // bitmap.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
    return ok;
}

HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags) {
    auto l = FindImageList(list);
    if (!l || index < 0 || index >= static_cast<int>(l->images.size())) return nullptr;
    const Image& im = l->images[static_cast<std::size_t>(index)];
    std::vector<std::uint32_t> px = im.px;
    std::vector<std::uint8_t> mask = im.mask;
    // An icon needs a mask even when it has alpha, so one is derived: only fully transparent
    // pixels are masked.
    if (im.alpha) {
        for (std::size_t i = 0; i < px.size(); ++i) mask[i] = (px[i] >> 24) == 0 ? 1 : 0;
    } else {
        // Masked pixels must be black, because the colour is XORed onto the screen where the mask
        // is set and would otherwise show.
        for (std::size_t i = 0; i < px.size(); ++i)
            if (mask[i]) px[i] = 0;
    }
    ICONINFO ii{};
    ii.fIcon = TRUE;
    ii.hbmColor = MakeColour(l->cx, l->cy, px.data());
    ii.hbmMask = MakeMono(l->cx, l->cy, mask.data());
    HICON icon = ii.hbmColor && ii.hbmMask ? CreateIconIndirect(&ii) : nullptr;
    // CreateIconIndirect makes its own copies, so both bitmaps are freed on success as well as on
    // failure. The caller owns the icon.
    if (ii.hbmColor) DeleteObject(ii.hbmColor);
    if (ii.hbmMask) DeleteObject(ii.hbmMask);
    return icon;
}

// The bitmaps in info stay owned by the list and must not be deleted by the caller. hbmMask is
// null for a list without masks.
BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info) {
    auto l = FindImageList(list);
    if (!l || !info || index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
    if (l->stripDirty) {
        l->DropStrips();
        const int n = static_cast<int>(l->images.size());
        std::vector<std::uint32_t> px;
        std::vector<std::uint8_t> mask;
        px.reserve(l->Pixels() * static_cast<std::size_t>(n));
        mask.reserve(px.capacity());
        // Joining whole images end to end gives one column of them, so no pixels need rearranging.
        for (const Image& im : l->images) {
            px.insert(px.end(), im.px.begin(), im.px.end());
            mask.insert(mask.end(), im.mask.begin(), im.mask.end());
        }
        l->stripImage = MakeColour(l->cx, l->cy * n, px.data());
        if (l->Masked()) l->stripMask = MakeMono(l->cx, l->cy * n, mask.data());
        l->stripDirty = false;
    }
    info->hbmImage = l->stripImage;
    info->hbmMask = l->stripMask;
    // With cy = 16, image 2 occupies rows 32 to 48, the bottom edge being exclusive.
    info->rcImage = RECT{0, index * l->cy, l->cx, (index + 1) * l->cy};
    return info->hbmImage ? TRUE : FALSE;
}

// Reads the stored values, without background, overlay or effects. Either output pointer may be
// null, and neither is written when the result is false.
bool ImageList_PeekPixel(HIMAGELIST list, int index, int x, int y, std::uint32_t* pixel, bool* masked) {
    auto l = FindImageList(list);
    if (!l || index < 0 || index >= static_cast<int>(l->images.size()) || x < 0 || y < 0 || x >= l->cx ||
        y >= l->cy)
        return false;
    const Image& im = l->images[static_cast<std::size_t>(index)];
    std::size_t i =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(l->cx) + static_cast<std::size_t>(x);
    if (pixel) *pixel = im.px[i];
    if (masked) *masked = im.mask[i] != 0;
    return true;
}

}  // namespace win
