/// @file
/// Run-time library: the exception family, number conversions and formatting, string routines,
/// Windows-1251 conversion, file and folder routines, command line, ticks and dates.
///
/// Strings are UTF-8. Routines that work on characters (Length, Copy, Pos, Delete, Insert, the
/// width and precision of %s) count code points and take 1-based indexes. Number conversions never
/// depend on the locale: '.' is the decimal separator.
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

/// The base of the framework's exceptions: a message text, also given by what().
/// Application->HandleException shows the message of one that reaches the message loop.
class Exception : public TObject, public std::exception {
    FW_CLASS(Exception, TObject)
public:
    /// An exception with the given message.
    explicit Exception(std::string message = {}) : message_(std::move(message)) {}
    /// The message text shown to the user.
    const std::string& Message() const { return message_; }
    /// Replaces the message text (for adding context while an exception passes through).
    void SetMessage(std::string message) { message_ = std::move(message); }
    /// The message text, for code that catches std::exception.
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

/// Declares an exception class Name derived from Base with Base's constructors.
#define FW_DECLARE_EXCEPTION(Name, Base) \
    class Name : public Base {           \
        FW_CLASS(Name, Base)             \
    public:                              \
        using Base::Base;                \
    }

/// A text is not a valid number, date or value of the expected type.
FW_DECLARE_EXCEPTION(EConvertError, Exception);
/// The base of stream failures: reads past the end, short writes, bad seeks.
FW_DECLARE_EXCEPTION(EStreamError, Exception);
/// A file could not be created (TFileStream with fmCreate, WriteFileAtomic).
FW_DECLARE_EXCEPTION(EFCreateError, EStreamError);
/// A file could not be opened.
FW_DECLARE_EXCEPTION(EFOpenError, EStreamError);
/// The base of form-description reading and writing failures.
FW_DECLARE_EXCEPTION(EFilerError, EStreamError);
/// A form description names an unknown property or event, or holds a bad value.
FW_DECLARE_EXCEPTION(EReadError, EFilerError);
/// A form description could not be written.
FW_DECLARE_EXCEPTION(EWriteError, EFilerError);
/// A form description names a class that is not registered.
FW_DECLARE_EXCEPTION(EClassNotFound, EFilerError);
/// A form description names an event handler the form does not publish.
FW_DECLARE_EXCEPTION(EMethodNotFound, EFilerError);
/// Stream data is not a valid image or form resource.
FW_DECLARE_EXCEPTION(EInvalidImage, EFilerError);
/// Bad syntax in a form description's text (file and line in the message).
FW_DECLARE_EXCEPTION(EParserError, Exception);
/// A resource (compiled-in stream or string) is missing.
FW_DECLARE_EXCEPTION(EResNotFound, Exception);
/// Image data is not a known or valid graphic format.
FW_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
/// An operation the graphic does not support (such as drawing on a picture without a canvas).
FW_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);
/// An operation that needs a state the object is not in (a window for a control without a parent, ...).
FW_DECLARE_EXCEPTION(EInvalidOperation, Exception);
/// A method that a derived class should have overridden was called.
FW_DECLARE_EXCEPTION(EAbstractError, Exception);
/// Memory could not be allocated.
FW_DECLARE_EXCEPTION(EOutOfMemory, Exception);
/// A system object (window, device context, bitmap) could not be created.
FW_DECLARE_EXCEPTION(EOutOfResources, EOutOfMemory);
/// A list index is out of range or a list operation is not allowed.
FW_DECLARE_EXCEPTION(EListError, Exception);
/// A string list index is out of range, or a duplicate was added where duplicates raise.
FW_DECLARE_EXCEPTION(EStringListError, Exception);
/// A settings file could not be written.
FW_DECLARE_EXCEPTION(EIniFileException, Exception);
/// A registry value is missing, has another type or could not be stored.
FW_DECLARE_EXCEPTION(ERegistryException, Exception);
/// A component could not be named, owned or inserted (duplicate name, invalid name, ...).
FW_DECLARE_EXCEPTION(EComponentError, Exception);
/// A published property does not exist, is read-only or has another kind.
FW_DECLARE_EXCEPTION(EPropertyError, Exception);
/// A set or enumeration text names an unknown element.
FW_DECLARE_EXCEPTION(EPropertyConvertError, Exception);
/// A thread operation was misused (waiting for itself, starting twice, ...).
FW_DECLARE_EXCEPTION(EThread, Exception);
/// The silent exception: it ends an operation without a message.
FW_DECLARE_EXCEPTION(EAbort, Exception);
/// A file input or output routine failed.
FW_DECLARE_EXCEPTION(EInOutError, Exception);
/// The base of integer arithmetic errors.
FW_DECLARE_EXCEPTION(EIntError, Exception);
/// An integer division by zero.
FW_DECLARE_EXCEPTION(EDivByZero, EIntError);
/// A value is outside the range of its target type.
FW_DECLARE_EXCEPTION(ERangeError, EIntError);
/// An integer operation overflowed.
FW_DECLARE_EXCEPTION(EIntOverflow, EIntError);
/// The base of floating-point errors.
FW_DECLARE_EXCEPTION(EMathError, Exception);
/// An invalid floating-point operation (NaN, out-of-range conversion).
FW_DECLARE_EXCEPTION(EInvalidOp, EMathError);
/// A floating-point division by zero.
FW_DECLARE_EXCEPTION(EZeroDivide, EMathError);
/// A floating-point result is too large.
FW_DECLARE_EXCEPTION(EOverflow, EMathError);
/// A floating-point result is too small.
FW_DECLARE_EXCEPTION(EUnderflow, EMathError);

