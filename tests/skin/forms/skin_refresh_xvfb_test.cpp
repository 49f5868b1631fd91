// Skins changed while the forms are shown, on a real X server: the manager's extended borders
// switched on and off, the skin switched off and on again, another skin chosen. Each time the
// screen ends as it shows the same forms started that way.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/stdctrls.h"
#include "platform/controls/menu.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/ctrl_adapter.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/skin_provider.h"
#include "skin/library.h"
#include "tests/support/x11_fixture.h"

namespace {

using qorvel::x11test::PumpUntil;
using Pixels = std::vector<std::uint32_t>;

// Where the first of two pictures of one area differs from the second, for the failure message.
std::string FirstDifference(const Pixels& a, const Pixels& b, const win::RECT& area) {
    if (a.size() != b.size()) return "sizes differ";
    const int w = area.right - area.left;
    int count = 0;
    std::string first;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        if (count++ == 0) {
            char text[96];
            std::snprintf(text, sizeof text, "at (%d, %d): %06x, not %06x",
                          area.left + static_cast<int>(i) % w, area.top + static_cast<int>(i) / w, a[i],
                          b[i]);
            first = text;
        }
    }
    return std::to_string(count) + " pixels differ, first " + first;
}

class SkinRefreshOnScreen : public qorvel::x11test::OnScreenTest {
protected:
    SkinRefreshOnScreen()
        : OnScreenTest(qorvel::x11test::ScreenOptions().Size(900, 700).Tools({"xdotool"})) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
        fw::InitApplicationObjects();
        skin::ResetLibraryState();
        skin::MessagesStartup();
        savedMain_ = fw::Application->MainForm();
    }
    void TearDown() override {
        if (ServerUp()) {
            CloseForms();
            fw::Application->SetMainForm(savedMain_);
            manager_.reset();
            skin::ResetLibraryState();
            skin::MessagesShutdown();
        }
        OnScreenTest::TearDown();
    }
    void Manager(const char* skinName, bool extendedBorders) {
        manager_ = std::make_unique<skin::TsSkinManager>(nullptr);
        manager_->SetExtendedBorders(extendedBorders);
        manager_->SetSkinDirectory(std::string(QORVEL_SOURCE_DIR) + "/resources/skins");
        manager_->SetSkinName(skinName);
        ASSERT_TRUE(manager_->Active());
    }
    // An ordinary sizeable form, skinned, shown.
    skin::TsSkinProvider* ShowForm() {
        form_ = std::make_unique<fw::TForm>(nullptr);
        form_->SetBorderStyle(fw::bsSizeable);
        form_->SetCaption("Settings");
        form_->SetBounds(200, 160, 360, 240);
        auto* p = new skin::TsSkinProvider(form_.get());
        form_->Show();
        EXPECT_TRUE(PumpUntil([&] { return win::x11::XWindowOf(form_->Handle()) != 0; }));
        return p;
    }
    // An MDI parent with a menu whose second item is its Window menu, and two children, the second
    // of them active; all skinned.
    skin::TsSkinProvider* ShowMdi() {
        form_ = std::make_unique<fw::TForm>(nullptr);
        form_->SetFormStyle(fw::fsMDIForm);
        form_->SetCaption("Emulator");
        form_->SetBounds(60, 60, 640, 480);
        auto* menu = new fw::TMainMenu(form_.get());
        for (const char* top : {"&File", "&Window"}) {
            auto* item = new fw::TMenuItem(form_.get());
            item->SetCaption(top);
            menu->Items()->Add(item);
        }
        for (const char* c : {"&Cascade", "&Tile"}) {
            auto* item = new fw::TMenuItem(form_.get());
            item->SetCaption(c);
            menu->Items()->Items(1)->Add(item);
        }
        auto* exit = new fw::TMenuItem(form_.get());
        exit->SetCaption("E&xit");
        menu->Items()->Items(0)->Add(exit);
        form_->SetMenu(menu);
        form_->SetWindowMenu(menu->Items()->Items(1));
        fw::Application->SetMainForm(form_.get());
        auto* p = new skin::TsSkinProvider(form_.get());
        form_->Show();
        EXPECT_TRUE(PumpUntil([&] { return win::x11::XWindowOf(form_->Handle()) != 0; }));
        for (int i = 0; i < 2; ++i) {
            auto child = std::make_unique<fw::TForm>(nullptr);
            child->SetFormStyle(fw::fsMDIChild);
            child->SetCaption(i == 0 ? "Channel 1" : "Channel 2");
            child->SetBounds(20 + 220 * i, 20, 200, 150);
            new skin::TsSkinProvider(child.get());
            child->Show();
            children_.push_back(std::move(child));
        }
        EXPECT_TRUE(PumpUntil([&] { return form_->ActiveMDIChild() == children_[1].get(); }));
        return p;
    }
    void CloseForms() {
        children_.clear();
        if (form_ != nullptr && fw::Application->MainForm() == form_.get())
            fw::Application->SetMainForm(nullptr);
        form_.reset();
        qorvel::x11test::PumpUntilScreenShows();
    }
    // The form and what lies around it (room for the border window's shadow).
    win::RECT Around() const {
        win::RECT r{};
        win::GetWindowRect(form_->Handle(), &r);
        return win::RECT{r.left - 40, r.top - 40, r.right + 40, r.bottom + 40};
    }
    // The screen's pixels in `area` once the server shows what the program painted.
    static Pixels Settled(const win::RECT& area) {
        EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows(area));
        return qorvel::x11test::ServerPixels(area);
    }
    // Waits until the screen shows `want` in `area` (a change may end in a short animation); the
    // last look is the result.
    static Pixels Becomes(const win::RECT& area, const Pixels& want) {
        Pixels now;
        PumpUntil([&] {
            if (!qorvel::x11test::ScreenShows(area)) return false;
            now = qorvel::x11test::ServerPixels(area);
            return now == want;
        });
        return now;
    }

    std::unique_ptr<skin::TsSkinManager> manager_;
    std::unique_ptr<fw::TForm> form_;
    std::vector<std::unique_ptr<fw::TForm>> children_;
    fw::TCustomForm* savedMain_ = nullptr;
};

