// Device contexts: memory and surface DCs, the state stack, origins and clipping.
#include <algorithm>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/surface_dc.h"

namespace win::gdi {

// Returns the area that drawing may touch, in surface pixels. The result is cached: code that
// changes the bitmap, the device origin, the system clip or the own clip must set clipDirty, or
// the old answer comes back. The reference points into this DC and holds only until one of those
// changes. No lock is taken here; the callers below already hold the mutex.
const RegionData& DCObj::Clip() {
    if (!clipDirty) return *clipIn;
    // Cleared before the bitmap test, so the empty region of a DC without a bitmap is cached as
    // well.
    clipDirty = false;
    clipIn = &effClip;
    BitmapObj* bm = Source();
    if (!bm) {
        effClip = {};
        return effClip;
    }
    const RegionData* sys = surface && systemClip ? &*systemClip : nullptr;
    auto onSurface = [bm](const RECT& b) {
        return b.left >= 0 && b.top >= 0 && b.right <= bm->width && b.bottom <= bm->height;
    };
    if (!st.clip) {
        // A window's DC: its system clip lies on the surface as a rule, and is the clip itself.
        if (sys && onSurface(sys->Box())) {
            // No copy is made: clipIn points at the system clip itself. Replacing or resetting
            // systemClip therefore has to be followed by setting clipDirty.
            clipIn = sys;
            return *sys;
        }
        effClip = RegionData::FromRect(0, 0, bm->width, bm->height);
        if (sys) effClip = effClip.Intersect(*sys);
        return effClip;
    }
    effClip = *st.clip;
    // The own clip is stored relative to the device origin, while the system clip and the bitmap
    // bounds count from the surface's corner. With origin (100, 50), a clip of 0,0,10,10 becomes
    // 100,50,110,60. It must be moved before it is intersected with either.
    effClip.Offset(deviceOrigin.x, deviceOrigin.y);
    if (sys) effClip = effClip.Intersect(*sys);
    // Tested after the system clip has cut the region down, so the second intersection is needed
    // only when something still sticks out over the bitmap's edge.
    if (!onSurface(effClip.Box()))
        effClip = effClip.Intersect(RegionData::FromRect(0, 0, bm->width, bm->height));
    return effClip;
}

namespace {

// The region that the DC's own clip starts from when none is set: the visible device area.
RegionData DeviceArea(DCObj& dc) {
    BitmapObj* bm = dc.Source();
    RegionData r = bm ? RegionData::FromRect(0, 0, bm->width, bm->height) : RegionData{};
    if (dc.surface && dc.systemClip) r = r.Intersect(*dc.systemClip);
    // The reverse of the offset in Clip(): the result is relative to the device origin, the same
    // space as st.clip, so the two can be combined directly.
    r.Offset(-dc.deviceOrigin.x, -dc.deviceOrigin.y);
    return r;
}

// A fresh DC's state, its default objects selected. Never destroyed: DCs may be made during exit.
const DCState& FreshState() {
    static const DCState& fresh = *[] {
        auto* st = new DCState;
        SetDefaultObjects(*st);
        return st;
    }();
    return fresh;
}

// Puts every drawing setting back to its default but carries the bitmap and its handle across,
// since the assignment would overwrite them. The saved states are not touched; a caller that wants
// them gone clears them itself.
void InitState(DCObj& dc) {
    std::shared_ptr<BitmapObj> keep = std::move(dc.st.bitmap);
    HBITMAP keepHandle = dc.st.bitmapHandle;
    // Copied over: objects already selected (a kept DC record holds the defaults) are not counted
    // again.
    dc.st = FreshState();
    dc.st.bitmap = std::move(keep);
    dc.st.bitmapHandle = keepHandle;
    dc.clipDirty = true;
}

// One bitmap, made on first use, serves all new memory DCs. Its stock mark keeps it out of the
// selectedIn counting, so it can be in many DCs at once. The statics have no lock of their own:
// call this with the mutex held.
std::shared_ptr<BitmapObj>& DefaultMonoBitmap(HBITMAP* handle) {
    static std::shared_ptr<BitmapObj> bm;
    static HBITMAP h = nullptr;
    if (!bm) {
        bm = MakeBitmap(1, 1, 1, true, false);
        bm->stock = true;
        h = static_cast<HBITMAP>(AddObject(bm));
    }
    if (handle) *handle = h;
    return bm;
}

// Window DCs are taken and given back at every paint: the records of those given back are kept
// (cleared, their clip lists' room kept) and given to the next ones, each under a new handle value.
constexpr std::size_t kSpareSurfaceDCs = 16;

std::vector<std::shared_ptr<DCObj>>& SpareSurfaceDCs() {
    static auto* spare = new std::vector<std::shared_ptr<DCObj>>;  // DCs may be made during exit
    return *spare;
}

// A surface DC record as a fresh one is, except that its system clip may hold anything: the maker
// sets it.
std::shared_ptr<DCObj> NewSurfaceDC() {
    auto& spare = SpareSurfaceDCs();
    std::shared_ptr<DCObj> dc;
    if (spare.empty()) {
        dc = std::make_shared<DCObj>();
    } else {
        dc = std::move(spare.back());
        spare.pop_back();
    }
    dc->surface = true;
    return dc;
}

// Keeps the record of a deleted surface DC for the next one, when nobody else holds it.
void KeepSpare(std::shared_ptr<Object> obj) {
    auto& spare = SpareSurfaceDCs();
    // Another holder would see the record come back to life as a different DC, so a shared one is
    // not kept. Beyond 16 spares the record is simply dropped.
    if (obj.use_count() != 1 || spare.size() >= kSpareSurfaceDCs) return;
    // The cast is unchecked: DeleteDC passes only an object that it has found to be a surface DC.
    auto dc = std::static_pointer_cast<DCObj>(std::move(obj));
    // DeleteDC cleared the drawing state; the maker sets surface, origin and clip.
    dc->surfaceBitmap.reset();
    dc->beforeFirstUse = nullptr;
    spare.push_back(std::move(dc));
}

// Gives back the bitmap count of the current state and of each saved one. SaveDC adds one for its
// copy, so a bitmap selected once and saved twice counts 3 and needs all three releases before its
// owner is cleared. It reads the bitmaps from the states, so it must run before they are
// overwritten.
void ReleaseSelected(DCObj& dc) {
    auto release = [](DCState& s) {
        if (s.bitmap && !s.bitmap->stock && --s.bitmap->selectedIn == 0) s.bitmap->owner = nullptr;
    };
    release(dc.st);
    for (DCState& s : dc.saved) release(s);
}

}  // namespace
}  // namespace win::gdi

