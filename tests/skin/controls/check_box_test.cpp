// The skinned check box and radio button on the diagnostic skin: the box images of the skin's
// GLOBALINFO section by check state and by hover and press, user glyph strips, toggling by mouse
// and space key, read-only, radio groups, the check state handed back when the skin goes, and
// form descriptions.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/rtl/formstream.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"
#include "platform/controls/button.h"
#include "skin/controls/check_box.h"
#include "skin/controls/glyph_routines.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "tests/skin/library_state_test.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

// Keys of the GLOBALINFO images in the diagnostic skin.
constexpr int kBoxChecked = 22, kBoxUnchecked = 23, kBoxGrayed = 24, kRadioChecked = 25, kRadioUnchecked = 26;
// The box offsets below follow from these sizes: (24 - 16) / 2 leaves 4 rows above the box, so the
// probed point is column 10, row 12. A control of another height would move the box away from that
// row.
constexpr int kBoxW = 120, kBoxH = 24;  // the controls' size
// The box (16 x 16) sits Margin (2) from the left, centred vertically; a point inside it that is
// not its transparent bottom-right pixel.
constexpr int kBoxX = 2 + 8, kBoxY = (kBoxH - 16) / 2 + 8;

// Colours equal up to the rounding of an opaque alpha copy (one step per channel).
bool NearColour(win::COLORREF got, fw::TColor want) {
    // The three colour bytes are compared one at a time, so a step in one channel cannot carry
    // into the next. 0xBF against 0xC0 passes, 0xBE against 0xC0 fails, and the top byte is
    // ignored.
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
        if (a - b > 1 || b - a > 1) return false;
    }
    return true;
}

// Holds the skin manager and one visible form for each test. The form owns the controls made by
// Add, so those a test does not delete itself go with the form in TearDown.
class SkinnedCheckTest : public SkinLibraryTest {
protected:
    // The skin is loaded before the form exists. If one of the assertions here fails, the test
    // body is skipped but TearDown still runs; form is then still null, and deleting it does
    // nothing.
    void SetUp() override {
        SkinLibraryTest::SetUp();
        MessagesStartup();
        ThirdPartyStartup();
        manager = diag::LoadDiagnostic();
        ASSERT_EQ(DefaultManager, manager.get());
        // Fading is switched off for both control sections, because the tests read a pixel right
        // after a mouse move or press. In the middle of a fade that pixel could be a mix of two
        // images and match neither.
        for (const char* name : {"CHECKBOX", "RADIOBUTTON"}) {
            const int index = manager->GetSkinIndex(name);
            ASSERT_GE(index, 0);
            manager->Sections[static_cast<std::size_t>(index)].FadingEnabled = false;
        }
        form = new fw::TForm(fw::Application);
        form->SetBounds(40, 40, 400, 300);
        form->Show();
        Process();
    }
    // The form goes first, with its controls, while the manager they are skinned by still exists.
    // The manager goes next, and only then are the modules started in SetUp shut down, in reverse
    // order.
    void TearDown() override {
        delete form;
        Process();
        manager.reset();
        ThirdPartyShutdown();
        MessagesShutdown();
        SkinLibraryTest::TearDown();
    }
    template <class T>
    T* Add(int x, int y, fw::TWinControl* parent = nullptr) {
        auto* c = new T(form);
        // Without this the control could take the size of its box, 20 x 18 for an empty caption,
        // and kBoxY would no longer be right for it.
        c->SetAutoSize(false);
        c->SetCaption("");
        c->SetBounds(x, y, kBoxW, kBoxH);
        c->SetParent(parent != nullptr ? parent : form);
        // Lets the new window handle its messages and paint before a test reads its pixels.
        Process();
        return c;
    }
    // Box and BoxPoint use the same offsets, so the pixel that is read is also the point that is
    // hovered or pressed.
    static DiagPixel Box(fw::TWinControl* c) { return Decode(WindowPixel(c->Handle(), kBoxX, kBoxY)); }
    static win::POINT BoxPoint(fw::TWinControl* c) { return ClientPoint(c->Handle(), kBoxX, kBoxY); }
    // This point lies beyond the right and bottom edges of the controls the tests place, so none
    // of them stays hovered.
    void Away() { MoveMouse(ClientPoint(form->Handle(), 390, 290)); }

