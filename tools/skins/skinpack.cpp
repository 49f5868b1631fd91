// The packing step of the skin generator: "qorvel_skinpack pack FOLDER FILE" packs a skin folder
// with the library's packer, so the ".tsz" files in resources/skins/ are what the library writes.
#include <cstdio>
#include <exception>
#include <string>

#include "skin/core/skin_pack.h"

int main(int argc, char** argv) {
    if (argc != 4 || std::string(argv[1]) != "pack") {
        std::fprintf(stderr, "usage: qorvel_skinpack pack FOLDER FILE\n");
        return 2;
    }
    try {
        skin::PackDir(argv[2], argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
