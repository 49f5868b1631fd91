// The skinned scroll box on the diagnostic skin: its skinned bars, scrolling by the bars, by the
// wheel and by program, with the scroll news around each scroll.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "framework/rtl/formstream.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/panels.h"
#include "framework/vcl/stdctrls.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"
#include "skin/compound/scroll_box.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/sb_utils.h"
#include "tests/skin/controls/diagnostic_form_fixture.h"
#include "tests/skin/graphics/bitmap_test_support.h"
#include "tests/skin/library_state_test.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

// Puts one scroll box on the diagnostic form and counts its scroll news in befores and afters.
class ScrollBoxTest : public DiagnosticFormTest {
protected:
    void RegisterClasses() override { RegisterSkinnedCompounds(); }
    void Populate() override {
        Process();
        box = new TsScrollBox(form);
        box->SetBounds(20, 20, 200, 150);
        box->SetParent(form);
        // Content taller and wider than the box.
        auto* tall = new fw::TPanel(form);
        // At 400 by 600 in a box of 200 by 150 the panel overflows both ways, so both bars have a
        // range to scroll.
        tall->SetBounds(10, 10, 400, 600);
        tall->SetParent(box);
        // Some tests expect a count of 1 without clearing the counters first, so nothing in the
        // set-up may scroll the box.
        box->OnBeforeScroll = fw::TNotifyEvent(this, &ScrollBoxTest::Before);
        box->OnAfterScroll = fw::TNotifyEvent(this, &ScrollBoxTest::After);
        Process();
    }
    void Before(fw::TObject*) { ++befores; }
    void After(fw::TObject*) { ++afters; }

    TsScrollBox* box = nullptr;
    int befores = 0, afters = 0;
};

TEST_F(ScrollBoxTest, BarsAreSkinnedAndScrollTheBox) {
    ASSERT_NE(box->ScrollHandler(), nullptr);
    ASSERT_TRUE(box->VertScrollBar()->IsScrollBarVisible());
    // The vertical bar's top arrow, just inside the box's frame on the right.
    const int inset = box->Inset();
    // Eight pixels in from the right and the top of the inner area lies on the arrow button. The
    // diagnostic skin's colours tell which skin section painted a pixel, and Decode reads that
    // back.
    EXPECT_EQ(Decode(WindowPixel(box->Handle(), 200 - inset - 8, inset + 8)).section, kBtnTop);
    const int step = box->VertScrollBar()->Increment();
    win::SendMessage(box->Handle(), win::WM_VSCROLL, win::SB_LINEDOWN, 0);
    win::SendMessage(box->Handle(), win::WM_VSCROLL, win::SB_LINEDOWN, 0);
    Process();
    EXPECT_EQ(box->VertScrollBar()->Position(), 2 * step);
    // SB_LINEDOWN has the same value as SB_LINERIGHT, so sent with WM_HSCROLL it means one step to
    // the right.
    win::SendMessage(box->Handle(), win::WM_HSCROLL, win::SB_LINEDOWN, 0);
    Process();
    EXPECT_EQ(box->HorzScrollBar()->Position(), box->HorzScrollBar()->Increment());
}

TEST_F(ScrollBoxTest, WheelScrollsByIncrementsWhenNobodyElseTakesIt) {
    // With this property off, a skinned form passes the box over, as the routing test below shows.
    box->SetAutoMouseWheel(true);
    const int step = box->VertScrollBar()->Increment();
    // A notch is 120 and moves one increment, a negative delta scrolling down. The position
    // carries over between rows: 2, 3 and 2 steps, then 240 up reaches 0, and another 120 up stays
    // there.
    struct Case {
        int delta;
        int expected;  // position after the turn, from the previous one
    } cases[] = {{-240, 2 * step}, {-120, 3 * step}, {120, 2 * step}, {240, 0}, {120, 0}};
    for (const Case& c : cases) {
        // Cleared for each turn, since a turn gives one pair of news however far it goes: once for
        // the two notches of -240, and once for the last turn, which moves nothing.
        befores = afters = 0;
        EXPECT_TRUE(box->DoMouseWheel(0, c.delta, win::POINT{50, 50}));
        EXPECT_EQ(box->VertScrollBar()->Position(), c.expected) << c.delta;
        EXPECT_EQ(befores, 1);
        EXPECT_EQ(afters, 1);
    }
}

