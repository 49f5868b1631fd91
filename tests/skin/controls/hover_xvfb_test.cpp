// The mouse going over skinned controls on a real X server (a private Xvfb), diagnostic skin: a
// control shows its normal and hot looks again from the pictures it kept of them, and a change of
// the control between two hovers shows after the next hover as a repaint from scratch paints it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "platform/win/presenter.h"
#include "skin/controls/check_box.h"
#include "skin/controls/panel.h"
#include "skin/controls/skinned_button.h"
#include "skin/controls/skinned_combo.h"
#include "skin/controls/skinned_edit.h"
#include "skin/core/messages.h"
#include "skin/core/skin_data.h"
#include "skin/core/skin_manager.h"
#include "skin/library.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/x11_fixture.h"

namespace {

using namespace skin;
namespace x11test = qorvel::x11test;

struct Kind {
    const char* name;
    std::function<fw::TWinControl*(fw::TForm*)> make;
    std::function<TsCommonData*(fw::TWinControl*)> data;
    // Whether a fade between two looks runs.
    std::function<bool(fw::TWinControl*)> fading = [](fw::TWinControl*) { return false; };
};

template <class T>
TsCommonData* DataOf(fw::TWinControl* c) {
    return static_cast<T*>(c)->SkinData();
}

class HoverOnScreen : public x11test::OnScreenTest {
protected:
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
        fw::InitApplicationObjects();
        skin::ResetLibraryState();
        skin::MessagesStartup();
        manager = diag::LoadDiagnostic();
        ASSERT_EQ(skin::DefaultManager, manager.get());
        form = new fw::TForm(fw::Application);
        form->SetBounds(40, 40, 360, 200);
        form->Show();
        ASSERT_TRUE(x11test::PumpUntil([&] { return win::x11::XWindowOf(form->Handle()) != 0; }));
    }
    void TearDown() override {
        if (!ServerUp()) return;
        delete form;
        x11test::PumpOnce();
        manager.reset();
        skin::MessagesShutdown();
        skin::ResetLibraryState();
        OnScreenTest::TearDown();
    }

    static win::RECT ScreenRect(fw::TWinControl* c) {
        win::RECT r{};
        win::GetWindowRect(c->Handle(), &r);
        return r;
    }
    // Moves the mouse to a point of the screen and waits until the control's hover flag says whether
    // it is over it, its fade has ended and the server shows what the program painted.
    void MoveTo(win::POINT p, const Kind& kind, fw::TWinControl* c, bool over) {
        win::presenter::MouseMove(p);
        TsCommonData* data = kind.data(c);
        ASSERT_TRUE(x11test::PumpUntil([&] { return data->Hovered == over && !kind.fading(c); }))
            << "hover " << over;
        ASSERT_TRUE(x11test::PumpUntilScreenShows(form->Handle()));
    }
    void Enter(const Kind& kind, fw::TWinControl* c, bool over = true) {
        const win::RECT r = ScreenRect(c);
        MoveTo(win::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, kind, c, over);
    }
    // To a spot of the form away from every control.
    void Leave(const Kind& kind, fw::TWinControl* c) {
        win::RECT f{};
        win::GetWindowRect(form->Handle(), &f);
        MoveTo(win::POINT{f.right - 12, f.bottom - 12}, kind, c, false);
    }
    static std::vector<std::uint32_t> Shown(fw::TWinControl* c) {
        return x11test::ServerPixels(ScreenRect(c));
    }

    std::unique_ptr<TsSkinManager> manager;
    fw::TForm* form = nullptr;
};

const Kind kButton{"button",
                   [](fw::TForm* f) -> fw::TWinControl* {
                       auto* b = new TsButton(f);
                       b->SetCaption("Button");
                       return b;
                   },
                   DataOf<TsButton>,
                   [](fw::TWinControl* c) { return static_cast<TsButton*>(c)->Core().FadeTimer != nullptr; }};
