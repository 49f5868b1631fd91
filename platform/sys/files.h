// Whole-file helpers of the platform layer: reading a file at once and writing one safely
// (a temporary file in the same folder, flushed, then renamed over the target).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace win::files {

// 0 on success, else an errno value; `out` receives the bytes, at most `maxBytes` of them (the
// start of a longer file).
int ReadWhole(const std::string& path, std::string& out, std::size_t maxBytes = SIZE_MAX);
// 0 on success, else an errno value. The target is untouched on failure and no temporary file
// is left behind. An existing target keeps its permission bits.
int WriteAtomic(const std::string& path, std::string_view bytes);
// Creates the folder and its missing parents; 0 on success, else an errno value.
int MakeFolders(const std::string& path);

}  // namespace win::files
