// The combo edit on the diagnostic skin: its button shows the built-in glyph or the images of its
// glyph settings for each state over the edit's own background, a click or Alt+Down opens and closes
// the popup under (or above) the edit, read-only and direct-input rules, the hidden button, the
// glyph settings' geometry and hint, and the form description.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/rtl/formstream.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/imglist.h"
#include "framework/vcl/panels.h"
#include "platform/controls/edit.h"
#include "platform/sys/resources.h"
#include "skin/controls/combo_edit.h"
#include "skin/controls/glyph_mode.h"
#include "skin/controls/glyph_routines.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/glow.h"
#include "skin/graphics/alpha_image_list.h"
#include "skin/graphics/scanline.h"
#include "tests/skin/library_state_test.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr int kComboW = 120, kComboH = 21;
// The built-in button is 18 wide (a 16-pixel frame and a pixel each side) and fills the edit's
// client height (21 - 2 x 2 frame); its glyph sits 1 pixel in, at the top.
constexpr int kBtnW = 18;
constexpr int kBtnLeft = kComboW - 4 - kBtnW;  // in the edit's client area

// A combo edit whose button drops down a plain form, as the numeric and date edits do.
class PopupComboEdit : public TsCustomComboEdit {
public:
    using TsCustomComboEdit::TsCustomComboEdit;
    ~PopupComboEdit() override { delete popup; }
    void PopupWindowShow() override {
        if (popup == nullptr) {
            popup = new fw::TForm(nullptr);
            popup->SetBorderStyle(fw::bsNone);
            SetPopupWindow(popup);
        }
        TsCustomComboEdit::PopupWindowShow();
    }
    fw::TForm* popup = nullptr;
};

// Glyph pixels are blended over the background: an opaque pixel may come out one step darker.
testing::AssertionResult NearPixel(win::COLORREF actual, win::COLORREF expected) {
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    if (d(win::GetRValue(actual), win::GetRValue(expected)) <= 1 &&
        d(win::GetGValue(actual), win::GetGValue(expected)) <= 1 &&
        d(win::GetBValue(actual), win::GetBValue(expected)) <= 1)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
}

struct EventCounter {
    int n = 0;
    void Count(fw::TObject*) { ++n; }
};

// A 16 x 16 image list of solid colours.
std::unique_ptr<fw::TImageList> SolidImages(std::initializer_list<fw::TColor> colours) {
    auto list = std::make_unique<fw::TImageList>(nullptr);
    list->SetWidth(16);
    list->SetHeight(16);
    for (fw::TColor c : colours) {
        fw::TBitmap bmp;
        bmp.SetPixelFormat(fw::pf24bit);
        bmp.SetSize(16, 16);
        bmp.Canvas()->Brush()->SetColor(c);
        bmp.Canvas()->FillRect(win::RECT{0, 0, 16, 16});
        list->Add(&bmp, nullptr);
    }
    return list;
}

class ComboEditTest : public SkinLibraryTest {
protected:
    void SetUp() override {
        SkinLibraryTest::SetUp();
        MessagesStartup();
        ThirdPartyStartup();
        GlyphUtilsStartup();
        RegisterComboEdits();
        manager = diag::LoadDiagnostic();
        ASSERT_EQ(DefaultManager, manager.get());
        editSection = manager->GetSkinIndex("EDIT") + 1;  // the colour code counts from 1
        form = new fw::TForm(fw::Application);
        form->SetBounds(40, 40, 400, 300);
        form->Show();
        Process();
        win::TakeRecordedBeeps();
    }
    void TearDown() override {
        ResetLibraryState();
        delete form;
        Process();
        manager.reset();
        GlyphUtilsShutdown();
        ThirdPartyShutdown();
        MessagesShutdown();
        SkinLibraryTest::TearDown();
    }
    template <class T = TsComboEdit>
    T* Add(int x = 100, int y = 60) {
        auto* e = new T(form);
        e->SetBounds(x, y, kComboW, kComboH);
        e->SetParent(form);
        Process();
        return e;
    }
    // A point of the button in screen coordinates (x, y in the button).
    static win::POINT OnButton(TsCustomComboEdit* e, int x = kBtnW / 2, int y = 8) {
        return ClientPoint(e->Handle(), e->Button()->Left() + x, e->Button()->Top() + y);
    }
    // The pixel at (x, y) of the button, read from the edit's window.
    static win::COLORREF ButtonPixel(TsCustomComboEdit* e, int x, int y) {
        return WindowPixel(e->Handle(), 2 + e->Button()->Left() + x, 2 + e->Button()->Top() + y);
    }

