#include "framework/rtl/sysutils.h"

#include "platform/sys/files.h"
#include "platform/sys/resources.h"
#include "platform/sys/utf8.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

#if __has_include("platform/sys/clock.h")
#include "platform/sys/clock.h"
#endif

namespace fw {

TFormatSettings FormatSettings;

namespace {

// ---------------------------------------------------------------------------------------------
// UTF-8 scanning

// Length in bytes of the valid UTF-8 sequence at s[i]; 0 when invalid.
std::size_t Utf8SeqLen(std::string_view s, std::size_t i, char32_t* cp = nullptr) {
    return win::utf8::SequenceLength(s, i, cp);
}

// Byte offsets of the code points of s plus s.size() at the end (bad bytes as the UTF-8 module
// counts them).
std::vector<std::size_t> CpOffsets(std::string_view s) {
    std::vector<std::size_t> off;
    off.reserve(s.size() + 1);
    for (std::size_t i = 0; i < s.size(); win::utf8::Next(s, i)) off.push_back(i);
    off.push_back(s.size());
    return off;
}

void AppendUtf8(std::string& out, char32_t c) {
    win::utf8::Append(out, c);
}

constexpr char32_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

char32_t Cp1251ToCodePoint(unsigned char b) {
    if (b < 0x80) return b;
    if (b >= 0xC0) return 0x0410 + (b - 0xC0);
    return kCp1251High[b - 0x80];
}

int CodePointToCp1251(char32_t c) {
    if (c < 0x80) return static_cast<int>(c);
    if (c >= 0x0410 && c <= 0x044F) return static_cast<int>(0xC0 + (c - 0x0410));
    for (int i = 0; i < 64; ++i)
        if (kCp1251High[i] == c) return 0x80 + i;
    return -1;
}

[[noreturn]] void ConvertError(const std::string& fmt, const std::string& arg) {
    throw EConvertError(Format(fmt, {arg}));
}

// ---------------------------------------------------------------------------------------------
// Float to decimal digits

struct FloatRec {
    bool negative = false;
    bool special = false;  // NaN or infinity: text in digits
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
    std::snprintf(buf, sizeof buf, "%.17e", a);
    std::string d;
    d += buf[0];
    const char* p = buf + 2;
    while (*p >= '0' && *p <= '9') d += *p++;
    int e10 = std::atoi(p + 1);  // after 'e'
    int exponent = e10 + 1;
    precision = std::clamp(precision, 1, 18);
    long long nll = std::min<long long>(precision, static_cast<long long>(exponent) + decimals);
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
            while (k >= 0 && d[static_cast<std::size_t>(k)] == '9') {
                d[static_cast<std::size_t>(k)] = '0';
                --k;
            }
            if (k >= 0) {
                ++d[static_cast<std::size_t>(k)];
            } else {
                d.insert(d.begin(), '1');
                ++exponent;
                if (d.size() > n && n > 0) d.pop_back();
            }
        }
    }
    while (!d.empty() && d.back() == '0') d.pop_back();
    if (d.empty()) {
        r.negative = false;
        r.exponent = 0;
        return r;
    }
    r.digits = d;
    r.exponent = exponent;
    return r;
}

char DigitAt(const FloatRec& r, int i) {  // i-th digit (0-based) or '0' past the end
    return i >= 0 && i < static_cast<int>(r.digits.size()) ? r.digits[static_cast<std::size_t>(i)] : '0';
}

std::string GroupThousands(const std::string& intPart) {
    std::string out;
    int n = static_cast<int>(intPart.size());
    for (int i = 0; i < n; ++i) {
        out += intPart[static_cast<std::size_t>(i)];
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
        int start = r.digits.empty() ? 0 : r.exponent;
        for (int i = 0; i < decimals; ++i) out += DigitAt(r, start + i);
    }
    return out;
}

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
    if (r.exponent > precision || r.exponent < -3) {
        std::string s(1, r.digits[0]);
        if (nd > 1) {
            s += FormatSettings.DecimalSeparator;
            s += r.digits.substr(1);
        }
        s += 'E';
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
    for (int i = 0; i < r.exponent; ++i) s += DigitAt(r, i);
    if (nd > r.exponent) {
        s += FormatSettings.DecimalSeparator;
        s += r.digits.substr(static_cast<std::size_t>(r.exponent));
    }
    return s;
}

