// The skinned edits on the diagnostic skin: the frame painted from the skin in each state while the
// native edit paints the client, the text margins per Ctl3D and border style, the bound label that
// follows its control, and masked input with the keys the mask refuses.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/rtl/formstream.h"
#include "framework/vcl/forms.h"
#include "platform/controls/combobox.h"
#include "platform/controls/listbox.h"
#include "platform/win/winuser.h"
#include "skin/controls/glyph_routines.h"
#include "skin/controls/labels.h"
#include "skin/controls/mask_edit.h"
#include "skin/controls/skinned_combo.h"
#include "skin/controls/skinned_combo_ex.h"
#include "skin/controls/skinned_edit.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/glow.h"
#include "skin/windows/combo_wnd.h"
#include "tests/skin/library_state_test.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

// Puts skinned edits and combo boxes on a real form, sends them input and reads the painted pixels
// back. With the diagnostic skin a pixel's colour tells which section, state and piece it was
// painted from, and Decode turns it back into these. SkinnedEditTest loads the skin before it
// creates the form, and its Add places a control and lets it paint; SkinnedComboTest builds on it
// with a filled combo box. Painting and input arrive as messages, so Process() has to run between
// a change and the pixel that shows it. Sample points are worked out from the fixed sizes here.
constexpr int kEditW = 120, kEditH = 30;

class SkinnedEditTest : public SkinLibraryTest {
protected:
    // The order matters: messages are started and the classes registered before the skin is
    // loaded, and the form is made once the skin is the default manager, so controls placed on it
    // find a skin.
    void SetUp() override {
        SkinLibraryTest::SetUp();
        MessagesStartup();
        RegisterSkinnedEdits();
        manager = diag::LoadDiagnostic();
        ASSERT_EQ(DefaultManager, manager.get());
        // An index of -1 would become 0 here and be caught by the check below, before any test
        // compares pixels with a meaningless section.
        editSection = manager->GetSkinIndex("EDIT") + 1;  // the colour code counts from 1
        ASSERT_GE(editSection, 1);
        form = new fw::TForm(fw::Application);
        form->SetBounds(40, 40, 400, 300);
        form->Show();
        Process();
        // Drops beeps recorded during the setup, so a test counts just its own.
        win::TakeRecordedBeeps();
    }
    // Undoes SetUp roughly in reverse. The form and its controls go while the skin manager still
    // exists, and the messages left over are handled before the manager is freed.
    void TearDown() override {
        ResetLibraryState();
        delete form;
        Process();
        manager.reset();
        MessagesShutdown();
        SkinLibraryTest::TearDown();
    }
    // The form owns the control, so a test may delete it early or leave it to TearDown. Bounds are
    // set before the parent, and Process() lets the control paint, so pixels can be read as soon
    // as this returns.
    template <class T>
    T* Add(int x = 100, int y = 60) {
        auto* e = new T(form);
        e->SetBounds(x, y, kEditW, kEditH);
        e->SetParent(form);
        Process();
        return e;
    }
    // The decoded pixel of the left frame strip, half-way down.
    static DiagPixel FrameAt(fw::TWinControl* c, int x = 0) {
        // Row 15 of 30 is clear of the corners. x counts from the window's edge, not the client's,
        // so an x beyond the frame's width reads a client pixel.
        return Decode(WindowPixel(c->Handle(), x, kEditH / 2));
    }

    std::unique_ptr<TsSkinManager> manager;
    int editSection = -1;
    fw::TForm* form = nullptr;
};

// ---- Frames ------------------------------------------------------------------------------------------

TEST_F(SkinnedEditTest, FrameComesFromTheSkinAndTheClientStaysNative) {
    // The frame takes 2 pixels a side with Ctl3D, 1 for a flat single border and 0 without a
    // border, which leaves a client 116, 118 or 120 wide out of 120.
    struct Case {
        bool ctl3D;
        fw::TBorderStyle border;
        int frame;
    } cases[] = {{true, fw::bsSingle, 2}, {false, fw::bsSingle, 1}, {true, fw::bsNone, 0}};
    for (const Case& c : cases) {
        auto* e = Add<TsEdit>();
        e->SetCtl3D(c.ctl3D);
        e->SetBorderStyle(c.border);
        e->SetText("native");
        Process();
        SCOPED_TRACE(testing::Message() << "Ctl3D " << c.ctl3D << ", frame " << c.frame);
        ASSERT_TRUE(e->SkinData()->Skinned());
        EXPECT_EQ(e->BorderWidth(), c.frame);
        // The client area is exactly what the window rectangle leaves inside the frame.
        EXPECT_EQ(e->ClientWidth(), kEditW - 2 * c.frame);
        // Checks each column of the frame; without a border the loop does not run.
        for (int x = 0; x < c.frame; ++x) {
            const DiagPixel p = FrameAt(e, x);
            EXPECT_EQ(p.section, editSection) << "x " << x;
            EXPECT_EQ(p.state, 0) << "x " << x;
        }
        if (c.frame > 0) {
            // The outermost column must be a border piece; section and state alone would also
            // match plain background of the same section.
            EXPECT_NE(FrameAt(e, 0).piece, diag::Back);
        }
        // The native client is filled with the skin's edit colour, not copied from the cache.
        EXPECT_EQ(FrameAt(e, c.frame + 3).piece, diag::Back);
        delete e;
        Process();
    }
}