// A push button whose section fades its looks (the diagnostic skin's does not): the last of the
// kinds in a case, since the section stays so for the rest of it. A fade ends on the picture its
// cache holds, not on a repaint of the whole control: its hovers are compared with its own.
const Kind kFadingButton{
    "fading button",
    [](fw::TForm* f) -> fw::TWinControl* {
        auto* b = new TsButton(f);
        b->SetCaption("Button");
        TsSkinManager* m = DefaultManager;
        TsGeneralData& s = m->Sections[static_cast<std::size_t>(b->SkinData()->SectionIndex)];
        s.FadingEnabled = true;
        s.FadingIterations = 3;
        return b;
    },
    DataOf<TsButton>,
    [](fw::TWinControl* c) { return static_cast<TsButton*>(c)->Core().FadeTimer != nullptr; }};
const Kind kCheck{
    "check box",
    [](fw::TForm* f) -> fw::TWinControl* {
        auto* b = new TsCheckBox(f);
        b->SetAutoSize(false);
        b->SetCaption("Check");
        return b;
    },
    DataOf<TsCheckBox>,
    [](fw::TWinControl* c) { return static_cast<TsCheckBox*>(c)->Core().FadeTimer != nullptr; }};
const Kind kRadio{
    "radio button",
    [](fw::TForm* f) -> fw::TWinControl* {
        auto* b = new TsRadioButton(f);
        b->SetAutoSize(false);
        b->SetCaption("Option");
        return b;
    },
    DataOf<TsRadioButton>,
    [](fw::TWinControl* c) { return static_cast<TsRadioButton*>(c)->Core().FadeTimer != nullptr; }};
const Kind kCombo{"combo box",
                  [](fw::TForm* f) -> fw::TWinControl* {
                      auto* c = new TsComboBox(f);
                      c->SetStyle(fw::csDropDownList);
                      c->Items()->Add("First");
                      c->Items()->Add("Second");
                      c->SetItemIndex(0);
                      return c;
                  },
                  DataOf<TsComboBox>};
// A combo box whose inner edit lies over its field, as a form's combo box has it by default.
const Kind kDropDown{"drop-down combo box",
                     [](fw::TForm* f) -> fw::TWinControl* {
                         auto* c = new TsComboBox(f);
                         c->Items()->Add("First");
                         c->Items()->Add("Second");
                         c->SetItemIndex(0);
                         return c;
                     },
                     DataOf<TsComboBox>};
// A read-only drop-down combo box: focused, it shows its frame and button from its picture around
// an inner edit that paints nothing.
const Kind kReadOnlyDropDown{"read-only drop-down combo box",
                             [](fw::TForm* f) -> fw::TWinControl* {
                                 auto* c = new TsComboBox(f);
                                 c->SetReadOnly(true);
                                 c->Items()->Add("First");
                                 c->SetItemIndex(0);
                                 return c;
                             },
                             DataOf<TsComboBox>};
const Kind kEdit{"edit",
                 [](fw::TForm* f) -> fw::TWinControl* {
                     auto* e = new TsEdit(f);
                     e->SetText("Edit");
                     return e;
                 },
                 DataOf<TsEdit>};

struct Change {
    const char* name;
    const Kind* kind;
    std::function<void(fw::TWinControl*)> apply;
    // Whether the change is made a second time while the control does not redraw. An edit paints its
    // field itself, on an invalidation of its own: a hover repaints its frame alone, and a field
    // changed unseen stays so whatever the hover paints.
    bool quiet = true;
    // Whether the change shows in the hot look; otherwise it shows in the normal one (a push button
    // made the default, or focused, looks hot already), which the mouse leaving puts back.
    bool hot = true;
};

// The focus taken, with the caret hidden (its blinking would show in the pictures compared).
void Focus(fw::TWinControl* c) {
    c->SetFocus();
    win::HideCaret(win::GetFocus());
}
void Resize(fw::TWinControl* c) {
    c->SetBounds(c->Left(), c->Top(), c->Width() + 30, c->Height() + 2);
}
// Another skin: the same images in other colours.
void Recolour(fw::TWinControl*) {
    DefaultManager->SetHueOffset(DefaultManager->HueOffset() + 90);
}

