/*
 * Paints status bars and tool bars from skin parts. The three handlers follow one scheme:
 * mvWndProc catches the paint messages while the skin data is skinned, a cache bitmap of the bar
 * with its edges is prepared, and the client and edge areas are copied from it. BackgroundStale in
 * the skin data marks a cache that has to be made again. The status bar paints its panels into the
 * cache itself, while both tool bars keep the bare background there and compose each button in a
 * bitmap of its own. TmvToolBarWnd asks the window for its buttons by message; TmvToolBarVCLWnd
 * draws through the framework tool bar's custom-draw events.
 */
#include "skin/windows/bar_wnd.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/scope_guard.h"
#include "platform/controls/imagelist.h"
#include "platform/controls/statusbar.h"
#include "platform/controls/toolbar.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/skin_look.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/text_paint.h"
#include "skin/graphics/tool_glyph.h"

namespace skin {

// An empty section name stands for "STATUSBAR". The host is taken over only when it really is a
// framework status bar; without one the handler still paints background and panel frames, but no
// panel texts.
TmvStatusBarWnd::TmvStatusBarWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                                 const std::string& SkinSection, bool Repaint)
    : TmvMainWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint) {
    if (SkinSection.empty()) SkinData->SetSkinSection("STATUSBAR");
    fw::TControl* host = SkinData->HostControl;
    if (host != nullptr && host->Is<fw::TStatusBar>()) HostStatusBar = static_cast<fw::TStatusBar*>(host);
}

// Asks the window, not the framework object, so the answer does not depend on HostStatusBar.
bool TmvStatusBarWnd::SimplePanel() const {
    return win::SendMessage(WndHandle, win::SB_ISSIMPLE, 0, 0) == 1;
}

// With no array passed, the message only returns the number of parts.
int TmvStatusBarWnd::PartsCount() const {
    return static_cast<int>(win::SendMessage(WndHandle, win::SB_GETPARTS, 0, 0));
}

// The rectangle starts zeroed, so a query that fills nothing in yields an empty one.
win::RECT TmvStatusBarWnd::PartRect(int Index) const {
    win::RECT r{};
    win::SendMessage(WndHandle, win::SB_GETRECT, static_cast<win::WPARAM>(Index),
                     reinterpret_cast<win::LPARAM>(&r));
    return r;
}

// Looks for the text in a fixed order: the window text of a simple bar, the framework bar's
// SimpleText when it has no panels, then the text of the panel at Index. The first two ignore
// Index, which is why -1 can be passed for a simple bar. Without parts or a host, or with an index
// outside the panels, the result is empty.
std::string TmvStatusBarWnd::PartText(int Index) const {
    if (SimplePanel()) {
        const auto n = static_cast<int>(win::SendMessage(WndHandle, win::WM_GETTEXTLENGTH, 0, 0));
        // One byte more than the reported length makes room for the closing zero: a length of 5
        // gives a buffer of 6. The resize below then cuts the string at the first zero, so neither
        // that byte nor an unused tail stays in the result.
        std::string s(static_cast<std::size_t>(std::max(0, n)) + 1, '\0');
        win::SendMessage(WndHandle, win::WM_GETTEXT, s.size(), reinterpret_cast<win::LPARAM>(s.data()));
        s.resize(std::char_traits<char>::length(s.c_str()));
        return s;
    }
    if (PartsCount() == 0 || HostStatusBar == nullptr) return {};
    if (HostStatusBar->Panels()->Count() == 0) return HostStatusBar->SimpleText();
    if (Index < 0 || Index >= HostStatusBar->Panels()->Count()) return {};
    return HostStatusBar->Panels()->Items(Index)->Text();
}

void TmvStatusBarWnd::PrepareCache() {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    // Set before the shared preparation, so the background counts as stale on every call and the
    // panels never land on top of earlier ones. The flag is cleared only after the panels are
    // painted; without a bitmap this method leaves it alone, and a later WMNCPaint can try again.
    SkinData->BackgroundStale = true;
    ::skin::PrepareCache(SkinData, WndHandle, false);
    if (SkinData->CacheBitmap == nullptr) return;
    PaintPanels();
    SkinData->BackgroundStale = false;
}

// A simple bar is painted as one panel with index -1, inset from the window's size: 200 by 20
// gives the rectangle 0, 1, 199, 19. Otherwise each part is painted in its own rectangle, drawn in
// by one pixel on each side.
void TmvStatusBarWnd::PaintPanels() {
    if (SimplePanel()) {
        InternalDrawPanel(-1, win::RECT{0, 1, WndExtent.cx - 1, WndExtent.cy - 1});
        return;
    }
    const int n = PartsCount();
    for (int i = 0; i < n; ++i) {
        win::RECT r = PartRect(i);
        win::InflateRect(&r, -1, -1);
        InternalDrawPanel(i, r);
    }
}

