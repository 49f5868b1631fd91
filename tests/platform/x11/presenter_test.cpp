// The X11 presenter against a real X server (Xvfb): windows appear with their titles and pixels,
// take clicks and typed text from xdotool, close on the window manager's request, move from their
// own caption, share the clipboard with other programs and report the screen.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/controls/menu.h"
#include "platform/gdi/surface_dc.h"
#include "platform/x11/flush.h"
#include "tests/support/x11_fixture.h"

#include <X11/XKBlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>

namespace {

using namespace win;
using namespace qorvel::x11test;

constexpr COLORREF kClientColor = RGB(0x20, 0x80, 0xC0);
constexpr std::uint32_t kClientPixel = 0x2080C0;

struct Record {
    std::vector<POINT> clicks;         // client coordinates of WM_LBUTTONDOWN
    std::string typed;                 // WM_CHAR as UTF-8
    std::vector<UINT> keysDown;        // WM_KEYDOWN virtual keys
    std::vector<int> mouse;            // other buttons as their messages, wheel turns as their delta
    std::vector<std::string> pointer;  // left button and moves in order, as "move x,y", "down x,y", "up x,y"
    int closes = 0;
    int minimizes = 0;  // WM_SIZE with SIZE_MINIMIZED
    int textAsks = 0;   // WM_GETTEXT and WM_GETTEXTLENGTH
    COLORREF fill = kClientColor;
    RECT patch{};  // painted in `patchColor` when not empty
    COLORREF patchColor = 0;
    // The patch copied from an opaque 32-bit picture (alpha 255) rather than filled (alpha 0).
    bool patchOpaque = false;
};
Record g_rec;
// Runs on a right button's release in the test window (a context menu), when set.
void (*g_onRightUp)(HWND) = nullptr;

std::string Utf8(UINT cp) {
    std::string s;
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
    return s;
}

LRESULT TestProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            RECT rc;
            GetClientRect(h, &rc);
            HBRUSH b = CreateSolidBrush(g_rec.fill);
            FillRect(dc, &rc, b);
            DeleteObject(b);
            if (!IsRectEmpty(&g_rec.patch) && g_rec.patchOpaque) {
                const RECT& p = g_rec.patch;
                const int w = p.right - p.left, ph = p.bottom - p.top;
                BITMAPINFO bi{};
                bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
                bi.bmiHeader.biWidth = w;
                bi.bmiHeader.biHeight = -ph;
                bi.bmiHeader.biPlanes = 1;
                bi.bmiHeader.biBitCount = 32;
                void* bits = nullptr;
                HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
                const std::uint32_t px = 0xFF000000u |
                                         static_cast<std::uint32_t>(GetRValue(g_rec.patchColor)) << 16 |
                                         static_cast<std::uint32_t>(GetGValue(g_rec.patchColor)) << 8 |
                                         GetBValue(g_rec.patchColor);
                std::fill_n(static_cast<std::uint32_t*>(bits), static_cast<std::size_t>(w) * ph, px);
                HDC mem = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(mem, bmp);
                BitBlt(dc, p.left, p.top, w, ph, mem, 0, 0, SRCCOPY);
                SelectObject(mem, old);
                DeleteDC(mem);
                DeleteObject(bmp);
            } else if (!IsRectEmpty(&g_rec.patch)) {
                HBRUSH pb = CreateSolidBrush(g_rec.patchColor);
                FillRect(dc, &g_rec.patch, pb);
                DeleteObject(pb);
            }
            EndPaint(h, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN:
            g_rec.clicks.push_back(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            g_rec.pointer.push_back("down " + std::to_string(GET_X_LPARAM(lp)) + "," +
                                    std::to_string(GET_Y_LPARAM(lp)));
            return 0;
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE:
            g_rec.pointer.push_back((msg == WM_LBUTTONUP ? "up " : "move ") +
                                    std::to_string(GET_X_LPARAM(lp)) + "," +
                                    std::to_string(GET_Y_LPARAM(lp)));
            return 0;
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            g_rec.mouse.push_back(static_cast<int>(msg));
            return 0;
        case WM_RBUTTONUP:
            if (g_onRightUp) g_onRightUp(h);
            return 0;
        case WM_MOUSEWHEEL:
            g_rec.mouse.push_back(static_cast<SHORT>(HIWORD(wp)));
            return 0;
        case WM_CHAR:
            g_rec.typed += Utf8(static_cast<UINT>(wp));
            return 0;
        case WM_KEYDOWN:
            g_rec.keysDown.push_back(static_cast<UINT>(wp));
            return 0;
        case WM_CLOSE:
            ++g_rec.closes;
            break;
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            ++g_rec.textAsks;
            break;
        case WM_SIZE:
            if (wp == SIZE_MINIMIZED) ++g_rec.minimizes;
            break;
        default:
            break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

class PresenterTest : public OnScreenTest {
protected:
    // Each test starts the presenter itself, with the options it tries.
    PresenterTest() : OnScreenTest(ScreenOptions().WithoutPresenter()) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
        other_ = std::make_unique<OtherClient>();
        ASSERT_NE(other_->dpy(), nullptr);
        ::unsetenv("QORVEL_HEADLESS");
        g_rec = Record{};
        static bool registered = false;
        if (!registered) {
            WNDCLASSEX wc;
            wc.lpfnWndProc = WNDPROC(&TestProc);
            wc.lpszClassName = "QorvelX11Test";
            wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
            ASSERT_NE(RegisterClassEx(&wc), 0);
            registered = true;
        }
    }
    void TearDown() override {
        for (HWND h : windows_)
            if (IsWindow(h)) DestroyWindow(h);
        x11::Sync();
        x11::StopPresenter();
        other_.reset();
        OnScreenTest::TearDown();
    }
    bool Start(bool shm = true) {
        x11::PresenterOptions o;
        o.programName = "qorveltest";
        o.allowSharedMemory = shm;
        return x11::StartPresenter(o);
    }
    HWND Create(const char* title, DWORD style, RECT r, HWND owner = nullptr, DWORD ex = 0) {
        HWND h = CreateWindowEx(ex, "QorvelX11Test", title, style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, owner, nullptr, nullptr, nullptr);
        windows_.push_back(h);
        return h;
    }
    // Waits until the window is on the screen with its pixels.
    Window Shown(HWND h) {
        Window id = 0;
        bool ok = PumpUntil([&] {
            id = x11::XWindowOf(h);
            if (!id) return false;
            XWindowAttributes a;
            return XGetWindowAttributes(Other().dpy(), id, &a) && a.map_state == IsViewable;
        });
        EXPECT_TRUE(ok) << "the window was not mapped";
        // Under a compositing manager the screen is its composition, not the platform's: the
        // tests there wait on the window's own pixels.
        if (!x11::Facts().compositing) {
            EXPECT_TRUE(PumpUntilScreenShows(h)) << "the window's pixels did not reach the screen";
        }
        // A window activated on showing takes the X focus: its focus event is handled before the
        // test goes on, so it cannot come late and activate this window over a later one.
        if (ok && GetActiveWindow() == h) {
            EXPECT_TRUE(PumpUntil([&] {
                Window focus = 0;
                int revert = 0;
                XGetInputFocus(Other().dpy(), &focus, &revert);
                return focus == id;
            })) << "the window did not take the X focus";
            EXPECT_TRUE(Settled(id));
        }
        return id;
    }
    // Another client fills an area of our X window (window coordinates) with red.
    void ScribbleRed(Window id, RECT r) {
        GC gc = XCreateGC(Other().dpy(), id, 0, nullptr);
        XSetForeground(Other().dpy(), gc, 0xFF0000);
        XFillRectangle(Other().dpy(), id, gc, r.left, r.top, static_cast<unsigned>(r.right - r.left),
                       static_cast<unsigned>(r.bottom - r.top));
        XFreeGC(Other().dpy(), gc);
        XSync(Other().dpy(), False);
    }
    // The window's own surface as the platform painted it (0xRRGGBB).
    std::uint32_t SurfacePixel(HWND h, int x, int y) {
        for (const auto& v : presenter::VisibleTopLevels())
            if (v.hwnd == h)
                return v.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(v.stride) +
                                static_cast<std::size_t>(x)] &
                       0xFFFFFF;
        return 0xFFFFFFFF;
    }

    OtherClient& Other() { return *other_; }

    // Another client sends our X window a WM_PROTOCOLS message as a window manager does (`protocol`
    // names it; `extra` goes in its third word), and the server has handled it.
    void SendProtocol(Window id, const char* protocol, long extra = 0) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = id;
        e.xclient.message_type = Other().Intern("WM_PROTOCOLS");
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(Other().Intern(protocol));
        e.xclient.data.l[1] = CurrentTime;
        e.xclient.data.l[2] = extra;
        XSendEvent(Other().dpy(), id, False, NoEventMask, &e);
        XSync(Other().dpy(), False);
    }

    // Waits until the program has handled everything the X server sent it before now: the window
    // answers a ping (_NET_WM_PING, echoed to the root) only after the events before it, and one
    // more round dispatches what those events posted. The wait for "nothing more happens".
    bool Settled(Window id) {
        ::Display* o = Other().dpy();
        const Window root = DefaultRootWindow(o);
        const long marker = 0x7E570000L + ++pings_;
        XWindowAttributes rootAttributes{};
        XGetWindowAttributes(o, root, &rootAttributes);
        XSelectInput(o, root, rootAttributes.your_event_mask | SubstructureNotifyMask);
        SendProtocol(id, "_NET_WM_PING", marker);
        const bool answered = PumpUntil([&] {
            XEvent r{};
            while (XCheckTypedWindowEvent(o, root, ClientMessage, &r))
                if (r.xclient.data.l[2] == marker) return true;
            return false;
        });
        XSelectInput(o, root, rootAttributes.your_event_mask);
        PumpOnce();
        return answered;
    }

    // An 80x60 layered window with per-pixel alpha (UpdateLayeredWindow): its top 20 rows fully
    // transparent, the rest premultiplied half red (kHalfRed).
    static constexpr std::uint32_t kHalfRed = 0x80400000u;
    HWND LayeredWithAlpha(const char* title, POINT at) {
        HWND h = Create(title, WS_POPUP | WS_VISIBLE, RECT{at.x, at.y, at.x + 80, at.y + 60}, nullptr,
                        WS_EX_LAYERED);
        return GiveHalfRed(h, at, 255) ? h : nullptr;
    }
    // A blue 200x150 window at (100, 100) and over it, at `at`, a layered window as above, both on
    // the screen (the layered one returned).
    HWND FadeOverBlue(POINT at) {
        g_rec.patch = RECT{0, 0, 200, 150};
        g_rec.patchColor = RGB(0, 0, 0xFF);
        HWND below = Create("Below", WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 250});
        Shown(below);
        HWND fade = LayeredWithAlpha("Fade", at);
        if (fade != nullptr) Shown(fade);
        return fade;
    }
    // Premultiplied half red at constant alpha ca over that blue: each channel
    // (own x ca + 127) / 255 + (below x (255 - (128 x ca + 127) / 255) + 127) / 255.
    static std::uint32_t HalfRedOverBlue(unsigned ca) {
        const unsigned keep = 255 - (0x80 * ca + 127) / 255;
        const unsigned red = (0x40 * ca + 127) / 255, blue = (0xFF * keep + 127) / 255;
        return static_cast<std::uint32_t>(red << 16 | blue);
    }
    // Gives the layered window its picture (as above) at `at` with a constant alpha, as each frame
    // of a fade does.
    static bool GiveHalfRed(HWND h, POINT at, BYTE constantAlpha) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = 80;
        bi.bmiHeader.biHeight = -60;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!dib) return false;
        auto* px = static_cast<std::uint32_t*>(bits);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x) px[y * 80 + x] = y < 20 ? 0u : kHalfRed;
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, dib);
        POINT src{0, 0};
        SIZE size{80, 60};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
        BOOL ok = UpdateLayeredWindow(h, nullptr, &at, &size, mem, &src, 0, &blend, ULW_ALPHA);
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(dib);
        return ok != FALSE;
    }

    std::unique_ptr<OtherClient> other_;
    std::vector<HWND> windows_;
    long pings_ = 0;
};

