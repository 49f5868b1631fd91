/*
 * Wraps the Windows list-view control. Items, sub-items and columns live in C++ objects, and
 * CreateWnd replays them into each new native window. Rows go in with callbacks for text and
 * image, so the window asks for both through LVN_GETDISPINFO and NotifyMessage answers from the
 * items. While a window exists it decides what is selected, focused or checked; the item fields
 * stand in without one and are refreshed before the window goes or the rows are sorted. Row
 * numbers must therefore match positions in the item list. In owner-data mode one shared item is
 * refilled through OnData for the row asked for.
 */
#include "framework/vcl/listview.h"

#include <algorithm>
#include <cstring>

#include "framework/rtl/sysutils.h"
#include "framework/vcl/item_members.h"
#include "framework/vcl/messages.h"

namespace fw {

using namespace win;

namespace {
// Gives the range errors of items and sub-item images one wording; index 5 reads "List index out
// of bounds (5)".
std::string ListIndexError(int index) {
    return Format("List index out of bounds (%d)", {index});
}
}  // namespace

// ---- TListItem --------------------------------------------------------------------------------------------

namespace {

// The sub-items of an item with an image index for each (-1 unless set), kept in step as sub-items
// come, go and move.
class TSubItems : public TStringList {
    FW_CLASS(TSubItems, TStringList)
public:
    int AddObject(const std::string& s, TObject* object) override {
        // The count before and after tells whether a string was really added. If the base class
        // returns the index of a string it already had, no image slot may be inserted, or the
        // later images would shift by one.
        const int before = Count();
        const int index = TStringList::AddObject(s, object);
        if (Count() > before) Grow(index);
        return index;
    }
    void InsertObject(int index, const std::string& s, TObject* object) override {
        TStringList::InsertObject(index, s, object);
        Grow(index);
    }
    void Delete(int index) override {
        TStringList::Delete(index);
        // The image list can be shorter than the string list, so a string past its end has no
        // image entry to erase.
        if (index >= 0 && index < static_cast<int>(images_.size())) images_.erase(images_.begin() + index);
    }
    void Clear() override {
        TStringList::Clear();
        images_.clear();
    }
    void Exchange(int index1, int index2) override {
        TStringList::Exchange(index1, index2);
        // Fills up the missing entries first, so that both positions exist when they are swapped.
        // Both indexes must be valid, as the swap itself does not check them.
        images_.resize(static_cast<std::size_t>(Count()), -1);
        std::swap(images_[static_cast<std::size_t>(index1)], images_[static_cast<std::size_t>(index2)]);
    }
    void Move(int curIndex, int newIndex) override {
        // The image is read before the strings move, because afterwards curIndex names another
        // string; it is then written at the string's new place. An index outside the list gives -1
        // here instead of the exception Image would throw.
        const int image = curIndex >= 0 && curIndex < Count() ? Image(curIndex) : -1;
        TStringList::Move(curIndex, newIndex);
        if (newIndex >= 0 && newIndex < Count()) SetImage(newIndex, image);
    }
    // Checks the index against the strings, not the images: an existing string without a stored
    // image answers -1, while an index without a string throws EListError.
    int Image(int index) const {
        if (index < 0 || index >= Count()) throw EListError(ListIndexError(index));
        return index < static_cast<int>(images_.size()) ? images_[static_cast<std::size_t>(index)] : -1;
    }
    void SetImage(int index, int value) {
        if (index < 0 || index >= Count()) throw EListError(ListIndexError(index));
        // Brings the images up to one per string, with -1 for the new entries, so the write below
        // stays inside the vector. With 4 strings and images {5}, setting index 2 to 7 gives {5,
        // -1, 7, -1}.
        images_.resize(static_cast<std::size_t>(Count()), -1);
        images_[static_cast<std::size_t>(index)] = value;
    }
    // Call it after the strings have been assigned: the copied images are cut or filled up to this
    // list's own Count().
    void AssignImages(const TSubItems& other) {
        images_ = other.images_;
        images_.resize(static_cast<std::size_t>(Count()), -1);
    }

private:
    // Makes room for a string that has just been inserted. With images {5, 7}, a string inserted
    // at 1 gives {5, -1, 7}; one inserted at 4 changes nothing, because a missing entry already
    // reads as -1.
    void Grow(int index) {
        if (index < static_cast<int>(images_.size())) images_.insert(images_.begin() + index, -1);
    }
    // Filled only as far as needed; entries missing at the end count as -1.
    std::vector<int> images_;
};

}  // namespace

// The sub-items are created as TSubItems, which the static_casts in the image methods and in
// Assign depend on. The owner may be null, as it is for the view's shared data item until ItemOf
// lends it one.
TListItem::TListItem(TListItems* owner) : owner_(owner), subItems_(std::make_unique<TSubItems>()) {}

int TListItem::SubItemImages(int index) const {
    return static_cast<const TSubItems*>(subItems_.get())->Image(index);
}

// Image checks the index and throws before anything changes. Setting the value already held
// returns early and so causes no redraw.
void TListItem::SetSubItemImages(int index, int value) {
    auto* subs = static_cast<TSubItems*>(subItems_.get());
    if (subs->Image(index) == value) return;
    subs->SetImage(index, value);
    Update();
}

TListItem::~TListItem() = default;

// Null for an item without an owner; the methods that talk to the window test for that before
// sending anything.
TCustomListView* TListItem::ListView() const {
    return owner_ ? owner_->owner_ : nullptr;
}

// The shared owner-data item carries its row number with it. Other items are searched for in the
// owner's list, so the cost grows with the number of items, and -1 means the item is in no list.
int TListItem::Index() const {
    if (dataIndex_ >= 0) return dataIndex_;
    return owner_ ? owner_->IndexOf(this) : -1;
}

// Asks the window to redraw one row. The new value is not sent along: the window fetches it again
// through LVN_GETDISPINFO. Without a window the value just waits in its field.
void TListItem::Update() {
    if (dataIndex_ >= 0) return;  // the item OnData fills is being drawn already
    TCustomListView* lv = ListView();
    int i = Index();
    if (lv && lv->HandleAllocated() && i >= 0)
        SendMessage(lv->Handle(), LVM_UPDATE, static_cast<WPARAM>(i), 0);
}

void TListItem::SetCaption(const std::string& v) {
    caption_ = v;
    Update();
    // OnChange is raised whether or not a window exists. It is held back for the shared owner-data
    // item, whose caption is set while OnData fills it.
    if (TCustomListView* lv = ListView(); lv && dataIndex_ < 0) lv->OnChange(lv, this, ctText);
}

void TListItem::SetImageIndex(int v) {
    imageIndex_ = v;
    Update();
}

void TListItem::SetStateIndex(int v) {
    stateIndex_ = v;
    TCustomListView* lv = ListView();
    int i = Index();
    if (lv && lv->HandleAllocated() && i >= 0) {
        LVITEM it;
        it.stateMask = LVIS_STATEIMAGEMASK;
        // State images are numbered from 1 in the window, with 0 for none, and sit in bits 12 to
        // 15. So v = 2 is sent as 3 << 12 = 0x3000, and v = -1 as 0, which removes the image.
        it.state = INDEXTOSTATEIMAGEMASK(static_cast<UINT>(v + 1));
        SendMessage(lv->Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    }
}

void TListItem::SetIndent(int v) {
    indent_ = v;
    TCustomListView* lv = ListView();
    int i = Index();
    if (lv && lv->HandleAllocated() && i >= 0) {
        LVITEM it;
        // The mask names the indent alone, so the row's text and image callbacks and its item
        // pointer stay as they were.
        it.mask = LVIF_INDENT;
        it.iItem = i;
        it.iIndent = v;
        SendMessage(lv->Handle(), LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
    }
}

namespace {
// Asks the window for one state bit and falls back on the stored value when there is no window or
// the item has no row. The stored field can lag behind the window, as the user selects rows
// without the item being told.
bool StateOf(const TListItem* item, UINT bit, bool stored) {
    TCustomListView* lv = item->ListView();
    int i = item->Index();
    if (lv && lv->HandleAllocated() && i >= 0)
        return SendMessage(lv->Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(i), bit) != 0;
    return stored;
}
// Changes one state bit in the window and does nothing without one, so callers store the value in
// the item first. The mask holds just that bit, which leaves the row's other states alone.
void PutState(TListItem* item, UINT bit, bool value) {
    TCustomListView* lv = item->ListView();
    int i = item->Index();
    if (!lv || !lv->HandleAllocated() || i < 0) return;
    LVITEM it;
    it.stateMask = bit;
    it.state = value ? bit : 0;
    SendMessage(lv->Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
}
}  // namespace

bool TListItem::Selected() const {
    return StateOf(this, LVIS_SELECTED, selected_);
}
void TListItem::SetSelected(bool v) {
    // The field is set as well as the window, so that the choice survives while no window exists;
    // InsertWindowItem passes it on when one is made.
    selected_ = v;
    PutState(this, LVIS_SELECTED, v);
}
bool TListItem::Focused() const {
    return StateOf(this, LVIS_FOCUSED, focused_);
}
void TListItem::SetFocused(bool v) {
    focused_ = v;
    PutState(this, LVIS_FOCUSED, v);
}

// A check box is a state image: number 1 is unchecked and 2 is checked. The number comes out by
// shifting the state bits down, so 0x2000 >> 12 = 2 means checked.
bool TListItem::Checked() const {
    TCustomListView* lv = ListView();
    int i = Index();
    if (lv && lv->HandleAllocated() && i >= 0)
        return (SendMessage(lv->Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_STATEIMAGEMASK) >>
                12) == 2;
    return checked_;
}

void TListItem::SetChecked(bool v) {
    checked_ = v;
    TCustomListView* lv = ListView();
    int i = Index();
    // The window is touched only when the view shows check boxes; otherwise the same state bits
    // hold the image chosen by SetStateIndex. The wish is still kept in checked_ and is applied
    // when rows are inserted with check boxes on.
    if (lv && lv->HandleAllocated() && i >= 0 && lv->Checkboxes()) {
        LVITEM it;
        it.stateMask = LVIS_STATEIMAGEMASK;
        it.state = INDEXTOSTATEIMAGEMASK(v ? 2 : 1);
        SendMessage(lv->Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    }
}

RECT TListItem::DisplayRect(int code) const {
    RECT r{0, 0, 0, 0};
    TCustomListView* lv = ListView();
    int i = Index();
    if (lv && lv->HandleAllocated() && i >= 0) {
        // The message takes the wanted part of the row (an LVIR_ code) in the left field and
        // overwrites the rectangle with the answer. Without a window or a row the result is an
        // empty rectangle at 0, 0.
        r.left = code;
        SendMessage(lv->Handle(), LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    }
    return r;
}

void TListItem::MakeVisible(bool partialOk) {
    TCustomListView* lv = ListView();
    int i = Index();
    if (lv && lv->HandleAllocated() && i >= 0)
        SendMessage(lv->Handle(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(i), partialOk ? TRUE : FALSE);
}

// Starts editing the caption in place. The window first sends LVN_BEGINLABELEDIT, where
// NotifyMessage can refuse; false means that no edit box was opened.
bool TListItem::EditCaption() {
    TCustomListView* lv = ListView();
    int i = Index();
    return lv && lv->HandleAllocated() && i >= 0 &&
           SendMessage(lv->Handle(), LVM_EDITLABELA, static_cast<WPARAM>(i), 0) != 0;
}

// Destroys this item, since the owner's list holds it: neither the object nor a pointer to it may
// be used after the call.
void TListItem::Delete() {
    if (owner_) owner_->Delete(Index());
}

void TListItem::Assign(TPersistent* source) {
    auto* o = dynamic_cast<TListItem*>(source);
    if (!o) {
        TPersistent::Assign(source);
        return;
    }
    // Fields are written directly rather than through the setters, so OnChange is not raised and
    // the row is redrawn once at the end. Selection, focus and check mark are not copied.
    caption_ = o->caption_;
    subItems_->Assign(o->subItems_.get());
    // The images follow the strings, because AssignImages fits them to the number of strings now
    // present.
    static_cast<TSubItems*>(subItems_.get())
        ->AssignImages(*static_cast<const TSubItems*>(o->subItems_.get()));
    imageIndex_ = o->imageIndex_;
    stateIndex_ = o->stateIndex_;
    indent_ = o->indent_;
    data_ = o->data_;
    Update();
}

// ---- TListItems -------------------------------------------------------------------------------------------

TListItems::~TListItems() = default;

// In owner-data mode this is the number announced through SetCount, not the number of stored
// items.
int TListItems::Count() const {
    if (owner_->OwnerData()) return ownerDataCount_;
    return static_cast<int>(items_.size());
}

// Works in owner-data mode only and is ignored otherwise, where the count follows from Add and
// Delete. Negative values become 0, so SetCount(-5) leaves an empty list.
void TListItems::SetCount(int value) {
    if (!owner_->OwnerData()) return;
    ownerDataCount_ = std::max(0, value);
    if (owner_->HandleAllocated())
        SendMessage(owner_->Handle(), LVM_SETITEMCOUNT, static_cast<WPARAM>(ownerDataCount_), 0);
}

TListItem* TListItems::Item(int index) const {
    if (owner_->OwnerData()) {
        if (index < 0 || index >= ownerDataCount_) throw EListError(ListIndexError(index));
        // Returns the view's one shared item, filled for this row. The next request for a row
        // refills the same object, so take what you need from it before asking again.
        return owner_->ItemOf(index);
    }
    if (index < 0 || index >= static_cast<int>(items_.size())) throw EListError(ListIndexError(index));
    return items_[static_cast<std::size_t>(index)].get();
}

// Compares addresses, not contents, and returns -1 when the item is not in this list.
int TListItems::IndexOf(const TListItem* item) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return static_cast<int>(i);
    return -1;
}

// Appends through Insert, so it too returns null in owner-data mode.
TListItem* TListItems::Add() {
    return Insert(static_cast<int>(items_.size()));
}

// Accepts an index from 0 up to the number of items, the last of which appends. In owner-data mode
// there is nothing to store and the result is null.
TListItem* TListItems::Insert(int index) {
    if (owner_->OwnerData()) return nullptr;
    if (index < 0 || index > static_cast<int>(items_.size())) throw EListError(ListIndexError(index));
    items_.insert(items_.begin() + index, std::make_unique<TListItem>(this));
    TListItem* item = items_[static_cast<std::size_t>(index)].get();
    // The item must be in the list by now, because InsertWindowItem looks it up by this index. Its
    // caption may be set later: the row holds no text of its own and asks for it when drawn.
    owner_->InsertWindowItem(index);
    return item;
}

void TListItems::Delete(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size())) throw EListError(ListIndexError(index));
    // The window drops its row first, while the item that the row points to still exists; erasing
    // first would leave the window with a dangling pointer during the notifications it may send.
    if (owner_->HandleAllocated())
        SendMessage(owner_->Handle(), LVM_DELETEITEM, static_cast<WPARAM>(index), 0);
    items_.erase(items_.begin() + index);
}

void TListItems::Clear() {
    // As in Delete, the rows go before the items they point to.
    if (owner_->HandleAllocated()) SendMessage(owner_->Handle(), LVM_DELETEALLITEMS, 0, 0);
    items_.clear();
}

// Calls may be nested: just the outermost one turns drawing off, and it stays off until the
// matching EndUpdate.
void TListItems::BeginUpdate() {
    if (updateCount_++ == 0 && owner_->HandleAllocated())
        SendMessage(owner_->Handle(), WM_SETREDRAW, FALSE, 0);
}

void TListItems::EndUpdate() {
    // An EndUpdate without a BeginUpdate is ignored, so the counter cannot fall below zero. After
    // two BeginUpdate calls, the first EndUpdate leaves 1 and returns, and the second turns
    // drawing on again.
    if (updateCount_ == 0 || --updateCount_ > 0) return;
    if (owner_->HandleAllocated()) {
        SendMessage(owner_->Handle(), WM_SETREDRAW, TRUE, 0);
        // Turning drawing on does not repaint what changed in the meantime, so the whole control
        // is marked for painting.
        owner_->Invalidate();
    }
}

void TListItems::Assign(TPersistent* source) {
    auto* o = dynamic_cast<TListItems*>(source);
    if (!o) {
        TPersistent::Assign(source);
        return;
    }
    // The old items are destroyed and replaced by new copies, so pointers to the former items are
    // no longer valid.
    Clear();
    for (const auto& it : o->items_) Add()->Assign(it.get());
}

// ---- TListColumn / TListColumns ---------------------------------------------------------------------------

FW_ITEM_SETTER(TListColumn, Caption, const std::string&, caption_)
FW_ITEM_SETTER(TListColumn, Width, int, width_)
FW_ITEM_SETTER(TListColumn, Alignment, TAlignment, alignment_)
FW_ITEM_SETTER(TListColumn, ImageIndex, int, imageIndex_)
FW_ITEM_SETTER(TListColumn, AutoSize, bool, autoSize_)

int TListColumn::Width() const {
    // In report view the user can drag a column's edge, so the window is asked for the current
    // width. In the other views, without a window or outside a TListColumns, the stored width is
    // the answer.
    auto* cols = dynamic_cast<TListColumns*>(Collection());
    if (cols && cols->Owner()->HandleAllocated() && cols->Owner()->ViewStyle() == vsReport)
        return static_cast<int>(
            SendMessage(cols->Owner()->Handle(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(Index()), 0));
    return width_;
}

void TListColumn::Assign(TPersistent* source) {
    if (!CopyItemMembers(this, source, &TListColumn::caption_, &TListColumn::width_, &TListColumn::alignment_,
                         &TListColumn::imageIndex_, &TListColumn::autoSize_)) {
        TCollectionItem::Assign(source);
        return;
    }
    // The members were copied without the setters, so the columns are rebuilt once here and not
    // once for each member.
    Changed(false);
}

void TListColumn::Publish(TPublisher<TListColumn>& p) {
    p.Str("Caption", &TListColumn::Caption, &TListColumn::SetCaption);
    // Width is read through its getter, so in report view the published value is the width the
    // window shows now.
    p.Int("Width", &TListColumn::Width, &TListColumn::SetWidth).SetDefault(50);
    p.Enum("Alignment", {"taLeftJustify", "taRightJustify", "taCenter"}, &TListColumn::Alignment,
           &TListColumn::SetAlignment)
        .SetDefault(taLeftJustify);
    p.Int("ImageIndex", &TListColumn::ImageIndex, &TListColumn::SetImageIndex).SetDefault(-1);
    p.Bool("AutoSize", &TListColumn::AutoSize, &TListColumn::SetAutoSize).SetDefault(0);
}

TListColumns::TListColumns(TCustomListView* owner)
    : TCollection(TListColumn::StaticClass(), FactoryOf<TListColumn>()), owner_(owner) {
    SetOwner(owner);
    SetPropName("Columns");
}

// Whichever column changed, the whole header is built again from the collection; the argument is
// not used.
void TListColumns::Update(TCollectionItem*) {
    owner_->RebuildColumns();
}

// ---- TCustomListView --------------------------------------------------------------------------------------

TCustomListView::TCustomListView(TComponent* owner)
    : TWinControl(owner),
      items_(std::make_unique<TListItems>(this)),
      columns_(std::make_unique<TListColumns>(this)),
      canvas_(std::make_unique<TControlCanvas>()),
      imageLink_(std::make_unique<TChangeLink>()),
      dataItem_(std::make_unique<TListItem>(nullptr)) {
    RegisterStandardControls();  // the window classes, on first use
    canvas_->SetControl(this);
    // One link serves all three image lists, so a change in any of them ends up in
    // ImageListChange.
    imageLink_->OnChange = TNotifyEvent(this, &TCustomListView::ImageListChange);
    SetBounds(left_, top_, 250, 150);
    tabStop_ = true;
    color_ = clWindow;
    parentColor_ = false;
}

TCustomListView::~TCustomListView() {
    // The link is destroyed with the view, while the image lists belong to others and may live on;
    // they must forget it first.
    for (TCustomImageList* il : {smallImages_, largeImages_, stateImages_})
        if (il) il->UnRegisterChanges(imageLink_.get());
}

void TCustomListView::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    CreateSubClass(p, WC_LISTVIEW);
    // Indexed by viewStyle_, so the order has to follow the values of TViewStyle. SetViewStyle has
    // a table of its own in the same order.
    static const DWORD views[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
    // LVS_SHAREIMAGELISTS keeps the window from destroying the image lists when it goes; their
    // handles belong to the image list components.
    p.Style |= views[viewStyle_] | LVS_SHAREIMAGELISTS | WS_CLIPCHILDREN;
    // Several of these styles say the opposite of the property, so the bit is added when the
    // property is false. They are read when the window is made, which is why their setters
    // recreate it.
    if (!multiSelect_) p.Style |= LVS_SINGLESEL;
    if (!hideSelection_) p.Style |= LVS_SHOWSELALWAYS;
    if (!readOnly_) p.Style |= LVS_EDITLABELS;
    if (ownerData_) p.Style |= LVS_OWNERDATA;
    if (ownerDraw_) p.Style |= LVS_OWNERDRAWFIXED;
    if (!showColumnHeaders_) p.Style |= LVS_NOCOLUMNHEADER;
    if (!columnClick_) p.Style |= LVS_NOSORTHEADER;
    if (borderStyle_ == bsSingle) p.ExStyle |= WS_EX_CLIENTEDGE;
}

// Replays what the view stores into a fresh window: extended styles, image lists, colours, and
// finally columns and rows. It also brings the contents back after RecreateWnd, with the item
// states that DestroyWnd saved.
void TCustomListView::CreateWnd() {
    TWinControl::CreateWnd();
    UpdateExtendedStyle();
    SendMessage(handle_, LVM_SETIMAGELIST, LVSIL_SMALL,
                reinterpret_cast<LPARAM>(smallImages_ ? smallImages_->Handle() : nullptr));
    SendMessage(handle_, LVM_SETIMAGELIST, LVSIL_NORMAL,
                reinterpret_cast<LPARAM>(largeImages_ ? largeImages_->Handle() : nullptr));
    SendMessage(handle_, LVM_SETIMAGELIST, LVSIL_STATE,
                reinterpret_cast<LPARAM>(stateImages_ ? stateImages_->Handle() : nullptr));
    SendMessage(handle_, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(color_)));
    SendMessage(handle_, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(color_)));
    SendMessage(handle_, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(Font()->Color())));
    RebuildColumns();
    RebuildItems();
}

void TCustomListView::BeginAutoDrag(TMessage& m) {
    // The press is handled as usual first, so the window can select the row under the mouse before
    // a drag starts. That handling may itself end the window or begin a drag, hence the test that
    // follows.
    Dispatch(m);
    if (!HandleAllocated() || Dragging()) return;
    if (DragKind() == dkDrag) {
        LVHITTESTINFO hit{};
        hit.pt = POINT{m.XPos(), m.YPos()};
        // The hit test returns -1 when no row lies under the mouse, so a press on the empty area
        // does not start a drag of this kind.
        if (SendMessage(Handle(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) < 0) return;
    }
    BeginDrag(false);
}

void TCustomListView::DestroyWnd() {
    // Keep the states the window held.
    if (HandleAllocated() && !ownerData_) {
        // This has to happen before the base class destroys the window, since the getters ask it.
        // Each getter also searches the list for its row, so the time grows with the square of the
        // number of items.
        for (int i = 0; i < static_cast<int>(items_->items_.size()); ++i) {
            TListItem* it = items_->items_[static_cast<std::size_t>(i)].get();
            it->selected_ = it->Selected();
            it->focused_ = it->Focused();
            it->checked_ = it->Checked();
        }
    }
    TWinControl::DestroyWnd();
}

void TCustomListView::UpdateExtendedStyle() {
    if (!HandleAllocated()) return;
    // The mask sent with the message is 0, which makes the window take the whole value: a style
    // missing here is switched off. Every extended style the view wants must therefore be in this
    // expression.
    DWORD ex = (rowSelect_ ? LVS_EX_FULLROWSELECT : 0) | (gridLines_ ? LVS_EX_GRIDLINES : 0) |
               (checkboxes_ ? LVS_EX_CHECKBOXES : 0) | (hotTrack_ ? LVS_EX_TRACKSELECT : 0) |
               LVS_EX_SUBITEMIMAGES;
    SendMessage(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(ex));
}

void TCustomListView::InsertWindowItem(int index) {
    if (!HandleAllocated() || ownerData_) return;
    TListItem* item = items_->items_[static_cast<std::size_t>(index)].get();
    LVITEM it;
    it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE | LVIF_INDENT;
    it.iItem = index;
    // Neither text nor image is copied into the window. Both are marked as callbacks, so a change
    // to the item needs no more than a redraw.
    it.pszText = LPSTR_TEXTCALLBACK;
    it.iImage = I_IMAGECALLBACK;
    // The window keeps a plain pointer to the item, and NotifyMessage casts it back when asked for
    // text. The row must be removed or rebuilt before the item is destroyed.
    it.lParam = reinterpret_cast<LPARAM>(item);
    it.iIndent = item->indent_;
    it.stateMask = LVIS_SELECTED | LVIS_FOCUSED | LVIS_STATEIMAGEMASK;
    it.state = (item->selected_ ? LVIS_SELECTED : 0) | (item->focused_ ? LVIS_FOCUSED : 0);
    // Check mark and state image share the same bits, so with check boxes on the item's state
    // index is left out. Without them index 0 becomes 1 << 12 = 0x1000, and a negative index adds
    // nothing.
    if (checkboxes_)
        it.state |= INDEXTOSTATEIMAGEMASK(item->checked_ ? 2 : 1);
    else if (item->stateIndex_ >= 0)
        it.state |= INDEXTOSTATEIMAGEMASK(static_cast<UINT>(item->stateIndex_ + 1));
    SendMessage(Handle(), LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it));
}

void TCustomListView::RebuildItems() {
    if (!HandleAllocated()) return;
    // Removing and inserting rows makes the window report state changes. The flag lets
    // NotifyMessage drop them, so a rebuild does not look to the handlers like the user selecting
    // rows.
    rebuilding_ = true;
    SendMessage(Handle(), LVM_DELETEALLITEMS, 0, 0);
    if (ownerData_) {
        SendMessage(Handle(), LVM_SETITEMCOUNT, static_cast<WPARAM>(items_->ownerDataCount_), 0);
    } else {
        for (int i = 0; i < static_cast<int>(items_->items_.size()); ++i) InsertWindowItem(i);
    }
    rebuilding_ = false;
}

void TCustomListView::RebuildColumns() {
    if (!HandleAllocated()) return;
    // Deleting column 0 moves the next one into its place, so the loop runs until the window
    // reports that none is left.
    while (SendMessage(Handle(), LVM_DELETECOLUMN, 0, 0)) {
    }
    for (int i = 0; i < columns_->Count(); ++i) {
        TListColumn* c = columns_->Items(i);
        LVCOLUMN col;
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM | (c->ImageIndex() >= 0 ? LVCF_IMAGE : 0);
        // The copy must live until the insert message has been sent, because col holds only a
        // pointer to its characters.
        std::string caption = c->Caption();
        col.pszText = const_cast<LPSTR>(caption.c_str());
        // Takes the stored field and not Width(), which in report view would ask the window for a
        // column that has just been deleted.
        col.cx = c->width_;
        col.fmt = c->Alignment() == taRightJustify ? LVCFMT_RIGHT
                  : c->Alignment() == taCenter     ? LVCFMT_CENTER
                                                   : LVCFMT_LEFT;
        if (c->ImageIndex() >= 0) col.fmt |= LVCFMT_IMAGE;
        col.iImage = c->ImageIndex();
        col.iSubItem = i;
        SendMessage(Handle(), LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col));
        // Sizing to the contents needs a column that exists, so it comes after the insert and
        // replaces the width given there.
        if (c->AutoSize())
            SendMessage(Handle(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i), LVSCW_AUTOSIZE_USEHEADER);
    }
}

// Defines a setter for a yes-or-no property. With recreate true the property is a style that
// CreateParams reads, so the window is made anew; with false it is an extended style that can be
// changed in place. Without a window just the field is set, and the next window picks it up.
#define FW_LV_SETTER(Name, field, recreate)   \
    void TCustomListView::Set##Name(bool v) { \
        if (field == v) return;               \
        field = v;                            \
        if (!HandleAllocated()) return;       \
        if (recreate)                         \
            RecreateWnd();                    \
        else                                  \
            UpdateExtendedStyle();            \
    }