// ---------------------------------------------------------------------------------------------
// Format settings (fixed, never taken from the locale)

/// How numbers, money and dates are written and read; the values are fixed, never taken from the locale.
struct TFormatSettings {
    /// Separator of the fraction in floats ('.').
    char DecimalSeparator = '.';
    /// Separator of thousands in ffNumber and FormatFloat pictures.
    char ThousandSeparator = ',';
    /// The currency symbol used by CurrToStr and ffCurrency.
    std::string CurrencyString = "$";
    int CurrencyFormat = 0;  ///< 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegCurrFormat = 0;   ///< 0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-", 4 "(1$)", 5 "-1$", ...
    /// Digits after the decimal separator in currency texts.
    int CurrencyDecimals = 2;
    /// Separator between day, month and year in dates.
    char DateSeparator = '.';
    /// Separator between hours, minutes and seconds.
    char TimeSeparator = ':';
    /// The date picture of DateToStr.
    std::string ShortDateFormat = "dd.mm.yyyy";
    /// The time picture of TimeToStr.
    std::string LongTimeFormat = "hh:nn:ss";
    /// Short month names, January first.
    std::array<std::string, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    /// Full month names, January first.
    std::array<std::string, 12> LongMonthNames = {"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};
    /// Short day names, Sunday first.
    std::array<std::string, 7> ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    /// Full day names, Sunday first.
    std::array<std::string, 7> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
};
/// The settings all the conversions of this header use.
extern TFormatSettings FormatSettings;

// ---------------------------------------------------------------------------------------------
// Format: printf-style with the framework's conversions
//   "%" [index ":"] ["-"] [width] ["." precision] type;  '*' takes width or precision from the args.
//   d u x (precision = minimum digits), e f g n m (floats), p (pointer), s (precision = max chars).
// A mismatch raises EConvertError "Format '%s' invalid or incompatible with argument";
// a missing argument "No argument for format '%s'".

/// One argument of Format: any number, character, string, pointer or boolean, converted implicitly.
class TVarRec {
public:
    /// The kind of value held.
    enum class Kind {
        Int,      ///< A 32-bit or smaller signed integer.
        Int64,    ///< A 64-bit signed integer.
        UInt64,   ///< A 64-bit unsigned integer.
        Float,    ///< A floating-point number.
        String,   ///< A string (or character).
        Char,     ///< A single character.
        Pointer,  ///< A pointer.
        Bool      ///< A boolean.
    };
    /// An int argument.
    TVarRec(int v) : kind_(Kind::Int), i_(v) {}
    /// A long argument.
    TVarRec(long v) : kind_(Kind::Int64), i_(v) {}
    /// A long long argument.
    TVarRec(long long v) : kind_(Kind::Int64), i_(v) {}
    /// An unsigned argument.
    TVarRec(unsigned v) : kind_(Kind::Int64), i_(v) {}
    /// An unsigned long argument.
    TVarRec(unsigned long v) : kind_(Kind::UInt64), i_(static_cast<std::int64_t>(v)) {}
    /// An unsigned long long argument.
    TVarRec(unsigned long long v) : kind_(Kind::UInt64), i_(static_cast<std::int64_t>(v)) {}
    /// A short argument.
    TVarRec(short v) : kind_(Kind::Int), i_(v) {}
    /// An unsigned short argument.
    TVarRec(unsigned short v) : kind_(Kind::Int), i_(v) {}
    /// A signed char argument (formatted as a number).
    TVarRec(signed char v) : kind_(Kind::Int), i_(v) {}
    /// An unsigned char argument (formatted as a number).
    TVarRec(unsigned char v) : kind_(Kind::Int), i_(v) {}
    /// A boolean argument (formatted as a number, 1 or 0).
    TVarRec(bool v) : kind_(Kind::Bool), i_(v ? 1 : 0) {}
    /// A character argument (formatted by %s as a one-character string).
    TVarRec(char v) : kind_(Kind::Char), s_(1, v) {}
    /// A double argument.
    TVarRec(double v) : kind_(Kind::Float), d_(v) {}
    /// A float argument.
    TVarRec(float v) : kind_(Kind::Float), d_(v) {}
    /// A long double argument (kept as a double).
    TVarRec(long double v) : kind_(Kind::Float), d_(static_cast<double>(v)) {}
    /// A C string argument; null gives an empty string.
    TVarRec(const char* v) : kind_(Kind::String), s_(v ? v : "") {}
    /// A string argument.
    TVarRec(const std::string& v) : kind_(Kind::String), s_(v) {}
    /// A string-view argument.
    TVarRec(std::string_view v) : kind_(Kind::String), s_(v) {}
    /// A pointer argument (for %p).
    TVarRec(const void* v) : kind_(Kind::Pointer), p_(v) {}
    /// A null pointer argument (for %p).
    TVarRec(std::nullptr_t) : kind_(Kind::Pointer), p_(nullptr) {}
    /// The kind of value held.
    Kind GetKind() const { return kind_; }
    /// The value of an integer, boolean or unsigned argument.
    std::int64_t AsInt() const { return i_; }
    /// The value of a floating-point argument.
    double AsFloat() const { return d_; }
    /// The value of a string or character argument.
    const std::string& AsString() const { return s_; }
    /// The value of a pointer argument.
    const void* AsPointer() const { return p_; }

private:
    Kind kind_;
    std::int64_t i_ = 0;
    double d_ = 0;
    std::string s_;
    const void* p_ = nullptr;
};

/// Formats args by the printf-style picture fmt (see the picture above); EConvertError on a mismatch.
std::string Format(const std::string& fmt, const std::vector<TVarRec>& args);
/// Formats a braced list of arguments: Format("%d: %s", {n, name}).
inline std::string Format(const std::string& fmt, std::initializer_list<TVarRec> args) {
    return Format(fmt, std::vector<TVarRec>(args));
}
/// Formats the arguments given one by one: Format("%d: %s", n, name).
template <class... A>
requires(sizeof...(A) > 0) std::string Format(const std::string& fmt, const A&... args) {
    return Format(fmt, std::vector<TVarRec>{TVarRec(args)...});
}
/// Formats a picture without arguments ("%%" gives "%").
inline std::string Format(const std::string& fmt) {
    return Format(fmt, std::vector<TVarRec>{});
}

// ---------------------------------------------------------------------------------------------
// Integer and float conversions

/// The decimal text of an unsigned value.
std::string UIntToStr(std::uint64_t value);
/// The decimal text of a signed value.
std::string IntToStrSigned(std::int64_t value);
/// The decimal text of any integer.
template <class T>
requires std::is_integral_v<T> std::string IntToStr(T value) {
    if constexpr (std::is_signed_v<T>)
        return IntToStrSigned(static_cast<std::int64_t>(value));
    else
        return UIntToStr(static_cast<std::uint64_t>(value));
}
/// Upper case, at least `digits` digits; negative values in two's complement of their own width
/// (an int gives 8 digits, a 64-bit value 16).
std::string UIntToHex(std::uint64_t value, int digits);
/// Upper-case hexadecimal text of an integer, at least digits digits (see UIntToHex).
template <class T>
requires std::is_integral_v<T> std::string IntToHex(T value, int digits) {
    if constexpr (std::is_signed_v<T> && sizeof(T) <= 4)
        return UIntToHex(static_cast<std::uint32_t>(static_cast<std::int32_t>(value)), digits);
    else
        return UIntToHex(static_cast<std::uint64_t>(value), digits);
}
/// An integer from text: leading blanks, sign, decimal or hexadecimal ("$1F", "0x1F"); 32-bit range.
int StrToInt(const std::string& s);  ///< EConvertError "'%s' is not a valid integer value"
/// As StrToInt, but def when the text is not a valid integer.
int StrToIntDef(const std::string& s, int def);
/// As StrToInt; false (value unchanged) when the text is not a valid integer.
bool TryStrToInt(const std::string& s, int& value);
/// As StrToInt for the 64-bit range.
std::int64_t StrToInt64(const std::string& s);
/// As StrToInt64, but def when the text is not valid.
std::int64_t StrToInt64Def(const std::string& s, std::int64_t def);
/// As StrToInt64; false (value unchanged) when the text is not valid.
bool TryStrToInt64(const std::string& s, std::int64_t& value);
/// "True"/"Yes" or "False"/"No" (any case), or a number (nonzero is true); EConvertError otherwise.
bool StrToBool(const std::string& s);
/// As StrToBool, but def when the text is not a boolean.
bool StrToBoolDef(const std::string& s, bool def);
std::string BoolToStr(bool b, bool useBoolStrs = false);  ///< "-1"/"0", or "True"/"False"

/// A float from text: blanks around, sign, digits with one '.', exponent; no thousand separators.
double StrToFloat(const std::string& s);  ///< EConvertError "'%s' is not a valid floating point value"
/// As StrToFloat, but def when the text is not a valid float.
double StrToFloatDef(const std::string& s, double def);
/// As StrToFloat; false (value unchanged) when the text is not valid.
bool TryStrToFloat(const std::string& s, double& value);
/// As TryStrToFloat (the framework's name for it).
bool TextToFloat(const std::string& s, double& value);

/// The layouts of FloatToStrF: general, exponent, fixed, with thousands, currency.
enum TFloatFormat {
    ffGeneral,   ///< The shortest of fixed and exponent notation.
    ffExponent,  ///< Scientific notation (d.ddddE+ddd).
    ffFixed,     ///< Fixed notation with a number of decimals.
    ffNumber,    ///< Fixed notation with thousand separators.
    ffCurrency   ///< A money amount with the currency symbol.
};
using enum TFloatFormat;
/// The framework's float texts: the value is taken to 18 significant digits and then rounded half
/// away from zero at the requested digit (so 0.125 with two decimals gives "0.13").
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits);
std::string FloatToStr(double value);  ///< ffGeneral, precision 15
/// A float formatted by a picture: '0' digit, '#' optional digit, '.', ',' thousands, "E+"/"E-"/"e+"/"e-"
/// exponent, quoted literal text, and up to three sections "positive;negative;zero".
std::string FormatFloat(const std::string& format, double value);
/// A currency text: CurrencyDecimals decimals with the currency symbol placed by CurrencyFormat.
std::string CurrToStr(double value);

