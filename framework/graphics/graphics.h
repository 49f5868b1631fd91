/// @file
/// The framework's graphics classes: fonts, pens, brushes, the canvas, graphics (bitmaps, icons),
/// and the picture that holds any registered graphic class.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/graphics/colors.h"
#include "framework/graphics/image_codecs.h"
#include "framework/rtl/classes.h"
#include "framework/rtl/sysutils.h"
#include "platform/gdi/gdi.h"

namespace fw {

class TStream;
class TCanvas;
class TBitmap;
class TGraphic;
class TPicture;

// ---------------------------------------------------------------------------------------------
// Small value types

/// A font style; combined in TFontStyles.
enum TFontStyle {
    fsBold,       ///< Bold.
    fsItalic,     ///< Italic.
    fsUnderline,  ///< Underlined.
    fsStrikeOut   ///< Struck out.
};

/// A set of font styles (bit i = style i).
class TFontStyles {
public:
    constexpr TFontStyles() = default;
    /// A set of the styles listed: TFontStyles{fsBold, fsItalic}.
    constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
        for (TFontStyle s : styles) bits_ |= Bit(s);
    }
    /// True when the set holds the style.
    constexpr bool Contains(TFontStyle s) const { return (bits_ & Bit(s)) != 0; }
    /// Adds a style; returns the set.
    constexpr TFontStyles& Include(TFontStyle s) {
        bits_ |= Bit(s);
        return *this;
    }
    /// Removes a style; returns the set.
    constexpr TFontStyles& Exclude(TFontStyle s) {
        bits_ &= static_cast<std::uint8_t>(~Bit(s));
        return *this;
    }
    /// True when no style is set.
    constexpr bool Empty() const { return bits_ == 0; }
    /// The set as a bit mask (bit i = style i), as published properties store it.
    constexpr int ToInt() const { return bits_; }
    /// The set of a bit mask.
    static constexpr TFontStyles FromInt(std::int64_t v) {
        TFontStyles r;
        r.bits_ = static_cast<std::uint8_t>(v & 0x0F);
        return r;
    }
    /// Union of two sets.
    friend constexpr TFontStyles operator+(TFontStyles a, TFontStyles b) {
        return FromInt(a.bits_ | b.bits_);
    }
    /// The styles of a that are not in b.
    friend constexpr TFontStyles operator-(TFontStyles a, TFontStyles b) {
        return FromInt(a.bits_ & ~b.bits_);
    }
    /// Intersection of two sets.
    friend constexpr TFontStyles operator*(TFontStyles a, TFontStyles b) {
        return FromInt(a.bits_ & b.bits_);
    }
    /// Equal when both hold the same styles.
    friend constexpr bool operator==(TFontStyles, TFontStyles) = default;

private:
    static constexpr std::uint8_t Bit(TFontStyle s) {
        return static_cast<std::uint8_t>(1u << static_cast<int>(s));
    }
    std::uint8_t bits_ = 0;
};

/// Whether a font's characters have one width (fixed) or not.
enum TFontPitch {
    fpDefault,   ///< The font's own pitch.
    fpVariable,  ///< Proportional characters.
    fpFixed      ///< Characters of one width.
};
/// A font's character set (DEFAULT_CHARSET, RUSSIAN_CHARSET, ...).
using TFontCharset = std::uint8_t;
/// How carefully a font is rendered (antialiasing, ClearType).
enum TFontQuality {
    fqDefault,         ///< The system's choice.
    fqDraft,           ///< Draft quality.
    fqProof,           ///< Proof quality.
    fqNonAntialiased,  ///< No antialiasing.
    fqAntialiased,     ///< Antialiased.
    fqClearType        ///< Subpixel (ClearType) rendering.
};

/// The line pattern of a pen; psClear draws nothing, psInsideFrame keeps wide lines inside shapes.
enum TPenStyle {
    psSolid,       ///< A solid line.
    psDash,        ///< Dashes.
    psDot,         ///< Dots.
    psDashDot,     ///< Dashes and dots.
    psDashDotDot,  ///< Dashes and pairs of dots.
    psClear,       ///< No line.
    psInsideFrame  ///< A solid line kept inside the shape's bounds.
};
/// How a pen's colour combines with the pixels under it (raster operations).
enum TPenMode {
    /// Always black.
    pmBlack,
    /// Always white.
    pmWhite,
    /// Unchanged.
    pmNop,
    /// The inverse of the screen colour.
    pmNot,
    /// The pen colour (the default).
    pmCopy,
    /// The inverse of the pen colour.
    pmNotCopy,
    /// The pen colour OR the inverse of the screen colour.
    pmMergePenNot,
    /// The pen colour AND the inverse of the screen colour.
    pmMaskPenNot,
    /// The inverse of the pen colour OR the screen colour.
    pmMergeNotPen,
    /// The inverse of the pen colour AND the screen colour.
    pmMaskNotPen,
    /// The pen colour OR the screen colour.
    pmMerge,
    /// The inverse of pmMerge.
    pmNotMerge,
    /// The pen colour AND the screen colour.
    pmMask,
    /// The inverse of pmMask.
    pmNotMask,
    /// The pen colour XOR the screen colour.
    pmXor,
    /// The inverse of pmXor.
    pmNotXor
};
/// The fill pattern of a brush; bsClear fills nothing.
enum TBrushStyle {
    /// A solid fill.
    bsSolid,
    /// No fill.
    bsClear,
    /// Horizontal hatching.
    bsHorizontal,
    /// Vertical hatching.
    bsVertical,
    /// Hatching from the top left down to the bottom right.
    bsFDiagonal,
    /// Hatching from the bottom left up to the top right.
    bsBDiagonal,
    /// Horizontal and vertical hatching.
    bsCross,
    /// Diagonal cross hatching.
    bsDiagCross
};

