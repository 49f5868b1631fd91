// Bitmaps: DIB sections and device bitmaps, DIB conversion, single pixels.
#include <algorithm>
#include <climits>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/gdi/gdi_internal.h"

namespace win::gdi {

namespace {

// With the total limited to 1 GiB, a stride and a byte count both fit in a 32-bit int.
constexpr std::uint64_t kMaxBitmapBytes = 1ull << 30;
// The 40 bytes of the classic header plus three DWORD masks.
constexpr DWORD kHeaderWithMasks = 52;

// RGBQUAD stores blue first, so {0, 0, 128, 0} is dark red.
const RGBQUAD kVga[16] = {{0, 0, 0, 0},       {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},
                          {128, 0, 0, 0},     {128, 0, 128, 0}, {128, 128, 0, 0}, {192, 192, 192, 0},
                          {128, 128, 128, 0}, {0, 0, 255, 0},   {0, 255, 0, 0},   {0, 255, 255, 0},
                          {255, 0, 0, 0},     {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0}};

// Depths above 8 bits get an empty table, as their pixels hold colours and not indexes.
std::vector<RGBQUAD> DefaultPalette(int bpp) {
    std::vector<RGBQUAD> p;
    if (bpp == 1) {
        p = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    } else if (bpp == 4) {
        p.assign(kVga, kVga + 16);
    } else if (bpp == 8) {
        // A 6x6x6 colour cube in steps of 51, where a colour has the index 36r + 6g + b, so entry
        // 215 is white. The 40 greys that follow bring the table to 256 entries.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    p.push_back(
                        {static_cast<BYTE>(b * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(r * 51), 0});
        for (int i = 0; i < 40; ++i) {
            auto v = static_cast<BYTE>(i * 255 / 39);
            p.push_back({v, v, v, 0});
        }
    }
    return p;
}

}  // namespace

namespace {

// A colour channel (0..255) from the bits of `v` under `mask`, and back.
std::uint32_t FromMask(std::uint32_t v, std::uint32_t mask) {
    // The loop below looks for the lowest set bit and would not end on an empty mask.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    std::uint32_t m = mask >> shift;
    std::uint32_t x = (v >> shift) & m;
    // Scales the channel's own maximum to 255 with rounding: for a 5-bit mask m is 31, so 31 gives
    // 255 and 16 gives (4080 + 15) / 31 = 132. The product needs 64 bits because a mask may be up
    // to 32 bits wide.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(x) * 255 + m / 2) / m);
}

std::uint32_t ToMask(std::uint32_t c, std::uint32_t mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    std::uint32_t m = mask >> shift;
    // The inverse of FromMask: 132 under a 5-bit mask gives (4092 + 127) / 255 = 16, the value it
    // came from.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(c) * m + 127) / 255) << shift;
}

// One pixel of a row of `bpp` bits as 0x00RRGGBB (32-bit pixels keep their top byte as stored):
// 16-bit pixels, and 32-bit ones when `masks32`, through the colour masks; indexed pixels through
// `table` (black past its end).
std::uint32_t ReadPixel(const std::uint8_t* row, int x, int bpp, const std::uint32_t* masks, bool masks32,
                        const std::vector<RGBQUAD>& table) {
    switch (bpp) {
        case 32: {
            std::uint32_t v;
            // Copied because a caller's row need not be aligned for a 32-bit read.
            std::memcpy(&v, row + x * 4, 4);
            if (masks32)
                return (FromMask(v, masks[0]) << 16) | (FromMask(v, masks[1]) << 8) | FromMask(v, masks[2]);
            return v;
        }
        case 24:
            // The bytes are stored blue, green, red.
            return row[x * 3] | (row[x * 3 + 1] << 8) | (static_cast<std::uint32_t>(row[x * 3 + 2]) << 16);
        case 16: {
            std::uint32_t v = row[x * 2] | (row[x * 2 + 1] << 8);
            return (FromMask(v, masks[0]) << 16) | (FromMask(v, masks[1]) << 8) | FromMask(v, masks[2]);
        }
        default: {
            // Packed pixels start at the high end of the byte. At 4 bits an even x is the high
            // nibble; at 1 bit, x = 10 is in byte 1, shifted down by 5.
            int index;
            if (bpp == 8)
                index = row[x];
            else if (bpp == 4)
                index = (row[x / 2] >> ((x & 1) ? 0 : 4)) & 15;
            else
                index = (row[x / 8] >> (7 - (x & 7))) & 1;
            if (index >= static_cast<int>(table.size())) return 0;
            const RGBQUAD& q = table[static_cast<std::size_t>(index)];
            return (static_cast<std::uint32_t>(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue;
        }
    }
}

// A bitmap of megabytes gets its own mapping, aligned to and (where that wastes little) sized in
// huge pages, which the system is asked to back it with: the first paint of a window's surface or
// of a photo then writes to a few pages made at once instead of a thousand small ones, each
// costing a fault, a page-table entry and a TLB miss when first touched. The memory is zero as
// mapped. Null when the system gives no mapping (the caller falls back to the heap).
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::uint8_t* MapLarge(std::size_t bytes, std::size_t* mapped) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // At least whole system pages, so that both trims below fall on page boundaries.
    std::size_t length = (bytes + page - 1) / page * page;
    const std::size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    // Rounds up to whole huge pages when at most a quarter of the result is waste: 7 MiB becomes 8
    // MiB, but 2.5 MiB stays as it is because 4 MiB would waste 1.5 MiB.
    if (whole - bytes <= whole / 4) length = whole;
    // Mapped with a huge page to spare, then trimmed to an aligned start.
    void* raw =
        ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto base = reinterpret_cast<std::uintptr_t>(raw);
    // Rounds up to the next 2 MiB boundary. A mapping that begins 1 MiB past a boundary loses 1
    // MiB at the front and 1 MiB at the back, which uses up the spare huge page.
    const std::uintptr_t start = (base + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
    if (start > base) ::munmap(raw, start - base);
    const std::uintptr_t end = base + length + kHugePage;
    if (end > start + length) ::munmap(reinterpret_cast<void*>(start + length), end - (start + length));
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
#endif
    *mapped = length;
    // The caller has to keep the mapped length, not the requested byte count, because munmap must
    // later be given all of it.
    return reinterpret_cast<std::uint8_t*>(start);
}

// A large bitmap's zero pages are made present at once: a window's surface is painted whole right
// after it is made, and faulting its pages in one by one costs more than its first paint.
void PrefaultLarge(std::uint8_t* p, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::size_t kLarge = 256 * 1024;
    if (bytes < kLarge) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // Rounds the start up and the end down, so only whole pages inside the buffer are populated; a
    // partial page at either edge is faulted in when first touched.
    const auto begin = (reinterpret_cast<std::uintptr_t>(p) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(page - 1);
    // The result is not checked: if the call fails, the pages are still made on first touch, only
    // more slowly.
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)bytes;
#endif
}

}  // namespace

// `mapped` records where the memory came from: the length of a mapping from MapLarge, or 0 for a
// calloc block. Each has to go back the way it came.
void FreeBitmapStorage::operator()(std::uint8_t* p) const {
    if (mapped != 0)
        ::munmap(p, mapped);
    else
        std::free(p);
}

// The counter has no lock of its own, so callers need to hold Mutex(). The first stamp is 1, which
// leaves 0 free for "no such bitmap" in GetBitmapChangeStamp.
std::uint64_t NextChangeStamp() {
    static std::uint64_t last = 0;
    return ++last;
}

// Checks the size and depth, then allocates zeroed pixels; a null result means a bad argument or
// no memory. It takes no lock and registers no handle, which is left to the callers.
std::shared_ptr<BitmapObj> MakeBitmap(int width, int height, int bpp, bool topDown, bool dib, bool prefault) {
    if (width <= 0 || height <= 0) return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
    std::uint64_t rowBits = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bpp);
    // DIB rows are padded to 4 bytes and device bitmap rows to 2: a 1-bit row of 10 pixels takes 4
    // bytes in a DIB and 2 in a device bitmap.
    std::uint64_t stride = dib ? ((rowBits + 31) / 32) * 4 : ((rowBits + 15) / 16) * 2;
    // In 64 bits the product of two positive ints and at most 4 bytes a pixel cannot wrap, so the
    // limit below sees the true size.
    std::uint64_t total = stride * static_cast<std::uint64_t>(height);
    if (total > kMaxBitmapBytes) return nullptr;
    auto bm = std::make_shared<BitmapObj>();
    bm->changeStamp = NextChangeStamp();
    bm->width = width;
    bm->height = height;
    bm->bpp = bpp;
    bm->topDown = topDown;
    bm->dib = dib;
    bm->stride = static_cast<int>(stride);
    bm->bytes = static_cast<std::size_t>(total);
    // 16-byte aligned, zero-filled storage.
    std::size_t mapped = 0;
    // From 1.5 MiB the pixels get their own mapping: a 1024x768 bitmap of 32 bits needs 3 MiB and
    // is mapped as 4 MiB. If the mapping fails, the heap branch takes over.
    std::uint8_t* large = bm->bytes >= kHugePage * 3 / 4 ? MapLarge(bm->bytes, &mapped) : nullptr;
    if (large != nullptr) {
        // The deleter carries the mapped length, so the storage can be released without asking the
        // bitmap.
        bm->storage = std::unique_ptr<std::uint8_t, FreeBitmapStorage>(large, FreeBitmapStorage{mapped});
        bm->bits = large;
        if (prefault) PrefaultLarge(large, mapped);
    } else {
        // The 16 spare bytes leave room to move `bits` up to an aligned address.
        bm->storage.reset(static_cast<std::uint8_t*>(std::calloc(bm->bytes + 16, 1)));
        if (!bm->storage) return nullptr;
        auto addr = reinterpret_cast<std::uintptr_t>(bm->storage.get());
        // An address ending in 8 moves up by 8; an aligned one gives 16 & 15 = 0 and stays.
        // `storage` keeps the original pointer, which is the one free() needs.
        bm->bits = bm->storage.get() + ((16 - (addr & 15)) & 15);
        if (prefault) PrefaultLarge(bm->storage.get(), bm->bytes + 16);
    }
    if (bpp <= 8) bm->palette = DefaultPalette(bpp);
    return bm;
}

std::uint32_t BitmapObj::Get(int x, int y) const {
    // 32-bit pixels come back exactly as stored, top byte included, so callers that want a plain
    // colour mask it off.
    return ReadPixel(Row(y), x, bpp, masks, false, palette);
}

// Finds the entry with the smallest squared RGB distance. The first of several equal entries wins,
// an exact match ends the search, and an empty palette gives 0.
int BitmapObj::NearestIndex(std::uint32_t rgb) const {
    int best = 0;
    long bestD = LONG_MAX;
    int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const RGBQUAD& q = palette[i];
        long dr = q.rgbRed - r, dg = q.rgbGreen - g, db = q.rgbBlue - b;
        long d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d;
            best = static_cast<int>(i);
            if (d == 0) break;
        }
    }
    return best;
}

