// TCanvas on a bitmap: shapes, lines, text, copies and stretches probed pixel by pixel; the
// pen, brush and font; handles; change events; locking.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "framework/graphics/graphics.h"
#include "framework/rtl/typinfo.h"

namespace {

using namespace fw;

// A bitmap filled with one known colour, so that any pixel a test did not draw can be recognised.
// The brush keeps bg after construction; a test that fills without choosing a colour paints in bg.
struct Surface {
    TBitmap bmp;
    explicit Surface(int w = 20, int h = 20, TColor bg = clWhite) {
        bmp.SetPixelFormat(pf32bit);
        bmp.SetSize(w, h);
        bmp.Canvas()->Brush()->SetColor(bg);
        bmp.Canvas()->FillRect(Rect(0, 0, w, h));
    }
    TCanvas* c() { return bmp.Canvas(); }
    TColor at(int x, int y) { return bmp.Canvas()->Pixel(x, y); }
};

TEST(TCanvasTest, ShapesUseThePenForOutlinesAndTheBrushInside) {
    struct Case {
        const char* what;
        void (*draw)(TCanvas*);
        win::POINT outline, inside, outside;
    };
    // Right and bottom edges are exclusive: Rectangle(2, 2, 10, 8) covers columns 2 to 9, so x =
    // 10 is already outside. For the ellipse and the rounded rectangle the outside probe is the
    // corner of the bounding box, which the curve must leave untouched.
    const Case cases[] = {
        {"Rectangle", [](TCanvas* c) { c->Rectangle(2, 2, 10, 8); }, {2, 5}, {5, 5}, {10, 5}},
        {"Ellipse", [](TCanvas* c) { c->Ellipse(2, 2, 12, 12); }, {2, 7}, {7, 7}, {2, 2}},
        {"RoundRect", [](TCanvas* c) { c->RoundRect(2, 2, 14, 14, 6, 6); }, {8, 2}, {8, 8}, {2, 2}},
        {"Polygon",
         [](TCanvas* c) {
             c->Polygon({Point(2, 2), Point(12, 2), Point(12, 12), Point(2, 12)});
         },
         {7, 2},
         {7, 7},
         {14, 14}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each shape gets a new surface, so a probe cannot hit something an earlier case drew.
        Surface s;
        s.c()->Pen()->SetColor(clRed);
        s.c()->Brush()->SetColor(clBlue);
        k.draw(s.c());
        EXPECT_EQ(s.at(k.outline.x, k.outline.y), static_cast<TColor>(clRed));
        EXPECT_EQ(s.at(k.inside.x, k.inside.y), static_cast<TColor>(clBlue));
        EXPECT_EQ(s.at(k.outside.x, k.outside.y), static_cast<TColor>(clWhite));
    }
}

TEST(TCanvasTest, ClearBrushLeavesTheInsideAndLinesFollowThePenPosition) {
    Surface s;
    // With a clear brush the rectangle below is only an outline, and its middle keeps the white
    // background.
    s.c()->Brush()->SetStyle(bsClear);
    s.c()->Pen()->SetColor(clGreen);
    s.c()->Rectangle(2, 2, 10, 10);
    EXPECT_EQ(s.at(5, 5), static_cast<TColor>(clWhite));
    s.c()->MoveTo(0, 15);
    s.c()->LineTo(10, 15);
    EXPECT_EQ(s.at(0, 15), static_cast<TColor>(clGreen));
    EXPECT_EQ(s.at(9, 15), static_cast<TColor>(clGreen));
    EXPECT_EQ(s.at(10, 15), static_cast<TColor>(clWhite));  // the end point is not drawn
    // The pen position moves to the end point even though that pixel is left unpainted, so a
    // following LineTo would start by painting it.
    EXPECT_EQ(s.c()->PenPos(), Point(10, 15));
    s.c()->Polyline({Point(0, 18), Point(5, 18)});
    EXPECT_EQ(s.at(3, 18), static_cast<TColor>(clGreen));
    // Giving a clear brush a colour makes it solid again.
    s.c()->Brush()->SetColor(clYellow);
    EXPECT_EQ(s.c()->Brush()->Style(), bsSolid);
}

TEST(TCanvasTest, FillFrameAndPixels) {
    Surface s;
    s.c()->Brush()->SetColor(clNavy);
    // The frame is drawn with the brush, not the pen, and is one pixel wide: column 1 is navy
    // while (3, 3) inside stays white.
    s.c()->FrameRect(Rect(1, 1, 6, 6));
    EXPECT_EQ(s.at(1, 3), static_cast<TColor>(clNavy));
    EXPECT_EQ(s.at(3, 3), static_cast<TColor>(clWhite));
    s.c()->SetPixel(3, 3, clBtnFace);  // a system colour is drawn as its RGB value
    EXPECT_EQ(s.at(3, 3), ColorToRGB(clBtnFace));
    // Fills leave the alpha byte at 0 on 32-bit bitmaps.
    std::uint32_t raw;
    // Row 1 plus 4 bytes is pixel (1, 1), the corner of the frame. Pixels lie in memory as blue,
    // green, red, alpha, so navy reads back as 0x00000080, although the colour constant keeps blue
    // in its third byte. Copying the bytes avoids reading them through a pointer of another type.
    std::memcpy(&raw, static_cast<std::uint8_t*>(s.bmp.ScanLine(1)) + 4, 4);
    EXPECT_EQ(raw, 0x00000080u);
}

TEST(TCanvasTest, TextIsDrawnWhereItIsMeasured) {
    Surface s(120, 40);
    s.c()->Font()->SetName("Arial");
    s.c()->Font()->SetSize(14);
    s.c()->Font()->SetColor(clBlack);
    // A clear brush keeps the text background unpainted, so every pixel that is not white below
    // belongs to a glyph.
    s.c()->Brush()->SetStyle(bsClear);
    const win::SIZE ext = s.c()->TextExtent("Жук W");
    EXPECT_GT(ext.cx, 20);
    EXPECT_GT(ext.cy, 10);
    EXPECT_EQ(s.c()->TextWidth("Жук W"), ext.cx);
    EXPECT_EQ(s.c()->TextHeight("Жук W"), ext.cy);
    s.c()->TextOut(5, 5, "Жук W");
    int inside = 0, outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            if (s.at(x, y) == clWhite) continue;
            // The measured box is half open: it runs from 5 up to, but not including, 5 plus the
            // extent. Glyph pixels beyond it would mean that measuring and drawing disagree, for
            // example by using different fonts.
            const bool in = x >= 5 && x < 5 + ext.cx && y >= 5 && y < 5 + ext.cy;
            (in ? inside : outside)++;
        }
    // Requires a fair number of glyph pixels, since the check for stray ones would also pass if no
    // text were drawn at all.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(s.c()->PenPos().x, 5 + ext.cx);  // TextOut moves the pen past the text

    // TextRect clips to its rectangle and fills it with a solid brush.
    Surface t(120, 40);
    t.c()->Brush()->SetColor(clYellow);
    // The text starts at (0, 0), above and to the left of the rectangle, and is a long row of wide
    // letters. The probes at rows 5 and 25 and columns 5 and 35 look on all four sides for
    // anything that escaped the clipping.
    t.c()->TextRect(Rect(10, 10, 30, 20), 0, 0, "WWWWWWWWWW");
    EXPECT_NE(t.at(29, 19), static_cast<TColor>(clWhite));  // the rectangle is filled (text or brush)
    for (int x = 0; x < 120; ++x) {
        EXPECT_EQ(t.at(x, 5), static_cast<TColor>(clWhite));
        EXPECT_EQ(t.at(x, 25), static_cast<TColor>(clWhite));
    }
    EXPECT_EQ(t.at(5, 15), static_cast<TColor>(clWhite));
    EXPECT_EQ(t.at(35, 15), static_cast<TColor>(clWhite));
}

TEST(TCanvasTest, FontAttributesReachTheHandle) {
    TFont f;
    // Size is in points and height in pixels, negative because it measures the characters and not
    // the whole cell. The pairs fit 96 dots per inch: 8 * 96 / 72 = 10.67 gives -11, and 10 * 96 /
    // 72 = 13.33 gives -13.
    EXPECT_EQ(f.Size(), 8);
    EXPECT_EQ(f.Height(), -11);
    f.SetSize(10);
    EXPECT_EQ(f.Height(), -13);
    f.SetStyle({fsBold, fsUnderline});
    f.SetName("Tahoma");
    f.SetCharset(win::RUSSIAN_CHARSET);
    const win::LOGFONT lf = f.LogFont();
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfWeight, win::FW_BOLD);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfItalic, 0);
    EXPECT_EQ(lf.lfCharSet, win::RUSSIAN_CHARSET);
    EXPECT_STREQ(lf.lfFaceName, "Tahoma");
    win::LOGFONT got{};
    // Asks the system for the record behind the handle, which shows that the handle was made with
    // the new attributes and not just that LogFont() reports them.
    ASSERT_GT(win::GetObject(f.Handle(), sizeof got, &got), 0);
    EXPECT_EQ(got.lfHeight, -13);
    EXPECT_STREQ(got.lfFaceName, "Tahoma");

    TFont g;
    g.Assign(&f);
    EXPECT_EQ(g.Name(), "Tahoma");
    EXPECT_TRUE(g.Style().Contains(fsBold));
    EXPECT_EQ(g.Size(), 10);

    // A face name too long for the font record is cut on a character boundary.
    f.SetName(std::string(20, 'a') + "ЖЖЖЖЖЖЖ");
    const win::LOGFONT lf2 = f.LogFont();
    // The name is 20 bytes plus seven letters of two bytes each, 34 in all. The field holds 31
    // bytes and a terminator, so five of those letters fit (20 + 10 = 30); filling the 31st byte
    // would leave half a character.
    EXPECT_EQ(std::strlen(lf2.lfFaceName), 30u);
}

