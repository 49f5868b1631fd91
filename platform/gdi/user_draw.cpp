// Classic-look helpers: edges, frame controls, icons.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/text_internal.h"

namespace win::gdi {

namespace {

// The mask drops the top byte of the COLORREF, so flag bits kept there never reach the pixel
// conversion.
Paint Solid(COLORREF c) {
    Paint p;
    p.color = PixelFromColor(c & 0xFFFFFF);
    return p;
}

void Fill(DCObj& dc, const RECT& surf, COLORREF c) {
    PaintRect(dc, surf, Solid(c));
}

// One ring of an edge on the sides given; shrinks r on those sides.
void Ring(DCObj& dc, RECT& r, COLORREF lt, COLORREF rb, UINT sides) {
    // An empty or inverted rectangle is left untouched, so repeated rings on a tiny control stop
    // once no area is left.
    if (r.right <= r.left || r.bottom <= r.top) return;
    // The top and left strips stop one pixel short, which leaves the top-right and bottom-left
    // corner pixels to the rb colour. For {0,0,10,10} with all sides, lt covers {0,0,9,1} and
    // {0,0,1,9}, while rb covers {0,9,10,10} and {9,0,10,10}.
    if (sides & BF_TOP) Fill(dc, {r.left, r.top, r.right - 1, r.top + 1}, lt);
    if (sides & BF_LEFT) Fill(dc, {r.left, r.top, r.left + 1, r.bottom - 1}, lt);
    if (sides & BF_BOTTOM) Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, rb);
    if (sides & BF_RIGHT) Fill(dc, {r.right - 1, r.top, r.right, r.bottom}, rb);
    // Only the painted sides move in, so the next ring or the middle fill still reaches the border
    // on an omitted side. With all four sides, {0,0,10,10} becomes {1,1,9,9}.
    if (sides & BF_LEFT) ++r.left;
    if (sides & BF_TOP) ++r.top;
    if (sides & BF_RIGHT) --r.right;
    if (sides & BF_BOTTOM) --r.bottom;
}

// Paints a symbol glyph centred in a surface rectangle.
void Symbol(DCObj& dc, const RECT& r, char32_t c, COLORREF color, int size) {
    // This writes pixels straight to the target bitmap, so it has to test for a missing bitmap and
    // check the clip for each pixel itself.
    BitmapObj* bm = dc.Target();
    if (!bm || size <= 0) return;
    // The cap bounds the glyph bitmap for huge controls. It comes before the centring below, so a
    // capped symbol still sits in the middle.
    size = std::min(size, 512);
    Glyph g = MarlettGlyph(c, size);
    // The size x size cell is centred, not the glyph's own bounds. A 13-pixel symbol in a 16-pixel
    // wide area starts (16 - 13) / 2 = 1 pixel in.
    int x0 = r.left + (r.right - r.left - size) / 2, y0 = r.top + (r.bottom - r.top - size) / 2;
    const RegionData& clip = dc.Clip();
    std::uint32_t px = PixelFromColor(color & 0xFFFFFF);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            // Coverage is cut at half, so symbols come out hard-edged and nothing is blended with
            // the background.
            if (g.coverage[static_cast<std::size_t>(y * g.width + x)] < 128) continue;
            if (!clip.Contains(x0 + x, y0 + y)) continue;
            bm->Set(x0 + x, y0 + y, px);
        }
}