// Paints one panel into the cache in layers: first the frame or divider, then either the program's
// own drawing or the text. Index -1 means the whole simple bar, so each access to the panel list
// checks the index first.
void TmvStatusBarWnd::InternalDrawPanel(int Index, const win::RECT& R) {
    TsSkinManager* m = SkinData->GetSkinManager();
    TsSkinArrays* skin = SkinOf(m);
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    if (m == nullptr || cache == nullptr) return;
    win::RECT inner = R;
    win::InflateRect(&inner, -1, -1);
    const int panelMask =
        skin->GetMaskIndex(SkinData->SectionIndex, SkinData->SkinSection(), "STATUSPANELMASK");
    if (skin->IsValidImgIndex(panelMask)) {
        // A simple bar gets its frame around the entire cache, not around the inset rectangle it
        // was called with.
        const win::RECT box = Index < 0 ? win::RECT{0, 0, cache->Width(), cache->Height()} : R;
        // The panel's transparent corner pixels keep the bar's background under them.
        DrawSkinRect(cache, box, true, MakeCacheInfo(cache), *skin->MaskAt(panelMask), 0, true, m);
    } else if (Index >= 0 && Index < PartsCount() - 1) {
        // Without a panel mask, neighbouring parts are set apart by a divider at the right edge of
        // each part but the last: with three parts, parts 0 and 1 get one.
        const int di = skin->GetSkinIndex("DIVIDER");
        const int dm = skin->GetMaskIndex(di, "DIVIDER", "BORDERSMASK");
        if (skin->IsValidSkinIndex(di) && skin->IsValidImgIndex(dm)) {
            // The strip is one pixel narrower than the mask's image and leaves one row free at the
            // top and bottom of the bar: a cache 20 high gives a strip of 18, copied to rows 1 to
            // 18.
            const int w = WidthOfImage(*skin->MaskAt(dm)) - 1;
            const int h = cache->Height() - 2;
            if (w > 0 && h > 0) {
                // The divider is composed in a separate bitmap, with the cache at the target
                // position as its background, and then copied back to that same position.
                std::unique_ptr<fw::TBitmap> strip = CreateBmp32(w, h);
                PaintItem(di, "DIVIDER", MakeCacheInfo(cache, R.right, 1), true, 0, win::RECT{0, 0, w, h},
                          win::POINT{0, 0}, strip.get(), m);
                win::BitBlt(cache->Canvas()->Handle(), R.right, 1, w, h, strip->Canvas()->Handle(), 0, 0,
                            win::SRCCOPY);
            }
        }
    }
    if (HostStatusBar != nullptr && Index >= 0 && Index < HostStatusBar->Panels()->Count()) {
        fw::TStatusPanel* panel = HostStatusBar->Panels()->Items(Index);
        if (panel->Style() == fw::psOwnerDraw) {
            if (HostStatusBar->OnDrawPanel) {
                // The program's handler draws on the bar's own canvas, so that canvas is pointed
                // at the cache for the call and gets its former handle back afterwards. An
                // owner-drawn panel gets no text from here, even when no handler is assigned.
                fw::TCanvas* canvas = HostStatusBar->Canvas();
                const win::HDC old = canvas->Handle();
                canvas->SetHandle(cache->Canvas()->Handle());
                HostStatusBar->OnDrawPanel(HostStatusBar, panel, R);
                canvas->SetHandle(old);
            }
            return;
        }
    }
    if (HostStatusBar == nullptr) return;
    // The text area is narrower than the frame: R of 1, 1, 99, 19 gives an inner rectangle of 2,
    // 2, 98, 18 and a text rectangle of 4, 2, 94, 17, so the text is cut to a width of 90.
    win::RECT T = inner;
    T.bottom -= 1;
    T.left += 2;
    T.right -= 4;
    fw::TCanvas* c = cache->Canvas();
    // The font has to be in place before CutText, which works out on this canvas how much of the
    // text fits.
    c->Font()->Assign(HostStatusBar->Font());
    const std::string text = CutText(c, PartText(Index), T.right - T.left);
    // Simple bars, and parts beyond the panel list, have no alignment of their own and stay left
    // aligned.
    int alignment = fw::taLeftJustify;
    if (!HostStatusBar->SimplePanel() && Index >= 0 && Index < HostStatusBar->Panels()->Count())
        alignment = HostStatusBar->Panels()->Items(Index)->Alignment();
    const unsigned flags = GetStringFlags(HostStatusBar, alignment) | win::DT_VCENTER | win::DT_SINGLELINE;
    // A clear brush keeps the text from filling its rectangle over the skinned background.
    c->Brush()->SetStyle(fw::bsClear);
    mvWriteTextEx(c, &text, true, T, flags, SkinData->SectionIndex, false, m);
}

// Makes the cache afresh on each call and copies it to DC. A null DC means the window's own client
// DC, which is fetched and released here; a DC handed in is left to its owner.
void TmvStatusBarWnd::WMPaint(win::HDC DC) {
    const bool own = DC == nullptr;
    win::HDC dc = own ? win::GetDC(WndHandle) : DC;
    if (dc == nullptr) return;
    PrepareCache();
    if (fw::TBitmap* cache = SkinData->CacheBitmap.get())
        win::BitBlt(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, win::SRCCOPY);
    if (own) win::ReleaseDC(WndHandle, dc);
}

// Copies only the outer edge of the cache, as wide as the bar's BorderWidth. DC must be a window
// DC, since position 0, 0 stands for the window's corner. The cache is reused unless it is stale,
// so an edge repaint does not normally paint the panels again.
void TmvStatusBarWnd::WMNCPaint(win::HDC DC) {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    if (HostStatusBar == nullptr) return;
    if (SkinData->BackgroundStale) PrepareCache();
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    const int bw = HostStatusBar->BorderWidth();
    if (cache == nullptr || bw <= 0) return;
    BitBltBorder(DC, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, bw);
}

// Messages go straight to the base while the handler passes through, is detached or has no active
// skin. For a message handled here the result is false once the handler has become detached, which
// tells the caller not to go on with it.
bool TmvStatusBarWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough() || Detached() || SkinData == nullptr || !SkinData->Skinned()) {
        return TmvMainWnd::mvWndProc(Message);
    }
    switch (Message.Msg) {
        case win::WM_PAINT: {
            win::PAINTSTRUCT ps;
            // This pair draws nothing: it validates the update region. Without it the window would
            // be sent WM_PAINT again and again, because WMPaint draws through a DC from GetDC,
            // which validates nothing.
            win::BeginPaint(WndHandle, &ps);
            win::EndPaint(WndHandle, &ps);
            // The bar is painted whole from the cache (an erase does not come with every paint).
            WMPaint(nullptr);
            return !Detached();
        }
        case win::WM_ERASEBKGND:
        case win::WM_PRINT:
            // Both messages carry the DC in WParam; a zero there makes WMPaint fetch its own. The
            // result 1 reports the background as erased.
            WMPaint(reinterpret_cast<win::HDC>(Message.WParam));
            Message.Result = 1;
            return !Detached();
        case win::WM_NCPAINT: {
            // During an animation the edge repaint is swallowed, so the framework's edge does not
            // appear either.
            if (CoreState().InAnimationProcess) return !Detached();
            win::HDC dc = win::GetWindowDC(WndHandle);
            if (dc != nullptr) {
                WMNCPaint(dc);
                win::ReleaseDC(WndHandle, dc);
            }
            return !Detached();
        }
        default:
            break;
    }
    // Message and window are copied before the base runs, since its handling may change the
    // message, detach the handler or destroy the window.
    const win::UINT msg = Message.Msg;
    const win::HWND wnd = WndHandle;
    if (!TmvMainWnd::mvWndProc(Message)) return false;
    // A new size moves the panels, so the whole bar is invalidated and not just the uncovered
    // strip.
    if (msg == win::WM_SIZE && !Detached() && win::IsWindow(wnd))
        win::RedrawWindow(wnd, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE);
    return !Detached();
}

}  // namespace skin

