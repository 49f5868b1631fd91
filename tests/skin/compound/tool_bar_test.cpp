// The skinned tool bar on the diagnostic skin: its buttons from the tool-button section in their
// states, hot tracking of a bar that is not flat by injected mouse moves, a drop-down button whose
// arrow part opens its menu and looks pressed while it is open, images from an image list keyed by
// its background colour, dimmed disabled buttons, dividers, and the frame offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "framework/graphics/graphics.h"
#include "framework/rtl/formstream.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/imglist.h"
#include "framework/vcl/menus.h"
#include "platform/gdi/gdi.h"
#include "skin/compound/tool_bar.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "tests/skin/library_state_test.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr int kToolButton = 19, kToolBar = 29, kDivider = 14;
constexpr win::COLORREF kImageColour = 0x00204060;  // a colour no diagnostic code has

// A popup menu that records its opening and runs a probe while it is "open", then closes.
class ProbeMenu : public fw::TPopupMenu {
public:
    using fw::TPopupMenu::TPopupMenu;
    void Popup(int x, int y) override {
        ++opened;
        at = win::POINT{x, y};
        if (whileOpen) whileOpen();
    }
    int opened = 0;
    win::POINT at{};
    std::function<void()> whileOpen;
};

class SkinnedToolBarTest : public SkinLibraryTest {
protected:
    void SetUp() override {
        SkinLibraryTest::SetUp();
        MessagesStartup();
        manager = diag::LoadDiagnostic();
        ASSERT_EQ(DefaultManager, manager.get());
        form = new fw::TForm(fw::Application);
        form->SetBounds(40, 40, 500, 200);
        form->Show();
        bar = new TsToolBar(form);
        bar->SetParent(form);
        bar->SetButtonWidth(60);
        bar->SetButtonHeight(30);
        bar->SetHeight(40);
        menu = new ProbeMenu(form);
        for (int i = 0; i < 4; ++i) {
            auto* b = new fw::TToolButton(form);
            b->SetLeft(1000 + i);  // each goes after the one before
            b->SetParent(bar);
        }
        Button(2)->SetStyle(fw::tbsDropDown);
        Button(2)->SetDropdownMenu(menu);
        Process();
        ASSERT_TRUE(bar->SkinData()->Skinned());
    }
    void TearDown() override {
        delete form;
        Process();
        images.reset();
        manager.reset();
        MessagesShutdown();
        SkinLibraryTest::TearDown();
    }
    fw::TToolButton* Button(int i) const { return bar->Buttons(i); }
    void Redraw() {
        win::RedrawWindow(bar->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_UPDATENOW);
        Process();
    }
    win::COLORREF Raw(fw::TToolButton* b, int x, int y) {
        return ClientPixel(bar->Handle(), b->Left() + x, b->Top() + y);
    }
    DiagPixel At(fw::TToolButton* b, int x, int y) { return Decode(Raw(b, x, y)); }
    // Near the button's top, away from caption, image and arrow: the border mask's top edge in the
    // hot and pressed states, the plain section colour in the normal state (the tool-button frame
    // is drawn only in the active states).
    DiagPixel Edge(int i) { return At(Button(i), 10, 2); }
    win::POINT Screen(fw::TToolButton* b, int x, int y) {
        return ClientPoint(bar->Handle(), b->Left() + x, b->Top() + y);
    }

    std::unique_ptr<TsSkinManager> manager;
    std::unique_ptr<fw::TImageList> images;
    fw::TForm* form = nullptr;
    TsToolBar* bar = nullptr;
    ProbeMenu* menu = nullptr;
};

