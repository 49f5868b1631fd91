// The dialog handler: the frame image of a system dialog, its title buttons and system menu, its
// client background, its region and extended borders, and its translucent move. Its window
// procedure, the routing of each message to a small handler, is in dialog_wnd_messages.cpp.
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

namespace {

constexpr win::DWORD kModalFrame = win::DS_MODALFRAME;
// A dialog that wants to keep a region of its own answers this message with the value below;
// UpdateRgn then leaves its region alone.
constexpr win::UINT kKeepsOwnRegion = 0xBC4D;
constexpr win::WPARAM kKeepsOwnRegionAnswer = 0x41A2;
constexpr int kTitleButtonFadeSteps = 10;

int W(const win::RECT& r) {
    return r.right - r.left;
}
int H(const win::RECT& r) {
    return r.bottom - r.top;
}
// Without a manager the result is null, which the callers take as no image: they fall back to a
// default size or draw nothing.
const TsMaskData* MaskAt(const TsSkinManager* m, int index) {
    return m != nullptr ? SkinOf(m)->MaskAt(index) : nullptr;
}
// Gives -1 when there is no manager or the skin has no valid GLOBALINFO section; callers test for
// a negative index before they try another key.
int GlobalMask(const TsSkinManager* m, const char* key) {
    if (m == nullptr) return -1;
    const int gi = SkinOf(m)->GetSkinIndex("GLOBALINFO");
    return SkinOf(m)->IsValidSkinIndex(gi) ? SkinOf(m)->GetMaskIndex(gi, "GLOBALINFO", key) : -1;
}
// The active state 1 is used only where the section has at least two states: with States 2 an
// active dialog gets 1, with States 1 it gets 0. The outer max keeps States 0 from giving -1.
int StateFor(const TsSkinManager* m, int index, bool active) {
    if (m == nullptr || !SkinOf(m)->IsValidSkinIndex(index)) return 0;
    const int states = SkinOf(m)->SectionAt(index)->States;
    return std::max(0, std::min(active ? 1 : 0, states - 1));
}
// Empty sizes and a null bitmap are skipped here, so callers may pass strips that shrink to
// nothing on a tiny window.
void CopyRect(win::HDC dc, int x, int y, int w, int h, fw::TBitmap* bmp, int sx, int sy) {
    if (w <= 0 || h <= 0 || bmp == nullptr) return;
    win::BitBlt(dc, x, y, w, h, bmp->Canvas()->Handle(), sx, sy, win::SRCCOPY);
}

}  // namespace

// ---- Life cycle ---------------------------------------------------------------------------------------

TmvDialogWnd::TmvDialogWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager_,
                           const std::string& SkinSection, bool Repaint)
    : TmvScrollWnd(Wnd, SkinData_, SkinManager_, SkinSection, Repaint) {
    // Major version 6 is Windows Vista; the switch starts raised from there on.
    ClientPaintOff = win::GetSystemFacts().majorVersion >= 6;
}

TmvDialogWnd::~TmvDialogWnd() {
    HeaderStrip.reset();
    MoveTimer.reset();
    // The menu painter may still know the menu: it forgets it first.
    if (SystemMenu != nullptr && Manager != nullptr && OptionsOf(Manager)->SkinableMenus() != nullptr)
        OptionsOf(Manager)->SkinableMenus()->HookPopupMenu(SystemMenu.get(), false);
    SystemMenu.reset();
    TitleFont.reset();
    // The fade timers were started with pointers to the buttons and the border, so they go while
    // both still exist.
    KillAnimations();
    ClearGlows();
    CoverWindow.reset();
    // The brushes are plain GDI handles that no object owns, so they have to be deleted by hand.
    if (DialogBrush != nullptr) win::DeleteObject(DialogBrush);
    for (const auto& b : FieldBrushes) win::DeleteObject(b.second);
    // The border object reads the title buttons while it goes: before they go.
    ExBorder.reset();
}

void TmvDialogWnd::Attach(bool Repaint) {
    TmvScrollWnd::Attach(Repaint);
    SystemMenu = std::make_unique<TmvSystemMenu>(nullptr);
    // The back pointer is set before UpdateItems runs, so the menu can already reach the dialog
    // when its items are brought up to date.
    SystemMenu->DlgWnd = this;
    SystemMenu->UpdateItems();
    // The data stays marked as updating until something is painted: ClientPaint clears the mark,
    // and so does PaintCaption when it has to build the image.
    if (SkinData != nullptr) SkinData->SetUpdating(true);
    InitDwm(WndHandle, true, false);
    if (DefaultManager != nullptr && OptionsOf(DefaultManager)->SkinnedPopups() &&
        OptionsOf(DefaultManager)->SkinableMenus() != nullptr)
        OptionsOf(DefaultManager)->SkinableMenus()->HookPopupMenu(SystemMenu.get(), true);
}

void TmvDialogWnd::RestoreStdParams() {
    if (WndHandle == nullptr || !win::IsWindow(WndHandle)) return;
    // The style bit is put back only if InitParams took it away; lowering the flag makes a second
    // call leave the style alone.
    if (SysMenuStripped) {
        SysMenuStripped = false;
        win::SetWindowLong(WndHandle, win::GWL_STYLE,
                           static_cast<win::LONG>(dialog_parts::DialogStyle(WndHandle) | win::WS_SYSMENU));
    }
    // A region is removed only where the skin may have set one, that is with corner cuts or an
    // extended border. A region that a dialog brought along itself is otherwise left in place.
    if (!CornerRects.empty() || ExBorder != nullptr) win::SetWindowRgn(WndHandle, nullptr, win::FALSE);
    CornerRects.clear();
}

TsSkinManager* TmvDialogWnd::SkinManager() const {
    if (Manager != nullptr) return Manager;
    return SkinData != nullptr ? SkinData->GetSkinManager() : nullptr;
}