std::string CurrencyText(const std::string& num, bool negative) {
    const std::string& c = FormatSettings.CurrencyString;
    if (!negative) {
        switch (FormatSettings.CurrencyFormat) {
            case 1: return num + c;
            case 2: return c + " " + num;
            case 3: return num + " " + c;
            default: return c + num;
        }
    }
    switch (FormatSettings.NegCurrFormat) {
        case 1: return "-" + c + num;
        case 2: return c + "-" + num;
        case 3: return c + num + "-";
        case 4: return "(" + num + c + ")";
        case 5: return "-" + num + c;
        case 6: return num + "-" + c;
        case 7: return num + c + "-";
        case 8: return "-" + num + " " + c;
        case 9: return "-" + c + " " + num;
        case 10: return num + " " + c + "-";
        case 11: return c + " " + num + "-";
        case 12: return c + " -" + num;
        case 13: return num + "- " + c;
        case 14: return "(" + c + " " + num + ")";
        case 15: return "(" + num + " " + c + ")";
        default: return "(" + c + num + ")";
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// UTF-8 / code points / Windows-1251

bool IsValidUtf8(std::string_view s) {
    return win::utf8::IsValid(s);
}

std::u32string Utf8ToCodePoints(std::string_view s) {
    return win::utf8::Decode(s);
}

std::string CodePointsToUtf8(std::u32string_view s) {
    return win::utf8::Encode(s);
}

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t c = 0;
        std::size_t n = Utf8SeqLen(utf8, i, &c);
        if (n == 0) {
            out += '?';
            ++i;
            continue;
        }
        i += n;
        int b = CodePointToCp1251(c);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
    std::string out;
    out.reserve(cp1251.size() * 2);
    for (char ch : cp1251) {
        char32_t c = Cp1251ToCodePoint(static_cast<unsigned char>(ch));
        if (c == 0 && ch != 0)
            out += '?';
        else
            AppendUtf8(out, c);
    }
    return out;
}

std::string DecodeText(std::string_view bytes) {
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        bytes.remove_prefix(3);
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return Cp1251ToUtf8(bytes);
}

char32_t UnicodeUpper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c < 0x80) return c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        bool oddUpperRange = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddUpperRange) return (c % 2 == 0) ? c - 1 : c;
        return (c % 2 == 1) ? c - 1 : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    if (c >= 0x460 && c <= 0x4FF && c % 2 == 1 && !(c >= 0x482 && c <= 0x489) && !(c >= 0x4C1 && c <= 0x4CE))
        return c - 1;
    return c;
}

char32_t UnicodeLower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0x80) return c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        bool oddUpperRange = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddUpperRange) return (c % 2 == 1) ? c + 1 : c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0x460 && c <= 0x4FF && c % 2 == 0 && !(c >= 0x482 && c <= 0x489) && !(c >= 0x4C1 && c <= 0x4CE))
        return c + 1;
    return c;
}

// ---------------------------------------------------------------------------------------------
// Strings

int Length(const std::string& s) { return static_cast<int>(CpOffsets(s).size() - 1); }

std::string Copy(const std::string& s, int index, int count) {
    auto off = CpOffsets(s);
    int len = static_cast<int>(off.size()) - 1;
    if (index < 1) index = 1;
    if (count <= 0 || index > len) return {};
    long long last = std::min<long long>(static_cast<long long>(index) - 1 + count, len);
    return s.substr(off[static_cast<std::size_t>(index - 1)],
                    off[static_cast<std::size_t>(last)] - off[static_cast<std::size_t>(index - 1)]);
}

int Pos(const std::string& sub, const std::string& s, int offset) {
    if (sub.empty() || offset < 1) return 0;
    auto off = CpOffsets(s);
    int len = static_cast<int>(off.size()) - 1;
    if (offset > len) return 0;
    auto at = s.find(sub, off[static_cast<std::size_t>(offset - 1)]);
    if (at == std::string::npos) return 0;
    auto it = std::lower_bound(off.begin(), off.end(), at);
    return static_cast<int>(it - off.begin()) + 1;
}

void Delete(std::string& s, int index, int count) {
    auto off = CpOffsets(s);
    int len = static_cast<int>(off.size()) - 1;
    if (index < 1 || index > len || count <= 0) return;
    long long last = std::min<long long>(static_cast<long long>(index) - 1 + count, len);
    s.erase(off[static_cast<std::size_t>(index - 1)],
            off[static_cast<std::size_t>(last)] - off[static_cast<std::size_t>(index - 1)]);
}

void Insert(const std::string& source, std::string& s, int index) {
    auto off = CpOffsets(s);
    int len = static_cast<int>(off.size()) - 1;
    if (index < 1) index = 1;
    if (index > len + 1) index = len + 1;
    s.insert(off[static_cast<std::size_t>(index - 1)], source);
}

std::string StringOfChar(char c, int count) { return count > 0 ? std::string(static_cast<std::size_t>(count), c) : ""; }

std::string TrimLeft(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    return s.substr(i);
}

std::string TrimRight(const std::string& s) {
    std::size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
    return s.substr(0, n);
}

std::string Trim(const std::string& s) { return TrimLeft(TrimRight(s)); }

std::string UpperCase(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

std::string LowerCase(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}

namespace {
template <class F>
std::string MapCodePoints(const std::string& s, F f) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        char32_t c = 0;
        std::size_t n = Utf8SeqLen(s, i, &c);
        if (n == 0) {
            out += s[i++];
            continue;
        }
        AppendUtf8(out, f(c));
        i += n;
    }
    return out;
}
}  // namespace

std::string AnsiUpperCase(const std::string& s) { return MapCodePoints(s, UnicodeUpper); }
std::string AnsiLowerCase(const std::string& s) { return MapCodePoints(s, UnicodeLower); }

