// A skinned popup menu painted from the diagnostic skin: the colour of every pixel names the
// section, state and piece that painted it (resources/skins/README.md), so the background, the
// icon column, the frame, the extra line and each kind of item are checked from the skin's colour
// code and the item layout alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/vcl/imglist.h"
#include "framework/vcl/menus.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/menus.h"
#include "skin/graphics/blending.h"
#include "skin/library.h"
#include "tests/skin/graphics/bitmap_test_support.h"
#include "tests/skin/graphics/diagnostic_skin.h"

namespace {

using namespace skin;
using gfxtest::Get;

constexpr std::uint32_t kPaper = 0xFF203040;

std::uint32_t Rgb(std::uint32_t pixel) {
    return pixel & 0xFFFFFF;
}

class MenuPaint : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLibraryState();
        sm = diag::LoadDiagnostic();
        ASSERT_GE(sm->GetSkinIndex("MAINMENU"), 0);
        font.SetName("DejaVu Sans");
        font.SetHeight(-13);
        FormsState().CustomMenuFont = &font;
        ClearCache();
        sm->MenuSupport()->IcoLineSkin = "ICOLINE";
        sm->MenuSupport()->UseExtraLine = true;
        // A menu frame without a centre piece, so the icon column under it shows.
        const int mask = sm->GetMaskIndex(sm->GetSkinIndex("MAINMENU"), "MAINMENU", "BORDERSMASK");
        ASSERT_TRUE(sm->IsValidImgIndex(mask));
        sm->Masks[static_cast<std::size_t>(mask)].DrawMode &= ~4;
        normal = Add("Normal");
        selected = Add("Selected");
        disabled = Add("Disabled");
        disabled->SetEnabled(false);
        checked = Add("Checked");
        checked->SetChecked(true);
        divider = Add("-");
        captionLine = Add("-Tools-");
        last = Add("Last");
    }
    void TearDown() override { ResetLibraryState(); }
    fw::TMenuItem* Add(const std::string& caption) {
        auto* item = new fw::TMenuItem(&owner);
        item->SetCaption(caption);
        menu.Items()->Add(item);
        return item;
    }
    TsSkinableMenus* menus() { return sm->SkinableMenus(); }

    // Paints every item as the platform lays a one-column popup out: items from (0, 0), as wide as
    // the widest measure + 12.
    std::unique_ptr<fw::TBitmap> PaintAll() {
        std::unique_ptr<fw::TBitmap> measure(CreateBmp32(4, 4));
        int width = 0, height = 0;
        for (int i = 0; i < menu.Items()->Count(); ++i) {
            int w = 0, h = 0;
            menus()->sMeasureItem(menu.Items()->Items(i), measure->Canvas(), w, h);
            width = std::max(width, w + 12);
            rects.push_back(win::RECT{0, height, 0, height + h});
            height += h;
        }
        for (win::RECT& r : rects) r.right = width;
        auto canvas = gfxtest::Bitmap32(width, height, kPaper);
        for (int i = 0; i < menu.Items()->Count(); ++i) {
            fw::TMenuItem* item = menu.Items()->Items(i);
            const fw::TOwnerDrawState state =
                (item == selected ? fw::odSelected : 0) | (item->Checked() ? fw::odChecked : 0);
            menus()->sAdvancedDrawItem(item, canvas->Canvas(), rects[static_cast<std::size_t>(i)], state);
        }
        return canvas;
    }

    std::unique_ptr<TsSkinManager> sm;
    fw::TFont font;
    fw::TComponent owner{nullptr};
    fw::TPopupMenu menu{&owner};
    fw::TMenuItem *normal, *selected, *disabled, *checked, *divider, *captionLine, *last;
    std::vector<win::RECT> rects;
};

