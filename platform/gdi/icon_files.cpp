// Icons from ".ico" data, icon resources and the system's own pictures.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/sys/resources.h"

namespace win {
namespace {

using gdi::Guard;

// Turns icon data, resource icons, bitmap files and a few drawn pictures into HICON and HBITMAP
// handles. Icon bytes go through one path: Entries lists the images that pass its checks, Choose
// picks one by size, FromEntry decodes it into a colour bitmap and a 1-bit mask, and MakeIcon
// joins and scales them. FromEntry relies on bounds that Entries has already checked, so an Entry
// must be used with the same bytes it came from. Two function-local maps hold state between calls:
// the shared icons by name and size, and the resource bytes behind each of them, which CopyImage
// reads.
constexpr std::size_t kMaxIconFile = 64u << 20;  // larger "icons" are refused unread
// Also bounds arithmetic: at 1024 x 1024 the pixel count is about a million, so int products of
// two sides cannot overflow.
constexpr int kMaxIconSide = 1024;

// Assembles little-endian values byte by byte, so p needs no alignment; the caller must have
// checked that the bytes exist.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened to 32 bits before shifting, because shifting a promoted int left by 24
// could reach its sign bit.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// One usable image of icon data: where its bitmap lies and what it claims.
struct Entry {
    // The height is that of the picture alone, half of what the image's header stores.
    int width = 0, height = 0, bits = 0;
    // The offset counts from the start of the icon data, and size covers header, palette, colour
    // rows and any mask.
    std::size_t offset = 0, size = 0;
};

// The usable images of icon data, in file order. Every count, offset and size is checked against the
// data before it is used; PNG images and damaged entries are left out.
std::vector<Entry> Entries(const std::uint8_t* d, std::size_t n) {
    std::vector<Entry> out;
    // The 6-byte header holds a zero word, the type (1 icon, 2 cursor) and the image count. Data
    // that fails here gives an empty list, which callers treat as no icon.
    if (!d || n < 6 || n > kMaxIconFile || U16(d) != 0 || (U16(d + 2) != 1 && U16(d + 2) != 2)) return out;
    const std::size_t count = U16(d + 4);
    // The directory has 16 bytes per image, so three images need at least 6 + 48 = 54 bytes. The
    // count is a 16-bit value, so the product cannot overflow.
    if (count == 0 || 6 + count * 16 > n) return out;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = d + 6 + i * 16;
        const std::size_t size = U32(e + 8), offset = U32(e + 12);
        // The size is compared with n - offset rather than adding the two, so a huge value cannot
        // wrap past the check. With n = 1000 and offset = 900, at most 100 bytes are accepted. The
        // minimum of 40 makes the header reads below valid.
        if (offset >= n || size > n - offset || size < 40) continue;
        const std::uint8_t* b = d + offset;
        if (b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') continue;
        const std::uint32_t hsize = U32(b);
        // Read as signed, so that negative sizes are caught by the range test instead of appearing
        // as large positive ones.
        const auto w = static_cast<std::int32_t>(U32(b + 4)), h2 = static_cast<std::int32_t>(U32(b + 8));
        const int bpp = U16(b + 14);
        const std::uint32_t compression = U32(b + 16);
        // The stored height covers the colour rows and the mask rows together, so 64 means a
        // 32-row picture. A value of 1 would halve to zero rows and is refused.
        if (hsize < 40 || hsize > size || w <= 0 || w > kMaxIconSide || h2 <= 1 || h2 / 2 > kMaxIconSide)
            continue;
        if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) continue;
        if (compression != BI_RGB) continue;
        const int h = h2 / 2;
        // A zero colour count in the header means the full palette for the depth, such as 1 << 4 =
        // 16 entries; a given count is capped at 256. Depths above 8 bits have no palette here.
        std::size_t colours =
            bpp <= 8 ? (U32(b + 32) ? std::min<std::size_t>(U32(b + 32), 256) : (1u << bpp)) : 0;
        // Rows are padded to whole 32-bit words: 17 pixels at 24 bits are 408 bits, which take 13
        // words or 52 bytes.
        const std::size_t xorStride =
            ((static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp) + 31) / 32) * 4;
        // For 32 x 32 at 4 bits this is 40 + 64 + 16 * 32 = 616 bytes. The mask is left out of the
        // sum, since FromEntry accepts an image that ends after its colour rows.
        const std::size_t need = hsize + colours * 4 + xorStride * static_cast<std::size_t>(h);
        if (need > size) continue;
        out.push_back(Entry{w, h, bpp, offset, size});
    }
    return out;
}