/// Round to nearest, ties to even; EInvalidOp for values outside the 64-bit range or NaN.
std::int64_t Round(double value);
/// Towards zero; EInvalidOp for values outside the 64-bit range or NaN.
std::int64_t Trunc(double value);
/// The fractional part, with the value's sign.
double Frac(double value);
/// The integral part (towards zero), as a double.
double Int(double value);

// ---------------------------------------------------------------------------------------------
// Strings (1-based; see the note at the top on code points)

int Length(const std::string& s);  ///< code points
/// count code points from the 1-based code-point index; clipped to the string.
std::string Copy(const std::string& s, int index, int count = 0x7FFFFFFF);
int Pos(const std::string& sub, const std::string& s, int offset = 1);  ///< 0 when absent
/// Removes count code points from the 1-based index; nothing when index is out of range.
void Delete(std::string& s, int index, int count);
/// Inserts source before the 1-based code-point index of s (appends past the end).
void Insert(const std::string& source, std::string& s, int index);
/// count copies of c.
std::string StringOfChar(char c, int count);
std::string Trim(const std::string& s);  ///< removes characters <= ' ' at both ends
/// Removes characters <= ' ' at the start.
std::string TrimLeft(const std::string& s);
/// Removes characters <= ' ' at the end.
std::string TrimRight(const std::string& s);
std::string UpperCase(const std::string& s);  ///< ASCII letters only
/// ASCII letters only.
std::string LowerCase(const std::string& s);
std::string AnsiUpperCase(const std::string& s);  ///< code points: Latin, Latin-1, Greek, Cyrillic
/// Code points: Latin, Latin-1, Greek, Cyrillic.
std::string AnsiLowerCase(const std::string& s);
bool SameText(const std::string& a, const std::string& b);  ///< ASCII case-insensitive
/// ASCII case-insensitive comparison: negative, zero or positive.
int CompareText(const std::string& a, const std::string& b);
/// Byte-wise comparison: negative, zero or positive.
int CompareStr(const std::string& a, const std::string& b);
bool AnsiSameText(const std::string& a, const std::string& b);  ///< code-point case-insensitive
/// Code-point case-insensitive comparison: negative, zero or positive.
int AnsiCompareText(const std::string& a, const std::string& b);
/// Code-point comparison: negative, zero or positive.
int AnsiCompareStr(const std::string& a, const std::string& b);
/// True when both strings are equal (case-sensitive).
bool AnsiSameStr(const std::string& a, const std::string& b);

