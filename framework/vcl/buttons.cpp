/*
 * Draws a push button with an image beside its caption instead of leaving the painting to the
 * system. CreateParams makes the window owner-drawn, so paint requests arrive in Dispatch as
 * CN_DRAWITEM and go to DrawItem, which measures the caption, gets both positions from CalcLayout,
 * then draws frame, glyph, text and focus mark. The appearance setters only store a value and call
 * Invalidate; the next paint reads it. SetKind goes further and writes a caption, modal result and
 * key roles from a table, which Click completes by closing the form for bkClose.
 */
#include "framework/vcl/buttons.h"

#include <algorithm>

#include "platform/controls/button.h"

namespace fw {

using namespace win;

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), glyph_(std::make_unique<TBitmap>()) {
    // Lets changes made directly on the bitmap that Glyph() returns repaint the button, without
    // going through SetGlyph.
    glyph_->OnChange = TNotifyEvent(this, &TBitBtn::GlyphChanged);
}

TBitBtn::~TBitBtn() {
    // The handler points at this button, and glyph_ is destroyed only after this body ends, so it
    // must not be able to call back by then.
    glyph_->OnChange = nullptr;
}

void TBitBtn::CreateParams(TCreateParams& p) {
    TButton::CreateParams(p);
    // The button type is a number in the low style bits, not a set of flags. The type set by the
    // base is masked out first, since OR-ing two types could give a third.
    p.Style = (p.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
}

void TBitBtn::SetGlyph(TBitmap* value) {
    glyph_->Assign(value);
    // Guesses the image count by assuming square images: 32x16 gives 2 and 16x16 goes back to 1. A
    // 40x16 strip, or 80x16 with its 5 images, leaves the count as it was. A caller who wants
    // another count must call SetNumGlyphs after this.
    if (value && value->Width() > 0 && value->Height() > 0 && value->Width() % value->Height() == 0) {
        int n = value->Width() / value->Height();
        if (n >= 1 && n <= 4) numGlyphs_ = n;
    }
    Invalidate();
}

void TBitBtn::SetNumGlyphs(int value) {
    // Out-of-range counts are pulled in, so 0 becomes 1 and 7 becomes 4; the count later divides
    // the strip's width.
    numGlyphs_ = std::clamp(value, 1, 4);
    Invalidate();
}
void TBitBtn::SetLayout(TButtonLayout value) {
    if (layout_ != value) layout_ = value, Invalidate();
}
void TBitBtn::SetMargin(int value) {
    if (margin_ != value) margin_ = std::max(-1, value), Invalidate();
}
void TBitBtn::SetSpacing(int value) {
    if (spacing_ != value) spacing_ = value, Invalidate();
}

void TBitBtn::SetKind(TBitBtnKind value) {
    kind_ = value;
    struct K {
        const char* caption;
        int result;
        bool def, cancel;
    };
    // Indexed by TBitBtnKind, so the rows must stay in the order of that enum.
    static const K kinds[] = {
        {"", mrNone, false, false},        {"OK", mrOk, true, false},
        {"Cancel", mrCancel, false, true}, {"&Help", mrNone, false, false},
        {"&Yes", mrYes, true, false},      {"&No", mrNo, false, true},
        {"&Close", mrNone, false, false},  {"Abort", mrAbort, false, true},
        {"&Retry", mrRetry, false, false}, {"&Ignore", mrIgnore, false, false},
        {"&All", mrAll, false, false},
    };
    // The kind is already stored at this point. bkCustom keeps the present caption and roles, and
    // during loading the values read from the form description must not be overwritten.
    if (value == bkCustom || HasState(csLoading)) return;
    const K& k = kinds[value];
    SetCaption(k.caption);
    modalResult_ = k.result;
    SetDefault(k.def);
    cancel_ = k.cancel;
}

void TBitBtn::Click() {
    // bkClose carries mrNone, so no modal result ends the form; it is closed here, after the click
    // handler has run. Without a parent form it is an ordinary click.
    if (kind_ == bkClose) {
        if (TCustomForm* form = fw::GetParentForm(this)) {
            TButton::Click();
            form->Close();
            return;
        }
    }
    TButton::Click();
}

// Example for blGlyphLeft: a 100x30 client, a 16x16 image, 40x13 text, spacing 4 and margin -1
// give total 60 and margin 20, so the glyph goes to (20, 7) and the text to (40, 8).
void TBitBtn::CalcLayout(const RECT& client, const SIZE& textSize, POINT& glyphPos, RECT& textRect) const {
    int gw = glyph_->Empty() ? 0 : glyph_->Width() / std::max(1, numGlyphs_);
    int gh = glyph_->Empty() ? 0 : glyph_->Height();
    int cw = client.right - client.left, ch = client.bottom - client.top;
    bool horz = layout_ == blGlyphLeft || layout_ == blGlyphRight;
    // The gap counts only when both parts exist; otherwise a lone caption or glyph would sit off
    // centre.
    int spacing = (gw && textSize.cx) ? spacing_ : 0;
    int total = horz ? gw + spacing + textSize.cx : gh + spacing + textSize.cy;
    int avail = horz ? cw : ch;
    int margin = margin_ < 0 ? (avail - total) / 2 : margin_;
    // Negative spacing with a fixed margin centres the text in the room left over. With width 100,
    // margin 10 and parts of 16 and 40, spacing is 17: text from 43 to 83, and 17 free after it.
    if (spacing_ < 0 && margin_ >= 0)
        spacing = (avail - margin - (horz ? gw + textSize.cx : gh + textSize.cy)) / 2;
    int gx = 0, gy = 0, tx = 0, ty = 0;
    switch (layout_) {
        case blGlyphLeft:
            gx = margin;
            tx = gx + gw + spacing;
            gy = (ch - gh) / 2;
            ty = (ch - textSize.cy) / 2;
            break;
        case blGlyphRight:
            // Right and bottom layouts measure the margin from the far edge and work backwards.
            gx = cw - margin - gw;
            tx = gx - spacing - textSize.cx;
            gy = (ch - gh) / 2;
            ty = (ch - textSize.cy) / 2;
            break;
        case blGlyphTop:
            gy = margin;
            ty = gy + gh + spacing;
            gx = (cw - gw) / 2;
            tx = (cw - textSize.cx) / 2;
            break;
        case blGlyphBottom:
            gy = ch - margin - gh;
            ty = gy - spacing - textSize.cy;
            gx = (cw - gw) / 2;
            tx = (cw - textSize.cx) / 2;
            break;
    }
    glyphPos = POINT{client.left + gx, client.top + gy};
    textRect = RECT{client.left + tx, client.top + ty, client.left + tx + textSize.cx,
                    client.top + ty + textSize.cy};
}

void TBitBtn::SetButtonStyle(bool ADefault) {
    if (ADefault == isDefaultLook_) return;
    // Writing a push-button type into the window style would replace BS_OWNERDRAW and end the
    // CN_DRAWITEM messages, so only this flag changes.
    isDefaultLook_ = ADefault;
    Invalidate();
}

void TBitBtn::DrawItem(const DRAWITEMSTRUCT& di) {
    HDC dc = di.hDC;
    RECT r = di.rcItem;
    bool pushed = (di.itemState & ODS_SELECTED) != 0;
    bool focused = (di.itemState & ODS_FOCUS) != 0;
    bool disabled = (di.itemState & ODS_DISABLED) != 0;
    if (default_ || isDefaultLook_ || focused) {
        FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // Shrinks the area so that the face is drawn inside the black frame and does not cover it.
        InflateRect(&r, -1, -1);
    }
    if (pushed) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
        RECT in = r;
        InflateRect(&in, -1, -1);
        FillRect(dc, &in, GetSysColorBrush(COLOR_3DFACE));
    } else {
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
    RECT content = r;
    InflateRect(&content, -2, -2);
    if (pushed) OffsetRect(&content, 1, 1);
    // Must precede the measuring below, which uses the font selected in the DC. The old font is
    // put back at the end because the DC is borrowed.
    HGDIOBJ oldFont = SelectObject(dc, font_->Handle());
    std::string text = Caption();
    RECT calc{0, 0, 0, 0};
    SIZE ts{0, 0};
    if (!text.empty()) {
        DrawText(dc, text.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
        ts = SIZE{calc.right - calc.left, calc.bottom - calc.top};
    }
    POINT gp;
    RECT tr;
    CalcLayout(content, ts, gp, tr);
    if (!glyph_->Empty()) {
        int gw = glyph_->Width() / std::max(1, numGlyphs_);
        // Disabled outranks pushed, and a strip too short for the wanted image falls back to image
        // 0. Three 16-pixel images on a pushed button give index 2, source x 32.
        int index = disabled && numGlyphs_ > 1 ? 1 : (pushed && numGlyphs_ > 2 ? 2 : 0);
        HDC src = glyph_->Canvas()->Handle();
        // The bottom-left pixel's colour is transparent, as for every glyph.
        COLORREF key = GetPixel(src, 0, glyph_->Height() - 1);
        TransparentBlt(dc, gp.x, gp.y, gw, glyph_->Height(), src, index * gw, 0, gw, glyph_->Height(), key);
    }
    if (!text.empty()) {
        // An opaque text background would blot out the face and, when disabled, the highlight
        // drawn by the first pass.
        SetBkMode(dc, TRANSPARENT);
        // Disabled text looks engraved: a light copy one pixel down and right, then the grey text
        // over it, in that order.
        if (disabled) {
            RECT t2 = tr;
            OffsetRect(&t2, 1, 1);
            SetTextColor(dc, GetSysColor(COLOR_3DHIGHLIGHT));
            DrawText(dc, text.c_str(), -1, &t2, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        } else {
            SetTextColor(dc, ColorToRGB(font_->Color()));
        }
        DrawText(dc, text.c_str(), -1, &tr, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
    SelectObject(dc, oldFont);
    if (focused) {
        RECT f = r;
        InflateRect(&f, -3, -3);
        DrawFocusRect(dc, &f);
    }
}

void TBitBtn::Dispatch(TMessage& m) {
    if (m.Msg == CN_DRAWITEM && m.LParam) {
        DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(m.LParam));
        m.Result = TRUE;
        return;
    }
    // The system does not redraw these changes on an owner-drawn button, so a repaint is requested
    // before the base handles the message.
    if (m.Msg == CM_TEXTCHANGED || m.Msg == CM_ENABLEDCHANGED || m.Msg == CM_FONTCHANGED) Invalidate();
    TButton::Dispatch(m);
}

// The defaults repeat the initial values in the class, and the enum names follow the order of the
// enum values; keep both in step.
void TBitBtn::Publish(TPublisher<TBitBtn>& p) {
    p.Object<TBitmap>("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph);
    p.Int("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs).SetDefault(1);
    p.Enum("Layout", {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"}, &TBitBtn::Layout,
           &TBitBtn::SetLayout)
        .SetDefault(blGlyphLeft);
    p.Int("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin).SetDefault(-1);
    p.Int("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing).SetDefault(4);
    p.Enum("Kind",
           {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort", "bkRetry",
            "bkIgnore", "bkAll"},
           &TBitBtn::Kind, &TBitBtn::SetKind)
        .SetDefault(bkCustom);
}

}  // namespace fw
