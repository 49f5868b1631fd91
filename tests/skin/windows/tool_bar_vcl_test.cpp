// Framework tool bars skinned through their custom-draw events, checked by the diagnostic skin's
// pixels: buttons from the tool-button section in their states, the drop-down button's arrow part,
// hot tracking by injected mouse moves, and the bar's own drawing given back on detaching.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/vcl/bars.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/imglist.h"
#include "framework/vcl/menus.h"
#include "skin/core/common_data.h"
#include "skin/windows/bar_wnd.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

// A drop-down menu that reports what the bar shows while it is open instead of opening.
class ProbeMenu : public fw::TPopupMenu {
public:
    using fw::TPopupMenu::TPopupMenu;
    void Popup(int, int) override {
        if (whileOpen) whileOpen();
    }
    std::function<void()> whileOpen;
};

class ToolBarVCLHandlerTest : public WindowSkinTest {
protected:
    void SetUp() override {
        WindowSkinTest::SetUp();
        form = std::make_unique<fw::TForm>(fw::Application);
        form->SetBounds(40, 40, 400, 200);
        bar = new fw::TToolBar(form.get());
        bar->SetParent(form.get());
        bar->SetShowCaptions(true);
        bar->SetButtonWidth(70);
        menu = new ProbeMenu(form.get());
        for (const char* name : {"Open", "Save", "More"}) {
            auto* b = new fw::TToolButton(form.get());
            b->SetParent(bar);
            b->SetText(name);
        }
        Button(2)->SetStyle(fw::tbsDropDown);
        Button(2)->SetDropdownMenu(menu);
        form->Show();
        Pump();
        data = std::make_unique<TsCommonData>(bar, true);
    }
    void TearDown() override {
        TmvMainWnd::DestroyHandler(handler);
        data.reset();
        form.reset();
        WindowSkinTest::TearDown();
    }
    fw::TToolButton* Button(int i) const { return bar->Buttons(i); }
    void Attach() {
        handler = TmvMainWnd::Create<TmvToolBarVCLWnd>(bar->Handle(), data.get(), manager.get(), "", true);
        Redraw();
    }
    void Redraw() {
        win::RedrawWindow(bar->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
        Pump();
    }
    // The left border of button i, half-way down (window coordinates from the bar's client ones).
    DiagPixel Edge(int i) {
        fw::TToolButton* b = Button(i);
        return At(bar->Handle(), ClientX(b->Left() + 1), ClientY(b->Top() + b->Height() / 2));
    }
    int ClientX(int x) const { return x + Offset().x; }
    int ClientY(int y) const { return y + Offset().y; }
    win::POINT Offset() const {
        win::POINT p{0, 0};
        win::ClientToScreen(bar->Handle(), &p);
        win::RECT w{};
        win::GetWindowRect(bar->Handle(), &w);
        return {p.x - w.left, p.y - w.top};
    }

    std::unique_ptr<fw::TForm> form;
    fw::TToolBar* bar = nullptr;
    ProbeMenu* menu = nullptr;
    std::unique_ptr<TsCommonData> data;
    TmvToolBarVCLWnd* handler = nullptr;
};

// Each button comes from the tool-button section; a down button shows the pressed state; the
// drop-down button has an arrow part of its own at its right end, pressed while its menu is open.
TEST_F(ToolBarVCLHandlerTest, ButtonsAndDropDownPartComeFromTheSkin) {
    Button(1)->SetStyle(fw::tbsCheck);
    Button(1)->SetDown(true);
    Attach();
    EXPECT_EQ(handler->HostToolBar, bar);
    EXPECT_EQ(data->SkinSection(), "TOOLBAR");
    EXPECT_EQ(Edge(0).section, kToolButton);
    EXPECT_EQ(Edge(0).state, 0);
    EXPECT_EQ(Edge(1).section, kToolButton);
    EXPECT_EQ(Edge(1).state, 2);
    // The arrow part of the drop-down button whose menu is open is pressed; the rest of it is not.
    handler->DroppedButton = Button(2);
    Redraw();
    fw::TToolButton* b = Button(2);
    const int arrow = win::GetSystemMetrics(win::SM_CXVSCROLL) - 2;
    const int midY = ClientY(b->Top() + b->Height() / 2);
    const DiagPixel part = At(bar->Handle(), ClientX(b->Left() + b->Width() - arrow + 1), midY);
    EXPECT_EQ(part.section, kToolButton);
    EXPECT_EQ(part.state, 2);
    const DiagPixel body = At(bar->Handle(), ClientX(b->Left() + 1), midY);
    EXPECT_EQ(body.section, kToolButton);
    EXPECT_EQ(body.state, 0);
}

// The button under an injected mouse turns hot and cools when the mouse moves on.
TEST_F(ToolBarVCLHandlerTest, HotButtonFollowsTheMouse) {
    Attach();
    auto screen = [&](int i) {
        win::POINT p{Button(i)->Left() + 10, Button(i)->Top() + 4};
        win::ClientToScreen(bar->Handle(), &p);
        return p;
    };
    auto states = [&] {
        std::vector<int> s;
        for (int i = 0; i < 3; ++i) s.push_back(Edge(i).state);
        return s;
    };
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 0}));
    MoveMouse(screen(0));
    EXPECT_EQ(handler->HotIndex, 0);
    EXPECT_EQ(states(), (std::vector<int>{1, 0, 0}));
    MoveMouse(screen(2));
    EXPECT_EQ(handler->HotIndex, 2);
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 1}));
}

