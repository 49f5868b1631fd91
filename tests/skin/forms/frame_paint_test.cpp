// The skinned frame painted from the diagnostic skin, where one pixel's colour names the section,
// state and piece that painted it: the frame image's size, borders, corners, caption, title
// buttons and caption text for active and inactive, normal and maximized, tool-window and dialog
// forms with and without a menu; the window region; the caption's ellipsis and right-to-left
// alignment; title-button states from injected mouse input and the fade's alpha steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "framework/rtl/free_watch.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/panels.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/clock.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/forms/form_messages.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/frame_paint.h"
#include "skin/forms/glow.h"
#include "skin/forms/mdi.h"
#include "skin/forms/sb_utils.h"
#include "skin/forms/skin_provider.h"
#include "skin/forms/system_menu.h"
#include "skin/forms/title_buttons.h"
#include "skin/graphics/blending.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/win_support.h"

namespace qorvel::test {
namespace {

using namespace skin;

// Section numbers of the diagnostic skin.
using diag::kForm;
using diag::kMenuLine;
using diag::kTitle;
using diag::Plain;
constexpr int kCaption = 4, kMenuItem = 9;

class FramePaintTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sm_ = diag::LoadDiagnostic().release(); }
    static void TearDownTestSuite() {
        delete sm_;
        sm_ = nullptr;
    }
    void TearDown() override {
        delete form_;
        if (glowingBefore_) sm_->SetAllowGlowing(*glowingBefore_);
    }
    // Sets whether the skin glows for this test; the suite's manager gets its own setting back after it.
    void AllowGlowing(bool on) {
        if (!glowingBefore_) glowingBefore_ = sm_->GetAllowGlowing();
        sm_->SetAllowGlowing(on);
    }

    fw::TForm* MakeForm(fw::TFormBorderStyle style, bool menu, int w = 400, int h = 300) {
        form_ = new fw::TForm(fw::Application);
        form_->SetBorderStyle(style);
        form_->SetBounds(30, 40, w, h);
        form_->SetCaption("Frame");
        if (menu) {
            auto* mm = new fw::TMainMenu(form_);
            for (const char* t : {"File", "Edit", "Help"}) {
                auto* item = new fw::TMenuItem(mm);
                item->SetCaption(t);
                mm->Items()->Add(item);
            }
            form_->SetMenu(mm);
        }
        form_->HandleNeeded();
        provider_ = new TsSkinProvider(form_);
        return form_;
    }
    void Show(bool active = true) {
        form_->Show();
        Pump();
        win::SendMessage(form_->Handle(), win::WM_NCACTIVATE, active ? 1 : 0, 0);
        Pump();
    }
    // A shown sizeable form whose close button starts fading toward its hot (glowing) picture.
    TmvSBAnimation* StartHotCloseFade() {
        MakeForm(fw::bsSizeable, false);
        Show(true);
        StartSBAnimation(&provider_->CloseButton, 1, 10, true, provider_);
        return dynamic_cast<TmvSBAnimation*>(provider_->CloseButton.FadeTimer.get());
    }
    fw::TBitmap* Cache() const { return provider_->SkinData()->CacheBitmap.get(); }
    // The cache pixel without alpha (0x00RRGGBB).
    std::uint32_t At(int x, int y) const {
        return static_cast<const std::uint32_t*>(Cache()->ScanLine(y))[x] & 0x00FFFFFFu;
    }
    static TsSkinManager* sm_;
    fw::TForm* form_ = nullptr;
    TsSkinProvider* provider_ = nullptr;
    std::optional<bool> glowingBefore_;
};
TsSkinManager* FramePaintTest::sm_ = nullptr;

int RedOfPixel(std::uint32_t p) {
    return static_cast<int>(p >> 16 & 0xFF);
}
// Keys of the title-button pictures.
constexpr int kBigClose = 32, kBigMax = 33, kBigMin = 34, kBigNorm = 35, kSmallClose = 38;

// What the skin and the system's metrics say about a sizeable 400 x 300 form: borders of
// SM_CXSIZEFRAME, a caption of SM_CYCAPTION, the buttons BIRIGHT from the border and BISPACE apart.
struct Geometry {
    int border, caption, captionBottom, menu;
};
Geometry Expected(bool tool) {
    Geometry g{};
    g.border = win::GetSystemMetrics(win::SM_CXSIZEFRAME);
    g.caption = win::GetSystemMetrics(tool ? win::SM_CYSMCAPTION : win::SM_CYCAPTION);
    g.captionBottom = g.border + g.caption;
    g.menu = win::GetSystemMetrics(win::SM_CYMENU) - 1;
    return g;
}

TEST_F(FramePaintTest, SizeableFrameActiveAndInactiveWithAndWithoutMenu) {
    struct Case {
        bool active, menu;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "active " << c.active << " menu " << c.menu);
        MakeForm(fw::bsSizeable, c.menu);
        Show(c.active);
        ASSERT_NE(Cache(), nullptr);
        const int W = 400, H = 300, s = c.active ? 1 : 0;
        const Geometry g = Expected(false);
        EXPECT_EQ(Cache()->Width(), W);
        EXPECT_EQ(Cache()->Height(), H);
        // The form's nine pieces on the left, right and bottom; the title's over the caption.
        EXPECT_EQ(Plain(At(1, 150)), diag::Code(kForm, s, diag::L, diag::BordersMask));
        EXPECT_EQ(Plain(At(W - 2, 150)), diag::Code(kForm, s, diag::R, diag::BordersMask));
        EXPECT_EQ(Plain(At(200, H - 2)), diag::Code(kForm, s, diag::B, diag::BordersMask));
        EXPECT_EQ(Plain(At(1, H - 2)), diag::Code(kForm, s, diag::BL, diag::BordersMask));
        EXPECT_EQ(Plain(At(W - 2, H - 2)), diag::Code(kForm, s, diag::BR, diag::BordersMask));
        EXPECT_EQ(Plain(At(1, 1)), diag::Code(kTitle, s, diag::TL, diag::BordersMask));
        EXPECT_EQ(Plain(At(200, 1)), diag::Code(kTitle, s, diag::T, diag::BordersMask));
        EXPECT_EQ(Plain(At(200, 12)), diag::Code(kTitle, s, diag::C, diag::BordersMask));
        EXPECT_EQ(Plain(At(200, g.captionBottom - 1)), diag::Code(kTitle, s, diag::B, diag::BordersMask));
        // Below the caption: the menu line's section, or the form's client.
        const int below = g.captionBottom + g.menu / 2;
        EXPECT_EQ(RedOfPixel(At(W - 40, below)), c.menu ? kMenuLine : kForm);
        EXPECT_EQ(RedOfPixel(At(200, g.captionBottom + (c.menu ? g.menu + 1 : 0) + 20)), kForm);
        // The buttons, right to left: close, maximize, minimize, each in its picture's normal frame.
        const TsSkinData* glob = sm_->SkinGlobals();
        const win::RECT close = provider_->CloseButton.BtnRect;
        EXPECT_EQ(close.right, W - glob->BIRight - g.border);
        EXPECT_EQ(provider_->MaxButton.BtnRect.right, close.left - glob->BISpace);
        EXPECT_EQ(provider_->MinButton.BtnRect.right, provider_->MaxButton.BtnRect.left - glob->BISpace);
        EXPECT_EQ(close.top, (g.captionBottom - (close.bottom - close.top)) / 2);
        const int cy = (close.top + close.bottom) / 2;
        for (const auto& [rect, key] :
             {std::pair{close, kBigClose}, std::pair{provider_->MaxButton.BtnRect, kBigMax},
              std::pair{provider_->MinButton.BtnRect, kBigMin}}) {
            // Normal frame of the picture (the skin's button pictures have no mask rows, so the
            // faded look of an inactive form's buttons leaves their colours).
            EXPECT_EQ(Plain(At((rect.left + rect.right) / 2, cy)), diag::Code(1, 0, diag::Whole, key));
        }
        // The caption text in the CAPTION section's font colour, right of the icon and left of the buttons.
        const std::uint32_t font = diag::Code(kCaption, s, diag::Font, diag::Colours);
        int first = W, last = -1;
        for (int y = 0; y < g.captionBottom; ++y)
            for (int x = 0; x < W; ++x)
                if (At(x, y) == font) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        ASSERT_GE(last, 0) << "no caption text";
        const win::RECT icon = provider_->IconRect();
        EXPECT_EQ(icon.left, g.border + glob->BILeft);
        EXPECT_GT(first, icon.right);
        EXPECT_LT(first, icon.right + 16);
        EXPECT_LT(last, provider_->MinButton.BtnRect.left);
        delete form_;
        form_ = nullptr;
    }
}

