/*
 * Drives serial ports through non-blocking termios descriptors, with waiting done by poll against
 * deadlines. OpenCommPort locks the device, saves its settings and files a Port under a numeric id
 * that serves as the handle; CloseCommPort takes the Port out again and restores the settings.
 * Quick calls run inside WithPort under the table lock, while ReadComm and WriteComm only fetch
 * what they need under it and transfer without it, so a waiting transfer does not hold up other
 * ports. SetCommState should come before data transfer, because it puts the line into raw mode.
 */
#include "platform/sys/serial.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

namespace win {
namespace {

using Clock = std::chrono::steady_clock;

// State of one open port. The mask and queue sizes are only stored and have no effect on the
// device; original is what CloseCommPort writes back, and counters is the baseline against which
// ClearCommError finds new line errors.
struct Port {
    int fd = -1;
    termios original{};
    COMMTIMEOUTS timeouts{};
    DWORD mask = 0;
    DWORD inQueue = 0;
    DWORD outQueue = 0;
    bool haveCounters = false;
    serial_icounter_struct counters{};
};

// Handles are ids that are never reused; a call on a closed handle finds nothing and fails.
struct PortTable {
    std::mutex lock;
    std::map<std::uintptr_t, Port> ports;
    // The start is odd and OpenCommPort adds 2 each time, so an id is never zero and cannot be
    // mistaken for the null handle of a failed open.
    std::uintptr_t nextId = 0x5E51A1;
};

// Kept per thread, so a failure in one thread does not replace the reason another thread is about
// to read.
thread_local int tLastError = 0;

// Records why a call failed; returns false for the caller's result.
bool Fail(int error) {
    tLastError = error;
    return false;
}

PortTable& Table() {
    static PortTable table;
    return table;
}

// Runs `fn(Port&)` under the table lock; FALSE for an unknown handle.
template <typename Fn>
BOOL WithPort(HANDLE handle, Fn&& fn) {
    // The mutex is not recursive: fn must not call anything that looks up a handle again, and it
    // should not block, since it holds up calls on all ports.
    PortTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.ports.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == table.ports.end()) return FALSE;
    return fn(it->second) ? TRUE : FALSE;
}

// The descriptor of an open port, or -1. Reads and writes run outside the table lock.
int PortFd(HANDLE handle) {
    int fd = -1;
    WithPort(handle, [&](Port& port) {
        fd = port.fd;
        return true;
    });
    return fd;
}

struct SpeedEntry {
    DWORD baud;
    speed_t speed;
};

// Used in both directions. The B constants are codes and not the rates themselves, so a rate
// missing here is refused by SetCommState and reported as 0 by GetCommState.
constexpr SpeedEntry kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool SpeedFromBaud(DWORD baud, speed_t* speed) {
    for (const SpeedEntry& e : kSpeeds) {
        if (e.baud == baud) {
            *speed = e.speed;
            return true;
        }
    }
    return false;
}

DWORD BaudFromSpeed(speed_t speed) {
    for (const SpeedEntry& e : kSpeeds) {
        if (e.speed == speed) return e.baud;
    }
    return 0;
}

// Sizes other than 5, 6 and 7 become 8 bits. SetCommState uses the same mapping to set and to
// check the size, so both sides agree.
tcflag_t SizeFlag(BYTE byteSize) {
    switch (byteSize) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        default:
            return CS8;
    }
}

BYTE ByteSizeFromFlags(tcflag_t cflag) {
    // CSIZE covers several bits that form one value, so the field is masked out and compared whole
    // instead of testing single bits.
    switch (cflag & CSIZE) {
        case CS5:
            return 5;
        case CS6:
            return 6;
        case CS7:
            return 7;
        default:
            return 8;
    }
}

// Milliseconds left until `deadline`, for poll().
int MillisecondsLeft(Clock::time_point deadline) {
    // The cast drops fractions, so less than one millisecond left counts as expired; callers take
    // 0 as the end of their wait.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    if (left > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(left);
}

int OutputQueued(int fd) {
    int queued = 0;
    // A failed query counts as an empty queue, which also ends the final wait in WriteComm.
    if (ioctl(fd, TIOCOUTQ, &queued) != 0) return 0;
    return queued;
}

