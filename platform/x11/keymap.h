// Pure translations used by the X11 presenter: X key symbols to the platform's virtual keys and to
// characters, and the platform's cursor shapes to X cursor-font glyphs. No X connection needed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/winuser.h"

namespace win::x11 {

// The virtual key that carries a character which no key of the platform's keyboard produces
// (Cyrillic letters, accented letters, input-method text): the character itself comes as WM_CHAR.
constexpr UINT kVkPacket = VK_PACKET;

// The virtual key of an X key symbol (0 when the symbol has none, e.g. a Cyrillic letter).
// Letters map to 'A'..'Z' whatever their case; keypad symbols follow the Num Lock state the symbol
// already reflects (XK_KP_1 -> VK_NUMPAD1, XK_KP_End -> VK_END).
UINT VirtualKeyFromKeysym(unsigned long keysym);

// The Unicode code point an X key symbol types (0 for none): Latin-1 symbols are their code,
// 0x01000000 + cp symbols are cp, and the legacy Cyrillic block maps to its letters.
std::uint32_t CodePointFromKeysym(unsigned long keysym);

// The character that translating a key-down of `vk` gives on the platform's own keyboard (the
// US layout), with Shift and Caps Lock as given; 0 when the key types nothing.
std::uint32_t PlatformTranslation(UINT vk, bool shift, bool capsLock);

// How one X key press enters the program: the key message to send (0 for none), and the text that
// must be typed besides it because translating the key message would not produce it.
struct KeyDelivery {
    UINT vk = 0;
    std::string text;  // UTF-8
};
// `vk` is the key's virtual key (0 if none), `typed` the UTF-8 text the input method produced for
// the press. Control and Alt chords keep their key message only (they type no text of their own).
KeyDelivery PlanKeyPress(UINT vk, const std::string& typed, bool shift, bool capsLock, bool ctrl, bool alt);
// The same with `translated`, the character that translating the key message will give (the
// keyboard layout's character for the key, 0 for none): typed text equal to it needs no packet.
KeyDelivery PlanKeyPressTranslated(UINT vk, const std::string& typed, std::uint32_t translated, bool ctrl,
                                   bool alt);

// The X cursor-font glyph (XC_ number) for a platform cursor shape (an IDC_ number, 0 for an
// unknown or custom cursor: the arrow).
unsigned int CursorFontGlyph(int idcShape);

// UTF-8 encoding of a code point (invalid ones become U+FFFD).
std::string Utf8Encode(std::uint32_t cp);

// Conversions for the STRING selection target (ISO 8859-1): unmappable characters become '?'.
std::string Latin1FromUtf8(const std::string& utf8);
std::string Utf8FromLatin1(const std::string& latin1);

}  // namespace win::x11
