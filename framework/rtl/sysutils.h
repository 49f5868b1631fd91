// Run-time library: the exception family, number conversions and formatting, string routines,
// Windows-1251 conversion, file and folder routines, command line, ticks and dates.
//
// Strings are UTF-8. Routines that work on characters (Length, Copy, Pos, Delete, Insert, the
// width and precision of %s) count code points and take 1-based indexes. Number conversions never
// depend on the locale: '.' is the decimal separator.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/rtl/object.h"
#include "platform/sys/wintypes.h"

namespace fw {

// ---------------------------------------------------------------------------------------------
// Exceptions

class Exception : public TObject, public std::exception {
    FW_CLASS(Exception, TObject)
public:
    explicit Exception(std::string message = {}) : message_(std::move(message)) {}
    const std::string& Message() const { return message_; }
    void SetMessage(std::string message) { message_ = std::move(message); }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

#define FW_DECLARE_EXCEPTION(Name, Base) \
    class Name : public Base {           \
        FW_CLASS(Name, Base)             \
    public:                              \
        using Base::Base;                \
    }

FW_DECLARE_EXCEPTION(EConvertError, Exception);
FW_DECLARE_EXCEPTION(EStreamError, Exception);
FW_DECLARE_EXCEPTION(EFCreateError, EStreamError);
FW_DECLARE_EXCEPTION(EFOpenError, EStreamError);
FW_DECLARE_EXCEPTION(EFilerError, EStreamError);
FW_DECLARE_EXCEPTION(EReadError, EFilerError);
FW_DECLARE_EXCEPTION(EWriteError, EFilerError);
FW_DECLARE_EXCEPTION(EClassNotFound, EFilerError);
FW_DECLARE_EXCEPTION(EMethodNotFound, EFilerError);
FW_DECLARE_EXCEPTION(EInvalidImage, EFilerError);
FW_DECLARE_EXCEPTION(EParserError, Exception);
FW_DECLARE_EXCEPTION(EResNotFound, Exception);
FW_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
FW_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);
FW_DECLARE_EXCEPTION(EInvalidOperation, Exception);
FW_DECLARE_EXCEPTION(EAbstractError, Exception);
FW_DECLARE_EXCEPTION(EOutOfMemory, Exception);
FW_DECLARE_EXCEPTION(EOutOfResources, EOutOfMemory);
FW_DECLARE_EXCEPTION(EListError, Exception);
FW_DECLARE_EXCEPTION(EStringListError, Exception);
FW_DECLARE_EXCEPTION(EIniFileException, Exception);
FW_DECLARE_EXCEPTION(ERegistryException, Exception);
FW_DECLARE_EXCEPTION(EComponentError, Exception);
FW_DECLARE_EXCEPTION(EPropertyError, Exception);
FW_DECLARE_EXCEPTION(EPropertyConvertError, Exception);
FW_DECLARE_EXCEPTION(EThread, Exception);
// The silent exception: it ends an operation without a message.
FW_DECLARE_EXCEPTION(EAbort, Exception);
FW_DECLARE_EXCEPTION(EInOutError, Exception);
FW_DECLARE_EXCEPTION(EIntError, Exception);
FW_DECLARE_EXCEPTION(EDivByZero, EIntError);
FW_DECLARE_EXCEPTION(ERangeError, EIntError);
FW_DECLARE_EXCEPTION(EIntOverflow, EIntError);
FW_DECLARE_EXCEPTION(EMathError, Exception);
FW_DECLARE_EXCEPTION(EInvalidOp, EMathError);
FW_DECLARE_EXCEPTION(EZeroDivide, EMathError);
FW_DECLARE_EXCEPTION(EOverflow, EMathError);
FW_DECLARE_EXCEPTION(EUnderflow, EMathError);

// ---------------------------------------------------------------------------------------------
// Format settings (fixed, never taken from the locale)

struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    std::string CurrencyString = "$";
    int CurrencyFormat = 0;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegCurrFormat = 0;   // 0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-", 4 "(1$)", 5 "-1$", ...
    int CurrencyDecimals = 2;
    char DateSeparator = '.';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "dd.mm.yyyy";
    std::string LongTimeFormat = "hh:nn:ss";
    // Month names, January first.
    std::array<std::string, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> LongMonthNames = {"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};
    // Day names, Sunday first.
    std::array<std::string, 7> ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
};
extern TFormatSettings FormatSettings;

// ---------------------------------------------------------------------------------------------
// Format: printf-style with the framework's conversions
//   "%" [index ":"] ["-"] [width] ["." precision] type;  '*' takes width or precision from the args.
//   d u x (precision = minimum digits), e f g n m (floats), p (pointer), s (precision = max chars).
// A mismatch raises EConvertError "Format '%s' invalid or incompatible with argument";
// a missing argument "No argument for format '%s'".

class TVarRec {
public:
    enum class Kind { Int, Int64, UInt64, Float, String, Char, Pointer, Bool };
    TVarRec(int v) : kind_(Kind::Int), i_(v) {}
    TVarRec(long v) : kind_(Kind::Int64), i_(v) {}
    TVarRec(long long v) : kind_(Kind::Int64), i_(v) {}
    TVarRec(unsigned v) : kind_(Kind::Int64), i_(v) {}
    TVarRec(unsigned long v) : kind_(Kind::UInt64), i_(static_cast<std::int64_t>(v)) {}
    TVarRec(unsigned long long v) : kind_(Kind::UInt64), i_(static_cast<std::int64_t>(v)) {}
    TVarRec(short v) : kind_(Kind::Int), i_(v) {}
    TVarRec(unsigned short v) : kind_(Kind::Int), i_(v) {}
    TVarRec(signed char v) : kind_(Kind::Int), i_(v) {}
    TVarRec(unsigned char v) : kind_(Kind::Int), i_(v) {}
    TVarRec(bool v) : kind_(Kind::Bool), i_(v ? 1 : 0) {}
    TVarRec(char v) : kind_(Kind::Char), s_(1, v) {}
    TVarRec(double v) : kind_(Kind::Float), d_(v) {}
    TVarRec(float v) : kind_(Kind::Float), d_(v) {}
    TVarRec(long double v) : kind_(Kind::Float), d_(static_cast<double>(v)) {}
    TVarRec(const char* v) : kind_(Kind::String), s_(v ? v : "") {}
    TVarRec(const std::string& v) : kind_(Kind::String), s_(v) {}
    TVarRec(std::string_view v) : kind_(Kind::String), s_(v) {}
    TVarRec(const void* v) : kind_(Kind::Pointer), p_(v) {}
    TVarRec(std::nullptr_t) : kind_(Kind::Pointer), p_(nullptr) {}
    Kind GetKind() const { return kind_; }
    std::int64_t AsInt() const { return i_; }
    double AsFloat() const { return d_; }
    const std::string& AsString() const { return s_; }
    const void* AsPointer() const { return p_; }

private:
    Kind kind_;
    std::int64_t i_ = 0;
    double d_ = 0;
    std::string s_;
    const void* p_ = nullptr;
};

std::string Format(const std::string& fmt, const std::vector<TVarRec>& args);
inline std::string Format(const std::string& fmt, std::initializer_list<TVarRec> args) {
    return Format(fmt, std::vector<TVarRec>(args));
}
template <class... A>
requires(sizeof...(A) > 0) std::string Format(const std::string& fmt, const A&... args) {
    return Format(fmt, std::vector<TVarRec>{TVarRec(args)...});
}
inline std::string Format(const std::string& fmt) {
    return Format(fmt, std::vector<TVarRec>{});
}

// ---------------------------------------------------------------------------------------------
// Integer and float conversions

std::string UIntToStr(std::uint64_t value);
std::string IntToStrSigned(std::int64_t value);
template <class T>
requires std::is_integral_v<T> std::string IntToStr(T value) {
    if constexpr (std::is_signed_v<T>)
        return IntToStrSigned(static_cast<std::int64_t>(value));
    else
        return UIntToStr(static_cast<std::uint64_t>(value));
}
// Upper case, at least `digits` digits; negative values in two's complement of their own width
// (an int gives 8 digits, a 64-bit value 16).
std::string UIntToHex(std::uint64_t value, int digits);
template <class T>
requires std::is_integral_v<T> std::string IntToHex(T value, int digits) {
    if constexpr (std::is_signed_v<T> && sizeof(T) <= 4)
        return UIntToHex(static_cast<std::uint32_t>(static_cast<std::int32_t>(value)), digits);
    else
        return UIntToHex(static_cast<std::uint64_t>(value), digits);
}
// Integers: leading blanks, sign, decimal or hexadecimal ("$1F", "0x1F"); 32-bit range.
int StrToInt(const std::string& s);  // EConvertError "'%s' is not a valid integer value"
int StrToIntDef(const std::string& s, int def);
bool TryStrToInt(const std::string& s, int& value);
std::int64_t StrToInt64(const std::string& s);
std::int64_t StrToInt64Def(const std::string& s, std::int64_t def);
bool TryStrToInt64(const std::string& s, std::int64_t& value);
bool StrToBool(const std::string& s);
bool StrToBoolDef(const std::string& s, bool def);
std::string BoolToStr(bool b, bool useBoolStrs = false);  // "-1"/"0", or "True"/"False"

// Floats: blanks around, sign, digits with one '.', exponent; no thousand separators.
double StrToFloat(const std::string& s);  // EConvertError "'%s' is not a valid floating point value"
double StrToFloatDef(const std::string& s, double def);
bool TryStrToFloat(const std::string& s, double& value);
bool TextToFloat(const std::string& s, double& value);

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
using enum TFloatFormat;
// The framework's float texts: the value is taken to 18 significant digits and then rounded half
// away from zero at the requested digit (so 0.125 with two decimals gives "0.13").
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits);
std::string FloatToStr(double value);  // ffGeneral, precision 15
// Pictures: '0' digit, '#' optional digit, '.', ',' thousands, "E+"/"E-"/"e+"/"e-" exponent,
// quoted literal text, and up to three sections "positive;negative;zero".
std::string FormatFloat(const std::string& format, double value);
std::string CurrToStr(double value);