    std::unique_ptr<TsSkinManager> manager;
    fw::TForm* form = nullptr;
};

// In the expected values the second argument of Diag is the drawn state (0 normal, 1 hovered, 2
// pressed) and the last one is the image key. Each pass uses a new box, so no hover or press
// carries over from the box before.
TEST_F(SkinnedCheckTest, CheckBoxShowsTheSkinsBoxImageOfStateAndHoverAndPress) {
    struct Case {
        fw::TCheckBoxState state;
        int key;
    } states[] = {{fw::cbUnchecked, kBoxUnchecked}, {fw::cbChecked, kBoxChecked}, {fw::cbGrayed, kBoxGrayed}};
    for (const Case& c : states) {
        SCOPED_TRACE(c.key);
        auto* box = Add<TsCheckBox>(20, 20);
        box->SetAllowGrayed(true);
        box->SetState(c.state);
        Process();
        // Stops here if the skin is not applied, since the image comparisons below would then say
        // nothing about the skin.
        ASSERT_TRUE(box->SkinData()->Skinned());
        EXPECT_EQ(Box(box), Diag(kGlobalInfo, 0, diag::Whole, c.key));
        MoveMouse(BoxPoint(box));
        EXPECT_EQ(Box(box), Diag(kGlobalInfo, 1, diag::Whole, c.key));
        // Pressed and held: the pressed frame, the state unchanged until the release.
        MouseDown(BoxPoint(box));
        EXPECT_EQ(Box(box), Diag(kGlobalInfo, 2, diag::Whole, c.key));
        // A toggle on the press instead of the release would show here: with the grayed state
        // allowed, an unchecked box would already read cbGrayed.
        EXPECT_EQ(box->State(), c.state);
        Away();
        delete box;
        Process();
    }
    // Disabled: the box is dimmed, no longer the plain image.
    auto* off = Add<TsCheckBox>(20, 20);
    off->SetEnabled(false);
    Process();
    EXPECT_NE(Box(off), Diag(kGlobalInfo, 0, diag::Whole, kBoxUnchecked));
}

// A box that left its paint out while its parent was being updated paints once the parent has
// painted (the parent's own paint does not reach into the box).
TEST_F(SkinnedCheckTest, BoxLeftOutOfAPaintPaintsAfterItsParent) {
    auto* box = Add<TsCheckBox>(20, 20);
    // Proves that the box paints normally first, so the missing paint further down is due to the
    // updating mark.
    ASSERT_EQ(Box(box).key, kBoxUnchecked);
    // Marks only the box as being updated. The test sends no command to take the mark back, so the
    // later paint has to come about through the parent's.
    win::SendMessage(box->Handle(), SM_MORVANTCMD, MakeSkinCommand(SKC_SETUPDATING, 1), 0);
    win::HDC dc = win::GetDC(box->Handle());
    const win::RECT all{0, 0, kBoxW, kBoxH};
    // White, drawn straight onto the window, serves as a marker: it stays until the box paints
    // over it.
    win::FillRect(dc, &all, static_cast<win::HBRUSH>(win::GetStockObject(win::WHITE_BRUSH)));
    win::ReleaseDC(box->Handle(), dc);
    win::InvalidateRect(box->Handle(), nullptr, win::FALSE);
    Process();
    ASSERT_EQ(WindowPixel(box->Handle(), kBoxX, kBoxY), win::RGB(255, 255, 255));  // left out
    // RDW_NOCHILDREN keeps the box itself out of the invalidated area. If its image comes back,
    // the parent's paint must have led to it, not a paint request of the system for the box.
    win::RedrawWindow(form->Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_NOCHILDREN);
    Process();
    EXPECT_EQ(Box(box).key, kBoxUnchecked);
}

