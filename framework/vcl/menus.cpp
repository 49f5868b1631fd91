/*
 * Builds native Windows menus from a tree of item objects and routes the menu messages of their
 * owner window back to those items. Every setter that changes an item's look reports upwards
 * through MenuChanged to the menu at the root, which rebuilds its whole native menu if one exists
 * already. Otherwise the first call of Handle builds it. HandleMenuMessage works the other way: it
 * finds the item by command id, by popup handle or by the item pointer stored as item data, then
 * clicks, measures or draws it. The id table behind this is shared by all menus of the process.
 */
#include "framework/vcl/menus.h"

#include <algorithm>
#include <map>
#include <set>

#include "framework/rtl/owner_lists.h"
#include "framework/vcl/forms.h"
#include "platform/sys/utf8.h"

namespace fw {

using namespace win;

namespace {

// Command ids travel in the low word of WM_COMMAND: they are 16-bit and reused once freed.
std::map<UINT, TMenuItem*>& Commands() {
    // Built on first use, so items created during static initialisation find it ready. It has no
    // lock, so items have to be created and freed on one thread.
    static std::map<UINT, TMenuItem*> m;
    return m;
}

// Takes the lowest free id. The map is sorted, so the first key that differs from the running
// count marks a gap: with 1, 2 and 4 in use, the count reaches 3, meets key 4 and stops, giving 3.
UINT AllocateCommand(TMenuItem* item) {
    auto& m = Commands();
    UINT id = 1;
    for (const auto& [k, v] : m) {
        if (k != id) break;
        ++id;
    }
    // 0 is never a registered id; an item that gets it has no table entry and cannot be found by
    // command.
    if (id > 0xFFFF) return 0;
    m[id] = item;
    return id;
}

bool IsLiveItem(const TMenuItem* item) {
    if (!item) return false;
    auto it = Commands().find(item->Command());
    return it != Commands().end() && it->second == item;
}

const struct {
    WORD vk;
    const char* name;
} kKeyNames[] = {
    {VK_BACK, "BkSp"},  {VK_TAB, "Tab"},     {VK_ESCAPE, "Esc"}, {VK_RETURN, "Enter"}, {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},   {VK_END, "End"},    {VK_HOME, "Home"},    {VK_LEFT, "Left"},
    {VK_UP, "Up"},      {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},  {VK_INSERT, "Ins"},   {VK_DELETE, "Del"},
};

// Names the keys a shortcut can show; an empty result means the key has no name, and both text
// conversions rely on that.
std::string KeyName(WORD vk) {
    // The virtual key codes of digits and capital letters equal their ASCII codes, so the code is
    // its own name. Lower-case codes must stay out, as they belong to other keys (0x61 is a
    // numeric keypad key).
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::string(1, static_cast<char>(vk));
    if (vk >= VK_F1 && vk <= VK_F12) return "F" + std::to_string(vk - VK_F1 + 1);
    for (const auto& k : kKeyNames)
        if (k.vk == vk) return k.name;
    return std::string();
}

}  // namespace

// ---- Shortcuts ------------------------------------------------------------------------------------------

TShortCut ShortCut(WORD key, TShiftState shift) {
    // The modifier bits share the word with the key code, so a key above 0xFF would be mistaken
    // for modifiers.
    if (key & 0xFF00) return scNone;
    TShortCut r = key;
    if (shift & ssShift) r |= scShift;
    if (shift & ssCtrl) r |= scCtrl;
    if (shift & ssAlt) r |= scAlt;
    return r;
}

// Reverses ShortCut: the low byte is the key, and the modifier bits are translated one by one
// because the two sets of flags have their own values.
void ShortCutToKey(TShortCut sc, WORD& key, TShiftState& shift) {
    key = sc & 0x00FF;
    shift = 0;
    if (sc & scShift) shift |= ssShift;
    if (sc & scCtrl) shift |= ssCtrl;
    if (sc & scAlt) shift |= ssAlt;
}

std::string ShortCutToText(TShortCut sc) {
    std::string name = KeyName(sc & 0xFF);
    // Without a key name there is no text at all, not even the modifiers.
    if (name.empty()) return std::string();
    std::string r;
    if (sc & scShift) r += "Shift+";
    if (sc & scCtrl) r += "Ctrl+";
    if (sc & scAlt) r += "Alt+";
    return r + name;
}

// Strips the modifier prefixes, then searches for the key whose KeyName equals the remainder, so
// it accepts just the names ShortCutToText can write. "ctrl+shift+s" leaves "s", which matches key
// 0x53, and gives 0x53 with the Ctrl and Shift bits. Unknown or empty text gives scNone.
TShortCut TextToShortCut(const std::string& text) {
    std::string rest = text;
    TShortCut mods = 0;
    auto take = [&](const char* prefix, TShortCut bit) {
        std::size_t n = std::char_traits<char>::length(prefix);
        // The text must be longer than the prefix, so that something is left to name the key.
        if (rest.size() > n && SameText(rest.substr(0, n), prefix)) {
            rest = rest.substr(n);
            mods |= bit;
            return true;
        }
        return false;
    };
    // Repeats until no prefix fits, which allows the modifiers in any order; the work is done
    // inside take.
    while (take("Shift+", scShift) || take("Ctrl+", scCtrl) || take("Alt+", scAlt)) {
    }
    for (WORD vk = 1; vk < 0xFF; ++vk) {
        std::string n = KeyName(vk);
        // Keys without a name are passed over, or an empty remainder would match the first of
        // them.
        if (!n.empty() && SameText(n, rest)) return static_cast<TShortCut>(vk | mods);
    }
    return scNone;
}

// Turns a caption into plain text: a single "&" is dropped and "&&" becomes one "&", so "&Cut &&
// Paste" gives "Cut & Paste".
std::string StripHotkey(const std::string& text) {
    std::string r;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                r += '&';
                ++i;
            }
            continue;
        }
        r += text[i];
    }
    return r;
}

