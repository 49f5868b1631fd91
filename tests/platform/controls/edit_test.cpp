// Edit fields: typing, limits in characters, selection by keys and mouse, clipboard through the
// typing path, undo, styles, and the line messages of multi-line fields.
#include <cstring>

#include "tests/platform/controls/controls_fixture.h"

using namespace win;
using ctltest::ControlsTest;
using ctltest::Text;
namespace t = qorvel::test;

namespace {

// MakeEdit gives each new field the focus, because the key helpers send to the focused window. The
// remaining helpers read the selection and exchange text with the clipboard.
class Edits : public ControlsTest {
protected:
    // Making a second field moves the focus to it, so keys typed afterwards no longer reach the
    // first one.
    HWND MakeEdit(DWORD style = ES_AUTOHSCROLL, const char* text = "", int w = 200, int h = 22) {
        HWND e = Make(kEditClass, text, style, 10, 10, w, h, 100, WS_EX_CLIENTEDGE);
        SetFocus(e);
        return e;
    }
    // The bounds come back through the two pointers, not packed into 16-bit halves of the result.
    // They count characters: after "héllo" the caret is at 5, although é takes two bytes.
    static std::pair<int, int> Sel(HWND e) {
        DWORD a = 0, b = 0;
        SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return {static_cast<int>(a), static_cast<int>(b)};
    }
    // A failed ASSERT leaves this helper but not the test that called it. Once SetClipboardData
    // takes the handle, the clipboard owns it, so it is not freed here.
    static void SetClipboard(const std::string& s) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        SetClipboardData(CF_TEXT, MakeClipboardText(s));
        CloseClipboard();
    }
    // Returns an empty string both when the clipboard cannot be opened and when it holds no text.
    // The handle stays the clipboard's, so the text is copied out before closing.
    static std::string Clipboard() {
        std::string r;
        if (OpenClipboard(nullptr)) {
            if (HANDLE d = GetClipboardData(CF_TEXT)) r = ClipboardTextOf(d);
            CloseClipboard();
        }
        return r;
    }
    static void Ctrl(UINT vk) {
        t::KeyDown(VK_CONTROL);
        t::PressKey(vk);
        t::KeyUp(VK_CONTROL);
    }
};

TEST_F(Edits, TypingInsertsAtTheCaretAndNotifiesEachChange) {
    HWND e = MakeEdit();
    t::TypeText("héllo");
    EXPECT_EQ(Text(e), "héllo");
    EXPECT_EQ(Sel(e), std::make_pair(5, 5));
    EXPECT_EQ(CountCode(e, EN_CHANGE), 5);
    // Home and Right put the caret at 1. X gives "hXéllo" with the caret at 2, Delete removes é
    // after it and Backspace removes X before it, leaving "hllo".
    t::PressKey(VK_HOME);
    t::PressKey(VK_RIGHT);
    t::TypeText("X");
    t::PressKey(VK_DELETE);
    t::PressKey(VK_BACK);
    EXPECT_EQ(Text(e), "hllo");
}

TEST_F(Edits, LimitCountsCharactersNotBytes) {
    HWND e = MakeEdit();
    SendMessage(e, EM_LIMITTEXT, 5, 0);
    // Seven letters are typed against a limit of five, so the last two are refused. A byte count
    // would have stopped after the second letter, since each takes two bytes.
    t::TypeText("Абвгдеж");
    EXPECT_EQ(Text(e), "Абвгд");
    EXPECT_GE(CountCode(e, EN_MAXTEXT), 1);
    // A replacement that would pass the limit is cut at it.
    SendMessage(e, EM_SETSEL, 0, 1);
    // The selected letter gives back one place: 5 - 1 = 4 characters stay, so there is room for x
    // but not for yz.
    SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("xyz"));
    EXPECT_EQ(Text(e), "xбвгд");
    EXPECT_EQ(SendMessage(e, EM_GETLIMITTEXT, 0, 0), 5);
}

