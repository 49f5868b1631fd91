// System commands and menus: the skinned system menu, the commands of a form that is not an MDI
// child, the form's popup and menu bar.
#include "skin/forms/form_messages_impl.h"
#include "skin/forms/forms_state.h"

#include <cstdint>

#include "framework/vcl/forms.h"
#include "framework/vcl/messages.h"
#include "platform/controls/ctltypes.h"
#include "platform/controls/menu.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/effects.h"
#include "skin/core/messages.h"
#include "skin/core/skin_data.h"
#include "skin/core/skin_options.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/mdi.h"
#include "skin/forms/menus.h"
#include "skin/forms/sb_utils.h"
#include "skin/forms/skin_provider.h"
#include "skin/forms/system_menu.h"

namespace skin {

// Shows the system menu at screen point X, Y and does nothing while the form has no window. With
// skinned popups it fills and opens SysMenu; otherwise it grays the items of the window's own menu
// by SysMenu's answers and lets the system track that. SysMenu is therefore made first, as both
// ways read it.
void TsSkinProvider::DropSysMenu(int X, int Y) {
    if (HostForm == nullptr || !HostForm->HandleAllocated()) return;
    const win::HWND wnd = HostForm->Handle();
    TsSkinOptions* manager = OptionsOf(Manager());
    if (SysMenu == nullptr) SysMenu = std::make_unique<TsSystemMenu>(this);
    if (manager != nullptr && manager->SkinnedPopups()) {
        SysMenu->UpdateItems(SysMenu->ExtraCount > 0);
        // The skin items are built anew at each opening, so a section standing at the top from
        // before has to go first, or it would be there twice.
        if (MakeSkinMenu && SysMenu->Items()->Count() > 0) {
            fw::TMenuItem* first = SysMenu->Items()->Items(0);
            if (first->Name() == "SkinSelectItem") {
                first->Clear();
                FormMessagesImpl::FreeMenuItemAt(SysMenu->Items(), 0);
                // With the first item gone, the one after it has moved up to index 0, so a
                // separator that stood at index 1 is found and freed here.
                if (SysMenu->Items()->Count() > 0 && SysMenu->Items()->Items(0)->IsLine())
                    FormMessagesImpl::FreeMenuItemAt(SysMenu->Items(), 0);
            }
            SysMenu->MakeSkinItems();
        }
        if (manager->SkinableMenus() != nullptr) manager->SkinableMenus()->HookPopupMenu(SysMenu.get(), true);
        // The menu holds the form's window handle only while Popup runs.
        SysMenu->SetWindowHandle(wnd);
        SysMenu->Popup(X, Y);
        SysMenu->SetWindowHandle(nullptr);
        return;
    }
    // The window's own menu, grayed as the skinned one would hide or disable its items.
    const win::HMENU menu = win::GetSystemMenu(wnd, false);
    if (menu == nullptr) return;
    const auto style = static_cast<win::DWORD>(win::GetWindowLong(wnd, win::GWL_STYLE));
    // With WS_VISIBLE off, the system takes the window for hidden and draws nothing of it while
    // the items change. The whole saved style is put back before the menu is tracked.
    win::SetWindowLong(wnd, win::GWL_STYLE, static_cast<win::LONG>(style & ~win::WS_VISIBLE));
    auto enable = [menu](win::UINT command, bool on) {
        win::EnableMenuItem(menu, command,
                            win::MF_BYCOMMAND | (on ? win::MF_ENABLED : win::MF_GRAYED | win::MF_DISABLED));
    };
    const TsSystemMenu& m = *SysMenu;
    enable(win::SC_RESTORE, m.VisibleRestore() && m.EnabledRestore());
    enable(win::SC_MOVE, m.EnabledMove() && !Iconic());
    // Sizing makes sense only in the normal state, so a maximized or minimized form gets this item
    // grayed whatever SysMenu says.
    enable(win::SC_SIZE, m.VisibleSize() && m.EnabledSize() && HostForm->WindowState() == fw::wsNormal);
    enable(win::SC_MINIMIZE, m.VisibleMin() && m.EnabledMin());
    enable(win::SC_MAXIMIZE, m.VisibleMax() && m.EnabledMax());
    enable(win::SC_CLOSE, m.VisibleClose());
    win::SetWindowLong(wnd, win::GWL_STYLE, static_cast<win::LONG>(style));
    // TPM_RETURNCMD makes the call return the chosen command instead of sending it; 0 means that
    // the menu was dismissed or could not be shown.
    const int chosen =
        win::TrackPopupMenu(menu, win::TPM_RETURNCMD | win::TPM_RIGHTBUTTON, X, Y, 0, wnd, nullptr);
    // Posted, not sent: the command runs from the message queue after this method has returned.
    if (chosen > 0) win::PostMessage(wnd, win::WM_SYSCOMMAND, static_cast<win::WPARAM>(chosen), 0);
}

// Works in stages: early exits for a restore, the capture for an outline drag, then one branch
// each for an MDI child, an MDI parent and other forms. Except for an MDI child, a minimize ends
// with the border window's cleanup. Each PassOn or Send may delete the provider, so a false answer
// must end the method before P or F is touched again.
void FormMessagesImpl::SysCommand() {
    const win::WPARAM command = M.WParam & 0xFFFF;
    if (!P.IsMDIChild()) {
        if (command == SC_DRAGMOVE) {
            F->Repaint();
        } else if (command == win::SC_RESTORE) {
            // The image captured for hiding is no longer wanted once the form is restored; the
            // flag goes before the form's own procedure sees the command.
            if (P.StateBits.Has(TsFormState::HideCaptured)) {
                P.StateBits.Exclude(TsFormState::HideCaptured);
                if (!PassOn()) return;
                return;
            }
            // Other forms leave here, so the SC_RESTORE steps further down are reached by the main
            // form alone, apart from MDI children.
            if (!IsMainForm(F)) {
                if (!PassOn()) return;
                return;
            }
        }
    }
    // The capture of the outline drag.
    if (P.ResizeMode == rmBorder && F->Enabled() && !FormsState().OutlineDrag.InProcess) {
        // The system uses the low four bits of the command for itself, so they are masked off: a
        // size command of 0xF002 gives 0xF000, which is SC_SIZE.
        if ((command & 0xFFF0) == win::SC_MOVE) {
            win::SetCapture(F->Handle());
            FormsState().OutlineDrag.Capture = true;
            FormsState().OutlineDrag.MoveMode = true;
        } else if ((command & 0xFFF0) == win::SC_SIZE) {
            win::SetCapture(F->Handle());
            FormsState().OutlineDrag.Direction = 0;
            FormsState().OutlineDrag.Capture = true;
            FormsState().OutlineDrag.MoveMode = false;
        }
    }
    // The outline drag replaces the system's own move or size loop for the press that started it.
    if (P.StartingOutline && ((command & 0xFFF0) == win::SC_MOVE || (command & 0xFFF0) == win::SC_SIZE))
        return;
    if (P.IsMDIChild()) {
        ChildCommand(command);
        return;
    }
    if (P.IsMDIParent()) {
        if (!PassOn()) return;
        // The provider may outlive the window, for instance when the command closed the form, so
        // the handle is checked apart from PassOn.
        if (!F->HandleAllocated()) return;
        if ((command == win::SC_MINIMIZE || command == win::SC_MAXIMIZE || command == win::SC_RESTORE) &&
            FormsState().MDISkinProvider != nullptr) {
            FormsState().MDISkinProvider->SkinData()->BackgroundStale = true;
            FormsState().MDISkinProvider->MenuLineCount = -1;
            if (!Send(FormsState().MDISkinProvider->Form(), win::WM_NCPAINT)) return;
        }
    } else {
        // Alt+Space opens the skinned menu only: the default handling would open the window's own
        // menu as well (its copy exists once the skinned menu has read it).
        const bool keyMenu = (command & 0xFFF0) == win::SC_KEYMENU && (M.LParam & 0xFFFF) == 0x20 &&
                             P.SysMenu != nullptr && P.SysMenu->VisibleClose() && HaveBorder(&P);
        // When keyMenu is true, PassOn is not called at all, and the skinned menu is opened in the
        // last branch below.
        if (!keyMenu && !PassOn()) return;
        if (!F->HandleAllocated()) return;
        if (command == win::SC_MINIMIZE) {
            if (SD()->CacheBitmap != nullptr) SD()->CacheBitmap->SetSize(0, 0);
        } else if (command == win::SC_MAXIMIZE || command == win::SC_RESTORE) {
            if (P.SysMenu != nullptr && P.SysMenu->VisibleMax()) P.HotHitCode = win::HTMAXBUTTON;
            // Hot code 0 means that no title element is hot; Hot also clears ButtonPressed, so the
            // press that gave the command ends here.
            Hot(P, 0, true);
            SD()->BackgroundStale = true;
            if (command == win::SC_RESTORE) {
                if (!HaveBorder(&P)) {
                    // A null region gives the window back its full rectangle.
                    win::SetWindowRgn(F->Handle(), nullptr, true);
                } else {
                    win::RedrawWindow(F->Handle(), nullptr, nullptr,
                                      win::RDW_INVALIDATE | win::RDW_ALLCHILDREN | win::RDW_FRAME);
                }
            }
        } else if (keyMenu) {
            const win::POINT flt = P.FormLeftTop();
            const win::RECT icon = P.IconRect();
            // The menu opens under the icon: with the form at 100, 50, a border 8 wide, a border
            // height of 30 and an icon 16 high, it lands at 108, 96.
            P.DropSysMenu(flt.x + SysBorderWidth(F->Handle(), P.ExBorder.get(), true),
                          flt.y + P.BorderHeight(true) + (icon.bottom - icon.top));
        }
    }
    if (command == win::SC_MINIMIZE && EffectActive(Mgr(), &TmvAnimEffects::Minimizing))
        P.ShowPending = false;
    // Without a minimize animation running the border window goes: no image of the form stays.
    if (command == win::SC_MINIMIZE && P.ExBorder != nullptr && P.ExBorder->BorderWindow != nullptr &&
        !P.StateBits.Has(TsFormState::Minimizing)) {
        // Updates of the border are locked while its window is destroyed, and unlocked afterwards
        // so that a later border window can be updated again.
        P.ExBorder->UpdateLocked = true;
        P.ExBorder->BorderWindow.reset();
        P.ExBorder->UpdateLocked = false;
    }
}

void FormMessagesImpl::PopupSystemMenu() {
    // The coordinates in LParam serve only when there is no Mouse object. They are read as signed
    // 16-bit values, so 0xFFF6 is -10, a point left of the primary screen.
    const win::POINT pos =
        fw::Mouse != nullptr ? fw::Mouse->CursorPos() : win::POINT{XOf(M.LParam), YOf(M.LParam)};
    P.DropSysMenu(pos.x, pos.y);
}

void FormMessagesImpl::ContextMenu() {
    // The popup is hooked before the message is passed on, because the form's own procedure may
    // open it. The current SkinnedPopups value goes along each time, so a changed option counts
    // from the next opening.
    if (F->PopupMenu() != nullptr && Mgr() != nullptr && OptionsOf(Mgr())->SkinableMenus() != nullptr)
        OptionsOf(Mgr())->SkinableMenus()->HookPopupMenu(F->PopupMenu(), OptionsOf(Mgr())->SkinnedPopups());
    static_cast<void>(PassOn());  // nothing follows
}

void FormMessagesImpl::ExitMenuLoop() {
    P.InMenuLoop = false;
    FreeChildIconForm();
    static_cast<void>(PassOn());  // nothing follows
}

void FormMessagesImpl::MenuChanged() {
    if ((F->FormState() & fw::FormStateBit(fw::fsCreating)) != 0 || !F->Visible() || InAnimation(&P)) {
        if (!PassOn()) return;
        return;
    }
    // During an update the change is only noted in StateFlags, and the message is not passed on.
    if ((SD()->StateFlags & ssInUpdate) != 0) {
        SD()->StateFlags = static_cast<std::uint16_t>(SD()->StateFlags | ssMenuChangePending);
        return;
    }
    // The marks are set before PassOn, so that a paint caused by the form's own handling already
    // finds them, and because the provider may be gone afterwards.
    P.MenuLineCount = -1;
    P.MenuDirty = true;
    SD()->BackgroundStale = true;
    static_cast<void>(PassOn());  // nothing follows
}

void FormMessagesImpl::MeasureItem() {
    auto* mis = reinterpret_cast<win::MEASUREITEMSTRUCT*>(M.LParam);
    if (mis != nullptr && mis->CtlType == win::ODT_MENU && P.MenuBarSkinnable() && Mgr() != nullptr &&
        OptionsOf(Mgr())->SkinableMenus() != nullptr && F->Menu() != nullptr) {
        // The id is looked up in the form's own menu, submenus included; an item found is prepared
        // before the form's procedure measures it, and an unknown id is simply passed on.
        if (fw::TMenuItem* item = F->Menu()->FindItem(mis->itemID, true))
            OptionsOf(Mgr())->SkinableMenus()->InitItem(item, true);
    }
    static_cast<void>(PassOn());  // nothing follows
}

// A code without a case of its own is swallowed: it is not passed on and Result stays as it came.
void FormMessagesImpl::FormCommand() {
    switch (M.WParam) {
        case 1:
            // Closing may free the form and this provider with it, so nothing may use P or F after
            // this call.
            F->Close();
            break;
        case 3:
            if (!PassOn()) return;
            break;
        case 4:
            M.Result = 1;
            break;
        default:
            break;
    }
}

}  // namespace skin
