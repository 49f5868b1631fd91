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

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

/// A set of font styles (bit i = style i).
class TFontStyles {
public:
    constexpr TFontStyles() = default;
    constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
        for (TFontStyle s : styles) bits_ |= Bit(s);
    }
    constexpr bool Contains(TFontStyle s) const { return (bits_ & Bit(s)) != 0; }
    constexpr TFontStyles& Include(TFontStyle s) {
        bits_ |= Bit(s);
        return *this;
    }
    constexpr TFontStyles& Exclude(TFontStyle s) {
        bits_ &= static_cast<std::uint8_t>(~Bit(s));
        return *this;
    }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr int ToInt() const { return bits_; }
    static constexpr TFontStyles FromInt(std::int64_t v) {
        TFontStyles r;
        r.bits_ = static_cast<std::uint8_t>(v & 0x0F);
        return r;
    }
    friend constexpr TFontStyles operator+(TFontStyles a, TFontStyles b) {
        return FromInt(a.bits_ | b.bits_);
    }
    friend constexpr TFontStyles operator-(TFontStyles a, TFontStyles b) {
        return FromInt(a.bits_ & ~b.bits_);
    }
    friend constexpr TFontStyles operator*(TFontStyles a, TFontStyles b) {
        return FromInt(a.bits_ & b.bits_);
    }
    friend constexpr bool operator==(TFontStyles, TFontStyles) = default;

private:
    static constexpr std::uint8_t Bit(TFontStyle s) {
        return static_cast<std::uint8_t>(1u << static_cast<int>(s));
    }
    std::uint8_t bits_ = 0;
};

enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = std::uint8_t;
enum TFontQuality { fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType };

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};
enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TBitmapHandleType { bmDIB, bmDDB };
enum TTransparentMode { tmAuto, tmFixed };

using TCopyMode = win::DWORD;
constexpr TCopyMode cmBlackness = win::BLACKNESS;
constexpr TCopyMode cmDstInvert = win::DSTINVERT;
constexpr TCopyMode cmMergeCopy = win::MERGECOPY;
constexpr TCopyMode cmMergePaint = win::MERGEPAINT;
constexpr TCopyMode cmNotSrcCopy = win::NOTSRCCOPY;
constexpr TCopyMode cmNotSrcErase = win::NOTSRCERASE;
constexpr TCopyMode cmPatCopy = win::PATCOPY;
constexpr TCopyMode cmPatInvert = win::PATINVERT;
constexpr TCopyMode cmPatPaint = win::PATPAINT;
constexpr TCopyMode cmSrcAnd = win::SRCAND;
constexpr TCopyMode cmSrcCopy = win::SRCCOPY;
constexpr TCopyMode cmSrcErase = win::SRCERASE;
constexpr TCopyMode cmSrcInvert = win::SRCINVERT;
constexpr TCopyMode cmSrcPaint = win::SRCPAINT;
constexpr TCopyMode cmWhiteness = win::WHITENESS;

/// Screen resolution the fonts are sized for (points to pixels).
constexpr int ScreenPixelsPerInch = 96;

/// Rectangle helpers with the framework's names.
inline win::RECT Rect(int left, int top, int right, int bottom) {
    return win::RECT{left, top, right, bottom};
}
inline win::RECT Bounds(int left, int top, int width, int height) {
    return win::RECT{left, top, left + width, top + height};
}
inline win::POINT Point(int x, int y) {
    return win::POINT{x, y};
}

// ---------------------------------------------------------------------------------------------
/// Palettes. The drawing layer has no palette objects; a palette handle here names a colour table
/// kept by this module. Bitmaps hand out palette handles of their colour tables.
win::HPALETTE CreatePaletteHandle(const std::vector<codec::PaletteEntry>& entries);
/// Entries of a palette handle; false for a handle that is not (or no longer) a palette.
bool GetPaletteHandleEntries(win::HPALETTE palette, std::vector<codec::PaletteEntry>& entries);
bool DeletePaletteHandle(win::HPALETTE palette);
win::HPALETTE CopyPalette(win::HPALETTE palette);

// ---------------------------------------------------------------------------------------------
// TGraphicsObject: base of fonts, pens and brushes.

