/*
 * Converts between the stored form of the channel records and what the rest of the program uses:
 * bounded sensor counts, list positions for status codes, UTF-8 text and ready default records.
 * Channels is saved as one raw byte image. Loading and the comparison with a file both pass
 * through ReadImage, so they apply the same numbering rule. A load does not clear the array, which
 * the caller must do first.
 */
#include "app/channels.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "app/state.h"
#include "framework/rtl/sysutils.h"
#include "platform/sys/files.h"

namespace app {
namespace {

// Keeps a stored count usable as a loop bound: with a size of 21, -3 gives 0, 30 gives 21 and 7
// stays 7.
int Clamp(std::int32_t count, int size) {
    if (count < 0) return 0;
    return count > size ? size : count;
}

}  // namespace

int DTCountOf(const TChannelRec& rec) {
    return Clamp(rec.DTCount, kMaxDT);
}
int DPCountOf(const TChannelRec& rec) {
    return Clamp(rec.DPCount, kMaxDP);
}
int DZOCountOf(const TChannelRec& rec) {
    return Clamp(rec.DZOCount, kMaxDZO);
}
int DDCountOf(const TChannelRec& rec) {
    return Clamp(rec.DDCount, kMaxDD);
}

// Water level and vapour pressure have tables of their own; the other ten pairs share the main
// one.
StatusCodes ValueStatusCodes(int pair) {
    switch (pair) {
        case pvWaterLevel:
            return StatusCodesWater;
        case pvVapourPressure:
            return StatusCodesVapourPressure;
        default:
            return StatusCodesMain;
    }
}

// The same code can sit at different positions: 0x40 is item 2 in the main table but item 3 in the
// water table, so a position is meaningful only with its table.
int CodeToIndex(StatusCodes table, int code) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i] == code) return static_cast<int>(i);
    }
    return -1;
}

std::uint8_t IndexToCode(StatusCodes table, int index, std::uint8_t current) {
    // The negative test comes first because the cast would turn -1 into a huge unsigned number.
    if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return current;
    return table[static_cast<std::size_t>(index)];
}

// Value-initialisation zeroes the fields not set below, among them the factory number and the
// remaining reserved bytes, so they reach the file as zeros.
TPPPParams DefaultPPP() {
    TPPPParams p{};
    p.Reserved[0] = 1;
    p.Reserved[1] = 1;
    p.ProbeLength = 0.0f;
    p.Product = 0;
    p.Version = 99;
    // The order is that of PPPValue, so 0.7684 is the density and -19.23 the temperature.
    const float values[kValuePairs] = {679.8f,  1206.44f, 1504.45f, 0.7684f, -19.23f, 25.0f,
                                       0.7578f, 18.3f,    0.0248f,  -28.9f,  258.2f,  29780.0f};
    for (int k = 0; k < kValuePairs; ++k) {
        p.Values[k].Value = values[k];
        p.Values[k].State = 0;
    }
    p.DUTLevel = 239;
    // Stored in tenths of a degree, so this is -10.0 °C.
    p.DUTTemperature = -100;
    p.DUTState = 0;
    p.Offset = 8;
    return p;
}

TDTRec DefaultDT(int position) {
    TDTRec r{};
    r.No = position;
    r.Enabled = 1;
    r.Temperature = 18.34f;
    r.State = 0;
    r.Height = 25;
    return r;
}

TDPRec DefaultDP(int position) {
    TDPRec r{};
    r.No = position;
    r.Enabled = 1;
    r.Density = 0.7655f;
    r.Temperature = 24.0f;
    r.Height = 35.6f;
    r.State = 0;
    return r;
}

TDDRec DefaultDD(int position) {
    TDDRec r{};
    r.No = position;
    r.Enabled = 1;
    r.Pressure = 24.4f;
    r.State = 0;
    return r;
}

