// The text clipboard and the monitor of the virtual screen.
#include <algorithm>
#include <limits>
#include <map>
#include <memory>

#include "platform/gdi/surface_dc.h"
#include "platform/gdi/system_table.h"
#include "platform/sys/optional_entries.h"
#include "platform/sys/utf8.h"
#include "platform/win/internal.h"
#include "platform/win/presenter.h"

namespace win {
namespace {

// Keeps a text clipboard inside the process, linked to the outside through optional bridge
// callbacks, and the set of monitors that the monitor queries answer from. Clipboard texts are
// stored under made-up handle values; a text is made first, then installed while the clipboard is
// open, and reading asks the bridge when nothing is installed. Monitor queries work on a snapshot
// that holds at least one monitor, the first being the primary, and setting a list also overrides
// the system metrics that describe the screen. Smaller window services follow: UTF-16 window text,
// showing and hiding through AnimateWindow, and a taskbar button rectangle supplied by a
// replaceable callback.
struct Clipboard {
    HWND openedBy = nullptr;
    bool open = false;
    HANDLE data = nullptr;  // the current text handle (owned)
    // Handle value to text. The strings live on the heap, so a pointer from ClipboardTextOf stays
    // good while other texts are added, until its own entry is erased.
    std::map<std::uintptr_t, std::unique_ptr<std::string>> texts;
    // Value of the next handle, going up by 4 (0x3000, 0x3004, ...) and not reused, so a handle
    // whose text was erased does not come to mean a newer text.
    std::uintptr_t next = 0x3000;
    ClipboardBridge bridge;
};

// Allocated once and never deleted, so the clipboard can still be used while other static objects
// are being destroyed at exit.
Clipboard& Clip() {
    static Clipboard* c = new Clipboard;
    return *c;
}

// Handle of the single monitor reported when no list is set. Listed monitors are numbered from
// 0x1002 up, so it cannot equal one of theirs.
const HMONITOR kMonitor = reinterpret_cast<HMONITOR>(std::uintptr_t{0x1001});

}  // namespace

// Copies the text and returns a handle for it, without touching what is on the clipboard;
// SetClipboardData installs it.
HANDLE MakeClipboardText(const std::string& utf8) {
    Clipboard& c = Clip();
    std::uintptr_t id = c.next;
    c.next += 4;
    c.texts.emplace(id, std::make_unique<std::string>(utf8));
    return reinterpret_cast<HANDLE>(id);
}

// Null for a handle that was not made here or whose text is gone, which is how SetClipboardData
// tells a usable handle. The pointer belongs to the clipboard and must not be freed.
const char* ClipboardTextOf(HANDLE data) {
    auto it = Clip().texts.find(reinterpret_cast<std::uintptr_t>(data));
    return it == Clip().texts.end() ? nullptr : it->second->c_str();
}

void SetClipboardBridge(ClipboardBridge bridge) {
    Clip().bridge = std::move(bridge);
}

BOOL OpenClipboard(HWND owner) {
    Clipboard& c = Clip();
    // A second open fails until CloseClipboard, even for the same owner. A null owner is accepted.
    if (c.open) return FALSE;
    if (owner && !IsWindow(owner)) return FALSE;
    c.open = true;
    c.openedBy = owner;
    return TRUE;
}

// The installed text stays, so it can be read after the next open.
BOOL CloseClipboard() {
    Clipboard& c = Clip();
    if (!c.open) return FALSE;
    c.open = false;
    c.openedBy = nullptr;
    return TRUE;
}

BOOL EmptyClipboard() {
    Clipboard& c = Clip();
    if (!c.open) return FALSE;
    // Erasing the text ends the life of its handle and of pointers into it. The bridge is not
    // told, and a later GetClipboardData asks it for text again.
    if (c.data) c.texts.erase(reinterpret_cast<std::uintptr_t>(c.data));
    c.data = nullptr;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    Clipboard& c = Clip();
    // Both text formats lead to the same stored UTF-8 string; nothing is converted between them.
    if (!c.open || (format != CF_TEXT && format != CF_UNICODETEXT)) return nullptr;
    if (!ClipboardTextOf(data)) return nullptr;
    // The previous text is dropped, except when the same handle is set again: erasing it then
    // would destroy the text that is about to be published.
    if (c.data && c.data != data) c.texts.erase(reinterpret_cast<std::uintptr_t>(c.data));
    c.data = data;
    if (c.bridge.publish) c.bridge.publish(ClipboardTextOf(data));
    return data;
}

HANDLE GetClipboardData(UINT format) {
    Clipboard& c = Clip();
    if (!c.open || (format != CF_TEXT && format != CF_UNICODETEXT)) return nullptr;
    // A text set in this process wins over the bridge. A fetched one is installed as the current
    // data, so the next call returns the same handle without fetching, and the clipboard owns it.
    if (!c.data && c.bridge.fetch) {
        std::string text;
        if (c.bridge.fetch(&text)) {
            c.data = MakeClipboardText(text);
        }
    }
    return c.data;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (format != CF_TEXT && format != CF_UNICODETEXT) return FALSE;
    Clipboard& c = Clip();
    if (c.data) return TRUE;
    std::string text;
    // The clipboard need not be open for this question. The text fetched to answer it is thrown
    // away and no handle is made.
    return c.bridge.fetch && c.bridge.fetch(&text) ? TRUE : FALSE;
}

// ---- Monitors ---------------------------------------------------------------------------------------------

namespace {

struct MonitorState {
    std::vector<MonitorDesc> list;  // empty: one monitor covering the whole screen
    // Handle values, parallel to `list`: ids[i] belongs to list[i].
    std::vector<std::uintptr_t> ids;
    // Not reset when the list is replaced, so old handles stop matching: two monitors get 0x1002
    // and 0x1006, and the next list starts at 0x100A.
    std::uintptr_t nextId = 0x1002;
    bool metricsSaved = false;
    std::vector<int> savedMetrics;
};

MonitorState& Mon() {
    static MonitorState* m = new MonitorState;
    return *m;
}

// The metrics SetMonitors overrides. Saving and restoring both walk this array, pairing values by
// position, so a metric newly set there has to be added here to be put back.
constexpr int kMonitorMetrics[] = {SM_CXSCREEN,       SM_CYSCREEN,        SM_XVIRTUALSCREEN,
                                   SM_YVIRTUALSCREEN, SM_CXVIRTUALSCREEN, SM_CYVIRTUALSCREEN,
                                   SM_CMONITORS};

struct Monitor {
    HMONITOR handle = nullptr;
    MonitorDesc desc;
};

// Returns copies and is never empty, which lets Fallback and MonitorFromWindow call front()
// without a check. Without a list, it makes up one monitor of the screen's size with its origin at
// 0, 0.
std::vector<Monitor> Monitors() {
    MonitorState& m = Mon();
    std::vector<Monitor> out;
    if (m.list.empty()) {
        SIZE s = GetScreenSize();
        out.push_back(Monitor{kMonitor, MonitorDesc{RECT{0, 0, s.cx, s.cy}, GetWorkArea()}});
        return out;
    }
    for (std::size_t i = 0; i < m.list.size(); ++i)
        out.push_back(Monitor{reinterpret_cast<HMONITOR>(m.ids[i]), m.list[i]});
    return out;
}

// Worked out in 64 bits because 65536 by 65536 pixels is already 2^32, too much for a LONG.
std::int64_t Area(const RECT& r) {
    if (detail::RectEmpty(r)) return 0;
    return (std::int64_t{r.right} - r.left) * (std::int64_t{r.bottom} - r.top);
}

// The one-pixel rectangle at x, y (at the far edge of the coordinate range: that edge).
RECT PixelAt(LONG x, LONG y) {
    // The far edge is stepped back by one because x + 1 would overflow there.
    constexpr LONG kMax = std::numeric_limits<LONG>::max();
    if (x == kMax) --x;
    if (y == kMax) --y;
    return RECT{x, y, x + 1, y + 1};
}

// Squared distance between two rectangles in pixels (0 when they overlap); a point is a one-pixel
// rectangle.
double Distance2(const RECT& a, const RECT& b) {
    // In 64 bits: the caller's rectangle may hold any values.
    std::int64_t dx = std::max<std::int64_t>({0, std::int64_t{b.left} - (std::int64_t{a.right} - 1),
                                              std::int64_t{a.left} - (std::int64_t{b.right} - 1)});
    // The far edges are exclusive, hence the - 1: for a monitor spanning 0 to 1920 and the pixel
    // at 1925, the last covered column is 1919 and the distance 6. Overlapping spans give zero or
    // less, which the max turns into 0.
    std::int64_t dy = std::max<std::int64_t>({0, std::int64_t{b.top} - (std::int64_t{a.bottom} - 1),
                                              std::int64_t{a.top} - (std::int64_t{b.bottom} - 1)});
    // The squares of distances up to 2^32 do not fit in 64 bits.
    double x = static_cast<double>(dx), y = static_cast<double>(dy);
    return x * x + y * y;
}

// Chooses a monitor when none contains the point or rectangle. A flag other than primary or
// nearest gives null, and `mons` must not be empty.
HMONITOR Fallback(const std::vector<Monitor>& mons, const RECT& r, DWORD flags) {
    if (flags == MONITOR_DEFAULTTOPRIMARY) return mons.front().handle;
    if (flags != MONITOR_DEFAULTTONEAREST) return nullptr;
    const Monitor* best = &mons.front();
    double bestD = Distance2(best->desc.monitor, r);
    for (const Monitor& m : mons) {
        double d = Distance2(m.desc.monitor, r);
        // Strictly less, so among equally near monitors the earlier one wins, the primary first of
        // all.
        if (d < bestD) {
            best = &m;
            bestD = d;
        }
    }
    return best->handle;
}

}  // namespace

// Replaces the whole list; the first usable entry becomes the primary. An empty list goes back to
// the single monitor covering the screen.
void SetMonitors(const std::vector<MonitorDesc>& monitors) {
    MonitorState& m = Mon();
    std::vector<MonitorDesc> list;
    for (MonitorDesc d : monitors) {
        // Empty monitors are skipped, so a list made up of nothing else acts like an empty one.
        if (detail::RectEmpty(d.monitor)) continue;
        RECT w;
        // The work area is cut to its monitor; one that misses the monitor altogether is replaced
        // by the full monitor rectangle.
        if (!IntersectRect(&w, &d.work, &d.monitor)) w = d.monitor;
        d.work = w;
        list.push_back(d);
    }
    m.list = list;
    m.ids.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        m.ids.push_back(m.nextId);
        m.nextId += 4;
    }
    if (list.empty()) {
        // The saved values go back once; clearing the flag makes the next list save the metrics
        // afresh.
        if (m.metricsSaved) {
            for (std::size_t i = 0; i < std::size(kMonitorMetrics); ++i)
                SetSystemMetricValue(kMonitorMetrics[i], m.savedMetrics[i]);
            m.metricsSaved = false;
        }
        return;
    }
    // Saved just before the first override. Saving again at a second list would record the
    // overridden values and lose the real ones.
    if (!m.metricsSaved) {
        SystemTable t = CurrentSystemTable();
        m.savedMetrics.clear();
        for (int idx : kMonitorMetrics) m.savedMetrics.push_back(t.metrics[static_cast<std::size_t>(idx)]);
        m.metricsSaved = true;
    }
    // The virtual screen is the box around all monitors, so its origin may be negative: with a
    // primary from 0 to 1920 and a second monitor from -1280 to 0, left is -1280 and the width
    // 3200.
    RECT all = list.front().monitor;
    for (const MonitorDesc& d : list) UnionRect(&all, &all, &d.monitor);
    const RECT& primary = list.front().monitor;
    SetSystemMetricValue(SM_CXSCREEN, primary.right - primary.left);
    SetSystemMetricValue(SM_CYSCREEN, primary.bottom - primary.top);
    SetSystemMetricValue(SM_XVIRTUALSCREEN, all.left);
    SetSystemMetricValue(SM_YVIRTUALSCREEN, all.top);
    SetSystemMetricValue(SM_CXVIRTUALSCREEN, all.right - all.left);
    SetSystemMetricValue(SM_CYVIRTUALSCREEN, all.bottom - all.top);
    SetSystemMetricValue(SM_CMONITORS, static_cast<int>(list.size()));
    SetWorkArea(list.front().work);
}

