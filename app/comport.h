// The emulator's serial line: open, configure, read one request, write one reply, close.
// Line settings are fixed: 19200 baud, 8 data bits, odd parity, 2 stop bits, no handshake.
#pragma once

#include "platform/sys/serial.h"
#include "platform/sys/wintypes.h"

namespace app {

// Opens the port (exclusively), purges both queues, sizes them and reads the current settings
// into `dcb`. Returns nullptr on any failure; win::CommLastError() then tells why.
win::HANDLE ComOpen(const char* portName, win::DCB& dcb, int inQueueSize, int outQueueSize);

// Configures the open port: 19200 baud, `byteSize` data bits, odd parity, two stop bits, raw
// binary mode, no handshake lines; the other arguments are accepted for the call's shape and not
// used. Returns 0, or -1 when the settings cannot be read or the raw line cannot be set up.
int ComSetup(win::HANDLE port, win::DCB& dcb, int baudRate, int byteSize, int parity, int stopBits,
             int reserved1, int reserved2);

// ComRead's result for a line that is gone (hung up, unplugged, an I/O error): the port must be
// closed and opened again.
constexpr int kLineLost = -2;

// Reads one request: when bytes are waiting, waits until the line has been silent for 3.5
// character times (bounded to 50 ms in all), then takes at most `maximum` bytes and discards any
// excess. Returns the number of bytes read, 0 when nothing was waiting (or the port is null), -1
// when a line error was seen, also with no byte waiting, or kLineLost when the line is gone; the
// bytes are consumed in the error cases too and `received` (when given) always tells how many
// were stored in `buffer`.
int ComRead(win::HANDLE port, void* buffer, int maximum, int* received = nullptr);

// Discards both queues (a request that arrived while the reply was being prepared goes too), then
// writes the reply and waits at most `milliseconds` for it to leave. Returns the bytes written;
// 0 for a null port.
int ComWrite(win::HANDLE port, const void* buffer, int length, int milliseconds);

// Closes the port if `port` is not null and sets it to null; harmless when called twice.
void ComClose(win::HANDLE& port);

}  // namespace app