// Returns the index of the image nearest in size, by the sum of the width and height differences,
// or -1 for an empty list. If either wanted side is not positive, the first image wins whatever
// the other side says.
int Choose(const std::vector<Entry>& es, int cx, int cy) {
    if (es.empty()) return -1;
    if (cx <= 0 || cy <= 0) return 0;
    int best = -1;
    long long bestDist = 0;
    for (std::size_t i = 0; i < es.size(); ++i) {
        const Entry& e = es[i];
        long long dist = std::llabs(static_cast<long long>(e.width) - cx) +
                         std::llabs(static_cast<long long>(e.height) - cy);
        if (best < 0 || dist < bestDist) {
            best = static_cast<int>(i);
            bestDist = dist;
            continue;
        }
        const Entry& b = es[static_cast<std::size_t>(best)];
        // Equal distances go to the larger image, then to the deeper one. For a wanted 20 x 20,
        // images of 16 x 16 and 24 x 24 both lie at distance 8, and the 24 x 24 one is taken. A
        // full tie keeps the earlier image.
        if (dist == bestDist && (e.width * e.height > b.width * b.height ||
                                 (e.width * e.height == b.width * b.height && e.bits > b.bits)))
            best = static_cast<int>(i);
    }
    return best;
}

// Makes a 32-bit bitmap and hands its pixel memory back through bits. The memory belongs to the
// bitmap, so the pointer must not be used after the handle is deleted.
HBITMAP Dib32(int w, int h, std::uint32_t** bits) {
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = w;
    // A negative height makes the rows top-down, so callers can index or copy pixels from the top
    // row on.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* p = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    *bits = static_cast<std::uint32_t*>(p);
    return b;
}

