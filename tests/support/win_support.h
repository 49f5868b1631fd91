// Test support for code that uses windows: a message spy, the test clock, input injection through
// the presenter's input path, pixel read-back of windows and of the virtual screen, and a fixture
// that leaves no windows behind. Header-only; the test program links qorvel_platform_win (and zlib
// for snapshots).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/surface_dc.h"
#include "platform/sys/clock.h"
#include "platform/win/presenter.h"
#include "platform/win/reset.h"
#include "platform/win/winuser.h"
#include "tests/support/png_writer.h"

namespace qorvel::test {

// ---- Names of messages for readable failures --------------------------------------------------------------
inline std::string MessageName(win::UINT m) {
    using namespace win;
    switch (m) {
        // clang-format off
#define QORVEL_MSG(x) \
    case x: return #x;
        QORVEL_MSG(WM_CREATE) QORVEL_MSG(WM_DESTROY) QORVEL_MSG(WM_MOVE) QORVEL_MSG(WM_SIZE) QORVEL_MSG(WM_ACTIVATE)
        QORVEL_MSG(WM_SETFOCUS) QORVEL_MSG(WM_KILLFOCUS) QORVEL_MSG(WM_ENABLE) QORVEL_MSG(WM_SETREDRAW)
        QORVEL_MSG(WM_SETTEXT) QORVEL_MSG(WM_GETTEXT) QORVEL_MSG(WM_GETTEXTLENGTH) QORVEL_MSG(WM_PAINT)
        QORVEL_MSG(WM_CLOSE) QORVEL_MSG(WM_QUIT) QORVEL_MSG(WM_ERASEBKGND) QORVEL_MSG(WM_SHOWWINDOW)
        QORVEL_MSG(WM_ACTIVATEAPP) QORVEL_MSG(WM_CANCELMODE) QORVEL_MSG(WM_SETCURSOR) QORVEL_MSG(WM_MOUSEACTIVATE)
        QORVEL_MSG(WM_GETMINMAXINFO) QORVEL_MSG(WM_WINDOWPOSCHANGING) QORVEL_MSG(WM_WINDOWPOSCHANGED)
        QORVEL_MSG(WM_STYLECHANGING) QORVEL_MSG(WM_STYLECHANGED) QORVEL_MSG(WM_NCCREATE) QORVEL_MSG(WM_NCDESTROY)
        QORVEL_MSG(WM_NCCALCSIZE) QORVEL_MSG(WM_NCHITTEST) QORVEL_MSG(WM_NCPAINT) QORVEL_MSG(WM_NCACTIVATE)
        QORVEL_MSG(WM_NCMOUSEMOVE) QORVEL_MSG(WM_NCLBUTTONDOWN) QORVEL_MSG(WM_NCLBUTTONUP)
        QORVEL_MSG(WM_NCLBUTTONDBLCLK) QORVEL_MSG(WM_KEYDOWN) QORVEL_MSG(WM_KEYUP) QORVEL_MSG(WM_CHAR)
        QORVEL_MSG(WM_SYSKEYDOWN) QORVEL_MSG(WM_SYSKEYUP) QORVEL_MSG(WM_SYSCHAR) QORVEL_MSG(WM_COMMAND)
        QORVEL_MSG(WM_SYSCOMMAND) QORVEL_MSG(WM_TIMER) QORVEL_MSG(WM_HSCROLL) QORVEL_MSG(WM_VSCROLL)
        QORVEL_MSG(WM_MOUSEMOVE) QORVEL_MSG(WM_LBUTTONDOWN) QORVEL_MSG(WM_LBUTTONUP) QORVEL_MSG(WM_LBUTTONDBLCLK)
        QORVEL_MSG(WM_RBUTTONDOWN) QORVEL_MSG(WM_RBUTTONUP) QORVEL_MSG(WM_MOUSEWHEEL) QORVEL_MSG(WM_PARENTNOTIFY)
        QORVEL_MSG(WM_SIZING) QORVEL_MSG(WM_CAPTURECHANGED) QORVEL_MSG(WM_MOVING) QORVEL_MSG(WM_ENTERSIZEMOVE)
        QORVEL_MSG(WM_EXITSIZEMOVE) QORVEL_MSG(WM_MOUSEHOVER) QORVEL_MSG(WM_MOUSELEAVE) QORVEL_MSG(WM_NCMOUSELEAVE)
        QORVEL_MSG(WM_PRINT) QORVEL_MSG(WM_PRINTCLIENT) QORVEL_MSG(WM_CONTEXTMENU)
#undef QORVEL_MSG
            // clang-format on
            default : {
            char buf[16];
            std::snprintf(buf, sizeof buf, "0x%04X", m);
            return buf;
        }
    }
}

inline std::string MessageNames(const std::vector<win::UINT>& list) {
    std::string s;
    for (win::UINT m : list) {
        if (!s.empty()) s += ", ";
        s += MessageName(m);
    }
    return s;
}

// A window procedure that leaves every message to the default one.
inline win::LRESULT PlainProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
    return win::DefWindowProc(h, m, w, l);
}

