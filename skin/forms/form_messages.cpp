#include "skin/forms/form_messages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "framework/rtl/scope_guard.h"
#include "framework/rtl/typinfo.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/messages.h"
#include "platform/controls/ctltypes.h"
#include "platform/controls/menu.h"
#include "platform/controls/tabctrl.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/clock.h"
#include "platform/win/winuser.h"
#include "skin/core/colour_maths.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/effects.h"
#include "skin/core/hooks.h"
#include "skin/core/messages.h"
#include "skin/core/skin_data.h"
#include "skin/core/skin_manager.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/ctrl_adapter.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/form_anim.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/frame_paint.h"
#include "skin/forms/mdi.h"
#include "skin/forms/menus.h"
#include "skin/forms/sb_utils.h"
#include "skin/forms/skin_provider.h"
#include "skin/forms/system_menu.h"

namespace skin {

void SnapEdge(int& Value, int Edge, int Size, int Buffer) {
    if (std::abs(Value + Size - Edge) < Buffer) Value = Edge - Size;
}

bool DoLayered(win::HWND Wnd, bool Layered) {
    const auto ex = static_cast<win::DWORD>(win::GetWindowLong(Wnd, win::GWL_EXSTYLE));
    if (Layered) {
        if ((ex & win::WS_EX_LAYERED) != 0) return false;
        win::SetWindowLong(Wnd, win::GWL_EXSTYLE, static_cast<win::LONG>(ex | win::WS_EX_LAYERED));
        win::SetLayeredWindowAttributes(Wnd, 0x1FFFFFFF, 1, win::LWA_ALPHA);
        return true;
    }
    const auto style = static_cast<win::DWORD>(win::GetWindowLong(Wnd, win::GWL_STYLE));
    win::SetWindowLong(Wnd, win::GWL_STYLE, static_cast<win::LONG>(style & ~win::WS_VISIBLE));
    win::SetWindowLong(Wnd, win::GWL_EXSTYLE, static_cast<win::LONG>(ex & ~win::WS_EX_LAYERED));
    return false;
}

namespace {

constexpr int HTSIZEFIRST = win::HTLEFT;
constexpr int HTSIZELAST = win::HTBOTTOMRIGHT;

short XOf(win::LPARAM l) {
    return static_cast<short>(l & 0xFFFF);
}
short YOf(win::LPARAM l) {
    return static_cast<short>((l >> 16) & 0xFFFF);
}

// Set while the press on an edge or the caption sends the command that starts an outline drag.
bool StartingOutline = false;

bool IsSizing(win::LRESULT code) {
    return code >= HTSIZEFIRST && code <= HTSIZELAST;
}

void Send(fw::TCustomForm* form, win::UINT msg, win::WPARAM w = 0, win::LPARAM l = 0) {
    if (form != nullptr && form->HandleAllocated()) win::SendMessage(form->Handle(), msg, w, l);
}

// The hot element changes: a press ends with it.
void Hot(TsSkinProvider& P, int code, bool repaint = true) {
    P.SetHotHT(code, repaint);
    P.ButtonPressed = false;
}

bool IsMainForm(const fw::TCustomForm* form) {
    return fw::Application != nullptr &&
           static_cast<const fw::TCustomForm*>(fw::Application->MainForm()) == form;
}

// The animation setting of the manager, or null.
template <class T>
bool EffectActive(TsSkinManager* m, const std::unique_ptr<T>(TmvAnimEffects::*field)) {
    return m != nullptr && m->AnimEffects() != nullptr && (m->AnimEffects()->*field) != nullptr &&
           (m->AnimEffects()->*field)->Active;
}

}  // namespace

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

// Every skinned control below Control recomputes its skin state.
void SkinStateToTree(fw::TWinControl* Control) {
    fw::TMessage m;
    m.Msg = SM_MORVANTCMD;
    m.WParam = MakeSkinCommand(SKC_SKINSTATE);
    m.LParam = 1;
    MorvantBroadCast(Control, m);
}

// ---- System menu ------------------------------------------------------------------------------

void TsSkinProvider::DropSysMenu(int X, int Y) {
    if (HostForm == nullptr || !HostForm->HandleAllocated()) return;
    const win::HWND wnd = HostForm->Handle();
    TsSkinManager* manager = Manager();
    if (SysMenu == nullptr) SysMenu = std::make_unique<TsSystemMenu>(this);
    if (manager != nullptr && manager->SkinnedPopups()) {
        SysMenu->UpdateItems(SysMenu->ExtraCount > 0);
        if (MakeSkinMenu && SysMenu->Items()->Count() > 0) {
            fw::TMenuItem* first = SysMenu->Items()->Items(0);
            if (first->Name() == "SkinSelectItem") {
                first->Clear();
                SysMenu->Items()->Delete(0);
                delete first;
                if (SysMenu->Items()->Count() > 0 && SysMenu->Items()->Items(0)->IsLine()) {
                    fw::TMenuItem* line = SysMenu->Items()->Items(0);
                    SysMenu->Items()->Delete(0);
                    delete line;
                }
            }
            SysMenu->MakeSkinItems();
        }
        if (manager->SkinableMenus() != nullptr) manager->SkinableMenus()->HookPopupMenu(SysMenu.get(), true);
        SysMenu->SetWindowHandle(wnd);
        SysMenu->Popup(X, Y);
        SysMenu->SetWindowHandle(nullptr);
        return;
    }
    // The window's own menu, grayed as the skinned one would hide or disable its items.
    const win::HMENU menu = win::GetSystemMenu(wnd, false);
    if (menu == nullptr) return;
    const auto style = static_cast<win::DWORD>(win::GetWindowLong(wnd, win::GWL_STYLE));
    win::SetWindowLong(wnd, win::GWL_STYLE, static_cast<win::LONG>(style & ~win::WS_VISIBLE));
    auto enable = [menu](win::UINT command, bool on) {
        win::EnableMenuItem(menu, command,
                            win::MF_BYCOMMAND | (on ? win::MF_ENABLED : win::MF_GRAYED | win::MF_DISABLED));
    };
    const TsSystemMenu& m = *SysMenu;
    enable(win::SC_RESTORE, m.VisibleRestore() && m.EnabledRestore());
    enable(win::SC_MOVE, m.EnabledMove() && !Iconic());
    enable(win::SC_SIZE, m.VisibleSize() && m.EnabledSize() && HostForm->WindowState() == fw::wsNormal);
    enable(win::SC_MINIMIZE, m.VisibleMin() && m.EnabledMin());
    enable(win::SC_MAXIMIZE, m.VisibleMax() && m.EnabledMax());
    enable(win::SC_CLOSE, m.VisibleClose());
    win::SetWindowLong(wnd, win::GWL_STYLE, static_cast<win::LONG>(style));
    const int chosen =
        win::TrackPopupMenu(menu, win::TPM_RETURNCMD | win::TPM_RIGHTBUTTON, X, Y, 0, wnd, nullptr);
    if (chosen > 0) win::PostMessage(wnd, win::WM_SYSCOMMAND, static_cast<win::WPARAM>(chosen), 0);
}

// ---- Outline drag -----------------------------------------------------------------------------

void TsSkinProvider::StartMove(int X, int Y) {
    if (ResizeMode != rmBorder || HostForm == nullptr || !HostForm->Enabled()) return;
    TOutlineDrag& d = FormsState().OutlineDrag;
    d.InProcess = true;
    d.DeskWnd = win::GetDesktopWindow();
    d.DC = win::GetWindowDC(d.DeskWnd);
    d.SavedDC = d.DC != nullptr ? win::SaveDC(d.DC) : 0;
    d.Top = HostForm->Top();
    d.Left = HostForm->Left();
    if (d.DC != nullptr) win::SetROP2(d.DC, win::R2_NOT);
    if (d.MoveMode) {
        d.X = X;
        d.Y = Y;
    } else {
        d.MinHeight = HostForm->Constraints()->MinHeight();
        d.MinWidth = HostForm->Constraints()->MinWidth();
        d.Bottom = HostForm->Top() + HostForm->Height();
        d.Right = HostForm->Left() + HostForm->Width();
    }
    DrawFormBorder(FormsState().OutlineDrag.Left, FormsState().OutlineDrag.Top);
}

void TsSkinProvider::StopMove(int, int) {
    if (ResizeMode != rmBorder) return;
    TOutlineDrag& d = FormsState().OutlineDrag;
    win::ReleaseCapture();
    d.InProcess = false;
    DrawFormBorder(FormsState().OutlineDrag.Left, FormsState().OutlineDrag.Top);
    if (d.DC != nullptr) {
        win::RestoreDC(d.DC, d.SavedDC);
        win::ReleaseDC(d.DeskWnd, d.DC);
        d.DC = nullptr;
    }
    if (HostForm == nullptr || !HostForm->HandleAllocated()) return;
    if (d.MoveMode) {
        win::MoveWindow(HostForm->Handle(), d.Left, d.Top, HostForm->Width(), HostForm->Height(), true);
    } else {
        if (!d.Capture)
            win::MoveWindow(HostForm->Handle(), d.Left, d.Top, d.Right - d.Left, d.Bottom - d.Top, true);
        d.Capture = false;
    }
}

// ---- Message handlers ---------------------------------------------------------------------------

struct FormMessagesImpl {
    TsSkinProvider& P;
    fw::TMessage& M;
    fw::TCustomForm* F;

