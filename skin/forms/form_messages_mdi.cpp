// MDI parents and children: a child's system commands, its creation and activation, the parent's
// menu line and its Window menu.
#include "skin/forms/form_messages_impl.h"
#include "skin/forms/forms_state.h"

#include <cstdint>

#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/messages.h"
#include "platform/controls/menu.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/messages.h"
#include "skin/core/services.h"
#include "skin/core/skin_data.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/ctrl_adapter.h"
#include "skin/forms/frame_paint.h"
#include "skin/forms/mdi.h"
#include "skin/forms/menus.h"
#include "skin/forms/sb_utils.h"
#include "skin/forms/skin_provider.h"
#include "skin/forms/system_menu.h"

namespace skin {

// The items of the window list in an MDI parent's Window menu: a click brings that child to the
// front (the item's owner is the parent's provider; its Tag is the child's index with bit 0x200).
struct TChildMenuClicks : fw::TObject {
    void Click(fw::TObject* Sender) {
        auto* item =
            Sender != nullptr && Sender->Is<fw::TMenuItem>() ? static_cast<fw::TMenuItem*>(Sender) : nullptr;
        if (item == nullptr || item->Owner() == nullptr || !item->Owner()->Is<TsSkinProvider>()) return;
        fw::TCustomForm* form = static_cast<TsSkinProvider*>(item->Owner())->HostForm;
        const int index = static_cast<int>(item->Tag() & ~std::intptr_t{0x200});
        if (form != nullptr && index < form->MDIChildCount()) form->MDIChildren(index)->BringToFront();
    }
} ChildMenuClicks;

namespace {

// A menu item's own entry in a menu handle, reached through a pointer to the inherited member.
struct MenuItemAccess : fw::TMenuItem {
    using fw::TMenuItem::AppendTo;
};

// Takes the entry of the command out of the popup (the entry of an item about to be freed).
void RemoveFromPopup(win::HMENU popup, win::UINT command) {
    for (int i = win::GetMenuItemCount(popup) - 1; i >= 0; --i)
        if (win::GetMenuItemID(popup, i) == command)
            win::RemoveMenu(popup, static_cast<win::UINT>(i), win::MF_BYPOSITION);
}

}  // namespace

// The system commands of an MDI child: a maximized child shows its icon and buttons in the parent's
// menu line, so every change of its state repaints the parent.
void FormMessagesImpl::ChildCommand(win::WPARAM command) {
    TsSkinProvider* parent = FormsState().MDISkinProvider;
    bool wasMax = P.Zoomed() && command != win::SC_MAXIMIZE;
    if (wasMax && parent != nullptr) parent->SkinData()->BeginUpdate();
    const bool support = parent != nullptr && parent->MDISupport != nullptr;
    switch (command & 0xFFF0) {
        case win::SC_CLOSE:
            if (support && wasMax) UpdateMainForm(true);
            if (parent != nullptr) parent->InMenuLoop = true;
            if (!PassOn()) return;
            if (!P.HasState(fw::csDestroying) && !F->HasState(fw::csDestroying)) Hot(P, 0, false);
            // The parent may have gone with the close.
            if (FormsState().MDISkinProvider != nullptr && FormsState().MDISkinProvider == parent) {
                parent->InMenuLoop = false;
                if (parent->MDISupport != nullptr && wasMax) UpdateMainForm(true);
            }
            return;
        case win::SC_RESTORE:
            wasMax = wasMax || P.Iconic();
            if (FormsState().ChildCreatedMaximized) {
                // Consumed without effect: the parent's update begun above ends too.
                if (parent != nullptr && (parent->SkinData()->StateFlags & ssInUpdate) != 0)
                    parent->SkinData()->EndUpdate(false);
                return;
            }
            ForbidDrawing(&P, true);
            if (!PassOn()) return;
            SD()->BackgroundStale = true;
            win::SetWindowLong(F->Handle(), win::GWL_STYLE,
                               static_cast<win::LONG>(P.Style() & ~win::WS_SYSMENU));
            PermitDrawing(&P, true);
            win::RedrawWindow(F->Handle(), nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW | win::RDW_FRAME);
            if (parent != nullptr && parent->Form() != nullptr) {
                fw::TCustomForm* pf = parent->Form();
                for (int i = 0; i < pf->MDIChildCount(); ++i) {
                    fw::TCustomForm* other = pf->MDIChildren(i);
                    if (other == F || other == nullptr) continue;
                    if (other->WindowState() == fw::wsMaximized) other->SetWindowState(fw::wsNormal);
                    if (other->HandleAllocated())
                        win::RedrawWindow(
                            other->Handle(), nullptr, nullptr,
                            win::RDW_INTERNALPAINT | win::RDW_ERASE | win::RDW_UPDATENOW | win::RDW_FRAME);
                }
            }
            if (wasMax) UpdateMainForm(true);
            if (P.SysMenu != nullptr) P.SysMenu->UpdateItems(true);
            return;
        case win::SC_MINIMIZE:
            if (!PassOn()) return;
            if (wasMax) UpdateMainForm(true);
            if (P.SysMenu != nullptr) P.SysMenu->UpdateItems(true);
            SD()->BackgroundStale = true;
            UpdateMainForm(true);
            return;
        case win::SC_MAXIMIZE: {
            FormsState().MaximizedChildProvider = &P;
            // The system does not paint the maximizing: the form is painted once it is done.
            win::SetWindowLong(F->Handle(), win::GWL_STYLE,
                               static_cast<win::LONG>(P.Style() & ~win::WS_VISIBLE));
            if (!PassOn()) return;
            win::SetWindowLong(F->Handle(), win::GWL_STYLE,
                               static_cast<win::LONG>(P.Style() | win::WS_VISIBLE));
            win::RedrawWindow(F->Handle(), nullptr, nullptr,
                              win::RDW_INTERNALPAINT | win::RDW_ERASE | win::RDW_UPDATENOW | win::RDW_FRAME);
            if (support) UpdateMainForm(true);
            if (P.SysMenu != nullptr) P.SysMenu->UpdateItems(true);
            return;
        }
        case win::SC_KEYMENU:
            if (parent != nullptr) parent->SkinData()->EndUpdate(false);
            return;
        default:
            if (!PassOn()) return;
            if (parent != nullptr && FormsState().MDISkinProvider == parent)
                parent->SkinData()->EndUpdate(false);
            return;
    }
}

// After a form was shown: a maximized MDI child shows its parent's menu line again, an MDI parent
// takes in the children that came without a skin of their own, and a form on a parent takes its
// background anew.
void FormMessagesImpl::ShownWindow() {
    if (P.IsMDIChild()) {
        if (FormsState().MDISkinProvider != nullptr && F->HandleAllocated() && win::IsZoomed(F->Handle()))
            FormsState().MDISkinProvider->RepaintMenu();
    } else if (P.IsMDIParent()) {
        for (int i = 0; i < F->MDIChildCount(); ++i) {
            fw::TCustomForm* child = F->MDIChildren(i);
            if (child != nullptr && child->HandleAllocated() && !GetBoolMsg(child->Handle(), SKC_ISSKINNED))
                RequireService<TsCreationHook>().SkinAsHooked(child->Handle());
        }
    } else if (F->Parent() != nullptr) {
        SD()->StateFlags = static_cast<std::uint16_t>(SD()->StateFlags & ~0x0001u);
        SD()->BackgroundStale = true;
    }
}

void FormMessagesImpl::Create() {
    if (P.IsMDIChild()) {
        // The parent of a child gets its provider first.
        fw::TCustomForm* main = fw::Application != nullptr ? fw::Application->MainForm() : nullptr;
        if (FormsState().MDISkinProvider == nullptr && main != nullptr && main->HandleAllocated())
            RequireService<TsCreationHook>().SkinAsHooked(main->Handle());
        fw::TCustomForm* active =
            FormsState().MDISkinProvider != nullptr && FormsState().MDISkinProvider->Form() != nullptr
                ? FormsState().MDISkinProvider->Form()->ActiveMDIChild()
                : nullptr;
        FormsState().ChildCreatedMaximized = active != nullptr && active != F && active->HandleAllocated() &&
                                             win::IsZoomed(active->Handle()) != 0;
        if (!PassOn()) return;
        return;
    }
    if (!PassOn()) return;
    // The window's own menu is taken while the new window still has WS_SYSMENU, so that the
    // skinned menu can mirror it after the provider strips the style.
    win::GetSystemMenu(F->Handle(), false);
    P.PrepareForm();
}

// The menu loop repaints the menu line: a small window keeps the maximized child's buttons at its
// right end in view meanwhile.
void FormMessagesImpl::EnterMenuLoop() {
    if (!P.IsMDIParent() || P.InMenuLoop) return;
    fw::TCustomForm* active = F->ActiveMDIChild();
    if (active == nullptr || !active->HandleAllocated() || !win::IsZoomed(active->Handle())) return;
    P.InMenuLoop = true;
    if (ChildIconForm == nullptr) {
        ChildIconForm = new fw::TForm(fw::Application);
        ChildIconForm->SetTag(-98);
        ChildIconForm->SetVisible(false);
        ChildIconForm->SetName("mvMDIIcons");
        ChildIconForm->OnPaint = fw::TNotifyEvent(&P, &TsSkinProvider::MdiIcoFormPaint);
        ChildIconForm->SetBorderStyle(fw::bsNone);
    }
    win::RECT bounds{};
    win::GetWindowRect(F->Handle(), &bounds);
    const int b = SysBorderWidth(F->Handle(), P.ExBorder.get(), false);
    win::SetWindowPos(ChildIconForm->Handle(), win::HWND_TOP, bounds.right - 60 - b,
                      F->Top() + SysCaptHeight(F) + b, 60, win::GetSystemMetrics(win::SM_CYMENU) + 3,
                      win::SWP_SHOWWINDOW | win::SWP_NOACTIVATE | win::SWP_NOREDRAW);
}

void FormMessagesImpl::MDIActivate() {
    if (!PassOn()) return;
    TsSkinProvider* parent = FormsState().MDISkinProvider;
    if (P.IsMDIChild() && parent != nullptr && !parent->HasState(fw::csDestroying) &&
        parent->Form() != nullptr && !parent->Form()->HasState(fw::csDestroying)) {
        if (P.Zoomed()) {
            parent->SkinData()->BackgroundStale = true;
            if (!Send(parent->Form(), win::WM_NCPAINT)) return;
            UpdateMainForm(true);
        } else {
            parent->MenusReady = false;
            parent->MenuDirty = true;
            parent->SkinData()->BackgroundStale = true;
            parent->MenuLineCount = -1;
            if (!Send(parent->Form(), win::WM_NCPAINT)) return;
        }
    }
    FormsState().MaximizedChildProvider = &P;
}

void FormMessagesImpl::ChildActivate() {
    if (!PassOn()) return;
    P.UpdateMenu();
    if (FormsState().MDISkinProvider != nullptr && FormsState().MDISkinProvider->MDISupport != nullptr &&
        FormsState().MDISkinProvider->Form() != nullptr) {
        fw::TCustomForm* active = FormsState().MDISkinProvider->Form()->ActiveMDIChild();
        if (active != nullptr && active->HandleAllocated() && win::IsZoomed(active->Handle()))
            FormsState().MDISkinProvider->MDISupport->UpdateMDIIconItem();
    }
}

void FormMessagesImpl::InitMenuPopup() {
    const auto popup = reinterpret_cast<win::HMENU>(M.WParam);
    const bool systemMenu = ((M.LParam >> 16) & 0xFFFF) != 0;
    if (systemMenu) win::EnableMenuItem(popup, win::SC_SIZE, win::MF_BYCOMMAND | win::MF_GRAYED);
    fw::TMenuItem* windowMenu = F->WindowMenu();
    // Only the Window menu of an MDI parent is answered here; every other popup goes on, so that
    // the application's own popup handlers and dynamic submenus keep working.
    if (!P.IsMDIParent() || F->MDIChildCount() == 0 || windowMenu == nullptr || systemMenu ||
        popup != windowMenu->Handle()) {
        if (!PassOn()) return;
        return;
    }
    M.Result = 0;
    // The popup opens with the handle it was asked for: rebuilding the menu would give every item a
    // new handle and leave the opening popup without items. The menu is held from rebuilding
    // while the list changes, and the popup's handle gets the same changes.
    fw::TMenu* menu = windowMenu->GetParentMenu();
    const bool held = menu != nullptr && !menu->HasState(fw::csLoading);
    if (held) menu->SetLoadingState(true);
    const auto release = fw::OnScopeExit([&] {
        if (held) menu->SetLoadingState(false);
    });
    for (int i = windowMenu->Count() - 1; i >= 0; --i) {
        fw::TMenuItem* old = windowMenu->Items(i);
        if ((old->Tag() & 0x200) == 0) continue;
        RemoveFromPopup(popup, old->Command());
        FreeMenuItemAt(windowMenu, i);
    }
    // The system's own window list in the popup.
    for (int i = win::GetMenuItemCount(popup) - 1; i >= 0; --i) {
        const std::string text = win::GetMenuText(popup, i);
        win::MENUITEMINFO info{};
        info.cbSize = sizeof info;
        info.fMask = win::MIIM_STATE | win::MIIM_DATA | win::MIIM_FTYPE;
        const bool separator = win::GetMenuItemInfo(popup, static_cast<win::UINT>(i), true, &info) &&
                               (info.fType & win::MFT_SEPARATOR) != 0 && info.dwItemData == 0;
        if (!text.empty() || separator) win::RemoveMenu(popup, static_cast<win::UINT>(i), win::MF_BYPOSITION);
    }
    void (fw::TMenuItem::*append)(win::HMENU) = &MenuItemAccess::AppendTo;
    if (windowMenu->Count() == 0 ||
        windowMenu->Items(windowMenu->Count() - 1)->Caption() != fw::cLineCaption) {
        auto* line = new fw::TMenuItem(&P);
        line->SetCaption(fw::cLineCaption);
        windowMenu->Add(line);
        (line->*append)(popup);
    }
    fw::TCustomForm* active = F->ActiveMDIChild();
    for (int i = 0; i < F->MDIChildCount(); ++i) {
        fw::TCustomForm* child = F->MDIChildren(i);
        auto* item = new fw::TMenuItem(&P);
        item->SetCaption(child->Caption());
        item->OnClick = fw::TNotifyEvent(&ChildMenuClicks, &TChildMenuClicks::Click);
        item->SetTag(i | 0x200);
        item->SetChecked(child == active);
        windowMenu->Add(item);
        (item->*append)(popup);
    }
}

}  // namespace skin
