// The skinned speed button on the diagnostic skin: face and arrow part by state, the drop-down
// menu opened from the arrow part only (or from anywhere without OnClick), TempControl and the
// application's hints around the menu, and the width kept by the drop-down style.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/formstream.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/imglist.h"
#include "framework/vcl/menus.h"
#include "skin/controls/glyph_routines.h"
#include "skin/controls/speed_button.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/menus.h"
#include "skin/graphics/blending.h"
#include "tests/skin/library_state_test.h"
#include "tests/skin/windows/window_skin_fixture.h"
#include "tests/support/idle_script.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr int kSpeedSection = 17;  // SPEEDBUTTON in the diagnostic skin
constexpr int kSpeedW = 80, kSpeedH = 30;

// A popup menu that records how it was opened and what the program looked like meanwhile, and
// closes at once.
class RecordingMenu : public fw::TPopupMenu {
public:
    using fw::TPopupMenu::TPopupMenu;
    void Popup(int x, int y) override {
        ++opened;
        at = win::POINT{x, y};
        tempControl = CoreState().TempControl;
        hintsWhileOpen = fw::Application->ShowHint();
        if (onOpen) onOpen();
    }
    int opened = 0;
    win::POINT at{};
    fw::TControl* tempControl = nullptr;
    bool hintsWhileOpen = true;
    std::function<void()> onOpen;
};

class SkinnedSpeedButtonTest : public SkinLibraryTest {
protected:
    void SetUp() override {
        SkinLibraryTest::SetUp();
        MessagesStartup();
        ThirdPartyStartup();
        manager = diag::LoadDiagnostic();
        ASSERT_EQ(DefaultManager, manager.get());
        form = new fw::TForm(fw::Application);
        form->SetBounds(40, 40, 400, 300);
        form->Show();
        Process();
        menu = new RecordingMenu(form);
    }
    void TearDown() override {
        delete form;
        Process();
        manager.reset();
        ThirdPartyShutdown();
        MessagesShutdown();
        SkinLibraryTest::TearDown();
    }
    TsSpeedButton* Add(int x, int y) {
        auto* b = new TsSpeedButton(form);
        b->SetBounds(x, y, kSpeedW, kSpeedH);
        b->SetParent(form);
        Process();
        return b;
    }
    DiagPixel At(fw::TControl* b, int x, int y) {
        return Decode(ClientPixel(form->Handle(), b->Left() + x, b->Top() + y));
    }
    win::POINT Screen(fw::TControl* b, int x, int y) {
        return ClientPoint(form->Handle(), b->Left() + x, b->Top() + y);
    }

    std::unique_ptr<TsSkinManager> manager;
    fw::TForm* form = nullptr;
    RecordingMenu* menu = nullptr;
};

TEST_F(SkinnedSpeedButtonTest, FaceFollowsHoverAndPress) {
    auto* b = Add(20, 20);
    ASSERT_TRUE(b->SkinData()->Skinned());
    const int cx = kSpeedW / 2, cy = 3;  // the face's top edge, away from the caption
    EXPECT_EQ(At(b, cx, cy).section, kSpeedSection);
    MoveMouse(Screen(b, cx, kSpeedH / 2));
    EXPECT_EQ(b->CurrentState(), 1);
    EXPECT_EQ(At(b, cx, cy), Diag(kSpeedSection, 1, diag::T, diag::BordersMask));
    MouseDown(Screen(b, cx, kSpeedH / 2));
    EXPECT_EQ(At(b, cx, cy), Diag(kSpeedSection, 2, diag::T, diag::BordersMask));
    MouseUp(Screen(b, cx, kSpeedH / 2));
    EXPECT_EQ(At(b, cx, cy), Diag(kSpeedSection, 1, diag::T, diag::BordersMask));
}

