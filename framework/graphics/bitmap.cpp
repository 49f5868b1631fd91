// TBitmap: a device-independent image in a DIB section, shared copy-on-write between bitmaps.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "framework/graphics/graphics.h"
#include "framework/graphics/graphics_internal.h"
#include "framework/graphics/stream_io.h"
#include "platform/sys/resources.h"

namespace fw {

using codec::DibImage;
using codec::PaletteEntry;

// The image data of one or more bitmaps. The DIB section holds the pixels; while the bitmap is
// dormant (or its handle was given away) `saved` holds them instead.
struct TBitmapImage {
    int width = 0;
    int height = 0;
    // One of 1, 4, 8, 24 or 32. Other depths are refused or mapped before they get here, so 16
    // bits per pixel becomes 24 through SetPixelFormat and 32 through SetHandle.
    int bitCount = 32;
    // A label that PixelFormat and HandleType report. The pixels live in a DIB section whether it
    // is set or not.
    bool ddb = true;
    // An image of more than 8 bits may carry a table too, kept so that a change back to an indexed
    // format finds its colours again.
    std::vector<PaletteEntry> palette;  // colour table of 1-, 4- and 8-bit images
    win::HBITMAP handle = nullptr;
    // Points into the memory of the section that `handle` owns, so it is null when `handle` is,
    // and dangles if the section is deleted behind its back.
    std::uint8_t* bits = nullptr;     // DIB section memory, rows bottom-up
    // Counts as content only when its size equals Bytes(). With any other size and no handle, the
    // image reads as zeros.
    std::vector<std::uint8_t> saved;  // rows bottom-up, when there is no handle
    // Cache filled by TBitmap::MaskHandle. It depends on the pixels and the transparent colour, so
    // a change to either must free it.
    win::HBITMAP mask = nullptr;
    win::HPALETTE paletteHandle = nullptr;
    // Rows were handed out for writing (or written by the image's own routines) since the handle's
    // change stamp was last asked for: the stamp is renewed then.
    bool rowsWritten = false;

