// Start-up as a person sees it: the program started from its folder, with its settings naming a
// configuration of 64 channels, on a private Xvfb, until its first window is mapped and until that
// window shows its painted contents; against xmessage, a small X program, started on the same
// server the same way. "Painted" is the window's settled picture: the pixels it shows once nothing
// changes any more, taken from a warm-up start of each program. The window's pixels are read
// through shared memory (a read costs the server a copy, for both sides alike) from its map on.
// The two start in turn within the same rounds (bench/support/compare.h), each started once
// untimed before, so that both find their files in the page cache and the machine's load falls on
// both alike. The counters give the median time of each and their ratios (goal:
// painted_program_over_xmessage at most 2).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/compare.h"
#include "tests/support/x11_fixture.h"

// After the platform's headers, as Xlib's macros would rename their declarations.
#include "support/shared_image.h"

#include <X11/extensions/XShm.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A program started in `dir` with its output discarded; it ends with this process.
pid_t Spawn(const fs::path& dir, const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent || ::chdir(dir.c_str()) != 0) ::_exit(126);
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
        }

        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

// A window's pixels as the server shows them, and its size.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    bool operator==(const Picture&) const = default;
};

// What one start showed, in milliseconds from the program's start; negative when it did not come.
struct StartTimes {
    double mapped = -1;
    double painted = -1;
};

class Server {
public:
    bool Start(std::string* error) {
        if (!qorvel::x11test::ProgramExists("Xvfb") || !qorvel::x11test::ProgramExists("xmessage")) {
            *error = "Xvfb or xmessage is not installed";
            return false;
        }
        if (!xvfb_.Start(1600, 1000)) {
            *error = "Xvfb did not start";
            return false;
        }
        // This connection watches the root for mapped windows, reads their pixels, and keeps the
        // server up (the server starts afresh, keyboard map and all, once its last client is gone).
        dpy_ = XOpenDisplay(nullptr);
        if (dpy_ == nullptr) {
            *error = "no connection to Xvfb";
            return false;
        }
        // A window read just as it goes answers an error: the read fails and the watch goes on.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        if (!XShmQueryExtension(dpy_)) {
            *error = "Xvfb offers no shared memory";
            return false;
        }
        XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
        XSync(dpy_, False);
        return true;
    }
    ~Server() {
        image_.Free();
        if (dpy_) XCloseDisplay(dpy_);
        xvfb_.Stop();
    }

    // Starts the program and times it until its first top-level window is mapped and until that
    // window shows `settled`. With `settle` (the warm-up start) it instead waits until the window's
    // picture has stayed the same for a while and stores it there. The program is ended then and
    // its windows are gone before this returns.
    StartTimes TimeStart(const fs::path& dir, const std::vector<std::string>& argv, const Picture* settled,
                         Picture* settle) {
        Drain();
        StartTimes times;
        const auto t0 = Clock::now();
        auto since = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); };
        const pid_t pid = Spawn(dir, argv);
        if (pid <= 0) return times;
        const auto deadline = t0 + std::chrono::seconds(30);
        Window window = 0;
        while (Clock::now() < deadline && window == 0) {
            if (!XPending(dpy_)) {
                pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
                ::poll(&p, 1, 50);
                continue;
            }
            XEvent e;
            XNextEvent(dpy_, &e);
            if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(dpy_)) {
                times.mapped = since();
                window = e.xmap.window;
            }
        }
        if (window != 0 && settled != nullptr) {
            // A few rows are read every millisecond (a whole picture costs the server a copy of
            // megabytes, time the program under test would wait for); once they show the settled
            // picture, the whole window is read to confirm it. The time is that of the rows.
            Picture now;
            while (Clock::now() < deadline && times.painted < 0) {
                if (RowsShow(window, *settled)) {
                    const double at = since();
                    if (Read(window, &now) && now == *settled) times.painted = at;
                }
                if (times.painted < 0) ::usleep(1000);
            }
        }
        if (window != 0 && settle != nullptr) {
            // Settled: the same picture for a second, read every 20 ms.
            Picture last, now;
            auto same = Clock::now();
            while (Clock::now() < deadline && Clock::now() - same < std::chrono::seconds(1)) {
                ::usleep(20000);
                if (!Read(window, &now)) continue;
                if (now != last || now.pixels.empty()) {
                    last = now;
                    same = Clock::now();
                }
            }
            if (Clock::now() < deadline) *settle = last;
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // The server has let go of the program's windows once a round trip after its end is answered.
        XSync(dpy_, False);
        return times;
    }

