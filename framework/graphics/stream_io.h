/// @file
/// Stream helpers of the graphics classes: exact reads with the framework's errors, and counted
/// remaining bytes (every size read from a stream is checked against what the stream holds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/rtl/streams.h"

namespace fw::gfxio {

/// The bytes between the stream's position and its end.
inline std::int64_t Remaining(TStream* stream) {
    const std::int64_t size = stream->Size();
    const std::int64_t pos = stream->Position();
    return size > pos ? size - pos : 0;
}

/// Reads exactly count bytes (EReadError otherwise).
inline void ReadExact(TStream* stream, void* buffer, std::size_t count) {
    stream->ReadBuffer(buffer, static_cast<std::int64_t>(count));
}

/// Writes exactly count bytes (EWriteError otherwise).
inline void WriteBytes(TStream* stream, const void* buffer, std::size_t count) {
    stream->WriteBuffer(buffer, static_cast<std::int64_t>(count));
}

/// Reads everything from the position to the end.
inline std::vector<std::uint8_t> ReadRest(TStream* stream) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(Remaining(stream)));
    if (!data.empty()) ReadExact(stream, data.data(), data.size());
    return data;
}

}  // namespace fw::gfxio
