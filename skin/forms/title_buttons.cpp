// The title buttons of a skinned form: their pictures, their places in the caption, their hot and
// pressed states with the hint of a user button, their repaint from the saved caption background,
// and the fade that shows a new state.
#include "skin/forms/title_buttons.h"

#include <algorithm>

#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/skin_options.h"
#include "skin/core/utils.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/glow.h"
#include "skin/forms/skin_provider.h"
#include "skin/forms/system_menu.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/mask_paint.h"

namespace skin {

namespace {

// Callers take null to mean that there is no picture and skip the drawing.
const TsMaskData* MaskAt(TsSkinManager* m, int index) {
    return m != nullptr ? SkinOf(m)->MaskAt(index) : nullptr;
}

// Returns -1 without a manager or without a GLOBALINFO section, so callers can chain fallbacks by
// testing for a negative index.
int GlobalMask(TsSkinManager* m, const char* key) {
    if (m == nullptr) return -1;
    const int gi = SkinOf(m)->GetSkinIndex("GLOBALINFO");
    return SkinOf(m)->IsValidSkinIndex(gi) ? SkinOf(m)->GetMaskIndex(gi, "GLOBALINFO", key) : -1;
}

}  // namespace

// Picks the pictures of the caption buttons from the big (BICON) or small (SICON) set, with
// fallbacks where the skin lacks one. Without a manager or a GLOBALINFO section it returns early
// and leaves the earlier indexes in place. UseAlignment is set along with the pictures because
// PlaceButton derives the vertical position from it.
void TsSkinProvider::UpdateIconsIndexes() {
    TsSkinManager* m = Manager();
    TsSkinArrays* skin = SkinOf(m);
    if (m == nullptr || !skin->IsValidSkinIndex(skin->GetSkinIndex("GLOBALINFO"))) return;
    MinButton.HitValue = win::HTMINBUTTON;
    MaxButton.HitValue = win::HTMAXBUTTON;
    CloseButton.HitValue = win::HTCLOSE;
    HelpButton.HitValue = win::HTHELP;
    if (BigButtons(this)) {
        MinButton.MaskIndex = GlobalMask(m, "BICONMIN");
        MaxButton.MaskIndex = GlobalMask(m, "BICONMAX");
        // Close stands alone when neither maximize nor minimize shows. A skin may have a special
        // picture for that; a negative index falls back to the ordinary one.
        const bool alone = SysMenu == nullptr || !(SysMenu->VisibleMax() || SysMenu->VisibleMin());
        const int lone = alone ? GlobalMask(m, "BICLOSEALONE") : -1;
        CloseButton.MaskIndex = lone >= 0 ? lone : GlobalMask(m, "BICONCLOSE");
        HelpButton.MaskIndex = GlobalMask(m, "BICONHELP");
        MinButton.UseAlignment = MaxButton.UseAlignment = CloseButton.UseAlignment = true;
    } else {
        CloseButton.MaskIndex = GlobalMask(m, "SICONCLOSE");
        MinButton.MaskIndex = GlobalMask(m, "SICONMIN");
        MaxButton.MaskIndex = GlobalMask(m, "SICONMAX");
        HelpButton.MaskIndex = GlobalMask(m, "SICONHELP");
        // The help picture has its own fallback, independent of the rest of the small set.
        if (HelpButton.MaskIndex < 0) HelpButton.MaskIndex = GlobalMask(m, "BICONHELP");
        MinButton.UseAlignment = MaxButton.UseAlignment = CloseButton.UseAlignment = false;
    }
    HelpButton.UseAlignment = false;
    const bool mdi = HostForm != nullptr && HostForm->FormStyle() == fw::fsMDIForm;
    // The close picture stands for the whole set: if it is missing, all four buttons switch to the
    // big pictures, so that the two sets are not mixed.
    if (CloseButton.MaskIndex < 0) {
        CloseButton.MaskIndex = GlobalMask(m, "BICONCLOSE");
        MinButton.MaskIndex = GlobalMask(m, "BICONMIN");
        MaxButton.MaskIndex = GlobalMask(m, "BICONMAX");
        HelpButton.MaskIndex = GlobalMask(m, "BICONHELP");
        MinButton.UseAlignment = MaxButton.UseAlignment = CloseButton.UseAlignment = true;
        if (mdi) {
            MDIMinButton.MaskIndex = MinButton.MaskIndex;
            MDIMaxButton.MaskIndex = MaxButton.MaskIndex;
            MDICloseButton.MaskIndex = CloseButton.MaskIndex;
            MDIMinButton.UseAlignment = MDIMaxButton.UseAlignment = MDICloseButton.UseAlignment = true;
        }
    } else if (mdi) {
        MDIMinButton.MaskIndex = GlobalMask(m, "SICONMIN");
        MDIMaxButton.MaskIndex = GlobalMask(m, "SICONMAX");
        MDICloseButton.MaskIndex = GlobalMask(m, "SICONCLOSE");
        MDIMinButton.UseAlignment = MDIMaxButton.UseAlignment = MDICloseButton.UseAlignment = false;
        // Here the minimize picture stands for the small MDI set. Without it the three MDI buttons
        // share the pictures already found for the form's own buttons.
        if (MDIMinButton.MaskIndex < 0) {
            MDIMinButton.MaskIndex = MinButton.MaskIndex;
            MDIMaxButton.MaskIndex = MaxButton.MaskIndex;
            MDICloseButton.MaskIndex = CloseButton.MaskIndex;
            MDIMinButton.UseAlignment = MDIMaxButton.UseAlignment = MDICloseButton.UseAlignment = true;
        }
    }
    UserButtonMask = GlobalMask(m, "TITLEBUTTON");
}

// Places one button whose right edge is set and draws its picture into the cache.
static void PlaceButton(TsSkinProvider* p, TsCaptionButton& btn, int mask, const TsTitleButton* item,
                        bool enabled) {
    TsSkinManager* m = p->SkinData()->GetSkinManager();
    fw::TBitmap* cache = p->SkinData()->CacheBitmap.get();
    fw::TCustomForm* form = p->Form();
    const win::HWND wnd = form->Handle();
    const TsSkinData* g = m != nullptr ? SkinOf(m)->SkinGlobals() : nullptr;
    const int width = item != nullptr ? p->UserButtonWidth(*item) : p->SysButtonWidth(btn);
    // The caller has set the right edge and the width gives the left one; the caller then goes on
    // leftwards from there. With a right edge of 300 and a width of 26 the left edge is 274, and a
    // spacing of 2 puts the next right edge at 272.
    btn.BtnRect.left = btn.BtnRect.right - width;
    const bool zoomed = win::IsZoomed(wnd) != 0;
    const win::RECT S = p->ShadowSize();
    int top;
    // The skin can ask for top alignment, which applies just to buttons with UseAlignment set. The
    // others are centred in the caption below.
    if (btn.UseAlignment && g != nullptr && g->BIVAlign == 1) {
        if (p->ExBorder == nullptr)
            top = zoomed ? 3 : 0;
        else
            top = zoomed ? S.top + DiffTitle(p->ExBorder.get()) +
                               SysBorderWidth(wnd, p->ExBorder.get(), false) + p->MaxTitleOffset()
                         : S.top + g->BITop;
    } else {
        // Centres the button in border plus caption. With a border of 8, a caption of 30 and a
        // button height of 18 this gives (8 + 30 - 18) / 2 = 10, and the shadow's top is added
        // because cache coordinates include the shadow.
        top =
            (SysBorderHeight(wnd, p->ExBorder.get(), true) + p->CaptionHeight(true) - p->ButtonHeight()) / 2 +
            S.top;
        if (p->ExBorder != nullptr && g != nullptr) {
            top += g->CenterOffset;
            if (zoomed) {
                top -= 2;
                // A zoomed window may use another title height. With a title height of 34, a
                // maximum height of 24 and a centre offset of 2 this adds (34 - 24 - 2) / 2 - 2 =
                // 2, which cancels the 2 taken off just before.
                if (g->TitleHeight != g->MaxHeight)
                    top += (g->TitleHeight - g->MaxHeight - g->CenterOffset) / 2 - 2;
            }
            if (form->WindowState() == fw::wsMaximized)
                top += SysBorderWidth(wnd, p->ExBorder.get(), false) / 2;
        }
        if (BigButtons(p) && p->ButtonHeight() < 16) top += 2;
    }
    btn.BtnRect.top = top;
    btn.BtnRect.bottom = top + p->ButtonHeight();
    const TsMaskData* md = MaskAt(m, mask);
    // The rectangle is complete by now, so a button without a picture still has its place for hit
    // tests and for the buttons to its left.
    if (md != nullptr && cache != nullptr) {
        const bool active = p->ActiveState;
        // Mode 2 is for a button at rest, or one with a fade object, whose form is inactive or
        // whose command is disabled. A hot or pressed button without a fade object gets mode 1.
        const int mode = ((btn.BtnState == 0 || btn.FadeTimer != nullptr) && !(active && enabled)) ? 2 : 1;
        // With a fade object the cache receives the resting picture, since the fade window above
        // it shows the hot or pressed one.
        DrawSkinGlyph(cache, win::POINT{btn.BtnRect.left, btn.BtnRect.top},
                      btn.FadeTimer != nullptr ? 0 : btn.BtnState, mode, *md, MakeCacheInfo(cache));
    }
}

// A user button's glyph centred in its rectangle (one pixel further while pressed).
static void DrawUserGlyph(TsSkinProvider* p, const TsTitleButton& item, bool pressedShift) {
    fw::TBitmap* cache = p->SkinData()->CacheBitmap.get();
    fw::TBitmap* glyph = item.Glyph.get();
    if (cache == nullptr || glyph == nullptr || glyph->Empty()) return;
    const win::RECT& r = item.CaptionBtn.BtnRect;
    // The shift needs both the caller's consent and the pressed state: PaintBorderIcons passes
    // false, RepaintButton passes true.
    const int shift = pressedShift && item.CaptionBtn.BtnState == 2 ? 1 : 0;
    // With a left edge of 100, a button width of 24 and a glyph width of 16 the glyph starts at
    // 104, or at 105 while pressed.
    const int x = r.left + (p->UserButtonWidth(item) - glyph->Width()) / 2 + shift;
    const int y = r.top + (p->ButtonHeight() - glyph->Height()) / 2 + shift;
    // A 32-bit glyph is copied through its mask data. Other formats have no alpha, so the colour
    // of the bottom-left pixel is taken as the transparent one.
    if (glyph->PixelFormat() == fw::pf32bit) {
        CopyByMask(win::RECT{x, y, x + glyph->Width(), y + glyph->Height()},
                   win::RECT{0, 0, glyph->Width(), glyph->Height()}, cache, glyph, MakeCacheInfo(cache, x, y),
                   true);
    } else {
        const fw::TColor key = glyph->Canvas()->Pixel(0, glyph->Height() - 1);
        CopyTransBitmaps(cache, glyph, x, y, TsColor::FromC(key));
    }
}

// Lays the buttons out from right to left and draws them into the cache. The variable x carries
// the right edge for the next button, so the order of the blocks is the order on screen: close,
// maximize, minimize, help, then the user buttons. The MDI buttons are placed separately in the
// menu line.
void TsSkinProvider::PaintBorderIcons() {
    if (!HaveBorder(this) || skinData_->CacheBitmap == nullptr) return;
    TsSkinManager* m = Manager();
    TsSkinArrays* skin = SkinOf(m);
    const TsSkinData* g = m != nullptr ? skin->SkinGlobals() : nullptr;
    const win::HWND wnd = HostForm->Handle();
    // With a caption width of 500, a skin margin of 4, a shadow of 10 and a border of 8 the first
    // right edge is 478.
    int x = CaptionWidth() - (g != nullptr ? g->BIRight : 0) - ShadowSize().right -
            SysBorderWidth(wnd, ExBorder.get(), true);
    RestoreBtnsBG();
    const int s = BigButtons(this) && g != nullptr ? g->BISpace : 0;
    if (SysMenu != nullptr && SysMenu->VisibleClose()) {
        // A close button without a picture takes no room: x stays where it is.
        if (MaskAt(m, CloseButton.MaskIndex) != nullptr) {
            CloseButton.BtnRect.right = x;
            PlaceButton(this, CloseButton, CloseButton.MaskIndex, nullptr, true);
            x = CloseButton.BtnRect.left - s;
        }
        if (SysMenu->VisibleMax()) {
            int mask;
            bool enabled;
            // On a maximized form this button restores, so both its picture and its enabled test
            // change. The picture is looked for in GLOBALINFO first and then in the form's own
            // skin section.
            if (HostForm->WindowState() == fw::wsMaximized) {
                MaxButton.MaskIndex = GlobalMask(m, "BICONNORM");
                mask = MaxButton.MaskIndex >= 0 ? MaxButton.MaskIndex
                                                : skin->GetMaskIndex(skinData_->SectionIndex,
                                                                     skinData_->SkinSection(), "BICONNORM");
                enabled = SysMenu->EnabledRestore();
            } else {
                MaxButton.MaskIndex = GlobalMask(m, "BICONMAX");
                mask = MaxButton.MaskIndex;
                enabled = SysMenu->EnabledMax();
            }
            MaxButton.BtnRect.right = x;
            if (MaskAt(m, mask) != nullptr) PlaceButton(this, MaxButton, mask, nullptr, enabled);
            x = MaxButton.BtnRect.left - s;
        }
        if (SysMenu->VisibleMin()) {
            int mask = MinButton.MaskIndex;
            bool enabled = SysMenu->EnabledMin();
            // The minimize button of a minimized form restores. The replacement picture stays in
            // the local variable, and MinButton.MaskIndex keeps the ordinary one.
            if (HostForm->WindowState() == fw::wsMinimized) {
                mask = GlobalMask(m, "BICONNORM");
                if (mask < 0)
                    mask = skin->GetMaskIndex(skinData_->SectionIndex, skinData_->SkinSection(), "BICONNORM");
                enabled = SysMenu->EnabledRestore();
            }
            MinButton.BtnRect.right = x;
            PlaceButton(this, MinButton, mask, nullptr, enabled);
            x = MinButton.BtnRect.left - s;
        }
        if ((HostForm->BorderIcons() & fw::BorderIconBit(fw::biHelp)) != 0 &&
            MaskAt(m, HelpButton.MaskIndex) != nullptr) {
            HelpButton.BtnRect.right = x;
            PlaceButton(this, HelpButton, HelpButton.MaskIndex, nullptr, true);
            x = HelpButton.BtnRect.left - s;
        }
    }
    if (titleButtons_->Count() > 0) {
        // Sets the user buttons 8 pixels apart from the system buttons.
        x -= 8;
        for (int i = 0; i < titleButtons_->Count(); ++i) {
            TsTitleButton* item = titleButtons_->Items(i);
            if (!item->Visible) continue;
            // An index of -1 means no skin background. PlaceButton still sets the rectangle, and
            // the glyph is drawn on the plain caption.
            item->CaptionBtn.MaskIndex =
                item->UseSkinData && MaskAt(m, UserButtonMask) != nullptr ? UserButtonMask : -1;
            item->CaptionBtn.BtnRect.right = x;
            PlaceButton(this, item->CaptionBtn, item->CaptionBtn.MaskIndex, item, item->Enabled);
            x = item->CaptionBtn.BtnRect.left - s;
            // The code holds the index in the collection, not the position on screen: if the
            // second of three buttons is hidden, the third still gets HTUDBTN + 2. ButtonOf relies
            // on this to find the item again.
            item->CaptionBtn.HitValue = HTUDBTN + i;
            DrawUserGlyph(this, *item, false);
        }
    }
    if (MDIButtonsNeeded()) {
        const win::RECT S = ShadowSize();
        // Centres the buttons in the last line of a menu that may be wrapped. With a menu height
        // of 20, a button height of 16 and two lines the offset below the caption is 2 + 20 = 22.
        const int y = SysBorderHeight(wnd, ExBorder.get(), true) + CaptionHeight(true) + S.top +
                      (MenuHeight() - SmallButtonHeight()) / 2 + (GetLinesCount() - 1) * MenuHeight();
        const int w = SmallButtonWidth(), h = SmallButtonHeight();
        const int e = CaptionWidth() - SysBorderWidth(wnd, ExBorder.get(), true) - S.right;
        fw::TBitmap* cache = skinData_->CacheBitmap.get();
        const bool active = ActiveState;
        // The buttons act on the maximized child, so its menu is asked whether they are enabled.
        // Without such a child minimize and restore are drawn as disabled.
        TsSystemMenu* childMenu = FormsState().MaximizedChildProvider != nullptr
                                      ? FormsState().MaximizedChildProvider->SysMenu.get()
                                      : nullptr;
        if (const TsMaskData* md = MaskAt(m, MDIMinButton.MaskIndex)) {
            // The three buttons end one pixel before e and have one pixel between them. With e =
            // 500 and w = 18 they span 443 to 461, 462 to 480 and 481 to 499.
            MDIMinButton.BtnRect = {e - 3 * w - 3, y, e - 2 * w - 3, y + h};
            const bool on = active && childMenu != nullptr && childMenu->EnabledMin();
            DrawSkinGlyph(cache, win::POINT{MDIMinButton.BtnRect.left, y}, MDIMinButton.BtnState, on ? 1 : 2,
                          *md, MakeCacheInfo(cache));
        }
        MDIMaxButton.BtnRect = {e - 2 * w - 2, y, e - w - 2, y + h};
        // The middle button shows the restore picture because the child it belongs to is
        // maximized.
        int restore = GlobalMask(m, "SICONNORM");
        if (restore < 0) restore = skin->GetMaskIndex(skinData_->SectionIndex, "GLOBALINFO", "BICONNORM");
        if (const TsMaskData* md = MaskAt(m, restore)) {
            const bool on = active && childMenu != nullptr && childMenu->EnabledRestore();
            DrawSkinGlyph(cache, win::POINT{MDIMaxButton.BtnRect.left, y}, MDIMaxButton.BtnState, on ? 1 : 2,
                          *md, MakeCacheInfo(cache));
        }
        if (const TsMaskData* md = MaskAt(m, MDICloseButton.MaskIndex)) {
            MDICloseButton.BtnRect = {e - w - 1, y, e - 1, y + h};
            DrawSkinGlyph(cache, win::POINT{MDICloseButton.BtnRect.left, y}, MDICloseButton.BtnState,
                          active ? 1 : 2, *md, MakeCacheInfo(cache));
        }
    }
}

// Maps a hit code to the button's state record. The pointer refers to a member of the provider or
// of a title button and is not owned by the caller. Null means that the code is no button or that
// the user button is hidden.
TsCaptionButton* TsSkinProvider::ButtonOf(int HitCode) {
    switch (HitCode) {
        case win::HTCLOSE:
            return &CloseButton;
        case win::HTMAXBUTTON:
            return &MaxButton;
        case win::HTMINBUTTON:
            return &MinButton;
        case win::HTHELP:
            return &HelpButton;
        case HTCHILDCLOSE:
            return &MDICloseButton;
        case HTCHILDMAX:
            return &MDIMaxButton;
        case HTCHILDMIN:
            return &MDIMinButton;
        default:
            break;
    }
    // The upper bound follows the current count, so a code kept from before a button was removed
    // cannot index past the end.
    if (HitCode >= HTUDBTN && HitCode < HTUDBTN + titleButtons_->Count()) {
        TsTitleButton* item = titleButtons_->Items(HitCode - HTUDBTN);
        return item->Visible ? &item->CaptionBtn : nullptr;
    }
    return nullptr;
}

// Shows a button's BtnState, which the caller has to set first. It either hands the change to the
// fade animation and returns, or redraws the button in the cache, copies that part to the window
// and updates the glow.
void TsSkinProvider::RepaintButton(int HitCode) {
    TsCaptionButton* btn = ButtonOf(HitCode);
    if (btn == nullptr) return;
    if (HitCode == HTCHILDCLOSE && !MDIButtonsNeeded()) return;
    TsSkinManager* m = Manager();
    TsSkinOptions* options = OptionsOf(m);
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    if (m == nullptr || cache == nullptr || !HostForm->HandleAllocated()) return;
    // Relies on the three MDI codes being consecutive, with HTCHILDCLOSE lowest and HTCHILDMIN
    // highest.
    const bool mdiButton = HitCode >= HTCHILDCLOSE && HitCode <= HTCHILDMIN;
    // MDI buttons are drawn directly. So are the others when there is neither glowing nor an extra
    // border, or while any state bit is set.
    const bool direct =
        mdiButton || !(options->GetAllowGlowing() || ExBorder != nullptr) || !StateBits.Empty();
    if (!direct) {
        // Hot fades in over 10 steps and normal fades out over 10. Pressed takes a single step, so
        // the press is visible at once.
        if (btn->BtnState == 1)
            StartSBAnimation(btn, 1, 10, true, this);
        else if (btn->BtnState == 2)
            StartSBAnimation(btn, 2, 1, true, this);
        else
            StartSBAnimation(btn, 0, 10, false, this);
        return;
    }
    const win::RECT icon = IconRect();
    // In a narrow window the icon can reach the button. With the icon ending at 24 and the button
    // starting at 20 nothing is drawn, so the icon stays whole.
    if (IconVisible() && icon.right >= btn->BtnRect.left) return;
    if (WorkBmp != nullptr) {
        // Puts the saved background back before drawing, so that the old state does not shine
        // through the new picture. The source is measured from the right edge: with a saved width
        // of 200, a caption width of 500 and a button at 450 sx is 150, and the copy starts at
        // 149.
        const int sx = WorkBmp->Width() - (CaptionWidth() - btn->BtnRect.left);
        win::BitBlt(cache->Canvas()->Handle(), btn->BtnRect.left, btn->BtnRect.top, SysButtonWidth(*btn),
                    ButtonHeight(), WorkBmp->Canvas()->Handle(), sx - 1, btn->BtnRect.top, win::SRCCOPY);
    }
    int mask = btn->MaskIndex;
    bool disabled = false;
    const bool user = HitCode >= HTUDBTN;
    if (HitCode == win::HTMAXBUTTON && HostForm->WindowState() == fw::wsMaximized) {
        mask = options->GetMaskIndex(skinData_->SectionIndex, "GLOBALINFO", "BICONNORM");
        if (mask < 0) mask = GlobalMask(m, "BICONNORM");
        disabled = SysMenu != nullptr && !SysMenu->EnabledRestore();
    } else if (HitCode == win::HTMAXBUTTON) {
        disabled = SysMenu != nullptr && !SysMenu->EnabledMax();
    } else if (HitCode == win::HTMINBUTTON) {
        disabled = SysMenu != nullptr && !SysMenu->EnabledMin();
    } else if (user) {
        disabled = !titleButtons_->Items(HitCode - HTUDBTN)->Enabled;
    }
    if (const TsMaskData* md = MaskAt(m, mask)) {
        const bool inactive = !ActiveState;
        int mode;
        // For a user button mode 2 applies just at rest. A disabled system button keeps mode 2 in
        // the hot and pressed states too.
        if (user)
            mode = 1 + ((inactive || disabled) && btn->BtnState == 0 ? 1 : 0);
        else
            mode = 1 + ((inactive || disabled) && (btn->BtnState == 0 || disabled) ? 1 : 0);
        // A disabled button is drawn in its resting state, so it does not react visibly to the
        // mouse.
        const int state = disabled ? 0 : btn->BtnState;
        if (!user || titleButtons_->Items(HitCode - HTUDBTN)->UseSkinData)
            DrawSkinGlyph(cache, win::POINT{btn->BtnRect.left, btn->BtnRect.top}, state, mode, *md,
                          MakeCacheInfo(cache));
    }
    // The glyph comes after the skin picture, which would otherwise cover it.
    if (user) DrawUserGlyph(this, *titleButtons_->Items(HitCode - HTUDBTN), true);
    const win::HWND wnd = HostForm->Handle();
    // The caption lies outside the client area, so the device context of the whole window is
    // needed. It has to be released again below.
    const win::HDC dc = win::GetWindowDC(wnd);
    const int saved = win::SaveDC(dc);
    const win::RECT S = ShadowSize();
    // Cache coordinates include the shadow and the extra border, those of the window do not. A
    // button at 300 with a shadow of 10 and a difference of 4 lands at 286.
    const int dx = btn->BtnRect.left - S.left - (ExBorder != nullptr ? DiffBorder(ExBorder.get()) : 0);
    const int dy = btn->BtnRect.top - S.top - (ExBorder != nullptr ? DiffTitle(ExBorder.get()) : 0);
    win::BitBlt(dc, dx, dy, btn->BtnRect.right - btn->BtnRect.left, btn->BtnRect.bottom - btn->BtnRect.top,
                cache->Canvas()->Handle(), btn->BtnRect.left, btn->BtnRect.top, win::SRCCOPY);
    win::RestoreDC(dc, saved);
    win::ReleaseDC(wnd, dc);
    // The glow of a hot system button.
    const TsSkinData* g = options->SkinGlobals();
    int size = 0, margin = 0;
    // For buttons other than these three, and in states other than hot, size stays 0 and no glow
    // is shown.
    if (g != nullptr && btn->BtnState == 1) {
        if (HitCode == win::HTMINBUTTON) {
            size = g->BIConMinGlow;
            margin = g->BIConMinGlowMargin;
        } else if (HitCode == win::HTMAXBUTTON) {
            size = g->BIConMaxGlow;
            margin = g->BIConMaxGlowMargin;
        } else if (HitCode == win::HTCLOSE) {
            size = g->BIConCloseGlow;
            margin = g->BIConCloseGlowMargin;
        }
    }
    const bool sysButton =
        HitCode == win::HTMINBUTTON || HitCode == win::HTMAXBUTTON || HitCode == win::HTCLOSE;
    if (btn->BtnState == 1 && sysButton) {
        const TsMaskData* md = MaskAt(m, mask);
        // Glows are limited to top-level forms: a form with a parent or an MDI child gets none.
        if (size > 0 && md != nullptr && options->GetAllowGlowing() && HostForm->Parent() == nullptr &&
            !IsMDIChild()) {
            // The button's rectangle counts from the border window if there is one, so the screen
            // position has to start from that window.
            const win::HWND owner = ExBorder != nullptr && ExBorder->BorderWindow != nullptr
                                        ? ExBorder->BorderWindow->Handle()
                                        : wnd;
            win::RECT wr{};
            win::GetWindowRect(owner, &wr);
            const int w = btn->BtnRect.right - btn->BtnRect.left, h = btn->BtnRect.bottom - btn->BtnRect.top;
            const win::RECT r{wr.left + btn->BtnRect.left, wr.top + btn->BtnRect.top,
                              wr.left + btn->BtnRect.left + w, wr.top + btn->BtnRect.top + h};
            // A glow shown before for this button goes: one glow per button.
            HideGlow(btn->GlowIndex);
            btn->GlowIndex =
                ShowGlow(r, win::RECT{0, 0, w, h}, "GLOBALINFO", md->KeyName + "GLOW", margin, 255, owner, m);
        }
    } else if (btn->GlowIndex != -1) {
        // Once the button is no longer hot its glow goes, and -1 records that there is none to
        // hide.
        HideGlow(btn->GlowIndex);
        btn->GlowIndex = -1;
    }
}

// ---- Hot and pressed states ----------------------------------------------------------------------

namespace {

void FreeHint(TsSkinProvider* p) {
    p->HintWindow.reset();
}

// Replaces the hint shown before. The old one goes first, so moving to a button with an empty hint
// also leaves none on screen.
void ShowHint(TsSkinProvider* p, const TsTitleButton& item) {
    FreeHint(p);
    if (item.Hint.empty()) return;
    auto hint = std::make_unique<fw::THintWindow>(fw::Application);
    hint->SetColor(fw::clInfoBk);
    win::RECT r = hint->CalcHintRect(800, item.Hint);
    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    // Places the hint to the right of and below the cursor, so that the pointer does not cover the
    // text.
    win::OffsetRect(&r, cursor.x + 8, cursor.y + 16);
    win::RECT work{};
    win::SystemParametersInfo(win::SPI_GETWORKAREA, 0, &work, 0);
    // Shifts the hint back by the part that sticks out: a right edge of 1930 in a work area ending
    // at 1920 moves it 10 pixels to the left.
    if (r.right > work.right) win::OffsetRect(&r, work.right - r.right, 0);
    if (r.bottom > work.bottom) win::OffsetRect(&r, 0, work.bottom - r.bottom);
    r.bottom += 4;
    hint->ActivateHint(r, item.Hint);
    // The provider owns the window from here on, and FreeHint destroys it by resetting this
    // pointer.
    p->HintWindow = std::move(hint);
}

}  // namespace

// Moves the hot state from one button to another, so that at most one is hot. HotHitCode remembers
// the current one. With Repaint false the states change but nothing is drawn.
void TsSkinProvider::SetHotHT(int HitCode, bool Repaint) {
    if (!DrawNonClientArea()) return;
    // The same code again does nothing, so mouse moves inside one button do not restart its fade.
    // The change from -1 to 0 is ignored too, as neither value is a button.
    if (HitCode == HotHitCode || (HotHitCode == -1 && HitCode == 0)) return;
    if (HotHitCode > 0) {
        if (TsCaptionButton* old = ButtonOf(HotHitCode)) {
            // The state is reset before the repaint because RepaintButton chooses the picture and
            // the direction of the fade from it.
            old->BtnState = 0;
            if (HotHitCode >= HTUDBTN) FreeHint(this);
            if (Repaint) RepaintButton(HotHitCode);
        }
    }
    // Stored for codes that are no button as well, so leaving the buttons is remembered.
    HotHitCode = HitCode;
    if (TsCaptionButton* btn = ButtonOf(HitCode)) {
        btn->BtnState = 1;
        if (HitCode >= HTUDBTN) ShowHint(this, *titleButtons_->Items(HitCode - HTUDBTN));
        ButtonPressed = false;
        if (Repaint) RepaintButton(HitCode);
    } else {
        ButtonPressed = false;
    }
}

// Marks a button as pressed. If another one was hot, it is put back to rest first, together with
// its hint.
void TsSkinProvider::SetPressedHT(int HitCode) {
    if (HitCode != HotHitCode && HotHitCode != 0) {
        if (TsCaptionButton* old = ButtonOf(HotHitCode)) {
            old->BtnState = 0;
            if (HotHitCode >= HTUDBTN) FreeHint(this);
            RepaintButton(HotHitCode);
        }
    }
    HotHitCode = HitCode;
    TsCaptionButton* btn = ButtonOf(HitCode);
    if (btn == nullptr) return;
    if (HitCode == win::HTMAXBUTTON) {
        // Pressing makes sense if the form can be maximized, or if it is maximized and can be
        // restored.
        const bool ok =
            SysMenu != nullptr && (SysMenu->EnabledMax() ||
                                   (HostForm->WindowState() == fw::wsMaximized && SysMenu->EnabledRestore()));
        if (!ok) {
            // Forgets the button so that a refused press leaves neither a pressed state nor a
            // current button behind.
            HotHitCode = 0;
            return;
        }
        btn->BtnState = 2;
    } else if (HitCode == HTCHILDMAX) {
        if (SysMenu != nullptr && SysMenu->EnabledMax()) btn->BtnState = 2;
    } else {
        btn->BtnState = 2;
    }
    // A hint would cover the button's surroundings during the press, so it goes before the
    // repaint.
    if (HitCode >= HTUDBTN) FreeHint(this);
    ButtonPressed = true;
    RepaintButton(HitCode);
}

// ---- The fade ------------------------------------------------------------------------------------

TmvSBAnimation::TmvSBAnimation(fw::TComponent* AOwner) : fw::TTimer(AOwner) {
    // The timer is idle until StartAnimation or StartSBAnimation turns it on, after the window,
    // the skin data and the button are set.
    SetEnabled(false);
    OnTimer = fw::TNotifyEvent(this, &TmvSBAnimation::OnAnimTimer);
}

// The timer stops first, so that no tick can draw into the window and picture released next.
TmvSBAnimation::~TmvSBAnimation() {
    SetEnabled(false);
    FadeWindow.reset();
    FadeImage.reset();
}

// Opacity gained per frame: 10 steps give 25, one step gives 255. The division rounds down, so 10
// steps reach 250 at most, and OnAnimTimer draws the last frame with 255 itself.
int TmvSBAnimation::Step() const {
    return StepTotal > 0 ? std::max(255 / StepTotal, 0) : 255;
}

// How far the glow reaches beyond the button on the left and top. It is 0 unless glowing is
// allowed, the hot state is shown and the button is minimize, maximize or close.
int TmvSBAnimation::Offset() const {
    TsSkinOptions* m = OptionsOf(OwnerSkinData != nullptr ? OwnerSkinData->GetSkinManager() : nullptr);
    if (m == nullptr || !m->GetAllowGlowing() || TargetState != 1 || m->SkinGlobals() == nullptr) return 0;
    const TsSkinData* g = m->SkinGlobals();
    switch (AnimButton->HitValue) {
        case win::HTMINBUTTON:
            return g->BIConMinGlowMargin;
        case win::HTMAXBUTTON:
            return g->BIConMaxGlowMargin;
        case win::HTCLOSE:
            return g->BIConCloseGlowMargin;
        default:
            return 0;
    }
}

// The glow picture of a button's image: its key with "GLOW" and "0" appended, in GLOBALINFO.
static int GlowMaskOf(TsSkinManager* m, int imageMask) {
    const TsMaskData* md = MaskAt(m, imageMask);
    if (md == nullptr) return -1;
    const std::string key = md->KeyName + "GLOW0";
    return GlobalMask(m, key.c_str());
}

win::RECT TmvSBAnimation::GetFormBounds() const {
    return BoundsAndGlow(nullptr);
}

// Gives the screen rectangle of the fade window: the button's own, or a larger one if a glow
// belongs to it. The optional result passes on the glow index found on the way, so MakeImgIn need
// not look it up again. kGlowNotLooked differs from -1, which means that the search found nothing.
win::RECT TmvSBAnimation::BoundsAndGlow(int* GlowMask) const {
    if (GlowMask != nullptr) *GlowMask = kGlowNotLooked;
    win::RECT wr{};
    win::GetWindowRect(OwnerWnd, &wr);
    const win::RECT& b = AnimButton->BtnRect;
    win::RECT r{wr.left + b.left, wr.top + b.top, wr.left + b.right, wr.top + b.bottom};
    const int g = Offset();
    if (g > 0) {
        // A positive offset implies that OwnerSkinData and its manager exist, since Offset returns
        // 0 without them.
        TsSkinManager* m = OwnerSkinData->GetSkinManager();
        const int glowMask = ButtonGlow(m);
        if (GlowMask != nullptr) *GlowMask = glowMask;
        if (const TsMaskData* glow = MaskAt(m, glowMask)) {
            // The margin moves the corner, the size comes from the glow picture. A button at 100
            // with a margin of 6 and a glow 40 wide gives 94 to 134.
            r.left -= g;
            r.top -= g;
            r.right = r.left + (glow->R.right - glow->R.left);
            r.bottom = r.top + (glow->R.bottom - glow->R.top);
        }
    }
    return r;
}

// The glow picture of the button's image, looked up by name once for each image of each skin.
int TmvSBAnimation::ButtonGlow(TsSkinManager* m) const {
    // The skin version is part of the key because an index found in one skin means nothing in the
    // next.
    const std::uint64_t version = m != nullptr ? LookOf(m)->SkinVersion() : 0;
    const int image = AnimButton->MaskIndex;
    if (glowFound_.manager == m && glowFound_.skinVersion == version && glowFound_.imageMask == image)
        return glowFound_.glowMask;
    const int glow = GlowMaskOf(m, image);
    // Masks only ever come after the known ones until the skin's images are loaded again: one
    // found stays where it is, one missing may still come.
    if (glow >= 0) glowFound_ = FoundGlow{m, version, image, glow};
    return glow;
}

void TmvSBAnimation::MakeImg() {
    int glowMask = kGlowNotLooked;
    const win::RECT r = BoundsAndGlow(&glowMask);
    MakeImgIn(r, glowMask);
}

void TmvSBAnimation::MakeImgIn(const win::RECT& r, int ButtonGlowMask) {
    // While fading out, the picture already made stays, so the hot or pressed image disappears
    // gradually and is not replaced by the resting one.
    if (TargetState == 0 && FadeImage != nullptr) return;
    // Keeps the bitmap at least 1 by 1, even when the button's rectangle is empty.
    const int w = std::max<int>(1, r.right - r.left), h = std::max<int>(1, r.bottom - r.top);
    if (FadeImage == nullptr) {
        FadeImage = CreateBmp32(w, h);
        // made_ recognises the bitmap by its address, and a new one may get the address of an old
        // one. Resetting it forces a fresh drawing.
        made_.reset();
    }
    TsSkinManager* m = OwnerSkinData != nullptr ? OwnerSkinData->GetSkinManager() : nullptr;
    TsSkinOptions* options = OptionsOf(m);
    int mask = AnimButton->MaskIndex;
    // A minimized window shows the restore picture on its minimize button, just as
    // PaintBorderIcons draws it.
    if (AnimButton->HitValue == win::HTMINBUTTON && OwnerWnd != nullptr && win::IsIconic(OwnerWnd))
        mask = GlobalMask(m, "BICONNORM");
    const bool glowWanted =
        m != nullptr && options->GetAllowGlowing() && TargetState == 1 &&
        (AnimButton->HitValue == win::HTMINBUTTON || AnimButton->HitValue == win::HTMAXBUTTON ||
         AnimButton->HitValue == win::HTCLOSE);
    // The caller's index belongs to the button's own picture, so it is not used when the restore
    // picture has taken its place.
    const bool glowKnown = ButtonGlowMask != kGlowNotLooked && mask == AnimButton->MaskIndex;
    const TsMaskData* glow =
        glowWanted ? MaskAt(m, glowKnown ? ButtonGlowMask : GlowMaskOf(m, mask)) : nullptr;
    const bool glowShown = glow != nullptr && glow->Bmp != nullptr;
    // A glow as large as the picture replaces every pixel of it: nothing to clear first.
    const bool glowCovers = glowShown && glow->Bmp->PixelFormat() == fw::pf32bit && glow->Bmp->Width() >= w &&
                            glow->Bmp->Height() >= h && FadeImage->Width() == w && FadeImage->Height() == h;
    // The skin's pictures hold straight alpha; the fade window is given premultiplied pixels.
    auto copyGlow = [&] {
        win::BitBlt(FadeImage->Canvas()->Handle(), 0, 0, w, h, glow->Bmp->Canvas()->Handle(), 0, 0,
                    win::SRCCOPY);
        PremultiplyAlpha(FadeImage.get());
    };
    if (glowCovers) {
        MadeFrom from{FadeImage.get(), glow->Bmp, options->SkinVersion(), w, h};
        // Between the frames of one fade just the opacity changes. With the same bitmap, glow,
        // skin version and size the pixels are already right and the copying is spared.
        if (made_ == from) return;
        copyGlow();
        made_ = std::move(from);
        return;
    }
    // The paths below redraw the picture at each call, so an earlier record of its content no
    // longer holds.
    made_.reset();
    // Clears colour and alpha, so whatever the picture does not cover stays fully transparent.
    FillRect32(FadeImage.get(), win::RECT{0, 0, w, h}, 0);
    FillAlphaRect(FadeImage.get(), win::RECT{0, 0, w, h}, 0, false);
    if (glowShown) {
        copyGlow();
        return;
    }
    const TsMaskData* md = MaskAt(m, mask);
    // Without a glow the fade shows the button itself in its current state, in mode 1.
    if (md != nullptr)
        DrawSkinGlyph(FadeImage.get(), win::POINT{0, 0}, AnimButton->BtnState, 1, *md,
                      MakeCacheInfo(FadeImage.get()));
    PremultiplyAlpha(FadeImage.get());
}

// Creates the borderless window once and keeps it for later frames and fades. It has no owner
// component; FadeWindow holds it.
void TmvSBAnimation::MakeForm() {
    if (FadeWindow != nullptr) return;
    FadeWindow = std::make_unique<fw::TForm>(nullptr);
    FadeWindow->SetTag(-98);
    FadeWindow->SetBorderStyle(fw::bsNone);
}

// Draws one frame: brings the picture up to date, places the window over the button and hands both
// to the system with the given opacity.
void TmvSBAnimation::UpdateForm(int Alpha) {
    // The window's place and the picture's size come from the same bounds.
    int glowMask = kGlowNotLooked;
    const win::RECT r = BoundsAndGlow(&glowMask);
    MakeImgIn(r, glowMask);
    MakeForm();
    LastAlpha = Alpha;
    if (FadeImage == nullptr || FadeWindow == nullptr) return;
    const int w = FadeImage->Width(), h = FadeImage->Height();
    FadeWindow->SetBounds(r.left, r.top, w, h);
    const win::HWND fw_ = FadeWindow->Handle();
    // Layered allows per-pixel transparency, transparent lets the mouse through to the button
    // below, and no-activate keeps the focus on the form.
    constexpr auto kLayeredStyle =
        static_cast<win::LONG>(win::WS_EX_NOACTIVATE | win::WS_EX_LAYERED | win::WS_EX_TRANSPARENT);
    const win::LONG exStyle = win::GetWindowLong(fw_, win::GWL_EXSTYLE);
    // The styles are written just when one is missing, so later frames leave the window's style
    // alone.
    if ((exStyle & kLayeredStyle) != kLayeredStyle)
        win::SetWindowLong(fw_, win::GWL_EXSTYLE, exStyle | kLayeredStyle);
    win::POINT pos{r.left, r.top}, src{0, 0};
    win::SIZE size{w, h};
    // The constant alpha is multiplied with the alpha of each pixel. This fades the whole picture
    // evenly while its transparent parts stay transparent.
    win::BLENDFUNCTION blend{win::AC_SRC_OVER, 0, static_cast<win::BYTE>(std::clamp(Alpha, 0, 255)),
                             win::AC_SRC_ALPHA};
    // With ULW_ALPHA the blend function decides the result, and the colour key argument takes no
    // part.
    win::UpdateLayeredWindow(fw_, nullptr, &pos, &size, FadeImage->Canvas()->Handle(), &src, 0x1FFFFFFF,
                             &blend, win::ULW_ALPHA);
    // Shown once; later frames only give it new pixels.
    if (!win::IsWindowVisible(fw_)) win::ShowWindow(fw_, win::SW_SHOWNOACTIVATE);
}

// Begins a fade towards AState and shows its first frame at once; the timer supplies the rest. A
// call for the state already aimed at is ignored, so it does not restart a running fade.
void TmvSBAnimation::StartAnimation(int AState, bool AUp) {
    if (AState == TargetState) return;
    TargetState = AState;
    if (AState != 0) {
        // The pressed picture must not reuse the hot one, whose size may include a glow. Dropping
        // window and picture makes UpdateForm build both anew.
        if (AState == 2) {
            FadeWindow.reset();
            FadeImage.reset();
        }
        StepNow = 1;
        FadingIn = AUp;
        UpdateForm(std::min(StepTotal > 0 ? Step() : 255, 255));
        ++StepNow;
    } else {
        FadingIn = false;
        // The count goes down from where it stood, so a fade broken off halfway does not start
        // again from full opacity.
        --StepNow;
        UpdateForm(StepTotal > 0 ? std::min(Step(), 255) : 0);
    }
    // A fade without steps shows its final picture at once.
    if (StepTotal <= 0) {
        StepNow = FadingIn ? StepTotal : 0;
        if (FadingIn) StepTotal = -1;
        return;
    }
    // A fade of one step is complete with the frame just drawn, since Step gives 255 for it, and
    // needs no timer.
    if (StepTotal > 1) SetEnabled(true);
}

void TmvSBAnimation::OnAnimTimer(fw::TObject*) {
    if (!Enabled()) return;
    if (FadingIn) {
        // With 10 steps the frames run 25, 50 and so on up to 225, and at StepNow 10 this branch
        // draws the last one with 255.
        if (StepNow >= StepTotal) {
            CheckMouseLeave();
            // The value -1 marks the finished fade, so the full picture is drawn once. The timer
            // goes on running, and the following ticks just check whether the mouse has left.
            if (StepTotal != -1) {
                StepTotal = -1;
                UpdateForm(255);
            }
        } else {
            UpdateForm(std::max(std::min(Step() * StepNow, 255), 0));
            ++StepNow;
        }
    } else {
        if (StepNow <= 0) {
            // Sets a target that matches none of the states 0, 1 and 2, so the next StartAnimation
            // is not taken for a repetition.
            TargetState = -1;
            SetEnabled(false);
            // The window is hidden, not destroyed: the button's next fade shows it again, with its
            // picture, instead of making a window (and its window on the server) anew each hover.
            if (FadeWindow != nullptr && FadeWindow->HandleAllocated())
                win::ShowWindow(FadeWindow->Handle(), win::SW_HIDE);
        } else {
            // Counting down gives falling opacity: with 10 steps, StepNow 4 gives 25 * 4 = 100.
            UpdateForm(std::max(std::min(Step() * StepNow, 255), 0));
            --StepNow;
        }
    }
}

// Polls the cursor while the button is shown as hot or pressed and reports a leave to the window
// itself. The rectangle counts from the window's corner, so the cursor is converted first.
void TmvSBAnimation::CheckMouseLeave() {
    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    win::RECT wr{};
    win::GetWindowRect(OwnerWnd, &wr);
    const win::POINT p{cursor.x - wr.left, cursor.y - wr.top};
    if (!win::PtInRect(&AnimButton->BtnRect, p)) {
        // The timer stops before the message goes out. This prevents a second report, and a
        // fade-out started while the message is handled keeps its timer running.
        SetEnabled(false);
        win::SendMessage(OwnerWnd, win::WM_MOUSELEAVE, 0, 0);
    }
}

// Changes just the direction and wakes the timer; the state argument is not used.
void TmvSBAnimation::ChangeState(int, bool AUp) {
    FadingIn = AUp;
    SetEnabled(true);
}

// Takes window, skin data and border from the provider and passes them on. A button that already
// has a fade object needs no window here, since the object kept its own.
void StartSBAnimation(TsCaptionButton* Btn, int State, int Iterations, bool Up, TsSkinProvider* Provider) {
    if (Btn == nullptr) return;
    if (Btn->FadeTimer == nullptr &&
        (Provider == nullptr || Provider->Form() == nullptr || !Provider->Form()->HandleAllocated()))
        return;
    StartSBAnimation(Btn, State, Iterations, Up,
                     Provider != nullptr && Provider->Form() != nullptr && Provider->Form()->HandleAllocated()
                         ? Provider->Form()->Handle()
                         : nullptr,
                     Provider != nullptr ? Provider->SkinData() : nullptr,
                     Provider != nullptr ? Provider->ExBorder.get() : nullptr, Provider);
}

void StartSBAnimation(TsCaptionButton* Btn, int State, int Iterations, bool Up, win::HWND OwnerWnd,
                      TsCommonData* SkinData, TmvBorderForm* Border, TsSkinProvider* Provider) {
    if (Btn == nullptr) return;
    // An existing animation is redirected and not replaced, so its window and its progress carry
    // over to the new direction.
    if (auto* a = dynamic_cast<TmvSBAnimation*>(Btn->FadeTimer.get())) {
        // A fade-out keeps the old target, so the bounds still allow for the glow while it
        // disappears.
        if (Up) a->TargetState = State;
        a->StepTotal = Iterations;
        a->FadingIn = Up;
        a->SetEnabled(true);
        if (State == 2) {
            // Starting at the last step makes the next tick take the final branch of OnAnimTimer,
            // which shows the pressed picture at full opacity without a fade.
            a->StepNow = Iterations;
            a->FadeWindow.reset();
            a->FadeImage.reset();
            a->MakeImg();
            a->MakeForm();
        }
        return;
    }
    // A new animation cannot do without these two: the window gives the screen position and the
    // skin data gives the pictures.
    if (OwnerWnd == nullptr || SkinData == nullptr) return;
    auto anim = std::make_unique<TmvSBAnimation>(nullptr);
    anim->OwnerProvider = Provider;
    anim->OwnerBorder = Border;
    anim->OwnerWnd = OwnerWnd;
    anim->OwnerSkinData = SkinData;
    anim->SetEnabled(false);
    anim->AnimButton = Btn;
    anim->StepTotal = Iterations;
    // At 12 milliseconds a tick, a fade of 10 steps lasts roughly 120 milliseconds.
    anim->SetInterval(12);
    // The raw pointer is taken before the move, which leaves anim empty. The button owns the
    // animation from then on.
    TmvSBAnimation* a = anim.get();
    Btn->FadeTimer = std::move(anim);
    a->StartAnimation(State, true);
}

}  // namespace skin

