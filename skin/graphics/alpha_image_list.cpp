/*
 * Holds an image list whose items keep raw PNG or icon bytes, and builds the platform's image list
 * from those bytes. Data read from a stream or file is checked before it is stored;
 * GenerateStdList then decodes the items in order, so that item and platform image share an index.
 * Drawing decodes PNG items again from their bytes to keep their alpha, and takes icons and images
 * without an item from the platform list. Two flags steer this: changing_ holds Change back while
 * the lists are out of step, and generated_ says that the platform list has been built from the
 * items. The free functions at the end detect file formats, add images from resources and draw one
 * cell of an image into a bitmap or device context.
 */
#include "skin/graphics/alpha_image_list.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "framework/rtl/scope_guard.h"
#include "platform/shell/shellapi.h"
#include "platform/sys/resources.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/message_dlg.h"
#include "skin/core/png_decoder.h"
#include "skin/core/startup.h"
#include "skin/core/utils.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/png_graphic.h"
#include "skin/graphics/stretch.h"

namespace skin {

namespace {

int g_unitStartCount = 0;

// This is 67,108,864 pixels, or 256 MiB at four bytes each. An image of 8192 x 8192 meets the
// limit exactly and still passes.
constexpr std::int64_t kMaxPngPixels = std::int64_t{1} << 26;

// PNG stores its numbers with the high byte first: 00 00 00 0D gives 13. Each byte is widened
// before the shift, so a first byte of 0x80 or more cannot overflow a signed int.
std::uint32_t BE32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
// Icon files store the low byte first: 28 00 00 00 gives 40, the smallest bitmap header CheckIco
// accepts.
std::uint32_t LE32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}
std::uint16_t LE16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Does not return, so the checks that call it can go on as if their condition held.
// TryLoadFromFile turns the exception from CheckImgData into a false result.
[[noreturn]] void Invalid(const std::string& what) {
    throw fw::EInvalidGraphic("Invalid image data: " + what);
}

// The size is tested first, so a buffer shorter than the signature is not read past its end.
bool IsPng(const std::uint8_t* data, std::size_t size) {
    return size >= PNGMagic.size() && std::equal(PNGMagic.begin(), PNGMagic.end(), data);
}

// Walks the chunks, each made of a 4-byte length, a 4-byte type, the data and a 4-byte checksum,
// hence the 12 bytes of overhead. The caller must have matched the signature already, or size - at
// would wrap below zero. Only the structure and the header's size are tested here, not checksums
// or pixel data.
void CheckPng(const std::uint8_t* data, std::size_t size) {
    std::size_t at = PNGMagic.size();
    bool first = true;
    while (true) {
        if (size - at < 12) Invalid("the PNG data is truncated");
        const std::uint32_t length = BE32(data + at);
        // Comparing with what is left avoids an addition that could overflow and keeps at no
        // greater than size. With 40 bytes and at = 8, a length of 20 is the largest accepted.
        if (length > size - at - 12) Invalid("the PNG data is truncated");
        const std::uint8_t* type = data + at + 4;
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) Invalid("the PNG data has no header");
            const std::uint32_t w = BE32(type + 4), h = BE32(type + 8);
            // The product is taken in 64 bits. Both sides may be in range and the image still too
            // large: 20000 x 4000 is 80,000,000 pixels and is refused.
            if (w == 0 || h == 0 || w > 65535 || h > 65535 || std::int64_t{w} * h > kMaxPngPixels)
                Invalid("the PNG image size is out of range");
            first = false;
        }
        // The walk succeeds only here. Bytes after the end chunk are ignored, while data that runs
        // out before it fails as truncated.
        if (std::memcmp(type, "IEND", 4) == 0) return;
        at += 12 + static_cast<std::size_t>(length);
    }
}

// An icon file is a 6-byte header followed by 16-byte directory entries, each with its image's
// byte count at offset 8 and position at offset 12. ImgDataFormat has already tested the leading
// zero bytes.
void CheckIco(const std::uint8_t* data, std::size_t size) {
    if (size < 6 || LE16(data + 2) != 1) Invalid("wrong signature");
    const std::size_t count = LE16(data + 4);
    if (count == 0) Invalid("the icon file holds no image");
    // Dividing the space avoids any overflow: 38 bytes leave room for (38 - 6) / 16 = 2 entries,
    // so a count of 3 is refused.
    if ((size - 6) / 16 < count) Invalid("the icon directory is truncated");
    const std::size_t start = 6 + count * 16;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = data + 6 + i * 16;
        const std::size_t bytes = LE32(e + 8), offset = LE32(e + 12);
        // The order matters: offset is known to be within size before it is subtracted. An offset
        // below start would overlap the directory, and the minimum of 8 bytes covers the reads of
        // the signature and header length below.
        if (offset < start || offset > size || bytes > size - offset || bytes < 8)
            Invalid("icon image " + std::to_string(i) + " lies outside the data");
        const std::uint8_t* img = data + offset;
        const bool png = IsPng(img, bytes);
        const std::uint32_t header = LE32(img);
        // An entry holds either a whole PNG or a bitmap that begins with its own header length, so
        // the 40-byte minimum applies only to the second kind.
        if (!png && (header < 40 || header > bytes))
            Invalid("icon image " + std::to_string(i) + " has a damaged header");
    }
}

