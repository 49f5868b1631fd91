// skintool: a skin author's tool.
//   skintool info SKIN [--hue N] [--saturation N] [--brightness N]
//       loads SKIN (a skin folder or a ".tsz" file) as an application would, applies the live
//       colour changes given and prints the loaded skin as one JSON object;
//   skintool pack DIR FILE      packs a skin folder into a ".tsz" file;
//   skintool unpack FILE DIR    writes the entries of a ".tsz" file into a folder;
//   skintool check SKIN         prints every mistake found in the skin's description;
//   skintool render SKIN OUT.png paints the sample form in the skin into a PNG picture.
// Errors and the notices of a load go to the error output; the tool never waits for input and
// gives up after a bounded time.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "framework/rtl/sysutils.h"
#include "platform/sys/files.h"
#include "skin/core/message_dlg.h"
#include "skin/core/skin_manager.h"
#include "skin/core/skin_pack.h"
#include "skin/core/utils.h"
#include "skin/library.h"
#include "tools/skintool/check.h"
#include "tools/skintool/render.h"
#include "tools/skintool/skin_json.h"

namespace fs = std::filesystem;
using namespace skin;

namespace {

int Usage() {
    std::cerr << "usage: skintool info SKIN [--hue N] [--saturation N] [--brightness N]\n"
                 "       skintool check SKIN\n"
                 "       skintool pack DIR FILE\n"
                 "       skintool unpack FILE DIR\n"
                 "       skintool render SKIN OUT.png [--width W --height H] [--caption TEXT] "
                 "[--active|--inactive]\n"
                 "                       [--maximized]\n";
    return 2;
}

bool ParseInt(const std::string& s, int& v) {
    return fw::TryStrToInt(s, v);
}

// A skin's notices on the error output (info and render show them beside their own output).
void PrintNotices(const skintool::SkinSource& source) {
    std::vector<std::string> notices;
    std::string error;
    if (!skintool::CheckSkin(source, notices, error)) return;  // the load reports it
    for (const std::string& n : notices) std::cerr << n << "\n";
}

int Info(int argc, char** argv) {
    if (argc < 3) return Usage();
    int hue = 0, saturation = 0, brightness = 0;
    for (int i = 3; i < argc; i += 2) {
        const std::string opt = argv[i];
        int* target = opt == "--hue"          ? &hue
                      : opt == "--saturation" ? &saturation
                      : opt == "--brightness" ? &brightness
                                              : nullptr;
        if (target == nullptr || i + 1 >= argc || !ParseInt(argv[i + 1], *target)) return Usage();
    }
    skintool::SkinSource source;
    std::string error;
    if (!skintool::ResolveSkin(argv[2], source, error)) {
        std::cerr << "skintool: " << error << "\n";
        return 1;
    }
    PrintNotices(source);
    TsSkinManager manager(nullptr);
    if (!skintool::LoadSkin(source, manager)) return 1;
    ChangeSkinHue(&manager, hue);
    ChangeSkinSaturation(&manager, saturation);
    ChangeSkinBrightness(&manager, brightness);
    std::cout << SkinInfoJson(manager) << "\n";
    return 0;
}

// The check of a skin: 0, no notice; 2, notices only; 1, the skin cannot be read or does not load.
// The notices go to `shown` before the skin is loaded; the errors to the error output.
int CheckSkinAt(const std::string& arg, std::ostream& shown) {
    skintool::SkinSource source;
    std::string error;
    if (!skintool::ResolveSkin(arg, source, error)) {
        std::cerr << "skintool: " << error << "\n";
        return 1;
    }
    std::vector<std::string> notices;
    if (!skintool::CheckSkin(source, notices, error)) {
        std::cerr << "skintool: " << error << "\n";
        return 1;
    }
    for (const std::string& n : notices) shown << n << "\n";
    shown.flush();
    TsSkinManager manager(nullptr);
    if (!skintool::LoadSkin(source, manager)) return 1;
    return notices.empty() ? 0 : 2;
}

int Check(int argc, char** argv) {
    if (argc != 3) return Usage();
    return CheckSkinAt(argv[2], std::cout);
}

// A folder is packed only when it is a skin that its check does not refuse (what could not be
// loaded from the folder is not loaded from the packed file either); nothing is written otherwise.
int Pack(const std::string& from, const std::string& to) {
    if (!fs::is_directory(from)) {
        std::cerr << "skintool: " << from << ": no such folder\n";
        return 1;
    }
    // What packing itself refuses is told first, as it stands.
    const std::string packed = PackedSkinBytes(fs::absolute(from).string());
    if (packed.empty()) {
        std::cerr << "skintool: " << from << ": nothing to pack\n";
        return 1;
    }
    std::ostringstream notices;
    if (CheckSkinAt(from, notices) == 1) {
        std::cerr << notices.str() << "skintool: " << from
                  << ": the skin does not pass its check (skintool check); it is not packed\n";
        return 1;
    }
    fw::WriteFileAtomic(LocalPath(fs::absolute(to).string()), packed);
    return 0;
}

// A path argument without trailing slashes ("/" stays).
std::string Clean(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The bounded wall-clock guard: no command may run longer than this.
constexpr unsigned kGuardSeconds = 60;

void OnGuard(int) {
    static const char text[] = "skintool: gave up after 60 seconds\n";
    (void)!write(2, text, sizeof text - 1);
    _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    std::signal(SIGALRM, OnGuard);
    alarm(kGuardSeconds);
    // Every command: the library's errors and message boxes become lines on the error output.
    skintool::InstallQuietHandlers();
    // The library's start-up is not run (no display, no registrations), but the rendered form's
    // controls get their handlers as in a program.
    skin::RegisterSkinServices();
    try {
        if (command == "info") return Info(argc, argv);
        if (command == "check") return Check(argc, argv);
        if (command == "render") {
            skintool::RenderOptions options;
            std::string error;
            if (!skintool::ParseRenderArgs(argc - 1, argv + 1, options, error)) {
                std::cerr << "skintool: " << error << "\n";
                return Usage();
            }
            skintool::SkinSource source;
            if (!skintool::ResolveSkin(options.Skin, source, error)) {
                std::cerr << "skintool: " << error << "\n";
                return 1;
            }
            PrintNotices(source);
            return skintool::Render(source, options);
        }
        const std::string from = argc == 4 ? Clean(argv[2]) : std::string();
        const std::string to = argc == 4 ? Clean(argv[3]) : std::string();
        if (command == "pack" && argc == 4) return Pack(from, to);
        if (command == "unpack" && argc == 4) {
            if (!fs::is_regular_file(from)) {
                std::cerr << "skintool: " << from << ": no such file\n";
                return 1;
            }
            // Read as the library reads a skin's files: a regular file only, never blocking.
            std::string magic;
            if (win::files::ReadWhole(from, magic, 4) != 0) magic.clear();
            if (magic != "TSzf") {
                std::cerr << from << " is not packed Tessaly file\n";
                return 1;
            }
            UnpackSkinFile(fs::absolute(from).string(), fs::absolute(to).string());
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "skintool: " << e.what() << "\n";
        return 1;
    }
    return Usage();
}
