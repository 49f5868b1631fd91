// TBitmap: files, pixel formats, scan lines, shared images, transparency, masks, streams.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "framework/graphics/graphics.h"
#include "framework/graphics/graphics_internal.h"
#include "platform/sys/resources.h"
#include "tests/framework/graphics/test_support.h"

namespace {

using namespace fw;

// Pixel (x, y) of a 32-bit bitmap as 0xAARRGGBB.
std::uint32_t Px32(TBitmap& b, int x, int y) {
    // A 32-bit row holds the bytes B, G, R, A, which a little-endian load turns into 0xAARRGGBB;
    // memcpy avoids any alignment or aliasing trouble. The offset 4 * x fits 32-bit rows only.
    // ScanLine counts as asking to write, so even this read gives a shared bitmap its own image
    // and moves its change stamp.
    std::uint32_t v;
    std::memcpy(&v, static_cast<std::uint8_t*>(b.ScanLine(y)) + 4 * x, 4);
    return v;
}
// The row is fetched again for each pixel, so a shared image is separated before the bytes are
// written and no stale row pointer is kept.
void SetPx32(TBitmap& b, int x, int y, std::uint32_t v) {
    std::memcpy(static_cast<std::uint8_t*>(b.ScanLine(y)) + 4 * x, &v, 4);
}

// The format is chosen while the bitmap is still empty, so no pixels need converting. The fill
// value includes the alpha byte.
std::unique_ptr<TBitmap> Bmp32(int w, int h, std::uint32_t fill) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf32bit);
    b->SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) SetPx32(*b, x, y, fill);
    return b;
}

TEST(TBitmapTest, LoadsScriptFilesWithTheirFormatAndPixels) {
    gfxtest::TempDir dir("bmpload");
    bool ok = false;
    // The script writes the test images, a manifest with one line per image, and a .px file with
    // the expected pixels of each. The path is quoted for the shell.
    gfxtest::Run("python3 '" + gfxtest::Script() + "' write '" + dir.path().string() + "'", ok);
    ASSERT_TRUE(ok);
    std::ifstream manifest(dir.path() / "manifest.txt");
    std::string name;
    int w, h, bits, alpha;
    while (manifest >> name >> w >> h >> bits >> alpha) {
        SCOPED_TRACE(name);
        TBitmap b;
        b.LoadFromFile((dir.path() / (name + ".bmp")).string());
        ASSERT_EQ(b.Width(), w);
        ASSERT_EQ(b.Height(), h);
        // The manifest's bit count decides the expected format; a count other than 1, 4, 8 or 24
        // is taken as 32.
        const TPixelFormat want = bits == 1    ? pf1bit
                                  : bits == 4  ? pf4bit
                                  : bits == 8  ? pf8bit
                                  : bits == 24 ? pf24bit
                                               : pf32bit;
        EXPECT_EQ(b.PixelFormat(), want);
        std::ifstream px(dir.path() / (name + ".px"));
        const auto rows = gfxtest::ParseRows(px, h);
        // The raw row alone can't be decoded at 1, 4 or 8 bits; this copy supplies the format and
        // colour table that ReadPixel needs.
        const codec::DibImage d = b.ToDib();
        for (int y = 0; y < h; ++y) {
            const auto* line = static_cast<const std::uint8_t*>(b.ScanLine(y));
            for (int x = 0; x < w; ++x) {
                const std::uint32_t c = detail::ReadPixel(d, line, x);  // through the scan line
                // ReadPixel gives 0xAARRGGBB while the script's rows are 0xRRGGBBAA, so the value
                // is rotated left by 8 bits: 0x80102030 becomes 0x10203080.
                std::uint32_t got = ((c & 0xFFFFFF) << 8) | (c >> 24), want_px = rows[y][x];
                // For files without alpha the low byte, now the alpha, is cleared on both sides so
                // that only the colour is compared.
                if (!alpha) {
                    got &= 0xFFFFFF00;
                    want_px &= 0xFFFFFF00;
                }
                ASSERT_EQ(got, want_px) << x << "," << y;
            }
        }
    }
}

