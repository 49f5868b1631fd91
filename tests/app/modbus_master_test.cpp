// The engine on a serial line with a real MODBUS master (libmodbus) on the other end.
//
// Two pseudo-terminal pairs joined at their master sides make one null-modem line with a terminal
// device at each end: the engine opens one end by its path through ComOpen, exactly as it opens a
// serial adapter, and libmodbus opens the other end by its path, as it opens a serial port. (A
// single pair would leave one side with only the master descriptor, which has no path that opens it.)
#include <errno.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "app/comport.h"
#include "app/engine.h"
#include "app/state.h"
#include "tests/app/app_test_support.h"

// Last: the library header defines TRUE and FALSE as macros.
#include <modbus.h>
#undef TRUE
#undef FALSE

namespace {

using apptest::NullModem;
using apptest::PtyPair;

class LogLines : public app::IProtocolSink {
public:
    void AppendLine(const std::string& line) override {
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(line);
    }
    void Clear() override {}
    std::mutex lock;
    std::vector<std::string> lines;
};

// The engine polling its port the way the window's timer drives it.
class EngineLoop {
public:
    EngineLoop() : thread_([this] { Run(); }) {}
    ~EngineLoop() {
        stop_ = true;
        thread_.join();
    }
    EngineLoop(const EngineLoop&) = delete;
    EngineLoop& operator=(const EngineLoop&) = delete;

private:
    void Run() {
        while (!stop_) {
            app::ModbusTick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class ModbusMasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::ResetModuleState();
        app::TChannelRec& p = app::Channels[0];
        p.Number = 1;
        p.ChannelType = app::ctPPP;
        p.Connected = 1;
        p.PPP = app::DefaultPPP();
        p.DTCount = 3;
        p.DPCount = 2;
        for (int i = 0; i < app::kMaxDT; ++i) p.DT[i] = app::DefaultDT(i);
        for (int i = 0; i < app::kMaxDP; ++i) p.DP[i] = app::DefaultDP(i);
        app::TChannelRec& g = app::Channels[1];
        g.Number = 2;
        g.Index = 1;
        g.ChannelType = app::ctDDGroup;
        g.Connected = 1;
        g.DDCount = 2;
        for (int i = 0; i < app::kMaxDD; ++i) g.DD[i] = app::DefaultDD(i);
        app::Channels[2].Number = 3;
        app::Channels[2].Index = 2;
        app::Channels[2].ChannelType = app::ctPPP;
        app::Channels[2].Connected = 0;

        app::EngineLinks links;
        links.log = &log;
        app::SetEngineLinks(links);
        win::DCB dcb;
        app::PortHandle = app::ComOpen(engineEnd.path().c_str(), dcb, 1024, 1024);
        ASSERT_NE(app::PortHandle, nullptr);
        ASSERT_EQ(app::ComSetup(app::PortHandle, dcb, 19200, 8, 0, 1, 0, 0), 0);

        ctx = modbus_new_rtu(masterEnd.path().c_str(), 19200, 'O', 8, 2);
        ASSERT_NE(ctx, nullptr);
        ASSERT_EQ(modbus_set_slave(ctx, 80), 0);
        ASSERT_EQ(modbus_connect(ctx), 0) << modbus_strerror(errno);
        modbus_set_response_timeout(ctx, 1, 0);
        engine = std::make_unique<EngineLoop>();
    }

    void TearDown() override {
        engine.reset();
        if (ctx != nullptr) {
            modbus_close(ctx);
            modbus_free(ctx);
        }
        app::ComClose(app::PortHandle);
        app::SetEngineLinks({});
    }

    // Reads input registers; an empty result carries the failure in `error`.
    std::vector<std::uint16_t> Read(int start, int count, int* error = nullptr) {
        std::vector<std::uint16_t> regs(static_cast<std::size_t>(count));
        const int rc = modbus_read_input_registers(ctx, start, count, regs.data());
        if (error != nullptr) *error = rc < 0 ? errno : 0;
        if (rc != count) return {};
        return regs;
    }

    static float FloatAt(const std::vector<std::uint16_t>& regs, std::size_t i) {
        return apptest::FloatAt(&regs[i]);
    }

    PtyPair engineEnd;
    PtyPair masterEnd;
    NullModem line{engineEnd, masterEnd};
    LogLines log;
    modbus_t* ctx = nullptr;
    std::unique_ptr<EngineLoop> engine;
};

TEST_F(ModbusMasterTest, MasterReadsHeadersAndEveryBlock) {
    EXPECT_EQ(Read(0, 3), (std::vector<std::uint16_t>{0x0000, 0x1fff, 0x0d00}));
    EXPECT_EQ(Read(128, 3), (std::vector<std::uint16_t>{0x0000, 0x0007, 0x0300}));
    EXPECT_EQ(Read(256, 3), (std::vector<std::uint16_t>{0x0000, 0x0003, 0x0200}));

    const auto probe = Read(3, 42);
    ASSERT_EQ(probe.size(), 42u);
    EXPECT_EQ(FloatAt(probe, 0), 679.8f);
    EXPECT_EQ(FloatAt(probe, 3), 1206.44f);
    EXPECT_EQ(FloatAt(probe, 9), 0.7684f);
    EXPECT_EQ(FloatAt(probe, 39), 29780.0f);
    EXPECT_EQ(probe[36], 0x0063);  // product 0, version 99
    EXPECT_EQ(probe[37], 8);       // offset
    const auto dut = Read(45, 3);
    EXPECT_EQ(dut, (std::vector<std::uint16_t>{239, 0xff9c, 0}));

    const auto dt = Read(131, 12);
    ASSERT_EQ(dt.size(), 12u);
    EXPECT_EQ(FloatAt(dt, 6), 18.34f);
    EXPECT_EQ(dt[8], 0);
    EXPECT_EQ(FloatAt(dt, 9), 0.0f);  // fourth sensor absent
    EXPECT_EQ(dt[11], 0x0040);
    EXPECT_EQ(Read(194, 4), (std::vector<std::uint16_t>{25, 25, 25, 0}));

    const auto dp1 = Read(259, 9);
    ASSERT_EQ(dp1.size(), 9u);
    EXPECT_EQ(FloatAt(dp1, 3), 0.7655f);
    EXPECT_EQ(dp1[5], 0x0500);
    EXPECT_EQ(dp1[8], 0x0040);
    const auto dp2 = Read(280, 6);
    ASSERT_EQ(dp2.size(), 6u);
    EXPECT_EQ(dp2[0], 35);
    EXPECT_EQ(FloatAt(dp2, 1), 24.0f);

    EXPECT_EQ(Read(400, 8),
              (std::vector<std::uint16_t>{0x0001, 0x0102, 0x0203, 0x0304, 0x0405, 0x0506, 0x0607, 0x0708}));
}

TEST_F(ModbusMasterTest, MasterSwitchesChannelsAndWritesACoil) {
    ASSERT_EQ(modbus_write_register(ctx, 0, 1), 1) << modbus_strerror(errno);
    EXPECT_EQ(Read(0, 3), (std::vector<std::uint16_t>{0x0101, 0x0003, 0x0200}));
    const auto dd = Read(3, 6);
    ASSERT_EQ(dd.size(), 6u);
    EXPECT_EQ(FloatAt(dd, 0), 24.4f);

    EXPECT_EQ(modbus_write_register(ctx, 7, 2), -1);  // channel 2 is not connected
    EXPECT_EQ(errno, EMBXILVAL);
    int error = 0;
    EXPECT_TRUE(Read(0, 3, &error).empty());
    EXPECT_EQ(error, EMBXILVAL);

    EXPECT_EQ(Read(0x0400, 3), (std::vector<std::uint16_t>{0x0000, 0x1fff, 0x0d00}));  // channel window
    EXPECT_EQ(Read(0, 3), (std::vector<std::uint16_t>{0x0000, 0x1fff, 0x0d00}));

    EXPECT_EQ(modbus_write_bit(ctx, 0x10, 1), 1) << modbus_strerror(errno);
    EXPECT_EQ(modbus_write_register(ctx, 0, 0), 1);

    // Diagnostics (function 08) come back as an echo of the request. The library sends the request
    // with its CRC but cannot parse the answer of this function, so the answer is read off its line.
    const std::uint8_t diag[] = {80, 0x08, 0x00, 0x00, 0x12, 0x34};
    ASSERT_EQ(modbus_send_raw_request(ctx, diag, sizeof(diag)), 8) << modbus_strerror(errno);
    std::vector<std::uint8_t> answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (answer.size() < 8 && std::chrono::steady_clock::now() < deadline) {
        pollfd p{modbus_get_socket(ctx), POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        std::uint8_t buf[64];
        const ssize_t n = ::read(p.fd, buf, sizeof(buf));
        if (n > 0) answer.insert(answer.end(), buf, buf + n);
    }
    EXPECT_EQ(apptest::Hex(answer), apptest::Hex(apptest::WithCrc({80, 0x08, 0x00, 0x00, 0x12, 0x34})));
}

TEST_F(ModbusMasterTest, MasterGetsTheExceptions) {
    struct Case {
        int start;
        int count;
        int error;
    };
    for (const Case& c : std::vector<Case>{{0, 4, EMBXILVAL},
                                           {3, 45, EMBXILVAL},
                                           {128, 6, EMBXILVAL},
                                           {401, 8, EMBXILADD},
                                           {405, 1, EMBBADEXC}}) {
        SCOPED_TRACE(c.start);
        int error = 0;
        EXPECT_TRUE(Read(c.start, c.count, &error).empty());
        EXPECT_EQ(error, c.error) << modbus_strerror(error);
    }
    modbus_set_response_timeout(ctx, 0, 300000);
    int error = 0;
    EXPECT_TRUE(Read(60, 3, &error).empty());  // between the blocks: no reply at all
    EXPECT_EQ(error, ETIMEDOUT);
    modbus_set_response_timeout(ctx, 1, 0);
    EXPECT_EQ(Read(0, 3).size(), 3u);  // the line is still in step

    std::lock_guard<std::mutex> guard(log.lock);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.front(), "Длина=08 IN: 50 04 00 00 00 04 fc 48 ");
    EXPECT_EQ(log.lines[1], "Длина=05 OUT: 50 84 03 52 d0 ");
}

// What the emulator must answer, worked out from the register map rather than from the engine:
// the channel each request leaves selected, and for each read the registers (or floats) it must
// carry or the exception it must raise.
class RegisterModel {
public:
    struct Reply {
        int error = 0;  // errno libmodbus gives for the exception, 0 for data
        std::map<int, std::uint16_t> words;
        std::map<int, float> floats;
    };
    using Key = std::pair<int, int>;  // start, count