// Letting go clears the custom-draw events and gives back the procedure and property.
TEST_F(ToolBarVCLHandlerTest, DetachesCleanly) {
    const win::WNDPROC proc = win::GetWindowProc(bar->Handle());
    Attach();
    EXPECT_TRUE(static_cast<bool>(bar->OnAdvancedCustomDrawButton));
    TmvMainWnd::DestroyHandler(handler);
    handler = nullptr;
    Redraw();
    EXPECT_FALSE(static_cast<bool>(bar->OnAdvancedCustomDraw));
    EXPECT_FALSE(static_cast<bool>(bar->OnAdvancedCustomDrawButton));
    EXPECT_EQ(win::GetWindowProc(bar->Handle()), proc);
    EXPECT_EQ(win::GetProp(bar->Handle(), kHandlerProp), nullptr);
    EXPECT_NE(Edge(0).section, kToolButton);
}

// Images of the bar's list are drawn in the buttons keyed by the list's background colour, centred
// above the caption, one pixel further right and lower on a pressed button.
TEST_F(ToolBarVCLHandlerTest, ImagesSitAboveTheCaption) {
    constexpr win::COLORREF kImage = 0x00204060;
    fw::TImageList images(nullptr);
    images.SetWidth(16);
    images.SetHeight(16);
    fw::TBitmap pic;
    pic.SetSize(16, 16);
    pic.Canvas()->Brush()->SetColor(0xFF00FF);
    pic.Canvas()->FillRect(win::RECT{0, 0, 16, 16});
    pic.Canvas()->Brush()->SetColor(kImage);
    pic.Canvas()->FillRect(win::RECT{2, 2, 14, 14});
    images.AddMasked(&pic, 0xFF00FF);
    bar->SetButtonHeight(40);
    bar->SetImages(&images);
    Button(0)->SetImageIndex(0);
    Button(1)->SetImageIndex(0);
    Button(1)->SetStyle(fw::tbsCheck);
    Button(1)->SetDown(true);
    Pump();
    Attach();
    // The box of the image's pixels in each button (button coordinates).
    auto box = [&](int i) {
        fw::TToolButton* b = Button(i);
        win::RECT r{1000, 1000, -1, -1};
        for (int y = 0; y < b->Height(); ++y)
            for (int x = 0; x < b->Width(); ++x)
                if (WindowPixel(bar->Handle(), ClientX(b->Left() + x), ClientY(b->Top() + y)) == kImage) {
                    r.left = std::min<int>(r.left, x);
                    r.top = std::min<int>(r.top, y);
                    r.right = std::max<int>(r.right, x + 1);
                    r.bottom = std::max<int>(r.bottom, y + 1);
                }
        return r;
    };
    fw::TBitmap measure;
    measure.Canvas()->Font()->Assign(bar->Font());
    const int text = measure.Canvas()->TextHeight("A") + 3;
    fw::TToolButton* b = Button(0);
    const int left = (b->Width() - 16) / 2 + 1 + 2, top = (b->Height() - 16 - text) / 2 + 2;
    const win::RECT normal = box(0);
    EXPECT_EQ(normal.left, left);
    EXPECT_EQ(normal.top, top);
    EXPECT_EQ(normal.right, left + 12);
    EXPECT_EQ(normal.bottom, top + 12);
    const win::RECT pressed = box(1);
    EXPECT_EQ(pressed.left, left + 1);
    EXPECT_EQ(pressed.top, top + 1);
    // The key colour never shows.
    EXPECT_EQ(
        Decode(WindowPixel(bar->Handle(), ClientX(b->Left() + left - 1), ClientY(b->Top() + top))).section,
        kToolButton);
    TmvMainWnd::DestroyHandler(handler);
    handler = nullptr;
    bar->SetImages(nullptr);
}