TEST_F(MenuPaint, BackgroundHoldsFrameIconColumnAndExtraLine) {
    auto canvas = PaintAll();
    const TmvMenuInfo info = menus()->GetMenuInfo(normal, 0, 0, nullptr);
    ASSERT_NE(info.BgBitmap, nullptr);
    fw::TBitmap* bg = info.BgBitmap;
    EXPECT_EQ(bg->Width(), canvas->Width() + 6);
    EXPECT_EQ(bg->Height(), canvas->Height() + 6);
    EXPECT_TRUE(info.ShowsExtraLine);
    const int sbw = menus()->GetSkinBorderWidth();
    EXPECT_GE(sbw, 1);
    const int W = bg->Width(), H = bg->Height();
    using namespace diag;
    // The frame's corners and edges, the menu's own colour in the transparent corner pixels.
    EXPECT_EQ(Rgb(Get(bg, 0, 0)), Rgb(Code(8, 0, Back, Colours)));
    EXPECT_EQ(Rgb(Get(bg, 1, 1)), Rgb(Code(8, 0, TL, BordersMask)));
    EXPECT_EQ(Rgb(Get(bg, W - 2, H - 2)), Rgb(Code(8, 0, BR, BordersMask)));
    EXPECT_EQ(Rgb(Get(bg, W - 3, H / 2)) >> 16, 8u);  // right edge
    // The icon column right of the extra line; the menu's background beyond it.
    const int ew = 32, iconLine = 2 + 16 + 8;
    EXPECT_EQ(FormsState().IconLineWidth, iconLine);
    EXPECT_EQ(Rgb(Get(bg, ew + sbw + 1, H / 2)), Rgb(Code(11, 0, Back, Colours)));
    EXPECT_EQ(Rgb(Get(bg, ew + sbw + iconLine - 1, H / 2)), Rgb(Code(11, 0, Back, Colours)));
    EXPECT_EQ(Rgb(Get(bg, ew + sbw + iconLine + 10, H / 2)), Rgb(Code(8, 0, Back, Colours)));
    // The extra line: its section's frame and centre, and its text written upward in its font colour.
    EXPECT_EQ(Rgb(Get(bg, sbw + 1, sbw + 1)), Rgb(Code(12, 0, TL, BordersMask)));
    EXPECT_EQ(Rgb(Get(bg, sbw + 5, sbw + 10)), Rgb(Code(12, 0, C, BordersMask)));
    // The text: where the band differs from one painted without a caption.
    struct NoText : fw::TObject {
        void Ask(fw::TMenuItem*, std::string&, std::string& c, fw::TBitmap*&, bool&) { c.clear(); }
    } noText;
    sm->OnGetMenuExtraLineData = TmvGetExtraLineData(&noText, &NoText::Ask);
    // The first item copied the extra line onto the menu.
    EXPECT_EQ(Rgb(Get(canvas.get(), sbw + 5 - 3, sbw + 10 - 3)), Rgb(Code(12, 0, C, BordersMask)));
    std::vector<std::uint32_t> withText;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) withText.push_back(Rgb(Get(bg, x, y)));
    ClearCache();
    const TmvMenuInfo again = menus()->GetMenuInfo(normal, W, H, nullptr);
    ASSERT_NE(again.BgBitmap, nullptr);
    sm->OnGetMenuExtraLineData = nullptr;
    int left = W, right = -1, top = H, bottom = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (Rgb(Get(again.BgBitmap, x, y)) != withText[static_cast<std::size_t>(y * W + x)]) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no text in the extra line";
    EXPECT_GE(left, sbw);
    EXPECT_LT(right, sbw + ew);
    EXPECT_GT(bottom - top, 3 * (right - left));  // a vertical line of text
    EXPECT_LE(bottom, H - sbw - 12);              // 12 pixels above the band's bottom
}

