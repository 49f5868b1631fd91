// Key symbols, characters and cursor glyphs for the X11 presenter.
#include "platform/x11/keymap.h"

#include "platform/sys/utf8.h"
#include "platform/win/presenter.h"

#include <X11/cursorfont.h>
#include <X11/keysym.h>

namespace win::x11 {
namespace {

// Lower-case letters of the legacy Cyrillic key symbols 0x6C0..0x6DF; the upper-case symbols
// 0x6E0..0x6FF are the same letters 0x20 lower in Unicode.
constexpr std::uint16_t kCyrillicLower[32] = {0x044E, 0x0430, 0x0431, 0x0446, 0x0434, 0x0435, 0x0444, 0x0433,
                                              0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E,
                                              0x043F, 0x044F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0436, 0x0432,
                                              0x044C, 0x044B, 0x0437, 0x0448, 0x044D, 0x0449, 0x0447, 0x044A};
// 0x6A1..0x6BF: the other Cyrillic letters of the block (0x6B0 is the numero sign).
constexpr std::uint16_t kCyrillicOther[31] = {0x0452, 0x0453, 0x0451, 0x0454, 0x0455, 0x0456, 0x0457, 0x0458,
                                              0x0459, 0x045A, 0x045B, 0x045C, 0x0491, 0x045E, 0x045F, 0x2116,
                                              0x0402, 0x0403, 0x0401, 0x0404, 0x0405, 0x0406, 0x0407, 0x0408,
                                              0x0409, 0x040A, 0x040B, 0x040C, 0x0490, 0x040E, 0x040F};

}  // namespace

// Runs of consecutive symbols are mapped by their offset, the rest by the switch. The result names
// a key, not a character: XK_semicolon and XK_colon both give VK_OEM_1. Shifted digit symbols such
// as XK_exclam are not listed and give 0; PlanKeyPress then delivers their text as a packet.
UINT VirtualKeyFromKeysym(unsigned long ks) {
    if (ks >= XK_a && ks <= XK_z) return static_cast<UINT>('A' + (ks - XK_a));
    if (ks >= XK_A && ks <= XK_Z) return static_cast<UINT>('A' + (ks - XK_A));
    if (ks >= XK_0 && ks <= XK_9) return static_cast<UINT>('0' + (ks - XK_0));
    if (ks >= XK_KP_0 && ks <= XK_KP_9) return VK_NUMPAD0 + static_cast<UINT>(ks - XK_KP_0);
    if (ks >= XK_F1 && ks <= XK_F24) return VK_F1 + static_cast<UINT>(ks - XK_F1);
    switch (ks) {
        case XK_BackSpace:
            return VK_BACK;
        case XK_Tab:
        // X reports Shift+Tab as this separate symbol, so without it the shifted key would have no
        // virtual key.
        case XK_ISO_Left_Tab:
            return VK_TAB;
        case XK_Clear:
        // The middle keypad key (5) sends this symbol while Num Lock is off.
        case XK_KP_Begin:
            return VK_CLEAR;
        case XK_Return:
        case XK_KP_Enter:
            return VK_RETURN;
        case XK_Pause:
            return VK_PAUSE;
        case XK_Escape:
            return VK_ESCAPE;
        case XK_space:
        case XK_KP_Space:
            return VK_SPACE;
        case XK_Prior:
        case XK_KP_Prior:
            return VK_PRIOR;
        case XK_Next:
        case XK_KP_Next:
            return VK_NEXT;
        case XK_End:
        case XK_KP_End:
            return VK_END;
        case XK_Home:
        case XK_KP_Home:
            return VK_HOME;
        case XK_Left:
        case XK_KP_Left:
            return VK_LEFT;
        case XK_Up:
        case XK_KP_Up:
            return VK_UP;
        case XK_Right:
        case XK_KP_Right:
            return VK_RIGHT;
        case XK_Down:
        case XK_KP_Down:
            return VK_DOWN;
        case XK_Print:
            return VK_SNAPSHOT;
        case XK_Insert:
        case XK_KP_Insert:
            return VK_INSERT;
        case XK_Delete:
        case XK_KP_Delete:
            return VK_DELETE;
        case XK_Help:
            return VK_HELP;
        case XK_Super_L:
            return VK_LWIN;
        case XK_Super_R:
            return VK_RWIN;
        case XK_Menu:
            return VK_APPS;
        case XK_KP_Multiply:
            return VK_MULTIPLY;
        case XK_KP_Add:
            return VK_ADD;
        case XK_KP_Separator:
            return VK_SEPARATOR;
        case XK_KP_Subtract:
            return VK_SUBTRACT;
        case XK_KP_Decimal:
            return VK_DECIMAL;
        case XK_KP_Divide:
            return VK_DIVIDE;
        case XK_Num_Lock:
            return VK_NUMLOCK;
        case XK_Scroll_Lock:
            return VK_SCROLL;
        case XK_Caps_Lock:
            return VK_CAPITAL;
        case XK_Shift_L:
            return VK_LSHIFT;
        case XK_Shift_R:
            return VK_RSHIFT;
        case XK_Control_L:
            return VK_LCONTROL;
        case XK_Control_R:
            return VK_RCONTROL;
        case XK_Alt_L:
        case XK_Meta_L:
            return VK_LMENU;
        case XK_Alt_R:
        case XK_Meta_R:
        // AltGr on many layouts sends this symbol instead of XK_Alt_R, and it sits where the right
        // Alt key is.
        case XK_ISO_Level3_Shift:
            return VK_RMENU;
        case XK_semicolon:
        case XK_colon:
            return VK_OEM_1;
        case XK_equal:
        case XK_plus:
            return VK_OEM_PLUS;
        case XK_comma:
        case XK_less:
            return VK_OEM_COMMA;
        case XK_minus:
        case XK_underscore:
            return VK_OEM_MINUS;
        case XK_period:
        case XK_greater:
            return VK_OEM_PERIOD;
        case XK_slash:
        case XK_question:
            return VK_OEM_2;
        case XK_grave:
        case XK_asciitilde:
            return VK_OEM_3;
        case XK_bracketleft:
        case XK_braceleft:
            return VK_OEM_4;
        case XK_backslash:
        case XK_bar:
            return VK_OEM_5;
        case XK_bracketright:
        case XK_braceright:
            return VK_OEM_6;
        case XK_apostrophe:
        case XK_quotedbl:
            return VK_OEM_7;
        default:
            return 0;
    }
}

// The ranges tested here do not overlap, so their order does not matter. Symbols without a
// character, such as arrows, function keys and XK_Delete, fall through to 0.
std::uint32_t CodePointFromKeysym(unsigned long ks) {
    // The gap from 0x7F to 0x9F leaves out DEL and the C1 control codes.
    if ((ks >= 0x20 && ks <= 0x7E) || (ks >= 0xA0 && ks <= 0xFF)) return static_cast<std::uint32_t>(ks);
    // Symbol 0x010020AC gives 0x20AC, the euro sign. The lower bound means that Latin-1 characters
    // are accepted only as their plain codes: 0x01000041 gives 0.
    if (ks >= 0x01000100 && ks <= 0x0110FFFF) return static_cast<std::uint32_t>(ks - 0x01000000);
    if (ks >= 0x6C0 && ks <= 0x6DF) return kCyrillicLower[ks - 0x6C0];
    // The upper-case symbols run in the same order as the lower-case ones, so one table serves
    // both: 0x6E1 takes entry 1, 0x0430, and gives 0x0410.
    if (ks >= 0x6E0 && ks <= 0x6FF) return kCyrillicLower[ks - 0x6E0] - 0x20u;
    // Symbol 0x6A3 takes entry 2, 0x0451. The table has 31 entries for 0x6A1 to 0x6BF, so both
    // bounds must change together with it.
    if (ks >= 0x6A1 && ks <= 0x6BF) return kCyrillicOther[ks - 0x6A1];
    switch (ks) {
        case XK_BackSpace:
            return 0x08;
        case XK_Tab:
            return 0x09;
        case XK_Return:
        case XK_KP_Enter:
            return 0x0D;
        case XK_Escape:
            return 0x1B;
        case XK_KP_Space:
            return ' ';
        case XK_KP_Multiply:
            return '*';
        case XK_KP_Add:
            return '+';
        case XK_KP_Subtract:
            return '-';
        case XK_KP_Decimal:
            return '.';
        case XK_KP_Divide:
            return '/';
        default:
            break;
    }
    if (ks >= XK_KP_0 && ks <= XK_KP_9) return static_cast<std::uint32_t>('0' + (ks - XK_KP_0));
    return 0;
}

std::uint32_t PlatformTranslation(UINT vk, bool shift, bool capsLock) {
    return presenter::BuiltInLayoutChar(vk, shift, capsLock);
}

KeyDelivery PlanKeyPress(UINT vk, const std::string& typed, bool shift, bool capsLock, bool ctrl, bool alt) {
    // With no virtual key there is no key message to translate, so the expected character is 0 and
    // whatever printable text was typed goes out as a packet.
    return PlanKeyPressTranslated(vk, typed, vk ? PlatformTranslation(vk, shift, capsLock) : 0, ctrl, alt);
}

// Compares what was typed with what the key message will produce by itself. With vk 'A', typed "a"
// and translated 'a', the key goes out alone with empty text. With vk 'E', typed "é" and
// translated 'e', the result is kVkPacket carrying "é".
KeyDelivery PlanKeyPressTranslated(UINT vk, const std::string& typed, std::uint32_t translated, bool ctrl,
                                   bool alt) {
    KeyDelivery d;
    d.vk = vk;
    if (ctrl || alt) return d;  // chords: the key message alone (translation makes control characters)
    // Control characters the input method reports for keys like Delete are not text.
    std::string text;
    std::uint32_t only = 0;
    int count = 0;
    for (std::size_t i = 0; i < typed.size();) {
        // Next moves i past the character it decodes, which is why the loop header has no
        // increment.
        const std::uint32_t cp = utf8::Next(typed, i);
        if (cp < 0x20 || cp == 0x7F) continue;
        text += Utf8Encode(cp);
        only = cp;
        ++count;
    }
    // Nothing printable was typed, as with Enter, whose "\r" was filtered out above: the key
    // message is kept without text.
    if (count == 0) return d;
    // One key message stands for one character here, so text of two or more characters takes the
    // packet path even if its last character matches. Without the match test, an ordinary letter
    // would lose its own virtual key.
    if (count == 1 && vk && translated == only) return d;
    // The packet key replaces the real one; keeping the original vk beside the text would let
    // translation type a second, different character.
    d.vk = kVkPacket;
    d.text = text;
    return d;
}

// The case numbers are the platform's IDC_ values. Several shapes have no exact counterpart in the
// X cursor font: each diagonal sizing cursor is shown as a single corner, and the two busy shapes
// share the watch.
unsigned int CursorFontGlyph(int shape) {
    switch (shape) {
        case 32513:
            return XC_xterm;  // IDC_IBEAM
        case 32514:
            return XC_watch;  // IDC_WAIT
        case 32515:
            return XC_crosshair;  // IDC_CROSS
        case 32516:
            return XC_sb_up_arrow;  // IDC_UPARROW
        case 32642:
            return XC_bottom_right_corner;  // IDC_SIZENWSE
        case 32643:
            return XC_bottom_left_corner;  // IDC_SIZENESW
        case 32644:
            return XC_sb_h_double_arrow;  // IDC_SIZEWE
        case 32645:
            return XC_sb_v_double_arrow;  // IDC_SIZENS
        case 32646:
            return XC_fleur;  // IDC_SIZEALL
        case 32648:
            return XC_X_cursor;  // IDC_NO
        case 32649:
            return XC_hand2;  // IDC_HAND
        case 32650:
            return XC_watch;  // IDC_APPSTARTING
        case 32651:
            return XC_question_arrow;  // IDC_HELP
        default:
            return XC_left_ptr;  // IDC_ARROW and custom cursors
    }
}

std::string Utf8Encode(std::uint32_t cp) {
    return utf8::Encode(cp);
}

std::string Latin1FromUtf8(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = utf8::Next(text, i);
        // Code points up to 0xFF are their own ISO 8859-1 byte, so U+00E9 becomes 0xE9, while
        // U+20AC becomes '?'. Each decoded character yields exactly one byte.
        out += cp <= 0xFF ? static_cast<char>(cp) : '?';
    }
    return out;
}

std::string Utf8FromLatin1(const std::string& latin1) {
    std::string out;
    // The cast matters where char is signed: byte 0xE9 would otherwise widen to 0xFFFFFFE9, which
    // is no code point. ASCII bytes stay as they are, and bytes from 0x80 up become two.
    for (char c : latin1) out += Utf8Encode(static_cast<unsigned char>(c));
    return out;
}

}  // namespace win::x11