    RegisterModel() {
        const std::map<int, std::uint16_t> sections = {{0, 0x0001}, {1, 0x0102}, {2, 0x0203}, {3, 0x0304},
                                                       {4, 0x0405}, {5, 0x0506}, {6, 0x0607}, {7, 0x0708}};
        auto& c0 = channels_[0];
        c0[{0, 3}] = {0, {{0, 0x0000}, {1, 0x1fff}, {2, 0x0d00}}, {}};
        c0[{128, 3}] = {0, {{0, 0x0000}, {1, 0x0007}, {2, 0x0300}}, {}};
        c0[{256, 3}] = {0, {{0, 0x0000}, {1, 0x0003}, {2, 0x0200}}, {}};
        c0[{3, 42}] = {
            0, {{36, 0x0063}, {37, 8}}, {{0, 679.8f}, {3, 1206.44f}, {9, 0.7684f}, {39, 29780.0f}}};
        c0[{45, 3}] = {0, {{0, 239}, {1, 0xff9c}, {2, 0}}, {}};
        c0[{131, 12}] = {0, {{8, 0}, {11, 0x0040}}, {{6, 18.34f}, {9, 0.0f}}};
        c0[{194, 4}] = {0, {{0, 25}, {1, 25}, {2, 25}, {3, 0}}, {}};
        c0[{259, 9}] = {0, {{5, 0x0500}, {8, 0x0040}}, {{3, 0.7655f}}};
        c0[{280, 6}] = {0, {{0, 35}}, {{1, 24.0f}}};
        c0[{0, 4}] = {EMBXILVAL, {}, {}};
        c0[{3, 45}] = {EMBXILVAL, {}, {}};
        c0[{128, 6}] = {EMBXILVAL, {}, {}};
        auto& c1 = channels_[1];
        c1[{0, 3}] = {0, {{0, 0x0101}, {1, 0x0003}, {2, 0x0200}}, {}};
        c1[{3, 6}] = {0, {}, {{0, 24.4f}}};
        // The section bank is the same for every connected channel.
        for (auto* c : {&c0, &c1}) {
            (*c)[{400, 8}] = {0, sections, {}};
            (*c)[{401, 8}] = {EMBXILADD, {}, {}};
            (*c)[{405, 1}] = {EMBBADEXC, {}, {}};
        }
    }