// Each button from the tool-button section: a normal one in state 0, a checked (down) one, a marked
// and an indeterminate one pressed; the bar's own background between the buttons.
TEST_F(SkinnedToolBarTest, ButtonsShowTheirStates) {
    Button(1)->SetStyle(fw::tbsCheck);
    Button(1)->SetDown(true);
    Button(3)->SetMarked(true);
    Redraw();
    EXPECT_EQ(Edge(0), Diag(kToolButton, 0, diag::Back, diag::Colours));
    EXPECT_EQ(Edge(1), Diag(kToolButton, 2, diag::T, diag::BordersMask));
    EXPECT_EQ(Edge(3), Diag(kToolButton, 2, diag::T, diag::BordersMask));
    // Below the buttons lies the bar's own section.
    const int below = Button(0)->Top() + Button(0)->Height() + 2;
    EXPECT_EQ(Decode(ClientPixel(bar->Handle(), 30, below)).section, kToolBar);
    struct Case {
        unsigned state;
        bool marked, indeterminate;
        int skin;
    } cases[] = {
        {0, false, false, 0},
        {fw::cdsDisabled, false, false, 0},
        {fw::cdsHot, false, false, 1},
        {fw::cdsHot | fw::cdsSelected, false, false, 2},
        {fw::cdsChecked, false, false, 2},
        {0, true, false, 2},
        {fw::cdsDisabled, false, true, 2},
    };
    for (const Case& c : cases) {
        Button(0)->SetMarked(c.marked);
        Button(0)->SetIndeterminate(c.indeterminate);
        EXPECT_EQ(TsToolBar::ButtonSkinState(Button(0), c.state), c.skin) << c.state;
    }
}

// A bar that is not flat tracks the button under the mouse itself, leaves a down button alone and
// cools the hot button when the mouse leaves for another button.
TEST_F(SkinnedToolBarTest, HotTrackingFollowsTheMouse) {
    ASSERT_FALSE(bar->Flat());
    Button(1)->SetStyle(fw::tbsCheck);
    Button(1)->SetDown(true);
    Button(3)->SetEnabled(false);
    Redraw();
    MoveMouse(Screen(Button(0), 10, 10));
    EXPECT_EQ(bar->HotIndex(), 0);
    EXPECT_EQ(Edge(0).state, 1);
    MoveMouse(Screen(Button(1), 10, 10));
    EXPECT_EQ(bar->HotIndex(), 1);
    EXPECT_EQ(Edge(0).state, 0);
    EXPECT_EQ(Edge(1).state, 2);           // a down button stays pressed
    MoveMouse(Screen(Button(3), 10, 10));  // a disabled button never turns hot
    EXPECT_EQ(bar->HotIndex(), 1);
}

// A press on the arrow part opens the drop-down menu under the button; while it is open the arrow
// part looks pressed, afterwards it is back to normal and the bar forgets the dropped button.
TEST_F(SkinnedToolBarTest, ArrowPartOpensTheMenuAndLooksPressedMeanwhile) {
    fw::TToolButton* b = Button(2);
    const int arrow = TsToolBar::ArrowPartWidth(b);
    ASSERT_GT(arrow, 0);
    EXPECT_EQ(TsToolBar::ArrowPartWidth(Button(0)), 0);
    const int ax = b->Width() - arrow / 2;  // inside the arrow part
    DiagPixel whileOpen;
    fw::TToolButton* dropped = nullptr;
    menu->whileOpen = [&] {
        dropped = bar->DroppedButton();
        whileOpen = At(b, b->Width() - arrow + diag::WL + 1, 2);
    };
    Click(Screen(b, ax, b->Height() / 2));
    Process();
    ASSERT_EQ(menu->opened, 1);
    EXPECT_EQ(dropped, b);
    EXPECT_EQ(whileOpen, Diag(kToolButton, 2, diag::T, diag::BordersMask));
    const win::POINT under = ClientPoint(bar->Handle(), b->Left(), b->Top() + b->Height());
    EXPECT_EQ(menu->at.x, under.x);
    EXPECT_EQ(menu->at.y, under.y);
    EXPECT_EQ(bar->DroppedButton(), nullptr);
    MoveMouse(ClientPoint(form->Handle(), 300, 150));  // away from the bar
    Redraw();
    EXPECT_EQ(At(b, b->Width() - arrow + diag::WL + 1, 2).state, 0);
    // The arrow glyph of the skin's bottom scroll button sits in the arrow part.
    bool glyph = false;
    for (int y = 0; y < b->Height(); ++y)
        for (int x = b->Width() - arrow; x < b->Width(); ++x)
            if (At(b, x, y).key == diag::GlyphMask) glyph = true;
    EXPECT_TRUE(glyph);
}

