/// @file
/// The list view over "SysListView32": TListItems of TListItem (caption, sub-items, images,
/// selection, check box) and TListColumns, the four view styles, sorting, label editing, lists whose
/// items come from OnData, and the custom-draw events for the list, each item and each sub-item.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/bars.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/imglist.h"
#include "platform/controls/listview.h"

namespace fw {

class TCustomListView;
class TListItems;

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum TSortType { stNone, stData, stText, stBoth };
enum TItemChange { ctText, ctImage, ctState };

class TListItem : public TPersistent {
    FW_CLASS(TListItem, TPersistent)
public:
    explicit TListItem(TListItems* owner);
    ~TListItem() override;
    TListItem(const TListItem&) = delete;
    TListItem& operator=(const TListItem&) = delete;
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& v);
    TStrings* SubItems() const { return subItems_.get(); }
    /// The image of sub-item Index (drawn from the list's SmallImages); -1: none. The images move
    /// with their sub-items; an index outside the sub-items raises EListError.
    int SubItemImages(int index) const;
    void SetSubItemImages(int index, int value);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    int StateIndex() const { return stateIndex_; }
    void SetStateIndex(int v);
    int Indent() const { return indent_; }
    void SetIndent(int v);
    void* Data() const { return data_; }
    void SetData(void* v) { data_ = v; }
    bool Selected() const;
    void SetSelected(bool v);
    bool Focused() const;
    void SetFocused(bool v);
    bool Checked() const;
    void SetChecked(bool v);
    int Index() const;
    TListItems* Owner() const { return owner_; }
    TCustomListView* ListView() const;
    win::RECT DisplayRect(int code = win::LVIR_BOUNDS) const;
    void MakeVisible(bool partialOk = true);
    bool EditCaption();
    void Delete();
    void Update();
    void Assign(TPersistent* source) override;

private:
    friend class TListItems;
    friend class TCustomListView;
    TListItems* owner_;
    std::string caption_;
    std::unique_ptr<TStringList> subItems_;
    int imageIndex_ = -1, stateIndex_ = -1, indent_ = 0;
    void* data_ = nullptr;
    bool selected_ = false, focused_ = false, checked_ = false;  ///< kept while there is no window
    int dataIndex_ = -1;                                         ///< the index of the item OnData fills
};

class TListItems : public TPersistent {
    FW_CLASS(TListItems, TPersistent)
public:
    explicit TListItems(TCustomListView* owner) : owner_(owner) {}
    ~TListItems() override;
    /// For an owner-data list the count is the list's own and items are made on request.
    int Count() const;
    void SetCount(int value);
    TListItem* Item(int index) const;  ///< EListError out of range
    TListItem* operator[](int index) const { return Item(index); }
    TListItem* Add();
    TListItem* Insert(int index);
    void Delete(int index);
    void Clear();
    int IndexOf(const TListItem* item) const;
    void BeginUpdate();
    void EndUpdate();
    TCustomListView* Owner() const { return owner_; }
    void Assign(TPersistent* source) override;

private:
    friend class TListItem;
    friend class TCustomListView;
    TCustomListView* owner_;
    std::vector<std::unique_ptr<TListItem>> items_;
    int ownerDataCount_ = 0;
    int updateCount_ = 0;
};

class TListColumn : public TCollectionItem {
    FW_CLASS(TListColumn, TCollectionItem)
public:
    explicit TListColumn(TCollection* collection) : TCollectionItem(collection) {}
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& v);
    int Width() const;
    void SetWidth(int v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    void Assign(TPersistent* source) override;
    static void Publish(TPublisher<TListColumn>& p);

private:
    friend class TCustomListView;
    std::string caption_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
    int imageIndex_ = -1;
    bool autoSize_ = false;
};

class TListColumns : public TCollection {
    FW_CLASS(TListColumns, TCollection)
public:
    explicit TListColumns(TCustomListView* owner);
    TListColumn* Items(int index) const { return static_cast<TListColumn*>(TCollection::Items(index)); }
    TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
    TCustomListView* Owner() const { return owner_; }

protected:
    void Update(TCollectionItem* item) override;

private:
    TCustomListView* owner_;
};