/// The bits per pixel of a bitmap's image.
enum TPixelFormat {
    pfDevice,  ///< The device's format (32 bits here, reported as a device bitmap).
    pf1bit,    ///< 1 bit, two palette colours.
    pf4bit,    ///< 4 bits, 16 palette colours.
    pf8bit,    ///< 8 bits, 256 palette colours.
    pf15bit,   ///< 15-bit colour (kept in 24 bits).
    pf16bit,   ///< 16-bit colour (kept in 24 bits).
    pf24bit,   ///< 24-bit colour.
    pf32bit,   ///< 32-bit colour with alpha.
    pfCustom   ///< Another format.
};
/// Whether a bitmap is device-independent (bmDIB) or reported as a device bitmap (bmDDB).
enum TBitmapHandleType {
    bmDIB,  ///< Device-independent.
    bmDDB   ///< Reported as a device bitmap.
};
/// Whether a bitmap's transparent colour is its bottom-left pixel (tmAuto) or TransparentColor (tmFixed).
enum TTransparentMode {
    tmAuto,  ///< The bottom-left pixel's colour is transparent.
    tmFixed  ///< TransparentColor is transparent.
};

/// A raster operation of CopyRect and Draw (cmSrcCopy, ...).
using TCopyMode = win::DWORD;
/// Raster operation: fill the destination with black.
constexpr TCopyMode cmBlackness = win::BLACKNESS;
/// Raster operation: invert the destination.
constexpr TCopyMode cmDstInvert = win::DSTINVERT;
/// Raster operation: AND the source with the brush.
constexpr TCopyMode cmMergeCopy = win::MERGECOPY;
/// Raster operation: OR the inverted source with the destination.
constexpr TCopyMode cmMergePaint = win::MERGEPAINT;
/// Raster operation: copy the inverted source.
constexpr TCopyMode cmNotSrcCopy = win::NOTSRCCOPY;
/// Raster operation: invert the OR of source and destination.
constexpr TCopyMode cmNotSrcErase = win::NOTSRCERASE;
/// Raster operation: copy the brush.
constexpr TCopyMode cmPatCopy = win::PATCOPY;
/// Raster operation: XOR the brush with the destination.
constexpr TCopyMode cmPatInvert = win::PATINVERT;
/// Raster operation: OR the brush, the inverted source and the destination.
constexpr TCopyMode cmPatPaint = win::PATPAINT;
/// Raster operation: AND the source with the destination.
constexpr TCopyMode cmSrcAnd = win::SRCAND;
/// Raster operation: copy the source (the default).
constexpr TCopyMode cmSrcCopy = win::SRCCOPY;
/// Raster operation: AND the source with the inverted destination.
constexpr TCopyMode cmSrcErase = win::SRCERASE;
/// Raster operation: XOR the source with the destination.
constexpr TCopyMode cmSrcInvert = win::SRCINVERT;
/// Raster operation: OR the source with the destination.
constexpr TCopyMode cmSrcPaint = win::SRCPAINT;
/// Raster operation: fill the destination with white.
constexpr TCopyMode cmWhiteness = win::WHITENESS;

/// Screen resolution the fonts are sized for (points to pixels).
constexpr int ScreenPixelsPerInch = 96;

/// A rectangle from its edges.
inline win::RECT Rect(int left, int top, int right, int bottom) {
    return win::RECT{left, top, right, bottom};
}
/// A rectangle from its top-left corner and size.
inline win::RECT Bounds(int left, int top, int width, int height) {
    return win::RECT{left, top, left + width, top + height};
}
/// A point.
inline win::POINT Point(int x, int y) {
    return win::POINT{x, y};
}

// ---------------------------------------------------------------------------------------------
/// A palette handle for a colour table. The drawing layer has no palette objects; a palette handle
/// here names a colour table kept by this module. Bitmaps hand out palette handles of their colour
/// tables.
win::HPALETTE CreatePaletteHandle(const std::vector<codec::PaletteEntry>& entries);
/// Entries of a palette handle; false for a handle that is not (or no longer) a palette.
bool GetPaletteHandleEntries(win::HPALETTE palette, std::vector<codec::PaletteEntry>& entries);
/// Frees a palette handle made by CreatePaletteHandle; false for an unknown handle.
bool DeletePaletteHandle(win::HPALETTE palette);
/// A new palette handle with the same entries; null for an unknown handle.
win::HPALETTE CopyPalette(win::HPALETTE palette);

// ---------------------------------------------------------------------------------------------
// TGraphicsObject: base of fonts, pens and brushes.