namespace skin {

// ---- Tool bar ---------------------------------------------------------------------------------------------

int TmvToolBarWnd::Count() const {
    return static_cast<int>(win::SendMessage(WndHandle, win::TB_BUTTONCOUNT, 0, 0));
}

// A failed query gives an empty rectangle, which DrawBtn skips because its width is zero.
win::RECT TmvToolBarWnd::ButtonRect(int Index) const {
    win::RECT r{};
    if (win::SendMessage(WndHandle, win::TB_GETITEMRECT, static_cast<win::WPARAM>(Index),
                         reinterpret_cast<win::LPARAM>(&r)) == 0)
        r = win::RECT{};
    return r;
}

// Asks the parent window by skin command whether it is updating and stores the combined answer in
// the skin data. The call therefore changes state: a bar held back by its parent is marked as
// updating itself.
bool TmvToolBarWnd::Updating() {
    const win::HWND parent = win::GetParent(WndHandle);
    const bool parentUpdating =
        parent != nullptr &&
        win::SendMessage(parent, SM_MORVANTCMD, MakeSkinCommand(SKC_GETUPDATING), 0) != 0;
    SkinData->SetUpdating(parentUpdating || SkinData->GetUpdating());
    return SkinData->UpdatingFlag;
}

// Unlike the status bar's version, this one keeps a cache that is not stale. ClientArea and
// FrameWidth are refreshed only when the cache is rebuilt, so they stay right only because
// mvWndProc marks the cache stale on each size or position change.
void TmvToolBarWnd::PrepareCache() {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    if (!SkinData->BackgroundStale && SkinData->CacheBitmap != nullptr) return;
    win::GetClientRect(WndHandle, &ClientArea);
    ::skin::PrepareCache(SkinData, WndHandle, false);
    // Half the height the window has beyond its client area: 30 against 26 gives 2. The same width
    // is then used for the left and right edges.
    FrameWidth = (WndExtent.cy - (ClientArea.bottom - ClientArea.top)) / 2;
    SkinData->BackgroundStale = false;
}

// Puts the buttons on a copy of the cache, so the cache keeps the bare background that later
// buttons and repaints need. The cache must already exist when this is called.
void TmvToolBarWnd::DrawButtons(fw::TBitmap* Bitmap) {
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    win::BitBlt(Bitmap->Canvas()->Handle(), 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(),
                0, 0, win::SRCCOPY);
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        win::RECT r = ButtonRect(i);
        // Button rectangles count from the client corner, the bitmap from the window corner; the
        // shift by the frame width brings them together.
        win::OffsetRect(&r, FrameWidth, FrameWidth);
        DrawBtn(i, r, Bitmap->Canvas()->Handle());
    }
}

