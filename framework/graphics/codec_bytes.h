/// @file
/// Little-endian fields of the bitmap and icon file formats: reading at an offset, appending.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fw::codec {

/// The 16-bit little-endian value at offset at of d.
inline std::uint16_t U16(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}
/// The 32-bit little-endian value at offset at of d.
inline std::uint32_t U32(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
           (static_cast<std::uint32_t>(d[at + 2]) << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}
/// Appends a 16-bit little-endian value.
inline void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
/// Appends a 32-bit little-endian value.
inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace fw::codec