    TBitmapImage() = default;
    // The image owns raw handles and deletes them in its destructor. A member-wise copy would
    // delete them twice, so TBitmap::Unshare copies field by field instead.
    TBitmapImage(const TBitmapImage&) = delete;
    TBitmapImage& operator=(const TBitmapImage&) = delete;
    // Runs when the last bitmap that shares the image lets go of it.
    ~TBitmapImage() {
        FreeHandle();
        FreeMask();
        FreePaletteHandle();
    }
    // DIB rows are padded to a multiple of four bytes: 10 pixels of 24 bits take 30 bytes, so the
    // stride is 32.
    std::size_t Stride() const { return DibImage::StrideFor(width, bitCount); }
    std::size_t Bytes() const { return Stride() * static_cast<std::size_t>(height); }
    bool Empty() const { return width <= 0 || height <= 0; }
    void FreeHandle();
    void FreeMask() {
        if (mask) win::DeleteObject(mask);
        mask = nullptr;
    }
    void FreePaletteHandle() {
        if (paletteHandle) DeletePaletteHandle(paletteHandle);
        paletteHandle = nullptr;
    }
    // Creates the DIB section (content from `saved`, or zero).
    void CreateHandle();
    // Turns a top-down row number into an address in the bottom-up memory: with a height of 3, row
    // 0 starts at bits + 2 * Stride(). It checks nothing, so `bits` must be set and y must lie in
    // 0..height-1.
    std::uint8_t* Row(int y) { return bits + static_cast<std::size_t>(height - 1 - y) * Stride(); }
};

namespace {

// Bitmap canvases that have a device context, so that a handle is selected in one of them at most.
// Bitmaps may be drawn on worker threads too: the list has its own lock.
// Both live for the whole run (never destroyed), as bitmaps may outlive static destruction.
std::mutex& LiveCanvasLock() {
    static auto* m = new std::mutex;
    return *m;
}
std::vector<TBitmapCanvas*>& LiveCanvases() {
    static auto* list = new std::vector<TBitmapCanvas*>;
    return *list;
}

[[noreturn]] void InvalidBitmap() {
    throw EInvalidGraphic("Bitmap image is not valid");
}

// There is no 15- or 16-bit storage: those formats are kept in 24 bits, and PixelFormat reports
// pf24bit afterwards. A format without a case here, such as pfCustom, throws.
int BitCountOf(TPixelFormat f) {
    switch (f) {
        case pf1bit:
            return 1;
        case pf4bit:
            return 4;
        case pf8bit:
            return 8;
        case pf15bit:
        case pf16bit:
        case pf24bit:
            return 24;
        case pf32bit:
        case pfDevice:
            return 32;
        default:
            throw EInvalidGraphic("Invalid pixel format");
    }
}

// The order matters: entry 0 must be black and entry 1 white. A table with the two swapped does
// not count as monochrome.
bool IsBlackWhite(const std::vector<PaletteEntry>& p) {
    return p.size() == 2 && p[0] == PaletteEntry{0, 0, 0, 0} && p[1] == PaletteEntry{255, 255, 255, 0};
}

}  // namespace

// Drops the section and its pixels without saving them; whoever still needs them copies them
// first, as Dormant does. The canvases let go before DeleteObject, because GDI does not delete a
// bitmap that is selected into a device context.
void TBitmapImage::FreeHandle() {
    if (handle) {
        TBitmapCanvas::DeselectBitmap(handle);
        win::DeleteObject(handle);
    }
    handle = nullptr;
    bits = nullptr;
}

// Does nothing when there is a handle already or the image has no area, so callers must still
// expect a null handle for an empty bitmap.
void TBitmapImage::CreateHandle() {
    if (handle || Empty()) return;
    // An indexed section needs its full table, 1 << bitCount entries: 16 for 4 bits, 256 for 8. A
    // shorter table is padded and a longer one cut.
    if (bitCount <= 8 && palette.size() != (std::size_t{1} << bitCount)) {
        std::vector<PaletteEntry> p = palette.empty() ? detail::DefaultPalette(bitCount) : palette;
        p.resize(std::size_t{1} << bitCount);
        palette = std::move(p);
    }
    const detail::BitmapInfo bi = detail::MakeBitmapInfo(width, height, bitCount, palette);
    void* mem = nullptr;
    // The section owns the memory returned in `mem`; deleting the handle frees it.
    handle = win::CreateDIBSection(nullptr, bi.Get(), win::DIB_RGB_COLORS, &mem, nullptr, 0);
    if (!handle || !mem) {
        handle = nullptr;
        throw EOutOfResources("Out of system resources");
    }
    bits = static_cast<std::uint8_t*>(mem);
    // A new DIB section's pixels are zero already.
    if (saved.size() == Bytes()) std::memcpy(bits, saved.data(), saved.size());
    // From here the section is the one holder of the pixels. A copy left in `saved` would go stale
    // at the first drawing.
    saved.clear();
    saved.shrink_to_fit();
}

// ---------------------------------------------------------------------------------------------
// TBitmapCanvas

TBitmapCanvas::~TBitmapCanvas() {
    FreeContext();
}

// Releases the device context but not the bitmap, which belongs to the image. Harmless to call
// without a context. The next request for the handle goes through CreateHandle again.
void TBitmapCanvas::FreeContext() {
    if (!dc_) return;
    SetHandle(nullptr);  // deselects the pen, brush and font and forgets the device context
    // The context's own first bitmap goes back in, so that ours is no longer selected when the
    // context is deleted and can be selected elsewhere.
    if (oldBitmap_) win::SelectObject(dc_, oldBitmap_);
    win::DeleteDC(dc_);
    dc_ = nullptr;
    oldBitmap_ = nullptr;
    selected_ = nullptr;
    // The lock covers just the list update. It is not recursive, so no caller may hold it while
    // calling FreeContext.
    std::lock_guard guard(LiveCanvasLock());
    auto& list = LiveCanvases();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TBitmapCanvas::DeselectBitmap(win::HBITMAP bitmap) {
    if (!bitmap) return;
    // The holders are collected under the lock and freed after it is released: FreeContext takes
    // the same lock, which would deadlock, and erases from the list being walked here.
    std::vector<TBitmapCanvas*> holders;
    {
        std::lock_guard guard(LiveCanvasLock());
        for (TBitmapCanvas* c : LiveCanvases())
            if (c->selected_ == bitmap) holders.push_back(c);
    }
    for (TBitmapCanvas* c : holders) c->FreeContext();
}

// Builds a memory device context with the bitmap's section selected in it. The section is made
// first if the image is dormant. An empty bitmap has no section and gets a context with nothing of
// ours selected.
void TBitmapCanvas::CreateHandle() {
    if (!bitmap_) return;
    FreeContext();
    bitmap_->HandleNeeded();
    win::HBITMAP h = bitmap_->image_->handle;
    // A handle is selected into one device context at a time: take it from another canvas.
    if (h) DeselectBitmap(h);
    dc_ = win::CreateCompatibleDC(nullptr);
    if (!dc_) throw EOutOfResources("Out of system resources");
    if (h) {
        // The bitmap the new context came with is remembered, because FreeContext has to select it
        // back.
        oldBitmap_ = win::SelectObject(dc_, h);
        selected_ = h;
    }
    {
        std::lock_guard guard(LiveCanvasLock());
        // Registered so that DeselectBitmap can find this canvas when another canvas or FreeHandle
        // needs the bitmap.
        LiveCanvases().push_back(this);
    }
    SetHandle(dc_);
}

// ---------------------------------------------------------------------------------------------
// TBitmap

TBitmap::TBitmap() : image_(std::make_shared<TBitmapImage>()) {}

// The canvas goes first, while the image whose handle it has selected still exists.
TBitmap::~TBitmap() {
    canvas_.reset();
}

void TBitmap::FreeContext() {
    if (canvas_) canvas_->FreeContext();
}

// Const because the visible content stays the same: the pixels just move from memory into a
// section. The image is shared, so the section appears for every bitmap that shares it.
void TBitmap::HandleNeeded() const {
    image_->CreateHandle();
}

int TBitmap::ImageShareCount() const {
    return static_cast<int>(image_.use_count());
}

bool TBitmap::Empty() const {
    return image_->Empty();
}
int TBitmap::Width() const {
    return image_->width;
}
int TBitmap::Height() const {
    return image_->height;
}

// The copy step of copy-on-write, to be called before each write to the pixels or the image's
// fields. A bitmap that is alone with its image keeps it. Otherwise it gets its own copy, and
// handles and row pointers fetched earlier still refer to the old, shared image.
void TBitmap::Unshare() {
    if (image_.use_count() <= 1) return;
    // The canvas has the shared section selected. Left so, later drawing would land in the other
    // bitmaps.
    FreeContext();
    const TBitmapImage& old = *image_;
    auto copy = std::make_shared<TBitmapImage>();
    copy->width = old.width;
    copy->height = old.height;
    copy->bitCount = old.bitCount;
    copy->ddb = old.ddb;
    copy->palette = old.palette;
    // The copy starts without a section: its pixels wait in `saved` until HandleNeeded. The mask
    // and palette handle are not copied, as both can be made again on demand.
    if (old.handle)
        copy->saved.assign(old.bits, old.bits + old.Bytes());
    else
        copy->saved = old.saved;
    image_ = std::move(copy);
}

void TBitmap::Changing() {
    Unshare();
}

// Called after the change. It marks the pixels as written for ChangeStamp and drops the mask made
// from the old pixels before listeners are told.
void TBitmap::Changed(TObject* sender) {
    // Rows written in place by the image's own routines.
    image_->rowsWritten = true;
    image_->FreeMask();
    TGraphic::Changed(sender);
}

// Runs before the canvas draws. Unshare may free the canvas's device context, so a drawing routine
// must fetch the canvas handle after this notification, not before.
void TBitmap::CanvasChanging(TObject*) {
    Unshare();
    HandleNeeded();
}
void TBitmap::CanvasChanged(TObject*) {
    Changed(this);
}

// Made on first use and owned by the bitmap. The two events tie drawing to copy-on-write: one
// takes a private copy before, the other reports the change after.
TCanvas* TBitmap::Canvas() {
    if (!canvas_) {
        canvas_ = std::make_unique<TBitmapCanvas>(this);
        canvas_->OnChanging = TNotifyEvent(this, &TBitmap::CanvasChanging);
        canvas_->OnChange = TNotifyEvent(this, &TBitmap::CanvasChanged);
    }
    return canvas_.get();
}

bool TBitmap::HandleAllocated() const {
    return image_->handle != nullptr;
}

// Puts a fresh image in place of the current one instead of altering it, so bitmaps sharing the
// old image are untouched. With `keepContent` the old pixels are converted and copied from the
// top-left corner. It sends no notification; callers follow it with Changed.
void TBitmap::NewImage(int width, int height, int bitCount, bool ddb,
                       const std::vector<PaletteEntry>* palette, bool keepContent) {
    // Negative sizes become zero, which gives an empty image. The limit is tested on a 64-bit
    // product, as two large int sides would overflow 32 bits.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (static_cast<std::int64_t>(width) * height > codec::kMaxPixels * 4)
        throw EOutOfResources("Out of system resources");
    DibImage old;
    // The old pixels are read out now, because `image_` is replaced below and may have been their
    // last owner.
    if (keepContent && !image_->Empty()) old = ToDib();
    FreeContext();
    auto img = std::make_shared<TBitmapImage>();
    img->width = width;
    img->height = height;
    img->bitCount = bitCount;
    img->ddb = ddb;
    if (bitCount <= 8) {
        // The colour table given, else the one the bitmap had for this depth (kept through a
        // change to more bits and back), else the default one.
        if (palette)
            img->palette = *palette;
        else if (!image_->palette.empty() && image_->palette.size() <= (std::size_t{1} << bitCount))
            img->palette = image_->palette;
        else
            img->palette = detail::DefaultPalette(bitCount);
        img->palette.resize(std::size_t{1} << bitCount);
    } else {
        // More than 8 bits need no table, but the old one is carried along for a later return to
        // an indexed depth.
        img->palette = image_->palette;
    }
    image_ = std::move(img);
    if (image_->Empty()) return;
    HandleNeeded();
    // A bitmap that already has a canvas fills new area with the canvas brush, as resizing does.
    if (keepContent && canvas_) {
        // The whole area is filled first and the old rows are copied over it afterwards, so the
        // brush remains visible in the added part.
        const win::RECT all{0, 0, width, height};
        if (old.width < width || old.height < height) {
            win::HDC dc = canvas_->Handle();
            win::FillRect(dc, &all, canvas_->Brush()->Handle());
        }
    }
    if (!old.bits.empty()) {
        DibImage conv =
            old.bitCount == bitCount ? std::move(old) : detail::ConvertDib(old, bitCount, &image_->palette);
        // Only the overlap of old and new is copied. Shrinking a 24-bit image from 100 to 40
        // pixels wide copies (40 * 24 + 7) / 8 = 120 bytes per row; the + 7 rounds 1- and 4-bit
        // rows up to a whole byte.
        const int rows = std::min(conv.height, height);
        const std::size_t rowBytes = std::min(
            conv.Stride(), (static_cast<std::size_t>(std::min(conv.width, width)) * bitCount + 7) / 8);
        for (int y = 0; y < rows; ++y) std::memcpy(image_->Row(y), conv.Row(y), rowBytes);
    }
}

// Changing both sides through SetSize builds one new image and notifies once; SetWidth followed by
// SetHeight can do both twice.
void TBitmap::SetWidth(int width) {
    SetSize(width, Height());
}
void TBitmap::SetHeight(int height) {
    SetSize(Width(), height);
}

void TBitmap::SetSize(int width, int height) {
    if (width == Width() && height == Height()) return;
    NewImage(width, height, image_->bitCount, image_->ddb, nullptr, true);
    Changed(this);
}

// The device kind is tested first, so a device bitmap reports pfDevice whatever its depth, even at
// 1 bit.
TPixelFormat TBitmap::PixelFormat() const {
    if (image_->ddb) return pfDevice;
    switch (image_->bitCount) {
        case 1:
            return pf1bit;
        case 4:
            return pf4bit;
        case 8:
            return pf8bit;
        case 24:
            return pf24bit;
        case 32:
            return pf32bit;
        default:
            return pfCustom;
    }
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    const int bc = BitCountOf(format);
    const bool ddb = format == pfDevice;
    // Both parts are compared because pf32bit and pfDevice have the same 32 bits and differ just
    // in the kind.
    if (bc == image_->bitCount && ddb == image_->ddb) return;
    NewImage(Width(), Height(), bc, ddb, nullptr, true);
    Changed(this);
}

TBitmapHandleType TBitmap::HandleType() const {
    return image_->ddb ? bmDDB : bmDIB;
}

void TBitmap::SetHandleType(TBitmapHandleType type) {
    if ((type == bmDDB) == image_->ddb) return;
    if (type == bmDIB) {
        Unshare();
        image_->ddb = false;  // the same pixels, now device-independent
    } else {
        // A device bitmap is given either 1 or 32 bits. A 24-bit DIB is therefore converted to 32
        // bits, while a 32-bit one just changes its label.
        const int bc = Monochrome() ? 1 : 32;
        if (bc == image_->bitCount) {
            Unshare();
            image_->ddb = true;
        } else {
            NewImage(Width(), Height(), bc, true, nullptr, true);
        }
    }
    Changed(this);
}

// One bit per pixel is not enough: a two-colour image with other colours is not monochrome.
bool TBitmap::Monochrome() const {
    return image_->bitCount == 1 && IsBlackWhite(image_->palette);
}

void TBitmap::SetMonochrome(bool value) {
    if (value == Monochrome()) return;
    if (value) {
        // Pixels of the background colour (white) become white, all others black.
        DibImage src = ToDib();
        const std::vector<PaletteEntry> bw = detail::DefaultPalette(1);
        FreeContext();
        // The content is not kept, since `src` already holds it. The new section starts as zeros,
        // which is all black, so the loop has to set the white pixels only.
        NewImage(Width(), Height(), 1, true, &bw, false);
        if (!src.bits.empty()) {
            for (int y = 0; y < src.height; ++y) {
                std::uint8_t* dst = image_->Row(y);
                for (int x = 0; x < src.width; ++x) {
                    // The mask removes the top byte, so that just red, green and blue are
                    // compared. The leftmost pixel is the highest bit: for x = 10 that is byte 1
                    // and 0x80 >> 2 = 0x20.
                    if ((detail::ReadPixel(src, src.Row(y), x) & 0xFFFFFF) == 0xFFFFFF)
                        dst[x / 8] = static_cast<std::uint8_t>(dst[x / 8] | (0x80 >> (x % 8)));
                }
            }
        }
    } else {
        // Back to 32 bits with the pixels as they are now. The colours lost on the way to
        // monochrome do not return.
        NewImage(Width(), Height(), 32, true, nullptr, true);
    }
    Changed(this);
}

// For callers that may draw through the handle: the bitmap is made the sole owner first. It stays
// the owner of the handle, and the result is null for an empty bitmap.
win::HBITMAP TBitmap::Handle() {
    Unshare();
    HandleNeeded();
    return image_->handle;
}

// Does not unshare, so the handle must not be drawn into: the change would show in every bitmap
// that shares the image.
win::HBITMAP TBitmap::HandleToRead() const {
    HandleNeeded();
    return image_->handle;
}

// Takes ownership of the given handle, either keeping it or copying its pixels and deleting it.
// Null leaves an empty bitmap of the same depth and kind.
void TBitmap::SetHandle(win::HBITMAP bitmap) {
    if (bitmap && bitmap == image_->handle) return;
    FreeContext();
    auto img = std::make_shared<TBitmapImage>();
    if (bitmap) {
        // For a DIB section GetObject fills the whole structure, for other bitmaps just the
        // leading BITMAP part. The returned size tells the two apart below.
        win::DIBSECTION ds{};
        const int got = win::GetObject(bitmap, sizeof ds, &ds);
        if (got <= 0) throw EInvalidGraphic("Bitmap image is not valid");
        img->width = ds.dsBm.bmWidth;
        img->height = ds.dsBm.bmHeight < 0 ? -ds.dsBm.bmHeight : ds.dsBm.bmHeight;
        const int bpp = ds.dsBm.bmBitsPixel;
        // Depths the image cannot store, such as 16, are read out as 32 bits.
        img->bitCount = (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24) ? bpp : 32;
        const bool isDib = got >= static_cast<int>(sizeof(win::DIBSECTION)) && ds.dsBm.bmBits != nullptr;
        img->ddb = !isDib;
        // The pixels are read out through the drawing layer and the handle is then owned here.
        detail::BitmapInfo bi = detail::MakeBitmapInfo(img->width, img->height, img->bitCount, {});
        img->saved.assign(img->Bytes(), 0);
        win::HDC dc = win::CreateCompatibleDC(nullptr);
        // GetDIBits converts to the depth set in `bi` and, for indexed depths, also fills in its
        // colour table, which the palette is taken from below.
        if (!img->Empty())
            win::GetDIBits(dc, bitmap, 0, static_cast<win::UINT>(img->height), img->saved.data(), bi.Get(),
                           win::DIB_RGB_COLORS);
        win::DeleteDC(dc);
        if (img->bitCount <= 8) {
            const std::size_t n = std::size_t{1} << img->bitCount;
            img->palette.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                img->palette[i] =
                    PaletteEntry{bi.colors[i].rgbBlue, bi.colors[i].rgbGreen, bi.colors[i].rgbRed, 0};
        }
        // Row() assumes bottom-up rows of exactly Stride() bytes, so the handle is adopted only if
        // both hold. A 16-bit section 100 pixels wide has rows of 200 bytes against a stride of
        // 400 at 32 bits, and so is copied instead.
        if (isDib && ds.dsBmih.biHeight > 0 &&
            static_cast<std::size_t>(ds.dsBm.bmWidthBytes) == img->Stride()) {
            // A bottom-up DIB section is used as it is.
            img->handle = bitmap;
            img->bits = static_cast<std::uint8_t*>(ds.dsBm.bmBits);
            img->saved.clear();
        } else {
            // `saved` holds the pixels now, and the caller gave the handle away, so it is deleted
            // here.
            win::DeleteObject(bitmap);
        }
    } else {
        img->bitCount = image_->bitCount;
        img->ddb = image_->ddb;
    }
    // Replaced last, so a handle that GetObject refuses leaves the bitmap with its old image.
    image_ = std::move(img);
    Changed(this);
}

// The caller becomes the owner of the handle and must delete it. Unsharing first keeps other
// bitmaps from losing their pixels with it.
win::HBITMAP TBitmap::ReleaseHandle() {
    Unshare();
    HandleNeeded();
    // Must come before the handle is forgotten: the caller should get a bitmap that is not
    // selected in our context.
    FreeContext();
    win::HBITMAP h = image_->handle;
    image_->handle = nullptr;
    image_->bits = nullptr;
    image_->saved.clear();
    return h;
}

// Returns a 1-bit bitmap with ones where the pixel has the transparent colour and zeros elsewhere.
// It is built once and cached in the image, which owns it; ReleaseMaskHandle is the way to take it
// over.
win::HBITMAP TBitmap::MaskHandle() {
    if (Empty()) return nullptr;
    if (image_->mask) return image_->mask;
    const TColor key = ColorToRGB(TransparentColor()) & 0xFFFFFF;
    DibImage src = ToDib();
    const std::vector<PaletteEntry> bw = detail::DefaultPalette(1);
    const detail::BitmapInfo bi = detail::MakeBitmapInfo(src.width, src.height, 1, bw);
    void* mem = nullptr;
    win::HBITMAP mask = win::CreateDIBSection(nullptr, bi.Get(), win::DIB_RGB_COLORS, &mem, nullptr, 0);
    if (!mask || !mem) throw EOutOfResources("Out of system resources");
    const std::size_t stride = DibImage::StrideFor(src.width, 1);
    auto* out = static_cast<std::uint8_t*>(mem);
    std::memset(out, 0, stride * static_cast<std::size_t>(src.height));
    for (int y = 0; y < src.height; ++y) {
        // Written by hand bottom-up, as Row() does for the image's own section.
        std::uint8_t* row = out + static_cast<std::size_t>(src.height - 1 - y) * stride;
        // The key colour is compared as an RGB value (COLORREF order: 0x00BBGGRR).
        for (int x = 0; x < src.width; ++x) {
            const std::uint32_t c = detail::ReadPixel(src, src.Row(y), x);
            // ReadPixel has red in bits 16 to 23, a COLORREF has it in bits 0 to 7. The two ends
            // are swapped: 0xFF8000 becomes 0x0080FF.
            const TColor ref = ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16);
            if (ref == key) row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
        }
    }
    image_->mask = mask;
    return mask;
}

void TBitmap::SetMaskHandle(win::HBITMAP mask) {
    // Without this test, setting the current mask again would delete it and then store the dead
    // handle.
    if (mask == image_->mask) return;
    Unshare();
    image_->FreeMask();
    image_->mask = mask;
}

// Builds the mask if there is none. The caller then owns it, and the next MaskHandle call makes a
// new one.
win::HBITMAP TBitmap::ReleaseMaskHandle() {
    win::HBITMAP m = MaskHandle();
    image_->mask = nullptr;
    return m;
}

// Null above 8 bits. Otherwise the handle is made from the colour table on first use and stays
// owned by the image.
win::HPALETTE TBitmap::Palette() {
    if (image_->bitCount > 8) return nullptr;
    if (!image_->paletteHandle) {
        std::vector<PaletteEntry> p =
            image_->palette.empty() ? detail::DefaultPalette(image_->bitCount) : image_->palette;
        image_->paletteHandle = CreatePaletteHandle(p);
    }
    return image_->paletteHandle;
}

void TBitmap::SetPalette(win::HPALETTE palette) {
    std::vector<PaletteEntry> entries;
    // A null or unreadable palette is ignored, and in that case its ownership stays with the
    // caller.
    if (!palette || !GetPaletteHandleEntries(palette, entries)) return;
    Unshare();
    // The section is selected into a temporary context below, and it can be in just one at a time.
    FreeContext();
    image_->FreePaletteHandle();
    image_->paletteHandle = palette;  // the bitmap owns the palette now
    // A bitmap of more bits keeps the entries for a later change to an indexed format.
    image_->palette = entries;
    if (image_->bitCount <= 8) {
        entries.resize(std::size_t{1} << image_->bitCount);
        image_->palette = entries;
        if (image_->handle) {
            // The colour table of a section can be set only through a context that has it
            // selected. Without a section this is not needed, since CreateHandle builds the next
            // one from `palette`.
            win::HDC dc = win::CreateCompatibleDC(nullptr);
            win::HGDIOBJ old = win::SelectObject(dc, image_->handle);
            std::vector<win::RGBQUAD> q(entries.size());
            for (std::size_t i = 0; i < entries.size(); ++i)
                q[i] = win::RGBQUAD{entries[i].blue, entries[i].green, entries[i].red, 0};
            win::SetDIBColorTable(dc, 0, static_cast<win::UINT>(q.size()), q.data());
            win::SelectObject(dc, old);
            win::DeleteDC(dc);
        }
    }
    Changed(this);
}

win::HPALETTE TBitmap::ReleasePalette() {
    win::HPALETTE p = Palette();
    image_->paletteHandle = nullptr;
    return p;
}

// Row 0 is the top one. The pointer lasts until the image is replaced, copied or made dormant.
// Writing through it notifies nobody and leaves a cached mask as it is, so call Changed when done.
// Fetch the row again after a ChangeStamp call, since the written mark is set here and not by the
// write.
void* TBitmap::ScanLine(int row) {
    Unshare();
    if (row < 0 || row >= Height()) throw EInvalidGraphicOperation("Scan line index out of range");
    HandleNeeded();
    image_->rowsWritten = true;
    return image_->Row(row);
}

// Neither copies a shared image nor marks rows as written, so reading leaves the change stamp
// alone.
const void* TBitmap::ScanLineToRead(int row) {
    if (row < 0 || row >= Height()) throw EInvalidGraphicOperation("Scan line index out of range");
    HandleNeeded();
    return image_->Row(row);
}

// Lets a caller detect changed pixels by comparing stamps; an empty bitmap gives 0. However many
// rows were handed out since the last call, the handle is marked once. Bitmaps sharing the image
// share the stamp.
std::uint64_t TBitmap::ChangeStamp() {
    if (Empty()) return 0;
    HandleNeeded();
    if (image_->rowsWritten) win::MarkBitmapChanged(image_->handle);
    image_->rowsWritten = false;
    return win::GetBitmapChangeStamp(image_->handle);
}

TColor TBitmap::TransparentColor() {
    // A fixed mode with clDefault still falls through to the pixel. SetTransparentMode relies on
    // this.
    if (transparentMode_ == tmFixed && transparentColor_ != clDefault) return transparentColor_;
    if (Empty()) return clDefault;
    if (Monochrome()) return clWhite;
    // The bottom-left pixel, read in place.
    const TBitmapImage& img = *image_;
    // Read from whichever place holds the pixels, without creating a section, so a dormant image
    // stays dormant.
    const std::uint8_t* mem =
        img.handle ? img.bits : (img.saved.size() == img.Bytes() ? img.saved.data() : nullptr);
    if (!mem) return clBlack;  // no pixels yet: the bitmap is black
    DibImage view;             // only the format and palette, to interpret the row
    view.width = img.width;
    view.bitCount = img.bitCount;
    view.palette = img.bitCount <= 8 ? img.palette : std::vector<PaletteEntry>{};
    const std::uint32_t c = detail::ReadPixel(view, mem, 0);  // rows are bottom-up: the first row in memory
    return ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16);
}

