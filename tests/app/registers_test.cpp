// The function 04 register map: the order of its checks, every block and header, and the register
// encodings, read straight from ReadInputRegisters.
#include "app/registers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "app/engine.h"
#include "app/state.h"
#include "tests/app/app_test_support.h"

namespace {

using apptest::Bytes;
using apptest::Hex;
using apptest::WithCrc;

// Builds requests by hand, passes them straight to ReadInputRegisters and compares the reply left
// in TxBuffer, so no port or engine loop takes part. The fixture fills a few positions of the
// global channel table, which the enumerators here index from zero, and a test then alters a
// record before reading it back. Read selects the channel through the global ProtocolChannel,
// Registers checks the frame and splits it into words, and FloatAt joins two words into a float.
// These globals carry over from one read to the next, so the order of changes and reads inside a
// test matters.
enum Channel { kProbe = 0, kPressure = 1, kGas = 2, kUnapplied = 3, kOffline = 4, kWindowed = 5 };

class RegisterMapTest : public ::testing::Test {
protected:
    // Sets up one channel for each situation the checks tell apart: a probe, a pressure group, a
    // gas group, an unapplied type, an offline probe and a second pressure group for the window
    // test. The reset comes first because it would otherwise undo the records made here.
    void SetUp() override {
        app::ResetModuleState();
        Make(kProbe, app::ctPPP, 1);
        app::TChannelRec& p = app::Channels[kProbe];
        p.PPP = app::DefaultPPP();
        p.DTCount = 21;
        p.DPCount = 5;
        // The loops fill the arrays to their full size, whatever the stored counts say. A test can
        // then lower a count and show that absence follows from the count, since the record beyond
        // it still holds default values.
        for (int i = 0; i < app::kMaxDT; ++i) p.DT[i] = app::DefaultDT(i);
        for (int i = 0; i < app::kMaxDP; ++i) p.DP[i] = app::DefaultDP(i);
        Make(kPressure, app::ctDDGroup, 1);
        app::Channels[kPressure].DDCount = 9;
        for (int i = 0; i < app::kMaxDD; ++i) app::Channels[kPressure].DD[i] = app::DefaultDD(i);
        Make(kGas, app::ctDZOGroup, 1);
        app::Channels[kGas].DZOCount = 5;
        for (int i = 0; i < app::kMaxDZO; ++i) app::Channels[kGas].DZO[i] = app::DefaultDZO(i);
        Make(kUnapplied, app::ctNew, 1);
        Make(kOffline, app::ctPPP, 0);
        Make(kWindowed, app::ctDDGroup, 1);
    }

    // Sets just the identity, type and connection of a record; sensor counts and data are left to
    // the caller. Number counts from 1 while Index equals the zero-based position, so kGas gets
    // Number 3 and Index 2.
    static void Make(int pos, app::TChannelType type, int connected) {
        app::TChannelRec& r = app::Channels[pos];
        r.Number = pos + 1;
        r.Index = pos;
        r.ChannelType = type;
        r.Connected = connected;
    }

    // The reply to start/count on `channel`; empty for no reply.
    static Bytes Read(int channel, int start, int count) {
        // Selected anew for each read, because a start inside a channel window changes this global
        // during the call and the next read would otherwise inherit that channel.
        app::ProtocolChannel = channel;
        // Start and count travel as 16-bit words, high byte first, and the masks keep the two's
        // complement of negative values: -3 goes out as ff fd.
        const Bytes req =
            WithCrc({0x50, 0x04, static_cast<std::uint8_t>((start >> 8) & 0xFF),
                     static_cast<std::uint8_t>(start & 0xFF), static_cast<std::uint8_t>((count >> 8) & 0xFF),
                     static_cast<std::uint8_t>(count & 0xFF)});
        const int n = app::ReadInputRegisters(req.data());
        // Copies the reply out, because the next read reuses the same buffer and some tests
        // compare two replies. A length of 0 gives the empty result that stands for no reply.
        return Bytes(app::TxBuffer, app::TxBuffer + n);
    }

