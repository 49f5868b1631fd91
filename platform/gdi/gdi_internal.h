// Internal model of the drawing layer: the handle table, object records, region data, pixel access.
// Not for callers outside platform/gdi.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"

namespace win::gdi {

// Coordinates inside the layer stay within +-2^28, so sums of two never overflow.
constexpr long long kCoordLimit = 1LL << 28;
inline int ClampCoord(long long v) {
    return static_cast<int>(v < -kCoordLimit ? -kCoordLimit : (v > kCoordLimit ? kCoordLimit : v));
}

// ---------------------------------------------------------------------------------------------------
// Lock: every public call holds it for its whole duration.
std::recursive_mutex& Mutex();
using Guard = std::lock_guard<std::recursive_mutex>;

// A number never given before (under the lock): the change stamps of bitmaps.
std::uint64_t NextChangeStamp();

enum class Kind { DC, Bitmap, Region, Pen, Brush, Font, Icon };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;  // never deleted
};

// Handle table: generation-counted slots; a handle value never repeats.
void* AddObject(std::shared_ptr<Object> obj);
std::shared_ptr<Object> FindObject(const void* handle);
Object* FindObjectHere(const void* handle);  // the same without a counted reference
bool RemoveObject(const void* handle);
// RemoveObject that hands the object back (null when the handle names none).
std::shared_ptr<Object> TakeObject(const void* handle);

template <typename T>
std::shared_ptr<T> Find(const void* handle, Kind kind) {
    auto obj = FindObject(handle);
    if (!obj || obj->kind != kind) return nullptr;
    return std::static_pointer_cast<T>(std::move(obj));  // the one counted reference handed on
}

// ---------------------------------------------------------------------------------------------------
// Regions: y-x banded lists of rectangles. Bands are sorted, disjoint, non-empty; a band's spans are
// sorted, disjoint and not touching; vertically touching bands with equal spans are merged. With this
// canonical form, equal point sets have equal data.
struct RegionData {
    struct Band {
        int top, bottom;
        std::uint32_t first;  // index into xs
        std::uint32_t count;  // number of x values (2 per span)
    };
    std::vector<Band> bands;
    std::vector<int> xs;

    static RegionData FromRect(int l, int t, int r, int b);
    static RegionData FromRect(const RECT& rc) { return FromRect(rc.left, rc.top, rc.right, rc.bottom); }
    static RegionData FromRects(const RECT* rects, std::size_t count);
    // The same made in place, into the lists' room as it is (no allocation once they have grown).
    void AssignRect(int l, int t, int r, int b);
    void AssignRects(const RECT* rects, std::size_t count);
    bool Empty() const { return bands.empty(); }
    RECT Box() const;
    std::size_t RectCount() const { return xs.size() / 2; }
    std::vector<RECT> Rects() const;
    int Type() const;  // NULLREGION, SIMPLEREGION, COMPLEXREGION
    void Offset(int dx, int dy);
    bool Contains(int x, int y) const;
    bool Intersects(const RECT& rc) const;
    bool operator==(const RegionData& o) const;
    // Finds the band containing y, or null.
    const Band* BandAt(int y) const;

    static RegionData Combine(const RegionData& a, const RegionData& b, int mode);
    RegionData Intersect(const RegionData& o) const { return Combine(*this, o, RGN_AND); }
};

// Builds a region from per-row spans given for consecutive rows top-down.
class RegionBuilder {
public:
    // Adds the spans (pairs of x values, sorted, disjoint) of row y. Rows must come in increasing order.
    void AddRow(int y, const std::vector<int>& spans);
    RegionData Finish();

private:
    RegionData out_;
    std::vector<int> cur_;
    int curTop_ = 0, curBottom_ = 0;
    bool have_ = false;
    void Flush();
};

// Shapes as regions; only rows in [rowMin, rowMax) are built (callers pass their clip rows).
constexpr int kRowWindow = 1 << 22;
RegionData PolygonRegion(const POINT* pts, const INT* counts, int polygons, int fillMode,
                         int rowMin = -kRowWindow, int rowMax = kRowWindow);
