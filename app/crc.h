// The MODBUS RTU frame check: CRC-16/MODBUS (polynomial 0xA001 reflected, start 0xFFFF), sent low
// byte first after the frame. The engine checks requests with it and the register code closes its
// replies with it.
#pragma once

#include <cstdint>

namespace app {

// CRC-16/MODBUS over the first `length` bytes (at most 1024); 0xFFFF for length <= 0.
std::uint16_t ModbusCRC16(const std::uint8_t* data, int length);

}  // namespace app
