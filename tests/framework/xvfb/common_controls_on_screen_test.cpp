// A form built from its description holding every common control (page control with its pages, tab
// control, tool bar with images, status bar, track bar, list view with its header, extended combo
// box, masked edit, string grid) shown through the X11 presenter on a private Xvfb server; a
// screenshot shows each control drawn where it sits, and the tool button's image where the bar
// lays it out.
#include <memory>
#include <set>
#include <string>

#include "framework/graphics/graphics.h"
#include "framework/rtl/formstream.h"
#include "framework/vcl/bars.h"
#include "framework/vcl/comboex.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/grids.h"
#include "framework/vcl/imglist.h"
#include "framework/vcl/listview.h"
#include "framework/vcl/mask.h"
#include "framework/vcl/tabs.h"
#include "tests/support/png_writer.h"
#include "tests/support/x11_fixture.h"

namespace {

using namespace fw;
using qorvel::x11test::Screenshot;

// Turns this text into a live form, adds from code what the text does not hold (images, items,
// cells), shows it and compares a screenshot with the places the controls report for themselves.
// The object names are the link between the two halves: FindComponent looks them up, so a renamed
// object must be renamed in the test as well. The visual classes have to be registered before the
// text is read, and the screenshot is taken only once the X server shows the painted window.
// Several pixel checks depend on sizes and image indexes given here.
const char* kCommonShowcaseText = R"(object CommonShowcase: TForm
  Left = 40
  Top = 30
  Width = 700
  Height = 500
  Caption = 'Витрина общих элементов'
  object Bar: TToolBar
    Flat = True
    object BtnOpen: TToolButton
      ImageIndex = 0
    end
    object BtnSep: TToolButton
      Style = tbsSeparator
      Width = 8
    end
    object BtnRun: TToolButton
      ImageIndex = 1
      Style = tbsCheck
      Down = True
    end
    object BtnMenu: TToolButton
      ImageIndex = 0
      Style = tbsDropDown
    end
  end
  object Pages: TPageControl
    Left = 8
    Top = 36
    Width = 330
    Height = 200
    object PagePort: TTabSheet
      Caption = 'Порт'
      object Track: TTrackBar
        Left = 8
        Top = 8
        Width = 200
        Height = 40
        Max = 20
        Position = 7
      end
      object Combo: TComboBoxEx
        Left = 8
        Top = 60
        Width = 200
        Height = 24
        Style = csExDropDownList
      end
    end
    object PageRegs: TTabSheet
      Caption = 'Регистры'
    end
  end
  object Tabs: TTabControl
    Left = 350
    Top = 36
    Width = 330
    Height = 200
    TabPosition = tpBottom
    object Mask: TMaskEdit
      Left = 12
      Top = 12
      Width = 120
      Height = 22
      EditMask = '!99/99/0000;1;_'
    end
    object Grid: TStringGrid
      Left = 12
      Top = 44
      Width = 300
      Height = 120
      ColCount = 4
      RowCount = 8
      DefaultColWidth = 70
      DefaultRowHeight = 20
    end
  end
  object List: TListView
    Left = 8
    Top = 246
    Width = 672
    Height = 170
    ViewStyle = vsReport
    RowSelect = True
    GridLines = True
    Checkboxes = True
    HideSelection = False
    Columns = <
      item
        Caption = 'Регистр'
        Width = 160
      end
      item
        Caption = 'Значение'
        Width = 120
        Alignment = taRightJustify
      end>
  end
  object Status: TStatusBar
    Panels = <
      item
        Text = 'COM1 9600'
        Width = 120
      end
      item
        Text = 'Опрос'
        Width = 100
      end
      item
        Text = 'Готово'
      end>
  end
end
)";

// One flat colour makes an image recognisable on the screen by a single pixel value. FillRect
// leaves out the right and bottom edges of its rectangle, so {0, 0, w, h} covers the bitmap
// exactly.
std::unique_ptr<TBitmap> Solid(int w, int h, TColor c) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf32bit);
    b->SetSize(w, h);
    b->Canvas()->Brush()->SetColor(c);
    b->Canvas()->FillRect(win::RECT{0, 0, w, h});
    return b;
}