RegionData EllipseRegion(int l, int t, int r, int b, int rowMin = -kRowWindow, int rowMax = kRowWindow);
RegionData RoundRectRegion(int l, int t, int r, int b, int w, int h, int rowMin = -kRowWindow,
                           int rowMax = kRowWindow);

// Normalises an unsorted list of spans (x0, x1 pairs; x0 < x1) into sorted merged spans.
void NormaliseSpans(std::vector<int>& spans);

struct RegionObj : Object {
    RegionObj() : Object(Kind::Region) {}
    RegionData data;
};

// ---------------------------------------------------------------------------------------------------
// Bitmaps.

// Releases a bitmap's pixel storage: heap memory, or a mapping of `mapped` bytes.
struct FreeBitmapStorage {
    std::size_t mapped = 0;
    void operator()(std::uint8_t* p) const;
};

// Row y (0 = top of the image) lives at Row(y) whatever the memory order.
struct BitmapObj : Object {
    BitmapObj() : Object(Kind::Bitmap) {}
    int width = 0, height = 0, bpp = 32;
    bool topDown = true;
    bool dib = false;
    int stride = 0;  // bytes per row (multiple of 4 for DIBs, 2 for device bitmaps)
    // Zero-filled by calloc: large blocks come as fresh pages that are zero already, so a bitmap
    // costs no memory traffic before it is drawn on. A bitmap of megabytes (a window's surface, a
    // photo) is mapped on its own instead, on huge pages where the system has them.
    std::unique_ptr<std::uint8_t, FreeBitmapStorage> storage;
    std::uint8_t* bits = nullptr;
    std::size_t bytes = 0;
    std::vector<RGBQUAD> palette;                       // 1, 4, 8 bits
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};  // 16 bits: red, green, blue
    int selectedIn = 0;                                 // selections (current and saved) holding it
    const void* owner = nullptr;  // the DC holding those selections (compared, never used)
    SIZE dimension{};
    // GetBitmapChangeStamp: renewed (NextChangeStamp) at creation and at every change of the pixels.
    std::uint64_t changeStamp = 0;

    std::uint8_t* Row(int y) {
        return bits + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride;
    }
    const std::uint8_t* Row(int y) const {
        return bits + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride;
    }
    std::uint32_t* Row32(int y) { return reinterpret_cast<std::uint32_t*>(Row(y)); }
    // Pixel as 0xAARRGGBB (alpha 0 below 32 bits).
    std::uint32_t Get(int x, int y) const;
    void Set(int x, int y, std::uint32_t px);
    int NearestIndex(std::uint32_t rgb) const;
};

// Where the pixels of a packed DIB start: after the header, the colour masks (when the header does not
// hold them) and the colour table.
std::size_t PackedDibPixelOffset(const BITMAPINFOHEADER& h, UINT usage);

// Makes a bitmap with zeroed pixels; null when the size is out of range (over 1 GiB, or not positive).
// `prefault`: a large bitmap's pages are made present at once (it is about to be written whole);
// off, each page is made when first touched.
std::shared_ptr<BitmapObj> MakeBitmap(int width, int height, int bpp, bool topDown, bool dib,
                                      bool prefault = true);