namespace skin {

// ---- User title buttons ----

TsTitleButton::TsTitleButton(fw::TCollection* Collection)
    : fw::TCollectionItem(Collection), Name("TsTitleButton"), Glyph(std::make_unique<fw::TBitmap>()) {}

// The animation points back to CaptionBtn, so it has to go while that member still exists.
TsTitleButton::~TsTitleButton() {
    CaptionBtn.FadeTimer.reset();
}

// A source of another type is left to the base class. The fields are written directly and not
// through their setters, so the caption is repainted once at the end and not after each field.
void TsTitleButton::Assign(fw::TPersistent* Source) {
    auto* src = dynamic_cast<TsTitleButton*>(Source);
    if (src == nullptr) {
        fw::TCollectionItem::Assign(Source);
        return;
    }
    Enabled = src->Enabled;
    Glyph->Assign(src->Glyph.get());
    Hint = src->Hint;
    Name = src->Name;
    UseSkinData = src->UseSkinData;
    OnMouseDown = src->OnMouseDown;
    OnMouseUp = src->OnMouseUp;
    Repaint();
}

// Null for an item that is not in a TsTitleButtons collection; Repaint and SetUseSkinData check
// for that.
TsSkinProvider* TsTitleButton::Provider() const {
    auto* owner = dynamic_cast<TsTitleButtons*>(Collection());
    return owner != nullptr ? owner->Owner() : nullptr;
}

// Does nothing while the provider is loading or the form has no window. An invisible form just has
// its background marked as stale, so the change appears at its next painting; a visible one is
// painted at once.
void TsTitleButton::Repaint() const {
    TsSkinProvider* p = Provider();
    if (p == nullptr || p->HasState(fw::csLoading) || p->Form() == nullptr || !p->Form()->HandleAllocated())
        return;
    p->SkinData()->BackgroundStale = true;
    if (p->Form()->Visible()) win::SendMessage(p->Form()->Handle(), win::WM_NCPAINT, 0, 0);
}

void TsTitleButton::SetVisible(bool Value) {
    if (Visible == Value) return;
    Visible = Value;
    Repaint();
}

void TsTitleButton::SetEnabled(bool Value) {
    if (Enabled == Value) return;
    Enabled = Value;
    Repaint();
}

void TsTitleButton::SetUseSkinData(bool Value) {
    if (UseSkinData == Value) return;
    UseSkinData = Value;
    if (TsSkinProvider* p = Provider(); p != nullptr && p->SkinData() != nullptr) {
        TsSkinArrays* m = SkinOf(p->SkinData()->GetSkinManager());
        // The index is brought up to date here because RepaintButton draws from it before
        // PaintBorderIcons assigns it again.
        if (m != nullptr) CaptionBtn.MaskIndex = Value ? m->GetMaskIndex("GLOBALINFO", "TITLEBUTTON") : -1;
    }
    Repaint();
}

// The name is not part of the picture, so no repaint follows.
void TsTitleButton::SetName(const std::string& Value) {
    if (Name != Value) Name = Value;
}

// The content is copied into the button's own bitmap, and the caller keeps Value.
void TsTitleButton::SetGlyph(fw::TBitmap* Value) {
    Glyph->Assign(Value);
    // The next fade shows the new picture.
    CaptionBtn.FadeTimer.reset();
    Repaint();
}

// The first argument is ignored. The event gets the button itself as its sender and is skipped
// when no handler is set.
void TsTitleButton::MouseDown(int, fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TsTitleButton::MouseUp(int, fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

// Enabled, Glyph, UseSkinData and Visible are published with their setters, so a change by name
// repaints the caption as well. While the provider is loading, Repaint holds back.
void TsTitleButton::Publish(fw::TPublisher<TsTitleButton>& p) {
    p.Bool("Enabled", &TsTitleButton::Enabled, &TsTitleButton::SetEnabled).SetDefault(1);
    p.Object<fw::TBitmap>("Glyph", &TsTitleButton::GetGlyph, &TsTitleButton::SetGlyph);
    p.Str("Hint", &TsTitleButton::Hint, &TsTitleButton::SetHint);
    p.Str("Name", &TsTitleButton::Name, &TsTitleButton::SetName);
    p.Bool("UseSkinData", &TsTitleButton::UseSkinData, &TsTitleButton::SetUseSkinData).SetDefault(1);
    p.Bool("Visible", &TsTitleButton::Visible, &TsTitleButton::SetVisible).SetDefault(1);
    p.Event<void(fw::TObject*, fw::TMouseButton, fw::TShiftState, int, int)>(
        "OnMouseDown", &TsTitleButton::OnMouseDown, &TsTitleButton::OnMouseDown);
    p.Event<void(fw::TObject*, fw::TMouseButton, fw::TShiftState, int, int)>(
        "OnMouseUp", &TsTitleButton::OnMouseUp, &TsTitleButton::OnMouseUp);
}

// The factory lets the collection create its own items. The owner is just kept as a pointer,
// through which the buttons find their provider.
TsTitleButtons::TsTitleButtons(TsSkinProvider* Owner)
    : fw::TCollection(TsTitleButton::StaticClass(), fw::TCollection::FactoryOf<TsTitleButton>()),
      owner_(Owner) {}

// The items go while owner_ is still set, since Provider reads it through the collection.
TsTitleButtons::~TsTitleButtons() {
    Clear();
    owner_ = nullptr;
}

fw::TPersistent* TsTitleButtons::GetOwner() {
    return owner_;
}

// ---- Added title and title icon ----

namespace {

// Like the repaint of a title button, but it also drops both stored text glows, which were made
// for the old text or font and would otherwise be shown again.
void RepaintCaption(TsSkinProvider* p) {
    if (p == nullptr || p->HasState(fw::csLoading) || p->Form() == nullptr || !p->Form()->HandleAllocated())
        return;
    p->SkinData()->BackgroundStale = true;
    p->ActiveTextGlow.reset();
    p->InactiveTextGlow.reset();
    if (p->Form()->Visible()) win::SendMessage(p->Form()->Handle(), win::WM_NCPAINT, 0, 0);
}

}  // namespace

void TmvAddedTitle::SetText(const std::string& Value) {
    // An unchanged text returns early and so spares the rebuilding of the caption and its glows.
    if (Text == Value) return;
    Text = Value;
    RepaintCaption(owner_);
}

void TmvAddedTitle::SetShowMainCaption(bool Value) {
    if (ShowMainCaption == Value) return;
    ShowMainCaption = Value;
    RepaintCaption(owner_);
}

void TmvAddedTitle::SetFont(fw::TFont* Value) {
    // Copies the settings into the title's own font. There is no test for equality, so each call
    // repaints.
    Font->Assign(Value);
    RepaintCaption(owner_);
}

void TmvAddedTitle::Publish(fw::TPublisher<TmvAddedTitle>& p) {
    p.Object<fw::TFont>("Font", &TmvAddedTitle::GetFont, &TmvAddedTitle::SetFont);
    p.Str("Text", &TmvAddedTitle::Text, &TmvAddedTitle::SetText);
    p.Bool("ShowMainCaption", &TmvAddedTitle::ShowMainCaption, &TmvAddedTitle::SetShowMainCaption)
        .SetDefault(1);
}

// Height and Width are bound straight to their fields, so setting them runs no setter, whereas
// Glyph goes through SetGlyph.
void TsTitleIcon::Publish(fw::TPublisher<TsTitleIcon>& p) {
    p.Object<fw::TBitmap>("Glyph", &TsTitleIcon::GetGlyph, &TsTitleIcon::SetGlyph);
    p.Int("Height", &TsTitleIcon::Height, &TsTitleIcon::Height).SetDefault(0);
    p.Int("Width", &TsTitleIcon::Width, &TsTitleIcon::Width).SetDefault(0);
}

}  // namespace skin