// Hot and focused share state 1 in this skin, so the test brings about one at a time and checks
// for state 0 in between.
TEST_F(SkinnedEditTest, FrameShowsTheHotAndFocusedStates) {
    auto* e = Add<TsEdit>();
    // A second edit, well below the first, to take the focus away later.
    auto* other = Add<TsEdit>(100, 150);
    ASSERT_EQ(FrameAt(e).state, 0);

    MoveMouse(ClientPoint(e->Handle(), 20, 10));
    Process();
    EXPECT_EQ(FrameAt(e).section, editSection);
    EXPECT_EQ(FrameAt(e).state, 1) << "hot";
    // The mouse leaves before the focus is set; otherwise the state 1 expected below could come
    // from the hover.
    MoveMouse(ClientPoint(form->Handle(), 5, 5));
    Process();
    EXPECT_EQ(FrameAt(e).state, 0) << "left again";

    e->SetFocus();
    Process();
    EXPECT_EQ(FrameAt(e).state, 1) << "focused";
    other->SetFocus();
    Process();
    EXPECT_EQ(FrameAt(e).state, 0) << "focus lost";
}

// An edit freed by a handler of its own event is not touched afterwards, whichever message raised
// the event (run under the address sanitizer), and a new edit where it was still shows its hover.
TEST_F(SkinnedEditTest, EditFreedInItsOwnEventIsNotTouchedAfterwards) {
    // Holds the address of the test's pointer instead of the edit itself. Clearing that pointer
    // after the delete tells the test that the edit is gone, so it sends it nothing more. The
    // three handlers merely fit Free to the different event signatures.
    struct Freer {
        TsEdit** e;
        void Free() {
            delete *e;
            *e = nullptr;
        }
        void Notify(fw::TObject*) { Free(); }
        void Mouse(fw::TObject*, fw::TMouseButton, fw::TShiftState, int, int) { Free(); }
        void Key(fw::TObject*, win::WORD&, fw::TShiftState) { Free(); }
    };
    enum class Event { Down, Up, Key, Change };
    struct Case {
        const char* name;
        Event event;
    };
    // A point on the bare form below the edits, worked out once; the mouse waits there between
    // cases.
    const win::POINT away = ClientPoint(form->Handle(), 20, 250);
    for (const Case& c : {Case{"mouse down", Event::Down}, Case{"mouse up", Event::Up},
                          Case{"key down", Event::Key}, Case{"change", Event::Change}}) {
        SCOPED_TRACE(c.name);
        // Each new edit appears where the last one was freed, so the mouse is taken away first and
        // the edit starts without hover.
        MoveMouse(away);
        auto* e = Add<TsEdit>();
        Freer freer{&e};
        // The focus is set before the handler is attached, so that the key press reaches this edit
        // and nothing raised by focusing can free it early.
        e->SetFocus();
        Process();
        switch (c.event) {
            case Event::Down:
                e->OnMouseDown = fw::TMouseEvent(&freer, &Freer::Mouse);
                break;
            case Event::Up:
                e->OnMouseUp = fw::TMouseEvent(&freer, &Freer::Mouse);
                break;
            case Event::Key:
                e->OnKeyDown = fw::TKeyEvent(&freer, &Freer::Key);
                break;
            case Event::Change:
                e->OnChange = fw::TNotifyEvent(&freer, &Freer::Notify);
                break;
        }
        // Worked out while the edit still has a window; once a handler has run there is no handle
        // left to ask.
        const win::POINT p = ClientPoint(e->Handle(), 5, kEditH / 2);
        // One key press serves both cases: OnKeyDown frees the edit before the character is
        // entered, OnChange after it has changed the text.
        if (c.event == Event::Key || c.event == Event::Change) {
            PressKey('A');
        } else {
            MoveMouse(p);
            // The pointer is looked at before each step, since the one before may have freed the
            // edit. In the mouse down case the button release is therefore not sent.
            if (e != nullptr) MouseDown(p);
            if (e != nullptr) MouseUp(p);
        }
        // Null here proves that the handler ran; without this check a case whose event was not
        // raised would pass unnoticed.
        EXPECT_EQ(e, nullptr);
        // Does nothing after a successful case; it frees the edit if the handler did not run, so
        // the next case starts clear.
        delete e;
        MoveMouse(away);
        Process();
    }
    // Placed where the freed edits stood and not given the focus, so state 1 can come from nothing
    // but the hover. It shows that hover tracking did not stay tied to a deleted control.
    auto* e = Add<TsEdit>();
    MoveMouse(ClientPoint(e->Handle(), 5, kEditH / 2));
    Process();
    EXPECT_EQ(FrameAt(e).state, 1);
}

