// The alpha image list: an image list that keeps, for every image, the bytes of the PNG or icon
// file it came from ("ImgData" in form descriptions) and builds a 32-bit platform list from them,
// so that glyphs with real alpha are drawn blended over skinned backgrounds. Also the glyph
// drawing routines of the skinned buttons and tool bars, the file-type test and images from
// resources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/graphics/graphics.h"
#include "framework/rtl/classes.h"
#include "framework/vcl/imglist.h"

namespace skin {

/// The file format of an image list item's data: PNG or icon.
enum TsImageFormat { ifPNG, ifICO };

/// Largest item data accepted from a form description or a file.
inline constexpr std::size_t kMaxImgDataSize = std::size_t{32} << 20;

/// Checks item data before it is kept: empty data passes; otherwise it must be at most
/// kMaxImgDataSize bytes and be a PNG file whose chunks all lie inside the data up to IEND, with a
/// sane header, or an icon file whose directory and images lie inside the data. Raises
/// fw::EInvalidGraphic ("Invalid image data: ...") naming what is wrong.
void CheckImgData(const std::uint8_t* data, std::size_t size);
/// The format the data claims by its signature; false when it is neither.
bool ImgDataFormat(const std::uint8_t* data, std::size_t size, TsImageFormat& format);
/// Reads item data from the rest of `source` into `target`: the size is checked against the limit
/// before anything is allocated, then the bytes are checked with CheckImgData. On error `target`
/// keeps what it held.
void ReadImgData(fw::TStream& source, fw::TMemoryStream& target);

class TsImgListItems;
class TsAlphaImageList;

/// One image of an alpha image list: the bytes of the PNG or icon file it came from, its format and pixel
/// format. The list's collection owns it.
class TsImgListItem : public fw::TCollectionItem {
    FW_CLASS(TsImgListItem, fw::TCollectionItem)
public:
    /// Makes an empty PNG item in collection.
    explicit TsImgListItem(fw::TCollection* collection);
    /// Frees the data.
    ~TsImgListItem() override;

    /// Format, pixel format and a copy of the data of another item.
    void Assign(fw::TPersistent* source) override;
    /// "ImgData": the file's bytes as one binary block, always written.
    void DefineProperties(fw::TFiler* filer) override;

    /// The format of the item's data.
    ///@{
    TsImageFormat ImageFormat() const { return imageFormat_; }
    void SetImageFormat(TsImageFormat value) { imageFormat_ = value; }
    ///@}
    /// The pixel format the image is built with (pf32bit by default).
    ///@{
    fw::TPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(fw::TPixelFormat value) { pixelFormat_ = value; }
    ///@}
    /// The source data (owned).
    fw::TMemoryStream* ImgData() const { return imgData_.get(); }
    /// The collection holding the item.
    TsImgListItems* Items() const { return items_; }

    static void Publish(fw::TPublisher<TsImgListItem>& p);

private:
    void ReadData(fw::TStream& stream);
    void WriteData(fw::TStream& stream);
    TsImageFormat imageFormat_ = ifPNG;
    fw::TPixelFormat pixelFormat_ = fw::pf32bit;
    TsImgListItems* items_ = nullptr;
    std::unique_ptr<fw::TMemoryStream> imgData_;
};

/// The items of an alpha image list, in image order. The list owns the collection.
class TsImgListItems : public fw::TOwnedCollection {
    FW_CLASS(TsImgListItems, fw::TOwnedCollection)
public:
    /// Makes the empty collection of owner.
    explicit TsImgListItems(TsAlphaImageList* owner);
    TsImgListItem* GetItem(int index) const;  ///< The item at index (fw::EListError for a bad index).
    /// Copies value into the item at index.
    void SetItem(int index, TsImgListItem* value);
    /// Adds an empty item at the end.
    TsImgListItem* AddItem() { return static_cast<TsImgListItem*>(Add()); }
    /// The list the collection belongs to.
    TsAlphaImageList* ImageList() const { return owner_; }

private:
    TsAlphaImageList* owner_;
};

/// An image list that keeps, for every image, the bytes of the PNG or icon file it came from and builds a
/// 32-bit platform list from them, so that glyphs with real alpha are drawn blended over skinned backgrounds.
class TsAlphaImageList : public fw::TImageList {
    FW_CLASS(TsAlphaImageList, fw::TImageList)
public:
    /// Makes an empty list owned by owner.
    explicit TsAlphaImageList(fw::TComponent* owner);
    /// Frees the items.
    ~TsAlphaImageList() override;

