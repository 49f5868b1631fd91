// The channel records of the emulated controller, byte for byte as stored in the configuration
// file, the status-code tables of the parameter lists, the defaults of new channels and sensors,
// the number-to-text rule of the frames and the configuration file itself.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace app {

static_assert(std::endian::native == std::endian::little, "records are stored little-endian");
static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4, "values are IEEE singles");

enum TChannelType : std::int32_t {
    ctNew = -1,
    ctPPP = 0,
    ctDDGroup = 1,
    ctDZOGroup = 2,
};

constexpr int kChannelCount = 64;
constexpr int kMaxDT = 21;
constexpr int kMaxDP = 5;
constexpr int kMaxDZO = 5;
constexpr int kMaxDD = 9;
constexpr int kValuePairs = 12;

// Status code of a value or sensor that is absent or switched off.
constexpr std::uint8_t StatusOff = 0x40;

// Indexes of the twelve measured values of a probe.
enum PPPValue : int {
    pvLevel = 0,
    pvMass,
    pvVolume,
    pvDensity,
    pvTemperature,
    pvWaterLevel,
    pvSurfaceDensity,
    pvSurfaceTemperature,
    pvVapourDensity,
    pvVapourTemperature,
    pvVapourPressure,
    pvMaxVolume,
};

struct TValueState {
    float Value;
    std::int32_t State;  // only the low byte is ever set
};

// Probe block of a channel, 132 bytes.
struct TPPPParams {
    std::uint8_t Reserved[4];  // new channels: 01 01 00 00; kept as loaded
    float ProbeLength;         // mm
    char FactoryNumber[8];     // Windows-1251, NUL-terminated, at most 5 characters
    std::int32_t Product;      // index into ProductNames
    std::int32_t Version;      // software version
    TValueState Values[kValuePairs];
    std::int16_t DUTLevel;        // mm
    std::int16_t DUTTemperature;  // tenths of a degree Celsius
    std::uint8_t DUTState;
    std::uint8_t Reserved2[3];
    std::int32_t Offset;  // mm
};

// Temperature sensor ДТ, 20 bytes.
struct TDTRec {
    std::int32_t No;
    std::uint8_t Enabled;
    std::uint8_t Reserved[3];
    float Temperature;  // °C
    std::int32_t State;
    std::int16_t Height;      // mm
    std::int16_t HeightHigh;  // upper half of the height as the sensor frame stores it; never read
};

// Density sensor ДП, 24 bytes.
struct TDPRec {
    std::int32_t No;
    std::uint8_t Enabled;
    std::uint8_t Reserved[3];
    float Density;      // t/m³
    float Temperature;  // °C
    float Height;       // mm
    std::uint8_t State;
    std::uint8_t Reserved2[3];
};

// Pressure sensor ДД, 16 bytes.
struct TDDRec {
    std::int32_t No;
    std::uint8_t Enabled;
    std::uint8_t Reserved[3];
    float Pressure;  // kPa
    std::int32_t State;
};

// Gas sensor ДЗО, 16 bytes.
struct TDZORec {
    std::int32_t No;
    std::uint8_t Enabled;
    std::uint8_t Kind;  // 0 НКПР, 1 Метан
    std::uint8_t Reserved[2];
    float Concentration;  // %
    std::int32_t State;
};

// One measuring channel, 932 bytes; the configuration file is 64 of them.
struct TChannelRec {
    std::int32_t Number;  // 1-based; 0 marks an empty slot
    std::int32_t Index;   // own position in Channels
    std::int32_t ChannelType;
    std::int32_t Connected;
    std::int32_t PhysConnected;
    std::int32_t DTCount;
    std::int32_t DPCount;
    std::int32_t DZOCount;
    std::int32_t DDCount;
    TPPPParams PPP;
    TDTRec DT[kMaxDT];
    TDPRec DP[kMaxDP];
    TDDRec DD[kMaxDD];
    TDZORec DZO[kMaxDZO];
};

static_assert(sizeof(TValueState) == 8);
static_assert(offsetof(TValueState, State) == 4);
static_assert(sizeof(TPPPParams) == 132);
static_assert(offsetof(TPPPParams, Reserved) == 0);
static_assert(offsetof(TPPPParams, ProbeLength) == 4);
static_assert(offsetof(TPPPParams, FactoryNumber) == 8);
static_assert(offsetof(TPPPParams, Product) == 16);
static_assert(offsetof(TPPPParams, Version) == 20);
static_assert(offsetof(TPPPParams, Values) == 24);
static_assert(offsetof(TPPPParams, DUTLevel) == 120);
static_assert(offsetof(TPPPParams, DUTTemperature) == 122);
static_assert(offsetof(TPPPParams, DUTState) == 124);
static_assert(offsetof(TPPPParams, Reserved2) == 125);
static_assert(offsetof(TPPPParams, Offset) == 128);

