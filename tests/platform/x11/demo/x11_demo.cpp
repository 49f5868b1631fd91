// A demonstration window for the X11 presenter (a test program, not part of the product): it
// shows the text typed into it and the last click, can be moved by its caption and closes from
// the window manager. Each input it receives is also written to standard output, one line each.
#include <cstdio>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"
#include "platform/x11/presenter_x11.h"

namespace {

using namespace win;

// Input handlers change the two variables below, print a line and invalidate the window; the next
// WM_PAINT rebuilds the whole picture from those variables, so no other handler draws. The program
// starts the presenter before it creates its window, then pumps messages until WM_DESTROY posts
// the quit message. Printed lines are flushed at once, since standard output into a pipe is
// buffered and a reader waiting for a line would otherwise not get it in time.
std::string g_typed;
// A negative x means there has been no click yet, which WM_PAINT shows as "none".
POINT g_click{-1, -1};

// Appends one code point in one, two or three bytes. The longest form holds 16 bits, so cp must
// not exceed 0xFFFF. For example 0x416 gives 0xC0 | 0x10 = 0xD0, then 0x80 | 0x16 = 0x96.
void AppendUtf8(std::string& s, UINT cp) {
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Drops the trailing continuation bytes (10xxxxxx) first and then the lead byte, so a backspace
// never leaves half a character: 61 D0 96 becomes 61. An empty string stays empty.
void PopLastCharacter(std::string& s) {
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
    if (!s.empty()) s.pop_back();
}

LRESULT DemoProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            RECT rc;
            GetClientRect(h, &rc);
            HBRUSH b = CreateSolidBrush(RGB(0xF0, 0xF4, 0xFA));
            FillRect(dc, &rc, b);
            DeleteObject(b);
            SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
            SetBkMode(dc, TRANSPARENT);
            std::string lines = "Type here: " + g_typed + "\nLast click: ";
            lines += g_click.x < 0 ? std::string("none")
                                   : std::to_string(g_click.x) + ", " + std::to_string(g_click.y);
            RECT tr{12, 12, rc.right - 12, rc.bottom - 12};
            DrawText(dc, lines.c_str(), -1, &tr, DT_LEFT);
            EndPaint(h, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN:
            g_click = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            std::printf("click %ld %ld\n", static_cast<long>(g_click.x), static_cast<long>(g_click.y));
            std::fflush(stdout);
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case WM_CHAR: {
            // Backspace arrives as a character too. Other control characters, such as Enter, leave
            // the text alone, yet the line is still printed.
            if (wp == '\b')
                PopLastCharacter(g_typed);
            else if (wp >= 0x20)
                AppendUtf8(g_typed, static_cast<UINT>(wp));
            std::printf("text %s\n", g_typed.c_str());
            std::fflush(stdout);
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        }
        case WM_EXITSIZEMOVE:
        case WM_MOVE: {
            RECT r;
            GetWindowRect(h, &r);
            std::printf("moved %ld %ld\n", static_cast<long>(r.left), static_cast<long>(r.top));
            std::fflush(stdout);
            break;
        }
        case WM_CLOSE:
            std::printf("close\n");
            std::fflush(stdout);
            // Default handling destroys the window, which brings WM_DESTROY and so ends the loop.
            break;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

int main() {
    x11::PresenterOptions options;
    options.programName = "qorvel-demo";
    if (!x11::StartPresenter(options)) {
        std::fprintf(stderr, "no X display: nothing to show\n");
        return 2;
    }
    WNDCLASSEX wc;
    wc.lpfnWndProc = WNDPROC(&DemoProc);
    wc.lpszClassName = "QorvelDemo";
    wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    RegisterClassEx(&wc);
    HWND h = CreateWindowEx(0, "QorvelDemo", "Qorvel X11 demo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80, 80, 420,
                            220, nullptr, nullptr, nullptr, nullptr);
    if (!h) return 1;
    x11::Sync();  // the X window exists from here on
    std::printf("window %lu\n", x11::XWindowOf(h));
    std::fflush(stdout);
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0)) {
        // This makes the WM_CHAR messages out of key presses; without it ordinary typing would add
        // no text.
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    x11::StopPresenter();
    // WM_QUIT carries the value given to PostQuitMessage, so a normal close exits with 0.
    return static_cast<int>(m.wParam);
}
