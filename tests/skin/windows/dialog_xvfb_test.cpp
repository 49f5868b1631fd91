// A message box of the framework shown by a program whose skin is active, on a real X server (a
// private Xvfb) in the complete skin: the hook skins it, a screenshot goes to
// <build>/screenshots/message_box_daylight.png for a reviewer, and the screen shows the box as its
// handlers painted it.
#include <sys/stat.h>

#include <memory>
#include <string>

#include "framework/vcl/dialogs.h"
#include "framework/vcl/forms.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/dialog.h"
#include "platform/x11/presenter_x11.h"
#include "skin/core/skin_manager.h"
#include "skin/core/vcl_utils.h"
#include "skin/windows/dialog_wnd.h"
#include "skin/windows/dials.h"
#include "skin/windows/skin_hook.h"
#include "tests/platform/x11/x11_fixture.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/png_writer.h"
#include "tests/support/win_support.h"

namespace {

using namespace skin;

class DialogOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qorvel::x11test::ProgramExists("Xvfb") || !qorvel::x11test::ProgramExists("xwd") ||
            !qorvel::x11test::ProgramExists("xdotool"))
            GTEST_SKIP() << "Xvfb, xwd or xdotool is not installed";
        ASSERT_TRUE(xvfb_.Start(800, 600)) << "Xvfb did not start";
        ASSERT_TRUE(qorvel::x11test::StartTestPresenter());
        fw::InitApplicationObjects();
        win::InitCommonControls();
    }
    void TearDown() override {
        win::SetDialogHook(oldHook_);
        delete owner_;
        if (fw::Application != nullptr) fw::Application->SetMainForm(nullptr);
        manager_.reset();
        win::x11::Sync();
        win::x11::StopPresenter();
        xvfb_.Stop();
    }

    qorvel::x11test::Xvfb xvfb_;
    std::unique_ptr<TsSkinManager> manager_;
    fw::TForm* owner_ = nullptr;
    win::DialogHook oldHook_;
};

TEST_F(DialogOnScreen, MessageBoxShowsSkinned) {
    manager_ = diag::LoadDiagnostic("Daylight");
    ASSERT_TRUE(manager_->Active());
    manager_->SetAllowGlowing(false);
    owner_ = new fw::TForm(nullptr);
    owner_->SetCaption("Message box owner");
    owner_->SetBounds(60, 60, 560, 400);
    fw::Application->SetMainForm(owner_);
    owner_->Show();

    const std::string title = "Confirm";
    bool checked = false;
    oldHook_ = win::SetDialogHook([&](win::HWND box) {
        checked = true;
        TmvProvider* p = FindFormInList(box);
        EXPECT_NE(p, nullptr) << "the box is not skinned";
        EXPECT_TRUE(qorvel::x11test::PumpUntilWindowTitled(title)) << "no X window is titled " << title;
        win::RedrawWindow(box, nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW |
                              win::RDW_FRAME);
        EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows());

        qorvel::x11test::Screenshot shot;
        EXPECT_TRUE(qorvel::x11test::TakeScreenshot(&shot));
        ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
        qorvel::test::WritePng(QORVEL_BINARY_DIR "/screenshots/message_box_daylight.png", shot.pixels.data(),
                               shot.width, shot.height);
        win::RECT r{};
        win::GetWindowRect(box, &r);
        // The screen holds what the handlers painted: frame, caption and the children.
        int differ = 0, seen = 0;
        for (int y = r.top; y < r.bottom; y += 2)
            for (int x = r.left; x < r.right; x += 2) {
                const win::COLORREF c = qorvel::test::WindowPixel(box, x - r.left, y - r.top);
                if (c == win::CLR_INVALID) continue;  // cut from the region
                const std::uint32_t rgb = static_cast<std::uint32_t>(win::GetRValue(c)) << 16 |
                                          static_cast<std::uint32_t>(win::GetGValue(c)) << 8 |
                                          win::GetBValue(c);
                differ += shot.At(x, y) != rgb ? 1 : 0;
                ++seen;
            }
        EXPECT_GT(seen, 0);
        EXPECT_LE(differ, seen / 20) << "the screen does not show the box as painted";
        // The caption is the skin's, not the system's caption colour.
        const int caption = win::GetSystemMetrics(win::SM_CYCAPTION) / 2 + 2;
        const std::uint32_t sys = win::GetSysColor(win::COLOR_ACTIVECAPTION);
        const std::uint32_t sysRgb = (sys & 0xFF) << 16 | (sys & 0xFF00) | (sys >> 16 & 0xFF);
        EXPECT_NE(shot.At(r.left + (r.right - r.left) / 2, r.top + caption), sysRgb);
        EXPECT_GE(qorvel::x11test::ColoursIn(shot, r).size(), 8u) << "looks blank on the screen";
        win::EndDialog(box, win::IDNO);
    });
    EXPECT_EQ(fw::MessageDlg("Save the changes to the channel table?", fw::mtConfirmation, fw::mbYesNoCancel),
              fw::mrNo);
    EXPECT_TRUE(checked);
}

}  // namespace
