// Update regions, visible regions, window DCs, BeginPaint/EndPaint, RedrawWindow, window regions
// and scrolling of window contents.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "platform/gdi/surface_dc.h"
#include "platform/win/internal.h"

namespace win {
namespace detail {

namespace {

struct DCInfo {
    HDC dc = nullptr;
    HWND hwnd = nullptr;
    bool paint = false;
    bool desktop = false;
    // What the DC can draw on (its system clip), in the top-level surface's coordinates: releasing
    // the DC marks only that part of the screen as changed.
    Region reach;
    // The surface's change stamp when the DC was made: a DC given back with the surface unchanged
    // (nothing drawn, only read or measured) changed nothing on the screen.
    std::uint64_t surfaceStamp = 0;
    // While the reach is not made: the window's kept visible region it is made from (moved by
    // `borrowedAt`, cut to `surfaceRect`), made only where the DC drew or the kept region is
    // about to change (see GiveBackBorrowed).
    const Wnd::KeptVisible* borrowed = nullptr;
    POINT borrowedAt{};
    RECT surfaceRect{};
};

// The DCs the windowing layer gave out and has not got back: filed by the drawing layer's slot
// number of the DC (no hashing at every DC taken and given back), kept close together so that a
// walk through them sees only those given out.
class DCTable {
public:
    DCInfo* Find(HDC dc) {
        const std::size_t slot = GetHandleSlot(dc);
        if (dc == nullptr || slot >= where_.size() || where_[slot] == 0 || where_[slot] > live_.size())
            return nullptr;
        DCInfo& e = live_[where_[slot] - 1];
        return e.dc == dc ? &e : nullptr;
    }
    // Files `info` under its DC. A DC deleted without being given back leaves its entry, which the
    // next DC with its slot number takes over.
    void Add(DCInfo info) {
        const std::size_t slot = GetHandleSlot(info.dc);
        if (slot >= where_.size()) where_.resize(slot + 1, 0);
        if (where_[slot] != 0) {
            live_[where_[slot] - 1] = std::move(info);
            return;
        }
        live_.push_back(std::move(info));
        where_[slot] = static_cast<std::uint32_t>(live_.size());
    }
    // Takes the entry out, the last one moving into its place.
    DCInfo Remove(DCInfo* e) {
        DCInfo out = std::move(*e);
        where_[GetHandleSlot(out.dc)] = 0;
        DCInfo& last = live_.back();
        if (&last != e) {
            *e = std::move(last);
            where_[GetHandleSlot(e->dc)] = static_cast<std::uint32_t>(e - live_.data()) + 1;
        }
        live_.pop_back();
        return out;
    }
    std::vector<DCInfo>& Live() { return live_; }

private:
    std::vector<DCInfo> live_;
    std::vector<std::uint32_t> where_;  // by slot number: position in live_ + 1, 0 for none
};

DCTable& DCs() {
    static auto* t = new DCTable;
    return *t;
}

void MakeReach(DCInfo& d) {
    if (d.borrowed == nullptr) return;
    Region r = d.borrowed->vis;
    r.Offset(d.borrowedAt.x, d.borrowedAt.y);
    r.Intersect(d.surfaceRect);
    d.reach = std::move(r);
    d.borrowed = nullptr;
}

// The kept region `k` is about to change: the DCs reading their reach off it make it first.
void GiveBackBorrowed(const Wnd::KeptVisible* k) {
    for (DCInfo& entry : DCs().Live())
        if (entry.borrowed == k) MakeReach(entry);
}

RECT WindowLocal(const Wnd* w) {
    return RECT{0, 0, w->window.right - w->window.left, w->window.bottom - w->window.top};
}

RECT ClientLocal(const Wnd* w) {
    return RECT{w->client.left - w->window.left, w->client.top - w->window.top,
                w->client.right - w->window.left, w->client.bottom - w->window.top};
}

// w's window region or whole window, in window coordinates.
Region Shape(const Wnd* w) {
    Region r(WindowLocal(w));
    if (w->hasWindowRgn) r.Intersect(w->windowRgnArea);
    return r;
}

bool DrawingOff(Wnd* w) {
    for (Wnd* c = w; c; c = ParentOf(c))
        if (c->redrawOff) return true;
    return false;
}

}  // namespace

HRGN RegionToHrgn(const Region& r) {
    const auto& rects = r.Rects();
    if (rects.empty()) return CreateRectRgn(0, 0, 0, 0);
    if (rects.size() == 1) return CreateRectRgnIndirect(&rects[0]);
    std::vector<char> buf(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    RGNDATAHEADER h;
    h.nCount = static_cast<DWORD>(rects.size());
    h.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
    h.rcBound = r.Bounds();
    std::memcpy(buf.data(), &h, sizeof h);
    std::memcpy(buf.data() + sizeof h, rects.data(), rects.size() * sizeof(RECT));
    return ExtCreateRegion(nullptr, static_cast<DWORD>(buf.size()),
                           reinterpret_cast<const RGNDATA*>(buf.data()));
}

Region HrgnToRegion(HRGN rgn) {
    Region r;
    DWORD size = GetRegionData(rgn, 0, nullptr);
    if (size < sizeof(RGNDATAHEADER)) return r;
    std::vector<char> buf(size);
    if (!GetRegionData(rgn, size, reinterpret_cast<RGNDATA*>(buf.data()))) return r;
    RGNDATAHEADER h;
    std::memcpy(&h, buf.data(), sizeof h);
    std::size_t n = std::min<std::size_t>(h.nCount, (size - sizeof(RGNDATAHEADER)) / sizeof(RECT));
    for (std::size_t i = 0; i < n; ++i) {
        RECT rc;
        std::memcpy(&rc, buf.data() + sizeof(RGNDATAHEADER) + i * sizeof(RECT), sizeof rc);
        r.Union(rc);
    }
    return r;
}

namespace {

// Where a parent's children lie, so that the siblings in front of a child that overlap a given
// rectangle are found without a walk through all of them: each child is filed under the cells of a
// grid that its window covers. Made again when the layout version changes.
class ChildIndex {
public:
    struct Entry {
        Wnd* wnd;
        RECT window;  // in the parent's client coordinates, as when the index was made
    };

    explicit ChildIndex(const Wnd* parent) {
        for (HWND c : parent->children) {
            Wnd* k = Find(c);
            const int z = static_cast<int>(entries_.size());
            entries_.push_back(Entry{k, k ? k->window : RECT{}});
            if (k) place_.emplace_back(c, z);
        }
        // Looked up by binary search in one small block of memory, where a hash map's nodes each
        // lie on their own: a child's place is asked whenever its visible region is worked out.
        std::sort(place_.begin(), place_.end(),
                  [](const std::pair<HWND, int>& a, const std::pair<HWND, int>& b) {
                      return std::less<HWND>()(a.first, b.first);
                  });
        RECT box{};
        bool any = false;
        for (const Entry& e : entries_) {
            if (RectEmpty(e.window)) continue;
            box = any ? RECT{std::min(box.left, e.window.left), std::min(box.top, e.window.top),
                             std::max(box.right, e.window.right), std::max(box.bottom, e.window.bottom)}
                      : e.window;
            any = true;
        }
        if (!any) return;
        box_ = box;
        // About one cell per child, cells shaped like the area they cover.
        const double n = static_cast<double>(entries_.size());
        const long long w = static_cast<long long>(box.right) - box.left,
                        h = static_cast<long long>(box.bottom) - box.top;
        cols_ = std::clamp(static_cast<int>(std::sqrt(n * static_cast<double>(w) / static_cast<double>(h))),
                           1, 256);
        rows_ = std::clamp(static_cast<int>(n / cols_), 1, 256);
        cellW_ = std::max(1LL, (w + cols_ - 1) / cols_);
        cellH_ = std::max(1LL, (h + rows_ - 1) / rows_);
        cells_.assign(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_), {});
        for (std::size_t z = 0; z < entries_.size(); ++z) {
            const RECT& r = entries_[z].window;
            if (RectEmpty(r)) continue;
            const CellSpan c = SpanOf(r);
            // A child over many cells would be filed many times: it is looked at on every query.
            if ((c.right - c.left) * (c.bottom - c.top) > 16) {
                wide_.push_back(static_cast<int>(z));
                continue;
            }
            for (int y = c.top; y < c.bottom; ++y)
                for (int x = c.left; x < c.right; ++x) cells_[Cell(x, y)].push_back(static_cast<int>(z));
        }
    }

    // The place of `h` among the children (0 for the front), or -1.
    int PlaceOf(HWND h) const {
        auto it = std::lower_bound(
            place_.begin(), place_.end(), h,
            [](const std::pair<HWND, int>& e, HWND key) { return std::less<HWND>()(e.first, key); });
        return it == place_.end() || it->first != h ? -1 : it->second;
    }

    // The children in front of place `before` whose windows overlap `r`, front first.
    void InFrontOverlapping(int before, const RECT& r, std::vector<int>& out) const {
        out.clear();
        const RECT q = RectIntersect(r, box_);
        if (RectEmpty(q)) return;
        const CellSpan c = SpanOf(q);
        auto consider = [&](int z) {
            if (z < before && !RectEmpty(RectIntersect(entries_[static_cast<std::size_t>(z)].window, q)))
                out.push_back(z);
        };
        for (int z : wide_) consider(z);
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x)
                for (int z : cells_[Cell(x, y)]) consider(z);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

    Wnd* At(int z) const { return entries_[static_cast<std::size_t>(z)].wnd; }

private:
    struct CellSpan {
        int left, top, right, bottom;  // cells, half-open
    };
    CellSpan SpanOf(const RECT& r) const {
        auto col = [this](int x) {
            return static_cast<int>(
                std::clamp((static_cast<long long>(x) - box_.left) / cellW_, 0LL, cols_ - 1LL));
        };
        auto row = [this](int y) {
            return static_cast<int>(
                std::clamp((static_cast<long long>(y) - box_.top) / cellH_, 0LL, rows_ - 1LL));
        };
        return CellSpan{col(r.left), row(r.top), col(r.right - 1) + 1, row(r.bottom - 1) + 1};
    }
    std::size_t Cell(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(x);
    }

    std::vector<Entry> entries_;               // front first
    std::vector<std::pair<HWND, int>> place_;  // by handle
    RECT box_{};
    int cols_ = 0, rows_ = 0;
    long long cellW_ = 1, cellH_ = 1;
    std::vector<std::vector<int>> cells_;
    std::vector<int> wide_;
};

// Below this many siblings a walk through them costs less than keeping an index.
constexpr std::size_t kIndexedSiblings = 24;

// The index of w's children, kept per thread while their layout stays the same (a window and its
// children belong to one thread; a child of another thread's window gets its own copy). A change
// elsewhere (a top-level window moved, made or destroyed, another parent's child sized) leaves it
// as it is.
const ChildIndex& ChildIndexOf(const Wnd* parent) {
    struct Made {
        const Wnd* wnd = nullptr;
        std::uint64_t layout = 0;
        std::unique_ptr<ChildIndex> index;
    };
    struct Kept {
        std::uint64_t destroyed = 0;
        std::unordered_map<HWND, Made> byParent;
    };
    thread_local Kept kept;
    // The indexes of parents destroyed since are let go (windows come and go, such as glows,
    // without a change to the others' children).
    const std::uint64_t destroyed = WindowsDestroyed();
    if (kept.destroyed != destroyed) {
        std::erase_if(kept.byParent, [](const auto& e) { return Find(e.first) != e.second.wnd; });
        kept.destroyed = destroyed;
    }
    const std::uint64_t layout = ChildLayoutOf(parent);
    Made& slot = kept.byParent[parent->handle];
    if (!slot.index || slot.wnd != parent || slot.layout != layout) {
        slot.index = std::make_unique<ChildIndex>(parent);
        slot.wnd = parent;
        slot.layout = layout;
    }
    return *slot.index;
}

// Takes the visible siblings in front of cur out of vis; curOrigin is cur's window origin in vis's
// coordinates.
void ClipSiblings(Region& vis, Wnd* cur, POINT curOrigin) {
    auto clipBy = [&](Wnd* o) {
        if (!o || !(o->style & WS_VISIBLE)) return;
        // A sibling beside what is still visible cuts nothing away.
        RECT near = RectOffset(vis.Bounds(), cur->window.left - curOrigin.x, cur->window.top - curOrigin.y);
        if (RectEmpty(RectIntersect(near, o->window))) return;
        Region os = Shape(o);
        os.Offset(curOrigin.x + (o->window.left - cur->window.left),
                  curOrigin.y + (o->window.top - cur->window.top));
        vis.Subtract(os);
    };
    auto& sib = SiblingsOf(cur);
    Wnd* parent = ParentOf(cur);
    if (sib.size() < kIndexedSiblings || !parent) {
        for (HWND s : sib) {
            if (s == cur->handle) break;
            clipBy(Find(s));
        }
        return;
    }
    if (vis.Empty()) return;
    const ChildIndex& index = ChildIndexOf(parent);
    int place = index.PlaceOf(cur->handle);
    if (place < 0) place = static_cast<int>(sib.size());
    thread_local std::vector<int> found;
    const RECT near = RectOffset(vis.Bounds(), cur->window.left - curOrigin.x, cur->window.top - curOrigin.y);
    index.InFrontOverlapping(place, near, found);
    for (int z : found) clipBy(index.At(z));
}

}  // namespace

namespace {

// Works the region out into vis, in the room vis holds already: a window's kept region is worked
// out again after every change of its top-level window's shape, and giving its old room back and
// taking new room costs more than the work itself when the room has left the cache.
void WorkOutVisibleRegion(Wnd* w, bool clientOnly, bool clipChildren, bool clipSiblings, Region& vis) {
    vis.Clear();
    if (!IsVisibleChain(w) || DrawingOff(w)) return;
    if (w->hasWindowRgn) {
        // Copied in, not moved: a moved-in region would bring its own room and free vis's.
        const Region shape = Shape(w);
        vis = shape;
    } else {
        vis.Union(WindowLocal(w));
    }
    if (clientOnly) vis.Intersect(ClientLocal(w));
    // Offset of the current window relative to w (in w's window coordinates).
    Wnd* cur = w;
    POINT curOrigin{0, 0};  // cur's window origin in w's coordinates
    while (cur) {
        if ((clipSiblings || cur != w) && (cur->style & WS_CLIPSIBLINGS) && cur->parent)
            ClipSiblings(vis, cur, curOrigin);
        Wnd* parent = ParentOf(cur);
        if (!parent) break;
        // Into the parent's window coordinates.
        POINT parentOrigin{curOrigin.x - cur->window.left - (parent->client.left - parent->window.left),
                           curOrigin.y - cur->window.top - (parent->client.top - parent->window.top)};
        RECT pc = ClientLocal(parent);
        vis.Intersect(RectOffset(pc, parentOrigin.x, parentOrigin.y));
        if (parent->hasWindowRgn) {
            Region ps = parent->windowRgnArea;
            ps.Offset(parentOrigin.x, parentOrigin.y);
            vis.Intersect(ps);
        }
        cur = parent;
        curOrigin = parentOrigin;
    }
    if (clipChildren) {
        // A child shows only inside the client area: the frame (scroll bars, borders) beside a
        // child that reaches under it is the window's own to paint.
        // All children are taken away together: one by one, each would cost a pass over a region
        // that grows with the children already taken away.
        const RECT client = ClientLocal(w);
        std::vector<RECT> kids;
        kids.reserve(w->children.size());
        for (HWND c : w->children) {
            Wnd* k = Find(c);
            if (!k || !(k->style & WS_VISIBLE)) continue;
            const int dx = k->window.left + (w->client.left - w->window.left),
                      dy = k->window.top + (w->client.top - w->window.top);
            if (!k->hasWindowRgn) {
                RECT r = RectIntersect(RectOffset(WindowLocal(k), dx, dy), client);
                if (!RectEmpty(r)) kids.push_back(r);
                continue;
            }
            Region ks = Shape(k);
            ks.Offset(dx, dy);
            ks.Intersect(client);
            kids.insert(kids.end(), ks.Rects().begin(), ks.Rects().end());
        }
        vis.SubtractAll(kids);
    }
}

}  // namespace

namespace {

// A kept region given up alone (see ForgetVisibleAround): no shape stamp ever has this value, and
// the slot stays its way of asking's, so the next ask works it out again in its place.
constexpr std::uint64_t kForgottenStamp = ~std::uint64_t{0};

// Whether every window of w's tree is the calling thread's (only those may have their kept regions
// given up from here).
bool TreeOfThisThread(const Wnd* w, DWORD tid) {
    if (w->threadId != tid) return false;
    for (HWND c : w->children)
        if (const Wnd* k = Find(c); k && !TreeOfThisThread(k, tid)) return false;
    return true;
}

void ForgetTree(Wnd* w) {
    for (Wnd::KeptVisible& k : w->keptVisible)
        if (k.stamp != 0) k.stamp = kForgottenStamp;
    for (HWND c : w->children)
        if (Wnd* k = Find(c)) ForgetTree(k);
}

}  // namespace

void ForgetVisibleAround(Wnd* w) {
    Wnd* parent = ParentOf(w);
    if (!parent) {
        NoteShapeChanged(w);
        return;
    }
    // The windows whose visible region reads w's shape: w's tree (clipped to it), its parent (its
    // children taken away) and the siblings it may lie over, with their trees (siblings in front
    // taken away). A sibling beside it reads nothing of it.
    std::vector<Wnd*> affected{w, parent};
    for (HWND s : parent->children) {
        Wnd* o = Find(s);
        if (o == nullptr || o == w) continue;
        if (!RectEmpty(RectIntersect(o->window, w->window))) affected.push_back(o);
    }
    const DWORD tid = GetCurrentThreadId();
    for (Wnd* a : affected) {
        const bool alone = a == parent;
        if (alone ? a->threadId != tid : !TreeOfThisThread(a, tid)) {
            NoteShapeChanged(w);
            return;
        }
    }
    for (Wnd* a : affected) {
        if (a == parent) {
            for (Wnd::KeptVisible& k : a->keptVisible)
                if (k.stamp != 0) k.stamp = kForgottenStamp;
        } else {
            ForgetTree(a);
        }
    }
}

// Worked out once while nothing that shapes the window's tree changes (its top-level window's shape
// stamp stays): a window's DCs are taken again and again between two such changes.
const Region& VisibleRegionRef(Wnd* w, bool clientOnly, bool clipChildren, bool clipSiblings,
                               Region& scratch) {
    Wnd* top = TopLevelOf(w);
    const std::uint64_t stamp = top ? top->shapeStamp.load(std::memory_order_acquire) : 0;
    if (stamp == 0 || w->threadId != GetCurrentThreadId()) {
        WorkOutVisibleRegion(w, clientOnly, clipChildren, clipSiblings, scratch);
        return scratch;
    }
    const unsigned how = (clientOnly ? 1u : 0u) | (clipChildren ? 2u : 0u) | (clipSiblings ? 4u : 0u);
    Wnd::KeptVisible* slot = nullptr;
    for (Wnd::KeptVisible& k : w->keptVisible) {
        if (k.how != how || k.stamp == 0) continue;
        if (k.stamp == stamp) return k.vis;
        slot = &k;
    }
    if (slot == nullptr) {
        // The ways a window is asked for are few (client or window area, as its styles say).
        slot = &w->keptVisible[w->keptNext];
        w->keptNext = (w->keptNext + 1) % w->keptVisible.size();
        slot->how = how;
    }
    GiveBackBorrowed(slot);
    WorkOutVisibleRegion(w, clientOnly, clipChildren, clipSiblings, slot->vis);
    slot->stamp = stamp;
    return slot->vis;
}

Region VisibleRegion(Wnd* w, bool clientOnly, bool clipChildren, bool clipSiblings) {
    Region scratch;
    const Region& vis = VisibleRegionRef(w, clientOnly, clipChildren, clipSiblings, scratch);
    return &vis == &scratch ? std::move(scratch) : vis;
}

namespace {

bool HasPaintPending(const Wnd* w) {
    return !w->update.Empty() || w->needNcPaint || w->internalPaint;
}

// Whether a window of w's tree, shown or not, has something to paint.
bool AnyInTree(const Wnd* w) {
    if (HasPaintPending(w)) return true;
    for (HWND c : w->children)
        if (const Wnd* k = Find(c); k && AnyInTree(k)) return true;
    return false;
}

// Adds or removes `area` (window coordinates of w) and recurses into children as the flags say.
void Invalidate(Wnd* w, Region area, UINT flags, bool top) {
    if (!w) return;
    // What is asked to repaint may look different now, hidden or not, children or not.
    if (top && (flags & RDW_INVALIDATE)) NoteLookChanged(w, &area);
    if (!IsVisibleChain(w) && (flags & RDW_INVALIDATE)) return;
    area.Intersect(Shape(w));
    RECT client = ClientLocal(w);
    if (flags & RDW_INVALIDATE) {
        if (DrawingOff(w)) return;
        if (!area.Empty()) {
            Region inClient = area;
            inClient.Intersect(client);
            w->update.Union(inClient);
            if (flags & RDW_FRAME) {
                // Every window hears WM_NCPAINT for a frame invalidation, with or without a frame.
                w->needNcPaint = true;
            }
            if ((flags & RDW_ERASE) && !inClient.Empty()) w->needErase = true;
            if (HasPaintPending(w)) NotePaintPending(w);
            if (!inClient.Empty() || w->needNcPaint) WakeGuiQueue();
        }
    } else if (flags & RDW_VALIDATE) {
        w->update.Subtract(area);
        if ((flags & RDW_NOFRAME) && top) w->needNcPaint = false;
        if (flags & RDW_NOERASE) w->needErase = false;
        if (w->update.Empty()) w->needErase = false;
    }
    // An internal paint is asked for or dropped on its own, with or without an update area.
    if (flags & RDW_NOINTERNALPAINT) {
        w->internalPaint = false;
    } else if ((flags & RDW_INTERNALPAINT) && !DrawingOff(w) && IsVisibleChain(w)) {
        w->internalPaint = true;
        NotePaintPending(w);
        WakeGuiQueue();
    }
    bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    if (!children) return;
    Region inClient = area;
    inClient.Intersect(client);
    if (inClient.Empty() && !(flags & RDW_INTERNALPAINT)) return;
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) {
        Wnd* k = Find(c);
        if (!k || !(k->style & WS_VISIBLE)) continue;
        Region ka = inClient;
        ka.Offset(-(k->window.left + client.left), -(k->window.top + client.top));
        UINT kf = flags;
        if (flags & RDW_INVALIDATE) kf |= RDW_FRAME;  // a child's frame lies in the parent's client area
        Invalidate(k, ka, kf, false);
    }
}

void SendNcPaintIfNeeded(Wnd* w) {
    if (!w->needNcPaint) return;
    w->needNcPaint = false;
    HWND h = w->handle;
    Send(h, WM_NCPAINT, 1, 0);
    (void)h;
}

void EraseNow(HWND h) {
    Wnd* w = Find(h);
    if (!w) return;
    SendNcPaintIfNeeded(w);
    w = Find(h);
    if (!w || !w->needErase) return;
    w->needErase = false;
    HDC dc = GetDCEx(h, nullptr, DCX_INTERSECTUPDATE | DCX_CACHE);
    if (!dc) return;
    Send(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(h, dc);
}

void PaintNow(HWND h, UINT flags, bool top) {
    Wnd* w = Find(h);
    if (!w || !IsVisibleChain(w)) return;
    if (flags & RDW_UPDATENOW) {
        if (!w->update.Empty() || w->needNcPaint || w->internalPaint) {
            Send(h, WM_PAINT, 0, 0);
        }
    } else if (flags & RDW_ERASENOW) {
        EraseNow(h);
    }
    w = Find(h);
    if (!w) return;
    bool children =
        (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN)) || !top;
    if (top && (flags & RDW_NOCHILDREN) && !(flags & RDW_ALLCHILDREN)) return;
    if (!children && !(flags & RDW_UPDATENOW)) return;
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) PaintNow(c, flags, false);
}

// The first window of h's tree (h, then its children front first, each with its own tree) that is
// shown with its parents, belongs to the thread, passes the filter and has something to paint.
// Without one, `anyLeft` tells whether any window of the tree, shown or not, has something to paint.
bool FindPaintRec(HWND h, DWORD tid, HWND filter, bool inFilter, HWND* out, bool& anyLeft) {
    Wnd* w = Find(h);
    if (!w) return false;
    if (!(w->style & WS_VISIBLE)) {
        if (!anyLeft) anyLeft = AnyInTree(w);
        return false;
    }
    bool match = inFilter || !filter || h == filter;
    if (HasPaintPending(w)) {
        if (match && w->threadId == tid) {
            *out = h;
            return true;
        }
        anyLeft = true;
    }
    // The children known to have nothing to paint in their trees are passed over: painting a form's
    // children one after the other would otherwise look at every child painted before each time.
    const std::uint64_t layout = ChildLayoutOf(w);
    std::size_t i = 0;
    if (w->paintScanLayout.load(std::memory_order_relaxed) == layout)
        i = std::min(w->paintScanFrom.load(std::memory_order_relaxed), w->children.size());
    bool leading = true;  // every child looked at so far has nothing to paint
    for (; i < w->children.size(); ++i) {
        bool childLeft = false;
        const bool found = FindPaintRec(w->children[i], tid, filter, match && filter, out, childLeft);
        if (childLeft) anyLeft = true;
        if (found) return true;
        if (childLeft) {
            leading = false;
        } else if (leading) {
            w->paintScanFrom.store(i + 1, std::memory_order_relaxed);
            w->paintScanLayout.store(layout, std::memory_order_relaxed);
        }
    }
    return false;
}

// The top-level windows that may hold a window with something to paint (see NotePaintPending).
struct PaintTops {
    std::mutex mutex;
    std::unordered_set<HWND> tops;
    std::uint64_t notes = 0;  // notes taken so far: a search drops a window only if none came since
};

PaintTops& ThePaintTops() {
    static PaintTops* p = new PaintTops;  // never destroyed: windows may be painted during exit
    return *p;
}

// Where a DC of the window's area (or its client area) has its origin on the top-level window's
// surface, the window lying at `origin` there.
POINT DeviceOrigin(const Wnd* w, POINT origin, bool windowArea) {
    if (!windowArea) {
        origin.x += w->client.left - w->window.left;
        origin.y += w->client.top - w->window.top;
    }
    return origin;
}

HDC MakeWindowDC(Wnd* w, bool windowArea, bool clipChildren, bool clipSiblings, const Region* extraIntersect,
                 const Region* extraExclude, Region* reach, DCInfo* borrower = nullptr) {
    Wnd* top = TopLevelOf(w);
    if (!top) return nullptr;
    EnsureSurface(top);
    if (!top->surface) return nullptr;
    Region vis;
    if (borrower && !extraIntersect && !extraExclude &&
        !(top->layeredByUpdate && (top->exStyle & WS_EX_LAYERED))) {
        // The DC's clip straight from the kept visible region; its reach is made from that region
        // only if it is needed.
        Region scratch;
        const Region& kept = VisibleRegionRef(w, !windowArea, clipChildren, clipSiblings, scratch);
        const Wnd::KeptVisible* slot = nullptr;
        for (const Wnd::KeptVisible& k : w->keptVisible)
            if (&k.vis == &kept) slot = &k;
        if (slot != nullptr) {
            const POINT o = OriginInTopLevel(w);
            const POINT dev = DeviceOrigin(w, o, windowArea);
            thread_local std::vector<RECT> moved;
            moved.clear();
            for (const RECT& r : kept.Rects()) moved.push_back(RectOffset(r, o.x, o.y));
            HDC dc = CreateSurfaceDCFromRects(top->surface, dev, moved.data(), moved.size());
            borrower->borrowed = slot;
            borrower->borrowedAt = o;
            borrower->surfaceRect = RECT{0, 0, top->surfaceW, top->surfaceH};
            return dc;
        }
        vis = std::move(scratch);
    } else {
        vis = VisibleRegion(w, !windowArea, clipChildren, clipSiblings);
    }
    // A window whose pixels UpdateLayeredWindow gives shows those and nothing painted into it: its
    // paint handlers (a form's background, its frame) draw nowhere, or they would overwrite them.
    if (top->layeredByUpdate && (top->exStyle & WS_EX_LAYERED)) vis.Clear();
    if (extraIntersect) vis.Intersect(*extraIntersect);
    if (extraExclude) vis.Subtract(*extraExclude);
    POINT o = OriginInTopLevel(w);
    vis.Offset(o.x, o.y);
    const POINT dev = DeviceOrigin(w, o, windowArea);
    HDC dc = CreateSurfaceDCFromRects(top->surface, dev, vis.Rects().data(), vis.Rects().size());
    if (reach) {
        vis.Intersect(RECT{0, 0, top->surfaceW, top->surfaceH});
        *reach = std::move(vis);
    }
    return dc;
}

}  // namespace