TEST_F(SkinnedEditTest, DisabledEditShowsTheWholeCacheDimmedAsDisabledKindSays) {
    constexpr int x = kEditW - 10, y = kEditH / 2;  // inside the client, away from the text
    // DisabledKind is a set. Empty, it leaves the pixel as it was; dkGrayed makes its three
    // channels equal; dkBlended mixes the colour, so it is neither grey nor readable as the skin's
    // code.
    struct Case {
        TsDisabledKind kind;
        bool grey;     // the client pixel is grey
        bool decodes;  // the client pixel is still the skin's edit colour
    } cases[] = {{0, false, true}, {dkGrayed, true, false}, {dkBlended, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "DisabledKind " << c.kind);
        auto* e = Add<TsEdit>();
        e->SetDisabledKind(c.kind);
        // Taken while the edit is enabled, as the reference the disabled pixel is compared with
        // further down.
        const DiagPixel enabled = Decode(WindowPixel(e->Handle(), x, y));
        EXPECT_EQ(enabled.section, editSection);
        EXPECT_EQ(enabled.piece, diag::Back);  // the native client in the skin's edit colour
        e->SetEnabled(false);
        Process();
        const win::COLORREF p = WindowPixel(e->Handle(), x, y);
        const bool grey = win::GetRValue(p) == win::GetGValue(p) && win::GetGValue(p) == win::GetBValue(p);
        EXPECT_EQ(grey, c.grey);
        // Compares the full decoded value, so for the empty set the pixel must keep its section,
        // state and piece.
        EXPECT_EQ(Decode(p) == enabled, c.decodes);
        // The frame is dimmed the same way as the client: one image.
        EXPECT_EQ(FrameAt(e).section == editSection, c.decodes);
        delete e;
        Process();
    }
}

// The frame's paint of an enabled edit makes its image without the text (only the frame of it
// shows). Where the image is kept (its section fades), the whole image shown later (disabled) holds
// the text all the same: the picture of an edit made disabled with the same text.
TEST_F(SkinnedEditTest, AnImageMadeForTheFrameAloneIsNotShownWhole) {
    // Back from the colour code's count, which starts at 1, to the manager's own index, which
    // starts at 0.
    const int section = editSection - 1;
    ASSERT_TRUE(manager->IsValidSkinIndex(section));
    // Set before the edits are created, so the first image made for them is already one that is
    // kept.
    manager->Sections[static_cast<std::size_t>(section)].FadingEnabled = true;
    auto picture = [](fw::TWinControl* c) { return CaptureWindow(c->Handle()).pixels; };
    // Built by hand instead of with Add, because it must be disabled before it gets a parent and
    // is painted. It was never shown enabled, so its picture cannot come from an image made for
    // the frame.
    auto* reference = new TsEdit(form);
    reference->SetText("Edit text");
    reference->SetEnabled(false);
    // Same place and size as Add uses, so that the two pixel arrays can be compared one to one.
    reference->SetBounds(100, 60, kEditW, kEditH);
    reference->SetParent(form);
    Process();
    const std::vector<std::uint32_t> disabled = picture(reference);
    // Removed before the second edit takes the same spot.
    delete reference;
    Process();

    auto* e = Add<TsEdit>();
    e->SetText("Edit text");
    // RDW_FRAME makes the window repaint its non-client area, and RDW_UPDATENOW does so before the
    // call returns. This brings about the frame paint that makes an image without the text.
    win::RedrawWindow(e->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_UPDATENOW);
    Process();
    // Without a kept image the comparison below would pass for the wrong reason, so the test ends
    // here if there is none.
    ASSERT_NE(e->SkinData()->CacheBitmap, nullptr) << "a section that fades keeps the image";
    e->SetEnabled(false);
    Process();
    // Comparing all pixels is what would show missing text; a single sampled pixel could miss it.
    EXPECT_EQ(picture(e), disabled);
    manager->Sections[static_cast<std::size_t>(section)].FadingEnabled = false;
}

// Printed into a bitmap: the plain edit gives the frame from the cache and the client printed
// natively inside it; the masked edit gives its whole cached image.
TEST_F(SkinnedEditTest, PrintingGivesFrameAndClientInOneImage) {
    auto* edit = Add<TsEdit>();
    auto* mask = Add<TsMaskEdit>(100, 150);
    for (fw::TWinControl* c : {static_cast<fw::TWinControl*>(edit), static_cast<fw::TWinControl*>(mask)}) {
        SCOPED_TRACE(c->ClassName());
        // The bitmap has the control's size, so window coordinates and bitmap coordinates are the
        // same and the usual sample points apply.
        fw::TBitmap printed;
        printed.SetSize(kEditW, kEditH);
        const win::HDC dc = printed.Canvas()->Handle();
        win::SendMessage(c->Handle(), win::WM_PRINT, reinterpret_cast<win::WPARAM>(dc),
                         win::PRF_CLIENT | win::PRF_NONCLIENT);
        const DiagPixel frame = Decode(win::GetPixel(dc, 0, kEditH / 2));
        EXPECT_EQ(frame.section, editSection);
        EXPECT_NE(frame.piece, diag::Back);
        // The client, printed natively or taken from the cache, is the skin's edit colour.
        const DiagPixel client = Decode(win::GetPixel(dc, kEditW - 10, kEditH / 2));
        EXPECT_EQ(client.section, editSection);
    }
}

