// Loading skins of 100, 1,000 and 10,000 sections: the counter per_section is the load time
// divided by the number of sections (goal: flat within 2x across the three sizes, the loader being
// linear in the size of the description). Every section inherits from the next through
// PARENTCLASS in chains of 50, has a border image and a gradient, so inheritance, image values and
// gradient text are all on the path.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "skin/core/skin_manager.h"

namespace {

// A skin folder written once per size, removed at exit.
class GeneratedSkins {
public:
    GeneratedSkins() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qorvel-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) root_ = pattern;
    }
    ~GeneratedSkins() {
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    GeneratedSkins(const GeneratedSkins&) = delete;
    GeneratedSkins& operator=(const GeneratedSkins&) = delete;

    const std::string& Root() const { return root_; }
    // The name of a skin of n sections, written on first use.
    std::string Skin(int n) {
        const std::string name = "S" + std::to_string(n);
        const std::filesystem::path dir = std::filesystem::path(root_) / name;
        if (std::filesystem::exists(dir)) return name;
        std::filesystem::create_directories(dir);
        std::ostringstream d;
        d << "[GLOBALINFO]\nVERSION=7\n";
        for (int i = 1; i < n; ++i) {
            d << "[SECTION" << i << "]\n";
            if (i % 50 != 0 && i + 1 < n) d << "PARENTCLASS=SECTION" << i + 1 << "\n";
            d << "BORDERSMASK=^0000 0000 0010 0010 0000 0000 0000 0000 2 1 0 0\n";
            if (i % 50 == 0) d << "COLOR=" << i << "\nGRADIENTDATA=255;16711680;50;0;0;16711680;255;50;0;0\n";
        }
        std::ofstream(dir / "Options.dat") << d.str();
        return name;
    }

private:
    std::string root_;
};

GeneratedSkins& Skins() {
    static GeneratedSkins skins;
    return skins;
}

void BM_LoadSections(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    skin::SetSkinNoticeHandler([](int, const std::string&) {});
    skin::TsSkinManager sm(nullptr);
    sm.SetSkinDirectory(Skins().Root());
    const std::string name = Skins().Skin(n);
    for (auto _ : state) {
        sm.SetSkinName(name);  // loads again every time
        benchmark::DoNotOptimize(sm.Sections.size());
    }
    if (static_cast<int>(sm.Sections.size()) != n) state.SkipWithError("the skin did not load");
    state.counters["per_section"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadSections)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