TEST(TCanvasTest, DrawAndStretchDrawAndCopyRect) {
    TBitmap src;
    src.SetPixelFormat(pf32bit);
    src.SetSize(2, 2);
    src.Canvas()->Brush()->SetColor(clRed);
    src.Canvas()->FillRect(Rect(0, 0, 2, 2));
    // One blue pixel in the lower right corner makes the source asymmetric, so a flipped or
    // shifted copy would fail the probes.
    src.Canvas()->SetPixel(1, 1, clBlue);

    Surface s;
    s.c()->Draw(3, 4, &src);
    EXPECT_EQ(s.at(3, 4), static_cast<TColor>(clRed));
    EXPECT_EQ(s.at(4, 5), static_cast<TColor>(clBlue));
    EXPECT_EQ(s.at(5, 5), static_cast<TColor>(clWhite));

    // Doubling the size turns each source pixel into a 2 x 2 block: red covers 10 to 11 in both
    // directions, and the blue one covers 12 to 13. The probes at 11 and 12 sit on either side of
    // that border.
    s.c()->StretchDraw(Rect(10, 10, 14, 14), &src);
    EXPECT_EQ(s.at(10, 10), static_cast<TColor>(clRed));
    EXPECT_EQ(s.at(13, 13), static_cast<TColor>(clBlue));
    EXPECT_EQ(s.at(12, 12), static_cast<TColor>(clBlue));
    EXPECT_EQ(s.at(11, 11), static_cast<TColor>(clRed));

    Surface d;
    d.c()->CopyRect(Rect(0, 0, 2, 2), src.Canvas(), Rect(0, 0, 2, 2));
    EXPECT_EQ(d.at(1, 1), static_cast<TColor>(clBlue));
    d.c()->SetCopyMode(cmSrcInvert);  // white XOR red = cyan
    // Only the red source pixel (0, 0) is copied. As colour values the result is 0xFFFFFF XOR
    // 0x0000FF = 0xFFFF00, with blue in the high byte.
    d.c()->CopyRect(Rect(5, 5, 6, 6), src.Canvas(), Rect(0, 0, 1, 1));
    EXPECT_EQ(d.at(5, 5), static_cast<TColor>(clAqua));

    // Nothing to draw: no error, no change.
    TBitmap empty;
    s.c()->Draw(0, 0, &empty);
    s.c()->Draw(0, 0, nullptr);
    EXPECT_EQ(s.at(0, 0), static_cast<TColor>(clWhite));
}

