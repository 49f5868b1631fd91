// The scroll-bar engine: bar objects, metrics, geometry, painting from the skin and the non-client
// room of the bars.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "framework/graphics/graphics.h"
#include "framework/vcl/forms.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/fast32.h"
#include "skin/core/skin_options.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/frame_paint.h"
#include "skin/forms/sb_utils.h"
#include "skin/forms/skin_provider.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"

namespace skin {

namespace {

// The system's MulDiv: 64-bit intermediate, rounded half away from zero, -1 for a zero divisor.
int MulDiv(int a, int b, int c) {
    // Windows reports a zero divisor as -1, and the callers rely on that value: Mv_CalcThumbSize
    // clamps it to 0 when the page fills the whole range.
    if (c == 0) return -1;
    const std::int64_t p = static_cast<std::int64_t>(a) * b;
    const std::int64_t half = (c < 0 ? -c : c) / 2;
    // C++ division cuts toward zero, so half the divisor is first added in the direction away from
    // zero. For 45 * 149 / 90 that is (6705 + 45) / 90 = 75, where plain division would give 74.
    // With operands of opposite sign the half takes the sign of p instead, so -7 / 2 becomes (-7 -
    // 1) / 2 = -4.
    const std::int64_t q =
        ((p < 0) != (c < 0)) ? (p - ((p < 0) ? half : -half)) / c : (p + ((p < 0) ? -half : half)) / c;
    return static_cast<int>(q);
}

// The manager set on the handler itself wins; the one from its skin data is the fallback. A bar
// without an owner, or an owner with neither source, gives null, so callers have to test the
// result.
TsSkinManager* ManagerOf(const TmvScrollBar* Bar) {
    if (Bar == nullptr || Bar->Owner == nullptr) return nullptr;
    if (Bar->Owner->Manager != nullptr) return Bar->Owner->Manager;
    return Bar->Owner->SkinData != nullptr ? Bar->Owner->SkinData->GetSkinManager() : nullptr;
}

// Passes a missing manager on as a null mask, which lets callers look up and test a mask in a
// single if.
const TsMaskData* MaskOf(TsSkinManager* m, int index) {
    return m != nullptr ? SkinOf(m)->MaskAt(index) : nullptr;
}

// A plain SRCCOPY without blending: whatever lies under the rectangle in dst is replaced, so src
// must already contain the background that should show through.
void CopyInto(fw::TBitmap* dst, int x, int y, fw::TBitmap* src) {
    win::BitBlt(dst->Canvas()->Handle(), x, y, src->Width(), src->Height(), src->Canvas()->Handle(), 0, 0,
                win::SRCCOPY);
}

// Paints a part box of a bar (arrow or thumb) with its section and its glyph centred in GlyphBox.
void PaintPart(fw::TBitmap* BarBmp, const win::RECT& P, const char* Section, int State, TsSkinManager* m,
               win::RECT GlyphBox) {
    TsSkinArrays* skin = SkinOf(m);
    const int w = P.right - P.left, h = P.bottom - P.top;
    if (w <= 0 || h <= 0 || m == nullptr) return;
    const int idx = skin->GetSkinIndex(Section);
    if (idx < 0) return;
    // The part is built in a bitmap of its own whose origin is the part's top left corner, so the
    // item rectangle and GlyphBox are relative to the part and not to the bar.
    std::unique_ptr<fw::TBitmap> img(CreateBmp32(w, h));
    // The background for the part is the bar bitmap itself, read at the part's position. The track
    // therefore has to be painted before its arrows and thumb, or their see-through areas would
    // pick up an unpainted bitmap.
    TCacheInfo ci = MakeCacheInfo(BarBmp, P.left, P.top);
    PaintItemFast(idx, skin->GetMaskIndex(idx, Section, "BORDERSMASK"),
                  skin->GetTextureIndex(idx, Section, "PATTERN"),
                  skin->GetTextureIndex(idx, Section, "HOTPATTERN"), Section, ci, true, State,
                  win::RECT{0, 0, w, h}, win::POINT{0, 0}, img.get(), m);
    // The glyph is optional: a section without a GLYPHMASK keeps its painted body and skips this
    // step.
    if (const TsMaskData* g = MaskOf(m, skin->GetMaskIndex(idx, Section, "GLYPHMASK"))) {
        const int gw = WidthOfImage(*g), gh = HeightOfImage(*g);
        // Half of the space left over goes before the glyph. A glyph 7 wide in a box 17 wide
        // starts at 5; one larger than its box gets a negative share and sticks out on both sides.
        const win::POINT at{GlyphBox.left + (GlyphBox.right - GlyphBox.left - gw) / 2,
                            GlyphBox.top + (GlyphBox.bottom - GlyphBox.top - gh) / 2};
        // The glyph gets the freshly painted part as its background, so it has to come after
        // PaintItemFast.
        DrawSkinGlyph(img.get(), at, State, 1, *g, MakeCacheInfo(img.get()));
    }
    CopyInto(BarBmp, P.left, P.top, img.get());
}

// Picks the square in which the arrow glyph is centred. A button can be longer than
// mvScrollBtnLength when the skin's mask is larger, and the glyph then stays at the outer end of
// the bar instead of moving to the middle of the button. The bottom and right buttons therefore
// measure their box back from h or w.
void PaintArrow(fw::TBitmap* BarBmp, const win::RECT& P, const char* Section, int State, TsSkinManager* m) {
    const int w = P.right - P.left, h = P.bottom - P.top, L = mvScrollBtnLength;
    win::RECT box{0, 0, w, h};
    const std::string s = Section;
    if (s == "SCROLLBTNTOP") box = {0, 0, w, L};
    if (s == "SCROLLBTNBOTTOM") box = {0, h - L, w, h};
    if (s == "SCROLLBTNLEFT") box = {0, 0, L, h};
    if (s == "SCROLLBTNRIGHT") box = {w - L, 0, w, h};
    PaintPart(BarBmp, P, Section, State, m, box);
}

// Unlike PaintPart this draws straight into the bar bitmap, with no bitmap in between, because the
// track is the lowest layer. Its background is the window's, described by ci, and bgPos tells
// where this piece lies in the window so that the background lines up. An empty piece, such as a
// half of no length, is skipped.
void PaintTrack(fw::TBitmap* BarBmp, const win::RECT& P, const char* Section, int State, TsSkinManager* m,
                TCacheInfo ci, win::POINT bgPos) {
    TsSkinArrays* skinView = SkinOf(m);
    const int idx = skinView->GetSkinIndex(Section);
    if (idx < 0 || P.right <= P.left || P.bottom <= P.top) return;
    PaintItemFast(idx, skinView->GetMaskIndex(idx, Section, "BORDERSMASK"),
                  skinView->GetTextureIndex(idx, Section, "PATTERN"),
                  skinView->GetTextureIndex(idx, Section, "HOTPATTERN"), Section, ci, true, State, P, bgPos,
                  BarBmp, m);
}

// The background under a bar: the window's answer, corrected for a skin provider's extended border.
TCacheInfo BarBackground(TmvScrollWnd* h, win::HWND Wnd, TmvBGInfo& B) {
    // B is the caller's, and is reset first so that nothing from an earlier query survives where
    // GetBGInfo leaves a field alone.
    B = TmvBGInfo{};
    GetBGInfo(&B, Wnd, false);
    TsSkinOptions* m = OptionsOf(h->Manager);
    win::POINT offset{};
    // The offset has up to three sources, and the last one that applies wins: the answer of
    // GetBGInfo, then the handler's BarImageOffset, then the shadow margins of a skin provider
    // with extended borders.
    if (h->BarImageOffset(Wnd, offset)) B.Offset = offset;
    if (h->SkinData != nullptr && h->SkinData->HostObject != nullptr &&
        h->SkinData->HostObject->Is<TsSkinProvider>() && m != nullptr && m->GetExtendedBorders()) {
        B.Offset.x = m->ShadowMargins.left;
        B.Offset.y = m->ShadowMargins.top;
    }
    return BGInfoToCI(B);
}

}  // namespace

// ---- Bars and handler -------------------------------------------------------------------------------------

TmvScrollWnd::~TmvScrollWnd() {
    HorzBar.reset();
    VertBar.reset();
    // The hot window is shared by all handlers and DrawBar compares it with the window it paints.
    // Windows can reuse a handle, so a stale value could make a later window's bars look hovered.
    if (FormsState().ScrollState.HotWindow == WndHandle) FormsState().ScrollState.HotWindow = nullptr;
}

// InitializeMVScrolls creates the bars and registers the handler on the window, and may already
// trigger a frame calculation through Repaint, so the standard parameters are saved before it
// runs.
void TmvScrollWnd::Attach(bool Repaint) {
    SaveStdParams();
    SkinParamsSet = false;
    Caption = win::GetWindowTextString(WndHandle);
    InitializeMVScrolls(this, WndHandle, Repaint);
    MakeHostOpaque();
}

void InitializeMVScrolls(TmvScrollWnd* Handler, win::HWND Wnd, bool Repaint) {
    SBUtilsEnsureStarted();
    Handler->SelfScrolling = false;
    Handler->WndHandle = Wnd;
    Handler->HorzBar = std::make_unique<TmvScrollBar>();
    Handler->VertBar = std::make_unique<TmvScrollBar>();
    const win::DWORD style = static_cast<win::DWORD>(win::GetWindowLongPtr(Wnd, win::GWL_STYLE));
    const win::DWORD exStyle = static_cast<win::DWORD>(win::GetWindowLongPtr(Wnd, win::GWL_EXSTYLE));
    int kind = 0;
    // The order of the list matters: kind counts along with it, and 0 and 1 are also the values
    // Windows uses for the horizontal and the vertical bar in GetScrollInfo.
    for (TmvScrollBar* b : {Handler->HorzBar.get(), Handler->VertBar.get()}) {
        b->Owner = Handler;
        b->ScrollInfo.cbSize = sizeof(win::SCROLLINFO);
        b->ScrollInfo.fMask = win::SIF_ALL;
        win::GetScrollInfo(Wnd, kind, &b->ScrollInfo);
        b->BarKind = static_cast<std::uint16_t>(kind);
        b->DrawStyle = 0;
        // Negative values are multiples of the default length, zero or more are pixels: -1 means
        // one times the default for both the arrows and the thickness. GetScrollMetric does the
        // conversion.
        b->ArrowLength = -1;
        b->Thickness = -1;
        // Bit 8 stands for a bar that the window style asks for. Mv_NCCalcSize sets it anew from
        // the style at every frame calculation.
        if (style & (kind == 0 ? win::WS_HSCROLL : win::WS_VSCROLL)) b->ScrollFlags = 8;
        ++kind;
    }
    Handler->LeftScrollBar = (exStyle & win::WS_EX_LEFTSCROLLBAR) != 0;
    Handler->PreventStyleChange = false;
    // From here on the handler can be found from the window handle. This must come before
    // Mv_SetMinThumbSize, which looks the handler up through this property and would otherwise
    // return false and set nothing.
    win::SetProp(Wnd, kHandlerProp, static_cast<win::HANDLE>(Handler));
    InitializeMVWnd(Handler, Wnd);
    // Bar number 3 addresses both bars at once.
    Mv_SetMinThumbSize(Wnd, 3, static_cast<std::uint16_t>(Mv_GetDefaultMinThumbSize()));
    // Where the bars lie (the edges around the client area) and which of them show come from a
    // frame calculation: the one a repaint asks for, else one worked out now as the window's next
    // would, without changing the window. Until then every non-client paint would take the bars
    // for hidden and leave their place unpainted.
    if (Repaint) {
        Mv_RedrawNonClient(Wnd, true);
    } else {
        win::RECT r{};
        win::GetWindowRect(Wnd, &r);
        // A child window's rectangle is converted from screen to parent client coordinates. The
        // two corners are mapped as two points, hence the cast and the count of 2.
        if (const win::HWND parent = win::GetParent(Wnd);
            parent != nullptr && (win::GetWindowLongPtr(Wnd, win::GWL_STYLE) & win::WS_CHILD))
            win::MapWindowPoints(nullptr, parent, reinterpret_cast<win::POINT*>(&r), 2);
        // The adjusted rectangle is thrown away. What counts is what the call leaves in the
        // handler: the four edge widths and the Visible flag of both bars.
        Mv_NCCalcSize(Handler, Wnd, 0, reinterpret_cast<win::LPARAM>(&r));
    }
}

// Gives null for a null window, and also for one that has no handler property.
TmvMainWnd* Mv_GetScrollWndFromHwnd(win::HWND Wnd) {
    return Wnd != nullptr ? static_cast<TmvMainWnd*>(win::GetProp(Wnd, kHandlerProp)) : nullptr;
}

// The cast filters out handlers that are not scroll handlers. Bar is 0 for horizontal and 1 for
// vertical; other numbers give null. The handler keeps ownership of the bar, so the pointer is
// good only as long as the handler lives.
TmvScrollBar* Mv_GetScrollBarFromHwnd(win::HWND Wnd, std::uint16_t Bar) {
    auto* h = dynamic_cast<TmvScrollWnd*>(Mv_GetScrollWndFromHwnd(Wnd));
    if (h == nullptr) return nullptr;
    return Bar == 0 ? h->HorzBar.get() : Bar == 1 ? h->VertBar.get() : nullptr;
}

// With FrameChanged the window is neither moved nor resized, but SWP_FRAMECHANGED makes Windows
// send WM_NCCALCSIZE, so the room for the bars is worked out again. Without it the frame is just
// painted where it is; 1 as wParam stands for the whole frame instead of an update region.
void Mv_RedrawNonClient(win::HWND Wnd, bool FrameChanged) {
    if (FrameChanged)
        win::SetWindowPos(Wnd, nullptr, 0, 0, 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE |
                              win::SWP_FRAMECHANGED);
    else
        win::SendMessage(Wnd, win::WM_NCPAINT, 1, 0);
}

// Takes 0 or 1 for one bar and 3 for both. A result of true says that the window has a scroll
// handler, not that a bar was changed. The new size shows at the next paint, since nothing is
// redrawn here.
bool Mv_SetMinThumbSize(win::HWND Wnd, std::uint16_t Bar, std::uint16_t Size) {
    auto* h = dynamic_cast<TmvScrollWnd*>(Mv_GetScrollWndFromHwnd(Wnd));
    if (h == nullptr) return false;
    if ((Bar == 0 || Bar == 3) && h->HorzBar.get()) h->HorzBar->MinThumbSize = Size;
    if ((Bar == 1 || Bar == 3) && h->VertBar.get()) h->VertBar->MinThumbSize = Size;
    return true;
}

// ---- Switching a control's handler ------------------------------------------------------------------------

void RefreshScrollHandler(TsCommonData* SkinData, TmvScrollWnd*& Handler, bool flat,
                          TScrollHandlerMaker Make) {
    fw::TControl* host = SkinData->HostControl;
    if (host == nullptr || !host->Is<fw::TWinControl>()) return;
    win::HWND wnd = static_cast<fw::TWinControl*>(host)->Handle();
    // Flat scroll bars and a handler of ours exclude each other. For a skinned control the flat
    // bars are switched off before the handler is made; for an unskinned one the handler goes
    // first and the flat bars come back afterwards. The two function pointers may be null, which
    // leaves out that step.
    if (SkinData->Skinned()) {
        if (flat && Mv_UninitializeFlatSB != nullptr) Mv_UninitializeFlatSB(wnd);
        // A handler that is detached from its window can't be used again, so it is destroyed and a
        // new one made below. One that is still attached is kept, which makes repeated refreshes
        // harmless. Handler is a reference to the caller's pointer, so it must be cleared along
        // with the destruction.
        if (Handler != nullptr && Handler->Detached()) {
            TmvMainWnd::DestroyHandler(Handler);
            Handler = nullptr;
        }
        if (Handler != nullptr) return;
        Handler = Make(wnd, SkinData);
    } else {
        TmvMainWnd::DestroyHandler(Handler);
        Handler = nullptr;
        if (flat && Mv_InitializeFlatSB != nullptr) Mv_InitializeFlatSB(wnd);
    }
}

void RefreshScrolls(TsCommonData* SkinData, TmvScrollWnd*& Handler) {
    if (SkinData == nullptr || SkinData->HostControl == nullptr) return;
    // While the control is loading, being destroyed or open in the designer, its handler is left
    // exactly as it is.
    if (SkinData->HostControl->ComponentState() & (fw::csLoading | fw::csDestroying | fw::csDesigning))
        return;
    RefreshScrollHandler(SkinData, Handler, true, [](win::HWND Wnd, TsCommonData* Data) -> TmvScrollWnd* {
        return TmvMainWnd::Create<TmvScrollWnd>(Wnd, Data, Data->GetSkinManager(), Data->SkinSection(), true);
    });
}

// The default leaves the background offset alone. A handler whose window has its image elsewhere
// overrides this, fills Offset and returns true, and BarBackground then uses that value.
bool TmvScrollWnd::BarImageOffset(win::HWND /*Wnd*/, win::POINT& /*Offset*/) const {
    return false;
}

// Reads the current range, page and position from the window into both bars and, on request,
// repaints them. Hidden windows and controls in the middle of an update are passed over without
// even refreshing the numbers.
void UpdateScrolls(TmvScrollWnd* Handler, bool Repaint) {
    if (Handler == nullptr || !win::IsWindowVisible(Handler->WndHandle)) return;
    if (Handler->SkinData != nullptr && Handler->SkinData->GetUpdating()) return;
    if (Handler->HorzBar == nullptr || Handler->VertBar == nullptr) return;
    int kind = 0;
    for (TmvScrollBar* b : {Handler->HorzBar.get(), Handler->VertBar.get()}) {
        // GetScrollInfo needs both the size and the mask set on entry, or it fails or fills in
        // less than the whole structure.
        b->ScrollInfo.cbSize = sizeof(win::SCROLLINFO);
        b->ScrollInfo.fMask = win::SIF_ALL;
        win::GetScrollInfo(Handler->WndHandle, kind++, &b->ScrollInfo);
    }
    // During an animation the numbers are refreshed but nothing is painted. -1 means that the
    // thumb's place follows the scroll position, and a null DC makes Mv_NCPaint fetch and release
    // its own.
    if (Repaint && !CoreState().InAnimationProcess)
        Mv_NCPaint(Handler, Handler->WndHandle, 1, 0, -1, nullptr);
}

// ---- Metrics and geometry ---------------------------------------------------------------------------------

int GetScrollMetric(const TmvScrollBar* Bar, int Metric, bool UseSkin) {
    if (Bar == nullptr || Bar->BarKind > 1) return 0;
    if (Metric == 1) {
        if (Bar->Thickness >= 0) return Bar->Thickness;
        return win::GetSystemMetrics(Bar->BarKind == 0 ? win::SM_CYHSCROLL : win::SM_CXVSCROLL) *
               -Bar->Thickness;
    }
    if (Bar->ArrowLength >= 0) return Bar->ArrowLength;
    TsSkinManager* m = ManagerOf(Bar);
    TsSkinArrays* skin = SkinOf(m);
    if (UseSkin && m != nullptr) {
        const int left = skin->GetSkinIndex("SCROLLBTNLEFT");
        // The flag is read from the left button's section for both bars; the vertical bar then
        // takes its size from the top button's mask. Without the flag, the section or the mask,
        // the length falls through to mvScrollBtnLength, which is also the smallest size a mask
        // can lead to.
        if (left >= 0 && skin->SectionAt(left)->ReservedBoolean) {
            if (Bar->BarKind == 0) {
                if (const TsMaskData* md =
                        MaskOf(m, skin->GetMaskIndex(left, "SCROLLBTNLEFT", "BORDERSMASK")))
                    return std::max(mvScrollBtnLength, WidthOfImage(*md)) * -Bar->ArrowLength;
            } else {
                const int top = skin->GetSkinIndex("SCROLLBTNTOP");
                if (top >= 0)
                    if (const TsMaskData* md =
                            MaskOf(m, skin->GetMaskIndex(top, "SCROLLBTNTOP", "BORDERSMASK")))
                        return std::max(mvScrollBtnLength, HeightOfImage(*md)) * -Bar->ArrowLength;
            }
        }
    }
    return mvScrollBtnLength * -Bar->ArrowLength;
}

// Gives the bar's place in screen coordinates, built from the window rectangle and the edges that
// Mv_NCCalcSize stored. The vertical bar's thickness is taken off on the side where it lies,
// leaving the corner free. For a window from 0 to 300 with edges of 2 and a visible vertical bar
// of 17 on the right, the result runs from 2 to 281. A hidden horizontal bar gives a rectangle of
// no height.
void MV_GetHScrollRect(const TmvScrollWnd* h, win::HWND Wnd, win::RECT& R) {
    win::GetWindowRect(Wnd, &R);
    const int vt =
        GetScrollMetric(h->VertBar.get(), 1, false) * (h->VertBar.get() && h->VertBar->Visible ? 1 : 0);
    const int ht =
        GetScrollMetric(h->HorzBar.get(), 1, false) * (h->HorzBar.get() && h->HorzBar->Visible ? 1 : 0);
    if (h->LeftScrollBar) {
        R.left += vt + h->LeftEdge;
        R.right -= h->RightEdge;
    } else {
        R.left += h->LeftEdge;
        R.right -= vt + h->RightEdge;
    }
    R.bottom -= h->BottomEdge;
    R.top = R.bottom - ht;
}

// The counterpart for the vertical bar, also in screen coordinates. It ends above the horizontal
// bar if that is visible, so the two rectangles don't overlap and the corner belongs to neither.
void MV_GetVScrollRect(const TmvScrollWnd* h, win::HWND Wnd, win::RECT& R) {
    win::GetWindowRect(Wnd, &R);
    const int vt =
        GetScrollMetric(h->VertBar.get(), 1, false) * (h->VertBar.get() && h->VertBar->Visible ? 1 : 0);
    const int ht =
        GetScrollMetric(h->HorzBar.get(), 1, false) * (h->HorzBar.get() && h->HorzBar->Visible ? 1 : 0);
    R.top += h->TopEdge;
    R.bottom -= ht + h->BottomEdge;
    if (h->LeftScrollBar) {
        R.left += h->LeftEdge;
        R.right = R.left + vt;
    } else {
        R.right -= h->RightEdge;
        R.left = R.right - vt;
    }
}

// Decides whether the corner between the bars shows the size grip. C is in screen coordinates. The
// corner has to coincide exactly with the bottom corner of the parent's client area, on the side
// of the vertical bar, and the parent must have no parent itself. A window without a parent
// qualifies at once.
bool IsAtParentCorner(const TmvScrollWnd* h, win::HWND Wnd, const win::RECT& C) {
    win::HWND P = win::GetParent(Wnd);
    if (P == nullptr) return true;
    if (win::GetParent(P) != nullptr) return false;
    win::RECT K;
    win::GetClientRect(P, &K);
    win::POINT tl{K.left, K.top}, br{K.right, K.bottom};
    win::ClientToScreen(P, &tl);
    win::ClientToScreen(P, &br);
    if (!h->LeftScrollBar) return C.right + h->RightEdge == br.x && C.bottom + h->BottomEdge == br.y;
    return C.left - h->LeftEdge == tl.x && C.bottom + h->BottomEdge == br.y;
}

// ---- Thumb and parts --------------------------------------------------------------------------------------

bool Mv_IsScrollInfoActive(const win::SCROLLINFO& Info) {
    // The first comparison is unsigned, so a negative nMax counts as a very large number and
    // passes it. With nMin 0 and nMax 99 a page of 99 is still active, while one of 100 covers
    // everything and is not.
    return static_cast<unsigned>(Info.nPage) <= static_cast<unsigned>(Info.nMax) && Info.nMax > Info.nMin &&
           Info.nMax != 0;
}

// Works out the thumb's length and start along the bar, in the coordinates of R. Take R from 0 to
// 200, arrows of 17, a range of 0 to 99, a page of 10 and position 45: Track is 166, Size is 10 *
// 166 / 100 = 17, the offset is 45 * 149 / 90 = 75 and Pos is 0 + 17 + 75 = 92. At position 90,
// the last one with a full page, the offset is 149 and the thumb ends at 183, right at the second
// arrow.
bool Mv_CalcThumbSize(const TmvScrollBar* Bar, const win::RECT& R, int& Size, int& Pos, bool /*Flag*/) {
    const int A = GetScrollMetric(Bar, 0, false);
    const int L = Bar->BarKind == 0 ? R.right - R.left : R.bottom - R.top;
    const int S = Bar->BarKind == 0 ? R.left : R.top;
    const win::SCROLLINFO& si = Bar->ScrollInfo;
    const int Range = si.nMax - si.nMin + 1;
    const int Track = L - 2 * A;
    // Without a page size there is no proportion to show, so the thumb gets the length of an
    // arrow.
    if (si.nPage == 0)
        Size = A;
    else if (Range > 0)
        Size = std::max(MulDiv(static_cast<int>(si.nPage), Track, Range), Bar->MinThumbSize);
    else
        Size = 0;
    int offset = 0;
    if (Range > 0) {
        // The last position the thumb can reach is a page before the end, so the page is taken off
        // the divisor, counting at least 1. If the page equals the range the divisor is 0 and
        // MulDiv answers -1, which the clamp below turns into 0.
        offset = MulDiv(si.nPos - si.nMin, Track - Size, Range - std::max(1, static_cast<int>(si.nPage)));
        offset = std::min(std::max(offset, 0), Track - Size);
    }
    Pos = S + A + offset;
    return true;
}

namespace {
// Classification along the bar: P the coordinate along, Lo/Hi the bar's ends.
int Classify(const TmvScrollBar* Bar, const win::RECT& R, int P, int Lo, int Hi) {
    int A = GetScrollMetric(Bar, 0, false);
    const int W = Hi - Lo;
    const int Track = W - 2 * A;
    int Size = 0, Pos = 0;
    Mv_CalcThumbSize(Bar, R, Size, Pos);
    // On a bar too short for both arrows they share its length and there is no track. With a
    // length of 30 and arrows of 17, each arrow gets 15. Track was worked out before this with the
    // full arrow length and is then zero or less, so a point outside the arrows ends at the Size
    // test below.
    if (2 * A >= W) A = W / 2;
    if (P >= Lo && P < Lo + A) return spFirstArrow;
    if (P >= Hi - A && P < Hi) return spSecondArrow;
    // A thumb that doesn't fit the track leaves nothing to drag or page through. This test has to
    // stay ahead of the next three, which rely on Pos and Size lying within the track.
    if (Size >= Track) return spNone;
    if (P >= Pos && P < Pos + Size) return spThumb;
    if (P >= Lo + A && P < Pos) return spTrackBefore;
    if (P >= Pos + Size && P < Hi - A) return spTrackAfter;
    return spNone;
}
}  // namespace

int Mv_GetHorzScrollPortion(const TmvScrollBar* Bar, win::HWND, const win::RECT& R, int X, int Y) {
    if (Y < R.top || Y >= R.bottom) return spNone;
    return Classify(Bar, R, X, R.left, R.right);
}

int Mv_GetVertScrollPortion(const TmvScrollBar* Bar, win::HWND, const win::RECT& R, int X, int Y) {
    if (X < R.left || X >= R.right) return spNone;
    return Classify(Bar, R, Y, R.top, R.bottom);
}

int Mv_GetHorzPortion(const TmvScrollBar* Bar, win::HWND Wnd, const win::RECT& R, int X, int Y) {
    if (Y < R.top || Y >= R.bottom) return spNone;
    return Mv_GetHorzScrollPortion(Bar, Wnd, R, X, Y);
}

int Mv_GetVertPortion(const TmvScrollBar* Bar, win::HWND Wnd, const win::RECT& R, int X, int Y) {
    if (X < R.left || X >= R.right) return spNone;
    return Mv_GetVertScrollPortion(Bar, Wnd, R, X, Y);
}

// If the system can report on the bar, its state decides together with the bar's own flags: bits 1
// and 2 set together switch it off, and bit 4 makes it depend on whether there is anything to
// scroll. Without that function the window style alone decides.
bool Mv_IsScrollbarActive(const TmvScrollBar* Bar) {
    if (Bar == nullptr || Bar->Owner == nullptr) return false;
    win::HWND wnd = Bar->Owner->WndHandle;
    if (Mv_GetScrollBarInfo != nullptr) {
        win::SCROLLBARINFO info{};
        const win::LONG obj = Bar->BarKind == 0   ? win::OBJID_HSCROLL
                              : Bar->BarKind == 1 ? win::OBJID_VSCROLL
                                                  : win::OBJID_CLIENT;
        if (!Mv_GetScrollBarInfo(wnd, obj, &info)) return false;
        if ((Bar->ScrollFlags & 3) == 3) return false;
        if ((Bar->ScrollFlags & 4) && !Mv_IsScrollInfoActive(Bar->ScrollInfo)) return false;
        // Element 0 describes the bar as a whole; the later ones are for its arrows, track parts
        // and thumb.
        if (info.rgstate[0] & win::STATE_SYSTEM_UNAVAILABLE) return false;
        return true;
    }
    const auto style = static_cast<win::DWORD>(win::GetWindowLongPtr(wnd, win::GWL_STYLE));
    return (style & (Bar->BarKind == 1 ? win::WS_VSCROLL : win::WS_HSCROLL)) != 0;
}

// Takes off the room reserved before and after the bar, along its own direction, and counts just
// the reserves that are shown. R is changed in place, so calling it twice takes them off twice.
void Mv_GetRealScrollRect(const TmvScrollBar* Bar, win::RECT& R) {
    if (Bar->BarKind == 0) {
        if (Bar->ExtraBeforeShown) R.left += Bar->ExtraBefore;
        if (Bar->ExtraAfterShown) R.right -= Bar->ExtraAfter;
    } else {
        if (Bar->ExtraBeforeShown) R.top += Bar->ExtraBefore;
        if (Bar->ExtraAfterShown) R.bottom -= Bar->ExtraAfter;
    }
}

// Swaps the axes for a vertical bar so that code written for a horizontal one can handle both. A
// second call brings the rectangle back.
void RotateRect0(const TmvScrollBar* Bar, win::RECT& R) {
    if (Bar->BarKind == 1) R = win::RECT{R.top, R.left, R.bottom, R.right};
}

// ---- Painting ---------------------------------------------------------------------------------------------

namespace {

// The skin sections for one bar. Track1 covers the track before the middle of the thumb and Track2
// the rest, which allows the two sides to have different looks and pressed states.
struct BarNames {
    const char* Track1;
    const char* Track2;
    const char* Btn1;
    const char* Btn2;
    const char* Slider;
};
constexpr BarNames kHorzNames{"SCROLLBAR1H", "SCROLLBAR2H", "SCROLLBTNLEFT", "SCROLLBTNRIGHT",
                              "SCROLLSLIDERH"};
constexpr BarNames kVertNames{"SCROLLBAR1V", "SCROLLBAR2V", "SCROLLBTNTOP", "SCROLLBTNBOTTOM",
                              "SCROLLSLIDERV"};

// One painter for both bars: coordinates along the bar are "u", across it "v".
int DrawBar(TmvScrollBar* Bar, win::HWND Wnd, win::HDC DC, const win::RECT& R, int Part, int ThumbPos) {
    TmvScrollWnd* h = Bar->Owner;
    const bool vert = Bar->BarKind == 1;
    const BarNames& n = vert ? kVertNames : kHorzNames;
    TsSkinManager* m = ManagerOf(Bar);
    // ThumbTracking keeps this painter away while the thumb is being dragged. A skin without the
    // first track section leaves the bar unpainted, and the manager has to be tested before its
    // skin is asked.
    if (h == nullptr || h->ThumbTracking || !Bar->Visible || m == nullptr ||
        SkinOf(m)->GetSkinIndex(n.Track1) < 0)
        return 0;
    if (vert && h->SelfScrolling) return 0;
    const int W = R.right - R.left, H = R.bottom - R.top;
    if ((vert ? H : W) <= 1) return 0;
    // The scroll data is fetched again at each paint, so the thumb shows the window's present
    // position even if nobody called UpdateScrolls.
    Bar->ScrollInfo.cbSize = sizeof(win::SCROLLINFO);
    Bar->ScrollInfo.fMask = win::SIF_ALL;
    win::GetScrollInfo(Wnd, Bar->BarKind, &Bar->ScrollInfo);
    const int A = GetScrollMetric(Bar, 0, true);
    const int L = vert ? H : W;
    if (L <= 0) return 0;
    const int Track = L - 2 * A;
    bool active = Mv_IsScrollbarActive(Bar);
    if (h->SkinData != nullptr && h->SkinData->HostControl != nullptr)
        active = active && h->SkinData->HostControl->Enabled();
    const TmvScrollState& st = FormsState().ScrollState;
    const bool same = Bar->BarKind == st.HoverBar;
    const bool hotWnd = Wnd == st.HotWindow;
    // Hover and pressed state are shared by all windows. For a window other than the hot one the
    // pressed part is dropped, so its bars appear in their normal state.
    if (!hotWnd) Part = -1;
    const bool hotFirst = st.HoverPart == 0 && same && active && hotWnd;
    const bool hotSecond = st.HoverPart == 1 && same && active && hotWnd;
    const bool hotThumb = st.HoverPart == 5 && same && active && hotWnd;
    int Size = 0, Pos = 0;
    Mv_CalcThumbSize(Bar, R, Size, Pos);
    // A given thumb position replaces the computed one but not the size. It is in the same
    // coordinates as R, since the bar's start is taken off later.
    if (ThumbPos != -1) Pos = ThumbPos;
    // States are 0 for normal, 1 for hovered and 2 for pressed, with pressed winning over hovered.
    const int s1 = hotWnd ? (Part == 0 ? 2 : hotFirst ? 1 : 0) : 0;
    const int s2 = hotWnd ? (Part == 1 ? 2 : hotSecond ? 1 : 0) : 0;

    std::unique_ptr<fw::TBitmap> bmp(CreateBmp32(W, H));
    TmvBGInfo B;
    TCacheInfo ci = BarBackground(h, Wnd, B);
    // box makes a rectangle in the bar's bitmap from two distances along the bar; at gives the
    // same distance as a point in the window, which the track needs to line up its background.
    auto box = [&](int u0, int u1) { return vert ? win::RECT{0, u0, W, u1} : win::RECT{u0, 0, u1, H}; };
    auto at = [&](int u) { return vert ? win::POINT{R.left, R.top + u} : win::POINT{R.left + u, R.top}; };
    if (2 * A < L) {
        const int start = vert ? R.top : R.left;
        // The track halves meet under the middle of the thumb, so a visible thumb hides the seam.
        // With Pos 92, Size 17 and the bar starting at 0, the split lies at 8 + 92 = 100.
        const int split = Size / 2 + Pos - start;
        PaintTrack(bmp.get(), box(0, split), n.Track1, Part == 2 ? 2 : 0, m, ci, at(0));
        PaintTrack(bmp.get(), box(split, L), n.Track2, Part == 3 ? 2 : 0, m, ci, at(split));
        // The arrows go on top of the track, which was painted over the full length of the bar,
        // because PaintPart uses those pixels as its background.
        PaintArrow(bmp.get(), box(0, A), n.Btn1, s1, m);
        PaintArrow(bmp.get(), box(L - A, L), n.Btn2, s2, m);
        const win::SCROLLINFO& si = Bar->ScrollInfo;
        const int M =
            std::max(MulDiv(static_cast<int>(si.nPage), L - 2 * A, si.nMax - si.nMin), Bar->MinThumbSize);
        // An inactive bar, or one whose thumb wouldn't fit between the arrows, shows just the
        // track and arrows.
        if (active && M > 0 && M <= Track) {
            const win::RECT tb = box(Pos - start, Pos - start + Size);
            PaintPart(bmp.get(), tb, n.Slider, hotThumb ? 1 : 0, m,
                      win::RECT{0, 0, tb.right - tb.left, tb.bottom - tb.top});
        }
    } else {
        // Too short for both arrows at full length: each takes half the bar and there is no thumb.
        // Classify divides such a bar the same way for the mouse.
        const int half = L / 2;
        PaintTrack(bmp.get(), box(0, half), n.Track1, 0, m, ci, at(0));
        PaintTrack(bmp.get(), box(half, L), n.Track2, 0, m, ci, at(half));
        PaintArrow(bmp.get(), box(0, half), n.Btn1, s1, m);
        PaintArrow(bmp.get(), box(half, L), n.Btn2, s2, m);
    }
    // An inactive bar is painted in full first and then mixed with what lies behind it: with the
    // background bitmap if there is one, else with the fallback colour.
    if (!active) {
        TmvBGInfo B2;
        TCacheInfo ci2 = BarBackground(h, Wnd, B2);
        if (ci2.Bmp != nullptr) {
            const win::RECT src{ci2.X + R.left, ci2.Y + R.top, ci2.X + R.right - 1, ci2.Y + R.bottom - 1};
            BlendTransRectangle(bmp.get(), 0, 0, ci2.Bmp, src, 0.4, sFuchsia);
        } else {
            FadeBmp(bmp.get(), win::RECT{0, 0, W + 1, H + 1}, 60, TsColor::FromC(ci2.FallbackColor), 0, 0);
        }
    }
    // The finished bar reaches the window in a single copy, so the layers don't flicker.
    win::BitBlt(DC, R.left, R.top, W, H, bmp->Canvas()->Handle(), 0, 0, win::SRCCOPY);
    return 1;
}

}  // namespace

int Mv_NCDrawHScrollbar(TmvScrollBar* Bar, win::HWND Wnd, win::HDC DC, const win::RECT& R, int Part,
                        int ThumbPos) {
    return Bar != nullptr && Bar->BarKind == 0 ? DrawBar(Bar, Wnd, DC, R, Part, ThumbPos) : 0;
}

int Mv_NCDrawVScrollbar(TmvScrollBar* Bar, win::HWND Wnd, win::HDC DC, const win::RECT& R, int Part,
                        int ThumbPos) {
    return Bar != nullptr && Bar->BarKind == 1 ? DrawBar(Bar, Wnd, DC, R, Part, ThumbPos) : 0;
}

int Mv_NCDrawScrollbar(TmvScrollBar* Bar, win::HWND Wnd, win::HDC DC, const win::RECT& R, int Part,
                       int ThumbPos) {
    if (Bar == nullptr) return 0;
    // Kinds other than 1 go to the horizontal function, which itself turns down everything but 0.
    return Bar->BarKind == 1 ? Mv_NCDrawVScrollbar(Bar, Wnd, DC, R, Part, ThumbPos)
                             : Mv_NCDrawHScrollbar(Bar, Wnd, DC, R, Part, ThumbPos);
}

// Paints both bars and the corner between them. ThumbPos is -1 unless the caller dictates the
// thumb's place, and DC may be null. The result is 0 on every path, so it does not tell whether
// anything was painted.
int Mv_NCPaint(TmvScrollWnd* Handler, win::HWND Wnd, win::WPARAM, win::LPARAM, int ThumbPos, win::HDC DC) {
    if (Handler == nullptr || Handler->HorzBar == nullptr || Handler->VertBar == nullptr) return 0;
    if (TsCommonData* sd = Handler->SkinData) {
        sd->SetUpdating(sd->GetUpdating());
        if (sd->UpdatingFlag) return 0;
        fw::TControl* host = sd->HostControl;
        if (host != nullptr && (host->ControlState() & fw::csCreating)) return 0;
        if (!win::IsWindowVisible(Wnd) && (host == nullptr || !host->Showing())) return 0;
        // SendMessage returns after the message has been handled, so the control has had its
        // chance to prepare the cache before the bars read their background from it.
        if (sd->BackgroundStale)
            win::SendMessage(Wnd, SM_MORVANTCMD, win::MAKEWPARAM(0, SKC_PREPARECACHE), 0);
    }
    // Without a bar there is nothing to paint (not even the corner between the bars).
    if (!Handler->HorzBar->Visible && !Handler->VertBar->Visible) return 0;
    // The bars and the corner between them lie in the non-client area.
    const bool own = DC == nullptr;
    // Only a DC fetched here is released at the end; one passed in stays with the caller. A new
    // early return after this point would have to release it too.
    win::HDC dc = own ? NonClientFrameDC(Wnd) : DC;
    if (dc == nullptr) return 0;
    win::RECT wr;
    win::GetWindowRect(Wnd, &wr);
    const TmvScrollState& st = FormsState().ScrollState;
    if (Handler->HorzBar->Visible) {
        win::RECT R;
        MV_GetHScrollRect(Handler, Wnd, R);
        // The rectangle is in screen coordinates, while the DC starts at the window's top left
        // corner.
        win::OffsetRect(&R, -wr.left, -wr.top);
        // The pressed part goes to the bar the mouse was pressed on; the other bar gets -1 for
        // none.
        Mv_NCDrawHScrollbar(Handler->HorzBar.get(), Wnd, dc, R, st.PressedBar == 0 ? st.ActivePart : -1,
                            ThumbPos);
    }
    if (Handler->VertBar->Visible) {
        win::RECT R;
        MV_GetVScrollRect(Handler, Wnd, R);
        win::OffsetRect(&R, -wr.left, -wr.top);
        Mv_NCDrawVScrollbar(Handler->VertBar.get(), Wnd, dc, R, st.PressedBar == 1 ? st.ActivePart : -1,
                            ThumbPos);
    }
    if (Handler->HorzBar->Visible && Handler->VertBar->Visible) {
        // The corner is as wide as the vertical bar and as high as the horizontal one, measured
        // from the stored edges like the bars themselves, but already relative to the window.
        win::RECT C{0, 0, wr.right - wr.left, wr.bottom - wr.top};
        const int ht = GetScrollMetric(Handler->HorzBar.get(), 1, false),
                  vt = GetScrollMetric(Handler->VertBar.get(), 1, false);
        C.bottom -= Handler->BottomEdge;
        C.top = C.bottom - ht;
        if (Handler->LeftScrollBar) {
            C.left += Handler->LeftEdge;
            C.right = C.left + vt;
        } else {
            C.right -= Handler->RightEdge;
            C.left = C.right - vt;
        }
        const int w = C.right - C.left, hgt = C.bottom - C.top;
        if (w > 0 && hgt > 0) {
            std::unique_ptr<fw::TBitmap> bmp(CreateBmp32(w, hgt));
            TmvBGInfo B;
            GetBGInfo(&B, Wnd, false);
            // With a cached background the matching piece of it is copied, shifted by the window's
            // offset in the cache; otherwise the corner gets the plain background colour.
            if (B.AnswerKind == btCache && B.Bmp != nullptr)
                win::BitBlt(bmp->Canvas()->Handle(), 0, 0, w, hgt, B.Bmp->Canvas()->Handle(),
                            B.Offset.x + C.left, B.Offset.y + C.top, win::SRCCOPY);
            else
                FillDC(bmp->Canvas()->Handle(), win::RECT{0, 0, w, hgt}, static_cast<fw::TColor>(B.Color));
            // IsAtParentCorner compares with screen positions, so the corner is moved back to
            // screen coordinates in a copy, and C stays usable for the final copy to the DC.
            win::RECT sc = C;
            win::OffsetRect(&sc, wr.left, wr.top);
            TsSkinManager* m = Handler->Manager;
            if (m != nullptr && IsAtParentCorner(Handler, Wnd, sc)) {
                if (const TsMaskData* g = MaskOf(m, SkinOf(m)->GetMaskIndex("GLOBALINFO", "GRIPIMAGE")))
                    DrawSkinGlyph(bmp.get(), win::POINT{w - WidthOfImage(*g), hgt - HeightOfImage(*g)}, 0, 1,
                                  *g, BGInfoToCI(B));
            }
            win::BitBlt(dc, C.left, C.top, w, hgt, bmp->Canvas()->Handle(), 0, 0, win::SRCCOPY);
        }
    }
    if (own) win::ReleaseDC(Wnd, dc);
    return 0;
}

win::LRESULT Mv_NCCalcSize(TmvScrollWnd* h, win::HWND Wnd, win::WPARAM wParam, win::LPARAM lParam) {
    // lParam points to a single rectangle or, when wParam is set, to a structure that begins with
    // the new window rectangle. The first rectangle is at the same address in both cases.
    auto* first = reinterpret_cast<win::RECT*>(lParam);
    if (first == nullptr) return 0;
    // The window's own calculation overwrites the rectangle in place, so the edges can be worked
    // out only against a copy taken before the call.
    const win::RECT Old = *first;
    const auto style = static_cast<win::DWORD>(win::GetWindowLongPtr(Wnd, win::GWL_STYLE));
    TmvMainWnd::TPassedOn passed{};
    win::LPARAM lp = lParam;
    if (style & (win::WS_HSCROLL | win::WS_VSCROLL)) {
        h->PreventStyleChange = true;
        // The mask clears the two scroll bar styles. Without them the window's own calculation
        // reserves no room for system bars, and what it takes off is purely the border. Writing a
        // style sends style messages to the window, hence the flag around both writes.
        win::SetWindowLongPtr(Wnd, win::GWL_STYLE, static_cast<win::LONG_PTR>(style & 0xFFCFFFFFu));
        passed = h->CallPrevWndProc(Wnd, win::WM_NCCALCSIZE, wParam, lp);
        // The window's styles come back whatever became of the handler.
        win::SetWindowLongPtr(Wnd, win::GWL_STYLE, static_cast<win::LONG_PTR>(style));
        h->PreventStyleChange = false;
    } else {
        passed = h->CallPrevWndProc(Wnd, win::WM_NCCALCSIZE, wParam, lp);
    }
    // A handler given back meanwhile leaves the window's own answer as it is.
    if (!passed.Attached) return passed.Result;
    win::LRESULT result = passed.Result;
    const win::RECT New = *first;
    // The edges are measured before the bars take their room, so they hold the border alone. An
    // old left of 0 and a new one of 2 give a LeftEdge of 2. Painting and the bar rectangles
    // depend on these four values.
    h->LeftEdge = New.left - Old.left;
    h->RightEdge = Old.right - New.right;
    h->TopEdge = New.top - Old.top;
    h->BottomEdge = Old.bottom - New.bottom;
    if (h->HorzBar != nullptr) {
        TmvScrollBar* b = h->HorzBar.get();
        // This replaces the whole flag word, so other bits don't survive a frame calculation.
        b->ScrollFlags = (style & win::WS_HSCROLL) ? 8 : 0;
        const int t = GetScrollMetric(b, 1, false);
        // A bar that the style asks for is still hidden if the area inside the border is smaller
        // than its thickness: at a height of 16, a bar of 17 gets neither room nor paint. Only a
        // visible bar shrinks the client rectangle.
        b->Visible = (b->ScrollFlags & 8) && New.bottom - New.top >= t;
        if (b->Visible) first->bottom -= t;
    }
    if (h->VertBar != nullptr) {
        TmvScrollBar* b = h->VertBar.get();
        b->ScrollFlags = (style & win::WS_VSCROLL) ? 8 : 0;
        const int t = GetScrollMetric(b, 1, false);
        // The test uses New, not the rectangle already shortened by the horizontal bar, so neither
        // bar's visibility depends on the other.
        b->Visible = (b->ScrollFlags & 8) && New.right - New.left >= t;
        if (b->Visible) {
            if (h->LeftScrollBar)
                first->left += t;
            else
                first->right -= t;
        }
    }
    return result;
}

}  // namespace skin
