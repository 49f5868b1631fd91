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

/// How a list view shows its items: large icons, small icons, a list, or a report with columns.
enum TViewStyle {
    vsIcon,       ///< Large icons with captions below.
    vsSmallIcon,  ///< Small icons with captions beside them.
    vsList,       ///< Small icons in columns.
    vsReport      ///< Rows with a column per sub-item and a header.
};
/// What automatic sorting compares: nothing, the items' Data, their captions, or both.
enum TSortType {
    stNone,  ///< No automatic sorting.
    stData,  ///< Sorted by OnCompare (on Data).
    stText,  ///< Sorted by caption.
    stBoth   ///< Sorted by caption, then OnCompare.
};
/// What changed in an item: its text, its image or its state.
enum TItemChange {
    ctText,   ///< The caption or a sub-item changed.
    ctImage,  ///< The image changed.
    ctState   ///< The selection, focus or check state changed.
};

/// One item of a list view: caption, sub-items (the report view's other columns), images, data and state.
class TListItem : public TPersistent {
    FW_CLASS(TListItem, TPersistent)
public:
    /// A new item of owner (made by TListItems::Add and Insert).
    explicit TListItem(TListItems* owner);
    ~TListItem() override;
    TListItem(const TListItem&) = delete;
    TListItem& operator=(const TListItem&) = delete;
    /// The item's text (the first column in report view).
    const std::string& Caption() const { return caption_; }
    /// Sets the item's text.
    void SetCaption(const std::string& v);
    /// The texts of the other columns in report view.
    TStrings* SubItems() const { return subItems_.get(); }
    /// The image of sub-item Index (drawn from the list's SmallImages); -1: none. The images move
    /// with their sub-items; an index outside the sub-items raises EListError.
    int SubItemImages(int index) const;
    /// Sets the image of sub-item index (-1: none).
    void SetSubItemImages(int index, int value);
    /// The image in the list's image lists, or -1.
    int ImageIndex() const { return imageIndex_; }
    /// Sets the image index.
    void SetImageIndex(int v);
    /// The image in the list's StateImages, or -1.
    int StateIndex() const { return stateIndex_; }
    /// Sets the state image index.
    void SetStateIndex(int v);
    /// The indent in image widths (report view).
    int Indent() const { return indent_; }
    /// Sets the indent.
    void SetIndent(int v);
    /// A free pointer for the program's own data.
    void* Data() const { return data_; }
    /// Sets the program's data pointer.
    void SetData(void* v) { data_ = v; }
    /// True when the item is selected.
    bool Selected() const;
    /// Selects or deselects the item.
    void SetSelected(bool v);
    /// True when the item has the focus rectangle.
    bool Focused() const;
    /// Gives the item the focus rectangle (or takes it away).
    void SetFocused(bool v);
    /// True when the item's check box is checked (Checkboxes on).
    bool Checked() const;
    /// Checks or unchecks the item's check box.
    void SetChecked(bool v);
    /// The item's position in the list.
    int Index() const;
    /// The item list the item belongs to.
    TListItems* Owner() const { return owner_; }
    /// The list view of the item.
    TCustomListView* ListView() const;
    /// The item's rectangle in client coordinates (LVIR_BOUNDS, LVIR_ICON, LVIR_LABEL or LVIR_SELECTBOUNDS).
    win::RECT DisplayRect(int code = win::LVIR_BOUNDS) const;
    /// Scrolls so that the item shows (partialOk: partly is enough).
    void MakeVisible(bool partialOk = true);
    /// Starts editing the item's caption in place; false when refused.
    bool EditCaption();
    /// Deletes the item.
    void Delete();
    /// Redraws the item.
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

/// The items of a list view.
class TListItems : public TPersistent {
    FW_CLASS(TListItems, TPersistent)
public:
    /// The item list of owner.
    explicit TListItems(TCustomListView* owner) : owner_(owner) {}
    ~TListItems() override;
    /// For an owner-data list the count is the list's own and items are made on request.
    int Count() const;
    /// Sets the number of items of an owner-data list (OwnerData on).
    void SetCount(int value);
    TListItem* Item(int index) const;  ///< EListError out of range
    /// The item at index (EListError out of range).
    TListItem* operator[](int index) const { return Item(index); }
    /// Adds a new item at the end and returns it.
    TListItem* Add();
    /// Inserts a new item at index and returns it.
    TListItem* Insert(int index);
    /// Deletes the item at index.
    void Delete(int index);
    /// Deletes every item.
    void Clear();
    /// The index of item; -1 when it is not in the list.
    int IndexOf(const TListItem* item) const;
    /// Starts a batch of changes: the window is not redrawn until the matching EndUpdate.
    void BeginUpdate();
    /// Ends a batch begun by BeginUpdate.
    void EndUpdate();
    /// The list view.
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

/// A column of a list view's report view: caption, width, alignment and image.
class TListColumn : public TCollectionItem {
    FW_CLASS(TListColumn, TCollectionItem)
public:
    /// A column added to collection.
    explicit TListColumn(TCollection* collection) : TCollectionItem(collection) {}
    /// The header text.
    const std::string& Caption() const { return caption_; }
    /// Sets the header text.
    void SetCaption(const std::string& v);
    /// The width in pixels (the window's own while it exists).
    int Width() const;
    /// Sets the width in pixels.
    void SetWidth(int v);
    /// The alignment of the column's texts.
    TAlignment Alignment() const { return alignment_; }
    /// Sets the alignment of the column's texts.
    void SetAlignment(TAlignment v);
    /// The image in the header, from the list's SmallImages; -1 for none.
    int ImageIndex() const { return imageIndex_; }
    /// Sets the header image.
    void SetImageIndex(int v);
    /// True when the column takes the width left by the others.
    bool AutoSize() const { return autoSize_; }
    /// Sets whether the column takes the remaining width.
    void SetAutoSize(bool v);
    void Assign(TPersistent* source) override;
    /// Publishes the column's properties for form descriptions.
    static void Publish(TPublisher<TListColumn>& p);

private:
    friend class TCustomListView;
    std::string caption_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
    int imageIndex_ = -1;
    bool autoSize_ = false;
};

/// The columns of a list view.
class TListColumns : public TCollection {
    FW_CLASS(TListColumns, TCollection)
public:
    /// The columns of owner.
    explicit TListColumns(TCustomListView* owner);
    /// The column at index.
    TListColumn* Items(int index) const { return static_cast<TListColumn*>(TCollection::Items(index)); }
    /// Adds a column at the end and returns it.
    TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
    /// The list view.
    TCustomListView* Owner() const { return owner_; }

protected:
    void Update(TCollectionItem* item) override;

private:
    TCustomListView* owner_;
};

/// Raised when a column header is clicked (ColumnClick on).
using TLVColumnClickEvent = TMethod<void(TObject* Sender, TListColumn* Column)>;
/// Tells that Item changed (text, image or state).
using TLVChangeEvent = TMethod<void(TObject* Sender, TListItem* Item, TItemChange Change)>;
/// Tells that Item was selected or deselected.
using TLVSelectItemEvent = TMethod<void(TObject* Sender, TListItem* Item, bool Selected)>;
/// Asks whether Item's caption may be edited; clear AllowEdit to refuse.
using TLVEditingEvent = TMethod<void(TObject* Sender, TListItem* Item, bool& AllowEdit)>;
/// Tells the edited caption S of Item; the handler may change it.
using TLVEditedEvent = TMethod<void(TObject* Sender, TListItem* Item, std::string& S)>;
/// Fills Item (its caption, sub-items, images) for an owner-data list.
using TLVOwnerDataEvent = TMethod<void(TObject* Sender, TListItem* Item)>;
/// Compares Item1 with Item2 for sorting: Compare < 0, 0 or > 0 (Data: the CustomSort argument).
using TLVCompareEvent =
    TMethod<void(TObject* Sender, TListItem* Item1, TListItem* Item2, int Data, int& Compare)>;
/// Draws Item in Rect of an owner-drawn report view (OwnerDraw on).
using TLVDrawItemEvent =
    TMethod<void(TCustomListView* Sender, TListItem* Item, const win::RECT& Rect, TOwnerDrawState State)>;
/// Draws the list view's background; clear DefaultDraw to paint it all yourself.
using TLVCustomDrawEvent = TMethod<void(TCustomListView* Sender, const win::RECT& ARect, bool& DefaultDraw)>;
/// Draws an item; change the canvas's font and brush, or clear DefaultDraw.
using TLVCustomDrawItemEvent =
    TMethod<void(TCustomListView* Sender, TListItem* Item, TCustomDrawState State, bool& DefaultDraw)>;
/// Draws a sub-item (report view); change the canvas's font and brush, or clear DefaultDraw.
using TLVCustomDrawSubItemEvent = TMethod<void(TCustomListView* Sender, TListItem* Item, int SubItem,
                                               TCustomDrawState State, bool& DefaultDraw)>;
/// Custom drawing of the whole list view at each stage.
using TLVAdvancedCustomDrawEvent =
    TMethod<void(TCustomListView* Sender, const win::RECT& ARect, TCustomDrawStage Stage, bool& DefaultDraw)>;
/// Custom drawing of an item at each stage.
using TLVAdvancedCustomDrawItemEvent =
    TMethod<void(TCustomListView* Sender, TListItem* Item, TCustomDrawState State, TCustomDrawStage Stage,
                 bool& DefaultDraw)>;
/// Custom drawing of a sub-item at each stage.
using TLVAdvancedCustomDrawSubItemEvent =
    TMethod<void(TCustomListView* Sender, TListItem* Item, int SubItem, TCustomDrawState State,
                 TCustomDrawStage Stage, bool& DefaultDraw)>;

/// A list of items shown as icons, a list or a report with columns, over the system list-view window.
class TCustomListView : public TWinControl {
    FW_CLASS(TCustomListView, TWinControl)
public:
    /// A list view owned by owner.
    explicit TCustomListView(TComponent* owner);
    ~TCustomListView() override;
    /// The items.
    TListItems* Items() const { return items_.get(); }
    /// The report view's columns.
    TListColumns* Columns() const { return columns_.get(); }
    /// Replaces the columns.
    void SetColumns(TListColumns* v) { columns_->Assign(v); }
    /// The column at index.
    TListColumn* Column(int index) const { return columns_->Items(index); }
    /// How the items are shown.
    TViewStyle ViewStyle() const { return viewStyle_; }
    /// Sets how the items are shown.
    void SetViewStyle(TViewStyle v);
    /// The image list of small icons (and of the report and list views), or null.
    TCustomImageList* SmallImages() const { return smallImages_; }
    /// Sets the image list of small icons.
    void SetSmallImages(TCustomImageList* v);
    /// The image list of large icons, or null.
    TCustomImageList* LargeImages() const { return largeImages_; }
    /// Sets the image list of large icons.
    void SetLargeImages(TCustomImageList* v);
    /// The image list of state images, or null.
    TCustomImageList* StateImages() const { return stateImages_; }
    /// Sets the image list of state images.
    void SetStateImages(TCustomImageList* v);
/// Declares a boolean property Name() with SetName(): RowSelect, GridLines, Checkboxes, ColumnClick,
/// ShowColumnHeaders, HideSelection, MultiSelect, ReadOnly, OwnerData, OwnerDraw and HotTrack.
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
    /// What automatic sorting compares.
    TSortType SortType() const {
        return sortType_;
    }
    /// Sets what automatic sorting compares (and sorts).
    void SetSortType(TSortType v);
    /// The border: bsSingle (sunken) or bsNone.
    TBorderStyle BorderStyle() const {
        return borderStyle_;
    }
    /// Sets the border.
    void SetBorderStyle(TBorderStyle v);
    /// The canvas that the draw events draw on.
    TCanvas* Canvas() const {
        return canvas_.get();
    }
    /// The first selected item (null when none); setting selects only that item.
    TListItem* Selected() const;
    /// Selects only item (null: clears the selection).
    void SetSelected(TListItem* item);
    /// The item with the focus rectangle, or null.
    TListItem* ItemFocused() const;
    /// Gives item the focus rectangle.
    void SetItemFocused(TListItem* item);
    /// The index of the first selected item; -1 when none.
    int ItemIndex() const;
    /// Selects only the item at index (-1: none).
    void SetItemIndex(int index);
    /// The number of selected items.
    int SelCount() const;
    /// The first visible item, or null.
    TListItem* TopItem() const;
    /// The number of rows that fit (report and list views).
    int VisibleRowCount() const;
    /// The item at a client point, or null.
    TListItem* GetItemAt(int x, int y) const;
    /// Scrolls by dx and dy pixels.
    void Scroll(int dx, int dy);
    /// Sorts the items by caption; true when sorted.
    bool AlphaSort();
    /// Sorts the items with OnCompare (data is passed to it); true when sorted.
    bool CustomSort(int data);
    /// Deselects every item.
    void ClearSelection();
    /// Selects every item (MultiSelect on).
    void SelectAll();
    /// True while a caption is being edited.
    bool IsEditing() const;
    /// The window's header child, null outside report view or without a window.
    win::HWND HeaderHandle() const;

