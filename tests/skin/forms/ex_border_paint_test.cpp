// Extended borders painted from the diagnostic skin: the frame image of a form with extended
// borders carries the skin's shadow image (EXBORDER of GLOBALINFO) in its margins and the form's
// skinned frame inside them, the frame's transparent corners show the shadow, the border window
// shows exactly that image, and the form's own window shows its menu line from it. With the
// skin's border mode 1 the whole frame is that image.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/skin_data.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/skin_provider.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/win_support.h"

namespace qorvel::test {
namespace {

using namespace skin;

using diag::kForm;
using diag::kMenuLine;
using diag::kTitle;
using diag::Plain;
constexpr int kGlobalInfo = 1, kTitleBarKey = 10, kExBorderKey = 20;
// The skin's EXBORDER frame: 40 x 40 with borders 12, 10, 12, 14.
constexpr int kExSize = 40, kExL = 12, kExT = 10, kExR = 12, kExB = 14;

// The piece of the EXBORDER frame at a point of it.
int ExPiece(int x, int y) {
    const int col = x < kExL ? 0 : x >= kExSize - kExR ? 2 : 1;
    const int row = y < kExT ? 0 : y >= kExSize - kExB ? 2 : 1;
    return 1 + row * 3 + col;
}

class ExBorderPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        sm_ = diag::LoadDiagnostic();
        sm_->SetExtendedBorders(true);  // reloads the skin with the shadow images
        ASSERT_TRUE(sm_->GetExtendedBorders());
        ASSERT_NE(sm_->ShadowImageA, nullptr);
    }
    void TearDown() override {
        delete form_;
        sm_.reset();
    }
    void ShowForm(bool active, bool menu) {
        form_ = new fw::TForm(fw::Application);
        form_->SetBorderStyle(fw::bsSizeable);
        form_->SetBounds(120, 100, 400, 300);
        form_->SetCaption("Shadow");
        if (menu) {
            auto* mm = new fw::TMainMenu(form_);
            for (const char* t : {"File", "Edit"}) {
                auto* item = new fw::TMenuItem(mm);
                item->SetCaption(t);
                mm->Items()->Add(item);
            }
            form_->SetMenu(mm);
        }
        form_->HandleNeeded();
        provider_ = new TsSkinProvider(form_);
        form_->Show();
        Pump();
        provider_->InitExBorders(true);
        win::SendMessage(form_->Handle(), win::WM_NCACTIVATE, active ? 1 : 0, 0);
        Pump();
    }
    fw::TBitmap* Cache() const { return provider_->SkinData()->CacheBitmap.get(); }
    std::uint32_t At(int x, int y) const {
        return static_cast<const std::uint32_t*>(Cache()->ScanLine(y))[x] & 0x00FFFFFFu;
    }
    std::unique_ptr<TsSkinManager> sm_;
    fw::TForm* form_ = nullptr;
    TsSkinProvider* provider_ = nullptr;
};

