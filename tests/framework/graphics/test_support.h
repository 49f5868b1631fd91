// Helpers of the graphics tests: temporary folders, files, running the Python helper.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace gfxtest {

using TempDir = qorvel::test::TempFolder;

// Little-endian numbers appended to a file's bytes.
inline void Put16(std::vector<std::uint8_t>& d, unsigned v) {
    d.push_back(static_cast<std::uint8_t>(v));
    d.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(std::vector<std::uint8_t>& d, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline std::vector<std::uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& data) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline std::string Script() {
    return std::string(QORVEL_SOURCE_DIR) + "/tests/framework/graphics/bmp_files.py";
}

// Runs a command and returns its standard output ("" and ok=false on failure).
inline std::string Run(const std::string& cmd, bool& ok) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    ok = p != nullptr;
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ok = pclose(p) == 0;
    return out;
}

// Pixel rows as "RRGGBBAA" words, top row first.
inline std::vector<std::vector<std::uint32_t>> ParseRows(std::istream& in, int height) {
    std::vector<std::vector<std::uint32_t>> rows;
    std::string line;
    while (static_cast<int>(rows.size()) < height && std::getline(in, line)) {
        std::istringstream ls(line);
        std::string word;
        std::vector<std::uint32_t> row;
        while (ls >> word) row.push_back(static_cast<std::uint32_t>(std::stoul(word, nullptr, 16)));
        rows.push_back(row);
    }
    return rows;
}

}  // namespace gfxtest