// A 1-bit top-down bitmap: white (1) where mask[i] is set.
HBITMAP Mono(int w, int h, const std::vector<std::uint8_t>& mask) {
    // CreateBitmap expects rows padded to 16 bits, not the 32 bits of a DIB: a width of 17 gives 4
    // bytes.
    const int stride = (w + 15) / 16 * 2;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)])
                rows[static_cast<std::size_t>(y * stride + x / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
    return CreateBitmap(w, h, 1, 1, rows.data());
}

// An icon from a colour bitmap and a mask bitmap, scaled to cx x cy when that differs. The
// bitmaps stay the caller's.
HICON MakeIcon(HBITMAP colour, HBITMAP mask, int w, int h, int cx, int cy) {
    // A non-positive side asks for the natural size, as does an exact match; the bitmaps are then
    // used without scaling.
    if (cx <= 0 || cy <= 0 || (cx == w && cy == h)) {
        ICONINFO ii{};
        ii.fIcon = TRUE;
        ii.hbmColor = colour;
        ii.hbmMask = mask;
        return CreateIconIndirect(&ii);
    }
    // Checked only when scaling, before any handle is made, so this return has nothing to release.
    if (cx > kMaxIconSide || cy > kMaxIconSide) return nullptr;
    // The colour goes through 32 bits so that alpha survives the scaling.
    std::uint32_t* bits = nullptr;
    HBITMAP c2 = Dib32(cx, cy, &bits);
    HBITMAP m2 = CreateBitmap(cx, cy, 1, 1, nullptr);
    HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
    HGDIOBJ os = SelectObject(src, colour), od = SelectObject(dst, c2);
    // This mode drops or repeats pixels without blending them, so alpha values are carried over as
    // they are and mask edges stay sharp.
    SetStretchBltMode(dst, COLORONCOLOR);
    StretchBlt(dst, 0, 0, cx, cy, src, 0, 0, w, h, SRCCOPY);
    // Both DCs are reused for the mask. Selecting m2 also takes c2 out of dst, while os and od
    // still hold the objects the DCs began with.
    SelectObject(src, mask);
    SelectObject(dst, m2);
    SetStretchBltMode(dst, COLORONCOLOR);
    StretchBlt(dst, 0, 0, cx, cy, src, 0, 0, w, h, SRCCOPY);
    // The original objects go back first, so that no bitmap is still selected when its DC or the
    // bitmap itself is deleted.
    SelectObject(src, os);
    SelectObject(dst, od);
    DeleteDC(src);
    DeleteDC(dst);
    ICONINFO ii{};
    ii.fIcon = TRUE;
    ii.hbmColor = c2;
    ii.hbmMask = m2;
    HICON icon = CreateIconIndirect(&ii);
    // CreateIconIndirect makes its own copies, so the scaled bitmaps can go whether or not it
    // succeeded.
    DeleteObject(c2);
    DeleteObject(m2);
    return icon;
}

// Decodes one image in three steps: locate palette, colour rows and mask, copy the colours into a
// DIB of the same depth, then expand the mask to one byte per pixel for Mono. The result is a new
// icon that keeps no pointer into d.
HICON FromEntry(const std::uint8_t* d, const Entry& e, int cx, int cy) {
    const std::uint8_t* b = d + e.offset;
    const std::uint32_t hsize = U32(b);
    // Must give the same count as in Entries. A different value would shift every later pointer
    // away from the layout whose size was checked.
    const std::size_t colours =
        e.bits <= 8 ? (U32(b + 32) ? std::min<std::size_t>(U32(b + 32), 256) : (1u << e.bits)) : 0;
    const std::size_t xorStride =
        ((static_cast<std::size_t>(e.width) * static_cast<std::size_t>(e.bits) + 31) / 32) * 4;
    // Mask rows hold one bit per pixel and are padded to 32 bits: a width of 48 takes 8 bytes.
    const std::size_t andStride = ((static_cast<std::size_t>(e.width) + 31) / 32) * 4;
    const std::uint8_t* pal = b + hsize;
    const std::uint8_t* xorBits = pal + colours * 4;
    const std::uint8_t* andBits = xorBits + xorStride * static_cast<std::size_t>(e.height);
    // The mask counts as present only if all its rows fit inside the image's size; a partly stored
    // mask is ignored as a whole.
    const bool haveAnd =
        static_cast<std::size_t>(andBits - b) + andStride * static_cast<std::size_t>(e.height) <= e.size;

    // The colour image at its own depth, bottom-up as stored.
    std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* bh = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    *bh = BITMAPINFOHEADER{};
    bh->biWidth = e.width;
    bh->biHeight = e.height;
    bh->biPlanes = 1;
    bh->biBitCount = static_cast<WORD>(e.bits);
    bh->biClrUsed = static_cast<DWORD>(colours);
    // The palette goes right behind the fresh 40-byte header, even if the stored header was
    // longer.
    std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), pal, colours * 4);
    void* cbits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()),
                                      DIB_RGB_COLORS, &cbits, nullptr, 0);
    if (!colour || !cbits) {
        if (colour) DeleteObject(colour);
        return nullptr;
    }
    // One copy is enough, since source and DIB share depth, row padding and bottom-up order.
    std::memcpy(cbits, xorBits, xorStride * static_cast<std::size_t>(e.height));
    // The mask, top-down; an image without one is opaque (or follows its alpha).
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(e.width) * static_cast<std::size_t>(e.height), 0);
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x) {
            bool set = false;
            if (haveAnd) {
                // Stored rows run bottom-up while the mask built here runs top-down. In a 32-row
                // image, y = 0 reads stored row 31.
                const std::uint8_t* row = andBits + static_cast<std::size_t>(e.height - 1 - y) * andStride;
                set = (row[x / 8] >> (7 - x % 8)) & 1;
            } else if (e.bits == 32) {
                const std::uint8_t* row = xorBits + static_cast<std::size_t>(e.height - 1 - y) * xorStride;
                // Without a stored mask, a 32-bit pixel is masked out when its alpha byte, the
                // fourth of the pixel, is zero.
                set = row[static_cast<std::size_t>(x) * 4 + 3] == 0;
            }
            mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(e.width) +
                 static_cast<std::size_t>(x)] = set ? 1 : 0;
        }
    HBITMAP m = Mono(e.width, e.height, mask);
    HICON icon = m ? MakeIcon(colour, m, e.width, e.height, cx, cy) : nullptr;
    DeleteObject(colour);
    if (m) DeleteObject(m);
    return icon;
}

