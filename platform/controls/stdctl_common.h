// Shared pieces of the standard window classes: per-window state kept beside the window, parent
// notifications, fonts and colours asked of the parent, and UTF-8 code-point helpers.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/controls/ctltypes.h"
#include "platform/sys/utf8.h"
#include "platform/win/winuser.h"

namespace win::stdctl {

// State of one window of a class, created on first use and dropped at WM_NCDESTROY. Handles are
// never reused, so a stale handle finds no state.
template <class S>
class StateTable {
public:
    S* Find(HWND h) {
        auto it = map_.find(h);
        return it == map_.end() ? nullptr : it->second.get();
    }
    S& Get(HWND h) {
        auto& p = map_[h];
        if (!p) p = std::make_unique<S>();
        return *p;
    }
    void Drop(HWND h) { map_.erase(h); }

private:
    std::map<HWND, std::unique_ptr<S>> map_;
};

inline int CtlId(HWND h) {
    return static_cast<int>(GetWindowLongPtr(h, GWLP_ID));
}
inline DWORD StyleOf(HWND h) {
    return static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE));
}

// WM_COMMAND to the parent with the control's id and the notification code. The parent's handler
// may destroy the control (a program that frees it from its change event): true when the window is
// still there afterwards, and only then may the caller go on with the window's state, which went
// with the window. A caller that ignores the answer says so with (void), as the last thing it does.
[[nodiscard]] inline bool NotifyCommand(HWND h, WORD code) {
    if (HWND parent = GetParent(h))
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(CtlId(h)), code),
                    reinterpret_cast<LPARAM>(h));
    return IsWindow(h) != FALSE;
}

// WM_NOTIFY to the parent; `hdr` is filled in. Returns the parent's answer.
inline LRESULT NotifyParent(HWND h, NMHDR* hdr, UINT code) {
    hdr->hwndFrom = h;
    hdr->idFrom = static_cast<UINT_PTR>(CtlId(h));
    hdr->code = code;
    HWND parent = GetParent(h);
    if (!parent) return 0;
    return SendMessage(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

inline HFONT DefaultFont() {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Asks the parent for the brush (and text colours on `dc`) of a WM_CTLCOLOR* message.
inline HBRUSH ControlBrush(HWND h, HDC dc, UINT msg) {
    HWND parent = GetParent(h);
    LRESULT r = parent ? SendMessage(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h))
                       : DefWindowProc(h, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h));
    if (!r) r = DefWindowProc(h, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h));
    return reinterpret_cast<HBRUSH>(r);
}

// ---- Class registration and painting --------------------------------------------------------------------
// Registers a system window class once: nothing happens when a class of that name exists.
inline void RegisterSystemClass(LPCSTR name, WNDPROC proc, UINT style, LPCSTR cursor = IDC_ARROW,
                                HBRUSH background = nullptr) {
    WNDCLASSEX wc;
    if (GetClassInfoEx(nullptr, name, &wc)) return;
    wc = WNDCLASSEX{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursor(nullptr, cursor);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassEx(&wc);
}

// The painting messages of a class that paints its whole client area with `paint(h, dc)`: the
// background is never erased apart, WM_PAINT paints into the caller's device context when wParam
// brings one (WM_PRINT, a subclassing framework) and into its own otherwise, WM_PRINTCLIENT paints
// into the given one. True (with `result`) when `msg` was one of them.
inline bool HandlePaintMessages(HWND h, UINT msg, WPARAM wp, void (*paint)(HWND, HDC), LRESULT& result) {
    switch (msg) {
        case WM_ERASEBKGND:
            result = 1;
            return true;
        case WM_PAINT:
            if (wp) {
                paint(h, reinterpret_cast<HDC>(wp));
            } else {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(h, &ps);
                paint(h, dc);
                EndPaint(h, &ps);
            }
            result = 0;
            return true;
        case WM_PRINTCLIENT:
            paint(h, reinterpret_cast<HDC>(wp));
            result = 0;
            return true;
        default:
            return false;
    }
}

// ---- UTF-8 (positions in the controls count code points) -------------------------------------------
inline int CodePoints(const std::string& s) {
    return static_cast<int>(utf8::Count(s));
}
// Byte offset of code point `cp` (clamped to the end).
inline std::size_t ByteOfCp(const std::string& s, int cp) {
    return cp <= 0 ? 0 : utf8::ByteOffset(s, static_cast<std::size_t>(cp));
}
// Code point index of byte offset `b`.
inline int CpOfByte(const std::string& s, std::size_t b) {
    return static_cast<int>(utf8::IndexOfByte(s, b));
}
// UTF-8 bytes of one typed code point; a value that is not a character gives an empty string.
inline std::string EncodeCp(unsigned cp) {
    return utf8::IsScalar(cp) ? utf8::Encode(cp) : std::string();
}
inline std::u32string DecodeUtf8(const std::string& s) {
    return utf8::Decode(s);
}

// Lower case of a code point for the letters the system's texts use (Latin and Cyrillic).
inline unsigned LowerCp(unsigned cp) {
    if (cp >= 'A' && cp <= 'Z') return cp + 32;
    if (cp >= 0x410 && cp <= 0x42F) return cp + 32;
    if (cp == 0x401) return 0x451;
    return cp;
}
// Lower-cased UTF-8 text (Latin and Cyrillic letters).
inline std::string LowerText(const std::string& s) {
    std::string out;
    for (char32_t cp : DecodeUtf8(s)) out += EncodeCp(LowerCp(static_cast<unsigned>(cp)));
    return out;
}

// Text width of `s` in pixels with the font selected in `dc`.
inline int TextWidth(HDC dc, const std::string& s) {
    if (s.empty()) return 0;
    SIZE sz{};
    GetTextExtentPoint32(dc, s.data(), static_cast<int>(s.size()), &sz);
    return sz.cx;
}
inline int LineHeight(HDC dc) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    return tm.tmHeight > 0 ? static_cast<int>(tm.tmHeight) : 13;
}

// Font height of a window's font, measured on a screen DC.
inline int FontLineHeight(HFONT font) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? font : DefaultFont());
    int h = LineHeight(dc);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return h;
}

// The window procedure of the in-place label editor of a list or a tree: while the owner is
// editing, Enter and Esc end the edit (keeping or dropping the text), losing the focus keeps the
// text, and the editor wants every key.
inline LRESULT LabelEditorProc(HWND e, UINT msg, WPARAM wp, LPARAM lp, HWND owner, WNDPROC old, bool editing,
                               void (*endEdit)(HWND, bool)) {
    if (editing && msg == WM_KEYDOWN && (wp == VK_RETURN || wp == VK_ESCAPE)) {
        endEdit(owner, wp == VK_RETURN);
        return 0;
    }
    if (editing && msg == WM_GETDLGCODE) return CallWindowProc(old, e, msg, wp, lp) | DLGC_WANTALLKEYS;
    if (editing && msg == WM_KILLFOCUS) {
        LRESULT r = CallWindowProc(old, e, msg, wp, lp);
        endEdit(owner, true);
        return r;
    }
    return CallWindowProc(old, e, msg, wp, lp);
}

}  // namespace win::stdctl
