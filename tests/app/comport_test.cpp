// The emulator's serial functions on a real pseudo-terminal: the test holds the master side, the
// functions open the terminal side by its path.
#include "app/comport.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "tests/app/app_test_support.h"

namespace {

using apptest::Bytes;
using apptest::PtyPair;

class ComPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        port = app::ComOpen(pty.path().c_str(), dcb, 1024, 1024);
        ASSERT_NE(port, nullptr);
        ASSERT_EQ(app::ComSetup(port, dcb, 19200, 8, 0, 1, 0, 0), 0);
    }
    void TearDown() override { app::ComClose(port); }

    // Waits until the terminal side has `n` bytes queued.
    void WaitQueued(win::DWORD n) {
        for (int i = 0; i < 200; ++i) {
            win::COMSTAT st;
            win::ClearCommError(port, nullptr, &st);
            if (st.cbInQue >= n) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    PtyPair pty;
    win::DCB dcb;
    win::HANDLE port = nullptr;
};

TEST_F(ComPortTest, SetupMakesARawLineAndCloseRestoresTheSettings) {
    termios t{};
    ASSERT_EQ(::tcgetattr(pty.slave(), &t), 0);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON | IXOFF), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B19200));
    EXPECT_EQ(dcb.BaudRate, 19200u);
    EXPECT_EQ(dcb.Parity, win::ODDPARITY);
    EXPECT_EQ(dcb.StopBits, win::TWOSTOPBITS);

    // Binary bytes pass unchanged both ways.
    const Bytes binary = {0x0d, 0x0a, 0x11, 0x13, 0x03, 0x7f, 0x00, 0xff};
    pty.Send(binary);
    WaitQueued(8);
    std::uint8_t buf[16] = {};
    ASSERT_EQ(app::ComRead(port, buf, 500), 8);
    EXPECT_EQ(Bytes(buf, buf + 8), binary);
    ASSERT_EQ(app::ComWrite(port, binary.data(), 8, 300), 8);
    EXPECT_EQ(pty.Receive(8, 1000), binary);

    // Closing puts back the settings found at open.
    app::ComClose(port);
    t.c_lflag |= ECHO | ICANON;
    ::tcsetattr(pty.slave(), TCSANOW, &t);
    win::DCB fresh;
    port = app::ComOpen(pty.path().c_str(), fresh, 1024, 1024);
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(app::ComSetup(port, fresh, 19200, 8, 0, 1, 0, 0), 0);
    app::ComClose(port);
    termios after{};
    ::tcgetattr(pty.slave(), &after);
    EXPECT_NE(after.c_lflag & ECHO, 0u);
    EXPECT_NE(after.c_lflag & ICANON, 0u);
}

TEST_F(ComPortTest, ReadTakesAtMost500BytesAndDropsTheRest) {
    Bytes burst(700);
    for (std::size_t i = 0; i < burst.size(); ++i) burst[i] = static_cast<std::uint8_t>(i * 7);
    pty.Send(burst);
    WaitQueued(700);
    std::uint8_t buf[500] = {};
    int received = 0;
    ASSERT_EQ(app::ComRead(port, buf, 500, &received), 500);
    EXPECT_EQ(received, 500);
    EXPECT_EQ(Bytes(buf, buf + 500), Bytes(burst.begin(), burst.begin() + 500));
    EXPECT_EQ(app::ComRead(port, buf, 500), 0);
}