    /// Raised when a column header is clicked.
    TLVColumnClickEvent OnColumnClick;
    /// Raised after an item changed.
    TLVChangeEvent OnChange;
    /// Raised when an item is selected or deselected.
    TLVSelectItemEvent OnSelectItem;
    /// Raised before a caption is edited.
    TLVEditingEvent OnEditing;
    /// Raised after a caption was edited.
    TLVEditedEvent OnEdited;
    /// Raised to fill an item of an owner-data list.
    TLVOwnerDataEvent OnData;
    /// Raised to compare two items for sorting.
    TLVCompareEvent OnCompare;
    /// Raised to draw an item of an owner-drawn report view.
    TLVDrawItemEvent OnDrawItem;
    /// Raised to draw the background.
    TLVCustomDrawEvent OnCustomDraw;
    /// Raised to draw each item.
    TLVCustomDrawItemEvent OnCustomDrawItem;
    /// Raised to draw each sub-item.
    TLVCustomDrawSubItemEvent OnCustomDrawSubItem;
    /// Raised at each stage of drawing the list view.
    TLVAdvancedCustomDrawEvent OnAdvancedCustomDraw;
    /// Raised at each stage of drawing an item.
    TLVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;
    /// Raised at each stage of drawing a sub-item.
    TLVAdvancedCustomDrawSubItemEvent OnAdvancedCustomDrawSubItem;