TEST(TCanvasTest, PlainCanvasNeedsAHandle) {
    // A canvas created on its own has no bitmap to draw on, so both painting and measuring must
    // throw until a handle is set.
    TCanvas c;
    EXPECT_THROW(c.FillRect(Rect(0, 0, 1, 1)), EInvalidOperation);
    EXPECT_THROW(c.TextWidth("x"), EInvalidOperation);

    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(4, 4);
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    // The previously selected object is kept because it has to be selected again before the
    // context is deleted.
    win::HGDIOBJ old = win::SelectObject(dc, target.Handle());
    c.SetHandle(dc);
    c.Brush()->SetColor(clLime);
    c.FillRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(win::GetPixel(dc, 3, 3), static_cast<win::COLORREF>(clLime));
    // The canvas has no size of its own here; the clip rectangle comes from the 4 x 4 bitmap
    // selected into the context.
    EXPECT_EQ(c.ClipRect(), Rect(0, 0, 4, 4));
    // Changing the brush while the handle is set is picked up by the next operation.
    c.Brush()->SetColor(clRed);
    c.FillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(win::GetPixel(dc, 0, 0), static_cast<win::COLORREF>(clRed));
    c.SetHandle(nullptr);  // the canvas gives the device context back with its own objects
    // Runs after the canvas has let go of the context and before the context is deleted, so the
    // bitmap is no longer selected anywhere when target is destroyed.
    win::SelectObject(dc, old);
    win::DeleteDC(dc);
}

