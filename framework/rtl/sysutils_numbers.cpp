/*
 * Numbers become text and text becomes numbers here, with separators and currency layouts read
 * from the global FormatSettings on each call, so text written under one set of separators may not
 * parse under another. A double is first rounded once by FloatToDecimal into a FloatRec of decimal
 * digits and an exponent; the later helpers only place those digits, and the sign is added at the
 * end. Parsing has one strict routine for integers and one for floats, and their wrappers differ
 * in how they report failure: an exception, false or a default. FormatFloat splits its picture
 * into sections and lets the text from the first one decide which applies.
 */
#include "framework/rtl/sysutils.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/sys/ui_texts.h"

namespace fw {

namespace {

// Does not return, so callers such as StrToInt may use their local after the call and StrToBool
// may end without a return statement.
[[noreturn]] void ConvertError(const std::string& fmt, const std::string& arg) {
    throw EConvertError(Format(fmt, {arg}));
}

// ---------------------------------------------------------------------------------------------
// Float to decimal digits

struct FloatRec {
    // Cleared whenever the digits round away to zero, so -0.001 at two decimals prints as 0.00
    // without a minus sign.
    bool negative = false;
    bool special = false;  // NaN or infinity: text in digits
    // The point stands before the first digit: 1234.5 is digits "12345" with exponent 4, and 0.04
    // is digits "4" with exponent -1.
    int exponent = 0;      // value = 0.digits * 10^exponent
    std::string digits;    // no trailing zeros; empty for zero
};

// Takes the value to 18 significant digits, then rounds half away from zero so that at most
// `precision` significant digits and at most `decimals` digits after the point remain.
FloatRec FloatToDecimal(double value, int precision, int decimals) {
    FloatRec r;
    if (std::isnan(value)) {
        r.special = true;
        r.digits = "NAN";
        return r;
    }
    if (std::isinf(value)) {
        r.special = true;
        r.negative = value < 0;
        r.digits = "INF";
        return r;
    }
    r.negative = std::signbit(value);
    double a = std::fabs(value);
    if (a == 0) {
        r.negative = false;
        return r;
    }
    char buf[64];
    // Seventeen digits after the point plus the one before it give the 18 digits that the
    // precision limit relies on.
    std::snprintf(buf, sizeof buf, "%.17e", a);
    std::string d;
    d += buf[0];
    // Skips the first digit, already taken, and the point.
    const char* p = buf + 2;
    while (*p >= '0' && *p <= '9') d += *p++;
    int e10 = std::atoi(p + 1);  // after 'e'
    // printf puts one digit before the point and FloatRec puts none, hence the shift by one:
    // 1.2345e+03 becomes 0.12345 * 10^4.
    int exponent = e10 + 1;
    precision = std::clamp(precision, 1, 18);
    // The number of digits to keep. For 1234.5 with no decimals it is min(precision, 4 + 0) = 4,
    // so the fifth digit, 5, rounds the result up to "1235". The sum is computed in long long
    // because callers pass 9999 decimals to mean that only the precision limits the result.
    long long nll = std::min<long long>(precision, static_cast<long long>(exponent) + decimals);
    // A negative count means the first digit lies at least two places beyond the last one kept, so
    // the value is below half a unit and becomes zero. A count of exactly 0 must go on, since
    // 0.006 at two decimals still rounds up to 0.01.
    if (nll < 0) {
        r.negative = false;
        return r;
    }
    auto n = static_cast<std::size_t>(nll);
    if (n < d.size()) {
        bool up = d[n] >= '5';
        d.resize(n);
        if (up) {
            int k = static_cast<int>(n) - 1;
            // Carries through a run of nines. If the carry leaves the front, 999.6 without
            // decimals turns from "999" into "1000" and the exponent grows from 3 to 4.
            while (k >= 0 && d[static_cast<std::size_t>(k)] == '9') {
                d[static_cast<std::size_t>(k)] = '0';
                --k;
            }
            if (k >= 0) {
                ++d[static_cast<std::size_t>(k)];
            } else {
                d.insert(d.begin(), '1');
                ++exponent;
                // Keeps the length at n after the carry added a digit; the dropped one is a zero.
                // With n == 0 the new '1' is the whole result and has to stay.
                if (d.size() > n && n > 0) d.pop_back();
            }
        }
    }
    while (!d.empty() && d.back() == '0') d.pop_back();
    // Zero has a single form, with empty digits, exponent 0 and no sign, which the callers test
    // through digits.empty().
    if (d.empty()) {
        r.negative = false;
        r.exponent = 0;
        return r;
    }
    r.digits = d;
    r.exponent = exponent;
    return r;
}

// Accepting indexes outside the string lets callers pad freely: negative ones give the zeros
// between the point and the first digit of a small number, and those past the end restore the
// stripped trailing zeros.
char DigitAt(const FloatRec& r, int i) {  // i-th digit (0-based) or '0' past the end
    return i >= 0 && i < static_cast<int>(r.digits.size()) ? r.digits[static_cast<std::size_t>(i)] : '0';
}

std::string GroupThousands(const std::string& intPart) {
    std::string out;
    int n = static_cast<int>(intPart.size());
    for (int i = 0; i < n; ++i) {
        out += intPart[static_cast<std::size_t>(i)];
        // Digits still to come; a separator follows when they form whole groups. "1234567" has 6
        // left after the first digit and 3 left after the fourth, which gives 1,234,567.
        int rest = n - 1 - i;
        if (rest > 0 && rest % 3 == 0) out += FormatSettings.ThousandSeparator;
    }
    return out;
}

// Integer part and `decimals` fraction digits of r (no sign).
std::string FixedBody(const FloatRec& r, int decimals, bool thousands) {
    std::string ip;
    if (r.exponent <= 0 || r.digits.empty()) {
        ip = "0";
    } else {
        for (int i = 0; i < r.exponent; ++i) ip += DigitAt(r, i);
    }
    std::string out = thousands ? GroupThousands(ip) : ip;
    if (decimals > 0) {
        out += FormatSettings.DecimalSeparator;
        // The fraction starts at the digit with index exponent. For 0.04 that is -1, so two
        // decimals read indexes -1 and 0 and give "04".
        int start = r.digits.empty() ? 0 : r.exponent;
        for (int i = 0; i < decimals; ++i) out += DigitAt(r, start + i);
    }
    return out;
}

// minDigits pads the number only, before the sign goes in front, so 3 with a width of 3 and a plus
// sign becomes "+003".
std::string ExponentText(int e, int minDigits, bool plusSign) {
    std::string s = std::to_string(std::abs(e));
    while (static_cast<int>(s.size()) < minDigits) s.insert(s.begin(), '0');
    if (e < 0)
        s.insert(s.begin(), '-');
    else if (plusSign)
        s.insert(s.begin(), '+');
    return s;
}

std::string GeneralBody(const FloatRec& r, int precision, int expDigits) {
    if (r.digits.empty()) return "0";
    int nd = static_cast<int>(r.digits.size());
    // Positional notation is used for exponents from -3 up to the precision. 0.0001 has exponent
    // -3 and is written out, while 0.00001 has -4 and becomes "1E-5".
    if (r.exponent > precision || r.exponent < -3) {
        std::string s(1, r.digits[0]);
        if (nd > 1) {
            s += FormatSettings.DecimalSeparator;
            s += r.digits.substr(1);
        }
        s += 'E';
        // Back to one digit before the point, so the printed exponent is one less than the stored
        // one.
        s += ExponentText(r.exponent - 1, expDigits, false);
        return s;
    }
    std::string s;
    if (r.exponent <= 0) {
        s = "0";
        s += FormatSettings.DecimalSeparator;
        s += std::string(static_cast<std::size_t>(-r.exponent), '0');
        s += r.digits;
        return s;
    }
    // DigitAt supplies the zeros that were stripped, so 1200 with digits "12" and exponent 4 is
    // written in full.
    for (int i = 0; i < r.exponent; ++i) s += DigitAt(r, i);
    if (nd > r.exponent) {
        s += FormatSettings.DecimalSeparator;
        s += r.digits.substr(static_cast<std::size_t>(r.exponent));
    }
    return s;
}

// num must come without a sign, because the chosen layout places the minus or the parentheses
// itself. Format 0 and any number not listed share the default branch in both switches.
std::string CurrencyText(const std::string& num, bool negative) {
    const std::string& c = FormatSettings.CurrencyString;
    if (!negative) {
        switch (FormatSettings.CurrencyFormat) {
            case 1:
                return num + c;
            case 2:
                return c + " " + num;
            case 3:
                return num + " " + c;
            default:
                return c + num;
        }
    }
    switch (FormatSettings.NegCurrFormat) {
        case 1:
            return "-" + c + num;
        case 2:
            return c + "-" + num;
        case 3:
            return c + num + "-";
        case 4:
            return "(" + num + c + ")";
        case 5:
            return "-" + num + c;
        case 6:
            return num + "-" + c;
        case 7:
            return num + c + "-";
        case 8:
            return "-" + num + " " + c;
        case 9:
            return "-" + c + " " + num;
        case 10:
            return num + " " + c + "-";
        case 11:
            return c + " " + num + "-";
        case 12:
            return c + " -" + num;
        case 13:
            return num + "- " + c;
        case 14:
            return "(" + c + " " + num + ")";
        case 15:
            return "(" + num + " " + c + ")";
        default:
            return "(" + c + num + ")";
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Integers

std::string IntToStrSigned(std::int64_t value) {
    return std::to_string(value);
}
std::string UIntToStr(std::uint64_t value) {
    return std::to_string(value);
}

// digits is a minimum width, capped at 64: 255 with 4 digits gives "00FF", and a longer number is
// never cut.
std::string UIntToHex(std::uint64_t value, int digits) {
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    // The body runs at least once, so zero yields "0" instead of an empty string.
    do {
        s.insert(s.begin(), hex[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    digits = std::min(digits, 64);
    while (static_cast<int>(s.size()) < digits) s.insert(s.begin(), '0');
    return s;
}

namespace {
// Integer text: leading blanks, sign, decimal digits or hexadecimal after '$', "0x", "x".
bool ParseInt(const std::string& s, std::int64_t lo, std::int64_t hi, std::uint64_t hexMax,
              std::int64_t& out) {
    // Only leading blanks are accepted; a trailing blank reaches the digit loop and makes the
    // whole text invalid.
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        neg = s[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    } else if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    }
    // Rejects empty text and a sign or hexadecimal prefix with no digits after it.
    if (i >= s.size()) return false;
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        // Overflow of 64 bits is found by the multiplication and addition themselves, not by a
        // division per digit.
        const std::uint64_t base = hex ? 16 : 10;
        if (__builtin_mul_overflow(v, base, &v) ||
            __builtin_add_overflow(v, static_cast<std::uint64_t>(d), &v))
            return false;
        // Also stops long decimal texts early; their tighter signed limits are tested after the
        // loop.
        if (v > hexMax) return false;
    }
    if (hex) {
        // Hexadecimal texts cover the unsigned range and wrap into the signed one.
        std::int64_t sv;
        // hexMax also selects the width of the wrap. With the 32-bit limit "$FFFFFFFF" is -1,
        // while the 64-bit limit reads the same text as 4294967295.
        if (hexMax == 0xFFFFFFFFull)
            sv = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        else
            sv = static_cast<std::int64_t>(v);
        // Negation is done in unsigned arithmetic because negating the smallest signed value would
        // overflow.
        out = neg ? static_cast<std::int64_t>(0ull - static_cast<std::uint64_t>(sv)) : sv;
        // The negated value can leave the 32-bit range and must be narrowed again: "-$80000000"
        // negates to 2147483648 and wraps back to -2147483648.
        if (hexMax == 0xFFFFFFFFull) out = static_cast<std::int32_t>(static_cast<std::uint32_t>(out));
        return true;
    }
    if (neg) {
        // The negative range reaches one further than the positive one, so "-2147483648" passes
        // where "2147483648" fails. Adding 1 in unsigned form avoids overflow when hi is
        // INT64_MAX.
        if (v > static_cast<std::uint64_t>(hi) + 1) return false;
        out = static_cast<std::int64_t>(0ull - v);
    } else {
        if (v > static_cast<std::uint64_t>(hi)) return false;
        out = static_cast<std::int64_t>(v);
    }
    return out >= lo && out <= hi;
}
}  // namespace

// On failure value keeps what it held, since the parse writes to a local first.
bool TryStrToInt(const std::string& s, int& value) {
    std::int64_t v;
    if (!ParseInt(s, INT32_MIN, INT32_MAX, 0xFFFFFFFFull, v)) return false;
    value = static_cast<int>(v);
    return true;
}

int StrToInt(const std::string& s) {
    int v;
    if (!TryStrToInt(s, v)) ConvertError(win::texts::Get(win::texts::Text::NotAnInteger), s);
    return v;
}

int StrToIntDef(const std::string& s, int def) {
    int v;
    return TryStrToInt(s, v) ? v : def;
}

bool TryStrToInt64(const std::string& s, std::int64_t& value) {
    return ParseInt(s, INT64_MIN, INT64_MAX, std::numeric_limits<std::uint64_t>::max(), value);
}

std::int64_t StrToInt64(const std::string& s) {
    std::int64_t v;
    if (!TryStrToInt64(s, v)) ConvertError(win::texts::Get(win::texts::Text::NotAnInteger), s);
    return v;
}

std::int64_t StrToInt64Def(const std::string& s, std::int64_t def) {
    std::int64_t v;
    return TryStrToInt64(s, v) ? v : def;
}

bool StrToBoolDef(const std::string& s, bool def) {
    if (SameText(s, "True") || SameText(s, "Yes")) return true;
    if (SameText(s, "False") || SameText(s, "No")) return false;
    double d;
    // Words are tried first, then any number that parses as a float: zero is false and the rest,
    // such as "-1" or "0.5", are true.
    if (TryStrToFloat(s, d)) return d != 0;
    return def;
}

bool StrToBool(const std::string& s) {
    if (SameText(s, "True") || SameText(s, "Yes")) return true;
    if (SameText(s, "False") || SameText(s, "No")) return false;
    double d;
    if (TryStrToFloat(s, d)) return d != 0;
    ConvertError(win::texts::Get(win::texts::Text::NotABoolean), s);
}

// StrToBool reads back both styles, the words by comparison and "-1" and "0" as numbers.
std::string BoolToStr(bool b, bool useBoolStrs) {
    if (useBoolStrs) return b ? "True" : "False";
    return b ? "-1" : "0";
}

// ---------------------------------------------------------------------------------------------
// Floats

bool TextToFloat(const std::string& s, double& value) {
    // Blanks and control characters are trimmed at both ends. The remaining text is checked by
    // hand and copied to t with '.' as the point, so that strtod sees neither the separator in
    // FormatSettings nor the other forms it would accept, such as "inf" or "0x10".
    std::size_t i = 0, n = s.size();
    while (i < n && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    while (n > i && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
    std::string t;
    std::size_t j = i;
    if (j < n && (s[j] == '+' || s[j] == '-')) t += s[j++];
    int mant = 0;
    while (j < n && s[j] >= '0' && s[j] <= '9') {
        t += s[j++];
        ++mant;
    }
    if (j < n && s[j] == FormatSettings.DecimalSeparator) {
        t += '.';
        ++j;
        while (j < n && s[j] >= '0' && s[j] <= '9') {
            t += s[j++];
            ++mant;
        }
    }
    // Digits are needed on at least one side of the separator: "5." and ".5" pass when '.' is the
    // separator, while a lone "." or sign does not.
    if (mant == 0) return false;
    if (j < n && (s[j] == 'e' || s[j] == 'E')) {
        t += 'e';
        ++j;
        if (j < n && (s[j] == '+' || s[j] == '-')) t += s[j++];
        int ed = 0;
        while (j < n && s[j] >= '0' && s[j] <= '9') {
            t += s[j++];
            ++ed;
        }
        if (ed == 0) return false;
    }
    // Anything left over is an error, which also rules out thousands separators.
    if (j != n) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // strtod has to consume the whole copy, which requires a C locale whose decimal point is '.'.
    if (end != t.c_str() + t.size()) return false;
    // A number beyond the range of double, such as "1e400", is refused rather than returned as
    // infinity.
    if (std::isinf(v)) return false;
    value = v;
    return true;
}

bool TryStrToFloat(const std::string& s, double& value) {
    return TextToFloat(s, value);
}

double StrToFloat(const std::string& s) {
    double v;
    if (!TextToFloat(s, v)) ConvertError(win::texts::Get(win::texts::Text::NotAFloat), s);
    return v;
}

double StrToFloatDef(const std::string& s, double def) {
    double v;
    return TextToFloat(s, v) ? v : def;
}

// The meaning of digits depends on the format: the minimum exponent width for ffGeneral and
// ffExponent, limited to 4, and the number of decimals for the other three, limited to 18.
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
    precision = std::clamp(precision, 1, 18);
    std::string body;
    FloatRec r;
    switch (format) {
        case ffGeneral:
            r = FloatToDecimal(value, precision, 9999);
            if (r.special) break;
            body = GeneralBody(r, precision, std::clamp(digits, 0, 4));
            break;
        case ffExponent: {
            r = FloatToDecimal(value, precision, 9999);
            if (r.special) break;
            // Writes exactly precision digits, including zeros that FloatToDecimal stripped.
            // 1234.5 with precision 5 and digits 3 becomes "1.2345E+003".
            body += DigitAt(r, 0);
            if (precision > 1) {
                body += FormatSettings.DecimalSeparator;
                for (int i = 1; i < precision; ++i) body += DigitAt(r, i);
            }
            body += 'E';
            body += ExponentText(r.digits.empty() ? 0 : r.exponent - 1, std::clamp(digits, 0, 4), true);
            break;
        }
        case ffFixed:
        case ffNumber:
        case ffCurrency: {
            int dec = std::clamp(digits, 0, 18);
            r = FloatToDecimal(value, precision, dec);
            if (r.special) break;
            // The integer part has more places than there are significant digits, and filling them
            // with zeros would suggest accuracy that is not there. 123456 in ffFixed with
            // precision 3 therefore becomes "1.23E5".
            if (r.exponent > precision) {
                body = GeneralBody(r, precision, 0);
                if (format == ffCurrency)
                    body = CurrencyText(body, r.negative);
                else if (r.negative)
                    body.insert(body.begin(), '-');
                return body;
            }
            body = FixedBody(r, dec, format != ffFixed);
            // Returns at once because CurrencyText has already placed the sign; going on would add
            // a second one.
            if (format == ffCurrency) return CurrencyText(body, r.negative);
            break;
        }
    }
    // NaN and infinity leave the switch early in each format and are written without separators,
    // padding or currency.
    if (r.special) return (r.negative ? "-" : "") + r.digits;
    if (r.negative) body.insert(body.begin(), '-');
    return body;
}

// Fifteen digits hide the binary rounding error of a double: 0.1 + 0.2 prints as "0.3", not
// "0.30000000000000004".
std::string FloatToStr(double value) {
    return FloatToStrF(value, ffGeneral, 15, 0);
}

std::string CurrToStr(double value) {
    return FloatToStrF(value, ffGeneral, 18, 0);
}

namespace {
struct Picture {
    std::string text;
};

// Formats |value| by one section of a FormatFloat picture. A value of 19 or more integer digits
// under a picture without an exponent sets tooLarge and gives no text.
std::string ApplyPicture(const std::string& pic, double value, bool& tooLarge) {
    // Scan: count digit placeholders before and after the point, thousands, exponent.
    int intZeros = 0, intDigits = 0, fracZeros = 0, fracDigits = 0;
    bool point = false, thousands = false, sci = false, sciPlus = false;
    int expZeros = 0;
    char expChar = 'E';
    int firstZeroIntPos = -1;  // position among integer placeholders of the first '0'
    std::size_t i = 0;
    while (i < pic.size()) {
        char c = pic[i];
        // Quoted text is skipped so that a '0', '#' or 'E' inside it is not counted. The second
        // loop below must recognise the same quotes and exponent markers, or the counts would not
        // fit the output. An unclosed quote runs to the end of the picture.
        if (c == '\'' || c == '"') {
            std::size_t e = pic.find(c, i + 1);
            i = e == std::string::npos ? pic.size() : e + 1;
            continue;
        }
        // An E starts an exponent only when a sign follows; otherwise it is a literal. "E+" shows
        // the sign for positive exponents too, "E-" only for negative ones, and the zeros after it
        // set the minimum width.
        if (!sci && (c == 'E' || c == 'e') && i + 1 < pic.size() &&
            (pic[i + 1] == '+' || pic[i + 1] == '-')) {
            sci = true;
            expChar = c;
            sciPlus = pic[i + 1] == '+';
            i += 2;
            while (i < pic.size() && pic[i] == '0') {
                ++expZeros;
                ++i;
            }
            continue;
        }
        if (!sci) {
            if (c == '0' || c == '#') {
                if (point) {
                    ++fracDigits;
                    // Remembers the place of the last '0', so every fraction digit up to it is
                    // mandatory: "0.0#" has two places of which one is always shown.
                    if (c == '0') fracZeros = fracDigits;
                } else {
                    if (c == '0' && firstZeroIntPos < 0) firstZeroIntPos = intDigits;
                    ++intDigits;
                }
            } else if (c == '.') {
                point = true;
            } else if (c == ',') {
                thousands = true;
            }
        }
        ++i;
    }
    // From the first '0' to the point each placeholder is mandatory, even a '#'. "#,##0" has four
    // placeholders with the first '0' at index 3, so one digit is always shown.
    if (firstZeroIntPos >= 0) intZeros = intDigits - firstZeroIntPos;
    bool hasPlaceholders = intDigits + fracDigits > 0;

    std::string intText, fracText, expText;
    bool negative = false;
    if (!hasPlaceholders) {
        // A picture without placeholders prints only its literals.
    } else if (sci) {
        // Integer and fraction placeholders together set the significant digits. 1234.5 under
        // "0.00E+00" keeps "123", puts 1 before the point and 23 after it, and gets exponent 4 - 1
        // = 3, printed as "1.23E+03".
        int prec = std::clamp(intDigits + fracDigits, 1, 18);
        FloatRec r = FloatToDecimal(value, prec, 9999);
        negative = r.negative;
        int ip = std::max(intDigits, 1);
        int e = r.digits.empty() ? 0 : r.exponent - ip;
        for (int k = 0; k < ip; ++k) intText += DigitAt(r, k);
        // Drop leading zeros of the integer part beyond the zero placeholders.
        while (static_cast<int>(intText.size()) > std::max(intZeros, 1) && intText[0] == '0')
            intText.erase(0, 1);
        for (int k = 0; k < fracDigits; ++k) fracText += DigitAt(r, ip + k);
        while (static_cast<int>(fracText.size()) > fracZeros && !fracText.empty() && fracText.back() == '0')
            fracText.pop_back();
        expText = std::to_string(std::abs(e));
        while (static_cast<int>(expText.size()) < expZeros) expText.insert(expText.begin(), '0');
        if (e < 0)
            expText.insert(expText.begin(), '-');
        else if (sciPlus)
            expText.insert(expText.begin(), '+');
    } else {
        FloatRec r = FloatToDecimal(value, 18, fracDigits);
        if (r.special) return (r.negative ? "-" : "") + r.digits;
        // More integer places than the 18 digits available could only be filled with invented
        // zeros, so the caller switches to another format.
        if (!r.digits.empty() && r.exponent > 18) {
            tooLarge = true;
            return {};
        }
        negative = r.negative;
        // Values below 1 contribute no integer digits, so 0.5 under "#.00" gives ".50"; the next
        // step adds a leading zero only if the picture demands it.
        if (!r.digits.empty() && r.exponent > 0)
            for (int k = 0; k < r.exponent; ++k) intText += DigitAt(r, k);
        while (static_cast<int>(intText.size()) < intZeros) intText.insert(intText.begin(), '0');
        int start = r.digits.empty() ? 0 : r.exponent;
        for (int k = 0; k < fracDigits; ++k) fracText += DigitAt(r, start + k);
        while (static_cast<int>(fracText.size()) > fracZeros && fracText.back() == '0') fracText.pop_back();
        // Grouping comes after the zero padding, so the added zeros are grouped as well: 5 under
        // "0,000" becomes "0,005".
        if (thousands) intText = GroupThousands(intText);
    }

    // Emit: literals stay in place. Without thousands grouping or an exponent the integer digits
    // fill the integer placeholders from the right, so literals between them ("### ##0") stand
    // between the digits; digits beyond the placeholders go to the first one. Otherwise the
    // integer digits appear at the first integer placeholder.
    std::string out;
    const bool positional = hasPlaceholders && !sci && !thousands;
    // Negative when there are more placeholders than digits; the leftmost ones then print nothing.
    // Under "### ##0", 1234567 has extra = 1, so the first placeholder writes "12" and the result
    // is "1234 567".
    const int extra = static_cast<int>(intText.size()) - intDigits;  // digits beyond the placeholders
    int intIndex = 0;
    // Positional output writes its digits one placeholder at a time, so intDone starts true to
    // keep the point from writing the whole integer text again.
    bool intDone = positional, fracStarted = false, expDone = false;
    std::size_t fracPos = 0;
    point = false;
    i = 0;
    while (i < pic.size()) {
        char c = pic[i];
        if (c == '\'' || c == '"') {
            std::size_t e = pic.find(c, i + 1);
            std::size_t end = e == std::string::npos ? pic.size() : e;
            out.append(pic, i + 1, end - i - 1);
            i = e == std::string::npos ? pic.size() : e + 1;
            continue;
        }
        if (sci && !expDone && (c == 'E' || c == 'e') && i + 1 < pic.size() &&
            (pic[i + 1] == '+' || pic[i + 1] == '-')) {
            if (!intDone) {
                out += intText;
                intDone = true;
            }
            if (!fracStarted && !fracText.empty()) {
                out += FormatSettings.DecimalSeparator + fracText;
                fracStarted = true;
                fracPos = fracText.size();
            }
            out += expChar;
            out += expText;
            expDone = true;
            i += 2;
            while (i < pic.size() && pic[i] == '0') ++i;
            continue;
        }
        if (c == '0' || c == '#') {
            if (!point && positional) {
                const int k = intIndex++;
                if (k == 0 && extra > 0) out.append(intText, 0, static_cast<std::size_t>(extra));
                const int d = k + extra;
                if (d >= 0 && d < static_cast<int>(intText.size()))
                    out += intText[static_cast<std::size_t>(d)];
            } else if (!point) {
                if (!intDone) {
                    out += intText;
                    intDone = true;
                }
            } else {
                if (fracPos < fracText.size()) out += fracText[fracPos++];
            }
        } else if (c == '.') {
            if (!intDone) {
                out += intText;
                intDone = true;
            }
            point = true;
            // The separator is written only if fraction digits survived the trimming, so 5 under
            // "0.##" is "5" and not "5.".
            if (!fracText.empty() && !fracStarted) {
                out += FormatSettings.DecimalSeparator;
                fracStarted = true;
            }
        } else if (c == ',') {
            // thousands marker, consumed
        } else {
            out += c;
        }
        ++i;
    }
    if (!intDone && hasPlaceholders) out.insert(0, intText);
    (void)negative;
    return out;
}

// Quotes are kept in the sections because ApplyPicture needs them to recognise literals, and a ';'
// between them does not split. The result holds at least one section, even for empty text.
std::vector<std::string> SplitSections(const std::string& f) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '\'' || c == '"') {
            std::size_t e = f.find(c, i + 1);
            std::size_t end = e == std::string::npos ? f.size() - 1 : e;
            parts.back().append(f, i, end - i + 1);
            i = end;
            continue;
        }
        if (c == ';') {
            parts.emplace_back();
            continue;
        }
        parts.back() += c;
    }
    return parts;
}
}  // namespace

std::string FormatFloat(const std::string& format, double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (format.empty()) return FloatToStr(value);
    auto parts = SplitSections(format);
    const std::string& pos = parts[0];
    // Numbers too long for a fixed picture are written in the general format.
    bool tooLarge = false;
    auto apply = [&](const std::string& pic, double v) {
        std::string t = ApplyPicture(pic, v, tooLarge);
        // Uses the original signed value, not v, which is why the caller returns this text without
        // adding a minus sign.
        return tooLarge ? FloatToStrF(value, ffGeneral, 15, 0) : t;
    };
    // Which section applies depends on the value after rounding by the positive section.
    std::string text = apply(pos, std::fabs(value));
    if (tooLarge) return text;
    bool isZero = text.find_first_of("123456789") == std::string::npos;
    // With "0.00;(0.00);zero", -0.001 is first rounded to "0.00" and so takes the third section.
    // Without a third section it stays "0.00", with no minus sign.
    if (isZero && parts.size() >= 3 && !parts[2].empty()) return apply(parts[2], 0.0);
    if (value < 0 && !isZero) {
        // The negative section receives the absolute value and has to show the sign itself:
        // -1234.5 under "0.00;(0.00)" is "(1234.50)". If that section is missing or empty, the
        // first text is reused with a minus sign.
        if (parts.size() >= 2 && !parts[1].empty()) return apply(parts[1], std::fabs(value));
        return "-" + text;
    }
    return text;
}

std::int64_t Round(double value) {
    // The limits are plus and minus 2^63, both exact as doubles. The upper one is excluded because
    // the largest 64-bit integer is 2^63 - 1. Converting a value outside this range would be
    // undefined behaviour.
    if (std::isnan(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
        throw EInvalidOp("Invalid floating point operation");
    // nearbyint follows the current rounding mode, by default half to even, so 2.5 gives 2 and 3.5
    // gives 4. FloatToDecimal rounds halves away from zero instead.
    return static_cast<std::int64_t>(std::nearbyint(value));
}

std::int64_t Trunc(double value) {
    if (std::isnan(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
        throw EInvalidOp("Invalid floating point operation");
    // The conversion drops the fraction, so -2.7 becomes -2.
    return static_cast<std::int64_t>(value);
}

double Int(double value) {
    return std::trunc(value);
}
// Keeps the sign of value, so -2.75 gives -0.75 and Int(x) + Frac(x) restores x.
double Frac(double value) {
    return value - std::trunc(value);
}

}  // namespace fw
