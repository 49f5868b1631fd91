/*
 * Draws and runs skinned check boxes and radio buttons over the framework's native ones. A window
 * message enters TsCheckCore::WndProc, which deals with skin commands, then focus and hover, then
 * the remaining skinned messages, and gives the native handling whatever is left. Painting builds
 * one cached image of background, caption and box, and copies it to the window; looks kept during
 * hover changes can replace that work. The core holds the shared state (Pressed, the fade, the
 * skin data) and asks its host, through TsCheckHost, for what differs: the check state, the mask,
 * the image list and the effect of a click. A click or a native message may free the control, so
 * after such calls survival is tested before a member is touched.
 */
#include "skin/controls/check_box.h"

#include <algorithm>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "platform/controls/button.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/controls_state.h"
#include "skin/controls/skinned_control.h"
#include "skin/controls/skinned_edit.h"
#include "skin/core/consts.h"
#include "skin/core/messages.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/graph_utils.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/text_paint.h"

namespace skin {

namespace {

// The cell of a glyph strip of Cells cells for the pressed and active flags.
int CellOf(int Cells, bool Pressed, bool Active) {
    // The cell is limited to what the strip has: a pressed box uses cell 2 of three, cell 1 of two
    // and cell 0 of one. The outer max keeps the result at 0 for a strip of no cells.
    if (Pressed) return std::max(0, std::min(2, Cells - 1));
    if (Active) return std::max(0, std::min(1, Cells - 1));
    return 0;
}

// One cell's width of a strip W x H: W when W is not a multiple of H, else W div (W div H).
int CellWidth(int W, int H) {
    // A 48 x 16 strip holds 48 / 16 = 3 cells of 48 / 3 = 16 pixels, while a 40 x 16 one counts as
    // a single cell of 40. The test of W / H also keeps a zero width from dividing by zero.
    if (H <= 0 || W % H != 0 || W / H == 0) return W;
    return W / (W / H);
}

// Null when the manager has no skin arrays, so callers test the result before they measure or
// draw.
const TsMaskData* MaskOf(const TsCommonData* Data, int Mask) {
    TsSkinArrays* m = SkinOf(Data->GetSkinManager());
    return m != nullptr ? m->MaskAt(Mask) : nullptr;
}

}  // namespace

// ---- TsCheckCore -------------------------------------------------------------------------------------

TsCheckCore::TsCheckCore(fw::TButtonControl* Host, TsCheckHost* Check, int CtrlCode)
    : Host(Host), Check(Check), SkinData(std::make_unique<TsCommonData>(Host, false)) {
    SkinData->CtrlCode = CtrlCode;
}

TsCheckCore::~TsCheckCore() {
    StopFade();
}

// A read-only box never takes the hot look, whatever the skin data says of the mouse or the focus.
bool TsCheckCore::Active() const {
    return ControlIsActive(SkinData.get()) && !ReadOnly;
}

// Only state 1 picks the checked bitmap, so a grayed box (state 2) shows the unchecked one. An
// empty bitmap counts as none and gives null; the result stays owned by the core.
fw::TBitmap* TsCheckCore::Glyph() const {
    fw::TBitmap* b = Check->DrawnState() == 1 ? GlyphChecked.get() : GlyphUnChecked.get();
    return b->Empty() ? nullptr : b;
}

// Takes the same order of sources as DrawCheckArea: the image list, then the host's own bitmap.
// The 16 is used when neither exists; CheckRect measures the skin's mask itself in that case.
int TsCheckCore::GlyphWidth() const {
    int w = 0, h = 0;
    if (Check->ListGlyphSize(w, h)) return CellWidth(w, h);
    if (fw::TBitmap* g = Glyph()) return CellWidth(g->Width(), g->Height());
    return 16;
}

int TsCheckCore::GlyphHeight() const {
    int w = 0, h = 0;
    if (Check->ListGlyphSize(w, h)) return h;
    if (fw::TBitmap* g = Glyph()) return g->Height();
    return 16;
}

// Centres the box vertically: a 16 pixel box in a control 20 high starts at y = 2. lrRightJustify
// puts the box at the left edge with the caption to its right; the other alignment puts it at the
// right edge.
win::RECT TsCheckCore::BoxAt(int W, int H) const {
    const int y = (Host->Height() - H) / 2;
    if (Check->AlignmentOfBox() == fw::lrRightJustify) return win::RECT{Margin, y, Margin + W, y + H};
    return win::RECT{Host->Width() - W - Margin, y, Host->Width() - Margin, y + H};
}

// The rectangle that autosizing and the caption layout reckon with, so it has to follow the glyph
// that is drawn. Without a list or a bitmap it comes from the skin's mask, where the grayed state
// is measured by the unchecked mask.
win::RECT TsCheckCore::CheckRect() const {
    int w = 0, h = 0;
    if (!Check->ListGlyphSize(w, h) && Glyph() == nullptr) {
        if (const TsMaskData* md =
                MaskOf(SkinData.get(), Check->GlyphMaskIndex(Check->DrawnState() == 1 ? 1 : 0)))
            return BoxAt(WidthOfImage(*md), HeightOfImage(*md));
        // With no mask there is nothing to centre; a nominal 16 x 16 square still leaves the
        // caption its place.
        return win::RECT{0, 0, 16, 16};
    }
    return BoxAt(GlyphWidth(), GlyphHeight());
}

// Returns false, with both sizes untouched, when the control must keep its bounds. The caption is
// measured before the skinned test because both branches need it.
bool TsCheckCore::CanAutoSize(int& NewWidth, int& NewHeight) {
    const std::string text = Host->Caption();
    win::SIZE ext{0, 0};
    if (!text.empty()) ext = GetStringSize(Host->Font()->Handle(), text);
    if (SkinData->Skinned()) {
        if (Host->HasState(fw::csLoading) || !Host->AutoSize()) return false;
        const win::RECT r = CheckRect();
        // With Margin 2, TextIndent 4, a 16 x 16 box and text of 50 x 13, the width is 16 + 4 +
        // (50 + 4 + 8) = 82 and the height max(16, 13 + 4) + 2 = 19. Without a caption only the
        // box and its margins count.
        NewWidth = (r.right - r.left) + 2 * Margin + (text.empty() ? 0 : ext.cx + TextIndent + 8);
        NewHeight = std::max<int>(r.bottom - r.top, (text.empty() ? 0 : ext.cy) + 2 * Margin) + 2;
        return true;
    }
    if (!Host->AutoSize()) return false;
    NewWidth = ext.cx + 20;
    NewHeight = std::max<int>(ext.cy + 4, 20);
    return true;
}

// ---- Painting ----------------------------------------------------------------------------------------

int TsCheckCore::HoverState() const {
    // Packs what changes the look into one number, so that a kept picture is reused only for an
    // equal look. Bits 2 and 3 hold the check state, bits 8 to 10 the forced paint state plus one.
    // An active, checked, enabled box with ShowFocus and WordWrap, unfocused and with PaintState
    // -1, gives 1 + 4 + 32 + 64 + 128 = 229. A new property that alters the picture needs a bit
    // here.
    return (Active() ? 1 : 0) | (Pressed ? 2 : 0) | ((Check->DrawnState() & 3) << 2) |
           (Host->Focused() ? 16 : 0) | (Host->Enabled() ? 32 : 0) | (ShowFocus ? 64 : 0) |
           (WordWrap ? 128 : 0) | (((ControlsState().PaintState + 1) & 7) << 8);
}

// Builds the image from back to front: the section's background, the caption, the box. A kept
// picture that can be restored replaces all of it.
void TsCheckCore::PrepareCache() {
    if (Pictures.Restore(SkinData.get())) return;
    InitCacheBmp(SkinData.get());
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    // The canvas font has to be set before DrawCheckText, which measures and draws with this
    // canvas.
    cache->Canvas()->Font()->Assign(Host->Font());
    const TCacheInfo parentCI = GetParentCache(SkinData.get());
    PaintItem(SkinData.get(), parentCI, true, Active() ? 1 : 0,
              win::RECT{0, 0, cache->Width(), Host->Height()}, win::POINT{Host->Left(), Host->Top()}, cache,
              false);
    DrawCheckText();
    DrawCheckArea();
    // The disabled look comes last because it works on the finished picture, caption and box
    // included.
    if (!Host->Enabled())
        BmpDisabledKind(cache, DisabledKind, Host->Parent(), parentCI, win::POINT{Host->Left(), Host->Top()});
    SkinData->BackgroundStale = false;
    Pictures.Keep(SkinData.get());
}

// Measures the caption first, then places it beside the box and draws it into the cache, with the
// focus frame around it.
void TsCheckCore::DrawCheckText() {
    const std::string text = Host->Caption();
    if (text.empty()) return;
    fw::TCanvas* canvas = SkinData->CacheBitmap->Canvas();
    const win::RECT box = CheckRect();
    const int boxW = box.right - box.left;
    // The width left for the caption: a control 120 wide with a 16 pixel box, TextIndent 4 and
    // Margin 2 leaves 120 - 16 - 4 - 4 - 2 = 94.
    const int avail = Host->Width() - boxW - TextIndent - 2 * Margin - 2;
    win::RECT m{0, 0, avail, 0};
    // DT_CALCRECT draws nothing; it only sets m to the size that the text needs, wrapped within
    // avail or on one line.
    mvDrawText(canvas->Handle(), text, m,
               win::DT_CALCRECT | (WordWrap ? win::DT_WORDBREAK : win::DT_SINGLELINE));
    const int th = m.bottom - m.top, tw = m.right - m.left;
    // Text taller than the control starts at Margin instead of above the top edge, so its first
    // line stays in view and the end is cut off.
    const int top = std::max((Host->Height() - th) / 2, Margin), bottom = top + th;
    const bool rtl = Host->UseRightToLeftReading();
    win::UINT flags = 0;
    win::RECT r{};
    if (Check->AlignmentOfBox() == fw::lrLeftJustify) {
        r = win::RECT{Margin, top, avail + Margin, bottom};
    } else if (rtl) {
        const int c = Host->Width() - Margin - boxW - TextIndent - 4;
        r = win::RECT{c - tw, top, c, bottom};
        if (!WordWrap) flags |= win::DT_RIGHT;
    } else {
        // Works out to Margin + boxW + TextIndent + 4. With the figures 120, 94 and 2 it is 120 -
        // 94 - 2 + 2 = 26, which is 8 pixels past a box ending at 18.
        const int c = Host->Width() - avail - Margin + 2;
        r = win::RECT{c, top, c + tw, bottom};
    }
    win::OffsetRect(&r, WordWrap ? -1 : 0, -1);
    flags |= WordWrap ? (win::DT_WORDBREAK | win::DT_CENTER) : win::DT_SINGLELINE;
    if (rtl) flags |= win::DT_RTLREADING;
    mvWriteTextEx(canvas, &text, true, r, flags, SkinData.get(), Active());
    if (Host->Focused() && ShowFocus) {
        // The three adjustments combine: one pixel is added at each side and the top stays where
        // it was. The bottom stays too for a single line and moves down by one for wrapped text.
        if (!WordWrap) --r.bottom;
        ++r.top;
        win::InflateRect(&r, 1, 1);
        FocusRect(canvas, r, fw::clBtnFace, fw::clBlack);
    }
}

// Draws the box from the first source that exists: the image list, the host's bitmap, then the
// skin's mask. CheckRect and GlyphWidth go by the same order, and a change here has to be made
// there as well.
void TsCheckCore::DrawCheckArea() {
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    if (cache->Width() <= 0) return;
    const bool active = Active();
    int lw = 0, lh = 0;
    if (Check->ListGlyphSize(lw, lh)) {
        const int cells = lh > 0 ? lw / lh : 1;
        Check->DrawListGlyph(cache, CheckRect(), CellOf(cells, Pressed, active));
        return;
    }
    if (fw::TBitmap* g = Glyph()) {
        if (g->Width() <= 0 || g->Height() <= 0) return;
        const int cells = g->Width() / g->Height();
        // A bitmap whose width is no multiple of its height is one picture: cell 0 with GlyphWidth
        // giving the full width. A 48 x 16 bitmap on a pressed box gives cell 2, so the source
        // runs from x = 32 to 48.
        const int cell = (g->Width() % g->Height() == 0) ? CellOf(cells, Pressed, active) : 0;
        const int gw = GlyphWidth(), gh = GlyphHeight();
        // The conversion to 32 bits is done on a copy, which leaves the host's stored glyph in its
        // own format.
        fw::TBitmap src;
        src.Assign(g);
        src.SetPixelFormat(fw::pf32bit);
        CopyByMask(CheckRect(), win::RECT{gw * cell, 0, gw * (cell + 1), gh}, cache, &src, EmptyCI, false);
        return;
    }
    // A PaintState from 0 to 2 overrides the real check state, but only for glyphs from the skin;
    // lists and bitmaps were dealt with above. HoverState includes it so that a forced look is not
    // mistaken for the real one.
    const int forced = ControlsState().PaintState;
    const int state = forced >= 0 && forced <= 2 ? forced : Check->DrawnState();
    const int mask = Check->GlyphMaskIndex(state);
    const TsMaskData* md = MaskOf(SkinData.get(), mask);
    if (md == nullptr) return;
    // Placed by the size of the mask being drawn, since a grayed or forced state can have a mask
    // of another size than the one CheckRect measured.
    const win::RECT r = BoxAt(WidthOfImage(*md), HeightOfImage(*md));
    DrawSkinGlyph(cache, win::POINT{r.left, r.top}, Pressed ? 2 : (active ? 1 : 0), 1, *md,
                  MakeCacheInfo(cache, 0, 0));
}

// Paints the whole box on DC, or between BeginPaint and EndPaint when DC is null. Three cases are
// told apart: updating and a running fade leave the window alone, otherwise a kept picture or a
// freshly prepared cache is copied.
void TsCheckCore::PaintHandler(win::HDC DC) {
    if (!Host->HandleAllocated()) return;
    const win::HWND h = Host->Handle();
    win::PAINTSTRUCT ps{};
    const bool own = DC == nullptr;
    // The paint's own device context serves: the whole image is copied, the update region takes
    // what it needs of it.
    win::HDC dc = own ? win::BeginPaint(h, &ps) : DC;
    // Ends the paint on each way out of the function, and only when it was begun here; a DC passed
    // in stays the caller's.
    struct Release {
        win::HWND h;
        bool own;
        win::PAINTSTRUCT* ps;
        ~Release() {
            if (own) win::EndPaint(h, ps);
        }
    } release{h, own, &ps};
    // Nothing is drawn while the updating flag stands, although BeginPaint has already validated
    // the window. The picture therefore has to be asked for again, which SKC_PARENTUPDATED does in
    // SkinnedMessage. Painted(nullptr) records that what the window shows is not known.
    if (SkinData->GetUpdating()) {
        SkinData->SetUpdating(true);
        Pictures.Painted(nullptr);
    } else if (!(FadeTimer != nullptr && FadeTimer->Enabled())) {
        // A box wholly inside its parent keeps its image when the parent repaints around it.
        RefreshClipped(SkinData.get(), Host);
        // A hover puts the kept picture on the window as it was shown, while no cache holds another
        // image: only the part in which it differs from the picture the window shows already.
        fw::TBitmap* kept = SkinData->CacheBitmap == nullptr ? Pictures.Kept() : nullptr;
        if (kept != nullptr) {
            const win::RECT r = Pictures.KeptChange(dc);
            // An empty rectangle means the window already shows this picture, so no pixel is
            // copied.
            if (r.right > r.left && r.bottom > r.top)
                BitBltCopy(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, kept->HandleToRead(),
                           r.left, r.top);
            Pictures.Painted(dc);
        } else {
            // A copy leaves the context as it was; painting the cache may not.
            const int saved = win::SaveDC(dc);
            PrepareCache();
            UpdateCorners(SkinData.get(), 0);
            // Kept as shown where the cache is let go after painting (a section that fades keeps it).
            if (!FadingEnabled(SkinData.get())) Pictures.Keep(SkinData.get(), nullptr, false, true);
            // The copy has to precede ReleasePaintedCache, which may let go of the bitmap it reads
            // from.
            win::BitBlt(dc, 0, 0, Host->Width(), Host->Height(), SkinData->CacheBitmap->Canvas()->Handle(), 0,
                        0, win::SRCCOPY);
            // Painting the cache may have changed the context's clip: what the copy covered is not known.
            Pictures.Painted(nullptr);
            ReleasePaintedCache(SkinData.get());
            win::RestoreDC(dc, saved);
        }
    } else {
        // A running fade puts its own pictures on the window; painting the final state here would
        // show through as a flash.
        Pictures.Painted(nullptr);
    }
}

// ---- Window procedure --------------------------------------------------------------------------------

void TsCheckCore::TakeFocus() {
    if (Host->Focused() || !Host->CanFocus()) return;
    Host->SetFocus();
}

// Pressed is set before the focus moves, because gaining the focus repaints the box and should
// already show it pressed.
void TsCheckCore::Pressing() {
    Pressed = true;
    TakeFocus();
}

// The order of the stages matters: skin commands come first, then focus and hover, then the
// readiness test and the common skin handling, and last the skinned or unskinned treatment. A
// stage that answers the message returns, and only what none of them answered reaches the native
// handling at the end.
void TsCheckCore::WndProc(fw::TMessage& m) {
    // Nothing of the box is touched after these: a handler of its mouse events may free it.
    if (SkinTakesNoPart(m)) {
        Check->InheritedWndProc(m);
        return;
    }
    if (m.Msg == SM_MORVANTCMD) {
        // A skin change that is not this box's own breaks out of the switch and takes the ordinary
        // route, without stopping the fade or repainting here.
        const bool own = IsOwnSkinChange(m, SkinData.get());
        switch (SkinCommandOf(m.WParam)) {
            case SKC_NEWSKIN:
                if (!own) break;
                // The fade is stopped before the common handling changes the skin, so that no
                // picture of the old look is put on the window afterwards.
                StopFade();
                CommonWndProc(m, SkinData.get());
                return;
            case SKC_REMOVESKIN:
                if (!own) break;
                StopFade();
                CommonWndProc(m, SkinData.get());
                // The native window takes the check state back.
                if (Host->HandleAllocated())
                    win::SendMessage(Host->Handle(), win::BM_SETCHECK,
                                     static_cast<win::WPARAM>(Check->DrawnState()), 0);
                Host->Repaint();
                return;
            case SKC_REFRESH:
                if (!own) break;
                StopFade();
                CommonWndProc(m, SkinData.get());
                // A refreshed skin can bring masks of another size, and the automatic size is
                // derived from them, so the size is settled before the repaint.
                Check->AdjustHostSize();
                Host->Repaint();
                return;
            case SKC_ISSKINNED:
                m.Result = 1;
                return;
            case SKC_STOPFADING:
                StopFade();
                return;
            // Breaks instead of returning: the cache is made ready, and the message still goes
            // through the common handling below.
            case SKC_PREPARECACHE:
                PrepareCache();
                break;
            case SKC_GETAPPLICATION:
                m.Result = reinterpret_cast<win::LRESULT>(fw::Application);
                return;
            default:
                break;
        }
    }
    // Runs ahead of CommonWndProc because focus and hover messages have to set the skin state
    // themselves; false lets the message go on.
    if (SkinData->Skinned(true) && SkinnedFirst(m)) return;
    if (!ControlIsReady(Host)) {
        Check->InheritedWndProc(m);
        return;
    }
    CommonWndProc(m, SkinData.get());
    if (SkinData->Skinned(true)) {
        if (SkinnedMessage(m)) return;
    } else {
        // Unskinned, the native button does the work and the core only tracks Pressed and holds
        // back input from a read-only box. A release clears Pressed before the read-only test, so
        // a box made read-only during a press does not stay pressed.
        switch (m.Msg) {
            case win::BM_SETCHECK:
            case win::BM_SETSTATE:
                if (Pressed && ReadOnly) return;
                break;
            case win::WM_LBUTTONDBLCLK:
                if (ReadOnly) return;
                break;
            case win::WM_KEYDOWN:
            case win::WM_LBUTTONDOWN:
                if (ReadOnly) return;
                Pressed = true;
                break;
            case win::WM_KEYUP:
            case win::WM_LBUTTONUP:
                Pressed = false;
                if (ReadOnly) return;
                break;
            default:
                break;
        }
    }
    Check->InheritedWndProc(m);
}

// Handles focus and hover for the skinned box. True means answered, or that the host was freed
// meanwhile; in both cases the caller must return at once.
bool TsCheckCore::SkinnedFirst(fw::TMessage& m) {
    const bool enabled = Host->Enabled();
    switch (m.Msg) {
        case win::WM_SETFOCUS:
        case fw::CM_ENTER:
            if (Designing()) return false;
            // A disabled box swallows the message, so the native button neither reacts nor draws.
            if (!enabled) return true;
            // The native handling can run event handlers that free the box. When it did not
            // survive, no member may be touched any more, and true makes WndProc leave.
            if (!fw::Survives(Host, [&] { Check->InheritedWndProc(m); })) return true;
            SkinData->BackgroundStale = true;
            if (FadeTimer != nullptr)
                FadeTimer->Change();
            else
                Host->Repaint();
            return true;
        case win::WM_KILLFOCUS:
        case fw::CM_EXIT:
            if (Designing() || !enabled) return false;
            StopFade();
            {
                // The native button would draw itself on losing the focus, so redrawing is held
                // back for this block only. The block has to close before Invalidate asks for the
                // skinned paint.
                TRedrawSuspended off(Host);
                if (!fw::Survives(Host, [&] { Check->InheritedWndProc(m); })) return true;
            }
            SkinData->HasFocus = false;
            SkinData->Hovered = false;
            // Losing the focus cancels a press: a later release finds Pressed false and does not
            // click.
            Pressed = false;
            Host->Invalidate();
            return true;
        case fw::CM_MOUSEENTER:
            // The test of Hovered lets only the first of repeated enter messages start a change.
            // It is set before DoChangePaint so that HoverState() describes the look about to be
            // shown.
            if (enabled && !Designing() && !SkinData->Hovered) {
                SkinData->Hovered = true;
                DoChangePaint(FadeTimer, SkinData.get(), false,
                              EventEnabled(aeMouseEnter, AnimatEvents, nullptr), fdUp, &Pictures,
                              HoverState(), [this](win::HDC dc) { PaintHandler(dc); });
            }
            return false;
        case fw::CM_MOUSELEAVE:
            if (enabled && !Designing()) {
                SkinData->Hovered = false;
                // Leaving the box cancels the press too. Dragging off and back before releasing
                // therefore does not click.
                Pressed = false;
                DoChangePaint(FadeTimer, SkinData.get(), false,
                              EventEnabled(aeMouseLeave, AnimatEvents, nullptr), fdUp, &Pictures,
                              HoverState(), [this](win::HDC dc) { PaintHandler(dc); });
            }
            return false;
        default:
            return false;
    }
}

// Completes a press by mouse or space: the click first, then the repaint in the new state, then
// the host's event.
void TsCheckCore::ReleasePress(fw::TMessage& m) {
    if (Pressed) {
        // Cleared before the click, because Release can change the check state and repaint at
        // once, which must not show the pressed look.
        Pressed = false;
        // The release clicks, and the click may free the box.
        if (!fw::Survives(Host, [&] { Check->Release(); })) return;
    }
    Host->Repaint();
    // Sent even when the press was cancelled, so handlers still learn of the release.
    Check->FireEvent(m);
}

// Handles the remaining messages of a skinned box; true keeps the message from the native button.
// Disabled or at design time (live false), keys and mouse are left to the native handling.
bool TsCheckCore::SkinnedMessage(fw::TMessage& m) {
    const bool live = Host->Enabled() && !Designing();
    if (m.Msg == SM_MORVANTCMD) {
        // The parent's new background shows through on the box's next paint, which follows the
        // parent's in the loop's order: never a paint inside the parent's. A box that waits for a
        // paint of all of it already (a form being shown) needs no second call. Answered here, as
        // the box also repaints when it did not wait but may be partly hidden (Clipped), a
        // condition the shared description (TParentUpdatedAnswer) does not hold.
        if (SkinCommandOf(m.WParam) == SKC_PARENTUPDATED && (SkinData->GetUpdating() || SkinData->Clipped)) {
            SkinData->SetUpdating(false);
            if (!Designing() && !WholePaintPending(Host)) Host->Invalidate();
        }
        return false;
    }
    switch (m.Msg) {
        // The native button redraws itself on these messages and would paint over the skinned
        // picture, so they stop here.
        case win::WM_ENABLE:
        case win::WM_NCPAINT:
        case win::BM_SETSTATE:
            return true;
        case win::WM_PAINT:
            PaintHandler(reinterpret_cast<win::HDC>(m.WParam));
            return !Designing();
        case win::WM_ERASEBKGND:
            // Reports the background as erased: the cached image covers the whole box, and a
            // separate erase would flicker.
            m.Result = 1;
            return true;
        case win::WM_PRINT:
            // With the updating flag set PaintHandler would draw nothing, and the printed picture
            // would lack the box.
            SkinData->SetUpdating(false);
            PaintHandler(reinterpret_cast<win::HDC>(m.WParam));
            return false;
        case win::BM_SETCHECK:
            // The host takes the new check state first, since the repaint below reads it through
            // DrawnState. A running fade leads to the old state and is stopped.
            Check->TakeSetCheck(m);
            if (FadeTimer != nullptr && FadeTimer->Enabled()) StopFade();
            SkinData->BackgroundStale = true;
            if (Designing())
                SkinData->Invalidate();
            else
                DoChangePaint(FadeTimer, SkinData.get(), true, EventEnabled(aeMouseUp, AnimatEvents, nullptr),
                              fdUp);
            return true;
        case win::WM_KEYDOWN:
            if (!live || m.WParam != win::VK_SPACE) return false;
            // A read-only box swallows space, so the native button cannot toggle it.
            if (ReadOnly) return true;
            Pressing();
            Host->Repaint();
            // The native handling does not see this message, so the host's key event has to be
            // raised from here.
            Check->FireEvent(m);
            return true;
        case win::WM_KEYUP:
            if (!live || m.WParam != win::VK_SPACE) return false;
            if (ReadOnly) return true;
            ReleasePress(m);
            return true;
        // A double click counts as a second press, so its release clicks again and two quick
        // clicks toggle a check box twice.
        case win::WM_LBUTTONDOWN:
        case win::WM_LBUTTONDBLCLK:
            if (!live) return false;
            if (ReadOnly) return true;
            Pressed = true;
            DoChangePaint(FadeTimer, SkinData.get(), true, EventEnabled(aeMouseDown, AnimatEvents, nullptr),
                          fdUp);
            TakeFocus();
            Check->FireEvent(m);
            return true;
        case win::WM_LBUTTONUP:
            if (!live) return false;
            // No click comes of it: Release is left out, and only the look and the mouse event
            // follow.
            if (ReadOnly) {
                Pressed = false;
                Host->Repaint();
                Check->FireEvent(m);
                return true;
            }
            ReleasePress(m);
            return true;
        case fw::CM_ENABLEDCHANGED:
            // A fade would go on showing the enabled look, so it ends before the box is drawn
            // disabled.
            if (!Host->Enabled()) StopFade();
            Check->InheritedWndProc(m);
            Host->Repaint();
            return true;
        case fw::CM_TEXTCHANGED:
            if (Host->AutoSize()) Check->AdjustHostSize();
            Host->Repaint();
            return true;
        default:
            return false;
    }
}

// ---- TsCheckControl ----------------------------------------------------------------------------------

template <class Base>
void TsCheckControl<Base>::Loaded() {
    // The base call comes first, as it ends the loading state. While that lasts, CanAutoSize
    // refuses a skinned box, so the automatic size is worked out here at last.
    Base::Loaded();
    core_.SkinData->Loaded();
    this->AdjustSize();
}

template <class Base>
void TsCheckControl<Base>::FireEvent(fw::TMessage& m) {
    // Only the mouse events use this shift state. In a key message WParam holds the key code, not
    // modifier flags, and those events get an empty set.
    const fw::TShiftState shift = fw::KeysToShiftState(m.WParam);
    switch (m.Msg) {
        case win::WM_KEYDOWN: {
            // The event gets a local copy of the key, so a change made by a handler goes no
            // further.
            win::WORD key = static_cast<win::WORD>(m.WParam);
            this->KeyDown(key, {});
            break;
        }
        case win::WM_KEYUP: {
            win::WORD key = static_cast<win::WORD>(m.WParam);
            this->KeyUp(key, {});
            break;
        }
        case win::WM_LBUTTONDBLCLK:
            this->DblClick();
            break;
        case win::WM_LBUTTONDOWN:
            this->MouseDown(fw::mbLeft, shift, m.XPos(), m.YPos());
            break;
        case win::WM_LBUTTONUP:
            this->MouseUp(fw::mbLeft, shift, m.XPos(), m.YPos());
            break;
        default:
            break;
    }
}

template <class Base>
void TsCheckControl<Base>::Changed() {
    // The automatic size depends on margins, indent and glyphs, so it is brought up to date before
    // the new paint is asked for.
    if (this->AutoSize()) this->AdjustSize();
    this->Invalidate();
}

template <class Base>
void TsCheckControl<Base>::SetMargin(int Value) {
    if (core_.Margin == Value) return;
    core_.Margin = Value;
    Changed();
}

template <class Base>
void TsCheckControl<Base>::SetTextIndent(int Value) {
    if (core_.TextIndent == Value) return;
    core_.TextIndent = Value;
    Changed();
}

template <class Base>
void TsCheckControl<Base>::SetShowFocus(bool Value) {
    if (core_.ShowFocus == Value) return;
    core_.ShowFocus = Value;
    this->Invalidate();
}

template <class Base>
void TsCheckControl<Base>::SetWordWrap(bool Value) {
    if (core_.WordWrap == Value) return;
    core_.WordWrap = Value;
    core_.SkinData->BackgroundStale = true;
    // A change of wrapping, in either direction, turns AutoSize off; the box keeps its present
    // bounds and the caption is laid out within them.
    if (this->AutoSize()) this->SetAutoSize(false);
    this->Repaint();
}

template <class Base>
void TsCheckControl<Base>::SetDisabledKind(TsDisabledKind Value) {
    if (core_.DisabledKind == Value) return;
    core_.DisabledKind = Value;
    core_.SkinData->Invalidate();
}

template <class Base>
void TsCheckControl<Base>::SetGlyphChecked(fw::TBitmap* Value) {
    // Assign copies the picture into the core's own bitmap, so Value stays the caller's.
    core_.GlyphChecked->Assign(Value);
    Changed();
}

template <class Base>
void TsCheckControl<Base>::SetGlyphUnChecked(fw::TBitmap* Value) {
    core_.GlyphUnChecked->Assign(Value);
    Changed();
}

// The member templates are defined in this source file, so they are instantiated here for the two
// framework classes that use them; a further base class needs its own line.
template class TsCheckControl<fw::TCustomCheckBox>;
template class TsCheckControl<fw::TRadioButton>;

// ---- TsCheckBox --------------------------------------------------------------------------------------

void RegisterSkinnedCheckControls() {
    fw::RegisterClasses<TsCheckBox, TsRadioButton>();
}

TsCheckBox::TsCheckBox(fw::TComponent* AOwner) : TsCheckControl(AOwner, 32) {
    // A box created in code is not streamed and gets no Loaded call, so the skin data is made
    // ready here as well.
    core_.SkinData->Loaded();
    SetAutoSize(true);
}

TsCheckBox::~TsCheckBox() {
    // Stopped already here, while the host is still whole: a fade that paints calls virtual
    // methods of this class, which are gone by the time the core's own destructor runs.
    core_.StopFade();
}

void TsCheckBox::Notification(fw::TComponent* AComponent, fw::TOperation Operation) {
    fw::TCustomCheckBox::Notification(AComponent, Operation);
    // The image list belongs to someone else; when it is freed the pointer has to go, or the next
    // paint would use a dead list.
    if (Operation == fw::opRemove && AComponent != nullptr && AComponent == images_) {
        images_ = nullptr;
        core_.SkinData->Invalidate();
    }
}

int TsCheckBox::DrawnState() const {
    // The numbers are those GlyphMaskIndex takes: 0 unchecked, 1 checked, 2 grayed.
    return static_cast<int>(State());
}

int TsCheckBox::GlyphMaskIndex(int State) const {
    TsSkinArrays* m = SkinOf(core_.SkinData->GetSkinManager());
    // Without a skin there is no mask to name, and -1 stands for none.
    if (m == nullptr || !core_.SkinData->Skinned()) return -1;
    const TConstantSkinData& c = m->ConstIndexes;
    switch (State) {
        case 0:
            return c.CheckBoxUnchecked;
        case 1:
            return c.CheckBoxChecked;
        case 2:
            return c.CheckBoxGrayed;
        default:
            return -1;
    }
}

void TsCheckBox::Release() {
    // The framework's toggle: unchecked -> (grayed when allowed) -> checked -> unchecked.
    ButtonClicked();
}

bool TsCheckBox::ListUsable() const {
    // Both indexes have to be set. With one negative the list is ignored altogether, and the box
    // falls back to its bitmap or the skin.
    return images_ != nullptr && imgChecked_ >= 0 && imgUnchecked_ >= 0;
}

bool TsCheckBox::ListGlyphSize(int& W, int& H) const {
    if (!ListUsable()) return false;
    W = images_->Width();
    H = images_->Height();
    return true;
}

bool TsCheckBox::DrawListGlyph(fw::TBitmap* Cache, const win::RECT& R, int Cell) {
    // A grayed box takes the unchecked image unless Checked() says otherwise. An index beyond the
    // list draws nothing, and no other glyph source steps in.
    const int index = Checked() ? imgChecked_ : imgUnchecked_;
    if (index < 0 || index >= images_->Count()) return true;
    const int w = images_->Width(), h = images_->Height();
    // Images without at least two square cells hold one picture, which the list draws itself, the
    // same in each state.
    if (h <= 0 || w / h < 2 || w % h != 0) {
        images_->Draw(Cache->Canvas(), R.left, R.top, index, true);
        return true;
    }
    fw::TBitmap bmp;
    images_->GetBitmap(index, &bmp);
    bmp.SetPixelFormat(fw::pf32bit);
    const int gw = CellWidth(w, h);
    // With 48 x 16 images the hot look, cell 1, is copied from x = 16 to 32.
    CopyByMask(R, win::RECT{gw * Cell, 0, gw * (Cell + 1), h}, Cache, &bmp, EmptyCI, false);
    return true;
}

void TsCheckBox::SetImages(fw::TCustomImageList* Value) {
    if (images_ == Value) return;
    // The old list is released from its notification before the pointer changes. The new one is
    // asked to report its end, which Notification relies on to clear images_.
    if (images_ != nullptr) images_->RemoveFreeNotification(this);
    images_ = Value;
    if (images_ != nullptr) images_->FreeNotification(this);
    Changed();
}

void TsCheckBox::SetImgChecked(int Value) {
    if (imgChecked_ == Value) return;
    imgChecked_ = Value;
    Changed();
}

void TsCheckBox::SetImgUnchecked(int Value) {
    if (imgUnchecked_ == Value) return;
    imgUnchecked_ = Value;
    Changed();
}

void TsCheckBox::Publish(fw::TPublisher<TsCheckBox>& p) {
    PublishLook(p);
    p.Object<fw::TCustomImageList>("Images", &TsCheckBox::Images, &TsCheckBox::SetImages);
    p.Int("ImgChecked", &TsCheckBox::ImgChecked, &TsCheckBox::SetImgChecked).SetDefault(0);
    p.Int("ImgUnchecked", &TsCheckBox::ImgUnchecked, &TsCheckBox::SetImgUnchecked).SetDefault(0);
    PublishLayout(p);
}

// ---- TsRadioButton -----------------------------------------------------------------------------------

TsRadioButton::TsRadioButton(fw::TComponent* AOwner) : TsCheckControl(AOwner, 33) {
    core_.SkinData->Loaded();
    SetAutoSize(true);
}

TsRadioButton::~TsRadioButton() {
    core_.StopFade();
}

int TsRadioButton::GlyphMaskIndex(int State) const {
    TsSkinArrays* m = SkinOf(core_.SkinData->GetSkinManager());
    if (m == nullptr || !core_.SkinData->Skinned()) return -1;
    // There is no grayed radio button: each state other than 1 gives the unchecked mask.
    return State == 1 ? m->ConstIndexes.RadioChecked : m->ConstIndexes.RadioUnchecked;
}

void TsRadioButton::Release() {
    // A click only ever checks; checking unchecks the other radio buttons of the parent.
    if (CanModify()) SetChecked(true);
}

bool TsRadioButton::TakeSetCheck(fw::TMessage& m) {
    // Calls the framework class directly and not the core's WndProc, which would bring the same
    // message back here. The native button takes the state first, then Checked follows it; values
    // other than 0 and 1 leave Checked alone.
    fw::TRadioButton::WndProc(m);
    if (m.WParam == 0) SetChecked(false);
    if (m.WParam == 1) SetChecked(true);
    return true;
}

void TsRadioButton::Publish(fw::TPublisher<TsRadioButton>& p) {
    PublishLook(p);
    PublishLayout(p);
}

}  // namespace skin