// Composes one button in a bitmap of its own size and copies it to DC in one step. R is given in
// the cache's coordinates. A button that can't be queried, or has no area, is left out and the
// background shows in its place.
void TmvToolBarWnd::DrawBtn(int Index, const win::RECT& R, win::HDC DC) {
    win::TBBUTTON btn{};
    if (win::SendMessage(WndHandle, win::TB_GETBUTTON, static_cast<win::WPARAM>(Index),
                         reinterpret_cast<win::LPARAM>(&btn)) == 0)
        return;
    TsSkinManager* m = SkinData->GetSkinManager();
    TsSkinArrays* skin = SkinOf(m);
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    const int w = R.right - R.left, h = R.bottom - R.top;
    if (m == nullptr || cache == nullptr || w <= 0 || h <= 0) return;
    std::unique_ptr<fw::TBitmap> bmp = CreateBmp32(w, h);
    // A separator is a divider four pixels wide near the middle, on a copy of the background: a
    // width of 8 puts it at 3 to 7. Without a divider mask nothing is copied, and the background
    // already in the target stays.
    if ((btn.fsStyle & win::BTNS_SEP) != 0) {
        const int di = skin->GetSkinIndex("DIVIDER");
        if (!skin->IsValidImgIndex(skin->GetMaskIndex(di, "DIVIDER", "BORDERSMASK"))) return;
        win::BitBlt(bmp->Canvas()->Handle(), 0, 0, w, h, cache->Canvas()->Handle(), R.left, R.top,
                    win::SRCCOPY);
        const int x = w / 2 - 1;
        PaintItem(di, "DIVIDER", MakeCacheInfo(cache, R.left + x, R.top + 2), true, 0,
                  win::RECT{x, 2, x + 4, h - 2}, win::POINT{0, 0}, bmp.get(), m);
        win::BitBlt(DC, R.left, R.top, w, h, bmp->Canvas()->Handle(), 0, 0, win::SRCCOPY);
        return;
    }
    const bool enabled = (btn.fsState & win::TBSTATE_ENABLED) != 0;
    // State 0 is normal or disabled, 1 is hot and 2 is pressed. A pressed button also moves its
    // image and text by one pixel right and down, through shift.
    int state = 0, shift = 0;
    if (!enabled) {
        state = 0;
    } else if ((btn.fsState & win::TBSTATE_PRESSED) != 0) {
        state = 2;
        shift = 1;
    } else {
        win::POINT cur;
        win::GetCursorPos(&cur);
        win::RECT screen = R;
        win::OffsetRect(&screen, WndBounds.left - FrameWidth, WndBounds.top - FrameWidth);
        state = win::PtInRect(&screen, cur) ? 1 : 0;
    }
    const int si = skin->GetSkinIndex("TOOLBUTTON");
    PaintItem(si, "TOOLBUTTON", MakeCacheInfo(cache, R.left, R.top), true, state, win::RECT{0, 0, w, h},
              win::POINT{0, 0}, bmp.get(), m);
    int imageHeight = 0;
    const auto images =
        reinterpret_cast<win::HIMAGELIST>(win::SendMessage(WndHandle, win::TB_GETIMAGELIST, 0, 0));
    if (images != nullptr && btn.iBitmap >= 0) {
        int iw = 0, ih = 0;
        win::ImageList_GetIconSize(images, &iw, &ih);
        imageHeight = ih;
        // Centres the image across the button: a width of 40 and an image of 16 give 12, or 13
        // when pressed.
        int x = (w - iw) / 2 + shift;
        if ((btn.fsStyle & win::BTNS_WHOLEDROPDOWN) != 0) {
            // A whole-drop-down button shows the skin's lower scroll arrow, two pixels from the
            // right edge, and its image is centred again in what is left. With a width of 50, an
            // image of 16 and an arrow of 8, the arrow starts at 40 and the image at 13. Without
            // the glyph mask the image stays centred in the full width.
            const int mi = skin->GetMaskIndex("SCROLLBTNBOTTOM", "GLYPHMASK");
            if (skin->IsValidImgIndex(mi)) {
                const TsMaskData& arrow = *skin->MaskAt(mi);
                const int aw = WidthOfImage(arrow), ah = HeightOfImage(arrow);
                DrawSkinGlyph(bmp.get(), win::POINT{w + shift - aw - 2, (h - ah) / 2 + shift}, state, 1,
                              arrow, MakeCacheInfo(bmp.get()));
                x = (w - iw - aw) / 2 + shift;
            }
        }
        // No background colour makes the image list draw transparently, so the button face shows
        // around the image.
        win::ImageList_SetBkColor(images, win::CLR_NONE);
        win::ImageList_Draw(images, btn.iBitmap, bmp->Canvas()->Handle(), x, shift + 4, win::ILD_NORMAL);
    }
    char text[256] = {};
    // The text is asked for by command id, while TB_GETBUTTON above goes by index.
    win::SendMessage(WndHandle, win::TB_GETBUTTONTEXT, static_cast<win::WPARAM>(btn.idCommand),
                     reinterpret_cast<win::LPARAM>(text));
    const std::string caption(text);
    if (!caption.empty()) {
        fw::TCanvas* c = bmp->Canvas();
        c->Font()->SetHandle(
            reinterpret_cast<win::HFONT>(win::SendMessage(WndHandle, win::WM_GETFONT, 0, 0)));
        c->Brush()->SetStyle(fw::bsClear);
        // The text starts below the image: a height of 16 gives a top of 20, just where the image
        // drawn from row 4 ends. Without an image it starts at 2, and a pressed button adds one to
        // both.
        win::RECT T{shift + 2, shift + 2 + (imageHeight > 0 ? imageHeight + 2 : 0), w + shift - 2,
                    h + shift - 2};
        // At rest the caption can take its font settings from the bar's section, if that section
        // gives its own font; a hot or pressed button uses those of TOOLBUTTON.
        int textIndex = si;
        if (state == 0 && skin->IsValidSkinIndex(SkinData->SectionIndex) &&
            skin->SectionAt(SkinData->SectionIndex)->GiveOwnFont)
            textIndex = SkinData->SectionIndex;
        // Two lines at a space: the first line ends before the first word whose leading text no
        // longer fits (or before the last word).
        std::vector<std::size_t> starts{0};
        for (std::size_t p = caption.find(' '); p != std::string::npos; p = caption.find(' ', p + 1))
            starts.push_back(p + 1);
        std::string first, second;
        // For "Open the file" the words start at 0, 5 and 9. If "Open the" is reached, as too wide
        // or as the last step, the cut falls at 5 and the lines are "Open" and "the file"; the
        // space between them is dropped. With two words the cut is 0, the first line stays empty
        // and the caption is drawn below as one text with word breaks.
        for (std::size_t i = 1; i < starts.size(); ++i) {
            const std::string lead = caption.substr(0, starts[i] - 1);
            if (c->TextWidth(lead) > w || i + 1 == starts.size()) {
                const std::size_t cut = starts[i - 1];
                first = cut > 0 ? caption.substr(0, cut - 1) : std::string();
                second = caption.substr(cut);
                break;
            }
        }
        if (!first.empty() && !second.empty()) {
            // The first line gets exactly one text height and the second the rest of the
            // rectangle, where an ellipsis marks what does not fit.
            const int fh = c->TextHeight("A");
            win::RECT T1{T.left, T.top, T.right, T.top + fh};
            mvWriteTextEx(c, &first, true, T1, win::DT_CENTER, textIndex, state != 0, m);
            win::RECT T2{T.left, T.top + fh, T.right, T.bottom};
            mvWriteTextEx(c, &second, true, T2, win::DT_CENTER | win::DT_END_ELLIPSIS, textIndex, state != 0,
                          m);
        } else {
            mvWriteTextEx(c, &caption, true, T,
                          win::DT_END_ELLIPSIS | win::DT_WORDBREAK | win::DT_VCENTER | win::DT_CENTER,
                          textIndex, state != 0, m);
        }
    }
    // A disabled button was painted in state 0 with its image and text; blending it with the bar's
    // background under R then fades the whole button at once.
    if (!enabled) BlendTransRectangle(bmp.get(), 0, 0, cache, R, 0.4, sFuchsia);
    win::BitBlt(DC, R.left, R.top, w, h, bmp->Canvas()->Handle(), 0, 0, win::SRCCOPY);
}

// Only a bar with a client edge has its edges painted here; for others the message is answered
// without drawing. The edge width comes from the window's and client area's widths, which
// PrepareCache must have brought up to date.
void TmvToolBarWnd::MV_WMNCPaint(fw::TMessage& /*Message*/) {
    if ((win::GetWindowLong(WndHandle, win::GWL_EXSTYLE) & win::WS_EX_CLIENTEDGE) == 0) return;
    if (Updating()) return;
    PrepareCache();
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    if (cache == nullptr) return;
    win::HDC dc = win::GetWindowDC(WndHandle);
    BitBltBorder(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0,
                 (WndExtent.cx - (ClientArea.right - ClientArea.left)) / 2);
    win::ReleaseDC(WndHandle, dc);
}

// BeginPaint and EndPaint run even while the bar is updating, so the paint request is settled
// although nothing is drawn. The message passed in has a zero WParam, which makes MV_WMPrint take
// the client DC.
void TmvToolBarWnd::MV_WMPaint(fw::TMessage& Message) {
    win::PAINTSTRUCT ps;
    win::BeginPaint(WndHandle, &ps);
    if (!Updating()) MV_WMPrint(Message);
    win::EndPaint(WndHandle, &ps);
}

// Background and buttons are put together off screen, then only the client part is copied, so no
// half-drawn state shows. With a frame of 2, a bitmap of 204 by 34 gives 200 by 30, read from
// position 2, 2. A zero WParam means the window's own DC, fetched and released here.
void TmvToolBarWnd::MV_WMPrint(fw::TMessage& Message) {
    PrepareCache();
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    if (cache == nullptr) return;
    std::unique_ptr<fw::TBitmap> bmp = CreateBmp32(cache->Width(), cache->Height());
    DrawButtons(bmp.get());
    const bool own = Message.WParam == 0;
    win::HDC dc = own ? win::GetDC(WndHandle) : reinterpret_cast<win::HDC>(Message.WParam);
    win::BitBlt(dc, 0, 0, cache->Width() - 2 * FrameWidth, cache->Height() - 2 * FrameWidth,
                bmp->Canvas()->Handle(), FrameWidth, FrameWidth, win::SRCCOPY);
    if (own) win::ReleaseDC(WndHandle, dc);
}

