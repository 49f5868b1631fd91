// A private X server for on-screen tests: Xvfb on a display number it picks itself, ended by pid;
// helpers that run X tools (xdotool, xwd) while the program's loop keeps running, a second X
// connection that plays "another program", a reader for xwd screenshots, and the fixture that
// every on-screen test stands on (`OnScreenTest`).
#pragma once

// gtest and the platform's headers come before Xlib's, whose macros (None, Bool, CursorShape)
// would rename their declarations.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/win/presenter.h"
#include "platform/win/winuser.h"
#include "platform/x11/presenter_x11.h"
#include "tests/support/pump.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>

extern char** environ;

namespace qorvel::x11test {

// Starts the platform's presenter on this test's X server, as the program would (the headless
// switch that other tests set is cleared first).
inline bool StartTestPresenter() {
    ::unsetenv("QORVEL_HEADLESS");
    win::x11::PresenterOptions o;
    o.programName = "qorveltest";
    return win::x11::StartPresenter(o);
}

inline bool ProgramExists(const char* name) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string candidate = p.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

inline std::uint64_t NowMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Runs the program's loop once: X events in, messages dispatched, pixels out.
inline void PumpOnce(int waitMs = 5) {
    win::x11::Sync();
    win::loop::PumpPending();
    win::x11::Sync();
    if (!win::x11::WaitForEvents(waitMs) && !win::x11::PresenterRunning())
        ::usleep(static_cast<useconds_t>(waitMs) * 1000);
}

// Runs at least one round, then rounds until `done` holds.
inline bool PumpUntil(const std::function<bool()>& done,
                      int timeoutMs = static_cast<int>(qorvel::test::kPumpDeadline.count())) {
    PumpOnce();
    return qorvel::test::PumpUntil(
        done, [] { PumpOnce(); }, std::chrono::milliseconds(timeoutMs));
}

// How many pixels of two pictures of one area (rows of `width` 0xRRGGBB words) differ, with the
// first few named; empty when they are the same.
inline std::string PixelDifferences(const std::vector<std::uint32_t>& shown,
                                    const std::vector<std::uint32_t>& whole, int width) {
    if (shown.size() != whole.size()) return "sizes differ";
    int count = 0;
    std::string where;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == whole[i]) continue;
        if (++count <= 5) {
            char line[80];
            std::snprintf(line, sizeof line, " (%d,%d): %06x not %06x", static_cast<int>(i) % width,
                          static_cast<int>(i) / width, shown[i], whole[i]);
            where += line;
        }
    }
    return count == 0 ? std::string() : std::to_string(count) + " pixels differ:" + where;
}

// What the X server shows inside `area` (screen coordinates, inside the screen), read through a
// connection of its own: 0xRRGGBB words row by row, empty when the server cannot be read.
inline std::vector<std::uint32_t> ServerPixels(const win::RECT& area) {
    std::vector<std::uint32_t> out;
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0) return out;
    ::Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) return out;
    XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), area.left, area.top, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (image != nullptr) {
        out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        // A 32-bit image is read in place; any other layout through Xlib's pixel reader.
        const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line);
            std::uint32_t* to = out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            for (int x = 0; x < w; ++x)
                to[x] = static_cast<std::uint32_t>(direct ? row[x] : XGetPixel(image, x, y)) & 0xFFFFFFu;
        }
        XDestroyImage(image);
    }
    XCloseDisplay(dpy);
    return out;
}

