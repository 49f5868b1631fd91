/*
 * Paints up-down controls, track bars and size grips from skin images and answers their window
 * messages in place of the system drawing. Each handler's mvWndProc first goes through
 * AnswerFirst, which deals with pass-through, paint, erase and frame messages and records the left
 * button; what it leaves goes to the base class. A paint refreshes the window's geometry with
 * InitCtrlData, then draws inside AnswerPaint. The up-down and the track bar compose into the skin
 * data's cache bitmap and copy it out, so the geometry must be current before PrepareCache runs.
 * The size grip builds a temporary bitmap on each paint instead.
 */
#include "skin/windows/spin_wnd.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "framework/graphics/graphics.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/trackbar.h"
#include "skin/core/common_data.h"
#include "skin/core/skin_look.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/graph_utils.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/stretch.h"
#include "skin/windows/handler_paint.h"

namespace skin {

namespace {

// A null manager gives a null mask without reaching SkinOf, so callers have one pointer to test
// before drawing.
const TsMaskData* SpinMaskAt(TsSkinManager* m, int Index) {
    return m != nullptr ? SkinOf(m)->MaskAt(Index) : nullptr;
}

// A glyph frame of the mask drawn in State centred in R of Bitmap.
void CentredGlyph(fw::TBitmap* Bitmap, const win::RECT& R, const TsMaskData& Mask, int State) {
    // The leftover space is halved in whole pixels: a glyph 9 wide in a rectangle 20 wide starts 5
    // pixels in, leaving 6 on the right.
    const int w = WidthOfImage(Mask), h = HeightOfImage(Mask);
    TCacheInfo self;
    self.Bmp = Bitmap;
    self.Ready = true;
    // A state beyond the last frame falls back to that frame: with ImageCount 2, state 2 (pressed)
    // draws frame 1. The inner max keeps the limit at 0 for a mask without frames.
    DrawSkinGlyph(Bitmap, win::POINT{R.left + (R.right - R.left - w) / 2, R.top + (R.bottom - R.top - h) / 2},
                  std::min<int>(State, std::max<int>(0, Mask.ImageCount - 1)), 1, Mask, self);
}

void MirrorRows(fw::TBitmap* B) {
    std::unique_ptr<fw::TBitmap> t = std::make_unique<fw::TBitmap>();
    t->SetPixelFormat(fw::pf32bit);
    t->SetSize(B->Width(), B->Height());
    // Starting at the last row with a negative source height reads the rows upward: in a bitmap 10
    // high, source row 9 lands in row 0. The result goes through a second bitmap so that no row is
    // overwritten before it has been read.
    win::StretchBlt(t->Canvas()->Handle(), 0, 0, B->Width(), B->Height(), B->Canvas()->Handle(), 0,
                    B->Height() - 1, B->Width(), -B->Height(), win::SRCCOPY);
    win::BitBlt(B->Canvas()->Handle(), 0, 0, B->Width(), B->Height(), t->Canvas()->Handle(), 0, 0,
                win::SRCCOPY);
}

void MirrorColumns(fw::TBitmap* B) {
    std::unique_ptr<fw::TBitmap> t = std::make_unique<fw::TBitmap>();
    t->SetPixelFormat(fw::pf32bit);
    t->SetSize(B->Width(), B->Height());
    // The same method across the width: the source starts at the last column and a negative width
    // reads it leftward.
    win::StretchBlt(t->Canvas()->Handle(), 0, 0, B->Width(), B->Height(), B->Canvas()->Handle(),
                    B->Width() - 1, 0, -B->Width(), B->Height(), win::SRCCOPY);
    win::BitBlt(B->Canvas()->Handle(), 0, 0, B->Width(), B->Height(), t->Canvas()->Handle(), 0, 0,
                win::SRCCOPY);
}

// Used before mouse tracking touches the shared ActiveControl: there must be a default manager,
// and it must not be in its designing state.
bool SpinManagerUsable() {
    return DefaultManager != nullptr && !LookOf(DefaultManager)->ManagerHasState(fw::csDesigning);
}

// The messages each handler here answers before its own: all passed on while it passes through,
// the paint by its MV_WMPaint, the erase and the frame swallowed; Pressed (when given) follows the
// left button. True when the message was answered.
template <class Handler>
bool AnswerFirst(Handler* H, fw::TMessage& Message, bool* Pressed) {
    if (H->PassThrough()) {
        // The result of PassOn is dropped on purpose; callers return !Detached() afterwards, which
        // covers a window that went away while the message was handled.
        static_cast<void>(H->PassOn(Message));
        return true;
    }
    switch (Message.Msg) {
        case win::WM_PAINT:
            H->MV_WMPaint(Message);
            return true;
        case win::WM_ERASEBKGND:
        case win::WM_NCPAINT:
            return true;
        case win::WM_LBUTTONDOWN:
        case win::WM_LBUTTONUP:
            // Only the flag is recorded here. Returning false lets the button message travel on,
            // so the control still does its own work for the click.
            if (Pressed != nullptr) *Pressed = Message.Msg == win::WM_LBUTTONDOWN;
            return false;
        default:
            return false;
    }
}

// A WM_PAINT: Paint draws between BeginPaint and EndPaint, or straight onto the DC the message
// brings (WParam); the message is answered 0.
template <class Paint>
void AnswerPaint(win::HWND Wnd, fw::TMessage& Message, Paint&& Draw) {
    win::PAINTSTRUCT ps{};
    // A zero WParam means an ordinary paint, which needs BeginPaint and EndPaint to validate the
    // window; otherwise Windows would keep sending WM_PAINT. With a DC supplied, the update region
    // is left alone. The DC in ps is not used, since the drawing code opens its own target.
    const bool begun = Message.WParam == 0;
    if (begun) win::BeginPaint(Wnd, &ps);
    Draw();
    if (begun) win::EndPaint(Wnd, &ps);
    Message.Result = 0;
}

}  // namespace

// ---- TmvSpinWnd -------------------------------------------------------------------------------------------

TmvSpinWnd::TmvSpinWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                       const std::string& SkinSection, bool Repaint_)
    : TmvMainWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint_) {}