// One round of a loop that translates keys into characters itself.
void TranslatingRound() {
    x11::Sync();
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    x11::WaitForEvents(10);
}

// Drags from `grab` (screen) by `delta` with the left button, the pointer jiggled at the target
// until `arrived` holds (a window manager takes the pointer over only once it has seen the press).
bool DragBy(POINT grab, POINT delta, const std::function<bool()>& arrived) {
    if (RunTool({"xdotool", "mousemove", std::to_string(grab.x), std::to_string(grab.y), "mousedown", "1"})
            .exitCode != 0)
        return false;
    POINT to{grab.x + delta.x, grab.y + delta.y};
    bool ok = PumpUntil(
        [&] {
            RunTool({"xdotool", "mousemove", std::to_string(to.x + 1), std::to_string(to.y + 1), "mousemove",
                     std::to_string(to.x), std::to_string(to.y)});
            return arrived();
        },
        10000);
    return RunTool({"xdotool", "mouseup", "1"}).exitCode == 0 && ok;
}

// Every pixel of the window on the screen is the pixel the platform painted, frame included, with
// shared memory and without it.
class PresenterPixelsTest : public PresenterTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PresenterPixelsTest, WindowShowsItsTitleClassAndWholeImage) {
    ASSERT_TRUE(Start(GetParam()));
    EXPECT_EQ(x11::Facts().sharedMemory, GetParam());
    HWND h = Create("Окно Qorvel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{40, 50, 340, 250});
    Window id = Shown(h);
    ASSERT_NE(id, 0u);

    ToolResult found = RunTool({"xdotool", "search", "--name", "Окно Qorvel"});
    EXPECT_NE(found.out.find(std::to_string(id)), std::string::npos) << found.out;
    EXPECT_EQ(Other().StringProperty(id, "_NET_WM_NAME", "UTF8_STRING"), "Окно Qorvel");
    XClassHint cls{};
    ASSERT_TRUE(XGetClassHint(Other().dpy(), id, &cls));
    EXPECT_STREQ(cls.res_name, "qorveltest");
    EXPECT_STREQ(cls.res_class, "Qorveltest");
    XFree(cls.res_name);
    XFree(cls.res_class);
    std::vector<long> motif = Other().LongProperty(id, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3u);
    EXPECT_EQ(motif[0] & 2, 2) << "decorations are described";
    EXPECT_EQ(motif[2], 0) << "no decorations";

    RECT geo;
    ASSERT_TRUE(Other().Geometry(id, &geo));
    EXPECT_EQ(geo, (RECT{40, 50, 340, 250}));
    Screenshot shot;
    ASSERT_TRUE(TakeScreenshot(&shot));
    RECT client;
    GetClientRect(h, &client);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    EXPECT_EQ(shot.At(origin.x + client.right / 2, origin.y + client.bottom / 2), kClientPixel);
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            if (shot.At(40 + x, 50 + y) != SurfacePixel(h, x, y)) ++wrong;
    EXPECT_EQ(wrong, 0) << "pixels differ from the window's image";
}

INSTANTIATE_TEST_SUITE_P(SharedMemory, PresenterPixelsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "Shm" : "PutImage";
                         });

// A repaint sends its own area only: what another client drew elsewhere on the window stays.
TEST_F(PresenterTest, RepaintSendsOnlyTheChangedArea) {
    ASSERT_TRUE(Start());
    HWND h = Create("Partial", WS_POPUP | WS_VISIBLE, RECT{10, 10, 210, 160});
    Window id = Shown(h);
    ASSERT_NE(id, 0u);
    // Another client scribbles red over the bottom right corner of our window.
    ScribbleRed(id, RECT{150, 100, 190, 140});
    // The program repaints a patch at the top left.
    g_rec.patch = RECT{5, 5, 45, 35};
    g_rec.patchColor = RGB(0, 0xFF, 0);
    InvalidateRect(h, &g_rec.patch, FALSE);
    Screenshot shot;
    ASSERT_TRUE(PumpUntil([&] { return TakeScreenshot(&shot) && shot.At(10 + 20, 10 + 20) == 0x00FF00; }));
    EXPECT_EQ(shot.At(10 + 4, 10 + 4), kClientPixel) << "outside the patch";
    EXPECT_EQ(shot.At(10 + 160, 10 + 110), 0xFF0000u) << "the untouched area was sent again";
    // An exposure of that area brings the window's own pixels back.
    XClearArea(Other().dpy(), id, 150, 100, 40, 40, True);
    XSync(Other().dpy(), False);
    ASSERT_TRUE(
        PumpUntil([&] { return TakeScreenshot(&shot) && shot.At(10 + 160, 10 + 110) == kClientPixel; }));
}

// A repaint that changes only the alpha byte of pixels sends nothing (a window of the screen's
// depth shows no alpha); a change of colour there afterwards is sent.
TEST_F(PresenterTest, RepaintChangingOnlyAlphaSendsNothing) {
    ASSERT_TRUE(Start());
    HWND h = Create("Alpha", WS_POPUP | WS_VISIBLE, RECT{10, 10, 210, 160});
    Window id = Shown(h);
    ASSERT_NE(id, 0u);
    // Another client scribbles red where the program repaints its own colour, opaque this time.
    ScribbleRed(id, RECT{5, 5, 45, 35});
    g_rec.patch = RECT{5, 5, 45, 35};
    g_rec.patchColor = kClientColor;
    g_rec.patchOpaque = true;
    InvalidateRect(h, &g_rec.patch, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return GetUpdateRect(h, nullptr, FALSE) == 0; }));
    x11::Sync();
    x11::RoundTrip();
    Screenshot shot;
    ASSERT_TRUE(TakeScreenshot(&shot));
    EXPECT_EQ(shot.At(10 + 20, 10 + 20), 0xFF0000u) << "pixels whose alpha alone changed were sent again";
    // The image kept the old alpha: a real change of the same pixels still goes out.
    g_rec.patchColor = RGB(0, 0xFF, 0);
    InvalidateRect(h, &g_rec.patch, FALSE);
    EXPECT_TRUE(PumpUntil([&] { return TakeScreenshot(&shot) && shot.At(10 + 20, 10 + 20) == 0x00FF00u; }));
}

// A window procedure that keeps its text itself and never lets the platform store it.
std::string g_ownText;
WNDPROC g_baseProc;
LRESULT OwnTextProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_SETTEXT:
            g_ownText = lp ? reinterpret_cast<LPCSTR>(lp) : "";
            return TRUE;
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(g_ownText.size());
        case WM_GETTEXT: {
            if (wp == 0) return 0;
            const std::size_t n = std::min(g_ownText.size(), static_cast<std::size_t>(wp) - 1);
            std::memcpy(reinterpret_cast<LPSTR>(lp), g_ownText.data(), n);
            reinterpret_cast<LPSTR>(lp)[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        default:
            return CallWindowProc(g_baseProc, h, msg, wp, lp);
    }
}

