/*
 * Draws native tab controls and their pages from skin sections. TmvTabControlWnd reads the
 * control's styles, tab count and display area into a TsTabStrip, whose arithmetic yields the
 * strip, page and tab rectangles. Its paint puts the inactive tabs and then the page frame into
 * the skin data's cache, copies the cache to the window with the active tab's place left out, and
 * draws that tab last. Page windows get their own handlers, kept in one list shared between page
 * controls, and show the parent's picture shifted by their origin. InitCtrlData must refresh the
 * geometry before a strip is read.
 */
#include "skin/windows/tab_wnd.h"

#include <algorithm>
#include <memory>

#include "framework/graphics/graphics.h"
#include "framework/vcl/imglist.h"
#include "platform/controls/imagelist.h"
#include "platform/controls/tabctrl.h"
#include "platform/controls/updown.h"
#include "skin/core/common_data.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/text_paint.h"
#include "skin/windows/spin_wnd.h"

namespace skin {

// Null until AddPageHandler stores the first handler. The list owns its handlers: a page control
// takes its own pages out and destroys them in RestoreStdParams, and FreePageWndList destroys
// whatever is left.
std::vector<TmvPageWnd*>* PageWndList = nullptr;

// The global is cleared before the handlers are destroyed, so code reached from their destruction
// finds no list instead of one that is being walked.
void FreePageWndList() {
    if (PageWndList == nullptr) return;
    std::unique_ptr<std::vector<TmvPageWnd*>> list(PageWndList);
    PageWndList = nullptr;
    for (TmvPageWnd* h : *list) TmvMainWnd::DestroyHandler(h);
}

namespace {

// A null handler is ignored, which lets InitPages pass the result of Create on without testing it.
void AddPageHandler(TmvPageWnd* h) {
    if (h == nullptr) return;
    if (PageWndList == nullptr) PageWndList = new std::vector<TmvPageWnd*>();
    PageWndList->push_back(h);
}

}  // namespace

// ---- Skinned tab geometry --------------------------------------------------------------------------

win::RECT TsTabStrip::SkinTabRect(const win::RECT& N, bool Active) const {
    // Buttons keep their native rectangle. So does an empty one: NativeTabRect answers a failure
    // with zeros, and growing those by 2 on each side would give a 4 by 4 tab that does not exist.
    if (Kind != tkTabs || N.right <= N.left || N.bottom <= N.top) return N;
    switch (Side) {
        case tsdBottom:
            return Active ? win::RECT{N.left - 2, N.top - 3, N.right + 2, N.bottom + 1}
                          : win::RECT{N.left, N.top - 2, N.right - 1, N.bottom};
        case tsdLeft:
            return Active ? win::RECT{N.left - 1, N.top - 2, N.right + 3, N.bottom + 1}
                          : win::RECT{N.left, N.top - 1, N.right + 3, N.bottom};
        case tsdRight:
            return Active ? win::RECT{N.left - 3, N.top - 2, N.right + 1, N.bottom + 2}
                          : win::RECT{N.left - 2, N.top - 1, N.right - 1, N.bottom};
        default:
            // With tabs at the top a native {2, 2, 62, 22} becomes {0, 0, 64, 24} when active, so
            // it overlaps its neighbours. Inactive it becomes {2, 2, 61, 26}: one pixel narrower,
            // and four lower to reach the page, where PaintSkinTab cuts it off.
            return Active ? win::RECT{N.left - 2, N.top - 2, N.right + 2, N.bottom + 2}
                          : win::RECT{N.left, N.top, N.right - 1, N.bottom + 4};
    }
}

// The band of the window that holds the tabs. On each side it ends at the very coordinate where
// PageRect begins, so the two split the window without gap or overlap; an offset changed here must
// be changed there too. Without tabs both return the whole window.
win::RECT TsTabStrip::TabsRect() const {
    win::RECT r{0, 0, Width, Height};
    if (TabCount == 0) return r;
    switch (Side) {
        case tsdBottom:
            r.top = Display.bottom + 1;
            break;
        case tsdLeft:
            r.right = Display.left - 1;
            break;
        case tsdRight:
            r.left = Display.right + 1;
            break;
        default:
            r.bottom = Display.top - 4;
            break;
    }
    return r;
}

// The page with its frame, a little larger than the display area. With tabs at the top and
// Display.top at 26 the page starts at 22, which is also the bottom of TabsRect.
win::RECT TsTabStrip::PageRect() const {
    win::RECT r{0, 0, Width, Height};
    if (TabCount == 0) return r;
    switch (Side) {
        case tsdBottom:
            r.bottom = Display.bottom + 1;
            break;
        case tsdLeft:
            r.left = Display.left - 1;
            break;
        case tsdRight:
            r.right = Display.right + 1;
            break;
        default:
            r.top = Display.top - 4;
            break;
    }
    return r;
}

// Works out a tab's row from its position alone. Row 1 lies at the outer edge of the window and
// the highest row next to the page, whichever side the tabs are on; DrawSkinTabs relies on this
// for its painting order.
int TsTabStrip::TabRow(const win::RECT& N) const {
    if (RowCount < 2) return 1;
    const int w = N.right - N.left, h = N.bottom - N.top;
    const win::RECT S = TabsRect();
    switch (Side) {
        case tsdBottom:
            // Rows are counted from the page outward and then reversed. With two rows 20 high and
            // the strip starting at 100, a tab ending at 122 gives (22 + 10) / 20 = 1 and so row
            // 2, while one ending at 142 gives 2 and so row 1.
            return h <= 0 ? 1 : RowCount - (N.bottom - S.top + h / 2) / h + 1;
        case tsdLeft:
            return w <= 0 ? 1 : (w / 2 + N.right) / w;
        case tsdRight:
            return w <= 0 ? 1 : RowCount - (N.right - S.left + w / 2) / w + 1;
        default:
            // Adding half the height rounds to the nearest row, so the small margin above the tabs
            // does no harm: with tabs 20 high a bottom of 22 gives 32 / 20 = 1 and a bottom of 42
            // gives 52 / 20 = 2.
            return h <= 0 ? 1 : (h / 2 + N.bottom) / h;
    }
}

int TabSideOfWindow(win::HWND Wnd) {
    const auto style = static_cast<win::DWORD>(win::GetWindowLong(Wnd, win::GWL_STYLE));
    // The vertical style has to be tested first, because TCS_RIGHT and TCS_BOTTOM are the same bit
    // and only TCS_VERTICAL tells which of the two is meant.
    if ((style & win::TCS_VERTICAL) != 0) return (style & win::TCS_RIGHT) != 0 ? tsdRight : tsdLeft;
    return (style & win::TCS_BOTTOM) != 0 ? tsdBottom : tsdTop;
}

int TabKindOfWindow(win::HWND Wnd) {
    const auto style = static_cast<win::DWORD>(win::GetWindowLong(Wnd, win::GWL_STYLE));
    // Flat buttons are tested first, since that style is used together with TCS_BUTTONS and would
    // otherwise be taken for plain buttons.
    if ((style & win::TCS_FLATBUTTONS) != 0) return tkFlatButtons;
    return (style & win::TCS_BUTTONS) != 0 ? tkButtons : tkTabs;
}

// Takes a snapshot of the control, so it goes out of date as soon as tabs, styles or size change.
// A null window yields only the size, with the other fields at their defaults. DisplayTopExtra
// lowers the top of the display area whichever side the tabs are on.
TsTabStrip ReadTabStrip(win::HWND Wnd, int W, int H, int DisplayTopExtra) {
    TsTabStrip s;
    s.Width = W;
    s.Height = H;
    if (Wnd == nullptr) return s;
    s.Side = TabSideOfWindow(Wnd);
    s.Kind = TabKindOfWindow(Wnd);
    s.TabCount = static_cast<int>(win::SendMessage(Wnd, win::TCM_GETITEMCOUNT, 0, 0));
    s.RowCount = std::max(1, static_cast<int>(win::SendMessage(Wnd, win::TCM_GETROWCOUNT, 0, 0)));
    // TCM_ADJUSTRECT with a zero WParam turns a window rectangle into the display area in place,
    // so the rectangle must hold the full window before the message is sent.
    s.Display = win::RECT{0, 0, W, H};
    win::SendMessage(Wnd, win::TCM_ADJUSTRECT, 0, reinterpret_cast<win::LPARAM>(&s.Display));
    s.Display.top += DisplayTopExtra;
    return s;
}

// Returns zeros for a null window, a bad index or any other failure of the message; the geometry
// functions take such an empty rectangle as no tab.
win::RECT NativeTabRect(win::HWND Wnd, int Index) {
    win::RECT r{0, 0, 0, 0};
    if (Wnd != nullptr && win::SendMessage(Wnd, win::TCM_GETITEMRECT, static_cast<win::WPARAM>(Index),
                                           reinterpret_cast<win::LPARAM>(&r)) == 0)
        r = win::RECT{0, 0, 0, 0};
    return r;
}

// ---- Tab painting ------------------------------------------------------------------------------------

TsTabSection TabSectionOf(const TsTabPaint& P) {
    // An explicitly given tab skin wins over the kind of control, and the kind wins over the side.
    // An unknown section is reported as index -1, which callers test with >= 0 before falling back
    // to another section.
    TsTabSection s;
    TsSkinArrays* m = SkinOf(P.Manager);
    if (m == nullptr) return s;
    // Indexed by the side value, so the order must follow top, bottom, left, right.
    static constexpr const char* kBySide[] = {"TABTOP", "TABBOTTOM", "TABLEFT", "TABRIGHT"};
    if (!P.TabSkin.empty())
        s.Name = P.TabSkin;
    else if (P.Strip.Kind == tkButtons)
        s.Name = "BUTTON";
    else if (P.Strip.Kind == tkFlatButtons)
        s.Name = "TOOLBUTTON";
    else
        s.Name = kBySide[std::clamp(P.Strip.Side, 0, 3)];
    s.Index = m->GetSkinIndex(s.Name);
    if (!m->IsValidSkinIndex(s.Index)) {
        s.Index = -1;
        return s;
    }
    const TsGeneralData& gd = *m->SectionAt(s.Index);
    s.Mask = m->GetMaskIndex(s.Index, s.Name, "BORDERSMASK");
    // A custom tab skin without a border mask of its own borrows the one of its parent class; the
    // section index stays that of the custom skin.
    if (!m->IsValidImgIndex(s.Mask) && !P.TabSkin.empty() && !gd.ParentClass.empty())
        s.Mask = m->GetMaskIndex(gd.ParentClass, "BORDERSMASK");
    // Keeps the state within what the section can draw: with two states, state 2 becomes 1 and a
    // negative one becomes 0. A section that gives no state count puts no upper limit on it.
    s.State = std::max(0, P.State);
    if (gd.States > 0 && s.State >= gd.States) s.State = gd.States - 1;
    return s;
}

namespace {

// Tells whether the tab has an icon that can be drawn. On false both sizes are zero, so callers
// may go on using them in their layout sums. An index of -1, a tab without an icon, is refused
// here.
bool ValidImage(const TsTabPaint& P, int& cx, int& cy) {
    cx = cy = 0;
    if (P.Images == nullptr || P.ImageIndex < 0 || P.ImageIndex >= win::ImageList_GetImageCount(P.Images))
        return false;
    win::ImageList_GetIconSize(P.Images, &cx, &cy);
    return true;
}

// Uses the image list unchecked, so it may be called only after ValidImage returned true.
void DrawImage(const TsTabPaint& P, int x, int y) {
    win::ImageList_Draw(P.Images, P.ImageIndex, P.Target->Canvas()->Handle(), x, y, win::ILD_TRANSPARENT);
}

// Needed because rotated text is drawn with TextRect, while mvWriteTextEx gets the section for
// horizontal captions. The colour comes from the tab's section, then from the fallback section,
// then from the given font, and is black if there is none.
fw::TColor VerticalTextColor(const TsTabPaint& P, const TsTabSection& sec) {
    if (!P.Enabled && P.Painter == tbpPageControl) return static_cast<fw::TColor>(0x808080);
    TsSkinArrays* m = SkinOf(P.Manager);
    int index = sec.Index >= 0 ? sec.Index : P.FallbackSection;
    if (m == nullptr || !m->IsValidSkinIndex(index)) return P.Font != nullptr ? P.Font->Color() : fw::clBlack;
    const TsGeneralData& gd = *m->SectionAt(index);
    // For the handler painter a section with a single state keeps its normal colour even when the
    // tab is hot or selected; the other painters switch on the state alone.
    const bool hot = P.State != 0 && (P.Painter != tbpHandler || gd.States > 1);
    return static_cast<fw::TColor>(hot ? gd.HotFontColor.Color : gd.FontColor.Color);
}

// Lays out icon and text in one of three ways chosen by the painter. R is a copy, so narrowing it
// for the text does not affect the caller, and w and h keep the size from before any narrowing.
void PaintHorizontalCaption(const TsTabPaint& P, const TsTabSection& sec, win::RECT R) {
    fw::TCanvas* c = P.Target->Canvas();
    if (P.Font != nullptr) c->Font()->Assign(P.Font);
    c->Brush()->SetStyle(fw::bsClear);
    // A tab whose own section was not found still gets its text colours from the control's
    // section.
    const int textSection = sec.Index >= 0 ? sec.Index : P.FallbackSection;
    const bool hot = P.State != 0;
    win::UINT flags = win::DT_SINGLELINE | win::DT_VCENTER;
    if (P.RightToLeft) flags |= win::DT_RTLREADING;
    int iw = 0, ih = 0;
    const bool image = ValidImage(P, iw, ih);
    const int w = R.right - R.left, h = R.bottom - R.top;
    const int tw = mvTextWidth(c, P.Caption);
    switch (P.Painter) {
        case tbpPageControl:
            R.bottom -= 1;
            if (image) {
                // Icon, gap and text are centred as one group. In a tab 100 wide with text 40 and
                // an icon 16 wide, the icon starts at (100 - 63) / 2 + 1 = 19 and the text at 19 +
                // 16 + 6 = 41. The text is therefore written left aligned; centring it again would
                // shift it away from the icon.
                const int x = (w - (tw + iw + 7)) / 2 + R.left + 1;
                DrawImage(P, x, (h - ih) / 2 + R.top - 1);
                R.left = x + iw + 6;
                mvWriteTextEx(c, &P.Caption, P.Enabled, R, flags, textSection, hot, P.Manager);
            } else {
                mvWriteTextEx(c, &P.Caption, true, R, flags | win::DT_CENTER, textSection, hot, P.Manager);
            }
            if (P.FocusRect && !P.Caption.empty()) {
                win::RECT m{0, 0, 0, 0};
                win::DrawText(c->Handle(), P.Caption.c_str(), -1, &m, win::DT_CALCRECT | win::DT_SINGLELINE);
                const int mw = m.right - m.left, mh = m.bottom - m.top;
                // The frame is first centred in a tab placed at 0, 0 and then moved to the tab's
                // place on the target. With an icon it also moves right by half the icon's width,
                // since the text gives way to the icon.
                win::RECT f{(w - mw) / 2, (h - mh) / 2, (w - mw) / 2 + mw, (h - mh) / 2 + mh};
                win::OffsetRect(&f, P.TabRect.left + P.Offset.x + (image ? iw / 2 : 0),
                                P.TabRect.top + P.Offset.y);
                win::InflateRect(&f, 2, 1);
                c->Brush()->SetStyle(fw::bsSolid);
                c->Brush()->SetColor(fw::clBtnFace);
                c->Font()->SetColor(fw::clBlack);
                c->DrawFocusRect(f);
                c->Brush()->SetStyle(fw::bsClear);
            }
            return;
        case tbpTabControl:
            if (image) {
                // The text is centred in what remains to the right of the icon's width, which
                // leaves a gap of 4: in a tab 100 wide with text 40 and an icon of 16 the icon
                // covers 18 to 34 and the text 38 to 78.
                DrawImage(P, (w - (tw + iw + 8)) / 2 + R.left, (h - ih) / 2 + R.top);
                R.left += iw;
            }
            mvWriteTextEx(c, &P.Caption, true, R, flags | win::DT_CENTER, textSection, hot, P.Manager);
            return;
        default:
            // The text stays three pixels off the tab's edges. The width w was measured before
            // this inset: for a tab 100 wide at 0, with text 40 and an icon of 16, the icon starts
            // at 3 + 18 = 21 and the text is centred between 37 and 97.
            win::InflateRect(&R, -3, -3);
            if (image) {
                const int x = R.left + (w - tw - iw - 8) / 2;
                DrawImage(P, x, R.top + (R.bottom - R.top - ih) / 2);
                R.left = x + iw;
            }
            mvWriteTextEx(c, &P.Caption, true, R, flags | win::DT_CENTER, textSection, hot, P.Manager);
            return;
    }
}

// Text along a tab at the left (read upward) or the right (read downward).
void PaintVerticalCaption(const TsTabPaint& P, const TsTabSection& sec, win::RECT R) {
    fw::TCanvas* c = P.Target->Canvas();
    const bool left = P.Strip.Side == tsdLeft;
    if (P.Font != nullptr) c->Font()->Assign(P.Font);
    // Measured before the font's style, face and direction are changed below, so the layout rests
    // on the font as it was assigned.
    const win::SIZE ext = mvTextExtent(c, P.Caption);  // CX along the text, CY across
    fw::TFontStyles style = c->Font()->Style();
    style.Exclude(fw::fsBold);
    c->Font()->SetStyle(style);
    // MS Sans Serif is a bitmap font, which Windows cannot rotate; a TrueType face has to take its
    // place for the orientation to work.
    if (c->Font()->Name() == "MS Sans Serif") c->Font()->SetName("Arial");
    c->Font()->SetColor(VerticalTextColor(P, sec));
    // In tenths of a degree: 900 runs the text upward, 2700 downward.
    c->Font()->SetOrientation(left ? 900 : 2700);
    c->Brush()->SetStyle(fw::bsClear);
    int iw = 0, ih = 0;
    const bool image = ValidImage(P, iw, ih);
    if (!left) win::OffsetRect(&R, -2, -1);
    if (image && P.Selected) win::OffsetRect(&R, 2, 0);
    const int w = R.right - R.left, h = R.bottom - R.top;
    // Text turned downward spreads to the left of its starting point, so on the right side the
    // start is moved by one line height. In a tab 24 wide with a line height of 14, the left side
    // starts at 5 and fills 5 to 19, while the right side starts at 19 and fills the same strip.
    const int x = (w - ext.cy) / 2 + R.left + (left ? 0 : ext.cy);
    int y = 0;
    if (image) {
        const int ix = (w - iw) / 2 + R.left;
        if (left) {
            // Text on the left reads upward, so its icon sits below it. With a height of 100, an
            // icon of 16 and text 40 long, the icon's top is 36 above the bottom edge, and the
            // text runs from 40 to 80 above it, leaving 20 free at both ends.
            const int iy = R.bottom - (h - (ih + 4 + ext.cx)) / 2 - ih;
            DrawImage(P, ix, iy);
            y = iy - 4;
        } else {
            // The mirror image of the left side: in the same example the icon starts 20 below the
            // top edge, and the text runs downward from 40 to 80.
            const int iy = (h - (ih + 4 + ext.cx)) / 2 + R.top;
            DrawImage(P, ix, iy);
            y = iy + 4 + ih;
        }
    } else {
        // Without an icon the text alone is centred, and it starts at its lower end on the left
        // side and at its upper end on the right.
        y = left ? R.bottom - (h - ext.cx) / 2 : (h - ext.cx) / 2 + R.top;
    }
    c->TextRect(R, x, y, P.Caption);
    // The canvas belongs to the target and outlives this call, so its font must not stay rotated
    // for whatever is drawn there next.
    c->Font()->SetOrientation(0);
    if (P.FocusRect && P.State != 0 && !P.Caption.empty()) {
        // Rebuilds the box the rotated text covers from its starting point: upward and to the
        // right of it on the left side, downward and to the left of it on the right side.
        win::RECT f{x - (left ? 0 : ext.cy), left ? y - ext.cx : y, x + (left ? ext.cy : 0),
                    left ? y : y + ext.cx};
        win::InflateRect(&f, 1, 2);
        c->Brush()->SetStyle(fw::bsSolid);
        c->Brush()->SetColor(fw::clBtnFace);
        c->Font()->SetColor(fw::clBlack);
        c->DrawFocusRect(f);
        c->Brush()->SetStyle(fw::bsClear);
    }
}

}  // namespace

// Draws one tab in two independent steps, background and caption. If the skin has no usable tab
// section or mask, the background is left out but the caption is still drawn. Without a manager or
// a target, or with an empty rectangle, nothing happens.
void PaintSkinTab(const TsTabPaint& P) {
    TsSkinManager* m = P.Manager;
    const win::RECT TR = P.TabRect;
    const int w = TR.right - TR.left, h = TR.bottom - TR.top;
    if (m == nullptr || P.Target == nullptr || w <= 0 || h <= 0) return;
    const TsTabSection sec = TabSectionOf(P);
    if (SkinOf(m)->ConstIndexes.IndexTabTop > 0 && sec.Index >= 0 && SkinOf(m)->IsValidImgIndex(sec.Mask)) {
        std::unique_ptr<fw::TBitmap> tab = CreateBmp32(w, h);
        const TCacheInfo ci = MakeCacheInfo(P.Cache, 0, 0);
        // The bitmap starts with what the cache shows under the tab, so places the skin leaves
        // open keep the background. TabRect must therefore be in the cache's coordinates, while
        // Offset applies to the target alone.
        if (P.Cache != nullptr)
            win::BitBlt(tab->Canvas()->Handle(), 0, 0, w, h, P.Cache->Canvas()->Handle(), TR.left, TR.top,
                        win::SRCCOPY);
        PaintItem(sec.Index, sec.Name, ci, true, sec.State, win::RECT{0, 0, w, h},
                  win::POINT{TR.left, TR.top}, tab.get(), m);
        // Tabs other than the selected one never cover the page frame at the top or the left.
        win::RECT dst = TR;
        // If the page begins at 22, an inactive top tab reaching down to 26 is copied only as far
        // as 22. Tabs at the bottom and the right are not cut here; the tab control paints its
        // page after them and covers the overlap.
        if (!P.Selected) {
            const win::RECT page = P.Strip.PageRect();
            if (P.Strip.Side == tsdTop) dst.bottom = std::min(dst.bottom, page.top);
            if (P.Strip.Side == tsdLeft) dst.right = std::min(dst.right, page.left);
        }
        // A tab lying wholly behind the page frame has nothing left to copy. Otherwise the source
        // starts at the same distance from the tab's corner as the cut rectangle does, so the
        // picture does not shift.
        if (dst.right > dst.left && dst.bottom > dst.top)
            win::BitBlt(P.Target->Canvas()->Handle(), dst.left + P.Offset.x, dst.top + P.Offset.y,
                        dst.right - dst.left, dst.bottom - dst.top, tab->Canvas()->Handle(),
                        dst.left - TR.left, dst.top - TR.top, win::SRCCOPY);
    }
    // The caption is laid out in the full rectangle and not in the cut one, so that cutting the
    // background does not move the text.
    win::RECT R = TR;
    win::OffsetRect(&R, P.Offset.x, P.Offset.y);
    if (P.Strip.Side == tsdLeft || P.Strip.Side == tsdRight)
        PaintVerticalCaption(P, sec, R);
    else
        PaintHorizontalCaption(P, sec, R);
}

// ---- Tab scroll arrows -------------------------------------------------------------------------------

win::HWND FindTabArrows(win::HWND Wnd) {
    // The native control has an up-down child only while its tabs do not fit, so null is an
    // ordinary answer here.
    return Wnd == nullptr ? nullptr : win::FindWindowEx(Wnd, nullptr, win::UPDOWN_CLASS, nullptr);
}

// The caller's pointer is cleared before the handler is destroyed, so code reached from the
// destruction does not meet a handler that is half gone.
void FreeTabArrows(TmvSpinWnd*& Handler) {
    TmvSpinWnd* h = Handler;
    Handler = nullptr;
    TmvMainWnd::DestroyHandler(h);
}

void SyncTabArrows(win::HWND Wnd, TmvSpinWnd*& Handler, TsSkinManager* Manager, const std::string& Section,
                   bool Renew) {
    // Brings the handler into line with the arrows' window. No window: the handler is freed.
    // Another window, a detached handler or Renew: it is freed and made anew. Otherwise it is
    // kept, which makes repeated calls cheap enough for every paint.
    const win::HWND arrows = FindTabArrows(Wnd);
    if (arrows == nullptr) {
        FreeTabArrows(Handler);
        return;
    }
    if (Handler != nullptr && (Renew || Handler->WndHandle != arrows || Handler->Detached()))
        FreeTabArrows(Handler);
    if (Handler == nullptr) Handler = TmvMainWnd::Create<TmvSpinWnd>(arrows, nullptr, Manager, Section, true);
    if (Handler == nullptr) return;
    // Done on each call and not just for a new handler, because the arrows may have been moved or
    // resized since the last one.
    InitCtrlData(Handler->WndHandle, Handler->ParentWindow, Handler->WndBounds, Handler->ParentBounds,
                 Handler->WndExtent, Handler->WndOrigin);
}

// ---- Tab control -------------------------------------------------------------------------------------

TmvTabControlWnd::TmvTabControlWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                                   const std::string& SkinSection, bool Repaint)
    : TmvMainWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint) {
    // MV_WMPaint swaps in the variants for the other sides only under this name, so a control made
    // without a section follows its tab position, while an explicitly named section stays as
    // given.
    if (SkinSection.empty()) SkinData->SetSkinSection("PAGECONTROL");
}

