/*
 * Paints static controls over the skinned background: plain text, edges, pictures and links. The
 * handlers share PaintCache, which refreshes the geometry, rebuilds the background in the skin
 * data's cache and then lets a callback add the content and copy it out. Derived handlers mainly
 * override PaintText, whose result decides whether the cache reaches the window. The message
 * procedures mark the background stale when the control moves, is enabled or disabled, or changes
 * its text, and then redraw at once. The edge handler copies only a border, while the link handler
 * paints during the background erase.
 */
#include "skin/windows/static_wnd.h"

#include <algorithm>

#include "framework/graphics/graphics.h"
#include "platform/controls/static.h"
#include "platform/gdi/icons.h"
#include "skin/core/common_data.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/graph_utils.h"
#include "skin/graphics/text_paint.h"
#include "skin/windows/handler_paint.h"

namespace skin {

namespace {

// RDW_ERASE matters to TmvLinkWnd, which draws in WM_ERASEBKGND; RDW_UPDATENOW makes the redraw
// happen before the call returns.
constexpr win::UINT kRedrawNow = win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW;

bool StaticVisible(win::HWND Wnd) {
    return win::IsWindowVisible(Wnd) != 0;
}

}  // namespace

// Removes only the exact upper-case tags and keeps the text between them: "See <A>help</A>"
// becomes "See help".
std::string StripAnchorTags(const std::string& Text) {
    std::string s = Text;
    for (const char* tag : {"<A>", "</A>"}) {
        const std::string t(tag);
        for (std::size_t p = s.find(t); p != std::string::npos; p = s.find(t, p)) s.erase(p, t.size());
    }
    return s;
}

template <class F>
void TmvStaticWnd::PaintCache(fw::TMessage& Message, F&& Copy) {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    TPaintTarget target(WndHandle, reinterpret_cast<win::HDC>(Message.WParam), true);
    // The DC may belong to the sender of the message, so its state is saved here and restored
    // after Copy, before the target is released.
    const int saved = win::SaveDC(target.DC());
    // Set before PrepareCache so that the background is rebuilt; otherwise new text could land on
    // top of the old.
    SkinData->BackgroundStale = true;
    SizedCache(SkinData, std::max(1, static_cast<int>(WndExtent.cx)),
               std::max(1, static_cast<int>(WndExtent.cy)));
    // The qualified name selects the namespace's free function. It has to finish before Copy,
    // which draws the content onto that background.
    skin::PrepareCache(SkinData, WndHandle, false);
    Copy(target.DC());
    win::RestoreDC(target.DC(), saved);
}

void TmvStaticWnd::MV_WMPaint(fw::TMessage& Message) {
    PaintCache(Message, [this](win::HDC dc) {
        // When PaintText returns false, as for a picture control without a picture, the window is
        // left untouched.
        if (PaintText()) CopyToDC(dc, SkinData->CacheBitmap.get(), WndExtent.cx, WndExtent.cy);
    });
}

bool TmvStaticWnd::PaintText() {
    // Nothing to write still counts as success, so the bare background is copied out.
    if (Caption.empty()) return true;
    fw::TCanvas* canvas = SkinData->CacheBitmap->Canvas();
    canvas->Brush()->SetStyle(fw::bsClear);
    TakeWindowFont(canvas, WndHandle);
    win::UINT flags = win::DT_WORDBREAK | win::DT_EXPANDTABS | win::DT_NOCLIP;
    if ((WndStyle(WndHandle) & win::SS_NOPREFIX) != 0) flags |= win::DT_NOPREFIX;
    if ((WndExStyle(WndHandle) & win::WS_EX_RIGHT) != 0) flags |= win::DT_RIGHT;
    mvWriteTextEx(canvas, &Caption, true, win::RECT{0, 0, WndExtent.cx, WndExtent.cy}, flags, SkinData,
                  false);
    return true;
}

bool TmvStaticWnd::mvWndProc(fw::TMessage& Message) {
    // Statics that can take the focus or have a static edge skip all the handling below and go
    // straight to the base class.
    if (PassThrough() || (WndStyle(WndHandle) & win::WS_TABSTOP) != 0 ||
        (WndExStyle(WndHandle) & win::WS_EX_STATICEDGE) != 0) {
        return TmvMainWnd::mvWndProc(Message);
    }
    switch (Message.Msg) {
        case win::WM_ERASEBKGND:
            // A hidden control breaks out to the base class, here and in the cases below, so no
            // skinned drawing is done for it.
            if (!StaticVisible(WndHandle)) break;
            // A nonzero result tells Windows that the background is erased, so the class brush
            // does not flash before the paint.
            Message.Result = 1;
            return !Detached();
        case win::WM_MOVE:
        case win::WM_ENABLE:
            if (!StaticVisible(WndHandle)) break;
            SkinData->BackgroundStale = true;
            // False means the handler must not go on; its members may not be used after that.
            if (!PassOn(Message)) return false;
            win::RedrawWindow(WndHandle, nullptr, nullptr, kRedrawNow);
            return !Detached();
        case win::WM_SETTEXT:
            if (!StaticVisible(WndHandle)) break;
            {
                // Keeps the control from drawing its new text itself. The scope must close before
                // RedrawWindow, which does nothing visible while redrawing is off.
                TRedrawOff off(WndHandle);
                if (!PassOn(Message)) return false;
                // Read back after the message was passed on, so Caption holds the text the window
                // really stored.
                Caption = win::GetWindowTextString(WndHandle);
                SkinData->BackgroundStale = true;
            }
            win::RedrawWindow(WndHandle, nullptr, nullptr, kRedrawNow);
            return !Detached();
        case win::WM_PAINT: {
            win::PAINTSTRUCT ps{};
            win::BeginPaint(WndHandle, &ps);
            if (StaticVisible(WndHandle)) {
                // A fresh message without a DC makes the painting use the window's own one, while
                // the surrounding BeginPaint and EndPaint validate the window.
                fw::TMessage m{win::WM_PAINT, 0, 0, 0};
                MV_WMPaint(m);
            }
            win::EndPaint(WndHandle, &ps);
            Message.Result = 0;
            return !Detached();
        }
        case win::WM_NCPAINT:
            return !Detached();
        case win::WM_PRINT:
            // WM_PRINT carries its DC in WParam, just where PaintCache looks for one, so the
            // message can be used as it is.
            MV_WMPaint(Message);
            return !Detached();
        default:
            break;
    }
    return TmvMainWnd::mvWndProc(Message);
}

// ---- TmvEdgeWnd -------------------------------------------------------------------------------------------

void TmvEdgeWnd::MV_WMPaint(fw::TMessage& Message) {
    PaintCache(Message, [this](win::HDC dc) {
        PaintText();
        // Copies only a frame 2 pixels wide from the cache, leaving the interior that the control
        // drew itself.
        BitBltBorder(dc, 0, 0, WndExtent.cx, WndExtent.cy, SkinData->CacheBitmap->Canvas()->Handle(), 0, 0,
                     2);
    });
}

bool TmvEdgeWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough()) {
        return PassOn(Message);
    }
    switch (Message.Msg) {
        case win::WM_PAINT: {
            // The control paints first and the skinned border goes over it; in the other order its
            // own edge would cover the border.
            if (!PassOn(Message)) return false;
            fw::TMessage m{win::WM_PAINT, 0, 0, 0};
            MV_WMPaint(m);
            return !Detached();
        }
        case win::WM_ERASEBKGND:
        case win::WM_NCPAINT:
            return !Detached();
        default:
            if (!TmvStaticWnd::mvWndProc(Message)) return false;
    }
    return !Detached();
}