int InputQueued(int fd) {
    int queued = 0;
    if (ioctl(fd, FIONREAD, &queued) != 0) return 0;
    return queued;
}

}  // namespace

std::string CommDevicePath(const std::string& portName) {
    if (portName.empty()) return {};
    if (portName.front() == '/') return portName;
    // Only "COM" followed by nothing but digits is a numbered port: "com10" gives "/dev/ttyS9",
    // while "COM" and "COM1x" fall through to the plain device name below.
    if (portName.size() > 3 && std::toupper(static_cast<unsigned char>(portName[0])) == 'C' &&
        std::toupper(static_cast<unsigned char>(portName[1])) == 'O' &&
        std::toupper(static_cast<unsigned char>(portName[2])) == 'M') {
        bool digits = true;
        unsigned long number = 0;
        for (std::size_t i = 3; i < portName.size(); ++i) {
            const char c = portName[i];
            // The limit is checked before multiplying, so number reaches at most 1000000009 and
            // fits even a 32-bit unsigned long.
            if (c < '0' || c > '9' || number > 100000000UL) {
                digits = false;
                break;
            }
            number = number * 10 + static_cast<unsigned long>(c - '0');
        }
        if (digits) {
            // Zero has to be caught here, because number - 1 would wrap round to a huge value.
            // OpenCommPort reports the empty path as EINVAL.
            if (number < 1) return {};
            return "/dev/ttyS" + std::to_string(number - 1);
        }
    }
    return "/dev/" + portName;
}

int CommLastError() {
    return tLastError;
}

HANDLE OpenCommPort(const char* portName) {
    const std::string path = portName != nullptr ? CommDevicePath(portName) : std::string();
    if (path.empty()) {
        Fail(EINVAL);
        return nullptr;
    }
    // O_NONBLOCK keeps open from waiting for a carrier and lets the transfers apply their own time
    // limits. O_NOCTTY keeps the port from becoming the controlling terminal, and O_CLOEXEC closes
    // the descriptor in programs started by exec, which would otherwise keep the lock alive.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Fail(errno);
        return nullptr;
    }
    Port port;
    port.fd = fd;
    // Exclusive use: the lock holds against every other open of the device, root's included.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const int lockError = errno;
    // tcgetattr both saves the settings for closing and proves that the device is a terminal; on
    // others it fails with ENOTTY.
    if (!locked || ::tcgetattr(fd, &port.original) != 0) {
        // The reason is recorded before close, which may change errno.
        Fail(!locked ? (lockError == EWOULDBLOCK ? EBUSY : lockError) : errno);
        ::close(fd);
        return nullptr;
    }
    // Errors counted before the open become the baseline and are not reported. Devices without
    // this request, such as pseudo-terminals, leave haveCounters false.
    port.haveCounters = ::ioctl(fd, TIOCGICOUNT, &port.counters) == 0;
    PortTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    const std::uintptr_t id = table.nextId;
    table.nextId += 2;
    table.ports.emplace(id, port);
    return reinterpret_cast<HANDLE>(id);
}

BOOL CloseCommPort(HANDLE handle) {
    Port port;
    {
        PortTable& table = Table();
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.ports.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == table.ports.end()) return FALSE;
        // The entry is copied and erased under the lock, so of two simultaneous closes only one
        // finds it and the descriptor is closed once. The device calls follow after the lock is
        // released.
        port = it->second;
        table.ports.erase(it);
    }
    // Output still queued is dropped so that closing never waits on a stalled line.
    ::tcflush(port.fd, TCIOFLUSH);
    ::tcsetattr(port.fd, TCSANOW, &port.original);
    ::flock(port.fd, LOCK_UN);
    ::close(port.fd);
    // The results of the steps above are not checked; the handle is gone by now even if an
    // unplugged device refused them.
    return TRUE;
}

BOOL PurgeComm(HANDLE handle, DWORD flags) {
    return WithPort(handle, [&](Port& port) {
        // The abort flags act like the clear flags: queued bytes are dropped, but a ReadComm or
        // WriteComm already waiting in another thread is not ended.
        const bool rx = (flags & (PURGE_RXCLEAR | PURGE_RXABORT)) != 0;
        const bool tx = (flags & (PURGE_TXCLEAR | PURGE_TXABORT)) != 0;
        if (rx && tx) return ::tcflush(port.fd, TCIOFLUSH) == 0;
        if (rx) return ::tcflush(port.fd, TCIFLUSH) == 0;
        if (tx) return ::tcflush(port.fd, TCOFLUSH) == 0;
        return true;
    });
}