TEST(TCanvasTest, ChangeEventsSurroundEveryDrawing) {
    Surface s;
    std::string log;
    struct Logger {
        std::string* log;
        void Changing(TObject*) { *log += "<"; }
        void Changed(TObject*) { *log += ">"; }
    } logger{&log};
    TCanvas plain;
    TCanvas* c = s.c();
    // The handlers are attached after Surface has done its own fill, so the log starts empty.
    c->OnChanging = TNotifyEvent(&logger, &Logger::Changing);
    c->OnChange = TNotifyEvent(&logger, &Logger::Changed);
    c->FillRect(Rect(0, 0, 1, 1));
    c->MoveTo(0, 0);  // moving draws nothing
    c->LineTo(3, 3);
    c->TextExtent("x");
    // Two pairs for four calls: FillRect and LineTo each log one, while MoveTo and TextExtent log
    // nothing. The order also shows that each OnChanging is closed by its OnChange before the next
    // drawing starts.
    EXPECT_EQ(log, "<><>");
}

TEST(TCanvasTest, LockSerialisesThreads) {
    Surface s(4, 4);
    TCanvas* c = s.c();
    c->Lock();
    EXPECT_EQ(c->LockCount(), 1);
    std::atomic<bool> got{false};
    // The second thread must block inside Lock while this thread holds it; the flag is set only
    // once it gets through.
    std::thread t([&] {
        c->Lock();
        got = true;
        c->Unlock();
    });
    // Gives the thread time to reach Lock. If it starts late the flag is still false, so slow
    // scheduling cannot make the next check fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(got.load());
    // Must come before the join: the thread is waiting for this lock, and joining first would wait
    // for ever.
    c->Unlock();
    t.join();
    EXPECT_TRUE(got.load());
    EXPECT_EQ(c->LockCount(), 0);
}

TEST(TCanvasTest, BrushWithABitmapPaintsItsPattern) {
    // Declared before the surface, so it is destroyed after it and outlives the brush that is
    // given this bitmap.
    TBitmap pattern;
    pattern.SetPixelFormat(pf32bit);
    pattern.SetSize(2, 2);
    pattern.Canvas()->Brush()->SetColor(clBlack);
    pattern.Canvas()->FillRect(Rect(0, 0, 2, 2));
    pattern.Canvas()->SetPixel(0, 0, clWhite);
    pattern.Canvas()->SetPixel(1, 1, clWhite);
    // Red is neither of the pattern's colours, so a pixel the brush missed would show up.
    Surface s(8, 8, clRed);
    s.c()->Brush()->SetBitmap(&pattern);
    s.c()->FillRect(Rect(0, 0, 8, 8));
    // The 2 x 2 tile is white at (0, 0) and (1, 1) and repeats from the surface's origin, so white
    // falls wherever x + y is even.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(s.at(x, y), (x + y) % 2 == 0 ? clWhite : clBlack) << x << "," << y;
    // The pattern is taken off before a plain colour is set, and the fill below must then be solid
    // blue.
    s.c()->Brush()->SetBitmap(nullptr);
    s.c()->Brush()->SetColor(clBlue);
    s.c()->FillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(s.at(0, 0), static_cast<TColor>(clBlue));
}

