/*
 * Puts skin handlers on windows and controls by replacing their message procedure, and takes them
 * off again. InitializeMVWnd installs either a thunk on a bare window or a method slot on a
 * framework control; both lead to Dispatch and on to mvWndProc, which answers a message itself or
 * hands it to the replaced procedure through PassOn. Three fields carry the lifetime: detached_
 * says the handler has let go of its window, retired_ that it is due to be freed, and
 * dispatchDepth_ counts the messages still running inside it, so that deletion waits for the
 * outermost one. Painting is lazy: messages set BackgroundStale, and PrepareCache redraws the
 * cached bitmap only while that flag is set.
 */
#include "skin/forms/sb_utils.h"

#include <deque>
#include <memory>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "platform/sys/optional_entries.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/skin_options.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/glow.h"
#include "skin/forms/menus.h"
#include "skin/forms/skin_provider.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/item_paint.h"

namespace skin {

// These pointers are null until startup has run, and stay null when the library or the export is
// not found, so a caller has to test them before use.
TFlatSBProc Mv_InitializeFlatSB = nullptr;
TFlatSBProc Mv_UninitializeFlatSB = nullptr;
TGetScrollBarInfoProc Mv_GetScrollBarInfo = nullptr;

namespace {
bool started = false;
}  // namespace

void SBUtilsStartup() {
    started = true;
    // Neither library handle is released here, which keeps the addresses taken from it valid.
    win::HMODULE user = win::LoadLibraryA("user32.dll");
    Mv_GetScrollBarInfo =
        user ? reinterpret_cast<TGetScrollBarInfoProc>(win::GetProcAddress(user, "GetScrollBarInfo"))
             : nullptr;
    win::HMODULE comctl = win::LoadLibraryA("comctl32.dll");
    Mv_UninitializeFlatSB =
        comctl ? reinterpret_cast<TFlatSBProc>(win::GetProcAddress(comctl, "UninitializeFlatSB")) : nullptr;
    Mv_InitializeFlatSB =
        comctl ? reinterpret_cast<TFlatSBProc>(win::GetProcAddress(comctl, "InitializeFlatSB")) : nullptr;
}

void SBUtilsEnsureStarted() {
    if (!started) SBUtilsStartup();
}

// ---- Method slots -----------------------------------------------------------------------------------------

TmvMethodSlot* TmvMethodSlot::Make(fw::TWndMethod Target, fw::TWndMethod PassTo, fw::TComponent* Holder) {
    // Never freed: a subclasser may hold a slot's method for as long as the program runs.
    static auto* slots = new std::deque<TmvMethodSlot>;
    // A deque does not move its elements when it grows at the end, so the pointer returned here
    // stays good after later slots are added.
    TmvMethodSlot& slot = slots->emplace_back();
    slot.Target = Target;
    slot.PassTo = PassTo;
    slot.Holder = Holder;
    return &slot;
}

// A slot without a target is a pass-through: the message goes straight to PassTo, the method that
// was in place before the slot. This lets a slot outlive its handler inside somebody else's chain.
void TmvMethodSlot::Call(fw::TMessage& Message) {
    if (Target) {
        const fw::TDispatchHold hold(Holder);
        Target(Message);
    } else {
        PassTo(Message);
    }
}

// ---- TmvMainWnd -------------------------------------------------------------------------------------------

TmvMainWnd::TmvMainWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                       const std::string& SkinSection, bool /*Repaint*/)
    : WndHandle(Wnd), Manager(SkinManager), SkinData(SkinData_ != nullptr ? SkinData_ : MakeOwnSkinData()) {
    if (Manager == nullptr) Manager = SkinData->GetSkinManager();
    // The global option can only switch the own font on; when it is off, the value already in the
    // skin data is kept.
    SkinData->SetCustomFont(CoreState().mv_KeepOwnFont || SkinData->CustomFont());
    // A section already set in the skin data wins over the one passed in.
    if (SkinData->SkinSection().empty()) SkinData->SetSkinSection(SkinSection);
    InDialog = FormsState().mvDlgMode;
}