namespace win {

using namespace gdi;

// The given DC is only checked for existence; no setting is taken from it, and null is accepted.
// The new DC starts with the shared default bitmap.
HDC CreateCompatibleDC(HDC hdc) {
    Guard g(Mutex());
    if (hdc && !FindDC(hdc)) return nullptr;
    auto dc = std::make_shared<DCObj>();
    InitState(*dc);
    HBITMAP h = nullptr;
    dc->st.bitmap = DefaultMonoBitmap(&h);
    dc->st.bitmapHandle = h;
    return static_cast<HDC>(AddObject(dc));
}

// Both handles are looked up before a record is taken, so a failure uses up no spare. The region's
// data is copied: later changes to the region do not reach the DC. A null region means no system
// clip, leaving the surface's bounds as the limit.
HDC CreateSurfaceDC(HBITMAP surface, POINT deviceOrigin, HRGN systemClip) {
    Guard g(Mutex());
    auto bm = Find<BitmapObj>(surface, Kind::Bitmap);
    if (!bm) return nullptr;
    std::shared_ptr<RegionObj> clip;
    if (systemClip) {
        clip = Find<RegionObj>(systemClip, Kind::Region);
        if (!clip) return nullptr;
    }
    auto dc = NewSurfaceDC();
    dc->surfaceBitmap = bm;
    dc->deviceOrigin = deviceOrigin;
    if (clip)
        dc->systemClip = clip->data;
    else
        dc->systemClip.reset();
    // Also marks the clip dirty, without which a reused record could answer with the clip cached
    // for its former surface.
    InitState(*dc);
    // The surface itself sits in surfaceBitmap; its handle goes into the state so that
    // GetDCSurface can report it.
    dc->st.bitmapHandle = surface;
    return static_cast<HDC>(AddObject(dc));
}

// Does the work of CreateSurfaceDC without needing a region object. A count of zero sets an empty
// system clip, so nothing can be drawn, whereas a null region there means no system clip at all. A
// null array is accepted only with a count of zero.
HDC CreateSurfaceDCFromRects(HBITMAP surface, POINT deviceOrigin, const RECT* clipRects, std::size_t count) {
    Guard g(Mutex());
    auto bm = Find<BitmapObj>(surface, Kind::Bitmap);
    if (!bm || (count > 0 && !clipRects)) return nullptr;
    auto dc = NewSurfaceDC();
    dc->surfaceBitmap = std::move(bm);
    dc->deviceOrigin = deviceOrigin;
    auto clamped = [](const RECT& r) {
        return RECT{ClampCoord(r.left), ClampCoord(r.top), ClampCoord(r.right), ClampCoord(r.bottom)};
    };
    // Made in place: a kept record's clip lists have room already.
    RegionData& clip = dc->systemClip ? *dc->systemClip : dc->systemClip.emplace();
    // A single rectangle is clamped by value, which spares it the range test and the temporary
    // vector below.
    if (count == 1) {
        const RECT r = clamped(clipRects[0]);
        clip.AssignRect(r.left, r.top, r.right, r.bottom);
    } else if (count == 0) {
        clip.AssignRect(0, 0, 0, 0);
    } else {
        // A window's rectangles lie well inside the limits as a rule: copied only to be clamped.
        const bool inside = std::all_of(clipRects, clipRects + count, [](const RECT& r) {
            return r.left >= -kCoordLimit && r.top >= -kCoordLimit && r.right <= kCoordLimit &&
                   r.bottom <= kCoordLimit;
        });
        if (inside) {
            clip.AssignRects(clipRects, count);
        } else {
            std::vector<RECT> rects(clipRects, clipRects + count);
            for (RECT& r : rects) r = clamped(r);
            clip.AssignRects(rects.data(), rects.size());
        }
    }
    InitState(*dc);
    dc->st.bitmapHandle = surface;
    return static_cast<HDC>(AddObject(dc));
}

// A bad region handle fails before anything is changed, so the old system clip stays in force.
// Null removes the system clip.
BOOL SetSurfaceDCSystemClip(HDC hdc, HRGN systemClip) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !dc->surface) return FALSE;
    if (systemClip) {
        auto r = Find<RegionObj>(systemClip, Kind::Region);
        if (!r) return FALSE;
        dc->systemClip = r->data;
    } else {
        dc->systemClip.reset();
    }
    // The cached clip may point straight at systemClip, which has just been replaced or is gone.
    dc->clipDirty = true;
    return TRUE;
}