inline std::uint32_t PixelFromColor(COLORREF c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline COLORREF ColorFromPixel(std::uint32_t px) {
    return ((px >> 16) & 0xFFu) | (px & 0xFF00u) | ((px & 0xFFu) << 16);
}

// ---------------------------------------------------------------------------------------------------
// Pens and brushes
struct PenObj : Object {
    PenObj() : Object(Kind::Pen) {}
    int style = PS_SOLID;  // includes end cap / join / type bits
    int width = 1;
    COLORREF color = 0;
    bool dcPen = false;  // the DC_PEN stock object: colour from the DC
    bool ext = false;
    std::vector<DWORD> userStyle;
};

struct BrushObj : Object {
    BrushObj() : Object(Kind::Brush) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    int sysColor = -1;  // system colour brush: colour from the table
    bool dcBrush = false;
    std::shared_ptr<BitmapObj> pattern;  // BS_PATTERN / BS_DIBPATTERN
};

// ---------------------------------------------------------------------------------------------------
// Fonts
struct FontFace;
struct FontObj : Object {
    FontObj() : Object(Kind::Font) {}
    LOGFONT lf{};
    std::shared_ptr<FontFace> face;  // resolved on first use
};
std::shared_ptr<FontFace> ResolveFace(FontObj& font);

// ---------------------------------------------------------------------------------------------------
// Icons
struct IconObj : Object {
    IconObj() : Object(Kind::Icon) {}
    BOOL isIcon = TRUE;
    DWORD hotX = 0, hotY = 0;
    std::shared_ptr<BitmapObj> mask;   // 1 bit
    std::shared_ptr<BitmapObj> color;  // may be null (mask twice as high)
};

// ---------------------------------------------------------------------------------------------------
// Device contexts

// The background colour of a DC as made.
constexpr COLORREF kDefaultBkColor = RGB(255, 255, 255);

// What a blit reads of a DC (the selected bitmap, the origins, the colours) comes first, so that
// a DC not used for a while costs few cache lines to reach.
struct DCState {
    std::shared_ptr<BitmapObj> bitmap;
    POINT windowOrg{};
    POINT viewportOrg{};
    COLORREF bkColor = kDefaultBkColor;
    COLORREF textColor = RGB(0, 0, 0);
    HBITMAP bitmapHandle = nullptr;
    std::shared_ptr<PenObj> pen;
    HPEN penHandle = nullptr;
    std::shared_ptr<BrushObj> brush;
    HBRUSH brushHandle = nullptr;
    std::shared_ptr<FontObj> font;
    HFONT fontHandle = nullptr;
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF dcPenColor = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int charExtra = 0;
    POINT brushOrg{};
    POINT curPos{};
    std::optional<RegionData> clip;  // device coordinates
};

struct DCObj : Object {
    DCObj() : Object(Kind::DC) {}
    DCObj(const DCObj&) = delete;  // clipIn points into the object itself
    DCObj& operator=(const DCObj&) = delete;
    // What a blit reads first (see DCState).
    bool surface = false;
    bool clipDirty = true;
    POINT deviceOrigin{};
    // Called once, before the first use of the pixels (the composed screen behind a screen DC is
    // made only when something draws on it or reads it).
    std::function<void()> beforeFirstUse;
    std::shared_ptr<BitmapObj> surfaceBitmap;  // surface DCs
    DCState st;
    const RegionData* clipIn = &effClip;   // see Clip()
    std::optional<RegionData> systemClip;  // surface coordinates
    std::vector<DCState> saved;

    // Effective clip in surface coordinates (cached): effClip, or the system clip itself when that
    // is the clip (clipIn says which).
    RegionData effClip;
    const RegionData& Clip();
    // The bitmap drawn on: its pixels count as changed (GetBitmapChangeStamp).
    BitmapObj* Target() {
        BitmapObj* bm = Source();
        if (bm != nullptr) bm->changeStamp = NextChangeStamp();
        return bm;
    }
    // The bitmap read from or measured, its pixels unchanged.
    BitmapObj* Source() {
        if (beforeFirstUse) std::exchange(beforeFirstUse, nullptr)();
        return surface ? surfaceBitmap.get() : st.bitmap.get();
    }

    // Logical -> surface coordinates (clamped, so that no arithmetic on them overflows).
    int SX(int x) const {
        return ClampCoord(static_cast<long long>(x) - st.windowOrg.x + st.viewportOrg.x + deviceOrigin.x);
    }
    int SY(int y) const {
        return ClampCoord(static_cast<long long>(y) - st.windowOrg.y + st.viewportOrg.y + deviceOrigin.y);
    }
    int DX(int x) const { return ClampCoord(static_cast<long long>(x) - st.windowOrg.x + st.viewportOrg.x); }
    int DY(int y) const { return ClampCoord(static_cast<long long>(y) - st.windowOrg.y + st.viewportOrg.y); }
    POINT Shift() const {  // logical -> surface offset
        return {ClampCoord(static_cast<long long>(st.viewportOrg.x) - st.windowOrg.x + deviceOrigin.x),
                ClampCoord(static_cast<long long>(st.viewportOrg.y) - st.windowOrg.y + deviceOrigin.y)};
    }
    RECT ToSurface(const RECT& rc) const {
        POINT s = Shift();
        return {ClampCoord(static_cast<long long>(rc.left) + s.x),
                ClampCoord(static_cast<long long>(rc.top) + s.y),
                ClampCoord(static_cast<long long>(rc.right) + s.x),
                ClampCoord(static_cast<long long>(rc.bottom) + s.y)};
    }
};

// The DC behind a handle, or null. Valid while the lock is held and the DC is not deleted: every
// call finds its DCs at its start, and a DC is used so often that a counted reference for each look-up
// would cost more than the call's own work.
DCObj* FindDC(HDC dc);
// The bitmap behind a handle, without a counted reference (null for a handle of no bitmap).
BitmapObj* FindBitmap(HBITMAP bitmap);
void SetDefaultObjects(DCState& st);
COLORREF BrushColor(const DCObj& dc, const BrushObj& brush);
COLORREF PenColor(const DCObj& dc, const PenObj& pen);
COLORREF SysColorValue(int index);

// ---------------------------------------------------------------------------------------------------
// Painting spans. A Paint describes what a span write does.
struct Paint {
    enum class Mode { Solid, Pattern, Hatch };
    Mode mode = Mode::Solid;
    std::uint32_t color = 0;    // pixel value (alpha 0)
    std::uint32_t hatchBk = 0;  // hatch background
    bool hatchOpaque = true;
    int hatch = 0;
    const BitmapObj* pattern = nullptr;
    POINT org{};  // brush origin in surface coordinates
    int rop2 = R2_COPYPEN;
    std::uint32_t textColor = 0, bkColor = 0xFFFFFF;  // for monochrome patterns
};

// Builds the paint of a brush (returns false for a null brush).
bool BrushPaint(DCObj& dc, const BrushObj& brush, int rop2, Paint& out);
// The brush colour at surface pixel (x, y) (alpha 0).
std::uint32_t BrushPixel(const Paint& p, int x, int y);
// Writes rows y, columns [x0, x1) on the target (already clipped).
void PaintSpan(BitmapObj& bm, const Paint& p, int y, int x0, int x1);
// Paints a region (surface coordinates) clipped to the DC's clip.
void PaintRegion(DCObj& dc, const RegionData& rgn, const Paint& p);
void PaintRect(DCObj& dc, const RECT& surfaceRect, const Paint& p);
// Calls fn(y, x0, x1) for the parts of row y, [x0, x1) inside the clip.
template <typename Fn>
void ForClippedSpans(const RegionData& clip, int y, int x0, int x1, Fn&& fn) {
    const RegionData::Band* b = clip.BandAt(y);
    if (!b) return;
    for (std::uint32_t i = 0; i < b->count; i += 2) {
        int l = clip.xs[b->first + i], r = clip.xs[b->first + i + 1];
        if (r <= x0) continue;
        if (l >= x1) break;
        fn(y, l > x0 ? l : x0, r < x1 ? r : x1);
    }
}

std::uint32_t Rop2(int rop2, std::uint32_t pen, std::uint32_t dst);

// UTF-8 decoding: code points of text (invalid bytes become U+FFFD).
std::u32string DecodeUtf8(const char* text, std::size_t bytes);
std::string EncodeUtf8(const std::u32string& s);
std::size_t TextLength(const char* text, int count);

}  // namespace win::gdi