const Change kChanges[] = {
    {"caption", &kButton, [](fw::TWinControl* c) { c->SetCaption("Renamed"); }},
    {"caption", &kCheck, [](fw::TWinControl* c) { c->SetCaption("Renamed"); }},
    {"checked", &kCheck, [](fw::TWinControl* c) { static_cast<TsCheckBox*>(c)->SetChecked(true); }},
    {"item", &kCombo, [](fw::TWinControl* c) { static_cast<TsComboBox*>(c)->SetItemIndex(1); }},
    {"item", &kDropDown, [](fw::TWinControl* c) { static_cast<TsComboBox*>(c)->SetItemIndex(1); }},
    {"text", &kDropDown, [](fw::TWinControl* c) { static_cast<TsComboBox*>(c)->SetText("Typed"); }},
    {"text", &kEdit, [](fw::TWinControl* c) { static_cast<TsEdit*>(c)->SetText("Typed"); }, false},
    {"default", &kButton, [](fw::TWinControl* c) { static_cast<TsButton*>(c)->SetDefault(true); }, true,
     false},
    {"disabled", &kButton, [](fw::TWinControl* c) { c->SetEnabled(false); }},
    {"disabled", &kCheck, [](fw::TWinControl* c) { c->SetEnabled(false); }},
    {"disabled", &kDropDown, [](fw::TWinControl* c) { c->SetEnabled(false); }},
    {"disabled", &kEdit, [](fw::TWinControl* c) { c->SetEnabled(false); }},
    {"focus", &kButton, Focus, true, false},
    {"focus", &kCheck, Focus},
    {"focus", &kDropDown, Focus},
    {"focus", &kEdit, Focus, false},
    {"size", &kButton, Resize},
    {"size", &kDropDown, Resize},
    {"size", &kEdit, Resize, false},
    {"skin", &kButton, Recolour},
    {"skin", &kDropDown, Recolour},
    {"skin", &kEdit, Recolour, false},
};

// Hovered twice, the control keeps pictures of both looks; after the change and one more hover the
// screen shows the control as a repaint from scratch in the same state shows it, and not as before.
// Each change is made once as it comes and once while the control's window does not redraw (the
// control paints nothing for it: only the next hover shows it).
TEST_F(HoverOnScreen, AChangeBetweenHoversShowsAfterTheNextHover) {
    for (const Change& change : kChanges) {
        for (const bool quiet : {false, true}) {
            // A control disabled while it does not redraw shows nothing of it: it takes no hover.
            if (quiet && (!change.quiet || std::string(change.name) == "disabled")) continue;
            SCOPED_TRACE(std::string(change.kind->name) + ": " + change.name + (quiet ? ", no redraw" : ""));
            fw::TWinControl* c = change.kind->make(form);
            c->SetBounds(40, 40, 120, 24);
            c->SetParent(form);
            const Kind& kind = *change.kind;
            TsCommonData* data = kind.data(c);
            ASSERT_TRUE(x11test::PumpUntilScreenShows(form->Handle()));
            for (int round = 0; round < 2; ++round) {
                Enter(kind, c);
                Leave(kind, c);
            }
            Enter(kind, c);
            std::vector<std::uint32_t> before = Shown(c);
            Leave(kind, c);
            if (!change.hot) before = Shown(c);

            if (quiet) win::SendMessage(c->Handle(), win::WM_SETREDRAW, win::FALSE, 0);
            change.apply(c);
            if (quiet) win::SendMessage(c->Handle(), win::WM_SETREDRAW, win::TRUE, 0);
            ASSERT_TRUE(x11test::PumpUntilScreenShows(form->Handle()));
            // A disabled control takes no hover.
            Enter(kind, c, c->Enabled());
            if (!change.hot) Leave(kind, c);
            const std::vector<std::uint32_t> afterHover = Shown(c);

            // The same state painted from scratch.
            data->Invalidate();
            ASSERT_TRUE(x11test::PumpUntil([&] { return win::GetUpdateRect(c->Handle(), nullptr, 0) == 0; }));
            win::SendMessage(c->Handle(), win::WM_NCPAINT, 0, 0);
            ASSERT_TRUE(x11test::PumpUntilScreenShows(form->Handle()));
            EXPECT_EQ(afterHover, Shown(c));
            if (c->Enabled()) {
                EXPECT_NE(afterHover, before) << "the change shows";
            }

            Leave(kind, c);
            delete c;
            x11test::PumpOnce();
        }
    }
}