// Images of a plain list are copied keyed by its background colour (the key never shows), at the
// place the glyph routine gives them; a pressed button's image is one pixel lower and further right.
TEST_F(SkinnedToolBarTest, ImagesAreKeyedAndFollowThePress) {
    images = std::make_unique<fw::TImageList>(nullptr);
    images->SetWidth(16);
    images->SetHeight(16);
    fw::TBitmap pic;
    pic.SetSize(16, 16);
    pic.Canvas()->Brush()->SetColor(0xFF00FF);
    pic.Canvas()->FillRect(win::RECT{0, 0, 16, 16});
    pic.Canvas()->Brush()->SetColor(kImageColour);
    pic.Canvas()->FillRect(win::RECT{4, 4, 12, 12});  // a square inside a keyed margin
    images->AddMasked(&pic, 0xFF00FF);
    bar->SetImages(images.get());
    Button(0)->SetImageIndex(0);
    Button(1)->SetImageIndex(0);
    Button(1)->SetStyle(fw::tbsCheck);
    Button(1)->SetDown(true);
    Redraw();
    fw::TToolButton* b = Button(0);
    const int left = (b->Width() - 16) / 2 + 1, top = (b->Height() - 16) / 2;
    EXPECT_EQ(Raw(b, left + 4, top + 4), kImageColour);
    EXPECT_EQ(Raw(b, left + 11, top + 11), kImageColour);
    EXPECT_EQ(At(b, left + 1, top + 1).section, kToolButton);  // the keyed margin shows the button
    EXPECT_EQ(At(b, left + 3, top + 8).section, kToolButton);
    fw::TToolButton* down = Button(1);
    EXPECT_EQ(At(down, left + 4, top + 4).section, kToolButton);  // moved away from here ...
    EXPECT_EQ(Raw(down, left + 5, top + 5), kImageColour);        // ... to one pixel further
    EXPECT_EQ(Raw(down, left + 12, top + 12), kImageColour);
    bar->SetImages(nullptr);
}

// A disabled button is mixed with the bar's background behind it: every channel of its pixels lies
// between the undimmed face and the bar's image there, the section number (red) strictly between.
TEST_F(SkinnedToolBarTest, DisabledButtonIsDimmed) {
    Redraw();
    fw::TToolButton* b = Button(0);
    const win::COLORREF face = Raw(b, 10, 2);
    b->SetEnabled(false);
    Redraw();
    const win::COLORREF dim = Raw(b, 10, 2);
    fw::TBitmap* cache = bar->SkinData()->CacheBitmap.get();
    ASSERT_NE(cache, nullptr);
    const win::COLORREF back = win::GetPixel(cache->Canvas()->Handle(), bar->OffsetX() + b->Left() + 10,
                                             bar->OffsetY() + b->Top() + 2);
    EXPECT_EQ(Decode(back).section, kToolBar);
    EXPECT_EQ(Decode(face).section, kToolButton);
    EXPECT_GT(win::GetRValue(dim), win::GetRValue(face));
    EXPECT_LT(win::GetRValue(dim), win::GetRValue(back));
    for (auto channel : {win::GetGValue, win::GetBValue}) {
        EXPECT_GE(channel(dim), std::min(channel(face), channel(back)));
        EXPECT_LE(channel(dim), std::max(channel(face), channel(back)));
    }
    EXPECT_EQ(Edge(1), Diag(kToolButton, 0, diag::Back, diag::Colours));  // the others stay as they are
}

// Dividers get the divider section; a separator of a bar that is not flat only the bar's background.
TEST_F(SkinnedToolBarTest, DividersAndSeparators) {
    Button(1)->SetStyle(fw::tbsDivider);
    Button(3)->SetStyle(fw::tbsSeparator);
    Redraw();
    auto column = [&](fw::TToolButton* b) {
        bool divider = false;
        for (int x = 0; x < b->Width(); ++x)
            if (At(b, x, b->Height() / 2).section == kDivider) divider = true;
        return divider;
    };
    EXPECT_TRUE(column(Button(1)));
    EXPECT_FALSE(column(Button(3)));
    EXPECT_EQ(At(Button(3), Button(3)->Width() / 2, Button(3)->Height() / 2).section, kToolBar);
    bar->SetFlat(true);
    Process();
    Redraw();
    EXPECT_TRUE(column(Button(3)));
}