// ---- System pictures ----

// A 32 x 32 straight-alpha picture; the painters below fill it.
struct Picture {
    // Starts as zero, so pixels that no painter touches keep alpha 0 and become masked out in
    // CreateIconFromPixels.
    std::uint32_t px[32 * 32] = {};
    // Clips to the picture and forces full alpha, so shapes may run over the edge and colours are
    // given as plain RGB.
    void Put(int x, int y, std::uint32_t rgb) {
        if (x >= 0 && y >= 0 && x < 32 && y < 32) px[y * 32 + x] = 0xFF000000u | rgb;
    }
    // The right and bottom edges are excluded: Rect(3, 3, 15, 15) fills 12 x 12 pixels.
    void Rect(int l, int t, int r, int b, std::uint32_t rgb) {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) Put(x, y, rgb);
    }
    void Disc(std::uint32_t rgb) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Distances are measured from pixel centres to the picture's centre at (16, 16).
                // In row 15, x = 1 gives 210.5, within 225, and x = 0 gives 240.5, outside, so the
                // disc leaves a one-pixel margin.
                double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
                if (dx * dx + dy * dy <= 15.0 * 15.0) Put(x, y, rgb);
            }
    }
};

Picture SystemPicture(std::uintptr_t id) {
    Picture p;
    switch (id) {
        case 32513:  // hand: a red disc with a white cross
            p.Disc(0xC81E1E);
            // Two diagonals, each three pixels wide; 31 - i mirrors the rows, so they cross in the
            // middle of the picture.
            for (int i = 9; i < 23; ++i)
                for (int k = -1; k <= 1; ++k) {
                    p.Put(i + k, i, 0xFFFFFF);
                    p.Put(i + k, 31 - i, 0xFFFFFF);
                }
            break;
        case 32514:  // question: a blue disc with a white question mark
            p.Disc(0x1E5AC8);
            p.Rect(11, 7, 21, 10, 0xFFFFFF);
            p.Rect(18, 10, 21, 15, 0xFFFFFF);
            p.Rect(14, 14, 21, 17, 0xFFFFFF);
            p.Rect(14, 17, 17, 20, 0xFFFFFF);
            p.Rect(14, 22, 17, 25, 0xFFFFFF);
            break;
        case 32515:  // exclamation: a yellow disc with a black mark
            p.Disc(0xF0C800);
            p.Rect(14, 6, 18, 19, 0x000000);
            p.Rect(14, 22, 18, 26, 0x000000);
            break;
        case 32516:  // asterisk: a blue disc with a white "i"
            p.Disc(0x1E5AC8);
            p.Rect(14, 6, 18, 10, 0xFFFFFF);
            p.Rect(14, 12, 18, 26, 0xFFFFFF);
            break;
        case 32517:  // logo: four coloured squares
            p.Rect(3, 3, 15, 15, 0xE03C28);
            p.Rect(17, 3, 29, 15, 0x3CB43C);
            p.Rect(3, 17, 15, 29, 0x2864DC);
            p.Rect(17, 17, 29, 29, 0xF0C328);
            break;
        default:  // application: a window with a title bar
            // Later rectangles cover earlier ones: the grey one is a pixel larger on each side
            // than the two painted over it, which leaves a frame.
            p.Rect(2, 4, 30, 28, 0x404040);
            p.Rect(3, 5, 29, 10, 0x0054A6);
            p.Rect(3, 10, 29, 27, 0xFFFFFF);
            break;
    }
    return p;
}

HICON PictureIcon(const Picture& p, int cx, int cy) {
    return CreateIconFromPixels(32, 32, p.px, cx, cy);
}

// Shared icons are kept for the whole run; DestroyIcon leaves them alone.
HICON Share(HICON icon) {
    // The flag lives in the object record, so the lookup and the write happen under the layer's
    // lock.
    Guard g(gdi::Mutex());
    if (auto obj = gdi::Find<gdi::IconObj>(icon, gdi::Kind::Icon)) obj->stock = true;
    return icon;
}

