// The poll tick: frame checks, replies of functions 04/05/06/08, the protocol log, the indicator
// and the poll timer.
#include "app/engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include "app/state.h"
#include "tests/app/app_test_support.h"

namespace {

using apptest::Bytes;
using apptest::Hex;
using apptest::WithCrc;

// Runs the engine against a Recorder in place of the real port, timer, indicator and log. A test
// queues input in `rec`, calls the tick, then reads back what was recorded.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine's state is global and outlives a test, so it is reset before the channels are
        // filled in. The other order would wipe the setup.
        app::ResetModuleState();
        // Channel 0: a connected probe with the defaults of a new channel; channel 1 a connected
        // pressure group; channel 3 present but not connected.
        app::TChannelRec& c0 = app::Channels[0];
        // Number is one more than the array index, while Index equals it. The value written by
        // function 06 is compared with the index, so 1 selects Channels[1], whose Number is 2.
        c0.Number = 1;
        c0.Index = 0;
        c0.ChannelType = app::ctPPP;
        c0.Connected = 1;
        c0.PPP = app::DefaultPPP();
        app::TChannelRec& c1 = app::Channels[1];
        c1.Number = 2;
        c1.Index = 1;
        c1.ChannelType = app::ctDDGroup;
        c1.Connected = 1;
        c1.DDCount = 2;
        app::TChannelRec& c3 = app::Channels[3];
        c3.Number = 4;
        c3.Index = 3;
        c3.ChannelType = app::ctPPP;
        c3.Connected = 0;
        app::SetEngineLinks(rec.Links());
    }
    // Runs before the fixture's members are destroyed, so the engine is detached while `rec` still
    // exists.
    void TearDown() override { app::SetEngineLinks({}); }

    // Runs one tick on `frame` and returns what was written (nothing: nullopt).
    std::optional<Bytes> Tick(const Bytes& frame) {
        // The second field is the line error flag; false means the frame arrived normally.
        rec.inputs.push_back({frame, false});
        // Earlier ticks of the same test may already have left writes in the recorder. Comparing
        // the count tells a silent tick from one that answered; otherwise an old reply could be
        // returned as new.
        const std::size_t before = rec.writes.size();
        app::ModbusTick();
        if (rec.writes.size() == before) return std::nullopt;
        return rec.writes.back();
    }

    apptest::Recorder rec;
};

// One request with all its visible effects. An empty `reply` demands silence, and `log` is the
// complete list of lines in order, so an extra line fails the case too.
struct FrameCase {
    const char* name;
    Bytes request;
    std::optional<Bytes> reply;
    std::vector<std::string> log;
    int protocolChannel;  // after the request
};

