/*
 * Skins windows of the thread by handle as a CBT hook reports their creation and activation.
 * SkinHookCBT sorts a new window by class: popup menus get a handler kept in MnuArray, while
 * dialogs and other candidates go to AddSupportedForm, which puts a TmvProvider into
 * mvSupportedList. That list holds raw pointers, so CleanArray and FreeSupportedList delete the
 * providers by hand and leave null slots that a walker of the list has to tolerate.
 * InstallCreationHook makes the list, and without it AddSupportedForm refuses every window.
 */
#include "skin/windows/skin_hook.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>

#include "framework/rtl/classes.h"
#include "framework/vcl/forms.h"
#include "skin/core/messages.h"
#include "skin/core/skin_options.h"
#include "skin/core/vcl_utils.h"
#include "skin/windows/dialog_wnd.h"
#include "skin/windows/dials.h"
#include "skin/windows/mnu_wnd.h"
#include "skin/windows/tab_wnd.h"
#include "skin/windows/windows_state.h"

namespace skin {

win::HHOOK HookCallback = nullptr;

namespace {

constexpr std::uintptr_t kPopupMenuAtom = 0x8000;
constexpr std::uintptr_t kDialogAtom = 0x8002;

// The class of a new window as the creation record gives it: an atom below 0x10000 ("#32768" names
// the atom 0x8000), or 0x10000 for a class name.
std::uintptr_t ClassValue(const win::CREATESTRUCT* cs) {
    // A missing record or class gives 0, which matches no branch of the hook. Other atoms below
    // 0x10000 match none either, so such windows are not skinned at creation.
    if (cs == nullptr || cs->lpszClass == nullptr) return 0;
    if (win::IS_INTRESOURCE(cs->lpszClass)) return reinterpret_cast<std::uintptr_t>(cs->lpszClass);
    if (std::strcmp(cs->lpszClass, "#32768") == 0) return kPopupMenuAtom;
    if (std::strcmp(cs->lpszClass, "#32770") == 0) return kDialogAtom;
    return 0x10000;
}

bool AppDestroying() {
    return fw::Application != nullptr && fw::Application->HasState(fw::csDestroying);
}

// A window placed inside another one (a dialog page inside its dialog). An owned pop-up (a message
// box over its program's window) is a top-level window although GetParent names its owner.
bool HasParentWindow(win::HWND Wnd) {
    return win::GetAncestor(Wnd, win::GA_PARENT) != win::GetDesktopWindow();
}

bool RuleOn(TmvSkinningRule rule) {
    // The rule is a bit index, not a mask: a rule numbered 2 tests 1u << 2 = 4.
    return (OptionsOf(DefaultManager)->SkinningRules() & (1u << rule)) != 0;
}

std::unique_ptr<fw::TStringList> g_skipForms;

}  // namespace

void MakeSkipForms() {
    g_skipForms = std::make_unique<fw::TStringList>();
    g_skipForms->SetSorted(true);
    g_skipForms->Add("TApplication");
    g_skipForms->Add("TfcPopup");
}

// A later ThirdPartySkipForms call makes a new list, so a pointer it returned earlier must not be
// kept across this call.
void FreeSkipForms() {
    g_skipForms.reset();
}

fw::TStringList* ThirdPartySkipForms() {
    // The hook may ask before the library's start-up ran (tests that skip it).
    if (g_skipForms == nullptr) MakeSkipForms();
    return g_skipForms.get();
}

win::LRESULT SkinHookCBT(int code, win::WPARAM wParam, win::LPARAM lParam) {
    // Every path returns this value unchanged, so this hook never blocks a window operation
    // itself. Negative codes match no case below and are only passed on.
    const win::LRESULT result = win::CallNextHookEx(HookCallback, code, wParam, lParam);
    if (AppDestroying()) return result;
    auto wnd = reinterpret_cast<win::HWND>(wParam);
    switch (code) {
        case win::HCBT_CREATEWND: {
            if (wnd == nullptr) break;
            PurgeMnuArray();  // a safe point: no menu handler's procedure runs for a window being created
            const auto* cbt = reinterpret_cast<const win::CBT_CREATEWND*>(lParam);
            const win::CREATESTRUCT* cs = cbt != nullptr ? cbt->lpcs : nullptr;
            const std::uintptr_t cls = ClassValue(cs);
            if (cls == kPopupMenuAtom) {
                if (DefaultManager != nullptr && OptionsOf(DefaultManager)->SkinnedPopups() &&
                    !GetBoolMsg(wnd, SKC_ISSKINNED)) {
                    if (auto* h =
                            TmvMainWnd::Create<TmvMnuWnd>(wnd, nullptr, DefaultManager, "MAINMENU", false))
                        MnuArray.push_back(h);
                }
            } else if (cls == kDialogAtom) {
                // No creation record is passed, so AddSupportedForm asks the window itself for its
                // class name.
                AddSupportedForm(wnd, nullptr);
                // The window is made from its creation record: a place asked for the next skinned
                // dialog goes there too.
                if (cs != nullptr && FindFormInList(wnd) != nullptr) {
                    // Windows takes the position from this record after the hook returns, so
                    // changing it moves the window before it is first placed. -1 keeps the
                    // caller's coordinate: with DlgLeft 200 and DlgTop -1 only x changes.
                    auto* record = const_cast<win::CREATESTRUCT*>(cs);
                    if (WindowsState().DlgLeft != -1) record->x = WindowsState().DlgLeft;
                    if (WindowsState().DlgTop != -1) record->y = WindowsState().DlgTop;
                }
            } else if (cls >= 0x10000) {
                // cs needs no null check here, since ClassValue gives 0 for a null record. A
                // window refused by these tests can still be taken up when it is activated.
                if (GetWndClassName(wnd) == "TPUtilWindow" || cs->dwExStyle == 0 || cs->style == 0 ||
                    win::GetParent(wnd) != nullptr)
                    break;
                fw::TCustomForm* main = fw::Application != nullptr ? fw::Application->MainForm() : nullptr;
                // While the main form has no handle yet, the window being created may be its own,
                // so that case is left out along with the main form's known window.
                if (main == nullptr || (main->HandleAllocated() && main->Handle() != wnd))
                    AddSupportedForm(wnd, nullptr);
            }
            break;
        }
        case win::HCBT_DESTROYWND:
            // This looks for handlers that have already detached, not for wnd. If the handler of
            // wnd has not let go yet, its provider stays until a later destruction.
            CleanArray();
            break;
        case win::HCBT_ACTIVATE:
            // A second chance for windows passed over at creation, such as a form that was still
            // loading then.
            AddSupportedForm(wnd, nullptr);
            break;
        default:
            break;
    }
    return result;
}

// After the common refusals the window takes one of two ways. Without a loaded form behind it, it
// counts only as a system dialog and is bound by handle through InitSkin; with one, it is bound as
// a form through InitForm.
bool AddSupportedForm(win::HWND Wnd, const win::CREATESTRUCT* CreateStruct) {
    if (DefaultManager == nullptr || AppDestroying() || Wnd == nullptr || GetBoolMsg(Wnd, SKC_ISSKINNED))
        return false;
    // A form with a provider of its own (one that waits for its first paint, or one not reached by
    // this skin) never gets a second one.
    if (GetBoolMsg(Wnd, SKC_GETPROVIDER)) return false;
    std::string cls;
    if (CreateStruct != nullptr && CreateStruct->lpszClass != nullptr &&
        !win::IS_INTRESOURCE(CreateStruct->lpszClass))
        cls = CreateStruct->lpszClass;
    // A class given as an atom has no string to read, so the name comes from the window.
    if (cls.empty()) cls = GetWndClassName(Wnd);
    const auto style = static_cast<win::DWORD>(win::GetWindowLongPtr(Wnd, win::GWL_STYLE));
    // A bare WS_POPUP window is refused, while a popup with WS_CAPTION passes because that style
    // includes WS_BORDER.
    if ((style & win::WS_POPUP) && !(style & win::WS_BORDER)) return false;
    // Creation and activation both lead here for the same window, so this keeps it from getting a
    // second provider.
    if (FindFormInList(Wnd) != nullptr) return false;
    if (mvSupportedList == nullptr) return false;
    fw::TCustomForm* form = FindFormOnScreen(Wnd);
    if (form == nullptr || form->HasState(fw::csLoading)) {
        if (cls != "#32770" || HasParentWindow(Wnd) || !RuleOn(srStdDialogs)) return false;
        // With two or more skinned dialogs visible, a further one is taken only if it contains a
        // toolbar; with none or one visible the toolbar is not looked for.
        if (VisibleDlgCount() > 1 && !ControlExists(Wnd, "toolbarwindow32")) return false;
        auto provider = std::make_unique<TmvProvider>(nullptr);
        mvSupportedList->Add(provider.get());
        if (provider->InitSkin(Wnd)) (void)provider.release();  // the list holds it from now on
        return true;
    }
    // Refuses a Tag that has every bit of -98 set, whatever its bits 1, 32 and 64 are. Tags -98
    // and -1 are refused; 0 gives 0 and goes on.
    if ((form->Tag() & -98) == -98) return false;
    fw::TStringList* skip = ThirdPartySkipForms();
    for (int i = 0; i < skip->Count(); ++i)
        if (skip->Strings(i) == cls) return false;
    if (!RuleOn(cls == "TMessageForm" ? srStdDialogs : srStdForms)) return false;
    auto* provider = new TmvProvider(form);
    // From here the list is what keeps the provider, and whoever empties its slot must delete it.
    mvSupportedList->Add(provider);
    provider->InitForm(form);
    // The children of an MDI form are skinned with it, each by a handler of its own.
    if (form->FormStyle() == fw::fsMDIForm) {
        for (int i = 0; i < form->MDIChildCount(); ++i) {
            fw::TCustomForm* child = form->MDIChildren(i);
            // A child may have been reached on its own before, so the tests against a second
            // provider are repeated. The Tag, skip-list and rule tests are not applied to
            // children.
            if (child == nullptr || GetBoolMsg(child->Handle(), SKC_ISSKINNED) ||
                GetBoolMsg(child->Handle(), SKC_GETPROVIDER) || FindFormInList(child->Handle()) != nullptr)
                continue;
            auto* childProvider = new TmvProvider(child);
            mvSupportedList->Add(childProvider);
            childProvider->InitForm(child);
        }
    }
    return true;
}

// Slots are set to null, not removed, so the indexes of a walk already under way, including an
// outer call of this function, stay valid.
void CleanArray() {
    if (mvSupportedList == nullptr) return;
    for (int i = 0; i < mvSupportedList->Count(); ++i) {
        auto* p = static_cast<TmvProvider*>(mvSupportedList->Items(i));
        if (p != nullptr && p->DlgWnd != nullptr && p->DlgWnd->Detached()) {
            // The slot is cleared first: windows destroyed while the provider goes (fade and cover
            // windows of its handler) bring the hook back here.
            const std::unique_ptr<TmvProvider> owned(p);  // the list's slot held it
            mvSupportedList->SetItem(i, nullptr);
        }
    }
}

bool InstallCreationHook() {
    if (HookCallback != nullptr) return false;
    // Made before the hook is set, so the first window reported already finds a list to go into.
    if (mvSupportedList == nullptr) mvSupportedList = std::make_unique<fw::TList>();
    // The current thread's id limits the hook to windows of this thread.
    HookCallback = win::SetWindowsHookExA(win::WH_CBT, &SkinHookCBT, nullptr, win::GetCurrentThreadId());
    return true;
}

void RemoveCreationHook() {
    ClearMnuArray();
    // Unhooked before the providers are freed, so windows destroyed along with them no longer call
    // SkinHookCBT.
    if (HookCallback != nullptr) win::UnhookWindowsHookEx(HookCallback);
    FreeSupportedList();
    HookCallback = nullptr;
}

void ClearMnuArray() {
    for (TmvMnuWnd*& h : MnuArray) {
        TmvMainWnd::DestroyHandler(h);
        h = nullptr;
    }
    MnuArray.clear();
}

void FreeSupportedList() {
    if (mvSupportedList == nullptr) return;
    for (int i = mvSupportedList->Count() - 1; i >= 0; --i) {
        const std::unique_ptr<TmvProvider> owned(static_cast<TmvProvider*>(mvSupportedList->Items(i)));
        // The slot is emptied while the provider still lives; it is deleted at the end of the
        // pass, so a lookup made during its destruction meets null, not a dying object.
        mvSupportedList->SetItem(i, nullptr);
    }
    mvSupportedList.reset();
}

std::string GetWndClassName(win::HWND Wnd) {
    // The zeroed buffer makes a failed call return an empty string; names over 127 characters are
    // cut.
    char buf[128] = {};
    win::GetClassNameA(Wnd, buf, sizeof buf);
    return buf;
}

TmvProvider* FindFormInList(win::HWND Wnd) {
    if (mvSupportedList == nullptr) return nullptr;
    for (int i = 0; i < mvSupportedList->Count(); ++i) {
        auto* p = static_cast<TmvProvider*>(mvSupportedList->Items(i));
        if (p != nullptr && p->DialogHandle == Wnd) return p;
    }
    return nullptr;
}

fw::TCustomForm* FindFormOnScreen(win::HWND Wnd) {
    if (fw::Screen == nullptr) return nullptr;
    for (int i = fw::Screen->CustomFormCount() - 1; i >= 0; --i) {
        fw::TCustomForm* f = fw::Screen->CustomForms(i);
        // A form being destroyed is passed over, so its window counts as having no form.
        if (f == nullptr || f->HasState(fw::csDestroying)) continue;
        if (f->HandleAllocated() && f->Handle() == Wnd) return f;
        if (f->FormStyle() == fw::fsMDIForm)
            for (int c = 0; c < f->MDIChildCount(); ++c)
                if (fw::TCustomForm* child = f->MDIChildren(c); child != nullptr && child->Handle() == Wnd)
                    return child;
    }
    return nullptr;
}

int VisibleDlgCount() {
    int n = 0;
    if (mvSupportedList == nullptr) return 0;
    for (int i = 0; i < mvSupportedList->Count(); ++i) {
        auto* p = static_cast<TmvProvider*>(mvSupportedList->Items(i));
        if (p != nullptr && p->DlgWnd != nullptr && win::IsWindowVisible(p->DlgWnd->WndHandle)) ++n;
    }
    return n;
}

// Searches depth first and does not test Wnd itself. Only the class found is lowered, so a Name
// with capitals never matches.
bool ControlExists(win::HWND Wnd, const std::string& Name) {
    for (win::HWND c = win::GetTopWindow(Wnd); c != nullptr; c = win::GetWindow(c, win::GW_HWNDNEXT)) {
        std::string cls = GetWndClassName(c);
        // tolower is undefined for negative values, which a plain char above 127 can have, hence
        // the cast to unsigned char.
        for (char& ch : cls) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (cls == Name || ControlExists(c, Name)) return true;
    }
    return false;
}

void BroadCastHwnd(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
    for (win::HWND c = win::GetTopWindow(Wnd); c != nullptr; c = win::GetWindow(c, win::GW_HWNDNEXT))
        win::SendMessage(c, Msg, WParam, LParam);
}

// Leaves the hook set, as removing it is RemoveCreationHook's part. Menu handlers and providers
// may already be gone, since both calls accept empty lists.
void SBUtilsShutdown() {
    FreePageWndList();
    ClearMnuArray();
    FreeSupportedList();
}

}  // namespace skin