void InvalidateWindowArea(Wnd* w, const Region& windowArea, UINT flags) {
    Invalidate(w, windowArea, flags, true);
}

void NotePaintPending(Wnd* w) {
    Wnd* top = TopLevelOf(w);
    if (!top) return;
    // The search for a window to paint looks at every child of w's ancestors again.
    for (Wnd* a = ParentOf(w); a != nullptr; a = ParentOf(a))
        a->paintScanFrom.store(0, std::memory_order_relaxed);
    PaintTops& p = ThePaintTops();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.tops.insert(top->handle);
    ++p.notes;
}

// Only the top-level windows noted are searched, front first as before; one found with nothing to
// paint anywhere in its tree is dropped from the note until something there needs painting again.
// So a paint message is found without a walk through every window of the program.
bool AnyPaintPending(DWORD tid, HWND filter, HWND* out) {
    PaintTops& p = ThePaintTops();
    std::vector<HWND> tops;
    std::uint64_t notes = 0;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        if (p.tops.empty()) return false;
        notes = p.notes;
        for (HWND t : TopLevels())
            if (p.tops.count(t) != 0) tops.push_back(t);
        // Notes of windows that are no top-level window any more (destroyed, made children or
        // message-only windows) are dropped once they outnumber the live ones.
        if (p.tops.size() > 2 * tops.size() + 16) p.tops = std::unordered_set<HWND>(tops.begin(), tops.end());
    }
    for (HWND t : tops) {
        bool anyLeft = false;
        if (FindPaintRec(t, tid, filter, false, out, anyLeft)) return true;
        if (!anyLeft) {
            std::lock_guard<std::mutex> lock(p.mutex);
            if (p.notes == notes) p.tops.erase(t);
        }
    }
    return false;
}