TEST(TBitmapTest, SavedFileIsReadByTheScript) {
    gfxtest::TempDir dir("bmpsave");
    auto b = Bmp32(3, 2, 0x80102030);
    SetPx32(*b, 2, 1, 0x01ABCDEF);
    const auto file = dir.path() / "out.bmp";
    b->SaveToFile(file.string());
    // No temporary file may be left beside the saved one.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp~"));
    bool ok = false;
    const std::string out =
        gfxtest::Run("python3 '" + gfxtest::Script() + "' read '" + file.string() + "'", ok);
    ASSERT_TRUE(ok);
    // The script prints width, height and bits, then the rows from the top as RRGGBBAA. So
    // 0x80102030 appears as 10203080, and the pixel set at (2, 1) is the last one, ABCDEF01.
    EXPECT_EQ(out, "3 2 32\n10203080 10203080 10203080\n10203080 10203080 ABCDEF01\n");
}

TEST(TBitmapTest, NewBitmapIsDeviceFormatAndEmpty) {
    TBitmap b;
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.PixelFormat(), pfDevice);
    EXPECT_EQ(b.HandleType(), bmDDB);
    b.SetSize(4, 3);
    EXPECT_EQ(b.PixelFormat(), pfDevice);
    EXPECT_EQ(Px32(b, 3, 2), 0u);  // contents start empty
    SetPx32(b, 3, 2, 0x00ABCDEF);
    b.SetHandleType(bmDIB);  // the same pixels, now a 32-bit device-independent bitmap
    EXPECT_EQ(b.PixelFormat(), pf32bit);
    EXPECT_EQ(Px32(b, 3, 2), 0x00ABCDEFu);
    b.SetHandleType(bmDDB);
    EXPECT_EQ(b.PixelFormat(), pfDevice);
    EXPECT_EQ(Px32(b, 3, 2), 0x00ABCDEFu);
    // Choosing a definite pixel format also turns a device bitmap into a device-independent one.
    b.SetPixelFormat(pf32bit);
    EXPECT_EQ(b.HandleType(), bmDIB);
    EXPECT_THROW(b.SetPixelFormat(pfCustom), EInvalidGraphic);
    // Valid rows run from 0 to Height - 1, so with height 3 row 3 is the first one refused.
    EXPECT_THROW(b.ScanLine(3), EInvalidGraphicOperation);
    EXPECT_THROW(b.ScanLine(-1), EInvalidGraphicOperation);
}

TEST(TBitmapTest, ScanLineRowsAreTopDownAndStrided) {
    auto b = Bmp32(5, 4, 0);
    auto* r0 = static_cast<std::uint8_t*>(b->ScanLine(0));
    auto* r1 = static_cast<std::uint8_t*>(b->ScanLine(1));
    // Five pixels of 4 bytes make 20 bytes a row. The absolute value is taken because a bitmap may
    // be stored bottom-up, where row 1 lies before row 0 in memory.
    EXPECT_EQ(std::abs(r1 - r0), 20);
    SetPx32(*b, 1, 0, 0x00112233);
    EXPECT_EQ(b->Canvas()->Pixel(1, 0), win::RGB(0x11, 0x22, 0x33));  // row 0 is the top row
}

// Assign copies no pixels at first: both bitmaps refer to one image, and the side that asks for
// writable rows, a canvas to draw on or a handle takes its own copy first.
TEST(TBitmapTest, AssignSharesTheImageUntilOneSideChanges) {
    auto a = Bmp32(4, 4, 0xFF0000FF);
    TBitmap b;
    b.Assign(a.get());
    EXPECT_EQ(a->ImageShareCount(), 2);
    EXPECT_EQ(Px32(b, 0, 0), 0xFF0000FFu);  // reading through ScanLine gives b its own copy
    SetPx32(b, 0, 0, 0x11111111);
    EXPECT_EQ(Px32(*a, 0, 0), 0xFF0000FFu);
    // Once b has its own image, a is the only holder left and the count falls from 2 to 1.
    EXPECT_EQ(a->ImageShareCount(), 1);

    // Drawing on a canvas of a shared image changes only that bitmap.
    TBitmap c;
    c.Assign(a.get());
    c.Canvas()->Brush()->SetColor(clLime);
    c.Canvas()->FillRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(c.Canvas()->Pixel(2, 2), static_cast<TColor>(clLime));
    EXPECT_EQ(Px32(*a, 2, 2), 0xFF0000FFu);

    // Asking for the handle gives a bitmap its own image too.
    TBitmap d;
    d.Assign(a.get());
    // The count is 2 and not 3, because c left the shared image when it was drawn on.
    EXPECT_EQ(a->ImageShareCount(), 2);
    // Whichever of the two handles is asked for first, that bitmap leaves the shared image, so the
    // handles differ.
    EXPECT_NE(d.Handle(), a->Handle());
}

