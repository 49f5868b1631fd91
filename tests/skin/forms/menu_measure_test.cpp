// Measuring skinned menu items with a fixed face: every width and height is worked out here from
// the text measured on a separate canvas with the same font, the glyph sizes and the painter's
// margins.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "framework/graphics/graphics.h"
#include "framework/vcl/imglist.h"
#include "framework/vcl/menus.h"
#include "platform/win/winuser.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/menus.h"
#include "skin/graphics/blending.h"
#include "skin/library.h"

namespace {

using namespace skin;

// Builds small menus from captions, passes their items to the skin manager's menu code and
// compares the returned sizes with sums worked out in the tests. SetUp points the shared
// FormsState() at the fixture's font and gives probe the same font, so Text() and T() supply the
// expected numbers while canvas is only handed to the code under test. The library state is
// global, so it is reset before and after each test. Later tests go from single items to whole
// columns, menu-line items and the handlers that HookPopupMenu installs.
class MenuMeasure : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLibraryState();
        font.SetName("DejaVu Sans");
        font.SetHeight(-13);
        FormsState().CustomMenuFont = &font;
        ClearCache();
        probe = CreateBmp32(4, 4);
        probe->Canvas()->Font()->Assign(&font);
        canvas = CreateBmp32(4, 4);
    }
    // Runs before the fixture's members are destroyed, so the font that FormsState() was pointed
    // at still exists during the reset.
    void TearDown() override { ResetLibraryState(); }
    fw::TMenuItem* Add(fw::TMenuItem* parent, const std::string& caption) {
        auto* item = new fw::TMenuItem(&owner);
        item->SetCaption(caption);
        parent->Add(item);
        return item;
    }
    int Text(const std::string& s) { return probe->Canvas()->TextWidth(s); }
    // Expected text row height: 1.25 times the height of "W", rounded to the nearest integer. A
    // height of 15 gives 18.75, so 19.
    int T() { return static_cast<int>(std::lrint(1.25 * probe->Canvas()->TextHeight("W"))); }
    void Measure(fw::TMenuItem* item, int& w, int& h) {
        // No real size is negative, so a measurement that leaves an output untouched fails the
        // comparison.
        w = h = -1;
        menus()->sMeasureItem(item, canvas->Canvas(), w, h);
    }
    TsSkinableMenus* menus() { return sm.SkinableMenus(); }

    // Members are destroyed in reverse order: menu goes before the owner it was given, and sm and
    // font outlive both.
    fw::TFont font;
    TsSkinManager sm{nullptr};
    fw::TComponent owner{nullptr};
    fw::TPopupMenu menu{&owner};
    std::unique_ptr<fw::TBitmap> probe, canvas;
};

TEST_F(MenuMeasure, ItemKindsHaveTheirSizes) {
    // Margin 2, Spacing 8, glyph column 16: width = 2 x 16 + text + 3 x 2 + 8.
    fw::TMenuItem* file = Add(menu.Items(), "&File");
    fw::TMenuItem* open = Add(menu.Items(), "Open");
    open->SetShortCut(fw::ShortCut('O', fw::ssCtrl));
    fw::TMenuItem* line = Add(menu.Items(), "-");
    fw::TMenuItem* caption = Add(menu.Items(), "-Tools-");
    // The shortcut text counts directly after the caption, with no gap of its own. A plain divider
    // has no text, so it is 32 + 14 = 46 wide. The caption divider is measured with two dashes on
    // each side, and its height ignores the 16-pixel glyph minimum.
    struct Case {
        fw::TMenuItem* item;
        int width, height;
    } cases[] = {
        {file, 32 + Text("File") + 14, std::max(T(), 16) + 4},
        {open, 32 + Text("OpenCtrl+O") + 14, std::max(T(), 16) + 4},
        {line, 32 + 14, 2},
        {caption, 32 + Text("--Tools--") + 14, T() + 4},
    };
    for (const Case& c : cases) {
        int w, h;
        Measure(c.item, w, h);
        EXPECT_EQ(w, c.width) << c.item->Caption();
        EXPECT_EQ(h, c.height) << c.item->Caption();
    }
    // CurrentItemType keeps the kind of the item measured last, so the caption divider has to stay
    // at the end of cases.
    EXPECT_EQ(FormsState().CurrentItemType, smCaption);
    EXPECT_TRUE(FormsState().mvCanHookMenu);
}

TEST_F(MenuMeasure, GlyphColumnComesFromBitmapOrImageList) {
    fw::TMenuItem* plain = Add(menu.Items(), "Plain");
    fw::TMenuItem* pictured = Add(menu.Items(), "Pictured");
    std::unique_ptr<fw::TBitmap> b(CreateBmp32(24, 30));
    pictured->SetBitmap(b.get());
    EXPECT_EQ(GlyphSize(pictured, false).x, 24);
    EXPECT_EQ(GlyphSize(pictured, false).y, 30);
    EXPECT_EQ(GlyphSize(plain, false).x, 16);
    // With true as the second argument, an item without a picture gets no glyph column instead of
    // the 16-pixel default.
    EXPECT_EQ(GlyphSize(plain, true).x, 0);
    int w, h;
    Measure(pictured, w, h);
    // The glyph width counts twice, as in the default case: 2 x 24 = 48.
    EXPECT_EQ(w, 48 + Text("Pictured") + 14);
    EXPECT_EQ(h, std::max(T(), 30) + 4);

    fw::TImageList images(&owner, 20, 20);
    menu.SetImages(&images);
    // The image list's size replaces the default of 16 even for an item that was given no image
    // index.
    EXPECT_EQ(GlyphSize(plain, false).x, 20);
    Measure(plain, w, h);
    EXPECT_EQ(w, 40 + Text("Plain") + 14);
    EXPECT_EQ(h, std::max(T(), 20) + 4);
}

