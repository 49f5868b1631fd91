/*
 * Paints push buttons, with or without a bitmap glyph, from skin sections by taking over their
 * window messages. mvWndProc either updates the hover, focus and background flags and forces a
 * redraw, or leaves the message to the base handler. Painting ends in PrepareCache, which composes
 * background, caption and glyph in the skin data's cache bitmap before one copy to the device
 * context. The layout methods share that bitmap's canvas, so its font must be selected before text
 * is measured. TmvBitBtnWnd replaces the glyph and layout steps for framework bitmap buttons and
 * falls back to the plain layout for other windows.
 */
#include "skin/windows/btn_wnd.h"

#include <algorithm>
#include <memory>

#include "framework/graphics/graphics.h"
#include "framework/vcl/buttons.h"
#include "platform/controls/button.h"
#include "platform/gdi/icons.h"
#include "skin/core/common_data.h"
#include "skin/core/core_state.h"
#include "skin/core/skin_look.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/glow.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/graph_utils.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/text_paint.h"
#include "skin/windows/handler_paint.h"

namespace skin {

namespace {

// IsWindowVisible also answers no when an ancestor is hidden, so a button on a hidden parent
// counts as not visible here.
bool Visible(win::HWND Wnd) {
    return win::IsWindowVisible(Wnd) != 0;
}

bool DefaultManagerUsable() {
    return DefaultManager != nullptr && !LookOf(DefaultManager)->ManagerHasState(fw::csDesigning);
}

}  // namespace

// The base constructor runs first, so an empty section name can be replaced by "BUTTON" on the
// SkinData it has set up.
TmvBtnWnd::TmvBtnWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                     const std::string& SkinSection, bool Repaint_)
    : TmvMainWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint_) {
    if (SkinSection.empty()) SkinData->SetSkinSection("BUTTON");
}

win::DWORD TmvBtnWnd::CtrlStyle() const {
    return WndStyle(WndHandle);
}

// Asks the window itself, so a press made with the keyboard or by BM_SETSTATE counts as much as
// one made with the mouse.
bool TmvBtnWnd::Down() const {
    return (win::SendMessage(WndHandle, win::BM_GETSTATE, 0, 0) & win::BST_PUSHED) != 0;
}

// RDW_UPDATENOW makes the paint happen before the call returns, so the flags that painting reads
// must be set beforehand.
void TmvBtnWnd::Repaint() {
    win::RedrawWindow(WndHandle, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_UPDATENOW);
}

// Gives 2 for pressed, 1 for focused, active or default, and 0 for normal. The order matters:
// pressed wins over everything and also drops any glow, and a disabled button is 0 even if it is
// the default one.
int TmvBtnWnd::CurrentState() {
    if (Down()) {
        ClearGlows();
        return 2;
    }
    if (!win::IsWindowEnabled(WndHandle)) return 0;
    if (win::GetFocus() == WndHandle ||
        (DefaultManager != nullptr && LookOf(DefaultManager)->ActiveControl == WndHandle))
        return 1;
    const win::DWORD style = CtrlStyle();
    const bool isDefault =
        SkinData->HostControl != nullptr ? (style & 0x0F) == win::BS_DEFPUSHBUTTON : (style & 1) != 0;
    return isDefault ? 1 : 0;
}

// The updating flag is cleared before Repaint because MV_WMPaint draws nothing while it is set,
// and the new hover state would not show.
void TmvBtnWnd::SetHovered(bool Hovered) {
    SkinData->Hovered = Hovered;
    SkinData->BackgroundStale = true;
    SkinData->SetUpdating(false);
    Repaint();
}

// Compares the pointer with the window rectangle, both in screen coordinates, and moves the
// manager's ActiveControl to or from this button. The manager is told only on a change, so
// repeated moves inside the button cost nothing more.
void TmvBtnWnd::AfterMouseMove() {
    if (!DefaultManagerUsable() || !win::IsWindowEnabled(WndHandle)) return;
    win::POINT p;
    mvMousePos(p);
    win::RECT r;
    win::GetWindowRect(WndHandle, &r);
    const bool inside = win::PtInRect(&r, p) != 0;
    if (inside && LookOf(DefaultManager)->ActiveControl != WndHandle)
        LookOf(DefaultManager)->SetActiveControl(WndHandle);
    else if (!inside && LookOf(DefaultManager)->ActiveControl == WndHandle)
        LookOf(DefaultManager)->SetActiveControl(nullptr);
}