// The X window's title follows the window's text however it changes, and is not asked for again
// while the window only repaints.
TEST_F(PresenterTest, TitleFollowsTheTextAndIsNotAskedForOnRepaints) {
    ASSERT_TRUE(Start());
    HWND h = Create("Первый", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{20, 20, 260, 180});
    HWND other = Create("Другое", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{300, 20, 500, 180});
    Window id = Shown(h);
    ASSERT_NE(id, 0u);
    ASSERT_NE(Shown(other), 0u);
    auto shows = [&](const std::string& title) {
        return PumpUntil([&] { return Other().StringProperty(id, "_NET_WM_NAME", "UTF8_STRING") == title; });
    };
    ASSERT_TRUE(shows("Первый"));

    // Repaints of both windows, and a move: the texts are not asked for.
    g_rec.textAsks = 0;
    Screenshot shot;
    for (COLORREF fill : {RGB(0, 0xFF, 0), RGB(0, 0, 0xFF)}) {
        g_rec.fill = fill;
        InvalidateRect(h, nullptr, FALSE);
        InvalidateRect(other, nullptr, FALSE);
        SetWindowPos(other, nullptr, 310, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        const std::uint32_t want = (GetRValue(fill) << 16) | (GetGValue(fill) << 8) | GetBValue(fill);
        ASSERT_TRUE(PumpUntil([&] { return TakeScreenshot(&shot) && shot.At(20 + 120, 20 + 100) == want; }));
    }
    EXPECT_EQ(g_rec.textAsks, 0);

    // Each way a text changes reaches the X window.
    SetWindowText(h, "Второй");
    EXPECT_TRUE(shows("Второй")) << "SetWindowText";
    SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Третий"));
    EXPECT_TRUE(shows("Третий")) << "WM_SETTEXT sent to the window";
    g_baseProc = WNDPROC(SetWindowLongPtr(h, GWLP_WNDPROC, static_cast<LONG_PTR>(WNDPROC(&OwnTextProc))));
    SetWindowText(h, "Свой");
    EXPECT_TRUE(shows("Свой")) << "a procedure that keeps its text";
    SetWindowLongPtr(h, GWLP_WNDPROC, static_cast<LONG_PTR>(g_baseProc));
}

// A window's pixels go out with its map, without waiting for the server to ask for them, and so
// do the changes it paints until the server reports it mapped: a window repainted while hidden
// shows its new pixels, and only those, each time it is shown again.
TEST_F(PresenterTest, WindowRepaintedWhileHiddenShowsItsNewPixelsWhenShownAgain) {
    ASSERT_TRUE(Start());
    HWND h = Create("Again", WS_POPUP | WS_VISIBLE, RECT{30, 30, 230, 180});
    const Window id = Shown(h);
    ASSERT_NE(id, 0u);
    auto mapState = [&] {
        XWindowAttributes a;
        return XGetWindowAttributes(Other().dpy(), id, &a) ? a.map_state : -1;
    };
    const COLORREF colours[] = {RGB(0, 0x80, 0), RGB(0x80, 0, 0x80), RGB(0x20, 0x40, 0x60)};
    for (const COLORREF colour : colours) {
        SCOPED_TRACE(colour);
        ShowWindow(h, SW_HIDE);
        ASSERT_TRUE(PumpUntil([&] { return mapState() == IsUnmapped; }));
        g_rec.fill = colour;
        InvalidateRect(h, nullptr, FALSE);
        ShowWindow(h, SW_SHOW);
        // Repainted once more right after the show, before the server can have answered the map.
        InvalidateRect(h, nullptr, FALSE);
        const std::uint32_t want = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
        Screenshot shot;
        ASSERT_TRUE(PumpUntil([&] { return TakeScreenshot(&shot) && shot.At(30 + 100, 30 + 75) == want; }))
            << std::hex << shot.At(30 + 100, 30 + 75);
        EXPECT_TRUE(PumpUntilScreenShows(h));
    }
}

// A window that only moves sends nothing of its own (the server moves its pixels along), and one
// painted while partly off the screen shows what was painted there once it is back.
TEST_F(PresenterTest, MovedWindowSendsOnlyWhatWasPaintedMeanwhile) {
    ASSERT_TRUE(Start());
    HWND h = Create("Moving", WS_POPUP | WS_VISIBLE, RECT{10, 10, 210, 160});
    Window id = Shown(h);
    ASSERT_NE(id, 0u);
    // Another client scribbles red over the bottom right corner of our window.
    ScribbleRed(id, RECT{150, 100, 190, 140});
    SetWindowPos(h, nullptr, 30, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Screenshot shot;
    // The part the move uncovered on the server comes from the program; the scribble moved along.
    EXPECT_TRUE(PumpUntil([&] {
        return TakeScreenshot(&shot) && shot.At(30 + 195, 20 + 145) == kClientPixel;
    })) << std::hex
        << shot.At(30 + 195, 20 + 145);
    EXPECT_EQ(shot.At(30 + 160, 20 + 110), 0xFF0000u) << "the moved window was sent again";

    // Partly off the screen the window is painted anew, and comes back.
    const SIZE screen = GetScreenSize();
    SetWindowPos(h, nullptr, screen.cx - 100, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(PumpUntilScreenShows(h));
    g_rec.fill = RGB(0, 0xFF, 0);
    InvalidateRect(h, nullptr, FALSE);
    EXPECT_TRUE(PumpUntil([&] { return TakeScreenshot(&shot) && shot.At(screen.cx - 50, 50) == 0x00FF00u; }));
    SetWindowPos(h, nullptr, 30, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(PumpUntilScreenShows(h)) << "the part painted off the screen did not come";
    EXPECT_TRUE(TakeScreenshot(&shot));
    EXPECT_EQ(shot.At(30 + 195, 20 + 145), 0x00FF00u);
}

TEST_F(PresenterTest, ClickAndTypedTextReachTheWindow) {
    ASSERT_TRUE(Start());
    HWND h = Create("Typing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 400, 300});
    const Window id = Shown(h);
    ASSERT_NE(id, 0u);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    ToolResult click = RunTool(
        {"xdotool", "mousemove", std::to_string(origin.x + 25), std::to_string(origin.y + 30), "click", "1"});
    ASSERT_EQ(click.exitCode, 0);
    ASSERT_TRUE(PumpUntil([] { return !g_rec.clicks.empty(); }));
    EXPECT_EQ(g_rec.clicks[0].x, 25);
    EXPECT_EQ(g_rec.clicks[0].y, 30);
    EXPECT_EQ(GetActiveWindow(), h);
    ASSERT_EQ(RunTool({"xdotool", "click", "3", "click", "2", "click", "4", "click", "5"}).exitCode, 0);
    ASSERT_TRUE(PumpUntil([] { return g_rec.mouse.size() >= 4; }));
    EXPECT_EQ(g_rec.mouse, (std::vector<int>{static_cast<int>(WM_RBUTTONDOWN),
                                             static_cast<int>(WM_MBUTTONDOWN), WHEEL_DELTA, -WHEEL_DELTA}));

    // A layout that holds the Cyrillic letters, as a Russian user's has: xdotool then types them
    // with their own keys instead of remapping a spare key for each, which a loaded machine can race.
    ASSERT_EQ(RunTool({"setxkbmap", "-layout", "us,ru"}).exitCode, 0);
    const std::string text = "Ab1! Привет, мир";
    ToolResult type = RunTool({"xdotool", "type", "--delay", "40", text});
    ASSERT_EQ(type.exitCode, 0);
    ASSERT_TRUE(PumpUntil([&] { return g_rec.typed.size() >= text.size(); }));
    ASSERT_TRUE(Settled(id));
    EXPECT_EQ(g_rec.typed, text) << "each character once, Latin and Cyrillic";
    EXPECT_NE(std::find(g_rec.keysDown.begin(), g_rec.keysDown.end(), UINT{'A'}), g_rec.keysDown.end());
    EXPECT_NE(std::find(g_rec.keysDown.begin(), g_rec.keysDown.end(), VK_SHIFT), g_rec.keysDown.end());

    g_rec.keysDown.clear();
    ASSERT_EQ(RunTool({"xdotool", "key", "Left", "BackSpace"}).exitCode, 0);
    ASSERT_TRUE(PumpUntil([] { return g_rec.keysDown.size() >= 2; }));
    EXPECT_EQ(g_rec.keysDown, (std::vector<UINT>{VK_LEFT, VK_BACK}));
    ASSERT_TRUE(Settled(id));
    EXPECT_EQ(g_rec.typed, text + "\b") << "Left types nothing, BackSpace its control character";
}

// The input method opens after the first window: a window made before it still gets its input
// context, so a compose sequence typed into it arrives as the one composed character.
TEST_F(PresenterTest, ComposeSequenceReachesAWindowMadeBeforeTheInputMethod) {
    ASSERT_TRUE(Start());
    HWND h = Create("Composing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 400, 300});
    ASSERT_NE(Shown(h), 0u);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(origin.x + 25), std::to_string(origin.y + 30),
                       "click", "1"})
                  .exitCode,
              0);
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == h; }));
    ASSERT_EQ(RunTool({"setxkbmap", "-layout", "us", "-option", "compose:ralt"}).exitCode, 0);
    ASSERT_EQ(RunTool({"xdotool", "key", "--delay", "40", "Multi_key", "apostrophe", "e", "x"}).exitCode, 0);
    ASSERT_TRUE(PumpUntil([] { return g_rec.typed.find('x') != std::string::npos; }));
    EXPECT_EQ(g_rec.typed, "\u00e9x") << "the sequence makes one character, its keys none of their own";
}

// Input that piles up while the program is busy keeps its order: the moves of a run are merged, but
// a move after a press stays after it, and a quick click between two moves (press and release with
// no move between them) keeps its place: neither button is lost and the pointer ends where it went.
TEST_F(PresenterTest, InputThatPilesUpKeepsItsOrder) {
    ASSERT_TRUE(Start());
    HWND h = Create("Busy", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 400, 300});
    ASSERT_NE(Shown(h), 0u);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    struct Case {
        const char* name;
        // xdotool commands; "mousemove" takes client coordinates.
        std::vector<std::string> gesture;
        // What the window sees, a run of equal moves counted once.
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {"drag",
         {"mousemove", "20", "20", "mousedown", "1", "mousemove", "60", "40", "mousemove", "90", "50",
          "mouseup", "1"},
         {"move 20,20", "down 20,20", "move 90,50", "up 90,50"}},
        {"quick click between moves",
         {"mousemove", "30", "30", "click", "1", "mousemove", "120", "70"},
         {"move 30,30", "down 30,30", "up 30,30", "move 120,70"}},
        {"two quick clicks",
         {"mousemove", "40", "40", "click", "1", "mousemove", "80", "60", "click", "1", "mousemove", "150",
          "90"},
         {"move 40,40", "down 40,40", "up 40,40", "move 80,60", "down 80,60", "up 80,60", "move 150,90"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv = {"xdotool"};
        for (std::size_t i = 0; i < c.gesture.size(); ++i) {
            argv.push_back(c.gesture[i]);
            if (c.gesture[i] != "mousemove") continue;
            argv.push_back(std::to_string(origin.x + std::stoi(c.gesture[i + 1])));
            argv.push_back(std::to_string(origin.y + std::stoi(c.gesture[i + 2])));
            i += 2;
        }
        g_rec.pointer.clear();
        // The whole gesture reaches the server while the program serves nothing.
        const pid_t tool = StartProgram(argv);
        ASSERT_GT(tool, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(tool, &status, 0), tool);
        const std::string last = c.seen.back();
        ASSERT_TRUE(PumpUntil([&] { return !g_rec.pointer.empty() && g_rec.pointer.back() == last; }))
            << ::testing::PrintToString(g_rec.pointer);
        std::vector<std::string> got;
        for (const std::string& p : g_rec.pointer)
            if (got.empty() || p != got.back() || p.rfind("move", 0) != 0) got.push_back(p);
        EXPECT_EQ(got, c.seen) << ::testing::PrintToString(g_rec.pointer);
    }
}

// The window manager's close request is the close button: WM_CLOSE, and a disabled window stays.
TEST_F(PresenterTest, CloseRequestFromTheWindowManagerClosesTheWindow) {
    ASSERT_TRUE(Start());
    HWND h = Create("Closing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{20, 20, 220, 170});
    Window id = Shown(h);
    ASSERT_NE(id, 0u);
    std::vector<long> protocols;
    Atom* list = nullptr;
    int count = 0;
    ASSERT_TRUE(XGetWMProtocols(Other().dpy(), id, &list, &count));
    Atom del = Other().Intern("WM_DELETE_WINDOW");
    EXPECT_NE(std::find(list, list + count, del), list + count);
    XFree(list);
    auto sendClose = [&] { SendProtocol(id, "WM_DELETE_WINDOW"); };
    EnableWindow(h, FALSE);
    sendClose();
    ASSERT_TRUE(Settled(id));
    EXPECT_EQ(g_rec.closes, 0) << "a disabled window does not close";
    EXPECT_TRUE(IsWindow(h));
    EnableWindow(h, TRUE);
    sendClose();
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(h); }));
    EXPECT_EQ(g_rec.closes, 1);
    EXPECT_TRUE(PumpUntil([&] { return x11::XWindowOf(h) == 0; }));
    ToolResult found = RunTool({"xdotool", "search", "--name", "Closing"});
    EXPECT_EQ(found.out.find(std::to_string(id)), std::string::npos);
}

// Without a window manager the platform's own move loop moves the window from its caption.
TEST_F(PresenterTest, DraggingTheCaptionMovesTheWindow) {
    ASSERT_TRUE(Start());
    HWND h = Create("Moving", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{50, 50, 350, 250});
    Window id = Shown(h);
    ASSERT_NE(id, 0u);
    EXPECT_FALSE(x11::Facts().moveResizeByWm);
    POINT grab{150, 50 + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
    ASSERT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(grab.x, grab.y)), HTCAPTION);
    ToolResult drag = RunTool({"xdotool", "mousemove", std::to_string(grab.x), std::to_string(grab.y),
                               "mousedown", "1", "sleep", "0.1", "mousemove", std::to_string(grab.x + 60),
                               std::to_string(grab.y + 40), "sleep", "0.1", "mouseup", "1"});
    ASSERT_EQ(drag.exitCode, 0);
    RECT r{};
    ASSERT_TRUE(PumpUntil([&] {
        GetWindowRect(h, &r);
        return r.left == 110 && r.top == 90;
    })) << r.left
        << "," << r.top;
    RECT geo{};
    EXPECT_TRUE(PumpUntil([&] { return Other().Geometry(id, &geo) && geo == RECT{110, 90, 410, 290}; }));
}

