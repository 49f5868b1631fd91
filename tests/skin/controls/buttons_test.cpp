// The skinned buttons on the diagnostic skin and the test clock: state fading frame by frame,
// press and release, the default and focused looks, the disabled dimming, the window region cut
// from the border mask, the bit button's glyph layout and glyph cells, and form descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/rtl/formstream.h"
#include "framework/vcl/actnlist.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"
#include "platform/controls/button.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/bit_button.h"
#include "skin/controls/check_box.h"
#include "skin/controls/fade.h"
#include "skin/controls/panel.h"
#include "skin/controls/skinned_button.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/glow.h"
#include "skin/forms/skin_provider.h"
#include "skin/windows/skin_hook.h"
#include "tests/skin/graphics/bitmap_test_support.h"
#include "tests/skin/library_state_test.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr int kButtonSection = 16;            // BUTTON in the diagnostic skin
constexpr int kButtonW = 100, kButtonH = 40;  // the buttons' size
constexpr int kCX = 50, kCY = 20;             // a point of the centre piece, away from any caption

class SkinnedButtonTest : public SkinLibraryTest {
protected:
    void SetUp() override {
        SkinLibraryTest::SetUp();
        MessagesStartup();
        ThirdPartyStartup();  // the buttons are known by name to form descriptions
        manager = diag::LoadDiagnostic();
        ASSERT_EQ(DefaultManager, manager.get());
        const int index = manager->GetSkinIndex("BUTTON");
        ASSERT_GE(index, 0);
        section = &manager->Sections[static_cast<std::size_t>(index)];
        section->FadingEnabled = true;
        section->FadingIterations = 5;
        form = new fw::TForm(fw::Application);
        form->SetBounds(40, 40, 400, 300);
        form->Show();
        Process();
    }
    void TearDown() override {
        ResetLibraryState();
        delete form;
        Process();
        manager.reset();
        ThirdPartyShutdown();
        MessagesShutdown();
        SkinLibraryTest::TearDown();
    }
    template <class T>
    T* Add(int x, int y, int w = kButtonW, int h = kButtonH) {
        auto* b = new T(form);
        b->SetCaption("");
        b->SetBounds(x, y, w, h);
        b->SetParent(form);
        Process();
        return b;
    }
    static DiagPixel At(fw::TWinControl* c, int x = kCX, int y = kCY) {
        return Decode(WindowPixel(c->Handle(), x, y));
    }
    static int StateAt(fw::TWinControl* c) { return At(c).state; }
    // The state of the centre piece, once the fades have ended.
    int SettledState(fw::TWinControl* c) {
        clock.Advance(200);
        Process();
        return StateAt(c);
    }

    std::unique_ptr<TsSkinManager> manager;
    TsGeneralData* section = nullptr;
    fw::TForm* form = nullptr;
};

// ---- Fading ------------------------------------------------------------------------------------------

TEST(FadeWeights, FramesRunFromTheOldImageToTheNew) {
    struct Case {
        int iterations;
        std::vector<int> weights;
    } cases[] = {{5, {204, 153, 102, 51, 0}}, {2, {127, 0}}, {1, {0}}};
    for (const Case& c : cases) {
        std::vector<int> got;
        for (int level = 1; level <= c.iterations; ++level) got.push_back(FadeWeight(level, c.iterations));
        EXPECT_EQ(got, c.weights) << c.iterations << " iterations";
    }
    EXPECT_EQ(FadeWeight(3, 0), 0);
}

TEST(FadeEvents, ControlSettingsWinOverTheManagers) {
    TsSkinManager m(nullptr);
    m.AnimEffects()->Buttons->Events = 1u << beMouseDown;
    const TmvAnimatEvents global = AnimatEventBit(aeGlobalDef);
    struct Case {
        TmvAnimatEvent event;
        TmvAnimatEvents events;
        bool fades;
    } cases[] = {
        {aeMouseEnter, AnimatEventBit(aeMouseEnter), true},  // its own choice, whatever the manager says
        {aeMouseLeave, AnimatEventBit(aeMouseEnter), false},
        {aeMouseDown, global, true},  // as the manager says
        {aeMouseEnter, global, false},
        {aeMouseUp, global, false},
        {aeMouseDown, 0, false},  // never
    };
    for (const Case& c : cases) EXPECT_EQ(EventEnabled(c.event, c.events, &m), c.fades) << c.event;
    // A control that names only aeGlobalDef fades on it: it is in its own set.
    EXPECT_TRUE(EventEnabled(aeGlobalDef, global, &m));
    m.AnimEffects()->Buttons->Events = 1u << beMouseUp;
    EXPECT_TRUE(EventEnabled(aeMouseUp, global, &m));
}

// One channel of a fade frame: the old image weighted by A = 255 - level * 256 / iterations.
int Blend(int from, int to, int level, int iterations) {
    const int a = std::clamp(255 - level * 256 / iterations, 0, 255);
    return (from * a + to * (255 - a) + 127) / 256;
}

TEST_F(SkinnedButtonTest, HoverFadesToTheHotImageInTenMillisecondSteps) {
    auto* b = Add<TsButton>(20, 20);
    ASSERT_TRUE(b->SkinData()->Skinned());
    EXPECT_EQ(At(b), Diag(kButtonSection, 0, diag::C, diag::BordersMask));
    const win::COLORREF from = WindowPixel(b->Handle(), kCX, kCY);
    const int animCount = CoreState().mvAnimCount;

    MoveMouse(ClientPoint(b->Handle(), kCX, kCY));
    ASSERT_NE(b->FadeTimer(), nullptr);
    EXPECT_EQ(CoreState().mvAnimCount, animCount + 1);
    EXPECT_EQ(WindowPixel(b->Handle(), kCX, kCY), from);  // nothing before the first tick
    std::vector<win::COLORREF> frames;
    for (int i = 0; i < 3; ++i) {
        clock.Advance(10);
        frames.push_back(WindowPixel(b->Handle(), kCX, kCY));
    }
    clock.Advance(100);
    Process();
    EXPECT_EQ(b->FadeTimer(), nullptr);
    EXPECT_EQ(CoreState().mvAnimCount, animCount);
    EXPECT_EQ(At(b), Diag(kButtonSection, 1, diag::C, diag::BordersMask));
    const win::COLORREF to = WindowPixel(b->Handle(), kCX, kCY);
    for (int level = 1; level <= 3; ++level) {
        const win::COLORREF f = frames[static_cast<std::size_t>(level - 1)];
        EXPECT_EQ(win::GetRValue(f), Blend(win::GetRValue(from), win::GetRValue(to), level, 5)) << level;
        EXPECT_EQ(win::GetGValue(f), Blend(win::GetGValue(from), win::GetGValue(to), level, 5)) << level;
        EXPECT_EQ(win::GetBValue(f), Blend(win::GetBValue(from), win::GetBValue(to), level, 5)) << level;
    }
    // Leaving fades back to the normal image.
    MoveMouse(ClientPoint(form->Handle(), 300, 250));
    EXPECT_EQ(SettledState(b), 0);
}