void TBitmap::SetTransparentColor(TColor color) {
    // clDefault stands for automatic mode, and any other colour for fixed mode. Nothing happens if
    // both the colour and the mode it implies are set already.
    if (color == transparentColor_ && transparentMode_ == (color == clDefault ? tmAuto : tmFixed)) return;
    transparentColor_ = color;
    transparentMode_ = color == clDefault ? tmAuto : tmFixed;
    image_->FreeMask();
    Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode mode) {
    if (mode == transparentMode_) return;
    // The mode is set before TransparentColor is asked. Coming from automatic mode the colour is
    // clDefault, so the call finds the current colour in the pixels, and that one stays fixed when
    // they change later.
    transparentMode_ = mode;
    if (mode == tmAuto)
        transparentColor_ = clDefault;
    else
        transparentColor_ = TransparentColor();
    image_->FreeMask();
    Changed(this);
}

// Turns the bitmap itself into its mask: pixels of the given colour become white, all others
// black. MaskHandle, in contrast, leaves the pixels alone.
void TBitmap::Mask(TColor transparentColor) {
    if (Empty()) return;
    const TColor key = ColorToRGB(transparentColor) & 0xFFFFFF;
    // Taken before NewImage, which discards the pixels.
    DibImage src = ToDib();
    const std::vector<PaletteEntry> bw = detail::DefaultPalette(1);
    NewImage(src.width, src.height, 1, true, &bw, false);
    for (int y = 0; y < src.height; ++y) {
        std::uint8_t* dst = image_->Row(y);
        for (int x = 0; x < src.width; ++x) {
            const std::uint32_t c = detail::ReadPixel(src, src.Row(y), x);
            const TColor ref = ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16);
            if (ref == key) dst[x / 8] = static_cast<std::uint8_t>(dst[x / 8] | (0x80 >> (x % 8)));
        }
    }
    Changed(this);
}