TEST_F(SkinnedCheckTest, ClicksAndTheSpaceKeyToggleTheCheckBox) {
    struct Case {
        bool allowGrayed;
        bool useKeys;
        std::vector<fw::TCheckBoxState> states;  // after each toggle
    } cases[] = {
        {false, false, {fw::cbChecked, fw::cbUnchecked, fw::cbChecked}},
        {true, false, {fw::cbGrayed, fw::cbChecked, fw::cbUnchecked}},
        {false, true, {fw::cbChecked, fw::cbUnchecked}},
    };
    // A new box starts unchecked. Without the grayed state it alternates between checked and
    // unchecked; with it the cycle is unchecked, grayed, checked, unchecked.
    for (const Case& c : cases) {
        auto* box = Add<TsCheckBox>(20, 20);
        box->SetAllowGrayed(c.allowGrayed);
        int clicks = 0;
        struct Counter {
            int* n;
            void Click(fw::TObject*) { ++*n; }
        } counter{&clicks};
        // The handler keeps the address of counter, a local of this pass, so the box must be
        // deleted before the pass ends.
        box->OnClick = fw::TNotifyEvent(&counter, &Counter::Click);
        std::vector<fw::TCheckBoxState> got;
        for (std::size_t i = 0; i < c.states.size(); ++i) {
            if (c.useKeys) {
                // The key goes to the focused window, so the focus change has to be complete
                // before the key is pressed.
                box->SetFocus();
                Process();
                PressKey(win::VK_SPACE);
            } else {
                Click(BoxPoint(box));
            }
            got.push_back(box->State());
        }
        EXPECT_EQ(got, c.states) << "grayed " << c.allowGrayed << " keys " << c.useKeys;
        // Each toggle raises exactly one click event, whether it came from the mouse or the key.
        EXPECT_EQ(clicks, static_cast<int>(c.states.size()));
        // The look follows the state.
        const int key = box->State() == fw::cbChecked  ? kBoxChecked
                        : box->State() == fw::cbGrayed ? kBoxGrayed
                                                       : kBoxUnchecked;
        Away();
        form->SetFocus();
        Process();
        // Only the image key is compared, not the drawn state: a form given the focus may pass it
        // back to its control, which is then drawn hot.
        EXPECT_EQ(Box(box).key, key);
        delete box;
        Process();
    }
}

TEST_F(SkinnedCheckTest, ReadOnlyIgnoresClicksAndKeysAndDrawsNoHotImage) {
    auto* box = Add<TsCheckBox>(20, 20);
    box->SetReadOnly(true);
    MoveMouse(BoxPoint(box));
    // The mouse is over the box, yet state 0 is expected; the same holds below while the button is
    // down.
    EXPECT_EQ(Box(box), Diag(kGlobalInfo, 0, diag::Whole, kBoxUnchecked));
    MouseDown(BoxPoint(box));
    EXPECT_EQ(Box(box), Diag(kGlobalInfo, 0, diag::Whole, kBoxUnchecked));
    MouseUp(BoxPoint(box));
    box->SetFocus();
    Process();
    PressKey(win::VK_SPACE);
    EXPECT_EQ(box->State(), fw::cbUnchecked);
    // The focus has not moved since the ignored key press. That the same key now toggles the box
    // shows that the read-only flag held it back, not a key that never arrived.
    box->SetReadOnly(false);
    PressKey(win::VK_SPACE);
    EXPECT_EQ(box->State(), fw::cbChecked);
}

TEST_F(SkinnedCheckTest, UserGlyphStripGivesOneCellPerStateAndAWholeCellOtherwise) {
    // Cells: normal red, hot green, pressed blue (opaque, 32-bit).
    const fw::TColor cellColours[3] = {0x000000C0, 0x0000C000, 0x00C00000};
    struct Case {
        int width;
        int hoveredCell;  // the cell drawn while hovered
        int boxWidth;
    } cases[] = {{48, 1, 16}, {40, 0, 40}};
    // With a height of 16, a width of 48 divides into three square cells, so hovering shows the
    // second. A width of 40 does not divide evenly, so the whole strip is one 40-pixel image and
    // hovering leaves it unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        fw::TBitmap strip;
        strip.SetPixelFormat(fw::pf32bit);
        strip.SetSize(c.width, 16);
        for (int i = 0; i < 3; ++i) {
            strip.Canvas()->Brush()->SetColor(cellColours[i]);
            // Each fill runs to the right edge and the next one overpaints the rest. At width 40
            // this gives red for 0 to 15, green for 16 to 31 and blue for 32 to 39.
            strip.Canvas()->FillRect(win::RECT{i * 16, 0, c.width, 16});
        }
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < c.width; ++x) {
                // GDI fills leave the alpha byte at zero, which would make the strip fully
                // transparent when blended, so each pixel is set to opaque.
                auto* px = static_cast<std::uint32_t*>(strip.ScanLine(y)) + x;
                *px |= 0xFF000000u;
            }
        auto* box = Add<TsCheckBox>(20, 20);
        // strip is declared before the box and the box is deleted within the pass, so the bitmap
        // outlives the control that was given it.
        box->SetGlyphUnChecked(&strip);
        Process();
        const win::RECT r = box->CheckRect();
        EXPECT_EQ(r.right - r.left, c.boxWidth);
        EXPECT_EQ(r.bottom - r.top, 16);
        // Four pixels in from the corner lies in the red part for both widths, so a change of
        // colour there on hovering means that another cell is drawn.
        EXPECT_TRUE(NearColour(WindowPixel(box->Handle(), r.left + 4, r.top + 4), cellColours[0]));
        MoveMouse(ClientPoint(box->Handle(), r.left + 4, r.top + 4));
        EXPECT_TRUE(NearColour(WindowPixel(box->Handle(), r.left + 4, r.top + 4),
                               cellColours[static_cast<std::size_t>(c.hoveredCell)]));
        Away();
        delete box;
        Process();
    }
}

