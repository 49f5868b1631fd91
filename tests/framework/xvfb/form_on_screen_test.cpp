// A form built from its description, holding every standard control, shown through the X11
// presenter on a private Xvfb server: the window appears with its title, and a screenshot of the
// screen shows each control drawn where it sits.
#include <memory>
#include <set>
#include <string>

#include "framework/rtl/formstream.h"
#include "framework/vcl/comctrls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/graphic_controls.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/panels.h"
#include "framework/vcl/stdctrls.h"
#include "platform/controls/button.h"
#include "platform/controls/dialog.h"
#include "tests/support/png_writer.h"
#include "tests/support/x11_fixture.h"

namespace {

using namespace fw;
using qorvel::x11test::Screenshot;

// Judges the framework's drawing by what reaches the X screen. Each test builds a form in code or
// from this text, shows it, and waits first for the window's title and then for the painted
// content. It then takes one screenshot and compares pixels at places worked out from the live
// windows' own rectangles, so no screen position is fixed in advance. The waits must come before
// the screenshot, because showing a window returns before the server has necessarily drawn it.
// Each picture is saved before its pixels are checked, so a failed colour check still leaves an
// image to look at.
const char* kShowcaseFormText = R"(object ShowcaseForm: TForm
  Left = 40
  Top = 30
  Width = 640
  Height = 460
  Caption = 'Витрина элементов'
  Menu = MainMenu1
  object TopPanel: TPanel
    Left = 0
    Top = 0
    Width = 640
    Height = 44
    Align = alTop
    Caption = 'Верхняя панель'
    object Indicator: TShape
      Left = 600
      Top = 10
      Width = 20
      Height = 20
      Brush.Color = clRed
    end
  end
  object LeftPanel: TPanel
    Left = 0
    Top = 44
    Width = 200
    Height = 300
    Align = alLeft
    object Tree: TTreeView
      Left = 8
      Top = 8
      Width = 184
      Height = 150
    end
    object List: TListBox
      Left = 8
      Top = 170
      Width = 184
      Height = 90
    end
  end
  object ClientPanel: TPanel
    Left = 200
    Top = 44
    Width = 400
    Height = 300
    Align = alClient
    object Caption1: TLabel
      Left = 12
      Top = 14
      Width = 120
      Height = 16
      Caption = 'Уровень, мм'
    end
    object Edit1: TEdit
      Left = 140
      Top = 10
      Width = 120
      Height = 24
      Text = '679.80'
    end
    object UpDown1: TUpDown
      Left = 262
      Top = 10
      Width = 17
      Height = 24
    end
    object Combo: TComboBox
      Left = 12
      Top = 44
      Width = 180
      Height = 24
      Style = csDropDownList
    end
    object Check: TCheckBox
      Left = 12
      Top = 80
      Width = 160
      Height = 20
      Caption = 'Показывать протокол'
      Checked = True
    end
    object Radio: TRadioButton
      Left = 12
      Top = 104
      Width = 160
      Height = 20
      Caption = 'ППП'
    end
    object Group: TGroupBox
      Left = 200
      Top = 44
      Width = 200
      Height = 80
      Caption = 'Группа'
    end
    object Apply: TButton
      Left = 12
      Top = 140
      Width = 120
      Height = 28
      Caption = 'Применить'
    end
    object Memo1: TMemo
      Left = 12
      Top = 180
      Width = 380
      Height = 100
    end
  end
  object MainMenu1: TMainMenu
    object FileItem: TMenuItem
      Caption = '&Файл'
    end
    object ExitItem: TMenuItem
      Caption = 'Выход'
    end
  end
end
)";

class FormOnScreen : public qorvel::x11test::OnScreenTest {
protected:
    void SetUp() override {
        OnScreenTest::SetUp();
        // When the base set-up has stopped, the application objects are not created; otherwise
        // they must exist before a test body uses Application.
        if (SetUpStopped()) return;
        InitApplicationObjects();
    }
    void TearDown() override {
        // The form goes before the base tear-down, while the fixture's screen session is still
        // there for the window to be destroyed in. After the MDI test form_ is empty and the reset
        // does nothing.
        form_.reset();
        OnScreenTest::TearDown();
    }

    std::unique_ptr<TForm> form_;
};

