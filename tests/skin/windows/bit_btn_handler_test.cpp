// The bitmap-button handler: the glyph is drawn beside the caption over the skinned button, and a
// pressed button shows its section in the pressed state with the glyph one pixel lower and further
// right.
#include <gtest/gtest.h>

#include <memory>

#include "framework/vcl/buttons.h"
#include "framework/vcl/forms.h"
#include "platform/controls/button.h"
#include "skin/core/common_data.h"
#include "skin/windows/btn_wnd.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr int kButtonSection = 16;
constexpr win::COLORREF kGlyphBlue = win::RGB(0, 0, 255);

class BitBtnHandlerTest : public WindowSkinTest {};

// The left and top edge of the blue glyph inside the button (-1 when none is seen).
win::POINT GlyphCorner(win::HWND h, int width, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (WindowPixel(h, x, y) == kGlyphBlue) return win::POINT{x, y};
    return win::POINT{-1, -1};
}

TEST_F(BitBtnHandlerTest, GlyphMovesWithThePressedButton) {
    auto form = std::make_unique<fw::TForm>(nullptr);
    form->SetBounds(40, 40, 300, 200);
    auto* button = new fw::TBitBtn(form.get());
    button->SetParent(form.get());
    button->SetBounds(20, 20, 120, 40);
    button->SetCaption("Apply");
    auto glyph = std::make_unique<fw::TBitmap>();
    glyph->SetPixelFormat(fw::pf24bit);
    glyph->SetSize(16, 16);
    glyph->Canvas()->Brush()->SetColor(fw::clBlue);
    glyph->Canvas()->FillRect(win::RECT{0, 0, 16, 16});
    glyph->Canvas()->SetPixel(0, 15, fw::clWhite);  // the bottom-left pixel names the transparent colour
    button->SetGlyph(glyph.get());
    TsCommonData data(button, true);
    data.HostControl = button;
    form->Show();
    TmvMainWnd* handler = TmvMainWnd::Create<TmvBitBtnWnd>(button->Handle(), &data, manager.get(), "", false);
    EXPECT_EQ(data.SkinSection(), "BUTTON");
    const auto paint = [&] {
        win::RedrawWindow(button->Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_UPDATENOW);
        Pump();
    };
    paint();
    const win::POINT up = GlyphCorner(button->Handle(), 120, 40);
    ASSERT_GE(up.x, 0) << "no glyph on the button";
    // The glyph stands left of the caption, vertically centred.
    EXPECT_LT(up.x, 60);
    EXPECT_EQ(up.y, (40 - 16) / 2);
    EXPECT_EQ(Decode(WindowPixel(button->Handle(), 2, 20)).section, kButtonSection);
    // The shown form gave the button the focus: it shows its hot state.
    EXPECT_EQ(Decode(WindowPixel(button->Handle(), 2, 20)).state,
              win::GetFocus() == button->Handle() ? 1 : 0);

    win::SendMessage(button->Handle(), win::BM_SETSTATE, win::TRUE, 0);
    paint();
    const win::POINT down = GlyphCorner(button->Handle(), 120, 40);
    EXPECT_EQ(down.x, up.x + 1);
    EXPECT_EQ(down.y, up.y + 1);
    EXPECT_EQ(Decode(WindowPixel(button->Handle(), 2, 20)).state, 2);
    win::SendMessage(button->Handle(), win::BM_SETSTATE, win::FALSE, 0);

    TmvMainWnd::DestroyHandler(handler);
}

}  // namespace
}  // namespace qorvel::test