std::vector<MonitorDesc> GetMonitors() {
    std::vector<MonitorDesc> out;
    for (const Monitor& m : Monitors()) out.push_back(m.desc);
    return out;
}

HMONITOR MonitorFromPoint(POINT pt, DWORD flags) {
    std::vector<Monitor> mons = Monitors();
    for (const Monitor& m : mons)
        if (PtInRect(&m.desc.monitor, pt)) return m.handle;
    return Fallback(mons, PixelAt(pt.x, pt.y), flags);
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
    // A null rectangle gives null whatever the flags say.
    if (!rect) return nullptr;
    std::vector<Monitor> mons = Monitors();
    // The monitor with the largest part of the rectangle; the first (primary) wins ties.
    const Monitor* best = nullptr;
    std::int64_t bestArea = 0;
    for (const Monitor& m : mons) {
        RECT i;
        if (!IntersectRect(&i, rect, &m.desc.monitor)) continue;
        if (Area(i) > bestArea) {
            best = &m;
            bestArea = Area(i);
        }
    }
    if (best) return best->handle;
    // An empty rectangle is measured as the pixel at its top-left corner.
    RECT r = *rect;
    // An empty rectangle overlaps nothing in the loop above, even inside a monitor. As one pixel
    // it is at distance 0 from the monitor holding it, so the nearest search finds that one.
    if (r.right <= r.left || r.bottom <= r.top) r = PixelAt(r.left, r.top);
    return Fallback(mons, r, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    RECT r;
    // Without a window rectangle there is nothing to be near to, so the nearest flag gets the
    // primary too.
    if (!GetWindowRect(hwnd, &r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : Monitors().front().handle;
    return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
    // A larger cbSize is accepted, as for a structure that extends MONITORINFO, but just the basic
    // fields are filled.
    if (!monitor || !info || info->cbSize < sizeof(MONITORINFO)) return FALSE;
    std::vector<Monitor> mons = Monitors();
    for (std::size_t i = 0; i < mons.size(); ++i)
        if (mons[i].handle == monitor) {
            info->rcMonitor = mons[i].desc.monitor;
            info->rcWork = mons[i].desc.work;
            info->dwFlags = i == 0 ? MONITORINFOF_PRIMARY : 0;
            return TRUE;
        }
    return FALSE;
}

// Calls `proc` for the monitors in list order until it returns false, which makes the result FALSE
// too. With a DC, `clip` and the rectangles handed out are in the client coordinates of the DC's
// window; without one they are screen coordinates.
BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data) {
    if (!proc) return FALSE;
    POINT origin{0, 0};
    bool limited = clip != nullptr;
    RECT limit = clip ? *clip : RECT{};
    if (dc) {
        // The DC's window on the screen, in its client coordinates.
        HWND h = WindowFromDC(dc);
        RECT wr;
        if (!h || !GetWindowRect(h, &wr)) return FALSE;
        POINT co{0, 0};
        ClientToScreen(h, &co);
        origin = co;
        if (clip) {
            RECT c = *clip;
            OffsetRect(&c, co.x, co.y);
            // A clip that misses the window leaves nothing to report, which still counts as
            // success.
            if (!IntersectRect(&limit, &c, &wr)) return TRUE;
        } else {
            limit = wr;
        }
        limited = true;
    }
    // The loop runs over a snapshot, so a callback that changes the monitor list does not disturb
    // it.
    for (const Monitor& m : Monitors()) {
        RECT r = m.desc.monitor;
        // With a limit, the callback gets the visible part of the monitor and not its full
        // rectangle. For a client origin at 100, 50, a part starting there on the screen is passed
        // as starting at 0, 0.
        if (limited && !IntersectRect(&r, &r, &limit)) continue;
        OffsetRect(&r, -origin.x, -origin.y);
        if (!proc(m.handle, dc, &r, data)) return FALSE;
    }
    return TRUE;
}

// ---- UTF-16 text and window animation -------------------------------------------------------------------

int GetWindowTextLengthW(HWND hwnd) {
    if (!IsWindow(hwnd)) return 0;
    // Counts UTF-16 units and not characters or UTF-8 bytes: a character outside the basic plane
    // counts as 2. The terminator is not included.
    return static_cast<int>(utf8::ToUtf16(GetWindowTextString(hwnd)).size());
}

int GetWindowTextW(HWND hwnd, WCHAR* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Terminated before the window is checked, so the caller has an empty string even when the
    // call fails.
    buffer[0] = 0;
    if (!IsWindow(hwnd)) return 0;
    std::u16string text = utf8::ToUtf16(GetWindowTextString(hwnd));
    // `size` includes the terminator: size 5 leaves room for 4 units. If the fourth is the first
    // half of a pair, the step below cuts the text to 3.
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
    // Never end on the first half of a surrogate pair.
    if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] < 0xDC00) --n;
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}