bool TmvSpinWnd::IsVertical() {
    return (WndStyle(WndHandle) & win::UDS_HORZ) == 0;
}

void TmvSpinWnd::MV_WMPaint(fw::TMessage& Message) {
    // Everything below, including the hot-button test, works on the bounds, extent and origin
    // refreshed here.
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    win::POINT p;
    mvMousePos(p);
    FirstBtnState = SecondBtnState = 0;
    if (win::PtInRect(&WndBounds, p)) {
        // Hovering gives state 1, and holding the button gives 2. Both states were reset above, so
        // at most one button is highlighted, and none when the cursor is outside.
        const int pressed = 1 + (ButtonDown ? 1 : 0);
        // The split matches the rectangles in PrepareCache. With bottom at 120 and a height of 21
        // it lies at 120 - 10 = 110, so y 109 is the first button, which has 11 rows, and y 110
        // the second.
        const bool first = IsVertical() ? p.y < WndBounds.bottom - WndExtent.cy / 2
                                        : p.x < WndBounds.right - WndExtent.cx / 2;
        (first ? FirstBtnState : SecondBtnState) = pressed;
    }
    AnswerPaint(WndHandle, Message, [&] {
        SkinData->SetUpdating(SkinData->GetUpdating());
        // While updates are held back nothing is drawn, but AnswerPaint still completes the paint
        // cycle around this block.
        if (!SkinData->UpdatingFlag) {
            TPaintTarget target(WndHandle, reinterpret_cast<win::HDC>(Message.WParam), false);
            SkinData->BackgroundStale = true;
            PrepareCache();
            // The leftmost DrawOffset columns are not copied, so whatever the window shows there
            // stays.
            win::BitBlt(target.DC(), DrawOffset, 0, WndExtent.cx - DrawOffset, WndExtent.cy,
                        SkinData->CacheBitmap->Canvas()->Handle(), DrawOffset, 0, win::SRCCOPY);
        }
    });
}