/// Options of StringReplace.
enum TReplaceFlag : unsigned {
    rfReplaceAll = 1,  ///< Replace every occurrence, not only the first.
    rfIgnoreCase = 2   ///< Compare without regard to (ASCII) case.
};
/// A combination of TReplaceFlag values.
using TReplaceFlags = unsigned;
/// Replaces the first occurrence of oldPattern (every one with rfReplaceAll; ASCII case-insensitive with
/// rfIgnoreCase).
std::string StringReplace(const std::string& s, const std::string& oldPattern, const std::string& newPattern,
                          TReplaceFlags flags);
/// The text in single quotes, quotes inside doubled: It's -> 'It''s'.
std::string QuotedStr(const std::string& s);
/// The text in the given quote character, that character inside doubled.
std::string AnsiQuotedStr(const std::string& s, char quote);
/// Removes the quoting from the start of src (returns the text, advances src past the closing
/// quote); returns an empty text and leaves src when it does not start with the quote.
std::string AnsiExtractQuotedStr(std::string& src, char quote);
/// The text without its quotes (doubled quotes inside undone); the text as it stands when not quoted.
std::string AnsiDequotedStr(const std::string& s, char quote);

/// UTF-8 as Windows-1251. Unmappable characters (and bytes of invalid UTF-8) become '?'.
std::string Utf8ToCp1251(std::string_view utf8);
/// Windows-1251 bytes as UTF-8.
std::string Cp1251ToUtf8(std::string_view cp1251);
/// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view s);
/// Text read from a file: UTF-8 as is (a byte-order mark is dropped), else Windows-1251.
std::string DecodeText(std::string_view bytes);
/// Calls f with every line of a text, without its end (CR, LF or CR LF); a last line without an
/// end is a line, an end at the very end starts none.
template <typename F>
void ForEachLine(std::string_view text, F&& f) {
    // The next CR and the next LF are each searched for only once they are passed, so that the
    // text is searched for each once whatever its lines end in.
    const std::size_t n = text.size();
    auto next = [&](char c, std::size_t from) {
        const std::size_t at = text.find(c, from);
        return at == std::string_view::npos ? n : at;
    };
    std::size_t i = 0, cr = next('\r', 0), lf = next('\n', 0);
    while (i < n) {
        if (cr < i) cr = next('\r', i);
        if (lf < i) lf = next('\n', i);
        std::size_t e = cr < lf ? cr : lf;
        f(text.substr(i, e - i));
        if (e < n && text[e] == '\r' && e + 1 < n && text[e + 1] == '\n') ++e;
        i = e + 1;
    }
}
/// The code points of UTF-8 text.
std::u32string Utf8ToCodePoints(std::string_view s);  ///< invalid bytes become U+FFFD
/// Code points as UTF-8.
std::string CodePointsToUtf8(std::u32string_view s);
/// The upper case of a code point (Latin, Latin-1, Greek, Cyrillic); others unchanged.
char32_t UnicodeUpper(char32_t c);
/// The lower case of a code point (Latin, Latin-1, Greek, Cyrillic); others unchanged.
char32_t UnicodeLower(char32_t c);

