// Fonts, pens, brushes and the canvas.
#include <algorithm>
#include <cstring>

#include "framework/graphics/graphics.h"
#include "framework/graphics/graphics_internal.h"
#include "platform/sys/utf8.h"

namespace fw {

namespace {

// Colour properties read and write colour names in form descriptions ("clBtnFace").
TPropInfo& WithColorNames(TPropInfo& p) {
    // TColor is unsigned 32-bit, so the widened number stays positive: "clBtnFace" gives
    // 0x8000000F, stored as 2147483663. When the name is unknown the lambda returns false and
    // leaves v untouched.
    p.IdentToInt = [](const std::string& s, std::int64_t& v) {
        TColor c = 0;
        if (!IdentToColor(s, c)) return false;
        v = c;
        return true;
    };
    // The cast keeps the low 32 bits, so a colour held as a negative number finds its name too:
    // -2147483633 becomes 0x8000000F, "clBtnFace".
    p.IntToIdent = [](std::int64_t v, std::string& s) { return ColorToIdent(static_cast<TColor>(v), s); };
    return p;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TGraphicsObject

void TGraphicsObject::Changed() {
    // TCanvas connects this event to ObjectChanged, which is how an edited font, pen or brush gets
    // selected again before the next drawing.
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------------------------
// TFont

TFont::TFont() = default;

TFont::~TFont() {
    FreeHandle();
}

// Clearing handle_ makes the next Handle() call build a new font from the current fields.
void TFont::FreeHandle() {
    if (handle_) win::DeleteObject(handle_);
    handle_ = nullptr;
}

// For changes to anything that LogFont() reports. The cached handle is dropped before the
// listeners run, so a listener that calls Handle() gets a font with the new attributes.
void TFont::Modify() {
    FreeHandle();
    Changed();
}

// Copies the attributes but not the handle or pixelsPerInch_, so each font keeps a GDI object and
// a resolution of its own. A source that is not a TFont goes to the base class.
void TFont::Assign(TPersistent* source) {
    if (auto* f = dynamic_cast<TFont*>(source)) {
        if (f == this) return;
        name_ = f->name_;
        // Rescaling keeps the size in points: a height of -12 at 96 pixels per inch becomes -24 in
        // a font that works at 192.
        height_ = detail::MulDiv(f->height_, pixelsPerInch_, f->pixelsPerInch_);
        style_ = f->style_;
        color_ = f->color_;
        charset_ = f->charset_;
        pitch_ = f->pitch_;
        orientation_ = f->orientation_;
        quality_ = f->quality_;
        Modify();
        return;
    }
    TGraphicsObject::Assign(source);
}

void TFont::SetName(const std::string& name) {
    // An empty name is ignored, so the previous face name stays in force.
    if (name.empty() || name == name_) return;
    name_ = name;
    Modify();
}

// Inverse of SetSize. A negative height measures the characters and gives a positive point size; a
// positive height measures the whole cell and comes out as a negative size.
int TFont::Size() const {
    return -detail::MulDiv(height_, 72, pixelsPerInch_);
}

void TFont::SetSize(int points) {
    // One point is 1/72 inch. At 96 pixels per inch, 9 points give 9 * 96 / 72 = 12, stored as
    // height -12, and Size() turns that back into 9.
    SetHeight(-detail::MulDiv(points, pixelsPerInch_, 72));
}

void TFont::SetHeight(int pixels) {
    if (pixels == height_) return;
    height_ = pixels;
    Modify();
}

void TFont::SetStyle(TFontStyles style) {
    if (style == style_) return;
    style_ = style;
    Modify();
}

void TFont::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    // Changed() still has to run, because the canvas then clears csFontValid and its next
    // CreateFont() sets the new text colour.
    Changed();  // the colour is not part of the font handle
}

void TFont::SetCharset(TFontCharset charset) {
    if (charset == charset_) return;
    charset_ = charset;
    Modify();
}

void TFont::SetPitch(TFontPitch pitch) {
    if (pitch == pitch_) return;
    pitch_ = pitch;
    Modify();
}

void TFont::SetOrientation(int tenthsOfDegree) {
    if (tenthsOfDegree == orientation_) return;
    orientation_ = tenthsOfDegree;
    Modify();
}

void TFont::SetQuality(TFontQuality quality) {
    if (quality == quality_) return;
    quality_ = quality;
    Modify();
}

// Builds the description that Handle() passes to GDI. Colour is missing from it because LOGFONT
// has no such field; TCanvas::CreateFont sets it on the device context instead.
win::LOGFONT TFont::LogFont() const {
    win::LOGFONT lf{};
    lf.lfHeight = height_;
    lf.lfWidth = 0;
    // Both angles get the same value, in tenths of a degree, so the characters turn together with
    // the baseline: 900 makes text run straight up.
    lf.lfEscapement = orientation_;
    lf.lfOrientation = orientation_;
    lf.lfWeight = style_.Contains(fsBold) ? win::FW_BOLD : win::FW_NORMAL;
    lf.lfItalic = style_.Contains(fsItalic) ? 1 : 0;
    lf.lfUnderline = style_.Contains(fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = style_.Contains(fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = charset_;
    lf.lfQuality = static_cast<win::BYTE>(quality_);
    lf.lfPitchAndFamily = pitch_ == fpFixed
                              ? win::FIXED_PITCH
                              : (pitch_ == fpVariable ? win::VARIABLE_PITCH : win::DEFAULT_PITCH);
    // The face name is cut at a character boundary to fit with its terminating zero.
    std::size_t n = win::utf8::FitBytes(name_, win::LF_FACESIZE - 1);
    std::memcpy(lf.lfFaceName, name_.data(), n);
    lf.lfFaceName[n] = 0;
    return lf;
}

// The font is created on first use and cached until FreeHandle(). The TFont keeps ownership, so
// callers must not delete the result or hold it across a change of attributes.
win::HFONT TFont::Handle() {
    if (!handle_) {
        const win::LOGFONT lf = LogFont();
        handle_ = win::CreateFontIndirect(&lf);
    }
    return handle_;
}

// Takes over an existing GDI font and reads its attributes back into the fields. The object then
// owns the handle and deletes it in FreeHandle(). Colour and quality keep their values.
void TFont::SetHandle(win::HFONT font) {
    if (font == handle_) return;
    win::LOGFONT lf{};
    // The description is read before the old handle is released, so a handle that GetObject cannot
    // describe leaves the font as it was.
    if (font && win::GetObject(font, sizeof lf, &lf) > 0) {
        FreeHandle();
        handle_ = font;
        height_ = lf.lfHeight;
        TFontStyles s;
        // Weight is reduced to bold or not bold. A font of weight 600 counts as not bold, and once
        // another attribute changes, LogFont() describes it with FW_NORMAL.
        if (lf.lfWeight >= win::FW_BOLD) s.Include(fsBold);
        if (lf.lfItalic) s.Include(fsItalic);
        if (lf.lfUnderline) s.Include(fsUnderline);
        if (lf.lfStrikeOut) s.Include(fsStrikeOut);
        style_ = s;
        charset_ = lf.lfCharSet;
        orientation_ = lf.lfEscapement;
        // The low two bits hold the pitch; the higher bits hold the font family, which is not
        // kept.
        const int pitch = lf.lfPitchAndFamily & 3;
        pitch_ =
            pitch == win::FIXED_PITCH ? fpFixed : (pitch == win::VARIABLE_PITCH ? fpVariable : fpDefault);
        // The length is bounded by the array size, so a face name that fills the array without a
        // terminating zero is not read past its end.
        name_ = std::string(lf.lfFaceName, strnlen(lf.lfFaceName, win::LF_FACESIZE));
        // Changed() and not Modify(), which would delete the handle just taken over.
        Changed();
    } else if (!font) {
        // A null handle drops the cached font but keeps the attributes, so the next Handle() call
        // builds an equivalent font from them.
        Modify();
    }
}

void TFont::Publish(TPublisher<TFont>& p) {
    // The character set is published as a number with a name conversion in both directions. Each
    // converter returns false for a value or name missing from the character set table.
    auto& charset = p.Int("Charset", &TFont::Charset, &TFont::SetCharset).SetDefault(win::DEFAULT_CHARSET);
    charset.IdentToInt = [](const std::string& s, std::int64_t& v) {
        int c = 0;
        if (!IdentToCharset(s, c)) return false;
        v = c;
        return true;
    };
    charset.IntToIdent = [](std::int64_t v, std::string& s) {
        return CharsetToIdent(static_cast<int>(v), s);
    };
    WithColorNames(p.Int("Color", &TFont::Color, &TFont::SetColor));
    p.Int("Height", &TFont::Height, &TFont::SetHeight);
    p.Str("Name", &TFont::Name, &TFont::SetName);
    p.Int("Orientation", &TFont::Orientation, &TFont::SetOrientation).SetDefault(0);
    p.Enum("Pitch", {"fpDefault", "fpVariable", "fpFixed"}, &TFont::Pitch, &TFont::SetPitch)
        .SetDefault(fpDefault);
    auto& size = p.Int("Size", &TFont::Size, &TFont::SetSize);
    // Size is calculated from the height, so it is marked as not stored and Height carries the
    // value.
    size.Stored = [](const TObject*) { return false; };
    p.Set("Style", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, &TFont::Style, &TFont::SetStyle)
        .SetDefault(0);
}

// ---------------------------------------------------------------------------------------------
// TPen

TPen::~TPen() {
    FreeHandle();
}

void TPen::FreeHandle() {
    if (handle_) win::DeleteObject(handle_);
    handle_ = nullptr;
}

// Colour, width and style are fixed when a GDI pen is created, so changing one of them means
// discarding the cached pen. SetMode() calls Changed() alone.
void TPen::Modify() {
    FreeHandle();
    Changed();
}

void TPen::Assign(TPersistent* source) {
    if (auto* p = dynamic_cast<TPen*>(source)) {
        if (p == this) return;
        color_ = p->color_;
        width_ = p->width_;
        style_ = p->style_;
        mode_ = p->mode_;
        Modify();
        return;
    }
    TGraphicsObject::Assign(source);
}

void TPen::SetColor(TColor c) {
    if (c == color_) return;
    color_ = c;
    Modify();
}
void TPen::SetWidth(int w) {
    // Negative widths are ignored. Zero is accepted, and GDI draws such a pen one pixel wide.
    if (w < 0 || w == width_) return;
    width_ = w;
    Modify();
}
void TPen::SetStyle(TPenStyle s) {
    if (s == style_) return;
    style_ = s;
    Modify();
}
void TPen::SetMode(TPenMode m) {
    if (m == mode_) return;
    mode_ = m;
    Changed();  // the mode is a device context setting, not part of the handle
}

win::HPEN TPen::Handle() {
    if (!handle_) {
        // Indexed by TPenStyle, so the entries must follow the order of that enumeration: psClear,
        // at index 5, selects PS_NULL. A new style needs an entry at the matching position.
        static constexpr int kStyles[] = {win::PS_SOLID,      win::PS_DASH,       win::PS_DOT,
                                          win::PS_DASHDOT,    win::PS_DASHDOTDOT, win::PS_NULL,
                                          win::PS_INSIDEFRAME};
        // A system colour is resolved here, so the cached pen keeps the RGB value of that moment
        // until something calls FreeHandle(). GDI draws the dashed and dotted styles as such only
        // for widths up to 1.
        handle_ = win::CreatePen(kStyles[style_], width_, ColorToRGB(color_));
    }
    return handle_;
}

// Takes ownership of a pen and reads colour, width and style from it; nothing changes unless
// GetObject can describe it. The drawing mode belongs to the device context and keeps its value.
void TPen::SetHandle(win::HPEN pen) {
    if (pen == handle_) return;
    win::LOGPEN lp{};
    if (pen && win::GetObject(pen, sizeof lp, &lp) > 0) {
        FreeHandle();
        handle_ = pen;
        color_ = lp.lopnColor;
        width_ = lp.lopnWidth.x;
        // The mask removes the other flag bits, such as end caps and joins, leaving the line style
        // to compare.
        switch (lp.lopnStyle & win::PS_STYLE_MASK) {
            case win::PS_DASH:
                style_ = psDash;
                break;
            case win::PS_DOT:
                style_ = psDot;
                break;
            case win::PS_DASHDOT:
                style_ = psDashDot;
                break;
            case win::PS_DASHDOTDOT:
                style_ = psDashDotDot;
                break;
            case win::PS_NULL:
                style_ = psClear;
                break;
            case win::PS_INSIDEFRAME:
                style_ = psInsideFrame;
                break;
            // PS_SOLID and styles without a counterpart in TPenStyle are treated as solid.
            default:
                style_ = psSolid;
                break;
        }
        Changed();
    }
}

void TPen::Publish(TPublisher<TPen>& p) {
    WithColorNames(p.Int("Color", &TPen::Color, &TPen::SetColor).SetDefault(clBlack));
    // The names stand in the order of the enumeration, the same order that the kModes table in
    // TCanvas::CreatePen relies on.
    p.Enum("Mode",
           {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot", "pmMaskPenNot",
            "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask", "pmNotMask", "pmXor",
            "pmNotXor"},
           &TPen::Mode, &TPen::SetMode)
        .SetDefault(pmCopy);
    p.Enum("Style", {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"},
           &TPen::Style, &TPen::SetStyle)
        .SetDefault(psSolid);
    p.Int("Width", &TPen::Width, &TPen::SetWidth).SetDefault(1);
}

// ---------------------------------------------------------------------------------------------
// TBrush

TBrush::~TBrush() {
    FreeHandle();
}

void TBrush::FreeHandle() {
    if (handle_) win::DeleteObject(handle_);
    handle_ = nullptr;
}

void TBrush::Modify() {
    FreeHandle();
    Changed();
}

void TBrush::Assign(TPersistent* source) {
    if (auto* b = dynamic_cast<TBrush*>(source)) {
        if (b == this) return;
        color_ = b->color_;
        style_ = b->style_;
        // Only the pointer is copied, so both brushes refer to one TBitmap. The brush does not
        // delete it, and it must still exist whenever Handle() has to build a pattern brush.
        bitmap_ = b->bitmap_;
        Modify();
        return;
    }
    TGraphicsObject::Assign(source);
}

void TBrush::SetColor(TColor c) {
    // For a clear brush even an unchanged colour counts as a change: assigning clWhite to a clear
    // white brush must still turn it solid.
    if (c == color_ && !(style_ == bsClear)) return;
    color_ = c;
    if (style_ == bsClear) style_ = bsSolid;  // giving a clear brush a colour makes it solid
    Modify();
}

void TBrush::SetStyle(TBrushStyle s) {
    if (s == style_) return;
    style_ = s;
    Modify();
}

// There is no test for an equal pointer, so passing the same bitmap again after editing its pixels
// forces the pattern brush to be rebuilt.
void TBrush::SetBitmap(TBitmap* bitmap) {
    bitmap_ = bitmap;
    Modify();
}

win::HBRUSH TBrush::Handle() {
    if (!handle_) {
        // A bitmap that is not empty takes precedence over colour and style. With a null or empty
        // bitmap the brush falls back to those two.
        if (bitmap_ && !bitmap_->Empty()) {
            handle_ = win::CreatePatternBrush(bitmap_->Handle());
        } else {
            win::LOGBRUSH lb{};
            lb.lbColor = ColorToRGB(color_);
            switch (style_) {
                case bsSolid:
                    lb.lbStyle = win::BS_SOLID;
                    break;
                case bsClear:
                    lb.lbStyle = win::BS_HOLLOW;
                    break;
                default:
                    lb.lbStyle = win::BS_HATCHED;
                    // The hatch styles follow bsHorizontal in the same order as the GDI hatch
                    // constants, so the difference is the constant: bsHorizontal gives 0 and
                    // bsDiagCross gives 5.
                    lb.lbHatch = static_cast<win::ULONG_PTR>(style_ - bsHorizontal);
                    break;
            }
            handle_ = win::CreateBrushIndirect(&lb);
        }
    }
    return handle_;
}

// Takes ownership of a brush that GetObject can describe and derives colour and style from it,
// reversing the mapping in Handle().
void TBrush::SetHandle(win::HBRUSH brush) {
    if (brush == handle_) return;
    win::LOGBRUSH lb{};
    if (brush && win::GetObject(brush, sizeof lb, &lb) > 0) {
        FreeHandle();
        handle_ = brush;
        // Handle() prefers the bitmap, so a pointer left here would win over the new colour and
        // style at the next rebuild.
        bitmap_ = nullptr;
        color_ = lb.lbColor;
        if (lb.lbStyle == win::BS_HOLLOW)
            style_ = bsClear;
        else if (lb.lbStyle == win::BS_HATCHED)
            style_ = static_cast<TBrushStyle>(bsHorizontal + static_cast<int>(lb.lbHatch));
        else
            style_ = bsSolid;
        Changed();
    }
}

void TBrush::Publish(TPublisher<TBrush>& p) {
    WithColorNames(p.Int("Color", &TBrush::Color, &TBrush::SetColor).SetDefault(clWhite));
    p.Enum("Style",
           {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross",
            "bsDiagCross"},
           &TBrush::Style, &TBrush::SetStyle)
        .SetDefault(bsSolid);
}

// ---------------------------------------------------------------------------------------------
// TCanvas

TCanvas::TCanvas()
    : font_(std::make_unique<TFont>()), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
    font_->OwnerObject = this;
    pen_->OwnerObject = this;
    brush_->OwnerObject = this;
    // The handlers let the canvas notice edits made directly on its font, pen or brush, without a
    // call to the canvas itself.
    font_->OnChange = TNotifyEvent(this, &TCanvas::ObjectChanged);
    pen_->OnChange = TNotifyEvent(this, &TCanvas::ObjectChanged);
    brush_->OnChange = TNotifyEvent(this, &TCanvas::ObjectChanged);
}

// The original objects must go back into the device context here, while font_, pen_ and brush_
// still exist, because the destructors of those members delete the GDI objects that may be
// selected.
TCanvas::~TCanvas() {
    DeselectHandles();
}

// Replaces the changed object in the device context by a stock one and clears its flag, so the
// next RequiredState() selects the new version. Objects that are not currently selected need no
// action, and the saved old handles stay as they are.
void TCanvas::ObjectChanged(TObject* sender) {
    if (!handle_) return;
    if (sender == font_.get() && (state_ & csFontValid)) {
        win::SelectObject(handle_, win::GetStockObject(win::SYSTEM_FONT));
        state_ &= ~csFontValid;
    } else if (sender == pen_.get() && (state_ & csPenValid)) {
        win::SelectObject(handle_, win::GetStockObject(win::BLACK_PEN));
        state_ &= ~csPenValid;
    } else if (sender == brush_.get() && (state_ & csBrushValid)) {
        win::SelectObject(handle_, win::GetStockObject(win::HOLLOW_BRUSH));
        state_ &= ~csBrushValid;
    }
}

win::HDC TCanvas::Handle() {
    // Whoever draws through the raw context gets the canvas's font, pen and brush selected in it.
    RequireHandle();
    return handle_;
}

// The previous context gets its original objects back before the canvas lets go of it. The new one
// starts with the handle flag alone, so font, pen and brush are selected when a drawing call first
// needs them.
void TCanvas::SetHandle(win::HDC dc) {
    if (dc == handle_) return;
    if (handle_) DeselectHandles();
    handle_ = dc;
    state_ = dc ? static_cast<unsigned>(csHandleValid) : 0u;
}

void TCanvas::Refresh() {
    DeselectHandles();
}

// Puts back the objects that were selected before the canvas used the context. A null old handle
// means that kind was not replaced, so it is skipped.
void TCanvas::DeselectHandles() {
    if (!handle_) return;
    if (oldFont_) win::SelectObject(handle_, oldFont_);
    if (oldPen_) win::SelectObject(handle_, oldPen_);
    if (oldBrush_) win::SelectObject(handle_, oldBrush_);
    oldFont_ = oldPen_ = oldBrush_ = nullptr;
    // Keeps the handle flag and drops the others, so the canvas stays usable and selects its
    // objects again on demand.
    state_ &= csHandleValid;
}

// Brings the context to the state a drawing call needs and does only the missing part. With handle
// and pen already valid, a request for handle, pen and brush runs CreateBrush() alone.
void TCanvas::RequiredState(unsigned required) {
    const unsigned needed = required & ~state_;
    if (needed == 0) return;
    // The handle comes first because the three steps below select into handle_. CreateHandle() has
    // to set it; a canvas left without one raises EInvalidOperation.
    if (needed & csHandleValid) {
        CreateHandle();
        if (!handle_) throw EInvalidOperation("Canvas does not allow drawing");
        state_ |= csHandleValid;
    }
    if (needed & csFontValid) CreateFont();
    if (needed & csPenValid) CreatePen();
    if (needed & csBrushValid) CreateBrush();
}

void TCanvas::RequireHandle() {
    RequiredState(csHandleValid | csFontValid | csPenValid | csBrushValid);
}

void TCanvas::CreateFont() {
    win::HGDIOBJ old = win::SelectObject(handle_, font_->Handle());
    // Only the first replaced object is remembered. After an edit, the object replaced here is the
    // stock font from ObjectChanged(), which must not overwrite the original.
    if (!oldFont_) oldFont_ = old;
    win::SetTextColor(handle_, ColorToRGB(font_->Color()));
    state_ |= csFontValid;
}

void TCanvas::CreatePen() {
    // Indexed by TPenMode and therefore in the order of that enumeration: pmCopy, index 4, gives
    // R2_COPYPEN and pmXor, index 14, gives R2_XORPEN.
    static constexpr int kModes[] = {
        win::R2_BLACK,       win::R2_WHITE,      win::R2_NOP,         win::R2_NOT,
        win::R2_COPYPEN,     win::R2_NOTCOPYPEN, win::R2_MERGEPENNOT, win::R2_MASKPENNOT,
        win::R2_MERGENOTPEN, win::R2_MASKNOTPEN, win::R2_MERGEPEN,    win::R2_NOTMERGEPEN,
        win::R2_MASKPEN,     win::R2_NOTMASKPEN, win::R2_XORPEN,      win::R2_NOTXORPEN};
    win::HGDIOBJ old = win::SelectObject(handle_, pen_->Handle());
    if (!oldPen_) oldPen_ = old;
    win::SetROP2(handle_, kModes[pen_->Mode()]);
    state_ |= csPenValid;
}

// Besides selecting the brush, this sets background colour and mode, which also affect text and
// the gaps in dashed lines. That is why LineTo() and TextOut() ask for csBrushValid.
void TCanvas::CreateBrush() {
    win::HGDIOBJ old = win::SelectObject(handle_, brush_->Handle());
    if (!oldBrush_) oldBrush_ = old;
    const win::COLORREF c = ColorToRGB(brush_->Color()) & 0xFFFFFF;
    if (brush_->Style() == bsSolid) {
        win::SetBkColor(handle_, c);
        win::SetBkMode(handle_, win::OPAQUE);
    } else {
        // Hatches are drawn over a transparent background.
        win::SetBkColor(handle_, ~c & 0xFFFFFF);
        // This branch covers clear brushes too, so text written with one leaves the pixels between
        // the strokes alone.
        win::SetBkMode(handle_, win::TRANSPARENT);
    }
    state_ |= csBrushValid;
}

// Drawing methods call this before RequiredState(), so if a handler replaces the device context or
// edits the pen, the drawing that follows already uses the new state.
void TCanvas::Changing() {
    if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
    if (OnChange) OnChange(this);
}

// The position is kept by the device context, not by the canvas, so the handle is all that is
// needed and no object gets selected.
win::POINT TCanvas::PenPos() {
    RequiredState(csHandleValid);
    win::POINT p{};
    win::GetCurrentPositionEx(handle_, &p);
    return p;
}

win::RECT TCanvas::ClipRect() {
    RequiredState(csHandleValid);
    win::RECT r{};
    win::GetClipBox(handle_, &r);
    return r;
}

TColor TCanvas::Pixel(int x, int y) {
    RequiredState(csHandleValid);
    return win::GetPixel(handle_, x, y);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    Changing();
    RequiredState(csHandleValid | csPenValid);
    win::SetPixel(handle_, x, y, ColorToRGB(color) & 0xFFFFFF);
    Changed();
}

void TCanvas::MoveTo(int x, int y) {
    RequiredState(csHandleValid);
    win::MoveToEx(handle_, x, y, nullptr);
}

// Draws from the current position and moves it to (x, y), so successive calls form a connected
// line.
void TCanvas::LineTo(int x, int y) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    win::LineTo(handle_, x, y);
    Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    win::Rectangle(handle_, x1, y1, x2, y2);
    Changed();
}

void TCanvas::FillRect(const win::RECT& r) {
    Changing();
    RequiredState(csHandleValid | csBrushValid);
    // The call takes the brush as an argument. Handle() returns the cached object that
    // RequiredState() has selected, or builds it if there is none.
    win::FillRect(handle_, &r, brush_->Handle());
    Changed();
}

void TCanvas::FrameRect(const win::RECT& r) {
    Changing();
    RequiredState(csHandleValid | csBrushValid);
    win::FrameRect(handle_, &r, brush_->Handle());
    Changed();
}

// GDI draws this rectangle by XOR, so a second call with the same rectangle removes it again.
void TCanvas::DrawFocusRect(const win::RECT& r) {
    Changing();
    RequiredState(csHandleValid | csBrushValid);
    win::DrawFocusRect(handle_, &r);
    Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    win::Ellipse(handle_, x1, y1, x2, y2);
    Changed();
}

// x3 and y3 are the width and height of the ellipse that rounds the corners, not a point.
void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    win::RoundRect(handle_, x1, y1, x2, y2, x3, y3);
    Changed();
}

// The first two points bound the ellipse. The last two only give directions from its centre: the
// arc starts and ends where those radials cross the ellipse, so they need not lie on it.
void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    win::Arc(handle_, x1, y1, x2, y2, x3, y3, x4, y4);
    Changed();
}

// Takes the same points as Arc(), but joins both ends to the centre and fills the wedge.
void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    win::Pie(handle_, x1, y1, x2, y2, x3, y3, x4, y4);
    Changed();
}

// Like Arc(), with the two ends joined by a straight line and the enclosed area filled.
void TCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    win::Chord(handle_, x1, y1, x2, y2, x3, y3, x4, y4);
    Changed();
}

