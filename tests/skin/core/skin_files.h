// Helpers of the skin core tests that build skin files byte by byte (bitmaps, packed skins), read
// files back and run the skin tool.
#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "skin/core/zlib_stream.h"
#include "tests/support/temp_folder.h"

namespace qorvel::test {

// A 24-bit bottom-up BMP file whose pixel (x, y) has the colour f(x, y) (0xRRGGBB).
inline std::string Bmp24(int w, int h, const std::function<std::uint32_t(int, int)>& f) {
    const int stride = (w * 3 + 3) & ~3;
    const std::uint32_t size = 54 + static_cast<std::uint32_t>(stride * h);
    std::string b(size, '\0');
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    put32(22, static_cast<std::uint32_t>(h));
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < h; ++y) {
        const std::size_t row = 54 + static_cast<std::size_t>(stride * (h - 1 - y));
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = f(x, y);
            b[row + static_cast<std::size_t>(x * 3)] = static_cast<char>(c & 0xFF);
            b[row + static_cast<std::size_t>(x * 3 + 1)] = static_cast<char>((c >> 8) & 0xFF);
            b[row + static_cast<std::size_t>(x * 3 + 2)] = static_cast<char>((c >> 16) & 0xFF);
        }
    }
    return b;
}

inline std::string Solid(int w, int h, std::uint32_t c) {
    return Bmp24(w, h, [c](int, int) { return c; });
}

// The skin tool built with the tests.
inline const std::string kSkinTool = std::string(QORVEL_BINARY_DIR) + "/tools/skintool/skintool";

// A 32-bit little-endian number, as the packed format stores it.
inline std::string Le32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return std::string{static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                       static_cast<char>(u >> 24)};
}

// One entry of a packed skin: its name, its size (or the size it declares) and its compressed content.
inline std::string Entry(const std::string& rawName, const std::string& content,
                         std::optional<std::int32_t> declared = std::nullopt) {
    return Le32(static_cast<std::int32_t>(rawName.size())) + rawName +
           Le32(declared ? *declared : static_cast<std::int32_t>(content.size())) +
           skin::ZCompressStr(content);
}

// A packed skin of the entries, with their count (or the count it declares).
inline std::string Packed(const std::vector<std::string>& entries,
                          std::optional<std::int32_t> count = std::nullopt) {
    std::string s = "TSzf" + Le32(count ? *count : static_cast<std::int32_t>(entries.size()));
    for (const auto& e : entries) s += e;
    return s;
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Quoted for the shell.
inline std::string Q(const std::string& s) {
    return "'" + s + "'";
}

struct ToolRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs a shell command with no input; its output and errors are kept in files of tmp.
inline ToolRun Sh(const std::string& command, const TempFolder& tmp) {
    const std::string out = tmp / "stdout";
    const std::string err = tmp / "stderr";
    const int status = std::system((command + " >" + Q(out) + " 2>" + Q(err) + " </dev/null").c_str());
    ToolRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    return r;
}

}  // namespace qorvel::test