// The own clip moves along with the origin, because it is stored relative to it; the system clip
// stays where it is on the surface.
BOOL SetSurfaceDCOrigin(HDC hdc, POINT deviceOrigin) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !dc->surface) return FALSE;
    dc->deviceOrigin = deviceOrigin;
    dc->clipDirty = true;
    return TRUE;
}

// Replaces the callback set before; an empty function removes it. It belongs to the DC, not to the
// drawing state, so saving, restoring and resetting leave it alone.
BOOL SetSurfaceDCBeforeFirstUse(HDC hdc, std::function<void()> prepare) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !dc->surface) return FALSE;
    dc->beforeFirstUse = std::move(prepare);
    return TRUE;
}

BOOL SetSurfaceDCSurface(HDC hdc, HBITMAP surface) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    auto bm = Find<BitmapObj>(surface, Kind::Bitmap);
    if (!dc || !dc->surface || !bm) return FALSE;
    dc->surfaceBitmap = bm;
    dc->st.bitmapHandle = surface;
    // The new bitmap may differ in size, and the clip is cut to the bitmap's bounds.
    dc->clipDirty = true;
    return TRUE;
}

// Gives a DC in use its default settings under the same handle. Surface, device origin, system
// clip and callback stay; the own clip and the saved states go.
BOOL ResetSurfaceDC(HDC hdc) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !dc->surface) return FALSE;
    dc->saved.clear();
    HBITMAP h = dc->st.bitmapHandle;
    InitState(*dc);
    dc->st.bitmapHandle = h;
    return TRUE;
}