    void PassOn() { P.CallSaved(M); }
    TsCommonData* SD() const { return P.SkinData(); }
    TsSkinManager* Mgr() const { return P.Manager(); }
    bool Showing() const { return F->Showing(); }
    bool Composition() const { return P.CompositionOn; }

    bool Run();
    // One handler per message the router does not answer in a line.
    void SetRedraw();
    void Move();
    void NCRButtonDown();
    void MouseLeave();
    void PopupSystemMenu();
    void ContextMenu();
    void ExitMenuLoop();
    void NCCreate();
    void Activate();
    void EnabledChanged();
    void SetIcon();
    void SettingChange();
    void IconicThumbnail();
    void IconicLivePreview();
    void FormCommand();
    void ShowWindow();
    void VisibleChanged();
    void Close();
    void SysColorChange();
    void CopyData();
    void WindowPosChanged();
    void MeasureItem();
    void ChildActivate();
    void ParentNotify();
    void Notify();
    void ControlListChange();
    void MouseEnter();
    void Float();
    // Painting, sizing and placement.
    void WindowPosChanging();
    void ShrinkBorderFirst(const win::WINDOWPOS& wp);
    void GetMinMaxInfo();
    void Size();
    void Print();
    // Caption mouse.
    int BorderHitCode();
    void NCLButtonDown();
    void NCLButtonUp();
    void NCLButtonDblClk();
    void NCRButtonUp();
    void MouseMove();
    void DropAtIcon(bool checkSkin);
    // Commands and menus.
    void SysCommand();
    void ChildCommand(win::WPARAM command);
    void InitMenuPopup();
    void MenuChanged();
    void SetChildrenRedraw(bool on);
    bool HideAnimationWanted();
    void CaptureForHide();
    bool HideAnimated();
    // MDI children.
    void Create();
    void ShownWindow();
    void MDIActivate();
    void EnterMenuLoop();
    // Activation and the rest.
    void NCActivate();
    void SetText();
    void QueryEndSession();
    void ShowingChanged();
    void DropMinimizeTimer();
};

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
            PassOn();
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

void FormMessagesImpl::SetRedraw() {
    if (M.WParam == 1) {
        P.RedrawLocks = std::max(0, P.RedrawLocks - 1);
    } else {
        ++P.RedrawLocks;
    }
    PassOn();
}

void FormMessagesImpl::Move() {
    P.KillAnimations();
    PassOn();
}

void FormMessagesImpl::NCRButtonDown() {
    if (M.WParam != win::HTCAPTION && M.WParam != win::HTSYSMENU) PassOn();
}

void FormMessagesImpl::MouseLeave() {
    Hot(P, 0, true);
    PassOn();
}

void FormMessagesImpl::PopupSystemMenu() {
    const win::POINT pos =
        fw::Mouse != nullptr ? fw::Mouse->CursorPos() : win::POINT{XOf(M.LParam), YOf(M.LParam)};
    P.DropSysMenu(pos.x, pos.y);
}

void FormMessagesImpl::ContextMenu() {
    if (F->PopupMenu() != nullptr && Mgr() != nullptr && Mgr()->SkinableMenus() != nullptr)
        Mgr()->SkinableMenus()->HookPopupMenu(F->PopupMenu(), Mgr()->SkinnedPopups());
    PassOn();
}

void FormMessagesImpl::ExitMenuLoop() {
    P.InMenuLoop = false;
    FreeChildIconForm();
    PassOn();
}

void FormMessagesImpl::NCCreate() {
    PassOn();
    if (!P.IsMDIChild()) {
        // The window's own menu is taken while the new window still has WS_SYSMENU, so that
        // the skinned menu can mirror it after the provider strips the style.
        win::GetSystemMenu(F->Handle(), false);
        P.PrepareForm();
    }
}

void FormMessagesImpl::Activate() {
    PassOn();
    if (!Showing()) return;
    if (P.ScrollHandler == nullptr && P.DrawNonClientArea()) P.UpdateScrollHandler();
    if ((F->ControlState() & fw::csCreating) != 0) return;
    P.MenuLineCount = -1;
    if ((M.WParam & 0xFFFF) == win::WA_ACTIVE) {
        if (Mgr() != nullptr && !Mgr()->HasState(fw::csDesigning)) P.InitMenuItems(SD()->Skinned());
        if (P.SysMenu != nullptr) P.SysMenu->UpdateItems(false);
        if (F->BorderStyle() == fw::bsNone) SetParentUpdated(F);
    }
}

void FormMessagesImpl::EnabledChanged() {
    PassOn();
    if (P.DrawNonClientArea()) {
        SD()->BackgroundStale = true;
        Send(F, win::WM_NCPAINT);
    }
}

void FormMessagesImpl::SetIcon() {
    if (!P.HasState(fw::csLoading) && M.LParam != 0 && !CoreState().InAnimationProcess && Showing()) {
        if (!Composition()) Send(F, win::WM_SETREDRAW, 0);
        PassOn();
        if (!Composition()) Send(F, win::WM_SETREDRAW, 1);
        UpdateSkinCaption(&P);
    } else {
        PassOn();
    }
}

void FormMessagesImpl::SettingChange() {
    SD()->BackgroundStale = true;
    // The work area moved: a minimize picture flies to the taskbar's new place.
    if (M.WParam == 47) {
        if (auto* t = dynamic_cast<TmvMinTimer*>(P.AnimTimer.get())) {
            t->UpdateDstRect();
            t->NowLeft = t->TargetRect.left;
            t->NowTop = t->TargetRect.top;
            t->NowRight = t->TargetRect.right;
            t->NowBottom = t->TargetRect.bottom;
        }
    }
    PassOn();
}

void FormMessagesImpl::IconicThumbnail() {
    const int w = static_cast<int>((M.LParam >> 16) & 0xFFFF), h = static_cast<int>(M.LParam & 0xFFFF);
    if (CoreState().mv_ChangeThumbPreviews && w != 0 && h != 0) SetThumbIcon(F->Handle(), &P, w, h);
}

void FormMessagesImpl::IconicLivePreview() {
    if (CoreState().mv_ChangeThumbPreviews) SetPreviewBmp(F->Handle(), &P);
}

void FormMessagesImpl::FormCommand() {
    switch (M.WParam) {
        case 1:
            F->Close();
            break;
        case 3:
            PassOn();
            break;
        case 4:
            M.Result = 1;
            break;
        default:
            break;
    }
}

void FormMessagesImpl::ShowWindow() {
    if (!P.IsMDIChild()) {
        if (M.WParam == 1) {
            if (P.ExBorder != nullptr) P.ExBorder->UpdateLocked = false;
            P.StateBits.Clear();
            if (Composition() && !CoreState().InAnimationProcess &&
                (win::GetWindowLong(F->Handle(), win::GWL_EXSTYLE) & win::WS_EX_LAYERED) == 0)
                win::RedrawWindow(F->Handle(), nullptr, nullptr,
                                  win::RDW_INVALIDATE | win::RDW_ALLCHILDREN | win::RDW_FRAME);
        }
        if (M.LParam == win::SW_PARENTOPENING && EffectActive(Mgr(), &TmvAnimEffects::Minimizing) &&
            IsMainForm(F)) {
            PassOn();
            return;
        }
    }
    PassOn();
    if (M.WParam == 1) ShownWindow();
}

void FormMessagesImpl::VisibleChanged() {
    PassOn();
    if (M.WParam == 0) {
        // The emptied image is made anew before it is shown again.
        if (SD()->CacheBitmap != nullptr && !P.FormDestroying()) {
            SD()->CacheBitmap->SetSize(0, 0);
            SD()->BackgroundStale = true;
        }
        P.KillAnimations();
    } else if (F->Parent() != nullptr) {
        SetParentUpdated(F);
    }
}

void FormMessagesImpl::Close() {
    if (HideAnimationWanted() && !P.StateBits.Has(TsFormState::HideCaptured)) CaptureForHide();
    PassOn();
    P.StateBits.Exclude(TsFormState::HideCaptured);
}

void FormMessagesImpl::SysColorChange() {
    PassOn();
    P.UpdateMenu();
}

void FormMessagesImpl::CopyData() {
    PassOn();
    if (M.Result == 0 && F->Handle() == CoreState().mvPreviewHandle && !CoreState().mvSkinPreviewUpdating) {
        CoreState().mvSkinPreviewUpdating = true;
        if (M.LParam != 0) ReceiveData(M, Mgr());
        CoreState().mvSkinPreviewUpdating = false;
    }
}

void FormMessagesImpl::WindowPosChanged() {
    if (HideAnimated()) return;
    PassOn();
    if (Mgr() != nullptr && P.DrawNonClientArea()) {
        const TsSkinData* g = Mgr()->SkinGlobals();
        const int limit = g != nullptr ? (g->MaxHeight != 0 ? g->MaxHeight : g->TitleHeight) : 0;
        P.SysCaptionTaller = P.ExBorder != nullptr && P.Zoomed() && SysCaptHeight(F) + 4 > limit;
    }
}

void FormMessagesImpl::MeasureItem() {
    auto* mis = reinterpret_cast<win::MEASUREITEMSTRUCT*>(M.LParam);
    if (mis != nullptr && mis->CtlType == win::ODT_MENU && P.MenuBarSkinnable() && Mgr() != nullptr &&
        Mgr()->SkinableMenus() != nullptr && F->Menu() != nullptr) {
        if (fw::TMenuItem* item = F->Menu()->FindItem(mis->itemID, true))
            Mgr()->SkinableMenus()->InitItem(item, true);
    }
    PassOn();
}

void FormMessagesImpl::ChildActivate() {
    PassOn();
    P.UpdateMenu();
    if (FormsState().MDISkinProvider != nullptr && FormsState().MDISkinProvider->MDISupport != nullptr &&
        FormsState().MDISkinProvider->Form() != nullptr) {
        fw::TCustomForm* active = FormsState().MDISkinProvider->Form()->ActiveMDIChild();
        if (active != nullptr && active->HandleAllocated() && win::IsZoomed(active->Handle()))
            FormsState().MDISkinProvider->MDISupport->UpdateMDIIconItem();
    }
}

void FormMessagesImpl::ParentNotify() {
    if (P.HasState(fw::csLoading) || F->HasState(fw::csLoading) ||
        ((M.WParam & 0xFFFF) != win::WM_CREATE && (M.WParam & 0xFFFF) != win::WM_DESTROY)) {
        PassOn();
        return;
    }
    PassOn();
    // A window made below the form after it was skinned (a new control, or one whose
    // window was re-created) is attached to the adapter like the ones there before.
    if ((M.WParam & 0xFFFF) == win::WM_CREATE && P.CtrlAdapter != nullptr)
        P.CtrlAdapter->AddAllItems(nullptr);
    SkinStateToTree(F);
    if (P.DrawNonClientArea()) UpdateScrolls(P.ScrollHandler.get(), true);
}

void FormMessagesImpl::Notify() {
    PassOn();
    // Controls on a tab page shown for the first time get their windows only now.
    const auto* hdr = reinterpret_cast<const win::NMHDR*>(M.LParam);
    if (hdr != nullptr && hdr->code == static_cast<win::UINT>(win::TCN_SELCHANGE) && P.CtrlAdapter != nullptr)
        P.CtrlAdapter->AddAllItems(nullptr);
}

void FormMessagesImpl::ControlListChange() {
    PassOn();
    if (M.WParam == 0) return;
    auto* control = reinterpret_cast<fw::TControl*>(M.WParam);
    if (control->Is<fw::TWinControl>()) {
        auto* wc = static_cast<fw::TWinControl*>(control);
        if (P.CtrlAdapter != nullptr) P.CtrlAdapter->AddNewItem(wc);
        SkinStateToTree(wc);
    }
    control->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_SKINSTATE), 1);
}

