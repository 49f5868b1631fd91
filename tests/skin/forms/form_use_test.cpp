// Skinned forms used the way a program uses them, on the diagnostic skin: a provider made before
// or after the form's window, the menu bar around popup menus, and what the screen shows of a form
// that is shown, hidden, closed or minimized.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/stdctrls.h"
#include "platform/controls/menu.h"
#include "platform/sys/clock.h"
#include "platform/win/messages.h"
#include "platform/win/presenter.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/skin_manager.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/menus.h"
#include "skin/forms/skin_provider.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/idle_script.h"
#include "tests/support/pump.h"
#include "tests/support/win_support.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr int kGlobalSection = 1;
constexpr int kMenuItemSection = 9;
constexpr int kMenuLineSection = 10;

void Settle() {
    for (int i = 0; i < 5; ++i) fw::Application->ProcessMessages();
}
int Red(win::COLORREF c) {
    return static_cast<int>(win::GetRValue(c));
}

class FormUseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sm_ = diag::LoadDiagnostic().release(); }
    static void TearDownTestSuite() {
        delete sm_;
        sm_ = nullptr;
    }
    void TearDown() override {
        delete form_;
        form_ = nullptr;
        ClearCache();
    }
    fw::TForm* NewForm(const std::string& caption = "Used") {
        form_ = new fw::TForm(fw::Application);
        form_->SetBounds(100, 120, 320, 240);
        form_->SetCaption(caption);
        return form_;
    }
    static TsSkinManager* sm_;
    fw::TForm* form_ = nullptr;
};
TsSkinManager* FormUseTest::sm_ = nullptr;

// A label and a check box on a skinned form stand on the skin's global colour (the form's colour
// follows the skin), whether the provider was made before the form's window or after it.
TEST_F(FormUseTest, ControlsStandOnTheSkinColourWhicheverComesFirst) {
    const win::COLORREF global = diag::CodeColor(kGlobalSection, 0, diag::Back, diag::Colours);
    for (const bool handleFirst : {true, false}) {
        SCOPED_TRACE(handleFirst ? "window first" : "provider first");
        fw::TForm* f = NewForm();
        auto* label = new fw::TLabel(f);
        label->SetParent(f);
        label->SetAutoSize(false);
        label->SetBounds(20, 20, 120, 30);
        label->SetCaption("Level");
        auto* check = new fw::TCheckBox(f);
        check->SetParent(f);
        check->SetBounds(20, 80, 160, 24);
        check->SetCaption("Alarm");
        if (handleFirst) f->HandleNeeded();
        auto* p = new TsSkinProvider(f);
        if (!handleFirst) f->HandleNeeded();
        f->Show();
        Settle();
        p->PaintAll();
        win::RedrawWindow(f->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
        Settle();
        EXPECT_EQ(static_cast<win::COLORREF>(f->Color()), global);
        EXPECT_NE(p->CtrlAdapter, nullptr);
        EXPECT_EQ(label->ControlStyle() & fw::csOpaque, 0u);
        // Right of the label's text and at the check box's right end only the background shows.
        const win::POINT labelEnd = label->ClientToScreen(win::POINT{115, 25});
        win::RECT wr{};
        win::GetWindowRect(f->Handle(), &wr);
        EXPECT_EQ(WindowPixel(f->Handle(), labelEnd.x - wr.left, labelEnd.y - wr.top) & 0xFFFFFF, global);
        EXPECT_EQ(WindowPixel(check->Handle(), 155, 12) & 0xFFFFFF, global);
        delete form_;
        form_ = nullptr;
    }
}

// The number of text pixels (drawn in a font colour, key 0: blue 0) in a band of the window that
// lie on the menu line or its items.
int MenuTextPixels(win::HWND wnd, int top, int bottom, int width) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < width; ++x) {
            const win::COLORREF c = WindowPixel(wnd, x, y);
            n += win::GetBValue(c) == 0 && (Red(c) == kMenuLineSection || Red(c) == kMenuItemSection) ? 1 : 0;
        }
    return n;
}