// True when the X server shows what the program has painted: inside `area` (screen coordinates),
// every pixel that one of the program's visible windows covers is on the server's screen as the
// program composes its screen. (Pixels a window does not show, outside its region, colour-keyed or
// fully transparent, are left out: the server shows its own background there.)
inline bool ScreenShows(win::RECT area) {
    // Only the area is composed (the whole screen each round was most of an on-screen test's time).
    std::vector<std::uint32_t> composed;
    int w = 0, h = 0;
    win::presenter::ComposeScreenArea(area, composed, &w, &h);
    if (w <= 0 || h <= 0) return true;
    area.left = std::max(area.left, 0);
    area.top = std::max(area.top, 0);
    area.right = area.left + w;
    area.bottom = area.top + h;
    std::vector<char> covered(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    // Marks the pixels a window shows, rectangle by rectangle of its region (the whole window
    // without one): the on-screen tests call this in every round of their waits.
    for (const win::presenter::TopLevelView& v : win::presenter::VisibleTopLevels()) {
        if (v.colorKeyed) continue;
        const std::vector<win::RECT> whole{
            win::RECT{0, 0, v.screenRect.right - v.screenRect.left, v.screenRect.bottom - v.screenRect.top}};
        for (const win::RECT& r : v.hasRegion ? v.region : whole) {
            const int top = std::max(v.screenRect.top + r.top, area.top);
            const int bottom = std::min({v.screenRect.top + r.bottom, v.screenRect.bottom, area.bottom});
            const int left = std::max(v.screenRect.left + r.left, area.left);
            const int right = std::min({v.screenRect.left + r.right, v.screenRect.right, area.right});
            for (int y = top; y < bottom; ++y) {
                char* row =
                    covered.data() + static_cast<std::size_t>(y - area.top) * static_cast<std::size_t>(w);
                const int wy = y - v.screenRect.top;
                const std::uint32_t* source =
                    v.perPixelAlpha && v.pixels != nullptr && wy < v.height
                        ? v.pixels + static_cast<std::size_t>(wy) * static_cast<std::size_t>(v.stride)
                        : nullptr;
                for (int x = left; x < right; ++x) {
                    const int wx = x - v.screenRect.left;
                    if (source != nullptr && wx < v.width && (source[wx] >> 24) == 0) continue;
                    row[x - area.left] = 1;
                }
            }
        }
    }
    const std::vector<std::uint32_t> shown = ServerPixels(area);
    bool same = shown.size() == covered.size();
    for (int y = 0; same && y < h; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        const std::uint32_t* composedRow = composed.data() + row;
        for (int x = 0; same && x < w; ++x)
            if (covered[row + static_cast<std::size_t>(x)])
                same = shown[row + static_cast<std::size_t>(x)] == (composedRow[x] & 0xFFFFFFu);
    }
    return same;
}

// Runs the loop until the server shows what the program painted inside `area`: the wait before a
// screenshot or a pixel read from the screen.
inline bool PumpUntilScreenShows(win::RECT area) {
    return PumpUntil([&] { return ScreenShows(area); });
}
// The same for the whole screen.
inline bool PumpUntilScreenShows() {
    return PumpUntilScreenShows(win::RECT{0, 0, 1 << 15, 1 << 15});
}
// The same for the screen rectangle of a window (its frame included).
inline bool PumpUntilScreenShows(win::HWND hwnd) {
    win::RECT r{};
    win::GetWindowRect(hwnd, &r);
    return PumpUntilScreenShows(r);
}

struct ToolResult {
    int exitCode = -1;
    std::string out;
};

// Runs a program to its end while the loop keeps running (the tool talks to our windows).
inline ToolResult RunTool(const std::vector<std::string>& argv, int timeoutMs = 8000) {
    ToolResult result;
    int pipeFd[2];
    if (::pipe2(pipeFd, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFd[1]);
    if (rc != 0) {
        ::close(pipeFd[0]);
        return result;
    }
    ::fcntl(pipeFd[0], F_SETFL, O_NONBLOCK);
    std::uint64_t end =
        NowMs() + static_cast<std::uint64_t>(
                      qorvel::test::ScaledDeadline(std::chrono::milliseconds(timeoutMs)).count());
    int status = 0;
    bool exited = false;
    while (!exited) {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(pipeFd[0], buf, sizeof buf)) > 0)
            result.out.append(buf, static_cast<std::size_t>(n));
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        if (NowMs() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        PumpOnce(2);
    }
    char buf[4096];
    ssize_t n;
    while ((n = ::read(pipeFd[0], buf, sizeof buf)) > 0) result.out.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFd[0]);
    if (exited && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

// Runs the loop until the X server has a window whose title contains `title`.
inline bool PumpUntilWindowTitled(const std::string& title) {
    return PumpUntil([&] {
        const ToolResult found = RunTool({"xdotool", "search", "--name", title});
        return found.exitCode == 0 && !found.out.empty();
    });
}

// Ends a child process by its pid: asked first, killed when it does not go within the deadline.
inline void EndProcess(pid_t pid, int graceMs = 3000) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    std::uint64_t end = NowMs() + static_cast<std::uint64_t>(graceMs);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (NowMs() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        ::usleep(10000);
    }
}

// Starts a program that runs beside the test (its output goes nowhere) and ends with the test
// program, should that die first (so a crashed test leaves no window manager that keeps its X
// server alive); 0 when it cannot start.
inline pid_t StartProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull < 0) return 0;
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(devNull);
    return pid > 0 ? pid : 0;
}

