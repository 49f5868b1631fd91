// The router of a skinned form's messages: each message its provider answers goes to one named
// handler of FormMessagesImpl; the handlers live in files by family (non-client mouse, sizing,
// painting, activation, commands and menus, MDI). Creation and the children's notices are here.
#include "skin/forms/form_messages.h"
#include "skin/core/core_state.h"
#include "skin/forms/forms_state.h"

#include "framework/rtl/free_watch.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/typinfo.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/messages.h"
#include "platform/controls/ctltypes.h"
#include "platform/controls/menu.h"
#include "platform/controls/tabctrl.h"
#include "platform/win/winuser.h"
#include "skin/core/consts.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/ctrl_adapter.h"
#include "skin/forms/form_messages_impl.h"
#include "skin/forms/menus.h"
#include "skin/forms/sb_utils.h"
#include "skin/forms/skin_provider.h"
#include "skin/forms/system_menu.h"

namespace skin {

// Every skinned control below Control recomputes its skin state.
void SkinStateToTree(fw::TWinControl* Control) {
    fw::TMessage m;
    m.Msg = SM_MORVANTCMD;
    m.WParam = MakeSkinCommand(SKC_SKINSTATE);
    m.LParam = 1;
    MorvantBroadCast(Control, m);
}

bool FormMessagesImpl::Run() {
    switch (M.Msg) {
        // ---- painting, sizing and placement ----
        case win::WM_PRINTCLIENT:
            return true;
        case win::WM_PRINT:
            Print();
            return true;
        case win::WM_SETREDRAW:
            SetRedraw();
            return true;
        case win::WM_MOVE:
            Move();
            return true;
        case win::WM_SIZE:
            Size();
            return true;
        case win::WM_WINDOWPOSCHANGING:
            WindowPosChanging();
            return true;
        case win::WM_GETMINMAXINFO:
            GetMinMaxInfo();
            return true;

        // ---- caption mouse ----
        case win::WM_NCLBUTTONDOWN:
            NCLButtonDown();
            return true;
        case win::WM_NCLBUTTONUP:
        case win::WM_LBUTTONUP:
            NCLButtonUp();
            return true;
        case win::WM_NCLBUTTONDBLCLK:
            NCLButtonDblClk();
            return true;
        case win::WM_NCRBUTTONDOWN:
            NCRButtonDown();
            return true;
        case win::WM_NCRBUTTONUP:
            NCRButtonUp();
            return true;
        case win::WM_MOUSEMOVE:
            MouseMove();
            return true;
        case win::WM_MOUSELEAVE:
        case fw::CM_MOUSELEAVE:
            MouseLeave();
            return true;

        // ---- commands and menus ----
        case win::WM_SYSCOMMAND:
            SysCommand();
            return true;
        case win::WM_POPUPSYSTEMMENU:
            PopupSystemMenu();
            return true;
        case win::WM_INITMENUPOPUP:
            InitMenuPopup();
            return true;
        case win::WM_CONTEXTMENU:
            ContextMenu();
            return true;
        case win::WM_ENTERMENULOOP:
            EnterMenuLoop();
            static_cast<void>(PassOn());  // nothing follows
            return true;
        case win::WM_EXITMENULOOP:
            ExitMenuLoop();
            return true;
        case win::WM_ENTERIDLE:
            M.Result = 0;
            return true;
        case fw::CM_MENUCHANGED:
            MenuChanged();
            return true;
        case win::WM_CREATE:
            Create();
            return true;
        case win::WM_NCCREATE:
            NCCreate();
            return true;

        // ---- activation, showing and the rest ----
        case win::WM_ACTIVATE:
            Activate();
            return true;
        case win::WM_NCACTIVATE:
            NCActivate();
            return true;
        case fw::CM_ENABLEDCHANGED:
            EnabledChanged();
            return true;
        case win::WM_SETTEXT:
            SetText();
            return true;
        case win::WM_SETICON:
            SetIcon();
            return true;
        case win::WM_SETTINGCHANGE:
            SettingChange();
            return true;
        case win::WM_QUERYENDSESSION:
            QueryEndSession();
            return true;
        case win::WM_DWMSENDICONICTHUMBNAIL:
            IconicThumbnail();
            return true;
        case win::WM_DWMSENDICONICLIVEPREVIEWBITMAP:
            IconicLivePreview();
            return true;
        case 0xA400:
            FormCommand();
            return true;
        case 0xB04C:
            M.Result = 0;
            return true;
        // 0xBC4D goes on: a form that manages its own window region answers it (the frame keeps
        // that region until its first paint); any other form answers 0 by default.
        case win::WM_SHOWWINDOW:
            ShowWindow();
            return true;
        case fw::CM_SHOWINGCHANGED:
            ShowingChanged();
            return true;
        case fw::CM_VISIBLECHANGED:
            VisibleChanged();
            return true;
        case win::WM_CLOSE:
            Close();
            return true;
        case win::WM_SYSCOLORCHANGE:
            SysColorChange();
            return true;
        case win::WM_COPYDATA:
            CopyData();
            return true;
        case win::WM_WINDOWPOSCHANGED:
            WindowPosChanged();
            return true;
        case win::WM_MEASUREITEM:
            MeasureItem();
            return true;
        case win::WM_CHILDACTIVATE:
            ChildActivate();
            return true;
        case win::WM_MDIACTIVATE:
        case win::WM_MDIDESTROY:
            MDIActivate();
            return true;
        case win::WM_PARENTNOTIFY:
            ParentNotify();
            return true;
        case win::WM_NOTIFY:
            Notify();
            return true;
        case fw::CM_CONTROLLISTCHANGE:
            ControlListChange();
            return true;
        case fw::CM_MOUSEENTER:
            MouseEnter();
            return true;
        case fw::CM_FLOAT:
            Float();
            return true;
        default:
            return false;
    }
}

void FormMessagesImpl::NCCreate() {
    if (!PassOn()) return;
    if (!P.IsMDIChild()) {
        // The window's own menu is taken while the new window still has WS_SYSMENU, so that
        // the skinned menu can mirror it after the provider strips the style.
        win::GetSystemMenu(F->Handle(), false);
        P.PrepareForm();
    }
}

void FormMessagesImpl::CopyData() {
    if (!PassOn()) return;
    if (M.Result == 0 && F->Handle() == CoreState().mvPreviewHandle && !CoreState().mvSkinPreviewUpdating) {
        CoreState().mvSkinPreviewUpdating = true;
        if (M.LParam != 0) ReceiveData(M, Mgr());
        CoreState().mvSkinPreviewUpdating = false;
    }
}

void FormMessagesImpl::ParentNotify() {
    if (P.HasState(fw::csLoading) || F->HasState(fw::csLoading) ||
        ((M.WParam & 0xFFFF) != win::WM_CREATE && (M.WParam & 0xFFFF) != win::WM_DESTROY)) {
        if (!PassOn()) return;
        return;
    }
    if (!PassOn()) return;
    if ((M.WParam & 0xFFFF) == win::WM_CREATE && P.HoldingNewWindows) {
        P.NewWindowsOwed = true;
        return;
    }
    MeetNewWindows((M.WParam & 0xFFFF) == win::WM_CREATE);
}

void FormMessagesImpl::MeetNewWindows(bool Created) {
    // A window made below the form after it was skinned (a new control, or one whose
    // window was re-created) is attached to the adapter like the ones there before.
    if (Created && P.CtrlAdapter != nullptr) P.CtrlAdapter->AddAllItems(nullptr);
    SkinStateToTree(F);
    if (P.DrawNonClientArea()) UpdateScrolls(P.ScrollHandler.get(), true);
}

void FormMessagesImpl::Notify() {
    // The notice raises the control's handlers (a page change), which may free the form and the
    // provider with it.
    const fw::TFreeWatch watch(&P);
    if (!PassOn()) return;
    if (watch.Freed()) return;
    // Controls on a tab page shown for the first time get their windows only now.
    const auto* hdr = reinterpret_cast<const win::NMHDR*>(M.LParam);
    if (hdr != nullptr && hdr->code == static_cast<win::UINT>(win::TCN_SELCHANGE) && P.CtrlAdapter != nullptr)
        P.CtrlAdapter->AddAllItems(nullptr);
}

void FormMessagesImpl::ControlListChange() {
    if (!PassOn()) return;
    if (M.WParam == 0) return;
    auto* control = reinterpret_cast<fw::TControl*>(M.WParam);
    // OnSkinItem may free the control.
    const fw::TFreeWatch watch(control);
    if (control->Is<fw::TWinControl>()) {
        auto* wc = static_cast<fw::TWinControl*>(control);
        if (P.CtrlAdapter != nullptr) P.CtrlAdapter->AddNewItem(wc);
        if (watch.Freed()) return;
        SkinStateToTree(wc);
    }
    control->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_SKINSTATE), 1);
}