// Writes a 0x00RRGGBB pixel in the bitmap's own format. Nothing checks x and y here, so the caller
// must keep them inside the bitmap. Indexed depths take the nearest palette entry, which costs a
// palette search for each pixel.
void BitmapObj::Set(int x, int y, std::uint32_t px) {
    std::uint8_t* row = Row(y);
    switch (bpp) {
        case 32:
            std::memcpy(row + x * 4, &px, 4);
            return;
        case 24:
            row[x * 3] = static_cast<std::uint8_t>(px);
            row[x * 3 + 1] = static_cast<std::uint8_t>(px >> 8);
            row[x * 3 + 2] = static_cast<std::uint8_t>(px >> 16);
            return;
        case 16: {
            std::uint32_t v = ToMask((px >> 16) & 255, masks[0]) | ToMask((px >> 8) & 255, masks[1]) |
                              ToMask(px & 255, masks[2]);
            row[x * 2] = static_cast<std::uint8_t>(v);
            row[x * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
            return;
        }
        case 8:
            row[x] = static_cast<std::uint8_t>(NearestIndex(px));
            return;
        case 4: {
            int i = NearestIndex(px);
            std::uint8_t& b = row[x / 2];
            // Two pixels share the byte, so the neighbour's nibble is kept.
            b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | i)
                        : static_cast<std::uint8_t>((b & 0x0F) | (i << 4));
            return;
        }
        default: {
            int i = NearestIndex(px);
            std::uint8_t& b = row[x / 8];
            // The leftmost pixel is the top bit: x = 10 gives 0x80 >> 2 = 0x20 in byte 1.
            std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
            b = i ? static_cast<std::uint8_t>(b | bit) : static_cast<std::uint8_t>(b & ~bit);
            return;
        }
    }
}