bool TmvBtnWnd::AnswerParentUpdated() {
    return ParentUpdated();
}

// Returns false once the handler is detached; after a base call answers false, the code returns at
// once without touching the members again.
bool TmvBtnWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough()) {
        return PassOn(Message);
    }
    if (Message.Msg == SM_MORVANTCMD) {
        switch (SkinCommandOf(Message.WParam)) {
            case SKC_MOUSEENTER:
                // Entering counts only if the manager already holds this window as its active
                // control and the pointer is really over it; a late command that arrives after the
                // pointer has left is dropped.
                if (!SkinData->Hovered && DefaultManager != nullptr &&
                    LookOf(DefaultManager)->ActiveControl == WndHandle) {
                    win::POINT p;
                    mvMousePos(p);
                    win::RECT r;
                    win::GetWindowRect(WndHandle, &r);
                    if (!win::PtInRect(&r, p)) return !Detached();
                    SetHovered(true);
                    ShowGlowingIfNeeded(SkinData, false, WndHandle);
                }
                break;
            case SKC_MOUSELEAVE:
                // The glow goes before the button is repainted in its normal state; a leave
                // without a matching enter changes nothing here.
                if (SkinData->Hovered) {
                    ClearGlows();
                    SetHovered(false);
                }
                break;
            default:
                break;
        }
        return TmvMainWnd::mvWndProc(Message);
    }
    switch (Message.Msg) {
        case win::WM_MOVE:
            if (TsSkinManager* m = SkinData->GetSkinManager();
                m != nullptr && SkinOf(m)->IsValidSkinIndex(SkinData->SectionIndex)) {
                const auto& sec = *SkinOf(m)->SectionAt(SkinData->SectionIndex);
                // A transparent section shows what lies behind the button, so the cached picture
                // is out of date after a move. HotTransparency matters only while the control is
                // active.
                if (sec.Transparency > 0 || (sec.HotTransparency > 0 && ControlIsActive(SkinData))) {
                    SkinData->BackgroundStale = true;
                    Repaint();
                }
            }
            break;
        case win::WM_SETFOCUS:
        case win::WM_KILLFOCUS:
            if (win::IsWindowEnabled(WndHandle)) {
                {
                    // Redrawing is held off while the button's own procedure handles the message,
                    // so its standard look does not flash over the skin. The inner braces end the
                    // hold before the skinned redraw is requested.
                    TRedrawOff off(WndHandle);
                    if (!TmvMainWnd::mvWndProc(Message)) return false;
                }
                SkinData->HasFocus = Message.Msg == win::WM_SETFOCUS;
                SkinData->BackgroundStale = true;
                win::RedrawWindow(WndHandle, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_FRAME);
                return !Detached();
            }
            break;
        case win::WM_ENABLE:
        case win::WM_SETTEXT:
        case win::BM_SETSTATE:
            if (Visible(WndHandle)) {
                {
                    TRedrawOff off(WndHandle);
                    // BM_SETSTATE goes straight to the button's own procedure, while the other two
                    // messages take the base handler's route; all three then repaint at once with
                    // the new state.
                    const bool attached =
                        Message.Msg == win::BM_SETSTATE ? PassOn(Message) : TmvMainWnd::mvWndProc(Message);
                    if (!attached) return false;
                }
                SkinData->BackgroundStale = true;
                Repaint();
                return !Detached();
            }
            break;
        case win::WM_PAINT:
            // A hidden button is still painted while printing is in progress; otherwise a hidden
            // one is left to the base handler.
            if (Visible(WndHandle) || (SkinData->StateFlags & ssPrinting) != 0) {
                if (!SkinParamsSet) SetSkinParams();
                MV_WMPaint(Message);
                return !Detached();
            }
            break;
        case win::WM_ERASEBKGND:
        case win::WM_NCPAINT:
        case win::WM_UPDATEUISTATE:
            // Reported as handled with nothing drawn: WM_PAINT covers the whole window from the
            // cache, so separate erasing or frame drawing would only cause flicker.
            Message.Result = 1;
            return !Detached();
        case win::WM_MOUSEHOVER:
            // Hovering is turned into the skin command above, so both ways of entering pass the
            // same checks.
            SendAMessage(WndHandle, SKC_MOUSEENTER);
            break;
        case win::WM_MOUSELEAVE:
            if (DefaultManager != nullptr && LookOf(DefaultManager)->ActiveControl == WndHandle)
                LookOf(DefaultManager)->SetActiveControl(nullptr);
            break;
        case win::WM_PRINT:
            MV_WMPaint(Message);
            return !Detached();
        default:
            break;
    }
    if (!TmvMainWnd::mvWndProc(Message)) return false;
    // Runs after the base handler, and only if that left the handler attached.
    if (Message.Msg == win::WM_MOUSEMOVE) AfterMouseMove();
    return !Detached();
}

