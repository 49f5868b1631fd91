// Window regions from the transparent pixels of skin images, and the answers of background
// requests turned into cache information.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/graphics/colors.h"
#include "framework/graphics/graphics.h"
#include "framework/vcl/controls.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"
#include "skin/core/consts.h"
#include "skin/core/skin_manager.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/borders.h"
#include "tests/skin/graphics/bitmap_test_support.h"
#include "tests/skin/graphics/diagnostic_skin.h"

namespace {

using namespace skin;
using gfxtest::Bitmap32;
using gfxtest::Get;

// Checks how transparent pixels of skin images and bitmaps turn into window regions, and how
// background requests are answered. The fixture loads the diagnostic skin and looks up the border
// mask of its button, which then goes through AddRgn, GetRgnForMask and PaintRgnBorder.
// Transparent pixels are collected as rectangles one row high, and the regions are expected to
// leave those pixels out. The bitmap test does the same with a key colour. The background tests
// cover BGInfoToCI and the fallback of GetBGInfo when nobody answers.
class RegionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        sm_ = diag::LoadDiagnostic();
        button_ = sm_->GetMaskIndex(sm_->GetSkinIndex("BUTTON"), "BUTTON", "BORDERSMASK");
        // A fatal failure in SetUp keeps the test body from running, so Button() is not reached
        // with an invalid index.
        ASSERT_TRUE(sm_->IsValidImgIndex(button_));
    }
    // The reference points into the manager's mask list, so it is good only while sm_ lives. The
    // index is not checked here; -1 would become a huge subscript.
    const TsMaskData& Button() const { return sm_->Masks[static_cast<std::size_t>(button_)]; }
    std::unique_ptr<TsSkinManager> sm_;
    int button_ = -1;
};

TEST_F(RegionsTest, MaskCornersGiveRuns) {
    // Every nine-piece frame of the diagnostic skin has one transparent pixel in each corner.
    TAOR runs;
    // At width 50 the right corner pixel is column 49. Rectangles exclude their right and bottom
    // edges, hence 49..50.
    AddRgn(runs, 50, Button(), 0, false);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], (win::RECT{0, 0, 1, 1}));
    EXPECT_EQ(runs[1], (win::RECT{49, 0, 50, 1}));
    // Emptied so that the count below covers the bottom strip alone.
    runs.clear();
    AddRgn(runs, 50, Button(), 30, true);  // the bottom strip, WB rows, placed 30 rows down
    ASSERT_EQ(runs.size(), 2u);
    // Only the last row of the strip has transparent corners, so the run lies WB - 1 rows below
    // the offset of 30.
    EXPECT_EQ(runs[0], (win::RECT{0, 30 + diag::WB - 1, 1, 30 + diag::WB}));
}

TEST_F(RegionsTest, WindowRegionWithoutTheTransparentCorners) {
    win::HRGN rgn = GetRgnForMask(button_, 40, 30, sm_.get());
    ASSERT_NE(rgn, nullptr);
    for (const win::POINT p : {win::POINT{0, 0}, win::POINT{39, 0}, win::POINT{0, 29}, win::POINT{39, 29}})
        EXPECT_FALSE(win::PtInRegion(rgn, p.x, p.y)) << p.x << ", " << p.y;
    // Direct neighbours of the corners and the middle are inside, so only single pixels were cut
    // away.
    for (const win::POINT p : {win::POINT{1, 0}, win::POINT{0, 1}, win::POINT{38, 29}, win::POINT{20, 15}})
        EXPECT_TRUE(win::PtInRegion(rgn, p.x, p.y)) << p.x << ", " << p.y;
    win::DeleteObject(rgn);
    // An invalid mask index or a missing manager gives no region at all, so callers must be ready
    // for null.
    EXPECT_EQ(GetRgnForMask(-1, 40, 30, sm_.get()), nullptr);
    EXPECT_EQ(GetRgnForMask(button_, 40, 30, nullptr), nullptr);
}

TEST_F(RegionsTest, PaintRgnBorderCutsTheCornersOutOfTheRegion) {
    auto bmp = Bitmap32(40, 30, 0xFF000000);
    win::HRGN rgn = win::CreateRectRgn(0, 0, 40, 30);
    // Does two jobs in one call: it paints the frame into the bitmap and cuts the transparent
    // pixels out of the region passed in.
    PaintRgnBorder(bmp.get(), rgn, true, Button(), 1);
    EXPECT_FALSE(win::PtInRegion(rgn, 0, 0));
    EXPECT_FALSE(win::PtInRegion(rgn, 39, 29));
    EXPECT_TRUE(win::PtInRegion(rgn, 1, 0));
    const int n = sm_->GetSkinIndex("BUTTON") + 1;
    // The diagnostic skin gives each piece its own colour code, so these two pixels show that the
    // top left piece and the centre landed in their places. The alpha byte is masked off.
    EXPECT_EQ(Get(bmp.get(), 1, 1) & 0xFFFFFF, diag::Code(n, 1, diag::TL, diag::BordersMask));
    EXPECT_EQ(Get(bmp.get(), 20, 15) & 0xFFFFFF, diag::Code(n, 1, diag::C, diag::BordersMask));
    EXPECT_EQ(Get(bmp.get(), 0, 0), 0xFF000000u);  // the transparent pixel is not painted
    win::DeleteObject(rgn);
}

