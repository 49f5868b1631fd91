// The pointer on a tool bar: a press and release on the bar beside its buttons is the bar's own
// click (OnClick), one on a button is the button's; a right click on the bar raises its
// OnContextPopup; and a bar freed by its own OnClick is not touched again by the release.
#include <gtest/gtest.h>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/bars.h"
#include "framework/vcl/forms.h"
#include "tests/framework/vcl/vcl_test_support.h"

namespace qorvel::test {
namespace {

using namespace fw;
using MB = win::presenter::MouseButton;

// What the bar's and its button's events saw.
struct BarEvents {
    int barClicks = 0;
    int buttonClicks = 0;
    int popups = 0;
    int ups = 0;
    bool freeOnClick = false;
    void BarClick(TObject* sender) {
        ++barClicks;
        if (freeOnClick) static_cast<TComponent*>(sender)->Free();
    }
    void ButtonClick(TObject*) { ++buttonClicks; }
    void Popup(TObject*, win::POINT, bool&) { ++popups; }
    void Up(TObject*, TMouseButton, TShiftState, int, int) { ++ups; }
};

class ToolBarClicks : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        form = new TForm(Application);
        form->SetBounds(40, 40, 400, 200);
        bar = new TToolBar(form);
        bar->SetParent(form);
        button = new TToolButton(form);
        button->SetParent(bar);
        bar->OnClick = TNotifyEvent(&seen, &BarEvents::BarClick);
        bar->OnContextPopup = TContextPopupEvent(&seen, &BarEvents::Popup);
        bar->OnMouseUp = TMouseEvent(&seen, &BarEvents::Up);
        button->OnClick = TNotifyEvent(&seen, &BarEvents::ButtonClick);
        form->Show();
        Process();
    }
    void TearDown() override {
        delete form;
        Process();
        VclTest::TearDown();
    }
    // A point of the bar on the screen: beside its buttons, or on its button.
    win::POINT Beside() const {
        return bar->ClientToScreen(win::POINT{bar->ClientWidth() - 20, bar->ClientHeight() / 2});
    }
    win::POINT OnButton() const {
        return button->ClientToScreen(win::POINT{button->Width() / 2, button->Height() / 2});
    }
    void Press(MB b, win::POINT down, win::POINT up) {
        win::presenter::MouseMove(down);
        Process();
        win::presenter::MouseButtonEvent(b, true, down);
        Process();
        win::presenter::MouseMove(up);
        Process();
        win::presenter::MouseButtonEvent(b, false, up);
        Process();
    }

    TForm* form = nullptr;
    TToolBar* bar = nullptr;
    TToolButton* button = nullptr;
    BarEvents seen;
};

TEST_F(ToolBarClicks, APressAndReleaseBesideTheButtonsIsTheBarsClick) {
    Press(MB::Left, Beside(), Beside());
    EXPECT_EQ(seen.barClicks, 1);
    EXPECT_EQ(seen.buttonClicks, 0);
    EXPECT_EQ(seen.ups, 1);

    Press(MB::Left, OnButton(), OnButton());
    EXPECT_EQ(seen.barClicks, 1) << "a button's click is the button's";
    EXPECT_EQ(seen.buttonClicks, 1);

    // Released off the bar: no click.
    const win::POINT off = form->ClientToScreen(win::POINT{200, 150});
    Press(MB::Left, Beside(), off);
    EXPECT_EQ(seen.barClicks, 1);
}

TEST_F(ToolBarClicks, ARightClickRaisesTheBarsContextPopup) {
    Press(MB::Right, Beside(), Beside());
    EXPECT_EQ(seen.popups, 1);
    Press(MB::Right, OnButton(), OnButton());
    EXPECT_EQ(seen.popups, 2);
    EXPECT_EQ(seen.barClicks, 0);
}

TEST_F(ToolBarClicks, ABarFreedByItsClickIsNotTouchedByTheRelease) {
    seen.freeOnClick = true;
    const TFreeWatch watch(bar);
    Press(MB::Left, Beside(), Beside());
    EXPECT_EQ(seen.barClicks, 1);
    EXPECT_TRUE(watch.Freed());
    EXPECT_EQ(seen.ups, 0) << "the release's OnMouseUp is not raised for a freed bar";
    bar = nullptr;
    button = nullptr;
}

}  // namespace
}  // namespace qorvel::test