// Serves both WM_PAINT and WM_PRINT. BeginPaint is called only for a WM_PAINT that brings no
// device context in WParam; in that case the update region is validated even when drawing is
// skipped, which keeps WM_PAINT from coming back endlessly.
void TmvBtnWnd::MV_WMPaint(fw::TMessage& Message) {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    win::PAINTSTRUCT ps{};
    const bool begun = Message.Msg == win::WM_PAINT && Message.WParam == 0;
    if (begun) win::BeginPaint(WndHandle, &ps);
    // During an animation nothing is drawn unless a print target is set, and in that case the
    // updating flag is forced off so that the picture is produced.
    if (!CoreState().InAnimationProcess || SkinData->PrintTarget != nullptr) {
        SkinData->SetUpdating(SkinData->GetUpdating() && !CoreState().InAnimationProcess);
        if (!SkinData->UpdatingFlag) {
            TPaintTarget target(WndHandle, reinterpret_cast<win::HDC>(Message.WParam), false);
            SkinData->BackgroundStale = true;
            PrepareCache();
            CopyToDC(target.DC(), SkinData->CacheBitmap.get(), WndExtent.cx, WndExtent.cy);
        }
    }
    if (begun) win::EndPaint(WndHandle, &ps);
    Message.Result = 0;
}

// The order of steps is binding: the cache must have its size before anything is drawn, the
// caption selects the font that the glyph layout measures with, and dimming comes last so that it
// covers background, text and glyph alike.
void TmvBtnWnd::PrepareCache() {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    TCacheInfo ci = GetParentCacheHwnd(WndHandle);
    fw::TBitmap* cache = SizedCache(SkinData, WndExtent.cx, WndExtent.cy);
    PaintItem(SkinData, ci, true, CurrentState(), win::RECT{0, 0, WndExtent.cx, WndExtent.cy}, WndOrigin,
              cache, true);
    DrawCaption();
    DrawGlyph();
    if (!win::IsWindowEnabled(WndHandle)) DimDisabled(cache, ci, WndOrigin);
    SkinData->BackgroundStale = false;
}

void TmvBtnWnd::DrawCaption() {
    fw::TCanvas* canvas = SkinData->CacheBitmap->Canvas();
    // The font is chosen before CaptionRect is called, since TextRectSize measures with this
    // canvas.
    if (SkinData->HostControl != nullptr)
        canvas->SetFont(SkinData->HostControl->Font());
    else
        TakeWindowFont(canvas, WndHandle);
    win::RECT r = CaptionRect();
    win::UINT flags = win::DT_CENTER | win::DT_EXPANDTABS;
    if ((CtrlStyle() & win::BS_MULTILINE) == 0) flags |= win::DT_WORDBREAK;
    if ((WndExStyle(WndHandle) & win::WS_EX_RTLREADING) != 0) flags |= win::DT_RTLREADING;
    DoDrawText(r, flags);
    // The focus rectangle needs an enabled, focused button with a caption and a section that has
    // ShowFocus set; it is drawn one pixel outside the text rectangle.
    if (win::IsWindowEnabled(WndHandle) &&
        (win::SendMessage(WndHandle, win::BM_GETSTATE, 0, 0) & win::BST_FOCUS) != 0 && !Caption.empty()) {
        TsSkinArrays* m = SkinOf(SkinData->GetSkinManager());
        if (m != nullptr && m->IsValidSkinIndex(SkinData->SectionIndex) &&
            m->SectionAt(SkinData->SectionIndex)->ShowFocus) {
            win::InflateRect(&r, 1, 1);
            FocusRect(canvas, r, fw::clBtnFace, fw::clBtnFace);
        }
    }
}

