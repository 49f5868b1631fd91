/*
 * Answers Modbus function 4 (read input registers) from the emulated channel records.
 * ReadInputRegisters picks the channel, checks the range asked for and hands it to a header or
 * bank builder, which writes the reply into the shared TxBuffer. The bank builders return the
 * length without CRC, and AppendCrc then adds the two CRC bytes; a length of 0 passes through and
 * means no reply. The channel chosen by one request stays in ProtocolChannel for later ones.
 */
#include "app/registers.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "app/crc.h"
#include "app/engine.h"
#include "app/state.h"

namespace app {
namespace {

constexpr std::uint8_t kReadInput = 0x04;
// The most registers one bank read may ask for: 14 groups of three, giving 3 + 84 + 2 = 89 bytes
// with the CRC.
constexpr int kMaxCount = 42;

// Register bank writer over TxBuffer.
class Reply {
public:
    // Writes into TxBuffer at once, so builders create a Reply only after the checks that can
    // still refuse. Byte 2 waits for Finish, which is why data starts at position 3.
    Reply() {
        TxBuffer[0] = static_cast<std::uint8_t>(AddrSlave & 0xFF);
        TxBuffer[1] = kReadInput;
    }
    void Word(unsigned value) {
        // A word that does not fit is dropped whole; Finish counts what was written, so the byte
        // count still matches the data.
        if (pos_ + 2 > kFrameBufferSize) return;
        TxBuffer[pos_] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
        TxBuffer[pos_ + 1] = static_cast<std::uint8_t>(value & 0xFF);
        pos_ += 2;
    }
    // A float as two registers, the low 16-bit word first, each word big-endian.
    void Float(float value) {
        // 1.0f is 0x3F800000, so the registers are 0x0000 then 0x3F80 and the bytes sent are 00 00
        // 3F 80.
        const auto bits = std::bit_cast<std::uint32_t>(value);
        Word(bits & 0xFFFF);
        Word(bits >> 16);
    }
    // Closes the reply: byte count from the registers written; returns the length without CRC.
    int Finish() {
        // Must come after the last word: three registers leave pos_ at 9, so the byte count is 6.
        TxBuffer[2] = static_cast<std::uint8_t>((pos_ - 3) & 0xFF);
        return pos_;
    }

private:
    int pos_ = 3;
};

unsigned Low16(std::int32_t v) {
    return static_cast<std::uint32_t>(v) & 0xFFFF;
}

// First item and item count of a block served in groups of three registers.
struct Groups {
    int first;
    int count;
};

Groups GroupsOf(int base, int start, int count) {
    // The three registers at `base` belong to the header, hence the -1: with base 128, start 134
    // and count 6 give first 1 and count 2. Division truncates, so a start inside a group selects
    // that whole group.
    return {(start - base) / 3 - 1, count / 3};
}

// Negative counts give no items and no reply.
bool NoItems(int items) {
    return items < 0;
}

int AppendCrc(int length) {
    // Passes a builder's 0 on as "no reply" and leaves the buffer alone when the CRC would not
    // fit.
    if (length <= 0 || length + 2 > kFrameBufferSize) return 0;
    const std::uint16_t crc = ModbusCRC16(TxBuffer, length);
    // The CRC goes low byte first, unlike the big-endian registers before it.
    TxBuffer[length] = static_cast<std::uint8_t>(crc & 0xFF);
    TxBuffer[length + 1] = static_cast<std::uint8_t>(crc >> 8);
    return length + 2;
}

// Three registers: channel type and channel number, the low 16 mask bits, then the item count with
// a low byte whose meaning the caller chooses.
int Header(const TChannelRec& rec, std::uint32_t mask, unsigned countByte, unsigned lowByte) {
    Reply reply;
    reply.Word((Low16(rec.ChannelType) & 0xFF) << 8 | (Low16(ProtocolChannel) & 0xFF));
    reply.Word(mask & 0xFFFF);
    reply.Word((countByte & 0xFF) << 8 | (lowByte & 0xFF));
    return AppendCrc(reply.Finish());
}

int ChannelHeader(const TChannelRec& rec) {
    std::uint32_t mask = 0;
    unsigned n = 0;
    switch (rec.ChannelType) {
        case ctPPP: {
            n = 13;
            for (int k = 0; k < kValuePairs; ++k) {
                // A set bit means the state differs from StatusOff, so an item that is switched
                // off still counts in `n` but has no bit.
                if (rec.PPP.Values[k].State != StatusOff) mask |= 1u << k;
            }
            std::int32_t dutWord = 0;  // the ДУТ state with the three bytes after it
            // Bit 12 depends on four bytes in memory, so the order of the members after DUTState
            // affects the mask.
            std::memcpy(&dutWord, &rec.PPP.DUTState, sizeof(dutWord));
            if (dutWord != StatusOff) mask |= 1u << 12;
            break;
        }
        case ctDDGroup:
            n = static_cast<unsigned>(DDCountOf(rec));
            for (unsigned i = 0; i < n; ++i) {
                if (rec.DD[i].State != StatusOff) mask |= 1u << i;
            }
            break;
        case ctDZOGroup:
            n = static_cast<unsigned>(DZOCountOf(rec));
            for (unsigned i = 0; i < n; ++i) {
                if (rec.DZO[i].State != StatusOff) mask |= 1u << i;
            }
            break;
        default:
            break;  // a channel not yet applied: no sensors, no mask
    }
    return Header(rec, mask, n, mask >> 16);
}

int DTHeader(const TChannelRec& rec) {
    const int count = DTCountOf(rec);
    // Marks the sensors that exist whatever their state: a count of 7 gives 0x7F. The shift needs
    // a count below 32.
    const std::uint32_t mask = (1u << count) - 1;
    return Header(rec, mask, static_cast<unsigned>(count), mask >> 16);
}

int DPHeader(const TChannelRec& rec) {
    const int count = DPCountOf(rec);
    std::uint32_t mask = 0;
    for (int i = 0; i < count; ++i) {
        if (rec.DP[i].State != StatusOff) mask |= 1u << i;
    }
    // Here the last byte carries the product, not mask bits 16 to 23 as in the other two headers.
    return Header(rec, mask, static_cast<unsigned>(count), Low16(rec.PPP.Product));
}

// Tenths digit of a height in mm: trunc(10 h) - 10 trunc(h) in double precision.
int TenthsDigit(float height) {
    if (!std::isfinite(height)) return 0;
    const double h = height;
    // 12.5 gives 125 - 120 = 5 and -12.5 gives -5; further decimals are cut, not rounded.
    const double d = std::trunc(10.0 * h) - 10.0 * std::trunc(h);  // exact; -9..9
    return static_cast<int>(d);
}

// The whole millimetres of a height as a 16-bit register (values beyond the integer range give 0).
unsigned WholeMillimetres(float height) {
    if (!std::isfinite(height)) return 0;
    const double t = std::trunc(static_cast<double>(height));
    // Converting a double outside the 64-bit range is undefined, so such values stop just short of
    // 2^63. Within it the low 16 bits remain: 70000.4 gives 70000 - 65536 = 4464.
    if (t <= -9.2e18 || t >= 9.2e18) return 0;
    return static_cast<unsigned>(static_cast<std::uint64_t>(static_cast<std::int64_t>(t)) & 0xFFFF);
}

// Kind and concentration band share one byte, sent above the state: a nonzero Kind at 25.0 gives
// 0x12.
unsigned GasFlags(const TDZORec& s) {
    unsigned flags = 0;
    if (s.Kind != 0) flags |= 0x02;
    const float c = s.Concentration;
    if (c >= 20.0f && c < 40.0f) flags |= 0x10;
    if (c >= 40.0f && c < 100.0f) flags |= 0x20;
    if (c > 100.0f) flags |= 0x30;
    return flags;
}

// Each branch writes exactly three words; otherwise the groups after it would shift against the
// registers asked for. Group g starts at register 3 + 3g.
void PPPGroup(Reply& reply, const TPPPParams& ppp, int g) {
    if (g >= 0 && g <= 10) {
        reply.Float(ppp.Values[g].Value);
        reply.Word(Low16(ppp.Values[g].State));
        return;
    }
    const auto* fn = reinterpret_cast<const std::uint8_t*>(ppp.FactoryNumber);
    switch (g) {
        case 11:
            // The number's bytes go out swapped in pairs: fn[1], fn[0], fn[3], fn[2] and so on.
            reply.Word(static_cast<unsigned>(fn[1]) << 8 | fn[0]);
            reply.Word(static_cast<unsigned>(fn[3]) << 8 | fn[2]);
            reply.Word(static_cast<unsigned>(fn[5]) << 8 | fn[4]);
            return;
        case 12:
            reply.Word((Low16(ppp.Product) & 0xFF) << 8 | (Low16(ppp.Version) & 0xFF));
            reply.Word(Low16(ppp.Offset));
            reply.Word(0);
            return;
        case 13:
            reply.Float(ppp.Values[pvMaxVolume].Value);
            reply.Word(Low16(ppp.Values[pvMaxVolume].State));
            return;
        case 14:
            reply.Word(Low16(ppp.DUTLevel));
            reply.Word(Low16(ppp.DUTTemperature));
            reply.Word(ppp.DUTState);
            return;
        default:  // outside the probe block: never reached through the checks
            reply.Word(0);
            reply.Word(0);
            reply.Word(0);
            return;
    }
}

}  // namespace

int BuildChannelBank(int channel, int start, int count) {
    const TChannelRec* rec = ChannelAt(channel);
    if (rec == nullptr) return 0;
    const Groups groups = GroupsOf(0, start, count);
    if (NoItems(groups.count)) return 0;
    // Refused before Reply touches TxBuffer, which also lets the last branch below stand for
    // ctDZOGroup.
    if (rec->ChannelType != ctPPP && rec->ChannelType != ctDDGroup && rec->ChannelType != ctDZOGroup)
        return 0;
    Reply reply;
    for (int i = 0; i < groups.count; ++i) {
        const int g = groups.first + i;
        if (rec->ChannelType == ctPPP) {
            PPPGroup(reply, rec->PPP, g);
        } else if (rec->ChannelType == ctDDGroup) {
            if (g >= 0 && g < DDCountOf(*rec)) {
                reply.Float(rec->DD[g].Pressure);
                reply.Word(Low16(rec->DD[g].State));
            } else {
                // A group without a sensor is still filled, so the reply keeps the length asked
                // for.
                reply.Float(0.0f);
                reply.Word(StatusOff);
            }
        } else {
            if (g >= 0 && g < DZOCountOf(*rec)) {
                const TDZORec& s = rec->DZO[g];
                reply.Float(s.Concentration);
                // Flags 0x12 with state 0x01 make 0x1201.
                reply.Word(((GasFlags(s) << 8) | static_cast<std::uint32_t>(s.State)) & 0xFFFF);
            } else {
                reply.Float(0.0f);
                reply.Word(StatusOff);
            }
        }
    }
    return reply.Finish();
}

int BuildDTBank(int channel, int start, int count) {
    const TChannelRec* rec = ChannelAt(channel);
    if (rec == nullptr) return 0;
    const Groups groups = GroupsOf(128, start, count);
    if (NoItems(groups.count)) return 0;
    Reply reply;
    for (int i = 0; i < groups.count; ++i) {
        const int g = groups.first + i;
        if (g >= 0 && g < DTCountOf(*rec)) {
            reply.Float(rec->DT[g].Temperature);
            reply.Word(Low16(rec->DT[g].State));
        } else {
            reply.Float(0.0f);
            reply.Word(StatusOff);
        }
    }
    return reply.Finish();
}

int BuildDTHeights(int channel, int start, int count) {
    const TChannelRec* rec = ChannelAt(channel);
    if (rec == nullptr || count < 0) return 0;
    Reply reply;
    for (int k = 0; k < count; ++k) {
        // Heights take one register per sensor, not three: 196 is the height of sensor 2, and
        // positions without a sensor read 0.
        const int sensor = start - 194 + k;
        reply.Word(sensor >= 0 && sensor < DTCountOf(*rec) ? Low16(rec->DT[sensor].Height) : 0);
    }
    return reply.Finish();
}

int BuildDPBank1(int channel, int start, int count) {
    const TChannelRec* rec = ChannelAt(channel);
    if (rec == nullptr) return 0;
    const Groups groups = GroupsOf(256, start, count);
    if (NoItems(groups.count)) return 0;
    Reply reply;
    for (int i = 0; i < groups.count; ++i) {
        const int g = groups.first + i;
        if (g >= 0 && g < DPCountOf(*rec)) {
            const TDPRec& s = rec->DP[g];
            reply.Float(s.Density);
            // A height is split over two banks: 1234.5 puts 5 in this high byte and 1234 in
            // BuildDPBank2. A negative digit is sent as a signed byte, so -5 becomes 0xFB.
            const unsigned digit = static_cast<std::uint8_t>(static_cast<std::int8_t>(TenthsDigit(s.Height)));
            reply.Word(digit << 8 | s.State);
        } else {
            reply.Float(0.0f);
            reply.Word(StatusOff);
        }
    }
    return reply.Finish();
}

int BuildDPBank2(int channel, int start, int count) {
    const TChannelRec* rec = ChannelAt(channel);
    if (rec == nullptr) return 0;
    const Groups groups = GroupsOf(277, start, count);
    if (NoItems(groups.count)) return 0;
    Reply reply;
    for (int i = 0; i < groups.count; ++i) {
        const int g = groups.first + i;
        if (g >= 0 && g < DPCountOf(*rec)) {
            // The height comes before the float here, the reverse of the first bank's order.
            reply.Word(WholeMillimetres(rec->DP[g].Height));
            reply.Float(rec->DP[g].Temperature);
        } else {
            reply.Word(0);
            reply.Float(0.0f);
        }
    }
    return reply.Finish();
}

int BuildSectionBank(int start, int count) {
    std::memset(TxBuffer, 0, sizeof(TxBuffer));
    const int a = start - 400;
    TxBuffer[0] = static_cast<std::uint8_t>(AddrSlave & 0xFF);
    if (a < 0 || a >= kSectionCount || count < 0) return 0;
    // A run past the last section is answered with a three-byte exception, function code plus
    // 0x80; the caller adds the CRC. A zero NalSec in the first section asked for does the same
    // with another code.
    if (a + count > kSectionCount) {
        TxBuffer[1] = 0x84;
        TxBuffer[2] = 0x02;
        return 3;
    }
    if (Sections[a].NalSec == 0) {
        TxBuffer[1] = 0x84;
        TxBuffer[2] = 0x84;
        return 3;
    }
    Reply reply;
    for (int k = 0; k < count; ++k) {
        // The section index fills the high byte: section 2 with Sec 5 reads 0x0205.
        reply.Word(static_cast<unsigned>(a + k) << 8 | Sections[a + k].Sec);
    }
    return reply.Finish();
}

int ReadInputRegisters(const std::uint8_t* request) {
    // `request` must hold at least six bytes. Both fields are read as signed, so addresses from
    // 0x8000 up turn negative and end in an exception.
    int start = static_cast<std::int16_t>(static_cast<std::uint16_t>(request[2] << 8 | request[3]));
    const int count = static_cast<std::int16_t>(static_cast<std::uint16_t>(request[4] << 8 | request[5]));

    // Channel window: 512 register numbers per channel from 0x400 on.
    if (start >= 0x400) {
        // 0x683 gives (0x683 >> 9) - 2 = 1 and register 0x83 = 131. The channel is stored before
        // it is checked, and later requests below 0x400 use it.
        ProtocolChannel = (start >> 9) - 2;
        start &= 0x1FF;
    }

    const TChannelRec* rec = ChannelAt(ProtocolChannel);
    if (rec == nullptr || rec->Connected == 0) return BuildException(kReadInput);
    const int channel = ProtocolChannel;
    const int type = rec->ChannelType;
    const int end = start + count;

    // Sections come before the bank rules because their count need not be a multiple of three.
    if (start >= 400 && start <= 407) return AppendCrc(BuildSectionBank(start, count));
    if (start > 295) return BuildException(kReadInput);
    if (start == 0) return count == 3 ? ChannelHeader(*rec) : BuildException(kReadInput);
    if (start == 128) return count == 3 && type == ctPPP ? DTHeader(*rec) : BuildException(kReadInput);
    if (start == 256) return count == 3 && type == ctPPP ? DPHeader(*rec) : BuildException(kReadInput);
    if (start < 3) return BuildException(kReadInput);
    if (count > kMaxCount) return BuildException(kReadInput);
    // Heights from 194 on are exempt, being single registers. A negative multiple of three passes,
    // and the builder then gives no reply.
    if (start < 194 && count % 3 != 0) return BuildException(kReadInput);
    if (type == ctPPP) {
        // `end` is one past the last register: start 12 with count 36 ends at 48 and passes, count
        // 39 ends at 51 and is refused.
        if (start >= 3 && start <= 49 && end > 50) return BuildException(kReadInput);
        if (start >= 128 && start <= 193 && end > 194) return BuildException(kReadInput);
        if (start >= 194 && start <= 255 && end > 256) return BuildException(kReadInput);
    }
    if (type == ctDDGroup && start >= 3 && start <= 27 && end > 30) return BuildException(kReadInput);
    if (type == ctDZOGroup && start >= 3 && start <= 15 && end > 18) return BuildException(kReadInput);
    if (start >= 256 && count % 3 != 0) return BuildException(kReadInput);
    if (start >= 256 && start <= 291 && end > 295) return BuildException(kReadInput);

    // Each range ends at the last start served: 191 is sensor 20 of the DT bank, 271 and 292 are
    // sensor 4 of the two DP banks.
    if (start >= 3 && start <= 47) return AppendCrc(BuildChannelBank(channel, start, count));
    if (start >= 131 && start <= 191) return AppendCrc(BuildDTBank(channel, start, count));
    if (start >= 194 && start <= 214) return AppendCrc(BuildDTHeights(channel, start, count));
    if (start >= 259 && start <= 271) return AppendCrc(BuildDPBank1(channel, start, count));
    if (start >= 280 && start <= 292) return AppendCrc(BuildDPBank2(channel, start, count));
    return 0;  // between the blocks: no reply
}

}  // namespace app