// Round to nearest, ties to even; EInvalidOp for values outside the 64-bit range or NaN.
std::int64_t Round(double value);
// Towards zero; EInvalidOp for values outside the 64-bit range or NaN.
std::int64_t Trunc(double value);
double Frac(double value);
double Int(double value);

// ---------------------------------------------------------------------------------------------
// Strings (1-based; see the note at the top on code points)

int Length(const std::string& s);  // code points
std::string Copy(const std::string& s, int index, int count = 0x7FFFFFFF);
int Pos(const std::string& sub, const std::string& s, int offset = 1);  // 0 when absent
void Delete(std::string& s, int index, int count);
void Insert(const std::string& source, std::string& s, int index);
std::string StringOfChar(char c, int count);
std::string Trim(const std::string& s);  // removes characters <= ' ' at both ends
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);
std::string UpperCase(const std::string& s);  // ASCII letters only
std::string LowerCase(const std::string& s);
std::string AnsiUpperCase(const std::string& s);  // code points: Latin, Latin-1, Greek, Cyrillic
std::string AnsiLowerCase(const std::string& s);
bool SameText(const std::string& a, const std::string& b);  // ASCII case-insensitive
int CompareText(const std::string& a, const std::string& b);
int CompareStr(const std::string& a, const std::string& b);
bool AnsiSameText(const std::string& a, const std::string& b);  // code-point case-insensitive
int AnsiCompareText(const std::string& a, const std::string& b);
int AnsiCompareStr(const std::string& a, const std::string& b);
bool AnsiSameStr(const std::string& a, const std::string& b);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = unsigned;
std::string StringReplace(const std::string& s, const std::string& oldPattern, const std::string& newPattern,
                          TReplaceFlags flags);
