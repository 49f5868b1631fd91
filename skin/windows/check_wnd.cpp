/*
 * Paints check boxes, radio buttons and group boxes off screen in the skin data's cache image and
 * copies the finished picture to the window. Messages enter through mvWndProc, which steps aside
 * while PassThrough holds and otherwise either answers a message itself or lets the base run first
 * and repaints from the new state. Both handlers keep the same order: InitCtrlData brings
 * WndExtent and WndOrigin up to date, PrepareCache sizes and fills the cache from them, and only
 * then is the cache copied to a device context. The background behind the picture comes from the
 * parent, as a cached bitmap when it offers one and as a plain colour otherwise.
 */
#include "skin/windows/check_wnd.h"

#include <algorithm>

#include "framework/graphics/graphics.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/messages.h"
#include "platform/controls/button.h"
#include "skin/core/common_data.h"
#include "skin/core/skin_look.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/graph_utils.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/text_paint.h"
#include "skin/windows/handler_paint.h"

namespace skin {

namespace {

bool CheckVisible(win::HWND Wnd) {
    return win::IsWindowVisible(Wnd) != 0;
}

win::LRESULT ButtonState(win::HWND Wnd) {
    return win::SendMessage(Wnd, win::BM_GETSTATE, 0, 0);
}

}  // namespace

// ---- TmvCheckBoxWnd ---------------------------------------------------------------------------------------

TmvCheckBoxWnd::TmvCheckBoxWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                               const std::string& SkinSection, bool Repaint_)
    : TmvMainWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint_) {
    // The kind of button is a number, not a set of flags, so the whole pattern has to match:
    // BS_AUTORADIOBUTTON (9) gives 9 & 0x0B = 9 and stays false, while BS_OWNERDRAW (0x0B) gives
    // 0x0B.
    OwnerDrawn = (WndStyle(Wnd) & 0x0B) == 0x0B;
    if (SkinSection.empty()) SkinData->SetSkinSection("CHECKBOX");
}

// BM_GETSTATE packs the check state, the press and the focus into one value, so single bits are
// tested. A focused, checked box reports 8 + 1 = 9 and gives 1; a focused, indeterminate one
// reports 8 + 2 = 10 and gives 2. The result selects the image in GlyphMaskIndex.
int TmvCheckBoxWnd::State() {
    const win::LRESULT s = ButtonState(WndHandle);
    if ((s & win::BST_INDETERMINATE) != 0) return 2;
    return (s & win::BST_CHECKED) != 0 ? 1 : 0;
}

// The order of the tests sets the priority: a pressed button that also has the focus (4 + 8 = 12)
// gives 2, not 1. Hovering is read last, from the default manager's ActiveControl, which mvWndProc
// sets on WM_NCHITTEST; without a default manager hovering gives 0.
int TmvCheckBoxWnd::CtlState() {
    const win::LRESULT s = ButtonState(WndHandle);
    if ((s & win::BST_PUSHED) != 0) return 2;
    if ((s & win::BST_FOCUS) != 0) return 1;
    return DefaultManager != nullptr && LookOf(DefaultManager)->ActiveControl == WndHandle ? 1 : 0;
}

int TmvCheckBoxWnd::GlyphMaskIndex(int CheckState) {
    TsSkinArrays* m = SkinOf(SkinData->GetSkinManager());
    if (m == nullptr) return -1;
    // Radio images for BS_RADIOBUTTON and BS_AUTORADIOBUTTON, check-box images otherwise.
    const win::DWORD style = WndStyle(WndHandle);
    // The second half removes kinds that share bits with the radio kinds. 4 and 9 pass: 9 & 3 is
    // 1, 9 & 2 is 0 and 9 & 5 is 1. BS_3STATE (5) matches the first half through its 4 but is
    // dropped by (style & 5) == 5, and BS_AUTO3STATE (6) is dropped by (style & 2) == 2.
    const bool radio =
        ((style & 4) == 4 || (style & 9) == 9) && !((style & 3) == 3 || (style & 2) == 2 || (style & 5) == 5);
    static constexpr const char* kBox[] = {"BOXUNCHECKED", "BOXCHECKED", "BOXGRAYED"};
    static constexpr const char* kRadio[] = {"RADIOUNCHECKED", "RADIOCHECKED", "BOXGRAYED"};
    // Keeps the index inside the three-entry tables: a check state of 5 reads entry 2, and -1
    // reads entry 0.
    const int i = std::clamp(CheckState, 0, 2);
    return m->GetMaskIndex(m->ConstIndexes.IndexGlobalInfo, "GLOBALINFO", radio ? kRadio[i] : kBox[i]);
}