// A window manager that follows the desktop conventions moves and sizes our windows itself.
TEST_F(PresenterTest, CaptionDragIsHandedToTheWindowManager) {
    // A minimal window manager in the other connection: it maps what asks to be mapped and records
    // move requests.
    ::Display* wm = Other().dpy();
    Window root = DefaultRootWindow(wm);
    Window check = XCreateSimpleWindow(wm, root, 0, 0, 1, 1, 0, 0, 0);
    Atom supported[2] = {Other().Intern("_NET_WM_MOVERESIZE"), Other().Intern("_NET_SUPPORTING_WM_CHECK")};
    XChangeProperty(wm, root, Other().Intern("_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(supported), 2);
    XChangeProperty(wm, root, Other().Intern("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&check), 1);
    XSelectInput(wm, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(wm, False);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(x11::Facts().moveResizeByWm);
    HWND h = Create("Managed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{50, 50, 350, 250});
    long moveDirection = -1, moveX = -1, moveY = -1;
    auto serveWm = [&] {
        while (XPending(wm)) {
            XEvent e;
            XNextEvent(wm, &e);
            if (e.type == MapRequest) XMapWindow(wm, e.xmaprequest.window);
            if (e.type == ConfigureRequest) {
                XWindowChanges c{};
                c.x = e.xconfigurerequest.x;
                c.y = e.xconfigurerequest.y;
                c.width = e.xconfigurerequest.width;
                c.height = e.xconfigurerequest.height;
                XConfigureWindow(
                    wm, e.xconfigurerequest.window,
                    static_cast<unsigned>(e.xconfigurerequest.value_mask & (CWX | CWY | CWWidth | CWHeight)),
                    &c);
            }
            if (e.type == ClientMessage && e.xclient.message_type == Other().Intern("_NET_WM_MOVERESIZE")) {
                moveX = e.xclient.data.l[0];
                moveY = e.xclient.data.l[1];
                moveDirection = e.xclient.data.l[2];
            }
        }
        XSync(wm, False);
    };
    Window id = 0;
    ASSERT_TRUE(PumpUntil([&] {
        serveWm();
        id = x11::XWindowOf(h);
        XWindowAttributes a;
        return id && XGetWindowAttributes(wm, id, &a) && a.map_state == IsViewable;
    }));
    struct Case {
        POINT at;
        long direction;
    };
    RECT wr;
    GetWindowRect(h, &wr);
    const Case cases[] = {
        {POINT{150, 50 + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2},
         8},                                      // caption: move
        {POINT{wr.right - 2, wr.bottom - 2}, 4},  // bottom right corner
        {POINT{wr.left + 1, 150}, 7},             // left border
    };
    for (const Case& c : cases) {
        moveDirection = -1;
        ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(c.at.x), std::to_string(c.at.y),
                           "mousedown", "1"})
                      .exitCode,
                  0);
        EXPECT_TRUE(PumpUntil(
            [&] {
                serveWm();
                return moveDirection >= 0;
            },
            3000));
        EXPECT_EQ(moveDirection, c.direction);
        EXPECT_EQ(moveX, c.at.x);
        EXPECT_EQ(moveY, c.at.y);
        ASSERT_EQ(RunTool({"xdotool", "mouseup", "1"}).exitCode, 0);
        PumpUntil(
            [&] {
                serveWm();
                return false;
            },
            50);
        EXPECT_FALSE(GetAsyncKeyState(VK_LBUTTON) & 0x8000) << "the platform saw the button go up";
    }
    // The window manager moves the window: the platform follows.
    XMoveWindow(wm, id, 200, 120);
    XSync(wm, False);
    RECT r{};
    EXPECT_TRUE(PumpUntil([&] {
        serveWm();
        GetWindowRect(h, &r);
        return r.left == 200 && r.top == 120;
    })) << r.left
        << "," << r.top;
    XSelectInput(wm, root, NoEventMask);
    XDestroyWindow(wm, check);
    XSync(wm, False);
}

// Under a real window manager: a window already shown when the manager starts stays shown when the
// manager takes it in; a new window appears undecorated where the platform put it; a drag on our own
// caption moves it through the manager; minimizing, restoring and closing from the manager reach
// the platform.
TEST_F(PresenterTest, RealWindowManagerManagesOurWindows) {
    if (!WindowManager::Available()) GTEST_SKIP() << "openbox is not installed";
    ASSERT_TRUE(Start());
    ::Display* o = Other().dpy();
    auto viewable = [&](Window id) {
        XWindowAttributes a;
        return XGetWindowAttributes(o, id, &a) && a.map_state == IsViewable;
    };
    auto framed = [&](Window id) {
        Window rootRet = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(o, id, &rootRet, &parent, &children, &n)) return false;
        if (children) XFree(children);
        return parent != rootRet;
    };
    HWND early = Create("Early", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{420, 320, 620, 470});
    Window earlyId = Shown(early);
    ASSERT_NE(earlyId, 0u);
    WindowManager wm;
    ASSERT_TRUE(wm.Start()) << "openbox did not start";
    EXPECT_TRUE(PumpUntil([&] { return framed(earlyId) && viewable(earlyId); }));
    EXPECT_TRUE(PumpUntil([] { return x11::Facts().moveResizeByWm; }));
    // Taking a shown window in unmaps and maps it again: that is no minimizing.
    ASSERT_TRUE(Settled(earlyId));
    EXPECT_FALSE(IsIconic(early));
    EXPECT_EQ(g_rec.minimizes, 0);
    EXPECT_TRUE(IsWindowVisible(early));
    DestroyWindow(early);

    HWND h = Create("Managed by openbox", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{60, 40, 360, 240});
    Window id = 0;
    ASSERT_TRUE(PumpUntil([&] { return (id = x11::XWindowOf(h)) != 0 && framed(id) && viewable(id); }));
    RECT geo{};
    EXPECT_TRUE(PumpUntil([&] {
        return Other().Geometry(id, &geo) && geo == RECT{60, 40, 360, 240};
    })) << geo.left
        << "," << geo.top;
    ToolResult found = RunTool({"xdotool", "search", "--name", "^Managed by openbox$"});
    EXPECT_NE(found.out.find(std::to_string(id)), std::string::npos) << found.out;
    Screenshot shot;
    RECT client;
    GetClientRect(h, &client);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    EXPECT_TRUE(PumpUntil([&] {
        return TakeScreenshot(&shot) &&
               shot.At(origin.x + client.right / 2, origin.y + client.bottom / 2) == kClientPixel &&
               shot.At(60 + 1, 40 + 1) == SurfacePixel(h, 1, 1) &&
               shot.At(60 + 150, 40 + 5) == SurfacePixel(h, 150, 5);
    })) << "our own frame, no decorations of the manager";

    // The caption drag: the manager moves the window, and the platform follows while it moves.
    POINT grab{210, 40 + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
    ASSERT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(grab.x, grab.y)), HTCAPTION);
    RECT r{};
    EXPECT_TRUE(DragBy(grab, POINT{50, 30},
                       [&] {
                           GetWindowRect(h, &r);
                           return r.left == 110 && r.top == 70;
                       }))
        << r.left << "," << r.top;
    EXPECT_TRUE(PumpUntil([&] { return Other().Geometry(id, &geo) && geo == RECT{110, 70, 410, 270}; }));
    // Sizing from our own border goes through the manager too; the new size is painted and shown.
    POINT corner{410 - 2, 270 - 2};
    ASSERT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)), HTBOTTOMRIGHT);
    EXPECT_TRUE(DragBy(corner, POINT{40, 30},
                       [&] {
                           GetWindowRect(h, &r);
                           return r == RECT{110, 70, 450, 300};
                       }))
        << r.right << "," << r.bottom;
    EXPECT_TRUE(PumpUntil([&] {
        GetClientRect(h, &client);
        POINT inside{client.right - 3, client.bottom - 3};
        ClientToScreen(h, &inside);
        return TakeScreenshot(&shot) && shot.At(inside.x, inside.y) == kClientPixel;
    })) << "the grown client area is shown";

    // Minimized and restored by the manager.
    ASSERT_EQ(RunTool({"xdotool", "windowminimize", std::to_string(id)}).exitCode, 0);
    EXPECT_TRUE(PumpUntil([&] { return IsIconic(h) != FALSE; }));
    EXPECT_EQ(g_rec.minimizes, 1);
    ASSERT_EQ(RunTool({"wmctrl", "-i", "-a", std::to_string(id)}).exitCode, 0);
    EXPECT_TRUE(PumpUntil([&] { return !IsIconic(h) && viewable(id); }));
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (RECT{110, 70, 450, 300})) << "restored where it was";

    // The manager's close request.
    ASSERT_EQ(RunTool({"wmctrl", "-i", "-c", std::to_string(id)}).exitCode, 0);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h); }));
    EXPECT_EQ(g_rec.closes, 1);
}

// Hidden and minimized windows leave the screen (no window manager here to iconify them), the
// stacking follows the platform's z-order, and the keyboard focus moves activation both ways.
TEST_F(PresenterTest, ShowStateStackingAndFocusFollowThePlatform) {
    ASSERT_TRUE(Start());
    HWND a = Create("First", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{20, 20, 220, 170});
    HWND b = Create("Second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{60, 60, 260, 210});
    Window ida = Shown(a), idb = Shown(b);
    ASSERT_NE(ida, 0u);
    ASSERT_NE(idb, 0u);
    ::Display* o = Other().dpy();
    auto mapState = [&](Window id) {
        XWindowAttributes attr;
        return XGetWindowAttributes(o, id, &attr) ? attr.map_state : -1;
    };
    struct Step {
        int cmd;
        int state;
    };
    const Step steps[] = {
        {SW_HIDE, IsUnmapped}, {SW_SHOW, IsViewable}, {SW_MINIMIZE, IsUnmapped}, {SW_RESTORE, IsViewable}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.cmd);
        ShowWindow(a, st.cmd);
        EXPECT_TRUE(PumpUntil([&] { return mapState(ida) == st.state; }));
        EXPECT_EQ(x11::XWindowOf(a), ida) << "the same X window throughout";
    }
    auto above = [&](Window upper, Window lower) {
        Window rootRet, parent, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(o, DefaultRootWindow(o), &rootRet, &parent, &children, &n)) return false;
        std::vector<Window> order(children, children + n);  // bottom first
        XFree(children);
        auto u = std::find(order.begin(), order.end(), upper),
             l = std::find(order.begin(), order.end(), lower);
        return u != order.end() && l != order.end() && u > l;
    };
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(PumpUntil([&] { return above(idb, ida); }));
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(PumpUntil([&] { return above(ida, idb); }));

    // Activation gives the X focus; the focus going to another program deactivates.
    SetActiveWindow(b);
    EXPECT_TRUE(PumpUntil([&] {
        Window f;
        int revert;
        XGetInputFocus(o, &f, &revert);
        return f == idb;
    }));
    Window elsewhere = XCreateSimpleWindow(o, DefaultRootWindow(o), 500, 400, 50, 50, 0, 0, 0);
    XMapWindow(o, elsewhere);
    XSync(o, False);
    ASSERT_TRUE(PumpUntil([&] { return mapState(elsewhere) == IsViewable; }));
    XSetInputFocus(o, elsewhere, RevertToParent, CurrentTime);
    XSync(o, False);
    EXPECT_TRUE(PumpUntil([] { return GetActiveWindow() == nullptr; }));
    XSetInputFocus(o, ida, RevertToParent, CurrentTime);
    XSync(o, False);
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == a; }));
    XDestroyWindow(o, elsewhere);
    XSync(o, False);
}