FW_LV_SETTER(RowSelect, rowSelect_, false)
FW_LV_SETTER(GridLines, gridLines_, false)
FW_LV_SETTER(Checkboxes, checkboxes_, false)
FW_LV_SETTER(HotTrack, hotTrack_, false)
FW_LV_SETTER(ColumnClick, columnClick_, true)
FW_LV_SETTER(ShowColumnHeaders, showColumnHeaders_, true)
FW_LV_SETTER(HideSelection, hideSelection_, true)
FW_LV_SETTER(MultiSelect, multiSelect_, true)
FW_LV_SETTER(ReadOnly, readOnly_, true)
FW_LV_SETTER(OwnerData, ownerData_, true)
FW_LV_SETTER(OwnerDraw, ownerDraw_, true)
#undef FW_LV_SETTER

void TCustomListView::SetViewStyle(TViewStyle v) {
    if (viewStyle_ == v) return;
    viewStyle_ = v;
    // The view is switched in the living window, without making it anew. The table is indexed by
    // v, so its order must follow TViewStyle.
    static const DWORD views[] = {LV_VIEW_ICON, LV_VIEW_SMALLICON, LV_VIEW_LIST, LV_VIEW_DETAILS};
    if (HandleAllocated()) SendMessage(Handle(), LVM_SETVIEW, views[v], 0);
}