TDZORec DefaultDZO(int position) {
    TDZORec r{};
    r.No = position;
    r.Enabled = 1;
    r.Kind = 0;
    r.Concentration = 24.3f;
    r.State = 0;
    return r;
}

std::string GetFactoryNumber(const TPPPParams& ppp) {
    const char* begin = ppp.FactoryNumber;
    // The search stops at the end of the array, so a number that fills all 8 bytes without a NUL
    // is still read within bounds.
    const char* end = std::find(begin, begin + sizeof(ppp.FactoryNumber), '\0');
    return fw::Cp1251ToUtf8(std::string_view(begin, static_cast<std::size_t>(end - begin)));
}

void SetFactoryNumber(TPPPParams& ppp, std::string_view utf8) {
    std::string bytes = fw::Utf8ToCp1251(utf8);  // one byte per character
    // A NUL inside the text would end it early anyway; keep what precedes it.
    bytes.resize(std::min(bytes.find('\0'), bytes.size()));
    // Cutting after the conversion counts characters and not UTF-8 bytes, of which a Cyrillic
    // letter takes two. Five bytes in a field of eight leave room for the terminating NUL.
    if (bytes.size() > 5) bytes.resize(5);
    std::memset(ppp.FactoryNumber, 0, sizeof(ppp.FactoryNumber));
    std::memcpy(ppp.FactoryNumber, bytes.data(), bytes.size());
}

std::string FloatToText2(double value) {
    return fw::FloatToStrF(value, fw::ffFixed, 10, 2);
}

namespace {

// The file's bytes over `image` (which holds zeros), numbers and indexes put right as a load does.
int ReadImage(TChannelRec* image, const std::uint8_t* data, std::size_t size) {
    // Bytes beyond the array are ignored, and a shorter input leaves the tail of the image as it
    // was.
    const std::size_t take = std::min(size, kConfigurationSize);
    if (take > 0) std::memcpy(reinterpret_cast<unsigned char*>(image), data, take);
    for (int i = 0; i < kChannelCount; ++i) {
        TChannelRec& rec = image[i];
        // An empty slot stays empty. A used one must agree with its position: a record at position
        // 4 with Number 9 becomes Number 5 and Index 4.
        if (rec.Number != 0 && (rec.Number != i + 1 || rec.Index != i)) {
            rec.Number = i + 1;
            rec.Index = i;
        }
    }
    return static_cast<int>(take);
}

}  // namespace

int LoadConfigurationBytes(const std::uint8_t* data, std::size_t size) {
    return ReadImage(Channels, data, size);
}

int LoadConfiguration(const std::string& fileName, int* error) {
    std::string bytes;
    const int failed = win::files::ReadWhole(fileName, bytes, kConfigurationSize);
    if (error != nullptr) *error = failed;
    // Returns before Channels is touched. An empty file is no failure and gives 0 bytes.
    if (failed != 0) return -1;
    return LoadConfigurationBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

bool ConfigurationDiffersFromFile(const std::string& fileName) {
    std::string bytes;
    // An unreadable file becomes an all-zero image, so the result is then true as soon as Channels
    // holds any non-zero byte.
    if (win::files::ReadWhole(fileName, bytes, kConfigurationSize) != 0) bytes.clear();
    const auto image = std::make_unique<TChannelRec[]>(kChannelCount);  // zeros
    // Numbers are corrected in the image as in a load, so a file whose numbering a load puts right
    // does not count as changed by the operator.
    ReadImage(image.get(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return std::memcmp(image.get(), Channels, kConfigurationSize) != 0;
}

bool SaveConfiguration(const std::string& fileName) {
    if (fileName.empty()) return false;
    // A view over the live array and not a copy, so Channels must not change until the write
    // returns.
    const std::string_view bytes(reinterpret_cast<const char*>(Channels), kConfigurationSize);
    if (win::files::WriteAtomic(fileName, bytes) != 0) return false;
    ConfFileName = fileName;
    return true;
}

}  // namespace app