// Going back and forth over a control, focused or not, shows the same two pictures each time: the
// kept pictures are the ones it paints.
TEST_F(HoverOnScreen, KeptPicturesAreThePaintedOnes) {
    const struct {
        const Kind* kind;
        bool focused;
    } kCases[] = {{&kButton, false},          {&kCheck, false},    {&kCheck, true},
                  {&kCombo, false},           {&kDropDown, false}, {&kReadOnlyDropDown, false},
                  {&kReadOnlyDropDown, true}, {&kEdit, false},     {&kEdit, true},
                  {&kFadingButton, false}};
    for (const auto& [kind, focused] : kCases) {
        SCOPED_TRACE(std::string(kind->name) + (focused ? ", focused" : ""));
        fw::TWinControl* c = kind->make(form);
        c->SetBounds(40, 40, 120, 24);
        c->SetParent(form);
        if (focused) Focus(c);
        ASSERT_TRUE(x11test::PumpUntilScreenShows(form->Handle()));
        Enter(*kind, c);
        const std::vector<std::uint32_t> hot = Shown(c);
        Leave(*kind, c);
        const std::vector<std::uint32_t> normal = Shown(c);
        // Focused, a control looks hot already.
        if (!focused) {
            EXPECT_NE(hot, normal);
        }
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(round);
            Enter(*kind, c);
            EXPECT_EQ(Shown(c), hot);
            Leave(*kind, c);
            EXPECT_EQ(Shown(c), normal);
        }
        delete c;
        x11test::PumpOnce();
    }
}

// The mouse going from a combo box to another skinned control: the box hears of it once, and
// shows its normal look.
TEST_F(HoverOnScreen, AComboBoxLeftForAnotherControlHearsItOnce) {
    for (const Kind* kind : {&kCombo, &kDropDown}) {
        SCOPED_TRACE(kind->name);
        fw::TWinControl* box = kind->make(form);
        box->SetBounds(40, 40, 120, 24);
        box->SetParent(form);
        auto* next = static_cast<TsEdit*>(kEdit.make(form));
        next->SetBounds(40, 100, 120, 24);
        next->SetParent(form);
        int leaves = 0;
        struct Counter {
            int* n;
            void Left(fw::TObject*) { ++*n; }
        } counter{&leaves};
        box->OnMouseLeave = fw::TNotifyEvent(&counter, &Counter::Left);
        ASSERT_TRUE(x11test::PumpUntilScreenShows(form->Handle()));
        Leave(*kind, box);
        const std::vector<std::uint32_t> normal = Shown(box);
        Enter(*kind, box);
        Enter(kEdit, next);
        EXPECT_EQ(leaves, 1);
        EXPECT_FALSE(kind->data(box)->Hovered);
        EXPECT_EQ(Shown(box), normal);
        delete next;
        delete box;
        x11test::PumpOnce();
    }
}

