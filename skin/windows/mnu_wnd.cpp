/*
 * Paints the frame and the item background of a popup-menu window from one cached image of the
 * whole window, and looks after the handlers that do so. Erasing copies the inside of the image
 * and non-client painting its rim; both call PrepareCache first, which redraws the image only when
 * it is stale. Both also need the shared mvCanHookMenu flag, which the end of a menu window
 * clears. A destroyed window only detaches its handler and drops the image; PurgeMnuArray frees
 * the object later, once no call of its window procedure is running.
 */
#include "skin/windows/mnu_wnd.h"

#include "framework/graphics/graphics.h"
#include "framework/vcl/forms.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/startup.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/menus.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"

namespace skin {

std::vector<TmvMnuWnd*> MnuArray;

namespace {
constexpr int kMenuBorder = 3;
// A cleanup of the array was asked for from inside a menu window's procedure.
bool cleanupPending = false;
}  // namespace

TmvMnuWnd::TmvMnuWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                     const std::string& SkinSection, bool Repaint)
    : TmvScrollWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint) {
    BorderPainted = false;
    if (OwnsSkinData()) SkinData->UpdateIndexes();
}

void TmvMnuWnd::PrepareCache() {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    // The window is measured before this test because both paint messages use WndExtent even when
    // the image is reused.
    if (!SkinData->BackgroundStale) return;
    if (SkinData->CacheBitmap == nullptr) {
        SkinData->CacheBitmap = std::make_unique<fw::TBitmap>();
        SkinData->CacheBitmap->SetPixelFormat(fw::pf32bit);
    }
    SkinData->CacheBitmap->SetSize(WndExtent.cx, WndExtent.cy);
    // The window's place relative to its parent: a menu at (120, 80) in a parent at (100, 50)
    // gives (20, 30).
    const win::POINT offset{WndBounds.left - ParentBounds.left, WndBounds.top - ParentBounds.top};
    PaintItem(SkinData, EmptyCI, true, 0, win::RECT{0, 0, WndExtent.cx, WndExtent.cy}, offset,
              SkinData->CacheBitmap.get(), false);
    SkinData->BackgroundStale = false;
}

bool TmvMnuWnd::mvWndProc(fw::TMessage& Message) {
    // Counts this call for as long as it runs, on every return path, so that PurgeMnuArray cannot
    // free the handler beneath a nested or unfinished call.
    struct Guard {
        int& n;
        explicit Guard(int& r) : n(r) { ++n; }
        ~Guard() { --n; }
    } guard(Running);
    switch (Message.Msg) {
        case win::WM_DESTROY:
        case win::WM_NCDESTROY: {
            WindowGoing(Message);
            MarkDetached();
            BorderPainted = false;
            // The prepared backgrounds belong to menus shown so far: the next menu makes its own
            // from the current items, size and skin.
            ClearCache();
            bool anyAttached = false;
            for (TmvMnuWnd* h : MnuArray)
                if (h != nullptr && h != this && !h->Detached()) {
                    anyAttached = true;
                    win::RedrawWindow(h->WndHandle, nullptr, nullptr,
                                      win::RDW_INVALIDATE | win::RDW_UPDATENOW | win::RDW_FRAME);
                }
            // Never freed from here: the array is cleaned at the next safe point (the creation hook).
            if (!anyAttached) cleanupPending = true;
            // Cleared after the redraws above, which are synchronous (RDW_UPDATENOW): the paint
            // branches of the other menus use the skin only while this flag is set.
            FormsState().mvCanHookMenu = false;
            return !Detached();
        }
        case win::WM_TIMER:
            // Timers of the menu itself reach its procedure once; the engine's own go to the engine.
            if (Message.WParam != kHoverTimerId && Message.WParam != kFirstRepeatTimerId &&
                Message.WParam != kRepeatTimerId) {
                return PassOn(Message);
            }
            break;
        case win::WM_ERASEBKGND:
            if (FormsState().mvCanHookMenu && !Detached()) {
                PrepareCache();
                win::HDC dc =
                    Message.WParam != 0 ? reinterpret_cast<win::HDC>(Message.WParam) : win::GetDC(WndHandle);
                // The image covers the whole window, so its client part starts one border in: a
                // 200 by 100 window gets 194 by 94 pixels, taken from (3, 3).
                win::BitBlt(dc, 0, 0, WndExtent.cx - 2 * kMenuBorder, WndExtent.cy - 2 * kMenuBorder,
                            SkinData->CacheBitmap->Canvas()->Handle(), kMenuBorder, kMenuBorder,
                            win::SRCCOPY);
                if (Message.WParam == 0) win::ReleaseDC(WndHandle, dc);
                BorderPainted = false;
                Message.Result = 1;
                return !Detached();
            }
            break;
        case win::WM_NCPAINT:
            if (FormsState().mvCanHookMenu && CoreState().IsNT && !Detached()) {
                PrepareCache();
                if (win::HDC dc = win::GetWindowDC(WndHandle)) {
                    // Only the rim is copied here; the inside belongs to the erase branch, so the
                    // items are not painted over.
                    BitBltBorder(dc, 0, 0, WndExtent.cx, WndExtent.cy,
                                 SkinData->CacheBitmap->Canvas()->Handle(), 0, 0, kMenuBorder);
                    win::ReleaseDC(WndHandle, dc);
                }
                Message.Result = 0;
                return !Detached();
            }
            break;
        default:
            break;
    }
    if (Message.Msg == SM_MORVANTCMD) {
        switch (SkinCommandOf(Message.WParam)) {
            case SKC_SETUPDATING:
                // For a menu this command is a question: it changes nothing and answers 1 once the
                // frame counts as painted, which SKC_POPUPSTATE records and the next erase resets.
                Message.Result = BorderPainted ? 1 : 0;
                break;
            case SKC_POPUPSTATE:
                if (win::IsWindowVisible(WndHandle)) BorderPainted = true;
                break;
            default:
                AnswerSkinQuery(Message);
                break;  // not passed on
        }
        return !Detached();
    }
    return TmvScrollWnd::mvWndProc(Message);
}

void PurgeMnuArray() {
    for (TmvMnuWnd*& h : MnuArray) {
        // Being detached is not enough, as WM_DESTROY detaches the handler while its own procedure
        // still runs. Slots are emptied first and removed together afterwards, which keeps the
        // rest in creation order.
        if (h != nullptr && h->Detached() && h->Running == 0) {
            TmvMainWnd::DestroyHandler(h);
            h = nullptr;
        }
    }
    std::erase(MnuArray, nullptr);
    cleanupPending = false;
}

}  // namespace skin