// The size is part of the key, so one name loaded at 16 x 16 and at 32 x 32 gives two separate
// shared icons.
struct SharedKey {
    std::string name;
    int cx, cy;
    bool operator<(const SharedKey& o) const { return std::tie(name, cx, cy) < std::tie(o.name, o.cx, o.cy); }
};
std::map<SharedKey, HICON>& SharedIcons() {
    static std::map<SharedKey, HICON> m;
    return m;
}
// The icon data an icon was made from (for LR_COPYFROMRESOURCE).
std::map<HICON, std::pair<const std::uint8_t*, std::size_t>>& IconSources() {
    static std::map<HICON, std::pair<const std::uint8_t*, std::size_t>> m;
    return m;
}

// Numbered resources become "#" and the number. The integer test must come first, because such a
// name is a number in pointer form and reading it as text would touch an invalid address.
std::string KeyName(LPCSTR name) {
    if (resources::IsIntResource(name)) return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
    std::string s = name ? std::string(name) : std::string();
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));  // names ignore case
    return s;
}

// The whole icon file of an icon resource; null when missing.
const std::uint8_t* ResourceIcon(LPCSTR name, std::size_t* size) {
    HRSRC r = FindResourceA(nullptr, name, RT_GROUP_ICON);
    if (!r) return nullptr;
    HGLOBAL g = LoadResource(nullptr, r);
    *size = SizeofResource(nullptr, r);
    return static_cast<const std::uint8_t*>(LockResource(g));
}

// Looks in the shared icons first when asked, then draws a system picture (no instance) or decodes
// a resource. The instance serves only to choose between these two and to prefix the key, so "r:"
// and "s:" names never meet. A non-shared icon is new on each call and belongs to the caller.
HICON LoadIconSized(HINSTANCE instance, LPCSTR name, int cx, int cy, bool shared) {
    const SharedKey key{(instance ? "r:" : "s:") + KeyName(name), cx, cy};
    if (shared) {
        auto it = SharedIcons().find(key);
        if (it != SharedIcons().end()) return it->second;
    }
    HICON icon = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    if (!instance) {
        if (!resources::IsIntResource(name)) return nullptr;
        const auto id = reinterpret_cast<std::uintptr_t>(name);
        // Limits system icons to the known identifiers, since SystemPicture would draw its default
        // window for any other number.
        if (id < 32512 || id > 32518) return nullptr;
        icon = PictureIcon(SystemPicture(id), cx, cy);
    } else if ((data = ResourceIcon(name, &size)) != nullptr) {
        const std::vector<Entry> es = Entries(data, size);
        const int k = Choose(es, cx, cy);
        if (k >= 0) icon = FromEntry(data, es[static_cast<std::size_t>(k)], cx, cy);
    }
    // Failures are not stored, so a later call with the same key tries again.
    if (!icon) return nullptr;
    if (shared) {
        if (data) IconSources()[icon] = {data, size};
        Share(icon);
        SharedIcons()[key] = icon;
    }
    return icon;
}

// Gives the complete file or an empty vector: a missing path, a file over the limit and a short
// read all end up empty. The error codes keep the filesystem calls from throwing.
std::vector<std::uint8_t> ReadFile(const char* path, std::size_t limit) {
    std::vector<std::uint8_t> out;
    std::error_code ec;
    if (!path || !std::filesystem::is_regular_file(path, ec)) return out;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > limit) return out;
    std::ifstream f(path, std::ios::binary);
    out.resize(static_cast<std::size_t>(size));
    if (!f.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()))) out.clear();
    return out;
}

HBITMAP BitmapFromFile(const char* path) {
    std::vector<std::uint8_t> d = ReadFile(path, 256u << 20);
    // A bitmap file starts with a 14-byte file header marked "BM", followed by an info header of
    // at least 40 bytes.
    if (d.size() < 14 + 40 || d[0] != 'B' || d[1] != 'M') return nullptr;
    const std::uint8_t* h = d.data() + 14;
    const std::uint32_t hsize = U32(h);
    // Where the pixels start. With a 40-byte header and 256 colours this is 14 + 40 + 1024 = 1078.
    const std::uint32_t offBits = U32(d.data() + 10);
    if (hsize < 40 || 14 + static_cast<std::size_t>(hsize) > d.size() || offBits >= d.size() ||
        offBits < 14 + hsize)
        return nullptr;
    BITMAPINFOHEADER bh{};
    std::memcpy(&bh, h, sizeof bh);
    // Everything between the file header and the pixels, so colour masks or a palette behind the
    // info header come along.
    std::vector<std::uint8_t> info(d.begin() + 14, d.begin() + offBits);
    // Padded with zeros to a full palette, so a file that stores fewer colours still leaves 256
    // entries to read.
    info.resize(std::max<std::size_t>(info.size(), sizeof(BITMAPINFOHEADER) + 256 * 4), 0);
    return CreateDIBitmap(nullptr, &bh, CBM_INIT, d.data() + offBits,
                          reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
}

}  // namespace