    /// Copies another alpha image list with its items (anything else as an image list); null empties the
    /// list.
    void Assign(fw::TPersistent* source) override;
    /// Called after a form description set the properties: the platform list made and built from the items.
    void Loaded() override;

    /// The items (owned by the list).
    TsImgListItems* Items() const { return items_.get(); }
    /// Copies the items of value.
    void SetItems(TsImgListItems* value);

    /// Builds the platform list from the items (nothing without a handle).
    void GenerateStdList();
    /// The image `index` as a 32-bit bitmap: a PNG item's own pixels (resampled with the Mitchell
    /// filter to the size Bitmap already has when that differs from the list's), otherwise the
    /// platform list's image. False without a handle or bitmap, or for a bad index.
    bool GetBitmap32(int index, fw::TBitmap* bitmap);
    /// Appends a PNG or icon file (by its signature) as a new item; false when the file is not one.
    bool TryLoadFromFile(const std::string& fileName);
    /// TryLoadFromFile, telling the user when it fails.
    void LoadFromFile(const std::string& fileName);
    /// Replaces the items by copies of source's and builds the platform list anew.
    void CopyImages(TsAlphaImageList* source);
    /// Width and height from a platform list (kept when it cannot tell).
    void SetNewDimensions(win::HIMAGELIST value);
    /// Empties the data of every item.
    void ItemsClear();
    /// True when the items keep their data after the platform list is built (design time, or once kept).
    bool IsDuplicated() const;
    /// Starts a change that does not notify the list's users until MvEndUpdate.
    void MvBeginUpdate() { changing_ = true; }
    /// Ends the change; doChange notifies the users.
    void MvEndUpdate(bool doChange);

    /// Makes the empty 32-bit platform list in the list's size.
    void CreateImgList();
    /// Frees the platform list (unless shared) and notifies the users.
    void KillImgList();

    /// True once the platform list was built from the items.
    bool Generated() const { return generated_; }

    static void Publish(fw::TPublisher<TsAlphaImageList>& p);

protected:
    void AssignTo(fw::TPersistent* dest) override;
    void Change() override;
    void DoDraw(int index, fw::TCanvas* canvas, int x, int y, unsigned style, bool enabled) override;

private:
    std::unique_ptr<TsImgListItems> items_;
    bool generated_ = false;
    bool changing_ = false;
    bool keepData_ = false;
};

/// The file starts with the PNG signature (ifPNG), or with two zero bytes and has the extension
/// "ico" (ifICO).
bool GetImageFormat(const std::string& fileName, TsImageFormat& format);
/// True when the file holds more than min(length, 8) bytes and starts with the magic bytes.
bool HaveMagic(const std::string& fileName, const std::uint8_t* magic, int length);
/// Appends an icon resource (in the list's size) or a PNG resource (RCDATA) to the platform list.
bool AddImageFromRes(win::HINSTANCE instance, fw::TCustomImageList* list, const std::string& name,
                     TsImageFormat format);
/// Draws cell `state` of image `imageIndex` (NumGlyphs cells side by side) into a 32-bit bitmap at
/// (left, top) and returns the cell size. A state past the last cell draws the last cell.
win::SIZE DrawAlphaImgList(fw::TCustomImageList* list, fw::TBitmap* destBmp, int left, int top,
                           int imageIndex, int blend, fw::TColor grayedColor, int state, int numGlyphs,
                           bool reflected);
/// The same on a device context, through a scratch bitmap of the list's size.
void DrawAlphaImgListDC(fw::TCustomImageList* list, win::HDC dc, int x, int y, int imageIndex, int blend,
                        fw::TColor grayedColor, int state, int numGlyphs, bool reflected);
/// The screen's bits per pixel.
int ScreenColorDepth();

/// Unit start-up and shut-down: register the class for form descriptions.
void AlphaImageListUnitStartup();
/// Ends the unit.
void AlphaImageListUnitShutdown();

}  // namespace skin