// There is no test for an unchanged value, so setting the same type again sorts again. stNone
// leaves the rows in their present order, and items added later are not sorted in by themselves.
void TCustomListView::SetSortType(TSortType v) {
    sortType_ = v;
    if (v != stNone) AlphaSort();
}

void TCustomListView::SetBorderStyle(TBorderStyle v) {
    if (borderStyle_ == v) return;
    borderStyle_ = v;
    // The border is part of the styles given when the window is made, so a living window has to be
    // recreated.
    if (HandleAllocated()) RecreateWnd();
}

// Puts a list into one of the three fields, which slot refers to directly, and into the window
// under the code which. The old list is released before the new one is attached; null detaches and
// clears the window's list.
void TCustomListView::SetImageList(int which, TCustomImageList*& slot, TCustomImageList* value) {
    if (slot == value) return;
    if (slot) {
        slot->UnRegisterChanges(imageLink_.get());
        slot->RemoveFreeNotification(this);
    }
    slot = value;
    if (slot) {
        slot->RegisterChanges(imageLink_.get());
        // Asks to be told when the list is freed, so that Notification can empty the field before
        // it dangles.
        slot->FreeNotification(this);
    }
    if (HandleAllocated())
        SendMessage(Handle(), LVM_SETIMAGELIST, static_cast<WPARAM>(which),
                    reinterpret_cast<LPARAM>(slot ? slot->Handle() : nullptr));
}
void TCustomListView::SetSmallImages(TCustomImageList* v) {
    SetImageList(LVSIL_SMALL, smallImages_, v);
}
void TCustomListView::SetLargeImages(TCustomImageList* v) {
    SetImageList(LVSIL_NORMAL, largeImages_, v);
}
void TCustomListView::SetStateImages(TCustomImageList* v) {
    SetImageList(LVSIL_STATE, stateImages_, v);
}

