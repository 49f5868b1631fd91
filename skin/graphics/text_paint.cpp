// Text output in skin colours, contours, glow and text cutting.
#include "skin/graphics/text_paint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/vcl/controls.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/utf8.h"
#include "skin/core/colour_maths.h"
#include "skin/core/common_data.h"
#include "skin/core/skin_look.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/graph_utils.h"
#include "skin/graphics/scanline.h"

namespace skin {

namespace {

// The rectangle is a copy, so a change DrawText makes to it does not reach the caller; mvDrawText
// passes the caller's own.
int DrawTextOn(win::HDC dc, const std::string& text, win::RECT r, win::UINT flags) {
    return win::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
}

// Writes the text in the canvas font colour `colour` into R.
void TextIn(fw::TCanvas* canvas, const std::string& text, const win::RECT& r, win::UINT flags,
            fw::TColor colour) {
    // The colour stays on the canvas font after the call.
    canvas->Font()->SetColor(colour);
    DrawTextOn(canvas->Handle(), text, r, flags);
}

win::RECT Moved(win::RECT r, int dx, int dy) {
    return win::RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The contour colours in drawing order with their offsets.
struct Contour {
    // A colour of -1 means that this side has no contour; the writers below skip it.
    std::int32_t colour;
    int dx, dy;
};
std::array<Contour, 4> Contours(const TsFontColor& fc) {
    return {Contour{fc.Left, -1, 0}, Contour{fc.Top, 0, -1}, Contour{fc.Right, 1, 0},
            Contour{fc.Bottom, 0, 1}};
}

// Embossed disabled text: one pixel right and down in the highlight colour, then in place in the
// shadow colour.
void Embossed(fw::TCanvas* canvas, const std::string& text, const win::RECT& r, win::UINT flags) {
    // The order matters: the shadow copy covers the highlight except for a one-pixel edge at the
    // lower right.
    TextIn(canvas, text, Moved(r, 1, 1), flags, fw::clBtnHighlight);
    TextIn(canvas, text, r, flags, fw::clBtnShadow);
}

// Builds the key under which a glow mask is kept: text, font, flags, sides, blur and box size,
// which shape the mask. Position and glow colour are left out, because they are applied when the
// mask is laid on, so moved or recoloured text reuses it.
std::string GlowKey(fw::TBitmap* dest, const std::string& text, const win::RECT& r, win::UINT flags,
                    int sides, int blur) {
    const win::LOGFONT lf = dest->Canvas()->Font()->LogFont();
    std::string key = text;
    key += '\x01';
    key += lf.lfFaceName;
    for (long v :
         {static_cast<long>(lf.lfHeight), static_cast<long>(lf.lfWeight), static_cast<long>(lf.lfItalic),
          static_cast<long>(lf.lfUnderline), static_cast<long>(lf.lfStrikeOut), static_cast<long>(flags),
          static_cast<long>(sides), static_cast<long>(blur), static_cast<long>(r.right - r.left),
          static_cast<long>(r.bottom - r.top)}) {
        // The separator keeps neighbouring numbers apart: without it 1 and 23 would give the same
        // key as 12 and 3.
        key += '\x01';
        key += std::to_string(v);
    }
    return key;
}

}  // namespace

void WriteTextEx(fw::TCanvas* Canvas, const std::string* Text, bool Enabled, win::RECT R, win::UINT Flags,
                 int SkinIndex, bool Hot, TsSkinManager* SkinManager) {
    if (Text == nullptr || Canvas == nullptr) return;
    TsSkinArrays* m = SkinOf(ManagerOrDefault(SkinManager));
    // Without a skin or with an invalid index nothing is drawn, not even plain text.
    if (m == nullptr || !m->IsValidSkinIndex(SkinIndex)) return;
    const TsGeneralData& sec = *m->SectionAt(SkinIndex);
    // With an opaque background each shifted copy would paint its box over the copies before it.
    win::SetBkMode(Canvas->Handle(), win::TRANSPARENT);
    if (Enabled) {
        const TsFontColor& fc = sec.Props[Hot ? 1 : 0].FontColor;
        for (const Contour& c : Contours(fc))
            if (c.colour != -1) TextIn(Canvas, *Text, Moved(R, c.dx, c.dy), Flags, c.colour);
        TextIn(Canvas, *Text, R, Flags, fc.Color);
    } else {
        // Disabled text takes the normal state's colour whatever Hot says, mixed with the
        // section's colour, and gets no contours.
        TextIn(Canvas, *Text, R, Flags, MixColors(sec.Props[0].FontColor.Color, sec.Color, 0.4));
    }
}

// Writes text for a control in one of four ways: from its skin section, with glow and contours;
// plainly when the section index is invalid; plainly in the canvas font when there is no skin or
// the control has its own font; or embossed when that last case is disabled. The context is saved
// first and restored at the end on each of these paths.
void WriteTextEx(fw::TCanvas* Canvas, const std::string* Text, bool Enabled, win::RECT R, win::UINT Flags,
                 TsCommonData* SkinData, bool Hot) {
    if (Text == nullptr || Canvas == nullptr || SkinData == nullptr) return;
    if (Hot && SkinData->SkinSection() == "WEBBUTTON")
        Canvas->Font()->SetStyle(Canvas->Font()->Style() + fw::TFontStyles{fw::fsUnderline});
    win::HDC dc = Canvas->Handle();
    const int saved = win::SaveDC(dc);
    // Contours are shifted by a pixel, and this clip keeps them inside R. It lasts until the
    // context is restored.
    win::IntersectClipRect(dc, R.left, R.top, R.right, R.bottom);
    Canvas->Brush()->SetStyle(fw::bsClear);
    win::SetBkMode(Canvas->Handle(), win::TRANSPARENT);
    TsSkinManager* m = SkinData->GetSkinManager();
    TsSkinLook* look = LookOf(m);
    // Applies the control's own hue and saturation shifts, hue first; 0 leaves the colour alone.
    // Skin colours written below pass through it, so they shift together.
    auto tinted = [&](fw::TColor c) {
        if (SkinData->HUEOffset() != 0) c = ChangeHue(SkinData->HUEOffset(), c);
        if (SkinData->Saturation() != 0) c = ChangeSaturation(c, SkinData->Saturation());
        return c;
    };
    if (m != nullptr && SkinData->Skinned() && !SkinData->CustomFont()) {
        const int s = Hot ? 1 : 0;
        int index = SkinData->SectionIndex;
        fw::TControl* host = SkinData->HostControl;
        if (host != nullptr && look->IsValidSkinIndex(index)) {
            const int code = SkinData->CtrlCode;
            const bool windowed = dynamic_cast<fw::TWinControl*>(host) != nullptr;
            // A control that shares its parent's font and whose section is at least partly
            // transparent gets its font section from GetFontIndex instead of its own. Controls
            // without a window qualify whatever their code, windowed ones with these three codes.
            if ((code == 32 || code == 33 || code == 74 || !windowed) && host->ParentFont() &&
                host->Parent() != nullptr && look->SectionAt(index)->Props[s].Transparency >= 1)
                index = GetFontIndex(host, index, m);
        }
        // Checked again, because the index may have been replaced just above.
        if (look->IsValidSkinIndex(index)) {
            const TsGeneralData& sec = *look->SectionAt(index);
            const TsGenState& st = sec.Props[s];
            // The glow goes into the cache bitmap and before the text, so that the letters end up
            // on top of it. TextGlow keeps the mask for the next call.
            if (SkinData->CacheBitmap != nullptr && st.GlowSize > 0) {
                mvDrawGlowForText(SkinData->CacheBitmap.get(), *Text, R, Flags, 1 | 2 | 4 | 8, st.GlowSize,
                                  tinted(st.GlowColor), SkinData->TextGlow);
            }
            if (!Enabled) {
                TextIn(Canvas, *Text, R, Flags,
                       tinted(MixColors(sec.FontColor.Color, look->GetGlobalColor(), 0.4)));
            } else {
                for (const Contour& c : Contours(st.FontColor))
                    if (c.colour != -1) TextIn(Canvas, *Text, Moved(R, c.dx, c.dy), Flags, tinted(c.colour));
                // DT_NOCLIP lifts DrawText's own clipping to the rectangle; the clip region set
                // above still holds.
                TextIn(Canvas, *Text, R, Flags | win::DT_NOCLIP, tinted(st.FontColor.Color));
            }
        } else {
            DrawTextOn(Canvas->Handle(), *Text, R, Flags);
        }
    } else if (Enabled) {
        DrawTextOn(Canvas->Handle(), *Text, R, Flags);
    } else {
        Embossed(Canvas, *Text, R, Flags);
    }
    win::RestoreDC(Canvas->Handle(), saved);
    // The restored context holds the text colour from before the save, while the font keeps the
    // last colour written: the next writer setting that same colour must select it again.
    Canvas->Refresh();
}

void mvWriteTextEx(fw::TCanvas* Canvas, const std::string* Text, bool Enabled, win::RECT R, win::UINT Flags,
                   TsCommonData* SkinData, bool Hot) {
    WriteTextEx(Canvas, Text, Enabled, R, Flags, SkinData, Hot);
}

void mvWriteTextEx(fw::TCanvas* Canvas, const std::string* Text, bool Enabled, win::RECT R, win::UINT Flags,
                   int SkinIndex, bool Hot, TsSkinManager* SkinManager) {
    WriteTextEx(Canvas, Text, Enabled, R, Flags, SkinIndex, Hot, SkinManager);
}

// Blurs an 8-bit bitmap in place with a Gaussian whose standard deviation is Radius, rows first
// and then columns of the blurred rows. That gives the two-dimensional blur at the cost of two
// one-dimensional ones.
void Blur8(fw::TBitmap* Bitmap, double Radius) {
    // Written as a negation so that a radius that is not a number is turned away too.
    if (Bitmap == nullptr || Bitmap->PixelFormat() != fw::pf8bit || !(Radius > 0)) return;
    const int W = Bitmap->Width(), H = Bitmap->Height();
    if (W <= 0 || H <= 0) return;
    // Kernel over -100..100, normalised; cut where its tails add up to half a grey level.
    std::array<float, 201> k{};
    double total = 0;
    for (int i = -100; i <= 100; ++i) {
        // For Radius 2, i = 2 gives x = 1 and a raw weight of exp(-0.5), about 0.61.
        const double x = i / Radius;
        k[static_cast<std::size_t>(i + 100)] = static_cast<float>(std::exp(-x * x / 2));
        total += k[static_cast<std::size_t>(i + 100)];
    }
    for (float& w : k) w = static_cast<float>(w / total);
    int r = 100;
    double tail = 0;
    // Walks inwards from the outermost weight, counting each twice for its two sides, until 1/510,
    // half of one step in 255, is reached. The weight that reaches it is dropped as well: Radius 1
    // ends with r = 2, five weights in all.
    do {
        tail += 2.0 * k[static_cast<std::size_t>(r + 100)];
        --r;
    } while (tail < 1.0 / 510 && r > 1);
    r = std::max(r, 1);
    // The cut weights no longer add up to 1, so they are divided by their own sum; otherwise the
    // whole bitmap would darken.
    double part = 0;
    for (int i = -r; i <= r; ++i) part += k[static_cast<std::size_t>(i + 100)];
    std::vector<float> w(static_cast<std::size_t>(2 * r + 1));
    for (int i = -r; i <= r; ++i)
        w[static_cast<std::size_t>(i + r)] = static_cast<float>(k[static_cast<std::size_t>(i + 100)] / part);

    // The single-precision weights may add up to a hair under 1; the sums are truncated after
    // allowing for that, so a uniform line keeps its value.
    std::vector<double> wd(w.begin(), w.end());
    std::vector<std::uint8_t> padded;
    // Blurs one line in place. The padded copy supplies the old values while the line is
    // overwritten: with r = 2, a b c becomes a a a b c c c, and the window for position i starts
    // at padded[i], which puts the pixel itself in the middle.
    auto pass = [&](std::vector<std::uint8_t>& line) {
        // The line with its edge bytes repeated r times on each side.
        const int n = static_cast<int>(line.size());
        padded.assign(static_cast<std::size_t>(n + 2 * r), 0);
        std::fill(padded.begin(), padded.begin() + r, line.front());
        std::copy(line.begin(), line.end(), padded.begin() + r);
        std::fill(padded.begin() + r + n, padded.end(), line.back());
        for (int i = 0; i < n; ++i) {
            const std::uint8_t* p = padded.data() + i;
            double sum = 1e-3;
            for (int j = 0; j <= 2 * r; ++j) sum += wd[static_cast<std::size_t>(j)] * p[j];
            line[static_cast<std::size_t>(i)] = sum < 0      ? 0
                                                : sum >= 255 ? 255
                                                             : static_cast<std::uint8_t>(sum);
        }
    };
    std::vector<std::uint8_t> line(static_cast<std::size_t>(W));
    for (int y = 0; y < H; ++y) {
        auto* row = static_cast<std::uint8_t*>(Bitmap->ScanLine(y));
        std::memcpy(line.data(), row, line.size());
        pass(line);
        std::memcpy(row, line.data(), line.size());
    }
    // The buffer now takes the column length, which the pass reads from its size.
    line.assign(static_cast<std::size_t>(H), 0);
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y)
            line[static_cast<std::size_t>(y)] = static_cast<std::uint8_t*>(Bitmap->ScanLine(y))[x];
        pass(line);
        for (int y = 0; y < H; ++y)
            static_cast<std::uint8_t*>(Bitmap->ScanLine(y))[x] = line[static_cast<std::size_t>(y)];
    }
}