TEST_F(FramePaintTest, ToolWindowAndDialogHaveSmallButtonsAndNoMenuLine) {
    for (const fw::TFormBorderStyle style : {fw::bsToolWindow, fw::bsDialog}) {
        SCOPED_TRACE(style);
        MakeForm(style, true);
        Show(true);
        ASSERT_NE(Cache(), nullptr);
        const Geometry g = Expected(style == fw::bsToolWindow);
        EXPECT_EQ(provider_->SysButtonsCount(), 1);
        const win::RECT close = provider_->CloseButton.BtnRect;
        EXPECT_EQ(Plain(At((close.left + close.right) / 2, (close.top + close.bottom) / 2)),
                  diag::Code(1, 0, diag::Whole, kSmallClose));
        EXPECT_EQ(RedOfPixel(At(200, g.border + g.caption / 2)), kTitle);
        // A dialog has no menu line; a tool window's menu line follows its smaller caption.
        const int below = g.border + g.caption + 4;
        EXPECT_EQ(RedOfPixel(At(Cache()->Width() - 30, below)), style == fw::bsDialog ? kForm : kMenuLine);
        delete form_;
        form_ = nullptr;
    }
}

TEST_F(FramePaintTest, MaximizedFormShowsTheRestoreButtonAndAPlainRegion) {
    MakeForm(fw::bsSizeable, false);
    form_->SetWindowState(fw::wsMaximized);
    Show(true);
    ASSERT_NE(Cache(), nullptr);
    const win::RECT max = provider_->MaxButton.BtnRect;
    EXPECT_EQ(Plain(At((max.left + max.right) / 2, (max.top + max.bottom) / 2)),
              diag::Code(1, 0, diag::Whole, kBigNorm));
    // A zoomed form's region is its rectangle less the system frame, corners included.
    win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(win::GetWindowRgn(form_->Handle(), rgn), win::ERROR);
    win::RECT box{};
    win::GetRgnBox(rgn, &box);
    const int bx = win::GetSystemMetrics(win::SM_CXSIZEFRAME),
              by = win::GetSystemMetrics(win::SM_CYSIZEFRAME);
    EXPECT_EQ(box.left, bx);
    EXPECT_EQ(box.top, by);
    EXPECT_EQ(box.right, form_->Width() - bx);
    EXPECT_EQ(box.bottom, form_->Height() - by);
    EXPECT_TRUE(win::PtInRegion(rgn, bx, by));
    win::DeleteObject(rgn);
}

// A form that reads a pixel of its caption each time its own procedure has handled an activation.
class CaptionWatchForm : public fw::TForm {
    FW_CLASS(CaptionWatchForm, fw::TForm)
public:
    explicit CaptionWatchForm(fw::TComponent* owner) : fw::TForm(owner) {}
    void WndProc(fw::TMessage& m) override {
        fw::TForm::WndProc(m);
        if (m.Msg == win::WM_NCACTIVATE && HandleAllocated() && win::IsWindowVisible(Handle()))
            seen.push_back(WindowPixel(Handle(), Width() / 2, probeY));
    }
    std::vector<win::COLORREF> seen;
    int probeY = 0;
};

// Activation repaints the skinned frame without the default frame showing first.
TEST_F(FramePaintTest, ActivationNeverShowsTheDefaultFrame) {
    auto* form = new CaptionWatchForm(fw::Application);
    form_ = form;
    form->SetBorderStyle(fw::bsSizeable);
    form->SetBounds(30, 40, 400, 300);
    form->SetCaption("Frame");
    form->HandleNeeded();
    provider_ = new TsSkinProvider(form);
    form->probeY = Expected(false).border + Expected(false).caption / 2;
    Show(true);
    const win::COLORREF skinned = WindowPixel(form->Handle(), 200, form->probeY);
    for (int active : {0, 1, 0}) {
        SCOPED_TRACE(testing::Message() << "active " << active);
        form->seen.clear();
        win::SendMessage(form->Handle(), win::WM_NCACTIVATE, static_cast<win::WPARAM>(active), 0);
        Pump();
        ASSERT_FALSE(form->seen.empty());
        for (win::COLORREF c : form->seen) {
            EXPECT_NE(c, win::GetSysColor(win::COLOR_ACTIVECAPTION));
            EXPECT_NE(c, win::GetSysColor(win::COLOR_INACTIVECAPTION));
        }
        // And the skinned frame shows the new state.
        const win::COLORREF now = WindowPixel(form->Handle(), 200, form->probeY);
        if (active == 1)
            EXPECT_EQ(now, skinned);
        else
            EXPECT_NE(now, skinned);
    }
}

TEST_F(FramePaintTest, WindowRegionIsTheRectangleLessTheSkinCorners) {
    MakeForm(fw::bsSizeable, true);
    Show(true);
    win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(win::GetWindowRgn(form_->Handle(), rgn), win::ERROR);
    const int W = form_->Width(), H = form_->Height();
    // The outermost pixel of each corner piece is transparent in the skin; its neighbours are not.
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{W - 1, 0}, std::pair{0, H - 1}, std::pair{W - 1, H - 1}})
        EXPECT_FALSE(win::PtInRegion(rgn, x, y)) << x << "," << y;
    for (const auto& [x, y] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{W - 2, 0}, std::pair{W - 1, H - 2},
                               std::pair{W / 2, H / 2}})
        EXPECT_TRUE(win::PtInRegion(rgn, x, y)) << x << "," << y;
    win::RECT box{};
    win::GetRgnBox(rgn, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, W);
    EXPECT_EQ(box.bottom, H);
    win::DeleteObject(rgn);
    // Giving the window its region repaints the frame; that repaint must not set the region again
    // (an endless loop of frame paints would keep the pump from returning).
    provider_->SkinData()->BackgroundStale = true;
    win::RedrawWindow(form_->Handle(), nullptr, nullptr,
                      win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_UPDATENOW);
    Pump();
    EXPECT_FALSE(provider_->RegionDirty);
}

// The first and last x of the caption section's pixels (the band behind the caption text).
std::pair<int, int> CaptionBand(const std::function<std::uint32_t(int, int)>& at, int W, int y) {
    int first = W, last = -1;
    for (int x = 0; x < W; ++x)
        if (RedOfPixel(at(x, y)) == kCaption) {
            first = std::min(first, x);
            last = std::max(last, x);
        }
    return {first, last};
}

TEST_F(FramePaintTest, LongCaptionEndsBeforeTheButtonsAndRightToLeftSwapsAlignment) {
    MakeForm(fw::bsSizeable, false);
    form_->SetCaption(std::string(200, 'W'));
    Show(true);
    const int W = form_->Width();
    const int limit = W - provider_->TitleBtnsWidth() - 12;  // the text room's right edge
    const int y = Expected(false).captionBottom / 2;
    auto at = [&](int x, int yy) { return At(x, yy); };
    auto [first, last] = CaptionBand(at, W, y);
    ASSERT_GE(last, 0);
    // The text is cut to the room (the band is the text's rectangle grown by 4), ending in "...".
    EXPECT_LE(last, limit + 4);
    EXPECT_GE(last, limit - 16);
    const std::uint32_t font = diag::Code(kCaption, 1, diag::Font, diag::Colours);
    // Three dots: the text's last columns hold small separate runs of font pixels.
    int runs = 0;
    bool inRun = false;
    for (int x = last - 4; x > last - 30; --x) {
        bool any = false;
        for (int yy = 0; yy < Expected(false).captionBottom; ++yy) any = any || At(x, yy) == font;
        if (any && !inRun) ++runs;
        inRun = any;
    }
    EXPECT_GE(runs, 3);

    // Right to left: the left-justified caption goes to the right end of its room.
    form_->SetCaption("Frame");
    form_->SetBiDiMode(fw::bdRightToLeft);
    provider_->SkinData()->BackgroundStale = true;
    win::SendMessage(form_->Handle(), win::WM_NCPAINT, 1, 0);
    Pump();
    std::tie(first, last) = CaptionBand(at, W, y);
    ASSERT_GE(last, 0);
    EXPECT_GT(first, W / 2);
    EXPECT_GE(last, limit - 8);
    // And a right-justified caption of a right-to-left form is left-aligned.
    provider_->SetCaptionAlignment(fw::taRightJustify);
    Pump();
    std::tie(first, last) = CaptionBand(at, W, y);
    EXPECT_LT(first, provider_->IconRect().right + 16);
}

TEST_F(FramePaintTest, NewCaptionTextIsPaintedAtOnce) {
    MakeForm(fw::bsSizeable, false);
    Show(true);
    const int y = Expected(false).captionBottom / 2;
    auto at = [&](int x, int yy) { return At(x, yy); };
    const int shortEnd = CaptionBand(at, form_->Width(), y).second;
    // A longer caption: its band reaches further right in the frame image and on the window, and
    // the cover used meanwhile is gone.
    form_->SetCaption("A much longer caption of the form");
    const int longEnd = CaptionBand(at, form_->Width(), y).second;
    EXPECT_GT(longEnd, shortEnd + 40);
    EXPECT_EQ(provider_->CaptionWindow, nullptr);
    EXPECT_EQ(WindowPixel(form_->Handle(), longEnd - 1, y) >> 0 & 0xFF, static_cast<win::COLORREF>(kCaption));
}