// Used when the caller brings no skin data. It runs inside the constructor's initializer list, so
// ownSkinData_ has to be declared before SkinData; otherwise its own initialization would come
// later and lose the object made here.
TsCommonData* TmvMainWnd::MakeOwnSkinData() {
    ownSkinData_ = std::make_unique<TsCommonData>(nullptr, true);
    ownSkinData_->CtrlCode = 0;
    return ownSkinData_.get();
}

void TmvMainWnd::Attach(bool /*Repaint*/) {
    // The standard parameters and the caption are taken before the procedure is replaced, while
    // the window still answers with its own.
    SaveStdParams();
    SkinParamsSet = false;
    Caption = win::GetWindowTextString(WndHandle);
    InitializeMVWnd(this, WndHandle);
    MakeHostOpaque();
}

void TmvMainWnd::MakeHostOpaque() {
    // Attaching may have ended in the handler's destruction: nothing is given to the host then.
    if (detached_) return;
    fw::TControl* host = SkinData->HostControl;
    // A host that is already opaque is left alone and not recorded, so detaching removes the style
    // only where it was added here.
    if (host == nullptr || (host->ControlStyle() & fw::csOpaque) != 0) return;
    host->SetControlStyle(host->ControlStyle() | fw::csOpaque);
    hostMadeOpaque_ = true;
}

void TmvMainWnd::GiveBackHostStyle() {
    if (!hostMadeOpaque_) return;
    // Cleared before the style is touched, so a second call from another detaching path does
    // nothing.
    hostMadeOpaque_ = false;
    if (fw::TControl* host = SkinData->HostControl)
        host->SetControlStyle(host->ControlStyle() & ~fw::csOpaque);
}

// The result of RestoreProcedure is not used: even with another subclasser on top, the handler
// counts as detached afterwards. Retire, which DestroyHandler calls next, deals with a procedure
// that could not be put back.
void TmvMainWnd::Detach() {
    if (detached_ || Manager == nullptr) return;
    RestoreProcedure();
    RemoveOwnProperty();
    RestoreStdParams();
    GiveBackHostStyle();
    detached_ = true;
}

// Takes the handler off its window and frees it, at once or later. Called while a message is
// running (depth 1, say), it only marks the handler retired; the hold in Dispatch deletes it when
// the depth falls to 0. A repeated call during that time is stopped by the retired_ test.
void TmvMainWnd::DestroyHandler(TmvMainWnd* Handler) {
    if (Handler == nullptr || Handler->retired_) return;
    Handler->Detach();
    Handler->Retire();
    // Detach returns early for a handler without a manager, so the flag is set here as well.
    Handler->detached_ = true;
    Handler->retired_ = true;
    // The handler lifetime rule: a handler is freed here or by the last THold, nowhere else.
    if (Handler->dispatchDepth_ == 0) delete Handler;
}

// For callers that own the skin data the handler paints with. If a message is still running, the
// data moves into the handler and lives as long as it does; otherwise it is freed on return, after
// detaching has finished using it.
void TmvMainWnd::DestroyHandler(TmvMainWnd* Handler, std::unique_ptr<TsCommonData> PaintedWith) {
    if (Handler != nullptr && PaintedWith.get() == Handler->SkinData && Handler->dispatchDepth_ > 0)
        Handler->keptSkinData_ = std::move(PaintedWith);
    DestroyHandler(Handler);
}

// Holds nest: a message sent from within another raises the depth to 2, and the inner hold brings
// it back to 1 without freeing anything.
TmvMainWnd::THold::THold(TmvMainWnd* Handler) : handler_(Handler) {
    ++handler_->dispatchDepth_;
}

TmvMainWnd::THold::~THold() {
    // The handler lifetime rule: the last hold of a retired handler frees it.
    if (--handler_->dispatchDepth_ == 0 && handler_->retired_) delete handler_;
}

void TmvMainWnd::Dispatch(fw::TMessage& Message) {
    // Declared first and therefore destroyed last, after the framework's hold below. The handler
    // may be gone once this function ends, so nothing may use it after that.
    THold hold(this);
    // What the program frees through Free while the handler works waits for the loop.
    const fw::TDispatchHold held(methodTarget_ != nullptr ? methodTarget_
                                                          : fw::TWinControl::FindControl(WndHandle));
    // Nothing follows the handler's own work here, attached or not.
    static_cast<void>(mvWndProc(Message));
}