// A box whose hot look differs from its normal one in its glyph alone (the section's hot colours
// made its normal ones, its border taken away) puts on the screen, hover after hover, what a repaint from
// scratch puts there, also when its window was covered, repainted, moved or changed between two hovers: a
// hover that puts only the part of a look that differs from the one shown must know what is shown.
TEST_F(HoverOnScreen, AGlyphOnlyHoverShowsAsARepaintShowsIt) {
    const struct {
        const char* name;
        std::function<void(fw::TWinControl*)> apply;
    } kBetween[] = {
        {"nothing", [](fw::TWinControl*) {}},
        {"covered and uncovered",
         [](fw::TWinControl* c) {
             auto* cover = new TsPanel(c->Owner());
             cover->SetBounds(c->Left() + 10, c->Top() - 4, 50, c->Height() + 8);
             cover->SetParent(c->Parent());
             ASSERT_TRUE(x11test::PumpUntilScreenShows(c->Parent()->Handle()));
             delete cover;
             ASSERT_TRUE(x11test::PumpUntilScreenShows(c->Parent()->Handle()));
         }},
        {"form repainted",
         [](fw::TWinControl* c) {
             win::RedrawWindow(
                 c->Parent()->Handle(), nullptr, nullptr,
                 win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
             ASSERT_TRUE(x11test::PumpUntilScreenShows(c->Parent()->Handle()));
         }},
        {"moved and back",
         [](fw::TWinControl* c) {
             c->SetLeft(c->Left() + 7);
             ASSERT_TRUE(x11test::PumpUntilScreenShows(c->Parent()->Handle()));
             c->SetLeft(c->Left() - 7);
             ASSERT_TRUE(x11test::PumpUntilScreenShows(c->Parent()->Handle()));
         }},
        {"checked unseen",
         [](fw::TWinControl* c) {
             win::SendMessage(c->Handle(), win::WM_SETREDRAW, win::FALSE, 0);
             if (auto* box = dynamic_cast<TsCheckBox*>(c))
                 box->SetChecked(true);
             else
                 static_cast<TsRadioButton*>(c)->SetChecked(true);
             win::SendMessage(c->Handle(), win::WM_SETREDRAW, win::TRUE, 0);
             ASSERT_TRUE(x11test::PumpUntilScreenShows(c->Parent()->Handle()));
         }},
        {"box moved to the other side",
         [](fw::TWinControl* c) {
             if (auto* box = dynamic_cast<TsCheckBox*>(c))
                 box->SetAlignment(fw::lrLeftJustify);
             else
                 static_cast<TsRadioButton*>(c)->SetAlignment(fw::lrLeftJustify);
             ASSERT_TRUE(x11test::PumpUntilScreenShows(c->Parent()->Handle()));
         }},
        {"renamed unseen",
         [](fw::TWinControl* c) {
             win::SendMessage(c->Handle(), win::WM_SETREDRAW, win::FALSE, 0);
             c->SetCaption("Renamed");
             win::SendMessage(c->Handle(), win::WM_SETREDRAW, win::TRUE, 0);
             ASSERT_TRUE(x11test::PumpUntilScreenShows(c->Parent()->Handle()));
         }},
    };
    // The screen against the same look painted from scratch.
    auto expectAsRepainted = [&](const Kind& kind, fw::TWinControl* c) {
        const std::vector<std::uint32_t> shown = Shown(c);
        kind.data(c)->Invalidate();
        ASSERT_TRUE(x11test::PumpUntil([&] { return win::GetUpdateRect(c->Handle(), nullptr, 0) == 0; }));
        ASSERT_TRUE(x11test::PumpUntilScreenShows(form->Handle()));
        EXPECT_EQ(shown, Shown(c));
    };
    const struct {
        const Kind* kind;
        const char* section;
    } kKinds[] = {{&kCheck, "CHECKBOX"}, {&kRadio, "RADIOBUTTON"}};
    for (const auto& [kind, section] : kKinds) {
        const int index = DefaultManager->GetSkinIndex(section);
        ASSERT_TRUE(DefaultManager->IsValidSkinIndex(index)) << section;
        TsGeneralData& s = DefaultManager->Sections[static_cast<std::size_t>(index)];
        s.Props[1] = s.Props[0];
        s.BorderIndex = -1;
        for (const auto& between : kBetween) {
            SCOPED_TRACE(std::string(kind->name) + ", between hovers: " + between.name);
            fw::TWinControl* c = kind->make(form);
            c->SetBounds(40, 40, 120, 24);
            c->SetParent(form);
            ASSERT_TRUE(x11test::PumpUntilScreenShows(form->Handle()));
            // Hovered until both looks are kept and shown from their pictures.
            for (int round = 0; round < 3; ++round) {
                Enter(*kind, c);
                Leave(*kind, c);
            }
            Enter(*kind, c);
            const std::vector<std::uint32_t> hot = Shown(c);
            Leave(*kind, c);
            const std::vector<std::uint32_t> normal = Shown(c);
            // The looks differ, in a small part of the box.
            ASSERT_EQ(hot.size(), normal.size());
            std::size_t differ = 0;
            for (std::size_t i = 0; i < hot.size(); ++i) differ += hot[i] != normal[i] ? 1 : 0;
            EXPECT_GT(differ, 0u);
            EXPECT_LT(differ, hot.size() / 4);

            between.apply(c);
            for (int round = 0; round < 2; ++round) {
                Enter(*kind, c);
                Leave(*kind, c);
            }
            expectAsRepainted(*kind, c);
            for (int round = 0; round < 2; ++round) {
                Enter(*kind, c);
                Leave(*kind, c);
            }
            Enter(*kind, c);
            expectAsRepainted(*kind, c);
            Leave(*kind, c);
            delete c;
            x11test::PumpOnce();
        }
    }
}

}  // namespace