// Popups are left alone by the window manager; owned windows are transient for their owner.
TEST_F(PresenterTest, PopupsAndOwnedWindowsGetTheirKind) {
    ASSERT_TRUE(Start());
    HWND main = Create("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 310, 210});
    Window mainId = Shown(main);
    struct Case {
        const char* name;
        DWORD style;
        DWORD ex;
        bool owned;
        bool overrideRedirect;
        bool transient;
    };
    const Case cases[] = {
        {"menu", WS_POPUP | WS_BORDER, 0, true, true, true},
        {"tooltip", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, false, true, false},
        {"dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, true, false, true},
        {"palette", WS_OVERLAPPED | WS_CAPTION, WS_EX_TOOLWINDOW, true, true, true},
        {"app popup", WS_POPUP, WS_EX_APPWINDOW, false, false, false},
        {"second", WS_OVERLAPPEDWINDOW, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = Create(c.name, c.style | WS_VISIBLE, RECT{60, 60, 200, 160}, c.owned ? main : nullptr, c.ex);
        Window id = Shown(h);
        ASSERT_NE(id, 0u);
        XWindowAttributes a;
        ASSERT_TRUE(XGetWindowAttributes(Other().dpy(), id, &a));
        EXPECT_EQ(a.override_redirect != 0, c.overrideRedirect);
        Window owner = 0;
        bool transient = XGetTransientForHint(Other().dpy(), id, &owner);
        EXPECT_EQ(transient, c.transient);
        if (c.transient) {
            EXPECT_EQ(owner, mainId);
        }
        DestroyWindow(h);
        EXPECT_TRUE(PumpUntil([&] { return x11::XWindowOf(h) == 0; }));
    }
}

// Window regions and colour keys become the shape of the X window; click-through windows take no input.
TEST_F(PresenterTest, RegionsAndColourKeysShapeTheWindow) {
    ASSERT_TRUE(Start());
    auto shapeOf = [&](Window id, int kind) {
        int n = 0, order = 0;
        XRectangle* r = XShapeGetRectangles(Other().dpy(), id, kind, &n, &order);
        std::vector<RECT> out;
        for (int i = 0; i < n; ++i)
            out.push_back(RECT{r[i].x, r[i].y, r[i].x + r[i].width, r[i].y + r[i].height});
        if (r) XFree(r);
        return out;
    };
    HWND h = Create("Region", WS_POPUP | WS_VISIBLE, RECT{20, 20, 220, 170});
    Window id = Shown(h);
    SetWindowRgn(h, CreateRectRgn(10, 20, 110, 70), TRUE);
    EXPECT_TRUE(PumpUntil([&] {
        return shapeOf(id, ShapeBounding) == std::vector<RECT>{RECT{10, 20, 110, 70}};
    }));
    SetWindowRgn(h, nullptr, TRUE);
    EXPECT_TRUE(PumpUntil([&] {
        return shapeOf(id, ShapeBounding) == std::vector<RECT>{RECT{0, 0, 200, 150}};
    }));

    // A colour-keyed layered window: the key colour fills its left half.
    HWND keyed = Create("Keyed", WS_POPUP | WS_VISIBLE, RECT{300, 20, 400, 120}, nullptr, WS_EX_LAYERED);
    SetLayeredWindowAttributes(keyed, RGB(0xFF, 0, 0xFF), 255, LWA_COLORKEY);
    g_rec.patch = RECT{0, 0, 50, 100};
    g_rec.patchColor = RGB(0xFF, 0, 0xFF);
    RedrawWindow(keyed, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Window kid = Shown(keyed);
    EXPECT_TRUE(PumpUntil([&] {
        return shapeOf(kid, ShapeBounding) == std::vector<RECT>{RECT{50, 0, 100, 100}};
    }));
    // A width that fills no whole byte or 32-bit unit of the mask's rows: the last columns, in the
    // rows' last unit, still shape the window, and nothing beyond them does.
    HWND narrow = Create("Narrow", WS_POPUP | WS_VISIBLE, RECT{420, 20, 465, 50}, nullptr, WS_EX_LAYERED);
    SetLayeredWindowAttributes(narrow, RGB(0xFF, 0, 0xFF), 255, LWA_COLORKEY);
    g_rec.patch = RECT{0, 0, 42, 30};
    RedrawWindow(narrow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Window nid = Shown(narrow);
    EXPECT_TRUE(PumpUntil([&] {
        return shapeOf(nid, ShapeBounding) == std::vector<RECT>{RECT{42, 0, 45, 30}};
    }));

    // Per-pixel alpha with no compositing manager (as here): the server's default visual (a 32-bit
    // window would show its transparent pixels black), the fully transparent pixels cut out by the
    // shape.
    HWND glow = LayeredWithAlpha("Glow", POINT{300, 200});
    ASSERT_NE(glow, nullptr);
    Window glowId = Shown(glow);
    XWindowAttributes ga;
    ASSERT_TRUE(XGetWindowAttributes(Other().dpy(), glowId, &ga));
    EXPECT_EQ(ga.depth, DefaultDepth(Other().dpy(), 0));
    EXPECT_FALSE(x11::Facts().compositing);
    EXPECT_TRUE(PumpUntil([&] {
        return shapeOf(glowId, ShapeBounding) == std::vector<RECT>{RECT{0, 20, 80, 60}};
    }));

    // Click-through: an empty input shape.
    HWND ghost = Create("Ghost", WS_POPUP | WS_VISIBLE, RECT{500, 20, 560, 80}, nullptr,
                        WS_EX_LAYERED | WS_EX_TRANSPARENT);
    SetLayeredWindowAttributes(ghost, 0, 128, LWA_ALPHA);
    Window gid = Shown(ghost);
    EXPECT_TRUE(PumpUntil([&] { return shapeOf(gid, ShapeInput).empty(); }));
    std::vector<long> opacity = Other().LongProperty(gid, "_NET_WM_WINDOW_OPACITY");
    ASSERT_EQ(opacity.size(), 1u);
    EXPECT_EQ(static_cast<unsigned long>(opacity[0]) & 0xFFFFFFFFul, 128ul * 0x01010101ul);
}

// With a compositing manager (here another program holding the manager's selection, no window
// manager besides) a window with per-pixel alpha is a 32-bit window whose pixels carry their alpha
// for the manager to blend, and no shape cuts it.
TEST_F(PresenterTest, PerPixelAlphaGoesToTheCompositingManager) {
    ::Display* o = Other().dpy();
    Window cm = XCreateSimpleWindow(o, DefaultRootWindow(o), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(o, Other().Intern("_NET_WM_CM_S0"), cm, CurrentTime);
    XSync(o, False);
    ASSERT_TRUE(Start());
    if (!x11::Facts().argbVisual) GTEST_SKIP() << "the server has no 32-bit visual";
    EXPECT_TRUE(x11::Facts().compositing);
    HWND glow = LayeredWithAlpha("Blended", POINT{100, 100});
    ASSERT_NE(glow, nullptr);
    Window id = Shown(glow);
    ASSERT_NE(id, 0u);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(o, id, &a));
    EXPECT_EQ(a.depth, 32);
    int bShaped = 0, cShaped = 0, xb, yb, xc, yc;
    unsigned wb, hb, wc, hc;
    XShapeQueryExtents(o, id, &bShaped, &xb, &yb, &wb, &hb, &cShaped, &xc, &yc, &wc, &hc);
    EXPECT_FALSE(bShaped) << "the transparent rows must reach the compositing manager, not be cut out";
    auto pixelAt = [&](int x, int y) {
        XImage* img = XGetImage(o, id, x, y, 1, 1, AllPlanes, ZPixmap);
        unsigned long p = img ? XGetPixel(img, 0, 0) : 0xDEADu;
        if (img) XDestroyImage(img);
        return p & 0xFFFFFFFFul;
    };
    EXPECT_TRUE(PumpUntil([&] { return pixelAt(40, 40) == kHalfRed; })) << std::hex << pixelAt(40, 40);
    EXPECT_EQ(pixelAt(40, 5), 0u);
    XDestroyWindow(o, cm);
    XSync(o, False);
}

// Without a compositing manager the server shows a window's pixels as they are: a translucent
// window goes out blended over the program's windows below it, and follows them when they change.
TEST_F(PresenterTest, PerPixelAlphaIsBlendedOverTheWindowsBelowWithoutACompositingManager) {
    ASSERT_TRUE(Start());
    ASSERT_FALSE(x11::Facts().compositing);
    g_rec.patch = RECT{0, 0, 200, 150};
    g_rec.patchColor = RGB(0, 0, 0xFF);
    HWND below = Create("Below", WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 250});
    Shown(below);
    HWND fade = LayeredWithAlpha("Fade", POINT{150, 150});
    ASSERT_NE(fade, nullptr);
    Shown(fade);
    // Premultiplied half red over the opaque colour below: colour + below x (255 - 128) / 255.
    const std::uint32_t keep = (255 * (255 - 0x80) + 127) / 255;
    Screenshot shot;
    EXPECT_TRUE(PumpUntil([&] {
        return TakeScreenshot(&shot) && shot.At(150 + 40, 150 + 40) == (0x400000u | keep);
    })) << std::hex
        << shot.At(150 + 40, 150 + 40);
    EXPECT_EQ(shot.At(150 + 40, 150 + 5), 0x0000FFu) << "the fully transparent rows show the window below";
    EXPECT_EQ(shot.At(150 + 79, 150 + 59), 0x400000u | keep);
    // The window below is painted anew: the translucent one is blended over its new colour.
    g_rec.patchColor = RGB(0, 0xFF, 0);
    InvalidateRect(below, nullptr, FALSE);
    EXPECT_TRUE(PumpUntil([&] {
        return TakeScreenshot(&shot) && shot.At(150 + 40, 150 + 40) == (0x400000u | keep << 8);
    })) << std::hex
        << shot.At(150 + 40, 150 + 40);
    EXPECT_EQ(shot.At(150 + 40, 150 + 5), 0x00FF00u);
    EXPECT_EQ(shot.At(100 + 5, 100 + 5), 0x00FF00u);
}

// The frames of a fade (the same picture given again at another constant alpha) reach the screen
// each blended over the window below at its own alpha, the shape left as the picture keeps it.
TEST_F(PresenterTest, FadeFramesAreBlendedAtTheirAlpha) {
    ASSERT_TRUE(Start());
    ASSERT_FALSE(x11::Facts().compositing);
    const POINT at{150, 150};
    HWND fade = FadeOverBlue(at);
    ASSERT_NE(fade, nullptr);
    Screenshot shot;
    for (const unsigned ca : {64u, 200u, 128u, 255u}) {
        SCOPED_TRACE(ca);
        ASSERT_TRUE(GiveHalfRed(fade, at, static_cast<BYTE>(ca)));
        EXPECT_TRUE(PumpUntil([&] {
            return TakeScreenshot(&shot) && shot.At(at.x + 40, at.y + 40) == HalfRedOverBlue(ca);
        })) << std::hex
            << shot.At(at.x + 40, at.y + 40);
        EXPECT_EQ(shot.At(at.x + 79, at.y + 59), HalfRedOverBlue(ca))
            << std::hex << shot.At(at.x + 79, at.y + 59);
        EXPECT_EQ(shot.At(at.x + 40, at.y + 5), 0x0000FFu)
            << "the fully transparent rows show the window below";
    }
}

// A fade frame (the same picture at another constant alpha) is on the server once the program's
// loop has sent it and the server has handled its requests: its pixels blended at the new alpha,
// its opacity published, and nothing sent back to the program for it (the popup's own property
// changes do not echo back and wake the program).
TEST_F(PresenterTest, FadeFrameIsOnTheServerAfterOneRoundAndWakesNobody) {
    ASSERT_TRUE(Start());
    ASSERT_FALSE(x11::Facts().compositing);
    const POINT at{150, 150};
    HWND fade = FadeOverBlue(at);
    ASSERT_NE(fade, nullptr);
    const Window id = x11::XWindowOf(fade);
    ASSERT_TRUE(Settled(id));
    Screenshot shot;
    for (const unsigned ca : {64u, 200u, 128u}) {
        SCOPED_TRACE(ca);
        ASSERT_TRUE(GiveHalfRed(fade, at, static_cast<BYTE>(ca)));
        loop::PumpPending();
        x11::Sync();
        x11::RoundTrip();
        EXPECT_FALSE(x11::WaitForEvents(0)) << "the frame made the server send something back";
        const std::vector<long> opacity = Other().LongProperty(id, "_NET_WM_WINDOW_OPACITY");
        ASSERT_EQ(opacity.size(), 1u);
        EXPECT_EQ(static_cast<unsigned long>(opacity[0]) & 0xFFFFFFFFul, ca * 0x01010101ul);
        ASSERT_TRUE(TakeScreenshot(&shot));
        EXPECT_EQ(shot.At(at.x + 40, at.y + 40), HalfRedOverBlue(ca))
            << std::hex << shot.At(at.x + 40, at.y + 40);
        EXPECT_EQ(shot.At(at.x + 40, at.y + 5), 0x0000FFu);
    }
}

// A program that calls Sync in a loop of its own, without waiting, still gets the events that come
// right after a wait found nothing (the wait's look at the connection is not taken for a later one).
TEST_F(PresenterTest, EventsAfterAnEmptyWaitReachALoopThatOnlySyncs) {
    ASSERT_TRUE(Start());
    HWND h = Create("Closing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{20, 20, 220, 170});
    const Window id = Shown(h);
    ASSERT_TRUE(Settled(id));
    while (x11::WaitForEvents(0)) x11::Sync();
    SendProtocol(id, "WM_DELETE_WINDOW");
    EXPECT_TRUE(qorvel::test::PumpUntil([&] { return !IsWindow(h); },
                                        [] {
                                            x11::Sync();
                                            loop::PumpPending();
                                        }));
    EXPECT_EQ(g_rec.closes, 1);
}

// Events the library under Xlib took in before a flush, while it wrote a large request, are in
// Xlib's queue after the flush when it is told how much had been read when the queue last had
// everything: the socket is empty by then.
TEST_F(PresenterTest, EventsTakenInBeforeAFlushAreInTheQueueAfterIt) {
    ::Display* mine = XOpenDisplay(nullptr);
    ASSERT_NE(mine, nullptr);
    ::Display* o = Other().dpy();
    constexpr int kSide = 400;
    const Window target = XCreateSimpleWindow(mine, DefaultRootWindow(mine), 0, 0, kSide, kSide, 0, 0, 0);
    XSync(mine, False);
    const std::uint64_t handedOver = x11::detail::BytesRead(mine);
    const Atom note = XInternAtom(o, "QORVEL_FLUSH_NOTE", False);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = note;
    e.xclient.format = 32;
    XSendEvent(o, target, False, NoEventMask, &e);
    XSync(o, False);
    auto pollIn = [&](int timeoutMs) {
        pollfd p{ConnectionNumber(mine), POLLIN, 0};
        return ::poll(&p, 1, timeoutMs) > 0;
    };
    ASSERT_TRUE(qorvel::test::PumpUntil([&] { return pollIn(0); }, [&] { pollIn(50); }));
    // A picture larger than Xlib's buffer is written at once, and the library reads what has come.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kSide) * kSide, 0x2080C0u);
    XImage* image = XCreateImage(mine, DefaultVisual(mine, DefaultScreen(mine)), 24, ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels.data()), kSide, kSide, 32, kSide * 4);
    ASSERT_NE(image, nullptr);
    GC gc = XCreateGC(mine, target, 0, nullptr);
    XPutImage(mine, target, gc, image, 0, 0, 0, 0, kSide, kSide);
    image->data = nullptr;
    XDestroyImage(image);
    ASSERT_NE(x11::detail::BytesRead(mine), handedOver) << "the write read nothing";
    ASSERT_FALSE(pollIn(0));
    x11::detail::FlushRequests(mine, handedOver);
    EXPECT_EQ(XEventsQueued(mine, QueuedAlready), 1);
    XFreeGC(mine, gc);
    XDestroyWindow(mine, target);
    XCloseDisplay(mine);
}

// The presenter's flush sends the requests without Xlib's read after the write. Events the
// library under Xlib took in while it wrote (it reads what has come before it writes) are in Xlib's
// queue afterwards: nothing else would look for them there, as the socket is empty by then.
TEST_F(PresenterTest, EventsTakenInDuringAFlushAreInTheQueueAfterIt) {
    ::Display* mine = XOpenDisplay(nullptr);
    ASSERT_NE(mine, nullptr);
    ::Display* o = Other().dpy();
    const Window target = XCreateSimpleWindow(mine, DefaultRootWindow(mine), 0, 0, 10, 10, 0, 0, 0);
    XSync(mine, False);
    const Atom note = XInternAtom(o, "QORVEL_FLUSH_NOTE", False);
    auto pollIn = [&](int timeoutMs) {
        pollfd p{ConnectionNumber(mine), POLLIN, 0};
        return ::poll(&p, 1, timeoutMs) > 0;
    };
    for (const bool eventWaits : {false, true}) {
        SCOPED_TRACE(eventWaits ? "an event waits in the socket" : "nothing has come");
        if (eventWaits) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = target;
            e.xclient.message_type = note;
            e.xclient.format = 32;
            XSendEvent(o, target, False, NoEventMask, &e);
            XSync(o, False);
            ASSERT_TRUE(qorvel::test::PumpUntil([&] { return pollIn(0); }, [&] { pollIn(50); }));
        }
        // A request to send: a property the other program then sees.
        const std::string value = eventWaits ? "second" : "first";
        XChangeProperty(mine, target, note, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
        x11::detail::FlushRequests(mine);
        EXPECT_EQ(XEventsQueued(mine, QueuedAlready), eventWaits ? 1 : 0);
        EXPECT_FALSE(pollIn(0)) << "the socket still holds what came";
        EXPECT_TRUE(qorvel::test::PumpUntil(
            [&] { return Other().StringProperty(target, "QORVEL_FLUSH_NOTE", "STRING") == value; }, [] {}))
            << "the request did not reach the server";
        if (eventWaits) {
            XEvent got;
            XNextEvent(mine, &got);
            EXPECT_EQ(got.type, ClientMessage);
            EXPECT_EQ(got.xclient.message_type, note);
        }
    }
    XDestroyWindow(mine, target);
    XCloseDisplay(mine);
}

// A translucent window with a colour key: the keyed pixels show what lies below, the others go out
// blended over it.
TEST_F(PresenterTest, ColourKeyedTranslucentWindowShowsTheWindowBelowThroughItsKey) {
    ASSERT_TRUE(Start());
    ASSERT_FALSE(x11::Facts().compositing);
    // Every window of the test paints magenta with a blue band 40 pixels wide at its left.
    g_rec.fill = RGB(0xFF, 0, 0xFF);
    g_rec.patch = RECT{0, 0, 40, 150};
    g_rec.patchColor = RGB(0, 0, 0xFF);
    HWND below = Create("Below", WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 250});
    Shown(below);
    // Its magenta (the key) lies over the band of the window below, its band over the desktop.
    HWND keyed = Create("Keyed", WS_POPUP | WS_VISIBLE, RECT{60, 150, 140, 210}, nullptr, WS_EX_LAYERED);
    ASSERT_TRUE(SetLayeredWindowAttributes(keyed, RGB(0xFF, 0, 0xFF), 0x80, LWA_COLORKEY | LWA_ALPHA));
    Shown(keyed);
    const COLORREF d = GetSysColor(COLOR_DESKTOP);
    auto over = [](std::uint32_t own, std::uint32_t under) {
        std::uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t o = (own >> shift) & 0xFF, u = (under >> shift) & 0xFF;
            out |= std::min<std::uint32_t>((o * 0x80 + 127) / 255 + (u * (255 - 0x80) + 127) / 255, 255)
                   << shift;
        }
        return out;
    };
    const std::uint32_t desk = (GetRValue(d) << 16) | (GetGValue(d) << 8) | GetBValue(d);
    Screenshot shot;
    EXPECT_TRUE(PumpUntil([&] { return TakeScreenshot(&shot) && shot.At(80, 180) == over(0x0000FF, desk); }))
        << std::hex << shot.At(80, 180);
    EXPECT_EQ(shot.At(120, 180), 0x0000FFu) << std::hex << shot.At(120, 180);
}

// A translucent window that moves is blended over what lies below its new place, and the repaint
// the server asks for when another program's window over it goes away shows it blended as before.
TEST_F(PresenterTest, TranslucentWindowIsBlendedWhereItMovesAndWhenUncovered) {
    ASSERT_TRUE(Start());
    ASSERT_FALSE(x11::Facts().compositing);
    g_rec.patch = RECT{0, 0, 200, 150};
    g_rec.patchColor = RGB(0, 0, 0xFF);
    HWND below = Create("Below", WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 250});
    Shown(below);
    HWND fade = LayeredWithAlpha("Fade", POINT{150, 150});
    ASSERT_NE(fade, nullptr);
    Shown(fade);
    // Premultiplied half red over an opaque colour: each channel its own part plus the colour's
    // x (255 - 128) / 255.
    auto over = [](std::uint32_t rgb) {
        std::uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t own = (0x400000u >> shift) & 0xFF;
            const std::uint32_t under = (rgb >> shift) & 0xFF;
            out |= std::min<std::uint32_t>(own + (under * (255 - 0x80) + 127) / 255, 255) << shift;
        }
        return out;
    };
    const COLORREF d = GetSysColor(COLOR_DESKTOP);
    const std::uint32_t desk = (GetRValue(d) << 16) | (GetGValue(d) << 8) | GetBValue(d);
    Screenshot shot;
    EXPECT_TRUE(PumpUntil([&] { return TakeScreenshot(&shot) && shot.At(190, 190) == over(0x0000FF); }))
        << std::hex << shot.At(190, 190);
    // Moved off the window below: over the desktop.
    SetWindowPos(fade, nullptr, 400, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(PumpUntil([&] { return TakeScreenshot(&shot) && shot.At(440, 190) == over(desk); }))
        << std::hex << shot.At(440, 190);
    // Another program's window covers it, and goes.
    ::Display* o = Other().dpy();
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = 0xFFFF00;
    Window cover = XCreateWindow(o, DefaultRootWindow(o), 380, 130, 150, 120, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(o, cover);
    XSync(o, False);
    EXPECT_TRUE(PumpUntil([&] { return TakeScreenshot(&shot) && shot.At(440, 190) == 0xFFFF00u; }));
    XDestroyWindow(o, cover);
    XSync(o, False);
    EXPECT_TRUE(PumpUntil([&] { return TakeScreenshot(&shot) && shot.At(440, 190) == over(desk); }))
        << std::hex << shot.At(440, 190);
    EXPECT_EQ(shot.At(479, 209), over(desk));
    // Back over the window below.
    SetWindowPos(fade, nullptr, 150, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(PumpUntil([&] { return TakeScreenshot(&shot) && shot.At(190, 190) == over(0x0000FF); }))
        << std::hex << shot.At(190, 190);
}

// Text copied in the program can be pasted elsewhere, and the other way round.
TEST_F(PresenterTest, ClipboardIsSharedWithOtherPrograms) {
    ASSERT_TRUE(Start());
    HWND h = Create("Clip", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{20, 20, 220, 170});
    Shown(h);
    ASSERT_TRUE(OpenClipboard(h));
    EmptyClipboard();
    ASSERT_NE(SetClipboardData(CF_TEXT, MakeClipboardText("Уровень 1.5 м")), nullptr);
    CloseClipboard();
    PumpOnce();

    ::Display* o = Other().dpy();
    Window req = XCreateSimpleWindow(o, DefaultRootWindow(o), 0, 0, 1, 1, 0, 0, 0);
    Atom clipboard = Other().Intern("CLIPBOARD"), prop = Other().Intern("PASTE");
    struct Case {
        const char* target;
        std::string expected;
    };
    const Case cases[] = {{"UTF8_STRING", "Уровень 1.5 м"}, {"STRING", "??????? 1.5 ?"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        XConvertSelection(o, clipboard, Other().Intern(c.target), prop, req, CurrentTime);
        XSync(o, False);
        XEvent e{};
        ASSERT_TRUE(PumpUntil([&] { return XCheckTypedWindowEvent(o, req, SelectionNotify, &e); }));
        ASSERT_EQ(e.xselection.property, prop);
        EXPECT_EQ(Other().StringProperty(req, "PASTE", c.target), c.expected);
    }

    // Another program copies: the program pastes that text, not its own old one.
    XSetSelectionOwner(o, clipboard, req, CurrentTime);
    XSync(o, False);
    std::atomic<bool> stop{false};
    std::thread owner([&] {
        ::Display* d = XOpenDisplay(nullptr);
        Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        Atom clip = XInternAtom(d, "CLIPBOARD", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
        XSetSelectionOwner(d, clip, w, CurrentTime);
        XSync(d, False);
        const std::string text = "Канал 7";
        while (!stop) {
            while (XPending(d)) {
                XEvent ev;
                XNextEvent(d, &ev);
                if (ev.type != SelectionRequest) continue;
                XSelectionRequestEvent& rq = ev.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = rq.requestor;
                reply.xselection.selection = rq.selection;
                reply.xselection.target = rq.target;
                reply.xselection.time = rq.time;
                reply.xselection.property = None;
                if (rq.target == utf8) {
                    XChangeProperty(d, rq.requestor, rq.property, utf8, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(text.data()),
                                    static_cast<int>(text.size()));
                    reply.xselection.property = rq.property;
                }
                XSendEvent(d, rq.requestor, False, NoEventMask, &reply);
                XFlush(d);
            }
            ::usleep(2000);
        }
        XDestroyWindow(d, w);
        XCloseDisplay(d);
    });
    std::string pasted;
    bool ok = PumpUntil([&] {
        if (!OpenClipboard(h)) return false;
        HANDLE data = GetClipboardData(CF_TEXT);
        pasted = data && ClipboardTextOf(data) ? ClipboardTextOf(data) : "";
        CloseClipboard();
        return pasted == "Канал 7";
    });
    stop = true;
    owner.join();
    EXPECT_TRUE(ok) << "pasted: " << pasted;

    // The program copies again, with no input since: it takes the clipboard back.
    ASSERT_TRUE(OpenClipboard(h));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, MakeClipboardText("Новый"));
    CloseClipboard();
    PumpOnce();
    XConvertSelection(o, clipboard, Other().Intern("UTF8_STRING"), prop, req, CurrentTime);
    XSync(o, False);
    XEvent e{};
    ASSERT_TRUE(PumpUntil([&] { return XCheckTypedWindowEvent(o, req, SelectionNotify, &e); }));
    EXPECT_EQ(Other().StringProperty(req, "PASTE", "UTF8_STRING"), "Новый");
    XDestroyWindow(o, req);
}

// The same with an ordinary clipboard tool of the desktop: xclip reads what the program copied,
// and what xclip holds the program pastes, until the program copies again.
TEST_F(PresenterTest, ClipboardIsSharedWithXclip) {
    if (!ProgramExists("xclip")) GTEST_SKIP() << "xclip is not installed";
    ASSERT_TRUE(Start());
    HWND h = Create("Clip tool", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{20, 20, 220, 170});
    Shown(h);
    auto copy = [&](const std::string& text) {
        ASSERT_TRUE(OpenClipboard(h));
        EmptyClipboard();
        ASSERT_NE(SetClipboardData(CF_TEXT, MakeClipboardText(text)), nullptr);
        CloseClipboard();
        PumpOnce();
    };
    auto paste = [&] {
        std::string text;
        if (OpenClipboard(h)) {
            HANDLE data = GetClipboardData(CF_TEXT);
            if (data && ClipboardTextOf(data)) text = ClipboardTextOf(data);
            CloseClipboard();
        }
        return text;
    };
    copy("Резервуар №3: 12,5 м³");
    ToolResult out = RunTool({"xclip", "-selection", "clipboard", "-o", "-t", "UTF8_STRING"});
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(out.out, "Резервуар №3: 12,5 м³");

    // xclip owns the clipboard (in the foreground, until another program takes it).
    char path[] = "/tmp/qorvel-clip-XXXXXX";
    int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string theirs = "Плотность 0,8 г/см³\nвторая строка";
    ASSERT_EQ(::write(fd, theirs.data(), theirs.size()), static_cast<ssize_t>(theirs.size()));
    ::close(fd);
    pid_t xclip = StartProgram({"xclip", "-selection", "clipboard", "-quiet", "-i", path});
    ASSERT_GT(xclip, 0);
    std::string pasted;
    EXPECT_TRUE(PumpUntil([&] { return (pasted = paste()) == theirs; })) << pasted;
    // Copying in the program takes the clipboard back: xclip ends by itself.
    copy("Новый");
    int status = 0;
    bool ended = PumpUntil([&] { return ::waitpid(xclip, &status, WNOHANG) == xclip; });
    EXPECT_TRUE(ended) << "xclip still owns the clipboard";
    if (!ended) EndProcess(xclip);
    ::unlink(path);
    EXPECT_EQ(RunTool({"xclip", "-selection", "clipboard", "-o"}).out, "Новый");
}

TEST_F(PresenterTest, ScreenSizeWorkAreaAndMonitorsComeFromTheDisplay) {
    ::Display* o = Other().dpy();
    long area[4] = {0, 30, 800, 540};
    XChangeProperty(o, DefaultRootWindow(o), Other().Intern("_NET_WORKAREA"), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(area), 4);
    XSync(o, False);
    ASSERT_TRUE(Start());
    EXPECT_EQ(GetScreenSize().cx, 800);
    EXPECT_EQ(GetScreenSize().cy, 600);
    EXPECT_EQ(GetWorkArea(), (RECT{0, 30, 800, 570}));
    ASSERT_FALSE(x11::MonitorRects().empty());
    EXPECT_EQ(x11::MonitorRects()[0], (RECT{0, 0, 800, 600}));
    // The desktop changes its work area later.
    area[1] = 0;
    area[3] = 560;
    XChangeProperty(o, DefaultRootWindow(o), Other().Intern("_NET_WORKAREA"), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(area), 4);
    XSync(o, False);
    EXPECT_TRUE(PumpUntil([] { return GetWorkArea() == RECT{0, 0, 800, 560}; }));
}

// A panel publishes where a window's button is; without it there is no rectangle.
TEST_F(PresenterTest, TaskbarButtonRectComesFromThePanel) {
    ASSERT_TRUE(Start());
    HWND h = Create("Button", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{40, 40, 240, 200});
    Window id = Shown(h);
    ASSERT_NE(id, 0u);
    RECT r{1, 1, 1, 1};
    EXPECT_FALSE(GetTaskbarButtonRect(h, &r));
    EXPECT_EQ(r, (RECT{0, 0, 0, 0}));
    ::Display* o = Other().dpy();
    long geometry[4] = {300, 570, 120, 30};
    XChangeProperty(o, id, Other().Intern("_NET_WM_ICON_GEOMETRY"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(geometry), 4);
    XSync(o, False);
    EXPECT_TRUE(PumpUntil([&] { return GetTaskbarButtonRect(h, &r) != FALSE; }));
    EXPECT_EQ(r, (RECT{300, 570, 420, 600}));
    x11::StopPresenter();
    EXPECT_FALSE(GetTaskbarButtonRect(h, &r)) << "no display, nothing to tell";
}

// The program's ordinary message loop runs the presenter by itself (through its own wait).
TEST_F(PresenterTest, OrdinaryMessageLoopShowsAndServesWindows) {
    ASSERT_TRUE(Start());
    HWND h = Create("Loop", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{30, 30, 230, 180});
    // A worker clicks the window once it is on the screen; the loop ends when the click arrives.
    std::atomic<bool> done{false};
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    std::thread clicker([&, origin] {
        // xdotool waits until the window is on the screen, then clicks into it.
        std::string cmd = "timeout 8 xdotool search --sync --onlyvisible --name '^Loop$' mousemove " +
                          std::to_string(origin.x + 7) + " " + std::to_string(origin.y + 9) +
                          " click 1 > /dev/null";
        for (int i = 0; i < 5 && !done; ++i)
            if (std::system(cmd.c_str()) == 0) break;
    });
    SetTimer(h, 1, 8000, nullptr);  // a safety net against a hang
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
        if (!g_rec.clicks.empty() || m.message == WM_TIMER) break;
    }
    done = true;
    clicker.join();
    KillTimer(h, 1);
    ASSERT_FALSE(g_rec.clicks.empty()) << "no click arrived through GetMessage";
    EXPECT_EQ(g_rec.clicks[0].x, 7);
    EXPECT_EQ(g_rec.clicks[0].y, 9);
}

// A context menu opened by a right click is walked and chosen from with keys that xdotool presses
// while the menu is open. The test's tool runner keeps the loop going meanwhile, as any pump inside
// the menu would: the keys still go to the menu.
struct ContextMenuRun {
    static inline UINT chosen = 0;
    static inline bool returned = false;
    static inline int keysExit = -1;
    static void Show(HWND h) {
        HMENU menu = CreatePopupMenu();
        AppendMenu(menu, MF_STRING, 101, "First");
        AppendMenu(menu, MF_STRING, 102, "Second");
        AppendMenu(menu, MF_STRING, 103, "Third");
        // Once the menu loop runs the keys are pressed; a menu that never hears them ends later.
        UINT_PTR keys = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
            if (!InMenuLoop()) return;
            KillTimer(nullptr, id);
            keysExit = RunTool({"xdotool", "key", "--delay", "30", "Down", "Down", "Return"}).exitCode;
        });
        UINT_PTR safety = SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
        POINT at{20, 20};
        ClientToScreen(h, &at);
        chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, 0, h, nullptr));
        returned = true;
        KillTimer(nullptr, keys);
        KillTimer(nullptr, safety);
        DestroyMenu(menu);
    }
};