void TmvSpinWnd::PrepareCache() {
    TsSkinArrays* m = SkinOf(SkinData->GetSkinManager());
    // A section the skin does not know is replaced by "BUTTON" in the skin data itself, so the
    // change lasts beyond this paint.
    if (m != nullptr && m->GetSkinIndex(SkinData->SkinSection()) < 0) SkinData->SetSkinSection("BUTTON");
    const int w = WndExtent.cx, h = WndExtent.cy;
    // At least one pixel each way, so a collapsed window still gets a valid bitmap.
    fw::TBitmap* cache = SizedCache(SkinData, std::max(1, w), std::max(1, h));
    win::RECT first, second;
    if (IsVertical()) {
        // An odd height gives the first button the extra row: for h = 21 it covers rows 0 to 10
        // and the second starts at row 10. The second is painted later and wins the shared row;
        // for an even h the two just meet.
        first = win::RECT{DrawOffset, 0, w, h / 2 + h % 2};
        second = win::RECT{DrawOffset, h / 2, w, h};
    } else {
        first = win::RECT{0, 0, w / 2 + w % 2, h};
        second = win::RECT{w / 2, 0, w, h};
    }
    TmvBGInfo bg;
    GetBGInfo(&bg, ParentWindow, false);
    const TCacheInfo ci = BGInfoToCI(bg);
    const TsMaskData* arrows[2] = {nullptr, nullptr};
    // The arrows come from the default manager, not from the control's own one. Without it the
    // buttons are drawn bare.
    if (DefaultManager != nullptr) {
        const TConstantSkinData& dc = SkinOf(DefaultManager)->ConstIndexes;
        arrows[0] = SpinMaskAt(DefaultManager, IsVertical() ? dc.ScrollGlyphTop : dc.ScrollGlyphLeft);
        arrows[1] = SpinMaskAt(DefaultManager, IsVertical() ? dc.ScrollGlyphBottom : dc.ScrollGlyphRight);
    }
    const win::RECT rects[2] = {first, second};
    const int states[2] = {FirstBtnState, SecondBtnState};
    for (int i = 0; i < 2; ++i) {
        // The window's origin plus the button's offset tells PaintItem which part of the parent's
        // background lies behind this button, so the two join without a seam.
        PaintItem(SkinData, ci, true, states[i], rects[i],
                  win::POINT{WndOrigin.x + rects[i].left, WndOrigin.y + rects[i].top}, cache, true);
        if (arrows[i] != nullptr) CentredGlyph(cache, rects[i], *arrows[i], states[i]);
    }
    SkinData->BackgroundStale = false;
}

bool TmvSpinWnd::mvWndProc(fw::TMessage& Message) {
    // ButtonDown is updated here, before the base class and the repaint below, so that repaint
    // already shows the new state.
    if (AnswerFirst(this, Message, &ButtonDown)) return !Detached();
    // The invalidation brings a later WM_PAINT that finds the cursor outside and draws both
    // buttons in state 0.
    if (Message.Msg == win::WM_MOUSELEAVE) win::InvalidateRect(WndHandle, nullptr, win::FALSE);
    // A false result ends the handling at once; nothing after it may use the handler's members.
    if (!TmvMainWnd::mvWndProc(Message)) return false;
    switch (Message.Msg) {
        case win::WM_LBUTTONDOWN:
        case win::WM_LBUTTONUP:
            // Sent rather than invalidated, so the pressed or released look appears before this
            // call returns.
            win::SendMessage(WndHandle, win::WM_PAINT, 0, 0);
            break;
        case win::WM_MOUSEMOVE: {
            if (!SpinManagerUsable() || !win::IsWindowEnabled(WndHandle)) break;
            win::POINT p;
            mvMousePos(p);
            win::RECT r;
            win::GetWindowRect(WndHandle, &r);
            // Both the cursor and the rectangle are in screen coordinates. A move with the cursor
            // outside can arrive while the mouse is captured, and the branch below then gives up
            // the active role.
            if (win::PtInRect(&r, p)) {
                // The first move over the control makes it the active one; later moves repaint it,
                // so the highlight can pass from one button to the other within the same window.
                if (LookOf(DefaultManager)->ActiveControl != WndHandle)
                    LookOf(DefaultManager)->SetActiveControl(WndHandle);
                else
                    win::SendMessage(WndHandle, win::WM_PAINT, 0, 0);
            } else if (LookOf(DefaultManager)->ActiveControl == WndHandle) {
                LookOf(DefaultManager)->SetActiveControl(nullptr);
            }
            break;
        }
        default:
            break;
    }
    return !Detached();
}

