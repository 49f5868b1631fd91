/*
 * Measures and paints menu items in the skin's look through handlers it puts on the application's
 * main and popup menus. InitItems walks the component tree and sets or removes them. In a popup,
 * sMeasureItem gives the sizes, then the first sAdvancedDrawItem makes GetMenuInfo build one
 * background bitmap for the whole popup, from which the items copy their part. These records stay
 * in FormsState().MenuInfoArray, keyed by the menu's first item, until ClearCache. FormsState()
 * also carries CurrentItemType and IconLineWidth between steps. Menu bar items go through
 * sMeasureLineItem and sAdvancedDrawLineItem instead, over the form provider's bar picture.
 */
#include "skin/forms/menus.h"

#include <algorithm>
#include <cmath>

#include "framework/rtl/scope_guard.h"
#include "framework/rtl/sysutils.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/imglist.h"
#include "platform/controls/menu.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/core/startup.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/skin_provider.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/text_paint.h"

namespace skin {

// The parameter is ignored: the whole array is emptied, and the background bitmaps that
// PrepareMenuBG moved into it go too. A BgBitmap pointer taken from GetMenuInfo earlier must not
// be used after this. The next paint of a menu builds its record again.
void DeleteUnusedBmps(bool /*all*/) {
    FormsState().MenuInfoArray.clear();
}

void ClearCache() {
    DeleteUnusedBmps(true);
}

namespace {

// The menu item's "menu changed" notice (the framework makes the menu's handle again), reached
// through a pointer to the inherited member.
struct MenuItemChange : fw::TMenuItem {
    using fw::TMenuItem::MenuChanged;
};

// The skin command a drop-down button gets when its menu paints its first item.
constexpr int kMenuPaintingCmd = 675;

// How a menu's text is measured: one line, tabs expanded, unclipped.
constexpr win::UINT kMeasureFlags =
    win::DT_CALCRECT | win::DT_NOCLIP | win::DT_EXPANDTABS | win::DT_SINGLELINE;

int MenuRW(const win::RECT& r) {
    return r.right - r.left;
}
int MenuRH(const win::RECT& r) {
    return r.bottom - r.top;
}

// A null target or source, or a width or height of zero or less, copies nothing. The painting code
// leans on this: it passes differences such as the space left under the last item, which may come
// out negative, without testing them first.
void Blt(win::HDC dst, int x, int y, int w, int h, fw::TBitmap* src, int sx, int sy) {
    if (dst == nullptr || src == nullptr || w <= 0 || h <= 0) return;
    win::BitBlt(dst, x, y, w, h, src->Canvas()->Handle(), sx, sy, win::SRCCOPY);
}

// Without an item, a menu or a menu window the result is 0, so the alignment and reading-order
// tests made on it come out as left-aligned, left-to-right.
win::DWORD OwnerExStyle(fw::TMenuItem* item) {
    if (item == nullptr) return 0;
    fw::TMenu* menu = item->GetParentMenu();
    if (menu == nullptr || menu->WindowHandle() == nullptr) return 0;
    return static_cast<win::DWORD>(win::GetWindowLong(menu->WindowHandle(), win::GWL_EXSTYLE));
}

// The item must not be null here. An image list alone is not enough: an ImageIndex below 0 means
// the item has no picture.
bool HasImage(fw::TMenuItem* item) {
    fw::TMenu* menu = item->GetParentMenu();
    return menu != nullptr && menu->Images() != nullptr && item->ImageIndex() >= 0;
}

// The custom menu font wins over the screen's menu font. The result is null when neither exists,
// so callers test it and otherwise keep the font the canvas already has.
fw::TFont* MenuFontOf() {
    if (FormsState().CustomMenuFont != nullptr) return FormsState().CustomMenuFont;
    return fw::Screen != nullptr ? fw::Screen->MenuFont() : nullptr;
}

// Null when the menu has no owner or is owned by something that is not a form, for example a data
// module.
fw::TCustomForm* OwningForm(fw::TMenuItem* item) {
    fw::TMenu* menu = item->GetParentMenu();
    return menu != nullptr ? dynamic_cast<fw::TCustomForm*>(menu->Owner()) : nullptr;
}

// The visible items of the item's parent.
std::vector<fw::TMenuItem*> Siblings(fw::TMenuItem* item, bool visibleOnly) {
    // The item itself is among the results when it passes the filter. An item without a parent
    // gives an empty list, so callers have to test for that before using front() or back().
    std::vector<fw::TMenuItem*> r;
    fw::TMenuItem* parent = item != nullptr ? item->Parent() : nullptr;
    if (parent == nullptr) return r;
    for (int i = 0; i < parent->Count(); ++i)
        if (!visibleOnly || parent->Items(i)->Visible()) r.push_back(parent->Items(i));
    return r;
}

}  // namespace

// Tells whether the item stands right of the first column: it does when it, or an item before it,
// starts a new column. With six items and a break on index 3, items 0 to 2 give false and 3 to 5
// give true. Hidden items count as well. The extra line lies left of the first column, so the
// answer decides whether an item leaves room for it.
bool Breaked(fw::TMenuItem* item) {
    if (item == nullptr || item->Parent() == nullptr) return false;
    const int index = item->MenuIndex();
    if (index < 0) return false;
    for (int i = 0; i <= index; ++i)
        if (item->Parent()->Items(i)->Break() != fw::mbNone) return true;
    return false;
}

// The item's own bitmap comes first, then the size of the menu's image list, then 16 by 16. With
// zeroWhenEmpty false, as in the calls here, an item without a picture still gets the size of one,
// which keeps the captions of a menu in one vertical line.
win::POINT GlyphSize(fw::TMenuItem* item, bool zeroWhenEmpty) {
    if (item == nullptr) return win::POINT{0, 0};
    if (item->HasBitmap()) return win::POINT{item->Bitmap()->Width(), item->Bitmap()->Height()};
    if (zeroWhenEmpty) return win::POINT{0, 0};
    fw::TMenu* menu = item->GetParentMenu();
    if (menu != nullptr && menu->Images() != nullptr)
        return win::POINT{menu->Images()->Width(), menu->Images()->Height()};
    return win::POINT{16, 16};
}

// The result is the key of a popup's record in MenuInfoArray, so siblings must all arrive at the
// same item. It is the parent's item 0 even if that one is hidden. An item without a parent is its
// own key, and null stays null.
fw::TMenuItem* GetFirstItem(fw::TMenuItem* item) {
    if (item == nullptr || item->Parent() == nullptr || item->Parent()->Count() == 0) return item;
    return item->Parent()->Items(0);
}

// True when the main form is an MDI form whose active child is maximized, has a system menu among
// its border icons and has an icon. The tests run from the outside in, so each pointer is known to
// be set before it is used.
bool ChildIconPresent() {
    if (FormsState().MDISkinProvider == nullptr || FormsState().MDISkinProvider->Form() == nullptr)
        return false;
    fw::TCustomForm* parent = FormsState().MDISkinProvider->Form();
    if (parent->FormStyle() != fw::fsMDIForm) return false;
    fw::TCustomForm* child = parent->ActiveMDIChild();
    return child != nullptr && child->WindowState() == fw::wsMaximized &&
           (child->BorderIcons() & fw::BorderIconBit(fw::biSystemMenu)) != 0 && child->Icon() != nullptr;
}

// ---- TsSkinableMenus ----------------------------------------------------------------------------

TsSkinableMenus::TsSkinableMenus(TsSkinManager* ownerManager)
    : OwnerManager(ownerManager), captionFont_(std::make_unique<fw::TFont>()) {}

TsSkinableMenus::~TsSkinableMenus() {
    OwnerManager = nullptr;
}

std::unique_ptr<TsMenuSkin> MakeSkinableMenus(TsSkinManager* Manager) {
    return std::make_unique<TsSkinableMenus>(Manager);
}

// Copies the settings of the given font into the one owned here. The caller keeps its own object,
// and a pointer obtained from CaptionFont() stays good.
void TsSkinableMenus::SetCaptionFont(fw::TFont* value) {
    captionFont_->Assign(value);
}

// Builds the event value anew on each call. Values made for the same object and method compare
// equal, which is how the removing code recognizes the handlers set here.
fw::TAdvancedMenuDrawItemEvent TsSkinableMenus::DrawHandler() {
    return fw::TAdvancedMenuDrawItemEvent(this, &TsSkinableMenus::sAdvancedDrawItem);
}

fw::TAdvancedMenuDrawItemEvent TsSkinableMenus::LineDrawHandler() {
    return fw::TAdvancedMenuDrawItemEvent(this, &TsSkinableMenus::sAdvancedDrawLineItem);
}

// An item is on the menu bar when its parent is the root item of a TMainMenu. Items of a popup
// menu, and items deeper in a main menu, give false.
bool IsTopLine(fw::TMenuItem* item) {
    if (item == nullptr || item->Parent() == nullptr) return false;
    auto* menu = dynamic_cast<fw::TMainMenu*>(item->GetParentMenu());
    return menu != nullptr && item->Parent() == menu->Items();
}

// Puts the popup handlers on one item or takes them off. Switching on fills just the empty slots,
// so a handler the application set itself stays in place; switching off clears a slot only if it
// holds the handler from here. The result tells whether a slot went from empty to filled or back,
// which is what HookPopupMenu needs to know.
bool TsSkinableMenus::ApplyRule(fw::TMenuItem* item, bool on) {
    const fw::TMenuMeasureItemEvent measure(this, &TsSkinableMenus::sMeasureItem);
    const fw::TAdvancedMenuDrawItemEvent draw = DrawHandler();
    const bool hadDraw = static_cast<bool>(item->OnAdvancedDrawItem);
    const bool hadMeasure = static_cast<bool>(item->OnMeasureItem);
    if (on) {
        if (!hadDraw) item->OnAdvancedDrawItem = draw;
        if (!hadMeasure) item->OnMeasureItem = measure;
    } else {
        if (item->OnAdvancedDrawItem == draw) item->OnAdvancedDrawItem = nullptr;
        if (item->OnMeasureItem == measure) item->OnMeasureItem = nullptr;
    }
    return hadDraw != static_cast<bool>(item->OnAdvancedDrawItem) ||
           hadMeasure != static_cast<bool>(item->OnMeasureItem);
}

// Works on the item's descendants, not on the item itself, and reports whether a handler changed
// somewhere below it.
bool TsSkinableMenus::ApplyRuleDeep(fw::TMenuItem* item, bool on, bool skipTopLine) {
    bool changed = false;
    for (int i = 0; i < item->Count(); ++i) {
        fw::TMenuItem* child = item->Items(i);
        // Menu bar items are passed over just when switching on, because InitMenuLine gives them
        // other handlers. The call stands left of || on purpose of evaluation: the other way
        // round, the first change would stop the handlers of the remaining items from being set.
        if (!(skipTopLine && on && IsTopLine(child))) changed = ApplyRule(child, on) || changed;
        changed = ApplyRuleDeep(child, on, skipTopLine) || changed;
    }
    return changed;
}

// Does nothing when the state is already the wanted one. Menus created since the last change are
// therefore not picked up by calling this again with the same value; InitItems walks the tree
// regardless.
void TsSkinableMenus::SetActive(bool value) {
    if (value == OwnerDrawOn) return;
    InitItems(value);
}

void TsSkinableMenus::UpdateMenus() {
    if (OwnerManager != nullptr) SetActive(OwnerManager->SkinGlobals()->SkinActive);
}

// Records the state before the guards, so OwnerDrawOn follows the call even at design time or
// without an application object, when no menu is touched.
void TsSkinableMenus::InitItems(bool value) {
    OwnerDrawOn = value;
    if (OwnerManager == nullptr || OwnerManager->HasState(fw::csDesigning) || fw::Application == nullptr)
        return;
    // With skinned popups switched off, popups is false even while the skin is on. The walk below
    // then removes the popup handlers instead of adding them.
    const bool popups = value && OwnerManager->SkinnedPopups();
    // Handles one component and then those it owns, depth first. It is a std::function because a
    // plain lambda held in an auto variable could not call itself by name.
    std::function<void(fw::TComponent*)> visit = [&](fw::TComponent* c) {
        if (auto* mm = dynamic_cast<fw::TMainMenu*>(c)) {
            InitMenuLine(mm, value);
            // HookItem starts below the item it is given, so it is called for each item of the bar
            // to reach the drop-down menus. The bar items themselves were dealt with by
            // InitMenuLine just before.
            for (int i = 0; i < mm->Items()->Count(); ++i) HookItem(mm->Items()->Items(i), popups);
        } else if (auto* pm = dynamic_cast<fw::TPopupMenu*>(c)) {
            HookPopupMenu(pm, popups);
        } else if (auto* mi = dynamic_cast<fw::TMenuItem*>(c)) {
            // Items that belong to a main menu were reached through that menu. What remains are
            // items of popup menus and items without a menu.
            if (dynamic_cast<fw::TMainMenu*>(mi->GetParentMenu()) == nullptr) HookItem(mi, popups);
        }
        for (int i = 0; i < c->ComponentCount(); ++i) visit(c->Components(i));
    };
    for (int i = 0; i < fw::Application->ComponentCount(); ++i) visit(fw::Application->Components(i));
}

// The item's own handlers stay as they are; the ones below it change. Passing true for skipTopLine
// keeps the popup handlers off menu bar items while switching on.
void TsSkinableMenus::HookItem(fw::TMenuItem* item, bool value) {
    if (item != nullptr) ApplyRuleDeep(item, value, true);
}

// Prepares a popup menu for skinned drawing or gives it back to the system. While the skin draws
// it, the maNone bit is added to the menu's animation set; when the skin goes off the bit is taken
// out and the others are kept.
void TsSkinableMenus::HookPopupMenu(fw::TPopupMenu* menu, bool value) {
    if (menu == nullptr || OwnerManager == nullptr) return;
    const fw::TMenuAnimation none = fw::MenuAnimationBit(fw::maNone);
    menu->SetMenuAnimation(value ? (menu->MenuAnimation() | none) : (menu->MenuAnimation() & ~none));
    // An item with a drawing or measuring handler is drawn by its owner: the menu's handle is made
    // again once the handlers are what they will be, or it keeps owner-drawn entries that nobody
    // measures any more (a narrow popup with its texts cut after the skin went off).
    const bool handlersChanged = ApplyRuleDeep(menu->Items(), value, false);
    const bool ownerDraw = value && OwnerManager->SkinnedPopups();
    // A changed OwnerDraw flag goes through its setter. The second branch covers the case where
    // the flag already has the right value but handlers came or went, for example after new items
    // were added to a menu that is drawn by the skin already.
    if (menu->OwnerDraw() != ownerDraw) {
        menu->SetOwnerDraw(ownerDraw);
    } else if (handlersChanged) {
        // The using declaration in MenuItemChange makes the inherited member nameable here, and
        // the pointer still has the type of a TMenuItem member. It can thus be called on a plain
        // TMenuItem, with no cast of the object to MenuItemChange.
        void (fw::TMenuItem::*changed)(bool) = &MenuItemChange::MenuChanged;
        (menu->Items()->*changed)(true);
    }
}

// Sets up a single item, for callers that add one outside the InitItems walk. The OwnerDraw flag
// belongs to the whole menu, so this call changes it for the item's siblings too.
void TsSkinableMenus::InitItem(fw::TMenuItem* item, bool value) {
    if (item == nullptr || OwnerManager == nullptr) return;
    if (fw::TMenu* menu = item->GetParentMenu()) menu->SetOwnerDraw(value);
    if (value) {
        // On the menu bar the handlers are assigned outright and replace what was there. Items of
        // a drop-down go through ApplyRule, which keeps handlers the application has set.
        if (IsTopLine(item)) {
            item->OnAdvancedDrawItem = LineDrawHandler();
            item->OnMeasureItem = fw::TMenuMeasureItemEvent(this, &TsSkinableMenus::sMeasureLineItem);
        } else if (OwnerManager->SkinnedPopups()) {
            ApplyRule(item, true);
        }
    } else {
        ApplyRule(item, false);
    }
}

// Sets or removes the handlers of the menu bar's own items; the drop-downs below them are
// HookItem's work. Switching on replaces existing handlers, switching off clears just those set
// from here.
void TsSkinableMenus::InitMenuLine(fw::TMainMenu* menu, bool value) {
    if (menu == nullptr || OwnerManager == nullptr) return;
    const fw::TAdvancedMenuDrawItemEvent line = LineDrawHandler();
    const fw::TMenuMeasureItemEvent measure(this, &TsSkinableMenus::sMeasureLineItem);
    for (int i = 0; i < menu->Items()->Count(); ++i) {
        fw::TMenuItem* item = menu->Items()->Items(i);
        if (value) {
            if (!OwnerManager->SkinGlobals()->SkinActive) continue;
            // Leaves the whole method, not just the loop, so with skinned popups off the menu's
            // OwnerDraw flag is not touched either.
            if (!OwnerManager->SkinnedPopups()) return;
            item->OnAdvancedDrawItem = line;
            item->OnMeasureItem = measure;
        } else {
            if (item->OnAdvancedDrawItem == line) item->OnAdvancedDrawItem = nullptr;
            if (item->OnMeasureItem == measure) item->OnMeasureItem = nullptr;
        }
    }
    // OwnerDraw is changed last, once the handlers are in place, and is left alone on a menu that
    // is being destroyed.
    if (!menu->HasState(fw::csDestroying)) menu->SetOwnerDraw(value);
}

// ---- Measuring ----------------------------------------------------------------------------------

bool TsSkinableMenus::IsDivText(fw::TMenuItem* item) const {
    // A caption such as "-Edit-" marks a heading inside a popup. The plain line caption is ruled
    // out first, since it would otherwise pass both dash tests; an empty caption is ruled out
    // before front() and back(), which need at least one character.
    const std::string& c = item->Caption();
    return c != fw::cLineCaption && !c.empty() && c.front() == '-' && c.back() == '-';
}

bool TsSkinableMenus::IsTopLine(fw::TMenuItem* item) const {
    return skin::IsTopLine(item);
}

bool TsSkinableMenus::IsPopupItem(fw::TMenuItem* item) const {
    return item != nullptr && dynamic_cast<fw::TPopupMenu*>(item->GetParentMenu()) != nullptr;
}

// Shrinks the rectangle by the horizontal cursor margin on both sides. The vertical margin is
// taken off above the first item and below the last, so neighbours in between still touch. A
// menu's sole item loses it at both ends.
win::RECT TsSkinableMenus::ItemRect(fw::TMenuItem* item, win::RECT r) const {
    r.left += CursorMarginH();
    r.right -= CursorMarginH();
    if (item != nullptr && item->Parent() != nullptr) {
        const int index = item->MenuIndex();
        if (index == 0) r.top += CursorMarginV();
        if (index == item->Parent()->Count() - 1) r.bottom -= CursorMarginV();
    }
    return r;
}

// Puts the menu font on the canvas. With charsetAndBold the owning form's charset is added, and
// bold for a default item. GetItemHeight leaves these out, while the width measurement and the
// painting use them, so the caption fits the width reported for it.
void TsSkinableMenus::SetItemFont(fw::TCanvas* aCanvas, fw::TMenuItem* item, bool charsetAndBold) {
    if (fw::TFont* f = MenuFontOf()) aCanvas->Font()->Assign(f);
    if (!charsetAndBold) return;
    if (fw::TCustomForm* form = OwningForm(item)) aCanvas->Font()->SetCharset(form->Font()->Charset());
    if (item->Default()) aCanvas->Font()->SetStyle(aCanvas->Font()->Style() + fw::TFontStyles{fw::fsBold});
}

// Asks whether the popup starting with this item shows the extra line, before there is a record
// that could tell. Without a handler the answer is yes; at design time, for SkinSelectItem, and
// while a question is already running it is no.
bool TsSkinableMenus::AskExtraLine(fw::TMenuItem* firstItem) {
    if (OwnerManager == nullptr || OwnerManager->HasState(fw::csDesigning)) return false;
    if (firstItem != nullptr && firstItem->Name() == "SkinSelectItem") return false;
    if (FormsState().ExtraLineAsking) return false;
    bool visible = true;
    if (OwnerManager->OnGetMenuExtraLineData) {
        // Marks the question as running, so that a handler which causes another measurement gets
        // false from the nested call instead of being called again. The scope guard clears the
        // mark even if the handler throws.
        FormsState().ExtraLineAsking = true;
        std::string section = "EXTRALINE", caption;
        fw::TBitmap* glyph = nullptr;
        // Only the answer counts here: the glyph the handler made is freed (it is asked for again
        // when painting).
        const auto done = fw::OnScopeExit([&] {
            FormsState().ExtraLineAsking = false;
            const std::unique_ptr<fw::TBitmap> answered(glyph);
        });
        OwnerManager->OnGetMenuExtraLineData(firstItem, section, caption, glyph, visible);
    }
    return visible;
}

// Reports the size of a popup item before the popup is shown. It also leaves the kind of item in
// CurrentItemType, which GetItemWidth reads.
void TsSkinableMenus::sMeasureItem(fw::TObject* sender, fw::TCanvas* aCanvas, int& width, int& height) {
    auto* item = dynamic_cast<fw::TMenuItem*>(sender);
    if (item == nullptr || aCanvas == nullptr || item->HasState(fw::csDestroying)) return;
    FormsState().mvCanHookMenu = true;
    // A width of 0 makes this a lookup: an existing record is returned, but no background is
    // built, as the popup's final size is not known while its items are still being measured.
    TmvMenuInfo info = GetMenuInfo(item, 0, 0, nullptr);
    FormsState().CurrentItemType =
        item->Caption() == fw::cLineCaption ? smDivider : (IsDivText(item) ? smCaption : smNormal);
    // No record yet, so the extra line's visibility is asked for directly. Once the popup has been
    // painted, the answer comes from the stored record and the handler is not asked here.
    if (info.FirstItem == nullptr) {
        info.FirstItem = GetFirstItem(item);
        info.ShowsExtraLine = AskExtraLine(info.FirstItem);
    }
    SetItemFont(aCanvas, item, true);
    std::string text;
    if (FormsState().CurrentItemType == smCaption)
        text = "-" + item->Caption() + "-";
    else if (FormsState().CurrentItemType == smNormal)
        text = item->Caption() + fw::ShortCutToText(item->ShortCut());
    win::RECT r{0, 0, 1, 0};
    mvDrawText(aCanvas->Handle(), text, r, kMeasureFlags);
    const int textWidth = MenuRW(r);
    // Room for a glyph on both sides, the text, three margins and the spacing. With a 16 pixel
    // glyph, Margin 2, Spacing 8 and 100 pixels of text this is 32 + 100 + 6 + 8 = 146. The
    // shortcut was added to the measured text, so it has its room too.
    width = 2 * GlyphSize(item, false).x + textWidth + 3 * Margin + Spacing;
    // The extra line is left of the first column, so an item in a later column does not reserve
    // space for it.
    if (info.ShowsExtraLine && !Breaked(item)) width += ExtraWidth(info);
    height = GetItemHeight(aCanvas, item);
}

// A quarter is added to the text height and the result is rounded. For text 13 pixels high, 1.25 *
// 13 = 16.25 gives 16; with a 16 pixel glyph and Margin 2 the item becomes 20 high, with a 24
// pixel glyph 28. A heading ignores the glyph, and a divider is 2 high whatever the font.
int TsSkinableMenus::GetItemHeight(fw::TCanvas* aCanvas, fw::TMenuItem* item) {
    SetItemFont(aCanvas, item, false);
    const int t = static_cast<int>(std::lrint(1.25 * aCanvas->TextHeight("W")));
    if (item->Caption() == fw::cLineCaption) return 2;
    if (IsDivText(item)) return t + 2 * Margin;
    return std::max(t, static_cast<int>(GlyphSize(item, false).y)) + 2 * Margin;
}

// Works out the width of the popup's contents when no window can be asked. The widest item counts
// in each column, with 12 added, and 4 pixels separate columns. Columns whose widest items measure
// 100 and 80 give 112 + 4 + 92 = 208. Since it runs sMeasureItem for the siblings, CurrentItemType
// afterwards describes the last of them, and a caller must set it again.
int TsSkinableMenus::ParentWidth(fw::TCanvas* aCanvas, fw::TMenuItem* item) {
    int total = 0, column = 0;
    for (fw::TMenuItem* it : Siblings(item, true)) {
        if (it->Break() != fw::mbNone) {
            total += column + 4;
            column = 0;
        }
        int w = 0, h = 0;
        sMeasureItem(it, aCanvas, w, h);
        column = std::max(column, w + 12);
    }
    return total + column;
}

// The height of the tallest column: the sum starts over at each break and the largest one is kept.
// The last column ends without a break, which is why the final sum is compared once more on
// return.
int TsSkinableMenus::ParentHeight(fw::TCanvas* aCanvas, fw::TMenuItem* item) {
    int best = 0, sum = 0;
    for (fw::TMenuItem* it : Siblings(item, true)) {
        if (it->Break() != fw::mbNone) {
            best = std::max(best, sum);
            sum = 0;
        }
        sum += GetItemHeight(aCanvas, it);
    }
    return std::max(best, sum);
}

// Expects CurrentItemType to describe this item already. For a divider no text is measured, so a
// 16 pixel glyph with Margin 2 and Spacing 8 gives 32 + 0 + 6 + 8 = 46, plus the extra line if it
// is shown.
int TsSkinableMenus::GetItemWidth(fw::TCanvas* aCanvas, fw::TMenuItem* item, const TmvMenuInfo& info) {
    SetItemFont(aCanvas, item, true);
    int textWidth = 0;
    if (FormsState().CurrentItemType == smNormal) {
        const std::string text = item->Caption() + fw::ShortCutToText(item->ShortCut());
        win::RECT r{0, 0, 1, 0};
        win::DrawTextA(aCanvas->Handle(), text.c_str(), static_cast<int>(text.size()), &r, kMeasureFlags);
        textWidth = MenuRW(r);
    } else if (FormsState().CurrentItemType == smCaption) {
        textWidth = aCanvas->TextWidth("-" + item->Caption() + "-");
    }
    int width = 2 * GlyphSize(item, false).x + textWidth + 3 * Margin + Spacing;
    if (info.ShowsExtraLine) width += ExtraWidth(info);
    return width;
}

// Reports the size of a menu bar item. The height follows the system's menu height, not the font.
// The & signs are removed before measuring because they mark the access key and take no room of
// their own. A picture adds its width and 6 pixels: 30 pixels of text with a 16 pixel image give
// 52.
void TsSkinableMenus::sMeasureLineItem(fw::TObject* sender, fw::TCanvas* aCanvas, int& width, int& height) {
    auto* item = dynamic_cast<fw::TMenuItem*>(sender);
    if (item == nullptr || aCanvas == nullptr) return;
    height = win::GetSystemMetrics(win::SM_CYMENU) - 1;
    if (fw::TFont* f = MenuFontOf()) aCanvas->Font()->Assign(f);
    std::string caption = item->Caption();
    caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
    width = aCanvas->TextWidth(caption);
    fw::TMenu* menu = item->GetParentMenu();
    if (menu != nullptr && menu->Images() != nullptr && item->ImageIndex() >= 0)
        width += menu->Images()->Width() + 6;
    else if (item->HasBitmap())
        width += item->Bitmap()->Width() + 6;
}

// ---- Popup backgrounds --------------------------------------------------------------------------

int TsSkinableMenus::ExtraWidth(const TmvMenuInfo& info) const {
    // Zero unless the skin uses an extra line and this popup shows it. Callers can add the result
    // without testing, but they have to leave it out for later columns themselves.
    if (OwnerManager == nullptr || !OwnerManager->MenuSupport()->UseExtraLine || !info.ShowsExtraLine)
        return 0;
    return OwnerManager->MenuSupport()->ExtraLineWidth;
}

// The width is looked up once and kept; a negative SkinBorderWidth means it is not known yet.
// Without a border mask it is 0, and a mask whose own width is below 1 counts as 3. These fallback
// results are kept as well, so after a change of skin the field has to be made negative again to
// get a new value.
int TsSkinableMenus::GetSkinBorderWidth() {
    if (SkinBorderWidth >= 0) return SkinBorderWidth;
    int result = 0;
    if (OwnerManager != nullptr) {
        const int skinIndex = OwnerManager->GetSkinIndex("MAINMENU");
        const int mask = OwnerManager->GetMaskIndex(skinIndex, "MAINMENU", "BORDERSMASK");
        if (OwnerManager->IsValidImgIndex(mask)) {
            result = OwnerManager->MaskAt(mask)->BorderWidth;
            if (result < 1) result = 3;
        }
    }
    SkinBorderWidth = result;
    return result;
}

// Finds a popup's record by its first item or, without an item, by its window. With an item and a
// width other than 0 a missing record is built on the spot. The result is a copy, but its BgBitmap
// points to the bitmap owned by MenuInfoArray. An empty result has a null FirstItem, which callers
// test.
TmvMenuInfo TsSkinableMenus::GetMenuInfo(fw::TMenuItem* item, int w, int h, win::HWND popupWnd) {
    if (item != nullptr) {
        fw::TMenuItem* first = GetFirstItem(item);
        for (const TmvMenuInfo& info : FormsState().MenuInfoArray)
            if (info.FirstItem == first) return info;
        if (w == 0) return TmvMenuInfo{};
        PrepareMenuBG(first, w, h, popupWnd);
        // The second call ends in the loop above, because PrepareMenuBG has just appended a record
        // for this first item. That holds as long as OwnerManager is set, which callers passing a
        // width have to make sure of.
        return GetMenuInfo(first, w, h, nullptr);
    }
    if (popupWnd == nullptr) return TmvMenuInfo{};
    for (const TmvMenuInfo& info : FormsState().MenuInfoArray)
        if (info.MenuWnd == popupWnd) return info;
    return TmvMenuInfo{};
}

// Builds the record and the full-size background of one popup and appends them to MenuInfoArray.
// It does not look for an existing record, so it is meant to be called once per popup, as
// GetMenuInfo does after its search has failed.
void TsSkinableMenus::PrepareMenuBG(fw::TMenuItem* item, int width, int height, win::HWND popupWnd) {
    if (OwnerManager == nullptr || item == nullptr) return;
    TsSkinManager* sm = OwnerManager;
    TmvMenuSupport* support = sm->MenuSupport();
    fw::TMenuItem* first = GetFirstItem(item);
    // 1. The extra line's question.
    bool lineVisible = false;
    if (!sm->HasState(fw::csDesigning)) {
        if (first->Name() == "SkinSelectItem") {
            lineVisible = false;
        } else {
            // Section, caption and glyph are preset before the handler is called, so a handler
            // that changes just one of them, or none, still leaves usable values. The old glyph is
            // dropped first, or the picture of another menu could show up in this one.
            FormsState().ExtraLineSection = "EXTRALINE";
            FormsState().ExtraLineGlyph.reset();
            FormsState().ExtraLineCaption = "Use OnGetExtraLineData event";
            lineVisible = true;
            if (sm->OnGetMenuExtraLineData) {
                fw::TBitmap* glyph = nullptr;  // the handler's picture is ours from now on
                sm->OnGetMenuExtraLineData(first, FormsState().ExtraLineSection,
                                           FormsState().ExtraLineCaption, glyph, lineVisible);
                // Takes ownership of the handler's bitmap. It must live until the extra line has
                // been painted further down and is released there.
                FormsState().ExtraLineGlyph.reset(glyph);
            }
            FormsState().ExtraLineCaption.erase(
                std::remove(FormsState().ExtraLineCaption.begin(), FormsState().ExtraLineCaption.end(), '&'),
                FormsState().ExtraLineCaption.end());
            if (!lineVisible) FormsState().ExtraLineGlyph.reset();
        }
    }
    // 2, 3. The record and its bitmap.
    TmvMenuInfo info;
    info.FirstItem = first;
    info.MenuWnd = popupWnd;
    info.ShowsExtraLine = lineVisible;
    // Negative sizes become 0. The raw pointer in the record stays good when ownedBg is moved into
    // the array, since the move hands over the bitmap and not a copy of it.
    std::unique_ptr<fw::TBitmap> ownedBg = CreateBmp32(std::max(width, 0), std::max(height, 0));
    info.BgBitmap = ownedBg.get();
    fw::TBitmap* bg = info.BgBitmap;
    // 4. The glyph column.
    FormsState().MenuGlyphWidth = GlyphSize(item, false).x;
    // The column reaches from the left margin to where captions begin: Margin 2, a 16 pixel glyph
    // and Spacing 8 give 26. The value is shared state: PaintDivider reads it later to start its
    // line to the right of the column.
    FormsState().IconLineWidth = Margin + FormsState().MenuGlyphWidth + Spacing;
    const int skinIndex = sm->GetSkinIndex("MAINMENU");
    if (sm->IsValidSkinIndex(skinIndex) && width > 0 && height > 0) {
        const int sbw = GetSkinBorderWidth();
        const int ew = ExtraWidth(info);
        // 6. The background.
        PaintItemBG(skinIndex, "MAINMENU", EmptyCI, 0, win::RECT{0, 0, width, height}, win::POINT{0, 0}, bg,
                    sm);
        // 7. The icon column.
        const int icoIndex = sm->GetSkinIndex(support->IcoLineSkin);
        // Left out when the menu's window is right-aligned, as the glyphs then stand at the other
        // side, and when the skin names no section for the column.
        if ((OwnerExStyle(item) & win::WS_EX_RIGHT) == 0 && !support->IcoLineSkin.empty() &&
            sm->IsValidSkinIndex(icoIndex)) {
            const int h = height - 2 * sbw;
            if (FormsState().IconLineWidth > 0 && h > 0) {
                std::unique_ptr<fw::TBitmap> band(CreateBmp32(FormsState().IconLineWidth, h));
                PaintItem(icoIndex, support->IcoLineSkin, MakeCacheInfo(bg), true, 0,
                          win::RECT{0, 0, FormsState().IconLineWidth, h}, win::POINT{ew + sbw, sbw},
                          band.get(), sm);
                Blt(bg->Canvas()->Handle(), ew + sbw, sbw, FormsState().IconLineWidth, h, band.get(), 0, 0);
            }
        }
        // 8. The frame.
        const int mask = sm->GetMaskIndex(skinIndex, "MAINMENU", "BORDERSMASK");
        const bool hasMask = sm->IsValidImgIndex(mask);
        // Painted after the background and the icon column, so the frame lies on top of both. The
        // extra line comes after it and is inset by the border width, which keeps it off the
        // frame.
        if (hasMask)
            DrawSkinRect(bg, win::RECT{0, 0, width, height}, false, MakeCacheInfo(bg), *sm->MaskAt(mask), 0,
                         false, sm);
        // 9. The extra line.
        if (support->UseExtraLine && lineVisible) {
            const int lineIndex = sm->GetSkinIndex(FormsState().ExtraLineSection);
            const int bw = support->ExtraLineWidth, bh = height - 2 * sbw;
            if (sm->IsValidSkinIndex(lineIndex) && bw > 0 && bh > 0) {
                std::unique_ptr<fw::TBitmap> band(CreateBmp32(bw, bh));
                PaintItem(lineIndex, FormsState().ExtraLineSection, MakeCacheInfo(bg), true, 0,
                          win::RECT{0, 0, bw, bh}, win::POINT{sbw, sbw}, band.get(), sm);
                // Distance from the band's bottom to the start of the caption. With a 32 pixel
                // glyph it becomes 12 + 32 + 8 = 52: in a band 200 high the glyph covers 156 to
                // 188 and the caption starts at 148. Without a glyph it starts at 188.
                int offset = 12;
                if (FormsState().ExtraLineGlyph != nullptr && !FormsState().ExtraLineGlyph->Empty()) {
                    offset += FormsState().ExtraLineGlyph->Height() + 8;
                    band->Canvas()->Draw((bw - FormsState().ExtraLineGlyph->Width()) / 2,
                                         bh - FormsState().ExtraLineGlyph->Height() - 12,
                                         FormsState().ExtraLineGlyph.get());
                }
                if (!FormsState().ExtraLineCaption.empty()) {
                    fw::TFont* src = support->ExtraLineFont();
                    win::LOGFONT lf{};
                    lf.lfHeight = src->Size();
                    lf.lfWidth = 0;
                    // Angles are given in tenths of a degree, so -2700 is -270 degrees, the same
                    // as a quarter turn counterclockwise: the caption runs from the bottom of the
                    // band to the top. The weight is fixed, so a bold setting in the skin's font
                    // has no effect, while italic, underline and strikeout are carried over.
                    lf.lfEscapement = -2700;
                    lf.lfOrientation = -2700;
                    lf.lfWeight = 400;
                    lf.lfItalic = src->Style().Contains(fw::fsItalic) ? 1 : 0;
                    lf.lfUnderline = src->Style().Contains(fw::fsUnderline) ? 1 : 0;
                    lf.lfStrikeOut = src->Style().Contains(fw::fsStrikeOut) ? 1 : 0;
                    lf.lfCharSet = src->Charset();
                    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", src->Name().c_str());
                    band->Canvas()->Font()->SetHandle(win::CreateFontIndirect(&lf));
                    band->Canvas()->Font()->SetColor(
                        static_cast<fw::TColor>(sm->SectionAt(lineIndex)->Props[0].FontColor.Color));
                    band->Canvas()->Brush()->SetStyle(fw::bsClear);
                    // For the turned text the line height lies across the band, so it is the text
                    // height, not the width, that centres the caption between the band's left and
                    // right edges.
                    const int th = band->Canvas()->TextHeight(FormsState().ExtraLineCaption);
                    band->Canvas()->TextRect(win::RECT{0, 0, bw, bh}, (bw - th) / 2, bh - offset,
                                             FormsState().ExtraLineCaption);
                }
                Blt(bg->Canvas()->Handle(), sbw, sbw, bw, bh, band.get(), 0, 0);
            }
            FormsState().ExtraLineGlyph.reset();
        }
        // 10. The region.
        BorderRects.clear();
        if (hasMask) {
            const TsMaskData& md = *sm->MaskAt(mask);
            AddRgn(BorderRects, width, md, 0, false);
            AddRgn(BorderRects, width, md, height - md.WB, true);
        }
        // The record is stored before the window is touched, so messages that DrawWndBorder sets
        // off can already find it through GetMenuInfo.
        FormsState().MenuInfoArray.emplace_back(info, std::move(ownedBg));
        if (popupWnd != nullptr) DrawWndBorder(popupWnd, bg);
        return;
    }
    // Without a usable MAINMENU section the record is stored all the same, with its bitmap left as
    // created. The next lookup then succeeds and the work is not repeated for each item.
    FormsState().MenuInfoArray.emplace_back(info, std::move(ownedBg));
}

// Gives the popup window a shape: the full rectangle of the background minus the pieces in
// BorderRects. Setting a region sends messages to the window, so RegionBusy turns away a call that
// arrives while one is still at work.
void TsSkinableMenus::DrawWndBorder(win::HWND popupWnd, fw::TBitmap* background) {
    if (RegionBusy) return;
    if (CoreState().IsNT && background != nullptr && popupWnd != nullptr &&
        win::SendMessage(popupWnd, SM_MORVANTCMD, win::MAKEWPARAM(0, SKC_SETUPDATING), 0) == 0) {
        win::SendMessage(popupWnd, SM_MORVANTCMD, win::MAKEWPARAM(0, SKC_POPUPSTATE), 0);
        RegionBusy = true;
        const auto done = fw::OnScopeExit([this] { RegionBusy = false; });
        win::HRGN rgn = win::CreateRectRgn(0, 0, background->Width(), background->Height());
        auto cut = [&](const win::RECT& r) {
            win::HRGN part = win::CreateRectRgn(r.left, r.top, r.right, r.bottom);
            win::CombineRgn(rgn, rgn, part, win::RGN_DIFF);
            // CombineRgn has stored the difference in rgn, so the piece is no longer needed.
            // Leaving it would use up one GDI object per piece.
            win::DeleteObject(part);
        };
        if (BorderRects.empty())
            cut(win::RECT{0, 0, 1, 1});
        else
            for (const win::RECT& r : BorderRects) cut(r);
        // After a successful SetWindowRgn the system owns the region, and it must be neither
        // deleted nor used again. It is deleted here just when the call failed.
        if (win::SetWindowRgn(popupWnd, rgn, win::TRUE) == 0) win::DeleteObject(rgn);
    }
}

// Handles a request to shape a popup after it has appeared. Message 0xBCB3 carries the item that
// sAdvancedDrawItem posted; for other messages lParam is the popup's window. The lookup passes a
// width of 0, so it never builds a background here: without a record nothing happens.
void TsSkinableMenus::BorderRequest(win::UINT msg, win::LPARAM lParam) {
    win::HWND wnd = nullptr;
    fw::TMenuItem* item = nullptr;
    if (msg == 0xBCB3) {
        item = reinterpret_cast<fw::TMenuItem*>(lParam);
        // The item may have been freed while the message was waiting. The pointer is therefore
        // compared with what the remembered command number finds now, and is followed only once
        // the two agree.
        if (item == nullptr || fw::TMenuItem::FindByCommand(postedCommand_) != item ||
            item->Parent() == nullptr)
            return;
        win::RECT r{};
        if (!win::GetMenuItemRect(nullptr, item->Parent()->Handle(), 0, &r)) return;
        // A popup menu offers no direct way from its handle to its window, so the window is looked
        // up at the middle of the first item. For an item from (100, 200) to (300, 220) that is
        // the point (200, 210).
        wnd = win::WindowFromPoint(win::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    } else {
        wnd = reinterpret_cast<win::HWND>(lParam);
    }
    if (wnd == nullptr) return;
    const TmvMenuInfo info = GetMenuInfo(item, 0, 0, wnd);
    if (info.BgBitmap != nullptr) DrawWndBorder(wnd, info.BgBitmap);
}

// ---- Painting -----------------------------------------------------------------------------------

void TsSkinableMenus::sAdvancedDrawItem(fw::TObject* sender, fw::TCanvas* aCanvas, win::RECT aRect,
                                        fw::TOwnerDrawState state) {
    auto* item = dynamic_cast<fw::TMenuItem*>(sender);
    if (OwnerManager == nullptr || !OwnerManager->Active() || item == nullptr || aCanvas == nullptr) return;
    TsSkinManager* sm = OwnerManager;
    const win::DWORD ex = OwnerExStyle(item);
    const bool rightAligned = (ex & win::WS_EX_RIGHT) != 0;
    const bool rtlReading = (ex & win::WS_EX_RTLREADING) != 0;
    // Used as a factor: 1 keeps the extra line's width for items of the first column, 0 drops it
    // for later ones.
    const int firstColumn = Breaked(item) ? 0 : 1;
    const bool enabled = item->Enabled();
    // A disabled item is neither hot nor selected, whatever the system reports. Hot also covers
    // mere hovering and picks the text colour, while selected picks the background state.
    const bool hot = enabled && (state & (fw::odSelected | fw::odHotLight)) != 0;
    const bool selected = enabled && (state & fw::odSelected) != 0;

    if (CoreState().TempControl != nullptr) NoteDropDownMenuShown();

    // Null when the canvas does not belong to a window, for instance when the system paints into a
    // memory bitmap. The popup's size is then computed from its items plus the border on both
    // sides.
    win::HWND menuWnd = CoreState().IsNT ? win::WindowFromDC(aCanvas->Handle()) : nullptr;
    win::RECT r{};
    if (menuWnd != nullptr) {
        win::GetWindowRect(menuWnd, &r);
    } else {
        r = win::RECT{0, 0, ParentWidth(aCanvas, item) + 2 * BorderWidth,
                      ParentHeight(aCanvas, item) + 2 * BorderWidth};
    }
    // The first item to be painted gets the whole background built here with the popup's full
    // size. Later items, and later paints, find that record and reuse its bitmap.
    TmvMenuInfo info = GetMenuInfo(item, MenuRW(r), MenuRH(r), menuWnd);
    fw::TBitmap* bg = info.BgBitmap;
    const int ew = ExtraWidth(info) * firstColumn;

    if (CoreState().IsNT && menuWnd != nullptr) PaintFrameStrips(menuWnd, item, bg, aRect, ew);
    // With no window at hand the shape cannot be set now, so a message is posted that reaches
    // BorderRequest after this paint. It is posted only if none is waiting. That keeps
    // postedCommand_ and the item in the queued message a matching pair, which BorderRequest
    // relies on.
    if (menuWnd == nullptr && fw::Application != nullptr && fw::Application->Handle() != nullptr) {
        win::MSG msg;
        win::HWND app = fw::Application->Handle();
        if (!win::PeekMessage(&msg, app, 0xBCB3, 0xBCB4, win::PM_NOREMOVE)) {
            postedCommand_ = item->Command();
            win::PostMessage(app, 0xBCB3, 0, reinterpret_cast<win::LPARAM>(item));
        }
    }

    if (item->Caption() == fw::cLineCaption) {
        // Set again for each kind of item, as the size computation above may have left the kind of
        // a sibling in it.
        FormsState().CurrentItemType = smDivider;
        PaintDivider(aCanvas, aRect, item, bg, info);
        return;
    }
    if (IsDivText(item)) {
        FormsState().CurrentItemType = smCaption;
        info = GetMenuInfo(item, MenuRW(r), MenuRH(r), menuWnd);
        PaintCaption(aCanvas, aRect, item, info.BgBitmap, info);
        return;
    }
    FormsState().CurrentItemType = smNormal;
    if (bg == nullptr) return;
    win::HDC canvasDC = aCanvas->Handle();
    // Column fill and the gap before a new column.
    fw::TMenuItem* parent = item->Parent();
    const int index = item->MenuIndex();
    const bool nextBreaks =
        parent != nullptr && index + 1 < parent->Count() && parent->Items(index + 1)->Break() != fw::mbNone;
    const bool isLast = parent != nullptr && index == parent->Count() - 1;
    // Fills the part of a column below its last item. The background includes the frame, 3 pixels
    // on each side, while aRect does not: hence 6 off the height and 3 added to the source. With a
    // background 200 high and an item ending at 150, 44 rows are copied from source row 153. A
    // negative height is ignored by Blt.
    if (nextBreaks || (isLast && aRect.bottom < bg->Height() - 6))
        Blt(canvasDC, aRect.left, aRect.bottom, MenuRW(aRect), bg->Height() - 6 - aRect.bottom, bg,
            aRect.left + 3, aRect.bottom + 3);
    // The 4 pixels left of a new column belong to no item, so the column's first item fills them.
    // ParentWidth adds the same 4 pixels per break.
    if (item->Break() != fw::mbNone)
        Blt(canvasDC, aRect.left - 4, aRect.top, 4, bg->Height() - 6, bg, aRect.left - 1, aRect.top + 3);

    const int itemW = std::max(MenuRW(aRect) - ew, 0), itemH = MenuRH(aRect);
    if (itemW <= 0 || itemH <= 0) return;
    // The item is put together in its own bitmap and copied to the screen in one step, which
    // avoids flicker. The bitmap leaves out the extra line: an item 200 wide with an extra line of
    // 20 gets a bitmap 180 wide, placed at x = 20.
    std::unique_ptr<fw::TBitmap> itemBmp(CreateBmp32(itemW, itemH));
    const int menuItemIndex = sm->GetSkinIndex("MENUITEM");
    if (sm->IsValidSkinIndex(menuItemIndex))
        PaintItem(menuItemIndex, "MENUITEM", MakeCacheInfo(bg, 3, 3), true, selected ? 1 : 0,
                  win::RECT{0, 0, itemW, itemH}, win::POINT{ew + aRect.left, aRect.top}, itemBmp.get(), sm);
    else
        Blt(itemBmp->Canvas()->Handle(), 0, 0, itemW, itemH, bg, ew + aRect.left + 3, aRect.top + 3);

    // Checked items with a picture get no check mark here; PaintItemGlyph shows their state by a
    // pressed frame around the picture.
    if ((state & fw::odChecked) != 0 && !item->HasBitmap() && !HasImage(item))
        PaintCheckMark(itemBmp.get(), item, rightAligned, selected);
    PaintItemGlyph(itemBmp.get(), item, aRect, state, rightAligned, hot, menuItemIndex, ExtraWidth(info));
    PaintItemText(itemBmp.get(), item, aRect, state, rightAligned, rtlReading, hot, menuItemIndex,
                  ExtraWidth(info));
    // Called once glyph and text are in the bitmap, so a handler can draw over them, and before
    // the blending below, so that its drawing is dimmed too on a disabled item. Its coordinates
    // start at the bitmap's corner, not at the item's place in the menu.
    if (OnDrawItem)
        OnDrawItem(item, itemBmp->Canvas(), win::RECT{0, 0, itemW, itemH}, state,
                   FormsState().CurrentItemType);
    if (!enabled) {
        const int sx = aRect.left + ew + BorderWidth, sy = aRect.top + BorderWidth;
        BlendTransRectangle(itemBmp.get(), 0, 0, bg,
                            win::RECT{sx, sy, sx + MenuRW(aRect) - 1, sy + MenuRH(aRect) - 1}, 0.4, sFuchsia);
    }
    Blt(canvasDC, ew + aRect.left, aRect.top, itemW, itemH, itemBmp.get(), 0, 0);
    // The extra line, drawn by the first item.
    if (index == 0 && ExtraWidth(info) > 0 &&
        (!CoreState().IsNT || CoreState().OSVersionInfo.dwMajorVersion >= 6))
        Blt(canvasDC, 0, 0, ExtraWidth(info) * firstColumn, bg->Height(), bg, 3, 3);
}

// The item's picture: its own bitmap, its image from the menu's image list, or the symbol of a
// system-menu command; a checked picture stands in a pressed frame.
void TsSkinableMenus::PaintItemGlyph(fw::TBitmap* itemBmp, fw::TMenuItem* item, win::RECT aRect,
                                     fw::TOwnerDrawState state, bool rightAligned, bool hot,
                                     int menuItemIndex, int extraWidth) {
    TsSkinManager* sm = OwnerManager;
    const int itemW = itemBmp->Width(), itemH = itemBmp->Height();
    fw::TMenu* menu = item->GetParentMenu();
    const bool hasImage = HasImage(item);
    // Item without a picture of its own still has a size here, so the right-aligned placing below
    // has a width to work with in each case.
    const win::POINT gs = GlyphSize(item, false);
    // Draws a button frame one pixel larger than the glyph on each side, and just for a checked
    // item. It has to be called before the glyph, which is then drawn into the frame. A glyph from
    // 2 to 18 gets a frame from 1 to 19.
    auto pressedFrame = [&](const win::RECT& g) {
        const int sbIndex = sm->GetSkinIndex("SPEEDBUTTON_SMALL");
        if ((state & fw::odChecked) != 0 && sm->IsValidSkinIndex(sbIndex)) {
            const win::RECT fr{g.left - 1, g.top - 1, g.right + 1, g.bottom + 1};
            PaintItem(sbIndex, "SPEEDBUTTON_SMALL", MakeCacheInfo(itemBmp), true, 2, fr,
                      win::POINT{fr.left, fr.top}, itemBmp, sm);
        }
    };
    if (item->HasBitmap()) {
        fw::TBitmap* b = item->Bitmap();
        const int top = (itemH - gs.y) / 2;
        // The left distance equals the distance above, so the glyph sits evenly in its corner: an
        // item 20 high with a 16 pixel glyph puts it at (2, 2). In a right-aligned menu the same
        // distance counts from the right edge, after taking off the extra line, which the bitmap
        // does not contain.
        const int left = rightAligned ? aRect.right - top - gs.x - extraWidth : top;
        pressedFrame(win::RECT{left, top, left + gs.x, top + gs.y});
        if (b->PixelFormat() == fw::pf32bit)
            CopyByMask(win::RECT{left, top, left + b->Width(), top + b->Height()},
                       win::RECT{0, 0, b->Width(), b->Height()}, itemBmp, b, EmptyCI, false);
        else
            itemBmp->Canvas()->Draw(left, top, b);
    } else if (hasImage) {
        fw::TCustomImageList* list = menu->Images();
        const int top = (itemH - list->Height()) / 2;
        const int left = rightAligned ? itemW - top - gs.x : top;
        pressedFrame(win::RECT{left, top, left + list->Width(), top + list->Height()});
        list->Draw(itemBmp->Canvas(), left, top, item->ImageIndex(), true);
    } else if (menu != nullptr && menu->Name() == "SysMenu") {
        std::string symbol;
        // The tag holds the system command the item stands for. Other tags leave the symbol empty,
        // and nothing is drawn for them.
        switch (item->Tag()) {
            case 0xF020:
                symbol = "0";
                break;
            case 0xF030:
                symbol = "1";
                break;
            case 0xF120:
                symbol = "2";
                break;
            case 0xF060:
                symbol = "r";
                break;
            default:
                break;
        }
        if (!symbol.empty()) {
            // The symbol font stays on the bitmap's canvas afterwards. PaintItemText follows and
            // puts the menu font back, so the two calls must keep their order.
            fw::TFont* f = itemBmp->Canvas()->Font();
            f->SetName("Webdings");
            f->SetSize(10);
            f->SetStyle(fw::TFontStyles{});
            const int h = itemBmp->Canvas()->TextHeight(symbol);
            win::RECT sr{4, (itemH - h) / 2, h + 14, (itemH - h) / 2 + h};
            win::UINT align = 0;
            if (rightAligned) {
                sr.right = aRect.right - 4;
                sr.left = sr.right - h;
                align = win::DT_RIGHT;
            }
            mvWriteTextEx(itemBmp->Canvas(), &symbol, true, sr, align, menuItemIndex, hot, sm);
        }
    }
}

// The caption right of the glyph column (left of it when right-aligned) and the shortcut.
void TsSkinableMenus::PaintItemText(fw::TBitmap* itemBmp, fw::TMenuItem* item, win::RECT aRect,
                                    fw::TOwnerDrawState state, bool rightAligned, bool rtlReading, bool hot,
                                    int menuItemIndex, int extraWidth) {
    TsSkinManager* sm = OwnerManager;
    const int itemW = itemBmp->Width();
    const bool enabled = item->Enabled();
    SetItemFont(itemBmp->Canvas(), item, true);
    // Replaces the whole style instead of adding to it, so a default item is drawn in plain bold
    // even if the menu font is, say, italic.
    if ((state & fw::odDefault) != 0) itemBmp->Canvas()->Font()->SetStyle(fw::TFontStyles{fw::fsBold});
    // The caption ends at the item bitmap's right edge: a right-aligned caption would otherwise
    // stand the extra line's width beyond it and be cut off.
    win::RECT cr{0, 0, rightAligned ? MenuRW(aRect) : itemW, MenuRH(aRect)};
    // The room kept for the glyph, on the left or, right-aligned, on the right: a 16 pixel glyph
    // with Margin 2 and Spacing 8 gives 28.
    const int w = GlyphSize(item, false).x + 2 * Margin + Spacing;
    if (rightAligned)
        cr.right -= w;
    else
        cr.left += w;
    std::string caption = item->Caption();
    win::UINT flags = 0;
    // A leading backspace character asks for a caption set to the right. The character itself is
    // dropped, and six spaces are appended to keep the text away from the edge.
    if (!caption.empty() && caption.front() == '\b') {
        caption = caption.substr(1) + "      ";
        flags = win::DT_RIGHT;
    } else {
        flags = Alignment == fw::taRightJustify ? win::DT_RIGHT
                                                : (Alignment == fw::taCenter ? win::DT_CENTER : win::DT_LEFT);
    }
    flags |= 0x164;
    // The rectangle was made from the full item width in this case, so the extra line's width
    // comes off as well to stay within the bitmap.
    if (rightAligned) {
        flags |= win::DT_RIGHT;
        cr.right -= extraWidth;
    }
    if ((state & fw::odNoAccel) != 0) flags |= 0x100000;
    if (rtlReading) flags |= 0x20000;
    mvWriteTextEx(itemBmp->Canvas(), &caption, enabled, cr, flags, menuItemIndex, hot, sm);
    // The shortcut.
    const std::string shortcut = fw::ShortCutToText(item->ShortCut());
    if (!shortcut.empty()) {
        win::RECT tr{0, 0, 1, 0};
        mvDrawText(itemBmp->Canvas()->Handle(), shortcut, tr, 0x460);
        const int tw = MenuRW(tr);
        win::RECT sr{0, 0, MenuRW(aRect), MenuRH(aRect)};
        // The shortcut ends 8 pixels before the item's right edge. The rectangle starts from the
        // item's full width and is then moved left by the extra line, which the bitmap lacks. For
        // an item 200 wide, a shortcut of 40 and an extra line of 20 it becomes 132 to 172 in a
        // bitmap of 180.
        sr.left = rightAligned ? 6 : sr.right - tw - 8;
        sr.right -= 8;
        sr.left -= extraWidth;
        sr.right -= extraWidth;
        mvWriteTextEx(itemBmp->Canvas(), &shortcut, enabled, sr, 0x24, menuItemIndex, hot, sm);
    }
}

// A drop-down button's menu is on screen: the hints the button switched off come back, and the
// button is told once that its menu is painting (no control of the library acts on it).
void TsSkinableMenus::NoteDropDownMenuShown() {
    if (CoreState().ShowHintStored && fw::Application != nullptr) {
        fw::Application->SetShowHint(CoreState().AppShowHint);
        CoreState().ShowHintStored = false;
    }
    SendAMessage(CoreState().TempControl, kMenuPaintingCmd, 0);
    // Cleared after the message has been sent, as the control is its receiver. sAdvancedDrawItem
    // tests this pointer, so the menu's other items do not come here again.
    CoreState().TempControl = nullptr;
}

// The frame strips of the popup window next to the item.
void TsSkinableMenus::PaintFrameStrips(win::HWND menuWnd, fw::TMenuItem* item, fw::TBitmap* bg,
                                       win::RECT aRect, int ew) {
    // A window DC covers the frame as well and starts at the window's outer corner, just like the
    // background bitmap. Source and target positions are therefore equal, and the item's own
    // coordinates need BorderWidth added: an item at 20 has its strips at 23 with a border of 3.
    win::HDC dc = win::GetWindowDC(menuWnd);
    if (bg != nullptr && dc != nullptr) {
        const std::vector<fw::TMenuItem*> visible = Siblings(item, true);
        // The strip above belongs to the first visible item and the strip below to the last.
        // Visible siblings are used, since a hidden item is not painted and would leave its strip
        // blank.
        if (!visible.empty() && visible.front() == item) Blt(dc, 0, 0, bg->Width(), BorderWidth, bg, 0, 0);
        if (!visible.empty() && visible.back() == item)
            Blt(dc, 0, bg->Height() - BorderWidth, bg->Width(), BorderWidth, bg, 0,
                bg->Height() - BorderWidth);
        // The left strip also covers the extra line when the item is in the first column, and it
        // is as wide as the wider of the skin's border and the menu's own.
        const int leftW = ew + std::max(GetSkinBorderWidth(), BorderWidth);
        Blt(dc, 0, BorderWidth + aRect.top, leftW, MenuRH(aRect), bg, 0, BorderWidth + aRect.top);
        Blt(dc, bg->Width() - BorderWidth, BorderWidth + aRect.top, BorderWidth, MenuRH(aRect), bg,
            bg->Width() - BorderWidth, BorderWidth + aRect.top);
    }
    // A DC from GetWindowDC has to be given back, also when there was no background to paint.
    if (dc != nullptr) win::ReleaseDC(menuWnd, dc);
}

// The check mark of a checked item without a picture of its own.
void TsSkinableMenus::PaintCheckMark(fw::TBitmap* itemBmp, fw::TMenuItem* item, bool rightAligned,
                                     bool selected) {
    TsSkinManager* sm = OwnerManager;
    const int itemW = itemBmp->Width(), itemH = itemBmp->Height();
    const int gi = sm->ConstIndexes.IndexGlobalInfo;
    // Radio items and ordinary checked items have separate marks. BOXCHECKED stands in when the
    // skin lacks the one wanted, and without that either the item shows no mark.
    int mask = sm->GetMaskIndex(gi, "GLOBALINFO", item->RadioItem() ? "RADIOCHECKED" : "CHECK");
    if (!sm->IsValidImgIndex(mask)) mask = sm->GetMaskIndex(gi, "GLOBALINFO", "BOXCHECKED");
    if (sm->IsValidImgIndex(mask)) {
        const TsMaskData& md = *sm->MaskAt(mask);
        int x = rightAligned ? itemW - 2 - WidthOfImage(md) : 0;
        x += Margin;
        const int y = (itemH - HeightOfImage(md)) / 2;
        DrawSkinGlyph(itemBmp, win::POINT{x, y}, selected ? 1 : 0, 1, md, MakeCacheInfo(itemBmp));
    }
}

void TsSkinableMenus::PaintDivider(fw::TCanvas* aCanvas, win::RECT aRect, fw::TMenuItem* /*item*/,
                                   fw::TBitmap* background, const TmvMenuInfo& info) {
    if (OwnerManager == nullptr || aCanvas == nullptr) return;
    TsSkinManager* sm = OwnerManager;
    const int skinIndex = sm->GetSkinIndex("DIVIDERV");
    const int mask = sm->GetMaskIndex(skinIndex, "DIVIDERV", "BORDERSMASK");
    const int ew = ExtraWidth(info);
    // The line's extent, counted from the item's left edge. With Margin 2, Spacing 8 and no extra
    // line it would start at 10, inside an icon column 26 wide, so the next step moves it to 28.
    // The column's width is the value PrepareMenuBG stored last.
    win::RECT l{ew + Margin + Spacing, 0, MenuRW(aRect) - Margin, MenuRH(aRect)};
    if (l.left < ew + FormsState().IconLineWidth) l.left = ew + FormsState().IconLineWidth + 2;
    if (!sm->IsValidImgIndex(mask)) {
        Blt(aCanvas->Handle(), aRect.left, aRect.top, MenuRW(aRect), MenuRH(aRect), background,
            aRect.left + 3, aRect.top + 3);
        const std::int32_t border = sm->SkinGlobals()->BorderColor;
        // sFuchsia as border colour means that the skin sets none, and the system's button shadow
        // colour is used in its place.
        const fw::TColor color = border == static_cast<std::int32_t>(sFuchsia)
                                     ? fw::ColorToRGB(fw::clBtnShadow)
                                     : static_cast<fw::TColor>(border);
        aCanvas->Pen()->SetStyle(fw::psSolid);
        aCanvas->Pen()->SetColor(color);
        aCanvas->Pen()->SetWidth(1);
        aCanvas->MoveTo(aRect.left + l.left, aRect.top);
        aCanvas->LineTo(aRect.left + l.right, aRect.top);
        return;
    }
    if (MenuRW(aRect) <= 0 || MenuRH(aRect) <= 0) return;
    std::unique_ptr<fw::TBitmap> bmp(CreateBmp32(MenuRW(aRect), MenuRH(aRect)));
    // The background is copied first because the divider's image covers just the part in l; the
    // icon column and the extra line must show through beside it.
    if (background != nullptr)
        Blt(bmp->Canvas()->Handle(), 0, 0, MenuRW(aRect), MenuRH(aRect), background, aRect.left + 3,
            aRect.top + 3);
    DrawSkinRect(bmp.get(), l, true, MakeCacheInfo(bmp.get()), *sm->MaskAt(mask), 0, true, sm);
    Blt(aCanvas->Handle(), aRect.left, aRect.top, MenuRW(aRect), MenuRH(aRect), bmp.get(), 0, 0);
}

void TsSkinableMenus::PaintCaption(fw::TCanvas* aCanvas, win::RECT aRect, fw::TMenuItem* item,
                                   fw::TBitmap* background, const TmvMenuInfo& info) {
    if (OwnerManager == nullptr || aCanvas == nullptr || MenuRW(aRect) <= 0 || MenuRH(aRect) <= 0) return;
    TsSkinManager* sm = OwnerManager;
    std::unique_ptr<fw::TBitmap> bmp(CreateBmp32(MenuRW(aRect), MenuRH(aRect)));
    const int x = ExtraWidth(info);
    if (background != nullptr) {
        // The toolbar image below starts one pixel after the extra line. This copy brings the
        // extra line's part of the background, and the border copy that follows brings the one
        // pixel rim around the heading.
        if (x > 0)
            Blt(bmp->Canvas()->Handle(), 0, 0, x + 1, MenuRH(aRect), background, aRect.left + 3,
                aRect.top + 3);
        BitBltBorder(bmp->Canvas()->Handle(), 0, 0, MenuRW(aRect), MenuRH(aRect),
                     background->Canvas()->Handle(), aRect.left + 3, aRect.top + 3, 1);
    }
    const int toolbar = sm->GetSkinIndex("TOOLBAR");
    // The size test keeps the inner rectangle from being empty or turned inside out once the rim
    // and the extra line are taken off.
    if (sm->IsValidSkinIndex(toolbar) && MenuRW(aRect) - 1 > x + 1 && MenuRH(aRect) > 2)
        PaintItem(toolbar, "TOOLBAR", MakeCacheInfo(background, 3, 3), true, 0,
                  win::RECT{x + 1, 1, MenuRW(aRect) - 1, MenuRH(aRect) - 1},
                  win::POINT{x + aRect.left, aRect.top}, bmp.get(), sm);
    bmp->Canvas()->Font()->Assign(CaptionFont());
    // Takes the text between the dashes, so "-Edit-" is shown as "Edit". A dash inside the text
    // ends it: "-Cut-Paste-" shows "Cut".
    const std::string text = ExtractWord(1, item->Caption(), CharSet("-"));
    mvWriteTextEx(bmp->Canvas(), &text, true, win::RECT{x, 0, MenuRW(aRect), MenuRH(aRect)},
                  win::DT_HIDEPREFIX | win::DT_SINGLELINE | win::DT_VCENTER | win::DT_CENTER, toolbar, false,
                  sm);
    Blt(aCanvas->Handle(), aRect.left, aRect.top, MenuRW(aRect), MenuRH(aRect), bmp.get(), 0, 0);
}

// Paints a menu bar item. It first finds the skin provider of the form, asking the menu's window
// by message and falling back on the MDI provider, as the item's background comes from that
// provider. Without a provider or its cache bitmap nothing is painted.
void TsSkinableMenus::sAdvancedDrawLineItem(fw::TObject* sender, fw::TCanvas* aCanvas, win::RECT aRect,
                                            fw::TOwnerDrawState state) {
    auto* item = dynamic_cast<fw::TMenuItem*>(sender);
    if (OwnerManager == nullptr || item == nullptr || aCanvas == nullptr) return;
    // The provider of the menu's form.
    TsSkinProvider* provider = nullptr;
    fw::TMenu* menu = item->GetParentMenu();
    if (menu != nullptr && menu->WindowHandle() != nullptr) {
        try {
            provider = reinterpret_cast<TsSkinProvider*>(SendAMessage(menu->WindowHandle(), SKC_GETPROVIDER));
        } catch (...) {
            provider = nullptr;
        }
    }
    if (provider == nullptr) provider = FormsState().MDISkinProvider;
    if (provider == nullptr || provider->SkinData() == nullptr ||
        provider->SkinData()->CacheBitmap == nullptr)
        return;
    // The item stands on the provider's image of its menu line, in the frame being painted or in
    // the window (the menu bar repaints the item whose selection changed).
    const bool inCache = aCanvas == provider->SkinData()->CacheBitmap->Canvas();
    win::POINT at{};
    // Turns the item's rectangle into its place on the picture of the bar. A false answer means
    // there is no such place, and the item is left unpainted.
    if (!provider->MenuBarItemPlace(aRect, inCache, at)) return;
    PaintLineItem(item, aCanvas, aRect, state, provider->MenuBarBmp.get(), at.x, at.y,
                  provider->ExBorder != nullptr,
                  provider->Form() != nullptr && provider->Form()->UseRightToLeftReading());
}

// Puts a menu bar item together in a bitmap and copies it to the canvas at the end. Here left and
// top are the item's place on the menuBar picture, while aRect is its place on the target canvas;
// the two may differ.
void TsSkinableMenus::PaintLineItem(fw::TMenuItem* item, fw::TCanvas* aCanvas, win::RECT aRect,
                                    fw::TOwnerDrawState state, fw::TBitmap* menuBar, int left, int top,
                                    bool extended, bool rightToLeft) {
    if (OwnerManager == nullptr || MenuRW(aRect) <= 0 || MenuRH(aRect) <= 0) return;
    TsSkinManager* sm = OwnerManager;
    std::unique_ptr<fw::TBitmap> bmp(CreateBmp32(MenuRW(aRect), MenuRH(aRect)));
    // The bar has one highlighted state, used for hovering and for an open menu alike, whereas
    // popup items tell the two apart.
    const bool hot = item->Enabled() && (state & (fw::odSelected | fw::odHotLight)) != 0;
    const int menuItem = sm->GetSkinIndex("MENUITEM");
    if (sm->IsValidSkinIndex(menuItem))
        PaintItem(menuItem, "MENUITEM", MakeCacheInfo(menuBar), true, hot ? 1 : 0,
                  win::RECT{0, 0, MenuRW(aRect), MenuRH(aRect)}, win::POINT{left, top}, bmp.get(), sm);
    // Starts with no width. If the item has no picture it stays so, and the caption is then
    // centred over nearly the whole item.
    win::RECT g{0, 0, 0, MenuRH(aRect)};
    fw::TMenu* menu = item->GetParentMenu();
    const bool midEast = rightToLeft;
    if (item->HasBitmap()) {
        fw::TBitmap* b = item->Bitmap();
        g.top = (MenuRH(aRect) - GlyphSize(item, false).y) / 2;
        g.left = midEast ? MenuRW(aRect) - b->Width() - 3 : 3;
        g.right = g.left + b->Width() + 3;
        if (!item->Enabled())
            bmp->Canvas()->Draw(3, 1, b);
        else
            bmp->Canvas()->Draw(g.left, g.top, b);
    } else if (menu != nullptr && menu->Images() != nullptr && item->ImageIndex() >= 0) {
        fw::TCustomImageList* list = menu->Images();
        g.top = (MenuRH(aRect) - list->Height()) / 2;
        g.left = midEast ? MenuRW(aRect) - list->Width() - 3 : 3;
        g.right = g.left + list->Width() + 3;
        list->Draw(bmp->Canvas(), g.left, g.top, item->ImageIndex(), true);
    }
    if (fw::TFont* f = MenuFontOf()) bmp->Canvas()->Font()->Assign(f);
    if (fw::TCustomForm* form = OwningForm(item)) bmp->Canvas()->Font()->SetCharset(form->Font()->Charset());
    bmp->Canvas()->Font()->SetStyle((state & fw::odDefault) != 0 ? fw::TFontStyles{fw::fsBold}
                                                                 : fw::TFontStyles{});
    // The caption is centred in this rectangle, so moving the left edge moves the text by half as
    // much. In an item 100 wide with a 16 pixel picture, g is 19 wide and Margin is 2: the
    // rectangle is 21 to 98, or -17 to 98 for right-to-left, where the picture stands at the right
    // and the text has to move left.
    win::RECT tr{midEast ? 2 - MenuRW(g) : 2 + MenuRW(g), 0, MenuRW(aRect) - 2 * Margin + 2, MenuRH(aRect)};
    win::UINT flags =
        win::DT_NOCLIP | win::DT_EXPANDTABS | win::DT_SINGLELINE | win::DT_VCENTER | win::DT_CENTER |
        (Alignment == fw::taRightJustify ? win::DT_RIGHT : (Alignment == fw::taCenter ? win::DT_CENTER : 0u));
    if (rightToLeft) flags |= win::DT_RTLREADING;
    if ((state & fw::odNoAccel) != 0) flags |= win::DT_HIDEPREFIX;
    const std::string caption = item->Caption();
    const int lineIndex = sm->GetSkinIndex("MENULINE");
    if (extended)
        WriteText32(bmp.get(), &caption, item->Enabled(), tr, flags, lineIndex, hot, sm);
    else
        WriteTextEx(bmp->Canvas(), &caption, item->Enabled(), tr, flags, lineIndex, hot, sm);
    // The handler gets the picture's rectangle, not the item's. It has no width when the item has
    // no picture.
    if (OnDrawItem) OnDrawItem(item, bmp->Canvas(), g, state, smTopLine);
    // Comes after the handler, so on a disabled item what the handler drew is mixed with the bar's
    // picture too.
    if (!item->Enabled())
        SumBmpRect(bmp.get(), menuBar, 102, win::RECT{left, top, left + MenuRW(aRect), top + MenuRH(aRect)},
                   win::POINT{0, 0});
    Blt(aCanvas->Handle(), aRect.left, aRect.top, MenuRW(aRect), MenuRH(aRect), bmp.get(), 0, 0);
}

// BevelWidth, BorderWidth and CaptionFont are written through setters, the others straight into
// their fields. Writing a negative SkinBorderWidth makes GetSkinBorderWidth look the value up
// again. The fixed offsets of 3 and 6 in the popup painting match a BorderWidth of 3, the default
// given here, so the two have to be changed together.
void TsSkinableMenus::Publish(fw::TPublisher<TsSkinableMenus>& p) {
    p.Int("Margin", &TsSkinableMenus::Margin, &TsSkinableMenus::Margin).SetDefault(2);
    p.Int("BevelWidth", &TsSkinableMenus::BevelWidth, &TsSkinableMenus::SetBevelWidth).SetDefault(0);
    p.Int("BorderWidth", &TsSkinableMenus::BorderWidth, &TsSkinableMenus::SetBorderWidth).SetDefault(3);
    p.Object<fw::TFont>("CaptionFont", &TsSkinableMenus::CaptionFont, &TsSkinableMenus::SetCaptionFont);
    p.Int("SkinBorderWidth", &TsSkinableMenus::SkinBorderWidth, &TsSkinableMenus::SkinBorderWidth);
    p.Int("Spacing", &TsSkinableMenus::Spacing, &TsSkinableMenus::Spacing).SetDefault(8);
}

}  // namespace skin