TmvMainWnd::~TmvMainWnd() = default;

// Cuts the last ties between the window and the handler, including those RestoreProcedure had to
// leave. The previous procedure goes along with the retired thunk, because other subclassers may
// still call the thunk.
void TmvMainWnd::Retire() {
    if (wndProcThunk_) {
        win::RetireWndProc(wndProcThunk_, PrevWndProc);
        wndProcThunk_ = nullptr;
    }
    if (methodSlot_ != nullptr) {
        methodSlot_->Retire();
        // The old method is put back only while the slot is still the current one; otherwise a
        // later subclasser would be thrown out of the chain.
        if (methodTarget_ != nullptr && methodTarget_->WindowProc == methodSlot_->Method())
            methodTarget_->WindowProc = prevProcMethod_;
        methodSlot_ = nullptr;
    }
    methodTarget_ = nullptr;
    RemoveOwnProperty();
}

// Puts the replaced procedure back if the handler's own is still on top. Returns false when
// somebody subclassed later, leaving thunk or slot installed; returns true when it was restored or
// there was nothing to restore.
bool TmvMainWnd::RestoreProcedure() {
    if (methodSlot_ != nullptr) {
        if (methodTarget_ == nullptr) return true;
        // Somebody replaced the method after us: the slot stays in that chain.
        if (methodTarget_->WindowProc != methodSlot_->Method()) return false;
        methodTarget_->WindowProc = prevProcMethod_;
        methodTarget_ = nullptr;
        methodSlot_->Retire();
        methodSlot_ = nullptr;
        return true;
    }
    if (wndProcThunk_) {
        // A window that no longer exists cannot hold a later subclass, so it does not count as a
        // failure: only the thunk is retired.
        if (win::GetWindowProc(WndHandle) != wndProcThunk_ && win::IsWindow(WndHandle)) return false;
        if (win::IsWindow(WndHandle)) win::SetWindowProc(WndHandle, PrevWndProc);
        win::RetireWndProc(wndProcThunk_, PrevWndProc);
        wndProcThunk_ = nullptr;
        PrevWndProc = nullptr;
    }
    return true;
}

// Compares the stored value first, so that a property set by another handler on the same window is
// not removed.
void TmvMainWnd::RemoveOwnProperty() {
    if (WndHandle != nullptr && win::GetProp(WndHandle, kHandlerProp) == static_cast<win::HANDLE>(this))
        win::RemoveProp(WndHandle, kHandlerProp);
}

// Calls whatever was in place before the handler: the control's method if there is one, else the
// raw window procedure, else nothing with a result of 0. A changed LParam is written back on the
// method route only.
TmvMainWnd::TPassedOn TmvMainWnd::CallPrevWndProc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam,
                                                  win::LPARAM& LParam) {
    win::LRESULT result = 0;
    // A handler whose window went while it handled the message (a handler of the program deleted
    // the control, or its form) has nothing to pass on to: the control's method may be freed.
    if (detached_ && !win::IsWindow(Wnd)) return TPassedOn{result, false};
    if (prevProcMethod_) {
        fw::TMessage m{Msg, WParam, LParam, 0};
        prevProcMethod_(m);
        LParam = m.LParam;
        result = m.Result;
    } else if (PrevWndProc) {
        result = win::CallWindowProc(PrevWndProc, Wnd, Msg, WParam, LParam);
    }
    // The call may have destroyed the window and detached the handler. Reading detached_ here
    // relies on the hold taken in Dispatch; a false answer tells the caller to leave the window
    // and skin data alone.
    return TPassedOn{result, !detached_};
}

// Works on a copy of LParam, so only the result travels back into Message.
bool TmvMainWnd::PassOn(fw::TMessage& Message) {
    win::LPARAM lp = Message.LParam;
    const TPassedOn passed = CallPrevWndProc(WndHandle, Message.Msg, Message.WParam, lp);
    Message.Result = passed.Result;
    return passed.Attached;
}

