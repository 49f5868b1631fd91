// DrawText: line breaking, mnemonics, tabs, ellipses, alignment; the built-in symbol glyphs.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/text_internal.h"

namespace win::gdi {

// ---------------------------------------------------------------------------------------------------
// Symbol glyphs drawn from shapes in a ppem x ppem cell.

Glyph MarlettGlyph(char32_t c, int ppem) {
    // Characters without a case below keep the blank cell, which still advances by a full ppem.
    // Coverage holds one byte per pixel, row by row, and the shapes write only 255, so their edges
    // are not smoothed.
    Glyph g;
    g.advance = ppem;
    g.width = ppem;
    g.height = ppem;
    g.left = 0;
    g.top = ppem;
    g.coverage.assign(static_cast<std::size_t>(ppem) * static_cast<std::size_t>(ppem), 0);
    // Pixels outside the cell are dropped here, so the shapes below may run past its edges without
    // checks of their own.
    auto put = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < ppem && y < ppem)
            g.coverage[static_cast<std::size_t>(y * ppem + x)] = 255;
    };
    // Right and bottom are exclusive; a rectangle with r <= l or b <= t draws nothing.
    auto rect = [&](int l, int t, int r, int b) {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) put(x, y);
    };
    // The top edge is `top` pixels thick and the other three are one pixel, like a window with a
    // caption.
    auto frame = [&](int l, int t, int r, int b, int top) {
        rect(l, t, r, t + top);
        rect(l, b - 1, r, b);
        rect(l, t, l + 1, b);
        rect(r - 1, t, r, b);
    };
    int u = std::max(1, ppem / 8);  // unit
    // Subtracting the same ppem / 4 keeps both margins equal after rounding: ppem 10 gives 2 and
    // 8, where 3 * ppem / 4 would give 7.
    int m0 = ppem / 4, m1 = ppem - ppem / 4;
    // Draws one line per step from the tip to the base, each a pixel longer at both ends. For ppem
    // 16 and direction 0, i runs 0 to 4 and base -2 to 2: column 6 gets one pixel and column 10
    // gets nine. The opposite direction only flips the sign of base.
    auto triangle = [&](int dir) {  // 0 left, 1 right, 2 up, 3 down
        int size = ppem / 2;
        int cx = ppem / 2, cy = ppem / 2;
        for (int i = 0; i < size / 2 + 1; ++i) {
            int half = i;
            for (int k = -half; k <= half; ++k) {
                int base = i - size / 4;
                switch (dir) {
                    case 0:
                        put(cx + base, cy + k);
                        break;
                    case 1:
                        put(cx - base, cy + k);
                        break;
                    case 2:
                        put(cx + k, cy + base);
                        break;
                    default:
                        put(cx + k, cy - base);
                        break;
                }
            }
        }
    };
    switch (c) {
        case U'0':
            rect(m0, m1 - u, m1, m1 + u / 2 + 1);
            break;  // minimize
        case U'1':
            frame(m0, m0 - u / 2, m1 + 1, m1 + 1, u + 1);
            break;  // maximize
        case U'2':  // restore
            frame(m0 + u, m0 - u, m1 + 1, m1 - u, u);
            frame(m0 - u / 2, m0 + u, m1 - u + 1, m1 + 1, u);
            break;
        case U'r':  // close
            // Both strokes are drawn row by row, u pixels wide. For ppem 16 the rows are 4 to 12;
            // the strokes start at x 4 and x 12 and meet at x 8 in the middle row.
            for (int i = 0; i <= m1 - m0; ++i) {
                for (int w = 0; w < std::max(1, u); ++w) {
                    put(m0 + i + w, m0 + i);
                    put(m1 - i + w, m0 + i);
                }
            }
            break;
        case U's':  // help: a question mark made of strokes
            rect(m0, m0, m1, m0 + u);
            rect(m1 - u, m0, m1, ppem / 2);
            rect(ppem / 2 - u / 2, ppem / 2, ppem / 2 + u / 2 + 1, ppem / 2 + u * 2);
            rect(ppem / 2 - u / 2, m1, ppem / 2 + u / 2 + 1, m1 + u);
            break;
        case U'3':
            triangle(0);
            break;
        case U'4':
            triangle(1);
            break;
        case U'5':
            triangle(2);
            break;
        case U'6':
            triangle(3);
            break;
        case U'a': {  // check mark
            int x0 = m0, y0 = ppem / 2;
            for (int i = 0; i < ppem / 5 + 1; ++i) rect(x0 + i, y0 + i, x0 + i + 1, y0 + i + u + 1);
            // The long stroke starts on the column where the short one ends, so the two join. For
            // ppem 16 the short stroke covers columns 4 to 7 going down, the long one columns 7 to
            // 11 going up.
            int xm = x0 + ppem / 5, ym = y0 + ppem / 5;
            for (int i = 0; i < m1 - xm; ++i) rect(xm + i, ym - i, xm + i + 1, ym - i + u + 1);
            break;
        }
        case U'h':  // bullet
        case U'i':
        case U'n': {
            // Distances are taken from pixel centres (x + 0.5), which keeps the disc symmetric in
            // the cell. For ppem 16 the radius is 3.2 and the disc is six pixels across.
            double r = ppem / 5.0, cx = ppem / 2.0, cy = ppem / 2.0;
            for (int y = 0; y < ppem; ++y)
                for (int x = 0; x < ppem; ++x)
                    if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) put(x, y);
            break;
        }
        case U'o':  // size grip
        case U'p':
            // Three diagonals climb from the bottom edge to the right edge; for ppem 16 they are
            // 4, 8 and 12 pixels long.
            for (int k = 1; k <= 3; ++k) {
                int off = k * ppem / 4;
                for (int i = 0; i < off; ++i) put(ppem - off + i, ppem - 1 - i);
            }
            break;
        default:
            break;
    }
    return g;
}