class TGraphicsObject : public TPersistent {
    FW_CLASS(TGraphicsObject, TPersistent)
public:
    TNotifyEvent OnChange;
    /// The object that owns this one (a canvas, a control); informational.
    TObject* OwnerObject = nullptr;

protected:
    virtual void Changed();
};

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

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name);
    int Size() const;
    void SetSize(int points);
    int Height() const { return height_; }
    void SetHeight(int pixels);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFontCharset Charset() const { return charset_; }
    void SetCharset(TFontCharset charset);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch pitch);
    int Orientation() const { return orientation_; }
    void SetOrientation(int tenthsOfDegree);
    TFontQuality Quality() const { return quality_; }
    void SetQuality(TFontQuality quality);
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int ppi) { pixelsPerInch_ = ppi > 0 ? ppi : ScreenPixelsPerInch; }

    /// The font description that Handle() creates from.
    win::LOGFONT LogFont() const;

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

class TPen : public TGraphicsObject {
    FW_CLASS(TPen, TGraphicsObject)
public:
    TPen() = default;
    ~TPen() override;
    TPen(const TPen&) = delete;
    TPen& operator=(const TPen&) = delete;

    void Assign(TPersistent* source) override;
    win::HPEN Handle();
    void SetHandle(win::HPEN pen);

    TColor Color() const { return color_; }
    void SetColor(TColor c);
    int Width() const { return width_; }
    void SetWidth(int w);
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle s);
    TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode m);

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

class TBrush : public TGraphicsObject {
    FW_CLASS(TBrush, TGraphicsObject)
public:
    TBrush() = default;
    ~TBrush() override;
    TBrush(const TBrush&) = delete;
    TBrush& operator=(const TBrush&) = delete;

    void Assign(TPersistent* source) override;
    win::HBRUSH Handle();
    void SetHandle(win::HBRUSH brush);