// Pixels are top-down with alpha in the top byte. The mask is set where alpha is exactly zero;
// partly transparent pixels stay unmasked and keep their alpha.
HICON CreateIconFromPixels(int w, int h, const std::uint32_t* pixels, int cx, int cy) {
    if (!pixels || w <= 0 || h <= 0 || w > kMaxIconSide || h > kMaxIconSide) return nullptr;
    std::uint32_t* bits = nullptr;
    HBITMAP colour = Dib32(w, h, &bits);
    if (!colour || !bits) {
        if (colour) DeleteObject(colour);
        return nullptr;
    }
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // Rows of 32-bit pixels have no padding, so the whole picture copies as one block.
    std::memcpy(bits, pixels, n * 4);
    std::vector<std::uint8_t> mask(n);
    for (std::size_t i = 0; i < n; ++i) mask[i] = (pixels[i] >> 24) == 0 ? 1 : 0;
    HBITMAP m = Mono(w, h, mask);
    // Zero for a side means the source's own size for that side alone: a 32 x 32 source with cx =
    // 16, cy = 0 gives 16 x 32.
    HICON icon = m ? MakeIcon(colour, m, w, h, cx ? cx : w, cy ? cy : h) : nullptr;
    DeleteObject(colour);
    if (m) DeleteObject(m);
    return icon;
}

// Counts the images that passed the checks, which can be fewer than the directory claims.
// ChooseIconImage and CreateIconFromIcoData number images in this same list.
int IconImageCount(const void* data, std::size_t size) {
    return static_cast<int>(Entries(static_cast<const std::uint8_t*>(data), size).size());
}

int ChooseIconImage(const void* data, std::size_t size, int cx, int cy) {
    return Choose(Entries(static_cast<const std::uint8_t*>(data), size), cx, cy);
}

HICON CreateIconFromIcoData(const void* data, std::size_t size, int index, int cx, int cy) {
    const auto* d = static_cast<const std::uint8_t*>(data);
    const std::vector<Entry> es = Entries(d, size);
    // Also catches the -1 that ChooseIconImage returns when nothing is usable, so its result can
    // be passed on directly.
    if (index < 0 || index >= static_cast<int>(es.size())) return nullptr;
    return FromEntry(d, es[static_cast<std::size_t>(index)], cx, cy);
}

// Loads at the system icon size and shared, so repeated calls return the same handle and the
// caller does not own it.
HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    return LoadIconSized(instance, name, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), true);
}

HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    if (type == IMAGE_BITMAP) {
        if (flags & LR_LOADFROMFILE) return BitmapFromFile(name);
        return LoadBitmap(instance, name);
    }
    if (type != IMAGE_ICON) return nullptr;
    // Without LR_DEFAULTSIZE a zero side stays zero here and is settled below, differently for
    // files, resources and system pictures.
    if (cx == 0 && (flags & LR_DEFAULTSIZE)) cx = GetSystemMetrics(SM_CXICON);
    if (cy == 0 && (flags & LR_DEFAULTSIZE)) cy = GetSystemMetrics(SM_CYICON);
    if (cx < 0 || cy < 0) return nullptr;
    if (flags & LR_LOADFROMFILE) {
        // A numeric name is not a readable string and cannot serve as a path.
        if (resources::IsIntResource(name)) return nullptr;
        std::vector<std::uint8_t> d = ReadFile(name, kMaxIconFile);
        const std::vector<Entry> es = Entries(d.data(), d.size());
        const int k = Choose(es, cx, cy);
        if (k < 0) return nullptr;
        const Entry& e = es[static_cast<std::size_t>(k)];
        // A zero side takes the chosen image's own size. The file's bytes can go afterwards, since
        // FromEntry copies what it needs.
        return FromEntry(d.data(), e, cx ? cx : e.width, cy ? cy : e.height);
    }
    if (!instance) {
        if (cx == 0) cx = GetSystemMetrics(SM_CXICON);
        if (cy == 0) cy = GetSystemMetrics(SM_CYICON);
        return LoadIconSized(nullptr, name, cx, cy, (flags & LR_SHARED) != 0);
    }
    std::size_t size = 0;
    const std::uint8_t* data = ResourceIcon(name, &size);
    if (!data) return nullptr;
    // The size is settled before the call because it enters the shared key: a zero request and a
    // request for the first image's exact size then find the same icon.
    if (cx == 0 || cy == 0) {
        const std::vector<Entry> es = Entries(data, size);
        if (es.empty()) return nullptr;
        if (cx == 0) cx = es.front().width;
        if (cy == 0) cy = es.front().height;
    }
    return LoadIconSized(instance, name, cx, cy, (flags & LR_SHARED) != 0);
}

HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT flags) {
    if (!image || cx < 0 || cy < 0) return nullptr;
    HANDLE out = nullptr;
    if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
        auto icon = static_cast<HICON>(image);
        ICONINFO ii{};
        // The bitmaps returned in ii are new ones that belong to this function, so they are
        // deleted on the way out.
        if (!GetIconInfo(icon, &ii)) return nullptr;
        BITMAP bm{};
        GetObject(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
        // An icon without a colour bitmap has a mask of double height, two pictures stacked: a 32
        // x 64 mask means a 32 x 32 icon.
        const int w = bm.bmWidth, h = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
        if (cx == 0) cx = w;
        if (cy == 0) cy = h;
        auto src = IconSources().find(icon);
        // Going back to the resource lets an image of a better fitting size be used instead of
        // scaling the current one. If that gives nothing, the copies below are tried.
        if ((flags & LR_COPYFROMRESOURCE) && src != IconSources().end()) {
            const std::vector<Entry> es = Entries(src->second.first, src->second.second);
            const int k = Choose(es, cx, cy);
            if (k >= 0) out = FromEntry(src->second.first, es[static_cast<std::size_t>(k)], cx, cy);
        }
        if (!out && ii.hbmColor) out = MakeIcon(ii.hbmColor, ii.hbmMask, w, h, cx, cy);
        // A mask-only icon can be copied at its own size but not scaled; another size gives null.
        if (!out && !ii.hbmColor && cx == w && cy == h) out = CopyIcon(icon);
        if (ii.hbmColor) DeleteObject(ii.hbmColor);
        if (ii.hbmMask) DeleteObject(ii.hbmMask);
        // The original is destroyed only after a successful copy, so a failure leaves the caller
        // with the icon it had.
        if (out && (flags & LR_COPYDELETEORG)) DestroyIcon(icon);
        return out;
    }
    if (type == IMAGE_BITMAP) {
        auto bmp = static_cast<HBITMAP>(image);
        BITMAP bm{};
        if (!GetObject(bmp, sizeof bm, &bm)) return nullptr;
        const int w = bm.bmWidth, h = std::abs(bm.bmHeight);
        if (cx == 0) cx = w;
        if (cy == 0) cy = h;
        std::uint32_t* bits = nullptr;
        // The copy is 32-bit and top-down whatever the source's format, and StretchBlt converts
        // the pixels.
        HBITMAP copy = Dib32(cx, cy, &bits);
        if (!copy) return nullptr;
        HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
        HGDIOBJ os = SelectObject(src, bmp), od = SelectObject(dst, copy);
        SetStretchBltMode(dst, COLORONCOLOR);
        StretchBlt(dst, 0, 0, cx, cy, src, 0, 0, w, h, SRCCOPY);
        // Both bitmaps must leave their DCs first: the original may be deleted below, and the copy
        // is handed to a caller who may select it elsewhere.
        SelectObject(src, os);
        SelectObject(dst, od);
        DeleteDC(src);
        DeleteDC(dst);
        if (flags & LR_COPYDELETEORG) DeleteObject(bmp);
        return copy;
    }
    return nullptr;
}

}  // namespace win