/// The base of fonts, pens and brushes: an object that reports its changes.
class TGraphicsObject : public TPersistent {
    FW_CLASS(TGraphicsObject, TPersistent)
public:
    /// Raised after any attribute changed (a canvas reselects the object, a control repaints).
    TNotifyEvent OnChange;
    /// The object that owns this one (a canvas, a control); informational.
    TObject* OwnerObject = nullptr;

protected:
    /// Raises OnChange.
    virtual void Changed();
};

/// A font: face name, size, style and colour, with a font handle made on demand.
class TFont : public TGraphicsObject {
    FW_CLASS(TFont, TGraphicsObject)
public:
    TFont();
    ~TFont() override;
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;

    void Assign(TPersistent* source) override;

    /// A font handle for the current attributes, created on demand and owned by the font.
    win::HFONT Handle();
    /// Takes over a font handle: the attributes are read from it (the font owns it afterwards).
    void SetHandle(win::HFONT font);

    /// The face name ("MS Sans Serif" by default).
    const std::string& Name() const { return name_; }
    /// Sets the face name.
    void SetName(const std::string& name);
    /// The size in points (derived from Height and PixelsPerInch).
    int Size() const;
    /// Sets the size in points.
    void SetSize(int points);
    /// The height in pixels: negative for the character height, positive for the cell height.
    int Height() const { return height_; }
    /// Sets the height in pixels (negative: character height).
    void SetHeight(int pixels);
    /// Bold, italic, underline and strike-out.
    TFontStyles Style() const { return style_; }
    /// Sets the styles.
    void SetStyle(TFontStyles style);
    /// The text colour.
    TColor Color() const { return color_; }
    /// Sets the text colour.
    void SetColor(TColor color);
    /// The character set.
    TFontCharset Charset() const { return charset_; }
    /// Sets the character set.
    void SetCharset(TFontCharset charset);
    /// Fixed or variable pitch.
    TFontPitch Pitch() const { return pitch_; }
    /// Sets the pitch.
    void SetPitch(TFontPitch pitch);
    /// The angle of the text's base line, in tenths of a degree.
    int Orientation() const { return orientation_; }
    /// Sets the angle of the base line, in tenths of a degree.
    void SetOrientation(int tenthsOfDegree);
    /// The rendering quality.
    TFontQuality Quality() const { return quality_; }
    /// Sets the rendering quality.
    void SetQuality(TFontQuality quality);
    /// The resolution Size converts with (96 by default).
    int PixelsPerInch() const { return pixelsPerInch_; }
    /// Sets the resolution Size converts with; 0 or less gives the screen's.
    void SetPixelsPerInch(int ppi) { pixelsPerInch_ = ppi > 0 ? ppi : ScreenPixelsPerInch; }

    /// The font description that Handle() creates from.
    win::LOGFONT LogFont() const;

    /// Publishes Charset, Color, Height, Name, Orientation, Pitch, Size, Style and Quality for form
    /// descriptions.
    static void Publish(TPublisher<TFont>& p);

private:
    void Modify();
    void FreeHandle();
    std::string name_ = "MS Sans Serif";
    int height_ = -11;  ///< 8 points at 96 pixels per inch
    TFontStyles style_;
    TColor color_ = clWindowText;
    TFontCharset charset_ = win::DEFAULT_CHARSET;
    TFontPitch pitch_ = fpDefault;
    int orientation_ = 0;
    TFontQuality quality_ = fqDefault;
    int pixelsPerInch_ = ScreenPixelsPerInch;
    win::HFONT handle_ = nullptr;
};

/// A pen: the colour, width, style and mode of lines and shape outlines.
class TPen : public TGraphicsObject {
    FW_CLASS(TPen, TGraphicsObject)
public:
    TPen() = default;
    ~TPen() override;
    TPen(const TPen&) = delete;
    TPen& operator=(const TPen&) = delete;

    void Assign(TPersistent* source) override;
    /// A pen handle for the current attributes, made on demand and owned by the pen.
    win::HPEN Handle();
    /// Takes over a pen handle: the attributes are read from it (the pen owns it afterwards).
    void SetHandle(win::HPEN pen);

    /// The line colour.
    TColor Color() const { return color_; }
    /// Sets the line colour.
    void SetColor(TColor c);
    /// The line width in pixels.
    int Width() const { return width_; }
    /// Sets the line width in pixels.
    void SetWidth(int w);
    /// The line pattern.
    TPenStyle Style() const { return style_; }
    /// Sets the line pattern.
    void SetStyle(TPenStyle s);
    /// How the pen's colour combines with the pixels drawn over.
    TPenMode Mode() const { return mode_; }
    /// Sets how the pen's colour combines with the pixels.
    void SetMode(TPenMode m);

    /// Publishes Color, Mode, Style and Width for form descriptions.
    static void Publish(TPublisher<TPen>& p);

private:
    void Modify();
    void FreeHandle();
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
    win::HPEN handle_ = nullptr;
};

/// A brush: the colour and pattern that fill shapes and backgrounds.
class TBrush : public TGraphicsObject {
    FW_CLASS(TBrush, TGraphicsObject)
public:
    TBrush() = default;
    ~TBrush() override;
    TBrush(const TBrush&) = delete;
    TBrush& operator=(const TBrush&) = delete;