void FormMessagesImpl::MouseEnter() {
    PassOn();
    for (int i = 0; i < F->ControlCount(); ++i) {
        fw::TControl* c = F->Controls(i);
        if (c == reinterpret_cast<fw::TControl*>(M.LParam) || Hooks().SpeedButtonHovered == nullptr) continue;
        if (Hooks().SpeedButtonHovered(c)) c->Perform(fw::CM_MOUSELEAVE, 0, 0);
    }
}

void FormMessagesImpl::Float() {
    PassOn();
    P.FreeScrollHandler();
    Send(F, SM_MORVANTCMD, MakeSkinCommand(SKC_REFRESH), reinterpret_cast<win::LPARAM>(Mgr()));
}

bool FormMessagesImpl::HideAnimationWanted() {
    TmvAnimEffects* fx = Mgr() != nullptr ? Mgr()->AnimEffects() : nullptr;
    return fx != nullptr && fx->FormHide->Active && fx->FormHide->Time >= kAnimStep &&
           P.DrawNonClientArea() && SD()->CacheBitmap != nullptr && mvLayered();
}

// The form's whole image goes into its cache for the hide animation; with extended borders the
// border window shows it at once, without a client hole, above everything.
void FormMessagesImpl::CaptureForHide() {
    P.StateBits.Include(TsFormState::HideCaptured);
    PaintFormTo(SD()->CacheBitmap.get(), &P);
    if (P.ExBorder != nullptr && P.ExBorder->BorderWindow != nullptr) {
        const win::HWND bw = P.ExBorder->BorderWindow->Handle();
        P.ExBorder->UpdateLocked = true;
        win::SetWindowRgn(bw, P.ExBorder->MakeRgn(), win::FALSE);
        SetFormBlendValue(bw, SD()->CacheBitmap.get(), 255, nullptr);
        win::SetWindowPos(bw, win::HWND_TOP, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOREDRAW | win::SWP_NOACTIVATE |
                              win::SWP_NOOWNERZORDER | win::SWP_NOSENDCHANGING | win::SWP_SHOWWINDOW);
    }
}

