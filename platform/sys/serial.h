// Serial communications over termios, in the shape of the desktop platform's communications API:
// open a port, purge its queues, size them, read and write its line settings, set timeouts, query
// the queued byte counts and line errors, read, write with a bounded wait, close.
//
// Ports are named "COM<n>" (the n-th serial device, /dev/ttyS<n-1>), by a device path starting
// with "/" (USB adapters, pseudo-terminals), or by a bare device name looked up under /dev/.
// A port is opened exclusively: a second open of the same device fails until the first is closed.
// SetCommState always puts the line into raw binary mode (no echo, no line editing, no CR/LF
// translation; software flow control only when the DCB asks for it); the settings found at open
// are restored at close.
#pragma once

#include <string>

#include "platform/sys/wintypes.h"

namespace win {

// Device control block: the line settings of a port. Flags are whole fields here.
struct DCB {
    DWORD DCBlength = sizeof(DCB);
    DWORD BaudRate = 0;
    DWORD fBinary = 1;
    DWORD fParity = 0;
    DWORD fOutxCtsFlow = 0;
    DWORD fOutxDsrFlow = 0;
    DWORD fDtrControl = 0;
    DWORD fDsrSensitivity = 0;
    DWORD fTXContinueOnXoff = 0;
    DWORD fOutX = 0;
    DWORD fInX = 0;
    DWORD fErrorChar = 0;
    DWORD fNull = 0;
    DWORD fRtsControl = 0;
    DWORD fAbortOnError = 0;
    WORD XonLim = 0;
    WORD XoffLim = 0;
    BYTE ByteSize = 8;
    BYTE Parity = 0;
    BYTE StopBits = 0;
    char XonChar = 0x11;
    char XoffChar = 0x13;
    char ErrorChar = 0;
    char EofChar = 0;
    char EvtChar = 0;
};

struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout = 0;
    DWORD ReadTotalTimeoutMultiplier = 0;
    DWORD ReadTotalTimeoutConstant = 0;
    DWORD WriteTotalTimeoutMultiplier = 0;
    DWORD WriteTotalTimeoutConstant = 0;
};

struct COMSTAT {
    DWORD cbInQue = 0;   // bytes received and not yet read
    DWORD cbOutQue = 0;  // bytes written and not yet sent
};

constexpr DWORD CBR_9600 = 9600;
constexpr DWORD CBR_19200 = 19200;

constexpr BYTE NOPARITY = 0;
constexpr BYTE ODDPARITY = 1;
constexpr BYTE EVENPARITY = 2;
constexpr BYTE MARKPARITY = 3;
constexpr BYTE SPACEPARITY = 4;

constexpr BYTE ONESTOPBIT = 0;
constexpr BYTE ONE5STOPBITS = 1;
constexpr BYTE TWOSTOPBITS = 2;

constexpr DWORD DTR_CONTROL_DISABLE = 0;
constexpr DWORD DTR_CONTROL_ENABLE = 1;
constexpr DWORD DTR_CONTROL_HANDSHAKE = 2;
constexpr DWORD RTS_CONTROL_DISABLE = 0;
constexpr DWORD RTS_CONTROL_ENABLE = 1;
constexpr DWORD RTS_CONTROL_HANDSHAKE = 2;
constexpr DWORD RTS_CONTROL_TOGGLE = 3;

constexpr DWORD PURGE_TXABORT = 0x0001;
constexpr DWORD PURGE_RXABORT = 0x0002;
constexpr DWORD PURGE_TXCLEAR = 0x0004;
constexpr DWORD PURGE_RXCLEAR = 0x0008;

// Line errors reported by ClearCommError.
constexpr DWORD CE_RXOVER = 0x0001;
constexpr DWORD CE_OVERRUN = 0x0002;
constexpr DWORD CE_RXPARITY = 0x0004;
constexpr DWORD CE_FRAME = 0x0008;
constexpr DWORD CE_BREAK = 0x0010;

// Event mask bits (kept and reported; no event waiting is offered).
constexpr DWORD EV_RXCHAR = 0x0001;
constexpr DWORD EV_RXFLAG = 0x0002;
constexpr DWORD EV_TXEMPTY = 0x0004;

// The device path a port name stands for ("COM3" -> "/dev/ttyS2", "ttyUSB0" -> "/dev/ttyUSB0",
// "/dev/pts/4" unchanged). Empty for an empty name or "COM" with a number below 1.
std::string CommDevicePath(const std::string& portName);

// Opens a port for reading and writing, exclusively. Returns nullptr when the device does not
// exist, is not a terminal device or is held by another open; CommLastError then tells why.
HANDLE OpenCommPort(const char* portName);
// Why the last serial call of this thread that failed did so, as an errno value: EINVAL for a
// name that names no device, EBUSY for a port another open holds, ENOTTY for a device that is not
// a terminal, EPIPE for a line that hung up (the device unplugged, the other end of a
// pseudo-terminal closed), else the system's own. Calls that succeed leave it as it was.
int CommLastError();
// Restores the settings found at open, releases the port and invalidates the handle. Calls on a
// closed or unknown handle fail and return FALSE.
BOOL CloseCommPort(HANDLE port);

// Discards queued input (PURGE_RXCLEAR) and/or output (PURGE_TXCLEAR).
BOOL PurgeComm(HANDLE port, DWORD flags);
// Recommended queue sizes; the kernel sizes its own queues, so the sizes are only recorded.
BOOL SetupComm(HANDLE port, DWORD inQueue, DWORD outQueue);
BOOL GetCommState(HANDLE port, DCB* dcb);
// Applies the settings in raw binary mode and reads them back; succeeds when the read-back shows
// raw mode, the software flow control asked for (fOutX, fInX), the byte size and the baud rate
// (pseudo-terminals ignore parity and stop bits).
BOOL SetCommState(HANDLE port, const DCB* dcb);
BOOL GetCommMask(HANDLE port, DWORD* mask);
BOOL SetCommMask(HANDLE port, DWORD mask);
BOOL GetCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts);
BOOL SetCommTimeouts(HANDLE port, const COMMTIMEOUTS* timeouts);
// Reports and clears the line errors seen since the last call (CE_* bits; devices that keep no
// error counters report none) and the queued byte counts. Fails (FALSE) when the line has hung up
// or reports an error and no byte is left to read: the device is gone.
BOOL ClearCommError(HANDLE port, DWORD* errors, COMSTAT* status);
// Reads up to `count` bytes, waiting at most the read timeouts for bytes that have not arrived
// (ReadIntervalTimeout MAXDWORD with zero totals: return at once with what is there).
BOOL ReadComm(HANDLE port, void* buffer, DWORD count, DWORD* read);
// Writes `count` bytes and waits until they have left the port, at most `timeoutMs` in all, also
// when the line is stalled. `written` receives the bytes the port accepted within that time.
BOOL WriteComm(HANDLE port, const void* buffer, DWORD count, DWORD* written, DWORD timeoutMs);

}  // namespace win
