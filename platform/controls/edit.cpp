/*
 * Implements the edit control: EditProc looks up the EditState of a window and hands each message
 * to a handler, which works on text held as code points, so a position is a code point index and
 * not a byte offset. Typing, deleting and pasting go through ReplaceSel, while WM_SETTEXT and undo
 * set the text themselves; both ways end in Changed, which lays out the lines, copies the text to
 * the window, scrolls to the caret and notifies the parent. Layout must run before anything that
 * reads the lines. A notice can destroy the field, so a false result means that the state is gone
 * and must not be touched.
 */
#include "platform/controls/edit.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/controls/ctltypes.h"
#include "platform/controls/stdctl_common.h"

namespace win {
namespace {

using stdctl::DecodeUtf8;

// Encodes the characters from `from` up to but not including `to`. `to` is cut to the length of
// the text, and a range that is empty or reversed gives an empty string.
std::string Utf8(const std::u32string& s, std::size_t from = 0, std::size_t to = std::u32string::npos) {
    std::string out;
    to = std::min(to, s.size());
    // The test keeps the unsigned difference from wrapping round to a huge size when `from` lies
    // past `to`.
    out.reserve(to > from ? to - from : 0);
    for (std::size_t i = from; i < to; ++i) {
        const char32_t c = s[i];
        if (c < 0x80) {  // the common cases without a temporary
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // Two bytes hold 5 and 6 bits: U+00E9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out += stdctl::EncodeCp(static_cast<unsigned>(c));
        }
    }
    return out;
}

// One displayed line, as indices into the text. A line cut by wrapping ends where the next one
// starts; at a real break the gap between them is the break itself: "ab\r\ncd" gives {0,2} and
// {4,6}.
struct Line {
    int start = 0;  // first character
    int end = 0;    // after the last visible character (before the break)
};

// Everything one field remembers between messages. After Layout `lines` holds at least one entry,
// which the code that indexes it relies on. The selection runs between selStart and selEnd in
// either order, so users of the range take the min and max first.
struct EditState {
    std::u32string text;
    int selStart = 0;  // anchor
    int selEnd = 0;    // caret
    // Counted in characters, not bytes. It bounds what ReplaceSel inserts; WM_SETTEXT does not
    // look at it.
    int limit = 0x7FFFFFFE;
    HFONT font = nullptr;
    // Width of each character already measured in the current font; it must be emptied when the
    // font changes.
    std::unordered_map<char32_t, int> widths;
    int lineHeight = 13;
    int leftMargin = 1, rightMargin = 1;
    // The text area given by EM_SETRECT, used in place of the client area and margins while
    // formatSet is true.
    RECT format{};
    bool formatSet = false;
    int firstLine = 0;  // multi-line: first visible line
    int xOffset = 0;    // pixels scrolled horizontally
    std::vector<Line> lines;
    std::string utf8;  // the text as the window text holds it, kept up to date by appends
    // False until the first SyncWindowText, so that the first change encodes the whole text even
    // when it is an append.
    bool utf8Valid = false;
    bool focus = false;
    bool tracking = false;
    bool modified = false;
    // Has an effect only in a single-line field with ES_PASSWORD.
    char32_t passwordChar = U'*';
    // Undo: the state before the last edit step.
    bool canUndo = false;
    // There is a single level: each new step overwrites it, and Undo swaps it with the current
    // text.
    std::u32string undoText;
    int undoSelStart = 0, undoSelEnd = 0;
    bool typingRun = false;  // consecutive typing merges into one undo step
    int pasteDepth = 0;      // inside a paste: every character belongs to one step
    bool pasteStepTaken = false;
};

// Keyed by window handle: WM_NCCREATE makes the entry and WM_NCDESTROY drops it. Code that has run
// foreign handlers asks again with Find, where null means that the field was destroyed.
stdctl::StateTable<EditState>& EditStates() {
    static stdctl::StateTable<EditState> t;
    return t;
}

bool IsMultiLine(HWND h) {
    return (stdctl::StyleOf(h) & ES_MULTILINE) != 0;
}

// A multi-line field shows its text even with ES_PASSWORD set, and a zero passwordChar switches
// masking off.
char32_t ShownChar(HWND h, const EditState& s, char32_t c) {
    return (!IsMultiLine(h) && (stdctl::StyleOf(h) & ES_PASSWORD) && s.passwordChar) ? s.passwordChar : c;
}

// Width of a character as shown (after any password masking).
int GlyphWidth(EditState& s, char32_t c) {
    // A tab is as wide as one space; PaintEdit draws it as a space too, so that measured and
    // painted positions agree.
    if (c == U'\t') c = U' ';
    auto it = s.widths.find(c);
    if (it != s.widths.end()) return it->second;
    // On the first use of a character it is measured on a screen DC. The old font goes back into
    // the DC before the release.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, s.font ? s.font : stdctl::DefaultFont());
    std::string u = stdctl::EncodeCp(static_cast<unsigned>(c));
    int w = stdctl::TextWidth(dc, u);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    s.widths[c] = w;
    return w;
}

int CharWidth(HWND h, EditState& s, char32_t c) {
    return GlyphWidth(s, ShownChar(h, s, c));
}

// The masking character of a single-line password edit, or 0.
char32_t MaskOf(HWND h, const EditState& s) {
    // Asks about one sample letter, so a loop over a long line needs the style only once and not
    // for each character.
    return ShownChar(h, s, U'a') != U'a' ? s.passwordChar : 0;
}

// Called at creation and on each WM_SETFONT. Widths left over from the old font would put the
// caret, the wrapping and mouse hits in the wrong place.
void MeasureFont(EditState& s) {
    s.widths.clear();
    s.lineHeight = stdctl::FontLineHeight(s.font);
}

RECT FormatRect(HWND h, EditState& s) {
    // A rectangle set by the program is used as it stands: margins and the one-pixel shift below
    // do not apply to it.
    if (s.formatSet) return s.format;
    RECT rc;
    GetClientRect(h, &rc);
    rc.left += s.leftMargin;
    rc.right -= s.rightMargin;
    if (!IsMultiLine(h)) {
        int ch = rc.bottom - rc.top;
        // A single line moves down one pixel when at least 4 pixels are spare: with a line height
        // of 13, a client height of 17 gives 4 / 2 = 2 and a shift of 1, while 16 gives 3 / 2 = 1
        // and none.
        if (ch > s.lineHeight) rc.top += (ch - s.lineHeight) / 2 > 1 ? 1 : 0;
    }
    // A field narrower than its margins gets a width of zero instead of a negative one.
    if (rc.right < rc.left) rc.right = rc.left;
    return rc;
}

// Lines wrap only when the field cannot scroll sideways; either of the two horizontal styles turns
// wrapping off.
bool Wraps(HWND h) {
    return IsMultiLine(h) && !(stdctl::StyleOf(h) & (ES_AUTOHSCROLL | WS_HSCROLL));
}

// Sums the shown widths of the characters from `from` up to `to`, which must lie within the text.
// In a masked field each character counts as the mask, so the width tells only the length.
int LineWidth(HWND h, EditState& s, int from, int to) {
    const char32_t mask = MaskOf(h, s);
    int w = 0;
    for (int i = from; i < to; ++i) w += GlyphWidth(s, mask ? mask : s.text[static_cast<std::size_t>(i)]);
    return w;
}

bool IsBreak(char32_t c) {
    return c == U'\n' || c == U'\r';
}

// Lays the text out into lines again from the paragraph before `from` on: the lines of the
// paragraphs above a change stay as they are, so appending at the end of a long text costs what
// the appended paragraph costs.
void Layout(HWND h, EditState& s, int from = 0) {
    int n = static_cast<int>(s.text.size());
    // A single-line field has exactly one line over the whole text, even if WM_SETTEXT put break
    // characters in it.
    if (!IsMultiLine(h)) {
        s.lines.clear();
        s.lines.push_back(Line{0, n});
        return;
    }
    // The start of a paragraph whose break lies wholly before the change.
    int i = 0;
    // Starts two before the change so that the break and the character after it are both old text;
    // a "\r" directly before the change could be joined by a new "\n". For "ab\r\ncd" with `from`
    // 6, k stops at the "\n" at 3 and the layout resumes at 4. With `from` 0 the loop does not run
    // and everything is laid out.
    for (int k = std::min(from, n) - 2; k >= 0; --k) {
        if (!IsBreak(s.text[static_cast<std::size_t>(k)])) continue;
        i = k + 1;
        if (s.text[static_cast<std::size_t>(k)] == U'\r' && s.text[static_cast<std::size_t>(k) + 1] == U'\n')
            ++i;
        break;
    }
    while (!s.lines.empty() && s.lines.back().start >= i) s.lines.pop_back();
    // The lines kept must end at or before the new starting point. Otherwise the new lines would
    // overlap the old ones, so the whole text is laid out instead.
    if (i > 0 && (s.lines.empty() || s.lines.back().end > i)) {  // not where a paragraph began
        s.lines.clear();
        i = 0;
    }
    RECT fr = FormatRect(h, s);
    // At least one pixel, so that a field without any room still has a width to compare with.
    int width = std::max(1, static_cast<int>(fr.right - fr.left));
    bool wrap = Wraps(h);
    while (true) {
        int start = i;
        int x = 0, lastBreak = -1;
        while (i < n && s.text[static_cast<std::size_t>(i)] != U'\n' &&
               s.text[static_cast<std::size_t>(i)] != U'\r') {
            if (wrap) {
                int cw = GlyphWidth(s, s.text[static_cast<std::size_t>(i)]);  // multi-line: never masked
                // `i > start` gives each line at least one character. Without it a field narrower
                // than a glyph would cut empty lines forever.
                if (x + cw > width && i > start) {
                    // Cuts after the last space, or inside the word if the line has none. With a
                    // width of 50 and glyphs of 10, "abc defg" overflows at index 5; lastBreak is
                    // 4, so the line is {0,4} and "defg" starts the next one.
                    int cut = lastBreak > start ? lastBreak : i;
                    s.lines.push_back(Line{start, cut});
                    // Spaces at the wrap point stay at the end of the previous line.
                    start = cut;
                    // Goes back to the cut, so that the part of the word already passed is
                    // measured again on its new line.
                    i = cut;
                    x = 0;
                    lastBreak = -1;
                    continue;
                }
                x += cw;
                if (s.text[static_cast<std::size_t>(i)] == U' ') lastBreak = i + 1;
            }
            ++i;
        }
        // Runs for empty paragraphs too: an empty text gives {0,0}, and "ab\r\n" gives {0,2} and
        // {4,4}, the empty last line where the caret can stand.
        s.lines.push_back(Line{start, i});
        if (i >= n) break;
        // "\r\n" is one break; a "\r" or "\n" alone counts as one as well.
        if (s.text[static_cast<std::size_t>(i)] == U'\r' && i + 1 < n &&
            s.text[static_cast<std::size_t>(i) + 1] == U'\n')
            i += 2;
        else
            ++i;
    }
}

// Takes the last line that starts at or before `pos`. A position at a wrap point therefore belongs
// to the lower line, and one inside a break to the line above it.
int LineOf(const EditState& s, int pos) {
    for (int l = static_cast<int>(s.lines.size()) - 1; l >= 0; --l)
        if (s.lines[static_cast<std::size_t>(l)].start <= pos) return l;
    return 0;
}

// Counts whole lines only, so 100 pixels at a height of 13 give 7. The result is at least 1, which
// paging and scrolling need in a very low field.
int VisibleLines(HWND h, EditState& s) {
    RECT fr = FormatRect(h, s);
    return std::max(1, static_cast<int>((fr.bottom - fr.top) / std::max(1, s.lineHeight)));
}

int LineX(HWND h, EditState& s, int line) {
    // Horizontal start of a line within the format rectangle (alignment).
    DWORD st = stdctl::StyleOf(h);
    // Left-aligned text, the plain case, needs no measuring.
    if (!(st & (ES_CENTER | ES_RIGHT))) return 0;
    RECT fr = FormatRect(h, s);
    const Line& L = s.lines[static_cast<std::size_t>(line)];
    int w = LineWidth(h, s, L.start, L.end), avail = fr.right - fr.left;
    // A line wider than the field starts at the left edge whatever its alignment. With 100 pixels
    // available, a 40-pixel line starts at 60 when right-aligned and at 30 when centred.
    if (w >= avail) return 0;
    return (st & ES_RIGHT) ? avail - w : (avail - w) / 2;
}

// Gives the top left corner of a character in client coordinates. The point may lie outside the
// field when the text is scrolled.
POINT PosOfChar(HWND h, EditState& s, int pos) {
    RECT fr = FormatRect(h, s);
    int line = LineOf(s, pos);
    const Line& L = s.lines[static_cast<std::size_t>(line)];
    // A position inside a line break is placed at the end of the visible line.
    int x = fr.left + LineX(h, s, line) + LineWidth(h, s, L.start, std::min(pos, L.end)) - s.xOffset;
    int y = fr.top + (line - s.firstLine) * s.lineHeight;
    return POINT{x, y};
}

// The inverse of PosOfChar: finds the character boundary nearest to a client point. Points outside
// the text go to the closest line and to its start or end.
int CharAt(HWND h, EditState& s, POINT p) {
    RECT fr = FormatRect(h, s);
    // A point above the text must give the line above the first visible one, so that dragging
    // upwards scrolls. Plain division would round -5 / 13 to 0 and stay on the same line.
    int line = s.firstLine + (p.y < fr.top ? -1 : (p.y - fr.top) / std::max(1, s.lineHeight));
    if (!IsMultiLine(h)) line = 0;
    line = std::clamp(line, 0, static_cast<int>(s.lines.size()) - 1);
    const Line& L = s.lines[static_cast<std::size_t>(line)];
    int x = fr.left + LineX(h, s, line) - s.xOffset;
    for (int i = L.start; i < L.end; ++i) {
        int cw = CharWidth(h, s, s.text[static_cast<std::size_t>(i)]);
        // The left half of a glyph means before it, the right half after it: for a 10-pixel glyph
        // at 20, x = 24 gives its own index and 25 the next one.
        if (p.x < x + cw / 2) return i;
        x += cw;
    }
    return L.end;
}

void UpdateScrollBars(HWND h, EditState& s) {
    if (!IsMultiLine(h)) return;
    if (stdctl::StyleOf(h) & WS_VSCROLL) {
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        si.nMin = 0;
        // The range is counted in lines from 0 and the page is the number of visible lines, so the
        // thumb shows how much of the text is in view.
        si.nMax = static_cast<int>(s.lines.size()) - 1;
        si.nPage = static_cast<UINT>(VisibleLines(h, s));
        si.nPos = s.firstLine;
        SetScrollInfo(h, SB_VERT, &si, TRUE);
    }
    if (stdctl::StyleOf(h) & WS_HSCROLL) {
        // The widest line sets the range, so each line is measured: with WS_HSCROLL this costs
        // time in proportion to the text.
        int maxW = 0;
        for (std::size_t l = 0; l < s.lines.size(); ++l)
            maxW = std::max(maxW, LineWidth(h, s, s.lines[l].start, s.lines[l].end));
        RECT fr = FormatRect(h, s);
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        si.nMin = 0;
        si.nMax = maxW;
        si.nPage = static_cast<UINT>(std::max(1, static_cast<int>(fr.right - fr.left)));
        si.nPos = s.xOffset;
        SetScrollInfo(h, SB_HORZ, &si, TRUE);
    }
}

void PlaceCaret(HWND h, EditState& s) {
    // The system has one caret, which belongs to the focused window; a field without focus must
    // not move it.
    if (!s.focus) return;
    POINT p = PosOfChar(h, s, s.selEnd);
    SetCaretPos(p.x, p.y);
}

void ClampScroll(HWND h, EditState& s) {
    // The last page stays full: 40 lines with 7 visible allow a first line of at most 33. When all
    // lines fit, it is 0.
    int maxFirst = std::max(0, static_cast<int>(s.lines.size()) - VisibleLines(h, s));
    s.firstLine = std::clamp(s.firstLine, 0, std::max(0, static_cast<int>(s.lines.size()) - 1));
    if (s.firstLine > maxFirst) s.firstLine = maxFirst;
    if (s.xOffset < 0) s.xOffset = 0;
}

// Scrolls so that the caret is visible. False when the scroll notice destroyed the field.
[[nodiscard]] bool ScrollCaret(HWND h, EditState& s) {
    int line = LineOf(s, s.selEnd);
    int vis = VisibleLines(h, s);
    int oldFirst = s.firstLine, oldX = s.xOffset;
    if (IsMultiLine(h)) {
        // Scrolls by no more than needed: the caret's line becomes the top line or the last whole
        // line in view.
        if (line < s.firstLine)
            s.firstLine = line;
        else if (line >= s.firstLine + vis)
            s.firstLine = line - vis + 1;
    }
    if (!Wraps(h)) {
        RECT fr = FormatRect(h, s);
        const Line& L = s.lines[static_cast<std::size_t>(line)];
        int cx = LineX(h, s, line) + LineWidth(h, s, L.start, s.selEnd);
        int avail = fr.right - fr.left;
        // Leaves a third of the width beyond the caret, so that not every further character
        // scrolls again. With 90 pixels and an offset of 0, a caret at 200 gives 200 - 90 + 30 =
        // 140 and then appears at 60.
        if (cx < s.xOffset)
            s.xOffset = std::max(0, cx - avail / 3);
        else if (cx > s.xOffset + avail - 1)
            s.xOffset = cx - avail + avail / 3;
    } else {
        // Wrapped lines fit the width, so an offset left from another style is dropped.
        s.xOffset = 0;
    }
    ClampScroll(h, s);
    if (oldFirst != s.firstLine || oldX != s.xOffset) {
        InvalidateRect(h, nullptr, TRUE);
        // The parent runs its own code here and may destroy the field, so each notice is checked
        // before the state is used again.
        if (oldFirst != s.firstLine && !stdctl::NotifyCommand(h, EN_VSCROLL)) return false;
        if (oldX != s.xOffset && !stdctl::NotifyCommand(h, EN_HSCROLL)) return false;
    }
    UpdateScrollBars(h, s);
    PlaceCaret(h, s);
    return true;
}

// `appended`: the characters just added at the end, when that was the whole change.
void SyncWindowText(HWND h, EditState& s, const std::u32string* appended) {
    // An append encodes only the new characters, so typing at the end of a long text does not
    // encode all of it again.
    if (appended != nullptr && s.utf8Valid)
        s.utf8 += Utf8(*appended);
    else
        s.utf8 = Utf8(s.text);
    s.utf8Valid = true;
    // Calls the default procedure directly. Sending WM_SETTEXT to the window would arrive in
    // OnSetText, which resets the selection and undo and calls Changed, which leads back here.
    DefWindowProc(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.utf8.c_str()));
}

// Lays out, shows and (with `notify`) announces a change of the text. False when a notice destroyed
// the field: its state is gone, and the caller stops.
[[nodiscard]] bool Changed(HWND h, EditState& s, bool notify, int from = 0,
                           const std::u32string* appended = nullptr) {
    // The order matters: scrolling and the caret read the new lines, and the window text is up to
    // date before the first notice, so a handler that reads it sees the change.
    Layout(h, s, from);
    ClampScroll(h, s);
    SyncWindowText(h, s, appended);
    InvalidateRect(h, nullptr, TRUE);
    if (!ScrollCaret(h, s)) return false;
    if (!notify) return true;
    // EN_CHANGE is not sent when the handler of EN_UPDATE destroyed the field.
    return stdctl::NotifyCommand(h, EN_UPDATE) && stdctl::NotifyCommand(h, EN_CHANGE);
}

// Both ends are clamped to the text, so callers may pass positions beyond it. The anchor may lie
// after the caret, as when selecting backwards.
void SetSel(HWND h, EditState& s, int anchor, int caret) {
    int n = static_cast<int>(s.text.size());
    anchor = std::clamp(anchor, 0, n);
    caret = std::clamp(caret, 0, n);
    // An unchanged selection causes no repaint and does not end the typing run.
    if (anchor == s.selStart && caret == s.selEnd) return;
    s.selStart = anchor;
    s.selEnd = caret;
    // Moving the caret ends the run, so what is typed next becomes an undo step of its own.
    s.typingRun = false;
    InvalidateRect(h, nullptr, TRUE);
    PlaceCaret(h, s);
}

// Must run before the text is changed. It copies the whole text, and the step saved before it is
// lost.
void SaveUndo(EditState& s) {
    s.undoText = s.text;
    s.undoSelStart = s.selStart;
    s.undoSelEnd = s.selEnd;
    s.canUndo = true;
}

// Replaces the selection with `ins` (already filtered). Honours the limit: characters beyond it
// are dropped and EN_MAXTEXT is sent. False when a notice destroyed the field.
[[nodiscard]] bool ReplaceSel(HWND h, EditState& s, std::u32string ins, bool undoable, bool typing) {
    int a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
    int n = static_cast<int>(s.text.size());
    // The selected characters make room for new ones: with a limit of 10, a length of 9 and 3
    // selected, 10 - (9 - 3) = 4 may be inserted. The result is negative when WM_SETTEXT set a
    // text longer than the limit, hence the max below.
    int room = s.limit - (n - (b - a));
    bool truncated = false;
    if (room < static_cast<int>(ins.size())) {
        ins.resize(static_cast<std::size_t>(std::max(0, room)));
        truncated = true;
    }
    // With nothing to insert and nothing to delete the text stays as it is, so no undo step is
    // taken and no EN_CHANGE is sent.
    if (truncated && ins.empty() && a == b) return stdctl::NotifyCommand(h, EN_MAXTEXT);
    if (undoable) {
        // The step saved at the start of a typing run or paste already holds the text to return
        // to; saving again would make undo take back only the last character.
        bool merge = (typing && s.typingRun) || (s.pasteDepth > 0 && s.pasteStepTaken);
        if (!merge) SaveUndo(s);
        if (s.pasteDepth > 0) s.pasteStepTaken = true;
    }
    // Taken before the replacement, while `n` is still the old length. Only a pure insertion at
    // the end may use the cheap append in SyncWindowText.
    const bool atEnd = a == b && a == n;
    s.text.replace(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a), ins);
    s.selStart = s.selEnd = a + static_cast<int>(ins.size());
    s.modified = true;
    if (!Changed(h, s, true, a, atEnd ? &ins : nullptr)) return false;
    // Set once the notices are over and the field is known to exist. A deletion or a program's
    // insertion passes false, which ends the run.
    s.typingRun = typing;
    return !truncated || stdctl::NotifyCommand(h, EN_MAXTEXT);
}