// Lays a soft glow in Color around the text on a 32-bit bitmap. A grey mask of the blurred text is
// built, or reused from MaskBitmap when size and key still match, and then decides per pixel how
// far the bitmap moves towards the colour.
void mvDrawGlowForText(fw::TBitmap* DestBitmap, const std::string& Text, const win::RECT& R, win::UINT Flags,
                       int Sides, int BlurSize, fw::TColor Color, TGlowMask& MaskBitmap) {
    if (!scan::Is32(DestBitmap)) return;
    // Margin on each side in which the glow can fade out: a box of 100 x 20 with BlurSize 4 gets d
    // = 8 and a mask of 116 x 36.
    const int d = BlurSize + 4;
    const int rw = std::max<int>(R.right - R.left, 0), rh = std::max<int>(R.bottom - R.top, 0);
    const int mw = rw + 2 * d, mh = rh + 2 * d;
    if (mw <= 0 || mh <= 0 || mw > 16384 || mh > 16384) return;
    const std::string key = GlowKey(DestBitmap, Text, R, Flags, Sides, BlurSize);
    fw::TBitmap* mask = MaskBitmap.Bitmap.get();
    if (mask == nullptr || mask->Width() != mw || mask->Height() != mh || MaskBitmap.Key != key) {
        if (mask == nullptr) {
            MaskBitmap.Bitmap = std::make_unique<fw::TBitmap>();
            mask = MaskBitmap.Bitmap.get();
        }
        MaskBitmap.Key = key;
        // The text is drawn black on white in 32 bits and taken over as intensities.
        std::unique_ptr<fw::TBitmap> scratch(CreateBmp32(mw, mh));
        fw::TCanvas* c = scratch->Canvas();
        c->Brush()->SetStyle(fw::bsSolid);
        c->Brush()->SetColor(fw::clWhite);
        c->FillRect(win::RECT{0, 0, mw, mh});
        // The font comes from the destination's canvas, the same one the key was built from.
        c->Font()->Assign(DestBitmap->Canvas()->Font());
        c->Font()->SetColor(fw::clBlack);
        c->Brush()->SetStyle(fw::bsClear);
        win::SetBkMode(c->Handle(), win::TRANSPARENT);
        const win::RECT tr{d, d, d + rw, d + rh};
        DrawTextOn(c->Handle(), Text, tr, Flags);
        // The bits add copies one pixel left (1), up (2), right (4) and down (8), which thickens
        // the text before it is blurred.
        if (Sides & 1) DrawTextOn(c->Handle(), Text, Moved(tr, -1, 0), Flags);
        if (Sides & 2) DrawTextOn(c->Handle(), Text, Moved(tr, 0, -1), Flags);
        if (Sides & 4) DrawTextOn(c->Handle(), Text, Moved(tr, 1, 0), Flags);
        if (Sides & 8) DrawTextOn(c->Handle(), Text, Moved(tr, 0, 1), Flags);
        mask->SetPixelFormat(fw::pf8bit);
        mask->SetSize(mw, mh);
        for (int y = 0; y < mh; ++y) {
            auto* out = static_cast<std::uint8_t*>(mask->ScanLine(y));
            const std::uint8_t* in = scan::At(scratch.get(), 0, y);
            // Averaging the three colour bytes turns coloured letter edges into grey. In the mask
            // 0 means full glow and 255 none.
            for (int x = 0; x < mw; ++x, in += 4)
                out[x] = static_cast<std::uint8_t>((in[0] + in[1] + in[2]) / 3);
        }
        // With a BlurSize of 0 or less Blur8 returns at once and the mask keeps its hard edges.
        Blur8(mask, BlurSize);
    }
    // ColorToRGB turns system colours into real ones first. Red is the low byte of the result,
    // whereas a pixel starts with blue, hence gb for p[0] below.
    const fw::TColor c = fw::ColorToRGB(Color);
    const int gr = static_cast<int>(c & 0xFF), gg = static_cast<int>((c >> 8) & 0xFF),
              gb = static_cast<int>((c >> 16) & 0xFF);
    // Each row of the bitmap is looked up once, when its first pixel is tinted.
    const int destW = DestBitmap->Width(), destH = DestBitmap->Height();
    // Mask column x lands on bitmap column R.left + x - d, and these bounds keep that inside the
    // bitmap. With R.left = 3, d = 8 and destW = 50, x runs from 5 (column 0) to at most 54
    // (column 49).
    const int x0 = std::max(0, d - R.left), x1 = std::min(mw, destW - R.left + d);
    for (int y = 0; y < mh; ++y) {
        const int dy = R.top + y - d;
        if (dy < 0 || dy >= destH) continue;
        const auto* m = static_cast<const std::uint8_t*>(mask->ScanLine(y));
        std::uint8_t* row = nullptr;
        for (int x = x0; x < x1; ++x) {
            const int mv = m[x];
            if (mv == 255) continue;
            if (row == nullptr) row = scan::At(DestBitmap, 0, dy);
            std::uint8_t* p = row + static_cast<std::ptrdiff_t>(R.left + x - d) * 4;
            // Moves the byte from the glow colour (mask 0) to its old value (mask 255): 200 with
            // glow 0 and mask 128 becomes 100.
            p[0] = static_cast<std::uint8_t>((p[0] - gb) * mv / 255 + gb);
            p[1] = static_cast<std::uint8_t>((p[1] - gg) * mv / 255 + gg);
            p[2] = static_cast<std::uint8_t>((p[2] - gr) * mv / 255 + gr);
            // Alpha can rise but not fall: from 0 with mask 155 it becomes 100, and 255 stays 255.
            // The glow therefore also shows on transparent parts of the bitmap.
            p[3] = static_cast<std::uint8_t>(p[3] + (255 - mv) * (255 - p[3]) / 255);
        }
    }
}