// ---- TmvIconWnd -------------------------------------------------------------------------------------------

TmvIconWnd::TmvIconWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                       const std::string& SkinSection, bool Repaint_)
    : TmvStaticWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint_) {
    // The low two bits are enough to tell the picture kinds apart: SS_ICON is 3, while SS_BITMAP
    // is 14, which leaves 2.
    ShowsBitmap = (WndStyle(Wnd) & 3) != win::SS_ICON;
}

TmvIconWnd::~TmvIconWnd() = default;

bool TmvIconWnd::PaintText() {
    fw::TCanvas* canvas = SkinData->CacheBitmap->Canvas();
    if (!ShowsBitmap) {
        auto icon = reinterpret_cast<win::HICON>(win::SendMessage(WndHandle, win::STM_GETICON, 0, 0));
        if (icon == nullptr) return false;
        // Zero sizes without DI_DEFAULTSIZE draw the icon at its own size, unscaled.
        win::DrawIconEx(canvas->Handle(), 0, 0, icon, 0, 0, 0, nullptr, win::DI_NORMAL);
        return true;
    }
    // The copy is made once and reused by later paints. If there was no bitmap, the empty copy
    // remains and makes PaintText return false below.
    if (ImageCopy == nullptr) {
        auto bmp = reinterpret_cast<win::HBITMAP>(
            win::SendMessage(WndHandle, win::STM_GETIMAGE, win::IMAGE_BITMAP, 0));
        // A copy of the picture: the static and its owner keep their own handle.
        ImageCopy = std::make_unique<fw::TBitmap>();
        win::BITMAP info{};
        if (bmp != nullptr && win::GetObject(bmp, sizeof info, &info) > 0) {
            ImageCopy->SetPixelFormat(fw::pf32bit);
            ImageCopy->SetSize(info.bmWidth, info.bmHeight);
            win::HDC src = win::CreateCompatibleDC(nullptr);
            win::HGDIOBJ old = win::SelectObject(src, bmp);
            win::BitBlt(ImageCopy->Canvas()->Handle(), 0, 0, info.bmWidth, info.bmHeight, src, 0, 0,
                        win::SRCCOPY);
            // The control's bitmap must be out of the DC before the DC is deleted, since the
            // handle is still in use elsewhere.
            win::SelectObject(src, old);
            win::DeleteDC(src);
        }
    }
    if (ImageCopy->Empty()) return false;
    // A picture larger than the control is cut at the right and bottom, not scaled: 200 wide in a
    // control 150 wide copies 150 columns.
    const int w = std::min(ImageCopy->Width(), static_cast<int>(WndExtent.cx));
    const int h = std::min(ImageCopy->Height(), static_cast<int>(WndExtent.cy));
    win::BitBlt(canvas->Handle(), 0, 0, w, h, ImageCopy->Canvas()->Handle(), 0, 0, win::SRCCOPY);
    return true;
}