TmvTabControlWnd::~TmvTabControlWnd() {
    // The arrows' handler is owned by this object and must not outlive it.
    FreeTabArrows(ArrowsHandler);
}

int TmvTabControlWnd::TabCount() const {
    return static_cast<int>(win::SendMessage(WndHandle, win::TCM_GETITEMCOUNT, 0, 0));
}

int TmvTabControlWnd::ActiveTabIndex() const {
    return static_cast<int>(win::SendMessage(WndHandle, win::TCM_GETCURSEL, 0, 0));
}

win::RECT TmvTabControlWnd::TabRect(int Index) const {
    return NativeTabRect(WndHandle, Index);
}

int TmvTabControlWnd::TabPosition() const {
    return TabSideOfWindow(WndHandle);
}

int TmvTabControlWnd::Style() const {
    return TabKindOfWindow(WndHandle);
}

TsTabStrip TmvTabControlWnd::Strip() const {
    // Asks the control afresh on each call, but takes the size from WndExtent, so InitCtrlData
    // must have run since the last change of size. The display area is lowered by 2, as in
    // TmvTabWnd::DisplayRect.
    return ReadTabStrip(WndHandle, WndExtent.cx, WndExtent.cy, 2);
}

win::RECT TmvTabControlWnd::ClientRect() {
    return Strip().Display;
}