// Distance from the header to the pixels when header, masks, colours and pixels lie in one block.
// An 8-bit DIB with a 40-byte header and biClrUsed 0 gives 40 + 256 * 4 = 1064, or 40 + 256 * 2 =
// 552 with DIB_PAL_COLORS, whose entries are WORD indexes.
std::size_t PackedDibPixelOffset(const BITMAPINFOHEADER& h, UINT usage) {
    std::size_t colors = 0;
    if (h.biBitCount <= 8) colors = h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount);
    // The masks take extra room only when the header is too short to hold them itself.
    std::size_t masks =
        h.biCompression == BI_BITFIELDS && h.biSize < kHeaderWithMasks ? 3 * sizeof(DWORD) : 0;
    return h.biSize + masks + colors * (usage == DIB_PAL_COLORS ? sizeof(WORD) : sizeof(RGBQUAD));
}

// A description of caller-supplied DIB memory: header, optional masks, colour table.
struct DibView {
    int width = 0, height = 0, bpp = 0;
    bool topDown = false;
    int stride = 0;
    std::vector<RGBQUAD> colors;
    DWORD masks[3] = {0, 0, 0};
    bool ok = false;

    // Each early return leaves `ok` false, and the other fields may be used only when it is true.
    explicit DibView(const BITMAPINFO* info, UINT usage) {
        if (!info) return;
        const BITMAPINFOHEADER& h = info->bmiHeader;
        // INT_MIN is refused because its negation below would overflow.
        if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT_MIN)
            return;
        bpp = h.biBitCount;
        if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return;
        // Run-length and other compressed formats are refused; explicit masks make sense for 16
        // and 32 bits only.
        if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32)))
            return;
        width = h.biWidth;
        height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        topDown = h.biHeight < 0;
        std::uint64_t s =
            ((static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bpp) + 31) / 32) * 4;
        // Also guarantees that the stride fits in the int below.
        if (s * static_cast<std::uint64_t>(height) > kMaxBitmapBytes) return;
        stride = static_cast<int>(s);
        const auto* after = reinterpret_cast<const std::uint8_t*>(info) + h.biSize;
        if (h.biCompression == BI_BITFIELDS) {
            // Headers of 52 bytes and more hold the masks themselves, right after the classic fields;
            // after the classic header they follow it.
            const auto* maskBytes =
                h.biSize >= kHeaderWithMasks
                    ? reinterpret_cast<const std::uint8_t*>(info) + sizeof(BITMAPINFOHEADER)
                    : after;
            std::memcpy(masks, maskBytes, sizeof masks);
        } else if (bpp == 16) {
            // Without explicit masks a 16-bit pixel is 5-5-5. For a plain 32-bit DIB the masks
            // stay zero, which later code takes as "copy the pixels unchanged".
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
        }
        if (bpp <= 8) {
            // The table has biClrUsed entries (all of them when 0), never more than the depth can index:
            // any larger count, however large, is read as a full table.
            const DWORD full = 1u << bpp;
            const int n = static_cast<int>(h.biClrUsed && h.biClrUsed < full ? h.biClrUsed : full);
            if (usage == DIB_PAL_COLORS) {
                std::vector<RGBQUAD> def = DefaultPalette(bpp);
                for (int i = 0; i < n; ++i) {
                    WORD k;  // the header size may be odd: no aligned access
                    std::memcpy(&k, after + static_cast<std::size_t>(i) * sizeof k, sizeof k);
                    // The indexes are looked up in the default palette of this depth; one past its
                    // end becomes black.
                    colors.push_back(k < def.size() ? def[k] : RGBQUAD{});
                }
            } else {
                // RGBQUAD consists of single bytes, so unlike the WORD indexes above it needs no
                // alignment.
                const auto* q = reinterpret_cast<const RGBQUAD*>(after);
                colors.assign(q, q + n);
            }
        }
        ok = true;
    }

    std::uint32_t Get(const std::uint8_t* row, int x) const {
        // 32-bit pixels go through masks other than the standard ones.
        const bool masks32 = masks[0] && (masks[0] != 0xFF0000 || masks[1] != 0xFF00 || masks[2] != 0xFF);
        // With the standard masks the channels are already in place, so the slower path through
        // FromMask is skipped.
        return ReadPixel(row, x, bpp, masks, masks32, colors);
    }
};