TEST_F(FramePaintTest, CaptionTextGlowsWhenTheSkinAsksAndKeepsItsGlow) {
    const int caption = sm_->GetSkinIndex("CAPTION");
    ASSERT_GE(caption, 0);
    TsGeneralData& section = sm_->Sections[static_cast<std::size_t>(caption)];
    const TsGeneralData saved = section;
    MakeForm(fw::bsSizeable, false);
    Show(true);
    const int y = Expected(false).captionBottom / 2;
    auto redOutside = [&] {
        // Every pixel of the caption band is the section's colour, its font colour or a mix of the
        // two: all have red 4. A red glow changes that around the letters.
        int n = 0;
        auto [first, last] = CaptionBand([&](int x, int yy) { return At(x, yy); }, form_->Width(), y);
        for (int yy = 0; yy < Expected(false).captionBottom; ++yy)
            for (int x = first; x <= last; ++x) n += RedOfPixel(At(x, yy)) > 8 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(redOutside(), 0);
    EXPECT_EQ(provider_->ActiveTextGlow, nullptr);
    section.HotGlowSize = 3;
    section.HotGlowColor = 0x0000FF;  // pure red as a TColor
    provider_->SkinData()->BackgroundStale = true;
    win::SendMessage(form_->Handle(), win::WM_NCPAINT, 1, 0);
    section = saved;
    EXPECT_GT(redOutside(), 10);
    EXPECT_NE(provider_->ActiveTextGlow, nullptr);
}

TEST_F(FramePaintTest, SettersChangeWhatTheFrameShows) {
    MakeForm(fw::bsSizeable, false);
    Show(true);
    // Global colour: the skin's while used, the button face once not, and with a custom colour.
    provider_->UseGlobalColor = true;
    provider_->SetUseGlobalColor(false);
    EXPECT_EQ(form_->Color(), fw::clBtnFace);
    provider_->SetUseGlobalColor(true);
    EXPECT_EQ(form_->Color(), sm_->GetGlobalColor());
    provider_->SetUseGlobalColor(false);
    provider_->SkinData()->SetCustomColor(true);
    provider_->SetUseGlobalColor(true);
    EXPECT_EQ(form_->Color(), fw::clBtnFace);
    provider_->SkinData()->SetCustomColor(false);

    // No application icon: the caption text moves left to where the icon was.
    const int y = Expected(false).captionBottom / 2;
    auto at = [&](int x, int yy) { return At(x, yy); };
    const int withIcon = CaptionBand(at, form_->Width(), y).first;
    provider_->SetShowAppIcon(false);
    Pump();
    const int withoutIcon = CaptionBand(at, form_->Width(), y).first;
    EXPECT_LT(withoutIcon, withIcon - 10);

    // Another title section: the caption is painted from it.
    provider_->SetTitleSkin("MENULINE");
    Pump();
    EXPECT_EQ(RedOfPixel(At(200, 1)), kMenuLine);
    provider_->SetTitleSkin("");
    Pump();
    EXPECT_EQ(RedOfPixel(At(200, 1)), kTitle);

    // Non-client painting off: the window gets its system menu and loses its region; on again,
    // both come back.
    provider_->SetDrawNonClientArea(false);
    Pump();
    win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(win::GetWindowRgn(form_->Handle(), rgn), win::ERROR);
    EXPECT_NE(win::GetWindowLong(form_->Handle(), win::GWL_STYLE) & static_cast<win::LONG>(win::WS_SYSMENU),
              0);
    provider_->SetDrawNonClientArea(true);
    Pump();
    EXPECT_NE(win::GetWindowRgn(form_->Handle(), rgn), win::ERROR);
    EXPECT_EQ(win::GetWindowLong(form_->Handle(), win::GWL_STYLE) & static_cast<win::LONG>(win::WS_SYSMENU),
              0);
    win::DeleteObject(rgn);
}

// A form that keeps its own window region: it answers the region question with its mark.
class OwnRegionForm : public fw::TForm {
    FW_CLASS(OwnRegionForm, fw::TForm)
public:
    explicit OwnRegionForm(fw::TComponent* owner) : fw::TForm(owner) {}
    void WndProc(fw::TMessage& m) override {
        if (m.Msg == 0xBC4D && m.WParam == 0x41A2) {
            m.Result = 0x41A2;
            return;
        }
        fw::TForm::WndProc(m);
    }
};

TEST_F(FramePaintTest, AWindowWithItsOwnRegionKeepsItUntilTheFirstPaintIsDone) {
    form_ = new OwnRegionForm(fw::Application);
    form_->SetBounds(30, 40, 300, 200);
    form_->HandleNeeded();
    provider_ = new TsSkinProvider(form_);
    win::HRGN own = win::CreateRectRgn(10, 10, 50, 50);
    win::SetWindowRgn(form_->Handle(), own, false);
    UpdateRgn(provider_, false);
    win::HRGN now = win::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(win::GetWindowRgn(form_->Handle(), now), win::ERROR);
    win::RECT box{};
    win::GetRgnBox(now, &box);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.right, 50);
    // Once the frame has been painted, the skin's region replaces it.
    provider_->FirstPaintDone = true;
    FillArOR(provider_);
    UpdateRgn(provider_, false);
    ASSERT_NE(win::GetWindowRgn(form_->Handle(), now), win::ERROR);
    win::GetRgnBox(now, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 300);
    win::DeleteObject(now);
}

TEST_F(FramePaintTest, ForbiddenDrawingLeavesTheWindowAloneUntilPermitted) {
    MakeForm(fw::bsSizeable, false);
    Show(true);
    const int y = Expected(false).captionBottom / 2;
    const win::COLORREF before = WindowPixel(form_->Handle(), 200, y);
    ForbidDrawing(provider_);
    // Inactive look while forbidden: the window keeps the old picture.
    win::SendMessage(form_->Handle(), win::WM_NCACTIVATE, 0, 0);
    win::RedrawWindow(form_->Handle(), nullptr, nullptr,
                      win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_UPDATENOW);
    Pump();
    EXPECT_EQ(WindowPixel(form_->Handle(), 200, y), before);
    PermitDrawing(provider_);
    provider_->SkinData()->BackgroundStale = true;
    win::RedrawWindow(form_->Handle(), nullptr, nullptr,
                      win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_UPDATENOW);
    Pump();
    EXPECT_EQ(WindowPixel(form_->Handle(), 200, y) & 0x7FFFFFu,
              win::RGB(kTitle, 0 * 16 + diag::C, diag::BordersMask));
}

TEST_F(FramePaintTest, FirstPaintFinishesWithAGripAndCallsTheFormsPaintHandler) {
    MakeForm(fw::bsSizeable, true);
    provider_->GripMode = gmRightBottom;
    struct Painter : fw::TObject {
        int calls = 0;
        void Paint(fw::TObject*) { ++calls; }
    } painter;
    form_->OnPaint = fw::TNotifyEvent(&painter, &Painter::Paint);
    Show(true);
    EXPECT_TRUE(provider_->FirstPaintDone);
    EXPECT_FALSE(provider_->MenuDirty);
    EXPECT_GE(painter.calls, 1);
    form_->OnPaint = fw::TNotifyEvent();
}

