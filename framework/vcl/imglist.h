/// @file
/// Image list components: TCustomImageList over a platform image list (created on first use),
/// with change links that tell the controls drawing from it, and TImageList, which publishes it.
#pragma once

#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/classes.h"
#include "platform/controls/imagelist.h"

namespace fw {

/// How an image list draws an image: with the focus or selection blend, normally, or transparently.
enum TDrawingStyle {
    dsFocus,       ///< Blended with the blend colour at 25%.
    dsSelected,    ///< Blended with the blend colour at 50%.
    dsNormal,      ///< Drawn on the background colour.
    dsTransparent  ///< Drawn with its mask, the background showing through.
};
/// Whether an image list draws an image or its mask.
enum TImageType {
    itImage,  ///< The image.
    itMask    ///< The mask.
};

class TCustomImageList;

/// Told about every change of the image list it is registered with.
class TChangeLink : public TObject {
    FW_CLASS(TChangeLink, TObject)
public:
    TChangeLink() = default;
    ~TChangeLink() override;  ///< unregisters from its sender
    TChangeLink(const TChangeLink&) = delete;
    TChangeLink& operator=(const TChangeLink&) = delete;
    /// The image list the link is registered with, or null.
    TCustomImageList* Sender() const { return sender_; }
    /// Records the image list (RegisterChanges sets it).
    void SetSender(TCustomImageList* value) { sender_ = value; }
    /// Called on a change of the image list: raises OnChange.
    virtual void Change();
    /// Raised when the image list changed.
    TNotifyEvent OnChange;

private:
    TCustomImageList* sender_ = nullptr;
};

/// A list of same-sized images with masks, drawn by controls and menus; controls hear of changes through
/// change links.
class TCustomImageList : public TComponent {
    FW_CLASS(TCustomImageList, TComponent)
public:
    /// An image list of 16 x 16 images owned by owner.
    explicit TCustomImageList(TComponent* owner);
    /// CreateSize: EInvalidOperation "Invalid image size" unless 1 <= width and 1 <= height <= 32768.
    TCustomImageList(TComponent* owner, int width, int height);
    ~TCustomImageList() override;

    void Assign(TPersistent* source) override;

    /// Adds an image with its mask (null: none). Index errors raise EInvalidOperation ("Invalid ImageList
    /// Index" / "Failed to replace image" / "Failed to remove image"); Add* return the index of the first
    /// image added.
    int Add(TBitmap* image, TBitmap* mask);
    /// Adds an icon; returns its index.
    int AddIcon(TIcon* image);
    /// Adds a bitmap, masking the pixels of maskColor; returns the index of the first image added.
    int AddMasked(TBitmap* image, TColor maskColor);
    /// Appends every image of another list.
    void AddImages(TCustomImageList* value);
    /// Inserts an image with its mask (null: none) before index.
    void Insert(int index, TBitmap* image, TBitmap* mask);
    /// Inserts an icon before index.
    void InsertIcon(int index, TIcon* image);
    /// Inserts a bitmap before index, masking the pixels of maskColor.
    void InsertMasked(int index, TBitmap* image, TColor maskColor);
    /// Replaces the image at index.
    void Replace(int index, TBitmap* image, TBitmap* mask);
    /// Replaces the image at index with an icon.
    void ReplaceIcon(int index, TIcon* image);
    /// Replaces the image at index, masking the pixels of maskColor.
    void ReplaceMasked(int index, TBitmap* newImage, TColor maskColor);
    /// Deletes the image at index.
    void Delete(int index);
    /// Moves an image from curIndex to newIndex.
    void Move(int curIndex, int newIndex);
    /// Deletes every image.
    void Clear();
    /// The number of images.
    int Count();

    /// Draws image index at (x, y) on canvas (grayed when not enabled).
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);
    /// Draws image index with an explicit drawing style and image type.
    void Draw(TCanvas* canvas, int x, int y, int index, TDrawingStyle drawingStyle, TImageType imageType,
              bool enabled = true);
    /// Draws image imageIndex with overlay number overlay (0..14, see Overlay) on top.
    void DrawOverlay(TCanvas* canvas, int x, int y, int imageIndex, int overlay, bool enabled = true);
    /// Makes image imageIndex the overlay number overlay (0..14); false on failure.
    bool Overlay(int imageIndex, int overlay);
    /// The image drawn on a bitmap of the list's size; false without a handle or for a bad index.
    bool GetBitmap(int index, TBitmap* image);
    /// Copies image index into an icon.
    void GetIcon(int index, TIcon* image);
    /// Copies image index into an icon with a drawing style and image type.
    void GetIcon(int index, TIcon* image, TDrawingStyle drawingStyle, TImageType imageType);