std::u32string SelectedText(const EditState& s) {
    int a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
    return s.text.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
}

// Stops changes by the user: typing, deleting, cutting, pasting and undo. WM_SETTEXT and
// EM_REPLACESEL do not ask, so the program can still change the text.
bool ReadOnly(HWND h) {
    return (stdctl::StyleOf(h) & ES_READONLY) != 0;
}

void Copy(HWND h, EditState& s) {
    // The text of a password field must not reach the clipboard in readable form.
    if ((stdctl::StyleOf(h) & ES_PASSWORD) && !IsMultiLine(h)) return;
    std::u32string sel = SelectedText(s);
    // Copying nothing leaves the clipboard as it was, since EmptyClipboard comes later.
    if (sel.empty()) return;
    if (!OpenClipboard(h)) return;
    EmptyClipboard();
    SetClipboardData(CF_TEXT, MakeClipboardText(Utf8(sel)));
    CloseClipboard();
}

void Clear(HWND h, EditState& s) {
    if (ReadOnly(h) || s.selStart == s.selEnd) return;
    (void)ReplaceSel(h, s, U"", true, false);
}

// Types the clipboard text: each character goes through the window's procedure as WM_CHAR.
void Paste(HWND h) {
    if (ReadOnly(h)) return;
    std::string text;
    if (OpenClipboard(h)) {
        if (HANDLE d = GetClipboardData(CF_TEXT)) {
            // Copied into a string of our own before the clipboard is closed, because the
            // characters belong to the clipboard data.
            if (const char* p = ClipboardTextOf(d)) text = p;
        }
        CloseClipboard();
    }
    if (text.empty()) return;
    std::u32string cps = DecodeUtf8(text);
    EditState* s = EditStates().Find(h);
    if (!s) return;
    bool multi = IsMultiLine(h);
    s->pasteDepth++;
    // The first replacement of the paste saves the undo state and the later ones join it, so one
    // undo takes back the whole paste.
    s->pasteStepTaken = false;
    // A paste replaces the selection even when the first character is swallowed by a filter.
    if (s->selStart != s->selEnd && !ReplaceSel(h, *s, U"", true, false)) return;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        char32_t c = cps[i];
        if (c == U'\r' || c == U'\n') {
            if (!multi) break;  // a single-line field takes the first line only
            // "\r\n" is sent as a single "\r", which Char turns into "\r\n" again; sending both
            // would insert two breaks.
            if (c == U'\r' && i + 1 < cps.size() && cps[i + 1] == U'\n') ++i;
            c = U'\r';
        }
        // Sent as a message, so that a procedure placed over the control and the style filters in
        // Char see pasted characters like typed ones.
        SendMessage(h, WM_CHAR, static_cast<WPARAM>(c), 1);
        // The message may have run any handler, so the state is looked up again before the next
        // character.
        s = EditStates().Find(h);
        if (!s) return;  // destroyed by a handler
    }
    s->pasteDepth--;
    // What is typed after the paste must not be merged into its undo step.
    s->typingRun = false;
}