// Each fade after the first (the mouse going in and out again, by the same button or by a new one
// where a freed one was) blends from the image shown to the new one, and once it ends no fade
// counts as running.
TEST_F(SkinnedButtonTest, EveryLaterFadeBlendsFromTheShownImage) {
    const int animCount = CoreState().mvAnimCount;
    const win::POINT away = ClientPoint(form->Handle(), 300, 250);
    auto* b = Add<TsButton>(20, 20);
    struct Step {
        const char* what;
        bool over;
        int state;  // the state shown once the fade ended
    };
    for (const bool fresh : {false, true}) {
        if (fresh) {
            delete b;
            b = Add<TsButton>(20, 20);
        }
        for (const Step& step : {Step{"in", true, 1}, Step{"out", false, 0}, Step{"in again", true, 1}}) {
            SCOPED_TRACE(std::string(step.what) + (fresh ? ", new button" : ""));
            const win::COLORREF from = WindowPixel(b->Handle(), kCX, kCY);
            MoveMouse(step.over ? ClientPoint(b->Handle(), kCX, kCY) : away);
            ASSERT_NE(b->FadeTimer(), nullptr);
            EXPECT_EQ(CoreState().mvAnimCount, animCount + 1);
            std::vector<win::COLORREF> frames;
            for (int i = 0; i < 3; ++i) {
                clock.Advance(10);
                frames.push_back(WindowPixel(b->Handle(), kCX, kCY));
            }
            EXPECT_EQ(SettledState(b), step.state);
            EXPECT_EQ(b->FadeTimer(), nullptr);
            EXPECT_EQ(CoreState().mvAnimCount, animCount);
            const win::COLORREF to = WindowPixel(b->Handle(), kCX, kCY);
            for (int level = 1; level <= 3; ++level) {
                const win::COLORREF f = frames[static_cast<std::size_t>(level - 1)];
                EXPECT_EQ(win::GetRValue(f), Blend(win::GetRValue(from), win::GetRValue(to), level, 5))
                    << level;
                EXPECT_EQ(win::GetGValue(f), Blend(win::GetGValue(from), win::GetGValue(to), level, 5))
                    << level;
                EXPECT_EQ(win::GetBValue(f), Blend(win::GetBValue(from), win::GetBValue(to), level, 5))
                    << level;
            }
        }
        MoveMouse(away);
        SettledState(b);
    }
    delete b;
    Process();
    EXPECT_EQ(CoreState().mvAnimCount, animCount);
}

TEST_F(SkinnedButtonTest, WithoutFadingTheNewStateShowsAtOnce) {
    struct Case {
        const char* name;
        bool sectionFades;
        TmvAnimatEvents events;
        bool forbidden;
    } cases[] = {{"section", false, AnimatEventBit(aeGlobalDef), false},
                 {"control", true, 0, false},
                 {"forbidden", true, AnimatEventBit(aeGlobalDef), true}};
    for (const Case& c : cases) {
        section->FadingEnabled = c.sectionFades;
        CoreState().FadingForbidden = c.forbidden;
        auto* b = Add<TsButton>(20, 20);
        b->SetAnimatEvents(c.events);
        MoveMouse(ClientPoint(b->Handle(), kCX, kCY));
        Process();
        EXPECT_EQ(b->FadeTimer(), nullptr) << c.name;
        EXPECT_EQ(StateAt(b), 1) << c.name;
        MoveMouse(ClientPoint(form->Handle(), 300, 250));
        Process();
        EXPECT_EQ(StateAt(b), 0) << c.name;
        delete b;
        CoreState().FadingForbidden = false;
    }
}

TEST_F(SkinnedButtonTest, FadeWithoutFramesShowsTheNewStateAtOnce) {
    struct Case {
        int iterations;
        bool press;  // press and release fade with half the frames
    } cases[] = {{0, false}, {1, true}};
    for (const Case& c : cases) {
        section->FadingIterations = c.iterations;
        auto* b = Add<TsButton>(20, 20);
        const win::POINT p = ClientPoint(b->Handle(), kCX, kCY);
        MoveMouse(p);
        if (c.press) MouseDown(p);
        Process();
        EXPECT_EQ(b->FadeTimer(), nullptr) << c.iterations;
        EXPECT_EQ(StateAt(b), c.press ? 2 : 1) << c.iterations;
        if (c.press) MouseUp(p);
        MoveMouse(ClientPoint(form->Handle(), 300, 250));
        delete b;
    }
}

// ---- Press, release, default and focus ---------------------------------------------------------------