// A paint handler of the form that fails: the exception reaches the application, the form's canvas
// is given back (unbound, unlocked) and the next paint runs the handler again and shows what it
// paints. Both ways the handler is called: into the frame image, and into a printed picture.
TEST_F(FramePaintTest, FailingPaintHandlerLeavesTheCanvasFreeForTheNextPaint) {
    constexpr fw::TColor kMarkColour = 0x00336699;  // what the handler paints (BGR)
    struct Painter : fw::TObject {
        fw::TForm* form = nullptr;
        int calls = 0;
        void Paint(fw::TObject*) {
            if (++calls == 1) throw fw::Exception("paint failed");
            form->Canvas()->Brush()->SetColor(kMarkColour);
            form->Canvas()->FillRect(win::RECT{5, 5, 15, 15});
        }
    };
    struct Catcher : fw::TObject {
        std::vector<std::string> seen;
        void Handle(fw::TObject*, const fw::Exception& e) { seen.push_back(e.Message()); }
    };
    struct Case {
        const char* name;
        // Paints the form once; answers the colour at the given point of the handler's picture.
        std::function<win::COLORREF(int, int)> paint;
    };
    const Case cases[] = {
        {"frame image",
         [this](int x, int y) {
             provider_->SkinData()->BackgroundStale = true;
             win::RedrawWindow(form_->Handle(), nullptr, nullptr,
                               win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_UPDATENOW);
             Pump();
             const std::uint32_t px = At(provider_->OffsetX() + x, provider_->OffsetY() + y);
             return win::RGB(px >> 16 & 0xFF, px >> 8 & 0xFF, px & 0xFF);
         }},
        {"print",
         [this](int x, int y) {
             const win::HDC screen = win::GetDC(nullptr);
             const win::HDC dc = win::CreateCompatibleDC(screen);
             const win::HBITMAP bmp = win::CreateCompatibleBitmap(screen, form_->Width(), form_->Height());
             win::ReleaseDC(nullptr, screen);
             const win::HGDIOBJ old = win::SelectObject(dc, bmp);
             win::SendMessage(form_->Handle(), win::WM_PRINT, reinterpret_cast<win::WPARAM>(dc), 0);
             const win::COLORREF c = win::GetPixel(dc, x, y);
             win::SelectObject(dc, old);
             win::DeleteObject(bmp);
             win::DeleteDC(dc);
             return c;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeForm(fw::bsSizeable, false);
        Show(true);
        Catcher catcher;
        fw::Application->OnException = fw::TExceptionEvent(&catcher, &Catcher::Handle);
        Painter painter;
        painter.form = form_;
        form_->OnPaint = fw::TNotifyEvent(&painter, &Painter::Paint);
        fw::TCanvas* canvas = form_->Canvas();
        const win::HDC before = canvas->HandleAllocated();

        c.paint(8, 8);
        EXPECT_EQ(painter.calls, 1);
        EXPECT_EQ(catcher.seen, std::vector<std::string>{"paint failed"});
        EXPECT_EQ(canvas->HandleAllocated(), before);
        EXPECT_EQ(canvas->LockCount(), 0);

        EXPECT_EQ(c.paint(8, 8), static_cast<win::COLORREF>(kMarkColour));
        EXPECT_EQ(painter.calls, 2);
        EXPECT_EQ(catcher.seen.size(), 1u);
        EXPECT_EQ(canvas->HandleAllocated(), before);
        EXPECT_EQ(canvas->LockCount(), 0);

        form_->OnPaint = fw::TNotifyEvent();
        fw::Application->OnException = nullptr;
        delete form_;
        form_ = nullptr;
    }
}

// How a paint handler below frees what it frees: a plain delete, which the painting of the frame
// in a single handler of the provider survives in every build, or Free(), which the message loop
// completes.
void FreeFromPaint(fw::TComponent* victim, bool byDelete) {
    if (victim == nullptr) return;
    if (byDelete)
        delete victim;
    else
        victim->Free();
}

// A paint handler of the form that frees the form (or only its provider) while the frame image is
// painted, the client painted or a picture printed: nothing freed is touched after it (the
// sanitizer build reports any such use), and a form left without its provider has its canvas back,
// unlocked and unbound.
TEST_F(FramePaintTest, PaintHandlerThatFreesTheFormOrItsProviderLeavesThemAlone) {
    struct Freer : fw::TObject {
        fw::TComponent* victim = nullptr;
        bool byDelete = false;
        int calls = 0;
        void Paint(fw::TObject*) {
            ++calls;
            FreeFromPaint(std::exchange(victim, nullptr), byDelete);
        }
    };
    struct Way {
        const char* name;
        std::function<void(win::HWND)> paint;
    };
    const Way ways[] = {
        {"frame",
         [](win::HWND h) {
             win::RedrawWindow(h, nullptr, nullptr,
                               win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_UPDATENOW);
         }},
        {"client",
         [](win::HWND h) {
             win::RedrawWindow(h, nullptr, nullptr,
                               win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
         }},
        {"print",
         [](win::HWND h) {
             const win::HDC screen = win::GetDC(nullptr);
             const win::HDC dc = win::CreateCompatibleDC(screen);
             const win::HBITMAP bmp = win::CreateCompatibleBitmap(screen, 400, 300);
             win::ReleaseDC(nullptr, screen);
             const win::HGDIOBJ old = win::SelectObject(dc, bmp);
             win::SendMessage(h, win::WM_PRINT, reinterpret_cast<win::WPARAM>(dc), 0);
             win::SelectObject(dc, old);
             win::DeleteObject(bmp);
             win::DeleteDC(dc);
         }},
    };
    for (const Way& way : ways)
        for (const bool byDelete : {true, false})
            for (const bool wholeForm : {true, false}) {
                SCOPED_TRACE(std::string(way.name) + (wholeForm ? ", form freed" : ", provider freed") +
                             (byDelete ? " by delete" : " by Free()"));
                MakeForm(fw::bsSizeable, true);
                Show(true);
                Freer freer;
                freer.byDelete = byDelete;
                freer.victim = wholeForm ? static_cast<fw::TComponent*>(form_) : provider_;
                form_->OnPaint = fw::TNotifyEvent(&freer, &Freer::Paint);
                fw::TCanvas* canvas = form_->Canvas();
                const win::HDC before = canvas->HandleAllocated();
                const fw::TFreeWatch formWatch(form_);
                provider_->SkinData()->BackgroundStale = true;
                way.paint(form_->Handle());
                Pump();
                EXPECT_GE(freer.calls, 1);
                EXPECT_EQ(freer.victim, nullptr) << "the handler was not raised";
                EXPECT_EQ(formWatch.Freed(), wholeForm);
                if (!formWatch.Freed()) {
                    EXPECT_EQ(canvas->HandleAllocated(), before);
                    EXPECT_EQ(canvas->LockCount(), 0);
                    form_->OnPaint = fw::TNotifyEvent();
                    delete form_;
                }
                form_ = nullptr;
                provider_ = nullptr;
                Pump();
            }
}

// A program that set its own WindowProc over the skinned form (over the provider and, on an
// AutoScroll form, the form's scroll handler) and whose paint handler frees the provider: the form
// keeps the program's method, every message still reaches the form through it, and once the program
// gives the form back the method it saved, nothing passes a message on to the freed provider (the
// sanitizer build reports any such use).
TEST_F(FramePaintTest, ProviderFreedUnderAProgramsWindowProcLeavesTheChainWhole) {
    struct Freer : fw::TObject {
        fw::TComponent* victim = nullptr;
        bool byDelete = false;
        void Paint(fw::TObject*) { FreeFromPaint(std::exchange(victim, nullptr), byDelete); }
    };
    struct Subclass : fw::TObject {
        fw::TWndMethod saved;
        int sizes = 0;
        void Proc(fw::TMessage& m) {
            if (m.Msg == win::WM_SIZE) ++sizes;
            saved(m);
        }
    };
    for (const bool byDelete : {true, false})
        for (const bool autoScroll : {true, false}) {
            SCOPED_TRACE(std::string(autoScroll ? "AutoScroll form" : "form without scrolling") +
                         (byDelete ? ", provider deleted" : ", provider freed by Free()"));
            MakeForm(fw::bsSizeable, true);
            form_->SetAutoScroll(autoScroll);
            Show(true);
            ASSERT_EQ(provider_->ScrollHandler != nullptr, autoScroll);
            Subclass program;
            program.saved = form_->WindowProc;
            const fw::TWndMethod own(&program, &Subclass::Proc);
            form_->WindowProc = own;
            Freer freer;
            freer.byDelete = byDelete;
            freer.victim = provider_;
            form_->OnPaint = fw::TNotifyEvent(&freer, &Freer::Paint);
            provider_->SkinData()->BackgroundStale = true;
            win::RedrawWindow(form_->Handle(), nullptr, nullptr,
                              win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_UPDATENOW);
            Pump();
            ASSERT_EQ(freer.victim, nullptr) << "the paint handler was not raised";
            provider_ = nullptr;
            form_->OnPaint = fw::TNotifyEvent();
            EXPECT_TRUE(form_->WindowProc == own);
            // The form still answers through the program's method.
            win::SetWindowPos(form_->Handle(), nullptr, 0, 0, 380, 280, win::SWP_NOMOVE | win::SWP_NOZORDER);
            Pump();
            EXPECT_GE(program.sizes, 1);
            EXPECT_EQ(form_->Width(), 380);
            // The program gives the form back what it saved: the next messages pass it whole.
            form_->WindowProc = program.saved;
            win::RedrawWindow(form_->Handle(), nullptr, nullptr,
                              win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
            win::SetWindowPos(form_->Handle(), nullptr, 0, 0, 400, 300, win::SWP_NOMOVE | win::SWP_NOZORDER);
            Pump();
            EXPECT_EQ(form_->Width(), 400);
            delete form_;
            form_ = nullptr;
        }
}

TEST_F(FramePaintTest, AppIconOutsideTheCacheIsClipped) {
    // A form narrower than its icon: the icon's saved area is cut to the cache.
    MakeForm(fw::bsSizeable, false, 130, 60);
    provider_->TitleIcon()->Width = 200;
    provider_->TitleIcon()->Height = 80;
    Show(true);
    ASSERT_NE(Cache(), nullptr);
    EXPECT_TRUE(provider_->FirstPaintDone);
}

TEST_F(FramePaintTest, MenuLineItemsAreDrawnIntoTheFrameImage) {
    MakeForm(fw::bsSizeable, true);
    Show(true);
    ASSERT_NE(Cache(), nullptr);
    // Each of the three items writes its caption in the MENULINE section's font colour inside its
    // own rectangle of the menu line, left to right without overlapping.
    const std::uint32_t font = diag::Code(kMenuLine, 0, diag::Font, diag::Colours);
    int lastRight = 0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        win::RECT r{};
        ASSERT_TRUE(
            win::GetMenuItemRect(form_->Handle(), form_->Menu()->Handle(), static_cast<win::UINT>(i), &r));
        win::OffsetRect(&r, -form_->Left(), -form_->Top());
        EXPECT_GE(r.left, lastRight);
        lastRight = r.right;
        int text = 0, first = r.right, last = r.left - 1;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const std::uint32_t p = At(x, y);
                text += p == font ? 1 : 0;
                // Between the item's top and bottom edges, anything but its left edge, centre and
                // right edge (MENUITEM, state 0) is the caption's ink.
                const int piece = static_cast<int>(p >> 8 & 0xFF);
                if (y >= r.top + diag::WT && y < r.bottom - diag::WB &&
                    (RedOfPixel(p) != kMenuItem || piece < diag::L || piece > diag::R ||
                     (p & 0x7F) != diag::BordersMask)) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        EXPECT_GT(text, 0);
        // The caption stands centred with room on both sides, so neighbouring captions do not
        // run together.
        const int before = first - r.left, after = r.right - 1 - last;
        EXPECT_GE(before, 5);
        EXPECT_GE(after, 5);
        EXPECT_LE(std::abs(before - after), 2);
    }
}

// A system menu whose maximize command the test can disable.
class NoMaxMenu : public TsSystemMenu {
public:
    using TsSystemMenu::TsSystemMenu;
    bool EnabledMax() const override { return false; }
};

TEST_F(FramePaintTest, TitleButtonStatesFollowTheMouse) {
    AllowGlowing(false);  // buttons change at once, without the fade
    MakeForm(fw::bsSizeable, false);
    Show(true);
    win::RECT wr{};
    win::GetWindowRect(form_->Handle(), &wr);
    auto centre = [&](const win::RECT& r) {
        return win::POINT{wr.left + (r.left + r.right) / 2, wr.top + (r.top + r.bottom) / 2};
    };
    auto shown = [&](const win::RECT& r) {
        return WindowPixel(form_->Handle(), (r.left + r.right) / 2, (r.top + r.bottom) / 2) & 0xFFFFFFu;
    };
    // A TColor-ordered code of the diagnostic skin as the window shows it (COLORREF).
    auto onScreen = [](std::uint32_t code) {
        return win::RGB(static_cast<win::BYTE>(code >> 16), static_cast<win::BYTE>(code >> 8),
                        static_cast<win::BYTE>(code));
    };
    const win::RECT close = provider_->CloseButton.BtnRect, min = provider_->MinButton.BtnRect,
                    max = provider_->MaxButton.BtnRect;

    // Hot.
    MoveMouse(centre(close));
    EXPECT_EQ(provider_->HotHitCode, win::HTCLOSE);
    EXPECT_EQ(provider_->CloseButton.BtnState, 1);
    EXPECT_EQ(Plain(At((close.left + close.right) / 2, (close.top + close.bottom) / 2)),
              diag::Code(1, 1, diag::Whole, kBigClose));
    EXPECT_EQ(shown(close) & ~0x800000u, onScreen(diag::Code(1, 1, diag::Whole, kBigClose)));
    // Another button hot: the first is normal again.
    MoveMouse(centre(min));
    EXPECT_EQ(provider_->CloseButton.BtnState, 0);
    EXPECT_EQ(provider_->MinButton.BtnState, 1);
    EXPECT_EQ(shown(close) & ~0x800000u, onScreen(diag::Code(1, 0, diag::Whole, kBigClose)));
    // Leaving the caption for the client: nothing is hot.
    MoveMouse(win::POINT{wr.left + 200, wr.top + 150});
    EXPECT_EQ(provider_->CloseButton.BtnState, 0);
    EXPECT_EQ(provider_->MinButton.BtnState, 0);
    EXPECT_EQ(shown(min) & ~0x800000u, onScreen(diag::Code(1, 0, diag::Whole, kBigMin)));

    // Disabled: a maximize button whose command is off is caption to the mouse (a press there
    // would drag the window), never hot, and a press on it does not take.
    auto saved = std::move(provider_->SysMenu);
    provider_->SysMenu = std::make_unique<NoMaxMenu>(provider_);
    MoveMouse(centre(max));
    EXPECT_NE(provider_->HotHitCode, win::HTMAXBUTTON);
    EXPECT_EQ(provider_->MaxButton.BtnState, 0);
    provider_->SetPressedHT(win::HTMAXBUTTON);
    EXPECT_EQ(provider_->MaxButton.BtnState, 0);
    EXPECT_EQ(provider_->HotHitCode, 0);
    EXPECT_FALSE(provider_->ButtonPressed);
    provider_->SysMenu = std::move(saved);

    // Pressed, then released: the button's command runs.
    MoveMouse(centre(min));
    win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, true, centre(min));
    Pump();
    EXPECT_EQ(provider_->MinButton.BtnState, 2);
    EXPECT_TRUE(provider_->ButtonPressed);
    EXPECT_EQ(shown(min) & ~0x800000u, onScreen(diag::Code(1, 2, diag::Whole, kBigMin)));
    win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, false, centre(min));
    Pump();
    EXPECT_FALSE(provider_->ButtonPressed);
    EXPECT_TRUE(win::IsIconic(form_->Handle()));
}

TEST_F(FramePaintTest, FadeAlphaStepsOnTheTestClock) {
    TestClock clock;
    MakeForm(fw::bsSizeable, false);
    Show(true);
    // Ten steps fade in by 255 div 10 = 25 per tick of 12 ms, then show the full picture.
    StartSBAnimation(&provider_->CloseButton, 1, 10, true, provider_);
    auto* fade = dynamic_cast<TmvSBAnimation*>(provider_->CloseButton.FadeTimer.get());
    ASSERT_NE(fade, nullptr);
    std::vector<int> alphas{fade->LastAlpha};
    for (int i = 0; i < 12 && alphas.back() != 255; ++i) {
        clock.Advance(12);
        if (fade->LastAlpha != alphas.back()) alphas.push_back(fade->LastAlpha);
    }
    EXPECT_EQ(alphas, (std::vector<int>{25, 50, 75, 100, 125, 150, 175, 200, 225, 255}));
    // The mouse is not over the button: the shown fade stops watching it.
    clock.Advance(12);
    EXPECT_FALSE(fade->Enabled());

    // A press is one step: the full picture at once, no timer.
    StartSBAnimation(&provider_->MinButton, 2, 1, true, provider_);
    auto* press = dynamic_cast<TmvSBAnimation*>(provider_->MinButton.FadeTimer.get());
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->LastAlpha, 255);
    EXPECT_FALSE(press->Enabled());

    // No steps at all: the final picture at once, no timer, no division by zero.
    StartSBAnimation(&provider_->MaxButton, 1, 0, true, provider_);
    auto* none = dynamic_cast<TmvSBAnimation*>(provider_->MaxButton.FadeTimer.get());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->LastAlpha, 255);
    EXPECT_FALSE(none->Enabled());
    provider_->KillAnimations();
}