static_assert(sizeof(TDTRec) == 20);
static_assert(offsetof(TDTRec, No) == 0);
static_assert(offsetof(TDTRec, Enabled) == 4);
static_assert(offsetof(TDTRec, Reserved) == 5);
static_assert(offsetof(TDTRec, Temperature) == 8);
static_assert(offsetof(TDTRec, State) == 12);
static_assert(offsetof(TDTRec, Height) == 16);
static_assert(offsetof(TDTRec, HeightHigh) == 18);

static_assert(sizeof(TDPRec) == 24);
static_assert(offsetof(TDPRec, No) == 0);
static_assert(offsetof(TDPRec, Enabled) == 4);
static_assert(offsetof(TDPRec, Reserved) == 5);
static_assert(offsetof(TDPRec, Density) == 8);
static_assert(offsetof(TDPRec, Temperature) == 12);
static_assert(offsetof(TDPRec, Height) == 16);
static_assert(offsetof(TDPRec, State) == 20);
static_assert(offsetof(TDPRec, Reserved2) == 21);

static_assert(sizeof(TDDRec) == 16);
static_assert(offsetof(TDDRec, No) == 0);
static_assert(offsetof(TDDRec, Enabled) == 4);
static_assert(offsetof(TDDRec, Reserved) == 5);
static_assert(offsetof(TDDRec, Pressure) == 8);
static_assert(offsetof(TDDRec, State) == 12);

static_assert(sizeof(TDZORec) == 16);
static_assert(offsetof(TDZORec, Enabled) == 4);
static_assert(offsetof(TDZORec, No) == 0);
static_assert(offsetof(TDZORec, Kind) == 5);
static_assert(offsetof(TDZORec, Reserved) == 6);
static_assert(offsetof(TDZORec, Concentration) == 8);
static_assert(offsetof(TDZORec, State) == 12);

static_assert(std::is_trivially_copyable_v<TChannelRec> && std::is_standard_layout_v<TChannelRec>);
static_assert(sizeof(TChannelRec) == 932);
static_assert(offsetof(TChannelRec, Number) == 0);
static_assert(offsetof(TChannelRec, Index) == 4);
static_assert(offsetof(TChannelRec, ChannelType) == 8);
static_assert(offsetof(TChannelRec, Connected) == 12);
static_assert(offsetof(TChannelRec, PhysConnected) == 16);
static_assert(offsetof(TChannelRec, DTCount) == 20);
static_assert(offsetof(TChannelRec, DPCount) == 24);
static_assert(offsetof(TChannelRec, DZOCount) == 28);
static_assert(offsetof(TChannelRec, DDCount) == 32);
static_assert(offsetof(TChannelRec, PPP) == 36);
static_assert(offsetof(TChannelRec, DT) == 168);
static_assert(offsetof(TChannelRec, DP) == 588);
static_assert(offsetof(TChannelRec, DD) == 708);
static_assert(offsetof(TChannelRec, DZO) == 852);

constexpr std::size_t kConfigurationSize = sizeof(TChannelRec) * kChannelCount;
static_assert(kConfigurationSize == 59648);

// Sensor counts as every user must take them: a stored count is kept as it is, but no use reaches
// beyond the arrays (negative counts mean none).
int DTCountOf(const TChannelRec& rec);
int DPCountOf(const TChannelRec& rec);
int DZOCountOf(const TChannelRec& rec);
int DDCountOf(const TChannelRec& rec);

// ---- Status tables: item i of a status list stands for code i of its table. ----
using StatusCodes = std::span<const std::uint8_t>;
using StatusTexts = std::span<const char* const>;

inline constexpr std::uint8_t StatusCodesMain[] = {0x00, 0x02, 0x40, 0x80};
inline constexpr std::uint8_t StatusCodesWater[] = {0x00, 0x01, 0x02, 0x40, 0x80};
inline constexpr std::uint8_t StatusCodesVapourPressure[] = {0x00, 0x02, 0x04, 0x08, 0x10, 0x40, 0x80};
inline constexpr std::uint8_t StatusCodesDUT[] = {0x00, 0x02, 0x08, 0x40, 0x80};
inline constexpr std::uint8_t StatusCodesDT[] = {0x00, 0x02, 0x04, 0x08, 0x40, 0x80};
inline constexpr std::uint8_t StatusCodesDP[] = {0x00, 0x01, 0x02, 0x04, 0x40, 0x80};
inline constexpr std::uint8_t StatusCodesDD[] = {0x00, 0x02, 0x04, 0x08, 0x10, 0x40, 0x80};
inline constexpr std::uint8_t StatusCodesDZO[] = {0x00, 0x02, 0x04, 0x08, 0x40, 0x80};

inline constexpr const char* StatusTextsMain[] = {"Норма", "Нет связи(0х02)", "Выключен(0х40)",
                                                  "Не готов(0х80)"};
inline constexpr const char* StatusTextsWater[] = {"Норма", "Вне диапазона(0х01)", "Нет связи(0х02)",
                                                   "Выключен(0х40)", "Не готов(0х80)"};