// Reads the handles again, so a list that has made itself a new one is picked up by the window.
void TCustomListView::ImageListChange(TObject*) {
    if (!HandleAllocated()) return;
    SendMessage(Handle(), LVM_SETIMAGELIST, LVSIL_SMALL,
                reinterpret_cast<LPARAM>(smallImages_ ? smallImages_->Handle() : nullptr));
    SendMessage(Handle(), LVM_SETIMAGELIST, LVSIL_NORMAL,
                reinterpret_cast<LPARAM>(largeImages_ ? largeImages_->Handle() : nullptr));
    Invalidate();
}

void TCustomListView::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation != opRemove) return;
    // A list being freed is let go of without calling it.
    struct Slot {
        TCustomImageList*& list;
        int which;
    } slots[] = {{smallImages_, LVSIL_SMALL}, {largeImages_, LVSIL_NORMAL}, {stateImages_, LVSIL_STATE}};
    // The loop does not stop at the first match: the same list may fill more than one slot, and
    // each of them has to be emptied.
    for (Slot& s : slots) {
        if (component != s.list) continue;
        s.list = nullptr;
        imageLink_->SetSender(nullptr);
        if (HandleAllocated()) SendMessage(Handle(), LVM_SETIMAGELIST, static_cast<WPARAM>(s.which), 0);
    }
}