TEST_F(EngineTest, RequestsGetTheirRepliesAndLogLines) {
    // Slave 0x50, function 04, start 0, count 3, then the checksum with its low byte first. Three
    // registers make six data bytes, hence the 06 in the third byte of the reply.
    const Bytes header = {0x50, 0x04, 0x00, 0x00, 0x00, 0x03, 0xbd, 0x8a};
    const Bytes headerReply = {0x50, 0x04, 0x06, 0x00, 0x00, 0x1f, 0xff, 0x0d, 0x00, 0xa2, 0x74};
    // Differs from `header` only in the last bit of the checksum: 8b in place of 8a.
    const Bytes badCrc = {0x50, 0x04, 0x00, 0x00, 0x00, 0x03, 0xbd, 0x8b};
    const Bytes coil = WithCrc({0x50, 0x05, 0x00, 0x10, 0xff, 0x00});
    const Bytes diag = WithCrc({0x50, 0x08, 0x00, 0x00, 0x12, 0x34});
    const Bytes longCoil = WithCrc({0x50, 0x05, 0x00, 0x10, 0xff, 0x00, 0xaa, 0xbb});
    // The register address 0x1234 plays no part in the selection, only the value 0x0001 does. The
    // other selecting frames use address 0 and are handled alike.
    const Bytes select1 = WithCrc({0x50, 0x06, 0x12, 0x34, 0x00, 0x01});
    const Bytes select3 = WithCrc({0x50, 0x06, 0x00, 0x00, 0x00, 0x03});
    const Bytes select64 = WithCrc({0x50, 0x06, 0x00, 0x00, 0x00, 0x40});
    const Bytes other = WithCrc({0x51, 0x04, 0x00, 0x00, 0x00, 0x03});
    const Bytes fc03 = WithCrc({0x50, 0x03, 0x00, 0x00, 0x00, 0x03});
    const Bytes fc16 = WithCrc({0x50, 0x10, 0x00, 0x00, 0x00, 0x01, 0x02, 0x00, 0x07});
    const Bytes count4 = WithCrc({0x50, 0x04, 0x00, 0x00, 0x00, 0x04});
    const Bytes level = WithCrc({0x50, 0x04, 0x00, 0x03, 0x00, 0x03});
    // The first two registers hold the float 0x4429F333 with its low word first, and the high byte
    // first within a word: f3 33, then 44 29. The third register is zero.
    const Bytes levelReply = {0x50, 0x04, 0x06, 0xf3, 0x33, 0x44, 0x29, 0x00, 0x00, 0x44, 0xff};
    const Bytes section2 = WithCrc({0x50, 0x04, 0x01, 0x91, 0x00, 0x02});
    // Start 0x003c is 60. A start outside the known blocks gets no reply at all, unlike a bad
    // count at start 0, which gets an exception.
    const Bytes between = WithCrc({0x50, 0x04, 0x00, 0x3c, 0x00, 0x03});
    // Count 0xffff is -1 when taken as a signed 16-bit number; it must produce neither a reply nor
    // an exception.
    const Bytes negative = WithCrc({0x50, 0x04, 0x00, 0xc2, 0xff, 0xff});
    const Bytes shortFrame = {0x50, 0x04, 0x00};
    // The checksum is valid here, so the frame passes that check and is dropped only because
    // nothing follows the function code. No checksum line may appear in the log.
    const Bytes fourBytes = WithCrc({0x50, 0x04});

    const std::string in = "IN: ";
    // Builds the expected log line: the length in decimal with at least two digits, then the
    // prefix, then the bytes in hex. Some cases spell the line out instead, so the format itself
    // is also pinned.
    auto line = [](const std::string& prefix, const Bytes& b) {
        char len[8];
        std::snprintf(len, sizeof(len), "%02zu", b.size());
        return "Длина=" + std::string(len) + " " + prefix + Hex(b);
    };
    // Exceptions return the function code with 0x80 added and code 3, so 04 becomes 84 and 06
    // becomes 86. A refused selection still changes ProtocolChannel, as the cases ending with 3
    // and 64 show.
    const std::vector<FrameCase> cases = {
        {"channel header",
         header,
         headerReply,
         {"Длина=08 IN: 50 04 00 00 00 03 bd 8a ", "Длина=11 OUT: 50 04 06 00 00 1f ff 0d 00 a2 74 "},
         0},
        {"wrong crc",
         badCrc,
         std::nullopt,
         {line(in, badCrc), "Длина=08 Ошибка контрольной суммы IN: 50 04 00 00 00 03 bd 8b "},
         0},
        {"other slave", other, std::nullopt, {line(in, other)}, 0},
        {"count 4 at start 0",
         count4,
         Bytes{0x50, 0x84, 0x03, 0x52, 0xd0},
         {line(in, count4), "Длина=05 OUT: 50 84 03 52 d0 "},
         0},
        {"level group", level, levelReply, {line(in, level), line("OUT: ", levelReply)}, 0},
        {"function 05 echo", coil, coil, {line(in, coil), line("OUT: ", coil)}, 0},
        {"function 08 echo", diag, diag, {line(in, diag), line("OUT: ", diag)}, 0},
        {"function 05 of 10 bytes echoes all of it",
         longCoil,
         longCoil,
         {line(in, longCoil), line("OUT: ", longCoil)},
         0},
        {"function 06 selects a connected channel",
         select1,
         select1,
         {line(in, select1), line("OUT: ", select1)},
         1},
        {"function 06 selects a channel not connected",
         select3,
         WithCrc({0x50, 0x86, 0x03}),
         {line(in, select3), line("OUT: ", WithCrc({0x50, 0x86, 0x03}))},
         3},
        {"function 06 beyond the array",
         select64,
         WithCrc({0x50, 0x86, 0x03}),
         {line(in, select64), line("OUT: ", WithCrc({0x50, 0x86, 0x03}))},
         64},
        {"function 03", fc03, std::nullopt, {line(in, fc03)}, 0},
        {"function 16", fc16, std::nullopt, {line(in, fc16)}, 0},
        {"sections 2 and 3",
         section2,
         WithCrc({0x50, 0x04, 0x04, 0x01, 0x02, 0x02, 0x03}),
         {line(in, section2), line("OUT: ", WithCrc({0x50, 0x04, 0x04, 0x01, 0x02, 0x02, 0x03}))},
         0},
        {"start between the blocks", between, std::nullopt, {line(in, between)}, 0},
        {"negative count", negative, std::nullopt, {line(in, negative)}, 0},
        {"three bytes", shortFrame, std::nullopt, {"Длина=03 IN: 50 04 00 "}, 0},
        {"address and function only", fourBytes, std::nullopt, {line(in, fourBytes)}, 0},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The function 06 cases leave another channel selected, and the recorder keeps its lines
        // between ticks. Without both resets a case would depend on the one before it.
        app::ProtocolChannel = 0;
        rec.lines.clear();
        const std::optional<Bytes> reply = Tick(c.request);
        // Must stop the test on a mismatch, because both optionals are dereferenced below.
        ASSERT_EQ(reply.has_value(), c.reply.has_value());
        if (reply) {
            EXPECT_EQ(Hex(*reply), Hex(*c.reply));
        }
        EXPECT_EQ(rec.lines, c.log);
        EXPECT_EQ(app::ProtocolChannel, c.protocolChannel);
    }
}