    void Assign(TPersistent* source) override;
    /// A brush handle for the current attributes, made on demand and owned by the brush.
    win::HBRUSH Handle();
    /// Takes over a brush handle: the attributes are read from it (the brush owns it afterwards).
    void SetHandle(win::HBRUSH brush);

    /// The fill colour.
    TColor Color() const { return color_; }
    /// Sets the fill colour.
    void SetColor(TColor c);
    /// The fill pattern.
    TBrushStyle Style() const { return style_; }
    /// Sets the fill pattern.
    void SetStyle(TBrushStyle s);
    /// A pattern bitmap: the brush paints with the bitmap's pixels (borrowed, not owned; the brush
    /// copies the pattern when it makes its handle). Null for a colour brush.
    TBitmap* Bitmap() const { return bitmap_; }
    /// Sets a pattern bitmap (null: back to a colour brush).
    void SetBitmap(TBitmap* bitmap);

    /// Publishes Color and Style for form descriptions.
    static void Publish(TPublisher<TBrush>& p);

private:
    void Modify();
    void FreeHandle();
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
    TBitmap* bitmap_ = nullptr;
    win::HBRUSH handle_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// TCanvas: drawing on a device context with a pen, a brush and a font.

/// Drawing on a device context with a font, a pen and a brush: lines, shapes, text and images.
/// Controls and bitmaps give canvases a device context; every drawing operation raises OnChanging before and
/// OnChange after.
class TCanvas : public TPersistent {
    FW_CLASS(TCanvas, TPersistent)
public:
    TCanvas();
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    /// The device context with the canvas's font, pen and brush selected, created on demand by
    /// CreateHandle (a plain canvas has none of its own: it raises EInvalidOperation "Canvas does not
    /// allow drawing" without one).
    win::HDC Handle();
    /// The device context, or null when none is set (does not create one).
    win::HDC HandleAllocated() const { return handle_; }
    /// Draws on dc from now on (null: none); the canvas does not own it.
    void SetHandle(win::HDC dc);
    /// Takes the font, pen and brush out of the device context, so that the next drawing selects them
    /// again with their colours. Call it after restoring a saved state of the context (RestoreDC),
    /// which puts back what was selected before, under the canvas.
    void Refresh();

    /// The font of text output.
    TFont* Font() const { return font_.get(); }
    /// Copies the attributes of font.
    void SetFont(TFont* font) { font_->Assign(font); }
    /// The pen of lines and outlines.
    TPen* Pen() const { return pen_.get(); }
    /// Copies the attributes of pen.
    void SetPen(TPen* pen) { pen_->Assign(pen); }
    /// The brush of fills and text backgrounds.
    TBrush* Brush() const { return brush_.get(); }
    /// Copies the attributes of brush.
    void SetBrush(TBrush* brush) { brush_->Assign(brush); }
    /// The raster operation of CopyRect.
    TCopyMode CopyMode() const { return copyMode_; }
    /// Sets the raster operation of CopyRect.
    void SetCopyMode(TCopyMode mode) { copyMode_ = mode; }
    /// The current position of MoveTo and LineTo.
    win::POINT PenPos();
    /// Moves the current position.
    void SetPenPos(win::POINT p) { MoveTo(p.x, p.y); }
    /// Options of every text output (ExtTextOut options: win::ETO_OPAQUE, win::ETO_CLIPPED).
    int TextFlags() const { return textFlags_; }
    /// Sets the options of every text output.
    void SetTextFlags(int flags) { textFlags_ = flags; }
    /// The visible part of the device context (logical coordinates).
    win::RECT ClipRect();

    /// The colour of a pixel.
    TColor Pixel(int x, int y);
    /// Sets the colour of a pixel.
    void SetPixel(int x, int y, TColor color);

