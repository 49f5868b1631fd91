// The handle table, stock objects, object selection and deletion, pens and brushes.
#include <array>
#include <cstring>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/surface_dc.h"

namespace win::gdi {

// One process-wide lock for the handle table and the objects reached through it. The table
// functions below take no lock themselves, so the entry points that use them hold it while they
// work. It is recursive, so a function that holds it can call another that locks it again.
std::recursive_mutex& Mutex() {
    static std::recursive_mutex m;
    return m;
}

namespace {

// One place in the table. `obj` is null while the place is free or retired. `generation` counts
// how often the place has been filled and survives removal, which is how an old handle is told
// from a new one.
struct Slot {
    std::uint32_t generation = 0;
    std::shared_ptr<Object> obj;
};

// `free` holds the zero-based indices of emptied slots that may be filled again. `slots` only
// grows, so an index once given out stays in range.
struct ObjectTable {
    std::vector<Slot> slots;
    std::vector<std::uint32_t> free;
};

ObjectTable& TheObjectTable() {
    static ObjectTable* t =
        new ObjectTable;  // lives until exit; objects may be released by static destructors
    return *t;
}

// The last generation a slot may reach. It keeps the top bit of a 64-bit handle value clear.
constexpr std::uint32_t kMaxGeneration = 0x7FFFFFFF;

}  // namespace

// Puts the object in a freed slot, else in a new one, and packs the generation into the high 32
// bits of the handle and index + 1 into the low 32. The first object gets 0x0000000100000001. Once
// it is removed and its slot filled again, the handle is 0x0000000200000001 and the old value no
// longer matches.
void* AddObject(std::shared_ptr<Object> obj) {
    ObjectTable& t = TheObjectTable();
    std::uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    // Taken only after the possible emplace_back, which may move the slots in memory.
    Slot& s = t.slots[index];
    // Raised before the handle is built, so no handle carries generation 0, which SlotOf refuses.
    ++s.generation;
    s.obj = std::move(obj);
    std::uint64_t value = (static_cast<std::uint64_t>(s.generation) << 32) | (index + 1u);
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(value));
}

namespace {
// The slot a handle names while it is alive (its generation still the handle's), or null.
Slot* SlotOf(const void* handle) {
    auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
    std::uint32_t index = static_cast<std::uint32_t>(value & 0xFFFFFFFFu);
    std::uint32_t gen = static_cast<std::uint32_t>(value >> 32);
    ObjectTable& t = TheObjectTable();
    // The low half is one-based, so a null handle gives index 0 and is turned away before `slots`
    // is indexed.
    if (index == 0 || index > t.slots.size() || gen == 0) return nullptr;
    Slot& s = t.slots[index - 1];
    return s.generation == gen ? &s : nullptr;
}
}  // namespace

// Lends the object without sharing ownership. The pointer holds only while the table or another
// owner keeps the object, so use it under the mutex and not past a removal. Growth of `slots` does
// no harm to it, since the slots hold only pointers to the objects.
Object* FindObjectHere(const void* handle) {
    Slot* s = SlotOf(handle);
    return s != nullptr ? s->obj.get() : nullptr;
}

// Shares ownership, so the object outlives a removal made while the caller still works with it.
// Null for a stale handle or an emptied slot.
std::shared_ptr<Object> FindObject(const void* handle) {
    Slot* s = SlotOf(handle);
    return s != nullptr ? s->obj : nullptr;
}

// Empties the slot and hands the table's reference to the caller; the object dies only with its
// last reference. A second call with the same handle finds `obj` null and returns null, so a slot
// cannot enter the free list twice.
std::shared_ptr<Object> TakeObject(const void* handle) {
    auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
    std::uint32_t index = static_cast<std::uint32_t>(value & 0xFFFFFFFFu);
    std::uint32_t gen = static_cast<std::uint32_t>(value >> 32);
    ObjectTable& t = TheObjectTable();
    if (index == 0 || index > t.slots.size()) return nullptr;
    Slot& s = t.slots[index - 1];
    if (s.generation != gen || !s.obj) return nullptr;
    std::shared_ptr<Object> obj = std::move(s.obj);
    s.obj = nullptr;
    // A slot whose generation is exhausted is retired, so that no handle value ever repeats.
    if (s.generation < kMaxGeneration) t.free.push_back(index - 1);
    return obj;
}

