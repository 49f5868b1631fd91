// The colour dialog and the colour box on a real X server (a private Xvfb) in the diagnostic skin,
// driven by input as a person would drive them: the two widths, swatch clicks, OK and Cancel, the
// field, the edits, the screen picker; the colour box's lists, names, selection and custom colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/colors.h"
#include "framework/rtl/formstream.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/graphic_controls.h"
#include "framework/vcl/panels.h"
#include "platform/controls/combobox.h"
#include "platform/gdi/gdi.h"
#include "platform/win/presenter.h"
#include "skin/compound/color_box.h"
#include "skin/compound/color_dialog.h"
#include "skin/compound/compound_state.h"
#include "skin/controls/bit_button.h"
#include "skin/controls/labels.h"
#include "skin/controls/mask_edit.h"
#include "skin/controls/num_edit.h"
#include "skin/controls/panel.h"
#include "skin/controls/panel_extras.h"
#include "skin/controls/speed_button.h"
#include "skin/core/message_dlg.h"
#include "skin/core/skin_manager.h"
#include "skin/library.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/idle_script.h"
#include "tests/support/x11_fixture.h"

namespace {

using namespace skin;

// The chooser's form while it shows, else null.
TsColorDialogForm* ShownForm() {
    return CompoundState().ColorDialogForm;
}
using win::presenter::MouseButton;

// Starts the application objects, the skin library and a skin for each test, and supplies the
// input helpers. Execute does not return until the dialog closes, so a test first queues steps in
// a Script, then calls Execute, and the steps run while the dialog is up. They copy what they see
// into locals, because the form is gone once Execute returns and the checks come after it.
class ColourOnScreen : public qorvel::x11test::OnScreenTest {
protected:
    ColourOnScreen() : OnScreenTest(qorvel::x11test::ScreenOptions().Tools({"xwd"})) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
        fw::InitApplicationObjects();
        SkinLibraryStartup();
        manager = diag::LoadDiagnostic("Daylight");
    }
    void TearDown() override {
        if (!ServerUp()) return;
        // Undoes SetUp in reverse: the skin manager goes before the library it belongs to, and
        // both go while the X server is still there.
        manager.reset();
        SkinLibraryShutdown();
        OnScreenTest::TearDown();
    }

