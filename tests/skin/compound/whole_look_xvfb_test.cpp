// The library's controls on a real X server, read pixel by pixel, in each shipped skin and with no
// skin at all: a program that offers "no skin" shows no less than it does skinned. Caption-only
// tool buttons fit their bar with the caption in its middle, a report list shows its sub-items'
// images, the date edit's button shows its glyph, the platform's title bar shows the window's
// icon, status-bar panels have no stray dark corner pixels, and weekend dates are legible over
// the calendar, on the form and in the date edit's popup.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/bars.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/imglist.h"
#include "framework/vcl/listview.h"
#include "skin/compound/date_edit.h"
#include "skin/compound/list_view.h"
#include "skin/compound/month_calendar.h"
#include "skin/compound/popup_calendar.h"
#include "skin/compound/status_bar.h"
#include "skin/compound/tool_bar.h"
#include "skin/core/colour_maths.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/skin_provider.h"
#include "tests/skin/compound/skin_on_screen.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/win_support.h"
#include "tests/support/x11_fixture.h"

namespace {

using qorvel::test::Image;

class WholeLookOnScreen : public qorvel::x11test::SkinOnScreen {
protected:
    // Runs `body` once in each shipped skin and once without a skin (no manager at all), on a
    // fresh shown form that has a skin provider.
    void ForEachLook(const std::function<void(fw::TForm*)>& body) {
        for (const char* look : {"Daylight", "Nightfall", ""}) {
            SCOPED_TRACE(*look != 0 ? look : "no skin");
            std::unique_ptr<skin::TsSkinManager> sm;
            if (*look != 0) {
                sm = diag::LoadDiagnostic(look);
                ASSERT_TRUE(sm->Active());
            }
            auto form = std::make_unique<fw::TForm>(fw::Application);
            form->SetBorderStyle(fw::bsSizeable);
            form->SetCaption("Whole");
            form->SetBounds(40, 30, 520, 420);
            form->HandleNeeded();
            new skin::TsSkinProvider(form.get());
            body(form.get());
            form.reset();
            sm.reset();
            ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());
        }
    }
    static void ShowAndWait(fw::TForm* form) {
        form->Show();
        ASSERT_TRUE(qorvel::x11test::PumpUntil([&] { return win::x11::XWindowOf(form->Handle()) != 0; }));
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(form->Handle()));
    }
    static win::RECT ScreenRect(fw::TControl* c, win::RECT r) {
        const win::POINT o = c->ClientToScreen(win::POINT{0, 0});
        return win::RECT{o.x + r.left, o.y + r.top, o.x + r.right, o.y + r.bottom};
    }
    static win::RECT ScreenRect(fw::TControl* c) {
        return ScreenRect(c, win::RECT{0, 0, c->Width(), c->Height()});
    }
    // The colour most pixels inside r have.
    static win::COLORREF Commonest(const Image& shot, const win::RECT& r) {
        std::map<win::COLORREF, int> count;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) ++count[shot.At(x, y)];
        return std::max_element(count.begin(), count.end(),
                                [](auto& a, auto& b) { return a.second < b.second; })
            ->first;
    }
    static double Contrast(win::COLORREF a, win::COLORREF b) {
        return skin::ContrastRatio(static_cast<fw::TColor>(a), static_cast<fw::TColor>(b));
    }
};

// Caption-only buttons are no taller than their bar, and their captions sit in the bar's middle.
TEST_F(WholeLookOnScreen, CaptionOnlyToolButtonsFitTheirBar) {
    ForEachLook([&](fw::TForm* form) {
        auto* bar = new skin::TsToolBar(form);
        bar->SetParent(form);
        bar->SetShowCaptions(true);
        for (const char* caption : {"Open", "Save"}) {
            auto* b = new fw::TToolButton(form);
            b->SetParent(bar);
            b->SetCaption(caption);
            b->SetLeft(1000);  // after the buttons before it
        }
        auto* below = new fw::TPanel(form);
        below->SetParent(form);
        below->SetAlign(fw::alTop);
        below->SetTop(200);
        below->SetHeight(40);
        ShowAndWait(form);
        ASSERT_EQ(bar->ButtonCount(), 2);
        const Image shot = qorvel::test::CaptureScreen();
        const win::RECT client = ScreenRect(bar, bar->ClientRect());
        const win::COLORREF face = Commonest(shot, client);
        for (int i = 0; i < bar->ButtonCount(); ++i) {
            fw::TToolButton* b = bar->Buttons(i);
            SCOPED_TRACE(b->Caption());
            EXPECT_LE(b->Top() + b->Height(), bar->ClientHeight()) << "the button ends inside its bar";
            // The caption's ink: the rows of the button that hold pixels standing out from the bar.
            const win::RECT br =
                ScreenRect(bar, win::RECT{b->Left() + 3, 0, b->Left() + b->Width() - 3, bar->ClientHeight()});
            int top = -1, bottom = -1;
            for (int y = br.top; y < br.bottom; ++y)
                for (int x = br.left; x < br.right; ++x)
                    if (Contrast(shot.At(x, y), face) >= 3) {
                        if (top < 0) top = y;
                        bottom = y;
                    }
            ASSERT_GE(top, 0) << "the caption shows";
            const int inkMiddle = (top + bottom) / 2, barMiddle = (client.top + client.bottom) / 2;
            EXPECT_LE(std::abs(inkMiddle - barMiddle), 4)
                << "ink rows " << top - client.top << ".." << bottom - client.top << " of "
                << client.bottom - client.top;
        }
    });
}