TEST(BitmapRegions, RunsOfTheKeyColour) {
    auto bmp = Bitmap32(6, 3, 0xFF000000);
    gfxtest::Set(bmp.get(), 0, 0, 0x00FF00FF);
    gfxtest::Set(bmp.get(), 1, 0, 0x00FF00FF);
    gfxtest::Set(bmp.get(), 4, 2, 0x00FF00FF);
    // This run touches the right edge, so it has to be closed by the end of the row, with no
    // differing pixel after it.
    gfxtest::Set(bmp.get(), 5, 2, 0x00FF00FF);
    gfxtest::Set(bmp.get(), 3, 1, 0xFFFF00FF);  // alpha differs: not the key
    TAOR runs;
    AddRgnBmp(runs, bmp.get(), 0x00FF00FF);
    ASSERT_EQ(runs.size(), 2u);
    // Neighbouring key pixels join into one rectangle: columns 0 and 1 give 0..2.
    EXPECT_EQ(runs[0], (win::RECT{0, 0, 2, 1}));
    EXPECT_EQ(runs[1], (win::RECT{4, 2, 6, 3}));
    win::HRGN rgn = nullptr;
    GetRgnFromBmp(rgn, bmp.get(), 0x00FF00FF);
    ASSERT_NE(rgn, nullptr);
    // Pixel (1, 0) ends a key run and is outside, and (2, 0) right after it is inside. Pixel (3,
    // 1) stays inside because the comparison includes alpha.
    EXPECT_FALSE(win::PtInRegion(rgn, 1, 0));
    EXPECT_TRUE(win::PtInRegion(rgn, 2, 0));
    EXPECT_TRUE(win::PtInRegion(rgn, 3, 1));
    win::DeleteObject(rgn);
}

TEST(BackgroundAnswers, CacheAnswersBecomeReadyCacheInfo) {
    fw::TBitmap parent;
    TmvBGInfo cache;
    cache.AnswerKind = btCache;
    cache.Bmp = &parent;
    cache.Offset = win::POINT{10, 20};
    const TCacheInfo ci = BGInfoToCI(cache);
    EXPECT_TRUE(ci.Ready);
    // The cache information refers to the very same bitmap, not a copy, so the bitmap has to
    // outlive it.
    EXPECT_EQ(ci.Bmp, &parent);
    EXPECT_EQ(ci.X, 10);
    EXPECT_EQ(ci.Y, 20);
    EXPECT_EQ(ci.FallbackColor, 0xFF00FFu);
    TmvBGInfo fill;
    fill.AnswerKind = btFill;
    fill.Color = fw::clBtnFace;
    const TCacheInfo f = BGInfoToCI(fill);
    EXPECT_FALSE(f.Ready);
    EXPECT_EQ(f.Bmp, nullptr);
    // A fill answer has no bitmap to offer; its system colour is resolved to a real RGB value on
    // the way.
    EXPECT_EQ(f.FallbackColor, static_cast<win::COLORREF>(fw::ColorToRGB(fw::clBtnFace)));
}

}  // namespace

namespace {

using namespace skin;

// Adds no message handling of its own, so a background request sent to it gets no answer.
class TSilentBox : public fw::TWinControl {
    FW_CLASS(TSilentBox, fw::TWinControl)
public:
    explicit TSilentBox(fw::TComponent* owner) : TWinControl(owner) {}
};

TEST(BackgroundRequests, AControlThatDoesNotAnswerGivesItsColour) {
    TSilentBox box(nullptr);
    box.SetColor(fw::clBtnFace);
    TmvBGInfo info;
    // False means that nobody answered, yet the structure is still filled with a usable fill
    // colour.
    EXPECT_FALSE(GetBGInfo(&info, &box, false));
    EXPECT_EQ(info.AnswerKind, btFill);
    EXPECT_EQ(info.Color, static_cast<win::COLORREF>(fw::ColorToRGB(fw::clBtnFace)));
    EXPECT_FALSE(info.DrawWanted);
}

// Hands every message to the default procedure, so the window does not answer background requests
// either.
win::LRESULT Plain(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
    return win::DefWindowProc(h, m, w, l);
}

TEST(BackgroundRequests, AWindowThatDoesNotAnswerGivesTheButtonFace) {
    // The colour expected below holds with no default skin manager, so one left behind by another
    // test stops this test here.
    ASSERT_EQ(DefaultManager, nullptr);
    win::WNDCLASSEX wc;
    wc.lpfnWndProc = Plain;
    wc.lpszClassName = "BgRequestWnd";
    // The class is not unregistered at the end, so a repeated run in the same process would
    // otherwise fail to register it again.
    win::UnregisterClass("BgRequestWnd", nullptr);
    ASSERT_NE(win::RegisterClassEx(&wc), 0);
    win::HWND h = win::CreateWindowEx(0, "BgRequestWnd", "", win::WS_POPUP, 0, 0, 20, 20, nullptr, nullptr,
                                      nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    TmvBGInfo info;
    EXPECT_FALSE(GetBGInfo(&info, h, false));
    EXPECT_EQ(info.AnswerKind, btFill);
    // Here the system colour constant itself comes back, unlike the control case above, where it
    // is already resolved to RGB.
    EXPECT_EQ(info.Color, static_cast<win::COLORREF>(fw::clBtnFace));
    win::DestroyWindow(h);
}

}  // namespace
