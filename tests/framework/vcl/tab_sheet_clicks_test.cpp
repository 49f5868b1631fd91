// The pointer on a page of a page control: a press and release on the page's surface raises the
// page's OnClick, a double click its OnDblClick, one on a control of the page is that control's,
// and a page freed by its OnClick is not touched again.
#include <gtest/gtest.h>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"
#include "framework/vcl/tabs.h"
#include "tests/framework/vcl/vcl_test_support.h"

namespace qorvel::test {
namespace {

using namespace fw;
using MB = win::presenter::MouseButton;

struct SheetEvents {
    int clicks = 0;
    int doubles = 0;
    TComponent* freeOnClick = nullptr;
    void Click(TObject*) {
        ++clicks;
        if (freeOnClick != nullptr) freeOnClick->Free();
    }
    void DblClick(TObject*) { ++doubles; }
};

class TabSheetClicks : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        form = new TForm(Application);
        form->SetBounds(40, 40, 400, 300);
        pages = new TPageControl(form);
        pages->SetParent(form);
        pages->SetBounds(10, 10, 300, 220);
        sheet = new TTabSheet(form);
        sheet->SetPageControl(pages);
        sheet->SetCaption("One");
        button = new TButton(form);
        button->SetParent(sheet);
        button->SetBounds(10, 10, 80, 24);
        sheet->OnClick = TNotifyEvent(&seen, &SheetEvents::Click);
        sheet->OnDblClick = TNotifyEvent(&seen, &SheetEvents::DblClick);
        form->Show();
        Process();
    }
    void TearDown() override {
        delete form;
        Process();
        VclTest::TearDown();
    }
    static void ClickAt(win::POINT p) {
        win::presenter::MouseMove(p);
        Process();
        win::presenter::MouseButtonEvent(MB::Left, true, p);
        win::presenter::MouseButtonEvent(MB::Left, false, p);
        Process();
    }
    win::POINT Surface() const { return sheet->ClientToScreen(win::POINT{150, 120}); }

    TForm* form = nullptr;
    TPageControl* pages = nullptr;
    TTabSheet* sheet = nullptr;
    TButton* button = nullptr;
    SheetEvents seen;
};

TEST_F(TabSheetClicks, APressOnThePagesSurfaceIsItsClickAndTwoADoubleClick) {
    ClickAt(Surface());
    EXPECT_EQ(seen.clicks, 1);
    EXPECT_EQ(seen.doubles, 0);
    ClickAt(Surface());
    EXPECT_EQ(seen.doubles, 1) << "the second press of two quick ones";
    EXPECT_EQ(seen.clicks, 2) << "and its release a click, as on any control";

    // A control of the page has its own clicks.
    clock.Advance(2000);
    ClickAt(button->ClientToScreen(win::POINT{20, 10}));
    EXPECT_EQ(seen.clicks, 2);
}

TEST_F(TabSheetClicks, APageFreedByItsClickIsNotTouchedAgain) {
    seen.freeOnClick = sheet;
    const TFreeWatch watch(sheet);
    ClickAt(Surface());
    EXPECT_EQ(seen.clicks, 1);
    EXPECT_TRUE(watch.Freed());
    EXPECT_EQ(pages->PageCount(), 0);
    sheet = nullptr;
}

}  // namespace
}  // namespace qorvel::test