// The masked edit's margins are one pixel wider than the plain edit's frame where there is a
// border, 3 and 2 against 2 and 1. Without a border they are 0, whatever Ctl3D says.
TEST_F(SkinnedEditTest, MaskedEditTextMarginsPerCtl3DAndBorderStyle) {
    struct Case {
        bool ctl3D;
        fw::TBorderStyle border;
        int margin;
    } cases[] = {
        {true, fw::bsSingle, 3}, {false, fw::bsSingle, 2}, {true, fw::bsNone, 0}, {false, fw::bsNone, 0}};
    for (const Case& c : cases) {
        auto* e = Add<TsMaskEdit>();
        e->SetCtl3D(c.ctl3D);
        e->SetBorderStyle(c.border);
        Process();
        EXPECT_EQ(e->BorderWidth(), c.margin) << "Ctl3D " << c.ctl3D << " border " << c.border;
        // Not active: the client is shown from the cache, frame and background alike.
        const DiagPixel p = Decode(WindowPixel(e->Handle(), kEditW - 10, kEditH - 4));
        EXPECT_EQ(p.section, editSection) << "Ctl3D " << c.ctl3D << " border " << c.border;
        delete e;
        Process();
    }
}

// ---- Bound label ---------------------------------------------------------------------------------

TEST_F(SkinnedEditTest, BoundLabelFollowsMovesVisibilityAndEnabledInEachLayout) {
    const TsCaptionLayout layouts[] = {sclLeft, sclTopLeft, sclTopCenter, sclTopRight};
    for (TsCaptionLayout layout : layouts) {
        SCOPED_TRACE(testing::Message() << "layout " << layout);
        auto* e = Add<TsMaskEdit>(150, 80);
        e->BoundLabel()->SetCaption("Name");
        e->BoundLabel()->SetLayout(layout);
        e->BoundLabel()->SetActive(true);
        TsEditLabel* l = e->BoundLabel()->TheLabel();
        ASSERT_NE(l, nullptr);
        // The edit moves after its label exists, so the positions below show that the label
        // followed and was not merely placed well at the start.
        e->SetBounds(170, 120, kEditW, kEditH);
        Process();
        const int lw = l->Width(), lh = l->Height();
        // These starting values are the sclTopLeft result, left edges aligned and the label
        // sitting right on top of the edit; the default branch keeps them.
        int left = 170, top = 120 - lh;
        switch (layout) {
            case sclLeft:
                // A gap of 4 pixels to the edit, centred on its height and raised by one pixel. A
                // label 40 wide and 13 high would go to left 126 and top 120 + 8 - 1 = 127.
                left = 170 - lw - 4;
                top = 120 + (kEditH - lh) / 2 - 1;
                break;
            case sclTopCenter:
                left = 170 + (kEditW - lw) / 2;
                // A label 40 wide would start at 170 + 40 = 210 when centred, and at 170 + 120 -
                // 40 = 250 when aligned to the right.
                break;
            case sclTopRight:
                left = 170 + kEditW - lw;
                break;
            default:
                break;
        }
        EXPECT_EQ(l->Left(), left);
        EXPECT_EQ(l->Top(), top);

        // No messages are processed between these setters and the checks: the label has to follow
        // within the call itself.
        e->SetVisible(false);
        EXPECT_FALSE(l->Visible());
        e->SetVisible(true);
        EXPECT_TRUE(l->Visible());
        e->SetEnabled(false);
        EXPECT_FALSE(l->Enabled());
        e->SetDisabledKind(dkGrayed);  // no blending: the label stays readable
        // Enabled and disabled once more, so that the label's state is decided anew under the new
        // DisabledKind.
        e->SetEnabled(true);
        e->SetEnabled(false);
        EXPECT_TRUE(l->Enabled());
        e->SetEnabled(true);
        EXPECT_TRUE(l->Enabled());
        delete e;
        Process();
    }
}

