/*
 * Draws the picture of a skinned button and runs the counted start-up and shutdown of the skinned
 * control classes. DrawBtnGlyph asks the button for its glyph parameters and skin data, settles
 * the grey colour and the target, then takes one of three paths: a bitmap glyph, an alpha image
 * list or an ordinary image list. The bitmap comes first, and the lists are looked at only when it
 * is missing or empty. Each path has one branch for the button's skin cache and one for another
 * canvas, where transparency and greying may be prepared differently.
 */
#include "skin/controls/glyph_routines.h"

#include "skin/controls/bit_button.h"
#include "skin/controls/check_box.h"
#include "skin/controls/labels.h"
#include "skin/controls/skinned_button.h"

#include <algorithm>
#include <memory>

#include "framework/graphics/graphics.h"
#include "framework/rtl/classes.h"
#include "framework/vcl/bars.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/customdraw.h"
#include "framework/vcl/imglist.h"
#include "platform/gdi/gdi.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/skin_arrays.h"
#include "skin/graphics/alpha_image_list.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/png_graphic.h"
#include "skin/graphics/scanline.h"
#include "skin/windows/skin_hook.h"

namespace skin {

namespace {

// Start-ups not yet matched by a shutdown; only the first start-up and the last shutdown do any
// work.
int g_routinesStartCount = 0;

}  // namespace

void ThirdPartyStartup() {
    if (g_routinesStartCount++ != 0) return;
    MakeSkipForms();
    RegisterSkinnedButtons();
    RegisterSkinnedCheckControls();
    RegisterSkinnedLabels();
}

void ThirdPartyShutdown() {
    if (g_routinesStartCount == 0 || --g_routinesStartCount != 0) return;
    // Only the skip list is released; the class registrations made at start-up are not undone
    // here.
    FreeSkipForms();
}

int GetImageCount(fw::TCustomImageList* List) {
    return List == nullptr ? 0 : List->Count();
}

namespace {

// A 32-bit glyph whose alpha bytes are nowhere 255 carries no real alpha.
bool HasOpaquePixel(fw::TBitmap* b) {
    // The test is for exactly 255: an image whose highest alpha is 254 counts as having none, and
    // so does an empty bitmap. The scan stops at the first hit.
    for (int y = 0; y < b->Height(); ++y)
        for (int x = 0; x < b->Width(); ++x)
            if (scan::At(b, x, y)[3] == 255) return true;
    return false;
}

// Runs Draw on a 32-bit copy of the canvas area of the control and copies the result back.
template <class F>
void OnCanvasCopy(fw::TCanvas* canvas, int width, int height, F draw) {
    // The copy starts at the canvas origin and spans the whole control, so the glyph rectangle
    // applies to it unchanged. The present pixels are fetched first because the glyph is blended
    // over them.
    auto area = CreateBmp32(width, height);
    win::HDC dc = canvas->Handle();
    win::BitBlt(area->Canvas()->Handle(), 0, 0, width, height, dc, 0, 0, win::SRCCOPY);
    draw(area.get());
    win::BitBlt(dc, 0, 0, width, height, area->Canvas()->Handle(), 0, 0, win::SRCCOPY);
}

// The image of a list that is not an alpha image list, on its background colour (also the key).
std::unique_ptr<fw::TBitmap> ListImage(fw::TCustomImageList* list, int index, fw::TColor& key) {
    auto bmp = CreateBmp32(list->Width(), list->Height());
    // A list without a background colour gets fuchsia as its key. The image is filled with the key
    // before drawing, so whatever the list leaves unpainted can later be recognised as
    // transparent.
    key = list->BkColor() == fw::clNone ? static_cast<fw::TColor>(sFuchsia) : fw::ColorToRGB(list->BkColor());
    bmp->Canvas()->Brush()->SetColor(key);
    bmp->Canvas()->FillRect(win::RECT{0, 0, bmp->Width(), bmp->Height()});
    list->Draw(bmp->Canvas(), 0, 0, index, true);
    return bmp;
}

// The key colour of a list image as the transparent-copy routines take it.
TsColor KeyColour(fw::TColor c) {
    // Only the three colour bytes are kept; the top byte is cleared.
    return TsColor::FromC(static_cast<std::uint32_t>(c) & 0x00FFFFFFu);
}

std::uint32_t PixelOfColor(fw::TColor c) {
    // A TColor holds red in its lowest byte and a pixel holds blue there, so the two are swapped:
    // red as 0x0000FF becomes 0xFF0000. System colours are resolved to real ones first.
    const fw::TColor rgb = fw::ColorToRGB(c);
    return (static_cast<std::uint32_t>(win::GetRValue(rgb)) << 16) |
           (static_cast<std::uint32_t>(win::GetGValue(rgb)) << 8) | win::GetBValue(rgb);
}

}  // namespace

void DrawBtnGlyph(fw::TControl* Control, fw::TCanvas* Canvas) {
    auto* source = dynamic_cast<TsGlyphButton*>(Control);
    if (source == nullptr) return;
    TsCommonData* data = source->GlyphSkinData();
    const TBtnGlyphParams p = source->GlyphParams();
    const bool enabled = Control->Enabled();
    const bool skinned = data != nullptr && data->Skinned();
    // clNone means no greying. Otherwise this is the colour passed along for the grey glyph: that
    // of the button's skin section, or the button face when there is no skin.
    fw::TColor grayed = fw::clNone;
    if ((p.State == 0 && p.Grayed) || (!enabled && (p.DisabledGlyphKind & dgGrayed))) {
        TsSkinArrays* m = skinned ? SkinOf(data->GetSkinManager()) : nullptr;
        grayed = m != nullptr ? static_cast<fw::TColor>(m->SectionAt(data->SectionIndex)->Color)
                              : fw::ColorToRGB(fw::clBtnFace);
    }
    fw::TBitmap* cache = data != nullptr ? data->CacheBitmap.get() : nullptr;
    if (Canvas == nullptr) {
        if (cache == nullptr) return;
        Canvas = cache->Canvas();
    }
    // Passing the cache's own canvas explicitly counts as drawing on the cache, just like passing
    // null.
    const bool onCache = cache != nullptr && Canvas == cache->Canvas();
    const win::RECT& r = p.Rect;
    const int w = r.right - r.left;
    fw::TBitmap* glyph = p.Glyph;
    if (glyph != nullptr && !glyph->Empty()) {
        if (glyph->PixelFormat() == fw::pfDevice || !enabled) {
            // The conversions below change the button's own bitmap, so its change handler is
            // detached to keep them from notifying the button in the middle of drawing.
            const fw::TNotifyEvent saved = glyph->OnChange;
            glyph->OnChange = nullptr;
            glyph->SetHandleType(fw::bmDIB);
            // Without real alpha the glyph would come out invisible or wrongly blended; as a
            // 24-bit image it takes the DrawGlyphEx path below instead.
            if (glyph->PixelFormat() == fw::pf32bit && !HasOpaquePixel(glyph))
                glyph->SetPixelFormat(fw::pf24bit);
            glyph->OnChange = saved;
        }
        if (glyph->PixelFormat() == fw::pf32bit) {
            // A state without a cell of its own uses the last one: pressed (2) with one glyph
            // gives cell 0. With three glyphs and a 16-pixel rectangle, hot (1) gives cell 1,
            // columns 16 to 31.
            const int cell = std::min(p.State, std::max(1, p.NumGlyphs) - 1);
            // The cell width comes from the target rectangle, so that must be exactly one frame
            // wide.
            const win::RECT src{w * cell, 0, w * cell + w, glyph->Height()};
            if (onCache) {
                CopyBmp32(r, src, cache, glyph, EmptyCI, false, grayed, p.State == 0 ? p.Blend : 0,
                          p.Reflected);
            } else {
                int blend = p.State == 0 ? p.Blend : 0;
                // A disabled glyph is at least half transparent: a Blend of 20 becomes 50, while
                // 70 stays.
                if (!enabled && (p.DisabledGlyphKind & dgBlended)) blend = std::max(50, blend);
                auto png = std::make_unique<TPNGGraphic>();
                png->SetPixelFormat(fw::pf32bit);
                png->SetSize(w, r.bottom - r.top);
                // The cell is copied so that the alpha and grey changes below don't touch the
                // button's bitmap.
                win::BitBlt(png->Canvas()->Handle(), 0, 0, w, r.bottom - r.top, glyph->Canvas()->Handle(),
                            src.left, 0, win::SRCCOPY);
                png->Reflected = p.Reflected;
                if (blend != 0)
                    for (int y = 0; y < png->Height(); ++y)
                        for (int x = 0; x < png->Width(); ++x) {
                            std::uint8_t* px = scan::At(png.get(), x, y);
                            // At a blend of 50, an alpha of 255 becomes 255 * 50 / 100 = 127.
                            px[3] = static_cast<std::uint8_t>(px[3] * (100 - blend) / 100);
                        }
                if ((!enabled && (p.DisabledGlyphKind & dgGrayed)) || (p.State == 0 && p.Grayed))
                    GrayScale(png.get());
                // Blend and grey are already in the copy, so neutral values are passed to keep
                // them from being applied twice.
                OnCanvasCopy(Canvas, Control->Width(), Control->Height(), [&](fw::TBitmap* area) {
                    CopyBmp32(r, win::RECT{0, 0, png->Width(), png->Height()}, area, png.get(), EmptyCI,
                              false, fw::clNone, 0, p.Reflected);
                });
            }
        } else if (onCache) {
            DrawGlyphEx(glyph, cache, r, p.NumGlyphs, enabled, p.DisabledGlyphKind, p.State, p.Blend, p.Down,
                        p.Reflected);
        } else {
            OnCanvasCopy(Canvas, Control->Width(), Control->Height(), [&](fw::TBitmap* area) {
                DrawGlyphEx(glyph, area, r, p.NumGlyphs, enabled, p.DisabledGlyphKind, p.State, p.Blend,
                            p.Down, p.Reflected);
            });
        }
        return;
    }
    fw::TCustomImageList* list = p.Images;
    if (list == nullptr || p.ImageIndex < 0 || p.ImageIndex >= list->Count()) return;
    if (list->Is<TsAlphaImageList>()) {
        // The stronger of the two applies: disabled with dgBlended and a Blend of 30 gives 50. An
        // enabled hot or pressed glyph gets 0.
        const int blend =
            std::max(p.State == 0 ? p.Blend : 0, !enabled && (p.DisabledGlyphKind & dgBlended) ? 50 : 0);
        // A button that is down moves one state on, so a hot one (1) is drawn as pressed (2).
        const int state = (p.Down ? 1 : 0) + p.State;
        if (skinned && cache != nullptr)
            DrawAlphaImgList(list, cache, r.left, r.top, p.ImageIndex, blend, grayed, state, p.NumGlyphs,
                             p.Reflected);
        else
            DrawAlphaImgListDC(list, Canvas->Handle(), r.left, r.top, p.ImageIndex, blend, grayed, state,
                               p.NumGlyphs, p.Reflected);
        return;
    }
    fw::TColor keyColor = 0;
    auto bmp = ListImage(list, p.ImageIndex, keyColor);
    // The same key in pixel byte order, for the routines that compare raw pixels.
    const std::uint32_t key = PixelOfColor(keyColor);
    if (!skinned || cache == nullptr) {
        if (!enabled && (p.DisabledGlyphKind & dgGrayed))
            GrayScaleTrans(bmp.get(), scan::Value(scan::At(bmp.get(), 0, 0)));
        bmp->SetTransparentColor(keyColor);
        bmp->SetTransparent(true);
        Canvas->Draw(r.left, r.top, bmp.get());
        return;
    }
    if (enabled) {
        // On this path ControlIsActive, not p.State, decides whether the normal-state Grayed and
        // Blend apply.
        const bool active = ControlIsActive(data);
        if (!active && p.Grayed) GrayScaleTrans(bmp.get(), key);
        // Blend is a percentage, but the blending routine takes a fraction: 30 becomes 0.3. Its
        // rectangle ends at the last pixel, so a 16-pixel image passes 15.
        if (active || p.Blend <= 0)
            CopyTransBitmaps(cache, bmp.get(), r.left, r.top, KeyColour(keyColor));
        else
            BlendTransRectangle(cache, r.left, r.top, bmp.get(),
                                win::RECT{0, 0, bmp->Width() - 1, bmp->Height() - 1}, p.Blend / 100.0,
                                scan::kKeyPixel);
    } else if (p.DisabledGlyphKind & dgGrayed) {
        // Greying is tested before blending, so a kind with both flags gives a grey, unblended
        // glyph here.
        GrayScaleTrans(bmp.get(), key);
        CopyTransBitmaps(cache, bmp.get(), r.left, r.top, KeyColour(keyColor));
    } else if (p.DisabledGlyphKind & dgBlended) {
        // A disabled glyph is blended at a fixed half; p.Blend plays no part.
        BlendTransRectangle(cache, r.left, r.top, bmp.get(),
                            win::RECT{0, 0, bmp->Width() - 1, bmp->Height() - 1}, 0.5, scan::kKeyPixel);
    } else {
        // With neither flag set, a disabled button shows its glyph unchanged.
        CopyTransBitmaps(cache, bmp.get(), r.left, r.top, KeyColour(keyColor));
    }
}

}  // namespace skin