// The bytes of a whole file, at most kMaxImgDataSize; false when unreadable or larger.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxImgDataSize) return false;
    std::ifstream f(path, std::ios::binary);
    out.resize(static_cast<std::size_t>(size));
    // A file that got shorter after its size was taken makes the read fail, so the caller gets
    // false and not a partly filled buffer.
    return static_cast<bool>(
        f.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size())));
}

// Negative sizes become 0. The caller owns the bitmap.
std::unique_ptr<fw::TBitmap> Bitmap32(int w, int h) {
    auto b = std::make_unique<fw::TBitmap>();
    b->SetPixelFormat(fw::pf32bit);
    b->SetSize(std::max(w, 0), std::max(h, 0));
    return b;
}

// Needs a 32-bit bitmap and coordinates inside it; neither is checked. Bytes 0 to 2 of the result
// are the colour and byte 3 is the alpha.
std::uint8_t* Pixel(fw::TBitmap* b, int x, int y) {
    return static_cast<std::uint8_t*>(b->ScanLine(y)) + 4 * x;
}

// Alpha from the key: when no pixel has alpha yet, every pixel whose colour differs from the
// bottom-left pixel's becomes opaque.
void AlphaFromKey(fw::TBitmap* b) {
    const int w = b->Width(), h = b->Height();
    if (w <= 0 || h <= 0) return;
    // A single pixel with alpha is enough to leave the whole bitmap as it is.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (Pixel(b, x, y)[3] != 0) return;
    std::uint8_t key[3];
    std::memcpy(key, Pixel(b, 0, h - 1), 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = Pixel(b, x, y);
            // Only the three colour bytes are compared. Pixels of the key colour keep alpha 0
            // wherever they lie, also inside the picture.
            if (std::memcmp(p, key, 3) != 0) p[3] = 255;
        }
}

// The item's PNG decoded from the start of its data.
void DecodePng(TsImgListItem* item, TPNGGraphic& png) {
    // Writing or an earlier decode leaves the stream position further on, so each decode has to
    // rewind first.
    item->ImgData()->SetPosition(0);
    png.LoadFromStream(item->ImgData());
}

std::string Lower(std::string s) {
    // tolower is undefined for negative values, which a plain char above 127 can be, so the cast
    // to unsigned char is needed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Item data

bool ImgDataFormat(const std::uint8_t* data, std::size_t size, TsImageFormat& format) {
    // Looks at the leading bytes only and leaves format untouched when it returns false, so
    // callers must test the result before using it.
    if (IsPng(data, size)) {
        format = ifPNG;
        return true;
    }
    // The type word must be 1: 00 00 01 00 is taken as an icon, while 00 00 02 00, the start of a
    // cursor file, is not.
    if (size >= 4 && data[0] == 0 && data[1] == 0 && LE16(data + 2) == 1) {
        format = ifICO;
        return true;
    }
    return false;
}

void CheckImgData(const std::uint8_t* data, std::size_t size) {
    // No data is valid: it stands for an item that has no image yet.
    if (size == 0) return;
    if (size > kMaxImgDataSize) Invalid(std::to_string(size) + " bytes are more than the limit");
    TsImageFormat format;
    if (!ImgDataFormat(data, size, format)) Invalid("wrong signature");
    if (format == ifPNG)
        CheckPng(data, size);
    else
        CheckIco(data, size);
}

void ReadImgData(fw::TStream& source, fw::TMemoryStream& target) {
    // Takes everything from the current position to the end of the stream, so the source must hold
    // nothing else after the image.
    const std::int64_t remaining = source.Size() - source.Position();
    if (remaining < 0) Invalid("the data is truncated");
    if (static_cast<std::uint64_t>(remaining) > kMaxImgDataSize)
        Invalid(std::to_string(remaining) + " bytes are more than the limit");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(remaining));
    if (remaining > 0) source.ReadBuffer(bytes.data(), remaining);
    CheckImgData(bytes.data(), bytes.size());
    // The target is emptied only after the new bytes have been read and checked, so damaged input
    // throws and leaves the earlier image in place.
    target.Clear();
    if (!bytes.empty()) target.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    target.SetPosition(0);
}

// ---------------------------------------------------------------------------------------------
// TsImgListItem