void ForgetWindowDCs(HWND h) {
    DCTable& t = DCs();
    for (std::size_t i = 0; i < t.Live().size();) {
        DCInfo* e = &t.Live()[i];
        if (e->hwnd == h) {
            DeleteDC(t.Remove(e).dc);  // the last entry moved into place i: looked at next
        } else {
            ++i;
        }
    }
}

// After a move, resize, show, hide or z-order change: what became uncovered in the parent (or on
// the screen) is invalidated, and the window itself as the class styles ask.
void OnWindowGeometryChanged(Wnd* w, const RECT& oldScreen, bool sizeChanged, bool frameChanged, bool redraw,
                             bool shown, bool zChanged) {
    RECT newScreen = WindowRectScreen(w);
    bool visible = IsVisibleChain(w);
    Wnd* parent = ParentOf(w);
    if (!parent) {
        MarkScreenDirty(oldScreen);
        if (visible) MarkScreenDirty(newScreen);
    }
    if (parent && redraw) {
        // The parent repaints what the window covered before.
        POINT po = WindowOriginOnScreen(parent);
        Region old(RectOffset(oldScreen, -po.x, -po.y));
        Region now(RectOffset(newScreen, -po.x, -po.y));
        if (visible && w->hasWindowRgn) {
            // The region as far as the window reaches now: a region larger than a window that
            // shrank covers nothing beyond it.
            now = Shape(w);
            now.Offset(newScreen.left - po.x, newScreen.top - po.y);
        }
        if (visible) old.Subtract(now);
        InvalidateWindowArea(parent, old, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        // Siblings below that were uncovered repaint through the parent's invalidation above.
        if (visible && zChanged) {
            // A new place among the siblings uncovers nothing of the parent, but where the window
            // and a sibling overlap the one now above shows: that part of both paints again.
            Region overlap;
            for (HWND h : SiblingsOf(w)) {
                Wnd* s = Find(h);
                if (!s || s == w || !(s->style & WS_VISIBLE)) continue;
                Region shared(RectOffset(WindowRectScreen(s), -po.x, -po.y));
                shared.Intersect(now);
                overlap.Union(shared);
            }
            if (!overlap.Empty())
                InvalidateWindowArea(parent, overlap,
                                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        }
    }
    if (!visible || !redraw) return;
    bool moved = newScreen.left != oldScreen.left || newScreen.top != oldScreen.top;
    UINT cs = w->cls ? w->cls->style : 0;
    bool whole = shown || frameChanged || (sizeChanged && (cs & (CS_HREDRAW | CS_VREDRAW))) ||
                 (parent && moved) || IsRectEmpty(&oldScreen) || !parent;
    if (!parent && !whole) return;
    if (whole) {
        if (!shown && !parent && !sizeChanged && !frameChanged && !IsRectEmpty(&oldScreen) && w->surface &&
            (w->style & WS_VISIBLE) &&
            (oldScreen.right - oldScreen.left) == (newScreen.right - newScreen.left)) {
            // A top-level window that only moved keeps its pixels.
            if (!(w->update.Empty())) WakeGuiQueue();
            return;
        }
        InvalidateWindowArea(w, Region(WindowLocal(w)),
                             RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    } else if (sizeChanged) {
        // Only the newly exposed strips, and the frame.
        RECT local = WindowLocal(w);
        Region fresh(local);
        RECT oldLocal{0, 0, oldScreen.right - oldScreen.left, oldScreen.bottom - oldScreen.top};
        fresh.Subtract(oldLocal);
        InvalidateWindowArea(w, fresh, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        Region frame(local);
        frame.Subtract(ClientLocal(w));
        InvalidateWindowArea(w, frame, RDW_INVALIDATE | RDW_FRAME);
    }
}

void DoNcPaint(Wnd* w, HRGN) {
    HDC dc = GetWindowDC(w->handle);
    if (!dc) return;
    PaintDefaultFrame(w, dc);
    ReleaseDC(w->handle, dc);
}

}  // namespace detail

using namespace detail;

// ---- DCs --------------------------------------------------------------------------------------------------

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
    if (!hwnd || IsDesktop(hwnd)) {
        return DesktopDC();
    }
    Wnd* w = Find(hwnd);
    if (!w) return nullptr;
    bool windowArea = (flags & DCX_WINDOW) != 0;
    bool clipChildren =
        (flags & DCX_CLIPCHILDREN) || (!(flags & DCX_PARENTCLIP) && (w->style & WS_CLIPCHILDREN));
    bool clipSiblings = (flags & DCX_CLIPSIBLINGS) || (w->style & WS_CLIPSIBLINGS);
    Region inter, excl;
    bool hasInter = false, hasExcl = false;
    POINT wo = WindowOriginOnScreen(w);
    // WM_NCPAINT passes 1 for "the whole frame"; a region that cannot be read is no limit either.
    if (clip && clip != reinterpret_cast<HRGN>(std::intptr_t{1}) && GetRegionData(clip, 0, nullptr) &&
        (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
        Region r = HrgnToRegion(clip);
        r.Offset(-wo.x, -wo.y);  // the region is in screen coordinates
        if (flags & DCX_INTERSECTRGN) {
            inter = r;
            hasInter = true;
        } else {
            excl = r;
            hasExcl = true;
        }
    }
    if (flags & DCX_INTERSECTUPDATE) {
        if (hasInter)
            inter.Intersect(w->update);
        else
            inter = w->update;
        hasInter = true;
        if (flags & DCX_VALIDATE) w->update.Clear();
    }
    if (flags & DCX_EXCLUDEUPDATE) {
        if (hasExcl)
            excl.Union(w->update);
        else
            excl = w->update;
        hasExcl = true;
    }
    DCInfo info;
    info.hwnd = hwnd;
    HDC dc = MakeWindowDC(w, windowArea, clipChildren, clipSiblings, hasInter ? &inter : nullptr,
                          hasExcl ? &excl : nullptr, &info.reach, &info);
    if (dc) {
        info.dc = dc;
        info.surfaceStamp = GetDCSurfaceChangeStamp(dc);
        DCs().Add(std::move(info));
    }
    return dc;
}

HDC GetDC(HWND hwnd) {
    return GetDCEx(hwnd, nullptr, 0);
}

// What MakeWindowDC would give the DC as its clip, read off the kept visible region: the parts on
// the top-level window's surface, moved to the DC's coordinates.
BOOL GetVisibleBox(HWND hwnd, BOOL windowArea, RECT* rc) {
    if (!rc) return FALSE;
    if (!hwnd || IsDesktop(hwnd)) {
        HDC dc = GetDCEx(hwnd, nullptr, windowArea ? DCX_WINDOW : 0);
        if (!dc) return FALSE;
        GetClipBox(dc, rc);
        ReleaseDC(hwnd, dc);
        return TRUE;
    }
    Wnd* w = Find(hwnd);
    if (!w) return FALSE;
    *rc = RECT{};
    Wnd* top = TopLevelOf(w);
    if (!top) return FALSE;
    EnsureSurface(top);
    if (!top->surface) return FALSE;
    if (top->layeredByUpdate && (top->exStyle & WS_EX_LAYERED)) return TRUE;
    Region scratch;
    const Region& vis = VisibleRegionRef(w, !windowArea, (w->style & WS_CLIPCHILDREN) != 0,
                                         (w->style & WS_CLIPSIBLINGS) != 0, scratch);
    const POINT o = OriginInTopLevel(w);
    const POINT dev = DeviceOrigin(w, o, windowArea);
    const RECT surface{0, 0, top->surfaceW, top->surfaceH};
    RECT box{};
    for (const RECT& r : vis.Rects()) {
        const RECT on = RectIntersect(RectOffset(r, o.x, o.y), surface);
        if (RectEmpty(on)) continue;
        box = RectEmpty(box) ? on
                             : RECT{std::min(box.left, on.left), std::min(box.top, on.top),
                                    std::max(box.right, on.right), std::max(box.bottom, on.bottom)};
    }
    if (!RectEmpty(box)) *rc = RectOffset(box, -dev.x, -dev.y);
    return TRUE;
}

HDC GetWindowDC(HWND hwnd) {
    return GetDCEx(hwnd, nullptr, DCX_WINDOW);
}

int ReleaseDC(HWND hwnd, HDC dc) {
    DCInfo* entry = DCs().Find(dc);
    if (entry == nullptr) return 0;
    DCInfo info = DCs().Remove(entry);
    if (info.desktop) {
        ReleaseDesktopDC(dc);
        return 1;
    }
    (void)hwnd;
    // Only what the DC could reach may have changed on the screen, and only if the surface changed.
    const bool drawn = GetDCSurfaceChangeStamp(dc) != info.surfaceStamp;
    DeleteDC(dc);
    if (Wnd* w = Find(info.hwnd); w != nullptr && drawn)
        if (Wnd* top = TopLevelOf(w)) {
            POINT o = WindowOriginOnScreen(top);
            if (const Wnd::KeptVisible* kept = info.borrowed) {
                // The reach MakeReach would make, read straight off the kept region (still as the
                // DC was made: it would have been given back before any change).
                const Region& vis = kept->vis;
                const bool any = std::any_of(vis.Rects().begin(), vis.Rects().end(), [&info](const RECT& r) {
                    return !RectEmpty(
                        RectIntersect(RectOffset(r, info.borrowedAt.x, info.borrowedAt.y), info.surfaceRect));
                });
                if (any) MarkSurfaceChanged(top);
                MarkScreenDirty(vis, info.borrowedAt, info.surfaceRect, o);
            } else {
                if (!info.reach.Empty()) MarkSurfaceChanged(top);
                MarkScreenDirty(info.reach, o);
            }
        }
    return 1;
}

void detail::RegisterDesktopDC(HDC dc) {
    DCInfo info;
    info.dc = dc;
    info.hwnd = GetDesktopWindow();
    info.desktop = true;
    DCs().Add(std::move(info));
}

HWND WindowFromDC(HDC dc) {
    const DCInfo* e = DCs().Find(dc);
    return e == nullptr ? nullptr : e->hwnd;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    Wnd* w = Find(hwnd);
    if (!w || !ps) return nullptr;
    CaretHideForPaint(hwnd);
    SendNcPaintIfNeeded(w);
    w = Find(hwnd);
    if (!w) return nullptr;
    RECT client = ClientLocal(w);
    Region area = w->update;
    area.Intersect(client);
    w->update.Clear();
    w->internalPaint = false;
    bool erase = w->needErase;
    w->needErase = false;
    w->inPaint = true;
    ++w->beginPaints;
    Region reach;
    HDC dc = MakeWindowDC(w, false, (w->style & WS_CLIPCHILDREN) != 0, (w->style & WS_CLIPSIBLINGS) != 0,
                          &area, nullptr, &reach);
    *ps = PAINTSTRUCT{};
    ps->hdc = dc;
    RECT b = area.Bounds();
    ps->rcPaint = RectOffset(b, -client.left, -client.top);
    if (area.Empty()) ps->rcPaint = RECT{};
    if (!dc) return nullptr;
    DCInfo info;
    info.dc = dc;
    info.hwnd = hwnd;
    info.paint = true;
    info.reach = std::move(reach);
    info.surfaceStamp = GetDCSurfaceChangeStamp(dc);
    DCs().Add(std::move(info));
    if (erase) {
        LRESULT erased = Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        ps->fErase = erased ? FALSE : TRUE;
    }
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps) return FALSE;
    Wnd* w = Find(hwnd);
    if (w) w->inPaint = false;
    ReleaseDC(hwnd, ps->hdc);
    CaretShowAfterPaint(hwnd);
    return TRUE;
}

// ---- Update regions ---------------------------------------------------------------------------------------

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags) {
    if (!hwnd || IsDesktop(hwnd)) {
        std::vector<HWND> tops = TopLevels();
        for (HWND t : tops) RedrawWindow(t, nullptr, nullptr, flags | RDW_ALLCHILDREN);
        return TRUE;
    }
    Wnd* w = Find(hwnd);
    if (!w) return FALSE;
    CheckWindowThread(w, "RedrawWindow");
    RECT client = ClientLocal(w);
    Region area;
    if (rgn) {
        area = HrgnToRegion(rgn);
        area.Offset(client.left, client.top);
    } else if (rect) {
        area = Region(RectOffset(*rect, client.left, client.top));
    } else if (flags & RDW_FRAME) {
        area = Region(WindowLocal(w));
    } else {
        area = Region(client);
    }
    if (flags & (RDW_INVALIDATE | RDW_VALIDATE | RDW_INTERNALPAINT | RDW_NOINTERNALPAINT)) {
        if ((flags & RDW_VALIDATE) && !(flags & RDW_INVALIDATE) && !rect && !rgn)
            area = Region(WindowLocal(w));
        Invalidate(w, area, flags, true);
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) PaintNow(hwnd, flags, true);
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd)
        return RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | (erase ? RDW_ERASE : 0));
    return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
    return RedrawWindow(hwnd, nullptr, rgn, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn) {
    return RedrawWindow(hwnd, nullptr, rgn, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase) {
    Wnd* w = Find(hwnd);
    if (!w) return FALSE;
    RECT client = ClientLocal(w);
    Region area = w->update;
    area.Intersect(client);
    if (rect) *rect = area.Empty() ? RECT{} : RectOffset(area.Bounds(), -client.left, -client.top);
    if (erase && !area.Empty()) EraseNow(hwnd);
    return area.Empty() ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
    Wnd* w = Find(hwnd);
    if (!w || !rgn) return ERROR;
    RECT client = ClientLocal(w);
    Region area = w->update;
    area.Intersect(client);
    area.Offset(-client.left, -client.top);
    HRGN tmp = RegionToHrgn(area);
    CombineRgn(rgn, tmp, nullptr, RGN_COPY);
    DeleteObject(tmp);
    if (erase && !area.Empty()) EraseNow(hwnd);
    if (area.Empty()) return NULLREGION;
    return area.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL UpdateWindow(HWND hwnd) {
    if (!Find(hwnd)) return FALSE;
    return RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

BOOL LockWindowUpdate(HWND) {
    return TRUE;
}

// ---- Window regions ---------------------------------------------------------------------------------------

int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
    Wnd* w = Find(hwnd);
    if (!w) return 0;
    Region area = rgn ? HrgnToRegion(rgn) : Region();
    // The shape the window has already: nothing changes on the screen but its frame's repaint.
    const bool same = (rgn != nullptr) == w->hasWindowRgn && (!rgn || area == w->windowRgnArea);
    RECT before = WindowRectScreen(w);
    Region oldShape = Shape(w);
    if (w->windowRgn && w->windowRgn != rgn) DeleteObject(w->windowRgn);
    w->windowRgn = rgn;
    w->hasWindowRgn = rgn != nullptr;
    w->windowRgnArea = std::move(area);
    if (!same) {
        NoteLookChanged(w);
        ForgetVisibleAround(w);
    }
    if (!same && !w->parent) MarkScreenDirty(before);
    if (redraw && IsVisibleChain(w)) {
        const Region newShape = Shape(w);
        // The frame is drawn again in any case (it may follow the shape).
        Region frame = newShape;
        frame.Subtract(ClientLocal(w));
        InvalidateWindowArea(w, frame, RDW_INVALIDATE | RDW_FRAME);
        if (same) return 1;
        // What the window no longer covers is the parent's to repaint (and its children's there).
        if (Wnd* p = ParentOf(w)) {
            Region exposed = oldShape;
            exposed.Subtract(newShape);
            POINT po = WindowOriginOnScreen(p);
            exposed.Offset(before.left - po.x, before.top - po.y);
            InvalidateWindowArea(p, exposed, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
        // The window keeps the pixels it still covers and paints only what it newly covers.
        Region fresh = newShape;
        fresh.Subtract(oldShape);
        InvalidateWindowArea(w, fresh, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN rgn) {
    Wnd* w = Find(hwnd);
    if (!w || !rgn || !w->hasWindowRgn) return ERROR;
    CombineRgn(rgn, w->windowRgn, nullptr, RGN_COPY);
    if (w->windowRgnArea.Empty()) return NULLREGION;
    return w->windowRgnArea.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// ---- Scrolling --------------------------------------------------------------------------------------------

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clipRect, HRGN update,
                   RECT* updateRect, UINT flags) {
    Wnd* w = Find(hwnd);
    if (!w) return ERROR;
    RECT client = ClientLocal(w);
    RECT cl{0, 0, client.right - client.left, client.bottom - client.top};
    RECT src = scroll ? RectIntersect(*scroll, cl) : cl;
    RECT clipR = clipRect ? RectIntersect(*clipRect, cl) : cl;
    // Work in window coordinates.
    RECT srcW = RectOffset(src, client.left, client.top);
    RECT clipW = RectOffset(clipR, client.left, client.top);
    if (dx || dy) NoteLookChanged(w);
    Region vis = VisibleRegion(w, true, false, true);
    Region valid = vis;
    valid.Intersect(srcW);
    Region moved = valid;
    moved.Offset(dx, dy);
    moved.Intersect(valid.Empty() ? Region() : Region(srcW));
    moved.Intersect(clipW);
    moved.Intersect(vis);
    Wnd* top = TopLevelOf(w);
    if (top && (dx || dy) && !moved.Empty()) {
        EnsureSurface(top);
        if (top->surfaceBits) {
            POINT o = OriginInTopLevel(w);
            RECT b = moved.Bounds();
            // Snapshot the source rows, then write the moved pixels.
            RECT sb =
                RectIntersect(RectOffset(b, -dx + o.x, -dy + o.y), RECT{0, 0, top->surfaceW, top->surfaceH});
            int sw = sb.right - sb.left, sh = sb.bottom - sb.top;
            if (sw > 0 && sh > 0) {
                std::vector<std::uint32_t> copy(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh));
                for (int y = 0; y < sh; ++y)
                    std::memcpy(
                        &copy[static_cast<std::size_t>(y) * static_cast<std::size_t>(sw)],
                        top->surfaceBits +
                            static_cast<std::size_t>(sb.top + y) * static_cast<std::size_t>(top->surfaceW) +
                            sb.left,
                        static_cast<std::size_t>(sw) * 4);
                for (const RECT& r0 : moved.Rects()) {
                    RECT r =
                        RectIntersect(RectOffset(r0, o.x, o.y), RECT{0, 0, top->surfaceW, top->surfaceH});
                    for (int y = r.top; y < r.bottom; ++y) {
                        int syy = y - dy - sb.top;
                        if (syy < 0 || syy >= sh) continue;
                        for (int x = r.left; x < r.right; ++x) {
                            int sxx = x - dx - sb.left;
                            if (sxx < 0 || sxx >= sw) continue;
                            top->surfaceBits[static_cast<std::size_t>(y) *
                                                 static_cast<std::size_t>(top->surfaceW) +
                                             x] =
                                copy[static_cast<std::size_t>(syy) * static_cast<std::size_t>(sw) + sxx];
                        }
                    }
                }
                MarkSurfaceChanged(top);
                MarkScreenDirty(WindowRectScreen(top));
            }
        }
    }
    // The update region inside the scrolled area moves with the pixels.
    Region inside = w->update;
    inside.Intersect(srcW);
    if (!inside.Empty() && (dx || dy)) {
        w->update.Subtract(srcW);
        inside.Offset(dx, dy);
        inside.Intersect(clipW);
        w->update.Union(inside);
        NotePaintPending(w);
    }
    Region exposed(RectIntersect(srcW, clipW));
    exposed.Subtract(moved);
    if (flags & SW_SCROLLCHILDREN) {
        std::vector<HWND> kids = w->children;
        for (HWND c : kids) {
            Wnd* k = Find(c);
            if (!k) continue;
            RECT kr = k->window;
            if (scroll && RectEmpty(RectIntersect(kr, src))) continue;
            SetWindowPos(c, nullptr, kr.left + dx, kr.top + dy, 0, 0,
                         SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
        }
        w = Find(hwnd);
        if (!w) return ERROR;
    }
    if (flags & SW_INVALIDATE)
        Invalidate(w, exposed,
                   RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0) |
                       ((flags & SW_SCROLLCHILDREN) ? RDW_ALLCHILDREN : 0),
                   true);
    Region outClient = exposed;
    outClient.Offset(-client.left, -client.top);
    if (update) {
        HRGN tmp = RegionToHrgn(outClient);
        CombineRgn(update, tmp, nullptr, RGN_COPY);
        DeleteObject(tmp);
    }
    if (updateRect) *updateRect = outClient.Empty() ? RECT{} : outClient.Bounds();
    if (outClient.Empty()) return NULLREGION;
    return outClient.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
    UINT flags = SW_INVALIDATE | SW_ERASE;
    if (!scroll) flags |= SW_SCROLLCHILDREN;
    return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr, flags) != ERROR;
}

}  // namespace win