// Makes a top-down bitmap holding a copy of the DIB's pixels (scan lines [start, start + lines) of
// the DIB counted as the DIB counts them; other rows stay zero).
std::shared_ptr<BitmapObj> BitmapFromDib(const BITMAPINFO* info, const void* bits, UINT usage, UINT start,
                                         UINT lines) {
    // Takes no lock itself, although MakeBitmap advances the shared change stamp, so the caller
    // should hold Mutex().
    DibView v(info, usage);
    if (!v.ok || !bits) return nullptr;
    // 1-bit DIBs keep their depth and palette; the other depths are expanded to 32 bits.
    auto bm = MakeBitmap(v.width, v.height, v.bpp == 32 ? 32 : (v.bpp == 1 ? 1 : 32), true, true);
    if (!bm) return nullptr;
    // A table that does not have exactly two colours is replaced by the default black and white.
    if (v.bpp == 1) bm->palette = v.colors.size() == 2 ? v.colors : bm->palette;
    const auto* src = static_cast<const std::uint8_t*>(bits);
    std::uint64_t first = start, count = lines;
    // A start past the last line still yields a bitmap, with all its pixels zero. The 64-bit sum
    // keeps start + lines from wrapping.
    if (first >= static_cast<std::uint64_t>(v.height)) return bm;
    if (first + count > static_cast<std::uint64_t>(v.height))
        count = static_cast<std::uint64_t>(v.height) - first;
    for (std::uint64_t i = 0; i < count; ++i) {
        // `bits` begins with line `start`, so the source is indexed by i and not by first + i.
        const std::uint8_t* row = src + i * static_cast<std::uint64_t>(v.stride);
        int y = v.topDown ? static_cast<int>(first + i) : v.height - 1 - static_cast<int>(first + i);
        if (v.bpp == 1 && bm->bpp == 1) {
            std::memcpy(bm->Row(y), row, static_cast<std::size_t>(std::min(bm->stride, v.stride)));
            continue;
        }
        std::uint32_t* out = bm->Row32(y);
        // No masks means that the stored layout already matches, so the row is copied whole, top
        // byte included.
        if (v.bpp == 32 && !v.masks[0]) {
            std::memcpy(out, row, static_cast<std::size_t>(v.width) * 4);
        } else {
            for (int x = 0; x < v.width; ++x) out[x] = v.Get(row, x);
        }
    }
    return bm;
}

}  // namespace win::gdi