void TmvBtnWnd::DoDrawText(win::RECT& R, win::UINT Flags) {
    fw::TCanvas* canvas = SkinData->CacheBitmap->Canvas();
    // A clear brush keeps the text from filling its background over the skin.
    canvas->Brush()->SetStyle(fw::bsClear);
    mvWriteTextEx(canvas, &Caption, true, R, Flags, SkinData, CurrentState() != 0);
}

// DT_CALCRECT only measures: the rectangle starts at the widest width allowed and comes back
// fitted to the text. An empty caption, or a call before the cache exists, gives a zero size.
win::SIZE TmvBtnWnd::TextRectSize() {
    win::RECT r{0, 0, MaxCaptionWidth(), 0};
    win::UINT flags = win::DT_CENTER | win::DT_EXPANDTABS | win::DT_CALCRECT | win::DT_NOPREFIX;
    if ((CtrlStyle() & win::BS_MULTILINE) == 0) flags |= win::DT_WORDBREAK;
    if (SkinData->CacheBitmap != nullptr && !Caption.empty())
        win::DrawText(SkinData->CacheBitmap->Canvas()->Handle(), Caption.c_str(), -1, &r, flags);
    else
        r = win::RECT{};
    return win::SIZE{r.right - r.left, r.bottom - r.top};
}

// Centres the measured text with a little spare width. For a 100 by 30 button and text of 40 by
// 14, x is 30 and y is 8, giving left 29, top 8, right 72, bottom 22; pressed, all four grow by
// one.
win::RECT TmvBtnWnd::CaptionRect() {
    const win::SIZE t = TextRectSize();
    const int w = WndExtent.cx, h = WndExtent.cy;
    const int x = (w - t.cx) / 2, y = (h - t.cy) / 2;
    win::RECT r{x - 1, y, w - x + 2, h - y};
    if (Down()) win::OffsetRect(&r, 1, 1);
    return r;
}

// The glyph's width is taken off, never going below zero: a 75-pixel button leaves 59 beside a
// 16-pixel glyph, and 73 without one.
int TmvBtnWnd::MaxCaptionWidth() {
    if (Caption.empty()) return 0;
    const int g = GlyphSize().cx;
    if (g > 0) return std::max(0, static_cast<int>(WndExtent.cx) - g);
    return WndExtent.cx - 2;
}

// ---- TmvBitBtnWnd -----------------------------------------------------------------------------------------

namespace {

// Null both for a window without a framework control and for a control of another class, so
// callers must be ready for either.
fw::TBitBtn* HostBitBtn(TsCommonData* SkinData) {
    fw::TControl* c = SkinData->HostControl;
    return c != nullptr && c->Is<fw::TBitBtn>() ? static_cast<fw::TBitBtn*>(c) : nullptr;
}

}  // namespace

win::SIZE TmvBitBtnWnd::GlyphSize() {
    if (fw::TBitBtn* b = HostBitBtn(SkinData)) {
        fw::TBitmap* g = b->Glyph();
        if (g == nullptr || g->Empty()) return win::SIZE{0, 0};
        // The bitmap holds its glyphs side by side, so a 32 by 16 bitmap with two glyphs gives 16
        // by 16. The lower bound of one prevents a division by zero.
        return win::SIZE{g->Width() / std::max(1, b->NumGlyphs()), g->Height()};
    }
    if (SkinData->HostControl == nullptr) {
        auto bmp = reinterpret_cast<win::HBITMAP>(
            win::SendMessage(WndHandle, win::BM_GETIMAGE, win::IMAGE_BITMAP, 0));
        win::BITMAP info{};
        if (bmp != nullptr && win::GetObject(bmp, sizeof info, &info) > 0)
            return win::SIZE{info.bmWidth, info.bmHeight};
    }
    return win::SIZE{0, 0};
}

// Only a glyph at the left or right takes width from the text. With width 100, margin -1, a
// 16-pixel glyph and spacing 4, the result is 80; with the glyph above or below it stays 100.
int TmvBitBtnWnd::MaxCaptionWidth() {
    fw::TBitBtn* b = HostBitBtn(SkinData);
    if (b == nullptr) return TmvBtnWnd::MaxCaptionWidth();
    if (Caption.empty()) return 0;
    int w = b->Width() - 2 * std::max(0, b->Margin());
    const win::SIZE g = GlyphSize();
    if ((b->Layout() == fw::blGlyphLeft || b->Layout() == fw::blGlyphRight) && g.cy != 0)
        w -= g.cx + b->Spacing();
    return w;
}

