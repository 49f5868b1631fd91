/*
 * Measures, places and paints a topmost popup that holds wrapped text. CalcHintRect sizes the
 * window for a text, ActivateHint takes a rectangle and shows the window there, and Paint draws
 * with the same wrapping flags that the measuring used. ReleaseHandle only hides the window, so
 * the next ActivateHint can use the same handle again.
 */
#include "framework/vcl/forms.h"

namespace fw {

using namespace win;

// ---- Hint window ----------------------------------------------------------------------------------------

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
    color_ = clInfoBk;
    parentColor_ = false;
    visible_ = false;
}

void THintWindow::CreateParams(TCreateParams& p) {
    TCustomControl::CreateParams(p);
    // Assigned rather than or-ed, so the style bits set by the base call are dropped and the
    // window is a popup, not a child.
    p.Style = WS_POPUP | WS_BORDER;
    p.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    p.WndParent = nullptr;
    p.WindowClass.style |= CS_SAVEBITS;
}

RECT THintWindow::CalcHintRect(int maxWidth, const std::string& hint) {
    RECT r{0, 0, maxWidth, 0};
    HDC dc = GetDC(nullptr);
    if (dc) {
        TFont f;
        f.Assign(font_.get());
        HGDIOBJ old = SelectObject(dc, f.Handle());
        // DT_CALCRECT draws nothing: it fits r to the text, wrapping at maxWidth and growing
        // downwards. DT_NOPREFIX keeps an ampersand as a plain character.
        DrawText(dc, hint.c_str(), static_cast<int>(hint.size()), &r,
                 DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    // Paint insets the text by 2 on the left and right, which takes 4 of these 6 pixels.
    r.right += 6;
    r.bottom += 2;
    return r;
}

void THintWindow::ActivateHint(const RECT& rect, const std::string& hint) {
    text_ = hint;
    HWND h = Handle();
    SetWindowText(h, hint.c_str());
    left_ = rect.left;
    top_ = rect.top;
    width_ = rect.right - rect.left;
    height_ = rect.bottom - rect.top;
    if (parent_) parent_->ChildLayoutChanged();
    // SWP_NOACTIVATE keeps the focus where it is while the hint appears.
    SetWindowPos(h, HWND_TOPMOST, rect.left, rect.top, width_, height_, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    visible_ = true;
    if (parent_) parent_->ChildLayoutChanged();
    Invalidate();
}

void THintWindow::ReleaseHandle() {
    visible_ = false;
    if (HandleAllocated()) ShowWindow(handle_, SW_HIDE);
}

void THintWindow::Paint() {
    RECT r = ClientRect();
    Canvas()->Brush()->SetColor(color_);
    Canvas()->FillRect(r);
    InflateRect(&r, -2, -1);
    Canvas()->Font()->SetColor(clInfoText);
    std::string t = GetText();
    Canvas()->RequireHandle();
    SetBkMode(Canvas()->Handle(), TRANSPARENT);
    DrawText(Canvas()->Handle(), t.c_str(), static_cast<int>(t.size()), &r,
             DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

}  // namespace fw
