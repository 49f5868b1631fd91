// The dialog handler's window procedure: skin commands, then each window message routed to a small
// handler (Route), and the steps after the inherited procedure (AfterInherited).
#include "skin/windows/dialog_wnd.h"

#include <algorithm>

#include "framework/graphics/graphics.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/messages.h"
#include "platform/controls/ctltypes.h"
#include "platform/controls/dialog.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/icons.h"
#include "platform/sys/system_info.h"
#include "platform/win/messages.h"
#include "platform/win/winuser.h"
#include "skin/core/colour_maths.h"
#include "skin/core/common_data.h"
#include "skin/core/composition.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/effects.h"
#include "skin/core/messages.h"
#include "skin/core/skin_data.h"
#include "skin/core/skin_options.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/animations.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/form_anim.h"
#include "skin/forms/form_messages.h"
#include "skin/forms/glow.h"
#include "skin/forms/menus.h"
#include "skin/forms/skin_provider.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/text_paint.h"
#include "skin/windows/dialog_anim.h"
#include "skin/windows/dialog_parts.h"
#include "skin/windows/dials.h"
#include "skin/windows/dlg_system_menu.h"
#include "skin/windows/skin_hook.h"

namespace skin {

// ---- The window procedure -------------------------------------------------------------------------------

bool TmvDialogWnd::CallInherited(fw::TMessage& Message) {
    return TmvScrollWnd::mvWndProc(Message);
}

// A true result means the command is fully answered. False makes mvWndProc hand the same message
// to the inherited procedure as well, so a case may do its part here and still let the base class
// act.
bool TmvDialogWnd::SkinCommand(fw::TMessage& Message) {
    TsSkinManager* m = SkinManager();
    TsSkinOptions* options = OptionsOf(m);
    // LParam carries the address of the manager that the command concerns, and it is only
    // compared, never dereferenced.
    const bool own = reinterpret_cast<TsSkinManager*>(Message.LParam) == m;
    switch (SkinCommandOf(Message.WParam)) {
        case SKC_NEWSKIN:
            // The extended borders are set up again whichever manager sent the command. The
            // section indexes and the broadcast below are limited to this dialog's own manager.
            // The broadcast comes last, after this window's own indexes have been updated.
            InitExBorders(m != nullptr && options->GetExtendedBorders());
            if (own) {
                SkinData->UpdateIndexes();
                CaptionSkinIndex = options->GetSkinIndex("CAPTION");
                UpdateIconsIndexes();
                BroadCastHwnd(WndHandle, Message.Msg, Message.WParam, Message.LParam);
            }
            return true;
        case SKC_REFRESH:
            SkinData->UpdateIndexes();
            InitExBorders(m != nullptr && options->GetExtendedBorders());
            SkinData->Invalidate();
            if (ExBorder != nullptr && win::IsWindowVisible(WndHandle))
                ExBorder->UpdateExBordersPos(true, 255);
            return true;
        // The command value 1 switches updating on and any other value switches it off. If the
        // flag is set afterwards, the background is marked stale so that it is not reused once
        // painting resumes.
        case SKC_SETUPDATING:
            SkinData->SetUpdating(SkinCommandValueOf(Message.WParam) == 1);
            if (SkinData->UpdatingFlag) SkinData->BackgroundStale = true;
            return false;
        case SKC_GETUPDATING:
            Message.Result = SkinData->UpdatingFlag ? 1 : 0;
            return true;
        case SKC_REPAINTNOW:
            if (ExBorder != nullptr) ExBorder->UpdateExBordersPos(false, 255);
            return false;
        case SKC_MOVENEEDSREPAINT: {
            Message.Result = 0;
            if (m != nullptr && options->IsValidSkinIndex(SkinData->SectionIndex)) {
                const TsGeneralData& g = *options->SectionAt(SkinData->SectionIndex);
                // A plain colour fill gives 0 and anything with a gradient or an image gives 1.
                // For example, percentages of 0 and 0 answer 0, while 30 and 0 answer 1. An
                // invalid section index keeps the 0 set above.
                Message.Result = g.GradientPercent + g.ImagePercent > 0 ? 1 : 0;
            }
            return true;
        }
        case SKC_GETCOLOR:
            Message.Result = static_cast<win::LRESULT>(GetBGColor(SkinData, 0, nullptr));
            return true;
        case 28:
            if (Provider != nullptr) Provider->InitHwndControls(WndHandle);
            return false;
        case SKC_GETBGINFO: {
            if (Message.LParam == 0) return true;
            auto& info = *reinterpret_cast<TmvBGInfo*>(Message.LParam);
            // A caller that wants drawing gets its offset shifted by this window's client offset
            // before InitBGInfo reads it. In the cache case below, the offset is replaced rather
            // than added to.
            if (info.DrawWanted) {
                info.Offset.x += OffsetX();
                info.Offset.y += OffsetY();
            }
            InitBGInfo(SkinData, info, 0, nullptr);
            if (info.AnswerKind == btCache && !info.DrawWanted) {
                // The cache may not have been painted yet, so PaintAll runs first and the bitmap
                // is fetched afterwards. The caller receives a plain pointer that SkinData still
                // owns, so it must not free it or keep it beyond the life of the cache.
                if (info.Bmp == nullptr) {
                    PaintAll();
                    info.Bmp = SkinData->CacheBitmap.get();
                }
                info.Offset = win::POINT{OffsetX(), OffsetY()};
            }
            return true;
        }
        case SKC_GETCLIENTOFFSET:
            // The x offset goes into the low word and the y offset into the high word. Offsets of
            // 8 and 30 give 0x001E0008.
            Message.Result = static_cast<win::LRESULT>(
                win::MAKELONG(static_cast<win::WORD>(OffsetX()), static_cast<win::WORD>(OffsetY())));
            return true;
        default:
            return false;
    }
}

void TmvDialogWnd::NCPaint() {
    // Position, size and caption are read afresh on each non-client paint, because the region and
    // caption steps below work from these stored values.
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    Caption = GetWndText(WndHandle);
    // A border window that exists but is still hidden is brought up here, unless an animation is
    // running. With Aero the region is updated before the border is placed, and focus is then put
    // on the dialog itself.
    if (ExBorder != nullptr && ExBorder->BorderWindow != nullptr &&
        !win::IsWindowVisible(ExBorder->BorderWindow->Handle()) && !CoreState().InAnimationProcess) {
        if (AeroIsEnabled()) {
            UpdateRgn(this, false);
            ExBorder->UpdateExBordersPos(true, 255);
            win::SetFocus(WndHandle);
        } else {
            ExBorder->UpdateExBordersPos(false, 255);
        }
    }
    if (Provider != nullptr) Provider->InitHwndControls(WndHandle);
    // The region is rebuilt only when something marked it stale, and not while DlgRgnChanging says
    // a change is already under way. A dialog with neither a border style nor a sizing frame is
    // left alone. RegionStale is cleared before UpdateRgn, so a non-client paint set off by that
    // call would not build the region a second time.
    if (!DlgRgnChanging && RegionStale &&
        (BorderStyle != mvbsNone || (dialog_parts::DialogStyle(WndHandle) & win::WS_THICKFRAME) != 0)) {
        FillArOR(this);
        RegionStale = false;
        UpdateRgn(this, true);
    }
    // The window DC covers the frame as well as the client area, which the caption needs. Its
    // state is saved and restored around PaintCaption, and the DC is released even though nothing
    // else uses it.
    if (win::HDC dc = win::GetWindowDC(WndHandle); dc != nullptr) {
        const int saved = win::SaveDC(dc);
        PaintCaption(dc);
        win::RestoreDC(dc, saved);
        win::ReleaseDC(WndHandle, dc);
    }
    // Both flags end with this paint, so a DlgRgnChanging set earlier holds back the region step
    // for one pass only.
    SkinData->SetUpdating(false);
    DlgRgnChanging = false;
}

void TmvDialogWnd::Resize(fw::TMessage& Message) {
    // Without an extended border the window draws its own frame, so the simple path marks
    // everything stale and redraws frame and client at once, after the inherited handling.
    if (ExBorder == nullptr) {
        SkinData->BackgroundStale = true;
        RegionStale = true;
        if (!PassOn(Message)) return;
        win::RedrawWindow(WndHandle, nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW | win::RDW_FRAME);
        return;
    }
    // An update already in progress owns the flag, so this call only passes the message on. Going
    // further would clear the flag too early at the end of the inherited step.
    if (SkinData->UpdatingFlag) {
        static_cast<void>(PassOn(Message));
        return;
    }
    win::RECT r{};
    win::GetClientRect(WndHandle, &r);
    SkinData->SetUpdating(true);
    // When PassOn returns false the handler is no longer attached to the window, so the method
    // leaves without touching its state, the updating flag included.
    if (!PassOn(Message)) return;
    SkinData->SetUpdating(false);
    if (!CoreState().InAnimationProcess && win::IsWindowVisible(WndHandle)) {
        fw::TBitmap* cache = SkinData->CacheBitmap.get();
        // The cache holds the whole window, so it is compared with the window size and not the
        // client size. A 400 by 300 cache against a window now 420 by 300 leads to a rebuild,
        // while equal sizes skip all the repainting.
        const bool sameSize = cache != nullptr && cache->Width() == GetWindowWidth(WndHandle) &&
                              cache->Height() == GetWindowHeight(WndHandle);
        if (!sameSize) {
            // Both stale marks must be set before the border update and the WM_NCPAINT below,
            // since NCPaint rebuilds the region only if RegionStale is set. The Resizing state is
            // held just for the border update. The frame is painted by the sent message, so the
            // final redraw covers the client side.
            RegionStale = true;
            SkinData->BackgroundStale = true;
            StateBits.Include(TsFormState::Resizing);
            ExBorder->UpdateExBordersPos(true, 255);
            StateBits.Exclude(TsFormState::Resizing);
            win::SendMessage(WndHandle, win::WM_NCPAINT, 0, 0);
            win::RedrawWindow(WndHandle, nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW | win::RDW_NOFRAME);
        }
    } else if (!win::IsWindowVisible(WndHandle)) {
        SkinData->BackgroundStale = true;
    }
    // The stored rectangle is moved to the origin, so only its width and height carry information.
    PrevClientRect = win::RECT{0, 0, r.right - r.left, r.bottom - r.top};
}

void TmvDialogWnd::WindowPosChanged(fw::TMessage& Message) {
    const auto* wp = reinterpret_cast<const win::WINDOWPOS*>(Message.LParam);
    // Whether this is a hide of a layered dialog is worked out before the message is passed on,
    // because both the handler and the window may be gone afterwards. A null LParam counts as not
    // hiding.
    const bool hiding = wp != nullptr && (wp->flags & win::SWP_HIDEWINDOW) != 0 && mvLayered();
    if (hiding) RegionStale = true;
    const win::HWND wnd = WndHandle;
    // Two separate conditions end the work here: the handler was detached, or the window itself
    // was destroyed. The handle is a local copy so that it can be tested without relying on the
    // member.
    if (!PassOn(Message) || !win::IsWindow(wnd)) return;
    TsSkinOptions* m = OptionsOf(SkinManager());
    if (hiding) {
        const TmvFormAnimation* hide = m != nullptr ? m->AnimEffects()->DialogHide.get() : nullptr;
        // The hide animation runs while the extended border still exists. Layering is switched off
        // after it, and the border is removed last, also when no animation is active.
        if (hide != nullptr && hide->Active && hide->Time > 0) {
            AnimHideDlg(this);
            DoLayered(wnd, false);
        }
        InitExBorders(false);
    } else if (ExBorder != nullptr && ExBorder->BorderWindow != nullptr &&
               win::IsWindowVisible(ExBorder->BorderWindow->Handle()) &&
               !StateBits.Has(TsFormState::BlendMoving)) {
        ExBorder->UpdateExBordersPos(false, 255);
    }
}

// The result says whether the handler is still attached to its window, not whether the message was
// handled. Callers must leave the object's state alone after false. PassThrough, a detached
// handler or absent SkinData sends the message straight on, which is why the handlers below can
// use SkinData without testing it.
bool TmvDialogWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough() || Detached() || SkinData == nullptr) {
        return PassOn(Message);
    }
    if (Message.Msg == SM_MORVANTCMD && SkinManager() != nullptr) {
        if (SkinCommand(Message)) return !Detached();
        return CallInherited(Message);
    }
    if (Route(Message)) return !Detached();
    // The values needed later are copied first, because the inherited procedure may change the
    // message. AfterInherited is reached only if the handler is still attached.
    const win::HWND wnd = WndHandle;
    const win::UINT msg = Message.Msg;
    const win::WPARAM wp = Message.WParam;
    if (!CallInherited(Message)) return false;
    AfterInherited(wnd, msg, wp);
    return !Detached();
}