namespace {

// The text's box inside R (see WriteText); R becomes the box grown by one.
win::RECT TextBox(win::HDC dc, const std::string& text, win::RECT& R, win::UINT Flags) {
    win::RECT box = R;
    // Word-broken text keeps R as both box and result, since a one-line measurement would not fit
    // it.
    if ((Flags & win::DT_WORDBREAK) == 0) {
        win::SIZE sz{0, 0};
        win::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &sz);
        // Centres the line vertically: a text 14 high in an R 20 high gives dy = -3, which moves
        // top and bottom in by 3 each. Taller text makes the box grow instead.
        const int dy = (sz.cy - (R.bottom - R.top)) / 2;
        box.top -= dy;
        box.bottom += dy;
        // Negative when the text is narrower than R. The width changes on the side away from the
        // alignment, or on both sides for centred text, so 60 in 100 aligned left pulls the right
        // edge in by 40.
        const int dx = sz.cx - (R.right - R.left);
        if (Flags & win::DT_CENTER) {
            box.left -= dx / 2;
            box.right += dx / 2;
        } else if (Flags & win::DT_RIGHT) {
            box.left -= dx;
        } else {
            box.right += dx;
        }
        // The extra pixel all round leaves room for the copy that disabled text draws one pixel
        // right and down.
        R = win::RECT{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1};
    }
    return box;
}

}  // namespace

