// TsCustomListView and TsListView: the list view on the skin. The native list paints its
// background; every item and sub-item is painted by the list's own custom-draw handlers (the
// selection from the skin section "SELECTION"); the column header child is taken over and painted
// from "COLHEADER" (else "BUTTON") with hot, pressed and sort-arrow states; the frame and scroll
// bars come from the edit handler attached while the list is skinned (control-type code 10,
// section "EDIT"). It carries a bound caption label.
#pragma once

#include <memory>

#include "framework/vcl/listview.h"
#include "skin/controls/bound_label.h"
#include "skin/core/common_data.h"

namespace skin {

class TmvScrollWnd;

/// The list view on the skin: items and sub-items painted by the list itself with the selection from
/// the skin, column headers painted from the skin with hot, pressed and sort-arrow looks, frame and
/// scroll bars drawn by the skin, and a bound caption label. TsListView publishes it; use it as the
/// framework's TListView.
class TsCustomListView : public fw::TCustomListView {
    FW_CLASS(TsCustomListView, fw::TCustomListView)
public:
    /// Makes the list view, owned by `AOwner`, with its skin state and bound label.
    explicit TsCustomListView(fw::TComponent* AOwner);
    /// Gives the header back, detaches the scroll handler and frees the skin state and bound label.
    ~TsCustomListView() override;
    /// Called after a form description set the properties: takes the skin's look and installs its
    /// drawing of the items.
    void Loaded() override;
    /// The skinned message path: skin commands, the header's hover and press, then the framework's.
    void WndProc(fw::TMessage& Message) override;

    /// The list's skin state: its section (SkinSection) and manager.
    TsCommonData* SkinData() const { return skinData_.get(); }
    /// A caption label kept beside the list: it moves and hides with it.
    TsBoundLabel* BoundLabel() const { return boundLabel_.get(); }
    /// Paint the header column under the mouse in the hot state.
    ///@{
    bool HighlightHeaders() const { return highlightHeaders_; }
    void SetHighlightHeaders(bool Value) { highlightHeaders_ = Value; }
    ///@}
    /// The attached edit handler; null while unskinned.
    TmvScrollWnd* ScrollHandler() const { return scrollHandler_; }
    /// The header child taken over (null: none).
    win::HWND SkinnedHeader() const { return headerHandle_; }
    /// The header item under the mouse (-2: none).
    int HotColumn() const { return hotColumn_; }
    /// The header item held down with the left button (-1: none).
    int PressedColumn() const { return pressedColumn_; }

    /// The image list of the current view: LargeImages in vsIcon, else SmallImages.
    virtual fw::TCustomImageList* GetImageList();
    /// Installs (true) or removes (false) the list's custom-draw handlers; nothing at design time.
    virtual void InitControl(bool AHandleEvents);

    /// Paints every header column from the skin, then the empty area right of the last one.
    void PaintHeader();
    /// One header column (Index -1: the empty area) at R of the header.
    void ColumnSkinPaint(const win::RECT& R, int Index);
    /// The rectangle of the header item shown at display position Index; empty without a header.
    win::RECT GetHeaderColumnRect(int Index);
    /// The left of column Col: the widths of the columns before it.
    int ColumnLeft(int Col);
    /// The widths of all columns, stopping at the first absurd one.
    int AllColWidth();
    /// Selects, focuses and scrolls to item Index; nothing for an index out of range.
    void SelectItem(int Index);
    /// Rebuilds the cached background over the parent's.
    void PrepareCache();

    /// The list's custom-draw handler while skinned: paints the background from the cache.
    /// The installed custom-draw handlers.
    void NewAdvancedCustomDraw(fw::TCustomListView* Sender, const win::RECT& ARect,
                               fw::TCustomDrawStage Stage, bool& DefaultDraw);
    /// The items' custom-draw handler while skinned: paints an item and its selection from the skin.
    void NewAdvancedCustomDrawItem(fw::TCustomListView* Sender, fw::TListItem* Item,
                                   fw::TCustomDrawState State, fw::TCustomDrawStage Stage, bool& DefaultDraw);
    /// Paints sub-item SubItem (column SubItem + 1) of Item; into CI's row bitmap when it is ready.
    void NewAdvancedCustomDrawSubItem(fw::TCustomListView* Sender, fw::TListItem* Item, int SubItem,
                                      fw::TCustomDrawState State, fw::TCustomDrawStage Stage,
                                      bool& DefaultDraw, const TCacheInfo& CI);

    /// Fired when the mouse comes over the list.
    fw::TNotifyEvent OnMouseEnter;
    /// Fired when the mouse leaves the list.
    fw::TNotifyEvent OnMouseLeave;

    static void Publish(fw::TPublisher<TsCustomListView>& p);

protected:
    void CreateWnd() override;
    void FreeHandler();

private:
    bool SkinCommand(fw::TMessage& Message);
    bool SkinnedCase(fw::TMessage& Message);
    void AfterInherited(const fw::TMessage& Message);
    void HorzThumbTrack(fw::TMessage& Message);
    void VertScroll(fw::TMessage& Message);
    void PrintHeader(fw::TMessage& Message);
    void ParentNotify(const fw::TMessage& Message);
    void HitTest(fw::TMessage& Message);
    void TakeHeader(win::HWND Header);
    void ReleaseHeader();
    void HeaderWndProc(fw::TMessage& Message);
    void HeaderHitTest(fw::TMessage& Message);
    void HeaderMouseDown(const fw::TMessage& Message);
    void ResetHotColumn();
    void ApplySkinColors();
    int ScrollPos() const;
    void DrawRowSelected(fw::TListItem* Item, fw::TCustomDrawState State, win::UINT Flags);
    void DrawItemLabel(fw::TListItem* Item, fw::TCustomDrawState State, win::UINT Flags);
    void DrawSelection(fw::TBitmap* Bmp, const win::RECT& R, win::POINT Offset, bool Focused);
    void DrawCaption(fw::TBitmap* Bmp, fw::TListItem* Item, win::RECT TR, win::UINT Flags, int SelIndex,
                     bool Selected, bool Focused, bool RowStyle);

    std::unique_ptr<TsCommonData> skinData_;
    std::unique_ptr<TsBoundLabel> boundLabel_;
    // True while the list is read from a description, until its Loaded has run.
    bool awaitingLoaded_ = false;
    win::HWND headerHandle_ = nullptr;
    win::WNDPROC headerProcInstance_;
    win::WNDPROC oldHeaderProc_;
    int pressedColumn_ = -1;
    int hotColumn_ = -2;
    bool highlightHeaders_ = true;
    bool headerMouseDown_ = false;
    bool updating_ = false;
    fw::TLVAdvancedCustomDrawEvent savedCustomDraw_;
    fw::TLVAdvancedCustomDrawItemEvent savedCustomDrawItem_;
    TmvScrollWnd* scrollHandler_ = nullptr;  // freed through TmvMainWnd::DestroyHandler
};

/// The skinned list view: TsCustomListView with its properties published for form descriptions.
class TsListView : public TsCustomListView {
    FW_CLASS(TsListView, TsCustomListView)
public:
    /// Makes the list view, owned by `AOwner`.
    explicit TsListView(fw::TComponent* AOwner) : TsCustomListView(AOwner) {}
};

/// Makes TsListView known to form descriptions (the library's start-up calls it).
void RegisterListView();

}  // namespace skin