TEST_F(SkinRefreshOnScreen, ExtendedBordersSwitchedOnAShownForm) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "switched on" : "switched off");
        // Shown with the setting from the start.
        Manager("Daylight", on);
        skin::TsSkinProvider* p = ShowForm();
        ASSERT_EQ(p->ExBorder != nullptr, on);
        const win::RECT area = Around();
        const Pixels started = Settled(area);
        CloseForms();
        manager_.reset();

        // Shown with the other setting, then switched.
        Manager("Daylight", !on);
        p = ShowForm();
        ASSERT_EQ(p->ExBorder != nullptr, !on);
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(area));
        manager_->SetExtendedBorders(on);
        ASSERT_EQ(p->ExBorder != nullptr, on) << "the border window follows the manager";
        if (on) {
            ASSERT_NE(p->ExBorder->BorderWindow, nullptr);
            EXPECT_TRUE(win::IsWindowVisible(p->ExBorder->BorderWindow->Handle()));
        }
        const Pixels switched = Becomes(area, started);
        EXPECT_TRUE(switched == started) << FirstDifference(switched, started, area);
        CloseForms();
        manager_.reset();
    }
}

TEST_F(SkinRefreshOnScreen, SkinOffAndOnAgainLooksAsStartedSkinned) {
    struct Case {
        const char* name;
        bool mdi;
    };
    for (const Case& c :
         {Case{"form with extended borders", false}, Case{"MDI parent with two children", true}}) {
        SCOPED_TRACE(c.name);
        Manager("Daylight", !c.mdi);
        skin::TsSkinProvider* p = c.mdi ? ShowMdi() : ShowForm();
        const win::RECT area = Around();
        const Pixels started = Settled(area);
        manager_->SetActive(false);
        const Pixels off = Settled(area);
        EXPECT_FALSE(off == started) << "the skin went off";
        manager_->SetActive(true);
        if (!c.mdi) {
            EXPECT_NE(p->ExBorder, nullptr) << "the border window is back";
        }
        const Pixels again = Becomes(area, started);
        EXPECT_TRUE(again == started) << FirstDifference(again, started, area);
        CloseForms();
        manager_.reset();
    }
}

// A form made while the skin is off (its provider made then) takes the skin when the skin comes
// back, as a form started skinned has it: its frame, and each of its standard controls adapted.
TEST_F(SkinRefreshOnScreen, FormMadeWhileTheSkinIsOffTakesItWhenItComesBack) {
    std::vector<fw::TWinControl*> controls;
    auto showWithControls = [&] {
        skin::TsSkinProvider* p = ShowForm();
        auto* button = new fw::TButton(form_.get());
        button->SetCaption("Apply");
        button->SetBounds(20, 20, 100, 28);
        button->SetParent(form_.get());
        auto* edit = new fw::TEdit(form_.get());
        edit->SetBounds(20, 60, 160, 24);
        edit->SetParent(form_.get());
        auto* check = new fw::TCheckBox(form_.get());
        check->SetCaption("Enabled");
        check->SetBounds(20, 100, 120, 22);
        check->SetParent(form_.get());
        form_->SetActiveControl(button);
        controls = {button, edit, check};
        return p;
    };
    // Every control has its own item in the provider's adapter, with a window handler.
    auto expectAdapted = [&](const skin::TsSkinProvider* p) {
        ASSERT_NE(p->CtrlAdapter, nullptr) << "the form's controls are adapted";
        for (fw::TWinControl* c : controls) {
            SCOPED_TRACE(c->ClassName());
            const skin::TmvAdapterItem* item = p->CtrlAdapter->GetItem(p->CtrlAdapter->IndexOf(c));
            if (item == nullptr) {
                ADD_FAILURE() << "the control is adapted";
                continue;
            }
            EXPECT_NE(item->WndHandler, nullptr) << "the control has a skin handler";
        }
    };
    Manager("Daylight", false);
    // The manager skins the framework's edits and check boxes besides its buttons.
    manager_->ThirdPartyLists[skin::tpEdit]->SetText("TEdit");
    manager_->ThirdPartyLists[skin::tpCheckBox]->SetText("TCheckBox");
    {
        SCOPED_TRACE("started skinned");
        expectAdapted(showWithControls());
    }
    const win::RECT area = Around();
    const Pixels started = Settled(area);
    CloseForms();

    manager_->SetActive(false);
    skin::TsSkinProvider* p = showWithControls();
    const Pixels off = Settled(area);
    EXPECT_FALSE(off == started) << "the form shows unskinned while the skin is off";
    manager_->SetActive(true);
    {
        SCOPED_TRACE("skin switched on after the form was made");
        expectAdapted(p);
    }
    const Pixels again = Becomes(area, started);
    EXPECT_TRUE(again == started) << FirstDifference(again, started, area);
}