void TmvDialogWnd::InitParams() {
    // Both styles are read before WS_SYSMENU is stripped below. SavedStyle answers from this copy,
    // so VisibleClose still sees a bit that the window itself no longer has.
    dwStyle = dialog_parts::DialogStyle(WndHandle);
    dwExStyle = dialog_parts::DialogExStyle(WndHandle);
    ParamsRead = true;
    BorderStyle = mvbsSizeable;
    // WS_CAPTION is made of two bits, so the test compares with the whole mask: a popup with just
    // WS_BORDER counts as having no caption. It also comes first, so a popup without caption but
    // with WS_THICKFRAME becomes mvbsNone and not mvbsSizeable.
    if ((dwStyle & win::WS_POPUP) != 0 && (dwStyle & win::WS_CAPTION) != win::WS_CAPTION)
        BorderStyle = mvbsNone;
    else if ((dwStyle & win::WS_THICKFRAME) != 0)
        BorderStyle = mvbsSizeable;
    else if ((dwStyle & kModalFrame) != 0)
        BorderStyle = mvbsDialog;
    // The small icon is asked for first and the large one only when there is none. If both are
    // missing TitleIcon stays null, and then DrawAppIcon draws nothing and the caption text starts
    // further left.
    TitleIcon =
        reinterpret_cast<win::HICON>(win::SendMessage(WndHandle, win::WM_GETICON, win::ICON_SMALL, 0));
    if (TitleIcon == nullptr)
        TitleIcon =
            reinterpret_cast<win::HICON>(win::SendMessage(WndHandle, win::WM_GETICON, win::ICON_BIG, 0));
    // The choice of masks depends on BorderStyle, which therefore has to be settled by now.
    UpdateIconsIndexes();
    win::NONCLIENTMETRICS ncm{};
    ncm.cbSize = sizeof ncm;
    if (win::SystemParametersInfo(win::SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) {
        TitleFont = std::make_unique<fw::TFont>();
        TitleFont->SetHandle(win::CreateFontIndirect(&ncm.lfCaptionFont));
    }
    if (SystemMenu != nullptr) SystemMenu->UpdateItems();
    // Without WS_SYSMENU the system has no caption buttons of its own to draw over the skinned
    // ones. SysMenuStripped records the change for RestoreStdParams.
    if ((dwStyle & win::WS_SYSMENU) != 0) {
        SysMenuStripped = true;
        win::SetWindowLong(WndHandle, win::GWL_STYLE, static_cast<win::LONG>(dwStyle & ~win::WS_SYSMENU));
    }
}

void TmvDialogWnd::UpdateIconsIndexes() {
    TsSkinManager* m = SkinManager();
    TsSkinArrays* skin = SkinOf(m);
    // Without a GLOBALINFO section the buttons keep the masks and hit codes they have.
    if (m == nullptr || !skin->IsValidSkinIndex(skin->GetSkinIndex("GLOBALINFO"))) return;
    MinButton.HitValue = win::HTMINBUTTON;
    MaxButton.HitValue = win::HTMAXBUTTON;
    CloseButton.HitValue = win::HTCLOSE;
    HelpButton.HitValue = win::HTHELP;
    // Other border styles first try the small icon set, which is centred in the caption
    // (UseAlignment false).
    if (BorderStyle != mvbsSingle && BorderStyle != mvbsSizeable) {
        CloseButton.MaskIndex = GlobalMask(m, "SICONCLOSE");
        MinButton.MaskIndex = GlobalMask(m, "SICONMIN");
        MaxButton.MaskIndex = GlobalMask(m, "SICONMAX");
        HelpButton.MaskIndex = GlobalMask(m, "SICONHELP");
        if (HelpButton.MaskIndex < 0) HelpButton.MaskIndex = GlobalMask(m, "BICONHELP");
        CloseButton.UseAlignment = MinButton.UseAlignment = MaxButton.UseAlignment = HelpButton.UseAlignment =
            false;
        // The small set counts as present when it has a close button. If not, the lines below
        // replace the four masks with the big set, so the two sets are not mixed apart from the
        // help fallback above.
        if (CloseButton.MaskIndex >= 0) return;
    }
    // A close button that stands without minimize and maximize may have a picture of its own; a
    // skin without that picture gives -1 here and the usual BICONCLOSE is taken.
    const int alone = !VisibleMax() && !VisibleMin() ? GlobalMask(m, "BICLOSEALONE") : -1;
    CloseButton.MaskIndex = alone >= 0 ? alone : GlobalMask(m, "BICONCLOSE");
    MinButton.MaskIndex = GlobalMask(m, "BICONMIN");
    MaxButton.MaskIndex = GlobalMask(m, "BICONMAX");
    HelpButton.MaskIndex = GlobalMask(m, "BICONHELP");
    CloseButton.UseAlignment = MinButton.UseAlignment = MaxButton.UseAlignment = HelpButton.UseAlignment =
        true;
}

void TmvDialogWnd::InitExBorders(bool Value) {
    TsSkinLook* m = LookOf(SkinManager());
    // A border needs a window with the full caption that is no child, hence the test of both masks
    // at once. A missing manager does not prevent it, a manager in design state does. If one of
    // the conditions fails, control falls through to the reset at the end, so the same call with
    // Value true can also remove a border.
    if (Value && WndHandle != nullptr && SkinData != nullptr &&
        (m == nullptr || !m->ManagerHasState(fw::csDesigning)) &&
        (dialog_parts::DialogStyle(WndHandle) & (win::WS_CHILD | win::WS_CAPTION)) == win::WS_CAPTION) {
        if (ExBorder != nullptr) return;
        ExBorder = std::make_unique<TmvBorderForm>(this);
        // The image of a bordered dialog is larger, with shadow margins around it, so the old one
        // cannot be used any more.
        SkinData->BackgroundStale = true;
        if (win::IsWindowVisible(WndHandle)) ExBorder->UpdateExBordersPos(true, 255);
        return;
    }
    ExBorder.reset();
}

// ---- Metrics ------------------------------------------------------------------------------------------

win::RECT TmvDialogWnd::ShadowSize() const {
    const TsSkinOptions* m = OptionsOf(SkinManager());
    // Without an extended border the margins are zero, so the painting and measuring code can add
    // them without asking.
    if (ExBorder == nullptr || m == nullptr) return {0, 0, 0, 0};
    return m->ShadowMargins;
}

int TmvDialogWnd::CaptionHeight(bool UseSkin) const {
    if (WndHandle == nullptr) return 0;
    // A minimized window is drawn as a caption bar, so it has a caption height even when its style
    // lacks WS_CAPTION.
    if ((dialog_parts::DialogStyle(WndHandle) & win::WS_CAPTION) != win::WS_CAPTION &&
        !win::IsIconic(WndHandle))
        return 0;
    // A skin title height of 0 means that the skin sets none, and the system metric below is used
    // instead.
    if (UseSkin)
        if (const int r = SkinTitleHeight(ExBorder.get()); r != 0) return r;
    return win::GetSystemMetrics(BorderStyle == mvbsToolWindow || BorderStyle == mvbsSizeToolWin
                                     ? win::SM_CYSMCAPTION
                                     : win::SM_CYCAPTION);
}

int TmvDialogWnd::HeaderHeight() const {
    return CaptionHeight(true) + SysBorderHeight(WndHandle, ExBorder.get(), false);
}

int TmvDialogWnd::BorderHeight() const {
    return SysBorderHeight(WndHandle, ExBorder.get(), true);
}

int TmvDialogWnd::OffsetX() const {
    // Left and right borders are taken as equal: a window 316 wide with a client area 300 wide
    // gives 8. With an extended border the shadow and the extra skin border come on top, because
    // the result is a position in the cached image and not in the window.
    int r = (GetWindowWidth(WndHandle) - GetClientWidth(WndHandle)) / 2;
    if (ExBorder != nullptr) r += ShadowSize().left + DiffBorder(ExBorder.get());
    return r;
}

int TmvDialogWnd::OffsetY() const {
    // Window height less client height holds the top border, the caption and the bottom border;
    // taking off one border leaves the top part. With 239, 200 and a border of 8 the result is 31.
    // A window without caption keeps the whole difference.
    int r = GetWindowHeight(WndHandle) - GetClientHeight(WndHandle) -
            (CaptionHeight(true) != 0 ? SysBorderWidth(WndHandle, ExBorder.get(), false) : 0);
    if (ExBorder != nullptr) r += ShadowSize().top + DiffTitle(ExBorder.get());
    return r;
}

win::RECT TmvDialogWnd::IconRect() const {
    const TsSkinArrays* m = SkinOf(SkinManager());
    const TsSkinData* g = m != nullptr ? m->SkinGlobals() : nullptr;
    const win::RECT S = ShadowSize();
    const int cx = win::GetSystemMetrics(win::SM_CXSMICON), cy = win::GetSystemMetrics(win::SM_CYSMICON);
    win::RECT r{};
    r.left = SysBorderWidth(WndHandle, ExBorder.get(), true) + (g != nullptr ? g->BILeft : 0) + S.left;
    r.right = r.left + cx;
    // The icon is centred in border plus caption: with 8 + 23 and an icon 16 high the top is (31 -
    // 16) / 2 = 7, before the shadow is added.
    r.top = (SysBorderHeight(WndHandle, ExBorder.get(), true) + CaptionHeight(true) - cy) / 2 + S.top;
    if (ExBorder != nullptr && g != nullptr && g->BorderMode == 1) r.top += g->CenterOffset;
    r.bottom = r.top + cy;
    return r;
}

int TmvDialogWnd::SysButtonWidth(const TsCaptionButton& Button) const {
    const TsMaskData* md = MaskAt(SkinManager(), Button.MaskIndex);
    if (md == nullptr) return 21;
    // The bitmap holds the states side by side, so 90 pixels with an ImageCount of 3 make a button
    // 30 wide. An ImageCount of 0 gives width 0 instead of a division by zero.
    if (md->Bmp != nullptr) return md->ImageCount != 0 ? md->Bmp->Width() / md->ImageCount : 0;
    return WidthOfImage(*md);
}

int TmvDialogWnd::ButtonHeight(int MaskIndex) const {
    const TsMaskData* md = MaskAt(SkinManager(), MaskIndex);
    return md != nullptr ? HeightOfImage(*md) : 21;
}

int TmvDialogWnd::TitleBtnsWidth() const {
    // No close button means no title buttons whatever the other style bits say; PaintBorderIcons
    // and HTProcess keep the same rule.
    if (!VisibleClose()) return 0;
    int w = SysButtonWidth(CloseButton);
    if (VisibleMax()) w += SysButtonWidth(MaxButton);
    if (VisibleMin()) w += SysButtonWidth(MinButton);
    if (VisibleHelp()) w += SysButtonWidth(HelpButton);
    return w;
}

int TmvDialogWnd::BarWidth(int MaskIndex) const {
    const TsMaskData* md = MaskAt(SkinManager(), MaskIndex);
    int side = 0;
    if (md != nullptr) side = md->Bmp != nullptr ? md->Bmp->Width() / 9 : WidthOfImage(*md);
    // The side width counts twice, once for each end of the bar: buttons of 60 in a bitmap 90 wide
    // give 60 + 2 * 10 = 80.
    return TitleBtnsWidth() + 2 * side;
}

win::DWORD TmvDialogWnd::SavedStyle() const {
    // Once InitParams has run, the stored copy answers, because the live style has lost
    // WS_SYSMENU. Before that the window is asked directly, and without a window the stored value
    // is all there is.
    return ParamsRead || WndHandle == nullptr ? dwStyle : dialog_parts::DialogStyle(WndHandle);
}
win::DWORD TmvDialogWnd::SavedExStyle() const {
    return ParamsRead || WndHandle == nullptr ? dwExStyle : dialog_parts::DialogExStyle(WndHandle);
}
bool TmvDialogWnd::VisibleClose() const {
    return (SavedStyle() & win::WS_SYSMENU) != 0;
}
bool TmvDialogWnd::VisibleMax() const {
    return (SavedStyle() & win::WS_MAXIMIZEBOX) != 0;
}
bool TmvDialogWnd::VisibleMin() const {
    return (SavedStyle() & win::WS_MINIMIZEBOX) != 0;
}
bool TmvDialogWnd::VisibleHelp() const {
    return (SavedExStyle() & win::WS_EX_CONTEXTHELP) != 0;
}
bool TmvDialogWnd::VisibleRestore() const {
    return (BorderStyle == mvbsSingle || BorderStyle == mvbsSizeable) && VisibleClose();
}
bool TmvDialogWnd::EnabledClose() const {
    // The button is shown for WS_SYSMENU but works only if the window class does not forbid
    // closing with CS_NOCLOSE.
    return VisibleClose() && (win::GetClassLong(WndHandle, win::GCL_STYLE) & win::CS_NOCLOSE) == 0;
}
bool TmvDialogWnd::EnabledMax() const {
    // Maximize is not enabled while the window is maximized; the same button then stands for
    // restore and EnabledRestore decides.
    return VisibleMax() && !win::IsZoomed(WndHandle) &&
           (BorderStyle == mvbsSingle || BorderStyle == mvbsSizeable || BorderStyle == mvbsSizeToolWin);
}
bool TmvDialogWnd::EnabledMin() const {
    return VisibleMin() && !win::IsIconic(WndHandle);
}
bool TmvDialogWnd::EnabledRestore() const {
    return VisibleMax() && (win::IsIconic(WndHandle) || win::IsZoomed(WndHandle));
}

// ---- The frame image ----------------------------------------------------------------------------------

void TmvDialogWnd::PaintAll() {
    // During a translucent move the image is frozen: callers such as PaintForm go on using the one
    // painted before the move began.
    if (StateBits.Has(TsFormState::BlendMoving) || WndHandle == nullptr || SkinData == nullptr) return;
    TsSkinManager* m = SkinManager();
    TsSkinOptions* options = OptionsOf(m);
    if (m == nullptr) return;
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    const bool iconic = win::IsIconic(WndHandle) != 0;
    const win::RECT S = ShadowSize();
    int height = GetWindowHeight(WndHandle), width = GetWindowWidth(WndHandle);
    if (ExBorder != nullptr) {
        // The image covers more than the window when there is an extended border: the extra skin
        // border and title height plus the shadow on each side. A minimized dialog gets the extra
        // height but keeps its window width.
        height += DiffBorder(ExBorder.get()) + DiffTitle(ExBorder.get()) + S.top + S.bottom;
        if (!iconic) width += 2 * DiffBorder(ExBorder.get()) + S.left + S.right;
    }
    if (width <= 0 || height <= 0) return;
    if (SkinData->CacheBitmap == nullptr) SkinData->CacheBitmap = CreateBmp32(width, height);
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    // A resized bitmap no longer holds a usable frame, so a change of size forces the repaint that
    // the test below would otherwise skip.
    if (cache->Width() != width || cache->Height() != height) {
        cache->SetSize(width, height);
        SkinData->BackgroundStale = true;
    }
    const int headerBottom = SysBorderHeight(WndHandle, ExBorder.get(), false) + CaptionHeight(true) + S.top;
    win::RECT frame{S.left, S.top, width - S.right, height - S.bottom};
    if (iconic) frame.bottom = headerBottom - S.bottom + 1;
    if (!SkinData->BackgroundStale) return;
    // A new frame image may have other corner cuts, so the window region is marked for recomputing
    // as well.
    RegionStale = true;
    const TsSkinData* g = options->SkinGlobals();
    if (options->IsValidSkinIndex(SkinData->SectionIndex)) {
        // BorderMode 1 turns the order round. Here the border template is laid over the body and
        // the title is painted on top of it afterwards; in the other mode the title goes on first
        // and the template follows. Painting the title early in full mode would let the template
        // cover it.
        const bool full = ExBorder != nullptr && g != nullptr && g->BorderMode == 1;
        const int state = StateFor(m, SkinData->SectionIndex, FormActive);
        if (full) {
            FillRect32(cache, win::RECT{0, 0, width, height}, sFuchsia);
            PaintItemBG(SkinData, EmptyCI, state, frame, win::POINT{0, 0}, cache);
        } else {
            PaintItem(SkinData, EmptyCI, false, state, frame, win::POINT{0, 0}, cache, false);
        }
        if (!full && CaptionHeight(true) != 0) {
            const int ti = options->GetSkinIndex("FORMTITLE");
            if (options->IsValidSkinIndex(ti))
                PaintItem(ti, "FORMTITLE", MakeCacheInfo(cache), true, StateFor(m, ti, FormActive),
                          win::RECT{frame.left, frame.top, frame.right, iconic ? frame.bottom : headerBottom},
                          win::POINT{0, 0}, cache, m);
            DrawAppIcon();
            PaintCaptionText(width, headerBottom, false);
        }
        if (ExBorder != nullptr) {
            // Active and inactive dialogs have separate templates. A missing or empty one skips
            // the whole block, which in full mode also leaves out title, icon and text.
            fw::TBitmap* tmpl = FormActive ? options->ShadowImageA.get() : options->ShadowImageI.get();
            if (tmpl != nullptr && !tmpl->Empty()) {
                const win::RECT whole{0, 0, tmpl->Width(), tmpl->Height()};
                const int fo = g != nullptr ? g->FormOffset : 0;
                const TsMaskData* ex = MaskAt(m, options->ConstIndexes.ExBorder);
                if (full && ex != nullptr) {
                    // The lowest bit of DrawMode is passed for each of the four sides: a DrawMode
                    // of 3 gives 1, a DrawMode of 2 gives 0.
                    const int side = ex->DrawMode & 1;
                    PaintControlByTemplate(cache, tmpl, win::RECT{0, 0, width, height}, whole,
                                           win::RECT{ex->WL, ex->WT, ex->WR, ex->WB}, S,
                                           win::RECT{side, side, side, side}, 0, false);
                    if (CaptionHeight(true) != 0) {
                        const int ti = options->GetSkinIndex("FORMTITLE");
                        if (options->IsValidSkinIndex(ti))
                            PaintItem(ti, "FORMTITLE", MakeCacheInfo(cache), true,
                                      StateFor(m, ti, FormActive),
                                      win::RECT{frame.left, frame.top, frame.right, headerBottom},
                                      win::POINT{0, 0}, cache, m);
                        DrawAppIcon();
                        PaintCaptionText(width, headerBottom, true);
                    }
                } else if (!full) {
                    // The template's margins are the shadow widened by FormOffset: an offset of 2
                    // and a left shadow of 10 cut the template at 12.
                    PaintControlByTemplate(cache, tmpl, win::RECT{0, 0, width, height}, whole,
                                           win::RECT{fo + S.left, fo + S.top, fo + S.right, fo + S.bottom}, S,
                                           win::RECT{1, 1, 1, 1}, 0, false);
                }
            }
        }
        // The caption rows without buttons: a button repaints over them.
        const int stripHeight =
            SysBorderHeight(WndHandle, ExBorder.get(), true) + CaptionHeight(true) + S.top;
        if (stripHeight > 0) {
            // The strip is kept between paints and made anew only when the image width or the
            // caption height has changed.
            if (HeaderStrip == nullptr || HeaderStrip->Width() != width ||
                HeaderStrip->Height() != stripHeight)
                HeaderStrip = CreateBmp32(width, stripHeight);
            CopyRect(HeaderStrip->Canvas()->Handle(), 0, 0, width, stripHeight, cache, 0, 0);
        }
        // The buttons come after the strip has been copied. Drawn earlier they would be part of
        // it, and RepaintButton would blend a new state over the old glyph.
        if (CaptionHeight(true) != 0) PaintBorderIcons();
    }
    SkinData->BackgroundStale = false;
}

void TmvDialogWnd::PaintCaptionText(int Width, int HeaderBottom, bool FullMode) {
    TsSkinManager* m = SkinManager();
    TsSkinArrays* skin = SkinOf(m);
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    const TsSkinData* g = skin->SkinGlobals();
    const win::RECT S = ShadowSize();
    fw::TCanvas* canvas = cache->Canvas();
    canvas->Font()->SetHandle(mvGetTitleFont());
    // SetHandle replaces the whole font, so height and charset have to be set after it.
    canvas->Font()->SetHeight(GetCaptionFontSize());
    if (fw::Application != nullptr && fw::Application->MainForm() != nullptr)
        canvas->Font()->SetCharset(fw::Application->MainForm()->Font()->Charset());
    win::RECT r{};
    // The text starts behind the icon: a border of 8, an icon of 16, a BILeft of 4 and the gap of
    // 4 give 32 without a shadow. A dialog without an icon starts 16 pixels further left.
    r.left = SysBorderWidth(WndHandle, ExBorder.get(), true) +
             (TitleIcon != nullptr ? win::GetSystemMetrics(win::SM_CXSMICON) : 0) +
             (g != nullptr ? g->BILeft : 0) + S.left + 4;
    r.top = S.top + 2;
    // The text ends before the buttons: an image 400 wide with 90 pixels of buttons and no shadow
    // leaves 400 - 90 - 6 = 304.
    r.right = Width - TitleBtnsWidth() - S.right - 6;
    r.bottom = HeaderBottom;
    if (FullMode && g != nullptr) {
        r.top += g->CenterOffset;
        r.bottom += g->CenterOffset;
    }
    // On a narrow dialog the buttons can use up the room; then no text is drawn.
    if (r.right <= r.left || r.bottom <= r.top) return;
    const win::SIZE ts = mvTextExtent(canvas, Caption);
    // Centres the text by its measured height: a range from 2 to 30 and text 16 high give a top of
    // 2 + 6 = 8 and a bottom of 24.
    r.top += (H(r) - ts.cy) / 2;
    r.bottom = r.top + ts.cy;
    win::UINT flags = win::DT_VCENTER | win::DT_SINGLELINE | win::DT_NOPREFIX | win::DT_END_ELLIPSIS;
    if ((dialog_parts::DialogExStyle(WndHandle) & (win::WS_EX_RTLREADING | win::WS_EX_LAYOUTRTL)) != 0)
        flags |= win::DT_RTLREADING | win::DT_RIGHT;
    int textSection = skin->GetSkinIndex("FORMTITLE");
    const char* textSectionName = "FORMTITLE";
    win::RECT tr = r;
    if (CaptionSkinIndex >= 0 && skin->IsValidSkinIndex(CaptionSkinIndex)) {
        // DT_CALCRECT draws nothing and shrinks tr to the text, so the caption plate fits the
        // words. The next line holds a long caption to the free width, where the ellipsis flag
        // shortens it.
        mvDrawText(canvas->Handle(), Caption, tr, flags | win::DT_CALCRECT);
        tr.right = std::min(tr.right, r.right);
        win::InflateRect(&tr, 4, 2);
        // The plate is painted into the cache while its background is read from this copy, so it
        // does not take in pixels that it has just written itself.
        std::unique_ptr<fw::TBitmap> copy = CreateBmp32(cache->Width(), cache->Height());
        CopyRect(copy->Canvas()->Handle(), 0, 0, cache->Width(), cache->Height(), cache, 0, 0);
        PaintItem(CaptionSkinIndex, "CAPTION", MakeCacheInfo(copy.get()), true,
                  StateFor(m, CaptionSkinIndex, FormActive), tr, win::POINT{tr.left, tr.top}, cache, m);
        // Takes back the padding of the plate, so the text is placed in the measured rectangle and
        // not at the edge of the plate.
        win::InflateRect(&tr, -4, -2);
        textSection = CaptionSkinIndex;
        textSectionName = "CAPTION";
    }
    (void)textSectionName;
    // The glow is drawn into the image before the text, so the letters stay on top. A section with
    // glow size 0 for the current active state gets none.
    if (!x64woAero && skin->IsValidSkinIndex(textSection)) {
        const TsGeneralData& sec = *skin->SectionAt(textSection);
        const int size = FormActive ? sec.HotGlowSize : sec.GlowSize;
        if (size > 0) {
            TGlowMask mask;
            mvDrawGlowForText(cache, Caption, tr, flags, 15, size,
                              static_cast<fw::TColor>(FormActive ? sec.HotGlowColor : sec.GlowColor), mask);
        }
    }
    canvas->Brush()->SetStyle(fw::bsClear);
    // The image of an extended border carries alpha for its shadow, and plain GDI text does not
    // maintain alpha, so the text takes the bitmap route there.
    if (ExBorder != nullptr)
        WriteText32(cache, &Caption, true, tr, flags, textSection, FormActive, m);
    else
        mvWriteTextEx(canvas, &Caption, true, tr, flags, textSection, FormActive, m);
}

void TmvDialogWnd::DrawAppIcon() {
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    if (TitleIcon == nullptr || cache == nullptr) return;
    const TsSkinArrays* m = SkinOf(SkinManager());
    const TsSkinData* g = m != nullptr ? m->SkinGlobals() : nullptr;
    const int cx = win::GetSystemMetrics(win::SM_CXSMICON), cy = win::GetSystemMetrics(win::SM_CYSMICON);
    const win::RECT S = ShadowSize();
    const int x = SysBorderWidth(WndHandle, ExBorder.get(), true) + (g != nullptr ? g->BILeft : 0) + S.left;
    const int y = (SysBorderHeight(WndHandle, ExBorder.get(), true) + CaptionHeight(true) - cy) / 2 + S.top;
    // The copy is brought to the small icon size here. It belongs to this method and is destroyed
    // at the end, while the fallback from LoadIcon is a shared system icon that must not be
    // destroyed; hence the last line looks at copy and not at icon.
    auto copy =
        static_cast<win::HICON>(win::CopyImage(TitleIcon, win::IMAGE_ICON, cx, cy, win::LR_COPYFROMRESOURCE));
    win::HICON icon = copy != nullptr ? copy : win::LoadIcon(nullptr, win::IDI_APPLICATION);
    if (icon != nullptr)
        win::DrawIconEx(cache->Canvas()->Handle(), x, y, icon, cx, cy, 0, nullptr, win::DI_NORMAL);
    // The icon drawing leaves the pixels it touched without alpha.
    FillAlphaRect(cache, win::RECT{x, y, x + cx, y + cy}, 255, false);
    if (copy != nullptr) win::DestroyIcon(copy);
}

void TmvDialogWnd::PaintBorderIcons() {
    if (!VisibleClose() || SkinData->CacheBitmap == nullptr) return;
    TsSkinManager* m = SkinManager();
    TsSkinArrays* skin = SkinOf(m);
    const TsSkinData* g = m != nullptr ? skin->SkinGlobals() : nullptr;
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    const win::RECT S = ShadowSize();
    // Big buttons are set apart by BISpace and small ones touch. A dialog that fell back to the
    // big close picture in UpdateIconsIndexes is spaced like the big set.
    const bool spacing = BorderStyle == mvbsSingle || BorderStyle == mvbsSizeable ||
                         (CloseButton.MaskIndex >= 0 && CloseButton.MaskIndex == GlobalMask(m, "BICONCLOSE"));
    const int space = spacing && g != nullptr ? g->BISpace : 0;
    // The right edge of the next button, moving left as buttons are placed. An image 400 wide with
    // a BIRight of 4, a border of 8 and no shadow starts at 388; a close button 30 wide takes 358
    // to 388, and with a BISpace of 2 the next one ends at 356.
    int x = cache->Width() - (g != nullptr ? g->BIRight : 0) - S.right -
            SysBorderWidth(WndHandle, ExBorder.get(), true);
    const bool zoomed = win::IsZoomed(WndHandle) != 0, iconic = win::IsIconic(WndHandle) != 0;
    const bool active = FormActive;
    auto place = [&](TsCaptionButton& btn, int mask, bool enabled, bool help) {
        const TsMaskData* md = MaskAt(m, mask);
        // A button without a picture takes no room: x does not move and its rectangle keeps the
        // former values.
        if (md == nullptr) return;
        btn.BtnRect.right = x;
        btn.BtnRect.left = x - SysButtonWidth(btn);
        int top;
        // With BIVAlign 1 the big buttons hang from the top edge; the help button and the small
        // set are centred in border and caption instead. With 8 + 23 and a button 21 high the
        // centred top is (31 - 21) / 2 = 5.
        if (btn.UseAlignment && g != nullptr && g->BIVAlign == 1 && !help) {
            top = S.top + (ExBorder != nullptr ? g->BITop : 0) + (ExBorder != nullptr && zoomed ? 3 : 0);
        } else {
            top = (SysBorderHeight(WndHandle, ExBorder.get(), true) + CaptionHeight(true) -
                   ButtonHeight(mask)) /
                      2 +
                  S.top;
            if (ExBorder != nullptr && zoomed) top += SysBorderWidth(WndHandle, ExBorder.get(), false) / 2;
            if (ExBorder != nullptr && g != nullptr && g->BorderMode == 1) top += g->CenterOffset;
        }
        // BtnRect is more than a drawing position: HTProcess, ButtonUp and RepaintButton find the
        // button by it, so it has to follow each repaint of the frame.
        btn.BtnRect.top = top;
        btn.BtnRect.bottom = top + ButtonHeight(mask);
        // A disabled button is drawn in state 0 whatever its BtnState says, and with mode 2, the
        // one an inactive dialog uses.
        const int mode = active && enabled ? 1 : 2;
        DrawSkinGlyph(cache, win::POINT{btn.BtnRect.left, btn.BtnRect.top}, enabled ? btn.BtnState : 0, mode,
                      *md, MakeCacheInfo(cache));
        x = btn.BtnRect.left - space;
    };
    // The restore picture comes from the global section if the skin has one there, otherwise from
    // the dialog's own section.
    auto restoreMask = [&] {
        const int gm = GlobalMask(m, "BICONNORM");
        return gm >= 0 ? gm
                       : skin->GetMaskIndex(SkinData->SectionIndex, SkinData->SkinSection(), "BICONNORM");
    };
    // Close, maximize, minimize, help, from right to left; HTProcess builds its list in the same
    // order.
    place(CloseButton, CloseButton.MaskIndex, EnabledClose(), false);
    if (VisibleMax()) {
        if (zoomed)
            place(MaxButton, restoreMask(), EnabledRestore(), false);
        else
            place(MaxButton, MaxButton.MaskIndex, EnabledMax(), false);
    }
    if (VisibleMin()) {
        if (iconic)
            place(MinButton, restoreMask(), EnabledRestore(), false);
        else
            place(MinButton, MinButton.MaskIndex, EnabledMin(), false);
    }
    if (VisibleHelp()) place(HelpButton, HelpButton.MaskIndex, true, true);
}

void TmvDialogWnd::PaintCaption(win::HDC DC) {
    // With an extended border the frame is shown by the border window, so there is nothing to draw
    // into the dialog's own window.
    if (ExBorder != nullptr || SkinData == nullptr) return;
    if (SkinData->BackgroundStale || SkinData->CacheBitmap == nullptr) {
        PaintAll();
        SkinData->BackgroundStale = false;
        SkinData->SetUpdating(false);
    }
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    if (cache == nullptr) return;
    const int w = GetWindowWidth(WndHandle), h = GetWindowHeight(WndHandle);
    const int bw = SysBorderWidth(WndHandle, nullptr, true), bh = SysBorderHeight(WndHandle, nullptr, true);
    // A minimized window gets one more row, matching the frame that PaintAll makes for it.
    const int header = HeaderHeight() + (win::IsIconic(WndHandle) ? 1 : 0);
    // Four strips leave the client area untouched. For a window of 300 by 200 with a border of 8
    // and a header of 31 they are the header at full width, the left side 8 by 169, the bottom 292
    // by 8 from (8, 192) and the right side 8 by 161 from (292, 31). The client part is left to
    // PaintForm.
    CopyRect(DC, 0, 0, w, header, cache, 0, 0);
    CopyRect(DC, 0, header, bw, h - header, cache, 0, header);
    CopyRect(DC, bw, h - bh, w - bw, bh, cache, bw, h - bh);
    CopyRect(DC, w - bw, header, bw, h - header - bh, cache, w - bw, header);
}

void TmvDialogWnd::PaintForm(win::HDC DC) {
    if (SkinData->BackgroundStale || SkinData->CacheBitmap == nullptr) PaintAll();
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    if (cache == nullptr) return;
    const win::RECT S = ShadowSize();
    // Client (0, 0) lies in the image behind the shadow, the left border and the header, so the
    // source starts there while the target starts at zero.
    CopyRect(DC, 0, 0, GetClientWidth(WndHandle), GetClientHeight(WndHandle), cache,
             SysBorderWidth(WndHandle, ExBorder.get(), true) + S.left, S.top + HeaderHeight());
    SetParentUpdated(WndHandle);
}

void TmvDialogWnd::ClientPaint(win::HDC DC) {
    // A null DC means that the caller has none; it is then fetched here and released at the end. A
    // DC passed in stays the caller's and gets its clipping back through RestoreDC.
    const bool own = DC == nullptr;
    if (own) DC = win::GetDC(WndHandle);
    if (DC == nullptr) return;
    const int saved = win::SaveDC(DC);
    SkinData->SetUpdating(false);
    // The background is painted with the child windows cut out of the clip region, so they do not
    // flicker. Hidden children are not cut out, as the background has to show where they are.
    for (win::HWND c = win::GetTopWindow(WndHandle); c != nullptr; c = win::GetWindow(c, win::GW_HWNDNEXT)) {
        if (!win::IsWindowVisible(c)) continue;
        const win::DWORD style = dialog_parts::DialogStyle(c);
        char cls[64] = {};
        win::GetClassNameA(c, cls, sizeof cls);
        // These children are left in the clip region, so the background is painted beneath them
        // too.
        const bool paintedOver = ((style & 0x10000) != 0 && std::string(cls) == "Static") || (style & 7) == 7;
        if (paintedOver) continue;
        win::RECT r{};
        win::GetWindowRect(c, &r);
        win::POINT tl{r.left, r.top}, br{r.right, r.bottom};
        win::ScreenToClient(WndHandle, &tl);
        win::ScreenToClient(WndHandle, &br);
        win::ExcludeClipRect(DC, tl.x, tl.y, br.x, br.y);
    }
    PaintForm(DC);
    win::RestoreDC(DC, saved);
    if (own) win::ReleaseDC(WndHandle, DC);
}

// ---- Title buttons --------------------------------------------------------------------------------------

TsCaptionButton* TmvDialogWnd::ButtonOf(int HT) {
    // Any other hit code gives null, and the callers use that to tell button codes from the rest
    // of the frame.
    switch (HT) {
        case win::HTCLOSE:
            return &CloseButton;
        case win::HTHELP:
            return &HelpButton;
        case win::HTMAXBUTTON:
            return &MaxButton;
        case win::HTMINBUTTON:
            return &MinButton;
        default:
            return nullptr;
    }
}

void TmvDialogWnd::RepaintButton(int HT) {
    TsCaptionButton* btn = ButtonOf(HT);
    TsSkinManager* m = SkinManager();
    TsSkinOptions* options = OptionsOf(m);
    // A BtnState of -1 takes the button out of repainting.
    if (btn == nullptr || btn->BtnState == -1 || m == nullptr || SkinData == nullptr) return;
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    // An empty rectangle means that PaintBorderIcons has not placed this button yet.
    if (cache == nullptr || W(btn->BtnRect) <= 0) return;
    // With glowing allowed the animation does the drawing. Hovering fades in and leaving fades out
    // over ten steps, while a press uses a single step so that it shows at once.
    if (options->GetAllowGlowing()) {
        if (btn->BtnState == 1)
            StartSBAnimation(btn, 1, kTitleButtonFadeSteps, true, WndHandle, SkinData, ExBorder.get());
        else if (btn->BtnState == 2)
            StartSBAnimation(btn, 2, 1, true, WndHandle, SkinData, ExBorder.get());
        else
            StartSBAnimation(btn, 0, kTitleButtonFadeSteps, false, WndHandle, SkinData, ExBorder.get());
        return;
    }
    // On a very narrow dialog a button can slide over the icon at the left; it is not drawn there.
    if (btn->BtnRect.left <=
        SysBorderWidth(WndHandle, ExBorder.get(), true) + win::GetSystemMetrics(win::SM_CXSMICON))
        return;
    // The glyph is blended with what lies below it, so the clean caption rows go back first;
    // otherwise the former state would shine through.
    if (HeaderStrip != nullptr)
        CopyRect(cache->Canvas()->Handle(), btn->BtnRect.left, btn->BtnRect.top, W(btn->BtnRect),
                 H(btn->BtnRect), HeaderStrip.get(), btn->BtnRect.left, btn->BtnRect.top);
    int mask = btn->MaskIndex;
    bool enabled = true;
    const int section = SkinData->SectionIndex;
    // The glyph follows the window's state: a maximized dialog shows restore in the maximize
    // button, a minimized one shows it in the minimize button. The help button passes through the
    // chain unchanged and stays enabled.
    if (HT == win::HTMAXBUTTON && win::IsZoomed(WndHandle)) {
        mask = options->GetMaskIndex(section, SkinData->SkinSection(), "BICONNORM");
        enabled = EnabledRestore();
    } else if (win::IsIconic(WndHandle) && HT == win::HTMINBUTTON) {
        mask = GlobalMask(m, "BICONNORM");
        if (mask < 0) mask = options->GetMaskIndex(section, SkinData->SkinSection(), "BICONNORM");
    } else if (win::IsIconic(WndHandle) && HT == win::HTMAXBUTTON) {
        mask = GlobalMask(m, "BICONMAX");
        if (mask < 0) mask = options->GetMaskIndex(section, SkinData->SkinSection(), "BICONMAX");
        enabled = EnabledMax();
    } else if (HT == win::HTMAXBUTTON) {
        enabled = EnabledMax();
    } else if (HT == win::HTMINBUTTON) {
        enabled = EnabledMin();
    } else if (HT == win::HTCLOSE) {
        enabled = EnabledClose();
    }
    if (const TsMaskData* md = MaskAt(m, mask))
        DrawSkinGlyph(cache, win::POINT{btn->BtnRect.left, btn->BtnRect.top}, enabled ? btn->BtnState : 0,
                      FormActive && enabled ? 1 : 2, *md, MakeCacheInfo(cache));
    // Without an extended border the few changed pixels are copied straight to the window. With
    // one, the border window shows the image and has to take it over anew.
    if (ExBorder == nullptr) {
        win::HDC dc = win::GetWindowDC(WndHandle);
        if (dc != nullptr) {
            CopyRect(dc, btn->BtnRect.left, btn->BtnRect.top, W(btn->BtnRect), H(btn->BtnRect), cache,
                     btn->BtnRect.left, btn->BtnRect.top);
            win::ReleaseDC(WndHandle, dc);
        }
    } else {
        ExBorder->UpdateExBordersPos(true, 255);
    }
    // A glow belongs to the hover state alone. The index goes to -1 after hiding, so the same glow
    // is not hidden again by its old number.
    if (btn->BtnState != 1) {
        HideGlow(btn->GlowIndex);
        btn->GlowIndex = -1;
    }
}

void TmvDialogWnd::SetHotHT(int HT, bool Repaint) {
    // Moving about on the same button changes nothing here, and that keeps DlgBtnPressed alive
    // between press and release. Leaving for another code clears it below, which cancels the
    // click.
    if (HT == HotHitCode) return;
    const int old = HotHitCode;
    if (TsCaptionButton* b = ButtonOf(old)) {
        b->BtnState = 0;
        if (Repaint) RepaintButton(old);
    }
    // The new code is stored before its button is repainted. For a code without a button, such as
    // HTNOWHERE, the call just takes the old highlight away.
    HotHitCode = HT;
    DlgBtnPressed = false;
    if (TsCaptionButton* b = ButtonOf(HT)) {
        b->BtnState = 1;
        if (Repaint) RepaintButton(HT);
    }
}

void TmvDialogWnd::SetPressedHT(int HT) {
    if (HT != HotHitCode) {
        if (TsCaptionButton* b = ButtonOf(HotHitCode)) {
            b->BtnState = 0;
            RepaintButton(HotHitCode);
        }
    }
    HotHitCode = HT;
    TsCaptionButton* b = ButtonOf(HT);
    if (b != nullptr) {
        // A maximize button that can neither maximize nor restore is not drawn as pressed.
        if (HT != win::HTMAXBUTTON || EnabledMax() || (win::IsZoomed(WndHandle) && EnabledRestore())) {
            b->BtnState = 2;
            RepaintButton(HT);
        }
    }
    // ButtonUp acts only when this is set, so a release without a press before it runs no command.
    DlgBtnPressed = true;
}

void TmvDialogWnd::KillAnimations() {
    // Dropping the timers stops the fades; button states and rectangles stay as they are.
    for (TsCaptionButton* b : {&CloseButton, &HelpButton, &MaxButton, &MinButton}) b->FadeTimer.reset();
}

int TmvDialogWnd::BorderTitleButtonAt(win::POINT P) const {
    const auto over = [P](const win::RECT& r) {
        return P.x >= r.left && P.x < r.right && P.y >= r.top && P.y < r.bottom;
    };
    // P is a point in the cached image, where BtnRect is measured too. Right and bottom edges are
    // outside, so buttons that touch do not both claim a point.
    if (VisibleClose() && over(CloseButton.BtnRect)) return 1;
    if (VisibleClose() && VisibleHelp() && over(HelpButton.BtnRect)) return 2;
    return 0;
}

void TmvDialogWnd::BorderStartBlendOnMoving() {
    StartBlendOnMovingDlg(this);
}

win::POINT TmvDialogWnd::CursorToPoint(int X, int Y) {
    // Also refreshes DialogRect. With the dialog at (100, 50) the screen point (130, 62) becomes
    // (30, 12).
    win::GetWindowRect(WndHandle, &DialogRect);
    return win::POINT{X - DialogRect.left, Y - DialogRect.top};
}

bool TmvDialogWnd::AboveBorder(fw::TMessage& Message) {
    win::RECT r{};
    win::GetWindowRect(WndHandle, &r);
    // The outermost two pixels count as outside: for a window from 0 to 300, x = 1 is on the
    // border and x = 2 is not. In that case the highlight is taken off as well.
    win::InflateRect(&r, -2, -2);
    const win::POINT p{dialog_parts::SignedX(Message.LParam), dialog_parts::SignedY(Message.LParam)};
    const bool above = !win::PtInRect(&r, p);
    if (above) SetHotHT(win::HTNOWHERE, true);
    return above;
}

int TmvDialogWnd::HTProcess(fw::TMessage& Message) {
    const win::POINT p =
        CursorToPoint(dialog_parts::SignedX(Message.LParam), dialog_parts::SignedY(Message.LParam));
    const int h = ButtonHeight(CloseButton.MaskIndex);
    // The same centring as for small buttons in PaintBorderIcons, used as a band across the whole
    // caption. A point above or below it is no button, whatever its x.
    const int top = (CaptionHeight(true) + SysBorderHeight(WndHandle, ExBorder.get(), true) - h) / 2;
    if (CaptionHeight(true) != 0 && p.y >= top && p.y <= top + h) {
        auto hot = [this](int code) {
            SetHotHT(code, true);
            return code;
        };
        const int left = SysBorderWidth(WndHandle, ExBorder.get(), true);
        // The icon's place is tested first and opens the system menu later in ButtonDown.
        if (p.x >= left && p.x <= left + win::GetSystemMetrics(win::SM_CXSMICON)) return hot(win::HTSYSMENU);
        const bool iconic = win::IsIconic(WndHandle) != 0;
        const bool minShown = VisibleMin() || iconic;
        std::vector<TsCaptionButton*> shown;
        if (VisibleClose()) {
            shown.push_back(&CloseButton);
            if (VisibleMax()) shown.push_back(&MaxButton);
            if (minShown) shown.push_back(&MinButton);
            if (VisibleHelp()) shown.push_back(&HelpButton);
        }
        int position = 0;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (p.x >= shown[i]->BtnRect.left && p.x < shown[i]->BtnRect.right) {
                position = static_cast<int>(i) + 1;
                break;
            }
        const int count = static_cast<int>(shown.size());
        if (position == 0 || position > count) return win::HTCAPTION;
        switch (position) {
            case 1:
                if (VisibleClose()) return hot(win::HTCLOSE);
                break;
            case 2:
                if (VisibleMax())
                    return hot(EnabledMax() || EnabledRestore() ? win::HTMAXBUTTON : win::HTCAPTION);
                if (minShown) return hot(EnabledMin() ? win::HTMINBUTTON : win::HTCAPTION);
                if (VisibleHelp()) return hot(win::HTHELP);
                break;
            case 3:
                if (minShown) return hot(iconic || EnabledMin() ? win::HTMINBUTTON : win::HTCAPTION);
                if (VisibleHelp()) return hot(win::HTHELP);
                break;
            case 4:
                if (VisibleHelp() && VisibleMax()) return hot(win::HTHELP);
                break;
            default:
                break;
        }
        return win::HTCAPTION;
    }
    // At the rim of a maximized dialog the hit is passed through to what lies below.
    if (win::IsZoomed(WndHandle) && AboveBorder(Message)) return win::HTTRANSPARENT;
    // Result must already hold the hit code of the default processing when this method is called;
    // it is handed back for the parts of the window that the skin does not handle.
    return static_cast<int>(Message.Result);
}

void TmvDialogWnd::DropSysMenu(int X, int Y) {
    if (SystemMenu == nullptr) return;
    // The menu's command may close the dialog and free the handler: it stays until this returns.
    THold hold(this);
    SystemMenu->UpdateItems();
    // The window handle is lent to the menu for the time of the popup and taken back afterwards,
    // if the menu still exists.
    SystemMenu->SetWindowHandle(WndHandle);
    SystemMenu->Popup(X, Y);
    if (SystemMenu != nullptr) SystemMenu->SetWindowHandle(nullptr);
}

void TmvDialogWnd::Mv_WMActivate(fw::TMessage&) {
    // Active and inactive frames use different states and shadow templates, so the image has to be
    // rebuilt.
    SkinData->BackgroundStale = true;
    win::RedrawWindow(WndHandle, nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_FRAME);
    if (SystemMenu != nullptr) SystemMenu->UpdateItems();
}

void TmvDialogWnd::ButtonDown(fw::TMessage& Message) {
    const int code = static_cast<int>(Message.WParam);
    switch (code) {
        case win::HTSYSMENU: {
            SetHotHT(win::HTNOWHERE, true);
            win::RECT r{};
            win::GetWindowRect(WndHandle, &r);
            // The menu drops from the left border, just below the icon: a window at (100, 50) with
            // both borders 8 and an icon 16 high opens it at (108, 74).
            DropSysMenu(r.left + SysBorderWidth(WndHandle, ExBorder.get(), true),
                        r.top + BorderHeight() + win::GetSystemMetrics(win::SM_CYSMICON));
            return;
        }
        case win::HTMINBUTTON:
        case win::HTMAXBUTTON:
        case win::HTCLOSE:
        case win::HTHELP:
        case HTCHILDCLOSE:
        case HTCHILDMAX:
        case HTCHILDMIN:
            // The press is only drawn and remembered; the command follows in ButtonUp, so the user
            // can still move off the button to cancel it.
            SetPressedHT(code);
            return;
        default:
            break;
    }
    if (win::IsIconic(WndHandle)) {
        // A minimized dialog is dragged as a whole, so any other part of it starts the move.
        win::SendMessage(WndHandle, win::WM_SYSCOMMAND, SC_DRAGMOVE, 0);
        return;
    }
    SetHotHT(win::HTNOWHERE, true);
    if (win::IsZoomed(WndHandle)) {
        const win::POINT p =
            CursorToPoint(dialog_parts::SignedX(Message.LParam), dialog_parts::SignedY(Message.LParam));
        // A maximized dialog must not be dragged by its caption. The press only gives it the
        // focus, and the default handling that would start a move is not reached.
        if (p.y <= SysBorderHeight(WndHandle, ExBorder.get(), true) + CaptionHeight(true)) {
            if (win::GetActiveWindow() != WndHandle) win::SetFocus(WndHandle);
            return;
        }
    }
    TsSkinOptions* m = OptionsOf(SkinManager());
    const TmvBlendOnMoving* blend = m != nullptr ? m->AnimEffects()->BlendOnMoving.get() : nullptr;
    if (code == win::HTCAPTION && blend != nullptr && blend->Active && blend->BlendValue != 255 &&
        !win::IsIconic(WndHandle)) {
        // The image is painted as active before the move starts, since PaintAll does nothing once
        // BlendMoving is set.
        SkinData->BackgroundStale = true;
        FormActive = true;
        PaintAll();
        StartBlendOnMovingDlg(this);
        return;
    }
    static_cast<void>(PassOn(Message));
}

void TmvDialogWnd::ButtonUp(fw::TMessage& Message) {
    const int code = static_cast<int>(Message.WParam);
    // A copy of the handle, because a command sent below may close the dialog; IsWindow can then
    // still be asked without touching the handler.
    const win::HWND wnd = WndHandle;
    auto inside = [&](const TsCaptionButton& b) {
        const win::POINT p =
            CursorToPoint(dialog_parts::SignedX(Message.LParam), dialog_parts::SignedY(Message.LParam));
        return win::PtInRect(&b.BtnRect, p) != 0;
    };
    switch (code) {
        case win::HTMINBUTTON:
            if (DlgBtnPressed && inside(MinButton)) {
                SetHotHT(win::HTNOWHERE, true);
                win::SendMessage(wnd, win::WM_SYSCOMMAND,
                                 win::IsIconic(wnd) ? win::SC_RESTORE : win::SC_MINIMIZE, 0);
            } else if (DlgBtnPressed) {
                // A release outside the button goes to the default handling. A false answer ends
                // the work here, before Message is changed.
                if (!PassOn(Message)) return;
            } else {
                SetHotHT(win::HTNOWHERE, true);
            }
            break;
        case win::HTMAXBUTTON:
            if (!win::IsIconic(wnd) || EnabledMax()) {
                if (DlgBtnPressed) {
                    SetHotHT(win::HTNOWHERE, true);
                    win::SendMessage(wnd, win::WM_SYSCOMMAND,
                                     win::IsZoomed(wnd) ? win::SC_RESTORE : win::SC_MAXIMIZE, 0);
                    if (win::IsWindow(wnd) && SystemMenu != nullptr) SystemMenu->UpdateItems();
                } else {
                    SetHotHT(win::HTNOWHERE, true);
                }
            }
            break;
        case win::HTCLOSE:
            if (DlgBtnPressed) {
                // State and highlight are settled before SC_CLOSE is sent, because the dialog may
                // be gone when that call returns. Afterwards only Message is touched.
                CloseButton.BtnState = 0;
                SetHotHT(win::HTNOWHERE, true);
                DlgBtnPressed = false;
                win::SendMessage(wnd, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
            }
            break;
        case win::HTHELP:
            if (DlgBtnPressed) {
                win::SendMessage(wnd, win::WM_SYSCOMMAND, win::SC_CONTEXTHELP, 0);
                // The commands run synchronously, so the window is checked before members are used
                // again.
                if (!win::IsWindow(wnd)) return;
                SetHotHT(win::HTNOWHERE, true);
                if (SystemMenu != nullptr) SystemMenu->UpdateItems();
                win::SendMessage(wnd, win::WM_NCPAINT, 0, 0);
            } else {
                SetHotHT(win::HTNOWHERE, true);
            }
            break;
        default:
            static_cast<void>(PassOn(Message));
            return;
    }
    Message.WParam = 0;
}

// ---- Region -------------------------------------------------------------------------------------------

void FillArOR(TmvDialogWnd* Dlg) {
    Dlg->CornerRects.clear();
    TsSkinManager* m = Dlg->SkinData != nullptr ? Dlg->SkinData->GetSkinManager() : nullptr;
    TsSkinArrays* skin = SkinOf(m);
    if (m == nullptr) return;
    const int w = GetWindowWidth(Dlg->WndHandle);
    if (const TsMaskData* md = MaskAt(m, Dlg->SkinData->BorderMaskIndex)) {
        // The cuts for the lower corners start at window height less the mask's bottom part: 200
        // with a WB of 30 gives 170.
        AddRgn(Dlg->CornerRects, w, *md, 0, false);
        AddRgn(Dlg->CornerRects, w, *md, GetWindowHeight(Dlg->WndHandle) - md->WB, true);
    }
    const int ti = skin->GetSkinIndex("FORMTITLE");
    // The title may cut corners of its own, so its mask adds to those of the border.
    if (skin->IsValidSkinIndex(ti))
        if (const TsMaskData* md = MaskAt(m, skin->GetMaskIndex(ti, "FORMTITLE", "BORDERSMASK")))
            AddRgn(Dlg->CornerRects, w, *md, 0, false);
}

win::HRGN GetRgnFromArOR(TmvDialogWnd* Dlg, int X, int Y) {
    // Starts from the full window rectangle and subtracts each corner rectangle. The pieces are
    // deleted on the way, while the result passes to the caller, who has to delete it or hand it
    // on.
    win::HRGN result =
        win::CreateRectRgn(X, Y, X + GetWindowWidth(Dlg->WndHandle), Y + GetWindowHeight(Dlg->WndHandle));
    for (const win::RECT& r : Dlg->CornerRects) {
        win::HRGN cut = win::CreateRectRgn(r.left + X, r.top + Y, r.right + X, r.bottom + Y);
        win::CombineRgn(result, result, cut, win::RGN_DIFF);
        win::DeleteObject(cut);
    }
    return result;
}

void UpdateRgn(TmvDialogWnd* Dlg, bool Redraw) {
    const win::HWND wnd = Dlg->WndHandle;
    // A dialog without border keeps its shape, except when it is minimized and shown as a caption
    // bar.
    if (!win::IsIconic(wnd) && Dlg->BorderStyle == mvbsNone) return;
    if (win::SendMessage(wnd, kKeepsOwnRegion, kKeepsOwnRegionAnswer, 0) ==
        static_cast<win::LRESULT>(kKeepsOwnRegionAnswer))
        return;
    Dlg->DlgRgnChanging = true;
    win::HRGN rgn;
    if (Dlg->ExBorder != nullptr) {
        // With an extended border the border window draws the frame, so the system's own frame and
        // caption are cut off the dialog.
        const int b = SysBorderWidth(wnd, Dlg->ExBorder.get(), false);
        const int h = SysBorderHeight(wnd, Dlg->ExBorder.get(), false);
        rgn = win::CreateRectRgn(b, h + Dlg->CaptionHeight(false) + b, GetWindowWidth(wnd) - b,
                                 GetWindowHeight(wnd) - b);
    } else {
        rgn = GetRgnFromArOR(Dlg, 0, 0);
    }
    // After a successful call the system owns the region, so it is not deleted here and must not
    // be used again.
    win::SetWindowRgn(wnd, rgn, Redraw ? win::TRUE : win::FALSE);
}

// ---- Blend on moving ----------------------------------------------------------------------------------

void StartBlendOnMovingDlg(TmvDialogWnd* Dialog) {
    if (Dialog == nullptr || Dialog->WndHandle == nullptr || Dialog->StateBits.Has(TsFormState::BlendMoving))
        return;
    // The move loop may close the dialog and free the handler: it stays until this returns.
    TmvMainWnd::THold hold(Dialog);
    TsSkinManager* m = Dialog->Manager != nullptr    ? Dialog->Manager
                       : Dialog->SkinData != nullptr ? Dialog->SkinData->GetSkinManager()
                                                     : nullptr;
    if (m == nullptr || !OptionsOf(m)->AnimEffects()->BlendOnMoving->Active) return;
    const auto target = static_cast<std::uint8_t>(OptionsOf(m)->AnimEffects()->BlendOnMoving->BlendValue);
    const win::HWND dlg = Dialog->WndHandle;
    // Serves two ends: a second start during the move returns at the top, and PaintAll leaves the
    // image alone.
    Dialog->StateBits.Include(TsFormState::BlendMoving);
    Dialog->MoveTimer = std::make_unique<TmvMoveTimer>(nullptr, true);
    TmvMoveTimer* t = Dialog->MoveTimer.get();
    t->AlphaNow = 255;
    t->HostBorder = Dialog->ExBorder.get();
    t->HostWnd = dlg;
    t->TargetAlpha = target;
    // The way to the target is divided into 30 steps in whole numbers: a target of 180 gives 75 /
    // 30 = 2 per tick.
    t->AlphaStep = static_cast<std::uint8_t>((255 - target) / 30);
    t->SetInterval(kAnimStep);
    TmvBorderForm* b = Dialog->ExBorder.get();
    if (b != nullptr && b->BorderWindow != nullptr) {
        // With an extended border the border window is what the user drags. It shows the current
        // image at full strength first, then the dialog is made layered with alpha 0, and
        // FinishBlendOnMovingDlg brings it to the new place afterwards.
        b->UpdateExBordersPos(true, 255);
        const win::HWND bw = b->BorderWindow->Handle();
        win::SetWindowPos(dlg, bw, 0, 0, 0, 0, 0x060B);
        win::SetWindowLong(dlg, win::GWL_EXSTYLE,
                           static_cast<win::LONG>(dialog_parts::DialogExStyle(dlg) | win::WS_EX_LAYERED));
        SetFormBlendValue(dlg, nullptr, 0, nullptr);
        t->SetEnabled(true);
        // This call returns only when the move has ended; the timer, enabled just before, changes
        // the alpha meanwhile.
        win::SendMessage(bw, win::WM_SYSCOMMAND, SC_DRAGMOVE, 0);
    } else {
        // The cover hides the dialog while its style changes and is removed once the dialog has
        // been redrawn, so the switch does not flicker.
        std::unique_ptr<fw::TForm> cover(MakeCoverForm(dlg));
        if ((dialog_parts::DialogExStyle(dlg) & win::WS_EX_LAYERED) == 0)
            win::SetWindowLong(dlg, win::GWL_EXSTYLE,
                               static_cast<win::LONG>(dialog_parts::DialogExStyle(dlg) | win::WS_EX_LAYERED));
        // A window that has just become layered is not shown until its attributes are set, so it
        // starts fully opaque.
        win::SetLayeredWindowAttributes(dlg, 0, 255, win::LWA_ALPHA);
        win::RedrawWindow(dlg, nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
        cover.reset();
        t->SetEnabled(true);
        win::SendMessage(dlg, win::WM_SYSCOMMAND, SC_DRAGMOVE, 0);
    }
    // The move loop ran: the dialog may have been closed meanwhile.
    if (Dialog->Detached() || !win::IsWindow(dlg)) return;
    FinishBlendOnMovingDlg(Dialog);
}

void FinishBlendOnMovingDlg(TmvDialogWnd* Dialog) {
    const win::HWND dlg = Dialog->WndHandle;
    TmvBorderForm* b = Dialog->ExBorder.get();
    const win::UINT redraw =
        win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW;
    if (b != nullptr && b->BorderWindow != nullptr) {
        const win::HWND bw = b->BorderWindow->Handle();
        SetFormBlendValue(bw, Dialog->SkinData->CacheBitmap.get(), 255, nullptr);
        win::RECT br{};
        win::GetWindowRect(bw, &br);
        const win::RECT S = Dialog->ShadowSize();
        // The reverse of the offset in AnimShowDlg: a border window at 100 with a skin border of
        // 4, a shadow of 10 and a system border of 8 puts the dialog at 106. Size and z-order are
        // left alone.
        win::SetWindowPos(dlg, nullptr, br.left + SkinBorderWidth(b) + S.left - SysBorderWidth(dlg, b, false),
                          br.top + b->OffsetY(), 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE | win::SWP_NOOWNERZORDER);
        // The flag falls before the redraw below, so PaintAll works again when that redraw asks
        // for the frame.
        Dialog->StateBits.Exclude(TsFormState::BlendMoving);
        win::SetWindowLong(dlg, win::GWL_EXSTYLE,
                           static_cast<win::LONG>(dialog_parts::DialogExStyle(dlg) & ~win::WS_EX_LAYERED));
        win::SetFocus(dlg);
        win::RedrawWindow(dlg, nullptr, nullptr, redraw);
        // The border window goes directly behind the dialog again.
        win::SetWindowPos(bw, dlg, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
    } else {
        std::unique_ptr<fw::TForm> cover(MakeCoverForm(dlg));
        win::SetWindowLong(dlg, win::GWL_EXSTYLE,
                           static_cast<win::LONG>(dialog_parts::DialogExStyle(dlg) & ~win::WS_EX_LAYERED));
        win::UpdateWindow(dlg);
        // The timer stops before the dialog is redrawn, so it cannot touch the alpha of a window
        // that is no longer layered.
        if (Dialog->MoveTimer != nullptr) Dialog->MoveTimer->SetEnabled(false);
        win::SetFocus(dlg);
        win::RedrawWindow(dlg, nullptr, nullptr, redraw);
        cover.reset();
        // Here the flag falls last, so a PaintAll reached through the redraw above returns at once
        // and the image from before the move is shown.
        Dialog->StateBits.Exclude(TsFormState::BlendMoving);
    }
    if (Dialog->MoveTimer != nullptr) {
        Dialog->MoveTimer->AlphaNow = 255;
        Dialog->MoveTimer.reset();
    }
    if (b != nullptr) {
        // The frame is painted anew and given to the border window, since changes during the move
        // did not reach the frozen image.
        Dialog->SkinData->BackgroundStale = true;
        b->UpdateExBordersPos(true, 255);
    }
}

void PrintDialogControls(win::HWND Dialog, win::HDC DC) {
    TmvProvider::PrintHwndControls(Dialog, DC);
}

}  // namespace skin