BOOL SetupComm(HANDLE handle, DWORD inQueue, DWORD outQueue) {
    return WithPort(handle, [&](Port& port) {
        port.inQueue = inQueue;
        port.outQueue = outQueue;
        return true;
    });
}

BOOL GetCommState(HANDLE handle, DCB* dcb) {
    if (dcb == nullptr) return FALSE;
    return WithPort(handle, [&](Port& port) {
        termios t{};
        if (::tcgetattr(port.fd, &t) != 0) return Fail(errno);
        // Filled in a local copy first, so the caller's structure stays untouched when the
        // settings cannot be read.
        DCB d;
        d.BaudRate = BaudFromSpeed(::cfgetospeed(&t));
        d.fBinary = 1;
        d.ByteSize = ByteSizeFromFlags(t.c_cflag);
        d.fParity = (t.c_iflag & INPCK) != 0 ? 1 : 0;
        if ((t.c_cflag & PARENB) == 0) {
            d.Parity = NOPARITY;
        } else if ((t.c_cflag & CMSPAR) != 0) {
            // With CMSPAR the parity bit is constant and PARODD selects its value: set means mark
            // (1), clear means space (0).
            d.Parity = (t.c_cflag & PARODD) != 0 ? MARKPARITY : SPACEPARITY;
        } else {
            d.Parity = (t.c_cflag & PARODD) != 0 ? ODDPARITY : EVENPARITY;
        }
        d.StopBits = (t.c_cflag & CSTOPB) != 0 ? TWOSTOPBITS : ONESTOPBIT;
        d.fOutxCtsFlow = (t.c_cflag & CRTSCTS) != 0 ? 1 : 0;
        d.fRtsControl = (t.c_cflag & CRTSCTS) != 0 ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
        // A fixed answer; the state of the DTR line is not queried.
        d.fDtrControl = DTR_CONTROL_ENABLE;
        d.fOutX = (t.c_iflag & IXON) != 0 ? 1 : 0;
        d.fInX = (t.c_iflag & IXOFF) != 0 ? 1 : 0;
        d.XonChar = static_cast<char>(t.c_cc[VSTART]);
        d.XoffChar = static_cast<char>(t.c_cc[VSTOP]);
        *dcb = d;
        return true;
    });
}

BOOL SetCommState(HANDLE handle, const DCB* dcb) {
    if (dcb == nullptr) return FALSE;
    speed_t speed{};
    // Checked before the port is touched, so an unsupported rate leaves the line settings as they
    // were.
    if (!SpeedFromBaud(dcb->BaudRate, &speed)) return FALSE;
    return WithPort(handle, [&](Port& port) {
        termios t{};
        if (::tcgetattr(port.fd, &t) != 0) return false;
        ::cfmakeraw(&t);
        // cfmakeraw leaves some of these bits alone, IXOFF and INPCK among them, so they are
        // cleared here; otherwise settings from an earlier call would survive.
        t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK);
        t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
        // CLOCAL makes the driver ignore the modem status lines, so a device that raises no
        // carrier still works; CREAD turns the receiver on.
        t.c_cflag |= CLOCAL | CREAD | SizeFlag(dcb->ByteSize);
        // Odd parity sets PARENB and PARODD, even only PARENB, mark all three bits, and space
        // PARENB with CMSPAR.
        if (dcb->Parity != NOPARITY) {
            t.c_cflag |= PARENB;
            if (dcb->Parity == ODDPARITY || dcb->Parity == MARKPARITY) t.c_cflag |= PARODD;
            if (dcb->Parity == MARKPARITY || dcb->Parity == SPACEPARITY) t.c_cflag |= CMSPAR;
            if (dcb->fParity != 0) t.c_iflag |= INPCK;
        }
        // termios has a single bit for this, so one and a half stop bits are set as two and read
        // back by GetCommState as TWOSTOPBITS.
        if (dcb->StopBits == TWOSTOPBITS || dcb->StopBits == ONE5STOPBITS) t.c_cflag |= CSTOPB;
        if (dcb->fOutxCtsFlow != 0 || dcb->fRtsControl == RTS_CONTROL_HANDSHAKE) t.c_cflag |= CRTSCTS;
        if (dcb->fOutX != 0) t.c_iflag |= IXON;
        if (dcb->fInX != 0) t.c_iflag |= IXOFF;
        // With both at 0 a read returns at once with whatever is there, possibly nothing; the
        // waiting is left to ReadComm.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
        // Some devices refuse a set-up identical to the current one; the read-back decides.
        ::tcsetattr(port.fd, TCSANOW, &t);
        termios back{};
        if (::tcgetattr(port.fd, &back) != 0) return false;
        // tcsetattr may report success when only part of the request was applied, so the outcome
        // is judged from the settings now in force.
        const bool raw = (back.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN)) == 0 &&
                         (back.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP)) == 0 &&
                         (back.c_oflag & OPOST) == 0;
        const bool flow = ((back.c_iflag & IXON) != 0) == (dcb->fOutX != 0) &&
                          ((back.c_iflag & IXOFF) != 0) == (dcb->fInX != 0);
        const bool size = (back.c_cflag & CSIZE) == SizeFlag(dcb->ByteSize);
        const bool baud = ::cfgetospeed(&back) == speed;
        return raw && flow && size && baud;
    });
}