TEST_F(FormOnScreen, EveryControlIsDrawnWhereItSits) {
    // A null owner leaves form_ as the sole owner, so nothing else deletes the form.
    form_ = std::make_unique<TForm>(nullptr);
    ReadComponentFromText(form_.get(), kShowcaseFormText, "showcase.dfm");
    form_->AfterConstruction();
    auto* list = dynamic_cast<TListBox*>(form_->FindComponent("List"));
    auto* combo = dynamic_cast<TComboBox*>(form_->FindComponent("Combo"));
    auto* tree = dynamic_cast<TTreeView*>(form_->FindComponent("Tree"));
    auto* memo = dynamic_cast<TMemo*>(form_->FindComponent("Memo1"));
    // A missing name or a wrong class gives null from the cast, and the test ends here instead of
    // dereferencing it below. The controls are nested in panels in the text, yet they are looked
    // up on the form itself.
    ASSERT_TRUE(list && combo && tree && memo);
    for (const char* s : {"ДТ1", "ДТ2", "ДТ3"}) list->Items()->Add(s);
    for (const char* s : {"Норма", "Авария"}) combo->Items()->Add(s);
    // The selection needs the items added above; index 0 puts the first of them in the closed box.
    combo->SetItemIndex(0);
    TTreeNode* root = tree->Items()->AddChild(nullptr, "1 ППП");
    tree->Items()->AddChild(root, "Датчики температуры");
    // Expanded after its child is added, so that the second row has something to show.
    root->Expand(false);
    memo->Lines()->Add("Длина=08 IN: 50 04 00 00 00 03 bd 8a ");
    form_->Show();

    const std::string title = "Витрина элементов";
    ASSERT_TRUE(qorvel::x11test::PumpUntilWindowTitled(title)) << "no X window is titled " << title;
    ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows()) << "the screen does not show what was painted";

    Screenshot shot;
    ASSERT_TRUE(qorvel::x11test::TakeScreenshot(&shot));
    // For a reviewer to look at: build/<preset>/screenshots/showcase.png.
    ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
    qorvel::test::WritePng(QORVEL_BINARY_DIR "/screenshots/showcase.png", shot.pixels.data(), shot.width,
                           shot.height);
    // Names must match the object names in the form text. The menu and its items are left out
    // because they are not TControls and have no bounds to sample.
    const char* names[] = {"TopPanel",    "Indicator", "LeftPanel", "Tree",    "List",
                           "ClientPanel", "Caption1",  "Edit1",     "UpDown1", "Combo",
                           "Check",       "Radio",     "Group",     "Apply",   "Memo1"};
    for (const char* name : names) {
        auto* c = dynamic_cast<TControl*>(form_->FindComponent(name));
        ASSERT_NE(c, nullptr) << name;
        win::POINT origin = c->ClientToScreen(win::POINT{0, 0});
        // A screen rectangle from the client origin and the control's size: the 20 by 20 Indicator
        // gives r.right = r.left + 20. The check widens it by one pixel on each side, so a control
        // of one flat colour still counts through the contrast with its surroundings.
        win::RECT r{origin.x, origin.y, origin.x + c->Width(), origin.y + c->Height()};
        // Every control shows more than one colour: text, a frame, a bevel or a fill beside an edge.
        EXPECT_GE(ColoursIn(shot, win::RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}).size(), 2u)
            << name << " looks blank on the screen";
    }
    // The shape's red fill reached the screen.
    auto* shape = dynamic_cast<TControl*>(form_->FindComponent("Indicator"));
    win::POINT mid = shape->ClientToScreen(win::POINT{shape->Width() / 2, shape->Height() / 2});
    // Screenshot pixels are 0xRRGGBB, so red is 0xFF0000 here, although clRed as a COLORREF is
    // 0x0000FF.
    EXPECT_EQ(shot.At(mid.x, mid.y), 0xFF0000u);
}

// An exception in an event handler is shown in a message box on the screen: its icon and its
// button are drawn, and the program goes on after OK.
TEST_F(FormOnScreen, TheErrorBoxOfAnExceptionIsDrawnOnTheScreen) {
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(40, 30, 400, 300);
    form_->SetCaption("Основное окно");
    form_->Show();
    // The hook below recognises the box by this title, so it has to be set before the exception is
    // handled.
    Application->SetTitle("Qorvel");
    Screenshot shot;
    win::RECT iconRect{}, buttonRect{};
    bool shown = false;
    // The hook runs while the box is open and HandleException has not yet returned. Rectangles and
    // screenshot are therefore taken inside it and kept in locals for the checks after the box is
    // gone.
    win::DialogHook old = win::SetDialogHook([&](win::HWND box) {
        shown = qorvel::x11test::PumpUntilWindowTitled("Qorvel");
        shown = shown && qorvel::x11test::PumpUntilScreenShows();
        win::GetWindowRect(win::GetDlgItem(box, 0x14), &iconRect);
        win::GetWindowRect(win::GetDlgItem(box, win::IDOK), &buttonRect);
        qorvel::x11test::TakeScreenshot(&shot);
        // Posted rather than sent, so the click waits in the queue until the hook has returned and
        // the box's own message loop takes it. Without it the box would stay open and the test
        // would not go on.
        win::PostMessage(win::GetDlgItem(box, win::IDOK), win::BM_CLICK, 0, 0);
    });
    try {
        throw EConvertError("'12,5x' is not a valid floating point value");
    } catch (...) {
        // Called inside the catch block, while the exception is still the current one; only the
        // sender is passed as an argument.
        Application->HandleException(form_.get());
    }
    // The lambda refers to this function's locals, so the old hook is put back before the
    // assertion below can leave the function.
    win::SetDialogHook(old);
    ASSERT_TRUE(shown) << "the box did not reach the X server";
    ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
    qorvel::test::WritePng(QORVEL_BINARY_DIR "/screenshots/error_box.png", shot.pixels.data(), shot.width,
                           shot.height);
    // The error icon's red badge and a drawn button with its caption.
    win::POINT mid{(iconRect.left + iconRect.right) / 2, (iconRect.top + iconRect.bottom) / 2 + 8};
    EXPECT_EQ(shot.At(mid.x, mid.y), 0xC80000u);
    EXPECT_GE(ColoursIn(shot, buttonRect).size(), 3u);
    // A modal box disables its owner while it is open; the form must accept input again
    // afterwards.
    EXPECT_TRUE(win::IsWindowEnabled(form_->Handle()));
}