int CompareStr(const std::string& a, const std::string& b) {
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareText(const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return x - y;
    }
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

bool SameText(const std::string& a, const std::string& b) { return a.size() == b.size() && CompareText(a, b) == 0; }

int AnsiCompareText(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t x = 0, y = 0;
        std::size_t n = Utf8SeqLen(a, i, &x), m = Utf8SeqLen(b, j, &y);
        if (n == 0) x = 0xDC00 + static_cast<unsigned char>(a[i]);
        if (m == 0) y = 0xDC00 + static_cast<unsigned char>(b[j]);
        x = UnicodeLower(x);
        y = UnicodeLower(y);
        if (x != y) return x < y ? -1 : 1;
        i += n ? n : 1;
        j += m ? m : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

// Alphabetical first; texts that differ only in case order lower case first.
int AnsiCompareStr(const std::string& a, const std::string& b) {
    int c = AnsiCompareText(a, b);
    if (c != 0 || a == b) return c;
    std::u32string x = Utf8ToCodePoints(a), y = Utf8ToCodePoints(b);
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
        if (x[i] == y[i]) continue;
        bool xl = UnicodeLower(x[i]) == x[i], yl = UnicodeLower(y[i]) == y[i];
        if (xl != yl) return xl ? -1 : 1;
        return x[i] < y[i] ? -1 : 1;
    }
    return CompareStr(a, b);
}
bool AnsiSameText(const std::string& a, const std::string& b) { return AnsiCompareText(a, b) == 0; }
bool AnsiSameStr(const std::string& a, const std::string& b) { return a == b; }

std::string StringReplace(const std::string& s, const std::string& oldPattern, const std::string& newPattern,
                          TReplaceFlags flags) {
    if (oldPattern.empty()) return s;
    std::string hay = (flags & rfIgnoreCase) ? AnsiUpperCase(s) : s;
    std::string pat = (flags & rfIgnoreCase) ? AnsiUpperCase(oldPattern) : oldPattern;
    if (hay.size() != s.size() || pat.size() != oldPattern.size()) {
        // Case mapping changed byte lengths: fall back to ASCII folding, which keeps offsets.
        hay = (flags & rfIgnoreCase) ? UpperCase(s) : s;
        pat = (flags & rfIgnoreCase) ? UpperCase(oldPattern) : oldPattern;
    }
    std::string out;
    std::size_t pos = 0;
    while (true) {
        std::size_t at = hay.find(pat, pos);
        if (at == std::string::npos) break;
        out.append(s, pos, at - pos);
        out += newPattern;
        pos = at + pat.size();
        if (!(flags & rfReplaceAll)) break;
    }
    out.append(s, pos, std::string::npos);
    return out;
}

std::string AnsiQuotedStr(const std::string& s, char quote) {
    std::string out(1, quote);
    for (char c : s) {
        out += c;
        if (c == quote) out += quote;
    }
    out += quote;
    return out;
}

std::string QuotedStr(const std::string& s) { return AnsiQuotedStr(s, '\''); }

std::string AnsiExtractQuotedStr(std::string& src, char quote) {
    if (src.empty() || src[0] != quote) return {};
    std::string out;
    std::size_t i = 1;
    while (i < src.size()) {
        if (src[i] == quote) {
            if (i + 1 < src.size() && src[i + 1] == quote) {
                out += quote;
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        out += src[i++];
    }
    src.erase(0, i);
    return out;
}

std::string AnsiDequotedStr(const std::string& s, char quote) {
    std::string src = s;
    std::string r = AnsiExtractQuotedStr(src, quote);
    if (s.empty() || s[0] != quote || !src.empty()) return s;
    if (s.size() < 2 || s.back() != quote) return s;
    return r;
}

// ---------------------------------------------------------------------------------------------
// Integers

std::string IntToStrSigned(std::int64_t value) { return std::to_string(value); }
std::string UIntToStr(std::uint64_t value) { return std::to_string(value); }

std::string UIntToHex(std::uint64_t value, int digits) {
    static const char* hex = "0123456789ABCDEF";
    std::string s;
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
bool ParseInt(const std::string& s, std::int64_t lo, std::int64_t hi, std::uint64_t hexMax, std::int64_t& out) {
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
        int base = hex ? 16 : 10;
        if (v > (std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(d)) / static_cast<std::uint64_t>(base))
            return false;
        v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
        if (v > hexMax) return false;
    }
    if (hex) {
        // Hexadecimal texts cover the unsigned range and wrap into the signed one.
        std::int64_t sv;
        if (hexMax == 0xFFFFFFFFull)
            sv = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        else
            sv = static_cast<std::int64_t>(v);
        out = neg ? static_cast<std::int64_t>(0ull - static_cast<std::uint64_t>(sv)) : sv;
        if (hexMax == 0xFFFFFFFFull) out = static_cast<std::int32_t>(static_cast<std::uint32_t>(out));
        return true;
    }
    if (neg) {
        if (v > static_cast<std::uint64_t>(hi) + 1) return false;
        out = static_cast<std::int64_t>(0ull - v);
    } else {
        if (v > static_cast<std::uint64_t>(hi)) return false;
        out = static_cast<std::int64_t>(v);
    }
    return out >= lo && out <= hi;
}
}  // namespace

bool TryStrToInt(const std::string& s, int& value) {
    std::int64_t v;
    if (!ParseInt(s, INT32_MIN, INT32_MAX, 0xFFFFFFFFull, v)) return false;
    value = static_cast<int>(v);
    return true;
}

int StrToInt(const std::string& s) {
    int v;
    if (!TryStrToInt(s, v)) ConvertError("'%s' is not a valid integer value", s);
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
    if (!TryStrToInt64(s, v)) ConvertError("'%s' is not a valid integer value", s);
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
    if (TryStrToFloat(s, d)) return d != 0;
    return def;
}

bool StrToBool(const std::string& s) {
    if (SameText(s, "True") || SameText(s, "Yes")) return true;
    if (SameText(s, "False") || SameText(s, "No")) return false;
    double d;
    if (TryStrToFloat(s, d)) return d != 0;
    ConvertError("'%s' is not a valid boolean value", s);
}

std::string BoolToStr(bool b, bool useBoolStrs) {
    if (useBoolStrs) return b ? "True" : "False";
    return b ? "-1" : "0";
}

// ---------------------------------------------------------------------------------------------
// Floats

bool TextToFloat(const std::string& s, double& value) {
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
    if (j != n) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size()) return false;
    if (std::isinf(v)) return false;
    value = v;
    return true;
}

bool TryStrToFloat(const std::string& s, double& value) { return TextToFloat(s, value); }

double StrToFloat(const std::string& s) {
    double v;
    if (!TextToFloat(s, v)) ConvertError("'%s' is not a valid floating point value", s);
    return v;
}

double StrToFloatDef(const std::string& s, double def) {
    double v;
    return TextToFloat(s, v) ? v : def;
}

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
            if (r.exponent > precision) {
                body = GeneralBody(r, precision, 0);
                if (format == ffCurrency) body = CurrencyText(body, r.negative);
                else if (r.negative) body.insert(body.begin(), '-');
                return body;
            }
            body = FixedBody(r, dec, format != ffFixed);
            if (format == ffCurrency) return CurrencyText(body, r.negative);
            break;
        }
    }
    if (r.special) return (r.negative ? "-" : "") + r.digits;
    if (r.negative) body.insert(body.begin(), '-');
    return body;
}