TEST(TBitmapTest, AHandleToReadLeavesTheImageSharedAndKeepsItsPixelsWhenTheOtherSideChanges) {
    auto a = Bmp32(4, 4, 0xFF0000FF);
    TBitmap kept;
    kept.Assign(a.get());
    // The handle belongs to an image that both bitmaps still use, so it is for reading only;
    // writing through it would change a as well.
    const win::HBITMAP reading = kept.HandleToRead();
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(a->ImageShareCount(), 2);
    // The other side drawn on: it takes its own copy, the handle read still shows the old pixels.
    a->Canvas()->Brush()->SetColor(clLime);
    a->Canvas()->FillRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(a->ImageShareCount(), 1);
    EXPECT_EQ(kept.HandleToRead(), reading);
    std::uint32_t px[16] = {};
    // The result is the number of bytes copied: 4 x 4 pixels of 4 bytes make 64.
    ASSERT_EQ(win::GetBitmapBits(reading, sizeof px, px), static_cast<win::LONG>(sizeof px));
    for (std::uint32_t p : px) EXPECT_EQ(p, 0xFF0000FFu);
}

TEST(TBitmapTest, ChangeStampFollowsWritesNotReads) {
    auto a = Bmp32(4, 4, 0xFF0000FF);
    auto other = Bmp32(4, 4, 0xFF00FF00);
    struct Case {
        const char* name;
        bool changes;
        std::function<void()> call;
    };
    // The cases run in this order on the same bitmap, so each starts from what the one before
    // left. Only the stamps just before and after a call are compared.
    const Case cases[] = {
        {"rows to read", false, [&] { a->ScanLineToRead(2); }},
        {"canvas copied from", false, [&] { other->Canvas()->Draw(0, 0, a.get()); }},
        {"rows asked for", true, [&] { a->ScanLine(1); }},
        {"canvas drawn on", true,
         [&] {
             a->Canvas()->Brush()->SetColor(clLime);
             a->Canvas()->FillRect(Rect(0, 0, 2, 2));
         }},
        {"new size", true, [&] { a->SetSize(5, 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t before = a->ChangeStamp();
        // 0 is the stamp of a bitmap without an image, as the last check of this test shows, so a
        // bitmap with pixels must have another value.
        ASSERT_NE(before, 0u);
        c.call();
        EXPECT_EQ(a->ChangeStamp() != before, c.changes);
    }
    // A shared image written through one bitmap leaves the other's pixels and stamp as they were.
    TBitmap b;
    b.Assign(a.get());
    const std::uint64_t shared = a->ChangeStamp();
    // This write goes to a separate image made for b, which gets a new stamp, while a keeps both
    // its image and its stamp.
    SetPx32(b, 0, 0, 0x11111111);
    EXPECT_EQ(a->ChangeStamp(), shared);
    EXPECT_NE(b.ChangeStamp(), shared);
    EXPECT_EQ(TBitmap().ChangeStamp(), 0u);
}

TEST(TBitmapTest, ResizeKeepsContentAndFillsNewAreaWithTheCanvasBrush) {
    auto b = Bmp32(2, 2, 0x00ABCDEF);
    b->Canvas()->Brush()->SetColor(clRed);
    // Growing from 2 x 2 to 3 x 3 keeps the old pixels at the top left and paints the new column
    // and row with the brush colour, so the brush must be set before the resize.
    b->SetSize(3, 3);
    EXPECT_EQ(Px32(*b, 1, 1), 0x00ABCDEFu);
    EXPECT_EQ(b->Canvas()->Pixel(2, 2), static_cast<TColor>(clRed));
    b->SetSize(1, 1);
    EXPECT_EQ(b->Width(), 1);
    EXPECT_EQ(Px32(*b, 0, 0), 0x00ABCDEFu);
    // One zero dimension is enough to make the bitmap empty.
    b->SetWidth(0);
    EXPECT_TRUE(b->Empty());
}

TEST(TBitmapTest, PixelFormatConversions) {
    // With 256 colours each channel goes to the nearest multiple of 0x33: 0x20 and 0x40 to 0x33,
    // and 0x80 to 0x99 (25 away, against 26 for 0x66). With 16 colours navy and teal are equally
    // far by squared distance (32² + 64² = 5120), so the expected value also fixes navy as the
    // choice. With one bit, all but white turns black.
    struct Case {
        TPixelFormat to;
        std::uint32_t expect;  // pixel read back as 0xAARRGGBB after converting to 32 bits again
    };
    // Source: 0x7F204080 (alpha 0x7F).
    const Case cases[] = {
        {pf24bit, 0x00204080},  // alpha lost, comes back 0
        {pf8bit, 0x00333399},   // nearest entry of the 256-colour table (6 x 6 x 6 cube)
        {pf4bit, 0x00000080},   // nearest standard colour (navy)
        {pf1bit, 0x00000000},  {pfDevice, 0x7F204080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.to));
        auto b = Bmp32(2, 2, 0x7F204080);
        b->SetPixelFormat(c.to);
        EXPECT_EQ(b->PixelFormat(), c.to);
        // Going back to 32 bits lets Px32 read every case. Only the device format brings the alpha
        // 0x7F back.
        b->SetPixelFormat(pf32bit);
        EXPECT_EQ(Px32(*b, 1, 1), c.expect);
    }
}

TEST(TBitmapTest, MonochromeKeepsWhiteAndBlackensTheRest) {
    auto b = Bmp32(2, 1, 0x00FFFFFF);
    // One step off white in the red channel is enough to turn black, so the test is for exact
    // white and not for the nearer of the two colours.
    SetPx32(*b, 1, 0, 0x00FEFFFF);
    b->SetMonochrome(true);
    EXPECT_TRUE(b->Monochrome());
    EXPECT_EQ(b->Canvas()->Pixel(0, 0), clWhite);
    EXPECT_EQ(b->Canvas()->Pixel(1, 0), clBlack);
}

TEST(TBitmapTest, TransparentDrawSkipsTheTransparentColour) {
    auto src = Bmp32(3, 1, 0x00FF00FF);  // magenta
    SetPx32(*src, 1, 0, 0x000000FF);     // blue
    auto dst = Bmp32(3, 1, 0x00123456);
    src->SetTransparent(true);
    EXPECT_EQ(src->TransparentMode(), tmAuto);
    // In a bitmap of one row the bottom-left pixel is (0, 0), which is magenta.
    EXPECT_EQ(src->TransparentColor(), static_cast<TColor>(clFuchsia));  // bottom-left pixel
    dst->Canvas()->Draw(0, 0, src.get());
    EXPECT_EQ(Px32(*dst, 0, 0) & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(Px32(*dst, 1, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(Px32(*dst, 2, 0) & 0xFFFFFF, 0x123456u);

    // Naming a colour ends the automatic choice: now blue is skipped and the magenta pixels are
    // drawn.
    src->SetTransparentColor(clBlue);
    EXPECT_EQ(src->TransparentMode(), tmFixed);
    // A fresh target is needed, since the first one already holds the blue pixel at (1, 0).
    auto dst2 = Bmp32(3, 1, 0x00123456);
    dst2->Canvas()->Draw(0, 0, src.get());
    EXPECT_EQ(Px32(*dst2, 0, 0) & 0xFFFFFF, 0xFF00FFu);
    EXPECT_EQ(Px32(*dst2, 1, 0) & 0xFFFFFF, 0x123456u);
}

TEST(TBitmapTest, MaskHandleAndMask) {
    auto b = Bmp32(2, 2, 0x00FF00FF);
    SetPx32(*b, 0, 1, 0x00000000);
    // The bottom-left pixel is the black one, so the automatic choice would take black; the colour
    // is therefore named.
    b->SetTransparentColor(clFuchsia);
    win::HBITMAP mh = b->MaskHandle();
    ASSERT_NE(mh, nullptr);
    EXPECT_EQ(b->MaskHandle(), mh);  // kept until the bitmap changes
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    win::HGDIOBJ old = win::SelectObject(dc, mh);
    EXPECT_EQ(win::GetPixel(dc, 0, 0), 0xFFFFFFu);  // transparent colour: white
    EXPECT_EQ(win::GetPixel(dc, 0, 1), 0x000000u);
    // The mask still belongs to the bitmap, so it is taken out of the device context before that
    // is deleted, and it is not deleted here.
    win::SelectObject(dc, old);
    win::DeleteDC(dc);

    // Unlike MaskHandle, which leaves the bitmap alone, this replaces the bitmap's own pixels with
    // the black and white mask.
    b->Mask(clFuchsia);
    EXPECT_TRUE(b->Monochrome());
    EXPECT_EQ(b->Canvas()->Pixel(1, 1), clWhite);
    EXPECT_EQ(b->Canvas()->Pixel(0, 1), clBlack);
}

TEST(TBitmapTest, DormantKeepsPixelsReleaseHandleGivesThemAway) {
    auto b = Bmp32(3, 3, 0x00445566);
    b->Canvas()->Pixel(0, 0);  // a canvas with the bitmap selected
    b->Dormant();
    EXPECT_FALSE(b->HandleAllocated());
    // Asking for a row brings the image back after Dormant, with the same pixels.
    EXPECT_EQ(Px32(*b, 2, 2), 0x00445566u);
    EXPECT_EQ(b->Canvas()->Pixel(1, 1), win::RGB(0x44, 0x55, 0x66));

    // From here the caller owns the handle, hence the DeleteObject below.
    win::HBITMAP h = b->ReleaseHandle();
    ASSERT_NE(h, nullptr);
    win::DIBSECTION ds{};
    EXPECT_GT(win::GetObject(h, sizeof ds, &ds), 0);
    EXPECT_EQ(ds.dsBm.bmWidth, 3);
    EXPECT_EQ(b->Width(), 3);  // size and format stay, the pixels went with the handle
    // Reading a row after the release gives a new image of the old size, filled with zeros.
    EXPECT_EQ(Px32(*b, 0, 0), 0u);
    win::DeleteObject(h);

    // A handle given to a bitmap is owned by it and its pixels are used.
    TBitmap other;
    // The temporary bitmap dies at the end of this statement; its handle survives because
    // ReleaseHandle took it away first.
    other.SetHandle(Bmp32(2, 2, 0x00010203)->ReleaseHandle());
    EXPECT_EQ(other.PixelFormat(), pf32bit);
    EXPECT_EQ(Px32(other, 1, 1), 0x00010203u);
}

TEST(TBitmapTest, StreamReadsOnlyTheBitmapAndRejectsDamage) {
    auto b = Bmp32(2, 2, 0x00ABCDEF);
    TMemoryStream s;
    b->SaveToStream(&s);
    // Taken before the tail is added, this is the position where a load has to stop.
    const std::int64_t bmpSize = s.Size();
    s.WriteString("TAIL");
    s.SetPosition(0);
    TBitmap r;
    r.LoadFromStream(&s);
    EXPECT_EQ(s.Position(), bmpSize);  // what follows the bitmap is left for the caller
    EXPECT_EQ(Px32(r, 1, 0), 0x00ABCDEFu);
    // The same from a stream that is not in memory (read piece by piece).
    TStringStream text(std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size())));
    TBitmap t;
    t.LoadFromStream(&text);
    EXPECT_EQ(text.Position(), bmpSize);
    EXPECT_EQ(Px32(t, 1, 0), 0x00ABCDEFu);

    // A file size larger than the stream is not trusted; too few pixel bytes are an error.
    TMemoryStream cut;
    // A 2 x 2 bitmap has 16 bytes of pixels. Dropping the last 6 leaves the headers whole and 10
    // bytes of pixels, so the damage shows only when the pixels are read.
    cut.WriteBuffer(s.Memory(), bmpSize - 6);
    cut.SetPosition(0);
    TBitmap bad;
    EXPECT_THROW(bad.LoadFromStream(&cut), EInvalidGraphic);
    TMemoryStream junk;
    // The signature BM is right but the header after it is filler, so the check must go beyond the
    // first two bytes.
    junk.WriteString("BMxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    junk.SetPosition(0);
    EXPECT_THROW(bad.LoadFromStream(&junk), EInvalidGraphic);
    EXPECT_TRUE(bad.Empty());  // a failed load leaves the bitmap as it was
}

TEST(TBitmapTest, DataIsACountedBitmapFile) {
    auto b = Bmp32(2, 1, 0x00000000);
    TMemoryStream s;
    b->WriteData(&s);
    // Four bytes of count, then a 14-byte file header and a 40-byte info header come before the
    // pixels.
    ASSERT_GT(s.Size(), 4 + 54);
    const auto* p = static_cast<const std::uint8_t*>(s.Memory());
    std::uint32_t count;
    std::memcpy(&count, p, 4);
    // The count covers the bitmap file only, not its own four bytes.
    EXPECT_EQ(count, s.Size() - 4);
    EXPECT_EQ(p[4], 'B');
    EXPECT_EQ(p[5], 'M');
    std::uint32_t off;
    // The file header keeps the offset of the pixels at byte 10; the 4 more skip the count.
    std::memcpy(&off, p + 4 + 10, 4);
    EXPECT_EQ(off, 54u);  // 32 bits: no colour table
    s.SetPosition(0);
    TBitmap r;
    r.ReadData(&s);
    EXPECT_EQ(r.Width(), 2);
    EXPECT_EQ(r.PixelFormat(), pf32bit);

    TMemoryStream empty;
    TBitmap e;
    e.WriteData(&empty);
    // An empty bitmap writes the count alone, with no headers after it.
    EXPECT_EQ(empty.Size(), 4);
}

TEST(TBitmapTest, OnChangeFiresForDrawingAndResizing) {
    TBitmap b;
    int changes = 0;
    struct Counter {
        int* n;
        void Hit(TObject*) { ++*n; }
    } counter{&changes};
    b.OnChange = TNotifyEvent(&counter, &Counter::Hit);
    b.SetSize(3, 3);
    // Width and height both change, yet one SetSize gives one notification.
    EXPECT_EQ(changes, 1);
    b.Canvas()->FillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(b.Modified());
}

TEST(TBitmapTest, LoadsBitmapAndBinaryResources) {
    // A bitmap resource holds the bitmap without its file header; a binary one the whole file.
    static std::vector<std::uint8_t> file, bare;
    auto src = Bmp32(2, 3, 0x00C0FFEE);
    TMemoryStream s;
    src->SaveToStream(&s);
    const auto* p = static_cast<const std::uint8_t*>(s.Memory());
    file.assign(p, p + s.Size());
    // The first 14 bytes are the file header, which a bitmap resource leaves out.
    bare.assign(file.begin() + 14, file.end());
    // Register gets a bare pointer and a length, so the bytes are kept in static vectors that
    // outlive the test.
    win::resources::Register(win::RT_BITMAP, "GFXTEST_BARE", bare.data(), bare.size());
    win::resources::Register(win::RT_RCDATA, "GFXTEST_FILE", file.data(), file.size());
    // One call finds both kinds of resource. The second name is registered in capitals and asked
    // for in small letters, so case must not matter.
    for (const char* name : {"GFXTEST_BARE", "gfxtest_file"}) {
        SCOPED_TRACE(name);
        TBitmap b;
        b.LoadFromResourceName(win::ProgramInstance(), name);
        EXPECT_EQ(b.Height(), 3);
        EXPECT_EQ(Px32(b, 1, 2), 0x00C0FFEEu);
    }
    TBitmap b;
    EXPECT_THROW(b.LoadFromResourceName(win::ProgramInstance(), "GFXTEST_MISSING"), EResNotFound);
}

TEST(TBitmapTest, ColourTableSurvivesADetourThroughMoreBits) {
    // An 8-bit bitmap with a grey table: index = grey level, as an alpha plane is kept.
    std::vector<codec::PaletteEntry> grey(256);
    for (int i = 0; i < 256; ++i)
        grey[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                                             static_cast<std::uint8_t>(i), 0};
    TBitmap b;
    b.SetPixelFormat(pf8bit);
    b.SetPalette(CreatePaletteHandle(grey));
    // The size comes last, so the bitmap already has its format and grey table when it gets
    // pixels.
    b.SetSize(3, 1);
    static_cast<std::uint8_t*>(b.ScanLine(0))[0] = 100;
    static_cast<std::uint8_t*>(b.ScanLine(0))[1] = 201;
    EXPECT_EQ(b.Canvas()->Pixel(1, 0), win::RGB(201, 201, 201));
    // The device format stores colours instead of indices, so 100 and 201 become the greys (100,
    // 100, 100) and (201, 201, 201).
    b.SetPixelFormat(pfDevice);
    EXPECT_EQ(b.Canvas()->Pixel(0, 0), win::RGB(100, 100, 100));
    // The indices must be found again from the colours. They come back as exactly 100 and 201
    // because the grey table was kept; another table could give other indices.
    b.SetPixelFormat(pf8bit);
    EXPECT_EQ(static_cast<std::uint8_t*>(b.ScanLine(0))[0], 100);
    EXPECT_EQ(static_cast<std::uint8_t*>(b.ScanLine(0))[1], 201);
    std::vector<codec::PaletteEntry> got;
    ASSERT_TRUE(GetPaletteHandleEntries(b.Palette(), got));
    // The whole table is compared, not just the two entries in use.
    EXPECT_EQ(got, grey);
}

}  // namespace