// ---------------------------------------------------------------------------------------------
// Files and folders ('/' is the path delimiter)

/// The path delimiter of file names.
constexpr char PathDelim = '/';
std::string ExtractFilePath(const std::string& fileName);  ///< with the trailing delimiter
std::string ExtractFileDir(const std::string& fileName);   ///< without it
/// The name after the last delimiter.
std::string ExtractFileName(const std::string& fileName);
std::string ExtractFileExt(const std::string& fileName);  ///< with the dot; "" when none
/// The name with its extension replaced by ext (which includes the dot), or added.
std::string ChangeFileExt(const std::string& fileName, const std::string& ext);
/// The path with one '/' at the end.
std::string IncludeTrailingPathDelimiter(const std::string& s);
/// The path without a '/' at the end (the root stays "/").
std::string ExcludeTrailingPathDelimiter(const std::string& s);
std::string ExpandFileName(const std::string& fileName);  ///< absolute, "." and ".." resolved
/// The current working folder.
std::string GetCurrentDir();
/// Changes the current working folder; false on failure.
bool SetCurrentDir(const std::string& dir);
bool FileExists(const std::string& fileName);  ///< a file (not a folder)
/// True when the path is a folder.
bool DirectoryExists(const std::string& dir);
/// Creates one folder; false when it exists or its parent does not.
bool CreateDir(const std::string& dir);
/// Creates the folder and every missing parent; true when it exists afterwards.
bool ForceDirectories(const std::string& dir);
/// Deletes a file; false on failure.
bool DeleteFile(const std::string& fileName);
/// Renames or moves a file; false on failure.
bool RenameFile(const std::string& oldName, const std::string& newName);
/// Removes an empty folder; false on failure.
bool RemoveDir(const std::string& dir);
std::int64_t FileSizeOf(const std::string& fileName);  ///< -1 when missing

