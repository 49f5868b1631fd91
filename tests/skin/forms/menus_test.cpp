// Menu hooking by the skin manager's menu painter: the painter's handlers go only where the
// application has none, come off only where they are the painter's, and the menu line follows the
// popup setting.
#include "framework/vcl/menus.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/rtl/classes.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/menus.h"

namespace {

using namespace skin;

// Stands in for the application: it owns the menu items and supplies a measure handler that is not
// the painter's. The tests compare that handler by identity and never check the 99 it would set.
class Owner : public fw::TComponent {
    FW_CLASS(Owner, fw::TComponent)
public:
    Owner() : fw::TComponent(nullptr) {}
    void Measure(fw::TObject*, fw::TCanvas*, int&, int& h) { h = 99; }
};

// The owner goes to the constructor, while the parent decides the place in the menu. The two are
// independent, so "Deep" can sit under "More" though both have the same owner.
fw::TMenuItem* Item(fw::TComponent* owner, fw::TMenuItem* parent, const std::string& caption) {
    auto* item = new fw::TMenuItem(owner);
    item->SetCaption(caption);
    parent->Add(item);
    return item;
}

TEST(SkinableMenus, ConstructedWithItsDefaults) {
    TsSkinManager sm(nullptr);
    TsSkinableMenus* p = sm.SkinableMenus();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->OwnerManager, &sm);
    EXPECT_EQ(p->Margin, 2);
    EXPECT_EQ(p->BorderWidth, 3);
    EXPECT_EQ(p->Spacing, 8);
    EXPECT_EQ(p->Alignment, fw::taLeftJustify);
    EXPECT_FALSE(p->OwnerDrawOn);
    EXPECT_NE(p->CaptionFont(), nullptr);
    EXPECT_EQ(sm.MenuSupport()->ExtraLineWidth, 32);
    EXPECT_FALSE(sm.MenuSupport()->UseExtraLine);
}

TEST(SkinableMenus, PopupHookingKeepsTheApplicationsHandlers) {
    TsSkinManager sm(nullptr);
    TsSkinableMenus* p = sm.SkinableMenus();
    // Locals are destroyed in reverse order, so the menu goes first, then the owner, and the
    // manager outlives both.
    Owner owner;
    fw::TPopupMenu menu(&owner);
    fw::TMenuItem* a = Item(&owner, menu.Items(), "Open");
    fw::TMenuItem* b = Item(&owner, menu.Items(), "More");
    fw::TMenuItem* c = Item(&owner, b, "Deep");
    const fw::TMenuMeasureItemEvent mine(&owner, &Owner::Measure);
    // Only the measure event is taken; the draw event of the same item stays empty. One item thus
    // shows that hooking decides event by event, not item by item.
    b->OnMeasureItem = mine;

    p->HookPopupMenu(&menu, true);
    EXPECT_TRUE(menu.OwnerDraw());
    // The animation setting is a set of bits, so only the maNone bit is tested and others may be
    // present.
    EXPECT_NE(menu.MenuAnimation() & fw::MenuAnimationBit(fw::maNone), 0u);
    for (fw::TMenuItem* i : {a, b, c}) EXPECT_TRUE(i->OnAdvancedDrawItem.Assigned()) << i->Caption();
    EXPECT_TRUE(a->OnMeasureItem.Assigned());
    // "Deep" is one level down, which proves that hooking descends into submenus.
    EXPECT_TRUE(c->OnMeasureItem.Assigned());
    EXPECT_EQ(b->OnMeasureItem, mine);
    p->HookPopupMenu(&menu, true);  // hooking twice changes nothing
    EXPECT_EQ(b->OnMeasureItem, mine);

    p->HookPopupMenu(&menu, false);
    EXPECT_FALSE(menu.OwnerDraw());
    EXPECT_EQ(menu.MenuAnimation() & fw::MenuAnimationBit(fw::maNone), 0u);
    // "More" loses the painter's draw handler here, yet keeps its own measure handler below.
    for (fw::TMenuItem* i : {a, b, c}) EXPECT_FALSE(i->OnAdvancedDrawItem.Assigned()) << i->Caption();
    EXPECT_FALSE(a->OnMeasureItem.Assigned());
    EXPECT_EQ(b->OnMeasureItem, mine);
}

TEST(SkinableMenus, MenuLineFollowsThePopupSetting) {
    TsSkinManager sm(nullptr);
    TsSkinableMenus* p = sm.SkinableMenus();
    Owner owner;
    fw::TMainMenu menu(&owner);
    fw::TMenuItem* file = Item(&owner, menu.Items(), "&File");
    fw::TMenuItem* open = Item(&owner, file, "Open");
    EXPECT_TRUE(IsTopLine(file));
    EXPECT_FALSE(IsTopLine(open));

    sm.SkinGlobals()->SkinActive = true;
    // The refusal is tested first, while nothing is hooked yet. The same call after the setting
    // changes then shows that the setting alone made the difference.
    sm.SetSkinnedPopups(false);
    p->InitMenuLine(&menu, true);
    EXPECT_FALSE(menu.OwnerDraw());
    EXPECT_FALSE(file->OnAdvancedDrawItem.Assigned());

    sm.SetSkinnedPopups(true);
    p->InitMenuLine(&menu, true);
    EXPECT_TRUE(menu.OwnerDraw());
    EXPECT_TRUE(file->OnAdvancedDrawItem.Assigned());
    EXPECT_TRUE(file->OnMeasureItem.Assigned());
    p->HookItem(file, true);  // the descendants get the popup handlers
    EXPECT_TRUE(open->OnAdvancedDrawItem.Assigned());
    // Items on the line and items in a popup are drawn by different handlers, so hooking a top
    // item's descendants must not give them the line's handler.
    EXPECT_NE(open->OnAdvancedDrawItem, file->OnAdvancedDrawItem);

    p->InitMenuLine(&menu, false);
    EXPECT_FALSE(menu.OwnerDraw());
    EXPECT_FALSE(file->OnAdvancedDrawItem.Assigned());
    // Takes back the flag set by hand above, before the manager is destroyed.
    sm.SkinGlobals()->SkinActive = false;
}

}  // namespace