// ---------------------------------------------------------------------------------------------------
// DrawText

namespace {

// One output line, with prefixes already removed. Ranges are half-open and count code points from
// the start of this line, not of the paragraph, so any change to text must also adjust them.
struct Line {
    std::u32string text;
    std::vector<std::pair<int, int>> underlines;  // mnemonic ranges in text
};

// Removes "&" prefixes; returns the positions (in the result) of the characters they mark.
std::u32string StripPrefixes(const std::u32string& s, std::vector<int>& marks) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A doubled "&" yields one unmarked "&", and a lone one at the very end vanishes.
        // Otherwise the mark is the current output length, which is where the next character will
        // land: "&File && E&xit" gives "File & Exit" with marks 0 and 8.
        if (s[i] == U'&') {
            if (i + 1 < s.size() && s[i + 1] == U'&') {
                out.push_back(U'&');
                ++i;
                continue;
            }
            if (i + 1 < s.size()) marks.push_back(static_cast<int>(out.size()));
            continue;
        }
        out.push_back(s[i]);
    }
    return out;
}

// A tab moves to the next multiple of tabWidth: with 40, both 0 and 25 go to 40, and 40 goes to
// 80. With tabWidth 0 a tab is measured like any other glyph. DrawTextImpl repeats this arithmetic
// for its per-character advances, so the two must change together or alignment and drawing will
// disagree.
int Width(DCObj& dc, FontFace& f, const std::u32string& s, int tabWidth) {
    long long w = 0;
    for (char32_t c : s) {
        if (c == U'\t' && tabWidth > 0) {
            w = (w / tabWidth + 1) * tabWidth;
            continue;
        }
        w += f.Get(c).advance + dc.st.charExtra;
    }
    return ClampCoord(w);
}

bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t';
}

std::u32string Ellipsis() {
    return U"...";
}