TEST_F(MenuPaint, ItemsInTheirStates) {
    auto canvas = PaintAll();
    fw::TBitmap* bg = menus()->GetMenuInfo(normal, 0, 0, nullptr).BgBitmap;
    ASSERT_NE(bg, nullptr);
    using namespace diag;
    const int ew = 32;
    auto at = [&](fw::TMenuItem* item, int x, int y) {
        const win::RECT& r = rects[static_cast<std::size_t>(item->MenuIndex())];
        return Rgb(Get(canvas.get(), r.left + x, r.top + y));
    };
    // Item faces: MENUITEM's centre in state 0, in state 1 when selected.
    EXPECT_EQ(at(normal, ew + WL + 1, WT + 1), Rgb(Code(9, 0, C, BordersMask)));
    EXPECT_EQ(at(normal, ew + 1, 1), Rgb(Code(9, 0, TL, BordersMask)));
    EXPECT_EQ(at(selected, ew + WL + 1, WT + 1), Rgb(Code(9, 1, C, BordersMask)));
    EXPECT_EQ(at(last, ew + WL + 1, WT + 1), Rgb(Code(9, 0, C, BordersMask)));
    // The disabled item: 40 % of the item, 60 % of the background under it (the icon column).
    {
        const std::uint32_t d = Code(9, 0, C, BordersMask), s = Rgb(Code(11, 0, Back, Colours));
        std::uint32_t want = 0;
        for (int shift : {0, 8, 16}) {
            const int sc = static_cast<int>((s >> shift) & 0xFF), dc = static_cast<int>((d >> shift) & 0xFF);
            want |= static_cast<std::uint32_t>(std::lrint(sc - (sc - dc) * 0.4)) << shift;
        }
        EXPECT_EQ(at(disabled, ew + WL + 1, WT + 1), want);
    }
    // The checked item without glyph shows the skin's check mark at the margin, centred.
    const win::RECT& cr = rects[static_cast<std::size_t>(checked->MenuIndex())];
    const int glyphTop = (cr.bottom - cr.top - 12) / 2;
    EXPECT_EQ(at(checked, ew + 2 + 1, glyphTop + 1), Rgb(Code(1, 0, Whole, 31)));
    EXPECT_EQ(at(checked, ew + 2, glyphTop), Rgb(Code(1, 0, Whole, 31, true)));
    // The divider: the DIVIDERV frame right of the glyph column, the background left of it.
    const int lineLeft = ew + 2 + 16 + 8 + 2;
    EXPECT_EQ(at(divider, lineLeft + 12, 0) >> 16, 15u);
    EXPECT_EQ(at(divider, lineLeft - 4, 0), Rgb(Code(11, 0, Back, Colours)));
    // The caption divider: TOOLBAR's face right of the extra line, the background's frame pixel
    // at its edge.
    EXPECT_EQ(at(captionLine, ew + 1 + WL + 1, 1 + WT + 1) >> 16, 29u);
    EXPECT_EQ(at(captionLine, ew + 3, 0) >> 16, 11u);  // the icon column under the one-pixel frame
    // Captions: MENUITEM's font colour right of the glyph column, none left of it.
    int text = 0, early = 0;
    const win::RECT& nr = rects[static_cast<std::size_t>(normal->MenuIndex())];
    for (int y = nr.top; y < nr.bottom; ++y)
        for (int x = 0; x < canvas->Width(); ++x)
            if (Rgb(Get(canvas.get(), x, y)) == Rgb(Code(9, 0, Font, Colours)))
                (x < 16 + 12 ? ++early : ++text);
    EXPECT_GT(text, 10);
    EXPECT_EQ(early, 0);
}

// Pictures stand centred in the glyph column: an item's own bitmap, or its image of the menu's
// image list; a checked picture stands in SPEEDBUTTON_SMALL's pressed frame, one pixel around it.
TEST_F(MenuPaint, GlyphsStandInTheGlyphColumn) {
    constexpr fw::TColor kOwn = 0x00336699, kListed = 0x00996633;  // red in the low byte
    auto own = gfxtest::Flat24(16, 16, kOwn);
    checked->SetBitmap(own.get());
    fw::TImageList images(&owner, 16, 16);
    auto pic = gfxtest::Flat24(16, 16, kListed);
    images.Add(pic.get(), nullptr);
    menu.SetImages(&images);
    normal->SetImageIndex(0);
    last->SetImageIndex(0);
    last->SetChecked(true);
    auto canvas = PaintAll();
    auto rgb = [](fw::TColor c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); };
    struct Case {
        fw::TMenuItem* item;
        fw::TColor colour;
        bool framed;
    };
    const Case cases[] = {{normal, kListed, false}, {checked, kOwn, true}, {last, kListed, true}};
    const int ew = 32;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item->Caption());
        const win::RECT& r = rects[static_cast<std::size_t>(c.item->MenuIndex())];
        const int top = (r.bottom - r.top - 16) / 2, left = top;
        auto at = [&](int x, int y) { return Rgb(Get(canvas.get(), r.left + ew + x, r.top + y)); };
        EXPECT_EQ(at(left, top), rgb(c.colour));
        EXPECT_EQ(at(left + 15, top + 15), rgb(c.colour));
        EXPECT_NE(at(left + 16, top + 15), rgb(c.colour));
        // The frame's top-left piece, left of the picture (its outer corner pixel is transparent).
        if (c.framed)
            EXPECT_EQ(at(left - 1, top + 1), Rgb(diag::Code(18, 2, diag::TL, diag::BordersMask)));
        else
            EXPECT_NE(at(left - 1, top + 1) >> 16, 18u);
    }
}