win::RECT TmvBitBtnWnd::CaptionRect() {
    fw::TBitBtn* b = HostBitBtn(SkinData);
    const win::SIZE g = GlyphSize();
    if (b == nullptr) {
        win::RECT r = TmvBtnWnd::CaptionRect();
        // Moves the text right by half the glyph and one pixel, so that text and glyph together
        // stay roughly centred; a 16-pixel glyph shifts it by 9.
        if (g.cx > 0) win::OffsetRect(&r, g.cx / 2 + 1, 0);
        return r;
    }
    win::POINT glyphPos{};
    win::RECT text{};
    CalcButtonLayout(win::RECT{0, 0, WndExtent.cx, WndExtent.cy}, win::POINT{g.cx, g.cy}, TextRectSize(),
                     b->Layout(), fw::taCenter, 0, 0, glyphPos, text, 1);
    if (CurrentState() == 2) win::OffsetRect(&text, 1, 1);
    return text;
}

win::RECT TmvBitBtnWnd::GlyphRect() {
    const win::SIZE g = GlyphSize();
    const win::SIZE t = TextRectSize();
    const int w = WndExtent.cx, h = WndExtent.cy;
    fw::TBitBtn* b = HostBitBtn(SkinData);
    if (b == nullptr) {
        if (g.cx <= 0) return win::RECT{};
        const win::RECT c = CaptionRect();
        const int x = c.left - 2 - g.cx;
        // Only y needs the pressed offset, because x is derived from CaptionRect, which has
        // already moved.
        const int y = (h - g.cy) / 2 + (Down() ? 1 : 0);
        return win::RECT{x, y, x + g.cx, y + g.cy};
    }
    // Spacing counts only when glyph and caption both exist, so a lone glyph is centred exactly
    // along the layout's axis.
    const int sp = g.cx > 0 && !Caption.empty() ? b->Spacing() : 0;
    const int hx = (w - g.cx - t.cx - sp) / 2, hy = (h - g.cy - t.cy - sp) / 2;
    int x = 0, y = 0;
    switch (b->Layout()) {
        case fw::blGlyphLeft:
            x = hx;
            y = (h - g.cy) / 2;
            break;
        case fw::blGlyphRight:
            // This is the left edge of the centred group plus text and spacing. With w 100, text
            // 40, glyph 16 and spacing 4, the group starts at 20 and the glyph at 64.
            x = (w + sp + t.cx - g.cx) / 2;
            y = (h - g.cy) / 2;
            break;
        case fw::blGlyphTop:
            x = (w - g.cx) / 2 + 1;
            y = hy;
            break;
        case fw::blGlyphBottom:
            x = (w - g.cx) / 2 + 1;
            y = h - hy - g.cy;
            break;
    }
    if (CurrentState() == 2) {
        ++x;
        ++y;
    }
    return win::RECT{x, y, x + g.cx, y + g.cy};
}

// Draws nothing unless the host is a TBitBtn with a non-empty glyph. Strips of several glyphs and
// bitmaps that are not 32-bit go through DrawGlyphEx, which is given the count and the button's
// state.
void TmvBitBtnWnd::DrawGlyph() {
    fw::TBitBtn* b = HostBitBtn(SkinData);
    if (b == nullptr || b->Glyph() == nullptr || b->Glyph()->Empty()) return;
    const win::RECT r = GlyphRect();
    fw::TBitmap* glyph = b->Glyph();
    if (b->NumGlyphs() > 1 || glyph->PixelFormat() != fw::pf32bit) {
        DrawGlyphEx(glyph, SkinData->CacheBitmap.get(), r, b->NumGlyphs(), b->Enabled(), dgBlended,
                    CurrentState(), 0, Down(), false);
        return;
    }
    // A single 32-bit glyph keeps its alpha.
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    // The constant alpha of 255 adds no fading, so only the per-pixel alpha counts; AC_SRC_ALPHA
    // expects colours already multiplied by it.
    win::BLENDFUNCTION bf{win::AC_SRC_OVER, 0, 255, win::AC_SRC_ALPHA};
    win::AlphaBlend(cache->Canvas()->Handle(), r.left, r.top, glyph->Width(), glyph->Height(),
                    glyph->Canvas()->Handle(), 0, 0, glyph->Width(), glyph->Height(), bf);
}

}  // namespace skin