int TmvCheckBoxWnd::SkinGlyphWidth(int MaskIndex) {
    TsSkinArrays* m = SkinOf(SkinData->GetSkinManager());
    if (m == nullptr || !m->IsValidImgIndex(MaskIndex)) return 0;
    TsMaskData& md = *m->MaskAt(MaskIndex);
    // md is a reference into the skin's own mask record, so a count raised from 0 to 1 stays
    // raised for later users of that image, and the width is worked out for at least one frame.
    if (md.ImageCount == 0) md.ImageCount = 1;
    return WidthOfImage(md);
}

int TmvCheckBoxWnd::SkinGlyphHeight(int MaskIndex) {
    TsSkinArrays* m = SkinOf(SkinData->GetSkinManager());
    if (m == nullptr || !m->IsValidImgIndex(MaskIndex)) return 0;
    return HeightOfImage(*m->MaskAt(MaskIndex));
}

// A 13 by 13 image in a 100 by 20 window gets y = (20 - 13) / 2 = 3 and the rectangle {0, 3, 13,
// 16}; with BS_LEFTTEXT x becomes 100 - 13 = 87. An image taller than the window gets a negative y
// and is cut at the top and bottom. WndExtent must be current.
win::RECT TmvCheckBoxWnd::SkinCheckRect(int MaskIndex) {
    if (MaskIndex < 0) return win::RECT{};
    const int w = SkinGlyphWidth(MaskIndex), h = SkinGlyphHeight(MaskIndex);
    const int y = (WndExtent.cy - h) / 2;
    const int x = (WndStyle(WndHandle) & win::BS_LEFTTEXT) != 0 ? WndExtent.cx - w : 0;
    return win::RECT{x, y, x + w, y + h};
}

// Measured with the checked image whatever the real state, so the caption keeps its place when the
// check state changes. A skin without that image still reserves 16 by 16 pixels.
win::RECT TmvCheckBoxWnd::CheckRect() {
    const int checked = GlyphMaskIndex(1);
    if (checked >= 0) return SkinCheckRect(checked);
    return win::RECT{0, 0, 16, 16};
}

void TmvCheckBoxWnd::DrawSkinGlyph(int MaskIndex) {
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    TsSkinArrays* m = SkinOf(SkinData->GetSkinManager());
    if (cache == nullptr || cache->Empty() || MaskIndex < 0 || m == nullptr || !m->IsValidImgIndex(MaskIndex))
        return;
    const win::RECT r = SkinCheckRect(MaskIndex);
    // The cache is named as its own background, so the image goes over what PrepareCache has
    // already painted there and not over the parent's picture.
    TCacheInfo self;
    self.Bmp = cache;
    self.Ready = true;
    const TsMaskData& md = *m->MaskAt(MaskIndex);
    // The frame is held to the last one the image has: with two frames a pressed button (state 2)
    // draws frame 1, with a single frame every state draws frame 0. The skin:: prefix is needed
    // because this member hides the free function of the same name.
    skin::DrawSkinGlyph(cache, win::POINT{r.left, r.top},
                        std::min<int>(CtlState(), std::max<int>(0, md.ImageCount - 1)), 1, md, self);
}