    void Notification(TComponent* component, TOperation operation) override;
    void Dispatch(TMessage& m) override;
    /// Publishes the list view's properties for form descriptions.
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
    /// Adds the window's item for the item at index.
    void InsertWindowItem(int index);
    /// Refills the window's items from the list.
    void RebuildItems();
    /// Refills the window's columns from the collection.
    void RebuildColumns();
    /// Gives the window the current extended styles.
    void UpdateExtendedStyle();
    /// Replaces one image list (which: LVSIL_NORMAL, LVSIL_SMALL or LVSIL_STATE) and tells the window.
    void SetImageList(int which, TCustomImageList*& slot, TCustomImageList* value);
    /// Redraws after an image list changed.
    void ImageListChange(TObject* sender);
    /// The item at index, made by OnData for an owner-data list.
    TListItem* ItemOf(int index) const;
    /// Handles a notification of the window (LVN_*, NM_*).
    win::LRESULT NotifyMessage(win::NMHDR* hdr);
    /// Handles NM_CUSTOMDRAW: runs the custom-draw events.
    win::LRESULT CustomDraw(win::NMLVCUSTOMDRAW* cd);
    /// Compares two items by SortType, or by OnCompare.
    int CompareItems(TListItem* a, TListItem* b, int data);
    /// Sorts the items (useEvent: with OnCompare).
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

/// The list view class that form descriptions name.
class TListView : public TCustomListView {
    FW_CLASS(TListView, TCustomListView)
public:
    /// A list view owned by owner.
    explicit TListView(TComponent* owner) : TCustomListView(owner) {}
};

}  // namespace fw