TEST_F(SkinnedButtonTest, PressAndReleaseShowThePressedImageAndClickOnce) {
    auto* b = Add<TsButton>(20, 20);
    int clicks = 0;
    struct Counter {
        int* n;
        void Click(fw::TObject*) { ++*n; }
    } counter{&clicks};
    b->OnClick = fw::TNotifyEvent(&counter, &Counter::Click);
    const win::POINT p = ClientPoint(b->Handle(), kCX, kCY);
    MoveMouse(p);
    EXPECT_EQ(SettledState(b), 1);
    MouseDown(p);
    EXPECT_FALSE(fw::Application->ShowHint() == false &&
                 CoreState().ShowHintStored);  // hints come back in MouseDown
    EXPECT_EQ(SettledState(b), 2);
    // Dragged off while held: no longer pressed.
    MoveMouse(ClientPoint(form->Handle(), 300, 250));
    EXPECT_NE(SettledState(b), 2);
    MoveMouse(p);
    EXPECT_EQ(SettledState(b), 2);
    MouseUp(p);
    EXPECT_EQ(SettledState(b), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(fw::Application->ShowHint());
}

// A button freed by a handler of its own event is not touched afterwards, whichever message raised
// the event (run under the address sanitizer), and the form goes on answering the mouse.
TEST_F(SkinnedButtonTest, ButtonFreedInItsOwnEventIsNotTouchedAfterwards) {
    struct Freer {
        TsButton** b;
        void Free() {
            delete *b;
            *b = nullptr;
        }
        void Notify(fw::TObject*) { Free(); }
        void Mouse(fw::TObject*, fw::TMouseButton, fw::TShiftState, int, int) { Free(); }
    };
    enum class Event { Down, Up, Click };
    struct Case {
        const char* name;
        Event event;
    };
    const win::POINT away = ClientPoint(form->Handle(), 300, 250);
    for (const Case& c :
         {Case{"mouse down", Event::Down}, Case{"mouse up", Event::Up}, Case{"click", Event::Click}}) {
        SCOPED_TRACE(c.name);
        MoveMouse(away);
        auto* b = Add<TsButton>(20, 20);
        Freer freer{&b};
        switch (c.event) {
            case Event::Down:
                b->OnMouseDown = fw::TMouseEvent(&freer, &Freer::Mouse);
                break;
            case Event::Up:
                b->OnMouseUp = fw::TMouseEvent(&freer, &Freer::Mouse);
                break;
            case Event::Click:
                b->OnClick = fw::TNotifyEvent(&freer, &Freer::Notify);
                break;
        }
        const win::POINT p = ClientPoint(b->Handle(), kCX, kCY);
        MoveMouse(p);
        if (b != nullptr) MouseDown(p);
        if (b != nullptr) MouseUp(p);
        EXPECT_EQ(b, nullptr);
        if (b != nullptr) delete b;
        MoveMouse(away);
        Process();
    }
    // A button put where the freed ones were still shows its hover.
    auto* b = Add<TsButton>(20, 20);
    MoveMouse(ClientPoint(b->Handle(), kCX, kCY));
    EXPECT_EQ(SettledState(b), 1);
}

TEST_F(SkinnedButtonTest, DownKeepsThePressedImage) {
    auto* b = Add<TsButton>(20, 20);
    b->SetDown(true);
    EXPECT_EQ(SettledState(b), 2);
    b->SetDown(false);
    EXPECT_EQ(SettledState(b), 0);
}

TEST_F(SkinnedButtonTest, FocusAndTheDefaultRoleShowTheHotImage) {
    auto* ok = Add<TsButton>(20, 20);
    auto* other = Add<TsButton>(20, 80);
    auto* edit = new fw::TEdit(form);
    edit->SetBounds(200, 20, 100, 24);
    edit->SetParent(form);
    ok->SetDefault(true);
    edit->SetFocus();
    Process();
    // Focus on a control that is not a button: the Default button is the active one.
    EXPECT_EQ(SettledState(ok), 1);
    EXPECT_EQ(SettledState(other), 0);
    // Focus on another button: that one is active, the Default button looks plain.
    other->SetFocus();
    Process();
    EXPECT_EQ(SettledState(other), 1);
    EXPECT_EQ(SettledState(ok), 0);
    // Both stay owner-drawn.
    for (auto* b : {ok, other})
        EXPECT_EQ(static_cast<win::DWORD>(win::GetWindowLongPtr(b->Handle(), win::GWL_STYLE)) & 0xF,
                  static_cast<win::DWORD>(win::BS_OWNERDRAW));
}

// A dialog's default button is named by its window style (BM_SETSTYLE with BS_DEFPUSHBUTTON), not by
// the Default property: such a button shows the hot image while the focus is on a control that is
// not a button, and the plain one once the style is taken back.
TEST_F(SkinnedButtonTest, DefaultPushButtonStyleShowsTheHotImage) {
    auto* button = Add<TsButton>(20, 20);
    auto* bit = Add<TsBitBtn>(20, 80);
    auto* edit = new fw::TEdit(form);
    edit->SetBounds(200, 20, 100, 24);
    edit->SetParent(form);
    edit->SetFocus();
    Process();
    struct Case {
        fw::TWinControl* control;
        TsCommonData* skinData;
    };
    for (const Case& c : {Case{button, button->SkinData()}, Case{bit, bit->SkinData()}}) {
        EXPECT_EQ(SettledState(c.control), 0) << c.control->ClassName();
        for (const auto& [style, state] :
             {std::pair{win::BS_DEFPUSHBUTTON, 1}, std::pair{win::BS_PUSHBUTTON, 0}}) {
            win::SendMessage(c.control->Handle(), win::BM_SETSTYLE, style, win::TRUE);
            c.skinData->Invalidate();
            EXPECT_EQ(SettledState(c.control), state) << c.control->ClassName() << " style " << style;
        }
    }
}

// ---- Disabled look and region ------------------------------------------------------------------------

TEST_F(SkinnedButtonTest, DisabledImageIsDimmedByDisabledKind) {
    struct Case {
        const char* name;
        TsDisabledKind kind;
    } cases[] = {{"blended", dkBlended}, {"grayed", dkGrayed}, {"both", dkBlended | dkGrayed}, {"none", 0}};
    for (const Case& c : cases) {
        auto* b = Add<TsButton>(20, 20);
        const win::COLORREF normal = WindowPixel(b->Handle(), kCX, kCY);
        // What the parent shows there without the button.
        b->SetVisible(false);
        Process();
        const win::COLORREF back = ClientPixel(form->Handle(), 20 + kCX, 20 + kCY);
        b->SetVisible(true);
        b->SetDisabledKind(c.kind);
        b->SetEnabled(false);
        Process();
        const win::COLORREF got = WindowPixel(b->Handle(), kCX, kCY);
        int want[3] = {win::GetRValue(normal), win::GetGValue(normal), win::GetBValue(normal)};
        const int bg[3] = {win::GetRValue(back), win::GetGValue(back), win::GetBValue(back)};
        if (c.kind & dkGrayed) want[0] = want[1] = want[2] = (want[0] + want[1] + want[2]) / 3;
        // Blended over the parent's ready background: the image keeps 40 %.
        if (c.kind & dkBlended)
            for (int i = 0; i < 3; ++i) want[i] = (want[i] * 40 + bg[i] * 60 + 50) / 100;
        EXPECT_NEAR(win::GetRValue(got), want[0], 1) << c.name;
        EXPECT_NEAR(win::GetGValue(got), want[1], 1) << c.name;
        EXPECT_NEAR(win::GetBValue(got), want[2], 1) << c.name;
        delete b;
    }
}

TEST_F(SkinnedButtonTest, WindowRegionLeavesOutTheMasksTransparentCorners) {
    auto* b = Add<TsButton>(20, 20);
    win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(win::GetWindowRgn(b->Handle(), rgn), win::ERROR);
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {{0, 0, false},
                 {kButtonW - 1, 0, false},
                 {0, kButtonH - 1, false},
                 {kButtonW - 1, kButtonH - 1, false},
                 {1, 0, true},
                 {0, 1, true},
                 {kButtonW - 2, 0, true},
                 {kButtonW - 1, kButtonH - 2, true},
                 {kCX, kCY, true},
                 {kButtonW - 1, kButtonH / 2, true}};
    for (const Case& c : cases) EXPECT_EQ(win::PtInRegion(rgn, c.x, c.y) != 0, c.inside) << c.x << "," << c.y;
    win::DeleteObject(rgn);
    // Without a skin the region goes.
    manager->SetActive(false);
    Process();
    EXPECT_EQ(win::GetWindowRgn(b->Handle(), rgn = win::CreateRectRgn(0, 0, 0, 0)), win::ERROR);
    win::DeleteObject(rgn);
}

// The region cut from the mask is kept for the next button of the same size and state: buttons of
// two sizes painted in turn, and one sized after its first paint, each get the corners of their own
// size, pressed and released.
TEST_F(SkinnedButtonTest, RegionsOfEachSizeCutTheirOwnCorners) {
    auto corners = [](fw::TWinControl* c) {
        win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
        std::string shape;
        if (win::GetWindowRgn(c->Handle(), rgn) != win::ERROR) {
            const int w = c->Width(), h = c->Height();
            const win::POINT points[] = {{0, 0},     {w - 1, 0}, {0, h - 1},     {w - 1, h - 1}, {1, 0},
                                         {w - 2, 0}, {0, 1},     {w - 1, h - 2}, {w / 2, h / 2}};
            for (const win::POINT& p : points) shape += win::PtInRegion(rgn, p.x, p.y) ? '1' : '0';
        }
        win::DeleteObject(rgn);
        return shape;
    };
    const std::string kCut = "000011111";  // the four corners out, their neighbours and the middle in
    auto* a = Add<TsButton>(20, 20);
    auto* b = Add<TsButton>(20, 80, 60, 30);
    auto* c = Add<TsButton>(20, 140);
    EXPECT_EQ(corners(a), kCut);
    EXPECT_EQ(corners(b), kCut);
    EXPECT_EQ(corners(c), kCut);
    // Sized after its first paint.
    c->SetBounds(20, 140, 70, 26);
    Process();
    EXPECT_EQ(corners(c), kCut) << "sized";
    // Pressed and released.
    c->SetDown(true);
    Process();
    EXPECT_EQ(corners(c), kCut) << "pressed";
    c->SetDown(false);
    Process();
    EXPECT_EQ(corners(c), kCut) << "released";
    EXPECT_EQ(corners(a), kCut);
}

// The corners the region cuts away show what lies beneath the button: the form alone, a panel
// under a corner, and the form again where a button that shrank no longer reaches.
TEST_F(SkinnedButtonTest, CornersCutAwayShowWhatLiesBeneath) {
    constexpr int kPanelSection = 27;  // PANEL in the diagnostic skin
    auto formAt = [&](int x, int y) { return Decode(ClientPixel(form->Handle(), x, y)).section; };
    // Alone on the form.
    auto* alone = Add<TsButton>(20, 20);
    EXPECT_EQ(formAt(20, 20), diag::kForm);
    EXPECT_EQ(formAt(20 + kButtonW - 1, 20 + kButtonH - 1), diag::kForm);
    EXPECT_EQ(At(alone).section, kButtonSection);
    // A corner over a panel of the form.
    auto* panel = new TsPanel(form);
    panel->SetBounds(150, 10, 60, 60);
    panel->SetParent(form);
    Process();
    ASSERT_EQ(formAt(160, 20), kPanelSection);
    auto* over = Add<TsButton>(180, 40);
    EXPECT_EQ(formAt(180, 40), kPanelSection);
    EXPECT_EQ(At(over).section, kButtonSection);
    // A button that shrinks: the form shows again where it reached, and beside its new corners.
    auto* shrinking = Add<TsButton>(20, 120);
    shrinking->SetBounds(20, 120, 60, 30);
    Process();
    EXPECT_EQ(formAt(20 + kButtonW - 10, 120 + kButtonH - 5), diag::kForm);
    EXPECT_EQ(formAt(20 + 59, 120 + 29), diag::kForm);
    EXPECT_EQ(formAt(20, 120), diag::kForm);
    EXPECT_EQ(At(shrinking, 30, 15).section, kButtonSection);
}

// Whether the parent alone shows under a button follows its siblings as they come, move, are
// sized, hide, show and go, and the button's own moves: the answer kept between two buttons'
// paints must not outlive the layout it was found for. Each row changes one thing and asks again.
TEST_F(SkinnedButtonTest, ParentAloneFollowsTheSiblingsAndTheButton) {
    auto* b = Add<TsButton>(20, 20);
    auto* other = Add<TsButton>(200, 20);
    fw::TLabel* label = nullptr;
    auto alone = [&] { return b->Core().ShowsParentAlone(GetParentCache(b->SkinData())); };
    struct Step {
        const char* what;
        std::function<void()> change;
        bool alone;
    } steps[] = {
        {"a sibling away from it", [] {}, true},
        {"the sibling moved over it", [&] { other->SetBounds(60, 30, kButtonW, kButtonH); }, false},
        {"the sibling hidden", [&] { other->SetVisible(false); }, true},
        {"the sibling shown", [&] { other->SetVisible(true); }, false},
        {"the sibling sized off it", [&] { other->SetBounds(60 + kButtonW - 40, 30, 10, 10); }, true},
        {"the button moved onto the sibling", [&] { b->SetBounds(90, 20, kButtonW, kButtonH); }, false},
        {"the button moved away", [&] { b->SetBounds(20, 150, kButtonW, kButtonH); }, true},
        {"a label added over it",
         [&] {
             label = new fw::TLabel(form);
             label->SetBounds(30, 160, 40, 10);
             label->SetParent(form);
         },
         false},
        {"the label taken off the form", [&] { label->SetParent(nullptr); }, true},
        {"the label put back", [&] { label->SetParent(form); }, false},
        {"the label freed", [&] { delete label; }, true},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(alone(), step.alone) << step.what;
        // Asked twice with nothing changed between: the same answer.
        EXPECT_EQ(alone(), step.alone) << step.what << ", asked again";
    }
}

// A form shown for the first time paints itself and then each of its controls once: the buttons'
// new regions and the parent's news to the check boxes ask for no second paint. (The form may see
// one more paint message for its frame alone, which its new window region asks for.)
TEST_F(SkinnedButtonTest, FirstShowPaintsTheFormAndThenEachControlOnce) {
    auto* f = new fw::TForm(fw::Application);
    f->SetBounds(60, 60, 440, 120);
    std::vector<fw::TWinControl*> controls;
    for (int i = 0; i < 4; ++i) {
        fw::TWinControl* c = nullptr;
        if (i % 2 == 0)
            c = new TsButton(f);
        else
            c = new TsCheckBox(f);
        c->SetCaption("Control");
        c->SetBounds(10 + i * 100, 20, 92, 24);
        c->SetParent(f);
        controls.push_back(c);
    }
    f->HandleNeeded();
    new TsSkinProvider(f);
    MessageSpy spy;
    spy.Watch(f->Handle());
    for (fw::TWinControl* c : controls) spy.Watch(c->Handle());
    f->Show();
    Process();
    std::vector<win::HWND> painted;
    for (const auto& m : spy.Log())
        if (m.message == win::WM_PAINT && (painted.empty() || m.hwnd != f->Handle()))
            painted.push_back(m.hwnd);
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(painted.front(), f->Handle());
    for (fw::TWinControl* c : controls)
        EXPECT_EQ(std::count(painted.begin(), painted.end(), c->Handle()), 1) << c->ClassName();
    EXPECT_LE(spy.Count(f->Handle(), win::WM_PAINT), 2);
    EXPECT_EQ(At(controls[0]).section, kButtonSection);
    EXPECT_EQ(Decode(ClientPixel(f->Handle(), 10, 20)).section, diag::kForm);  // a cut corner
    delete f;
    Process();
}

// ---- Bit button ----------------------------------------------------------------------------------------

constexpr win::COLORREF kButtonGlyphColour = 0x00408020;

// A 16 x 16 glyph of one colour whose bottom-left pixel (the transparent colour) differs.
std::unique_ptr<fw::TBitmap> PlainGlyph() {
    auto g = std::make_unique<fw::TBitmap>();
    g->SetPixelFormat(fw::pf24bit);
    g->SetSize(16, 16);
    g->Canvas()->Brush()->SetColor(kButtonGlyphColour);
    g->Canvas()->FillRect(win::RECT{0, 0, 16, 16});
    g->Canvas()->SetPixel(0, 15, 0x00FF00FF);
    return g;
}

TEST_F(SkinnedButtonTest, BitButtonPlacesItsGlyphByLayoutMarginAndSpacing) {
    constexpr int w = 160, h = 60, gw = 16, gh = 16;
    struct Case {
        const char* name;
        fw::TButtonLayout layout;
        fw::TAlignment alignment;
        int margin, spacing;
        bool caption;
    } cases[] = {
        {"left, left-justified", fw::blGlyphLeft, fw::taLeftJustify, 4, 3, true},
        {"left, right-justified", fw::blGlyphLeft, fw::taRightJustify, 7, 5, true},
        {"right, right-justified", fw::blGlyphRight, fw::taRightJustify, 6, 2, true},
        {"right, left-justified", fw::blGlyphRight, fw::taLeftJustify, 5, 4, true},
        {"top", fw::blGlyphTop, fw::taCenter, -1, 6, true},
        {"bottom", fw::blGlyphBottom, fw::taCenter, -1, 2, true},
        {"centred, no caption", fw::blGlyphLeft, fw::taCenter, -1, 4, false},
    };
    for (const Case& c : cases) {
        auto* b = Add<TsBitBtn>(20, 20, w, h);
        b->SetCaption("Ok");
        b->SetShowCaption(c.caption);
        b->SetGlyph(PlainGlyph().get());
        b->SetLayout(c.layout);
        b->SetAlignment(c.alignment);
        b->SetMargin(c.margin);
        b->SetSpacing(c.spacing);
        Process();
        const win::SIZE t = b->TextRectSize();
        ASSERT_EQ(t.cx > 0, c.caption) << c.name;
        const int s = t.cx > 0 ? c.spacing : 0, m = c.margin;
        win::POINT g{0, 0};
        int textX = 0, textY = 0;
        switch (c.layout) {
            case fw::blGlyphLeft:
                g.y = (h - gh + 1) / 2;
                if (c.alignment == fw::taLeftJustify) {
                    g.x = m;
                    textX = m + gw + s;
                } else if (c.alignment == fw::taRightJustify) {
                    textX = w - m - t.cx;
                    g.x = textX - s - gw;
                } else {
                    g.x = (w - gw + 1) / 2;  // alone in the middle
                }
                textY = (h - t.cy + 1) / 2;
                break;
            case fw::blGlyphRight:
                g.y = (h - gh + 1) / 2;
                if (c.alignment == fw::taLeftJustify) {
                    g.x = m + t.cx + s;
                    textX = m;
                } else {
                    g.x = w - m - gw;
                    textX = g.x - s - t.cx;
                }
                textY = (h - t.cy + 1) / 2;
                break;
            case fw::blGlyphTop:
                g.x = (w - gw + 1) / 2;
                g.y = (h - gh - s - t.cy) / 2;
                textX = (w - t.cx + 1) / 2;
                textY = g.y + gh + s;
                break;
            case fw::blGlyphBottom:
                g.x = (w - gw + 1) / 2;
                g.y = h - gh - (h - gh - s - t.cy) / 2;
                textX = (w - t.cx + 1) / 2;
                textY = g.y - s - t.cy;
                break;
        }
        EXPECT_EQ(WindowPixel(b->Handle(), g.x, g.y), kButtonGlyphColour) << c.name;
        EXPECT_EQ(WindowPixel(b->Handle(), g.x + gw - 1, g.y + gh - 1), kButtonGlyphColour) << c.name;
        EXPECT_NE(WindowPixel(b->Handle(), g.x - 1, g.y), kButtonGlyphColour) << c.name;
        EXPECT_NE(WindowPixel(b->Handle(), g.x, g.y - 1), kButtonGlyphColour) << c.name;
        EXPECT_NE(WindowPixel(b->Handle(), g.x + gw, g.y + gh), kButtonGlyphColour) << c.name;
        if (c.caption) {
            const win::RECT r = b->CaptionRectOfLayout();
            EXPECT_EQ(r.left, textX) << c.name;
            EXPECT_EQ(r.top, textY) << c.name;
        }
        delete b;
    }
}

// A 32-bit glyph of `cells` cells of 12 x 12, cell i in colour i of the table, opaque.
constexpr std::uint32_t kCellColours[4] = {0x00C00000, 0x0000C000, 0x000000C0, 0x00C0C000};
std::unique_ptr<fw::TBitmap> CellGlyph(int cells) {
    auto g = std::make_unique<fw::TBitmap>();
    g->SetPixelFormat(fw::pf32bit);
    g->SetSize(12 * cells, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12 * cells; ++x) gfxtest::Set(g.get(), x, y, 0xFF000000u | kCellColours[x / 12]);
    return g;
}

TEST_F(SkinnedButtonTest, BitButtonGlyphCellFollowsTheStateAndNumGlyphs) {
    struct Case {
        int cells;
        const char* state;
        int cell;
    } cases[] = {{4, "normal", 0}, {4, "focused", 1}, {4, "down", 2}, {3, "down", 2},
                 {2, "down", 1},   {2, "focused", 1}, {1, "down", 0}, {1, "focused", 0}};
    for (const Case& c : cases) {
        auto* b = Add<TsBitBtn>(20, 20, 120, 50);
        b->SetGlyph(CellGlyph(c.cells).get());
        b->SetNumGlyphs(c.cells);
        b->SetMargin(10);
        b->SetLayout(fw::blGlyphLeft);
        b->SetAlignment(fw::taLeftJustify);
        if (std::string(c.state) == "focused") b->SetFocus();
        if (std::string(c.state) == "down") b->SetDown(true);
        clock.Advance(200);
        Process();
        const win::RECT r = b->ImgRect();
        const std::uint32_t want = kCellColours[c.cell];
        // An opaque pixel is copied as ((s - d) * 255 + d * 256) >> 8: the source, or one less.
        const win::COLORREF px = WindowPixel(b->Handle(), r.left + 5, r.top + 5);
        const int want3[3] = {static_cast<int>((want >> 16) & 0xFF), static_cast<int>((want >> 8) & 0xFF),
                              static_cast<int>(want & 0xFF)};
        const int got3[3] = {win::GetRValue(px), win::GetGValue(px), win::GetBValue(px)};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got3[i], want3[i], 1) << c.cells << " cells, " << c.state << ", channel " << i;
        delete b;
    }
}