void Undo(HWND h, EditState& s) {
    // Swaps the current text and selection with the saved ones and keeps canUndo set, so a second
    // undo brings the undone change back.
    if (!s.canUndo) return;
    std::u32string t = s.text;
    int a = s.selStart, b = s.selEnd;
    s.text = s.undoText;
    s.selStart = s.undoSelStart;
    s.selEnd = s.undoSelEnd;
    s.undoText = t;
    s.undoSelStart = a;
    s.undoSelEnd = b;
    s.typingRun = false;
    s.modified = true;
    int n = static_cast<int>(s.text.size());
    s.selStart = std::clamp(s.selStart, 0, n);
    s.selEnd = std::clamp(s.selEnd, 0, n);
    (void)Changed(h, s, true);
}

// Only blanks and breaks separate words; punctuation counts as part of a word.
bool IsWordChar(char32_t c) {
    return c != U' ' && c != U'\t' && c != U'\r' && c != U'\n';
}

// Skips the blanks on the left first and then the word: in "foo bar", 7 goes to 4 and 4 goes to 0.
// WordRight skips the word first and then the blanks, so 0 goes to 4, the start of the next word.
int WordLeft(const EditState& s, int pos) {
    while (pos > 0 && !IsWordChar(s.text[static_cast<std::size_t>(pos) - 1])) --pos;
    while (pos > 0 && IsWordChar(s.text[static_cast<std::size_t>(pos) - 1])) --pos;
    return pos;
}
int WordRight(const EditState& s, int pos) {
    int n = static_cast<int>(s.text.size());
    while (pos < n && IsWordChar(s.text[static_cast<std::size_t>(pos)])) ++pos;
    while (pos < n && !IsWordChar(s.text[static_cast<std::size_t>(pos)])) ++pos;
    return pos;
}