    // Registers of a data reply (checks frame, byte count and CRC).
    static std::vector<unsigned> Registers(const Bytes& reply) {
        // Five bytes are the smallest frame: address, function, byte count and two CRC bytes. The
        // check does not stop the test, so the early return below is what keeps a shorter reply
        // from being indexed. A valid reply to count 0 has exactly five bytes and yields no
        // registers.
        EXPECT_GE(reply.size(), 5u);
        if (reply.size() < 5) return {};
        EXPECT_EQ(reply[1], 0x04);
        EXPECT_EQ(reply[2], reply.size() - 5);
        EXPECT_EQ(Hex(WithCrc(Bytes(reply.begin(), reply.end() - 2))), Hex(reply));
        std::vector<unsigned> regs;
        // Data begins after the three header bytes and ends before the two CRC bytes; the high
        // byte of a register comes first.
        for (std::size_t i = 3; i + 1 < reply.size() - 2; i += 2)
            regs.push_back(reply[i] << 8 | reply[i + 1]);
        return regs;
    }

    // The low half of a float is in the first register, the high half in the second. The words
    // f333 and 4429 make 0x4429f333, which is 679.8.
    static float FloatAt(const std::vector<unsigned>& regs, std::size_t i) {
        return std::bit_cast<float>(static_cast<std::uint32_t>(regs[i] | regs[i + 1] << 16));
    }
};

// Exception is a five-byte error reply, None means that nothing is sent, and Data is a normal
// reply, or the absent-section reply when the register count is -1. A master sees None as a
// timeout, so the first two are not interchangeable.
enum class Outcome { Exception, None, Data };

struct CheckCase {
    const char* name;
    int channel;
    int start;
    int count;
    Outcome outcome;
    int registers;  // for Data; -1: the absent-section reply
};

// A request with a negative count meets the checks like any other: the ДП bank's count check
// rejects start 259, count -1 with exception 03 under this slave's own address.
TEST_F(RegisterMapTest, NegativeCountIsCheckedBeforeTheBanks) {
    app::AddrSlave = 0xC7;
    app::ProtocolChannel = kProbe;
    // Built by hand because Read puts address 0x50 into its requests. Bytes 01 03 are start 259
    // and ff ff is count -1.
    const Bytes req = WithCrc({0xc7, 0x04, 0x01, 0x03, 0xff, 0xff});
    const int n = app::ReadInputRegisters(req.data());
    EXPECT_EQ(Hex(Bytes(app::TxBuffer, app::TxBuffer + n)), "c7 84 03 e3 3c ");
}

TEST_F(RegisterMapTest, ChecksApplyInTheirOrder) {
    // Neighbouring rows pin which check wins. Start 215 with count 42 ends past 256 and raises the
    // exception, while the same start with count 3 passes that limit and gets silence because no
    // block begins there. Likewise, count -1 from start 3 fails the multiple-of-3 check, but -3
    // passes it and ends without a reply.
    const std::vector<CheckCase> cases = {
        {"header", kProbe, 0, 3, Outcome::Data, 3},
        {"header with count 4", kProbe, 0, 4, Outcome::Exception, 0},
        {"header of a channel not connected", kOffline, 0, 3, Outcome::Exception, 0},
        {"sections of a channel not connected", kOffline, 400, 1, Outcome::Exception, 0},
        {"header of an unapplied channel", kUnapplied, 0, 3, Outcome::Data, 3},
        {"probe block of an unapplied channel", kUnapplied, 3, 3, Outcome::None, 0},
        {"ДТ header", kProbe, 128, 3, Outcome::Data, 3},
        {"ДТ header of a pressure group", kPressure, 128, 3, Outcome::Exception, 0},
        {"ДП header", kProbe, 256, 3, Outcome::Data, 3},
        {"ДП header with count 6", kProbe, 256, 6, Outcome::Exception, 0},
        {"ДП header of a gas group", kGas, 256, 3, Outcome::Exception, 0},
        {"start 1", kProbe, 1, 3, Outcome::Exception, 0},
        {"negative start", kProbe, -3, 3, Outcome::Exception, 0},
        {"count above 42", kProbe, 3, 45, Outcome::Exception, 0},
        {"14 groups", kProbe, 3, 42, Outcome::Data, 42},
        {"count not a multiple of 3", kProbe, 3, 4, Outcome::Exception, 0},
        {"start inside a group", kProbe, 5, 3, Outcome::Data, 3},
        {"ДУТ group reaches register 50", kProbe, 47, 3, Outcome::Data, 3},
        {"probe block overrun", kProbe, 48, 3, Outcome::Exception, 0},
        {"between probe and ДТ blocks", kProbe, 60, 3, Outcome::None, 0},
        {"start 129", kProbe, 129, 3, Outcome::None, 0},
        {"ДТ bank", kProbe, 131, 42, Outcome::Data, 42},
        {"ДТ overrun", kProbe, 191, 6, Outcome::Exception, 0},
        {"ДТ group 193", kProbe, 192, 0, Outcome::None, 0},
        {"heights any count", kProbe, 194, 4, Outcome::Data, 4},
        {"heights to 256", kProbe, 214, 42, Outcome::Data, 42},
        {"heights overrun", kProbe, 215, 42, Outcome::Exception, 0},
        {"after the heights", kProbe, 215, 3, Outcome::None, 0},
        {"ДП bank 1 to 294", kProbe, 259, 36, Outcome::Data, 36},
        {"ДП bank 1 overrun", kProbe, 259, 39, Outcome::Exception, 0},
        {"ДП count not a multiple of 3", kProbe, 260, 4, Outcome::Exception, 0},
        {"start 257", kProbe, 257, 3, Outcome::None, 0},
        {"ДП bank 2", kProbe, 280, 15, Outcome::Data, 15},
        {"ДП bank 2 from 292 has no overrun limit", kProbe, 292, 42, Outcome::Data, 42},
        {"start 293", kProbe, 293, 3, Outcome::None, 0},
        {"start 296", kProbe, 296, 3, Outcome::Exception, 0},
        {"ДД group to register 30", kPressure, 27, 3, Outcome::Data, 3},
        {"ДД group overrun", kPressure, 27, 6, Outcome::Exception, 0},
        {"ДД group past its sensors", kPressure, 30, 18, Outcome::Data, 18},
        {"ДД group heights", kPressure, 194, 42, Outcome::Data, 42},
        {"ДЗО group to register 18", kGas, 15, 3, Outcome::Data, 3},
        {"ДЗО group overrun", kGas, 15, 6, Outcome::Exception, 0},
        {"sections", kProbe, 400, 8, Outcome::Data, 8},
        {"sections of a pressure group", kPressure, 404, 1, Outcome::Data, 1},
        {"absent section", kProbe, 407, 1, Outcome::Data, -1},
        {"count 0", kProbe, 3, 0, Outcome::Data, 0},
        {"negative count on a bank", kProbe, 3, -3, Outcome::None, 0},
        {"negative count on the heights", kProbe, 194, -1, Outcome::None, 0},
        {"negative count on the sections", kProbe, 400, -1, Outcome::None, 0},
        {"negative count on the header", kProbe, 0, -3, Outcome::Exception, 0},
        {"negative count on a channel not connected", kOffline, 3, -3, Outcome::Exception, 0},
        {"negative count after the map", kProbe, 296, -3, Outcome::Exception, 0},
        {"negative count not a multiple of 3", kProbe, 3, -1, Outcome::Exception, 0},
        {"negative count on the ДП bank, not a multiple of 3", kProbe, 259, -1, Outcome::Exception, 0},
        {"negative count between the blocks", kProbe, 60, -3, Outcome::None, 0},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes reply = Read(c.channel, c.start, c.count);
        switch (c.outcome) {
            case Outcome::Exception:
                // Address 0x50, function 04 with its top bit set, exception code 03, then the CRC.
                // Rows marked Exception therefore accept no other exception code.
                EXPECT_EQ(Hex(reply), "50 84 03 52 d0 ");
                break;
            case Outcome::None:
                EXPECT_TRUE(reply.empty()) << Hex(reply);
                break;
            case Outcome::Data:
                if (c.registers < 0) {
                    EXPECT_EQ(Hex(reply), "50 84 84 12 b2 ");  // the section's own reply
                } else {
                    EXPECT_EQ(Registers(reply).size(), static_cast<std::size_t>(c.registers)) << Hex(reply);
                }
                break;
        }
    }
}

TEST_F(RegisterMapTest, HeadersDescribeTheServedChannel) {
    app::TChannelRec& p = app::Channels[kProbe];
    // The second register has one bit per value in use and the high byte of the third is their
    // number: 0x1fff is 13 bits and 0x0d is 13.
    EXPECT_EQ(Hex(Read(kProbe, 0, 3)), "50 04 06 00 00 1f ff 0d 00 a2 74 ");
    p.PPP.Values[app::pvMass].State = app::StatusOff;
    p.PPP.DUTState = app::StatusOff;
    // Switching off the mass clears bit 1 and switching off the ДУТ clears bit 12, so 0x1fff
    // becomes 0x0ffd. The number in the third register stays 13, as it does not depend on the
    // states.
    EXPECT_EQ(Registers(Read(kProbe, 0, 3)), (std::vector<unsigned>{0x0000, 0x0ffd, 0x0d00}));
    p.PPP.Reserved2[0] = 1;  // the ДУТ state is tested as a 32-bit word
    EXPECT_EQ(Registers(Read(kProbe, 0, 3))[1], 0x1ffdu);

    // Twenty-one flags do not fit one register: sixteen fill the second, and the other five are
    // the 0x1f in the low byte of the third, under the count 0x15.
    EXPECT_EQ(Registers(Read(kProbe, 128, 3)), (std::vector<unsigned>{0x0000, 0xffff, 0x151f}));
    p.DTCount = 100;  // a stored count beyond the array is served as 21
    EXPECT_EQ(Registers(Read(kProbe, 128, 3)), (std::vector<unsigned>{0x0000, 0xffff, 0x151f}));
    // A negative count is served as zero sensors, which clears the flags as well as the count.
    p.DTCount = -4;
    EXPECT_EQ(Registers(Read(kProbe, 128, 3)), (std::vector<unsigned>{0x0000, 0x0000, 0x0000}));

    p.PPP.Product = 7;
    p.DP[1].State = app::StatusOff;
    // Bit 1 of the five flags is cleared for the sensor switched off, giving 0x1d, while the count
    // stays 5. The low byte of the third register carries the product, here 7.
    EXPECT_EQ(Registers(Read(kProbe, 256, 3)), (std::vector<unsigned>{0x0000, 0x001d, 0x0507}));

    app::Channels[kPressure].DD[3].State = app::StatusOff;
    EXPECT_EQ(Registers(Read(kPressure, 0, 3)), (std::vector<unsigned>{0x0101, 0x01f7, 0x0900}));
    app::Channels[kGas].DZOCount = 2;
    EXPECT_EQ(Registers(Read(kGas, 0, 3)), (std::vector<unsigned>{0x0202, 0x0003, 0x0200}));
    // The first register holds the channel type in its high byte and the zero-based position in
    // its low byte. The unapplied type shows as 0xff, and with no sensors to describe the other
    // two registers are zero.
    EXPECT_EQ(Registers(Read(kUnapplied, 0, 3)), (std::vector<unsigned>{0xff03, 0x0000, 0x0000}));
}

TEST_F(RegisterMapTest, ChannelWindowSelectsTheChannel) {
    struct Case {
        int start;
        int channel;
        bool data;
    };
    // A window start holds the channel as (start >> 9) - 2 and the register in the low nine bits.
    // 0x0603 gives 3 - 2 = channel 1, register 3; 0x7e00 gives 63 - 2 = channel 61, which SetUp
    // does not connect, so the request fails.
    for (const Case& c : std::vector<Case>{{0x0600, 1, true},
                                           {0x0400, 0, true},
                                           {0x0603, 1, true},
                                           {0x0e00 + 400, kWindowed, true},
                                           {0x0a00, kUnapplied, true},
                                           {0x0e00 + 128, kWindowed, false},
                                           {0x7e00, 61, false}}) {
        SCOPED_TRACE(c.start);
        const Bytes reply = Read(kProbe, c.start, 3);
        EXPECT_EQ(app::ProtocolChannel, c.channel);
        if (c.data) {
            EXPECT_EQ(reply[1], 0x04) << Hex(reply);
        } else {
            EXPECT_EQ(Hex(reply), "50 84 03 52 d0 ");  // the switch stays although the request fails
        }
    }
    EXPECT_EQ(Registers(Read(kProbe, 0x0600, 3))[0], 0x0101u);
    // The start must be treated as signed. Taken as unsigned, 0x8000 would give 64 - 2 and select
    // channel 62.
    Read(kProbe, static_cast<std::int16_t>(0x8000), 3);  // negative: no window
    EXPECT_EQ(app::ProtocolChannel, kProbe);
}

TEST_F(RegisterMapTest, ProbeBlockEncodesEveryGroup) {
    app::TChannelRec& p = app::Channels[kProbe];
    EXPECT_EQ(Hex(Read(kProbe, 3, 3)), "50 04 06 f3 33 44 29 00 00 44 ff ");
    // A start inside a group is rounded down to the group's first register: (4 - 3) / 3 is 0, so
    // the reply begins at register 3 again.
    EXPECT_EQ(Read(kProbe, 4, 3), Read(kProbe, 3, 3));

    app::SetFactoryNumber(p.PPP, "12345");
    // One more than fits a byte, to show that the product is cut to its low byte: 0x103 is served
    // as 03 beside version 0x63.
    p.PPP.Product = 0x103;
    p.PPP.Version = 99;
    p.PPP.Offset = -2;
    p.PPP.Values[app::pvMaxVolume].State = 0x80;
    p.PPP.DUTState = 0x08;
    const std::vector<unsigned> regs = Registers(Read(kProbe, 3, 42));
    ASSERT_EQ(regs.size(), 42u);
    const float defaults[11] = {679.8f,  1206.44f, 1504.45f, 0.7684f, -19.23f, 25.0f,
                                0.7578f, 18.3f,    0.0248f,  -28.9f,  258.2f};
    // The first eleven groups share one layout, a float in two registers and then its state. The
    // factory number, the product with version and offset, and the maximum volume follow in the
    // last three groups.
    for (int g = 0; g < 11; ++g) {
        EXPECT_EQ(FloatAt(regs, 3 * g), defaults[g]) << g;
        EXPECT_EQ(regs[3 * g + 2], 0u);
    }
    // In each register the earlier character is in the low byte, so "12" reads as 0x3231. The
    // fifth character has no partner, which leaves a zero high byte.
    EXPECT_EQ(regs[33], 0x3231u);  // factory number bytes 32 31 34 33 00 35
    EXPECT_EQ(regs[34], 0x3433u);
    EXPECT_EQ(regs[35], 0x0035u);
    EXPECT_EQ(regs[36], 0x0363u);  // product low byte, version
    EXPECT_EQ(regs[37], 0xfffeu);  // offset
    EXPECT_EQ(regs[38], 0u);
    EXPECT_EQ(FloatAt(regs, 39), 29780.0f);
    EXPECT_EQ(regs[41], 0x0080u);
    EXPECT_EQ(Registers(Read(kProbe, 45, 3)), (std::vector<unsigned>{239, 0xff9c, 0x0008}));
    EXPECT_EQ(Registers(Read(kProbe, 47, 3)), Registers(Read(kProbe, 45, 3)));
}

TEST_F(RegisterMapTest, SensorBlocksServePresentAndAbsentSensors) {
    app::TChannelRec& p = app::Channels[kProbe];
    p.DTCount = 2;
    p.DT[1].Temperature = -5.5f;
    p.DT[1].State = 0x08;
    p.DT[1].Height = -300;
    std::vector<unsigned> regs = Registers(Read(kProbe, 131, 9));
    EXPECT_EQ(FloatAt(regs, 0), 18.34f);
    EXPECT_EQ(FloatAt(regs, 3), -5.5f);
    EXPECT_EQ(regs[5], 0x0008u);
    EXPECT_EQ(FloatAt(regs, 6), 0.0f);  // sensor 3 is absent
    EXPECT_EQ(regs[8], 0x0040u);
    // Heights are signed 16-bit words, one per sensor: -300 is 0xfed4. The absent third sensor
    // gives 0, not the 25 still stored in its record.
    EXPECT_EQ(Registers(Read(kProbe, 194, 3)), (std::vector<unsigned>{25, 0xfed4, 0}));

    p.DPCount = 1;
    regs = Registers(Read(kProbe, 259, 6));
    EXPECT_EQ(FloatAt(regs, 0), 0.7655f);
    EXPECT_EQ(regs[2], 0x0500u);  // tenths digit of 35.6 mm, state 0
    EXPECT_EQ(FloatAt(regs, 3), 0.0f);
    EXPECT_EQ(regs[5], 0x0040u);
    // The second bank orders its group differently: whole millimetres come first and the float
    // takes the next two registers. An absent sensor reads as zeros here, with no 0x0040 mark as
    // in the first bank.
    regs = Registers(Read(kProbe, 280, 6));
    EXPECT_EQ(regs[0], 35u);
    EXPECT_EQ(FloatAt(regs, 1), 24.0f);
    EXPECT_EQ(regs[3], 0u);
    EXPECT_EQ(FloatAt(regs, 4), 0.0f);

    app::Channels[kPressure].DDCount = 1;
    regs = Registers(Read(kPressure, 3, 6));
    EXPECT_EQ(FloatAt(regs, 0), 24.4f);
    EXPECT_EQ(regs[2], 0u);
    EXPECT_EQ(FloatAt(regs, 3), 0.0f);
    EXPECT_EQ(regs[5], 0x0040u);
}

TEST_F(RegisterMapTest, DensityHeightDigitsAndWholeMillimetres) {
    struct Case {
        float height;
        unsigned digitRegister;  // register 3 of bank 1 with state 0
        unsigned millimetres;    // register 1 of bank 2
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The digit is cut off, not rounded: 35.6 is stored as a float slightly below that value, so
    // its tenths come out as 5. The sign is kept, so -2.3 gives -2, or 0xfe in the high byte and
    // 0xfffe as millimetres. Large heights wrap to 16 bits, while 1e30, NaN and infinity give zero
    // in both registers.
    for (const Case& c : std::vector<Case>{{2.3f, 0x0200, 2},
                                           {35.6f, 0x0500, 35},
                                           {-2.3f, 0xfe00, 0xfffe},
                                           {70000.7f, 0x0700, 70000 & 0xffff},
                                           {1e30f, 0x0000, 0},
                                           {nan, 0x0000, 0},
                                           {-inf, 0x0000, 0}}) {
        SCOPED_TRACE(c.height);
        app::Channels[kProbe].DP[0].Height = c.height;
        EXPECT_EQ(Registers(Read(kProbe, 259, 3))[2], c.digitRegister);
        EXPECT_EQ(Registers(Read(kProbe, 280, 3))[0], c.millimetres);
    }
}

TEST_F(RegisterMapTest, GasSensorFlags) {
    struct Case {
        float concentration;
        std::uint8_t kind;
        unsigned flags;
    };
    // The rows sit on both sides of the limits: 0x10 starts at 20 and 0x20 at 40, while 100.5
    // gives 0x30. Kind 1 adds 0x02, so 39.9 of that kind gives 0x12, and with state 0x04 the
    // register is 0x1204.
    for (const Case& c : std::vector<Case>{{19.9f, 0, 0x00},
                                           {20.0f, 0, 0x10},
                                           {39.9f, 1, 0x12},
                                           {40.0f, 0, 0x20},
                                           {99.9f, 0, 0x20},
                                           {100.0f, 1, 0x02},
                                           {100.5f, 0, 0x30},
                                           {-1.0f, 0, 0x00}}) {
        SCOPED_TRACE(c.concentration);
        app::TDZORec& s = app::Channels[kGas].DZO[2];
        s.Concentration = c.concentration;
        s.Kind = c.kind;
        s.State = 0x04;
        // Groups of three registers start at 3, so the sensor at index 2 begins at 3 + 2 * 3 = 9.
        const std::vector<unsigned> regs = Registers(Read(kGas, 9, 3));
        EXPECT_EQ(FloatAt(regs, 0), c.concentration);
        EXPECT_EQ(regs[2], c.flags << 8 | 0x04);
    }
}

TEST_F(RegisterMapTest, ControlOutputSections) {
    app::Sections[1] = {1, 0x81};
    // A section register has the section index in its high byte and the stored value in its low
    // byte: index 1 with 0x81 reads as 0x0181.
    EXPECT_EQ(Registers(Read(kProbe, 401, 2)), (std::vector<unsigned>{0x0181, 0x0203}));
    // Eight registers from 401 would run past the last section at 407, which raises exception 02
    // instead of the 03 used by the other blocks.
    EXPECT_EQ(Hex(Read(kProbe, 401, 8)), Hex(WithCrc({0x50, 0x84, 0x02})));
    EXPECT_EQ(Hex(Read(kProbe, 405, 1)), "50 84 84 12 b2 ");
    EXPECT_EQ(Registers(Read(kProbe, 404, 3)),
              (std::vector<unsigned>{0x0405, 0x0506, 0x0607}));  // only the first is tested
    // A zero here marks the section as absent; its value 0x81 is still stored but is no longer
    // served.
    app::Sections[1].NalSec = 0;
    EXPECT_EQ(Hex(Read(kProbe, 401, 1)), "50 84 84 12 b2 ");
}

}  // namespace