TEST_F(SkinnedEditTest, EveryControlOfTheFamilyCarriesAFollowingLabel) {
    struct Kind {
        const char* name;
        // Returns the control together with its label, because BoundLabel() is called on the
        // concrete class while the checks below use the common base.
        std::function<std::pair<fw::TWinControl*, TsBoundLabel*>()> make;
    } kinds[] = {
        {"TsEdit",
         [&] {
             auto* c = Add<TsEdit>(150, 80);
             return std::make_pair(static_cast<fw::TWinControl*>(c), c->BoundLabel());
         }},
        {"TsComboBox",
         [&] {
             auto* c = Add<TsComboBox>(150, 80);
             return std::make_pair(static_cast<fw::TWinControl*>(c), c->BoundLabel());
         }},
        {"TsComboBoxEx",
         [&] {
             auto* c = Add<TsComboBoxEx>(150, 80);
             return std::make_pair(static_cast<fw::TWinControl*>(c), c->BoundLabel());
         }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        auto [c, bound] = k.make();
        bound->SetActive(true);
        TsEditLabel* l = bound->TheLabel();
        ASSERT_NE(l, nullptr);
        c->SetLeft(200);
        // No layout is set, so this also fixes the default: label to the left, its right edge 4
        // pixels before the control. A label 30 wide would start at 166.
        EXPECT_EQ(l->Left() + l->Width() + 4, 200);
        c->SetVisible(false);
        EXPECT_FALSE(l->Visible());
        c->SetVisible(true);
        EXPECT_TRUE(l->Visible());
        c->SetEnabled(false);
        EXPECT_FALSE(l->Enabled());
        delete c;
        Process();
    }
}

// ---- Masked input ----------------------------------------------------------------------------------

TEST_F(SkinnedEditTest, MaskedInputKeepsTheMaskAndBeepsOnRefusedKeys) {
    // The part of the mask after the last semicolon is the blank shown in unfilled places, "_" or,
    // in the last case, a space. In the second case "1" is taken, "a" is refused with a beep and
    // "2" still goes into the second place, which gives "12_". In the fourth, "5" finds all places
    // filled.
    struct Case {
        const char* mask;
        const char* typed;
        const char* editText;
        int beeps;
    } cases[] = {
        {"000;1;_", "12", "12_", 0},
        {"000;1;_", "1a2", "12_", 1},        // a letter where a digit is required
        {"00-00;1;_", "1234", "12-34", 0},   // the literal is skipped over
        {"00-00;1;_", "12345", "12-34", 1},  // no room left
        {"LL;1;_", "a1b", "ab", 1},
        {">LL;1;_", "ab", "AB", 0},  // upper case
        {"99:99;1; ", "7x", "7 :  ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << ", typed " << c.typed);
        auto* e = Add<TsMaskEdit>();
        e->SetEditMask(c.mask);
        e->SetFocus();
        Process();
        // Typing fills places from the caret on, so it is put at the first place whatever focusing
        // did to it.
        e->SetSelStart(0);
        // Emptied just before typing, so the count below covers the typed keys and nothing
        // earlier.
        win::TakeRecordedBeeps();
        TypeText(c.typed);
        EXPECT_EQ(e->EditText(), c.editText);
        const std::vector<win::UINT> beeps = win::TakeRecordedBeeps();
        EXPECT_EQ(static_cast<int>(beeps.size()), c.beeps);
        for (win::UINT b : beeps) EXPECT_EQ(b, 0u);
        delete e;
        Process();
    }
}

// Reads a description, checks the values that arrived, writes the form out, reads that into a
// second form and writes it again. The two written texts are compared with each other and not with
// the original, whose choice of properties the writer need not repeat.
TEST_F(SkinnedEditTest, FormDescriptionsRoundTripTheEditFamily) {
    const std::string text =
        "object Form1: TForm\n"
        "  Left = 10\n"
        "  Top = 10\n"
        "  Width = 400\n"
        "  Height = 300\n"
        "  object Edit1: TsEdit\n"
        "    Left = 80\n"
        "    Top = 8\n"
        "    Width = 120\n"
        "    Height = 24\n"
        "    Text = 'Резервуар'\n"
        "    DisabledKind = [dkGrayed]\n"
        "    BoundLabel.Active = True\n"
        "    BoundLabel.Caption = 'Имя'\n"
        "    BoundLabel.Layout = sclTopLeft\n"
        "  end\n"
        "  object MaskEdit1: TsMaskEdit\n"
        "    Left = 80\n"
        "    Top = 60\n"
        "    Width = 120\n"
        "    Height = 24\n"
        "    EditMask = '00-00;1;_'\n"
        "    SkinData.SkinSection = 'COMBOBOX'\n"
        "  end\n"
        "  object Combo1: TsComboBox\n"
        "    Left = 80\n"
        "    Top = 100\n"
        "    Width = 120\n"
        "    Height = 24\n"
        "    ReadOnly = True\n"
        "  end\n"
        "  object ComboEx1: TsComboBoxEx\n"
        "    Left = 80\n"
        "    Top = 140\n"
        "    Width = 120\n"
        "    Height = 24\n"
        "    ShowButton = False\n"
        "  end\n"
        "end\n";
    fw::TForm first(nullptr);
    fw::ReadComponentFromText(&first, text, "edits.form");
    // The cast gives null both for a component that was not found and for one of another class;
    // the checks that follow stop the test before any of the four is used.
    auto* edit = dynamic_cast<TsEdit*>(first.FindComponent("Edit1"));
    auto* mask = dynamic_cast<TsMaskEdit*>(first.FindComponent("MaskEdit1"));
    auto* combo = dynamic_cast<TsComboBox*>(first.FindComponent("Combo1"));
    auto* comboEx = dynamic_cast<TsComboBoxEx*>(first.FindComponent("ComboEx1"));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(comboEx, nullptr);
    EXPECT_EQ(edit->Text(), "Резервуар");
    EXPECT_EQ(edit->DisabledKind(), static_cast<TsDisabledKind>(dkGrayed));
    ASSERT_NE(edit->BoundLabel()->TheLabel(), nullptr);
    EXPECT_EQ(edit->BoundLabel()->TheLabel()->Caption(), "Имя");
    EXPECT_EQ(edit->BoundLabel()->Layout(), sclTopLeft);
    EXPECT_EQ(mask->EditMask(), "00-00;1;_");
    EXPECT_EQ(mask->SkinData()->SkinSection(), "COMBOBOX");
    EXPECT_TRUE(combo->ReadOnly());
    EXPECT_FALSE(comboEx->ShowButton());
    const std::string written = fw::WriteComponentToText(&first);
    // DisabledKind was given for Edit1 alone, and there as dkGrayed, so this text would mean that
    // a control wrote out a value nobody had set.
    EXPECT_EQ(written.find("DisabledKind = [dkBlended]"), std::string::npos) << written;
    fw::TForm second(nullptr);
    fw::ReadComponentFromText(&second, written, "written.form");
    EXPECT_EQ(fw::WriteComponentToText(&second), written);
}

// ---- Combo box ---------------------------------------------------------------------------------------

class SkinnedComboTest : public SkinnedEditTest {
protected:
    // The style is chosen before the box gets its parent, the items are added after it. Item 0
    // ends up selected, and the tests rely on that for the closed text, the first list row and the
    // arrow keys.
    TsComboBox* AddCombo(int items, fw::TComboBoxStyle style = fw::csDropDownList) {
        auto* c = new TsComboBox(form);
        c->SetStyle(style);
        c->SetBounds(100, 60, 150, 24);
        c->SetParent(form);
        for (int i = 0; i < items; ++i) c->Items()->Add("Item " + std::to_string(i));
        c->SetItemIndex(0);
        Process();
        return c;
    }
    // The section number as Decode reports it, which is one more than the manager's index.
    int Section(const char* name) const { return manager->GetSkinIndex(name) + 1; }
};

TEST_F(SkinnedComboTest, ClosedBoxShowsTheSkinnedFrameAndButton) {
    auto* c = AddCombo(3);
    ASSERT_TRUE(c->SkinData()->Skinned());
    const DiagPixel frame = Decode(WindowPixel(c->Handle(), 0, 12));
    EXPECT_EQ(frame.section, Section("COMBOBOX"));
    const win::RECT b = c->ButtonRect();
    // The button sits inside a 2-pixel frame and is as wide as the system's vertical scroll bar:
    // at 17 pixels it would span 131 to 148 of the box's 150.
    EXPECT_EQ(b.right, 150 - 2);
    EXPECT_EQ(b.left, 150 - 2 - win::GetSystemMetrics(win::SM_CXVSCROLL));
    // Close to the button's top left corner, to read its face and not the arrow in the middle.
    const DiagPixel button = Decode(WindowPixel(c->Handle(), b.left + 1, 4));
    EXPECT_EQ(button.section, Section("COMBOBTN"));
    EXPECT_EQ(button.state, 0);

    // Without the button the item text may use the whole width.
    c->SetShowButton(false);
    Process();
    EXPECT_EQ(c->ButtonRect().right - c->ButtonRect().left, 0);
    // Uses the rectangle saved earlier, because the current one is now empty, to see that nothing
    // of the button is still painted there.
    EXPECT_NE(Decode(WindowPixel(c->Handle(), b.left + 1, 4)).section, Section("COMBOBTN"));
}

// The box counts as focused while its list has the focus, and so again for the list of a window
// made anew.
TEST_F(SkinnedComboTest, FocusOnTheListCountsAsTheBoxsOwn) {
    auto* c = AddCombo(3, fw::csDropDown);
    auto* other = new fw::TButton(form);
    other->SetParent(form);
    // The second pass runs on the window made by RecreateWnd at the end of the first, and so needs
    // the new list to be recognised too.
    for (int window = 1; window <= 2; ++window) {
        SCOPED_TRACE(window);
        other->SetFocus();
        Process();
        // What the skin state remembers of the focus aside.
        c->SkinData()->HasFocus = false;
        EXPECT_FALSE(c->IsFocused());
        // Asked for in each pass, since recreating the window replaces the list and an old handle
        // would be stale.
        const win::HWND list = c->ListHandle();
        ASSERT_NE(list, nullptr);
        win::SetFocus(list);
        ASSERT_EQ(win::GetFocus(), list);
        EXPECT_TRUE(c->IsFocused());
        // The focus leaves the list before its window is destroyed, so the next pass begins with
        // the box unfocused.
        other->SetFocus();
        c->RecreateWnd();
        Process();
    }
}

// Uses 30 items, enough to need a scroll bar, and opens the list with a real click on the middle
// of the button instead of a call.
TEST_F(SkinnedComboTest, DroppedListShowsSkinnedBarsAndClosesOnAClickOutside) {
    auto* c = AddCombo(30);
    const win::RECT b = c->ButtonRect();
    Click(ClientPoint(c->Handle(), (b.left + b.right) / 2, 12));
    ASSERT_TRUE(c->DroppedDown());
    EXPECT_TRUE(c->Pressed());
    // The button is drawn pressed while the list is open.
    EXPECT_EQ(Decode(WindowPixel(c->Handle(), b.left + 1, 4)).state, 2);

    const win::HWND list = c->ListHandle();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(c->ListHandler(), nullptr) << "a list longer than DropDownCount is taken over";
    win::RECT lr{};
    win::GetWindowRect(list, &lr);
    // 8 pixels in from the list's right edge, half-way down, which is on its vertical scroll bar.
    // The size comes from the window rectangle because the bar lies outside the client area.
    const DiagPixel bar = Decode(WindowPixel(list, lr.right - lr.left - 8, (lr.bottom - lr.top) / 2));
    // A range is accepted because the sample may hit either the bar's track or its slider,
    // depending on their sizes.
    EXPECT_GE(bar.section, kBar1H);
    EXPECT_LE(bar.section, kSliderV);
    // The selected item is painted from the skin's selection section.
    EXPECT_EQ(Decode(WindowPixel(list, 4, 4)).section, Section("SELECTION"));

    // x = 10 is left of the box and its list, which begin at 100, so the click lands on the bare
    // form.
    Click(ClientPoint(form->Handle(), 10, 250));
    EXPECT_FALSE(c->DroppedDown());
    EXPECT_FALSE(c->Pressed());
    EXPECT_EQ(Decode(WindowPixel(c->Handle(), b.left + 1, 4)).section, Section("COMBOBTN"));
    // Asks just for "no longer pressed" and leaves open which other state the button shows.
    EXPECT_NE(Decode(WindowPixel(c->Handle(), b.left + 1, 4)).state, 2);
}

// The counterpart of the test before: 5 items need no scrolling, so no handler is attached to the
// list.
TEST_F(SkinnedComboTest, ShortListKeepsTheStandardScrollBar) {
    auto* c = AddCombo(5);
    c->SetDroppedDown(true);
    Process();
    ASSERT_TRUE(c->DroppedDown());
    EXPECT_EQ(c->ListHandler(), nullptr);
    c->SetDroppedDown(false);
    Process();
}

TEST_F(SkinnedComboTest, ReadOnlyBoxTakesTheFocusButKeepsItsSelection) {
    // An editable style, so that typed text could change the box if read-only did not prevent it.
    auto* c = AddCombo(5, fw::csDropDown);
    c->SetReadOnly(true);
    struct Counter {
        int clicks = 0;
        void Click(fw::TObject*) { ++clicks; }
    } counter;
    c->OnDblClick = fw::TNotifyEvent(&counter, &Counter::Click);
    c->SetFocus();
    Process();
    TypeText("xyz");
    PressKey(win::VK_DOWN);
    EXPECT_EQ(c->ItemIndex(), 0);
    EXPECT_EQ(c->Text(), "Item 0");
    // x = 140 is on the drop-down button, which ends at 148, so this is a click that would
    // otherwise open the list.
    Click(ClientPoint(c->Handle(), 140, 12));
    EXPECT_FALSE(c->DroppedDown());
    // Sent straight to the control: read-only must hold back changes but still raise OnDblClick.
    c->Perform(win::WM_LBUTTONDBLCLK, 0, 0);
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_TRUE(c->IsFocused());
    // With read-only lifted the same key moves the selection from 0 to 1, which shows that the
    // keys had been reaching the box all along.
    c->SetReadOnly(false);
    PressKey(win::VK_DOWN);
    EXPECT_EQ(c->ItemIndex(), 1);
}

// ---- Extended combo box ------------------------------------------------------------------------------

// An image list of 16 x 12 images in plain colours.
constexpr fw::TColor kEditImageColours[3] = {0x00200080, 0x00208000, 0x00802000};
// The owner given here frees the list, so callers need not keep the pointer.
fw::TImageList* ThreeImages(fw::TComponent* owner) {
    auto* list = new fw::TImageList(owner, 16, 12);
    for (fw::TColor c : kEditImageColours) {
        fw::TBitmap b;
        b.SetSize(16, 12);
        b.Canvas()->Brush()->SetColor(c);
        b.Canvas()->FillRect(win::RECT{0, 0, 16, 12});
        list->Add(&b, nullptr);
    }
    return list;
}

TEST_F(SkinnedComboTest, ExtendedComboDrawsItemImagesAndIndents) {
    auto* c = new TsComboBoxEx(form);
    c->SetStyle(fw::csExDropDownList);
    c->SetImages(ThreeImages(form));
    c->SetBounds(100, 60, 180, 24);
    c->SetParent(form);
    // The second argument picks the image and the fifth the indent; just the second item is
    // indented, by 2 steps.
    c->ItemsEx()->AddItem("First", 0, -1, -1, 0, nullptr);
    c->ItemsEx()->AddItem("Second", 1, -1, -1, 2, nullptr);
    c->ItemsEx()->AddItem("Third", 2, -1, -1, 0, nullptr);
    c->SetItemIndex(0);
    Process();
    ASSERT_TRUE(c->SkinData()->Skinned());
    EXPECT_EQ(Decode(WindowPixel(c->Handle(), 0, 12)).section, Section("COMBOBOX"));
    const win::RECT b = c->ButtonRect();
    EXPECT_EQ(Decode(WindowPixel(c->Handle(), b.left + 1, 4)).section, Section("COMBOBTN"));
    // The closed box shows the selected item's image after the 3-pixel frame and 2-pixel margin.
    EXPECT_EQ(WindowPixel(c->Handle(), 3 + 2 + 8, 12), fw::ColorToRGB(kEditImageColours[0]));

    c->SetDroppedDown(true);
    Process();
    ASSERT_TRUE(c->DroppedDown());
    EXPECT_NE(c->ListHandler(), nullptr) << "every list is taken over, short or long";
    // The list is found through the inner combo box that the extended one wraps.
    win::COMBOBOXINFO ci{};
    ASSERT_TRUE(win::GetComboBoxInfo(c->ComboHandle(), &ci));
    const win::HWND list = ci.hwndList;
    const int ih = static_cast<int>(win::SendMessage(list, win::LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GE(ih, 12);
    // For an item height of 20 this gives 2 + (20 - 16) / 2 = 4. The check above keeps the height
    // from being less than the image's.
    const int imageTop = 2 + (ih - 4 - 12) / 2;  // centred in the item less its 2-pixel margins
    const std::uint32_t formColour = fw::ColorToRGB(c->Color());
    struct Row {
        int item, indent;
    } rows[] = {{0, 0}, {1, 2}, {2, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "item " << r.item);
        // Aims at the middle of the row's image: 6 is half its height and 8 half its width. An
        // indent step is 10 pixels, so item 1 is read at x = 20 + 2 + 8 = 30.
        const int y = r.item * ih + imageTop + 6;
        const int x = r.indent * 10 + 2 + 8;
        EXPECT_EQ(ClientPixel(list, x, y), fw::ColorToRGB(kEditImageColours[r.item]));
        // Nothing of the image left of it: the indent area keeps the control's colour.
        if (r.indent > 0) {
            // x = 5 lies within the 20 pixels of item 1's indent. That item is not selected, so
            // the control's plain colour is expected.
            EXPECT_EQ(ClientPixel(list, 5, y), formColour);
        }
    }
    // The selected list item is painted from the skin's selection, right of its image.
    EXPECT_EQ(Decode(ClientPixel(list, 2 + 16 + 4 + 40, imageTop + 1)).section, Section("SELECTION"));
    c->SetDroppedDown(false);
    Process();
}

// The edit part of a drop-down extended combo box shows the control's colour, which the skin
// gave it, and writes in its font colour: neither stays the window's white and black.
TEST_F(SkinnedComboTest, ExtendedComboEditPartTakesTheSkinColours) {
    auto* c = new TsComboBoxEx(form);
    c->SetStyle(fw::csExDropDown);
    c->SetBounds(100, 60, 180, 24);
    c->SetParent(form);
    // Wide letters give plenty of strokes, so that some pixels carry the pure font colour.
    c->ItemsEx()->AddItem("WWWWWWWW", -1, -1, -1, 0, nullptr);
    c->SetItemIndex(0);
    Process();
    ASSERT_TRUE(c->SkinData()->Skinned());
    const win::HWND edit = c->EditHandle();
    ASSERT_NE(edit, nullptr);
    const win::COLORREF back = fw::ColorToRGB(c->Color()), ink = fw::ColorToRGB(c->Font()->Color());
    // On a white background the count of white pixels below would say nothing.
    ASSERT_NE(back, 0xFFFFFFu) << "the diagnostic skin's combo box is not white";
    // Makes the edit part paint afresh, so the pixels read are those of its current colours.
    win::InvalidateRect(edit, nullptr, 1);
    Process();
    win::RECT r{};
    win::GetClientRect(edit, &r);
    int backs = 0, inks = 0, whites = 0;
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x) {
            const win::COLORREF p = ClientPixel(edit, x, y);
            backs += p == back;
            inks += p == ink;
            // White counts as a leftover of the window's own colours unless the font itself is
            // white.
            whites += p == 0xFFFFFFu && ink != 0xFFFFFFu;
        }
    // More than half of the client must be background; the rest is left for the text and its
    // smoothed edges.
    EXPECT_GT(backs, r.right * r.bottom / 2);
    EXPECT_GT(inks, 0) << "the text is written in the font colour";
    EXPECT_EQ(whites, 0);
}

}  // namespace
}  // namespace qorvel::test