// A report list shows the image of a sub-item in its cell.
TEST_F(WholeLookOnScreen, AReportListShowsItsSubItemsImages) {
    constexpr win::COLORREF kGreen = win::RGB(0, 160, 0);
    ForEachLook([&](fw::TForm* form) {
        auto* images = new fw::TImageList(form, 16, 16);
        fw::TBitmap square;
        square.SetPixelFormat(fw::pf24bit);
        square.SetSize(16, 16);
        square.Canvas()->Brush()->SetColor(static_cast<fw::TColor>(kGreen));
        square.Canvas()->FillRect(win::RECT{0, 0, 16, 16});
        ASSERT_EQ(images->Add(&square, nullptr), 0);
        auto* list = new skin::TsListView(form);
        list->SetParent(form);
        list->SetBounds(10, 10, 300, 120);
        list->SetViewStyle(fw::vsReport);
        list->SetSmallImages(images);
        for (const char* title : {"Name", "Kind"}) list->Columns()->Add()->SetCaption(title), void();
        list->Column(0)->SetWidth(100);
        list->Column(1)->SetWidth(150);
        fw::TListItem* item = list->Items()->Add();
        item->SetCaption("first");
        item->SubItems()->Add("second");
        item->SetSubItemImages(0, 0);
        ShowAndWait(form);
        const win::RECT row = item->DisplayRect(win::LVIR_BOUNDS);
        const win::RECT cell = ScreenRect(list, win::RECT{100, row.top, 250, row.bottom});
        const Image shot = qorvel::test::CaptureScreen();
        int green = 0;
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x) green += shot.At(x, y) == kGreen ? 1 : 0;
        EXPECT_GE(green, 100) << "the sub-item's image shows in its cell";
    });
}

// The date edit's button shows a glyph: more than its face and edges.
TEST_F(WholeLookOnScreen, TheDateEditsButtonShowsItsGlyph) {
    ForEachLook([&](fw::TForm* form) {
        auto* date = new skin::TsDateEdit(form);
        date->SetParent(form);
        date->SetBounds(10, 10, 120, 22);
        date->SetDate(fw::EncodeDate(2026, 3, 12));
        ShowAndWait(form);
        fw::TControl* button = date->Button();
        ASSERT_GT(button->Width(), 8);
        win::RECT inside = ScreenRect(button);
        win::InflateRect(&inside, -3, -3);
        const Image shot = qorvel::test::CaptureScreen();
        const win::COLORREF face = Commonest(shot, inside);
        int ink = 0;
        for (int y = inside.top; y < inside.bottom; ++y)
            for (int x = inside.left; x < inside.right; ++x)
                ink += Contrast(shot.At(x, y), face) >= 2 ? 1 : 0;
        EXPECT_GE(ink, 6) << "the glyph shows inside the button";
    });
}

// Without a skin the platform's title bar shows the window's icon at its left: the icon slot holds
// pixels other than the caption's colour.
TEST_F(WholeLookOnScreen, ThePlatformsTitleBarShowsTheWindowsIcon) {
    auto form = std::make_unique<fw::TForm>(fw::Application);
    form->SetBorderStyle(fw::bsSizeable);
    form->SetCaption("");
    form->SetBounds(60, 50, 300, 200);
    ShowAndWait(form.get());
    win::RECT wr{};
    win::GetWindowRect(form->Handle(), &wr);
    const int frame = win::GetSystemMetrics(win::SM_CXSIZEFRAME);
    const int caption = win::GetSystemMetrics(win::SM_CYCAPTION);
    const win::RECT slot{wr.left + frame, wr.top + frame, wr.left + frame + caption,
                         wr.top + frame + caption - 1};
    const win::RECT rest{slot.right + 10, slot.top, slot.right + 60, slot.bottom};
    const Image shot = qorvel::test::CaptureScreen();
    const win::COLORREF bar = Commonest(shot, rest);
    int icon = 0;
    for (int y = slot.top; y < slot.bottom; ++y)
        for (int x = slot.left; x < slot.right; ++x) icon += shot.At(x, y) != bar ? 1 : 0;
    EXPECT_GE(icon, 20) << "the icon shows in its slot";
}