void TmvMainWnd::WindowGoing(fw::TMessage& Message) {
    // A hover glow shown for the window would stay on the screen without it.
    if (SkinData != nullptr && SkinData->GlowHandle >= 0) {
        HideGlow(SkinData->GlowHandle);
        SkinData->GlowHandle = -1;
    }
    // Whatever the answer, the handler lets go of the window below.
    if (PrevWndProc || PrevProcMethod())
        static_cast<void>(PassOn(Message));
    else
        Message.Result = win::DefWindowProc(WndHandle, Message.Msg, Message.WParam, Message.LParam);
    // Passing the message on can bring in a nested destroy message that has already done the work
    // below.
    if (detached_) return;
    try {
        LetGoOfWindow();
    } catch (...) {
        // The window is going whatever failed in giving it back.
    }
    // Subclassed after the handler, the window (or its control) could not be given back: the
    // handler still lets go of it, staying in that chain only as a pass-through, so that nothing
    // of the window or its dying control is touched again.
    if (methodSlot_ != nullptr || wndProcThunk_) Retire();
    detached_ = true;
}

void TmvMainWnd::LetGoOfWindow() {
    // UninitializeMVWnd takes the pointer by reference, so it gets a local one. FreeHandler is
    // false because the handler is still in the middle of a message.
    TmvMainWnd* self = this;
    UninitializeMVWnd(WndHandle, false, false, self);
}

// Returns whether the handler is still attached. A case that breaks out of a switch goes on
// towards PassOn at the end; a case that returns has finished with the message, and the replaced
// procedure does not see it unless the case passed it on itself.
bool TmvMainWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough()) {
        return PassOn(Message);
    }
    switch (Message.Msg) {
        case win::WM_DESTROY:
        case win::WM_NCDESTROY:
            WindowGoing(Message);
            return !Detached();
        case win::WM_SIZE:
            SkinData->BackgroundStale = true;
            break;
        case win::WM_SETTEXT:
            // Passed on first, so that the caption read back is the new text.
            if (!PassOn(Message)) return false;
            Caption = win::GetWindowTextString(WndHandle);
            return !Detached();
        case win::WM_CONTEXTMENU:
            if (SkinData->HostControl != nullptr && SkinData->HostControl->PopupMenu() != nullptr &&
                Manager != nullptr && OptionsOf(Manager)->SkinableMenus() != nullptr)
                OptionsOf(Manager)->SkinableMenus()->HookPopupMenu(SkinData->HostControl->PopupMenu(),
                                                                   LookOf(Manager)->Active());
            break;
        case win::WM_MOUSEMOVE:
            if (DefaultManager != nullptr && !LookOf(DefaultManager)->ManagerHasState(fw::csDesigning) &&
                win::IsWindowEnabled(WndHandle) && LookOf(DefaultManager)->ActiveControl != WndHandle)
                LookOf(DefaultManager)->SetActiveControl(WndHandle);
            break;
        case win::WM_PRINT:
            // Printing reuses the paint path: the same parameters, with the device context in
            // WParam, are sent on as WM_PAINT.
            Message.Result = win::SendMessage(WndHandle, win::WM_PAINT, Message.WParam, Message.LParam);
            return !Detached();
        case win::WM_UPDATEUISTATE:
            return !Detached();
        default:
            break;
    }
    // Handled ahead of the general test for an active skin because AnswerParentUpdated makes that
    // test itself.
    if (Message.Msg == SM_MORVANTCMD && SkinCommandOf(Message.WParam) == SKC_PARENTUPDATED) {
        if (AnswerParentUpdated()) return !Detached();
        return PassOn(Message);
    }
    TsSkinManager* m = SkinData != nullptr ? SkinData->GetSkinManager() : nullptr;
    // Without an active skin, for ordinary messages and for commands above 60, the handler is
    // transparent.
    if (m == nullptr || !LookOf(m)->Active() || Message.Msg != SM_MORVANTCMD ||
        SkinCommandOf(Message.WParam) > 60) {
        return PassOn(Message);
    }
    // Broadcast commands carry the sending manager in LParam, and windows of another manager
    // ignore them. For other commands LParam is a pointer or a device context, and this flag means
    // nothing.
    const bool own = reinterpret_cast<TsSkinManager*>(Message.LParam) == m;
    switch (SkinCommandOf(Message.WParam)) {
        case SKC_NEWSKIN:
            if (own) {
                SkinData->UpdateIndexes();
                SkinData->BackgroundStale = true;
                // The children are told here, and the break still lets the replaced procedure see
                // the command; SKC_REFRESH by contrast ends in this handler.
                MorvantBroadCastCheck(SkinData->HostControl, WndHandle, Message);
            }
            break;
        case SKC_REFRESH:
            if (own) {
                SkinData->UpdateIndexes();
                SkinData->BackgroundStale = true;
                SkinData->SetUpdating(false);
                if (win::IsWindowVisible(WndHandle)) win::SendMessage(WndHandle, win::WM_PAINT, 0, 0);
                return !Detached();
            }
            break;
        case SKC_GETUPDATING:
            Message.Result = SkinData->UpdatingFlag ? 1 : 0;
            return !Detached();
        case SKC_MOVENEEDSREPAINT:
            if (SkinData->HostControl != nullptr && CommonMessage(Message, SkinData)) return !Detached();
            break;
        case SKC_PREPARECACHE:
            PrepareCache(SkinData, WndHandle, false);
            break;
        case SKC_GETBGINFO:
            if (Message.LParam != 0)
                InitBGInfo(SkinData, *reinterpret_cast<TmvBGInfo*>(Message.LParam), 0, WndHandle);
            return !Detached();
        case SKC_SETPRINTDC:
            // A non-zero LParam is the device context to print to and turns printing on; zero
            // turns it off and clears the target.
            if (Message.LParam != 0)
                SkinData->StateFlags |= ssPrinting;
            else
                SkinData->StateFlags &= static_cast<std::uint16_t>(~ssPrinting);
            SkinData->PrintTarget = reinterpret_cast<win::HDC>(Message.LParam);
            break;
        default:
            if (AnswerCommonSkinCommand(Message, own)) return !Detached();
            break;
    }
    return PassOn(Message);
}