void WriteText(fw::TCanvas* Canvas, const std::string* Text, bool Enabled, win::RECT& R, win::UINT Flags) {
    if (Canvas == nullptr) return;
    static const std::string empty;
    // A null Text is measured as an empty one, so R is still updated although nothing is drawn.
    const win::RECT box = TextBox(Canvas->Handle(), Text != nullptr ? *Text : empty, R, Flags);
    Canvas->Brush()->SetStyle(fw::bsClear);
    if (Text == nullptr) return;
    if (Enabled)
        DrawTextOn(Canvas->Handle(), *Text, box, Flags);
    else
        Embossed(Canvas, *Text, box, Flags);
}

// The same for a bare device context. It selects neither font nor colour, so the text appears in
// those the context already has, and the transparent background mode stays set afterwards.
void WriteTextOnDC(win::HDC DC, const std::string* Text, bool Enabled, win::RECT& R, win::UINT Flags) {
    if (DC == nullptr) return;
    win::SetBkMode(DC, win::TRANSPARENT);
    static const std::string empty;
    const win::RECT box = TextBox(DC, Text != nullptr ? *Text : empty, R, Flags);
    if (Text == nullptr) return;
    if (!Enabled) DrawTextOn(DC, *Text, Moved(box, 1, 1), Flags);
    DrawTextOn(DC, *Text, box, Flags);
}