TEST_F(EngineTest, ChannelSelectedBeyondTheArrayAnswersReadsWithException) {
    // The value 0x0100 is kept whole as 256. Cut to its low byte it would be 0, a connected
    // channel, and the reads below would get ordinary replies.
    Tick(WithCrc({0x50, 0x06, 0x00, 0x00, 0x01, 0x00}));
    EXPECT_EQ(app::ProtocolChannel, 256);
    // Starts 0, 3 and 0x0190 (400) are valid starts, so it is the selected channel alone that
    // makes these reads fail.
    for (const Bytes& req :
         {WithCrc({0x50, 0x04, 0x00, 0x00, 0x00, 0x03}), WithCrc({0x50, 0x04, 0x00, 0x03, 0x00, 0x03}),
          WithCrc({0x50, 0x04, 0x01, 0x90, 0x00, 0x01})}) {
        const auto reply = Tick(req);
        ASSERT_TRUE(reply);
        EXPECT_EQ(Hex(*reply), "50 84 03 52 d0 ");
    }
    // A channel window brings the engine back into the array.
    const auto reply = Tick(WithCrc({0x50, 0x04, 0x04, 0x00, 0x00, 0x03}));
    ASSERT_TRUE(reply);
    // Start 0x0400 returns the same six data bytes as the header of channel 0 read at start 0.
    EXPECT_EQ(Hex(*reply), Hex(WithCrc({0x50, 0x04, 0x06, 0x00, 0x00, 0x1f, 0xff, 0x0d, 0x00})));
}

TEST_F(EngineTest, IndicatorAndTimerFollowEveryTick) {
    // `input` left empty means that nothing arrived. That differs from an empty frame with the
    // error flag set, which still counts as received and is logged.
    struct Case {
        const char* name;
        std::optional<apptest::Recorder::Input> input;
        std::vector<win::COLORREF> colors;
        std::size_t lines;
    };
    const std::vector<Case> cases = {
        {"nothing arrived", std::nullopt, {app::kIndicatorBusy, app::kIndicatorIdle}, 0},
        {"a request",
         apptest::Recorder::Input{{0x50, 0x04, 0x00, 0x00, 0x00, 0x03, 0xbd, 0x8a}, false},
         {app::kIndicatorBusy, app::kIndicatorReceived},
         2},
        {"a frame starting with 16",
         apptest::Recorder::Input{WithCrc({0x16, 0x04, 0x00, 0x00, 0x00, 0x03}), false},
         {app::kIndicatorBusy, app::kIndicatorReceived, app::kIndicatorIgnored},
         0},
        {"a line error",
         apptest::Recorder::Input{{0x50, 0x04}, true},
         {app::kIndicatorBusy, app::kIndicatorReceived},
         1},
        {"a line error with nothing stored",
         apptest::Recorder::Input{{}, true},
         {app::kIndicatorBusy, app::kIndicatorReceived},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder drops the colours, timer calls and lines of the previous case. The links
        // are set again so that the engine reports to the fresh state.
        rec = apptest::Recorder();
        app::SetEngineLinks(rec.Links());
        if (c.input) rec.inputs.push_back(*c.input);
        app::ModbusTick();
        EXPECT_EQ(rec.colors, c.colors);
        EXPECT_EQ(rec.timer, (std::vector<bool>{false, true}));
        EXPECT_EQ(rec.lines.size(), c.lines);
        // Only the valid request, the one case with two log lines, may cause a write.
        EXPECT_TRUE(rec.writes.empty() || c.lines == 2);
    }
    rec = apptest::Recorder();
    app::SetEngineLinks(rec.Links());
    // Repeats the line error to check the text: the stored bytes are logged as input, with no
    // checksum complaint although two bytes cannot form a valid frame.
    rec.inputs.push_back({{0x50, 0x04}, true});
    app::ModbusTick();
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"Длина=02 IN: 50 04 "}));
}