BOOL IsSurfaceDC(HDC hdc) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    return dc && dc->surface ? TRUE : FALSE;
}

HBITMAP GetDCSurface(HDC hdc) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    return dc ? dc->st.bitmapHandle : nullptr;
}

// The bitmap is looked up anew through its handle. Zero is returned when either the DC or the
// bitmap is not found.
std::uint64_t GetDCSurfaceChangeStamp(HDC hdc) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    const BitmapObj* bm = dc ? FindBitmap(dc->st.bitmapHandle) : nullptr;
    return bm != nullptr ? bm->changeStamp : 0;
}

BOOL DeleteDC(HDC hdc) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc) return FALSE;
    // Must come first: once the states are reset below, the bitmaps to be counted down can no
    // longer be reached.
    ReleaseSelected(*dc);
    // A surface DC's record may be kept for the next one: it goes back to the defaults, which are
    // then selected already (assigned in place: a conditional expression would copy them into a
    // temporary first).
    if (dc->surface)
        dc->st = FreshState();
    else
        dc->st = DCState{};
    dc->saved.clear();
    // The handle stops working here, while obj keeps the record alive for the test on the next
    // line.
    std::shared_ptr<Object> obj = TakeObject(hdc);
    if (dc->surface) KeepSpare(std::move(obj));
    return TRUE;
}

// The returned level is the depth after the push: 1 for the first save, 2 for the next. That
// leaves 0 free to report failure.
int SaveDC(HDC hdc) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->st);
    // The copy holds the bitmap too, so it counts as one more selection until RestoreDC or
    // DeleteDC releases it.
    if (dc->st.bitmap && !dc->st.bitmap->stock) ++dc->st.bitmap->selectedIn;
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int level) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc) return FALSE;
    int n = static_cast<int>(dc->saved.size());
    // A negative level counts back from the newest save. With 3 saved, -1 gives 3 + 1 - 1 = 3, the
    // newest, and -3 gives 1, the oldest; -4 gives 0 and is refused.
    if (level < 0) level = n + 1 + level;
    if (level <= 0 || level > n) return FALSE;
    auto release = [](DCState& s) {
        if (s.bitmap && !s.bitmap->stock && --s.bitmap->selectedIn == 0) s.bitmap->owner = nullptr;
    };
    release(dc->st);
    // The restored state is moved, not copied, so its bitmap count passes to the current state and
    // is not released.
    dc->st = std::move(dc->saved[static_cast<std::size_t>(level - 1)]);
    // States saved after the restored one are discarded and must give back their counts. With n =
    // 4 and level 2, index 1 is restored, indexes 2 and 3 are released, and one saved state
    // remains. The restored level is used up as well.
    for (int i = level; i < n; ++i) release(dc->saved[static_cast<std::size_t>(i)]);
    dc->saved.resize(static_cast<std::size_t>(level - 1));
    dc->clipDirty = true;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------
// Simple state