// Runs an X tool to its end while the program serves nothing: all it sends (a press and its
// release, a key and then a click) is at the server before the program reads any of it, and the
// program then reads it in one batch, as it does a quick click on a busy machine. False when the
// tool did not start or failed.
inline bool RunToolAlone(const std::vector<std::string>& argv) {
    const pid_t pid = StartProgram(argv);
    if (pid == 0) return false;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One round of the program's own message loop: one message dispatched, or else a wait for the next
// (bounded), in which the presenter sends the screen and reads the server just as it does for the
// program. (PumpOnce reads the server itself every round, which would hide a fault in that order.)
inline void ProgramLoopOnce() {
    win::MSG m;
    if (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
        if (m.message == win::WM_QUIT) {
            win::PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        win::TranslateMessage(&m);
        win::DispatchMessage(&m);
        return;
    }
    win::MsgWaitForFileDescriptors(0, nullptr, 50, win::QS_ALLINPUT, 0);
}

// Runs the program's own loop (ProgramLoopOnce) until `done` holds.
inline bool PumpUntilAsProgram(const std::function<bool()>& done,
                               int timeoutMs = static_cast<int>(qorvel::test::kPumpDeadline.count())) {
    return qorvel::test::PumpUntil(
        done, [] { ProgramLoopOnce(); }, std::chrono::milliseconds(timeoutMs));
}

// Xvfb on a free display chosen by the server itself (-displayfd), ended by its pid.
class Xvfb {
public:
    // Xvfb picks a free display itself; two servers starting at once can pick the same one, and
    // the loser ends at once, so a start is tried a few times.
    bool Start(int width = 800, int height = 600) {
        for (int attempt = 0; attempt < 5; ++attempt)
            if (StartOnce(width, height)) return true;
        return false;
    }
    bool StartOnce(int width, int height) {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        std::string fdArg = std::to_string(fds[1]);
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::vector<std::string> argv = {"Xvfb", "-displayfd", fdArg, "-screen", "0", screen, "-nolisten",
                                         "tcp",
                                         // ends by itself once its last client is gone, should we die
                                         "-terminate", "+extension", "MIT-SHM"};
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            pid_ = 0;
            return false;
        }
        std::string number;
        std::uint64_t end = NowMs() + 10000;
        while (NowMs() < end) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                char c;
                ssize_t n = ::read(fds[0], &c, 1);
                if (n <= 0) break;
                if (c == '\n') break;
                number += c;
            }
        }
        ::close(fds[0]);
        if (number.empty()) {
            Stop();
            return false;
        }
        display_ = ":" + number;
        ::setenv("DISPLAY", display_.c_str(), 1);
        return true;
    }
    void Stop() {
        EndProcess(pid_);
        pid_ = 0;
    }
    ~Xvfb() { Stop(); }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

// A screenshot of the root window through xwd, read as 0xRRGGBB pixels.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// Distinct colours inside a screen rectangle (inset by one pixel from its edges).
inline std::set<std::uint32_t> ColoursIn(const Screenshot& shot, win::RECT r) {
    std::set<std::uint32_t> colours;
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
        for (int x = r.left + 1; x < r.right - 1; ++x)
            if (x >= 0 && y >= 0 && x < shot.width && y < shot.height) colours.insert(shot.At(x, y));
    return colours;
}