constexpr int kToolBar = 29;

// The bar's edges, on whichever sides they lie, come from the bar's section: the framework's
// etched lines never show, neither on the screen nor in a print of the bar, which shows the bar
// as the screen does.
TEST_F(ToolBarVCLHandlerTest, EdgesComeFromTheBarSection) {
    struct Case {
        const char* name;
        fw::TEdgeBorders sides;
    };
    const Case cases[] = {
        {"top", 1u << fw::ebTop},
        {"left and bottom", (1u << fw::ebLeft) | (1u << fw::ebBottom)},
        {"all four", 15u},
    };
    Attach();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar->SetEdgeBorders(c.sides);
        Redraw();
        win::RECT w{};
        win::GetWindowRect(bar->Handle(), &w);
        const int width = w.right - w.left, height = w.bottom - w.top;
        const win::POINT off = Offset();
        win::RECT client{};
        win::GetClientRect(bar->Handle(), &client);
        win::OffsetRect(&client, off.x, off.y);
        const win::RECT whole{0, 0, width, height};
        ASSERT_FALSE(win::EqualRect(&client, &whole));
        int edge = 0, wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (win::PtInRect(&client, win::POINT{x, y})) continue;
                // The corner pixels of the section's frame let the form show through.
                if ((x == 0 || x == width - 1) && (y == 0 || y == height - 1)) continue;
                ++edge;
                if (At(bar->Handle(), x, y).section != kToolBar) ++wrong;
            }
        EXPECT_GT(edge, 0);
        EXPECT_EQ(wrong, 0) << "of " << edge << " edge pixels";
        fw::TBitmap print;
        print.SetPixelFormat(fw::pf32bit);
        print.SetSize(width, height);
        win::SendMessage(bar->Handle(), win::WM_PRINT,
                         reinterpret_cast<win::WPARAM>(print.Canvas()->Handle()),
                         win::PRF_NONCLIENT | win::PRF_CLIENT | win::PRF_CHILDREN);
        int differ = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                differ += win::GetPixel(print.Canvas()->Handle(), x, y) != WindowPixel(bar->Handle(), x, y);
        EXPECT_EQ(differ, 0) << "pixels of the print differ from the screen";
    }
}

