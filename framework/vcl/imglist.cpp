/*
 * Wraps a platform image list in a component that stores equally sized pictures, draws them and
 * reports changes to registered links. The platform list is made lazily: Handle() creates it from
 * the stored size, mask flag and background colour, so much of the code has to cope with a null
 * handle_. Mutators act on the platform list and then call Change, which notifies at once or,
 * inside BeginUpdate and EndUpdate, only records that something happened. Both Draw overloads and
 * DrawOverlay turn enum settings into platform flags and end in DoDraw, which has separate paths
 * for enabled and disabled images. shareImages_ decides whether the destructor, SetHandle and
 * FreeHandle destroy the platform list.
 */
#include "framework/vcl/imglist.h"

#include <algorithm>
#include <cstring>

namespace fw {

namespace {

// Indexed directly by TDrawingStyle, so the entries must stay in the enum's order: dsFocus is 0
// and picks ILD_FOCUS, dsTransparent is 3 and picks ILD_TRANSPARENT.
constexpr unsigned kDrawingStyles[] = {win::ILD_FOCUS, win::ILD_SELECTED, win::ILD_NORMAL,
                                       win::ILD_TRANSPARENT};
// Indexed by TImageType; itImage adds no flag, itMask adds ILD_MASK.
constexpr unsigned kImageTypes[] = {0, win::ILD_MASK};

[[noreturn]] void InvalidSize() {
    throw EInvalidOperation("Invalid image size");
}

// A 32-bit premultiplied bitmap of the given colour where `shape` is set, transparent elsewhere.
void PaintShape(win::HDC dc, int x, int y, int w, int h, const std::vector<std::uint8_t>& shape,
                win::COLORREF colour) {
    win::BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A negative height makes the bitmap top-down, so px[0] is the top-left pixel and the rows run
    // in the same order as shape.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    win::HBITMAP bmp = win::CreateDIBSection(nullptr, &bi, win::DIB_RGB_COLORS, &bits, nullptr, 0);
    // Without a bitmap nothing is painted and no error is raised.
    if (!bmp || !bits) return;
    auto* px = static_cast<std::uint32_t*>(bits);
    // A COLORREF holds red in its low byte, while the bitmap wants it in bits 16 to 23, so red and
    // blue trade places: 0x00112233 becomes 0xFF332211. With alpha at 255 the premultiplied value
    // equals the plain colour.
    const std::uint32_t c =
        0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    // The loop is bounded by shape, not by the bitmap, so shape must hold no more than w * h
    // entries.
    for (std::size_t i = 0; i < shape.size(); ++i) px[i] = shape[i] ? c : 0;
    win::HDC mem = win::CreateCompatibleDC(nullptr);
    win::HGDIOBJ old = win::SelectObject(mem, bmp);
    // Constant alpha 255 leaves the blending to the per-pixel alpha: set pixels replace the
    // target, zero pixels leave it as it was.
    win::BLENDFUNCTION bf{win::AC_SRC_OVER, 0, 255, win::AC_SRC_ALPHA};
    win::AlphaBlend(dc, x, y, w, h, mem, 0, 0, w, h, bf);
    // The bitmap has to leave the device context before it is deleted, since GDI does not delete a
    // bitmap that is still selected.
    win::SelectObject(mem, old);
    win::DeleteDC(mem);
    win::DeleteObject(bmp);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TChangeLink

TChangeLink::~TChangeLink() {
    // Removes this link from the list's clients_, which would otherwise keep a pointer to a
    // destroyed link.
    if (sender_) sender_->UnRegisterChanges(this);
}

void TChangeLink::Change() {
    // Passes the image list, not the link, as the event's sender.
    if (OnChange) OnChange(sender_);
}

// ---------------------------------------------------------------------------------------------
// TCustomImageList

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {
    Initialize(16, 16);
}

TCustomImageList::TCustomImageList(TComponent* owner, int width, int height) : TComponent(owner) {
    Initialize(width, height);
}

void TCustomImageList::Initialize(int width, int height) {
    // Both limits are inclusive: 1 and 32768 pass, 0 and 32769 throw. The check comes before the
    // fields are set, and no platform list is created here.
    if (width < 1 || height < 1 || width > 32768 || height > 32768) InvalidSize();
    width_ = width;
    height_ = height;
}

TCustomImageList::~TCustomImageList() {
    // Links can outlive the list. Clearing their sender keeps their destructors from calling
    // UnRegisterChanges on a list that is gone.
    for (TChangeLink* link : clients_) link->SetSender(nullptr);
    clients_.clear();
    if (handle_ && !shareImages_) win::ImageList_Destroy(handle_);
    handle_ = nullptr;
}

win::COLORREF TCustomImageList::RGBColorOf(TColor color) {
    // The two special colours are mapped first because they stand for platform markers rather than
    // real colours, and must not go through ColorToRGB.
    if (color == clNone) return win::CLR_NONE;
    if (color == clDefault) return win::CLR_DEFAULT;
    return static_cast<win::COLORREF>(ColorToRGB(color));
}

TColor TCustomImageList::ColorOfRGB(win::COLORREF color) {
    // Reverses RGBColorOf for the two markers; other values come back as plain RGB.
    if (color == win::CLR_NONE) return clNone;
    if (color == win::CLR_DEFAULT) return clDefault;
    return static_cast<TColor>(color);
}

unsigned TCustomImageList::CreationFlags() const {
    // SetMasked and Assign depend on this reflecting the current masked_, because a platform
    // list's mask flag is fixed when it is created.
    return win::ILC_COLOR32 | (masked_ ? win::ILC_MASK : 0u);
}

void TCustomImageList::CreateImageList() {
    // allocBy_ serves as both the initial capacity and the growth step. It is read only here, so a
    // later SetAllocBy affects the next list created, not the present one.
    handle_ = win::ImageList_Create(width_, height_, CreationFlags(), allocBy_, allocBy_);
    if (!handle_) throw EInvalidOperation("Invalid image size");
    // Carries over a background colour that was set before the platform list existed.
    win::ImageList_SetBkColor(handle_, RGBColorOf(bkColor_));
}

win::HIMAGELIST TCustomImageList::Handle() {
    // Adding images goes through here, which is how an empty component gets its platform list.
    if (!handle_) CreateImageList();
    return handle_;
}

void TCustomImageList::SetHandle(win::HIMAGELIST value) {
    // Setting the same handle again must do nothing, or the next line could destroy the very list
    // being kept.
    if (value == handle_) return;
    if (handle_ && !shareImages_) win::ImageList_Destroy(handle_);
    handle_ = value;
    if (handle_) {
        SetNewDimensions(handle_);
        // Keeps bkColor_ in step with the adopted list, so BkColor gives the same answer after the
        // handle is freed.
        bkColor_ = ColorOfRGB(win::ImageList_GetBkColor(handle_));
    }
    Change();
}

void TCustomImageList::FreeHandle() {
    if (handle_ && !shareImages_) win::ImageList_Destroy(handle_);
    // Size, colours and flags stay in their fields, so the next call to Handle() builds an empty
    // list with the same settings.
    handle_ = nullptr;
    Change();
}

void TCustomImageList::SetNewDimensions(win::HIMAGELIST value) {
    // The size is read into locals so that a failed query leaves width_ and height_ as they were.
    int cx = 0, cy = 0;
    if (win::ImageList_GetIconSize(value, &cx, &cy)) {
        width_ = cx;
        height_ = cy;
    }
}

void TCustomImageList::SetWidth(int value) {
    if (value == width_) return;
    if (value < 1 || value > 32768) InvalidSize();
    width_ = value;
    // Resizing a platform list also removes its images. Without a handle the new width just waits
    // for CreateImageList.
    if (handle_) win::ImageList_SetIconSize(handle_, width_, height_);
    // Clear already calls Change, so outside an update block one width change notifies the links
    // twice.
    Clear();
    Change();
}

void TCustomImageList::SetHeight(int value) {
    if (value == height_) return;
    if (value < 1 || value > 32768) InvalidSize();
    height_ = value;
    // Works as in SetWidth: the images are lost, and a missing handle is not created.
    if (handle_) win::ImageList_SetIconSize(handle_, width_, height_);
    Clear();
    Change();
}

TColor TCustomImageList::BkColor() const {
    // The platform list is the authority while it exists, because code holding the handle can
    // change its colour directly.
    return handle_ ? ColorOfRGB(win::ImageList_GetBkColor(handle_)) : bkColor_;
}

void TCustomImageList::SetBkColor(TColor value) {
    // The field is stored even when a handle exists, so that a list created later starts with this
    // colour.
    bkColor_ = value;
    if (handle_) win::ImageList_SetBkColor(handle_, RGBColorOf(value));
    Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle value) {
    if (value == drawingStyle_) return;
    drawingStyle_ = value;
    Change();
}

void TCustomImageList::SetImageType(TImageType value) {
    if (value == imageType_) return;
    imageType_ = value;
    Change();
}

void TCustomImageList::SetMasked(bool value) {
    if (value == masked_) return;
    masked_ = value;
    if (handle_) {
        // A new list with the new flags; the images come along as icons.
        win::HIMAGELIST old = handle_;
        // CreateImageList overwrites handle_, so the old list is held in a local until its images
        // have been copied.
        handle_ = nullptr;
        CreateImageList();
        // Takes the colour from the old list itself, replacing the one CreateImageList has just
        // set from bkColor_.
        win::ImageList_SetBkColor(handle_, win::ImageList_GetBkColor(old));
        for (int i = 0, n = win::ImageList_GetImageCount(old); i < n; ++i) {
            win::HICON icon = win::ImageList_GetIcon(old, i, win::ILD_NORMAL);
            win::ImageList_AddIcon(handle_, icon);
            // ImageList_GetIcon creates a new icon for the caller, and adding it to a list only
            // copies its picture, so each one is destroyed here.
            if (icon) win::DestroyIcon(icon);
        }
        if (!shareImages_) win::ImageList_Destroy(old);
    }
    Change();
}

int TCustomImageList::Count() {
    // Asking for the count does not create the platform list; without one the answer is 0.
    return handle_ ? win::ImageList_GetImageCount(handle_) : 0;
}

void TCustomImageList::CheckIndex(int index, const char* message) {
    // Without a handle Count() is 0 and every index throws, so callers may use handle_ directly
    // once this returns.
    if (index < 0 || index >= Count()) throw EInvalidOperation(message);
}

int TCustomImageList::Add(TBitmap* image, TBitmap* mask) {
    // A null image returns -1 before Handle() is called, so it neither creates the platform list
    // nor notifies.
    if (!image) return -1;
    int r = win::ImageList_Add(Handle(), image->Handle(), mask ? mask->Handle() : nullptr);
    Change();
    return r;
}

int TCustomImageList::AddIcon(TIcon* image) {
    if (!image) return -1;
    int r = win::ImageList_AddIcon(Handle(), image->Handle());
    Change();
    return r;
}

int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor) {
    if (!image) return -1;
    // Pixels matching the key colour are turned into the mask by the platform call, which is why
    // no separate mask bitmap is needed.
    int r = win::ImageList_AddMasked(Handle(), image->Handle(),
                                     static_cast<win::COLORREF>(ColorToRGB(maskColor)));
    Change();
    return r;
}

void TCustomImageList::AddImages(TCustomImageList* value) {
    if (!value || !value->HandleAllocated()) return;
    win::HIMAGELIST src = value->Handle();
    BeginUpdate();
    // The count is read once before the loop, so appending a list to itself doubles it instead of
    // running on forever.
    for (int i = 0, n = win::ImageList_GetImageCount(src); i < n; ++i) {
        win::HICON icon = win::ImageList_GetIcon(src, i, win::ILD_NORMAL);
        win::ImageList_AddIcon(Handle(), icon);
        if (icon) win::DestroyIcon(icon);
        // Inside the update block this only sets changed_, so the copy causes at most one
        // notification, and none if the source was empty.
        Change();
    }
    EndUpdate();
}

void TCustomImageList::Insert(int index, TBitmap* image, TBitmap* mask) {
    // Index may equal Count(), which appends. It is checked before Add so that a bad index leaves
    // the list untouched.
    if (index < 0 || index > Count()) throw EInvalidOperation("Invalid ImageList Index");
    BeginUpdate();
    int added = Add(image, mask);
    // The new image lands at the end and is swapped down one place at a time, which keeps the
    // others in order. Inserting N at 1 in A B C D gives A B C D N, then swaps 4-3, 3-2 and 2-1
    // yield A N B C D. A failed add returns -1 and skips the loop.
    for (int i = added; i > index && added >= 0; --i)
        win::ImageList_Copy(handle_, i, handle_, i - 1, win::ILCF_SWAP);
    Change();
    EndUpdate();
}

void TCustomImageList::InsertIcon(int index, TIcon* image) {
    if (index < 0 || index > Count()) throw EInvalidOperation("Invalid ImageList Index");
    BeginUpdate();
    int added = AddIcon(image);
    // Same downward swapping as in Insert; with index equal to the old count there is nothing to
    // swap.
    for (int i = added; i > index && added >= 0; --i)
        win::ImageList_Copy(handle_, i, handle_, i - 1, win::ILCF_SWAP);
    Change();
    EndUpdate();
}

void TCustomImageList::InsertMasked(int index, TBitmap* image, TColor maskColor) {
    if (index < 0 || index > Count()) throw EInvalidOperation("Invalid ImageList Index");
    BeginUpdate();
    int added = AddMasked(image, maskColor);
    // AddMasked has put the image last; adjacent swaps bring it down to index without disturbing
    // the order of the rest.
    for (int i = added; i > index && added >= 0; --i)
        win::ImageList_Copy(handle_, i, handle_, i - 1, win::ILCF_SWAP);
    Change();
    EndUpdate();
}

void TCustomImageList::Replace(int index, TBitmap* image, TBitmap* mask) {
    CheckIndex(index, "Invalid ImageList Index");
    if (!image || !win::ImageList_Replace(handle_, index, image->Handle(), mask ? mask->Handle() : nullptr))
        throw EInvalidOperation("Failed to replace image");
    Change();
}

void TCustomImageList::ReplaceIcon(int index, TIcon* image) {
    CheckIndex(index, "Invalid ImageList Index");
    // The platform call appends when given index -1; CheckIndex has already ruled that out, so
    // this can only overwrite an existing image.
    if (!image || win::ImageList_ReplaceIcon(handle_, index, image->Handle()) < 0)
        throw EInvalidOperation("Failed to replace image");
    Change();
}

void TCustomImageList::ReplaceMasked(int index, TBitmap* newImage, TColor maskColor) {
    CheckIndex(index, "Invalid ImageList Index");
    if (!newImage) throw EInvalidOperation("Failed to replace image");
    // Added at the end with its key colour, then moved into place.
    int added = win::ImageList_AddMasked(handle_, newImage->Handle(),
                                         static_cast<win::COLORREF>(ColorToRGB(maskColor)));
    if (added < 0) throw EInvalidOperation("Failed to replace image");
    // ILCF_MOVE copies the picture over the one at index and leaves the source in place, so the
    // appended copy still has to be removed.
    win::ImageList_Copy(handle_, index, handle_, added, win::ILCF_MOVE);
    while (win::ImageList_GetImageCount(handle_) > added) win::ImageList_Remove(handle_, added);
    Change();
}

void TCustomImageList::Delete(int index) {
    // Negative values are let through on purpose of Clear, which passes -1, the platform's value
    // for removing all images. Without a handle, -1 removes nothing but still notifies.
    if (index >= Count()) throw EInvalidOperation("Invalid ImageList Index");
    if (handle_ && !win::ImageList_Remove(handle_, index)) throw EInvalidOperation("Failed to remove image");
    Change();
}

void TCustomImageList::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    CheckIndex(curIndex, "Invalid ImageList Index");
    CheckIndex(newIndex, "Invalid ImageList Index");
    // Neighbours are swapped step by step so the images in between shift by one and keep their
    // order. Moving 1 to 3 in A B C D swaps 1-2, then 2-3, and gives A C D B.
    const int step = curIndex < newIndex ? 1 : -1;
    for (int i = curIndex; i != newIndex; i += step)
        win::ImageList_Copy(handle_, i, handle_, i + step, win::ILCF_SWAP);
    Change();
}

void TCustomImageList::Clear() {
    Delete(-1);
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) {
    Draw(canvas, x, y, index, drawingStyle_, imageType_, enabled);
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, TDrawingStyle drawingStyle,
                            TImageType imageType, bool enabled) {
    // Drawing does not create the platform list; with no handle there are no images to draw.
    if (!HandleAllocated() || !canvas) return;
    DoDraw(index, canvas, x, y, kDrawingStyles[drawingStyle] | kImageTypes[imageType], enabled);
}

void TCustomImageList::DrawOverlay(TCanvas* canvas, int x, int y, int imageIndex, int overlay, bool enabled) {
    // Overlays are 0 to 14 here but 1 to 15 on the platform, where 0 means no overlay. Hence the +
    // 1 below, matched in Overlay: overlay 2 is passed as 3.
    if (!HandleAllocated() || !canvas || overlay < 0 || overlay > 14) return;
    DoDraw(imageIndex, canvas, x, y,
           kDrawingStyles[drawingStyle_] | kImageTypes[imageType_] |
               win::INDEXTOOVERLAYMASK(static_cast<unsigned>(overlay + 1)),
           enabled);
}

bool TCustomImageList::Overlay(int imageIndex, int overlay) {
    if (!HandleAllocated() || overlay < 0 || overlay > 14) return false;
    return win::ImageList_SetOverlayImage(handle_, imageIndex, overlay + 1) != 0;
}

void TCustomImageList::DoDraw(int index, TCanvas* canvas, int x, int y, unsigned style, bool enabled) {
    if (!HandleAllocated()) return;
    // Changing and Changed bracket the drawing on both paths, even when the disabled path gets no
    // icon and paints nothing.
    canvas->Changing();
    win::HDC dc = canvas->Handle();
    if (enabled) {
        // Zero for the width and height draws the image at its full size.
        win::ImageList_DrawEx(handle_, index, dc, x, y, 0, 0, RGBColorOf(BkColor()), RGBColorOf(blendColor_),
                              style);
    } else {
        // The disabled look: the image's shape in the highlight colour, moved by one pixel, under
        // its shape in the shadow colour.
        win::HICON icon = win::ImageList_GetIcon(handle_, index, win::ILD_NORMAL);
        if (icon) {
            win::ICONINFO ii{};
            if (win::GetIconInfo(icon, &ii)) {
                std::vector<std::uint8_t> shape(
                    static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
                win::HDC mem = win::CreateCompatibleDC(nullptr);
                win::HGDIOBJ old = win::SelectObject(mem, ii.hbmMask);
                // In an icon mask black marks the opaque pixels, so those become 1 in shape,
                // stored row by row as PaintShape expects.
                for (int yy = 0; yy < height_; ++yy)
                    for (int xx = 0; xx < width_; ++xx)
                        shape[static_cast<std::size_t>(yy) * static_cast<std::size_t>(width_) +
                              static_cast<std::size_t>(xx)] =
                            win::GetPixel(mem, xx, yy) == win::RGB(0, 0, 0) ? 1 : 0;
                win::SelectObject(mem, old);
                win::DeleteDC(mem);
                // The highlight must be painted first. The shadow then covers most of it and
                // leaves only the edge at the lower right, which gives the engraved look.
                PaintShape(dc, x + 1, y + 1, width_, height_, shape,
                           win::GetSysColor(win::COLOR_BTNHIGHLIGHT));
                PaintShape(dc, x, y, width_, height_, shape, win::GetSysColor(win::COLOR_BTNSHADOW));
                // GetIconInfo creates both bitmaps for the caller, so they are deleted separately
                // from the icon.
                if (ii.hbmColor) win::DeleteObject(ii.hbmColor);
                if (ii.hbmMask) win::DeleteObject(ii.hbmMask);
            }
            win::DestroyIcon(icon);
        }
    }
    canvas->Changed();
}

bool TCustomImageList::GetBitmap(int index, TBitmap* image) {
    if (!image || !HandleAllocated() || index < 0 || index >= Count()) return false;
    // The bitmap is resized before drawing so that one image fits it exactly; the list's current
    // drawing style and image type apply.
    image->SetSize(width_, height_);
    Draw(image->Canvas(), 0, 0, index);
    return true;
}

void TCustomImageList::GetIcon(int index, TIcon* image) {
    GetIcon(index, image, drawingStyle_, imageType_);
}

void TCustomImageList::GetIcon(int index, TIcon* image, TDrawingStyle drawingStyle, TImageType imageType) {
    if (!image || !HandleAllocated()) return;
    image->SetHandle(
        win::ImageList_GetIcon(handle_, index, kDrawingStyles[drawingStyle] | kImageTypes[imageType]));
}

void TCustomImageList::RegisterChanges(TChangeLink* value) {
    if (!value) return;
    value->SetSender(this);
    // A link registered twice with this list is stored once, so it is told once per change.
    if (std::find(clients_.begin(), clients_.end(), value) == clients_.end()) clients_.push_back(value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* value) {
    auto it = std::find(clients_.begin(), clients_.end(), value);
    // An unknown link is ignored and keeps its sender.
    if (it == clients_.end()) return;
    (*it)->SetSender(nullptr);
    clients_.erase(it);
}

void TCustomImageList::EndUpdate() {
    // Blocks may nest, and only the outermost EndUpdate can notify. A surplus call does not push
    // the count below zero.
    if (updateCount_ > 0) --updateCount_;
    if (updateCount_ == 0 && changed_) Change();
}

void TCustomImageList::Change() {
    changed_ = true;
    if (updateCount_ > 0) return;
    // Reset before anyone is told, so a handler that opens and closes an update block without
    // changing anything does not trigger another round.
    changed_ = false;
    const std::vector<TChangeLink*> links = clients_;  // a link may unregister while told
    for (TChangeLink* link : links)
        if (std::find(clients_.begin(), clients_.end(), link) != clients_.end()) link->Change();
    if (OnChange) OnChange(this);
}

void TCustomImageList::Assign(TPersistent* source) {
    if (source == nullptr) {
        // Assigning null drops the images but leaves size, colours and styles in place.
        FreeHandle();
        return;
    }
    auto* list = dynamic_cast<TCustomImageList*>(source);
    if (!list) {
        TComponent::Assign(source);
        return;
    }
    // Clear, SetBkColor and AddImages each call Change; the block merges them into one
    // notification once the copy is complete.
    BeginUpdate();
    Clear();
    // Written straight to the field, because SetMasked would rebuild the platform list at this
    // point.
    masked_ = list->masked_;
    imageType_ = list->imageType_;
    drawingStyle_ = list->drawingStyle_;
    shareImages_ = list->shareImages_;
    if (list->HandleAllocated())
        SetNewDimensions(list->handle_);
    else
        SetSizeFields(list->width_, list->height_);
    if (handle_ && win::ImageList_GetFlags(handle_) != CreationFlags()) {
        win::ImageList_Destroy(handle_);
        handle_ = nullptr;
    }
    // Applies the source's size before AddImages, so that the copied icons go into a list of
    // matching dimensions.
    if (handle_) win::ImageList_SetIconSize(handle_, width_, height_);
    SetBkColor(list->BkColor());
    blendColor_ = list->blendColor_;
    AddImages(list);
    Change();
    EndUpdate();
}

void TCustomImageList::AssignTo(TPersistent* dest) {
    if (auto* list = dynamic_cast<TCustomImageList*>(dest)) {
        // Hands the work to the destination's Assign, so the copying rules live in one place.
        list->Assign(this);
        return;
    }
    TComponent::AssignTo(dest);
}

void TCustomImageList::Publish(TPublisher<TCustomImageList>& p) {
    p.Int("AllocBy", &TCustomImageList::AllocBy, &TCustomImageList::SetAllocBy).SetDefault(4);
    auto colourIdents = [](TPropInfo& info) {
        info.IdentToInt = [](const std::string& s, std::int64_t& v) {
            TColor c;
            // Returning false for an unknown name leaves v unchanged.
            if (!IdentToColor(s, c)) return false;
            v = c;
            return true;
        };
        info.IntToIdent = [](std::int64_t v, std::string& s) {
            return ColorToIdent(static_cast<TColor>(v), s);
        };
        info.SetDefault(clNone);
    };
    colourIdents(p.Int("BlendColor", &TCustomImageList::BlendColor, &TCustomImageList::SetBlendColor));
    colourIdents(p.Int("BkColor", &TCustomImageList::BkColor, &TCustomImageList::SetBkColor));
    // The names are listed in the order of TDrawingStyle, because the getter and setter convert by
    // plain integer value.
    p.Enum(
         "DrawingStyle", {"dsFocus", "dsSelected", "dsNormal", "dsTransparent"},
         [](const TCustomImageList* l) { return static_cast<std::int64_t>(l->DrawingStyle()); },
         [](TCustomImageList* l, std::int64_t v) { l->SetDrawingStyle(static_cast<TDrawingStyle>(v)); })
        .SetDefault(dsNormal);
    // The defaults given here match the field initialisers in the class, and must change together
    // with them.
    p.Int("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight).SetDefault(16);
    p.Enum(
         "ImageType", {"itImage", "itMask"},
         [](const TCustomImageList* l) { return static_cast<std::int64_t>(l->ImageType()); },
         [](TCustomImageList* l, std::int64_t v) { l->SetImageType(static_cast<TImageType>(v)); })
        .SetDefault(itImage);
    p.Bool("Masked", &TCustomImageList::Masked, &TCustomImageList::SetMasked).SetDefault(1);
    p.Bool("ShareImages", &TCustomImageList::ShareImages, &TCustomImageList::SetShareImages).SetDefault(0);
    p.Int("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth).SetDefault(16);
    p.Event<void(TObject*)>("OnChange", &TCustomImageList::OnChange, &TCustomImageList::OnChange);
}

}  // namespace fw