/// File attribute: not writable.
constexpr int faReadOnly = 0x01;
/// File attribute: hidden (the name starts with '.').
constexpr int faHidden = 0x02;
/// File attribute: system file (FindFirst reports such entries only when asked).
constexpr int faSysFile = 0x04;
/// File attribute: volume label (never found on this system).
constexpr int faVolumeID = 0x08;
/// File attribute: folder.
constexpr int faDirectory = 0x10;
/// File attribute: plain file.
constexpr int faArchive = 0x20;
/// File attribute: symbolic link.
constexpr int faSymLink = 0x40;
/// Every attribute FindFirst can match.
constexpr int faAnyFile = 0x3F;
/// Attributes: faDirectory for folders, faReadOnly when not writable, faHidden for names that
/// start with '.', faArchive for plain files; -1 when the path does not exist.
int FileGetAttr(const std::string& fileName);
int FileSetAttr(const std::string& fileName, int attr);  ///< 0 or an errno value (read-only bit only)
/// Modification time as a file date (seconds since 1970, UTC); -1 when missing.
std::int64_t FileAge(const std::string& fileName);

/// One entry found by FindFirst/FindNext, and the state of the search.
struct TSearchRec {
    /// The entry's name, without the folder.
    std::string Name;
    /// The file's size in bytes.
    std::int64_t Size = 0;
    /// The entry's attributes (fa* flags).
    int Attr = 0;
    std::int64_t Time = 0;  ///< as FileAge
    /// Search state: the entries not reported yet.
    std::vector<TSearchRec> pending_;
    /// Search state: attributes the search leaves out.
    int excludeAttr_ = 0;
};
/// Wildcards '*' and '?' match case-insensitively ("*.*" matches every name). Files are found
/// always; folders, hidden and system entries only when attr asks for them. Results are sorted.
/// Returns 0 on success, else an errno-like code (ENOENT when nothing matches).
int FindFirst(const std::string& path, int attr, TSearchRec& rec);
/// The next entry of a search begun by FindFirst: 0, or ENOENT when there are no more.
int FindNext(TSearchRec& rec);
/// Ends a search and frees its state.
void FindClose(TSearchRec& rec);
bool MatchesMask(const std::string& name, const std::string& mask);  ///< case-insensitive wildcards

