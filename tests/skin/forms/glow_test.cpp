// Glows: the window laid around a glowing rectangle (whole or partly hidden), indexes that keep
// their meaning, no glow for a rectangle with nothing visible, and clicks that fall through.
#include "skin/forms/glow.h"
#include "skin/library.h"

#include <gtest/gtest.h>

#include "framework/vcl/forms.h"
#include "platform/win/winuser.h"
#include "tests/skin/core/skin_state_fixture.h"
#include "tests/support/win_support.h"

namespace qorvel::test {
namespace {

using namespace skin;

// Shows glows through ShowGlow and checks what comes of it: the window's place, its styles, the
// index handed back, the messages the window gets and its answer to a hit test. The fixture gives
// the manager one BUTTON section and one glow mask, which the tests' successful calls draw on.
// ShowGlow returns an index into GlowList, and the tests reach the glow's window through that
// entry, so they check the index before using it. The list outlives a single ShowGlow and HideGlow
// pair, so indexes grow within a test.
class GlowTest : public SkinStateTest {
protected:
    void SetUp() override {
        SkinStateTest::SetUp();
        SetSections({Section("BUTTON", 0x00C0C0C0)});
        manager->Masks.resize(1);
        TsMaskData& m = manager->Masks[0];
        m.SectionName = "BUTTON";
        // The tests ask for "GLOW" and are answered from this entry, the only mask there is;
        // "NOSUCH" finds nothing.
        m.KeyName = "GLOW0";
        m.WL = m.WT = m.WR = m.WB = 12;
        m.ImageCount = 1;
    }
    void TearDown() override {
        ResetLibraryState();
        Pump();
        SkinStateTest::TearDown();
    }
    static win::RECT WindowRectOf(int index) {
        win::RECT r{};
        // at() throws for an index outside the list, -1 included, since the cast turns it into a
        // huge number. A hidden glow leaves a null entry, for which the rectangle stays all zero.
        const TmvGlowEffect* g = GlowList().at(static_cast<std::size_t>(index)).get();
        if (g != nullptr && g->GlowWindow != nullptr) win::GetWindowRect(g->GlowWindow->Handle(), &r);
        return r;
    }
};

TEST_F(GlowTest, WindowLiesAroundTheVisiblePartOfTheRectangle) {
    const win::RECT r1{200, 150, 300, 180};  // 100 x 30, glow borders 12, margin 4
    struct Row {
        const char* what;
        win::RECT r2;
        win::RECT expected;  // screen rectangle of the glow window
    };
    // r2 holds the edges of the visible part, counted from r1's corner. A visible side reaches 12
    // - 4 = 8 pixels outside r1, so left is 200 - 8 = 192; a hidden side stops at the cut, so with
    // 20 pixels hidden left is 200 + 20 = 220.
    for (const Row& r : {Row{"all visible", {0, 0, 100, 30}, {192, 142, 308, 188}},
                         Row{"left 20 pixels hidden", {20, 0, 100, 30}, {220, 142, 308, 188}},
                         Row{"right 30 pixels hidden", {0, 0, 70, 30}, {192, 142, 270, 188}},
                         Row{"top 10 pixels hidden", {0, 10, 100, 30}, {192, 160, 308, 188}}}) {
        SCOPED_TRACE(r.what);
        const int i = ShowGlow(r1, r.r2, "BUTTON", "GLOW", 4, 255, nullptr, manager);
        ASSERT_GE(i, 0);
        const win::RECT w = WindowRectOf(i);
        EXPECT_EQ(w.left, r.expected.left);
        EXPECT_EQ(w.top, r.expected.top);
        EXPECT_EQ(w.right, r.expected.right);
        EXPECT_EQ(w.bottom, r.expected.bottom);
        const win::HWND h = GlowList()[static_cast<std::size_t>(i)]->GlowWindow->Handle();
        // The mask keeps other style bits out of the comparison; all of the bits in it must be
        // set.
        EXPECT_EQ(static_cast<win::DWORD>(win::GetWindowLong(h, win::GWL_EXSTYLE)) & 0x080800A0u,
                  0x080800A0u);
        EXPECT_TRUE(win::IsWindowVisible(h));
        HideGlow(i);
    }
}

TEST_F(GlowTest, IndexesKeepTheirMeaningAndMissingGlowsAreMinusOne) {
    const win::RECT r1{10, 10, 110, 40}, all{0, 0, 100, 30};
    const int a = ShowGlow(r1, all, "BUTTON", "GLOW", 4, 255, nullptr, manager);
    const int b = ShowGlow(r1, all, "BUTTON", "GLOW", 4, 100, nullptr, manager);
    // Index 0 needs a list that starts empty, because even hidden glows keep their slots.
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    HideGlow(a);
    EXPECT_EQ(GlowList()[0], nullptr);
    ASSERT_NE(GlowList()[1], nullptr);
    EXPECT_NE(GlowList()[1]->GlowWindow, nullptr);
    // Hiding a glow twice, or with an index below or past the list, must do nothing.
    HideGlow(a);
    HideGlow(-1);
    HideGlow(99);
    EXPECT_EQ(ShowGlow(r1, all, "BUTTON", "GLOW", 4, 255, nullptr, manager), 2) << "slots are never reused";

    EXPECT_EQ(ShowGlow(r1, all, "BUTTON", "NOSUCH", 4, 255, nullptr, manager), -1);
    // Nothing of the rectangle visible: no glow, no slot.
    const std::size_t before = GlowList().size();
    // Zero width here (100 to 100) and zero height in the next call (30 to 30) each count as
    // nothing visible.
    EXPECT_EQ(ShowGlow(r1, win::RECT{100, 0, 100, 30}, "BUTTON", "GLOW", 4, 255, nullptr, manager), -1);
    EXPECT_EQ(ShowGlow(r1, win::RECT{0, 30, 100, 30}, "BUTTON", "GLOW", 4, 255, nullptr, manager), -1);
    EXPECT_EQ(GlowList().size(), before);
    // Unlike HideGlow, this drops the slots too, including the two glows still shown.
    ClearGlows();
    EXPECT_TRUE(GlowList().empty());
}

// A glow window shows the picture it was given, whether made for it, kept on a spare window or
// given anew to a spare window: painting it again would draw nowhere, so no paint is asked.
TEST_F(GlowTest, AShownGlowIsNotPaintedAgain) {
    const win::RECT all{0, 0, 100, 30};
    struct Row {
        const char* what;
        win::RECT r1;
    };
    // The order of the rows matters: the second and third rely on the window left over from the
    // row before. The first two rectangles are both 100 x 30, the third is 80 x 50.
    for (const Row& r : {Row{"a new window", {200, 150, 300, 180}},
                         Row{"a kept window with its picture, placed elsewhere", {10, 10, 110, 40}},
                         Row{"a kept window given a picture of another size", {10, 10, 90, 60}}}) {
        SCOPED_TRACE(r.what);
        const int i = ShowGlow(r.r1, all, "BUTTON", "GLOW", 4, 255, nullptr, manager);
        ASSERT_GE(i, 0);
        const win::HWND h = GlowList()[static_cast<std::size_t>(i)]->GlowWindow->Handle();
        ASSERT_TRUE(win::IsWindowVisible(h));
        MessageSpy spy;
        // Watching starts before the queue is pumped, so a paint still pending from ShowGlow would
        // be counted.
        spy.Watch(h);
        Pump();
        EXPECT_EQ(spy.Count(h, win::WM_PAINT), 0);
        EXPECT_EQ(spy.Count(h, win::WM_NCPAINT), 0);
        EXPECT_EQ(spy.Count(h, win::WM_ERASEBKGND), 0);
        HideGlow(i);
        Pump();
    }
}

// A control that counts its presses.
class PressCounter : public fw::TWinControl {
    FW_CLASS(PressCounter, fw::TWinControl)
public:
    using fw::TWinControl::TWinControl;
    void WndProc(fw::TMessage& m) override {
        if (m.Msg == win::WM_LBUTTONDOWN) ++presses;
        fw::TWinControl::WndProc(m);
    }
    int presses = 0;
};

TEST_F(GlowTest, AClickOnTheGlowReachesTheControlBelow) {
    form->SetBorderStyle(fw::bsNone);
    form->SetBounds(100, 100, 300, 200);
    auto* c = new PressCounter(form);
    c->SetParent(form);
    c->SetBounds(50, 50, 100, 30);
    form->Show();
    Pump();
    win::RECT r1{};
    win::GetWindowRect(c->Handle(), &r1);
    const int i = ShowGlow(r1, win::RECT{0, 0, 100, 30}, "BUTTON", "GLOW", 4, 255, form->Handle(), manager);
    ASSERT_GE(i, 0);
    const win::HWND glow = GlowList()[static_cast<std::size_t>(i)]->GlowWindow->Handle();
    // The 12 pixel border starts 8 pixels outside the control and so covers its first 4 pixels; an
    // offset of 2 lies on both.
    const win::POINT inside{r1.left + 2, r1.top + 2};  // under the glow's inner border
    // The hit test takes screen coordinates. HTTRANSPARENT makes the system try the windows below
    // in the same thread, which the real click then confirms.
    EXPECT_EQ(
        win::SendMessage(glow, win::WM_NCHITTEST, 0,
                         win::MAKELPARAM(static_cast<win::WORD>(inside.x), static_cast<win::WORD>(inside.y))),
        win::HTTRANSPARENT);
    Click(inside);
    EXPECT_EQ(c->presses, 1);
}

}  // namespace
}  // namespace qorvel::test