TsImgListItem::TsImgListItem(fw::TCollection* collection)
    : fw::TCollectionItem(collection), imgData_(std::make_unique<fw::TMemoryStream>()) {
    // Null when the item is created in some other kind of collection.
    items_ = dynamic_cast<TsImgListItems*>(collection);
}

TsImgListItem::~TsImgListItem() = default;

void TsImgListItem::Assign(fw::TPersistent* source) {
    auto* item = dynamic_cast<TsImgListItem*>(source);
    if (!item) {
        fw::TCollectionItem::Assign(source);
        return;
    }
    // Without this test an item assigned to itself would clear its own bytes before copying them.
    if (item == this) return;
    imageFormat_ = item->imageFormat_;
    pixelFormat_ = item->pixelFormat_;
    imgData_->Clear();
    if (item->imgData_->Size() > 0) imgData_->WriteBuffer(item->imgData_->Memory(), item->imgData_->Size());
    imgData_->SetPosition(0);
}

void TsImgListItem::DefineProperties(fw::TFiler* filer) {
    filer->DefineBinaryProperty(
        "ImgData", [this](fw::TStream& s) { ReadData(s); }, [this](fw::TStream& s) { WriteData(s); }, true);
}

void TsImgListItem::ReadData(fw::TStream& stream) {
    ReadImgData(stream, *imgData_);
}

void TsImgListItem::WriteData(fw::TStream& stream) {
    // Writes the bytes with no length or format mark in front, which fits ReadImgData, as that
    // reads to the end of the stream.
    if (imgData_->Size() > 0) stream.WriteBuffer(imgData_->Memory(), imgData_->Size());
}

void TsImgListItem::Publish(fw::TPublisher<TsImgListItem>& p) {
    // The accessors pass the enum's numeric value, so the names must stay in the order of the
    // enum.
    p.Enum(
        "ImageFormat", {"ifPNG", "ifICO"},
        [](const TsImgListItem* i) { return static_cast<std::int64_t>(i->ImageFormat()); },
        [](TsImgListItem* i, std::int64_t v) { i->SetImageFormat(static_cast<TsImageFormat>(v)); });
    p.Enum(
         "PixelFormat",
         {"pfDevice", "pf1bit", "pf4bit", "pf8bit", "pf15bit", "pf16bit", "pf24bit", "pf32bit", "pfCustom"},
         [](const TsImgListItem* i) { return static_cast<std::int64_t>(i->PixelFormat()); },
         [](TsImgListItem* i, std::int64_t v) { i->SetPixelFormat(static_cast<fw::TPixelFormat>(v)); })
        .SetDefault(fw::pf32bit);
}

// ---------------------------------------------------------------------------------------------
// TsImgListItems

TsImgListItems::TsImgListItems(TsAlphaImageList* owner)
    : fw::TOwnedCollection(owner, TsImgListItem::StaticClass(), FactoryOf<TsImgListItem>()), owner_(owner) {}

TsImgListItem* TsImgListItems::GetItem(int index) const {
    return static_cast<TsImgListItem*>(Items(index));
}

void TsImgListItems::SetItem(int index, TsImgListItem* value) {
    GetItem(index)->Assign(value);
}

// ---------------------------------------------------------------------------------------------
// TsAlphaImageList

TsAlphaImageList::TsAlphaImageList(fw::TComponent* owner)
    : fw::TImageList(owner), items_(std::make_unique<TsImgListItems>(this)) {
    keepData_ = true;
    // After construction: the platform list, unless a form description is being read.
    if (!HasState(fw::csLoading)) {
        if (!HandleAllocated()) CreateImgList();
        if (!generated_) GenerateStdList();
    }
}

TsAlphaImageList::~TsAlphaImageList() {
    items_.reset();
}

void TsAlphaImageList::SetItems(TsImgListItems* value) {
    // The contents are assigned and the pointer is not adopted, so the caller keeps ownership of
    // value.
    if (value && value != items_.get()) items_->Assign(value);
}

bool TsAlphaImageList::IsDuplicated() const {
    return keepData_ || HasState(fw::csDesigning);
}

void TsAlphaImageList::Loaded() {
    fw::TImageList::Loaded();
    if (!HandleAllocated()) CreateImgList();
    if (!generated_) {
        GenerateStdList();
        // Set even when there are no items, unlike in GenerateStdList, so that Change is no longer
        // held back once loading has ended.
        generated_ = true;
    }
}

void TsAlphaImageList::CreateImgList() {
    // ILC_COLOR32 is what lets the platform list keep an alpha channel. The list starts with no
    // images and grows by AllocBy at a time.
    SetHandleField(win::ImageList_Create(Width(), Height(),
                                         win::ILC_COLOR32 | (Masked() ? win::ILC_MASK : 0u), 0, AllocBy()));
}