void FormMessagesImpl::Float() {
    if (!PassOn()) return;
    P.FreeScrollHandler();
    if (!Send(F, SM_MORVANTCMD, MakeSkinCommand(SKC_REFRESH), reinterpret_cast<win::LPARAM>(Mgr()))) return;
}

namespace {

// The wheel handler of a windowed control, reached through a pointer to the inherited member.
struct WheelAccess : fw::TWinControl {
    using fw::TWinControl::DoMouseWheel;
};

}  // namespace

void FormMessages::MouseWheel(TsSkinProvider& P, fw::TMessage& Message) {
    if (P.RoutingWheel || Message.Result != 0 || P.HostForm == nullptr) return;
    P.RoutingWheel = true;
    // The box's handler may free the form, and the provider with it.
    const fw::TFreeWatch watch(&P);
    auto done = fw::OnScopeExit([&P, &watch] {
        if (!watch.Freed()) P.RoutingWheel = false;
    });
    win::POINT pos{};
    mvMousePos(pos);
    // The skinned scroll box under the mouse, looked for through the windowed controls there.
    fw::TWinControl* box = nullptr;
    for (fw::TWinControl* c = P.HostForm; c != nullptr && box == nullptr;) {
        fw::TControl* child = c->ControlAtPos(c->ScreenToClient(pos), false, true);
        if (child == nullptr || !child->Is<fw::TWinControl>()) break;
        c = static_cast<fw::TWinControl*>(child);
        if (c->InheritsFrom(std::string("TsScrollBox"))) box = c;
    }
    if (box == nullptr || !fw::IsPublishedProp(box, "AutoMouseWheel") ||
        fw::GetOrdProp(box, "AutoMouseWheel") == 0)
        return;
    const fw::TCMMouseWheel wheel(Message);
    const bool scrolled = (box->*(&WheelAccess::DoMouseWheel))(fw::KeysToShiftState(wheel.Keys()),
                                                               wheel.WheelDelta(), wheel.Pos());
    Message.Result = (scrolled ? 1 : 0) & 0x7F;
}

bool FormMessages::Handle(TsSkinProvider& P, fw::TMessage& Message) {
    if (P.HostForm == nullptr || !P.HostForm->HandleAllocated()) return false;
    FormMessagesImpl impl{P, Message, P.HostForm};
    return impl.Run();
}

void FormMessages::HitTested(TsSkinProvider& P, win::LRESULT Code) {
    if (P.ResizeMode == rmBorder && FormsState().OutlineDrag.Direction == 0 && P.HostForm->Enabled() &&
        FormMessagesImpl::IsSizing(Code))
        FormsState().OutlineDrag.Direction = static_cast<int>(Code);
}

}  // namespace skin