TEST_F(FramePaintTest, HotCloseButtonFadesWithItsGlowPicture) {
    TestClock clock;
    AllowGlowing(true);
    auto* fade = StartHotCloseFade();
    ASSERT_NE(fade, nullptr);
    // The skin's close glow (BICONCLOSEGLOW0, 30 x 28) with BICONCLOSEGLOWMARGIN 4: the fade window
    // starts 4 pixels left of and above the button and has the glow picture's size.
    win::RECT wr{};
    win::GetWindowRect(form_->Handle(), &wr);
    const win::RECT b = provider_->CloseButton.BtnRect;
    const win::RECT r = fade->GetFormBounds();
    EXPECT_EQ(r.left, wr.left + b.left - 4);
    EXPECT_EQ(r.top, wr.top + b.top - 4);
    EXPECT_EQ(r.right - r.left, 30);
    EXPECT_EQ(r.bottom - r.top, 28);
    ASSERT_NE(fade->FadeImage, nullptr);
    EXPECT_EQ(fade->FadeImage->Width(), 30);
    // A pressed picture has no glow: the button's own size.
    StartSBAnimation(&provider_->MinButton, 2, 1, true, provider_);
    auto* press = dynamic_cast<TmvSBAnimation*>(provider_->MinButton.FadeTimer.get());
    ASSERT_NE(press, nullptr);
    const win::RECT pr = press->GetFormBounds();
    EXPECT_EQ(pr.right - pr.left, provider_->MinButton.BtnRect.right - provider_->MinButton.BtnRect.left);
    provider_->KillAnimations();
}

// Every step of a fade shows the glow picture of the skin as it stands: made once for the steps
// of one skin, made again when the skin's images change between two steps.
TEST_F(FramePaintTest, FadePictureFollowsTheSkinBetweenSteps) {
    TestClock clock;
    AllowGlowing(true);
    auto* fade = StartHotCloseFade();
    ASSERT_NE(fade, nullptr);
    auto pixels = [](fw::TBitmap& b) {
        std::vector<std::uint32_t> out;
        for (int y = 0; y < b.Height(); ++y) {
            const auto* row = static_cast<const std::uint32_t*>(b.ScanLine(y));
            out.insert(out.end(), row, row + b.Width());
        }
        return out;
    };
    auto glow = [&] {
        const int gi = sm_->GetSkinIndex("GLOBALINFO");
        const TsMaskData* m = sm_->MaskAt(sm_->GetMaskIndex(gi, "GLOBALINFO", "BICONCLOSEGLOW0"));
        return m != nullptr && m->Bmp != nullptr ? pixels(*m->Bmp) : std::vector<std::uint32_t>{};
    };
    // The fade window is given the glow premultiplied (its pictures hold straight alpha).
    auto premultiplied = [](std::vector<std::uint32_t> p) {
        for (std::uint32_t& v : p) {
            const std::uint32_t a = v >> 24;
            std::uint32_t out = v & 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8)
                out |= (((v >> shift) & 0xFFu) * a + 127) / 255 << shift;
            v = out;
        }
        return p;
    };
    const std::vector<std::uint32_t> first = glow();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(pixels(*fade->FadeImage), premultiplied(first));
    clock.Advance(12);
    EXPECT_EQ(pixels(*fade->FadeImage), premultiplied(first));

    // Another hue between two steps: the next step shows the new glow.
    sm_->SetHueOffset(120);
    const std::vector<std::uint32_t> turned = glow();
    ASSERT_NE(turned, first) << "the hue did not change the glow";
    fade = dynamic_cast<TmvSBAnimation*>(provider_->CloseButton.FadeTimer.get());
    ASSERT_NE(fade, nullptr);
    fade->UpdateForm(fade->LastAlpha + 25);
    EXPECT_EQ(pixels(*fade->FadeImage), premultiplied(turned));
    provider_->KillAnimations();
    sm_->SetHueOffset(0);
}