TEST_F(ScrollBoxTest, SkinnedFormRoutesTheWheelToTheBoxUnderTheMouse) {
    box->SetAutoMouseWheel(true);
    ASSERT_EQ(SendAMessage(form->Handle(), SKC_ISSKINNED), 1);
    // The same screen point goes into the cursor position and into the message, so both agree on
    // which control is under the mouse.
    const win::POINT at = box->ClientToScreen(win::POINT{40, 40});
    win::SetCursorPos(at.x, at.y);
    // The cast to WORD keeps the low 16 bits of a negative delta: -120 becomes 0xFF88, which reads
    // as -120 again when taken as a signed word.
    const auto wheel = [&](int delta) {
        return form->Perform(fw::CM_MOUSEWHEEL, win::MAKEWPARAM(0, static_cast<win::WORD>(delta)),
                             win::MAKELPARAM(static_cast<win::WORD>(at.x), static_cast<win::WORD>(at.y)));
    };
    EXPECT_NE(wheel(-120), 0);
    EXPECT_EQ(box->VertScrollBar()->Position(), box->VertScrollBar()->Increment());
    EXPECT_EQ(befores, 1);
    // Without AutoMouseWheel the form leaves the box alone.
    box->SetAutoMouseWheel(false);
    // The position must still be the single increment left by the first turn.
    wheel(-120);
    EXPECT_EQ(box->VertScrollBar()->Position(), box->VertScrollBar()->Increment());
}

// Each skinned form routes its own wheel turns: a turn handed to a second form while the first one
// routes its own reaches the box under the mouse there.
TEST_F(ScrollBoxTest, SecondFormRoutesAWheelWhileTheFirstDoes) {
    auto* second = new fw::TForm(fw::Application);
    second->SetBounds(480, 40, 300, 260);
    second->Show();
    auto* other = new TsScrollBox(second);
    other->SetBounds(20, 20, 200, 150);
    other->SetParent(second);
    auto* tall = new fw::TPanel(second);
    // Narrower than the box but much taller, so the content overflows downwards only.
    tall->SetBounds(10, 10, 100, 600);
    tall->SetParent(other);
    Process();
    // Deletes the second form, and with it the box and panel it owns, also when an ASSERT below
    // leaves the test early.
    const auto guard = fw::OnScopeExit([second] { delete second; });
    ASSERT_EQ(SendAMessage(second->Handle(), SKC_ISSKINNED), 1);
    box->SetAutoMouseWheel(true);
    other->SetAutoMouseWheel(true);
    // Moves the cursor on every call, so the nested turn has the mouse over the second form while
    // the first turn is still under way.
    const auto wheel = [](fw::TForm* f, fw::TControl* under) {
        const win::POINT at = under->ClientToScreen(win::POINT{40, 40});
        win::SetCursorPos(at.x, at.y);
        return f->Perform(fw::CM_MOUSEWHEEL, win::MAKEWPARAM(0, static_cast<win::WORD>(-120)),
                          win::MAKELPARAM(static_cast<win::WORD>(at.x), static_cast<win::WORD>(at.y)));
    };
    // Starts at 0, so a nested turn that did not run would fail the check at the end.
    win::LRESULT secondResult = 0;
    struct Nested {
        std::function<void()> run;
        void Before(fw::TObject*) {
            // The function is taken out of run before it is called, so further scroll news cannot
            // start the nested turn again.
            if (run) std::exchange(run, nullptr)();
        }
    } nested;
    nested.run = [&] { secondResult = wheel(second, other); };
    // Takes the place of the fixture's handler. The first form's turn reaches box, whose news
    // before scrolling sends a whole turn through the second form, and only then does box scroll.
    box->OnBeforeScroll = fw::TNotifyEvent(&nested, &Nested::Before);
    EXPECT_NE(wheel(form, box), 0);
    EXPECT_EQ(box->VertScrollBar()->Position(), box->VertScrollBar()->Increment());
    EXPECT_NE(secondResult, 0);
    EXPECT_EQ(other->VertScrollBar()->Position(), other->VertScrollBar()->Increment());
}

