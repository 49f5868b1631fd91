/*
 * Runs a text edit whose content is governed by a mask: the mask is parsed into a row of slots,
 * each a fixed literal or an editable position holding one character or nothing. While a mask is
 * set, the slots are the real content and the window only displays them. Typing, erasing and
 * assigning text change slot values first, then Show rebuilds the window's text from them.
 * Dispatch therefore takes the editing messages away from the base edit and checks required
 * positions when the control is left. Without a mask, text calls and messages go to TCustomEdit.
 */
#include "framework/vcl/mask.h"

#include <algorithm>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/messages.h"
#include "platform/controls/edit.h"
#include "platform/controls/stdctl_common.h"

namespace fw {

using namespace win;

namespace {
std::string Utf8(char32_t c) {
    return stdctl::EncodeCp(static_cast<unsigned>(c));
}
bool IsDigit(char32_t c) {
    return c >= '0' && c <= '9';
}
// Covers the Latin letters and the Cyrillic block 0x410 to 0x44F; 0x401 and 0x451 lie outside that
// run and are tested on their own.
bool IsLetter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x410 && c <= 0x44F) || c == 0x401 ||
           c == 0x451;
}
// Capitals sit 32 below their small letters in both ranges (0x430 becomes 0x410), but 0x451 maps
// to 0x401, 80 below, so it needs its own line. Other characters come back unchanged.
char32_t Upper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c == 0x451) return 0x401;
    return c;
}
char32_t Lower(char32_t c) {
    return static_cast<char32_t>(stdctl::LowerCp(static_cast<unsigned>(c)));
}
}  // namespace

TCustomMaskEdit::TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

// Rebuilds the slots from editMask_, dropping every entered value, so a caller that wants to keep
// the text must read it beforehand. The save and blank settings return to their defaults first,
// because a mask may leave out either field.
void TCustomMaskEdit::ParseMask() {
    slots_.clear();
    saveLiterals_ = true;
    blank_ = '_';
    if (editMask_.empty()) return;
    std::u32string m = stdctl::DecodeUtf8(editMask_);
    // "mask;save;blank": the last two fields are optional.
    std::u32string body = m;
    std::size_t semi = m.find(U';');
    if (semi != std::u32string::npos) {
        body = m.substr(0, semi);
        std::u32string rest = m.substr(semi + 1);
        std::size_t semi2 = rest.find(U';');
        std::u32string save = semi2 == std::u32string::npos ? rest : rest.substr(0, semi2);
        // With "00/00;0;*" the save field starts with 0, so literals are left out of GetText, and
        // empty positions show as "*". Any other first character keeps the literals.
        if (!save.empty()) saveLiterals_ = save[0] != U'0';
        if (semi2 != std::u32string::npos && semi2 + 1 < rest.size()) blank_ = rest[semi2 + 1];
    }
    // The case mode is carried along the mask and copied into each editable slot that follows; it
    // takes up no position itself.
    int caseMode = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        char32_t c = body[i];
        Slot s;
        switch (c) {
            case U'!':
                continue;
            case U'>':
                if (i + 1 < body.size() && body[i + 1] == U'<') {
                    caseMode = 0;
                    ++i;
                } else {
                    caseMode = 1;
                }
                continue;
            case U'<':
                caseMode = -1;
                continue;
            case U'\\':
                if (i + 1 < body.size()) {
                    s.literal = true;
                    // The extra step over the next character keeps it from being read as a mask
                    // code. A backslash at the very end adds no slot.
                    s.ch = body[++i];
                    slots_.push_back(s);
                }
                continue;
            case U'L':
            case U'l':
            case U'A':
            case U'a':
            case U'C':
            case U'c':
            case U'0':
            case U'9':
            case U'#':
                s.cls = static_cast<char>(c);
                s.caseMode = caseMode;
                slots_.push_back(s);
                continue;
            case U'_':
                s.literal = true;
                s.ch = U' ';
                slots_.push_back(s);
                continue;
            default:
                s.literal = true;
                s.ch = c;
                slots_.push_back(s);
                continue;
        }
    }
}

// Capital and small codes accept the same characters; they differ only in ValidateEdit, which
// requires the capital ones and 0 to be filled.
bool TCustomMaskEdit::Accepts(const Slot& s, char32_t c) const {
    switch (s.cls) {
        case 'L':
        case 'l':
            return IsLetter(c);
        case 'A':
        case 'a':
            return IsLetter(c) || IsDigit(c);
        case 'C':
        case 'c':
            return c >= 0x20;
        case '0':
        case '9':
            return IsDigit(c);
        case '#':
            return IsDigit(c) || c == '+' || c == '-';
        default:
            return false;
    }
}

