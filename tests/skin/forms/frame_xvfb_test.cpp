// A skinned form on a real X server (a private Xvfb): the sample form shown in both of our skins
// and shot (<build>/screenshots/frame_form_<skin>.png for a reviewer). On the screen the frame is
// the skin's: in the diagnostic skin the caption and the borders carry their codes, the window's
// corners show what lies behind it, and in both skins the frame has many colours.
#include <sys/stat.h>

#include <memory>
#include <set>
#include <string>

#include "framework/vcl/forms.h"
#include "framework/vcl/panels.h"
#include "skin/core/skin_manager.h"
#include "skin/core/startup.h"
#include "skin/forms/sb_utils.h"
#include "skin/forms/skin_provider.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/png_writer.h"
#include "tests/support/x11_fixture.h"
#include "tools/skintool/sample_form.h"

namespace {

class FrameOnScreen : public qorvel::x11test::OnScreenTest {
protected:
    FrameOnScreen() : OnScreenTest(qorvel::x11test::ScreenOptions().Tools({"xwd"})) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
        fw::InitApplicationObjects();
    }
    void TearDown() override { OnScreenTest::TearDown(); }
};

TEST_F(FrameOnScreen, SampleFormInBothSkins) {
    ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
    for (const char* skinName : {"Diagnostic", "Daylight"}) {
        SCOPED_TRACE(skinName);
        std::unique_ptr<skin::TsSkinManager> sm = diag::LoadDiagnostic(skinName);
        ASSERT_TRUE(sm->SkinGlobals()->SkinActive);
        skintool::SampleForm sample = skintool::MakeSampleForm(420, 300, "Skinned form");
        std::unique_ptr<fw::TForm> form(sample.Form);
        form->Show();
        ASSERT_TRUE(qorvel::x11test::PumpUntil([&] { return win::x11::XWindowOf(form->Handle()) != 0; }));
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());
        qorvel::x11test::Screenshot shot;
        ASSERT_TRUE(qorvel::x11test::TakeScreenshot(&shot));
        qorvel::test::WritePng(std::string(QORVEL_BINARY_DIR "/screenshots/frame_form_") + skinName + ".png",
                               shot.pixels.data(), shot.width, shot.height);
        win::RECT wr{};
        win::GetWindowRect(form->Handle(), &wr);
        auto screen = [&](int x, int y) { return shot.At(wr.left + x, wr.top + y) & 0xFFFFFFu; };
        const int W = wr.right - wr.left, H = wr.bottom - wr.top;
        if (std::string(skinName) == "Diagnostic") {
            auto rgb = [](std::uint32_t code) { return code & 0xFFFFFFu; };
            const int s = sample.Provider->ActiveState ? 1 : 0;
            EXPECT_EQ(screen(W / 2, 1) & ~0x80u, rgb(diag::Code(3, s, diag::T, diag::BordersMask)));
            EXPECT_EQ(screen(1, H / 2) & ~0x80u, rgb(diag::Code(2, s, diag::L, diag::BordersMask)));
            EXPECT_EQ(screen(W - 2, H - 2) & ~0x80u, rgb(diag::Code(2, s, diag::BR, diag::BordersMask)));
            // The region cuts the corner: the desktop shows there, not the frame.
            EXPECT_NE(screen(0, 0) >> 16, 3u);
            EXPECT_NE(screen(0, 0) >> 16, 2u);
        }
        std::set<std::uint32_t> colours;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < W; ++x) colours.insert(screen(x, y));
        EXPECT_GE(colours.size(), 6u);
        form.reset();
        EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows());
    }
}