// True means the message is finished and the inherited procedure will not be called by mvWndProc.
// A handler followed by a plain true must therefore pass the message on itself when the default
// behaviour is wanted. False lets mvWndProc do it.
bool TmvDialogWnd::Route(fw::TMessage& Message) {
    switch (Message.Msg) {
        case win::WM_DESTROY:
        case win::WM_NCDESTROY:
            WindowGoing(Message);
            return true;
        case win::WM_SIZE:
            Resize(Message);
            return true;
        case win::WM_SETFOCUS:
            FocusGot(Message);
            return true;
        case win::WM_ENABLE:
            return EnabledChanged(Message);
        case win::WM_SETTEXT:
            return TextChanged(Message);
        case win::WM_PAINT:
            Paint(Message);
            return true;
        case win::WM_ERASEBKGND:
            EraseBackground(Message);
            return true;
        case win::WM_SHOWWINDOW:
            ShowWindow(Message);
            return true;
        case win::WM_DRAWITEM:
            DrawItem(Message);
            return false;
        case win::WM_WINDOWPOSCHANGED:
            WindowPosChanged(Message);
            return true;
        case win::WM_NCHITTEST:
            HitTest(Message);
            return true;
        case win::WM_NCPAINT:
            // A hidden window has nothing to paint, so the message is left to the inherited
            // procedure.
            if (!win::IsWindowVisible(WndHandle)) return false;
            NCPaint();
            Message.Result = 1;
            return true;
        case win::WM_NCACTIVATE:
            return NCActivate(Message);
        case win::WM_GETDLGCODE:
            return true;
        case win::WM_NCLBUTTONDOWN:
            NCLButtonDown(Message);
            return true;
        // Both kinds of release share one handler, which tells them apart by Message.Msg because
        // their parameters have different meanings.
        case win::WM_NCLBUTTONUP:
        case win::WM_LBUTTONUP:
            LButtonUp(Message);
            return true;
        case win::WM_NCLBUTTONDBLCLK:
            NCLButtonDblClk(Message);
            return true;
        // A right press on the caption or system menu icon is swallowed. The menu opens on the
        // release, in NCRButtonUp.
        case win::WM_NCRBUTTONDOWN:
            return Message.WParam == win::HTCAPTION || Message.WParam == win::HTSYSMENU;
        case win::WM_NCRBUTTONUP:
            NCRButtonUp(Message);
            return true;
        case win::WM_COMMAND:
            return Command(Message);
        case win::WM_CTLCOLORDLG:
            CtlColorDlg(Message);
            return true;
        case win::WM_CTLCOLOREDIT:
        case win::WM_CTLCOLORLISTBOX:
            return CtlColorField(Message);
        case win::WM_MOUSEMOVE:
            if (win::IsWindowEnabled(WndHandle) && DefaultManager != nullptr)
                LookOf(DefaultManager)->SetActiveControl(nullptr);
            return false;
        case win::WM_MOUSELEAVE:
        case win::WM_NCMOUSELEAVE:
            SetHotHT(win::HTNOWHERE, true);
            return false;
        case win::WM_USER + 1:
            ControlsCreated(Message);
            return true;
        case 0x052E:
            ControlsChanged(Message);
            return true;
        case fw::CM_VISIBLECHANGED:
            // Animations are stopped after the inherited handling, and only when the window is
            // being hidden, for which WParam is 0. If the handler was detached meanwhile,
            // KillAnimations is skipped.
            if (!CallInherited(Message)) return true;
            if (Message.WParam == 0) KillAnimations();
            return true;
        default:
            return false;
    }
}