// The search includes from itself, whereas PrevEditable starts one below its argument. Both give
// -1 when no editable slot is left.
int TCustomMaskEdit::NextEditable(int from) const {
    for (int i = std::max(0, from); i < static_cast<int>(slots_.size()); ++i)
        if (!slots_[static_cast<std::size_t>(i)].literal) return i;
    return -1;
}

int TCustomMaskEdit::PrevEditable(int before) const {
    for (int i = std::min(before, static_cast<int>(slots_.size())) - 1; i >= 0; --i)
        if (!slots_[static_cast<std::size_t>(i)].literal) return i;
    return -1;
}

// This is the displayed form, with literals and blanks always present. For "00/00;0;_" with 1 and
// 2 entered it gives "12/__", while GetText gives "12" and two spaces.
std::string TCustomMaskEdit::EditText() const {
    if (!IsMasked()) return TCustomEdit::GetText();
    std::string r;
    for (const Slot& s : slots_) r += Utf8(s.literal ? s.ch : (s.value ? s.value : blank_));
    return r;
}

void TCustomMaskEdit::SetEditText(const std::string& value) {
    if (!IsMasked()) {
        TCustomEdit::SetText(value);
        return;
    }
    std::u32string v = stdctl::DecodeUtf8(value);
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (s.literal) continue;
        // Characters are matched by position, literals counted, as EditText lays them out. A
        // missing, blank or unacceptable character empties its slot.
        char32_t c = i < v.size() ? v[i] : 0;
        s.value = c && c != blank_ && Accepts(s, c) ? (s.caseMode > 0   ? Upper(c)
                                                       : s.caseMode < 0 ? Lower(c)
                                                                        : c)
                                                    : 0;
    }
    Show(-1);
}

std::string TCustomMaskEdit::GetText() const {
    if (!IsMasked()) return TCustomEdit::GetText();
    std::string r;
    for (const Slot& s : slots_) {
        if (s.literal) {
            if (saveLiterals_) r += Utf8(s.ch);
        } else {
            r += Utf8(s.value ? s.value : U' ');
        }
    }
    return r;
}

void TCustomMaskEdit::SetText(const std::string& value) {
    if (!IsMasked()) {
        TCustomEdit::SetText(value);
        return;
    }
    std::u32string v = stdctl::DecodeUtf8(value);
    std::size_t k = 0;
    for (Slot& s : slots_) {
        if (s.literal) {
            // Text that holds the literals skips them; text without them goes on.
            if (saveLiterals_ && k < v.size()) ++k;
            continue;
        }
        // A character is used up even when its slot refuses it, so later ones keep their places:
        // "1x/34" in "00/00" gives 1, empty, 3, 4. A space means empty, mirroring GetText.
        char32_t c = k < v.size() ? v[k++] : 0;
        s.value = c && c != U' ' && Accepts(s, c) ? (s.caseMode > 0   ? Upper(c)
                                                     : s.caseMode < 0 ? Lower(c)
                                                                      : c)
                                                  : 0;
    }
    Show(-1);
}

void TCustomMaskEdit::Clear() {
    for (Slot& s : slots_) s.value = 0;
    if (IsMasked())
        Show(NextEditable(0));
    else
        TCustomEdit::SetText("");
}

void TCustomMaskEdit::SetEditMask(const std::string& value) {
    // The old text must be read before the mask changes, since GetText works from the slots that
    // ParseMask clears.
    std::string old = GetText();
    editMask_ = value;
    ParseMask();
    if (IsMasked()) {
        SetMaxLength(static_cast<int>(slots_.size()));
        SetText(old);
    } else {
        SetMaxLength(0);
        TCustomEdit::SetText(old);
    }
}

void TCustomMaskEdit::CreateWnd() {
    TCustomEdit::CreateWnd();
    if (IsMasked()) Show(-1);
}

// Puts the edit text into the window and the caret on position `caret` (selecting it, as typing
// overwrites); -1 keeps the caret where it was.
void TCustomMaskEdit::Show(int caret) {
    std::string t = EditText();
    // Stored before the window check, so the text is kept while no window exists.
    text_ = t;
    if (!HandleAllocated()) return;
    // The caret is read before the text is replaced, because setting an edit's text moves the
    // caret to the start.
    int keep = caret < 0 ? Caret() : caret;
    // The new text raises OnChange, whose handler may free the edit.
    const HWND h = Handle();
    if (!Survives(this, [&] { SetWindowText(h, t.c_str()); })) return;
    int len = static_cast<int>(slots_.size());
    keep = std::clamp(keep, 0, len);
    // One position is selected, so the next key replaces it; at the end of the mask there is only
    // a plain caret.
    SendMessage(Handle(), EM_SETSEL, static_cast<WPARAM>(keep), keep < len ? keep + 1 : keep);
    Change();
}