std::string FloatToStr(double value) { return FloatToStrF(value, ffGeneral, 15, 0); }

std::string CurrToStr(double value) { return FloatToStrF(value, ffGeneral, 18, 0); }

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
        if (c == '\'' || c == '"') {
            std::size_t e = pic.find(c, i + 1);
            i = e == std::string::npos ? pic.size() : e + 1;
            continue;
        }
        if (!sci && (c == 'E' || c == 'e') && i + 1 < pic.size() && (pic[i + 1] == '+' || pic[i + 1] == '-')) {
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
    if (firstZeroIntPos >= 0) intZeros = intDigits - firstZeroIntPos;
    bool hasPlaceholders = intDigits + fracDigits > 0;

    std::string intText, fracText, expText;
    bool negative = false;
    if (!hasPlaceholders) {
        // A picture without placeholders prints only its literals.
    } else if (sci) {
        int prec = std::clamp(intDigits + fracDigits, 1, 18);
        FloatRec r = FloatToDecimal(value, prec, 9999);
        negative = r.negative;
        int ip = std::max(intDigits, 1);
        int e = r.digits.empty() ? 0 : r.exponent - ip;
        for (int k = 0; k < ip; ++k) intText += DigitAt(r, k);
        // Drop leading zeros of the integer part beyond the zero placeholders.
        while (static_cast<int>(intText.size()) > std::max(intZeros, 1) && intText[0] == '0') intText.erase(0, 1);
        for (int k = 0; k < fracDigits; ++k) fracText += DigitAt(r, ip + k);
        while (static_cast<int>(fracText.size()) > fracZeros && !fracText.empty() && fracText.back() == '0') fracText.pop_back();
        expText = std::to_string(std::abs(e));
        while (static_cast<int>(expText.size()) < expZeros) expText.insert(expText.begin(), '0');
        if (e < 0)
            expText.insert(expText.begin(), '-');
        else if (sciPlus)
            expText.insert(expText.begin(), '+');
    } else {
        FloatRec r = FloatToDecimal(value, 18, fracDigits);
        if (r.special) return (r.negative ? "-" : "") + r.digits;
        if (!r.digits.empty() && r.exponent > 18) {
            tooLarge = true;
            return {};
        }
        negative = r.negative;
        if (!r.digits.empty() && r.exponent > 0)
            for (int k = 0; k < r.exponent; ++k) intText += DigitAt(r, k);
        while (static_cast<int>(intText.size()) < intZeros) intText.insert(intText.begin(), '0');
        int start = r.digits.empty() ? 0 : r.exponent;
        for (int k = 0; k < fracDigits; ++k) fracText += DigitAt(r, start + k);
        while (static_cast<int>(fracText.size()) > fracZeros && fracText.back() == '0') fracText.pop_back();
        if (thousands) intText = GroupThousands(intText);
    }

    // Emit: literals stay in place; the integer digits appear at the first integer placeholder.
    std::string out;
    bool intDone = false, fracStarted = false, expDone = false;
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
        if (sci && !expDone && (c == 'E' || c == 'e') && i + 1 < pic.size() && (pic[i + 1] == '+' || pic[i + 1] == '-')) {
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
            if (!point) {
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
        return tooLarge ? FloatToStrF(value, ffGeneral, 15, 0) : t;
    };
    // Which section applies depends on the value after rounding by the positive section.
    std::string text = apply(pos, std::fabs(value));
    if (tooLarge) return text;
    bool isZero = text.find_first_of("123456789") == std::string::npos;
    if (isZero && parts.size() >= 3 && !parts[2].empty()) return apply(parts[2], 0.0);
    if (value < 0 && !isZero) {
        if (parts.size() >= 2 && !parts[1].empty()) return apply(parts[1], std::fabs(value));
        return "-" + text;
    }
    return text;
}

std::int64_t Round(double value) {
    if (std::isnan(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
        throw EInvalidOp("Invalid floating point operation");
    return static_cast<std::int64_t>(std::nearbyint(value));
}

std::int64_t Trunc(double value) {
    if (std::isnan(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
        throw EInvalidOp("Invalid floating point operation");
    return static_cast<std::int64_t>(value);
}

double Int(double value) { return std::trunc(value); }
double Frac(double value) { return value - std::trunc(value); }

// ---------------------------------------------------------------------------------------------
// Format

std::string Format(const std::string& fmt, const std::vector<TVarRec>& args) {
    std::string out;
    std::size_t argIndex = 0;
    std::size_t i = 0;
    auto invalid = [&]() { throw EConvertError("Format '" + fmt + "' invalid or incompatible with argument"); };
    auto noArg = [&]() { throw EConvertError("No argument for format '" + fmt + "'"); };
    while (i < fmt.size()) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i >= fmt.size()) invalid();
        if (fmt[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        auto readNum = [&](long long& v) -> bool {
            if (i < fmt.size() && fmt[i] == '*') {
                ++i;
                if (argIndex >= args.size()) noArg();
                const auto& a = args[argIndex++];
                if (a.GetKind() != TVarRec::Kind::Int && a.GetKind() != TVarRec::Kind::Int64) invalid();
                v = a.AsInt();
                return true;
            }
            bool any = false;
            v = 0;
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                v = std::min<long long>(v * 10 + (fmt[i] - '0'), 1000000);
                ++i;
                any = true;
            }
            return any;
        };
        long long num = 0;
        bool have = readNum(num);
        if (have && i < fmt.size() && fmt[i] == ':') {
            argIndex = static_cast<std::size_t>(std::max<long long>(num, 0));
            ++i;
            have = false;
            num = 0;
        }
        bool left = false;
        if (!have && i < fmt.size() && fmt[i] == '-') {
            left = true;
            ++i;
        }
        long long width = -1;
        if (have)
            width = num;
        else if (readNum(num))
            width = num;
        long long prec = -1;
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            if (!readNum(prec)) prec = 0;
        }
        if (width < 0 && width != -1) {
            left = true;
            width = -width;
        }
        if (i >= fmt.size()) invalid();
        char t = static_cast<char>(fmt[i] >= 'A' && fmt[i] <= 'Z' ? fmt[i] + 32 : fmt[i]);
        ++i;
        if (argIndex >= args.size()) noArg();
        const TVarRec& a = args[argIndex++];
        using K = TVarRec::Kind;
        bool isInt = a.GetKind() == K::Int || a.GetKind() == K::Int64 || a.GetKind() == K::UInt64;
        std::string s;
        switch (t) {
            case 'd':
            case 'u': {
                if (!isInt) invalid();
                std::int64_t v = a.AsInt();
                bool neg = false;
                std::uint64_t mag;
                if (a.GetKind() == K::UInt64) {
                    mag = static_cast<std::uint64_t>(v);
                } else if (t == 'u' && v < 0) {
                    mag = a.GetKind() == K::Int ? static_cast<std::uint32_t>(v) : static_cast<std::uint64_t>(v);
                } else {
                    neg = v < 0;
                    mag = neg ? 0ull - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
                }
                s = std::to_string(mag);
                if (prec > 0) {
                    long long p = std::min<long long>(prec, 64);
                    while (static_cast<long long>(s.size()) < p) s.insert(s.begin(), '0');
                }
                if (neg) s.insert(s.begin(), '-');
                break;
            }
            case 'x': {
                if (!isInt) invalid();
                std::int64_t v = a.AsInt();
                std::uint64_t u = a.GetKind() == K::Int ? static_cast<std::uint32_t>(v) : static_cast<std::uint64_t>(v);
                s = UIntToHex(u, static_cast<int>(std::clamp<long long>(prec, 0, 64)));
                break;
            }
            case 'e':
            case 'f':
            case 'g':
            case 'n':
            case 'm': {
                double v;
                if (a.GetKind() == K::Float)
                    v = a.AsFloat();
                else
                    invalid();
                int p = static_cast<int>(std::clamp<long long>(prec, -1, 18));
                if (t == 'e') s = FloatToStrF(v, ffExponent, p < 0 ? 15 : std::max(p, 1), 3);
                if (t == 'f') s = FloatToStrF(v, ffFixed, 18, p < 0 ? 2 : p);
                if (t == 'g') s = FloatToStrF(v, ffGeneral, p < 0 ? 15 : std::max(p, 1), 3);
                if (t == 'n') s = FloatToStrF(v, ffNumber, 18, p < 0 ? 2 : p);
                if (t == 'm') s = FloatToStrF(v, ffCurrency, 18, p < 0 ? FormatSettings.CurrencyDecimals : p);
                break;
            }
            case 'p': {
                if (a.GetKind() != K::Pointer) invalid();
                s = UIntToHex(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(a.AsPointer())),
                             static_cast<int>(2 * sizeof(void*)));
                break;
            }
            case 's': {
                if (a.GetKind() != K::String && a.GetKind() != K::Char) invalid();
                s = a.AsString();
                if (prec >= 0 && prec < 0x7FFFFFFF) s = Copy(s, 1, static_cast<int>(prec));
                break;
            }
            default:
                invalid();
        }
        if (width > 0) {
            long long len = Length(s);
            if (len < width) {
                std::string pad(static_cast<std::size_t>(std::min<long long>(width - len, 1000000)), ' ');
                s = left ? s + pad : pad + s;
            }
        }
        out += s;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Files

std::string ExtractFilePath(const std::string& fileName) {
    auto p = fileName.rfind('/');
    return p == std::string::npos ? std::string() : fileName.substr(0, p + 1);
}

std::string ExtractFileDir(const std::string& fileName) {
    auto p = fileName.rfind('/');
    if (p == std::string::npos) return {};
    if (p == 0) return "/";
    return fileName.substr(0, p);
}

std::string ExtractFileName(const std::string& fileName) {
    auto p = fileName.rfind('/');
    return p == std::string::npos ? fileName : fileName.substr(p + 1);
}

std::string ExtractFileExt(const std::string& fileName) {
    auto p = fileName.find_last_of("./");
    if (p == std::string::npos || fileName[p] != '.') return {};
    return fileName.substr(p);
}

std::string ChangeFileExt(const std::string& fileName, const std::string& ext) {
    auto p = fileName.find_last_of("./");
    if (p == std::string::npos || fileName[p] != '.') return fileName + ext;
    return fileName.substr(0, p) + ext;
}

std::string IncludeTrailingPathDelimiter(const std::string& s) {
    if (!s.empty() && s.back() == '/') return s;
    return s + '/';
}

std::string ExcludeTrailingPathDelimiter(const std::string& s) {
    if (s.size() > 1 && s.back() == '/') return s.substr(0, s.size() - 1);
    return s;
}

std::string GetCurrentDir() {
    std::vector<char> buf(4096);
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE || buf.size() > (1u << 20)) return {};
        buf.resize(buf.size() * 2);
    }
    return std::string(buf.data());
}

bool SetCurrentDir(const std::string& dir) { return ::chdir(dir.c_str()) == 0; }

std::string ExpandFileName(const std::string& fileName) {
    std::string full = fileName;
    if (full.empty() || full[0] != '/') full = IncludeTrailingPathDelimiter(GetCurrentDir()) + full;
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= full.size()) {
        std::size_t e = full.find('/', i);
        if (e == std::string::npos) e = full.size();
        std::string part = full.substr(i, e - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = e + 1;
    }
    std::string out;
    for (auto& p : parts) out += "/" + p;
    if (out.empty()) out = "/";
    if (fileName.size() > 1 && fileName.back() == '/' && out != "/") out += '/';
    return out;
}

bool FileExists(const std::string& fileName) {
    struct stat st {};
    return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& dir) {
    struct stat st {};
    return !dir.empty() && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(const std::string& dir) { return !dir.empty() && ::mkdir(dir.c_str(), 0777) == 0; }

bool ForceDirectories(const std::string& dir) {
    if (dir.empty()) return false;
    std::string d = ExcludeTrailingPathDelimiter(ExpandFileName(dir));
    if (DirectoryExists(d)) return true;
    std::string parent = ExtractFileDir(d);
    if (parent.empty() || parent == d) return false;
    if (!ForceDirectories(parent)) return false;
    return CreateDir(d) || DirectoryExists(d);
}

bool DeleteFile(const std::string& fileName) {
    if (DirectoryExists(fileName)) return false;
    return ::unlink(fileName.c_str()) == 0;
}

bool RenameFile(const std::string& oldName, const std::string& newName) {
    // Like the framework's rename, an existing target is not replaced.
    struct stat st {};
    if (::lstat(newName.c_str(), &st) == 0) return false;
    return ::rename(oldName.c_str(), newName.c_str()) == 0;
}

bool RemoveDir(const std::string& dir) { return ::rmdir(dir.c_str()) == 0; }

std::int64_t FileSizeOf(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

namespace {
int AttrOf(const std::string& path, const std::string& name, const struct stat& st) {
    int a = 0;
    if (S_ISDIR(st.st_mode))
        a |= faDirectory;
    else if (S_ISREG(st.st_mode))
        a |= faArchive;
    else
        a |= faSysFile;
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= faHidden;
    if (::access(path.c_str(), W_OK) != 0 && errno == EACCES) a |= faReadOnly;
    return a;
}
}  // namespace

int FileGetAttr(const std::string& fileName) {
    struct stat st {};
    if (fileName.empty() || ::stat(fileName.c_str(), &st) != 0) return -1;
    return AttrOf(fileName, ExtractFileName(ExcludeTrailingPathDelimiter(fileName)), st);
}

int FileSetAttr(const std::string& fileName, int attr) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) return errno;
    mode_t m = st.st_mode & 07777;
    if (attr & faReadOnly)
        m &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
    else
        m |= S_IWUSR;
    if (::chmod(fileName.c_str(), m) != 0) return errno;
    return 0;
}

std::int64_t FileAge(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_mtime);
}

bool MatchesMask(const std::string& name, const std::string& mask) {
    std::u32string n = Utf8ToCodePoints(name), m = Utf8ToCodePoints(mask);
    if (mask == "*.*") return true;
    for (auto& c : n) c = UnicodeLower(c);
    for (auto& c : m) c = UnicodeLower(c);
    // Iterative wildcard match with backtracking on the last '*'.
    std::size_t ni = 0, mi = 0, star = std::u32string::npos, mark = 0;
    while (ni < n.size()) {
        if (mi < m.size() && (m[mi] == U'?' || m[mi] == n[ni])) {
            ++ni;
            ++mi;
        } else if (mi < m.size() && m[mi] == U'*') {
            star = mi++;
            mark = ni;
        } else if (star != std::u32string::npos) {
            mi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (mi < m.size() && m[mi] == U'*') ++mi;
    return mi == m.size();
}

int FindFirst(const std::string& path, int attr, TSearchRec& rec) {
    rec = TSearchRec{};
    std::string dir = ExtractFilePath(path);
    std::string mask = ExtractFileName(path);
    if (mask.empty()) mask = "*";
    std::string openDir = dir.empty() ? "." : dir;
    DIR* d = ::opendir(openDir.c_str());
    if (!d) return errno ? errno : ENOENT;
    int exclude = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    std::vector<TSearchRec> found;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (!MatchesMask(name, mask)) continue;
        std::string full = dir + name;
        struct stat st {};
        if (::stat(full.c_str(), &st) != 0 && ::lstat(full.c_str(), &st) != 0) continue;
        int a = AttrOf(full, name, st);
        if (a & exclude) continue;
        TSearchRec r;
        r.Name = name;
        r.Attr = a;
        r.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size);
        r.Time = static_cast<std::int64_t>(st.st_mtime);
        found.push_back(std::move(r));
    }
    ::closedir(d);
    if (found.empty()) return ENOENT;
    std::sort(found.begin(), found.end(), [](const TSearchRec& x, const TSearchRec& y) {
        int c = AnsiCompareText(x.Name, y.Name);
        return c != 0 ? c < 0 : x.Name < y.Name;
    });
    std::reverse(found.begin(), found.end());  // pending_ is consumed from the back
    rec.pending_ = std::move(found);
    rec.excludeAttr_ = exclude;
    return FindNext(rec);
}

int FindNext(TSearchRec& rec) {
    if (rec.pending_.empty()) return ENOENT;
    TSearchRec next = std::move(rec.pending_.back());
    rec.pending_.pop_back();
    rec.Name = std::move(next.Name);
    rec.Attr = next.Attr;
    rec.Size = next.Size;
    rec.Time = next.Time;
    return 0;
}

void FindClose(TSearchRec& rec) { rec.pending_.clear(); }

std::string ReadFileBytes(const std::string& fileName) {
    std::string out;
    int err = win::files::ReadWhole(fileName, out);
    if (err != 0) throw EFOpenError(Format("Cannot open file \"%s\". %s", {fileName, std::string(std::strerror(err))}));
    return out;
}

void WriteFileAtomic(const std::string& fileName, std::string_view bytes) {
    int err = win::files::WriteAtomic(fileName, bytes);
    if (err != 0) throw EFCreateError(Format("Cannot create file \"%s\". %s", {fileName, std::string(std::strerror(err))}));
}

// ---------------------------------------------------------------------------------------------
// Command line, ticks

namespace {
std::mutex gCmdMutex;
std::vector<std::string> gArgs;
}  // namespace

void SetCommandLine(int argc, const char* const* argv) {
    std::lock_guard lock(gCmdMutex);
    gArgs.clear();
    for (int i = 0; i < argc; ++i) gArgs.emplace_back(argv[i] ? argv[i] : "");
}

int ParamCount() {
    std::lock_guard lock(gCmdMutex);
    return gArgs.empty() ? 0 : static_cast<int>(gArgs.size()) - 1;
}

std::string ParamStr(int index) {
    if (index == 0) {
        char buf[4096];
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0) return std::string(buf, static_cast<std::size_t>(n));
        std::lock_guard lock(gCmdMutex);
        return gArgs.empty() ? std::string() : ExpandFileName(gArgs[0]);
    }
    std::lock_guard lock(gCmdMutex);
    if (index < 0 || index >= static_cast<int>(gArgs.size())) return {};
    return gArgs[static_cast<std::size_t>(index)];
}

