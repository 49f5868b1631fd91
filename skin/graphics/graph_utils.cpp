/*
 * Helpers for painting and laying out controls: bevelled and dotted frames, tiled pictures, button
 * placement, text measuring and picture loading. Most of them work only on their arguments and put
 * a device context back as they found it. The exception is the pair of layered-window entries at
 * the end, which are global pointers that stay null until GraphUtilsStartup finds them and become
 * null again at shutdown, so callers test them before use.
 */
#include "skin/graphics/graph_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "framework/graphics/graphics.h"
#include "framework/graphics/jpeg.h"
#include "framework/rtl/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/rect.h"
#include "platform/sys/optional_entries.h"
#include "skin/graphics/fills.h"

namespace skin {

// ---- Frames ----

void DrawRectangleOnDC(win::HDC DC, win::RECT& R, fw::TColor TopLeftColor, fw::TColor BottomRightColor,
                       int& Width) {
    win::HPEN topLeft = win::CreatePen(win::PS_SOLID, 1, fw::ColorToRGB(TopLeftColor));
    win::HPEN bottomRight = win::CreatePen(win::PS_SOLID, 1, fw::ColorToRGB(BottomRightColor));
    win::HGDIOBJ oldPen = win::SelectObject(DC, topLeft);
    win::HGDIOBJ oldBrush = win::SelectObject(DC, win::GetStockObject(win::NULL_BRUSH));
    // Right and bottom become the last pixels inside R for drawing and are moved back out after
    // the loop. R of 0, 0, 10, 10 with Width 2 ends as 2, 2, 8, 8.
    --R.right;
    --R.bottom;
    while (Width > 0) {
        --Width;
        // Polyline leaves out its end point, so the top-right corner falls to the second line.
        // That one ends at R.left - 1 so that the bottom-left corner is still drawn, over the
        // first colour.
        const win::POINT first[] = {{R.left, R.bottom}, {R.left, R.top}, {R.right, R.top}};
        win::SelectObject(DC, topLeft);
        win::Polyline(DC, first, 3);
        const win::POINT second[] = {{R.right, R.top}, {R.right, R.bottom}, {R.left - 1, R.bottom}};
        win::SelectObject(DC, bottomRight);
        win::Polyline(DC, second, 3);
        ++R.left;
        ++R.top;
        --R.right;
        --R.bottom;
    }
    ++R.right;
    ++R.bottom;
    Width = 0;
    // The pens must be out of the context before they are deleted.
    win::SelectObject(DC, oldPen);
    win::SelectObject(DC, oldBrush);
    win::DeleteObject(topLeft);
    win::DeleteObject(bottomRight);
}

void FocusRect(fw::TCanvas* Canvas, const win::RECT& R, fw::TColor First, fw::TColor Second) {
    if (Canvas == nullptr || R.right <= R.left || R.bottom <= R.top) return;
    const int right = R.right - 1, bottom = R.bottom - 1;
    // Drops points outside R. The loops rely on this, since they start one pixel before the edge
    // and may run past the far one.
    auto put = [&](int x, int y, fw::TColor c) {
        if (x >= R.left && x <= right && y >= R.top && y <= bottom) Canvas->SetPixel(x, y, c);
    };
    // For a width of 10 from column 0, w3 is 3: columns 0, 3, 6 and 9 get Second, 2, 5 and 8 get
    // First, and 1, 4 and 7 keep their pixels.
    const int w3 = (R.right - R.left) / 3, h3 = (R.bottom - R.top) / 3;
    for (int i = 0; i <= w3; ++i) {
        const int x = R.left + 3 * i;
        put(x, R.top, Second);
        put(x, bottom, Second);
        put(x - 1, R.top, First);
        put(x - 1, bottom, First);
    }
    for (int j = 0; j <= h3; ++j) {
        const int y = R.top + 3 * j;
        put(R.left, y, Second);
        put(right, y, Second);
        put(R.left, y - 1, First);
        put(right, y - 1, First);
    }
}

// ---- Tiling ----

void TileBitmap(fw::TCanvas* Canvas, const win::RECT& R, fw::TGraphic* Graphic) {
    if (Canvas == nullptr || Graphic == nullptr) return;
    const int tw = Graphic->Width(), th = Graphic->Height();
    if (tw <= 0 || th <= 0 || R.right <= R.left || R.bottom <= R.top) return;
    if (auto* bitmap = dynamic_cast<fw::TBitmap*>(Graphic)) {
        win::HDC dst = Canvas->Handle();
        win::HDC src = bitmap->Canvas()->Handle();
        for (int y = R.top; y < R.bottom; y += th) {
            // Tiles at the far edges are cut by size: 25 columns with a tile of 10 are copied as
            // 10, 10 and 5.
            const int h = std::min(th, R.bottom - y);
            for (int x = R.left; x < R.right; x += tw)
                win::BitBlt(dst, x, y, std::min(tw, R.right - x), h, src, 0, 0, win::SRCCOPY);
        }
    } else if (dynamic_cast<fw::TJPEGImage*>(Graphic) != nullptr) {
        win::HDC dc = Canvas->Handle();
        const int saved = win::SaveDC(dc);
        // Draw places whole pictures, so the clip cuts the last column and row. The counts below
        // may include one tile too many, which falls outside the clip.
        win::IntersectClipRect(dc, R.left, R.top, R.right, R.bottom);
        const int columns = (R.right - R.left) / tw + 1, rows = (R.bottom - R.top) / th + 1;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                Canvas->Draw(R.left + column * tw, R.top + row * th, Graphic);
        win::RestoreDC(dc, saved);
        // RestoreDC changes the selected objects without the canvas taking part, so the canvas is
        // refreshed after it.
        Canvas->Refresh();
    }
}

// ---- Layout and measuring ----

void CalcButtonLayout(const win::RECT& Client, win::POINT GlyphSize, win::SIZE TextSize,
                      fw::TButtonLayout Layout, fw::TAlignment Alignment, int Margin, int Spacing,
                      win::POINT& GlyphPos, win::RECT& TextBounds, int BiDiFlags) {
    // Right-to-left reading swaps the glyph's side only; Alignment stays as passed.
    if ((BiDiFlags & bfRightToLeftReading) != 0) {
        if (Layout == fw::blGlyphLeft)
            Layout = fw::blGlyphRight;
        else if (Layout == fw::blGlyphRight)
            Layout = fw::blGlyphLeft;
    }
    const int cw = Client.right - Client.left, ch = Client.bottom - Client.top;
    const int gw = GlyphSize.x, gh = GlyphSize.y, tw = TextSize.cx, th = TextSize.cy;
    const bool horizontal = Layout == fw::blGlyphLeft || Layout == fw::blGlyphRight;

    // Positions are relative to the client's corner until the last lines add Client.left and
    // Client.top.
    TextBounds = win::RECT{0, 0, tw, th};
    GlyphPos = win::POINT{0, 0};
    win::POINT text{0, 0};
    if (horizontal) {
        GlyphPos.y = (ch - gh + 1) / 2;
        text.y = (ch - th + 1) / 2;
    } else {
        GlyphPos.x = (cw - gw + 1) / 2;
        text.x = (cw - tw + 1) / 2;
    }
    // With only a glyph or only a caption there is nothing to separate, and the 0 also switches
    // off automatic spacing below.
    if (tw == 0 || gw == 0) Spacing = 0;

    // Sizes along the axis on which glyph and caption follow each other: client, glyph and text.
    const int c = horizontal ? cw : ch, g = horizontal ? gw : gh, t = horizontal ? tw : th;
    if (Margin == -1) {
        if (Spacing < 0) {
            // Free space is split into three equal parts: with c 100, g 16 and t 40, the 44 left
            // over gives 14 for both margin and spacing.
            Spacing = (c - (g + t)) / 3;
            Margin = Spacing;
        } else {
            Margin = Alignment == fw::taCenter ? (c - (g + Spacing + t) + 1) / 2 : 2;
        }
    } else if (Spacing < 0) {
        // Centres the caption in what the glyph leaves: with c 100, Margin 4, g 16 and t 40,
        // Spacing is 20.
        Spacing = ((c - (Margin + g)) - t) / 2;
    }

    switch (Layout) {
        case fw::blGlyphLeft:
            if (Alignment == fw::taLeftJustify) {
                GlyphPos.x = Margin;
                text.x = Margin + gw + Spacing;
                // Only this case narrows the caption, so that a long text stops Margin short of
                // the right edge.
                TextBounds.right = std::min(tw, cw - Margin - text.x);
            } else if (Alignment == fw::taRightJustify) {
                text.x = cw - Margin - tw;
                GlyphPos.x = text.x - Spacing - gw;
            } else {
                // A pair too wide to centre starts at Margin instead of further left.
                GlyphPos.x = std::max((cw - tw - Spacing - gw) / 2, Margin);
                text.x = GlyphPos.x + Spacing + gw;
            }
            break;
        case fw::blGlyphRight:
            if (Alignment == fw::taLeftJustify) {
                GlyphPos.x = Margin + tw + Spacing;
                text.x = GlyphPos.x - Spacing - tw;
            } else if (Alignment == fw::taRightJustify) {
                GlyphPos.x = cw - Margin - gw;
                text.x = GlyphPos.x - Spacing - tw;
            } else {
                text.x = (cw - tw - Spacing - gw) / 2;
                GlyphPos.x = text.x + Spacing + tw;
            }
            break;
        case fw::blGlyphTop:
            // Margin is not used in the vertical layouts; the pair is centred. With ch 60, gh 16,
            // th 14 and Spacing 4, the glyph is at 13 and the text at 33, while blGlyphBottom puts
            // them at 31 and 13.
            GlyphPos.y = (ch - gh - Spacing - th) / 2;
            text.y = GlyphPos.y + gh + Spacing;
            break;
        case fw::blGlyphBottom:
            GlyphPos.y = ch - gh - (ch - gh - Spacing - th) / 2;
            text.y = GlyphPos.y - Spacing - th;
            break;
    }
    GlyphPos.x += Client.left;
    GlyphPos.y += Client.top;
    win::OffsetRect(&TextBounds, Client.left + text.x, Client.top + text.y);
}

namespace {

// Runs Measure with the font selected into a context compatible with the screen.
template <class F>
auto WithFont(win::HFONT Font, F Measure) {
    // Measure can receive a null context and has to handle it. The old font goes back before the
    // context is deleted, so the caller's Font is left unselected.
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    win::HGDIOBJ old = dc != nullptr && Font != nullptr ? win::SelectObject(dc, Font) : nullptr;
    auto result = Measure(dc);
    if (old != nullptr) win::SelectObject(dc, old);
    if (dc != nullptr) win::DeleteDC(dc);
    return result;
}

}  // namespace

int GetFontHeight(win::HFONT Font) {
    return WithFont(Font, [](win::HDC dc) {
        // The zeroed metrics make the result 6 when there is no context or the query fails.
        win::TEXTMETRIC tm{};
        if (dc != nullptr) win::GetTextMetrics(dc, &tm);
        return static_cast<int>(tm.tmHeight) + 6;
    });
}

win::SIZE GetStringSize(win::HFONT Font, const std::string& Text) {
    return WithFont(Font, [&Text](win::HDC dc) {
        win::SIZE size{};
        if (dc == nullptr ||
            !win::GetTextExtentPoint32A(dc, Text.c_str(), static_cast<int>(Text.size()), &size))
            size = win::SIZE{0, 0};
        return size;
    });
}

// ---- Loading ----

void LoadJpegOrBmp(fw::TPicture* Picture, const std::string& FileName, bool Grey) {
    if (Picture == nullptr) return;
    if (!fw::FileExists(FileName)) {
        Picture->SetGraphic(nullptr);
        return;
    }
    // Upper case makes the comparison independent of how the extension is written.
    const std::string ext = fw::UpperCase(fw::ExtractFileExt(FileName));
    if (ext == ".JPG" || ext == ".JPEG") {
        fw::TJPEGImage jpeg;
        jpeg.LoadFromFile(FileName);
        jpeg.SetGrayscale(Grey);
        Picture->SetGraphic(&jpeg);
    } else if (ext == ".BMP") {
        Picture->LoadFromFile(FileName);
        fw::TBitmap* bitmap = Picture->Bitmap();
        // The conversion happens with or without Grey, and has to come first because GrayScale
        // works on 32-bit pixels.
        bitmap->SetPixelFormat(fw::pf32bit);
        if (Grey) GrayScale(bitmap);
    }
}

// ---- Layered-window entries ----

win::HMODULE User32Lib = nullptr;
TUpdateLayeredWindow UpdateLayeredWindow = nullptr;
TSetLayeredWindowAttributes SetLayeredWindowAttributes = nullptr;

void GraphUtilsStartup() {
    // No count is kept: calls after a successful one do nothing, and a single shutdown undoes them
    // all.
    if (UpdateLayeredWindow != nullptr) return;
    User32Lib = win::LoadLibraryA("user32.dll");
    if (User32Lib == nullptr) return;
    UpdateLayeredWindow =
        reinterpret_cast<TUpdateLayeredWindow>(win::GetProcAddress(User32Lib, "UpdateLayeredWindow"));
    SetLayeredWindowAttributes = reinterpret_cast<TSetLayeredWindowAttributes>(
        win::GetProcAddress(User32Lib, "SetLayeredWindowAttributes"));
}

void GraphUtilsShutdown() {
    if (User32Lib == nullptr) return;
    win::FreeLibrary(User32Lib);
    User32Lib = nullptr;
    // The entries belong to the freed module.
    UpdateLayeredWindow = nullptr;
    SetLayeredWindowAttributes = nullptr;
}

}  // namespace skin
