/// @file
/// The extended combo box over "ComboBoxEx32": items with images, selected and overlay images and
/// indents (TComboExItems of TComboExItem), and a replaceable procedure for the inner combo box
/// and edit windows (ComboWndProc).
#pragma once

#include <memory>
#include <string>

#include "framework/vcl/controls.h"
#include "framework/vcl/imglist.h"
#include "platform/controls/comboboxex.h"

namespace fw {

/// The kind of extended combo box: drop-down with an edit, always-open list, or drop-down list.
enum TComboBoxExStyle {
    csExDropDown,     ///< An edit with a drop-down list.
    csExSimple,       ///< An edit with a list that is always open.
    csExDropDownList  ///< A drop-down list without an edit.
};
using TComboBoxExStyles = unsigned;  ///< bit i: TComboBoxExStyleEx i
/// Extra options of an extended combo box (bits of TComboBoxExStyles).
enum TComboBoxExStyleEx {
    /// Searching the list for typed text respects case.
    csExCaseSensitive,
    /// The edit part shows no image.
    csExNoEditImage,
    /// The edit part shows no image and no indent for it.
    csExNoEditImageIndent,
    /// The box may be smaller than its list.
    csExNoSizeLimit,
    /// '/', '\' and '.' end words in the edit.
    csExPathWordBreak
};

class TCustomComboBoxEx;

/// One item of an extended combo box: caption, images, indent and data.
class TComboExItem : public TCollectionItem {
    FW_CLASS(TComboExItem, TCollectionItem)
public:
    /// An item added to collection.
    explicit TComboExItem(TCollection* collection) : TCollectionItem(collection) {}
    /// The item's text.
    const std::string& Caption() const { return caption_; }
    /// Sets the item's text.
    void SetCaption(const std::string& v);
    /// The image in the box's Images, or -1.
    int ImageIndex() const { return imageIndex_; }
    /// Sets the image index.
    void SetImageIndex(int v);
    /// The image shown while the item is selected, or -1.
    int SelectedImageIndex() const { return selectedImageIndex_; }
    /// Sets the selected image index.
    void SetSelectedImageIndex(int v);
    /// The overlay image, or -1.
    int OverlayImageIndex() const { return overlayImageIndex_; }
    /// Sets the overlay image.
    void SetOverlayImageIndex(int v);
    /// The indent in steps of 10 pixels.
    int Indent() const { return indent_; }
    /// Sets the indent.
    void SetIndent(int v);
    /// A free pointer for the program's own data.
    void* Data() const { return data_; }
    /// Sets the program's data pointer.
    void SetData(void* v) { data_ = v; }
    void Assign(TPersistent* source) override;
    /// Publishes the item's properties for form descriptions.
    static void Publish(TPublisher<TComboExItem>& p);

private:
    std::string caption_;
    int imageIndex_ = -1, selectedImageIndex_ = -1, overlayImageIndex_ = -1, indent_ = 0;
    void* data_ = nullptr;
};

/// The items of an extended combo box.
class TComboExItems : public TCollection {
    FW_CLASS(TComboExItems, TCollection)
public:
    /// The items of owner.
    explicit TComboExItems(TCustomComboBoxEx* owner);
    /// The item at index.
    TComboExItem* Items(int index) const { return static_cast<TComboExItem*>(TCollection::Items(index)); }
    /// Adds an item at the end and returns it.
    TComboExItem* Add() { return static_cast<TComboExItem*>(TCollection::Add()); }
    /// Adds an item with all its fields and returns it.
    TComboExItem* AddItem(const std::string& caption, int imageIndex, int selectedImageIndex,
                          int overlayImageIndex, int indent, void* data);

protected:
    void Update(TCollectionItem* item) override;

private:
    TCustomComboBoxEx* owner_;
};

/// A combo box whose items have images and indents, over the system "ComboBoxEx32" window.
class TCustomComboBoxEx : public TWinControl {
    FW_CLASS(TCustomComboBoxEx, TWinControl)
public:
    /// An extended combo box owned by owner.
    explicit TCustomComboBoxEx(TComponent* owner);
    ~TCustomComboBoxEx() override;
    /// The items.
    TComboExItems* ItemsEx() const { return itemsEx_.get(); }
    /// Replaces the items.
    void SetItemsEx(TComboExItems* v) { itemsEx_->Assign(v); }
    /// The kind of box.
    TComboBoxExStyle Style() const { return style_; }
    /// Sets the kind of box (the window is made again).
    void SetStyle(TComboBoxExStyle v);
    /// The extra options.
    TComboBoxExStyles StyleEx() const { return styleEx_; }
    /// Sets the extra options.
    void SetStyleEx(TComboBoxExStyles v);
    /// The image list of the items' images, or null.
    TCustomImageList* Images() const { return images_; }
    /// Sets the image list.
    void SetImages(TCustomImageList* v);
    /// The index of the selected item; -1 when none.
    int ItemIndex() const;
    /// Setting the index by the program runs no OnChange.
    void SetItemIndex(int v);
    /// How many items the open list shows.
    int DropDownCount() const { return dropDownCount_; }
    /// Sets how many items the open list shows.
    void SetDropDownCount(int v);
    /// True while the list is open.
    bool DroppedDown() const;
    /// Opens or closes the list.
    void SetDroppedDown(bool v);
    /// The inner combo box window.
    win::HWND ComboHandle() const { return combo_; }
    /// The edit of the inner combo box, or null for a list-only box.
    win::HWND EditHandle() const { return edit_; }
    std::string GetText() const override;
    void SetText(const std::string& value) override;

    /// Raised after the text changed.
    TNotifyEvent OnChange;
    /// Raised when the user selects an item.
    TNotifyEvent OnSelect;
    /// Raised when the list opens.
    TNotifyEvent OnDropDown;
    /// Raised when the list closes.
    TNotifyEvent OnCloseUp;

    void Notification(TComponent* component, TOperation operation) override;
    void Dispatch(TMessage& m) override;
    /// Publishes the box's properties for form descriptions.
    static void Publish(TPublisher<TCustomComboBoxEx>& p);

protected:
    friend class TComboExItems;
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    /// Every message of the inner combo box and of its edit passes here; the default hands it to the
    /// window's own procedure.
    virtual void ComboWndProc(TMessage& m, win::HWND comboWnd, win::WNDPROC comboProc);
    /// Raises OnChange.
    virtual void Change();
    /// Gives the window the items again.
    void RebuildItems();
    /// Redraws after the image list changed.
    void ImageListChange(TObject* sender);

private:
    win::LRESULT ChildProc(win::HWND h, win::UINT msg, win::WPARAM wp, win::LPARAM lp, bool edit);
    void Unhook();
    std::unique_ptr<TComboExItems> itemsEx_;
    std::unique_ptr<TChangeLink> imageLink_;
    TComboBoxExStyle style_ = csExDropDown;
    TComboBoxExStyles styleEx_ = 0;
    TCustomImageList* images_ = nullptr;
    int itemIndex_ = -1, dropDownCount_ = 8;
    std::string text_;
    win::HWND combo_ = nullptr, edit_ = nullptr;
    win::WNDPROC comboOld_, comboProc_, editOld_, editProc_;
};

/// The extended combo box class that form descriptions name.
class TComboBoxEx : public TCustomComboBoxEx {
    FW_CLASS(TComboBoxEx, TCustomComboBoxEx)
public:
    /// An extended combo box owned by owner.
    explicit TComboBoxEx(TComponent* owner) : TCustomComboBoxEx(owner) {}
};

}  // namespace fw