// ---- Message spy ------------------------------------------------------------------------------------------
struct SpiedMessage {
    win::HWND hwnd = nullptr;
    win::UINT message = 0;
    win::WPARAM wParam = 0;
    win::LPARAM lParam = 0;    // pointers in it are only valid during the call: see the copies below
    win::WINDOWPOS windowPos;  // copy for WM_WINDOWPOSCHANGING / WM_WINDOWPOSCHANGED (as sent)
};

// Records the messages that reach the procedures of watched windows (it subclasses them, so it
// sees what the window procedure sees). WatchNewWindows also catches windows as they are created,
// from their first message. On destruction the spy steps out of every chain it joined.
class MessageSpy {
public:
    MessageSpy() = default;
    ~MessageSpy() {
        if (hook_) win::UnhookWindowsHookEx(hook_);
        if (Current() == this) Current() = nullptr;
        for (auto& e : entries_) {
            if (win::IsWindow(e.hwnd) && win::GetWindowProc(e.hwnd) == e.mine)
                win::SetWindowProc(e.hwnd, e.old);
            win::RetireWndProc(e.mine, e.old);
        }
    }
    MessageSpy(const MessageSpy&) = delete;
    MessageSpy& operator=(const MessageSpy&) = delete;

    void Watch(win::HWND h) {
        if (!win::IsWindow(h)) return;
        Entry e;
        e.hwnd = h;
        e.old = win::GetWindowProc(h);
        win::WNDPROC old = e.old;
        e.mine = win::MakeWndProc([this, old](win::HWND w, win::UINT m, win::WPARAM wp, win::LPARAM lp) {
            if (!ignored_.count(m)) {
                SpiedMessage rec{w, m, wp, lp, {}};
                if ((m == win::WM_WINDOWPOSCHANGING || m == win::WM_WINDOWPOSCHANGED) && lp)
                    rec.windowPos = *reinterpret_cast<const win::WINDOWPOS*>(lp);
                log_.push_back(rec);
            }
            return win::CallWindowProc(old, w, m, wp, lp);
        });
        win::SetWindowProc(h, e.mine);
        entries_.push_back(e);
    }

    // Watches every window created from now on (through the creation hook).
    void WatchNewWindows() {
        if (hook_) return;
        Current() = this;
        hook_ = win::SetWindowsHookEx(win::WH_CBT, &MessageSpy::CbtHook, nullptr, 0);
    }

    void Ignore(std::initializer_list<win::UINT> messages) {
        ignored_.insert(messages.begin(), messages.end());
    }
    void Clear() { log_.clear(); }
    const std::vector<SpiedMessage>& Log() const { return log_; }

    // Message numbers in order (for one window, or all when h is null).
    std::vector<win::UINT> Messages(win::HWND h = nullptr) const {
        std::vector<win::UINT> r;
        for (const auto& m : log_)
            if (!h || m.hwnd == h) r.push_back(m.message);
        return r;
    }
    // Only messages from `wanted`, in order.
    std::vector<win::UINT> Only(std::initializer_list<win::UINT> wanted, win::HWND h = nullptr) const {
        std::set<win::UINT> w(wanted);
        std::vector<win::UINT> r;
        for (const auto& m : log_)
            if ((!h || m.hwnd == h) && w.count(m.message)) r.push_back(m.message);
        return r;
    }
    int Count(win::HWND h, win::UINT msg) const {
        return static_cast<int>(std::count_if(log_.begin(), log_.end(), [&](const SpiedMessage& m) {
            return m.hwnd == h && m.message == msg;
        }));
    }

private:
    struct Entry {
        win::HWND hwnd = nullptr;
        win::WNDPROC old;
        win::WNDPROC mine;
    };
    static MessageSpy*& Current() {
        static MessageSpy* s = nullptr;
        return s;
    }
    static win::LRESULT CbtHook(int code, win::WPARAM wp, win::LPARAM lp) {
        if (code == win::HCBT_CREATEWND && Current()) Current()->Watch(reinterpret_cast<win::HWND>(wp));
        return win::CallNextHookEx(nullptr, code, wp, lp);
    }

