/*
 * Builds a popup menu from the items of a form's native system menu and decides which of its
 * commands show and are enabled. Generate reads the native menu and creates the items; UpdateItems
 * then applies the Visible and Enabled tests, which read the form's border, icons and window state
 * afresh at each call. A click goes back to the window as WM_SYSCOMMAND, so the form itself
 * carries the command out. Generate empties the whole list, so a skin submenu added by
 * MakeSkinItems has to be inserted again after it.
 */
#include "skin/forms/system_menu.h"

#include <cstdint>
#include <string>

#include "framework/rtl/classes.h"
#include "framework/vcl/forms.h"
#include "platform/controls/menu.h"
#include "platform/win/winuser.h"
#include "skin/core/consts.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/skin_provider.h"

namespace skin {

namespace {

bool HasIcon(const fw::TCustomForm* form, fw::TBorderIcon icon) {
    return (form->BorderIcons() & fw::BorderIconBit(icon)) != 0;
}
// bsSizeToolWin does not count as a full frame, which is why VisibleSize tests for it separately.
bool BigFrame(const fw::TCustomForm* form) {
    return form->BorderStyle() == fw::bsSingle || form->BorderStyle() == fw::bsSizeable;
}
bool MDIChild(const fw::TCustomForm* form) {
    return form->FormStyle() == fw::fsMDIChild;
}
// Either source is enough: the framework's recorded state or the window's own. The handle is
// tested first so that the window is asked only if it exists.
bool IconicForm(fw::TCustomForm* form) {
    return form->WindowState() == fw::wsMinimized ||
           (form->HandleAllocated() && win::IsIconic(form->Handle()));
}

// The text of a command of a window menu, or of a position (ByPosition), empty when it has none.
std::string MenuText(win::HMENU menu, win::UINT item, win::UINT flags) {
    char buf[256] = {};
    // At most 255 characters are requested for the 256-byte buffer, so a longer text is cut. A
    // result of 0 stands both for a missing item and for one without text.
    const int n = win::GetMenuString(menu, item, buf, 255, flags);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// Menu texts carry the shortcut behind a tab: "Close\tAlt+F4" gives "Close" here and "Alt+F4" in
// AfterTab. The first tab is the one that splits.
std::string BeforeTab(const std::string& s) {
    const auto tab = s.find('\t');
    return tab == std::string::npos ? s : s.substr(0, tab);
}

std::string AfterTab(const std::string& s) {
    const auto tab = s.find('\t');
    return tab == std::string::npos ? std::string() : s.substr(tab + 1);
}

fw::TMenuItem* AsItem(fw::TObject* o) {
    return o != nullptr && o->Is<fw::TMenuItem>() ? static_cast<fw::TMenuItem*>(o) : nullptr;
}

std::string WithoutAmpersands(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c != '&') r += c;
    return r;
}

}  // namespace

// Provider must not be null, since its HostForm is read in the initializer list. OwnerForm is
// fixed here, while the tests below read HostForm anew. If the form has no window yet, Generate
// leaves the menu empty and a later UpdateItems builds it.
TsSystemMenu::TsSystemMenu(TsSkinProvider* Provider)
    : TsCustomSysMenu(nullptr), OwnerProvider(Provider), OwnerForm(Provider->HostForm), provider_(Provider) {
    SetName("SysMenu");
    Generate();
}

// This flag also gates the maximize, minimize and restore items, so clearing it hides all four.
bool TsSystemMenu::VisibleClose() const {
    return provider_->SysMenuStripped;
}

// A minimized form or an MDI child shows the item whatever its border icons are; EnabledMax then
// decides whether it can be used. A sizeable form without biMaximize hides it in the normal state
// but shows it while minimized.
bool TsSystemMenu::VisibleMax() const {
    fw::TCustomForm* f = provider_->HostForm;
    return VisibleClose() && (IconicForm(f) || MDIChild(f) || (BigFrame(f) && HasIcon(f, fw::biMaximize)));
}

bool TsSystemMenu::VisibleMin() const {
    fw::TCustomForm* f = provider_->HostForm;
    return VisibleClose() && (IconicForm(f) || MDIChild(f) || (BigFrame(f) && HasIcon(f, fw::biMinimize)));
}

bool TsSystemMenu::VisibleRestore() const {
    fw::TCustomForm* f = provider_->HostForm;
    return VisibleClose() && (MDIChild(f) || BigFrame(f));
}

// Unlike the other tests of this group it does not ask VisibleClose.
bool TsSystemMenu::VisibleSize() const {
    fw::TCustomForm* f = provider_->HostForm;
    return MDIChild(f) || BigFrame(f) || f->BorderStyle() == fw::bsSizeToolWin;
}

// An MDI child keeps the command while maximized; another form loses it then, and also needs a
// full frame.
bool TsSystemMenu::EnabledMax() const {
    fw::TCustomForm* f = provider_->HostForm;
    return HasIcon(f, fw::biMaximize) &&
           (MDIChild(f) || (f->WindowState() != fw::wsMaximized && BigFrame(f)));
}

bool TsSystemMenu::EnabledMin() const {
    fw::TCustomForm* f = provider_->HostForm;
    return HasIcon(f, fw::biMinimize) && f->WindowState() != fw::wsMinimized;
}

// A minimized form can be restored even without a maximize icon, whereas a maximized one needs
// biMaximize. In the normal state both halves are false.
bool TsSystemMenu::EnabledRestore() const {
    fw::TCustomForm* f = provider_->HostForm;
    return (HasIcon(f, fw::biMaximize) && f->WindowState() != fw::wsNormal) ||
           f->WindowState() == fw::wsMinimized;
}

bool TsSystemMenu::EnabledMove() const {
    return provider_->HostForm->WindowState() != fw::wsMaximized;
}

bool TsSystemMenu::EnabledSize() const {
    fw::TCustomForm* f = provider_->HostForm;
    return f->BorderStyle() != fw::bsSingle && !IconicForm(f);
}

void TsSystemMenu::Generate() {
    Items()->Clear();
    // The pointers are cleared together with the list so that UpdateItems cannot reach an item of
    // the previous build.
    ItemRestore = ItemMove = ItemSize = ItemMinimize = ItemMaximize = ItemClose = nullptr;
    ExtraCount = 0;
    // Leaving early keeps ItemClose null, which makes the next UpdateItems try again.
    if (OwnerForm == nullptr || !OwnerForm->HandleAllocated()) return;
    // Passing false returns the window's current menu with the application's additions; true would
    // reset it to the default one.
    const win::HMENU sys = win::GetSystemMenu(OwnerForm->Handle(), false);
    if (sys == nullptr) return;

    auto make = [this](const std::string& caption, const char* name, unsigned command,
                       fw::TNotifyEvent click) {
        auto* item = new fw::TMenuItem(this);
        item->SetCaption(caption);
        item->SetName(name);
        item->OnClick = click;
        item->SetTag(static_cast<std::intptr_t>(command));
        Items()->Add(item);
        return item;
    };
    // The caption comes from the native menu and so follows the system's language. The fallback
    // serves when the window's menu lacks the command.
    auto standard = [&](unsigned command, const std::string& fallback, const char* name,
                        fw::TNotifyEvent click) {
        const std::string text = MenuText(sys, command, win::MF_BYCOMMAND);
        return make(text.empty() ? fallback : BeforeTab(text), name, command, click);
    };
    auto separator = [this] {
        auto* line = new fw::TMenuItem(this);
        line->SetCaption(fw::cLineCaption);
        Items()->Add(line);
    };

    ItemRestore = standard(win::SC_RESTORE, mvs_RestoreStr, "mvIR",
                           fw::TNotifyEvent(this, &TsSystemMenu::RestoreClick));
    ItemMove = standard(win::SC_MOVE, mvs_MoveStr, "mvIM", fw::TNotifyEvent(this, &TsSystemMenu::MoveClick));
    ItemSize = standard(win::SC_SIZE, mvs_SizeStr, "mvIS", fw::TNotifyEvent(this, &TsSystemMenu::SizeClick));
    ItemMinimize =
        standard(win::SC_MINIMIZE, mvs_MinimizeStr, "mvIN", fw::TNotifyEvent(this, &TsSystemMenu::MinClick));
    ItemMaximize =
        standard(win::SC_MAXIMIZE, mvs_MaximizeStr, "mvIX", fw::TNotifyEvent(this, &TsSystemMenu::MaxClick));
    separator();

    // A failing count is -1, so the loop simply does not run.
    const int count = win::GetMenuItemCount(sys);
    for (int i = 0; i < count; ++i) {
        const win::UINT id = win::GetMenuItemID(sys, i);
        if (id >= win::SC_SIZE) continue;  // the system's own commands and sub-menus (0xFFFFFFFF)
        const std::string text = MenuText(sys, static_cast<win::UINT>(i), win::MF_BYPOSITION);
        // Separators have no text, so they drop out here even when their id passes the range test.
        if (text.empty()) continue;
        auto* item = new fw::TMenuItem(this);
        item->SetCaption(BeforeTab(text));
        const std::string keys = AfterTab(text);
        if (!keys.empty()) item->SetShortCut(fw::TextToShortCut(keys));
        item->SetTag(static_cast<std::intptr_t>(id));
        item->OnClick = fw::TNotifyEvent(this, &TsSystemMenu::ExtClick);
        Items()->Add(item);
        ++ExtraCount;
    }
    // Without application items the line above would be followed directly by this one, so it is
    // left out.
    if (ExtraCount > 0) separator();

    const std::string closeText = MenuText(sys, win::SC_CLOSE, win::MF_BYCOMMAND);
    ItemClose = make(closeText.empty() ? mvs_CloseStr : BeforeTab(closeText), "mvIC", win::SC_CLOSE,
                     fw::TNotifyEvent(this, &TsSystemMenu::CloseClick));
    // Close is the one standard item that takes over the shortcut of the native text.
    const std::string closeKeys = AfterTab(closeText);
    if (!closeKeys.empty()) ItemClose->SetShortCut(fw::TextToShortCut(closeKeys));
}

// Works on a list that Generate has already filled. Each call inserts another submenu, so it
// belongs once after each rebuild.
void TsSystemMenu::MakeSkinItems() {
    TsSkinManager* manager =
        provider_->SkinData() != nullptr ? provider_->SkinData()->GetSkinManager() : nullptr;
    if (manager == nullptr) return;
    fw::TStringList names;
    manager->GetSkinNames(&names, stAllSkins);
    if (names.Count() == 0) return;
    auto* top = new fw::TMenuItem(this);
    top->SetCaption(mvs_AvailSkins);
    top->SetName("SkinSelectItem");
    // The submenu goes to position 0 and the line to position 1, which pushes the mirrored
    // commands below both.
    Items()->Insert(0, top);
    auto* line = new fw::TMenuItem(this);
    line->SetCaption(fw::cLineCaption);
    Items()->Insert(1, line);
    for (int i = 0; i < names.Count(); ++i) {
        auto* item = new fw::TMenuItem(this);
        item->SetCaption(names[i]);
        item->SetName("SkinSelectItem" + std::to_string(i));
        item->SetRadioItem(true);
        item->OnClick = fw::TNotifyEvent(this, &TsSystemMenu::SkinSelect);
        item->SetChecked(names[i] == manager->SkinName());
        // Items 20, 40 and so on start a new column; the first is excluded because 0 % 20 is also
        // 0.
        if (i != 0 && i % 20 == 0) item->SetBreak(fw::mbBreak);
        top->Add(item);
    }
}

void TsSystemMenu::UpdateItems(bool Full) {
    if (Full || ItemClose == nullptr) Generate();
    if (OwnerForm == nullptr) return;
    // Null items are accepted because Generate may have stopped before creating them.
    auto set = [](fw::TMenuItem* item, bool visible, bool enabled) {
        if (item == nullptr) return;
        item->SetVisible(visible);
        item->SetEnabled(enabled);
    };
    set(ItemRestore, VisibleRestore(), EnabledRestore());
    set(ItemMove, true, EnabledMove());
    set(ItemSize, VisibleSize(), EnabledSize());
    set(ItemMinimize, VisibleMin(), EnabledMin());
    set(ItemMaximize, VisibleMax(), EnabledMax());
    set(ItemClose, VisibleClose(), true);
}

// SendMessage returns after the form has handled the command, so callers that refresh the items
// afterwards see the new window state.
void TsSystemMenu::Send(unsigned Command) {
    if (OwnerForm != nullptr && OwnerForm->HandleAllocated())
        win::SendMessage(OwnerForm->Handle(), win::WM_SYSCOMMAND, Command, 0);
}

// Nothing follows the send, since handling the close may end the form and this menu with it.
void TsSystemMenu::CloseClick(fw::TObject*) {
    Send(win::SC_CLOSE);
}

void TsSystemMenu::MaxClick(fw::TObject*) {
    Send(win::SC_MAXIMIZE);
    UpdateItems(false);
}

// HideAnimating is set just while the form handles the command, which works because Send waits for
// it. The refresh then goes through the provider's current menu, which is tested for null.
void TsSystemMenu::MinClick(fw::TObject*) {
    provider_->HideAnimating = true;
    Send(win::SC_MINIMIZE);
    provider_->HideAnimating = false;
    if (provider_->SysMenu != nullptr) provider_->SysMenu->UpdateItems(false);
}

void TsSystemMenu::MoveClick(fw::TObject*) {
    Send(win::SC_MOVE);
}

void TsSystemMenu::RestoreClick(fw::TObject*) {
    Send(win::SC_RESTORE);
    UpdateItems(false);
}

void TsSystemMenu::SizeClick(fw::TObject*) {
    Send(win::SC_SIZE);
}

// The id that Generate stored in Tag becomes the command. It is posted, not sent, so this click
// handler finishes before the application reacts.
void TsSystemMenu::ExtClick(fw::TObject* Sender) {
    auto* item = AsItem(Sender);
    if (item != nullptr && OwnerForm != nullptr && OwnerForm->HandleAllocated())
        win::PostMessage(OwnerForm->Handle(), win::WM_SYSCOMMAND, static_cast<win::WPARAM>(item->Tag()), 0);
}

// Turns the caption back into a skin name: ampersands are dropped, and anything behind the
// internal-skin marker is cut off before the manager gets it.
void TsSystemMenu::SkinSelect(fw::TObject* Sender) {
    TsSkinManager* manager =
        provider_->SkinData() != nullptr ? provider_->SkinData()->GetSkinManager() : nullptr;
    auto* item = AsItem(Sender);
    if (manager == nullptr || item == nullptr) return;
    std::string name = WithoutAmpersands(item->Caption());
    const auto p = name.find(mvs_InternalSkin);
    if (p != std::string::npos) name = name.substr(0, p + mvs_InternalSkin.size());
    manager->SetSkinName(name);
}

}  // namespace skin
