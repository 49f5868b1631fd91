// The window of the handler tests (statics, buttons, check boxes, group box, panel, up-down, track
// bar and size grip, each skinned by its handler) on a real X server (a private Xvfb) in the complete
// skin: a screenshot goes to <build>/screenshots/handlers_daylight.png for a reviewer, and the
// screen shows every control as its handler painted it.
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "framework/vcl/panels.h"
#include "platform/controls/button.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/scrollbar.h"
#include "platform/controls/static.h"
#include "platform/controls/trackbar.h"
#include "platform/x11/presenter_x11.h"
#include "skin/core/common_data.h"
#include "skin/core/skin_manager.h"
#include "skin/windows/btn_wnd.h"
#include "skin/windows/check_wnd.h"
#include "skin/windows/panel_wnd.h"
#include "skin/windows/spin_wnd.h"
#include "skin/windows/static_wnd.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/png_writer.h"
#include "tests/support/win_support.h"
#include "tests/support/x11_fixture.h"

namespace {

using namespace skin;

// Compares two views of the same controls: the pixels each window holds and a screenshot taken
// back from the X server. The fixture owns the skin manager, the host window, the panel with its
// skin data, and the handlers; the test creates the controls as children of the host, attaches the
// handlers, forces a full repaint and then samples both views. Handlers are given raw pointers to
// the manager and, for the panel, to its data, so teardown releases things in dependency order.
class HandlersOnScreen : public qorvel::x11test::OnScreenTest {
protected:
    HandlersOnScreen() : OnScreenTest(qorvel::x11test::ScreenOptions().Tools({"xwd", "xdotool"})) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        // The base may have ended the set-up early, in which case nothing below is initialised.
        // TearDown still runs then, so it has to cope with members that were never filled.
        if (SetUpStopped()) return;
        fw::InitApplicationObjects();
        win::InitCommonControls();
    }
    void TearDown() override {
        // Handlers go first, while the windows, the panel data and the manager they were created
        // with still exist.
        handlers_.clear();
        panelData_.reset();
        panel_.reset();
        // Null when the test stopped before creating the host. Destroying the host also destroys
        // its child windows, so the controls need no calls of their own.
        if (host_ != nullptr) win::DestroyWindow(host_);
        manager_.reset();
        OnScreenTest::TearDown();
    }
    // Needs host_ to exist already, since it becomes the parent. A failed creation is recorded but
    // does not stop the test, and the null handle is still returned.
    win::HWND Make(const char* cls, const char* text, win::DWORD style, int x, int y, int w, int h) {
        win::HWND c = win::CreateWindowEx(0, cls, text, win::WS_CHILD | win::WS_VISIBLE | style, x, y, w, h,
                                          host_, nullptr, nullptr, nullptr);
        EXPECT_NE(c, nullptr) << cls;
        windows_.push_back(c);
        return c;
    }
    template <class T>
    void Skin(win::HWND h, const std::string& section, TsCommonData* data = nullptr) {
        // The new handler passes straight into handlers_, which keeps it attached until TearDown
        // clears the list.
        handlers_.emplace_back(TmvMainWnd::Create<T>(h, data, manager_.get(), section, false));
    }

    std::unique_ptr<TsSkinManager> manager_;
    win::HWND host_ = nullptr;
    std::vector<win::HWND> windows_;
    std::unique_ptr<fw::TPanel> panel_;
    std::unique_ptr<TsCommonData> panelData_;
    std::vector<THandlerPtr<>> handlers_;
};

win::LRESULT HostProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
    return win::DefWindowProc(h, m, w, l);
}