TEST_F(MenuMeasure, ExtraLineWidensOnlyTheFirstColumn) {
    fw::TMenuItem* a = Add(menu.Items(), "Alpha");
    fw::TMenuItem* b = Add(menu.Items(), "Beta");
    fw::TMenuItem* c = Add(menu.Items(), "Gamma");
    c->SetBreak(fw::mbBarBreak);
    fw::TMenuItem* d = Add(menu.Items(), "Delta");
    // A break counts for the item that carries it and for those after it: Gamma starts the second
    // column and Delta follows in it.
    EXPECT_FALSE(Breaked(b));
    EXPECT_TRUE(Breaked(c));
    EXPECT_TRUE(Breaked(d));

    sm.MenuSupport()->UseExtraLine = true;
    int w, h;
    Measure(a, w, h);
    EXPECT_EQ(w, 32 + Text("Alpha") + 14 + 32);
    Measure(d, w, h);
    EXPECT_EQ(w, 32 + Text("Delta") + 14);

    // The columns: each measured width + 12, 4 pixels between columns.
    auto width = [&](const char* s, bool extra) { return 32 + Text(s) + 14 + (extra ? 32 : 0) + 12; };
    const int first = std::max(width("Alpha", true), width("Beta", true));
    const int second = std::max(width("Gamma", false), width("Delta", false));
    EXPECT_EQ(menus()->ParentWidth(canvas->Canvas(), a), first + 4 + second);
    const int row = std::max(T(), 16) + 4;
    // Two items stand in each column, so the menu is two rows high, not four.
    EXPECT_EQ(menus()->ParentHeight(canvas->Canvas(), a), 2 * row);
    // A hidden item no longer counts, which leaves Gamma alone to set the second column's width.
    d->SetVisible(false);
    EXPECT_EQ(menus()->ParentWidth(canvas->Canvas(), a), first + 4 + width("Gamma", false));

    // An answer that hides the line takes the width away; its glyph is not kept.
    struct Asker : fw::TObject {
        int asked = 0;
        void Ask(fw::TMenuItem*, std::string&, std::string&, fw::TBitmap*& glyph, bool& visible) {
            ++asked;
            glyph = CreateBmp32(8, 8).release();  // the menu code frees it
            visible = false;
        }
    } asker;
    sm.OnGetMenuExtraLineData = TmvGetExtraLineData(&asker, &Asker::Ask);
    Measure(a, w, h);
    EXPECT_EQ(w, 32 + Text("Alpha") + 14);
    EXPECT_EQ(asker.asked, 1);
    // sm outlives this test's body but asker does not, so the handler is cleared here.
    sm.OnGetMenuExtraLineData = nullptr;
}

TEST_F(MenuMeasure, MenuLineItemsMeasureTheirCaptionWithoutMarks) {
    fw::TMainMenu main(&owner);
    fw::TMenuItem* file = Add(main.Items(), "&File");
    fw::TMenuItem* save = Add(main.Items(), "Sa&ve && go");
    int w = -1, h = -1;
    menus()->sMeasureLineItem(file, canvas->Canvas(), w, h);
    EXPECT_EQ(w, Text("File"));
    EXPECT_EQ(h, win::GetSystemMetrics(win::SM_CYMENU) - 1);
    menus()->sMeasureLineItem(save, canvas->Canvas(), w, h);
    // Both characters of "&&" are dropped, leaving the spaces on either side: "Sa&ve && go" is
    // measured as "Save  go".
    EXPECT_EQ(w, Text("Save  go"));
    std::unique_ptr<fw::TBitmap> b(CreateBmp32(10, 10));
    file->SetBitmap(b.get());
    menus()->sMeasureLineItem(file, canvas->Canvas(), w, h);
    EXPECT_EQ(w, Text("File") + 16);
}

TEST_F(MenuMeasure, HookedItemsAreMeasuredByThePainterUnlessTheyHaveTheirOwn) {
    fw::TMenuItem* a = Add(menu.Items(), "Alpha");
    fw::TMenuItem* b = Add(menu.Items(), "Beta");
    struct Own : fw::TObject {
        void Measure(fw::TObject*, fw::TCanvas*, int& w, int& h) { w = 77, h = 33; }
    } own;
    b->OnMeasureItem = fw::TMenuMeasureItemEvent(&own, &Own::Measure);
    menus()->HookPopupMenu(&menu, true);
    // Hooking a second time must change nothing: the single unhook below still has to clear
    // Alpha's handler.
    menus()->HookPopupMenu(&menu, true);
    int w = 0, h = 0;
    a->MeasureItem(canvas->Canvas(), w, h);
    EXPECT_EQ(w, 32 + Text("Alpha") + 14);
    b->MeasureItem(canvas->Canvas(), w, h);
    EXPECT_EQ(w, 77);
    EXPECT_EQ(h, 33);
    menus()->HookPopupMenu(&menu, false);
    EXPECT_FALSE(a->OnMeasureItem.Assigned());
    // Unhooking takes away only what hooking installed; Beta's own handler, which answered 77 x 33
    // while hooked, stays assigned.
    EXPECT_TRUE(b->OnMeasureItem.Assigned());
}

}  // namespace