    /// True when the platform list exists.
    bool HandleAllocated() const { return handle_ != nullptr; }
    /// The platform list, created on first use.
    win::HIMAGELIST Handle();
    /// Takes another list (destroying the current one unless ShareImages); the size follows it.
    void SetHandle(win::HIMAGELIST value);

    /// The width of the images.
    int Width() const { return width_; }
    /// Sets the width of the images (the images are cleared).
    void SetWidth(int value);
    /// The height of the images.
    int Height() const { return height_; }
    /// Sets the height of the images (the images are cleared).
    void SetHeight(int value);
    /// How many images the list grows by.
    int AllocBy() const { return allocBy_; }
    /// Sets how many images the list grows by.
    void SetAllocBy(int value) { allocBy_ = value; }
    /// clNone: no background (CLR_NONE); clDefault: CLR_DEFAULT.
    TColor BkColor() const;
    /// Sets the background colour images are drawn on.
    void SetBkColor(TColor value);
    /// The colour blended over images drawn dsFocus or dsSelected.
    TColor BlendColor() const { return blendColor_; }
    /// Sets the blend colour.
    void SetBlendColor(TColor value) { blendColor_ = value; }
    /// The default drawing style.
    TDrawingStyle DrawingStyle() const { return drawingStyle_; }
    /// Sets the default drawing style.
    void SetDrawingStyle(TDrawingStyle value);
    /// The default image type.
    TImageType ImageType() const { return imageType_; }
    /// Sets the default image type.
    void SetImageType(TImageType value);
    /// True when images have masks.
    bool Masked() const { return masked_; }
    /// Sets whether images have masks (the list is made again).
    void SetMasked(bool value);
    /// True when the platform list is shared and not destroyed with this object.
    bool ShareImages() const { return shareImages_; }
    /// Sets whether the platform list is shared.
    void SetShareImages(bool value) { shareImages_ = value; }

    /// Registers a change link to be told of changes.
    void RegisterChanges(TChangeLink* value);
    /// Unregisters a change link.
    void UnRegisterChanges(TChangeLink* value);
    /// Holds change notifications back until the matching EndUpdate.
    void BeginUpdate() { ++updateCount_; }
    /// Ends a batch begun by BeginUpdate; reports a change that happened meanwhile.
    void EndUpdate();

    /// Raised after the images changed.
    TNotifyEvent OnChange;

    /// Publishes the image list's properties for form descriptions.
    static void Publish(TPublisher<TCustomImageList>& p);

    /// The platform colour of a framework colour: clNone -> CLR_NONE, clDefault -> CLR_DEFAULT.
    static win::COLORREF RGBColorOf(TColor color);
    /// The framework colour of a platform colour: CLR_NONE -> clNone, CLR_DEFAULT -> clDefault.
    static TColor ColorOfRGB(win::COLORREF color);

protected:
    /// Called on every change (not while updating): the change links, then OnChange.
    virtual void Change();
    /// Draws image index on canvas at (x, y) with platform drawing flags style.
    virtual void DoDraw(int index, TCanvas* canvas, int x, int y, unsigned style, bool enabled);
    void AssignTo(TPersistent* dest) override;
    /// Destroys the platform list unless ShareImages; the handle becomes null.
    void FreeHandle();
    /// Width and height from a platform list (kept when it cannot tell).
    void SetNewDimensions(win::HIMAGELIST value);
    /// Sets the fields without side effects (for descendants that rebuild the list themselves).
    void SetSizeFields(int width, int height) {
        width_ = width;
        height_ = height;
    }
    /// Sets the handle without side effects.
    void SetHandleField(win::HIMAGELIST value) { handle_ = value; }
    /// Sets the mask flag without side effects.
    void SetMaskedField(bool value) { masked_ = value; }
    /// The flags of a new platform list.
    unsigned CreationFlags() const;

private:
    void Initialize(int width, int height);
    void CreateImageList();
    void CheckIndex(int index, const char* message);
    std::vector<TChangeLink*> clients_;
    win::HIMAGELIST handle_ = nullptr;
    int width_ = 16;
    int height_ = 16;
    int allocBy_ = 4;
    TColor bkColor_ = clNone;  ///< used while there is no handle
    TColor blendColor_ = clNone;
    TDrawingStyle drawingStyle_ = dsNormal;
    TImageType imageType_ = itImage;
    bool masked_ = true;
    bool shareImages_ = false;
    int updateCount_ = 0;
    bool changed_ = false;
};

/// The image list class that form descriptions name.
class TImageList : public TCustomImageList {
    FW_CLASS(TImageList, TCustomImageList)
public:
    /// An image list of 16 x 16 images owned by owner.
    explicit TImageList(TComponent* owner) : TCustomImageList(owner) {}
    /// An image list of width x height images owned by owner.
    TImageList(TComponent* owner, int width, int height) : TCustomImageList(owner, width, height) {}
};

}  // namespace fw
