// The handler of a speed button (a control without a window): the button is painted from its
// section into its parent's paint in the state the button shows, and removing the skin gives the
// button its own painting back.
#include <gtest/gtest.h>

#include <memory>

#include "framework/vcl/forms.h"
#include "framework/vcl/messages.h"
#include "framework/vcl/speedbtn.h"
#include "skin/core/common_data.h"
#include "skin/windows/speed_btn_handler.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

// Skins one speed button on a shown form and judges the result from a single decoded pixel. SetUp
// builds the form, the button, its common data and the handler, in that order because each later
// object is given pointers to earlier ones. A test then drives the button through messages or
// properties, calls Repaint and lets Probe read the form's pixel. The number here is the section
// that pixel must carry while the skin is on.
constexpr int kSpeedButton = 17;

class SpeedButtonHandlerTest : public WindowSkinTest {
protected:
    void SetUp() override {
        WindowSkinTest::SetUp();
        form = std::make_unique<fw::TForm>(nullptr);
        form->SetBounds(40, 40, 300, 200);
        button = new fw::TSpeedButton(form.get());
        button->SetParent(form.get());
        button->SetBounds(20, 20, 80, 30);
        button->SetCaption("Go");
        data = std::make_unique<TsCommonData>(button, true);
        data->HostControl = button;
        handler =
            std::make_unique<TmvSpeedButtonHandler>(button, data.get(), manager.get(), "SPEEDBUTTON", false);
        form->Show();
        Repaint();
    }
    void TearDown() override {
        // The handler was built on plain pointers to the button and the data, so it goes while
        // both still exist.
        handler.reset();
        form.reset();
        data.reset();
        WindowSkinTest::TearDown();
    }
    void Repaint() {
        // Marks the cached background as out of date before the redraw. The test without a device
        // context reads the same flag as its sign that nothing was painted.
        data->BackgroundStale = true;
        // A speed button has no window handle, so the redraw is asked of the form; RDW_UPDATENOW
        // paints before the call returns.
        win::RedrawWindow(form->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
        Pump();
    }
    // The button's pixel on its left border, away from the caption.
    DiagPixel Probe() { return Decode(ClientPixel(form->Handle(), 20 + 2, 20 + 15)); }

    std::unique_ptr<fw::TForm> form;
    // Owned by the form, so it is not deleted here and dangles once the form is reset.
    fw::TSpeedButton* button = nullptr;
    std::unique_ptr<TsCommonData> data;
    std::unique_ptr<TmvSpeedButtonHandler> handler;
};

TEST_F(SpeedButtonHandlerTest, PaintsTheSectionInTheButtonsState) {
    struct Case {
        const char* name;
        void (*drive)(fw::TSpeedButton*);
        int state;
    };
    // The rows share one button and run in order, so each starts from the state the row before
    // left behind.
    for (const Case& c :
         {Case{"up", [](fw::TSpeedButton*) {}, 0},
          Case{"hovered", [](fw::TSpeedButton* b) { b->Perform(fw::CM_MOUSEENTER, 0, 0); }, 1},
          Case{"held down in its group",
               [](fw::TSpeedButton* b) {
                   // Ends the hover left by the previous row.
                   b->Perform(fw::CM_MOUSELEAVE, 0, 0);
                   // A speed button can stay down only in a non-zero group, so the group is set
                   // before SetDown.
                   b->SetGroupIndex(1);
                   b->SetDown(true);
               },
               2}}) {
        SCOPED_TRACE(c.name);
        c.drive(button);
        Repaint();
        // Samples (22, 35) of the form: 2 pixels in and halfway down the 80 by 30 button at (20,
        // 20).
        const DiagPixel p = Probe();
        EXPECT_EQ(p.section, kSpeedButton);
        EXPECT_EQ(p.state, c.state);
    }
}

TEST_F(SpeedButtonHandlerTest, PaintWithoutADeviceContextDrawsNothing) {
    data->BackgroundStale = true;
    // WParam carries the device context to paint into; here it is 0.
    EXPECT_EQ(button->Perform(win::WM_PAINT, 0, 0), 0);
    EXPECT_TRUE(data->BackgroundStale) << "nothing was painted";
}

TEST_F(SpeedButtonHandlerTest, RemovingTheSkinGivesTheButtonItsOwnPaintingBack) {
    EXPECT_EQ(Probe().section, kSpeedButton);
    // The control's plain window procedure, bound to this button, to compare with WindowProc
    // before and after removal.
    const fw::TWndMethod own(static_cast<fw::TControl*>(button), &fw::TControl::WndProc);
    EXPECT_FALSE(button->WindowProc == own);
    // Another manager's removal is passed on untouched.
    TsSkinManager other(nullptr);
    // The command travels in the high word of WParam and the manager's address in LParam, which
    // tells the handler whose skin is going.
    button->Perform(SM_MORVANTCMD, win::MAKEWPARAM(0, SKC_REMOVESKIN), reinterpret_cast<win::LPARAM>(&other));
    EXPECT_FALSE(handler->Detached);
    button->Perform(SM_MORVANTCMD, win::MAKEWPARAM(0, SKC_REMOVESKIN),
                    reinterpret_cast<win::LPARAM>(manager.get()));
    EXPECT_TRUE(handler->Detached);
    EXPECT_TRUE(button->WindowProc == own);
    Repaint();
    EXPECT_NE(Probe().section, kSpeedButton);
}

}  // namespace
}  // namespace qorvel::test
