// The dialog provider: one skinned system dialog (its dialog handler and a handler per child
// window by class name) or one form given a run-time skin provider.
#include "skin/windows/dials.h"

#include <cctype>
#include <functional>

#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/composition.h"
#include "skin/core/messages.h"
#include "skin/core/skin_look.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/skin_provider.h"
#include "skin/windows/bar_wnd.h"
#include "skin/windows/btn_wnd.h"
#include "skin/windows/check_wnd.h"
#include "skin/windows/combo_wnd.h"
#include "skin/windows/dialog_wnd.h"
#include "skin/windows/edit_wnd.h"
#include "skin/windows/list_view_wnd.h"
#include "skin/windows/panel_wnd.h"
#include "skin/windows/spin_wnd.h"
#include "skin/windows/static_wnd.h"
#include "skin/windows/tab_wnd.h"
#include "skin/windows/tree_view_wnd.h"
#include "skin/windows/windows_state.h"

namespace skin {

std::unique_ptr<fw::TList> mvSupportedList;

namespace {

constexpr win::DWORD kStaticEdge = 0x20000;         // WS_EX_STATICEDGE
constexpr win::DWORD kSizeGrip = 0x10;              // SBS_SIZEGRIP
constexpr win::DWORD kOwnerDrawFixedTabs = 0x2000;  // TCS_OWNERDRAWFIXED
constexpr win::DWORD kWrapable = 0x200;             // TBSTYLE_WRAPABLE

// The lower-cased name is what AddControl compares with its literals, so those must stay lower
// case. Names longer than 127 characters are cut; the zeroed buffer turns a failed lookup into an
// empty string, which matches no branch there. The cast to unsigned char is needed because
// std::tolower is undefined for negative values.
std::string LowerClassName(win::HWND Wnd) {
    char buf[128] = {};
    win::GetClassNameA(Wnd, buf, sizeof buf);
    std::string s = buf;
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

win::DWORD DialStyle(win::HWND w) {
    return static_cast<win::DWORD>(win::GetWindowLong(w, win::GWL_STYLE));
}

// Sets the flag for the duration of a scope.
class DlgModeScope {
public:
    // TmvEditWnd::Attach copies this flag into InDialog, so a handler made inside the scope knows
    // that it belongs to a dialog. It is a plain flag, not a counter: when a nested scope ends, it
    // is off for the outer one too. Code that recurses into AddControl must therefore make its own
    // handler first.
    DlgModeScope() { FormsState().mvDlgMode = true; }
    ~DlgModeScope() { FormsState().mvDlgMode = false; }
    DlgModeScope(const DlgModeScope&) = delete;
    DlgModeScope& operator=(const DlgModeScope&) = delete;
};

}  // namespace

TmvProvider::TmvProvider(fw::TComponent* AOwner) : fw::TComponent(AOwner) {}

TmvProvider::~TmvProvider() {
    // No slot names this provider while it goes: freeing its handlers destroys windows of their
    // own, and the hook walks the list then.
    if (mvSupportedList != nullptr)
        for (int i = 0; i < mvSupportedList->Count(); ++i)
            if (mvSupportedList->Items(i) == this) mvSupportedList->SetItem(i, nullptr);
    // In form mode there are no handlers to free, and the form owns the run-time provider, so it
    // is not deleted here.
    if (RuntimeProvider != nullptr) return;
    // Dialog mode: the children first, then the dialog (its handler may still pass messages to
    // a child while it goes).
    if (SkinnedCtrls != nullptr) {
        // Each slot is set to null before its handler is destroyed. Messages that arrive meanwhile
        // can reach FindCtrlInList, which skips null slots and so does not return a handler that
        // is being torn down.
        for (int i = SkinnedCtrls->Count() - 1; i >= 0; --i) {
            auto* h = static_cast<TmvMainWnd*>(SkinnedCtrls->Items(i));
            SkinnedCtrls->SetItem(i, nullptr);
            TmvMainWnd::DestroyHandler(h);
        }
        SkinnedCtrls.reset();
    }
    TmvMainWnd::DestroyHandler(DlgWnd);
    DlgWnd = nullptr;
}

// DlgWnd is both input and output: a handler that is still attached is kept as it is, so repeated
// calls do not stack handlers on one window. The flat scroll bars are taken off before the skin
// attaches and put back when no skin is active; both function pointers may be null and are tested
// first.
void InitDialog(win::HWND Wnd, TmvDialogWnd*& DlgWnd) {
    if (DefaultManager != nullptr && LookOf(DefaultManager)->Active()) {
        if (Mv_UninitializeFlatSB != nullptr) Mv_UninitializeFlatSB(Wnd);
        // A detached handler no longer serves the window. It is freed and the pointer cleared, so
        // that the next test creates a new one.
        if (DlgWnd != nullptr && DlgWnd->Detached()) {
            TmvMainWnd::DestroyHandler(DlgWnd);
            DlgWnd = nullptr;
        }
        if (DlgWnd == nullptr)
            DlgWnd = TmvMainWnd::Create<TmvDialogWnd>(Wnd, nullptr, DefaultManager, "DIALOG", false);
        return;
    }
    TmvMainWnd::DestroyHandler(DlgWnd);
    DlgWnd = nullptr;
    if (Mv_InitializeFlatSB != nullptr) Mv_InitializeFlatSB(Wnd);
}

// The handle and the list are set before the early return, so SkinnedWindow() has an answer and
// AddControl has a list even when no skin is active. A second call on a provider that has its
// dialog handler returns true without walking the children again.
bool TmvProvider::InitSkin(win::HWND Wnd) {
    DialogHandle = Wnd;
    if (SkinnedCtrls == nullptr) SkinnedCtrls = std::make_unique<fw::TList>();
    if (DlgWnd != nullptr || DefaultManager == nullptr || !LookOf(DefaultManager)->Active()) return true;
    InitDialog(Wnd, DlgWnd);
    if (DlgWnd == nullptr) return true;
    // Set before the move and the child walk, because SetWindowPos already sends messages to the
    // dialog and so to its new handler.
    DlgWnd->Provider = this;
    if (WindowsState().DlgLeft != -1 || WindowsState().DlgTop != -1) {
        // A coordinate left at -1 stays where the system put it.
        win::RECT r{};
        win::GetWindowRect(Wnd, &r);
        // With DlgLeft 200, DlgTop -1 and the dialog at (50, 80), it moves to (200, 80).
        // SWP_NOSIZE makes the two zero sizes meaningless.
        win::SetWindowPos(Wnd, nullptr, WindowsState().DlgLeft != -1 ? WindowsState().DlgLeft : r.left,
                          WindowsState().DlgTop != -1 ? WindowsState().DlgTop : r.top, 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOREDRAW | win::SWP_NOOWNERZORDER);
    }
    // The children come after the dialog handler because AddControl takes the skin manager from
    // it. The new-skin command goes out last, when the children already have their handlers.
    if (InitHwndControls(Wnd)) {
        DlgWnd->InitParams();
        SendAMessage(Wnd, SKC_NEWSKIN, reinterpret_cast<win::LPARAM>(DefaultManager));
        return true;
    }
    if (mvSupportedList != nullptr)
        for (int i = 0; i < mvSupportedList->Count(); ++i)
            if (mvSupportedList->Items(i) == this) mvSupportedList->SetItem(i, nullptr);
    return false;
}

// A second call does nothing, so a form gets one run-time provider from this object.
void TmvProvider::InitForm(fw::TCustomForm* Form) {
    if (Form == nullptr || RuntimeProvider != nullptr) return;
    // A run-time provider: it starts on its first hit test or showing, and a provider the
    // application places on the form before then replaces it.
    RuntimeProvider = new TsSkinProvider(Form, true);
    RuntimeProvider->UseGlobalColor = false;
    if (Form->HandleAllocated()) {
        const win::HWND h = Form->Handle();
        if (AeroIsEnabled()) {
            // With composition on, a provider without its control adapter is loaded at once,
            // because RDW_UPDATENOW below repaints the form before the call returns.
            if (RuntimeProvider->CtrlAdapter == nullptr) RuntimeProvider->Loaded();
            win::RedrawWindow(h, nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN |
                                  win::RDW_UPDATENOW | win::RDW_FRAME);
        } else {
            // Without composition, pending painting is finished first; the redraw that follows
            // only invalidates and leaves the painting to the message loop.
            win::UpdateWindow(h);
            win::RedrawWindow(h, nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_FRAME);
        }
    }
    RuntimeProvider->MakeSkinMenu = false;
}

// The walk is depth first: everything below a window is handled before the window itself, and one
// failure ends the walk at all levels. A window that is skinned already is still descended into,
// which is how a later walk finds controls added below it. Windows without WS_CHILD are descended
// into but get no handler.
bool TmvProvider::InitHwndControls(win::HWND Wnd) {
    for (win::HWND c = win::GetTopWindow(Wnd); c != nullptr; c = win::GetWindow(c, win::GW_HWNDNEXT)) {
        if (!InitHwndControls(c)) return false;
        if ((DialStyle(c) & win::WS_CHILD) != 0 && !AddControl(c)) return false;
    }
    return true;
}

// True means that the walk may go on, not that a handler was attached: classes without a branch
// below, and styles that a branch leaves out, also return true. The SKC_ISSKINNED query makes the
// call repeatable, since a window that answers it is not given a second handler.
bool TmvProvider::AddControl(win::HWND Wnd) {
    if (Wnd == nullptr) return false;
    if (GetBoolMsg(Wnd, SKC_ISSKINNED)) return true;
    if (SkinnedCtrls == nullptr) SkinnedCtrls = std::make_unique<fw::TList>();
    DlgModeScope dlgMode;
    const std::string name = LowerClassName(Wnd);
    const win::DWORD style = DialStyle(Wnd);
    TsSkinManager* manager = DlgWnd != nullptr && DlgWnd->SkinData != nullptr
                                 ? DlgWnd->SkinData->GetSkinManager()
                                 : DefaultManager;
    // The look is used only where manager has been tested for null; keep that test with any new
    // use.
    TsSkinLook* look = LookOf(manager);
    // T appears only in the return type and cannot be deduced, so the calls below have to spell
    // out make.operator()<T>.
    auto make = [&]<class T>(const char* section) -> T* {
        return TmvMainWnd::Create<T>(Wnd, nullptr, manager, section, true);
    };
    // This happens before a handler is chosen, so even an invisible edit, which gets no handler
    // below, clears ClientPaintOff.
    if (DlgWnd != nullptr && (name == "edit" || name == "combobox" || name == "combolbox" ||
                              name == "comboboxex32" || name == "listbox"))
        DlgWnd->ClientPaintOff = false;

    TmvMainWnd* h = nullptr;
    if (name == "static") {
        // These are bit-mask tests on the static type, not comparisons. Type 3 (SS_ICON) passes
        // the first and 0x0E (SS_BITMAP) the second, but 7 passes the first as well because its
        // two low bits are set.
        if ((style & 3) == 3 || (style & 0x0E) == 0x0E) {
            if ((static_cast<win::DWORD>(win::GetWindowLong(Wnd, win::GWL_EXSTYLE)) & kStaticEdge) != 0)
                h = make.operator()<TmvEdgeWnd>("EDIT");
            else
                h = make.operator()<TmvIconWnd>("CHECKBOX");
        } else if ((style & 0x0D) != 0x0D && (style & 0x1F) != 5 && (style & 0x1F) != 6) {
            // Text types such as 0 (SS_LEFT) arrive here. Type 0x0D (SS_OWNERDRAW) and the filled
            // rectangles 5 and 6 get no handler.
            h = make.operator()<TmvStaticWnd>("CHECKBOX");
        }
    } else if (name == "#32770" || name == "shbrowseforfolder") {
        h = make.operator()<TmvTransPanelWnd>("CHECKBOX");
    } else if (name == "tpanel") {
        auto* p = make.operator()<TmvPanelWnd>("CHECKBOX");
        h = p;
        // FindControl gives null for a window that has no framework control behind it; the panel
        // then has a handler but no host to recolour.
        fw::TWinControl* control = fw::TWinControl::FindControl(Wnd);
        p->SkinData->HostControl = control;
        if (control != nullptr) {
            for (int i = 0; i < control->ControlCount(); ++i) {
                fw::TControl* child = control->Controls(i);
                // Labels are recoloured through their properties instead of being given a handler.
                if (child->Is<fw::TCustomLabel>()) {
                    auto* label = static_cast<fw::TCustomLabel*>(child);
                    label->Font()->SetColor(manager != nullptr ? look->GetGlobalFontColor()
                                                               : fw::clWindowText);
                    label->SetTransparent(true);
                } else if (child->Is<fw::TWinControl>()) {
                    auto* wc = static_cast<fw::TWinControl*>(child);
                    // In a full walk these children were done before the panel, and the repeated
                    // call returns early. It matters when AddControl is called for the panel
                    // alone.
                    if (wc->HandleAllocated()) AddControl(wc->Handle());
                }
            }
            if (manager != nullptr) control->SetColor(look->GetGlobalColor());
        }
    } else if (name == "tsilentpaintpanel") {
        auto* p = make.operator()<TmvPanelWnd>("GROUPBOX");
        h = p;
        fw::TWinControl* control = fw::TWinControl::FindControl(Wnd);
        p->SkinData->HostControl = control;
        if (control != nullptr) control->SetText("");
        p->SkinData->BackgroundStale = true;
    } else if (name == "edit") {
        // A hidden edit stays without a handler, so it does not count as skinned and a later walk
        // can take it once it is visible.
        if (win::IsWindowVisible(Wnd)) {
            h = make.operator()<TmvEditWnd>("EDIT");
            h->InDialog = true;
        }
    } else if (name == "button") {
        // The group box (7) must be tested first: it has bits 2 and 4 set and would pass as a
        // check box. Type 9 (BS_AUTORADIOBUTTON) has neither bit, hence the third test in the next
        // condition. Types 0 and 1, the push buttons, fall through to the last branch.
        if ((style & 7) == 7)
            h = make.operator()<TmvGroupBoxWnd>("GROUPBOX");
        else if ((style & 2) != 0 || (style & 4) != 0 || (style & 9) == 9)
            h = make.operator()<TmvCheckBoxWnd>("CHECKBOX");
        else
            h = make.operator()<TmvBtnWnd>("BUTTON");
    } else if (name == "combobox") {
        h = make.operator()<TmvComboBoxWnd>("COMBOBOX");
        h->InDialog = true;
    } else if (name == "combolbox") {
        h = make.operator()<TmvEditWnd>("COMBOBOX");
    } else if (name == "comboboxex32") {
        h = make.operator()<TmvComboBoxWnd>("COMBOBOX");
    } else if (name == "scrollbar") {
        // Real scroll bars are left alone; a size grip merely shares their window class.
        if ((style & kSizeGrip) != 0) h = make.operator()<TmvSizerWnd>("CHECKBOX");
    } else if (name == "systabcontrol32") {
        // Owner-drawn tabs are painted by their owner, so no handler competes with it.
        if ((style & kOwnerDrawFixedTabs) == 0) h = make.operator()<TmvTabControlWnd>("PAGECONTROL");
    } else if (name == "syslistview32") {
        h = make.operator()<TmvListViewWnd>("EDIT");
        h->InDialog = true;
    } else if (name == "msctls_updown32") {
        auto* s = make.operator()<TmvSpinWnd>("SPEEDBUTTON_SMALL");
        s->DrawOffset = 2;
        h = s;
    } else if (name == "msctls_trackbar32") {
        h = make.operator()<TmvTrackWnd>("TRACKBAR");
    } else if (name == "listbox") {
        h = make.operator()<TmvEditWnd>("EDIT");
        h->InDialog = true;
    } else if (name == "link window" || name == "syslink") {
        h = make.operator()<TmvLinkWnd>("CHECKBOX");
    } else if (name == "toolbarwindow32") {
        h = make.operator()<TmvToolBarWnd>((style & kWrapable) != 0 ? "BAR" : "CHECKBOX");
    } else if (name == "systreeview32") {
        h = make.operator()<TmvTreeViewWnd>("EDIT");
        h->InDialog = true;
    }
    if (h != nullptr) {
        // The list owns the handler from here on; the destructor frees it through its slot.
        SkinnedCtrls->Add(h);
        InitCtrlData(Wnd, h->ParentWindow, h->WndBounds, h->ParentBounds, h->WndExtent, h->WndOrigin);
        h->Caption = GetWndText(Wnd);
    }
    return true;
}

TmvMainWnd* TmvProvider::FindCtrlInList(win::HWND Wnd) const {
    if (SkinnedCtrls == nullptr) return nullptr;
    for (int i = 0; i < SkinnedCtrls->Count(); ++i) {
        auto* h = static_cast<TmvMainWnd*>(SkinnedCtrls->Items(i));
        if (h != nullptr && h->WndHandle == Wnd) return h;
    }
    return nullptr;
}

// Each child is drawn by moving the window origin of DC, and RestoreDC undoes the move before the
// next sibling. With the origin at (0, 0) and a child at client position (30, 40), the origin
// becomes (-30, -40), so the child's (0, 0) lands on (30, 40). The recursion starts from the moved
// origin, so offsets add up through the levels.
bool TmvProvider::PrintHwndControls(win::HWND Parent, win::HDC DC) {
    for (win::HWND c = win::GetTopWindow(Parent); c != nullptr; c = win::GetWindow(c, win::GW_HWNDNEXT)) {
        const int saved = win::SaveDC(DC);
        win::RECT r{};
        win::GetWindowRect(c, &r);
        win::POINT p{r.left, r.top};
        win::ScreenToClient(Parent, &p);
        win::POINT org{};
        win::GetWindowOrgEx(DC, &org);
        win::SetWindowOrgEx(DC, org.x - p.x, org.y - p.y, nullptr);
        if ((DialStyle(c) & (win::WS_CHILD | win::WS_VISIBLE)) == (win::WS_CHILD | win::WS_VISIBLE)) {
            // The print target is set just for this WM_PRINT and cleared after it, so that later
            // ordinary painting is not taken for printing.
            SendAMessage(c, SKC_SETPRINTDC, reinterpret_cast<win::LPARAM>(DC));
            win::SendMessage(c, win::WM_PRINT, reinterpret_cast<win::WPARAM>(DC), 0);
            SendAMessage(c, SKC_SETPRINTDC, 0);
        }
        // The children are printed after their parent, so they land on top of its background.
        PrintHwndControls(c, DC);
        win::RestoreDC(DC, saved);
    }
    return false;
}

win::HWND TmvProvider::SkinnedWindow() const {
    return DlgWnd != nullptr ? DlgWnd->WndHandle : DialogHandle;
}

std::string GetWndText(win::HWND Wnd) {
    return win::GetWindowTextString(Wnd);
}

}  // namespace skin