// Returns the lower-cased character after the first single "&", or 0 when there is none. In "Cut
// && &Paste" the pair is skipped and the result is "p". A lone "&" at the very end marks nothing.
unsigned GetHotkey(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            // Steps over the second "&" too, so that it isn't taken for the start of a marker.
            ++i;
            continue;
        }
        // The letter may take several bytes in UTF-8, so a whole code point is read, not one char.
        std::size_t at = i + 1;
        return static_cast<unsigned>(UnicodeLower(utf8::Next(text, at)));
    }
    return 0;
}

bool IsAccel(unsigned ch, const std::string& caption) {
    unsigned hk = GetHotkey(caption);
    // A caption without a marked letter must not match, even for character 0.
    if (!hk) return false;
    return hk == UnicodeLower(ch);
}

// ---- TMenuItem ------------------------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {
    command_ = AllocateCommand(this);
}

TMenuItem::~TMenuItem() {
    // From here on MenuChanged ignores this item, so taking it apart sets off no rebuild through
    // it.
    Destroying();
    while (!items_.empty()) {
        TMenuItem* c = items_.back();
        // The child is unlinked on both sides before it is deleted; otherwise its own destructor
        // would look itself up in this list and report a change to this item.
        items_.pop_back();
        c->parent_ = nullptr;
        delete c;
    }
    if (parent_) {
        // The parent is kept in a local, since the link is cleared before the parent is told to
        // rebuild without this item.
        TMenuItem* p = parent_;
        EraseFromBack(p->items_, this);
        parent_ = nullptr;
        p->MenuChanged(true);
    }
    auto it = Commands().find(command_);
    // The entry is removed only if it is this item's own, which frees the id for the next item.
    if (it != Commands().end() && it->second == this) Commands().erase(it);
}

TMenuItem* TMenuItem::FindByCommand(UINT command) {
    auto it = Commands().find(command);
    return it == Commands().end() ? nullptr : it->second;
}

// Only the hidden root item of a menu carries menu_, so the search climbs to the top. The result
// is null for a tree that is not in a menu.
TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* i = this;
    while (i->parent_) i = i->parent_;
    return i->menu_;
}

void TMenuItem::MenuChanged(bool rebuild) {
    // Nothing is passed on while the item is being loaded or destroyed, which spares a rebuild for
    // each property read from a form description.
    if (HasState(csDestroying) || HasState(csLoading)) return;
    TMenu* m = GetParentMenu();
    if (m && !m->HasState(csDestroying)) m->MenuChanged(rebuild);
}

