/*
 * Converts, case-maps, compares, cuts and quotes UTF-8 strings held as plain bytes. Routines with
 * character positions first build a table of code-point byte offsets, turn the 1-based index into
 * a byte offset and then use ordinary std::string operations. Decoding and encoding go through
 * win::utf8, and the two code-point case maps feed both the Ansi case conversions and the Ansi
 * comparisons. The routines keep no state between calls. Malformed bytes do not raise here: a
 * conversion replaces them, while case mapping copies them through.
 */
#include "framework/rtl/sysutils.h"

#include "platform/sys/utf8.h"

#include <algorithm>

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
    // "aéb" gives {0, 1, 3, 4}: entry k is where code point k + 1 starts, and the end entry lets
    // callers measure the last one without a special case. An empty string still yields one entry,
    // 0.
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

// Returns 0 for a byte whose table entry is zero, which the caller must tell apart from a real NUL
// byte. The top 64 bytes are computed: 0xE0 gives 0x0410 + 0x20 = 0x0430.
char32_t Cp1251ToCodePoint(unsigned char b) {
    if (b < 0x80) return b;
    if (b >= 0xC0) return 0x0410 + (b - 0xC0);
    return kCp1251High[b - 0x80];
}

// Code point 0 leaves by the ASCII branch, so the scan can never match the zero entry of the
// table. Returns -1 when the character has no byte.
int CodePointToCp1251(char32_t c) {
    if (c < 0x80) return static_cast<int>(c);
    if (c >= 0x0410 && c <= 0x044F) return static_cast<int>(0xC0 + (c - 0x0410));
    for (int i = 0; i < 64; ++i)
        if (kCp1251High[i] == c) return 0x80 + i;
    return -1;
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
        // Skipping just one byte lets decoding pick up again at the next good sequence, so each
        // bad byte gives its own '?'. A valid but unmappable character gives a single '?' whatever
        // its length.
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
        // The test on ch keeps a genuine NUL byte in the text and turns only an unassigned byte
        // into '?'.
        if (c == 0 && ch != 0)
            out += '?';
        else
            AppendUtf8(out, c);
    }
    return out;
}

std::string DecodeText(std::string_view bytes) {
    // The mark goes before the validity test, so it is dropped even when the rest turns out to be
    // Windows-1251.
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        bytes.remove_prefix(3);
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return Cp1251ToUtf8(bytes);
}

char32_t UnicodeUpper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c < 0x80) return c;
    // 0xF7 is the division sign, which sits among the letters but has no case.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    if (c == 0xFF) return 0x178;
    // Letters here alternate between upper and lower case; the excluded code points do not fit
    // that pairing and stay unchanged.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // In these two stretches the capital is the odd code point, so the parity test flips:
        // 0x13A becomes 0x139, whereas elsewhere 0x101 becomes 0x100.
        bool oddUpperRange = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddUpperRange) return (c % 2 == 0) ? c - 1 : c;
        return (c % 2 == 1) ? c - 1 : c;
    }
    // Final sigma, 0x3C2, is left alone because subtracting 32 would give 0x3A2, which is not a
    // letter.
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
    // Must come before the range test below, where the even 0x178 would be taken for a capital and
    // become 0x179.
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

int Length(const std::string& s) {
    return static_cast<int>(CpOffsets(s).size() - 1);
}

std::string Copy(const std::string& s, int index, int count) {
    auto off = CpOffsets(s);
    int len = static_cast<int>(off.size()) - 1;
    // Clamping does not shorten count: Copy("abc", -1, 2) gives "ab".
    if (index < 1) index = 1;
    if (count <= 0 || index > len) return {};
    // Computed in 64 bits because the default count of 0x7FFFFFFF would overflow an int. For
    // Copy("aéb", 2, 1), last is 2, so bytes 1 up to 3 are taken, which is "é".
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
    // Turns the byte offset back into a character index: "b" in "aéb" is found at byte 3, the
    // third table entry, so the result is 3.
    auto it = std::lower_bound(off.begin(), off.end(), at);
    return static_cast<int>(it - off.begin()) + 1;
}