namespace win {

using namespace gdi;

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset) {
    Guard g(Mutex());
    // Cleared first, so the caller holds no stale pointer after a failure.
    if (bits) *bits = nullptr;
    DibView v(info, usage);
    // Memory backed by a file section is not supported, so a non-null section fails.
    if (!v.ok || section) return nullptr;
    auto bm = MakeBitmap(v.width, v.height, v.bpp, v.topDown, true);
    if (!bm) return nullptr;
    if (v.bpp <= 8) {
        bm->palette = v.colors;
        if (bm->palette.empty()) bm->palette.resize(1u << v.bpp);
    }
    if (v.bpp == 16) std::copy(v.masks, v.masks + 3, bm->masks);
    // The pointer leads into the bitmap's own storage and is valid only as long as the bitmap
    // exists. Writes through it do not advance the change stamp; MarkBitmapChanged does that.
    if (bits) *bits = bm->bits;
    return static_cast<HBITMAP>(AddObject(bm));
}

// Makes a top-down 32-bit surface without prefaulting, so that parts nobody touches need not be
// backed by memory. Sizes below 1 are raised to 1.
HBITMAP CreateSparseSurface(int width, int height, std::uint32_t** bits) {
    Guard g(Mutex());
    if (bits) *bits = nullptr;
    auto bm = MakeBitmap(std::max(1, width), std::max(1, height), 32, true, true, false);
    if (!bm) return nullptr;
    if (bits) *bits = reinterpret_cast<std::uint32_t*>(bm->bits);
    return static_cast<HBITMAP>(AddObject(bm));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    Guard g(Mutex());
    int bpp = 32;
    if (hdc) {
        auto dc = FindDC(hdc);
        if (!dc) return nullptr;
        // A DC without a surface that has a 1-bit bitmap selected gets another 1-bit bitmap; other
        // DCs get 32 bits.
        if (!dc->surface && dc->st.bitmap && dc->st.bitmap->bpp == 1) bpp = 1;
    }
    // A zero size gives a 1x1 monochrome bitmap, while a negative one fails in MakeBitmap.
    if (width == 0 || height == 0) {
        width = 1;
        height = 1;
        bpp = 1;
    }
    auto bm = MakeBitmap(width, height, bpp, true, false);
    if (!bm) return nullptr;
    return static_cast<HBITMAP>(AddObject(bm));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    Guard g(Mutex());
    if (planes != 1) return nullptr;
    if (width == 0 || height == 0) {
        width = 1;
        height = 1;
        bitsPerPixel = 1;
    }
    if (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;
    // 24-bit input is widened, so the bitmap itself is either 1 or 32 bits deep.
    auto bm = MakeBitmap(width, height, bitsPerPixel == 1 ? 1 : 32, true, false);
    if (!bm) return nullptr;
    if (bits) {
        const auto* src = static_cast<const std::uint8_t*>(bits);
        // The source rows are padded to 2 bytes: three 24-bit pixels are 72 bits, which takes 10
        // bytes.
        std::ptrdiff_t srcStride = ((static_cast<std::ptrdiff_t>(width) * bitsPerPixel + 15) / 16) * 2;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = src + static_cast<std::ptrdiff_t>(y) * srcStride;
            if (bitsPerPixel == 24) {
                std::uint32_t* out = bm->Row32(y);
                for (int x = 0; x < width; ++x)
                    out[x] = row[x * 3] | (row[x * 3 + 1] << 8) |
                             (static_cast<std::uint32_t>(row[x * 3 + 2]) << 16);
            } else {
                // For 1 and 32 bits the source and the bitmap use the same padding, so one stride
                // fits both.
                std::memcpy(bm->Row(y), row, static_cast<std::size_t>(bm->stride));
            }
        }
    }
    return static_cast<HBITMAP>(AddObject(bm));
}

