// Module-level state of the emulator: the channel array, the settings and the bookkeeping shared
// by the main window, its frames and the MODBUS engine. Everything lives for the whole run and is
// used from the GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/channels.h"
#include "platform/sys/wintypes.h"

namespace app {

// Control-output section of the control unit БЗ-7 (two bytes).
struct TSectionOutput {
    std::uint8_t NalSec;  // 1 = present
    std::uint8_t Sec;     // bit i = output 8(k-1) + i + 1 of section k
};
static_assert(sizeof(TSectionOutput) == 2);

enum TSubtreeMode : int { smCopy = 0, smRebuild = 1, smLoad = 2 };

constexpr int kSectionCount = 8;
constexpr int kFrameBufferSize = 500;

extern TChannelRec Channels[kChannelCount];

extern std::string PortName;                    // "COM1"
extern std::string SettingsPortName;            // the port the settings file named at start
extern std::int32_t AddrSlave;                  // 80
extern std::int32_t IntervTimer;                // 100 ms
extern std::int32_t KeyboardActive;             // 0
extern std::int32_t EnableProt;                 // 1
extern std::int32_t Specific;                   // 0
extern TSectionOutput Sections[kSectionCount];  // NalSec 1 for sections 1..5, Sec = k
extern std::string ConfFileName;                // "conf.dat"
extern std::int32_t ProtocolChannel;            // channel served by the MODBUS engine
extern std::int32_t ChannelCount;
extern std::int32_t NextFreeIndex;
extern std::int32_t CurrentIndex;
extern TPPPParams CurrentPPP;
extern TSubtreeMode SubtreeMode;
extern std::int32_t LogLineCount;

// The open serial port (nullptr while closed) and the engine's frame buffers.
extern win::HANDLE PortHandle;
extern std::uint8_t RxBuffer[kFrameBufferSize];
extern std::uint8_t TxBuffer[kFrameBufferSize];

// Puts every variable above back to its start-up value (the channel array zero, the settings at
// their defaults, the port handle null). The port itself is not closed.
void ResetModuleState();

// The record at a position, or nullptr outside 0..63.
TChannelRec* ChannelAt(std::int64_t position);

}  // namespace app
