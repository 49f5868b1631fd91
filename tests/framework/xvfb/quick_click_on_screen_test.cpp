// Quick clicks on a real X server: each press comes with its release in one batch (xdotool runs
// while the program serves nothing), the program runs its own message loop, and not one click may
// be lost: clicks that alternate between a check box and buttons, and the click right after a menu
// was closed with Escape. With no window manager and under openbox.
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/buttons.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/stdctrls.h"
#include "platform/controls/menu.h"
#include "tests/support/x11_fixture.h"

namespace {

using namespace fw;
using qorvel::x11test::PumpUntilAsProgram;
using qorvel::x11test::RunToolAlone;

// A form that runs a step once its menu waits for input (the menu is open and idle).
class MenuWatchForm : public TForm {
public:
    using TForm::TForm;
    std::function<void()> onMenuIdle;
    void Dispatch(TMessage& m) override {
        if (m.Msg == win::WM_ENTERIDLE && onMenuIdle) {
            std::function<void()> step = std::move(onMenuIdle);
            onMenuIdle = nullptr;
            step();
        }
        TForm::Dispatch(m);
    }
};

class Clicks : public TComponent {
public:
    using TComponent::TComponent;
    int button = 0;
    std::function<void()> onPopup;  // runs once, as the context menu is about to open
    void Counted(TObject*) { ++button; }
    void Popped(TObject*) {
        std::function<void()> step = std::move(onPopup);
        onPopup = nullptr;
        if (step) step();
    }
};

// The xdotool words of a quick click at a screen point.
std::vector<std::string> ClickAt(win::POINT p, const char* button = "1") {
    return {"mousemove", std::to_string(p.x), std::to_string(p.y), "mousedown", button, "mouseup", button};
}

std::vector<std::string> Xdotool(std::vector<std::string> words) {
    words.insert(words.begin(), "xdotool");
    return words;
}

class QuickClicks : public qorvel::x11test::OnScreenTest, public ::testing::WithParamInterface<bool> {
protected:
    QuickClicks()
        : OnScreenTest(GetParam() ? qorvel::x11test::ScreenOptions().Tools({"xdotool"}).WithWindowManager()
                                  : qorvel::x11test::ScreenOptions().Tools({"xdotool"})) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
        InitApplicationObjects();
        form_ = std::make_unique<MenuWatchForm>(nullptr);
        form_->SetBounds(60, 60, 420, 320);
        form_->SetCaption("Быстрые щелчки");
        clicks_ = new Clicks(form_.get());
        box_ = new TCheckBox(form_.get());
        box_->SetParent(form_.get());
        box_->SetBounds(16, 16, 160, 20);
        box_->SetCaption("Подключен");
        auto addButton = [&](TButton* b, int top, const char* caption) {
            b->SetParent(form_.get());
            b->SetBounds(16, top, 120, 28);
            b->SetCaption(caption);
            b->OnClick = TNotifyEvent(clicks_, &Clicks::Counted);
            return b;
        };
        button_ = addButton(new TButton(form_.get()), 56, "Применить");
        bitButton_ = addButton(new TBitBtn(form_.get()), 96, "Записать");
        menu_ = new TMainMenu(form_.get());
        auto* file = new TMenuItem(menu_);
        file->SetCaption("&Файл");
        menu_->Items()->Add(file);
        auto* quit = new TMenuItem(menu_);
        quit->SetCaption("Выход");
        file->Add(quit);
        form_->SetMenu(menu_);
        popup_ = new TPopupMenu(form_.get());
        auto* item = new TMenuItem(popup_);
        item->SetCaption("Копировать");
        popup_->Items()->Add(item);
        popup_->OnPopup = TNotifyEvent(clicks_, &Clicks::Popped);
        form_->SetPopupMenu(popup_);
        form_->Show();
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(form_->Handle()));
        ASSERT_TRUE(PumpUntilAsProgram([&] { return win::GetActiveWindow() == form_->Handle(); }));
    }
    void TearDown() override {
        form_.reset();
        OnScreenTest::TearDown();
    }

    static win::POINT Inside(TControl* c) {
        return c->ClientToScreen(win::POINT{c->Width() / 2, c->Height() / 2});
    }

    std::unique_ptr<MenuWatchForm> form_;
    Clicks* clicks_ = nullptr;
    TCheckBox* box_ = nullptr;
    TButton* button_ = nullptr;
    TButton* bitButton_ = nullptr;
    TMainMenu* menu_ = nullptr;
    TPopupMenu* popup_ = nullptr;
};

TEST_P(QuickClicks, NoneIsLostBetweenACheckBoxAndButtons) {
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round % 2 == 0) {
            const bool was = box_->Checked();
            ASSERT_TRUE(RunToolAlone(Xdotool(ClickAt(Inside(box_)))));
            ASSERT_TRUE(PumpUntilAsProgram([&] { return box_->Checked() != was; })) << "the tick was lost";
        } else {
            const int before = clicks_->button;
            ASSERT_TRUE(RunToolAlone(Xdotool(ClickAt(Inside(round % 4 == 1 ? button_ : bitButton_)))));
            ASSERT_TRUE(PumpUntilAsProgram([&] { return clicks_->button == before + 1; }))
                << "the button's click was lost";
        }
    }
}

TEST_P(QuickClicks, TheClickAfterAMenuClosedWithEscapeIsNotLost) {
    // The bar's menu: opened by a click; once it waits, Escape closes it and the button is clicked.
    win::RECT item{};
    ASSERT_TRUE(win::GetMenuItemRect(form_->Handle(), menu_->Handle(), 0, &item));
    const win::POINT onItem{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    bool escaped = false;
    form_->onMenuIdle = [&] {
        std::vector<std::string> words = {"key", "Escape"};
        for (const std::string& w : ClickAt(Inside(button_))) words.push_back(w);
        escaped = RunToolAlone(Xdotool(words));
    };
    ASSERT_TRUE(RunToolAlone(Xdotool(ClickAt(onItem))));
    ASSERT_TRUE(PumpUntilAsProgram([&] { return clicks_->button == 1; })) << "the click after the bar's menu";
    EXPECT_TRUE(escaped);

    // The context menu: Escape and then a click on the check box come as the right click opens it.
    const bool was = box_->Checked();
    bool popped = false;
    clicks_->onPopup = [&] {
        std::vector<std::string> words = {"key", "Escape"};
        for (const std::string& w : ClickAt(Inside(box_))) words.push_back(w);
        popped = RunToolAlone(Xdotool(words));
    };
    ASSERT_TRUE(RunToolAlone(Xdotool(ClickAt(form_->ClientToScreen(win::POINT{300, 200}), "3"))));
    ASSERT_TRUE(PumpUntilAsProgram([&] { return box_->Checked() != was; }))
        << "the click after the context menu";
    EXPECT_TRUE(popped);
}

INSTANTIATE_TEST_SUITE_P(Desktop, QuickClicks, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "Openbox" : "BareDisplay";
                         });

}  // namespace