// Each status-bar panel's top corners show the bar, not black specks.
TEST_F(WholeLookOnScreen, StatusBarPanelsHaveNoDarkCornerSpecks) {
    ForEachLook([&](fw::TForm* form) {
        auto* status = new skin::TsStatusBar(form);
        status->SetParent(form);
        for (int i = 0; i < 3; ++i) {
            fw::TStatusPanel* panel = status->Panels()->Add();
            panel->SetWidth(120);
            panel->SetText("Panel");
        }
        ShowAndWait(form);
        const Image shot = qorvel::test::CaptureScreen();
        const win::RECT bar = ScreenRect(status);
        const win::COLORREF back = Commonest(shot, win::RECT{bar.left, bar.top, bar.right, bar.top + 1});
        for (int i = 0; i < 3; ++i) {
            const int left = bar.left + 120 * i, right = left + 120;
            for (const int x0 : {left, right - 3})
                for (int y = bar.top; y < bar.top + 3; ++y)
                    for (int x = x0; x < x0 + 3; ++x)
                        EXPECT_LT(Contrast(shot.At(x, y), back), 4.5)
                            << "panel " << i << " at (" << x - bar.left << ", " << y - bar.top << ")";
        }
    });
}

// The weekend dates of a calendar reach a contrast of 4.5:1 over the cell they are written on, as
// they show on the screen: each date's strongest pixel against its cell's commonest colour, the
// least of them over every weekend date shown. `show` shows the calendar and answers it.
double WeekendContrast(const std::function<skin::TsMonthCalendar*()>& show) {
    skin::TsMonthCalendar* calendar = show();
    skin::TsCalendGrid* grid = calendar->Grid();
    const win::POINT o = grid->ClientToScreen(win::POINT{0, 0});
    const win::RECT area{o.x, o.y, o.x + grid->Width(), o.y + grid->Height()};
    EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows(area));
    const Image shot = qorvel::test::CaptureScreen();
    double least = 21;
    int dates = 0;
    for (int row = 1; row < grid->RowCount(); ++row)
        for (int col = 0; col < grid->ColCount(); ++col) {
            if (!calendar->IsWeekend(col, row) || calendar->GetCellText(col, row).empty()) continue;
            const win::RECT cell = grid->CellRect(col, row);
            const win::RECT r{o.x + cell.left, o.y + cell.top, o.x + cell.right, o.y + cell.bottom};
            std::map<win::COLORREF, int> count;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) ++count[shot.At(x, y)];
            const win::COLORREF back = std::max_element(count.begin(), count.end(), [](auto& a, auto& b) {
                                           return a.second < b.second;
                                       })->first;
            double best = 1;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    best = std::max(best, skin::ContrastRatio(static_cast<fw::TColor>(shot.At(x, y)),
                                                              static_cast<fw::TColor>(back)));
            least = std::min(least, best);
            ++dates;
        }
    EXPECT_GE(dates, 4) << "weekend dates shown";
    return least;
}

TEST_F(WholeLookOnScreen, WeekendDatesAreLegibleOnTheFormAndInTheDatePopup) {
    // Every shipped skin (the Diagnostic skin's colours are its codes, far from a designer's) and
    // no skin.
    for (const char* look : {"Daylight", "Nightfall", "Diagnostic", ""}) {
        SCOPED_TRACE(*look != 0 ? look : "no skin");
        std::unique_ptr<skin::TsSkinManager> sm;
        if (*look != 0) {
            sm = diag::LoadDiagnostic(look);
            ASSERT_TRUE(sm->Active());
        }
        auto form = std::make_unique<fw::TForm>(fw::Application);
        form->SetBorderStyle(fw::bsSizeable);
        form->SetCaption("Weekends");
        form->SetBounds(40, 30, 520, 420);
        form->HandleNeeded();
        new skin::TsSkinProvider(form.get());
        auto* calendar = new skin::TsMonthCalendar(form.get());
        calendar->SetParent(form.get());
        calendar->SetBounds(10, 10, 190, 150);
        calendar->SetShowCurrentDate(false);
        calendar->SetCalendarDate(fw::EncodeDate(2026, 3, 12));
        // The example's calendar, on a smaller place.
        auto* small = new skin::TsMonthCalendar(form.get());
        small->SetParent(form.get());
        small->SetBounds(10, 180, 178, 139);
        small->SetShowCurrentDate(false);
        small->SetCalendarDate(fw::EncodeDate(2026, 3, 12));
        auto* date = new skin::TsDateEdit(form.get());
        date->SetParent(form.get());
        date->SetBounds(220, 10, 120, 22);
        date->SetDate(fw::EncodeDate(2026, 3, 12));
        ShowAndWait(form.get());
        EXPECT_GE(WeekendContrast([&] { return calendar; }), 4.5) << "on the form";
        EXPECT_GE(WeekendContrast([&] { return small; }), 4.5) << "on the form, smaller";
        date->PopupWindowShow();
        ASSERT_NE(date->Popup(), nullptr);
        EXPECT_TRUE(qorvel::x11test::PumpUntil([&] { return date->Popup()->Showing(); }));
        EXPECT_GE(WeekendContrast([&] { return date->Popup()->Calendar(); }), 4.5) << "in the popup";
        date->PopupWindowClose();
        form.reset();
        sm.reset();
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());
    }
}

}  // namespace