// Draws up to two nested rings, outer before inner, and leaves r as the interior that remains.
// Callers depend on that shrunken r to place content or to report the adjusted rectangle. BF_MONO
// is tested before BF_FLAT, so it wins when both are set.
void Edge(DCObj& dc, RECT& r, UINT edge, UINT flags) {
    COLORREF light = SysColorValue(COLOR_3DLIGHT), hilight = SysColorValue(COLOR_3DHILIGHT),
             shadow = SysColorValue(COLOR_3DSHADOW), dark = SysColorValue(COLOR_3DDKSHADOW),
             face = SysColorValue(COLOR_3DFACE);
    // Only the four side bits go on to Ring; the style bits in the same flags word are handled
    // here.
    UINT sides = flags & BF_RECT;
    if (flags & BF_MONO) {
        COLORREF c = SysColorValue(COLOR_WINDOWFRAME);
        if (edge & BDR_OUTER) Ring(dc, r, c, c, sides);
        if (edge & BDR_INNER) Ring(dc, r, c, c, sides);
    } else if (flags & BF_FLAT) {
        // In flat style, raised and sunken bits look alike: all that counts is whether an outer or
        // inner bit is present.
        if (edge & BDR_OUTER) Ring(dc, r, shadow, shadow, sides);
        if (edge & BDR_INNER) Ring(dc, r, face, face, sides);
    } else {
        // BF_SOFT swaps the two light colours between the outer and inner raised rings; sunken
        // rings do not change. If raised and sunken bits are both set for one ring, raised wins.
        bool soft = (flags & BF_SOFT) != 0;
        if (edge & BDR_RAISEDOUTER)
            Ring(dc, r, soft ? hilight : light, dark, sides);
        else if (edge & BDR_SUNKENOUTER)
            Ring(dc, r, shadow, hilight, sides);
        if (edge & BDR_RAISEDINNER)
            Ring(dc, r, soft ? light : hilight, shadow, sides);
        else if (edge & BDR_SUNKENINNER)
            Ring(dc, r, dark, light, sides);
    }
    // The fill comes last and uses the shrunken r, so it cannot paint over the rings.
    if (flags & BF_MIDDLE) Fill(dc, r, (flags & BF_MONO) ? SysColorValue(COLOR_WINDOW) : face);
}

// Returns the largest square that fits, centred in r. A 20 x 13 rectangle at the origin gives size
// 13 and left (20 - 13) / 2 = 3, so {3,0,16,13}.
RECT Square(const RECT& r) {
    int size = std::min(r.right - r.left, r.bottom - r.top);
    int l = r.left + (r.right - r.left - size) / 2, t = r.top + (r.bottom - r.top - size) / 2;
    return {l, t, l + size, t + size};
}

}  // namespace
}  // namespace win::gdi

namespace win {

using namespace gdi;

BOOL DrawEdge(HDC hdc, RECT* rc, UINT edge, UINT flags) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !rc) return FALSE;
    if (flags & BF_DIAGONAL) return TRUE;
    RECT r = dc->ToSurface(*rc);
    Edge(*dc, r, edge, flags);
    // Edge has shrunk r to the interior. Subtracting the DC's shift turns it back from surface
    // coordinates into the caller's own before it is stored.
    if (flags & BF_ADJUST) {
        POINT s = dc->Shift();
        *rc = {r.left - s.x, r.top - s.y, r.right - s.x, r.bottom - s.y};
    }
    return TRUE;
}