TEST_F(SkinnedCheckTest, RadioButtonsOfOneParentUncheckEachOther) {
    auto* a = Add<TsRadioButton>(20, 20);
    auto* b = Add<TsRadioButton>(20, 50);
    auto* panel = new fw::TGroupBox(form);
    panel->SetBounds(160, 10, 200, 100);
    panel->SetParent(form);
    auto* other = Add<TsRadioButton>(10, 10, panel);
    // Checked before the clicks on the form's own buttons, so that a group reaching across parents
    // would clear it and fail the check below.
    other->SetChecked(true);
    Process();

    Click(BoxPoint(a));
    EXPECT_TRUE(a->Checked());
    EXPECT_FALSE(b->Checked());
    Click(BoxPoint(b));
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(other->Checked());  // another parent, another group
    // A click on a checked button leaves it checked.
    Click(BoxPoint(b));
    EXPECT_TRUE(b->Checked());
    // The space key checks the focused one.
    a->SetFocus();
    Process();
    PressKey(win::VK_SPACE);
    EXPECT_TRUE(a->Checked());
    EXPECT_FALSE(b->Checked());
    Away();
    form->SetFocus();
    Process();
    // The mouse is away from both buttons, so the hot frame of a comes from the focus alone, while
    // b shows the normal one.
    EXPECT_EQ(Box(a), Diag(kGlobalInfo, 1, diag::Whole, kRadioChecked));  // focused: hot
    EXPECT_EQ(Box(b), Diag(kGlobalInfo, 0, diag::Whole, kRadioUnchecked));
    MoveMouse(BoxPoint(b));
    EXPECT_EQ(Box(b), Diag(kGlobalInfo, 1, diag::Whole, kRadioUnchecked));
}

TEST_F(SkinnedCheckTest, RadioButtonThatMayNotChangeStaysUnchecked) {
    struct Locked : TsRadioButton {
        using TsRadioButton::TsRadioButton;
        // Refuses every change of the check state while the mouse handling of the base class stays
        // in place.
        bool CanModify() override { return false; }
    };
    auto* r = Add<Locked>(20, 20);
    int ups = 0;
    struct Counter {
        int* n;
        void Up(fw::TObject*, fw::TMouseButton, fw::TShiftState, int, int) { ++*n; }
    } counter{&ups};
    r->OnMouseUp = fw::TMouseEvent(&counter, &Counter::Up);
    Click(BoxPoint(r));
    EXPECT_FALSE(r->Checked());
    // The release did reach the control, so it stayed unchecked because CanModify refused, not
    // because the click missed.
    EXPECT_EQ(ups, 1);
}

TEST_F(SkinnedCheckTest, WindowGetsTheCheckStateBackWhenTheSkinGoes) {
    auto* box = Add<TsCheckBox>(20, 20);
    auto* radio = Add<TsRadioButton>(20, 60);
    box->SetChecked(true);
    radio->SetChecked(true);
    Process();
    manager->SetActive(false);
    Process();
    EXPECT_FALSE(box->SkinData()->Skinned());
    // Asks the window itself rather than the State property: without the skin the platform draws
    // and toggles from the window's own check state.
    EXPECT_EQ(win::SendMessage(box->Handle(), win::BM_GETCHECK, 0, 0), win::BST_CHECKED);
    EXPECT_EQ(win::SendMessage(radio->Handle(), win::BM_GETCHECK, 0, 0), win::BST_CHECKED);
    // Unskinned, the platform's own toggling works.
    Click(ClientPoint(box->Handle(), 8, 12));
    // One click takes a checked box to unchecked. Had the click been handled twice, the box would
    // be checked again.
    EXPECT_EQ(box->State(), fw::cbUnchecked);
}