// Turns a row number into an item, and null for numbers outside the list. Window messages answer
// -1 for no row, so callers can pass their result straight in. In owner-data mode each call raises
// OnData and returns the same object, refilled.
TListItem* TCustomListView::ItemOf(int index) const {
    if (index < 0) return nullptr;
    if (ownerData_) {
        if (index >= items_->ownerDataCount_) return nullptr;
        TListItem* d = dataItem_.get();
        // The shared item has no owner until now; lending it the view's list lets its ListView()
        // work while OnData fills it.
        d->owner_ = items_.get();
        d->caption_.clear();
        d->subItems_->Clear();
        d->imageIndex_ = -1;
        d->data_ = nullptr;
        // Marks the item as standing for this row before OnData runs. Index() then answers without
        // a search, and the setters the handler calls skip the redraw and OnChange. Caption,
        // sub-items, image and data were reset above so that nothing of them carries over from the
        // previous row.
        d->dataIndex_ = index;
        const_cast<TCustomListView*>(this)->OnData(const_cast<TCustomListView*>(this), d);
        return d;
    }
    return index < static_cast<int>(items_->items_.size())
               ? items_->items_[static_cast<std::size_t>(index)].get()
               : nullptr;
}

namespace {
// Finds the first row after start that has the given state; a start of -1 begins at the top, and
// the result is -1 when there is none.
int NextState(HWND h, int start, UINT flags) {
    return static_cast<int>(
        SendMessage(h, LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(static_cast<WORD>(flags), 0)));
}
}  // namespace

// With several rows selected this is the first of them. Without a window the stored flags decide.
TListItem* TCustomListView::Selected() const {
    if (!HandleAllocated()) {
        for (const auto& it : items_->items_)
            if (it->selected_) return it.get();
        return nullptr;
    }
    return ItemOf(NextState(handle_, -1, LVNI_SELECTED));
}

void TCustomListView::SetSelected(TListItem* item) {
    // Clearing first leaves the given item as the one selected, also in a multi-select view. A
    // null item just clears the selection.
    ClearSelection();
    if (item) {
        item->SetSelected(true);
        item->SetFocused(true);
        item->MakeVisible();
    }
}