    TColor Color() const { return color_; }
    void SetColor(TColor c);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle s);
    /// A pattern bitmap: the brush paints with the bitmap's pixels (borrowed, not owned; the brush
    /// copies the pattern when it makes its handle). Null for a colour brush.
    TBitmap* Bitmap() const { return bitmap_; }
    void SetBitmap(TBitmap* bitmap);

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
    win::HDC HandleAllocated() const { return handle_; }
    void SetHandle(win::HDC dc);

    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* font) { font_->Assign(font); }
    TPen* Pen() const { return pen_.get(); }
    void SetPen(TPen* pen) { pen_->Assign(pen); }
    TBrush* Brush() const { return brush_.get(); }
    void SetBrush(TBrush* brush) { brush_->Assign(brush); }
    TCopyMode CopyMode() const { return copyMode_; }
    void SetCopyMode(TCopyMode mode) { copyMode_ = mode; }
    win::POINT PenPos();
    void SetPenPos(win::POINT p) { MoveTo(p.x, p.y); }
    /// Options of every text output (ExtTextOut options: win::ETO_OPAQUE, win::ETO_CLIPPED).
    int TextFlags() const { return textFlags_; }
    void SetTextFlags(int flags) { textFlags_ = flags; }
    /// The visible part of the device context (logical coordinates).
    win::RECT ClipRect();

    TColor Pixel(int x, int y);
    void SetPixel(int x, int y, TColor color);

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const win::RECT& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
    void FillRect(const win::RECT& r);
    void FrameRect(const win::RECT& r);
    void DrawFocusRect(const win::RECT& r);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const win::RECT& r) { Ellipse(r.left, r.top, r.right, r.bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Polygon(const std::vector<win::POINT>& points);
    void Polyline(const std::vector<win::POINT>& points);

    void TextOut(int x, int y, const std::string& text);
    void TextRect(const win::RECT& r, int x, int y, const std::string& text);
    win::SIZE TextExtent(const std::string& text);
    int TextWidth(const std::string& text);
    int TextHeight(const std::string& text);

    void Draw(int x, int y, TGraphic* graphic);
    void StretchDraw(const win::RECT& r, TGraphic* graphic);
    void CopyRect(const win::RECT& dest, TCanvas* canvas, const win::RECT& source);

    /// Serialises drawing from several threads: Lock waits while another thread holds the canvas.
    void Lock();
    void Unlock();
    bool TryLock();
    int LockCount() const { return lockCount_; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

    /// Makes sure the device context exists and has the canvas's objects selected.
    void RequireHandle();
    /// Around every drawing operation: OnChanging before, OnChange after.
    virtual void Changing();
    virtual void Changed();

protected:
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

class TGraphic : public TPersistent {
    FW_CLASS(TGraphic, TPersistent)
public:
    TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;

    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    virtual void SetSize(int width, int height) {
        SetWidth(width);
        SetHeight(height);
    }
    virtual bool Transparent() const { return transparent_; }
    virtual void SetTransparent(bool value);
    bool Modified() const { return modified_; }
    void SetModified(bool value);
    virtual win::HPALETTE Palette() { return nullptr; }
    virtual void SetPalette(win::HPALETTE) {}

    virtual void LoadFromStream(TStream* stream) = 0;
    virtual void SaveToStream(TStream* stream) = 0;
    /// Reads a file through LoadFromStream; writes a file through SaveToStream, safely (a temporary
    /// file in the same folder, then renamed over the target).
    virtual void LoadFromFile(const std::string& fileName);
    virtual void SaveToFile(const std::string& fileName);
    /// Reads the named resource of the program (a binary resource holding the file content;
    /// EResNotFound "Resource %s not found" when there is none).
    virtual void LoadFromResourceName(win::HINSTANCE instance, const std::string& name);

    /// The graphic's own data in a picture "Data" property (default: the stream format).
    virtual void ReadData(TStream* stream) { LoadFromStream(stream); }
    virtual void WriteData(TStream* stream) { SaveToStream(stream); }

    TNotifyEvent OnChange;

    /// Draws into rect of the canvas (TCanvas::Draw and StretchDraw call it).
    virtual void Draw(TCanvas* canvas, const win::RECT& rect) = 0;

    /// True when both graphics are of one class and hold the same data (their written data is
    /// compared); a form description stores a graphic only where it differs from the ancestor's.
    virtual bool Equals(TGraphic* other);
    void DefineProperties(TFiler* filer) override;

protected:
    virtual void Changed(TObject* sender);

private:
    bool transparent_ = false;
    bool modified_ = false;
};

/// Creates graphics of one class by name; a picture file format or a class in a picture's Data.
/// Create may be null for a class found in the framework's class registry: its creator is used.
struct TGraphicClass {
    TClass Class = nullptr;
    TGraphic* (*Create)() = nullptr;
    TGraphic* New() const;
    explicit operator bool() const { return Class != nullptr; }
    friend bool operator==(const TGraphicClass& a, const TGraphicClass& b) { return a.Class == b.Class; }
};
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

class TBitmap : public TGraphic {
    FW_CLASS(TBitmap, TGraphic)
public:
    TBitmap();
    ~TBitmap() override;

    void Assign(TPersistent* source) override;

    bool Empty() const override;
    int Width() const override;
    int Height() const override;
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void SetSize(int width, int height) override;

    TPixelFormat PixelFormat() const;
    void SetPixelFormat(TPixelFormat format);
    TBitmapHandleType HandleType() const;
    void SetHandleType(TBitmapHandleType type);
    bool Monochrome() const;
    void SetMonochrome(bool value);

    /// The bitmap's drawing surface (owned by the bitmap).
    TCanvas* Canvas();
    /// True once the canvas exists.
    bool HandleAllocated() const;

    /// The bitmap handle (a DIB section); the bitmap owns it. Asking for it gives the bitmap its own
    /// copy of shared image data, as drawing through the handle may change it.
    win::HBITMAP Handle();
    /// Takes over a bitmap handle (the bitmap owns it afterwards).
    void SetHandle(win::HBITMAP bitmap);
    /// Gives up the handle: the caller owns it; the bitmap keeps its size and format, not its pixels.
    win::HBITMAP ReleaseHandle();
    /// A 1-bit mask of the transparent colour (white where the pixel has that colour), owned.
    win::HBITMAP MaskHandle();
    void SetMaskHandle(win::HBITMAP mask);
    win::HBITMAP ReleaseMaskHandle();
    win::HPALETTE Palette() override;
    void SetPalette(win::HPALETTE palette) override;
    win::HPALETTE ReleasePalette();

    /// Address of row y (0 = top). Rows are Stride bytes apart; the pixel layout is the format's
    /// (1, 4, 8 bit indexes; 24-bit B, G, R; 32-bit B, G, R, A).
    void* ScanLine(int row);

    TColor TransparentColor();
    void SetTransparentColor(TColor color);
    TTransparentMode TransparentMode() const { return transparentMode_; }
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

    void LoadFromStream(TStream* stream) override;
    void SaveToStream(TStream* stream) override;
    /// A bitmap resource (a bitmap with or without its file header), else a binary resource.
    void LoadFromResourceName(win::HINSTANCE instance, const std::string& name) override;
    void LoadFromResourceID(win::HINSTANCE instance, int id);

    /// The picture data: a 32-bit little-endian byte count followed by a bitmap file.
    void ReadData(TStream* stream) override;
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
    void Changed(TObject* sender) override;
    /// Before a change: this bitmap gets its own copy of a shared image.
    void Changing();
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
    explicit TBitmapCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}
    ~TBitmapCanvas() override;
    /// Deletes the device context (the bitmap is about to change its handle).
    void FreeContext();
    /// Frees the device context of any bitmap canvas that has this bitmap handle selected.
    static void DeselectBitmap(win::HBITMAP bitmap);

protected:
    void CreateHandle() override;

private:
    TBitmap* bitmap_;
    win::HDC dc_ = nullptr;
    win::HGDIOBJ oldBitmap_ = nullptr;
    win::HBITMAP selected_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// TIcon

class TIcon : public TGraphic {
    FW_CLASS(TIcon, TGraphic)
public:
    TIcon();
    ~TIcon() override;

    void Assign(TPersistent* source) override;
    bool Empty() const override;
    int Width() const override;
    int Height() const override;
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    bool Transparent() const override { return true; }

    /// The icon handle, made from the icon data on demand; owned by the icon.
    win::HICON Handle();
    void SetHandle(win::HICON icon);
    win::HICON ReleaseHandle();

    void LoadFromStream(TStream* stream) override;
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

class TPicture : public TPersistent {
    FW_CLASS(TPicture, TPersistent)
public:
    TPicture();
    ~TPicture() override;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    void Assign(TPersistent* source) override;

    TGraphic* Graphic() const { return graphic_.get(); }
    /// Stores a copy of the graphic (of its class); null empties the picture.
    void SetGraphic(TGraphic* graphic);
    /// The graphic as a bitmap: a picture that holds another class is emptied and gets a bitmap.
    TBitmap* Bitmap();
    void SetBitmap(TBitmap* bitmap) { SetGraphic(bitmap); }
    TIcon* Icon();
    void SetIcon(TIcon* icon) { SetGraphic(icon); }
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

    /// The graphic class is chosen by the file extension among the registered formats;
    /// EInvalidGraphic "Unknown picture file extension (.xxx)" otherwise.
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName);

    /// The Data property of form descriptions: the class name as a short string (length byte, then
    /// the name), then the graphic's own data. An empty picture writes nothing.
    void ReadData(TStream* stream);
    void WriteData(TStream* stream);

    /// The graphic class registry.
    static void RegisterFileFormat(const std::string& extension, const std::string& description,
                                   TGraphicClass cls);
    template <class T>
    static void RegisterFileFormat(const std::string& extension, const std::string& description) {
        RegisterFileFormat(extension, description, GraphicClassOf<T>());
    }
    /// A class that pictures can hold and stream by name without a file extension.
    static void RegisterGraphicClass(TGraphicClass cls);
    template <class T>
    static void RegisterGraphicClass() {
        RegisterGraphicClass(GraphicClassOf<T>());
    }
    static void UnregisterGraphicClass(TClass cls);
    template <class T>
    static void UnregisterGraphicClass() {
        UnregisterGraphicClass(T::StaticClass());
    }
    /// Look-ups: by extension (without the dot, any case) and by class name (any case).
    static TGraphicClass FindGraphicClassByExtension(const std::string& extension);
    static TGraphicClass FindGraphicClassByName(const std::string& className);
    /// "Description (*.ext)|*.ext" pairs of every registered file format.
    static std::string GraphicFilter();

    TNotifyEvent OnChange;

    void DefineProperties(TFiler* filer) override;

protected:
    virtual void Changed(TObject* sender);

private:
    void ForceType(TGraphicClass cls);
    void GraphicChanged(TObject* sender);
    std::unique_ptr<TGraphic> graphic_;
};

}  // namespace fw