    std::vector<Entry> entries_;
    std::vector<SpiedMessage> log_;
    std::set<win::UINT> ignored_;
    win::HHOOK hook_ = nullptr;
};

// ---- Pumping and the test clock ---------------------------------------------------------------------------
inline void Pump() {
    win::loop::PumpPending();
}

// Replaces the clock while alive. Advance moves time forward in steps, stopping at each timer's due
// time and dispatching what is ready, so timers run in a fixed order.
class TestClock {
public:
    explicit TestClock(std::uint64_t start = 100000) : scoped_(start) {}
    std::uint64_t Now() { return scoped_.clock().NowMs(); }
    void Advance(std::uint64_t ms) {
        std::uint64_t target = Now() + ms;
        for (int guard = 0; guard < 1000000; ++guard) {
            std::uint64_t due = win::loop::NextTimerDueMs();
            if (!due || due > target) break;
            if (due > Now()) scoped_.clock().Set(due);
            Pump();
        }
        scoped_.clock().Set(target);
        Pump();
    }
    // Moves time forward without running the loop (for a step taken from inside the loop itself).
    void Move(std::uint64_t ms) { scoped_.clock().Advance(ms); }

private:
    win::clock::ScopedManualClock scoped_;
};

// ---- Input through the presenter's path -------------------------------------------------------------------
inline void MoveMouse(win::POINT screen) {
    win::presenter::MouseMove(screen);
    Pump();
}
inline void MouseDown(win::POINT screen, win::presenter::MouseButton b = win::presenter::MouseButton::Left) {
    win::presenter::MouseButtonEvent(b, true, screen);
    Pump();
}
inline void MouseUp(win::POINT screen, win::presenter::MouseButton b = win::presenter::MouseButton::Left) {
    win::presenter::MouseButtonEvent(b, false, screen);
    Pump();
}
inline void Click(win::POINT screen, win::presenter::MouseButton b = win::presenter::MouseButton::Left) {
    win::presenter::MouseButtonEvent(b, true, screen);
    win::presenter::MouseButtonEvent(b, false, screen);
    Pump();
}
inline void KeyDown(win::UINT vk) {
    win::presenter::Key(vk, true);
    Pump();
}
inline void KeyUp(win::UINT vk) {
    win::presenter::Key(vk, false);
    Pump();
}
inline void PressKey(win::UINT vk) {
    win::presenter::Key(vk, true);
    win::presenter::Key(vk, false);
    Pump();
}
inline void TypeText(const std::string& utf8) {
    win::presenter::TypeText(utf8);
    Pump();
}
// A point of a window's client area in screen coordinates.
inline win::POINT ClientPoint(win::HWND h, int x, int y) {
    win::POINT p{x, y};
    win::ClientToScreen(h, &p);
    return p;
}

// ---- Pixels -----------------------------------------------------------------------------------------------
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top row first
    win::COLORREF At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return win::CLR_INVALID;
        std::uint32_t p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x];
        return win::RGB(static_cast<win::BYTE>(p >> 16), static_cast<win::BYTE>(p >> 8),
                        static_cast<win::BYTE>(p));
    }
};

// The composed virtual screen.
inline Image CaptureScreen() {
    Image img;
    win::presenter::ComposeScreen(img.pixels, &img.width, &img.height);
    return img;
}

// The part of the composed virtual screen inside `area` (screen coordinates, clipped to the screen):
// the same pixels as CaptureScreen's there, without composing the rest of the screen.
inline Image CaptureScreenArea(win::RECT area) {
    Image img;
    win::presenter::ComposeScreenArea(area, img.pixels, &img.width, &img.height);
    return img;
}

inline win::COLORREF ScreenPixel(int x, int y) {
    return CaptureScreen().At(x, y);
}