// Shortens `s` to fit `width` with an ellipsis per the format.
std::u32string Shorten(DCObj& dc, FontFace& f, const std::u32string& s, int width, UINT format,
                       int tabWidth) {
    // Text that fits comes back unchanged, and the caller detects shortening by comparing.
    // Otherwise the path form is tried first, then whole words, then a cut at any character.
    if (Width(dc, f, s, tabWidth) <= width) return s;
    auto fits = [&](const std::u32string& t) { return Width(dc, f, t, tabWidth) <= width; };
    if (format & DT_PATH_ELLIPSIS) {
        // The path form keeps everything from the last separator on and cuts the text before it,
        // longest head first, as in "C:\di...\file.txt". Without a separator, or with one only at
        // index 0, the later forms apply.
        std::size_t slash = s.find_last_of(U"\\/");
        if (slash != std::u32string::npos && slash > 0) {
            std::u32string tail = s.substr(slash);
            for (std::size_t k = slash; k-- > 0;) {
                std::u32string t = s.substr(0, k) + Ellipsis() + tail;
                if (fits(t)) return t;
            }
            std::u32string t = Ellipsis() + tail;
            if (fits(t)) return t;
            // Not even the last part fits: cut it at its end as well.
            for (std::size_t k = tail.size(); k-- > 0;) {
                std::u32string e = Ellipsis() + tail.substr(0, k) + Ellipsis();
                if (fits(e)) return e;
            }
            return Ellipsis();
        }
    }
    if (format & DT_WORD_ELLIPSIS) {
        // Drop whole words from the end.
        std::u32string t = s;
        while (!t.empty()) {
            // Each round cuts at the last blank, so "one two three" tries "one two..." and then
            // "one...". Once a single word is left, the loop ends and the character cut below
            // starts again from the full text.
            std::size_t sp = t.find_last_of(U" \t");
            if (sp == std::u32string::npos) break;
            t.erase(sp);
            while (!t.empty() && IsSpace(t.back())) t.pop_back();
            if (fits(t + Ellipsis())) return t + Ellipsis();
        }
    }
    if (tabWidth == 0) {
        // Without tabs widths add up: the longest prefix that leaves room for the ellipsis.
        long long room = static_cast<long long>(width) - Width(dc, f, Ellipsis(), 0);
        // One pass is enough here, with no need to remeasure every prefix. With a width of 100, an
        // ellipsis of 12 and characters of 10, room is 88 and eight characters stay.
        long long used = 0;
        std::size_t k = 0;
        while (k < s.size()) {
            long long next = used + f.Get(s[k]).advance + dc.st.charExtra;
            if (next > room) break;
            used = next;
            ++k;
        }
        // Not even the dots fit, so the line becomes empty.
        if (room < 0) return std::u32string{};
        return s.substr(0, k) + Ellipsis();
    }
    // A tab's width depends on where it starts, so each prefix is measured afresh, longest first.
    for (std::size_t k = s.size(); k-- > 0;) {
        std::u32string t = s.substr(0, k);
        if (fits(t + Ellipsis())) return t + Ellipsis();
    }
    return fits(Ellipsis()) ? Ellipsis() : std::u32string{};
}

}  // namespace

