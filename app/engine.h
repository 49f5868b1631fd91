// The MODBUS RTU slave engine: one poll tick takes the bytes that arrived as one request, checks
// CRC and slave address and answers function 04 from the channel array, 05 and 08 with an echo
// and 06 by switching the served channel; every frame goes into the protocol log while logging
// is on. The tick needs no window: the activity indicator, the log and the poll timer are reached
// through the small interfaces below, which the main window provides.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sys/wintypes.h"

namespace app {

// Indicator colours (framework colour values 0x00BBGGRR).
constexpr win::COLORREF kIndicatorBusy = 0xFFFFFF;      // white: a tick runs
constexpr win::COLORREF kIndicatorIdle = 0xFF0000;      // blue: nothing arrived
constexpr win::COLORREF kIndicatorReceived = 0x008000;  // green: bytes were read
constexpr win::COLORREF kIndicatorClosed = 0xFFFFFF;    // white, as before the port was opened
constexpr win::COLORREF kIndicatorIgnored = 0x0000FF;   // red: the frame started with 0x16

class IActivityIndicator {
public:
    virtual ~IActivityIndicator() = default;
    virtual void SetIndicatorColor(win::COLORREF color) = 0;
};

class IProtocolSink {
public:
    virtual ~IProtocolSink() = default;
    virtual void AppendLine(const std::string& line) = 0;
    virtual void Clear() = 0;
};

class IPollTimer {
public:
    virtual ~IPollTimer() = default;
    virtual void SetPollTimerEnabled(bool enabled) = 0;
};

// Told when the tick found the line gone and closed the port.
class ILineWatcher {
public:
    virtual ~ILineWatcher() = default;
    virtual void LineLost() = 0;
};

// Where the tick reads requests and writes replies; without one it uses PortHandle through
// ComRead and ComWrite.
class IFrameLink {
public:
    virtual ~IFrameLink() = default;
    // Same contract as ComRead: bytes read, 0 for none, -1 for a line error (`received` holds
    // the count stored in `buffer` in every case).
    virtual int ReadFrame(std::uint8_t* buffer, int maximum, int* received) = 0;
    // Same contract as ComWrite: bytes written.
    virtual int WriteFrame(const std::uint8_t* buffer, int length, int milliseconds) = 0;
};

struct EngineLinks {
    IActivityIndicator* indicator = nullptr;
    IProtocolSink* log = nullptr;
    IPollTimer* timer = nullptr;
    IFrameLink* frames = nullptr;
    ILineWatcher* line = nullptr;
};

// Installs the links the tick uses (nullptr members are skipped).
void SetEngineLinks(const EngineLinks& links);
const EngineLinks& GetEngineLinks();

// A copy of `length` bytes (at most 100) with the two bytes of every 16-bit word exchanged.
std::array<std::uint8_t, 100> SwapWordBytes(const void* data, int length);

// Clears TxBuffer and writes the exception reply [AddrSlave][function | 0x80][03][CRC]; returns 5.
int BuildException(std::uint8_t function);

// Appends "Длина=NN <prefix>" and "xx " per byte to the log while EnableProt is set; the log is
// cleared when more than 1000 lines were added since the last clear.
void ProtocolLog(std::string_view prefix, const std::uint8_t* data, int length);

// The text of a log line (without the logging switch and the line count).
std::string FormatProtocolLine(std::string_view prefix, const std::uint8_t* data, int length);

// Appends a line that tells the operator what happened to the port or the files; such lines are
// written whether or not frames are logged, and count toward the clearing like frame lines.
void LogEvent(const std::string& text);

// One poll cycle of the timer. The poll timer is switched on again at the end, also when an
// exception leaves the tick. A line that is gone (ComRead's kLineLost) closes the port: the log
// says which port closed and why, the indicator shows it closed, the poll timer stays off and the
// line watcher is told, so that one press of the port button opens the port again.
void ModbusTick();

}  // namespace app