/// Whole-file I/O: reads all bytes (EFOpenError on failure); writes to a temporary file in the
/// same folder and renames it over the target (EFCreateError on failure; the target is untouched).
std::string ReadFileBytes(const std::string& fileName);
/// Writes the file completely or not at all (see ReadFileBytes).
void WriteFileAtomic(const std::string& fileName, std::string_view bytes);

// ---------------------------------------------------------------------------------------------
// Command line, ticks, sleeping

void SetCommandLine(int argc, const char* const* argv);  ///< called from main
/// The number of command-line arguments after the program name.
int ParamCount();
std::string ParamStr(int index);  ///< 0: the program file (absolute); "" out of range
bool FindCmdLineSwitch(const std::string& name, bool ignoreCase = true);  ///< "/name" or "-name"

/// Milliseconds since an arbitrary start (wraps after about 49 days).
win::DWORD GetTickCount();
/// Milliseconds since an arbitrary start, without wrapping.
std::uint64_t GetTickCount64();
/// Suspends the calling thread for ms milliseconds.
void Sleep(win::DWORD ms);

// ---------------------------------------------------------------------------------------------
/// String tables compiled into the program: the text of a string id, "" when missing.
std::string LoadStr(int ident);
/// The string of ident, formatted with args (see Format).
std::string FmtLoadStr(int ident, const std::vector<TVarRec>& args);

// ---------------------------------------------------------------------------------------------
// Dates: days since 1899-12-30 with the time of day as the fraction.

/// A date and time: days since 1899-12-30, the time of day as the fraction.
using TDateTime = double;
/// The current local date and time.
TDateTime Now();
/// Today's local date, with no time part.
TDateTime Date();
/// The current local time of day, with no date part.
TDateTime Time();
/// Gregorian leap years: divisible by 4, except centuries not divisible by 400.
bool IsLeapYear(int year);
TDateTime EncodeDate(int year, int month, int day);  ///< EConvertError on invalid dates
/// A time of day from its parts; EConvertError on an invalid time.
TDateTime EncodeTime(int hour, int min, int sec, int msec);
/// Splits a date into year, month (1-12) and day.
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
/// Splits the time of day into hours, minutes, seconds and milliseconds.
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
/// A date and time formatted by a picture: d dd ddd (short day name) dddd (long day name) m mm mmm (short
/// month name) mmmm (long month name) yy yyyy h hh n nn s ss z zzz, '/' and ':' as the separators, text in
/// double or single quotes as it stands.
std::string FormatDateTime(const std::string& format, TDateTime dt);
/// The date in ShortDateFormat.
std::string DateToStr(TDateTime dt);
/// The time in LongTimeFormat.
std::string TimeToStr(TDateTime dt);
/// The date and the time, separated by a blank.
std::string DateTimeToStr(TDateTime dt);
/// Converts a file date (seconds since 1970, UTC) to local date and time.
TDateTime FileDateToDateTime(std::int64_t fileDate);

}  // namespace fw
