// Shared helpers of the emulator tests: an independent CRC, recording links for the engine and
// pseudo-terminal pairs.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/engine.h"
#include "framework/vcl/comctrls.h"

namespace apptest {

// The child of a tree node that shows the text, or nullptr.
inline fw::TTreeNode* Child(fw::TTreeNode* parent, const std::string& text) {
    for (fw::TTreeNode* n = parent->getFirstChild(); n != nullptr; n = n->getNextSibling())
        if (n->Text() == text) return n;
    return nullptr;
}

using Bytes = std::vector<std::uint8_t>;

// A float as a master reads it: two input registers, the low 16-bit word first.
inline float FloatAt(const std::uint16_t* regs) {
    const std::uint32_t bits =
        static_cast<std::uint32_t>(regs[0]) | (static_cast<std::uint32_t>(regs[1]) << 16);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Bit-by-bit CRC-16/MODBUS, written independently of the engine's table-driven one.
inline std::uint16_t BitwiseCrc(const Bytes& data) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : data) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

inline Bytes WithCrc(Bytes frame) {
    const std::uint16_t crc = BitwiseCrc(frame);
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    return frame;
}

inline std::string Hex(const Bytes& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::uint8_t b : bytes) {
        s.push_back(digits[b >> 4]);
        s.push_back(digits[b & 15]);
        s.push_back(' ');
    }
    return s;
}

// Engine links that record what the tick does and feed it frames from a queue.
class Recorder : public app::IActivityIndicator,
                 public app::IProtocolSink,
                 public app::IPollTimer,
                 public app::IFrameLink {
public:
    struct Input {
        Bytes bytes;
        bool lineError = false;
    };

    std::deque<Input> inputs;
    std::vector<Bytes> writes;
    std::vector<std::string> lines;
    std::vector<win::COLORREF> colors;
    std::vector<bool> timer;
    std::vector<std::string> events;  // everything above in the order it happened
    int clears = 0;
    int shortWrite = -1;  // when >= 0, WriteFrame reports this many bytes written
    bool throwOnAppend = false;

    void SetIndicatorColor(win::COLORREF color) override {
        colors.push_back(color);
        char text[32];
        std::snprintf(text, sizeof(text), "colour %06x", static_cast<unsigned>(color));
        events.emplace_back(text);
    }
    void AppendLine(const std::string& line) override {
        if (throwOnAppend) throw std::runtime_error("log sink failed");
        lines.push_back(line);
        events.push_back("log " + line.substr(0, line.find(' ', line.find(' ') + 1)));
    }
    void Clear() override {
        ++clears;
        lines.clear();
    }
    void SetPollTimerEnabled(bool enabled) override {
        timer.push_back(enabled);
        events.emplace_back(enabled ? "timer on" : "timer off");
    }
    int ReadFrame(std::uint8_t* buffer, int maximum, int* received) override {
        *received = 0;
        events.emplace_back("read");
        if (inputs.empty()) return 0;
        Input in = inputs.front();
        inputs.pop_front();
        const int n = std::min<int>(static_cast<int>(in.bytes.size()), maximum);
        for (int i = 0; i < n; ++i) buffer[i] = in.bytes[static_cast<std::size_t>(i)];
        *received = n;
        return in.lineError ? -1 : n;
    }
    int WriteFrame(const std::uint8_t* buffer, int length, int) override {
        writes.emplace_back(buffer, buffer + length);
        events.push_back("write " + std::to_string(length));
        return shortWrite >= 0 ? shortWrite : length;
    }

    app::EngineLinks Links() { return app::EngineLinks{this, this, this, this}; }
};

// A pseudo-terminal pair: the test keeps the master side, the program opens `path`.
class PtyPair {
public:
    PtyPair() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pty");
        char name[128];
        if (::ptsname_r(master_, name, sizeof(name)) != 0) throw std::runtime_error("no pty name");
        path_ = name;
        // Keep one reference to the slave so the master never sees a hang-up between opens; it is
        // also how a test reaches the slave's terminal settings.
        slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios t{};
        ::tcgetattr(slave_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
    }
    ~PtyPair() {
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& path() const { return path_; }
    int master() const { return master_; }
    // The other end goes away, as when the program serving it ends or the adapter is unplugged.
    void CloseMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }
    int slave() const { return slave_; }

    void Send(const Bytes& bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) throw std::runtime_error("pty write failed");
            done += static_cast<std::size_t>(n);
        }
    }

    // Reads what arrives on the master until `expected` bytes came or `timeoutMs` passed.
    Bytes Receive(std::size_t expected, int timeoutMs) const {
        Bytes out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < expected) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) break;
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
            std::uint8_t buf[1024];
            const ssize_t n = ::read(master_, buf, sizeof(buf));
            if (n <= 0) break;
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// A null-modem cable: copies bytes between the master sides of two pairs until stopped.
class NullModem {
public:
    NullModem(const PtyPair& a, const PtyPair& b)
        : a_(a.master()), b_(b.master()), thread_([this] { Run(); }) {}
    ~NullModem() {
        stop_ = true;
        thread_.join();
    }
    NullModem(const NullModem&) = delete;
    NullModem& operator=(const NullModem&) = delete;

private:
    void Run() {
        while (!stop_) {
            pollfd p[2] = {{a_, POLLIN, 0}, {b_, POLLIN, 0}};
            if (::poll(p, 2, 10) <= 0) continue;
            Copy(p[0], a_, b_);
            Copy(p[1], b_, a_);
        }
    }
    static void Copy(const pollfd& p, int from, int to) {
        if ((p.revents & POLLIN) == 0) return;
        std::uint8_t buf[1024];
        const ssize_t n = ::read(from, buf, sizeof(buf));
        for (ssize_t done = 0; n > 0 && done < n;) {
            const ssize_t put = ::write(to, buf + done, static_cast<std::size_t>(n - done));
            if (put <= 0) break;
            done += put;
        }
    }
    int a_;
    int b_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace apptest