// Paints one control picture, chosen by type and by the low byte of state. Push buttons, scroll
// buttons and caption buttons share the frame and glyph helpers below; check boxes, radio buttons,
// the size grip and menu symbols are painted directly. An unknown type paints nothing and returns
// FALSE.
BOOL DrawFrameControl(HDC hdc, RECT* rc, UINT type, UINT state) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !rc) return FALSE;
    RECT r = dc->ToSurface(*rc);
    bool pushed = (state & DFCS_PUSHED) != 0, inactive = (state & DFCS_INACTIVE) != 0,
         flat = (state & DFCS_FLAT) != 0;
    COLORREF text = SysColorValue(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    // Takes its rectangle by reference, and Edge shrinks it to the face inside the frame. A pushed
    // flat button has one ring and the other forms have two, so its face is one pixel larger on
    // each side.
    auto button = [&](RECT& inner) {
        UINT flags = BF_RECT | BF_MIDDLE | (flat ? BF_FLAT : 0) | ((state & DFCS_MONO) ? BF_MONO : 0);
        Edge(*dc, inner, pushed ? (flat ? BDR_SUNKENOUTER : EDGE_SUNKEN) : EDGE_RAISED, flags);
    };
    // Takes the area by value, so the pushed offset stays local. An inactive glyph is embossed: a
    // highlight copy goes one pixel down and right first, then the grey glyph covers most of it.
    // Reversing the two calls would put the highlight on top.
    auto glyph = [&](RECT area, char32_t c) {
        int size = std::min(area.right - area.left, area.bottom - area.top);
        if (pushed) OffsetRect(&area, 1, 1);
        if (inactive)
            Symbol(*dc, {area.left + 1, area.top + 1, area.right + 1, area.bottom + 1}, c,
                   SysColorValue(COLOR_3DHILIGHT), size);
        Symbol(*dc, area, c, text, size);
    };
    switch (type) {
        case DFC_BUTTON: {
            // The low byte holds the control kind, and its meaning depends on type. Pushed,
            // checked, inactive, flat and similar state bits lie above it.
            UINT kind = state & 0xFF;
            if (kind & DFCS_BUTTONPUSH) {
                RECT inner = r;
                button(inner);
                // The rectangle is written back only on request, and then holds the face inside
                // the frame in the caller's coordinates.
                if (state & DFCS_ADJUSTRECT) {
                    POINT s = dc->Shift();
                    *rc = {inner.left - s.x, inner.top - s.y, inner.right - s.x, inner.bottom - s.y};
                }
                return TRUE;
            }
            RECT box = Square(r);
            // DFCS_BUTTONCHECK is zero and cannot be tested as a bit, so a check box is what
            // remains after the push and radio tests.
            bool radio = (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) != 0;
            COLORREF well = SysColorValue((pushed || inactive) ? COLOR_3DFACE : COLOR_WINDOW);
            if (radio) {
                int sz = box.right - box.left;
                // Only the top and bottom of the clip box are used, as the row range passed to
                // EllipseRegion.
                RECT cb = dc->Clip().Box();
                auto disc = [&](int inset, COLORREF c) {
                    PaintRegion(*dc,
                                EllipseRegion(box.left + inset, box.top + inset, box.right - inset,
                                              box.bottom - inset, cb.top, cb.bottom),
                                Solid(c));
                };
                // The mask form is a plain black disc over the full box, with no rings, well or
                // dot.
                if (kind & DFCS_BUTTONRADIOMASK) {
                    disc(0, RGB(0, 0, 0));
                    return TRUE;
                }
                // The radio button is built from the outside in, each smaller disc covering all
                // but a rim of the last. Subtracting an ellipse moved one pixel down and right
                // from its twin leaves an upper-left crescent, which gives the shadow side of each
                // rim. The order of the five paints must stay as it is.
                disc(0, SysColorValue(COLOR_3DHILIGHT));
                // Upper-left shadow half: the disc shifted up-left minus nothing, approximated by rings.
                PaintRegion(
                    *dc,
                    RegionData::Combine(
                        EllipseRegion(box.left, box.top, box.right - 1, box.bottom - 1, cb.top, cb.bottom),
                        EllipseRegion(box.left + 1, box.top + 1, box.right, box.bottom, cb.top, cb.bottom),
                        RGN_DIFF),
                    Solid(SysColorValue(COLOR_3DSHADOW)));
                disc(1, SysColorValue(COLOR_3DLIGHT));
                PaintRegion(*dc,
                            RegionData::Combine(EllipseRegion(box.left + 1, box.top + 1, box.right - 2,
                                                              box.bottom - 2, cb.top, cb.bottom),
                                                EllipseRegion(box.left + 2, box.top + 2, box.right - 1,
                                                              box.bottom - 1, cb.top, cb.bottom),
                                                RGN_DIFF),
                            Solid(SysColorValue(COLOR_3DDKSHADOW)));
                disc(2, well);
                if (state & DFCS_CHECKED) {
                    // The dot's inset grows with the box but is at least 2. A 13-pixel box gives
                    // 13 * 4 / 13 = 4 and so a 5-pixel dot; a 6-pixel box gives 1, raised to 2,
                    // and a 2-pixel dot. The wide type keeps the multiplication from overflowing.
                    int in = static_cast<int>(std::max<long long>(2, static_cast<long long>(sz) * 4 / 13));
                    disc(in, text);
                }
                return TRUE;
            }
            RECT inner = box;
            // The sunken edge takes two pixels from each side and the flat one takes one, so a
            // 13-pixel box leaves a 9- or 11-pixel well for the check mark.
            Edge(*dc, inner, (state & DFCS_FLAT) ? BDR_SUNKENOUTER : EDGE_SUNKEN,
                 BF_RECT | ((state & DFCS_FLAT) ? BF_FLAT : 0));
            bool threeState = (kind & DFCS_BUTTON3STATE) != 0;
            // A checked three-state box shows the indeterminate look: a light fill here and a grey
            // mark below, whatever the pushed or inactive state.
            Fill(*dc, inner, threeState && (state & DFCS_CHECKED) ? SysColorValue(COLOR_3DLIGHT) : well);
            if (state & DFCS_CHECKED) {
                Symbol(*dc, inner, U'a', threeState ? SysColorValue(COLOR_GRAYTEXT) : text,
                       std::min(inner.right - inner.left, inner.bottom - inner.top));
            }
            return TRUE;
        }
        case DFC_SCROLL: {
            UINT kind = state & 0xFF;
            if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
                Fill(*dc, r, SysColorValue(COLOR_3DFACE));
                // Capping the size bounds the pixel loops below for very large rectangles.
                int size = std::min({r.right - r.left, r.bottom - r.top, 512});
                for (int k = 0; k < 3; ++k) {
                    // The three diagonals start at one, two and three quarters of the size from
                    // the right edge. For size 16 they are 4, 8 and 12 pixels long.
                    int off = (k + 1) * size / 4;
                    for (int i = 0; i < off; ++i) {
                        // Each line climbs from the bottom row to the right edge. Its highlight
                        // lies one pixel to the right, and the x + 1 < r.right test keeps the last
                        // one inside the rectangle.
                        int x = r.right - off + i, y = r.bottom - 1 - i;
                        if (dc->Clip().Contains(x, y))
                            dc->Target()->Set(x, y, PixelFromColor(SysColorValue(COLOR_3DSHADOW)));
                        if (dc->Clip().Contains(x + 1, y) && x + 1 < r.right)
                            dc->Target()->Set(x + 1, y, PixelFromColor(SysColorValue(COLOR_3DHILIGHT)));
                    }
                }
                return TRUE;
            }
            RECT inner = r;
            button(inner);
            // The down arrow is the default, so it also serves the combo box button and any kind
            // not matched below.
            char32_t c = U'6';
            if (kind == DFCS_SCROLLUP)
                c = U'5';
            else if (kind == DFCS_SCROLLLEFT)
                c = U'3';
            else if (kind == DFCS_SCROLLRIGHT)
                c = U'4';
            glyph(inner, c);
            return TRUE;
        }
        case DFC_CAPTION: {
            RECT inner = r;
            button(inner);
            // The close symbol is the default, because DFCS_CAPTIONCLOSE is zero and has no case
            // of its own.
            char32_t c = U'r';
            switch (state & 0xFF) {
                case DFCS_CAPTIONMIN:
                    c = U'0';
                    break;
                case DFCS_CAPTIONMAX:
                    c = U'1';
                    break;
                case DFCS_CAPTIONRESTORE:
                    c = U'2';
                    break;
                case DFCS_CAPTIONHELP:
                    c = U's';
                    break;
                default:
                    break;
            }
            glyph(inner, c);
            return TRUE;
        }
        case DFC_MENU:
        case DFC_POPUPMENU: {
            // Menu symbols use fixed black on white instead of system colours, and the pushed and
            // inactive bits have no effect on them.
            Fill(*dc, r, RGB(255, 255, 255));
            // The check mark is the default, so DFCS_MENUCHECK needs no case.
            char32_t c = U'a';
            switch (state & 0xFF) {
                case DFCS_MENUARROW:
                    c = U'4';
                    break;
                case DFCS_MENUBULLET:
                    c = U'h';
                    break;
                case DFCS_MENUARROWRIGHT:
                    c = U'3';
                    break;
                default:
                    break;
            }
            Symbol(*dc, r, c, RGB(0, 0, 0), std::min(r.right - r.left, r.bottom - r.top));
            return TRUE;
        }
        default:
            return FALSE;
    }
}

