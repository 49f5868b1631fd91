// Small painting helpers shared by the common controls: solid fills and clipped single-line text
// (the paint messages themselves: stdctl::HandlePaintMessages).
#pragma once

#include <string>

#include "platform/controls/stdctl_common.h"
#include "platform/sys/utf8.h"

namespace win::stdctl {

inline void FillSolid(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// Single-line text in `r` with the given DT_ alignment flags, transparent background.
inline void DrawLabel(HDC dc, const std::string& text, RECT r, COLORREF color, UINT flags) {
    if (text.empty()) return;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, flags | DT_SINGLELINE | DT_NOPREFIX);
}

// Copies `text` into a caller's buffer of `cap` bytes (NUL-terminated, cut at a code point).
inline void CopyOut(const std::string& text, char* buf, int cap) {
    if (!buf || cap <= 0) return;
    const std::size_t n = utf8::FitBytes(text, static_cast<std::size_t>(cap - 1));
    text.copy(buf, n);
    buf[n] = 0;
}

inline HFONT FontOr(HFONT f) {
    return f ? f : DefaultFont();
}

}  // namespace win::stdctl