inline bool TakeScreenshot(Screenshot* shot) {
    ToolResult r = RunTool({"xwd", "-root", "-silent"});
    if (r.exitCode != 0 || r.out.size() < 100) return false;
    const auto* d = reinterpret_cast<const unsigned char*>(r.out.data());
    auto u32 = [&](std::size_t i) {
        return (std::uint32_t{d[i * 4]} << 24) | (std::uint32_t{d[i * 4 + 1]} << 16) |
               (std::uint32_t{d[i * 4 + 2]} << 8) | std::uint32_t{d[i * 4 + 3]};
    };
    std::uint32_t headerSize = u32(0), format = u32(2), width = u32(4), height = u32(5), byteOrder = u32(7),
                  bpp = u32(11), bpl = u32(12), ncolors = u32(19);
    std::uint32_t rmask = u32(14), gmask = u32(15), bmask = u32(16);
    // Four bytes a pixel, or three (xwd now and then dumps the screen with 24 bits a pixel: packed
    // pixels in rows as long as bytes_per_line says).
    const std::uint32_t pixelBytes = bpp / 8;
    if (format != ZPixmap || (bpp != 32 && bpp != 24) || bpl < width * pixelBytes || rmask != 0xFF0000 ||
        gmask != 0xFF00 || bmask != 0xFF)
        return false;
    std::size_t offset = headerSize + static_cast<std::size_t>(ncolors) * 12;
    if (r.out.size() < offset + static_cast<std::size_t>(bpl) * height) return false;
    shot->width = static_cast<int>(width);
    shot->height = static_cast<int>(height);
    shot->pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned char* p =
                d + offset + static_cast<std::size_t>(y) * bpl + static_cast<std::size_t>(x) * pixelBytes;
            // Most significant first, a four-byte pixel starts with its unused byte.
            const unsigned char* m = p + (pixelBytes - 3);
            std::uint32_t v =
                byteOrder == LSBFirst
                    ? (std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16))
                    : ((std::uint32_t{m[0]} << 16) | (std::uint32_t{m[1]} << 8) | m[2]);
            shot->pixels[static_cast<std::size_t>(y) * width + x] = v & 0xFFFFFF;
        }
    return true;
}

// A second connection to the server: another program on the same desktop.
class OtherClient {
public:
    OtherClient() { dpy_ = XOpenDisplay(nullptr); }
    ~OtherClient() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;
    ::Display* dpy() const { return dpy_; }
    Atom Intern(const char* name) { return XInternAtom(dpy_, name, False); }

    std::string StringProperty(Window w, const char* name, const char* type) {
        Atom t = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string s;
        if (XGetWindowProperty(dpy_, w, Intern(name), 0, 1 << 16, False, Intern(type), &t, &format, &count,
                               &after, &data) == Success &&
            data) {
            s.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
        return s;
    }
    std::vector<long> LongProperty(Window w, const char* name) {
        Atom t = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<long> v;
        if (XGetWindowProperty(dpy_, w, Intern(name), 0, 1024, False, AnyPropertyType, &t, &format, &count,
                               &after, &data) == Success &&
            data) {
            if (format == 32) v.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
            XFree(data);
        }
        return v;
    }
    // Where a window is on the screen (root coordinates) and how big.
    bool Geometry(Window w, win::RECT* r) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy_, w, &a)) return false;
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
        *r = win::RECT{x, y, x + a.width, y + a.height};
        return true;
    }

private:
    ::Display* dpy_ = nullptr;
};

