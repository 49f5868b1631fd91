// A real click on the button of a calculator or date edit opens its popup every time, on a real X
// server without a window manager while the machine is loaded: fifty rounds of a click on the
// button and a click into the form that closes the popup again, and no click is lost. (The focus
// events the server sends for the popup shown and hidden arrive late on a loaded machine, after the
// program has moved the focus on.)
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/vcl/forms.h"
#include "skin/compound/date_edit.h"
#include "skin/controls/combo_edit.h"
#include "skin/controls/num_edit.h"
// Xlib after the library's headers, through the fixture.
#include "tests/skin/compound/skin_on_screen.h"

namespace {

using qorvel::x11test::PumpUntil;
using qorvel::x11test::RunTool;

struct PopupCase {
    const char* name;
    std::function<skin::TsCustomComboEdit*(fw::TForm*)> make;
};

// Busy threads on every processor while it lives: the loaded machine of a shared build.
class Load {
public:
    Load() {
        const unsigned n = std::max(2u, std::thread::hardware_concurrency() / 2);
        for (unsigned i = 0; i < n; ++i)
            threads_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~Load() {
        stop_ = true;
        for (std::thread& t : threads_) t.join();
    }
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

class PopupClickOnScreen : public qorvel::x11test::SkinOnScreen,
                           public ::testing::WithParamInterface<PopupCase> {
protected:
    PopupClickOnScreen() : SkinOnScreen(qorvel::x11test::ScreenOptions().Tools({"xdotool"})) {}
    void SetUp() override {
        SkinOnScreen::SetUp();
        if (SetUpStopped()) return;
        other_ = std::make_unique<qorvel::x11test::OtherClient>();
        ASSERT_NE(other_->dpy(), nullptr);
    }
    void TearDown() override {
        if (ServerUp()) form_.reset();
        other_.reset();
        SkinOnScreen::TearDown();
    }
    // A real click at a screen point.
    static bool ClickAt(win::POINT p) {
        return RunTool({"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"})
                   .exitCode == 0;
    }
    // The window that has the X server's focus.
    Window ServerFocus() const {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(other_->dpy(), &focus, &revert);
        return focus;
    }
    // True once the window is the program's active one and has the server's focus, and the
    // program has taken in what the server sent about it.
    bool Settled(fw::TWinControl* w) {
        return w->HandleAllocated() && win::IsWindowVisible(w->Handle()) &&
               win::GetActiveWindow() == w->Handle() && ServerFocus() == win::x11::XWindowOf(w->Handle());
    }

    std::unique_ptr<qorvel::x11test::OtherClient> other_;
    std::unique_ptr<fw::TForm> form_;
};

TEST_P(PopupClickOnScreen, OneClickOpensThePopupInEveryRound) {
    form_ = std::make_unique<fw::TForm>(nullptr);
    form_->SetBounds(100, 80, 360, 240);
    form_->SetCaption("Popups");
    skin::TsCustomComboEdit* edit = GetParam().make(form_.get());
    form_->Show();
    ASSERT_TRUE(PumpUntil([&] { return Settled(form_.get()); })) << "the form has no focus";
    const win::RECT b = edit->Button()->BoundsRect();
    win::POINT button{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    win::ClientToScreen(edit->Button()->Parent()->Handle(), &button);
    win::POINT elsewhere{320, 20};
    win::ClientToScreen(form_->Handle(), &elsewhere);

    const Load load;
    constexpr int kRounds = 50;
    int lost = 0;
    for (int round = 0; round < kRounds && lost == 0; ++round) {
        ASSERT_TRUE(ClickAt(button));
        // Open, and still open once the server's focus is on it and the program has read the
        // server's events up to then.
        const bool opened = PumpUntil(
            [&] {
                fw::TWinControl* popup = edit->PopupWindow();
                return popup != nullptr && Settled(popup);
            },
            20000);
        qorvel::x11test::PumpOnce();
        qorvel::x11test::PumpOnce();
        if (!opened || !edit->PopupWindow()->Visible()) {
            ADD_FAILURE() << "round " << round << ": the click opened no popup";
            ++lost;
            break;
        }
        ASSERT_TRUE(ClickAt(elsewhere));
        ASSERT_TRUE(PumpUntil([&] { return !edit->PopupWindow()->Visible() && Settled(form_.get()); }))
            << "round " << round << ": a click into the form did not close the popup";
    }
    EXPECT_EQ(lost, 0);
}

INSTANTIATE_TEST_SUITE_P(Edits, PopupClickOnScreen,
                         ::testing::Values(PopupCase{"CalcEdit",
                                                     [](fw::TForm* f) -> skin::TsCustomComboEdit* {
                                                         auto* e = new skin::TsCalcEdit(f);
                                                         e->SetBounds(20, 30, 160, 22);
                                                         e->SetParent(f);
                                                         return e;
                                                     }},
                                           PopupCase{"DateEdit",
                                                     [](fw::TForm* f) -> skin::TsCustomComboEdit* {
                                                         auto* e = new skin::TsDateEdit(f);
                                                         e->SetBounds(20, 30, 160, 22);
                                                         e->SetParent(f);
                                                         return e;
                                                     }}),
                         [](const ::testing::TestParamInfo<PopupCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