HBITMAP CreateBitmapIndirect(const BITMAP* b) {
    if (!b) return nullptr;
    // bmWidthBytes is not passed on; the rows are taken to be padded to 2 bytes, as CreateBitmap
    // expects.
    return CreateBitmap(b->bmWidth, b->bmHeight, b->bmPlanes, b->bmBitsPixel, b->bmBits);
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    // CreateCompatibleBitmap and SetDIBits take the same mutex again on this thread, so it has to
    // allow nested locking.
    Guard g(Mutex());
    if (!header || header->biWidth <= 0 || header->biHeight == 0 || header->biHeight == INT_MIN)
        return nullptr;
    // `header` sets the size of the new bitmap, while `info` describes the layout of the pixels
    // copied into it.
    int h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    HBITMAP bmp = CreateCompatibleBitmap(dc, header->biWidth, h);
    if (bmp && (init & CBM_INIT) && bits && info)
        SetDIBits(dc, bmp, 0, static_cast<UINT>(h), bits, info, usage);
    return bmp;
}

LONG GetBitmapBits(HBITMAP bmp, LONG size, void* bits) {
    Guard g(Mutex());
    auto bm = Find<BitmapObj>(bmp, Kind::Bitmap);
    if (!bm || size < 0) return 0;
    // Without a buffer the answer is the number of bytes needed.
    if (!bits) return static_cast<LONG>(bm->bytes);
    std::size_t n = std::min(bm->bytes, static_cast<std::size_t>(size));
    // Device order is top-down.
    std::size_t done = 0;
    for (int y = 0; y < bm->height && done < n; ++y) {
        // The last piece may be part of a row when `size` is not a multiple of the stride.
        std::size_t k = std::min(static_cast<std::size_t>(bm->stride), n - done);
        std::memcpy(static_cast<std::uint8_t*>(bits) + done, bm->Row(y), k);
        done += k;
    }
    return static_cast<LONG>(done);
}

LONG SetBitmapBits(HBITMAP bmp, DWORD size, const void* bits) {
    Guard g(Mutex());
    auto bm = Find<BitmapObj>(bmp, Kind::Bitmap);
    if (!bm || !bits) return 0;
    bm->changeStamp = NextChangeStamp();
    // Extra input beyond the bitmap's size is ignored, and short input leaves the remaining rows
    // unchanged.
    std::size_t n = std::min(bm->bytes, static_cast<std::size_t>(size));
    std::size_t done = 0;
    for (int y = 0; y < bm->height && done < n; ++y) {
        std::size_t k = std::min(static_cast<std::size_t>(bm->stride), n - done);
        std::memcpy(bm->Row(y), static_cast<const std::uint8_t*>(bits) + done, k);
        done += k;
    }
    return static_cast<LONG>(done);
}

BOOL GetBitmapDimensionEx(HBITMAP bmp, SIZE* size) {
    Guard g(Mutex());
    auto bm = Find<BitmapObj>(bmp, Kind::Bitmap);
    if (!bm || !size) return FALSE;
    *size = bm->dimension;
    return TRUE;
}