std::string QuotedStr(const std::string& s);
std::string AnsiQuotedStr(const std::string& s, char quote);
// Removes the quoting from the start of src (returns the text, advances src past the closing
// quote); returns an empty text and leaves src when it does not start with the quote.
std::string AnsiExtractQuotedStr(std::string& src, char quote);
std::string AnsiDequotedStr(const std::string& s, char quote);

// Windows-1251 <-> UTF-8. Unmappable characters (and bytes of invalid UTF-8) become '?'.
std::string Utf8ToCp1251(std::string_view utf8);
std::string Cp1251ToUtf8(std::string_view cp1251);
bool IsValidUtf8(std::string_view s);
// Text read from a file: UTF-8 as is (a byte-order mark is dropped), else Windows-1251.
std::string DecodeText(std::string_view bytes);
// Calls f with every line of a text, without its end (CR, LF or CR LF); a last line without an
// end is a line, an end at the very end starts none.
template <typename F>
void ForEachLine(std::string_view text, F&& f) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t e = i;
        while (e < text.size() && text[e] != '\r' && text[e] != '\n') ++e;
        f(text.substr(i, e - i));
        if (e < text.size() && text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ++e;
        i = e + 1;
    }
}
// UTF-8 helpers used by the routines above.
std::u32string Utf8ToCodePoints(std::string_view s);  // invalid bytes become U+FFFD
std::string CodePointsToUtf8(std::u32string_view s);
char32_t UnicodeUpper(char32_t c);
char32_t UnicodeLower(char32_t c);

