/*
 * Converts text between UTF-8 and Windows-1251 by way of Unicode code points. One direction
 * decodes and validates each UTF-8 sequence and then looks for its byte, the other maps each byte
 * to a code point and encodes that. Both share one table for 0x80..0xBF, while ASCII and the
 * letters from 0xC0 up are computed. Bad input never stops a conversion; it costs a '?' and the
 * loop goes on.
 */
#include "app/cp1251.h"

#include <cstdint>

namespace app {
namespace {

// Code points of the bytes 0x80..0xBF; 0 marks the one unassigned byte (0x98).
constexpr char32_t kUpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// The top 64 bytes follow Unicode order, so an offset is enough: 0xC0 gives 0x0410 and 0xFF gives
// 0x044F. The unassigned byte 0x98 yields 0, which the caller must tell from a real NUL.
char32_t ByteToCodePoint(unsigned char b) {
    if (b < 0x80) return b;
    if (b >= 0xC0) return 0x0410 + (b - 0xC0);  // А..я
    return kUpperHalf[b - 0x80];
}

// Inverse of ByteToCodePoint. The table is searched from the start: 0x20AC sits at index 8 and
// becomes 0x88.
char CodePointToByte(char32_t cp) {
    if (cp < 0x80) return static_cast<char>(cp);
    if (cp >= 0x0410 && cp <= 0x044F) return static_cast<char>(0xC0 + (cp - 0x0410));
    for (unsigned i = 0; i < 64; ++i) {
        if (kUpperHalf[i] != 0 && kUpperHalf[i] == cp) return static_cast<char>(0x80 + i);
    }
    return '?';
}

// Has no four-byte form: the code points passed in come from the table or the ranges above and
// stay below 0x10000. For example 0x0416 becomes D0 96.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        std::size_t extra = 0;
        char32_t cp = 0;
        // The smallest code point that needs this length. It rejects overlong forms such as C0 80,
        // which would decode to 0.
        char32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
            minimum = 0x10000;
        } else {
            out.push_back('?');  // stray continuation byte or invalid lead byte
            ++i;
            continue;
        }
        // Counts the bytes used, lead included, and stops before the one that breaks the sequence.
        // In E2 82 41 it ends at 2, so one '?' replaces E2 82 and 41 is still read as 'A'.
        std::size_t taken = 1;
        bool valid = true;
        for (; taken <= extra; ++taken) {
            if (i + taken >= utf8.size()) {
                valid = false;
                break;
            }
            const auto next = static_cast<unsigned char>(utf8[i + taken]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!valid || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back('?');
            i += taken;  // skip the malformed sequence as far as it went
            continue;
        }
        out.push_back(CodePointToByte(cp));
        i += taken;
    }
    return out;
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
    std::string out;
    // Two bytes fit a Cyrillic letter; signs such as 0x2116 take three and may make the string
    // grow.
    out.reserve(cp1251.size() * 2);
    for (char c : cp1251) {
        const char32_t cp = ByteToCodePoint(static_cast<unsigned char>(c));
        // Only a zero from a nonzero byte means unassigned; a NUL in the text stays a NUL.
        AppendUtf8(out, cp == 0 && c != 0 ? U'?' : cp);
    }
    return out;
}

}  // namespace app