// Works in three ways: a zero biBitCount asks for the bitmap's own format, null `bits` fills in
// the header and colour table, and otherwise the lines are converted to the requested format. All
// three write to the caller's header.
int GetDIBits(HDC dc, HBITMAP bmp, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
    Guard g(Mutex());
    auto bm = Find<BitmapObj>(bmp, Kind::Bitmap);
    if (!bm || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biBitCount == 0) {
        // Fill in the bitmap's own format.
        h.biWidth = bm->width;
        h.biHeight = bm->height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(bm->bpp);
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(
            ((static_cast<std::uint64_t>(bm->width) * static_cast<std::uint64_t>(bm->bpp) + 31) / 32) * 4 *
            static_cast<std::uint64_t>(bm->height));
        h.biClrUsed = 0;
        return bm->height;
    }
    h.biPlanes = 1;
    h.biCompression = h.biCompression == BI_BITFIELDS ? BI_BITFIELDS : BI_RGB;
    int outBpp = h.biBitCount;
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT_MIN) return 0;
    int outH = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (outBpp != 1 && outBpp != 4 && outBpp != 8 && outBpp != 16 && outBpp != 24 && outBpp != 32) return 0;
    // 16-bit output is packed as 5-5-5 below, so a request for other masks is refused.
    if (outBpp == 16 && h.biCompression == BI_BITFIELDS) return 0;
    std::uint64_t outStride =
        ((static_cast<std::uint64_t>(h.biWidth) * static_cast<std::uint64_t>(outBpp) + 31) / 32) * 4;
    if (outStride * static_cast<std::uint64_t>(outH) > (1ull << 30)) return 0;
    h.biSizeImage = static_cast<DWORD>(outStride * static_cast<std::uint64_t>(outH));
    // The output colour table: the bitmap's own when the depth matches, else a default one.
    std::shared_ptr<BitmapObj> conv = MakeBitmap(1, 1, outBpp, true, true);
    if (outBpp <= 8) {
        if (bm->bpp == outBpp) conv->palette = bm->palette;
        // Copies the whole palette, so `info` needs room for it behind the header: 256 entries for
        // a default 8-bit table.
        if (usage == DIB_RGB_COLORS) std::copy(conv->palette.begin(), conv->palette.end(), info->bmiColors);
        h.biClrUsed = 0;
    }
    if (!bits) return outH;
    bool topDown = h.biHeight < 0;
    std::uint64_t first = start, count = lines;
    if (first >= static_cast<std::uint64_t>(outH)) return 0;
    if (first + count > static_cast<std::uint64_t>(outH)) count = static_cast<std::uint64_t>(outH) - first;
    auto* out = static_cast<std::uint8_t*>(bits);
    int w = std::min<int>(h.biWidth, bm->width);
    for (std::uint64_t i = 0; i < count; ++i) {
        int y = topDown ? static_cast<int>(first + i) : outH - 1 - static_cast<int>(first + i);
        std::uint8_t* row = out + i * outStride;
        // Pixels to the right of the bitmap and the row padding stay zero, and the packed formats
        // below depend on it because they only OR bits in.
        std::memset(row, 0, static_cast<std::size_t>(outStride));
        // Output rows below the bitmap's last row stay zero but still count in the result.
        if (y >= bm->height) continue;
        if (outBpp == 32 && bm->bpp == 32) {
            std::memcpy(row, bm->Row(y), static_cast<std::size_t>(w) * 4);
            continue;
        }
        // The output table was copied from this bitmap, so the indexes keep their meaning and can
        // be copied as bytes. Five 4-bit pixels take (20 + 7) / 8 = 3 bytes.
        if (outBpp == bm->bpp && outBpp <= 8) {
            std::memcpy(row, bm->Row(y),
                        (static_cast<std::size_t>(w) * static_cast<std::size_t>(outBpp) + 7) / 8);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            std::uint32_t px = bm->Get(x, y);
            switch (outBpp) {
                case 32:
                    std::memcpy(row + x * 4, &px, 4);
                    break;
                case 24:
                    row[x * 3] = static_cast<std::uint8_t>(px);
                    row[x * 3 + 1] = static_cast<std::uint8_t>(px >> 8);
                    row[x * 3 + 2] = static_cast<std::uint8_t>(px >> 16);
                    break;
                case 16: {
                    // Keeps the top 5 bits of each channel: 0x00FF8000 has 31, 16 and 0, which
                    // gives 0x7E00.
                    std::uint32_t v = (((px >> 19) & 31) << 10) | (((px >> 11) & 31) << 5) | ((px >> 3) & 31);
                    row[x * 2] = static_cast<std::uint8_t>(v);
                    row[x * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
                    break;
                }
                default: {
                    int idx = conv->NearestIndex(px);
                    if (outBpp == 8)
                        row[x] = static_cast<std::uint8_t>(idx);
                    else if (outBpp == 4)
                        row[x / 2] |= static_cast<std::uint8_t>((x & 1) ? idx : idx << 4);
                    else if (idx)
                        row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
                }
            }
        }
    }
    return static_cast<int>(count);
}