// ---- TmvTrackWnd ------------------------------------------------------------------------------------------

TmvTrackWnd::TmvTrackWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                         const std::string& SkinSection, bool Repaint_)
    : TmvMainWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint_) {}

bool TmvTrackWnd::IsVertical() {
    return (WndStyle(WndHandle) & win::TBS_VERT) != 0;
}

win::RECT TmvTrackWnd::ChannelRect() {
    win::RECT r{};
    win::SendMessage(WndHandle, win::TBM_GETCHANNELRECT, 0, reinterpret_cast<win::LPARAM>(&r));
    // The control reports the channel as if the bar were horizontal, so a vertical bar needs its
    // axes swapped: {10, 8, 90, 12} becomes {8, 10, 12, 90}.
    if (IsVertical()) r = win::RECT{r.top, r.left, r.bottom, r.right};
    return r;
}

// Unlike the channel, the thumb is reported in true client coordinates for both directions, so
// nothing is swapped.
win::RECT TmvTrackWnd::ThumbRect() {
    win::RECT r{};
    win::SendMessage(WndHandle, win::TBM_GETTHUMBRECT, 0, reinterpret_cast<win::LPARAM>(&r));
    return r;
}

int TmvTrackWnd::TickMarks() {
    const win::DWORD s = WndStyle(WndHandle);
    // TBS_BOTH is tested first because it overrides the side. TBS_TOP and TBS_LEFT share one
    // value, so the second test serves both directions.
    if ((s & win::TBS_BOTH) != 0) return 2;
    return (s & win::TBS_TOP) != 0 ? 1 : 0;
}

bool TmvTrackWnd::TickStyle() {
    return (WndStyle(WndHandle) & win::TBS_NOTICKS) == 0;
}

int TmvTrackWnd::TickCount() {
    return static_cast<int>(win::SendMessage(WndHandle, win::TBM_GETNUMTICS, 0, 0));
}

int TmvTrackWnd::TickPos(int Index) {
    return static_cast<int>(
        win::SendMessage(WndHandle, win::TBM_GETTICPOS, static_cast<win::WPARAM>(Index), 0));
}

std::vector<int> TmvTrackWnd::TicksArray() {
    const int n = TickCount();
    std::vector<int> r;
    // Fewer than two ticks give no spacing: no ticks are drawn.
    if (n < 2) return r;
    const win::RECT c = ChannelRect(), t = ThumbRect();
    const bool v = IsVertical();
    // Lengths are measured along the direction of travel, so the same arithmetic serves both kinds
    // of bar.
    const int length = v ? c.bottom - c.top : c.right - c.left;
    const int thumb = v ? t.bottom - t.top : t.right - t.left;
    const int start = v ? c.top : c.left;
    // Ticks are spread evenly over the thumb's travel and sit where its centre would stop. With a
    // channel from 10 to 110, a thumb 10 long and 10 ticks, the spacing is 90 / 9 = 10 and the
    // ticks fall at 15, 25, up to 105. The early return above keeps n - 1 from being zero.
    TickSpacing = static_cast<double>(length - thumb) / (n - 1);
    for (int i = 0; i < n; ++i)
        r.push_back(static_cast<int>(std::lround(i * TickSpacing + start + thumb / 2)));
    return r;
}