int TCustomMaskEdit::Caret() {
    if (!HandleAllocated()) return 0;
    DWORD start = 0, end = 0;
    SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(start);
}

// Puts one character into the first editable slot at or after the caret, stepping over literals.
// In "00/00" with the caret at 2, typing 3 fills slot 3 and moves to 4. Returns false, changing
// nothing, when the slot refuses the character or no slot is left.
bool TCustomMaskEdit::TypeChar(char32_t c) {
    int at = NextEditable(Caret());
    if (at < 0) return false;
    Slot& s = slots_[static_cast<std::size_t>(at)];
    if (!Accepts(s, c)) return false;
    s.value = s.caseMode > 0 ? Upper(c) : s.caseMode < 0 ? Lower(c) : c;
    int next = NextEditable(at + 1);
    Show(next < 0 ? static_cast<int>(slots_.size()) : next);
    return true;
}

void TCustomMaskEdit::Erase(bool backwards) {
    DWORD start = 0, end = 0;
    SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    int a = static_cast<int>(start), b = static_cast<int>(end);
    // Show normally leaves one position selected, so a selection of length one counts as a caret,
    // not as a range.
    if (b - a > 1) {
        // A selection of several positions empties them all.
        for (int i = a; i < b && i < static_cast<int>(slots_.size()); ++i)
            slots_[static_cast<std::size_t>(i)].value = 0;
        Show(std::max(0, NextEditable(a)));
        return;
    }
    // Literals are stepped over: in "00/00" with the caret at 3, backspace empties slot 1, and
    // Delete at 2 empties slot 3.
    int at = backwards ? PrevEditable(a) : NextEditable(a);
    if (at < 0) return;
    slots_[static_cast<std::size_t>(at)].value = 0;
    Show(at);
}

// Stops at the first required slot that is empty, selects it if there is a window, and throws.
// Slots of the codes l, a, c, 9 and # may stay empty.
void TCustomMaskEdit::ValidateEdit() {
    if (!IsMasked()) return;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        bool required = s.cls == 'L' || s.cls == 'A' || s.cls == 'C' || s.cls == '0';
        if (!s.literal && required && !s.value) {
            if (HandleAllocated()) SendMessage(Handle(), EM_SETSEL, i, static_cast<LPARAM>(i + 1));
            throw EDBEditError("Invalid input value.  Use escape key to abandon changes");
        }
    }
}

void TCustomMaskEdit::Dispatch(TMessage& m) {
    // A read-only edit skips all of this, including the check on exit.
    if (IsMasked() && !ReadOnly()) {
        switch (m.Msg) {
            case WM_CHAR: {
                // KeyPress (and the form's key preview) see the key first and may drop or change it.
                if (DoKeyPressMsg(m)) {
                    m.Result = 0;
                    return;
                }
                char32_t c = static_cast<char32_t>(m.WParam);
                if (c == 8) {
                    Erase(true);
                } else if (c >= 0x20) {
                    if (!TypeChar(c)) MessageBeep(0);
                }
                // The message ends here even for control characters that do nothing; passing it on
                // would let the window edit its text behind the slots.
                m.Result = 0;
                return;
            }
            case WM_KEYDOWN:
                if (m.WParam == VK_DELETE) {
                    Erase(false);
                    m.Result = 0;
                    return;
                }
                break;
            case WM_PASTE: {
                // Pasted text is typed position by position.
                std::string clip;
                if (OpenClipboard(Handle())) {
                    if (HANDLE h = GetClipboardData(CF_TEXT))
                        clip = ClipboardTextOf(h) ? ClipboardTextOf(h) : "";
                    CloseClipboard();
                }
                // Refused characters are simply passed over, so pasting "12/34" into "00/00" drops
                // the slash and fills all four digits.
                for (char32_t c : stdctl::DecodeUtf8(clip)) TypeChar(c);
                m.Result = 0;
                return;
            }
            case WM_CUT:
            case WM_CLEAR:
                // The copy has to come first, while the selected text is still in the window.
                if (m.Msg == WM_CUT) SendMessage(Handle(), WM_COPY, 0, 0);
                Erase(false);
                m.Result = 0;
                return;
            case CM_EXIT:
                // An exception from the check keeps the exit message from reaching the base class.
                ValidateEdit();
                break;
            default:
                break;
        }
    }
    TCustomEdit::Dispatch(m);
}

void TCustomMaskEdit::Publish(TPublisher<TCustomMaskEdit>& p) {
    p.Str("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask);
}

}  // namespace fw