// Measures the caption first, then places it beside the check image. The cache bitmap is used
// without a null test, so PrepareCache must have sized it before this call.
void TmvCheckBoxWnd::DrawCheckText() {
    if (Caption.empty()) return;
    fw::TCanvas* canvas = SkinData->CacheBitmap->Canvas();
    const win::RECT check = CheckRect();
    const int checkWidth = check.right - check.left;
    const int width = WndExtent.cx, height = WndExtent.cy;
    const int tw = width - checkWidth - 2;
    const win::DWORD style = WndStyle(WndHandle);
    const bool multiLine = (style & win::BS_MULTILINE) != 0;
    const bool focused = (ButtonState(WndHandle) & win::BST_FOCUS) != 0;
    // The host control's font replaces the window font that PrepareCache put on the canvas. It has
    // to be set before measuring, or the height below would belong to another font.
    if (SkinData->HostControl != nullptr) canvas->SetFont(SkinData->HostControl->Font());
    // Only the measured height is used later; left and right are set again in each branch below.
    // The width tw matters for a multi-line caption, which is broken to fit it.
    win::RECT r{0, 0, tw, 0};
    win::DrawText(canvas->Handle(), Caption.c_str(), -1, &r,
                  win::DT_CALCRECT | (multiLine ? win::DT_WORDBREAK : win::DT_SINGLELINE));
    // A 13-pixel line in a 20-pixel window gives top = 3 and a rectangle from 3 to 17. Text taller
    // than the window starts at 0 instead of above the edge.
    const int top = std::max((height - (r.bottom - r.top)) / 2, 0);
    r.top = top;
    r.bottom = height - top;
    win::UINT flags = multiLine ? (win::DT_WORDBREAK | win::DT_CENTER) : win::DT_SINGLELINE;
    if ((style & win::BS_LEFTTEXT) == 0) {
        // This works out to checkWidth + 4 whatever the window's width: 100 - 85 + 2 = 17 for a
        // 13-pixel image, before the one-pixel shift of a multi-line caption.
        r.left = width - tw + 2;
        r.right = r.left + tw;
        if (multiLine)
            win::OffsetRect(&r, -1, -1);
        else
            win::OffsetRect(&r, 0, -1);
    } else if ((WndExStyle(WndHandle) & win::WS_EX_RTLREADING) != 0) {
        // With right-to-left reading the text ends 6 pixels before the image on the right: 100 -
        // 13 - 6 = 81.
        r.right = width - checkWidth - 6;
        r.left = r.right - tw;
        if (!multiLine) flags |= win::DT_RIGHT;
        flags |= win::DT_RTLREADING;
    } else {
        r.left = 2;
        r.right = r.left + tw;
    }
    // A clear brush leaves the painted section visible behind the letters.
    canvas->Brush()->SetStyle(fw::bsClear);
    mvWriteTextEx(canvas, &Caption, true, r, flags, SkinData, ControlIsActive(SkinData));
    if (focused) {
        win::InflateRect(&r, 1, 0);
        FocusRect(canvas, r, fw::clBtnFace, fw::clBtnFace);
    }
}

// Builds the picture from back to front: section, caption, check image, dimming. WndExtent and
// WndOrigin must already be current, which MV_WMPaint sees to.
void TmvCheckBoxWnd::PrepareCache() {
    // A window of zero width or height still gets a bitmap of at least one pixel each way.
    fw::TBitmap* cache = SizedCache(SkinData, std::max(1, static_cast<int>(WndExtent.cx)),
                                    std::max(1, static_cast<int>(WndExtent.cy)));
    // An owner-drawn button gets a sized cache but no picture, since its owner paints it.
    if (OwnerDrawn) return;
    TakeWindowFont(cache->Canvas(), WndHandle);
    TCacheInfo ci = GetParentCacheHwnd(WndHandle);
    PaintItem(SkinData, ci, true, ControlIsActive(SkinData) ? 1 : 0,
              win::RECT{0, 0, WndExtent.cx, WndExtent.cy}, WndOrigin, cache, false);
    DrawCheckText();
    DrawSkinGlyph(GlyphMaskIndex(State()));
    // Dimming comes last so that it covers the caption and the check image as well as the section.
    if (!win::IsWindowEnabled(WndHandle)) DimDisabled(cache, ci, WndOrigin);
}