#define QORVEL_DC_SETGET(SetName, GetName, Type, field, fail) \
    Type SetName(HDC hdc, Type value) {                       \
        Guard g(Mutex());                                     \
        auto dc = FindDC(hdc);                                \
        if (!dc) return fail;                                 \
        Type old = dc->st.field;                              \
        dc->st.field = value;                                 \
        return old;                                           \
    }                                                         \
    Type GetName(HDC hdc) {                                   \
        Guard g(Mutex());                                     \
        auto dc = FindDC(hdc);                                \
        return dc ? dc->st.field : fail;                      \
    }

// In this group the setter returns the previous value and stores the new one unchecked. An unknown
// DC gives the last argument; for the character spacing that is the lowest int, because 0 is an
// ordinary spacing.
QORVEL_DC_SETGET(SetBkColor, GetBkColor, COLORREF, bkColor, CLR_INVALID)
QORVEL_DC_SETGET(SetTextColor, GetTextColor, COLORREF, textColor, CLR_INVALID)
QORVEL_DC_SETGET(SetDCBrushColor, GetDCBrushColor, COLORREF, dcBrushColor, CLR_INVALID)
QORVEL_DC_SETGET(SetDCPenColor, GetDCPenColor, COLORREF, dcPenColor, CLR_INVALID)
QORVEL_DC_SETGET(SetTextCharacterExtra, GetTextCharacterExtra, int, charExtra, static_cast<int>(0x80000000))
#undef QORVEL_DC_SETGET

int SetBkMode(HDC hdc, int mode) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    // Zero is neither of the two modes, so it reports failure without being mistaken for an old
    // value. The other checked modes below work in the same way.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = dc->st.bkMode;
    dc->st.bkMode = mode;
    return old;
}
int GetBkMode(HDC hdc) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    return dc ? dc->st.bkMode : 0;
}

int SetROP2(HDC hdc, int rop2) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    // The raster operations are numbered without gaps from R2_BLACK (1) to R2_WHITE (16), so a
    // range test is enough.
    if (!dc || rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
    int old = dc->st.rop2;
    dc->st.rop2 = rop2;
    return old;
}
int GetROP2(HDC hdc) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    return dc ? dc->st.rop2 : 0;
}

int SetStretchBltMode(HDC hdc, int mode) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    int old = dc->st.stretchMode;
    dc->st.stretchMode = mode;
    return old;
}
int GetStretchBltMode(HDC hdc) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    return dc ? dc->st.stretchMode : 0;
}

int SetPolyFillMode(HDC hdc, int mode) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
    int old = dc->st.polyFillMode;
    dc->st.polyFillMode = mode;
    return old;
}
int GetPolyFillMode(HDC hdc) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    return dc ? dc->st.polyFillMode : 0;
}

UINT SetTextAlign(HDC hdc, UINT align) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    // Zero would be a valid alignment (left and top), so failure needs GDI_ERROR. The flags are
    // stored unchecked.
    if (!dc) return GDI_ERROR;
    UINT old = dc->st.textAlign;
    dc->st.textAlign = align;
    return old;
}
UINT GetTextAlign(HDC hdc) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    return dc ? dc->st.textAlign : GDI_ERROR;
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc) return FALSE;
    // The old origin is optional here, while the getter below fails when it has nowhere to write.
    if (old) *old = dc->st.brushOrg;
    dc->st.brushOrg = {x, y};
    return TRUE;
}
BOOL GetBrushOrgEx(HDC hdc, POINT* org) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !org) return FALSE;
    *org = dc->st.brushOrg;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------
// Origins