using TLVColumnClickEvent = TMethod<void(TObject* Sender, TListColumn* Column)>;
using TLVChangeEvent = TMethod<void(TObject* Sender, TListItem* Item, TItemChange Change)>;
using TLVSelectItemEvent = TMethod<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVEditingEvent = TMethod<void(TObject* Sender, TListItem* Item, bool& AllowEdit)>;
using TLVEditedEvent = TMethod<void(TObject* Sender, TListItem* Item, std::string& S)>;
using TLVOwnerDataEvent = TMethod<void(TObject* Sender, TListItem* Item)>;
using TLVCompareEvent =
    TMethod<void(TObject* Sender, TListItem* Item1, TListItem* Item2, int Data, int& Compare)>;
using TLVDrawItemEvent =
    TMethod<void(TCustomListView* Sender, TListItem* Item, const win::RECT& Rect, TOwnerDrawState State)>;
using TLVCustomDrawEvent = TMethod<void(TCustomListView* Sender, const win::RECT& ARect, bool& DefaultDraw)>;
using TLVCustomDrawItemEvent =
    TMethod<void(TCustomListView* Sender, TListItem* Item, TCustomDrawState State, bool& DefaultDraw)>;
using TLVCustomDrawSubItemEvent = TMethod<void(TCustomListView* Sender, TListItem* Item, int SubItem,
                                               TCustomDrawState State, bool& DefaultDraw)>;
using TLVAdvancedCustomDrawEvent =
    TMethod<void(TCustomListView* Sender, const win::RECT& ARect, TCustomDrawStage Stage, bool& DefaultDraw)>;
using TLVAdvancedCustomDrawItemEvent =
    TMethod<void(TCustomListView* Sender, TListItem* Item, TCustomDrawState State, TCustomDrawStage Stage,
                 bool& DefaultDraw)>;
using TLVAdvancedCustomDrawSubItemEvent =
    TMethod<void(TCustomListView* Sender, TListItem* Item, int SubItem, TCustomDrawState State,
                 TCustomDrawStage Stage, bool& DefaultDraw)>;

class TCustomListView : public TWinControl {
    FW_CLASS(TCustomListView, TWinControl)
public:
    explicit TCustomListView(TComponent* owner);
    ~TCustomListView() override;
    TListItems* Items() const { return items_.get(); }
    TListColumns* Columns() const { return columns_.get(); }
    void SetColumns(TListColumns* v) { columns_->Assign(v); }
    TListColumn* Column(int index) const { return columns_->Items(index); }
    TViewStyle ViewStyle() const { return viewStyle_; }
    void SetViewStyle(TViewStyle v);
    TCustomImageList* SmallImages() const { return smallImages_; }
    void SetSmallImages(TCustomImageList* v);
    TCustomImageList* LargeImages() const { return largeImages_; }
    void SetLargeImages(TCustomImageList* v);
    TCustomImageList* StateImages() const { return stateImages_; }
    void SetStateImages(TCustomImageList* v);
#define FW_LV_BOOL(Name, field) \
    bool Name() const {         \
        return field;           \
    }                           \
    void Set##Name(bool v);
    FW_LV_BOOL(RowSelect, rowSelect_)
    FW_LV_BOOL(GridLines, gridLines_)
    FW_LV_BOOL(Checkboxes, checkboxes_)
    FW_LV_BOOL(ColumnClick, columnClick_)
    FW_LV_BOOL(ShowColumnHeaders, showColumnHeaders_)
    FW_LV_BOOL(HideSelection, hideSelection_)
    FW_LV_BOOL(MultiSelect, multiSelect_)
    FW_LV_BOOL(ReadOnly, readOnly_)
    FW_LV_BOOL(OwnerData, ownerData_)
    FW_LV_BOOL(OwnerDraw, ownerDraw_)
    FW_LV_BOOL(HotTrack, hotTrack_)
#undef FW_LV_BOOL
    TSortType SortType() const {
        return sortType_;
    }
    void SetSortType(TSortType v);
    TBorderStyle BorderStyle() const {
        return borderStyle_;
    }
    void SetBorderStyle(TBorderStyle v);
    TCanvas* Canvas() const {
        return canvas_.get();
    }
    /// The first selected item (null when none); setting selects only that item.
    TListItem* Selected() const;
    void SetSelected(TListItem* item);
    TListItem* ItemFocused() const;
    void SetItemFocused(TListItem* item);
    int ItemIndex() const;
    void SetItemIndex(int index);
    int SelCount() const;
    TListItem* TopItem() const;
    int VisibleRowCount() const;
    TListItem* GetItemAt(int x, int y) const;
    void Scroll(int dx, int dy);
    bool AlphaSort();
    bool CustomSort(int data);
    void ClearSelection();
    void SelectAll();
    bool IsEditing() const;
    /// The window's header child, null outside report view or without a window.
    win::HWND HeaderHandle() const;