// A form being hidden: its image fades in a window of its own (or its border window) while the
// form itself is gone. True when the message was handled here.
bool FormMessagesImpl::HideAnimated() {
    const auto* wp = reinterpret_cast<const win::WINDOWPOS*>(M.LParam);
    if (wp == nullptr || (wp->flags & win::SWP_HIDEWINDOW) == 0 || P.HideAnimating || Mgr() == nullptr ||
        !mvLayered() || !P.DrawNonClientArea() || SD()->CacheBitmap == nullptr || P.Iconic())
        return false;
    TmvAnimEffects* fx = Mgr()->AnimEffects();
    if (Mgr()->AppShowState == 2 && IsMainForm(F)) {
        if (!fx->Minimizing->Active) return false;
        PassOn();
        P.ShowPending = false;
        return true;
    }
    if (!fx->FormHide->Active || fx->FormHide->Time < kAnimStep) return false;
    const bool composition = Composition();
    if (composition) DoLayered(F->Handle(), true);
    PassOn();
    P.HideAnimating = true;
    AnimHideForm(&P);
    if (fw::Application == nullptr || !fw::Application->Terminated()) {
        if (composition) {
            const auto ex = static_cast<win::DWORD>(win::GetWindowLong(F->Handle(), win::GWL_EXSTYLE));
            win::SetWindowLong(F->Handle(), win::GWL_EXSTYLE,
                               static_cast<win::LONG>(ex & ~win::WS_EX_LAYERED));
        }
        P.HideAnimating = false;
    }
    if (P.OnAfterAnimation) P.OnAfterAnimation(aeHiding);
    return true;
}

void FormMessagesImpl::WindowPosChanging() {
    auto* wp = reinterpret_cast<win::WINDOWPOS*>(M.LParam);
    // The image of a form about to be hidden is kept for its hide animation.
    if (wp != nullptr && (wp->flags & win::SWP_HIDEWINDOW) != 0 && !P.HideAnimating &&
        HideAnimationWanted() && !P.Iconic() && Mgr()->AppShowState != 2 &&
        !P.StateBits.Has(TsFormState::HideCaptured)) {
        CaptureForHide();
        if (P.ExBorder == nullptr && P.CoverWindow == nullptr)
            P.CoverWindow.reset(MakeCoverForm(F->Handle()));
    }
    if (wp != nullptr && !P.ShowingRegion && !P.HasState(fw::csLoading) && !P.Zoomed() &&
        (wp->flags & win::SWP_NOMOVE) == 0 && (wp->x != 0 || wp->y != 0)) {
        if (P.ScreenSnap && Showing()) {
            win::MONITORINFO mi;
            win::GetMonitorInfo(win::MonitorFromWindow(F->Handle(), win::MONITOR_DEFAULTTONEAREST), &mi);
            const win::RECT w = mi.rcWork;
            const TsSkinData* g = Mgr() != nullptr ? Mgr()->SkinGlobals() : nullptr;
            const int align = g != nullptr ? g->AlignOffset : 0;
            const bool ex = P.ExBorder != nullptr;
            const int d = ex ? DiffBorder(P.ExBorder.get()) + align : 0;
            SnapEdge(wp->x, w.right, F->Width() + d, P.SnapBuffer);
            SnapEdge(wp->y, w.bottom, F->Height() + d, P.SnapBuffer);
            SnapEdge(wp->x, w.left, -d, P.SnapBuffer);
            SnapEdge(wp->y, w.top, ex ? -(DiffTitle(P.ExBorder.get()) + align) : 0, P.SnapBuffer);
        }
        if (P.StateBits.HasAny({TsFormState::VertMax, TsFormState::HorzMax})) {
            if (P.StateBits.Has(TsFormState::VertMax)) {
                const int savedHeight = P.SavedBounds.bottom - P.SavedBounds.top;
                if (wp->y == F->Top()) {
                    wp->cy -= P.SavedBounds.top - F->Top();
                    wp->y = P.SavedBounds.top;
                } else {
                    wp->cy = savedHeight;
                }
            }
            P.StateBits.Exclude({TsFormState::VertMax, TsFormState::HorzMax});
            M.Result = 0;
            return;
        }
    }
    if (wp != nullptr && (wp->flags & win::SWP_HIDEWINDOW) == 0) ShrinkBorderFirst(*wp);
    PassOn();
}

// A form with extended borders about to get smaller: the border window's client hole shrinks to the
// new size before the form does, so nothing behind shows through where the form was.
void FormMessagesImpl::ShrinkBorderFirst(const win::WINDOWPOS& wp) {
    if (P.ExBorder == nullptr || P.ExBorder->BorderWindow == nullptr || Mgr() == nullptr || !mvLayered() ||
        !P.DrawNonClientArea() || P.HideAnimating || wp.cx == 0 || wp.cy == 0 ||
        (wp.flags & win::SWP_NOACTIVATE) == 0 || (wp.flags & (win::SWP_NOMOVE | win::SWP_NOSIZE)) != 0)
        return;
    // A form not sized since it was skinned compares with the client area it has.
    win::RECT last = P.LastClientRect;
    if (last.right == 0) win::GetClientRect(F->Handle(), &last);
    if (wp.cx >= last.right && wp.cy >= last.bottom) return;
    if (P.ScrollBarWidth() != 0 || P.ScrollBarHeight() != 0) return;
    TmvBorderForm* border = P.ExBorder.get();
    const win::HWND bw = border->BorderWindow->Handle();
    // The border window keeps this region until the form stands at its new size: the z-order
    // change below does not place it anew.
    const bool wasLocked = border->UpdateLocked;
    P.StateBits.Include(TsFormState::Resizing);
    const auto done = fw::OnScopeExit([this, border, wasLocked] {
        P.StateBits.Exclude(TsFormState::Resizing);
        border->UpdateLocked = wasLocked;
    });
    win::SetWindowRgn(bw, border->MakeRgn(wp.cx, wp.cy), win::TRUE);
    border->UpdateLocked = true;
    win::SetWindowPos(F->Handle(), bw, 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOREDRAW | win::SWP_NOACTIVATE);
}

void FormMessagesImpl::GetMinMaxInfo() {
    auto* mmi = reinterpret_cast<win::MINMAXINFO*>(M.LParam);
    if (mmi != nullptr && P.DrawNonClientArea() && F->BorderStyle() != fw::bsNone && !P.IsMDIChild() &&
        F->Parent() == nullptr) {
        win::MONITORINFO mi;
        win::GetMonitorInfo(win::MonitorFromWindow(F->Handle(), win::MONITOR_DEFAULTTONEAREST), &mi);
        const win::RECT w = mi.rcWork;
        const int b = SysBorderWidth(F->Handle(), nullptr, false);
        int d = 0;
        if (P.ExBorder != nullptr && (P.Style() & win::WS_CAPTION) == win::WS_CAPTION) {
            const TsSkinData* g = Mgr() != nullptr ? Mgr()->SkinGlobals() : nullptr;
            const int limit = g != nullptr ? (g->MaxHeight != 0 ? g->MaxHeight : g->TitleHeight) : 0;
            P.SysCaptionTaller = P.Zoomed() && SysCaptHeight(F) + 4 > limit;
            d = P.MaxTitleOffset();
        }
        mmi->ptMaxPosition = {-b, -b - d};
        mmi->ptMaxSize = {w.right - w.left + 2 * b, w.bottom - w.top + 2 * b + d};
        M.Result = 0;
    }
    PassOn();
}

void FormMessagesImpl::Size() {
    if (SD()->UpdatingFlag) {
        SD()->BackgroundStale = true;
        PassOn();
        return;
    }
    P.ActiveTextGlow.reset();
    P.InactiveTextGlow.reset();
    P.MenuLineCount = -1;
    if (F->Parent() == nullptr) {
        SD()->SetUpdating(true);
        PassOn();
        SD()->SetUpdating(false);
    } else {
        PassOn();
    }
    win::RECT client{};
    win::GetClientRect(F->Handle(), &client);
    if (!CoreState().InAnimationProcess) {
        if (!Showing()) {
            SD()->BackgroundStale = true;
        } else if (P.FormChanged() && (!P.Iconic() || !P.CompositionOn)) {
            P.RegionDirty = true;
            SD()->BackgroundStale = true;
            if (P.DrawNonClientArea()) {
                Send(F, win::WM_NCPAINT);
                if (SD()->UpdatingFlag) return;
            }
            win::RedrawWindow(F->Handle(), nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_NOERASE | win::RDW_UPDATENOW | win::RDW_NOFRAME);
        }
    }
    P.LastClientRect = {0, 0, client.right, client.bottom};
}