void TmvCheckBoxWnd::MV_WMPaint(fw::TMessage& Message) {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    win::PAINTSTRUCT ps{};
    // BeginPaint is called only for a paint message without a device context; a caller that
    // supplies one in WParam wants the picture there, and the window's update region is left
    // alone.
    const bool begun = Message.Msg == win::WM_PAINT && Message.WParam == 0;
    // Its device context is not used for drawing. The repaints sent by mvWndProc arrive with
    // nothing invalidated, and BeginPaint's context is clipped to the update region. The call
    // still marks the window as painted, so the system stops asking.
    if (begun) win::BeginPaint(WndHandle, &ps);
    SkinData->SetUpdating(SkinData->GetUpdating());
    // A hidden window is skipped unless the caller brought a device context, as for a print into a
    // bitmap.
    if (!SkinData->UpdatingFlag && !OwnerDrawn && (CheckVisible(WndHandle) || Message.WParam != 0)) {
        InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
        TPaintTarget target(WndHandle, reinterpret_cast<win::HDC>(Message.WParam), false);
        PrepareCache();
        CopyToDC(target.DC(), SkinData->CacheBitmap.get(), WndExtent.cx, WndExtent.cy);
    }
    if (begun) win::EndPaint(WndHandle, &ps);
    Message.Result = 0;
}

bool TmvCheckBoxWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough()) {
        return PassOn(Message);
    }
    // Sends WM_PAINT directly instead of invalidating, so the new picture is on the window before
    // the current message returns and no erase comes between.
    const auto repaint = [this] { win::SendMessage(WndHandle, win::WM_PAINT, 0, 0); };
    if (Message.Msg == SM_MORVANTCMD) {
        const int cmd = SkinCommandOf(Message.WParam);
        if (cmd == SKC_MOUSEENTER || cmd == SKC_MOUSELEAVE) {
            // MV_WMPaint draws nothing while UpdatingFlag is set, so the updating state is cleared
            // before the hover change is painted.
            SkinData->SetUpdating(false);
            repaint();
        }
        return TmvMainWnd::mvWndProc(Message);
    }
    switch (Message.Msg) {
        case win::WM_ENABLE:
        case win::BM_SETCHECK:
        case win::BM_SETSTATE:
        case fw::CM_TEXTCHANGED:
            if (CheckVisible(WndHandle)) {
                {
                    // The base runs with redrawing off so that the system button does not flash
                    // its own look. The inner block ends the guard before repaint(), which needs
                    // drawing switched on again.
                    TRedrawOff off(WndHandle);
                    if (!TmvMainWnd::mvWndProc(Message)) return false;
                }
                repaint();
                return !Detached();
            }
            break;
        case win::WM_PAINT:
            MV_WMPaint(Message);
            return !Detached();
        // An ordinary check box erases nothing, because its paint covers the whole window. An
        // owner-drawn one gets the parent's background here, since MV_WMPaint leaves it alone.
        case win::WM_ERASEBKGND:
            if (OwnerDrawn) {
                InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
                TPaintTarget target(WndHandle, reinterpret_cast<win::HDC>(Message.WParam), false);
                TCacheInfo ci = GetParentCacheHwnd(WndHandle);
                if (ci.Ready && ci.Bmp != nullptr) {
                    // The window's place in the parent is added to the cache's own offset: with
                    // WndOrigin.x 10 and ci.X 4 the copy starts at column 14 of the parent's
                    // bitmap.
                    win::BitBlt(target.DC(), 0, 0, WndExtent.cx, WndExtent.cy, ci.Bmp->Canvas()->Handle(),
                                ci.X + WndOrigin.x, ci.Y + WndOrigin.y, win::SRCCOPY);
                } else {
                    win::HBRUSH br = win::CreateSolidBrush(ci.FallbackColor);
                    win::RECT r{0, 0, WndExtent.cx, WndExtent.cy};
                    win::FillRect(target.DC(), &r, br);
                    win::DeleteObject(br);
                }
            }
            return !Detached();
        case win::WM_NCPAINT:
            return !Detached();
        default:
            break;
    }
    // The base goes first so that BM_GETSTATE reports the new focus or press when the repaint
    // reads it.
    if (!TmvMainWnd::mvWndProc(Message)) return false;
    switch (Message.Msg) {
        case win::WM_SETFOCUS:
        case win::WM_KILLFOCUS:
        case win::WM_LBUTTONUP:
            repaint();
            break;
        case win::WM_KEYDOWN:
        case win::WM_KEYUP:
            // Space is the key that presses a button, so other keys cause no repaint.
            if (Message.WParam == win::VK_SPACE) repaint();
            break;
        case win::WM_NCHITTEST:
            // The system sends this message as the mouse moves over the window, which makes it the
            // sign of hovering. Testing ActiveControl first limits SetActiveControl to the moment
            // the mouse arrives.
            if (DefaultManager != nullptr && win::IsWindowEnabled(WndHandle) &&
                LookOf(DefaultManager)->ActiveControl != WndHandle)
                LookOf(DefaultManager)->SetActiveControl(WndHandle);
            break;
        default:
            break;
    }
    return !Detached();
}