private:
    void Drain() {
        XSync(dpy_, False);
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
        }
    }

    // True when eight rows across the window show those of `settled`.
    bool RowsShow(Window window, const Picture& settled) {
        constexpr int kRows = 8;
        for (int i = 0; i < kRows; ++i) {
            const int y = (2 * i + 1) * settled.height / (2 * kRows);
            XImage* row =
                XGetImage(dpy_, window, 0, y, static_cast<unsigned>(settled.width), 1, AllPlanes, ZPixmap);
            if (row == nullptr) return false;
            bool same = true;
            for (int x = 0; x < settled.width && same; ++x)
                same = (XGetPixel(row, x, 0) & 0xFFFFFFu) ==
                       settled.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(settled.width) +
                                      static_cast<std::size_t>(x)];
            XDestroyImage(row);
            if (!same) return false;
        }
        return true;
    }

    // The window's pixels as the server shows them now; false when it is gone or not viewable.
    bool Read(Window window, Picture* out) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy_, window, &a) || a.map_state != IsViewable || a.width <= 0 ||
            a.height <= 0)
            return false;
        XImage* image = image_.Image();
        if (image == nullptr || image->width != a.width || image->height != a.height) {
            if (!image_.Make(dpy_, a.width, a.height)) return false;
            image = image_.Image();
        }
        // A window gone meanwhile fails the read with an error, which the handler set in Start() ignores.
        if (!XShmGetImage(dpy_, window, image, 0, 0, AllPlanes)) return false;
        out->width = a.width;
        out->height = a.height;
        out->pixels.resize(static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height));
        for (int y = 0; y < a.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line);
            for (int x = 0; x < a.width; ++x)
                out->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) +
                            static_cast<std::size_t>(x)] = row[x] & 0xFFFFFFu;
        }
        return true;
    }

    qorvel::x11test::Xvfb xvfb_;
    Display* dpy_ = nullptr;
    bench::SharedImage image_;
};

void BM_FirstWindowAgainstXmessage(benchmark::State& state) {
    Server server;
    std::string error;
    if (!server.Start(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The program's folder: the program, its settings and a configuration of 64 channels.
    char pattern[] = "/tmp/qorvel-first-window-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path dir = pattern;
    struct Remove {
        fs::path dir;
        ~Remove() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } remove{dir};
    fs::copy_file(QORVEL_PROGRAM, dir / "qorvel");
    const std::string script = std::string(QORVEL_SOURCE_DIR) + "/tests/app/conf_fixture.py";
    if (std::system(("python3 '" + script + "' '" + (dir / "conf.dat").string() + "'").c_str()) != 0) {
        state.SkipWithError("the configuration was not written");
        return;
    }
    std::ofstream(dir / "qorvel.ini") << "[Система]\r\nLastConf=conf.dat\r\n";
    const std::vector<std::string> program = {(dir / "qorvel").string()};
    const std::vector<std::string> xmessage = {"xmessage", "Эмулятор протокола"};

    // The warm-up start of each takes its settled picture, and is the check that both show one.
    Picture programPicture, xmessagePicture;
    server.TimeStart(dir, program, nullptr, &programPicture);
    server.TimeStart(dir, xmessage, nullptr, &xmessagePicture);
    if (programPicture.pixels.empty() || xmessagePicture.pixels.empty()) {
        state.SkipWithError("a program showed no window, or its picture never settled");
        return;
    }
    // A start whose window or picture did not come answers -1: it would pass into the medians.
    bool lost = false;
    std::vector<double> mappedProgram, mappedXmessage, paintedProgram, paintedXmessage;
    auto timed = [&](const std::vector<std::string>& argv, const Picture& settled,
                     std::vector<double>& mapped, std::vector<double>& painted) {
        const StartTimes t = server.TimeStart(dir, argv, &settled, nullptr);
        if (t.mapped < 0 || t.painted < 0) lost = true;
        mapped.push_back(t.mapped);
        painted.push_back(t.painted);
        return t.painted;
    };
    for (auto _ : state)
        bench::CompareReported(
            [&] { return timed(program, programPicture, mappedProgram, paintedProgram); },
            [&] { return timed(xmessage, xmessagePicture, mappedXmessage, paintedXmessage); }, {15, 1, 0});
    if (lost) {
        state.SkipWithError("a start showed no window, or not its settled picture, within 30 s");
        return;
    }
    const bench::Comparison mapped = bench::FromRounds(mappedProgram, mappedXmessage);
    const bench::Comparison painted = bench::FromRounds(paintedProgram, paintedXmessage);
    bench::Publish(state, mapped, "mapped_program", "mapped_xmessage", "mapped_program_over_xmessage");
    bench::Publish(state, painted, "painted_program", "painted_xmessage", "painted_program_over_xmessage");
    bench::Print("start until the first window maps, against xmessage", "program", "xmessage", mapped);
    bench::Print("start until the first window shows its contents, against xmessage", "program", "xmessage",
                 painted, "(goal: at most 2)");
    state.SetLabel(
        "program: the emulator from its folder, its settings naming 64 channels, start until its main "
        "window maps and until it shows its settled picture; xmessage: one line of text, the same; "
        "medians of rounds taken in turn on one Xvfb");
}
BENCHMARK(BM_FirstWindowAgainstXmessage)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