win::RECT TmvTabControlWnd::PageRect() {
    return Strip().PageRect();
}

win::RECT TmvTabControlWnd::TabsRect() {
    return Strip().TabsRect();
}

int TmvTabControlWnd::TabRow(int Index) {
    return Strip().TabRow(TabRect(Index));
}

win::RECT TmvTabControlWnd::SkinTabRect(int Index, bool Active) const {
    // An index out of range gives an empty rectangle. MV_WMPaint depends on this when no tab is
    // selected and it asks for index -1.
    if (Index < 0 || Index >= TabCount()) return {};
    return Strip().SkinTabRect(TabRect(Index), Active);
}

// Gathers caption, icon, font and state of one tab from the window or its host control and passes
// them to PaintSkinTab. Target may be the cache or a bitmap the size of the tab; Offset moves
// window coordinates to the target's.
void TmvTabControlWnd::DrawSkinTab(int Index, int State, fw::TBitmap* Target, win::POINT Offset) {
    TsSkinManager* m = SkinData->GetSkinManager();
    if (Index < 0 || m == nullptr || Target == nullptr) return;
    // Only the tab that really is current gets the enlarged rectangle, even if the caller asks for
    // the selected state.
    const bool active = State == kTabSelected && Index == ActiveTabIndex();
    TsTabPaint p;
    p.Painter = tbpHandler;
    p.Manager = m;
    p.Cache = SkinData->CacheBitmap.get();
    p.Target = Target;
    p.Offset = Offset;
    p.Strip = Strip();
    p.TabRect = p.Strip.SkinTabRect(TabRect(Index), active);
    // A hot tab that begins left of the window, as after scrolling, is not drawn.
    if (State == kTabHot && p.TabRect.left < 0) return;
    p.State = State;
    p.Selected = active;
    // Cleared first, so the caption is empty if the control writes no text. Longer captions are
    // cut to the size of the buffer.
    char text[4096] = {};
    win::TCITEM item{};
    item.mask = win::TCIF_TEXT | win::TCIF_IMAGE | win::TCIF_STATE;
    item.pszText = text;
    item.cchTextMax = static_cast<int>(sizeof(text));
    win::SendMessage(WndHandle, win::TCM_GETITEM, static_cast<win::WPARAM>(Index),
                     reinterpret_cast<win::LPARAM>(&item));
    p.Caption = text;
    p.ImageIndex = item.iImage;
    p.FallbackSection = SkinData->SectionIndex;
    p.Enabled = win::IsWindowEnabled(WndHandle) != 0;
    // The font: the host control's, else the window's.
    fw::TFont windowFont;
    // The window's font object is declared outside the branch below because p.Font may point to it
    // until PaintSkinTab returns.
    fw::TControl* host = SkinData->HostControl;
    if (host != nullptr && host->Is<fw::TWinControl>()) {
        p.Font = static_cast<fw::TWinControl*>(host)->Font();
    } else if (auto f = reinterpret_cast<win::HFONT>(win::SendMessage(WndHandle, win::WM_GETFONT, 0, 0))) {
        win::LOGFONT lf{};
        // A new font is made from the description of the old one, because the handle WM_GETFONT
        // returns still belongs to the window or its creator.
        if (win::GetObject(f, sizeof lf, &lf) != 0) windowFont.SetHandle(win::CreateFontIndirect(&lf));
        p.Font = &windowFont;
    }
    if (host != nullptr && host->Is<fw::TCustomTabControl>()) {
        fw::TCustomImageList* images = static_cast<fw::TCustomTabControl*>(host)->Images();
        // A host without an image list means no icons: the null handle makes ValidImage refuse the
        // index.
        p.Images = images != nullptr ? images->Handle() : nullptr;
    } else {
        p.Images =
            reinterpret_cast<win::HIMAGELIST>(win::SendMessage(WndHandle, win::TCM_GETIMAGELIST, 0, 0));
    }
    PaintSkinTab(p);
}