// Checks the order across timer, indicator, port and log, which the separate lists of the recorder
// cannot show. The input is logged before the reply is written, and the reply only after it. The
// idle and ignored colours come after the timer is back on.
TEST_F(EngineTest, TickStepsRunInTheirOrder) {
    struct Case {
        const char* name;
        std::optional<Bytes> input;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"nothing arrived",
         std::nullopt,
         {"timer off", "colour ffffff", "read", "timer on", "colour ff0000"}},
        {"a frame starting with 16",
         WithCrc({0x16, 0x04, 0x00, 0x00, 0x00, 0x03}),
         {"timer off", "colour ffffff", "read", "colour 008000", "timer on", "colour 0000ff"}},
        {"a request",
         Bytes{0x50, 0x04, 0x00, 0x00, 0x00, 0x03, 0xbd, 0x8a},
         {"timer off", "colour ffffff", "read", "colour 008000", "log Длина=08 IN:", "write 11",
          "log Длина=11 OUT:", "timer on"}},
        {"a wrong checksum",
         Bytes{0x50, 0x04, 0x00, 0x00, 0x00, 0x03, 0xbd, 0x8b},
         {"timer off", "colour ffffff", "read", "colour 008000", "log Длина=08 IN:", "log Длина=08 Ошибка",
          "timer on"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec = apptest::Recorder();
        app::SetEngineLinks(rec.Links());
        if (c.input) rec.inputs.push_back({*c.input, false});
        app::ModbusTick();
        EXPECT_EQ(rec.events, c.events);
    }
}

TEST_F(EngineTest, TimerIsOnAgainWhenTheTickThrows) {
    // Makes the log append throw in the middle of the tick. The exception must reach the caller,
    // yet the timer must be on again, or polling would stop for good.
    rec.throwOnAppend = true;
    rec.inputs.push_back({{0x50, 0x04, 0x00, 0x00, 0x00, 0x03, 0xbd, 0x8a}, false});
    EXPECT_THROW(app::ModbusTick(), std::runtime_error);
    EXPECT_EQ(rec.timer, (std::vector<bool>{false, true}));
}

TEST_F(EngineTest, ShortWriteIsNotLogged) {
    // The port takes 3 of the 11 reply bytes. The reply was attempted, so Tick returns it, but
    // only the input line may be in the log.
    rec.shortWrite = 3;
    const auto reply = Tick({0x50, 0x04, 0x00, 0x00, 0x00, 0x03, 0xbd, 0x8a});
    ASSERT_TRUE(reply);
    ASSERT_EQ(rec.lines.size(), 1u);
    EXPECT_EQ(rec.lines[0].find("Длина=08 IN: "), 0u);
}

TEST_F(EngineTest, ReplyToFunction05CarriesNoStaleBytes) {
    // A long reply leaves bytes in the reply buffer; a short echo afterwards must not send them.
    Tick(WithCrc({0x50, 0x04, 0x00, 0x03, 0x00, 0x2a}));
    // Five bytes with the checksum, shorter than the usual eight. An echo of fixed length would
    // send three bytes left from the previous reply, which at 42 registers is 3 + 84 + 2 = 89
    // bytes when complete.
    const Bytes shortEcho = WithCrc({0x50, 0x05, 0x00});
    const auto reply = Tick(shortEcho);
    ASSERT_TRUE(reply);
    EXPECT_EQ(Hex(*reply), Hex(shortEcho));
}

TEST_F(EngineTest, LogFollowsTheSwitchAndClearsAfterAThousandLines) {
    app::EnableProt = 0;
    Tick({0x50, 0x04, 0x00, 0x00, 0x00, 0x03, 0xbd, 0x8a});
    EXPECT_TRUE(rec.lines.empty());
    EXPECT_EQ(app::LogLineCount, 0);

    app::EnableProt = 1;
    const Bytes frame = {1, 2, 3};
    // ProtocolLog does not check the frame, so three arbitrary bytes will do. Exactly 1000 lines
    // are kept without a clear.
    for (int i = 0; i < 1000; ++i) app::ProtocolLog("IN: ", frame.data(), 3);
    EXPECT_EQ(rec.lines.size(), 1000u);
    EXPECT_EQ(rec.clears, 0);
    app::ProtocolLog("IN: ", frame.data(), 3);  // the 1001st line empties the log, itself included
    EXPECT_EQ(rec.clears, 1);
    EXPECT_TRUE(rec.lines.empty());
    EXPECT_EQ(app::LogLineCount, 0);
    app::ProtocolLog("IN: ", frame.data(), 3);
    EXPECT_EQ(rec.lines.size(), 1u);
}

// What happened to the port is logged also while frames are not, and counts toward the clearing.
TEST_F(EngineTest, EventLinesAreWrittenWithFrameLoggingOff) {
    app::EnableProt = 0;
    app::LogEvent("Порт закрыт");
    // An event is written as given, without the length prefix of frame lines.
    EXPECT_EQ(rec.lines, std::vector<std::string>{"Порт закрыт"});
    EXPECT_EQ(app::LogLineCount, 1);
    app::EnableProt = 1;
    const Bytes frame = {1, 2, 3};
    // One event and 999 frames make 1000 lines, the most the log holds, so nothing is cleared yet.
    for (int i = 0; i < 999; ++i) app::ProtocolLog("IN: ", frame.data(), 3);
    EXPECT_EQ(rec.clears, 0);
    app::LogEvent("Порт закрыт");  // the 1001st line
    EXPECT_EQ(rec.clears, 1);
    EXPECT_TRUE(rec.lines.empty());
}

TEST_F(EngineTest, LongFramesAreLoggedWhole) {
    Bytes frame(500);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i);
    const std::string line = app::FormatProtocolLine("Ошибка контрольной суммы IN: ", frame.data(), 500);
    EXPECT_EQ(line, "Длина=500 Ошибка контрольной суммы IN: " + Hex(frame));
    // A byte takes three characters, two digits and a space, so 500 bytes need 1500 before the
    // prefix is counted.
    EXPECT_GT(line.size(), 1500u);
}