bool TmvMainWnd::AnswerParentUpdated() {
    TsSkinLook* m = LookOf(SkinData != nullptr ? SkinData->GetSkinManager() : nullptr);
    return m != nullptr && m->Active() && ParentUpdated();
}

bool TmvMainWnd::ParentUpdated(win::UINT Redraw) {
    // A false result makes mvWndProc pass the command on instead of treating it as answered.
    if (!SkinData->EndOwnWait()) return false;
    if (!SkinData->UpdatingFlag) win::RedrawWindow(WndHandle, nullptr, nullptr, Redraw);
    return true;
}

// True means the message is finished; false sends the caller on to PassOn. SKC_GETCOLOR passes the
// message on itself and so has to return true on both paths, or the replaced procedure would get
// it twice.
bool TmvMainWnd::AnswerCommonSkinCommand(fw::TMessage& Message, bool Own) {
    switch (SkinCommandOf(Message.WParam)) {
        case SKC_REMOVESKIN:
            if (Own) RestoreStdParams();
            return false;
        case SKC_SETSECTION:
            if (Message.LParam != 0)
                SkinData->SetSkinSection(reinterpret_cast<TmvSectionInfo*>(Message.LParam)->SectionName);
            return false;
        case SKC_GETCOLOR:
            // The replaced procedure's colour wins; the skin's background colour otherwise.
            if (!PassOn(Message)) return true;
            if (Message.Result == 0)
                Message.Result = static_cast<win::LRESULT>(GetBGColor(SkinData, 0, WndHandle));
            return true;
        default:
            return AnswerSkinQuery(Message);
    }
}

// ---- Attaching and detaching ------------------------------------------------------------------------------