// The frame paint reaches the frame and the menu line of the form, and never its client area: a
// form whose window area was painted over with a marker gets its frame back from one WM_NCPAINT (as
// the system sends it, through the provider and the scroll bar handler), while the marker stays
// where the client area shows between the controls.
TEST_F(FrameOnScreen, FramePaintReachesTheFrameOnly) {
    constexpr win::COLORREF kMarker = 0x563412;           // as a COLORREF (blue, green, red)
    constexpr std::uint32_t kMarkerOnScreen = 0x123456u;  // as the screen shows it
    std::unique_ptr<skin::TsSkinManager> sm = diag::LoadDiagnostic("Diagnostic");
    ASSERT_TRUE(sm->SkinGlobals()->SkinActive);
    skintool::SampleForm sample = skintool::MakeSampleForm(420, 300, "Frame only", 8);
    std::unique_ptr<fw::TForm> form(sample.Form);
    form->Show();
    ASSERT_TRUE(qorvel::x11test::PumpUntil([&] { return win::x11::XWindowOf(form->Handle()) != 0; }));
    ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());
    const win::HWND wnd = form->Handle();
    win::RECT wr{}, client{};
    win::GetWindowRect(wnd, &wr);
    win::GetClientRect(wnd, &client);
    win::POINT origin{0, 0};
    win::ClientToScreen(wnd, &origin);
    const int cx = origin.x - wr.left, cy = origin.y - wr.top;  // the client area in the window
    const int W = wr.right - wr.left, H = wr.bottom - wr.top;

    // A point of the client area that no control covers, in window coordinates.
    win::POINT free{-1, -1};
    for (int y = 4; y < client.bottom - 4 && free.x < 0; y += 6)
        for (int x = 4; x < client.right - 4 && free.x < 0; x += 6) {
            bool covered = false;
            for (int i = 0; i < form->ControlCount() && !covered; ++i) {
                win::RECT b = form->Controls(i)->BoundsRect();
                win::InflateRect(&b, 2, 2);
                covered = win::PtInRect(&b, win::POINT{x, y}) != 0;
            }
            if (!covered) free = win::POINT{x + cx, y + cy};
        }
    ASSERT_GE(free.x, 0);

    const win::HDC dc = win::GetWindowDC(wnd);
    const win::HBRUSH marker = win::CreateSolidBrush(kMarker);
    const win::RECT all{0, 0, W, H};
    win::FillRect(dc, &all, marker);
    win::DeleteObject(marker);
    win::ReleaseDC(wnd, dc);
    win::SendMessage(wnd, win::WM_NCPAINT, 1, 0);
    ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());

    qorvel::x11test::Screenshot shot;
    ASSERT_TRUE(qorvel::x11test::TakeScreenshot(&shot));
    auto screen = [&](int x, int y) { return shot.At(wr.left + x, wr.top + y) & 0xFFFFFFu; };
    auto rgb = [](std::uint32_t code) { return code & 0xFFFFFFu; };
    const int s = sample.Provider->ActiveState ? 1 : 0;
    EXPECT_EQ(screen(W / 2, 1) & ~0x80u, rgb(diag::Code(3, s, diag::T, diag::BordersMask)));
    EXPECT_EQ(screen(1, H / 2) & ~0x80u, rgb(diag::Code(2, s, diag::L, diag::BordersMask)));
    EXPECT_EQ(screen(W - 2, H - 2) & ~0x80u, rgb(diag::Code(2, s, diag::BR, diag::BordersMask)));
    // The menu line, between the caption and the client area.
    EXPECT_NE(screen(W - 12, cy - 2), kMarkerOnScreen);
    EXPECT_EQ(screen(free.x, free.y), kMarkerOnScreen) << free.x << "," << free.y;
    form.reset();
    EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows());
}