bool RemoveObject(const void* handle) {
    return TakeObject(handle) != nullptr;
}

}  // namespace win::gdi

// The one-based slot number, 0 for a null handle. It reads only the bits and does not tell whether
// the handle is alive. Successive objects in one slot share the number: 0x0000000100000003 and
// 0x0000000200000003 both give 3.
std::size_t win::GetHandleSlot(HGDIOBJ h) {
    return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(h) & 0xFFFFFFFFu);
}

namespace win::gdi {

// Handles of every kind share one table, so the kind is checked before the cast; a live handle of
// another kind gives null. The pointer is borrowed under the same limits as that of
// FindObjectHere.
DCObj* FindDC(HDC dc) {
    Object* o = FindObjectHere(dc);
    return o != nullptr && o->kind == Kind::DC ? static_cast<DCObj*>(o) : nullptr;
}

BitmapObj* FindBitmap(HBITMAP bitmap) {
    Object* o = FindObjectHere(bitmap);
    return o != nullptr && o->kind == Kind::Bitmap ? static_cast<BitmapObj*>(o) : nullptr;
}

namespace {

// Indexed by stock id. The array starts zeroed, so an id that gets no object reads as null.
struct Stock {
    std::array<HGDIOBJ, 20> handles{};
};

std::shared_ptr<BrushObj> NewBrush(UINT style, COLORREF color) {
    auto b = std::make_shared<BrushObj>();
    b->style = style;
    b->color = color;
    return b;
}

std::shared_ptr<PenObj> NewPen(int style, int width, COLORREF color) {
    auto p = std::make_shared<PenObj>();
    p->style = style;
    p->width = width;
    p->color = color;
    return p;
}

// Makes the font through the ordinary call and then marks it as stock, so that DeleteObject leaves
// it in place. The zeroed LOGFONT keeps the face name terminated even when strncpy fills all
// LF_FACESIZE - 1 characters.
HFONT StockFont(const char* face, LONG height, LONG weight, BYTE pitch) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = pitch;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    HFONT f = CreateFontIndirect(&lf);
    if (auto obj = FindObject(f)) obj->stock = true;
    return f;
}

// Builds the whole set on the first call and returns the same set afterwards. It is never freed,
// so the handles stay usable during static destruction.
Stock& TheStock() {
    static Stock* s = [] {
        auto* st = new Stock;
        auto add = [&](int id, std::shared_ptr<Object> obj) {
            // Set before the object gets a handle. DeleteObject reports success for a stock object
            // without removing it.
            obj->stock = true;
            st->handles[static_cast<std::size_t>(id)] = AddObject(std::move(obj));
        };
        add(WHITE_BRUSH, NewBrush(BS_SOLID, RGB(255, 255, 255)));
        add(LTGRAY_BRUSH, NewBrush(BS_SOLID, RGB(192, 192, 192)));
        add(GRAY_BRUSH, NewBrush(BS_SOLID, RGB(128, 128, 128)));
        add(DKGRAY_BRUSH, NewBrush(BS_SOLID, RGB(64, 64, 64)));
        add(BLACK_BRUSH, NewBrush(BS_SOLID, RGB(0, 0, 0)));
        add(NULL_BRUSH, NewBrush(BS_NULL, 0));
        add(WHITE_PEN, NewPen(PS_SOLID, 1, RGB(255, 255, 255)));
        add(BLACK_PEN, NewPen(PS_SOLID, 1, RGB(0, 0, 0)));
        add(NULL_PEN, NewPen(PS_NULL, 1, 0));
        auto dcBrush = NewBrush(BS_SOLID, RGB(255, 255, 255));
        // With this flag BrushColor reads the DC's own brush colour and ignores the white stored
        // here, so one shared brush can paint differently in each DC. The DC pen below works the
        // same way through PenColor.
        dcBrush->dcBrush = true;
        add(DC_BRUSH, dcBrush);
        auto dcPen = NewPen(PS_SOLID, 1, 0);
        dcPen->dcPen = true;
        add(DC_PEN, dcPen);
        st->handles[OEM_FIXED_FONT] = StockFont("Courier New", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN);
        st->handles[ANSI_FIXED_FONT] = StockFont("Courier New", 13, FW_NORMAL, FIXED_PITCH | FF_MODERN);
        st->handles[ANSI_VAR_FONT] = StockFont("MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
        st->handles[SYSTEM_FONT] = StockFont("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
        // Shares the handle of SYSTEM_FONT, so it must follow the line that makes that font.
        st->handles[DEVICE_DEFAULT_FONT] = st->handles[SYSTEM_FONT];
        st->handles[SYSTEM_FIXED_FONT] = StockFont("Courier New", 15, FW_NORMAL, FIXED_PITCH | FF_MODERN);
        // In LOGFONT a negative height asks for a character height, a positive one for the height
        // of the whole cell.
        st->handles[DEFAULT_GUI_FONT] = StockFont("MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
        return st;
    }();
    return *s;
}

}  // namespace

// Sets each handle together with its object, as SelectObject does, so the two always name the same
// thing. Only the brush, pen and font are set; the DC's bitmap is left as it is.
void SetDefaultObjects(DCState& st) {
    // Stock objects are never deleted: they are looked up once (every DC starts with them).
    struct Defaults {
        HBRUSH brushHandle;
        std::shared_ptr<BrushObj> brush;
        HPEN penHandle;
        std::shared_ptr<PenObj> pen;
        HFONT fontHandle;
        std::shared_ptr<FontObj> font;
    };
    // Never destroyed: DCs may be made by static destructors.
    static const Defaults& d = *[] {
        Stock& s = TheStock();
        auto* out = new Defaults;
        out->brushHandle = static_cast<HBRUSH>(s.handles[WHITE_BRUSH]);
        out->brush = Find<BrushObj>(out->brushHandle, Kind::Brush);
        out->penHandle = static_cast<HPEN>(s.handles[BLACK_PEN]);
        out->pen = Find<PenObj>(out->penHandle, Kind::Pen);
        out->fontHandle = static_cast<HFONT>(s.handles[SYSTEM_FONT]);
        out->font = Find<FontObj>(out->fontHandle, Kind::Font);
        return out;
    }();
    st.brushHandle = d.brushHandle;
    st.brush = d.brush;
    st.penHandle = d.penHandle;
    st.pen = d.pen;
    st.fontHandle = d.fontHandle;
    st.font = d.font;
}

// The colour a brush paints with in this DC. The DC brush flag wins, then a system colour index,
// where a negative value means none, then the brush's own colour. System colours are looked up at
// each call, not stored in the brush. The mask drops the high byte of the COLORREF.
COLORREF BrushColor(const DCObj& dc, const BrushObj& brush) {
    if (brush.dcBrush) return dc.st.dcBrushColor & 0xFFFFFF;
    if (brush.sysColor >= 0) return SysColorValue(brush.sysColor) & 0xFFFFFF;
    return brush.color & 0xFFFFFF;
}

COLORREF PenColor(const DCObj& dc, const PenObj& pen) {
    if (pen.dcPen) return dc.st.dcPenColor & 0xFFFFFF;
    return pen.color & 0xFFFFFF;
}

}  // namespace win::gdi

namespace win {

using namespace gdi;

HGDIOBJ GetStockObject(int id) {
    Guard g(Mutex());
    // The bound is the length of the `handles` array and must change with it.
    if (id < 0 || id >= 20) return nullptr;
    return TheStock().handles[static_cast<std::size_t>(id)];
}

// A DC that has a surface is OBJ_DC and one without is a memory DC. Icons have no GDI type here,
// so they give 0 just like a dead handle.
DWORD GetObjectType(HGDIOBJ h) {
    Guard g(Mutex());
    auto obj = FindObject(h);
    if (!obj) return 0;
    switch (obj->kind) {
        case Kind::DC:
            return static_cast<DCObj&>(*obj).surface ? OBJ_DC : OBJ_MEMDC;
        case Kind::Bitmap:
            return OBJ_BITMAP;
        case Kind::Region:
            return OBJ_REGION;
        case Kind::Pen:
            return static_cast<PenObj&>(*obj).ext ? OBJ_EXTPEN : OBJ_PEN;
        case Kind::Brush:
            return OBJ_BRUSH;
        case Kind::Font:
            return OBJ_FONT;
        case Kind::Icon:
            return 0;
    }
    return 0;
}

// Puts the object into the DC and returns the handle it replaces, so the caller can restore it
// later. The DC keeps a shared reference beside the handle, which lets a selected pen, brush or
// font outlive its deletion. Null when either handle is dead, and nothing changes then.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    auto obj = FindObject(h);
    if (!dc || !obj) return nullptr;
    DCState& st = dc->st;
    switch (obj->kind) {
        case Kind::Pen: {
            HGDIOBJ old = st.penHandle;
            st.pen = std::static_pointer_cast<PenObj>(obj);
            st.penHandle = static_cast<HPEN>(h);
            return old;
        }
        case Kind::Brush: {
            HGDIOBJ old = st.brushHandle;
            st.brush = std::static_pointer_cast<BrushObj>(obj);
            st.brushHandle = static_cast<HBRUSH>(h);
            return old;
        }
        case Kind::Font: {
            HGDIOBJ old = st.fontHandle;
            st.font = std::static_pointer_cast<FontObj>(obj);
            st.fontHandle = static_cast<HFONT>(h);
            return old;
        }
        case Kind::Bitmap: {
            // Only a memory DC takes a bitmap; a DC with a surface refuses it.
            if (dc->surface) return nullptr;
            auto bm = std::static_pointer_cast<BitmapObj>(obj);
            // Selecting the current bitmap again must not touch the selection counts.
            if (bm == st.bitmap) return h;
            // A bitmap can be selected into one memory DC at a time.
            if (!bm->stock && bm->selectedIn > 0 && bm->owner != dc) return nullptr;
            HGDIOBJ old = st.bitmapHandle;
            // The old bitmap is released before the new one is counted, and its owner is cleared
            // only when the count reaches 0. Stock bitmaps are not counted at all, so several DCs
            // can hold one at once.
            if (st.bitmap && !st.bitmap->stock && --st.bitmap->selectedIn == 0) st.bitmap->owner = nullptr;
            st.bitmap = std::move(bm);
            if (!st.bitmap->stock) {
                ++st.bitmap->selectedIn;
                st.bitmap->owner = dc;
            }
            st.bitmapHandle = static_cast<HBITMAP>(h);
            // The drawing target has changed, so the clip worked out for the old bitmap no longer
            // holds.
            dc->clipDirty = true;
            return old;
        }
        case Kind::Region: {
            // For a region the result is the integer from SelectClipRgn carried in a handle type,
            // not a previous object to restore.
            int r = SelectClipRgn(hdc, static_cast<HRGN>(h));
            return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(r));
        }
        default:
            return nullptr;
    }
}

// Removes the handle. DCs and icons are refused because this is not the call that destroys them. A
// bitmap is refused while any DC counts it as selected, and a stock object yields TRUE but stays.
BOOL DeleteObject(HGDIOBJ h) {
    Guard g(Mutex());
    auto obj = FindObject(h);
    if (!obj || obj->kind == Kind::DC || obj->kind == Kind::Icon) return FALSE;
    if (obj->stock) return TRUE;
    if (obj->kind == Kind::Bitmap && static_cast<BitmapObj&>(*obj).selectedIn > 0) return FALSE;
    // Pens, brushes and fonts still selected somewhere stay alive inside those DCs.
    return RemoveObject(h) ? TRUE : FALSE;
}

// Describes a pen, brush, font or bitmap in its LOG* or BITMAP structure and returns the bytes
// written, or the bytes needed when `out` is null. Other kinds give 0.
int GetObject(HGDIOBJ h, int size, void* out) {
    Guard g(Mutex());
    auto obj = FindObject(h);
    if (!obj || size < 0) return 0;
    // Copies at most `size` bytes, so a short buffer gets the front of the structure: with `size`
    // 4 a LOGFONT yields its first 4 bytes and the result is 4. A null `out` ignores `size`.
    auto give = [&](const void* data, int need) -> int {
        if (!out) return need;
        int n = size < need ? size : need;
        if (n <= 0) return 0;
        std::memcpy(out, data, static_cast<std::size_t>(n));
        return n;
    };
    switch (obj->kind) {
        case Kind::Pen: {
            auto& p = static_cast<PenObj&>(*obj);
            if (p.ext) {
                EXTLOGPEN e{};
                e.elpPenStyle = static_cast<DWORD>(p.style);
                e.elpWidth = static_cast<DWORD>(p.width);
                e.elpBrushStyle = BS_SOLID;
                e.elpColor = p.color;
                return give(&e, sizeof e);
            }
            LOGPEN lp{};
            lp.lopnStyle = static_cast<UINT>(p.style);
            lp.lopnWidth.x = p.width;
            lp.lopnColor = p.color;
            return give(&lp, sizeof lp);
        }
        case Kind::Brush: {
            auto& b = static_cast<BrushObj&>(*obj);
            LOGBRUSH lb{};
            lb.lbStyle = b.style;
            lb.lbColor = b.sysColor >= 0 ? SysColorValue(b.sysColor) : b.color;
            lb.lbHatch = static_cast<ULONG_PTR>(b.hatch);
            return give(&lb, sizeof lb);
        }
        case Kind::Font: {
            auto& f = static_cast<FontObj&>(*obj);
            return give(&f.lf, sizeof f.lf);
        }
        case Kind::Bitmap: {
            auto& b = static_cast<BitmapObj&>(*obj);
            DIBSECTION ds{};
            ds.dsBm.bmType = 0;
            ds.dsBm.bmWidth = b.width;
            ds.dsBm.bmHeight = b.height;
            ds.dsBm.bmWidthBytes = b.stride;
            ds.dsBm.bmPlanes = 1;
            ds.dsBm.bmBitsPixel = static_cast<WORD>(b.bpp);
            // The pixel address is given out only for DIB sections; other bitmaps report null.
            ds.dsBm.bmBits = b.dib ? b.bits : nullptr;
            if (b.dib && out && size >= static_cast<int>(sizeof(DIBSECTION))) {
                ds.dsBmih.biWidth = b.width;
                ds.dsBmih.biHeight = b.topDown ? -b.height : b.height;
                ds.dsBmih.biBitCount = static_cast<WORD>(b.bpp);
                ds.dsBmih.biSizeImage = static_cast<DWORD>(b.bytes);
                ds.dsBmih.biClrUsed = static_cast<DWORD>(b.palette.size());
                return give(&ds, sizeof ds);
            }
            // A size query on a DIB section asks for a full DIBSECTION. A caller with a smaller
            // buffer falls through to the plain BITMAP, which is the structure's first member.
            if (!out) return b.dib ? static_cast<int>(sizeof(DIBSECTION)) : static_cast<int>(sizeof(BITMAP));
            return give(&ds.dsBm, sizeof ds.dsBm);
        }
        case Kind::Region:
        case Kind::DC:
        case Kind::Icon:
            return 0;
    }
    return 0;
}

// Returns the stored handle without looking it up. A pen, brush or font deleted while selected is
// still reported, though its handle no longer finds an object.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc) return nullptr;
    switch (type) {
        case OBJ_PEN:
            return dc->st.penHandle;
        case OBJ_BRUSH:
            return dc->st.brushHandle;
        case OBJ_FONT:
            return dc->st.fontHandle;
        case OBJ_BITMAP:
            return dc->st.bitmapHandle;
        default:
            return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------
// Pens and brushes

HPEN CreatePen(int style, int width, COLORREF color) {
    Guard g(Mutex());
    int base = style & PS_STYLE_MASK;
    if (base > PS_INSIDEFRAME) return nullptr;
    auto p = std::make_shared<PenObj>();
    p->style = style;
    // A negative width becomes 0 rather than an error.
    p->width = width < 0 ? 0 : width;
    p->color = color & 0xFFFFFF;
    return static_cast<HPEN>(AddObject(p));
}

// Takes no lock itself because CreatePen does; only the x part of the width counts.
HPEN CreatePenIndirect(const LOGPEN* lp) {
    if (!lp) return nullptr;
    return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
    Guard g(Mutex());
    if (!brush) return nullptr;
    int base = static_cast<int>(style) & PS_STYLE_MASK;
    if (base > PS_ALTERNATE) return nullptr;
    // A user style needs between 1 and 16 dash lengths. They are copied below, so the caller's
    // array may go away afterwards.
    if (base == PS_USERSTYLE && (styleCount == 0 || styleCount > 16 || !styles)) return nullptr;
    auto p = std::make_shared<PenObj>();
    p->ext = true;
    p->style = static_cast<int>(style);
    // Only a geometric pen keeps the given width; any other type is 1 wide. The next line also
    // resets widths outside 0 to 100000, so 0xFFFFFFFF, which turns into -1 here, ends as 1.
    p->width = (style & PS_TYPE_MASK) == static_cast<DWORD>(PS_GEOMETRIC) ? static_cast<int>(width) : 1;
    if (p->width < 0 || p->width > 100000) p->width = 1;
    p->color = brush->lbStyle == BS_NULL ? 0 : (brush->lbColor & 0xFFFFFF);
    // A null brush makes a pen that draws nothing: the style bits become PS_NULL while the type,
    // cap and join bits stay.
    if (brush->lbStyle == BS_NULL) p->style = (p->style & ~PS_STYLE_MASK) | PS_NULL;
    if (base == PS_USERSTYLE) p->userStyle.assign(styles, styles + styleCount);
    return static_cast<HPEN>(AddObject(p));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    Guard g(Mutex());
    return static_cast<HBRUSH>(AddObject(NewBrush(BS_SOLID, color & 0xFFFFFF)));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    Guard g(Mutex());
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
    auto b = NewBrush(BS_HATCHED, color & 0xFFFFFF);
    b->hatch = hatch;
    return static_cast<HBRUSH>(AddObject(b));
}

// Copies the bitmap into one owned by the brush, so later drawing into `bmp` or deleting it does
// not change the pattern.
HBRUSH CreatePatternBrush(HBITMAP bmp) {
    Guard g(Mutex());
    auto src = Find<BitmapObj>(bmp, Kind::Bitmap);
    if (!src) return nullptr;
    auto copy = MakeBitmap(src->width, src->height, src->bpp, true, false);
    if (!copy) return nullptr;
    copy->palette = src->palette;
    for (int y = 0; y < src->height; ++y) {
        // Copied row by row because the two bitmaps may differ in stride; the smaller stride keeps
        // the copy inside both rows.
        std::memcpy(copy->Row(y), src->Row(y),
                    static_cast<std::size_t>(copy->stride < src->stride ? copy->stride : src->stride));
    }
    auto b = NewBrush(BS_PATTERN, 0);
    b->pattern = copy;
    return static_cast<HBRUSH>(AddObject(b));
}

// Builds the pattern from a header, colour table and pixels that lie in one block. The caller must
// supply as many pixel bytes as the DIB section made from that header holds.
HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage) {
    Guard g(Mutex());
    if (!packedDib) return nullptr;
    const auto* info = static_cast<const BITMAPINFO*>(packedDib);
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // The shorter BITMAPCOREHEADER form is not accepted, since the fields read below belong to
    // BITMAPINFOHEADER.
    if (h.biSize < sizeof(BITMAPINFOHEADER)) return nullptr;
    if (h.biBitCount <= 8 && h.biClrUsed > 256) return nullptr;
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(packedDib) + PackedDibPixelOffset(h, usage);
    void* bits = nullptr;
    HBITMAP tmp = CreateDIBSection(nullptr, info, usage, &bits, nullptr, 0);
    auto bm = Find<BitmapObj>(tmp, Kind::Bitmap);
    if (!bm) return nullptr;
    std::memcpy(bm->bits, pixels, bm->bytes);
    auto b = NewBrush(BS_DIBPATTERN, 0);
    b->pattern = bm;
    // Only the temporary handle goes; the brush now shares ownership of the bitmap and keeps its
    // pixels alive.
    RemoveObject(tmp);
    return static_cast<HBRUSH>(AddObject(b));
}

// `lbHatch` changes meaning with the style: a hatch number, a bitmap handle or a pointer to a
// packed DIB. Unlisted styles give null.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) return nullptr;
    switch (lb->lbStyle) {
        case BS_SOLID:
            return CreateSolidBrush(lb->lbColor);
        case BS_NULL: {
            // Locked only in this case because the other cases call functions that lock for
            // themselves.
            Guard g(Mutex());
            return static_cast<HBRUSH>(AddObject(NewBrush(BS_NULL, 0)));
        }
        case BS_HATCHED:
            return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
        case BS_PATTERN:
        case BS_PATTERN8X8:
            return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
        case BS_DIBPATTERNPT:
            return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(lb->lbHatch), DIB_RGB_COLORS);
        default:
            return nullptr;
    }
}

}  // namespace win