void InitializeMVWnd(TmvMainWnd* Handler, win::HWND Wnd) {
    Handler->SelfScrolling = false;
    Handler->WndHandle = Wnd;
    win::SetProp(Wnd, kHandlerProp, static_cast<win::HANDLE>(Handler));
    TsCommonData* sd = Handler->SkinData;
    fw::TObject* host = sd->HostObject;
    // A bare window gets a thunk at the Windows level. With a host control or a skin provider the
    // WindowProc method is replaced instead, for a provider that of its form.
    if (sd->HostControl == nullptr && (host == nullptr || !host->Is<TsSkinProvider>())) {
        // Stored before the thunk goes in, since messages may arrive as soon as it is installed.
        // The method route below keeps the same order.
        Handler->PrevWndProc = win::GetWindowProc(Wnd);
        // The thunk holds the handler as a plain pointer, so it has to be retired before the
        // handler is deleted; Retire sees to that.
        Handler->wndProcThunk_ =
            win::MakeWndProc([Handler](win::HWND, win::UINT m, win::WPARAM w, win::LPARAM l) {
                fw::TMessage msg{m, w, l, 0};
                // As the framework's own controls do: an exception ends the message here.
                try {
                    Handler->Dispatch(msg);
                } catch (...) {
                    if (fw::Application != nullptr) fw::Application->HandleException(Handler);
                }
                return msg.Result;
            });
        win::SetWindowProc(Wnd, Handler->wndProcThunk_);
        return;
    }
    fw::TControl* target = nullptr;
    if (host != nullptr && host->Is<TsSkinProvider>())
        target = static_cast<TsSkinProvider*>(host)->Form();
    else
        target = sd->HostControl;
    if (target == nullptr) return;
    Handler->methodTarget_ = target;
    Handler->prevProcMethod_ = target->WindowProc;
    Handler->methodSlot_ =
        TmvMethodSlot::Make(fw::TWndMethod(Handler, &TmvMainWnd::Dispatch), Handler->prevProcMethod_);
    target->WindowProc = Handler->methodSlot_->Method();
}

// Gives the window back and, if asked, frees the handler and clears the caller's pointer. Unlike
// Detach, it marks the handler detached only if the procedure was really restored; otherwise the
// handler stays in the chain and a later call can try again.
void UninitializeMVWnd(win::HWND Wnd, bool FreeHandler, bool Repaint, TmvMainWnd*& Handler) {
    if (Handler == nullptr) return;
    if (!Handler->detached_) {
        const bool restored = Handler->RestoreProcedure();
        Handler->RemoveOwnProperty();
        Handler->RestoreStdParams();
        Handler->GiveBackHostStyle();
        // Redrawn after the restoring steps, so that the frame is painted without the skin when
        // the old procedure is back.
        if (win::IsWindowVisible(Wnd)) Mv_RedrawNonClient(Wnd, Repaint);
        if (restored) Handler->detached_ = true;
    }
    if (FreeHandler) {
        TmvMainWnd::DestroyHandler(Handler);
        Handler = nullptr;
    }
}

// The scroll version has three routes. With a host control everything is undone here and the
// handler counts as detached in any case. Without one, UninitializeMVWnd does the work if the
// handler is to be kept. If it is to be freed, DestroyHandler detaches it.
void UninitializeMVScroll(win::HWND Wnd, bool FreeHandler, bool Repaint, TmvScrollWnd*& Handler) {
    if (Handler == nullptr) return;
    if (!Handler->detached_ && Handler->SkinData->HostControl != nullptr) {
        Handler->RestoreProcedure();
        Handler->RemoveOwnProperty();
        Handler->RestoreStdParams();
        Handler->GiveBackHostStyle();
        // The bars go before the redraw, so that the frame is not painted with them again.
        Handler->HorzBar.reset();
        Handler->VertBar.reset();
        if (win::IsWindowVisible(Wnd)) Mv_RedrawNonClient(Wnd, Repaint);
        Handler->detached_ = true;
    } else if (!Handler->detached_ && !FreeHandler) {
        // A window handler of its own: given back like any other (the procedure only while on top).
        TmvMainWnd* h = Handler;
        UninitializeMVWnd(Wnd, false, Repaint, h);
    }
    if (FreeHandler) {
        TmvMainWnd::DestroyHandler(Handler);
        Handler = nullptr;
    }
}