void TMenuItem::SetCaption(const std::string& value) {
    if (caption_ == value) return;
    caption_ = value;
    MenuChanged(true);
}
void TMenuItem::SetShortCut(TShortCut value) {
    if (shortCut_ == value) return;
    shortCut_ = value;
    MenuChanged(true);
}
void TMenuItem::SetChecked(bool value) {
    if (checked_ == value) return;
    checked_ = value;
    // A checked radio item unchecks the others of its group among its siblings. Their fields are
    // written directly, so the whole switch costs one rebuild rather than one for each sibling.
    if (value && radioItem_ && parent_) {
        for (TMenuItem* s : parent_->items_)
            if (s != this && s->radioItem_ && s->groupIndex_ == groupIndex_) s->checked_ = false;
    }
    MenuChanged(true);
}
void TMenuItem::SetRadioItem(bool value) {
    if (radioItem_ == value) return;
    radioItem_ = value;
    if (value && checked_) {
        // The mark is taken off first because SetChecked returns at once on an unchanged value;
        // setting it again runs the group logic. SetGroupIndex and Insert use the same step.
        checked_ = false;
        SetChecked(true);
        return;
    }
    MenuChanged(true);
}
void TMenuItem::SetGroupIndex(int value) {
    if (groupIndex_ == value) return;
    groupIndex_ = value;
    if (radioItem_ && checked_) {
        checked_ = false;
        SetChecked(true);
    }
}
void TMenuItem::SetDefault(bool value) {
    if (default_ == value) return;
    // At most one sibling is the default item, so the flag is cleared on all of them before it is
    // set here.
    if (value && parent_)
        for (TMenuItem* s : parent_->items_) s->default_ = false;
    default_ = value;
    MenuChanged(true);
}
void TMenuItem::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    MenuChanged(true);
}
void TMenuItem::SetVisible(bool value) {
    if (visible_ == value) return;
    visible_ = value;
    MenuChanged(true);
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count()) throw EMenuError("Menu index out of range");
    return items_[static_cast<std::size_t>(index)];
}

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item) return;
    if (item->parent_) throw EMenuError("Menu inserted twice");
    // Walks from this item up to the root: adding an item below itself would close a loop, and
    // climbs such as GetParentMenu would never end.
    for (TMenuItem* p = this; p; p = p->parent_)
        if (p == item) throw EMenuError("Menu inserted twice");
    // An index outside the list is moved to the nearest end instead of being refused.
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    // The parent link has to be set by now, since SetChecked looks through the parent's items for
    // the radio group. The newcomer's mark wins over one already there.
    if (item->checked_ && item->radioItem_) {
        item->checked_ = false;
        item->SetChecked(true);
    }
    MenuChanged(true);
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

// Takes the item out without freeing it, so the caller has to keep or delete it; Clear, in
// contrast, deletes the items.
void TMenuItem::Delete(int index) {
    // Throws on a bad index before anything has been changed.
    TMenuItem* item = Items(index);
    items_.erase(items_.begin() + index);
    item->parent_ = nullptr;
    item->FreeHandle();
    MenuChanged(true);
}

void TMenuItem::Remove(TMenuItem* item) {
    int i = IndexOf(item);
    if (i < 0) throw EMenuError("Sub-menu is not in menu");
    Delete(i);
}