void TCanvas::Polygon(const std::vector<win::POINT>& points) {
    // An empty list returns before Changing(), so listeners are not told about a drawing that does
    // not happen.
    if (points.empty()) return;
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    win::Polygon(handle_, points.data(), static_cast<int>(points.size()));
    Changed();
}

// Unlike Polygon(), the last point is not joined to the first and nothing is filled.
void TCanvas::Polyline(const std::vector<win::POINT>& points) {
    if (points.empty()) return;
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    win::Polyline(handle_, points.data(), static_cast<int>(points.size()));
    Changed();
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    Changing();
    RequiredState(csHandleValid | csFontValid | csBrushValid);
    win::ExtTextOut(handle_, x, y, static_cast<win::UINT>(textFlags_), nullptr, text.data(),
                    static_cast<win::UINT>(text.size()), nullptr);
    win::SIZE sz{};
    win::GetTextExtentPoint32(handle_, text.data(), static_cast<int>(text.size()), &sz);
    // Moves the pen to the right end of the text, so output can continue from PenPos(). Text 40
    // units wide drawn at x = 10 leaves the pen at x = 50.
    win::MoveToEx(handle_, x + sz.cx, y, nullptr);
    Changed();
}

// Text is clipped to r, while x and y set its origin independently of the rectangle. The pen
// position is not moved afterwards, unlike in TextOut().
void TCanvas::TextRect(const win::RECT& r, int x, int y, const std::string& text) {
    Changing();
    RequiredState(csHandleValid | csFontValid | csBrushValid);
    win::UINT options = win::ETO_CLIPPED | static_cast<win::UINT>(textFlags_);
    // The opaque option fills the whole rectangle with the background colour, which CreateBrush()
    // sets to the brush colour for a solid brush. A clear brush leaves what is behind the text
    // visible.
    if (brush_->Style() != bsClear) options |= win::ETO_OPAQUE;
    win::ExtTextOut(handle_, x, y, options, &r, text.data(), static_cast<win::UINT>(text.size()), nullptr);
    Changed();
}