TEST_F(MenuPaint, BackspaceCaptionStandsRight) {
    normal->SetCaption(std::string("\b") + "Hi");
    selected->SetCaption("A caption long enough to widen the menu");
    auto canvas = PaintAll();
    const win::RECT& r = rects[0];
    int leftmost = r.right;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (Rgb(Get(canvas.get(), x, y)) == Rgb(diag::Code(9, 0, diag::Font, diag::Colours)))
                leftmost = std::min(leftmost, x);
    std::unique_ptr<fw::TBitmap> probe(CreateBmp32(4, 4));
    probe->Canvas()->Font()->Assign(&font);
    // Right-aligned with six spaces after it, inside the item shifted by the extra line.
    const int textRight = r.right - probe->Canvas()->TextWidth("      ");
    EXPECT_GT(leftmost, textRight - probe->Canvas()->TextWidth("Hi") - 4);
    EXPECT_LT(leftmost, textRight);
}

TEST_F(MenuPaint, RegionCutsTheFrameCorners) {
    PaintAll();
    fw::TBitmap* bg = menus()->GetMenuInfo(normal, 0, 0, nullptr).BgBitmap;
    ASSERT_NE(bg, nullptr);
    const int W = bg->Width(), H = bg->Height();
    auto cut = [&](int x, int y) {
        for (const win::RECT& r : menus()->BorderRects)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
        return false;
    };
    EXPECT_TRUE(cut(0, 0));
    EXPECT_TRUE(cut(W - 1, 0));
    EXPECT_TRUE(cut(0, H - 1));
    EXPECT_TRUE(cut(W - 1, H - 1));
    EXPECT_FALSE(cut(1, 1));
    EXPECT_FALSE(cut(W / 2, 0));
}

TEST_F(MenuPaint, LookUpWithoutSizePreparesNothing) {
    EXPECT_EQ(menus()->GetMenuInfo(normal, 0, 0, nullptr).BgBitmap, nullptr);
    EXPECT_TRUE(FormsState().MenuInfoArray.empty());
    const TmvMenuInfo made = menus()->GetMenuInfo(last, 50, 40, nullptr);
    ASSERT_NE(made.BgBitmap, nullptr);
    EXPECT_EQ(made.FirstItem, normal);
    EXPECT_EQ(menus()->GetMenuInfo(selected, 90, 90, nullptr).BgBitmap, made.BgBitmap);  // found again
    EXPECT_EQ(FormsState().MenuInfoArray.size(), 1u);
    ClearCache();
    EXPECT_TRUE(FormsState().MenuInfoArray.empty());
}

TEST_F(MenuPaint, ExtraLineAnswers) {
    struct Asker : fw::TObject {
        bool visible = true;
        std::string caption;
        void Ask(fw::TMenuItem*, std::string&, std::string& c, fw::TBitmap*& glyph, bool& v) {
            glyph = CreateBmp32(8, 8).release();  // the menu code frees it
            if (!caption.empty()) c = caption;
            v = visible;
        }
    } asker;
    sm->OnGetMenuExtraLineData = TmvGetExtraLineData(&asker, &Asker::Ask);
    asker.caption = "&Help";
    menus()->GetMenuInfo(normal, 80, 60, nullptr);
    EXPECT_EQ(FormsState().ExtraLineCaption, "Help");
    EXPECT_EQ(FormsState().ExtraLineGlyph, nullptr);  // freed after painting
    ClearCache();
    asker.visible = false;
    const TmvMenuInfo hidden = menus()->GetMenuInfo(normal, 80, 60, nullptr);
    EXPECT_FALSE(hidden.ShowsExtraLine);
    EXPECT_EQ(menus()->ExtraWidth(hidden), 0);
    EXPECT_EQ(FormsState().ExtraLineGlyph, nullptr);
    sm->OnGetMenuExtraLineData = nullptr;
    // The skin-selection submenu never shows the line.
    ClearCache();
    normal->SetName("SkinSelectItem");
    EXPECT_FALSE(menus()->GetMenuInfo(normal, 80, 60, nullptr).ShowsExtraLine);
}

