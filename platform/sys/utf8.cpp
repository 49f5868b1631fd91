/*
 * Decodes, checks, encodes and cuts UTF-8 on top of a single decoding step. Step consumes at least
 * one byte and reports whether the bytes were well formed; Next drops that report, while
 * SequenceLength and IsValid depend on it. Counting, offsets and cutting walk the text with Next
 * from a sequence start, so their cost grows with the distance walked. Append is the encoding
 * counterpart, used by both Encode overloads and by FileNameToText.
 */
#include "platform/sys/utf8.h"

#include <cstdint>
#include <cstring>

namespace win::utf8 {

namespace {

// One decoding step; `ok` is false when the step gave U+FFFD for bad bytes.
char32_t Step(std::string_view s, std::size_t& i, bool& ok) {
    ok = false;
    // The lead byte is consumed even when it turns out bad, which is what lets the loops over Step
    // and Next end.
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80) {
        ok = true;
        return lead;
    }
    int more;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the first continuation byte
    // C0 and C1 are left out because they could only encode values below 0x80, which have a
    // one-byte form.
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        cp = lead & 0x0Fu;
        if (lead == 0xE0) lo = 0xA0;  // no overlong forms
        if (lead == 0xED) hi = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        cp = lead & 0x07u;
        if (lead == 0xF0) lo = 0x90;  // no overlong forms
        if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        return kReplacement;  // a continuation byte, C0, C1 or F5..FF
    }
    for (int k = 0; k < more; ++k) {
        // Text that ends inside a sequence: the bytes read so far become one replacement.
        if (i >= s.size()) return kReplacement;
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < lo || b > hi) return kReplacement;  // the bad byte starts the next step
        // The narrowed range holds for the second byte only; later ones may be any of 80..BF.
        lo = 0x80;
        hi = 0xBF;
        // Six bits come in per byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3Fu);
        ++i;
    }
    ok = true;
    return cp;
}

}  // namespace

char32_t Next(std::string_view s, std::size_t& i) {
    bool ok;
    return Step(s, i, ok);
}

std::size_t SequenceLength(std::string_view s, std::size_t i, char32_t* cp) {
    if (i >= s.size()) return 0;
    std::size_t end = i;
    bool ok;
    const char32_t c = Step(s, end, ok);
    // The flag is tested, not the code point, since a well-formed EF BF BD also decodes to U+FFFD
    // and has length 3.
    if (!ok) return 0;
    if (cp) *cp = c;
    return end - i;
}

std::u32string Decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) out += Next(s, i);
    return out;
}

bool IsValid(std::string_view s) {
    bool ok = true;
    for (std::size_t i = 0; i < s.size() && ok;) {
        // Plain ASCII, most of any text, needs no decoding: eight bytes at once while none of them
        // has its high bit set.
        if (s.size() - i >= 8) {
            std::uint64_t eight;
            // memcpy reads the bytes without needing them aligned. The mask is the same for every
            // byte, so byte order does not matter.
            std::memcpy(&eight, s.data() + i, 8);
            if ((eight & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        Step(s, i, ok);
    }
    return ok;
}

void Append(std::string& out, char32_t cp) {
    // Surrogates and values above U+10FFFF are replaced first, so the branches below write
    // well-formed bytes only.
    if (!IsScalar(cp)) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // U+1F600 becomes F0 9F 98 80.
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Encode(char32_t cp) {
    std::string out;
    Append(out, cp);
    return out;
}

std::string Encode(std::u32string_view cps) {
    std::string out;
    out.reserve(cps.size());
    for (char32_t cp : cps) Append(out, cp);
    return out;
}

std::size_t Count(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) Next(s, i);
    return n;
}

std::size_t ByteOffset(std::string_view s, std::size_t index) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < index && i < s.size(); ++n) Next(s, i);
    return i;
}

std::size_t IndexOfByte(std::string_view s, std::size_t byte) {
    std::size_t n = 0;
    // An offset inside a sequence counts that sequence too: in "aé" byte 2 gives 2.
    for (std::size_t i = 0; i < s.size() && i < byte; ++n) Next(s, i);
    return n;
}

std::size_t FitBytes(std::string_view s, std::size_t maxBytes) {
    if (maxBytes >= s.size()) return s.size();
    // A byte that is not a continuation byte always starts a step: walk from the last one.
    std::size_t i = maxBytes;
    while (i > 0 && IsContinuation(static_cast<unsigned char>(s[i]))) --i;
    // Backing up can pass stray continuation bytes that are steps of their own, so the walk goes
    // forward again. "a€" with maxBytes 3 backs up from 3 to 1, the next step would end at 4, and
    // the result is 1. For 61 80 80 with maxBytes 2 it backs up to 0 and returns to 2.
    while (i < s.size()) {
        std::size_t next = i;
        Next(s, next);
        if (next > maxBytes) break;
        i = next;
    }
    return i;
}

std::string_view Left(std::string_view s, std::size_t count) {
    return s.substr(0, ByteOffset(s, count));
}

std::u16string ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = Next(s, i);
        if (cp >= 0x10000) {
            // The 20 bits left are split in two halves: U+1F600 gives 0xF600, then D83D and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string FileNameToText(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    std::size_t i = 0;
    while (i < name.size()) {
        const std::size_t n = SequenceLength(name, i);
        if (n > 0) {
            out.append(name.substr(i, n));
            i += n;
        } else {
            // Bad bytes are mapped one at a time, unlike in Decode: a cut E2 82 becomes U+F7E2 and
            // U+F782, so no byte is lost.
            Append(out, 0xF700 + static_cast<unsigned char>(name[i]));
            ++i;
        }
    }
    return out;
}

std::string TextToFileName(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        const std::size_t n = SequenceLength(text, i, &cp);
        if (n > 0 && cp >= 0xF780 && cp <= 0xF7FF) {
            out.push_back(static_cast<char>(cp - 0xF700));
            i += n;
        } else if (n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            // Bytes that are not well formed pass through unchanged.
            out.push_back(text[i++]);
        }
    }
    return out;
}

}  // namespace win::utf8
