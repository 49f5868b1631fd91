// A skinned popup menu on a real X server (a private Xvfb): opened by a right click injected with
// xdotool, shot in both of our skins (<build>/screenshots/menu_popup_<skin>.png for a reviewer),
// then walked with keys injected through the presenter until Enter runs the chosen command.
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "skin/core/core_state.h"
#include "skin/core/skin_manager.h"
#include "skin/core/startup.h"
#include "skin/forms/menus.h"
#include "skin/library.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/idle_script.h"
#include "tests/support/png_writer.h"
#include "tests/support/x11_fixture.h"

namespace {

using namespace fw;

class TPad : public TCustomControl {
    FW_CLASS(TPad, TCustomControl)
public:
    explicit TPad(TComponent* owner) : TCustomControl(owner) {}
};

void Key(win::UINT vk) {
    win::presenter::Key(vk, true);
    win::presenter::Key(vk, false);
}

struct Clicks : TObject {
    std::vector<std::string> log;
    void Click(TObject* s) { log.push_back(static_cast<TComponent*>(s)->Name()); }
};

class MenuOnScreen : public qorvel::x11test::OnScreenTest {
protected:
    MenuOnScreen() : OnScreenTest(qorvel::x11test::ScreenOptions().Tools({"xdotool", "xwd"})) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
        fw::InitApplicationObjects();
        skin::ResetLibraryState();
        skin::CoreState().IsNT = true;
        skin::CoreState().OSVersionInfo.dwMajorVersion = 6;
    }
    void TearDown() override {
        skin::ResetLibraryState();
        OnScreenTest::TearDown();
    }
};

TEST_F(MenuOnScreen, PopupInBothSkinsAndChosenByKeys) {
    ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
    for (const char* skinName : {"Diagnostic", "Daylight"}) {
        SCOPED_TRACE(skinName);
        std::unique_ptr<skin::TsSkinManager> sm = diag::LoadDiagnostic(skinName);
        ASSERT_GE(sm->GetSkinIndex("MENUITEM"), 0);
        sm->MenuSupport()->IcoLineSkin = "ICOLINE";
        Clicks clicks;
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(40, 40, 400, 300);
        auto* popup = new TPopupMenu(form.get());
        for (const char* c : {"&Copy", "&Paste", "-", "&Delete"}) {
            auto* i = new TMenuItem(form.get());
            i->SetCaption(c);
            i->SetName(StripHotkey(c) == "-" ? std::string("Line") : StripHotkey(c));
            i->OnClick = TNotifyEvent(&clicks, &Clicks::Click);
            popup->Items()->Add(i);
        }
        popup->Items()->Items(0)->SetShortCut(ShortCut('C', ssCtrl));
        popup->Items()->Items(1)->SetEnabled(false);
        auto* pad = new TPad(form.get());
        pad->SetParent(form.get());
        pad->SetBounds(10, 10, 300, 200);
        pad->SetTabStop(true);
        pad->SetPopupMenu(popup);
        sm->SkinableMenus()->HookPopupMenu(popup, true);
        form->Show();
        ASSERT_TRUE(qorvel::x11test::PumpUntil([&] { return win::x11::XWindowOf(form->Handle()) != 0; }));
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(form->Handle()));
        // A left click activates the form, so the keyboard is ours.
        const win::POINT at = pad->ClientToScreen(win::POINT{100, 80});
        ASSERT_EQ(qorvel::x11test::RunTool(
                      {"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"})
                      .exitCode,
                  0);
        EXPECT_TRUE(qorvel::x11test::PumpUntil([&] { return win::GetActiveWindow() == form->Handle(); }));
        pad->SetFocus();
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(form->Handle()));

        qorvel::test::Script script;
        qorvel::x11test::Screenshot shot;
        win::RECT wr{}, item{};
        bool shown = false;
        // Each quiet spell moves on one step once its condition holds: the popup is open, the screen
        // shows what it painted, it is shot, then it gets the keys (through the presenter's input
        // path).
        int stage = 0;
        const auto deadline = std::chrono::steady_clock::now() + qorvel::test::PumpDeadline();
        std::function<void()> tick = [&] {
            win::HWND wnd = win::FindWindow(win::kPopupMenuClass, nullptr);
            if (stage == 0 && wnd != nullptr) stage = 1;
            if (stage == 1) {
                win::x11::Sync();
                win::GetWindowRect(wnd, &wr);
                if (qorvel::x11test::ScreenShows(wr)) {
                    shown = true;
                    win::GetMenuItemRect(nullptr, popup->Handle(), 0, &item);
                    qorvel::x11test::TakeScreenshot(&shot);
                    for (int i = 0; i < 3; ++i) Key(win::VK_DOWN);
                    Key(win::VK_RETURN);
                    stage = 2;
                }
            }
            if (stage < 2 && std::chrono::steady_clock::now() < deadline) {
                win::x11::WaitForEvents(10);  // what the server sends (or a short spell) before the next look
                win::PostMessage(form->Handle(), win::WM_NULL, 0, 0);  // wakes the loop for the next step
                script.Then(tick);
            }
        };
        script.Then(tick);
        ASSERT_EQ(qorvel::x11test::RunTool({"xdotool", "click", "3"}).exitCode, 0);
        qorvel::x11test::PumpUntil([&] { return !clicks.log.empty() || script.overran; });
        EXPECT_TRUE(shown);
        ASSERT_GT(shot.width, 0);
        qorvel::test::WritePng(std::string(QORVEL_BINARY_DIR "/screenshots/menu_popup_") + skinName + ".png",
                               shot.pixels.data(), shot.width, shot.height);
        EXPECT_EQ(clicks.log, (std::vector<std::string>{"Delete"}));
        // The popup on the screen is the painter's: in the diagnostic skin the first item's face
        // and the frame carry their codes; in both the popup shows more than the platform's two
        // or three menu colours.
        auto screen = [&](int x, int y) { return shot.At(x, y); };
        if (std::string(skinName) == "Diagnostic") {
            auto rgb = [](std::uint32_t code) { return code & 0xFFFFFF; };
            EXPECT_EQ(screen(item.left + diag::WL + 1, item.top + diag::WT + 1),
                      rgb(diag::Code(9, 0, diag::C, diag::BordersMask)));
            EXPECT_EQ(screen(wr.left + 1, wr.top + 1), rgb(diag::Code(8, 0, diag::TL, diag::BordersMask)));
        }
        std::set<std::uint32_t> colours;
        for (int y = wr.top; y < wr.bottom; ++y)
            for (int x = wr.left; x < wr.right; ++x) colours.insert(screen(x, y));
        EXPECT_GE(colours.size(), 6u);
        form.reset();
        skin::ClearCache();
        EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows());
    }
}

}  // namespace