TEST_F(SkinnedButtonTest, BitButtonBlendIsClampedAndOnPaintSeesTheFinishedCache) {
    auto* b = Add<TsBitBtn>(20, 20);
    b->SetBlend(150);
    EXPECT_EQ(b->Blend(), 100);
    b->SetBlend(-3);
    EXPECT_EQ(b->Blend(), 0);
    struct Painter {
        int calls = 0;
        std::uint32_t centre = 0;
        void Paint(fw::TObject*, fw::TBitmap* bmp) {
            ++calls;
            centre = gfxtest::Get(bmp, kCX, kCY) & 0x00FFFFFF;
        }
    } painter;
    b->OnPaint = TBmpPaintEvent(&painter, &Painter::Paint);
    b->SetDisabledKind(dkGrayed);
    b->SetEnabled(false);
    Process();
    ASSERT_GT(painter.calls, 0);
    const std::uint32_t c = painter.centre;
    EXPECT_EQ((c >> 16) & 0xFF, c & 0xFF);  // already grey
    EXPECT_EQ((c >> 8) & 0xFF, c & 0xFF);
}

// ---- Form descriptions -----------------------------------------------------------------------------------

TEST_F(SkinnedButtonTest, FormDescriptionsRoundTripBothButtons) {
    const std::string text =
        "object Form1: TForm\n"
        "  Left = 10\n"
        "  Top = 10\n"
        "  Width = 300\n"
        "  Height = 200\n"
        "  object Button1: TsButton\n"
        "    Left = 8\n"
        "    Top = 8\n"
        "    Width = 90\n"
        "    Height = 30\n"
        "    Caption = 'Пуск'\n"
        "    AnimatEvents = [aeMouseEnter, aeMouseDown]\n"
        "    SkinData.SkinSection = 'SPEEDBUTTON'\n"
        "    SkinData.HUEOffset = 20\n"
        "    DisabledKind = [dkGrayed]\n"
        "    FocusMargin = 3\n"
        "    CommandLinkHint = 'second line'\n"
        "    ImageAlignment = iaTop\n"
        "    ImageMargins.Bottom = 10\n"
        "    ContentMargin = 9\n"
        "    Style = bsCommandLink\n"
        "    WordWrap = False\n"
        "  end\n"
        "  object BitBtn1: TsBitBtn\n"
        "    Left = 8\n"
        "    Top = 50\n"
        "    Width = 90\n"
        "    Height = 30\n"
        "    Caption = 'Стоп'\n"
        "    Layout = blGlyphTop\n"
        "    Spacing = 2\n"
        "    Blend = 30\n"
        "    DisabledGlyphKind = [dgBlended, dgGrayed]\n"
        "    Grayed = True\n"
        "    ShowCaption = False\n"
        "    DrawOverBorder = False\n"
        "    TextAlignment = taLeftJustify\n"
        "    Alignment = taRightJustify\n"
        "    Reflected = True\n"
        "  end\n"
        "end\n";
    fw::TForm first(nullptr);
    fw::ReadComponentFromText(&first, text, "buttons.form");
    auto* button = dynamic_cast<TsButton*>(first.FindComponent("Button1"));
    auto* bit = dynamic_cast<TsBitBtn*>(first.FindComponent("BitBtn1"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(bit, nullptr);
    EXPECT_EQ(button->Caption(), "Пуск");
    EXPECT_EQ(button->AnimatEvents(), AnimatEventBit(aeMouseEnter) | AnimatEventBit(aeMouseDown));
    EXPECT_EQ(button->SkinData()->SkinSection(), "SPEEDBUTTON");
    EXPECT_EQ(button->SkinData()->HUEOffset(), 20);
    EXPECT_EQ(button->DisabledKind(), static_cast<TsDisabledKind>(dkGrayed));
    EXPECT_EQ(button->FocusMargin(), 3);
    EXPECT_EQ(button->ImageAlignment(), iaTop);
    EXPECT_EQ(button->ImageMargins()->Bottom(), 10);
    EXPECT_EQ(button->ContentMargin(), 9);
    EXPECT_EQ(button->Style(), bsCommandLink);
    EXPECT_FALSE(button->WordWrap());
    EXPECT_EQ(bit->Layout(), fw::blGlyphTop);
    EXPECT_EQ(bit->Blend(), 30);
    EXPECT_EQ(bit->DisabledGlyphKind(), static_cast<TsDisabledGlyphKind>(dgBlended | dgGrayed));
    EXPECT_TRUE(bit->Grayed());
    EXPECT_FALSE(bit->ShowCaption());
    EXPECT_FALSE(bit->DrawOverBorder());
    EXPECT_EQ(bit->TextAlignment(), fw::taLeftJustify);
    EXPECT_EQ(bit->Alignment(), fw::taRightJustify);
    EXPECT_TRUE(bit->Reflected());
    // Written and read again, the description stays the same; defaults are not written.
    const std::string written = fw::WriteComponentToText(&first);
    EXPECT_EQ(written.find("ShowFocus"), std::string::npos) << written;
    EXPECT_EQ(written.find("TextOffset"), std::string::npos) << written;
    fw::TForm second(nullptr);
    fw::ReadComponentFromText(&second, written, "written.form");
    EXPECT_EQ(fw::WriteComponentToText(&second), written);
}

}  // namespace
}  // namespace qorvel::test