TEST_F(Edits, ShiftArrowsSelectAndTypingReplacesTheSelection) {
    HWND e = MakeEdit(ES_AUTOHSCROLL, "one two three");
    // The caret starts before "two", and three steps with Shift extend the selection over 4 to 7.
    // Typing "2" leaves the caret at 5, from where Ctrl+Left goes back to the start of that word,
    // 4.
    SendMessage(e, EM_SETSEL, 4, 4);
    t::KeyDown(VK_SHIFT);
    t::PressKey(VK_RIGHT);
    t::PressKey(VK_RIGHT);
    t::PressKey(VK_RIGHT);
    t::KeyUp(VK_SHIFT);
    EXPECT_EQ(Sel(e), std::make_pair(4, 7));
    t::TypeText("2");
    EXPECT_EQ(Text(e), "one 2 three");
    t::KeyDown(VK_CONTROL);
    t::PressKey(VK_LEFT);
    t::KeyUp(VK_CONTROL);
    EXPECT_EQ(Sel(e), std::make_pair(4, 4));
}

TEST_F(Edits, MouseDragSelectsAndDoubleClickSelectsAWord) {
    HWND e = MakeEdit(ES_AUTOHSCROLL, "alpha beta gamma");
    // EM_POSFROMCHAR packs x in the low word and y in the high word, in client coordinates.
    // Characters 6 to 10 are "beta".
    LRESULT p6 = SendMessage(e, EM_POSFROMCHAR, 6, 0), p10 = SendMessage(e, EM_POSFROMCHAR, 10, 0);
    // A few pixels below the top of the line keep the pointer within its height.
    int y = HIWORD(static_cast<DWORD>(p6)) + 4;
    // One pixel inside the b still lies nearest to the boundary before it, so the selection starts
    // at 6. The drag ends on the left edge of the following space, which makes the end 10.
    t::MouseDown(t::ClientPoint(e, LOWORD(static_cast<DWORD>(p6)) + 1, y));
    t::MoveMouse(t::ClientPoint(e, LOWORD(static_cast<DWORD>(p10)), y));
    t::MouseUp(t::ClientPoint(e, LOWORD(static_cast<DWORD>(p10)), y));
    EXPECT_EQ(Sel(e), std::make_pair(6, 10));
    // The double click is sent straight to the field, so the result does not depend on click
    // timing. The word is taken without the space that follows it.
    SendMessage(e, WM_LBUTTONDBLCLK, MK_LBUTTON,
                MAKELPARAM(static_cast<WORD>(LOWORD(static_cast<DWORD>(p6)) + 3), static_cast<WORD>(y)));
    EXPECT_EQ(Sel(e), std::make_pair(6, 10));
}

// A key filter in front of the field, as a program installs one: swallows '.' after the first.
struct DotFilter {
    // A window procedure has no argument for user data, so the previous procedure and the counter
    // live in function statics. They outlast a test and must be set again before each use.
    static WNDPROC& Old() {
        static WNDPROC p;
        return p;
    }
    static int& Seen() {
        static int n = 0;
        return n;
    }
    static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        // Control characters pass uncounted. Ctrl+V itself can arrive as such a character and
        // would otherwise add one to the count.
        if (m == WM_CHAR && w >= 0x20) {
            // Counted before the decision, so swallowed characters are included.
            ++Seen();
            // The window text does not hold the new character yet, so the first dot finds no other
            // and goes through. Returning 0 without calling the old procedure is what drops a
            // later one.
            if (w == '.' && GetWindowTextString(h).find('.') != std::string::npos) return 0;
        }
        return CallWindowProc(Old(), h, m, w, l);
    }
};