TEST_F(PresenterTest, ContextMenuIsChosenFromByKeys) {
    ASSERT_TRUE(Start());
    HWND h = Create("Menu keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{40, 40, 340, 240});
    ASSERT_NE(Shown(h), 0u);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    ContextMenuRun::chosen = 0;
    ContextMenuRun::returned = false;
    ContextMenuRun::keysExit = -1;
    g_onRightUp = &ContextMenuRun::Show;
    const int clickExit = RunTool({"xdotool", "mousemove", std::to_string(origin.x + 20),
                                   std::to_string(origin.y + 20), "click", "3"})
                              .exitCode;
    PumpUntil([] { return ContextMenuRun::returned; }, 15000);
    g_onRightUp = nullptr;
    ASSERT_EQ(clickExit, 0);
    ASSERT_TRUE(ContextMenuRun::returned);
    EXPECT_EQ(ContextMenuRun::keysExit, 0);
    EXPECT_EQ(ContextMenuRun::chosen, 102u) << "Down, Down and Return choose the second item";
    EXPECT_TRUE(g_rec.keysDown.empty()) << "the menu's keys do not reach the window under it";
}

// The demonstration program in its own process: opened, clicked, typed into, moved and closed,
// on a bare display and under a real window manager.
class DemonstrationTest : public PresenterTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DemonstrationTest, DemonstrationProgramRunsUnderX) {
    const bool withWm = GetParam();
    if (withWm && !WindowManager::Available()) GTEST_SKIP() << "openbox is not installed";
    WindowManager wm;
    if (withWm) {
        ASSERT_TRUE(wm.Start()) << "openbox did not start";
    }
    std::string demo = std::string(QORVEL_BINARY_DIR) + "/tests/platform/x11/qorvel_x11_demo";
    ASSERT_EQ(::access(demo.c_str(), X_OK), 0) << demo;
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    char* args[] = {demo.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, demo.c_str(), &actions, nullptr, args, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    struct Reaper {
        pid_t pid;
        int fd;
        ~Reaper() {
            int st = 0;
            if (pid > 0 && ::waitpid(pid, &st, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &st, 0);
            }
            ::close(fd);
        }
    } reaper{pid, out[0]};
    std::string log;
    auto readLog = [&] {
        char buf[1024];
        ssize_t n;
        while ((n = ::read(out[0], buf, sizeof buf)) > 0) log.append(buf, static_cast<std::size_t>(n));
    };
    auto logged = [&](const std::string& line) {
        readLog();
        return log.find(line) != std::string::npos;
    };
    auto waitFor = [&](const std::string& line) { return PumpUntil([&] { return logged(line); }); };
    ASSERT_TRUE(waitFor("window ")) << log;
    Window id = std::stoul(log.substr(log.find("window ") + 7));
    int mapState = -1;
    ASSERT_TRUE(PumpUntil(
        [&] {
            XWindowAttributes a;
            mapState = XGetWindowAttributes(Other().dpy(), id, &a) ? a.map_state : -1;
            return mapState == IsViewable;
        },
        15000))
        << "map state " << mapState << "; " << (readLog(), log);
    ToolResult found = RunTool({"xdotool", "search", "--name", "^Qorvel X11 demo$"});
    EXPECT_NE(found.out.find(std::to_string(id)), std::string::npos) << found.out;
    RECT geo;
    ASSERT_TRUE(PumpUntil([&] { return Other().Geometry(id, &geo) && geo.left == 80 && geo.top == 80; }))
        << geo.left << "," << geo.top;
    // The demo's window sits at (80,80); its client area starts below the frame and caption.
    int captionY = geo.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    EXPECT_EQ(RunTool({"xdotool", "mousemove", std::to_string(geo.left + 200), std::to_string(geo.top + 120),
                       "click", "1"})
                  .exitCode,
              0);
    EXPECT_TRUE(waitFor("click ")) << log;
    // Typing goes to the window with the keyboard focus: the click gave it (a window manager may
    // take a moment, and is asked again meanwhile).
    EXPECT_TRUE(PumpUntil(
        [&] {
            Window f = 0;
            int revert = 0;
            XGetInputFocus(Other().dpy(), &f, &revert);
            if (f != id && withWm) RunTool({"wmctrl", "-i", "-a", std::to_string(id)});
            return f == id;
        },
        15000));
    // A layout with the Cyrillic letters on their own keys (see ClickAndTypedTextReachTheWindow).
    EXPECT_EQ(RunTool({"setxkbmap", "-layout", "us,ru"}).exitCode, 0);
    EXPECT_EQ(RunTool({"xdotool", "type", "--delay", "40", "Уровень 7"}).exitCode, 0);
    EXPECT_TRUE(waitFor("text Уровень 7\n")) << log;
    const std::string movedTo =
        "moved " + std::to_string(geo.left + 30) + " " + std::to_string(geo.top + 20) + "\n";
    EXPECT_TRUE(DragBy(POINT{geo.left + 150, captionY}, POINT{30, 20}, [&] { return logged(movedTo); }))
        << log;
    EXPECT_TRUE(PumpUntil([&] { return Other().Geometry(id, &geo) && geo.left == 110 && geo.top == 100; }));
    if (withWm) {
        // The window manager's close request, as its close button or menu makes it.
        EXPECT_EQ(RunTool({"wmctrl", "-i", "-c", std::to_string(id)}).exitCode, 0);
    } else {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = id;
        e.xclient.message_type = Other().Intern("WM_PROTOCOLS");
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(Other().Intern("WM_DELETE_WINDOW"));
        XSendEvent(Other().dpy(), id, False, NoEventMask, &e);
        XSync(Other().dpy(), False);
    }
    int status = -1;
    bool exited = PumpUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
    if (exited) reaper.pid = 0;
    readLog();
    EXPECT_TRUE(exited) << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
    EXPECT_NE(log.find("close\n"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Desktop, DemonstrationTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "Openbox" : "BareDisplay";
                         });

// ---- Without a display ------------------------------------------------------------------------------------

// The presenter waits inside the message loop's own wait: the idle-hook slot stays free for the
// program, and a program that takes it still gets its windows shown and served.
TEST_F(PresenterTest, IdleHookStaysFreeForTheProgram) {
    ASSERT_TRUE(Start());
    HWND h = Create("Idle", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{40, 40, 240, 160});
    int idleCalls = 0;
    bool mapped = false;
    const std::uint64_t giveUp = NowMs() + static_cast<std::uint64_t>(qorvel::test::PumpDeadline().count());
    loop::SetIdleHook([&] {
        ++idleCalls;
        Window id = x11::XWindowOf(h);
        XWindowAttributes a;
        mapped = id && XGetWindowAttributes(Other().dpy(), id, &a) && a.map_state == IsViewable;
        if (mapped || NowMs() > giveUp) PostQuitMessage(0);
    });
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    loop::SetIdleHook(nullptr);
    EXPECT_GT(idleCalls, 0);
    EXPECT_TRUE(mapped) << "the window did not reach the screen while the program used the idle hook";
}

// With nothing happening the loop sleeps in one wait (no polling) until another thread posts, and
// the post ends that wait.
TEST_F(PresenterTest, IdleLoopSleepsUntilAnotherThreadPosts) {
    ASSERT_TRUE(Start());
    HWND h = Create("Sleep", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{40, 40, 240, 160});
    Shown(h);
    // Nothing left to do: no message queued, no X event waiting.
    ASSERT_TRUE(PumpUntil([] {
        MSG m;
        return !PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE) && !x11::WaitForEvents(0);
    }));
    // Counts the times the loop is about to block (a watched pipe that never becomes readable).
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    int blocks = 0;
    loop::AddWaitFd(
        pipeFds[0], [] {},
        [&] {
            ++blocks;
            return false;
        });
    SetTimer(h, 7, 8000, nullptr);  // a safety net against a hang
    std::thread poster([h] {
        ::usleep(400000);
        PostMessage(h, WM_USER + 5, 0, 0);
    });
    MSG m{};
    while (GetMessage(&m, nullptr, 0, 0)) {
        if (m.message == WM_USER + 5 || m.message == WM_TIMER) break;
        DispatchMessage(&m);
    }
    poster.join();
    KillTimer(h, 7);
    loop::RemoveWaitFd(pipeFds[0]);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 5));
    // Polling every few milliseconds would have blocked (and woken) many times in 400 ms.
    EXPECT_LE(blocks, 4) << "blocked " << blocks << " times";
}