// Measures with the canvas's font, which must be selected first. Nothing is drawn, so Changing()
// and Changed() are not called.
win::SIZE TCanvas::TextExtent(const std::string& text) {
    RequiredState(csHandleValid | csFontValid);
    win::SIZE sz{};
    win::GetTextExtentPoint32(handle_, text.data(), static_cast<int>(text.size()), &sz);
    return sz;
}

int TCanvas::TextWidth(const std::string& text) {
    return TextExtent(text).cx;
}
int TCanvas::TextHeight(const std::string& text) {
    return TextExtent(text).cy;
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    RequiredState(csHandleValid);
    // GDI uses the text and background colours when it converts a monochrome bitmap to colour, so
    // both are set from font and brush before the graphic draws itself.
    win::SetBkColor(handle_, ColorToRGB(brush_->Color()) & 0xFFFFFF);
    win::SetTextColor(handle_, ColorToRGB(font_->Color()) & 0xFFFFFF);
    // The graphic keeps its own size: one of 32 by 16 at (10, 20) gets the rectangle (10, 20, 42,
    // 36).
    graphic->Draw(this, win::RECT{x, y, x + graphic->Width(), y + graphic->Height()});
}

void TCanvas::StretchDraw(const win::RECT& r, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    RequiredState(csHandleValid);
    graphic->Draw(this, r);
}