namespace qorvel::test {
namespace {

// ---- Push button layout and images ----------------------------------------------------------------------

// An image list of 16 x 12 images, image i filled with colour i of the table.
constexpr fw::TColor kButtonImageColours[5] = {0x00200080, 0x00208000, 0x00802000, 0x00808000, 0x00008080};
fw::TImageList* FiveImages(fw::TComponent* owner) {
    auto* list = new fw::TImageList(owner, 16, 12);
    for (fw::TColor c : kButtonImageColours) {
        fw::TBitmap b;
        b.SetSize(16, 12);
        b.Canvas()->Brush()->SetColor(c);
        b.Canvas()->FillRect(win::RECT{0, 0, 16, 12});
        list->Add(&b, nullptr);
    }
    return list;
}

TEST_F(SkinnedButtonTest, ButtonPlacesImageAndCaptionByAlignmentAndMargins) {
    constexpr int w = 160, h = 80, m = 6, iw = 16, ih = 12;
    struct Case {
        const char* name;
        TImageAlignment alignment;
        int ml, mt, mr, mb;
        win::POINT glyph;
        win::RECT caption;  // for an empty caption
    } cases[] = {
        {"left", iaLeft, 3, 0, 2, 0, {3 + m, (h - ih) / 2}, {3 + m + iw + 2, h / 2, w - m, h - h / 2}},
        {"right",
         iaRight,
         3,
         0,
         2,
         0,
         {w - 2 - m - iw, (h - ih) / 2},
         {m, h / 2, w - (2 + m + iw + 3), h - h / 2}},
        // The image goes below the top edge by the bottom margin; the caption starts below the top
        // margin, two content margins and the image.
        {"top", iaTop, 0, 0, 0, 10, {(w - iw) / 2, 10 + m}, {m, (0 + 2 * m + ih + h - m) / 2, w - m, 0}},
        {"bottom", iaBottom, 0, 4, 0, 5, {(w - iw) / 2, h - 5 - m - ih}, {m, 0, w - m, 0}},
        {"centre",
         iaCenter,
         0,
         0,
         0,
         0,
         {(w - iw) / 2, (h - ih) / 2},
         {w / 2 - 1, h / 2, w / 2 + 1, h - h / 2}},
    };
    // Vertical caption edges of "top" and "bottom" follow their rules below.
    cases[2].caption.bottom = cases[2].caption.top;
    const int bottomEdge = h - (5 + m + ih + 4);
    cases[3].caption.top = (bottomEdge - 4) / 2 + 4;
    cases[3].caption.bottom = cases[3].caption.top;
    for (const Case& c : cases) {
        auto* b = Add<TsButton>(20, 20, w, h);
        b->SetImages(FiveImages(form));
        b->SetImageIndex(0);
        b->SetImageAlignment(c.alignment);
        b->ImageMargins()->SetMargin(0, c.ml);
        b->ImageMargins()->SetMargin(1, c.mt);
        b->ImageMargins()->SetMargin(2, c.mr);
        b->ImageMargins()->SetMargin(3, c.mb);
        Process();
        const win::RECT g = b->GlyphRect();
        EXPECT_EQ(g.left, c.glyph.x) << c.name;
        EXPECT_EQ(g.top, c.glyph.y) << c.name;
        EXPECT_EQ(g.right - g.left, iw) << c.name;
        const win::RECT r = b->CaptionRect();
        EXPECT_EQ(r.left, c.caption.left) << c.name;
        EXPECT_EQ(r.top, c.caption.top) << c.name;
        EXPECT_EQ(r.right, c.caption.right) << c.name;
        EXPECT_EQ(r.bottom, c.caption.bottom) << c.name;
        // The image shows there, in its own colour.
        EXPECT_EQ(WindowPixel(b->Handle(), g.left + 4, g.top + 4), fw::ColorToRGB(kButtonImageColours[0]))
            << c.name;
        delete b;
    }
}

// The see-through part of a list image shows the skinned button under it, not the key colour the
// image was laid on.
TEST_F(SkinnedButtonTest, ListImageKeepsItsSeeThroughPart) {
    auto* plain = Add<TsBitBtn>(20, 20, 100, 40);
    auto* b = Add<TsBitBtn>(20, 80, 100, 40);
    auto* list = new fw::TImageList(form, 16, 12);
    fw::TBitmap image;
    image.SetSize(16, 12);
    image.Canvas()->Brush()->SetColor(0x00FFFFFF);
    image.Canvas()->FillRect(win::RECT{0, 0, 16, 12});
    image.Canvas()->Brush()->SetColor(kButtonImageColours[1]);
    image.Canvas()->FillRect(win::RECT{8, 0, 16, 12});
    list->AddMasked(&image, 0x00FFFFFF);  // the left half is see-through
    b->SetImages(list);
    b->SetImageIndex(0);
    Process();
    const win::RECT g = b->GlyphParams().Rect;
    EXPECT_EQ(WindowPixel(b->Handle(), g.left + 12, g.top + 6), fw::ColorToRGB(kButtonImageColours[1]));
    EXPECT_EQ(WindowPixel(b->Handle(), g.left + 3, g.top + 6),
              WindowPixel(plain->Handle(), g.left + 3, g.top + 6));
}

TEST_F(SkinnedButtonTest, ButtonImageIndexFollowsTheState) {
    auto* b = Add<TsButton>(20, 20, 160, 60);
    b->SetImages(FiveImages(form));
    b->SetImageIndex(0);
    struct Case {
        const char* state;
        bool ownIndex;
        int image;
    } cases[] = {{"normal", true, 0},   {"pressed", true, 2},  {"pressed", false, 0}, {"focused", true, 3},
                 {"focused", false, 0}, {"disabled", true, 4}, {"disabled", false, 0}};
    for (const Case& c : cases) {
        b->SetHotImageIndex(c.ownIndex ? 1 : -1);
        b->SetPressedImageIndex(c.ownIndex ? 2 : -1);
        b->SetSelectedImageIndex(c.ownIndex ? 3 : 7);  // 7: outside the list
        b->SetDisabledImageIndex(c.ownIndex ? 4 : -1);
        const std::string s = c.state;
        b->SetDown(s == "pressed");
        b->SetEnabled(s != "disabled");
        if (s == "focused") b->SetFocus();
        if (s != "focused") form->SetFocusedControl(nullptr);
        Process();
        EXPECT_EQ(b->GlyphIndex(), c.image) << c.state << (c.ownIndex ? " own" : " fallback");
        if (s != "disabled") {
            const win::RECT g = b->GlyphRect();
            EXPECT_EQ(WindowPixel(b->Handle(), g.left + 4, g.top + 4),
                      fw::ColorToRGB(kButtonImageColours[c.image]))
                << c.state;
        }
    }
    // A freed image list is let go, by both buttons.
    auto* bit = Add<TsBitBtn>(20, 100, 160, 60);
    bit->SetImages(b->Images());
    bit->SetImageIndex(1);
    Process();
    delete b->Images();
    EXPECT_EQ(b->Images(), nullptr);
    EXPECT_EQ(bit->Images(), nullptr);
    Process();
}

TEST_F(SkinnedButtonTest, FocusFrameSurroundsACaptionWhereTheSkinAsksForIt) {
    struct Case {
        const char* name;
        bool sectionShowsFocus, showFocus;
        const char* caption;
        bool frame;
    } cases[] = {{"shown", true, true, "Go", true},
                 {"section without focus", false, true, "Go", false},
                 {"ShowFocus off", true, false, "Go", false},
                 {"empty caption", true, true, "", false}};
    for (const Case& c : cases) {
        section->ShowFocus = c.sectionShowsFocus;
        auto* b = Add<TsButton>(20, 20, 120, 40);
        b->SetCaption(c.caption);
        b->SetShowFocus(c.showFocus);
        b->SetFocusMargin(2);
        b->SetFocus();
        clock.Advance(200);
        Process();
        win::RECT r = b->CaptionRect();
        win::InflateRect(&r, 2, 2);
        // The dotted frame's top edge: black dots between button-face ones.
        int black = 0;
        for (int x = r.left; x < r.right; ++x)
            if (WindowPixel(b->Handle(), x, r.top) == win::RGB(0, 0, 0)) ++black;
        EXPECT_EQ(black > 0, c.frame) << c.name;
        delete b;
    }
}

TEST_F(SkinnedButtonTest, PrintingPaintsTheSkinnedImageIntoTheGivenContext) {
    auto* b = Add<TsButton>(20, 20);
    auto* bit = Add<TsBitBtn>(20, 80);
    for (fw::TWinControl* c : {static_cast<fw::TWinControl*>(b), static_cast<fw::TWinControl*>(bit)}) {
        fw::TBitmap target;
        target.SetPixelFormat(fw::pf32bit);
        target.SetSize(kButtonW, kButtonH);
        win::SendMessage(c->Handle(), win::WM_PRINT, reinterpret_cast<win::WPARAM>(target.Canvas()->Handle()),
                         win::PRF_CLIENT);
        const std::uint32_t px = gfxtest::Get(&target, kCX, kCY);
        EXPECT_EQ(Decode(win::RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF)),
                  Diag(kButtonSection, 0, diag::C, diag::BordersMask))
            << c->ClassName();
    }
}

TEST_F(SkinnedButtonTest, CommandLinkLeavesRoomForAnImageEvenWithoutOne) {
    auto* b = Add<TsButton>(20, 20, 200, 60);
    b->SetCaption("Start");
    b->SetStyle(bsCommandLink);
    b->SetContentMargin(5);
    const win::RECT r = b->CaptionRect();
    EXPECT_EQ(r.left, 32 + 5 + 6);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right, 200 - 5);
    EXPECT_GT(r.bottom, r.top);
    // A push button without an image centres its caption in the whole button.
    b->SetStyle(bsPushButton);
    const win::RECT p = b->CaptionRect();
    const int tw = p.right - p.left - 2;
    EXPECT_GT(tw, 0);
    EXPECT_EQ(p.left, (200 - tw) / 2 - 1);
}