    // The reads that have an answer on a channel (channel 2 is not connected: every read fails).
    std::vector<Key> Reads(int channel) const {
        std::vector<Key> keys;
        for (const auto& [key, reply] : channels_.at(channel == 2 ? 0 : channel)) keys.push_back(key);
        return keys;
    }
    int Channel() const { return channel_; }

    // A read of `count` registers from `start`: a start of 0x400 and above opens the window of
    // channel (start >> 9) - 2 at register start & 0x1FF.
    Reply Read(int start, int count) {
        if (start >= 0x400) {
            channel_ = (start >> 9) - 2;
            start &= 0x1FF;
        }
        if (channel_ == 2) return {EMBXILVAL, {}, {}};
        return channels_.at(channel_).at({start, count});
    }
    // Function 06 selects the channel named by the value; an unconnected one answers an exception.
    int Write(int value) {
        channel_ = value;
        return value == 2 ? EMBXILVAL : 0;
    }

private:
    std::map<int, std::map<Key, Reply>> channels_;
    int channel_ = 0;
};

// 2,000 requests of every kind, each sent the moment the previous reply is complete. On a
// pseudo-terminal the line has no speed (the kernel ignores the baud rate of a pty), so the pace
// is the master's and the engine's: a few milliseconds a request.
TEST_F(ModbusMasterTest, BackToBackRequestsOfEveryKindAreAllAnsweredRight) {
    RegisterModel model;
    std::mt19937 random(20261214);
    constexpr int kRequests = 2000;
    std::vector<std::string> wrong;
    int reads = 0, writes = 0, coils = 0, diagnostics = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < kRequests; ++i) {
        std::ostringstream what;
        std::string failure;
        const unsigned kind = random() % 20;
        if (kind < 12) {
            ++reads;
            // One read in twelve goes through the window of a channel.
            const int window = kind == 11 ? static_cast<int>(random() % 3) : -1;
            const auto keys = model.Reads(window >= 0 ? window : model.Channel());
            auto [start, count] = keys[random() % keys.size()];
            if (window >= 0) start += 0x400 + 512 * window;
            what << "read " << start << " x " << count;
            const RegisterModel::Reply expected = model.Read(start, count);
            std::vector<std::uint16_t> regs(static_cast<std::size_t>(count));
            const int rc = modbus_read_input_registers(ctx, start, count, regs.data());
            if (expected.error != 0) {
                if (rc != -1 || errno != expected.error)
                    failure = "rc " + std::to_string(rc) + " " + modbus_strerror(errno);
            } else if (rc != count) {
                failure = "rc " + std::to_string(rc) + " " + modbus_strerror(errno);
            } else {
                for (const auto& [at, value] : expected.words)
                    if (regs[static_cast<std::size_t>(at)] != value)
                        failure += " [" + std::to_string(at) +
                                   "]=" + std::to_string(regs[static_cast<std::size_t>(at)]);
                for (const auto& [at, value] : expected.floats)
                    if (FloatAt(regs, static_cast<std::size_t>(at)) != value)
                        failure += " float[" + std::to_string(at) + "]";
            }
        } else if (kind < 16) {
            ++writes;
            const int value = static_cast<int>(random() % 3);
            const int reg = static_cast<int>(random() % 64);
            what << "write register " << reg << " = " << value;
            const int error = model.Write(value);
            const int rc = modbus_write_register(ctx, reg, static_cast<std::uint16_t>(value));
            if (error != 0 ? (rc != -1 || errno != error) : rc != 1)
                failure = "rc " + std::to_string(rc) + " " + modbus_strerror(errno);
        } else if (kind < 19) {
            ++coils;
            const int coil = static_cast<int>(random() % 256);
            const int on = static_cast<int>(random() % 2);
            what << "write coil " << coil << " = " << on;
            const int rc = modbus_write_bit(ctx, coil, on);
            if (rc != 1) failure = "rc " + std::to_string(rc) + " " + modbus_strerror(errno);
        } else {
            ++diagnostics;
            const std::uint16_t data = static_cast<std::uint16_t>(random());
            const std::uint8_t diag[] = {
                80, 0x08, 0x00, 0x00, static_cast<std::uint8_t>(data >> 8), static_cast<std::uint8_t>(data)};
            what << "diagnostics " << data;
            const apptest::Bytes request = apptest::WithCrc({diag, diag + sizeof(diag)});
            std::vector<std::uint8_t> answer;
            if (modbus_send_raw_request(ctx, diag, sizeof(diag)) != 8) {
                failure = "not sent";
            } else {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
                while (answer.size() < request.size() && std::chrono::steady_clock::now() < deadline) {
                    pollfd p{modbus_get_socket(ctx), POLLIN, 0};
                    if (::poll(&p, 1, 50) <= 0) continue;
                    std::uint8_t buf[64];
                    const ssize_t n = ::read(p.fd, buf, sizeof(buf));
                    if (n > 0) answer.insert(answer.end(), buf, buf + n);
                }
                if (apptest::Hex(answer) != apptest::Hex(request)) failure = "echo " + apptest::Hex(answer);
            }
        }
        if (!failure.empty()) {
            wrong.push_back("#" + std::to_string(i) + " " + what.str() + ": " + failure);
            modbus_flush(ctx);
        }
    }
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::ostringstream summary;
    summary << reads << " reads, " << writes << " register writes, " << coils << " coil writes, "
            << diagnostics << " diagnostics in " << seconds << " s";
    for (std::size_t k = 0; k < wrong.size() && k < 20; ++k) summary << "\n  " << wrong[k];
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << kRequests << " wrong; " << summary.str();
    RecordProperty("summary", summary.str());
    std::cout << summary.str() << "\n";
}

}  // namespace