TEST_F(SkinnedCheckTest, AutoSizeFollowsBoxMarginAndCaption) {
    // Created directly, because Add turns automatic sizing off.
    auto* box = new TsCheckBox(form);
    box->SetParent(form);
    box->SetCaption("");
    Process();
    // Skinned without a caption: the 16 x 16 box and the margins.
    EXPECT_EQ(box->Width(), 16 + 2 * 2);
    EXPECT_EQ(box->Height(), 16 + 2);
    box->SetMargin(5);
    Process();
    EXPECT_EQ(box->Width(), 16 + 2 * 5);
    EXPECT_EQ(box->Height(), 16 + 2);  // the box is higher than twice the margin
    box->SetMargin(10);
    Process();
    // The height is the larger of the box and twice the margin, plus 2. Margin 5 gives max(16, 10)
    // + 2 = 18, and margin 10 gives max(16, 20) + 2 = 22.
    EXPECT_EQ(box->Height(), 2 * 10 + 2);
    box->SetWordWrap(true);
    // Turning word wrap on switches automatic sizing off.
    EXPECT_FALSE(box->AutoSize());
}

TEST_F(SkinnedCheckTest, FormDescriptionsRoundTripCheckBoxAndRadioButton) {
    // The values differ from what a new control has where that matters, such as a margin of 4
    // instead of 2, so a property the reader skipped would show up in the checks.
    const std::string text =
        "object Form1: TForm\n"
        "  Left = 10\n"
        "  Top = 10\n"
        "  Width = 300\n"
        "  Height = 200\n"
        "  object CheckBox1: TsCheckBox\n"
        "    Left = 8\n"
        "    Top = 8\n"
        "    Caption = 'Насос'\n"
        "    State = cbGrayed\n"
        "    AllowGrayed = True\n"
        "    Margin = 4\n"
        "    ReadOnly = True\n"
        "    TextIndent = 3\n"
        "    SkinData.SkinSection = 'RADIOBUTTON'\n"
        "  end\n"
        "  object RadioButton1: TsRadioButton\n"
        "    Left = 8\n"
        "    Top = 40\n"
        "    Caption = 'Бак 1'\n"
        "    Checked = True\n"
        "    ShowFocus = False\n"
        "    AnimatEvents = [aeMouseDown]\n"
        "  end\n"
        "end\n";
    fw::TForm first(nullptr);
    fw::ReadComponentFromText(&first, text, "checks.form");
    auto* box = dynamic_cast<TsCheckBox*>(first.FindComponent("CheckBox1"));
    auto* radio = dynamic_cast<TsRadioButton*>(first.FindComponent("RadioButton1"));
    // The cast gives null both for a missing component and for one of another class, so this
    // covers the name and the type.
    ASSERT_NE(box, nullptr);
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(box->State(), fw::cbGrayed);
    EXPECT_EQ(box->Margin(), 4);
    EXPECT_TRUE(box->ReadOnly());
    EXPECT_EQ(box->TextIndent(), 3);
    EXPECT_EQ(box->SkinData()->SkinSection(), "RADIOBUTTON");
    EXPECT_TRUE(radio->Checked());
    EXPECT_FALSE(radio->ShowFocus());
    EXPECT_EQ(radio->AnimatEvents(), AnimatEventBit(aeMouseDown));
    const std::string written = fw::WriteComponentToText(&first);
    // WordWrap was not set in the text, so it keeps its default and must not be written.
    EXPECT_EQ(written.find("WordWrap"), std::string::npos) << written;
    fw::TForm second(nullptr);
    fw::ReadComponentFromText(&second, written, "written.form");
    // The second writing is compared with the first, not with the text above, whose layout and
    // choice of properties the writer need not repeat.
    EXPECT_EQ(fw::WriteComponentToText(&second), written);
}

}  // namespace
}  // namespace qorvel::test