// The next position left/right of `pos`, stepping over a "\r\n" pair as one.
int StepLeft(const EditState& s, int pos) {
    if (pos <= 0) return 0;
    if (pos >= 2 && s.text[static_cast<std::size_t>(pos) - 1] == U'\n' &&
        s.text[static_cast<std::size_t>(pos) - 2] == U'\r')
        return pos - 2;
    return pos - 1;
}
int StepRight(const EditState& s, int pos) {
    int n = static_cast<int>(s.text.size());
    if (pos >= n) return n;
    if (pos + 1 < n && s.text[static_cast<std::size_t>(pos)] == U'\r' &&
        s.text[static_cast<std::size_t>(pos) + 1] == U'\n')
        return pos + 2;
    return pos + 1;
}

// Moves by lines while keeping the pixel column, since in a proportional font the same character
// index lies elsewhere. The column is not remembered: after passing through a short line, the
// caret goes on from that line's end.
int LineMove(HWND h, EditState& s, int pos, int delta) {
    int line = LineOf(s, pos);
    int target = std::clamp(line + delta, 0, static_cast<int>(s.lines.size()) - 1);
    // On the first or last line there is nowhere to go, so the caret stays and does not jump to
    // the start or end.
    if (target == line) return delta < 0 ? (line == 0 ? pos : pos) : pos;
    POINT p = PosOfChar(h, s, pos);
    RECT fr = FormatRect(h, s);
    p.y = fr.top + (target - s.firstLine) * s.lineHeight + 1;
    int saveFirst = s.firstLine;
    int r = CharAt(h, s, p);
    s.firstLine = saveFirst;
    return r;
}