namespace {

// The cache of a disabled host control dimmed the way the window asks for (blended by default).
void DimIfDisabled(TsCommonData* SkinData, win::HWND Wnd) {
    fw::TControl* host = SkinData->HostControl;
    if (host == nullptr || host->Enabled()) return;
    // The window may overwrite this value through the pointer sent with the command; if it does
    // not answer, blending stays.
    TsDisabledKind kind = dkBlended;
    SendAMessage(Wnd, SKC_GETDISABLEDKIND, reinterpret_cast<win::LPARAM>(&kind));
    BmpDisabledKind(SkinData->CacheBitmap.get(), kind, host->Parent(), GetParentCache(SkinData),
                    win::POINT{host->Left(), host->Top()});
}

}  // namespace

// Brings the cached bitmap up to date and does nothing while it is current. BackgroundStale is
// cleared only at the two successful ends, so a call that gives up early, for example because the
// window has no parent, is repeated next time.
void PrepareCache(TsCommonData* SkinData, win::HWND Wnd, bool BorderMode) {
    if (SkinData == nullptr || !SkinData->BackgroundStale || Wnd == nullptr) return;
    win::RECT R;
    if (!win::GetWindowRect(Wnd, &R)) return;
    const int w = R.right - R.left, h = R.bottom - R.top;
    if (SkinData->CacheBitmap == nullptr) {
        SkinData->CacheBitmap = std::make_unique<fw::TBitmap>();
        SkinData->CacheBitmap->SetPixelFormat(fw::pf32bit);
    }
    SkinData->CacheBitmap->SetSize(w, h);
    TsSkinArrays* m = SkinOf(SkinData->GetSkinManager());
    // Border mode draws a plain window-coloured box with a one-pixel frame and needs no parent. If
    // the skin's border colour is sFuchsia, this is skipped and the normal painting below is used.
    if (BorderMode && DefaultManager != nullptr && SkinOf(DefaultManager)->SkinGlobals() != nullptr) {
        const fw::TColor border = SkinOf(DefaultManager)->SkinGlobals()->BorderColor;
        if (border != static_cast<fw::TColor>(sFuchsia)) {
            fw::TCanvas* c = SkinData->CacheBitmap->Canvas();
            c->Brush()->SetColor(fw::clWindow);
            c->FillRect(win::RECT{0, 0, w, h});
            c->Brush()->SetColor(border);
            c->FrameRect(win::RECT{0, 0, w, h});
            DimIfDisabled(SkinData, Wnd);
            SkinData->BackgroundStale = false;
            return;
        }
    }
    win::HWND parent = win::GetParent(Wnd);
    if (parent == nullptr) return;
    // The offset of the window within its parent's client area, used to line up the parent's
    // background. A window at screen 110,220 in a parent whose client area starts at 100,200 gives
    // 10,20.
    win::POINT origin{R.left, R.top};
    if (!win::ScreenToClient(parent, &origin)) return;
    if (m != nullptr && m->IsValidSkinIndex(SkinData->SectionIndex)) {
        TmvBGInfo bg;
        GetBGInfo(&bg, parent, false);
        TCacheInfo ci = BGInfoToCI(bg);
        // The hot state is asked for only if the skin has something different to show for it.
        const int state = (SkinData->HasFocus || SkinData->Hovered) && MayBeHot(SkinData) ? 1 : 0;
        PaintItem(SkinData, ci, true, state, win::RECT{0, 0, w, h}, origin, SkinData->CacheBitmap.get(),
                  !BorderMode);
    }
    DimIfDisabled(SkinData, Wnd);
    SkinData->BackgroundStale = false;
}

TmvScrollWnd* HookScrollWnd(win::HWND Wnd, TsSkinManager* SkinManager, TsCommonData* SkinData) {
    // Null here means that the window already has a handler, which stays in place; a second one is
    // not stacked on top.
    if (Mv_GetScrollWndFromHwnd(Wnd) != nullptr) return nullptr;
    return TmvMainWnd::Create<TmvScrollWnd>(Wnd, SkinData, SkinManager, "", true);
}

void InitControl(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager) {
    if (SkinManager != nullptr && LookOf(SkinManager)->Active()) HookScrollWnd(Wnd, SkinManager, SkinData);
}