void TmvTabControlWnd::DrawSkinTabs() {
    const TsTabStrip strip = Strip();
    const int active = ActiveTabIndex();
    // Rows are drawn from the outer edge towards the page, so where rows overlap the one nearer
    // the page lies on top. The active tab is left out, since MV_WMPaint draws it straight to the
    // window later.
    for (int row = 1; row <= strip.RowCount; ++row)
        for (int i = 0; i < strip.TabCount; ++i)
            if (i != active && strip.TabRow(TabRect(i)) == row)
                DrawSkinTab(i, i == HotTab ? kTabHot : kTabNormal, SkinData->CacheBitmap.get());
}

void TmvTabControlWnd::CheckUpDown() {
    // An existing handler that still fits is kept, as no renewal is asked for.
    if (SkinData == nullptr || !SkinData->Skinned()) return;
    SyncTabArrows(WndHandle, ArrowsHandler, SkinData->GetSkinManager(), "UPDOWNBTN", false);
}

// Rebuilds the cache from scratch and shows it. A null DC means the window's own client DC, which
// is fetched and released here; a DC passed in stays the caller's. The steps depend on their
// order: geometry, section, strip background, inactive tabs, page, copy, active tab.
void TmvTabControlWnd::MV_WMPaint(win::HDC DC) {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    TsSkinManager* m = SkinData->GetSkinManager();
    // Nothing is drawn while the control waits for its parent's picture; AnswerParentUpdated ends
    // the wait and invalidates the window.
    if (m == nullptr || SkinData->GetUpdating() || WndExtent.cx <= 0 || WndExtent.cy <= 0) return;
    // The arrows come and go with the tabs: every paint looks.
    CheckUpDown();
    const bool own = DC == nullptr;
    win::HDC dc = own ? win::GetDC(WndHandle) : DC;
    if (dc == nullptr) return;
    // Set for as long as the cache is being rebuilt and cleared once tabs and page are both in it.
    SkinData->BackgroundStale = true;
    const TsTabStrip strip = Strip();
    std::string section = SkinData->SkinSection();
    // Without tabs PageRect is the whole window, so this section then fills all of it and no tab
    // frame appears.
    if (strip.TabCount == 0) {
        section = "CHECKBOX";
    } else if (section == "PAGECONTROL") {
        static constexpr const char* kByPosition[] = {"PAGECONTROL", "PAGECONTROLBOTTOM", "PAGECONTROLLEFT",
                                                      "PAGECONTROLRIGHT"};
        section = kByPosition[strip.Side];
    }
    // Must be stored before the tabs are drawn, because DrawSkinTab uses it as the fallback
    // section for their text.
    SkinData->SectionIndex = SkinOf(m)->GetSkinIndex(section);
    const TCacheInfo parentCache = GetParentCacheHwnd(WndHandle);
    if (SkinData->CacheBitmap == nullptr) SkinData->CacheBitmap = CreateBmp32(1, 1);
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    cache->SetSize(WndExtent.cx, WndExtent.cy);
    // The strip behind the tabs shows the parent's background.
    const win::RECT tabs = strip.TabsRect();
    if (parentCache.Ready && parentCache.Bmp != nullptr) {
        // The source position adds the window's place in its parent to the parent's place in its
        // cache: with a cache offset of 5 and an origin of 10 the strip's left edge is read from
        // 15.
        win::BitBlt(cache->Canvas()->Handle(), tabs.left, tabs.top, tabs.right - tabs.left,
                    tabs.bottom - tabs.top, parentCache.Bmp->Canvas()->Handle(),
                    parentCache.X + WndOrigin.x + tabs.left, parentCache.Y + WndOrigin.y + tabs.top,
                    win::SRCCOPY);
    } else {
        cache->Canvas()->Brush()->SetColor(static_cast<fw::TColor>(parentCache.FallbackColor));
        cache->Canvas()->FillRect(tabs);
    }
    // Inactive tabs go in before the page, so the page frame covers the parts of bottom and right
    // tabs that reach into it.
    if (strip.TabCount > 0) DrawSkinTabs();
    if (SkinOf(m)->IsValidSkinIndex(SkinData->SectionIndex)) {
        const win::RECT page = strip.PageRect();
        std::unique_ptr<fw::TBitmap> bmp = CreateBmp32(page.right - page.left, page.bottom - page.top);
        // The parent's cache is described again as seen from the page's corner, so that
        // see-through parts of the page section line up with the parent's background.
        TCacheInfo ci = parentCache;
        ci.X += WndOrigin.x + page.left;
        ci.Y += WndOrigin.y + page.top;
        PaintItem(SkinData->SectionIndex, section, ci, true, 0,
                  win::RECT{0, 0, page.right - page.left, page.bottom - page.top}, win::POINT{0, 0},
                  bmp.get(), m);
        win::BitBlt(cache->Canvas()->Handle(), page.left, page.top, page.right - page.left,
                    page.bottom - page.top, bmp->Canvas()->Handle(), 0, 0, win::SRCCOPY);
    }
    SkinData->BackgroundStale = false;
    const int saved = win::SaveDC(dc);
    const int active = ActiveTabIndex();
    const win::RECT activeRect = SkinTabRect(active, true);
    // The cache does not hold the active tab. Its place is kept out of the copy so that the bare
    // strip does not flash there before the tab is drawn.
    if (active >= 0)
        win::ExcludeClipRect(dc, activeRect.left, activeRect.top, activeRect.right, activeRect.bottom);
    win::BitBlt(dc, 0, 0, WndExtent.cx, WndExtent.cy, cache->Canvas()->Handle(), 0, 0, win::SRCCOPY);
    // Lifts the excluded area again; otherwise the active tab could not be copied to its place
    // below.
    win::RestoreDC(dc, saved);
    // The active tab last, over the page frame.
    if (active >= 0 && activeRect.right > activeRect.left && activeRect.bottom > activeRect.top) {
        std::unique_ptr<fw::TBitmap> tab =
            CreateBmp32(activeRect.right - activeRect.left, activeRect.bottom - activeRect.top);
        // The offset maps the tab's corner to 0, 0 of its bitmap: a tab at {50, 0, 114, 24} is
        // drawn with an offset of -50, 0 into a bitmap of 64 by 24.
        DrawSkinTab(active, kTabSelected, tab.get(), win::POINT{-activeRect.left, -activeRect.top});
        win::BitBlt(dc, activeRect.left, activeRect.top, activeRect.right - activeRect.left,
                    activeRect.bottom - activeRect.top, tab->Canvas()->Handle(), 0, 0, win::SRCCOPY);
    }
    if (fw::TControl* host = SkinData->HostControl; host != nullptr && host->Is<fw::TWinControl>())
        PaintControls(dc, static_cast<fw::TWinControl*>(host), true, win::POINT{0, 0}, nullptr, true);
    if (own) win::ReleaseDC(WndHandle, dc);
}