namespace {
// Shared by the window and viewport origin setters; the member pointer picks which one. The old
// value is written before the change. clipDirty is not set, because the own clip is stored in
// device coordinates and does not move with these origins.
BOOL SetPoint(HDC hdc, POINT DCState::*field, int x, int y, bool relative, POINT* old) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc) return FALSE;
    POINT& p = dc->st.*field;
    if (old) *old = p;
    if (relative)
        p = {p.x + x, p.y + y};
    else
        p = {x, y};
    return TRUE;
}
BOOL GetPoint(HDC hdc, POINT DCState::*field, POINT* out) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !out) return FALSE;
    *out = dc->st.*field;
    return TRUE;
}
}  // namespace

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) {
    return SetPoint(dc, &DCState::windowOrg, x, y, false, old);
}
BOOL GetWindowOrgEx(HDC dc, POINT* org) {
    return GetPoint(dc, &DCState::windowOrg, org);
}
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old) {
    return SetPoint(dc, &DCState::windowOrg, dx, dy, true, old);
}
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
    return SetPoint(dc, &DCState::viewportOrg, x, y, false, old);
}
BOOL GetViewportOrgEx(HDC dc, POINT* org) {
    return GetPoint(dc, &DCState::viewportOrg, org);
}
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old) {
    return SetPoint(dc, &DCState::viewportOrg, dx, dy, true, old);
}

BOOL LPtoDP(HDC hdc, POINT* pts, int count) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    // A null array is accepted when there is nothing to convert, and the call then succeeds.
    if (!dc || (!pts && count > 0)) return FALSE;
    for (int i = 0; i < count; ++i) pts[i] = {dc->DX(pts[i].x), dc->DY(pts[i].y)};
    return TRUE;
}

BOOL DPtoLP(HDC hdc, POINT* pts, int count) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || (!pts && count > 0)) return FALSE;
    for (int i = 0; i < count; ++i) {
        // Undoes LPtoDP. With a window origin of 10 and a viewport origin of 30, device x 50
        // becomes 50 + 10 - 30 = 30. The device origin plays no part, as device coordinates are
        // already relative to it.
        pts[i] = {pts[i].x + dc->st.windowOrg.x - dc->st.viewportOrg.x,
                  pts[i].y + dc->st.windowOrg.y - dc->st.viewportOrg.y};
    }
    return TRUE;
}

BOOL GetDCOrgEx(HDC hdc, POINT* org) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !org) return FALSE;
    *org = dc->deviceOrigin;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------
// Clipping

namespace {
// Recomputes the clip if it is dirty, so the clip functions return the type of what can really be
// drawn on, system clip and surface bounds included, not that of the own clip alone.
int ClipType(DCObj& dc) {
    return dc.Clip().Type();
}

// Corners may come in any order: 30,5,10,20 is taken as 10,5,30,20. The result is in device
// coordinates, ready to combine with st.clip.
RegionData LogicalRect(DCObj& dc, int l, int t, int r, int b) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    return RegionData::FromRect(dc.DX(l), dc.DY(t), dc.DX(r), dc.DY(b));
}
}  // namespace

int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || mode < RGN_AND || mode > RGN_COPY) return ERROR;
    if (!rgn) {
        // A null region makes sense only for RGN_COPY, where it removes the own clip; the other
        // modes need a region to combine with.
        if (mode != RGN_COPY) return ERROR;
        dc->st.clip.reset();
        dc->clipDirty = true;
        return ClipType(*dc);
    }
    auto r = Find<RegionObj>(rgn, Kind::Region);
    if (!r) return ERROR;
    if (mode == RGN_COPY) {
        // Copied, so the caller may change or delete the region afterwards. Its coordinates are
        // taken as device coordinates and are not mapped through the window and viewport origins,
        // unlike those of IntersectClipRect.
        dc->st.clip = r->data;
    } else {
        // Having no clip means that everything visible is allowed, so combining starts from that
        // area and not from an empty region.
        RegionData cur = dc->st.clip ? *dc->st.clip : DeviceArea(*dc);
        dc->st.clip = RegionData::Combine(cur, r->data, mode);
    }
    dc->clipDirty = true;
    return ClipType(*dc);
}