void KeyDown(HWND h, EditState& s, WPARAM vk) {
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    int caret = s.selEnd, n = static_cast<int>(s.text.size());
    // -1 stands for a key that does not move the caret. Keys that edit return from the switch, the
    // others meet in the selection code at the end.
    int to = -1;
    switch (vk) {
        case VK_LEFT:
            // A plain arrow with a selection only collapses it to the edge on that side, without a
            // further step.
            if (!shift && s.selStart != s.selEnd && !ctrl)
                to = std::min(s.selStart, s.selEnd);
            else
                to = ctrl ? WordLeft(s, caret) : StepLeft(s, caret);
            break;
        case VK_RIGHT:
            if (!shift && s.selStart != s.selEnd && !ctrl)
                to = std::max(s.selStart, s.selEnd);
            else
                to = ctrl ? WordRight(s, caret) : StepRight(s, caret);
            break;
        case VK_HOME:
            // Home goes to the start of the displayed line, which in wrapped text may lie in the
            // middle of a paragraph; with Ctrl it goes to the start of the text.
            to = ctrl ? 0 : s.lines[static_cast<std::size_t>(LineOf(s, caret))].start;
            break;
        case VK_END:
            to = ctrl ? n : s.lines[static_cast<std::size_t>(LineOf(s, caret))].end;
            break;
        case VK_UP:
            if (IsMultiLine(h)) to = LineMove(h, s, caret, -1);
            break;
        case VK_DOWN:
            if (IsMultiLine(h)) to = LineMove(h, s, caret, 1);
            break;
        case VK_PRIOR:
            if (IsMultiLine(h)) to = LineMove(h, s, caret, -VisibleLines(h, s));
            break;
        case VK_NEXT:
            if (IsMultiLine(h)) to = LineMove(h, s, caret, VisibleLines(h, s));
            break;
        case VK_DELETE:
            if (ReadOnly(h)) return;
            if (shift) {  // Shift+Del cuts
                Copy(h, s);
                Clear(h, s);
                return;
            }
            if (s.selStart == s.selEnd) {
                if (caret >= n) return;
                // Without a selection the next character is selected first, so that ReplaceSel
                // does the deletion with its undo step and notices. StepRight takes a whole
                // "\r\n", so no half break stays behind.
                s.selStart = caret;
                s.selEnd = StepRight(s, caret);
            }
            (void)ReplaceSel(h, s, U"", true, false);
            return;
        case VK_INSERT:
            if (ctrl)
                Copy(h, s);
            else if (shift)
                Paste(h);
            return;
        default:
            if (ctrl) {
                switch (vk) {
                    case 'A':
                        SetSel(h, s, 0, n);
                        return;
                    case 'C':
                        Copy(h, s);
                        return;
                    case 'X':
                        // Copy does nothing in a password field, so without this test Ctrl+X would
                        // delete the text without having copied it.
                        if (!ReadOnly(h) && !((stdctl::StyleOf(h) & ES_PASSWORD) && !IsMultiLine(h))) {
                            Copy(h, s);
                            Clear(h, s);
                        }
                        return;
                    case 'V':
                        Paste(h);
                        return;
                    case 'Z':
                        if (!ReadOnly(h)) Undo(h, s);
                        return;
                    default:
                        break;
                }
            }
            return;
    }
    if (to < 0) return;
    // With Shift the anchor stays and the selection grows or shrinks; otherwise both ends move to
    // the new place.
    SetSel(h, s, shift ? s.selStart : to, to);
    (void)ScrollCaret(h, s);
}

void Char(HWND h, EditState& s, WPARAM wp) {
    char32_t c = static_cast<char32_t>(wp);
    if (c == 8) {  // Backspace
        if (ReadOnly(h)) return;
        // Backspace without a selection selects the character or "\r\n" before the caret and then
        // deletes it. It is not typing, so each press is an undo step of its own.
        if (s.selStart == s.selEnd) {
            if (s.selEnd == 0) return;
            s.selStart = StepLeft(s, s.selEnd);
        }
        (void)ReplaceSel(h, s, U"", true, false);
        return;
    }
    if (c == U'\r' || c == U'\n') {
        // Enter is stored as "\r\n" in a multi-line field and ignored in a single-line one.
        if (!IsMultiLine(h) || ReadOnly(h)) return;
        (void)ReplaceSel(h, s, U"\r\n", true, true);
        return;
    }
    if (c == U'\t') {
        if (!IsMultiLine(h) || ReadOnly(h)) return;
    } else if (c < 0x20 || c == 0x7F) {
        return;  // control characters come from shortcuts handled at WM_KEYDOWN
    }
    // Tested after the control characters, so that Ctrl+C in a read-only field, which also
    // produces a WM_CHAR, does not beep.
    if (ReadOnly(h)) {
        MessageBeep(0);
        return;
    }
    DWORD st = stdctl::StyleOf(h);
    // Accepts the digits 0 to 9 only, so a sign, a decimal point and the digits of other scripts
    // are refused with a beep.
    if ((st & ES_NUMBER) && !(c >= U'0' && c <= U'9')) {
        MessageBeep(0);
        return;
    }
    // Changes ASCII letters only, whose cases lie 32 apart: "a" is 0x61 and "A" is 0x41. Accented
    // letters are stored as typed.
    if ((st & ES_UPPERCASE) && c >= U'a' && c <= U'z') c -= 32;
    if ((st & ES_LOWERCASE) && c >= U'A' && c <= U'Z') c += 32;
    // Surrogates and values above 0x10FFFF are not characters, and UTF-8 has no valid form for
    // them.
    if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return;
    (void)ReplaceSel(h, s, std::u32string(1, c), true, true);
}