TEST(SwapWordBytes, SwapsTheBytesOfEveryWord) {
    const float level = 679.8f;  // 0x4429F333, in memory 33 f3 29 44
    auto out = app::SwapWordBytes(&level, 4);
    EXPECT_EQ(Hex(Bytes(out.begin(), out.begin() + 4)), "f3 33 44 29 ");
    // -100 is 0xFF9C, stored in memory as 9c ff on a little-endian machine.
    const std::int16_t temp = -100;
    out = app::SwapWordBytes(&temp, 2);
    EXPECT_EQ(Hex(Bytes(out.begin(), out.begin() + 2)), "ff 9c ");

    std::uint8_t big[120];
    for (int i = 0; i < 120; ++i) big[i] = static_cast<std::uint8_t>(i);
    out = app::SwapWordBytes(big, 120);  // at most 100 bytes
    // Bytes 98 and 99 form the last pair inside the limit and must still be swapped.
    EXPECT_EQ(out[98], 99);
    EXPECT_EQ(out[99], 98);
    out = app::SwapWordBytes(big, 3);  // an odd last byte stays
    // The fourth byte is 00 from the result, not the 03 that follows in `big`, so nothing past the
    // given length is copied.
    EXPECT_EQ(Hex(Bytes(out.begin(), out.begin() + 4)), "01 00 02 00 ");
}

TEST(BuildException, ClearsTheWholeReplyBuffer) {
    app::ResetModuleState();
    app::AddrSlave = 0x1F0;  // only the low byte goes out
    // A non-zero fill makes a byte that was not cleared visible in the loop below.
    std::memset(app::TxBuffer, 0xAA, sizeof(app::TxBuffer));
    ASSERT_EQ(app::BuildException(0x04), 5);
    // 0x1F0 goes out as F0, and the checksum is computed over that cut address.
    EXPECT_EQ(Hex(Bytes(app::TxBuffer, app::TxBuffer + 5)), Hex(WithCrc({0xF0, 0x84, 0x03})));
    for (int i = 5; i < app::kFrameBufferSize; ++i) ASSERT_EQ(app::TxBuffer[i], 0) << i;
    // This test has no fixture, so it must itself put back the changed address and buffer for the
    // tests that follow.
    app::ResetModuleState();
}

}  // namespace