    std::unique_ptr<TsSkinManager> manager;
    int editSection = -1;
    fw::TForm* form = nullptr;
};

TEST_F(ComboEditTest, BuiltInGlyphsAreLoadedFromTheProgramsResources) {
    TsAlphaImageList* list = mvResImgList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Width(), 48);
    EXPECT_EQ(list->Height(), 16);
    ASSERT_EQ(list->Count(), kBuiltInGlyphCount);
    const char* names[] = {"SF", "SR", "SD", "SE", "SC"};
    for (int i = 0; i < kBuiltInGlyphCount; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(mvGlyphsResName(i), names[i]);
        EXPECT_NE(win::FindResourceA(win::ProgramInstance(), names[i], win::RT_RCDATA), nullptr);
        fw::TBitmap bmp;
        bmp.SetPixelFormat(fw::pf32bit);
        bmp.SetSize(48, 16);
        ASSERT_TRUE(list->GetBitmap32(i, &bmp));
        // Each frame has opaque pixels in its middle and a clear corner.
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_EQ(scan::At(&bmp, frame * 16 + 8, 8)[3], 255) << "frame " << frame;
            EXPECT_EQ(scan::At(&bmp, frame * 16, 15)[3], 0) << "frame " << frame;
        }
    }
    // The ellipsis face in its three states: white, lighter grey, grey (blue, green, red bytes).
    fw::TBitmap se;
    se.SetPixelFormat(fw::pf32bit);
    se.SetSize(48, 16);
    ASSERT_TRUE(list->GetBitmap32(bgEllipsis, &se));
    for (const auto& [frame, grey] : {std::pair{0, 255}, std::pair{1, 235}, std::pair{2, 220}})
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_EQ(scan::At(&se, frame * 16 + 8, 5)[channel], grey) << "frame " << frame;
}

// ---- The button by state -----------------------------------------------------------------------------

TEST_F(ComboEditTest, ButtonShowsTheBuiltInGlyphFrameOfEachStateOverTheEditBackground) {
    auto* e = Add();
    auto* elsewhere = Add<TsComboEdit>(100, 150);
    ASSERT_TRUE(e->SkinData()->Skinned());
    ASSERT_NE(mvResImgList(), nullptr);
    EXPECT_EQ(e->Button()->Width(), kBtnW);
    EXPECT_EQ(e->Button()->Left(), kBtnLeft);
    EXPECT_EQ(e->Button()->Height(), kComboH - 4);
    // The ellipsis glyph's face: white, lighter grey when hot, grey when pressed (the generator's
    // colours); (8, 5) lies on the face, away from the border and the dots. Pressed moves it (1, 1).
    struct Step {
        const char* what;
        int grey;
        int shift;
        int editState;
    } steps[] = {{"normal", 255, 0, 0}, {"hot", 235, 0, 1}, {"pressed", 220, 1, 1}};
    EventCounter clicks;
    e->OnButtonClick = fw::TNotifyEvent(&clicks, &EventCounter::Count);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.grey == 235) MoveMouse(OnButton(e));
        if (s.grey == 220) MouseDown(OnButton(e));
        Process();
        EXPECT_TRUE(
            NearPixel(ButtonPixel(e, 1 + 8 + s.shift, 5 + s.shift), win::RGB(s.grey, s.grey, s.grey)));
        // Left of the glyph the edit's own background shows, in the edit's state.
        const DiagPixel back = Decode(ButtonPixel(e, 0, 8));
        EXPECT_EQ(back.section, editSection);
        EXPECT_EQ(back.state, s.editState);
    }
    MouseUp(OnButton(e));
    EXPECT_EQ(clicks.n, 1);
    MoveMouse(ClientPoint(elsewhere->Handle(), 5, 5));
    Process();
    EXPECT_TRUE(NearPixel(ButtonPixel(e, 9, 5), win::RGB(255, 255, 255)));
}