class CommonOnScreen : public qorvel::x11test::OnScreenTest {
protected:
    void SetUp() override {
        OnScreenTest::SetUp();
        // A skip or failure in the base's SetUp returns only from that function, so this one has
        // to ask and leave before it touches the framework.
        if (SetUpStopped()) return;
        InitApplicationObjects();
        // Lets the reader find the classes that the form text mentions by name, such as TToolBar.
        RegisterVisualClasses();
    }
    void TearDown() override {
        // The form's windows go while the base's display is still there. After a stopped SetUp the
        // pointer is empty and the reset does nothing.
        form_.reset();
        OnScreenTest::TearDown();
    }

    std::unique_ptr<TForm> form_;
};

TEST_F(CommonOnScreen, EveryCommonControlIsDrawnWhereItSits) {
    form_ = std::make_unique<TForm>(nullptr);
    ReadComponentFromText(form_.get(), kCommonShowcaseText, "common_showcase.dfm");
    // make_unique runs only the constructor, so this step is called by hand, after the properties
    // have been read.
    form_->AfterConstruction();
    auto* images = new TImageList(form_.get(), 16, 16);
    auto red = Solid(16, 16, clRed);
    auto green = Solid(16, 16, clGreen);
    // Order gives the index: red becomes 0, the image of BtnOpen, and green becomes 1, the image
    // of BtnRun.
    images->Add(red.get(), nullptr);
    images->Add(green.get(), nullptr);
    auto* bar = dynamic_cast<TToolBar*>(form_->FindComponent("Bar"));
    auto* list = dynamic_cast<TListView*>(form_->FindComponent("List"));
    auto* tabs = dynamic_cast<TTabControl*>(form_->FindComponent("Tabs"));
    auto* combo = dynamic_cast<TComboBoxEx*>(form_->FindComponent("Combo"));
    // A dynamic_cast yields null both for a missing name and for an object of another class, so
    // this catches either before the pointers are used.
    ASSERT_TRUE(bar && list && tabs && combo);
    bar->SetImages(images);
    list->SetSmallImages(images);
    combo->SetImages(images);
    for (const char* s : {"Канал 1", "Канал 2", "Канал 3"}) tabs->Tabs()->Add(s);
    // The tabs are added first, because index 1 needs a second tab to select.
    tabs->SetTabIndex(1);
    combo->ItemsEx()->AddItem("Диск", 0, 0, -1, 0, nullptr);
    combo->ItemsEx()->AddItem("Папка", 1, 1, -1, 1, nullptr);
    // The second item uses image 1, so the closed box should show green, which the last check
    // looks for.
    combo->SetItemIndex(1);
    auto* grid = dynamic_cast<TStringGrid*>(form_->FindComponent("Grid"));
    ASSERT_TRUE(grid);
    // The column comes before the row: (0, 1) is the heading of the first data row and (1, 0) that
    // of the first data column.
    grid->SetCells(0, 1, "R1");
    grid->SetCells(1, 0, "Адрес");
    grid->SetCells(1, 1, "40001");
    // The slashes are part of the text, in the places where the edit mask has them.
    dynamic_cast<TMaskEdit*>(form_->FindComponent("Mask"))->SetText("12/12/2026");
    const char* regs[][2] = {{"Уставка", "12.5"}, {"Адрес", "3"}, {"Скорость", "9600"}};
    for (auto& r : regs) {
        TListItem* it = list->Items()->Add();
        it->SetCaption(r[0]);
        // The caption fills the first column and the first sub-item the second.
        it->SubItems()->Add(r[1]);
        it->SetImageIndex(1);
    }
    // This is the row whose marking is checked below; its value is the single character 3.
    list->Items()->Item(1)->SetSelected(true);
    list->Items()->Item(2)->SetChecked(true);
    form_->Show();

    const std::string title = "Витрина общих элементов";
    ASSERT_TRUE(qorvel::x11test::PumpUntilWindowTitled(title)) << "no X window is titled " << title;
    // The X server draws on its own time, so a screenshot taken straight after painting could miss
    // part of the form.
    ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows()) << "the screen does not show what was painted";

    Screenshot shot;
    ASSERT_TRUE(qorvel::x11test::TakeScreenshot(&shot));
    // For a reviewer to look at: build/<preset>/screenshots/common_controls.png.
    ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
    // Written before the pixel checks, so the picture is there even when one of them fails.
    qorvel::test::WritePng(QORVEL_BINARY_DIR "/screenshots/common_controls.png", shot.pixels.data(),
                           shot.width, shot.height);
    // PageRegs is not listed, as it lies behind PagePort and has nothing on the screen to find.
    const char* names[] = {"Bar",   "BtnOpen", "BtnRun", "Pages",  "PagePort", "Track",
                           "Combo", "Tabs",    "List",   "Status", "Mask",     "Grid"};
    for (const char* name : names) {
        auto* c = dynamic_cast<TControl*>(form_->FindComponent(name));
        ASSERT_NE(c, nullptr) << name;
        win::POINT origin = c->ClientToScreen(win::POINT{0, 0});
        win::RECT r{origin.x, origin.y, origin.x + c->Width(), origin.y + c->Height()};
        // An area of one flat colour counts as blank, so two colours are the least that passes.
        // The rectangle is one pixel wider on each side, so the track bar's 200 by 40 is searched
        // as 202 by 42.
        EXPECT_GE(ColoursIn(shot, win::RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}).size(), 2u)
            << name << " looks blank on the screen";
    }
    // The first tool button's red image sits centred across it, three pixels below its top.
    auto* open = dynamic_cast<TControl*>(form_->FindComponent("BtnOpen"));
    // Aims at the middle of the 16 by 16 image, clear of its edges. In a button 24 wide the image
    // starts at (24 - 16) / 2 = 4 and the point is x 12, y 11.
    win::POINT img = open->ClientToScreen(win::POINT{(open->Width() - 16) / 2 + 8, 3 + 8});
    EXPECT_EQ(shot.At(img.x, img.y), 0xFF0000u);
    // The selected row is marked across both columns (in the face colour while the list has no focus).
    win::RECT row = list->Items()->Item(1)->DisplayRect();
    // The second column runs from 160 to 279, so 200 lies in it. Its text is right-justified and
    // short, which leaves the pixels from 200 to 219 to the row's background.
    win::POINT in2 = list->ClientToScreen(win::POINT{200, (row.top + row.bottom) / 2});
    win::COLORREF hl =
        win::GetSysColor(win::GetFocus() == list->Handle() ? win::COLOR_HIGHLIGHT : win::COLOR_3DFACE);
    // A COLORREF keeps red in its lowest byte, while the screenshot's pixels have red in the
    // highest of three. Red 10, green 36 and blue 106 become 0x0A246A.
    std::uint32_t want = (static_cast<std::uint32_t>(win::GetRValue(hl)) << 16) |
                         (static_cast<std::uint32_t>(win::GetGValue(hl)) << 8) | win::GetBValue(hl);
    bool found2 = false;
    // One matching pixel among 20 is enough, so a grid line or a stray mark does not decide the
    // result.
    for (int dx = 0; dx < 20 && !found2; ++dx) found2 = shot.At(in2.x + dx, in2.y - 2) == want;
    EXPECT_TRUE(found2) << "the selected row is not marked";
    // The extended combo box shows its item's green image in its closed box.
    auto* cb = dynamic_cast<TControl*>(form_->FindComponent("Combo"));
    bool hasImage = false;
    // The box's edge and the item's indent move the image to the right, so the first 40 pixels at
    // mid-height are searched instead of one fixed point.
    for (int x = 0; x < 40 && !hasImage; ++x) {
        win::POINT p = cb->ClientToScreen(win::POINT{x, cb->Height() / 2});
        hasImage = shot.At(p.x, p.y) == 0x008000u;
    }
    EXPECT_TRUE(hasImage) << "no image in the extended combo box";
}

}  // namespace