TListItem* TCustomListView::ItemFocused() const {
    // Without a window the answer is null; the focus flags stored in the items are not searched.
    return HandleAllocated() ? ItemOf(NextState(handle_, -1, LVNI_FOCUSED)) : nullptr;
}
void TCustomListView::SetItemFocused(TListItem* item) {
    if (item) item->SetFocused(true);
}

int TCustomListView::ItemIndex() const {
    // Gives -1 when no window exists, even if an item's stored flag says selected; Selected() is
    // the method that looks at those flags.
    return HandleAllocated() ? NextState(handle_, -1, LVNI_SELECTED) : -1;
}
void TCustomListView::SetItemIndex(int index) {
    // A number outside the list clears the selection, so with 3 items both -1 and 3 leave nothing
    // selected.
    if (index < 0 || index >= items_->Count())
        ClearSelection();
    else if (ownerData_) {
        // Owner-data rows are addressed by number alone, so selecting one needs no item to be
        // fetched beforehand.
        ClearSelection();
        LVITEM it;
        it.stateMask = it.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessage(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&it));
    } else {
        SetSelected(items_->Item(index));
    }
}

int TCustomListView::SelCount() const {
    return HandleAllocated() ? static_cast<int>(SendMessage(handle_, LVM_GETSELECTEDCOUNT, 0, 0)) : 0;
}

TListItem* TCustomListView::TopItem() const {
    return HandleAllocated() ? ItemOf(static_cast<int>(SendMessage(handle_, LVM_GETTOPINDEX, 0, 0)))
                             : nullptr;
}

int TCustomListView::VisibleRowCount() const {
    return HandleAllocated() ? static_cast<int>(SendMessage(handle_, LVM_GETCOUNTPERPAGE, 0, 0)) : 0;
}

TListItem* TCustomListView::GetItemAt(int x, int y) const {
    if (!HandleAllocated()) return nullptr;
    LVHITTESTINFO ht;
    ht.pt = POINT{x, y};
    // A point that hits no item gives -1, which ItemOf turns into null. The coordinates are
    // relative to the control's client area.
    return ItemOf(static_cast<int>(SendMessage(handle_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht))));
}

void TCustomListView::Scroll(int dx, int dy) {
    if (HandleAllocated()) SendMessage(Handle(), LVM_SCROLL, static_cast<WPARAM>(dx), dy);
}

void TCustomListView::ClearSelection() {
    if (!HandleAllocated()) {
        for (auto& it : items_->items_) it->selected_ = false;
        return;
    }
    // Row number -1 stands for all rows in this message. The mask covers just the selection, so
    // the focus stays where it was.
    LVITEM it;
    it.stateMask = LVIS_SELECTED;
    it.state = 0;
    SendMessage(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&it));
}

void TCustomListView::SelectAll() {
    // Without a window nothing is done, and the stored flags are not changed either; a
    // single-select view is left alone.
    if (!HandleAllocated() || !multiSelect_) return;
    LVITEM it;
    it.stateMask = it.state = LVIS_SELECTED;
    SendMessage(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&it));
}

bool TCustomListView::IsEditing() const {
    return HandleAllocated() && SendMessage(handle_, LVM_GETEDITCONTROL, 0, 0) != 0;
}

HWND TCustomListView::HeaderHandle() const {
    return HandleAllocated() ? reinterpret_cast<HWND>(SendMessage(handle_, LVM_GETHEADER, 0, 0)) : nullptr;
}

// Returns less than, equal to or greater than zero. An OnCompare handler decides alone, and if it
// leaves c untouched the items count as equal. Otherwise stData orders by the data pointer, stBoth
// by caption and then data, and the rest by caption. With stBoth, two items captioned "a" are
// ordered by their data pointers.
int TCustomListView::CompareItems(TListItem* a, TListItem* b, int data) {
    if (OnCompare) {
        int c = 0;
        OnCompare(this, a, b, data, c);
        return c;
    }
    switch (sortType_) {
        case stData:
            return a->data_ < b->data_ ? -1 : a->data_ > b->data_ ? 1 : 0;
        case stBoth: {
            int c = AnsiCompareText(a->caption_, b->caption_);
            return c ? c : (a->data_ < b->data_ ? -1 : a->data_ > b->data_ ? 1 : 0);
        }
        default:
            return AnsiCompareText(a->caption_, b->caption_);
    }
}

void TCustomListView::Sort(int data, bool) {
    if (ownerData_) return;
    // Keep the window's states with their items while they move.
    if (HandleAllocated())
        for (auto& it : items_->items_) {
            // Must run before the sort: each getter finds its row by the item's position in the
            // list, which matches the window only until the items move.
            it->selected_ = it->Selected();
            it->focused_ = it->Focused();
            it->checked_ = it->Checked();
        }
    // Items that compare equal keep their order. The comparison has to be consistent, so an
    // OnCompare handler that says a < b must not also say b < a.
    std::stable_sort(items_->items_.begin(), items_->items_.end(),
                     [&](const std::unique_ptr<TListItem>& a, const std::unique_ptr<TListItem>& b) {
                         return CompareItems(a.get(), b.get(), data) < 0;
                     });
    // The window still has its rows in the old order, each pointing to its item, so the rows are
    // made again from the sorted list with the states saved above.
    RebuildItems();
}

bool TCustomListView::AlphaSort() {
    Sort(0, false);
    return true;
}

// The number is handed to OnCompare unchanged; the built-in comparisons do not use it.
bool TCustomListView::CustomSort(int data) {
    Sort(data, true);
    return true;
}