// A skinned form whose content needs a vertical scroll bar shows the skin's bar (the diagnostic
// skin's scroll-bar sections, 50 to 59) after a non-client repaint, however the bar came to be:
// content below the client area when the form is shown, or a form made lower until the bar
// appears; and whether the repaint is the message the system sends or an invalidation of the
// frame. The whole window is painted over with a marker first, so whatever the bar shows afterwards
// the repaint painted.
TEST_F(FrameOnScreen, NonClientRepaintShowsTheFormsOwnScrollBar) {
    constexpr win::COLORREF kMarker = 0x563412;
    constexpr std::uint32_t kMarkerOnScreen = 0x123456u;
    std::unique_ptr<skin::TsSkinManager> sm = diag::LoadDiagnostic("Diagnostic");
    ASSERT_TRUE(sm->SkinGlobals()->SkinActive);
    struct Way {
        const char* name;
        bool shrunk;   // the form is made lower after it is shown, until its content needs the bar
        bool message;  // WM_NCPAINT sent; else the frame invalidated and updated
    };
    for (const Way way :
         {Way{"shown with the bar, message", false, true},
          Way{"shown with the bar, frame invalidated", false, false}, Way{"made lower, message", true, true},
          Way{"made lower, frame invalidated", true, false}}) {
        SCOPED_TRACE(way.name);
        auto form = std::make_unique<fw::TForm>(fw::Application);
        form->SetBorderStyle(fw::bsSizeable);
        form->SetBounds(40, 40, 360, way.shrunk ? 420 : 260);
        form->SetCaption("Scrolled");
        form->SetAutoScroll(true);
        auto* low = new fw::TPanel(form.get());
        low->SetParent(form.get());
        low->SetBounds(10, 300, 60, 30);
        form->HandleNeeded();
        auto* provider = new skin::TsSkinProvider(form.get());
        form->Show();
        const win::HWND wnd = form->Handle();
        ASSERT_TRUE(qorvel::x11test::PumpUntil([&] { return win::x11::XWindowOf(wnd) != 0; }));
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());
        if (way.shrunk) {
            ASSERT_EQ(win::GetWindowLongPtr(wnd, win::GWL_STYLE) & win::WS_VSCROLL, 0);
            form->SetBounds(40, 40, 360, 260);
            ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());
        }
        ASSERT_NE(win::GetWindowLongPtr(wnd, win::GWL_STYLE) & win::WS_VSCROLL, 0);
        ASSERT_NE(provider->ScrollHandler.get(), nullptr);

        win::RECT wr{};
        win::GetWindowRect(wnd, &wr);
        const int W = wr.right - wr.left, H = wr.bottom - wr.top;
        const win::HDC dc = win::GetWindowDC(wnd);
        const win::HBRUSH marker = win::CreateSolidBrush(kMarker);
        const win::RECT all{0, 0, W, H};
        win::FillRect(dc, &all, marker);
        win::DeleteObject(marker);
        win::ReleaseDC(wnd, dc);
        if (way.message)
            win::SendMessage(wnd, win::WM_NCPAINT, 1, 0);
        else
            win::RedrawWindow(wnd, nullptr, nullptr,
                              win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_UPDATENOW);
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());

        qorvel::x11test::Screenshot shot;
        ASSERT_TRUE(qorvel::x11test::TakeScreenshot(&shot));
        win::POINT origin{0, 0};
        win::ClientToScreen(wnd, &origin);
        win::RECT client{};
        win::GetClientRect(wnd, &client);
        // The bar stands right of the client area, as tall as it.
        const int barLeft = origin.x + client.right, barWidth = win::GetSystemMetrics(win::SM_CXVSCROLL);
        ASSERT_GT(barWidth, 2);
        int marked = 0, foreign = 0;
        for (int y = origin.y; y < origin.y + client.bottom; ++y) {
            const std::uint32_t px = shot.At(barLeft + barWidth / 2, y) & 0xFFFFFFu;
            if (px == kMarkerOnScreen)
                ++marked;
            else if (px >> 16 < 50 || px >> 16 > 59)
                ++foreign;
        }
        EXPECT_EQ(marked, 0) << "the bar was left unpainted";
        EXPECT_EQ(foreign, 0) << "the bar shows pixels of no scroll-bar section";
        form.reset();
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());
    }
}

}  // namespace
