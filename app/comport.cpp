/*
 * Wraps the platform's serial calls so that the caller handles one request and one reply at a
 * time. The port handle and the DCB belong to the caller and no state is kept here: ComOpen yields
 * the handle, ComSetup puts that open line into raw binary mode, ComRead and ComWrite then
 * alternate on it, and ComClose ends its use. Frames are told apart by silence alone, so ComRead
 * watches the queue until it stops growing before it takes the bytes.
 */
#include "app/comport.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

// 3.5 character times at 19200 baud with 12 bits per character (8O2 plus the start bit).
constexpr auto kSilentInterval = std::chrono::microseconds(2200);
// Bounds the wait on a line that never falls silent: with sleeps of at least 2.2 ms, the loop in
// ComRead makes at most 23 passes.
constexpr auto kMaxFrameWait = std::chrono::milliseconds(50);

}  // namespace

win::HANDLE ComOpen(const char* portName, win::DCB& dcb, int inQueueSize, int outQueueSize) {
    win::HANDLE port = win::OpenCommPort(portName);
    if (port == nullptr) return nullptr;
    win::PurgeComm(port, win::PURGE_TXCLEAR | win::PURGE_RXCLEAR);
    // A negative size cast straight to DWORD would turn into a huge one, -1 into 4294967295, so it
    // becomes 0 first.
    const bool sized = win::SetupComm(port, static_cast<win::DWORD>(std::max(inQueueSize, 0)),
                                      static_cast<win::DWORD>(std::max(outQueueSize, 0))) != 0;
    // The port is already open here, so a failure has to close it or the handle would leak.
    if (!sized || win::GetCommState(port, &dcb) == 0) {
        win::CloseCommPort(port);
        return nullptr;
    }
    return port;
}

int ComSetup(win::HANDLE port, win::DCB& dcb, int /*baudRate*/, int byteSize, int /*parity*/,
             int /*stopBits*/, int /*reserved1*/, int /*reserved2*/) {
    // Starting from the current settings keeps valid values in the DCB fields that are not
    // assigned below.
    if (win::GetCommState(port, &dcb) == 0) return -1;
    dcb.BaudRate = win::CBR_19200;
    dcb.ByteSize = static_cast<win::BYTE>(byteSize);
    dcb.StopBits = win::TWOSTOPBITS;
    dcb.fParity = 1;
    dcb.Parity = win::ODDPARITY;
    dcb.fBinary = 1;
    dcb.fDtrControl = win::DTR_CONTROL_DISABLE;
    dcb.fRtsControl = win::RTS_CONTROL_DISABLE;
    dcb.fOutxCtsFlow = 0;
    dcb.fOutxDsrFlow = 0;
    dcb.fOutX = 0;
    dcb.fInX = 0;
    dcb.EofChar = 0;
    dcb.EvtChar = 0;
    dcb.XonLim = 10;
    dcb.XoffLim = 10;
    // A line that cannot be put into raw binary mode would echo and translate the master's frames.
    if (win::SetCommState(port, &dcb) == 0) return -1;
    win::DWORD mask = 0;
    if (win::GetCommMask(port, &mask) != 0 && win::SetCommMask(port, win::EV_RXFLAG) == 0) return 0;
    win::COMMTIMEOUTS timeouts;
    timeouts.ReadIntervalTimeout = 0;
    // A read may take 500 ms plus 2 ms for each byte asked for, so 8 bytes get 516 ms. The zero
    // write values set no limit, as ComWrite passes its own wait.
    timeouts.ReadTotalTimeoutMultiplier = 2;
    timeouts.ReadTotalTimeoutConstant = 500;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = 0;
    win::SetCommTimeouts(port, &timeouts);
    return 0;
}

int ComRead(win::HANDLE port, void* buffer, int maximum, int* received) {
    if (received != nullptr) *received = 0;
    if (port == nullptr) return 0;
    win::DWORD errors = 0;
    win::COMSTAT status;
    // If the status call fails while the handle still answers GetCommMask, the handle is open but
    // the line behind it is gone.
    if (win::ClearCommError(port, &errors, &status) == 0) {
        win::DWORD mask = 0;
        return win::GetCommMask(port, &mask) != 0 ? kLineLost : 0;  // a handle already closed reads nothing
    }
    if (status.cbInQue == 0) return errors != 0 ? -1 : 0;  // a line error with no byte kept

    // A request may still be arriving: take it once the line has been quiet for 3.5 characters.
    const Clock::time_point limit = Clock::now() + kMaxFrameWait;
    win::DWORD queued = status.cbInQue;
    // Each pass sleeps one silent interval and compares the queue's size with the previous one.
    // With 5 bytes queued, then 8, then 8 again, the loop ends after two passes with `queued` at
    // 8.
    while (Clock::now() < limit) {
        std::this_thread::sleep_for(kSilentInterval);
        win::DWORD more = 0;
        if (win::ClearCommError(port, &more, &status) == 0) break;
        // ClearCommError resets the flags it reports, so they are gathered here or an error in
        // mid-frame would be forgotten.
        errors |= more;
        if (status.cbInQue == queued) break;
        queued = status.cbInQue;
    }

    const win::DWORD room = static_cast<win::DWORD>(std::max(maximum, 0));
    // With 300 bytes queued and room for 256, 256 are read and the other 44 purged, so they cannot
    // pass for the start of the next request.
    const win::DWORD take = std::min(queued, room);
    win::DWORD got = 0;
    const bool readFailed = take > 0 && win::ReadComm(port, buffer, take, &got) == 0;
    if (queued > take) win::PurgeComm(port, win::PURGE_RXCLEAR);  // the excess does not fit the buffer
    win::DWORD late = 0;
    if (win::ClearCommError(port, &late, nullptr) != 0) errors |= late;
    if (received != nullptr) *received = static_cast<int>(got);
    // A failed read that still delivered bytes is not treated as a lost line; those bytes are
    // reported through the normal results.
    if (readFailed && got == 0) return kLineLost;
    if (errors != 0) return -1;
    return static_cast<int>(got);
}

int ComWrite(win::HANDLE port, const void* buffer, int length, int milliseconds) {
    if (port == nullptr || length <= 0) return 0;
    win::PurgeComm(port, win::PURGE_TXCLEAR | win::PURGE_RXCLEAR);
    win::DWORD written = 0;
    win::WriteComm(port, buffer, static_cast<win::DWORD>(length), &written,
                   static_cast<win::DWORD>(std::max(milliseconds, 0)));
    return static_cast<int>(written);
}

void ComClose(win::HANDLE& port) {
    if (port == nullptr) return;
    win::CloseCommPort(port);
    port = nullptr;
}

}  // namespace app
