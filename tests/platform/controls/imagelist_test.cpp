// Image lists: adding bitmap strips with and without masks, icons, replacing and removing images,
// drawing with backgrounds, transparency, alpha and blends over known pixels, icons taken back,
// the bitmaps of the image information, dead handles; and images in the tree view.
#include <cstring>
#include <vector>

#include "tests/platform/controls/controls_fixture.h"

using namespace win;

namespace {

// A 32-bit top-down DIB section selected into a memory DC; pixels read as 0x00RRGGBB.
struct Canvas {
    // The negative height makes the rows run top-down, and 32-bit rows need no padding, so pixel
    // (x, y) is simply bits[y * w + x]. The pixels belong to the bitmap and are gone once it is
    // deleted.
    Canvas(int w, int h, std::uint32_t fill) : w(w), h(h) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<std::uint32_t*>(p);
        for (int i = 0; i < w * h; ++i) bits[i] = fill;
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bmp);
    }
    ~Canvas() {
        // The old bitmap goes back first, because a bitmap still selected into a DC cannot be
        // deleted.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    // The alpha byte is dropped, since drawing may leave different values in it. Read bits
    // directly where alpha matters.
    std::uint32_t At(int x, int y) const { return bits[y * w + x] & 0x00FFFFFFu; }
    int w, h;
    HBITMAP bmp = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    std::uint32_t* bits = nullptr;
};

// A 32-bit bitmap from pixels 0xAARRGGBB, rows top-down.
HBITMAP Bitmap32(int w, int h, const std::vector<std::uint32_t>& px) {
    // px must hold exactly w * h pixels, as its own size decides how much is copied. The caller
    // deletes the bitmap.
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* p = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    std::memcpy(p, px.data(), px.size() * 4);
    return b;
}