// Deletes the sub-items from the back, unlinking each one first so that they report nothing; a
// single rebuild follows at the end.
void TMenuItem::Clear() {
    while (!items_.empty()) {
        TMenuItem* c = items_.back();
        items_.pop_back();
        c->parent_ = nullptr;
        delete c;
    }
    MenuChanged(true);
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Looks only at the direct sub-items and ignores case and hotkey marks, so "open" finds "&Open".
// The first match wins.
TMenuItem* TMenuItem::Find(const std::string& caption) const {
    std::string want = StripHotkey(caption);
    for (TMenuItem* i : items_)
        if (AnsiSameText(StripHotkey(i->caption_), want)) return i;
    return nullptr;
}

int TMenuItem::MenuIndex() const {
    return parent_ ? parent_->IndexOf(this) : -1;
}

void TMenuItem::SetMenuIndex(int value) {
    if (!parent_) return;
    TMenuItem* p = parent_;
    int cur = p->IndexOf(this);
    // The value is the position after the move: moving the first of A, B, C to 2 gives B, C, A. A
    // parented item has at least itself in the list, so the upper bound is never below 0.
    value = std::clamp(value, 0, p->Count() - 1);
    if (cur == value) return;
    p->items_.erase(p->items_.begin() + cur);
    p->items_.insert(p->items_.begin() + value, this);
    MenuChanged(true);
}

void TMenuItem::Click() {
    if (!enabled_) return;
    // The check mark changes before the event, so the handler sees the new state. A disabled item
    // does neither.
    if (autoCheck_) SetChecked(!checked_);
    OnClick(this);
}

bool TMenuItem::IsOwnerDraw() const {
    TMenu* m = GetParentMenu();
    return (m && m->OwnerDraw()) || OnDrawItem || OnAdvancedDrawItem || OnMeasureItem;
}

// Only forgets the handles, here and below. The native popups go when the menu that contains them
// is destroyed, because DestroyMenu takes its submenus along.
void TMenuItem::FreeHandle() {
    handle_ = nullptr;
    for (TMenuItem* c : items_) c->FreeHandle();
}

// Appends this item to a native menu and builds its whole subtree on the way. A hidden item adds
// nothing, so native positions can differ from positions in items_.
void TMenuItem::AppendTo(HMENU menu) {
    if (!visible_) return;
    bool bar = GetMenuItemCount(menu) >= 0 && parent_ && !parent_->parent_ && parent_->menu_ &&
               dynamic_cast<TMainMenu*>(parent_->menu_);
    UINT flags = 0;
    std::string text = caption_;
    if (IsLine()) {
        flags |= MF_SEPARATOR;
    } else {
        if (checked_) flags |= MF_CHECKED;
        if (radioItem_) flags |= MF_RADIOCHECK;
        if (!enabled_) flags |= MF_GRAYED;
        if (default_) flags |= MF_DEFAULT;
        if (break_ == mbBreak) flags |= MF_MENUBREAK;
        if (break_ == mbBarBreak) flags |= MF_MENUBARBREAK;
        // The tab starts the right-hand column of a native menu, as in "Open", a tab, then
        // "Ctrl+O".
        if (shortCut_) text += "\t" + ShortCutToText(shortCut_);
    }
    (void)bar;
    // Lines of an owner-drawn menu are drawn by their owner too (a skinned menu paints its own).
    bool ownerDraw = IsOwnerDraw();
    if (!items_.empty()) {
        handle_ = CreatePopupMenu();
        // The popup is filled before it is attached; the recursion builds every deeper level in
        // the same way.
        for (TMenuItem* c : items_) c->AppendTo(handle_);
        UINT f = flags | MF_POPUP;
        if (ownerDraw) {
            // The item's address travels as item data in place of a text; the measure, draw and
            // letter messages find the item through it.
            AppendMenu(menu, f | MF_OWNERDRAW, reinterpret_cast<UINT_PTR>(handle_),
                       reinterpret_cast<LPCSTR>(this));
        } else {
            AppendMenu(menu, f, reinterpret_cast<UINT_PTR>(handle_), text.c_str());
        }
        return;
    }
    handle_ = nullptr;
    if (ownerDraw)
        AppendMenu(menu, flags | MF_OWNERDRAW, command_, reinterpret_cast<LPCSTR>(this));
    else
        AppendMenu(menu, flags, command_, text.c_str());
}

// Returns the popup of this item's sub-items, or null for an item without any. Within a menu, the
// menu is asked to build itself first, since that is what fills handle_; a tree without a menu
// builds its own popup here.
HMENU TMenuItem::Handle() {
    if (TMenu* m = GetParentMenu()) {
        m->Handle();
        return handle_;
    }
    if (!handle_ && !items_.empty()) {
        handle_ = CreatePopupMenu();
        for (TMenuItem* c : items_) c->AppendTo(handle_);
    }
    return handle_;
}

void TMenuItem::MeasureItem(TCanvas* canvas, int& width, int& height) {
    std::string text = StripHotkey(caption_);
    if (shortCut_) text += "    " + ShortCutToText(shortCut_);
    // Without a device context the text cannot be measured, so a fixed width is used. The handler
    // is called last and can replace both sizes.
    width = canvas->Handle() ? canvas->TextWidth(text) + 8 : 80;
    height = IsLine() ? 8 : 19;
    OnMeasureItem(this, canvas, width, height);
}

void TMenuItem::DrawItem(TCanvas* canvas, const RECT& rect, bool selected) {
    // A handler takes over the whole drawing; nothing is painted before or after it.
    if (OnDrawItem) {
        OnDrawItem(this, canvas, rect, selected);
        return;
    }
    canvas->Brush()->SetColor(selected ? clHighlight : clMenu);
    canvas->FillRect(rect);
    if (IsLine()) return;
    canvas->Font()->SetColor(!enabled_ ? clGrayText : selected ? clHighlightText : clMenuText);
    canvas->RequireHandle();
    SetBkMode(canvas->Handle(), TRANSPARENT);
    RECT r = rect;
    r.left += 22;
    std::string t = caption_;
    DrawText(canvas->Handle(), t.c_str(), static_cast<int>(t.size()), &r,
             DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

// The handler with the full state comes first; without it the state is reduced to selected or not
// for DrawItem, which then tries OnDrawItem.
void TMenuItem::AdvancedDrawItem(TCanvas* canvas, const RECT& rect, TOwnerDrawState state) {
    if (OnAdvancedDrawItem)
        OnAdvancedDrawItem(this, canvas, rect, state);
    else
        DrawItem(canvas, rect, (state & odSelected) != 0);
}

void TMenuItem::SetBreak(TMenuBreak value) {
    if (break_ == value) return;
    break_ = value;
    MenuChanged(true);
}

TComponent* TMenuItem::GetParentComponent() const {
    // The root item is an internal detail: a top-level item names the menu itself as its parent,
    // and SetParentComponent accepts the menu in return.
    if (parent_ && parent_->menu_) return parent_->menu_;
    return parent_;
}

void TMenuItem::SetParentComponent(TComponent* value) {
    // The item has to leave its old parent first, because Insert throws for an item that still has
    // one.
    if (parent_) parent_->Remove(this);
    if (auto* m = dynamic_cast<TMenu*>(value))
        m->Items()->Add(this);
    else if (auto* i = dynamic_cast<TMenuItem*>(value))
        i->Add(this);
}

void TMenuItem::GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) {
    for (TMenuItem* c : items_) proc(c);
}

void TMenuItem::Publish(TPublisher<TMenuItem>& p) {
    p.Str("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
    p.Bool("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck).SetDefault(0);
    p.Bool("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).SetDefault(0);
    p.Bool("Default", &TMenuItem::Default, &TMenuItem::SetDefault).SetDefault(0);
    p.Bool("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).SetDefault(1);
    p.Int("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).SetDefault(0);
    p.Str("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
    p.Int("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).SetDefault(-1);
    p.Bool("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).SetDefault(0);
    auto& sc = p.Int("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut);
    sc.SetDefault(0);
    p.Bool("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).SetDefault(1);
    p.Event<void(TObject*)>("OnClick", &TMenuItem::OnClick, &TMenuItem::OnClick);
    p.Event<void(TObject*, TCanvas*, int&, int&)>("OnMeasureItem", &TMenuItem::OnMeasureItem,
                                                  &TMenuItem::OnMeasureItem);
    p.Event<void(TObject*, TCanvas*, RECT, bool)>("OnDrawItem", &TMenuItem::OnDrawItem,
                                                  &TMenuItem::OnDrawItem);
    p.Event<void(TObject*, TCanvas*, RECT, TOwnerDrawState)>(
        "OnAdvancedDrawItem", &TMenuItem::OnAdvancedDrawItem, &TMenuItem::OnAdvancedDrawItem);
    p.Enum("Break", {"mbNone", "mbBreak", "mbBarBreak"}, &TMenuItem::Break, &TMenuItem::SetBreak)
        .SetDefault(mbNone);
}

// ---- TMenu ----------------------------------------------------------------------------------------------

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(std::make_unique<TMenuItem>(nullptr)) {
    items_->menu_ = this;
}

TMenu::~TMenu() {
    Destroying();
    // The items go while the menu is marked as being destroyed, so their removal starts no rebuild
    // of the handle that is freed next.
    items_.reset();
    if (handle_) DestroyMenu(handle_);
}

HMENU TMenu::Handle() {
    // The system destroys a menu together with the window it is attached to, so a stored handle
    // may be dead and is checked before use.
    if (!handle_ || !IsMenu(handle_)) RebuildHandle();
    return handle_;
}

void TMenu::RebuildHandle() {
    HMENU old = handle_;
    // Handles from the previous build are forgotten first, so an item that is now hidden or has
    // lost its sub-items keeps no stale one.
    items_->FreeHandle();
    handle_ = CreateMenuHandle();
    // HandleItems is virtual: a main menu can mix in the items of a merged menu here.
    for (TMenuItem* item : HandleItems()) item->AppendTo(handle_);
    if (old) DestroyMenu(old);
}

std::vector<TMenuItem*> TMenu::HandleItems() const {
    std::vector<TMenuItem*> r;
    for (int i = 0; i < items_->Count(); ++i) r.push_back(items_->Items(i));
    return r;
}

void TMenu::SetImagesOf(TCustomImageList* list, TComponent* asComponent) {
    if (imagesComponent_ == asComponent) return;
    // The free notification moves from the old component to the new one; it lets Notification
    // clear both pointers before the image list is gone.
    if (imagesComponent_) imagesComponent_->RemoveFreeNotification(this);
    images_ = list;
    imagesComponent_ = asComponent;
    if (imagesComponent_) imagesComponent_->FreeNotification(this);
    MenuChanged(true);
}

void TMenu::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component && component == imagesComponent_) {
        images_ = nullptr;
        imagesComponent_ = nullptr;
    }
}

TBitmap* TMenuItem::Bitmap() {
    if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
    return bitmap_.get();
}

void TMenuItem::SetBitmap(TBitmap* value) {
    Bitmap()->Assign(value);
    MenuChanged(true);
}

void TMenu::MenuChanged(bool rebuild) {
    if (HasState(csDestroying) || HasState(csLoading)) return;
    // Without a handle there is nothing to rebuild: the first call of Handle will pick up the
    // change. OnChange is raised in both cases.
    if (rebuild && handle_) RebuildHandle();
    OnChange(this);
}

void TMenu::SetOwnerDraw(bool value) {
    if (ownerDraw_ == value) return;
    ownerDraw_ = value;
    MenuChanged(true);
}

// Searches depth first, each item before its sub-items, and compares either the command id or the
// popup handle.
TMenuItem* TMenu::FindItem(UINT value, bool byCommand) const {
    std::function<TMenuItem*(TMenuItem*)> walk = [&](TMenuItem* item) -> TMenuItem* {
        for (int i = 0; i < item->Count(); ++i) {
            TMenuItem* c = item->Items(i);
            if (byCommand ? c->Command() == value : reinterpret_cast<UINT_PTR>(c->handle_) == value) return c;
            if (TMenuItem* r = walk(c)) return r;
        }
        return nullptr;
    };
    return walk(items_.get());
}

bool TMenu::DispatchCommand(UINT command) {
    TMenuItem* item = FindItem(command);
    if (!item) return false;
    item->Click();
    return true;
}

bool TMenu::IsShortCut(TMessage& m) {
    TShiftState shift = KeyDataToShiftState(m.LParam);
    // The high bit of the key state means that Alt is held down now.
    if (GetKeyState(VK_MENU) & 0x8000) shift |= ssAlt;
    TShortCut sc = ShortCut(static_cast<WORD>(m.WParam), shift);
    if (sc == scNone) return false;
    std::function<TMenuItem*(TMenuItem*)> walk = [&](TMenuItem* item) -> TMenuItem* {
        for (int i = 0; i < item->Count(); ++i) {
            TMenuItem* c = item->Items(i);
            // A disabled or hidden item closes off its whole branch, so shortcuts below it don't
            // fire.
            if (!c->Enabled() || !c->Visible()) continue;
            if (c->ShortCut() == sc) return c;
            if (TMenuItem* r = walk(c)) return r;
        }
        return nullptr;
    };
    TMenuItem* found = walk(items_.get());
    if (!found) return false;
    // The parents are "clicked" first, so that they can update their sub-items.
    std::vector<TMenuItem*> parents;
    // Parents are gathered from the inside out and clicked in reverse: for File, Export, PDF the
    // order is File, Export, then PDF. The hidden root is left out.
    for (TMenuItem* p = found->Parent(); p && p != items_.get(); p = p->Parent()) parents.push_back(p);
    for (auto it = parents.rbegin(); it != parents.rend(); ++it) (*it)->Click();
    found->Click();
    return true;
}

void TMenu::GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) {
    for (int i = 0; i < items_->Count(); ++i) proc(items_->Items(i));
}

void TMenu::Publish(TPublisher<TMenu>& p) {
    p.Bool("OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw).SetDefault(0);
}

// ---- TMainMenu / TPopupMenu ----------------------------------------------------------------------------

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner) {
    InstallMenuBarHandler();
}

TMainMenu::~TMainMenu() = default;

HWND TMainMenu::WindowHandle() const {
    // Uses the form's window only if it exists already, so that asking for the handle doesn't
    // create it.
    if (auto* form = dynamic_cast<TCustomForm*>(Owner()); form && form->HandleAllocated())
        return form->Handle();
    return windowHandle_;
}

void TMainMenu::MenuChanged(bool rebuild) {
    // The base class rebuilds first, so the form is told when the new handle is in place. Only the
    // form that currently shows this menu is told.
    TMenu::MenuChanged(rebuild);
    if (HasState(csDestroying) || HasState(csLoading)) return;
    if (auto* form = dynamic_cast<TCustomForm*>(Owner());
        form && form->Menu() == this && form->HandleAllocated())
        form->Perform(CM_MENUCHANGED, 0, 0);
}

// Shows another menu's items together with this menu's own. Merging the same menu again only
// refreshes the result, and a null menu ends the merge.
void TMainMenu::Merge(TMainMenu* menu) {
    if (menu == this) return;
    if (merged_ == menu) {
        MenuChanged(true);
        return;
    }
    if (merged_) merged_->RemoveFreeNotification(this);
    merged_ = menu;
    if (merged_) merged_->FreeNotification(this);
    MenuChanged(true);
}

void TMainMenu::Unmerge(TMainMenu* menu) {
    if (!menu || menu != merged_) return;
    merged_->RemoveFreeNotification(this);
    merged_ = nullptr;
    MenuChanged(true);
}

void TMainMenu::Notification(TComponent* component, TOperation operation) {
    TMenu::Notification(component, operation);
    if (operation == opRemove && component && component == merged_) {
        merged_ = nullptr;
        // The merged menu is going away, so the native menu is rebuilt at once without its items.
        if (!HasState(csDestroying)) MenuChanged(true);
    }
}

// Example: own groups 0, 1, 9 and merged groups 1, 2 give own 0, merged 1, merged 2, own 9. Only
// the list is built here; the items stay with their own menus.
std::vector<TMenuItem*> TMainMenu::HandleItems() const {
    std::vector<TMenuItem*> own = TMenu::HandleItems();
    if (!merged_) return own;
    std::vector<TMenuItem*> theirs;
    for (int i = 0; i < merged_->Items()->Count(); ++i) theirs.push_back(merged_->Items()->Items(i));
    auto hasGroup = [](const std::vector<TMenuItem*>& list, int g) {
        return std::any_of(list.begin(), list.end(), [g](TMenuItem* it) { return it->GroupIndex() == g; });
    };
    // This menu's items of a group the merged menu supplies give way to the merged items.
    std::vector<TMenuItem*> kept;
    for (TMenuItem* it : own)
        if (!hasGroup(theirs, it->GroupIndex())) kept.push_back(it);
    // Both lists keep their order; they are joined by group, this menu's items first on a tie.
    std::vector<TMenuItem*> r;
    std::size_t a = 0, b = 0;
    while (a < kept.size() || b < theirs.size()) {
        // The bounds are tested before the elements are read. When the merged list is used up, the
        // loop condition guarantees that an own item is left.
        if (b >= theirs.size() || (a < kept.size() && kept[a]->GroupIndex() <= theirs[b]->GroupIndex()))
            r.push_back(kept[a++]);
        else
            r.push_back(theirs[b++]);
    }
    return r;
}

void TMainMenu::SetAutoMerge(bool value) {
    if (autoMerge_ == value) return;
    autoMerge_ = value;
    // The flag doesn't alter the native items, so the change is reported without a rebuild.
    MenuChanged(false);
}

void TMainMenu::Publish(TPublisher<TMainMenu>& p) {
    p.Bool("AutoMerge", &TMainMenu::AutoMerge, &TMainMenu::SetAutoMerge).SetDefault(0);
}

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}

TPopupMenu::~TPopupMenu() = default;

HWND TPopupMenu::WindowHandle() const {
    return Application ? Application->Handle() : windowHandle_;
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
    TMenu::Notification(component, operation);
    if (operation == opRemove && component == popupComponent_) popupComponent_ = nullptr;
}

void TPopupMenu::SetPopupComponent(TComponent* c) {
    // A plain reference (a free-notification link would be shared with the control's own link to
    // this menu); controls clear it when they go.
    popupComponent_ = c;
}

void TPopupMenu::Popup(int x, int y) {
    // The handler runs before the handle is fetched, so items it adds, hides or changes are in the
    // menu that opens.
    OnPopup(this);
    UINT flags = TPM_RIGHTBUTTON;
    if (alignment_ == paRight)
        flags |= TPM_RIGHTALIGN;
    else if (alignment_ == paCenter)
        flags |= TPM_CENTERALIGN;
    HMENU h = Handle();
    // Nothing is shown when no visible item is left or the count fails with -1.
    if (GetMenuItemCount(h) <= 0) return;
    // The chosen command arrives at this window as a WM_COMMAND message, where HandleMenuMessage
    // can turn it into a click.
    TrackPopupMenu(h, flags, x, y, 0, WindowHandle(), nullptr);
}

void TPopupMenu::Publish(TPublisher<TPopupMenu>& p) {
    p.Bool("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).SetDefault(1);
    p.Enum("Alignment", {"paLeft", "paRight", "paCenter"}, &TPopupMenu::Alignment, &TPopupMenu::SetAlignment)
        .SetDefault(paLeft);
    p.Event<void(TObject*)>("OnPopup", &TPopupMenu::OnPopup, &TPopupMenu::OnPopup);
}

// ---- Owner window messages ------------------------------------------------------------------------------

bool HandleMenuMessage(TMessage& m) {
    switch (m.Msg) {
        case WM_COMMAND: {
            // A non-zero LParam means that a control sent the message. The high word is 0 for a
            // menu and 1 for an accelerator; larger values are notifications and are left to
            // others.
            if (m.LParam || HIWORD(static_cast<DWORD>(m.WParam)) > 1) return false;
            TMenuItem* item = TMenuItem::FindByCommand(LOWORD(static_cast<DWORD>(m.WParam)));
            if (!item) return false;
            item->Click();
            m.Result = 0;
            return true;
        }
        case WM_MENUCHAR: {
            // An owner-drawn item keeps no text in its menu: the letter is looked up in the captions
            // of the framework's items there (their item data, compared by address only).
            const auto menu = reinterpret_cast<HMENU>(m.LParam);
            const unsigned letter = LOWORD(static_cast<DWORD>(m.WParam));
            // The position counts what is in the native menu, hidden items excluded, and that is
            // the position the reply has to name.
            for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                // The item's type, not GetMenuState: that keeps only the low flags of an item
                // with a drop-down (a bar's File, Window), owner drawing not among them.
                MENUITEMINFO info;
                info.fMask = MIIM_FTYPE | MIIM_DATA;
                if (!GetMenuItemInfo(menu, static_cast<UINT>(i), TRUE, &info) ||
                    !(info.fType & MFT_OWNERDRAW))
                    continue;
                const ULONG_PTR data = info.dwItemData;
                for (auto& [id, item] : Commands()) {
                    if (reinterpret_cast<ULONG_PTR>(item) != data) continue;
                    if (item->Visible() && IsAccel(letter, item->Caption())) {
                        // The reply tells the system to choose the item at this position, as if
                        // its letter had been found in a native text.
                        m.Result = MAKELRESULT(static_cast<WORD>(i), MNC_EXECUTE);
                        return true;
                    }
                    // The item with this address has been found but its letter differs, so the
                    // rest of the table is of no use for this position.
                    break;
                }
            }
            return false;
        }
        case WM_INITMENUPOPUP: {
            HMENU menu = reinterpret_cast<HMENU>(m.WParam);
            // The popup is about to open: its item is clicked first, so that OnClick can bring the
            // sub-items up to date. The top level of a popup menu matches no item, since its
            // handle is held by the menu.
            for (auto& [id, item] : Commands()) {
                if (item->handle_ == menu && item->Count() > 0) {
                    item->Click();
                    m.Result = 0;
                    // Returns right after the click, because a handler may add or delete items and
                    // so change the table this loop walks through.
                    return true;
                }
            }
            return false;
        }
        case WM_MEASUREITEM: {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
            if (!mi || mi->CtlType != ODT_MENU) return false;
            auto* item = reinterpret_cast<TMenuItem*>(mi->itemData);
            if (!IsLiveItem(item)) return false;
            TCanvas canvas;
            // This message brings no device context, so the screen's is borrowed for measuring
            // text and has to be given back on both paths.
            HDC dc = GetDC(nullptr);
            canvas.SetHandle(dc);
            int w = static_cast<int>(mi->itemWidth), h = static_cast<int>(mi->itemHeight);
            try {
                item->MeasureItem(&canvas, w, h);
            } catch (...) {
                // The canvas lets go of the handle before it is released; the exception then
                // continues to the caller.
                canvas.SetHandle(nullptr);
                ReleaseDC(nullptr, dc);
                throw;
            }
            canvas.SetHandle(nullptr);
            ReleaseDC(nullptr, dc);
            // The fields are unsigned: a negative size from a handler would turn into a huge one,
            // so it is raised to 0.
            mi->itemWidth = static_cast<UINT>(std::max(0, w));
            mi->itemHeight = static_cast<UINT>(std::max(0, h));
            m.Result = 1;
            return true;
        }
        case WM_DRAWITEM: {
            auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
            if (!di || di->CtlType != ODT_MENU) return false;
            auto* item = reinterpret_cast<TMenuItem*>(di->itemData);
            if (!IsLiveItem(item)) return false;
            TCanvas canvas;
            // The device context belongs to the system. Its state is saved and restored, also
            // after an exception, so that fonts, colours and modes set for one item don't carry
            // over to the next.
            int level = SaveDC(di->hDC);
            canvas.SetHandle(di->hDC);
            try {
                item->AdvancedDrawItem(&canvas, di->rcItem, di->itemState);
            } catch (...) {
                canvas.SetHandle(nullptr);
                RestoreDC(di->hDC, level);
                throw;
            }
            canvas.SetHandle(nullptr);
            RestoreDC(di->hDC, level);
            m.Result = 1;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace fw