TEST(TCanvasTest, FontPenAndBrushPublishTheirProperties) {
    TFont f;
    SetStrProp(&f, "Name", "Tahoma");
    // Setting the height by name must work like SetHeight: -13 is read back below as size 10.
    SetOrdProp(&f, "Height", -13);
    SetSetProp(&f, "Style", "[fsBold,fsItalic]");
    EXPECT_EQ(f.Name(), "Tahoma");
    EXPECT_EQ(f.Size(), 10);
    EXPECT_TRUE(f.Style().Contains(fsItalic));
    EXPECT_FALSE(f.Style().Contains(fsUnderline));
    EXPECT_EQ(GetSetProp(&f, "Style", true), "[fsBold,fsItalic]");
    EXPECT_EQ(GetEnumProp(&f, "Pitch"), "fpDefault");
    // Colours and character sets are named in form descriptions.
    for (const char* cls : {"TFont", "TPen", "TBrush"}) {
        SCOPED_TRACE(cls);
        // The font is shared with the checks around the loop, while the pen and brush are new in
        // each pass and live until its end, as long as the pointer is used.
        TObject* o = std::string(cls) == "TFont" ? static_cast<TObject*>(&f) : nullptr;
        TPen pen;
        TBrush brush;
        if (std::string(cls) == "TPen") o = &pen;
        if (std::string(cls) == "TBrush") o = &brush;
        PPropInfo color = GetPropInfo(o, "Color");
        ASSERT_NE(color, nullptr);
        std::int64_t v = 0;
        // The converters are callable members that can be empty, so they are checked before the
        // call.
        ASSERT_TRUE(color->IdentToInt);
        EXPECT_TRUE(color->IdentToInt("clBtnFace", v));
        // The value must arrive as the positive 64-bit number 2147483663. Widening it from a
        // signed 32-bit colour would give a negative number and fail here.
        EXPECT_EQ(v, 0x8000000F);
        std::string name;
        EXPECT_TRUE(color->IntToIdent(0xFF, name));
        EXPECT_EQ(name, "clRed");
    }
    PPropInfo charset = GetPropInfo(&f, "Charset");
    std::int64_t cs = 0;
    ASSERT_TRUE(charset->IdentToInt);
    EXPECT_TRUE(charset->IdentToInt("RUSSIAN_CHARSET", cs));
    EXPECT_EQ(cs, 204);
    std::string csName;
    EXPECT_TRUE(charset->IntToIdent(1, csName));
    EXPECT_EQ(csName, "DEFAULT_CHARSET");
    EXPECT_FALSE(GetPropInfo(&f, "Size")->Stored(&f));  // the height is what is stored
}

}  // namespace

namespace {

TEST(TCanvasTest, RawContextCarriesTheCanvasObjectsAfterTheyChange) {
    Surface s;
    // Drawing through the raw context after a change must see the new font, pen and brush, not the
    // context's stock objects.
    s.c()->Font()->SetSize(14);
    s.c()->Font()->SetStyle(TFontStyles{fsBold});
    s.c()->Pen()->SetColor(clRed);
    s.c()->Brush()->SetColor(clBlue);
    // No drawing call comes between the changes and this line, so the handle has to bring the new
    // objects with it. The fill in Surface has already used this canvas, which means that objects
    // selected earlier must be replaced too.
    const win::HDC dc = s.c()->Handle();
    EXPECT_EQ(win::GetCurrentObject(dc, win::OBJ_FONT), s.c()->Font()->Handle());
    EXPECT_EQ(win::GetCurrentObject(dc, win::OBJ_PEN), s.c()->Pen()->Handle());
    EXPECT_EQ(win::GetCurrentObject(dc, win::OBJ_BRUSH), s.c()->Brush()->Handle());
}

}  // namespace