// The pixels of a window (its whole window rectangle) as its top-level surface holds them, whatever
// covers it on the screen. CLR_INVALID outside the window or for hidden windows.
inline win::COLORREF WindowPixel(win::HWND h, int x, int y) {
    win::RECT wr;
    if (!win::GetWindowRect(h, &wr)) return win::CLR_INVALID;
    win::HWND top = win::GetAncestor(h, win::GA_ROOT);
    win::RECT tr;
    win::GetWindowRect(top, &tr);
    for (const auto& v : win::presenter::VisibleTopLevels()) {
        if (v.hwnd != top || !v.pixels) continue;
        int sx = wr.left - tr.left + x, sy = wr.top - tr.top + y;
        if (x < 0 || y < 0 || x >= wr.right - wr.left || y >= wr.bottom - wr.top) return win::CLR_INVALID;
        if (sx < 0 || sy < 0 || sx >= v.width || sy >= v.height) return win::CLR_INVALID;
        std::uint32_t p = v.pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(v.stride) + sx];
        return win::RGB(static_cast<win::BYTE>(p >> 16), static_cast<win::BYTE>(p >> 8),
                        static_cast<win::BYTE>(p));
    }
    return win::CLR_INVALID;
}

inline win::COLORREF ClientPixel(win::HWND h, int x, int y) {
    const win::POINT offset = win::GetClientOffset(h);
    return WindowPixel(h, offset.x + x, offset.y + y);
}

inline Image CaptureWindow(win::HWND h) {
    Image img;
    win::RECT wr;
    if (!win::GetWindowRect(h, &wr)) return img;
    img.width = wr.right - wr.left;
    img.height = wr.bottom - wr.top;
    // CLR_INVALID (as WindowPixel answers) where the top-level surface does not reach.
    img.pixels.assign(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height), 0xFFFFFFu);
    win::HWND top = win::GetAncestor(h, win::GA_ROOT);
    win::RECT tr;
    win::GetWindowRect(top, &tr);
    for (const auto& v : win::presenter::VisibleTopLevels()) {
        if (v.hwnd != top || !v.pixels) continue;
        const int dx = wr.left - tr.left, dy = wr.top - tr.top;
        for (int y = 0; y < img.height; ++y) {
            const int sy = dy + y;
            if (sy < 0 || sy >= v.height) continue;
            const std::uint32_t* source =
                v.pixels + static_cast<std::size_t>(sy) * static_cast<std::size_t>(v.stride);
            std::uint32_t* target =
                img.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width);
            for (int x = 0; x < img.width; ++x) {
                const int sx = dx + x;
                if (sx >= 0 && sx < v.width) target[x] = source[sx] & 0xFFFFFFu;
            }
        }
        break;
    }
    return img;
}

// Writes an image as <build>/test-snapshots/<name>.png and returns the path (empty on failure).
inline std::string SaveSnapshot(const std::string& name, const Image& img) {
#ifdef QORVEL_BINARY_DIR
    std::string dir = std::string(QORVEL_BINARY_DIR) + "/test-snapshots";
#else
    std::string dir = "test-snapshots";
#endif
    std::string mk = "mkdir -p '" + dir + "'";
    if (std::system(mk.c_str()) != 0) return std::string();
    std::string path = dir + "/" + name + ".png";
    return WritePng(path, img.pixels.data(), img.width, img.height) ? path : std::string();
}

// ---- Fixture ----------------------------------------------------------------------------------------------
// Every test starts with no windows, an idle queue, the default screen and no stray input state.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset() { win::ResetPlatformState(); }

    // Registers (or re-registers) a class for this test.
    static void RegisterTestClass(const char* name, win::WNDPROC proc, win::UINT style = 0,
                                  win::HBRUSH background = nullptr, int wndExtra = 0, int clsExtra = 0) {
        win::UnregisterClass(name, nullptr);
        win::WNDCLASSEX wc;
        wc.style = style;
        wc.lpfnWndProc = proc;
        wc.lpszClassName = name;
        wc.hbrBackground = background;
        wc.cbWndExtra = wndExtra;
        wc.cbClsExtra = clsExtra;
        wc.hCursor = win::LoadCursor(nullptr, win::IDC_ARROW);
        ASSERT_NE(win::RegisterClassEx(&wc), 0);
    }
};

}  // namespace qorvel::test