// An MDI form with three children on the screen: the children sit in the client, the active one
// with an active caption in front, the others inactive, the client's work-space colour around them.
TEST_F(FormOnScreen, MdiFormWithThreeChildren) {
    // This form belongs to Application and not to form_, so the fixture's tear-down does not free
    // it and the test deletes it at its end.
    auto* frame = new TForm(Application);
    frame->SetFormStyle(fsMDIForm);
    frame->SetBounds(20, 20, 700, 520);
    frame->SetCaption("Эмулятор — каналы");
    auto* menu = new TMainMenu(frame);
    auto* file = new TMenuItem(menu);
    file->SetCaption("&Файл");
    menu->Items()->Add(file);
    auto* window = new TMenuItem(menu);
    window->SetCaption("&Окно");
    window->SetGroupIndex(9);
    menu->Items()->Add(window);
    frame->SetMenu(menu);
    frame->SetWindowMenu(window);
    // Made the main form before the children are created, since a VCL child form finds its MDI
    // parent through the application's main form.
    Application->SetMainForm(frame);
    frame->Show();
    std::vector<TForm*> kids;
    for (const char* caption : {"Канал 1", "Канал 2", "Канал 3"}) {
        auto* f = new TForm(Application);
        f->SetFormStyle(fsMDIChild);
        f->SetCaption(caption);
        f->SetBounds(0, 0, 320, 220);
        f->SetColor(clWindow);
        f->Show();
        kids.push_back(f);
    }
    // The children all start with the same bounds and would cover one another; cascading spreads
    // them so that the back one's caption can be sampled too.
    frame->Cascade();
    ASSERT_TRUE(qorvel::x11test::PumpUntilWindowTitled("Эмулятор"))
        << "the MDI form did not reach the X server";
    ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows()) << "the screen does not show what was painted";
    Screenshot shot;
    ASSERT_TRUE(qorvel::x11test::TakeScreenshot(&shot));
    ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
    qorvel::test::WritePng(QORVEL_BINARY_DIR "/screenshots/mdi_form.png", shot.pixels.data(), shot.width,
                           shot.height);

    ASSERT_EQ(frame->MDIChildCount(), 3);
    TCustomForm* active = frame->ActiveMDIChild();
    // The child shown last is the active one.
    ASSERT_EQ(active, kids.back());
    // Turns a COLORREF, 0x00BBGGRR, into the screenshot's 0xRRGGBB by swapping the outer bytes:
    // 0x00D1B499 becomes 0x99B4D1.
    auto rgb = [](win::COLORREF c) {
        return static_cast<std::uint32_t>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
    };
    // Samples halfway down the caption, below the sizing frame: with a 4 pixel frame and a 19
    // pixel caption, y is top + 4 + 9. The column is counted from the right edge, so it holds for
    // whatever width the cascade gave the child.
    auto captionPixel = [&](TCustomForm* f) {
        win::RECT r;
        win::GetWindowRect(f->Handle(), &r);
        const int y =
            r.top + win::GetSystemMetrics(win::SM_CYFRAME) + win::GetSystemMetrics(win::SM_CYCAPTION) / 2;
        return shot.At(r.right - 100, y);
    };
    EXPECT_EQ(captionPixel(active), rgb(win::GetSysColor(win::COLOR_ACTIVECAPTION)));
    // The first child lies at the back: its caption shows at its top-left, left of the others.
    win::RECT first;
    win::GetWindowRect(kids.front()->Handle(), &first);
    const int y =
        first.top + win::GetSystemMetrics(win::SM_CYFRAME) + win::GetSystemMetrics(win::SM_CYCAPTION) / 2;
    EXPECT_EQ(shot.At(first.left + 60, y), rgb(win::GetSysColor(win::COLOR_INACTIVECAPTION)));
    // The client's work space below the cascade.
    win::RECT client;
    win::GetWindowRect(frame->ClientHandle(), &client);
    EXPECT_EQ(shot.At(client.right - 10, client.bottom - 10), rgb(win::GetSysColor(win::COLOR_APPWORKSPACE)));
    // Children go before their frame, and the main form is cleared before the frame is deleted, so
    // Application is not left pointing at a freed form.
    for (TForm* k : kids) delete k;
    Application->SetMainForm(nullptr);
    delete frame;
}

}  // namespace