// A 1-bit bitmap: set[i] = pixel transparent.
HBITMAP Mono(int w, int h, const std::vector<int>& set) {
    // CreateBitmap expects rows padded to 16 bits: a width of 6 gives (6 + 15) / 16 * 2 = 2 bytes.
    // The leftmost pixel is the highest bit of its byte, so x = 2 sets 0x80 >> 2 = 0x20.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>((w + 15) / 16 * 2 * h), 0);
    const int stride = (w + 15) / 16 * 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (set[static_cast<std::size_t>(y * w + x)])
                rows[static_cast<std::size_t>(y * stride + x / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
    // The bits are copied into the bitmap, so the vector may go away on return. The caller deletes
    // the result.
    return CreateBitmap(w, h, 1, 1, rows.data());
}

// A failed read is reported but does not stop the test; the function then returns whatever p
// holds. Pass masked when the mask bit matters as well.
std::uint32_t Peek(HIMAGELIST l, int i, int x, int y, bool* masked = nullptr) {
    std::uint32_t p = 0;
    bool m = false;
    EXPECT_TRUE(ImageList_PeekPixel(l, i, x, y, &p, &m));
    if (masked) *masked = m;
    return p;
}

// The blend of AlphaBlend with straight alpha a: premultiplied source plus the destination's share.
std::uint32_t Blend(std::uint32_t s, std::uint32_t a, std::uint32_t d) {
    // Source and destination shares are rounded separately, as happens when the source is
    // premultiplied first. For a channel of 200 at alpha 127 over 32 that is (25400 + 127) / 255 =
    // 100 plus (4096 + 127) / 255 = 16, together 116. The cap keeps a sum from carrying into the
    // next channel.
    std::uint32_t out = 0;
    for (int k = 0; k < 24; k += 8) {
        std::uint32_t sc = (s >> k) & 255, dc = (d >> k) & 255;
        std::uint32_t pre = (sc * a + 127) / 255;
        std::uint32_t keep = (dc * (255 - a) + 127) / 255;
        out |= std::min<std::uint32_t>(pre + keep, 255) << k;
    }
    return out;
}

TEST(ImageLists, StripsMasksReplaceRemoveAndDeadHandles) {
    HIMAGELIST l = ImageList_Create(2, 2, ILC_COLOR24 | ILC_MASK, 0, 4);
    ASSERT_TRUE(l);
    // Three images side by side: 0x10.., 0x20.., 0x30..; the mask hides the top-left pixel of each.
    std::vector<std::uint32_t> px(6 * 2);
    std::vector<int> mask(6 * 2, 0);
    // Each pixel encodes where it belongs: the image number from 1 upwards at bit 20 and the place
    // within the image, 0 to 3, in the low bits. At x = 3, y = 1 that is 2 << 20 plus 2 + 1, so
    // 0x200003.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            px[static_cast<std::size_t>(y * 6 + x)] = 0x7F000000u |
                                                      (static_cast<std::uint32_t>(x / 2 + 1) << 20) |
                                                      static_cast<std::uint32_t>(y * 2 + x % 2);
    for (int k = 0; k < 3; ++k) mask[static_cast<std::size_t>(k * 2)] = 1;
    HBITMAP b = Bitmap32(6, 2, px), m = Mono(6, 2, mask);
    // Add returns the index of the first new image. The number of images follows from the width, 6
    // / 2 = 3.
    EXPECT_EQ(ImageList_Add(l, b, m), 0);
    EXPECT_EQ(ImageList_GetImageCount(l), 3);
    bool masked = false;
    EXPECT_EQ(Peek(l, 1, 1, 1, &masked), 0x00200003u) << "alpha dropped in a 24-bit list";
    EXPECT_FALSE(masked);
    Peek(l, 2, 0, 0, &masked);
    EXPECT_TRUE(masked);

    // Remove the middle one; replace the first; grow and shrink.
    EXPECT_TRUE(ImageList_Remove(l, 1));
    EXPECT_EQ(ImageList_GetImageCount(l), 2);
    // The third image has moved down to index 1, which its number 3 in the pixel shows.
    EXPECT_EQ(Peek(l, 1, 1, 1), 0x00300003u);
    HBITMAP r = Bitmap32(2, 2, {0xAA, 0xBB, 0xCC, 0xDD});
    // The first image had its top-left pixel hidden, so the check below also shows that the old
    // mask does not survive a replacement.
    EXPECT_TRUE(ImageList_Replace(l, 0, r, nullptr));
    EXPECT_EQ(Peek(l, 0, 1, 1), 0xDDu);
    Peek(l, 0, 0, 0, &masked);
    EXPECT_FALSE(masked) << "no mask given: opaque";
    // Index 2 is just past the two images: replacing there fails and does not append.
    EXPECT_FALSE(ImageList_Replace(l, 2, r, nullptr));
    EXPECT_FALSE(ImageList_Remove(l, 5));
    EXPECT_TRUE(ImageList_SetImageCount(l, 4));
    EXPECT_EQ(ImageList_GetImageCount(l), 4);
    // An index of -1 removes all images but keeps the list usable.
    EXPECT_TRUE(ImageList_Remove(l, -1));
    EXPECT_EQ(ImageList_GetImageCount(l), 0);

    // An image narrower than the list still adds one image.
    EXPECT_EQ(ImageList_Add(l, Bitmap32(1, 1, {0x123456}), nullptr), 0);
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(l, &cx, &cy));
    EXPECT_EQ(cx, 2);
    EXPECT_EQ(cy, 2);
    EXPECT_TRUE(ImageList_SetIconSize(l, 3, 5));
    EXPECT_EQ(ImageList_GetImageCount(l), 0) << "a new size drops the images";

    EXPECT_TRUE(ImageList_Destroy(l));
    // A live canvas and live bitmaps are used on the destroyed list, so the failures below come
    // from the handle and not from the other arguments.
    Canvas c(4, 4, 0);
    EXPECT_EQ(ImageList_GetImageCount(l), 0);
    EXPECT_EQ(ImageList_Add(l, b, m), -1);
    EXPECT_FALSE(ImageList_Draw(l, 0, c.dc, 0, 0, ILD_NORMAL));
    EXPECT_FALSE(ImageList_Destroy(l));
    EXPECT_FALSE(ImageList_Create(0, 4, ILC_COLOR32, 0, 1));
    // Each side fits an int, but 65536 * 65536 pixels is 2^32, which overflows a 32-bit size.
    EXPECT_FALSE(ImageList_Create(1 << 16, 1 << 16, ILC_COLOR32, 0, 1));
    // The list made its own copies when images were added, so the source bitmaps are still the
    // test's to delete.
    for (HBITMAP o : {b, m, r}) DeleteObject(o);
}

TEST(ImageLists, DrawingBackgroundsTransparencyAndBlends) {
    // These are 0xRRGGBB like the canvas pixels, whereas RGB() puts red in the low byte. RGB(1, 2,
    // 3) is therefore expected as 0x010203.
    constexpr std::uint32_t kKey = 0xFF00FF, kRed = 0xC80000, kBack = 0x204060;
    HIMAGELIST l = ImageList_Create(2, 1, ILC_COLOR24 | ILC_MASK, 0, 4);
    HBITMAP b = Bitmap32(2, 1, {kKey, kRed});
    ASSERT_EQ(ImageList_AddMasked(l, b, RGB(255, 0, 255)), 0);
    bool masked = false;
    EXPECT_EQ(Peek(l, 0, 0, 0, &masked), 0u) << "keyed pixels become black";
    EXPECT_TRUE(masked);

    // The left pixel is the masked one and shows what lies behind the image; the right one is
    // opaque and shows how the image itself is drawn.
    struct Case {
        const char* what;
        COLORREF listBk;
        COLORREF bk, fg;
        UINT style;
        std::uint32_t left, right;  // expected pixels at x = 0 and 1
    };
    // An even mix of the two colours, rounded: red (400 + 2) / 4 = 100 and blue (510 + 2) / 4 =
    // 128, together 0x640080.
    const std::uint32_t half =
        ((0xC8 * 2 + 0x00 * 2 + 2) / 4) << 16 | ((0x00 * 2 + 0xFF * 2 + 2) / 4);  // red mixed with blue
    const Case cases[] = {
        {"transparent", CLR_NONE, CLR_DEFAULT, CLR_DEFAULT, ILD_TRANSPARENT, kBack, kRed},
        {"normal without background", CLR_NONE, CLR_DEFAULT, CLR_DEFAULT, ILD_NORMAL, kBack, kRed},
        {"normal with the list's background", RGB(0, 255, 0), CLR_DEFAULT, CLR_DEFAULT, ILD_NORMAL, 0x00FF00,
         kRed},
        {"transparent ignores the background", RGB(0, 255, 0), CLR_DEFAULT, CLR_DEFAULT, ILD_TRANSPARENT,
         kBack, kRed},
        {"given background", CLR_NONE, RGB(1, 2, 3), CLR_DEFAULT, ILD_NORMAL, 0x010203, kRed},
        {"blend 50 with blue", CLR_NONE, CLR_NONE, RGB(0, 0, 255), ILD_BLEND50, kBack, half},
        {"mask", CLR_NONE, CLR_NONE, CLR_DEFAULT, ILD_MASK, 0xFFFFFF, 0x000000},
        {"image only", CLR_NONE, CLR_NONE, CLR_DEFAULT, ILD_IMAGE, 0x000000, kRed},
    };
    for (const Case& k : cases) {
        // Set on each pass, because the background colour stays with the list and would carry over
        // into the next case.
        ImageList_SetBkColor(l, k.listBk);
        Canvas c(4, 3, kBack);
        // Drawing at (1, 1) leaves a border on the canvas, so that pixels outside the image can be
        // checked. A width and height of 0 mean the full image.
        ASSERT_TRUE(ImageList_DrawEx(l, 0, c.dc, 1, 1, 0, 0, k.bk, k.fg, k.style)) << k.what;
        EXPECT_EQ(c.At(1, 1), k.left) << k.what;
        EXPECT_EQ(c.At(2, 1), k.right) << k.what;
        EXPECT_EQ(c.At(3, 1), kBack) << k.what << ": nothing beyond the image";
        EXPECT_EQ(c.At(1, 0), kBack) << k.what;
    }
    // Blending with no colour draws the image half transparent over the destination.
    ImageList_SetBkColor(l, CLR_NONE);
    Canvas c(2, 1, kBack);
    ImageList_DrawEx(l, 0, c.dc, 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_BLEND50 | ILD_TRANSPARENT);
    // Half transparency is an alpha of 127 here, not 128; the other value would shift the expected
    // channels.
    EXPECT_EQ(c.At(1, 0), Blend(kRed, 127, kBack));
    // A part of the image: dx 1 draws the first column only.
    Canvas part(2, 1, kBack);
    // The first column is the masked pixel, so the given background shows there, while the second
    // column of the canvas stays untouched.
    ImageList_DrawEx(l, 0, part.dc, 0, 0, 1, 1, RGB(9, 9, 9), CLR_NONE, ILD_NORMAL);
    EXPECT_EQ(part.At(0, 0), 0x090909u);
    EXPECT_EQ(part.At(1, 0), kBack);
    ImageList_Destroy(l);
    DeleteObject(b);
}

TEST(ImageLists, AlphaImagesBlendOverTheDestination) {
    constexpr std::uint32_t kBack = 0x3080C0;
    HIMAGELIST l = ImageList_Create(3, 1, ILC_COLOR32 | ILC_MASK, 0, 4);
    // Straight alpha: opaque green, half red, transparent.
    HBITMAP b = Bitmap32(3, 1, {0xFF00FF00u, 0x80FF0000u, 0x00FFFFFFu});
    ASSERT_EQ(ImageList_Add(l, b, nullptr), 0);
    Canvas c(3, 1, kBack);
    ASSERT_TRUE(ImageList_Draw(l, 0, c.dc, 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(c.At(0, 0), 0x00FF00u);
    EXPECT_EQ(c.At(1, 0), Blend(0xFF0000, 0x80, kBack));
    EXPECT_EQ(c.At(2, 0), kBack);

    // Over the list's background colour the image is composed first.
    ImageList_SetBkColor(l, RGB(0, 0, 0));
    Canvas d(3, 1, kBack);
    ImageList_Draw(l, 0, d.dc, 0, 0, ILD_NORMAL);
    // Over black only the source share is left: (255 * 128 + 127) / 255 = 128, so 0x800000. The
    // transparent pixel shows the list's black and not the canvas.
    EXPECT_EQ(d.At(1, 0), ((0xFFu * 0x80 + 127) / 255) << 16);
    EXPECT_EQ(d.At(2, 0), 0u);

    // Constant alpha of the drawing state.
    IMAGELISTDRAWPARAMS p;
    p.himl = l;
    p.i = 0;
    Canvas e(3, 1, kBack);
    p.hdcDst = e.dc;
    p.rgbBk = CLR_NONE;
    p.fStyle = ILD_TRANSPARENT;
    p.fState = ILS_ALPHA;
    // With ILS_ALPHA, Frame carries the alpha for the whole image. Opaque green at 100 over a
    // green of 128 gives 100 + 78 = 178.
    p.Frame = 100;
    ASSERT_TRUE(ImageList_DrawIndirect(&p));
    EXPECT_EQ(e.At(0, 0), Blend(0x00FF00, 100, kBack));

    // The icon taken back keeps the alpha and masks what is fully transparent.
    HICON icon = ImageList_GetIcon(l, 0, ILD_NORMAL);
    ASSERT_TRUE(icon);
    ICONINFO ii{};
    // GetIconInfo hands out new bitmaps, which the caller has to delete.
    ASSERT_TRUE(GetIconInfo(icon, &ii));
    Canvas f(3, 1, 0);
    HDC mem = CreateCompatibleDC(nullptr);
    SelectObject(mem, ii.hbmColor);
    BitBlt(f.dc, 0, 0, 3, 1, mem, 0, 0, SRCCOPY);
    // Read from bits because At would drop the alpha. The red is still 0xFF, so the colour is
    // stored straight and not premultiplied.
    EXPECT_EQ(f.bits[1], 0x80FF0000u);
    // In an icon's mask black is opaque and white is transparent.
    SelectObject(mem, ii.hbmMask);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(mem, 2, 0), RGB(255, 255, 255));
    // Deleting the DC first releases the mask bitmap still selected in it, so that both bitmaps
    // can be deleted.
    DeleteDC(mem);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);

    // An icon added back lands where it came from.
    EXPECT_EQ(ImageList_AddIcon(l, icon), 1);
    EXPECT_EQ(Peek(l, 1, 1, 0), 0x80FF0000u);
    DestroyIcon(icon);
    ImageList_Destroy(l);
    DeleteObject(b);
}

TEST(ImageLists, IconsScaleToTheListAndImageInfoShowsTheStrip) {
    // A 4 x 4 icon without alpha: left half blue, right half masked.
    std::vector<std::uint32_t> px(16, 0x0000FF);
    std::vector<int> mask(16, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 2; x < 4; ++x) mask[static_cast<std::size_t>(y * 4 + x)] = 1;
    ICONINFO ii{};
    ii.hbmColor = Bitmap32(4, 4, px);
    ii.hbmMask = Mono(4, 4, mask);
    // The icon takes copies of both bitmaps, which is why the originals are deleted separately at
    // the end.
    HICON icon = CreateIconIndirect(&ii);
    ASSERT_TRUE(icon);
    HIMAGELIST l = ImageList_Create(2, 2, ILC_COLOR32 | ILC_MASK, 0, 4);
    ASSERT_EQ(ImageList_AddIcon(l, icon), 0);
    ASSERT_EQ(ImageList_AddIcon(l, icon), 1);
    bool masked = false;
    EXPECT_EQ(Peek(l, 0, 0, 1, &masked), 0x0000FFu);
    EXPECT_FALSE(masked);
    Peek(l, 0, 1, 0, &masked);
    EXPECT_TRUE(masked);
    // Index 5 is past the end, and -1 is the answer for a failure; nothing is appended.
    EXPECT_EQ(ImageList_ReplaceIcon(l, 5, icon), -1);

    IMAGEINFO info;
    ASSERT_TRUE(ImageList_GetImageInfo(l, 1, &info));
    // The images are stacked downwards in one bitmap, so image 1 of height 2 takes rows 2 to 4 and
    // its lower row is y = 3 in the reads below.
    EXPECT_EQ(info.rcImage.top, 2);
    EXPECT_EQ(info.rcImage.bottom, 4);
    EXPECT_EQ(info.rcImage.right, 2);
    HDC mem = CreateCompatibleDC(nullptr);
    // The bitmaps in the image information belong to the list, so the test deletes its DC but not
    // them.
    SelectObject(mem, info.hbmImage);
    EXPECT_EQ(GetPixel(mem, 0, 3), RGB(0, 0, 255));
    SelectObject(mem, info.hbmMask);
    EXPECT_EQ(GetPixel(mem, 1, 3), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mem, 0, 3), RGB(0, 0, 0));
    DeleteDC(mem);

    HIMAGELIST dup = ImageList_Duplicate(l);
    EXPECT_EQ(ImageList_GetImageCount(dup), 2);
    ImageList_Destroy(l);
    EXPECT_EQ(Peek(dup, 1, 0, 0), 0x0000FFu) << "a duplicate outlives its source";
    ImageList_Destroy(dup);
    DestroyIcon(icon);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
}