void PaintEdit(HWND h, HDC dc) {
    EditState& s = EditStates().Get(h);
    RECT rc;
    GetClientRect(h, &rc);
    bool grey = ReadOnly(h) || !IsWindowEnabled(h);
    // ControlBrush gets the DC, and the text and background colours are read from it only
    // afterwards, so colours it sets there are used for the runs below.
    HBRUSH br = stdctl::ControlBrush(h, dc, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    COLORREF textColor = GetTextColor(dc), bkColor = GetBkColor(dc);
    if (!IsWindowEnabled(h)) textColor = GetSysColor(COLOR_GRAYTEXT);
    FillRect(dc, &rc, br);
    HGDIOBJ oldFont = SelectObject(dc, s.font ? s.font : stdctl::DefaultFont());
    RECT fr = FormatRect(h, s);
    // Saves the state after the font was selected, so RestoreDC brings back the clipping, the
    // colours and the background mode, and the old font has to be put back separately at the end.
    SaveDC(dc);
    IntersectClipRect(dc, fr.left, fr.top, fr.right, fr.bottom);
    int a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
    // The selection is hidden while another window has the focus, unless the style asks to keep
    // it.
    bool showSel = a != b && (s.focus || (stdctl::StyleOf(h) & ES_NOHIDESEL));
    // One line more than fits, so that a line partly visible at the bottom is painted too.
    int vis = VisibleLines(h, s) + 1;
    int last = std::min(static_cast<int>(s.lines.size()), s.firstLine + vis);
    SetBkMode(dc, OPAQUE);
    for (int l = IsMultiLine(h) ? s.firstLine : 0; l < last; ++l) {
        const Line& L = s.lines[static_cast<std::size_t>(l)];
        int y = fr.top + (l - (IsMultiLine(h) ? s.firstLine : 0)) * s.lineHeight;
        int x = fr.left + LineX(h, s, l) - s.xOffset;
        // Runs of equal selection state.
        int i = L.start;
        while (i < L.end) {
            // The line is cut where the selection starts or ends: with "abcdef" and 2 to 4
            // selected, the runs are "ab", "cd" and "ef".
            bool sel = showSel && i >= a && i < b;
            int j = i;
            while (j < L.end && (showSel && j >= a && j < b) == sel) ++j;
            std::u32string run;
            for (int k = i; k < j; ++k) {
                char32_t c = ShownChar(h, s, s.text[static_cast<std::size_t>(k)]);
                run += c == U'\t' ? U' ' : c;
            }
            std::string u = Utf8(run);
            // The next run starts at the sum of the single glyph widths, the same measure that
            // CharAt and PosOfChar use, so the caret and mouse hits match the painted text.
            int w = LineWidth(h, s, i, j);
            if (sel) {
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
            } else {
                SetTextColor(dc, textColor);
                SetBkColor(dc, bkColor);
            }
            RECT cell{x, y, x + w, y + s.lineHeight};
            ExtTextOut(dc, x, y, ETO_OPAQUE, &cell, u.c_str(), static_cast<UINT>(u.size()), nullptr);
            x += w;
            i = j;
        }
        // A selected line break shows as a small highlighted cell.
        if (showSel && L.end >= a && L.end < b && l + 1 < static_cast<int>(s.lines.size())) {
            RECT cell{x, y, x + 4, y + s.lineHeight};
            FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
    }
    RestoreDC(dc, -1);
    SelectObject(dc, oldFont);
}

// Scrolls a multi-line field to show `first` on top. False when the scroll notice destroyed it.
[[nodiscard]] bool VScrollTo(HWND h, EditState& s, int first) {
    int old = s.firstLine;
    s.firstLine = first;
    ClampScroll(h, s);
    // At either end of the text nothing moves, so there is no repaint and no notice.
    if (old == s.firstLine) return true;
    InvalidateRect(h, nullptr, TRUE);
    UpdateScrollBars(h, s);
    PlaceCaret(h, s);
    return stdctl::NotifyCommand(h, EN_VSCROLL);
}

LRESULT OnSize(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    // The width may have changed and with it the wrapping; the scroll range and the caret then
    // follow from the new lines.
    Layout(h, s);
    ClampScroll(h, s);
    UpdateScrollBars(h, s);
    InvalidateRect(h, nullptr, TRUE);
    PlaceCaret(h, s);
    return 0;
}

LRESULT OnGetDlgCode(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    // Claims characters and arrows but not Tab, so in a dialog Tab still moves to the next
    // control.
    LRESULT r = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    // Without ES_WANTRETURN Enter is left to the dialog, which presses its default button.
    if (IsMultiLine(h) && (stdctl::StyleOf(h) & ES_WANTRETURN)) r |= DLGC_WANTMESSAGE;
    if (IsMultiLine(h) && lp) {
        auto* m = reinterpret_cast<const MSG*>(lp);
        if (m->message == WM_KEYDOWN && m->wParam == VK_RETURN && (stdctl::StyleOf(h) & ES_WANTRETURN))
            r |= DLGC_WANTALLKEYS;
    }
    return r;
}

LRESULT OnSetText(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    // A null pointer counts as an empty text.
    std::u32string t = lp ? DecodeUtf8(reinterpret_cast<LPCSTR>(lp)) : std::u32string();
    s.text = std::move(t);
    s.selStart = s.selEnd = 0;
    s.firstLine = 0;
    s.xOffset = 0;
    // A text set by the program starts afresh: it cannot be undone and does not count as modified.
    // All this is reset before Changed, whose notices may read it.
    s.canUndo = false;
    s.typingRun = false;
    s.modified = false;
    (void)Changed(h, s, true);
    return TRUE;
}

LRESULT OnSetFont(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    s.font = reinterpret_cast<HFONT>(wp);
    MeasureFont(s);
    Layout(h, s);
    // The caret has the height of a line, so a focused field needs a new one for the new font.
    if (s.focus) {
        CreateCaret(h, nullptr, 1, s.lineHeight);
        ShowCaret(h);
    }
    if (!ScrollCaret(h, s)) return 0;
    if (LOWORD(static_cast<DWORD>(lp))) InvalidateRect(h, nullptr, TRUE);
    return 0;
}

LRESULT OnSetFocus(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    s.focus = true;
    CreateCaret(h, nullptr, 1, s.lineHeight);
    PlaceCaret(h, s);
    ShowCaret(h);
    // Repaints because a selection may only be shown while the field has the focus. The notice
    // comes last, since the state may be gone after it.
    InvalidateRect(h, nullptr, TRUE);
    (void)stdctl::NotifyCommand(h, EN_SETFOCUS);
    return 0;
}

LRESULT OnKillFocus(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    s.focus = false;
    // Typing after a return to the field starts a new undo step.
    s.typingRun = false;
    HideCaret(h);
    DestroyCaret();
    InvalidateRect(h, nullptr, TRUE);
    (void)stdctl::NotifyCommand(h, EN_KILLFOCUS);
    return 0;
}

LRESULT OnLButtonDown(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    if (GetFocus() != h) SetFocus(h);
    // SetFocus runs the focus handlers of both windows, and one of them may have destroyed the
    // field.
    EditState* again = EditStates().Find(h);
    if (!again) return 0;
    int pos = CharAt(h, s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    bool shift = (wp & MK_SHIFT) != 0;
    // Shift+click extends the selection from the old anchor, a plain click starts a new one.
    SetSel(h, s, shift ? s.selStart : pos, pos);
    s.tracking = true;
    // With the capture the drag goes on outside the field, where OnMouseMove then scrolls the text
    // along.
    SetCapture(h);
    (void)ScrollCaret(h, s);
    return 0;
}

LRESULT OnLButtonDblClk(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    // Selects the word around the click without the blanks after it: in "foo bar", position 5
    // gives 4 to 7.
    int pos = CharAt(h, s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    int a = pos, b = pos, n = static_cast<int>(s.text.size());
    while (a > 0 && IsWordChar(s.text[static_cast<std::size_t>(a) - 1])) --a;
    while (b < n && IsWordChar(s.text[static_cast<std::size_t>(b)])) ++b;
    SetSel(h, s, a, b);
    return 0;
}

LRESULT OnMouseMove(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    // Both must hold: the drag began in this field and the capture was not taken away since.
    if (s.tracking && GetCapture() == h) {
        int pos = CharAt(h, s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        SetSel(h, s, s.selStart, pos);
        (void)ScrollCaret(h, s);
    }
    return 0;
}

LRESULT OnLButtonUp(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    if (s.tracking) {
        // Cleared before the release, which itself brings a WM_CAPTURECHANGED.
        s.tracking = false;
        if (GetCapture() == h) ReleaseCapture();
    }
    return 0;
}

LRESULT OnVScroll(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    int vis = VisibleLines(h, s);
    // The steps below may leave the valid range, as SB_BOTTOM does on purpose; ClampScroll in
    // VScrollTo brings the value back.
    int f = s.firstLine;
    switch (LOWORD(static_cast<DWORD>(wp))) {
        case SB_LINEUP:
            f -= 1;
            break;
        case SB_LINEDOWN:
            f += 1;
            break;
        case SB_PAGEUP:
            f -= vis;
            break;
        case SB_PAGEDOWN:
            f += vis;
            break;
        case SB_TOP:
            f = 0;
            break;
        case SB_BOTTOM:
            f = static_cast<int>(s.lines.size());
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            f = static_cast<SHORT>(HIWORD(static_cast<DWORD>(wp)));
            break;
        default:
            break;
    }
    (void)VScrollTo(h, s, f);
    return 0;
}

LRESULT OnHScroll(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    RECT fr = FormatRect(h, s);
    // The offset counts pixels: an arrow moves 8 of them and a page moves the width of the text
    // area.
    int page = fr.right - fr.left, x = s.xOffset;
    switch (LOWORD(static_cast<DWORD>(wp))) {
        case SB_LINELEFT:
            x -= 8;
            break;
        case SB_LINERIGHT:
            x += 8;
            break;
        case SB_PAGELEFT:
            x -= page;
            break;
        case SB_PAGERIGHT:
            x += page;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            x = static_cast<SHORT>(HIWORD(static_cast<DWORD>(wp)));
            break;
        default:
            break;
    }
    s.xOffset = std::max(0, x);
    InvalidateRect(h, nullptr, TRUE);
    UpdateScrollBars(h, s);
    PlaceCaret(h, s);
    return 0;
}

LRESULT OnCut(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    if (!ReadOnly(h)) {
        Copy(h, s);
        Clear(h, s);
    }
    return 0;
}

LRESULT OnUndo(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    // The result tells the caller whether anything was undone.
    if (ReadOnly(h) || !s.canUndo) return FALSE;
    Undo(h, s);
    return TRUE;
}

LRESULT OnGetSel(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    DWORD a = static_cast<DWORD>(std::min(s.selStart, s.selEnd)),
          b = static_cast<DWORD>(std::max(s.selStart, s.selEnd));
    // The pointers receive the full 32-bit positions. The return value has 16 bits for each and is
    // capped, so a position of 70000 comes back as 65535.
    if (wp) *reinterpret_cast<DWORD*>(wp) = a;
    if (lp) *reinterpret_cast<DWORD*>(lp) = b;
    return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min<DWORD>(a, 0xFFFF)),
                                         static_cast<WORD>(std::min<DWORD>(b, 0xFFFF))));
}

LRESULT OnSetSel(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    int n = static_cast<int>(s.text.size());
    int a = static_cast<int>(static_cast<INT_PTR>(wp)), b = static_cast<int>(lp);
    if (a == -1) {  // removes the selection, the caret stays
        SetSel(h, s, s.selEnd, s.selEnd);
        return 0;
    }
    // Any other negative value means the end of the text, so 0 and -1 select everything. The first
    // value is the anchor and the second the caret; the view does not scroll until EM_SCROLLCARET.
    if (a < 0) a = n;
    if (b < 0) b = n;
    SetSel(h, s, a, b);
    return 0;
}

LRESULT OnReplaceSel(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    std::u32string ins = lp ? DecodeUtf8(reinterpret_cast<LPCSTR>(lp)) : std::u32string();
    // A single-line field cannot show breaks, so each break character becomes a space: "a\r\nb"
    // turns into "a", two spaces and "b".
    if (!IsMultiLine(h)) {
        for (auto& c : ins)
            if (c == U'\r' || c == U'\n') c = U' ';
    }
    (void)ReplaceSel(h, s, ins, wp != 0, false);
    return 0;
}

LRESULT OnSetRect(HWND h, EditState& s, UINT msg, WPARAM wp, LPARAM lp) {
    if (lp) {
        s.format = *reinterpret_cast<const RECT*>(lp);
        s.formatSet = true;
    } else {
        // Without a rectangle the field goes back to its client area and margins.
        s.formatSet = false;
    }
    Layout(h, s);
    ClampScroll(h, s);
    // EM_SETRECTNP differs only in leaving the repaint to the caller.
    if (msg == EM_SETRECT) InvalidateRect(h, nullptr, TRUE);
    PlaceCaret(h, s);
    return 0;
}

LRESULT OnLimitText(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    int lim = static_cast<int>(std::min<WPARAM>(wp, 0x7FFFFFFE));
    // Zero means no limit of its own, which is stored as the largest value. A text already longer
    // is not cut; it only takes no further characters.
    s.limit = lim == 0 ? 0x7FFFFFFE : lim;
    return 0;
}

LRESULT OnSetReadOnly(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    DWORD st = stdctl::StyleOf(h);
    // ReadOnly reads the style bit on each use, so no copy of it has to be kept in the state.
    SetWindowLongPtr(h, GWL_STYLE, static_cast<LONG_PTR>(wp ? (st | ES_READONLY) : (st & ~ES_READONLY)));
    InvalidateRect(h, nullptr, TRUE);
    return TRUE;
}

LRESULT OnLineIndex(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    int line = static_cast<int>(static_cast<INT_PTR>(wp));
    // -1 asks for the line with the caret; a line that does not exist gives -1 as the answer.
    if (line == -1) line = LineOf(s, s.selEnd);
    if (line < 0 || line >= static_cast<int>(s.lines.size())) return -1;
    return s.lines[static_cast<std::size_t>(line)].start;
}

LRESULT OnLineFromChar(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    int pos = static_cast<int>(static_cast<INT_PTR>(wp));
    // A negative position asks for the line where the selection starts.
    if (pos < 0) pos = std::min(s.selStart, s.selEnd);
    return LineOf(s, std::min(pos, static_cast<int>(s.text.size())));
}

LRESULT OnLineLength(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    // The parameter is a character position and not a line number; the line that contains it is
    // measured, without its break.
    int pos = static_cast<int>(static_cast<INT_PTR>(wp));
    if (pos < 0) {
        // The unselected characters of the lines the selection touches.
        int a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
        if (a == b) {
            const Line& L = s.lines[static_cast<std::size_t>(LineOf(s, a))];
            return L.end - L.start;
        }
        const Line& La = s.lines[static_cast<std::size_t>(LineOf(s, a))];
        const Line& Lb = s.lines[static_cast<std::size_t>(LineOf(s, b))];
        // With lines {0,5} and {7,12} and 2 to 9 selected, 2 characters before and 12 - 9 = 3
        // after the selection give 5. The max covers a selection that ends inside a break.
        return (a - La.start) + std::max(0, Lb.end - b);
    }
    if (pos > static_cast<int>(s.text.size())) return 0;
    const Line& L = s.lines[static_cast<std::size_t>(LineOf(s, pos))];
    return L.end - L.start;
}

LRESULT OnGetLine(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    int line = static_cast<int>(wp);
    if (!lp || line < 0 || line >= static_cast<int>(s.lines.size())) return 0;
    auto* buf = reinterpret_cast<char*>(lp);
    // The caller puts the buffer size into its first two bytes, which must be read before the text
    // overwrites them. No terminating zero is written; the returned length tells where the text
    // ends.
    WORD size = 0;
    std::memcpy(&size, buf, sizeof size);
    const Line& L = s.lines[static_cast<std::size_t>(line)];
    std::string u = Utf8(s.text, static_cast<std::size_t>(L.start), static_cast<std::size_t>(L.end));
    // Never split a character: copy whole code points that fit.
    std::size_t n = utf8::FitBytes(u, size);
    std::memcpy(buf, u.data(), n);
    return static_cast<LRESULT>(n);
}

LRESULT OnLineScroll(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    // A false result means that the notice destroyed the field, so the horizontal part must not
    // run.
    if (IsMultiLine(h) && !VScrollTo(h, s, s.firstLine + static_cast<int>(lp))) return TRUE;
    // The horizontal amount counts characters of the width of "x": 3 with a width of 6 scrolls by
    // 18 pixels. A wrapping field has nothing to scroll sideways.
    if (!Wraps(h) && static_cast<int>(static_cast<INT_PTR>(wp)) != 0) {
        s.xOffset =
            std::max(0, s.xOffset + static_cast<int>(static_cast<INT_PTR>(wp)) * CharWidth(h, s, U'x'));
        InvalidateRect(h, nullptr, TRUE);
    }
    return TRUE;
}

LRESULT OnScroll(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    if (!IsMultiLine(h)) return 0;
    int old = s.firstLine;
    SendMessage(h, WM_VSCROLL, wp, 0);
    EditState* again = EditStates().Find(h);
    if (!again) return 0;
    // The low word is the signed number of lines really scrolled, after clamping: from 10 to 7 it
    // is -3, that is 0xFFFD.
    return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(again->firstLine - old), 1));
}