void FormMessagesImpl::Print() {
    const auto dc = reinterpret_cast<win::HDC>(M.WParam);
    if (P.HasState(fw::csLoading) || (F->FormState() & fw::FormStateBit(fw::fsCreating)) != 0 ||
        P.FormDestroying())
        return;
    if (!P.MenusReady && P.UpdateMenu()) P.MenusReady = true;
    SD()->SetUpdating(false);
    if (dc == nullptr || !P.DrawNonClientArea()) {
        PassOn();
        return;
    }
    // The frame, then the client area and the child controls at the client offset.
    P.PaintCaption(dc);
    const int saved = win::SaveDC(dc);
    win::OffsetViewportOrgEx(dc, P.OffsetX(), P.OffsetY(), nullptr);
    win::RECT client{};
    win::GetClientRect(F->Handle(), &client);
    win::IntersectClipRect(dc, 0, 0, client.right, client.bottom);
    P.PaintForm(dc, false);
    if (!P.IsMDIParent())
        PaintControls(dc, F, !P.StateBits.Has(TsFormState::HideCaptured), win::POINT{0, 0}, nullptr, true);
    win::RestoreDC(dc, saved);
    if (F->OnPaint) {
        F->Canvas()->SetHandle(dc);
        const auto release = fw::OnScopeExit([&] { F->Canvas()->SetHandle(nullptr); });
        F->OnPaint(F);
    }
}

void FormMessagesImpl::DropAtIcon(bool checkSkin) {
    const win::POINT flt = P.FormLeftTop();
    const win::RECT icon = P.IconRect();
    const TmvBorderForm* ex = P.ExBorder.get();
    P.DropSysMenu(
        flt.x + SysBorderWidth(F->Handle(), ex, checkSkin),
        flt.y + P.BorderHeight(true) + (icon.bottom - icon.top) + SysBorderHeight(F->Handle(), ex, false));
}

// A press or release that the border window hands on carries no hit code (-1): the code is found
// from the border window's geometry and stored in the message, so that the default handling the
// message may be passed on to (a caption press starts the move loop) acts on the real element.
int FormMessagesImpl::BorderHitCode() {
    int code = static_cast<int>(static_cast<win::LONG_PTR>(M.WParam));
    if (P.ExBorder != nullptr && code == -1) {
        const win::LRESULT result = M.Result;
        code = P.ExBorder->Ex_WMNCHitTest(M);
        M.Result = result;
        M.WParam = static_cast<win::WPARAM>(static_cast<win::LONG_PTR>(code));
    }
    return code;
}

void FormMessagesImpl::NCLButtonDown() {
    if (!P.DrawNonClientArea()) {
        if (static_cast<int>(static_cast<win::LONG_PTR>(M.WParam)) != win::HTSYSMENU) {
            PassOn();
            return;
        }
        Hot(P, 0, true);
        DropAtIcon(true);
        return;
    }
    if (P.ExBorder != nullptr && M.WParam == win::HTOBJECT) {
        PassOn();
        return;
    }
    const int code = BorderHitCode();
    switch (code) {
        case win::HTSYSMENU: {
            // The default handling would open the window's own menu too while the provider holds
            // its system menu: it is asked only when the form still has WS_SYSMENU.
            M.Result = 0;
            if ((P.Style() & win::WS_SYSMENU) != 0) PassOn();
            if (M.Result != 0) return;
            Hot(P, 0, true);
            if (Mgr() != nullptr && !Mgr()->SkinnedPopups()) {
                Delay(200);
                if (SD()->UpdatingFlag) return;
            }
            DropAtIcon(false);
            return;
        }
        case win::HTMENU:
            PassOn();
            return;
        case win::HTMINBUTTON:
        case win::HTMAXBUTTON:
        case win::HTCLOSE:
        case win::HTHELP:
        case HTCHILDCLOSE:
        case HTCHILDMAX:
        case HTCHILDMIN: {
            TsSkinProvider* child = FormsState().MaximizedChildProvider;
            if (child != nullptr && child->SysMenu != nullptr) {
                if (code == HTCHILDMIN && !child->SysMenu->EnabledMin()) return;
                if (code == HTCHILDMAX && !child->SysMenu->EnabledRestore()) return;
            }
            P.SetPressedHT(code);
            return;
        }
        default:
            break;
    }
    if (P.TitleButtons() != nullptr && code >= HTUDBTN && code < HTUDBTN + P.TitleButtons()->Count()) {
        P.SetPressedHT(code);
        const win::POINT at = P.CursorToPoint(XOf(M.LParam), YOf(M.LParam));
        P.TitleButtons()
            ->Items(code - HTUDBTN)
            ->MouseDown(code - HTUDBTN, fw::mbLeft, fw::KeyboardStateToShiftState(), at.x, at.y);
        return;
    }
    if (P.Iconic()) {
        F->Perform(win::WM_SYSCOMMAND, SC_DRAGMOVE, 0);
        return;
    }
    Hot(P, 0, true);
    if (P.Zoomed()) {
        const win::POINT p = P.CursorToPoint(0, YOf(M.LParam));
        if (p.y <= SysBorderHeight(F->Handle(), P.ExBorder.get(), true) + P.CaptionHeight(true)) {
            if (!F->Active()) F->SetFocus();
            return;
        }
    }
    win::BOOL full = 1;
    win::SystemParametersInfo(win::SPI_GETDRAGFULLWINDOWS, 0, &full, 0);
    if (full == 0) {
        PassOn();
        return;
    }
    if (P.ResizeMode == rmBorder && F->Enabled() && code != win::HTMENU) {
        // The default handling of a caption press would start the system's own move loop beside
        // the outline drag: it is not asked.
        FormsState().OutlineDrag.MoveMode = !IsSizing(code);
        StartingOutline = true;
        Send(F, win::WM_SYSCOMMAND, FormsState().OutlineDrag.MoveMode ? win::SC_MOVE : win::SC_SIZE, 0);
        StartingOutline = false;
        // The edge pressed is the edge dragged (the capture step above has zeroed the one the
        // hit test recorded, which may also be stale from an earlier hover).
        if (!FormsState().OutlineDrag.MoveMode) FormsState().OutlineDrag.Direction = code;
        P.StartMove(XOf(M.LParam), YOf(M.LParam));
        return;
    }
    PassOn();
}