// ---------------------------------------------------------------------------------------------------
// Icons

namespace {

// Makes an independent copy with the same size, depth and palette, or returns null if the bitmap
// cannot be created. Rows are copied whole by stride, which relies on equal width and depth giving
// an equal stride.
std::shared_ptr<BitmapObj> CopyBitmap(const BitmapObj& src) {
    auto copy = MakeBitmap(src.width, src.height, src.bpp, true, src.dib);
    if (!copy) return nullptr;
    copy->palette = src.palette;
    for (int y = 0; y < src.height; ++y)
        std::memcpy(copy->Row(y), src.Row(y), static_cast<std::size_t>(src.stride));
    return copy;
}

// Tells real alpha from an unused top byte: a 32-bit image whose top bytes are all zero would
// vanish if blended, so it is reported as having none and DrawIconEx uses the mask. One nonzero
// byte is enough for true.
bool HasAlpha(const BitmapObj& bm) {
    if (bm.bpp != 32) return false;
    for (int y = 0; y < bm.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(bm.Row(y));
        for (int x = 0; x < bm.width; ++x)
            if (row[x] >> 24) return true;
    }
    return false;
}

}  // namespace

// The icon gets its own copies of both bitmaps, so the caller keeps ownership of the ones passed
// in. A mask is required; colour may be absent, but a colour handle that is given must be valid.
HICON CreateIconIndirect(const ICONINFO* info) {
    Guard g(Mutex());
    if (!info) return nullptr;
    auto mask = Find<BitmapObj>(info->hbmMask, Kind::Bitmap);
    auto color = info->hbmColor ? Find<BitmapObj>(info->hbmColor, Kind::Bitmap) : nullptr;
    if (!mask || (info->hbmColor && !color)) return nullptr;
    auto icon = std::make_shared<IconObj>();
    icon->isIcon = info->fIcon;
    icon->hotX = info->xHotspot;
    icon->hotY = info->yHotspot;
    icon->mask = CopyBitmap(*mask);
    if (color) icon->color = CopyBitmap(*color);
    if (!icon->mask || (color && !icon->color)) return nullptr;
    // Icons ignore the given hot spot and use the centre; cursors keep theirs. Without a colour
    // bitmap the mask holds two images stacked, so a quarter of its height is the middle of one: a
    // 32 x 64 mask gives (16, 16).
    if (icon->isIcon && !color) {
        icon->hotX = static_cast<DWORD>(mask->width / 2);
        icon->hotY = static_cast<DWORD>(mask->height / 4);
    } else if (icon->isIcon) {
        icon->hotX = static_cast<DWORD>(color->width / 2);
        icon->hotY = static_cast<DWORD>(color->height / 2);
    }
    return static_cast<HICON>(AddObject(icon));
}