// Finds the tab under the mouse; -1 as LParam stands for the mouse having left. The hit test also
// answers -1 for a point off the tabs, so both cases clear the hot tab. Only a change repaints, so
// moving within one tab costs nothing but the test.
void TmvTabControlWnd::TrackMouse(win::LPARAM LParam) {
    int hot = -1;
    if (LParam != -1) {
        win::TCHITTESTINFO hit{};
        // The halves are read as signed 16-bit numbers, because a captured mouse may lie left of
        // or above the window: 0xFFFE has to become -2 and not 65534.
        hit.pt = win::POINT{static_cast<short>(LParam & 0xFFFF), static_cast<short>((LParam >> 16) & 0xFFFF)};
        hot = static_cast<int>(
            win::SendMessage(WndHandle, win::TCM_HITTEST, 0, reinterpret_cast<win::LPARAM>(&hit)));
    }
    if (hot == HotTab) return;
    HotTab = hot;
    MV_WMPaint(nullptr);
}

// True means the message is dealt with and must go no further. The first group of commands is
// answered even while the control is unskinned, because a new skin has to be able to reach it
// then; the second group needs a valid skin.
bool TmvTabControlWnd::HandleCommonCommands(fw::TMessage& Message) {
    if (Message.Msg != SM_MORVANTCMD) return false;
    // LParam names the manager the command is meant for. For another manager the control leaves
    // its own skin data alone but still passes the command on.
    const bool own = Message.LParam == reinterpret_cast<win::LPARAM>(SkinData->GetSkinManager());
    switch (SkinCommandOf(Message.WParam)) {
        case SKC_NEWSKIN:
            // The control takes the new skin before the command is passed on and before the arrows
            // are synchronised, since CheckUpDown does nothing unless the control is skinned.
            if (own) CommonWndProc(Message, SkinData);
            MorvantBroadCastCheck(nullptr, WndHandle, Message);
            CheckUpDown();
            if (own) win::InvalidateRect(WndHandle, nullptr, win::TRUE);
            return true;
        case SKC_REMOVESKIN:
            if (own) {
                CommonWndProc(Message, SkinData);
                // Freed directly, because CheckUpDown returns early once the skin is gone and
                // would leave the arrows' handler in place.
                FreeTabArrows(ArrowsHandler);
                MorvantBroadCastCheck(nullptr, WndHandle, Message);
                win::InvalidateRect(WndHandle, nullptr, win::TRUE);
                win::RedrawWindow(WndHandle, nullptr, nullptr, 0x0787);
            } else {
                MorvantBroadCastCheck(nullptr, WndHandle, Message);
            }
            return true;
        case SKC_REFRESH:
            if (own) {
                CommonWndProc(Message, SkinData);
                win::InvalidateRect(WndHandle, nullptr, win::TRUE);
                CheckUpDown();
            }
            MorvantBroadCastCheck(nullptr, WndHandle, Message);
            return true;
        case SKC_ISSKINNED:
            Message.Result = 1;
            return true;
        case SKC_GETCAPTIONHEIGHT:
            // Whatever the command's name says, the answer is the pointer to the skin manager.
            Message.Result = reinterpret_cast<win::LRESULT>(SkinData->GetSkinManager());
            return true;
        default:
            break;
    }
    if (!SkinData->Skinned()) return false;
    switch (SkinCommandOf(Message.WParam)) {
        case SKC_GETUPDATING:
            Message.Result = SkinData->GetUpdating() ? 1 : 0;
            return true;
        case SKC_GETBGINFO:
            CommonWndProc(Message, SkinData);
            return true;
        default:
            return false;
    }
}

