/*
 * Skins the client window of an MDI parent form. A message reaches TmvMDIWnd::mvWndProc first,
 * where HandleMDIMessage may answer it; otherwise it goes down to TmvBaseWnd::mvWndProc, which
 * adds cache and scroll bar upkeep around TmvScrollWnd. Background and border are cut out of the
 * form's cached image, so ClientPlace turns the window's place into coordinates of that image, and
 * BackgroundStale makes the next background paint rebuild it. The form, the provider and its skin
 * data are borrowed pointers that MakeMdiClientHandler fills in before attaching. After a false
 * result from mvWndProc the handler is detached and must not be touched.
 */
#include "skin/windows/mdi_wnd.h"

#include "framework/graphics/graphics.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/messages.h"
#include "platform/win/messages.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/frame_paint.h"
#include "skin/forms/mdi.h"
#include "skin/forms/skin_provider.h"
#include "skin/forms/system_menu.h"
#include "skin/graphics/fills.h"

namespace skin {

namespace {

// Messages of the MDI client that only recalculate its scroll bars.
constexpr win::UINT kCalcChildScroll = 0x003F;
// A message the client swallows.
constexpr win::UINT kSwallowed = 0x2100;

bool MdiVisible(win::HWND Wnd) {
    return win::IsWindowVisible(Wnd) != 0;
}

}  // namespace

// ---- TmvBaseWnd -------------------------------------------------------------------------------------------

bool TmvBaseWnd::mvWndProc(fw::TMessage& Message) {
    // Without usable skin data the message takes the plain scroll handler's path, so the code
    // below may use SkinData unchecked.
    if (PassThrough() || Detached() || SkinData == nullptr || !SkinData->Skinned()) {
        return TmvScrollWnd::mvWndProc(Message);
    }
    const win::UINT msg = Message.Msg;
    if (msg == SM_MORVANTCMD) {
        const int cmd = SkinCommandOf(Message.WParam);
        // LParam carries the skin manager that is being refreshed. A refresh meant for another
        // manager fails this test and runs through the general path below.
        if (cmd == SKC_REFRESH &&
            reinterpret_cast<TsSkinManager*>(Message.LParam) == SkinData->GetSkinManager()) {
            // The refresh is passed on first, so the frame repaint that follows uses the refreshed
            // state. False means the handler went away meanwhile, and WndHandle may no longer be
            // read.
            if (!TmvScrollWnd::mvWndProc(Message)) return false;
            if (!Detached() && MdiVisible(WndHandle)) win::SendMessage(WndHandle, win::WM_NCPAINT, 0, 0);
            return !Detached();
        }
        // There is no return here: the command still goes on to TmvScrollWnd once the cache is
        // prepared.
        if (cmd == SKC_PREPARECACHE) PrepareCache(SkinData, WndHandle, false);
    }
    switch (msg) {
        case win::WM_SIZE:
        case win::WM_EXITSIZEMOVE:
            // Set before the message is passed on, so a paint raised while it is being handled
            // already sees the cache as out of date.
            SkinData->BackgroundStale = true;
            break;
        case win::WM_SETCURSOR:
            // Goes straight to PassOn, which skips the scroll handler and the follow-up work
            // below.
            return PassOn(Message);
        case kSwallowed:
            return !Detached();
        default:
            break;
    }
    // Copied because the handler's own state may change while the message is passed on; the checks
    // and the repaint afterwards use this copy.
    const win::HWND wnd = WndHandle;
    if (!TmvScrollWnd::mvWndProc(Message)) return false;
    // Passing it on may have destroyed the handler: it is then detached and freed once this returns.
    if (Detached() || !win::IsWindow(wnd)) return !Detached();
    switch (msg) {
        case win::WM_SIZE:
        case win::WM_HSCROLL:
        case win::WM_VSCROLL:
            // Bars are brought up to date only after the window has handled the size or scroll.
            // SelfScrolling suppresses this while it is set.
            if (!SelfScrolling) UpdateScrolls(this, true);
            break;
        case win::WM_ENABLE:
        case fw::CM_ENABLEDCHANGED:
            if (MdiVisible(wnd)) win::SendMessage(wnd, win::WM_NCPAINT, 0, 0);
            break;
        default:
            break;
    }
    return !Detached();
}

// ---- TmvMDIWnd --------------------------------------------------------------------------------------------

TmvMDIWnd::~TmvMDIWnd() {
    // Both belong to the form's side, so they are cleared and not freed.
    ProviderSkinData = nullptr;
    Provider = nullptr;
}

// True only when the provider's skin is active and both global MDI switches are on. When false,
// the erase, frame and print cases of HandleMDIMessage decline, and the message goes on to the
// base class.
bool TmvMDIWnd::SkinnedMDI() const {
    return ProviderSkinData != nullptr && ProviderSkinData->Skinned() && CoreState().DrawSkinnedMDIWall &&
           CoreState().DrawSkinnedMDIScrolls;
}

// False as well when there is no parent form or no active child.
bool TmvMDIWnd::MaximizedChild() const {
    fw::TCustomForm* child = MDIParentForm != nullptr ? MDIParentForm->ActiveMDIChild() : nullptr;
    return child != nullptr && child->WindowState() == fw::wsMaximized;
}

// The client window's rectangle in coordinates of the form's cached image. With the client at
// screen x 108 and the form at 100, left is 8; an extended border with a shadow of 10 on the left
// and a DiffBorder of 2 makes it 20. Without a form handle the form rectangle stays zero and the
// result is in screen coordinates.
win::RECT TmvMDIWnd::ClientPlace() const {
    win::RECT client{}, form{};
    win::GetWindowRect(WndHandle, &client);
    if (MDIParentForm != nullptr && MDIParentForm->HandleAllocated())
        win::GetWindowRect(MDIParentForm->Handle(), &form);
    win::RECT R = client;
    win::OffsetRect(&R, -form.left, -form.top);
    if (Provider != nullptr && Provider->ExBorder != nullptr) {
        const win::RECT S = Provider->ShadowSize();
        win::OffsetRect(&R, S.left + DiffBorder(Provider->ExBorder.get()),
                        S.top + DiffTitle(Provider->ExBorder.get()));
    }
    return R;
}

// Fills the background with the form colour when the skin is neither cached nor has an "MDIAREA"
// section; otherwise copies the matching part of the form's image, rebuilding that first if it is
// absent or stale.
void TmvMDIWnd::PaintClientBackground(win::HDC DC, bool PrintMode) {
    if (Provider == nullptr || ProviderSkinData == nullptr || InAnimation(Provider)) return;
    win::RECT R0{};
    win::GetWindowRect(WndHandle, &R0);
    // Moves the rectangle to the origin, leaving just the window's size: 108..508 becomes 0..400.
    win::OffsetRect(&R0, -R0.left, -R0.top);
    TsSkinArrays* m = SkinOf(ProviderSkinData->GetSkinManager());
    const bool mdiArea = m != nullptr && m->GetSkinIndex("MDIAREA") >= 0;
    if (!IsCached(ProviderSkinData) && !mdiArea) {
        FillDC(DC, R0, Provider->FormColor());
        return;
    }
    // The form's paint handler, raised into the frame image, may free the form and its provider.
    if ((ProviderSkinData->CacheBitmap == nullptr || ProviderSkinData->BackgroundStale) &&
        !Provider->PaintAll())
        return;
    // Read only after PaintAll, which may have created the bitmap; a pointer taken earlier could
    // be out of date.
    fw::TBitmap* cache = ProviderSkinData->CacheBitmap.get();
    if (cache == nullptr) return;
    const auto ex = static_cast<win::DWORD>(win::GetWindowLongPtr(WndHandle, win::GWL_EXSTYLE));
    // An erase DC starts at the client area's corner, which a client edge puts 2 pixels inside the
    // window, so the source moves by the same amount: a place of 8 is read from 10. When printing,
    // no shift is applied.
    const int E = PrintMode ? 0 : ((ex & win::WS_EX_CLIENTEDGE) ? 2 : 0);
    const win::RECT R = ClientPlace();
    win::BitBlt(DC, R0.left, R0.top, R.right - R.left, R.bottom - R.top, cache->Canvas()->Handle(),
                R.left + E, R.top + E, win::SRCCOPY);
}

// Paints the window's outer edge from the same source as the background, so the two join without a
// seam. The plain branch uses a width of 2 with a client edge and 0 without one. Nothing is
// painted until the form has a cached image.
void TmvMDIWnd::PaintClientBorder(win::HDC DC) {
    if (ProviderSkinData == nullptr || ProviderSkinData->CacheBitmap == nullptr) return;
    fw::TBitmap* cache = ProviderSkinData->CacheBitmap.get();
    win::RECT wr{};
    win::GetWindowRect(WndHandle, &wr);
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    TsSkinArrays* m = SkinOf(ProviderSkinData->GetSkinManager());
    if (IsCached(ProviderSkinData) || (m != nullptr && m->GetSkinIndex("MDIAREA") >= 0)) {
        const win::RECT R = ClientPlace();
        BitBltBorder(DC, 0, 0, w, h, cache->Canvas()->Handle(), R.left, R.top, 2);
        return;
    }
    const auto ex = static_cast<win::DWORD>(win::GetWindowLongPtr(WndHandle, win::GWL_EXSTYLE));
    const int E = (ex & win::WS_EX_CLIENTEDGE) ? 2 : 0;
    if (Provider != nullptr) FillDCBorder(DC, win::RECT{0, 0, w, h}, E, E, E, E, Provider->FormColor());
}

// Used instead of a background paint while a child is maximized: asks the form to draw the
// background under each of its splitters.
void TmvMDIWnd::UpdateGraphControls() {
    if (MDIParentForm == nullptr || MDIParentForm->MDIChildCount() == 0 || !MaximizedChild() ||
        !MDIParentForm->HandleAllocated())
        return;
    for (int i = 0; i < MDIParentForm->ControlCount(); ++i) {
        fw::TControl* c = MDIParentForm->Controls(i);
        if (c == nullptr || !c->InheritsFrom("TsSplitter")) continue;
        TmvBGInfo bg;
        bg.DrawWanted = true;
        bg.R = c->BoundsRect();
        // The offset equals the splitter's corner in the form, so a splitter at 120, 30 asks for
        // the background from that point.
        bg.Offset = win::POINT{bg.R.left, bg.R.top};
        bg.TargetDC = MDIParentForm->Canvas()->Handle();
        // SendMessage returns only after the form has handled the request, so passing the address
        // of the local bg is valid.
        win::SendMessage(MDIParentForm->Handle(), SM_MORVANTCMD, win::MAKEWPARAM(0, SKC_GETBGINFO),
                         reinterpret_cast<win::LPARAM>(&bg));
    }
}

// The window messages of a handler with a provider; true when the message is answered.
bool TmvMDIWnd::HandleMDIMessage(fw::TMessage& Message) {
    const win::UINT msg = Message.Msg;
    switch (msg) {
        case win::WM_PAINT:
            if (CoreState().InAnimationProcess) return true;
            return false;
        case win::WM_ERASEBKGND: {
            // Returning false hands the message to the base class; returning true ends it in
            // mvWndProc.
            if (!SkinnedMDI() || Message.WParam == 0) return false;
            if (CoreState().InAnimationProcess) return true;
            if (MaximizedChild()) {
                UpdateGraphControls();
            } else {
                auto dc = reinterpret_cast<win::HDC>(Message.WParam);
                const int saved = win::SaveDC(dc);
                PaintClientBackground(dc, false);
                win::RestoreDC(dc, saved);
            }
            // A nonzero result tells Windows that the background is erased, so it does not erase
            // again.
            Message.Result = 1;
            return true;
        }
        case win::WM_NCPAINT: {
            if (!SkinnedMDI()) return false;
            // With a maximized child or during an animation nothing is drawn, yet the message is
            // still answered below, which keeps the standard frame from being painted.
            if (!MaximizedChild() && !CoreState().InAnimationProcess) {
                if (win::HDC dc = win::GetWindowDC(WndHandle)) {
                    PaintClientBorder(dc);
                    Mv_NCPaint(this, WndHandle, Message.WParam, Message.LParam, -1, dc);
                    win::ReleaseDC(WndHandle, dc);
                }
            }
            Message.Result = 1;
            return true;
        }
        case win::WM_PRINT: {
            if (!SkinnedMDI() || Message.WParam == 0) return false;
            Message.Result = 0;
            // Answered without drawing when the form has an extended border or a maximized child.
            if ((Provider != nullptr && Provider->ExBorder != nullptr) || MaximizedChild()) return true;
            auto dc = reinterpret_cast<win::HDC>(Message.WParam);
            // The DC belongs to the sender, so its state is saved here and restored after
            // painting.
            const int saved = win::SaveDC(dc);
            PaintClientBackground(dc, true);
            Mv_NCPaint(this, WndHandle, Message.WParam, Message.LParam, -1, dc);
            win::RestoreDC(dc, saved);
            return true;
        }
        case win::WM_WINDOWPOSCHANGING:
            if (FormsState().MDISkinProvider != nullptr)
                FormsState().MDISkinProvider->SkinData()->BackgroundStale = true;
            return false;
        case win::WM_STYLECHANGED:
            // The result can be dropped because mvWndProc checks Detached itself after a true
            // return.
            static_cast<void>(PassOn(Message));
            return true;
        case win::WM_MDISETMENU:
            // True means "answered", not "still alive": when PassOn fails, the members are left
            // alone and mvWndProc reports the detached state.
            if (!PassOn(Message)) return true;
            if (FormsState().MDISkinProvider != nullptr) {
                FormsState().MDISkinProvider->SkinData()->BackgroundStale = true;
                FormsState().MDISkinProvider->MenuDirty = true;
                FormsState().MDISkinProvider->MenuLineCount = -1;
            }
            return true;
        case win::WM_MDICASCADE:
        case win::WM_MDIICONARRANGE: {
            // The client arranges its children first; the updates below then work from the new
            // layout.
            if (!PassOn(Message)) return true;
            if (Provider == nullptr) return true;
            Provider->SkinData()->BackgroundStale = true;
            Provider->MenuLineCount = -1;
            if (MDIParentForm != nullptr && MDIParentForm->FormStyle() == fw::fsMDIForm) {
                fw::TCustomForm* child = MDIParentForm->ActiveMDIChild();
                if (child != nullptr && child->HandleAllocated()) {
                    const auto st =
                        static_cast<win::DWORD>(win::GetWindowLongPtr(child->Handle(), win::GWL_STYLE));
                    win::SetWindowLongPtr(child->Handle(), win::GWL_STYLE,
                                          static_cast<win::LONG_PTR>(st & ~win::WS_SYSMENU));
                }
            }
            if (Provider->MDISupport != nullptr) Provider->MDISupport->UpdateMDIIconItem();
            win::InvalidateRect(WndHandle, nullptr, win::TRUE);
            // InvalidateRect covers the client area alone; this call also marks the frames and all
            // child windows for repainting.
            if (MDIParentForm != nullptr && MDIParentForm->ClientHandle() != nullptr)
                win::RedrawWindow(MDIParentForm->ClientHandle(), nullptr, nullptr,
                                  win::RDW_INVALIDATE | win::RDW_ALLCHILDREN | win::RDW_FRAME);
            if (Provider->SysMenu != nullptr) Provider->SysMenu->UpdateItems(false);
            return true;
        }
        case win::WM_HSCROLL:
        case win::WM_VSCROLL: {
            const int code = win::LOWORD(static_cast<win::DWORD>(Message.WParam));
            if (code == win::SB_THUMBTRACK) return true;  // the client moves on release only
            // Other codes, such as line and page steps, go on to the base class, which passes them
            // to the window and then updates the bars.
            if (code != win::SB_THUMBPOSITION) return false;
            const int bar = msg == win::WM_HSCROLL ? win::SB_HORZ : win::SB_VERT;
            win::SCROLLINFO si{};
            si.cbSize = sizeof(si);
            si.fMask = win::SIF_ALL;
            win::GetScrollInfo(WndHandle, bar, &si);
            const int D = (si.nPos - si.nMin - FormsState().nLastSBPos + 1) * 8;
            if (bar == win::SB_HORZ)
                win::ScrollWindow(WndHandle, D, 0, nullptr, nullptr);
            else
                win::ScrollWindow(WndHandle, 0, D, nullptr, nullptr);
            return true;
        }
        default:
            return false;
    }
}

bool TmvMDIWnd::mvWndProc(fw::TMessage& Message) {
    // Nothing below runs for a detached handler, so its borrowed pointers are not used after that.
    if (PassThrough() || Detached()) {
        return TmvBaseWnd::mvWndProc(Message);
    }
    const win::UINT msg = Message.Msg;
    if (msg == SM_MORVANTCMD) {
        switch (SkinCommandOf(Message.WParam)) {
            case SKC_UNNAMED5:
                // The command is relayed to the parent form, and the form's answer becomes the
                // result.
                if (MDIParentForm != nullptr) Message.Result = SendAMessage(MDIParentForm, SKC_UNNAMED5, 0);
                return !Detached();
            case SKC_BEFORESCROLL: {
                const int code = win::LOWORD(static_cast<win::DWORD>(Message.LParam));
                // Gives 1 for the two thumb codes, the ones HandleMDIMessage deals with itself,
                // and 0 for other codes.
                Message.Result = code == win::SB_THUMBPOSITION || code == win::SB_THUMBTRACK ? 1 : 0;
                return !Detached();
            }
            case SKC_AFTERSCROLL:
                UpdateScrolls(this, true);
                return !Detached();
            default:
                break;
        }
    } else if (ProviderSkinData != nullptr && HandleMDIMessage(Message)) {
        return !Detached();
    }
    const win::HWND wnd = WndHandle;
    if (!TmvBaseWnd::mvWndProc(Message)) return false;
    if (Detached() || !win::IsWindow(wnd)) return !Detached();
    switch (msg) {
        case kCalcChildScroll:
        case win::WM_PARENTNOTIFY: {
            // The style bits tell which bars the window has now: with WS_VSCROLL alone set, the
            // vertical bar shows and the horizontal one is hidden. UpdateScrolls must come after
            // this so that it works with the new flags.
            const auto st = static_cast<win::DWORD>(win::GetWindowLongPtr(wnd, win::GWL_STYLE));
            if (HorzBar != nullptr) HorzBar->Visible = (st & win::WS_HSCROLL) != 0;
            if (VertBar != nullptr) VertBar->Visible = (st & win::WS_VSCROLL) != 0;
            UpdateScrolls(this, true);
            break;
        }
        case win::WM_MDIREFRESHMENU:
            if (Provider != nullptr) UpdateSkinCaption(Provider);
            break;
        // The parent's menu line follows the active, maximized or restored child.
        case win::WM_MDIACTIVATE:
        case win::WM_MDIDESTROY:
        case win::WM_MDIRESTORE:
        case win::WM_MDIMAXIMIZE:
        case win::WM_MDINEXT:
            // Runs after the client has handled the message, so the active child and its state are
            // already the new ones.
            if (Provider != nullptr && Provider->MDISupport != nullptr)
                Provider->MDISupport->UpdateMDIIconItem();
            break;
        default:
            break;
    }
    return !Detached();
}

// Provider must not be null, as its skin data is read at once. FreeMdiClientHandler is the
// counterpart that releases the result.
TmvMDIWnd* MakeMdiClientHandler(win::HWND Client, fw::TCustomForm* Parent, TsSkinProvider* Provider) {
    auto* h = new TmvMDIWnd(Client, nullptr, Provider->SkinData()->GetSkinManager(), "CHECKBOX", true);
    h->MDIParentForm = Parent;
    h->ProviderSkinData = Provider->SkinData();
    h->Provider = Provider;
    // Comes last, so messages arriving through the attached handler already find the form,
    // provider and skin data set.
    h->Attach(true);
    return h;
}

// Handler must not be null, since its window handle is read, and it is invalid after the call.
void FreeMdiClientHandler(TmvMDIWnd* Handler) {
    TmvMainWnd* h = Handler;
    // A handler whose window is gone was detached with it; either way it is given back, then freed.
    UninitializeMVWnd(h->WndHandle, false, false, h);
    TmvMainWnd::DestroyHandler(h);
}

// Gives the corner of Wnd relative to the form's window: 108, 150 on screen with the form at 100,
// 100 gives 8, 50. Unlike ClientPlace it adds no shadow or extended border. On false, Offset is
// left unchanged.
bool TmvMDIWnd::BarImageOffset(win::HWND Wnd, win::POINT& Offset) const {
    if (MDIParentForm == nullptr || !MDIParentForm->HandleAllocated()) return false;
    win::RECT client{}, form{};
    win::GetWindowRect(Wnd, &client);
    win::GetWindowRect(MDIParentForm->Handle(), &form);
    Offset = win::POINT{client.left - form.left, client.top - form.top};
    return true;
}

}  // namespace skin