void TsAlphaImageList::KillImgList() {
    // A shared handle is only let go of, since others may still be using it.
    if (HandleAllocated() && !ShareImages()) win::ImageList_Destroy(Handle());
    SetHandleField(nullptr);
    Change();
}

void TsAlphaImageList::MvEndUpdate(bool doChange) {
    // The flag has to be cleared first, because Change returns at once while it is set.
    changing_ = false;
    if (doChange) Change();
}

void TsAlphaImageList::SetNewDimensions(win::HIMAGELIST value) {
    fw::TImageList::SetNewDimensions(value);
}

void TsAlphaImageList::ItemsClear() {
    // Only the bytes go. The items stay, so indexes do not shift, and the next GenerateStdList
    // gives each of them an empty image.
    for (int i = 0; i < items_->Count(); ++i) items_->GetItem(i)->ImgData()->Clear();
}

void TsAlphaImageList::GenerateStdList() {
    if (!HandleAllocated()) return;
    win::HIMAGELIST h = Handle();
    const bool wasChanging = changing_;
    // Callers such as Change may have set the flag already, so the old value is put back and not
    // simply false. The scope guard does this also when an item throws.
    changing_ = true;
    auto restore = fw::OnScopeExit([&] { changing_ = wasChanging; });
    // An index of -1 removes all images, so the loop below starts from an empty list.
    win::ImageList_Remove(h, -1);
    for (int i = 0; i < items_->Count(); ++i) {
        TsImgListItem* item = items_->GetItem(i);
        fw::TMemoryStream* data = item->ImgData();
        if (data->Size() == 0) {
            // An item without data keeps its place with an empty image.
            win::ImageList_SetImageCount(h, static_cast<win::UINT>(win::ImageList_GetImageCount(h) + 1));
            continue;
        }
        TsImageFormat format;
        // The item's format is set separately from its bytes, and drawing goes by the format
        // alone. A mismatch therefore throws here and names the item.
        if (!ImgDataFormat(static_cast<const std::uint8_t*>(data->Memory()),
                           static_cast<std::size_t>(data->Size()), format) ||
            format != item->ImageFormat())
            Invalid("item " + std::to_string(i) + " does not hold " +
                    (item->ImageFormat() == ifPNG ? "a PNG image" : "an icon"));
        win::HICON icon = nullptr;
        if (format == ifPNG) {
            TPNGGraphic png;
            DecodePng(item, png);
            icon = IsNTFamily() ? MakeCompIcon(&png, fw::ColorToRGB(BkColor())) : MakeIcon32(&png, false);
            // The platform list makes its own copy of the icon, so the one created here must be
            // destroyed.
            if (icon) win::ImageList_AddIcon(h, icon);
            if (icon) win::DestroyIcon(icon);
        } else {
            fw::TIcon ico;
            // Both the wanted size and the stream position are set before loading. The icon handle
            // stays with ico, so it is not destroyed by hand as in the PNG branch.
            ico.SetWantedSize(Width(), Height());
            data->SetPosition(0);
            ico.LoadFromStream(data);
            win::ImageList_AddIcon(h, ico.Handle());
        }
        // If adding item 2 failed, the count is still 2 here and is raised to 3; otherwise item 3
        // would land at index 2.
        if (win::ImageList_GetImageCount(h) != i + 1)  // keep the places in step with the items
            win::ImageList_SetImageCount(h, static_cast<win::UINT>(i + 1));
    }
    if (items_->Count() > 0) generated_ = true;
}

bool TsAlphaImageList::GetBitmap32(int index, fw::TBitmap* bitmap) {
    if (!HandleAllocated() || !bitmap || index < 0 || index >= Count()) return false;
    if (index < items_->Count()) {
        TsImgListItem* item = items_->GetItem(index);
        if (item->ImageFormat() == ifPNG && item->ImgData()->Size() > 0) {
            TPNGGraphic png;
            DecodePng(item, png);
            // A PNG of the list's size is handed over as it is. Any other is resampled to the size
            // the bitmap had on entry, so callers pass one already sized: with a 16 x 16 list, a
            // 32 x 32 PNG is shrunk into a 16 x 16 bitmap.
            if (png.Width() == Width() && png.Height() == Height()) {
                bitmap->Assign(&png);
            } else {
                bitmap->SetPixelFormat(fw::pf32bit);
                if (bitmap->Width() <= 0 || bitmap->Height() <= 0)
                    bitmap->SetSize(0, 0);  // nothing to resample into: an empty image
                else
                    Stretch(&png, bitmap, bitmap->Width(), bitmap->Height(), ftMitchell);
            }
            // The resampling branch has asked for 32 bits already, so this concerns PNGs assigned
            // directly in another format, which get their alpha from the key colour.
            if (bitmap->PixelFormat() != fw::pf32bit) {
                bitmap->SetPixelFormat(fw::pf32bit);
                AlphaFromKey(bitmap);
            }
            return true;
        }
    }
    // Reached for icons, for items without data and for images that have no item. The icon is a
    // new one and must be destroyed on each way out.
    win::HICON icon = win::ImageList_GetIcon(Handle(), index, win::ILD_NORMAL);
    if (!icon) return false;
    win::ICONINFO ii{};
    if (!win::GetIconInfo(icon, &ii)) {
        win::DestroyIcon(icon);
        return false;
    }
    fw::TBitmap colour;
    // GetIconInfo creates two bitmaps. The colour one is handed to this object, while the mask has
    // to be deleted by hand below.
    colour.SetHandle(ii.hbmColor);
    colour.SetPixelFormat(fw::pf32bit);
    if (CoreState().OSVersionInfo.dwMajorVersion < 6 && ScreenColorDepth() < 32) AlphaFromKey(&colour);
    bitmap->Assign(&colour);
    if (ii.hbmMask) win::DeleteObject(ii.hbmMask);
    win::DestroyIcon(icon);
    return true;
}