// A fade that ran out leaves its window hidden, not freed: the button's next fade shows the same
// window again, with the picture of the skin as it stands then, and steps through the same alphas.
TEST_F(FramePaintTest, NextFadeOfAButtonShowsItsHiddenWindowAgainWithTheSkinsPicture) {
    TestClock clock;
    AllowGlowing(true);
    auto* fade = StartHotCloseFade();
    ASSERT_NE(fade, nullptr);
    auto runOut = [&] {
        std::vector<int> alphas{fade->LastAlpha};
        for (int i = 0; i < 14 && fade->Enabled(); ++i) {
            clock.Advance(12);
            if (fade->LastAlpha != alphas.back()) alphas.push_back(fade->LastAlpha);
        }
        return alphas;
    };
    runOut();
    StartSBAnimation(&provider_->CloseButton, 0, 10, false, provider_);
    const std::vector<int> out = runOut();
    EXPECT_FALSE(fade->Enabled());
    ASSERT_NE(fade->FadeWindow, nullptr);
    const win::HWND window = fade->FadeWindow->Handle();
    EXPECT_FALSE(win::IsWindowVisible(window)) << "a faded-out button leaves nothing on the screen";
    EXPECT_EQ(out.back(), 25);

    sm_->SetHueOffset(120);
    StartSBAnimation(&provider_->CloseButton, 1, 10, true, provider_);
    ASSERT_EQ(dynamic_cast<TmvSBAnimation*>(provider_->CloseButton.FadeTimer.get()), fade);
    const std::vector<int> in = runOut();
    EXPECT_EQ(in, (std::vector<int>{25, 0, 25, 50, 75, 100, 125, 150, 175, 200, 225, 255}));
    ASSERT_NE(fade->FadeWindow, nullptr);
    EXPECT_EQ(fade->FadeWindow->Handle(), window);
    EXPECT_TRUE(win::IsWindowVisible(window));
    const int gi = sm_->GetSkinIndex("GLOBALINFO");
    const TsMaskData* m = sm_->MaskAt(sm_->GetMaskIndex(gi, "GLOBALINFO", "BICONCLOSEGLOW0"));
    ASSERT_TRUE(m != nullptr && m->Bmp != nullptr && fade->FadeImage != nullptr);
    int wrong = 0;
    for (int y = 0; y < fade->FadeImage->Height(); ++y) {
        const auto* glow = static_cast<const std::uint32_t*>(m->Bmp->ScanLine(y));
        const auto* shown = static_cast<const std::uint32_t*>(fade->FadeImage->ScanLine(y));
        for (int x = 0; x < fade->FadeImage->Width(); ++x) {
            const std::uint32_t v = glow[x], a = v >> 24;
            std::uint32_t want = v & 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8)
                want |= (((v >> shift) & 0xFFu) * a + 127) / 255 << shift;
            wrong += shown[x] != want ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0) << "the shown-again window has the glow of the skin as it stands";
    provider_->KillAnimations();
    sm_->SetHueOffset(0);
}

}  // namespace
}  // namespace qorvel::test