bool TmvTabControlWnd::AnswerParentUpdated() {
    if (Detached() || !SkinData->Skinned()) return TmvMainWnd::AnswerParentUpdated();
    // Unlike the base (ParentUpdated), the tab control is repainted whether it waited or not, as a
    // container is: the parent's picture behind its tabs has just changed. Not erased: its paint
    // covers the whole window from the tab painter.
    SkinData->SetUpdating(false);
    // Must follow the clearing of the updating flag, as MV_WMPaint returns without drawing while
    // it is set.
    win::InvalidateRect(WndHandle, nullptr, win::FALSE);
    return true;
}

// Skin commands come first, then the messages that replace native painting, and the rest goes to
// the base. The result is taken from Detached() after the work, because handling a message may
// detach the handler.
bool TmvTabControlWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough() || Detached() || SkinData == nullptr) {
        return TmvMainWnd::mvWndProc(Message);
    }
    if (HandleCommonCommands(Message)) return !Detached();
    if (!SkinData->Skinned()) {
        return TmvMainWnd::mvWndProc(Message);
    }
    switch (Message.Msg) {
        case win::WM_PAINT: {
            // The empty pair only validates the update region, so that WM_PAINT is not sent again.
            // The painting then uses a DC from GetDC, which is not clipped to that region, and so
            // refreshes the whole window.
            win::PAINTSTRUCT ps;
            win::BeginPaint(WndHandle, &ps);
            win::EndPaint(WndHandle, &ps);
            MV_WMPaint(nullptr);
            return !Detached();
        }
        case win::WM_ERASEBKGND:
            if (win::IsWindowVisible(WndHandle) && !CoreState().InAnimationProcess)
                MV_WMPaint(reinterpret_cast<win::HDC>(Message.WParam));
            CheckUpDown();
            Message.Result = 0;
            return !Detached();
        case win::WM_NCPAINT:
            return !Detached();
        case win::WM_PRINT:
            CheckUpDown();
            MV_WMPaint(reinterpret_cast<win::HDC>(Message.WParam));
            return !Detached();
        case win::TCM_SETCURSEL: {
            // Redrawing is switched off while the native control changes tabs, so its own look
            // does not show through; the invalidation afterwards brings up the skinned picture.
            win::SendMessage(WndHandle, win::WM_SETREDRAW, win::FALSE, 0);
            if (!TmvMainWnd::mvWndProc(Message)) return false;
            win::SendMessage(WndHandle, win::WM_SETREDRAW, win::TRUE, 0);
            win::InvalidateRect(WndHandle, nullptr, win::TRUE);
            return !Detached();
        }
        case win::WM_MOUSEMOVE:
            TrackMouse(Message.LParam);
            break;
        case win::WM_MOUSELEAVE:
            TrackMouse(-1);
            break;
        default:
            break;
    }
    // Kept before the base sees the message, since InitCtrlData overwrites WndExtent and the
    // comparison after WM_SIZE needs the old size.
    const win::SIZE before = WndExtent;
    if (!TmvMainWnd::mvWndProc(Message)) return false;
    if (Detached() || PassThrough()) return !Detached();
    if (Message.Msg == win::WM_SIZE) {
        CheckUpDown();
        InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
        // Only a window that became smaller in one direction is redrawn at once here.
        if (WndExtent.cx < before.cx || WndExtent.cy < before.cy)
            win::RedrawWindow(WndHandle, nullptr, nullptr, 0x0471);
    } else if (Message.Msg == fw::CM_CONTROLLISTCHANGE) {
        CheckUpDown();
    }
    return !Detached();
}