bool FindCmdLineSwitch(const std::string& name, bool ignoreCase) {
    for (int i = 1; i <= ParamCount(); ++i) {
        std::string p = ParamStr(i);
        if (p.size() < 2 || (p[0] != '/' && p[0] != '-')) continue;
        std::string body = p.substr(1);
        if (ignoreCase ? AnsiSameText(body, name) : body == name) return true;
    }
    return false;
}

std::uint64_t GetTickCount64() {
#if __has_include("platform/sys/clock.h")
    return win::clock::NowMs();
#else
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
#endif
}

win::DWORD GetTickCount() { return static_cast<win::DWORD>(GetTickCount64()); }

void Sleep(win::DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string LoadStr(int ident) {
    const char* text = nullptr;
    if (ident < 0 || ident > 0xFFFF) return {};
    int n = win::LoadStringA(win::ProgramInstance(), static_cast<win::UINT>(ident), reinterpret_cast<char*>(&text), 0);
    return n > 0 && text ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

std::string FmtLoadStr(int ident, const std::vector<TVarRec>& args) { return Format(LoadStr(ident), args); }

// ---------------------------------------------------------------------------------------------
// Dates

namespace {
// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}
void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}
constexpr long long kDelta1970 = 25569;  // days from 1899-12-30 to 1970-01-01

TDateTime FromLocalTimeT(std::time_t t, int ms) {
    std::tm tm {};
    ::localtime_r(&t, &tm);
    return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) + EncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
}
}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

