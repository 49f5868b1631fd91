// Start-up of the main window: the settings read, the form and its frames built from their
// descriptions, the picture frame's picture decoded, the window shown and painted once (headless).
// The goal is a first window in under 120 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/frames_install.h"
#include "app/mainform.h"
#include "framework/vcl/forms.h"
#include "skin/core/startup.h"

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

}  // namespace

BENCHMARK_MAIN();
