/*
 * Computes the frame check with lookup tables built at compile time. The input is taken in steps
 * of sixteen bytes, then at most one step of eight, then byte by byte, and each step carries the
 * same 16-bit remainder on. The result equals that of the plain byte loop; the larger steps only
 * save time.
 */
#include "app/crc.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace app {
namespace {

// The longest run of bytes a check covers: longer input counts only its first 1024 bytes.
constexpr int kCrcCopyLimit = 1024;

// Each entry is the remainder after shifting one byte through eight bit steps; entry 1 comes to
// 0xC0C1.
constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t crc = static_cast<std::uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                                 : static_cast<std::uint16_t>(crc >> 1);
        }
        table[i] = crc;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();

// Tables for sixteen bytes at a step: entry [k][b] is the CRC change of byte b followed by k zero
// bytes.
using CrcSlices = std::array<std::array<std::uint16_t, 256>, 16>;
// Every table is the previous one advanced by one more zero byte.
constexpr CrcSlices MakeCrcSlices() {
    CrcSlices t{};
    t[0] = kCrcTable;
    for (std::size_t k = 1; k < t.size(); ++k)
        for (unsigned i = 0; i < 256; ++i)
            t[k][i] = static_cast<std::uint16_t>((t[k - 1][i] >> 8) ^ kCrcTable[t[k - 1][i] & 0xFF]);
    return t;
}

constexpr CrcSlices kCrcSlices = MakeCrcSlices();

}  // namespace

std::uint16_t ModbusCRC16(const std::uint8_t* data, int length) {
    std::uint16_t crc = 0xFFFF;
    if (data == nullptr || length <= 0) return crc;
    const int n = std::min(length, kCrcCopyLimit);
    int i = 0;
    // The remainder is 16 bits wide, so it mixes into the first two bytes only. Byte 0 has fifteen
    // bytes after it and therefore uses slice 15, the last byte slice 0.
    for (; i + 16 <= n; i += 16) {
        const std::uint8_t* p = data + i;
        unsigned x = crc ^ (p[0] | p[1] << 8);
        crc = static_cast<std::uint16_t>(kCrcSlices[15][x & 0xFF] ^ kCrcSlices[14][x >> 8]);
        for (int b = 2; b < 16; ++b) crc ^= kCrcSlices[static_cast<std::size_t>(15 - b)][p[b]];
    }
    // Fewer than sixteen bytes are left, so one such step is enough: 29 bytes split into 16, 8 and
    // 5.
    if (i + 8 <= n) {
        const std::uint8_t* p = data + i;
        unsigned x = crc ^ (p[0] | p[1] << 8);
        crc = static_cast<std::uint16_t>(kCrcSlices[7][x & 0xFF] ^ kCrcSlices[6][x >> 8]);
        for (int b = 2; b < 8; ++b) crc ^= kCrcSlices[static_cast<std::size_t>(7 - b)][p[b]];
        i += 8;
    }
    for (; i < n; ++i) crc = static_cast<std::uint16_t>((crc >> 8) ^ kCrcTable[(crc ^ data[i]) & 0xFF]);
    return crc;
}

}  // namespace app