void TCanvas::CopyRect(const win::RECT& dest, TCanvas* canvas, const win::RECT& source) {
    if (!canvas) return;
    Changing();
    RequiredState(csHandleValid | csFontValid | csBrushValid);
    // The source context is read directly through canvas->handle_ below, so it must be created
    // here first.
    canvas->RequiredState(csHandleValid | csBrushValid);
    // Sizes are differences of the edges, so unequal rectangles scale the image: a 50 by 50 source
    // copied to a 100 by 100 destination is doubled. copyMode_ is the raster operation.
    win::StretchBlt(handle_, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top,
                    canvas->handle_, source.left, source.top, source.right - source.left,
                    source.bottom - source.top, copyMode_);
    Changed();
}

// The drawing methods do not take this lock themselves; threads sharing a canvas must put Lock()
// and Unlock() around their calls.
void TCanvas::Lock() {
    lock_.lock();
    ++lockCount_;
}

bool TCanvas::TryLock() {
    if (!lock_.try_lock()) return false;
    // Counted only after the lock was obtained, so a failed attempt must not be followed by
    // Unlock().
    ++lockCount_;
    return true;
}

void TCanvas::Unlock() {
    // The count is lowered while the lock is still held, so lockCount_ is modified only by the
    // thread that owns it.
    --lockCount_;
    lock_.unlock();
}

}  // namespace fw