// ---- TmvGroupBoxWnd ---------------------------------------------------------------------------------------

TmvGroupBoxWnd::TmvGroupBoxWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                               const std::string& SkinSection, bool Repaint_)
    : TmvMainWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint_) {
    if (SkinSection.empty()) SkinData->SetSkinSection("GROUPBOX");
}

// Sizes the cache and sets its canvas font as a side effect, because it measures on that canvas. A
// 60 by 13 caption in a 200-pixel box gives {6, 0, 74, 15}; with right-to-left reading left is 200
// - 60 - 14 = 126. An empty caption still yields a band of max(4, 0) + 2 = 6 pixels.
win::RECT TmvGroupBoxWnd::CaptionRect() {
    fw::TBitmap* cache = SizedCache(SkinData, std::max(1, static_cast<int>(WndExtent.cx)),
                                    std::max(1, static_cast<int>(WndExtent.cy)));
    fw::TCanvas* canvas = cache->Canvas();
    if (SkinData->HostControl != nullptr)
        canvas->SetFont(SkinData->HostControl->Font());
    else
        TakeWindowFont(canvas, WndHandle);
    win::RECT t{0, 0, 0, 0};
    if (!Caption.empty())
        win::DrawText(canvas->Handle(), Caption.c_str(), -1, &t, win::DT_CALCRECT | win::DT_CENTER);
    const int w = t.right - t.left, h = t.bottom - t.top;
    const int width = WndExtent.cx;
    win::RECT r;
    r.left = (WndExStyle(WndHandle) & win::WS_EX_RTLREADING) != 0 ? width - w - 14 : 6;
    r.top = 0;
    r.bottom = std::max(4, h) + 2;
    // A long caption stops one pixel short of the box's right edge: 250 pixels of text in a
    // 200-pixel box end at 199.
    r.right = std::min(static_cast<int>(r.left) + w + 8, width - 1);
    return r;
}

void TmvGroupBoxWnd::PrepareCache() {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    const int width = WndExtent.cx, height = WndExtent.cy;
    fw::TBitmap* cache = SizedCache(SkinData, std::max(1, width), std::max(1, height));
    const win::RECT c = CaptionRect();
    // Half of this is where the frame starts: a 15-pixel band puts it at 7, and the origin handed
    // to PaintItem moves down by the same 7 so that the background behind the frame stays aligned
    // with the parent.
    const int ch = c.bottom - c.top;
    TmvBGInfo bg;
    GetBGInfo(&bg, ParentWindow, false);
    win::POINT p = WndOrigin;
    // Only the caption band is filled from the parent here; the area below belongs to PaintItem.
    if (bg.AnswerKind == btCache && bg.Bmp != nullptr) {
        win::BitBlt(cache->Canvas()->Handle(), 0, 0, width, ch, bg.Bmp->Canvas()->Handle(), p.x + bg.Offset.x,
                    p.y + bg.Offset.y, win::SRCCOPY);
    } else {
        win::HBRUSH br = win::CreateSolidBrush(fw::ColorToRGB(static_cast<fw::TColor>(bg.Color)));
        win::RECT band{0, 0, width, c.bottom};
        win::FillRect(cache->Canvas()->Handle(), &band, br);
        win::DeleteObject(br);
    }
    // The frame starts at the middle of the caption band.
    PaintItem(SkinData, BGInfoToCI(bg), true, 0, win::RECT{0, ch / 2, width, height},
              win::POINT{p.x, p.y + ch / 2}, cache, true);
    // The caption must follow the frame, because WriteText clears the piece of frame line beneath
    // it.
    if (!Caption.empty()) WriteText(c);
    // From here on WM_ERASEBKGND may copy the cache as it stands, until a focus or text change
    // marks it stale.
    SkinData->BackgroundStale = false;
}