// Returns the text unchanged when it fits, otherwise the longest beginning that fits together with
// three dots. The width is measured again after each cut, because it depends on the letters.
std::string CutText(fw::TCanvas* Canvas, const std::string& Text, int MaxWidth) {
    if (MaxWidth <= 0 || Canvas == nullptr) return std::string();
    if (Canvas->TextExtent(Text).cx <= MaxWidth) return Text;
    std::string head = Text;
    while (!head.empty() && Canvas->TextExtent(head + "...").cx > MaxWidth) {
        // Cutting at a character boundary keeps the UTF-8 valid: a final two-byte letter goes as a
        // whole.
        head.erase(win::utf8::FitBytes(head, head.size() - 1));  // the last whole character
    }
    // When not even one character fits beside the dots, the result is empty, without dots.
    return head.empty() ? head : head + "...";
}

// R is the caller's own rectangle, so with DT_CALCRECT the measured size comes back in it.
int mvDrawText(win::HDC DC, const std::string& Text, win::RECT& R, win::UINT Flags) {
    return win::DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &R, Flags);
}

// Draws in the canvas font's present colour whether enabled or not, and returns DrawText's result,
// the text height. Canvas must not be null.
int mvWriteText(fw::TCanvas* Canvas, const std::string& Text, bool /*Enabled*/, win::RECT& R,
                win::UINT Flags) {
    return win::DrawTextA(Canvas->Handle(), Text.c_str(), static_cast<int>(Text.size()), &R, Flags);
}

int mvTextWidth(fw::TCanvas* Canvas, const std::string& Text) {
    return Canvas->TextExtent(Text).cx;
}
int mvTextHeight(fw::TCanvas* Canvas, const std::string& Text) {
    return Canvas->TextExtent(Text).cy;
}
win::SIZE mvTextExtent(fw::TCanvas* Canvas, const std::string& Text) {
    return Canvas->TextExtent(Text);
}
void mvTextRect(fw::TCanvas* Canvas, const win::RECT& R, int X, int Y, const std::string& Text) {
    Canvas->TextRect(R, X, Y, Text);
}
// Size holds a measurement when the result is true. The length passed is in bytes, not characters.
bool mvGetTextExtent(win::HDC DC, const std::string& Text, win::SIZE& Size) {
    return win::GetTextExtentPoint32A(DC, Text.c_str(), static_cast<int>(Text.size()), &Size) != 0;
}

}  // namespace skin