// A Cyrillic layout: the letter keys keep their Latin virtual keys, and translating them types
// the Cyrillic letters (capital with Shift).
TEST_F(PresenterTest, CyrillicLayoutKeepsKeyCodesAndTypesItsLetters) {
    if (!ProgramExists("setxkbmap")) GTEST_SKIP() << "setxkbmap is not installed";
    ASSERT_EQ(RunTool({"setxkbmap", "-layout", "us,ru"}).exitCode, 0);
    ASSERT_TRUE(Start());
    HWND h = Create("Keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{40, 40, 240, 160});
    Window id = Shown(h);
    XSetInputFocus(Other().dpy(), id, RevertToParent, CurrentTime);
    XSync(Other().dpy(), False);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == h; }));
    ASSERT_EQ(RunTool({"xdotool", "key", "Cyrillic_ef", "Cyrillic_EF", "a"}).exitCode, 0);
    EXPECT_TRUE(qorvel::test::PumpUntil([] { return g_rec.typed.size() >= std::string("фФa").size(); },
                                        TranslatingRound));
    EXPECT_EQ(g_rec.typed, "фФa");
    EXPECT_EQ(std::count(g_rec.keysDown.begin(), g_rec.keysDown.end(), UINT{'A'}), 3);
    EXPECT_EQ(std::count(g_rec.keysDown.begin(), g_rec.keysDown.end(), VK_PACKET), 0);
}