BOOL GetIconInfo(HICON h, ICONINFO* info) {
    Guard g(Mutex());
    auto icon = Find<IconObj>(h, Kind::Icon);
    if (!icon || !info) return FALSE;
    info->fIcon = icon->isIcon;
    info->xHotspot = icon->hotX;
    info->yHotspot = icon->hotY;
    // The caller receives new bitmaps under new handles and must delete them; changing them does
    // not affect the icon. hbmColor stays null for an icon that has only a mask.
    auto m = CopyBitmap(*icon->mask);
    info->hbmMask = m ? static_cast<HBITMAP>(AddObject(m)) : nullptr;
    info->hbmColor = nullptr;
    if (icon->color) {
        auto c = CopyBitmap(*icon->color);
        info->hbmColor = c ? static_cast<HBITMAP>(AddObject(c)) : nullptr;
    }
    return TRUE;
}

BOOL DestroyIcon(HICON h) {
    Guard g(Mutex());
    auto icon = Find<IconObj>(h, Kind::Icon);
    if (!icon) return FALSE;
    if (icon->stock) return TRUE;  // a shared icon stays for the whole run
    return RemoveObject(h) ? TRUE : FALSE;
}

HICON CopyIcon(HICON h) {
    Guard g(Mutex());
    auto icon = Find<IconObj>(h, Kind::Icon);
    if (!icon) return nullptr;
    auto copy = std::make_shared<IconObj>(*icon);
    // The copy must not inherit the stock mark, or DestroyIcon would report success and never
    // remove it.
    copy->stock = false;
    return static_cast<HICON>(AddObject(copy));
}