TEST_F(ComboEditTest, GlyphSettingsImagesReplaceTheBuiltInGlyphPerState) {
    const fw::TColor red = win::RGB(200, 0, 0), green = win::RGB(0, 180, 0), blue = win::RGB(0, 0, 190);
    auto images = SolidImages({red, green, blue});
    struct Case {
        int normal, hot, pressed;
        fw::TColor expect[3];  // normal, hot, pressed
    } cases[] = {
        {0, 1, 2, {red, green, blue}},
        {2, -1, 7, {blue, blue, blue}},  // hot and pressed images out of range: the normal one
        {1, 0, 0, {green, red, red}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.normal << " " << c.hot << " " << c.pressed);
        auto* e = Add();
        e->GlyphMode()->SetImages(images.get());
        e->GlyphMode()->SetImageIndex(c.normal);
        e->GlyphMode()->SetImageIndexHot(c.hot);
        e->GlyphMode()->SetImageIndexPressed(c.pressed);
        Process();
        EXPECT_EQ(e->Button()->Width(), kBtnW);
        EXPECT_EQ(e->Button()->NumGlyphs(), 1);
        EXPECT_EQ(ButtonPixel(e, 9, 8), c.expect[0]);
        MoveMouse(OnButton(e));
        EXPECT_EQ(ButtonPixel(e, 9, 8), c.expect[1]);
        MouseDown(OnButton(e));
        EXPECT_EQ(ButtonPixel(e, 9, 8), c.expect[2]);
        MouseUp(OnButton(e));
        MoveMouse(ClientPoint(form->Handle(), 5, 5));
        delete e;
        Process();
    }
    // The list going away gives the button its built-in glyph back.
    auto* e = Add();
    e->GlyphMode()->SetImages(images.get());
    e->GlyphMode()->SetImageIndex(0);
    images.reset();
    EXPECT_EQ(e->GlyphMode()->Images(), nullptr);
    e->Invalidate();
    Process();
    EXPECT_TRUE(NearPixel(ButtonPixel(e, 9, 5), win::RGB(255, 255, 255)));
}

TEST_F(ComboEditTest, GlyphGeometryFollowsTheUsableList) {
    auto* e = Add();
    TsGlyphMode* g = e->GlyphMode();
    EXPECT_EQ(g->Width(), 16);
    EXPECT_EQ(g->Height(), 16);
    EXPECT_EQ(g->ImageCount(), 3);
    struct Case {
        int w, h, index;
        int width, height, count;
    } cases[] = {
        {16, 16, 0, 16, 16, 1},  {40, 16, 0, 40, 16, 1},  // not a multiple of the height: one frame
        {48, 16, 0, 16, 16, 3},                           // three frames of 16
        {16, 16, -1, 16, 16, 3},                          // no image chosen: the built-in list
        {24, 24, 1, 16, 16, 3},                           // index past the list: the built-in list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " index " << c.index);
        fw::TImageList list(nullptr);
        list.SetWidth(c.w);
        list.SetHeight(c.h);
        fw::TBitmap bmp;
        bmp.SetSize(c.w, c.h);
        list.Add(&bmp, nullptr);
        g->SetImages(&list);
        g->SetImageIndex(c.index);
        EXPECT_EQ(g->Width(), c.width);
        EXPECT_EQ(g->Height(), c.height);
        EXPECT_EQ(g->ImageCount(), c.count);
        EXPECT_EQ(e->Button()->Width(), c.width + 2);
        EXPECT_EQ(e->Button()->NumGlyphs(), c.count);
        g->SetImages(nullptr);
        g->SetImageIndex(-1);
    }
}

TEST_F(ComboEditTest, HintBlendAndGrayedPassToTheButton) {
    auto* e = Add();
    e->SetHint("edit");
    e->GlyphMode()->SetHint("button");
    EXPECT_EQ(e->Button()->Hint(), "button");
    EXPECT_EQ(e->Hint(), "edit");
    EXPECT_EQ(e->GlyphMode()->Hint(), "button");
    e->GlyphMode()->SetBlend(40);
    e->GlyphMode()->SetGrayed(true);
    EXPECT_EQ(e->Button()->Blend(), 40);
    EXPECT_TRUE(e->Button()->Grayed());
    EXPECT_EQ(e->GlyphMode()->Blend(), 40);
    // Glyph settings of a control that is no combo edit only read their owner's hint.
    fw::TPanel panel(nullptr);
    panel.SetHint("panel");
    TsGlyphMode alone(&panel);
    alone.SetHint("ignored");
    EXPECT_EQ(alone.Hint(), "panel");
    EXPECT_EQ(alone.Blend(), 0);
    alone.SetBlend(30);
    EXPECT_EQ(alone.Blend(), 0);
}

// ---- Clicks and the popup ----------------------------------------------------------------------------