void TsAlphaImageList::DoDraw(int index, fw::TCanvas* canvas, int x, int y, unsigned, bool) {
    if (!HandleAllocated() || !canvas || index < 0) return;
    const int w = Width(), h = Height();
    canvas->Changing();
    win::HDC dc = canvas->Handle();
    // The index test comes first so that GetItem is not called for an image without an item.
    if (index >= items_->Count() || items_->GetItem(index)->ImageFormat() == ifICO) {
        // Without this the icon would come with the list's background colour filled in. The
        // setting remains on the list after the draw.
        win::ImageList_SetBkColor(Handle(), win::CLR_NONE);
        win::HICON icon = win::ImageList_GetIcon(Handle(), index, win::ILD_NORMAL);
        if (icon) {
            win::DrawIconEx(dc, x, y, icon, w, h, 0, nullptr, win::DI_NORMAL);
            win::DestroyIcon(icon);
        }
    } else {
        auto image = Bitmap32(w, h);
        auto back = Bitmap32(w, h);
        if (GetBitmap32(index, image.get())) {
            // A plain BitBlt would ignore alpha, so the canvas area is copied out, the image is
            // blended over it in memory and the result is copied back. If no image can be had, the
            // canvas keeps its pixels.
            win::BitBlt(back->Canvas()->Handle(), 0, 0, w, h, dc, x, y, win::SRCCOPY);
            const win::RECT r{0, 0, w, h};
            CopyBmp32(r, r, back.get(), image.get(), MakeCacheInfo(back.get()), false, fw::clNone, 0, false);
            win::BitBlt(dc, x, y, w, h, back->Canvas()->Handle(), 0, 0, win::SRCCOPY);
        }
    }
    canvas->Changed();
}

void TsAlphaImageList::Change() {
    // Brings the two lists in step after a change. More items than images means a rebuild from the
    // items; more images than items means images were added directly and may need alpha. Neither
    // is done at design time.
    if (changing_ || !HandleAllocated() || HasState(fw::csLoading) || !generated_) return;
    const int images = Count(), items = items_->Count();
    const bool design = HasState(fw::csDesigning);
    if (images > items || design) fw::TImageList::Change();
    if (design) return;
    if (items > images) {
        // GenerateStdList edits the platform list, and the flag keeps notifications from that from
        // starting another rebuild. It is cleared before the base class is told.
        changing_ = true;
        {
            auto off = fw::OnScopeExit([&] { changing_ = false; });
            GenerateStdList();
        }
        fw::TImageList::Change();
        return;
    }
    if (images == items) return;
    // Images added without items (a bitmap or icon of the base list) that carry no alpha get it:
    // opaque wherever the pixel is not the key colour and the mask does not hide it.
    win::HIMAGELIST h = Handle();
    for (int i = 0; i < images; ++i) {
        win::HICON icon = win::ImageList_GetIcon(h, i, win::ILD_NORMAL);
        if (!icon) continue;
        win::ICONINFO ii{};
        // Both bitmaps pass to the two objects below, which is why this branch deletes neither.
        if (win::GetIconInfo(icon, &ii) && ii.hbmColor) {
            fw::TBitmap colour, mask;
            colour.SetHandle(ii.hbmColor);
            colour.SetPixelFormat(fw::pf32bit);
            mask.SetHandle(ii.hbmMask);
            const int w = colour.Width(), hh = colour.Height();
            bool anyAlpha = false;
            for (int y = 0; y < hh && !anyAlpha; ++y)
                for (int x = 0; x < w; ++x)
                    if (Pixel(&colour, x, y)[3] != 0) {
                        anyAlpha = true;
                        break;
                    }
            if (!anyAlpha) {
                for (int y = 0; y < hh; ++y)
                    for (int x = 0; x < w; ++x) {
                        std::uint8_t* p = Pixel(&colour, x, y);
                        std::uint32_t v;
                        std::memcpy(&v, p, 4);
                        // In an icon mask black marks the visible pixels, so any other colour
                        // means hidden.
                        const bool hidden = mask.Canvas()->Pixel(x, y) != fw::clBlack;
                        // The comparison covers all four bytes. It works with a plain colour
                        // because every alpha byte is known to be 0 at this point.
                        if (v != static_cast<std::uint32_t>(sFuchsia) && !hidden) p[3] = 255;
                    }
                win::ICONINFO rebuilt{};
                rebuilt.fIcon = win::TRUE;
                rebuilt.hbmColor = colour.Handle();
                rebuilt.hbmMask = mask.Handle();
                win::HICON repaired = win::CreateIconIndirect(&rebuilt);
                if (repaired) {
                    // Replacing keeps index i, so callers' indexes stay valid. The list copies the
                    // icon, and the repaired one is then destroyed.
                    win::ImageList_ReplaceIcon(h, i, repaired);
                    win::DestroyIcon(repaired);
                }
            }
        } else if (ii.hbmMask) {
            // Reached for icons that have a mask but no colour bitmap. If GetIconInfo failed, ii
            // is still all null and there is nothing to free.
            win::DeleteObject(ii.hbmMask);
        }
        win::DestroyIcon(icon);
    }
}