    /// Moves the current position without drawing.
    void MoveTo(int x, int y);
    /// Draws a line with the pen from the current position to (x, y), which becomes the position (the end
    /// pixel is not drawn).
    void LineTo(int x, int y);
    /// A rectangle outlined with the pen and filled with the brush (right and bottom excluded).
    void Rectangle(int x1, int y1, int x2, int y2);
    /// A rectangle outlined with the pen and filled with the brush.
    void Rectangle(const win::RECT& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
    /// Fills a rectangle with the brush (no outline).
    void FillRect(const win::RECT& r);
    /// Outlines a rectangle one pixel wide with the brush's colour.
    void FrameRect(const win::RECT& r);
    /// Draws a dotted focus rectangle by inverting pixels (a second call removes it).
    void DrawFocusRect(const win::RECT& r);
    /// An ellipse in the bounding rectangle, outlined with the pen and filled with the brush.
    void Ellipse(int x1, int y1, int x2, int y2);
    /// An ellipse in the bounding rectangle.
    void Ellipse(const win::RECT& r) { Ellipse(r.left, r.top, r.right, r.bottom); }
    /// A rectangle with corners rounded by ellipses of width x3 and height y3.
    void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    /// An arc of the ellipse in (x1, y1, x2, y2), counterclockwise from the ray to (x3, y3) to the ray to
    /// (x4, y4).
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    /// A pie slice of the ellipse, between the rays to (x3, y3) and (x4, y4), filled with the brush.
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    /// A chord of the ellipse: the arc closed by a straight line, filled with the brush.
    void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    /// A closed polygon outlined with the pen and filled with the brush.
    void Polygon(const std::vector<win::POINT>& points);
    /// Connected lines through the points, drawn with the pen.
    void Polyline(const std::vector<win::POINT>& points);

    /// Writes text with the font at (x, y) (the top-left of the text), and moves the pen position to the
    /// text's end.
    void TextOut(int x, int y, const std::string& text);
    /// Writes text at (x, y), clipped to r (r is filled with the brush first unless it is bsClear).
    void TextRect(const win::RECT& r, int x, int y, const std::string& text);
    /// The width and height text takes with the font.
    win::SIZE TextExtent(const std::string& text);
    /// The width text takes with the font.
    int TextWidth(const std::string& text);
    /// The height text takes with the font.
    int TextHeight(const std::string& text);

    /// Draws a graphic at its own size with its top-left at (x, y).
    void Draw(int x, int y, TGraphic* graphic);
    /// Draws a graphic stretched to fill r.
    void StretchDraw(const win::RECT& r, TGraphic* graphic);
    /// Copies source of canvas to dest of this canvas (stretching when the sizes differ) with CopyMode.
    void CopyRect(const win::RECT& dest, TCanvas* canvas, const win::RECT& source);

    /// Serialises drawing from several threads: Lock waits while another thread holds the canvas.
    void Lock();
    /// Releases a hold taken by Lock.
    void Unlock();
    /// Takes the canvas when no other thread holds it; false otherwise.
    bool TryLock();
    /// How many holds the calling code has open.
    int LockCount() const { return lockCount_; }

    /// Raised after each drawing operation.
    TNotifyEvent OnChange;
    /// Raised before each drawing operation.
    TNotifyEvent OnChanging;

    /// Makes sure the device context exists and has the canvas's objects selected.
    void RequireHandle();
    /// Around every drawing operation: OnChanging before, OnChange after.
    virtual void Changing();
    /// Raises OnChange.
    virtual void Changed();

protected:
    /// Gives the canvas a device context when Handle is asked for without one; the base does nothing.
    virtual void CreateHandle() {}
    /// Deselects the canvas's objects and forgets the device context (does not delete it).
    void DeselectHandles();

private:
    enum : unsigned { csHandleValid = 1, csFontValid = 2, csPenValid = 4, csBrushValid = 8 };
    void RequiredState(unsigned state);
    void CreateFont();
    void CreatePen();
    void CreateBrush();
    void ObjectChanged(TObject* sender);

    win::HDC handle_ = nullptr;
    unsigned state_ = 0;
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
    win::HGDIOBJ oldFont_ = nullptr;
    win::HGDIOBJ oldPen_ = nullptr;
    win::HGDIOBJ oldBrush_ = nullptr;
    win::POINT penPos_{};
    TCopyMode copyMode_ = cmSrcCopy;
    int textFlags_ = 0;
    std::recursive_mutex lock_;
    int lockCount_ = 0;
};

// ---------------------------------------------------------------------------------------------
// TGraphic: the common base of images.

/// The common base of images (bitmaps, icons, JPEG pictures): size, transparency, streams and files, and
/// drawing onto a canvas.
class TGraphic : public TPersistent {
    FW_CLASS(TGraphic, TPersistent)
public:
    TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;

    /// True when the graphic holds no image.
    virtual bool Empty() const = 0;
    /// The width in pixels.
    virtual int Width() const = 0;
    /// The height in pixels.
    virtual int Height() const = 0;
    /// Sets the width (not every graphic can resize: those raise or ignore it).
    virtual void SetWidth(int width) = 0;
    /// Sets the height (not every graphic can resize).
    virtual void SetHeight(int height) = 0;
    /// Sets width and height at once.
    virtual void SetSize(int width, int height) {
        SetWidth(width);
        SetHeight(height);
    }
    /// True when the graphic is drawn with a transparent colour or mask.
    virtual bool Transparent() const { return transparent_; }
    /// Sets whether the graphic is drawn transparently.
    virtual void SetTransparent(bool value);
    /// True when the image changed since the flag was cleared.
    bool Modified() const { return modified_; }
    /// Sets or clears the changed flag.
    void SetModified(bool value);
    /// The graphic's palette handle, or null.
    virtual win::HPALETTE Palette() { return nullptr; }
    /// Sets the graphic's palette (ignored by graphics without one).
    virtual void SetPalette(win::HPALETTE) {}

    /// Reads the graphic from its file format at the stream's position.
    virtual void LoadFromStream(TStream* stream) = 0;
    /// Writes the graphic in its file format at the stream's position.
    virtual void SaveToStream(TStream* stream) = 0;
    /// Reads a file through LoadFromStream; writes a file through SaveToStream, safely (a temporary
    /// file in the same folder, then renamed over the target).
    virtual void LoadFromFile(const std::string& fileName);
    /// Writes the graphic to a file, replacing it only once it is completely written.
    virtual void SaveToFile(const std::string& fileName);
    /// Reads the named resource of the program (a binary resource holding the file content;
    /// EResNotFound "Resource %s not found" when there is none).
    virtual void LoadFromResourceName(win::HINSTANCE instance, const std::string& name);

