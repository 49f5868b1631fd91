// UTF-8 text: decoding, encoding, counting and cutting by code points, with one rule for bad bytes.
//
// The rule: a well-formed sequence (shortest form, no surrogate, at most U+10FFFF) gives its code
// point. Anything else gives one U+FFFD for the longest start of a well-formed sequence that is
// there (at least one byte), and decoding goes on after it. A cut "\xE2\x82" is one U+FFFD; a stray
// continuation byte or a byte that never starts a sequence is one U+FFFD each. Counting, indexing
// and cutting follow the same steps, so they always agree with Decode.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace win::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// True for a Unicode scalar value (a code point that is not a surrogate and at most U+10FFFF).
constexpr bool IsScalar(char32_t cp) {
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}
// True for a byte that continues a sequence (10xxxxxx).
constexpr bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Decodes the code point at byte `i` of `s` (i < s.size()) and moves `i` past it.
char32_t Next(std::string_view s, std::size_t& i);
// Length of the well-formed sequence at byte `i` of `s` (its code point in *cp), or 0 when the
// bytes there do not start one.
std::size_t SequenceLength(std::string_view s, std::size_t i, char32_t* cp = nullptr);
// Every code point of `s`.
std::u32string Decode(std::string_view s);
// True when `s` holds only well-formed sequences.
bool IsValid(std::string_view s);

// Appends the UTF-8 bytes of `cp`; a value that is not a scalar value is written as U+FFFD.
void Append(std::string& out, char32_t cp);
std::string Encode(char32_t cp);
std::string Encode(std::u32string_view cps);

// Number of code points of `s`.
std::size_t Count(std::string_view s);
// Byte offset where code point `index` starts; s.size() when `index` is at or past the end.
std::size_t ByteOffset(std::string_view s, std::size_t index);
// Number of code points that start before byte offset `byte`.
std::size_t IndexOfByte(std::string_view s, std::size_t byte);
// The longest prefix of `s` of at most `maxBytes` bytes that ends between two code points.
std::size_t FitBytes(std::string_view s, std::size_t maxBytes);
// The first `count` code points of `s`.
std::string_view Left(std::string_view s, std::size_t count);

// File names are bytes that need not be UTF-8. Their text keeps every well-formed sequence and
// shows each other byte b (always 0x80 or above) as the private-use code point U+F700 + b;
// TextToFileName turns those code points back into their bytes, so a name survives the trip
// through text (a name that holds U+F780..U+F7FF itself comes back as the bytes they stand for).
std::string FileNameToText(std::string_view name);
std::string TextToFileName(std::string_view text);

// UTF-16 code units of `s` (code points above U+FFFF become surrogate pairs).
std::u16string ToUtf16(std::string_view s);

}  // namespace win::utf8