// Called at several stages of one painting pass: before and after the whole list, then for rows
// and cells. The return value tells the window whether to draw by itself and which later stages to
// report, so a stage that is not asked for here never arrives.
LRESULT TCustomListView::CustomDraw(NMLVCUSTOMDRAW* cd) {
    DWORD stage = cd->nmcd.dwDrawStage;
    // Cell events count as item events too, because the window reports cells only when the row's
    // own stage has asked for them.
    bool itemEvents =
        OnCustomDrawItem || OnAdvancedCustomDrawItem || OnCustomDrawSubItem || OnAdvancedCustomDrawSubItem;
    bool subEvents = OnCustomDrawSubItem || OnAdvancedCustomDrawSubItem;
    bool defaultDraw = true;
    // The canvas borrows the window's device context for this one notification and starts from the
    // view's font and colour.
    canvas_->SetHandle(cd->nmcd.hdc);
    canvas_->Font()->Assign(Font());
    canvas_->Brush()->SetColor(color_);
    LRESULT r = CDRF_DODEFAULT;
    if (stage == CDDS_PREPAINT || stage == CDDS_POSTPAINT) {
        TCustomDrawStage s = stage == CDDS_PREPAINT ? cdPrePaint : cdPostPaint;
        if (s == cdPrePaint) OnCustomDraw(this, cd->nmcd.rc, defaultDraw);
        // The plain event comes first, and if it turns default drawing off the advanced one is not
        // raised. The plain one is raised before painting only, the advanced one at both stages.
        if (defaultDraw) OnAdvancedCustomDraw(this, cd->nmcd.rc, s, defaultDraw);
        if (!defaultDraw)
            r = CDRF_SKIPDEFAULT;
        else if (s == cdPrePaint)
            r = (itemEvents ? CDRF_NOTIFYITEMDRAW : 0) | (OnAdvancedCustomDraw ? CDRF_NOTIFYPOSTPAINT : 0);
    } else if ((stage & CDDS_ITEM) && itemEvents) {
        int index = static_cast<int>(cd->nmcd.dwItemSpec);
        TListItem* item = ItemOf(index);
        TCustomDrawState state = CustomDrawStateOf(cd->nmcd.uItemState);
        // The low 16 bits hold before or after, the higher ones whether it is a row or a cell. A
        // row's post-paint stage 0x10002 gives 2, which is CDDS_POSTPAINT.
        TCustomDrawStage s = (stage & 0xFFFF) == CDDS_POSTPAINT ? cdPostPaint : cdPrePaint;
        // The colours the window is about to use go into the canvas, the handlers change them
        // there, and they are copied back afterwards. So a handler recolours a row by setting the
        // canvas font or brush colour.
        canvas_->Font()->SetColor(static_cast<TColor>(cd->clrText));
        canvas_->Brush()->SetColor(static_cast<TColor>(cd->clrTextBk));
        if (item && (stage & CDDS_SUBITEM)) {
            if (s == cdPrePaint) OnCustomDrawSubItem(this, item, cd->iSubItem, state, defaultDraw);
            if (defaultDraw) OnAdvancedCustomDrawSubItem(this, item, cd->iSubItem, state, s, defaultDraw);
        } else if (item) {
            if (s == cdPrePaint) OnCustomDrawItem(this, item, state, defaultDraw);
            if (defaultDraw) OnAdvancedCustomDrawItem(this, item, state, s, defaultDraw);
        }
        cd->clrText = static_cast<COLORREF>(ColorToRGB(canvas_->Font()->Color()));
        cd->clrTextBk = static_cast<COLORREF>(ColorToRGB(canvas_->Brush()->Color()));
        if (!defaultDraw)
            r = CDRF_SKIPDEFAULT;
        else if (s == cdPrePaint && !(stage & CDDS_SUBITEM))
            r = CDRF_NEWFONT | (subEvents ? CDRF_NOTIFYSUBITEMDRAW : 0) |
                (OnAdvancedCustomDrawItem ? CDRF_NOTIFYPOSTPAINT : 0);
    }
    // The device context belongs to the window and must not be kept beyond the notification.
    canvas_->SetHandle(nullptr);
    return r;
}

LRESULT TCustomListView::NotifyMessage(NMHDR* hdr) {
    switch (hdr->code) {
        case NM_CUSTOMDRAW:
            return CustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(hdr));
        case LVN_GETDISPINFO: {
            auto* di = reinterpret_cast<NMLVDISPINFO*>(hdr);
            // A stored item is reached directly through the pointer given at insertion, with no
            // search. Owner-data rows have no such pointer and go through OnData; the row number
            // is also the fallback when the pointer is null.
            TListItem* item =
                ownerData_ ? ItemOf(di->item.iItem) : reinterpret_cast<TListItem*>(di->item.lParam);
            if (!item) item = ItemOf(di->item.iItem);
            if (!item) return 0;
            if (di->item.mask & LVIF_TEXT) {
                // Column 0 shows the caption and column n the sub-item n - 1. An item with 2
                // sub-items has none for column 3, since 2 is not below 2, so that cell stays
                // empty.
                int sub = di->item.iSubItem;
                dispText_ = sub == 0                             ? item->caption_
                            : sub - 1 < item->subItems_->Count() ? item->subItems_->Get(sub - 1)
                                                                 : std::string();
                // The text is copied into the window's own buffer and cut to leave room for the
                // closing zero: with room for 260 characters, a text of 300 is cut to 259.
                if (di->item.pszText && di->item.cchTextMax > 0) {
                    std::size_t n =
                        std::min(dispText_.size(), static_cast<std::size_t>(di->item.cchTextMax - 1));
                    std::memcpy(di->item.pszText, dispText_.data(), n);
                    di->item.pszText[n] = 0;
                }
            }
            if (di->item.mask & LVIF_IMAGE)
                di->item.iImage = di->item.iSubItem == 0 ? item->imageIndex_
                                  : di->item.iSubItem - 1 < item->subItems_->Count()
                                      ? item->SubItemImages(di->item.iSubItem - 1)
                                      : -1;
            return 0;
        }
        case LVN_ITEMCHANGED: {
            auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
            // Changes reported while RebuildItems runs come from the rebuild itself and are
            // dropped.
            if (rebuilding_) return 0;
            // A change that covers all rows arrives with row number -1, so the handlers below can
            // be given a null item.
            TListItem* item = ItemOf(nm->iItem);
            // The exclusive-or keeps the bits that differ, so OnSelectItem is raised only when
            // selection itself changed. From focused (1) to focused and selected (3) gives 2, the
            // selection bit; OnChange follows for any state change.
            if ((nm->uChanged & LVIF_STATE) && ((nm->uNewState ^ nm->uOldState) & LVIS_SELECTED)) {
                OnSelectItem(this, item, (nm->uNewState & LVIS_SELECTED) != 0);
            }
            if (nm->uChanged & LVIF_STATE) OnChange(this, item, ctState);
            return 0;
        }
        case LVN_COLUMNCLICK: {
            auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
            // For a header click iSubItem is the column's number; it is checked because Items must
            // not be asked for a column outside the collection.
            if (nm->iSubItem >= 0 && nm->iSubItem < columns_->Count())
                OnColumnClick(this, columns_->Items(nm->iSubItem));
            return 0;
        }
        case LVN_BEGINLABELEDIT: {
            auto* di = reinterpret_cast<NMLVDISPINFO*>(hdr);
            // A read-only view refuses without raising OnEditing; otherwise the handler may
            // withdraw the permission.
            bool allow = !readOnly_;
            if (allow) OnEditing(this, ItemOf(di->item.iItem), allow);
            // The window reads TRUE as a refusal, so the answer is the reverse of allow.
            return allow ? FALSE : TRUE;
        }
        case LVN_ENDLABELEDIT: {
            auto* di = reinterpret_cast<NMLVDISPINFO*>(hdr);
            // A null text means that the user cancelled the edit, so neither the caption nor
            // OnEdited is touched.
            if (!di->item.pszText) return FALSE;
            TListItem* item = ItemOf(di->item.iItem);
            if (!item) return FALSE;
            std::string s = di->item.pszText;
            // The handler runs before the text is stored and may change it. In owner-data mode
            // nothing is stored here, so the handler is the one place where the new text can be
            // taken over.
            OnEdited(this, item, s);
            if (!ownerData_) item->SetCaption(s);
            return FALSE;  // the caption lives here; the window asks for it again
        }
        default:
            return 0;
    }
}

