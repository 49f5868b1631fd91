#include "skin/forms/skin_provider.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/free_watch.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/sysutils.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"
#include "platform/win/winuser.h"
#include "skin/core/composition.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/services.h"
#include "skin/core/skin_data.h"
#include "skin/core/skin_manager.h"
#include "skin/core/skinned_forms.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/ctrl_adapter.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/form_anim.h"
#include "skin/forms/form_messages.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/frame_paint.h"
#include "skin/forms/glow.h"
#include "skin/forms/mdi.h"
#include "skin/forms/menus.h"
#include "skin/forms/sb_utils.h"
#include "skin/forms/system_menu.h"

namespace skin {

const char* const sProviderFormsOnly = "TsSkinProvider component may be used with forms only!";
const char* const sProviderOnlyOne = "Only one instance of the TsSkinProvider component is allowed!";

namespace {

// The checks that come before anything is built: a provider lives on a form, and a designed form
// takes one provider only.
fw::TComponent* CheckedOwner(fw::TComponent* AOwner) {
    // The window handlers, frame adapters and the creation hook come from the folders above: without
    // them registered the provider is not made at all.
    RequireServicesFor<TsFormServices, TsHandlerFactory, TsCreationHook, TsControlServices>("TsSkinProvider");
    if (AOwner == nullptr || !AOwner->Is<fw::TCustomForm>()) throw fw::EAbort(sProviderFormsOnly);
    if (AOwner->HasState(fw::csDesigning)) {
        for (int i = 0; i < AOwner->ComponentCount(); ++i)
            if (AOwner->Components(i)->Is<TsSkinProvider>()) throw fw::EAbort(sProviderOnlyOne);
    }
    return AOwner;
}

fw::TMessage SkinCommand(int command, win::LPARAM lParam) {
    fw::TMessage m;
    m.Msg = SM_MORVANTCMD;
    m.WParam = MakeSkinCommand(command);
    m.LParam = lParam;
    return m;
}

win::LRESULT SendToForm(fw::TCustomForm* form, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (form->HandleAllocated()) return win::SendMessage(form->Handle(), msg, wParam, lParam);
    return form->Perform(msg, wParam, lParam);
}

}  // namespace

// ---- Construction and destruction ------------------------------------------------------------------

TsSkinProvider::TsSkinProvider(fw::TComponent* AOwner) : TsSkinProvider(AOwner, RunTimeTag{}) {
    RunAfterConstruction(false);
}

TsSkinProvider::TsSkinProvider(fw::TComponent* AOwner, bool /*RunTime*/)
    : TsSkinProvider(AOwner, RunTimeTag{}) {
    RunAfterConstruction(true);
}

TsSkinProvider::TsSkinProvider(fw::TComponent* AOwner, RunTimeTag) : fw::TComponent(CheckedOwner(AOwner)) {
    ListenForInserts(true);  // skin managers and controls added to the form
    CoreState().mvPreviewNeeded = fw::ParamCount() >= 1 && fw::ParamStr(1) == "/mvpreview";
    auto* form = static_cast<fw::TCustomForm*>(AOwner);
    if (!form->HasState(fw::csDesigning)) {
        // A provider already hooked into the form: a run-time one is replaced, a designed one wins.
        fw::TMessage ask = SkinCommand(SKC_GETPROVIDER, 0);
        if (form->WindowProc) form->WindowProc(ask);
        auto* existing = reinterpret_cast<TsSkinProvider*>(ask.Result);
        if (existing != nullptr && existing != this && existing->HostForm == form) {
            if (existing->DeferredInit)
                delete existing;  // a component of the form: freed before its owner, it leaves the owner's
                                  // list
            else
                Inert = true;
        }
    }
    HostForm = form;

    skinData_ = std::make_unique<TsCommonData>(this, false);
    skinData_->CtrlCode = 224;
    // A form waits on its own flag only, and its frame and client are left to the loop to paint (no
    // RDW_UPDATENOW, no RDW_ALLCHILDREN): its controls answer the command themselves when the form
    // passes it on (SetParentUpdated).
    skinData_->ParentUpdated = {.Wait = TParentUpdatedAnswer::pwOwnFlag,
                                .Redraw = win::RDW_INVALIDATE | win::RDW_FRAME,
                                .EndsHere = true};
    skinData_->SetSkinSection("FORM");
    if (form->ControlState() != 0) skinData_->SetUpdating(true);
    addedTitle_ = std::make_unique<TmvAddedTitle>(this);
    CompositionOn = AeroIsEnabled();
    titleIcon_ = std::make_unique<TsTitleIcon>();
    titleButtons_ = std::make_unique<TsTitleButtons>(this);
    MinButton.HitValue = static_cast<int>(win::HTMINBUTTON);
    MaxButton.HitValue = static_cast<int>(win::HTMAXBUTTON);
    CloseButton.HitValue = static_cast<int>(win::HTCLOSE);

    if (!Designing() && !Inert) {
        form->SetDoubleBuffered(false);
        WorkBmp = std::make_unique<fw::TBitmap>();
        MenuBarBmp = std::make_unique<fw::TBitmap>();
        MenuBarBmp->SetPixelFormat(fw::pf32bit);
        MDIHookPending = true;
        RegionRects.assign(1, win::RECT{});
        MenuLineCount = -1;
        savedWndProc_ = form->WindowProc;
        procSlot_ =
            TmvMethodSlot::Make(fw::TWndMethod(this, &TsSkinProvider::NewWndProc), savedWndProc_, this);
        form->WindowProc = procSlot_->Method();
        hooked_ = true;
        IntSkinForm(form);
        ActiveState = true;
    }
}

void TsSkinProvider::RunAfterConstruction(bool Deferred) {
    DeferredInit = Deferred;
    // A failing preparation must not leave the form hooked to a provider that never finished.
    auto undo = fw::OnScopeExit([this] { Unhook(); });
    AfterConstruction();
    undo.Dismiss();
}

void TsSkinProvider::Unhook() {
    if (!hooked_) return;
    hooked_ = false;
    IntUnSkinForm(HostForm);
    // Subclassed after the provider, the form keeps the slot in its chain, passing every message on
    // to what the provider replaced.
    if (HostForm->WindowProc == procSlot_->Method()) HostForm->WindowProc = savedWndProc_;
    procSlot_->Retire();
}

void TsScrollHandlerFree::operator()(TmvScrollWnd* Handler) const {
    TmvMainWnd::DestroyHandler(Handler);
}

TsSkinProvider::~TsSkinProvider() {
    // The animation's ticks and the MDI handler use the provider: they go first, and so does the
    // child-icon window that this provider paints.
    FreeFormAnimations(this);
    FreeScrollHandler();
    DropStateImage();
    for (TsCaptionButton* b : {&MinButton, &MaxButton, &CloseButton}) {
        HideGlow(b->GlowIndex);
        b->GlowIndex = -1;
    }
    if (ChildIconForm != nullptr &&
        ChildIconForm->OnPaint == fw::TNotifyEvent(this, &TsSkinProvider::MdiIcoFormPaint))
        FreeChildIconForm();
    HideCaptionCover();
    HintWindow.reset();
    if (addedTitle_ != nullptr) {
        ExBorder.reset();
        addedTitle_.reset();
        if (!Designing()) {
            KillAnimations();
            if (HostForm != nullptr) {
                Unhook();
                if (HostForm->FormStyle() == fw::fsMDIChild && HostForm->Menu() != nullptr &&
                    FormsState().MDISkinProvider != nullptr && FormsState().MDISkinProvider != this &&
                    !FormsState().MDISkinProvider->HasState(fw::csDestroying) &&
                    FormsState().MDISkinProvider->HostForm != nullptr &&
                    !FormsState().MDISkinProvider->HostForm->HasState(fw::csDestroying)) {
                    FormsState().MDISkinProvider->skinData_->BackgroundStale = true;
                    FormsState().MDISkinProvider->MenuLineCount = -1;
                    SendToForm(FormsState().MDISkinProvider->HostForm, win::WM_NCPAINT, 0, 0);
                }
            }
            if (FormsState().MDISkinProvider == this) FormsState().MDISkinProvider = nullptr;
            SysMenu.reset();
            WorkBmp.reset();
            MenuBarBmp.reset();
        }
    }
    // An inert provider hooked nothing; whatever hooked, hooked_ says.
    Unhook();
    if (FormsState().MaximizedChildProvider == this) FormsState().MaximizedChildProvider = nullptr;
    if (FormsState().MDISkinProvider == this) FormsState().MDISkinProvider = nullptr;
}

void TsSkinProvider::AfterConstruction() {
    // Prepared while the manager is switched on, also before a skin is named: the frame keeps the
    // system menu until a skin reaches the form.
    if (!Inert && !DeferredInit && Manager() != nullptr && Manager()->ActiveSetting() && !Designing())
        PrepareForm();
}

void TsSkinProvider::Loaded() {
    fw::TComponent::Loaded();
    if (!Inert && !DeferredInit && Manager() != nullptr && !Designing() && skinData_->Skinned(true))
        LoadInit();
}

void TsSkinProvider::PrepareForm() {
    if (DeferredInit || Inert || Manager() == nullptr || HostForm == nullptr || !HostForm->HandleAllocated())
        return;
    TsSkinManager* manager = Manager();
    skinData_->Loaded();
    if (SysMenu == nullptr) SysMenu = std::make_unique<TsSystemMenu>(this);
    // The system draws the frame of a form that the skin does not reach (no skin loaded, or none
    // with the form's section): it keeps its system menu and title buttons.
    if (skinData_->Skinned(true)) CheckSysMenu(true);
    if (MDIHookPending && manager->SkinGlobals() != nullptr && manager->SkinGlobals()->SkinActive) {
        MDIHookPending = false;
        if (IsMDIParent() && !Designing()) HookMDI(true);
    }
    skinData_->UpdateIndexes();
    CaptionSectionIndex = manager->GetSkinIndex("CAPTION");
    if (IsMDIChild() && FormsState().MDISkinProvider != nullptr && FormsState().MDISkinProvider != this &&
        !FormsState().MDISkinProvider->HasState(fw::csDestroying) &&
        FormsState().MDISkinProvider->HostForm != nullptr &&
        !FormsState().MDISkinProvider->HostForm->HasState(fw::csDestroying) && skinData_->Skinned()) {
        FormsState().MDISkinProvider->skinData_->BackgroundStale = true;
        FormsState().MDISkinProvider->MenuLineCount = -1;
    }
    ApplyGlobalColor();
    if (!HasState(fw::csLoading) && HostForm->Showing()) InitExBorders(manager->GetExtendedBorders());
}

void TsSkinProvider::ApplyGlobalColor() {
    TsSkinManager* manager = Manager();
    if (manager == nullptr || HostForm == nullptr) return;
    if ((HostForm->ControlState() & (fw::csCreating | fw::csReadingState)) == 0 && !HasState(fw::csLoading) &&
        UseGlobalColor && !skinData_->CustomColor())
        HostForm->SetColor(manager->GetGlobalColor());
}

void TsSkinProvider::LoadInit() {
    PrepareForm();
    AdapterCreate();
    UpdateIconsIndexes();
    TsSkinManager* manager = Manager();
    const int mask = manager != nullptr ? manager->GetMaskIndex("GLOBALINFO", "TITLEBUTTON") : -1;
    for (int i = 0; i < titleButtons_->Count(); ++i) {
        TsTitleButton* b = titleButtons_->Items(i);
        b->CaptionBtn.MaskIndex = b->UseSkinData ? mask : -1;
    }
    if (HostForm != nullptr && HostForm->BorderStyle() == fw::bsSizeToolWin) {
        AllowBlendOnMoving = false;
        UseGlobalColor = true;
        if (manager != nullptr && skinData_->Skinned() && !skinData_->CustomColor())
            HostForm->SetColor(manager->GetGlobalColor());
    }
}

void TsSkinProvider::Notification(fw::TComponent* AComponent, fw::TOperation Operation) {
    fw::TComponent::Notification(AComponent, Operation);
    if (AComponent == nullptr || skinData_ == nullptr) return;
    if (AComponent->Is<TsSkinManager>()) {
        auto* manager = static_cast<TsSkinManager*>(AComponent);
        if (Operation == fw::opInsert) {
            if (skinData_->GetSkinManager() == nullptr) skinData_->SetSkinManager(manager);
        } else if (skinData_->SkinManager() == manager) {
            skinData_->SetSkinManager(nullptr);
        }
    } else if (Operation == fw::opInsert && CtrlAdapter != nullptr && AComponent->Is<fw::TWinControl>()) {
        // OnSkinItem may free the component.
        const fw::TFreeWatch watch(AComponent);
        if (CtrlAdapter->IsControlSupported(AComponent) && !watch.Freed())
            CtrlAdapter->AddNewItem(static_cast<fw::TWinControl*>(AComponent));
    }
}

bool TsSkinProvider::FormChanged() const {
    const fw::TBitmap* cache = skinData_->CacheBitmap.get();
    return cache == nullptr || cache->Width() != CaptionWidth() || cache->Height() != HostForm->Height();
}

void TsSkinProvider::HookMDI(bool Active) {
    if (Active) {
        FormsState().MDISkinProvider = this;
        // A client window whose handler died with it gets a fresh support object.
        if (MDISupport != nullptr && HostForm != nullptr && HostForm->ClientHandle() != nullptr &&
            !GetBoolMsg(HostForm->ClientHandle(), SKC_ISSKINNED)) {
            MDISupport.reset();
        }
        if (MDISupport == nullptr) MDISupport = std::make_unique<TsMDIForm>(this);
        MDISupport->ConnectToClient();
    } else {
        MDISupport.reset();
    }
}

void TsSkinProvider::KillAnimations() {
    for (TsCaptionButton* b : {&MinButton, &MaxButton, &CloseButton, &HelpButton}) b->FadeTimer.reset();
    if (titleButtons_ == nullptr) return;
    for (int i = 0; i < titleButtons_->Count(); ++i) titleButtons_->Items(i)->CaptionBtn.FadeTimer.reset();
}

void TsSkinProvider::DsgnWndProc(fw::TMessage& Message) {
    if (Message.Msg == SM_MORVANTCMD) CommonMessage(Message, skinData_.get());
}

void TsSkinProvider::CheckSysMenu(bool Skin) {
    if (HostForm == nullptr || !HostForm->HandleAllocated()) return;
    const win::HWND wnd = HostForm->Handle();
    const win::DWORD style = Style();
    if (Skin) {
        if ((style & win::WS_SYSMENU) != 0 || SysMenuStripped) {
            const win::DWORD wanted =
                DrawNonClientArea() ? style & ~win::WS_SYSMENU : style | win::WS_SYSMENU;
            if (wanted != style) win::SetWindowLong(wnd, win::GWL_STYLE, static_cast<win::LONG>(wanted));
            SysMenuStripped = true;
        } else {
            SysMenuStripped = false;
        }
    } else if (SysMenuStripped) {
        win::SetWindowLong(wnd, win::GWL_STYLE, static_cast<win::LONG>(style | win::WS_SYSMENU));
        SysMenuStripped = false;
    }
}

void TsSkinProvider::AnnouncePreviewForm(win::HWND Handle) {
    if (!CoreState().mvPreviewNeeded || CoreState().mvPreviewHandle != nullptr) return;
    fw::TCustomForm* mainForm = fw::Application != nullptr ? fw::Application->MainForm() : nullptr;
    if (mainForm != nullptr && !(mainForm->HandleAllocated() && mainForm->Handle() == Handle)) return;
    CoreState().mvPreviewHandle = Handle;
    CoreState().mvPreviewNeeded = false;
    for (int i = 0; i <= 100; ++i) {
        const win::HWND editor = win::FindWindow(nullptr, "Tessalys Editor");
        if (editor == nullptr) break;
        if (win::SendMessage(editor, 0xA400, 3, reinterpret_cast<win::LPARAM>(Handle)) == 1) break;
    }
}

// ---- Small queries ---------------------------------------------------------------------------------

bool TsSkinProvider::FormDestroying() const {
    return HostForm == nullptr || HostForm->HasState(fw::csDestroying);
}

bool TsSkinProvider::IsSkinned() const {
    return !FormDestroying() && skinData_->Skinned(true);
}

bool TsSkinProvider::Iconic() const {
    return HostForm->HandleAllocated() ? win::IsIconic(HostForm->Handle()) != 0
                                       : HostForm->WindowState() == fw::wsMinimized;
}

bool TsSkinProvider::Zoomed() const {
    return HostForm->HandleAllocated() ? win::IsZoomed(HostForm->Handle()) != 0
                                       : HostForm->WindowState() == fw::wsMaximized;
}

TsSkinManager* TsSkinProvider::Manager() const {
    return skinData_ != nullptr ? skinData_->GetSkinManager() : nullptr;
}

bool TsSkinProvider::IsMDIChild() const {
    return HostForm != nullptr && HostForm->FormStyle() == fw::fsMDIChild;
}

bool TsSkinProvider::IsMDIParent() const {
    return HostForm != nullptr && HostForm->FormStyle() == fw::fsMDIForm;
}

win::DWORD TsSkinProvider::Style() const {
    return static_cast<win::DWORD>(win::GetWindowLong(HostForm->Handle(), win::GWL_STYLE));
}

// ---- The window procedure ----------------------------------------------------------------------

void TsSkinProvider::CallSaved(fw::TMessage& Message) {
    if (savedWndProc_) savedWndProc_(Message);
}

namespace {

// The providers whose window procedure runs now, innermost last (a message sent while one is
// handled comes in again), each with the newest watch of it as its handling began. Entries are
// only compared, never followed: a handler may free its provider.
struct Handling {
    const TsSkinProvider* provider;
    const fw::TFreeWatch* newestWatch;
};
thread_local std::vector<Handling> t_handling;

struct HandlingScope {
    explicit HandlingScope(const TsSkinProvider* p) : size(t_handling.size()) {
        t_handling.push_back(Handling{p, fw::TFreeWatch::Newest(p)});
    }
    ~HandlingScope() { t_handling.resize(size); }
    HandlingScope(const HandlingScope&) = delete;
    HandlingScope& operator=(const HandlingScope&) = delete;
    std::size_t size;
};

}  // namespace

bool TsSkinProvider::OuterHandlerUnguarded() const {
    // An outer handling of this provider is guarded when a frame between it and the next one
    // further in watches the provider (that one began with another newest watch).
    const Handling* outer = nullptr;
    for (const Handling& h : t_handling) {
        if (h.provider != this) continue;
        if (outer != nullptr && outer->newestWatch == h.newestWatch) return true;
        outer = &h;
    }
    return false;
}

void TsSkinProvider::NewWndProc(fw::TMessage& Message) {
    const HandlingScope handling(this);
    if (Message.Msg == SM_MORVANTCMD && CommandsInEveryState(Message)) return;
    if (Message.Msg == fw::CM_MOUSEWHEEL) {
        // The form's own handler may free the form, and this provider with it.
        const fw::TFreeWatch watch(this);
        CallSaved(Message);
        if (!watch.Freed()) FormMessages::MouseWheel(*this, Message);
        return;
    }
    if (!IsSkinned()) {
        UnskinnedProc(Message);
        return;
    }
    if (Message.Msg == SM_MORVANTCMD) {
        SkinnedCommand(Message);
        return;
    }
    SkinnedProc(Message);
}

// Commands answered in every state; true when the message is done.
bool TsSkinProvider::CommandsInEveryState(fw::TMessage& Message) {
    auto* sender = reinterpret_cast<TsSkinManager*>(Message.LParam);
    switch (SkinCommandOf(Message.WParam)) {
        case SKC_NEWSKIN:
            if (!FormDestroying() && sender == Manager() && SysMenu == nullptr) PrepareForm();
            return false;
        case SKC_REMOVESKIN:
            if (sender != Manager()) {
                if (HostForm != nullptr) MorvantBroadCast(HostForm, Message);
            } else {
                RemoveSkin(Message);
            }
            return true;
        case SKC_ENDUPDATE:
            if ((skinData_->StateFlags & ssMenuChangePending) != 0) {
                skinData_->StateFlags =
                    static_cast<std::uint16_t>(skinData_->StateFlags & ~ssMenuChangePending);
                if (HostForm != nullptr) SendToForm(HostForm, fw::CM_MENUCHANGED, 0, 0);
            }
            return false;
        case SKC_GETBGINFO:
            if (Message.LParam != 0) AnswerBGInfo(*reinterpret_cast<TmvBGInfo*>(Message.LParam));
            return true;
        case SKC_SKINSTATE:
            Message.Result = skinData_->StateFlags;
            return true;
        case SKC_GETCLIENTOFFSET:
            if (HostForm != nullptr && HostForm->HandleAllocated())
                Message.Result = static_cast<win::LRESULT>(
                    win::MAKELONG(static_cast<win::WORD>(OffsetX()), static_cast<win::WORD>(OffsetY())));
            return true;
        default:
            return AnswerSkinQuery(Message);
    }
}

void TsSkinProvider::UnskinnedProc(fw::TMessage& Message) {
    if (Message.Msg == SM_MORVANTCMD) {
        switch (SkinCommandOf(Message.WParam)) {
            case SKC_NEWSKIN:
                if (!FormDestroying()) {
                    if (reinterpret_cast<TsSkinManager*>(Message.LParam) == Manager()) NewSkinUnskinned();
                    return;
                }
                break;
            case SKC_GETPROVIDER:
                Message.Result = reinterpret_cast<win::LRESULT>(this);
                return;
            default:
                break;
        }
    }
    CallSaved(Message);
}

void TsSkinProvider::SkinnedCommand(fw::TMessage& Message) {
    auto* sender = reinterpret_cast<TsSkinManager*>(Message.LParam);
    TsSkinManager* manager = Manager();
    const win::UINT redrawAll =
        win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW | win::RDW_FRAME;
    if (SkinCommandOf(Message.WParam) == SKC_PARENTUPDATED && skinData_->AnswerParentUpdated()) return;
    switch (SkinCommandOf(Message.WParam)) {
        case SKC_NEWSKIN:
            if (sender != manager) return;
            DeleteUnusedBmps(true);
            DropStateImage();
            skinData_->UpdateIndexes();
            TitleSectionIndex = -1;
            TitleSkinIndex();
            if (manager == nullptr) return;
            CaptionSectionIndex = manager->GetSkinIndex("CAPTION");
            // The title buttons and the menus take their images from the new skin.
            UpdateIconsIndexes();
            DeleteUnusedBmps(true);
            CheckSysMenu(DrawNonClientArea());
            if (manager->SkinableMenus() != nullptr) manager->SkinableMenus()->UpdateMenus();
            skinData_->BackgroundStale = true;
            MenuLineCount = -1;
            SendToForm(HostForm, win::WM_NCPAINT, 0, 0);
            if (IsMDIParent()) HookMDI(true);
            return;
        case SKC_REFRESH:
            if (sender == manager) RefreshSkin(Message);
            return;
        case SKC_GETPROVIDER:
            Message.Result = reinterpret_cast<win::LRESULT>(this);
            return;
        case SKC_ADDTOADAPTER:
            if (HostForm != nullptr && !HostForm->HasState(fw::csLoading) && CtrlAdapter != nullptr) {
                auto* control = reinterpret_cast<fw::TWinControl*>(Message.LParam);
                // OnSkinItem may free the control: what is below it is not met then.
                const fw::TFreeWatch watch(control);
                if (control != nullptr && CtrlAdapter->IsControlSupported(control) && !watch.Freed())
                    CtrlAdapter->AddNewItem(control);
                if (!watch.Freed()) CtrlAdapter->AddAllItems(control);
            }
            return;
        case SKC_SETUPDATING:
            skinData_->SetUpdating(SkinCommandValueOf(Message.WParam) == 1);
            if (skinData_->GetUpdating()) skinData_->BackgroundStale = true;
            return;
        case SKC_SETURGENT:
            CommonWndProc(Message, skinData_.get());
            return;
        case SKC_GETUPDATING:
            Message.Result =
                !CoreState().InAnimationProcess && IsCached(skinData_.get()) && skinData_->UpdatingFlag ? 1
                                                                                                        : 0;
            return;
        case SKC_INVALIDATEBG:
            skinData_->BackgroundStale = true;
            return;
        case SKC_MOVENEEDSREPAINT: {
            int percent = 0;
            if (manager != nullptr && manager->IsValidSkinIndex(skinData_->SectionIndex)) {
                const TsGenState& s = manager->SectionAt(skinData_->SectionIndex)->Props[0];
                percent = s.GradientPercent + s.ImagePercent;
            }
            Message.LParam = Message.Result = percent > 0 ? 1 : 0;
            return;
        }
        case SKC_GETCOLOR:
            Message.Result = static_cast<win::LRESULT>(GetBGColor(skinData_.get(), 0, nullptr));
            return;
        case SKC_BEFORESCROLL:
            if (skinData_->RepaintIfMoved()) SendToForm(HostForm, win::WM_SETREDRAW, 0, 0);
            return;
        case SKC_AFTERSCROLL:
            if (skinData_->RepaintIfMoved()) {
                SendToForm(HostForm, win::WM_SETREDRAW, 1, 0);
                if (HostForm->HandleAllocated())
                    win::RedrawWindow(HostForm->Handle(), nullptr, nullptr, redrawAll);
            }
            return;
        default:
            return;  // consumed without effect
    }
}

void TsSkinProvider::SkinnedProc(fw::TMessage& Message) {
    // A message may free the form and with it this provider (a release, a close): after it is
    // handled nothing is read, not even the message, unless it is the one kind that needs the
    // provider again.
    const bool moved = Message.Msg == win::WM_WINDOWPOSCHANGED;
    // The border follows a move unless its handlers (the program's WindowProc) freed the provider.
    const fw::TFreeWatch watch(moved ? this : nullptr);
    switch (Message.Msg) {
        case win::WM_NCHITTEST: {
            if (DeferredInit) {
                DeferredInit = false;
                LoadInit();
            }
            if (CaptionHeight(true) == 0 || !DrawNonClientArea()) break;
            Message.Result = HTProcess(Message);
            if (Message.Result < win::HTSYSMENU || Message.Result == win::HTMENU) {
                CallSaved(Message);
                SetHotHT(win::HTNOWHERE, true);
                return;
            }
            FormMessages::HitTested(*this, Message.Result);
            return;
        }
        case win::WM_NCPAINT:
            if (DeferredInit) {
                DeferredInit = false;
                LoadInit();
            }
            if (!DrawNonClientArea() || !skinData_->Skinned()) break;
            // Nothing of this provider is touched after the paint: the form's paint handler may
            // have freed the form, or the provider.
            Message.Result = 0;
            (void)MV_WMNCPaint();
            return;
        case win::WM_ERASEBKGND:
            if (!skinData_->Skinned()) break;
            Message.Result = 1;
            (void)MV_WMEraseBkGnd(reinterpret_cast<win::HDC>(Message.WParam));
            return;
        case win::WM_PAINT:
            if (!skinData_->Skinned()) break;
            Message.Result = 0;
            if (!OurPaintHandler(Message)) return;
            // A child made while the active one was maximized is maximized once it has painted.
            if (FormsState().ChildCreatedMaximized) {
                FormsState().ChildCreatedMaximized = false;
                if (IsMDIChild() && HostForm->HandleAllocated())
                    win::SendMessage(HostForm->Handle(), win::WM_SYSCOMMAND, win::SC_MAXIMIZE, 0);
            }
            return;
        case fw::CM_VISIBLECHANGED:
            if (DeferredInit && Message.WParam == 1) {
                DeferredInit = false;
                LoadInit();
            }
            if (FormMessages::Handle(*this, Message)) {
                if (moved && !watch.Freed()) FollowWithBorder();
                return;
            }
            break;
        default:
            if (FormMessages::Handle(*this, Message)) {
                if (moved && !watch.Freed()) FollowWithBorder();
                return;
            }
            break;
    }
    CallSaved(Message);
    if (moved && !watch.Freed()) FollowWithBorder();
}

void TsSkinProvider::FollowWithBorder() {
    // The border window follows every move, size, show and z-order change of the form, whoever
    // handled the change.
    if (ExBorder != nullptr) ExBorder->UpdateExBordersPos(false, 255);
}

void TsSkinProvider::RemoveSkin(fw::TMessage& Message) {
    FreeScrollHandler();
    CommonMessage(Message, skinData_.get());
    MenuLineCount = TitleSectionIndex = CaptionSectionIndex = -1;
    if (HostForm != nullptr) MorvantBroadCast(HostForm, Message);
    AdapterRemove();
    if (Manager() != nullptr) DeleteUnusedBmps(true);
    DropStateImage();
    if (HostForm == nullptr || FormDestroying()) return;
    if (Manager() != nullptr) {
        // The menus go back to the platform: drawn by it, measured by it, and the menu line
        // rebuilt without the skin's items.
        InitMenuItems(false);
        CheckSysMenu(false);
        if (IsMDIParent() && MDISupport != nullptr) HookMDI(false);
        if (HaveBorder(this) && !InMenuLoop && HostForm->HandleAllocated())
            win::SetWindowRgn(HostForm->Handle(), nullptr, true);
        UpdateMenu();
        if (HostForm->ClientHandle() != nullptr)
            win::RedrawWindow(HostForm->ClientHandle(), nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_FRAME);
        InitExBorders(false);
    }
    for (int i = 0; i < HostForm->ControlCount(); ++i) {
        fw::TControl* c = HostForm->Controls(i);
        if (!c->Is<fw::TLabel>()) continue;
        auto* label = static_cast<fw::TLabel*>(c);
        label->Font()->SetColor(fw::clWindowText);
        if (!label->Transparent()) label->SetControlStyle(label->ControlStyle() | fw::csOpaque);
    }
    if (UseGlobalColor && !skinData_->CustomColor()) HostForm->SetColor(fw::clBtnFace);
    skinData_->CacheBitmap.reset();
    // Nothing else need change for the form to lose its skinned look (a run-time provider keeps
    // the form's colour): the whole form is painted anew, as the platform draws it.
    if (HostForm->HandleAllocated() && win::IsWindowVisible(HostForm->Handle()))
        win::RedrawWindow(HostForm->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_FRAME);
}

void TsSkinProvider::NewSkinUnskinned() {
    KillAnimations();
    DeleteUnusedBmps(true);
    DropStateImage();
    skinData_->UpdateIndexes();
    TitleSectionIndex = -1;
    TitleSkinIndex();
    TsSkinManager* manager = Manager();
    CaptionSectionIndex = manager != nullptr ? manager->GetSkinIndex("CAPTION") : -1;
    if (manager != nullptr) {
        const TsSkinData* g = manager->SkinGlobals();
        const int limit = g != nullptr ? (g->MaxHeight != 0 ? g->MaxHeight : g->TitleHeight) : 0;
        SysCaptionTaller = ExBorder != nullptr && Zoomed() && SysCaptHeight(HostForm) + 4 > limit;
        UpdateIconsIndexes();
        // The skin is announced before it is marked active: the form's section is what counts.
        if (skinData_->Skinned()) CheckSysMenu(true);
        if (!manager->HasState(fw::csLoading)) InitMenuItems(true);
        skinData_->BackgroundStale = true;
        MenuLineCount = -1;
        if (IsMDIParent()) HookMDI(true);
        if (UseGlobalColor && !skinData_->CustomColor()) HostForm->SetColor(manager->GetGlobalColor());
    }
    if (CtrlAdapter == nullptr)
        AdapterCreate();
    else
        CtrlAdapter->AddAllItems(nullptr);
}

void TsSkinProvider::RefreshSkin(fw::TMessage& Message) {
    TsSkinManager* manager = Manager();
    AdapterCreate();
    if (DrawNonClientArea()) UpdateScrollHandler();
    if (HostForm->Parent() != nullptr && !IsMDIChild())
        skinData_->StateFlags = static_cast<std::uint16_t>(skinData_->StateFlags & ~ssNoOwnCache);
    // The menus follow the skin as it is now: the menu line is measured again and the items are
    // drawn by the skin's painter, or by the platform again.
    MenuLineCount = -1;
    if (manager != nullptr && !manager->HasState(fw::csLoading)) {
        UpdateMenu();
        InitMenuItems(IsSkinned());
    }
    if (HaveBorder(this)) RegionDirty = true;
    if (!HostForm->Visible()) return;
    skinData_->BackgroundStale = true;
    // The border window comes and goes with the manager's setting, whatever it was before.
    InitExBorders(manager != nullptr && manager->GetExtendedBorders());
    if (!CoreState().InAnimationProcess && HostForm->HandleAllocated()) RedrawAfterRefresh();
    if (UseGlobalColor && !skinData_->CustomColor() && manager != nullptr)
        HostForm->SetColor(manager->GetGlobalColor());
    // The MDI client gets its handler back when the skin came back (it was announced before it
    // was active, so the handler could not be made then).
    if (MDISupport != nullptr) MDISupport->ConnectToClient();
    skinData_->SetUpdating(false);
    if (SysMenu != nullptr) SysMenu->UpdateGlyphs();
    SendToAdapter(Message);
    if (ExBorder != nullptr) ExBorder->UpdateExBordersPos(true, 255);
}

void TsSkinProvider::RedrawAfterRefresh() {
    const win::UINT flags =
        win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_NOCHILDREN | win::RDW_UPDATENOW | win::RDW_FRAME;
    fw::TCustomForm* active = IsMDIParent() ? HostForm->ActiveMDIChild() : nullptr;
    if (active != nullptr && active->HandleAllocated() && win::IsZoomed(active->Handle())) {
        // The maximized child's title buttons stand in the parent's menu line.
        SendToForm(HostForm, win::WM_NCPAINT, 0, 0);
        win::InvalidateRect(active->Handle(), nullptr, true);
        return;
    }
    win::RedrawWindow(HostForm->Handle(), nullptr, nullptr, flags);
    if (IsMDIParent() && HostForm->ClientHandle() != nullptr)
        win::RedrawWindow(HostForm->ClientHandle(), nullptr, nullptr, flags);
}

void TsSkinProvider::AnswerBGInfo(TmvBGInfo& Info) {
    Info.Offset = {0, 0};
    const bool live = HostForm != nullptr && HostForm->HandleAllocated();
    if (Info.DrawWanted && live) {
        Info.Offset.x += OffsetX();
        Info.Offset.y += OffsetY();
    }
    TsSkinManager* manager = Manager();
    int state = ActiveState ? 1 : 0;
    if (manager != nullptr && manager->IsValidSkinIndex(skinData_->SectionIndex))
        state = std::min(state, manager->SectionAt(skinData_->SectionIndex)->States - 1);
    else
        state = std::min(state, 0);
    InitBGInfo(skinData_.get(), Info, state, nullptr);
    if (Info.AnswerKind == btCache && !Info.DrawWanted && Info.Bmp == nullptr)
        Info.Bmp = skinData_->CacheBitmap.get();
    if (live) {
        Info.Offset.x += OffsetX();
        Info.Offset.y += OffsetY();
    }
}

// ---- Publishing ----------------------------------------------------------------------------------

namespace {
const bool kRegistered = (fw::RegisterClass<TsSkinProvider>(), true);
}  // namespace

void TsSkinProvider::Publish(fw::TPublisher<TsSkinProvider>& p) {
    p.Object<TmvAddedTitle>("AddedTitle", &TsSkinProvider::AddedTitle);
    p.Bool("AllowExtBorders", &TsSkinProvider::AllowExtBorders, &TsSkinProvider::SetAllowExtBorders)
        .SetDefault(1);
    p.Bool("AllowBlendOnMoving", &TsSkinProvider::AllowBlendOnMoving, &TsSkinProvider::AllowBlendOnMoving)
        .SetDefault(1);
    p.Enum("CaptionAlignment", {"taLeftJustify", "taRightJustify", "taCenter"},
           &TsSkinProvider::CaptionAlignment, &TsSkinProvider::SetCaptionAlignment)
        .SetDefault(fw::taLeftJustify);
    p.Bool("DrawNonClientArea", &TsSkinProvider::DrawNonClientArea, &TsSkinProvider::SetDrawNonClientArea)
        .SetDefault(1);
    p.Object<TsCommonData>("SkinData", &TsSkinProvider::SkinData);
    p.Enum("GripMode", {"gmNone", "gmRightBottom"}, &TsSkinProvider::GripMode, &TsSkinProvider::GripMode)
        .SetDefault(gmNone);
    p.Bool("MakeSkinMenu", &TsSkinProvider::MakeSkinMenu, &TsSkinProvider::MakeSkinMenu).SetDefault(0);
    p.Str("MenuLineSkin", &TsSkinProvider::MenuLineSkin, &TsSkinProvider::SetMenuLineSkin);
    p.Enum("ResizeMode", {"rmStandard", "rmBorder"}, &TsSkinProvider::ResizeMode, &TsSkinProvider::ResizeMode)
        .SetDefault(rmStandard);
    p.Bool("ScreenSnap", &TsSkinProvider::ScreenSnap, &TsSkinProvider::ScreenSnap).SetDefault(0);
    p.Int("SnapBuffer", &TsSkinProvider::SnapBuffer, &TsSkinProvider::SnapBuffer).SetDefault(10);
    p.Bool("ShowAppIcon", &TsSkinProvider::ShowAppIcon, &TsSkinProvider::SetShowAppIcon).SetDefault(1);
    p.Object<fw::TCollection>("TitleButtons",
                              [](const TsSkinProvider* o) -> fw::TCollection* { return o->TitleButtons(); });
    p.Object<TsTitleIcon>("TitleIcon", &TsSkinProvider::TitleIcon);
    p.Str("TitleSkin", &TsSkinProvider::TitleSkin, &TsSkinProvider::SetTitleSkin);
    p.Bool("UseGlobalColor", &TsSkinProvider::UseGlobalColor, &TsSkinProvider::SetUseGlobalColor)
        .SetDefault(1);
    p.Event<void(TmvAnimEvent)>("OnAfterAnimation", &TsSkinProvider::OnAfterAnimation,
                                &TsSkinProvider::OnAfterAnimation);
    p.Event<void(fw::TMessage&)>("OnExtHitTest", &TsSkinProvider::OnExtHitTest,
                                 &TsSkinProvider::OnExtHitTest);
    p.Event<void(fw::TComponent*, bool&, std::string&)>("OnSkinItem", &TsSkinProvider::OnSkinItem,
                                                        &TsSkinProvider::OnSkinItem);
}

}  // namespace skin