bool TmvToolBarWnd::AnswerParentUpdated() {
    // The base's redraw, but the tool bar waits as a control does, for an updating ancestor too.
    if (Detached() || !SkinData->Skinned() || !SkinData->EndParentWait())
        return TmvMainWnd::AnswerParentUpdated();
    win::RedrawWindow(WndHandle, nullptr, nullptr, kParentUpdatedRedraw);
    return true;
}

// Paint, erase, edge and print messages are answered here while a skin is active; the rest go to
// the base first and are followed up afterwards, if handler and window are still there.
bool TmvToolBarWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough() || Detached() || SkinData == nullptr || !SkinData->Skinned()) {
        return TmvMainWnd::mvWndProc(Message);
    }
    const win::UINT msg = Message.Msg;
    switch (msg) {
        case win::WM_PAINT:
            if (win::IsWindowVisible(WndHandle)) {
                fw::TMessage print{win::WM_PRINT, 0, 0, 0};
                MV_WMPaint(print);
                return !Detached();
            }
            break;
        case win::WM_ERASEBKGND:
            // Nothing is erased: MV_WMPrint covers the whole client area, and an erase before it
            // would flicker.
            Message.Result = 1;
            return !Detached();
        case win::WM_NCPAINT:
            MV_WMNCPaint(Message);
            return !Detached();
        case win::WM_PRINT:
            MV_WMPrint(Message);
            return !Detached();
        case win::WM_SIZE:
        case win::WM_WINDOWPOSCHANGED:
            // Marked before the base sees the message, so that a paint set off by its handling
            // already builds a cache of the new size.
            SkinData->BackgroundStale = true;
            break;
        default:
            break;
    }
    const win::HWND wnd = WndHandle;
    if (!TmvMainWnd::mvWndProc(Message)) return false;
    if (Detached() || !win::IsWindow(wnd)) return !Detached();
    if (msg == win::WM_SIZE || msg == win::WM_WINDOWPOSCHANGED) {
        // The edges belong to the non-client area and are not covered by a client repaint, so they
        // are asked for separately.
        win::SendMessage(wnd, win::WM_NCPAINT, 0, 0);
    } else if (msg == win::WM_MOUSEMOVE && DefaultManager != nullptr &&
               !LookOf(DefaultManager)->ManagerHasState(fw::csDesigning) && win::IsWindowEnabled(wnd)) {
        // Reached only outside the designer and for an enabled window.
        LookOf(DefaultManager)->SetActiveControl(wnd);
        // The button under the mouse turns hot (the state is read from the cursor when painted).
        win::InvalidateRect(wnd, nullptr, win::FALSE);
    }
    return !Detached();
}

}  // namespace skin

namespace skin {

// ---- Framework tool bar ---------------------------------------------------------------------------------

TmvToolBarVCLWnd::TmvToolBarVCLWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                                   const std::string& SkinSection, bool Repaint)
    : TmvMainWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint) {
    // Without a framework tool bar as host the constructor stops here: no events are hooked, the
    // section stays as given, and mvWndProc hands everything to the base.
    fw::TControl* host = SkinData->HostControl;
    if (host == nullptr || !host->Is<fw::TToolBar>()) return;
    HostToolBar = static_cast<fw::TToolBar*>(host);
    InstallEvents();
    if (SkinSection.empty()) SkinData->SetSkinSection("TOOLBAR");
}

// Points both custom-draw events at this handler. Running it again just sets them again, so
// SKC_NEWSKIN can call it after SKC_REMOVESKIN emptied them through RestoreStdParams. The events
// refer to this object, so they must not stay set once it is gone.
void TmvToolBarVCLWnd::InstallEvents() {
    if (HostToolBar == nullptr) return;
    HostToolBar->OnAdvancedCustomDraw =
        fw::TTBAdvancedCustomDrawEvent(this, &TmvToolBarVCLWnd::OurAdvancedCustomDraw);
    HostToolBar->OnAdvancedCustomDrawButton =
        fw::TTBAdvancedCustomDrawBtnEvent(this, &TmvToolBarVCLWnd::OurAdvancedCustomDrawButton);
}

void TmvToolBarVCLWnd::RestoreStdParams() {
    // The framework destroys a tool bar's window after the tool bar's own part is gone: its events
    // are not there to be given back, and a tool bar being destroyed needs none.
    if (HostToolBar == nullptr || SkinData->HostControl->HasState(fw::csDestroying)) return;
    HostToolBar->OnAdvancedCustomDraw = {};
    HostToolBar->OnAdvancedCustomDrawButton = {};
}

// Builds the background without the shared PrepareCache. The section index is looked up by name
// each time, because another skin may hold the section at another index. A window without area, or
// a missing manager, leaves the old cache and its stale flag as they are.
void TmvToolBarVCLWnd::PrepareCache() {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    TsSkinManager* m = SkinData->GetSkinManager();
    if (m == nullptr || WndExtent.cx <= 0 || WndExtent.cy <= 0) return;
    // The one-pixel bitmap is only a start; SetSize on the next line gives it the window's size,
    // and later calls reuse the same object.
    if (SkinData->CacheBitmap == nullptr) SkinData->CacheBitmap = CreateBmp32(1, 1);
    SkinData->CacheBitmap->SetSize(WndExtent.cx, WndExtent.cy);
    SkinData->SectionIndex = SkinOf(m)->GetSkinIndex(SkinData->SkinSection());
    TCacheInfo ci = GetParentCacheHwnd(WndHandle);
    // Moves the parent's background to this window's place in it, so transparent parts of the skin
    // continue the parent's picture without a break.
    ci.X += WndOrigin.x;
    ci.Y += WndOrigin.y;
    PaintItem(SkinData->SectionIndex, SkinData->SkinSection(), ci, true, 0,
              win::RECT{0, 0, WndExtent.cx, WndExtent.cy}, win::POINT{0, 0}, SkinData->CacheBitmap.get(), m);
    SkinData->BackgroundStale = false;
}