TEST_F(MenuPaint, SkinBorderWidthIsReadOnceAndFallsBackToThree) {
    menus()->SkinBorderWidth = -1;
    const int mask = sm->GetMaskIndex(sm->GetSkinIndex("MAINMENU"), "MAINMENU", "BORDERSMASK");
    const int own = sm->Masks[static_cast<std::size_t>(mask)].BorderWidth;
    EXPECT_EQ(menus()->GetSkinBorderWidth(), own < 1 ? 3 : own);
    sm->Masks[static_cast<std::size_t>(mask)].BorderWidth = 5;
    EXPECT_EQ(menus()->GetSkinBorderWidth(), own < 1 ? 3 : own);  // cached
    menus()->SkinBorderWidth = -1;
    EXPECT_EQ(menus()->GetSkinBorderWidth(), 5);
    sm->Masks[static_cast<std::size_t>(mask)].BorderWidth = 0;
    menus()->SkinBorderWidth = -1;
    EXPECT_EQ(menus()->GetSkinBorderWidth(), 3);
}

}  // namespace

namespace {

// Menu-line items painted over an image of the menu line: the item's place in the image gives
// its background; the hot state, the glyph rectangle handed to the application and the disabled
// mix follow the item's state.
TEST_F(MenuPaint, MenuLineItemsOverTheLineImage) {
    using namespace diag;
    fw::TMainMenu main(&owner);
    auto* file = new fw::TMenuItem(&owner);
    file->SetCaption("&File");
    main.Items()->Add(file);
    auto bar = gfxtest::Bitmap32(200, 24, Code(10, 0, Back, Colours) | 0xFF000000u);
    struct Seen : fw::TObject {
        win::RECT glyph{-1, -1, -1, -1};
        TsMenuItemType type = smNormal;
        void Draw(fw::TObject*, fw::TCanvas*, win::RECT r, fw::TOwnerDrawState, TsMenuItemType t) {
            glyph = r;
            type = t;
        }
    } seen;
    menus()->OnDrawItem = TsMenuManagerDrawItemEvent(&seen, &Seen::Draw);
    auto out = gfxtest::Bitmap32(60, 24, kPaper);
    const win::RECT r{0, 0, 60, 24};
    menus()->PaintLineItem(file, out->Canvas(), r, fw::odSelected, bar.get(), 20, 0, false, false);
    EXPECT_EQ(Rgb(Get(out.get(), WL + 1, WT + 1)), Rgb(Code(9, 1, C, BordersMask)));
    EXPECT_EQ(seen.type, smTopLine);
    EXPECT_EQ(seen.glyph.left, 0);
    EXPECT_EQ(seen.glyph.right, 0);
    EXPECT_EQ(seen.glyph.bottom, 24);
    menus()->PaintLineItem(file, out->Canvas(), r, 0, bar.get(), 20, 0, false, false);
    EXPECT_EQ(Rgb(Get(out.get(), WL + 1, WT + 1)), Rgb(Code(9, 0, C, BordersMask)));
    // Disabled: the line image mixed in with weight 102 of 255 for the item.
    file->SetEnabled(false);
    menus()->PaintLineItem(file, out->Canvas(), r, 0, bar.get(), 20, 0, false, false);
    const std::uint32_t item = Code(9, 0, C, BordersMask), line = Code(10, 0, Back, Colours);
    const std::uint32_t got = Rgb(Get(out.get(), WL + 1, WT + 1));
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((item >> shift) & 0xFF), s = static_cast<int>((line >> shift) & 0xFF);
        const int g = static_cast<int>((got >> shift) & 0xFF);
        EXPECT_NEAR(g, (d * 102 + s * (255 - 102)) / 255, 2) << shift;
    }
    menus()->OnDrawItem = nullptr;
}

}  // namespace