TEST_F(HandlersOnScreen, EveryControlShowsAsItsHandlerPaintedIt) {
    manager_ = diag::LoadDiagnostic("Daylight");
    ASSERT_TRUE(manager_->Active());
    win::WNDCLASSEX wc{};
    wc.lpfnWndProc = &HostProc;
    wc.lpszClassName = "QorvelHandlersShowcase";
    wc.hbrBackground = win::GetSysColorBrush(win::COLOR_3DFACE);
    win::RegisterClassEx(&wc);
    const std::string title = "Handlers showcase";
    host_ = win::CreateWindowEx(0, "QorvelHandlersShowcase", title.c_str(),
                                win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 60, 60, 470, 320, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(host_, nullptr);
    struct Shown {
        const char* name;
        win::HWND h;
    };
    std::vector<Shown> shown;
    auto add = [&](const char* name, win::HWND h) { shown.push_back({name, h}); };
    // The order of these calls fixes the indices used below: shown[0] is the push button and
    // shown[8] the size grip. The rectangles do not overlap, so a control's area on the screen
    // holds no sibling's pixels.
    add("push", Make("Button", "Push", win::BS_PUSHBUTTON, 10, 10, 90, 26));
    add("default", Make("Button", "Default", win::BS_DEFPUSHBUTTON, 110, 10, 90, 26));
    add("check", Make("Button", "Check box", win::BS_AUTOCHECKBOX, 10, 50, 100, 20));
    add("radio", Make("Button", "Radio", win::BS_AUTORADIOBUTTON, 120, 50, 100, 20));
    add("group", Make("Button", "Group box", win::BS_GROUPBOX, 10, 80, 180, 70));
    add("label", Make("Static", "A static label", win::SS_LEFT, 230, 10, 120, 20));
    add("spin", Make(win::UPDOWN_CLASS, "", 0, 230, 50, 20, 40));
    add("track", Make(win::TRACKBAR_CLASS, "", win::TBS_AUTOTICKS, 220, 100, 200, 40));
    add("grip", Make("ScrollBar", "", win::SBS_SIZEGRIP, 430, 250, 20, 20));
    win::SendMessage(shown[2].h, win::BM_SETCHECK, win::BST_CHECKED, 0);
    Skin<TmvBtnWnd>(shown[0].h, "");
    Skin<TmvBtnWnd>(shown[1].h, "");
    Skin<TmvCheckBoxWnd>(shown[2].h, "");
    Skin<TmvCheckBoxWnd>(shown[3].h, "");
    Skin<TmvGroupBoxWnd>(shown[4].h, "");
    Skin<TmvStaticWnd>(shown[5].h, "CHECKBOX");
    Skin<TmvSpinWnd>(shown[6].h, "SPEEDBUTTON_SMALL");
    Skin<TmvTrackWnd>(shown[7].h, "TRACKBAR");
    Skin<TmvSizerWnd>(shown[8].h, "");
    // Created without an owner, so panel_ alone deletes it. It is placed in the host by window
    // handle because the host is not a framework control.
    panel_ = std::make_unique<fw::TPanel>(nullptr);
    panel_->SetParentWindow(host_);
    panel_->SetBounds(10, 170, 180, 60);
    panel_->SetCaption("Panel");
    panel_->HandleNeeded();
    panel_->Show();
    panelData_ = std::make_unique<TsCommonData>(panel_.get(), true);
    panelData_->HostControl = panel_.get();
    Skin<TmvPanelWnd>(panel_->Handle(), "", panelData_.get());
    add("panel", panel_->Handle());

    ASSERT_TRUE(qorvel::x11test::PumpUntilWindowTitled(title)) << "no X window is titled " << title;
    // Invalidates frames, backgrounds and children together and paints them at once, so the
    // screenshot follows a complete repaint with the handlers attached.
    win::RedrawWindow(
        host_, nullptr, nullptr,
        win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW | win::RDW_FRAME);
    ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());

    qorvel::x11test::Screenshot shot;
    ASSERT_TRUE(qorvel::x11test::TakeScreenshot(&shot));
    ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
    // Written before the checks, so the picture is there to look at even when they fail.
    qorvel::test::WritePng(QORVEL_BINARY_DIR "/screenshots/handlers_daylight.png", shot.pixels.data(),
                           shot.width, shot.height);
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.name);
        win::RECT r;
        win::GetWindowRect(s.h, &r);
        EXPECT_GE(qorvel::x11test::ColoursIn(shot, r).size(), 2u) << "looks blank on the screen";
        // The screen holds what the handler painted into the window.
        int differ = 0, seen = 0;
        // Every third pixel in both directions is sampled: a 90 by 26 button gives 30 * 9 = 270
        // samples.
        for (int y = r.top; y < r.bottom; y += 3)
            for (int x = r.left; x < r.right; x += 3) {
                // The loop runs in screen coordinates, as the screenshot does, while the window's
                // pixels are counted from its own top left corner.
                const win::COLORREF c = qorvel::test::WindowPixel(s.h, x - r.left, y - r.top);
                // A COLORREF keeps red in its lowest byte, so the channels are repacked to match
                // the screenshot: 0x00563412 becomes 0x123456.
                const std::uint32_t rgb = static_cast<std::uint32_t>(win::GetRValue(c)) << 16 |
                                          static_cast<std::uint32_t>(win::GetGValue(c)) << 8 |
                                          win::GetBValue(c);
                differ += shot.At(x, y) != rgb ? 1 : 0;
                ++seen;
            }
        // One sample in twenty may differ, rounded down: 13 of 270 for a 90 by 26 button, 2 of 49
        // for a 20 by 20 grip.
        EXPECT_LE(differ, seen / 20) << "the screen does not show the control as painted";
    }
}

}  // namespace
