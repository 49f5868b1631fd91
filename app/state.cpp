/*
 * Defines the shared module variables with their start-up values, restores those values on request
 * and gives range-checked access to the channel array. The defaults stand both in the definitions
 * and in ResetModuleState, and those of the settings also in TAppSettings, so a changed default
 * must be changed in each place.
 */
#include "app/state.h"

#include <cstring>

namespace app {

TChannelRec Channels[kChannelCount] = {};

std::string PortName = "COM1";
std::string SettingsPortName;
std::int32_t AddrSlave = 80;
std::int32_t IntervTimer = 100;
std::int32_t KeyboardActive = 0;
std::int32_t EnableProt = 1;
std::int32_t Specific = 0;
TSectionOutput Sections[kSectionCount] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {0, 6}, {0, 7}, {0, 8}};
std::string ConfFileName = "conf.dat";
std::int32_t ProtocolChannel = 0;
std::int32_t ChannelCount = 0;
std::int32_t NextFreeIndex = 0;
std::int32_t CurrentIndex = 0;
TPPPParams CurrentPPP = {};
TSubtreeMode SubtreeMode = smCopy;
std::int32_t LogLineCount = 0;

win::HANDLE PortHandle = nullptr;
std::uint8_t RxBuffer[kFrameBufferSize] = {};
std::uint8_t TxBuffer[kFrameBufferSize] = {};

void ResetModuleState() {
    std::memset(static_cast<void*>(Channels), 0, sizeof(Channels));
    PortName = "COM1";
    SettingsPortName.clear();
    AddrSlave = 80;
    IntervTimer = 100;
    KeyboardActive = 0;
    EnableProt = 1;
    Specific = 0;
    // Rebuilds the table of the definition above: k = 4 gives NalSec 1 and Sec 5, k = 5 gives
    // NalSec 0 and Sec 6.
    for (int k = 0; k < kSectionCount; ++k) {
        Sections[k].NalSec = k < 5 ? 1 : 0;
        Sections[k].Sec = static_cast<std::uint8_t>(k + 1);
    }
    ConfFileName = "conf.dat";
    ProtocolChannel = 0;
    ChannelCount = 0;
    NextFreeIndex = 0;
    CurrentIndex = 0;
    CurrentPPP = TPPPParams{};
    SubtreeMode = smCopy;
    LogLineCount = 0;
    // An open handle is lost here, so the port has to be closed before the reset.
    PortHandle = nullptr;
    std::memset(RxBuffer, 0, sizeof(RxBuffer));
    std::memset(TxBuffer, 0, sizeof(TxBuffer));
}

TChannelRec* ChannelAt(std::int64_t position) {
    if (position < 0 || position >= kChannelCount) return nullptr;
    return &Channels[position];
}

}  // namespace app