// Puts the parent's background back over C alone, then writes the text on it. Source coordinates
// add up the window's origin, C's corner and the bitmap's offset, for example 10 + 6 + 0 = 16.
void TmvGroupBoxWnd::WriteText(const win::RECT& C) {
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    TmvBGInfo bg;
    GetBGInfo(&bg, ParentWindow, false);
    // The frame line is interrupted under the text.
    if (bg.AnswerKind == btCache && bg.Bmp != nullptr) {
        win::BitBlt(cache->Canvas()->Handle(), C.left, C.top, C.right - C.left, C.bottom - C.top,
                    bg.Bmp->Canvas()->Handle(), WndOrigin.x + C.left + bg.Offset.x,
                    WndOrigin.y + C.top + bg.Offset.y, win::SRCCOPY);
    } else {
        win::HBRUSH br = win::CreateSolidBrush(fw::ColorToRGB(static_cast<fw::TColor>(bg.Color)));
        win::FillRect(cache->Canvas()->Handle(), &C, br);
        win::DeleteObject(br);
    }
    fw::TCanvas* canvas = cache->Canvas();
    canvas->Brush()->SetStyle(fw::bsClear);
    win::UINT flags = win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE;
    if ((WndExStyle(WndHandle) & win::WS_EX_RTLREADING) != 0) flags |= win::DT_RTLREADING;
    mvWriteTextEx(canvas, &Caption, true, C, flags, SkinData, false);
}

// Leaves Message.Result untouched, so callers set the answer that fits their message.
void TmvGroupBoxWnd::MV_WMPaint(fw::TMessage& Message) {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    win::PAINTSTRUCT ps{};
    const bool begun = Message.Msg == win::WM_PAINT && Message.WParam == 0;
    if (begun) win::BeginPaint(WndHandle, &ps);
    SkinData->SetUpdating(SkinData->GetUpdating());
    if (!SkinData->UpdatingFlag) {
        // WParam counts as a device context only together with LParam 1, the mark that the
        // WM_PRINT branch sets; otherwise the window's own context is used.
        const bool own = Message.WParam != 0 && Message.LParam == 1;
        TPaintTarget target(WndHandle, own ? reinterpret_cast<win::HDC>(Message.WParam) : nullptr, true);
        PrepareCache();
        const int width = WndExtent.cx, height = WndExtent.cy;
        // Paired with RestoreDC below, so the clipping set for a dialog does not reach
        // PaintControls.
        const int saved = win::SaveDC(target.DC());
        if (InDialog) {
            TsSkinArrays* m = SkinOf(DefaultManager);
            if (m != nullptr) {
                const int mask = SkinData->BorderMaskIndex;
                const win::RECT c = CaptionRect();
                // In a dialog the inside of the frame is cut out of the copy, so only the border
                // and the caption band are drawn and the controls within the box are not painted
                // over.
                win::ExcludeClipRect(target.DC(), m->MaskWidthLeft(mask), c.bottom,
                                     width - m->MaskWidthRight(mask), height - m->MaskWidthBottom(mask));
            }
        }
        CopyHwndCache(WndHandle, SkinData, win::RECT{0, 0, width, height}, win::RECT{0, 0, width, height},
                      target.DC(), false, 0, 0);
        win::RestoreDC(target.DC(), saved);
        if (SkinData->HostControl != nullptr && SkinData->HostControl->Is<fw::TWinControl>())
            PaintControls(target.DC(), static_cast<fw::TWinControl*>(SkinData->HostControl), true,
                          win::POINT{0, 0}, WndHandle, true);
        SetParentUpdated(WndHandle);
    }
    if (begun) win::EndPaint(WndHandle, &ps);
}

