// A skinned form on a real X server (a private Xvfb) with a real window manager (openbox): moved and
// sized by injected drags on its caption and border and by the window manager, maximized, restored
// and minimized with its skinned title buttons, and restored by the window manager. Screenshots
// before and after go to <build>/screenshots/form_window_<step>.png for a reviewer; the last one
// must show the restored form where it is, as the form painted itself.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "framework/vcl/forms.h"
#include "platform/x11/presenter_x11.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/form_messages.h"
#include "skin/forms/skin_provider.h"
#include "skin/forms/system_menu.h"
#include "skin/forms/title_buttons.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/png_writer.h"
#include "tests/support/win_support.h"
#include "tests/support/x11_fixture.h"
#include "tools/skintool/sample_form.h"

namespace {

using qorvel::x11test::PumpOnce;
using qorvel::x11test::PumpUntil;
using qorvel::x11test::RunTool;

class FormWindowOnScreen : public qorvel::x11test::OnScreenTest {
protected:
    FormWindowOnScreen()
        : OnScreenTest(qorvel::x11test::ScreenOptions()
                           .Size(1024, 768)
                           .Tools({"xwd", "xdotool"})
                           .WithWindowManager()) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
        fw::InitApplicationObjects();
        ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
    }
    void TearDown() override { OnScreenTest::TearDown(); }
    static void Settle() { EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows()); }
    // A screenshot of the whole screen, saved for a reviewer; false when xwd gave none.
    static bool Shoot(const char* step, qorvel::x11test::Screenshot* shot = nullptr) {
        Settle();
        qorvel::x11test::Screenshot own;
        qorvel::x11test::Screenshot& s = shot != nullptr ? *shot : own;
        if (!PumpUntil([&] { return qorvel::x11test::TakeScreenshot(&s); })) {
            std::printf("note: no screenshot of step %s\n", step);
            return false;
        }
        return qorvel::test::WritePng(
            std::string(QORVEL_BINARY_DIR "/screenshots/form_window_") + step + ".png", s.pixels.data(),
            s.width, s.height);
    }
    // The points of the form's bounds (every second one) where the screen does not show what the
    // form's own surface holds.
    // Where names the first few of them.
    static int NotShownAsPainted(fw::TForm* f, const qorvel::x11test::Screenshot& shot,
                                 std::string* where = nullptr) {
        const win::RECT b = Bounds(f);
        int differ = 0;
        for (int y = std::max<int>(b.top, 0); y < std::min<int>(b.bottom, shot.height); y += 2)
            for (int x = std::max<int>(b.left, 0); x < std::min<int>(b.right, shot.width); x += 2) {
                const win::COLORREF c = qorvel::test::WindowPixel(f->Handle(), x - b.left, y - b.top);
                const std::uint32_t rgb = static_cast<std::uint32_t>(win::GetRValue(c)) << 16 |
                                          static_cast<std::uint32_t>(win::GetGValue(c)) << 8 |
                                          win::GetBValue(c);
                if (shot.At(x, y) == rgb) continue;
                if (where != nullptr && differ < 8) {
                    char line[96];
                    std::snprintf(line, sizeof line, " (%d,%d): screen %06x, form %06x", x - b.left,
                                  y - b.top, shot.At(x, y), rgb);
                    *where += line;
                }
                ++differ;
            }
        return differ;
    }
    static bool Xdo(const std::vector<std::string>& args) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunTool(argv).exitCode == 0;
    }
    // Presses at grab, moves by delta until arrived holds, releases.
    static bool DragBy(win::POINT grab, win::POINT delta, const std::function<bool()>& arrived) {
        if (!Xdo({"mousemove", std::to_string(grab.x), std::to_string(grab.y), "mousedown", "1"}))
            return false;
        const win::POINT to{grab.x + delta.x, grab.y + delta.y};
        const bool ok = PumpUntil(
            [&] {
                Xdo({"mousemove", std::to_string(to.x + 1), std::to_string(to.y + 1), "mousemove",
                     std::to_string(to.x), std::to_string(to.y)});
                for (int i = 0; i < 5; ++i) PumpOnce();
                return arrived();
            },
            10000);
        return Xdo({"mouseup", "1"}) && ok;
    }
    static bool ClickAt(win::POINT p) {
        return Xdo({"mousemove", std::to_string(p.x), std::to_string(p.y), "sleep", "0.1", "click", "1"});
    }
    static win::RECT Bounds(fw::TForm* f) {
        win::RECT r{};
        win::GetWindowRect(f->Handle(), &r);
        return r;
    }
    // The screen centre of a title button (its rectangle is in window coordinates).
    static win::POINT Centre(fw::TForm* f, const skin::TsCaptionButton& b) {
        const win::RECT r = Bounds(f);
        return {r.left + (b.BtnRect.left + b.BtnRect.right) / 2,
                r.top + (b.BtnRect.top + b.BtnRect.bottom) / 2};
    }
};