// The menu line keeps its items after a popup menu of the form opened and closed.
TEST_F(FormUseTest, MenuLineKeepsItsItemsAfterAPopupMenuCloses) {
    fw::TForm* f = NewForm();
    auto* menu = new fw::TMainMenu(f);
    for (const char* c : {"&File", "&Edit", "&Help"}) {
        auto* i = new fw::TMenuItem(f);
        i->SetCaption(c);
        auto* sub = new fw::TMenuItem(f);
        sub->SetCaption("Item");
        i->Add(sub);
        menu->Items()->Add(i);
    }
    auto* popup = new fw::TPopupMenu(f);
    for (const char* c : {"&Copy", "&Paste"}) {
        auto* i = new fw::TMenuItem(f);
        i->SetCaption(c);
        popup->Items()->Add(i);
    }
    f->SetMenu(menu);
    f->SetPopupMenu(popup);
    f->HandleNeeded();
    auto* p = new TsSkinProvider(f);
    f->Show();
    Settle();
    p->PaintAll();
    win::RedrawWindow(f->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_UPDATENOW);
    Settle();
    win::RECT wr{}, cr{};
    win::GetWindowRect(f->Handle(), &wr);
    win::GetClientRect(f->Handle(), &cr);
    win::POINT client{0, 0};
    win::ClientToScreen(f->Handle(), &client);
    // The menu line lies between the caption and the client area.
    const int clientTop = client.y - wr.top;
    const int lineTop = clientTop - win::GetSystemMetrics(win::SM_CYMENU);
    const int width = wr.right - wr.left;
    const int before = MenuTextPixels(f->Handle(), lineTop, clientTop, width);
    ASSERT_GT(before, 20) << "the menu line shows its captions";

    // A popup menu over the menu line, a right click's context menu and the drop-down of a menu
    // line item, each opened and closed twice.
    enum Way { PopupOver, ContextClick, DropDown };
    for (const Way way : {PopupOver, ContextClick, DropDown})
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(testing::Message() << "way " << way << " round " << round);
            Script script;
            bool opened = false;
            script.Then([&] {
                opened = win::FindWindow(win::kPopupMenuClass, nullptr) != nullptr;
                PressKey(win::VK_ESCAPE);
                if (way == DropDown) PressKey(win::VK_ESCAPE);
            });
            if (way == PopupOver) {
                popup->Popup(wr.left + 20, wr.top + lineTop + 2);
            } else if (way == ContextClick) {
                Click(win::POINT{wr.left + 60, wr.top + clientTop + 40}, win::presenter::MouseButton::Right);
            } else {
                // A different item each round: two clicks on one spot would be a double click.
                win::RECT item{};
                win::GetMenuItemRect(f->Handle(), menu->Handle(), static_cast<win::UINT>(round), &item);
                Click(win::POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
            }
            Settle();
            EXPECT_TRUE(opened);
            win::UpdateWindow(f->Handle());
            Settle();
            EXPECT_EQ(MenuTextPixels(f->Handle(), lineTop, clientTop, width), before);
            EXPECT_EQ(Red(WindowPixel(f->Handle(), width - 30, clientTop - 3)), kMenuLineSection);
        }
}

// In the complete skin the strip behind the title buttons leaves no black pixel on the title bar:
// its corners are laid over the title, not cut out of it.
TEST(DaylightTitle, StripBehindTheTitleButtonsHasNoBlackCorners) {
    std::unique_ptr<TsSkinManager> sm = diag::LoadDiagnostic("Daylight");
    ASSERT_TRUE(sm->SkinGlobals()->SkinActive);
    auto form = std::make_unique<fw::TForm>(fw::Application);
    form->SetBounds(60, 50, 420, 300);
    form->SetCaption("Daylight");
    form->HandleNeeded();
    auto* p = new TsSkinProvider(form.get());
    form->Show();
    Settle();
    p->PaintAll();
    win::RedrawWindow(form->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_UPDATENOW);
    Settle();
    win::POINT client{0, 0};
    win::ClientToScreen(form->Handle(), &client);
    win::RECT wr{};
    win::GetWindowRect(form->Handle(), &wr);
    win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
    const bool hasRegion = win::GetWindowRgn(form->Handle(), rgn) != 0;
    std::vector<win::POINT> black;
    for (int y = 0; y < client.y - wr.top; ++y)
        for (int x = 0; x < wr.right - wr.left; ++x) {
            if (hasRegion && !win::PtInRegion(rgn, x, y)) continue;
            if ((WindowPixel(form->Handle(), x, y) & 0xFFFFFF) == 0) black.push_back({x, y});
        }
    win::DeleteObject(rgn);
    EXPECT_TRUE(black.empty()) << black.size() << " black pixels, the first at " << black.front().x << ","
                               << black.front().y;
    form.reset();
}

}  // namespace
}  // namespace qorvel::test