void TmvToolBarVCLWnd::OurAdvancedCustomDraw(fw::TToolBar* Sender, const win::RECT& ARect,
                                             fw::TCustomDrawStage Stage, bool& DefaultDraw) {
    if (!SkinData->Skinned()) {
        DefaultDraw = true;
        return;
    }
    // The background is drawn once, before the buttons; at other stages default drawing is turned
    // off so that nothing goes over the skin.
    if (Stage != fw::cdPrePaint) {
        DefaultDraw = false;
        return;
    }
    // While updating nothing is drawn, and DefaultDraw keeps the value the caller gave it.
    if (SkinData->GetUpdating()) return;
    PrepareCache();
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    if (cache == nullptr) return;
    // The canvas counts from the client corner, the cache from the window corner. With an offset
    // of 2, 2, a rectangle starting at 10, 0 is read from 12, 2 in the cache.
    const win::POINT off = win::GetClientOffset(WndHandle);
    win::BitBlt(Sender->Canvas()->Handle(), ARect.left, ARect.top, ARect.right - ARect.left,
                ARect.bottom - ARect.top, cache->Canvas()->Handle(), off.x + ARect.left, off.y + ARect.top,
                win::SRCCOPY);
    // The edges around the client area show the cache just made.
    const win::RECT C = DisplayRect();
    if (C.left != 0 || C.top != 0 || C.right != cache->Width() || C.bottom != cache->Height())
        win::SendMessage(WndHandle, win::WM_NCPAINT, 0, 0);
}

// Composes the button in its own bitmap in a fixed order: face, arrow part, border, caption,
// image, disabled look. The finished bitmap is copied to the bar last. Each layer draws over the
// one before, so the order matters.
void TmvToolBarVCLWnd::OurAdvancedCustomDrawButton(fw::TToolBar* Sender, fw::TToolButton* Button,
                                                   fw::TCustomDrawState State, fw::TCustomDrawStage Stage,
                                                   fw::TTBCustomDrawFlags& Flags, bool& DefaultDraw) {
    if (!SkinData->Skinned()) {
        DefaultDraw = true;
        return;
    }
    DefaultDraw = false;
    if (Stage != fw::cdPrePaint || Button == nullptr) return;
    TsSkinManager* m = SkinData->GetSkinManager();
    TsSkinArrays* skin = SkinOf(m);
    if (m == nullptr) return;
    // On a bar that is not flat the hot button is the one mvWndProc tracks in HotIndex, so the hot
    // flag is added here by hand.
    if (!Sender->Flat() && HotIndex >= 0 && Button->Index() == HotIndex) State |= fw::cdsHot;
    // Tells the native tool bar to leave out its own edges and etched effect for this button.
    Flags |= fw::tbNoEdges | fw::tbNoEtchedEffect;
    const int w = Button->Width(), h = Button->Height();
    if (w <= 0 || h <= 0) return;
    if (SkinData->CacheBitmap == nullptr || SkinData->BackgroundStale) PrepareCache();
    int state = 0;
    // State 2 is pressed, checked, marked or indeterminate, 1 is any other active state, and 0 is
    // rest. Hot alone gives 1, hot with checked gives 2, and disabled alone stays at 0. A button
    // that is down ends at 2 in any case.
    if (Button->Marked() || Button->Indeterminate() || (State != 0 && State != fw::cdsDisabled))
        state =
            (State & (fw::cdsSelected | fw::cdsChecked)) != 0 || Button->Marked() || Button->Indeterminate()
                ? 2
                : 1;
    if (Button->Down()) state = 2;
    std::unique_ptr<fw::TBitmap> bmp = CreateBmp32(w, h);
    const win::POINT off = win::GetClientOffset(WndHandle);
    const int si = skin->GetSkinIndex("TOOLBUTTON");
    const bool dropDown = Button->Style() == fw::tbsDropDown;
    // A drop-down button gives its right end to the arrow: a scroll bar width of 17 makes the
    // arrow part 15 wide, so a button of 38 keeps a body of 23. For other styles the part is 0 and
    // the body is the full width.
    const int arrow = dropDown ? win::GetSystemMetrics(win::SM_CXVSCROLL) - 2 : 0;
    if (skin->IsValidSkinIndex(si)) {
        PaintItem(si, "TOOLBUTTON",
                  MakeCacheInfo(SkinData->CacheBitmap.get(), off.x + Button->Left(), off.y + Button->Top()),
                  true, state, win::RECT{0, 0, w - arrow, h}, win::POINT{0, 0}, bmp.get(), m);
        if (dropDown && arrow > 0) {
            // The arrow part looks pressed while its menu is open, which DroppedButton records,
            // even when the body does not.
            int arrowState = state > 0 ? 1 : 0;
            if (Button->Down() || (Button == DroppedButton && Button->DropdownMenu() != nullptr))
                arrowState = 2;
            std::unique_ptr<fw::TBitmap> part = CreateBmp32(arrow, h);
            PaintItem(si, "TOOLBUTTON",
                      MakeCacheInfo(SkinData->CacheBitmap.get(), off.x + Button->Left() + w - arrow,
                                    off.y + Button->Top()),
                      true, arrowState, win::RECT{0, 0, arrow, h}, win::POINT{0, 0}, part.get(), m);
            win::BitBlt(bmp->Canvas()->Handle(), w - arrow, 0, arrow, h, part->Canvas()->Handle(), 0, 0,
                        win::SRCCOPY);
        }
        const int mask = skin->GetMaskIndex(si, "TOOLBUTTON", "BORDERSMASK");
        if (skin->IsValidImgIndex(mask)) {
            const TsMaskData& md = *skin->MaskAt(mask);
            // The border goes over the finished faces with the same split into body and arrow, so
            // the arrow's state has to follow the same rule as above or face and border would
            // disagree.
            DrawSkinRect(bmp.get(), win::RECT{0, 0, w - arrow, h}, true, EmptyCI, md, state, true, m);
            if (dropDown && arrow > 0) {
                int arrowState = state > 0 ? 1 : 0;
                if (Button->Down() || (Button == DroppedButton && Button->DropdownMenu() != nullptr))
                    arrowState = 2;
                DrawSkinRect(bmp.get(), win::RECT{w - arrow, 0, w, h}, true, EmptyCI, md, arrowState, true,
                             m);
            }
        }
    }
    fw::TCustomImageList* images = Sender->Images();
    if (Sender->ShowCaptions()) {
        fw::TCanvas* c = bmp->Canvas();
        c->Font()->Assign(Sender->Font());
        c->Brush()->SetStyle(fw::bsClear);
        const std::string text = Button->Caption();
        const int body = w - arrow;
        win::RECT T{};
        if (Sender->List()) {
            // In list style the text stands to the right of the image: an image 16 wide puts it at
            // 22. Without an image it starts at 1.
            T = win::RECT{images != nullptr && Button->ImageIndex() >= 0 ? images->Width() + 6 : 1, 2,
                          body - 2, h - 2};
        } else {
            // Centred under the image (or in the button without images).
            const int a = c->TextHeight("A");
            const int x = (body - c->TextWidth(text)) / 2;
            int gap = 0, top = 0;
            if (images != nullptr) {
                // Image, a gap of 3 and one text line are centred together. With a height of 40,
                // an image of 16 and a text height of 13, gap is 4 and the text runs from 23 to
                // 36, exactly its own height.
                gap = (h - images->Height() - a - 3) / 2;
                top = images->Height() + gap + 3;
            } else {
                // Without images the text line alone is centred: a height of 25 and a text of 13
                // give 6 to 19.
                gap = top = (h - a) / 2;
            }
            T = win::RECT{x - 1, top, body - x + 2, h - gap};
        }
        if (state == 2) win::OffsetRect(&T, 1, 1);
        mvWriteTextEx(c, &text, Button->Enabled(), T, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE,
                      GetFontIndex(Button, si, m), state > 0, m);
    }
    if (images != nullptr && Button->ImageIndex() >= 0 && Button->ImageIndex() < images->Count())
        CopyToolBtnGlyph(Sender, Button, State, bmp.get());
    // Applied after caption and image, so both take on the disabled look together with the face.
    // An indeterminate button gets it too, on top of its pressed face.
    if (!Button->Enabled() || Button->Indeterminate())
        BmpDisabledKind(
            bmp.get(), dkBlended, Sender->Parent(),
            MakeCacheInfo(SkinData->CacheBitmap.get(), off.x + Button->Left(), off.y + Button->Top()),
            win::POINT{0, 0});
    win::BitBlt(Sender->Canvas()->Handle(), Button->Left(), Button->Top(), w, h, bmp->Canvas()->Handle(), 0,
                0, win::SRCCOPY);
}