// ---------------------------------------------------------------------------------------------
// Files and folders ('/' is the path delimiter)

constexpr char PathDelim = '/';
std::string ExtractFilePath(const std::string& fileName);  // with the trailing delimiter
std::string ExtractFileDir(const std::string& fileName);   // without it
std::string ExtractFileName(const std::string& fileName);
std::string ExtractFileExt(const std::string& fileName);  // with the dot; "" when none
std::string ChangeFileExt(const std::string& fileName, const std::string& ext);
std::string IncludeTrailingPathDelimiter(const std::string& s);
std::string ExcludeTrailingPathDelimiter(const std::string& s);
std::string ExpandFileName(const std::string& fileName);  // absolute, "." and ".." resolved
std::string GetCurrentDir();
bool SetCurrentDir(const std::string& dir);
bool FileExists(const std::string& fileName);  // a file (not a folder)
bool DirectoryExists(const std::string& dir);
bool CreateDir(const std::string& dir);
bool ForceDirectories(const std::string& dir);
bool DeleteFile(const std::string& fileName);
bool RenameFile(const std::string& oldName, const std::string& newName);
bool RemoveDir(const std::string& dir);
std::int64_t FileSizeOf(const std::string& fileName);  // -1 when missing

constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faVolumeID = 0x08;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;
constexpr int faSymLink = 0x40;
constexpr int faAnyFile = 0x3F;
// Attributes: faDirectory for folders, faReadOnly when not writable, faHidden for names that
// start with '.', faArchive for plain files; -1 when the path does not exist.
int FileGetAttr(const std::string& fileName);
int FileSetAttr(const std::string& fileName, int attr);  // 0 or an errno value (read-only bit only)
// Modification time as a file date (seconds since 1970, UTC); -1 when missing.
std::int64_t FileAge(const std::string& fileName);

struct TSearchRec {
    std::string Name;
    std::int64_t Size = 0;
    int Attr = 0;
    std::int64_t Time = 0;  // as FileAge
    // Search state.
    std::vector<TSearchRec> pending_;
    int excludeAttr_ = 0;
};
// Wildcards '*' and '?' match case-insensitively ("*.*" matches every name). Files are found
// always; folders, hidden and system entries only when attr asks for them. Results are sorted.
// Returns 0 on success, else an errno-like code (ENOENT when nothing matches).
int FindFirst(const std::string& path, int attr, TSearchRec& rec);
int FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);
bool MatchesMask(const std::string& name, const std::string& mask);  // case-insensitive wildcards

// Safe whole-file I/O: reads all bytes (EFOpenError on failure); writes to a temporary file in the
// same folder and renames it over the target (EFCreateError on failure; the target is untouched).
std::string ReadFileBytes(const std::string& fileName);
void WriteFileAtomic(const std::string& fileName, std::string_view bytes);

// ---------------------------------------------------------------------------------------------
// Command line, ticks, sleeping

void SetCommandLine(int argc, const char* const* argv);  // called from main
int ParamCount();
std::string ParamStr(int index);  // 0: the program file (absolute); "" out of range
bool FindCmdLineSwitch(const std::string& name, bool ignoreCase = true);  // "/name" or "-name"

win::DWORD GetTickCount();
std::uint64_t GetTickCount64();
void Sleep(win::DWORD ms);

// ---------------------------------------------------------------------------------------------
// String tables compiled into the program: the text of a string id, "" when missing.
std::string LoadStr(int ident);
std::string FmtLoadStr(int ident, const std::vector<TVarRec>& args);

// ---------------------------------------------------------------------------------------------
// Dates: days since 1899-12-30 with the time of day as the fraction.

using TDateTime = double;
TDateTime Now();
TDateTime Date();
TDateTime Time();
// Gregorian leap years: divisible by 4, except centuries not divisible by 400.
bool IsLeapYear(int year);
TDateTime EncodeDate(int year, int month, int day);  // EConvertError on invalid dates
TDateTime EncodeTime(int hour, int min, int sec, int msec);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
// Date/time pictures: d dd ddd (short day name) dddd (long day name) m mm mmm (short month name)
// mmmm (long month name) yy yyyy h hh n nn s ss z zzz, '/' and ':' as the separators, text in
// double or single quotes as it stands.
std::string FormatDateTime(const std::string& format, TDateTime dt);
std::string DateToStr(TDateTime dt);
std::string TimeToStr(TDateTime dt);
std::string DateTimeToStr(TDateTime dt);
TDateTime FileDateToDateTime(std::int64_t fileDate);

}  // namespace fw
