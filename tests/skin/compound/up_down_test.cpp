// The skinned up-down on the diagnostic skin: its two buttons from the scroll-button sections with
// their arrow glyphs, hover and press by injected input, the button at its limit dimmed and inert,
// the section ButtonSkin names, repeating while held on the test clock, and the platform's painting
// while no skin is active.
#include <gtest/gtest.h>

#include <memory>

#include "framework/rtl/formstream.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "skin/compound/up_down.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "tests/skin/library_state_test.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr int kButtonSection = 16;  // BUTTON
constexpr int kW = 20, kH = 40;

class SkinnedUpDownTest : public SkinLibraryTest {
protected:
    void SetUp() override {
        SkinLibraryTest::SetUp();
        MessagesStartup();
        RegisterUpDown();
        manager = diag::LoadDiagnostic();
        ASSERT_EQ(DefaultManager, manager.get());
        form = new fw::TForm(fw::Application);
        form->SetBounds(40, 40, 300, 200);
        form->Show();
        ud = new TsUpDown(form);
        ud->SetBounds(50, 30, kW, kH);
        ud->SetParent(form);
        Process();
    }
    void TearDown() override {
        delete form;
        Process();
        manager.reset();
        MessagesShutdown();
        SkinLibraryTest::TearDown();
    }
    void Redraw() {
        win::RedrawWindow(ud->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
        Process();
    }
    DiagPixel At(int x, int y) { return Decode(ClientPixel(ud->Handle(), x, y)); }
    win::POINT Screen(int x, int y) { return ClientPoint(ud->Handle(), x, y); }
    // The top edge of the first and of the second button (vertical: top and bottom halves).
    DiagPixel First() { return At(10, 2); }
    DiagPixel Second() {
        return ud->Orientation() == fw::udVertical ? At(10, kH / 2 + 2) : At(kH / 2 + 10, 2);
    }

    std::unique_ptr<TsSkinManager> manager;
    fw::TForm* form = nullptr;
    TsUpDown* ud = nullptr;
};

// Both buttons come from their scroll-button sections with the arrow glyph in the middle; hovering a
// button makes it hot and pressing it pressed.
TEST_F(SkinnedUpDownTest, ButtonsFollowHoverAndPress) {
    ud->SetPosition(50);
    Redraw();
    EXPECT_EQ(First(), Diag(kBtnTop, 0, diag::T, diag::BordersMask));
    EXPECT_EQ(Second(), Diag(kBtnBottom, 0, diag::T, diag::BordersMask));
    const DiagPixel glyph = At(kW / 2, kH / 4);
    EXPECT_EQ(glyph.section, kBtnTop);
    EXPECT_EQ(glyph.key, diag::GlyphMask);
    MoveMouse(Screen(10, 30));
    EXPECT_EQ(ud->DrawingState(), dsNextUp);
    EXPECT_EQ(Second(), Diag(kBtnBottom, 1, diag::T, diag::BordersMask));
    EXPECT_EQ(First().state, 0);
    MouseDown(Screen(10, 30));
    EXPECT_TRUE(ud->Pressed());
    EXPECT_EQ(ud->DrawingState(), dsNextDown);
    EXPECT_EQ(Second(), Diag(kBtnBottom, 2, diag::T, diag::BordersMask));
    EXPECT_EQ(ud->Position(), 49);
    MouseUp(Screen(10, 30));
    EXPECT_FALSE(ud->Pressed());
    EXPECT_EQ(ud->DrawingState(), dsNextUp);
    MoveMouse(Screen(10, 5));
    EXPECT_EQ(ud->DrawingState(), dsPrevUp);
    EXPECT_EQ(First(), Diag(kBtnTop, 1, diag::T, diag::BordersMask));
}

// A button whose limit is reached is dimmed, never turns hot and never looks pressed; the other one
// behaves as usual. Vertical: the top button's limit is Max; horizontal: the left button's is Min.
TEST_F(SkinnedUpDownTest, ButtonAtItsLimitIsDimmedAndInert) {
    struct Case {
        fw::TUDOrientation orientation;
        int position;
        int limited, free;  // sections of the dimmed and the normal button
    } cases[] = {
        {fw::udVertical, 100, kBtnTop, kBtnBottom},
        {fw::udHorizontal, 0, kBtnLeft, kBtnRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        ud->SetOrientation(c.orientation);
        ud->SetBounds(50, 30, c.orientation == fw::udVertical ? kW : kH,
                      c.orientation == fw::udVertical ? kH : kW);
        ud->SetPosition(c.position);
        MoveMouse(ClientPoint(form->Handle(), 250, 150));
        Process();
        Redraw();
        const DiagPixel dimmed = First();
        EXPECT_NE(dimmed, Diag(c.limited, 0, diag::T, diag::BordersMask));  // mixed with the background
        EXPECT_EQ(Second(), Diag(c.free, 0, diag::T, diag::BordersMask));
        MoveMouse(Screen(10, 5));
        EXPECT_EQ(ud->DrawingState(), dsDefault);
        MouseDown(Screen(10, 5));
        EXPECT_EQ(ud->DrawingState(), dsDefault);
        EXPECT_EQ(ud->Position(), c.position);
        MouseUp(Screen(10, 5));
        EXPECT_EQ(First(), dimmed);
        ud->SetShowInaccessibility(false);
        Process();
        EXPECT_EQ(First().section, c.limited);  // shown normally again
        MoveMouse(Screen(10, 5));
        EXPECT_EQ(ud->DrawingState(), dsPrevUp);
        ud->SetShowInaccessibility(true);
    }
}

// Held down, a button repeats after 400 ms and then every 100 ms, and stops when let go.
TEST_F(SkinnedUpDownTest, HeldButtonRepeatsOnTheClock) {
    ud->SetPosition(10);
    MoveMouse(Screen(10, 5));
    MouseDown(Screen(10, 5));
    EXPECT_EQ(ud->Position(), 11);
    struct Step {
        int ms, position;
    } steps[] = {{399, 11}, {1, 12}, {99, 12}, {1, 13}, {250, 15}};
    for (const Step& s : steps) {
        clock.Advance(static_cast<std::uint64_t>(s.ms));
        Process();
        EXPECT_EQ(ud->Position(), s.position) << s.ms;
    }
    MouseUp(Screen(10, 5));
    clock.Advance(1000);
    Process();
    EXPECT_EQ(ud->Position(), 15);
    // Running into the limit while held dims the button.
    ud->SetPosition(98);
    MouseDown(Screen(10, 5));
    clock.Advance(400);
    Process();
    EXPECT_EQ(ud->Position(), 100);
    MouseUp(Screen(10, 5));
    Redraw();
    EXPECT_NE(First(), Diag(kBtnTop, 1, diag::T, diag::BordersMask));
    EXPECT_NE(First(), Diag(kBtnTop, 0, diag::T, diag::BordersMask));
}

// ButtonSkin paints both buttons with the named section (the arrows stay the scroll buttons'); an
// unknown name falls back to the scroll buttons; without an active skin the platform paints.
TEST_F(SkinnedUpDownTest, ButtonSkinAndPlatformPainting) {
    ud->SetPosition(50);
    ud->SetSkinSection("BUTTON");
    Redraw();
    EXPECT_EQ(First().section, kButtonSection);
    EXPECT_EQ(Second().section, kButtonSection);
    EXPECT_EQ(At(kW / 2, kH / 4).section, kBtnTop);
    ud->SetSkinSection("NO SUCH SECTION");
    Redraw();
    EXPECT_EQ(First().section, kBtnTop);
    manager->SetActive(false);
    Process();
    Redraw();
    EXPECT_NE(First().section, kBtnTop);
    EXPECT_NE(First().section, kButtonSection);
}

TEST_F(SkinnedUpDownTest, FormDescriptionRoundTrips) {
    const std::string text =
        "object Form1: TForm\n"
        "  object UpDown1: TsUpDown\n"
        "    Max = 20\n"
        "    Position = 5\n"
        "    ButtonSkin = 'BUTTON'\n"
        "    DisabledKind = [dkGrayed]\n"
        "    ShowInaccessibility = False\n"
        "  end\n"
        "end\n";
    fw::TForm first(nullptr);
    fw::ReadComponentFromText(&first, text, "updown.form");
    auto* u = dynamic_cast<TsUpDown*>(first.FindComponent("UpDown1"));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->ButtonSkin(), "BUTTON");
    EXPECT_EQ(u->DisabledKind(), static_cast<TsDisabledKind>(dkGrayed));
    EXPECT_FALSE(u->ShowInaccessibility());
    EXPECT_EQ(u->Max(), 20);
    const std::string written = fw::WriteComponentToText(&first);
    EXPECT_NE(written.find("ShowInaccessibility = False"), std::string::npos) << written;
    EXPECT_NE(written.find("DisabledKind = [dkGrayed]"), std::string::npos) << written;
}

}  // namespace
}  // namespace qorvel::test