// Gives up the section and keeps the pixels in ordinary memory. The next HandleNeeded brings them
// back under a new handle, so handles and row pointers from before are void.
void TBitmap::Dormant() {
    if (!image_->handle) return;
    FreeContext();
    // Every bitmap sharing the image keeps it: the pixels move into memory for all of them.
    TBitmapImage& img = *image_;
    // Copied first, because FreeHandle ends the memory `bits` points to. It also frees the
    // contexts of other bitmaps' canvases that have this handle selected.
    img.saved.assign(img.bits, img.bits + img.Bytes());
    img.FreeHandle();
    img.FreeMask();
}

void TBitmap::FreeImage() {
    Unshare();
    // The memory copy is dropped only when a section holds the pixels. In a dormant image it is
    // the sole copy and stays.
    if (image_->handle) {
        image_->saved.clear();
        image_->saved.shrink_to_fit();
    }
}

void TBitmap::DIBNeeded() {
    Unshare();
    HandleNeeded();
}

// Returns an independent copy and works for dormant images without creating a section. An empty
// bitmap gives an empty result, and an image without pixels yet gives zeros.
DibImage TBitmap::ToDib() const {
    DibImage d;
    const TBitmapImage& img = *image_;
    if (img.Empty()) return d;
    d.width = img.width;
    d.height = img.height;
    d.bitCount = img.bitCount;
    d.palette = img.palette;
    if (d.bitCount <= 8) {
        // An indexed result carries a full colour table, so any index a pixel can hold finds an
        // entry.
        if (d.palette.empty()) d.palette = detail::DefaultPalette(d.bitCount);
        d.palette.resize(std::size_t{1} << d.bitCount);
    }
    const std::size_t stride = img.Stride();
    d.bits.assign(stride * static_cast<std::size_t>(img.height), 0);
    const std::uint8_t* src =
        img.handle ? img.bits : (img.saved.size() == img.Bytes() ? img.saved.data() : nullptr);
    if (src) {
        for (int y = 0; y < img.height; ++y)
            std::memcpy(d.Row(y), src + static_cast<std::size_t>(img.height - 1 - y) * stride, stride);
    }
    return d;
}