// Shows or hides the window at once; the duration is ignored. A window already in the state asked
// for gives FALSE.
BOOL AnimateWindow(HWND hwnd, DWORD, DWORD flags) {
    if (!IsWindow(hwnd)) return FALSE;
    bool visible = (GetWindowLong(hwnd, GWL_STYLE) & static_cast<LONG>(WS_VISIBLE)) != 0;
    if (flags & AW_HIDE) {
        if (!visible) return FALSE;
        ShowWindow(hwnd, SW_HIDE);
        return TRUE;
    }
    if (visible) return FALSE;
    ShowWindow(hwnd, (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
    // Paints the window and its children before returning, so the contents are there when the
    // caller goes on.
    RedrawWindow(hwnd, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return TRUE;
}

namespace {
const optional::Provider kAnimateWindow{"user32", "AnimateWindow", optional::AsFarProc(&AnimateWindow)};
}  // namespace

namespace {
// Created at first use, so it can be set from another file's static initializer whatever the order
// of initialization.
std::function<bool(HWND, RECT*)>& TaskbarButtonSource() {
    static std::function<bool(HWND, RECT*)> source;
    return source;
}
}  // namespace

// Replaces the earlier source; an empty function removes it, and GetTaskbarButtonRect then returns
// FALSE.
void presenter::SetTaskbarButtonSource(std::function<bool(HWND, RECT*)> source) {
    TaskbarButtonSource() = std::move(source);
}

BOOL GetTaskbarButtonRect(HWND hwnd, RECT* rect) {
    if (!rect) return FALSE;
    *rect = RECT{0, 0, 0, 0};
    if (!IsWindow(hwnd) || !TaskbarButtonSource()) return FALSE;
    // The source fills a local rectangle, so when it refuses or gives an empty one, the caller
    // keeps the zeroed rectangle and never a half-written result.
    RECT r{};
    if (!TaskbarButtonSource()(hwnd, &r) || r.right <= r.left || r.bottom <= r.top) return FALSE;
    *rect = r;
    return TRUE;
}

}  // namespace win
