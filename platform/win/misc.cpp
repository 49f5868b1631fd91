// The text clipboard and the monitor of the virtual screen.
#include <algorithm>
#include <map>
#include <memory>

#include "platform/sys/optional_entries.h"
#include "platform/win/internal.h"

namespace win {
namespace {

struct Clipboard {
    HWND openedBy = nullptr;
    bool open = false;
    HANDLE data = nullptr;  // the current text handle (owned)
    std::map<std::uintptr_t, std::unique_ptr<std::string>> texts;
    std::uintptr_t next = 0x3000;
    ClipboardBridge bridge;
};

Clipboard& Clip() {
    static Clipboard* c = new Clipboard;
    return *c;
}

const HMONITOR kMonitor = reinterpret_cast<HMONITOR>(std::uintptr_t{0x1001});

}  // namespace

HANDLE MakeClipboardText(const std::string& utf8) {
    Clipboard& c = Clip();
    std::uintptr_t id = c.next;
    c.next += 4;
    c.texts.emplace(id, std::make_unique<std::string>(utf8));
    return reinterpret_cast<HANDLE>(id);
}

const char* ClipboardTextOf(HANDLE data) {
    auto it = Clip().texts.find(reinterpret_cast<std::uintptr_t>(data));
    return it == Clip().texts.end() ? nullptr : it->second->c_str();
}

void SetClipboardBridge(ClipboardBridge bridge) { Clip().bridge = std::move(bridge); }

BOOL OpenClipboard(HWND owner) {
    Clipboard& c = Clip();
    if (c.open) return FALSE;
    if (owner && !IsWindow(owner)) return FALSE;
    c.open = true;
    c.openedBy = owner;
    return TRUE;
}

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
    if (c.data) c.texts.erase(reinterpret_cast<std::uintptr_t>(c.data));
    c.data = nullptr;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    Clipboard& c = Clip();
    if (!c.open || (format != CF_TEXT && format != CF_UNICODETEXT)) return nullptr;
    if (!ClipboardTextOf(data)) return nullptr;
    if (c.data && c.data != data) c.texts.erase(reinterpret_cast<std::uintptr_t>(c.data));
    c.data = data;
    if (c.bridge.publish) c.bridge.publish(ClipboardTextOf(data));
    return data;
}

HANDLE GetClipboardData(UINT format) {
    Clipboard& c = Clip();
    if (!c.open || (format != CF_TEXT && format != CF_UNICODETEXT)) return nullptr;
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
    return c.bridge.fetch && c.bridge.fetch(&text) ? TRUE : FALSE;
}

// ---- Monitors -----------------------------------------------------------------------------------------------

HMONITOR MonitorFromPoint(POINT pt, DWORD flags) {
    SIZE s = GetScreenSize();
    RECT r{0, 0, s.cx, s.cy};
    if (PtInRect(&r, pt) || flags != MONITOR_DEFAULTTONULL) return kMonitor;
    return nullptr;
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
    if (!rect) return nullptr;
    SIZE s = GetScreenSize();
    RECT scr{0, 0, s.cx, s.cy}, i;
    if (IntersectRect(&i, rect, &scr) || flags != MONITOR_DEFAULTTONULL) return kMonitor;
    return nullptr;
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    RECT r;
    if (!GetWindowRect(hwnd, &r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : kMonitor;
    return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
    if (monitor != kMonitor || !info || info->cbSize < sizeof(MONITORINFO)) return FALSE;
    SIZE s = GetScreenSize();
    info->rcMonitor = RECT{0, 0, s.cx, s.cy};
    info->rcWork = GetWorkArea();
    info->dwFlags = MONITORINFOF_PRIMARY;
    return TRUE;
}

// ---- UTF-16 text and window animation -------------------------------------------------------------------

namespace {

std::u16string ToUtf16(const std::string& s) {
    std::u16string out;
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = 0xFFFD;
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0) {
            ++i;
        } else {
            cp = extra == 0 ? c : extra == 1 ? (c & 0x1Fu) : extra == 2 ? (c & 0x0Fu) : (c & 0x07u);
            ++i;
            for (int k = 0; k < extra; ++k, ++i) {
                if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
                    cp = 0xFFFD;
                    break;
                }
                cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3Fu);
            }
        }
        if (cp > 0x10FFFF) cp = 0xFFFD;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

}  // namespace

int GetWindowTextLengthW(HWND hwnd) {
    if (!IsWindow(hwnd)) return 0;
    return static_cast<int>(ToUtf16(GetWindowTextString(hwnd)).size());
}

int GetWindowTextW(HWND hwnd, WCHAR* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (!IsWindow(hwnd)) return 0;
    std::u16string text = ToUtf16(GetWindowTextString(hwnd));
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
    // Never end on the first half of a surrogate pair.
    if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] < 0xDC00) --n;
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}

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
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return TRUE;
}

namespace {
const optional::Provider kAnimateWindow{"user32", "AnimateWindow", optional::AsFarProc(&AnimateWindow)};
}  // namespace

}  // namespace win
