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

enum TComboBoxExStyle { csExDropDown, csExSimple, csExDropDownList };
using TComboBoxExStyles = unsigned;  ///< bit i: TComboBoxExStyleEx i
enum TComboBoxExStyleEx {
    csExCaseSensitive,
    csExNoEditImage,
    csExNoEditImageIndent,
    csExNoSizeLimit,
    csExPathWordBreak
};

class TCustomComboBoxEx;

class TComboExItem : public TCollectionItem {
    FW_CLASS(TComboExItem, TCollectionItem)
public:
    explicit TComboExItem(TCollection* collection) : TCollectionItem(collection) {}
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    int SelectedImageIndex() const { return selectedImageIndex_; }
    void SetSelectedImageIndex(int v);
    int OverlayImageIndex() const { return overlayImageIndex_; }
    void SetOverlayImageIndex(int v);
    int Indent() const { return indent_; }
    void SetIndent(int v);
    void* Data() const { return data_; }
    void SetData(void* v) { data_ = v; }
    void Assign(TPersistent* source) override;
    static void Publish(TPublisher<TComboExItem>& p);

private:
    std::string caption_;
    int imageIndex_ = -1, selectedImageIndex_ = -1, overlayImageIndex_ = -1, indent_ = 0;
    void* data_ = nullptr;
};

class TComboExItems : public TCollection {
    FW_CLASS(TComboExItems, TCollection)
public:
    explicit TComboExItems(TCustomComboBoxEx* owner);
    TComboExItem* Items(int index) const { return static_cast<TComboExItem*>(TCollection::Items(index)); }
    TComboExItem* Add() { return static_cast<TComboExItem*>(TCollection::Add()); }
    TComboExItem* AddItem(const std::string& caption, int imageIndex, int selectedImageIndex,
                          int overlayImageIndex, int indent, void* data);

protected:
    void Update(TCollectionItem* item) override;

private:
    TCustomComboBoxEx* owner_;
};

class TCustomComboBoxEx : public TWinControl {
    FW_CLASS(TCustomComboBoxEx, TWinControl)
public:
    explicit TCustomComboBoxEx(TComponent* owner);
    ~TCustomComboBoxEx() override;
    TComboExItems* ItemsEx() const { return itemsEx_.get(); }
    void SetItemsEx(TComboExItems* v) { itemsEx_->Assign(v); }
    TComboBoxExStyle Style() const { return style_; }
    void SetStyle(TComboBoxExStyle v);
    TComboBoxExStyles StyleEx() const { return styleEx_; }
    void SetStyleEx(TComboBoxExStyles v);
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* v);
    int ItemIndex() const;
    /// Setting the index by the program runs no OnChange.
    void SetItemIndex(int v);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int v);
    bool DroppedDown() const;
    void SetDroppedDown(bool v);
    /// The inner combo box and its edit (null for a list-only box).
    win::HWND ComboHandle() const { return combo_; }
    win::HWND EditHandle() const { return edit_; }
    std::string GetText() const override;
    void SetText(const std::string& value) override;

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

    void Notification(TComponent* component, TOperation operation) override;
    void Dispatch(TMessage& m) override;
    static void Publish(TPublisher<TCustomComboBoxEx>& p);

protected:
    friend class TComboExItems;
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    /// Every message of the inner combo box and of its edit passes here; the default hands it to the
    /// window's own procedure.
    virtual void ComboWndProc(TMessage& m, win::HWND comboWnd, win::WNDPROC comboProc);
    virtual void Change();
    void RebuildItems();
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

class TComboBoxEx : public TCustomComboBoxEx {
    FW_CLASS(TComboBoxEx, TCustomComboBoxEx)
public:
    explicit TComboBoxEx(TComponent* owner) : TCustomComboBoxEx(owner) {}
};

}  // namespace fw