TEST_F(FormWindowOnScreen, MovedSizedMaximizedMinimizedAndRestored) {
    std::unique_ptr<skin::TsSkinManager> sm = diag::LoadDiagnostic("Daylight");
    ASSERT_TRUE(sm->SkinGlobals()->SkinActive);
    skintool::SampleForm sample = skintool::MakeSampleForm(420, 300, "Skinned window");
    std::unique_ptr<fw::TForm> form(sample.Form);
    skin::TsSkinProvider* p = sample.Provider;
    form->SetBounds(60, 50, 420, 300);
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return win::x11::XWindowOf(form->Handle()) != 0; }));
    const unsigned long xid = win::x11::XWindowOf(form->Handle());
    ASSERT_TRUE(PumpUntil([&] { return Bounds(form.get()).left == 60 && Bounds(form.get()).top == 50; }))
        << Bounds(form.get()).left << "," << Bounds(form.get()).top;
    Shoot("1_shown");
    ASSERT_NE(p->SysMenu, nullptr);
    ASSERT_TRUE(p->SysMenu->VisibleMax());
    ASSERT_TRUE(p->SysMenu->VisibleMin());

    // Moved by a drag on the caption.
    const int captionY = 50 + win::GetSystemMetrics(win::SM_CYFRAME) + p->CaptionHeight(true) / 2;
    const win::POINT grab{60 + 120, captionY};
    ASSERT_EQ(win::SendMessage(form->Handle(), win::WM_NCHITTEST, 0, win::MAKELPARAM(grab.x, grab.y)),
              win::HTCAPTION);
    EXPECT_TRUE(DragBy(grab, {50, 30},
                       [&] { return Bounds(form.get()).left == 110 && Bounds(form.get()).top == 80; }))
        << Bounds(form.get()).left << "," << Bounds(form.get()).top;
    Settle();
    EXPECT_EQ(form->Left(), 110);
    EXPECT_EQ(form->Top(), 80);

    // Sized from the right border and the bottom border (the skin's round corners are cut out of
    // the window, so the corner itself is not grabbed).
    win::RECT r = Bounds(form.get());
    const win::POINT right{r.right - 2, (r.top + r.bottom) / 2};
    ASSERT_EQ(win::SendMessage(form->Handle(), win::WM_NCHITTEST, 0, win::MAKELPARAM(right.x, right.y)),
              win::HTRIGHT);
    EXPECT_TRUE(DragBy(right, {40, 0}, [&] {
        return Bounds(form.get()).right - Bounds(form.get()).left == 460;
    })) << Bounds(form.get()).right - Bounds(form.get()).left;
    Settle();  // the release of this drag ends its loop before the next press starts another
    r = Bounds(form.get());
    const win::POINT bottom{(r.left + r.right) / 2, r.bottom - 2};
    ASSERT_EQ(win::SendMessage(form->Handle(), win::WM_NCHITTEST, 0, win::MAKELPARAM(bottom.x, bottom.y)),
              win::HTBOTTOM);
    EXPECT_TRUE(DragBy(bottom, {0, 30}, [&] {
        return Bounds(form.get()).bottom - Bounds(form.get()).top == 330;
    })) << Bounds(form.get()).bottom - Bounds(form.get()).top;
    Shoot("2_moved_and_sized");

    // Moved and sized by the window manager.
    EXPECT_TRUE(Xdo({"windowmove", std::to_string(xid), "200", "150"}));
    EXPECT_TRUE(PumpUntil([&] { return Bounds(form.get()).left == 200 && Bounds(form.get()).top == 150; }))
        << Bounds(form.get()).left << "," << Bounds(form.get()).top;
    EXPECT_TRUE(Xdo({"windowsize", std::to_string(xid), "500", "360"}));
    EXPECT_TRUE(PumpUntil([&] {
        const win::RECT b = Bounds(form.get());
        return b.right - b.left == 500 && b.bottom - b.top == 360;
    }));
    EXPECT_EQ(form->Width(), 500);
    const win::RECT normal = Bounds(form.get());
    Settle();

    // Maximized with the skinned maximize button: the frame lies outside the work area.
    ASSERT_GT(p->MaxButton.BtnRect.right, p->MaxButton.BtnRect.left)
        << "the frame laid out no maximize button";
    EXPECT_TRUE(ClickAt(Centre(form.get(), p->MaxButton)));
    EXPECT_TRUE(PumpUntil([&] { return win::IsZoomed(form->Handle()) != 0; }));
    EXPECT_EQ(form->WindowState(), fw::wsMaximized);
    Shoot("3_maximized");
    {
        win::MONITORINFO mi;
        win::GetMonitorInfo(win::MonitorFromWindow(form->Handle(), win::MONITOR_DEFAULTTONEAREST), &mi);
        const int b = skin::SysBorderWidth(form->Handle(), nullptr, false);
        const win::RECT m = Bounds(form.get());
        EXPECT_EQ(m.left, mi.rcWork.left - b);
        EXPECT_EQ(m.right - m.left, mi.rcWork.right - mi.rcWork.left + 2 * b);
    }

    // Restored with the same button (now the restore button).
    EXPECT_TRUE(ClickAt(Centre(form.get(), p->MaxButton)));
    EXPECT_TRUE(PumpUntil([&] { return !win::IsZoomed(form->Handle()); }));
    EXPECT_TRUE(PumpUntil([&] { return Bounds(form.get()) == normal; }))
        << Bounds(form.get()).left << "," << Bounds(form.get()).top;

    // Minimized with the skinned minimize button, restored by the window manager.
    EXPECT_TRUE(ClickAt(Centre(form.get(), p->MinButton)));
    EXPECT_TRUE(PumpUntil([&] { return win::IsIconic(form->Handle()) != 0; }));
    Shoot("4_minimized");
    // The window manager is asked to bring it back; the wait below is on the form itself. (The
    // tool's own wait, --sync, gives up at once while no window is active, as none is with the
    // only window minimized.)
    EXPECT_TRUE(Xdo({"windowactivate", std::to_string(xid)}) || Xdo({"windowmap", std::to_string(xid)}));
    EXPECT_TRUE(
        PumpUntil([&] { return !win::IsIconic(form->Handle()) && win::IsWindowVisible(form->Handle()); }));
    EXPECT_TRUE(PumpUntil([&] { return Bounds(form.get()) == normal; }))
        << Bounds(form.get()).left << "," << Bounds(form.get()).top;
    // The screen shows the restored form at its bounds, as it painted itself, on the bare desktop
    // (the server's black root) around it.
    // (The mouse leaves the form first, and the hover effect of the title button under it, a window
    // of its own, fades out.)
    EXPECT_TRUE(Xdo({"mousemove", "1000", "740"}));
    EXPECT_TRUE(PumpUntil([&] {
        const auto* fade = dynamic_cast<const skin::TmvSBAnimation*>(p->MinButton.FadeTimer.get());
        return p->HotHitCode == 0 && (fade == nullptr || fade->FadeWindow == nullptr ||
                                      !win::IsWindowVisible(fade->FadeWindow->Handle()));
    }));
    // A loaded server may show the last repaint a little later: shots are taken until it is there.
    // The focused edit's caret blinks on the screen only; it is hidden so that it cannot stand in
    // a shot.
    win::HideCaret(nullptr);
    qorvel::x11test::Screenshot restored;
    int notShown = -1;
    std::string where;
    EXPECT_TRUE(PumpUntil([&] {
        where.clear();
        notShown = Shoot("5_restored", &restored) ? NotShownAsPainted(form.get(), restored, &where) : -1;
        return notShown == 0;
    })) << notShown
        << " points not shown as painted:" << where;
    ASSERT_FALSE(restored.pixels.empty());
    {
        const win::RECT b = Bounds(form.get());
        const int midX = (b.left + b.right) / 2, midY = (b.top + b.bottom) / 2;
        EXPECT_EQ(restored.At(b.left - 4, midY), 0u);
        EXPECT_EQ(restored.At(b.right + 4, midY), 0u);
        EXPECT_EQ(restored.At(midX, b.top - 4), 0u);
        EXPECT_EQ(restored.At(midX, b.bottom + 4), 0u);
        // The caption is the skin's, not a plain fill: it holds several colours.
        std::set<std::uint32_t> caption;
        for (int x = b.left + 8; x < b.right - 8; ++x) caption.insert(restored.At(x, b.top + 12));
        EXPECT_GE(caption.size(), 3u);
    }

    form.reset();
    EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows());
}

}  // namespace
