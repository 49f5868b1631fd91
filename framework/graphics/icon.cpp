// TIcon: icon files and icon handles.
#include <cstring>

#include "framework/graphics/graphics.h"
#include "framework/graphics/graphics_internal.h"
#include "framework/graphics/stream_io.h"

namespace fw {

// The icon of one or more TIcon objects: the file it came from (if any) and its handle.
struct TIcon::Data {
    std::vector<std::uint8_t> file;  // icon file bytes; empty for an icon made from a handle
    codec::IconImage image;          // the chosen image of the file
    bool hasImage = false;
    win::HICON handle = nullptr;
    int width = 0;
    int height = 0;
    Data() = default;
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
    ~Data() {
        if (handle) win::DestroyIcon(handle);
    }
};

namespace {

[[noreturn]] void InvalidIcon() {
    throw EInvalidGraphic("Icon image is not valid");
}

// Copies a decoded image into a new DIB section, which the caller must delete; null when the
// section cannot be made. Rows are top-down in the image and bottom-up in the section, so with a
// height of 32 row 0 lands at 31 * stride.
win::HBITMAP MakeDib(const codec::DibImage& img) {
    const detail::BitmapInfo bi = detail::MakeBitmapInfo(img.width, img.height, img.bitCount, img.palette);
    void* mem = nullptr;
    win::HBITMAP h = win::CreateDIBSection(nullptr, bi.Get(), win::DIB_RGB_COLORS, &mem, nullptr, 0);
    if (!h || !mem) return nullptr;
    const std::size_t stride = img.Stride();
    auto* out = static_cast<std::uint8_t*>(mem);
    for (int y = 0; y < img.height; ++y)
        std::memcpy(out + static_cast<std::size_t>(img.height - 1 - y) * stride, img.Row(y), stride);
    return h;
}

}  // namespace

TIcon::TIcon() = default;
TIcon::~TIcon() = default;

void TIcon::Release() {
    data_.reset();
}

bool TIcon::Empty() const {
    return !data_ || (!data_->hasImage && !data_->handle);
}
int TIcon::Width() const {
    return data_ ? data_->width : 0;
}
int TIcon::Height() const {
    return data_ ? data_->height : 0;
}

void TIcon::SetWidth(int) {
    throw EInvalidGraphicOperation("Cannot change the size of an icon");
}
void TIcon::SetHeight(int) {
    throw EInvalidGraphicOperation("Cannot change the size of an icon");
}

// Only LoadFromStream reads these, so they must be set before loading; an icon already loaded
// keeps the image chosen for it.
void TIcon::SetWantedSize(int width, int height) {
    wantedWidth_ = width;
    wantedHeight_ = height;
}

void TIcon::Assign(TPersistent* source) {
    if (source == nullptr) {
        Release();
        Changed(this);
    } else if (auto* icon = dynamic_cast<TIcon*>(source)) {
        if (icon == this) return;
        icon->Handle();  // an icon made from a handle is shared through its handle
        // From here both objects share one Data. Loading or setting a handle replaces data_
        // instead of changing the shared block, so the other icon is not affected.
        data_ = icon->data_;
        Changed(this);
    } else {
        TGraphic::Assign(source);
    }
}

win::HICON TIcon::Handle() {
    if (!data_) return nullptr;
    if (!data_->handle && data_->hasImage) {
        const codec::IconImage& img = data_->image;
        win::HBITMAP colour = MakeDib(img.colour);
        codec::DibImage m;
        m.width = img.width;
        m.height = img.height;
        m.bitCount = 1;
        m.palette = detail::DefaultPalette(1);
        m.bits = img.mask;
        // A mask shorter than the image is filled up with 0 bits, which mean opaque. For 32 x 32
        // pixels the stride is 4 and the size 128 bytes.
        m.bits.resize(m.Stride() * static_cast<std::size_t>(m.height), 0);
        win::HBITMAP mask = MakeDib(m);
        win::ICONINFO ii{};
        ii.fIcon = win::TRUE;
        ii.hbmColor = colour;
        ii.hbmMask = mask;
        if (colour && mask) data_->handle = win::CreateIconIndirect(&ii);
        // CreateIconIndirect copies both bitmaps, so they are deleted whether it worked or not,
        // and before the throw below.
        if (colour) win::DeleteObject(colour);
        if (mask) win::DeleteObject(mask);
        if (!data_->handle) throw EOutOfResources("Out of system resources");
    }
    return data_->handle;
}

// Takes over the icon: the new Data destroys it later. The size is read from its bitmaps, and null
// leaves the TIcon empty. If GetIconInfo fails, the throw comes before data_ changes and the
// caller still owns the icon.
void TIcon::SetHandle(win::HICON icon) {
    auto d = std::make_shared<Data>();
    if (icon) {
        win::ICONINFO ii{};
        if (!win::GetIconInfo(icon, &ii)) InvalidIcon();
        win::BITMAP bm{};
        win::HBITMAP ref = ii.hbmColor ? ii.hbmColor : ii.hbmMask;
        if (ref) win::GetObject(ref, sizeof bm, &bm);
        d->width = bm.bmWidth;
        // An icon without a colour bitmap stacks its AND and XOR masks in one bitmap of double
        // height: 64 rows mean an icon 32 high.
        d->height = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
        if (ii.hbmColor) win::DeleteObject(ii.hbmColor);
        if (ii.hbmMask) win::DeleteObject(ii.hbmMask);
        d->handle = icon;
    }
    data_ = icon ? d : nullptr;
    Changed(this);
}

win::HICON TIcon::ReleaseHandle() {
    win::HICON h = Handle();
    if (!data_) return nullptr;
    if (data_.use_count() > 1) {
        // Others share the icon: they keep theirs, the caller gets a copy.
        return win::CopyIcon(h);
    }
    // Cleared first, because ~Data would otherwise destroy the handle that is being given away.
    data_->handle = nullptr;
    data_.reset();
    return h;
}

void TIcon::LoadFromStream(TStream* stream) {
    const std::vector<std::uint8_t> bytes = gfxio::ReadRest(stream);
    codec::IconFile file;
    try {
        file = codec::DecodeIco(bytes);
    } catch (const codec::DecodeError&) {
        InvalidIcon();
    }
    const int index = codec::ChooseIconImage(file, wantedWidth_, wantedHeight_);
    if (index < 0) InvalidIcon();
    auto d = std::make_shared<Data>();
    // The whole file is kept, not just the chosen image, so SaveToStream can write back the same
    // bytes with all sizes.
    d->file = bytes;
    d->image = std::move(file.images[static_cast<std::size_t>(index)]);
    d->hasImage = true;
    d->width = d->image.width;
    d->height = d->image.height;
    // Replaced only after decoding and choosing succeeded; a bad file throws earlier and leaves
    // the old icon in place.
    data_ = std::move(d);
    Changed(this);
}

void TIcon::SaveToStream(TStream* stream) {
    if (!data_) return;
    if (!data_->file.empty()) {
        gfxio::WriteBytes(stream, data_->file.data(), data_->file.size());
        return;
    }
    // An icon made from a handle: written as a file with one 32-bit image and its mask.
    win::ICONINFO ii{};
    if (!data_->handle || !win::GetIconInfo(data_->handle, &ii)) return;
    TBitmap colour, mask;
    if (ii.hbmColor) colour.SetHandle(ii.hbmColor);
    if (ii.hbmMask) mask.SetHandle(ii.hbmMask);
    codec::DibImage c = colour.ToDib();
    codec::DibImage m = mask.ToDib();
    if (c.bits.empty()) return;
    // Only depths above 8 other than 24 and 32 are converted: 16 bits become 32, while 8 bits stay
    // with their palette.
    if (c.bitCount != 32 && c.bitCount != 24 && c.bitCount > 8) c = detail::ConvertDib(c, 32);
    std::vector<std::uint8_t> maskBits;
    if (!m.bits.empty()) {
        codec::DibImage m1 = m.bitCount == 1 ? m : detail::ConvertDib(m, 1);
        maskBits = m1.bits;
        // Sized by the colour image, with missing rows opaque. A width of 48 gives a stride of 8,
        // so 48 rows take 384 bytes.
        maskBits.resize(codec::DibImage::StrideFor(c.width, 1) * static_cast<std::size_t>(c.height), 0);
    }
    const std::vector<std::uint8_t> out = codec::EncodeIco(c, maskBits);
    gfxio::WriteBytes(stream, out.data(), out.size());
}

void TIcon::Draw(TCanvas* canvas, const win::RECT& rect) {
    if (Empty() || !canvas) return;
    // Fetched before Changing(), so that a failure to build the icon does not leave the canvas
    // with a Changing() that has no Changed().
    win::HICON h = Handle();
    canvas->Changing();
    win::DrawIconEx(canvas->Handle(), rect.left, rect.top, h, rect.right - rect.left, rect.bottom - rect.top,
                    0, nullptr, win::DI_NORMAL);
    canvas->Changed();
}

}  // namespace fw