// InDialog decides which message paints: outside a dialog WM_PAINT does, inside one WM_NCPAINT
// does and WM_PAINT goes on to the base.
bool TmvGroupBoxWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough()) {
        return PassOn(Message);
    }
    constexpr win::UINT kRedraw = win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME;
    if (Message.Msg == SM_MORVANTCMD) {
        switch (SkinCommandOf(Message.WParam)) {
            case SKC_REMOVESKIN:
                // Without csOpaque the host's background is drawn behind it again once the skin is
                // gone.
                if (fw::TControl* host = SkinData->HostControl)
                    host->SetControlStyle(host->ControlStyle() & ~fw::csOpaque);
                break;
            case SKC_GETCAPTIONHEIGHT: {
                // The question may come before the first paint, so the geometry is read here.
                InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
                const win::RECT c = CaptionRect();
                Message.Result = c.bottom - c.top;
                return !Detached();
            }
            default:
                break;
        }
        return TmvMainWnd::mvWndProc(Message);
    }
    switch (Message.Msg) {
        case win::WM_SETFOCUS:
        case win::WM_KILLFOCUS: {
            // The braces end the redraw guard before RedrawWindow, which would otherwise meet a
            // window with drawing switched off.
            TRedrawOff off(WndHandle);
            if (!TmvMainWnd::mvWndProc(Message)) return false;
        }
            SkinData->BackgroundStale = true;
            win::RedrawWindow(WndHandle, nullptr, nullptr, kRedraw);
            return !Detached();
        case win::WM_SETTEXT:
            if (!TmvMainWnd::mvWndProc(Message)) return false;
            SkinData->BackgroundStale = true;
            win::RedrawWindow(WndHandle, nullptr, nullptr, kRedraw);
            return !Detached();
        case win::WM_PAINT:
            if (InDialog) break;
            MV_WMPaint(Message);
            Message.Result = 0;
            return !Detached();
        case win::WM_ERASEBKGND:
            if (InDialog) break;
            // The system's erase message carries LParam 0 and draws nothing here; a sender that
            // repeats the device context in LParam gets the whole picture at once.
            if (Message.WParam == static_cast<win::WPARAM>(Message.LParam)) {
                auto dc = reinterpret_cast<win::HDC>(Message.WParam);
                if (SkinData->CacheBitmap != nullptr) {
                    if (SkinData->BackgroundStale) PrepareCache();
                    CopyToDC(dc, SkinData->CacheBitmap.get(), WndExtent.cx, WndExtent.cy);
                } else {
                    win::HBRUSH br = win::CreateSolidBrush(fw::ColorToRGB(GetControlColor(WndHandle)));
                    win::RECT r{0, 0, WndExtent.cx, WndExtent.cy};
                    win::FillRect(dc, &r, br);
                    win::DeleteObject(br);
                }
            }
            Message.Result = 1;
            return !Detached();
        case win::WM_NCPAINT:
            if (!InDialog) break;
            {
                // A made-up paint message without a device context sends MV_WMPaint through
                // BeginPaint and the window's own context.
                fw::TMessage paint{win::WM_PAINT, 0, 0, 0};
                MV_WMPaint(paint);
            }
            Message.Result = 1;
            return !Detached();
        case win::WM_PARENTNOTIFY:
            // The base sees the new child first; after that the host's controls are handed to the
            // adapter so that the child is taken in.
            if (!TmvMainWnd::mvWndProc(Message)) return false;
            if (win::LOWORD(static_cast<win::DWORD>(Message.WParam)) == win::WM_CREATE &&
                SkinData->HostControl != nullptr && SkinData->HostControl->Is<fw::TWinControl>())
                AddToAdapter(static_cast<fw::TWinControl*>(SkinData->HostControl));
            return !Detached();
        case win::WM_PRINT:
            SkinData->BackgroundStale = true;
            // Overwrites the print flags with the mark MV_WMPaint looks for, without which the
            // picture would go to the window and not to the caller's device context.
            Message.LParam = 1;
            MV_WMPaint(Message);
            return !Detached();
        default:
            break;
    }
    return TmvMainWnd::mvWndProc(Message);
}

}  // namespace skin