    /// The graphic's own data in a picture "Data" property (default: the stream format).
    virtual void ReadData(TStream* stream) { LoadFromStream(stream); }
    /// Writes the graphic's own data for a picture "Data" property.
    virtual void WriteData(TStream* stream) { SaveToStream(stream); }

    /// Raised after the image changed.
    TNotifyEvent OnChange;

    /// Draws into rect of the canvas (TCanvas::Draw and StretchDraw call it).
    virtual void Draw(TCanvas* canvas, const win::RECT& rect) = 0;

    /// True when both graphics are of one class and hold the same data (their written data is
    /// compared); a form description stores a graphic only where it differs from the ancestor's.
    virtual bool Equals(TGraphic* other);
    void DefineProperties(TFiler* filer) override;

protected:
    /// Sets Modified and raises OnChange.
    virtual void Changed(TObject* sender);

private:
    bool transparent_ = false;
    bool modified_ = false;
};

/// Creates graphics of one class by name; a picture file format or a class in a picture's Data.
/// Create may be null for a class found in the framework's class registry: its creator is used.
struct TGraphicClass {
    /// The graphic class.
    TClass Class = nullptr;
    /// Creates a new graphic of the class; may be null (see above).
    TGraphic* (*Create)() = nullptr;
    /// A new graphic of the class: Create, or the class registry's creator.
    TGraphic* New() const;
    /// True when a class is set.
    explicit operator bool() const { return Class != nullptr; }
    /// Equal when both name the same class.
    friend bool operator==(const TGraphicClass& a, const TGraphicClass& b) { return a.Class == b.Class; }
};
/// The graphic-class record of T.
template <class T>
TGraphicClass GraphicClassOf() {
    return TGraphicClass{T::StaticClass(), []() -> TGraphic* { return new T(); }};
}

// ---------------------------------------------------------------------------------------------
// TBitmap: an image in a DIB section of 1, 4, 8, 24 or 32 bits (pfDevice: 32 bits, reported as
// a device bitmap). Assign shares the image between bitmaps; the first one to change it (drawing
// on its canvas, ScanLine, Handle, a new size or format) gets its own copy first. pf15bit and
// pf16bit are kept in 24 bits.

class TBitmapCanvas;
struct TBitmapImage;

/// A bitmap image of 1, 4, 8, 24 or 32 bits per pixel with a canvas to draw on.
/// Assign shares the image between bitmaps; the first one to change it (drawing on its canvas, ScanLine,
/// Handle, a new size or format) gets its own copy first. pf15bit and pf16bit are kept in 24 bits; pfDevice
/// is 32 bits, reported as a device bitmap.
class TBitmap : public TGraphic {
    FW_CLASS(TBitmap, TGraphic)
public:
    TBitmap();
    ~TBitmap() override;

    void Assign(TPersistent* source) override;

    /// True when the bitmap has no pixels (width or height 0).
    bool Empty() const override;
    /// The width in pixels.
    int Width() const override;
    /// The height in pixels.
    int Height() const override;
    /// Sets the width; the pixels that remain are kept.
    void SetWidth(int width) override;
    /// Sets the height; the pixels that remain are kept.
    void SetHeight(int height) override;
    /// Sets both sizes at once (cheaper than two calls).
    void SetSize(int width, int height) override;

    /// The bits per pixel.
    TPixelFormat PixelFormat() const;
    /// Converts the image to another bit count.
    void SetPixelFormat(TPixelFormat format);
    /// Whether the bitmap is reported as device-independent or device bitmap.
    TBitmapHandleType HandleType() const;
    /// Sets whether the bitmap is reported as device-independent or device bitmap.
    void SetHandleType(TBitmapHandleType type);
    /// True for a 1-bit black-and-white image.
    bool Monochrome() const;
    /// Makes the image 1-bit black and white (true), or converts it back to colour (false).
    void SetMonochrome(bool value);

    /// The bitmap's drawing surface (owned by the bitmap).
    TCanvas* Canvas();
    /// True once the canvas exists.
    bool HandleAllocated() const;

    /// The bitmap handle (a DIB section); the bitmap owns it. Asking for it gives the bitmap its own
    /// copy of shared image data, as drawing through the handle may change it.
    win::HBITMAP Handle();
    /// The bitmap handle for reading the pixels only (a copy from it, never a drawing on it): shared
    /// image data stays shared, as whoever changes it takes a copy first. Made when needed.
    win::HBITMAP HandleToRead() const;
    /// Takes over a bitmap handle (the bitmap owns it afterwards).
    void SetHandle(win::HBITMAP bitmap);
    /// Gives up the handle: the caller owns it; the bitmap keeps its size and format, not its pixels.
    win::HBITMAP ReleaseHandle();
    /// A 1-bit mask of the transparent colour (white where the pixel has that colour), owned.
    win::HBITMAP MaskHandle();
    /// Takes over a mask handle (owned afterwards).
    void SetMaskHandle(win::HBITMAP mask);
    /// Gives up the mask handle to the caller.
    win::HBITMAP ReleaseMaskHandle();
    /// The palette handle of the colour table of an 8-bit or smaller image.
    win::HPALETTE Palette() override;
    /// Replaces the colour table of the image by the palette's entries.
    void SetPalette(win::HPALETTE palette) override;
    /// Gives up the palette handle to the caller.
    win::HPALETTE ReleasePalette();