void TCustomListView::Dispatch(TMessage& m) {
    // Notifications and owner-draw requests are answered completely here and do not go on to the
    // base class.
    if (m.Msg == CN_NOTIFY && m.LParam) {
        m.Result = NotifyMessage(reinterpret_cast<NMHDR*>(m.LParam));
        return;
    }
    if (m.Msg == CN_DRAWITEM && m.LParam) {
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
        TListItem* item = ItemOf(static_cast<int>(di->itemID));
        canvas_->SetHandle(di->hDC);
        canvas_->Font()->Assign(Font());
        canvas_->Brush()->SetColor(color_);
        if (item) {
            // With a handler the row is left wholly to it. Without one, the row is just filled
            // with the view's colour.
            if (OnDrawItem)
                OnDrawItem(this, item, di->rcItem, di->itemState);
            else
                canvas_->FillRect(di->rcItem);
        }
        canvas_->SetHandle(nullptr);
        m.Result = 1;
        return;
    }
    // The base class goes first, so that a colour or font message has been taken in before the new
    // values are sent to the window.
    TWinControl::Dispatch(m);
    // The window keeps its own copies of these colours and would go on painting with the old ones
    // until they are sent again.
    if (m.Msg == CM_COLORCHANGED && HandleAllocated()) {
        SendMessage(Handle(), LVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(color_)));
        SendMessage(Handle(), LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(color_)));
    }
    // The rows the window paints itself take the font's colour.
    if (m.Msg == CM_FONTCHANGED && HandleAllocated())
        SendMessage(Handle(), LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(Font()->Color())));
}

void TCustomListView::Publish(TPublisher<TCustomListView>& p) {
    p.Object<TListColumns>("Columns", &TCustomListView::Columns, &TCustomListView::SetColumns);
    p.Enum("ViewStyle", {"vsIcon", "vsSmallIcon", "vsList", "vsReport"}, &TCustomListView::ViewStyle,
           &TCustomListView::SetViewStyle)
        .SetDefault(vsIcon);
    p.Object<TCustomImageList>("SmallImages", &TCustomListView::SmallImages,
                               &TCustomListView::SetSmallImages);
    p.Object<TCustomImageList>("LargeImages", &TCustomListView::LargeImages,
                               &TCustomListView::SetLargeImages);
    p.Object<TCustomImageList>("StateImages", &TCustomListView::StateImages,
                               &TCustomListView::SetStateImages);
    // Values go through the setters, so a property that is a creation style makes an existing
    // window anew when its value changes, while the extended styles are switched in place.
    p.Bool("RowSelect", &TCustomListView::RowSelect, &TCustomListView::SetRowSelect).SetDefault(0);
    p.Bool("GridLines", &TCustomListView::GridLines, &TCustomListView::SetGridLines).SetDefault(0);
    p.Bool("Checkboxes", &TCustomListView::Checkboxes, &TCustomListView::SetCheckboxes).SetDefault(0);
    p.Bool("ColumnClick", &TCustomListView::ColumnClick, &TCustomListView::SetColumnClick).SetDefault(1);
    p.Bool("ShowColumnHeaders", &TCustomListView::ShowColumnHeaders, &TCustomListView::SetShowColumnHeaders)
        .SetDefault(1);
    p.Bool("HideSelection", &TCustomListView::HideSelection, &TCustomListView::SetHideSelection)
        .SetDefault(1);
    p.Bool("MultiSelect", &TCustomListView::MultiSelect, &TCustomListView::SetMultiSelect).SetDefault(0);
    p.Bool("ReadOnly", &TCustomListView::ReadOnly, &TCustomListView::SetReadOnly).SetDefault(0);
    p.Bool("OwnerData", &TCustomListView::OwnerData, &TCustomListView::SetOwnerData).SetDefault(0);
    p.Bool("OwnerDraw", &TCustomListView::OwnerDraw, &TCustomListView::SetOwnerDraw).SetDefault(0);
    p.Bool("HotTrack", &TCustomListView::HotTrack, &TCustomListView::SetHotTrack).SetDefault(0);
    // Setting this to anything but stNone sorts the present items at once, as SetSortType does.
    p.Enum("SortType", {"stNone", "stData", "stText", "stBoth"}, &TCustomListView::SortType,
           &TCustomListView::SetSortType)
        .SetDefault(stNone);
    p.Enum("BorderStyle", {"bsNone", "bsSingle"}, &TCustomListView::BorderStyle,
           &TCustomListView::SetBorderStyle)
        .SetDefault(bsSingle);
    // Events are plain members, so the same member pointer is given for reading and for writing.
    p.Event<void(TObject*, TListColumn*)>("OnColumnClick", &TCustomListView::OnColumnClick,
                                          &TCustomListView::OnColumnClick);
    p.Event<void(TObject*, TListItem*, TItemChange)>("OnChange", &TCustomListView::OnChange,
                                                     &TCustomListView::OnChange);
    p.Event<void(TObject*, TListItem*, bool)>("OnSelectItem", &TCustomListView::OnSelectItem,
                                              &TCustomListView::OnSelectItem);
    p.Event<void(TObject*, TListItem*, bool&)>("OnEditing", &TCustomListView::OnEditing,
                                               &TCustomListView::OnEditing);
    p.Event<void(TObject*, TListItem*, std::string&)>("OnEdited", &TCustomListView::OnEdited,
                                                      &TCustomListView::OnEdited);
    p.Event<void(TObject*, TListItem*)>("OnData", &TCustomListView::OnData, &TCustomListView::OnData);
    p.Event<void(TObject*, TListItem*, TListItem*, int, int&)>("OnCompare", &TCustomListView::OnCompare,
                                                               &TCustomListView::OnCompare);
    p.Event<void(TCustomListView*, TListItem*, const RECT&, TOwnerDrawState)>(
        "OnDrawItem", &TCustomListView::OnDrawItem, &TCustomListView::OnDrawItem);
    p.Event<void(TCustomListView*, const RECT&, bool&)>("OnCustomDraw", &TCustomListView::OnCustomDraw,
                                                        &TCustomListView::OnCustomDraw);
    p.Event<void(TCustomListView*, TListItem*, TCustomDrawState, bool&)>(
        "OnCustomDrawItem", &TCustomListView::OnCustomDrawItem, &TCustomListView::OnCustomDrawItem);
    p.Event<void(TCustomListView*, TListItem*, int, TCustomDrawState, bool&)>(
        "OnCustomDrawSubItem", &TCustomListView::OnCustomDrawSubItem, &TCustomListView::OnCustomDrawSubItem);
    p.Event<void(TCustomListView*, const RECT&, TCustomDrawStage, bool&)>(
        "OnAdvancedCustomDraw", &TCustomListView::OnAdvancedCustomDraw,
        &TCustomListView::OnAdvancedCustomDraw);
    p.Event<void(TCustomListView*, TListItem*, TCustomDrawState, TCustomDrawStage, bool&)>(
        "OnAdvancedCustomDrawItem", &TCustomListView::OnAdvancedCustomDrawItem,
        &TCustomListView::OnAdvancedCustomDrawItem);
    p.Event<void(TCustomListView*, TListItem*, int, TCustomDrawState, TCustomDrawStage, bool&)>(
        "OnAdvancedCustomDrawSubItem", &TCustomListView::OnAdvancedCustomDrawSubItem,
        &TCustomListView::OnAdvancedCustomDrawSubItem);
}

}  // namespace fw
