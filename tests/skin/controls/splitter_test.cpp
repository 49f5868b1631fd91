// The skinned splitter on the diagnostic skin with injected mouse input: a drag resizes the
// neighbour, the look follows hover, and hints are off during the drag, however it ends.
#include <gtest/gtest.h>

#include <memory>

#include "framework/vcl/forms.h"
#include "framework/vcl/panels.h"
#include "skin/compound/splitter.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "tests/skin/controls/diagnostic_form_fixture.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr int kSplitterSection = 35;  // SPLITTER in the diagnostic skin

class SplitterTest : public DiagnosticFormTest {
protected:
    win::SIZE FormSize() const override { return win::SIZE{400, 200}; }
    void Populate() override {
        panel = new fw::TPanel(form);
        panel->SetWidth(100);
        panel->SetAlign(fw::alLeft);
        panel->SetParent(form);
        splitter = new TsSplitter(form);
        splitter->SetLeft(150);
        splitter->SetAlign(fw::alLeft);
        splitter->SetParent(form);
        Process();
        ASSERT_EQ(100, splitter->Left());
    }
    win::POINT On(int x, int y) { return ClientPoint(form->Handle(), x, y); }
    DiagPixel SplitterPixel() {
        Process();
        return Decode(ClientPixel(form->Handle(), splitter->Left() + 3, 50));
    }

    fw::TPanel* panel = nullptr;
    TsSplitter* splitter = nullptr;
};

TEST_F(SplitterTest, DragResizesTheNeighbour) {
    struct Case {
        fw::TResizeStyle style;
        int moveBy;
        int width;
    } cases[] = {{fw::rsPattern, 40, 140}, {fw::rsUpdate, 40, 140}, {fw::rsUpdate, -30, 70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        panel->SetWidth(100);
        Process();
        splitter->SetResizeStyle(c.style);
        fw::Application->SetShowHint(true);
        const int x = splitter->Left() + 3;
        MoveMouse(On(x, 50));
        MouseDown(On(x, 50));
        EXPECT_TRUE(splitter->Sizing());
        EXPECT_FALSE(fw::Application->ShowHint());  // hints would cover the drag
        MoveMouse(On(x + c.moveBy, 50));
        MouseUp(On(x + c.moveBy, 50));
        Process();
        EXPECT_FALSE(splitter->Sizing());
        EXPECT_TRUE(fw::Application->ShowHint());
        EXPECT_EQ(c.width, panel->Width());
        EXPECT_EQ(c.width, splitter->Left());
    }
}

// The hint setting belongs to the drag: a splitter freed in the middle of one gives it back.
TEST_F(SplitterTest, FreedInTheMiddleOfADragGivesTheHintsBack) {
    fw::Application->SetShowHint(true);
    const int x = splitter->Left() + 3;
    MoveMouse(On(x, 50));
    MouseDown(On(x, 50));
    ASSERT_TRUE(splitter->Sizing());
    ASSERT_FALSE(fw::Application->ShowHint());
    delete splitter;
    splitter = nullptr;
    Process();
    EXPECT_TRUE(fw::Application->ShowHint());
}

TEST_F(SplitterTest, LookFollowsTheMouse) {
    MoveMouse(On(300, 150));
    EXPECT_EQ(Diag(kSplitterSection, 0, 0, 0).section, SplitterPixel().section);
    EXPECT_EQ(0, SplitterPixel().state);
    MoveMouse(On(splitter->Left() + 3, 50));
    EXPECT_EQ(kSplitterSection, SplitterPixel().section);
    EXPECT_EQ(1, SplitterPixel().state);
    MoveMouse(On(300, 150));
    EXPECT_EQ(0, SplitterPixel().state);
}

}  // namespace
}  // namespace qorvel::test
