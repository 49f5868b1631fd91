// The geometry of a skinned form's frame: every size and position the frame painter, the title
// buttons, the hit test and the extended borders use. All divisions truncate toward zero (C++'s
// integer division does).
#include <algorithm>

#include "framework/graphics/graphics.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "platform/controls/menu.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"
#include "skin/core/skin_data.h"
#include "skin/core/skin_options.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/sb_utils.h"
#include "skin/forms/skin_provider.h"
#include "skin/forms/system_menu.h"

namespace skin {

namespace {

// Computes the measures of a skinned frame from the window's style and system metrics, the skin's
// globals and mask images, and the extended border if the form has one. The free functions give
// single widths and heights, and the provider's methods add them up into offsets, the icon's
// rectangle and the room the buttons take. A CheckSkin argument chooses between the skin's measure
// and the system's, and the difference functions subtract one from the other. Values are worked
// out anew on each call, except the system caption heights, the menu line count and the title
// section index, which are cached. Where a skin or mask is absent, lengths fall back to zero, a
// fixed pixel size or the system's metric.
win::DWORD WindowStyleOf(win::HWND wnd) {
    return static_cast<win::DWORD>(win::GetWindowLong(wnd, win::GWL_STYLE));
}

const TsSkinData* GlobalsOf(const TsSkinManager* manager) {
    return manager != nullptr ? SkinOf(manager)->SkinGlobals() : nullptr;
}

bool IsToolWindow(const fw::TCustomForm* form) {
    return form->BorderStyle() == fw::bsToolWindow || form->BorderStyle() == fw::bsSizeToolWin;
}

}  // namespace

// ---- Frame metrics of a window ---------------------------------------------------------------------

int SysBorderWidth(win::HWND Wnd, const TmvBorderForm* BorderForm, bool CheckSkin) {
    // The skin's width counts only with a border form, and a width of zero falls through to the
    // system's metric.
    if (CheckSkin && BorderForm != nullptr) {
        if (const int w = SkinBorderWidth(BorderForm); w != 0) return w;
    }
    const win::DWORD style = WindowStyleOf(Wnd);
    // Tested before WS_BORDER because a sizable window normally carries both styles and needs the
    // wider sizing frame.
    if ((style & win::WS_THICKFRAME) != 0) return win::GetSystemMetrics(win::SM_CXFRAME);
    if ((style & win::WS_BORDER) != 0) return win::GetSystemMetrics(win::SM_CXDLGFRAME);
    return 0;
}

// With a border form the result is zero whatever CheckSkin says, so sums that add it then contain
// the caption height alone.
int SysBorderHeight(win::HWND Wnd, const TmvBorderForm* BorderForm, bool CheckSkin) {
    return BorderForm != nullptr ? 0 : SysBorderWidth(Wnd, nullptr, CheckSkin);
}

int SysCaptHeight(fw::TCustomForm* Form) {
    if (Form != nullptr && IsToolWindow(Form) && !win::IsIconic(Form->Handle())) {
        // Zero means not read yet. Once filled, the height is reused until something sets it back
        // to zero, so a change of the system's metrics is not seen before that. Tool windows have
        // a cache of their own, but when minimized they use the ordinary caption height.
        int& height = FormsState().SysToolCaptHeight;
        if (height == 0) height = win::GetSystemMetrics(win::SM_CYSMCAPTION);
        return height;
    }
    int& height = FormsState().SysWndCaptHeight;
    if (height == 0) height = win::GetSystemMetrics(win::SM_CYCAPTION);
    return height;
}

int SkinTitleHeight(const TmvBorderForm* BorderForm) {
    const TsSkinData* g = BorderForm != nullptr ? GlobalsOf(BorderForm->SkinManager()) : nullptr;
    return g != nullptr ? g->TitleHeight : 0;
}

int SkinBorderWidth(const TmvBorderForm* BorderForm) {
    const TsSkinData* g = BorderForm != nullptr ? GlobalsOf(BorderForm->SkinManager()) : nullptr;
    return g != nullptr ? g->BorderWidth : 0;
}

// The extra height of the skinned caption over the system's caption and frame together: 40 against
// a caption of 23 and a frame of 8 gives 9. The result can be negative for a low skinned caption.
int DiffTitle(const TmvBorderForm* BorderForm) {
    if (BorderForm == nullptr) return 0;
    return BorderForm->CaptionHeight(true) - BorderForm->CaptionHeight(false) -
           SysBorderWidth(BorderForm->OwnerHandle(), BorderForm, false);
}

// Extra width on one side only, so callers double it for the whole form. A skin border of 12 over
// a system frame of 8 gives 4; a skin without a border width gives 0, since both terms then fall
// back to the same metric.
int DiffBorder(const TmvBorderForm* BorderForm) {
    if (BorderForm == nullptr) return 0;
    return SysBorderWidth(BorderForm->OwnerHandle(), BorderForm, true) -
           SysBorderWidth(BorderForm->OwnerHandle(), BorderForm, false);
}

win::POINT SkinMenuOffset(const TsSkinProvider* Provider) {
    const TmvBorderForm* ex = Provider->ExBorder.get();
    if (ex == nullptr) return {0, 0};
    const win::HWND wnd = Provider->HostForm->Handle();
    // Both SysBorderHeight terms are zero here because a border form exists, so y is the caption
    // difference alone: 40 - 23 = 17.
    return {SysBorderWidth(wnd, ex, true) - SysBorderWidth(wnd, ex, false),
            SysBorderHeight(wnd, ex, true) + Provider->CaptionHeight(true) -
                SysCaptHeight(Provider->HostForm) - SysBorderHeight(wnd, ex, false)};
}

bool BigButtons(const TsSkinProvider* Provider) {
    const fw::TFormBorderStyle bs = Provider->HostForm->BorderStyle();
    return bs == fw::bsSingle || bs == fw::bsSizeable;
}

// A form with style bsNone still counts as bordered when it is a child window or an MDI child.
bool HaveBorder(const TsSkinProvider* Provider) {
    fw::TCustomForm* form = Provider->HostForm;
    return form->BorderStyle() != fw::bsNone || (WindowStyleOf(form->Handle()) & win::WS_CHILD) != 0 ||
           form->FormStyle() == fw::fsMDIChild;
}

bool HasSizingFrame(win::HWND Wnd) {
    return (WindowStyleOf(Wnd) & win::WS_THICKFRAME) != 0;
}

// A missing manager or mask counts as unchanged, just like a mask with a single image.
bool IsBorderUnchanged(int MaskIndex, const TsSkinManager* Manager) {
    const TsMaskData* md = Manager != nullptr ? SkinOf(Manager)->MaskAt(MaskIndex) : nullptr;
    return md == nullptr || md->ImageCount == 1;
}

bool IsGripVisible(const TsSkinProvider* Provider) {
    const win::HWND wnd = Provider->HostForm->Handle();
    return Provider->GripMode == gmRightBottom && !win::IsZoomed(wnd) && HasSizingFrame(wnd);
}

bool InAnimation(const TsSkinProvider* Provider) {
    return Provider->ShowAnimating;
}

// The rectangle starts as zeros, so a failed call gives 0; the three functions below work the same
// way.
int GetWindowWidth(win::HWND Wnd) {
    win::RECT r{};
    win::GetWindowRect(Wnd, &r);
    return r.right - r.left;
}

int GetWindowHeight(win::HWND Wnd) {
    win::RECT r{};
    win::GetWindowRect(Wnd, &r);
    return r.bottom - r.top;
}

int GetClientWidth(win::HWND Wnd) {
    win::RECT r{};
    win::GetClientRect(Wnd, &r);
    return r.right - r.left;
}

int GetClientHeight(win::HWND Wnd) {
    win::RECT r{};
    win::GetClientRect(Wnd, &r);
    return r.bottom - r.top;
}

// Steps down to a size that fits the height: up to 8 gives 1, 9 to 16 gives 8, anything higher
// gives 16. The result is never 0.
int SmallIconSize(int H) {
    if (H <= 8) return 1;
    if (H <= 16) return 8;
    return 16;
}

// ---- Methods of the provider ----------------------------------------------------------------------

const TsMaskData* TsSkinProvider::Mask(int Index) const {
    const TsSkinArrays* m = SkinOf(Manager());
    return m != nullptr ? m->MaskAt(Index) : nullptr;
}

// Shadow margins exist only together with the extended border; without one, the sums that add them
// are unaffected.
win::RECT TsSkinProvider::ShadowSize() const {
    if (ExBorder == nullptr || Manager() == nullptr) return {0, 0, 0, 0};
    return OptionsOf(Manager())->ShadowMargins;
}

int TsSkinProvider::CaptionHeight(bool CheckSkin) const {
    const bool iconic = Iconic();
    const win::DWORD style = Style();
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so the whole value must match; a
    // plain bordered window would otherwise seem to have a caption. A minimized form skips the
    // test.
    if (!iconic && (!HaveBorder(this) || (style & win::WS_CAPTION) != win::WS_CAPTION)) return 0;
    const int r = CheckSkin ? SkinTitleHeight(ExBorder.get()) : 0;
    const int s = IsToolWindow(HostForm) && !iconic ? win::GetSystemMetrics(win::SM_CYSMCAPTION)
                                                    : win::GetSystemMetrics(win::SM_CYCAPTION);
    // Applies with CheckSkin false as well, which then gives s + 4. With s = 23, a skin title of
    // 24 becomes 27 and one of 30 stays 30.
    if (SysCaptionTaller) return std::max(r, s + 4);
    return r != 0 ? r : s;
}

// The form's own BorderWidth property is added to the frame, so this is the distance to the client
// controls, not just the frame's thickness.
int TsSkinProvider::BorderWidth(bool CheckSkin) const {
    return SysBorderWidth(HostForm->Handle(), ExBorder.get(), CheckSkin) + HostForm->BorderWidth();
}

int TsSkinProvider::BorderHeight(bool CheckSkin) const {
    return SysBorderHeight(HostForm->Handle(), ExBorder.get(), CheckSkin) + HostForm->BorderWidth();
}

int TsSkinProvider::ButtonHeight() const {
    const TsMaskData* md = Mask(CloseButton.MaskIndex);
    return md != nullptr ? HeightOfImage(*md) : 21;
}

int TsSkinProvider::SysButtonWidth(const TsCaptionButton& Btn) const {
    const TsMaskData* md = Mask(Btn.MaskIndex);
    if (md == nullptr) return 21;
    // A mask with its own bitmap holds its images side by side, so one button is the bitmap's
    // width divided by the image count; a count of zero gives a width of 0 instead of a division
    // by zero.
    if (md->Bmp != nullptr) return md->ImageCount != 0 ? md->Bmp->Width() / md->ImageCount : 0;
    return WidthOfImage(*md);
}

int TsSkinProvider::SmallButtonWidth() const {
    const TsMaskData* md = Mask(MDICloseButton.MaskIndex);
    if (md == nullptr) return 16;
    // A separate bitmap is taken as a grid of three columns and two rows, whatever ImageCount and
    // MaskType say; only a mask inside the shared image uses those fields.
    if (md->Bmp != nullptr) return md->Bmp->Width() / 3;
    return md->ImageCount != 0 ? (md->R.right - md->R.left) / md->ImageCount : 0;
}

int TsSkinProvider::SmallButtonHeight() const {
    const TsMaskData* md = Mask(MDICloseButton.MaskIndex);
    if (md == nullptr) return 16;
    if (md->Bmp != nullptr) return md->Bmp->Height() / 2;
    // MaskType + 1 is the number of rows: a rectangle 32 high with MaskType 1 gives 16.
    return (md->R.bottom - md->R.top) / (md->MaskType + 1);
}

int TsSkinProvider::SysButtonsCount() const {
    // Without a visible close button the count is 0, even if other buttons are enabled.
    // TitleBtnsWidth follows the same rule, and the two must agree.
    if (SysMenu == nullptr || !SysMenu->VisibleClose()) return 0;
    return 1 + (SysMenu->VisibleMax() ? 1 : 0) + (SysMenu->VisibleMin() ? 1 : 0) +
           ((HostForm->BorderIcons() & fw::BorderIconBit(fw::biHelp)) != 0 ? 1 : 0);
}

int TsSkinProvider::BarWidth(int MaskIndex) const {
    const TsMaskData* md = Mask(MaskIndex);
    return 2 * (md != nullptr ? WidthOfImage(*md) : 0) + TitleBtnsWidth();
}

// Sums the margin and the buttons from the right edge inwards. With BIRight 6, BISpace 2, a close
// button of 30, maximize and minimize of 28 each, and no help or user buttons, the result is 6 +
// 30 + 30 + 30 = 96. The close button gets no spacing.
int TsSkinProvider::TitleBtnsWidth() const {
    const TsSkinData* g = GlobalsOf(Manager());
    int w = g != nullptr ? g->BIRight : 0;
    const int s = BigButtons(this) && g != nullptr ? g->BISpace : 0;
    if (SysMenu != nullptr && SysMenu->VisibleClose()) {
        w += SysButtonWidth(CloseButton);
        if (SysMenu->VisibleMax()) w += SysButtonWidth(MaxButton) + s;
        if (SysMenu->VisibleMin()) w += SysButtonWidth(MinButton) + s;
        if ((HostForm->BorderIcons() & fw::BorderIconBit(fw::biHelp)) != 0)
            w += SysButtonWidth(HelpButton) + s;
    }
    if (titleButtons_->Count() > 0) {
        // A fixed gap separates the user's buttons from the system group, once for however many
        // there are.
        w += 8;
        for (int i = 0; i < titleButtons_->Count(); ++i) w += UserButtonWidth(*titleButtons_->Items(i)) + s;
    }
    return w;
}

int TsSkinProvider::UserButtonWidth(const TsTitleButton& Button) const {
    const int glyph = Button.Glyph != nullptr ? Button.Glyph->Width() + 2 : 0;
    const TsMaskData* md = Mask(UserButtonMask);
    int w = 21;
    if (md != nullptr) w = md->ImageCount != 0 ? (md->R.right - md->R.left) / md->ImageCount : 0;
    // The wider of the button image and the glyph with its 2 pixels of margin wins: a glyph of 24
    // needs 26, more than the fallback of 21.
    return std::max(glyph, w);
}

bool TsSkinProvider::MenuBarSkinnable() const {
    const fw::TMainMenu* menu = HostForm->Menu();
    return menu != nullptr && !menu->AutoMerge() && menu->Items()->Count() > 0 &&
           HostForm->FormStyle() != fw::fsMDIChild && HostForm->BorderStyle() != fw::bsDialog;
}

int TsSkinProvider::MenuHeight() const {
    // Zero also tells callers that there is no skinned menu bar; OffsetY tests for it.
    return MenuBarSkinnable() ? win::GetSystemMetrics(win::SM_CYMENU) - 1 : 0;
}

int TsSkinProvider::GetLinesCount() {
    // The cached count holds until MenuLineCount is set back to -1, as Size does.
    if (MenuLineCount != -1) return MenuLineCount;
    fw::TMainMenu* menu = HostForm->Menu();
    if (menu == nullptr) return 0;
    int count = 1;
    win::RECT item{};
    // This early return is not cached, so the next call measures again.
    if (!win::GetMenuItemRect(HostForm->Handle(), menu->Handle(), 0, &item)) return 1;
    const int h = ScrollBarHeight();
    const win::HWND wnd = HostForm->Handle();
    win::RECT wr{};
    win::GetWindowRect(wnd, &wr);
    // The top of the client area in screen coordinates, counted back from the window's bottom
    // edge. For a window from 100 to 700, a client height of 521 and a border of 8 it is 171. If
    // the first menu item ends at 151 and a menu row is 19 high, 20 / 19 adds one line, which
    // makes two.
    const int clientTop = wr.top + (wr.bottom - wr.top) - GetClientHeight(wnd) - BorderHeight(false) - h -
                          2 * HostForm->BorderWidth();
    if (clientTop > item.bottom)
        count += (clientTop - item.bottom) / (win::GetSystemMetrics(win::SM_CYMENU) - 1);
    MenuLineCount = count;
    return count;
}

int TsSkinProvider::HeaderHeight() const {
    const win::HWND wnd = HostForm->Handle();
    int result;
    if (ExBorder != nullptr) {
        result = SysBorderHeight(wnd, ExBorder.get(), false) + CaptionHeight(true);
    } else if (!Iconic()) {
        // Everything above the client area. Worked out from the window and client heights it
        // would count a scroll bar the platform still draws itself as frame. The client offset
        // holds whatever the frame is made of at the moment: the platform's own scroll bars before
        // a scroll handler has measured the frame, the skinned bars after.
        result = win::GetClientOffset(wnd).y;
    } else if (CaptionHeight(true) != 0) {
        result = GetWindowHeight(wnd) - GetClientHeight(wnd) - BorderHeight(true);
    } else {
        result = GetWindowHeight(wnd) - GetClientHeight(wnd) -
                 ((Style() & win::WS_BORDER) != 0 ? BorderHeight(true) : 0);
    }
    if (result < 0) result = 0;
    // The lower border was taken off above for a minimized form; its height is added after the
    // clamp, so a negative intermediate value cannot eat into it.
    if (Iconic()) result += SysBorderHeight(wnd, ExBorder.get(), false);
    return result;
}

int TsSkinProvider::OffsetX() const {
    // The form's pixels start behind the shadow, so the offset is counted from the outer edge of
    // the shadow and not from the window's edge.
    if (ExBorder != nullptr) return BorderWidth(true) + ShadowSize().left;
    const win::HWND wnd = HostForm->Handle();
    if ((win::GetWindowLongPtr(wnd, win::GWL_EXSTYLE) & win::WS_EX_LEFTSCROLLBAR) == 0 && !Iconic())
        return win::GetClientOffset(wnd).x;
    // Splits what is left beside client and scroll bar evenly between both sides: (400 - (367 +
    // 17)) / 2 = 8.
    return (GetWindowWidth(wnd) - (GetClientWidth(wnd) + ScrollBarWidth())) / 2;
}

int TsSkinProvider::OffsetY() {
    if (ExBorder != nullptr) {
        const int mh = MenuHeight();
        // A caption of 40, two menu lines of 19 and a top shadow of 10 give 40 + 38 + 10 + 1 = 89;
        // the last pixel is added only when there is a menu bar. This method is not const because
        // GetLinesCount stores its result.
        return CaptionHeight(true) + GetLinesCount() * mh + HostForm->BorderWidth() + ShadowSize().top +
               (mh != 0 ? 1 : 0);
    }
    const win::HWND wnd = HostForm->Handle();
    if (!Iconic()) return win::GetClientOffset(wnd).y;
    return GetWindowHeight(wnd) - GetClientHeight(wnd) -
           ((Style() & win::WS_BORDER) != 0 ? BorderWidth(true) : 0) - ScrollBarHeight();
}

namespace {

// A detached handler no longer owns the window's bars.
const TmvScrollBar* ShownBar(const TmvScrollWnd* Handler, bool Vertical) {
    if (Handler == nullptr || Handler->Detached()) return nullptr;
    const TmvScrollBar* bar = Vertical ? Handler->VertBar.get() : Handler->HorzBar.get();
    // A hidden bar counts like a missing one, so both metrics below see only bars that take up
    // room.
    return bar != nullptr && bar->Visible ? bar : nullptr;
}

}  // namespace

int TsSkinProvider::ScrollBarWidth() const {
    return GetScrollMetric(ShownBar(ScrollHandler.get(), true), 1, false);
}

int TsSkinProvider::ScrollBarHeight() const {
    return GetScrollMetric(ShownBar(ScrollHandler.get(), false), 1, false);
}

int TsSkinProvider::CaptionWidth() const {
    const win::RECT sh = ShadowSize();
    int w;
    // A minimized form that is not the application's main form is measured from its real window.
    // Otherwise the form's width is widened on both sides: 800 with a border difference of 4 and
    // shadows of 10 gives 828.
    if (Iconic() && !(fw::Application != nullptr && fw::Application->MainForm() == HostForm))
        w = GetWindowWidth(HostForm->Handle());
    else
        w = HostForm->Width() + (ExBorder != nullptr ? 2 * DiffBorder(ExBorder.get()) : 0);
    return w + sh.left + sh.right;
}

win::POINT TsSkinProvider::FormLeftTop() const {
    const win::HWND wnd = HostForm->Handle();
    if (!IsMDIChild()) {
        win::RECT r{};
        win::GetWindowRect(wnd, &r);
        return {r.left, r.top};
    }
    // An MDI child is located from its client origin, going back over border and caption; when
    // minimized, no caption is taken off.
    win::POINT p{0, 0};
    win::ClientToScreen(wnd, &p);
    return {p.x - SysBorderWidth(wnd, ExBorder.get(), true),
            p.y - SysBorderHeight(wnd, ExBorder.get(), true) - (Iconic() ? 0 : CaptionHeight(true))};
}

// Expects screen coordinates. The result is relative to the window's corner, with the shadow
// margins not included.
win::POINT TsSkinProvider::CursorToPoint(int X, int Y) const {
    const win::POINT lt = FormLeftTop();
    return {X - lt.x, Y - lt.y};
}

bool TsSkinProvider::IconVisible() const {
    const fw::TFormBorderStyle bs = HostForm->BorderStyle();
    // SysMenuStripped stands in for the system menu, so the icon remains visible after the menu
    // has been taken away.
    return (bs == fw::bsSizeable || bs == fw::bsSingle) && ShowAppIcon &&
           (SysMenuStripped || win::GetSystemMenu(HostForm->Handle(), false) != nullptr);
}

int TsSkinProvider::IconWidth() const {
    if (!IconVisible()) return 0;
    // An explicit size on the title icon takes precedence; zero means choose one by caption
    // height.
    return titleIcon_->Width != 0 ? titleIcon_->Width : SmallIconSize(CaptionHeight(true));
}

int TsSkinProvider::IconHeight() const {
    if (!IconVisible()) return 0;
    return titleIcon_->Height != 0 ? titleIcon_->Height : SmallIconSize(CaptionHeight(true));
}

win::RECT TsSkinProvider::IconRect() const {
    const win::HWND wnd = HostForm->Handle();
    const TsSkinData* g = GlobalsOf(Manager());
    const win::RECT sh = ShadowSize();
    win::RECT r{};
    r.left = SysBorderWidth(wnd, ExBorder.get(), true) + (g != nullptr ? g->BILeft : 0) + sh.left;
    r.right = r.left + IconWidth();
    r.top = SysBorderWidth(wnd, ExBorder.get(), false) / 2 + sh.top - 1;
    const int b = SysBorderHeight(wnd, ExBorder.get(), false) + CaptionHeight(true) + sh.top;
    const int ih = IconHeight();
    // Centres the icon between r.top and the caption's bottom. Without extended borders, with a
    // frame of 8, a caption of 30 and an icon of 16, the top starts at 3, b is 38, and (38 - 3 -
    // 16) / 2 = 9 moves it to 12.
    r.top += (b - r.top - ih) / 2;
    r.bottom = r.top + ih;
    if (ExBorder != nullptr && g != nullptr) {
        int dy = g->CenterOffset;
        // A maximized form may have a lower title, so the icon moves by half the difference less
        // 2: heights of 30 and 24 add 1.
        if (HostForm->WindowState() == fw::wsMaximized && g->TitleHeight != g->MaxHeight)
            dy += (g->TitleHeight - g->MaxHeight) / 2 - 2;
        r.top += dy;
        r.bottom += dy;
    }
    return r;
}

// Counts back from the cached image's lower right corner, which includes the shadow. A cache 620
// wide with a grip of 12, a border of 4 and a right shadow of 10 gives x = 593. With no cache
// bitmap the coordinates are negative.
win::POINT TsSkinProvider::RBGripPoint(int MaskIndex) const {
    const TsMaskData* md = Mask(MaskIndex);
    const int w = md != nullptr ? WidthOfImage(*md) : 0;
    const int h = md != nullptr ? HeightOfImage(*md) : 0;
    const fw::TBitmap* cache = skinData_->CacheBitmap.get();
    const int cw = cache != nullptr ? cache->Width() : 0;
    const int ch = cache != nullptr ? cache->Height() : 0;
    const int bw = SysBorderWidth(HostForm->Handle(), ExBorder.get(), true);
    const win::RECT sh = ShadowSize();
    return {cw - w - bw - sh.right - 1, ch - h - bw - sh.bottom - 1};
}

bool TsSkinProvider::MDIButtonsNeeded() const {
    // The active child of an MDI parent is the one whose provider was last maximized or activated.
    if (FormsState().MaximizedChildProvider == nullptr || HostForm->FormStyle() != fw::fsMDIForm ||
        HostForm->Menu() == nullptr)
        return false;
    // The stored provider alone is not enough: the child's present state is asked, since it may
    // have been restored since.
    fw::TCustomForm* child = FormsState().MaximizedChildProvider->HostForm;
    return child != nullptr && child->FormStyle() == fw::fsMDIChild &&
           child->WindowState() == fw::wsMaximized &&
           (child->BorderIcons() & fw::BorderIconBit(fw::biSystemMenu)) != 0;
}

// How far a maximized form must rise above the work area so that its title fits. The skinned
// caption's excess over the system's height plus 4 is taken off, so the result may be negative and
// lower the form: with BorderMode 1, title heights of 40 and 30, BITop 2, t = 40 and s = 23 it is
// 12 - 13 = -1.
int TsSkinProvider::MaxTitleOffset() const {
    const TsSkinData* g = GlobalsOf(Manager());
    const int t = CaptionHeight(true);
    const int s = SysCaptHeight(HostForm);
    int a = 0;
    if (g != nullptr && g->BorderMode == 1) {
        if (g->TitleHeight != g->MaxHeight) a = std::max(0, g->TitleHeight - g->MaxHeight);
        a += g->BITop;
    }
    return a - (s + 4 < t ? t - s - 4 : 0);
}

std::string TsSkinProvider::TitleSkinSection() const {
    return TitleSkin.empty() ? std::string("FORMTITLE") : TitleSkin;
}

int TsSkinProvider::TitleSkinIndex() {
    // Without a manager the index stays -1 and the lookup is tried again on the next call. After a
    // change of TitleSkin the index must be set back to -1, or the old section remains in use.
    if (TitleSectionIndex == -1 && Manager() != nullptr)
        TitleSectionIndex = SkinOf(Manager())->GetSkinIndex(TitleSkinSection());
    return TitleSectionIndex;
}

}  // namespace skin