// The result is a DIB of the image's own depth, whatever the bitmap was before. Unlisted depths
// are refused before anything is changed.
void TBitmap::FromDib(const DibImage& image) {
    const int bc = image.bitCount;
    if (bc != 1 && bc != 4 && bc != 8 && bc != 24 && bc != 32) throw EInvalidGraphic("Invalid pixel format");
    std::vector<PaletteEntry> pal = image.palette;
    NewImage(image.width, image.height, bc, false, bc <= 8 ? &pal : nullptr, false);
    if (!image_->Empty()) {
        const std::size_t n = std::min(image.Stride(), image_->Stride());
        for (int y = 0; y < image.height; ++y) std::memcpy(image_->Row(y), image.Row(y), n);
    }
    Changed(this);
}

// Makes a zero-filled DIB, discarding the old content. A palette is used for 8 bits or fewer and
// ignored above that.
void TBitmap::NewDib(int width, int height, int bitCount, const std::vector<PaletteEntry>* palette) {
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        throw EInvalidGraphic("Invalid pixel format");
    NewImage(width, height, bitCount, false, bitCount <= 8 ? palette : nullptr, false);
    Changed(this);
}

void TBitmap::AssignImage(const std::shared_ptr<TBitmapImage>& image) {
    if (image == image_) return;
    // The canvas still has the old image's handle selected, so its context goes before the image
    // does.
    FreeContext();
    image_ = image;
}