// A real window manager (openbox, a light one from the distribution) on the test's display, ended
// by its pid. Start returns once it manages the screen: it announces itself on the root window and
// takes in a window mapped after that.
class WindowManager {
public:
    static bool Available() { return ProgramExists("openbox"); }
    bool Start() {
        pid_ = StartProgram({"openbox", "--sm-disable"});
        if (!pid_) return false;
        ::Display* d = XOpenDisplay(nullptr);
        if (!d) return false;
        Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
        // A check window that goes away under us is no reason to end the test program.
        XErrorHandler previous = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
        auto own = [&](Window w) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            Window v = 0;
            if (XGetWindowProperty(d, w, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                                   &data) == Success &&
                data) {
                if (count == 1 && format == 32)
                    v = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
                XFree(data);
            }
            return v;
        };
        // The check window names itself once the manager is up; its client list follows once it
        // has taken in what was already there.
        Atom clients = XInternAtom(d, "_NET_CLIENT_LIST", False);
        auto hasClientList = [&] {
            int n = 0;
            Atom* props = XListProperties(d, DefaultRootWindow(d), &n);
            bool found = props && std::find(props, props + n, clients) != props + n;
            if (props) XFree(props);
            return found;
        };
        bool up = PumpUntil(
            [&] {
                Window w = own(DefaultRootWindow(d));
                return w != 0 && own(w) == w && hasClientList();
            },
            10000);
        // It announces itself before its start is over, and a window mapped in between may never
        // be taken in: its map request is lost and the window stays off the screen until mapped
        // again (seen on a loaded machine, the test's form missing for tens of seconds). A window
        // of our own is mapped, again each round, until the manager takes it into a frame of its
        // own; from then on it handles what comes.
        if (up) {
            const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
            up = PumpUntil([&] {
                Window root = 0, parent = 0, *children = nullptr;
                unsigned count = 0;
                const bool asked = XQueryTree(d, probe, &root, &parent, &children, &count) != 0;
                if (children) XFree(children);
                if (asked && parent != root) return true;
                XMapWindow(d, probe);
                XFlush(d);
                return false;
            });
            XDestroyWindow(d, probe);
            XSync(d, False);
        }
        XCloseDisplay(d);
        XSetErrorHandler(previous);
        return up;
    }
    void Stop() {
        EndProcess(pid_);
        pid_ = 0;
    }
    ~WindowManager() { Stop(); }

private:
    pid_t pid_ = 0;
};

// What an on-screen test needs of its X server; set through the chained setters, for example
// `ScreenOptions().Size(1024, 768).Tools({"xwd"})`.
struct ScreenOptions {
    int width = 800;
    int height = 600;
    std::vector<std::string> tools;  // programs the test runs beside Xvfb (xwd, xdotool ...)
    bool windowManager = false;      // openbox manages the screen before the presenter starts
    bool presenter = true;           // the program's presenter starts on the server

    ScreenOptions& Size(int w, int h) {
        width = w;
        height = h;
        return *this;
    }
    ScreenOptions& Tools(std::vector<std::string> programs) {
        tools = std::move(programs);
        return *this;
    }
    ScreenOptions& WithWindowManager() {
        windowManager = true;
        return *this;
    }
    ScreenOptions& WithoutPresenter() {
        presenter = false;
        return *this;
    }
};

// The on-screen fixture: a private Xvfb, then (when asked) a window manager and the program's
// presenter on it; TearDown stops them in reverse order. A test whose programs are not installed is
// skipped. A fixture that adds steps of its own calls SetUp first and returns at once when it
// skipped or failed, and calls TearDown last; `ServerUp()` tells whether Xvfb came up.
class OnScreenTest : public ::testing::Test {
protected:
    explicit OnScreenTest(ScreenOptions options = {}) : options_(std::move(options)) {}

    void SetUp() override {
        std::vector<std::string> needed = {"Xvfb"};
        needed.insert(needed.end(), options_.tools.begin(), options_.tools.end());
        if (options_.windowManager) needed.push_back("openbox");
        std::string missing;
        for (const std::string& tool : needed)
            if (!ProgramExists(tool.c_str())) missing += (missing.empty() ? "" : ", ") + tool;
        if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
        // What the case shows goes to the screen, and so does every program it starts, whatever
        // an earlier case of the same process left in the environment.
        ::unsetenv("QORVEL_HEADLESS");
        ASSERT_TRUE(xvfb_.Start(options_.width, options_.height)) << "Xvfb did not start";
        serverUp_ = true;
        if (options_.windowManager) {
            ASSERT_TRUE(wm_.Start()) << "openbox did not start";
        }
        if (options_.presenter) {
            ASSERT_TRUE(StartTestPresenter()) << "the presenter did not start";
        }
    }
    void TearDown() override {
        win::x11::Sync();
        win::x11::StopPresenter();
        wm_.Stop();
        xvfb_.Stop();
    }
    bool ServerUp() const { return serverUp_; }
    // Whether SetUp of this fixture stopped short: a derived SetUp returns at once then.
    bool SetUpStopped() const { return IsSkipped() || HasFatalFailure(); }

private:
    ScreenOptions options_;
    Xvfb xvfb_;
    WindowManager wm_;
    bool serverUp_ = false;
};

}  // namespace qorvel::x11test