namespace qorvel::test {
namespace {

// The skinned scroll bars of an AutoScroll form lie between its frame and its client area: the
// client's place in the frame image, the header above it and the menu lines follow the shown bars,
// and the square where both bars meet answers as the size grip.
TEST_F(FramePaintTest, ScrollBarsOfAnAutoScrollFormMoveNeitherClientNorHeader) {
    struct Row {
        const char* what;
        int x, y;  // where a control lies that the client area has to scroll to
        bool vert, horz;
    };
    for (const Row& r : {Row{"none", 10, 10, false, false}, Row{"vertical", 10, 600, true, false},
                         Row{"horizontal", 800, 10, false, true}, Row{"both", 800, 600, true, true}}) {
        SCOPED_TRACE(r.what);
        MakeForm(fw::bsSizeable, true);
        form_->SetAutoScroll(true);
        auto* far = new fw::TPanel(form_);
        far->SetParent(form_);
        far->SetBounds(r.x, r.y, 50, 20);
        Show(true);
        // The handler attached without a frame calculation: the next one measures its bars.
        win::SetWindowPos(form_->Handle(), nullptr, 0, 0, 0, 0,
                          win::SWP_FRAMECHANGED | win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER |
                              win::SWP_NOACTIVATE);
        Pump();
        const TmvScrollWnd* h = provider_->ScrollHandler.get();
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(h->VertBar->Visible, r.vert);
        ASSERT_EQ(h->HorzBar->Visible, r.horz);
        const int vt = r.vert ? win::GetSystemMetrics(win::SM_CXVSCROLL) : 0;
        const int ht = r.horz ? win::GetSystemMetrics(win::SM_CYHSCROLL) : 0;
        EXPECT_EQ(provider_->ScrollBarWidth(), vt);
        EXPECT_EQ(provider_->ScrollBarHeight(), ht);

        // The client area's place in the window, as the window system has it.
        win::POINT client{0, 0};
        win::ClientToScreen(form_->Handle(), &client);
        win::RECT wr{};
        win::GetWindowRect(form_->Handle(), &wr);
        const Geometry g = Expected(false);
        ASSERT_EQ(client.x - wr.left, g.border);
        ASSERT_EQ(client.y - wr.top, g.captionBottom + g.menu + 1);
        ASSERT_EQ(wr.right - client.x - form_->ClientWidth(), g.border + vt);
        EXPECT_EQ(provider_->OffsetX(), g.border);
        EXPECT_EQ(provider_->OffsetY(), g.captionBottom + g.menu + 1);
        EXPECT_EQ(provider_->HeaderHeight(), g.captionBottom + g.menu + 1);
        provider_->MenuLineCount = -1;
        EXPECT_EQ(provider_->GetLinesCount(), 1);

        // Just inside the lower right frame: the bars' corner square, else a bar or the client.
        fw::TMessage m;
        m.Msg = win::WM_NCHITTEST;
        const int px = wr.right - g.border - 2, py = wr.bottom - g.border - 2;
        m.LParam = win::MAKELPARAM(static_cast<win::WORD>(px), static_cast<win::WORD>(py));
        EXPECT_EQ(provider_->HTProcess(m),
                  r.vert && r.horz ? static_cast<int>(win::HTBOTTOMRIGHT) : static_cast<int>(win::HTCLIENT));
        delete form_;
        form_ = nullptr;
    }
}

TEST_F(FramePaintTest, AutoScrollFormGetsSkinnedScrollBarsWhileItsFrameIsSkinned) {
    // A form without AutoScroll has no scroll handler.
    MakeForm(fw::bsSizeable, false);
    form_->SetAutoScroll(false);
    Show(true);
    EXPECT_EQ(provider_->ScrollHandler.get(), nullptr);
    delete form_;
    // An AutoScroll form whose control lies below its client area.
    MakeForm(fw::bsSizeable, false);
    form_->SetAutoScroll(true);
    auto* low = new fw::TPanel(form_);
    low->SetParent(form_);
    low->SetBounds(10, 600, 50, 20);
    Show(true);
    ASSERT_NE(provider_->ScrollHandler.get(), nullptr);
    EXPECT_FALSE(provider_->ScrollHandler->Detached());
    ASSERT_NE(provider_->ScrollHandler->VertBar.get(), nullptr);
    // At the next frame calculation (the handler was attached without one) the vertical bar right
    // of the client area is painted from the skin's scroll-bar sections (SCROLLBAR1V 51 to
    // SCROLLSLIDERV 59).
    win::SetWindowPos(
        form_->Handle(), nullptr, 0, 0, 0, 0,
        win::SWP_FRAMECHANGED | win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    Pump();
    EXPECT_TRUE(provider_->ScrollHandler->VertBar->Visible);
    win::POINT client{0, 0};
    win::ClientToScreen(form_->Handle(), &client);
    win::RECT wr{};
    win::GetWindowRect(form_->Handle(), &wr);
    const int x = client.x - wr.left + form_->ClientWidth() + 2,
              y = client.y - wr.top + form_->ClientHeight() / 2;
    const win::COLORREF c = WindowPixel(form_->Handle(), x, y);
    EXPECT_GE(static_cast<int>(c & 0xFF), 50);
    EXPECT_LE(static_cast<int>(c & 0xFF), 59);
    // Switching the frame's painting off detaches the handler; on again attaches a new one.
    provider_->SetDrawNonClientArea(false);
    EXPECT_EQ(provider_->ScrollHandler.get(), nullptr);
    provider_->SetDrawNonClientArea(true);
    EXPECT_NE(provider_->ScrollHandler.get(), nullptr);
    // Taking the skin away detaches it.
    win::SendMessage(form_->Handle(), SM_MORVANTCMD, MakeSkinCommand(SKC_REMOVESKIN),
                     reinterpret_cast<win::LPARAM>(sm_));
    EXPECT_EQ(provider_->ScrollHandler.get(), nullptr);
}

}  // namespace
}  // namespace qorvel::test

namespace qorvel::test {
namespace {

TEST_F(FramePaintTest, DragOutlineIsDrawnAndErasedByDrawingItTwice) {
    MakeForm(fw::bsSizeable, false, 100, 60);
    provider_->ResizeMode = rmBorder;
    // A white sheet stands in for the desktop.
    std::unique_ptr<fw::TBitmap> sheet(CreateBmp32(200, 150));
    const win::HDC dc = sheet->Canvas()->Handle();
    win::PatBlt(dc, 0, 0, 200, 150, win::WHITENESS);
    win::SetROP2(dc, win::R2_NOT);
    auto white = [&](int x, int y) {
        return (static_cast<const std::uint32_t*>(sheet->ScanLine(y))[x] & 0xFFFFFFu) == 0xFFFFFFu;
    };
    struct Case {
        bool move;
        win::RECT outline;  // the expected outline's corners
    };
    for (const Case c : {Case{true, {20, 30, 120, 90}}, Case{false, {15, 10, 140, 100}}}) {
        SCOPED_TRACE(c.move ? "moving" : "sizing");
        FormsState().OutlineDrag = TOutlineDrag{};
        FormsState().OutlineDrag.DC = dc;
        FormsState().OutlineDrag.MoveMode = c.move;
        FormsState().OutlineDrag.Left = c.outline.left;
        FormsState().OutlineDrag.Top = c.outline.top;
        FormsState().OutlineDrag.Right = c.outline.right;
        FormsState().OutlineDrag.Bottom = c.outline.bottom;
        provider_->DrawFormBorder(c.outline.left, c.outline.top);
        const win::RECT& o = c.outline;
        const int mx = (o.left + o.right) / 2, my = (o.top + o.bottom) / 2;
        for (const auto& [x, y] :
             {std::pair{o.left, my}, std::pair{o.right, my}, std::pair{mx, o.top}, std::pair{mx, o.bottom},
              std::pair{o.left, o.top}, std::pair{o.right, o.bottom}})
            EXPECT_FALSE(white(x, y)) << x << "," << y;
        EXPECT_TRUE(white(o.left + 1, my));
        EXPECT_TRUE(white(o.right + 1, my));
        EXPECT_TRUE(white(mx, o.bottom + 1));
        // Drawn again: gone.
        provider_->DrawFormBorder(c.outline.left, c.outline.top);
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) ASSERT_TRUE(white(x, y)) << x << "," << y;
    }
    // Another resize mode draws nothing.
    provider_->ResizeMode = rmStandard;
    FormsState().OutlineDrag.MoveMode = true;
    provider_->DrawFormBorder(20, 30);
    EXPECT_TRUE(white(20, 50));
    FormsState().OutlineDrag = TOutlineDrag{};
}

TEST_F(FramePaintTest, ChildIconFormShowsTheRightEndOfTheMenuLine) {
    MakeForm(fw::bsSizeable, true);
    Show(true);
    ASSERT_NE(Cache(), nullptr);
    const Geometry g = Expected(false);
    // The icon form stands over the right end of the menu line and shows the frame image below
    // it: from (border + width - 60, caption height) on, the caption's bottom rows and the menu
    // line's section below them.
    const int caption = provider_->CaptionHeight(true);
    const int x0 = g.border + 400 - 60;
    win::RECT host{};
    win::GetWindowRect(form_->Handle(), &host);
    fw::TForm target(fw::Application);
    target.SetBorderStyle(fw::bsNone);
    target.SetBounds(host.left + x0, host.top + caption, 60, win::GetSystemMetrics(win::SM_CYMENU) + 3);
    target.Show();
    Pump();
    provider_->MdiIcoFormPaint(&target);
    const win::COLORREF line = WindowPixel(target.Handle(), 10, g.captionBottom - caption + g.menu - 2);
    EXPECT_EQ(static_cast<int>(line & 0xFF), kMenuLine);
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{10, 2}, std::pair{30, g.captionBottom - caption + 4}}) {
        const std::uint32_t c = At(x0 + x, caption + y);
        const win::COLORREF shown = WindowPixel(target.Handle(), x, y);
        EXPECT_EQ(shown, (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16) << x << "," << y;
    }
}

TEST_F(FramePaintTest, HotCloseButtonRepaintedDirectlyShowsItsGlow) {
    AllowGlowing(true);
    MakeForm(fw::bsSizeable, false);
    Show(true);
    // While an animation runs the button is repainted directly, glow included.
    provider_->StateBits = TsFormStates{TsFormState::Thumbnail};
    provider_->CloseButton.BtnState = 1;
    provider_->RepaintButton(win::HTCLOSE);
    const int index = provider_->CloseButton.GlowIndex;
    ASSERT_GE(index, 0);
    TmvGlowEffect* glow = GlowList()[static_cast<std::size_t>(index)].get();
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(glow->GlowWindow, nullptr);
    // The skin's close glow (BICONCLOSEGLOW0, 30 x 28) around the button, BICONCLOSEGLOWMARGIN (4)
    // beyond its top-left corner.
    win::RECT wr{}, gr{};
    win::GetWindowRect(form_->Handle(), &wr);
    win::GetWindowRect(glow->GlowWindow->Handle(), &gr);
    const win::RECT b = provider_->CloseButton.BtnRect;
    EXPECT_EQ(gr.left, wr.left + b.left - 4);
    EXPECT_EQ(gr.top, wr.top + b.top - 4);
    // Hot again: still one glow for the button.
    provider_->RepaintButton(win::HTCLOSE);
    EXPECT_EQ(GlowList()[static_cast<std::size_t>(index)], nullptr);
    const int again = provider_->CloseButton.GlowIndex;
    EXPECT_GE(again, 0);
    // Normal: the glow goes.
    provider_->CloseButton.BtnState = 0;
    provider_->RepaintButton(win::HTCLOSE);
    EXPECT_EQ(provider_->CloseButton.GlowIndex, -1);
    EXPECT_EQ(GlowList()[static_cast<std::size_t>(again)], nullptr);
    provider_->StateBits.Clear();
}

}  // namespace
}  // namespace qorvel::test