TEST_F(SkinnedSpeedButtonTest, DropDownStyleAddsTheArrowPartAndGivesItBack) {
    auto* b = Add(20, 20);
    b->SetButtonStyle(fw::tbsDropDown);
    EXPECT_EQ(b->Width(), kSpeedW + TsSpeedButton::kArrowWidth);
    b->SetButtonStyle(fw::tbsCheck);
    EXPECT_EQ(b->Width(), kSpeedW);
    b->SetButtonStyle(fw::tbsButton);
    EXPECT_EQ(b->Width(), kSpeedW);
}

TEST_F(SkinnedSpeedButtonTest, ArrowPartOpensTheMenuAndHintsComeBackAfterIt) {
    struct Case {
        bool withOnClick;
        int x;  // press point
        bool opens;
        int clicks;
    } cases[] = {
        {true, 10, false, 1},  // the face of a button with OnClick clicks
        {true, kSpeedW + TsSpeedButton::kArrowWidth - 4, true, 0},  // the arrow part opens the menu
        {false, 10, true, 0},  // without OnClick the whole button opens it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        auto* b = Add(20, 20);
        b->SetButtonStyle(fw::tbsDropDown);
        b->SetDropdownMenu(menu);
        int clicks = 0;
        struct Counter {
            int* n;
            void Click(fw::TObject*) { ++*n; }
        } counter{&clicks};
        if (c.withOnClick) b->OnClick = fw::TNotifyEvent(&counter, &Counter::Click);
        bool pressedLook = false;
        menu->opened = 0;
        menu->onOpen = [&] { pressedLook = b->DroppedDown() && At(b, b->Width() - 3, 3).state == 2; };
        fw::Application->SetShowHint(true);
        MoveMouse(Screen(b, c.x, kSpeedH / 2));
        MouseDown(Screen(b, c.x, kSpeedH / 2));
        MouseUp(Screen(b, c.x, kSpeedH / 2));
        EXPECT_EQ(menu->opened, c.opens ? 1 : 0);
        EXPECT_EQ(clicks, c.clicks);
        if (c.opens) {
            EXPECT_EQ(menu->tempControl, b);
            EXPECT_FALSE(menu->hintsWhileOpen);
            EXPECT_EQ(menu->at.x, Screen(b, 0, 0).x);
            EXPECT_EQ(menu->at.y, Screen(b, 0, kSpeedH + 1).y);
            EXPECT_EQ(menu->PopupComponent(), b);
        }
        EXPECT_EQ(CoreState().TempControl, nullptr);
        EXPECT_FALSE(b->DroppedDown());
        EXPECT_TRUE(fw::Application->ShowHint());
        EXPECT_FALSE(CoreState().ShowHintStored);
        delete b;
        Process();
    }
}

TEST_F(SkinnedSpeedButtonTest, HintsComeBackWhenTheMenuSwallowsTheRelease) {
    auto* b = Add(20, 20);
    b->SetButtonStyle(fw::tbsDropDown);
    b->SetDropdownMenu(menu);
    fw::Application->SetShowHint(true);
    MouseDown(Screen(b, b->Width() - 4, kSpeedH / 2));  // no release: the menu's loop took it
    EXPECT_EQ(menu->opened, 1);
    EXPECT_TRUE(fw::Application->ShowHint());
    EXPECT_EQ(CoreState().TempControl, nullptr);
    // A menu that goes away is no longer referenced.
    delete menu;
    menu = nullptr;
    EXPECT_EQ(b->DropdownMenu(), nullptr);
    MouseUp(Screen(b, b->Width() - 4, kSpeedH / 2));
}