// ---- Images in the tree view ----

class TreeImages : public ctltest::ControlsTest {};

TEST_F(TreeImages, ImagesShiftTheLabelAreDrawnAndHitTested) {
    HWND tree = Make(WC_TREEVIEW, "", TVS_SHOWSELALWAYS, 10, 10, 200, 200, 12);
    HIMAGELIST l = ImageList_Create(20, 20, ILC_COLOR32 | ILC_MASK, 0, 4);
    // One strip with two images: red for the normal state and green for the selected one.
    std::vector<std::uint32_t> two(40 * 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            two[static_cast<std::size_t>(y * 40 + x)] = x < 20 ? 0xFFFF0000u : 0xFF00FF00u;
    HBITMAP b = Bitmap32(40, 20, two);
    ASSERT_EQ(ImageList_Add(l, b, nullptr), 0);

    TVINSERTSTRUCT ins;
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    ins.item.pszText = const_cast<LPSTR>("Канал");
    ins.item.iImage = 0;
    ins.item.iSelectedImage = 1;
    // The same structure is inserted twice, so the two items differ in nothing but their handles,
    // and later in which one is selected.
    auto first =
        reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
    auto second =
        reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
    RECT before{};
    // TVM_GETITEMRECT reads the item handle from the start of the rectangle that it then fills, so
    // it is copied in before each call. A wParam of 1 asks for the label alone, 0 for the whole
    // row.
    std::memcpy(static_cast<void*>(&before), &first, sizeof first);
    SendMessage(tree, TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&before));

    // The previous list is returned, and there was none.
    EXPECT_EQ(SendMessage(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(l)), 0);
    EXPECT_EQ(SendMessage(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0), reinterpret_cast<LRESULT>(l));
    EXPECT_GE(SendMessage(tree, TVM_GETITEMHEIGHT, 0, 0), 21) << "rows make room for the images";
    RECT after{};
    std::memcpy(static_cast<void*>(&after), &first, sizeof first);
    SendMessage(tree, TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&after));
    // The label moves by 20 pixels of image and 3 of gap. The position of the image is worked back
    // from this same 23.
    EXPECT_EQ(after.left, before.left + 23) << "image width and its gap";

    // Selecting the second item leaves the first in its normal state, so both images can be
    // checked in one painting.
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(second));
    UpdateWindow(host);
    UpdateWindow(tree);
    const int iconX = after.left - 23;  // client x of the image
    RECT r2{};
    std::memcpy(static_cast<void*>(&r2), &second, sizeof second);
    SendMessage(tree, TVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r2));
    POINT o{0, 0};
    ClientToScreen(tree, &o);
    RECT wr;
    GetWindowRect(tree, &wr);
    // WindowPixel counts from the window's corner, while item rectangles are in client
    // coordinates. The difference is the tree's border.
    const int dx = o.x - wr.left, dy = o.y - wr.top;
    EXPECT_EQ(qorvel::test::WindowPixel(tree, dx + iconX + 5, dy + after.top + 5), RGB(255, 0, 0))
        << "the image";
    EXPECT_EQ(qorvel::test::WindowPixel(tree, dx + iconX + 5, dy + r2.top + 5), RGB(0, 255, 0))
        << "the selected image";

    TVHITTESTINFO ht;
    // The image lies from 23 to 3 pixels left of the label, so 10 pixels left of it falls inside.
    ht.pt = POINT{after.left - 10, after.top + 5};
    SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht));
    EXPECT_EQ(ht.flags, TVHT_ONITEMICON);
    EXPECT_EQ(ht.hItem, first);
    // A tree view does not destroy the image list it was given, so that is left to the test.
    ImageList_Destroy(l);
    DeleteObject(b);
}

}  // namespace