void FormMessagesImpl::NCLButtonUp() {
    if (!P.DrawNonClientArea()) {
        PassOn();
        return;
    }
    const int code = BorderHitCode();
    const bool pressed = P.ButtonPressed;
    switch (code) {
        case win::HTCLOSE:
            if (pressed) {
                P.ButtonPressed = false;
                P.CloseButton.BtnState = 0;
                Send(F, win::WM_SYSCOMMAND, win::SC_CLOSE);
                P.KillAnimations();
                if (F->HandleAllocated() && win::IsWindowVisible(F->Handle())) Hot(P, 0, true);
            }
            return;
        case win::HTMAXBUTTON: {
            const bool allowed = P.SysMenu != nullptr &&
                                 (P.SysMenu->EnabledMax() || (P.Zoomed() && P.SysMenu->EnabledRestore()));
            if (!allowed) return;
            if (pressed) {
                Hot(P, 0, true);
                if (P.Zoomed()) {
                    if (!P.IsMDIChild()) {
                        F->SetWindowState(fw::wsNormal);
                    } else {
                        FormsState().MaximizedChildProvider = nullptr;
                    }
                    Send(F, win::WM_SYSCOMMAND, win::SC_RESTORE);
                    F->Repaint();
                } else {
                    if (P.IsMDIChild()) FormsState().MaximizedChildProvider = nullptr;
                    Send(F, win::WM_SYSCOMMAND, win::SC_MAXIMIZE);
                }
                if (P.SysMenu != nullptr) P.SysMenu->UpdateItems(false);
            } else {
                Hot(P, 0, true);
                PassOn();
            }
            return;
        }
        case win::HTMINBUTTON:
            if (pressed) {
                const win::POINT q = P.CursorToPoint(XOf(M.LParam), YOf(M.LParam));
                const win::RECT& r = P.MinButton.BtnRect;
                const bool inside =
                    r.right <= r.left || (q.x >= r.left && q.x < r.right && q.y >= r.top && q.y < r.bottom);
                if (inside) {
                    Hot(P, 0, true);
                    if (IsMainForm(F)) {
                        P.HideAnimating = true;
                        Send(F, win::WM_SYSCOMMAND, win::SC_MINIMIZE);
                        P.HideAnimating = false;
                    } else {
                        Send(F, win::WM_SYSCOMMAND, P.Iconic() ? win::SC_RESTORE : win::SC_MINIMIZE);
                    }
                    SD()->BackgroundStale = true;
                    return;
                }
                Hot(P, 0, true);
                PassOn();
                return;
            }
            Hot(P, 0, true);
            PassOn();
            return;
        case win::HTHELP:
            if (pressed) {
                Send(F, win::WM_SYSCOMMAND, win::SC_CONTEXTHELP);
                Hot(P, 0, true);
                if (P.SysMenu != nullptr) P.SysMenu->UpdateItems(false);
                F->Perform(win::WM_NCPAINT, 0, 0);
            } else {
                Hot(P, 0, true);
            }
            return;
        // The buttons of the maximized MDI child in the menu line act on the active child.
        case HTCHILDCLOSE:
            if (pressed) {
                Send(F->ActiveMDIChild(), win::WM_SYSCOMMAND, win::SC_CLOSE);
                Hot(P, 0, false);
            }
            return;
        case HTCHILDMAX:
            if (pressed) Send(F->ActiveMDIChild(), win::WM_SYSCOMMAND, win::SC_RESTORE);
            Hot(P, 0, false);
            return;
        case HTCHILDMIN:
            if (pressed) {
                TsSkinProvider* parent = FormsState().MDISkinProvider;
                if (parent != nullptr) parent->SkinData()->BeginUpdate();
                Send(F->ActiveMDIChild(), win::WM_SYSCOMMAND, win::SC_MINIMIZE);
                // A skinned child's minimizing ends the update with the parent's repaint; any other
                // child's does not.
                if (parent != nullptr && parent == FormsState().MDISkinProvider &&
                    (parent->SkinData()->StateFlags & ssInUpdate) != 0)
                    parent->SkinData()->EndUpdate(false);
            }
            Hot(P, 0, true);
            return;
        default:
            break;
    }
    if (P.TitleButtons() != nullptr && code >= HTUDBTN && code < HTUDBTN + P.TitleButtons()->Count()) {
        // Released over the button it was pressed on: the application hears of it.
        const bool released = pressed && P.TitleButtons()->Items(code - HTUDBTN)->CaptionBtn.BtnState == 2;
        Hot(P, 0, true);
        if (released) {
            const win::POINT at = P.CursorToPoint(XOf(M.LParam), YOf(M.LParam));
            P.TitleButtons()
                ->Items(code - HTUDBTN)
                ->MouseUp(code - HTUDBTN, fw::mbLeft, fw::KeyboardStateToShiftState(), at.x, at.y);
        }
        return;
    }
    if (P.Iconic() && FormsState().MDISkinProvider != nullptr) {
        win::POINT pos{};
        mvMousePos(pos);
        P.DropSysMenu(pos.x, pos.y);
        return;
    }
    if (P.ResizeMode == rmBorder && F->Enabled() && !P.Zoomed() && FormsState().OutlineDrag.InProcess) {
        P.StopMove(XOf(M.LParam), YOf(M.LParam));
        win::ReleaseCapture();
        return;
    }
    PassOn();
}

void FormMessagesImpl::NCLButtonDblClk() {
    if (P.ResizeMode == rmBorder && FormsState().OutlineDrag.InProcess) {
        P.StopMove(0, 0);
        win::ReleaseCapture();
        FormsState().OutlineDrag.InProcess = false;
    }
    const auto code = static_cast<win::LONG_PTR>(M.WParam);
    if (code == win::HTSYSMENU) {
        if (Mgr() != nullptr && !Mgr()->SkinnedPopups()) SD()->SetUpdating(true);
        F->Close();
    } else if (code == win::HTCAPTION && P.SysMenu != nullptr) {
        TsSystemMenu& m = *P.SysMenu;
        if (m.VisibleClose() && (m.EnabledMax() || m.EnabledRestore())) {
            Send(F, win::WM_SYSCOMMAND, P.Zoomed() || P.Iconic() ? win::SC_RESTORE : win::SC_MAXIMIZE);
            m.UpdateItems(false);
        } else if (P.Iconic()) {
            Send(F, win::WM_SYSCOMMAND, win::SC_RESTORE);
            m.UpdateItems(false);
        }
    }
}

void FormMessagesImpl::NCRButtonUp() {
    if (!HaveBorder(&P)) {
        PassOn();
        return;
    }
    const int code = P.HTProcess(M);
    if (code == win::HTCAPTION || code == win::HTSYSMENU) {
        Hot(P, 0, true);
        P.DropSysMenu(XOf(M.LParam), YOf(M.LParam));
    }
}

void FormMessagesImpl::MouseMove() {
    PassOn();
    if (P.ResizeMode != rmBorder || !F->Enabled()) return;
    win::POINT p{XOf(M.LParam), YOf(M.LParam)};
    win::ClientToScreen(F->Handle(), &p);
    TOutlineDrag& d = FormsState().OutlineDrag;
    if (d.MoveMode) {
        d.Capture = false;
        if (d.InProcess) {
            P.DrawFormBorder(d.Left, d.Top);
            d.Left += p.x - d.X;
            d.Top += p.y - d.Y;
            d.X = p.x;
            d.Y = p.y;
            P.DrawFormBorder(d.Left, d.Top);
        }
        return;
    }
    if (d.Capture) {
        d.X = p.x;
        d.Y = p.y;
        d.Capture = false;
    }
    if (!d.InProcess) return;
    P.DrawFormBorder(d.Left, d.Top);
    const int L = F->Left(), T = F->Top(), W = F->Width(), H = F->Height();
    const int dx = p.x - d.X, dy = p.y - d.Y;
    auto left = [&] {
        d.Left = L + dx;
        if (d.Right - d.Left < d.MinWidth) d.Left = d.Right - d.MinWidth;
    };
    auto right = [&] {
        d.Right = L + W + dx;
        if (d.Right - d.Left < d.MinWidth) d.Right = L + d.MinWidth;
    };
    auto top = [&] {
        d.Top = T + dy;
        if (d.Bottom - d.Top < d.MinHeight) d.Top = d.Bottom - d.MinHeight;
    };
    auto bottom = [&] {
        d.Bottom = T + H + dy;
        if (d.Bottom - d.Top < d.MinHeight) d.Bottom = T + d.MinHeight;
    };
    switch (d.Direction) {
        case 10:
            left();
            break;
        case 11:
            right();
            break;
        case 12:
            top();
            break;
        case 13:
            top();
            left();
            break;
        case 14:
            top();
            right();
            break;
        case 15:
            bottom();
            break;
        case 16:
            bottom();
            left();
            break;
        default:
            bottom();
            right();
            break;
    }
    P.DrawFormBorder(d.Left, d.Top);
}