TDateTime EncodeDate(int year, int month, int day) {
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = IsLeapYear(year);
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > mdays[month - 1] + (month == 2 && leap ? 1 : 0))
        throw EConvertError("Invalid argument to date encode");
    return static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kDelta1970);
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        throw EConvertError("Invalid argument to time encode");
    return (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / 86400000.0;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
    if (!std::isfinite(dt) || std::fabs(dt) > 3e6) {
        year = month = day = 0;
        return;
    }
    long long days = static_cast<long long>(std::floor(dt + 1e-9)) - kDelta1970;
    CivilFromDays(days, year, month, day);
}

void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec) {
    if (!std::isfinite(dt) || std::fabs(dt) > 3e6) {
        hour = min = sec = msec = 0;
        return;
    }
    double frac = std::fabs(dt - std::trunc(dt));
    long long ms = static_cast<long long>(std::llround(frac * 86400000.0));
    if (ms >= 86400000) ms = 86399999;
    hour = static_cast<int>(ms / 3600000);
    min = static_cast<int>(ms / 60000 % 60);
    sec = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

TDateTime Now() {
    using namespace std::chrono;
    auto now = system_clock::now();
    auto t = system_clock::to_time_t(now);
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return FromLocalTimeT(t, ms);
}

TDateTime Date() { return std::floor(Now()); }
TDateTime Time() {
    TDateTime n = Now();
    return n - std::floor(n);
}

TDateTime FileDateToDateTime(std::int64_t fileDate) { return FromLocalTimeT(static_cast<std::time_t>(fileDate), 0); }

std::string FormatDateTime(const std::string& format, TDateTime dt) {
    int y, mo, d, h, mi, s, ms;
    DecodeDate(dt, y, mo, d);
    DecodeTime(dt, h, mi, s, ms);
    auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    std::string out;
    std::size_t i = 0;
    bool lastWasHour = false;
    while (i < format.size()) {
        char c = format[i];
        char lc = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        std::size_t run = 1;
        while (i + run < format.size() && (format[i + run] == c || format[i + run] == (lc == c ? c - 32 : lc))) ++run;
        if (c == '"' || c == '\'') {
            std::size_t e = format.find(c, i + 1);
            std::size_t end = e == std::string::npos ? format.size() : e;
            out.append(format, i + 1, end - i - 1);
            i = e == std::string::npos ? format.size() : e + 1;
            continue;
        }
        switch (lc) {
            case 'y': out += run >= 3 ? std::to_string(y) : two(y % 100); break;
            case 'm':
                if (lastWasHour) out += run >= 2 ? two(mi) : std::to_string(mi);
                else out += run >= 2 ? two(mo) : std::to_string(mo);
                break;
            case 'd': out += run >= 2 ? two(d) : std::to_string(d); break;
            case 'h': out += run >= 2 ? two(h) : std::to_string(h); break;
            case 'n': out += run >= 2 ? two(mi) : std::to_string(mi); break;
            case 's': out += run >= 2 ? two(s) : std::to_string(s); break;
            case 'z': {
                std::string z = std::to_string(ms);
                if (run >= 3) while (z.size() < 3) z.insert(z.begin(), '0');
                out += z;
                break;
            }
            case '/': out += std::string(run, FormatSettings.DateSeparator); break;
            case ':': out += std::string(run, FormatSettings.TimeSeparator); break;
            default: out.append(run, c); break;
        }
        if (lc == 'h') lastWasHour = true;
        else if (lc != ':' && lc != ' ' && lc != 'm') lastWasHour = false;
        if (lc == 'm') lastWasHour = false;
        i += run;
    }
    return out;
}

std::string DateToStr(TDateTime dt) { return FormatDateTime(FormatSettings.ShortDateFormat, dt); }
std::string TimeToStr(TDateTime dt) { return FormatDateTime(FormatSettings.LongTimeFormat, dt); }
std::string DateTimeToStr(TDateTime dt) { return DateToStr(dt) + " " + TimeToStr(dt); }

}  // namespace fw