// Each button keeps its own drop-down open: a second button's menu opens while the first one's is.
TEST_F(SkinnedSpeedButtonTest, AnotherButtonsMenuOpensWhileOneIsOpen) {
    auto* first = Add(20, 20);
    auto* second = Add(20, 80);
    auto* secondMenu = new RecordingMenu(form);
    first->SetButtonStyle(fw::tbsDropDown);
    first->SetDropdownMenu(menu);
    second->SetButtonStyle(fw::tbsDropDown);
    second->SetDropdownMenu(secondMenu);
    const auto press = [](TsSpeedButton* b) {
        const win::LPARAM at = win::MAKELPARAM(10, kSpeedH / 2);
        b->Perform(win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
        b->Perform(win::WM_LBUTTONUP, 0, at);
    };
    bool secondDroppedWhileOpen = false;
    menu->onOpen = [&] {
        press(second);
        secondDroppedWhileOpen = secondMenu->opened == 1;
    };
    secondMenu->onOpen = [&] {
        // The first button's own menu is still open: pressing it again opens nothing.
        press(first);
    };
    press(first);
    EXPECT_EQ(menu->opened, 1);
    EXPECT_EQ(secondMenu->opened, 1);
    EXPECT_TRUE(secondDroppedWhileOpen);
    EXPECT_FALSE(first->DroppedDown());
    EXPECT_FALSE(second->DroppedDown());
    EXPECT_EQ(CoreState().TempControl, nullptr);
}

// The skinned menu's first painted item gives the hints back while the menu is still open (the
// application's own setting, on or off) and lets go of the button; the menu's close leaves them so.
TEST_F(SkinnedSpeedButtonTest, MenuPaintingGivesTheHintsBack) {
    auto* item = new fw::TMenuItem(menu);
    item->SetCaption("Start");
    menu->Items()->Add(item);
    for (const bool hints : {true, false}) {
        SCOPED_TRACE(hints);
        auto* b = Add(20, 20);
        b->SetButtonStyle(fw::tbsDropDown);
        b->SetDropdownMenu(menu);
        bool hintsAfterPaint = !hints, storedAfterPaint = true;
        fw::TControl* tempAfterPaint = b;
        menu->onOpen = [&] {
            std::unique_ptr<fw::TBitmap> canvas = CreateBmp32(120, 24);
            manager->SkinableMenus()->sAdvancedDrawItem(item, canvas->Canvas(), win::RECT{0, 0, 120, 24}, 0);
            hintsAfterPaint = fw::Application->ShowHint();
            storedAfterPaint = CoreState().ShowHintStored;
            tempAfterPaint = CoreState().TempControl;
            // Later items change nothing: the program may switch hints off while the menu is open.
            fw::Application->SetShowHint(false);
            manager->SkinableMenus()->sAdvancedDrawItem(item, canvas->Canvas(), win::RECT{0, 0, 120, 24}, 0);
            EXPECT_FALSE(fw::Application->ShowHint());
            fw::Application->SetShowHint(hintsAfterPaint);
        };
        fw::Application->SetShowHint(hints);
        MouseDown(Screen(b, 10, kSpeedH / 2));
        MouseUp(Screen(b, 10, kSpeedH / 2));
        ASSERT_EQ(menu->opened, 1);
        EXPECT_EQ(menu->tempControl, b);
        EXPECT_FALSE(menu->hintsWhileOpen);
        EXPECT_EQ(hintsAfterPaint, hints);
        EXPECT_FALSE(storedAfterPaint);
        EXPECT_EQ(tempAfterPaint, nullptr);
        EXPECT_EQ(fw::Application->ShowHint(), hints);
        EXPECT_EQ(CoreState().TempControl, nullptr);
        menu->opened = 0;
        delete b;
        Process();
    }
}

// The drop-down menu's handlers may free the button that opened it (a command that closes the
// form holding it): the button is not touched once the menu closes, and the application gets its
// hints back and lets go of the button all the same. A real menu, driven by keys.
TEST_F(SkinnedSpeedButtonTest, MenuHandlerThatFreesTheButtonLeavesItAlone) {
    struct Case {
        const char* name;
        bool submenu;                 // the freeing item opens a submenu (its OnClick runs then)
        std::vector<win::UINT> keys;  // pressed while the menu is open
    } cases[] = {
        {"chosen item", false, {win::VK_DOWN, win::VK_RETURN}},
        {"item opening its submenu", true, {win::VK_DOWN, win::VK_RIGHT, win::VK_ESCAPE, win::VK_ESCAPE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* b = Add(20, 20);
        b->SetButtonStyle(fw::tbsDropDown);
        auto* real = new fw::TPopupMenu(form);
        struct Freer {
            TsSpeedButton* button;
            bool ran = false;
            void Free(fw::TObject*) {
                ran = true;
                delete button;
            }
        } freer{b};
        auto* item = new fw::TMenuItem(real);
        item->SetCaption("Close");
        item->OnClick = fw::TNotifyEvent(&freer, &Freer::Free);
        real->Items()->Add(item);
        if (c.submenu) {
            auto* sub = new fw::TMenuItem(real);
            sub->SetCaption("Now");
            item->Add(sub);
        }
        b->SetDropdownMenu(real);
        fw::Application->SetShowHint(true);
        Script script;
        for (const win::UINT key : c.keys)
            script.Then([key] {
                win::presenter::Key(key, true);
                win::presenter::Key(key, false);
            });
        const win::POINT at = Screen(b, 10, kSpeedH / 2);
        MouseDown(at);
        MouseUp(at);
        Process();
        EXPECT_TRUE(freer.ran);
        EXPECT_FALSE(script.overran);
        EXPECT_EQ(form->ControlCount(), 0);
        EXPECT_EQ(CoreState().TempControl, nullptr);
        EXPECT_TRUE(fw::Application->ShowHint());
        EXPECT_FALSE(CoreState().ShowHintStored);
        delete real;
    }
}

TEST_F(SkinnedSpeedButtonTest, FormDescriptionRoundTrips) {
    const std::string text =
        "object Form1: TForm\n"
        "  Left = 10\n"
        "  Top = 10\n"
        "  Width = 300\n"
        "  Height = 200\n"
        "  object Menu1: TPopupMenu\n"
        "  end\n"
        "  object SpeedButton1: TsSpeedButton\n"
        "    Left = 8\n"
        "    Top = 8\n"
        "    Width = 96\n"
        "    Height = 30\n"
        "    Caption = 'Насосы'\n"
        "    ButtonStyle = tbsDropDown\n"
        "    DropdownMenu = Menu1\n"
        "    TextOffset = 3\n"
        "    ShowCaption = False\n"
        "  end\n"
        "end\n";
    fw::TForm first(nullptr);
    fw::ReadComponentFromText(&first, text, "speed.form");
    auto* b = dynamic_cast<TsSpeedButton*>(first.FindComponent("SpeedButton1"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Width(), 96);  // loading does not widen it
    EXPECT_EQ(b->ButtonStyle(), fw::tbsDropDown);
    EXPECT_EQ(b->DropdownMenu(), first.FindComponent("Menu1"));
    EXPECT_EQ(b->TextOffset(), 3);
    EXPECT_FALSE(b->ShowCaption());
    const std::string written = fw::WriteComponentToText(&first);
    EXPECT_NE(written.find("DropdownMenu = Menu1"), std::string::npos) << written;
    EXPECT_EQ(written.find("AnimatEvents"), std::string::npos) << written;
}

}  // namespace
}  // namespace qorvel::test

namespace qorvel::test {
namespace {

// A reference to a component declared further down the same description (the button comes before
// its menu, as a form writes its controls before its other components) reads, and what is written
// reads back to the same links.
TEST_F(SkinnedSpeedButtonTest, DropdownMenuDeclaredLaterReadsAndReadsBack) {
    const std::string text =
        "object Form1: TForm\n"
        "  Width = 300\n"
        "  Height = 200\n"
        "  object Panel1: TPanel\n"
        "    object SpeedButton1: TsSpeedButton\n"
        "      ButtonStyle = tbsDropDown\n"
        "      DropdownMenu = Menu1\n"
        "    end\n"
        "  end\n"
        "  object Menu1: TPopupMenu\n"
        "  end\n"
        "end\n";
    fw::TForm first(nullptr);
    fw::ReadComponentFromText(&first, text, "later.form");
    auto* b = dynamic_cast<TsSpeedButton*>(first.FindComponent("SpeedButton1"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->DropdownMenu(), first.FindComponent("Menu1"));
    const std::string written = fw::WriteComponentToText(&first);
    fw::TForm second(nullptr);
    fw::ReadComponentFromText(&second, written, "written.form");
    auto* c = dynamic_cast<TsSpeedButton*>(second.FindComponent("SpeedButton1"));
    ASSERT_NE(c, nullptr) << written;
    EXPECT_EQ(c->DropdownMenu(), second.FindComponent("Menu1")) << written;
}

}  // namespace
}  // namespace qorvel::test

namespace qorvel::test {
namespace {

// A button and its menu inside an inline frame: the button's reference names a component of the
// frame read after it; a button of the form names the frame's menu through the frame.
TEST_F(SkinnedSpeedButtonTest, DropdownMenuInsideAnInlineFrameReadsAndReadsBack) {
    const std::string text =
        "object Form1: TForm\n"
        "  Width = 300\n"
        "  Height = 200\n"
        "  inline Frame1: TFrame\n"
        "    object SpeedButton1: TsSpeedButton\n"
        "      ButtonStyle = tbsDropDown\n"
        "      DropdownMenu = Menu1\n"
        "    end\n"
        "    object Menu1: TPopupMenu\n"
        "    end\n"
        "  end\n"
        "  object FormButton: TsSpeedButton\n"
        "    DropdownMenu = Frame1.Menu1\n"
        "  end\n"
        "end\n";
    auto links = [](fw::TForm& form) {
        fw::TComponent* frame = form.FindComponent("Frame1");
        EXPECT_NE(frame, nullptr);
        if (frame == nullptr) return;
        fw::TComponent* menu = frame->FindComponent("Menu1");
        EXPECT_NE(menu, nullptr);
        auto* inFrame = dynamic_cast<TsSpeedButton*>(frame->FindComponent("SpeedButton1"));
        auto* onForm = dynamic_cast<TsSpeedButton*>(form.FindComponent("FormButton"));
        ASSERT_TRUE(inFrame != nullptr && onForm != nullptr);
        EXPECT_EQ(inFrame->DropdownMenu(), menu);
        EXPECT_EQ(onForm->DropdownMenu(), menu);
    };
    fw::TForm first(nullptr);
    fw::ReadComponentFromText(&first, text, "frame.form");
    links(first);
}

}  // namespace
}  // namespace qorvel::test

namespace qorvel::test {
namespace {

constexpr win::COLORREF kSpeedGlyphColour = 0x00204060;  // a colour no diagnostic code has

// One channel of a fade frame: the old image weighted by 255 - level * 256 / iterations.
int FadeChannel(int from, int to, int level, int iterations) {
    const int a = std::clamp(255 - level * 256 / iterations, 0, 255);
    return (from * a + to * (255 - a) + 127) / 256;
}

// With fading in its section the hot face fades in: the first frame at once, one frame every 10 ms
// of the test clock, then the hot face and no timer; leaving fades back the same way.
TEST_F(SkinnedSpeedButtonTest, HoverFadesFrameByFrame) {
    const int index = manager->GetSkinIndex("SPEEDBUTTON");
    ASSERT_GE(index, 0);
    TsGeneralData& section = manager->Sections[static_cast<std::size_t>(index)];
    section.FadingEnabled = true;
    section.FadingIterations = 5;
    auto* b = Add(20, 20);
    const int x = kSpeedW / 2, y = 3;
    auto raw = [&] { return ClientPixel(form->Handle(), b->Left() + x, b->Top() + y); };
    const win::COLORREF from = raw();
    ASSERT_EQ(Decode(from).section, kSpeedSection);
    MoveMouse(Screen(b, x, kSpeedH / 2));
    ASSERT_NE(b->FadeTimer(), nullptr);
    std::vector<win::COLORREF> frames{raw()};
    for (int i = 0; i < 3; ++i) {
        clock.Advance(10);
        frames.push_back(raw());
    }
    clock.Advance(100);
    Process();
    EXPECT_EQ(b->FadeTimer(), nullptr);
    const win::COLORREF to = raw();
    EXPECT_EQ(Decode(to), Diag(kSpeedSection, 1, diag::T, diag::BordersMask));
    for (int level = 1; level <= 4; ++level) {
        const win::COLORREF f = frames[static_cast<std::size_t>(level - 1)];
        SCOPED_TRACE(level);
        EXPECT_EQ(win::GetRValue(f), FadeChannel(win::GetRValue(from), win::GetRValue(to), level, 5));
        EXPECT_EQ(win::GetGValue(f), FadeChannel(win::GetGValue(from), win::GetGValue(to), level, 5));
        EXPECT_EQ(win::GetBValue(f), FadeChannel(win::GetBValue(from), win::GetBValue(to), level, 5));
    }
    MoveMouse(ClientPoint(form->Handle(), 380, 280));
    Process();
    EXPECT_NE(b->FadeTimer(), nullptr);
    clock.Advance(200);
    Process();
    EXPECT_EQ(b->FadeTimer(), nullptr);
    EXPECT_EQ(raw(), from);
    // Without fading in the section the hot face shows at once.
    section.FadingEnabled = false;
    MoveMouse(Screen(b, x, kSpeedH / 2));
    Process();
    EXPECT_EQ(b->FadeTimer(), nullptr);
    EXPECT_EQ(raw(), to);
}

// An image of Images is the glyph, placed with the caption by Layout, Margin and Alignment (and
// lifted by a sixth of its height when reflected); its key colour never shows.
TEST_F(SkinnedSpeedButtonTest, ImageListGlyphFollowsTheLayout) {
    fw::TImageList images(nullptr);
    images.SetWidth(16);
    images.SetHeight(16);
    fw::TBitmap pic;
    pic.SetSize(16, 16);
    pic.Canvas()->Brush()->SetColor(0xFF00FF);
    pic.Canvas()->FillRect(win::RECT{0, 0, 16, 16});
    pic.Canvas()->Brush()->SetColor(kSpeedGlyphColour);
    pic.Canvas()->FillRect(win::RECT{0, 0, 16, 16});
    images.AddMasked(&pic, 0xFF00FF);
    constexpr int W = 90, H = 50, G = 16, S = 4;  // button size, glyph size, default spacing
    fw::TBitmap measure;
    struct Case {
        fw::TButtonLayout layout;
        int margin;
        fw::TAlignment alignment;
        const char* caption;
        bool reflected;
    } cases[] = {
        {fw::blGlyphLeft, -1, fw::taCenter, "", false},
        {fw::blGlyphLeft, 2, fw::taLeftJustify, "", false},
        {fw::blGlyphRight, 2, fw::taRightJustify, "", false},
        {fw::blGlyphLeft, -1, fw::taCenter, "Go", false},
        {fw::blGlyphTop, -1, fw::taCenter, "Go", false},
        {fw::blGlyphBottom, -1, fw::taCenter, "Go", false},
        {fw::blGlyphTop, -1, fw::taCenter, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "layout " << c.layout << " margin " << c.margin << " caption '" << c.caption << "'");
        auto* b = new TsSpeedButton(form);
        b->SetBounds(20, 20, W, H);
        b->SetCaption(c.caption);
        b->SetLayout(c.layout);
        b->SetMargin(c.margin);
        b->SetAlignment(c.alignment);
        b->SetReflected(c.reflected);
        b->SetImages(&images);
        b->SetImageIndex(0);
        b->SetParent(form);
        Process();
        measure.Canvas()->Font()->Assign(b->Font());
        const bool text = *c.caption != '\0';
        const int tw = text ? measure.Canvas()->TextWidth(c.caption) : 0;
        const int th = text ? measure.Canvas()->TextHeight(c.caption) : 0;
        const int gm = c.margin < 0 ? 0 : c.margin + 3, s = text ? S : 0;
        int x = 0, y = 0;
        switch (c.layout) {
            case fw::blGlyphLeft:
                x = c.alignment == fw::taLeftJustify ? gm : (W - (G + s + tw)) / 2;
                y = (H - G) / 2;
                break;
            case fw::blGlyphRight:
                x = W - G - gm;
                y = (H - G) / 2;
                break;
            case fw::blGlyphTop:
                x = (W - G) / 2 + 1;
                y = (H - (G + s + th)) / 2;
                break;
            case fw::blGlyphBottom:
                x = (W - G) / 2 + 1;
                y = H - (H - (G + s + th)) / 2 - G;
                break;
        }
        if (c.reflected) y -= G / 6;
        // The box of the glyph's pixels on the form.
        win::RECT box{1000, 1000, -1, -1};
        for (int py = 0; py < H; ++py)
            for (int px = 0; px < W; ++px)
                if (ClientPixel(form->Handle(), b->Left() + px, b->Top() + py) == kSpeedGlyphColour) {
                    box.left = std::min<int>(box.left, px);
                    box.top = std::min<int>(box.top, py);
                    box.right = std::max<int>(box.right, px + 1);
                    box.bottom = std::max<int>(box.bottom, py + 1);
                }
        EXPECT_EQ(box.left, x);
        EXPECT_EQ(box.top, y);
        if (!c.reflected) {
            EXPECT_EQ(box.right, x + G);
            EXPECT_EQ(box.bottom, y + G);
        }
        delete b;
        Process();
    }
}

// The separator style shows only what lies behind the button; the divider style the skin's divider
// in its middle on that background.
// A control of the parent lying partly on the button is painted into the button's picture, so the
// button does not cover it.
class Square : public fw::TGraphicControl {
    FW_CLASS(Square, fw::TGraphicControl)
public:
    using fw::TGraphicControl::TGraphicControl;
    void Paint() override {
        Canvas()->Brush()->SetColor(0x000000C0);
        Canvas()->FillRect(win::RECT{0, 0, Width(), Height()});
    }
};

TEST_F(SkinnedSpeedButtonTest, OverlappingSiblingStandsInTheButtonsPicture) {
    TsSpeedButton* b = Add(40, 40);
    auto* square = new Square(form);
    square->SetBounds(b->Left() + b->Width() - 6, b->Top() + 4, 20, 10);  // its top-left lies on the button
    square->SetParent(form);
    auto* away = new Square(form);
    away->SetBounds(b->Left() + b->Width() + 30, b->Top(), 10, 10);
    away->SetParent(form);
    b->Invalidate();
    Process();
    fw::TBitmap* cache = b->SkinData()->CacheBitmap.get();
    ASSERT_NE(cache, nullptr);
    // Inside the square's corner that lies on the button: the square's colour.
    EXPECT_EQ(win::GetPixel(cache->Canvas()->Handle(), b->Width() - 3, 8), 0x000000C0u);
    // Left of it, the button's own face.
    EXPECT_NE(win::GetPixel(cache->Canvas()->Handle(), b->Width() - 10, 8), 0x000000C0u);
}

TEST_F(SkinnedSpeedButtonTest, SeparatorAndDividerStyles) {
    constexpr int kDivider = 14;  // DIVIDER
    const int y = 20 + kSpeedH / 2;
    const int xs[] = {20 + 1, 20 + kSpeedW / 2, 20 + kSpeedW - 2, 120 + 2};
    std::vector<win::COLORREF> behind;
    for (int x : xs) behind.push_back(ClientPixel(form->Handle(), x, y));
    auto* separator = Add(20, 20);
    separator->SetButtonStyle(fw::tbsSeparator);
    auto* divider = Add(120, 20);
    divider->SetButtonStyle(fw::tbsDivider);
    Process();
    for (std::size_t i = 0; i < std::size(xs); ++i)
        EXPECT_EQ(ClientPixel(form->Handle(), xs[i], y), behind[i]) << xs[i];
    EXPECT_EQ(At(divider, kSpeedW / 2, kSpeedH / 2).section, kDivider);
}

}  // namespace
}  // namespace qorvel::test