int SelectClipRgn(HDC dc, HRGN rgn) {
    return ExtSelectClipRgn(dc, rgn, RGN_COPY);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc) return ERROR;
    RegionData r = LogicalRect(*dc, left, top, right, bottom);
    // Without a clip region the rectangle becomes it (the surface limits drawing anyway).
    dc->st.clip = dc->st.clip ? dc->st.clip->Intersect(r) : r;
    dc->clipDirty = true;
    return ClipType(*dc);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc) return ERROR;
    RegionData r = LogicalRect(*dc, left, top, right, bottom);
    // A hole needs something to be cut from. With no own clip and all origins at zero, excluding
    // 0,0,100,40 on a 100 by 100 surface leaves 0,40,100,100. That result is then an own clip like
    // any other and does not grow if a larger surface is set.
    RegionData cur = dc->st.clip ? *dc->st.clip : DeviceArea(*dc);
    dc->st.clip = RegionData::Combine(cur, r, RGN_DIFF);
    dc->clipDirty = true;
    return ClipType(*dc);
}

// The distances are device units. Without an own clip nothing moves, and the call still returns
// the type of the current clip.
int OffsetClipRgn(HDC hdc, int dx, int dy) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc) return ERROR;
    if (dc->st.clip) {
        if (!dc->st.clip->Empty()) {
            RECT b = dc->st.clip->Box();
            // Each moved edge is worked out in 64 bits, so the sum cannot wrap, and compared with
            // its clamped value. A difference means that the edge would leave the coordinate
            // range; the whole move is then refused before the region is touched. An empty region
            // has no edges to check.
            if (ClampCoord(static_cast<long long>(b.left) + dx) != b.left + static_cast<long long>(dx) ||
                ClampCoord(static_cast<long long>(b.right) + dx) != b.right + static_cast<long long>(dx) ||
                ClampCoord(static_cast<long long>(b.top) + dy) != b.top + static_cast<long long>(dy) ||
                ClampCoord(static_cast<long long>(b.bottom) + dy) != b.bottom + static_cast<long long>(dy))
                return ERROR;
        }
        dc->st.clip->Offset(dx, dy);
        dc->clipDirty = true;
    }
    return ClipType(*dc);
}

int GetClipBox(HDC hdc, RECT* rc) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !rc) return ERROR;
    const RegionData& c = dc->Clip();
    RECT b = c.Box();
    // The clip is in surface pixels, while the caller expects logical coordinates. With a shift of
    // (100, 50), a box of 110,60,150,90 is reported as 10,10,50,40.
    POINT s = dc->Shift();
    if (c.Empty())
        *rc = {};
    else
        *rc = {b.left - s.x, b.top - s.y, b.right - s.x, b.bottom - s.y};
    return c.Type();
}

// Returns -1 for a bad handle, 0 when no own clip is set, with the region left as it was, and 1
// when the region has been filled. The result is in device coordinates.
int GetClipRgn(HDC hdc, HRGN rgn) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    auto r = Find<RegionObj>(rgn, Kind::Region);
    if (!dc || !r) return -1;
    if (!dc->st.clip) return 0;
    RegionData c = *dc->st.clip;
    if (dc->surface && dc->systemClip) {
        // Moved on a copy from surface to device coordinates to match the own clip; the DC's
        // system clip must stay as it is.
        RegionData sys = *dc->systemClip;
        sys.Offset(-dc->deviceOrigin.x, -dc->deviceOrigin.y);
        c = c.Intersect(sys);
    }
    r->data = std::move(c);
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc) return FALSE;
    // SX and SY take the point to surface pixels, the space that Clip() answers in.
    return dc->Clip().Contains(dc->SX(x), dc->SY(y)) ? TRUE : FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* rc) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !rc) return FALSE;
    // The edges are put in order first, so a rectangle given with swapped corners is tested as the
    // area it spans. One overlapping part is enough for TRUE; the whole need not be visible.
    RECT n{std::min(rc->left, rc->right), std::min(rc->top, rc->bottom), std::max(rc->left, rc->right),
           std::max(rc->top, rc->bottom)};
    return dc->Clip().Intersects(dc->ToSurface(n)) ? TRUE : FALSE;
}

}  // namespace win
