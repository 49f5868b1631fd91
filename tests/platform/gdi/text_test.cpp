// Fonts and text: mapping, metrics, extents against drawn ink, DrawText layout, rotation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gdi/gdi.h"
#include "tests/platform/gdi/canvas.h"

using namespace win;
using gditest::Canvas;

namespace {

// Draws text on canvases and holds the pixels that appear against the numbers that the metric,
// extent and layout calls report. The fixture creates fonts, a test selects one into a canvas and
// sets mode, colours or alignment, and after drawing it reads back the ink box, single pixels or a
// count of pixels that differ from the background. The ink box takes the background colour as its
// argument, so that must be the colour the canvas was filled with. Font, mode, colours and
// alignment belong to the device context and stay in force for later draws in the same test.
constexpr std::uint32_t kWhite = 0x00FFFFFF;

// Owns the fonts of one test. Canvases are locals of the test body, so they go out of scope before
// this fixture's destructor deletes the fonts they had selected.
class Text : public ::testing::Test {
protected:
    // A negative height asks for a character height and a positive one for a cell height.
    // Escapement counts tenths of a degree counter-clockwise, so 900 is a quarter turn.
    HFONT MakeFont(int height, const char* face = "Tahoma", LONG weight = FW_NORMAL, LONG escapement = 0) {
        // Escapement is passed twice because the second value is the orientation of the single
        // characters; with both equal the glyphs turn together with the line.
        HFONT f =
            CreateFont(height, 0, escapement, escapement, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
        fonts_.push_back(f);
        return f;
    }
    // Runs after a failed ASSERT too, since that merely returns from the test body, so fonts are
    // released on that path as well.
    ~Text() override {
        for (HFONT f : fonts_) DeleteObject(f);
    }
    // Handles still to be deleted. Tests that call CreateFont or CreateFontIndirect themselves
    // must push their handle here, or it leaks.
    std::vector<HFONT> fonts_;
};

}  // namespace

// Separates two answers about one font: the family that really supplies the glyphs, and the face
// name the caller asked for, which GetTextFace keeps reporting after the mapping.
TEST_F(Text, FaceNamesMapToInstalledFamilies) {
    struct Case {
        const char* face;
        const char* family;
    };
    for (Case k : {Case{"Tahoma", "Liberation Sans"}, Case{"MS Sans Serif", "Liberation Sans"},
                   Case{"Segoe UI", "Liberation Sans"}, Case{"Arial", "Liberation Sans"},
                   Case{"Courier New", "Liberation Mono"}, Case{"Times New Roman", "Liberation Serif"},
                   Case{"Verdana", "DejaVu Sans"}}) {
        char name[64] = {};
        // Stops the test when no family comes back, as the comparison that follows would otherwise
        // only see the zeroed buffer.
        ASSERT_GT(GetMappedFontFamily(MakeFont(-11, k.face), sizeof name, name), 0) << k.face;
        EXPECT_STREQ(name, k.family) << k.face;
    }
    Canvas c(4, 4);
    HGDIOBJ old = SelectObject(c.dc(), MakeFont(-11, "Tahoma"));
    char face[LF_FACESIZE];
    // The returned length includes the terminator: six letters of "Tahoma" plus one.
    EXPECT_EQ(GetTextFace(c.dc(), sizeof face, face), 7);
    EXPECT_STREQ(face, "Tahoma");
    SelectObject(c.dc(), old);
}

// Compares the two meanings of the height sign at the same number, then shows that weight and
// pitch reach both the metrics and the measured widths.
TEST_F(Text, HeightsSelectCharacterOrCellSize) {
    Canvas c(4, 4);
    TEXTMETRIC em{}, cell{};
    SelectObject(c.dc(), MakeFont(-20));
    ASSERT_TRUE(GetTextMetrics(c.dc(), &em));
    // The cell is the character height plus internal leading, so taking the leading away must give
    // back exactly the 20 that was asked for.
    EXPECT_EQ(em.tmHeight - em.tmInternalLeading, 20);
    EXPECT_EQ(em.tmHeight, em.tmAscent + em.tmDescent);
    SelectObject(c.dc(), MakeFont(20));
    ASSERT_TRUE(GetTextMetrics(c.dc(), &cell));
    // A cell height has to be turned into a character size first, and rounding there may cost a
    // pixel either way.
    EXPECT_NEAR(cell.tmHeight, 20, 1);
    // At -20 the leading comes on top of the 20 pixels, while at +20 it has to fit inside them, so
    // the second font is the smaller one.
    EXPECT_LT(cell.tmHeight, em.tmHeight);
    TEXTMETRIC bold{};
    SelectObject(c.dc(), MakeFont(-20, "Tahoma", FW_BOLD));
    GetTextMetrics(c.dc(), &bold);
    EXPECT_EQ(bold.tmWeight, FW_BOLD);
    EXPECT_GT(bold.tmAveCharWidth, 0);
    SIZE sn, sb;
    SelectObject(c.dc(), MakeFont(-20));
    // A count of -1 measures up to the terminator.
    GetTextExtentPoint32(c.dc(), "Bold text", -1, &sn);
    SelectObject(c.dc(), MakeFont(-20, "Tahoma", FW_BOLD));
    GetTextExtentPoint32(c.dc(), "Bold text", -1, &sb);
    EXPECT_GT(sb.cx, sn.cx);
    // Monospace: every character has the same width.
    SelectObject(c.dc(), MakeFont(-13, "Courier New"));
    INT w[3];
    // The range includes both ends, so 'i' to 'k' fills three entries; w[0] belongs to 'i' and
    // w[2] to 'k'.
    ASSERT_TRUE(GetCharWidth32(c.dc(), 'i', 'k', w));
    EXPECT_EQ(w[0], w[2]);
    TEXTMETRIC mono{};
    GetTextMetrics(c.dc(), &mono);
    // The flag's sense is the reverse of its name: TMPF_FIXED_PITCH is set for variable-pitch
    // fonts, so a monospace face must have it clear.
    EXPECT_EQ(mono.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
}

// Measures a string, draws it and checks that the ink stays in the measured cell; a second canvas
// with an opaque background then shows the cell itself.
TEST_F(Text, ExtentsMatchWhatIsDrawn) {
    for (const char* s : {"Hello, World", "Привет, мир", "MMMMiiii", "x"}) {
        Canvas c(300, 40, kWhite);
        SelectObject(c.dc(), MakeFont(-16));
        // Leaves only glyph pixels on the canvas. An opaque cell would always match the extent and
        // hide glyphs that stick out of it.
        SetBkMode(c.dc(), TRANSPARENT);
        SIZE sz{};
        ASSERT_TRUE(GetTextExtentPoint32(c.dc(), s, -1, &sz));
        TEXTMETRIC tm{};
        GetTextMetrics(c.dc(), &tm);
        EXPECT_EQ(sz.cy, tm.tmHeight);
        // The count is in bytes, not characters: "Привет, мир" has 11 characters but 20 bytes in
        // UTF-8.
        TextOut(c.dc(), 10, 5, s, static_cast<int>(std::strlen(s)));
        RECT ink = c.InkBox(kWhite);
        // Blank output would leave an empty box, and bounds checked against that would say nothing
        // about the text.
        ASSERT_NE(ink, RECT{}) << s;
        // Ink sits within the cell (a pixel of slack for side bearings).
        EXPECT_GE(ink.left, 10 - 1) << s;
        EXPECT_LE(ink.right, 10 + sz.cx + 1) << s;
        EXPECT_GE(ink.top, 5) << s;
        EXPECT_LE(ink.bottom, 5 + sz.cy) << s;
        // A lower bound, so that text which loses a good part of its letters cannot pass merely by
        // staying inside the cell.
        EXPECT_GT(ink.right - ink.left, sz.cx / 2) << s;
        // With an opaque background the whole cell is painted.
        Canvas o(300, 40, 0x00123456);
        SelectObject(o.dc(), MakeFont(-16));
        // The cell is white and the text black, and both differ from the canvas colour 0x00123456,
        // so the ink box covers the whole cell.
        SetBkColor(o.dc(), RGB(255, 255, 255));
        // No background mode is set on this canvas, so the device context's default, opaque,
        // applies.
        TextOut(o.dc(), 10, 5, s, -1);
        EXPECT_EQ(o.InkBox(0x00123456), (RECT{10, 5, 10 + sz.cx, 5 + sz.cy})) << s;
    }
    // Partial extents and fitting.
    Canvas c(4, 4);
    SelectObject(c.dc(), MakeFont(-12));
    INT fit = 0, dx[5];
    SIZE all{}, part{};
    GetTextExtentPoint32(c.dc(), "abcde", 5, &all);
    GetTextExtentPoint32(c.dc(), "abc", 3, &part);
    // The limit is exactly the width of "abc", which must still count as fitting: the limit itself
    // is allowed.
    ASSERT_TRUE(GetTextExtentExPoint(c.dc(), "abcde", 5, part.cx, &fit, dx, &all));
    EXPECT_EQ(fit, 3);
    // dx holds running widths from the start of the string, so entry 2 is the end of the third
    // character.
    EXPECT_EQ(dx[2], part.cx);
    // The widths go on past the fitting part: entry 4 is filled although only three characters
    // fit.
    EXPECT_EQ(dx[4], all.cx);
}

TEST_F(Text, AlignmentAndCurrentPosition) {
    Canvas c(200, 60, kWhite);
    SelectObject(c.dc(), MakeFont(-14));
    // Black background and black text make the cell one solid block, so the ink box gives the
    // layout cell to the pixel.
    SetBkColor(c.dc(), RGB(0, 0, 0));
    SIZE sz;
    GetTextExtentPoint32(c.dc(), "Align", 5, &sz);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc(), &tm);
    SetTextAlign(c.dc(), TA_RIGHT | TA_BASELINE);
    TextOut(c.dc(), 150, 40, "Align", 5);
    // The point (150, 40) is the right end of the baseline. The cell's top lies one ascent above
    // it, and its bottom a full cell height below that top.
    EXPECT_EQ(c.InkBox(kWhite), (RECT{150 - sz.cx, 40 - tm.tmAscent, 150, 40 - tm.tmAscent + tm.tmHeight}));
    c.Fill(kWhite);
    // Also puts the alignment back to left and top, because those two flags are zero and
    // SetTextAlign replaces the whole setting.
    SetTextAlign(c.dc(), TA_UPDATECP);
    MoveToEx(c.dc(), 5, 5, nullptr);
    // The coordinates are ignored in this mode. Text starts at the current position and moves it
    // right by its width, so the second call continues where the first ended.
    TextOut(c.dc(), 0, 0, "Align", 5);
    TextOut(c.dc(), 0, 0, "Align", 5);
    POINT cp;
    GetCurrentPositionEx(c.dc(), &cp);
    // Starting from x = 5, two strings of width sz.cx end at 5 + 2 * sz.cx; y does not move.
    EXPECT_EQ(cp, (POINT{5 + 2 * sz.cx, 5}));
    EXPECT_EQ(c.InkBox(kWhite), (RECT{5, 5, 5 + 2 * sz.cx, 5 + tm.tmHeight}));
}

TEST_F(Text, ExtTextOutOpaqueAndClipped) {
    Canvas c(100, 30, kWhite);
    SelectObject(c.dc(), MakeFont(-20));
    // Transparent mode governs the text cell only; ETO_OPAQUE still fills the rectangle.
    SetBkMode(c.dc(), TRANSPARENT);
    SetBkColor(c.dc(), RGB(0, 0, 255));
    RECT r{10, 5, 30, 25};
    // Seven wide letters starting at x = 12 run well past the right edge at 30, so without
    // ETO_CLIPPED the ink box would be wider than r.
    ExtTextOut(c.dc(), 12, 5, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWWWWW", 7, nullptr);
    EXPECT_EQ(c.InkBox(kWhite), r);
    // This pixel lies left of the text start, so it shows the fill. Blue is the high byte in RGB()
    // but the low byte in a canvas pixel, hence 0x000000FF.
    EXPECT_EQ(c.at(10, 5), 0x000000FFu);
}

TEST_F(Text, RotatedTextTurnsTheInkBox) {
    struct Case {
        LONG esc;
    };
    Canvas flat(200, 200, kWhite);
    SelectObject(flat.dc(), MakeFont(-16));
    SetBkMode(flat.dc(), TRANSPARENT);
    TextOut(flat.dc(), 100, 100, "Rotate", 6);
    RECT f = flat.InkBox(kWhite);
    // Size of the unrotated ink. A half turn must keep it and a quarter turn must swap width and
    // height, exactly and without tolerance.
    int fw = f.right - f.left, fh = f.bottom - f.top;
    for (LONG esc : {900, 1800, 2700}) {
        Canvas c(200, 200, kWhite);
        SelectObject(c.dc(), MakeFont(-16, "Tahoma", FW_NORMAL, esc));
        SetBkMode(c.dc(), TRANSPARENT);
        TextOut(c.dc(), 100, 100, "Rotate", 6);
        RECT r = c.InkBox(kWhite);
        int w = r.right - r.left, h = r.bottom - r.top;
        if (esc == 1800) {
            EXPECT_EQ(w, fw);
            EXPECT_EQ(h, fh);
            EXPECT_LE(r.right, 100);  // runs to the left of the reference point
            EXPECT_LE(r.bottom, 100);
        } else {
            EXPECT_EQ(w, fh) << esc;
            EXPECT_EQ(h, fw) << esc;
            // The text turns about its reference point (100, 100), so the side on which the ink
            // lies tells 900 from 2700; their sizes alone are equal.
            if (esc == 900)
                EXPECT_LE(r.bottom, 100);  // runs upwards
            else
                EXPECT_GE(r.top, 100);
        }
    }
}

TEST_F(Text, NegativeAndFullTurnEscapementsMatchTheirQuarterTurns) {
    struct Case {
        LONG esc, same;
    };
    // Creates its font directly because MakeFont has no underline argument. The capture also
    // brings in the fixture, whose list then owns the font.
    auto draw = [&](Canvas& c, LONG esc, BYTE underline) {
        HFONT f =
            CreateFont(-15, 0, esc, esc, FW_NORMAL, 0, underline, 0, RUSSIAN_CHARSET, 0, 0, 0, 0, "Tahoma");
        fonts_.push_back(f);
        SelectObject(c.dc(), f);
        SetBkMode(c.dc(), TRANSPARENT);
        TextOut(c.dc(), 60, 60, "Уровень", -1);
    };
    // The pairs differ by full turns of 3600: -900 + 3600 = 2700, 4500 - 3600 = 900, and 3600
    // itself is no turn at all.
    for (Case k : {Case{-900, 2700}, Case{-2700, 900}, Case{-1800, 1800}, Case{4500, 900}, Case{3600, 0}}) {
        Canvas a(120, 120, kWhite), b(120, 120, kWhite);
        draw(a, k.esc, 0);
        draw(b, k.same, 0);
        // Two blank canvases would compare equal, so some ink is required first.
        EXPECT_GT(a.CountNot(kWhite), 20) << k.esc;
        // ASSERT ends the test at the first different pixel instead of reporting up to 14400 of
        // them.
        for (int i = 0; i < 120 * 120; ++i) ASSERT_EQ(a.data()[i], b.data()[i]) << k.esc << " pixel " << i;
    }
    // Extents do not turn with the text; the underline runs along the turned baseline.
    Canvas plain(120, 120, kWhite), under(120, 120, kWhite);
    draw(plain, 900, 0);
    draw(under, 900, 1);
    SIZE sz{};
    ASSERT_TRUE(GetTextExtentPoint32(under.dc(), "Уровень", -1, &sz));
    TEXTMETRIC tm{};
    GetTextMetrics(under.dc(), &tm);
    EXPECT_EQ(sz.cy, tm.tmHeight);
    EXPECT_GT(sz.cx, sz.cy);
    // Starts inside out, with left and top at the canvas size and right and bottom at zero, so the
    // first differing pixel sets all four sides.
    RECT diff{120, 120, 0, 0};
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            if (plain.at(x, y) != under.at(x, y)) {
                diff.left = std::min<LONG>(diff.left, x);
                diff.top = std::min<LONG>(diff.top, y);
                // One is added because the right and bottom sides are exclusive, as in other
                // rectangles.
                diff.right = std::max<LONG>(diff.right, x + 1);
                diff.bottom = std::max<LONG>(diff.bottom, y + 1);
            }
    EXPECT_EQ(diff.bottom, 60);                // from the reference point upwards
    EXPECT_EQ(diff.bottom - diff.top, sz.cx);  // as long as the text
    EXPECT_LE(diff.right - diff.left, 3);      // a thin line
    // After a quarter turn the cell's downward direction points right, so distance below the cell
    // top is measured from x = 60 towards larger x.
    EXPECT_GT(diff.left, 60);                  // below the baseline, which lies to the right
    EXPECT_LE(diff.right, 60 + tm.tmHeight);
}

TEST_F(Text, StyleLinesLieInTheCellAndSpanTheText) {
    // Underline and strike-out are full-width lines of the text's extent: underline below the
    // baseline, strike-out above it. Character widths add up to the extent.
    struct Case {
        BYTE underline, strikeOut;
    };
    const char* s = "Давление Hg";
    Canvas plain(200, 40, kWhite);
    SelectObject(plain.dc(), MakeFont(-18));
    SetBkMode(plain.dc(), TRANSPARENT);
    TextOut(plain.dc(), 10, 5, s, -1);
    SIZE sz{};
    GetTextExtentPoint32(plain.dc(), s, -1, &sz);
    TEXTMETRIC tm{};
    GetTextMetrics(plain.dc(), &tm);
    // The same text as s, one element per character, because GetCharWidth32 is asked by code point
    // while s holds UTF-8 bytes.
    std::u32string cps = U"Давление Hg";
    int sum = 0;
    for (char32_t c : cps) {
        INT w = 0;
        ASSERT_TRUE(GetCharWidth32(plain.dc(), static_cast<UINT>(c), static_cast<UINT>(c), &w));
        sum += w;
    }
    // Exact equality requires whole-pixel advances with no kerning between neighbours.
    EXPECT_EQ(sum, sz.cx);
    // The text is drawn at y = 5, so this is the first row below the baseline.
    const int baseline = 5 + tm.tmAscent;
    for (Case k : {Case{1, 0}, Case{0, 1}}) {
        HFONT f = CreateFont(-18, 0, 0, 0, FW_NORMAL, 0, k.underline, k.strikeOut, RUSSIAN_CHARSET, 0, 0, 0,
                             0, "Tahoma");
        fonts_.push_back(f);
        Canvas c(200, 40, kWhite);
        SelectObject(c.dc(), f);
        SetBkMode(c.dc(), TRANSPARENT);
        TextOut(c.dc(), 10, 5, s, -1);
        TEXTMETRIC styled{};
        GetTextMetrics(c.dc(), &styled);
        EXPECT_EQ(styled.tmUnderlined, k.underline);
        EXPECT_EQ(styled.tmStruckOut, k.strikeOut);
        // Rows that became solid text colour over the whole extent.
        std::vector<int> lineRows;
        for (int y = 0; y < 40; ++y) {
            bool full = true;
            // Stops at the first pixel that is not black, the default text colour, so one gap
            // rules the row out.
            for (int x = 10; x < 10 + sz.cx && full; ++x) full = c.at(x, y) == 0u;
            bool grew = false;
            // The row must also differ from the plain drawing, so a row that was already black
            // there is not taken for a style line.
            for (int x = 0; x < 200 && !grew; ++x) grew = c.at(x, y) != plain.at(x, y);
            // Rows are visited from top to bottom, so front() is the line's upper edge and back()
            // its lower one.
            if (full && grew) lineRows.push_back(y);
        }
        ASSERT_FALSE(lineRows.empty()) << int(k.underline);
        if (k.underline) {
            EXPECT_GE(lineRows.front(), baseline);
            EXPECT_LT(lineRows.back(), 5 + tm.tmHeight);
        } else {
            EXPECT_LT(lineRows.back(), baseline);
            EXPECT_GT(lineRows.front(), 5 + tm.tmInternalLeading);
        }
        // The first column past the extent must look as it does without the style.
        EXPECT_EQ(c.at(10 + sz.cx, lineRows.front()),
                  plain.at(10 + sz.cx, lineRows.front()));  // and no further
    }
    // DT_NOCLIP lets the text run past the rectangle; without it the rectangle clips.
    Canvas clipped(200, 40, kWhite), free(200, 40, kWhite);
    for (Canvas* c : {&clipped, &free}) {
        SelectObject(c->dc(), MakeFont(-18));
        SetBkMode(c->dc(), TRANSPARENT);
    }
    RECT narrow{10, 5, 40, 30};
    DrawText(clipped.dc(), s, -1, &narrow, DT_SINGLELINE);
    DrawText(free.dc(), s, -1, &narrow, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_LE(clipped.InkBox(kWhite).right, 40);
    EXPECT_GT(free.InkBox(kWhite).right, 40);
    // Right-to-left reading of text without right-to-left characters lays it out the same way.
    Canvas rtl(200, 40, kWhite);
    SelectObject(rtl.dc(), MakeFont(-18));
    SetBkMode(rtl.dc(), TRANSPARENT);
    DrawText(rtl.dc(), s, -1, &narrow, DT_SINGLELINE | DT_NOCLIP | DT_RTLREADING);
    // Compared with the unclipped drawing, whose flags differ only by DT_RTLREADING.
    for (int i = 0; i < 200 * 40; ++i) ASSERT_EQ(rtl.data()[i], free.data()[i]);
}

TEST_F(Text, DrawTextSingleLineAlignment) {
    Canvas c(200, 50, kWhite);
    SelectObject(c.dc(), MakeFont(-12));
    SetBkColor(c.dc(), RGB(0, 0, 0));  // opaque cell shows the layout box
    SIZE sz;
    GetTextExtentPoint32(c.dc(), "Centre", 6, &sz);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc(), &tm);
    RECT r{10, 0, 190, 50};
    int h = DrawText(c.dc(), "Centre", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    // The spare space is halved with integer division, so an odd pixel goes to the right or
    // bottom: a width of 37 gives left = 10 + 143 / 2 = 81.
    int left = 10 + (180 - sz.cx) / 2, top = (50 - tm.tmHeight) / 2;
    EXPECT_EQ(c.InkBox(kWhite), (RECT{left, top, left + sz.cx, top + tm.tmHeight}));
    // With DT_VCENTER the result runs from the rectangle's top to the bottom of the text, not just
    // the text height. For a height of 15 it is 17 + 15 = 32.
    EXPECT_EQ(h, top + tm.tmHeight);
    c.Fill(kWhite);
    DrawText(c.dc(), "Centre", -1, &r, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
    EXPECT_EQ(c.InkBox(kWhite), (RECT{190 - sz.cx, 50 - tm.tmHeight, 190, 50}));
    // DT_CALCRECT measures without drawing.
    c.Fill(kWhite);
    RECT calc{5, 5, 6, 6};
    EXPECT_EQ(DrawText(c.dc(), "Centre", -1, &calc, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
    // The top left corner stays and the other two sides move, here growing a rectangle of one
    // pixel to the text's size.
    EXPECT_EQ(calc, (RECT{5, 5, 5 + sz.cx, 5 + tm.tmHeight}));
    EXPECT_EQ(c.CountNot(kWhite), 0);
}

TEST_F(Text, DrawTextWordBreakingAndLines) {
    // The canvas only supplies a device context; the DrawText calls in this test measure and draw
    // nothing.
    Canvas c(4, 4);
    SelectObject(c.dc(), MakeFont(-12));
    TEXTMETRIC tm;
    GetTextMetrics(c.dc(), &tm);
    SIZE word;
    GetTextExtentPoint32(c.dc(), "word", 4, &word);
    SIZE two;
    GetTextExtentPoint32(c.dc(), "word word", 9, &two);
    // Room for two words per line: "word word word word word" -> 3 lines.
    RECT r{0, 0, two.cx + 2, 0};
    int h = DrawText(c.dc(), "word word word word word", -1, &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(h, 3 * tm.tmHeight);
    // The rectangle shrinks from two.cx + 2 to the widest line, and the space at the break is not
    // part of that line.
    EXPECT_EQ(r.right, two.cx);
    // Explicit line breaks, CR LF counted once.
    RECT l{0, 0, 500, 0};
    EXPECT_EQ(DrawText(c.dc(), "a\r\nb\nc", -1, &l, DT_CALCRECT), 3 * tm.tmHeight);
    // A word longer than the line stays whole on its own line.
    RECT n{0, 0, word.cx / 2, 0};
    EXPECT_EQ(DrawText(c.dc(), "word word", -1, &n, DT_WORDBREAK | DT_CALCRECT), 2 * tm.tmHeight);
    // Width is the one side that may grow here: from half a word to a whole one.
    EXPECT_EQ(n.right, word.cx);
    // Single line ignores the breaks.
    RECT s{0, 0, 500, 0};
    EXPECT_EQ(DrawText(c.dc(), "a\nb", -1, &s, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
    // External leading adds to each line.
    RECT e{0, 0, 500, 0};
    EXPECT_EQ(DrawText(c.dc(), "a\nb", -1, &e, DT_CALCRECT | DT_EXTERNALLEADING),
              2 * (tm.tmHeight + tm.tmExternalLeading));
    // Tabs expand to multiples of eight average characters.
    RECT t{0, 0, 500, 0};
    DrawText(c.dc(), "a\tb", -1, &t, DT_CALCRECT | DT_EXPANDTABS | DT_SINGLELINE);
    INT bw;
    GetCharWidth32(c.dc(), 'b', 'b', &bw);
    // "a" is narrower than the first tab stop, so "b" starts exactly at that stop and ends one
    // character width later.
    EXPECT_EQ(t.right, 8 * tm.tmAveCharWidth + bw);
}

TEST_F(Text, MnemonicsUnderlineTheMarkedCharacter) {
    // One text in four forms: no prefix, prefix with underline, prefix swallowed without
    // underline, and the underline alone.
    Canvas plain(200, 30, kWhite), marked(200, 30, kWhite), hidden(200, 30, kWhite), only(200, 30, kWhite);
    RECT r{0, 0, 200, 30};
    for (Canvas* c : {&plain, &marked, &hidden, &only}) {
        SelectObject(c->dc(), MakeFont(-14));
        SetBkMode(c->dc(), TRANSPARENT);
    }
    DrawText(plain.dc(), "File", -1, &r, DT_SINGLELINE);
    DrawText(marked.dc(), "&File", -1, &r, DT_SINGLELINE);
    DrawText(hidden.dc(), "&File", -1, &r, DT_SINGLELINE | DT_HIDEPREFIX);
    DrawText(only.dc(), "&File", -1, &r, DT_SINGLELINE | DT_PREFIXONLY);
    SIZE f;
    GetTextExtentPoint32(plain.dc(), "F", 1, &f);
    // The underline is the only difference, under "F".
    RECT diff{200, 30, 0, 0};
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x)
            if (plain.at(x, y) != marked.at(x, y)) {
                diff.left = std::min<LONG>(diff.left, x);
                diff.right = std::max<LONG>(diff.right, x + 1);
                diff.top = std::min<LONG>(diff.top, y);
                diff.bottom = std::max<LONG>(diff.bottom, y + 1);
            }
    // Without any differing pixel the box would still be inside out, left 200 and right 0, and the
    // bounds that follow could pass.
    ASSERT_LT(diff.left, diff.right);
    EXPECT_GE(diff.left, 0);
    EXPECT_LE(diff.right, f.cx);
    for (int i = 0; i < 200 * 30; ++i) ASSERT_EQ(hidden.data()[i], plain.data()[i]);
    // The lone underline must sit on the same row as the one found by comparing the two full
    // drawings.
    EXPECT_EQ(only.InkBox(kWhite).top, diff.top);
    EXPECT_LE(only.InkBox(kWhite).right, f.cx);
    // "&&" is a literal ampersand; DT_NOPREFIX keeps "&" as text.
    RECT a{0, 0, 500, 0}, b{0, 0, 500, 0};
    DrawText(plain.dc(), "a&&b", -1, &a, DT_CALCRECT | DT_SINGLELINE);
    DrawText(plain.dc(), "a&b", -1, &b, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // Both measure the text "a&b", one by folding the doubled sign and the other by leaving the
    // single one alone.
    EXPECT_EQ(a.right, b.right);
}

TEST_F(Text, EllipsesShortenToFit) {
    Canvas c(4, 4);
    SelectObject(c.dc(), MakeFont(-12));
    auto width = [&](const char* s) {
        SIZE sz;
        GetTextExtentPoint32(c.dc(), s, -1, &sz);
        return static_cast<int>(sz.cx);
    };
    struct Case {
        const char* text;
        UINT flag;
        const char* fitsAs;  // the shortened text for a rectangle exactly its width
    };
    // Shows where each flag cuts: the end form inside a word, the word form after a whole word,
    // and the path form in the middle, keeping the last component.
    const Case cases[] = {
        {"Channel temperature", DT_END_ELLIPSIS, "Channel tem..."},
        {"Channel temperature sensor", DT_WORD_ELLIPSIS, "Channel temperature..."},
        {"C:\\data\\settings\\channels.ini", DT_PATH_ELLIPSIS, "C:\\da...\\channels.ini"},
    };
    for (const Case& k : cases) {
        // The tightest rectangle for the expected result, so text that just fits must be accepted
        // and one more character would be too many.
        int w = width(k.fitsAs);
        char buf[128];
        // DT_MODIFYSTRING writes the shortened text back, so a writable copy is needed, with room
        // to spare for the dots.
        std::strcpy(buf, k.text);
        RECT r{0, 0, w, 20};
        DrawTextEx(c.dc(), buf, -1, &r, DT_SINGLELINE | DT_MODIFYSTRING | k.flag, nullptr);
        EXPECT_STREQ(buf, k.fitsAs) << k.text;
        RECT m{0, 0, w, 20};
        DrawText(c.dc(), k.text, -1, &m, DT_SINGLELINE | DT_CALCRECT | k.flag);
        // Measuring has to take the shortening into account instead of reporting the full text's
        // width.
        EXPECT_LE(m.right, w) << k.text;
    }
    // Text that fits is left alone.
    char buf[32] = "short";
    RECT r{0, 0, 500, 20};
    DrawTextEx(c.dc(), buf, -1, &r, DT_SINGLELINE | DT_MODIFYSTRING | DT_END_ELLIPSIS, nullptr);
    EXPECT_STREQ(buf, "short");
}

TEST_F(Text, SymbolFaceDrawsCaptionGlyphs) {
    Canvas c(20, 20, kWhite);
    SelectObject(c.dc(), MakeFont(-16, "Marlett"));
    SetBkMode(c.dc(), TRANSPARENT);
    TextOut(c.dc(), 2, 2, "r", 1);
    EXPECT_GT(c.CountNot(kWhite), 10);
    SIZE sz;
    GetTextExtentPoint32(c.dc(), "r", 1, &sz);
    // The glyph is as wide as the character height of 16, so a caption button can count on a
    // square.
    EXPECT_EQ(sz.cx, 16);
    RECT ink = c.InkBox(kWhite);
    EXPECT_GE(ink.left, 2);
    EXPECT_LE(ink.right, 18);
    // The system menu's symbols come from the other symbol face name with the same characters:
    // minimize, maximize, restore, close. They are glyphs, not the letters of a text face.
    for (const char* symbol : {"0", "1", "2", "r"}) {
        Canvas marlett(20, 20, kWhite), webdings(20, 20, kWhite), text(20, 20, kWhite);
        SelectObject(marlett.dc(), MakeFont(-13, "Marlett"));
        SelectObject(webdings.dc(), MakeFont(-13, "Webdings"));
        SelectObject(text.dc(), MakeFont(-13, "Tahoma"));
        for (Canvas* k : {&marlett, &webdings, &text}) {
            SetBkMode(k->dc(), TRANSPARENT);
            TextOut(k->dc(), 3, 3, symbol, 1);
        }
        // Blank glyphs in both symbol faces would also compare equal, so some ink is required.
        EXPECT_GT(webdings.CountNot(kWhite), 3) << symbol;
        bool same = true, likeText = true;
        for (int i = 0; i < 400; ++i) {
            same = same && webdings.data()[i] == marlett.data()[i];
            likeText = likeText && webdings.data()[i] == text.data()[i];
        }
        EXPECT_TRUE(same) << symbol;
        // Guards against both names falling back to an ordinary text face, which would satisfy the
        // equality check.
        EXPECT_FALSE(likeText) << symbol;
    }
}

TEST_F(Text, InvalidUtf8AndBadArgumentsAreHandled) {
    Canvas c(50, 20, kWhite);
    SelectObject(c.dc(), MakeFont(-12));
    // 0xC3 opens a two-byte sequence but no continuation byte follows, and 0xFF cannot occur in
    // UTF-8 at all. Valid letters on both sides show that decoding goes on.
    const char bad[] = {'a', static_cast<char>(0xC3), static_cast<char>(0xFF), 'b', 0};
    SIZE sz;
    EXPECT_TRUE(GetTextExtentPoint32(c.dc(), bad, -1, &sz));
    EXPECT_GT(sz.cx, 0);
    EXPECT_TRUE(TextOut(c.dc(), 0, 0, bad, 4));
    // A count shorter than the text stops in the middle of a character safely.
    EXPECT_TRUE(TextOut(c.dc(), 0, 0, "Я", 1));
    EXPECT_FALSE(GetTextExtentPoint32(c.dc(), nullptr, 3, &sz));
    RECT r{0, 0, 10, 10};
    // A missing device context or rectangle gives a height of zero, DrawText's failure value.
    EXPECT_EQ(DrawText(nullptr, "x", -1, &r, 0), 0);
    EXPECT_EQ(DrawText(c.dc(), "x", -1, nullptr, 0), 0);
}

TEST_F(Text, QualitySelectsGreyOrMonochromeGlyphs) {
    for (BYTE quality : {DEFAULT_QUALITY, NONANTIALIASED_QUALITY}) {
        LOGFONT lf{};
        lf.lfHeight = -15;
        lf.lfQuality = quality;
        std::strcpy(lf.lfFaceName, "Arial");
        HFONT f = CreateFontIndirect(&lf);
        fonts_.push_back(f);
        Canvas c(100, 30, kWhite);
        SelectObject(c.dc(), f);
        SetBkMode(c.dc(), TRANSPARENT);
        TextOut(c.dc(), 2, 2, "Wavy Oval", -1);
        int grey = 0;
        // Counts the blended edge pixels, those that are neither background nor the black text
        // colour.
        for (int i = 0; i < 100 * 30; ++i) grey += c.data()[i] != kWhite && c.data()[i] != 0;
        // Monochrome output must not hold a single blended pixel, while smoothed slanted and round
        // letters must produce plenty.
        if (quality == NONANTIALIASED_QUALITY)
            EXPECT_EQ(grey, 0);
        else
            EXPECT_GT(grey, 20);
    }
}

TEST_F(Text, CharactersMissingFromTheFaceComeFromAWideCoverageFace) {
    Canvas c(60, 30, kWhite);
    SelectObject(c.dc(), MakeFont(-16));
    SetBkMode(c.dc(), TRANSPARENT);
    const char* check = "\xE2\x9C\x93";  // U+2713 CHECK MARK, not in the sans face
    INT w = 0;
    // Asked by code point here and as UTF-8 bytes in the extent call; both must find the same
    // substitute glyph and agree on its width.
    ASSERT_TRUE(GetCharWidth32(c.dc(), 0x2713, 0x2713, &w));
    EXPECT_GT(w, 5);
    SIZE sz;
    GetTextExtentPoint32(c.dc(), check, -1, &sz);
    EXPECT_EQ(sz.cx, w);
    TextOut(c.dc(), 5, 5, check, -1);
    RECT ink = c.InkBox(kWhite);
    // Asks for a mark of some width, so blank space with a plausible advance is not enough.
    EXPECT_GT(ink.right - ink.left, 4);
    EXPECT_LE(ink.right, 5 + w + 1);
}