TEST_F(SkinnedButtonTest, ActionSuppliesTheImageIndexWhileBothAgree) {
    auto* b = Add<TsButton>(20, 20, 160, 60);
    b->SetImages(FiveImages(form));
    auto* action = new fw::TAction(form);
    action->SetImageIndex(2);
    b->SetImageIndex(2);
    b->SetAction(action);
    EXPECT_FALSE(b->IsImageIndexStored());
    action->SetImageIndex(3);
    EXPECT_EQ(b->ImageIndex(), 3);
    // Once the button has its own image the action no longer moves it, and it is stored.
    b->SetImageIndex(1);
    EXPECT_TRUE(b->IsImageIndexStored());
    action->SetImageIndex(4);
    EXPECT_EQ(b->ImageIndex(), 1);
    // A disabled action disables the button.
    action->SetEnabled(false);
    Process();
    EXPECT_FALSE(b->Enabled());
}

TEST_F(SkinnedButtonTest, QuickClickStillShowsThePressedImage) {
    auto* b = Add<TsButton>(20, 20);
    const win::POINT p = ClientPoint(b->Handle(), kCX, kCY);
    MoveMouse(p);
    EXPECT_EQ(SettledState(b), 1);
    MouseDown(p);
    ASSERT_NE(b->FadeTimer(), nullptr);  // the press fade has not drawn a frame yet
    MouseUp(p);
    // Before the release fade's first frame the window shows the pressed image.
    EXPECT_EQ(StateAt(b), 2);
    EXPECT_FALSE(CoreState().fGlobalFlag);
    EXPECT_EQ(SettledState(b), 1);
}