TEST_F(Edits, PasteIsTypedThroughTheWindowProcedureSoFiltersSeeIt) {
    HWND e = MakeEdit();
    DotFilter::Old() = SetWindowProc(e, WNDPROC(&DotFilter::Proc));
    DotFilter::Seen() = 0;
    SetClipboard("12.5.3");
    Ctrl('V');
    // Six characters reach the filter and the second dot is swallowed, so "12.5.3" becomes "12.53"
    // while the count stays 6.
    EXPECT_EQ(Text(e), "12.53");
    EXPECT_EQ(DotFilter::Seen(), 6);
    // The whole paste is one undo step.
    SendMessage(e, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(e), "");
    SendMessage(e, EM_UNDO, 0, 0);  // undoing the undo brings it back
    EXPECT_EQ(Text(e), "12.53");
    // With the old procedure back, later messages to the field no longer go through the filter's
    // statics.
    SetWindowProc(e, DotFilter::Old());
}

TEST_F(Edits, PasteIntoASingleLineFieldTakesTheFirstLine) {
    HWND e = MakeEdit();
    SetClipboard("first\r\nsecond");
    // WM_PASTE is sent directly, without the keyboard. The text is cut at the CR LF, not joined
    // into one line.
    SendMessage(e, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(e), "first");
}

TEST_F(Edits, CopyCutAndPasswordFields) {
    HWND e = MakeEdit(ES_AUTOHSCROLL, "secret");
    SendMessage(e, EM_SETSEL, 0, 3);
    SendMessage(e, WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard(), "sec");
    // Copying leaves the selection of 0 to 3 in place, so the cut needs no new one.
    SendMessage(e, WM_CUT, 0, 0);
    EXPECT_EQ(Text(e), "ret");
    HWND p = MakeEdit(ES_PASSWORD | ES_AUTOHSCROLL, "hidden");
    // Known text goes in first, so that a copy which did take place would show as a changed
    // clipboard.
    SetClipboard("keep");
    SendMessage(p, EM_SETSEL, 0, -1);
    SendMessage(p, WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard(), "keep") << "a password never reaches the clipboard";
    EXPECT_EQ(SendMessage(p, EM_GETPASSWORDCHAR, 0, 0), '*');
}

TEST_F(Edits, StylesFilterTyping) {
    // Each row gives a style, the keys typed and the text left afterwards. The typed strings mix
    // accepted and refused or converted characters, so a style that did nothing would fail.
    struct Case {
        DWORD style;
        const char* typed;
        const char* expected;
    } cases[] = {
        {ES_NUMBER, "1a2-3", "123"},
        {ES_UPPERCASE, "abC", "ABC"},
        {ES_LOWERCASE, "AbC", "abc"},
        {ES_READONLY, "abc", ""},
    };
    for (const Case& c : cases) {
        HWND e = MakeEdit(c.style | ES_AUTOHSCROLL);
        t::TypeText(c.typed);
        EXPECT_EQ(Text(e), c.expected) << c.style;
        DestroyWindow(e);
    }
    HWND e = MakeEdit(ES_AUTOHSCROLL, "x");
    // Read-only is switched on a living field here, not given at creation. After it is switched
    // off, the caret is set behind the x so that the y lands at the end.
    SendMessage(e, EM_SETREADONLY, TRUE, 0);
    t::TypeText("y");
    EXPECT_EQ(Text(e), "x");
    SendMessage(e, EM_SETREADONLY, FALSE, 0);
    SendMessage(e, EM_SETSEL, 1, 1);
    t::TypeText("y");
    EXPECT_EQ(Text(e), "xy");
}

