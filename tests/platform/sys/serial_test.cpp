// Serial communications over termios, exercised on pseudo-terminals.
#include "platform/sys/serial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A pseudo-terminal pair: the test holds the master; the port under test opens the terminal side.
class Pty {
public:
    // The terminal side can be opened only after grantpt and unlockpt have succeeded on the
    // master, so the steps keep this order. A failure throws, which fails the test that wanted the
    // pair.
    Pty() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pty");
        char name[128];
        if (::ptsname_r(master_, name, sizeof(name)) != 0) throw std::runtime_error("no pty name");
        path_ = name;
        // Holding this descriptor also keeps the terminal side open while the port opens and
        // closes, so its settings can still be read after the port has gone.
        keep_ =
            ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);  // the terminal side's settings, seen from outside
    }
    ~Pty() {
        ::close(keep_);
        ::close(master_);
    }
    // The destructor closes both descriptors, so a copy would close them a second time.
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    const std::string& path() const { return path_; }
    int master() const { return master_; }
    int outside() const { return keep_; }

private:
    int master_ = -1;
    int keep_ = -1;
    std::string path_;
};

// A COM number counts from 1 and the device from 0, so COM12 becomes ttyS11, and COM0 has no
// device and gives an empty path. A name that is not COM with a number after it just gets /dev/ in
// front, and one that is already a path stays unchanged.
TEST(CommDevicePath, PortNamesMapToDevices) {
    struct Case {
        const char* name;
        const char* path;
    };
    for (const Case& c : std::vector<Case>{{"COM1", "/dev/ttyS0"},
                                           {"COM12", "/dev/ttyS11"},
                                           {"com3", "/dev/ttyS2"},
                                           {"COM0", ""},
                                           {"COM", "/dev/COM"},
                                           {"COM1x", "/dev/COM1x"},
                                           {"ttyUSB0", "/dev/ttyUSB0"},
                                           {"/dev/pts/7", "/dev/pts/7"},
                                           {"/a/very/long/path/to/a/serial/adapter/by-id/usb-0001",
                                            "/a/very/long/path/to/a/serial/adapter/by-id/usb-0001"},
                                           {"", ""}}) {
        EXPECT_EQ(win::CommDevicePath(c.name), c.path) << c.name;
    }
}

TEST(SerialPort, OpenFailsForMissingAndNonTerminalDevices) {
    EXPECT_EQ(win::OpenCommPort(nullptr), nullptr);
    EXPECT_EQ(win::CommLastError(), EINVAL);
    // Each failure leaves its own reason.
    const struct {
        const char* name;
        int error;
    } cases[] = {
        {"/dev/qorvel-missing", ENOENT},
        {"/dev/null", ENOTTY},  // not a terminal
        {"COM0", EINVAL},       // names no device
        {"", EINVAL},
        {"/dev", EISDIR},
    };
    // The cases run one after another with different reasons, so an error left over from the case
    // before would show up as a mismatch.
    for (const auto& c : cases) {
        EXPECT_EQ(win::OpenCommPort(c.name), nullptr) << c.name;
        EXPECT_EQ(win::CommLastError(), c.error) << c.name;
    }
}