// A German layout: AltGr (the third level) types its characters instead of making an Alt chord.
TEST_F(PresenterTest, AltGrTypesItsCharacters) {
    if (!ProgramExists("setxkbmap")) GTEST_SKIP() << "setxkbmap is not installed";
    ASSERT_EQ(RunTool({"setxkbmap", "-layout", "de"}).exitCode, 0);
    ASSERT_TRUE(Start());
    HWND h = Create("AltGr", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{40, 40, 240, 160});
    Window id = Shown(h);
    XSetInputFocus(Other().dpy(), id, RevertToParent, CurrentTime);
    XSync(Other().dpy(), False);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == h; }));
    ASSERT_EQ(
        RunTool({"xdotool", "keydown", "ISO_Level3_Shift", "key", "q", "e", "keyup", "ISO_Level3_Shift"})
            .exitCode,
        0);
    EXPECT_TRUE(qorvel::test::PumpUntil([] { return g_rec.typed.size() >= std::string("@€").size(); },
                                        TranslatingRound));
    EXPECT_EQ(g_rec.typed, "@€");
}

// Several monitors of the display (RandR) reach the platform's monitor functions and metrics.
TEST_F(PresenterTest, MonitorsOfTheDisplayReachThePlatform) {
    ::Display* o = Other().dpy();
    int ev = 0, err = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(o, &ev, &err) || !XRRQueryVersion(o, &major, &minor) || major * 100 + minor < 105)
        GTEST_SKIP() << "the server has no RandR 1.5";
    auto define = [&](const char* name, int x, bool primary) {
        XRRMonitorInfo mon{};
        mon.name = XInternAtom(o, name, False);
        mon.primary = primary;
        mon.automatic = False;
        mon.x = x;
        mon.y = 0;
        mon.width = 400;
        mon.height = 600;
        mon.mwidth = 100;
        mon.mheight = 150;
        mon.noutput = 0;
        XRRSetMonitor(o, DefaultRootWindow(o), &mon);
    };
    define("QORVEL-LEFT", 0, false);
    define("QORVEL-RIGHT", 400, true);
    XSync(o, False);
    ASSERT_TRUE(Start());
    std::vector<MonitorDesc> mons = GetMonitors();
    ASSERT_GE(mons.size(), 2u);
    EXPECT_EQ(mons[0].monitor, (RECT{400, 0, 800, 600}));  // the primary first
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), static_cast<int>(mons.size()));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 400);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 800);
    MONITORINFO mi;
    ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint(POINT{100, 100}, MONITOR_DEFAULTTONULL), &mi));
    EXPECT_EQ(mi.rcMonitor, (RECT{0, 0, 400, 600}));
    EXPECT_EQ(mi.dwFlags, 0u);
    ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint(POINT{500, 100}, MONITOR_DEFAULTTONULL), &mi));
    EXPECT_EQ(mi.dwFlags, MONITORINFOF_PRIMARY);
    x11::StopPresenter();
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);  // headless again: one monitor, the whole screen
}

TEST(PresenterHeadlessTest, StaysHeadlessWithoutADisplayOrWhenAskedTo) {
    struct Case {
        const char* display;
        const char* headless;
    };
    const Case cases[] = {{nullptr, nullptr}, {"", nullptr}, {":0", "1"}, {":987", nullptr}};
    const char* oldDisplay = std::getenv("DISPLAY");
    std::string saved = oldDisplay ? oldDisplay : "";
    SIZE before = GetScreenSize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display ? c.display : "(unset)");
        if (c.display) {
            ::setenv("DISPLAY", c.display, 1);
        } else {
            ::unsetenv("DISPLAY");
        }
        if (c.headless) {
            ::setenv("QORVEL_HEADLESS", c.headless, 1);
        } else {
            ::unsetenv("QORVEL_HEADLESS");
        }
        EXPECT_FALSE(x11::StartPresenter());
        EXPECT_FALSE(x11::PresenterRunning());
        EXPECT_EQ(GetScreenSize().cx, before.cx);
        EXPECT_EQ(GetScreenSize().cy, before.cy);
        x11::Sync();  // harmless when not running
    }
    ::unsetenv("QORVEL_HEADLESS");
    if (oldDisplay) {
        ::setenv("DISPLAY", saved.c_str(), 1);
    } else {
        ::unsetenv("DISPLAY");
    }
}

}  // namespace