inline constexpr const char* StatusTextsVapourPressure[] = {
    "Норма",          "Нет связи(0х02)", "Обрыв ЧЭ(0х04)", "Нет градуировки(0х08)",
    "Не готов(0х10)", "Выключен(0х40)",  "Не готов(0х80)"};
inline constexpr const char* StatusTextsDUT[] = {"Норма", "Нет связи(0х02)", "Нет поплавка(0х08)",
                                                 "Выключен(0х40)", "Не готов(0х80)"};
inline constexpr const char* StatusTextsDT[] = {"Норма(0х00)",      "Нет связи (0х02)",
                                                "Нет номера(0х04)", "Ошибка вычисл.(0х08)",
                                                "Выключен(0х40)",   "Не готов(0х80)"};
inline constexpr const char* StatusTextsDP[] = {"Норма(0х00)",      "Вне диапазона(0х01)", "Нет связи(0х02)",
                                                "ДУ ниже ДП(0х04)", "Выключен(0х40)",      "Не готов(0х80)"};
inline constexpr const char* StatusTextsDD[] = {
    "Норма (0х00)",   "Нет связи (0х02)", "Обрыв ЧЭ (0х4)", "Нет градуировки (0х08)",
    "Не готов(0х10)", "Выключен(0х40)",   "Не готов(0х80)"};
inline constexpr const char* StatusTextsDZO[] = {"Норма(0х00)",       "Нет связи(0х02)", "МИП не готов(0х4)",
                                                 "КИ не готов(0х08)", "Выключен(0х40)",  "Не готов(0х80)"};

static_assert(std::size(StatusCodesMain) == std::size(StatusTextsMain));
static_assert(std::size(StatusCodesWater) == std::size(StatusTextsWater));
static_assert(std::size(StatusCodesVapourPressure) == std::size(StatusTextsVapourPressure));
static_assert(std::size(StatusCodesDUT) == std::size(StatusTextsDUT));
static_assert(std::size(StatusCodesDT) == std::size(StatusTextsDT));
static_assert(std::size(StatusCodesDP) == std::size(StatusTextsDP));
static_assert(std::size(StatusCodesDD) == std::size(StatusTextsDD));
static_assert(std::size(StatusCodesDZO) == std::size(StatusTextsDZO));

// The status table of each of the twelve value pairs of a probe.
StatusCodes ValueStatusCodes(int pair);

inline constexpr const char* ProductNames[] = {"АИ-76", "АИ-80", "АИ-92", "АИ-95",   "АИ-98", "ДТ",
                                               "СУГ",   "Вода",  "Тосол", "Керосин", "Масло"};
inline constexpr const char* DZOKindNames[] = {"НКПР", "Метан"};

// Position of `code` in `table`, or -1 when it is not there (the list then shows no selection).
int CodeToIndex(StatusCodes table, int code);
// The code of list position `index`; a position outside the table (the empty last item of a
// list, or no selection) keeps `current`, the field's present code.
std::uint8_t IndexToCode(StatusCodes table, int index, std::uint8_t current);

// ---- Defaults of a new channel and its sensors. ----
TPPPParams DefaultPPP();
TDTRec DefaultDT(int position);
TDPRec DefaultDP(int position);
TDDRec DefaultDD(int position);
TDZORec DefaultDZO(int position);

// The factory number as text (read as at most 8 stored bytes, up to the first NUL) and its store
// (at most 5 characters converted to Windows-1251, the rest of the 8 bytes zero).
std::string GetFactoryNumber(const TPPPParams& ppp);
void SetFactoryNumber(TPPPParams& ppp, std::string_view utf8);

// A float as the frames show it: fixed notation with two decimals and at most ten significant
// digits, exact decimal ties rounded away from zero, '.' as separator whatever the locale.
std::string FloatToText2(double value);

// ---- Configuration file: the raw image of Channels. ----
// Reads at most 59,648 bytes of the file into Channels (the caller clears the array first) and
// returns the number of bytes read, or -1 when the file cannot be opened or is not a regular file
// (a FIFO or a device is refused without waiting on it; nothing is touched).
// Stored counts, types and states are kept; a channel whose number does not match its position
// gets Number = position + 1 and Index = position.
// `error` (when given) receives the errno value of a file that could not be read, else 0.
int LoadConfiguration(const std::string& fileName, int* error = nullptr);
// The same from bytes in memory.
int LoadConfigurationBytes(const std::uint8_t* data, std::size_t size);
// True when Channels differs from what loading `fileName` would give (a file that cannot be read
// counts as holding no channels): the operator's changes would be lost without a save.
bool ConfigurationDiffersFromFile(const std::string& fileName);
// Writes the whole array to a temporary file in the same folder and renames it over the file.
// Returns false when that fails (the old file stays as it was); ConfFileName becomes the name only
// on success.
bool SaveConfiguration(const std::string& fileName);

}  // namespace app