void TBitmap::Assign(TPersistent* source) {
    if (source == nullptr) {
        // Assigning null empties the bitmap but keeps its depth and kind.
        FreeContext();
        auto img = std::make_shared<TBitmapImage>();
        img->bitCount = image_->bitCount;
        img->ddb = image_->ddb;
        image_ = std::move(img);
        Changed(this);
        return;
    }
    if (auto* other = dynamic_cast<TBitmap*>(source)) {
        if (other == this) return;
        // The image is shared; whoever changes it first gets a copy.
        other->FreeContext();
        AssignImage(other->image_);
        // The transparency settings belong to the bitmap and not to the shared image, so they are
        // copied separately.
        transparentColor_ = other->transparentColor_;
        transparentMode_ = other->transparentMode_;
        SetTransparent(other->Transparent());
        Changed(this);
        return;
    }
    if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
        // A graphic that knows how to become a bitmap does so (AssignTo); any other graphic is
        // drawn onto a bitmap of its size.
        try {
            // EConvertError means that the source cannot convert itself, and leads to the drawing
            // below. Other exceptions pass through to the caller.
            TGraphic::Assign(source);
            return;
        } catch (const EConvertError&) {
        }
        FreeContext();
        NewImage(graphic->Width(), graphic->Height(), 32, true, nullptr, false);
        if (!Empty()) {
            TCanvas* c = Canvas();
            // The ground is painted white first, so parts the graphic leaves unpainted come out
            // white and not black.
            c->Brush()->SetColor(clWhite);
            c->FillRect(win::RECT{0, 0, Width(), Height()});
            c->Draw(0, 0, graphic);
        }
        Changed(this);
        return;
    }
    TGraphic::Assign(source);
}