// A box that hands the wheel to the form's active control, here a second box inside it: that box
// takes the turn itself (its own hand-on finds itself active) and the outer one stays put.
TEST_F(ScrollBoxTest, WheelHandedToAnInnerBoxScrollsThatBox) {
    auto* inner = new TsScrollBox(form);
    inner->SetBounds(10, 10, 150, 100);
    inner->SetParent(box);
    auto* content = new fw::TPanel(form);
    content->SetBounds(5, 5, 100, 400);
    content->SetParent(inner);
    box->SetAutoMouseWheel(true);
    inner->SetAutoMouseWheel(true);
    Process();
    // The hand-on goes to the active control, so the inner box must be active before the turn.
    form->SetActiveControl(inner);
    ASSERT_EQ(form->ActiveControl(), inner);
    // The call goes to the outer box with a turn of one notch; the inner box must move one
    // increment and the outer one stay at 0.
    EXPECT_TRUE(box->DoMouseWheel(0, -120, win::POINT{50, 50}));
    EXPECT_EQ(inner->VertScrollBar()->Position(), inner->VertScrollBar()->Increment());
    EXPECT_EQ(box->VertScrollBar()->Position(), 0);
}

// A scroll made by the program gives the same pair of news as one by the wheel.
TEST_F(ScrollBoxTest, ScrollByTellsBeforeAndAfterOnce) {
    box->ScrollBy(0, -16);
    EXPECT_EQ(befores, 1);
    EXPECT_EQ(afters, 1);
}

TEST_F(ScrollBoxTest, BackgroundOffsetsGrowByTheInset) {
    box->SetBorderWidth(3);
    Process();
    // The border width of 3 set above plus 2 that the box keeps besides it.
    EXPECT_EQ(box->Inset(), 5);
    TmvBGInfo info;
    SendAMessage(box->Handle(), SKC_GETBGINFO, reinterpret_cast<win::LPARAM>(&info));
    // The offsets are compared only when the box answers with a cached background.
    if (info.AnswerKind == btCache) {
        TmvBGInfo plain;
        // Works out the box's background without the message, as a baseline: the answer must lie 5
        // further along both axes, the whole inset.
        InitBGInfo(box->SkinData(), plain, 0, nullptr);
        EXPECT_EQ(info.Offset.x, plain.Offset.x + 5);
        EXPECT_EQ(info.Offset.y, plain.Offset.y + 5);
    }
}

TEST_F(ScrollBoxTest, ComesFromFormDescriptions) {
    const std::string text =
        "object Form1: TForm\n  object B: TsScrollBox\n    Left = 4\n    Top = 4\n    Width = 120\n"
        "    Height = 90\n    AutoMouseWheel = True\n  end\nend\n";
    // The description is read into this form, which then owns the box it creates.
    fw::TForm loaded(nullptr);
    fw::ReadComponentFromText(&loaded, text, "box.form");
    auto* b = dynamic_cast<TsScrollBox*>(loaded.FindComponent("B"));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->AutoMouseWheel());
    // The text names no skin section, so this value comes from the box itself.
    EXPECT_EQ(b->SkinData()->SkinSection(), "PANEL_LOW");  // the default of its type
}

}  // namespace
}  // namespace qorvel::test