bool Scrolls_SetStyle(win::HWND Wnd, int Bar, int Style) {
    auto* h = dynamic_cast<TmvScrollWnd*>(Mv_GetScrollWndFromHwnd(Wnd));
    if (h == nullptr) return false;
    // Only the low 16 bits count: 0x12345 is stored as 0x2345.
    const auto style = static_cast<std::uint16_t>(Style & 0xFFFF);
    // Bar follows the Windows numbering: 0 horizontal, 1 vertical, 3 both. A bar that does not
    // exist is skipped, and the result is still true.
    if ((Bar == 0 || Bar == 3) && h->HorzBar.get()) h->HorzBar->DrawStyle = style;
    if ((Bar == 1 || Bar == 3) && h->VertBar.get()) h->VertBar->DrawStyle = style;
    if (win::IsWindowVisible(Wnd)) Mv_RedrawNonClient(Wnd, true);
    return true;
}

// ---- Helpers ----------------------------------------------------------------------------------------------

void MorvantBroadCastCheck(fw::TControl* Control, win::HWND Wnd, fw::TMessage& Message) {
    if (Control != nullptr) {
        // A control without a window of its own has no child windows to tell, so nothing is sent
        // for it.
        if (Control->Is<fw::TWinControl>()) MorvantBroadCast(static_cast<fw::TWinControl*>(Control), Message);
    } else {
        MorvantBroadCast(Wnd, Message);
    }
}

// True if the border mask holds more than one image or the section has more than one state. With
// one of each, hovering would look no different, and PrepareCache keeps to state 0.
bool MayBeHot(const TsCommonData* SkinData) {
    TsSkinArrays* m = SkinOf(SkinData != nullptr ? SkinData->GetSkinManager() : nullptr);
    if (m == nullptr || !m->IsValidSkinIndex(SkinData->SectionIndex) ||
        !m->IsValidImgIndex(SkinData->BorderMaskIndex))
        return false;
    const auto& mask = *m->MaskAt(SkinData->BorderMaskIndex);
    return mask.ImageCount > 1 || m->SectionAt(SkinData->SectionIndex)->States > 1;
}

// Collects the screen rectangles of a window and its parent, its size, and its position in the
// parent's client area. Without a parent, ParentBounds is all zero and Origin stays in screen
// coordinates.
void InitCtrlData(win::HWND Wnd, win::HWND& Parent, win::RECT& Bounds, win::RECT& ParentBounds,
                  win::SIZE& Extent, win::POINT& Origin) {
    win::GetWindowRect(Wnd, &Bounds);
    Parent = win::GetParent(Wnd);
    ParentBounds = win::RECT{};
    if (Parent != nullptr) win::GetWindowRect(Parent, &ParentBounds);
    Extent = win::SIZE{Bounds.right - Bounds.left, Bounds.bottom - Bounds.top};
    Origin = win::POINT{Bounds.left, Bounds.top};
    if (Parent != nullptr) win::ScreenToClient(Parent, &Origin);
}

// Searches depth first along component ownership, not along the parent windows. Root itself is not
// compared.
fw::TComponent* FindControlByHandle(win::HWND Handle, fw::TComponent* Root) {
    if (Root == nullptr) return nullptr;
    for (int i = 0; i < Root->ComponentCount(); ++i) {
        fw::TComponent* c = Root->Components(i);
        if (c->Is<fw::TWinControl>()) {
            auto* wc = static_cast<fw::TWinControl*>(c);
            // HandleAllocated has to come first: asking for Handle on a control that has no window
            // yet would create one.
            if (wc->HandleAllocated() && wc->Handle() == Handle) return c;
        }
        if (fw::TComponent* found = FindControlByHandle(Handle, c)) return found;
    }
    return nullptr;
}

// Climbs until GetParent returns null. For a popup window GetParent gives the owner, so the
// message can end up at the owning form rather than at the popup itself. A null Wnd sends nothing.
void NotifyTopLevelAdapter(win::HWND Wnd) {
    win::HWND top = Wnd;
    while (win::HWND p = win::GetParent(top)) top = p;
    if (top != nullptr) win::SendMessage(top, SM_MORVANTCMD, win::MAKEWPARAM(0, SKC_ADDTOADAPTER), 0);
}

}  // namespace skin