// In every shipped skin the edge rows above the bar show what the same rows of a bar without edges
// show (the bar's section painted over the whole bar), not the framework's etched line.
TEST_F(ToolBarVCLHandlerTest, EdgeRowsMatchABarWithoutEdgesInEverySkin) {
    for (const char* name : {"Daylight", "Nightfall", "Diagnostic"}) {
        SCOPED_TRACE(name);
        TmvMainWnd::DestroyHandler(handler);
        handler = nullptr;
        data.reset();
        manager.reset();
        manager = diag::LoadDiagnostic(name);
        ASSERT_TRUE(manager->Active());
        data = std::make_unique<TsCommonData>(bar, true);
        Attach();
        const int from = Button(2)->Left() + Button(2)->Width() + 4;
        auto rows = [&] {
            std::vector<win::COLORREF> r;
            win::RECT w{};
            win::GetWindowRect(bar->Handle(), &w);
            for (int y = 0; y < 2; ++y)
                for (int x = from; x < w.right - w.left; ++x) r.push_back(WindowPixel(bar->Handle(), x, y));
            return r;
        };
        bar->SetEdgeBorders(0);
        Redraw();
        ASSERT_EQ(Offset().y, 0);
        const std::vector<win::COLORREF> plain = rows();
        bar->SetEdgeBorders(1u << fw::ebTop);
        Redraw();
        ASSERT_EQ(Offset().y, 2);
        const std::vector<win::COLORREF> edged = rows();
        ASSERT_EQ(edged.size(), plain.size());
        int differ = 0;
        for (std::size_t i = 0; i < plain.size(); ++i) differ += edged[i] != plain[i] ? 1 : 0;
        EXPECT_EQ(differ, 0) << "of " << plain.size() << " pixels of the edge rows";
    }
}

// A background asked of the bar is the bar's cache taken at the client area's corner.
TEST_F(ToolBarVCLHandlerTest, BackgroundIsGivenFromTheClientCorner) {
    bar->SetEdgeBorders((1u << fw::ebLeft) | (1u << fw::ebTop));
    Attach();
    TmvBGInfo info;
    win::SendMessage(bar->Handle(), SM_MORVANTCMD, win::MAKEWPARAM(0, SKC_GETBGINFO),
                     reinterpret_cast<win::LPARAM>(&info));
    ASSERT_EQ(info.AnswerKind, btCache);
    ASSERT_NE(info.Bmp, nullptr);
    EXPECT_EQ(info.Offset.x, Offset().x);
    EXPECT_EQ(info.Offset.y, Offset().y);
    EXPECT_GT(Offset().x, 0);
}

// While a drop-down button's menu is open the button is the dropped one and its arrow part looks
// pressed; once the menu closes it is forgotten and looks normal again.
TEST_F(ToolBarVCLHandlerTest, DroppedButtonIsKnownWhileItsMenuIsOpen) {
    Attach();
    fw::TToolButton* b = Button(2);
    const int arrow = win::GetSystemMetrics(win::SM_CXVSCROLL) - 2;
    auto arrowPart = [&] {
        return At(bar->Handle(), ClientX(b->Left() + b->Width() - arrow + 1),
                  ClientY(b->Top() + b->Height() / 2));
    };
    fw::TToolButton* dropped = nullptr;
    DiagPixel whileOpen;
    menu->whileOpen = [&] {
        dropped = handler->DroppedButton;
        Pump();
        whileOpen = arrowPart();
    };
    // The arrow part is clicked where it lies on the screen.
    win::POINT p{b->Left() + b->Width() - arrow / 2, b->Top() + b->Height() / 2};
    win::ClientToScreen(bar->Handle(), &p);
    Click(p);
    Pump();
    EXPECT_EQ(dropped, b);
    EXPECT_EQ(whileOpen.section, kToolButton);
    EXPECT_EQ(whileOpen.state, 2);
    EXPECT_EQ(handler->DroppedButton, nullptr);
    MoveMouse(win::POINT{5, 5});
    Redraw();
    EXPECT_EQ(arrowPart().state, 0);
}

// A disabled button is mixed with the bar's background: its section number lies strictly between
// the face's and the bar's.
TEST_F(ToolBarVCLHandlerTest, DisabledButtonIsDimmed) {
    Attach();
    const DiagPixel face = Edge(0);
    ASSERT_EQ(face.section, kToolButton);
    Button(0)->SetEnabled(false);
    Pump();
    Redraw();
    const DiagPixel dim = Edge(0);
    EXPECT_GT(dim.section, kToolButton);
    EXPECT_LT(dim.section, kToolBar);
    EXPECT_EQ(Edge(1), face);  // the others are untouched
}

}  // namespace
}  // namespace qorvel::test
