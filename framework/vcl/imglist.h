/// @file
/// Image list components: TCustomImageList over a platform image list (created on first use),
/// with change links that tell the controls drawing from it, and TImageList, which publishes it.
#pragma once

#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/classes.h"
#include "platform/controls/imagelist.h"

namespace fw {

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType { itImage, itMask };

class TCustomImageList;

/// Told about every change of the image list it is registered with.
class TChangeLink : public TObject {
    FW_CLASS(TChangeLink, TObject)
public:
    TChangeLink() = default;
    ~TChangeLink() override;  ///< unregisters from its sender
    TChangeLink(const TChangeLink&) = delete;
    TChangeLink& operator=(const TChangeLink&) = delete;
    TCustomImageList* Sender() const { return sender_; }
    void SetSender(TCustomImageList* value) { sender_ = value; }
    virtual void Change();
    TNotifyEvent OnChange;

private:
    TCustomImageList* sender_ = nullptr;
};

class TCustomImageList : public TComponent {
    FW_CLASS(TCustomImageList, TComponent)
public:
    explicit TCustomImageList(TComponent* owner);
    /// CreateSize: EInvalidOperation "Invalid image size" unless 1 <= width and 1 <= height <= 32768.
    TCustomImageList(TComponent* owner, int width, int height);
    ~TCustomImageList() override;

    void Assign(TPersistent* source) override;

    /// Images. Index errors raise EInvalidOperation ("Invalid ImageList Index" / "Failed to
    /// replace image" / "Failed to remove image"); Add* return the index of the first image added.
    int Add(TBitmap* image, TBitmap* mask);
    int AddIcon(TIcon* image);
    int AddMasked(TBitmap* image, TColor maskColor);
    void AddImages(TCustomImageList* value);
    void Insert(int index, TBitmap* image, TBitmap* mask);
    void InsertIcon(int index, TIcon* image);
    void InsertMasked(int index, TBitmap* image, TColor maskColor);
    void Replace(int index, TBitmap* image, TBitmap* mask);
    void ReplaceIcon(int index, TIcon* image);
    void ReplaceMasked(int index, TBitmap* newImage, TColor maskColor);
    void Delete(int index);
    void Move(int curIndex, int newIndex);
    void Clear();
    int Count();

    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);
    void Draw(TCanvas* canvas, int x, int y, int index, TDrawingStyle drawingStyle, TImageType imageType,
              bool enabled = true);
    void DrawOverlay(TCanvas* canvas, int x, int y, int imageIndex, int overlay, bool enabled = true);
    bool Overlay(int imageIndex, int overlay);
    /// The image drawn on a bitmap of the list's size; false without a handle or for a bad index.
    bool GetBitmap(int index, TBitmap* image);
    void GetIcon(int index, TIcon* image);
    void GetIcon(int index, TIcon* image, TDrawingStyle drawingStyle, TImageType imageType);

    bool HandleAllocated() const { return handle_ != nullptr; }
    /// The platform list, created on first use.
    win::HIMAGELIST Handle();
    /// Takes another list (destroying the current one unless ShareImages); the size follows it.
    void SetHandle(win::HIMAGELIST value);

    int Width() const { return width_; }
    void SetWidth(int value);
    int Height() const { return height_; }
    void SetHeight(int value);
    int AllocBy() const { return allocBy_; }
    void SetAllocBy(int value) { allocBy_ = value; }
    /// clNone: no background (CLR_NONE); clDefault: CLR_DEFAULT.
    TColor BkColor() const;
    void SetBkColor(TColor value);
    TColor BlendColor() const { return blendColor_; }
    void SetBlendColor(TColor value) { blendColor_ = value; }
    TDrawingStyle DrawingStyle() const { return drawingStyle_; }
    void SetDrawingStyle(TDrawingStyle value);
    TImageType ImageType() const { return imageType_; }
    void SetImageType(TImageType value);
    bool Masked() const { return masked_; }
    void SetMasked(bool value);
    bool ShareImages() const { return shareImages_; }
    void SetShareImages(bool value) { shareImages_ = value; }

    void RegisterChanges(TChangeLink* value);
    void UnRegisterChanges(TChangeLink* value);
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();

    TNotifyEvent OnChange;

    static void Publish(TPublisher<TCustomImageList>& p);

    /// The platform colour of a framework colour: clNone -> CLR_NONE, clDefault -> CLR_DEFAULT.
    static win::COLORREF RGBColorOf(TColor color);
    static TColor ColorOfRGB(win::COLORREF color);

protected:
    /// Called on every change (not while updating): the change links, then OnChange.
    virtual void Change();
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
    void SetHandleField(win::HIMAGELIST value) { handle_ = value; }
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

class TImageList : public TCustomImageList {
    FW_CLASS(TImageList, TCustomImageList)
public:
    explicit TImageList(TComponent* owner) : TCustomImageList(owner) {}
    TImageList(TComponent* owner, int width, int height) : TCustomImageList(owner, width, height) {}
};

}  // namespace fw