TEST_F(SkinnedButtonTest, WithoutASkinButtonsDrawThePlatformLook) {
    auto* b = Add<TsButton>(20, 20);
    auto* bit = Add<TsBitBtn>(20, 80);
    manager->SetActive(false);
    Process();
    for (fw::TWinControl* c : {static_cast<fw::TWinControl*>(b), static_cast<fw::TWinControl*>(bit)}) {
        EXPECT_FALSE(dynamic_cast<TsGlyphButton*>(c)->GlyphSkinData()->Skinned(true)) << c->ClassName();
        EXPECT_EQ(WindowPixel(c->Handle(), kCX, kCY), win::GetSysColor(win::COLOR_BTNFACE)) << c->ClassName();
    }
}

TEST_F(SkinnedButtonTest, OwnerDrawPaintsTheClassicButtonOnlyWhileUnskinned) {
    // Both buttons alike: skinned, the window shows the cache and the owner draw paints nothing
    // (not even the framework's bit-button face); unskinned, the classic button is drawn.
    auto* b = Add<TsButton>(20, 20);
    auto* bit = Add<TsBitBtn>(20, 80);
    constexpr win::COLORREF kMarker = win::RGB(1, 2, 3);
    for (const bool skinned : {true, false}) {
        manager->SetActive(skinned);
        Process();
        for (fw::TWinControl* c : {static_cast<fw::TWinControl*>(b), static_cast<fw::TWinControl*>(bit)}) {
            SCOPED_TRACE(std::string(c->ClassName()) + (skinned ? " skinned" : " unskinned"));
            ASSERT_EQ(dynamic_cast<TsGlyphButton*>(c)->GlyphSkinData()->Skinned(), skinned);
            fw::TBitmap target;
            target.SetPixelFormat(fw::pf32bit);
            target.SetSize(kButtonW, kButtonH);
            target.Canvas()->Brush()->SetColor(static_cast<fw::TColor>(kMarker));
            target.Canvas()->FillRect(win::RECT{0, 0, kButtonW, kButtonH});
            win::DRAWITEMSTRUCT di{};
            di.CtlType = win::ODT_BUTTON;
            di.itemAction = win::ODA_DRAWENTIRE;
            di.hwndItem = c->Handle();
            di.hDC = target.Canvas()->Handle();
            di.rcItem = win::RECT{0, 0, kButtonW, kButtonH};
            fw::TMessage m{fw::CN_DRAWITEM, 0, reinterpret_cast<win::LPARAM>(&di), 0};
            c->Dispatch(m);
            EXPECT_EQ(m.Result, 1);
            const win::COLORREF centre = win::GetPixel(target.Canvas()->Handle(), kCX, kCY);
            if (skinned)
                EXPECT_EQ(centre, kMarker) << "the owner draw painted over the cache";
            else
                EXPECT_EQ(centre, win::GetSysColor(win::COLOR_BTNFACE));
        }
    }
}