void FormMessagesImpl::SysCommand() {
    const win::WPARAM command = M.WParam & 0xFFFF;
    if (!P.IsMDIChild()) {
        if (command == SC_DRAGMOVE) {
            F->Repaint();
        } else if (command == win::SC_RESTORE) {
            if (P.StateBits.Has(TsFormState::HideCaptured)) {
                P.StateBits.Exclude(TsFormState::HideCaptured);
                PassOn();
                return;
            }
            if (!IsMainForm(F)) {
                PassOn();
                return;
            }
        }
    }
    // The capture of the outline drag.
    if (P.ResizeMode == rmBorder && F->Enabled() && !FormsState().OutlineDrag.InProcess) {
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
    if (StartingOutline && ((command & 0xFFF0) == win::SC_MOVE || (command & 0xFFF0) == win::SC_SIZE)) return;
    if (P.IsMDIChild()) {
        ChildCommand(command);
        return;
    }
    if (P.IsMDIParent()) {
        PassOn();
        if (!F->HandleAllocated()) return;
        if ((command == win::SC_MINIMIZE || command == win::SC_MAXIMIZE || command == win::SC_RESTORE) &&
            FormsState().MDISkinProvider != nullptr) {
            FormsState().MDISkinProvider->SkinData()->BackgroundStale = true;
            FormsState().MDISkinProvider->MenuLineCount = -1;
            Send(FormsState().MDISkinProvider->Form(), win::WM_NCPAINT);
        }
    } else {
        // Alt+Space opens the skinned menu only: the default handling would open the window's own
        // menu as well (its copy exists once the skinned menu has read it).
        const bool keyMenu = (command & 0xFFF0) == win::SC_KEYMENU && (M.LParam & 0xFFFF) == 0x20 &&
                             P.SysMenu != nullptr && P.SysMenu->VisibleClose() && HaveBorder(&P);
        if (!keyMenu) PassOn();
        if (!F->HandleAllocated()) return;
        if (command == win::SC_MINIMIZE) {
            if (SD()->CacheBitmap != nullptr) SD()->CacheBitmap->SetSize(0, 0);
        } else if (command == win::SC_MAXIMIZE || command == win::SC_RESTORE) {
            if (P.SysMenu != nullptr && P.SysMenu->VisibleMax()) P.HotHitCode = win::HTMAXBUTTON;
            Hot(P, 0, true);
            SD()->BackgroundStale = true;
            if (command == win::SC_RESTORE) {
                if (!HaveBorder(&P)) {
                    win::SetWindowRgn(F->Handle(), nullptr, true);
                } else {
                    win::RedrawWindow(F->Handle(), nullptr, nullptr,
                                      win::RDW_INVALIDATE | win::RDW_ALLCHILDREN | win::RDW_FRAME);
                }
            }
        } else if (keyMenu) {
            const win::POINT flt = P.FormLeftTop();
            const win::RECT icon = P.IconRect();
            P.DropSysMenu(flt.x + SysBorderWidth(F->Handle(), P.ExBorder.get(), true),
                          flt.y + P.BorderHeight(true) + (icon.bottom - icon.top));
        }
    }
    if (command == win::SC_MINIMIZE && EffectActive(Mgr(), &TmvAnimEffects::Minimizing))
        P.ShowPending = false;
    // Without a minimize animation running the border window goes: no image of the form stays.
    if (command == win::SC_MINIMIZE && P.ExBorder != nullptr && P.ExBorder->BorderWindow != nullptr &&
        !P.StateBits.Has(TsFormState::Minimizing)) {
        P.ExBorder->UpdateLocked = true;
        P.ExBorder->BorderWindow.reset();
        P.ExBorder->UpdateLocked = false;
    }
}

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
            PassOn();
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
            PassOn();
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
            PassOn();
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
            PassOn();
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
            PassOn();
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
                if (Hooks().SkinWindowAsHooked != nullptr) Hooks().SkinWindowAsHooked(child->Handle());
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
            if (Hooks().SkinWindowAsHooked != nullptr) Hooks().SkinWindowAsHooked(main->Handle());
        fw::TCustomForm* active =
            FormsState().MDISkinProvider != nullptr && FormsState().MDISkinProvider->Form() != nullptr
                ? FormsState().MDISkinProvider->Form()->ActiveMDIChild()
                : nullptr;
        FormsState().ChildCreatedMaximized = active != nullptr && active != F && active->HandleAllocated() &&
                                             win::IsZoomed(active->Handle()) != 0;
        PassOn();
        return;
    }
    PassOn();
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
    PassOn();
    TsSkinProvider* parent = FormsState().MDISkinProvider;
    if (P.IsMDIChild() && parent != nullptr && !parent->HasState(fw::csDestroying) &&
        parent->Form() != nullptr && !parent->Form()->HasState(fw::csDestroying)) {
        if (P.Zoomed()) {
            parent->SkinData()->BackgroundStale = true;
            Send(parent->Form(), win::WM_NCPAINT);
            UpdateMainForm(true);
        } else {
            parent->MenusReady = false;
            parent->MenuDirty = true;
            parent->SkinData()->BackgroundStale = true;
            parent->MenuLineCount = -1;
            Send(parent->Form(), win::WM_NCPAINT);
        }
    }
    FormsState().MaximizedChildProvider = &P;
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
        PassOn();
        return;
    }
    M.Result = 0;
    for (int i = windowMenu->Count() - 1; i >= 0; --i) {
        fw::TMenuItem* item = windowMenu->Items(i);
        if ((item->Tag() & 0x200) != 0) {
            windowMenu->Delete(i);
            delete item;
        }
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
    if (windowMenu->Count() == 0 ||
        windowMenu->Items(windowMenu->Count() - 1)->Caption() != fw::cLineCaption) {
        auto* line = new fw::TMenuItem(&P);
        line->SetCaption(fw::cLineCaption);
        windowMenu->Add(line);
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
    }
}

void FormMessagesImpl::MenuChanged() {
    if ((F->FormState() & fw::FormStateBit(fw::fsCreating)) != 0 || !F->Visible() || InAnimation(&P)) {
        PassOn();
        return;
    }
    if ((SD()->StateFlags & ssInUpdate) != 0) {
        SD()->StateFlags = static_cast<std::uint16_t>(SD()->StateFlags | ssMenuChangePending);
        return;
    }
    P.MenuLineCount = -1;
    P.MenuDirty = true;
    SD()->BackgroundStale = true;
    PassOn();
}