    // Takes a screen point. The move comes first so that the pointer is already over the target
    // when the button goes down.
    static void Click(win::POINT p) {
        win::presenter::MouseMove(p);
        win::presenter::MouseButtonEvent(MouseButton::Left, true, p);
        win::presenter::MouseButtonEvent(MouseButton::Left, false, p);
    }
    static void Press(win::WORD vk) {
        win::presenter::Key(vk, true);
        win::presenter::Key(vk, false);
    }
    // Screen centre of a control that has a window of its own. The picker's speed button is
    // reached through At instead, which needs no handle.
    static win::POINT CentreOf(win::HWND h) {
        win::RECT r{};
        win::GetWindowRect(h, &r);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The screen point of a control's client point.
    static win::POINT At(fw::TControl* c, int x, int y) {
        win::POINT p = c->ClientToScreen(win::POINT{x, y});
        return p;
    }
    // The item rectangles are in the palette's client coordinates, so their centre goes through
    // At. The index must name an existing item, and the form must be showing.
    static win::POINT SwatchPoint(TsColorsPanel* pal, int index) {
        const win::RECT& r = pal->Items()[static_cast<std::size_t>(index)].R;
        return At(pal, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Queues three steps that do nothing but pump, so the form can be created and painted before
    // the first real step touches it. Call it before Execute, right after making the script.
    static void WaitForDialog(qorvel::test::Script& script) {
        for (int i = 0; i < 3; ++i) script.Then([] { qorvel::x11test::PumpOnce(); });
    }
    static void Pump() { EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows()); }
    // Types a number into an edit as a person would: click, clear, type.
    static void TypeInto(fw::TWinControl* edit, const std::string& text) {
        Click(CentreOf(edit->Handle()));
        // The click may put the caret anywhere in the text; End moves it behind the last character
        // so that the backspaces reach everything.
        Press(win::VK_END);
        // Ten is enough for the longest value typed or shown here: the largest colour, 16777215,
        // has eight digits.
        for (int i = 0; i < 10; ++i) Press(win::VK_BACK);
        win::presenter::TypeText(text);
    }
    // Valid only while the form is up. The text reads RRGGBB, whereas a TColor keeps red in its
    // lowest byte, so colour 0x0000FF shows as "FF0000".
    static std::string HexEdit() { return ShownForm()->sEditHex->GetText(); }

    std::unique_ptr<TsSkinManager> manager;
};

// ---- colour dialog ----

TEST_F(ColourOnScreen, DialogWidthFollowsOptionsAndDefineWidens) {
    // The narrow form is 235 wide and the full one 541. The \"Define colors\" button is enabled
    // only where widening is still possible: not when the form opens full, nor when the options
    // forbid it.
    struct Case {
        const char* name;
        fw::TColorDialogOptions options;
        int width;
        bool defineEnabled;
        bool helpVisible;
    } cases[] = {
        {"none", 0, 235, true, false},
        {"full open", fw::ColorDialogOption(fw::cdFullOpen), 541, false, false},
        {"prevent full open", fw::ColorDialogOption(fw::cdPreventFullOpen), 235, false, false},
        {"help", fw::ColorDialogOption(fw::cdShowHelp), 235, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsColorDialog dialog(nullptr);
        dialog.SetOptions(c.options);
        dialog.SetColor(0x123456);
        // defineAfter starts as true and width as 0, values the checks below reject, so a script
        // that never ran cannot pass.
        int width = 0, widened = 0;
        bool define = false, help = false, defineAfter = true;
        qorvel::test::Script script;
        WaitForDialog(script);
        script.Then([&] {
            ASSERT_TRUE(ShownForm());
            width = ShownForm()->Width();
            define = ShownForm()->sBitBtn4->Enabled();
            help = ShownForm()->sBitBtn5->Visible();
            // Clicked only when enabled, so the two cases with a disabled button go on to the next
            // step at their opening width.
            if (define) Click(CentreOf(ShownForm()->sBitBtn4->Handle()));
        });
        script.Then([&] {
            widened = ShownForm()->Width();
            defineAfter = ShownForm()->sBitBtn4->Enabled();
            // Something must close the form, or Execute would not return; Cancel also lets the
            // test check that the colour is kept.
            Click(CentreOf(ShownForm()->sBitBtn2->Handle()));  // Cancel
        });
        EXPECT_FALSE(dialog.Execute());
        EXPECT_FALSE(script.overran);
        EXPECT_EQ(ShownForm(), nullptr);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(define, c.defineEnabled);
        EXPECT_EQ(help, c.helpVisible);
        EXPECT_EQ(widened, c.defineEnabled ? 541 : c.width) << "\"Define colors\" opens the full form";
        // False in all four cases: the button was either disabled from the start or has just been
        // used.
        EXPECT_FALSE(defineAfter);
        EXPECT_EQ(dialog.Color(), 0x123456u) << "Cancel keeps the colour";
    }
}

TEST_F(ColourOnScreen, SwatchClickSetsTheColourOkReturnsItCancelDoesNot) {
    // Swatch 9 of the main palette is yellow (FFFF00), swatch 28 blue (0000FF).
    struct Case {
        int swatch;
        bool ok;
        const char* hex;
        fw::TColor want;
    } cases[] = {
        {9, true, "FFFF00", 0x00FFFF},
        {28, true, "0000FF", 0xFF0000},
        {9, false, "FFFF00", 0x123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swatch);
        TsColorDialog dialog(nullptr);
        dialog.SetColor(0x123456);
        std::string hexAtStart, hex;
        // No colour component can be -1, so a value left unread stands out in the checks.
        double r = -1, g = -1, b = -1, decimal = -1;
        fw::TColor preview = 0;
        qorvel::test::Script script;
        WaitForDialog(script);
        script.Then([&] {
            hexAtStart = HexEdit();
            Click(SwatchPoint(ShownForm()->MainPal, c.swatch));
        });
        // A separate step, so that the click queued by the previous one has been handled before
        // the edits are read.
        script.Then([&] {
            hex = HexEdit();
            r = ShownForm()->sREdit->Value();
            g = ShownForm()->sGEdit->Value();
            b = ShownForm()->sBEdit->Value();
            decimal = ShownForm()->sEditDecimal->Value();
            preview = ShownForm()->SelectedPanel->Brush()->Color();
            Click(CentreOf((c.ok ? ShownForm()->sBitBtn1 : ShownForm()->sBitBtn2)->Handle()));
        });
        EXPECT_EQ(dialog.Execute(), c.ok);
        EXPECT_FALSE(script.overran);
        // Shows the byte order: 0x123456 has red 0x56 in the low byte, green 0x34 and blue 0x12,
        // which reads as 563412.
        EXPECT_EQ(hexAtStart, "563412") << "the dialog opens on its colour, read RRGGBB";
        EXPECT_EQ(hex, c.hex);
        // The colour the form showed before it closed. In the cancelled case c.want is the old
        // colour, so the swatch number decides: the edits must show yellow, 0x00FFFF, although
        // dialog.Color() stays 0x123456.
        const fw::TColor shown = c.ok ? c.want : (c.swatch == 9 ? 0x00FFFFu : 0xFF0000u);
        // The same low-byte-first split for the number edits: yellow 0x00FFFF gives red 255, green
        // 255, blue 0, and 65535 in the decimal edit.
        EXPECT_EQ(r, shown & 0xFF);
        EXPECT_EQ(g, (shown >> 8) & 0xFF);
        EXPECT_EQ(b, (shown >> 16) & 0xFF);
        EXPECT_EQ(decimal, static_cast<double>(shown));
        EXPECT_EQ(preview, shown);
        EXPECT_EQ(dialog.Color(), c.want);
    }
}

// Each way of entering a colour must update all the others. The edits run one after another in a
// single dialog session, so every case starts from the colour the previous one left. The second
// half fills the custom slots and checks which slot an addition goes to.
TEST_F(ColourOnScreen, FieldEditsAndCustomColoursMeetInOneColour) {
    TsColorDialog dialog(nullptr);
    dialog.SetColor(0x808080);
    // h is in degrees, s and v in percent, as the edits show them.
    struct EditCase {
        const char* name;
        std::function<void()> type;
        const char* hex;
        int h, s, v;
    };
    std::vector<std::string> hexes;
    std::vector<std::vector<double>> hsv;
    std::string fieldCorner, fieldBottom;
    int slotAfterAdds = -1;
    const std::vector<EditCase> edits = {
        {"hex", [] { ShownForm()->sEditHex->SetText("00FF00"); }, "00FF00", 120, 100, 100},
        {"rgb",
         [] {
             TypeInto(ShownForm()->sREdit, "255");
             TypeInto(ShownForm()->sGEdit, "0");
             TypeInto(ShownForm()->sBEdit, "0");
         },
         "FF0000", 0, 100, 100},
        {"decimal", [] { TypeInto(ShownForm()->sEditDecimal, "16711680"); }, "0000FF", 240, 100, 100},
        {"hsv",
         [] {
             TypeInto(ShownForm()->sHEdit, "60");
             TypeInto(ShownForm()->sSEdit, "100");
             TypeInto(ShownForm()->sVEdit, "100");
         },
         "FFFF00", 60, 100, 100},
    };
    qorvel::test::Script script;
    WaitForDialog(script);
    for (const EditCase& e : edits) {
        // The steps run later, inside Execute, so e must refer to an element of edits, which
        // outlives this loop and the dialog.
        script.Then([&] { e.type(); });
        script.Then([&] {
            hexes.push_back(HexEdit());
            hsv.push_back({ShownForm()->sHEdit->Value(), ShownForm()->sSEdit->Value(),
                           ShownForm()->sVEdit->Value(), ShownForm()->sEditDecimal->Value()});
        });
    }
    script.Then([&] { Click(At(ShownForm()->ColorPanel, 0, 0)); });  // top-left: pure red
    script.Then([&] {
        fieldCorner = HexEdit();
        // On the last row saturation has fallen to almost nothing, so whatever hue column 130 has,
        // the three components must come out equal.
        Click(At(ShownForm()->ColorPanel, 130, ShownForm()->ColorPanel->Height() - 1));
    });
    script.Then([&] {
        fieldBottom = HexEdit();
        // Seventeen additions into sixteen slots: the last slot takes the overflow.
        for (int i = 0; i < 17; ++i) {
            // Gives each slot its own text: i = 0 makes 000001, i = 8 makes 000009, and from i = 9
            // one zero fewer keeps six digits, 000010. The last round writes ABCDEF, so the slot
            // that took the overflow can be recognised.
            ShownForm()->sEditHex->SetText(
                i == 16 ? "ABCDEF" : "0000" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1));
            // Calls the button's handler directly, which lets all seventeen additions happen
            // within one step without waiting for input.
            ShownForm()->sBitBtn3Click(nullptr);
        }
        slotAfterAdds = ShownForm()->NextSlot();
        // Slot 3 holds 000004 by now. Picking it makes it the target of the next addition, which
        // is why Strings(3) ends as 123456 while its neighbours keep their values.
        Click(SwatchPoint(ShownForm()->AddPal, 3));  // a used custom slot
    });
    script.Then([&] {
        // A colour edited after picking a custom swatch goes back into that swatch's slot.
        ShownForm()->sEditHex->SetText("123456");
        Click(CentreOf(ShownForm()->sBitBtn3->Handle()));
    });
    script.Then([&] { Click(CentreOf(ShownForm()->sBitBtn2->Handle())); });  // Cancel
    EXPECT_FALSE(dialog.Execute());
    EXPECT_FALSE(script.overran);
    ASSERT_EQ(hexes.size(), edits.size());
    for (std::size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(edits[i].name);
        EXPECT_EQ(hexes[i], edits[i].hex);
        EXPECT_EQ(hsv[i][0], edits[i].h);
        EXPECT_EQ(hsv[i][1], edits[i].s);
        EXPECT_EQ(hsv[i][2], edits[i].v);
    }
    // Only the first case checks the decimal edit here. Green sits in the middle byte, so its
    // value is the same in either byte order.
    EXPECT_EQ(hsv[0][3], 65280) << "00FF00 is 65280 as a platform colour";
    EXPECT_EQ(fieldCorner, "FF0000");
    ASSERT_EQ(fieldBottom.size(), 6u);
    EXPECT_EQ(fieldBottom.substr(0, 2), fieldBottom.substr(2, 2))
        << "the bottom row is grey: " << fieldBottom;
    EXPECT_EQ(fieldBottom.substr(2, 2), fieldBottom.substr(4, 2)) << fieldBottom;
    // The next slot stops at the last index, 15, instead of wrapping round to 0.
    EXPECT_EQ(slotAfterAdds, 15);
    EXPECT_EQ(dialog.Color(), 0x808080u);
    ASSERT_EQ(dialog.CustomColors()->Count(), 16) << "custom colours are taken over on Cancel too";
    EXPECT_EQ(dialog.CustomColors()->Strings(0), "000001");
    EXPECT_EQ(dialog.CustomColors()->Strings(3), "123456");
    // Slot 14 still has what round i = 14 wrote, so the overflow touched slot 15 alone, where
    // 000016 gave way to ABCDEF.
    EXPECT_EQ(dialog.CustomColors()->Strings(14), "000015");
    EXPECT_EQ(dialog.CustomColors()->Strings(15), "ABCDEF");
}

// Drags down the gradient with the button held across several steps: press at the top row, move to
// the middle, release on the last row. After each step the hex edit must already show the colour
// under the pointer.
TEST_F(ColourOnScreen, GradientRunsFromWhiteThroughTheBaseColourToBlack) {
    TsColorDialog dialog(nullptr);
    dialog.SetColor(0x0000FF);  // red
    std::vector<std::string> seen;
    int hueAfter = -1, markerRow = -1;
    win::RECT grad{};
    qorvel::x11test::Screenshot shot;
    bool shotTaken = false;
    qorvel::test::Script script;
    WaitForDialog(script);
    script.Then([&] {
        TsPanel* panel = ShownForm()->GradPanel;
        win::presenter::MouseMove(At(panel, 10, 0));
        // No release here; the moves in the following steps count as a drag only while the button
        // is down.
        win::presenter::MouseButtonEvent(MouseButton::Left, true, At(panel, 10, 0));
    });
    script.Then([&] {
        seen.push_back(HexEdit());
        win::presenter::MouseMove(At(ShownForm()->GradPanel, 10, ShownForm()->GradPanel->Height() / 2));
    });
    script.Then([&] {
        seen.push_back(HexEdit());
        const win::POINT bottom = At(ShownForm()->GradPanel, 10, ShownForm()->GradPanel->Height() - 1);
        win::presenter::MouseMove(bottom);
        win::presenter::MouseButtonEvent(MouseButton::Left, false, bottom);
    });
    script.Then([&] {
        seen.push_back(HexEdit());
        // Read at the dark end, where the components alone say little about the hue; it must still
        // be that of the red the dialog opened with.
        hueAfter = ShownForm()->HSV().h;
    });
    script.Then([] { qorvel::x11test::PumpOnce(); });  // the last paint reaches the screen
    script.Then([&] {
        // Rectangle, row and screenshot are all taken before OK is clicked, since the form closes
        // with it.
        win::GetWindowRect(ShownForm()->GradPanel->Handle(), &grad);
        markerRow = ShownForm()->GradRow();
        win::x11::Sync();
        shotTaken = qorvel::x11test::TakeScreenshot(&shot);
        Click(CentreOf(ShownForm()->sBitBtn1->Handle()));
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_FALSE(script.overran);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "FFFFFF");
    EXPECT_EQ(seen[1], "FF0000");
    // Nearly black at the last row: red falls to a few steps above 0.
    EXPECT_LE(std::stoi(seen[2].substr(0, 2), nullptr, 16), 8) << seen[2];
    EXPECT_EQ(seen[2].substr(2), "0000");
    EXPECT_EQ(hueAfter, 0) << "the gradient keeps hue and saturation";
    // The marker moved down with the drag: drawn at its new row, gone from the top.
    ASSERT_TRUE(shotTaken);
    EXPECT_GT(markerRow, 250);
    // The arrow is drawn in a strip to the right of the gradient. Row 100 lies clear of both the
    // old place at the top and the new one below row 250, so its pixel serves as the plain
    // background to compare with.
    const std::uint32_t strip = shot.At(grad.right + 3, grad.top + 100);
    EXPECT_EQ(shot.At(grad.right + 3, grad.top + 1), strip) << "the old marker is erased";
    EXPECT_NE(shot.At(grad.right + 3, grad.top + markerRow + 1), strip);
}

TEST_F(ColourOnScreen, ScreenPickerReadsThePixelUnderTheClickEscKeepsTheColour) {
    // A plain window of a known colour somewhere the dialog does not cover.
    std::unique_ptr<fw::TForm> target(fw::TForm::CreateNew(nullptr));
    // Without a border the window is one flat colour from (2, 2) to (62, 62), so the click at (30,
    // 30) is sure to hit it.
    target->SetBorderStyle(fw::bsNone);
    target->SetBounds(2, 2, 60, 60);
    target->SetColor(0x2080E0);
    target->Show();
    ASSERT_TRUE(qorvel::x11test::PumpUntil([&] { return target->HandleAllocated() && target->Visible(); }));
    Pump();
    struct Case {
        bool esc;
        // The click must bring back the window's colour; Esc must leave the red that the dialog
        // opened with.
        fw::TColor want;
    } cases[] = {{false, 0x2080E0}, {true, 0x0000FF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.esc ? "esc" : "click");
        TsColorDialog dialog(nullptr);
        dialog.SetColor(0x0000FF);
        bool picking = false, closed = false;
        qorvel::test::Script script;
        WaitForDialog(script);
        script.Then([&] { Click(At(ShownForm()->sSpeedButton1, 12, 12)); });
        script.Then([] { qorvel::x11test::PumpOnce(); });
        // Picking is recorded before the click or key that ends it, and closed one step later, so
        // the test sees both the start and the end of the mode.
        script.Then([&] {
            picking = ShownForm()->Picking();
            if (c.esc) {
                Press(win::VK_ESCAPE);
            } else {
                win::presenter::MouseMove({30, 30});
                Click({30, 30});
            }
        });
        script.Then([&] {
            closed = !ShownForm()->Picking();
            Click(CentreOf(ShownForm()->sBitBtn1->Handle()));
        });
        // Both cases finish with OK, so the result depends only on what the picker did to the
        // form's colour, not on how the dialog closed.
        EXPECT_TRUE(dialog.Execute());
        EXPECT_FALSE(script.overran);
        EXPECT_TRUE(picking);
        EXPECT_TRUE(closed);
        EXPECT_EQ(dialog.Color(), c.want);
    }
}

// Every caption of the full form stands clear of the other controls, and the screen picker shows a
// picture rather than a text.
TEST_F(ColourOnScreen, CaptionsStandClearAndThePickerShowsAPicture) {
    TsColorDialog dialog(nullptr);
    // The full form, so that the edits and their captions are all showing.
    dialog.SetOptions(fw::ColorDialogOption(fw::cdFullOpen));
    std::vector<std::string> overlaps;
    int labels = 0;
    bool glyph = false;
    std::string caption = "?";
    qorvel::test::Script script;
    WaitForDialog(script);
    script.Then([&] {
        fw::TForm* form = ShownForm();
        ASSERT_TRUE(form);
        for (int i = 0; i < form->ControlCount(); ++i) {
            // Looks at the form's direct children only. Their bounds are all relative to the form,
            // so the rectangles can be compared without conversion.
            auto* label = dynamic_cast<TsEditLabel*>(form->Controls(i));
            if (label == nullptr || !label->Visible()) continue;
            ++labels;
            const win::RECT lr = label->BoundsRect();
            for (int j = 0; j < form->ControlCount(); ++j) {
                fw::TControl* other = form->Controls(j);
                if (other == label || !other->Visible()) continue;
                const win::RECT orc = other->BoundsRect();
                win::RECT both{};
                // True only for a shared area that is not empty, so a caption may touch its
                // neighbour: one ending at 50 and another starting at 50 do not overlap. Two
                // captions that do overlap are reported twice, once from each side.
                if (win::IntersectRect(&both, &lr, &orc))
                    overlaps.push_back(label->Caption() + " / " + other->Name());
            }
        }
        glyph = !ShownForm()->sSpeedButton1->Glyph()->Empty();
        // caption starts as \"?\", so an empty result shows that the button's text was really
        // read.
        caption = ShownForm()->sSpeedButton1->Caption();
        Click(CentreOf(ShownForm()->sBitBtn2->Handle()));
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_FALSE(script.overran);
    EXPECT_EQ(labels, 8);  // H, S, B, red, green, blue, hex, decimal
    EXPECT_TRUE(overlaps.empty()) << ::testing::PrintToString(overlaps);
    EXPECT_TRUE(glyph);
    EXPECT_EQ(caption, "");
}

TEST_F(ColourOnScreen, FieldGradientAndMarkerAreOnScreen) {
    TsColorDialog dialog(nullptr);
    dialog.SetColor(0x0000FF);  // red: the gradient runs white, red, black
    qorvel::x11test::Screenshot shot;
    bool shotTaken = false;
    win::RECT field{}, grad{};
    int gradRow = -1;
    qorvel::test::Script script;
    WaitForDialog(script);
    script.Then([&] {
        win::GetWindowRect(ShownForm()->ColorPanel->Handle(), &field);
        win::GetWindowRect(ShownForm()->GradPanel->Handle(), &grad);
        gradRow = ShownForm()->GradRow();
        // Finishes the drawing requests sent so far, so the screenshot does not catch the form
        // half painted.
        win::x11::Sync();
        shotTaken = qorvel::x11test::TakeScreenshot(&shot);
        Click(CentreOf(ShownForm()->sBitBtn2->Handle()));
    });
    EXPECT_FALSE(dialog.Execute());
    ASSERT_TRUE(shotTaken);
    // Swaps red and blue to compare a TColor with a screenshot pixel, which has red on top:
    // 0x2080E0 becomes 0xE08020.
    auto rgb = [](fw::TColor c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
    // The field: hue grows to the right, saturation falls downwards while brightness falls to 2/3.
    const int w = field.right - field.left, h = field.bottom - field.top;
    for (const win::POINT p : {win::POINT{40, 60}, win::POINT{200, 100}, win::POINT{130, 250}}) {
        // Repeats the field's formula: hue 360 * x / w, saturation 1 - y / h, brightness 1 - y /
        // (3h). Halfway down that gives saturation 0.5 and brightness 5/6. The three points differ
        // in both x and y, so an error along either axis shows.
        const fw::TColor want = Hsv2Rgb(360.0 * p.x / w, 1.0 - static_cast<double>(p.y) / h,
                                        1.0 - static_cast<double>(p.y) / (3.0 * h));
        EXPECT_EQ(shot.At(field.left + p.x, field.top + p.y), rgb(want)) << p.x << "," << p.y;
    }
    // The gradient of red: white at the top, red in the middle, darker below.
    const int gx = (grad.left + grad.right) / 2, gh = grad.bottom - grad.top, half = gh / 2;
    EXPECT_EQ(shot.At(gx, grad.top), 0xFFFFFFu);
    EXPECT_EQ(shot.At(gx, grad.top + half), 0xFF0000u);
    // Three quarters of the way down, midway between pure red and black. If half were 140, this
    // would be row 210 and the expected red 255 - 255 * 70 / 140 = 128; the tolerance of 2 allows
    // for rounding in the painting.
    const int quarter = half + half / 2;
    const std::uint32_t below = shot.At(gx, grad.top + quarter);
    EXPECT_NEAR(static_cast<int>(below >> 16), 255 - 255 * (quarter - half) / half, 2);
    // Green and blue stay 0, so below the middle the colour darkens without turning grey.
    EXPECT_EQ(below & 0xFFFF, 0u);
    // The marker: an arrow right of the gradient at the row of the colour (red is the middle).
    EXPECT_NEAR(gradRow, half, 2);  // the first row within 2 of the colour in every component
    const std::uint32_t marker = shot.At(grad.right + 3, grad.top + gradRow + 1);
    // The pixel twenty rows further down is the reference; it must lie past the arrow for the
    // comparison to mean anything.
    EXPECT_NE(marker, shot.At(grad.right + 3, grad.top + gradRow + 20))
        << "the arrow stands out of the strip";
}

// ---- colour box ----

class ColourBoxOnScreen : public ColourOnScreen {
protected:
    void SetUp() override {
        ColourOnScreen::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before any form is made.
        if (IsSkipped() || HasFatalFailure()) return;
        form.reset(fw::TForm::CreateNew(nullptr));
        form->SetBounds(100, 100, 400, 300);
        form->Show();
        ASSERT_TRUE(qorvel::x11test::PumpUntil([&] { return form->HandleAllocated(); }));
    }
    void TearDown() override {
        // The form, and the boxes it owns, must be gone before the base class shuts the skin
        // library down.
        form.reset();
        ColourOnScreen::TearDown();
    }
    // Sets style and bounds before the parent, because the list is filled when the window comes
    // into being. The form owns the box: a test may leave it to TearDown, or delete it sooner to
    // free the spot for the next one.
    TsColorBox* AddBox(TsColorBoxStyle style) {
        auto* box = new TsColorBox(form.get());
        box->SetColorStyle(style);
        box->SetBounds(20, 20, 200, 24);
        box->SetParent(form.get());
        box->OnChange = fw::TNotifyEvent(this, &ColourBoxOnScreen::Changed);
        box->OnSelect = fw::TNotifyEvent(this, &ColourBoxOnScreen::Selected);
        Pump();
        return box;
    }
    void Changed(fw::TObject*) { ++changes; }
    void Selected(fw::TObject*) { ++selects; }
    static std::vector<std::string> Names(TsColorBox* box) {
        std::vector<std::string> names;
        for (int i = 0; i < box->ItemsEx()->Count(); ++i) names.push_back(box->GetColorName(i));
        return names;
    }

    std::unique_ptr<fw::TForm> form;
    int changes = 0;
    int selects = 0;
};

TEST_F(ColourBoxOnScreen, ListsTheGroupsTheStyleAsksFor) {
    std::vector<std::string> all;
    fw::GetColorValues([&](const std::string& n) { all.push_back(n); });
    // The full list holds 16 standard and 4 extended colours plus clNone and clDefault; what
    // remains are the system colours. Counting them this way keeps the test right if a system
    // colour is added.
    const int systemCount = static_cast<int>(all.size()) - 20 - 2;  // less clNone and clDefault
    const TsColorBoxStyle std_ = ColorBoxStyle(cbStandardColors), ext = ColorBoxStyle(cbExtendedColors),
                          sys = ColorBoxStyle(cbSystemColors);
    // Counts add up by group: standard with none and default is 16 + 2 = 18, custom and standard 1
    // + 16 = 17. \"Custom...\" comes first whenever it is asked for, and a box with nothing to
    // offer is disabled.
    struct Case {
        const char* name;
        TsColorBoxStyle style;
        int count;
        const char* first;
        bool enabled;
    } cases[] = {
        {"standard", std_, 16, "clBlack", true},
        {"extended", ext, 4, "clMoneyGreen", true},
        {"default three", std_ | ext | sys, 20 + systemCount, "clBlack", true},
        {"with none and default", std_ | ColorBoxStyle(cbIncludeNone) | ColorBoxStyle(cbIncludeDefault), 18,
         "clBlack", true},
        {"custom only", ColorBoxStyle(cbCustomColor), 1, "Custom...", true},
        {"custom and standard", ColorBoxStyle(cbCustomColor) | std_, 17, "Custom...", true},
        {"nothing", 0, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsColorBox* box = AddBox(c.style);
        const std::vector<std::string> names = Names(box);
        EXPECT_EQ(static_cast<int>(names.size()), c.count);
        if (!names.empty()) {
            EXPECT_EQ(names[0], c.first);
        }
        EXPECT_EQ(box->Enabled(), c.enabled);
        // Each case puts its box at the same bounds, so the old one has to go first.
        delete box;
    }
    TsColorBox* box = AddBox(std_);
    // Relies on the standard colours being the first 16 entries of the full list, in the same
    // order as in the box.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(box->GetColorName(i), all[static_cast<std::size_t>(i)]);
        EXPECT_EQ(box->GetColor(i), fw::StringToColor(all[static_cast<std::size_t>(i)]));
    }
    // An index of -1, which is what no selection gives, yields clNone rather than reading outside
    // the list.
    EXPECT_EQ(box->GetColor(-1), fw::clNone);
}

TEST_F(ColourBoxOnScreen, PrettyNamesAndTheNameEvent) {
    TsColorBox* box = AddBox(ColorBoxStyle(cbStandardColors) | ColorBoxStyle(cbExtendedColors) |
                             ColorBoxStyle(cbSystemColors) | ColorBoxStyle(cbPrettyNames));
    struct Case {
        fw::TColor colour;
        const char* name;
    } cases[] = {
        {fw::clBtnFace, "Btn Face"},
        {fw::clMoneyGreen, "Money Green"},
        {fw::clBlack, "Black"},
        {fw::clGradientActiveCaption, "Gradient Active Caption"},
    };
    for (const Case& c : cases) {
        int at = -1;
        // Finds the item by colour, so the test does not depend on where the system colours stand
        // in the list.
        for (int i = 0; i < box->ItemsEx()->Count(); ++i)
            if (box->GetColor(i) == c.colour) at = i;
        ASSERT_GE(at, 0) << c.name;
        EXPECT_EQ(box->GetColorName(at), c.name);
    }
    // The event wins over pretty names and sees the constant's own name.
    std::vector<std::string> asked;
    struct Namer {
        std::vector<std::string>* asked;
        // Gets the name by reference and rewrites it: clBlack comes in and <clBlack> goes out. Had
        // the pretty name been made first, the result would be <Black>.
        void Name(fw::TObject*, fw::TColor, std::string& n) {
            asked->push_back(n);
            n = "<" + n + ">";
        }
    } namer{&asked};
    delete box;
    // A new box instead of AddBox, so that the event is connected before the style is set and the
    // list filled, and the first fill already asks it.
    box = new TsColorBox(form.get());
    box->OnColorName = TColorNameEvent(&namer, &Namer::Name);
    box->SetColorStyle(ColorBoxStyle(cbStandardColors) | ColorBoxStyle(cbPrettyNames));
    box->SetParent(form.get());
    Pump();
    box->HandleNeeded();  // the list is filled once the window exists
    ASSERT_EQ(box->ItemsEx()->Count(), 16);
    EXPECT_EQ(box->GetColorName(0), "<clBlack>");
    EXPECT_FALSE(asked.empty());
}

TEST_F(ColourBoxOnScreen, PicksByKeysAndByTheListAndReportsTheChange) {
    TsColorBox* box = AddBox(ColorBoxStyle(cbStandardColors));
    box->SetSelected(fw::clRed);
    EXPECT_EQ(box->Selected(), fw::clRed);
    EXPECT_EQ(changes, 0) << "a program's selection is no change event";
    // Keys go to the focused control, so without this the Down key would not reach the box.
    box->SetFocus();
    Pump();
    Press(win::VK_DOWN);  // clRed is item 9; item 10 is clLime
    ASSERT_TRUE(qorvel::x11test::PumpUntil([&] { return changes == 1; }));
    EXPECT_EQ(box->Selected(), fw::clLime);
    EXPECT_EQ(selects, 1);
    // The list: dropped down, a click on item 12 (clBlue).
    box->SetDroppedDown(true);
    Pump();
    win::COMBOBOXINFO info{};
    // The size must be set before the call; it tells the function which layout the caller uses.
    info.cbSize = sizeof info;
    ASSERT_TRUE(win::GetComboBoxInfo(box->ComboHandle(), &info));
    ASSERT_NE(info.hwndList, nullptr);
    const int itemH = static_cast<int>(win::SendMessage(box->ComboHandle(), win::CB_GETITEMHEIGHT, 0, 0));
    // Scrolls so that item 12 is in view. The list may not scroll as far as asked, so the top
    // index is read back rather than taken to be 8.
    win::SendMessage(box->ComboHandle(), win::CB_SETTOPINDEX, 8, 0);
    const int top = static_cast<int>(win::SendMessage(box->ComboHandle(), win::CB_GETTOPINDEX, 0, 0));
    // Middle of row 12 in the list's client coordinates. With top 8 and rows 16 high, y is 4 * 16
    // + 8 = 72.
    win::POINT p{20, (12 - top) * itemH + itemH / 2};
    win::ClientToScreen(info.hwndList, &p);
    Click(p);
    ASSERT_TRUE(qorvel::x11test::PumpUntil([&] { return changes == 2; })) << "top " << top;
    EXPECT_EQ(box->Selected(), fw::clBlue);
    // Choosing an item by mouse must also close the list.
    EXPECT_FALSE(box->DroppedDown());
}

TEST_F(ColourBoxOnScreen, SelectedAdoptsUnknownColoursOnlyWithCustom) {
    // Expected positions count \"Custom...\" as item 0, which moves the standard colours down by
    // one: clBlack is 1 and clRed 9 + 1 = 10. A colour in the list selects its named item, even
    // black while the custom entry is black too. An unknown colour goes into the custom entry if
    // there is one; otherwise nothing is selected and the index is -1.
    struct Case {
        const char* name;
        TsColorBoxStyle style;
        fw::TColor set;
        int index;
        fw::TColor selected;
    } cases[] = {
        {"unknown with custom", ColorBoxStyle(cbCustomColor) | ColorBoxStyle(cbStandardColors), 0x123456, 0,
         0x123456},
        {"unknown without custom", ColorBoxStyle(cbStandardColors), 0x123456, -1, kNoColorSelected},
        {"black with custom holding black", ColorBoxStyle(cbCustomColor) | ColorBoxStyle(cbStandardColors), 0,
         1, 0},
        {"named with custom", ColorBoxStyle(cbCustomColor) | ColorBoxStyle(cbStandardColors), fw::clRed, 10,
         fw::clRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsColorBox* box = AddBox(c.style);
        box->SetSelected(c.set);
        EXPECT_EQ(box->ItemIndex(), c.index);
        EXPECT_EQ(box->Selected(), c.selected);
        // Index 0 is the custom entry: its name stays the same while its colour becomes the one
        // just set.
        if (c.index == 0) {
            EXPECT_EQ(box->GetColorName(0), "Custom...");
            EXPECT_EQ(box->GetColor(0), c.set);
        }
        delete box;
    }
    // Before the window exists the value is only stored, and selected once the list is filled.
    auto* late = new TsColorBox(form.get());
    late->SetSelected(fw::clNavy);
    // Read before there is a window, so the getter has to answer from the stored value, not from
    // the empty list.
    EXPECT_EQ(late->Selected(), fw::clNavy);
    late->SetParent(form.get());
    Pump();
    EXPECT_EQ(late->GetColor(late->ItemIndex()), fw::clNavy);
}

TEST_F(ColourBoxOnScreen, MarginIsAtMostHalfTheHeightAndTheSwatchShowsTheColour) {
    TsColorBox* box = AddBox(ColorBoxStyle(cbStandardColors) | ColorBoxStyle(cbCustomColor));
    // Far more than fits, so the limit decides: a box 24 high would get 12.
    box->SetMargin(100);
    EXPECT_EQ(box->Margin(), box->Height() / 2);
    box->SetMargin(0);
    EXPECT_EQ(box->Margin(), 0);
    // The closed box: a swatch of the selected colour at the left of its text.
    box->SetSelected(0x3366CC);
    Pump();
    win::x11::Sync();
    qorvel::x11test::Screenshot shot;
    ASSERT_TRUE(qorvel::x11test::TakeScreenshot(&shot));
    win::RECT r{};
    win::GetWindowRect(box->Handle(), &r);
    // The swatch sits 3 (frame) + 1 (inset) + 2 pixels in and is twice as wide as high.
    const std::uint32_t rgb = 0xCC6633;  // 0x3366CC read as red, green, blue
    // Twelve pixels in is past the swatch's left edge at 6 and well inside it; 80 pixels in is
    // beyond its right edge.
    EXPECT_EQ(shot.At(r.left + 12, (r.top + r.bottom) / 2), rgb);
    EXPECT_NE(shot.At(r.left + 80, (r.top + r.bottom) / 2), rgb) << "the name stands beside the swatch";
}

TEST_F(ColourBoxOnScreen, CustomFromTheListOpensTheDialogCancelFiresNothing) {
    TsColorBox* box = AddBox(ColorBoxStyle(cbStandardColors) | ColorBoxStyle(cbCustomColor));
    box->SetSelected(fw::clRed);
    // Both cases use the same box, cancel first: it must leave clRed selected, which is also where
    // the OK case starts.
    struct Case {
        bool ok;
        int changes;
        fw::TColor selected;
    } cases[] = {{false, 0, fw::clRed}, {true, 1, 0xFF0000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ok ? "ok" : "cancel");
        changes = 0;
        bool opened = false;
        box->SetDroppedDown(true);
        Pump();
        win::COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(win::GetComboBoxInfo(box->ComboHandle(), &info));
        // Brings \"Custom...\" to the first visible row, so half a row height down is a point on
        // it.
        win::SendMessage(box->ComboHandle(), win::CB_SETTOPINDEX, 0, 0);
        const int itemH = static_cast<int>(win::SendMessage(box->ComboHandle(), win::CB_GETITEMHEIGHT, 0, 0));
        win::POINT p{20, itemH / 2};
        win::ClientToScreen(info.hwndList, &p);
        {
            // The click on "Custom..." opens the dialog; the script drives it.
            qorvel::test::Script script;
            // The steps have to be queued before the click below, because that click opens the
            // dialog and they must be waiting when it does.
            WaitForDialog(script);
            script.Then([&] {
                opened = ShownForm() != nullptr;
                if (opened) Click(SwatchPoint(ShownForm()->MainPal, 28));  // blue
            });
            script.Then([&] {
                if (ShownForm())
                    Click(CentreOf((c.ok ? ShownForm()->sBitBtn1 : ShownForm()->sBitBtn2)->Handle()));
            });
            Click(p);
            // Waits for both: the last step only clicks the button, and the form may close a
            // little later.
            ASSERT_TRUE(qorvel::x11test::PumpUntil([&] { return script.Done() && ShownForm() == nullptr; }));
            EXPECT_FALSE(script.overran);
        }
        Pump();
        EXPECT_TRUE(opened);
        // Cancel must fire nothing although an item of the list was clicked; OK fires a single
        // change.
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(box->Selected(), c.selected);
        if (c.ok) {
            // Blue is also a named colour further down the list, but one chosen through the dialog
            // stays on the custom entry.
            EXPECT_EQ(box->ItemIndex(), 0);
            EXPECT_EQ(box->GetColor(0), 0xFF0000u);
        }
    }
}

TEST_F(ColourBoxOnScreen, FormDescriptionsReadBothControls) {
    const std::string text =
        "object F: TForm\n"
        "  object Box: TsColorBox\n"
        "    Left = 10\n"
        "    Top = 10\n"
        "    Width = 160\n"
        "    Height = 24\n"
        "    Style = [cbStandardColors, cbPrettyNames]\n"
        "    Selected = 255\n"
        "    ShowColorName = False\n"
        "  end\n"
        "  object Dlg: TsColorDialog\n"
        "    Options = []\n"
        "    StandardDlg = True\n"
        "  end\n"
        "end\n";
    // Reads both components into the existing form, which then owns them, so FindComponent can
    // look them up by name.
    fw::ReadComponentFromText(form.get(), text, "colour.form");
    auto* box = dynamic_cast<TsColorBox*>(form->FindComponent("Box"));
    auto* dlg = dynamic_cast<TsColorDialog*>(form->FindComponent("Dlg"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(dlg, nullptr);
    Pump();
    // The text's Style property sets the colour groups, while the combo box's own style, checked
    // next, stays a drop-down list.
    EXPECT_EQ(box->ColorStyle(), ColorBoxStyle(cbStandardColors) | ColorBoxStyle(cbPrettyNames));
    EXPECT_EQ(box->Style(), fw::csExDropDownList);
    EXPECT_FALSE(box->ShowColorName());
    box->HandleNeeded();  // the list is filled once the window exists
    ASSERT_EQ(box->ItemsEx()->Count(), 16);
    EXPECT_EQ(box->GetColorName(9), "Red");
    // 255 is 0x0000FF, red in the low byte, which selects item 9.
    EXPECT_EQ(box->Selected(), fw::clRed);
    // The empty set in the text must replace the default, which is full open, as the last check
    // shows on a dialog made in code.
    EXPECT_EQ(dlg->Options(), 0u);
    EXPECT_TRUE(dlg->StandardDlg());
    EXPECT_EQ(TsColorDialog(nullptr).Options(), fw::ColorDialogOption(fw::cdFullOpen));
}

TEST_F(ColourBoxOnScreen, EnterOnCustomOpensTheDialogAndSavedColoursJoinTheList) {
    TsColorBox* box =
        AddBox(ColorBoxStyle(cbStandardColors) | ColorBoxStyle(cbCustomColor) | ColorBoxStyle(cbSavedColors));
    // An unknown colour, so it lands on the custom entry; Enter opens the dialog only because that
    // entry is the selected one.
    box->SetSelected(0x123456);
    ASSERT_EQ(box->ItemIndex(), 0);
    box->SetFocus();
    Pump();
    fw::TColor opening = 0;
    {
        qorvel::test::Script script;
        WaitForDialog(script);
        script.Then([&] {
            if (!ShownForm()) return;
            opening = ShownForm()->CurrentColor();
            ShownForm()->sEditHex->SetText("00FF00");
            ShownForm()->sBitBtn3Click(nullptr);           // saved as the first custom colour
            // Blue is picked after green was saved, so the chosen colour and the saved one differ
            // and cannot be mistaken for each other in the list.
            Click(SwatchPoint(ShownForm()->MainPal, 28));  // blue
        });
        script.Then([&] {
            if (ShownForm()) Click(CentreOf(ShownForm()->sBitBtn1->Handle()));
        });
        // Sent after the script is queued, for the same reason as a click that opens the dialog.
        Press(win::VK_RETURN);
        ASSERT_TRUE(qorvel::x11test::PumpUntil([&] { return script.Done() && ShownForm() == nullptr; }));
        EXPECT_FALSE(script.overran);
    }
    Pump();
    EXPECT_EQ(opening, 0x123456u) << "the dialog opens on the custom colour";
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(box->Selected(), 0xFF0000u);
    // The dialog object outlives its form, and its custom colours are what the box reads its saved
    // entries from.
    ASSERT_NE(ColorBoxDialog(), nullptr);
    EXPECT_EQ(ColorBoxDialog()->CustomColors()->Strings(0), "00FF00");
    // The saved colour follows "Custom..." in the refilled list; the unused "FFFFFF" slots do not.
    ASSERT_EQ(box->ItemsEx()->Count(), 18);
    EXPECT_EQ(box->GetColorName(0), "Custom...");
    EXPECT_EQ(box->GetColor(0), 0xFF0000u);
    EXPECT_EQ(box->GetColorName(1), "00FF00");
    EXPECT_EQ(box->GetColor(1), 0x00FF00u);
    EXPECT_EQ(box->GetColorName(2), "clBlack");
}

}  // namespace