// Horizontal describes the bar, not the tick: a horizontal bar gets upright marks.
void TmvTrackWnd::PaintTick(win::POINT P, bool Horizontal) {
    TsSkinManager* m = SkinData->GetSkinManager();
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    const int mask =
        m != nullptr ? SkinOf(m)->GetMaskIndex(TrackIndex, "TRACKBAR", Horizontal ? "TICKHORZ" : "TICKVERT")
                     : -1;
    if (const TsMaskData* md = SpinMaskAt(m, mask)) {
        if (Horizontal)
            P.x -= WidthOfImage(*md);
        else
            P.y -= HeightOfImage(*md);
        TCacheInfo self;
        self.Bmp = cache;
        self.Ready = true;
        DrawSkinGlyph(cache, P, std::min<int>(Mode(), std::max<int>(0, md->ImageCount - 1)), 1, *md, self);
        return;
    }
    // Without a tick image, a mark two pixels thick and TickLength long is drawn in the shadow
    // colour and white.
    win::RECT r = Horizontal ? win::RECT{P.x, P.y, P.x + 2, P.y + TickLength}
                             : win::RECT{P.x, P.y, P.x + TickLength, P.y + 2};
    int width = 1;
    DrawRectangleOnDC(cache->Canvas()->Handle(), r, fw::clBtnShadow, fw::clWhite, width);
}

void TmvTrackWnd::PaintTicksHor() {
    const win::RECT c = ChannelRect(), t = ThumbRect();
    // Half of what the thumb overhangs the channel, plus 2 pixels, keeps the ticks clear of the
    // thumb: a thumb 21 high on a channel 4 high gives 17 / 2 + 2 = 10.
    const int gap = ((t.bottom - t.top) - (c.bottom - c.top)) / 2 + 2;
    for (int x : TicksArray()) {
        // The two tests cover the three TickMarks values: 2 passes both, 1 only this one, 0 only
        // the next. The upper ticks start a further TickLength away, so that they end at the gap.
        if (TickMarks() >= 1) PaintTick(win::POINT{x, c.top - gap - TickLength}, true);
        if (TickMarks() != 1) PaintTick(win::POINT{x, c.bottom + gap}, true);
    }
}

void TmvTrackWnd::PaintTicksVer() {
    const win::RECT c = ChannelRect(), t = ThumbRect();
    // The same clearance as for a horizontal bar, measured across the columns.
    const int gap = ((t.right - t.left) - (c.right - c.left)) / 2 + 2;
    for (int y : TicksArray()) {
        if (TickMarks() >= 1) PaintTick(win::POINT{c.left - gap - TickLength, y}, false);
        if (TickMarks() != 1) PaintTick(win::POINT{c.right + gap, y}, false);
    }
}

// Relies on PaintBody having found the "TRACKBAR" section, which also means that there is a
// manager. Ticks are painted even when the skin has no channel image.
void TmvTrackWnd::PaintBar() {
    TsSkinManager* m = SkinData->GetSkinManager();
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    if (const TsMaskData* md =
            SpinMaskAt(m, SkinOf(m)->GetMaskIndex(TrackIndex, "TRACKBAR", "SLIDERCHANNEL"))) {
        win::RECT c = ChannelRect();
        if (IsVertical()) {
            // The channel's thickness comes from the image, not the control, and is centred on the
            // reported channel. An image 7 wide on a channel from 8 to 12 gives w = 6, mid = 10
            // and a strip from 7 to 13.
            const int w = WidthOfImage(*md) - 1, mid = (c.left + c.right) / 2;
            c.left = mid - w / 2;
            c.right = c.left + w;
        } else {
            const int h = HeightOfImage(*md) - 1, mid = (c.top + c.bottom) / 2;
            c.top = mid - h / 2;
            c.bottom = c.top + h;
        }
        TCacheInfo self;
        self.Bmp = cache;
        self.Ready = true;
        DrawSkinRect(cache, c, true, self, *md, ControlIsActive(SkinData) ? 1 : 0, false, m);
    }
    if (!TickStyle()) return;
    if (IsVertical())
        PaintTicksVer();
    else
        PaintTicksHor();
}

