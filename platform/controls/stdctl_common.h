// Shared pieces of the standard window classes: per-window state kept beside the window, parent
// notifications, fonts and colours asked of the parent, and UTF-8 code-point helpers.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/controls/ctltypes.h"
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

inline int CtlId(HWND h) { return static_cast<int>(GetWindowLongPtr(h, GWLP_ID)); }
inline DWORD StyleOf(HWND h) { return static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE)); }

// WM_COMMAND to the parent with the control's id and the notification code.
inline void NotifyCommand(HWND h, WORD code) {
    HWND parent = GetParent(h);
    if (!parent) return;
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(CtlId(h)), code), reinterpret_cast<LPARAM>(h));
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

inline HFONT DefaultFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Asks the parent for the brush (and text colours on `dc`) of a WM_CTLCOLOR* message.
inline HBRUSH ControlBrush(HWND h, HDC dc, UINT msg) {
    HWND parent = GetParent(h);
    LRESULT r = parent ? SendMessage(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h))
                       : DefWindowProc(h, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h));
    if (!r) r = DefWindowProc(h, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h));
    return reinterpret_cast<HBRUSH>(r);
}

// ---- UTF-8 -------------------------------------------------------------------------------------------
inline bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
// Number of code points in `s`.
inline int CodePoints(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        if (!IsContinuation(c)) ++n;
    return n;
}
// Byte offset of code point `cp` (clamped to the end).
inline std::size_t ByteOfCp(const std::string& s, int cp) {
    if (cp <= 0) return 0;
    int n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!IsContinuation(static_cast<unsigned char>(s[i]))) {
            if (n == cp) return i;
            ++n;
        }
    }
    return s.size();
}
// Code point index of byte offset `b`.
inline int CpOfByte(const std::string& s, std::size_t b) {
    int n = 0;
    for (std::size_t i = 0; i < s.size() && i < b; ++i)
        if (!IsContinuation(static_cast<unsigned char>(s[i]))) ++n;
    return n;
}
// UTF-8 bytes of one code point; invalid values give an empty string.
inline std::string EncodeCp(unsigned cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        if (cp >= 0xD800 && cp < 0xE000) return {};
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}
// Decodes the code points of UTF-8 text (invalid bytes are taken as Latin-1 code points).
inline std::u32string DecodeUtf8(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
            out += c;
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if (!IsContinuation(d)) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok) {
            out += c;
            ++i;
            continue;
        }
        out += cp;
        i += static_cast<std::size_t>(len);
    }
    return out;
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

}  // namespace win::stdctl