bool TsAlphaImageList::TryLoadFromFile(const std::string& fileName) {
    if (!HandleAllocated()) return false;
    TsImageFormat format;
    if (!GetImageFormat(fileName, format)) return false;
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(LocalPath(fileName), bytes)) return false;
    try {
        // The bytes are checked before an item is created, so a damaged file changes neither list.
        CheckImgData(bytes.data(), bytes.size());
    } catch (const fw::EInvalidGraphic&) {
        return false;
    }
    // From AddItem until the icon is added there is one item more than there are images, which
    // Change would answer with a full rebuild.
    changing_ = true;
    const auto done = fw::OnScopeExit([this] { changing_ = false; });
    // A file that cannot be added leaves no item behind: the new item is held here until the image is
    // in the list, then left to its collection (freeing a collection item takes it out of it).
    std::unique_ptr<TsImgListItem> pending(items_->AddItem());
    TsImgListItem* item = pending.get();
    item->ImgData()->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    item->ImgData()->SetPosition(0);
    item->SetImageFormat(format);
    win::HICON icon = nullptr;
    if (format == ifPNG) {
        item->SetPixelFormat(fw::pf32bit);
        TPNGGraphic png;
        DecodePng(item, png);
        icon = MakeIcon32(&png, false);
    } else {
        icon = win::ExtractIconA(nullptr, LocalPath(fileName).c_str(), 0);
        // 24 bits is the starting assumption. It is raised to 32 only when the colour bitmap has
        // 32 bits per pixel and at least one non-zero alpha byte, so a 32-bit icon with all alpha
        // at 0 stays at pf24bit.
        item->SetPixelFormat(fw::pf24bit);
        win::ICONINFO ii{};
        if (icon && win::GetIconInfo(icon, &ii)) {
            fw::TBitmap colour;
            if (ii.hbmColor) {
                win::BITMAP bm{};
                win::GetObject(ii.hbmColor, sizeof bm, &bm);
                colour.SetHandle(ii.hbmColor);
                if (bm.bmBitsPixel == 32) {
                    colour.SetPixelFormat(fw::pf32bit);
                    bool alpha = false;
                    for (int y = 0; y < colour.Height() && !alpha; ++y)
                        for (int x = 0; x < colour.Width(); ++x)
                            if (Pixel(&colour, x, y)[3] != 0) {
                                alpha = true;
                                break;
                            }
                    if (alpha) item->SetPixelFormat(fw::pf32bit);
                }
            }
            if (ii.hbmMask) win::DeleteObject(ii.hbmMask);
        }
    }
    const int index = icon ? win::ImageList_AddIcon(Handle(), icon) : -1;
    if (icon) win::DestroyIcon(icon);
    // Returning here lets pending free the new item, which brings the item count back to what it
    // was.
    if (index < 0) return false;
    pending.release();
    // The scope guard would clear the flag only on return, too late for the call to Change below.
    changing_ = false;
    // The platform list now stands for the items, so a new size or background rebuilds it from
    // them instead of leaving it empty.
    generated_ = true;
    Change();
    return true;
}

void TsAlphaImageList::LoadFromFile(const std::string& fileName) {
    // Every false result gives the same message; callers that want no dialog use TryLoadFromFile.
    if (!TryLoadFromFile(fileName))
        sMessageDlg("Cannot load " + fileName + "\r\nInvalid or unexpected image format.", mtError,
                    MsgDlgButtons({mbOK}), 0);
}