// An index outside the buttons is ignored, so callers can pass -1 for no button. The rectangle is
// only invalidated; drawing follows with the next paint message.
void TmvToolBarVCLWnd::RepaintButton(int Index) {
    if (HostToolBar == nullptr || Index < 0 || Index >= HostToolBar->ButtonCount()) return;
    fw::TToolButton* b = HostToolBar->Buttons(Index);
    const win::RECT r{b->Left(), b->Top(), b->Left() + b->Width(), b->Top() + b->Height()};
    win::InvalidateRect(WndHandle, &r, win::FALSE);
}

// Gives the client area in window coordinates, the system the cache uses. A window of 200 by 30
// with edges of 2 gives 2, 2, 198, 28; without edges the result equals the whole window, which
// callers use to skip edge painting.
win::RECT TmvToolBarVCLWnd::DisplayRect() const {
    win::RECT c{};
    win::GetClientRect(WndHandle, &c);
    win::RECT w{};
    win::GetWindowRect(WndHandle, &w);
    if (c.right == w.right - w.left && c.bottom == w.bottom - w.top) return c;
    const win::POINT off = win::GetClientOffset(WndHandle);
    win::OffsetRect(&c, off.x, off.y);
    return c;
}

// Copies the cache around C in four bands: top and bottom over the full width, left and right only
// between them. For a cache of 200 by 30 and C of 2, 2, 198, 28 these are two bands of 200 by 2
// and two of 2 by 26. DC must count from the window corner.
void TmvToolBarVCLWnd::CopyBands(win::HDC DC, const win::RECT& C) {
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    if (cache == nullptr || DC == nullptr) return;
    win::HDC src = cache->Canvas()->Handle();
    const int w = cache->Width(), h = cache->Height();
    win::BitBlt(DC, 0, 0, w, C.top, src, 0, 0, win::SRCCOPY);
    win::BitBlt(DC, 0, C.top, C.left, C.bottom - C.top, src, 0, C.top, win::SRCCOPY);
    win::BitBlt(DC, C.right, C.top, w - C.right, C.bottom - C.top, src, C.right, C.top, win::SRCCOPY);
    win::BitBlt(DC, 0, C.bottom, w, h - C.bottom, src, 0, C.bottom, win::SRCCOPY);
}

void TmvToolBarVCLWnd::WMNCPaint(win::HDC DC) {
    const win::RECT C = DisplayRect();
    win::RECT w{};
    win::GetWindowRect(WndHandle, &w);
    if (C.left == 0 && C.top == 0 && C.right == w.right - w.left && C.bottom == w.bottom - w.top) return;
    // The size is compared as well as the flag, because the window may have been resized since the
    // cache was made; bands from a cache of the old size would be misplaced.
    if (SkinData->CacheBitmap == nullptr || SkinData->BackgroundStale ||
        SkinData->CacheBitmap->Width() != w.right - w.left ||
        SkinData->CacheBitmap->Height() != w.bottom - w.top)
        PrepareCache();
    const bool own = DC == nullptr;
    win::HDC dc = own ? win::GetWindowDC(WndHandle) : DC;
    if (dc == nullptr) return;
    // The client area is clipped out so the buttons can't be painted over. Saving and restoring
    // undoes the clip, which matters for a DC that was handed in.
    const int saved = win::SaveDC(dc);
    win::ExcludeClipRect(dc, C.left, C.top, C.right, C.bottom);
    CopyBands(dc, C);
    win::RestoreDC(dc, saved);
    if (own) win::ReleaseDC(WndHandle, dc);
}

// Draws the bar into a DC that counts from the window corner: the edges straight from the cache,
// then the client area by having the window paint itself into the same DC. A null DC is ignored.
void TmvToolBarVCLWnd::Print(win::HDC DC) {
    if (DC == nullptr) return;
    if (SkinData->CacheBitmap == nullptr || SkinData->BackgroundStale) PrepareCache();
    const win::RECT C = DisplayRect();
    CopyBands(DC, C);
    const int saved = win::SaveDC(DC);
    const auto restore = fw::OnScopeExit([&] { win::RestoreDC(DC, saved); });
    // Moves the origin so that client position 0, 0 lands on the corner of C, then clips to the
    // client size to keep that drawing off the edges. The scope guard above puts both back on each
    // way out.
    win::OffsetWindowOrgEx(DC, -C.left, -C.top, nullptr);
    win::IntersectClipRect(DC, 0, 0, C.right - C.left, C.bottom - C.top);
    win::SendMessage(WndHandle, win::WM_PAINT, reinterpret_cast<win::WPARAM>(DC), 0);
}