// ---- Page control ------------------------------------------------------------------------------------

TmvPageControlWnd::TmvPageControlWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                                     const std::string& SkinSection, bool Repaint)
    : TmvTabControlWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint) {}

void TmvPageControlWnd::Attach(bool Repaint) {
    // The control is attached first and its pages are looked for afterwards.
    TmvTabControlWnd::Attach(Repaint);
    InitPages();
}

// Gives a handler to each page that lacks one. It may be called as often as wanted: a page handler
// answers SKC_ISSKINNED with 1, so pages already served are passed over. With a host page control
// its sheets are used, otherwise the window's direct children.
void TmvPageControlWnd::InitPages() {
    fw::TControl* host = SkinData->HostControl;
    if (host != nullptr && host->Is<fw::TPageControl>()) {
        auto* pc = static_cast<fw::TPageControl*>(host);
        for (int i = 0; i < pc->PageCount(); ++i) {
            fw::TTabSheet* sheet = pc->Pages(i);
            if (GetBoolMsg(sheet->Handle(), SKC_ISSKINNED)) continue;
            TmvPageWnd* h =
                TmvMainWnd::Create<TmvPageWnd>(sheet->Handle(), nullptr, Manager, "CHECKBOX", true);
            if (h == nullptr) continue;
            h->HostSheet = sheet;
            AddPageHandler(h);
        }
        return;
    }
    for (win::HWND child = win::GetWindow(WndHandle, win::GW_CHILD); child != nullptr;
         child = win::GetWindow(child, win::GW_HWNDNEXT)) {
        if (GetBoolMsg(child, SKC_ISSKINNED)) continue;
        AddPageHandler(TmvMainWnd::Create<TmvPageWnd>(child, nullptr, Manager, "CHECKBOX", true));
    }
}

// Undoes the skinning of this control's pages as well. The list is shared with other page
// controls, so only handlers whose window is a child of this one are taken.
void TmvPageControlWnd::RestoreStdParams() {
    TmvTabControlWnd::RestoreStdParams();
    if (PageWndList == nullptr) return;
    std::vector<TmvPageWnd*> pages;
    for (auto it = PageWndList->begin(); it != PageWndList->end();) {
        if (*it != nullptr && win::GetParent((*it)->WndHandle) == WndHandle) {
            // Handlers are moved out of the shared list first and destroyed in a second pass, so
            // that nothing their destruction sets off can disturb the walk or find a dead entry in
            // the list.
            pages.push_back(*it);
            it = PageWndList->erase(it);
        } else {
            ++it;
        }
    }
    for (TmvPageWnd* h : pages) {
        // The window handle is copied because the handler is gone by the time the page is
        // invalidated, and the page itself may no longer exist.
        const win::HWND page = h->WndHandle;
        TmvMainWnd::DestroyHandler(h);
        if (win::IsWindow(page)) win::InvalidateRect(page, nullptr, win::TRUE);
    }
}

// Handles what a page control does differently and leaves the rest to the tab control. The cases
// that break do extra work first and still get the base handling; the others end here.
bool TmvPageControlWnd::mvWndProc(fw::TMessage& Message) {
    if (!PassThrough() && !Detached() && SkinData != nullptr && SkinData->Skinned()) {
        switch (Message.Msg) {
            case win::WM_ERASEBKGND:
                if (win::IsWindowVisible(WndHandle) && !CoreState().InAnimationProcess)
                    MV_WMPaint(reinterpret_cast<win::HDC>(Message.WParam));
                Message.Result = 1;
                return !Detached();
            case win::WM_NCPAINT:
                // The frame message serves as an occasion to pick up pages that have appeared
                // since the last look.
                InitPages();
                return !Detached();
            case win::WM_PARENTNOTIFY: {
                // The event is in the low word of WParam; for these two events the high word
                // carries the child's identifier, so comparing the whole value would fail.
                const int event = static_cast<int>(Message.WParam & 0xFFFF);
                if (event == win::WM_CREATE || event == win::WM_DESTROY) InitPages();
                break;
            }
            case win::WM_PRINT:
                CheckUpDown();
                InitPages();
                MV_WMPaint(reinterpret_cast<win::HDC>(Message.WParam));
                return !Detached();
            case win::TCM_SETCURSEL:
                // Runs before the base handles the message, so before the native control changes
                // its tab.
                if (fw::TControl* host = SkinData->HostControl;
                    host != nullptr && host->Is<fw::TWinControl>())
                    AddToAdapter(static_cast<fw::TWinControl*>(host));
                break;
            default:
                break;
        }
    }
    return TmvTabControlWnd::mvWndProc(Message);
}

// ---- Page --------------------------------------------------------------------------------------------

TmvPageWnd::TmvPageWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                       const std::string& SkinSection, bool Repaint)
    : TmvMainWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint) {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
}

// A page has no picture of its own: it copies its part of the parent's, or fills itself with the
// parent's colour if there is no cached picture. The geometry is refreshed even with a null DC.
void TmvPageWnd::MV_WMEraseBKGnd(win::HDC DC) {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    if (DC == nullptr) return;
    TmvBGInfo bg;
    GetBGInfo(&bg, ParentWindow, false);
    if (bg.AnswerKind == btCache && bg.Bmp != nullptr) {
        // The source is the parent's offset in the picture plus the page's origin in the parent:
        // with an offset of 5 and an origin of 4 copying starts at 9.
        win::BitBlt(DC, 0, 0, WndExtent.cx, WndExtent.cy, bg.Bmp->Canvas()->Handle(),
                    bg.Offset.x + WndOrigin.x, bg.Offset.y + WndOrigin.y, win::SRCCOPY);
    } else {
        win::HBRUSH brush = win::CreateSolidBrush(bg.Color);
        const win::RECT r{0, 0, WndExtent.cx, WndExtent.cy};
        win::FillRect(DC, &r, brush);
        win::DeleteObject(brush);
    }
}