void TsAlphaImageList::CopyImages(TsAlphaImageList* source) {
    if (!HandleAllocated() || !source) return;
    if (source->HandleAllocated()) win::ImageList_SetBkColor(source->Handle(), win::CLR_NONE);
    // The source must be another list, or its items would be gone before they are copied. Only
    // items are carried over, so platform images without an item are left behind.
    items_->Clear();
    for (int i = 0; i < source->items_->Count(); ++i) items_->AddItem()->Assign(source->items_->GetItem(i));
    GenerateStdList();
}

void TsAlphaImageList::Assign(fw::TPersistent* source) {
    if (source == nullptr) {
        // Assigning null drops the platform list but keeps the items and their bytes.
        KillImgList();
        return;
    }
    auto* list = dynamic_cast<TsAlphaImageList*>(source);
    if (!list) {
        fw::TImageList::Assign(source);
        return;
    }
    if (list == this) return;
    MvBeginUpdate();
    // No change is announced at the end, since CopyImages has rebuilt the platform list itself by
    // then.
    auto end = fw::OnScopeExit([&] { MvEndUpdate(false); });
    Clear();
    SetMaskedField(list->Masked());
    SetImageType(list->ImageType());
    SetDrawingStyle(list->DrawingStyle());
    SetShareImages(list->ShareImages());
    if (list->HandleAllocated())
        SetNewDimensions(list->Handle());
    else
        SetSizeFields(list->Width(), list->Height());
    // The old handle goes only after size and mask setting have been taken over, because
    // CreateImgList builds the new list from them.
    KillImgList();
    if (HandleAllocated())
        win::ImageList_SetIconSize(Handle(), Width(), Height());
    else
        CreateImgList();
    // The background must be read before CopyImages, which sets the source's background to none.
    SetBkColor(list->HandleAllocated()
                   ? fw::TCustomImageList::ColorOfRGB(win::ImageList_GetBkColor(list->Handle()))
                   : list->BkColor());
    SetBlendColor(list->BlendColor());
    CopyImages(list);
}

void TsAlphaImageList::AssignTo(fw::TPersistent* dest) {
    if (auto* list = dynamic_cast<TsAlphaImageList*>(dest)) {
        // Turns the call round, so that copying between two lists of this kind is written only in
        // Assign.
        list->Assign(this);
        return;
    }
    fw::TImageList::AssignTo(dest);
}

void TsAlphaImageList::Publish(fw::TPublisher<TsAlphaImageList>& p) {
    p.Object<TsImgListItems>("Items", &TsAlphaImageList::Items, &TsAlphaImageList::SetItems);
}

// ---------------------------------------------------------------------------------------------
// Unit routines