TEST_F(ExBorderPaintTest, ShadowSurroundsTheSkinnedFrameInTheBorderWindow) {
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        ShowForm(active, false);
        ASSERT_NE(provider_->ExBorder, nullptr);
        ASSERT_NE(Cache(), nullptr);
        const int st = active ? 1 : 0;
        // The margins: the EXBORDER borders less the skin's form offset.
        const TsSkinData* g = sm_->SkinGlobals();
        ASSERT_EQ(g->BorderMode, 0);
        const win::RECT S = sm_->ShadowMargins;
        EXPECT_EQ(S.left, kExL - g->FormOffset);
        EXPECT_EQ(S.top, kExT - g->FormOffset);
        EXPECT_EQ(S.bottom, kExB - g->FormOffset);
        ASSERT_GT(S.left, 1);
        ASSERT_GT(S.top, 1);
        const int W = Cache()->Width(), H = Cache()->Height();
        // The four edges of the shadow: the matching edges of the active or inactive frame.
        EXPECT_EQ(Plain(At(S.left / 2, H / 2)), diag::Code(kGlobalInfo, st, diag::L, kExBorderKey));
        EXPECT_EQ(Plain(At(W / 2, S.top / 2)), diag::Code(kGlobalInfo, st, diag::T, kExBorderKey));
        EXPECT_EQ(Plain(At(W - 1 - S.right / 2, H / 2)), diag::Code(kGlobalInfo, st, diag::R, kExBorderKey));
        EXPECT_EQ(Plain(At(W / 2, H - 1 - S.bottom / 2)), diag::Code(kGlobalInfo, st, diag::B, kExBorderKey));
        // Inside the margins the skin's frame: the form's borders and the title over the caption.
        EXPECT_EQ(Plain(At(S.left + 1, H / 2)), diag::Code(kForm, st, diag::L, diag::BordersMask));
        EXPECT_EQ(Plain(At(W - S.right - 2, H / 2)), diag::Code(kForm, st, diag::R, diag::BordersMask));
        EXPECT_EQ(Plain(At(W / 2, H - S.bottom - 2)), diag::Code(kForm, st, diag::B, diag::BordersMask));
        EXPECT_EQ(Plain(At(W / 2, S.top + 1)), diag::Code(kTitle, st, diag::T, diag::BordersMask));
        // The title bar strip behind the system buttons spans the caption down to its last row.
        const std::uint32_t strip = Plain(At(W - S.right - 2, S.top + g->TitleHeight - 2));
        EXPECT_EQ(strip >> 16, static_cast<std::uint32_t>(kForm));
        EXPECT_EQ(strip & 0x7F, static_cast<std::uint32_t>(kTitleBarKey));
        // The frame's transparent outer corner pixels show the shadow image at the same place.
        EXPECT_EQ(Plain(At(S.left, S.top)),
                  diag::Code(kGlobalInfo, st, ExPiece(S.left, S.top), kExBorderKey));
        EXPECT_EQ(Plain(At(S.left, H - S.bottom - 1)) >> 16, static_cast<std::uint32_t>(kGlobalInfo));
        EXPECT_EQ(Plain(At(W - S.right - 1, H - S.bottom - 1)) >> 16,
                  static_cast<std::uint32_t>(kGlobalInfo));
        // The border window is that image, also when it repaints a stale frame itself.
        provider_->SkinData()->BackgroundStale = true;
        provider_->ExBorder->UpdateExBordersPos(true, 255);
        EXPECT_FALSE(provider_->SkinData()->BackgroundStale);
        ASSERT_NE(Cache(), nullptr);
        EXPECT_EQ(Plain(At(W / 2, S.top + 1)), diag::Code(kTitle, st, diag::T, diag::BordersMask));
        const win::HWND bw = provider_->ExBorder->BorderWindow->Handle();
        win::RECT br{};
        win::GetWindowRect(bw, &br);
        EXPECT_EQ(br.right - br.left, W);
        EXPECT_EQ(br.bottom - br.top, H);
        auto shown = [&](int x, int y) {
            const win::COLORREF c = WindowPixel(bw, x, y);
            return (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);  // as 0x00RRGGBB
        };
        for (const auto& [x, y] : {std::pair{S.left / 2, H / 2}, std::pair{W / 2, S.top + 1},
                                   std::pair{S.left + 1, H / 2}, std::pair{W / 2, H - 1 - S.bottom / 2}})
            EXPECT_EQ(shown(x, y), At(x, y)) << x << "," << y;
        delete form_;
        form_ = nullptr;
    }
}

TEST_F(ExBorderPaintTest, FormWindowShowsItsMenuLineFromTheFrameImage) {
    ShowForm(true, true);
    ASSERT_NE(provider_->ExBorder, nullptr);
    ASSERT_NE(Cache(), nullptr);
    // The menu line lies in the form's window right above its client area, painted from the
    // MENULINE section (the items' own MENUITEM pieces lie over most of it: look at its right end).
    win::POINT client{0, 0};
    win::ClientToScreen(form_->Handle(), &client);
    win::RECT wr{};
    win::GetWindowRect(form_->Handle(), &wr);
    const int y = client.y - wr.top - 3, x = wr.right - wr.left - 20;
    win::SendMessage(form_->Handle(), win::WM_NCPAINT, 1, 0);
    const win::COLORREF c = WindowPixel(form_->Handle(), x, y);
    EXPECT_EQ(static_cast<int>(c & 0xFF), kMenuLine);
}