void FormMessagesImpl::NCActivate() {
    if (P.HasState(fw::csDestroying)) {
        PassOn();
        return;
    }
    P.StateBits.Include(TsFormState::Activating);
    P.ActiveState = M.WParam != 0;
    SD()->BackgroundStale = true;
    SD()->SetUpdating(false);
    if (Showing()) {
        const bool locked = Composition() ? P.ExBorder == nullptr : (P.ShowPending || P.DeferredInit);
        const bool cover =
            !locked && !Composition() && (P.ExBorder == nullptr || P.MenuBarSkinnable()) && !F->OnPaint;
        if (locked) Send(F, win::WM_SETREDRAW, 0);
        if (cover) P.ShowCaptionCover(false);
        if (P.ExBorder != nullptr && !P.ShowPending && !Composition()) UpdateRgn(&P, false);
        PassOn();
        if (locked) Send(F, win::WM_SETREDRAW, 1);
        if (cover) P.HideCaptionCover();
        if (Composition() && P.ExBorder == nullptr)
            win::RedrawWindow(F->Handle(), nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
        if (!Composition() && P.DeferredInit)
            win::RedrawWindow(F->Handle(), nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN);
    } else {
        PassOn();
    }
    // A new MDI child being shown: the parent's menu line takes the child's icon and buttons.
    const fw::TFormState childShowing =
        fw::FormStateBit(fw::fsCreatedMDIChild) | fw::FormStateBit(fw::fsShowing);
    if (P.IsMDIChild() && F->Visible() && (F->FormState() & childShowing) == childShowing &&
        FormsState().MDISkinProvider != nullptr && FormsState().MDISkinProvider->MDISupport != nullptr &&
        FormsState().MDISkinProvider->Form() != nullptr) {
        if (P.SysMenu == nullptr) P.PrepareForm();
        FormsState().MDISkinProvider->SkinData()->BackgroundStale = true;
        FormsState().MDISkinProvider->MenuLineCount = -1;
        FormsState().MDISkinProvider->MDISupport->UpdateMDIIconItem();
        fw::TCustomForm* parent = FormsState().MDISkinProvider->Form();
        if (parent->HandleAllocated()) win::SendMessage(parent->Handle(), win::WM_NCPAINT, 0, 0);
        if (parent->ClientHandle() != nullptr)
            win::SendMessage(parent->ClientHandle(), win::WM_NCPAINT, 0, 0);
    }
    if ((win::GetWindowLong(F->Handle(), win::GWL_EXSTYLE) & win::WS_EX_LAYERED) != 0 &&
        P.AnimTimer == nullptr)
        Send(F, win::WM_NCPAINT);
    if ((F->ControlState() & fw::csCreating) != 0) {
        P.StateBits.Exclude(TsFormState::Activating);
        return;
    }
    if (HaveBorder(&P)) {
        if (P.MDIButtonsNeeded()) {
            // A parent keeps its active look while its maximized child is active.
            fw::TCustomForm* child = F->ActiveMDIChild();
            if (M.WParam != 0 || (child != nullptr && child->Active())) {
                P.ActiveState = true;
                P.MenuLineCount = -1;
            }
        } else if (P.ActiveState != (M.WParam != 0)) {
            P.ActiveState = M.WParam != 0;
            P.MenuLineCount = -1;
        }
    }
    // A running animation draws the form itself: the frame is repainted only when none runs.
    if (P.AnimTimer == nullptr || !P.AnimTimer->Enabled()) {
        Send(F, win::WM_NCPAINT);
        // The border window shows the frame of the new look.
        if (P.ExBorder != nullptr) P.ExBorder->UpdateExBordersPos(true, 255);
    }
    if (Mgr() != nullptr && !Mgr()->HasState(fw::csDesigning)) P.InitMenuItems(SD()->Skinned());
    if (!P.MenusReady && P.UpdateMenu()) P.MenusReady = true;
    if (SD()->Skinned() && P.CtrlAdapter == nullptr) P.AdapterCreate();
    P.StateBits.Exclude(TsFormState::Activating);
    M.Result = 1;
}

void FormMessagesImpl::SetText() {
    if (!Showing() || (F->ControlState() & fw::csCreating) != 0 || !P.DrawNonClientArea()) {
        PassOn();
        return;
    }
    P.ActiveTextGlow.reset();
    P.InactiveTextGlow.reset();
    if (Composition()) {
        PassOn();
        UpdateSkinCaption(&P);
        return;
    }
    // The default handling would paint the system's caption: a cover keeps it from the screen
    // until the skinned caption is painted again.
    SD()->BackgroundStale = true;
    P.ShowCaptionCover(false);
    PassOn();
    P.HideCaptionCover();
    UpdateSkinCaption(&P);
    if (F->AlphaBlend()) Send(F, win::WM_NCPAINT);
}

void FormMessagesImpl::QueryEndSession() {
    CoreState().FadingForbidden = true;
    // Running animations end on their own timers; the wait for them is bounded.
    const std::uint64_t start = win::clock::NowMs();
    while (CoreState().mvAnimCount > 0 &&
           win::clock::NowMs() - start < static_cast<std::uint64_t>(FormsState().EndSessionWaitLimit)) {
        if (fw::Application != nullptr) fw::Application->ProcessMessages();
    }
    PassOn();
}

void FormMessagesImpl::ShowingChanged() {
    if (!P.DrawNonClientArea()) {
        PassOn();
        if (Composition())
            win::RedrawWindow(F->Handle(), nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
        return;
    }
    if (!F->Showing()) {
        // Hidden: without a hide animation to show it, the border window goes with the form.
        PassOn();
        if (P.ExBorder != nullptr && !EffectActive(Mgr(), &TmvAnimEffects::FormHide)) P.ExBorder.reset();
        return;
    }
    // An MDI child goes through the show steps once its parent is skinned and not animating itself.
    if (P.IsMDIChild() &&
        (FormsState().MDISkinProvider == nullptr || FormsState().MDISkinProvider->ShowAnimating)) {
        PassOn();
        return;
    }
    if (P.IsMDIParent()) P.HookMDI(true);
    P.StateBits.Exclude(TsFormState::HideCaptured);
    if (P.ExBorder != nullptr) P.ExBorder->UpdateLocked = false;
    DropMinimizeTimer();
    if (CoreState().mvPreviewNeeded &&
        (fw::Application == nullptr || fw::Application->MainForm() == nullptr || IsMainForm(F)))
        P.AnnouncePreviewForm(F->Handle());
    P.InitMenuItems(SD()->Skinned());
    if (P.CtrlAdapter != nullptr) P.CtrlAdapter->AddAllItems(F);
    // A provider made before the form's window met the form while it was being created, when its
    // colour is left alone: the colour follows the skin before the form is first painted.
    if (SD()->Skinned()) P.ApplyGlobalColor();
    TmvAnimEffects* fx = Mgr() != nullptr ? Mgr()->AnimEffects() : nullptr;
    // An animation shorter than one step would show the final image once: the form itself does.
    P.ShowPending = (P.IsMDIChild() || F->Parent() == nullptr) && fx != nullptr && fx->FormShow->Active &&
                    fx->FormShow->Time >= kAnimStep && F->Handle() != CoreState().mvPreviewHandle &&
                    mvLayered();
    if (P.ShowPending) {
        // The form comes up all but transparent and its controls frozen: its image fades in.
        SD()->SetUpdating(true);
        P.ShowAnimating = true;
        P.LayeredForShow = DoLayered(F->Handle(), true);
        if (P.LayeredForShow) P.ShowingRegion = false;
        SetChildrenRedraw(false);
    } else {
        SD()->SetUpdating(false);
    }
    if (Mgr() != nullptr) P.InitExBorders(Mgr()->GetExtendedBorders());
    PassOn();
    if (!SD()->Skinned()) {
        if (P.ShowPending) {
            SetChildrenRedraw(true);
            if (P.LayeredForShow) {
                const auto ex = static_cast<win::DWORD>(win::GetWindowLong(F->Handle(), win::GWL_EXSTYLE));
                win::SetWindowLong(F->Handle(), win::GWL_EXSTYLE,
                                   static_cast<win::LONG>(ex & ~win::WS_EX_LAYERED));
                P.LayeredForShow = false;
            }
            win::RedrawWindow(F->Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ALLCHILDREN);
            P.ShowPending = false;
            P.ShowAnimating = false;
            P.ShowingRegion = false;
        }
        return;
    }
    P.UpdateScrollHandler();
    if (P.ShowPending) {
        SetChildrenRedraw(true);
        P.ShowPending = false;
        SD()->SetUpdating(false);
        // The animation takes the layered style off once the image stands at its final alpha.
        AnimShowForm(&P, fx->FormShow->Time, 255, fx->FormShow->Mode);
        P.ShowingRegion = false;
    } else {
        win::RedrawWindow(F->Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ALLCHILDREN);
    }
    if (P.IsMDIChild() && P.Zoomed()) UpdateMainForm(true);
}

// A form shown anew has no use for its minimize timer. One still flying leaves the form all but
// transparent: the form is taken back to the screen at once.
void FormMessagesImpl::DropMinimizeTimer() {
    auto* t = dynamic_cast<TmvMinTimer*>(P.AnimTimer.get());
    if (t == nullptr || t->HandlerBusy) return;
    const bool flying = t->Enabled();
    P.AnimTimer.reset();
    if (!flying) return;
    P.StateBits.Exclude({TsFormState::Minimizing, TsFormState::Restoring});
    const auto ex = static_cast<win::DWORD>(win::GetWindowLong(F->Handle(), win::GWL_EXSTYLE));
    if ((ex & win::WS_EX_LAYERED) != 0)
        win::SetWindowLong(F->Handle(), win::GWL_EXSTYLE, static_cast<win::LONG>(ex & ~win::WS_EX_LAYERED));
}

// WM_SETREDRAW to every visible child control (cool bars keep drawing).
void FormMessagesImpl::SetChildrenRedraw(bool on) {
    for (int i = 0; i < F->ControlCount(); ++i) {
        auto* c = dynamic_cast<fw::TWinControl*>(F->Controls(i));
        if (c == nullptr || !c->Visible() || !c->HandleAllocated() ||
            c->InheritsFrom(std::string("TCoolBar")))
            continue;
        win::SendMessage(c->Handle(), win::WM_SETREDRAW, on ? 1 : 0, 0);
    }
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
    auto done = fw::OnScopeExit([&P] { P.RoutingWheel = false; });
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
        IsSizing(Code))
        FormsState().OutlineDrag.Direction = static_cast<int>(Code);
}

}  // namespace skin
