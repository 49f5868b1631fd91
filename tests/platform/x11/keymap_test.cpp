// Key symbols to virtual keys and characters, the plan for each key press, cursor glyphs and the
// Latin-1 conversions of the selection: no X server needed.
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "platform/x11/keymap.h"

namespace {

using namespace win;
using namespace win::x11;

// Checks the conversions between X input and the platform's terms as plain function calls, with
// literal inputs and expected results. A key press is covered in two stages: the key symbol gives
// a virtual key and a code point, then a plan decides between sending the key alone and sending
// kVkPacket with the text. The key tests walk tables, and a failure names its row by key symbol or
// by case name. Cursor glyphs and text conversions are compared directly. The tests share no
// state, so their order does not matter.
TEST(KeymapTest, KeysymsMapToVirtualKeys) {
    struct Case {
        unsigned long keysym;
        UINT vk;
    };
    // Both cases of a letter give the capital's code, and both Enter keys give VK_RETURN, while
    // left and right modifiers stay apart. Zero means that no virtual key belongs to the symbol,
    // as for the Cyrillic letter in either its own or its Unicode form.
    const Case cases[] = {
        {XK_a, 'A'},
        {XK_Z, 'Z'},
        {XK_0, '0'},
        {XK_9, '9'},
        {XK_KP_7, VK_NUMPAD0 + 7},
        {XK_KP_Home, VK_HOME},
        {XK_F1, VK_F1},
        {XK_F12, VK_F12},
        {XK_Return, VK_RETURN},
        {XK_KP_Enter, VK_RETURN},
        {XK_BackSpace, VK_BACK},
        {XK_ISO_Left_Tab, VK_TAB},
        {XK_Escape, VK_ESCAPE},
        {XK_Delete, VK_DELETE},
        {XK_Left, VK_LEFT},
        {XK_Next, VK_NEXT},
        {XK_Shift_L, VK_LSHIFT},
        {XK_Control_R, VK_RCONTROL},
        {XK_Alt_L, VK_LMENU},
        {XK_ISO_Level3_Shift, VK_RMENU},
        {XK_semicolon, VK_OEM_1},
        {XK_apostrophe, VK_OEM_7},
        {XK_bracketleft, VK_OEM_4},
        {XK_KP_Decimal, VK_DECIMAL},
        {XK_Caps_Lock, VK_CAPITAL},
        {XK_Cyrillic_a, 0},
        {0x01000451, 0},
        {XK_VoidSymbol, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromKeysym(c.keysym), c.vk) << std::hex << c.keysym;
}

TEST(KeymapTest, KeysymsMapToCodePoints) {
    struct Case {
        unsigned long keysym;
        std::uint32_t cp;
    };
    // Latin-1 symbols equal their code points, but the older Cyrillic ones do not: XK_Cyrillic_a
    // is 0x6C1 and must give 0x0430. A Unicode symbol is 0x01000000 plus the code point, so
    // 0x010020AC gives 0x20AC. Keys that type nothing give 0, while Return gives its control
    // character.
    const Case cases[] = {
        {XK_a, 'a'},
        {XK_A, 'A'},
        {XK_space, ' '},
        {XK_eacute, 0xE9},
        {XK_Cyrillic_a, 0x0430},
        {XK_Cyrillic_YA, 0x042F},
        {XK_Cyrillic_yu, 0x044E},
        {XK_Cyrillic_HARDSIGN, 0x042A},
        {XK_Cyrillic_io, 0x0451},
        {XK_Cyrillic_IO, 0x0401},
        {XK_Ukrainian_i, 0x0456},
        {0x010020AC, 0x20AC},
        {XK_KP_5, '5'},
        {XK_Return, 0x0D},
        {XK_Left, 0},
        {XK_Shift_L, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CodePointFromKeysym(c.keysym), c.cp) << std::hex << c.keysym;
}

// A key whose character the platform's own translation makes is sent as the key alone; any other
// text is typed besides a key that translates to nothing, so no character arrives twice.
TEST(KeymapTest, KeyPressPlans) {
    // The fields up to alt are the input; vkSent and text are the delivery expected for it.
    struct Case {
        const char* name;
        UINT vk;
        const char* typed;
        bool shift, caps, ctrl, alt;
        UINT vkSent;
        const char* text;
    };
    // Shift with '1' translates to the typed "!", so the key goes alone; the quote typed with '2'
    // is not what translation makes there, so it goes as a packet. Control and Alt chords keep
    // their key and carry no text, even though something was typed. With neither key nor text,
    // both results are empty.
    const Case cases[] = {
        {"letter", 'A', "a", false, false, false, false, 'A', ""},
        {"shifted letter", 'A', "A", true, false, false, false, 'A', ""},
        {"caps letter", 'A', "A", false, true, false, false, 'A', ""},
        {"shifted digit", '1', "!", true, false, false, false, '1', ""},
        {"Cyrillic on a Latin key", 'F', "а", false, false, false, false, kVkPacket, "а"},
        {"Cyrillic without a key", 0, "Я", true, false, false, false, kVkPacket, "Я"},
        {"other layout's symbol", '2', "\"", true, false, false, false, kVkPacket, "\""},
        {"input method text", 0, "日本", false, false, false, false, kVkPacket, "日本"},
        {"control chord", 'C', "\x03", false, false, true, false, 'C', ""},
        {"alt chord", 'F', "f", false, false, false, true, 'F', ""},
        {"delete types nothing", VK_DELETE, "\x7f", false, false, false, false, VK_DELETE, ""},
        {"return", VK_RETURN, "\r", false, false, false, false, VK_RETURN, ""},
        {"arrow", VK_LEFT, "", false, false, false, false, VK_LEFT, ""},
        {"modifier", VK_LSHIFT, "", false, false, false, false, VK_LSHIFT, ""},
        {"nothing at all", 0, "", false, false, false, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyDelivery d = PlanKeyPress(c.vk, c.typed, c.shift, c.caps, c.ctrl, c.alt);
        EXPECT_EQ(d.vk, c.vkSent);
        EXPECT_EQ(d.text, c.text);
    }
}

// With the keyboard layout's own character for the key, a matching letter needs no packet: the key
// keeps its virtual key and translation types the letter.
TEST(KeymapTest, KeyPressPlansWithTheLayoutsCharacter) {
    // Here translated is the code point the layout gives for the key, with 0 when it gives none.
    struct Case {
        const char* name;
        UINT vk;
        const char* typed;
        std::uint32_t translated;
        bool ctrl;
        UINT vkSent;
        const char* text;
    };
    // The first letter is U+0444, equal to translated, so 'A' goes alone. The composed letter
    // differs from it and needs a packet. With vk 0 there is no key to translate, so even a
    // matching character has to travel as text.
    const Case cases[] = {
        {"layout letter", 'A', "ф", 0x0444, false, 'A', ""},
        {"layout capital", 'A', "Ф", 0x0424, false, 'A', ""},
        {"composed text differs", 'A', "á", 0x0444, false, kVkPacket, "á"},
        {"layout types nothing", 'A', "ф", 0, false, kVkPacket, "ф"},
        {"no key", 0, "ф", 0x0444, false, kVkPacket, "ф"},
        {"chord", 'A', "ф", 0x0444, true, 'A', ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyDelivery d = PlanKeyPressTranslated(c.vk, c.typed, c.translated, c.ctrl, false);
        EXPECT_EQ(d.vk, c.vkSent);
        EXPECT_EQ(d.text, c.text);
    }
}

TEST(KeymapTest, CursorShapesUseTheCursorFont) {
    EXPECT_EQ(CursorFontGlyph(32512), XC_left_ptr);
    EXPECT_EQ(CursorFontGlyph(32513), XC_xterm);
    EXPECT_EQ(CursorFontGlyph(32644), XC_sb_h_double_arrow);
    EXPECT_EQ(CursorFontGlyph(32645), XC_sb_v_double_arrow);
    EXPECT_EQ(CursorFontGlyph(32649), XC_hand2);
    // Zero expects the same glyph as 32512, so a window without a known shape still gets an arrow.
    EXPECT_EQ(CursorFontGlyph(0), XC_left_ptr);
}

TEST(KeymapTest, Latin1ConversionsReplaceWhatDoesNotFit) {
    // Replacement is per character, not per byte: four Cyrillic letters take eight bytes and give
    // four question marks.
    EXPECT_EQ(Latin1FromUtf8("Caf\xC3\xA9 Кофе"), "Caf\xE9 ????");
    EXPECT_EQ(Utf8FromLatin1("Caf\xE9"), "Caf\xC3\xA9");
    // E2 opens a three-byte sequence; the two bytes present together give a single question mark.
    EXPECT_EQ(Latin1FromUtf8("\xE2\x82"), "?") << "a cut sequence";
    // The last valid code point is 0x10FFFF; one past it gives the encoding of U+FFFD.
    EXPECT_EQ(Utf8Encode(0x110000), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf8Encode(0x1F600), "\xF0\x9F\x98\x80");
}

}  // namespace