// After the close, every call on the old handle must fail, a second close included. The next open
// must give a different handle value, or a caller still holding the old one would reach the new
// port.
TEST(SerialPort, OpenIsExclusiveAndHandlesAreNotReused) {
    Pty pty;
    win::HANDLE first = win::OpenCommPort(pty.path().c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(win::OpenCommPort(pty.path().c_str()), nullptr);
    EXPECT_EQ(win::CommLastError(), EBUSY) << "held by the first open";
    ASSERT_TRUE(win::CloseCommPort(first));
    EXPECT_FALSE(win::CloseCommPort(first));
    win::DCB dcb;
    EXPECT_FALSE(win::GetCommState(first, &dcb));
    EXPECT_FALSE(win::PurgeComm(first, win::PURGE_RXCLEAR));
    win::HANDLE second = win::OpenCommPort(pty.path().c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_FALSE(win::GetCommState(first, &dcb)) << "a closed handle stays dead";
    win::CloseCommPort(second);
}

TEST(SerialPort, StateIsAppliedInRawModeReadBackAndRestoredAtClose) {
    Pty pty;
    // Taken before the port is opened, as the state that closing has to bring back. The settings
    // belong to the terminal and not to a descriptor, so the outside descriptor sees what the port
    // changes.
    termios cooked{};
    ::tcgetattr(pty.outside(), &cooked);
    ASSERT_NE(cooked.c_lflag & ICANON, 0u) << "a fresh terminal starts cooked";
    win::HANDLE port = win::OpenCommPort(pty.path().c_str());
    ASSERT_NE(port, nullptr);
    win::DCB dcb;
    ASSERT_TRUE(win::GetCommState(port, &dcb));
    dcb.BaudRate = 19200;
    dcb.ByteSize = 8;
    dcb.Parity = win::ODDPARITY;
    dcb.fParity = 1;
    dcb.StopBits = win::TWOSTOPBITS;
    dcb.fOutX = 0;
    dcb.fInX = 0;
    ASSERT_TRUE(win::SetCommState(port, &dcb));
    ASSERT_TRUE(win::SetCommState(port, &dcb)) << "an identical second set-up succeeds too";
    termios t{};
    ::tcgetattr(pty.outside(), &t);
    // Any of these left on would alter or hold back binary data: ICANON waits for whole lines,
    // ECHO sends input back, ISIG turns some bytes into signals, and OPOST, checked below,
    // rewrites output.
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    // IXON and IXOFF are off because fOutX and fInX were cleared above; ICRNL and INLCR would swap
    // carriage returns and line feeds.
    EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IXON | IXOFF | ISTRIP), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(::cfgetispeed(&t), static_cast<speed_t>(B19200));
    win::DCB back;
    ASSERT_TRUE(win::GetCommState(port, &back));
    EXPECT_EQ(back.BaudRate, 19200u);
    EXPECT_EQ(back.ByteSize, 8);
    EXPECT_EQ(back.StopBits, win::TWOSTOPBITS);
    EXPECT_EQ(back.fOutX, 0u);

    win::DCB unsupported = dcb;
    // 12345 is not among the standard termios speeds, and the call must refuse it instead of
    // picking a near one.
    unsupported.BaudRate = 12345;
    EXPECT_FALSE(win::SetCommState(port, &unsupported));

    ASSERT_TRUE(win::CloseCommPort(port));
    ::tcgetattr(pty.outside(), &t);
    EXPECT_EQ(t.c_lflag, cooked.c_lflag);
    EXPECT_EQ(t.c_iflag, cooked.c_iflag);
    EXPECT_EQ(t.c_oflag, cooked.c_oflag);
    EXPECT_EQ(t.c_cflag, cooked.c_cflag);
}

// Each test gets a fresh pair with a port open at 19200 baud. TearDown closes the port while the
// pair still exists, since members are destroyed after it.
class OpenPort : public ::testing::Test {
protected:
    void SetUp() override {
        port = win::OpenCommPort(pty.path().c_str());
        ASSERT_NE(port, nullptr);
        win::DCB dcb;
        ASSERT_TRUE(win::GetCommState(port, &dcb));
        dcb.BaudRate = 19200;
        ASSERT_TRUE(win::SetCommState(port, &dcb));
    }
    void TearDown() override { win::CloseCommPort(port); }

    win::DWORD Queued() {
        win::COMSTAT st;
        // Starts as a nonzero value, so the zero checked below must have come from the call.
        win::DWORD errors = 0xFFFF;
        EXPECT_TRUE(win::ClearCommError(port, &errors, &st));
        EXPECT_EQ(errors, 0u);  // terminals without error counters report none
        return st.cbInQue;
    }

    // Requires the whole string to be taken in one write, as the tests count the queued bytes
    // exactly.
    void MasterWrite(const std::string& s) {
        ASSERT_EQ(::write(pty.master(), s.data(), s.size()), static_cast<ssize_t>(s.size()));
    }

    // Bytes written to the master may reach the port a little later, so this looks up to 500 times
    // with a pause of 1 ms. It returns without failing when the time runs out, and leaves the
    // verdict to the caller.
    void WaitQueued(win::DWORD n) {
        for (int i = 0; i < 500 && Queued() < n; ++i) ::usleep(1000);
    }

    Pty pty;
    win::HANDLE port = nullptr;
};

TEST_F(OpenPort, QueueCountsReadsTimeoutsAndPurge) {
    EXPECT_EQ(Queued(), 0u);
    MasterWrite("hello");
    WaitQueued(5);
    EXPECT_EQ(Queued(), 5u);

    char buf[16] = {};
    win::DWORD got = 0;
    win::COMMTIMEOUTS now{0xFFFFFFFFu, 0, 0, 0, 0};  // return at once with what is there
    ASSERT_TRUE(win::SetCommTimeouts(port, &now));
    // Three of the five bytes are taken and the rest must stay queued. The next read asks for 16
    // and returns with the two that are left.
    ASSERT_TRUE(win::ReadComm(port, buf, 3, &got));
    EXPECT_EQ(std::string(buf, got), "hel");
    ASSERT_TRUE(win::ReadComm(port, buf, 16, &got));
    EXPECT_EQ(std::string(buf, got), "lo");

    // The total limit is 2 ms for each byte asked for plus 50 ms, so the read of 4 bytes below may
    // wait 58 ms. Running out of time counts as success with 0 bytes, and the check needs only the
    // constant part to have passed.
    win::COMMTIMEOUTS bounded{0, 2, 50, 0, 0};
    ASSERT_TRUE(win::SetCommTimeouts(port, &bounded));
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(win::ReadComm(port, buf, 4, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(50));
    win::COMMTIMEOUTS read{};
    ASSERT_TRUE(win::GetCommTimeouts(port, &read));
    EXPECT_EQ(read.ReadTotalTimeoutConstant, 50u);

    MasterWrite("junk");
    // The bytes have to be queued before the purge; any that came in later would survive it and
    // spoil the count.
    WaitQueued(4);
    ASSERT_TRUE(win::PurgeComm(port, win::PURGE_RXCLEAR));
    EXPECT_EQ(Queued(), 0u);
}

TEST_F(OpenPort, WriteIsBoundedOnAStalledLine) {
    win::DWORD written = 0;
    ASSERT_TRUE(win::WriteComm(port, "reply", 5, &written, 300));
    EXPECT_EQ(written, 5u);
    char buf[8] = {};
    // Waits up to a second for the bytes, so that the read of the master after it cannot hang if
    // nothing came through.
    pollfd p{pty.master(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    EXPECT_EQ(::read(pty.master(), buf, sizeof(buf)), 5);

    // Stopping output from the outside descriptor stalls the port too, since both are the same
    // terminal. The write must then give up near its limit of 100 ms and report no bytes written.
    ASSERT_EQ(::tcflow(pty.outside(), TCOOFF), 0);  // the line stops taking bytes
    const auto begin = std::chrono::steady_clock::now();
    win::WriteComm(port, "stalled", 7, &written, 100);
    const auto took = std::chrono::steady_clock::now() - begin;
    ::tcflow(pty.outside(), TCOON);
    EXPECT_EQ(written, 0u);
    // The lower bound sits 10 ms under the limit to allow for timer rounding, and the upper one is
    // wide enough for a busy machine.
    EXPECT_GE(took, std::chrono::milliseconds(90));
    EXPECT_LT(took, std::chrono::seconds(3));

    win::DWORD mask = 0;
    // Only the storing of the mask is checked; no event is waited for.
    ASSERT_TRUE(win::SetCommMask(port, win::EV_RXFLAG));
    ASSERT_TRUE(win::GetCommMask(port, &mask));
    EXPECT_EQ(mask, win::EV_RXFLAG);
    EXPECT_TRUE(win::SetupComm(port, 1024, 1024));
}

}  // namespace