// ---- TmvLinkWnd -------------------------------------------------------------------------------------------

bool TmvLinkWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough() || (WndExStyle(WndHandle) & win::WS_EX_STATICEDGE) != 0) {
        return TmvStaticWnd::mvWndProc(Message);
    }
    switch (Message.Msg) {
        case win::WM_MOVE:
            SkinData->BackgroundStale = true;
            if (!PassOn(Message)) return false;
            win::RedrawWindow(WndHandle, nullptr, nullptr, kRedrawNow);
            return !Detached();
        case win::WM_SETTEXT:
            if (!PassOn(Message)) return false;
            Caption = win::GetWindowTextString(WndHandle);
            SkinData->BackgroundStale = true;
            win::RedrawWindow(WndHandle, nullptr, nullptr, kRedrawNow);
            return !Detached();
        case win::WM_PAINT: {
            // The control is painted while its background is erased.
            win::PAINTSTRUCT ps{};
            // BeginPaint sends WM_ERASEBKGND while an erase is pending, and that message does the
            // drawing. The empty pair then only validates the window.
            win::BeginPaint(WndHandle, &ps);
            win::EndPaint(WndHandle, &ps);
            Message.Result = 0;
            return !Detached();
        }
        case win::WM_ERASEBKGND:
            if (!StaticVisible(WndHandle)) break;
            // This message also carries a DC in WParam, so PaintCache draws straight onto it.
            MV_WMPaint(Message);
            Message.Result = 1;
            return !Detached();
        case win::WM_NCPAINT:
            return !Detached();
        default:
            break;
    }
    return TmvStaticWnd::mvWndProc(Message);
}

bool TmvLinkWnd::PaintText() {
    fw::TCanvas* canvas = SkinData->CacheBitmap->Canvas();
    canvas->Brush()->SetStyle(fw::bsClear);
    win::NONCLIENTMETRICS ncm{};
    // Windows checks this size to know the structure's layout and fails the call if it does not
    // fit.
    ncm.cbSize = sizeof ncm;
    if (win::SystemParametersInfoW(win::SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) {
        win::LOGFONT lf = ncm.lfMessageFont;
        lf.lfUnderline = 1;
        // The system's message font, underlined, marks the link. If either call fails, the canvas
        // keeps the font it had.
        if (win::HFONT f = win::CreateFontIndirect(&lf)) canvas->Font()->SetHandle(f);
    }
    const std::string text = StripAnchorTags(Caption);
    // The text may wrap 4 pixels beyond the window's width, so a control 100 wide lays out its
    // lines in 104.
    mvWriteTextEx(canvas, &text, true, win::RECT{0, 0, WndExtent.cx + 4, WndExtent.cy},
                  win::DT_WORDBREAK | win::DT_EXPANDTABS | win::DT_NOCLIP, SkinData, false);
    return true;
}

}  // namespace skin