TEST_F(SkinnedToolBarTest, FrameOffsets) {
    struct Case {
        fw::TEdgeBorders borders;
        fw::TEdgeStyle inner, outer;
        int borderWidth, x, y;
    } cases[] = {
        {(1u << fw::ebLeft) | (1u << fw::ebTop), fw::esRaised, fw::esRaised, 1, 4, 4},
        {1u << fw::ebTop, fw::esRaised, fw::esLowered, 0, 0, 2},
        {1u << fw::ebLeft, fw::esNone, fw::esLowered, 0, 1, 0},
        {0, fw::esNone, fw::esNone, 2, 0, 0},
    };
    for (const Case& c : cases) {
        bar->SetEdgeBorders(c.borders);
        bar->SetEdgeInner(c.inner);
        bar->SetEdgeOuter(c.outer);
        bar->SetBorderWidth(c.borderWidth);
        EXPECT_EQ(bar->OffsetX(), c.x) << c.borders;
        EXPECT_EQ(bar->OffsetY(), c.y) << c.borders;
    }
}

// Removing the skin gives the bar its own drawing back; the custom-draw handlers go with it.
TEST_F(SkinnedToolBarTest, RemovingTheSkinClearsTheHandlers) {
    EXPECT_TRUE(static_cast<bool>(bar->OnAdvancedCustomDrawButton));
    manager->SetActive(false);
    Process();
    EXPECT_FALSE(static_cast<bool>(bar->OnAdvancedCustomDraw));
    EXPECT_FALSE(static_cast<bool>(bar->OnAdvancedCustomDrawButton));
    Redraw();
    EXPECT_NE(Edge(0).section, kToolButton);
    manager->SetActive(true);
    Process();
    EXPECT_TRUE(static_cast<bool>(bar->OnAdvancedCustomDrawButton));
    Redraw();
    EXPECT_EQ(Edge(0).section, kToolButton);
}

// A tool bar read from a form description: its buttons in order, a drop-down button naming a menu
// that is declared after the bar, and the skinned bar's own properties; what is written reads back.
TEST_F(SkinnedToolBarTest, FormDescriptionRoundTrips) {
    RegisterToolBar();
    const std::string text =
        "object Form1: TForm\n"
        "  object Bar: TsToolBar\n"
        "    ShowCaptions = True\n"
        "    BtnDisabledKind = [dkGrayed]\n"
        "    object Start: TToolButton\n"
        "      Caption = 'Пуск'\n"
        "    end\n"
        "    object Views: TToolButton\n"
        "      Style = tbsDropDown\n"
        "      DropdownMenu = ViewMenu\n"
        "    end\n"
        "  end\n"
        "  object ViewMenu: TPopupMenu\n"
        "  end\n"
        "end\n";
    auto check = [](fw::TForm& f) {
        auto* b = dynamic_cast<TsToolBar*>(f.FindComponent("Bar"));
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->ButtonCount(), 2);
        EXPECT_EQ(b->Buttons(0)->Name(), "Start");
        EXPECT_EQ(b->Buttons(0)->Caption(), "Пуск");
        EXPECT_EQ(b->Buttons(1)->Style(), fw::tbsDropDown);
        EXPECT_EQ(b->Buttons(1)->DropdownMenu(), f.FindComponent("ViewMenu"));
        EXPECT_EQ(b->BtnDisabledKind(), static_cast<TsDisabledKind>(dkGrayed));
        EXPECT_TRUE(b->ShowCaptions());
    };
    fw::TForm first(nullptr);
    fw::ReadComponentFromText(&first, text, "bar.form");
    check(first);
    const std::string written = fw::WriteComponentToText(&first);
    fw::TForm second(nullptr);
    fw::ReadComponentFromText(&second, written, "written.form");
    check(second);
}

}  // namespace
}  // namespace qorvel::test