bool TmvPageWnd::AnswerParentUpdated() {
    // A page paints its background on WM_ERASEBKGND (MV_WMEraseBKGnd), so it is erased.
    if (Detached() || !SkinData->EndParentWait()) return TmvMainWnd::AnswerParentUpdated();
    win::InvalidateRect(WndHandle, nullptr, win::TRUE);
    return true;
}

// Answers the skin commands, then paints the background for paint, erase and print alike. An
// invisible page leaves painting and erasing to the base, but printing draws it regardless.
bool TmvPageWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough() || Detached() || SkinData == nullptr) {
        return TmvMainWnd::mvWndProc(Message);
    }
    if (Message.Msg == SM_MORVANTCMD) {
        const bool own = Message.LParam == reinterpret_cast<win::LPARAM>(SkinData->GetSkinManager());
        switch (SkinCommandOf(Message.WParam)) {
            case SKC_NEWSKIN:
                // The command is passed on before the page takes the new skin itself, the reverse
                // of the order in the tab control.
                MorvantBroadCastCheck(nullptr, WndHandle, Message);
                if (own) CommonWndProc(Message, SkinData);
                return !Detached();
            case SKC_REMOVESKIN:
            case SKC_REFRESH: {
                const bool refresh = SkinCommandOf(Message.WParam) == SKC_REFRESH;
                if (own) {
                    CommonWndProc(Message, SkinData);
                    win::InvalidateRect(WndHandle, nullptr, win::TRUE);
                }
                MorvantBroadCastCheck(nullptr, WndHandle, Message);
                // A refresh ends here, while a removal goes on to the base handling below.
                if (refresh) return !Detached();
                break;
            }
            case SKC_GETUPDATING:
                Message.Result = SkinData->GetUpdating() ? 1 : 0;
                return !Detached();
            case SKC_ISSKINNED:
                // InitPages asks this before making a handler, so the answer keeps a page from
                // getting a second one.
                Message.Result = 1;
                return !Detached();
            case SKC_GETBGINFO: {
                auto* info = reinterpret_cast<TmvBGInfo*>(Message.LParam);
                if (info == nullptr) return !Detached();
                InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
                // The page hands out its parent's background and adds its own origin, so whoever
                // asks can count from the page's corner: a parent offset of 5 and an origin of 4
                // are returned as 9.
                GetBGInfo(info, ParentWindow, info->DrawWanted);
                info->Offset.x += WndOrigin.x;
                info->Offset.y += WndOrigin.y;
                return !Detached();
            }
            default:
                break;
        }
    }
    const bool visible = win::IsWindowVisible(WndHandle) != 0;
    switch (Message.Msg) {
        case win::WM_PAINT:
            if (!visible) break;
            {
                win::PAINTSTRUCT ps;
                win::HDC dc = win::BeginPaint(WndHandle, &ps);
                MV_WMEraseBKGnd(dc);
                win::EndPaint(WndHandle, &ps);
            }
            return !Detached();
        case win::WM_ERASEBKGND:
            if (!visible) break;
            MV_WMEraseBKGnd(reinterpret_cast<win::HDC>(Message.WParam));
            Message.Result = 1;
            return !Detached();
        case win::WM_NCPAINT:
            return !Detached();
        case win::WM_PRINT:
            MV_WMEraseBKGnd(reinterpret_cast<win::HDC>(Message.WParam));
            return !Detached();
        default:
            break;
    }
    if (!TmvMainWnd::mvWndProc(Message)) return false;
    // A new child of the page gets skinned by the form's adapter.
    if (Message.Msg == win::WM_PARENTNOTIFY && (Message.WParam & 0xFFFF) == win::WM_CREATE && !Detached())
        NotifyTopLevelAdapter(WndHandle);
    return !Detached();
}

}  // namespace skin

namespace skin {

// ---- Reduced tab handler -----------------------------------------------------------------------------

win::RECT TmvTabWnd::DisplayRect() const {
    // Starts from the client rectangle, which the control shrinks in place to its display area;
    // the top is then lowered by 2, as in TmvTabControlWnd::Strip.
    win::RECT r{};
    win::GetClientRect(WndHandle, &r);
    win::SendMessage(WndHandle, win::TCM_ADJUSTRECT, 0, reinterpret_cast<win::LPARAM>(&r));
    r.top += 2;
    return r;
}

// Fits the cache to WndExtent, so InitCtrlData has to run first, as it does in MV_WMPaint.
void TmvTabWnd::PrepareCache() {
    if (SkinData->CacheBitmap == nullptr) SkinData->CacheBitmap = CreateBmp32(1, 1);
    SkinData->CacheBitmap->SetSize(WndExtent.cx, WndExtent.cy);
}

// The BeginPaint and EndPaint pair validates the window, without which WM_PAINT would keep coming.
// A hidden window gets its geometry refreshed but no cache.
void TmvTabWnd::MV_WMPaint() {
    win::PAINTSTRUCT ps;
    win::BeginPaint(WndHandle, &ps);
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    if (win::IsWindowVisible(WndHandle)) PrepareCache();
    win::EndPaint(WndHandle, &ps);
}

void TmvTabWnd::MV_WMNCPaint() {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    // Before the first visible paint there is no cache and so nothing to copy.
    if (SkinData->GetUpdating() || SkinData->CacheBitmap == nullptr) return;
    // Only the tab bands are copied, and the display area is left alone. In a window of 200 by 100
    // with the display area at 4, 26, the first copy covers 200 by 26 at the top and the second 4
    // by 74 below it at the left.
    const win::RECT d = DisplayRect();
    win::HDC dc = win::GetWindowDC(WndHandle);
    if (dc == nullptr) return;
    win::HDC src = SkinData->CacheBitmap->Canvas()->Handle();
    // The band above the display rectangle and the band left of it.
    win::BitBlt(dc, 0, 0, WndExtent.cx, d.top, src, 0, 0, win::SRCCOPY);
    win::BitBlt(dc, 0, d.top, d.left, WndExtent.cy - d.top, src, 0, d.top, win::SRCCOPY);
    win::ReleaseDC(WndHandle, dc);
}

// Painting and printing share one path, and erasing is swallowed without drawing. The frame
// message is taken over only inside a dialog; elsewhere the base handles it.
bool TmvTabWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough() || Detached() || SkinData == nullptr) {
        return TmvMainWnd::mvWndProc(Message);
    }
    switch (Message.Msg) {
        case win::WM_PAINT:
        case win::WM_PRINT:
            MV_WMPaint();
            Message.Result = 0;
            return !Detached();
        case win::WM_ERASEBKGND:
            return !Detached();
        case win::WM_NCPAINT:
            if (!InDialog) break;
            MV_WMNCPaint();
            return !Detached();
        default:
            break;
    }
    return TmvMainWnd::mvWndProc(Message);
}

}  // namespace skin