// ---- Glyph routines ------------------------------------------------------------------------------------

TEST(GlyphRoutines, SkipListHoldsTheTwoClassesSorted) {
    fw::TStringList* list = ThirdPartySkipForms();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->Sorted());
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Get(0), "TApplication");
    EXPECT_EQ(list->Get(1), "TfcPopup");
    EXPECT_EQ(GetImageCount(nullptr), 0);
}

TEST_F(SkinnedButtonTest, GlyphWithoutRealAlphaIsDrawnOpaqueOnceDisabled) {
    auto* b = Add<TsBitBtn>(20, 20, 120, 50);
    auto g = std::make_unique<fw::TBitmap>();
    g->SetPixelFormat(fw::pf32bit);
    g->SetSize(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) gfxtest::Set(g.get(), x, y, 0x00308050);  // alpha 0 everywhere
    g->Canvas()->SetPixel(0, 15, 0x00FF00FF);                                  // the key corner
    b->SetGlyph(g.get());
    b->SetDisabledKind(0);
    b->SetDisabledGlyphKind(0);
    b->SetEnabled(false);
    Process();
    EXPECT_EQ(b->Glyph()->PixelFormat(), fw::pf24bit);
    const win::RECT r = b->ImgRect();
    EXPECT_EQ(WindowPixel(b->Handle(), r.left + 5, r.top + 5), win::RGB(0x30, 0x80, 0x50));
}

}  // namespace
}  // namespace qorvel::test

namespace qorvel::test {
namespace {

// ---- Fade timer of graphic controls ----------------------------------------------------------------------

// A graphic control that keeps the frames its fade timer asks it to paint.
class AnimHost : public fw::TGraphicControl {
    FW_CLASS(AnimHost, fw::TGraphicControl)
public:
    explicit AnimHost(fw::TComponent* owner)
        : fw::TGraphicControl(owner), data(std::make_unique<TsCommonData>(this, true)) {
        data->CtrlCode = 92;
    }
    ~AnimHost() override { StopFading(timer, data.get()); }
    void WndProc(fw::TMessage& m) override {
        if (m.Msg == SM_MORVANTCMD) {
            switch (SkinCommandOf(m.WParam)) {
                case SKC_REPAINTNOW:
                    frames.push_back(gfxtest::Get(timer->BmpWork.get(), 1, 1) & 0x00FFFFFF);
                    return;
                case SKC_STOPFADING:
                    StopFading(timer, data.get());
                    return;
                default:
                    break;
            }
        }
        fw::TGraphicControl::WndProc(m);
    }
    std::unique_ptr<TsCommonData> data;
    std::unique_ptr<TsAnimTimer> timer;
    std::vector<std::uint32_t> frames;
};

// A form that counts the refresh requests a magnifier gets.
class MagnifierForm : public fw::TForm {
    FW_CLASS(MagnifierForm, fw::TForm)
public:
    using fw::TForm::TForm;
    void WndProc(fw::TMessage& m) override {
        if (m.Msg == SM_MORVANTCMD && SkinCommandOf(m.WParam) == SKC_REFRESH && m.LParam == 0) ++refreshes;
        fw::TForm::WndProc(m);
    }
    int refreshes = 0;
};

void FillSolid(fw::TBitmap* b, std::uint32_t colour) {
    b->SetPixelFormat(fw::pf32bit);
    b->SetSize(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) gfxtest::Set(b, x, y, 0xFF000000u | colour);
}

TEST_F(SkinnedButtonTest, GraphicControlTimerBlendsFramesIntoItsWorkBitmap) {
    auto* host = new AnimHost(form);
    host->SetBounds(10, 200, 4, 4);
    host->SetParent(form);
    host->data->SetSkinSection("BUTTON");
    ASSERT_TRUE(host->data->Skinned());
    MagnifierForm magnifier(nullptr);
    CoreState().mvMagnForm = &magnifier;
    const std::uint32_t from = 0x00F0A010, to = 0x00103050;
    FillSolid(host->data->CacheBitmap.get(), to);
    const int animCount = CoreState().mvAnimCount;
    host->timer = std::make_unique<TsAnimTimer>(host);
    EXPECT_EQ(CoreState().mvAnimCount, animCount + 1);
    FillSolid(host->timer->BmpFrom.get(), from);
    host->timer->SetOwnerData(host->data.get());
    EXPECT_EQ(host->timer->Iterations, 5);
    EXPECT_EQ(host->timer->Interval(), 10u);
    host->timer->FadeLevel = 1;
    host->timer->SetEnabled(true);
    clock.Advance(100);
    CoreState().mvMagnForm = nullptr;
    EXPECT_EQ(host->timer, nullptr);  // the host stopped it when told
    EXPECT_EQ(CoreState().mvAnimCount, animCount);
    ASSERT_EQ(host->frames.size(), 5u);
    for (int level = 1; level <= 5; ++level) {
        const std::uint32_t got = host->frames[static_cast<std::size_t>(level - 1)];
        for (int shift : {0, 8, 16})
            EXPECT_EQ(static_cast<int>((got >> shift) & 0xFF),
                      Blend(static_cast<int>((from >> shift) & 0xFF), static_cast<int>((to >> shift) & 0xFF),
                            level, 5))
                << "level " << level << ", shift " << shift;
    }
    EXPECT_EQ(magnifier.refreshes, 5);
}

}  // namespace
}  // namespace qorvel::test