LRESULT OnSetPasswordChar(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    // A zero character also removes ES_PASSWORD, so the text becomes readable again.
    s.passwordChar = static_cast<char32_t>(wp);
    {
        DWORD st = stdctl::StyleOf(h);
        SetWindowLongPtr(h, GWL_STYLE, static_cast<LONG_PTR>(wp ? (st | ES_PASSWORD) : (st & ~ES_PASSWORD)));
    }
    s.widths.clear();
    InvalidateRect(h, nullptr, TRUE);
    return 0;
}

LRESULT OnSetMargins(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    // The flags choose which margin is set, and the other one keeps its value. EC_USEFONTINFO
    // gives the starting value of 1 pixel.
    if (wp & EC_LEFTMARGIN)
        s.leftMargin = LOWORD(static_cast<DWORD>(lp)) == EC_USEFONTINFO ? 1 : LOWORD(static_cast<DWORD>(lp));
    if (wp & EC_RIGHTMARGIN)
        s.rightMargin = HIWORD(static_cast<DWORD>(lp)) == EC_USEFONTINFO ? 1 : HIWORD(static_cast<DWORD>(lp));
    Layout(h, s);
    InvalidateRect(h, nullptr, TRUE);
    return 0;
}

LRESULT OnPosFromChar(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    int pos = static_cast<int>(wp);
    // The position after the last character is valid and gives the place where the caret stands at
    // the end.
    if (pos < 0 || pos > static_cast<int>(s.text.size())) return -1;
    POINT p = PosOfChar(h, s, pos);
    // Each coordinate is cut to 16 bits and can be negative for scrolled-out text, so the caller
    // has to read it as signed.
    return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

LRESULT OnCharFromPos(HWND h, EditState& s, WPARAM wp, LPARAM lp) {
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    int pos = CharAt(h, s, p);
    return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(pos), static_cast<WORD>(LineOf(s, pos))));
}

