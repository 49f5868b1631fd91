// The MODBUS frame check against its published check value and a bitwise CRC computed in the test.
#include "app/crc.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/app/app_test_support.h"

namespace {

using apptest::Bytes;

TEST(ModbusCrc, MatchesTheCheckValueAndABitwiseCrc) {
    const char* digits = "123456789";
    EXPECT_EQ(app::ModbusCRC16(reinterpret_cast<const std::uint8_t*>(digits), 9), 0x4B37);
    EXPECT_EQ(app::ModbusCRC16(nullptr, 0), 0xFFFF);
    const std::uint8_t one = 0x50;
    EXPECT_EQ(app::ModbusCRC16(&one, 0), 0xFFFF);
    EXPECT_EQ(app::ModbusCRC16(&one, -5), 0xFFFF);

    Bytes data(1500);
    std::uint32_t x = 12345;
    for (auto& b : data) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    // Every length up to 40 from every offset within eight bytes, so each tail and each alignment
    // of a step over several bytes is met; then longer frames.
    for (int offset = 0; offset < 8; ++offset) {
        for (int n = 1; n <= 40; ++n) {
            const Bytes part(data.begin() + offset, data.begin() + offset + n);
            EXPECT_EQ(app::ModbusCRC16(data.data() + offset, n), apptest::BitwiseCrc(part))
                << offset << " " << n;
        }
    }
    for (int n : {89, 255, 1023, 1024}) {
        EXPECT_EQ(app::ModbusCRC16(data.data(), n),
                  apptest::BitwiseCrc(Bytes(data.begin(), data.begin() + n)))
            << n;
    }
    // Only the first 1024 bytes count.
    EXPECT_EQ(app::ModbusCRC16(data.data(), 1500),
              apptest::BitwiseCrc(Bytes(data.begin(), data.begin() + 1024)));
}

}  // namespace