TEST_F(Edits, LineMessagesOfAMultiLineField) {
    // With ES_AUTOHSCROLL nothing wraps, so lines come from the breaks alone. A CR LF counts as
    // two characters: "first" is 5 long, so the next line starts at 7. That line is 11 long and
    // ends at 18, and the empty one starts at 20.
    HWND e = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL,
                      "first\r\nsecond line\r\n\r\nПоследняя", 200, 60);
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 4);
    struct Row {
        int line, index, length;
        const char* text;
    } rows[] = {{0, 0, 5, "first"}, {1, 7, 11, "second line"}, {2, 20, 0, ""}, {3, 22, 9, "Последняя"}};
    for (const Row& r : rows) {
        EXPECT_EQ(SendMessage(e, EM_LINEINDEX, static_cast<WPARAM>(r.line), 0), r.index) << r.line;
        // EM_LINELENGTH takes a character index, not a line number, hence r.index where the
        // neighbouring messages differ.
        EXPECT_EQ(SendMessage(e, EM_LINELENGTH, static_cast<WPARAM>(r.index), 0), r.length) << r.line;
        EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, static_cast<WPARAM>(r.index), 0), r.line);
        char buf[64] = {};
        WORD size = sizeof buf - 1;
        // EM_GETLINE reads the buffer's size from its first WORD, which the text then overwrites.
        // No terminator is promised, so the string is built from the returned length, which is in
        // bytes: 18 for the nine Cyrillic letters.
        std::memcpy(buf, &size, sizeof size);
        LRESULT n = SendMessage(e, EM_GETLINE, static_cast<WPARAM>(r.line), reinterpret_cast<LPARAM>(buf));
        EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), r.text);
    }
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 9, 0), -1);
    // A small buffer gets whole characters only.
    char small[5] = {};
    WORD size = 5;
    std::memcpy(small, &size, sizeof size);
    // Five bytes hold two Cyrillic letters of two bytes each. The fifth byte would split the third
    // letter, so the field returns 4.
    EXPECT_EQ(SendMessage(e, EM_GETLINE, 3, reinterpret_cast<LPARAM>(small)), 4);
    EXPECT_EQ(std::string(small, 4), "По");
    // Enter starts a new line; Down moves to the next line.
    SendMessage(e, EM_SETSEL, 0, 0);
    t::PressKey(VK_DOWN);
    // An index of -1 asks for the line that holds the caret.
    EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 1);
    SendMessage(e, EM_SETSEL, 5, 5);
    // Position 5 is the end of "first", so the break adds an empty line after it and four lines
    // become five.
    SendMessage(e, WM_CHAR, VK_RETURN, 0);
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 5);
}

TEST_F(Edits, AppendingAtTheEndScrollsTheCaretIntoView) {
    HWND e = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, "", 200, 60);
    for (int i = 0; i < 30; ++i) {
        int len = GetWindowTextLength(e);
        // Selecting the end of the text makes EM_REPLACESEL append instead of replacing.
        SendMessage(e, EM_SETSEL, static_cast<WPARAM>(len), len);
        // The break goes before each line except the first, so 30 rounds give exactly 30 lines
        // with no empty one at the end. The last has index 29, the maximum checked below.
        std::string line = (i ? "\r\nline " : "line ") + std::to_string(i);
        SendMessage(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
    }
    int first = static_cast<int>(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0));
    EXPECT_GT(first, 20);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(e, SB_VERT, &si);
    // The vertical scroll bar counts lines, which makes its position directly comparable with the
    // first visible line.
    EXPECT_EQ(si.nPos, first);
    EXPECT_EQ(si.nMax, 29);
}

TEST_F(Edits, WordWrapBreaksLongLinesAtSpaces) {
    // Without ES_AUTOHSCROLL a multi-line field wraps at its width, here 80 pixels.
    HWND e = MakeEdit(ES_MULTILINE, "", 80, 100);
    SetWindowText(e, "aaa bbb ccc ddd eee fff ggg hhh");
    EXPECT_GT(SendMessage(e, EM_GETLINECOUNT, 0, 0), 1);
    // Every wrapped line starts at a word.
    int lines = static_cast<int>(SendMessage(e, EM_GETLINECOUNT, 0, 0));
    std::string text = Text(e);
    for (int l = 1; l < lines; ++l) {
        int idx = static_cast<int>(SendMessage(e, EM_LINEINDEX, static_cast<WPARAM>(l), 0));
        EXPECT_NE(text[static_cast<std::size_t>(idx)], ' ');
        EXPECT_EQ(text[static_cast<std::size_t>(idx) - 1], ' ');
    }
}