BOOL GetCommMask(HANDLE handle, DWORD* mask) {
    if (mask == nullptr) return FALSE;
    return WithPort(handle, [&](Port& port) {
        *mask = port.mask;
        return true;
    });
}

BOOL SetCommMask(HANDLE handle, DWORD mask) {
    return WithPort(handle, [&](Port& port) {
        port.mask = mask;
        return true;
    });
}

BOOL GetCommTimeouts(HANDLE handle, COMMTIMEOUTS* timeouts) {
    if (timeouts == nullptr) return FALSE;
    return WithPort(handle, [&](Port& port) {
        *timeouts = port.timeouts;
        return true;
    });
}

BOOL SetCommTimeouts(HANDLE handle, const COMMTIMEOUTS* timeouts) {
    if (timeouts == nullptr) return FALSE;
    // ReadComm copies the timeouts when it starts, so a change applies from the next read on.
    // WriteComm does not use the stored write timeouts; its limit comes as an argument.
    return WithPort(handle, [&](Port& port) {
        port.timeouts = *timeouts;
        return true;
    });
}

BOOL ClearCommError(HANDLE handle, DWORD* errors, COMSTAT* status) {
    return WithPort(handle, [&](Port& port) {
        // A line that is gone (the device unplugged, the other end of a pseudo-terminal closed)
        // fails the call, as a removed device does, once no byte is left to read.
        pollfd p{port.fd, POLLIN, 0};
        // A zero timeout makes this a pure check that does not wait. Bytes received before the
        // hang-up keep the call succeeding until they have been read.
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 &&
            InputQueued(port.fd) == 0)
            return Fail((p.revents & POLLHUP) != 0 ? EPIPE : EIO);
        DWORD found = 0;
        if (port.haveCounters) {
            serial_icounter_struct now{};
            if (::ioctl(port.fd, TIOCGICOUNT, &now) == 0) {
                // The driver's counters are running totals, so a difference means new errors: a
                // step from 3 to 5 framing errors sets CE_FRAME once, and the next call is quiet
                // again.
                if (now.frame != port.counters.frame) found |= CE_FRAME;
                if (now.parity != port.counters.parity) found |= CE_RXPARITY;
                if (now.overrun != port.counters.overrun) found |= CE_OVERRUN;
                if (now.buf_overrun != port.counters.buf_overrun) found |= CE_RXOVER;
                if (now.brk != port.counters.brk) found |= CE_BREAK;
                port.counters = now;
            }
        }
        // The baseline has moved on even when errors is null, so errors found by such a call are
        // not reported later.
        if (errors != nullptr) *errors = found;
        if (status != nullptr) {
            status->cbInQue = static_cast<DWORD>(InputQueued(port.fd));
            status->cbOutQue = static_cast<DWORD>(OutputQueued(port.fd));
        }
        return true;
    });
}