// Works in stages: decode, split into paragraphs, strip prefixes and break lines, shorten,
// measure, then either report the size or draw. Each stage uses the text the previous one left, so
// widths are taken only after the ellipses are in. Returns 0 when the DC, rectangle, font or face
// is missing.
int DrawTextImpl(HDC hdc, char* writable, const char* text, int count, RECT* callerRect, UINT format) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    // Null text is accepted only with a count of 0.
    if (!dc || !callerRect || (!text && count != 0)) return 0;
    // All layout uses this clamped copy; the caller's rectangle is written only for DT_CALCRECT.
    RECT clamped{ClampCoord(callerRect->left), ClampCoord(callerRect->top), ClampCoord(callerRect->right),
                 ClampCoord(callerRect->bottom)};
    RECT* rc = &clamped;
    if (!dc->st.font) return 0;
    auto facePtr = ResolveFace(*dc->st.font);
    if (!facePtr) return 0;
    FontFace& f = *facePtr;
    std::size_t bytes = TextLength(text, count);
    std::u32string all = DecodeUtf8(text ? text : "", bytes);
    bool single = (format & DT_SINGLELINE) != 0;
    bool prefixes = !(format & DT_NOPREFIX);
    int tabChars = (format & DT_TABSTOP) ? static_cast<int>((format >> 8) & 0xFF) : 8;
    if (tabChars <= 0) tabChars = 8;
    // Zero means tabs are not expanded, and later code tests for that. The minimum of one pixel
    // per character keeps the divisions by tabWidth valid.
    int tabWidth = (format & DT_EXPANDTABS) ? tabChars * std::max(1, f.aveWidth) : 0;
    // The tab count shares its bits with flags tested below: a count of 4 is 0x0400, the same bit
    // as DT_CALCRECT.
    if (format & DT_TABSTOP) format &= ~0xFF00u;
    int rcWidth = rc->right - rc->left;  // both clamped: no overflow
    int lineHeight = f.height + ((format & DT_EXTERNALLEADING) ? f.externalLeading : 0);

    // Split into paragraphs.
    std::vector<std::u32string> paras;
    {
        std::u32string cur;
        for (std::size_t i = 0; i < all.size(); ++i) {
            char32_t c = all[i];
            if (c == U'\r' || c == U'\n') {
                // Single-line text drops line breaks without putting a space in their place:
                // "a\nb" becomes "ab".
                if (single) continue;
                paras.push_back(cur);
                cur.clear();
                if (c == U'\r' && i + 1 < all.size() && all[i + 1] == U'\n') ++i;
                continue;
            }
            cur.push_back(c);
        }
        // Pushed even when empty, so there is at least one line, and text ending in a break gets
        // an empty last line.
        paras.push_back(cur);
    }

    // Mnemonics and word breaking.
    std::vector<Line> lines;
    for (const std::u32string& p : paras) {
        std::vector<int> marks;
        std::u32string t = prefixes ? StripPrefixes(p, marks) : p;
        // Marks count from the start of the paragraph; they are shifted to the line, and those
        // outside it are left out.
        auto addLine = [&](std::size_t from, std::size_t to) {
            Line l;
            l.text = t.substr(from, to - from);
            for (int m : marks) {
                if (m >= static_cast<int>(from) && m < static_cast<int>(to))
                    l.underlines.push_back({m - static_cast<int>(from), m - static_cast<int>(from) + 1});
            }
            lines.push_back(std::move(l));
        };
        if (single || !(format & DT_WORDBREAK)) {
            addLine(0, t.size());
            continue;
        }
        std::size_t start = 0;
        while (true) {
            // Longest run of whole words from `start` that fits; the first word always stands.
            std::size_t pos = start, lastFit = std::u32string::npos;
            while (pos < t.size()) {
                std::size_t wordEnd = pos;
                while (wordEnd < t.size() && IsSpace(t[wordEnd])) ++wordEnd;
                while (wordEnd < t.size() && !IsSpace(t[wordEnd])) ++wordEnd;
                // Measured from the line start without trailing blanks, so blanks at a break never
                // push a word to the next line.
                std::u32string cand = t.substr(start, wordEnd - start);
                while (!cand.empty() && IsSpace(cand.back())) cand.pop_back();
                // The first word is taken without a width check, so every round moves forward and
                // an overlong word sticks out instead of being split. With width 50 and characters
                // of 10, "aaa bbb" measures 70, so the line ends after "aaa".
                if (lastFit != std::u32string::npos && Width(*dc, f, cand, tabWidth) > rcWidth) break;
                lastFit = wordEnd;
                pos = wordEnd;
            }
            // Reached only for an empty paragraph, which still yields an empty line.
            if (lastFit == std::u32string::npos) lastFit = t.size();
            std::size_t lineEnd = lastFit;
            std::size_t trimmed = lineEnd;
            while (trimmed > start && IsSpace(t[trimmed - 1])) --trimmed;
            addLine(start, trimmed);
            // Blanks at the break belong to neither line, and blanks at the paragraph's end do not
            // start another one.
            std::size_t next = lineEnd;
            while (next < t.size() && IsSpace(t[next])) ++next;
            if (next >= t.size()) break;
            start = next;
        }
    }

    // Ellipses.
    bool shortened = false;
    if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
        for (Line& l : lines) {
            std::u32string s = Shorten(*dc, f, l.text, rcWidth, format, tabWidth);
            if (s != l.text) {
                shortened = true;
                // Keep mnemonic marks that still point at the same characters.
                std::size_t keep = 0;
                while (keep < s.size() && keep < l.text.size() && s[keep] == l.text[keep]) ++keep;
                // `keep` is the length of the common prefix. Marks beyond it are dropped,
                // including those in the tail of a path, whose characters have moved.
                std::vector<std::pair<int, int>> u;
                for (auto r : l.underlines)
                    if (r.second <= static_cast<int>(keep)) u.push_back(r);
                l.underlines = u;
                l.text = s;
            }
        }
    }
    if (shortened && (format & DT_MODIFYSTRING) && writable && lines.size() == 1) {
        std::string out = EncodeUtf8(lines[0].text);
        // The caller's buffer must hold the source length plus 4 bytes. The result can be longer
        // than the source, as when "WW" becomes "W...", so it is cut to leave one byte for the
        // terminator.
        std::size_t room = bytes + 4;
        std::size_t n = std::min(out.size(), room - 1);
        std::memcpy(writable, out.data(), n);
        writable[n] = 0;
    }

    int maxWidth = 0;
    std::vector<int> widths;
    for (const Line& l : lines) {
        widths.push_back(Width(*dc, f, l.text, tabWidth));
        maxWidth = std::max(maxWidth, widths.back());
    }
    int total = ClampCoord(static_cast<long long>(lineHeight) * static_cast<long long>(lines.size()));
    // Measures only: right and bottom are set from the longest line and the total height, and
    // nothing is drawn.
    if (format & DT_CALCRECT) {
        callerRect->right = ClampCoord(static_cast<long long>(rc->left) + maxWidth);
        callerRect->bottom = ClampCoord(static_cast<long long>(rc->top) + total);
        callerRect->left = rc->left;
        callerRect->top = rc->top;
        return total;
    }
    long long y = rc->top;
    // Vertical alignment applies to single-line text only. A rectangle from 10 to 30 with a line
    // height of 13 starts centred text at 13.
    if (single) {
        if (format & DT_VCENTER)
            y = rc->top + (rc->bottom - rc->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rc->bottom - lineHeight;
    }
    RegionData clip = dc->Clip();
    // DT_NOCLIP lifts only the limit to the rectangle; the DC's own clip still applies.
    if (!(format & DT_NOCLIP)) clip = clip.Intersect(RegionData::FromRect(dc->ToSurface(*rc)));
    bool drawText = !(format & DT_PREFIXONLY);
    bool drawMarks = !(format & DT_HIDEPREFIX);
    // The loop advances y, but the return value needs the starting position.
    long long firstY = y;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        int x = rc->left;
        if (format & DT_CENTER)
            x = rc->left + (rcWidth - widths[i]) / 2;
        else if (format & DT_RIGHT)
            x = rc->right - widths[i];
        // Tabs: per-character advances.
        std::vector<int> adv;
        const int* advPtr = nullptr;
        if (tabWidth > 0) {
            // Tab stops count from the left end of the line itself, even when it is centred or
            // right-aligned.
            int pos = 0;
            for (char32_t c : l.text) {
                int next =
                    c == U'\t' ? (pos / tabWidth + 1) * tabWidth : pos + f.Get(c).advance + dc->st.charExtra;
                adv.push_back(next - pos);
                pos = next;
            }
            advPtr = adv.data();
        }
        // Tabs become blanks one for one, so the advances and underline ranges still match by
        // index.
        std::u32string shown = l.text;
        if (tabWidth > 0)
            for (char32_t& c : shown)
                if (c == U'\t') c = U' ';
        // With DT_NOCLIP, lines below the rectangle may be visible, so the loop must not stop
        // early.
        if (y > rc->bottom + static_cast<long long>(lineHeight) && !(format & DT_NOCLIP))
            break;  // below the rectangle
        DrawRun(*dc, f, dc->SX(x), dc->SY(ClampCoord(y)), shown, advPtr, clip,
                drawMarks ? &l.underlines : nullptr, drawText, TA_LEFT | TA_TOP);
        y += lineHeight;
    }
    // For centred or bottom-aligned single lines the result is the distance from the rectangle's
    // top to the text's bottom: in the example above, 3 + 13 = 16.
    return single && (format & (DT_VCENTER | DT_BOTTOM)) ? ClampCoord(firstY - rc->top + total) : total;
}

}  // namespace win::gdi

namespace win {

// Passes no writable buffer, so DT_MODIFYSTRING has no effect here.
int DrawText(HDC dc, LPCSTR text, int count, RECT* rc, UINT format) {
    return gdi::DrawTextImpl(dc, nullptr, text, count, rc, format);
}

// The same buffer serves as source and target; it is fully decoded before anything is written
// back.
int DrawTextEx(HDC dc, LPSTR text, int count, RECT* rc, UINT format, void* params) {
    return gdi::DrawTextImpl(dc, text, text, count, rc, format);
}

}  // namespace win