namespace qorvel::test {
namespace {

TEST_F(FramePaintTest, MenuLoopOfAnMdiParentWithAMaximizedChildShowsTheChildIconForm) {
    form_ = new fw::TForm(fw::Application);
    form_->SetFormStyle(fw::fsMDIForm);
    form_->SetBounds(30, 40, 640, 480);
    auto* mm = new fw::TMainMenu(form_);
    auto* item = new fw::TMenuItem(mm);
    item->SetCaption("File");
    mm->Items()->Add(item);
    form_->SetMenu(mm);
    fw::Application->SetMainForm(form_);
    form_->HandleNeeded();
    provider_ = new TsSkinProvider(form_);
    Show(true);
    // Without a maximized child nothing is shown.
    win::SendMessage(form_->Handle(), win::WM_ENTERMENULOOP, 0, 0);
    EXPECT_EQ(ChildIconForm, nullptr);
    win::SendMessage(form_->Handle(), win::WM_EXITMENULOOP, 0, 0);
    auto* child = new fw::TForm(fw::Application);
    child->SetFormStyle(fw::fsMDIChild);
    child->Show();
    child->SetWindowState(fw::wsMaximized);
    Pump();
    ASSERT_EQ(form_->ActiveMDIChild(), child);
    win::SendMessage(form_->Handle(), win::WM_ENTERMENULOOP, 0, 0);
    ASSERT_NE(ChildIconForm, nullptr);
    EXPECT_TRUE(provider_->InMenuLoop);
    EXPECT_EQ(ChildIconForm->Tag(), -98);
    EXPECT_TRUE(win::IsWindowVisible(ChildIconForm->Handle()));
    // 60 pixels wide, a menu line and 3 high, at the right end of the first menu line.
    win::RECT r{};
    win::GetWindowRect(ChildIconForm->Handle(), &r);
    const int f = win::GetSystemMetrics(win::SM_CXSIZEFRAME);
    EXPECT_EQ(r.right - r.left, 60);
    EXPECT_EQ(r.bottom - r.top, win::GetSystemMetrics(win::SM_CYMENU) + 3);
    EXPECT_EQ(r.left, form_->Left() + 640 - 60 - f);
    EXPECT_EQ(r.top, form_->Top() + win::GetSystemMetrics(win::SM_CYCAPTION) + f);
    win::SendMessage(form_->Handle(), win::WM_EXITMENULOOP, 0, 0);
    EXPECT_EQ(ChildIconForm, nullptr);
    EXPECT_FALSE(provider_->InMenuLoop);
    delete child;
    fw::Application->SetMainForm(nullptr);
}

}  // namespace
// An inactive textured form whose frame is rebuilt: where the frame image's body still holds the texture it
// is not tiled again, but anything that drew on the image since (its canvas, its rows, a copy onto it, a
// change of activation, a change of size) gets the whole frame back as a first rebuild paints it. In
// Daylight the body is a tinted texture; in the Diagnostic skin a small texture laid whole with the
// border's centre laid over it through its mask, which is kept with it.
class KeptFrameBody : public ::testing::TestWithParam<const char*> {};

TEST_P(KeptFrameBody, RebuiltFrameShowsTheTextureWhereTheImageWasDrawnOn) {
    std::unique_ptr<TsSkinManager> manager = diag::LoadDiagnostic(GetParam());
    auto form = std::make_unique<fw::TForm>(fw::Application);
    form->SetBorderStyle(fw::bsSizeable);
    form->SetBounds(30, 40, 420, 320);
    form->HandleNeeded();
    auto* provider = new TsSkinProvider(form.get());
    form->Show();
    Pump();
    // Inactive: the skin's inactive form is the textured one.
    win::SendMessage(form->Handle(), win::WM_NCACTIVATE, 0, 0);
    Pump();
    auto rebuild = [&] {
        provider->SkinData()->BackgroundStale = true;
        win::RedrawWindow(form->Handle(), nullptr, nullptr,
                          win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_UPDATENOW);
        Pump();
    };
    auto pixels = [&] {
        fw::TBitmap* cache = provider->SkinData()->CacheBitmap.get();
        std::vector<std::uint32_t> all;
        for (int y = 0; y < cache->Height(); ++y) {
            const auto* row = static_cast<const std::uint32_t*>(cache->ScanLineToRead(y));
            all.insert(all.end(), row, row + cache->Width());
        }
        return all;
    };
    rebuild();
    const std::vector<std::uint32_t> first = pixels();
    fw::TBitmap* cache = provider->SkinData()->CacheBitmap.get();
    const int cx = cache->Width() / 2, cy = cache->Height() / 2;
    // Unseen (a write through rows asked for reading only): the body is left as it stands, which
    // shows the rebuild keeps it.
    auto* unseen = const_cast<std::uint32_t*>(static_cast<const std::uint32_t*>(cache->ScanLineToRead(cy)));
    const std::uint32_t textured = unseen[cx];
    unseen[cx] = textured ^ 0x00FFFFFFu;
    rebuild();
    ASSERT_EQ(pixels()[static_cast<std::size_t>(cy) * cache->Width() + cx], textured ^ 0x00FFFFFFu);
    unseen[cx] = textured;
    auto other = std::make_unique<fw::TBitmap>();
    other->SetPixelFormat(fw::pf32bit);
    other->SetSize(40, 30);
    struct Case {
        const char* name;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {"canvas",
         [&] {
             cache->Canvas()->Brush()->SetColor(fw::clRed);
             cache->Canvas()->FillRect(fw::Rect(cx - 20, cy - 20, cx + 20, cy + 20));
         }},
        {"rows", [&] { static_cast<std::uint32_t*>(cache->ScanLine(cy))[cx] = 0xFF00FF00u; }},
        {"copy onto it",
         [&] {
             win::BitBlt(cache->Canvas()->Handle(), cx, cy, 40, 30, other->Canvas()->Handle(), 0, 0,
                         win::SRCCOPY);
         }},
        {"activation",
         [&] {
             win::SendMessage(form->Handle(), win::WM_NCACTIVATE, 1, 0);
             Pump();
             win::SendMessage(form->Handle(), win::WM_NCACTIVATE, 0, 0);
             Pump();
         }},
        // Larger and back: each new size gets an image of its own, painted whole.
        {"size",
         [&] {
             form->SetBounds(30, 40, 460, 350);
             Pump();
             form->SetBounds(30, 40, 420, 320);
             Pump();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.draw();
        rebuild();
        ASSERT_EQ(provider->SkinData()->CacheBitmap.get(), cache);
        EXPECT_TRUE(pixels() == first);
    }
}

INSTANTIATE_TEST_SUITE_P(Skins, KeptFrameBody, ::testing::Values("Daylight", "Diagnostic"));

}  // namespace qorvel::test

namespace qorvel::test {
namespace {

// A graphic control that fills itself with one colour and counts its paints.
class CountedBox : public fw::TGraphicControl {
public:
    using fw::TGraphicControl::TGraphicControl;
    static constexpr fw::TColor kColour = 0x00123456;
    int paints = 0;

protected:
    void Paint() override {
        ++paints;
        Canvas()->Brush()->SetColor(kColour);
        Canvas()->FillRect(win::RECT{0, 0, Width(), Height()});
    }
};

// The skinned form's background erase (WM_ERASEBKGND with a DC of the window) and its print
// (WM_PRINT into a bitmap) paint each graphic control once, whether the background leaves the
// controls' places out (the default) or lies under them too (StdTransparency); the control shows its
// colour and the form's own section lies around it.
TEST_F(FramePaintTest, EraseAndPrintPaintEachGraphicControlOnce) {
    const bool stdBefore = CoreState().StdTransparency;
    const auto restore = fw::OnScopeExit([&] { CoreState().StdTransparency = stdBefore; });
    constexpr int kLeft = 20, kTop = 30, kWidth = 40, kHeight = 25;
    struct Way {
        const char* name;
        // Paints the client area the way named and answers the colour at client point (x, y).
        std::function<std::function<win::COLORREF(int, int)>()> paint;
    };
    const Way ways[] = {
        {"erase",
         [this]() -> std::function<win::COLORREF(int, int)> {
             const win::HWND h = form_->Handle();
             const win::HDC dc = win::GetDC(h);
             // What lay there is painted over, so the erase has to put everything back.
             const win::HBRUSH black = win::CreateSolidBrush(0);
             const win::RECT all{0, 0, form_->ClientWidth(), form_->ClientHeight()};
             win::FillRect(dc, &all, black);
             win::DeleteObject(black);
             win::SendMessage(h, win::WM_ERASEBKGND, reinterpret_cast<win::WPARAM>(dc), 0);
             win::ReleaseDC(h, dc);
             return [h](int x, int y) { return ClientPixel(h, x, y) & 0xFFFFFFu; };
         }},
        {"print",
         [this]() -> std::function<win::COLORREF(int, int)> {
             const win::HDC screen = win::GetDC(nullptr);
             const win::HDC dc = win::CreateCompatibleDC(screen);
             const win::HBITMAP bmp = win::CreateCompatibleBitmap(screen, form_->Width(), form_->Height());
             win::ReleaseDC(nullptr, screen);
             const win::HGDIOBJ old = win::SelectObject(dc, bmp);
             win::SendMessage(form_->Handle(), win::WM_PRINT, reinterpret_cast<win::WPARAM>(dc), 0);
             const int ox = provider_->OffsetX(), oy = provider_->OffsetY();
             auto pixels = std::make_shared<std::vector<win::COLORREF>>();
             const int w = form_->Width(), hgt = form_->Height();
             for (int y = 0; y < hgt; ++y)
                 for (int x = 0; x < w; ++x) pixels->push_back(win::GetPixel(dc, x, y) & 0xFFFFFFu);
             win::SelectObject(dc, old);
             win::DeleteObject(bmp);
             win::DeleteDC(dc);
             return [pixels, ox, oy, w](int x, int y) {
                 return (*pixels)[static_cast<std::size_t>((y + oy) * w + x + ox)];
             };
         }},
    };
    for (const bool stdTransparency : {false, true})
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + (stdTransparency ? " over a background under the controls"
                                                                  : " around the controls' places"));
            CoreState().StdTransparency = stdTransparency;
            MakeForm(fw::bsSizeable, false);
            auto* box = new CountedBox(form_);
            box->SetParent(form_);
            box->SetBounds(kLeft, kTop, kWidth, kHeight);
            Show(true);
            box->paints = 0;
            const auto at = way.paint();
            EXPECT_EQ(box->paints, 1);
            for (const auto& [x, y] :
                 {std::pair{kLeft, kTop}, std::pair{kLeft + kWidth - 1, kTop + kHeight - 1}})
                EXPECT_EQ(at(x, y), static_cast<win::COLORREF>(CountedBox::kColour)) << x << "," << y;
            for (const auto& [x, y] :
                 {std::pair{kLeft - 1, kTop}, std::pair{kLeft + kWidth, kTop + kHeight - 1},
                  std::pair{kLeft, kTop - 1}, std::pair{kLeft + kWidth - 1, kTop + kHeight}})
                EXPECT_EQ(at(x, y) & 0xFF, static_cast<win::COLORREF>(kForm)) << x << "," << y;
            delete form_;
            form_ = nullptr;
        }
}

}  // namespace
}  // namespace qorvel::test