void TmvTrackWnd::PaintThumb() {
    TsSkinManager* m = SkinData->GetSkinManager();
    TsSkinArrays* skin = SkinOf(m);
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    int mask = -1;
    // A vertical bar prefers its own thumb image and falls back to the common one when the skin
    // has none.
    if (IsVertical()) mask = skin->GetMaskIndex(TrackIndex, "TRACKBAR", "SLIDERVMASK");
    if (mask < 0) mask = skin->GetMaskIndex(TrackIndex, "TRACKBAR", "SLIDERMASK");
    const TsMaskData* md = SpinMaskAt(m, mask);
    if (md == nullptr) return;
    const win::RECT t = ThumbRect();
    const int w = WidthOfImage(*md), h = HeightOfImage(*md);
    const int across = IsVertical() ? t.right - t.left : t.bottom - t.top;
    const int state = std::min<int>(Mode(), std::max<int>(0, md->ImageCount - 1));
    TCacheInfo self;
    self.Bmp = cache;
    self.Ready = true;
    // Drawn directly, without scaling, when the thumb is 23 pixels across or has exactly the
    // image's size. A thumb with ticks only before the channel must be mirrored, so it always
    // takes the longer way below.
    if ((across == 23 || (t.right - t.left == w && t.bottom - t.top == h)) && TickMarks() != 1) {
        DrawSkinGlyph(cache, win::POINT{t.left, t.top}, state, 1, *md, self);
        return;
    }
    if (t.right - t.left < 2 || t.bottom - t.top < 2 || w < 2 || h < 2) return;
    // The background under the thumb is scaled to the image's size, the glyph is drawn on it
    // there, and the whole is scaled back. The glyph's edges are thus blended with the real
    // background before any resampling.
    std::unique_ptr<fw::TBitmap> under = std::make_unique<fw::TBitmap>();
    under->SetPixelFormat(fw::pf32bit);
    under->SetSize(t.right - t.left, t.bottom - t.top);
    win::BitBlt(under->Canvas()->Handle(), 0, 0, under->Width(), under->Height(), cache->Canvas()->Handle(),
                t.left, t.top, win::SRCCOPY);
    std::unique_ptr<fw::TBitmap> tmp = std::make_unique<fw::TBitmap>();
    tmp->SetPixelFormat(fw::pf32bit);
    tmp->SetSize(w, h);
    Stretch(under.get(), tmp.get(), w, h, ftMitchell, 0);
    // With ticks only before the channel the thumb points toward them.
    const bool mirror = TickMarks() == 1;
    auto flip = [&] { IsVertical() ? MirrorColumns(tmp.get()) : MirrorRows(tmp.get()); };
    // Flipping before and after the glyph is drawn turns the background twice, back to its own
    // orientation, and the glyph only once.
    if (mirror) flip();
    TCacheInfo own;
    own.Bmp = tmp.get();
    own.Ready = true;
    DrawSkinGlyph(tmp.get(), win::POINT{0, 0}, state, 1, *md, own);
    if (mirror) flip();
    std::unique_ptr<fw::TBitmap> back = std::make_unique<fw::TBitmap>();
    back->SetPixelFormat(fw::pf32bit);
    back->SetSize(under->Width(), under->Height());
    Stretch(tmp.get(), back.get(), under->Width(), under->Height(), ftMitchell, 0);
    win::BitBlt(cache->Canvas()->Handle(), t.left, t.top, back->Width(), back->Height(),
                back->Canvas()->Handle(), 0, 0, win::SRCCOPY);
}

void TmvTrackWnd::PaintBody() {
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    const TCacheInfo ci = GetParentCacheHwnd(WndHandle);
    PaintItem(SkinData, ci, true, Mode(), win::RECT{0, 0, WndExtent.cx, WndExtent.cy}, WndOrigin, cache,
              true);
    TsSkinArrays* m = SkinOf(SkinData->GetSkinManager());
    // Looked up on every paint, so a changed skin is picked up. Without the section only the
    // background is drawn.
    TrackIndex = m != nullptr ? m->GetSkinIndex("TRACKBAR") : -1;
    if (TrackIndex < 0) return;
    // The order sets what covers what: channel, ticks, then the thumb, with the dimming of a
    // disabled bar last so that it affects them all.
    PaintBar();
    PaintThumb();
    if (!win::IsWindowEnabled(WndHandle)) DimDisabled(cache, ci, WndOrigin);
}