// Replacing text lays out again only from the paragraph of the change; the lines, their starts and
// the window text must be what a layout of the whole text gives, wherever the change is (at the
// end, inside a wrapped paragraph, across a CR LF pair, a deletion that joins two paragraphs).
TEST_F(Edits, LinesAfterAnEditMatchALayoutOfTheWholeText) {
    // Holds wrapped paragraphs, an empty one and a lone CR. The first paragraph ends at 19 with
    // the CR, its LF is at 20 and "fff" starts at 21; the ranges below rely on these positions.
    const std::string start = "aaa bbb ccc ddd eee\r\nfff ggg\r\n\r\nhhh iii jjj kkk lll mmm\rnnn";
    // A negative bound stands for the end of the text, so -1, -1 appends and 0, -1 covers
    // everything.
    struct Case {
        const char* name;
        int from, to;
        const char* insert;
    };
    const Case cases[] = {
        {"append a line", -1, -1, "ooo ppp qqq rrr sss\r\n"},
        {"append to the last paragraph", -1, -1, " ttt uuu vvv"},
        {"insert inside a wrapped paragraph", 4, 4, "xxx yyy zzz "},
        {"delete a word so the wrap moves", 8, 12, ""},
        {"delete a break: paragraphs join", 19, 21, ""},
        {"delete between CR and LF", 20, 21, ""},
        {"insert a break between CR and LF", 20, 20, "\n"},
        {"replace everything", 0, -1, "one\r\ntwo"},
        {"Cyrillic at the end", -1, -1, "\r\nДлина=08 50 04"},
    };
    // Collects the start of each line. Comparing two such lists compares the number of lines as
    // well.
    auto layout = [](HWND e) {
        std::vector<int> starts;
        const int lines = static_cast<int>(SendMessage(e, EM_GETLINECOUNT, 0, 0));
        for (int l = 0; l < lines; ++l)
            starts.push_back(static_cast<int>(SendMessage(e, EM_LINEINDEX, static_cast<WPARAM>(l), 0)));
        return starts;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND e = MakeEdit(ES_MULTILINE | WS_VSCROLL, "", 90, 100);
        SetWindowText(e, start.c_str());
        // The result is dropped on purpose: asking for the lines makes sure they are laid out
        // before the edit, so that the replacement starts from an existing layout.
        layout(e);
        const int len = GetWindowTextLength(e);
        SendMessage(e, EM_SETSEL, static_cast<WPARAM>(c.from < 0 ? len : c.from), c.to < 0 ? len : c.to);
        SendMessage(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(c.insert));
        const std::string text = Text(e);
        std::string expected = start;  // the start text is ASCII: characters are bytes
        const std::size_t a = c.from < 0 ? start.size() : static_cast<std::size_t>(c.from);
        const std::size_t b = c.to < 0 ? start.size() : static_cast<std::size_t>(c.to);
        // The expected text comes from a plain string replacement, independent of the field.
        // Inserted text may be Cyrillic, because the offsets refer to the start text alone.
        expected.replace(a, b - a, c.insert);
        EXPECT_EQ(text, expected);
        // Must have the same style and size as the edited field, or the wraps would differ for
        // reasons other than the edit.
        HWND fresh = MakeEdit(ES_MULTILINE | WS_VSCROLL, "", 90, 100);
        SetWindowText(fresh, text.c_str());
        EXPECT_EQ(layout(e), layout(fresh));
        EXPECT_EQ(Text(fresh), text);
        DestroyWindow(fresh);
        DestroyWindow(e);
    }
}

TEST_F(Edits, SetTextNotifiesAndClearsUndo) {
    HWND e = MakeEdit();
    t::TypeText("ab");
    EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
    // Drops the two changes from typing, so the count below covers SetWindowText alone.
    notes.clear();
    SetWindowText(e, "new");
    EXPECT_EQ(CountCode(e, EN_CHANGE), 1);
    EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0));
    EXPECT_EQ(Sel(e), std::make_pair(0, 0));
    RECT r{};
    SendMessage(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_GT(r.right, r.left);
    RECT nr{5, 2, 100, 18};
    // The given rectangle is in client coordinates and is read back with its left and right
    // unchanged.
    SendMessage(e, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&nr));
    SendMessage(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.right, 100);
}

}  // namespace