    /// Address of row y (0 = top). Rows are Stride bytes apart; the pixel layout is the format's
    /// (1, 4, 8 bit indexes; 24-bit B, G, R; 32-bit B, G, R, A). The pixels count as changed
    /// (ChangeStamp).
    void* ScanLine(int row);
    /// The same row for reading only: the pixels do not count as changed.
    const void* ScanLineToRead(int row);
    /// A number that changes whenever the pixels may have changed (drawn on, rows asked for through
    /// ScanLine, a new image or size); never a number an earlier image had. 0 while empty. Rows are
    /// written right after they are asked for: a row kept and written after this call is not seen.
    std::uint64_t ChangeStamp();

    /// The colour drawn transparently: TransparentColor when tmFixed, else the bottom-left pixel.
    TColor TransparentColor();
    /// Sets the transparent colour (and makes the mode tmFixed; clDefault goes back to tmAuto).
    void SetTransparentColor(TColor color);
    /// Whether the transparent colour is taken from the image or set.
    TTransparentMode TransparentMode() const { return transparentMode_; }
    /// Sets whether the transparent colour is taken from the image or set.
    void SetTransparentMode(TTransparentMode mode);

    /// Turns the bitmap into a monochrome mask of the colour: white where a pixel has it, black elsewhere.
    void Mask(TColor transparentColor);
    /// Frees the drawing handle and keeps the image in memory; it comes back when needed.
    void Dormant();
    /// Frees the memory copy of the image kept besides the handle (for a shared image: this bitmap
    /// gets its own).
    void FreeImage();
    /// Makes the bitmap a device-independent one with its own image.
    void DIBNeeded();

    /// Reads a bitmap file (BMP) at the stream's position; EInvalidGraphic for other data.
    void LoadFromStream(TStream* stream) override;
    /// Writes a bitmap file (BMP).
    void SaveToStream(TStream* stream) override;
    /// A bitmap resource (a bitmap with or without its file header), else a binary resource.
    void LoadFromResourceName(win::HINSTANCE instance, const std::string& name) override;
    /// Loads the bitmap resource with a numeric id.
    void LoadFromResourceID(win::HINSTANCE instance, int id);

    /// The picture data: a 32-bit little-endian byte count followed by a bitmap file.
    void ReadData(TStream* stream) override;
    /// Writes the picture data: the byte count, then the bitmap file.
    void WriteData(TStream* stream) override;

    void Draw(TCanvas* canvas, const win::RECT& rect) override;

    /// The image as a device-independent image (a copy); an empty image for an empty bitmap.
    codec::DibImage ToDib() const;
    /// Replaces the image by a copy of the given one.
    void FromDib(const codec::DibImage& image);
    /// Replaces the image by a blank device-independent one of the size and bit count (with the
    /// palette for 8 bits or fewer; null: the default one), for its rows to be written in place.
    void NewDib(int width, int height, int bitCount, const std::vector<codec::PaletteEntry>* palette);

    /// Number of bitmaps sharing this bitmap's image (1 when it has its own).
    int ImageShareCount() const;

protected:
    /// Marks the image changed and raises OnChange.
    void Changed(TObject* sender) override;
    /// Before a change: this bitmap gets its own copy of a shared image.
    void Changing();
    /// Loads the image from the bytes of a bitmap file.
    void LoadFromBytes(std::span<const std::uint8_t> data);
    friend class TBitmapCanvas;

private:
    void AssignImage(const std::shared_ptr<TBitmapImage>& image);
    void NewImage(int width, int height, int bitCount, bool ddb,
                  const std::vector<codec::PaletteEntry>* palette, bool keepContent);
    void Unshare();
    void FreeContext();
    void HandleNeeded() const;
    void CanvasChanging(TObject*);
    void CanvasChanged(TObject*);

    std::shared_ptr<TBitmapImage> image_;
    std::unique_ptr<TBitmapCanvas> canvas_;
    TColor transparentColor_ = clDefault;
    TTransparentMode transparentMode_ = tmAuto;
};

/// The canvas of a bitmap: a memory device context with the bitmap selected.
class TBitmapCanvas : public TCanvas {
    FW_CLASS(TBitmapCanvas, TCanvas)
public:
    /// The canvas of bitmap, with its device context made on first use.
    explicit TBitmapCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}
    ~TBitmapCanvas() override;
    /// Deletes the device context (the bitmap is about to change its handle).
    void FreeContext();
    /// Frees the device context of any bitmap canvas that has this bitmap handle selected.
    static void DeselectBitmap(win::HBITMAP bitmap);

protected:
    /// Makes the memory device context and selects the bitmap into it.
    void CreateHandle() override;

private:
    TBitmap* bitmap_;
    win::HDC dc_ = nullptr;
    win::HGDIOBJ oldBitmap_ = nullptr;
    win::HBITMAP selected_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// TIcon

/// An icon: an image with a transparency mask, read from icon files.
class TIcon : public TGraphic {
    FW_CLASS(TIcon, TGraphic)
public:
    TIcon();
    ~TIcon() override;

