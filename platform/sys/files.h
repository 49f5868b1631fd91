// Whole-file helpers of the platform layer: reading a file at once and writing one safely
// (a temporary file in the same folder, flushed, then renamed over the target).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace win::files {

// Opens a regular file for reading without ever blocking: a folder gives EISDIR, and a FIFO, a
// device or a socket gives EINVAL (a FIFO without a writer would block an ordinary open). 0 on
// success with `fd` set (blocking reads, close-on-exec) and `size`, when given, the file's size
// at opening; else an errno value.
int OpenRegularFile(const std::string& path, int& fd, std::int64_t* size = nullptr);
// 0 on success, else an errno value; `out` receives the bytes, at most `maxBytes` of them (the
// start of a longer file). Only regular files are read.
int ReadWhole(const std::string& path, std::string& out, std::size_t maxBytes = SIZE_MAX);
// Whether a link as the last name of a path is followed to the file it names, or refused (ELOOP).
enum class LastLink { Follow, Refuse };
// As ReadWhole, into memory the caller keeps: `room(n)` returns memory for n bytes with the bytes
// read so far at its start; `got` receives how many bytes were read.
int ReadWholeInto(const std::string& path, std::size_t maxBytes,
                  const std::function<char*(std::size_t)>& room, std::size_t& got,
                  LastLink link = LastLink::Follow);
// 0 on success, else an errno value. The bytes go to "<path>.~<pid>.<n>.tmp" in the same folder,
// are synced and renamed over the target, and the folder is synced after the rename. The target
// is untouched on failure and no temporary file is left behind; temporary files of this kind
// left by a process that no longer runs are removed first. An existing target keeps its
// permission bits.
int WriteAtomic(const std::string& path, std::string_view bytes);
// Creates the folder and its missing parents; 0 on success, else an errno value.
int MakeFolders(const std::string& path);

}  // namespace win::files
