// The non-client hit test of a skinned form: the code of a point from the skinned geometry (title
// buttons, sizing edges, caption and icon, menu line with the buttons of a maximized MDI child,
// size grip).
#include "framework/vcl/forms.h"
#include "platform/win/winuser.h"
#include "skin/core/skin_arrays.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/sb_utils.h"
#include "skin/forms/skin_provider.h"
#include "skin/forms/system_menu.h"

namespace skin {

namespace ht {
// The codes are int so that they combine in one conditional expression with the running code of
// HTProcess, which also holds sums such as HTUDBTN + index.
constexpr int CLIENT = static_cast<int>(win::HTCLIENT);
constexpr int CAPTION = static_cast<int>(win::HTCAPTION);
constexpr int SYSMENU = static_cast<int>(win::HTSYSMENU);
constexpr int MENU = static_cast<int>(win::HTMENU);
constexpr int MINBUTTON = static_cast<int>(win::HTMINBUTTON);
constexpr int MAXBUTTON = static_cast<int>(win::HTMAXBUTTON);
constexpr int LEFT = static_cast<int>(win::HTLEFT);
constexpr int RIGHT = static_cast<int>(win::HTRIGHT);
constexpr int TOP = static_cast<int>(win::HTTOP);
constexpr int TOPLEFT = static_cast<int>(win::HTTOPLEFT);
constexpr int TOPRIGHT = static_cast<int>(win::HTTOPRIGHT);
constexpr int BOTTOM = static_cast<int>(win::HTBOTTOM);
constexpr int BOTTOMLEFT = static_cast<int>(win::HTBOTTOMLEFT);
constexpr int BOTTOMRIGHT = static_cast<int>(win::HTBOTTOMRIGHT);
constexpr int CLOSE = static_cast<int>(win::HTCLOSE);
constexpr int HELP = static_cast<int>(win::HTHELP);
}  // namespace ht

namespace {

// Right and bottom edges lie outside, so two adjoining rectangles never both claim a point and an
// empty rectangle claims none.
bool HitInRect(const win::RECT& r, win::POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

// Gives the 1-based position of the button under P, or 0. The order is close, maximize, minimize,
// help, then the form's own title buttons; standard buttons that are not shown take no position.
// HTProcess decodes the number with the same count, so the two must change together. With close,
// maximize and minimize shown and no help, the second own button is 5, and HTProcess gets index 5
// - 3 - 1 = 1.
int TsSkinProvider::TitleButtonAt(win::POINT P) const {
    if (ExBorder != nullptr) return 0;
    // A point in no button's rectangle hits none, whichever are shown: the rectangles are asked
    // first, the form's buttons and states only for a point in one of them.
    bool inAny = HitInRect(CloseButton.BtnRect, P) || HitInRect(MaxButton.BtnRect, P) ||
                 HitInRect(MinButton.BtnRect, P) || HitInRect(HelpButton.BtnRect, P);
    for (int i = 0; !inAny && i < titleButtons_->Count(); ++i)
        inAny = HitInRect(titleButtons_->Items(i)->CaptionBtn.BtnRect, P);
    if (!inAny) return 0;
    int n = 0;
    int result = 0;
    // Without a visible close button no standard button is counted, and the form's own buttons
    // start at 1.
    if (SysMenu != nullptr && SysMenu->VisibleClose()) {
        n = 1;
        if (HitInRect(CloseButton.BtnRect, P)) {
            result = 1;
        } else {
            if (SysMenu->VisibleMax()) {
                ++n;
                if (HitInRect(MaxButton.BtnRect, P)) return n;
            }
            if (SysMenu->VisibleMin()) {
                ++n;
                if (HitInRect(MinButton.BtnRect, P)) result = n;
            }
            if (result != 0) return result;
            if ((HostForm->BorderIcons() & fw::BorderIconBit(fw::biHelp)) != 0) {
                ++n;
                if (HitInRect(HelpButton.BtnRect, P)) return n;
            }
        }
    }
    if (result != 0) return result;
    for (int i = 0; i < titleButtons_->Count(); ++i) {
        // Hidden buttons are counted too, so that the position less the standard buttons stays the
        // index in the list.
        ++n;
        const TsTitleButton* b = titleButtons_->Items(i);
        if (b->Visible && HitInRect(b->CaptionBtn.BtnRect, P)) return n;
    }
    return result;
}

// The corner starts at the right end of the horizontal bar and spans to the right edge of the
// vertical one, at the horizontal bar's height. Subtracting the window's corner gives window
// coordinates, as P has them: with the window at x 100, a horizontal bar ending at 480 and a
// vertical one ending at 497, the corner runs from 380 to 397.
bool TsSkinProvider::InScrollBarsCorner(win::POINT P) const {
    if (ScrollBarWidth() == 0 || ScrollBarHeight() == 0) return false;
    const win::HWND wnd = HostForm->Handle();
    win::RECT wr{}, h{}, v{};
    win::GetWindowRect(wnd, &wr);
    MV_GetHScrollRect(ScrollHandler.get(), wnd, h);
    MV_GetVScrollRect(ScrollHandler.get(), wnd, v);
    const win::RECT corner{h.right - wr.left, h.top - wr.top, v.right - wr.left, h.bottom - wr.top};
    return HitInRect(corner, P);
}

// The areas are asked in a fixed order and the first that claims the point answers: title buttons,
// sizing edges, caption band, menu line, grip. CLIENT in code means that nothing has claimed it
// yet.
int TsSkinProvider::HTProcess(fw::TMessage& Message) {
    // The halves are read as signed 16-bit numbers, for screens left of or above the primary one
    // have negative coordinates: 0xFFF6 is -10, not 65526.
    const int sx = static_cast<short>(win::LOWORD(static_cast<win::DWORD>(Message.LParam)));
    const int sy = static_cast<short>(win::HIWORD(static_cast<win::DWORD>(Message.LParam)));
    win::POINT p = CursorToPoint(sx, sy);
    const win::HWND wnd = HostForm->Handle();
    const bool help = (HostForm->BorderIcons() & fw::BorderIconBit(fw::biHelp)) != 0;
    int code = ht::CLIENT;

    // Title buttons.
    if (const int pos = TitleButtonAt(p); pos > 0) {
        const bool vClose = SysMenu != nullptr && SysMenu->VisibleClose();
        const bool vMax = vClose && SysMenu->VisibleMax();
        const bool vMin = vClose && SysMenu->VisibleMin();
        const bool iconic = Iconic();
        int c = 0;
        // The number of standard buttons shown; a larger position belongs to one of the form's own
        // buttons.
        if (vClose) c = 1 + (vMax ? 1 : 0) + (vMin || iconic ? 1 : 0) + (help ? 1 : 0);
        if (pos > c) {
            if (c + titleButtons_->Count() >= pos) {
                const int index = pos - c - 1;
                // A disabled button leaves CLIENT in code, so the point goes on to the tests below
                // and can still become an edge or the caption.
                if (titleButtons_->Items(index)->Enabled) code = HTUDBTN + index;
            }
        } else if (pos == 1) {
            if (vClose) code = ht::CLOSE;
        } else if (pos == 2) {
            if (vMax) {
                // A disabled maximize button answers as caption. Being able to restore also
                // enables it, except while the form is iconic.
                code = SysMenu->EnabledMax() || (SysMenu->EnabledRestore() && !iconic) ? ht::MAXBUTTON
                                                                                       : ht::CAPTION;
            } else if (vMin || iconic) {
                code = SysMenu->EnabledMin() ? ht::MINBUTTON : ht::CAPTION;
            } else if (help) {
                code = ht::HELP;
            }
        } else if (pos == 3) {
            if (vMin || iconic)
                code = iconic || SysMenu->EnabledMin() ? ht::MINBUTTON : ht::CAPTION;
            else if (help)
                code = ht::HELP;
        } else if (pos == 4) {
            // Position 4 gets here only when c is 4, that is with all four standard buttons shown,
            // so it is the help button.
            if (help && vMax) code = ht::HELP;
        }
        if (code != ht::CLIENT) {
            SetHotHT(code, true);
            return code;
        }
    }

    // Sizing edges and corners: only with a sizing frame, never maximized, not with extended borders.
    if (!Zoomed() && HasSizingFrame(wnd) && ExBorder == nullptr) {
        const int w = SysBorderWidth(wnd, ExBorder.get(), true);
        const int formWidth = HostForm->Width();
        const int formHeight = HostForm->Height();
        // The vertical edge is found first and the horizontal test then turns it into a corner.
        // With w 8 and a form of 400 x 300, the point (395, 296) is first BOTTOM, as 296 > 292,
        // then BOTTOMRIGHT, as 395 > 392.
        if (p.y < SysBorderHeight(wnd, ExBorder.get(), false)) code = ht::TOP;
        if (p.y > formHeight - w) code = ht::BOTTOM;
        if (p.x < w) {
            code = code == ht::TOP ? ht::TOPLEFT : code == ht::BOTTOM ? ht::BOTTOMLEFT : ht::LEFT;
        } else if (p.x > formWidth - w) {
            code = code == ht::TOP ? ht::TOPRIGHT : code == ht::BOTTOM ? ht::BOTTOMRIGHT : ht::RIGHT;
        }
        if (code != ht::CLIENT) {
            SetHotHT(-1, true);
            return code;
        }
    }

    // Caption band.
    const int bhFalse = SysBorderHeight(wnd, ExBorder.get(), false);
    const int t = SysCaptHeight(HostForm) + SysBorderHeight(wnd, ExBorder.get(), true);
    if (p.y >= 0 && p.y <= t) {
        // The band reaches down to t, which is reckoned with the other border height. A point in
        // it that is already below the caption belongs to the menu line, so this comes before the
        // icon and the caption.
        if (p.y >= bhFalse + SysCaptHeight(HostForm) && p.y <= bhFalse + CaptionHeight(false) + MenuHeight())
            return ht::MENU;
        if (HitInRect(IconRect(), p)) return ht::SYSMENU;
        return ht::CAPTION;
    }

    // Menu line.
    const int m = t + GetLinesCount() * MenuHeight();
    if (p.y <= m) {
        if (MDIButtonsNeeded()) {
            const win::RECT sh = ShadowSize();
            // The buttons of the MDI child are compared in the coordinates of the frame image,
            // shadow included. Moving p itself does no harm, as this branch always returns.
            p.x += sh.left + DiffBorder(ExBorder.get());
            p.y += sh.top + DiffTitle(ExBorder.get());
            if (HitInRect(MDICloseButton.BtnRect, p))
                code = HTCHILDCLOSE;
            else if (HitInRect(MDIMaxButton.BtnRect, p))
                code = HTCHILDMAX;
            else if (HitInRect(MDIMinButton.BtnRect, p))
                code = HTCHILDMIN;
            else
                code = ht::MENU;
            SetHotHT(code, true);
            return code;
        }
        return ht::MENU;
    }

    // Size grip, also in the square where the form's two skinned scroll bars meet.
    if (IsGripVisible(this) || InScrollBarsCorner(p)) {
        TsSkinArrays* manager = SkinOf(Manager());
        const int gripMask = manager != nullptr ? manager->GetMaskIndex("GLOBALINFO", "GRIPIMAGE") : -1;
        if (manager != nullptr && manager->IsValidImgIndex(gripMask)) {
            const win::POINT g = RBGripPoint(gripMask);
            // With extended borders the grip's corner is moved back by the shadow and the border
            // differences before it is compared with p. In both cases everything right of and
            // below that corner counts as grip.
            if (ExBorder != nullptr) {
                const win::RECT sh = ShadowSize();
                if (p.y > g.y - DiffTitle(ExBorder.get()) - sh.top &&
                    p.x > g.x - DiffBorder(ExBorder.get()) - sh.left)
                    code = ht::BOTTOMRIGHT;
            } else if (p.y > g.y && p.x > g.x) {
                code = ht::BOTTOMRIGHT;
            }
        }
        // Here 0 stands for a point outside the grip, while the edges above pass -1.
        SetHotHT(code != ht::CLIENT ? code : 0, true);
    }
    return code;
}

}  // namespace skin