// Converts lines of a caller's DIB into an existing bitmap, clipped to the smaller width, and
// returns the number of lines taken from the input.
int SetDIBits(HDC dc, HBITMAP bmp, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
              UINT usage) {
    Guard g(Mutex());
    auto bm = Find<BitmapObj>(bmp, Kind::Bitmap);
    DibView v(info, usage);
    if (!bm || !v.ok || !bits) return 0;
    std::uint64_t first = start, count = lines;
    if (first >= static_cast<std::uint64_t>(v.height)) return 0;
    if (first + count > static_cast<std::uint64_t>(v.height))
        count = static_cast<std::uint64_t>(v.height) - first;
    // Advanced only after the checks, so a refused call does not make the bitmap look changed.
    bm->changeStamp = NextChangeStamp();
    const auto* src = static_cast<const std::uint8_t*>(bits);
    int w = std::min(v.width, bm->width);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* row = src + i * static_cast<std::uint64_t>(v.stride);
        // Rows are counted from the DIB's height, not the bitmap's. With a DIB of height 10 and a
        // bitmap of height 8, the first two lines of a bottom-up DIB map to rows 9 and 8 and are
        // skipped, but still counted.
        int y = v.topDown ? static_cast<int>(first + i) : v.height - 1 - static_cast<int>(first + i);
        if (y >= bm->height) continue;
        if (v.bpp == 32 && bm->bpp == 32 && !v.masks[0]) {
            std::memcpy(bm->Row(y), row, static_cast<std::size_t>(w) * 4);
            continue;
        }
        // Set converts to the bitmap's format, through the nearest palette entry when it is
        // indexed.
        for (int x = 0; x < w; ++x) bm->Set(x, y, v.Get(row, x));
    }
    return static_cast<int>(count);
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !colors) return 0;
    BitmapObj* bm = dc->Source();
    if (!bm || bm->bpp > 8 || start >= bm->palette.size()) return 0;
    // `start` is below the palette size here, so the subtraction cannot wrap.
    UINT n = std::min<UINT>(count, static_cast<UINT>(bm->palette.size()) - start);
    std::copy(bm->palette.begin() + start, bm->palette.begin() + start + n, colors);
    return n;
}

UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !colors) return 0;
    BitmapObj* bm = dc->Target();
    if (!bm || bm->bpp > 8 || start >= bm->palette.size()) return 0;
    UINT n = std::min<UINT>(count, static_cast<UINT>(bm->palette.size()) - start);
    // Replaces entries in place without resizing the table. The pixels keep their indexes, so what
    // they show changes with the table.
    std::copy(colors, colors + n, bm->palette.begin() + start);
    return n;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc) return CLR_INVALID;
    BitmapObj* bm = dc->Source();
    int sx = dc->SX(x), sy = dc->SY(y);
    // BitmapObj::Get does not check its coordinates, so the clip test has to come first.
    if (!bm || !dc->Clip().Contains(sx, sy)) return CLR_INVALID;
    return ColorFromPixel(bm->Get(sx, sy) & 0xFFFFFF);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc) return CLR_INVALID;
    BitmapObj* bm = dc->Target();
    int sx = dc->SX(x), sy = dc->SY(y);
    if (!bm || !dc->Clip().Contains(sx, sy)) return CLR_INVALID;
    bm->Set(sx, sy, PixelFromColor(color & 0xFFFFFF));
    // Returns the colour actually stored, which can differ from the one asked for: pure red on a
    // black and white 1-bit bitmap is nearer to black, so 0 comes back.
    return ColorFromPixel(bm->Get(sx, sy) & 0xFFFFFF);
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color) {
    return SetPixel(dc, x, y, color) != CLR_INVALID ? TRUE : FALSE;
}

std::uint64_t GetBitmapChangeStamp(HBITMAP bmp) {
    Guard g(Mutex());
    // Asked at every window DC taken and given back: read without a counted reference.
    const BitmapObj* bm = FindBitmap(bmp);
    // Two equal nonzero stamps for a bitmap mean that no stamped change happened in between; 0
    // stands for an unknown handle.
    return bm != nullptr ? bm->changeStamp : 0;
}

void MarkBitmapChanged(HBITMAP bmp) {
    Guard g(Mutex());
    // For pixels written directly through the pointer from CreateDIBSection or
    // CreateSparseSurface, which advances no stamp. An unknown handle is ignored.
    if (auto bm = Find<BitmapObj>(bmp, Kind::Bitmap)) bm->changeStamp = NextChangeStamp();
}

BOOL GdiFlush() {
    return TRUE;
}

}  // namespace win