// Draws the icon with its alpha channel if it has one, otherwise with the classic AND mask and XOR
// image. With a brush, the result is composed off screen and reaches hdc in a single blit.
BOOL DrawIconEx(HDC hdc, int x, int y, HICON h, int width, int height, UINT step, HBRUSH flickerFree,
                UINT flags) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    auto icon = Find<IconObj>(h, Kind::Icon);
    if (!dc || !icon) return FALSE;
    int iw = icon->color ? icon->color->width : icon->mask->width;
    // A mask-only icon stacks its AND and XOR images, so its drawn height is half that of the
    // bitmap.
    int ih = icon->color ? icon->color->height : icon->mask->height / 2;
    if (ih <= 0) return FALSE;
    // Zero means the system icon or cursor size with DI_DEFAULTSIZE, and the icon's own size
    // without it. Width and height are resolved separately.
    if (width == 0)
        width = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(icon->isIcon ? SM_CXICON : SM_CXCURSOR) : iw;
    if (height == 0)
        height = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(icon->isIcon ? SM_CYICON : SM_CYCURSOR) : ih;
    if (width <= 0 || height <= 0) return FALSE;
    // DI_NORMAL is DI_MASK and DI_IMAGE together, so a call that names neither draws both.
    if (!(flags & DI_NORMAL)) flags |= DI_NORMAL;

    // Everything is composed in a scratch bitmap, so that a flicker-free brush fills first.
    HDC target = hdc;
    int tx = x, ty = y;
    HDC scratchDc = nullptr;
    HBITMAP scratchBmp = nullptr;
    if (flickerFree) {
        scratchDc = CreateCompatibleDC(nullptr);
        scratchBmp = CreateCompatibleBitmap(nullptr, width, height);
        SelectObject(scratchDc, scratchBmp);
        RECT all{0, 0, width, height};
        FillRect(scratchDc, &all, flickerFree);
        target = scratchDc;
        tx = ty = 0;
    }
    HDC mem = CreateCompatibleDC(nullptr);
    // SelectObject needs handles, so the icon's bitmaps get temporary ones for the length of this
    // call.
    auto maskH = static_cast<HBITMAP>(AddObject(icon->mask));
    HBITMAP colorH = icon->color ? static_cast<HBITMAP>(AddObject(icon->color)) : nullptr;
    // When a monochrome bitmap is blitted to a colour target, 0 bits take the text colour and 1
    // bits the background colour. Black and white make the mask work with SRCAND: 0 clears the
    // pixel, 1 keeps it.
    COLORREF oldText = SetTextColor(target, RGB(0, 0, 0)), oldBk = SetBkColor(target, RGB(255, 255, 255));
    if (icon->color && (flags & DI_IMAGE) && HasAlpha(*icon->color)) {
        // Per-pixel alpha (straight, not premultiplied): blend the colour bitmap.
        auto pre = CopyBitmap(*icon->color);
        for (int yy = 0; yy < pre->height; ++yy) {
            std::uint32_t* row = pre->Row32(yy);
            for (int xx = 0; xx < pre->width; ++xx) {
                std::uint32_t v = row[xx], a = v >> 24;
                // AlphaBlend expects premultiplied colour, so each channel is scaled by alpha /
                // 255 with rounding. Channel 200 at alpha 128 gives (25600 + 127) / 255 = 100.
                // This is done on a copy, so the icon keeps its straight values.
                auto mul = [&](int sh) { return (((v >> sh) & 255) * a + 127) / 255 << sh; };
                row[xx] = (a << 24) | mul(16) | mul(8) | mul(0);
            }
        }
        auto preH = static_cast<HBITMAP>(AddObject(pre));
        SelectObject(mem, preH);
        BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(target, tx, ty, width, height, mem, 0, 0, iw, ih, bf);
        // Another bitmap is selected first, because a bitmap should not be deleted while a DC
        // still holds it.
        SelectObject(mem, maskH);
        DeleteObject(preH);
    } else {
        // The mask must come before the image: AND blackens the opaque area, then XOR puts the
        // image into it. Where the mask is white and the image black, the background survives both
        // steps. If only one part is requested, it is copied plainly.
        if (flags & DI_MASK) {
            SelectObject(mem, maskH);
            StretchBlt(target, tx, ty, width, height, mem, 0, 0, iw, ih,
                       (flags & DI_IMAGE) ? SRCAND : SRCCOPY);
        }
        if (flags & DI_IMAGE) {
            if (icon->color) {
                SelectObject(mem, colorH);
                StretchBlt(target, tx, ty, width, height, mem, 0, 0, iw, ih,
                           (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
            } else {
                SelectObject(mem, maskH);
                // The source starts at row ih because the XOR image is the lower half of the mask
                // bitmap, row 32 in a 32 x 64 mask.
                StretchBlt(target, tx, ty, width, height, mem, 0, ih, iw, ih,
                           (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
            }
        }
    }
    // Without a brush the target is the caller's own DC, so its colours have to be put back.
    SetTextColor(target, oldText);
    SetBkColor(target, oldBk);
    // The DC goes first so that it no longer holds the bitmaps. After that only the temporary
    // handles are removed; the icon still owns its mask and colour.
    DeleteDC(mem);
    RemoveObject(maskH);
    if (colorH) RemoveObject(colorH);
    if (scratchDc) {
        BitBlt(hdc, x, y, width, height, scratchDc, 0, 0, SRCCOPY);
        DeleteDC(scratchDc);
        DeleteObject(scratchBmp);
    }
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

// ---------------------------------------------------------------------------------------------------
// System bitmaps

namespace {
// Holds the one loader for the process, null until it is set. Both users take the mutex before
// touching the reference.
BitmapResourceLoader& Loader() {
    static BitmapResourceLoader loader = nullptr;
    return loader;
}

// Builds a 52 x 39 sheet of 13-pixel cells by letting DrawFrameControl paint each one. Rows are
// check box, radio button and three-state; columns are plain, checked, pushed, and pushed with
// checked. The caller owns the bitmap.
HBITMAP MakeCheckBoxes() {
    constexpr int kCell = 13;
    HBITMAP bmp = CreateCompatibleBitmap(nullptr, kCell * 4, kCell * 3);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all{0, 0, kCell * 4, kCell * 3};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    const UINT rows[3] = {DFCS_BUTTONCHECK, DFCS_BUTTONRADIO, DFCS_BUTTON3STATE};
    const UINT cols[4] = {0, DFCS_CHECKED, DFCS_PUSHED, DFCS_PUSHED | DFCS_CHECKED};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            RECT cell{c * kCell, r * kCell, (c + 1) * kCell, (r + 1) * kCell};
            DrawFrameControl(dc, &cell, DFC_BUTTON, rows[r] | cols[c]);
        }
    // Restoring the old bitmap releases the sheet from the DC, so the caller can select it into
    // another one.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bmp;
}
}  // namespace

void SetBitmapResourceLoader(BitmapResourceLoader loader) {
    Guard g(Mutex());
    Loader() = loader;
}

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
    BitmapResourceLoader loader;
    {
        Guard g(Mutex());
        // The pointer is copied under the lock and called after the lock is released, so a loader
        // does not run while this function holds the mutex.
        loader = Loader();
    }
    if (instance) return loader ? loader(instance, name) : nullptr;
    // Without an instance, name is not a string but a numeric system bitmap id carried in the
    // pointer, so it must not be dereferenced.
    auto id = reinterpret_cast<std::uintptr_t>(name);
    if (id == static_cast<std::uintptr_t>(OBM_CHECKBOXES)) return MakeCheckBoxes();
    return nullptr;
}

}  // namespace win