    void Assign(TPersistent* source) override;
    /// True when no icon is loaded.
    bool Empty() const override;
    /// The width of the icon in pixels.
    int Width() const override;
    /// The height of the icon in pixels.
    int Height() const override;
    /// Icons cannot be resized: EInvalidGraphicOperation.
    void SetWidth(int width) override;
    /// Icons cannot be resized: EInvalidGraphicOperation.
    void SetHeight(int height) override;
    /// Icons are always drawn with their mask.
    bool Transparent() const override { return true; }

    /// The icon handle, made from the icon data on demand; owned by the icon.
    win::HICON Handle();
    /// Takes over an icon handle (owned afterwards).
    void SetHandle(win::HICON icon);
    /// Gives up the icon handle to the caller.
    win::HICON ReleaseHandle();

    /// Reads an icon file (ICO) at the stream's position, choosing the image nearest the wanted size.
    void LoadFromStream(TStream* stream) override;
    /// Writes the icon as an icon file.
    void SaveToStream(TStream* stream) override;
    void Draw(TCanvas* canvas, const win::RECT& rect) override;

    /// Size of the image chosen from an icon file with several images (default 32 x 32).
    void SetWantedSize(int width, int height);

private:
    struct Data;
    void Release();
    std::shared_ptr<Data> data_;
    int wantedWidth_ = 32;
    int wantedHeight_ = 32;
};

// ---------------------------------------------------------------------------------------------
// TPicture: holds one graphic of any registered class.

/// A holder of one graphic of any registered class, as TImage and form descriptions use it.
class TPicture : public TPersistent {
    FW_CLASS(TPicture, TPersistent)
public:
    TPicture();
    ~TPicture() override;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    void Assign(TPersistent* source) override;

    /// The graphic held, or null when the picture is empty.
    TGraphic* Graphic() const { return graphic_.get(); }
    /// Stores a copy of the graphic (of its class); null empties the picture.
    void SetGraphic(TGraphic* graphic);
    /// The graphic as a bitmap: a picture that holds another class is emptied and gets a bitmap.
    TBitmap* Bitmap();
    /// Stores a copy of bitmap.
    void SetBitmap(TBitmap* bitmap) { SetGraphic(bitmap); }
    /// The graphic as an icon: a picture that holds another class is emptied and gets an icon.
    TIcon* Icon();
    /// Stores a copy of icon.
    void SetIcon(TIcon* icon) { SetGraphic(icon); }
    /// The width of the graphic (0 when empty).
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    /// The height of the graphic (0 when empty).
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

    /// The graphic class is chosen by the file extension among the registered formats;
    /// EInvalidGraphic "Unknown picture file extension (.xxx)" otherwise.
    void LoadFromFile(const std::string& fileName);
    /// Writes the graphic to a file in its own format; nothing for an empty picture.
    void SaveToFile(const std::string& fileName);

    /// The Data property of form descriptions: the class name as a short string (length byte, then
    /// the name), then the graphic's own data. An empty picture writes nothing.
    void ReadData(TStream* stream);
    /// Writes the Data property (see ReadData).
    void WriteData(TStream* stream);

    /// Registers cls for files with extension (without the dot), described in file dialogs by
    /// description.
    static void RegisterFileFormat(const std::string& extension, const std::string& description,
                                   TGraphicClass cls);
    /// Registers T for files with extension (without the dot), described in file dialogs by description.
    template <class T>
    static void RegisterFileFormat(const std::string& extension, const std::string& description) {
        RegisterFileFormat(extension, description, GraphicClassOf<T>());
    }
    /// A class that pictures can hold and stream by name without a file extension.
    static void RegisterGraphicClass(TGraphicClass cls);
    /// Registers T as a class pictures can hold (see RegisterGraphicClass).
    template <class T>
    static void RegisterGraphicClass() {
        RegisterGraphicClass(GraphicClassOf<T>());
    }
    /// Removes a graphic class and its file formats from the registry.
    static void UnregisterGraphicClass(TClass cls);
    /// Removes T and its file formats from the registry.
    template <class T>
    static void UnregisterGraphicClass() {
        UnregisterGraphicClass(T::StaticClass());
    }
    /// The registered class for an extension (without the dot, any case); an empty record when none.
    static TGraphicClass FindGraphicClassByExtension(const std::string& extension);
    /// The registered class with this name; an empty record when none.
    static TGraphicClass FindGraphicClassByName(const std::string& className);
    /// "Description (*.ext)|*.ext" pairs of every registered file format.
    static std::string GraphicFilter();

    /// Raised after the graphic changed or was replaced.
    TNotifyEvent OnChange;

    void DefineProperties(TFiler* filer) override;

protected:
    /// Raises OnChange.
    virtual void Changed(TObject* sender);

private:
    void ForceType(TGraphicClass cls);
    void GraphicChanged(TObject* sender);
    std::unique_ptr<TGraphic> graphic_;
};

}  // namespace fw