// With the skin's border mode 1 the whole frame comes from the EXBORDER image: its borders span
// the shadow margins (the form offset) and the skin's frame, its corners keep their size, its
// centre is left out so the form's background shows; the form's own skinned frame is not painted.
TEST_F(ExBorderPaintTest, BorderModeOneTakesTheWholeFrameFromTheExBorderImage) {
    TsSkinData* g = sm_->SkinGlobals();
    g->BorderMode = 1;
    sm_->CheckShadows();
    const int fo = g->FormOffset, bw = g->BorderWidth, title = g->TitleHeight;
    ASSERT_GT(fo, 0);
    ASSERT_GT(bw, 0);
    EXPECT_EQ(sm_->ShadowMargins.left, fo);
    EXPECT_EQ(sm_->ShadowMargins.top, fo);
    EXPECT_EQ(sm_->ShadowMargins.right, fo);
    EXPECT_EQ(sm_->ShadowMargins.bottom, fo);
    // The image's corners and top edge are narrower than the shadow plus the title, its left,
    // right and bottom borders wider than the shadow plus the frame: both limits matter below.
    const int band = fo + bw;  // the left, right and bottom border of the frame image
    ASSERT_LT(band, kExL);
    ASSERT_LT(band, kExB);
    ASSERT_LT(kExT, fo + title);
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        ShowForm(active, false);
        ASSERT_NE(provider_->ExBorder, nullptr);
        ASSERT_NE(Cache(), nullptr);
        const int st = active ? 1 : 0;
        const int W = Cache()->Width(), H = Cache()->Height();
        const auto ex = [&](int piece) { return diag::Code(kGlobalInfo, st, piece, kExBorderKey); };
        struct Spot {
            const char* what;
            int x, y;
            int piece;  // of the EXBORDER frame, or 0: not from it
        };
        const Spot spots[] = {
            {"left border, outer", 1, H / 2, diag::L},
            {"left border, inner", band - 1, H / 2, diag::L},
            {"inside the left border", band, H / 2, 0},
            {"right border, outer", W - 2, H / 2, diag::R},
            {"right border, inner", W - band, H / 2, diag::R},
            {"inside the right border", W - band - 1, H / 2, 0},
            {"bottom border, outer", W / 2, H - 2, diag::B},
            {"bottom border, inner", W / 2, H - band, diag::B},
            {"above the bottom border", W / 2, H - band - 1, 0},
            {"top border", W / 2, 1, diag::T},
            {"top border, inner", W / 2, kExT - 1, diag::T},
            {"below the top border", W / 2, kExT, 0},
            {"top-left corner at its own width", kExL - 1, 1, diag::TL},
            {"top-right corner at its own width", W - kExR, 1, diag::TR},
            {"bottom-left corner", kExL - 1, H - 2, diag::BL},
            {"bottom-right corner", W - kExR, H - 2, diag::BR},
            {"the centre is the form's", W / 2, H / 2, 0},
        };
        for (const Spot& sp : spots) {
            SCOPED_TRACE(sp.what);
            const std::uint32_t c = Plain(At(sp.x, sp.y));
            if (sp.piece != 0)
                EXPECT_EQ(c, ex(sp.piece));
            else
                EXPECT_NE(c >> 16, static_cast<std::uint32_t>(kGlobalInfo));
        }
        // The form's own border is not painted: what lies inside the image's borders is the
        // form's background, as in the middle of the form.
        EXPECT_EQ(Plain(At(band, H / 2)) >> 16, static_cast<std::uint32_t>(kForm));
        EXPECT_NE(Plain(At(band, H / 2)), diag::Code(kForm, st, diag::L, diag::BordersMask));
        EXPECT_NE(Plain(At(W / 2, H - band - 1)), diag::Code(kForm, st, diag::B, diag::BordersMask));
        EXPECT_NE(Plain(At(W / 2, kExT)) >> 16, static_cast<std::uint32_t>(kTitle));
        // The title bar strip behind the system buttons lies inside the frame, right of the
        // close button, not over the image's corner.
        const win::RECT S = sm_->ShadowMargins;
        ASSERT_LT(provider_->CloseButton.BtnRect.right, W - S.right - 1);
        const std::uint32_t strip = Plain(At(W - S.right - 1, S.top + title / 2));
        EXPECT_EQ(strip >> 16, static_cast<std::uint32_t>(kForm));
        EXPECT_EQ(strip & 0x7F, static_cast<std::uint32_t>(kTitleBarKey));

        // The border window shows that image where its region lets it be seen.
        const win::HWND bwnd = provider_->ExBorder->BorderWindow->Handle();
        win::RECT br{};
        win::GetWindowRect(bwnd, &br);
        EXPECT_EQ(br.right - br.left, W);
        EXPECT_EQ(br.bottom - br.top, H);
        auto shown = [&](int x, int y) {
            const win::COLORREF c = WindowPixel(bwnd, x, y);
            return (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);  // as 0x00RRGGBB
        };
        for (const Spot& sp : spots) {
            if (sp.piece == 0) continue;
            SCOPED_TRACE(sp.what);
            EXPECT_EQ(Plain(shown(sp.x, sp.y)), ex(sp.piece));
        }
        delete form_;
        form_ = nullptr;
    }
}

}  // namespace
}  // namespace qorvel::test