void Delete(std::string& s, int index, int count) {
    auto off = CpOffsets(s);
    int len = static_cast<int>(off.size()) - 1;
    // Unlike Copy, an index below 1 is not clamped; the string stays as it is.
    if (index < 1 || index > len || count <= 0) return;
    long long last = std::min<long long>(static_cast<long long>(index) - 1 + count, len);
    s.erase(off[static_cast<std::size_t>(index - 1)],
            off[static_cast<std::size_t>(last)] - off[static_cast<std::size_t>(index - 1)]);
}

void Insert(const std::string& source, std::string& s, int index) {
    auto off = CpOffsets(s);
    int len = static_cast<int>(off.size()) - 1;
    if (index < 1) index = 1;
    // Index len + 1 picks the end entry of the table, so the text is appended.
    if (index > len + 1) index = len + 1;
    s.insert(off[static_cast<std::size_t>(index - 1)], source);
}

std::string StringOfChar(char c, int count) {
    return count > 0 ? std::string(static_cast<std::size_t>(count), c) : "";
}

std::string TrimLeft(const std::string& s) {
    // The unsigned cast matters where char is signed: bytes of non-ASCII characters would be
    // negative and get trimmed as blanks.
    std::size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    return s.substr(i);
}

std::string TrimRight(const std::string& s) {
    std::size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
    return s.substr(0, n);
}

std::string Trim(const std::string& s) {
    // The end is trimmed first, so an all-blank text leaves n at 0 and the second loop stops at
    // once.
    std::size_t i = 0, n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
    while (i < n && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    return s.substr(i, n - i);
}

std::string UpperCase(const std::string& s) {
    std::string r = s;
    // Bytes of multi-byte characters are all 0x80 or above, so they are never touched and the
    // length stays the same.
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
// Applies f to each code point and re-encodes the result; a malformed byte is copied unchanged, so
// no data is lost.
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

std::string AnsiUpperCase(const std::string& s) {
    return MapCodePoints(s, UnicodeUpper);
}
std::string AnsiLowerCase(const std::string& s) {
    return MapCodePoints(s, UnicodeLower);
}

int CompareStr(const std::string& a, const std::string& b) {
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Folds to upper case, so '_' sorts after the letters here but before them in AnsiCompareText,
// which folds to lower case. The result is a difference, not just -1, 0 or 1; when one text is a
// prefix of the other, the lengths decide.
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

bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int AnsiCompareText(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t x = 0, y = 0;
        std::size_t n = Utf8SeqLen(a, i, &x), m = Utf8SeqLen(b, j, &y);
        // Maps a bad byte into the surrogate range, which valid UTF-8 never yields, so it can
        // equal only the same bad byte: 0xFF becomes 0xDCFF.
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
    // Case matters only once the folded texts tie. For "a" and "A" the loop below then finds the
    // lower-case one first and returns -1.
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
bool AnsiSameText(const std::string& a, const std::string& b) {
    return AnsiCompareText(a, b) == 0;
}
bool AnsiSameStr(const std::string& a, const std::string& b) {
    return a == b;
}

std::string StringReplace(const std::string& s, const std::string& oldPattern, const std::string& newPattern,
                          TReplaceFlags flags) {
    // An empty pattern would match at every position without advancing, so the loop would not end
    // with rfReplaceAll.
    if (oldPattern.empty()) return s;
    // Searching is done in the folded copies but text is copied from s, so unmatched parts keep
    // their case. That requires every offset in hay to be valid in s.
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
        // Continues after the match in the source, so inserted text is never searched again:
        // replacing every "a" by "aa" in "aa" gives "aaaa" and stops.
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

std::string QuotedStr(const std::string& s) {
    return AnsiQuotedStr(s, '\'');
}

// With a single quote as quote, src 'a''b',c returns a'b and leaves ,c in src. An empty result can
// mean either no opening quote or an empty quoted text; only the latter changes src. Without a
// closing quote, everything to the end is taken.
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
    // Anything left in src means text follows the closing quote, so s as a whole is not one quoted
    // text and is returned unchanged.
    if (s.empty() || s[0] != quote || !src.empty()) return s;
    // A missing closing quote also leaves src empty, so the last character is checked too: 'abc
    // comes back as it stands, and so does a lone quote.
    if (s.size() < 2 || s.back() != quote) return s;
    return r;
}

}  // namespace fw
