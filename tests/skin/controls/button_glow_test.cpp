// A push button's hover glow in a skin whose buttons glow and fade (Daylight): shown around the
// button while the mouse is over it, and never left on the screen once the button leaves, hides,
// moves or goes, or the skin goes off, comes back or changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "platform/win/winuser.h"
#include "skin/controls/skinned_button.h"
#include "skin/core/messages.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/glow.h"
#include "skin/forms/skin_provider.h"
#include "tests/skin/controls/diagnostic_form_fixture.h"
#include "tests/skin/controls/glow_windows.h"

namespace qorvel::test {
namespace {

using namespace skin;

using qorvel::test::glow_windows::ShownGlowWindows;

bool Surrounds(const win::RECT& outer, const win::RECT& inner) {
    return outer.left < inner.left && outer.top < inner.top && outer.right > inner.right &&
           outer.bottom > inner.bottom;
}

class ButtonGlowTest : public DiagnosticFormTest {
protected:
    std::string SkinName() const override { return "Daylight"; }
    win::SIZE FormSize() const override { return win::SIZE{420, 300}; }
    void Populate() override { Process(); }
    void TearDown() override {
        ResetLibraryState();
        DiagnosticFormTest::TearDown();
    }
    TsButton* Add(int x, int y) {
        auto* b = new TsButton(form);
        b->SetCaption("Apply");
        b->SetBounds(x, y, 100, 30);
        b->SetParent(form);
        Process();
        return b;
    }
    static win::RECT ScreenRect(fw::TWinControl* c) {
        win::RECT r{};
        win::GetWindowRect(c->Handle(), &r);
        return r;
    }
    void Hover(fw::TWinControl* c) {
        MoveMouse(ClientPoint(c->Handle(), 50, 15));
        Settle();
    }
    void Away() {
        MoveMouse(ClientPoint(form->Handle(), 380, 240));
        Settle();
    }
    // Every fade run to its end.
    void Settle() {
        clock.Advance(500);
        Process();
    }
};

TEST_F(ButtonGlowTest, HoverShowsOneGlowAroundTheButtonAgainAtEachHover) {
    TsButton* a = Add(20, 20);
    TsButton* b = Add(20, 120);
    ASSERT_TRUE(a->SkinData()->Skinned());
    for (int round = 0; round < 2; ++round) {
        for (TsButton* button : {a, b, a}) {
            Hover(button);
            const std::vector<win::RECT> glows = ShownGlowWindows();
            ASSERT_EQ(glows.size(), 1u) << "round " << round;
            EXPECT_TRUE(Surrounds(glows[0], ScreenRect(button))) << "round " << round;
            EXPECT_GE(button->SkinData()->GlowHandle, 0);
        }
        Away();
        EXPECT_TRUE(ShownGlowWindows().empty()) << "round " << round;
    }
}

// The skin's images put in another order and announced between two hovers: the next glow shows
// the button's glow image where it lies now, not where it lay for the glow before.
TEST_F(ButtonGlowTest, AGlowShowsTheGlowImageOfTheImagesAnnounced) {
    TsButton* button = Add(20, 20);
    TsSkinArrays* skin = SkinOf(manager.get());
    // The glow image the button's glow shows, checked to be the section's "GLOW0".
    auto shownImage = [&]() -> int {
        Away();
        Hover(button);
        EXPECT_EQ(ShownGlowWindows().size(), 1u);
        const int handle = button->SkinData()->GlowHandle;
        if (handle < 0) return -1;
        const int mask = GlowList()[static_cast<std::size_t>(handle)]->GlowMask;
        if (!skin->IsValidImgIndex(mask)) return -1;
        EXPECT_EQ(skin->MaskAt(mask)->KeyName, "GLOW0");
        EXPECT_EQ(skin->MaskAt(mask)->SectionName, button->SkinData()->SkinSection());
        return mask;
    };
    const int first = shownImage();
    ASSERT_GE(first, 1);
    const auto at = skin->Masks.begin() + first;
    std::iter_swap(at, at - 1);
    manager->SendNewSkin();
    Process();
    EXPECT_EQ(shownImage(), first - 1);
}

// What happens to a hovered button (null once it is freed).
TEST_F(ButtonGlowTest, NoGlowStaysWhenTheButtonOrTheSkinChanges) {
    struct Closer {
        TsButton** button = nullptr;
        void Click(fw::TObject*) {
            delete *button;
            *button = nullptr;
        }
    } closer;
    struct Case {
        const char* what;
        std::function<void(TsButton*&)> change;
    };
    const Case cases[] = {
        {"mouse leaves", [this](TsButton*&) { Away(); }},
        {"button hidden", [](TsButton*& b) { b->SetVisible(false); }},
        {"form hidden", [this](TsButton*&) { form->Hide(); }},
        {"button moved", [](TsButton*& b) { b->SetBounds(b->Left() + 40, b->Top(), 100, 30); }},
        {"button resized", [](TsButton*& b) { b->SetBounds(b->Left(), b->Top(), 140, 40); }},
        {"button disabled", [](TsButton*& b) { b->SetEnabled(false); }},
        {"button freed",
         [](TsButton*& b) {
             delete b;
             b = nullptr;
         }},
        {"button freed in its own click",
         [&closer](TsButton*& b) {
             closer.button = &b;
             b->OnClick = fw::TNotifyEvent(&closer, &Closer::Click);
             Click(ClientPoint(b->Handle(), 50, 15));
         }},
        {"skin off", [this](TsButton*&) { manager->SetActive(false); }},
        {"skin off and on again",
         [this](TsButton*&) {
             manager->SetActive(false);
             manager->SetActive(true);
         }},
        {"skin changed", [this](TsButton*&) { manager->SetSkinName("Nightfall"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager->SetSkinName("Daylight");
        manager->SetActive(true);
        form->Show();
        Away();
        TsButton* button = Add(20, 20);
        TsButton* other = Add(20, 120);
        Hover(button);
        ASSERT_EQ(ShownGlowWindows().size(), 1u);

        c.change(button);
        Settle();
        EXPECT_TRUE(ShownGlowWindows().empty()) << "a glow stays on the screen";
        if (button != nullptr) {
            EXPECT_EQ(button->SkinData()->GlowHandle, -1);
        }

        // The glow of another button is its own: nothing the first one held takes it away.
        form->Show();
        Process();
        if (manager->Active()) {
            Hover(other);
            ASSERT_EQ(ShownGlowWindows().size(), 1u);
            if (button != nullptr) {
                button->SetVisible(true);
                button->SetBounds(button->Left(), 60, button->Width(), button->Height());
                Process();
            }
            const std::vector<win::RECT> glows = ShownGlowWindows();
            ASSERT_EQ(glows.size(), 1u) << "the other button's glow went";
            EXPECT_TRUE(Surrounds(glows[0], ScreenRect(other)));
        }
        delete button;
        delete other;
        Process();
    }
}

// A form the program moves, with the pointer still over its button, takes the button's glow along:
// the glow surrounds the button where it lies now, not where it lay; with a skin provider and
// without one (nothing else of the library hears of such a form's moves).
TEST_F(ButtonGlowTest, GlowFollowsAFormTheProgramMoves) {
    for (const bool provided : {true, false}) {
        SCOPED_TRACE(provided ? "with a provider" : "without a provider");
        auto* provider = provided ? new TsSkinProvider(form) : nullptr;
        Process();
        TsButton* button = Add(20, 20);
        const win::WNDPROC own = win::GetWindowProc(form->Handle());
        Hover(button);
        std::vector<win::RECT> glows = ShownGlowWindows();
        ASSERT_EQ(glows.size(), 1u);
        const win::RECT before = glows[0];
        ASSERT_TRUE(Surrounds(before, ScreenRect(button)));
        struct Move {
            int dx, dy;
        };
        for (const Move& m : {Move{17, 9}, Move{-30, -4}}) {
            form->SetBounds(form->Left() + m.dx, form->Top() + m.dy, form->Width(), form->Height());
            Process();
            glows = ShownGlowWindows();
            ASSERT_EQ(glows.size(), 1u);
            EXPECT_TRUE(Surrounds(glows[0], ScreenRect(button)));
        }
        EXPECT_EQ(glows[0].left - before.left, 17 - 30);
        EXPECT_EQ(glows[0].top - before.top, 9 - 4);
        // Once the glow is gone, the form's procedure is its own again.
        Away();
        EXPECT_TRUE(ShownGlowWindows().empty());
        EXPECT_TRUE(win::GetWindowProc(form->Handle()) == own);
        delete button;
        delete provider;
        Process();
    }
}

}  // namespace
}  // namespace qorvel::test
