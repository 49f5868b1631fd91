// skintool: a skin author's tool.
//   skintool info SKIN [--hue N] [--saturation N] [--brightness N]
//       loads SKIN (a skin folder or a ".tsz" file) as an application would, applies the live
//       colour changes given and prints the loaded skin as one JSON object;
//   skintool pack DIR FILE      packs a skin folder into a ".tsz" file;
//   skintool unpack FILE DIR    writes the entries of a ".tsz" file into a folder.
// Errors and the notices of a load go to the error output; the tool never waits for input.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "framework/rtl/sysutils.h"
#include "platform/sys/files.h"
#include "skin/core/message_dlg.h"
#include "skin/core/skin_manager.h"
#include "skin/core/skin_pack.h"
#include "tools/skintool/render.h"
#include "tools/skintool/skin_json.h"

namespace fs = std::filesystem;
using namespace skin;

namespace {

int Usage() {
    std::cerr << "usage: skintool info SKIN [--hue N] [--saturation N] [--brightness N]\n"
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
    std::error_code ec;
    fs::path skin = fs::absolute(argv[2], ec);
    if (ec || !fs::exists(skin, ec)) {
        std::cerr << "skintool: " << argv[2] << ": no such skin folder or file\n";
        return 1;
    }
    skin = skin.lexically_normal();
    if (!skin.has_filename()) skin = skin.parent_path();
    const bool folder = fs::is_directory(skin, ec);
    std::string name = skin.filename().string();
    if (!folder) {
        if (skin.extension() != ".tsz") {
            std::cerr << "skintool: " << argv[2] << ": a skin is a folder or a \".tsz\" file\n";
            return 1;
        }
        name = skin.stem().string();
    }
    // A folder is read even when a packed file of the same name lies beside it.
    UnPackedFirst = folder;

    bool failed = false;
    SetSkinNoticeHandler([&failed](int kind, const std::string& text) {
        if (kind != 0) failed = true;
        std::cerr << text << "\n";
    });
    SetMessageDlgHandler([](const std::string& msg, TMsgDlgType, TMsgDlgButtons, int) {
        std::cerr << msg << "\n";
        return static_cast<int>(mrOk);
    });
    TsSkinManager manager(nullptr);
    manager.SetSkinDirectory(skin.parent_path().string());
    manager.SetSkinName(name);
    if (failed) return 1;
    if (!manager.Active() || !manager.SkinGlobals()->SkinActive) {
        std::cerr << "skintool: " << argv[2] << ": no skin description found\n";
        return 1;
    }
    ChangeSkinHue(&manager, hue);
    ChangeSkinSaturation(&manager, saturation);
    ChangeSkinBrightness(&manager, brightness);
    std::cout << SkinInfoJson(manager) << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    try {
        if (command == "info") return Info(argc, argv);
        if (command == "render") {
            skintool::RenderOptions options;
            std::string error;
            if (!skintool::ParseRenderArgs(argc - 1, argv + 1, options, error)) {
                std::cerr << "skintool: " << error << "\n";
                return Usage();
            }
            return skintool::Render(options);
        }
        SetMessageDlgHandler([](const std::string& msg, TMsgDlgType, TMsgDlgButtons, int) {
            std::cerr << msg << "\n";
            return static_cast<int>(mrOk);
        });
        if (command == "pack" && argc == 4) {
            if (!fs::is_directory(argv[2])) {
                std::cerr << "skintool: " << argv[2] << ": no such folder\n";
                return 1;
            }
            PackDir(fs::absolute(argv[2]).string(), fs::absolute(argv[3]).string());
            if (!fs::exists(argv[3])) {
                std::cerr << "skintool: " << argv[2] << ": nothing to pack\n";
                return 1;
            }
            return 0;
        }
        if (command == "unpack" && argc == 4) {
            if (!fs::is_regular_file(argv[2])) {
                std::cerr << "skintool: " << argv[2] << ": no such file\n";
                return 1;
            }
            // Read as the library reads a skin's files: a regular file only, never blocking.
            std::string magic;
            if (win::files::ReadWhole(argv[2], magic, 4) != 0) magic.clear();
            if (magic != "TSzf") {
                std::cerr << argv[2] << " is not packed Tessaly file\n";
                return 1;
            }
            UnpackSkinFile(fs::absolute(argv[2]).string(), fs::absolute(argv[3]).string());
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "skintool: " << e.what() << "\n";
        return 1;
    }
    return Usage();
}