// Expects a whole file, with its file header. Decoding finishes before FromDib, so bad data leaves
// the bitmap as it was.
void TBitmap::LoadFromBytes(std::span<const std::uint8_t> data) {
    DibImage img;
    try {
        img = codec::DecodeBmp(data, true);
    } catch (const codec::DecodeError&) {
        InvalidBitmap();
    }
    FromDib(img);
}

void TBitmap::LoadFromStream(TStream* stream) {
    // A bitmap file says its own size; a stream may hold more after it.
    std::uint8_t head[14];
    const std::int64_t avail = gfxio::Remaining(stream);
    if (avail < 14) InvalidBitmap();
    gfxio::ReadExact(stream, head, 14);
    if (head[0] != 'B' || head[1] != 'M') InvalidBitmap();
    std::int64_t size =
        static_cast<std::int64_t>(codec::BmpFileSize(std::span<const std::uint8_t>(head, 14)));
    // 14 bytes of file header plus 12 of the smallest info header is the least a bitmap can have.
    // A size field of 0 with 500 bytes left therefore means 500.
    if (size < 14 + 12 || size > avail) size = avail;  // untrusted: never past the stream
    if (auto* memory = dynamic_cast<TCustomMemoryStream*>(stream)) {
        // The bytes are in memory already: decode them where they are.
        const std::int64_t start = memory->Position() - 14;
        // The stream ends up just after the bitmap, as it does when read normally. With the
        // position at 114 after the header, start is 100, and a size of 1000 moves it to 1100.
        memory->SetPosition(start + size);
        LoadFromBytes(std::span<const std::uint8_t>(
            static_cast<const std::uint8_t*>(memory->Memory()) + start, static_cast<std::size_t>(size)));
        return;
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    // The header was consumed from the stream already, so it is put back in front of the rest for
    // the decoder.
    std::memcpy(data.data(), head, 14);
    gfxio::ReadExact(stream, data.data() + 14, static_cast<std::size_t>(size - 14));
    LoadFromBytes(data);
}

void TBitmap::SaveToStream(TStream* stream) {
    // An empty bitmap writes nothing at all, unlike WriteData, which then writes a zero length.
    if (Empty()) return;
    const std::vector<std::uint8_t> data = codec::EncodeBmp(ToDib());
    gfxio::WriteBytes(stream, data.data(), data.size());
}

// Reads what WriteData wrote: a 4-byte length, lowest byte first, then that many bytes of bitmap
// file. The bytes 46 01 00 00 (hex) mean 0x146 = 326.
void TBitmap::ReadData(TStream* stream) {
    std::uint8_t len[4];
    gfxio::ReadExact(stream, len, 4);
    const std::uint32_t size =
        static_cast<std::uint32_t>(len[0]) | (static_cast<std::uint32_t>(len[1]) << 8) |
        (static_cast<std::uint32_t>(len[2]) << 16) | (static_cast<std::uint32_t>(len[3]) << 24);
    if (size == 0) {
        Assign(nullptr);
        return;
    }
    // Tested before the buffer is allocated, so a damaged length cannot ask for gigabytes.
    if (static_cast<std::int64_t>(size) > gfxio::Remaining(stream)) InvalidBitmap();
    std::vector<std::uint8_t> data(size);
    gfxio::ReadExact(stream, data.data(), size);
    LoadFromBytes(data);
}

void TBitmap::WriteData(TStream* stream) {
    std::vector<std::uint8_t> data;
    if (!Empty()) data = codec::EncodeBmp(ToDib());
    const auto size = static_cast<std::uint32_t>(data.size());
    const std::uint8_t len[4] = {static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                                 static_cast<std::uint8_t>(size >> 16),
                                 static_cast<std::uint8_t>(size >> 24)};
    gfxio::WriteBytes(stream, len, 4);
    if (!data.empty()) gfxio::WriteBytes(stream, data.data(), data.size());
}

void TBitmap::LoadFromResourceName(win::HINSTANCE instance, const std::string& name) {
    win::HRSRC res = win::FindResourceA(instance, name.c_str(), win::RT_BITMAP);
    // Without a bitmap resource of that name, the base class gets its turn.
    if (!res) {
        TGraphic::LoadFromResourceName(instance, name);
        return;
    }
    const auto* p = static_cast<const std::uint8_t*>(win::LockResource(win::LoadResource(instance, res)));
    const std::size_t size = win::SizeofResource(instance, res);
    if (!p) InvalidBitmap();
    const std::span<const std::uint8_t> bytes(p, size);
    // Bitmap resources are normally stored without the file header. Data that starts with "BM" has
    // one, and the decoder is told which case it is.
    const bool fileHeader = size >= 2 && p[0] == 'B' && p[1] == 'M';
    DibImage img;
    try {
        img = codec::DecodeBmp(bytes, fileHeader);
    } catch (const codec::DecodeError&) {
        InvalidBitmap();
    }
    FromDib(img);
}

void TBitmap::LoadFromResourceID(win::HINSTANCE instance, int id) {
    // The resource functions read a name such as "#12" as the number 12.
    LoadFromResourceName(instance, "#" + std::to_string(id));
}

// Stretches the bitmap to the rectangle. Pixels of the transparent colour are left out if the
// bitmap is transparent, and the canvas's copy mode applies just to the opaque case.
void TBitmap::Draw(TCanvas* canvas, const win::RECT& rect) {
    if (Empty() || canvas == nullptr) return;
    // Comes before either handle is fetched. If the target is a bitmap's canvas, this may give it
    // a private image and a new context, also when it shared its image with this bitmap.
    canvas->Changing();
    win::HDC dst = canvas->Handle();
    win::HDC src = Canvas()->Handle();
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (Transparent()) {
        const TColor key = ColorToRGB(TransparentColor()) & 0xFFFFFF;
        win::TransparentBlt(dst, rect.left, rect.top, w, h, src, 0, 0, Width(), Height(), key);
    } else {
        // COLORONCOLOR drops surplus rows and columns when shrinking instead of combining their
        // bits. The target's own mode is put back afterwards, as the context is not ours.
        const int oldMode = win::SetStretchBltMode(dst, win::COLORONCOLOR);
        win::StretchBlt(dst, rect.left, rect.top, w, h, src, 0, 0, Width(), Height(), canvas->CopyMode());
        if (oldMode) win::SetStretchBltMode(dst, oldMode);
    }
    canvas->Changed();
}

}  // namespace fw