bool HaveMagic(const std::string& fileName, const std::uint8_t* magic, int length) {
    if (!magic || length <= 0) return false;
    const std::string path = LocalPath(fileName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const auto size = std::filesystem::file_size(path, ec);
    // At most 8 bytes are compared, the size of the buffer; a longer length is cut down to that.
    const int need = std::min(length, 8);
    // The file must be longer than the compared bytes: one of exactly 8 bytes that holds only a
    // PNG signature is refused.
    if (ec || size <= static_cast<std::uintmax_t>(need)) return false;
    std::ifstream f(path, std::ios::binary);
    std::uint8_t head[8] = {};
    if (!f.read(reinterpret_cast<char*>(head), need)) return false;
    return std::memcmp(head, magic, static_cast<std::size_t>(need)) == 0;
}

bool GetImageFormat(const std::string& fileName, TsImageFormat& format) {
    // PNG is recognised by content whatever the file is called.
    if (HaveMagic(fileName, PNGMagic.data(), static_cast<int>(PNGMagic.size()))) {
        format = ifPNG;
        return true;
    }
    static const std::uint8_t icoMagic[2] = {0, 0};
    std::string ext = std::filesystem::path(LocalPath(fileName)).extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    // Two zero bytes alone say little, so the extension must agree, in any case: "a.ICO" passes,
    // while the same bytes in "a.dat" are not recognised.
    if (HaveMagic(fileName, icoMagic, 2) && Lower(ext) == "ico") {
        format = ifICO;
        return true;
    }
    return false;
}

bool AddImageFromRes(win::HINSTANCE instance, fw::TCustomImageList* list, const std::string& name,
                     TsImageFormat format) {
    // The image goes into the platform list only. In a TsAlphaImageList no item is created for it,
    // so a later GenerateStdList, which starts from the items, drops it.
    if (!list) return false;
    win::HICON icon = nullptr;
    if (format == ifICO) {
        icon = static_cast<win::HICON>(win::LoadImageA(instance, name.c_str(), win::IMAGE_ICON, list->Width(),
                                                       list->Height(), win::LR_DEFAULTCOLOR));
    } else {
        // A missing resource ends here as a plain false, before a stream is opened on it.
        if (!win::FindResourceA(win::ProgramInstance(), name.c_str(), win::RT_RCDATA)) return false;
        fw::TResourceStream stream(win::ProgramInstance(), name, win::RT_RCDATA);
        TPNGGraphic png;
        png.LoadFromStream(&stream);
        icon = MakeIcon32(&png, false);
    }
    if (!icon) return false;
    const int index = win::ImageList_AddIcon(list->Handle(), icon);
    win::DestroyIcon(icon);
    return index >= 0;
}

win::SIZE DrawAlphaImgList(fw::TCustomImageList* list, fw::TBitmap* destBmp, int left, int top,
                           int imageIndex, int blend, fw::TColor grayedColor, int state, int numGlyphs,
                           bool reflected) {
    win::SIZE result{0, 0};
    if (!list || !destBmp || destBmp->Width() == 0 || !list->HandleAllocated()) return result;
    numGlyphs = std::max(numGlyphs, 1);  // no cells would divide by zero
    const int cellWidth = list->Width() / numGlyphs, height = list->Height();
    state = std::clamp(state, 0, numGlyphs - 1);
    // From here on the cell size is returned even when nothing gets drawn, so callers can still
    // use it for layout. Unusable arguments give 0 x 0.
    result = win::SIZE{cellWidth, height};
    if (cellWidth <= 0 || height <= 0) return result;
    const win::RECT dst{left, top, left + cellWidth, top + height};
    // The cells lie side by side. With a width of 64 and 4 glyphs a cell is 16 wide: state 2 takes
    // columns 32 to 47, and state 7 is clamped to 3 and takes 48 to 63.
    const win::RECT src{state * cellWidth, 0, (state + 1) * cellWidth, height};
    if (auto* alpha = dynamic_cast<TsAlphaImageList*>(list)) {
        // The bitmap is made at the list's size because GetBitmap32 resamples a PNG of another
        // size to the bitmap it is given.
        auto image = Bitmap32(list->Width(), height);
        if (alpha->GetBitmap32(imageIndex, image.get()))
            CopyBmp32(dst, src, destBmp, image.get(), EmptyCI, false, grayedColor, blend, reflected);
        return result;
    }
    auto scratch = Bitmap32(list->Width(), height);
    // Other lists can only draw the image whole. The destination's pixels are placed under the
    // wanted cell first, the image is drawn over them, and only that cell is copied back. Blend,
    // grayed colour and reflection have no effect on this path.
    win::BitBlt(scratch->Canvas()->Handle(), src.left, 0, cellWidth, height, destBmp->Canvas()->Handle(),
                left, top, win::SRCCOPY);
    list->Draw(scratch->Canvas(), 0, 0, imageIndex, true);
    win::BitBlt(destBmp->Canvas()->Handle(), left, top, cellWidth, height, scratch->Canvas()->Handle(),
                src.left, 0, win::SRCCOPY);
    return result;
}

void DrawAlphaImgListDC(fw::TCustomImageList* list, win::HDC dc, int x, int y, int imageIndex, int blend,
                        fw::TColor grayedColor, int state, int numGlyphs, bool reflected) {
    if (!list || !dc || !list->HandleAllocated()) return;
    // A reflection needs half the height again: a list 32 high uses a scratch bitmap 48 high.
    const int w = list->Width(), h = list->Height() + (reflected ? list->Height() / 2 : 0);
    auto scratch = Bitmap32(w, h);
    // The scratch bitmap starts as a copy of the target area, so whatever the drawing leaves alone
    // goes back unchanged.
    win::BitBlt(scratch->Canvas()->Handle(), 0, 0, w, h, dc, x, y, win::SRCCOPY);
    DrawAlphaImgList(list, scratch.get(), 0, 0, imageIndex, blend, grayedColor, state, numGlyphs, reflected);
    win::BitBlt(dc, x, y, w, h, scratch->Canvas()->Handle(), 0, 0, win::SRCCOPY);
}

int ScreenColorDepth() {
    return win::GetDeviceCaps(nullptr, win::BITSPIXEL);
}

void AlphaImageListUnitStartup() {
    // Only the call that finds the count at 0 registers the class; later ones just raise the
    // count.
    if (g_unitStartCount++ != 0) return;
    fw::RegisterClasses<TsAlphaImageList>();
}

void AlphaImageListUnitShutdown() {
    // The count stops at 0, so a surplus call does no harm to the next start. The class is not
    // unregistered.
    if (g_unitStartCount > 0) --g_unitStartCount;
}

}  // namespace skin