TEST_F(ComboEditTest, ButtonClickOpensThePopupUnderTheEditAndASecondClickClosesIt) {
    auto* e = Add<PopupComboEdit>();
    EventCounter clicks;
    e->OnButtonClick = fw::TNotifyEvent(&clicks, &EventCounter::Count);
    MoveMouse(OnButton(e));
    Click(OnButton(e));
    ASSERT_NE(e->popup, nullptr);
    EXPECT_TRUE(e->DroppedDown());
    EXPECT_EQ(clicks.n, 1);
    const win::POINT edit = ClientPoint(form->Handle(), e->Left(), e->Top());
    win::RECT r{};
    win::GetWindowRect(e->popup->Handle(), &r);
    EXPECT_EQ(r.right - r.left, 197);
    EXPECT_EQ(r.bottom - r.top, 166);
    EXPECT_EQ(r.right, edit.x + kComboW) << "right edges aligned";
    EXPECT_EQ(r.top, edit.y + kComboH) << "below the edit";
    EXPECT_TRUE(win::IsWindowVisible(e->popup->Handle()));
    Click(OnButton(e));
    EXPECT_FALSE(e->DroppedDown());
    EXPECT_EQ(clicks.n, 2);
    // Alt+Down clicks the button too, from the focused edit.
    e->SetFocus();
    Process();
    KeyDown(win::VK_MENU);
    PressKey(win::VK_DOWN);
    KeyUp(win::VK_MENU);
    EXPECT_TRUE(e->DroppedDown());
    EXPECT_EQ(clicks.n, 3);
    // A press in the edit closes it.
    Click(ClientPoint(e->Handle(), 10, 8));
    EXPECT_FALSE(e->DroppedDown());
}

TEST_F(ComboEditTest, PopupPlacementKeepsInsideTheDesktop) {
    const int sw = fw::Screen->DesktopWidth(), sh = fw::Screen->DesktopHeight();
    struct Case {
        const char* what;
        int formX, formY;  // the form's client origin is where the edit sits (edit at 0, 0)
        TPopupWindowAlign align;
        int expectLeft;  // -1: the edit's left edge; -2: the edit's right edge minus the popup
        bool above;
    } cases[] = {
        {"right-aligned", 300, 100, pwaRight, -2, false},
        {"right-aligned past the left edge: the edit's left", 0, 100, pwaRight, -1, false},
        {"left-aligned", 300, 100, pwaLeft, -1, false},
        {"left-aligned past the right edge: right-aligned", sw - kComboW - 20, 100, pwaLeft, -2, false},
        {"no room below: above", 300, sh - 60, pwaRight, -2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* host = new fw::TForm(fw::Application);
        host->SetBorderStyle(fw::bsNone);
        host->SetBounds(c.formX, c.formY, kComboW + 10, 40);
        host->Show();
        auto* e = new PopupComboEdit(host);
        e->SetBounds(0, 0, kComboW, kComboH);
        e->SetParent(host);
        e->SetPopupAlign(c.align);
        Process();
        e->DoClick();
        Process();
        ASSERT_TRUE(e->DroppedDown());
        const win::POINT p = ClientPoint(host->Handle(), 0, 0);
        win::RECT r{};
        win::GetWindowRect(e->popup->Handle(), &r);
        const int left = c.expectLeft == -1 ? p.x : p.x + kComboW - 197;
        EXPECT_EQ(r.left, std::max(0, left));
        EXPECT_EQ(r.top, c.above ? p.y - 166 : p.y + kComboH);
        delete host;
        Process();
    }
}

TEST_F(ComboEditTest, ReadOnlyAndDirectInputRules) {
    struct Case {
        bool readOnly, directInput;
        bool typed, clicked;
    } cases[] = {
        {false, true, true, true},
        {true, true, false, false},   // read-only: nothing types, the button does nothing
        {false, false, false, true},  // no direct input: no typing, but the button works
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "read-only " << c.readOnly << ", direct " << c.directInput);
        auto* e = Add<PopupComboEdit>();
        EventCounter clicks;
        e->OnButtonClick = fw::TNotifyEvent(&clicks, &EventCounter::Count);
        e->SetReadOnly(c.readOnly);
        e->SetDirectInput(c.directInput);
        e->SetFocus();
        Process();
        TypeText("ab");
        EXPECT_EQ(e->Text() == "ab", c.typed);
        e->SetText("xy");
        e->SelectAll();
        win::SendMessage(e->Handle(), win::WM_CUT, 0, 0);
        EXPECT_EQ(e->Text().empty(), c.typed) << "cut";
        Click(OnButton(e));
        EXPECT_EQ(clicks.n, c.clicked ? 1 : 0);
        EXPECT_EQ(e->DroppedDown(), c.clicked);
        e->PopupWindowClose();
        delete e;
        Process();
    }
}

