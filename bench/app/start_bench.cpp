// Start-up of the main window: the settings read, the form and its frames built from their
// descriptions, the picture frame's picture decoded, the window shown and painted once (headless).
// The goal is a first window in under 120 ms. Also the idle poll tick of the window with its port
// open on a pseudo-terminal (the indicator's colours and their repaint), beside a bare poll of the
// same port.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/comport.h"
#include "app/frames_install.h"
#include "app/mainform.h"
#include "app/state.h"
#include "framework/vcl/forms.h"
#include "skin/library.h"

namespace {

void BM_MainWindowToFirstPaint(benchmark::State& state) {
    fw::InitApplicationObjects();
    skin::SkinLibraryStartup();
    app::InstallFrameFactories();
    const auto dir = std::filesystem::temp_directory_path() / ("qorvel_start_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string ini = (dir / "qorvel.ini").string();
    std::ofstream(ini) << "[Система]\nLastConf=" << (dir / "none.dat").string() << "\n";
    for (auto _ : state) {
        auto form = std::make_unique<app::TForm1>(nullptr, ini);
        form->AfterConstruction();
        form->Show();
        fw::Application->ProcessMessages();
        state.PauseTiming();
        form.reset();
        fw::Application->ProcessMessages();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MainWindowToFirstPaint)->Unit(benchmark::kMillisecond);

// The terminal side's path of a new pseudo-terminal; the master stays open in `master`.
std::string OpenPty(int& master) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return {};
    char name[128];
    if (::ptsname_r(master, name, sizeof name) != 0) return {};
    return name;
}

void BM_IdleTickWithPortOpen(benchmark::State& state) {
    fw::InitApplicationObjects();
    skin::SkinLibraryStartup();
    int master = -1;
    const std::string pty = OpenPty(master);
    const auto dir = std::filesystem::temp_directory_path() / ("qorvel_idle_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string ini = (dir / "qorvel.ini").string();
    std::ofstream(ini) << "[Система]\nCOM=" << pty << "\nLastConf=" << (dir / "none.dat").string() << "\n";
    auto form = std::make_unique<app::TForm1>(nullptr, ini);
    form->AfterConstruction();
    form->Show();
    fw::Application->ProcessMessages();
    form->Shape1MouseDown(form->Shape1, fw::mbLeft, 0, 5, 5);
    if (app::PortHandle == nullptr) state.SkipWithError("the port did not open");
    for (auto _ : state) {
        form->Timer1Timer(form->Timer1);
        fw::Application->ProcessMessages();
    }
    form.reset();
    ::close(master);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_IdleTickWithPortOpen)->Unit(benchmark::kMicrosecond);

// The reference: the same poll of an idle port without a window.
void BM_BarePollOfAnIdlePort(benchmark::State& state) {
    int master = -1;
    const std::string pty = OpenPty(master);
    win::DCB dcb{};
    win::HANDLE port = app::ComOpen(pty.c_str(), dcb, 1024, 1024);
    if (port == nullptr || app::ComSetup(port, dcb, 19200, 8, 0, 1, 0, 0) != 0)
        state.SkipWithError("no port");
    std::uint8_t buffer[256];
    for (auto _ : state) benchmark::DoNotOptimize(app::ComRead(port, buffer, sizeof buffer));
    app::ComClose(port);
    ::close(master);
}
BENCHMARK(BM_BarePollOfAnIdlePort)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
