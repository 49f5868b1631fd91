// The input-register map of function 04: which channel and block a request addresses, its checks
// and the register banks that fill the reply.
#pragma once

#include <cstdint>

namespace app {

// Answers the function 04 request in `request` (its first 6 bytes are read): leaves the complete
// reply with its CRC in TxBuffer and returns its length, or returns 0 for no reply. A start of
// 0x400 and above selects the served channel first (ProtocolChannel).
int ReadInputRegisters(const std::uint8_t* request);

// Register banks: fill TxBuffer from byte 0 with address, function 04, byte count and registers
// and return the length without CRC (0 or less: no reply).
int BuildChannelBank(int channel, int start, int count);
int BuildDTBank(int channel, int start, int count);
int BuildDTHeights(int channel, int start, int count);
int BuildDPBank1(int channel, int start, int count);
int BuildDPBank2(int channel, int start, int count);
// Control-output sections (registers 400..407); clears TxBuffer first.
int BuildSectionBank(int start, int count);

}  // namespace app