// Header must come from a TBN_DROPDOWN notification, since it is read as the larger NMTOOLBAR. The
// command id in it leads to an index, the index to the native button, and that button's data holds
// the framework button. If a query fails, DroppedButton stays unchanged.
void TmvToolBarVCLWnd::DropDownNotified(const win::NMHDR* Header) {
    const auto* nm = reinterpret_cast<const win::NMTOOLBAR*>(Header);
    const int index = static_cast<int>(
        win::SendMessage(WndHandle, win::TB_COMMANDTOINDEX, static_cast<win::WPARAM>(nm->iItem), 0));
    win::TBBUTTON btn{};
    if (index < 0 || win::SendMessage(WndHandle, win::TB_GETBUTTON, static_cast<win::WPARAM>(index),
                                      reinterpret_cast<win::LPARAM>(&btn)) == 0)
        return;
    DroppedButton = reinterpret_cast<fw::TToolButton*>(btn.dwData);
    if (DroppedButton != nullptr) RepaintButton(DroppedButton->Index());
}

// P is in client coordinates. The first button containing it decides: styles numbered 3 and above
// count as no button and give -1, as does a point outside the buttons.
int TmvToolBarVCLWnd::IndexByMouse(win::POINT P) const {
    if (HostToolBar == nullptr) return -1;
    for (int i = 0; i < HostToolBar->ButtonCount(); ++i) {
        fw::TToolButton* b = HostToolBar->Buttons(i);
        const win::RECT r{b->Left(), b->Top(), b->Left() + b->Width(), b->Top() + b->Height()};
        if (win::PtInRect(&r, P)) return b->Style() < 3 ? i : -1;
    }
    return -1;
}

// Skin commands and notifications are looked at even while no skin is active, and most of them
// then go on to the base. Painting is taken over only while skinned, and hot tracking and resizing
// are followed up after the base has run.
bool TmvToolBarVCLWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough() || Detached() || SkinData == nullptr || HostToolBar == nullptr) {
        return TmvMainWnd::mvWndProc(Message);
    }
    const bool skinned = SkinData->Skinned();
    if (Message.Msg == SM_MORVANTCMD) {
        const int cmd = SkinCommandOf(Message.WParam);
        if (cmd == SKC_NEWSKIN) InstallEvents();
        if (cmd == SKC_REMOVESKIN) {
            // The events are released before the base handles the command. DroppedButton is
            // forgotten too, as the pointer should not be carried over from one skin state to the
            // next.
            RestoreStdParams();
            DroppedButton = nullptr;
        }
        if (cmd == SKC_REFRESH) DroppedButton = nullptr;
    }
    if (Message.Msg == SM_MORVANTCMD && SkinCommandOf(Message.WParam) == SKC_GETBGINFO) {
        if (auto* info = reinterpret_cast<TmvBGInfo*>(Message.LParam)) {
            // Controls on the bar ask for the background behind them. Their positions count from
            // the client corner, so the offset is moved there from the window corner: edges of 2
            // add 2 to both values. The question is answered even with a null record, and the base
            // does not see it.
            InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
            InitBGInfo(SkinData, *info, 0, nullptr);
            const win::RECT C = DisplayRect();
            info->Offset.x += C.left;
            info->Offset.y += C.top;
        }
        return !Detached();
    }
    if (Message.Msg == fw::CN_NOTIFY && Message.LParam != 0) {
        const auto* hdr = reinterpret_cast<const win::NMHDR*>(Message.LParam);
        // A deleted button can leave HotIndex past the end of the list, so it is reset then. The
        // notification still goes on to the base.
        if (skinned && hdr->code == win::TBN_DELETINGBUTTON && HotIndex >= HostToolBar->ButtonCount())
            HotIndex = -1;
        if (hdr->code == win::TBN_DROPDOWN) DropDownNotified(hdr);
    }
    if (skinned) {
        switch (Message.Msg) {
            case win::WM_ERASEBKGND:
                // Erasing is reported as done, because the custom-draw event copies the background
                // from the cache.
                Message.Result = 1;
                return !Detached();
            case win::WM_NCPAINT:
                // The bar's edges come from the cache: the framework's etched lines never show.
                if (!CoreState().InAnimationProcess) WMNCPaint(nullptr);
                Message.Result = 0;
                return !Detached();
            case win::WM_PRINT:
                Print(reinterpret_cast<win::HDC>(Message.WParam));
                return !Detached();
            default:
                break;
        }
    }
    // Copied because the base may change the message or end the window; the checks after the call
    // decide whether the members may still be used.
    const win::UINT msg = Message.Msg;
    const win::LPARAM lParam = Message.LParam;
    const win::HWND wnd = WndHandle;
    if (!TmvMainWnd::mvWndProc(Message)) return false;
    if (Detached() || !win::IsWindow(wnd) || !SkinData->Skinned()) return !Detached();
    if (msg == win::WM_SIZE) win::RedrawWindow(wnd, nullptr, nullptr, win::RDW_INVALIDATE);
    if (msg == fw::CN_DROPDOWNCLOSED && DroppedButton != nullptr) {
        fw::TToolButton* closed = DroppedButton;
        // Both fields are cleared before the button is invalidated, so its next drawing shows
        // neither the pressed arrow nor the hot state.
        HotIndex = -1;
        DroppedButton = nullptr;
        RepaintButton(closed->Index());
    }
    // Flat bars are left out: OurAdvancedCustomDrawButton uses HotIndex only for bars that are not
    // flat.
    if ((msg == win::WM_MOUSEMOVE || msg == win::WM_MOUSELEAVE) && !HostToolBar->Flat()) {
        const int i = msg == win::WM_MOUSELEAVE
                          ? -1
                          : IndexByMouse(win::POINT{static_cast<short>(lParam & 0xFFFF),
                                                    static_cast<short>((lParam >> 16) & 0xFFFF)});
        // Moving onto a disabled button changes nothing, so the former hot button stays hot until
        // the mouse reaches an enabled one, a gap or the outside. On a change the old and the new
        // button are both repainted, and an index of -1 is skipped by RepaintButton.
        if (i != HotIndex && (i < 0 || HostToolBar->Buttons(i)->Enabled())) {
            const int old = HotIndex;
            HotIndex = i;
            RepaintButton(old);
            RepaintButton(i);
        }
    }
    return !Detached();
}

}  // namespace skin