TEST_F(ComboEditTest, HiddenButtonGivesTheTextTheWholeWidth) {
    auto* e = Add();
    win::RECT r{};
    win::SendMessage(e->Handle(), win::EM_GETRECT, 0, reinterpret_cast<win::LPARAM>(&r));
    EXPECT_EQ(r.right, kComboW - 4 - kBtnW);
    e->SetShowButton(false);
    Process();
    EXPECT_FALSE(e->Button()->Visible());
    EXPECT_EQ(e->Button()->Parent(), nullptr);
    win::SendMessage(e->Handle(), win::EM_GETRECT, 0, reinterpret_cast<win::LPARAM>(&r));
    EXPECT_EQ(r.right, kComboW - 4);
    // Where the button was, the edit shows (no glyph white).
    EXPECT_FALSE(NearPixel(WindowPixel(e->Handle(), 2 + kBtnLeft + 9, 2 + 5), win::RGB(255, 255, 255)));
    e->SetShowButton(true);
    Process();
    EXPECT_TRUE(e->Button()->Visible());
    EXPECT_EQ(e->Button()->Parent(), e);
    EXPECT_EQ(e->Button()->Width(), kBtnW);
    win::SendMessage(e->Handle(), win::EM_GETRECT, 0, reinterpret_cast<win::LPARAM>(&r));
    EXPECT_EQ(r.right, kComboW - 4 - kBtnW);
}

TEST_F(ComboEditTest, EnterAndEscPressTheDefaultAndCancelButtonsOnce) {
    auto* e = Add();
    auto* ok = new fw::TButton(form);
    ok->SetBounds(10, 200, 80, 25);
    ok->SetParent(form);
    ok->SetDefault(true);
    auto* cancel = new fw::TButton(form);
    cancel->SetBounds(100, 200, 80, 25);
    cancel->SetParent(form);
    cancel->SetCancel(true);
    EventCounter okPressed, cancelPressed;
    ok->OnClick = fw::TNotifyEvent(&okPressed, &EventCounter::Count);
    cancel->OnClick = fw::TNotifyEvent(&cancelPressed, &EventCounter::Count);
    e->SetText("x");
    e->SetFocus();
    Process();
    win::TakeRecordedBeeps();
    PressKey(win::VK_RETURN);
    EXPECT_EQ(okPressed.n, 1);
    EXPECT_EQ(cancelPressed.n, 0);
    EXPECT_TRUE(win::TakeRecordedBeeps().empty());
    EXPECT_EQ(e->Text(), "x") << "no line break typed";
    PressKey(win::VK_ESCAPE);
    EXPECT_EQ(okPressed.n, 1);
    EXPECT_EQ(cancelPressed.n, 1);
    EXPECT_EQ(e->Text(), "x");
    EXPECT_TRUE(e->Focused()) << "the edit keeps the focus";
}

TEST_F(ComboEditTest, FormDescriptionSetsTheGlyphSettings) {
    const std::string text =
        "object Form1: TForm\n"
        "  object Images1: TImageList\n"
        "  end\n"
        "  object ComboEdit1: TsComboEdit\n"
        "    Left = 10\n"
        "    Top = 10\n"
        "    Width = 120\n"
        "    ShowButton = False\n"
        "    DirectInput = False\n"
        "    ClickKey = 16397\n"
        "    GlyphMode.Images = Images1\n"
        "    GlyphMode.ImageIndex = 2\n"
        "    GlyphMode.Hint = 'Pick'\n"
        "  end\n"
        "end\n";
    fw::TForm* read = new fw::TForm(fw::Application);
    fw::ReadComponentFromText(read, text, "combo.form");
    auto* e = dynamic_cast<TsComboEdit*>(read->FindComponent("ComboEdit1"));
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->ShowButton());
    EXPECT_FALSE(e->DirectInput());
    EXPECT_EQ(e->ClickKey(), 16397);
    EXPECT_EQ(e->GlyphMode()->Images(), read->FindComponent("Images1"));
    EXPECT_EQ(e->GlyphMode()->ImageIndex(), 2);
    EXPECT_EQ(e->Button()->Hint(), "Pick");
    EXPECT_EQ(e->DefBmpID(), bgEllipsis);
    delete read;
}

}  // namespace
}  // namespace qorvel::test