    TLVColumnClickEvent OnColumnClick;
    TLVChangeEvent OnChange;
    TLVSelectItemEvent OnSelectItem;
    TLVEditingEvent OnEditing;
    TLVEditedEvent OnEdited;
    TLVOwnerDataEvent OnData;
    TLVCompareEvent OnCompare;
    TLVDrawItemEvent OnDrawItem;
    TLVCustomDrawEvent OnCustomDraw;
    TLVCustomDrawItemEvent OnCustomDrawItem;
    TLVCustomDrawSubItemEvent OnCustomDrawSubItem;
    TLVAdvancedCustomDrawEvent OnAdvancedCustomDraw;
    TLVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;
    TLVAdvancedCustomDrawSubItemEvent OnAdvancedCustomDrawSubItem;

    void Notification(TComponent* component, TOperation operation) override;
    void Dispatch(TMessage& m) override;
    static void Publish(TPublisher<TCustomListView>& p);

protected:
    friend class TListItem;
    friend class TListItems;
    friend class TListColumns;
    friend class TListColumn;
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    /// A press with DragMode dmAutomatic selects the row under it first; a drag starts from a row.
    void BeginAutoDrag(TMessage& m) override;
    /// Window mirror of items and columns.
    void InsertWindowItem(int index);
    void RebuildItems();
    void RebuildColumns();
    void UpdateExtendedStyle();
    void SetImageList(int which, TCustomImageList*& slot, TCustomImageList* value);
    void ImageListChange(TObject* sender);
    TListItem* ItemOf(int index) const;
    win::LRESULT NotifyMessage(win::NMHDR* hdr);
    win::LRESULT CustomDraw(win::NMLVCUSTOMDRAW* cd);
    int CompareItems(TListItem* a, TListItem* b, int data);
    void Sort(int data, bool useEvent);

private:
    std::unique_ptr<TListItems> items_;
    std::unique_ptr<TListColumns> columns_;
    std::unique_ptr<TControlCanvas> canvas_;
    std::unique_ptr<TChangeLink> imageLink_;
    std::unique_ptr<TListItem> dataItem_;  ///< the item OnData fills for owner-data lists
    TViewStyle viewStyle_ = vsIcon;
    TCustomImageList* smallImages_ = nullptr;
    TCustomImageList* largeImages_ = nullptr;
    TCustomImageList* stateImages_ = nullptr;
    bool rowSelect_ = false, gridLines_ = false, checkboxes_ = false, columnClick_ = true,
         showColumnHeaders_ = true;
    bool hideSelection_ = true, multiSelect_ = false, readOnly_ = false, ownerData_ = false,
         ownerDraw_ = false, hotTrack_ = false;
    TSortType sortType_ = stNone;
    TBorderStyle borderStyle_ = bsSingle;
    std::string dispText_;  ///< text handed to the window for LVN_GETDISPINFO
    bool rebuilding_ = false;
};

class TListView : public TCustomListView {
    FW_CLASS(TListView, TCustomListView)
public:
    explicit TListView(TComponent* owner) : TCustomListView(owner) {}
};

}  // namespace fw