BOOL ReadComm(HANDLE handle, void* buffer, DWORD count, DWORD* read) {
    if (read != nullptr) *read = 0;
    COMMTIMEOUTS timeouts;
    if (!GetCommTimeouts(handle, &timeouts)) return FALSE;
    const int fd = PortFd(handle);
    if (fd < 0 || (buffer == nullptr && count > 0)) return FALSE;
    // This combination asks for no waiting at all. The same zero totals with another interval
    // value mean no time limit, and the read then waits until count bytes are in.
    const bool immediate = timeouts.ReadIntervalTimeout == 0xFFFFFFFFu &&
                           timeouts.ReadTotalTimeoutMultiplier == 0 && timeouts.ReadTotalTimeoutConstant == 0;
    const bool unbounded = timeouts.ReadTotalTimeoutMultiplier == 0 && timeouts.ReadTotalTimeoutConstant == 0;
    // Widened to 64 bits before multiplying, as the product of two DWORDs can exceed 32. With
    // multiplier 2, constant 50 and count 100 the limit is 250 ms.
    const auto total =
        std::chrono::milliseconds(static_cast<std::uint64_t>(timeouts.ReadTotalTimeoutMultiplier) * count +
                                  timeouts.ReadTotalTimeoutConstant);
    // Fixed once for the whole call, so bytes trickling in do not extend the wait.
    const Clock::time_point deadline = Clock::now() + total;
    auto* bytes = static_cast<unsigned char*>(buffer);
    DWORD done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd, bytes + done, count - done);
        if (got > 0) {
            done += static_cast<DWORD>(got);
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        // A result of 0 passes this test together with EAGAIN: with VMIN at 0 it means that
        // nothing has arrived yet, not end of file.
        if (got < 0 && errno != EAGAIN) {
            // Bytes read before the error are already in the buffer, so their count is reported
            // even though the call fails.
            if (read != nullptr) *read = done;
            Fail(errno);
            return FALSE;
        }
        if (immediate) break;
        int wait = -1;
        if (!unbounded) {
            wait = MillisecondsLeft(deadline);
            if (wait == 0) break;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, wait);
        // Running out of time is not a failure: the call returns TRUE with fewer bytes, possibly
        // none, so callers must look at the count.
        if (ready == 0) break;
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0 && (p.revents & (POLLERR | POLLNVAL)) != 0) break;
        // A hang-up ends the read only when no input is pending, so the last bytes sent are still
        // collected. The call still returns TRUE; ClearCommError is the one that reports the lost
        // line.
        if (ready > 0 && (p.revents & POLLHUP) != 0 && (p.revents & POLLIN) == 0) break;
    }
    if (read != nullptr) *read = done;
    return TRUE;
}

BOOL WriteComm(HANDLE handle, const void* buffer, DWORD count, DWORD* written, DWORD timeoutMs) {
    if (written != nullptr) *written = 0;
    const int fd = PortFd(handle);
    if (fd < 0 || (buffer == nullptr && count > 0)) return FALSE;
    // One deadline covers both the writing and the final wait for the queue to empty. With
    // timeoutMs 0 a single pass of writing is tried without waiting.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    DWORD done = 0;
    BOOL ok = TRUE;
    while (done < count) {
        const ssize_t put = ::write(fd, bytes + done, count - done);
        if (put > 0) {
            done += static_cast<DWORD>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno != EAGAIN) {
            Fail(errno);
            ok = FALSE;
            break;
        }
        // Reached when the port accepts nothing more for now; the loop then waits for room in the
        // output queue, but not beyond the deadline.
        const int wait = MillisecondsLeft(deadline);
        if (wait == 0) break;
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, wait);
        if (ready == 0) break;
        if (ready < 0 && errno != EINTR) break;
        // Unlike in ReadComm, a hang-up counts as a failure at once, since the remaining bytes can
        // no longer be sent.
        if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            Fail((p.revents & POLLHUP) != 0 ? EPIPE : EIO);
            ok = FALSE;
            break;
        }
    }
    // Wait, within the same limit, until the accepted bytes have gone out on the line.
    while (ok && done > 0 && OutputQueued(fd) > 0 && MillisecondsLeft(deadline) > 0) {
        // The queue is checked in short sleeps because tcdrain has no time limit and could hang on
        // a stalled line.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Counts the bytes the port accepted, also after a failure. When the deadline passes the
    // result is still TRUE, so a short count is the sign of an incomplete write.
    if (written != nullptr) *written = done;
    return ok;
}

}  // namespace win