TEST_F(ComPortTest, RequestStillArrivingIsTakenWhole) {
    // The bytes come one at a time, well within 3.5 character times of each other; the read that
    // starts once the first byte is there still returns the whole frame. Preemption of the writer can
    // stretch a gap on a loaded machine, so several attempts are allowed; without the wait every
    // attempt splits.
    const Bytes frame = apptest::WithCrc({0x50, 0x04, 0x00, 0x00, 0x00, 0x03, 0x11, 0x22, 0x33, 0x44});
    bool whole = false;
    for (int attempt = 0; attempt < 20 && !whole; ++attempt) {
        std::thread writer([&] {
            for (std::size_t i = 0; i < frame.size(); ++i) {
                if (i > 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
                pty.Send({frame[i]});
            }
        });
        WaitQueued(1);
        std::uint8_t buf[500] = {};
        const int n = app::ComRead(port, buf, 500);
        writer.join();
        whole = n == static_cast<int>(frame.size()) && Bytes(buf, buf + n) == frame;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        app::ComRead(port, buf, 500);  // drop a remainder before the next attempt
    }
    EXPECT_TRUE(whole);
}

TEST_F(ComPortTest, WriteDiscardsARequestThatArrivedMeanwhile) {
    pty.Send({0x50, 0x04, 0x00, 0x00});
    WaitQueued(4);
    const Bytes reply = {0x50, 0x84, 0x03, 0x52, 0xd0};
    ASSERT_EQ(app::ComWrite(port, reply.data(), 5, 300), 5);
    EXPECT_EQ(pty.Receive(5, 1000), reply);
    std::uint8_t buf[500];
    EXPECT_EQ(app::ComRead(port, buf, 500), 0);
}

TEST_F(ComPortTest, WriteOnAStalledLineReturnsWithinItsLimit) {
    ASSERT_EQ(::tcflow(pty.slave(), TCOOFF), 0);  // output suspended: nothing can leave
    const Bytes reply(64, 0x55);
    const auto begin = std::chrono::steady_clock::now();
    const int written = app::ComWrite(port, reply.data(), 64, 300);
    const auto took = std::chrono::steady_clock::now() - begin;
    ::tcflow(pty.slave(), TCOON);
    EXPECT_LT(written, 64);
    EXPECT_LT(took, std::chrono::seconds(3));
}

TEST_F(ComPortTest, SecondOpenFailsUntilClosed) {
    win::DCB other;
    win::HANDLE second = app::ComOpen(pty.path().c_str(), other, 1024, 1024);
    EXPECT_EQ(second, nullptr);
    app::ComClose(port);
    second = app::ComOpen(pty.path().c_str(), other, 1024, 1024);
    EXPECT_NE(second, nullptr);
    app::ComClose(second);
}

TEST(ComPort, MissingPortsAndNullHandles) {
    win::DCB dcb;
    for (const char* name :
         {"/dev/qorvel-no-such-port", "COM250", "qorvel-no-such-tty", "", "COM0", "/tmp"}) {
        EXPECT_EQ(app::ComOpen(name, dcb, 1024, 1024), nullptr) << name;
    }
    win::HANDLE none = nullptr;
    std::uint8_t buf[8] = {};
    EXPECT_EQ(app::ComRead(none, buf, 8), 0);
    EXPECT_EQ(app::ComWrite(none, buf, 8, 300), 0);
    app::ComClose(none);
    app::ComClose(none);
    EXPECT_EQ(none, nullptr);
}

TEST(ComPort, CloseTwiceIsHarmlessAndTheOldHandleIsDead) {
    PtyPair pty;
    win::DCB dcb;
    win::HANDLE port = app::ComOpen(pty.path().c_str(), dcb, 1024, 1024);
    ASSERT_NE(port, nullptr);
    win::HANDLE copy = port;
    app::ComClose(port);
    EXPECT_EQ(port, nullptr);
    app::ComClose(port);
    std::uint8_t buf[8] = {};
    EXPECT_EQ(app::ComRead(copy, buf, 8), 0);
    EXPECT_EQ(app::ComWrite(copy, buf, 8, 300), 0);
    EXPECT_EQ(app::ComSetup(copy, dcb, 19200, 8, 0, 1, 0, 0), -1);
}

// The other end closing is a lost line, not an empty one; a line error stays -1.
TEST_F(ComPortTest, ClosedOtherEndIsALostLine) {
    std::uint8_t buf[64];
    int received = -5;
    EXPECT_EQ(app::ComRead(port, buf, sizeof buf, &received), 0);
    pty.CloseMaster();
    EXPECT_EQ(app::ComRead(port, buf, sizeof buf, &received), app::kLineLost);
    EXPECT_EQ(received, 0);
    EXPECT_EQ(win::CommLastError(), EPIPE) << "the line hung up";
}

}  // namespace
