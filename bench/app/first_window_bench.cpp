// Start-up as a person sees it: the program started from its folder, with its settings naming a
// configuration of 64 channels, until its first window is mapped on a private Xvfb; against
// xmessage, a small X program, started on the same server the same way. The two start in turn
// within the same rounds, each started once untimed before, so that both find their files in the
// page cache and the machine's load falls on both alike. The counters give the median time of each
// and their ratio (goal: program_over_xmessage at most 2).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/compare.h"
#include "tests/support/x11_fixture.h"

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
        // This connection watches the root for mapped windows, and keeps the server up.
        dpy_ = XOpenDisplay(nullptr);
        if (dpy_ == nullptr) {
            *error = "no connection to Xvfb";
            return false;
        }
        XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
        XSync(dpy_, False);
        return true;
    }
    ~Server() {
        if (dpy_) XCloseDisplay(dpy_);
        xvfb_.Stop();
    }

    // The time from the start of the program until a window of it is mapped; the program is ended
    // then and its windows are gone before this returns. A negative time when no window came.
    double TimeToFirstWindow(const fs::path& dir, const std::vector<std::string>& argv) {
        Drain();
        const auto t0 = Clock::now();
        const pid_t pid = Spawn(dir, argv);
        if (pid <= 0) return -1;
        double ms = -1;
        const auto deadline = t0 + std::chrono::seconds(30);
        while (Clock::now() < deadline && ms < 0) {
            if (!XPending(dpy_)) {
                pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
                ::poll(&p, 1, 50);
                continue;
            }
            XEvent e;
            XNextEvent(dpy_, &e);
            if (e.type == MapNotify)
                ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // The server has let go of the program's windows once a round trip after its end is answered.
        XSync(dpy_, False);
        return ms;
    }

private:
    void Drain() {
        XSync(dpy_, False);
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
        }
    }

    qorvel::x11test::Xvfb xvfb_;
    Display* dpy_ = nullptr;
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

    // The warm-up start of each is the check that both show a window at all.
    if (server.TimeToFirstWindow(dir, program) < 0 || server.TimeToFirstWindow(dir, xmessage) < 0) {
        state.SkipWithError("a program showed no window");
        return;
    }
    // A start that showed no window answers -1: it would pass into the medians as a time.
    bool lost = false;
    auto timed = [&](const std::vector<std::string>& argv) {
        const double ms = server.TimeToFirstWindow(dir, argv);
        if (ms < 0) lost = true;
        return ms;
    };
    bench::Comparison c;
    for (auto _ : state)
        c = bench::CompareReported([&] { return timed(program); }, [&] { return timed(xmessage); },
                                   {15, 1, 0});
    if (lost) {
        state.SkipWithError("a start showed no window within 30 s");
        return;
    }
    bench::Publish(state, c, "program", "xmessage", "program_over_xmessage");
    bench::Print("start to the first window against xmessage", "program", "xmessage", c, "(goal: at most 2)");
    state.SetLabel(
        "program: the emulator from its folder, its settings naming 64 channels, start until its main "
        "window maps; xmessage: one line of text, start until its window maps; medians of rounds taken "
        "in turn on one Xvfb");
}
BENCHMARK(BM_FirstWindowAgainstXmessage)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