void TmvTrackWnd::PrepareCache() {
    SizedCache(SkinData, std::max(1, static_cast<int>(WndExtent.cx)),
               std::max(1, static_cast<int>(WndExtent.cy)));
    PaintBody();
    SkinData->BackgroundStale = false;
}

void TmvTrackWnd::MV_WMPaint(fw::TMessage& Message) {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    AnswerPaint(WndHandle, Message, [&] {
        SkinData->SetUpdating(SkinData->GetUpdating());
        if (!SkinData->UpdatingFlag) {
            InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
            if (ParentWindow != nullptr)
                win::SendMessage(ParentWindow, SM_MORVANTCMD, win::MAKEWPARAM(0, 5), 0);
            // A hidden window is drawn only when the caller supplies a DC, as when the control is
            // rendered into a bitmap.
            if (win::IsWindowVisible(WndHandle) || Message.WParam != 0) {
                TPaintTarget target(WndHandle, reinterpret_cast<win::HDC>(Message.WParam), false);
                PrepareCache();
                CopyToDC(target.DC(), SkinData->CacheBitmap.get(), WndExtent.cx, WndExtent.cy);
            }
        }
    });
}

bool TmvTrackWnd::mvWndProc(fw::TMessage& Message) {
    if (AnswerFirst(this, Message, &ThumbPressed)) return !Detached();
    return TmvMainWnd::mvWndProc(Message);
}

// ---- TmvSizerWnd ------------------------------------------------------------------------------------------

void TmvSizerWnd::MV_WMPaint(fw::TMessage& Message) {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    AnswerPaint(WndHandle, Message, [&] {
        TPaintTarget target(WndHandle, reinterpret_cast<win::HDC>(Message.WParam), false);
        const int w = std::max(1, static_cast<int>(WndExtent.cx)),
                  h = std::max(1, static_cast<int>(WndExtent.cy));
        // Composed off screen and copied in one step, so the background never shows without the
        // grip. If the skin has no grip image, nothing is copied.
        std::unique_ptr<fw::TBitmap> tmp = std::make_unique<fw::TBitmap>();
        tmp->SetPixelFormat(fw::pf32bit);
        tmp->SetSize(w, h);
        TsSkinManager* m = SkinData->GetSkinManager();
        const int grip = m != nullptr ? SkinOf(m)->GetMaskIndex("GLOBALINFO", "GRIPIMAGE") : -1;
        if (const TsMaskData* md = SpinMaskAt(m, grip)) {
            TmvBGInfo bg;
            // With DrawWanted set, GetBGInfo paints the parent's background into tmp, shifted by
            // this window's origin, instead of only describing it.
            bg.DrawWanted = true;
            bg.TargetDC = tmp->Canvas()->Handle();
            bg.R = win::RECT{0, 0, w, h};
            bg.Offset = WndOrigin;
            GetBGInfo(&bg, ParentWindow, true);
            const int fw_ = WidthOfImage(*md), fh = HeightOfImage(*md);
            TCacheInfo self;
            self.Bmp = tmp.get();
            self.Ready = true;
            // Placed in the bottom-right corner. In a window smaller than the image the offset
            // stops at 0, so the grip's top-left part is what shows.
            DrawSkinGlyph(tmp.get(), win::POINT{std::max(w - fw_, 0), std::max(h - fh, 0)}, 0, 1, *md, self);
            CopyToDC(target.DC(), tmp.get(), w, h);
        }
    });
}

bool TmvSizerWnd::mvWndProc(fw::TMessage& Message) {
    if (AnswerFirst(this, Message, nullptr)) return !Detached();
    if (!TmvMainWnd::mvWndProc(Message)) return false;
    // Runs after the base class so that this hit-test result replaces its answer, making the whole
    // enabled control act as a sizing corner. No control stays active while the cursor is over the
    // grip.
    if (Message.Msg == win::WM_NCHITTEST && win::IsWindowEnabled(WndHandle)) {
        if (DefaultManager != nullptr) LookOf(DefaultManager)->SetActiveControl(nullptr);
        Message.Result = win::HTBOTTOMRIGHT;
    }
    return !Detached();
}

}  // namespace skin