// What the Window menu held when it showed on screen, read while its menu loop runs, after which
// the loop is ended.
struct WindowMenuSeen {
    static inline fw::TMenuItem* menu = nullptr;
    static inline bool opened = false;
    static inline std::vector<std::string> items;
    static inline std::vector<bool> checked;
    static void Watch(fw::TMenuItem* windowMenu) {
        menu = windowMenu;
        opened = false;
        items.clear();
        checked.clear();
        win::SetTimer(nullptr, 0, 20, [](win::HWND, win::UINT, win::UINT_PTR id, win::DWORD) {
            const win::HWND popup = win::FindWindow(win::kPopupMenuClass, nullptr);
            if (!win::InMenuLoop() || popup == nullptr || !win::IsWindowVisible(popup)) return;
            win::KillTimer(nullptr, id);
            opened = true;
            const win::HMENU handle = menu->Handle();
            for (int i = 0; i < win::GetMenuItemCount(handle); ++i) {
                auto* item = reinterpret_cast<fw::TMenuItem*>(win::GetMenuItemData(handle, i));
                items.push_back(item != nullptr ? item->Caption() : win::GetMenuText(handle, i));
                checked.push_back((win::GetMenuState(handle, static_cast<win::UINT>(i), win::MF_BYPOSITION) &
                                   win::MF_CHECKED) != 0);
            }
            win::EndMenu();
        });
    }
};

TEST_F(SkinRefreshOnScreen, WindowMenuOpensWithTheChildren) {
    Manager("Daylight", false);
    ShowMdi();
    fw::TMenuItem* windowMenu = form_->WindowMenu();
    ASSERT_NE(windowMenu, nullptr);
    ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(form_->Handle()));
    // The skinned menu line lays its items where the bar's layout places them: a click on
    // "Window" there opens it, as a user opens it.
    win::RECT item{};
    ASSERT_TRUE(win::GetMenuItemRect(form_->Handle(), form_->Menu()->Handle(), 1, &item));
    ASSERT_GT(item.right - item.left, 20);
    // Opened twice: the list is made anew, not added to. The second click lands apart from the
    // first, so that it is not the second half of a double click.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const win::POINT at{round == 0 ? item.left + 5 : item.right - 5, (item.top + item.bottom) / 2};
        ASSERT_EQ(win::SendMessage(form_->Handle(), win::WM_NCHITTEST, 0, win::MAKELPARAM(at.x, at.y)),
                  win::HTMENU);
        WindowMenuSeen::Watch(windowMenu);
        ASSERT_EQ(qorvel::x11test::RunTool(
                      {"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"})
                      .exitCode,
                  0);
        ASSERT_TRUE(PumpUntil([] { return WindowMenuSeen::opened; })) << "the Window menu did not open";
        ASSERT_TRUE(PumpUntil([] { return !win::InMenuLoop(); }));
        EXPECT_EQ(WindowMenuSeen::items,
                  (std::vector<std::string>{"&Cascade", "&Tile", "-", "Channel 1", "Channel 2"}));
        EXPECT_EQ(WindowMenuSeen::checked, (std::vector<bool>{false, false, false, false, true}));
    }
}

TEST_F(SkinRefreshOnScreen, InactiveChildAfterALiveChangeAsStartedInThatSkin) {
    Manager("Nightfall", false);
    ShowMdi();
    win::RECT child{};
    win::GetWindowRect(children_[0]->Handle(), &child);
    const Pixels started = Settled(child);
    CloseForms();
    manager_.reset();

    Manager("Daylight", false);
    ShowMdi();
    win::RECT again{};
    win::GetWindowRect(children_[0]->Handle(), &again);
    ASSERT_EQ(again.left, child.left);
    ASSERT_EQ(again.top, child.top);
    ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(child));
    manager_->SetSkinName("Nightfall");
    const Pixels changed = Becomes(child, started);
    EXPECT_TRUE(changed == started) << FirstDifference(changed, started, child);
}

}  // namespace