LRESULT EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    EditState* sp = EditStates().Find(h);
    // Messages that arrive before WM_NCCREATE or after WM_NCDESTROY find no state and get the
    // default handling.
    if (!sp && msg != WM_NCCREATE) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
        case WM_NCCREATE: {
            EditState& s = EditStates().Get(h);
            MeasureFont(s);
            auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
            // The title given at creation becomes the first text. It is set directly, so no notice
            // is sent to a parent that is still creating its children.
            if (cs && cs->lpszName) s.text = DecodeUtf8(cs->lpszName);
            Layout(h, s);
            break;
        }
        case WM_NCDESTROY:
            // The state is gone after this. The second switch has no case for this message, so `s`
            // is not read again.
            EditStates().Drop(h);
            break;
        default:
            break;
    }
    // Still null during WM_NCCREATE, because the lookup came before the entry was made; the
    // default procedure must see that message as well.
    if (!sp) return DefWindowProc(h, msg, wp, lp);
    EditState& s = *sp;
    switch (msg) {
        case WM_CREATE:
            // WM_NCCREATE arrives before the client area is worked out, so the lines are laid out
            // again with the real width.
            Layout(h, s);
            UpdateScrollBars(h, s);
            return 0;
        case WM_SIZE:
            return OnSize(h, s, wp, lp);
        case WM_GETDLGCODE:
            return OnGetDlgCode(h, s, wp, lp);
        case WM_SETTEXT:
            return OnSetText(h, s, wp, lp);
        case WM_SETFONT:
            return OnSetFont(h, s, wp, lp);
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(s.font);
        case WM_ERASEBKGND:
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            LRESULT r = 0;
            stdctl::HandlePaintMessages(h, msg, wp, &PaintEdit, r);
            return r;
        }
        case WM_ENABLE:
        case WM_STYLECHANGED:
            // A style change can switch wrapping, so the lines may no longer fit the field.
            Layout(h, s);
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case WM_SETFOCUS:
            return OnSetFocus(h, s, wp, lp);
        case WM_KILLFOCUS:
            return OnKillFocus(h, s, wp, lp);
        case WM_KEYDOWN:
            KeyDown(h, s, wp);
            return 0;
        case WM_CHAR:
            Char(h, s, wp);
            return 0;
        case WM_LBUTTONDOWN:
            return OnLButtonDown(h, s, wp, lp);
        case WM_LBUTTONDBLCLK:
            return OnLButtonDblClk(h, s, wp, lp);
        case WM_MOUSEMOVE:
            return OnMouseMove(h, s, wp, lp);
        case WM_LBUTTONUP:
            return OnLButtonUp(h, s, wp, lp);
        case WM_CAPTURECHANGED:
            // Another window took the mouse, so the button-up may never arrive here and the drag
            // ends now.
            s.tracking = false;
            return 0;
        case WM_SETCURSOR:
            // Over the scroll bars and the border the default procedure chooses the cursor.
            if (LOWORD(static_cast<DWORD>(lp)) == HTCLIENT) {
                SetCursor(LoadCursor(nullptr, IDC_IBEAM));
                return TRUE;
            }
            break;
        case WM_MOUSEWHEEL:
            // One wheel notch, a delta of 120, moves three lines; a positive delta scrolls towards
            // the start. A single-line field passes the message on.
            if (IsMultiLine(h)) {
                (void)VScrollTo(h, s, s.firstLine - GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA * 3);
                return 0;
            }
            break;
        case WM_VSCROLL:
            return OnVScroll(h, s, wp, lp);
        case WM_HSCROLL:
            return OnHScroll(h, s, wp, lp);
        case WM_CUT:
            return OnCut(h, s, wp, lp);
        case WM_COPY:
            Copy(h, s);
            return 0;
        case WM_PASTE:
            Paste(h);
            return 0;
        case WM_CLEAR:
            Clear(h, s);
            return 0;
        case WM_UNDO:
        case EM_UNDO:
            return OnUndo(h, s, wp, lp);
        case EM_CANUNDO:
            return s.canUndo ? TRUE : FALSE;
        case EM_EMPTYUNDOBUFFER:
            s.canUndo = false;
            return 0;
        case EM_GETSEL:
            return OnGetSel(h, s, wp, lp);
        case EM_SETSEL:
            return OnSetSel(h, s, wp, lp);
        case EM_REPLACESEL:
            return OnReplaceSel(h, s, wp, lp);
        case EM_SCROLLCARET:
            (void)ScrollCaret(h, s);
            return TRUE;
        case EM_GETRECT: {
            if (lp) *reinterpret_cast<RECT*>(lp) = FormatRect(h, s);
            return 0;
        }
        case EM_SETRECT:
        case EM_SETRECTNP:
            return OnSetRect(h, s, msg, wp, lp);
        case EM_LIMITTEXT:
            return OnLimitText(h, s, wp, lp);
        case EM_GETLIMITTEXT:
            return s.limit;
        case EM_SETREADONLY:
            return OnSetReadOnly(h, s, wp, lp);
        case EM_GETLINECOUNT:
            return static_cast<LRESULT>(s.lines.size());
        case EM_LINEINDEX:
            return OnLineIndex(h, s, wp, lp);
        case EM_LINEFROMCHAR:
            return OnLineFromChar(h, s, wp, lp);
        case EM_LINELENGTH:
            return OnLineLength(h, s, wp, lp);
        case EM_GETLINE:
            return OnGetLine(h, s, wp, lp);
        case EM_GETFIRSTVISIBLELINE:
            // A single-line field has no scrolled lines, so its answer is 0.
            return IsMultiLine(h) ? s.firstLine : 0;
        case EM_LINESCROLL:
            return OnLineScroll(h, s, wp, lp);
        case EM_SCROLL:
            return OnScroll(h, s, wp, lp);
        case EM_GETMODIFY:
            return s.modified ? TRUE : FALSE;
        case EM_SETMODIFY:
            s.modified = wp != 0;
            return 0;
        case EM_SETPASSWORDCHAR:
            return OnSetPasswordChar(h, s, wp, lp);
        case EM_GETPASSWORDCHAR:
            // Without ES_PASSWORD the stored character has no effect, so 0 is reported.
            return static_cast<LRESULT>((stdctl::StyleOf(h) & ES_PASSWORD) ? s.passwordChar : 0);
        case EM_SETMARGINS:
            return OnSetMargins(h, s, wp, lp);
        case EM_GETMARGINS:
            return static_cast<LRESULT>(
                MAKELONG(static_cast<WORD>(s.leftMargin), static_cast<WORD>(s.rightMargin)));
        case EM_POSFROMCHAR:
            return OnPosFromChar(h, s, wp, lp);
        case EM_CHARFROMPOS:
            return OnCharFromPos(h, s, wp, lp);
        default:
            break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

void RegisterEditClass() {
    // CS_DBLCLKS is required: without it a double click would arrive as a second WM_LBUTTONDOWN
    // and no word would be selected.
    stdctl::RegisterSystemClass(kEditClass, &EditProc, CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS, IDC_IBEAM);
}

}  // namespace win
