/*
 * Builds the popup menu that stands in for a dialog's window menu and keeps its items in step with
 * the dialog. The constructor wires each command item to a click method, and these go through
 * Send, which delivers WM_SYSCOMMAND to the dialog's window. UpdateItems reads the state from the
 * dialog handler, so DlgWnd has to be set before it; while DlgWnd is null, UpdateItems and Send do
 * nothing.
 */
#include "skin/windows/dlg_system_menu.h"

#include "framework/vcl/menus.h"
#include "platform/win/winuser.h"
#include "skin/core/consts.h"
#include "skin/windows/dialog_wnd.h"

namespace skin {

namespace {
// 0x8000 is the Alt flag of a shortcut and 0x73 is VK_F4.
constexpr fw::TShortCut kAltF4 = 0x8073;
}  // namespace

TmvSystemMenu::TmvSystemMenu(fw::TComponent* AOwner) : TsCustomSysMenu(AOwner) {
    // Items appear in the order of these calls, and passing the menu as owner makes it free them.
    auto make = [this](const std::string& caption, const char* name,
                       void (TmvSystemMenu::*click)(fw::TObject*)) {
        auto* item = new fw::TMenuItem(this);
        item->SetCaption(caption);
        item->SetName(name);
        item->OnClick = fw::TNotifyEvent(this, click);
        Items()->Add(item);
        return item;
    };
    ItemRestore = make(mvs_RestoreStr, "miRestore", &TmvSystemMenu::RestoreClick);
    ItemMove = make(mvs_MoveStr, "miMove", &TmvSystemMenu::MoveClick);
    ItemSize = make(mvs_SizeStr, "miSize", &TmvSystemMenu::SizeClick);
    ItemMinimize = make(mvs_MinimizeStr, "miMinimize", &TmvSystemMenu::MinClick);
    ItemMaximize = make(mvs_MaximizeStr, "miMaximize", &TmvSystemMenu::MaxClick);
    auto* line = new fw::TMenuItem(this);
    line->SetCaption(fw::cLineCaption);
    Items()->Add(line);
    ItemClose = make(mvs_CloseStr, "miClose", &TmvSystemMenu::CloseClick);
    ItemClose->SetShortCut(kAltF4);
}

bool TmvSystemMenu::VisibleClose() const {
    return DlgWnd != nullptr && DlgWnd->VisibleClose();
}

bool TmvSystemMenu::VisibleSize() const {
    if (DlgWnd == nullptr) return false;
    const TmvBorderStyle b = DlgWnd->BorderStyle;
    return b != mvbsDialog && b != mvbsNone && b != mvbsToolWindow;
}

bool TmvSystemMenu::EnabledMove() const {
    return DlgWnd != nullptr && !win::IsZoomed(DlgWnd->WndHandle);
}

// VisibleSize does not exclude mvbsSingle, so a dialog with that border shows a disabled size
// item.
bool TmvSystemMenu::EnabledSize() const {
    return DlgWnd != nullptr && DlgWnd->BorderStyle != mvbsSingle && !win::IsIconic(DlgWnd->WndHandle);
}

// The state comes from the dialog handler, not from this menu's own overrides, several of which
// return a fixed false.
void TmvSystemMenu::UpdateItems() {
    if (DlgWnd == nullptr) return;
    auto set = [](fw::TMenuItem* item, bool visible, bool enabled) {
        item->SetVisible(visible);
        item->SetEnabled(enabled);
    };
    set(ItemRestore, DlgWnd->VisibleRestore(), DlgWnd->EnabledRestore());
    set(ItemMove, true, EnabledMove());
    set(ItemSize, VisibleSize(), EnabledSize());
    set(ItemMinimize, DlgWnd->VisibleMin(), DlgWnd->EnabledMin());
    set(ItemMaximize, DlgWnd->VisibleMax(), DlgWnd->EnabledMax());
    set(ItemClose, DlgWnd->VisibleClose(), true);
}

// SendMessage returns after the dialog has handled the command, so the click methods that call
// UpdateItems next read the new state.
void TmvSystemMenu::Send(unsigned Command) const {
    if (DlgWnd != nullptr && DlgWnd->WndHandle != nullptr)
        win::SendMessage(DlgWnd->WndHandle, win::WM_SYSCOMMAND, Command, 0);
}

void TmvSystemMenu::RestoreClick(fw::TObject*) {
    Send(win::SC_RESTORE);
    UpdateItems();
}
void TmvSystemMenu::MoveClick(fw::TObject*) {
    Send(win::SC_MOVE);
}
void TmvSystemMenu::SizeClick(fw::TObject*) {
    Send(win::SC_SIZE);
}
void TmvSystemMenu::MinClick(fw::TObject*) {
    Send(win::SC_MINIMIZE);
}
void TmvSystemMenu::MaxClick(fw::TObject*) {
    Send(win::SC_MAXIMIZE);
    UpdateItems();
}
// Nothing may follow the send: the dialog, and this menu with it, can be gone by then.
void TmvSystemMenu::CloseClick(fw::TObject*) {
    Send(win::SC_CLOSE);
}

}  // namespace skin