void TmvDialogWnd::LetGoOfWindow() {
    TmvMainWnd::LetGoOfWindow();
}

void TmvDialogWnd::FocusGot(fw::TMessage& Message) {
    if (!PassOn(Message)) return;
    // The active window is redrawn, which need not be this one. Without RDW_UPDATENOW the area is
    // only invalidated and gets painted later through the message loop.
    win::RedrawWindow(win::GetActiveWindow(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_FRAME);
}

bool TmvDialogWnd::EnabledChanged(fw::TMessage& Message) {
    const win::HWND wnd = WndHandle;
    // Hidden windows return false, so the inherited procedure still sees the message. After PassOn
    // the answer must be true even if the handler was detached, or the message would be delivered
    // twice.
    if (!win::IsWindowVisible(wnd)) return false;
    if (!PassOn(Message)) return true;
    SkinData->BackgroundStale = true;
    win::SendMessage(wnd, win::WM_NCPAINT, 0, 0);
    return true;
}

bool TmvDialogWnd::TextChanged(fw::TMessage& Message) {
    const win::HWND wnd = WndHandle;
    if (!win::IsWindowVisible(wnd)) return false;
    if (!PassOn(Message)) return true;
    // The text is read back after PassOn, since only then has the window stored the new caption.
    // With an extended border the border window is updated; otherwise the frame is repainted
    // directly.
    Caption = GetWndText(wnd);
    SkinData->BackgroundStale = true;
    if (ExBorder != nullptr)
        ExBorder->UpdateExBordersPos(false, 255);
    else
        win::SendMessage(wnd, win::WM_NCPAINT, 0, 0);
    return true;
}

void TmvDialogWnd::Paint(fw::TMessage& Message) {
    if (!ClientPaintOff) {
        static_cast<void>(PassOn(Message));
        return;
    }
    win::PAINTSTRUCT ps;
    // BeginPaint and EndPaint with nothing between them validate the update region. Without them
    // Windows would keep sending WM_PAINT. BeginPaint may still send WM_ERASEBKGND, so the
    // background can be drawn by EraseBackground even with client painting off.
    win::BeginPaint(WndHandle, &ps);
    win::EndPaint(WndHandle, &ps);
    Message.Result = 0;
}

void TmvDialogWnd::EraseBackground(fw::TMessage& Message) {
    const win::HWND wnd = WndHandle;
    InitCtrlData(wnd, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    // Child controls are initialised on the first erase. The flag is set before the call, so an
    // erase arriving during it does not start the work again.
    if (!Initialized) {
        Initialized = true;
        if (Provider != nullptr) Provider->InitHwndControls(wnd);
    }
    ClientPaint(reinterpret_cast<win::HDC>(Message.WParam));
    Message.Result = 1;
}

void TmvDialogWnd::ShowWindow(fw::TMessage& Message) {
    const win::HWND wnd = WndHandle;
    TsSkinOptions* m = OptionsOf(SkinManager());
    // Aero is tested once, so the two style changes below stay paired even if composition is
    // switched during the inherited handling. The layered style is on only while that handling
    // runs.
    const bool aero = AeroIsEnabled();
    if (aero)
        win::SetWindowLong(wnd, win::GWL_EXSTYLE,
                           static_cast<win::LONG>(dialog_parts::DialogExStyle(wnd) | win::WS_EX_LAYERED));
    const bool attached = PassOn(Message);
    // The window's own style is put back whatever became of the handler.
    if (aero)
        win::SetWindowLong(wnd, win::GWL_EXSTYLE,
                           static_cast<win::LONG>(dialog_parts::DialogExStyle(wnd) & ~win::WS_EX_LAYERED));
    if (!attached) return;
    InitDwm(wnd, true, false);
    const TmvFormAnimation* show = m != nullptr ? m->AnimEffects()->DialogShow.get() : nullptr;
    // The animation applies when the window is being shown, for which WParam is 1. The caption and
    // controls are prepared first so that the animated image can include them.
    if (Message.WParam == 1 && show != nullptr && show->Active && show->Time > 0) {
        Caption = GetWndText(wnd);
        if (Provider != nullptr) Provider->InitHwndControls(wnd);
        AnimShowDlg(this, show->Time, 255, show->Mode);
    }
}

void TmvDialogWnd::DrawItem(fw::TMessage& Message) {
    auto* di = reinterpret_cast<win::DRAWITEMSTRUCT*>(Message.LParam);
    // Transparent mode keeps static text from painting its own box over the background. Route
    // returns false for this message, so the inherited procedure then runs with the DC set this
    // way.
    if (di != nullptr && di->CtlType == win::ODT_STATIC) win::SetBkMode(di->hDC, win::TRANSPARENT);
}

void TmvDialogWnd::HitTest(fw::TMessage& Message) {
    Message.Result = 0;
    const int code = HTProcess(Message);
    Message.Result = code;
    // HTProcess has the final word for frame buttons, borders and other recognised parts. For
    // nowhere (0) or the caption (2) the inherited procedure may replace the result, and any hot
    // button is cleared.
    if (code == 0 || code == win::HTCAPTION) {
        if (!PassOn(Message)) return;
        SetHotHT(win::HTNOWHERE, true);
    }
}

bool TmvDialogWnd::NCActivate(fw::TMessage& Message) {
    const win::HWND wnd = WndHandle;
    if (!win::IsWindowVisible(wnd)) return false;
    // Drawing is switched off so that the default handling cannot paint the standard caption over
    // the skin. The visibility test has to come earlier, because WM_SETREDRAW with 0 makes the
    // window report itself as invisible.
    win::SendMessage(wnd, win::WM_SETREDRAW, 0, 0);
    const bool attached = PassOn(Message);
    if (!win::IsWindow(wnd)) return true;
    // The window draws again whatever became of the handler.
    win::SendMessage(wnd, win::WM_SETREDRAW, 1, 0);
    if (!attached) return true;
    FormActive = win::LOWORD(static_cast<win::DWORD>(Message.WParam)) != 0;
    // Whatever was suppressed while drawing was off is not replayed, so the cache is marked stale
    // and the window, frame and children are invalidated explicitly.
    SkinData->BackgroundStale = true;
    win::InvalidateRect(wnd, nullptr, win::FALSE);
    win::RedrawWindow(wnd, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ALLCHILDREN | win::RDW_FRAME);
    if (ExBorder != nullptr && ExBorder->BorderWindow != nullptr &&
        win::IsWindowVisible(ExBorder->BorderWindow->Handle()))
        ExBorder->UpdateExBordersPos(true, 255);
    return true;
}

void TmvDialogWnd::NCLButtonDown(fw::TMessage& Message) {
    int code = static_cast<int>(Message.WParam);
    // The hit code in WParam is settled before ButtonDown sees it. HTOBJECT goes to the inherited
    // handling, HTTRANSPARENT is resolved by the border's own hit test, HTBOTTOMRIGHT is kept as
    // it is, and other codes are worked out again by HTProcess.
    if (ExBorder != nullptr && code == win::HTOBJECT) {
        static_cast<void>(PassOn(Message));
        return;
    }
    if (ExBorder != nullptr && code == win::HTTRANSPARENT)
        code = ExBorder->Ex_WMNCHitTest(Message);
    else if (code != win::HTBOTTOMRIGHT)
        code = HTProcess(Message);
    Message.WParam = static_cast<win::WPARAM>(code);
    ButtonDown(Message);
}

void TmvDialogWnd::LButtonUp(fw::TMessage& Message) {
    const win::HWND wnd = WndHandle;
    if (ExBorder != nullptr && static_cast<int>(Message.WParam) == win::HTTRANSPARENT)
        Message.WParam = static_cast<win::WPARAM>(ExBorder->Ex_WMNCHitTest(Message));
    // A client release with no frame button pressed is an ordinary click and belongs to the
    // inherited procedure.
    if (Message.Msg == win::WM_LBUTTONUP && !DlgBtnPressed) {
        static_cast<void>(CallInherited(Message));
        return;
    }
    if (Message.Msg == win::WM_LBUTTONUP) {
        // A press that captured the mouse ends in the client area: its button is the hot one.
        win::POINT p{dialog_parts::SignedX(Message.LParam), dialog_parts::SignedY(Message.LParam)};
        win::ClientToScreen(wnd, &p);
        // ButtonUp is given the form of a non-client release: screen coordinates in LParam and a
        // hit code in WParam, where WM_LBUTTONUP has key flags. With the client origin at (100,
        // 200), a release at (30, -10) becomes (130, 190). The signed reading matters because the
        // caption lies above the client area.
        Message.LParam =
            static_cast<win::LPARAM>(win::MAKELONG(static_cast<win::WORD>(p.x), static_cast<win::WORD>(p.y)));
        Message.WParam = static_cast<win::WPARAM>(HotHitCode);
    }
    ButtonUp(Message);
}

void TmvDialogWnd::NCLButtonDblClk(fw::TMessage& Message) {
    const win::HWND wnd = WndHandle;
    if (Message.WParam == win::HTCAPTION) {
        if (EnabledMax() || EnabledRestore()) {
            // A maximized or minimized window is restored and any other is maximized. The command
            // runs to its end inside SendMessage, so the window is checked again before the menu
            // is refreshed.
            win::SendMessage(wnd, win::WM_SYSCOMMAND,
                             win::IsZoomed(wnd) || win::IsIconic(wnd) ? win::SC_RESTORE : win::SC_MAXIMIZE,
                             0);
            if (win::IsWindow(wnd) && SystemMenu != nullptr) SystemMenu->UpdateItems();
        }
    } else if (Message.WParam == win::HTSYSMENU) {
        win::SendMessage(wnd, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
    }
    Message.WParam = 0;
}

void TmvDialogWnd::NCRButtonUp(fw::TMessage& Message) {
    int code = static_cast<int>(Message.WParam);
    // With an extended border, a transparent hit is resolved by the border first. Only the caption
    // and the system menu icon open the menu, at the screen position held in LParam.
    if (ExBorder != nullptr && code == win::HTTRANSPARENT) code = ExBorder->Ex_WMNCHitTest(Message);
    if (code == win::HTCAPTION || code == win::HTSYSMENU) {
        SetHotHT(win::HTNOWHERE, true);
        DropSysMenu(dialog_parts::SignedX(Message.LParam), dialog_parts::SignedY(Message.LParam));
    }
}

// Cancel or close (2, 6) with a hide animation: the dialog's image is kept before it goes.
bool TmvDialogWnd::Command(fw::TMessage& Message) {
    TsSkinOptions* m = OptionsOf(SkinManager());
    const TmvFormAnimation* hide = m != nullptr ? m->AnimEffects()->DialogHide.get() : nullptr;
    // The whole of WParam is compared, notification code included, so 0x00010002 does not match 2.
    // Without a usable animation or a cached image the command takes its normal course.
    if ((Message.WParam != 2 && Message.WParam != 6) || hide == nullptr || !hide->Active || hide->Time <= 0 ||
        SkinData->CacheBitmap == nullptr)
        return false;
    const win::HWND wnd = WndHandle;
    PrindDlgClient(this, SkinData->CacheBitmap.get(), true);
    // If a border window exists, it shows the kept image at full opacity with its region removed,
    // and the command is passed on from here. Otherwise a cover window holds the image, and false
    // lets mvWndProc deliver the command.
    if (ExBorder != nullptr && ExBorder->BorderWindow != nullptr) {
        const win::HWND bw = ExBorder->BorderWindow->Handle();
        win::SetWindowRgn(bw, nullptr, win::FALSE);
        SetFormBlendValue(bw, SkinData->CacheBitmap.get(), 255);
        static_cast<void>(PassOn(Message));
        return true;
    }
    // The old cover is destroyed before MakeCoverForm runs, so it cannot overlap the new one.
    CoverWindow.reset();
    CoverWindow.reset(MakeCoverForm(wnd));
    return false;
}

void TmvDialogWnd::CtlColorDlg(fw::TMessage& Message) {
    // One brush of the skin's colour, kept while the colour stays (a new brush per message would
    // never be freed).
    const fw::TColor colour = DefaultManager != nullptr ? LookOf(DefaultManager)->GetGlobalColor()
                                                        : win::GetSysColor(win::COLOR_BTNFACE);
    if (DialogBrush == nullptr || DialogBrushColour != colour) {
        // The handler owns this brush and Windows does not free it, so the old one is deleted
        // before its handle is overwritten.
        if (DialogBrush != nullptr) win::DeleteObject(DialogBrush);
        DialogBrush = win::CreateSolidBrush(colour);
        DialogBrushColour = colour;
    }
    Message.Result = reinterpret_cast<win::LRESULT>(DialogBrush);
}

bool TmvDialogWnd::CtlColorField(fw::TMessage& Message) {
    auto child = reinterpret_cast<win::HWND>(Message.LParam);
    auto dc = reinterpret_cast<win::HDC>(Message.WParam);
    // Only direct children are coloured here. The field's own handler is found through a window
    // property, and if it is absent, detached or unskinned, false leaves the colours to the
    // inherited procedure.
    if (child == nullptr || dc == nullptr || win::GetParent(child) != WndHandle) return false;
    auto* field = static_cast<TmvMainWnd*>(win::GetProp(child, kHandlerProp));
    if (field == nullptr || field->Detached() || field->SkinData == nullptr || !field->SkinData->Skinned())
        return false;
    TsSkinArrays* skin = SkinOf(field->SkinData->GetSkinManager());
    if (skin == nullptr || !skin->IsValidSkinIndex(field->SkinData->SectionIndex)) return false;
    const TsGeneralData* section = skin->SectionAt(field->SkinData->SectionIndex);
    const fw::TColor back = fw::ColorToRGB(GetBGColor(field->SkinData, 0, child));
    win::SetTextColor(dc, fw::ColorToRGB(static_cast<fw::TColor>(section->FontColor.Color)));
    win::SetBkColor(dc, back);
    // Brushes are kept per background colour, so two fields with the same colour share one and
    // repeated messages create none. The same colour is set as the text background, which makes
    // the text cells match the field.
    auto kept = std::find_if(FieldBrushes.begin(), FieldBrushes.end(),
                             [&](const auto& b) { return b.first == back; });
    if (kept == FieldBrushes.end()) {
        FieldBrushes.emplace_back(back, win::CreateSolidBrush(back));
        // Adding an element may move the vector's storage, so the iterator is taken again.
        kept = FieldBrushes.end() - 1;
    }
    Message.Result = reinterpret_cast<win::LRESULT>(kept->second);
    return true;
}

void TmvDialogWnd::ControlsCreated(fw::TMessage& Message) {
    const win::HWND wnd = WndHandle;
    if (!CallInherited(Message)) return;
    if (win::IsWindow(wnd) && Provider != nullptr) Provider->InitHwndControls(wnd);
}

void TmvDialogWnd::ControlsChanged(fw::TMessage& Message) {
    const win::HWND wnd = WndHandle;
    if (!PassOn(Message)) return;
    if (Provider != nullptr) Provider->InitHwndControls(wnd);
    win::RedrawWindow(wnd, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_UPDATENOW | win::RDW_FRAME);
}

// After the inherited handling: the frame follows a move by the caption, a maximize or restore, and
// the sizing drag.
void TmvDialogWnd::AfterInherited(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam) {
    if (Msg == win::WM_SYSCOMMAND && win::IsWindow(Wnd) && !Detached()) {
        // Windows uses the low four bits of a system command internally, so 0xF032 must be masked
        // to 0xF030 to be recognised as SC_MAXIMIZE. SC_DRAGMOVE is compared with the unmasked
        // value, since masking could remove part of it.
        const win::WPARAM cmd = WParam & 0xFFF0;
        if (WParam == SC_DRAGMOVE) {
            win::UpdateWindow(Wnd);
            if (ExBorder != nullptr && ExBorder->BorderWindow != nullptr &&
                win::IsWindowVisible(ExBorder->BorderWindow->Handle()))
                ExBorder->UpdateExBordersPos(false, 255);
        } else if (cmd == win::SC_MAXIMIZE || cmd == win::SC_RESTORE) {
            // The maximize button is made the hot one first, so that SetHotHT moves from it to
            // nowhere after the window has changed size under the mouse.
            if (VisibleMax()) HotHitCode = win::HTMAXBUTTON;
            SetHotHT(win::HTNOWHERE, true);
        }
    } else if (Msg == win::WM_SIZING && ExBorder != nullptr && win::IsWindowVisible(Wnd) &&
               !StateBits.Has(TsFormState::BlendMoving)) {
        // The border window follows each step of the sizing drag, except while a blended move is
        // in progress.
        ExBorder->UpdateExBordersPos(false, 255);
    }
}

}  // namespace skin
